// The one heap of the geometry libraries and the scratch allocator.  Every block carries a
// small header (a mark, its kind and its size) so that a pointer freed through the wrong door,
// or one this heap never handed out, is left alone instead of corrupting the heap, and so that
// the record functions can tell the room of a caller's arrays.
#include "splinecore_internal.h"

#include <cstdint>
#include <cstdlib>

namespace splinecore {
namespace {

constexpr std::uint32_t kLiveMark = 0x5B5C0DE5u;
constexpr std::uint32_t kDeadMark = 0xDEADB10Cu;

// 16 bytes on every target, so the user part keeps the alignment malloc gave the block.
struct alignas(16) Header {
    std::uint32_t mark;
    std::uint32_t kind;
    std::size_t bytes;
};
static_assert(sizeof(Header) == 16, "block header");

long g_outstanding = 0;
long g_failCountdown = 0;  // > 0: allocations still to go before the armed failure

Header* HeaderOf(const void* block)
{
    return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(block)) - sizeof(Header));
}

}  // namespace

void* AllocBlock(long bytes, BlockKind kind)
{
    if (bytes < 0) return nullptr;
    if (g_failCountdown > 0 && --g_failCountdown == 0) return nullptr;
    std::size_t size = static_cast<std::size_t>(bytes);
    if (size > SIZE_MAX - sizeof(Header)) return nullptr;
    void* raw = std::malloc(sizeof(Header) + size);
    if (!raw) return nullptr;
    Header* h = static_cast<Header*>(raw);
    h->mark = kLiveMark;
    h->kind = static_cast<std::uint32_t>(kind);
    h->bytes = size;
    ++g_outstanding;
    return static_cast<char*>(raw) + sizeof(Header);
}

long BlockBytes(const void* block, BlockKind kind)
{
    if (!block) return -1;
    const Header* h = HeaderOf(block);
    if (h->mark != kLiveMark || h->kind != static_cast<std::uint32_t>(kind)) return -1;
    return static_cast<long>(h->bytes);
}

void FreeBlock(void* block, BlockKind kind)
{
    if (BlockBytes(block, kind) < 0) return;
    Header* h = HeaderOf(block);
    h->mark = kDeadMark;
    --g_outstanding;
    std::free(h);
}

}  // namespace splinecore

using namespace splinecore;

extern "C" {

void* BSAllocMemory(long bytes) { return AllocBlock(bytes, BlockKind::Memory); }
void BSFreeMemory(void* block) { FreeBlock(block, BlockKind::Memory); }
void* BSAllocTemp(long bytes) { return AllocBlock(bytes, BlockKind::Temp); }
void BSFreeTemp(void* block) { FreeBlock(block, BlockKind::Temp); }

long BSHeapOutstanding(void) { return g_outstanding; }
void BSHeapFailAt(long k) { g_failCountdown = k > 0 ? k : 0; }
long BSHeapFailPending(void) { return g_failCountdown > 0 ? 1 : 0; }

}  // extern "C"
