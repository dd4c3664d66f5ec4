// Global memory blocks: each handle is a block that knows its size and its lock count.
#include "failure_hook.h"
#include "user32api.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

namespace {

struct GlobalBlock {
    SIZE_T size;
    long locks;
    unsigned char* bytes;
};

std::set<GlobalBlock*>& LiveBlocks()
{
    static std::set<GlobalBlock*> blocks;
    return blocks;
}

GlobalBlock* Find(HGLOBAL handle)
{
    auto* block = static_cast<GlobalBlock*>(handle);
    return LiveBlocks().count(block) != 0 ? block : nullptr;
}

}  // namespace

extern "C" {

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    if (user32test::ShouldFail(user32test::Call::kGlobalAlloc))
        return nullptr;
    auto* block = new (std::nothrow) GlobalBlock{bytes, 0, nullptr};
    if (block == nullptr)
        return nullptr;
    // A block of 0 bytes still has an address to lock, as on Windows.
    block->bytes = static_cast<unsigned char*>(std::malloc(bytes != 0 ? bytes : 1));
    if (block->bytes == nullptr) {
        delete block;
        return nullptr;
    }
    if ((flags & GMEM_ZEROINIT) != 0)
        std::memset(block->bytes, 0, bytes);
    try {
        LiveBlocks().insert(block);
    } catch (const std::bad_alloc&) {
        std::free(block->bytes);
        delete block;
        return nullptr;
    }
    return block;
}

LPVOID GlobalLock(HGLOBAL handle)
{
    GlobalBlock* block = Find(handle);
    if (block == nullptr || user32test::ShouldFail(user32test::Call::kGlobalLock))
        return nullptr;
    ++block->locks;
    return block->bytes;
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    GlobalBlock* block = Find(handle);
    if (block == nullptr || block->locks == 0)
        return FALSE;
    --block->locks;
    // TRUE while the block stays locked, as the real one answers.
    return block->locks != 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL handle)
{
    GlobalBlock* block = Find(handle);
    return block != nullptr ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    if (handle == nullptr)
        return nullptr;
    GlobalBlock* block = Find(handle);
    if (block == nullptr)
        return handle;
    LiveBlocks().erase(block);
    std::free(block->bytes);
    delete block;
    return nullptr;
}

}  // extern "C"

namespace user32test {

long LiveGlobalBlocks()
{
    return static_cast<long>(LiveBlocks().size());
}

}  // namespace user32test
