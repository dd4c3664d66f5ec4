// Builders and owners of curves and surfaces for the surface tests: arcs and lines through the
// library's own conic builders, the swept surfaces, seeded random surfaces, and implicit
// equations of the analytic surfaces.
#pragma once

#include "numeric/constants.h"
#include "splinecore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace surftest {

constexpr double kPi = numeric::kPi;

struct Curve {
    ZDLbsp_curve* c = nullptr;
    Curve() = default;
    explicit Curve(ZDLbsp_curve* p) : c(p) {}
    Curve(Curve&& o) noexcept : c(o.c) { o.c = nullptr; }
    Curve& operator=(Curve&& o) noexcept
    {
        std::swap(c, o.c);
        return *this;
    }
    ~Curve()
    {
        long rc = 0;
        BSfreecv(&rc, c);
    }
};

struct Surface {
    ZDLbsp_surface* s = nullptr;
    Surface() = default;
    explicit Surface(ZDLbsp_surface* p) : s(p) {}
    Surface(Surface&& o) noexcept : s(o.s) { o.s = nullptr; }
    Surface& operator=(Surface&& o) noexcept
    {
        std::swap(s, o.s);
        return *this;
    }
    ~Surface()
    {
        long rc = 0;
        BSFreeSurface(&rc, s);
    }
};

struct P3 {
    double x, y, z;
};

inline double Dist(const double* a, const double* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The arc center + a cos t + b sin t for t from start by sweep (a, b as vectors).
inline Curve Arc(P3 c, P3 a, P3 b, double start, double sweep)
{
    ZDLbsp_curve* k = nullptr;
    long rc = 0;
    BSAllocCurve(3, 9, 1, 0, &k, &rc);
    EXPECT_EQ(rc, BSSUCC);
    const double center[3] = {c.x, c.y, c.z};
    const double major[3] = {c.x + a.x, c.y + a.y, c.z + a.z};
    const double minor[3] = {c.x + b.x, c.y + b.y, c.z + b.z};
    int16_t kind = 0;
    BSConicToCurve(center, major, minor, start, sweep, 0, 0, 0, nullptr, nullptr, nullptr, &kind, k, &rc);
    EXPECT_EQ(rc, BSSUCC);
    return Curve(k);
}

inline Curve Line(P3 p, P3 q)
{
    ZDLbsp_curve* k = nullptr;
    long rc = 0;
    BSAllocCurve(2, 2, 0, 0, &k, &rc);
    EXPECT_EQ(rc, BSSUCC);
    const double a[3] = {p.x, p.y, p.z}, b[3] = {q.x, q.y, q.z};
    BSLineToCurve(&rc, a, b, k, nullptr);
    EXPECT_EQ(rc, BSSUCC);
    return Curve(k);
}

// A clamped curve with uniform interior knots on [0, 1] through the given unweighted poles.
inline Curve Spline(int order, const std::vector<P3>& poles, const std::vector<double>& weights = {})
{
    const int n = static_cast<int>(poles.size());
    ZDLbsp_curve* k = nullptr;
    long rc = 0;
    BSAllocCurve(order, n, weights.empty() ? 0 : 1, 0, &k, &rc);
    EXPECT_EQ(rc, BSSUCC);
    for (int i = 0; i < n; ++i) {
        const double w = weights.empty() ? 1.0 : weights[i];
        k->poles[3 * i] = w * poles[i].x;
        k->poles[3 * i + 1] = w * poles[i].y;
        k->poles[3 * i + 2] = w * poles[i].z;
        if (!weights.empty())
            k->weights[i] = w;
    }
    for (int i = 0; i < n + order; ++i) {
        if (i < order)
            k->knots[i] = 0.0;
        else if (i >= n)
            k->knots[i] = 1.0;
        else
            k->knots[i] = static_cast<double>(i - order + 1) / (n - order + 1);
    }
    return Curve(k);
}

inline Surface Revolve(const ZDLbsp_curve* profile, P3 a0, P3 a1, long full, double start, double sweep)
{
    ZDLbsp_surface* s = nullptr;
    long rc = 0;
    BSAllocSurface(profile->order, 3, profile->numPoles, 7, 1, 0, &s, &rc);
    EXPECT_EQ(rc, BSSUCC);
    const double p0[3] = {a0.x, a0.y, a0.z}, p1[3] = {a1.x, a1.y, a1.z};
    BSRevolvedSurface(&rc, p0, p1, profile, full, start, sweep, s);
    EXPECT_EQ(rc, BSSUCC);
    return Surface(s);
}

inline Surface Extrude(const ZDLbsp_curve* curve, P3 d)
{
    ZDLbsp_surface* s = nullptr;
    long rc = 0;
    BSAllocSurface(curve->order, 2, curve->numPoles, 2, curve->rational, 0, &s, &rc);
    EXPECT_EQ(rc, BSSUCC);
    const double p0[3] = {0, 0, 0}, p1[3] = {d.x, d.y, d.z};
    BSProjectedSurface(&rc, curve, p0, p1, s);
    EXPECT_EQ(rc, BSSUCC);
    return Surface(s);
}

// Sphere of radius R about c, axis +z: the meridian from the south pole to the north pole.
inline Surface Sphere(P3 c, double R)
{
    Curve m = Arc(c, P3{R, 0, 0}, P3{0, 0, R}, -kPi / 2, kPi);
    return Revolve(m.c, c, P3{c.x, c.y, c.z + 1}, 1, 0, 0);
}

// Torus about the z axis through the origin: tube radius r about the circle of radius R. For
// r > R outer = true keeps the outer arc (the spindle), false the inner arc (the lemon).
inline Surface Torus(double R, double r, bool outer = true)
{
    const P3 c{R, 0, 0};
    Curve m;
    if (r <= R) {
        m = Arc(c, P3{r, 0, 0}, P3{0, 0, r}, 0, 2 * kPi);
    } else {
        const double a = std::acos(R / r);
        m = outer ? Arc(c, P3{r, 0, 0}, P3{0, 0, r}, -(kPi - a), 2 * (kPi - a))
                  : Arc(c, P3{r, 0, 0}, P3{0, 0, r}, kPi - a, 2 * a);
    }
    return Revolve(m.c, P3{0, 0, 0}, P3{0, 0, 1}, 1, 0, 0);
}

// A seeded random surface: poles in a jittered grid, weights in [0.5, 2] when rational,
// clamped knots with random interior spacing.
inline Surface Random(unsigned seed, int uOrder, int vOrder, int nu, int nv, bool rational)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.4, 0.4), wd(0.5, 2.0), gap(0.5, 1.5);
    ZDLbsp_surface* s = nullptr;
    long rc = 0;
    BSAllocSurface(uOrder, vOrder, nu, nv, rational, 0, &s, &rc);
    EXPECT_EQ(rc, BSSUCC);
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const int k = j * nu + i;
            const double w = rational ? wd(rng) : 1.0;
            const double p[3] = {i + jitter(rng), j + jitter(rng), 2.0 * jitter(rng)};
            for (int d = 0; d < 3; ++d)
                s->poles[3 * k + d] = w * p[d];
            if (rational)
                s->weights[k] = w;
        }
    auto knots = [&](double* K, int order, int n) {
        double t = 0.0;
        for (int i = 0; i < n + order; ++i) {
            if (i >= order && i <= n)
                t += gap(rng);
            K[i] = t;
        }
        for (int i = 0; i < n + order; ++i)
            K[i] /= t;
        for (int i = n; i < n + order; ++i)
            K[i] = 1.0;
    };
    knots(s->uKnots, uOrder, nu);
    knots(s->vKnots, vOrder, nv);
    return Surface(s);
}

inline double UFirst(const ZDLbsp_surface* s)
{
    return s->uKnots[s->uOrder - 1];
}
inline double ULast(const ZDLbsp_surface* s)
{
    return s->uKnots[s->uNumPoles];
}
inline double VFirst(const ZDLbsp_surface* s)
{
    return s->vKnots[s->vOrder - 1];
}
inline double VLast(const ZDLbsp_surface* s)
{
    return s->vKnots[s->vNumPoles];
}

// Calls f(point, u, v) at an n x n grid over the domain.
template <class F>
void OnGrid(const ZDLbsp_surface* s, int n, F f)
{
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double u = UFirst(s) + (ULast(s) - UFirst(s)) * i / (n - 1);
            const double v = VFirst(s) + (VLast(s) - VFirst(s)) * j / (n - 1);
            double p[3];
            long rc = -99;
            BSSurfaceEval(s, u, v, 0, p, &rc);
            ASSERT_EQ(rc, BSSUCC);
            f(p, u, v);
        }
}

}  // namespace surftest
