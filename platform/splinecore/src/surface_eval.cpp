// Point questions of a surface: position and partial derivatives, the unit normal, the foot
// of a point on a tangent plane, and evaluation at many parameters through the per-patch
// power form.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "surface_core.h"

namespace splinecore {
namespace surf {

void Evaluate(const SurfaceView& s, double u, double v, int nd, double* out)
{
    const int p = s.uOrder - 1, q = s.vOrder - 1;
    const int ku = core::findSpan(s.uView(), u);
    const int kv = core::findSpan(s.vView(), v);
    const int du = std::min(nd, p), dv = std::min(nd, q);
    double Nu[kMaxOrder * kMaxOrder], Nv[kMaxOrder * kMaxOrder];
    core::basisDerivs(s.uKnots, ku, p, u, du, Nu);
    core::basisDerivs(s.vKnots, kv, q, v, dv, Nv);
    // Homogeneous derivatives A(k, l) and w(k, l) for k + l <= nd, indexed k * 3 + l.
    double A[9][3] = {};
    double W[9] = {};
    for (int l = 0; l <= dv; ++l) {
        // Row sums along v first: T_i = sum_j Nv(l, j) Pw(i, j).
        double T[kMaxOrder][4];
        for (int i = 0; i <= p; ++i) {
            double x = 0, y = 0, z = 0, w = 0;
            for (int j = 0; j <= q; ++j) {
                const double b = Nv[l * (q + 1) + j];
                const std::size_t idx = static_cast<std::size_t>(kv - q + j) * s.nu + (ku - p + i);
                x += b * s.poles[3 * idx];
                y += b * s.poles[3 * idx + 1];
                z += b * s.poles[3 * idx + 2];
                w += b * (s.weights ? s.weights[idx] : 0.0);
            }
            T[i][0] = x;
            T[i][1] = y;
            T[i][2] = z;
            T[i][3] = w;
        }
        for (int k = 0; k <= du && k + l <= nd; ++k) {
            double r[4] = {0, 0, 0, 0};
            for (int i = 0; i <= p; ++i) {
                const double a = Nu[k * (p + 1) + i];
                for (int d = 0; d < 4; ++d)
                    r[d] += a * T[i][d];
            }
            A[k * 3 + l][0] = r[0];
            A[k * 3 + l][1] = r[1];
            A[k * 3 + l][2] = r[2];
            W[k * 3 + l] = r[3];
        }
    }
    // Output order: (0,0), (1,0), (0,1), (2,0), (1,1), (0,2).
    static const int kOrder[6][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}};
    const int m = nd == 0 ? 1 : (nd == 1 ? 3 : 6);
    if (!s.weights) {
        for (int e = 0; e < m; ++e)
            for (int d = 0; d < 3; ++d)
                out[3 * e + d] = A[kOrder[e][0] * 3 + kOrder[e][1]][d];
        return;
    }
    const double iw = 1.0 / W[0];
    double S[9][3];
    for (int d = 0; d < 3; ++d)
        S[0][d] = A[0][d] * iw;
    if (nd >= 1) {
        for (int d = 0; d < 3; ++d) {
            S[3][d] = (A[3][d] - W[3] * S[0][d]) * iw;
            S[1][d] = (A[1][d] - W[1] * S[0][d]) * iw;
        }
    }
    if (nd >= 2) {
        for (int d = 0; d < 3; ++d) {
            S[6][d] = (A[6][d] - 2.0 * W[3] * S[3][d] - W[6] * S[0][d]) * iw;
            S[4][d] = (A[4][d] - W[3] * S[1][d] - W[1] * S[3][d] - W[4] * S[0][d]) * iw;
            S[2][d] = (A[2][d] - 2.0 * W[1] * S[1][d] - W[2] * S[0][d]) * iw;
        }
    }
    for (int e = 0; e < m; ++e)
        for (int d = 0; d < 3; ++d)
            out[3 * e + d] = S[kOrder[e][0] * 3 + kOrder[e][1]][d];
}

void IsoPoles(const SurfaceView& s, bool fixedU, double t, double* out)
{
    const int dim = s.weights ? 4 : 3;
    const int order = fixedU ? s.uOrder : s.vOrder;
    const int p = order - 1;
    const CurveView kv = fixedU ? s.uView() : s.vView();
    const int k = core::findSpan(kv, t);
    double N[kMaxOrder * kMaxOrder];
    core::basisDerivs(kv.knots, k, p, t, 0, N);
    const int count = fixedU ? s.nv : s.nu;
    for (int c = 0; c < count; ++c) {
        double r[4] = {0, 0, 0, 0};
        for (int i = 0; i <= p; ++i) {
            const int a = k - p + i;
            const std::size_t idx =
                fixedU ? static_cast<std::size_t>(c) * s.nu + a : static_cast<std::size_t>(a) * s.nu + c;
            r[0] += N[i] * s.poles[3 * idx];
            r[1] += N[i] * s.poles[3 * idx + 1];
            r[2] += N[i] * s.poles[3 * idx + 2];
            if (s.weights)
                r[3] += N[i] * s.weights[idx];
        }
        for (int d = 0; d < dim; ++d)
            out[static_cast<std::size_t>(c) * dim + d] = r[d];
    }
}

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
    double scale = 1.0;
    for (int a = 0; a <= p; ++a) {
        for (int i = 0; i <= p; ++i)
            M[a * (p + 1) + i] = ders[a * (p + 1) + i] * scale;
        scale *= h / (a + 1);
    }
}

int CountSpans(const double* U, int order, int n)
{
    int spans = 0;
    for (int k = order - 1; k < n; ++k)
        spans += U[k] < U[k + 1];
    return spans;
}

}  // namespace

bool PowerSurface::build(const SurfaceView& s)
{
    uOrder_ = s.uOrder;
    vOrder_ = s.vOrder;
    dim_ = s.weights ? 4 : 3;
    const int p = s.uOrder - 1, q = s.vOrder - 1;
    us_ = CountSpans(s.uKnots, s.uOrder, s.nu);
    vs_ = CountSpans(s.vKnots, s.vOrder, s.nv);
    const std::size_t per = static_cast<std::size_t>(uOrder_) * vOrder_ * dim_;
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
    double Mu[kMaxOrder * kMaxOrder], Mv[kMaxOrder * kMaxOrder];
    double T[kMaxOrder * kMaxOrder * 4];
    int a = 0;
    for (int ku = p; ku < s.nu; ++ku) {
        if (!(s.uKnots[ku] < s.uKnots[ku + 1]))
            continue;
        ua_[a] = s.uKnots[ku];
        ua_[a + 1] = s.uKnots[ku + 1];
        SpanMatrix(s.uKnots, ku, p, Mu);
        int b = 0;
        for (int kv = q; kv < s.nv; ++kv) {
            if (!(s.vKnots[kv] < s.vKnots[kv + 1]))
                continue;
            va_[b] = s.vKnots[kv];
            va_[b + 1] = s.vKnots[kv + 1];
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
                    for (int d = 0; d < dim_; ++d)
                        T[(i * (q + 1) + jj) * 4 + d] = r[d];
                }
            }
            double* C = coef_ + (static_cast<std::size_t>(a) * vs_ + b) * per;
            for (int ii = 0; ii <= p; ++ii) {
                for (int jj = 0; jj <= q; ++jj) {
                    for (int d = 0; d < dim_; ++d) {
                        double r = 0.0;
                        for (int i = 0; i <= p; ++i)
                            r += Mu[ii * (p + 1) + i] * T[(i * (q + 1) + jj) * 4 + d];
                        C[(ii * vOrder_ + jj) * dim_ + d] = r;
                    }
                }
            }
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
    const double ihu = 1.0 / (ua_[a + 1] - ua_[a]), ihv = 1.0 / (va_[b + 1] - va_[b]);
    const double t = (u - ua_[a]) * ihu, s = (v - va_[b]) * ihv;
    const std::size_t per = static_cast<std::size_t>(uOrder_) * vOrder_ * dim_;
    const double* C = coef_ + (static_cast<std::size_t>(a) * vs_ + b) * per;
    const int p = uOrder_ - 1, q = vOrder_ - 1, D = dim_;
    double P[4] = {0, 0, 0, 0}, Pt[4] = {0, 0, 0, 0}, Ps[4] = {0, 0, 0, 0};
    for (int i = p; i >= 0; --i) {
        // V_i(s) and its s derivative by Horner's rule over the v powers.
        const double* row = C + static_cast<std::size_t>(i) * vOrder_ * D;
        double V[4], dV[4] = {0, 0, 0, 0};
        for (int d = 0; d < D; ++d)
            V[d] = row[q * D + d];
        for (int j = q - 1; j >= 0; --j) {
            for (int d = 0; d < D; ++d) {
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
            out[3 + d] = (Pt[d] * ihu - wt * out[d]) * iw;
            out[6 + d] = (Ps[d] * ihv - ws * out[d]) * iw;
        }
    }
}

namespace {

inline void Cross(const double* a, const double* b, double* c)
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

inline double Len(const double* a)
{
    return Norm(Load(a));
}

// Unit normal from first partials, false when they are (nearly) parallel or zero.
bool NormalOf(const double* d, double* n, double* area)
{
    Cross(d + 3, d + 6, n);
    const double len = Len(n);
    const double a = Len(d + 3), b = Len(d + 6);
    *area = len;
    // A partial that vanishes against the other (a collapsed edge, where round-off leaves a
    // few ulps) gives no normal, however its cross product comes out.
    if (!(len > 0.0) || !(len > 1e-12 * a * b) || !(std::fmin(a, b) > 1e-12 * std::fmax(a, b)) || !std::isfinite(len))
        return false;
    for (int k = 0; k < 3; ++k)
        n[k] /= len;
    return true;
}

}  // namespace

}  // namespace surf
}  // namespace splinecore

using namespace splinecore;
using namespace splinecore::surf;

extern "C" {

void BSSurfaceEval(const ZDLbsp_surface* surface, double u, double v, long numDerivs, double* out, long* rc)
{
    if (!rc)
        return;
    SurfaceView s;
    if (!out || numDerivs < 0 || numDerivs > 2 || !std::isfinite(u) || !std::isfinite(v)) {
        *rc = BSINARG;
        return;
    }
    if ((*rc = ViewOf(surface, s)) != BSSUCC)
        return;
    Evaluate(s, u, v, static_cast<int>(numDerivs), out);
}

void BSSurfaceNormal(const ZDLbsp_surface* surface, double u, double v, long reserved, double* extra, double* position,
                     double* normal, long* rc)
{
    (void)reserved;
    if (!rc)
        return;
    SurfaceView s;
    if (!normal || !std::isfinite(u) || !std::isfinite(v)) {
        *rc = BSINARG;
        return;
    }
    if ((*rc = ViewOf(surface, s)) != BSSUCC)
        return;
    double d[9], n[3], area = 0.0;
    Evaluate(s, u, v, 1, d);
    if (extra)
        *extra = 0.0;
    bool ok = NormalOf(d, n, &area);
    if (extra && ok)
        *extra = area;
    // At a collapsed edge (the pole of a sphere, the apex of a cone) the normal is the limit of
    // the normals of nearby points: step toward the middle of the domain until one exists.
    const double um = 0.5 * (s.uFirst() + s.uLast()), vm = 0.5 * (s.vFirst() + s.vLast());
    for (double step = 1e-9; !ok && step < 1e-2; step *= 10.0) {
        double e[9];
        Evaluate(s, u + (um - u) * step, v + (vm - v) * step, 1, e);
        ok = NormalOf(e, n, &area);
    }
    if (!ok) {
        *rc = BSDEGENERATE;
        return;
    }
    if (position)
        Store(Load(d), position);
    Store(Load(n), normal);
}

void BSSurfaceNormalFromDerivatives(long* rc, const double* position, const double* normal, const double* planePoint,
                                    double* result)
{
    if (!rc)
        return;
    if (!position || !normal || !planePoint || !result) {
        *rc = BSINARG;
        return;
    }
    const V3 n = Load(normal);
    const double len = Norm(n);
    if (!(len > DBL_EPSILON) || !std::isfinite(len)) {
        *rc = BSDEGENERATE;
        return;
    }
    const V3 un = (1.0 / len) * n;
    const V3 p = Load(position);
    const double h = Dot(p - Load(planePoint), un);
    Store(p - h * un, result);
    *rc = BSSUCC;
}

void BSSurfaceEvalGrid(long* rc, const ZDLbsp_surface* surface, long uCount, const double* uParams, long vCount,
                       const double* vParams, double* points)
{
    if (!rc)
        return;
    SurfaceView s;
    if (!uParams || !vParams || !points || uCount < 1 || vCount < 1) {
        *rc = BSINARG;
        return;
    }
    if ((*rc = ViewOf(surface, s)) != BSSUCC)
        return;
    for (long i = 0; i < uCount; ++i)
        if (!std::isfinite(uParams[i])) {
            *rc = BSINARG;
            return;
        }
    for (long j = 0; j < vCount; ++j)
        if (!std::isfinite(vParams[j])) {
            *rc = BSINARG;
            return;
        }
    PowerSurface ps;
    const bool fast = ps.build(s);  // without scratch the points are evaluated one by one
    for (long j = 0; j < vCount; ++j) {
        for (long i = 0; i < uCount; ++i) {
            double* out = points + 3 * (static_cast<std::size_t>(j) * uCount + i);
            if (fast)
                ps.eval(uParams[i], vParams[j], 0, out);
            else
                Evaluate(s, uParams[i], vParams[j], 0, out);
        }
    }
}

void BSSurfaceEvalPoints(const ZDLbsp_surface* surface, long count, const double* params, double* points, long* rc)
{
    if (!rc)
        return;
    SurfaceView s;
    if (!params || !points || count < 0) {
        *rc = BSINARG;
        return;
    }
    if ((*rc = ViewOf(surface, s)) != BSSUCC)
        return;
    for (long i = 0; i < 2 * count; ++i)
        if (!std::isfinite(params[i])) {
            *rc = BSINARG;
            return;
        }
    PowerSurface ps;
    const bool fast = count > 16 && ps.build(s);
    for (long i = 0; i < count; ++i) {
        if (fast)
            ps.eval(params[2 * i], params[2 * i + 1], 0, points + 3 * i);
        else
            Evaluate(s, params[2 * i], params[2 * i + 1], 0, points + 3 * i);
    }
}

}  // extern "C"
