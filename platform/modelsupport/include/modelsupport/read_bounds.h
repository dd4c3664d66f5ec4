// The bounds every reader of the curve libraries holds outside input to, whatever its format.
#pragma once

#include <cstdint>

namespace modelsupport {

// The largest count a reader accepts for one array (16M elements): beyond any drawing's record,
// and count * element size stays inside the heap's 32-bit byte count on every build.
constexpr std::uint32_t kMaxReadCount = 1u << 24;
// Typed records nest (complex strings, source curves and surfaces, swept curves); a reader
// follows no deeper than this, so hostile input cannot exhaust the stack.
constexpr int kMaxReadDepth = 32;
// Arrays start at this many elements and double as elements arrive.
constexpr std::uint32_t kReadChunk = 4096;

}  // namespace modelsupport
