// Interchange curves back into planar records: the B-spline record with its form and scope
// recomputed, and the recognisers of lines, line strings, points and rectangles.  The
// interchange curve is only read.
#include "model_support.h"

#include <cstring>

using namespace planekit;

namespace {

// Pole i of an interchange curve, divided by its weight when the curve is rational.
tagGPosition2d Pole(const ZDLbsp_curve& c, long i)
{
    // An interchange pole is three doubles, of which z is dropped. A stored 6, 4, 0 with weight 2
    // gives (3, 2). A curve flagged rational but without a weight array is read with weight 1.
    const double w = c.rational != 0 && c.weights != nullptr ? c.weights[i] : 1.0;
    return Pos(c.poles[3 * i] / w, c.poles[3 * i + 1] / w);
}

// Returns raw memory: no constructor runs, and a null from ZKAlloc is passed on for the caller to
// test. What comes from here is released with ZKFree.
template <typename T>
T* Allocate(std::size_t count)
{
    return static_cast<T*>(ZKAlloc(static_cast<long>(count * sizeof(T))));
}

}  // namespace

// Counts, scope and form are written first and the arrays last, so a failure can leave the header
// fields filled in. A nonzero allocate replaces the three array pointers without looking at them.
// With zero, an array that is not null is written in place and must be large enough for the curve,
// while a null one is allocated.
void ZKZDLbsp_curveToGBspCurveAllocOpt2d(const ZDLbsp_curve* curve, long allocate, GBspCurve2d* bsp, long* status)
{
    Status st(status);
    if (!Readable(curve)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const long numPoles = curve->numPoles;
    const unsigned char order = static_cast<unsigned char>(curve->order & 0xFF);
    bsp->numPoles = static_cast<std::uint32_t>(numPoles);
    bsp->order = order;
    bsp->numKnots = static_cast<std::uint32_t>(numPoles + order);
    long nested = 0;
    unsigned char scope = UNKNOWN;
    // Scope has to be found before form, because ZKSetFormCurve takes it as input: a DEGENERATE
    // scope makes the curve open, and an UNKNOWN one costs another library call.
    ZKSetScope(numPoles, curve->poles, curve->rational, curve->weights, &scope, &nested);
    bsp->scope = scope;
    if (!st.Take(nested))
        return;
    unsigned char form = FORM_UNKNOWN;
    ZKSetFormCurve(curve, scope, &form, &nested);
    bsp->form = form;
    if (!st.Take(nested))
        return;
    bsp->length = -1.0;
    bsp->properties = 0;
    bsp->pCurve = nullptr;
    // The arrays this call allocates are released again when a later one cannot be had, so
    // that a failed conversion hands back nothing to free; arrays the caller gave stay.
    struct Fresh {
        GBspCurve2d* bsp;
        bool poles = false, weights = false, knots = false, done = false;
        // Runs at every return below. Until done is set it undoes the allocations marked so far,
        // and it nulls the pointers so that a later release of the record cannot free them twice.
        ~Fresh()
        {
            if (done)
                return;
            if (poles) {
                ZKFree(bsp->pPoles);
                bsp->pPoles = nullptr;
            }
            if (weights) {
                ZKFree(bsp->pWeights);
                bsp->pWeights = nullptr;
            }
            if (knots) {
                ZKFree(bsp->pKnots);
                bsp->pKnots = nullptr;
            }
        }
    } fresh{bsp};
    const std::size_t n = static_cast<std::size_t>(numPoles);
    if (allocate != 0 || bsp->pPoles == nullptr) {
        bsp->pPoles = Allocate<tagGPosition2d>(n);
        if (bsp->pPoles == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
        // Marked only after the allocation succeeded. An array the caller supplied is never
        // marked, so the destructor leaves it alone.
        fresh.poles = true;
    }
    // The same condition as in Pole, so the poles are divided exactly when weights are stored
    // beside them. The planar record keeps true positions; ZKGBspCurve2dToZDLbsp_curveAllocOpt
    // multiplies the weights back in.
    const bool rational = curve->rational != 0 && curve->weights != nullptr;
    for (long i = 0; i < numPoles; ++i)
        bsp->pPoles[i] = Pole(*curve, i);
    if (rational) {
        bsp->rational = 1;
        if (allocate != 0 || bsp->pWeights == nullptr) {
            bsp->pWeights = Allocate<double>(n);
            if (bsp->pWeights == nullptr) {
                st.Fail(ZK_NO_MEMORY);
                return;
            }
            fresh.weights = true;
        }
        std::memcpy(bsp->pWeights, curve->weights, n * sizeof(double));
    } else {
        bsp->rational = 0;
        bsp->pWeights = nullptr;
    }
    const std::size_t numKnots = static_cast<std::size_t>(curve->numKnots);
    if (allocate != 0 || bsp->pKnots == nullptr) {
        bsp->pKnots = Allocate<double>(numKnots);
        if (bsp->pKnots == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
        fresh.knots = true;
    }
    std::memcpy(bsp->pKnots, curve->knots, numKnots * sizeof(double));
    // Must stay the last step: from here the arrays belong to the record and Fresh releases
    // nothing.
    fresh.done = true;
}

void ZKZDLbsp_curveToGBspCurve2d(const ZDLbsp_curve* curve, GBspCurve2d* bsp, long* status)
{
    // Cleared before the conversion so that a failure in its early checks leaves null arrays in
    // the record, not whatever the caller's memory held.
    bsp->pPoles = nullptr;
    bsp->pWeights = nullptr;
    bsp->pKnots = nullptr;
    ZKZDLbsp_curveToGBspCurveAllocOpt2d(curve, 1, bsp, status);
}

// Joins the first and last poles and ignores the ones between, as well as the order. Nothing here
// tests that the curve is straight; the caller has to know that.
void ZKZDLbsp_curveToGLine2d(const ZDLbsp_curve* curve, GLine2d* line, long* status)
{
    Status st(status);
    if (!Readable(curve)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (curve->numPoles < 1) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGPosition2d a = Pole(*curve, 0);
    const tagGPosition2d b = Pole(*curve, curve->numPoles - 1);
    long nested = 0;
    ZKLineByPtPt2d(line, &a, &b, &nested);
    st.Take(nested);
}

// Each pole becomes a point of the string, whatever the order of the curve, so the result follows
// the curve itself only when the order is 2.
void ZKZDLbsp_curveToGLineString2d(const ZDLbsp_curve* curve, GLineString2d* ls, long* status)
{
    Status st(status);
    if (!Readable(curve)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const long n = curve->numPoles;
    if (n < 1) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ls->numPoints = static_cast<std::uint32_t>(n);
    long nested = 0;
    unsigned char scope = UNKNOWN;
    ZKSetScope(n, curve->poles, curve->rational, curve->weights, &scope, &nested);
    ls->scope = scope;
    if (!st.Take(nested))
        return;
    unsigned char form = FORM_UNKNOWN;
    ZKSetFormCurve(curve, scope, &form, &nested);
    ls->form = form;
    if (!st.Take(nested))
        return;
    // The pointer is first written here. A failure before this line leaves pPoints as the caller
    // had it, so a caller that frees the record after a failure has to clear it beforehand, as
    // ZKZDLbsp_curveToGTypedCurve2d does.
    ls->pPoints = Allocate<tagGPosition2d>(static_cast<std::size_t>(n));
    if (ls->pPoints == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    for (long i = 0; i < n; ++i)
        ls->pPoints[i] = Pole(*curve, i);
}

void ZKZDLbsp_curveToGPoint2d(const ZDLbsp_curve* curve, GPoint2d* point, long* status)
{
    Status st(status);
    if (!Readable(curve)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (curve->numPoles < 1) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    point->position = Pole(*curve, 0);
}

void ZKZDLbsp_curveToGRectangle2d(const ZDLbsp_curve* curve, GRectangle2d* rect, long* status)
{
    Status st(status);
    if (!Readable(curve)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Four straight sides with the start repeated at the end: order 2 and five poles. A rectangle
    // that carries an extra pole along a side is refused.
    if (curve->order != 2 || curve->numPoles != 5) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition2d p[5];
    for (long i = 0; i < 5; ++i)
        p[i] = Pole(*curve, i);
    const double t = GetDistanceTolerance();
    if (Distance(p[0], p[4]) > t) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGVector2d e1 = Diff(p[1], p[0]);
    const tagGVector2d e2 = Diff(p[2], p[1]);
    const tagGVector2d e3 = Diff(p[3], p[2]);
    const tagGVector2d e4 = Diff(p[4], p[3]);
    if (std::fabs(Length(e1) - Length(e3)) > t || std::fabs(Length(e2) - Length(e4)) > t) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Three right angles are enough. In the plane they make e1 parallel to e3 and e2 parallel to
    // e4, so the corner between e4 and e1 is right as well.
    if (!e1.IsOrthogonal(e2) || !e2.IsOrthogonal(e3) || !e3.IsOrthogonal(e4)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // A side of no length has no direction to be orthogonal with: not a rectangle.
    if (Length(e1) < t) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    rect->anchorPoint = p[0];
    rect->widthVector = e1;
    // The sign of the ratio keeps the side on which the height lies. Corners (0,0), (4,0), (4,2)
    // give a cross product of 8 and a ratio of 0.5; with (4,-2) as the third corner the cross
    // product is -8 and the ratio -0.5. ZKGRectangle2dToZDLbsp_curve relies on this sign when it
    // rebuilds the corners.
    const double ratio = Length(e2) / Length(e1);
    rect->heightWidthRatio = Cross(e1, e2) <= 0.0 ? -ratio : ratio;
}

void ZKZDLbsp_curveToGTypedCurve2d(const ZDLbsp_curve* curve, unsigned char type, GTypedCurve2d* tc, long* status)
{
    Status st(status);
    void* block = ZKAlloc(static_cast<long>(ZK_CURVE2D_BLOCK_SIZE));
    // The block is handed over before anything is converted, so it belongs to the caller even when
    // the conversion fails.
    tc->pRecord = block;
    tc->type = 0;
    if (block == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    // A cleared block reads as an empty record of any kind, so that freeing it by its type is
    // always safe, whatever became of the conversion.
    std::memset(block, 0, ZK_CURVE2D_BLOCK_SIZE);
    long nested = 0;
    switch (type) {
    case GEOM_LINE2D:
        ZKZDLbsp_curveToGLine2d(curve, static_cast<GLine2d*>(block), &nested);
        break;
    case GEOM_LINESTRING2D:
        ZKZDLbsp_curveToGLineString2d(curve, static_cast<GLineString2d*>(block), &nested);
        break;
    case GEOM_RECTANGLE2D:
        ZKZDLbsp_curveToGRectangle2d(curve, static_cast<GRectangle2d*>(block), &nested);
        break;
    case GEOM_ELLIPSE2D:
        ZKZDLbsp_curveToGEllipse2d(curve, static_cast<GEllipse2d*>(block), &nested);
        break;
    case GEOM_ARC2D:
        ZKZDLbsp_curveToGArc2d(curve, static_cast<GArc2d*>(block), &nested);
        break;
    case GEOM_BSPCURVE2D:
        ZKZDLbsp_curveToGBspCurve2d(curve, static_cast<GBspCurve2d*>(block), &nested);
        break;
    case GEOM_COMPLEXSTRING2D:
        // An empty complex string: the block reads as one with no members.
        tc->type = type;
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    default:
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Set before the converter's status is taken, so after a failed conversion the type still
    // matches the kind of record the block was meant for.
    tc->type = type;
    st.Take(nested);
}

void ZKZDLellipseToGEllipse2d(const ZDLellipse* ellipse, GEllipse2d* out, long* status)
{
    Status st(status);
    if (ellipse == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double* r = ellipse->rotation;
    // Both values are divisors below: the primary axis for the ratio, the last matrix element for
    // the major axis.
    if (ellipse->primaryAxis == 0.0 || r[15] == 0.0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    out->center = Pos(ellipse->origin[0], ellipse->origin[1]);
    out->majorAxis = Vec(ellipse->primaryAxis * r[0] / r[15], ellipse->primaryAxis * r[4] / r[15]);
    out->minorMajorRatio = ellipse->secondaryAxis / ellipse->primaryAxis;
    // The sign of the upper left 2 by 2 determinant tells whether the axes keep their turning
    // sense. An identity rotation gives 1 and orientation 1; with r[5] = -1 the axes are mirrored,
    // the determinant is -1 and the orientation 0.
    out->orientation = r[0] * r[5] - r[1] * r[4] > 0.0 ? 1 : 0;
}

void ZKZDLarcToGArc2d(const ZDLarc* arc, GArc2d* out, long* status)
{
    Status st(status);
    if (arc == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ZDLellipse flat{};
    // Copies the leading bytes of the arc as an ellipse. This holds only while ZDLarc begins with
    // the same fields in the same layout as ZDLellipse, so the two structures must change
    // together.
    std::memcpy(&flat, arc, sizeof(ZDLellipse));
    flat.origin[2] = 0.0;
    GEllipse2d e{};
    long nested = 0;
    ZKZDLellipseToGEllipse2d(&flat, &e, &nested);
    if (!st.Take(nested))
        return;
    const double* r = flat.rotation;
    const double s = arc->startAngle;
    const double f = s + arc->sweepAngle;
    const auto place = [&](double t) {
        const double x = std::cos(t) * flat.primaryAxis;
        const double y = std::sin(t) * flat.secondaryAxis;
        return Pos(x * r[0] + y * r[1] + flat.origin[0], x * r[4] + y * r[5] + flat.origin[1]);
    };
    const tagGPosition2d p0 = place(s);
    const tagGPosition2d p1 = place(f);
    double a0 = 0.0, a1 = 0.0;
    // The angles are not copied. The end points are computed from the arc's own axes and then
    // measured against the planar ellipse, so both angles come out in the record's convention.
    ZKEllipseGetParameterFromPosition2d(&e, &p0, &a0, &nested);
    if (!st.Take(nested))
        return;
    ZKEllipseGetParameterFromPosition2d(&e, &p1, &a1, &nested);
    if (!st.Take(nested))
        return;
    if (std::fabs(arc->sweepAngle) >= kTwoPi - kTiny) {
        // A whole turn: both ends meet, and the seam is written by the orientation.
        a0 = e.orientation != 0 ? 0.0 : kTwoPi;
        a1 = e.orientation != 0 ? kTwoPi : 0.0;
    } else if (e.orientation != 0) {
        // Zero and a full turn are the same position, so the measured value may be the wrong one
        // of the two. With a nonzero orientation the angle grows: an arc from 3π/2 to the major
        // axis may measure its end as 0, which becomes 2π. With zero orientation the angle falls,
        // and the two replacements below are reversed.
        if (std::fabs(a0 - kTwoPi) < kTiny)
            a0 = 0.0;
        if (a1 < kTiny)
            a1 = kTwoPi;
    } else {
        if (a0 < kTiny)
            a0 = kTwoPi;
        if (std::fabs(a1 - kTwoPi) < kTiny)
            a1 = 0.0;
    }
    out->center = e.center;
    out->majorAxis = e.majorAxis;
    out->minorMajorRatio = e.minorMajorRatio;
    out->orientation = e.orientation;
    out->startAngle = a0;
    out->endAngle = a1;
}
