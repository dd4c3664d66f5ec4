// Typed planar curves and geometry: record blocks, their release and copies.
#include <cstring>

#include "model_support.h"
#include "typed_dispatch.h"

using namespace planekit;

namespace planekit {

// Every kind gets a block of the same size, so a block can take on another type without being
// reallocated. The zero fill matters: array pointers start null, which lets FreeRecordArrays run
// on a partly filled block after a failed allocation. The caller owns the block and returns it
// with ZKFree.
void* NewRecordBlock()
{
    void* block = ZKAlloc(static_cast<long>(ZK_CURVE2D_BLOCK_SIZE));
    if (block != nullptr)
        std::memset(block, 0, ZK_CURVE2D_BLOCK_SIZE);
    return block;
}

// GEOM_POINT2D is not a curve kind, so the typed geometry functions that accept points test for it
// separately.
bool IsCurveKind(unsigned char type)
{
    switch (type) {
    case GEOM_LINE2D:
    case GEOM_LINESTRING2D:
    case GEOM_RECTANGLE2D:
    case GEOM_COMPLEXSTRING2D:
    case GEOM_ELLIPSE2D:
    case GEOM_ARC2D:
    case GEOM_BSPCURVE2D:
    case GEOM_FITCURVE2D:
        return true;
    default:
        return false;
    }
}

}  // namespace planekit

namespace {

// Releases the arrays of the record in a block of the given type.
long FreeRecordArrays(unsigned char type, void* block)
{
    // Frees only what the record points to; the block itself stays with the caller. Kinds without
    // arrays fall to the default and succeed.
    long st = 0;
    switch (type) {
    case GEOM_BSPCURVE2D:
        ZKGBspCurveFreeMem2d(static_cast<GBspCurve2d*>(block), &st);
        break;
    case GEOM_LINESTRING2D:
        if (static_cast<GLineString2d*>(block)->pPoints != nullptr)
            ZKLineStringFreePoints2d(static_cast<GLineString2d*>(block), &st);
        break;
    case GEOM_FITCURVE2D:
        ZKFitCurveFreeMem2d(static_cast<GFitCurve2d*>(block), &st);
        break;
    case GEOM_COMPLEXSTRING2D:
        ZKGComplexStringFreeMem2d(static_cast<GComplexString2d*>(block), &st);
        break;
    default:
        break;
    }
    return st;
}

// A block for `type` shaped like `model` (which may be null: no arrays).
long AllocShaped(unsigned char type, const void* model, void** out)
{
    *out = nullptr;
    // The model supplies the sizes of the arrays; bringing over the values is left to CopyRecord.
    void* block = NewRecordBlock();
    if (block == nullptr)
        return ZK_NO_MEMORY;
    long st = 0;
    if (model != nullptr) {
        switch (type) {
        case GEOM_LINESTRING2D: {
            const auto* m = static_cast<const GLineString2d*>(model);
            ZKLineString2dAllocMem(m->numPoints, static_cast<GLineString2d*>(block), &st);
            break;
        }
        case GEOM_COMPLEXSTRING2D: {
            const auto* m = static_cast<const GComplexString2d*>(model);
            ZKComplexStringAllocFrmGTypedCurve2d(m->numCurves, m->pCurves, static_cast<GComplexString2d*>(block), &st);
            break;
        }
        case GEOM_BSPCURVE2D: {
            const auto* m = static_cast<const GBspCurve2d*>(model);
            ZKGBspCurve2dAllocMem(static_cast<long>(m->numPoles), m->order, m->rational == 1,
                                  static_cast<GBspCurve2d*>(block), &st);
            // Set after the allocator has run, so that whatever it left in length is replaced.
            // ZKGTypedCurve2dAllocMem stores the same value.
            static_cast<GBspCurve2d*>(block)->length = -1.0;
            break;
        }
        case GEOM_FITCURVE2D: {
            const auto* m = static_cast<const GFitCurve2d*>(model);
            // A missing knot array is passed as a count of 0 whatever numKnots says, so the new
            // record follows the arrays the model really has.
            ZKFitCurveAlloc2d(m->numPoints, m->pars != nullptr, m->pKnots != nullptr ? m->numKnots : 0,
                              static_cast<GFitCurve2d*>(block), &st);
            break;
        }
        default:
            break;
        }
    }
    if (st != ZK_OK) {
        long ignored = 0;
        (void)ignored;
        // The result of this release is dropped, so the caller learns of the allocation error and
        // not of a later one.
        FreeRecordArrays(type, block);
        ZKFree(block);
        return st == ZK_LIBRARY_ERROR ? ZK_NO_MEMORY : st;
    }
    *out = block;
    return ZK_OK;
}

// Copies a record of `type` into an existing block by the kind's own copy.
long CopyRecord(unsigned char type, const void* from, void* to, bool withFit)
{
    // Both blocks are read as the source's kind, whatever the target held before.
    long st = 0;
    switch (type) {
    case GEOM_LINE2D:
        ZKLineCopy2d(static_cast<const GLine2d*>(from), static_cast<GLine2d*>(to), &st);
        break;
    case GEOM_LINESTRING2D:
        ZKLineStringCopy2d(static_cast<const GLineString2d*>(from), static_cast<GLineString2d*>(to), &st);
        break;
    case GEOM_RECTANGLE2D:
        ZKRectangleCopy2d(static_cast<const GRectangle2d*>(from), static_cast<GRectangle2d*>(to), &st);
        break;
    case GEOM_COMPLEXSTRING2D:
        ZKGComplexStringCopyNoAlloc2d(static_cast<const GComplexString2d*>(from), static_cast<GComplexString2d*>(to),
                                      &st);
        break;
    case GEOM_ELLIPSE2D:
        ZKEllipseCopy2d(static_cast<const GEllipse2d*>(from), static_cast<GEllipse2d*>(to), &st);
        break;
    case GEOM_ARC2D:
        ZKArcCopy2d(static_cast<const GArc2d*>(from), static_cast<GArc2d*>(to), &st);
        break;
    case GEOM_BSPCURVE2D:
        ZKBspCurveCopy2d(static_cast<const GBspCurve2d*>(from), static_cast<GBspCurve2d*>(to), &st);
        break;
    case GEOM_FITCURVE2D:
        // Only the functions that allocate the target themselves pass withFit; a copy into a
        // caller's block refuses fitted curves.
        if (withFit)
            ZKFitCurveCopy2d(static_cast<const GFitCurve2d*>(from), static_cast<GFitCurve2d*>(to), &st);
        else
            st = ZK_INVALID_ARG;
        break;
    case GEOM_POINT2D:
        *static_cast<GPoint2d*>(to) = *static_cast<const GPoint2d*>(from);
        break;
    default:
        st = ZK_INVALID_ARG;
        break;
    }
    return st;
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
    // Cleared first, so that each later failure leaves out without a record; type is stored only
    // on success. A record already held by out is not released here.
    out->pRecord = nullptr;
    void* block = NewRecordBlock();
    if (block == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    long nested = 0;
    // count means poles for a B-spline and points for a line string, while order and rational
    // matter only to the B-spline. Other kinds get the zeroed block alone.
    if (type == GEOM_BSPCURVE2D) {
        auto* b = static_cast<GBspCurve2d*>(block);
        ZKGBspCurve2dAllocMem(count, order, rational, b, &nested);
        b->length = -1.0;
    } else if (type == GEOM_LINESTRING2D) {
        // Converted directly, a negative count would become a huge unsigned one; -3 is taken as 0
        // instead.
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

// Gives out a record of the model's kind and array sizes. The two must be different objects,
// because out->pRecord is cleared before model->pRecord is read. A model without a record is
// accepted and yields a zeroed block.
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

// Works as ZKTypedCurve2dAllocWithCurve does; a point has no arrays, so for it the zeroed block is
// the whole result.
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

// A curve without a record counts as already released, so a second call succeeds and does nothing.
// The block is freed even when releasing its arrays fails, and that failure is still taken into
// st.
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

// Frees the GTypedCurve2d as well, which must therefore come from the allocator that ZKFree
// serves. If the arrays could not be released, tc survives with a null pRecord, and a second call
// would free it.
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

// Stricter than ZKGTypedCurveFreeMem2d: a missing record is an error, and a failed array release
// keeps both the block and the pointer to it.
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
    // Since the next call rejects a null record, a geometry whose record is already gone gets
    // ZK_INVALID_ARG and is not freed itself.
    long nested = 0;
    ZKGTypedGeometryFreeMem2d(tg, &nested);
    if (st.Take(nested))
        ZKFree(tg);
}

// ---- copies ---------------------------------------------------------------------------------

void ZKTypedCurveCopy2d(const GTypedCurve2d* from, GTypedCurve2d* to, long* status)
{
    Status st(status);
    // A point is reported as a bad argument, while the other codes that are not curves get
    // ZK_NOT_AVAILABLE from the next test.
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

// Allocates a record shaped like the source and then fills it. A record that to already held is
// dropped without being freed, and to must not be the same object as from. If filling fails the
// new record is released, so to ends with a null pRecord.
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
        // ZKGTypedGeometryFreeMem2d would keep the block if its arrays failed to release; these
        // steps free it either way.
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
    // Cleared before tg is checked, so a refusal leaves out without a record.
    out->pRecord = nullptr;
    if (tg == nullptr || !IsCurveKind(tg->type) || tg->type == GEOM_FITCURVE2D) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The record is shared, not copied: both structures now point to the same block, so only one
    // of them may free it.
    out->pRecord = tg->pRecord;
    out->type = tg->type;
}
