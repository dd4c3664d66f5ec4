// Release of records that a reader left part-built.  Readers null every pointer before they
// fill it, so each step here only frees what is really there.
#include "stream_format.h"

#include <cstring>

namespace planekit {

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

void* FirstReadBlock(std::uint64_t count, std::size_t size, std::uint64_t* room)
{
    *room = 0;
    if (count > kMaxReadCount)
        return nullptr;
    const std::uint64_t first = count < kReadChunk ? count : kReadChunk;
    void* block = AllocArray(first, size);
    if (block != nullptr)
        *room = first;
    return block;
}

bool GrowArray(void** block, std::uint64_t* room, std::uint64_t count, std::size_t size)
{
    const std::uint64_t wanted = *room * 2 < count ? *room * 2 : count;
    void* grown = AllocArray(wanted, size);
    if (grown == nullptr)
        return false;
    if (*room != 0)
        std::memcpy(grown, *block, static_cast<std::size_t>(*room * size));
    ZKFree(*block);
    *block = grown;
    *room = wanted;
    return true;
}

// A part-built record is released by its family's own FreeMem, which takes null pointers and
// returns the record to empty; nothing here can report a failure.
void ReleaseLineString(GLineString2d* ls)
{
    long ignored = 0;
    ZKLineStringFreePoints2d(ls, &ignored);
}

void ReleaseBspCurve(GBspCurve2d* bsp)
{
    long ignored = 0;
    ZKGBspCurveFreeMem2d(bsp, &ignored);
}

void ReleaseFitCurve(GFitCurve2d* fit)
{
    long ignored = 0;
    ZKFitCurveFreeMem2d(fit, &ignored);
}

void ReleaseComplexString(GComplexString2d* cs)
{
    long ignored = 0;
    ZKGComplexStringFreeMem2d(cs, &ignored);
}

void ReleaseBoundaries(GBoundaries2d* b)
{
    long ignored = 0;
    ZKGBoundariesFreeMem2d(b, &ignored);
}

void ReleaseTypedCurve(GTypedCurve2d* tc)
{
    long ignored = 0;
    ZKGTypedCurveFreeMem2d(tc, &ignored);
}

}  // namespace planekit
