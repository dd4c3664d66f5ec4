// The replaced operator new and delete of the rich-text tests (see failing_allocation.h); the
// text model's own heap counts in the same countdown.
#include "failing_allocation.h"

#include "text_heap.h"

#include <cstdlib>
#include <new>

namespace {

// Allocations still to let through before the failing one: 0 fails the next, -1 is disarmed.
long g_skip = -1;
bool g_failed = false;

// Counts one allocation and tells whether it must fail. After FailAllocationAfter(2) two calls
// pass and take the count from 2 to 0, the third fails. Setting -1 before returning makes the
// failure happen once.
bool ShouldFail()
{
    if (g_skip == 0) {
        g_skip = -1;
        g_failed = true;
        return true;
    }
    if (g_skip > 0)
        --g_skip;
    return false;
}

// Initialised for its side effect: it hands the text heap this same countdown.
const bool g_hooked = [] {
    richtext::SetTextHeapFailureHook(ShouldFail);
    return true;
}();

void* Allocate(std::size_t size)
{
    if (ShouldFail())
        throw std::bad_alloc();
    // malloc(0) may return null, which would look like exhausted memory; operator new must give a
    // non-null block even for size 0.
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

}  // namespace

namespace richtext_test {

void FailAllocationAfter(long skip)
{
    g_skip = skip < 0 ? -1 : skip;
    g_failed = false;
}

bool AllocationFailed()
{
    return g_failed;
}

}  // namespace richtext_test

void* operator new(std::size_t size)
{
    return Allocate(size);
}

void* operator new[](std::size_t size)
{
    return Allocate(size);
}

// The bad_alloc must be caught here: leaving a noexcept function, it would end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
