// The release of what a text reader left part-built: every array and nested record a record
// owns, however far the read got, and the record left empty.  Unlike the FreeMem functions these
// accept swept and ruled surfaces without their curves, which a read cut short leaves.
#include "text_io.h"

namespace spacekit {
namespace text {

// Takes the pointer by reference so that the owner's field itself becomes null, and a second call
// on the same field returns at the first test. Use it for curves held through a separately
// allocated GTypedCurve; curves stored inline in an array go straight to ReleaseTypedCurve.
void DropCurveHandle(GTypedCurve*& tc)
{
    if (tc == nullptr)
        return;
    // The contents go first, because the handle holds the only pointer used here to reach the
    // record.
    ReleaseTypedCurve(tc);
    ZKFree(tc);
    tc = nullptr;
}

// Frees the record and what hangs from it but not tc itself, which may be an array element. The
// type stays as it was, so a null pRecord is what marks the curve as empty.
void ReleaseTypedCurve(GTypedCurve* tc)
{
    if (tc->pRecord == nullptr)
        return;
    // The type alone decides how pRecord is cast, so it must match the record that was allocated.
    // Types without a case have just the record block freed below.
    switch (tc->type) {
    case GEOM_LINESTRING: {
        auto* ls = static_cast<GLineString*>(tc->pRecord);
        ZKFree(ls->pPoints);
        ls->pPoints = nullptr;
        break;
    }
    case GEOM_COMPLEXSTRING:
        ReleaseComplexString(static_cast<GComplexString*>(tc->pRecord));
        break;
    case GEOM_BSPCURVE:
        ReleaseBspCurve(static_cast<GBspCurve*>(tc->pRecord));
        break;
    default:
        break;
    }
    ZKFree(tc->pRecord);
    tc->pRecord = nullptr;
}

// Frees the contents only; the block of b is left to the caller. Fields that size no array, such
// as order, keep their values.
void ReleaseBspCurve(GBspCurve* b)
{
    ZKFree(b->pPoles);
    ZKFree(b->pWeights);
    ZKFree(b->pKnots);
    b->pPoles = nullptr;
    b->pWeights = nullptr;
    b->pKnots = nullptr;
    // The source curve may itself be a B-spline or a complex string, so this can recurse through
    // ReleaseTypedCurve back into this function.
    DropCurveHandle(b->pCurve);
    b->numPoles = 0;
    b->numKnots = 0;
}

void ReleaseComplexString(GComplexString* cs)
{
    // The count is trusted to match the block: numCurves must not exceed the entries allocated.
    // Zero-filled entries that a read never reached have a null pRecord, and ReleaseTypedCurve
    // returns on them at once.
    if (cs->pCurves != nullptr)
        for (std::uint32_t i = 0; i < cs->numCurves; ++i)
            ReleaseTypedCurve(&cs->pCurves[i]);
    ZKFree(cs->pCurves);
    cs->pCurves = nullptr;
    cs->numCurves = 0;
}

// Three levels are walked here: each boundary is an inline complex string, whose inline curves own
// their records. The inner levels must be released before the array that holds them.
void ReleaseBoundaries(GBoundaries* b)
{
    if (b->pBoundaries != nullptr)
        for (std::uint32_t i = 0; i < b->numBoundaries; ++i)
            ReleaseComplexString(&b->pBoundaries[i]);
    ZKFree(b->pBoundaries);
    b->pBoundaries = nullptr;
    b->numBoundaries = 0;
}

void ReleaseBspSurface(GBspSurface* s)
{
    ZKFree(s->pPoles);
    ZKFree(s->pWeights);
    ZKFree(s->pUKnots);
    ZKFree(s->pVKnots);
    s->pPoles = nullptr;
    s->pWeights = nullptr;
    s->pUKnots = nullptr;
    s->pVKnots = nullptr;
    s->uNumPoles = s->vNumPoles = s->uNumKnots = s->vNumKnots = 0;
    // The 2D boundaries are released by the library's own function, called only when there is an
    // array. Its status is dropped because a release has no one to report to, and the fields are
    // cleared whatever it answers.
    if (s->boundaries2d.pBoundaries != nullptr) {
        long ignored = 0;
        ZKGBoundariesFreeMem2d(&s->boundaries2d, &ignored);
    }
    s->boundaries2d.pBoundaries = nullptr;
    s->boundaries2d.numBoundaries = 0;
    ReleaseBoundaries(&s->boundaries);
    // pSurface is a separately allocated handle, so the record inside it is released first and the
    // handle after it. The source surface may be another B-spline surface, which makes this
    // recursive.
    if (s->pSurface != nullptr) {
        ReleaseTypedSurface(s->pSurface);
        ZKFree(s->pSurface);
        s->pSurface = nullptr;
    }
}

void ReleasePolyMesh(GPolyMesh* m)
{
    ZKFree(m->pPoints);
    ZKFree(m->pNormals);
    ZKFree(m->pU);
    ZKFree(m->pV);
    ZKFree(m->pFacets);
    // Clears the whole struct, counts included, so it must come after the frees that still need
    // the pointers.
    std::memset(static_cast<void*>(m), 0, sizeof *m);
}

// Releases what the record owns and leaves the record block to the caller, as ReleaseTypedSurface
// does when it frees pRecord afterwards. r must not be null and must be of the struct that type
// selects.
void ReleaseSurfaceRecord(unsigned char type, void* r)
{
    switch (type) {
    case GEOM_PLANE:
        ReleaseBoundaries(&static_cast<GPlane*>(r)->boundaries);
        break;
    case GEOM_CONE:
        ReleaseBoundaries(&static_cast<GCone*>(r)->boundaries);
        break;
    case GEOM_SPHERE:
        ReleaseBoundaries(&static_cast<GSphere*>(r)->boundaries);
        break;
    case GEOM_TORUS:
        ReleaseBoundaries(&static_cast<GTorus*>(r)->boundaries);
        break;
    case GEOM_BSPSURFACE:
        ReleaseBspSurface(static_cast<GBspSurface*>(r));
        break;
    case GEOM_PROJECTION:
        DropCurveHandle(static_cast<GProjection*>(r)->pCurve);
        break;
    case GEOM_REVOLUTION:
        DropCurveHandle(static_cast<GRevolution*>(r)->pCurve);
        break;
    case GEOM_RULED: {
        auto* ruled = static_cast<GRuled*>(r);
        DropCurveHandle(ruled->pBaseCurve);
        DropCurveHandle(ruled->pTopCurve);
        // This surface is a plain GBspSurface without a typed handle, so it is released directly
        // and its block freed here.
        if (ruled->pSurface != nullptr) {
            ReleaseBspSurface(ruled->pSurface);
            ZKFree(ruled->pSurface);
            ruled->pSurface = nullptr;
        }
        break;
    }
    case GEOM_POLYMESH:
        ReleasePolyMesh(static_cast<GPolyMesh*>(r));
        break;
    default:
        break;
    }
}

// Leaves ts itself allocated; the owner of a separately allocated handle, such as
// ReleaseBspSurface, frees it afterwards.
void ReleaseTypedSurface(GTypedSurface* ts)
{
    if (ts->pRecord == nullptr)
        return;
    ReleaseSurfaceRecord(ts->type, ts->pRecord);
    ZKFree(ts->pRecord);
    ts->pRecord = nullptr;
}

}  // namespace text
}  // namespace spacekit
