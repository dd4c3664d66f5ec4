// Internal helpers of the typed-curve layer, shared by the typed, complex-string and tangent
// families.
#pragma once

#include "planekit.h"

namespace planekit {

// A zeroed record block of ZK_CURVE2D_BLOCK_SIZE bytes, or null.
void* NewRecordBlock();
// One of the eight planar curve codes.
bool IsCurveKind(unsigned char type);

template <typename T>
T* As(const GTypedCurve2d* tc)
{
    return static_cast<T*>(tc->pRecord);
}

}  // namespace planekit
