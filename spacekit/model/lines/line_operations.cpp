// Operations on the bounded spatial line: planar conversion, copy, reversal, extremes along a
// direction, range box, transform, validity, the order-2 B-spline of the segment, the line
// through a range box and the fence test of a planar line.
#include "model_support.h"

#include <cfloat>

using namespace spacekit;

// Puts the line in the plane z = 0. The zero z component leaves the length of the direction
// unchanged, so the same parameters reach the same x and y.
void ZKLine2dToLine3d(const GLine2d* from, GLine* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->rootPoint = Pos(from->rootPoint.x, from->rootPoint.y, 0.0);
    to->direction.x = from->direction.x;
    to->direction.y = from->direction.y;
    to->direction.z = 0.0;
    to->start = from->start;
    to->end = from->end;
}

// Drops z from the root and the direction and keeps the parameters. A line from the origin along
// (0.6, 0, 0.8) with bounds 0 and 10 ends at (6, 0, 8); its planar form has direction (0.6, 0) and
// still ends at (6, 0).
void ZKLine3dToLine2d(const GLine* from, GLine2d* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->rootPoint.x = from->rootPoint.x;
    to->rootPoint.y = from->rootPoint.y;
    // Not normalised again: the parameters keep their spatial meaning along the dropped axis.
    to->direction.x = from->direction.x;
    to->direction.y = from->direction.y;
    to->start = from->start;
    to->end = from->end;
}

void ZKGLineCopy(const GLine* from, GLine* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *to = *from;
}

// Same segment, opposite sense, with the root kept. Bounds 2 and 5 along +x become -5 and -2 along
// -x: the new start is the old end point at 5, and start still does not exceed end.
void ZKGLineReverse(const GLine* from, GLine* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Works from a copy so that from and to may be the same line; otherwise to->start would
    // overwrite the value that to->end needs.
    const GLine in = *from;
    to->rootPoint = in.rootPoint;
    to->direction.x = -in.direction.x;
    to->direction.y = -in.direction.y;
    to->direction.z = -in.direction.z;
    to->start = -in.end;
    to->end = -in.start;
}

// A linear function on a segment has its extremes at the ends, so projecting the two end points is
// enough. The values are signed distances from origin along dir: ends at 7 and 3 give a count of
// 2, minimum 3 and maximum 7.
void ZKLineExtrema(const GLine* line, tagGPosition origin, tagGUnitVector dir, unsigned char* count, double* minValue,
                   double* maxValue, long* status)
{
    Status st(status);
    if (line == nullptr || count == nullptr || minValue == nullptr || maxValue == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition p0{}, p1{};
    if (!Run(st, [&](long* s) { ZKGetGLineEndPts(line, &p0, &p1, s); }))
        return;
    const double a = Dot(Diff(p0, origin), Vec(dir));
    const double b = Dot(Diff(p1, origin), Vec(dir));
    // The comparison is exact and takes no tolerance: a line of zero length or square to dir gives
    // one value, while the smallest rounding difference gives two.
    if (a == b) {
        *count = 1;
        *minValue = *maxValue = a;
        return;
    }
    *count = 2;
    *minValue = a < b ? a : b;
    *maxValue = a < b ? b : a;
}

// A straight segment never leaves the box of its two end points, so no other point is needed.
void ZKLineRangeBox(const GLine* line, tagGBox* box, long* status)
{
    Status st(status);
    if (line == nullptr || box == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition ends[2];
    if (!Run(st, [&](long* s) { ZKGetGLineEndPts(line, &ends[0], &ends[1], s); }))
        return;
    *box = BuildBox(2, ends);
}

void ZKLineTransform(const GLine* from, const tagGTransf* T, GLine* to, long* status)
{
    Status st(status);
    if (from == nullptr || T == nullptr || to == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // A matrix with a determinant near zero flattens space and could leave the direction without a
    // length, so it is refused before to is written.
    if (std::fabs(GetDeterminant(T->matrix)) < GetRelativeTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The copy allows a transform in place, with from and to the same line.
    const GLine in = *from;
    to->direction = in.direction * *T;
    to->rootPoint = in.rootPoint * *T;
    // The scaling goes into the parameters, which measure length along the direction: bounds 2 and
    // 10 under a scaling of 2.5 become 5 and 25.
    to->start = in.start * T->scaling;
    to->end = in.end * T->scaling;
}

// An invalid line is an answer, not an error: valid becomes 0 and the status reports no failure. A
// direction of (1, 1, 0), with length about 1.414, is refused.
void ZKLineValid(const GLine* line, int* valid, long* status)
{
    Status st(status);
    if (line == nullptr || valid == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Written so that a NaN in the direction or the bounds fails the test; an infinite bound
    // has no end point to reach.
    const double norm = Length(Vec(line->direction));
    const bool unit = std::fabs(norm - 1.0) <= GetDistanceTolerance();
    // Equal bounds pass, so a segment of zero length counts as valid.
    const bool ordered = std::isfinite(line->start) && std::isfinite(line->end) && line->start <= line->end;
    *valid = unit && ordered ? 1 : 0;
}

// Gives the part of the line that the box covers when its corners are projected at right angles
// onto it. This is not a clip: for a slanted direction the segment can reach beyond the box, and
// the line need not meet the box at all.
void ZKLineThroughRangeBox(const tagGPosition* point, const tagGUnitVector* direction, const tagGBox* box, GLine* out,
                           long* status)
{
    Status st(status);
    if (point == nullptr || direction == nullptr || box == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Carries the point and direction with very wide bounds for the projections below. It is also
    // copied to out, so a failure in the projection or the sort leaves those wide bounds there.
    GLine carrier{};
    carrier.rootPoint = *point;
    carrier.direction = *direction;
    carrier.start = -kHuge;
    carrier.end = kHuge;
    *out = carrier;
    tagGPosition corners[8];
    box->GiveCorners(corners);
    tagGPosition feet[8];
    double params[8];
    for (int i = 0; i < 8; ++i)
        if (!Run(st, [&](long* s) { ZKProjGPosGLine(&corners[i], &carrier, &feet[i], &params[i], s); }))
            return;
    long order[8];
    const long count = 8;
    long rc = BSSUCC;
    // Sorts indices and leaves params in place: order[0] names the corner with the lowest
    // parameter and order[7] the one with the highest.
    BSSortDoubles(&rc, &count, params, order);
    if (!st.Library(rc))
        return;
    const tagGPosition& first = feet[order[0]];
    const tagGPosition& last = feet[order[7]];
    // Happens for a box shrunk to a point, or one that is flat along the direction. Without this
    // case the result would have practically no length.
    if (params[order[7]] - params[order[0]] < DBL_EPSILON) {
        // The box projects to one point: a segment of length 2 centred on it.
        out->rootPoint = Add(first, -1.0, Vec(carrier.direction));
        out->start = 0.0;
        out->end = 2.0;
        return;
    }
    out->rootPoint = first;
    out->start = 0.0;
    // The root moves to the first foot, so the parameters restart at 0. For a line along x through
    // the origin and a box from x = 2 to x = 5, the root is (2, 0, 0) and end is 3.
    out->end = Dot(Diff(last, first), Vec(carrier.direction));
}

void ZKGLineToGBspCurve(const GLine* line, GBspCurve* bsp, long* status)
{
    Status st(status);
    if (line == nullptr || bsp == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition ends[2];
    if (!Run(st, [&](long* s) { ZKGetGLineEndPts(line, &ends[0], &ends[1], s); }))
        return;
    tagGPosition* poles = AllocArray<tagGPosition>(2);
    // Both blocks are obtained before bsp is touched, so running out of memory leaves it
    // unchanged. A null knots covers the failure of either allocation.
    double* knots = poles != nullptr ? AllocArray<double>(4) : nullptr;
    if (knots == nullptr) {
        ZKFree(poles);
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    poles[0] = ends[0];
    poles[1] = ends[1];
    // Order 2 with 2 poles needs 2 + 2 = 4 knots; doubling each end value makes the curve start
    // and end exactly on its poles.
    knots[0] = knots[1] = 0.0;
    knots[2] = knots[3] = 1.0;
    bsp->pPoles = poles;
    bsp->pKnots = knots;
    bsp->pWeights = nullptr;
    bsp->pCurve = nullptr;
    bsp->numPoles = 2;
    bsp->numKnots = 4;
    bsp->order = 2;
    bsp->rational = 0;
    bsp->form = FORM_OPEN;
    bsp->properties = 0;
    bsp->length = -1.0;
    // Ends closer than the distance tolerance count as one point, so the curve is marked
    // degenerate even when the poles differ slightly.
    bsp->scope = GDistance(ends[0], ends[1]) < GetDistanceTolerance() ? DEGENERATE : COLLINEAR;
}

void ZKLine2dInLineStringFence(const GLine2d* line, const GLineString* fence, int* relation, long* status)
{
    Status st(status);
    if (line == nullptr || fence == nullptr || relation == nullptr || fence->pPoints == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *relation = 3;
    LibraryCurve curve(st);
    if (!Run(st, [&](long* s) { ZKGLine2dToZDLbsp_curve(line, curve.address(), s); }))
        return;
    Scratch<tagGPosition, 100> points(fence->numPoints);
    if (points.data() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    // The library works on spatial points, so x and y are copied into the plane z = 0.
    for (std::uint32_t i = 0; i < fence->numPoints; ++i)
        points.data()[i] = Pos(fence->pPoints[i].x, fence->pPoints[i].y, 0.0);
    BSFenceRecord record{};
    // Entries 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, which with the zeroed rest is
    // the identity.
    for (int i = 0; i < 4; ++i)
        record.matrix[5 * i] = 1.0;
    record.numPoints = fence->numPoints;
    // The record borrows the scratch array, so points must outlive the BSCurveInFence call.
    record.points = Raw(points.data()[0]);
    record.height = 1.0;
    // The answer is kept in a local, so relation changes from its preset value only when the
    // library call succeeds.
    long answer = 0, rc = BSSUCC;
    BSCurveInFence(&record, curve.get(), &answer, &rc);
    if (!st.Library(rc))
        return;
    *relation = static_cast<int>(answer);
}
