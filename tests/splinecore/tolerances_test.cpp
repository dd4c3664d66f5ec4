/*
 * Checks the process-wide array BSTolerances and the two calls that change it: BSChangeTolerance
 * sets one entry by index, BSChangeDistanceTolerance sets the linked entries 1 to 3. Tests that
 * write to the array first create a guard, which copies it and puts it back at scope exit. The
 * test of initial values therefore does not depend on the order in which tests run.
 */
#include "heap_fixture.h"

#include <cmath>
#include <limits>

namespace {

// Restores the library's tolerance array when a test that changed it ends.
class SplineToleranceGuard {
public:
    // Copies the state at construction, so the guard has to be declared before the first change.
    SplineToleranceGuard()
    {
        for (int i = 0; i < BS_TOLERANCE_COUNT; ++i)
            saved_[i] = BSTolerances[i];
    }
    // Writes the entries directly rather than through the checked calls, and also runs when a test
    // leaves early.
    ~SplineToleranceGuard()
    {
        for (int i = 0; i < BS_TOLERANCE_COUNT; ++i)
            BSTolerances[i] = saved_[i];
    }

private:
    double saved_[BS_TOLERANCE_COUNT];
};

TEST(Tolerances, InitialValuesFollowTheGeometryTolerances)
{
    EXPECT_EQ(BSTolerances[1], 1e-6);
    // Entry 2 is the square of entry 1: 1e-6 * 1e-6 = 1e-12.
    EXPECT_EQ(BSTolerances[2], 1e-12);
    EXPECT_EQ(BSTolerances[3], 1e-6);
    EXPECT_EQ(BSTolerances[9], 1e-3);
    EXPECT_EQ(BSTolerances[10], 1e-3);
    EXPECT_EQ(BSTolerances[15], 1e-3);
}

TEST(Tolerances, ChangeSetsOneEntryAndRefusesBadValuesAndIds)
{
    SplineToleranceGuard guard;
    long rc = -1;
    BSChangeTolerance(&rc, 10, 0.25);
    EXPECT_EQ(rc, BSSUCC);
    EXPECT_EQ(BSTolerances[10], 0.25);
    EXPECT_EQ(BSTolerances[9], 1e-3) << "only the named entry moves";
    struct Case {
        long id;
        double value;
        const char* why;
    } cases[] = {
        {10, 0.0, "a zero chord height would never end stroking"},
        {10, -1.0, "negative"},
        {10, std::numeric_limits<double>::quiet_NaN(), "not a number"},
        {10, std::numeric_limits<double>::infinity(), "infinite"},
        {0, 1.0, "entry 0 is not a tolerance"},
        {BS_TOLERANCE_COUNT, 1.0, "past the end of the array"},
        {-3, 1.0, "negative id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BSChangeTolerance(&rc, c.id, c.value);
        EXPECT_EQ(rc, BSINARG);
        // The 0.25 set above must survive each refused call, including those with a bad id.
        EXPECT_EQ(BSTolerances[10], 0.25);
    }
}

TEST(Tolerances, DistanceToleranceMovesLengthSquareAndProjectionTogether)
{
    SplineToleranceGuard guard;
    long rc = -1;
    BSChangeDistanceTolerance(1e-4, &rc);
    EXPECT_EQ(rc, BSSUCC);
    EXPECT_EQ(BSTolerances[1], 1e-4);
    // Compared within a few units in the last place, since the computed square of 1e-4 need not be
    // the same double as the literal 1e-8.
    EXPECT_DOUBLE_EQ(BSTolerances[2], 1e-8);
    EXPECT_EQ(BSTolerances[3], 1e-4);
    // The square, 1e-400, is below the smallest positive double and underflows to zero.
    BSChangeDistanceTolerance(1e-200, &rc);
    EXPECT_EQ(rc, BSINARG) << "its square would be zero";
    BSChangeDistanceTolerance(-1e-6, &rc);
    EXPECT_EQ(rc, BSINARG);
    EXPECT_EQ(BSTolerances[1], 1e-4);
}

}  // namespace
