// Operations on B-spline surface records through the spline library: creation through a grid
// of points, patches, evaluation, chord-height points, clamped ends and planarity.  Each works
// on a temporary interchange surface that is released on every path.
#include "library_surface.h"
#include "surface_support.h"

#include <algorithm>

using namespace spacekit;

namespace {

using LibrarySurface = TemporarySurface;

bool ToLibrary(Status& st, const GBspSurface* srf, LibrarySurface& into)
{
    return Run(st, [&](long* s) { ZKGBspSurfaceToZDLbsp_surface(srf, into.address(), s); });
}

// Entry 10 of the library's tolerances, restored when the scope ends.
class ChordHeightScope {
public:
    // The value is taken at construction, so the object has to exist before the entry is changed.
    // Built afterwards, it would save and restore the changed value.
    ChordHeightScope() : saved_(BSTolerances[10]) {}
    ChordHeightScope(const ChordHeightScope&) = delete;
    ChordHeightScope& operator=(const ChordHeightScope&) = delete;
    ~ChordHeightScope()
    {
        // A destructor has no status to report to, so the result of restoring the entry is
        // dropped.
        long rc = BSSUCC;
        BSChangeTolerance(&rc, 10, saved_);
    }

private:
    double saved_;
};

// Both creation functions end here. The order is fixed: weighted points, knots, output arrays,
// fit, closure, edges and form, and only then the division of the poles by their weights. After a
// failure, arrays already made stay attached to `out`, and releasing them is left to the caller.
void Create(const tagGPosition* points, const double* weights, const double* uKnots, const double* vKnots, long uCount,
            long vCount, const GTypedSurface* source, unsigned char uOrder, unsigned char vOrder, int uWrap, int vWrap,
            unsigned char posOrient, bool sameFit, GBspSurface* out, long* status)
{
    Status st(status);
    if (out == nullptr || points == nullptr || uCount < 1 || vCount < 1) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    out->pPoles = nullptr;
    out->pWeights = nullptr;
    out->pUKnots = nullptr;
    out->pVKnots = nullptr;
    out->pSurface = nullptr;
    out->boundaries.pBoundaries = nullptr;
    out->boundaries.numBoundaries = 0;
    out->boundaries2d = GBoundaries2d{};
    out->uvRange = UV_RANGE_NONE;
    // Not a positive size, so ZKBspSurfaceGetKnotTolerance measures the poles instead of using it.
    out->length = -1.0;
    out->properties = 0;
    out->posOrient = posOrient;
    if ((uKnots == nullptr) != (vKnots == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const std::uint64_t count = static_cast<std::uint64_t>(uCount) * static_cast<std::uint64_t>(vCount);
    // Each direction has as many knots as points plus the order: 6 points at order 4 make 10. Knot
    // vectors given by the caller must hold that many, since the copies below read them all.
    const long nuk = uCount + uOrder, nvk = vCount + vOrder;
    Scratch<tagGPosition, 64> grid(static_cast<std::size_t>(count));
    Scratch<double, 32> uk(static_cast<std::size_t>(nuk)), vk(static_cast<std::size_t>(nvk));
    if (grid.data() == nullptr || uk.data() == nullptr || vk.data() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    // The fit works on weighted coordinates: the point (2, 4, 6) with weight 0.5 goes in as (1, 2,
    // 3). Knots derived further down therefore depend on the weights too.
    for (std::uint64_t i = 0; i < count; ++i) {
        const double w = weights != nullptr ? weights[i] : 1.0;
        grid.data()[i] = Pos(points[i].x * w, points[i].y * w, points[i].z * w);
    }
    long rc = BSSUCC;
    if (uKnots != nullptr) {
        std::copy(uKnots, uKnots + nuk, uk.data());
        std::copy(vKnots, vKnots + nvk, vk.data());
    } else {
        BSSurfaceKnotsFromPoints(uOrder, vOrder, uCount, vCount, uWrap, vWrap, Raw(grid.data()[0]), uk.data(),
                                 vk.data(), &rc);
        if (!st.Library(rc))
            return;
    }
    out->pPoles = AllocArray<tagGPosition>(count);
    if (out->pPoles == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    out->rational = weights != nullptr ? 1 : 0;
    if (weights != nullptr) {
        out->pWeights = AllocArray<double>(count);
        if (out->pWeights == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
    }
    out->pUKnots = AllocArray<double>(static_cast<std::uint64_t>(nuk));
    // The v array is requested only once the u array exists, so the single null test below covers
    // both.
    out->pVKnots = out->pUKnots != nullptr ? AllocArray<double>(static_cast<std::uint64_t>(nvk)) : nullptr;
    if (out->pVKnots == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    ZDLbsp_surface data{};
    data.uOrder = uOrder;
    data.vOrder = vOrder;
    data.uPeriodic = static_cast<std::int16_t>(uWrap != 0 ? 1 : 0);
    data.vPeriodic = static_cast<std::int16_t>(vWrap != 0 ? 1 : 0);
    data.uNumPoles = static_cast<std::int32_t>(uCount);
    data.vNumPoles = static_cast<std::int32_t>(vCount);
    data.poles = Raw(grid.data()[0]);
    data.uNumKnots = static_cast<std::int32_t>(nuk);
    data.uKnots = uk.data();
    data.vNumKnots = static_cast<std::int32_t>(nvk);
    data.vKnots = vk.data();
    data.rational = static_cast<std::int16_t>(weights != nullptr ? 1 : 0);
    data.weights = const_cast<double*>(weights);
    // Starts as a copy to take over orders, counts and flags, then is pointed at the record's
    // arrays. The library thus writes poles, weights and knots straight into `out`.
    ZDLbsp_surface result = data;
    result.poles = Raw(out->pPoles[0]);
    result.weights = out->pWeights;
    result.uKnots = out->pUKnots;
    result.vKnots = out->pVKnots;
    if (sameFit) {
        const std::int16_t notRead = 0;
        BSSurfaceFitGrid(&data, 1, &result, &notRead, &rc);
    } else {
        BSSurfaceFitGridOpt(&rc, &data, &result);
    }
    if (!st.Library(rc))
        return;
    // Closure, edges and form are worked out while the poles still carry their weights. `result`
    // shares its pole array with `out`, so dividing any earlier would change the surface the
    // library sees.
    BSSurfaceSetClosure(&result, &rc);
    if (!st.Library(rc))
        return;
    std::int16_t uLow = 0, uHigh = 0, vLow = 0, vHigh = 0;
    BSSurfaceDegenerateEdges(&result, &uLow, &uHigh, &vLow, &vHigh, &rc);
    if (!st.Library(rc))
        return;
    out->uParamEdge = DegenerateEdgeCode(uLow, uHigh);
    out->vParamEdge = DegenerateEdgeCode(vLow, vHigh);
    if (!SurfaceDirectionForm(st, result, 0, out->uForm) || !SurfaceDirectionForm(st, result, 1, out->vForm))
        return;
    // Back to plain coordinates, using the weights now in `out` and not the caller's: a pole (1,
    // 2, 3) of weight 0.5 is stored as (2, 4, 6). After this only the orders and counts of
    // `result` are still read.
    if (weights != nullptr)
        for (std::uint64_t i = 0; i < count; ++i) {
            const double w = out->pWeights[i];
            out->pPoles[i] = Pos(out->pPoles[i].x / w, out->pPoles[i].y / w, out->pPoles[i].z / w);
        }
    out->uOrder = static_cast<unsigned char>(result.uOrder);
    out->vOrder = static_cast<unsigned char>(result.vOrder);
    out->uNumPoles = static_cast<std::uint32_t>(result.uNumPoles);
    out->vNumPoles = static_cast<std::uint32_t>(result.vNumPoles);
    out->uNumKnots = static_cast<std::uint32_t>(result.uNumKnots);
    out->vNumKnots = static_cast<std::uint32_t>(result.vNumKnots);
    // The record owns what its pSurface names, so the source wrapper is copied, never taken.
    if (source != nullptr && source->pRecord != nullptr) {
        // A source wrapper without a record counts as no source, and pSurface then stays null.
        out->pSurface = AllocArray<GTypedSurface>(1);
        if (out->pSurface == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
        Run(st, [&](long* s) { ZKGTypedSurfaceCopyWithAlloc(source, out->pSurface, s); });
    }
}

}  // namespace

void ZKCreateGBspSurface(const tagGPosition* points, const double* weights, const double* uKnots, const double* vKnots,
                         long uCount, long vCount, const GTypedSurface* source, unsigned char uOrder,
                         unsigned char vOrder, int uWrap, int vWrap, unsigned char posOrient, GBspSurface* out,
                         long* status)
{
    Create(points, weights, uKnots, vKnots, uCount, vCount, source, uOrder, vOrder, uWrap, vWrap, posOrient, true, out,
           status);
}

void ZKCreateGBspSurfaceOpt(const tagGPosition* points, const double* weights, const double* uKnots,
                            const double* vKnots, long uCount, long vCount, const GTypedSurface* source,
                            unsigned char uOrder, unsigned char vOrder, int uWrap, int vWrap, unsigned char posOrient,
                            std::int32_t sameFit, GBspSurface* out, long* status)
{
    // A nonzero value takes the same path as ZKCreateGBspSurface; zero goes through
    // BSSurfaceFitGridOpt.
    Create(points, weights, uKnots, vKnots, uCount, vCount, source, uOrder, vOrder, uWrap, vWrap, posOrient,
           sameFit != 0, out, status);
}

// On success the caller owns the array of patch pointers, the patches themselves and both
// parameter arrays. For 3 by 2 pieces that is 6 patches, 4 u parameters and 3 v parameters, one
// more than the pieces in each direction. After a failed subdivision the outputs stay zero and
// null.
void ZKSubDivideBspSurface(const GBspSurface* srf, std::int32_t uPieces, std::int32_t vPieces, long* uCount,
                           long* vCount, GBspSurface*** patches, double** uParams, double** vParams, long* status)
{
    Status st(status);
    if (uCount == nullptr || vCount == nullptr || patches == nullptr || uParams == nullptr || vParams == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *uCount = 0;
    *vCount = 0;
    *patches = nullptr;
    *uParams = nullptr;
    *vParams = nullptr;
    LibrarySurface s(st);
    if (!ToLibrary(st, srf, s))
        return;
    long nu = 0, nv = 0, rc = BSSUCC;
    ZDLbsp_surface** pieces = nullptr;
    double *lu = nullptr, *lv = nullptr;
    BSSurfaceSubdivide(s.get(), uPieces, vPieces, &nu, &nv, &pieces, &lu, &lv, &rc);
    if (!st.Library(rc))
        return;
    const long n = nu * nv;
    GBspSurface** out = AllocArray<GBspSurface*>(static_cast<std::uint64_t>(n));
    double* ou = AllocArray<double>(static_cast<std::uint64_t>(nu + 1));
    double* ov = AllocArray<double>(static_cast<std::uint64_t>(nv + 1));
    // There is no return here, because the library's pieces and arrays are already held and have
    // to be given back further down. The failed status keeps the loop from running.
    if (out == nullptr || ou == nullptr || ov == nullptr)
        st.Fail(ZK_NO_MEMORY);
    for (long i = 0; st.ok() && i < n; ++i) {
        out[i] = AllocArray<GBspSurface>(1);
        if (out[i] == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            break;
        }
        Run(st, [&](long* s2) { ZKZDLbsp_surfaceToGBspSurface(pieces[i], out[i], s2); });
    }
    // The library's patches and arrays go back to it whatever happened; a failed release is
    // reported only when nothing failed before.
    for (long i = 0; i < n; ++i) {
        long frc = BSSUCC;
        BSFreeSurface(&frc, pieces[i]);
        if (frc != BSSUCC)
            st.Fail(ZK_LIBRARY_ERROR);
    }
    BSFreeMemory(pieces);
    if (st.ok()) {
        // Copied rather than handed over: `lu` and `lv` go back to the library right after, while
        // the caller receives arrays from AllocArray.
        std::copy(lu, lu + nu + 1, ou);
        std::copy(lv, lv + nv + 1, ov);
    }
    BSFreeMemory(lu);
    BSFreeMemory(lv);
    // Released ahead of the test below and not at the end of the scope, so that an error it
    // records in `st` still counts as a failure.
    s.Release();
    if (st.ok()) {
        *uCount = nu;
        *vCount = nv;
        *patches = out;
        *uParams = ou;
        *vParams = ov;
        return;
    }
    // A failure hands nothing over: every patch made so far is released with the arrays.
    for (long i = 0; out != nullptr && i < n; ++i) {
        // Patches after the failing one were never made. Recognising them relies on the pointer
        // array having come cleared from AllocArray.
        if (out[i] == nullptr)
            continue;
        long fst = ZK_OK;
        ZKGBspSurfaceFreeAll(out[i], &fst);
    }
    ZKFree(out);
    ZKFree(ou);
    ZKFree(ov);
}

// Each u parameter is paired with each v parameter: 10 and 20 of them give 200 positions, and the
// caller's array has to hold them all. They are stored in the order in which the library's grid
// evaluation delivers them.
void ZKGBspSurfaceArrEv(const GBspSurface* srf, long uCount, const double* uParams, long vCount, const double* vParams,
                        tagGPosition* positions, long* status)
{
    Status st(status);
    if (uParams == nullptr || vParams == nullptr || positions == nullptr || uCount < 1 || vCount < 1) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibrarySurface s(st);
    if (!ToLibrary(st, srf, s))
        return;
    const std::uint64_t count = static_cast<std::uint64_t>(uCount) * static_cast<std::uint64_t>(vCount);
    HeapBlock buffer(static_cast<std::size_t>(count * 3 * sizeof(double)));
    if (buffer.get() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    double* b = static_cast<double*>(buffer.get());
    long rc = BSSUCC;
    BSSurfaceEvalGrid(&rc, s.get(), uCount, uParams, vCount, vParams, b);
    if (!st.Library(rc))
        return;
    for (std::uint64_t i = 0; i < count; ++i)
        positions[i] = Pos(b[3 * i], b[3 * i + 1], b[3 * i + 2]);
}

void ZKGBspSurfacePtsEval(const GBspSurface* srf, long count, const double* params, tagGPosition* positions,
                          long* status)
{
    Status st(status);
    if (params == nullptr || positions == nullptr || count < 1) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibrarySurface s(st);
    if (!ToLibrary(st, srf, s))
        return;
    // Three doubles per position, so 200 positions take 4800 bytes. The caller's array is filled
    // from here only after the library has succeeded.
    HeapBlock buffer(static_cast<std::size_t>(count) * 3 * sizeof(double));
    if (buffer.get() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    double* b = static_cast<double*>(buffer.get());
    long rc = BSSUCC;
    BSSurfaceEvalPoints(s.get(), count, params, b, &rc);
    if (!st.Library(rc))
        return;
    for (long i = 0; i < count; ++i)
        positions[i] = Pos(b[3 * i], b[3 * i + 1], b[3 * i + 2]);
}

// The library decides how many points are needed, so the array is allocated here and passes to the
// caller on success. Its length is the product of the two counts.
void ZKGBspSurfaceChtPts(const GBspSurface* srf, double chordHeight, long* uCount, long* vCount,
                         tagGPosition** positions, std::int32_t uMin, std::int32_t vMin, long* status)
{
    Status st(status);
    if (uCount == nullptr || vCount == nullptr || positions == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *uCount = 0;
    *vCount = 0;
    *positions = nullptr;
    LibrarySurface s(st);
    if (!ToLibrary(st, srf, s))
        return;
    // Has to stand before the tolerance is changed. Being declared after `s`, it is destroyed
    // first, so the old value is back before the temporary surface goes.
    ChordHeightScope restore;
    long rc = BSSUCC;
    BSChangeTolerance(&rc, 10, chordHeight);
    if (!st.Library(rc))
        return;
    long nu = 0, nv = 0;
    double* points = nullptr;
    BSSurfaceChordHeightPoints(s.get(), &nu, uMin, &nv, vMin, &points, &rc);
    if (!st.Library(rc))
        return;
    const std::uint64_t count = static_cast<std::uint64_t>(nu) * static_cast<std::uint64_t>(nv);
    tagGPosition* out = AllocArray<tagGPosition>(count);
    if (out == nullptr) {
        // No guard object holds `points`, so this early return has to release it just as the
        // normal path does.
        BSFreeMemory(points);
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    for (std::uint64_t i = 0; i < count; ++i)
        out[i] = Pos(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
    BSFreeMemory(points);
    *uCount = nu;
    *vCount = nv;
    *positions = out;
}

void ZKGBspSurfaceMultEndKnots(GBspSurface* srf, long* status)
{
    Status st(status);
    if (srf == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibrarySurface s(st);
    if (!ToLibrary(st, srf, s))
        return;
    long rc = BSSUCC;
    BSSurfaceMultEndKnots(&rc, s.get());
    if (!st.Library(rc))
        return;  // a refused clamp is reported; the record is as it was
    // The clamped arrays replace the record's own; its trims, range and typed surface stay.
    GBspSurface fresh{};
    // The conversion fills a separate record, so its failure leaves `srf` whole. Whatever parts
    // were made by then are released through `fresh`, which itself is a local object.
    if (!Run(st, [&](long* s2) { ZKZDLbsp_surfaceToGBspSurface(s.get(), &fresh, s2); })) {
        long fst = ZK_OK;
        ZKGBspSurfaceFreeMem(&fresh, &fst);
        return;
    }
    ZKFree(srf->pPoles);
    ZKFree(srf->pWeights);
    ZKFree(srf->pUKnots);
    ZKFree(srf->pVKnots);
    // Ownership of the four arrays passes to `srf`, so `fresh` must not be released after this.
    srf->pPoles = fresh.pPoles;
    srf->pWeights = fresh.pWeights;
    srf->pUKnots = fresh.pUKnots;
    srf->pVKnots = fresh.pVKnots;
    srf->uNumPoles = fresh.uNumPoles;
    srf->vNumPoles = fresh.vNumPoles;
    srf->uNumKnots = fresh.uNumKnots;
    srf->vNumKnots = fresh.vNumKnots;
    srf->uOrder = fresh.uOrder;
    srf->vOrder = fresh.vOrder;
    srf->rational = fresh.rational;
    srf->uForm = fresh.uForm;
    srf->vForm = fresh.vForm;
    srf->uParamEdge = fresh.uParamEdge;
    srf->vParamEdge = fresh.vParamEdge;
    // A size stored for the earlier poles is dropped. The negative value makes
    // ZKBspSurfaceGetKnotTolerance measure the new ones.
    srf->length = -1.0;
}

// `planar` is written only on success, so the status has to be read first: a failed conversion is
// not reported as a surface that is not planar.
void ZKGBspSurfaceTstPln(const GBspSurface* srf, int* planar, long* status)
{
    Status st(status);
    if (planar == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibrarySurface s(st);
    if (!ToLibrary(st, srf, s))
        return;
    // The conversion asked the library whether the poles span one plane.
    *planar = s.get()->planar != 0 ? 1 : 0;
}
