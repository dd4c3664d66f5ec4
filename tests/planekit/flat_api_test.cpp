// The flat interface's shared rules: the one heap, the tolerance setters feeding vectorbase and
// the spline library together, and the status written on entry.
#include "planar_test_support.h"

#include <cstring>

#include "heap_fixture.h"
#include "tolerance_guard.h"

using namespace planekit_test;

namespace {

// Restores both the vectorbase tolerances and the library's tolerance array.
class ToleranceTest : public HeapCheckedTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the snapshot and its restoration
        // both happen inside its span.
        HeapCheckedTest::SetUp();
        std::memcpy(saved_, BSTolerances, sizeof(saved_));
    }
    void TearDown() override
    {
        std::memcpy(BSTolerances, saved_, sizeof(saved_));
        HeapCheckedTest::TearDown();
    }

private:
    // A member guard is constructed before SetUp runs and destroyed after TearDown, so it encloses
    // the copy and restoration of the library array.
    ToleranceGuard guard_;
    double saved_[BS_TOLERANCE_COUNT];
};

}  // namespace

TEST_F(ToleranceTest, DistanceToleranceReachesTheLibrary)
{
    long status = kDirty;
    ZKSetDistanceTolerance(1e-5, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(GetDistanceTolerance(), 1e-5);
    // Entry 1 of the library's array is the one that follows the distance tolerance.
    EXPECT_EQ(BSTolerances[1], 1e-5);
}

TEST_F(ToleranceTest, RefusedDistanceLeavesTheLibraryAlone)
{
    const double before = BSTolerances[1];
    long status = kDirty;
    ZKSetDistanceTolerance(1.0, &status);
    EXPECT_EQ(status, ZK_BAD_TOLERANCE) << "above a tenth of the fit tolerance";
    // A refused value must change neither side, otherwise the two libraries would work with
    // different distances.
    EXPECT_EQ(BSTolerances[1], before);
    EXPECT_EQ(GetDistanceTolerance(), before);
}

TEST_F(ToleranceTest, RelativeToleranceIsNotPassedOn)
{
    // The whole array is saved, so a change to any entry would show, not just to the distance
    // entry.
    double before[BS_TOLERANCE_COUNT];
    std::memcpy(before, BSTolerances, sizeof(before));
    long status = kDirty;
    ZKSetRelativeTolerance(1e-11, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(GetRelativeTolerance(), 1e-11);
    EXPECT_EQ(std::memcmp(before, BSTolerances, sizeof(before)), 0);
    ZKSetRelativeTolerance(1.0, &status);
    EXPECT_EQ(status, ZK_BAD_TOLERANCE);
}

TEST_F(ToleranceTest, FitToleranceAndBspTolFeedTheLibraryEntries)
{
    long status = kDirty;
    ZKSetFitTolerance(2e-3, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(BSTolerances[10], 2e-3) << "the chord height";
    // After the refusal entry 10 must still hold the 2e-3 accepted just before.
    ZKSetFitTolerance(1e-9, &status);
    EXPECT_EQ(status, ZK_BAD_TOLERANCE);
    EXPECT_EQ(BSTolerances[10], 2e-3);
    status = kDirty;
    // This setter takes no value: it works from the tolerances already set. Entries 9, 10 and 15
    // then hold the fit tolerance 2e-3, and entry 1 the distance tolerance.
    ZKSetBspTol(&status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(BSTolerances[9], 2e-3);
    EXPECT_EQ(BSTolerances[10], 2e-3);
    EXPECT_EQ(BSTolerances[15], 2e-3);
    EXPECT_EQ(BSTolerances[1], GetDistanceTolerance());
}

TEST_F(ToleranceTest, OneHeapForBothLibraries)
{
    void* ours = ZKAlloc(64);
    ASSERT_NE(ours, nullptr);
    void* theirs = BSAllocMemory(64);
    ASSERT_NE(theirs, nullptr);
    // Both blocks go back through ZKFree, although the second came from the library's allocator.
    // That is valid only while both sides share one heap.
    ZKFree(ours);
    ZKFree(theirs);
    // Null is accepted by the release call, and a negative size yields null rather than a block.
    ZKFree(nullptr);
    EXPECT_EQ(ZKAlloc(-1), nullptr);
}

TEST(RecordLayout, TypedBlockFitsEveryPlanarRecord)
{
    // A block of this fixed size must hold whichever record kind is built in it, so a record that
    // outgrows the constant fails here.
    EXPECT_GE(ZK_CURVE2D_BLOCK_SIZE, sizeof(GLine2d));
    EXPECT_GE(ZK_CURVE2D_BLOCK_SIZE, sizeof(GLineString2d));
    EXPECT_GE(ZK_CURVE2D_BLOCK_SIZE, sizeof(GRectangle2d));
    EXPECT_GE(ZK_CURVE2D_BLOCK_SIZE, sizeof(GEllipse2d));
    EXPECT_GE(ZK_CURVE2D_BLOCK_SIZE, sizeof(GArc2d));
    EXPECT_GE(ZK_CURVE2D_BLOCK_SIZE, sizeof(GBspCurve2d));
    EXPECT_GE(ZK_CURVE2D_BLOCK_SIZE, sizeof(GComplexString2d));
    EXPECT_GE(ZK_CURVE2D_BLOCK_SIZE, sizeof(GPoint2d));
    // These field widths are part of the binary layout callers rely on, so changing a field's type
    // must not go unnoticed.
    EXPECT_EQ(sizeof(GArc2d::orientation), 1u);
    EXPECT_EQ(sizeof(GLineString2d::numPoints), 4u);
    EXPECT_EQ(sizeof(GBspCurve2d::rational), 4u);
    if (sizeof(void*) == 4) {
        EXPECT_EQ(ZK_CURVE2D_BLOCK_SIZE, 88u) << "the block of the 32-bit target";
    }
}
