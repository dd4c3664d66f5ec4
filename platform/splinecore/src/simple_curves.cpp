// Lines, points and polylines as order-2 curves, and the test for a curve that collapses to a
// point.  Knots run from 0 to 1 (chord-length spacing for polylines).
#include "splinecore_internal.h"

using namespace splinecore;

namespace {

// Overwrites the counts that the room functions may fall back on, so callers run CheckRoom first.
void ClearHeader(ZDLbsp_curve& c, long order, long numPoles, bool rational)
{
    c.order = static_cast<int16_t>(order);
    c.periodic = 0;
    c.nonUniform = 1;
    c.numPoles = static_cast<int32_t>(numPoles);
    c.numKnots = static_cast<int32_t>(numPoles + order);
    c.rational = rational ? 1 : 0;
    c.planar = 0;
    c.closed = 0;
    // An existing weights array is reset even for a non-rational curve, so no weights of an
    // earlier curve linger.
    if (c.weights)
        for (long i = 0; i < numPoles && i < WeightRoom(c); ++i)
            c.weights[i] = 1.0;
}

}  // namespace

extern "C" {

// Coincident end points are not an error: the curve is still written and only the optional
// degenerate flag reports them.
void BSLineToCurve(long* rc, const double* p1, const double* p2, ZDLbsp_curve* curve, int16_t* degenerate)
{
    if (!rc)
        return;
    if (!p1 || !p2 || !curve || !IsFinite(Load(p1)) || !IsFinite(Load(p2))) {
        *rc = BSINARG;
        return;
    }
    long r = CheckRoom(*curve, 2, 2, false);
    if (r != BSSUCC) {
        *rc = r;
        return;
    }
    ClearHeader(*curve, 2, 2, false);
    Store(Load(p1), curve->poles);
    Store(Load(p2), curve->poles + 3);
    // With these knots the parameter is the fraction of the way from p1 to p2.
    const double knots[4] = {0.0, 0.0, 1.0, 1.0};
    for (int i = 0; i < 4; ++i)
        curve->knots[i] = knots[i];
    if (degenerate)
        *degenerate = Norm(Load(p2) - Load(p1)) <= DistanceTol() ? 1 : 0;
    *rc = BSSUCC;
}

// Builds a single span with as many poles as the order, all at the point. Order 3 gives three
// equal poles and the knots 0 0 0 1 1 1, a valid domain for a curve that does not move.
void BSPointToCurve(const double* point, long order, long rational, ZDLbsp_curve* curve, long* rc)
{
    if (!rc)
        return;
    if (!point || !curve || !IsFinite(Load(point)) || order < 2 || order > BS_MAX_ORDER) {
        *rc = BSINARG;
        return;
    }
    long r = CheckRoom(*curve, order, order, rational != 0);
    if (r != BSSUCC) {
        *rc = r;
        return;
    }
    ClearHeader(*curve, order, order, rational != 0);
    for (long i = 0; i < order; ++i)
        Store(Load(point), curve->poles + 3 * i);
    for (long i = 0; i < 2 * order; ++i)
        curve->knots[i] = i < order ? 0.0 : 1.0;
    *rc = BSSUCC;
}

void BSPolylineToCurve(long* rc, const long* count, const double* points, ZDLbsp_curve* curve, int16_t* closed)
{
    if (!rc)
        return;
    if (!count || *count < 2 || *count > BS_MAX_POLES || !points || !curve) {
        *rc = BSINARG;
        return;
    }
    long n = *count;
    for (long i = 0; i < n; ++i)
        if (!IsFinite(Load(points + 3 * i))) {
            *rc = BSINARG;
            return;
        }
    long r = CheckRoom(*curve, 2, n, false);
    if (r != BSSUCC) {
        *rc = r;
        return;
    }
    // The knots must rise strictly, or a span would have no length; check before writing.
    double total = 0.0;
    for (long i = 1; i < n; ++i) {
        double chord = Norm(Load(points + 3 * i) - Load(points + 3 * (i - 1)));
        // Catches repeated points and also chords too short to register: with total at 1e17,
        // adding a chord of 1 rounds back to the same value.
        if (!(total + chord > total)) {
            *rc = BSDEGENERATE;
            return;
        }
        total += chord;
    }
    // Rounding of the shares must not make two knots meet either.
    double run = 0.0, previous = 0.0;
    for (long i = 1; i < n - 1; ++i) {
        run += Norm(Load(points + 3 * i) - Load(points + 3 * (i - 1)));
        double u = run / total;
        // Points at x = 0, 1 and 4 give the inner share 1 / 4 = 0.25 and the knots 0 0 0.25 1 1. A
        // share that rounds up to 1 would meet the end knots.
        if (!(u > previous) || !(u < 1.0)) {
            *rc = BSDEGENERATE;
            return;
        }
        previous = u;
    }
    ClearHeader(*curve, 2, n, false);
    for (long i = 0; i < n; ++i)
        Store(Load(points + 3 * i), curve->poles + 3 * i);
    double* k = curve->knots;
    k[0] = k[1] = 0.0;
    run = 0.0;
    for (long i = 1; i < n - 1; ++i) {
        // Sums the chords in the same order as the check above, so the knots stored are the shares
        // that passed it.
        run += Norm(Load(points + 3 * i) - Load(points + 3 * (i - 1)));
        // The start knot is doubled, so point i has its knot at index i + 1.
        k[i + 1] = run / total;
    }
    k[n] = k[n + 1] = 1.0;
    // Two points never count as closed, however near they are.
    bool isClosed = n > 2 && Norm(Load(points + 3 * (n - 1)) - Load(points)) <= DistanceTol();
    curve->closed = isClosed ? 1 : 0;
    long scope = 0, sr = 0;
    double normal[3];
    BSScopeOfPoints(n, points, nullptr, &scope, normal, &sr);
    // If the scope call fails, the curve is merely left unmarked as planar; the conversion still
    // succeeds.
    curve->planar = (sr == BSSUCC && scope == 3) ? 1 : 0;
    if (closed)
        *closed = isClosed ? 1 : 0;
    *rc = BSSUCC;
}

void BSCurveIsDegenerate(const ZDLbsp_curve* curve, int16_t* degenerate, long* rc)
{
    if (!rc)
        return;
    if (!curve || !degenerate) {
        *rc = BSINARG;
        return;
    }
    const ZDLbsp_curve& c = *curve;
    // CheckCurve is not used here because it rejects a domain without length, which this function
    // must report as a collapsed curve instead.
    if (c.order < 2 || c.order > BS_MAX_ORDER || c.numPoles < c.order || c.numPoles > BS_MAX_POLES ||
        c.numKnots != c.numPoles + c.order || !c.poles || !c.knots || (c.rational && !c.weights)) {
        *rc = BSBADRECORD;
        return;
    }
    bool collapsed = !(c.knots[c.order - 1] < c.knots[c.numPoles]);
    if (!collapsed) {
        // With positive weights a curve stays within the hull of its poles, so poles all within
        // tolerance of the first keep the whole curve there. The loop stops at the first pole
        // farther away.
        V3 first = Pole(c, 0);
        collapsed = true;
        for (long i = 1; i < c.numPoles && collapsed; ++i)
            collapsed = Norm(Pole(c, i) - first) <= DistanceTol();
    }
    *degenerate = collapsed ? 1 : 0;
    *rc = BSSUCC;
}

}  // extern "C"
