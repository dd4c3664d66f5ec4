// Allocation and release of the spatial records' arrays and nested records.  A failing
// allocation leaves what it already had in the record, every other pointer null, so that the
// record's FreeMem always releases it completely.
#include "model_support.h"

using spacekit::AllocArray;
using spacekit::AllocZeroed;
using spacekit::Run;
using spacekit::Status;

namespace {

// Runs a nested flat call with a status of its own and takes its code.

void FreeArray(void* p)
{
    ZKFree(p);
}

// Takes the pointer by reference so that the owner's field becomes null along with the release.
// That is what lets a record's FreeMem run twice without freeing an array twice.
template <typename T>
void Drop(T*& p)
{
    FreeArray(p);
    p = nullptr;
}

// A nested wrapper (pCurve, pBaseCurve, ...): its record's arrays, its block, the wrapper.
bool DropCurveWrapper(Status& st, GTypedCurve*& tc)
{
    if (tc == nullptr)
        return true;
    // The record goes before the wrapper because it can be reached only through it. If its release
    // fails, the wrapper stays in the parent, and nothing still allocated loses its last pointer.
    if (!Run(st, [&](long* s) { ZKGTypedCurveFreeMem(tc, s); }))
        return false;
    Drop(tc);
    return true;
}

bool DropSurfaceWrapper(Status& st, GTypedSurface*& ts)
{
    if (ts == nullptr)
        return true;
    if (!Run(st, [&](long* s) { ZKGTypedSurfaceFreeMem(ts, s); }))
        return false;
    Drop(ts);
    return true;
}

// Unlike the two wrappers above, this is a bare B-spline surface record with no type code, so its
// own FreeMem is called directly and then the record is freed.
bool DropBspSurfaceRecord(Status& st, GBspSurface*& srf)
{
    if (srf == nullptr)
        return true;
    if (!Run(st, [&](long* s) { ZKGBspSurfaceFreeMem(srf, s); }))
        return false;
    Drop(srf);
    return true;
}

void EmptyBoundaries(GBoundaries& b)
{
    b.pBoundaries = nullptr;
    b.numBoundaries = 0;
}

}  // namespace

// ---- allocation ------------------------------------------------------------------------------

void ZKGLineStringAllocMem(unsigned long numPoints, GLineString* ls, long* status)
{
    Status st(status);
    if (ls == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ls->numPoints = static_cast<std::uint32_t>(numPoints);
    // On failure the count stays set beside a null array. ZKGLineStringFreeMem tests the array
    // first, so such a record is still accepted by the release.
    ls->pPoints = AllocArray<tagGPosition>(numPoints);
    if (ls->pPoints == nullptr)
        st.Fail(ZK_NO_MEMORY);
}

// Failed allocations are reported as ZK_LIBRARY_ERROR here and for B-spline surfaces, whereas line
// strings, wrappers and meshes report ZK_NO_MEMORY. Code that tells the two apart must expect
// both.
void ZKGBspCurveAllocMem(unsigned long numPoles, unsigned char order, int rational, GBspCurve* bsp, long* status)
{
    Status st(status);
    if (bsp == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Every owned pointer is set before the first allocation, so a failure leaves nothing for
    // FreeMem to follow but what this call allocated.
    bsp->pPoles = nullptr;
    bsp->pWeights = nullptr;
    bsp->pKnots = nullptr;
    bsp->pCurve = nullptr;
    bsp->numPoles = static_cast<std::uint32_t>(numPoles);
    bsp->order = order;
    // A spline has as many knots as poles plus order: 6 poles of order 4 need 10.
    bsp->numKnots = static_cast<std::uint32_t>(numPoles + order);
    // Any nonzero flag is stored as 1, so a record made here always has 0 or 1.
    bsp->rational = rational != 0 ? 1 : 0;
    bsp->pPoles = AllocArray<tagGPosition>(numPoles);
    if (bsp->pPoles == nullptr) {
        st.Fail(ZK_LIBRARY_ERROR);
        return;
    }
    bsp->pKnots = AllocArray<double>(bsp->numKnots);
    if (bsp->pKnots == nullptr) {
        st.Fail(ZK_LIBRARY_ERROR);
        return;
    }
    if (rational != 0) {
        bsp->pWeights = AllocArray<double>(numPoles);
        if (bsp->pWeights == nullptr)
            st.Fail(ZK_LIBRARY_ERROR);
    }
}

// Prepares an untrimmed surface without a nested one: everything optional is emptied first, then
// the arrays are requested. Pointers already in the record are overwritten, so it must not own
// anything on entry.
void ZKGBspSurfaceAllocMem(unsigned long uNumPoles, unsigned long vNumPoles, unsigned char uOrder, unsigned char vOrder,
                           int rational, GBspSurface* srf, long* status)
{
    Status st(status);
    if (srf == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    srf->pPoles = nullptr;
    srf->pWeights = nullptr;
    srf->pUKnots = nullptr;
    srf->pVKnots = nullptr;
    srf->pSurface = nullptr;
    srf->boundaries2d.pBoundaries = nullptr;
    srf->boundaries2d.numBoundaries = 0;
    EmptyBoundaries(srf->boundaries);
    srf->uvRange = UV_RANGE_NONE;
    srf->uNumPoles = static_cast<std::uint32_t>(uNumPoles);
    srf->vNumPoles = static_cast<std::uint32_t>(vNumPoles);
    srf->uOrder = uOrder;
    srf->vOrder = vOrder;
    srf->uNumKnots = static_cast<std::uint32_t>(uNumPoles + uOrder);
    srf->vNumKnots = static_cast<std::uint32_t>(vNumPoles + vOrder);
    srf->rational = rational != 0 ? 1 : 0;
    const std::uint64_t poles = static_cast<std::uint64_t>(uNumPoles) * vNumPoles;
    // The chain stops at the first array that cannot be had, and the later ones keep the null set
    // above. For 4 by 5 poles, both orders 4, it asks for 20 poles, 8 and 9 knots, and 20 weights
    // if rational.
    if ((srf->pPoles = AllocArray<tagGPosition>(poles)) == nullptr ||
        (srf->pUKnots = AllocArray<double>(srf->uNumKnots)) == nullptr ||
        (srf->pVKnots = AllocArray<double>(srf->vNumKnots)) == nullptr ||
        (rational != 0 && (srf->pWeights = AllocArray<double>(poles)) == nullptr))
        st.Fail(ZK_LIBRARY_ERROR);
}

// The meaning of count depends on the kind: poles for a spline, points for a line string. Other
// kinds get only their zero-filled block, and count, order and rational are ignored.
void ZKGTypedCurveAllocMem(unsigned char type, unsigned long count, unsigned char order, int rational, GTypedCurve* tc,
                           long* status)
{
    Status st(status);
    if (tc == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // If this fails, the type is not set, which does no harm because ZKGTypedCurveFreeMem returns
    // on a null record before it reads the type.
    tc->pRecord = AllocZeroed(1, ZK_CURVE_BLOCK_SIZE);
    if (tc->pRecord == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    tc->type = type;
    if (type == GEOM_BSPCURVE)
        Run(st, [&](long* s) { ZKGBspCurveAllocMem(count, order, rational, static_cast<GBspCurve*>(tc->pRecord), s); });
    else if (type == GEOM_LINESTRING)
        Run(st, [&](long* s) { ZKGLineStringAllocMem(count, static_cast<GLineString*>(tc->pRecord), s); });
}

void ZKGTypedSurfaceAllocMem(unsigned char type, unsigned long uNumPoles, unsigned long vNumPoles, unsigned char uOrder,
                             unsigned char vOrder, int rational, GTypedSurface* ts, long* status)
{
    Status st(status);
    if (ts == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Zero-filled: loops empty, nested pointers null, whatever the kind.
    ts->pRecord = AllocZeroed(1, ZK_SURFACE_BLOCK_SIZE);
    if (ts->pRecord == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    ts->type = type;
    // Only the B-spline surface has arrays that can be sized from these arguments. For the other
    // kinds the caller fills in the loops, curves or mesh arrays itself.
    if (type == GEOM_BSPSURFACE)
        Run(st, [&](long* s) {
            ZKGBspSurfaceAllocMem(uNumPoles, vNumPoles, uOrder, vOrder, rational,
                                  static_cast<GBspSurface*>(ts->pRecord), s);
        });
}

void ZKPolyMeshAllocMem(unsigned long numPoints, int withNormals, int withU, int withV, long nFacets, GPolyMesh* mesh,
                        long* status)
{
    Status st(status);
    // A negative count is refused before the mesh is touched, since it would turn into an enormous
    // size in the unsigned product below.
    if (mesh == nullptr || nFacets < 0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    mesh->numPoints = static_cast<std::uint32_t>(numPoints);
    mesh->nFacets = static_cast<std::int32_t>(nFacets);
    mesh->pPoints = nullptr;
    mesh->pNormals = nullptr;
    mesh->pU = nullptr;
    mesh->pV = nullptr;
    mesh->pFacets = nullptr;
    // Per-point arrays carry an unused entry 0: indexes run 1..numPoints.
    const std::uint64_t entries = static_cast<std::uint64_t>(numPoints) + 1;
    // The optional arrays are requested only when their flag is set and are otherwise null, which
    // is how readers know they are absent. For 5 points each has 6 entries, and 2 facets take 8
    // integers. The facet array is requested even for 0 facets.
    if ((mesh->pPoints = AllocArray<tagGPosition>(entries)) == nullptr ||
        (withNormals != 0 && (mesh->pNormals = AllocArray<tagGVector>(entries)) == nullptr) ||
        (withU != 0 && (mesh->pU = AllocArray<double>(entries)) == nullptr) ||
        (withV != 0 && (mesh->pV = AllocArray<double>(entries)) == nullptr) ||
        (mesh->pFacets = AllocArray<std::int32_t>(4 * static_cast<std::uint64_t>(nFacets))) == nullptr)
        st.Fail(ZK_NO_MEMORY);
}

// ---- release ---------------------------------------------------------------------------------

void ZKGLineStringFreeMem(GLineString* ls, long* status)
{
    Status st(status);
    if (ls == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Releasing an empty line string is a success and not an error, so cleanup code may call this
    // on a record that never got its points.
    if (ls->pPoints == nullptr)
        return;
    Drop(ls->pPoints);
    ls->numPoints = 0;
}

// There is no early return for missing poles, because a failed allocation or copy can leave any
// subset of the arrays. The nested curve goes last, and a spline inside it brings the release back
// here.
void ZKGBspCurveFreeMem(GBspCurve* bsp, long* status)
{
    Status st(status);
    if (bsp == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Drop(bsp->pPoles);
    Drop(bsp->pKnots);
    Drop(bsp->pWeights);
    if (!DropCurveWrapper(st, bsp->pCurve))
        return;
    bsp->numPoles = 0;
    bsp->numKnots = 0;
}

void ZKGComplexStringFreeMem(GComplexString* cs, long* status)
{
    Status st(status);
    if (cs == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (cs->pCurves == nullptr)
        return;
    // If a member fails, the array and the count stay as they are. A second call passes over the
    // members already released, since their records are null by then, and resumes at the one that
    // failed.
    for (std::uint32_t i = 0; i < cs->numCurves; ++i)
        if (!Run(st, [&](long* s) { ZKGTypedCurveFreeMem(&cs->pCurves[i], s); }))
            return;
    Drop(cs->pCurves);
    cs->numCurves = 0;
}

void ZKGBoundariesFreeMem(GBoundaries* b, long* status)
{
    Status st(status);
    if (b == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (b->pBoundaries == nullptr)
        return;
    // Releases from the inside out: members' records, each boundary's wrapper array, then the
    // boundary array. Freeing the outer array first would lose the only pointers to the inner
    // ones.
    for (std::uint32_t i = 0; i < b->numBoundaries; ++i)
        if (!Run(st, [&](long* s) { ZKGComplexStringFreeMem(&b->pBoundaries[i], s); }))
            return;
    Drop(b->pBoundaries);
    b->numBoundaries = 0;
}

namespace {

// The loops are all that these analytic records own, so one template serves them. It needs only a
// member called boundaries, and the record itself stays with the caller.
template <typename R>
void FreeLoopsOf(R* record, long* status)
{
    Status st(status);
    if (record == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Run(st, [&](long* s) { ZKGBoundariesFreeMem(&record->boundaries, s); });
}

}  // namespace

void ZKGConeFreeMem(GCone* cone, long* status)
{
    FreeLoopsOf(cone, status);
}
void ZKGPlaneFreeMem(GPlane* plane, long* status)
{
    FreeLoopsOf(plane, status);
}
void ZKGSphereFreeMem(GSphere* sphere, long* status)
{
    FreeLoopsOf(sphere, status);
}
void ZKGTorusFreeMem(GTorus* torus, long* status)
{
    FreeLoopsOf(torus, status);
}

void ZKGProjectionFreeMem(GProjection* proj, long* status)
{
    Status st(status);
    // A missing curve counts as an error here, so a second call on the same record reports
    // ZK_INVALID_ARG. The typed release does not come this way and accepts a projection without a
    // curve.
    if (proj == nullptr || proj->pCurve == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    DropCurveWrapper(st, proj->pCurve);
}

void ZKGRevolutionFreeMem(GRevolution* rev, long* status)
{
    Status st(status);
    if (rev == nullptr || rev->pCurve == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    DropCurveWrapper(st, rev->pCurve);
}

void ZKGRuledFreeMem(GRuled* ruled, long* status)
{
    Status st(status);
    if (ruled == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // A ruled surface needs both curves; one found missing is reported, but the curve that is
    // there is released all the same so that nothing the record owns is left behind.
    const bool complete = ruled->pBaseCurve != nullptr && ruled->pTopCurve != nullptr;
    // Completeness has to be settled before this line, because both pointers are null once the
    // wrappers are dropped. If the base curve cannot be released, the top curve and the surface
    // are not attempted.
    if (!DropCurveWrapper(st, ruled->pBaseCurve) || !DropCurveWrapper(st, ruled->pTopCurve))
        return;
    if (!DropBspSurfaceRecord(st, ruled->pSurface))
        return;
    // Reported last, so the status means that the record was incomplete and not that something was
    // left unreleased.
    if (!complete)
        st.Fail(ZK_INVALID_ARG);
}

void ZKGBspSurfaceFreeMem(GBspSurface* srf, long* status)
{
    Status st(status);
    if (srf == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The flat arrays cannot fail to be released, so they go first. Everything below can stop
    // early, and by then these pointers are null and their counts zero.
    Drop(srf->pPoles);
    Drop(srf->pUKnots);
    Drop(srf->pVKnots);
    Drop(srf->pWeights);
    srf->uNumPoles = 0;
    srf->vNumPoles = 0;
    srf->uNumKnots = 0;
    srf->vNumKnots = 0;
    if (srf->boundaries2d.pBoundaries != nullptr &&
        !Run(st, [&](long* s) { ZKGBoundariesFreeMem2d(&srf->boundaries2d, s); }))
        return;
    srf->boundaries2d.numBoundaries = 0;
    if (!Run(st, [&](long* s) { ZKGBoundariesFreeMem(&srf->boundaries, s); }))
        return;
    // ZKGBoundariesFreeMem returns without touching the count when the array is null, so the count
    // is cleared here to keep the pair consistent.
    srf->boundaries.numBoundaries = 0;
    // The nested surface may again be a B-spline surface, so the release can recurse through
    // ZKGTypedSurfaceFreeMem until a level without one.
    DropSurfaceWrapper(st, srf->pSurface);
}

void ZKPolyMeshFreeMem(GPolyMesh* mesh, long* status)
{
    Status st(status);
    if (mesh == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Each array is dropped without regard to the others, so a mesh whose allocation stopped
    // partway is released the same way as a full one.
    Drop(mesh->pPoints);
    Drop(mesh->pNormals);
    Drop(mesh->pU);
    Drop(mesh->pV);
    Drop(mesh->pFacets);
    mesh->nFacets = 0;
    mesh->numPoints = 0;
}

void ZKGTypedCurveFreeMem(GTypedCurve* tc, long* status)
{
    Status st(status);
    if (tc == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (tc->pRecord == nullptr)
        return;
    bool ok = true;
    switch (tc->type) {
    case GEOM_BSPCURVE:
        ok = Run(st, [&](long* s) { ZKGBspCurveFreeMem(static_cast<GBspCurve*>(tc->pRecord), s); });
        break;
    case GEOM_LINESTRING:
        ok = Run(st, [&](long* s) { ZKGLineStringFreeMem(static_cast<GLineString*>(tc->pRecord), s); });
        break;
    case GEOM_COMPLEXSTRING:
        ok = Run(st, [&](long* s) { ZKGComplexStringFreeMem(static_cast<GComplexString*>(tc->pRecord), s); });
        break;
    // Lines, arcs and ellipses own nothing beyond their block, and a code of no known kind is
    // treated the same, so that a wrapper whose copy was refused for its type can still be cleaned
    // up.
    default:
        break;
    }
    // The block is kept when its contents could not be released, because it holds the remaining
    // pointers. Afterwards the null record makes a repeated call harmless.
    if (ok)
        Drop(tc->pRecord);
}

namespace {

// The arrays of a surface record by its type code; false on a nested failure.
bool FreeSurfaceRecord(Status& st, unsigned char type, void* record)
{
    switch (type) {
    case GEOM_PLANE:
        return Run(st, [&](long* s) { ZKGBoundariesFreeMem(&static_cast<GPlane*>(record)->boundaries, s); });
    case GEOM_CONE:
        return Run(st, [&](long* s) { ZKGBoundariesFreeMem(&static_cast<GCone*>(record)->boundaries, s); });
    case GEOM_SPHERE:
        return Run(st, [&](long* s) { ZKGBoundariesFreeMem(&static_cast<GSphere*>(record)->boundaries, s); });
    case GEOM_TORUS:
        return Run(st, [&](long* s) { ZKGBoundariesFreeMem(&static_cast<GTorus*>(record)->boundaries, s); });
    case GEOM_BSPSURFACE:
        return Run(st, [&](long* s) { ZKGBspSurfaceFreeMem(static_cast<GBspSurface*>(record), s); });
    // The nested curves are checked before they are followed: a half-built record may lack one.
    case GEOM_PROJECTION:
        return DropCurveWrapper(st, static_cast<GProjection*>(record)->pCurve);
    case GEOM_REVOLUTION:
        return DropCurveWrapper(st, static_cast<GRevolution*>(record)->pCurve);
    case GEOM_RULED: {
        GRuled* r = static_cast<GRuled*>(record);
        // The parts go in order and the first failure ends the chain, leaving the later ones in
        // the record. Missing curves are not reported here, unlike in ZKGRuledFreeMem.
        return DropCurveWrapper(st, r->pBaseCurve) && DropCurveWrapper(st, r->pTopCurve) &&
               DropBspSurfaceRecord(st, r->pSurface);
    }
    case GEOM_POLYMESH:
        return Run(st, [&](long* s) { ZKPolyMeshFreeMem(static_cast<GPolyMesh*>(record), s); });
    // True lets the caller free the block. Kinds without arrays end here, among them points,
    // lines, arcs and ellipses that arrive through ZKGTypedGeometryFreeMem.
    default:
        return true;
    }
}

}  // namespace

void ZKGTypedSurfaceFreeMem(GTypedSurface* ts, long* status)
{
    Status st(status);
    if (ts == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (ts->pRecord == nullptr)
        return;
    // The type code decides how the block is read, so it must still be the one the record was
    // built with.
    if (FreeSurfaceRecord(st, ts->type, ts->pRecord))
        Drop(ts->pRecord);
}

void ZKGTypedGeometryFreeMem(GTypedGeometry* tg, long* status)
{
    Status st(status);
    // A missing record is an error here, whereas the typed curve and surface releases accept it. A
    // second call on the same wrapper therefore reports ZK_INVALID_ARG.
    if (tg == nullptr || tg->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    bool ok = true;
    switch (tg->type) {
    case GEOM_LINESTRING:
        ok = Run(st, [&](long* s) { ZKGLineStringFreeMem(static_cast<GLineString*>(tg->pRecord), s); });
        break;
    case GEOM_COMPLEXSTRING:
        ok = Run(st, [&](long* s) { ZKGComplexStringFreeMem(static_cast<GComplexString*>(tg->pRecord), s); });
        break;
    case GEOM_BSPCURVE:
        ok = Run(st, [&](long* s) { ZKGBspCurveFreeMem(static_cast<GBspCurve*>(tg->pRecord), s); });
        break;
    default:
        // Surfaces as the typed-surface release takes them: a half-built swept or ruled record
        // (a curve still missing) is released as far as it got, its payload too.
        ok = FreeSurfaceRecord(st, tg->type, tg->pRecord);
        break;
    }
    if (ok)
        Drop(tg->pRecord);
}

// ---- FreeAll ---------------------------------------------------------------------------------

namespace {

// The record's FreeMem, then the record itself, only when the FreeMem left status 0.
template <typename R, typename FreeMem>
void FreeAll(R* record, long* status, FreeMem freeMem)
{
    // The record must be an allocation of its own that ZKFree can take, not a local variable or an
    // element of an array such as pCurves. After success the caller's pointer is dangling, since
    // it was passed by value and cannot be cleared here.
    Status st(status);
    if (record == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (Run(st, [&](long* s) { freeMem(record, s); }))
        ZKFree(record);
}

// Stands in for FreeMem in records made of plain values, so that FreeAll needs no special case for
// them.
template <typename R>
void NoMembers(R*, long*)
{}

}  // namespace

void ZKGArcFreeAll(GArc* arc, long* status)
{
    FreeAll(arc, status, NoMembers<GArc>);
}
void ZKGEllipseFreeAll(GEllipse* ellipse, long* status)
{
    FreeAll(ellipse, status, NoMembers<GEllipse>);
}
void ZKGLineFreeAll(GLine* line, long* status)
{
    FreeAll(line, status, NoMembers<GLine>);
}
void ZKGLineStringFreeAll(GLineString* ls, long* status)
{
    FreeAll(ls, status, ZKGLineStringFreeMem);
}
void ZKGBspCurveFreeAll(GBspCurve* bsp, long* status)
{
    FreeAll(bsp, status, ZKGBspCurveFreeMem);
}
void ZKGComplexStringFreeAll(GComplexString* cs, long* status)
{
    FreeAll(cs, status, ZKGComplexStringFreeMem);
}
void ZKGConeFreeAll(GCone* cone, long* status)
{
    FreeAll(cone, status, ZKGConeFreeMem);
}
void ZKGPlaneFreeAll(GPlane* plane, long* status)
{
    FreeAll(plane, status, ZKGPlaneFreeMem);
}
void ZKGSphereFreeAll(GSphere* sphere, long* status)
{
    FreeAll(sphere, status, ZKGSphereFreeMem);
}
void ZKGTorusFreeAll(GTorus* torus, long* status)
{
    FreeAll(torus, status, ZKGTorusFreeMem);
}
void ZKGProjectionFreeAll(GProjection* proj, long* status)
{
    FreeAll(proj, status, ZKGProjectionFreeMem);
}
void ZKGRevolutionFreeAll(GRevolution* rev, long* status)
{
    FreeAll(rev, status, ZKGRevolutionFreeMem);
}
void ZKGRuledFreeAll(GRuled* ruled, long* status)
{
    FreeAll(ruled, status, ZKGRuledFreeMem);
}
void ZKGBspSurfaceFreeAll(GBspSurface* srf, long* status)
{
    FreeAll(srf, status, ZKGBspSurfaceFreeMem);
}
void ZKGPolyMeshFreeAll(GPolyMesh* mesh, long* status)
{
    FreeAll(mesh, status, ZKPolyMeshFreeMem);
}
// Meant for a wrapper that stands alone. One that belongs to a record, such as a projection's
// pCurve, is released through that record, which also clears its pointer. Freed from here, it
// would be released again with its parent.
void ZKGTypedCurveFreeAll(GTypedCurve* tc, long* status)
{
    FreeAll(tc, status, ZKGTypedCurveFreeMem);
}
void ZKGTypedSurfaceFreeAll(GTypedSurface* ts, long* status)
{
    FreeAll(ts, status, ZKGTypedSurfaceFreeMem);
}
void ZKGTypedGeometryFreeAll(GTypedGeometry* tg, long* status)
{
    FreeAll(tg, status, ZKGTypedGeometryFreeMem);
}
