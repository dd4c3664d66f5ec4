// The one heap of the geometry libraries and the scratch allocator.  Every block carries a
// small header (a mark, its kind and its size), and the live blocks are listed in a hash set, so
// that a pointer freed through the wrong door, or one this heap never handed out, is left alone
// instead of corrupting the heap, and so that the record functions can tell the room of a
// caller's arrays.  A pointer is looked up before its header is read: arrays that callers carve
// from their own buffers are never read outside their bounds.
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

// Open-addressing set of the user pointers of live blocks.
class LiveSet {
public:
    bool Contains(const void* p) const
    {
        if (!slots_)
            return false;
        for (std::size_t i = Hash(p) & mask_;; i = (i + 1) & mask_) {
            if (slots_[i] == p)
                return true;
            if (slots_[i] == nullptr)
                return false;
        }
    }
    bool Insert(void* p)
    {
        if ((used_ + 1) * 2 > capacity_ && !Grow())
            return false;
        Place(p);
        ++count_;
        ++used_;
        return true;
    }
    void Erase(const void* p)
    {
        for (std::size_t i = Hash(p) & mask_;; i = (i + 1) & mask_) {
            if (slots_[i] == p) {
                slots_[i] = Tomb();
                --count_;
                return;
            }
            if (slots_[i] == nullptr)
                return;
        }
    }

private:
    static void* Tomb() { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(1)); }
    static std::size_t Hash(const void* p)
    {
        std::uintptr_t v = reinterpret_cast<std::uintptr_t>(p) >> 4;
        return static_cast<std::size_t>(v * static_cast<std::uintptr_t>(0x9E3779B97F4A7C15ull));
    }
    void Place(void* p)
    {
        std::size_t i = Hash(p) & mask_;
        while (slots_[i] != nullptr && slots_[i] != Tomb())
            i = (i + 1) & mask_;
        slots_[i] = p;
    }
    bool Grow()
    {
        std::size_t capacity = capacity_ ? capacity_ : 64;
        while ((count_ + 1) * 4 > capacity)
            capacity *= 2;
        void** fresh = static_cast<void**>(std::calloc(capacity, sizeof(void*)));
        if (!fresh)
            return false;
        void** old = slots_;
        std::size_t oldCapacity = capacity_;
        slots_ = fresh;
        capacity_ = capacity;
        mask_ = capacity - 1;
        used_ = count_;
        for (std::size_t i = 0; i < oldCapacity; ++i)
            if (old[i] != nullptr && old[i] != Tomb())
                Place(old[i]);
        std::free(old);
        return true;
    }

    void** slots_ = nullptr;
    std::size_t capacity_ = 0, mask_ = 0, count_ = 0, used_ = 0;  // used_ counts tombstones too
};

LiveSet g_live;

Header* HeaderOf(const void* block)
{
    return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(block)) - sizeof(Header));
}

}  // namespace

void* AllocBlock(long bytes, BlockKind kind)
{
    if (bytes < 0)
        return nullptr;
    if (g_failCountdown > 0 && --g_failCountdown == 0)
        return nullptr;
    std::size_t size = static_cast<std::size_t>(bytes);
    if (size > SIZE_MAX - sizeof(Header))
        return nullptr;
    void* raw = std::malloc(sizeof(Header) + size);
    if (!raw)
        return nullptr;
    Header* h = static_cast<Header*>(raw);
    h->mark = kLiveMark;
    h->kind = static_cast<std::uint32_t>(kind);
    h->bytes = size;
    void* user = static_cast<char*>(raw) + sizeof(Header);
    if (!g_live.Insert(user)) {
        std::free(raw);
        return nullptr;
    }
    ++g_outstanding;
    return user;
}

long BlockBytes(const void* block, BlockKind kind)
{
    if (!block || !g_live.Contains(block))
        return -1;
    const Header* h = HeaderOf(block);
    if (h->mark != kLiveMark || h->kind != static_cast<std::uint32_t>(kind))
        return -1;
    return static_cast<long>(h->bytes);
}

void FreeBlock(void* block, BlockKind kind)
{
    if (BlockBytes(block, kind) < 0)
        return;
    Header* h = HeaderOf(block);
    h->mark = kDeadMark;
    g_live.Erase(block);
    --g_outstanding;
    std::free(h);
}

}  // namespace splinecore

using namespace splinecore;

extern "C" {

void* BSAllocMemory(long bytes)
{
    return AllocBlock(bytes, BlockKind::Memory);
}
void BSFreeMemory(void* block)
{
    FreeBlock(block, BlockKind::Memory);
}
void* BSAllocTemp(long bytes)
{
    return AllocBlock(bytes, BlockKind::Temp);
}
void BSFreeTemp(void* block)
{
    FreeBlock(block, BlockKind::Temp);
}

long BSHeapOutstanding(void)
{
    return g_outstanding;
}
void BSHeapFailAt(long k)
{
    g_failCountdown = k > 0 ? k : 0;
}
long BSHeapFailPending(void)
{
    return g_failCountdown > 0 ? 1 : 0;
}

}  // extern "C"
