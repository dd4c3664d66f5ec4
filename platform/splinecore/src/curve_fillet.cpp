// The circular fillet of two curves: the circle of a given radius touching both, found by
// Newton's method on the offset curves from the caller's guesses, written as a rational
// quadratic arc.
#include "splinecore_internal.h"

#include <algorithm>
#include <cmath>

namespace splinecore {
namespace {

// A point of a planar curve with its unit normal (the tangent turned a quarter counter-
// clockwise) and the derivatives of both by the parameter.
struct Frame {
    V3 p, dp, n, dn;
    bool ok = false;
};

Frame FrameAt(const ZDLbsp_curve* c, double u)
{
    Frame f;
    double d[9];
    long rc = 0;
    BSCurveEvalDerivs(c, u, 2, d, &rc);
    if (rc != 0)
        return f;
    const V3 p = Load(d), d1 = Load(d + 3), d2 = Load(d + 6);
    const double speed = std::hypot(d1.x, d1.y);
    if (!(speed > 1e-14))
        return f;
    const V3 t{d1.x / speed, d1.y / speed, 0.0};
    const double along = d2.x * t.x + d2.y * t.y;
    const V3 dt{(d2.x - along * t.x) / speed, (d2.y - along * t.y) / speed, 0.0};
    f.p = V3{p.x, p.y, 0.0};
    f.dp = V3{d1.x, d1.y, 0.0};
    f.n = V3{-t.y, t.x, 0.0};
    f.dn = V3{-dt.y, dt.x, 0.0};
    f.ok = true;
    return f;
}

struct Domain {
    double lo, hi;
    double Clamp(double u) const { return std::min(hi, std::max(lo, u)); }
};

Domain DomainOf(const ZDLbsp_curve* c)
{
    return Domain{c->knots[c->order - 1], c->knots[c->numPoles]};
}

struct Solution {
    double u1 = 0.0, u2 = 0.0;
    V3 centre{0.0, 0.0, 0.0}, t1{0.0, 0.0, 0.0}, t2{0.0, 0.0, 0.0};
    bool found = false;
};

// Newton on O1(u1) = O2(u2) with O_k = P_k + r s_k N_k, the parameters held in their domains.
bool Solve(const ZDLbsp_curve* c1, const ZDLbsp_curve* c2, double r, double s1, double s2, double u1, double u2,
           Solution& out)
{
    const Domain d1 = DomainOf(c1), d2 = DomainOf(c2);
    const double tol = DistanceTol();
    for (int iter = 0; iter < 60; ++iter) {
        const Frame f1 = FrameAt(c1, u1), f2 = FrameAt(c2, u2);
        if (!f1.ok || !f2.ok)
            return false;
        const V3 o1 = f1.p + (r * s1) * f1.n, o2 = f2.p + (r * s2) * f2.n;
        const double fx = o1.x - o2.x, fy = o1.y - o2.y;
        if (std::hypot(fx, fy) < 0.01 * tol) {
            out.u1 = u1;
            out.u2 = u2;
            out.centre = 0.5 * (o1 + o2);
            out.t1 = f1.p;
            out.t2 = f2.p;
            out.found = true;
            return true;
        }
        // Jacobian columns dO1/du1 and -dO2/du2.
        const V3 a = f1.dp + (r * s1) * f1.dn, b = f2.dp + (r * s2) * f2.dn;
        const double det = -a.x * b.y + a.y * b.x;
        if (std::fabs(det) < 1e-300)
            return false;
        // [a -b] [du1 du2]^T = -F
        const double du1 = (-fx * -b.y - -b.x * -fy) / det;
        const double du2 = (a.x * -fy - a.y * -fx) / det;
        // Damped: never more than a tenth of the domain in one step.
        const double cap1 = 0.1 * (d1.hi - d1.lo), cap2 = 0.1 * (d2.hi - d2.lo);
        const double scale =
            std::min(1.0, std::min(cap1 / (std::fabs(du1) + 1e-300), cap2 / (std::fabs(du2) + 1e-300)));
        const double n1 = d1.Clamp(u1 + scale * du1), n2 = d2.Clamp(u2 + scale * du2);
        if (n1 == u1 && n2 == u2)
            return false;
        u1 = n1;
        u2 = n2;
    }
    return false;
}

double ResidualAt(const ZDLbsp_curve* c1, const ZDLbsp_curve* c2, double r, double s1, double s2, double u1, double u2)
{
    const Frame f1 = FrameAt(c1, u1), f2 = FrameAt(c2, u2);
    if (!f1.ok || !f2.ok)
        return HUGE_VAL;
    const V3 o1 = f1.p + (r * s1) * f1.n, o2 = f2.p + (r * s2) * f2.n;
    return std::hypot(o1.x - o2.x, o1.y - o2.y);
}

// The side of a curve the point lies on near u: +1 along the normal, -1 against it, 0 on it.
double SideSign(const ZDLbsp_curve* c, double u, const V3& side)
{
    const Frame f = FrameAt(c, u);
    if (!f.ok)
        return 0.0;
    const double d = (side.x - f.p.x) * f.n.x + (side.y - f.p.y) * f.n.y;
    if (std::fabs(d) <= DistanceTol())
        return 0.0;
    return d > 0.0 ? 1.0 : -1.0;
}

// The counter-clockwise circular arc about c from a to b (sweep in (0, pi]) as a rational
// quadratic of one span (sweep up to a right angle) or two.
long WriteArc(const V3& c, const V3& a, double sweep, ZDLbsp_curve* out)
{
    const long spans = sweep <= 0.5 * kPi + 1e-12 ? 1 : 2;
    const long numPoles = 2 * spans + 1;
    if (out->poles == nullptr || out->knots == nullptr || out->weights == nullptr)
        return BSINARG;
    if (PoleRoom(*out) < numPoles || KnotRoom(*out) < numPoles + 3 || WeightRoom(*out) < numPoles)
        return BSNOROOM;
    const double r = std::hypot(a.x - c.x, a.y - c.y);
    const double a0 = std::atan2(a.y - c.y, a.x - c.x);
    const double half = 0.5 * sweep / static_cast<double>(spans);
    const double w = std::cos(half);
    for (long s = 0; s <= spans; ++s) {
        const double ang = a0 + 2.0 * half * static_cast<double>(s);
        const long i = 2 * s;
        out->poles[3 * i] = c.x + r * std::cos(ang);
        out->poles[3 * i + 1] = c.y + r * std::sin(ang);
        out->poles[3 * i + 2] = 0.0;
        out->weights[i] = 1.0;
        if (s < spans) {
            const double m = ang + half, rr = r / w;
            out->poles[3 * (i + 1)] = w * (c.x + rr * std::cos(m));
            out->poles[3 * (i + 1) + 1] = w * (c.y + rr * std::sin(m));
            out->poles[3 * (i + 1) + 2] = 0.0;
            out->weights[i + 1] = w;
        }
    }
    // The end point exactly where the tangent point lies.
    long k = 0;
    for (int j = 0; j < 3; ++j)
        out->knots[k++] = 0.0;
    if (spans == 2) {
        out->knots[k++] = 0.5;
        out->knots[k++] = 0.5;
    }
    for (int j = 0; j < 3; ++j)
        out->knots[k++] = 1.0;
    out->order = 3;
    out->periodic = 0;
    out->nonUniform = 1;
    out->numPoles = static_cast<int32_t>(numPoles);
    out->numKnots = static_cast<int32_t>(numPoles + 3);
    out->rational = 1;
    out->planar = 1;
    out->closed = 0;
    out->numBoundaries = 0;
    out->boundaries = nullptr;
    return BSSUCC;
}

}  // namespace
}  // namespace splinecore

using namespace splinecore;

extern "C" void BSFilletCurveCurve(long* rc, const ZDLbsp_curve* c1, const ZDLbsp_curve* c2, const double* g1,
                                   const double* g2, const double* side, const double* radius, ZDLbsp_curve* fillet,
                                   double* centre, double* params)
{
    if (rc == nullptr)
        return;
    *rc = BSSUCC;
    if (c1 == nullptr || c2 == nullptr || g1 == nullptr || g2 == nullptr || side == nullptr || radius == nullptr ||
        fillet == nullptr) {
        *rc = BSINARG;
        return;
    }
    long check = CheckCurve(c1);
    if (check == BSSUCC)
        check = CheckCurve(c2);
    if (check != BSSUCC) {
        *rc = check;
        return;
    }
    const double r = *radius;
    if (!(r > DistanceTol()) || !std::isfinite(r)) {
        *rc = BSINARG;
        return;
    }
    const V3 sp{side[0], side[1], 0.0};
    double u1 = 0.0, u2 = 0.0;
    BSProjectPointOnCurve(c1, g1, &u1, nullptr, nullptr, rc);
    if (*rc != BSSUCC)
        return;
    BSProjectPointOnCurve(c2, g2, &u2, nullptr, nullptr, rc);
    if (*rc != BSSUCC)
        return;
    const double s1 = SideSign(c1, u1, sp), s2 = SideSign(c2, u2, sp);
    if (s1 == 0.0 || s2 == 0.0) {
        *rc = BSNOSOLUTION;
        return;
    }
    // Seeds: the guesses first, then the best points of a grid over both domains.
    const Domain d1 = DomainOf(c1), d2 = DomainOf(c2);
    constexpr int kGrid = 24;
    struct Seed {
        double u1, u2, residual;
    };
    Seed seeds[kGrid * kGrid + 1];
    int count = 0;
    seeds[count++] = Seed{u1, u2, -1.0};
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) {
            const double a = d1.lo + (d1.hi - d1.lo) * (i + 0.5) / kGrid;
            const double b = d2.lo + (d2.hi - d2.lo) * (j + 0.5) / kGrid;
            seeds[count++] = Seed{a, b, ResidualAt(c1, c2, r, s1, s2, a, b)};
        }
    std::sort(seeds + 1, seeds + count, [](const Seed& x, const Seed& y) { return x.residual < y.residual; });
    const V3 G1{g1[0], g1[1], 0.0}, G2{g2[0], g2[1], 0.0};
    Solution best;
    double bestScore = HUGE_VAL;
    for (int k = 0; k < std::min(count, 40); ++k) {
        Solution s;
        if (!Solve(c1, c2, r, s1, s2, seeds[k].u1, seeds[k].u2, s))
            continue;
        // The fillet must lie on the picked side of each curve where it touches it.
        if (SideSign(c1, s.u1, sp) != s1 || SideSign(c2, s.u2, sp) != s2)
            continue;
        const double score = Norm(s.t1 - G1) + Norm(s.t2 - G2);
        if (score < bestScore) {
            bestScore = score;
            best = s;
        }
        if (k == 0)
            break;  // the solution reached from the guesses is the one near them
    }
    if (!best.found) {
        *rc = BSNOSOLUTION;
        return;
    }
    V3 a = best.t1, b = best.t2;
    const double ax = a.x - best.centre.x, ay = a.y - best.centre.y;
    const double bx = b.x - best.centre.x, by = b.y - best.centre.y;
    double sweep = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
    if (sweep < 0.0) {
        std::swap(a, b);
        sweep = -sweep;
    }
    if (!(sweep > 1e-12)) {
        *rc = BSDEGENERATE;
        return;
    }
    *rc = WriteArc(best.centre, a, sweep, fillet);
    if (*rc != BSSUCC)
        return;
    if (centre != nullptr)
        Store(V3{best.centre.x, best.centre.y, 0.0}, centre);
    if (params != nullptr) {
        params[0] = best.u1;
        params[1] = best.u2;
    }
}
