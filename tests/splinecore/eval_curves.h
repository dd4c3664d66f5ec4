// Curves for the evaluation, measure, knot and fitting tests: records owned by a small RAII
// holder, seeded random curves, exact circles and polygons, and shape comparisons.
#pragma once

#include "numeric/constants.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "splinecore.h"

namespace evaltest {

constexpr double kPi = numeric::kPi;

// One library record, freed through the library on destruction.
class Curve {
public:
    Curve() = default;
    Curve(int order, int numPoles, bool rational)
    {
        long rc = 0;
        BSAllocCurve(static_cast<int16_t>(order), numPoles, static_cast<int16_t>(rational ? 1 : 0), 0, &rec_, &rc);
        if (rc != 0)
            rec_ = nullptr;
    }
    ~Curve() { reset(); }
    Curve(Curve&& o) noexcept : rec_(o.rec_) { o.rec_ = nullptr; }
    Curve& operator=(Curve&& o) noexcept
    {
        if (this != &o) {
            reset();
            rec_ = o.rec_;
            o.rec_ = nullptr;
        }
        return *this;
    }
    Curve(const Curve&) = delete;
    Curve& operator=(const Curve&) = delete;
    void reset()
    {
        if (rec_) {
            long rc = 0;
            BSfreecv(&rc, rec_);
            rec_ = nullptr;
        }
    }
    ZDLbsp_curve* get() const { return rec_; }
    ZDLbsp_curve* operator->() const { return rec_; }
    ZDLbsp_curve** addr() { return &rec_; }
    double first() const { return rec_->knots[rec_->order - 1]; }
    double last() const { return rec_->knots[rec_->numPoles]; }

private:
    ZDLbsp_curve* rec_ = nullptr;
};

// Sets pole i from an unweighted point and its weight (stored weighted, as the library keeps it).
inline void setPole(ZDLbsp_curve* c, int i, double x, double y, double z, double w = 1.0)
{
    c->poles[3 * i] = x * w;
    c->poles[3 * i + 1] = y * w;
    c->poles[3 * i + 2] = z * w;
    if (c->rational)
        c->weights[i] = w;
}

// Clamped curve with random interior knots (some repeated up to degree when `repeats`), poles
// in [-10, 10]^3 and, when rational, weights in [0.3, 3].
inline Curve randomCurve(std::mt19937& rng, int order, int numPoles, bool rational, bool repeats = true,
                         bool planar = false)
{
    Curve c(order, numPoles, rational);
    std::uniform_real_distribution<double> coord(-10.0, 10.0), weight(0.3, 3.0), unit(0.0, 1.0);
    const int p = order - 1;
    const int interior = numPoles - order;
    std::vector<double> in;
    while (static_cast<int>(in.size()) < interior) {
        const double u = 0.05 + 0.9 * unit(rng);
        int mult = 1;
        if (repeats && unit(rng) < 0.25)
            mult = 1 + static_cast<int>(unit(rng) * p);
        for (int m = 0; m < mult && static_cast<int>(in.size()) < interior; ++m)
            in.push_back(u);
    }
    std::sort(in.begin(), in.end());
    for (int i = 0; i < order; ++i) {
        c->knots[i] = 0.0;
        c->knots[numPoles + i] = 1.0;
    }
    for (int i = 0; i < interior; ++i)
        c->knots[order + i] = in[i];
    for (int i = 0; i < numPoles; ++i)
        setPole(c.get(), i, coord(rng), coord(rng), planar ? 0.0 : coord(rng), rational ? weight(rng) : 1.0);
    return c;
}

// Knots of a test curve: evenly spread, spread over three decades, interior knots of every
// multiplicity from 1 to a break (the order), or uneven with ends that are not clamped.
enum class Knots {
    Even,
    Uneven,
    Kinked,
    Unclamped
};

struct KnotShape {
    Knots knots;
    double wLow, wHigh;  // weights log-uniform in [wLow, wHigh]; both 1: not rational
    bool alternate;      // weights alternate wLow, wHigh instead
    int spans;           // non-empty spans
};

// A curve of the given order with knots and weights of the shape, poles in [-10, 10]^3.
inline Curve shapedCurve(std::mt19937& rng, int order, const KnotShape& k)
{
    const int p = order - 1;
    std::uniform_real_distribution<double> unit(0.0, 1.0), coord(-10.0, 10.0);
    std::vector<double> U;
    auto gap = [&] { return k.knots == Knots::Even ? 1.0 : std::pow(10.0, -3.0 * unit(rng)); };
    double u = 0.0;
    if (k.knots == Knots::Unclamped) {
        for (int i = 0; i < p; ++i)
            U.push_back(-gap() * (p - i));
        std::sort(U.begin(), U.end());
        U.push_back(0.0);
    } else {
        U.assign(order, 0.0);
    }
    for (int i = 1; i < k.spans; ++i) {
        u += gap();
        const int mult = k.knots == Knots::Kinked ? 1 + (i - 1) % order : 1;
        U.insert(U.end(), mult, u);
    }
    u += gap();
    if (k.knots == Knots::Unclamped) {
        for (int i = 0; i < order; ++i) {
            U.push_back(u);
            u += gap();
        }
    } else {
        U.insert(U.end(), order, u);
    }
    const int n = static_cast<int>(U.size()) - order;
    const bool rational = !(k.wLow == 1.0 && k.wHigh == 1.0);
    Curve c(order, n, rational);
    std::copy(U.begin(), U.end(), c->knots);
    const double l0 = std::log(k.wLow), l1 = std::log(k.wHigh);
    for (int i = 0; i < n; ++i) {
        const double w = !rational     ? 1.0
                         : k.alternate ? (i % 2 ? k.wHigh : k.wLow)
                                       : std::exp(l0 + (l1 - l0) * unit(rng));
        setPole(c.get(), i, coord(rng), coord(rng), coord(rng), w);
    }
    return c;
}

// The exact full circle of radius r about the origin in the x-y plane: nine rational
// quadratic poles, parameter 0 to 1 in four quarters.
inline Curve circle(double r)
{
    Curve c(3, 9, true);
    const double h = std::sqrt(0.5);
    const double px[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1};
    const double py[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    for (int i = 0; i < 9; ++i)
        setPole(c.get(), i, r * px[i], r * py[i], 0.0, i % 2 ? h : 1.0);
    const double k[12] = {0, 0, 0, .25, .25, .5, .5, .75, .75, 1, 1, 1};
    for (int i = 0; i < 12; ++i)
        c->knots[i] = k[i];
    c->closed = 1;
    return c;
}

// The order-2 polygon through the points (x, y, z triples), knots by index.
inline Curve polygon(const std::vector<double>& xyz)
{
    const int n = static_cast<int>(xyz.size() / 3);
    Curve c(2, n, false);
    for (int i = 0; i < n; ++i)
        setPole(c.get(), i, xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    c->knots[0] = 0.0;
    for (int i = 0; i < n; ++i)
        c->knots[i + 1] = i;
    c->knots[n + 1] = n - 1;
    return c;
}

inline bool point(const ZDLbsp_curve* c, double u, double* out)
{
    long rc = 0;
    BSCurveEvalDerivs(c, u, 0, out, &rc);
    return rc == 0;
}

inline double dist(const double* a, const double* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Largest distance between the two curves at the same parameters over [u0, u1].
inline double maxGap(const ZDLbsp_curve* a, const ZDLbsp_curve* b, double u0, double u1, int samples = 257)
{
    double worst = 0.0;
    for (int i = 0; i <= samples; ++i) {
        const double u = u0 + (u1 - u0) * i / samples;
        double pa[3], pb[3];
        if (!point(a, u, pa) || !point(b, u, pb))
            return INFINITY;
        worst = std::fmax(worst, dist(pa, pb));
    }
    return worst;
}

// Size of a curve, for relative tolerances.
inline double scale(const ZDLbsp_curve* c)
{
    double s = 1.0;
    for (int i = 0; i < c->numPoles; ++i) {
        const double w = c->rational ? c->weights[i] : 1.0;
        for (int d = 0; d < 3; ++d)
            s = std::fmax(s, std::fabs(c->poles[3 * i + d] / w));
    }
    return s;
}

}  // namespace evaltest
