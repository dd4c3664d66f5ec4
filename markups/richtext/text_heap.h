// The heap of the text model: the blocks of its strings and growable arrays.  Blocks are moved
// bytewise when they grow (realloc), so a growing array never holds its old and new storage at
// once.  The heap keeps the bytes the model holds and their peak, so that the footprint of a
// document can be measured, and a test can make an allocation fail.
#pragma once

#include <cstddef>

namespace richtext {

// A block of `size` bytes, or null when memory runs out (or the failure hook says so).
void* TextHeapAllocate(std::size_t size);
// `block` (of `oldSize` bytes, or null) grown or shrunk to `newSize` bytes; null, the block
// untouched, when memory runs out.
void* TextHeapReallocate(void* block, std::size_t oldSize, std::size_t newSize);
// Frees a block of `size` bytes (null is ignored).
void TextHeapFree(void* block, std::size_t size);

// The bytes the model's blocks hold now, and the most they held since the last reset.
std::size_t TextHeapInUse();
std::size_t TextHeapPeak();
void ResetTextHeapPeak();

// Test hook: asked before every allocation and growth; true makes it fail.  Null disarms it.
void SetTextHeapFailureHook(bool (*shouldFail)());

}  // namespace richtext
