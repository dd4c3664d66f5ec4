// Point questions of a curve: position and derivatives, curvature, orientation normal and the
// points where the tangent runs along a direction.
#include <cfloat>
#include <cmath>

#include "nurbs_core.h"
#include "splinecore.h"

namespace splinecore {
namespace core {

bool checkedView(const ZDLbsp_curve* r, CurveView& v)
{
    if (CheckCurve(r) != BSSUCC)
        return false;
    v = viewOf(r);
    return validView(v);
}

double tolerance(int entry, double fallback)
{
    const double v = BSTolerances[entry];
    return v > 0.0 ? v : fallback;
}

}  // namespace core
}  // namespace splinecore

using namespace splinecore::core;

namespace {

inline double dot3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline void cross3(const double* a, const double* b, double* c)
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

// Newell's area vector of the closed polygon through samples of the curve; no storage needed.
bool newellNormal(const CurveView& c, double* normal)
{
    const int p = c.order - 1;
    const int per = 4 * c.order;
    double first[3] = {0, 0, 0}, prev[3] = {0, 0, 0}, cur[3];
    double acc[3] = {0, 0, 0};
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    bool have = false;
    auto add = [&](const double* a, const double* b) {
        acc[0] += (a[1] - b[1]) * (a[2] + b[2]);
        acc[1] += (a[2] - b[2]) * (a[0] + b[0]);
        acc[2] += (a[0] - b[0]) * (a[1] + b[1]);
    };
    for (int k = p; k < c.n; ++k) {
        const double a = c.knots[k], b = c.knots[k + 1];
        if (!(a < b))
            continue;
        for (int i = 0; i < per; ++i) {
            evalDerivs(c, a + (b - a) * i / per, 0, cur);
            for (int d = 0; d < 3; ++d) {
                lo[d] = std::fmin(lo[d], cur[d]);
                hi[d] = std::fmax(hi[d], cur[d]);
            }
            if (have)
                add(prev, cur);
            else {
                first[0] = cur[0];
                first[1] = cur[1];
                first[2] = cur[2];
                have = true;
            }
            prev[0] = cur[0];
            prev[1] = cur[1];
            prev[2] = cur[2];
        }
    }
    evalDerivs(c, c.last(), 0, cur);
    add(prev, cur);
    add(cur, first);
    const double len = std::sqrt(dot3(acc, acc));
    double size2 = 0.0;
    for (int d = 0; d < 3; ++d)
        size2 += (hi[d] - lo[d]) * (hi[d] - lo[d]);
    if (!(len > 1e-12 * size2) || !(len > 0.0))
        return false;
    for (int d = 0; d < 3; ++d)
        normal[d] = acc[d] / len;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// BSCurveEvalDerivs: position and the first numDerivs derivatives of the curve at u, written
// as numDerivs + 1 consecutive (x, y, z) triples into out (which must hold that many). The
// poles are read as stored (weighted when rational); the answer is the real curve. A
// parameter outside the domain continues the end pieces' polynomials; no range check.
// Result codes as in splinecore.h.
extern "C" void BSCurveEvalDerivs(const ZDLbsp_curve* curve, double u, long numDerivs, double* out, long* rc)
{
    if (!rc)
        return;
    const CurveView c = viewOf(curve);
    if (!out || numDerivs < 0 || numDerivs > kMaxDerivs || !validView(c) || !std::isfinite(u)) {
        *rc = kRcBadArgument;
        return;
    }
    if (numDerivs == 1)
        evalPointD1(c, u, out);
    else
        evalDerivs(c, u, static_cast<int>(numDerivs), out);
    *rc = 0;
}

// ---------------------------------------------------------------------------------------
// BSCurvature: for each of count parameters, the curvature, the radius of curvature and two
// points: the curve point and the centre of curvature (six doubles per parameter in points).
// A place where the curve has no finite centre (zero derivative, a straight piece, or a
// radius above limit / DBL_EPSILON) gets curvature and radius exactly -1.0 and the curve
// point as both points. limit must be positive (DBL_MAX lets every finite radius through).
// curvatures and points may be null when not wanted. Result codes as in splinecore.h.
extern "C" void BSCurvature(const ZDLbsp_curve* curve, long count, const double* params, double limit,
                            double* curvatures, double* radii, double* points, long* rc)
{
    if (!rc)
        return;
    const CurveView c = viewOf(curve);
    if (!validView(c) || count < 1 || !params || !radii || !(limit > 0.0)) {
        *rc = kRcBadArgument;
        return;
    }
    const double maxRadius = limit / DBL_EPSILON;
    for (long i = 0; i < count; ++i) {
        double d[9];
        evalDerivs(c, params[i], 2, d);
        const double* d1 = d + 3;
        const double* d2 = d + 6;
        double cr[3];
        cross3(d1, d2, cr);
        const double s = std::sqrt(dot3(d1, d1));
        const double cl = std::sqrt(dot3(cr, cr));
        double kappa = -1.0, radius = -1.0;
        double centre[3] = {d[0], d[1], d[2]};
        if (s > 10.0 * DBL_EPSILON && cl > 0.0) {
            kappa = cl / (s * s * s);
            radius = 1.0 / kappa;
            if (!(radius <= maxRadius)) {
                kappa = radius = -1.0;
            } else {
                double nrm[3];
                cross3(cr, d1, nrm);  // principal normal direction
                const double nl = std::sqrt(dot3(nrm, nrm));
                for (int k = 0; k < 3; ++k)
                    centre[k] = d[k] + radius * nrm[k] / nl;
            }
        }
        if (curvatures)
            curvatures[i] = kappa;
        radii[i] = radius;
        if (points) {
            for (int k = 0; k < 3; ++k) {
                points[6 * i + k] = d[k];
                points[6 * i + 3 + k] = centre[k];
            }
        }
    }
    *rc = 0;
}

// ---------------------------------------------------------------------------------------
// BSCurveNormal: the unit orientation normal of a closed (or implicitly closed by its end
// chord) planar curve: the direction of its area vector, so that the curve runs
// counter-clockwise seen from the normal's tip. Result codes as in splinecore.h.
extern "C" void BSCurveNormal(const ZDLbsp_curve* curve, double* normal, long* rc)
{
    if (!rc)
        return;
    CurveView c;
    const bool okc = checkedView(curve, c);
    if (!normal || !okc) {
        *rc = kRcBadArgument;
        return;
    }
    double nrm[3];
    if (!newellNormal(c, nrm)) {
        *rc = kRcDegenerate;
        return;
    }
    for (int d = 0; d < 3; ++d)
        normal[d] = nrm[d];
    *rc = 0;
}

// ---------------------------------------------------------------------------------------
// BSCurvePointsWithTangent: the curve point whose tangent runs along direction (either sense)
// nearest to nearPoint. Tangency is measured in the plane of planeNormal (the scalar
// (C' x direction) . planeNormal vanishes); a null or zero planeNormal takes the curve's own
// orientation normal. found (16 bits) is 1 with *param and point (3 doubles) written when a
// point exists, else 0 and nothing else is written. Result codes as in splinecore.h.
extern "C" void BSCurvePointsWithTangent(const ZDLbsp_curve* curve, const double* nearPoint, const double* direction,
                                         const double* planeNormal, int16_t* found, double* param, double* point,
                                         long* rc)
{
    if (!rc)
        return;
    CurveView c;
    const bool okc = checkedView(curve, c);
    if (!okc || !nearPoint || !direction || !found || !param || !point || !(dot3(direction, direction) > 0.0)) {
        *rc = kRcBadArgument;
        return;
    }
    *found = 0;
    double n[3];
    if (planeNormal && dot3(planeNormal, planeNormal) > 0.0) {
        for (int d = 0; d < 3; ++d)
            n[d] = planeNormal[d];
    } else if (!newellNormal(c, n)) {
        *rc = kRcDegenerate;
        return;
    }
    double axis[3];
    cross3(direction, n, axis);  // g(u) = C'(u) . (direction x n)
    auto g = [&](double u) {
        double d[6];
        evalPointD1(c, u, d);
        return dot3(d + 3, axis);
    };
    const int p = c.order - 1;
    const int per = 4 * c.order;
    double best = INFINITY, bestU = 0.0, bestP[3] = {0, 0, 0};
    auto consider = [&](double u) {
        double d[6];
        evalPointD1(c, u, d);
        const double sp = std::sqrt(dot3(d + 3, d + 3));
        if (!(sp > 10.0 * DBL_EPSILON))
            return;
        const double dx = d[0] - nearPoint[0], dy = d[1] - nearPoint[1], dz = d[2] - nearPoint[2];
        const double dist = dx * dx + dy * dy + dz * dz;
        if (dist < best) {
            best = dist;
            bestU = u;
            bestP[0] = d[0];
            bestP[1] = d[1];
            bestP[2] = d[2];
        }
    };
    for (int k = p; k < c.n; ++k) {
        const double a = c.knots[k], b = c.knots[k + 1];
        if (!(a < b))
            continue;
        double u0 = a, g0 = g(a);
        if (g0 == 0.0)
            consider(a);
        for (int i = 1; i <= per; ++i) {
            const double u1 = i == per ? b : a + (b - a) * i / per;
            const double g1 = g(u1);
            if (g1 == 0.0) {
                consider(u1);
            } else if ((g0 < 0.0) != (g1 < 0.0) && g0 != 0.0) {
                // Illinois regula falsi on the bracket.
                double lo = u0, hi = u1, glo = g0, ghi = g1;
                int side = 0;
                for (int it = 0; it < 100 && hi - lo > 1e-15 * (std::fabs(lo) + std::fabs(hi) + 1e-300); ++it) {
                    const double m = (lo * ghi - hi * glo) / (ghi - glo);
                    const double gm = g(m);
                    if (gm == 0.0) {
                        lo = hi = m;
                        break;
                    }
                    if ((gm < 0.0) == (glo < 0.0)) {
                        lo = m;
                        glo = gm;
                        if (side == -1)
                            ghi *= 0.5;
                        side = -1;
                    } else {
                        hi = m;
                        ghi = gm;
                        if (side == 1)
                            glo *= 0.5;
                        side = 1;
                    }
                }
                consider(0.5 * (lo + hi));
            }
            u0 = u1;
            g0 = g1;
        }
    }
    if (best < INFINITY) {
        *found = 1;
        *param = bestU;
        point[0] = bestP[0];
        point[1] = bestP[1];
        point[2] = bestP[2];
    }
    *rc = 0;
}
