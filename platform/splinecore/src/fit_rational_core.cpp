// The least-squares fitter shared by the offsets, rational fitting and data reduction.
#include "fit_rational_core.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace splinecore {
namespace ext {

// c must not be the record that out already holds, because alloc frees that one before the copy
// reads c. A failed copy leaves out empty rather than half filled.
long copyOf(const ZDLbsp_curve* c, OwnedCurve& out, long extraPoles)
{
    long rc = out.alloc(c->order, c->numPoles + extraPoles, c->rational != 0);
    if (rc != 0)
        return rc;
    BSCopyCurve(&rc, c, out.get());
    if (rc != 0)
        out.reset();
    return rc;
}

// Each span adds its start but not its end, so a shared knot appears once and the last knot is
// added after the loop. With perSpan 4, spans [0, 1] and [1, 3] give 0, 0.25, 0.5, 0.75, 1, 1.5,
// 2, 2.5, 3.
std::vector<double> sampleParams(const ZDLbsp_curve* c, int perSpan)
{
    std::vector<double> t;
    const double* U = c->knots;
    for (int k = c->order - 1; k < c->numPoles; ++k) {
        // Repeated knots make empty spans, which would only yield duplicate parameters.
        if (!(U[k + 1] > U[k]))
            continue;
        for (int i = 0; i < perSpan; ++i)
            t.push_back(U[k] + (U[k + 1] - U[k]) * i / perSpan);
    }
    t.push_back(U[c->numPoles]);
    return t;
}

namespace {

// The fit of one knot vector: the normal equations of the free poles are banded (bandwidth
// order), so a banded Cholesky solves them in O(n order^2), where the library's dense solver
// would cost O(n^3) for the long pole rows that offsets of long curves need.
struct Fit {
    // Interior knots are simple, so n is the span count plus order - 1: a cubic (order 4) with 3
    // spans has 6 poles and 10 knots.
    int order = 0, n = 0;
    std::vector<double> U;  // n + order knots
    std::vector<V3> P;      // n poles
};

// Fits the poles for one fixed set of breaks. The end poles, and their neighbours when derivatives
// are given, are set directly; least squares then finds the rest. Returns BSSINGULAR when the
// samples do not determine the free poles.
long solveFit(const std::vector<V3>& q, const std::vector<double>& t, const std::vector<double>& breaks, int order,
              const FitEnds& ends, Fit& f)
{
    const int p = order - 1;
    const int s = static_cast<int>(breaks.size()) - 1;
    f.order = order;
    f.n = s + p;
    const int n = f.n;
    f.U.assign(static_cast<size_t>(n + order), 0.0);
    for (int i = 0; i < order; ++i) {
        f.U[i] = breaks.front();
        f.U[n + i] = breaks.back();
    }
    for (int i = 1; i < s; ++i)
        f.U[p + i] = breaks[i];
    f.P.assign(static_cast<size_t>(n), V3{0, 0, 0});
    const size_t m = q.size();
    f.P[0] = q[0];
    f.P[n - 1] = q[m - 1];
    int f0 = 1, f1 = n - 2;
    if (ends.startDeriv) {
        // A clamped curve starts with derivative p / (U[p+1] - U[1]) * (P[1] - P[0]), solved here
        // for P[1]. For one cubic span over [0, 1] this gives P[1] = q[0] + d0 / 3. The far end
        // mirrors it.
        f.P[1] = q[0] + ((f.U[p + 1] - f.U[1]) / p) * ends.d0;
        f0 = 2;
    }
    if (ends.endDeriv) {
        f.P[n - 2] = q[m - 1] - ((f.U[n + p - 1] - f.U[n - 1]) / p) * ends.d1;
        f1 = n - 3;
    }
    const int nf = f1 - f0 + 1;
    // With no free poles the ends already define the curve, as for order 2 with one span.
    if (nf <= 0)
        return BSSUCC;
    const int bw = p + 1;
    // Only the lower band is kept, bw entries per row with the diagonal at offset 0. Two poles
    // share a sample only if their indices differ by at most p, so nothing outside the band is
    // lost.
    std::vector<double> A(static_cast<size_t>(nf) * bw, 0.0);
    std::vector<V3> b(static_cast<size_t>(nf), V3{0, 0, 0});
    core::CurveView v;
    v.order = order;
    v.n = n;
    v.knots = f.U.data();
    double N[core::kMaxOrder];
    for (size_t j = 0; j < m; ++j) {
        const int k = core::findSpan(v, t[j]);
        core::basisDerivs(f.U.data(), k, p, t[j], 0, N);
        V3 r = q[j];
        for (int i = 0; i <= p; ++i) {
            const int idx = k - p + i;
            // Fixed poles are not unknowns, so their share of the curve is taken off the sample
            // before it enters the right-hand side.
            if (idx < f0 || idx > f1)
                r = r - N[i] * f.P[idx];
        }
        for (int a = 0; a <= p; ++a) {
            const int ra = k - p + a - f0;
            if (ra < 0 || ra >= nf)
                continue;
            b[ra] = b[ra] + N[a] * r;
            for (int c = 0; c <= a; ++c) {
                const int rc = k - p + c - f0;
                if (rc < 0)
                    continue;
                A[static_cast<size_t>(ra) * bw + (ra - rc)] += N[a] * N[c];
            }
        }
    }
    // Banded Cholesky: L stored in place, L[r][c] at A[r*bw + (r-c)].
    double scale = 0.0;
    for (int r = 0; r < nf; ++r)
        scale = std::fmax(scale, A[static_cast<size_t>(r) * bw]);
    for (int r = 0; r < nf; ++r) {
        for (int c = std::max(0, r - p); c <= r; ++c) {
            double sum = A[static_cast<size_t>(r) * bw + (r - c)];
            for (int k = std::max(0, r - p); k < c; ++k)
                sum -= A[static_cast<size_t>(r) * bw + (r - k)] * A[static_cast<size_t>(c) * bw + (c - k)];
            if (r == c) {
                // The pivot test is relative to the largest diagonal entry, so it does not depend
                // on the number of samples. Three samples at 0, 0.5, 1 with order 4 leave two free
                // poles but one useful sample: the second pivot is 0.140625 - 0.375 * 0.375 = 0,
                // hence singular.
                if (!(sum > 1e-14 * scale))
                    return BSSINGULAR;
                A[static_cast<size_t>(r) * bw] = std::sqrt(sum);
            } else {
                A[static_cast<size_t>(r) * bw + (r - c)] = sum / A[static_cast<size_t>(c) * bw];
            }
        }
    }
    // Forward substitution with L, then backward with its transpose, both overwriting b. The
    // second pass reads L by column, hence the swapped indices.
    for (int r = 0; r < nf; ++r) {
        V3 sum = b[r];
        for (int k = std::max(0, r - p); k < r; ++k)
            sum = sum - A[static_cast<size_t>(r) * bw + (r - k)] * b[k];
        b[r] = (1.0 / A[static_cast<size_t>(r) * bw]) * sum;
    }
    for (int r = nf - 1; r >= 0; --r) {
        V3 sum = b[r];
        for (int k = r + 1; k <= std::min(nf - 1, r + p); ++k)
            sum = sum - A[static_cast<size_t>(k) * bw + (k - r)] * b[k];
        b[r] = (1.0 / A[static_cast<size_t>(r) * bw]) * sum;
    }
    for (int r = 0; r < nf; ++r)
        f.P[f0 + r] = b[r];
    return BSSUCC;
}

V3 evalFit(const Fit& f, double u)
{
    core::CurveView v;
    v.order = f.order;
    v.n = f.n;
    v.knots = f.U.data();
    double N[core::kMaxOrder];
    const int p = f.order - 1;
    const int k = core::findSpan(v, u);
    core::basisDerivs(f.U.data(), k, p, u, 0, N);
    V3 r{0, 0, 0};
    for (int i = 0; i <= p; ++i)
        r = r + N[i] * f.P[k - p + i];
    return r;
}

}  // namespace

// Alternates solveFit with a check of each sample, adding knots where the error is too large. A
// return of 0 does not mean that tol was met: the search also ends when no span can be split, so
// callers must compare *worst with tol.
long fitPoints(const std::vector<V3>& q, const std::vector<double>& t, int order, const FitEnds& ends, double tol,
               int maxPoles, OwnedCurve& out, double* worst, int* worstIndex, int samplesPerSpan)
{
    const int m = static_cast<int>(q.size());
    const int p = order - 1;
    int minPoles = 2 + (ends.startDeriv ? 1 : 0) + (ends.endDeriv ? 1 : 0);
    // There must be enough spans for the fixed poles: order 2 with both derivatives needs 4 poles,
    // hence 3 spans.
    int spans = std::max(1, minPoles - p);
    std::vector<double> breaks;
    const int each = std::max(samplesPerSpan, 2 * order);
    if (samplesPerSpan > 0 && m / each > spans && (maxPoles <= 0 || m / each + p <= maxPoles)) {
        breaks.push_back(t.front());
        // The last span absorbs the remainder. With 100 samples and each = 16, breaks fall at
        // samples 16, 32, 48, 64 and 80, and the last span holds 20.
        for (int j = each; j + each <= m; j += each)
            if (t[j] > breaks.back() && t[j] < t.back())
                breaks.push_back(t[j]);
        breaks.push_back(t.back());
    } else {
        for (int i = 0; i <= spans; ++i)
            breaks.push_back(t.front() + (t.back() - t.front()) * i / spans);
    }
    Fit f;
    double worstSeen = 0.0;
    int worstAt = 0;
    for (;;) {
        long rc = solveFit(q, t, breaks, order, ends, f);
        if (rc != 0)
            return rc;
        const int s = static_cast<int>(breaks.size()) - 1;
        std::vector<double> spanErr(static_cast<size_t>(s), 0.0);
        std::vector<int> first(static_cast<size_t>(s), -1), last(static_cast<size_t>(s), -1);
        worstSeen = 0.0;
        worstAt = 0;
        int span = 0;
        for (int j = 0; j < m; ++j) {
            // A sample lying on a break counts towards the span to its right. Since t ascends,
            // span only moves forward.
            while (span < s - 1 && t[j] >= breaks[span + 1])
                ++span;
            if (first[span] < 0)
                first[span] = j;
            last[span] = j;
            const double e = Norm(evalFit(f, t[j]) - q[j]);
            spanErr[span] = std::fmax(spanErr[span], e);
            if (e > worstSeen) {
                worstSeen = e;
                worstAt = j;
            }
        }
        if (!(worstSeen > tol))
            break;
        // Halve the straying spans at their middle sample, while both halves keep order samples.
        std::vector<double> next{breaks.front()};
        bool split = false;
        int poles = f.n;
        for (int i = 0; i < s; ++i) {
            if (spanErr[i] > tol && (maxPoles <= 0 || poles < maxPoles)) {
                const int a = first[i], c = last[i];
                // Each half must keep at least order samples, which also bounds the number of
                // rounds. For order 4 and samples 0 to 7, mid is 4 and the new break lies midway
                // between t[3] and t[4].
                if (a >= 0 && c - a + 1 >= 2 * order) {
                    const int mid = (a + c + 1) / 2;
                    const double u = 0.5 * (t[mid - 1] + t[mid]);
                    if (u > breaks[i] && u < breaks[i + 1]) {
                        next.push_back(u);
                        split = true;
                        // A new break is a simple knot and adds exactly one pole, so counting here
                        // keeps the next round within maxPoles.
                        ++poles;
                    }
                }
            }
            next.push_back(breaks[i + 1]);
        }
        if (!split)
            break;
        breaks.swap(next);
    }
    // The record is allocated only once the search is over, so an earlier error return leaves out
    // as it was.
    long rc = out.alloc(order, f.n, false);
    if (rc != 0)
        return rc;
    ZDLbsp_curve* c = out.get();
    for (int i = 0; i < f.n; ++i)
        Store(f.P[i], c->poles + 3 * i);
    std::memcpy(c->knots, f.U.data(), sizeof(double) * f.U.size());
    c->nonUniform = 1;
    c->closed = Norm(q.front() - q.back()) <= DistanceTol() ? 1 : 0;
    if (worst)
        *worst = worstSeen;
    if (worstIndex)
        *worstIndex = worstAt;
    return BSSUCC;
}

}  // namespace ext
}  // namespace splinecore
