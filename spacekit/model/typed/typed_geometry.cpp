// Typed geometry: any curve, surface or point behind one handle.  Storage shaped like another
// geometry, copies into existing and into fresh storage, views as a position, a typed curve or
// a typed surface (sharing the payload), and the transform by type code.
#include "surface_shapes.h"
#include "surface_support.h"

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
    return type == GEOM_LINE || type == GEOM_ELLIPSE || type == GEOM_ARC || type == GEOM_POINT;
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

void CopyCurveWithAlloc(unsigned char type, const void* a, void* b, long* s)
{
    switch (type) {
    case GEOM_LINE:
        return ZKGLineCopy(static_cast<const GLine*>(a), static_cast<GLine*>(b), s);
    case GEOM_LINESTRING:
        return ZKGLineStringCopyWithAlloc(static_cast<const GLineString*>(a), static_cast<GLineString*>(b), s);
    case GEOM_COMPLEXSTRING:
        return ZKGComplexStringCopy(static_cast<const GComplexString*>(a), static_cast<GComplexString*>(b), s);
    case GEOM_ELLIPSE:
        return ZKGEllipseCopy(static_cast<const GEllipse*>(a), static_cast<GEllipse*>(b), s);
    case GEOM_ARC:
        return ZKGArcCopy(static_cast<const GArc*>(a), static_cast<GArc*>(b), s);
    case GEOM_BSPCURVE:
        return ZKGBspCurveCopyWithAlloc(static_cast<const GBspCurve*>(a), static_cast<GBspCurve*>(b), s);
    default:
        *s = ZK_INVALID_ARG;
        return;
    }
}

void CopySurfaceWithAlloc(unsigned char type, const void* a, void* b, long* s)
{
    switch (type) {
    case GEOM_PLANE:
        return ZKGPlaneCopyWithAlloc(static_cast<const GPlane*>(a), static_cast<GPlane*>(b), s);
    case GEOM_CONE:
        return ZKGConeCopyWithAlloc(static_cast<const GCone*>(a), static_cast<GCone*>(b), s);
    case GEOM_BSPSURFACE:
        return ZKGBspSurfaceCopyWithAlloc(static_cast<const GBspSurface*>(a), static_cast<GBspSurface*>(b), s);
    case GEOM_SPHERE:
        return ZKGSphereCopyWithAlloc(static_cast<const GSphere*>(a), static_cast<GSphere*>(b), s);
    case GEOM_TORUS:
        return ZKGTorusCopyWithAlloc(static_cast<const GTorus*>(a), static_cast<GTorus*>(b), s);
    case GEOM_PROJECTION:
        return ZKGProjectionCopyWithAlloc(static_cast<const GProjection*>(a), static_cast<GProjection*>(b), s);
    case GEOM_REVOLUTION:
        return ZKGRevolutionCopyWithAlloc(static_cast<const GRevolution*>(a), static_cast<GRevolution*>(b), s);
    case GEOM_RULED:
        return ZKGRuledCopyWithAlloc(static_cast<const GRuled*>(a), static_cast<GRuled*>(b), s);
    case GEOM_POLYMESH:
        return ZKGPolyMeshCopyWithAlloc(static_cast<const GPolyMesh*>(a), static_cast<GPolyMesh*>(b), s);
    default:
        *s = ZK_INVALID_ARG;
        return;
    }
}

void TransformCurve(unsigned char type, const void* a, const tagGTransf* T, void* b, long* s)
{
    switch (type) {
    case GEOM_LINE:
        return ZKLineTransform(static_cast<const GLine*>(a), T, static_cast<GLine*>(b), s);
    case GEOM_LINESTRING:
        return ZKLineStringTransform(static_cast<const GLineString*>(a), T, static_cast<GLineString*>(b), s);
    case GEOM_COMPLEXSTRING:
        return ZKComplexStringTransformNoAlloc(static_cast<const GComplexString*>(a), T,
                                               static_cast<GComplexString*>(b), s);
    case GEOM_ELLIPSE:
        return ZKEllipseTransform(static_cast<const GEllipse*>(a), T, static_cast<GEllipse*>(b), s);
    case GEOM_ARC:
        return ZKArcTransform(static_cast<const GArc*>(a), T, static_cast<GArc*>(b), s);
    case GEOM_BSPCURVE:
        return ZKBspCurveTransform(static_cast<const GBspCurve*>(a), T, static_cast<GBspCurve*>(b), s);
    default:
        *s = ZK_INVALID_ARG;
        return;
    }
}

void TransformSurface(unsigned char type, const void* a, const tagGTransf* T, void* b, long* s)
{
    switch (type) {
    case GEOM_PLANE:
        return ZKPlaneTransform(static_cast<const GPlane*>(a), T, static_cast<GPlane*>(b), s);
    case GEOM_CONE:
        return ZKConeTransform(static_cast<const GCone*>(a), T, static_cast<GCone*>(b), s);
    case GEOM_BSPSURFACE:
        return ZKBspSurfaceTransform(static_cast<const GBspSurface*>(a), T, static_cast<GBspSurface*>(b), s);
    case GEOM_SPHERE:
        return ZKSphereTransform(static_cast<const GSphere*>(a), T, static_cast<GSphere*>(b), s);
    case GEOM_TORUS:
        return ZKTorusTransform(static_cast<const GTorus*>(a), T, static_cast<GTorus*>(b), s);
    case GEOM_PROJECTION:
        return ZKProjectionTransform(static_cast<const GProjection*>(a), T, static_cast<GProjection*>(b), s);
    case GEOM_REVOLUTION:
        return ZKRevolutionTransform(static_cast<const GRevolution*>(a), T, static_cast<GRevolution*>(b), s);
    case GEOM_RULED:
        return ZKRuledTransform(static_cast<const GRuled*>(a), T, static_cast<GRuled*>(b), s);
    case GEOM_POLYMESH:
        return ZKPolyMeshTransform(static_cast<const GPolyMesh*>(a), T, static_cast<GPolyMesh*>(b), s);
    default:
        *s = ZK_INVALID_ARG;
        return;
    }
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
    const unsigned char type = src->type;
    if (type == GEOM_POINT) {
        *static_cast<GPoint*>(dst->pRecord) = *static_cast<const GPoint*>(src->pRecord);
        return;
    }
    if (IsCurveCode(type)) {
        Run(st, [&](long* s) { CopyCurveWithAlloc(type, src->pRecord, dst->pRecord, s); });
        return;
    }
    if (IsSurfaceCode(type)) {
        Run(st, [&](long* s) { CopySurfaceWithAlloc(type, src->pRecord, dst->pRecord, s); });
        return;
    }
    st.Fail(ZK_INVALID_ARG);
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
    if (type != GEOM_POINT && !IsCurveCode(type) && !IsSurfaceCode(type)) {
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
    if (type == GEOM_POINT)
        static_cast<GPoint*>(dst->pRecord)->position = static_cast<const GPoint*>(src->pRecord)->position * *t;
    else if (IsCurveCode(type))
        TransformCurve(type, src->pRecord, t, dst->pRecord, &nested);
    else
        TransformSurface(type, src->pRecord, t, dst->pRecord, &nested);
    if (nested != ZK_OK && fresh) {
        long ignored = ZK_OK;
        ZKGTypedGeometryFreeMem(dst, &ignored);
    }
    st.Take(nested);
}
