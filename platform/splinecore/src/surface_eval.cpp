// Point questions of a surface: position and partial derivatives, the unit normal, the foot
// of a point on a tangent plane, and evaluation at many parameters (a grid with the basis
// functions of each parameter found once).
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "surface_grid.h"

namespace splinecore {
namespace surf {

namespace {

// Basis functions of degree p in span k at x and their first derivatives (the last step of
// the triangular scheme gives both). P is the degree when known at compile time (the loops
// unroll), 0 to use p.
template <int P>
inline void BasisD1(const double* U, int k, int pRun, double x, double* N, double* dN)
{
    // A P of 0 leaves the degree to pRun, and the scratch arrays then take the largest order in
    // place of P + 1.
    const int p = P ? P : pRun;
    constexpr int M = P ? P + 1 : kMaxOrder;
    double left[M + 1], right[M + 1], T[M + 1];
    T[0] = 1.0;
    // After this loop T holds the p functions of degree p - 1 that live on the span. Every divisor
    // is a knot difference U[k + r + 1] - U[k + 1 - j + r] that covers the span itself, so span k
    // must not be empty or this divides by zero.
    for (int j = 1; j < p; ++j) {
        left[j] = x - U[k + 1 - j];
        right[j] = U[k + j] - x;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double temp = T[r] / (right[r + 1] + left[j - r]);
            T[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        T[j] = saved;
    }
    left[p] = x - U[k + 1 - p];
    right[p] = U[k + p] - x;
    double saved = 0.0, prev = 0.0;
    // The last raise in degree stands apart because its quotients also give the derivatives: dN[r]
    // is p times the difference of neighbouring quotients. For p = 1, knots 0, 0, 1, 1, k = 1 and
    // x = 0.25, temp is 1, so N is 0.75, 0.25 and dN is -1, 1.
    for (int r = 0; r < p; ++r) {
        const double temp = T[r] / (right[r + 1] + left[p - r]);
        N[r] = saved + right[r + 1] * temp;
        saved = left[p - r] * temp;
        dN[r] = p * (prev - temp);
        prev = temp;
    }
    N[p] = saved;
    dN[p] = p * prev;
}

// Position and first partials (9 doubles), or the position alone when nd is 0.
template <int P, int Q, bool Rational>
inline void PointD1(const SurfaceView& s, double u, double v, int nd, double* out)
{
    const int p = P ? P : s.uOrder - 1, q = Q ? Q : s.vOrder - 1;
    constexpr int MU = P ? P + 1 : kMaxOrder, MV = Q ? Q + 1 : kMaxOrder;
    const int ku = core::findSpan(s.uView(), u), kv = core::findSpan(s.vView(), v);
    double Nu[MU], dNu[MU], Nv[MV], dNv[MV];
    BasisD1<P>(s.uKnots, ku, p, u, Nu, dNu);
    BasisD1<Q>(s.vKnots, kv, q, v, Nv, dNv);
    // The poles of a rational surface are already multiplied by their weights, so the weight is
    // summed as a fourth coordinate and P3 is not multiplied by W here.
    constexpr int D = Rational ? 4 : 3;
    double A[D] = {}, Au[D] = {}, Av[D] = {};
    for (int j = 0; j <= q; ++j) {
        // Poles lie with u fastest, nu to a row, and this is the first of the p + 1 that matter in
        // row kv - q + j. With nu = 10, p = q = 3, ku = 5, kv = 4 and j = 0 it is 1 * 10 + 2 = 12.
        const std::size_t row = static_cast<std::size_t>(kv - q + j) * s.nu + (ku - p);
        const double* P3 = s.poles + 3 * row;
        const double* W = Rational ? s.weights + row : nullptr;
        double R[D] = {}, Ru[D] = {};
        for (int i = 0; i <= p; ++i) {
            for (int d = 0; d < 3; ++d) {
                R[d] += Nu[i] * P3[3 * i + d];
                Ru[d] += dNu[i] * P3[3 * i + d];
            }
            if (Rational) {
                R[3] += Nu[i] * W[i];
                Ru[3] += dNu[i] * W[i];
            }
        }
        // The sums along u serve the position and both partials; the v factor alone differs, dNv
        // for Av and Nv for the other two.
        for (int d = 0; d < D; ++d) {
            A[d] += Nv[j] * R[d];
            Au[d] += Nv[j] * Ru[d];
            Av[d] += dNv[j] * R[d];
        }
    }
    if (!Rational) {
        for (int d = 0; d < 3; ++d)
            out[d] = A[d];
        if (nd >= 1)
            for (int d = 0; d < 3; ++d) {
                out[3 + d] = Au[d];
                out[6 + d] = Av[d];
            }
        return;
    }
    const double iw = 1.0 / A[3];
    for (int d = 0; d < 3; ++d)
        out[d] = A[d] * iw;
    if (nd >= 1)
        for (int d = 0; d < 3; ++d) {
            // The quotient rule S_u = (A_u - w_u S) / w reads the position back from out, so the
            // division of the position by the weight has to come first.
            out[3 + d] = (Au[d] - Au[3] * out[d]) * iw;
            out[6 + d] = (Av[d] - Av[3] * out[d]) * iw;
        }
}

// Bicubic and biquadratic surfaces get loops of fixed length. Any other pair of orders, also a
// mixed one such as 4 by 3, runs the same scheme with degrees read at run time.
template <bool Rational>
inline void PointD1Any(const SurfaceView& s, double u, double v, int nd, double* out)
{
    if (s.uOrder == 4 && s.vOrder == 4)
        PointD1<3, 3, Rational>(s, u, v, nd, out);
    else if (s.uOrder == 3 && s.vOrder == 3)
        PointD1<2, 2, Rational>(s, u, v, nd, out);
    else
        PointD1<0, 0, Rational>(s, u, v, nd, out);
}

}  // namespace

// A null weights pointer marks a polynomial surface, which needs neither the fourth coordinate nor
// the division. out receives 3 doubles for nd 0 and 9 for nd 1.
void EvaluateD1(const SurfaceView& s, double u, double v, int nd, double* out)
{
    if (s.weights)
        PointD1Any<true>(s, u, v, nd, out);
    else
        PointD1Any<false>(s, u, v, nd, out);
}

// Writes triples of doubles, 3, 9 or 18 in total for nd 0, 1 or 2. Up to first order it hands over
// to EvaluateD1; for second order it sums homogeneous derivatives from basis tables and turns them
// into derivatives of the surface at the end.
void Evaluate(const SurfaceView& s, double u, double v, int nd, double* out)
{
    if (nd <= 1) {
        EvaluateD1(s, u, v, nd, out);
        return;
    }
    const int p = s.uOrder - 1, q = s.vOrder - 1;
    const int ku = core::findSpan(s.uView(), u);
    const int kv = core::findSpan(s.vView(), v);
    // A polynomial of degree p has no nonzero derivative above p, so the tables stop there and the
    // matching entries of A and W keep their initial zeros. For a surface linear in u, du is 1 and
    // entry (2, 0) stays 0.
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
        // The sums along v in T are shared by every u derivative k that goes with this l. With nd
        // = 2 and l = 2, k = 0 alone is within the total order.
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
        // Entry e = 4 is (1, 1), which is read from A[1 * 3 + 1] = A[4] and lands in out[12] to
        // out[14].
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
        // These solve the product rule for A = w S for the second partial, so S[0], S[3] and S[1],
        // the position and the first partials in u and v, must be ready. The factor 2 belongs to
        // the pure partials; the mixed one has two different cross terms instead.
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

// Poles of the curve on the surface at u = t (fixedU) or v = t. Each pole is a sum over the order
// poles across the fixed direction. The result keeps the weighted form, with the weight
// interleaved as a fourth value and no division, so out needs nv or nu times dim doubles and the
// curve uses the knots of the other direction.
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
            // The fixed direction runs over a, the free one over c. For fixedU with k = 4 and p =
            // 3, a goes from 1 to 4 within row c.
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
    // d is laid out as EvaluateD1 writes it: position in 0 to 2, u partial in 3 to 5, v partial in
    // 6 to 8.
    Cross(d + 3, d + 6, n);
    const double len = Len(n);
    // Perpendicular partials of lengths 1 and 1e-13 have a cross product of 1e-13, far above 1e-12
    // * a * b, so the ratio of lengths needs a test of its own. The comparisons are negated so
    // that a NaN fails too.
    const double a = Len(d + 3), b = Len(d + 6);
    *area = len;
    // A partial that vanishes against the other (a collapsed edge, where round-off leaves a
    // few ulps) gives no normal, however its cross product comes out.
    if (!(len > 0.0) || !(len > 1e-12 * a * b) || !(std::fmin(a, b) > 1e-12 * std::fmax(a, b)) || !std::isfinite(len))
        return false;
    // n is scaled on success alone; after a false return it holds the raw cross product and must
    // not be used.
    for (int k = 0; k < 3; ++k)
        n[k] /= len;
    return true;
}

// Span and basis functions of each parameter of one direction: order + 1 doubles each, the
// span first.
void GridBasis(const CurveView& k, int order, long count, const double* params, double* out)
{
    for (long i = 0; i < count; ++i) {
        double* o = out + static_cast<std::size_t>(i) * (order + 1);
        const int span = core::findSpan(k, params[i]);
        // A double holds any int exactly, so the span survives the trip and GridPoints can cast it
        // back.
        o[0] = span;
        double N[kMaxOrder * kMaxOrder];
        core::basisDerivs(k.knots, span, order - 1, params[i], 0, N);
        std::copy(N, N + order, o + 1);
    }
}

// Positions at every (uParams[i], vParams[j]): the basis functions of each parameter found
// once, every point a tensor sum over its poles (no conversion of patches the grid may never
// reach). Without scratch the points are evaluated one by one.
void GridPoints(const SurfaceView& s, long uCount, const double* uParams, long vCount, const double* vParams,
                double* points)
{
    const int p = s.uOrder - 1, q = s.vOrder - 1;
    // One record is a span and the p + 1 or q + 1 functions. A bicubic 100 by 100 grid needs 500 +
    // 500 doubles and stays on the stack; 300 by 300 needs 3000 and goes to the heap.
    const std::size_t need = static_cast<std::size_t>(uCount) * (p + 2) + static_cast<std::size_t>(vCount) * (q + 2);
    constexpr std::size_t kStack = 2048;
    double stack[kStack];
    TempBlock heap;
    if (need > kStack)
        heap = TempBlock(need);
    if (need > kStack && !heap.ok()) {
        for (long j = 0; j < vCount; ++j)
            for (long i = 0; i < uCount; ++i)
                Evaluate(s, uParams[i], vParams[j], 0, points + 3 * (static_cast<std::size_t>(j) * uCount + i));
        return;
    }
    // Both tables share one block, u first. ub and vb may point into heap, which therefore has to
    // outlive the loops below.
    double* ub = need > kStack ? heap.data() : stack;
    double* vb = ub + static_cast<std::size_t>(uCount) * (p + 2);
    GridBasis(s.uView(), s.uOrder, uCount, uParams, ub);
    GridBasis(s.vView(), s.vOrder, vCount, vParams, vb);
    for (long j = 0; j < vCount; ++j) {
        const double* Bv = vb + static_cast<std::size_t>(j) * (q + 2);
        const int kv = static_cast<int>(Bv[0]);
        for (long i = 0; i < uCount; ++i) {
            const double* Bu = ub + static_cast<std::size_t>(i) * (p + 2);
            const int ku = static_cast<int>(Bu[0]);
            double A[4] = {0.0, 0.0, 0.0, 0.0};
            for (int b = 0; b <= q; ++b) {
                const std::size_t row = static_cast<std::size_t>(kv - q + b) * s.nu + (ku - p);
                const double* P = s.poles + 3 * row;
                double R[4] = {0.0, 0.0, 0.0, 0.0};
                for (int a = 0; a <= p; ++a) {
                    const double n = Bu[1 + a];
                    R[0] += n * P[3 * a];
                    R[1] += n * P[3 * a + 1];
                    R[2] += n * P[3 * a + 2];
                    if (s.weights)
                        R[3] += n * s.weights[row + a];
                }
                const double m = Bv[1 + b];
                for (int c = 0; c < 4; ++c)
                    A[c] += m * R[c];
            }
            double* out = points + 3 * (static_cast<std::size_t>(j) * uCount + i);
            // Without weights A[3] stays 0, so the factor must be 1 and not its reciprocal.
            const double iw = s.weights ? 1.0 / A[3] : 1.0;
            for (int c = 0; c < 3; ++c)
                out[c] = A[c] * iw;
        }
    }
}

}  // namespace

}  // namespace surf
}  // namespace splinecore

using namespace splinecore;
using namespace splinecore::surf;

extern "C" {

// A null rc ends the call with nothing written. Parameters have to be finite, and out must have
// room for 3, 9 or 18 doubles for numDerivs 0, 1 or 2.
void BSSurfaceEval(const ZDLbsp_surface* surface, double u, double v, long numDerivs, double* out, long* rc)
{
    if (!rc)
        return;
    SurfaceView s;
    if (!out || numDerivs < 0 || numDerivs > 2 || !std::isfinite(u) || !std::isfinite(v)) {
        *rc = BSINARG;
        return;
    }
    // On success the code stored here is the one the caller sees, since nothing later changes rc.
    if ((*rc = QuickViewOf(surface, s)) != BSSUCC)
        return;
    Evaluate(s, u, v, static_cast<int>(numDerivs), out);
}

// Unit normal at (u, v). position and extra may be null; extra receives the length of the cross
// product of the partials at (u, v) itself, or 0 when they give no normal there. position also
// belongs to (u, v), even if the normal was taken nearby.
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
    if ((*rc = QuickViewOf(surface, s)) != BSSUCC)
        return;
    double d[9], n[3], area = 0.0;
    Evaluate(s, u, v, 1, d);
    if (extra)
        *extra = 0.0;
    bool ok = NormalOf(d, n, &area);
    // This has to precede the search below, which overwrites area with the value of a nearby
    // point.
    if (extra && ok)
        *extra = area;
    // At a collapsed edge (the pole of a sphere, the apex of a cone) the normal is the limit of
    // the normals of nearby points: step toward the middle of the domain until one exists.
    const double um = 0.5 * (s.uFirst() + s.uLast()), vm = 0.5 * (s.vFirst() + s.vLast());
    // The step is a fraction of the way to the middle and grows tenfold. On the unit square with u
    // = 0 and v = 0.5 the first try is at u = 5e-10, v = 0.5.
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

// Drops position perpendicularly onto the plane through planePoint with the given normal, which
// may have any length above DBL_EPSILON.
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
    // h is the signed distance from the plane. For position (1, 2, 5), normal (0, 0, 2) and plane
    // point (0, 0, 3), un is (0, 0, 1), h is 2 and the result is (1, 2, 3).
    const double h = Dot(p - Load(planePoint), un);
    Store(p - h * un, result);
    *rc = BSSUCC;
}

// Evaluates a tensor grid, with at least one parameter in each direction. points receives 3 *
// uCount * vCount doubles, u fastest.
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
    // Both lists are checked in full before any point is computed, so a bad parameter leaves
    // points untouched.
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
    GridPoints(s, uCount, uParams, vCount, vParams, points);
}

// params holds count pairs (u, v), one after the other. A count of 0 succeeds without writing
// points, provided the pointers and the surface are valid.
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
    // Point by point: converting every patch first would cost more than the points on a large
    // surface, and a point costs no more this way than from the power form.
    for (long i = 0; i < count; ++i)
        EvaluateD1(s, params[2 * i], params[2 * i + 1], 0, points + 3 * i);
}

}  // extern "C"
