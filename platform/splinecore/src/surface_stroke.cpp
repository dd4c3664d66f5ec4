// Chord-height points of a surface: a parameter grid, refined per knot span, whose bilinear
// facets stay within the chord height of the surface.
#include <algorithm>
#include <cmath>

#include "surface_grid.h"

namespace splinecore {
namespace surf {
namespace {

// Evaluation through the power form when scratch allowed it, point by point otherwise.
struct Evaluator {
    const SurfaceView& s;
    const PowerSurface& ps;
    // The evaluator holds references only, so it must not outlive the view and the power surface.
    // ps is read only when this flag, the result of its build, is true.
    bool fast;
    void operator()(double u, double v, double* out) const
    {
        if (fast)
            ps.eval(u, v, 0, out);
        else
            Evaluate(s, u, v, 0, out);
    }
};

// Distinct breaks of a knot vector over the domain (count + 1 values into b).
int Breaks(const double* K, int order, int n, double* b)
{
    // The domain runs from K[order - 1] to K[n], and a repeated knot adds no break. With order 4,
    // n = 5 and knots 0 0 0 0 1 2 2 2 2, b becomes 0, 1, 2 and the answer is 2 spans.
    int c = 0;
    b[c++] = K[order - 1];
    for (int k = order - 1; k < n; ++k)
        if (K[k] < K[k + 1])
            b[c++] = K[k + 1];
    return c - 1;
}

constexpr int kMaxPerSpan = 4096;

// Second-derivative size along one direction over span [a, b], sampled across the other.
double Bend(const SurfaceView& s, bool alongU, double a, double b, const double* other, int otherSpans)
{
    double m = 0.0;
    // Even k takes a break of the other direction and odd k the middle of a span, so two spans
    // give five sample lines, each with five points along [a, b].
    for (int k = 0; k <= 2 * otherSpans; ++k) {
        const double o = k % 2 == 0 ? other[k / 2] : 0.5 * (other[k / 2] + other[k / 2 + 1]);
        for (int i = 0; i <= 4; ++i) {
            const double t = a + (b - a) * i / 4.0;
            double d[18];
            if (alongU)
                Evaluate(s, t, o, 2, d);
            else
                Evaluate(s, o, t, 2, d);
            // With derivatives up to order 2, d holds six vectors of three doubles; the pure
            // second derivative along u starts at 9 and the one along v at 15.
            const double* second = alongU ? d + 9 : d + 15;
            m = std::max(m, Norm(Load(second)));
        }
    }
    return m;
}

int CountFor(double h, double bend, double tol)
{
    // A direction without bend needs one interval, and the negated test sends a NaN the same way.
    if (!(bend > 0.0))
        return 1;
    // A piece of length h / n strays from its chord by about bend * (h / n)^2 / 8; solving for
    // half the tolerance gives this n. With h = 1, bend = 0.36 and tol = 0.001 the root is 9.49,
    // so n = 10 and the deviation is 0.00045, under 0.0005.
    const double n = std::ceil(h * std::sqrt(bend / (4.0 * tol)));
    // The limit is applied while n is still a double, so a huge or infinite estimate never reaches
    // the conversion to int.
    return static_cast<int>(std::min<double>(kMaxPerSpan, std::max(1.0, n)));
}

long Total(const int* counts, int spans)
{
    long t = 0;
    for (int a = 0; a < spans; ++a)
        t += counts[a];
    return t;
}

// Parameters of the grid of one direction: each span cut evenly by its count.
void Params(const double* breaks, const int* counts, int spans, double* out)
{
    // Breaks 0, 1, 3 with counts 2, 1 give 0, 0.5, 1, 3. Each span starts exactly on its break and
    // the last break is stored as it is, so out needs room for Total + 1 values.
    long c = 0;
    for (int a = 0; a < spans; ++a)
        for (int k = 0; k < counts[a]; ++k)
            out[c++] = breaks[a] + (breaks[a + 1] - breaks[a]) * k / counts[a];
    out[c] = breaks[spans];
}

// Span of grid interval i.
int SpanOfInterval(const int* counts, int spans, long i)
{
    // With counts 2 and 3, interval 3 leaves 1 after the first span and so belongs to span 1.
    for (int a = 0; a < spans; ++a) {
        if (i < counts[a])
            return a;
        i -= counts[a];
    }
    return spans - 1;
}

void Lerp(const double* a, const double* b, double t, double* out)
{
    for (int d = 0; d < 3; ++d)
        out[d] = a[d] + (b[d] - a[d]) * t;
}

double Gap(const double* a, const double* b)
{
    return Norm(Load(a) - Load(b));
}

}  // namespace
}  // namespace surf
}  // namespace splinecore

using namespace splinecore;
using namespace splinecore::surf;

extern "C" {

// The caller owns the array returned in *points. Once the pointer arguments pass, a failure leaves
// both counts zero and *points null, because the results are assigned only at the very end.
void BSSurfaceChordHeightPoints(const ZDLbsp_surface* surface, long* uCount, long uMin, long* vCount, long vMin,
                                double** points, long* rc)
{
    if (!rc)
        return;
    if (!uCount || !vCount || !points) {
        *rc = BSINARG;
        return;
    }
    *uCount = *vCount = 0;
    *points = nullptr;
    SurfaceView s;
    // The BSSUCC stored here is also the final answer; later code writes rc only on failure.
    if ((*rc = ViewOf(surface, s)) != BSSUCC)
        return;
    const double tol = BSTolerances[10];
    // The tolerance is a process-wide value that can change between calls, so it is tested on each
    // one. A zero or negative minimum is accepted and has no effect.
    if (!(tol > 0.0) || !std::isfinite(tol) || uMin > 100000 || vMin > 100000) {
        *rc = BSINARG;
        return;
    }
    // Both directions share each block, the v part following the us + 1 places of u. A direction
    // has at most n - order + 1 spans, so its breaks fit in the room given by its pole count.
    TempBlock breaks(static_cast<std::size_t>(s.nu + s.nv + 2));
    TempBlock countStore(static_cast<std::size_t>(s.nu + s.nv + 2));
    if (!breaks.ok() || !countStore.ok()) {
        *rc = BSNOMEMORY;
        return;
    }
    double* ub = breaks.data();
    const int us = Breaks(s.uKnots, s.uOrder, s.nu, ub);
    double* vb = ub + us + 1;
    const int vs = Breaks(s.vKnots, s.vOrder, s.nv, vb);
    // The intervals of each span, in untyped scratch (as many ints as there are doubles).
    int* uc = reinterpret_cast<int*>(countStore.data());
    int* vc = uc + us + 1;
    // All breaks must be known before this point, since the bend along one direction is sampled
    // over the spans of the other.
    for (int a = 0; a < us; ++a)
        uc[a] = CountFor(ub[a + 1] - ub[a], Bend(s, true, ub[a], ub[a + 1], vb, vs), tol);
    for (int b = 0; b < vs; ++b)
        vc[b] = CountFor(vb[b + 1] - vb[b], Bend(s, false, vb[b], vb[b + 1], ub, us), tol);
    auto raise = [](int* c, int spans, long minimum) {
        const long have = Total(c, spans) + 1;
        if (minimum > have) {
            // Every span is multiplied by the same factor, rounded up, which keeps the proportions
            // the bend gave. With 3 intervals and a minimum of 8 points, 7 intervals are needed,
            // so f = 3 and the grid gets 9.
            const long f = (minimum - 1 + Total(c, spans) - 1) / Total(c, spans);
            for (int a = 0; a < spans; ++a)
                c[a] = static_cast<int>(std::min<long>(kMaxPerSpan, c[a] * f));
        }
    };
    raise(uc, us, uMin);
    raise(vc, vs, vMin);
    PowerSurface ps;
    const bool fast = ps.build(s);
    const Evaluator eval{s, ps, fast};
    TempBlock up, vp, pts;
    long nu = 0, nv = 0;
    // Check the facets at their edge midpoints and centres; refine the spans where a facet
    // strays beyond half the chord height (the estimate above usually leaves nothing to do).
    for (int round = 0;; ++round) {
        nu = Total(uc, us) + 1;
        nv = Total(vc, vs) + 1;
        // The product is tested before it sizes the scratch, and again each round because the
        // counts grow.
        if (nu * nv > BS_MAX_POLES) {
            *rc = BSNOMEMORY;
            return;
        }
        up = TempBlock(static_cast<std::size_t>(nu));
        vp = TempBlock(static_cast<std::size_t>(nv));
        pts = TempBlock(static_cast<std::size_t>(3 * nu * nv));
        if (!up.ok() || !vp.ok() || !pts.ok()) {
            *rc = BSNOMEMORY;
            return;
        }
        Params(ub, uc, us, up.data());
        Params(vb, vc, vs, vp.data());
        double* P = pts.data();
        // u runs fastest: with nu = 5, point i = 2, j = 1 starts at double 21. The caller receives
        // this same order.
        for (long j = 0; j < nv; ++j)
            for (long i = 0; i < nu; ++i)
                eval(up.data()[i], vp.data()[j], P + 3 * (j * nu + i));
        // Leaving after the evaluation keeps the points in step with the final counts. Six
        // doublings at most, a factor of 64 per span, bound the work; the last grid is taken
        // without another check.
        if (round == 6)
            break;
        bool refined = false;
        // Marks belong to spans, not facets, so the points remain a full grid of rows and columns.
        // One bad facet therefore refines its whole span across the surface.
        TempBlock marks(static_cast<std::size_t>(us + vs));
        if (!marks.ok()) {
            *rc = BSNOMEMORY;
            return;
        }
        double* mu = marks.data();
        double* mv = mu + us;
        std::fill(mu, mu + us + vs, 0.0);
        for (long j = 0; j + 1 < nv; ++j) {
            for (long i = 0; i + 1 < nu; ++i) {
                const double* p00 = P + 3 * (j * nu + i);
                const double* p10 = p00 + 3;
                const double* p01 = P + 3 * ((j + 1) * nu + i);
                const double* p11 = p01 + 3;
                const double um = 0.5 * (up.data()[i] + up.data()[i + 1]);
                const double vm = 0.5 * (vp.data()[j] + vp.data()[j + 1]);
                double q[3], l[3], l2[3], c[3];
                eval(um, vp.data()[j], q);
                Lerp(p00, p10, 0.5, l);
                const bool uBad = Gap(q, l) > 0.5 * tol;
                eval(up.data()[i], vm, q);
                Lerp(p00, p01, 0.5, l);
                const bool vBad = Gap(q, l) > 0.5 * tol;
                eval(um, vm, q);
                Lerp(p00, p10, 0.5, l);
                Lerp(p01, p11, 0.5, l2);
                // Halfway between the midpoints of two opposite edges lies the centre of the
                // bilinear facet. A deviation there cannot be put down to one direction, so it
                // marks both.
                Lerp(l, l2, 0.5, c);
                const bool cBad = Gap(q, c) > 0.5 * tol;
                if (uBad || cBad)
                    mu[SpanOfInterval(uc, us, i)] = 1.0;
                if (vBad || cBad)
                    mv[SpanOfInterval(vc, vs, j)] = 1.0;
            }
        }
        // Doubling waits until all facets are checked, because SpanOfInterval needs the counts the
        // grid was built with. A span at its limit does not count as refined, so it cannot keep
        // the loop going.
        for (int a = 0; a < us; ++a)
            if (mu[a] != 0.0 && uc[a] < kMaxPerSpan) {
                uc[a] = std::min(kMaxPerSpan, 2 * uc[a]);
                refined = true;
            }
        for (int b = 0; b < vs; ++b)
            if (mv[b] != 0.0 && vc[b] < kMaxPerSpan) {
                vc[b] = std::min(kMaxPerSpan, 2 * vc[b]);
                refined = true;
            }
        if (!refined)
            break;
    }
    double* out = static_cast<double*>(BSAllocMemory(static_cast<long>(3 * nu * nv * sizeof(double))));
    if (!out) {
        *rc = BSNOMEMORY;
        return;
    }
    std::copy(pts.data(), pts.data() + 3 * nu * nv, out);
    *uCount = nu;
    *vCount = nv;
    *points = out;
}

}  // extern "C"
