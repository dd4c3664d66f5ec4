// Planar records into the spline library's interchange curve: the one road by which every
// B-spline computation of the planar library reaches the library.  Each converter sets the
// caller's pointer null, allocates through the library and leaves the record there for the
// caller to release with BSfreecv, also after a later failure.
#include "model_support.h"

#include <cstring>

using namespace planekit;

namespace {

// Order, pole count and the rational flag are what the library is told about the size of the
// curve, so a converter must ask for at least as many poles as it goes on to fill.
bool AllocateCurve(long order, long numPoles, long rational, ZDLbsp_curve** curve, Status& st)
{
    long rc = 0;
    BSAllocCurve(order, numPoles, rational, 0, curve, &rc);
    return st.Library(rc) && *curve != nullptr;
}

// The end of the minor axis of an ellipse on the side the orientation turns to.
tagGPosition2d MinorEnd(const tagGPosition2d& c, const tagGVector2d& a, double ratio, unsigned char orientation)
{
    // The major axis is turned a quarter to the left for a nonzero orientation and to the right
    // for zero. With axis (3, 0) and ratio 0.5 the end lies at (0, 1.5) or (0, -1.5) from the
    // centre.
    const tagGUnitVector2d u = orientation != 0 ? BuildUnitVector2d(-a.y, a.x) : BuildUnitVector2d(a.y, -a.x);
    return Add(c, Length(a) * ratio, u);
}

void ConicToCurve(const GEllipse2d& e, bool whole, double startAngle, double endAngle, ZDLbsp_curve** curve, Status& st)
{
    *curve = nullptr;
    const Point3 centre = Lift(e.center);
    const Point3 majorEnd = Lift(Add(e.center, e.majorAxis));
    const Point3 minorEnd = Lift(MinorEnd(e.center, e.majorAxis, e.minorMajorRatio, e.orientation));
    // Nine poles of order 3 hold a full turn as four rational quadratic quarters, 2 * 4 + 1, so
    // any shorter arc fits as well.
    if (!AllocateCurve(3, 9, 1, curve, st))
        return;
    std::int16_t unused = 0;
    long rc = 0;
    if (whole) {
        BSConicToCurve(centre.v, majorEnd.v, minorEnd.v, 0.0, kTwoPi, 0, 0, 0, nullptr, nullptr, nullptr, &unused,
                       *curve, &rc);
        st.Library(rc);
        return;
    }
    double sweep = 0.0;
    long nested = 0;
    ZKCalcSweepFromAngle2d(e.orientation, startAngle, endAngle, &sweep, &nested);
    if (!st.Take(nested))
        return;
    const double normal[3] = {0.0, 0.0, e.orientation != 0 ? 1.0 : -1.0};
    // The minor end has been flipped for a zero orientation, so the same position has the mirrored
    // angle in the library's frame: a start at π/2 is passed as 3π/2. The normal above turns over
    // for the same reason, and both must follow MinorEnd.
    const double startParameter = e.orientation != 0 ? startAngle : kTwoPi - startAngle;
    const GArc2d arc{e.center, e.majorAxis, e.minorMajorRatio, e.orientation, startAngle, endAngle};
    tagGPosition2d first{}, last{};
    ZKArcGetEndPoints2d(&arc, &first, &last, &nested);
    if (!st.Take(nested))
        return;
    const Point3 p0 = Lift(first);
    const Point3 p1 = Lift(last);
    BSConicToCurve(centre.v, majorEnd.v, minorEnd.v, startParameter, sweep, 0, 0, 0, normal, p0.v, p1.v, &unused,
                   *curve, &rc);
    st.Library(rc);
}

}  // namespace

// With allocate zero the caller's curve is filled in place, so its pole, knot and, for a rational
// record, weight arrays must already be large enough. Otherwise a new curve is allocated, and what
// *curve held before is overwritten.
void ZKGBspCurve2dToZDLbsp_curveAllocOpt(const GBspCurve2d* bsp, long allocate, ZDLbsp_curve** curve, long* status)
{
    Status st(status);
    if (!Readable(bsp)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const bool rational = bsp->rational == 1;
    const long numPoles = static_cast<long>(bsp->numPoles);
    const long order = bsp->order;
    if (allocate != 0) {
        if (!AllocateCurve(order, numPoles, rational ? 1 : 0, curve, st))
            return;
    } else if (*curve == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ZDLbsp_curve* c = *curve;
    c->order = static_cast<std::int16_t>(order);
    // Periodic and closed are both derived from the stored form, not from the geometry.
    // FORM_CLOSED_PERIODIC sets both flags, FORM_CLOSED sets closed alone, and FORM_OPEN or
    // FORM_UNKNOWN sets neither. ZKSetFormCurve reads these flags on the way back.
    c->periodic = bsp->form == FORM_CLOSED_PERIODIC ? 1 : 0;
    c->nonUniform = 1;
    c->numPoles = numPoles;
    c->rational = rational ? 1 : 0;
    if (rational) {
        BSCopyBytes(numPoles * static_cast<long>(sizeof(double)), bsp->pWeights, c->weights);
        for (long i = 0; i < numPoles; ++i) {
            // Interchange poles are stored multiplied by their weights, so (3, 2) with weight 2 is
            // written as 6, 4, 0. Pole divides by the same weight when the curve is read.
            const double w = bsp->pWeights[i];
            c->poles[3 * i + 0] = bsp->pPoles[i].x * w;
            c->poles[3 * i + 1] = bsp->pPoles[i].y * w;
            c->poles[3 * i + 2] = 0.0;
        }
    } else {
        for (long i = 0; i < numPoles; ++i) {
            c->poles[3 * i + 0] = bsp->pPoles[i].x;
            c->poles[3 * i + 1] = bsp->pPoles[i].y;
            c->poles[3 * i + 2] = 0.0;
        }
        c->weights = nullptr;
    }
    c->numKnots = order + numPoles;
    // The count comes from order + numPoles, not from the record's own numKnots; pKnots must hold
    // at least that many. Order 4 with 7 poles copies 11 knots.
    BSCopyBytes((order + numPoles) * static_cast<long>(sizeof(double)), bsp->pKnots, c->knots);
    c->planar = bsp->scope == PLANAR ? 1 : 0;
    c->closed = bsp->form != FORM_UNKNOWN && bsp->form != FORM_OPEN ? 1 : 0;
    c->numBoundaries = 0;
    c->boundaries = nullptr;
}

void ZKGBspCurve2dToZDLbsp_curve(const GBspCurve2d* bsp, ZDLbsp_curve** curve, long* status)
{
    *curve = nullptr;
    ZKGBspCurve2dToZDLbsp_curveAllocOpt(bsp, 1, curve, status);
}

void ZKGArc2dToZDLbsp_curve(const GArc2d* arc, ZDLbsp_curve** curve, long* status)
{
    Status st(status);
    *curve = nullptr;
    if (arc == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GEllipse2d e{arc->center, arc->majorAxis, arc->minorMajorRatio, arc->orientation};
    ConicToCurve(e, false, arc->startAngle, arc->endAngle, curve, st);
}

void ZKGEllipse2dToZDLbsp_curve(const GEllipse2d* ellipse, ZDLbsp_curve** curve, long* status)
{
    Status st(status);
    *curve = nullptr;
    if (ellipse == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ConicToCurve(*ellipse, true, 0.0, 0.0, curve, st);
}

void ZKGLine2dToZDLbsp_curve(const GLine2d* line, ZDLbsp_curve** curve, long* status)
{
    Status st(status);
    *curve = nullptr;
    if (line == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!AllocateCurve(2, 2, 0, curve, st))
        return;
    // Start and end are distances along the direction from the root point. Root (1, 0), direction
    // (1, 0), start 0 and end 5 give the ends (1, 0) and (6, 0).
    const Point3 a = Lift(Add(line->rootPoint, line->start, line->direction));
    const Point3 b = Lift(Add(line->rootPoint, line->end, line->direction));
    std::int16_t degenerate = 0;
    long rc = 0;
    BSLineToCurve(&rc, a.v, b.v, *curve, &degenerate);
    st.Library(rc);
}

void ZKGPoint2dToZDLbsp_curve(const GPoint2d* point, ZDLbsp_curve** curve, long* status)
{
    Status st(status);
    *curve = nullptr;
    if (point == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // A point travels as a curve of order 2 with two poles, so later steps can treat it like any
    // other curve.
    if (!AllocateCurve(2, 2, 0, curve, st))
        return;
    const Point3 p = Lift(point->position);
    long rc = 0;
    BSPointToCurve(p.v, 2, 0, *curve, &rc);
    st.Library(rc);
}

void ZKGRectangle2dToZDLbsp_curve(const GRectangle2d* rect, ZDLbsp_curve** curve, long* status)
{
    Status st(status);
    *curve = nullptr;
    if (rect == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!AllocateCurve(2, 5, 0, curve, st))
        return;
    const tagGVector2d w = rect->widthVector;
    // The height is the width vector turned a quarter to the left and scaled by the signed ratio.
    // Width (4, 0) with ratio 0.5 gives (0, 2), with -0.5 it gives (0, -2). The anchor is repeated
    // as the fifth point to close the outline.
    const tagGVector2d h = Scale(Length(w) * rect->heightWidthRatio, Vec(BuildUnitVector2d(-w.y, w.x)));
    const tagGPosition2d a = rect->anchorPoint;
    const Point3 pts[5] = {Lift(a), Lift(Add(a, w)), Lift(Add(Add(a, w), h)), Lift(Add(a, h)), Lift(a)};
    const long count = 5;
    std::int16_t closed = 0;
    long rc = 0;
    BSPolylineToCurve(&rc, &count, pts[0].v, *curve, &closed);
    st.Library(rc);
}

void ZKGLineString2dToZDLbsp_curve(const GLineString2d* ls, ZDLbsp_curve** curve, long* status)
{
    Status st(status);
    *curve = nullptr;
    const long n = ls != nullptr ? static_cast<long>(ls->numPoints) : 0;
    if (n < 1 || ls->pPoints == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Two halves: the lifted input, then the points kept.
    Point3 local[200];
    Point3* buffer = local;
    void* temp = nullptr;
    // Two halves of n points have to fit: 200 local entries serve up to 100 points. Above that, 48
    // bytes a point are taken, two points of three doubles each. Changing the local size means
    // changing this limit too.
    if (n > 100) {
        temp = BSAllocTemp(n * 48);
        if (temp == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
        buffer = static_cast<Point3*>(temp);
    }
    // Frees the temporary block on every return below; for a short string the block is null and
    // nothing is freed.
    struct TempGuard {
        void* block;
        ~TempGuard()
        {
            if (block != nullptr)
                BSFreeTemp(block);
        }
    } guard{temp};
    Point3* input = buffer;
    Point3* kept = buffer + n;
    for (long i = 0; i < n; ++i)
        input[i] = Lift(ls->pPoints[i]);
    long found = 0;
    long numKept = 0;
    long nested = 0;
    ZKDuplicatePoints(n, input[0].v, 3, 1, &found, &numKept, kept[0].v, &nested);
    if (!st.Take(nested))
        return;
    long rc = 0;
    // When a single point is left there is no segment to build, so the string is written as a
    // point curve of two poles.
    if (numKept == 1) {
        if (!AllocateCurve(2, 2, 0, curve, st))
            return;
        BSPointToCurve(kept[0].v, 2, 0, *curve, &rc);
        st.Library(rc);
        return;
    }
    // Allocated for n poles although numKept are filled; numKept cannot exceed n, so the curve is
    // large enough.
    if (!AllocateCurve(2, n, 0, curve, st))
        return;
    std::int16_t closed = 0;
    BSPolylineToCurve(&rc, &numKept, kept[0].v, *curve, &closed);
    st.Library(rc);
}

// The type alone decides how pRecord is cast, so the two must agree. A type without a case, a
// point for example, gives ZK_INVALID_ARG and leaves the curve null; ZKGPoint2dToZDLbsp_curve has
// to be called directly for points.
void ZKGTypedCurve2dToZDLbsp_curve(const GTypedCurve2d* tc, ZDLbsp_curve** curve, long* status)
{
    Status st(status);
    *curve = nullptr;
    if (tc == nullptr || tc->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    long nested = 0;
    switch (tc->type) {
    case GEOM_LINE2D:
        ZKGLine2dToZDLbsp_curve(static_cast<const GLine2d*>(tc->pRecord), curve, &nested);
        break;
    case GEOM_LINESTRING2D:
        ZKGLineString2dToZDLbsp_curve(static_cast<const GLineString2d*>(tc->pRecord), curve, &nested);
        break;
    case GEOM_RECTANGLE2D:
        ZKGRectangle2dToZDLbsp_curve(static_cast<const GRectangle2d*>(tc->pRecord), curve, &nested);
        break;
    case GEOM_COMPLEXSTRING2D:
        ZKGComplexString2dToZDLbsp_curve(static_cast<const GComplexString2d*>(tc->pRecord), curve, &nested);
        break;
    case GEOM_ELLIPSE2D:
        ZKGEllipse2dToZDLbsp_curve(static_cast<const GEllipse2d*>(tc->pRecord), curve, &nested);
        break;
    case GEOM_ARC2D:
        ZKGArc2dToZDLbsp_curve(static_cast<const GArc2d*>(tc->pRecord), curve, &nested);
        break;
    case GEOM_BSPCURVE2D:
        ZKGBspCurve2dToZDLbsp_curve(static_cast<const GBspCurve2d*>(tc->pRecord), curve, &nested);
        break;
    default:
        nested = ZK_INVALID_ARG;
        break;
    }
    st.Take(nested);
}
