// Release of records that a reader left part-built.  Readers null every pointer before they
// fill it, so each step here only frees what is really there.
#include "stream_format.h"

#include <cstring>

namespace planekit {

// The count is checked before it is multiplied, and one above the limit yields null just as a
// failed allocation does. The block is zero-filled, so records that a reader has not reached hold
// null pointers and can go through the release routines.
void* AllocArray(std::uint64_t count, std::size_t size)
{
    if (count > kMaxReadCount)
        return nullptr;
    const std::uint64_t bytes = count * size;
    void* block = ZKAlloc(static_cast<long>(bytes));
    if (block != nullptr && bytes != 0)
        std::memset(block, 0, static_cast<std::size_t>(bytes));
    return block;
}

void ReleaseLineString(GLineString2d* ls)
{
    ZKFree(ls->pPoints);
    ls->pPoints = nullptr;
    ls->numPoints = 0;
}

void ReleaseBspCurve(GBspCurve2d* bsp)
{
    // The nested curve is owned twice over: first what it holds, then the block itself.
    if (bsp->pCurve != nullptr) {
        ReleaseTypedCurve(bsp->pCurve);
        ZKFree(bsp->pCurve);
        bsp->pCurve = nullptr;
    }
    ZKFree(bsp->pKnots);
    ZKFree(bsp->pWeights);
    ZKFree(bsp->pPoles);
    bsp->pKnots = nullptr;
    bsp->pWeights = nullptr;
    bsp->pPoles = nullptr;
    bsp->numPoles = 0;
    bsp->numKnots = 0;
}

void ReleaseFitCurve(GFitCurve2d* fit)
{
    ZKFree(fit->pars);
    ZKFree(fit->pKnots);
    ZKFree(fit->pPoints);
    fit->pars = nullptr;
    fit->pKnots = nullptr;
    fit->pPoints = nullptr;
    fit->numKnots = 0;
    fit->numPoints = 0;
}

void ReleaseComplexString(GComplexString2d* cs)
{
    // The count must match the array, since it bounds the loop. Members never filled have a null
    // record and are skipped. The array goes last because the loop reads from it.
    if (cs->pCurves != nullptr)
        for (std::uint32_t i = 0; i < cs->numCurves; ++i)
            ReleaseTypedCurve(&cs->pCurves[i]);
    ZKFree(cs->pCurves);
    cs->pCurves = nullptr;
    cs->numCurves = 0;
}

void ReleaseBoundaries(GBoundaries2d* b)
{
    if (b->pBoundaries != nullptr)
        for (std::uint32_t i = 0; i < b->numBoundaries; ++i)
            ReleaseComplexString(&b->pBoundaries[i]);
    ZKFree(b->pBoundaries);
    b->pBoundaries = nullptr;
    b->numBoundaries = 0;
}

// This recurses through complex strings, whose members are typed curves again. The type selects
// the cast, so it must agree with the record.
void ReleaseTypedCurve(GTypedCurve2d* tc)
{
    if (tc->pRecord == nullptr)
        return;
    switch (tc->type) {
    case GEOM_LINESTRING2D:
        ReleaseLineString(static_cast<GLineString2d*>(tc->pRecord));
        break;
    case GEOM_BSPCURVE2D:
        ReleaseBspCurve(static_cast<GBspCurve2d*>(tc->pRecord));
        break;
    case GEOM_FITCURVE2D:
        ReleaseFitCurve(static_cast<GFitCurve2d*>(tc->pRecord));
        break;
    case GEOM_COMPLEXSTRING2D:
        ReleaseComplexString(static_cast<GComplexString2d*>(tc->pRecord));
        break;
    default:
        break;
    }
    // The record is freed for the other types too, but tc itself stays with the caller. Nulling
    // the pointer makes a second call return at once.
    ZKFree(tc->pRecord);
    tc->pRecord = nullptr;
}

}  // namespace planekit
