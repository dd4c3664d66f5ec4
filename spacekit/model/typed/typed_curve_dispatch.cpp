// The typed-curve layer's dispatch and measures: the parameter space of each kind and the
// questions asked in it (range, point at a parameter, whether a parameter lies in the range, the
// knot tolerance), the length, and the range box, extremes, reversal and planarity passed to
// each kind's own function.
#include "model_support.h"

#include <algorithm>
#include <vector>

using namespace spacekit;

// The ranges given here define what a parameter means for each kind, and the other functions of
// this layer follow them. A line measures along its direction from the root point, an ellipse or
// arc by angle, a B-spline curve by its knots.
void ZKTypedCurveGetParameterRange(const GTypedCurve* tc, double* lo, double* hi, long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || lo == nullptr || hi == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const void* r = tc->pRecord;
    switch (tc->type) {
    case GEOM_LINE: {
        const GLine& l = *static_cast<const GLine*>(r);
        *lo = l.start;
        *hi = l.end;
        break;
    }
    case GEOM_LINESTRING: {
        double length = 0.0;
        // A line string is parameterised by the distance travelled along it, so its upper end has
        // to be computed from the vertices.
        if (!Run(st, [&](long* s) { ZKTypedCurveLength(tc, &length, s); }))
            return;
        *lo = 0.0;
        *hi = length;
        break;
    }
    // Each member takes one unit of the parameter. In a string of three members the range is [0,
    // 3], and 1.5 lies within the second.
    case GEOM_COMPLEXSTRING:
        *lo = 0.0;
        *hi = static_cast<const GComplexString*>(r)->numCurves;
        break;
    case GEOM_ELLIPSE:
        *lo = 0.0;
        *hi = kTwoPi;
        break;
    // For a start of 3pi/2 and an end of pi/2 the range is [3pi/2, 5pi/2].
    case GEOM_ARC: {
        // An arc through angle 0 (end below start) runs on past 2pi.
        const GArc& a = *static_cast<const GArc*>(r);
        *lo = a.startAngle;
        *hi = a.endAngle < a.startAngle ? a.endAngle + kTwoPi : a.endAngle;
        break;
    }
    case GEOM_BSPCURVE: {
        const GBspCurve& b = *static_cast<const GBspCurve*>(r);
        // This test keeps the two knot reads below inside the array. Order 4 with 7 poles needs 11
        // knots, and the domain runs from knot 3 to knot 7.
        if (b.pKnots == nullptr || b.order < 1 || b.numKnots != b.numPoles + b.order) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        *lo = b.pKnots[b.order - 1];
        *hi = b.pKnots[b.numPoles];
        break;
    }
    default:
        // Nothing written for a code without a parameter space, and that reported.
        st.Fail(ZK_NOT_AVAILABLE);
        break;
    }
}

namespace {

// Does not look at the type code; the caller must have established that the record is a line.
const GLine& AsLine(const GTypedCurve& tc)
{
    return *static_cast<const GLine*>(tc.pRecord);
}

// The sweep of an arc, 2pi added for one that runs through angle 0.
double Sweep(const GArc& a)
{
    // From 3pi/2 to pi/2 the difference is -pi and the sweep pi. Equal angles give 0, not a full
    // turn.
    const double s = a.endAngle - a.startAngle;
    return s < 0.0 ? s + kTwoPi : s;
}

// The arc length through the library between the ends of the curve's domain.
template <typename R, typename ToLibrary>
bool LibraryLength(const R* record, ToLibrary toLibrary, double& length, Status& st)
{
    // The record and its conversion are passed as a pair, which lets one body serve ellipses, arcs
    // and B-spline curves. The library curve lives only for this call.
    LibraryCurve curve(st);
    if (!Run(st, [&](long* s) { toLibrary(record, curve.address(), s); }))
        return false;
    const ZDLbsp_curve* c = curve.get();
    // The domain leaves out the outer knots, order - 1 at each end, where the curve is not
    // defined.
    const double u0 = c->knots[c->order - 1];
    const double u1 = c->knots[c->numPoles];
    const double mid = 0.5 * (u0 + u1);
    std::int16_t wrapped = 0;
    long rc = BSSUCC;
    double value = 0.0;
    // The wrapped flag is required by the call and not looked at here. The length goes through a
    // local, so a library failure leaves the caller's variable alone.
    BSArcLength(&rc, &wrapped, c, &u0, &u1, &mid, &value);
    if (!st.Library(rc))
        return false;
    length = value;
    return true;
}

// The length by kind; false with the status for a failure, and known false (nothing written,
// no failure) for a code without a length.
bool KindLength(const GTypedCurve& tc, double& length, bool& known, Status& st)
{
    // Set before the switch, so that a failure in a known kind is not mistaken for a kind without
    // a length. The default case alone clears it.
    known = true;
    const void* r = tc.pRecord;
    switch (tc.type) {
    case GEOM_LINE:
        return Run(st, [&](long* s) { ZKGetGLineLength(static_cast<const GLine*>(r), &length, s); });
    case GEOM_LINESTRING:
        return Run(st, [&](long* s) { ZKLineStringGetLength(static_cast<const GLineString*>(r), &length, s); });
    case GEOM_COMPLEXSTRING: {
        const GComplexString& cs = *static_cast<const GComplexString*>(r);
        // An empty string is allowed without an array and has length 0; a string that claims
        // members must have one.
        if (cs.numCurves != 0 && cs.pCurves == nullptr)
            return st.Fail(ZK_INVALID_ARG);
        double sum = 0.0;
        for (std::uint32_t i = 0; i < cs.numCurves; ++i) {
            const GTypedCurve& m = cs.pCurves[i];
            // Members without a record and nested complex strings are passed over and add nothing.
            // This also limits the recursion to one level.
            if (m.pRecord == nullptr || m.type == GEOM_COMPLEXSTRING)
                continue;
            double part = 0.0;
            bool counted = false;
            if (!KindLength(m, part, counted, st))
                return false;
            // A line of length 3, a circular arc of length 2 and a member of unknown kind add up
            // to 5.
            if (counted)
                sum += part;
        }
        length = sum;
        return true;
    }
    case GEOM_ELLIPSE: {
        const GEllipse& e = *static_cast<const GEllipse*>(r);
        // A circle has a closed formula: a radius of 2 gives 4pi. The perimeter of a true ellipse
        // has none in elementary functions, so it is left to the library. The comparison is exact,
        // so a ratio that is merely close to 1 also goes that way.
        if (e.minorMajorRatio == 1.0) {
            length = Length(e.majorAxis) * kTwoPi;
            return true;
        }
        return LibraryLength(&e, ZKGEllipseToZDLbsp_curve, length, st);
    }
    case GEOM_ARC: {
        const GArc& a = *static_cast<const GArc*>(r);
        // Radius times sweep for a circular arc; with a radius of 2 and a quarter turn that is pi.
        if (a.minorMajorRatio == 1.0) {
            length = Length(a.majorAxis) * Sweep(a);
            return true;
        }
        return LibraryLength(&a, ZKGArcToZDLbsp_curve, length, st);
    }
    case GEOM_BSPCURVE:
        return LibraryLength(static_cast<const GBspCurve*>(r), ZKGBspCurveToZDLbsp_curve, length, st);
    default:
        known = false;
        return true;
    }
}

}  // namespace

void ZKTypedCurveLength(const GTypedCurve* tc, double* length, long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || length == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Worked out in a local, so that length keeps its old value when the call fails.
    double value = 0.0;
    bool known = false;
    if (!KindLength(*tc, value, known, st))
        return;
    // A code without a length is reported, not answered with an unwritten success.
    if (!known) {
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    *length = value;
}

// Hands t on unchanged, to be read in the space that ZKTypedCurveGetParameterRange describes for
// the kind. The range is not checked here; ZKTypedCurveParameterInRange answers that question. The
// kind's function writes straight into position, so what is left there after a failure depends on
// it.
void ZKTypedCurveGetPositionFromParameter(const GTypedCurve* tc, double t, tagGPosition* position, long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || position == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const void* r = tc->pRecord;
    switch (tc->type) {
    case GEOM_LINE:
        Run(st, [&](long* s) { ZKGPositionOnGLine(static_cast<const GLine*>(r), t, position, s); });
        break;
    case GEOM_LINESTRING:
        Run(st, [&](long* s) { ZKGetGLineStringGPositionFromPar(static_cast<const GLineString*>(r), t, position, s); });
        break;
    case GEOM_COMPLEXSTRING: {
        // The complex string's function returns point and tangent together; the tangent is
        // dropped.
        tagGUnitVector tangent{};
        Run(st,
            [&](long* s) { ZKGComplexStringPtTan(static_cast<const GComplexString*>(r), t, position, &tangent, s); });
        break;
    }
    case GEOM_ELLIPSE:
        Run(st, [&](long* s) { ZKGetGEllipseGPositionFromPar(static_cast<const GEllipse*>(r), t, position, s); });
        break;
    case GEOM_ARC:
        Run(st, [&](long* s) { ZKArcGetPositionFromParameter(static_cast<const GArc*>(r), t, position, s); });
        break;
    case GEOM_BSPCURVE:
        Run(st, [&](long* s) { ZKBspCurveGetPositionFromParameter(static_cast<const GBspCurve*>(r), t, position, s); });
        break;
    default:
        st.Fail(ZK_INVALID_ARG);
        break;
    }
}

// Gives the parameter step that stands for the distance tolerance: the tolerance divided by the
// curve's length, with lengths under 1 counted as 1. With a tolerance of 0.001 a length of 50
// gives 0.00002, while a length of 0.2 still gives 0.001.
void ZKTypedCurveGetKnotTolerance(const GTypedCurve* tc, double* knotTol, long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || knotTol == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double d = GetDistanceTolerance();
    double L = 0.0;
    const void* r = tc->pRecord;
    switch (tc->type) {
    case GEOM_LINE: {
        const GLine& l = AsLine(*tc);
        // An end at plus or minus kHuge marks an unbounded line. Dividing by such a length would
        // shrink the step to practically nothing, so the plain tolerance is returned.
        if (l.start == -kHuge || l.start == kHuge || l.end == -kHuge || l.end == kHuge) {
            *knotTol = d;
            return;
        }
        L = l.end - l.start;
        break;
    }
    case GEOM_LINESTRING: {
        bool known = false;
        // The kind is known to have a length here, so only the failure needs testing.
        if (!KindLength(*tc, L, known, st))
            return;
        break;
    }
    case GEOM_ELLIPSE: {
        const GEllipse& e = *static_cast<const GEllipse*>(r);
        const double a = Length(e.majorAxis);
        // For a true ellipse 4(a + b) is the perimeter of the rectangle around it, a cheap upper
        // bound for its length. With half axes 10 and 5 it is 60, where the ellipse measures about
        // 48, so the step comes out slightly smaller.
        L = e.minorMajorRatio == 1.0 ? a * kTwoPi : 4.0 * (e.minorMajorRatio * a + a);
        break;
    }
    case GEOM_ARC: {
        const GArc& arc = *static_cast<const GArc*>(r);
        const double a = Length(arc.majorAxis);
        const double ratio = arc.minorMajorRatio;
        // For an elliptical arc the smaller half axis times the sweep is a lower bound of the
        // length, so the step errs on the wide side. With half axes 10 and 5 and a sweep of pi it
        // is about 15.7. Ratios within the relative tolerance of 1 count as circular.
        L = std::fabs(ratio - 1.0) <= GetRelativeTolerance() ? a * Sweep(arc) : std::min(ratio, 1.0) * a * Sweep(arc);
        break;
    }
    case GEOM_BSPCURVE:
        // A B-spline curve knows the parameter step of the distance tolerance itself.
        Run(st, [&](long* s) { ZKBspCurveGetKnotTolerance(static_cast<const GBspCurve*>(r), knotTol, s); });
        return;
    // Complex strings and unknown codes keep L at 0, which the last line turns into the plain
    // distance tolerance.
    default:
        break;
    }
    *knotTol = d / (L < 1.0 ? 1.0 : L);
}

// Both limits are widened by the knot tolerance. t is compared as given and not moved by a period:
// for an arc with the range [3pi/2, 5pi/2], 9pi/4 is inside and pi/4 is not.
void ZKTypedCurveParameterInRange(const GTypedCurve* tc, double t, int* inRange, long* status)
{
    Status st(status);
    if (inRange == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    double lo = 0.0, hi = 0.0, kt = 0.0;
    // The range is asked for first because that call rejects a null curve and codes without a
    // parameter space. The knot tolerance would answer for an unknown code.
    if (!Run(st, [&](long* s) { ZKTypedCurveGetParameterRange(tc, &lo, &hi, s); }) ||
        !Run(st, [&](long* s) { ZKTypedCurveGetKnotTolerance(tc, &kt, s); }))
        return;
    *inRange = (lo - kt < t && t < hi + kt) ? 1 : 0;
}

// The type code alone decides how the record is read, so a code that does not match its record
// would be read through the wrong layout. Codes outside the six kinds are refused and the box is
// left alone.
void ZKTypedCurveRangeBox(const GTypedCurve* tc, tagGBox* box, long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || box == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const void* r = tc->pRecord;
    switch (tc->type) {
    case GEOM_LINE:
        Run(st, [&](long* s) { ZKLineRangeBox(static_cast<const GLine*>(r), box, s); });
        break;
    case GEOM_LINESTRING:
        Run(st, [&](long* s) { ZKLineStringRangeBox(static_cast<const GLineString*>(r), box, s); });
        break;
    case GEOM_COMPLEXSTRING:
        Run(st, [&](long* s) { ZKComplexStringRangeBox(static_cast<const GComplexString*>(r), box, s); });
        break;
    case GEOM_ELLIPSE:
        Run(st, [&](long* s) { ZKEllipseRangeBox(static_cast<const GEllipse*>(r), box, s); });
        break;
    case GEOM_ARC:
        Run(st, [&](long* s) { ZKArcRangeBox(static_cast<const GArc*>(r), box, s); });
        break;
    case GEOM_BSPCURVE:
        Run(st, [&](long* s) { ZKBspCurveRangeBox(static_cast<const GBspCurve*>(r), box, s); });
        break;
    default:
        st.Fail(ZK_INVALID_ARG);
        break;
    }
}

// Passes the curve to its kind's extreme search along dir from origin. kind, min and max are
// filled directly by that function, so they have no defined content after a failure unless it
// gives them one.
void ZKTypedCurveExtrema(const GTypedCurve* tc, tagGPosition origin, tagGUnitVector dir, unsigned char* kind,
                         double* min, double* max, long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || kind == nullptr || min == nullptr || max == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const void* r = tc->pRecord;
    switch (tc->type) {
    case GEOM_LINE:
        Run(st, [&](long* s) { ZKLineExtrema(static_cast<const GLine*>(r), origin, dir, kind, min, max, s); });
        break;
    case GEOM_LINESTRING:
        Run(st,
            [&](long* s) { ZKLineStringExtrema(static_cast<const GLineString*>(r), origin, dir, kind, min, max, s); });
        break;
    case GEOM_COMPLEXSTRING:
        Run(st, [&](long* s) {
            // This function takes bare coordinates. Raw points into the by-value copies of origin
            // and dir, which last until the call returns.
            ZKComplexStringExtrema(static_cast<const GComplexString*>(r), Raw(origin), Raw(dir), kind, min, max, s);
        });
        break;
    case GEOM_ELLIPSE:
        Run(st, [&](long* s) { ZKEllipseExtrema(static_cast<const GEllipse*>(r), origin, dir, kind, min, max, s); });
        break;
    case GEOM_ARC:
        Run(st, [&](long* s) { ZKArcExtrema(static_cast<const GArc*>(r), origin, dir, kind, min, max, s); });
        break;
    case GEOM_BSPCURVE:
        Run(st, [&](long* s) { ZKBspCurveExtrema(static_cast<const GBspCurve*>(r), origin, dir, kind, min, max, s); });
        break;
    default:
        st.Fail(ZK_INVALID_ARG);
        break;
    }
}

// Reverses from into the record that to already holds; no record is allocated here. Both may share
// the same record, which reverses the curve in place. For line strings and B-spline curves the
// destination must come with its arrays, as ZKTypedCurveAllocWithCurve provides them.
void ZKGTypedCurveReverse(const GTypedCurve* from, GTypedCurve* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || from->pRecord == nullptr || to->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const void* a = from->pRecord;
    void* b = to->pRecord;
    // A destination holding arrays of another kind would be written through as this one, and
    // one of a kind without arrays has none for a line string's points or a B-spline's poles: its
    // fields would be read as array pointers.  A complex string builds its members anew, so it
    // takes any block that owns no arrays (handed over below as an empty string).
    auto hasArrays = [](unsigned char type) {
        return type == GEOM_LINESTRING || type == GEOM_COMPLEXSTRING || type == GEOM_BSPCURVE;
    };
    // Sharing one record is never a mismatch, whatever the code in to says, since the source's
    // type is the one that describes it.
    const bool otherKind = a != b && to->type != from->type;
    // So a line may go into an arc's block and a complex string into a line's block. A line into a
    // line string's block is refused, because the arrays there would be lost, and so is a line
    // string into a line's block, which has no arrays to fill.
    if (otherKind && (hasArrays(to->type) || (hasArrays(from->type) && from->type != GEOM_COMPLEXSTRING))) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    switch (from->type) {
    case GEOM_LINE:
        Run(st, [&](long* s) { ZKGLineReverse(static_cast<const GLine*>(a), static_cast<GLine*>(b), s); });
        break;
    case GEOM_LINESTRING:
        Run(st, [&](long* s) {
            ZKGLineStringReverse(static_cast<const GLineString*>(a), static_cast<GLineString*>(b), s);
        });
        break;
    case GEOM_COMPLEXSTRING: {
        // The string's reversal builds new members and releases those the destination held; a
        // block of another kind holds none, and is written only once the reversal is made.
        GComplexString fresh{};
        GComplexString* into = otherKind ? &fresh : static_cast<GComplexString*>(b);
        // The string is copied only after the reversal succeeded, so a failed one leaves the block
        // as it was. The copy is shallow: the new members belong to the destination from then on,
        // and fresh releases nothing.
        if (Run(st, [&](long* s) { ZKGComplexStringReverse(static_cast<const GComplexString*>(a), into, s); }) &&
            otherKind)
            *static_cast<GComplexString*>(b) = fresh;
        break;
    }
    case GEOM_ELLIPSE:
        Run(st, [&](long* s) { ZKGEllipseReverse(static_cast<const GEllipse*>(a), static_cast<GEllipse*>(b), s); });
        break;
    case GEOM_ARC:
        Run(st, [&](long* s) { ZKGArcReverse(static_cast<const GArc*>(a), static_cast<GArc*>(b), s); });
        break;
    case GEOM_BSPCURVE:
        Run(st, [&](long* s) { ZKGBspCurveReverse(static_cast<const GBspCurve*>(a), static_cast<GBspCurve*>(b), s); });
        break;
    default:
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The code changes last, so that after a failure it still describes what the destination holds
    // and the destination can be released by it.
    if (st.ok())
        to->type = from->type;
}

// Reports scope as 1 for a point, 2 for straight, 3 for planar and 4 for not planar, whichever
// kind of curve is asked. ZKTypedCurveProjectToPlane relies on the 3 from the line string and
// B-spline tests.
void ZKTypedCurveTstPlan(const GTypedCurve* tc, int* scope, tagGVector* normal, long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || scope == nullptr || normal == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const void* r = tc->pRecord;
    switch (tc->type) {
    case GEOM_LINE: {
        // A line whose parameters are closer than the relative tolerance counts as a point. In
        // both cases no single plane is determined, so the normal is the null vector.
        const GLine& l = AsLine(*tc);
        *scope = std::fabs(l.end - l.start) >= GetRelativeTolerance() ? 2 : 1;
        *normal = Vec(0, 0, 0);
        break;
    }
    case GEOM_LINESTRING: {
        int kind = 0;
        tagGUnitVector n{};
        // Kind and normal arrive in locals and are passed on together, so a failure leaves both
        // outputs untouched.
        if (Run(st, [&](long* s) { ZKLineStringTstPlan(static_cast<const GLineString*>(r), &kind, &n, s); })) {
            *scope = kind;
            *normal = Vec(n);
        }
        break;
    }
    case GEOM_COMPLEXSTRING: {
        unsigned char own = 0;
        tagGUnitVector n{};
        if (!Run(st, [&](long* s) { ZKComplexStringCheckScope(static_cast<const GComplexString*>(r), &own, &n, s); }))
            return;
        // The records' scope codes in the library's numbering.
        switch (own) {
        case PLANAR:
            *scope = 3;
            break;
        case COLLINEAR:
            *scope = 2;
            break;
        case DEGENERATE:
            *scope = 1;
            break;
        case NON_PLANAR:
            *scope = 4;
            break;
        // A scope code outside the four has no counterpart in the numbering, so it is an error and
        // not a guess; normal has not been written at this point.
        default:
            st.Fail(ZK_LIBRARY_ERROR);
            return;
        }
        *normal = Vec(n);
        break;
    }
    // Both kinds are flat by definition, so nothing is tested. The normal of an arc is read
    // through the ellipse record, whose leading fields it shares.
    case GEOM_ELLIPSE:
    case GEOM_ARC:
        *scope = 3;
        *normal = Vec(static_cast<const GEllipse*>(r)->normal);
        break;
    case GEOM_BSPCURVE: {
        // This test reports its kind as a long, unlike the line string's, hence the separate
        // local.
        long kind = 0;
        tagGUnitVector n{};
        if (Run(st, [&](long* s) { ZKBspCurveTstPlan(static_cast<const GBspCurve*>(r), &kind, &n, s); })) {
            *scope = kind;
            *normal = Vec(n);
        }
        break;
    }
    default:
        st.Fail(ZK_INVALID_ARG);
        break;
    }
}

namespace {

// The point at parameter t of a member and the member's own range.
bool MemberPoint(const GTypedCurve& m, double t, tagGPosition& p, Status& st)
{
    return Run(st, [&](long* s) { ZKTypedCurveGetPositionFromParameter(&m, t, &p, s); });
}

// Members measured by a ratio of their own parameter: lines, line strings and circles.
bool EvenlyParameterised(const GTypedCurve& m)
{
    // On these members equal steps of the parameter cover equal lengths, so a fraction of the
    // length is the same fraction of the range. On an ellipse with unequal half axes a step of the
    // angle covers more near the ends of the minor axis than near those of the major one, so only
    // a ratio of exactly 1 qualifies.
    if (m.type == GEOM_LINE || m.type == GEOM_LINESTRING)
        return true;
    if (m.type == GEOM_ELLIPSE || m.type == GEOM_ARC)
        return static_cast<const GEllipse*>(m.pRecord)->minorMajorRatio == 1.0;
    return false;
}

// Declared ahead because the two functions call each other: a complex string with one member asks
// for that member's midpoint, and a member may be a complex string itself.
bool MidOfKind(const GTypedCurve& tc, tagGPosition& point, double& param, Status& st);

bool MidOfComplex(const GComplexString& cs, tagGPosition& point, double& param, Status& st)
{
    const std::uint32_t n = cs.numCurves;
    if (n == 0 || cs.pCurves == nullptr)
        return st.Fail(ZK_INVALID_ARG);
    if (n == 1)
        return MidOfKind(cs.pCurves[0], point, param, st);
    // Scratch space for one entry per member, released on every way out by the blocks themselves.
    HeapBlock lengths(n * sizeof(double)), sums(n * sizeof(double)), types(n);
    if (lengths.get() == nullptr || sums.get() == nullptr || types.get() == nullptr)
        return st.Fail(ZK_NO_MEMORY);
    double* L = static_cast<double*>(lengths.get());
    double* C = static_cast<double*>(sums.get());
    unsigned char* kinds = static_cast<unsigned char*>(types.get());
    double running = 0.0;
    // L keeps each member's own length and C the total up to and including it. Unlike the sum in
    // KindLength, a member whose length cannot be given stops the search here.
    for (std::uint32_t k = 0; k < n; ++k) {
        if (!Run(st, [&](long* s) { ZKTypedCurveLength(&cs.pCurves[k], &L[k], s); }))
            return false;
        running += L[k];
        C[k] = running;
        kinds[k] = cs.pCurves[k].type;
    }
    // The midpoint lies in the first member whose running total exceeds half. Lengths 2, 6, 2 give
    // totals 2, 8, 10 and a half of 5, so member 1 is chosen. The bound on i makes the last member
    // the answer when no total exceeds half, as when the lengths are all 0.
    const double half = C[n - 1] / 2.0;
    std::uint32_t i = 0;
    while (i + 1 < n && !(half < C[i]))
        ++i;
    // What remains to be travelled inside the chosen member: 5 - 2 = 3 in the example.
    const double r = i == 0 ? half : half - C[i - 1];
    // The midpoint falls on the joint before member i. Lengths 2, 3, 5 have a half of 5, which the
    // second total only equals, so member 2 is chosen with a remainder of 0. The parameter is then
    // set to the whole number i, free of rounding.
    const bool junction = std::fabs(r) < GetDistanceTolerance();
    const GTypedCurve& m = cs.pCurves[i];
    if (EvenlyParameterised(m)) {
        double lo = 0.0, hi = 0.0;
        if (!Run(st, [&](long* s) { ZKTypedCurveGetParameterRange(&m, &lo, &hi, s); }))
            return false;
        // A member of length 0 would divide by zero; its start is taken instead. In the first
        // example f is 3 / 6 = 0.5.
        const double f = L[i] > 0.0 ? r / L[i] : 0.0;
        if (!MemberPoint(m, lo + (hi - lo) * f, point, st))
            return false;
        // Member index plus fraction, in the one-unit-per-member space: 1.5 for lengths 2, 6, 2.
        param = junction ? i : i + f;
        return true;
    }
    LibraryCurve curve(st);
    if (!Run(st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(&m, curve.address(), s); }))
        return false;
    ZDLbsp_curve* c = curve.get();
    long rc = BSSUCC;
    // Must come before the search, because u is added to the member's index below and so has to be
    // a fraction of that member's unit. The knots read in the next call are already the normalised
    // ones.
    BSNormalizeKnots(&rc, &c->order, &c->numPoles, c->knots);
    if (!st.Library(rc))
        return false;
    double u = 0.0;
    // Looks for the parameter at which the length r has been covered from the start of the domain;
    // the member's full length is handed over so that it need not be measured again.
    BSParamAtArcLength(&rc, c, L[i], c->knots[c->order - 1], r, c->knots[c->numPoles], &u);
    if (!st.Library(rc))
        return false;
    double xyz[3];
    BSCurveEvalDerivs(c, u, 0, xyz, &rc);
    if (!st.Library(rc))
        return false;
    point = Pos(xyz[0], xyz[1], xyz[2]);
    param = junction ? i : i + u;
    return true;
}

bool MidOfKind(const GTypedCurve& tc, tagGPosition& point, double& param, Status& st)
{
    // Kinds with a simple rule just set t and share the ending, which evaluates the point. The
    // others fill point and param themselves and return from within the switch.
    if (tc.pRecord == nullptr)
        return st.Fail(ZK_INVALID_ARG);
    const void* r = tc.pRecord;
    double t = 0.0;
    switch (tc.type) {
    case GEOM_LINE:
        // A line's parameter is a length, so the mean of its ends is the middle.
        t = 0.5 * (AsLine(tc).start + AsLine(tc).end);
        break;
    case GEOM_LINESTRING: {
        double length = 0.0;
        if (!Run(st, [&](long* s) { ZKLineStringGetLength(static_cast<const GLineString*>(r), &length, s); }))
            return false;
        // The parameter is the distance travelled, so half the length is already the answer.
        t = length / 2.0;
        break;
    }
    case GEOM_COMPLEXSTRING:
        return MidOfComplex(*static_cast<const GComplexString*>(r), point, param, st);
    case GEOM_ELLIPSE: {
        const GEllipse& e = *static_cast<const GEllipse*>(r);
        // By symmetry half of the perimeter lies on each side of the major axis, so from angle 0
        // the midpoint is at pi, opposite the start. For a centre of (1,0,0) and a major axis of
        // (3,0,0) that is (-2,0,0), without measuring anything.
        param = kPi;
        point = Add(e.center, -1.0, e.majorAxis);
        return true;
    }
    case GEOM_ARC: {
        const GArc& a = *static_cast<const GArc*>(r);
        if (a.minorMajorRatio == 1.0) {
            // Halfway round the sweep, also for an arc through angle 0.
            t = a.startAngle + Sweep(a) / 2.0;
            // From 3pi/2 to pi the sweep is 3pi/2, so the middle falls at 9pi/4, which is brought
            // back to pi/4.
            if (t > kTwoPi)
                t -= kTwoPi;
            break;
        }
        // On an elliptical arc the middle angle is not the middle of the length, so it takes the
        // same route through the library as a B-spline curve.
        [[fallthrough]];
    }
    case GEOM_BSPCURVE: {
        LibraryCurve curve(st);
        if (!Run(st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(&tc, curve.address(), s); }))
            return false;
        double u = 0.0, xyz[3];
        long rc = BSSUCC;
        BSCurveMidPoint(curve.get(), &u, xyz, &rc);
        if (!st.Library(rc))
            return false;
        point = Pos(xyz[0], xyz[1], xyz[2]);
        // The library's u belongs to the converted curve. The typed curve's own parameter is
        // recovered from the point, so that param can be used with the other functions of this
        // layer.
        return Run(st, [&](long* s) { ZKGetGTypedCurveParFromGPosition(&tc, &point, &param, s); });
    }
    default:
        return st.Fail(ZK_INVALID_ARG);
    }
    param = t;
    return MemberPoint(tc, t, point, st);
}

}  // namespace

// Finds the point that halves the length, and its parameter. Both are kept in locals until the
// search has succeeded, so a failure leaves the outputs unchanged.
void ZKTypedCurveArcLengthMidPtPar(const GTypedCurve* tc, tagGPosition* midPoint, double* midParam, long* status)
{
    Status st(status);
    if (tc == nullptr || midPoint == nullptr || midParam == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition p{};
    double t = 0.0;
    if (!MidOfKind(*tc, p, t, st))
        return;
    *midPoint = p;
    *midParam = t;
}

namespace {

// The arrays handed to the caller by the extreme-point search, released unless handed over.
struct OwnedArrays {
    // Index 0 holds the least extremes and index 1 the greatest, in both fields.
    double* params[2] = {nullptr, nullptr};
    tagGPosition* points[2] = {nullptr, nullptr};
    // Covers the returns taken after some of the arrays have been allocated. Those handed over
    // have been set to null by then.
    ~OwnedArrays()
    {
        for (int k = 0; k < 2; ++k) {
            ZKFree(params[k]);
            ZKFree(points[k]);
        }
    }
};

}  // namespace

// Finds the points of the curve that lie furthest to either side, measured across the axis and
// from origin, together with their parameters. Several points can share an extreme, so each side
// returns arrays, which the caller then owns.
void ZKTypedCurveExtremaPtsPars(const GTypedCurve* tc, const tagGPosition* origin, const tagGUnitVector* axis,
                                int* numMin, double** minParams, tagGPosition** minPoints, int* numMax,
                                double** maxParams, tagGPosition** maxPoints, long* status)
{
    Status st(status);
    // The outputs are tested before the inputs so that they can be cleared first. After any later
    // failure the caller finds counts of 0 and null arrays, and nothing to release.
    if (numMin == nullptr || minParams == nullptr || minPoints == nullptr || numMax == nullptr ||
        maxParams == nullptr || maxPoints == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *numMin = *numMax = 0;
    *minParams = *maxParams = nullptr;
    *minPoints = *maxPoints = nullptr;
    if (tc == nullptr || tc->pRecord == nullptr || origin == nullptr || axis == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double tol = GetDistanceTolerance();
    const tagGVector ax = Vec(*axis);
    const bool polyline = tc->type == GEOM_LINESTRING;
    const GLineString* ls = polyline ? static_cast<const GLineString*>(tc->pRecord) : nullptr;
    if (polyline && (ls->pPoints == nullptr || ls->numPoints < 1)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve curve(st);
    if (!polyline && !Run(st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(tc, curve.address(), s); }))
        return;
    // A line string is not converted, so c may be used only where polyline is false.
    const ZDLbsp_curve* c = curve.get();
    // 1. A measuring direction across the axis, from a sample point of the curve off the axis.
    tagGVector m{};
    bool haveDirection = false;
    // Halved before each use, so nine vertices are sampled at 4, 2 and 1. A single vertex gives
    // index 0.
    std::uint32_t index = polyline ? ls->numPoints : 0;
    const double lo = polyline ? 0.0 : c->knots[c->order - 1];
    double t = polyline ? 0.0 : 0.5 * (lo + c->knots[c->numPoles]);
    // At most three samples. On a library curve they sit at 1/2, 1/4 and 1/8 of the domain, so
    // that one point on the axis does not end the search.
    for (int tries = 0; tries < 3 && !haveDirection; ++tries) {
        tagGPosition p{};
        if (polyline) {
            index /= 2;
            p = ls->pPoints[index];
        } else {
            double xyz[3];
            long rc = BSSUCC;
            BSCurveEvalDerivs(c, t, 0, xyz, &rc);
            if (!st.Library(rc))
                return;
            p = Pos(xyz[0], xyz[1], xyz[2]);
            t = 0.5 * (t + lo);
        }
        const tagGVector off = Diff(p, *origin);
        // A sample on the axis, or so close to the origin that its offset is mere noise, gives no
        // direction across the axis.
        if (Length(off) < tol || off.IsColinear(ax))
            continue;
        const tagGVector e = Vec(Unit(off));
        // The double cross product removes the part of e along the axis. With the axis along z and
        // e = (0.6, 0, 0.8), e x axis is (0, -0.6, 0) and the result (0.6, 0, 0), which Unit makes
        // (1, 0, 0).
        m = Vec(Unit(Cross(ax, Cross(e, ax))));
        haveDirection = true;
    }
    if (!haveDirection) {
        // The samples all lay on the axis, so no measuring direction could be fixed.
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // 2. Candidates: a line string's vertices; otherwise the ends, the library's extremes along m
    //    and the points of the curve's turning parameters, each only once.
    std::vector<tagGPosition> cands;
    auto farFromAll = [&](const tagGPosition& p) {
        // A plain search through the candidates, each time against those accepted so far; the
        // order in which they are added therefore decides which of two close points is kept.
        for (const tagGPosition& q : cands)
            if (GDistance(p, q) < tol)
                return false;
        return true;
    };
    if (polyline) {
        // A straight side reaches its extremes at its ends, so the vertices suffice. They are not
        // thinned out: on a closed string the shared first and last vertex can be reported twice.
        cands.assign(ls->pPoints, ls->pPoints + ls->numPoints);
    } else {
        tagGPosition s{}, e{};
        if (!Run(st, [&](long* x) { ZKGetGTypedCurveEndPts(tc, &s, &e, x); }))
            return;
        cands.push_back(s);
        // The ends of a closed curve are one point and are entered once.
        if (GDistance(s, e) >= tol)
            cands.push_back(e);
        // Room for order results in each span of the curve. Order 4 with 7 poles has 7 - 4 + 1 = 4
        // spans, which makes 16 parameters and 48 coordinates.
        const std::size_t room = static_cast<std::size_t>(c->numPoles - c->order + 1) * c->order;
        Scratch<double, 100> params(room);
        Scratch<double, 300> points(3 * room);
        if (params.data() == nullptr || points.data() == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
        long count = 0, rc = BSSUCC;
        BSCurveExtrema(c, Raw(m), &count, nullptr, nullptr, params.data(), points.data(), &rc);
        if (!st.Library(rc))
            return;
        for (long i = 0; i < count; ++i) {
            const double* q = points.data() + 3 * i;
            const tagGPosition p = Pos(q[0], q[1], q[2]);
            // Away from the ends, and each once (a turning point on a knot is met by both spans).
            if (farFromAll(p))
                cands.push_back(p);
        }
        // Passed in as the room available in params and returned as the number found. The earlier
        // parameters are overwritten, which is fine because their points have already been taken.
        long turning = static_cast<long>(room);
        BSCurveExtremaParams(c, &turning, params.data(), &rc);
        // Running out of room is not treated as a failure. The loop below is then skipped, and the
        // candidates gathered so far have to do.
        if (rc != BSNOROOM && !st.Library(rc))
            return;
        for (long i = 0; rc == BSSUCC && i < turning; ++i) {
            double q[3];
            // A code of its own, since rc is part of the loop's condition.
            long erc = BSSUCC;
            BSCurveEvalDerivs(c, params.data()[i], 0, q, &erc);
            if (!st.Library(erc))
                return;
            const tagGPosition p = Pos(q[0], q[1], q[2]);
            if (farFromAll(p))
                cands.push_back(p);
        }
    }
    // 3., 4. The least and greatest extents and the candidates that reach them.
    double vmin = INFINITY, vmax = -INFINITY;
    // There is at least one candidate, so both values are finite after this loop.
    for (const tagGPosition& p : cands) {
        const double v = Dot(Diff(p, *origin), m);
        vmin = std::min(vmin, v);
        vmax = std::max(vmax, v);
    }
    // Counted first so that the arrays can be allocated at their exact size. The candidates that
    // set vmin and vmax always count, so neither side is empty. One within the tolerance of both
    // is counted on both sides, as happens when the curve has no extent along m.
    long counts[2] = {0, 0};
    for (const tagGPosition& p : cands) {
        const double v = Dot(Diff(p, *origin), m);
        counts[0] += std::fabs(v - vmin) <= tol ? 1 : 0;
        counts[1] += std::fabs(v - vmax) <= tol ? 1 : 0;
    }
    OwnedArrays out;
    for (int k = 0; k < 2; ++k) {
        out.params[k] = AllocArray<double>(counts[k]);
        out.points[k] = AllocArray<tagGPosition>(counts[k]);
        if (out.params[k] == nullptr || out.points[k] == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
    }
    // Repeats the test of the counting pass. The two must stay alike, the tolerance included, or
    // the arrays would be overrun or left partly unfilled.
    long filled[2] = {0, 0};
    for (const tagGPosition& p : cands) {
        const double v = Dot(Diff(p, *origin), m);
        for (int k = 0; k < 2; ++k) {
            if (std::fabs(v - (k == 0 ? vmin : vmax)) > tol)
                continue;
            double par = 0.0;
            // Parameters are found from the points and not taken from the library, so they are in
            // the typed curve's own space.
            if (!Run(st, [&](long* x) { ZKGetGTypedCurveParFromGPosition(tc, &p, &par, x); }))
                return;
            out.points[k][filled[k]] = p;
            out.params[k][filled[k]] = par;
            ++filled[k];
        }
    }
    // Released before the outputs are written, so that a failure recorded by the release still
    // leaves them cleared and the arrays with their owner.
    curve.Release();
    if (!st.ok())
        return;
    *numMin = counts[0];
    *numMax = counts[1];
    *minParams = out.params[0];
    *minPoints = out.points[0];
    *maxParams = out.params[1];
    *maxPoints = out.points[1];
    // The caller holds the arrays now; clearing the pointers stops the destructor from freeing
    // them.
    out.params[0] = out.params[1] = nullptr;
    out.points[0] = out.points[1] = nullptr;
}
