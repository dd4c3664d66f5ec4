// Typed planar curves: the questions every kind answers, dispatched on the type code.
#include <cstring>

#include "model_support.h"
#include "typed_dispatch.h"

using namespace planekit;

namespace {

// A typed curve whose block can be read; 5 otherwise, 8 for a code that names no planar curve.
bool Readable(const GTypedCurve2d* tc, Status& st)
{
    // The refusal is already in st when this returns false, so callers simply return. After a true
    // result the type is one of the eight kinds of IsCurveKind, so the default branches below meet
    // only the kinds that their own switch leaves out.
    if (tc == nullptr || tc->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return false;
    }
    if (!IsCurveKind(tc->type)) {
        st.Fail(ZK_NOT_AVAILABLE);
        return false;
    }
    return true;
}

// Adds up the gaps between neighbours only, so a closed shape must repeat its first point for the
// closing edge to count. The points (0,0), (3,0), (3,4) give 7; zero or one point gives 0.
double PolylineLength(const tagGPosition2d* p, std::uint32_t n)
{
    double l = 0.0;
    for (std::uint32_t i = 1; i < n; ++i)
        l += Distance(p[i - 1], p[i]);
    return l;
}

double RectanglePerimeter(const GRectangle2d* r)
{
    // The height is kept as a ratio to the width, and fabs lets a negative ratio count by its
    // size. Width 4 with ratio -0.5 gives 2 * (4 + 2) = 12.
    const double w = Length(r->widthVector);
    return 2.0 * (w + w * std::fabs(r->heightWidthRatio));
}

// The length of a library record over its whole domain.
long LibraryLength(const ZDLbsp_curve* c, double* length)
{
    // The curve is defined from knot order - 1 to knot numPoles, not over the whole knot vector.
    // With order 4, 7 poles and 11 knots it runs from knots[3] to knots[7].
    const double u0 = c->knots[c->order - 1], u1 = c->knots[c->numPoles];
    const double mid = 0.5 * (u0 + u1);
    long rc = 0;
    int16_t wrapped = 0;
    BSArcLength(&rc, &wrapped, c, &u0, &u1, &mid, length);
    return rc != 0 ? ZK_LIBRARY_ERROR : ZK_OK;
}

// The sum of a measure over the members of a complex string; 5 for an empty string, the first
// member's failure otherwise.  Nothing is written unless every member answered.
template <typename Measure>
void SumOverMembers(const GComplexString2d* cs, Status& st, double* length, Measure measure)
{
    if (cs->pCurves == nullptr || cs->numCurves == 0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    double sum = 0.0;
    for (std::uint32_t i = 0; i < cs->numCurves; ++i) {
        double l = 0.0;
        // Both users pass themselves as the measure, so a complex string among the members is
        // summed by the same route.
        if (!Run(st, [&](long* s) { measure(&cs->pCurves[i], &l, s); }))
            return;
        sum += l;
    }
    *length = sum;
}

}  // namespace

// ---- queries --------------------------------------------------------------------------------

void ZKGetGTypedCurve2dEndPts(const GTypedCurve2d* tc, tagGPosition2d* start, tagGPosition2d* end, long* status)
{
    Status st(status);
    if (!Readable(tc, st))
        return;
    switch (tc->type) {
    case GEOM_LINE2D:
        Run(st, [&](long* s) { ZKLineGetEndPoints2d(As<GLine2d>(tc), start, end, s); });
        break;
    case GEOM_LINESTRING2D:
        Run(st, [&](long* s) { ZKLineStringGetEndPoints2d(As<GLineString2d>(tc), start, end, s); });
        break;
    // A closed outline starts and ends at the same place: the anchor point here, and the point at
    // parameter 0 for the ellipse below.
    case GEOM_RECTANGLE2D:
        *start = *end = As<GRectangle2d>(tc)->anchorPoint;
        break;
    case GEOM_COMPLEXSTRING2D:
        Run(st, [&](long* s) { ZKGetGComplexString2dEndPts(As<GComplexString2d>(tc), start, end, s); });
        break;
    case GEOM_ELLIPSE2D: {
        // Evaluated into a local, so start and end stay untouched if the evaluation fails.
        tagGPosition2d p{};
        if (Run(st, [&](long* s) { ZKEllipseGetPositionFromParameter2d(As<GEllipse2d>(tc), 0.0, &p, s); }))
            *start = *end = p;
        break;
    }
    case GEOM_ARC2D:
        Run(st, [&](long* s) { ZKArcGetEndPoints2d(As<GArc2d>(tc), start, end, s); });
        break;
    case GEOM_BSPCURVE2D:
        Run(st, [&](long* s) { ZKGBspCurveGetEndPoints2d(As<GBspCurve2d>(tc), start, end, s); });
        break;
    default:  // a fitted curve is a definition, not yet a curve with ends
        st.Fail(ZK_NOT_AVAILABLE);
        break;
    }
}

// Answers through valid rather than through status: a null curve, a missing record or an unknown
// code gives 0 without an error. For the other curves valid starts at 1 and the kind's own check
// has the last word.
void ZKGTypedCurveValid2d(const GTypedCurve2d* tc, long* valid, long* status)
{
    Status st(status);
    *valid = 1;
    if (tc == nullptr || tc->pRecord == nullptr || !IsCurveKind(tc->type)) {
        *valid = 0;
        return;
    }
    switch (tc->type) {
    case GEOM_LINE2D:
        Run(st, [&](long* s) { ZKLineValid2d(As<GLine2d>(tc), valid, s); });
        break;
    case GEOM_LINESTRING2D:
        Run(st, [&](long* s) { ZKLineStringValid2d(As<GLineString2d>(tc), valid, s); });
        break;
    case GEOM_RECTANGLE2D:
        Run(st, [&](long* s) { ZKRectangleValid2d(As<GRectangle2d>(tc), valid, s); });
        break;
    case GEOM_COMPLEXSTRING2D:
        Run(st, [&](long* s) { ZKGComplexStringValid2d(As<GComplexString2d>(tc), valid, s); });
        break;
    case GEOM_ELLIPSE2D:
        Run(st, [&](long* s) { ZKEllipseValid2d(As<GEllipse2d>(tc), valid, s); });
        break;
    case GEOM_ARC2D:
        Run(st, [&](long* s) { ZKArcValid2d(As<GArc2d>(tc), valid, s); });
        break;
    case GEOM_BSPCURVE2D:
        Run(st, [&](long* s) { ZKBspCurveValid2d(As<GBspCurve2d>(tc), valid, s); });
        break;
    case GEOM_FITCURVE2D:
        Run(st, [&](long* s) { ZKFitCurveValid2d(As<GFitCurve2d>(tc), valid, s); });
        break;
    default:
        *valid = 0;
        break;
    }
}

void ZKTypedCurveIsClosed2d(const GTypedCurve2d* tc, long* closed, long* status)
{
    Status st(status);
    if (!Readable(tc, st))
        return;
    switch (tc->type) {
    // An arc counts as open whatever its sweep, even a full turn.
    case GEOM_LINE2D:
    case GEOM_ARC2D:
        *closed = 0;
        break;
    case GEOM_RECTANGLE2D:
    case GEOM_ELLIPSE2D:
        *closed = 1;
        break;
    case GEOM_LINESTRING2D:
        Run(st, [&](long* s) { ZKLineStringIsClosed2d(As<GLineString2d>(tc), closed, s); });
        break;
    case GEOM_COMPLEXSTRING2D: {
        auto* cs = As<GComplexString2d>(tc);
        // An unknown form is worked out by ZKGComplexString2dSetForm and then read back from
        // cs->form. This query can therefore change the caller's record although tc is const.
        if (cs->form == FORM_UNKNOWN && !Run(st, [&](long* s) { ZKGComplexString2dSetForm(cs, s); }))
            return;
        *closed = cs->form > FORM_OPEN ? 1 : 0;
        break;
    }
    case GEOM_BSPCURVE2D: {
        const auto* b = As<GBspCurve2d>(tc);
        // FORM_UNKNOWN has to be caught first, because comparing with FORM_OPEN only says
        // something about a known form. Here the computed answer goes straight into closed instead
        // of being read back from the record.
        if (b->form != FORM_UNKNOWN)
            *closed = b->form > FORM_OPEN ? 1 : 0;
        else
            Run(st, [&](long* s) { ZKGBspCurveIsClosed2d(b, closed, s); });
        break;
    }
    default:
        st.Fail(ZK_NOT_AVAILABLE);
        break;
    }
}

void ZKTypedCurveRangeBox2d(const GTypedCurve2d* tc, tagGBox2d* box, long* status)
{
    Status st(status);
    if (!Readable(tc, st))
        return;
    switch (tc->type) {
    case GEOM_LINE2D:
        Run(st, [&](long* s) { ZKLineRangeBox2d(As<GLine2d>(tc), box, s); });
        break;
    case GEOM_LINESTRING2D:
        Run(st, [&](long* s) { ZKLineStringRangeBox2d(As<GLineString2d>(tc), box, s); });
        break;
    case GEOM_RECTANGLE2D:
        Run(st, [&](long* s) { ZKRectangleRangeBox2d(As<GRectangle2d>(tc), box, s); });
        break;
    case GEOM_ELLIPSE2D:
        Run(st, [&](long* s) { ZKEllipseRangeBox2d(As<GEllipse2d>(tc), box, s); });
        break;
    case GEOM_ARC2D:
        Run(st, [&](long* s) { ZKArcRangeBox2d(As<GArc2d>(tc), box, s); });
        break;
    case GEOM_BSPCURVE2D:
        Run(st, [&](long* s) { ZKBspCurveRangeBox2d(As<GBspCurve2d>(tc), box, s); });
        break;
    case GEOM_FITCURVE2D:
        Run(st, [&](long* s) { ZKFitCurveRangeBox2d(As<GFitCurve2d>(tc), box, s); });
        break;
    default:  // complex strings have their own
        st.Fail(ZK_INVALID_ARG);
        break;
    }
}

// Merges the boxes of two curves into one pair of corners. Both boxes must be obtained before low
// or high is written, so a complex string on either side, which ZKTypedCurveRangeBox2d refuses,
// fails the whole call.
void ZKTCTCRangeBox2d(const GTypedCurve2d* c1, const GTypedCurve2d* c2, tagGPosition2d* low, tagGPosition2d* high,
                      long* status)
{
    Status st(status);
    tagGBox2d a{}, b{};
    if (!Run(st, [&](long* s) { ZKTypedCurveRangeBox2d(c1, &a, s); }))
        return;
    if (!Run(st, [&](long* s) { ZKTypedCurveRangeBox2d(c2, &b, s); }))
        return;
    a |= b;
    *low = a.low;
    *high = a.high;
}

// ---- parameters -----------------------------------------------------------------------------

void ZKTypedCurveGetParameterRange2d(const GTypedCurve2d* tc, double* start, double* end, long* status)
{
    Status st(status);
    if (!Readable(tc, st))
        return;
    switch (tc->type) {
    case GEOM_LINE2D:
        Run(st, [&](long* s) { ZKLineGetParameterRange2d(As<GLine2d>(tc), start, end, s); });
        break;
    case GEOM_LINESTRING2D:
        Run(st, [&](long* s) { ZKLineStringGetParameterRange2d(As<GLineString2d>(tc), start, end, s); });
        break;
    case GEOM_RECTANGLE2D:
        Run(st, [&](long* s) { ZKRectangleGetParameterRange2d(As<GRectangle2d>(tc), start, end, s); });
        break;
    case GEOM_COMPLEXSTRING2D:
        Run(st, [&](long* s) { ZKComplexStringGetParameterRange2d(As<GComplexString2d>(tc), start, end, s); });
        break;
    case GEOM_ELLIPSE2D:
        // With the other orientation the ellipse is travelled from 2π down to 0, so start can be
        // greater than end. ZKTypedCurveParInRange2d counts on this order and swaps the bounds for
        // it.
        if (As<GEllipse2d>(tc)->orientation == 1) {
            *start = 0.0;
            *end = kTwoPi;
        } else {
            *start = kTwoPi;
            *end = 0.0;
        }
        break;
    case GEOM_ARC2D:
        *start = As<GArc2d>(tc)->startAngle;
        *end = As<GArc2d>(tc)->endAngle;
        break;
    case GEOM_BSPCURVE2D: {
        const auto* b = As<GBspCurve2d>(tc);
        // Knot numPoles is read below, so at least numPoles + 1 knots must be present. The bounds
        // are the same ones that LibraryLength integrates over.
        if (b->pKnots == nullptr || b->order < 1 || b->numKnots < b->numPoles + 1) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        // The domain of the curve, knot order - 1 .. knot numPoles.
        *start = b->pKnots[b->order - 1];
        *end = b->pKnots[b->numPoles];
        break;
    }
    default:
        st.Fail(ZK_INVALID_ARG);
        break;
    }
}

// Complex strings can be asked for a parameter here, but ZKGTypedCurveGetPositionFromParameter2d
// has no case for them, so the way back ends in ZK_NO_SOLUTION.
void ZKGTypedCurveGetParameterFromPosition2d(const GTypedCurve2d* tc, const tagGPosition2d* p, double* t, long* status)
{
    Status st(status);
    if (!Readable(tc, st))
        return;
    switch (tc->type) {
    case GEOM_LINE2D:
        Run(st, [&](long* s) { ZKLineGetParameterFromPosition2d(As<GLine2d>(tc), p, t, s); });
        break;
    case GEOM_LINESTRING2D:
        Run(st, [&](long* s) { ZKLineStringGetParameterFromPosition2d(As<GLineString2d>(tc), p, t, s); });
        break;
    case GEOM_RECTANGLE2D:
        Run(st, [&](long* s) { ZKRectangleGetParameterFromPosition2d(As<GRectangle2d>(tc), p, t, s); });
        break;
    case GEOM_COMPLEXSTRING2D:
        Run(st, [&](long* s) { ZKComplexStringGetParameterFromPosition2d(As<GComplexString2d>(tc), p, t, s); });
        break;
    case GEOM_ELLIPSE2D:
        Run(st, [&](long* s) { ZKEllipseGetParameterFromPosition2d(As<GEllipse2d>(tc), p, t, s); });
        break;
    case GEOM_ARC2D:
        Run(st, [&](long* s) { ZKArcGetParameterFromPosition2d(As<GArc2d>(tc), p, t, s); });
        break;
    case GEOM_BSPCURVE2D:
        Run(st, [&](long* s) { ZKGBspCurveGetParameterFromPosition2d(As<GBspCurve2d>(tc), p, t, s); });
        break;
    default:
        st.Fail(ZK_NO_SOLUTION);
        break;
    }
}

void ZKGTypedCurveGetPositionFromParameter2d(const GTypedCurve2d* tc, double t, tagGPosition2d* p, long* status)
{
    Status st(status);
    if (!Readable(tc, st))
        return;
    switch (tc->type) {
    case GEOM_LINE2D:
        Run(st, [&](long* s) { ZKLineGetPositionFromParameter2d(As<GLine2d>(tc), t, p, s); });
        break;
    case GEOM_LINESTRING2D:
        Run(st, [&](long* s) { ZKLineStringGetPositionFromParameter2d(As<GLineString2d>(tc), t, p, s); });
        break;
    case GEOM_RECTANGLE2D:
        Run(st, [&](long* s) { ZKRectangleGetPositionFromParameter2d(As<GRectangle2d>(tc), t, p, s); });
        break;
    case GEOM_ELLIPSE2D:
        Run(st, [&](long* s) { ZKEllipseGetPositionFromParameter2d(As<GEllipse2d>(tc), t, p, s); });
        break;
    case GEOM_ARC2D:
        Run(st, [&](long* s) { ZKArcGetPositionFromParameter2d(As<GArc2d>(tc), t, p, s); });
        break;
    case GEOM_BSPCURVE2D:
        Run(st, [&](long* s) { ZKGBspCurveGetPositionFromParameter2d(As<GBspCurve2d>(tc), t, p, s); });
        break;
    // Complex strings and fitted curves land here.
    default:
        st.Fail(ZK_NO_SOLUTION);
        break;
    }
}

void ZKTypedCurveGetParameterFromRatio2d(const GTypedCurve2d* tc, double start, double end, double ratio, double* t,
                                         long* status)
{
    Status st(status);
    if (!Readable(tc, st))
        return;
    // start and end serve only the first three kinds, where the parameter is interpolated: from 2
    // to 10, ratio 0.25 gives 4. An ellipse takes the ratio as a share of a full turn, so 0.25
    // gives π/2. Arcs and B-splines ask their own functions, which receive neither bound.
    switch (tc->type) {
    case GEOM_LINE2D:
    case GEOM_LINESTRING2D:
    case GEOM_RECTANGLE2D:
        *t = start + ratio * (end - start);
        break;
    case GEOM_ELLIPSE2D:
        *t = ratio * kTwoPi;
        break;
    case GEOM_ARC2D:
        Run(st, [&](long* s) { ZKArcGetParameterFromRatio2d(As<GArc2d>(tc), ratio, t, s); });
        break;
    case GEOM_BSPCURVE2D:
        Run(st, [&](long* s) { ZKGBspCurveGetParameterFromRatio2d(As<GBspCurve2d>(tc), ratio, t, s); });
        break;
    default:
        st.Fail(ZK_INVALID_ARG);
        break;
    }
}

void ZKTypedCurveParInRange2d(const GTypedCurve2d* tc, double t, double tol, const double range[2], long* inRange,
                              long* status)
{
    Status st(status);
    *inRange = 1;
    // inRange already holds 1 when an argument is refused, so a caller has to look at status
    // before using it.
    if (tc == nullptr || tc->pRecord == nullptr || range == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The arc's test takes the orientation along with the range, since two angles alone do not
    // tell which way round the arc goes.
    if (tc->type == GEOM_ARC2D) {
        Run(st, [&](long* s) { ZKArcIsParameterInRange2d(range, As<GArc2d>(tc)->orientation, t, tol, inRange, s); });
        return;
    }
    // range is expected in the order ZKTypedCurveGetParameterRange2d gives it, here 2π and then 0.
    // Unswapped, the test for t = 3 would ask for 6.28 <= 3 and fail; swapped, 0 <= 3 <= 6.28
    // holds. tol widens both ends either way.
    if (tc->type == GEOM_ELLIPSE2D && As<GEllipse2d>(tc)->orientation == 0) {
        *inRange = (range[1] - tol <= t && t <= range[0] + tol) ? 1 : 0;
        return;
    }
    *inRange = (range[0] - tol <= t && t <= range[1] + tol) ? 1 : 0;
}

// ---- measures -------------------------------------------------------------------------------

void ZKTypedCurveApproxLength2d(const GTypedCurve2d* tc, double* length, long* status)
{
    Status st(status);
    *length = 0.0;
    // length was set to 0 before this check, so a refused curve leaves 0 behind and not the
    // caller's old value. ZKTypedCurveGetKnotTolerance2d uses the result as a rough size for
    // several kinds.
    if (!Readable(tc, st))
        return;
    switch (tc->type) {
    case GEOM_LINE2D:
        *length = As<GLine2d>(tc)->end - As<GLine2d>(tc)->start;
        break;
    case GEOM_LINESTRING2D: {
        // Only the end of the range is used, which equals the length as long as the parameter
        // counts arc length from 0.
        double s0 = 0.0, s1 = 0.0;
        if (Run(st, [&](long* s) { ZKLineStringGetParameterRange2d(As<GLineString2d>(tc), &s0, &s1, s); }))
            *length = s1;
        break;
    }
    case GEOM_RECTANGLE2D: {
        double s0 = 0.0, s1 = 0.0;
        if (Run(st, [&](long* s) { ZKRectangleGetParameterRange2d(As<GRectangle2d>(tc), &s0, &s1, s); }))
            *length = s1;
        break;
    }
    case GEOM_COMPLEXSTRING2D:
        SumOverMembers(As<GComplexString2d>(tc), st, length, ZKTypedCurveApproxLength2d);
        break;
    case GEOM_ELLIPSE2D: {
        const auto* e = As<GEllipse2d>(tc);
        long circle = 0;
        tagGVector2d minor{};
        if (!Run(st, [&](long* s) { ZKEllipseIsCircle2d(e, &circle, s); }))
            return;
        // A circle gets its exact circumference. Another ellipse gets 4 * (a + b), the perimeter
        // of the rectangle around it and so an overestimate: half axes 2 and 1 give 12, where the
        // real length is about 9.69.
        if (circle != 0) {
            *length = kTwoPi * Length(e->majorAxis);
        } else if (Run(st, [&](long* s) { ZKEllipseGetMinorAxis2d(e, &minor, s); })) {
            *length = 4.0 * (Length(e->majorAxis) + Length(minor));
        }
        break;
    }
    case GEOM_ARC2D:
        Run(st, [&](long* s) { ZKArcGetLength2d(As<GArc2d>(tc), length, s); });
        break;
    case GEOM_BSPCURVE2D: {
        // The control polygon stands in for the curve, so no library record has to be built;
        // ZKTypedCurveLength2d measures the curve itself.
        const auto* b = As<GBspCurve2d>(tc);
        if (b->pPoles == nullptr) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        *length = PolylineLength(b->pPoles, b->numPoles);
        break;
    }
    case GEOM_FITCURVE2D: {
        // The polyline through the given points serves as the size of a fitted curve.
        // ZKTypedCurveLength2d refuses this kind.
        const auto* f = As<GFitCurve2d>(tc);
        if (f->pPoints == nullptr) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        *length = PolylineLength(f->pPoints, f->numPoints);
        break;
    }
    default:
        break;
    }
}

void ZKTypedCurveLength2d(const GTypedCurve2d* tc, double* length, long* status)
{
    Status st(status);
    if (!Readable(tc, st))
        return;
    switch (tc->type) {
    case GEOM_LINE2D:
        Run(st, [&](long* s) { ZKLineGetLength2d(As<GLine2d>(tc), length, s); });
        break;
    case GEOM_ARC2D:
        Run(st, [&](long* s) { ZKArcGetLength2d(As<GArc2d>(tc), length, s); });
        break;
    case GEOM_LINESTRING2D: {
        const auto* ls = As<GLineString2d>(tc);
        // The array is required only when points are claimed: no points at all means a length of
        // 0, not an error.
        if (ls->numPoints > 0 && ls->pPoints == nullptr) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        *length = ls->numPoints < 2 ? 0.0 : PolylineLength(ls->pPoints, ls->numPoints);
        break;
    }
    case GEOM_RECTANGLE2D:
        *length = RectanglePerimeter(As<GRectangle2d>(tc));
        break;
    case GEOM_ELLIPSE2D: {
        const auto* e = As<GEllipse2d>(tc);
        // The comparison is exact, so a ratio even slightly off 1 goes through the library.
        // ZKTypedCurveApproxLength2d differs here and asks ZKEllipseIsCircle2d.
        if (e->minorMajorRatio == 1.0) {
            *length = kTwoPi * Length(e->majorAxis);
            break;
        }
        LibraryCurve lib(st);
        if (!Run(st, [&](long* s) { ZKGEllipse2dToZDLbsp_curve(e, lib.address(), s); }) || lib.get() == nullptr)
            return;
        // Measured into a local, so length keeps the caller's value if the library fails.
        double l = 0.0;
        if (st.Take(LibraryLength(lib.get(), &l)))
            *length = l;
        break;
    }
    case GEOM_BSPCURVE2D: {
        LibraryCurve lib(st);
        if (!Run(st, [&](long* s) { ZKGBspCurve2dToZDLbsp_curve(As<GBspCurve2d>(tc), lib.address(), s); }) ||
            lib.get() == nullptr)
            return;
        double l = 0.0;
        if (st.Take(LibraryLength(lib.get(), &l)))
            *length = l;
        break;
    }
    case GEOM_COMPLEXSTRING2D:
        SumOverMembers(As<GComplexString2d>(tc), st, length, ZKTypedCurveLength2d);
        break;
    default:
        st.Fail(ZK_NOT_AVAILABLE);
        break;
    }
}

// Divides the distance tolerance d by the size of the curve, counting sizes under 1 as 1 so that
// this division never gives more than d. With d = 0.001, a size of 50 gives 0.00002 and a size of
// 0.2 gives 0.001.
void ZKTypedCurveGetKnotTolerance2d(const GTypedCurve2d* tc, double* tol, long* status)
{
    Status st(status);
    const double d = GetDistanceTolerance();
    if (tc == nullptr || tc->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    double len = 0.0;
    switch (tc->type) {
    case GEOM_LINE2D: {
        const auto* l = As<GLine2d>(tc);
        // An unbounded line carries exactly kHuge, of either sign, at one end or both, as
        // MakeExtended in tangents.cpp sets it. Dividing by such a length would shrink the
        // tolerance to almost nothing.
        if (std::fabs(l->start) == kHuge || std::fabs(l->end) == kHuge) {
            *tol = d;
            return;
        }
        len = l->end - l->start;
        break;
    }
    case GEOM_LINESTRING2D:
    case GEOM_RECTANGLE2D:
    case GEOM_COMPLEXSTRING2D:
    case GEOM_FITCURVE2D:
        if (!Run(st, [&](long* s) { ZKTypedCurveApproxLength2d(tc, &len, s); }))
            return;
        break;
    case GEOM_ELLIPSE2D:
        if (!Run(st, [&](long* s) { ZKTypedCurveApproxLength2d(tc, &len, s); }))
            return;
        break;
    case GEOM_ARC2D: {
        const auto* a = As<GArc2d>(tc);
        double sweep = 0.0;
        if (!Run(st, [&](long* s) { ZKArcGetSweepAngle2d(a, &sweep, s); }))
            return;
        const double r = Length(a->majorAxis);
        sweep = std::fabs(sweep);
        // Both branches measure with the shorter half axis, which is the major one when the ratio
        // is above 1. Major length 10, ratio 0.5 and a sweep of 1.57 give about 7.85, less than
        // the real arc, so the tolerance comes out on the loose side.
        if (std::fabs(a->minorMajorRatio - 1.0) <= GetRelativeTolerance() || a->minorMajorRatio > 1.0)
            len = r * sweep;
        else
            len = a->minorMajorRatio * r * sweep;
        break;
    }
    case GEOM_BSPCURVE2D:
        // The B-spline function writes tol itself, so this case returns and must not reach the
        // division at the end.
        Run(st, [&](long* s) { ZKBspCurveGetKnotTolerance2d(As<GBspCurve2d>(tc), tol, s); });
        return;
    default:
        // No length to measure: the distance tolerance itself, and the code is reported.
        *tol = d;
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    if (len < 1.0)
        len = 1.0;
    *tol = d / len;
}

// ---- edits ----------------------------------------------------------------------------------

void ZKTypedCurveReverse2d(const GTypedCurve2d* from, GTypedCurve2d* to, long* status)
{
    Status st(status);
    if (!Readable(from, st))
        return;
    // Unlike ZKTypedCurveTransform2d, this function does not create a missing block, so to must
    // bring one. It is treated as the source's kind, and its type is changed only after success.
    if (to == nullptr || to->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    switch (from->type) {
    case GEOM_LINE2D:
        Run(st, [&](long* s) { ZKGLineReverse2d(As<GLine2d>(from), As<GLine2d>(to), s); });
        break;
    case GEOM_LINESTRING2D:
        Run(st, [&](long* s) { ZKLineStringReverse2d(As<GLineString2d>(from), As<GLineString2d>(to), s); });
        break;
    case GEOM_ELLIPSE2D:
        Run(st, [&](long* s) { ZKEllipseReverse2d(As<GEllipse2d>(from), As<GEllipse2d>(to), s); });
        break;
    case GEOM_ARC2D:
        Run(st, [&](long* s) { ZKArcReverse2d(As<GArc2d>(from), As<GArc2d>(to), s); });
        break;
    case GEOM_BSPCURVE2D:
        Run(st, [&](long* s) { ZKBspCurveReverse2d(As<GBspCurve2d>(from), As<GBspCurve2d>(to), s); });
        break;
    // A rectangle gets ZK_NOT_AVAILABLE, while complex strings and fitted curves fall to the
    // default and get ZK_INVALID_ARG.
    case GEOM_RECTANGLE2D:
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    default:
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (st.ok())
        to->type = from->type;
}

void ZKTypedCurveTransform2d(const GTypedCurve2d* from, const tagGTransf2d* transform, GTypedCurve2d* to, long* status)
{
    Status st(status);
    if (!Readable(from, st))
        return;
    if (to == nullptr || transform == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // fresh remembers who supplied the block. One allocated here is freed again on failure, which
    // sets to->pRecord back to null; a block brought by the caller is left to the caller.
    bool fresh = false;
    if (to->pRecord == nullptr) {
        to->pRecord = NewRecordBlock();  // zeroed: every array pointer starts null
        if (to->pRecord == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
        fresh = true;
    }
    // Set before the work starts, because the cleanup at the end goes by to->type to choose which
    // arrays to release.
    to->type = from->type;
    switch (from->type) {
    case GEOM_LINE2D:
        Run(st, [&](long* s) { ZKLineTransform2d(As<GLine2d>(from), transform, As<GLine2d>(to), s); });
        break;
    case GEOM_RECTANGLE2D:
        Run(st, [&](long* s) { ZKRectangleTransform2d(As<GRectangle2d>(from), transform, As<GRectangle2d>(to), s); });
        break;
    case GEOM_ELLIPSE2D:
        Run(st, [&](long* s) { ZKEllipseTransform2d(As<GEllipse2d>(from), transform, As<GEllipse2d>(to), s); });
        break;
    case GEOM_ARC2D:
        Run(st, [&](long* s) { ZKArcTransform2d(As<GArc2d>(from), transform, As<GArc2d>(to), s); });
        break;
    case GEOM_LINESTRING2D:
        Run(st,
            [&](long* s) { ZKLineStringTransform2d(As<GLineString2d>(from), transform, As<GLineString2d>(to), s); });
        break;
    case GEOM_COMPLEXSTRING2D: {
        const auto* src = As<GComplexString2d>(from);
        // The transform of a complex string does not create members, so a fresh block first gets
        // them in the layout of the source. A block brought by the caller must already have room
        // for them.
        if (fresh && !Run(st, [&](long* s) {
                ZKComplexStringAllocFrmGTypedCurve2d(src->numCurves, src->pCurves, As<GComplexString2d>(to), s);
            }))
            break;
        Run(st, [&](long* s) { ZKComplexStringTransformNoAlloc2d(src, transform, As<GComplexString2d>(to), s); });
        break;
    }
    case GEOM_BSPCURVE2D:
        Run(st, [&](long* s) { ZKBspCurveTransform2d(As<GBspCurve2d>(from), transform, As<GBspCurve2d>(to), s); });
        break;
    case GEOM_FITCURVE2D:
        Run(st, [&](long* s) { ZKFitCurveTransform2d(As<GFitCurve2d>(from), transform, As<GFitCurve2d>(to), s); });
        break;
    default:
        st.Fail(ZK_INVALID_ARG);
        break;
    }
    if (!st.ok() && fresh) {
        long ignored = 0;
        ZKGTypedCurveFreeMem2d(to, &ignored);
    }
}

// Points are transformed here; everything else goes to ZKTypedCurveTransform2d as a pair of typed
// curves, and that function also refuses codes that name no curve.
void ZKTypedGeometryTransform2d(const GTypedGeometry2d* from, const tagGTransf2d* transform, GTypedGeometry2d* to,
                                long* status)
{
    Status st(status);
    if (from == nullptr || from->pRecord == nullptr || to == nullptr || transform == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (from->type == GEOM_POINT2D) {
        if (to->pRecord == nullptr) {
            to->pRecord = NewRecordBlock();
            if (to->pRecord == nullptr) {
                st.Fail(ZK_NO_MEMORY);
                return;
            }
        }
        to->type = GEOM_POINT2D;
        static_cast<GPoint2d*>(to->pRecord)->position =
            static_cast<const GPoint2d*>(from->pRecord)->position * *transform;
        return;
    }
    // src and dst refer to the same records and copy nothing. to is updated only on success, so
    // after a failure it keeps its old pointer and type even if those in dst have changed.
    GTypedCurve2d src{from->pRecord, from->type};
    GTypedCurve2d dst{to->pRecord, to->type};
    if (Run(st, [&](long* s) { ZKTypedCurveTransform2d(&src, transform, &dst, s); })) {
        to->pRecord = dst.pRecord;
        to->type = dst.type;
    }
}

// ---- projection -----------------------------------------------------------------------------

void ZKProjectPointOnCurve2d(const tagGPosition2d* point, const GBspCurve2d* curve, tagGPosition2d* foot, long* status)
{
    Status st(status);
    if (point == nullptr || curve == nullptr || foot == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve lib(st);
    if (!Run(st, [&](long* s) { ZKGBspCurve2dToZDLbsp_curve(curve, lib.address(), s); }) || lib.get() == nullptr)
        return;
    // The point is lifted to 3D for the library, and only x and y of the foot come back. The
    // parameter and the distance are received too but not passed on.
    const Point3 q = Lift(*point);
    double u = 0.0, f[3] = {0, 0, 0}, dist = 0.0;
    long rc = 0;
    BSProjectPointOnCurve(lib.get(), q.v, &u, f, &dist, &rc);
    // foot is written only when the library reports success, so a failed projection leaves the
    // caller's value in place.
    if (st.Library(rc))
        *foot = Pos(f[0], f[1]);
}
