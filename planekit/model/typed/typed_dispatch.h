// Internal helpers of the typed-curve layer, shared by the typed, complex-string and tangent
// families.
#pragma once

#include "planekit.h"

#include <cstddef>

namespace planekit {

// A zeroed record block of ZK_CURVE2D_BLOCK_SIZE bytes, or null.
void* NewRecordBlock();

// One row per planar kind: what the typed layer does with a record of it, so that a kind is
// added as one row.  Each call takes the record in its block and answers a status code; a null
// call is one the kind has nothing to do for.
struct KindTraits {
    unsigned char type;
    std::size_t recordSize;  // at most ZK_CURVE2D_BLOCK_SIZE
    bool curve;              // a curve kind (a point is a geometry, not a curve)
    // Releases the arrays the record owns, leaving it empty; null: it owns none.
    long (*release)(void* record);
    // Gives a zeroed record arrays sized as the model's; null: there is nothing to size.
    long (*shape)(const void* model, void* record);
    // Copies into the storage the destination record already has.
    long (*copy)(const void* from, void* to);
};
// The row of a type code; null for a code of no planar kind.
const KindTraits* FindKind(unsigned char type);
// One of the eight planar curve codes.
bool IsCurveKind(unsigned char type);

template <typename T>
T* As(const GTypedCurve2d* tc)
{
    return static_cast<T*>(tc->pRecord);
}

}  // namespace planekit
