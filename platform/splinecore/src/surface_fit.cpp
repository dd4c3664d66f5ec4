// Surfaces through a grid of points: knot vectors from the points and the interpolation of the
// grid, one direction after the other (the collocation matrices are banded and totally
// positive, so elimination needs no pivoting).
#include <algorithm>
#include <cmath>

#include "surface_grid.h"

namespace splinecore {
namespace surf {
namespace {

// Averaged chord-length parameters of the lines of a grid along u (stride 3, u fastest):
// params[0..nu-1] on [0, 1]. False when every line collapses to a point.
bool LineParams(const double* grid, int nu, int nv, bool alongU, double* params)
{
    const int n = alongU ? nu : nv, lines = alongU ? nv : nu;
    for (int k = 0; k < n; ++k)
        params[k] = 0.0;
    int used = 0;
    for (int l = 0; l < lines; ++l) {
        // Point k of line l, whichever way the lines run: for lines along u the neighbours are
        // adjacent, along v they are nu points apart.
        auto at = [&](int k) {
            const std::size_t idx =
                alongU ? static_cast<std::size_t>(l) * nu + k : static_cast<std::size_t>(k) * nu + l;
            return Load(grid + 3 * idx);
        };
        double total = 0.0;
        for (int k = 1; k < n; ++k)
            total += Norm(at(k) - at(k - 1));
        // A collapsed line has no length to divide by, so it is left out of both the sums and the
        // count. The negated test drops a NaN total as well.
        if (!(total > 0.0) || !std::isfinite(total))
            continue;
        double run = 0.0;
        for (int k = 1; k < n; ++k) {
            run += Norm(at(k) - at(k - 1));
            params[k] += run / total;
        }
        ++used;
    }
    if (used == 0)
        return false;
    // Points at 0, 1, 4 on one line give 0, 0.25, 1 and at 0, 2, 4 on another 0, 0.5, 1, so the
    // middle parameter becomes 0.375. The ends are then set outright to remove round-off.
    for (int k = 1; k < n; ++k)
        params[k] /= used;
    params[0] = 0.0;
    params[n - 1] = 1.0;
    return true;
}

// Clamped knots by averaging the parameters.
void AverageKnots(const double* params, int n, int order, double* knots)
{
    const int p = order - 1;
    for (int i = 0; i < order; ++i) {
        knots[i] = 0.0;
        knots[n + i] = 1.0;
    }
    // Writes the n - order interior knots, each the mean of p successive parameters. For n = 5,
    // order 4 and parameters 0, 0.25, 0.5, 0.75, 1 there is one, knots[4] = (0.25 + 0.5 + 0.75) /
    // 3 = 0.5.
    for (int j = 1; j < n - p; ++j) {
        double s = 0.0;
        for (int i = j; i < j + p; ++i)
            s += params[i];
        knots[j + p] = s / p;
    }
}

// Interpolates every row of the grid (along u) in place at the parameters given (null: the
// Greville abscissae of the knots): the row's data become its poles. rc style.
long InterpolateRows(WorkSurface& w, const double* params)
{
    const int n = w.nu, p = w.uOrder - 1, width = 2 * p + 1, dim = w.dim;
    // One block holds the band matrix, 2p + 1 entries per row with the diagonal at p, followed by
    // the right-hand sides. w.P is rewritten at the very end, so an error return leaves the data
    // as they were.
    TempBlock band(static_cast<std::size_t>(n) * width + static_cast<std::size_t>(n) * w.nv * dim);
    if (!band.ok())
        return BSNOMEMORY;
    double* B = band.data();  // B[k * width + (i - k + p)] = N_i(g_k)
    double* R = B + static_cast<std::size_t>(n) * width;
    std::fill(B, B + static_cast<std::size_t>(n) * width, 0.0);
    CurveView kv;
    kv.order = w.uOrder;
    kv.n = n;
    kv.knots = w.U;
    kv.poles = w.P;
    double N[kMaxOrder * kMaxOrder];
    for (int k = 0; k < n; ++k) {
        double g = 0.0;
        if (params) {
            g = params[k];
        } else {
            for (int i = k + 1; i <= k + p; ++i)
                g += w.U[i];
            g /= p;
        }
        const int span = core::findSpan(kv, g);
        core::basisDerivs(w.U, span, p, g, 0, N);
        for (int i = 0; i <= p; ++i) {
            const int col = span - p + i;
            // This equals span - k + i. It stays within 0 to 2p when the span lies between k and k
            // + p, that is, when the parameter falls in the support of function k; otherwise the
            // entry has no place in the band.
            const int c = col - k + p;
            if (c < 0 || c >= width)
                return BSSINGULAR;
            B[k * width + c] = N[i];
        }
    }
    // Right-hand sides: row k of R holds point k of every grid row (nv * dim doubles).
    const int rhs = w.nv * dim;
    // Gathering the rows this way lets one elimination solve for all of them, with each row
    // operation running over consecutive doubles.
    for (int j = 0; j < w.nv; ++j)
        for (int k = 0; k < n; ++k)
            for (int d = 0; d < dim; ++d)
                R[static_cast<std::size_t>(k) * rhs + j * dim + d] =
                    w.P[(static_cast<std::size_t>(j) * n + k) * dim + d];
    for (int k = 0; k < n; ++k) {
        const double pivot = B[k * width + p];
        // Basis values lie between 0 and 1, so an absolute limit makes sense here. The negated
        // test also stops on a NaN pivot.
        if (!(std::fabs(pivot) > 1e-13))
            return BSSINGULAR;
        // Rows below k + p have no entry in column k. Without row exchanges the pivot row ends at
        // column k + p, so the subtraction creates nothing outside the band.
        for (int r = k + 1; r <= std::min(n - 1, k + p); ++r) {
            const double f = B[r * width + (k - r + p)] / pivot;
            if (f == 0.0)
                continue;
            for (int i = k; i <= std::min(n - 1, k + p); ++i)
                B[r * width + (i - r + p)] -= f * B[k * width + (i - k + p)];
            for (int e = 0; e < rhs; ++e)
                R[static_cast<std::size_t>(r) * rhs + e] -= f * R[static_cast<std::size_t>(k) * rhs + e];
        }
    }
    // Solved from the last row up: row k subtracts the unknowns i > k, which are final by then,
    // and the division by the pivot comes last.
    for (int k = n - 1; k >= 0; --k) {
        for (int i = k + 1; i <= std::min(n - 1, k + p); ++i) {
            const double a = B[k * width + (i - k + p)];
            if (a != 0.0)
                for (int e = 0; e < rhs; ++e)
                    R[static_cast<std::size_t>(k) * rhs + e] -= a * R[static_cast<std::size_t>(i) * rhs + e];
        }
        const double iv = 1.0 / B[k * width + p];
        for (int e = 0; e < rhs; ++e)
            R[static_cast<std::size_t>(k) * rhs + e] *= iv;
    }
    for (int j = 0; j < w.nv; ++j)
        for (int k = 0; k < n; ++k)
            for (int d = 0; d < dim; ++d)
                w.P[(static_cast<std::size_t>(j) * n + k) * dim + d] =
                    R[static_cast<std::size_t>(k) * rhs + j * dim + d];
    return BSSUCC;
}

// The averaged chord-length parameters of the data along u, mapped onto the knots' domain,
// when every one falls strictly inside the support of its basis function (the condition for
// a well-posed interpolation); false otherwise (and the Greville abscissae serve).
bool DataParams(const double* grid, int nu, int nv, bool alongU, const double* K, int order, double* params)
{
    const int n = alongU ? nu : nv, p = order - 1;
    if (!LineParams(grid, nu, nv, alongU, params))
        return false;
    // The domain runs from K[p] to K[n]. The ends are assigned again after the mapping because a +
    // (b - a) * 1 can miss b by round-off.
    const double a = K[p], b = K[n];
    for (int k = 0; k < n; ++k)
        params[k] = a + (b - a) * params[k];
    params[0] = a;
    params[n - 1] = b;
    // Equal neighbours are refused too, since they would give two identical rows in the matrix.
    // params has been overwritten by then, so after false the caller must not use it.
    for (int k = 1; k + 1 < n; ++k) {
        if (!(params[k] > K[k] && params[k] < K[k + p + 1]) || !(params[k] > params[k - 1]))
            return false;
    }
    return true;
}

}  // namespace
}  // namespace surf
}  // namespace splinecore

using namespace splinecore;
using namespace splinecore::surf;

extern "C" {

// Fills uKnots with uCount + uOrder values and vKnots with vCount + vOrder, clamped on [0, 1].
// There must be at least as many points as the order in each direction. The limit on vCount is
// tested by division, so the product cannot overflow in the test. If the v lines all collapse, the
// call fails with uKnots already written.
void BSSurfaceKnotsFromPoints(long uOrder, long vOrder, long uCount, long vCount, long uWrap, long vWrap,
                              const double* grid, double* uKnots, double* vKnots, long* rc)
{
    (void)uWrap;
    (void)vWrap;
    if (!rc)
        return;
    if (!grid || !uKnots || !vKnots || uOrder < 2 || uOrder > BS_MAX_ORDER || vOrder < 2 || vOrder > BS_MAX_ORDER ||
        uCount < uOrder || vCount < vOrder || uCount > BS_MAX_POLES || vCount > BS_MAX_POLES / uCount) {
        *rc = BSINARG;
        return;
    }
    const int nu = static_cast<int>(uCount), nv = static_cast<int>(vCount);
    for (long i = 0; i < 3 * uCount * vCount; ++i)
        if (!std::isfinite(grid[i])) {
            *rc = BSINARG;
            return;
        }
    TempBlock params(static_cast<std::size_t>(std::max(nu, nv)));
    if (!params.ok()) {
        *rc = BSNOMEMORY;
        return;
    }
    if (!LineParams(grid, nu, nv, true, params.data())) {
        *rc = BSINARG;
        return;
    }
    // The u knots must be made before the next call, which reuses the same buffer for the v
    // parameters.
    AverageKnots(params.data(), nu, static_cast<int>(uOrder), uKnots);
    if (!LineParams(grid, nu, nv, false, params.data())) {
        *rc = BSINARG;
        return;
    }
    AverageKnots(params.data(), nv, static_cast<int>(vOrder), vKnots);
    *rc = BSSUCC;
}

}  // extern "C"

namespace {

// The grid fit at the data's parameters (byData) or at the Greville parameters of the knots.
void FitGridAt(const ZDLbsp_surface* data, ZDLbsp_surface* result, bool byData, long* rc)
{
    SurfaceView s;
    if (!result) {
        *rc = BSINARG;
        return;
    }
    if ((*rc = ViewOf(data, s)) != BSSUCC)
        return;
    const bool rational = s.rational();
    // Room is checked before any solving, and result is first written by StoreSurface, so the
    // error returns above that call leave its contents alone.
    if (!SurfaceHasRoom(*result, s.uOrder, s.vOrder, s.nu, s.nv, rational, true)) {
        *rc = BSNOROOM;
        return;
    }
    Grid g;
    if (!LoadGrid(s, g)) {
        *rc = BSNOMEMORY;
        return;
    }
    TempBlock params(static_cast<std::size_t>(s.nu + s.nv));
    if (!params.ok()) {
        *rc = BSNOMEMORY;
        return;
    }
    double* up = params.data();
    double* vp = up + s.nu;
    // Both parameter sets are measured on the data before the first solve, because after it the
    // grid holds poles along u and no longer points. Each direction falls back to the Greville
    // abscissae on its own.
    const bool uData = byData && DataParams(s.poles, s.nu, s.nv, true, s.uKnots, s.uOrder, up);
    const bool vData = byData && DataParams(s.poles, s.nu, s.nv, false, s.vKnots, s.vOrder, vp);
    if ((*rc = InterpolateRows(g.w, uData ? up : nullptr)) != BSSUCC)
        return;
    // InterpolateRows works along u alone, so the grid is turned for the v solve and turned back
    // afterwards.
    Grid t;
    if (!Transpose(g, t)) {
        *rc = BSNOMEMORY;
        return;
    }
    if ((*rc = InterpolateRows(t.w, vData ? vp : nullptr)) != BSSUCC)
        return;
    Grid back;
    if (!Transpose(t, back)) {
        *rc = BSNOMEMORY;
        return;
    }
    // Weights are interpolated like a coordinate and can come out zero or negative even from
    // positive data, which would make the division by the weight fail in evaluation. They are
    // checked before anything is stored.
    if (rational) {
        for (std::size_t i = 0; i < s.count(); ++i)
            if (!(back.w.P[i * 4 + 3] > 0.0)) {
                *rc = BSBADRECORD;
                return;
            }
    }
    StoreSurface(back.w, result, true);
    result->uPeriodic = result->vPeriodic = 0;
    result->uNonUniform = result->vNonUniform = 1;
    result->planar = 0;
    result->numBoundaries = 0;
    result->boundaries = nullptr;
    *rc = BSSUCC;
}

}  // namespace

extern "C" {

// Treats the poles of data as points to pass through and keeps its knots and orders. Chord-length
// parameters are used wherever DataParams accepts them.
void BSSurfaceFitGrid(const ZDLbsp_surface* data, long reserved, ZDLbsp_surface* result, const int16_t* notRead,
                      long* rc)
{
    (void)reserved;
    (void)notRead;
    if (rc)
        FitGridAt(data, result, true, rc);
}

// The same fit at the Greville abscissae throughout, so the parameters depend on the knots and not
// on the spacing of the points.
void BSSurfaceFitGridOpt(long* rc, const ZDLbsp_surface* data, ZDLbsp_surface* result)
{
    if (rc)
        FitGridAt(data, result, false, rc);
}

// Builds a new surface through numRows rows of equally many points. It makes the knots, allocates
// the result and fits it. *surface is null after any failure past the first checks and otherwise
// belongs to the caller.
void BSSurfaceDirectFit(long numRows, const int32_t* rowCounts, const double* points, int16_t uOrder, int16_t vOrder,
                        long uClosed, long vClosed, ZDLbsp_surface** surface, long* rc)
{
    if (!rc)
        return;
    if (!surface) {
        *rc = BSINARG;
        return;
    }
    *surface = nullptr;
    if (!rowCounts || !points || numRows < 2 || numRows > BS_MAX_POLES || uOrder < 2 || vOrder < 2 ||
        uOrder > BS_MAX_ORDER || vOrder > BS_MAX_ORDER) {
        *rc = BSINARG;
        return;
    }
    const long count = rowCounts[0];
    for (long r = 0; r < numRows; ++r)
        if (rowCounts[r] != count) {
            *rc = BSINARG;  // a grid: every row holds as many points
            return;
        }
    if (count < 2 || count > BS_MAX_POLES / numRows) {
        *rc = BSINARG;
        return;
    }
    const double tol = DistanceTol();
    auto at = [&](long i, long j) { return Load(points + 3 * (j * count + i)); };
    // A closed direction whose data do not already close gets its first points again.
    bool wrapU = false, wrapV = false;
    if (uClosed)
        for (long j = 0; j < numRows && !wrapU; ++j)
            wrapU = Norm(at(count - 1, j) - at(0, j)) > tol;
    if (vClosed)
        for (long i = 0; i < count && !wrapV; ++i)
            wrapV = Norm(at(i, numRows - 1) - at(i, 0)) > tol;
    // One open row is enough to add a column to the whole grid. Four points around a ring that
    // does not repeat its start become five.
    const long nu = count + (wrapU ? 1 : 0), nv = numRows + (wrapV ? 1 : 0);
    if (nu * nv > BS_MAX_POLES) {
        *rc = BSINARG;
        return;
    }
    // Interpolation needs at least as many points as the order, so a short direction gets a lower
    // one: 3 points with order 4 are fitted with order 3.
    const long ou = std::min<long>(uOrder, nu), ov = std::min<long>(vOrder, nv);
    // Holds the points, then nu + ou knots for u, then nv + ov for v.
    TempBlock grid(static_cast<std::size_t>(3 * nu * nv + nu + ou + nv + ov));
    if (!grid.ok()) {
        *rc = BSNOMEMORY;
        return;
    }
    double* g = grid.data();
    // The remainder makes the added column or row a copy of the first; without wrapping, i and j
    // stay below count and numRows and it changes nothing.
    for (long j = 0; j < nv; ++j)
        for (long i = 0; i < nu; ++i)
            Store(at(i % count, j % numRows), g + 3 * (j * nu + i));
    double* uk = g + 3 * nu * nv;
    double* vk = uk + nu + ou;
    BSSurfaceKnotsFromPoints(ou, ov, nu, nv, uClosed, vClosed, g, uk, vk, rc);
    if (*rc != BSSUCC)
        return;
    ZDLbsp_surface* out = nullptr;
    BSAllocSurface(ou, ov, nu, nv, 0, 0, &out, rc);
    if (*rc != BSSUCC)
        return;
    // A temporary record that borrows the points and knots from the grid block; fields not set
    // here stay zero.
    ZDLbsp_surface in = {};
    in.uOrder = static_cast<int16_t>(ou);
    in.vOrder = static_cast<int16_t>(ov);
    in.uNumPoles = static_cast<int32_t>(nu);
    in.vNumPoles = static_cast<int32_t>(nv);
    in.uNumKnots = static_cast<int32_t>(nu + ou);
    in.vNumKnots = static_cast<int32_t>(nv + ov);
    in.poles = g;
    in.uKnots = uk;
    in.vKnots = vk;
    FitGridAt(&in, out, true, rc);
    if (*rc == BSSUCC)
        BSSurfaceSetClosure(out, rc);
    if (*rc != BSSUCC) {
        // The release reports into its own variable so that the caller still sees the error that
        // caused it.
        long ignored = 0;
        BSFreeSurface(&ignored, out);
        return;
    }
    out->posOrient = 1;
    *surface = out;
}

}  // extern "C"
