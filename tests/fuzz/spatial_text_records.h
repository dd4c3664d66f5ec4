// Helpers of the fuzz targets of the spatial text readers: for each record kind its keyed reader
// and writer and its FreeMem, the check that a refused read left no pointer behind, and the
// round trip through the keyed text that every record read whole must survive.
#pragma once

#include "planar_records.h"
#include "spacekit.h"

#include <cstring>
#include <string>

namespace fuzz {

// ---- a refused read leaves no pointer in the record ----

inline bool NoBoundaries(const GBoundaries& b)
{
    return b.pBoundaries == nullptr;
}
inline bool Empty(const GPoint&)
{
    return true;
}
inline bool Empty(const GLine&)
{
    return true;
}
inline bool Empty(const GEllipse&)
{
    return true;
}
inline bool Empty(const GArc&)
{
    return true;
}
inline bool Empty(const GLineString& r)
{
    return r.pPoints == nullptr;
}
inline bool Empty(const GBspCurve& r)
{
    return r.pPoles == nullptr && r.pWeights == nullptr && r.pKnots == nullptr && r.pCurve == nullptr;
}
inline bool Empty(const GComplexString& r)
{
    return r.pCurves == nullptr;
}
inline bool Empty(const GBoundaries& r)
{
    return NoBoundaries(r);
}
inline bool Empty(const GTypedCurve& r)
{
    return r.pRecord == nullptr;
}
inline bool Empty(const GTypedSurface& r)
{
    return r.pRecord == nullptr;
}
inline bool Empty(const GTypedGeometry& r)
{
    return r.pRecord == nullptr;
}
inline bool Empty(const GCone& r)
{
    return NoBoundaries(r.boundaries);
}
inline bool Empty(const GPlane& r)
{
    return NoBoundaries(r.boundaries);
}
inline bool Empty(const GSphere& r)
{
    return NoBoundaries(r.boundaries);
}
inline bool Empty(const GTorus& r)
{
    return NoBoundaries(r.boundaries);
}
inline bool Empty(const GProjection& r)
{
    return r.pCurve == nullptr;
}
inline bool Empty(const GRevolution& r)
{
    return r.pCurve == nullptr;
}
inline bool Empty(const GRuled& r)
{
    return r.pBaseCurve == nullptr && r.pTopCurve == nullptr && r.pSurface == nullptr;
}
inline bool Empty(const GBspSurface& r)
{
    return r.pPoles == nullptr && r.pWeights == nullptr && r.pUKnots == nullptr && r.pVKnots == nullptr &&
           r.pSurface == nullptr && r.boundaries2d.pBoundaries == nullptr && NoBoundaries(r.boundaries);
}
inline bool Empty(const GPolyMesh& r)
{
    return r.pPoints == nullptr && r.pNormals == nullptr && r.pU == nullptr && r.pV == nullptr && r.pFacets == nullptr;
}

// ---- release of a record read whole, by its family's FreeMem ----

template <class R>
void FreeRecord(R&)
{}
#define SPATIAL_FREE(Type, Call)                                                                                       \
  inline void FreeRecord(Type& r)                                                                                      \
  {                                                                                                                    \
    long st = -1;                                                                                                      \
    Call(&r, &st);                                                                                                     \
    FUZZ_CHECK(st == ZK_OK);                                                                                           \
  }
SPATIAL_FREE(GLineString, ZKGLineStringFreeMem)
SPATIAL_FREE(GBspCurve, ZKGBspCurveFreeMem)
SPATIAL_FREE(GComplexString, ZKGComplexStringFreeMem)
SPATIAL_FREE(GBoundaries, ZKGBoundariesFreeMem)
SPATIAL_FREE(GTypedCurve, ZKGTypedCurveFreeMem)
SPATIAL_FREE(GCone, ZKGConeFreeMem)
SPATIAL_FREE(GPlane, ZKGPlaneFreeMem)
SPATIAL_FREE(GSphere, ZKGSphereFreeMem)
SPATIAL_FREE(GTorus, ZKGTorusFreeMem)
SPATIAL_FREE(GProjection, ZKGProjectionFreeMem)
SPATIAL_FREE(GRevolution, ZKGRevolutionFreeMem)
SPATIAL_FREE(GRuled, ZKGRuledFreeMem)
SPATIAL_FREE(GBspSurface, ZKGBspSurfaceFreeMem)
SPATIAL_FREE(GPolyMesh, ZKPolyMeshFreeMem)
SPATIAL_FREE(GTypedSurface, ZKGTypedSurfaceFreeMem)
SPATIAL_FREE(GTypedGeometry, ZKGTypedGeometryFreeMem)
#undef SPATIAL_FREE

template <class R>
using KeyedReader = void (*)(FILE*, R*, long*);
template <class R>
using KeyedWriter = void (*)(FILE*, const R*, int, long*);

template <class R>
std::string PrintKeyed(KeyedWriter<R> print, const R& r, int withInterchange, long& status)
{
    OutputStream out;
    status = -1;
    print(out.get(), &r, withInterchange, &status);
    return out.text();
}

// A record read whole is one the keyed writer takes; its text (with the interchange sections
// when they can be made) reads back into a record that prints the same text, numbers up to their
// 16 digits.  `sameText` false asks only that the text reads back: a record from another form
// may hold what the keyed reader normalises (the direction of a typed line of the plain form).
template <class R>
void KeyedRoundTrip(const R& r, KeyedReader<R> read, KeyedWriter<R> print, bool withInterchange, bool sameText = true)
{
    long status = -1;
    const std::string plain = PrintKeyed(print, r, 0, status);
    FUZZ_CHECK(status == ZK_OK);
    std::string text = plain;
    if (withInterchange) {
        const std::string full = PrintKeyed(print, r, 1, status);
        if (status == ZK_OK)
            text = full;
    }
    const long start = BSHeapOutstanding();
    InputStream again(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    R back;
    std::memset(static_cast<void*>(&back), 0, sizeof back);
    read(again.get(), &back, &status);
    FUZZ_CHECK(status == ZK_OK);
    const std::string reprinted = PrintKeyed(print, back, 0, status);
    FUZZ_CHECK(status == ZK_OK);
    if (sameText && !TextsAgree(plain, reprinted)) {
        std::fprintf(stderr, "first text:\n%s\nread back and printed:\n%s\n", plain.c_str(), reprinted.c_str());
        FUZZ_CHECK(!"the text reads back as the record it was printed from");
    }
    FreeRecord(back);
    FUZZ_CHECK(BSHeapOutstanding() == start);
}

}  // namespace fuzz
