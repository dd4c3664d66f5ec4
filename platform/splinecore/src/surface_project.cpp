// The point of a surface nearest a given point: seeds from a sampled grid, then Newton's
// method on the two foot conditions (S - P) . Su = 0 and (S - P) . Sv = 0, kept inside the
// domain and damped so that the distance never grows.
#include <algorithm>
#include <cmath>

#include "surface_grid.h"

namespace splinecore {
namespace surf {
namespace {

struct Foot {
    double u = 0.0, v = 0.0, d2 = INFINITY;
};

double Dist2(const SurfaceView& s, double u, double v, const V3& p)
{
    double q[3];
    EvaluateD1(s, u, v, 0, q);
    const V3 e = Load(q) - p;
    return Dot(e, e);
}

Foot Newton(const SurfaceView& s, const V3& p, double u, double v)
{
    const double u0 = s.uFirst(), u1 = s.uLast(), v0 = s.vFirst(), v1 = s.vLast();
    Foot f{u, v, Dist2(s, u, v, p)};
    for (int it = 0; it < 60; ++it) {
        double d[18];
        Evaluate(s, f.u, f.v, 2, d);
        const V3 r = Load(d) - p, su = Load(d + 3), sv = Load(d + 6);
        const V3 suu = Load(d + 9), suv = Load(d + 12), svv = Load(d + 15);
        const double gu = Dot(r, su), gv = Dot(r, sv);
        double a = Dot(su, su) + Dot(r, suu), b = Dot(su, sv) + Dot(r, suv), c = Dot(sv, sv) + Dot(r, svv);
        double du, dv;
        const double det = a * c - b * b;
        if (a > 0.0 && det > 1e-14 * (a * c + b * b)) {
            du = -(c * gu - b * gv) / det;
            dv = -(a * gv - b * gu) / det;
        } else {
            // Not a minimum nearby: a gradient step scaled by the partials.
            const double su2 = std::max(Dot(su, su), 1e-300), sv2 = std::max(Dot(sv, sv), 1e-300);
            du = -gu / su2;
            dv = -gv / sv2;
        }
        // At an edge that the step would cross, the foot slides along the edge: the other
        // parameter alone moves, by its own Newton step.
        const bool uOut = (f.u <= u0 && du < 0.0) || (f.u >= u1 && du > 0.0);
        const bool vOut = (f.v <= v0 && dv < 0.0) || (f.v >= v1 && dv > 0.0);
        if (uOut && !vOut) {
            du = 0.0;
            dv = c > 0.0 ? -gv / c : -gv / std::max(Dot(sv, sv), 1e-300);
        } else if (vOut && !uOut) {
            dv = 0.0;
            du = a > 0.0 ? -gu / a : -gu / std::max(Dot(su, su), 1e-300);
        } else if (uOut && vOut) {
            break;  // a corner
        }
        auto tryStep = [&](double su1, double sv1) {
            double step = 1.0;
            for (int k = 0; k < 30; ++k, step *= 0.5) {
                const double nu = std::min(u1, std::max(u0, f.u + step * su1));
                const double nv = std::min(v1, std::max(v0, f.v + step * sv1));
                const double nd = Dist2(s, nu, nv, p);
                if (nd < f.d2 || (nd == f.d2 && k == 0)) {
                    const double change = std::fabs(nu - f.u) / (u1 - u0) + std::fabs(nv - f.v) / (v1 - v0);
                    f = Foot{nu, nv, nd};
                    return change >= 1e-15;
                }
            }
            return false;
        };
        // On a crease (a knot of multiplicity order - 1) the joint step can fail where a step
        // in one parameter still helps.
        const double duOnly = a > 0.0 ? -gu / a : -gu / std::max(Dot(su, su), 1e-300);
        const double dvOnly = c > 0.0 ? -gv / c : -gv / std::max(Dot(sv, sv), 1e-300);
        const bool moved = tryStep(du, dv) || tryStep(duOnly, 0.0) || tryStep(0.0, dvOnly);
        if (!moved)
            break;
    }
    return f;
}

}  // namespace
}  // namespace surf
}  // namespace splinecore

using namespace splinecore;
using namespace splinecore::surf;

extern "C" {

void BSSurfacePointProject(long* rc, const ZDLbsp_surface* surface, const double* point, double* u, double* v,
                           double* distance)
{
    if (!rc)
        return;
    SurfaceView s;
    if (!point || !u || !v || !IsFinite(Load(point))) {
        *rc = BSINARG;
        return;
    }
    if ((*rc = ViewOf(surface, s)) != BSSUCC)
        return;
    const V3 p = Load(point);
    PowerSurface ps;
    const bool fast = ps.build(s);
    const int mu = std::min(201, std::max(9, 3 * (s.nu - s.uOrder + 1) * s.uOrder + 1));
    const int mv = std::min(201, std::max(9, 3 * (s.nv - s.vOrder + 1) * s.vOrder + 1));
    // The few best samples seed the iteration (a far-off fold can hide a nearer foot).
    constexpr int kSeeds = 4;
    Foot seeds[kSeeds];
    for (int j = 0; j < mv; ++j) {
        const double vv = s.vFirst() + (s.vLast() - s.vFirst()) * j / (mv - 1);
        for (int i = 0; i < mu; ++i) {
            const double uu = s.uFirst() + (s.uLast() - s.uFirst()) * i / (mu - 1);
            double q[3];
            if (fast)
                ps.eval(uu, vv, 0, q);
            else
                EvaluateD1(s, uu, vv, 0, q);
            const V3 e = Load(q) - p;
            const Foot f{uu, vv, Dot(e, e)};
            for (int k = 0; k < kSeeds; ++k) {
                if (f.d2 < seeds[k].d2) {
                    for (int m = kSeeds - 1; m > k; --m)
                        seeds[m] = seeds[m - 1];
                    seeds[k] = f;
                    break;
                }
            }
        }
    }
    Foot best;
    for (const Foot& seed : seeds) {
        if (!std::isfinite(seed.d2))
            continue;
        const Foot f = Newton(s, p, seed.u, seed.v);
        if (f.d2 < best.d2)
            best = f;
    }
    *u = best.u;
    *v = best.v;
    if (distance)
        *distance = std::sqrt(best.d2);
}

void BSSurfaceKnotTolerance(long uNumPoles, long vNumPoles, const double* poles, const double* weights, double* sizeU,
                            double* sizeV, long* rc)
{
    if (!rc)
        return;
    if (!poles || !sizeU || !sizeV || uNumPoles < 1 || vNumPoles < 1 || uNumPoles > BS_MAX_POLES ||
        vNumPoles > BS_MAX_POLES / uNumPoles) {
        *rc = BSINARG;
        return;
    }
    auto pole = [&](long i, long j) {
        const long k = j * uNumPoles + i;
        const V3 q = Load(poles + 3 * k);
        return weights ? (1.0 / weights[k]) * q : q;
    };
    if (weights) {
        for (long k = 0; k < uNumPoles * vNumPoles; ++k)
            if (!(weights[k] > 0.0)) {
                *rc = BSINARG;
                return;
            }
    }
    double a = 0.0, b = 0.0;
    for (long j = 0; j < vNumPoles; ++j) {
        double run = 0.0;
        for (long i = 1; i < uNumPoles; ++i)
            run += Norm(pole(i, j) - pole(i - 1, j));
        a = std::max(a, run);
    }
    for (long i = 0; i < uNumPoles; ++i) {
        double run = 0.0;
        for (long j = 1; j < vNumPoles; ++j)
            run += Norm(pole(i, j) - pole(i, j - 1));
        b = std::max(b, run);
    }
    if (!std::isfinite(a) || !std::isfinite(b)) {
        *rc = BSINARG;
        return;
    }
    *sizeU = a;
    *sizeV = b;
    *rc = BSSUCC;
}

}  // extern "C"
