// Shared by the readers of the stream and text formats: the bounds they hold outside input to,
// and the release of a record that a failed read left part-built.
#pragma once

#include "model_support.h"
#include "modelsupport/read_bounds.h"

#include <cstdint>

namespace planekit {

// The read bounds of the support layer: the largest array a reader allocates (counts above it
// are refused before any allocation) and the deepest nesting of typed curves it follows.
using modelsupport::kMaxReadCount;
using modelsupport::kMaxReadDepth;

// A block of `count` elements of `size` bytes, or null when the count is out of bounds or the
// heap refuses.  The block is zero-filled so that a record holding it can always be released.
void* AllocArray(std::uint64_t count, std::size_t size);

// The first block a reader takes for an array of `count` elements: room for the whole array when
// it is small, else for the first kReadChunk elements; GrowArray makes more room as the elements
// arrive.  A count of a few bytes of input therefore never costs more than about twice what the
// input really held.  Null when the count is beyond the read bound or the heap refuses.
using modelsupport::kReadChunk;
void* FirstReadBlock(std::uint64_t count, std::size_t size, std::uint64_t* room);
// Room for at least one more element: *block (holding *room elements) is moved into a block of
// twice the room, at most `count`, zero-filled past the kept elements.  False when the heap
// refuses, the old block left in place.
bool GrowArray(void** block, std::uint64_t* room, std::uint64_t count, std::size_t size);

// An array of `count` elements read in order into *block by readOne(element) (false ends the
// read), the block grown as the elements arrive.  *recordCount, when given, always counts the
// elements the block has room for (all zero until read), so the record can be released at any
// point, and ends as `count`.  6 in `st` when a block cannot be had.
template <typename T, typename Count, typename ReadOne>
bool FillArray(Status& st, T** block, Count* recordCount, std::uint64_t count, ReadOne readOne)
{
    std::uint64_t room = 0;
    *block = static_cast<T*>(FirstReadBlock(count, sizeof(T), &room));
    if (*block == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return false;
    }
    if (recordCount != nullptr)
        *recordCount = static_cast<Count>(room);
    for (std::uint64_t i = 0; i < count; ++i) {
        if (i == room) {
            void* moved = *block;
            if (!GrowArray(&moved, &room, count, sizeof(T))) {
                st.Fail(ZK_NO_MEMORY);
                return false;
            }
            *block = static_cast<T*>(moved);
            if (recordCount != nullptr)
                *recordCount = static_cast<Count>(room);
        }
        if (!readOne((*block)[i]))
            return false;
    }
    if (recordCount != nullptr)
        *recordCount = static_cast<Count>(count);
    return true;
}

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
