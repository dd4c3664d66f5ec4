// Typed geometry: any curve, surface or point behind one handle.  Storage shaped like another
// geometry, copies into existing and into fresh storage, views as a position, a typed curve or
// a typed surface (sharing the payload), and the transform by type code.
#include "surface_shapes.h"
#include "surface_support.h"
#include "typed_dispatch.h"

#include <cstring>

using namespace spacekit;

namespace {

bool Present(const GTypedGeometry* g)
{
    return g != nullptr && g->pRecord != nullptr;
}

// Kinds whose record is all in the payload, with no arrays or nested records.
bool OwnsNothing(unsigned char type)
{
    const KindTraits* k = FindKind(type);
    return k != nullptr && !k->ownsArrays;
}

GTypedCurve CurveView(const GTypedGeometry& g)
{
    return GTypedCurve{g.pRecord, g.type};
}
GTypedSurface SurfaceView(const GTypedGeometry& g)
{
    return GTypedSurface{g.pRecord, g.type};
}

// Releases what `g` holds by its own code; its pointer null afterwards.
bool ReleaseHeld(GTypedGeometry& g, Status& st)
{
    if (g.pRecord == nullptr)
        return true;
    return Run(st, [&](long* s) { ZKGTypedGeometryFreeMem(&g, s); });
}

// A new payload for `g`, released storage first; false (status 6) when refused.
bool NewPayload(GTypedGeometry& g, unsigned char type, Status& st)
{
    if (!ReleaseHeld(g, st))
        return false;
    g.pRecord = AllocZeroed(1, ZK_SURFACE_BLOCK_SIZE);
    if (g.pRecord == nullptr)
        return st.Fail(ZK_NO_MEMORY);
    g.type = type;
    return true;
}

// The curve kinds with owned storage are shaped in a curve block of their own, whose record is
// then moved into the geometry's larger payload (its arrays go with it).
bool ShapeCurveLike(const GTypedGeometry& model, GTypedGeometry& out, Status& st)
{
    const GTypedCurve m = CurveView(model);
    GTypedCurve shaped{nullptr, model.type};
    long nested = ZK_OK;
    ZKTypedCurveAllocWithCurve(&m, &shaped, &nested);
    if (shaped.pRecord != nullptr) {
        std::memcpy(out.pRecord, shaped.pRecord, ZK_CURVE_BLOCK_SIZE);
        ZKFree(shaped.pRecord);
    }
    return st.Take(nested);
}

}  // namespace

void ZKTypedGeometryAllocWithGeom(const GTypedGeometry* model, GTypedGeometry* out, long* status)
{
    Status st(status);
    if (!Present(model) || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!NewPayload(*out, model->type, st))
        return;
    switch (model->type) {
    case GEOM_LINESTRING:
    case GEOM_COMPLEXSTRING:
    case GEOM_BSPCURVE:
        ShapeCurveLike(*model, *out, st);
        return;
    default:
        if (IsSurfaceCode(model->type))
            ShapeSurfaceLike(model->type, model->pRecord, out->pRecord, st);
        return;
    }
}

void ZKGTypedGeometryCopy(const GTypedGeometry* src, GTypedGeometry* dst, long* status)
{
    Status st(status);
    if (!Present(src) || !Present(dst)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const unsigned char type = src->type;
    // Existing storage is read by the destination's own shape: a payload of another kind is
    // taken only when neither kind owns arrays (the block itself holds any record).
    if (dst->type != type && !(OwnsNothing(dst->type) && OwnsNothing(type))) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (type == GEOM_POINT) {
        dst->type = type;
        *static_cast<GPoint*>(dst->pRecord) = *static_cast<const GPoint*>(src->pRecord);
        return;
    }
    if (IsCurveCode(type)) {
        const GTypedCurve from = CurveView(*src);
        GTypedCurve to = CurveView(*dst);
        if (Run(st, [&](long* s) { ZKGTypedCurveCopy(&from, &to, s); }))
            dst->type = type;
        return;
    }
    if (IsSurfaceCode(type)) {
        const GTypedSurface from = SurfaceView(*src);
        GTypedSurface to = SurfaceView(*dst);
        if (Run(st, [&](long* s) { ZKGTypedSurfaceCopy(&from, &to, s); }))
            dst->type = type;
        return;
    }
    st.Fail(ZK_INVALID_ARG);
}

void ZKGTypedGeometryCopyWithAlloc(const GTypedGeometry* src, GTypedGeometry* dst, long* status)
{
    Status st(status);
    if (!Present(src) || dst == nullptr || src == dst) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!NewPayload(*dst, src->type, st))
        return;
    const KindTraits* kind = FindKind(src->type);
    if (kind == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Run(st, [&](long* s) { kind->copyWithAlloc(src->pRecord, dst->pRecord, s); });
}

void ZKTypedGeomToPos(const GTypedGeometry* geom, tagGPosition* out, long* status)
{
    Status st(status);
    if (!Present(geom) || out == nullptr || geom->type != GEOM_POINT) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = static_cast<const GPoint*>(geom->pRecord)->position;
}

void ZKTypedGeomToTypedCurve(const GTypedGeometry* geom, GTypedCurve* out, long* status)
{
    Status st(status);
    if (out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    out->pRecord = nullptr;
    if (!Present(geom) || !IsCurveCode(geom->type)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = CurveView(*geom);
}

void ZKTypedGeomToTypedSurface(const GTypedGeometry* geom, GTypedSurface* out, long* status)
{
    Status st(status);
    if (out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    out->pRecord = nullptr;
    if (!Present(geom) || !IsSurfaceCode(geom->type)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *out = SurfaceView(*geom);
}

void ZKTypedGeometryTransform(const GTypedGeometry* src, const tagGTransf* t, GTypedGeometry* dst, long* status)
{
    Status st(status);
    if (!Present(src) || t == nullptr || dst == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const unsigned char type = src->type;
    const KindTraits* kind = FindKind(type);
    if (kind == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // A payload shaped for another kind is never written through as this one: it is released
    // and the destination made anew like the source.
    if (dst != src && dst->pRecord != nullptr && dst->type != type && !ReleaseHeld(*dst, st))
        return;
    const bool fresh = dst->pRecord == nullptr;
    if (fresh && !Run(st, [&](long* s) { ZKTypedGeometryAllocWithGeom(src, dst, s); })) {
        long ignored = ZK_OK;
        if (dst->pRecord != nullptr)
            ZKGTypedGeometryFreeMem(dst, &ignored);
        return;
    }
    dst->type = type;
    long nested = ZK_OK;
    kind->transform(src->pRecord, t, dst->pRecord, &nested);
    if (nested != ZK_OK && fresh) {
        long ignored = ZK_OK;
        ZKGTypedGeometryFreeMem(dst, &ignored);
    }
    st.Take(nested);
}
