// Helpers of the fuzz targets of the planar readers: the release of whatever a reader left in
// a record (by the ownership rules, planar_release.h), the checks that a record read back is
// well-formed, and the comparison of two printed texts up to the rounding of their numbers.
#pragma once

#include "fuzz_support.h"
#include "planar_release.h"
#include "planekit.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace fuzz {

const int kMaxDepth = 32;  // nesting the readers accept; a record deeper than this is no record

// ---- well-formed records ----

void CheckWellFormed(const GTypedCurve2d& tc, int depth);

inline void CheckWellFormed(const GLineString2d& ls)
{
    FUZZ_CHECK(ls.numPoints == 0 || ls.pPoints != nullptr);
}

inline void CheckWellFormed(const GBspCurve2d& b, int depth)
{
    FUZZ_CHECK(b.order >= 1 && b.numPoles >= 1);
    FUZZ_CHECK(b.numKnots == b.numPoles + b.order);
    FUZZ_CHECK(b.pPoles != nullptr && b.pKnots != nullptr);
    FUZZ_CHECK(b.rational ? b.pWeights != nullptr : b.pWeights == nullptr);
    if (b.pCurve)
        CheckWellFormed(*b.pCurve, depth + 1);
}

inline void CheckWellFormed(const GFitCurve2d& f)
{
    FUZZ_CHECK(f.numPoints == 0 || f.pPoints != nullptr);
    FUZZ_CHECK(f.numKnots >= 0);
    FUZZ_CHECK(f.pKnots != nullptr || f.numKnots == 0);
}

inline void CheckWellFormed(const GComplexString2d& cs, int depth)
{
    FUZZ_CHECK(cs.numCurves == 0 || cs.pCurves != nullptr);
    for (std::uint32_t i = 0; i < cs.numCurves; ++i)
        CheckWellFormed(cs.pCurves[i], depth + 1);
}

inline void CheckWellFormed(const GBoundaries2d& b, int depth)
{
    FUZZ_CHECK(b.numBoundaries == 0 || b.pBoundaries != nullptr);
    for (std::uint32_t i = 0; i < b.numBoundaries; ++i)
        CheckWellFormed(b.pBoundaries[i], depth);
}

inline void CheckWellFormed(const GTypedCurve2d& tc, int depth)
{
    FUZZ_CHECK(depth <= kMaxDepth + 1);
    FUZZ_CHECK(tc.pRecord != nullptr);
    switch (tc.type) {
    case GEOM_LINE2D:
    case GEOM_RECTANGLE2D:
    case GEOM_ELLIPSE2D:
    case GEOM_ARC2D:
        break;
    case GEOM_LINESTRING2D:
        CheckWellFormed(*static_cast<const GLineString2d*>(tc.pRecord));
        break;
    case GEOM_BSPCURVE2D:
        CheckWellFormed(*static_cast<const GBspCurve2d*>(tc.pRecord), depth);
        break;
    case GEOM_FITCURVE2D:
        CheckWellFormed(*static_cast<const GFitCurve2d*>(tc.pRecord));
        break;
    case GEOM_COMPLEXSTRING2D:
        CheckWellFormed(*static_cast<const GComplexString2d*>(tc.pRecord), depth);
        break;
    default:
        FUZZ_CHECK(!"a typed curve of a known type");
    }
}

inline void CheckWellFormed(const GTypedGeometry2d& tg)
{
    if (tg.type == GEOM_POINT2D) {
        FUZZ_CHECK(tg.pRecord != nullptr);
        return;
    }
    CheckWellFormed(GTypedCurve2d{tg.pRecord, tg.type}, 0);
}

// ---- the same three questions of every record kind, for the targets' templates ----

// The record's own pointers are null: what a failed read must leave.
inline bool Empty(const GPoint2d&)
{
    return true;
}
inline bool Empty(const GLine2d&)
{
    return true;
}
inline bool Empty(const GRectangle2d&)
{
    return true;
}
inline bool Empty(const GEllipse2d&)
{
    return true;
}
inline bool Empty(const GArc2d&)
{
    return true;
}
inline bool Empty(const GLineString2d& r)
{
    return r.pPoints == nullptr;
}
inline bool Empty(const GBspCurve2d& r)
{
    return r.pPoles == nullptr && r.pWeights == nullptr && r.pKnots == nullptr && r.pCurve == nullptr;
}
inline bool Empty(const GFitCurve2d& r)
{
    return r.pPoints == nullptr && r.pars == nullptr && r.pKnots == nullptr;
}
inline bool Empty(const GComplexString2d& r)
{
    return r.pCurves == nullptr;
}
inline bool Empty(const GBoundaries2d& r)
{
    return r.pBoundaries == nullptr;
}
inline bool Empty(const GTypedCurve2d& r)
{
    return r.pRecord == nullptr;
}
inline bool Empty(const GTypedGeometry2d& r)
{
    return r.pRecord == nullptr;
}

inline void Check(const GPoint2d&) {}
inline void Check(const GLine2d&) {}
inline void Check(const GRectangle2d&) {}
inline void Check(const GEllipse2d&) {}
inline void Check(const GArc2d&) {}
inline void Check(const GLineString2d& r)
{
    CheckWellFormed(r);
}
inline void Check(const GBspCurve2d& r)
{
    CheckWellFormed(r, 0);
}
inline void Check(const GFitCurve2d& r)
{
    CheckWellFormed(r);
}
inline void Check(const GComplexString2d& r)
{
    CheckWellFormed(r, 0);
}
inline void Check(const GBoundaries2d& r)
{
    CheckWellFormed(r, 0);
}
inline void Check(const GTypedCurve2d& r)
{
    CheckWellFormed(r, 0);
}
inline void Check(const GTypedGeometry2d& r)
{
    CheckWellFormed(r);
}

template <class R>
inline void Free(R&)
{}
inline void Free(GLineString2d& r)
{
    planar_release::FreeLineString(&r);
}
inline void Free(GBspCurve2d& r)
{
    planar_release::FreeBsp(&r);
}
inline void Free(GFitCurve2d& r)
{
    planar_release::FreeFit(&r);
}
inline void Free(GComplexString2d& r)
{
    planar_release::FreeComplex(&r);
}
inline void Free(GBoundaries2d& r)
{
    planar_release::FreeBoundaries(&r);
}
inline void Free(GTypedCurve2d& r)
{
    planar_release::FreeTyped(&r);
}
inline void Free(GTypedGeometry2d& r)
{
    planar_release::FreeGeometry(&r);
}

// ---- the library's own release ----

// The family's FreeMem, which must take whatever a reader left in the record.
inline void FreeMem(GLineString2d& r, long* status)
{
    ZKLineStringFreePoints2d(&r, status);
}
inline void FreeMem(GBspCurve2d& r, long* status)
{
    ZKGBspCurveFreeMem2d(&r, status);
}
inline void FreeMem(GFitCurve2d& r, long* status)
{
    ZKFitCurveFreeMem2d(&r, status);
}
inline void FreeMem(GComplexString2d& r, long* status)
{
    ZKGComplexStringFreeMem2d(&r, status);
}
inline void FreeMem(GBoundaries2d& r, long* status)
{
    ZKGBoundariesFreeMem2d(&r, status);
}
inline void FreeMem(GTypedCurve2d& r, long* status)
{
    ZKGTypedCurveFreeMem2d(&r, status);
}
inline void FreeMem(GTypedGeometry2d& r, long* status)
{
    ZKGTypedGeometryFreeMem2d(&r, status);
}

// Records that own nothing have nothing to release.
template <class R>
inline void FreeMem(R&, long* status)
{
    *status = 0;
}

// Releases the record with its family's FreeMem, which must leave status 0 and the record empty
// (a B-spline's source curve included: the heap count is checked after every input).
template <class R>
inline void FreeWithFreeMem(R& r)
{
    long status = -1;
    FreeMem(r, &status);
    FUZZ_CHECK(status == ZK_OK);
    FUZZ_CHECK(Empty(r));
}

// ---- allocation failures ----

// Runs `attempt(reached)` once with the k-th allocation of the heap failing, for k = 1, 2, ...
// until an attempt no longer reaches the armed failure (or kMaxFailureWalk attempts).  The
// attempt makes one read of a fresh copy of the input; `reached` tells it, after the read,
// whether the failure happened, so that it can check what the read left: a refusal with
// nothing leaked when it did, the same read as without the failure when it did not.
const long kMaxFailureWalk = 64;

template <class Attempt>
void WalkHeapFailures(Attempt attempt)
{
    for (long k = 1; k <= kMaxFailureWalk; ++k) {
        BSHeapFailAt(k);
        bool reached = false;
        attempt([&reached] {
            reached = BSHeapFailPending() == 0;
            BSHeapFailAt(0);
            return reached;
        });
        BSHeapFailAt(0);
        if (!reached)
            return;
    }
}

// ---- texts ----

// Two numbers agree when both are not numbers, or equal, or within the rounding of the
// 16 significant digits of "%20.15le" (twice, as the text was read and written again).
inline bool NumbersAgree(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    if (a == b)
        return true;
    const double scale = std::fmax(std::fabs(a), std::fabs(b));
    return std::isfinite(scale) && std::fabs(a - b) <= 4e-15 * scale;
}

// The texts agree token for token, numbers up to their rounding.
inline bool TextsAgree(const std::string& a, const std::string& b)
{
    std::istringstream sa(a), sb(b);
    std::string ta, tb;
    for (;;) {
        const bool ga = static_cast<bool>(sa >> ta);
        const bool gb = static_cast<bool>(sb >> tb);
        if (ga != gb)
            return false;
        if (!ga)
            return true;
        if (ta == tb)
            continue;
        char* ea = nullptr;
        char* eb = nullptr;
        const double va = std::strtod(ta.c_str(), &ea);
        const double vb = std::strtod(tb.c_str(), &eb);
        if (*ea != '\0' || *eb != '\0' || ea == ta.c_str() || eb == tb.c_str() || !NumbersAgree(va, vb))
            return false;
    }
}

}  // namespace fuzz
