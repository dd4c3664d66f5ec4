// The table of the spatial kinds: each kind's copies, transform and release as one row.
#include "typed_dispatch.h"

using namespace spacekit;

namespace {

// A flat call on a record of R, as the table takes it.
template <typename R, void (*F)(const R*, R*, long*)>
void CopyAs(const void* from, void* to, long* status)
{
    // F is a template argument, so each instance is a distinct function with the table's
    // signature. The casts are correct only if the record really is an R, which is why a row has
    // to be chosen by the record's own type code.
    F(static_cast<const R*>(from), static_cast<R*>(to), status);
}
template <typename R, void (*F)(const R*, const tagGTransf*, R*, long*)>
void TransformAs(const void* from, const tagGTransf* t, void* to, long* status)
{
    F(static_cast<const R*>(from), t, static_cast<R*>(to), status);
}
template <typename R, void (*F)(R*, long*)>
void ReleaseAs(void* record, long* status)
{
    F(static_cast<R*>(record), status);
}

// A point has no arrays, so plain assignment serves as both of its copies. It reports success
// itself and tests no pointer, so the caller supplies a valid record, destination and status.
void CopyPoint(const void* from, void* to, long* status)
{
    *status = ZK_OK;
    *static_cast<GPoint*>(to) = *static_cast<const GPoint*>(from);
}
void TransformPoint(const void* from, const tagGTransf* t, void* to, long* status)
{
    *status = ZK_OK;
    static_cast<GPoint*>(to)->position = static_cast<const GPoint*>(from)->position * *t;
}

// A row of a kind whose copies and transform are its flat functions.
template <typename R, void (*Copy)(const R*, R*, long*), void (*CopyWithAlloc)(const R*, R*, long*),
          void (*Transform)(const R*, const tagGTransf*, R*, long*)>
constexpr KindTraits Row(unsigned char type, KindFamily family, bool ownsArrays,
                         void (*release)(void*, long*) = nullptr)
{
    // The values follow the member order of KindTraits, so a change to that struct has to be
    // repeated here and in the point's row, which is written out by hand.
    return KindTraits{
        type,   family, sizeof(R), ownsArrays, CopyAs<R, Copy>, CopyAs<R, CopyWithAlloc>, TransformAs<R, Transform>,
        release};
}

constexpr KindFamily kCurve = KindFamily::kCurve;
constexpr KindFamily kSurface = KindFamily::kSurface;

// Kinds without arrays name the same function for both copies. A null release does not mean that a
// kind owns nothing: the surface rows have ownsArrays true and no release, so code that calls
// release must test it first. Surface records are released by the switch behind
// ZKGTypedSurfaceFreeMem.
constexpr KindTraits kKinds[] = {
    // curves
    Row<GLine, ZKGLineCopy, ZKGLineCopy, ZKLineTransform>(GEOM_LINE, kCurve, false),
    Row<GLineString, ZKGLineStringCopy, ZKGLineStringCopyWithAlloc, ZKLineStringTransform>(
        GEOM_LINESTRING, kCurve, true, ReleaseAs<GLineString, ZKGLineStringFreeMem>),
    Row<GComplexString, ZKGComplexStringCopyNoAlloc, ZKGComplexStringCopy, ZKComplexStringTransformNoAlloc>(
        GEOM_COMPLEXSTRING, kCurve, true, ReleaseAs<GComplexString, ZKGComplexStringFreeMem>),
    Row<GEllipse, ZKGEllipseCopy, ZKGEllipseCopy, ZKEllipseTransform>(GEOM_ELLIPSE, kCurve, false),
    Row<GArc, ZKGArcCopy, ZKGArcCopy, ZKArcTransform>(GEOM_ARC, kCurve, false),
    Row<GBspCurve, ZKGBspCurveCopy, ZKGBspCurveCopyWithAlloc, ZKBspCurveTransform>(
        GEOM_BSPCURVE, kCurve, true, ReleaseAs<GBspCurve, ZKGBspCurveFreeMem>),
    // surfaces
    Row<GPlane, ZKGPlaneCopy, ZKGPlaneCopyWithAlloc, ZKPlaneTransform>(GEOM_PLANE, kSurface, true),
    Row<GCone, ZKGConeCopy, ZKGConeCopyWithAlloc, ZKConeTransform>(GEOM_CONE, kSurface, true),
    Row<GBspSurface, ZKGBspSurfaceCopy, ZKGBspSurfaceCopyWithAlloc, ZKBspSurfaceTransform>(GEOM_BSPSURFACE, kSurface,
                                                                                           true),
    Row<GSphere, ZKGSphereCopy, ZKGSphereCopyWithAlloc, ZKSphereTransform>(GEOM_SPHERE, kSurface, true),
    Row<GTorus, ZKGTorusCopy, ZKGTorusCopyWithAlloc, ZKTorusTransform>(GEOM_TORUS, kSurface, true),
    Row<GProjection, ZKGProjectionCopy, ZKGProjectionCopyWithAlloc, ZKProjectionTransform>(GEOM_PROJECTION, kSurface,
                                                                                           true),
    Row<GRevolution, ZKGRevolutionCopy, ZKGRevolutionCopyWithAlloc, ZKRevolutionTransform>(GEOM_REVOLUTION, kSurface,
                                                                                           true),
    Row<GRuled, ZKGRuledCopy, ZKGRuledCopyWithAlloc, ZKRuledTransform>(GEOM_RULED, kSurface, true),
    Row<GPolyMesh, ZKGPolyMeshCopy, ZKGPolyMeshCopyWithAlloc, ZKPolyMeshTransform>(GEOM_POLYMESH, kSurface, true),
    // the point, a geometry of its own
    KindTraits{GEOM_POINT, KindFamily::kPoint, sizeof(GPoint), false, CopyPoint, CopyPoint, TransformPoint, nullptr},
};

// The typed wrappers allocate a fixed block for each family and then write a whole record into it,
// so a record that outgrew its block would overrun the heap. Anything that is not a curve, the
// point included, is measured against the surface block.
constexpr bool EveryRecordFitsItsBlock()
{
    for (const KindTraits& k : kKinds)
        if (k.recordSize > (k.family == kCurve ? ZK_CURVE_BLOCK_SIZE : ZK_SURFACE_BLOCK_SIZE))
            return false;
    return true;
}
static_assert(EveryRecordFitsItsBlock(), "every spatial record fits the block of its family");

// A known code of the wrong family is treated like an unknown one: CurveKind(GEOM_PLANE) finds the
// plane's row, sees kSurface and returns null, which CopyByKind turns into ZK_INVALID_ARG.
const KindTraits* Find(unsigned char type, KindFamily family)
{
    const KindTraits* k = FindKind(type);
    return k != nullptr && k->family == family ? k : nullptr;
}

}  // namespace

const KindTraits* spacekit::FindKind(unsigned char type)
{
    // The first row with the code wins, so each code may appear once. The pointer returned refers
    // to the constant table: it stays valid for the life of the program and is not for the caller
    // to free.
    for (const KindTraits& k : kKinds)
        if (k.type == type)
            return &k;
    return nullptr;
}

const KindTraits* spacekit::CurveKind(unsigned char type)
{
    return Find(type, KindFamily::kCurve);
}

const KindTraits* spacekit::SurfaceKind(unsigned char type)
{
    return Find(type, KindFamily::kSurface);
}
