// Per-span power-basis form of a curve: built once per call by the operations that evaluate
// one curve many times, then evaluated by Horner's rule without a span search per point.
#include <algorithm>
#include <cmath>

#include "nurbs_core.h"
#include "splinecore.h"

namespace splinecore {
namespace core {

// Loops whose trip count the order and dimension fix at compile time are unrolled whole, so
// that a span's points stay in registers.
#if defined(__GNUC__)
#  define POWER_UNROLL _Pragma("GCC unroll 16")
#else
#  define POWER_UNROLL
#endif

PowerCurve::~PowerCurve()
{
    if (heap_)
        BSFreeTemp(heap_);
}

namespace {

// Where build writes the spans.
struct SpanArrays {
    double* coef;
    double* a;
    double* b;
    double* ih;
    double* box;  // null: no boxes wanted
};

// Homogeneous pole i of the curve: x·w, y·w, z·w (and w when Dim is 4).
template <int Dim>
inline void loadPole(const CurveView& c, int i, double* to)
{
    for (int d = 0; d < 3; ++d)
        to[d] = c.poles[3 * i + d];
    if (Dim == 4)
        to[3] = c.weights[i];
}

// The real (unweighted) pole i, as the boxes read it.
template <int Dim>
inline void loadPoint(const CurveView& c, int i, double* to)
{
    const double iw = Dim == 4 ? 1.0 / c.weights[i] : 1.0;
    for (int d = 0; d < 3; ++d)
        to[d] = Dim == 4 ? c.poles[3 * i + d] * iw : c.poles[3 * i + d];
}

// The power form of every span by the decomposition into Bezier segments: the poles of a span,
// clamped on the left at its start a (its knot repeated p times), are clamped on the right at
// its end b by inserting b until it is repeated p times; the Bezier points fall out of that
// triangle, and the points it leaves behind are the next span's poles clamped at its own start,
// so that each span costs one triangle of p(p+1)/2 affine steps. Order 0: known only at run
// time.
template <int Order, int Dim>
void convertSpans(const CurveView& c, const SpanArrays& out)
{
    const int order = Order ? Order : c.order;
    const int p = order - 1;
    const int n = c.n;
    const double* U = c.knots;
    double binom[kMaxOrder];  // C(p, j), exact
    binom[0] = 1.0;
    for (int j = 1; j <= p; ++j)
        binom[j] = binom[j - 1] * (p - j + 1) / j;

    int k = p;
    while (!(U[k] < U[k + 1]))
        ++k;
    // R: the current span's poles clamped at its start; X: its real poles, for the box.
    double R[kMaxOrder * Dim], X[kMaxOrder * 3];
    {
        // de Boor's triangle at a on the span's own poles: the last point of each level is a pole
        // clamped at a (for a curve clamped at its start this only copies).
        double d[kMaxOrder * Dim];
        for (int i = 0; i <= p; ++i)
            loadPole<Dim>(c, k - p + i, d + i * Dim);
        const double a = U[k];
        for (int q = 0; q < Dim; ++q)
            R[p * Dim + q] = d[p * Dim + q];
        for (int r = 1; r <= p; ++r) {
            for (int i = p; i >= r; --i) {
                const double lo = U[k - p + i], hi = U[k + i + 1 - r];
                const double al = (a - lo) / (hi - lo), be = 1.0 - al;
                for (int q = 0; q < Dim; ++q)
                    d[i * Dim + q] = al * d[i * Dim + q] + be * d[(i - 1) * Dim + q];
            }
            for (int q = 0; q < Dim; ++q)
                R[(p - r) * Dim + q] = d[p * Dim + q];
        }
    }
    const bool boxes = out.box != nullptr;
    if (boxes)
        for (int i = 0; i <= p; ++i)
            loadPoint<Dim>(c, k - p + i, X + 3 * i);

    for (int s = 0;; ++s) {
        const double a = U[k], b = U[k + 1];
        int next = k + 1;  // the next non-empty span (n past the last), m the multiplicity of b
        while (next < n && !(U[next] < U[next + 1]))
            ++next;
        const int m = next - k;
        out.a[s] = a;
        out.b[s] = b;
        out.ih[s] = 1.0 / (b - a);

        // Level r replaces one more knot by b; the weights depend on the pole alone. The first
        // pole's knot is b itself, so its step only moves the next pole down.
        double w0[kMaxOrder], w1[kMaxOrder];
        if (Order == 0) {  // the loops below, unrolled past a run-time order, read only up to p
            std::fill(w0, w0 + kMaxOrder, 0.0);
            std::fill(w1, w1 + kMaxOrder, 0.0);
        }
        POWER_UNROLL
        for (int i = 1; i < p; ++i) {
            w0[i] = (U[k + i + 1] - b) / (U[k + i + 1] - a);
            w1[i] = 1.0 - w0[i];
        }
        double* cs = out.coef + static_cast<std::size_t>(s) * Dim * order;
        double B[kMaxOrder * Dim];
        POWER_UNROLL
        for (int q = 0; q < Dim; ++q)
            B[q] = R[q];
        POWER_UNROLL
        for (int r = 1; r <= p; ++r) {
            POWER_UNROLL
            for (int q = 0; q < Dim; ++q)
                R[q] = R[Dim + q];
            POWER_UNROLL
            for (int i = 1; i <= p - r; ++i) {
                POWER_UNROLL
                for (int q = 0; q < Dim; ++q)
                    R[i * Dim + q] = w0[i] * R[i * Dim + q] + w1[i] * R[(i + 1) * Dim + q];
            }
            POWER_UNROLL
            for (int q = 0; q < Dim; ++q)
                B[r * Dim + q] = R[q];
        }
        // Bezier to power: coefficient j is C(p, j) times the j-th forward difference.
        POWER_UNROLL
        for (int r = 1; r <= p; ++r) {
            POWER_UNROLL
            for (int i = p; i >= r; --i) {
                POWER_UNROLL
                for (int q = 0; q < Dim; ++q)
                    B[i * Dim + q] -= B[(i - 1) * Dim + q];
            }
        }
        POWER_UNROLL
        for (int j = 0; j <= p; ++j) {
            POWER_UNROLL
            for (int q = 0; q < Dim; ++q)
                cs[j * Dim + q] = B[j * Dim + q] * binom[j];
        }

        if (boxes) {
            double* lo = out.box + 6 * static_cast<std::size_t>(s);
            double* hi = lo + 3;
            double l[3] = {X[0], X[1], X[2]}, h[3] = {X[0], X[1], X[2]};
            POWER_UNROLL
            for (int i = 1; i <= p; ++i) {
                POWER_UNROLL
                for (int q = 0; q < 3; ++q) {
                    l[q] = std::min(l[q], X[3 * i + q]);
                    h[q] = std::max(h[q], X[3 * i + q]);
                }
            }
            for (int q = 0; q < 3; ++q) {
                lo[q] = l[q];
                hi[q] = h[q];
            }
        }
        if (next >= n)
            return;
        // R[i] now holds the pole left by level p - i; from m on they are the next span's poles
        // clamped at b, the rest are the curve's own: m shifts by one place, each taking in the
        // curve's next pole (fixed places keep R in registers).
        for (int t = 1; t <= m; ++t) {
            POWER_UNROLL
            for (int j = 0; j < p * Dim; ++j)
                R[j] = R[j + Dim];
            loadPole<Dim>(c, k + t, R + p * Dim);
            if (boxes) {
                POWER_UNROLL
                for (int j = 0; j < 3 * p; ++j)
                    X[j] = X[j + 3];
                loadPoint<Dim>(c, k + t, X + 3 * p);
            }
        }
        k = next;
    }
}

template <int Dim>
void convertSpansAny(const CurveView& c, const SpanArrays& out)
{
    switch (c.order) {
    case 2:
        convertSpans<2, Dim>(c, out);
        return;
    case 3:
        convertSpans<3, Dim>(c, out);
        return;
    case 4:
        convertSpans<4, Dim>(c, out);
        return;
    default:
        convertSpans<0, Dim>(c, out);
        return;
    }
}

}  // namespace

bool PowerCurve::build(const CurveView& c, bool withBoxes)
{
    view_ = c;
    order_ = c.order;
    dim_ = c.weights ? 4 : 3;
    const int p = c.order - 1;
    const double* U = c.knots;
    int spans = 0;
    for (int k = p; k < c.n; ++k) {
        if (U[k] < U[k + 1])
            ++spans;
    }
    const std::size_t need = static_cast<std::size_t>(spans) * (static_cast<std::size_t>(dim_) * order_ + 12);
    double* block = stack_;
    if (need > static_cast<std::size_t>(kStack)) {
        heap_ = static_cast<double*>(BSAllocTemp(static_cast<long>(need * sizeof(double))));
        if (!heap_)
            return false;
        block = heap_;
    }
    coef_ = block;
    a_ = coef_ + static_cast<std::size_t>(spans) * dim_ * order_;
    b_ = a_ + spans;
    box_ = b_ + spans;
    ih_ = box_ + 6 * static_cast<std::size_t>(spans);
    grid_ = ih_ + spans;  // 2 * spans cells
    spans_ = spans;

    const SpanArrays out{coef_, a_, b_, ih_, withBoxes ? box_ : nullptr};
    if (dim_ == 3)
        convertSpansAny<3>(c, out);
    else
        convertSpansAny<4>(c, out);

    // A uniform grid over the domain names the span at each cell's start, so finding the span
    // of a parameter is one lookup and a short walk.
    cells_ = 2 * spans;
    cellScale_ = cells_ / (b_[spans - 1] - a_[0]);
    for (int g = 0, sp = 0; g < cells_; ++g) {
        const double u = a_[0] + g / cellScale_;
        while (sp + 1 < spans && a_[sp + 1] <= u)
            ++sp;
        grid_[g] = sp;
    }
    return true;
}

int PowerCurve::spanOf(double u) const
{
    // Largest s with a[s] <= u (0 below the first, the last beyond the end).
    const double f = (u - a_[0]) * cellScale_;
    if (!(f > 0.0))
        return 0;
    if (f >= cells_)
        return spans_ - 1;
    int s = static_cast<int>(grid_[static_cast<int>(f)]);
    while (s + 1 < spans_ && a_[s + 1] <= u)
        ++s;
    return s;
}

namespace {

// Position and derivatives up to Nd (0 or 2) of one span at local t, with order and dimension
// fixed at compile time (Order 0: known only at run time) so that the coordinates run side by
// side.
template <int Order, int Dim, int Nd>
inline void evalSpan(const double* cs, int orderRun, double t, double ih, double* out)
{
    const int p = (Order ? Order : orderRun) - 1;
    double h[3][Dim];
    POWER_UNROLL
    for (int d = 0; d < Dim; ++d) {
        double v = cs[p * Dim + d], d1 = 0.0, d2 = 0.0;
        if (Nd == 0) {
            POWER_UNROLL
            for (int j = p - 1; j >= 0; --j)
                v = v * t + cs[j * Dim + d];
        } else {
            POWER_UNROLL
            for (int j = p - 1; j >= 0; --j) {
                d2 = d2 * t + d1;
                d1 = d1 * t + v;
                v = v * t + cs[j * Dim + d];
            }
        }
        h[0][d] = v;
        h[1][d] = d1 * ih;
        h[2][d] = 2.0 * d2 * ih * ih;
    }
    if (Dim == 3) {
        POWER_UNROLL
        for (int j = 0; j <= Nd; ++j)
            for (int d = 0; d < 3; ++d)
                out[3 * j + d] = h[j][d];
        return;
    }
    const int w = Dim - 1;
    const double iw = 1.0 / h[0][w];
    for (int d = 0; d < 3; ++d)
        out[d] = h[0][d] * iw;
    if (Nd >= 2) {
        for (int d = 0; d < 3; ++d)
            out[3 + d] = (h[1][d] - h[1][w] * out[d]) * iw;
        for (int d = 0; d < 3; ++d)
            out[6 + d] = (h[2][d] - 2.0 * h[1][w] * out[3 + d] - h[2][w] * out[d]) * iw;
    }
}

template <int Dim, int Nd>
inline void evalSpanAny(const double* cs, int order, double t, double ih, double* out)
{
    switch (order) {
    case 2:
        evalSpan<2, Dim, Nd>(cs, order, t, ih, out);
        return;
    case 3:
        evalSpan<3, Dim, Nd>(cs, order, t, ih, out);
        return;
    case 4:
        evalSpan<4, Dim, Nd>(cs, order, t, ih, out);
        return;
    default:
        evalSpan<0, Dim, Nd>(cs, order, t, ih, out);
        return;
    }
}

}  // namespace

void PowerCurve::eval(int s, double u, int nd, double* out) const
{
    const double ih = ih_[s];
    const double t = (u - a_[s]) * ih;
    if (nd == 1) {
        evalD1(s, t, ih, out);
        return;
    }
    const double* cs = coef_ + static_cast<std::size_t>(s) * dim_ * order_;
    if (nd == 0) {
        if (dim_ == 3)
            evalSpanAny<3, 0>(cs, order_, t, ih, out);
        else
            evalSpanAny<4, 0>(cs, order_, t, ih, out);
    } else if (dim_ == 3) {
        evalSpanAny<3, 2>(cs, order_, t, ih, out);
    } else {
        evalSpanAny<4, 2>(cs, order_, t, ih, out);
    }
}

namespace {

// C(i, j) / C(p, j), the weights that turn power coefficients back into Bezier points, for
// every degree p; made once.
struct BezierWeights {
    double w[kMaxOrder][kMaxOrder][kMaxOrder];  // [p][i][j]
    BezierWeights()
    {
        double bin[kMaxOrder][kMaxOrder];
        for (int a = 0; a < kMaxOrder; ++a) {
            bin[a][0] = bin[a][a] = 1.0;
            for (int b = 1; b < a; ++b)
                bin[a][b] = bin[a - 1][b - 1] + bin[a - 1][b];
        }
        for (int p = 0; p < kMaxOrder; ++p)
            for (int i = 0; i <= p; ++i)
                for (int j = 0; j <= i; ++j)
                    w[p][i][j] = bin[i][j] / bin[p][j];
    }
};

const BezierWeights& bezierWeights()
{
    static const BezierWeights table;
    return table;
}

}  // namespace

void PowerCurve::bezier(int s, double* out) const
{
    const int p = order_ - 1;
    const double* cs = coef_ + static_cast<std::size_t>(s) * dim_ * order_;
    const auto& w = bezierWeights().w[p];
    for (int i = 0; i <= p; ++i) {
        for (int d = 0; d < dim_; ++d) {
            double v = 0.0;
            for (int j = 0; j <= i; ++j)
                v += w[i][j] * cs[j * dim_ + d];
            out[i * dim_ + d] = v;
        }
    }
}

// Horner's rule for value and first derivative, the coordinates side by side (the
// coefficients of one power lie together, so the inner loop vectorises); Order 0 means the
// order is only known at run time.
template <int Order, int Dim>
static inline void hornerD1(const double* cs, int orderRun, double t, double ih, double* out)
{
    const int p = (Order ? Order : orderRun) - 1;
    double v[Dim], d[Dim];
    for (int k = 0; k < Dim; ++k) {
        v[k] = cs[p * Dim + k];
        d[k] = 0.0;
    }
    // Unrolled whole when the order is known, so that v and d live in registers.
#if defined(__GNUC__)
#  pragma GCC unroll 16
#endif
    for (int j = p - 1; j >= 0; --j) {
        for (int k = 0; k < Dim; ++k) {
            d[k] = d[k] * t + v[k];
            v[k] = v[k] * t + cs[j * Dim + k];
        }
    }
    if (Dim == 3) {
        out[0] = v[0];
        out[1] = v[1];
        out[2] = v[2];
        out[3] = d[0] * ih;
        out[4] = d[1] * ih;
        out[5] = d[2] * ih;
        return;
    }
    const double iw = 1.0 / v[Dim - 1];
    const double dw = d[Dim - 1] * ih;
    for (int k = 0; k < 3; ++k) {
        out[k] = v[k] * iw;
        out[3 + k] = (d[k] * ih - dw * out[k]) * iw;
    }
}

template <int Dim>
static inline void hornerD1Any(const double* cs, int order, double t, double ih, double* out)
{
    switch (order) {
    case 2:
        hornerD1<2, Dim>(cs, order, t, ih, out);
        return;
    case 3:
        hornerD1<3, Dim>(cs, order, t, ih, out);
        return;
    case 4:
        hornerD1<4, Dim>(cs, order, t, ih, out);
        return;
    default:
        hornerD1<0, Dim>(cs, order, t, ih, out);
        return;
    }
}

// The loop of evalMany for first derivatives, with order and dimension fixed at compile time
// (Order 0: known only at run time).
template <int Order, int Dim>
static void manyD1(const double* coef, const double* a, const double* b, const double* ih, int order,
                   const PowerCurve& pc, long count, const double* u, double* out)
{
    int s = pc.spanOf(u[0]);
    for (long i = 0; i < count; ++i) {
        const double x = u[i];
        if (!(x >= a[s] && x < b[s]))
            s = pc.spanOf(x);
        const double* cs = coef + static_cast<std::size_t>(s) * Dim * order;
        hornerD1<Order, Dim>(cs, order, (x - a[s]) * ih[s], ih[s], out + 6 * i);
    }
}

template <int Dim>
static void manyD1Any(const double* coef, const double* a, const double* b, const double* ih, int order,
                      const PowerCurve& pc, long count, const double* u, double* out)
{
    switch (order) {
    case 2:
        manyD1<2, Dim>(coef, a, b, ih, order, pc, count, u, out);
        return;
    case 3:
        manyD1<3, Dim>(coef, a, b, ih, order, pc, count, u, out);
        return;
    case 4:
        manyD1<4, Dim>(coef, a, b, ih, order, pc, count, u, out);
        return;
    default:
        manyD1<0, Dim>(coef, a, b, ih, order, pc, count, u, out);
        return;
    }
}

void PowerCurve::evalMany(long count, const double* u, int nd, double* out) const
{
    if (count <= 0)
        return;
    if (nd == 1) {
        if (dim_ == 3)
            manyD1Any<3>(coef_, a_, b_, ih_, order_, *this, count, u, out);
        else
            manyD1Any<4>(coef_, a_, b_, ih_, order_, *this, count, u, out);
        return;
    }
    const int stride = 3 * (nd + 1);
    int s = spanOf(u[0]);
    for (long i = 0; i < count; ++i) {
        if (!(u[i] >= a_[s] && u[i] < b_[s]))
            s = spanOf(u[i]);
        eval(s, u[i], nd, out + i * stride);
    }
}

void PowerCurve::evalD1(int s, double t, double ih, double* out) const
{
    const double* cs = coef_ + static_cast<std::size_t>(s) * dim_ * order_;
    if (dim_ == 3)
        hornerD1Any<3>(cs, order_, t, ih, out);
    else
        hornerD1Any<4>(cs, order_, t, ih, out);
}

double PowerCurve::speed(int s, double u) const
{
    double r[6];
    eval(s, u, 1, r);
    return std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
}

}  // namespace core
}  // namespace splinecore
