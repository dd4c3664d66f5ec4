// Shared by the readers of the stream and text formats: the bounds they hold outside input to,
// and the release of a record that a failed read left part-built.
#pragma once

#include "model_support.h"

#include <cstdint>

namespace planekit {

// The largest array a reader allocates: counts above it are refused before any allocation.  It
// keeps count * element size inside the 32-bit byte count of ZKAlloc on every build and far
// beyond any drawing's record (16M points).
constexpr std::uint32_t kMaxReadCount = 1u << 24;
// Typed curves nest through complex strings and the source curve of a B-spline; a reader refuses
// to follow deeper than this, so hostile input cannot exhaust the stack.
constexpr int kMaxReadDepth = 32;

// A block of `count` elements of `size` bytes, or null when the count is out of bounds or the
// heap refuses.  The block is zero-filled so that a record holding it can always be released.
void* AllocArray(std::uint64_t count, std::size_t size);

// Release every array a record owns (depth first) and return it to empty: null pointers, zero
// counts.  Safe on any record a reader of this library produced, however far it got.
void ReleaseLineString(GLineString2d* ls);
void ReleaseBspCurve(GBspCurve2d* bsp);
void ReleaseFitCurve(GFitCurve2d* fit);
void ReleaseComplexString(GComplexString2d* cs);
void ReleaseBoundaries(GBoundaries2d* b);
// The record's arrays, then its block; pRecord null afterwards.
void ReleaseTypedCurve(GTypedCurve2d* tc);

}  // namespace planekit
