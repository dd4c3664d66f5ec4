// Span search, basis functions with derivatives and point evaluation on plain arrays.
#include "nurbs_core.h"

#include <cmath>

#include "splinecore.h"

namespace splinecore {
namespace core {

bool validView(const CurveView& c)
{
    if (c.order < 2 || c.order > kMaxOrder || c.n < c.order || c.n > BS_MAX_POLES)
        return false;
    if (!c.poles || !c.knots)
        return false;
    return c.last() > c.first();  // also refuses NaN
}


int findSpan(const CurveView& c, double u)
{
    const int p = c.order - 1;
    const double* U = c.knots;
    if (u >= U[c.n]) {
        int k = c.n - 1;
        while (k > p && U[k] == U[k + 1])
            --k;
        return k;
    }
    if (u <= U[p]) {
        int k = p;
        while (k < c.n - 1 && U[k] == U[k + 1])
            ++k;
        return k;
    }
    // Largest k in [p, n-1] with U[k] <= u. Knots are mostly spread evenly enough that the
    // span at u's share of the domain is at most a step or two away; otherwise halving
    // without data-dependent branches (random parameters make a branchy search mispredict).
    const int spans = c.n - p;
    int g = p + static_cast<int>((u - U[p]) / (U[c.n] - U[p]) * spans);
    g = g < p ? p : (g > c.n - 1 ? c.n - 1 : g);
    if (U[g] <= u && u < U[g + 1])
        return g;
    if (g + 1 < c.n && U[g + 1] <= u && u < U[g + 2])
        return g + 1;
    if (g > p && U[g - 1] <= u && u < U[g])
        return g - 1;
    int base = p, len = spans;
    while (len > 1) {
        const int half = len >> 1;
        base = U[base + half] <= u ? base + half : base;
        len -= half;
    }
    return base;
}

void basisDerivs(const double* U, int k, int p, double u, int nd, double* ders)
{
    // ndu holds the basis functions above its diagonal; below it, the knot differences, kept
    // as reciprocals (inv) so the derivative loop multiplies instead of dividing again.
    double ndu[kMaxOrder][kMaxOrder];
    double inv[kMaxOrder][kMaxOrder];
    double left[kMaxOrder], right[kMaxOrder];
    double a[2][kMaxOrder];
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[k + 1 - j];
        right[j] = U[k + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
            inv[j][r] = 1.0 / ndu[j][r];
            const double temp = ndu[r][j - 1] * inv[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j)
        ders[j] = ndu[j][p];
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int kk = 1; kk <= nd; ++kk) {
            double d = 0.0;
            const int rk = r - kk, pk = p - kk;
            if (r >= kk) {
                a[s2][0] = a[s1][0] * inv[pk + 1][rk];
                d = a[s2][0] * ndu[rk][pk];
            }
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? kk - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) * inv[pk + 1][rk + j];
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][kk] = -a[s1][kk - 1] * inv[pk + 1][r];
                d += a[s2][kk] * ndu[r][pk];
            }
            ders[kk * (p + 1) + r] = d;
            const int t = s1;
            s1 = s2;
            s2 = t;
        }
    }
    double f = p;
    for (int kk = 1; kk <= nd; ++kk) {
        for (int j = 0; j <= p; ++j)
            ders[kk * (p + 1) + j] *= f;
        f *= (p - kk);
    }
}

void rationalDerivs(const double* a, const double* w, int nd, double* out)
{
    // Binomial coefficients row by row; nd is at most kMaxDerivs.
    double binom[kMaxOrder + 1];
    for (int k = 0; k <= nd; ++k) {
        binom[k] = 1.0;
        for (int i = k - 1; i > 0; --i)
            binom[i] += binom[i - 1];
        for (int d = 0; d < 3; ++d) {
            double v = a[3 * k + d];
            for (int i = 1; i <= k; ++i)
                v -= binom[i] * w[i] * out[3 * (k - i) + d];
            out[3 * k + d] = v / w[0];
        }
    }
}

void evalDerivs(const CurveView& c, double u, int nd, double* out)
{
    const int p = c.order - 1;
    const int k = findSpan(c, u);
    const int du = nd < p ? nd : p;
    double ders[kMaxOrder * kMaxOrder];
    basisDerivs(c.knots, k, p, u, du, ders);
    double a[3 * (kMaxDerivs + 1)];
    double w[kMaxDerivs + 1];
    for (int j = 0; j <= nd; ++j) {
        a[3 * j] = a[3 * j + 1] = a[3 * j + 2] = 0.0;
        w[j] = 0.0;
    }
    const double* P = c.poles + 3 * (k - p);
    const double* W = c.weights ? c.weights + (k - p) : nullptr;
    for (int j = 0; j <= du; ++j) {
        const double* N = ders + j * (p + 1);
        double x = 0, y = 0, z = 0, ww = 0;
        for (int i = 0; i <= p; ++i) {
            x += N[i] * P[3 * i];
            y += N[i] * P[3 * i + 1];
            z += N[i] * P[3 * i + 2];
            if (W)
                ww += N[i] * W[i];
        }
        a[3 * j] = x;
        a[3 * j + 1] = y;
        a[3 * j + 2] = z;
        w[j] = ww;
    }
    if (!W) {
        for (int j = 0; j < 3 * (nd + 1); ++j)
            out[j] = a[j];
        return;
    }
    rationalDerivs(a, w, nd, out);
}

namespace {

// Position and first derivative in span k, degree P known at compile time (so the triangular
// scheme unrolls) or given at run time (P = 0 and p).
template <int P>
inline void pointD1InSpan(const CurveView& c, int k, int pRun, double u, double* out)
{
    const int p = P ? P : pRun;
    constexpr int M = P ? P + 1 : kMaxOrder;  // small fixed arrays stay in registers
    const double* U = c.knots;
    // The denominators are knot differences, independent of u and of each other: taking all
    // their reciprocals first keeps the divisions off the scheme's dependency chain.
    double inv[M][M];
    for (int j = 1; j <= p; ++j)
        for (int r = 0; r < j; ++r)
            inv[j][r] = 1.0 / (U[k + r + 1] - U[k + 1 - j + r]);
    double N[M], left[M], right[M];
    N[0] = 1.0;
    // Basis of degree p - 1 by the triangular scheme.
    for (int j = 1; j < p; ++j) {
        left[j] = u - U[k + 1 - j];
        right[j] = U[k + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double temp = N[r] * inv[j][r];
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
    // Last step: degree p values and their derivatives from the same quotients.
    double Np[M], dN[M];
    left[p] = u - U[k + 1 - p];
    right[p] = U[k + p] - u;
    double saved = 0.0, prev = 0.0;
    for (int r = 0; r < p; ++r) {
        const double temp = N[r] * inv[p][r];
        Np[r] = saved + right[r + 1] * temp;
        saved = left[p - r] * temp;
        dN[r] = p * (prev - temp);
        prev = temp;
    }
    Np[p] = saved;
    dN[p] = p * prev;

    const double* P3 = c.poles + 3 * (k - p);
    double x = 0, y = 0, z = 0, dx = 0, dy = 0, dz = 0;
    if (!c.weights) {
        for (int i = 0; i <= p; ++i) {
            const double n0 = Np[i], n1 = dN[i];
            x += n0 * P3[3 * i];
            y += n0 * P3[3 * i + 1];
            z += n0 * P3[3 * i + 2];
            dx += n1 * P3[3 * i];
            dy += n1 * P3[3 * i + 1];
            dz += n1 * P3[3 * i + 2];
        }
        out[0] = x;
        out[1] = y;
        out[2] = z;
        out[3] = dx;
        out[4] = dy;
        out[5] = dz;
        return;
    }
    const double* W = c.weights + (k - p);
    double w = 0, dw = 0;
    for (int i = 0; i <= p; ++i) {
        const double n0 = Np[i], n1 = dN[i];
        x += n0 * P3[3 * i];
        y += n0 * P3[3 * i + 1];
        z += n0 * P3[3 * i + 2];
        dx += n1 * P3[3 * i];
        dy += n1 * P3[3 * i + 1];
        dz += n1 * P3[3 * i + 2];
        w += n0 * W[i];
        dw += n1 * W[i];
    }
    const double iw = 1.0 / w;
    out[0] = x * iw;
    out[1] = y * iw;
    out[2] = z * iw;
    out[3] = (dx - dw * out[0]) * iw;
    out[4] = (dy - dw * out[1]) * iw;
    out[5] = (dz - dw * out[2]) * iw;
}

}  // namespace

void evalPointD1(const CurveView& c, double u, double* out)
{
    const int p = c.order - 1;
    const int k = findSpan(c, u);
    switch (p) {
    case 1:
        pointD1InSpan<1>(c, k, p, u, out);
        return;
    case 2:
        pointD1InSpan<2>(c, k, p, u, out);
        return;
    case 3:
        pointD1InSpan<3>(c, k, p, u, out);
        return;
    case 4:
        pointD1InSpan<4>(c, k, p, u, out);
        return;
    case 5:
        pointD1InSpan<5>(c, k, p, u, out);
        return;
    default:
        pointD1InSpan<0>(c, k, p, u, out);
        return;
    }
}

}  // namespace core
}  // namespace splinecore
