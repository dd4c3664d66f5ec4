// The transfers of the spatial stream format (those of the support layer, little-endian fields of
// the 32-bit layout) and the arrays its readers grow as the elements actually arrive, so a
// stored count never sizes memory the stream cannot fill.
#pragma once

#include "model_support.h"
#include "modelsupport/byte_stream.h"

#include <cstdint>
#include <cstring>

namespace spacekit {

// The transfers and read bounds of the support layer, bound to the flat interface.
using StreamWriter = modelsupport::StreamWriter<FlatInterface>;
using StreamReader = modelsupport::StreamReader<FlatInterface>;
using modelsupport::kMaxReadCount;
using modelsupport::kMaxReadDepth;
using modelsupport::kReadChunk;

// Reads elements [first, total) of an array of `total` elements that grows as they arrive: the
// array always belongs to `array` (zero-filled, so any prefix a failure leaves is releasable).
// readOne(T&) reads one element.  6 when ZKAlloc fails.
template <typename T, typename ReadOne>
bool ReadGrowing(StreamReader& r, std::uint64_t total, std::uint64_t first, T*& array, ReadOne readOne)
{
    array = nullptr;
    if (total == 0)
        return true;
    std::uint64_t cap = total < kReadChunk ? total : kReadChunk;
    array = AllocArray<T>(cap);
    if (array == nullptr)
        return r.status().Fail(ZK_NO_MEMORY);
    for (std::uint64_t i = first; i < total; ++i) {
        if (i == cap) {
            const std::uint64_t next = cap * 2 < total ? cap * 2 : total;
            T* grown = AllocArray<T>(next);
            if (grown == nullptr)
                return r.status().Fail(ZK_NO_MEMORY);
            std::memcpy(static_cast<void*>(grown), array, static_cast<std::size_t>(cap * sizeof(T)));
            ZKFree(array);
            array = grown;
            cap = next;
        }
        if (!readOne(array[i]))
            return false;
    }
    return true;
}

// The same for arrays of nested records (complex-string members, loops), whose count field a
// FreeMem walks: it counts the zero-filled entries that exist at every moment, `total` at the end.
template <typename T, typename ReadOne>
bool ReadNested(StreamReader& r, std::uint32_t total, T*& array, std::uint32_t& countField, ReadOne readOne)
{
    array = nullptr;
    countField = 0;
    if (total == 0)
        return true;
    std::uint32_t cap = total < kReadChunk ? total : kReadChunk;
    array = AllocArray<T>(cap);
    if (array == nullptr)
        return r.status().Fail(ZK_NO_MEMORY);
    countField = cap;
    for (std::uint32_t i = 0; i < total; ++i) {
        if (i == cap) {
            const std::uint32_t next = cap * 2 < total ? cap * 2 : total;
            T* grown = AllocArray<T>(next);
            if (grown == nullptr)
                return r.status().Fail(ZK_NO_MEMORY);
            std::memcpy(static_cast<void*>(grown), array, static_cast<std::size_t>(cap) * sizeof(T));
            ZKFree(array);
            array = grown;
            cap = next;
            countField = cap;
        }
        if (!readOne(array[i]))
            return false;
    }
    return true;
}

}  // namespace spacekit
