// The global minimum distance of two curves that do not lie in one x-y plane.
//
// The planar branch and bound of the curve pair solvers compares x and y only; for curves in
// space the minimum is found on g(s) = the distance from C1(s) to the whole of C2, which the
// global point projection gives exactly: g is sampled along C1 span by span, every local
// minimum of the samples is narrowed by golden-section search, and the ends of C2 projected
// onto C1 are candidates too.  The global minimum of g is the curves' minimum distance, and
// every local minimum that attains it within the distance tolerance is a nearest pair.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "splinecore.h"
#include "splinecore_internal.h"

namespace splinecore {
namespace {

struct Pair {
    double s, t, d;
    double p[3], q[3];
};

struct Side {
    const ZDLbsp_curve* c;
    double lo, hi;
};

// The distance from C1(s) to C2 with the foot; false when the library failed.
bool Gap(const Side& a, const Side& b, double s, Pair& out, long& rc)
{
    double e[3];
    BSCurveEvalDerivs(a.c, s, 0, e, &rc);
    if (rc != BSSUCC)
        return false;
    double u = 0.0, foot[3] = {0, 0, 0}, d = 0.0;
    BSProjectPointOnCurve(b.c, e, &u, foot, &d, &rc);
    if (rc != BSSUCC)
        return false;
    out.s = s;
    out.t = u;
    out.d = d;
    for (int k = 0; k < 3; ++k) {
        out.p[k] = e[k];
        out.q[k] = foot[k];
    }
    return true;
}

// Golden-section search for the minimum of g on [l, r]; the best pair seen is kept.
bool Narrow(const Side& a, const Side& b, double l, double r, Pair& best, long& rc)
{
    const double phi = 0.5 * (std::sqrt(5.0) - 1.0);
    double x1 = r - phi * (r - l), x2 = l + phi * (r - l);
    Pair p1{}, p2{};
    if (!Gap(a, b, x1, p1, rc) || !Gap(a, b, x2, p2, rc))
        return false;
    for (int it = 0; it < 80 && r - l > 1e-15 * (1.0 + std::fabs(l) + std::fabs(r)); ++it) {
        if (p1.d < p2.d) {
            r = x2;
            x2 = x1;
            p2 = p1;
            x1 = r - phi * (r - l);
            if (!Gap(a, b, x1, p1, rc))
                return false;
        } else {
            l = x1;
            x1 = x2;
            p1 = p2;
            x2 = l + phi * (r - l);
            if (!Gap(a, b, x2, p2, rc))
                return false;
        }
        if (p1.d < best.d)
            best = p1;
        if (p2.d < best.d)
            best = p2;
    }
    return true;
}

}  // namespace

// rc style; found nearest first, at most 64, each pair once.
long SpatialMinDist(const ZDLbsp_curve* c1, const ZDLbsp_curve* c2, std::vector<double>& s, std::vector<double>& t,
                    std::vector<double>& p, std::vector<double>& q, double& distance)
{
    const Side a{c1, c1->knots[c1->order - 1], c1->knots[c1->numPoles]};
    const Side b{c2, c2->knots[c2->order - 1], c2->knots[c2->numPoles]};
    long rc = BSSUCC;
    // Samples of g along C1: every knot span cut in eight.
    std::vector<double> params;
    for (long k = c1->order - 1; k < c1->numPoles; ++k) {
        const double u0 = c1->knots[k], u1 = c1->knots[k + 1];
        if (!(u1 > u0))
            continue;
        const int cuts = std::max(8, static_cast<int>(32 / std::max<long>(1, c1->numPoles - c1->order + 1)));
        for (int i = 0; i < cuts; ++i)
            params.push_back(u0 + (u1 - u0) * i / cuts);
    }
    params.push_back(a.hi);
    std::vector<Pair> samples(params.size());
    for (size_t i = 0; i < params.size(); ++i)
        if (!Gap(a, b, params[i], samples[i], rc))
            return rc;
    std::vector<Pair> minima;
    const size_t n = samples.size();
    const double tie = BSTolerances[1];
    size_t level = n;  // the last sample taken as a minimum or as part of its level stretch
    for (size_t i = 0; i < n; ++i) {
        const bool left = i == 0 || samples[i].d <= samples[i - 1].d;
        const bool right = i + 1 == n || samples[i].d <= samples[i + 1].d;
        if (!left || !right)
            continue;
        // Along a stretch where g stays level (a tie) the first sample stands for the rest.
        if (i > 0 && level == i - 1 && std::fabs(samples[i].d - samples[i - 1].d) <= tie) {
            level = i;
            continue;
        }
        level = i;
        Pair best = samples[i];
        const double l = params[i == 0 ? 0 : i - 1], r = params[i + 1 == n ? n - 1 : i + 1];
        if (r > l && !Narrow(a, b, l, r, best, rc))
            return rc;
        minima.push_back(best);
    }
    // The ends and C0 joints of C2 against C1: a minimum held at an end or a corner of C2
    // while C1's foot is interior (C1's own knots are among the samples).
    std::vector<double> corners{b.lo, b.hi};
    const long need = std::max(1, c2->order - 1);
    for (long i = c2->order; i < c2->numPoles;) {
        long j = i;
        while (j < c2->numPoles && c2->knots[j] == c2->knots[i])
            ++j;
        if (j - i >= need && c2->knots[i] > b.lo && c2->knots[i] < b.hi)
            corners.push_back(c2->knots[i]);
        i = j;
    }
    for (double u : corners) {
        Pair back{};
        if (!Gap(b, a, u, back, rc))
            return rc;
        Pair swapped{back.t, back.s, back.d, {back.q[0], back.q[1], back.q[2]}, {back.p[0], back.p[1], back.p[2]}};
        minima.push_back(swapped);
    }
    std::sort(minima.begin(), minima.end(), [](const Pair& x, const Pair& y) { return x.d < y.d; });
    const double tol = BSTolerances[1];
    const double dmin = minima.front().d;
    auto same = [&](const double* x, const double* y) {
        const double dx = x[0] - y[0], dy = x[1] - y[1], dz = x[2] - y[2];
        return dx * dx + dy * dy + dz * dz <= tol * tol;
    };
    std::vector<Pair> kept;
    for (const Pair& m : minima) {
        if (m.d > dmin + tol || kept.size() >= 64)
            break;
        bool dup = false;
        for (const Pair& k : kept)
            dup = dup || (same(k.p, m.p) && same(k.q, m.q));
        if (!dup)
            kept.push_back(m);
    }
    for (const Pair& k : kept) {
        s.push_back(k.s);
        t.push_back(k.t);
        p.insert(p.end(), {k.p[0], k.p[1], k.p[2]});
        q.insert(q.end(), {k.q[0], k.q[1], k.q[2]});
    }
    distance = dmin;
    return BSSUCC;
}

}  // namespace splinecore
