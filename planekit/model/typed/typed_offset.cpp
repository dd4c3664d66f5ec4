// The offset of a typed curve: each kind by its own offset, line strings through their B-spline
// form, complex strings of several members as one chain.
#include "model_support.h"

#include <cstring>

using namespace planekit;

namespace {

// The B-spline offset of the B-spline family into `out` (filled with new arrays).
void OffsetBsp(const GBspCurve2d& bsp, double distance, const tagGPosition2d& side, long mode, GBspCurve2d* out,
               Status& st)
{
    // The caller must test st afterwards and, on failure, still free what out holds.
    long nested = 0;
    ZKGBspCurveOffset2d(&bsp, distance, &side, mode, out, &nested);
    st.Take(nested);
}

// A zero-filled record block of `type` in out; 6 when refused.
void* NewBlock(GTypedCurve2d* out, unsigned char type, Status& st)
{
    // The block has the common size whatever the type. The type byte is written only once the
    // block exists, so a refusal leaves pRecord null.
    out->pRecord = ZKAlloc(static_cast<long>(ZK_CURVE2D_BLOCK_SIZE));
    if (out->pRecord == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return nullptr;
    }
    std::memset(out->pRecord, 0, ZK_CURVE2D_BLOCK_SIZE);
    out->type = type;
    return out->pRecord;
}

// The release status is dropped, so cleaning up never changes the outcome of the offset. Callers
// pass records that began zero-filled, so one that was never filled holds null arrays.
void FreeBsp(GBspCurve2d* b)
{
    long ignored = 0;
    ZKGBspCurveFreeMem2d(b, &ignored);
}

}  // namespace

void ZKTypedCurveOffset2d(const GTypedCurve2d* curve, const tagGPosition2d* side, const double* dist, const long* mode,
                          GTypedCurve2d* out, long* origins, long* status)
{
    Status st(status);
    if (curve == nullptr || side == nullptr || dist == nullptr || mode == nullptr || out == nullptr ||
        curve->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Cleared without being released: a block that out still holds must be freed by the caller
    // beforehand, and out must not be the same wrapper as curve, whose record is read below.
    out->pRecord = nullptr;
    const GTypedCurve2d* single = curve;
    if (curve->type == GEOM_COMPLEXSTRING2D) {
        const GComplexString2d& cs = *static_cast<const GComplexString2d*>(curve->pRecord);
        if (cs.numCurves > 1) {
            // A chain of several members is offset as one, with the pieces of its corners.
            GComplexString2d result{};
            long nested = 0;
            ZKGComplexStringOffset2d(&cs, side, dist, mode, &result, origins, &nested);
            if (!st.Take(nested)) {
                long ignored = 0;
                ZKGComplexStringFreeMem2d(&result, &ignored);
                return;
            }
            // The plain assignment moves the member array into the block, which owns it from then
            // on; result must not be freed after that. Without a block the members have no owner
            // and are freed here.
            if (void* block = NewBlock(out, GEOM_COMPLEXSTRING2D, st)) {
                *static_cast<GComplexString2d*>(block) = result;
            } else {
                long ignored = 0;
                ZKGComplexStringFreeMem2d(&result, &ignored);
            }
            return;
        }
        // Only one level is unwrapped: a lone member that is itself a complex string ends in the
        // default case as ZK_INVALID_ARG.
        if (cs.numCurves != 1 || cs.pCurves == nullptr || cs.pCurves[0].pRecord == nullptr) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        single = &cs.pCurves[0];
    }
    const void* rec = single->pRecord;
    long nested = 0;
    switch (single->type) {
    case GEOM_LINE2D: {
        // The result is built in a local first, so a failed offset never leaves a block in out.
        GLine2d line{};
        ZKLineGetOffset2d(static_cast<const GLine2d*>(rec), side, *dist, &line, &nested);
        if (!st.Take(nested))
            return;
        if (void* block = NewBlock(out, GEOM_LINE2D, st))
            *static_cast<GLine2d*>(block) = line;
        break;
    }
    case GEOM_LINESTRING2D: {
        GBspCurve2d spline{}, offset{};
        ZKGLineString2dToGBspCurve2d(static_cast<const GLineString2d*>(rec), &spline, &nested);
        if (!st.Take(nested)) {
            FreeBsp(&spline);
            return;
        }
        OffsetBsp(spline, *dist, *side, *mode, &offset, st);
        // The spline is only a stepping stone and is freed before the test, which covers success
        // and failure alike.
        FreeBsp(&spline);
        if (!st.ok()) {
            FreeBsp(&offset);
            return;
        }
        // Mode 1 gives out type 127 although the input was a line string; callers must read the
        // type byte rather than assume the input's. Any other mode converts the offset back to
        // points.
        if (*mode == 1) {
            // The offset keeps its rounded corners as a B-spline; its arrays move to the block.
            if (void* block = NewBlock(out, GEOM_BSPCURVE2D, st))
                *static_cast<GBspCurve2d*>(block) = offset;
            else
                FreeBsp(&offset);
        } else {
            GLineString2d ls{};
            ZKGBspCurve2dToGLineString2d(&offset, &ls, &nested);
            // The points are in ls by now, so the offset can go before the status is tested.
            FreeBsp(&offset);
            if (!st.Take(nested)) {
                ZKFree(ls.pPoints);
                return;
            }
            if (void* block = NewBlock(out, GEOM_LINESTRING2D, st))
                *static_cast<GLineString2d*>(block) = ls;
            else
                ZKFree(ls.pPoints);
        }
        break;
    }
    case GEOM_ELLIPSE2D:
        // The callee allocates the block and sets the type itself, so NewBlock is not used; a
        // non-circular ellipse can come back as a B-spline. Arcs and rectangles work the same way.
        ZKEllipseCEOffset2d(static_cast<const GEllipse2d*>(rec), *dist, side, out, &nested);
        st.Take(nested);
        break;
    case GEOM_ARC2D:
        ZKArcCEOffset2d(static_cast<const GArc2d*>(rec), *dist, side, out, &nested);
        st.Take(nested);
        break;
    case GEOM_RECTANGLE2D:
        ZKRectangleOffset2d(static_cast<const GRectangle2d*>(rec), side, dist, mode, out, &nested);
        st.Take(nested);
        break;
    case GEOM_BSPCURVE2D: {
        GBspCurve2d offset{};
        OffsetBsp(*static_cast<const GBspCurve2d*>(rec), *dist, *side, *mode, &offset, st);
        if (!st.ok()) {
            FreeBsp(&offset);
            return;
        }
        // On success the arrays pass to the block; FreeBsp runs only when no block could be had.
        if (void* block = NewBlock(out, GEOM_BSPCURVE2D, st))
            *static_cast<GBspCurve2d*>(block) = offset;
        else
            FreeBsp(&offset);
        break;
    }
    default:
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Reached only for a single curve, plain or unwrapped, so the one piece comes from member 0. A
    // chain has already filled origins and returned above, and a failure leaves origins untouched.
    if (st.ok() && origins != nullptr)
        origins[0] = 0;
}
