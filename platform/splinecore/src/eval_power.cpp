// Per-span power-basis form of a curve: built once per call by the operations that evaluate
// one curve many times, then evaluated by Horner's rule without a span search per point.
#include <algorithm>
#include <cmath>

#include "nurbs_core.h"
#include "splinecore.h"

namespace splinecore {
namespace core {

PowerCurve::~PowerCurve()
{
    if (heap_)
        BSFreeTemp(heap_);
}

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

    double ders[kMaxOrder * kMaxOrder];
    double fact[kMaxOrder];
    fact[0] = 1.0;
    for (int j = 1; j < kMaxOrder; ++j)
        fact[j] = fact[j - 1] * j;
    int s = 0;
    for (int k = p; k < c.n; ++k) {
        if (!(U[k] < U[k + 1]))
            continue;
        const double a = U[k], b = U[k + 1], h = b - a;
        a_[s] = a;
        b_[s] = b;
        ih_[s] = 1.0 / h;
        basisDerivs(U, k, p, a, p, ders);
        double* cs = coef_ + static_cast<std::size_t>(s) * dim_ * order_;
        double hp[kMaxOrder * 4];  // the span's homogeneous poles side by side
        for (int i = 0; i <= p; ++i) {
            const int idx = k - p + i;
            for (int d = 0; d < 3; ++d)
                hp[i * dim_ + d] = c.poles[3 * idx + d];
            if (dim_ == 4)
                hp[i * 4 + 3] = c.weights[idx];
        }
        double hj = 1.0;
        for (int j = 0; j <= p; ++j) {
            const double* N = ders + j * (p + 1);
            const double scale = hj / fact[j];
            double v[4] = {0, 0, 0, 0};
            for (int i = 0; i <= p; ++i)
                for (int d = 0; d < dim_; ++d)
                    v[d] += N[i] * hp[i * dim_ + d];
            for (int d = 0; d < dim_; ++d)
                cs[j * dim_ + d] = v[d] * scale;
            hj *= h;
        }
        if (!withBoxes) {
            ++s;
            continue;
        }
        double* lo = box_ + 6 * s;
        double* hi = lo + 3;
        for (int d = 0; d < 3; ++d) {
            lo[d] = INFINITY;
            hi[d] = -INFINITY;
        }
        for (int i = 0; i <= p; ++i) {
            const int idx = k - p + i;
            const double iw = c.weights ? 1.0 / c.weights[idx] : 1.0;
            for (int d = 0; d < 3; ++d) {
                const double v = c.poles[3 * idx + d] * iw;
                lo[d] = std::min(lo[d], v);
                hi[d] = std::max(hi[d], v);
            }
        }
        ++s;
    }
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

void PowerCurve::eval(int s, double u, int nd, double* out) const
{
    const double ih = ih_[s];
    const double t = (u - a_[s]) * ih;
    if (nd == 1) {
        evalD1(s, t, ih, out);
        return;
    }
    const double* cs = coef_ + static_cast<std::size_t>(s) * dim_ * order_;
    const int p = order_ - 1;
    double h[3][4];
    for (int d = 0; d < dim_; ++d) {
        double v = cs[p * dim_ + d], d1 = 0.0, d2 = 0.0;
        if (nd == 0) {
            for (int j = p - 1; j >= 0; --j)
                v = v * t + cs[j * dim_ + d];
        } else {
            for (int j = p - 1; j >= 0; --j) {
                d2 = d2 * t + d1;
                d1 = d1 * t + v;
                v = v * t + cs[j * dim_ + d];
            }
        }
        h[0][d] = v;
        h[1][d] = d1 * ih;
        h[2][d] = 2.0 * d2 * ih * ih;
    }
    if (dim_ == 3) {
        for (int j = 0; j <= nd; ++j)
            for (int d = 0; d < 3; ++d)
                out[3 * j + d] = h[j][d];
        return;
    }
    const double iw = 1.0 / h[0][3];
    for (int d = 0; d < 3; ++d)
        out[d] = h[0][d] * iw;
    if (nd >= 1)
        for (int d = 0; d < 3; ++d)
            out[3 + d] = (h[1][d] - h[1][3] * out[d]) * iw;
    if (nd >= 2)
        for (int d = 0; d < 3; ++d)
            out[6 + d] = (h[2][d] - 2.0 * h[1][3] * out[3 + d] - h[2][3] * out[d]) * iw;
}

void PowerCurve::bezier(int s, double* out) const
{
    const int p = order_ - 1;
    const double* cs = coef_ + static_cast<std::size_t>(s) * dim_ * order_;
    double bin[kMaxOrder][kMaxOrder];
    for (int a = 0; a <= p; ++a) {
        bin[a][0] = bin[a][a] = 1.0;
        for (int b = 1; b < a; ++b)
            bin[a][b] = bin[a - 1][b - 1] + bin[a - 1][b];
    }
    for (int i = 0; i <= p; ++i) {
        for (int d = 0; d < dim_; ++d) {
            double v = 0.0;
            for (int j = 0; j <= i; ++j)
                v += bin[i][j] / bin[p][j] * cs[j * dim_ + d];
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
