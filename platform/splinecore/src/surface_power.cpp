// Per-patch power form of a surface: built once by the calls that evaluate one surface many
// times (grids, point lists, chord-height points), then evaluated by nested Horner's rule
// with no span search beyond a binary search of the breaks.
#include <algorithm>

#include "surface_core.h"

namespace splinecore {
namespace surf {

// Turns each nonempty span of a surface into polynomial coefficients in local parameters that run
// from 0 to 1, so that later evaluations need no basis functions. PowerSurface::build lays the
// coefficients and the span breaks out in one block, either stack_ or scratch kept in heap_, which
// the destructor releases. It must succeed before eval, which finds the patch with spanOf and
// hands its coefficients to PatchEval. PatchPower and PatchEval share one layout, with the v power
// running fastest.
PowerSurface::~PowerSurface()
{
    if (heap_)
        BSFreeTemp(heap_);
}

namespace {

// Power-basis matrix of the span starting at knot index k: M[a][i] = h^a / a! * N_i^(a)(U[k]).
void SpanMatrix(const double* U, int k, int p, double* M)
{
    double ders[kMaxOrder * kMaxOrder];
    core::basisDerivs(U, k, p, U[k], p, ders);
    const double h = U[k + 1] - U[k];
    // The factor h^a / a! turns derivatives in u into coefficients of t = (u - U[k]) / h. For h =
    // 2 it runs 1, 2, 2, 4/3.
    double scale = 1.0;
    for (int a = 0; a <= p; ++a) {
        for (int i = 0; i <= p; ++i)
            M[a * (p + 1) + i] = ders[a * (p + 1) + i] * scale;
        scale *= h / (a + 1);
    }
}

// Applies the same test as the loops in build, so the storage reserved matches the patches
// written.
int CountSpans(const double* U, int order, int n)
{
    int spans = 0;
    for (int k = order - 1; k < n; ++k)
        spans += U[k] < U[k + 1];
    return spans;
}

}  // namespace

// Applies the v matrix first and the u matrix second. For a bicubic patch that takes 64 + 64
// products per coordinate, where the direct double sum takes 256. Both spans must be nonempty.
void PatchPower(const SurfaceView& s, int ku, int kv, double* C)
{
    const int p = s.uOrder - 1, q = s.vOrder - 1, dim = s.weights ? 4 : 3;
    double Mu[kMaxOrder * kMaxOrder], Mv[kMaxOrder * kMaxOrder];
    double T[kMaxOrder * kMaxOrder * 4];
    SpanMatrix(s.uKnots, ku, p, Mu);
    SpanMatrix(s.vKnots, kv, q, Mv);
    // T[i][jj] = sum_j Mv[jj][j] Pw(ku - p + i, kv - q + j).
    for (int i = 0; i <= p; ++i) {
        for (int jj = 0; jj <= q; ++jj) {
            double r[4] = {0, 0, 0, 0};
            for (int j = 0; j <= q; ++j) {
                const double m = Mv[jj * (q + 1) + j];
                const std::size_t idx = static_cast<std::size_t>(kv - q + j) * s.nu + (ku - p + i);
                r[0] += m * s.poles[3 * idx];
                r[1] += m * s.poles[3 * idx + 1];
                r[2] += m * s.poles[3 * idx + 2];
                if (s.weights)
                    r[3] += m * s.weights[idx];
            }
            // T keeps a stride of 4 whatever dim is, while C is packed by dim.
            for (int d = 0; d < dim; ++d)
                T[(i * (q + 1) + jj) * 4 + d] = r[d];
        }
    }
    for (int ii = 0; ii <= p; ++ii) {
        for (int jj = 0; jj <= q; ++jj) {
            for (int d = 0; d < dim; ++d) {
                double r = 0.0;
                for (int i = 0; i <= p; ++i)
                    r += Mu[ii * (p + 1) + i] * T[(i * (q + 1) + jj) * 4 + d];
                C[(ii * (q + 1) + jj) * dim + d] = r;
            }
        }
    }
}

bool PowerSurface::build(const SurfaceView& s)
{
    uOrder_ = s.uOrder;
    vOrder_ = s.vOrder;
    dim_ = s.weights ? 4 : 3;
    const int p = s.uOrder - 1, q = s.vOrder - 1;
    us_ = CountSpans(s.uKnots, s.uOrder, s.nu);
    vs_ = CountSpans(s.vKnots, s.vOrder, s.nv);
    const std::size_t per = static_cast<std::size_t>(uOrder_) * vOrder_ * dim_;
    // The breaks need one more entry than the spans in each direction. A bicubic surface without
    // weights and with 2 x 3 spans takes 6 * 48 + 7 = 295 doubles, with ua_ at 288 and va_ at 291.
    const std::size_t need = static_cast<std::size_t>(us_) * vs_ * per + us_ + vs_ + 2;
    double* block = stack_;
    if (need > static_cast<std::size_t>(kStack)) {
        heap_ = static_cast<double*>(BSAllocTemp(static_cast<long>(need * sizeof(double))));
        if (!heap_)
            return false;
        block = heap_;
    }
    coef_ = block;
    ua_ = coef_ + static_cast<std::size_t>(us_) * vs_ * per;
    va_ = ua_ + us_ + 1;
    int a = 0;
    for (int ku = p; ku < s.nu; ++ku) {
        if (!(s.uKnots[ku] < s.uKnots[ku + 1]))
            continue;
        // Skipped spans have zero length, so the end written here equals the start of the next
        // nonempty span, and the last end stays as the closing break.
        ua_[a] = s.uKnots[ku];
        ua_[a + 1] = s.uKnots[ku + 1];
        int b = 0;
        for (int kv = q; kv < s.nv; ++kv) {
            if (!(s.vKnots[kv] < s.vKnots[kv + 1]))
                continue;
            va_[b] = s.vKnots[kv];
            va_[b + 1] = s.vKnots[kv + 1];
            PatchPower(s, ku, kv, coef_ + (static_cast<std::size_t>(a) * vs_ + b) * per);
            ++b;
        }
        ++a;
    }
    return true;
}

int PowerSurface::spanOf(const double* breaks, int spans, double x) const
{
    // Largest a with breaks[a] <= x, kept in [0, spans - 1] (ends continue their patches).
    const int a = static_cast<int>(std::upper_bound(breaks + 1, breaks + spans, x) - (breaks + 1));
    return a;
}

void PowerSurface::eval(double u, double v, int nd, double* out) const
{
    const int a = spanOf(ua_, us_, u), b = spanOf(va_, vs_, v);
    const std::size_t per = static_cast<std::size_t>(uOrder_) * vOrder_ * dim_;
    PatchEval(coef_ + (static_cast<std::size_t>(a) * vs_ + b) * per, uOrder_, vOrder_, dim_, ua_[a], ua_[a + 1], va_[b],
              va_[b + 1], u, v, nd, out);
}

// Writes 3 doubles for nd = 0 and 9 for nd of 1 or more: the point, then the u and v partials. The
// span must have nonzero length both ways.
void PatchEval(const double* C, int uOrder, int vOrder, int D, double u0, double u1, double v0, double v1, double u,
               double v, int nd, double* out)
{
    const double ihu = 1.0 / (u1 - u0), ihv = 1.0 / (v1 - v0);
    const double t = (u - u0) * ihu, s = (v - v0) * ihv;
    const int p = uOrder - 1, q = vOrder - 1;
    double P[4] = {0, 0, 0, 0}, Pt[4] = {0, 0, 0, 0}, Ps[4] = {0, 0, 0, 0};
    for (int i = p; i >= 0; --i) {
        // V_i(s) and its s derivative by Horner's rule over the v powers.
        const double* row = C + static_cast<std::size_t>(i) * vOrder * D;
        double V[4], dV[4] = {0, 0, 0, 0};
        for (int d = 0; d < D; ++d)
            V[d] = row[q * D + d];
        for (int j = q - 1; j >= 0; --j) {
            for (int d = 0; d < D; ++d) {
                // The derivative is updated first because it needs the value from before this
                // step. For 1 + 2s + 3s^2 at s = 2, V runs 3, 8, 17 and dV runs 0, 3, 14.
                dV[d] = dV[d] * s + V[d];
                V[d] = V[d] * s + row[j * D + d];
            }
        }
        for (int d = 0; d < D; ++d) {
            Pt[d] = Pt[d] * t + P[d];
            P[d] = P[d] * t + V[d];
            Ps[d] = Ps[d] * t + dV[d];
        }
    }
    if (D == 3) {
        for (int d = 0; d < 3; ++d)
            out[d] = P[d];
        if (nd >= 1) {
            for (int d = 0; d < 3; ++d) {
                // Pt and Ps are derivatives in the local parameters, so dividing by the span
                // lengths gives those in u and v.
                out[3 + d] = Pt[d] * ihu;
                out[6 + d] = Ps[d] * ihv;
            }
        }
        return;
    }
    const double iw = 1.0 / P[3];
    for (int d = 0; d < 3; ++d)
        out[d] = P[d] * iw;
    if (nd >= 1) {
        const double wt = Pt[3] * ihu, ws = Ps[3] * ihv;
        for (int d = 0; d < 3; ++d) {
            // This is the quotient rule with the finished point in out, which must therefore be
            // computed first. With P = 6, w = 2, Pu = 4 and wu = 1, the point is 3 and the partial
            // (4 - 3) / 2 = 0.5.
            out[3 + d] = (Pt[d] * ihu - wt * out[d]) * iw;
            out[6 + d] = (Ps[d] * ihv - ws * out[d]) * iw;
        }
    }
}

}  // namespace surf
}  // namespace splinecore
