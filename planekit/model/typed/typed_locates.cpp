// Where a typed curve lies with respect to a pick (a point with an aperture, a disc, a fence
// polygon, a region curve), and the centroid and area a closed chain of typed curves encloses.
#include "model_support.h"

#include <cstring>

using namespace planekit;

namespace {

// Indices 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, in row or column order alike. With
// it the locates take coordinates as they stand.
void Identity(double m[16])
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

// Records ZK_INVALID_ARG itself, so a caller only has to return on false. What the pointers lead
// to is not looked at.
bool Usable(Status& st, const void* a, const void* b)
{
    if (a == nullptr || b == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return false;
    }
    return true;
}

// Puts the library's chord height back on every path of the call that changed it.
class ChordHeight {
public:
    // The old value is read here, so the guard must be built before the first change of entry 10.
    explicit ChordHeight(Status& st) : st_(st), saved_(BSTolerances[10]) {}
    ChordHeight(const ChordHeight&) = delete;
    ChordHeight& operator=(const ChordHeight&) = delete;
    // Runs after the results are written, so a failed restore can still turn a finished call into
    // ZK_LIBRARY_ERROR. The Status must be declared before the guard to be alive here.
    ~ChordHeight()
    {
        long rc = 0;
        BSChangeTolerance(&rc, 10, saved_);
        if (rc != 0)
            st_.Fail(ZK_LIBRARY_ERROR);
    }

private:
    Status& st_;
    double saved_;
};

// The three running sums of the area and its first moments over a polygon's edges.
struct Moments {
    // A gathers twice the signed area, Mx six times the integral of x, My minus six times that of
    // y. The unit square run counter-clockwise from the origin ends at 2, 3 and -3: area 1,
    // centroid (3/2/3, 3/2/3) = (0.5, 0.5).
    double A = 0.0, Mx = 0.0, My = 0.0;
    // The sign follows the direction of travel, so all edges must run the same way round. No
    // closing edge is added; the chain itself must return to its start.
    void Edge(double x0, double y0, double x1, double y1)
    {
        A += (x0 + x1) * (y1 - y0);
        Mx += (x0 * x0 + x0 * x1 + x1 * x1) * (y1 - y0);
        My += (y0 * y0 + y0 * y1 + y1 * y1) * (x1 - x0);
    }
};

}  // namespace

void ZKTypedCurveBoreLocate2d(const tagGPosition2d* point, double radius, const GTypedCurve2d* curve, long* result,
                              long* status)
{
    Status st(status);
    if (!Usable(st, point, curve))
        return;
    // The on-curve test comes before the radius, so a point on the curve gives 2 even for radius
    // 0. With radius 5, a distance of 5 gives 1 and 5.1 gives 0.
    double d = 0.0;
    long nested = 0;
    ZKMinDistPtTCv2d(curve, point, &d, &nested);
    if (!st.Take(nested))
        return;
    *result = d < GetDistanceTolerance() ? 2 : (d <= radius ? 1 : 0);
}

void ZKGTypedCurveBorelineLocate2d(const tagGPosition2d* point, double radius, const GTypedCurve2d* curve, long* result,
                                   long* status)
{
    Status st(status);
    if (!Usable(st, point, curve))
        return;
    // Lines, arcs and fitted curves are turned away before any library work. An open line string
    // or B-spline passes here and is refused by the closed test after its conversion.
    switch (curve->type) {
    case GEOM_LINESTRING2D:
    case GEOM_RECTANGLE2D:
    case GEOM_COMPLEXSTRING2D:
    case GEOM_ELLIPSE2D:
    case GEOM_BSPCURVE2D:
        break;
    default:
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The pick disc as a full circle in local storage (7 poles, 10 knots, 7 weights).
    double poles[7 * 3], knots[10], weights[7];
    ZDLbsp_curve circle{};
    circle.poles = poles;
    circle.knots = knots;
    circle.weights = weights;
    // Local arrays are measured by the record's counts.
    circle.order = 3;
    // The counts must agree with the arrays above: 7 poles of order 3 need 7 + 3 = 10 knots.
    circle.numPoles = 7;
    circle.numKnots = 10;
    circle.rational = 1;
    const Point3 c = Lift(*point);
    long rc = 0;
    BSCircleCenterRadius(&rc, radius, c.v, &circle);
    if (!st.Library(rc))
        return;
    LibraryCurve region(st);
    long nested = 0;
    ZKGTypedCurve2dToZDLbsp_curve(curve, region.address(), &nested);
    if (!st.Take(nested))
        return;
    if (region.get()->closed == 0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    BSLocateRecord record{};
    Identity(record.matrix);
    // The poles, knots and weights still belong to the library curve, so region has to outlive the
    // locate.
    record.region = *region.get();
    record.scale = 1.0;
    long relation = 0;
    // The curve's area sits in the record and the disc is the located curve, so the answer says
    // where the disc lies, not the reverse.
    BSCurveRegionLocate(&record, &circle, &relation, &rc);
    if (!st.Library(rc))
        return;
    *result = relation;
}

void ZKTypedCurveFenceLocate2d(const GTypedCurve2d* region, const GTypedCurve2d* located, long* result, long* status)
{
    Status st(status);
    if (!Usable(st, region, located))
        return;
    LibraryCurve locatedCurve(st), regionCurve(st);
    long nested = 0;
    ZKGTypedCurve2dToZDLbsp_curve(located, locatedCurve.address(), &nested);
    if (!st.Take(nested))
        return;
    ZKGTypedCurve2dToZDLbsp_curve(region, regionCurve.address(), &nested);
    if (!st.Take(nested))
        return;
    BSLocateRecord record{};
    Identity(record.matrix);
    // Swapping region and located would answer the opposite question.
    record.region = *regionCurve.get();
    record.scale = 1.0;
    long relation = 0, rc = 0;
    BSCurveRegionLocate(&record, locatedCurve.get(), &relation, &rc);
    if (!st.Library(rc))
        return;
    *result = relation;
}

void ZKGTypedCurveInFence2d(const GTypedCurve2d* curve, const GLineString2d* fence, long* result, long* status)
{
    Status st(status);
    if (!Usable(st, curve, fence))
        return;
    // An empty fence may have a null array; a count without points is refused before the copy loop
    // reads them.
    if (fence->numPoints != 0 && fence->pPoints == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve lib(st);
    long nested = 0;
    ZKGTypedCurve2dToZDLbsp_curve(curve, lib.address(), &nested);
    if (!st.Take(nested))
        return;
    Scratch<Point3, 100> points(fence->numPoints);
    if (points.data() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    for (std::uint32_t i = 0; i < fence->numPoints; ++i)
        points.data()[i] = Lift(fence->pPoints[i]);
    BSFenceRecord record{};
    Identity(record.matrix);
    record.numPoints = fence->numPoints;
    // Hands the Point3 array over as one run of doubles, three per point; the scratch must live
    // until the library call returns.
    record.points = points.data()->v;
    record.height = 1.0;
    long relation = 0, rc = 0;
    BSCurveInFence(&record, lib.get(), &relation, &rc);
    if (!st.Library(rc))
        return;
    *result = relation;
}

void ZKTypedCurvesCenterArea2d(long count, const GTypedCurve2d curves[], double chordTol, tagGPosition2d* centroid,
                               double* area, long* status)
{
    Status st(status);
    if (count < 0 || (count > 0 && curves == nullptr) || centroid == nullptr || area == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    for (long i = 0; i < count; ++i)
        if (curves[i].pRecord == nullptr) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
    // Height is |w| times the ratio, so the area is |w|^2 times the ratio's size: width (3, 4) and
    // ratio 0.5 give 25 * 0.5 = 12.5, from sides 5 and 2.5.
    if (count == 1 && curves[0].type == GEOM_RECTANGLE2D) {
        const GRectangle2d& r = *static_cast<const GRectangle2d*>(curves[0].pRecord);
        tagGPosition2d corners[4];
        long nested = 0;
        ZKRectGetCorners2d(&r, corners, &nested);
        if (!st.Take(nested))
            return;
        *centroid = Mid(corners[0], corners[2]);
        *area = Dot(r.widthVector, r.widthVector) * std::fabs(r.heightWidthRatio);
        return;
    }
    // This is pi * a * b with b = a * ratio: a major axis of length 2 and ratio 0.5 give 4 * 0.5 *
    // pi = 2 pi.
    if (count == 1 && curves[0].type == GEOM_ELLIPSE2D) {
        const GEllipse2d& e = *static_cast<const GEllipse2d*>(curves[0].pRecord);
        *centroid = e.center;
        *area = Dot(e.majorAxis, e.majorAxis) * e.minorMajorRatio * kPi;
        return;
    }
    ChordHeight restore(st);
    Moments m;
    // A failed stroke does not return from inside the body, because its points must be freed
    // first; the ok() test ends the loop instead.
    for (long i = 0; i < count && st.ok(); ++i) {
        const GTypedCurve2d& tc = curves[i];
        if (tc.type == GEOM_LINE2D) {
            const GLine2d& l = *static_cast<const GLine2d*>(tc.pRecord);
            const tagGPosition2d a = Add(l.rootPoint, l.start, l.direction);
            const tagGPosition2d b = Add(l.rootPoint, l.end, l.direction);
            m.Edge(a.x, a.y, b.x, b.y);
        } else if (tc.type == GEOM_LINESTRING2D) {
            const GLineString2d& ls = *static_cast<const GLineString2d*>(tc.pRecord);
            if (ls.numPoints != 0 && ls.pPoints == nullptr) {
                st.Fail(ZK_INVALID_ARG);
                return;
            }
            // Starting at 1 pairs each point with the one before, so a string of no points or one
            // adds no edge.
            for (std::uint32_t k = 1; k < ls.numPoints; ++k)
                m.Edge(ls.pPoints[k - 1].x, ls.pPoints[k - 1].y, ls.pPoints[k].x, ls.pPoints[k].y);
        } else if (tc.type == GEOM_COMPLEXSTRING2D) {
            st.Fail(ZK_NOT_AVAILABLE);
            return;
        } else {
            LibraryCurve lib(st);
            long nested = 0;
            ZKGTypedCurve2dToZDLbsp_curve(&tc, lib.address(), &nested);
            if (!st.Take(nested))
                return;
            long rc = 0;
            BSChangeTolerance(&rc, 10, chordTol);
            if (!st.Library(rc))
                return;
            long n = 0;
            double* points = nullptr;
            BSStrokeCurve(lib.get(), &n, &points, 0, &rc);
            // Stroked points come as x, y, z triples; z is skipped.
            if (st.Library(rc) && points != nullptr)
                for (long k = 1; k < n; ++k)
                    m.Edge(points[3 * (k - 1)], points[3 * (k - 1) + 1], points[3 * k], points[3 * k + 1]);
            ZKFree(points);
        }
    }
    if (!st.ok())
        return;
    // A clockwise chain sums to a negative A. Flipping all three sums makes the area positive and
    // leaves the centroid's quotients unchanged.
    if (m.A < 0.0) {
        m.A = -m.A;
        m.Mx = -m.Mx;
        m.My = -m.My;
    }
    // No curves, or a chain that encloses nothing, has A = 0 and a centroid of 0/0: that is
    // the answer, not a failure (the caller tests the centroid with isfinite).
    const tagGPosition2d c = Pos(m.Mx / m.A / 3.0, -m.My / m.A / 3.0);
    *centroid = c;
    *area = m.A / 2.0;
}
