// Typed planar curves and geometry: record blocks, their release and copies.
#include <cstring>

#include "model_support.h"
#include "typed_dispatch.h"

using namespace planekit;

namespace planekit {

void* NewRecordBlock()
{
    void* block = ZKAlloc(static_cast<long>(ZK_CURVE2D_BLOCK_SIZE));
    if (block != nullptr)
        std::memset(block, 0, ZK_CURVE2D_BLOCK_SIZE);
    return block;
}

namespace {

// A flat call on a record of R, as the kind table takes it.
template <typename R, void (*F)(const R*, R*, long*)>
long CopyAs(const void* from, void* to)
{
    long st = ZK_OK;
    F(static_cast<const R*>(from), static_cast<R*>(to), &st);
    return st;
}
template <typename R, void (*F)(R*, long*)>
long ReleaseAs(void* record)
{
    long st = ZK_OK;
    F(static_cast<R*>(record), &st);
    return st;
}

long ReleaseLineString(void* record)
{
    // A line string without points has nothing to release (its count may still be set).
    auto* ls = static_cast<GLineString2d*>(record);
    return ls->pPoints != nullptr ? ReleaseAs<GLineString2d, ZKLineStringFreePoints2d>(record) : ZK_OK;
}
long ShapeLineString(const void* model, void* record)
{
    long st = ZK_OK;
    ZKLineString2dAllocMem(static_cast<const GLineString2d*>(model)->numPoints, static_cast<GLineString2d*>(record),
                           &st);
    return st;
}
long ShapeComplexString(const void* model, void* record)
{
    const auto* m = static_cast<const GComplexString2d*>(model);
    long st = ZK_OK;
    ZKComplexStringAllocFrmGTypedCurve2d(m->numCurves, m->pCurves, static_cast<GComplexString2d*>(record), &st);
    return st;
}
long ShapeBspCurve(const void* model, void* record)
{
    const auto* m = static_cast<const GBspCurve2d*>(model);
    auto* b = static_cast<GBspCurve2d*>(record);
    long st = ZK_OK;
    ZKGBspCurve2dAllocMem(static_cast<long>(m->numPoles), m->order, m->rational == 1, b, &st);
    b->length = -1.0;
    return st;
}
long ShapeFitCurve(const void* model, void* record)
{
    const auto* m = static_cast<const GFitCurve2d*>(model);
    long st = ZK_OK;
    ZKFitCurveAlloc2d(m->numPoints, m->pars != nullptr, m->pKnots != nullptr ? m->numKnots : 0,
                      static_cast<GFitCurve2d*>(record), &st);
    return st;
}
long CopyPoint(const void* from, void* to)
{
    *static_cast<GPoint2d*>(to) = *static_cast<const GPoint2d*>(from);
    return ZK_OK;
}

constexpr KindTraits kKinds[] = {
    {GEOM_LINE2D, sizeof(GLine2d), true, nullptr, nullptr, CopyAs<GLine2d, ZKLineCopy2d>},
    {GEOM_LINESTRING2D, sizeof(GLineString2d), true, ReleaseLineString, ShapeLineString,
     CopyAs<GLineString2d, ZKLineStringCopy2d>},
    {GEOM_RECTANGLE2D, sizeof(GRectangle2d), true, nullptr, nullptr, CopyAs<GRectangle2d, ZKRectangleCopy2d>},
    {GEOM_COMPLEXSTRING2D, sizeof(GComplexString2d), true, ReleaseAs<GComplexString2d, ZKGComplexStringFreeMem2d>,
     ShapeComplexString, CopyAs<GComplexString2d, ZKGComplexStringCopyNoAlloc2d>},
    {GEOM_ELLIPSE2D, sizeof(GEllipse2d), true, nullptr, nullptr, CopyAs<GEllipse2d, ZKEllipseCopy2d>},
    {GEOM_ARC2D, sizeof(GArc2d), true, nullptr, nullptr, CopyAs<GArc2d, ZKArcCopy2d>},
    {GEOM_BSPCURVE2D, sizeof(GBspCurve2d), true, ReleaseAs<GBspCurve2d, ZKGBspCurveFreeMem2d>, ShapeBspCurve,
     CopyAs<GBspCurve2d, ZKBspCurveCopy2d>},
    {GEOM_FITCURVE2D, sizeof(GFitCurve2d), true, ReleaseAs<GFitCurve2d, ZKFitCurveFreeMem2d>, ShapeFitCurve,
     CopyAs<GFitCurve2d, ZKFitCurveCopy2d>},
    {GEOM_POINT2D, sizeof(GPoint2d), false, nullptr, nullptr, CopyPoint},
};

constexpr bool EveryRecordFitsItsBlock()
{
    for (const KindTraits& k : kKinds)
        if (k.recordSize > ZK_CURVE2D_BLOCK_SIZE)
            return false;
    return true;
}
static_assert(EveryRecordFitsItsBlock(), "every planar record fits the typed curve's block");

}  // namespace

const KindTraits* FindKind(unsigned char type)
{
    for (const KindTraits& k : kKinds)
        if (k.type == type)
            return &k;
    return nullptr;
}

bool IsCurveKind(unsigned char type)
{
    const KindTraits* k = FindKind(type);
    return k != nullptr && k->curve;
}

}  // namespace planekit

namespace {

// Releases the arrays of the record in a block of the given type.
long FreeRecordArrays(unsigned char type, void* block)
{
    const KindTraits* k = FindKind(type);
    return k != nullptr && k->release != nullptr ? k->release(block) : ZK_OK;
}

// A block for `type` shaped like `model` (which may be null: no arrays).
long AllocShaped(unsigned char type, const void* model, void** out)
{
    *out = nullptr;
    void* block = NewRecordBlock();
    if (block == nullptr)
        return ZK_NO_MEMORY;
    const KindTraits* k = FindKind(type);
    const long st = model != nullptr && k != nullptr && k->shape != nullptr ? k->shape(model, block) : ZK_OK;
    if (st != ZK_OK) {
        FreeRecordArrays(type, block);
        ZKFree(block);
        return st == ZK_LIBRARY_ERROR ? ZK_NO_MEMORY : st;
    }
    *out = block;
    return ZK_OK;
}

// Copies a record of `type` into an existing block by the kind's own copy; a fit curve only
// where its fit data may come along.
long CopyRecord(unsigned char type, const void* from, void* to, bool withFit)
{
    const KindTraits* k = FindKind(type);
    if (k == nullptr || (type == GEOM_FITCURVE2D && !withFit))
        return ZK_INVALID_ARG;
    return k->copy(from, to);
}

}  // namespace

// ---- memory ---------------------------------------------------------------------------------

void ZKGTypedCurve2dAllocMem(unsigned char type, long count, long order, int rational, GTypedCurve2d* out, long* status)
{
    Status st(status);
    if (out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    out->pRecord = nullptr;
    void* block = NewRecordBlock();
    if (block == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    long nested = 0;
    if (type == GEOM_BSPCURVE2D) {
        auto* b = static_cast<GBspCurve2d*>(block);
        ZKGBspCurve2dAllocMem(count, order, rational, b, &nested);
        b->length = -1.0;
    } else if (type == GEOM_LINESTRING2D) {
        ZKLineString2dAllocMem(count > 0 ? static_cast<unsigned long>(count) : 0, static_cast<GLineString2d*>(block),
                               &nested);
    }
    if (nested != ZK_OK) {
        FreeRecordArrays(type, block);
        ZKFree(block);
        st.Fail(nested == ZK_LIBRARY_ERROR ? ZK_NO_MEMORY : nested);
        return;
    }
    out->pRecord = block;
    out->type = type;
}

void ZKTypedCurve2dAllocWithCurve(const GTypedCurve2d* model, GTypedCurve2d* out, long* status)
{
    Status st(status);
    if (model == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    out->pRecord = nullptr;
    void* block = nullptr;
    if (!st.Take(AllocShaped(model->type, model->pRecord, &block)))
        return;
    out->pRecord = block;
    out->type = model->type;
}

void ZKTypedGeometry2dAllocWithGeom(const GTypedGeometry2d* model, GTypedGeometry2d* out, long* status)
{
    Status st(status);
    if (model == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    out->pRecord = nullptr;
    void* block = nullptr;
    if (!st.Take(AllocShaped(model->type, model->pRecord, &block)))
        return;
    out->pRecord = block;
    out->type = model->type;
}

void ZKGTypedCurveFreeMem2d(GTypedCurve2d* tc, long* status)
{
    Status st(status);
    if (tc == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (tc->pRecord == nullptr)
        return;
    st.Take(FreeRecordArrays(tc->type, tc->pRecord));
    ZKFree(tc->pRecord);
    tc->pRecord = nullptr;
}

void ZKGTypedCurveFreeAll2d(GTypedCurve2d* tc, long* status)
{
    Status st(status);
    if (tc == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    long nested = 0;
    ZKGTypedCurveFreeMem2d(tc, &nested);
    if (st.Take(nested))
        ZKFree(tc);
}

void ZKGTypedGeometryFreeMem2d(GTypedGeometry2d* tg, long* status)
{
    Status st(status);
    if (tg == nullptr || tg->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!st.Take(FreeRecordArrays(tg->type, tg->pRecord)))
        return;
    ZKFree(tg->pRecord);
    tg->pRecord = nullptr;
}

void ZKGTypedGeometryFreeAll2d(GTypedGeometry2d* tg, long* status)
{
    Status st(status);
    if (tg == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    long nested = 0;
    ZKGTypedGeometryFreeMem2d(tg, &nested);
    if (st.Take(nested))
        ZKFree(tg);
}

// ---- copies ---------------------------------------------------------------------------------

void ZKTypedCurveCopy2d(const GTypedCurve2d* from, GTypedCurve2d* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || from->pRecord == nullptr || to->pRecord == nullptr ||
        from->type == GEOM_POINT2D) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!IsCurveKind(from->type)) {
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    if (st.Take(CopyRecord(from->type, from->pRecord, to->pRecord, false)))
        to->type = from->type;
}

void ZKGTypedCurveCopyWithAlloc2d(const GTypedCurve2d* from, GTypedCurve2d* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || from->pRecord == nullptr || from->type == GEOM_POINT2D) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!IsCurveKind(from->type)) {
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    long nested = 0;
    ZKTypedCurve2dAllocWithCurve(from, to, &nested);
    if (!st.Take(nested))
        return;
    if (!st.Take(CopyRecord(from->type, from->pRecord, to->pRecord, true))) {
        long ignored = 0;
        ZKGTypedCurveFreeMem2d(to, &ignored);
    }
}

void ZKTypedGeometryCopy2d(const GTypedGeometry2d* from, GTypedGeometry2d* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || from->pRecord == nullptr || to->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!IsCurveKind(from->type) && from->type != GEOM_POINT2D) {
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    if (st.Take(CopyRecord(from->type, from->pRecord, to->pRecord, false)))
        to->type = from->type;
}

void ZKGTypedGeometryCopyWithAlloc2d(const GTypedGeometry2d* from, GTypedGeometry2d* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || from->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!IsCurveKind(from->type) && from->type != GEOM_POINT2D) {
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    long nested = 0;
    ZKTypedGeometry2dAllocWithGeom(from, to, &nested);
    if (!st.Take(nested))
        return;
    if (!st.Take(CopyRecord(from->type, from->pRecord, to->pRecord, true))) {
        long ignored = 0;
        FreeRecordArrays(to->type, to->pRecord);
        ZKFree(to->pRecord);
        to->pRecord = nullptr;
        (void)ignored;
    }
}

void ZKTypedGeomToPos2d(const GTypedGeometry2d* tg, tagGPosition2d* out, long* status)
{
    Status st(status);
    if (tg == nullptr || tg->pRecord == nullptr || tg->type != GEOM_POINT2D) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = static_cast<const GPoint2d*>(tg->pRecord)->position;
}

void ZKTypedGeomToTypedCurve2d(const GTypedGeometry2d* tg, GTypedCurve2d* out, long* status)
{
    Status st(status);
    out->pRecord = nullptr;
    if (tg == nullptr || !IsCurveKind(tg->type) || tg->type == GEOM_FITCURVE2D) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    out->pRecord = tg->pRecord;
    out->type = tg->type;
}
