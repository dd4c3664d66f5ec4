/*
 * Checks the allocator pair for lasting and scratch blocks, and the means of making a chosen
 * allocation fail. Both kinds of block share one outstanding count and one failure countdown, so
 * the tests mix them freely and compare the count before and after. A block has to go back through
 * the free function matching its allocator. The last test runs the walker, which other tests use
 * to fail the allocations of a call one after another.
 */
#include "heap_fixture.h"

#include <cstdint>
#include <cstring>

namespace {

using Heap = HeapCheckedTest;

TEST_F(Heap, BlocksAreAlignedWritableAndCounted)
{
    long start = BSHeapOutstanding();
    void* a = BSAllocMemory(0);
    void* b = BSAllocMemory(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b) << "an empty block is still a distinct block";
    auto* d = static_cast<double*>(BSAllocMemory(10 * sizeof(double)));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(d) % alignof(double), 0u);
    for (int i = 0; i < 10; ++i)
        d[i] = i;
    void* t = BSAllocTemp(100);
    ASSERT_NE(t, nullptr);
    std::memset(t, 0xAB, 100);
    // The four live blocks are a, b, d and t; the two of size zero count as well.
    EXPECT_EQ(BSHeapOutstanding(), start + 4);
    BSFreeMemory(a);
    BSFreeMemory(b);
    BSFreeMemory(d);
    BSFreeTemp(t);
    EXPECT_EQ(BSHeapOutstanding(), start);
}

TEST_F(Heap, RefusesNegativeSizesAndIgnoresNullAndWrongDoor)
{
    EXPECT_EQ(BSAllocMemory(-1), nullptr);
    EXPECT_EQ(BSAllocTemp(-8), nullptr);
    BSFreeMemory(nullptr);
    BSFreeTemp(nullptr);
    void* scratch = BSAllocTemp(16);
    void* heap = BSAllocMemory(16);
    // Taken while both blocks are live, so an unchanged count shows that neither mismatched free
    // released anything.
    long before = BSHeapOutstanding();
    BSFreeMemory(scratch);  // a scratch block is not the heap's to free
    BSFreeTemp(heap);
    EXPECT_EQ(BSHeapOutstanding(), before);
    BSFreeTemp(scratch);
    BSFreeMemory(heap);
}

TEST_F(Heap, ArmedFailureHitsExactlyTheKthAllocationOnce)
{
    BSHeapFailAt(3);
    EXPECT_EQ(BSHeapFailPending(), 1);
    void* first = BSAllocMemory(8);
    void* second = BSAllocTemp(8);
    void* third = BSAllocMemory(8);
    void* fourth = BSAllocMemory(8);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(third, nullptr);
    EXPECT_NE(fourth, nullptr);
    EXPECT_EQ(BSHeapFailPending(), 0);
    BSFreeMemory(first);
    BSFreeTemp(second);
    BSFreeMemory(fourth);

    // Arming and then passing 0 leaves nothing pending, so the very next allocation, which would
    // have failed, succeeds.
    BSHeapFailAt(1);
    BSHeapFailAt(0);
    EXPECT_EQ(BSHeapFailPending(), 0);
    void* ok = BSAllocMemory(8);
    EXPECT_NE(ok, nullptr) << "disarming must cancel the failure";
    BSFreeMemory(ok);
}

TEST_F(Heap, WalkerFailsEveryAllocationOfACall)
{
    long failures = 0;
    long made = ForEachAllocationFailure(
        [] {
            void* a = BSAllocMemory(8);
            void* b = BSAllocTemp(8);
            BSFreeMemory(a);
            BSFreeTemp(b);
        },
        [&](long, long before) {
            ++failures;
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    EXPECT_EQ(made, 2);
    EXPECT_EQ(failures, 2);
}

}  // namespace
