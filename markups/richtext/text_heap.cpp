/*
 * Passes blocks through to malloc, realloc and free while keeping byte counts in shared counters.
 * Each successful call adjusts the count in one step, which also raises the peak. Sizes are not
 * stored with the blocks, so callers must hand back the size they last asked for.
 */
#include "text_heap.h"

#include <cstdlib>

namespace richtext {

namespace {

// Process-wide and unguarded, as the rest of the model's state: the system starts no threads.
std::size_t g_inUse = 0;
std::size_t g_peak = 0;
bool (*g_shouldFail)() = nullptr;

void Count(std::size_t freed, std::size_t taken)
{
    g_inUse = g_inUse - freed + taken;
    if (g_inUse > g_peak)
        g_peak = g_inUse;
}

}  // namespace

void* TextHeapAllocate(std::size_t size)
{
    if (g_shouldFail != nullptr && g_shouldFail())
        return nullptr;
    // malloc(0) may answer null, which would read as lack of memory, so one byte is requested
    // while 0 is counted.
    void* block = std::malloc(size != 0 ? size : 1);
    if (block != nullptr)
        Count(0, size);
    return block;
}

void* TextHeapReallocate(void* block, std::size_t oldSize, std::size_t newSize)
{
    if (block == nullptr)
        return TextHeapAllocate(newSize);
    if (g_shouldFail != nullptr && g_shouldFail())
        return nullptr;
    void* grown = std::realloc(block, newSize != 0 ? newSize : 1);
    if (grown != nullptr)
        Count(oldSize, newSize);
    return grown;
}

void TextHeapFree(void* block, std::size_t size)
{
    if (block == nullptr)
        return;
    std::free(block);
    Count(size, 0);
}

std::size_t TextHeapInUse()
{
    return g_inUse;
}

std::size_t TextHeapPeak()
{
    return g_peak;
}

void ResetTextHeapPeak()
{
    g_peak = g_inUse;
}

void SetTextHeapFailureHook(bool (*shouldFail)())
{
    g_shouldFail = shouldFail;
}

}  // namespace richtext
