// Heap checks for the tests of every library that allocates through splinecore's heap.
//
// HeapCheckedTest: a fixture whose tests must give back every block they took: the count of
// outstanding heap and scratch blocks is compared with its value at the start of each test.
//
// ForEachAllocationFailure(call, onFailure): runs `call` once with the k-th allocation made to
// fail, for k = 1, 2, ... until a run makes fewer than k allocations (the armed failure was not
// reached, so every allocation of the call has been failed once).  After each failing run,
// `onFailure(k, outstandingBefore)` checks what the caller must see (its status, no leaked
// block).  `call` releases whatever a run that succeeds hands back.  Returns the number of
// allocations the call makes.
#pragma once

#include "splinecore.h"

#include <gtest/gtest.h>

class HeapCheckedTest : public ::testing::Test {
protected:
    void SetUp() override { start_ = BSHeapOutstanding(); }
    void TearDown() override
    {
        BSHeapFailAt(0);
        EXPECT_EQ(BSHeapOutstanding(), start_) << "heap or scratch blocks leaked by this test";
    }

private:
    long start_ = 0;
};

template <class Call, class OnFailure>
long ForEachAllocationFailure(Call call, OnFailure onFailure, long limit = 10000)
{
    for (long k = 1; k <= limit; ++k) {
        long before = BSHeapOutstanding();
        BSHeapFailAt(k);
        call();
        bool reached = BSHeapFailPending() == 0;
        BSHeapFailAt(0);
        if (!reached)
            return k - 1;
        SCOPED_TRACE(::testing::Message() << "allocation " << k << " failed");
        onFailure(k, before);
    }
    ADD_FAILURE() << "call made more than " << limit << " allocations";
    return limit;
}
