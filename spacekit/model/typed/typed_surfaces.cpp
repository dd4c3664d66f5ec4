// Typed surfaces: storage shaped like another surface, and the dispatch by type code of
// parameters from a position, point and outward normal, range box, transform and validity to
// the operation of each record kind.
#include "surface_shapes.h"
#include "surface_support.h"

using namespace spacekit;

namespace spacekit {

// Builds a new curve handle in `slot` and gives it storage shaped like the model's. The old value
// of `slot` is overwritten without being released, so it must own nothing on entry. A null model
// is a failure here, so callers with an optional curve must test for it first.
bool ShapeCurveWrapperLike(const GTypedCurve* model, GTypedCurve*& slot, Status& st)
{
    if (model == nullptr)
        return st.Fail(ZK_INVALID_ARG);
    slot = AllocArray<GTypedCurve>(1);
    // The wrapper already sits in the parent's field before its curve is shaped. If the nested
    // call fails it is not freed here; it stays attached so that whoever releases the parent can
    // find it.
    if (slot == nullptr)
        return st.Fail(ZK_NO_MEMORY);
    return Run(st, [&](long* s) { ZKTypedCurveAllocWithCurve(model, slot, s); });
}

namespace {

// Gives `out` boundary loops shaped like the model's, for any record type with a `boundaries`
// member. Works on loops alone: no other field of the record is read or written.
template <typename R>
bool ShapeLoops(const R& model, R& out, Status& st)
{
    // Cleared before the early return, so a model without loops leaves a null array with count 0
    // rather than stale values. The old pointer is not freed, so `out` must not own loops yet.
    out.boundaries.pBoundaries = nullptr;
    out.boundaries.numBoundaries = 0;
    if (model.boundaries.numBoundaries == 0 || model.boundaries.pBoundaries == nullptr)
        return true;
    // Counted first: the loops array is zero-filled, so FreeMem can follow any prefix.
    const bool ok = Run(st, [&](long* s) {
        ZKBoundariesAllocFrmComplexStrings(model.boundaries.numBoundaries, model.boundaries.pBoundaries,
                                           &out.boundaries, s);
    });
    // The count follows the array, not the success of the call. If the model has 3 loops and the
    // second cannot be made, an array that came back still gets count 3, and a later release can
    // walk it. With no array the count stays 0.
    if (out.boundaries.pBoundaries != nullptr)
        out.boundaries.numBoundaries = model.boundaries.numBoundaries;
    return ok;
}

// Shapes in three steps: poles and knots storage sized by the model's counts, orders and rational
// flag, then the loops in space, then the loops in parameter space. Each step runs only if the one
// before succeeded, and nothing is undone here on failure; the caller releases the partly built
// record.
bool ShapeBspSurface(const GBspSurface& model, GBspSurface& out, Status& st)
{
    if (!Run(st, [&](long* s) {
            ZKGBspSurfaceAllocMem(model.uNumPoles, model.vNumPoles, model.uOrder, model.vOrder, model.rational, &out,
                                  s);
        }))
        return false;
    if (!ShapeLoops(model, out, st))
        return false;
    out.boundaries2d.pBoundaries = nullptr;
    out.boundaries2d.numBoundaries = 0;
    if (model.boundaries2d.numBoundaries == 0 || model.boundaries2d.pBoundaries == nullptr)
        return true;
    const bool ok = Run(st, [&](long* s) {
        ZKBoundariesAllocFrmComplexStrings2d(model.boundaries2d.numBoundaries, model.boundaries2d.pBoundaries,
                                             &out.boundaries2d.pBoundaries, s);
    });
    // The 2d call receives only the array pointer, not the whole boundaries struct, so this is the
    // one place where the count gets set. As with the loops in space, it is set even after a
    // failure if an array exists.
    if (out.boundaries2d.pBoundaries != nullptr)
        out.boundaries2d.numBoundaries = model.boundaries2d.numBoundaries;
    return ok;
}

}  // namespace

// Adds to `out` the nested storage that a record of this kind owns, sized after the model. `out`
// must be a zeroed block large enough for the kind, since fields without nested storage are not
// touched for most kinds. On false the block may be partly filled and still belongs to the caller.
bool ShapeSurfaceLike(unsigned char type, const void* model, void* out, Status& st)
{
    switch (type) {
    case GEOM_PLANE:
        return ShapeLoops(*static_cast<const GPlane*>(model), *static_cast<GPlane*>(out), st);
    case GEOM_CONE:
        return ShapeLoops(*static_cast<const GCone*>(model), *static_cast<GCone*>(out), st);
    case GEOM_SPHERE:
        return ShapeLoops(*static_cast<const GSphere*>(model), *static_cast<GSphere*>(out), st);
    case GEOM_TORUS:
        return ShapeLoops(*static_cast<const GTorus*>(model), *static_cast<GTorus*>(out), st);
    case GEOM_BSPSURFACE:
        return ShapeBspSurface(*static_cast<const GBspSurface*>(model), *static_cast<GBspSurface*>(out), st);
    case GEOM_PROJECTION:
        return ShapeCurveWrapperLike(static_cast<const GProjection*>(model)->pCurve,
                                     static_cast<GProjection*>(out)->pCurve, st);
    case GEOM_REVOLUTION:
        return ShapeCurveWrapperLike(static_cast<const GRevolution*>(model)->pCurve,
                                     static_cast<GRevolution*>(out)->pCurve, st);
    // The optional inner surface is cleared first, so a failure in either curve leaves it null.
    // The `||` stops at the first failure: if the base curve cannot be made, the top curve is not
    // attempted.
    case GEOM_RULED: {
        const GRuled& m = *static_cast<const GRuled*>(model);
        GRuled& r = *static_cast<GRuled*>(out);
        r.pSurface = nullptr;
        if (!ShapeCurveWrapperLike(m.pBaseCurve, r.pBaseCurve, st) ||
            !ShapeCurveWrapperLike(m.pTopCurve, r.pTopCurve, st))
            return false;
        // A ruled surface without an inner B-spline surface is complete at this point, so this
        // counts as success.
        if (m.pSurface == nullptr)
            return true;
        r.pSurface = AllocArray<GBspSurface>(1);
        if (r.pSurface == nullptr)
            return st.Fail(ZK_NO_MEMORY);
        return ShapeBspSurface(*m.pSurface, *r.pSurface, st);
    }
    // The optional arrays are requested only where the model has them. A mesh with normals but no
    // u or v arrays passes true, false, false.
    case GEOM_POLYMESH: {
        const GPolyMesh& m = *static_cast<const GPolyMesh*>(model);
        return Run(st, [&](long* s) {
            ZKPolyMeshAllocMem(m.numPoints, m.pNormals != nullptr, m.pU != nullptr, m.pV != nullptr, m.nFacets,
                               static_cast<GPolyMesh*>(out), s);
        });
    }
    // A code with no case adds nothing and succeeds, leaving the block as the caller zeroed it.
    default:
        return true;
    }
}

}  // namespace spacekit

namespace {

bool Present(const GTypedSurface* ts)
{
    return ts != nullptr && ts->pRecord != nullptr;
}

// Releases what `ts` holds by its own code; its pointer null afterwards.
bool ReleaseHeld(GTypedSurface& ts, Status& st)
{
    // An empty handle counts as released, so callers can pass a destination that has never held a
    // record.
    if (ts.pRecord == nullptr)
        return true;
    return Run(st, [&](long* s) { ZKGTypedSurfaceFreeMem(&ts, s); });
}

// Views the payload as record type R with no check. Use it only inside a case that has already
// matched `ts->type` to R.
template <typename R>
const R& As(const GTypedSurface* ts)
{
    return *static_cast<const R*>(ts->pRecord);
}
template <typename R>
R& As(GTypedSurface* ts)
{
    return *static_cast<R*>(ts->pRecord);
}

}  // namespace

// Makes a new block in `dst` with the source's kind and nested storage shaped like the source's.
// On entry `dst->pRecord` must be null or a block that `dst` owns, because a non-null one is
// released by its current type code. If shaping fails, `dst` keeps the partial block and the
// caller must release it.
void ZKTypedSurfaceAllocWithSurface(const GTypedSurface* src, GTypedSurface* dst, long* status)
{
    Status st(status);
    if (!Present(src) || dst == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Storage the destination already owns is released, not dropped.
    if (!ReleaseHeld(*dst, st))
        return;
    dst->pRecord = AllocZeroed(1, ZK_SURFACE_BLOCK_SIZE);
    if (dst->pRecord == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    // The code is changed only after the old payload is gone, as that release depended on the old
    // code, and before shaping, so a partial result can be released as the right kind.
    dst->type = src->type;
    ShapeSurfaceLike(src->type, src->pRecord, dst->pRecord, st);
}

void ZKTypedSurfaceParFromPosition(const GTypedSurface* ts, const tagGPosition* p, double* u, double* v, long* status)
{
    Status st(status);
    if (!Present(ts)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The routines return void, so `return` in each case merely ends the lambda; the outcome
    // travels through `s`, which Run turns into the caller's status.
    Run(st, [&](long* s) {
        switch (ts->type) {
        case GEOM_PLANE:
            return ZKPlaneParFromPosition(&As<GPlane>(ts), p, u, v, s);
        case GEOM_CONE:
            return ZKConeParFromPosition(&As<GCone>(ts), p, u, v, s);
        case GEOM_BSPSURFACE:
            return ZKBspSurfaceParFromPosition(&As<GBspSurface>(ts), p, u, v, s);
        case GEOM_SPHERE:
            return ZKSphereParFromPosition(&As<GSphere>(ts), p, u, v, s);
        case GEOM_TORUS:
            return ZKTorusParFromPosition(&As<GTorus>(ts), p, u, v, s);
        case GEOM_PROJECTION:
            return ZKProjectionParFromPosition(&As<GProjection>(ts), p, u, v, s);
        case GEOM_REVOLUTION:
            return ZKRevolutionParFromPosition(&As<GRevolution>(ts), p, u, v, s);
        // Ruled surfaces and meshes have no case above, so they are refused here together with
        // unknown codes.
        default:
            *s = ZK_INVALID_ARG;
            return;
        }
    });
}

void ZKTypedSurfacePointOutwardNorm(const GTypedSurface* ts, double u, double v, int wantNormal, tagGPosition* point,
                                    tagGUnitVector* normal, long* status)
{
    Status st(status);
    if (!Present(ts)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Run(st, [&](long* s) {
        switch (ts->type) {
        case GEOM_PLANE:
            return ZKPlanePointOutwardNorm(&As<GPlane>(ts), u, v, wantNormal, point, normal, s);
        case GEOM_CONE:
            return ZKConePointOutwardNorm(&As<GCone>(ts), u, v, wantNormal, point, normal, s);
        case GEOM_BSPSURFACE:
            return ZKBspSurfacePointOutwardNorm(&As<GBspSurface>(ts), u, v, wantNormal, point, normal, s);
        case GEOM_SPHERE:
            return ZKSpherePointOutwardNorm(&As<GSphere>(ts), u, v, wantNormal, point, normal, s);
        case GEOM_TORUS:
            return ZKTorusPointOutwardNorm(&As<GTorus>(ts), u, v, wantNormal, point, normal, s);
        case GEOM_PROJECTION:
            return ZKProjectionPointOutwardNorm(&As<GProjection>(ts), u, v, wantNormal, point, normal, s);
        case GEOM_REVOLUTION:
            return ZKRevolutionPointOutwardNorm(&As<GRevolution>(ts), u, v, wantNormal, point, normal, s);
        // Ruled surfaces and meshes end here too, but with a different status from the one for an
        // empty handle, so a caller can tell the two apart.
        default:
            *s = ZK_NOT_AVAILABLE;
            return;
        }
    });
}

// Unlike the two dispatchers above, this one also covers ruled surfaces and meshes.
void ZKTypedSurfaceRangeBox(const GTypedSurface* ts, tagGBox* box, long* status)
{
    Status st(status);
    if (!Present(ts)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Run(st, [&](long* s) {
        switch (ts->type) {
        case GEOM_PLANE:
            return ZKPlaneRangeBox(&As<GPlane>(ts), box, s);
        case GEOM_CONE:
            return ZKConeRangeBox(&As<GCone>(ts), box, s);
        case GEOM_BSPSURFACE:
            return ZKBspSurfaceRangeBox(&As<GBspSurface>(ts), box, s);
        case GEOM_SPHERE:
            return ZKSphereRangeBox(&As<GSphere>(ts), box, s);
        case GEOM_TORUS:
            return ZKTorusRangeBox(&As<GTorus>(ts), box, s);
        case GEOM_PROJECTION:
            return ZKProjectionRangeBox(&As<GProjection>(ts), box, s);
        case GEOM_REVOLUTION:
            return ZKRevolutionRangeBox(&As<GRevolution>(ts), box, s);
        case GEOM_RULED:
            return ZKRuledRangeBox(&As<GRuled>(ts), box, s);
        case GEOM_POLYMESH:
            return ZKPolyMeshRangeBox(&As<GPolyMesh>(ts), box, s);
        default:
            *s = ZK_INVALID_ARG;
            return;
        }
    });
}

namespace {

// Picks the routine by the source's code alone and casts both payloads to that kind. The
// destination must therefore already hold a record of the same kind; its own code is not looked
// at.
void TransformRecord(const GTypedSurface* src, const tagGTransf* T, GTypedSurface* dst, long* s)
{
    switch (src->type) {
    case GEOM_PLANE:
        return ZKPlaneTransform(&As<GPlane>(src), T, &As<GPlane>(dst), s);
    case GEOM_CONE:
        return ZKConeTransform(&As<GCone>(src), T, &As<GCone>(dst), s);
    case GEOM_BSPSURFACE:
        return ZKBspSurfaceTransform(&As<GBspSurface>(src), T, &As<GBspSurface>(dst), s);
    case GEOM_SPHERE:
        return ZKSphereTransform(&As<GSphere>(src), T, &As<GSphere>(dst), s);
    case GEOM_TORUS:
        return ZKTorusTransform(&As<GTorus>(src), T, &As<GTorus>(dst), s);
    case GEOM_PROJECTION:
        return ZKProjectionTransform(&As<GProjection>(src), T, &As<GProjection>(dst), s);
    case GEOM_REVOLUTION:
        return ZKRevolutionTransform(&As<GRevolution>(src), T, &As<GRevolution>(dst), s);
    case GEOM_RULED:
        return ZKRuledTransform(&As<GRuled>(src), T, &As<GRuled>(dst), s);
    case GEOM_POLYMESH:
        return ZKPolyMeshTransform(&As<GPolyMesh>(src), T, &As<GPolyMesh>(dst), s);
    default:
        *s = ZK_INVALID_ARG;
        return;
    }
}

}  // namespace

// Transforms into an existing payload of the same kind, or into a new one when the destination is
// empty or held another kind. `dst` may be `src`, in which case the record is transformed in
// place.
void ZKTypedSurfaceTransform(const GTypedSurface* src, const tagGTransf* T, GTypedSurface* dst, long* status)
{
    Status st(status);
    if (!Present(src) || T == nullptr || dst == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Tested before anything is released, so a singular transform or a non-surface code leaves the
    // destination as it was.
    if (IsSingular(*T) || !IsSurfaceCode(src->type)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // A block that holds another kind is never written through as this one: released and made
    // anew like the source.
    if (dst != src && dst->pRecord != nullptr && dst->type != src->type && !ReleaseHeld(*dst, st))
        return;
    // Read after the release above, so a replaced payload counts as fresh. For a plane source and
    // a cone destination, the cone is freed, the pointer is null and a plane block is made.
    const bool fresh = dst->pRecord == nullptr;
    // Set before allocating, so that the cleanup below sees a valid code even if the allocation
    // fails before setting it.
    dst->type = src->type;
    if (fresh && !Run(st, [&](long* s) { ZKTypedSurfaceAllocWithSurface(src, dst, s); })) {
        // The cleanup writes to its own status, which keeps the allocation failure already
        // recorded for the caller.
        long ignored = ZK_OK;
        ZKGTypedSurfaceFreeMem(dst, &ignored);
        return;
    }
    long nested = ZK_OK;
    TransformRecord(src, T, dst, &nested);
    // Only a block made by this call is released. A payload the caller brought, including the
    // source itself when working in place, stays with its owner after a failure.
    if (nested != ZK_OK && fresh) {
        // What this call made is released again: the destination is left without a block.
        long ignored = ZK_OK;
        ZKGTypedSurfaceFreeMem(dst, &ignored);
    }
    st.Take(nested);
}

// Reports 1 or 0 in `valid`. `option` reaches only the plane, B-spline, sphere and torus checks;
// the other kinds ignore it.
void ZKTypedSurfaceValid(const GTypedSurface* ts, int option, int* valid, long* status)
{
    Status st(status);
    if (ts == nullptr || valid == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *valid = 0;
    // An empty handle is an answer, not an error: the flag is 0 and no failure is recorded, while
    // a null `ts` or `valid` does fail.
    if (ts->pRecord == nullptr)
        return;
    int flag = 0;
    long longFlag = 0;
    long nested = ZK_OK;
    switch (ts->type) {
    case GEOM_PLANE:
        ZKPlaneValid(&As<GPlane>(ts), option, &flag, &nested);
        break;
    case GEOM_CONE:
        // The cone's check reads no option.
        ZKConeValid(&As<GCone>(ts), nullptr, &longFlag, &nested);
        // Compared with zero rather than cast, because where long is 64 bits wide a value such as
        // 4294967296 would become 0 in a 32-bit int.
        flag = longFlag != 0 ? 1 : 0;
        break;
    case GEOM_BSPSURFACE:
        ZKBspSurfaceValid(&As<GBspSurface>(ts), option, &flag, &nested);
        break;
    case GEOM_SPHERE:
        ZKSphereValid(&As<GSphere>(ts), option, &flag, &nested);
        break;
    case GEOM_TORUS:
        ZKTorusValid(&As<GTorus>(ts), option, &flag, &nested);
        break;
    case GEOM_PROJECTION:
        ZKProjectionValid(&As<GProjection>(ts), &flag, &nested);
        break;
    case GEOM_REVOLUTION:
        ZKRevolutionValid(&As<GRevolution>(ts), &flag, &nested);
        break;
    case GEOM_RULED:
        ZKRuledValid(&As<GRuled>(ts), &flag, &nested);
        break;
    case GEOM_POLYMESH:
        ZKPolyMeshValid(&As<GPolyMesh>(ts), &flag, &nested);
        break;
    // An unknown code likewise gives 0 without recording a failure.
    default:
        return;
    }
    // A check that could not finish says nothing for the surface: the flag stays 0.
    if (!st.Take(nested))
        return;
    *valid = flag != 0 ? 1 : 0;
}
