// Iso curves, collapsed edges, closure and the seam test of a surface.
#include <algorithm>
#include <cmath>

#include "surface_core.h"

namespace splinecore {
namespace surf {
namespace {

// The edge at the low (high = false) or high end of u (fixedU) or v, as homogeneous poles.
bool EdgePoles(const SurfaceView& s, bool fixedU, bool high, core::Scratch& store, int& count, int& dim)
{
    // The store must already have room for count * dim doubles. The edge is taken as an iso curve
    // because, with unclamped knots, the outer row of poles is not the edge.
    count = fixedU ? s.nv : s.nu;
    dim = s.weights ? 4 : 3;
    if (!store.ok())
        return false;
    const double t = fixedU ? (high ? s.uLast() : s.uFirst()) : (high ? s.vLast() : s.vFirst());
    IsoPoles(s, fixedU, t, store.data());
    return true;
}

V3 Unweighted(const double* q, int dim)
{
    V3 p = Load(q);
    return dim == 4 ? (1.0 / q[3]) * p : p;
}

// Samples along an edge direction: every pole's Greville-like spread plus span midpoints.
int SampleCount(const SurfaceView& s, bool alongV)
{
    return 4 * (alongV ? s.nv : s.nu) + 1;
}

// k runs from 0 at the start of the domain to m - 1 at its end. Over [0, 2] with m = 17, k = 4
// gives 0.5.
double Sample(const SurfaceView& s, bool alongV, int k, int m)
{
    const double a = alongV ? s.vFirst() : s.uFirst(), b = alongV ? s.vLast() : s.uLast();
    return a + (b - a) * k / (m - 1);
}

// The two edges at the ends of u (fixedU) or v coincide point by point.
bool EdgesMeet(const SurfaceView& s, bool fixedU)
{
    // Compares both edges at the same parameter, so edges of one shape traced at different speeds
    // do not count as meeting. With fixedU the edges lie at the ends of u and the samples run
    // along v.
    const double tol = DistanceTol();
    const bool alongV = fixedU;
    const int m = SampleCount(s, alongV);
    for (int k = 0; k < m; ++k) {
        const double t = Sample(s, alongV, k, m);
        double a[3], b[3];
        if (fixedU) {
            Evaluate(s, s.uFirst(), t, 0, a);
            Evaluate(s, s.uLast(), t, 0, b);
        } else {
            Evaluate(s, t, s.vFirst(), 0, a);
            Evaluate(s, t, s.vLast(), 0, b);
        }
        // Written as a negated <= so that a distance that is not a number also counts as apart.
        if (!(Norm(Load(a) - Load(b)) <= tol))
            return false;
    }
    return true;
}

// Knots do not decrease, so comparing the outermost knot with the domain's end settles the whole
// run. For order 3, a start of 0, 0, 0 is clamped and -2, -1, 0 is not.
bool Unclamped(const double* K, int order, int n)
{
    return K[0] != K[order - 1] || K[n + order - 1] != K[n];
}

// Poles i and n - p + i agree along every row (u) or column (v).
bool PolesWrap(const SurfaceView& s, bool inU)
{
    // For degree 3 and 8 poles, poles 0, 1, 2 are compared with 5, 6, 7 in each row or column.
    const int p = (inU ? s.uOrder : s.vOrder) - 1;
    const int n = inU ? s.nu : s.nv, other = inU ? s.nv : s.nu;
    const double tol = DistanceTol();
    for (int r = 0; r < other; ++r) {
        for (int i = 0; i < p; ++i) {
            const std::size_t a = inU ? static_cast<std::size_t>(r) * s.nu + i : static_cast<std::size_t>(i) * s.nu + r;
            const std::size_t b =
                inU ? static_cast<std::size_t>(r) * s.nu + (n - p + i) : static_cast<std::size_t>(n - p + i) * s.nu + r;
            // The distance tolerance applies to points, so the weights are divided out before
            // comparing.
            V3 pa = Load(s.poles + 3 * a), pb = Load(s.poles + 3 * b);
            if (s.weights) {
                pa = (1.0 / s.weights[a]) * pa;
                pb = (1.0 / s.weights[b]) * pb;
            }
            if (!(Norm(pa - pb) <= tol))
                return false;
        }
    }
    return true;
}

}  // namespace
}  // namespace surf
}  // namespace splinecore

using namespace splinecore;
using namespace splinecore::surf;

extern "C" {

// Direction 1 fixes u and yields a curve along v; direction 2 fixes v and yields a curve along u.
// The curve's arrays belong to the caller and must have the room before the call.
void BSSurfaceIsoCurve(long* rc, const ZDLbsp_surface* surface, int16_t direction, double parameter, int16_t relative,
                       ZDLbsp_curve* curve)
{
    if (!rc)
        return;
    SurfaceView s;
    if (!curve || (direction != 1 && direction != 2) || !std::isfinite(parameter)) {
        *rc = BSINARG;
        return;
    }
    // Success stores BSSUCC in rc here, and only the failures below change it.
    if ((*rc = ViewOf(surface, s)) != BSSUCC)
        return;
    const bool fixedU = direction == 1;
    const double a = fixedU ? s.uFirst() : s.vFirst(), b = fixedU ? s.uLast() : s.vLast();
    // A relative parameter is a fraction of the domain: 0.25 over [2, 6] gives 3.
    double t = relative ? a + (b - a) * parameter : parameter;
    // A parameter may overshoot the ends by a small part of the domain's length; it is then moved
    // back onto the domain.
    const double slack = DistanceTol() * (b - a);
    if (t < a - slack || t > b + slack) {
        *rc = BSINARG;
        return;
    }
    t = std::min(std::max(t, a), b);
    const int order = fixedU ? s.vOrder : s.uOrder;
    const int n = fixedU ? s.nv : s.nu;
    const bool rational = s.rational();
    if (CheckRoom(*curve, order, n, rational) != BSSUCC || (rational && !curve->weights)) {
        *rc = BSNOROOM;
        return;
    }
    const int dim = rational ? 4 : 3;
    core::Scratch store(static_cast<std::size_t>(n) * dim);
    if (!store.ok()) {
        *rc = BSNOMEMORY;
        return;
    }
    // The scratch holds the weight beside each pole, while the record keeps weights in an array of
    // their own, so the components are split up below.
    IsoPoles(s, fixedU, t, store.data());
    const double* q = store.data();
    for (int i = 0; i < n; ++i) {
        curve->poles[3 * i] = q[i * dim];
        curve->poles[3 * i + 1] = q[i * dim + 1];
        curve->poles[3 * i + 2] = q[i * dim + 2];
        if (rational)
            curve->weights[i] = q[i * dim + 3];
    }
    const double* K = fixedU ? s.vKnots : s.uKnots;
    // Fixing one parameter leaves the knots of the other direction valid as they are.
    std::copy(K, K + n + order, curve->knots);
    curve->order = static_cast<int16_t>(order);
    curve->numPoles = n;
    curve->numKnots = n + order;
    curve->rational = rational ? 1 : 0;
    curve->periodic = 0;
    curve->nonUniform = 1;
    curve->planar = 0;
    // The view needs the header fields and arrays set above. The ends are evaluated rather than
    // read from the poles, since an unclamped curve does not start at its first pole.
    core::CurveView cv = core::viewOf(curve);
    double p0[3], p1[3];
    core::evalDerivs(cv, cv.first(), 0, p0);
    core::evalDerivs(cv, cv.last(), 0, p1);
    curve->closed = Norm(Load(p0) - Load(p1)) <= DistanceTol() ? 1 : 0;
}

// Flags an edge with 1 when it collapses to a point. Results are gathered first and handed out
// after the loop, so the flags stay untouched when a call fails.
void BSSurfaceDegenerateEdges(const ZDLbsp_surface* surface, int16_t* uLow, int16_t* uHigh, int16_t* vLow,
                              int16_t* vHigh, long* rc)
{
    if (!rc)
        return;
    SurfaceView s;
    if (!uLow || !uHigh || !vLow || !vHigh) {
        *rc = BSINARG;
        return;
    }
    if ((*rc = ViewOf(surface, s)) != BSSUCC)
        return;
    int16_t* flags[4] = {uLow, uHigh, vLow, vHigh};
    int16_t result[4] = {0, 0, 0, 0};
    const double tol = DistanceTol();
    for (int e = 0; e < 4; ++e) {
        // Edges 0 to 3 are low u, high u, low v and high v, in the order of flags.
        const bool fixedU = e < 2, high = (e & 1) != 0;
        core::Scratch store(static_cast<std::size_t>(fixedU ? s.nv : s.nu) * 4);
        int count = 0, dim = 0;
        if (!EdgePoles(s, fixedU, high, store, count, dim)) {
            *rc = BSNOMEMORY;
            return;
        }
        // The edge is a point exactly when its poles are (the curve lies in their hull).
        const V3 first = Unweighted(store.data(), dim);
        bool point = true;
        // Measures each pole against the first and stops at the first one beyond the tolerance.
        for (int i = 1; i < count && point; ++i)
            point = Norm(Unweighted(store.data() + static_cast<std::size_t>(i) * dim, dim) - first) <= tol;
        result[e] = point ? 1 : 0;
    }
    for (int e = 0; e < 4; ++e)
        *flags[e] = result[e];
}

// Periodic is stricter than closed: the edges must meet, the knots must be unclamped, and the
// first and last poles must repeat. Only the four flags of the record are written.
void BSSurfaceSetClosure(ZDLbsp_surface* surface, long* rc)
{
    if (!rc)
        return;
    SurfaceView s;
    if ((*rc = ViewOf(surface, s)) != BSSUCC)
        return;
    const bool uClosed = EdgesMeet(s, true), vClosed = EdgesMeet(s, false);
    surface->uClosed = uClosed ? 1 : 0;
    surface->vClosed = vClosed ? 1 : 0;
    surface->uPeriodic = uClosed && Unclamped(s.uKnots, s.uOrder, s.nu) && PolesWrap(s, true) ? 1 : 0;
    surface->vPeriodic = vClosed && Unclamped(s.vKnots, s.vOrder, s.nv) && PolesWrap(s, false) ? 1 : 0;
}

// Sets flag to 1 when the surface is open or has a crease across the seam, and to 0 when it runs
// through smoothly. Here direction 0 means u and 1 means v, unlike the 1 and 2 of
// BSSurfaceIsoCurve.
void BSSurfaceSeamTest(long* rc, const ZDLbsp_surface* surface, long direction, long reserved, int16_t* flag)
{
    (void)reserved;
    if (!rc)
        return;
    SurfaceView s;
    if (!flag || (direction != 0 && direction != 1)) {
        *rc = BSINARG;
        return;
    }
    if ((*rc = ViewOf(surface, s)) != BSSUCC)
        return;
    const bool inU = direction == 0;
    if (!EdgesMeet(s, inU)) {
        *flag = 1;
        return;
    }
    // Unclamped knots with wrapped poles are accepted as smooth without sampling derivatives.
    if (Unclamped(inU ? s.uKnots : s.vKnots, inU ? s.uOrder : s.vOrder, inU ? s.nu : s.nv) && PolesWrap(s, inU)) {
        *flag = 0;
        return;
    }
    // The derivative across the seam, taken on both sides, must keep its direction wherever it
    // does not vanish (a collapsed point of the seam has none to compare).
    const int m = SampleCount(s, inU);
    const double kSine = 1e-7;
    for (int k = 0; k < m; ++k) {
        const double t = Sample(s, inU, k, m);
        double a[9], b[9];
        if (inU) {
            Evaluate(s, s.uFirst(), t, 1, a);
            Evaluate(s, s.uLast(), t, 1, b);
        } else {
            Evaluate(s, t, s.vFirst(), 1, a);
            Evaluate(s, t, s.vLast(), 1, b);
        }
        // Evaluate writes the position, then the u derivative, then the v derivative, three
        // doubles each; the one that crosses the seam is taken.
        const int off = inU ? 3 : 6;
        const V3 da = Load(a + off), db = Load(b + off);
        const double la = Norm(da), lb = Norm(db);
        const double scale = std::max(la, lb);
        // The limit grows with the longer derivative but never falls below 1e-12, so a length of
        // 1e-13 is skipped even when both are tiny.
        if (!(la > 1e-12 * std::max(1.0, scale)) || !(lb > 1e-12 * std::max(1.0, scale)))
            continue;
        const V3 ua = (1.0 / la) * da, ub = (1.0 / lb) * db;
        // The cross product of unit vectors gives the sine of their angle, which is also 0 for
        // opposite directions. The dot product catches those: (1, 0, 0) against (-1, 0, 0) gives
        // -1.
        if (Dot(ua, ub) <= 0.0 || Norm(Cross(ua, ub)) > kSine) {
            *flag = 1;
            return;
        }
    }
    *flag = 0;
}

}  // extern "C"
