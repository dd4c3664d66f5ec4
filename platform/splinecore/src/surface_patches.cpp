// Knot edits of whole surfaces on homogeneous grids: clamping the ends in place and cutting a
// surface into patches (Boehm insertion along each direction in turn).
#include <algorithm>
#include <cmath>

#include "surface_grid.h"

namespace splinecore {
namespace surf {

// Edits surface knots on scratch copies, one parameter direction at a time. LoadGrid copies the
// record into a grid, EditRows applies a curve edit to the rows along u, and Transpose swaps the
// directions so that the same row edit serves v, with a second transpose to restore the layout.
// BSSurfaceMultEndKnots writes the clamped grid back into its record, while BSSurfaceSubdivide
// clamps once and cuts its patches from that one grid, which GridPart needs clamped beforehand.
// Failures travel up as return codes, and the grids release their own scratch.
bool Grid::reserve(int cuIn, int cvIn, int uOrder, int vOrder, int dim)
{
    cu = cuIn;
    cv = cvIn;
    // One block holds the poles, then U, then V. A 4 x 3 grid with dim 3 and orders 4 and 3 takes
    // 36 + 8 + 6 = 50 doubles, with U at 36 and V at 44.
    const std::size_t n = static_cast<std::size_t>(cu) * cv * dim + cu + uOrder + cv + vOrder;
    store = TempBlock(n);
    if (!store.ok())
        return false;
    w.dim = dim;
    w.uOrder = uOrder;
    w.vOrder = vOrder;
    // These pointers lead into store and hold only as long as its block does. The counts nu and nv
    // are left for the caller to set.
    w.P = store.data();
    w.U = w.P + static_cast<std::size_t>(cu) * cv * dim;
    w.V = w.U + cu + uOrder;
    return true;
}

bool LoadGrid(const SurfaceView& s, Grid& g)
{
    const int dim = s.weights ? 4 : 3;
    if (!g.reserve(s.nu, s.nv, s.uOrder, s.vOrder, dim))
        return false;
    g.w.nu = s.nu;
    g.w.nv = s.nv;
    const std::size_t n = s.count();
    for (std::size_t i = 0; i < n; ++i) {
        // The weight becomes a fourth coordinate and the pole is copied unscaled, since the record
        // keeps it already multiplied by its weight. Knot edits are then plain linear combinations
        // of all the coordinates.
        double* q = g.w.P + i * dim;
        q[0] = s.poles[3 * i];
        q[1] = s.poles[3 * i + 1];
        q[2] = s.poles[3 * i + 2];
        if (dim == 4)
            q[3] = s.weights[i];
    }
    std::copy(s.uKnots, s.uKnots + s.nu + s.uOrder, g.w.U);
    std::copy(s.vKnots, s.vKnots + s.nv + s.vOrder, g.w.V);
    return true;
}

// The two grids must differ, because reserve replaces the block of out before in is read. In a 3 x
// 2 grid, pole (1, 0) moves from index 1 to index 2, as the new rows hold 2 poles.
bool Transpose(const Grid& in, Grid& out)
{
    const WorkSurface& a = in.w;
    if (!out.reserve(a.nv, a.nu, a.vOrder, a.uOrder, a.dim))
        return false;
    WorkSurface& b = out.w;
    b.nu = a.nv;
    b.nv = a.nu;
    for (int j = 0; j < a.nv; ++j)
        for (int i = 0; i < a.nu; ++i)
            std::copy(a.P + (static_cast<std::size_t>(j) * a.nu + i) * a.dim,
                      a.P + (static_cast<std::size_t>(j) * a.nu + i + 1) * a.dim,
                      b.P + (static_cast<std::size_t>(i) * b.nu + j) * b.dim);
    std::copy(a.U, a.U + a.nu + a.uOrder, b.V);
    std::copy(a.V, a.V + a.nv + a.vOrder, b.U);
    return true;
}

namespace {

// Edits every row (along u) of in into out with op(WorkCurve&) -> rc; the rows come out with
// one knot vector, as each edit depends on the knots only. cap is the room a row needs while
// op works.
template <class Op>
long EditRows(const Grid& in, int cap, Op op, Grid& out)
{
    const WorkSurface& a = in.w;
    core::OwnedWork row(cap, a.uOrder, a.dim);
    if (!row.ok())
        return BSNOMEMORY;
    for (int j = 0; j < a.nv; ++j) {
        // The one buffer serves all rows. Counts, knots and capacity are set again each time
        // because op changes the row in place.
        core::WorkCurve& c = row.w;
        c.order = a.uOrder;
        c.dim = a.dim;
        c.n = a.nu;
        c.cap = cap;
        std::copy(a.P + static_cast<std::size_t>(j) * a.nu * a.dim,
                  a.P + static_cast<std::size_t>(j + 1) * a.nu * a.dim, c.P);
        std::copy(a.U, a.U + a.nu + a.uOrder, c.U);
        const long rc = op(c);
        if (rc != BSSUCC)
            return rc;
        // The first row fixes the size and knots of out. Later rows must give the same pole count,
        // or they would not fit its row stride.
        if (j == 0) {
            if (!out.reserve(c.n, a.nv, c.order, a.vOrder, a.dim))
                return BSNOMEMORY;
            out.w.nu = c.n;
            out.w.nv = a.nv;
            std::copy(c.U, c.U + c.n + c.order, out.w.U);
            std::copy(a.V, a.V + a.nv + a.vOrder, out.w.V);
        } else if (c.n != out.w.nu) {
            return BSBADRECORD;
        }
        std::copy(c.P, c.P + static_cast<std::size_t>(c.n) * a.dim,
                  out.w.P + static_cast<std::size_t>(j) * out.w.nu * a.dim);
    }
    return BSSUCC;
}

// The views are swapped together with the blocks they point into, so both grids stay consistent
// and no pole is copied.
void Take(Grid& to, Grid& from)
{
    std::swap(to.w, from.w);
    std::swap(to.cu, from.cu);
    std::swap(to.cv, from.cv);
    std::swap(to.store, from.store);
}

// The result is built in a separate grid, so g keeps its old content if a row fails.
long ClampRows(Grid& g)
{
    Grid out;
    const long rc = EditRows(
        g, g.w.nu + g.w.uOrder, [](core::WorkCurve& c) { return core::clampEnds(c) ? BSSUCC : BSNOROOM; }, out);
    if (rc != BSSUCC)
        return rc;
    Take(g, out);
    return BSSUCC;
}

}  // namespace

// The u result is taken into g before v is tried, so after a failure g may be clamped along u
// alone; callers use it only on success.
long ClampGrid(Grid& g)
{
    long rc = ClampRows(g);
    if (rc != BSSUCC)
        return rc;
    Grid t;
    if (!Transpose(g, t))
        return BSNOMEMORY;
    if ((rc = ClampRows(t)) != BSSUCC)
        return rc;
    Grid back;
    if (!Transpose(t, back))
        return BSNOMEMORY;
    Take(g, back);
    return BSSUCC;
}

long GridPart(const Grid& g, double a, double b, double c, double d, Grid& out)
{
    // The room of two extra orders is for the knots inserted at the two cuts, a and b.
    const int cap = g.w.nu + 2 * g.w.uOrder;
    Grid rows;
    long rc = EditRows(
        g, cap,
        [&](core::WorkCurve& w) {
            // A clamped piece has order poles plus one for each knot strictly inside it, so it
            // fits in the count of the clamped row. A cubic row of 6 poles has two interior knots,
            // and no piece has more.
            core::OwnedWork part(w.n, w.order, w.dim);
            if (!part.ok())
                return static_cast<long>(BSNOMEMORY);
            const long r = core::extractPart(w, a, b, part.w);
            if (r != 0)
                return r;
            // EditRows reads the result from the row it passed in, so the piece goes back there.
            core::copyWork(part.w, w);
            return static_cast<long>(BSSUCC);
        },
        rows);
    if (rc != BSSUCC)
        return rc;
    Grid t;
    if (!Transpose(rows, t))
        return BSNOMEMORY;
    Grid cols;
    // After the transpose, nu and uOrder describe v, so the room is worked out afresh.
    const int capv = t.w.nu + 2 * t.w.uOrder;
    rc = EditRows(
        t, capv,
        [&](core::WorkCurve& w) {
            core::OwnedWork part(w.n, w.order, w.dim);
            if (!part.ok())
                return static_cast<long>(BSNOMEMORY);
            const long r = core::extractPart(w, c, d, part.w);
            if (r != 0)
                return r;
            core::copyWork(part.w, w);
            return static_cast<long>(BSSUCC);
        },
        cols);
    if (rc != BSSUCC)
        return rc;
    return Transpose(cols, out) ? BSSUCC : BSNOMEMORY;
}

namespace {

// Cuts of one direction: equal intervals, or the distinct knots of the domain.
long Cuts(const double* K, int order, int n, long pieces, TempBlock& cuts, long& count)
{
    const double lo = K[order - 1], hi = K[n];
    if (pieces > 0) {
        if (pieces > BS_MAX_POLES)
            return BSINARG;
        count = pieces;
        cuts = TempBlock(static_cast<std::size_t>(pieces) + 1);
        if (!cuts.ok())
            return BSNOMEMORY;
        // The last cut is hi itself, as rounding in the formula could miss the end of the domain.
        // Two pieces of [0, 3] give 0, 1.5, 3.
        for (long k = 0; k <= pieces; ++k)
            cuts.data()[k] = k == pieces ? hi : lo + (hi - lo) * static_cast<double>(k) / pieces;
        return BSSUCC;
    }
    // Repeated knots bound empty spans and give no piece. Order 4 with n = 6 and knots 0 0 0 0 1 1
    // 2 2 2 2 gives count = 2 and cuts 0, 1, 2.
    count = 0;
    for (int k = order - 1; k < n; ++k)
        count += K[k] < K[k + 1];
    cuts = TempBlock(static_cast<std::size_t>(count) + 1);
    if (!cuts.ok())
        return BSNOMEMORY;
    long c = 0;
    cuts.data()[c++] = lo;
    for (int k = order - 1; k < n; ++k)
        if (K[k] < K[k + 1])
            cuts.data()[c++] = K[k + 1];
    return BSSUCC;
}

// A new record holding the grid.
long NewSurface(const Grid& g, ZDLbsp_surface** out)
{
    long rc = 0;
    BSAllocSurface(g.w.uOrder, g.w.vOrder, g.w.nu, g.w.nv, g.w.dim == 4, 0, out, &rc);
    if (rc != BSSUCC)
        return rc;
    StoreSurface(g.w, *out);
    (*out)->posOrient = 1;
    BSSurfaceSetClosure(*out, &rc);
    return BSSUCC;
}

// The cuts lie in scratch that is released on return, so the caller receives copies in library
// memory. Null means that the allocation failed.
double* CopyToHeap(const TempBlock& from, long count)
{
    double* p = static_cast<double*>(BSAllocMemory(static_cast<long>(count * sizeof(double))));
    if (p)
        std::copy(from.data(), from.data() + count, p);
    return p;
}

}  // namespace
}  // namespace surf
}  // namespace splinecore

using namespace splinecore;
using namespace splinecore::surf;

extern "C" {

void BSSurfaceMultEndKnots(long* rc, ZDLbsp_surface* surface)
{
    if (!rc)
        return;
    SurfaceView s;
    if ((*rc = ViewOf(surface, s)) != BSSUCC)
        return;
    // Knots never decrease, so an outermost knot equal to the domain end makes the whole run
    // between them equal. Comparing the outermost ones is enough.
    const bool clamped = s.uKnots[0] == s.uFirst() && s.uKnots[s.nu + s.uOrder - 1] == s.uLast() &&
                         s.vKnots[0] == s.vFirst() && s.vKnots[s.nv + s.vOrder - 1] == s.vLast();
    if (clamped)
        return;
    Grid g;
    if (!LoadGrid(s, g)) {
        *rc = BSNOMEMORY;
        return;
    }
    if ((*rc = ClampGrid(g)) != BSSUCC)
        return;
    // The counts only drop, so the record's own arrays hold the result.
    StoreSurface(g.w, surface);
}

void BSSurfaceSubdivide(const ZDLbsp_surface* surface, long uPieces, long vPieces, long* uCount, long* vCount,
                        ZDLbsp_surface*** patches, double** uParams, double** vParams, long* rc)
{
    if (!rc)
        return;
    if (!uCount || !vCount || !patches || !uParams || !vParams) {
        *rc = BSINARG;
        return;
    }
    *uCount = *vCount = 0;
    *patches = nullptr;
    *uParams = *vParams = nullptr;
    SurfaceView s;
    if ((*rc = ViewOf(surface, s)) != BSSUCC)
        return;
    TempBlock uc, vc;
    long nu = 0, nv = 0;
    // A piece count of zero or less selects cuts at the knots. Clamping keeps the domain, so cuts
    // taken from the original knots stay valid for the clamped grid.
    if ((*rc = Cuts(s.uKnots, s.uOrder, s.nu, uPieces, uc, nu)) != BSSUCC ||
        (*rc = Cuts(s.vKnots, s.vOrder, s.nv, vPieces, vc, nv)) != BSSUCC)
        return;
    if (nu * nv > BS_MAX_POLES) {
        *rc = BSINARG;
        return;
    }
    Grid g;
    if (!LoadGrid(s, g)) {
        *rc = BSNOMEMORY;
        return;
    }
    if ((*rc = ClampGrid(g)) != BSSUCC)
        return;
    const long total = nu * nv;
    ZDLbsp_surface** list = static_cast<ZDLbsp_surface**>(BSAllocMemory(static_cast<long>(total * sizeof(void*))));
    double* up = CopyToHeap(uc, nu + 1);
    double* vp = CopyToHeap(vc, nv + 1);
    long made = 0;
    long r = (list && up && vp) ? BSSUCC : BSNOMEMORY;
    for (long j = 0; j < nv && r == BSSUCC; ++j) {
        for (long i = 0; i < nu && r == BSSUCC; ++i) {
            Grid part;
            // Neighbours receive the very same cut value, so their domains meet exactly. Patches
            // are stored with u running fastest: for nu = 2, patch i = 1, j = 2 is list[5].
            r = GridPart(g, uc.data()[i], uc.data()[i + 1], vc.data()[j], vc.data()[j + 1], part);
            if (r == BSSUCC)
                r = NewSurface(part, &list[made]);
            if (r == BSSUCC)
                ++made;
        }
    }
    // Only finished records are counted in made, so just those are freed. The outputs keep the
    // zeros and nulls set on entry.
    if (r != BSSUCC) {
        long ignored = 0;
        for (long k = 0; k < made; ++k)
            BSFreeSurface(&ignored, list[k]);
        BSFreeMemory(list);
        BSFreeMemory(up);
        BSFreeMemory(vp);
        *rc = r;
        return;
    }
    *uCount = nu;
    *vCount = nv;
    *patches = list;
    *uParams = up;
    *vParams = vp;
}

}  // extern "C"
