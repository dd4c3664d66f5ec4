// BSFitRational: a least-squares curve through data points within the fit tolerance.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "fit_rational_core.h"

namespace splinecore {
namespace {

using ext::OwnedCurve;

// The record again with weights 1, when a rational record is asked for.
long asRational(OwnedCurve& c)
{
    // The copy is built in its own record because alloc frees what its holder already has. If
    // alloc fails, c still holds the curve without weights. Equal weights cancel out of the
    // rational form, so the shape does not change.
    OwnedCurve r;
    long rc = r.alloc(c->order, c->numPoles, true);
    if (rc != 0)
        return rc;
    std::memcpy(r->poles, c->poles, sizeof(double) * 3 * c->numPoles);
    std::memcpy(r->knots, c->knots, sizeof(double) * (c->numPoles + c->order));
    for (int i = 0; i < c->numPoles; ++i)
        r->weights[i] = 1.0;
    r->closed = c->closed;
    r->nonUniform = 1;
    c = std::move(r);
    return BSSUCC;
}

// Gives the points parameters on [0, 1], lets ext::fitPoints search for a curve within the
// tolerance, and interpolates the points when that search falls short. worstPoint is written only
// on success.
long fitRational(long count, const double* points, long order, long maxPoles, long paramKind, long rational,
                 long startFlag, long endFlag, long closed, const double* startTangent, const double* endTangent,
                 OwnedCurve& out, double* worstPoint)
{
    if (count < 2 || count > BS_MAX_POLES || !points || order < 2 || order > BS_MAX_ORDER || paramKind < 0 ||
        paramKind > 2 || maxPoles < 0 || (maxPoles > 0 && maxPoles < order))
        return BSINARG;
    if ((startFlag && !startTangent) || (endFlag && !endTangent))
        return BSINARG;
    const double tol = DistanceTol();
    std::vector<V3> q;
    for (long i = 0; i < count; ++i) {
        const V3 p = Load(points + 3 * i);
        if (!IsFinite(p))
            return BSINARG;
        q.push_back(p);
    }
    // A closed fit needs its last point exactly equal to its first. A last point within tolerance
    // is snapped onto it; otherwise the first point is appended, so 4 distinct corners become 5
    // points.
    if (closed) {
        if (Norm(q.back() - q.front()) <= tol)
            q.back() = q.front();
        else
            q.push_back(q.front());
    }
    const size_t m = q.size();
    std::vector<double> t(m, 0.0);
    for (size_t i = 1; i < m; ++i) {
        const double d = Norm(q[i] - q[i - 1]);
        // Neighbouring points must lie more than tol apart, which keeps t strictly ascending.
        // Written as a negation, the test also rejects a NaN distance.
        if (!(d > tol))
            return BSINARG;
        // For gaps of 1 and 4 the parameters after scaling are 0, 0.2, 1 for kind 0, then 0, 1/3,
        // 1 for kind 1, and 0, 0.5, 1 for kind 2.
        t[i] = t[i - 1] + (paramKind == 0 ? d : paramKind == 1 ? std::sqrt(d) : 1.0);
    }
    double chord = 0.0;
    for (size_t i = 1; i < m; ++i)
        chord += Norm(q[i] - q[i - 1]);
    // The divisor is the last element, which the loop changes last, so the earlier ones are still
    // divided by the full total.
    for (double& x : t)
        x /= t.back();
    ext::FitEnds ends;
    if (startFlag) {
        const V3 v = Load(startTangent);
        if (!(Norm(v) > 0.0))
            return BSINARG;
        ends.startDeriv = true;
        // Only the direction of the caller's tangent counts. Since the parameter runs over [0, 1],
        // the derivative gets the polygon's length as its size, whatever length the vector came
        // with.
        ends.d0 = (chord / Norm(v)) * v;
    }
    if (endFlag) {
        const V3 v = Load(endTangent);
        if (!(Norm(v) > 0.0))
            return BSINARG;
        ends.endDeriv = true;
        ends.d1 = (chord / Norm(v)) * v;
    }
    const double fitTol = ext::fitTolerance();
    // With maxPoles 0 the bound is the number of points, or the order if that is larger.
    const int bound = maxPoles > 0 ? static_cast<int>(maxPoles) : static_cast<int>(std::max<size_t>(m, order));
    double worst = 0.0;
    int at = 0;
    long rc = ext::fitPoints(q, t, static_cast<int>(order), ends, fitTol, bound, out, &worst, &at);
    // A singular system is no failure here: fitPoints returns it before allocating out, and the
    // interpolation below takes over.
    if (rc != 0 && rc != BSSINGULAR)
        return rc;
    if (rc == BSSINGULAR || worst > fitTol) {
        // The bound came first: the curve through every point.
        const long tangents = (startFlag ? 1 : 0) + (endFlag ? 1 : 0);
        // Interpolation needs one pole per point and one more per fixed tangent, but no fewer than
        // the order.
        rc = out.alloc(order, std::max<long>(static_cast<long>(m) + tangents, order), false);
        if (rc != 0)
            return rc;
        std::vector<double> flat;
        for (const V3& p : q)
            flat.insert(flat.end(), {p.x, p.y, p.z});
        BSInterpolatePoints(static_cast<long>(m), flat.data(), order, startFlag ? 1 : 0, endFlag ? 1 : 0, paramKind,
                            startTangent, endTangent, out.get(), &rc);
        if (rc != 0)
            return rc;
        // The interpolant has no worst sample, so the first point is the one reported.
        at = 0;
    }
    if (rational) {
        rc = asRational(out);
        if (rc != 0)
            return rc;
    }
    if (worstPoint)
        Store(q[at], worstPoint);
    return BSSUCC;
}

}  // namespace
}  // namespace splinecore

using namespace splinecore;

extern "C" void BSFitRational(long count, const double* points, long order, long maxPoles, long paramKind,
                              long rational, long startTangentFlag, long endTangentFlag, long closed, long r1, long r2,
                              long r3, const double* startTangent, const double* endTangent, const double* v3,
                              const double* v4, long r4, long r5, long r6, long r7, long r8, long r9, long r10,
                              long r11, long r12, long r13, long r14, ZDLbsp_curve** curve, long r15, long r16,
                              long r17, double* worstPoint, long* rc)
{
    (void)r1, (void)r2, (void)r3, (void)v3, (void)v4, (void)r4, (void)r5, (void)r6, (void)r7, (void)r8, (void)r9;
    (void)r10, (void)r11, (void)r12, (void)r13, (void)r14, (void)r15, (void)r16, (void)r17;
    if (!rc)
        return;
    if (!curve) {
        *rc = BSINARG;
        return;
    }
    *curve = nullptr;
    // The vectors can throw, and no exception may cross the C interface. The holder frees its
    // record on each path that does not reach release.
    try {
        ext::OwnedCurve out;
        const long r = fitRational(count, points, order, maxPoles, paramKind, rational, startTangentFlag,
                                   endTangentFlag, closed, startTangent, endTangent, out, worstPoint);
        if (r == 0)
            *curve = out.release();
        *rc = r;
    } catch (const std::bad_alloc&) {
        *rc = BSNOMEMORY;
    }
}
