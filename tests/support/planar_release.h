// Releases planar records that a reader or a builder made, part-built ones included, so that a
// test or a fuzz target can check the heap returns to where it stood.
//
// The release is written here from the ownership rules of the records (every array and typed
// block from ZKAlloc, depth first), not taken from the library, so that a reader that leaves
// something the rules do not account for shows up as a leak in the heap count.  Each record is
// left empty: null pointers, zero counts.
#pragma once

#include "planekit.h"

namespace planar_release {

inline void FreeTyped(GTypedCurve2d* tc);

inline void FreeLineString(GLineString2d* ls)
{
    ZKFree(ls->pPoints);
    ls->pPoints = nullptr;
    ls->numPoints = 0;
}

inline void FreeComplex(GComplexString2d* cs)
{
    if (cs->pCurves != nullptr)
        for (std::uint32_t i = 0; i < cs->numCurves; ++i)
            FreeTyped(&cs->pCurves[i]);
    ZKFree(cs->pCurves);
    cs->pCurves = nullptr;
    cs->numCurves = 0;
}

inline void FreeBoundaries(GBoundaries2d* b)
{
    if (b->pBoundaries != nullptr)
        for (std::uint32_t i = 0; i < b->numBoundaries; ++i)
            FreeComplex(&b->pBoundaries[i]);
    ZKFree(b->pBoundaries);
    b->pBoundaries = nullptr;
    b->numBoundaries = 0;
}

inline void FreeBsp(GBspCurve2d* b)
{
    if (b->pCurve != nullptr) {
        FreeTyped(b->pCurve);
        ZKFree(b->pCurve);
    }
    ZKFree(b->pPoles);
    ZKFree(b->pWeights);
    ZKFree(b->pKnots);
    b->pCurve = nullptr;
    b->pPoles = nullptr;
    b->pWeights = nullptr;
    b->pKnots = nullptr;
}

inline void FreeFit(GFitCurve2d* f)
{
    ZKFree(f->pPoints);
    ZKFree(f->pars);
    ZKFree(f->pKnots);
    f->pPoints = nullptr;
    f->pars = nullptr;
    f->pKnots = nullptr;
}

// The block and what the record inside it owns; an unknown type owns only its block.
inline void FreeTyped(GTypedCurve2d* tc)
{
    if (tc->pRecord == nullptr)
        return;
    switch (tc->type) {
    case GEOM_LINESTRING2D:
        FreeLineString(static_cast<GLineString2d*>(tc->pRecord));
        break;
    case GEOM_COMPLEXSTRING2D:
        FreeComplex(static_cast<GComplexString2d*>(tc->pRecord));
        break;
    case GEOM_BSPCURVE2D:
        FreeBsp(static_cast<GBspCurve2d*>(tc->pRecord));
        break;
    case GEOM_FITCURVE2D:
        FreeFit(static_cast<GFitCurve2d*>(tc->pRecord));
        break;
    default:
        break;
    }
    ZKFree(tc->pRecord);
    tc->pRecord = nullptr;
}

inline void FreeGeometry(GTypedGeometry2d* tg)
{
    GTypedCurve2d tc{tg->pRecord, tg->type};
    FreeTyped(&tc);
    tg->pRecord = nullptr;
}

}  // namespace planar_release
