/*
 * Pins where a direction gets normalised and where its components stay as they are. The builder
 * and the compound assignments give length 1, or (1, 0, 0) when nothing usable is left; writes
 * through [], the conversion to a plain vector and the predicates work on the stored values.
 * Expected results and deliberately wrong lengths come from RawUnit, so that they do not pass
 * through the builder under test.
 */
#include "spatial_matchers.h"
#include "vectorbase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

struct BuildCase {
    double x, y, z;
    tagGUnitVector expected;
    const char* why;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BuildCase; without it a failing row would be shown as raw bytes.
void PrintTo(const BuildCase& c, std::ostream* os)
{
    *os << c.why;
}

class BuildUnitVectorTest : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildUnitVectorTest, NormalisesOrGivesX)
{
    const BuildCase& c = GetParam();
    const tagGUnitVector u = BuildUnitVector(c.x, c.y, c.z);
    EXPECT_TRUE(Near3(u, c.expected, 1e-15));
    // The length is checked apart from the table, so a mistyped expected value cannot hide a
    // result that is not a unit vector.
    EXPECT_NEAR(std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z), 1.0, 1e-15);
}

// The limit is strict: a length below DBL_EPSILON gives +x, even for input along -x, while a
// length equal to it is divided out. In the last row 1e200 squared is 1e400, past the range of a
// double, so summing plain squares would lose the direction.
INSTANTIATE_TEST_SUITE_P(
    Table, BuildUnitVectorTest,
    ::testing::Values(BuildCase{0, 0, 0, RawUnit(1, 0, 0), "the zero vector"},
                      BuildCase{-1e-17, 0, 0, RawUnit(1, 0, 0), "shorter than DBL_EPSILON, even pointing -x"},
                      BuildCase{-0.5 * DBL_EPSILON, 0, 0, RawUnit(1, 0, 0), "half DBL_EPSILON"},
                      BuildCase{-2 * DBL_EPSILON, 0, 0, RawUnit(-1, 0, 0), "twice DBL_EPSILON is normalised"},
                      BuildCase{0, -DBL_EPSILON, 0, RawUnit(0, -1, 0), "a length of exactly DBL_EPSILON is normalised"},
                      BuildCase{0, 3, 4, RawUnit(0, 0.6, 0.8), "3-4-5"},
                      BuildCase{std::nan(""), 0, 0, RawUnit(1, 0, 0), "NaN has no direction"},
                      BuildCase{1e200, -1e200, 0, RawUnit(std::sqrt(0.5), -std::sqrt(0.5), 0),
                                "a sum of squares that overflows still has a direction"}));

TEST(BuildUnitVector, BetweenPositions)
{
    const tagGPosition a = BuildPosition(1, 1, 1);
    // Equal positions have a zero difference and take the fallback; the next pair differs by (0,
    // -5, 0), which also fixes the order as first to second.
    EXPECT_TRUE(Near3(BuildUnitVector(a, a), RawUnit(1, 0, 0), 0));
    EXPECT_TRUE(Near3(BuildUnitVector(a, BuildPosition(1, -4, 1)), RawUnit(0, -1, 0), 0));
}

TEST(UnitVector, WritingAComponentDoesNotRenormalise)
{
    tagGUnitVector u = BuildUnitVector(0, 0, 1);
    u[7] = 2;
    EXPECT_EQ(u.z, 2);
    u[0] = 1;
    EXPECT_EQ(static_cast<const tagGUnitVector&>(u)[0], 1);
    const tagGVector v = u;
    EXPECT_TRUE(Near3(v, BuildVector(1, 0, 2), 0)) << "the conversion copies as stored";
}

TEST(UnitVector, CompoundAssignmentsRenormalise)
{
    tagGUnitVector u = BuildUnitVector(1, 0, 0);
    u += BuildVector(0, 1, 0);
    EXPECT_TRUE(Near3(u, RawUnit(std::sqrt(0.5), std::sqrt(0.5), 0), 1e-15));
    u = BuildUnitVector(1, 0, 0);
    // (1, 0, 0) minus itself is zero, so there is no length to divide by.
    u -= BuildVector(1, 0, 0);
    EXPECT_TRUE(Near3(u, RawUnit(1, 0, 0), 0)) << "cancelling to nothing gives the degenerate x";
}

TEST(UnitVector, PredicatesUseTheStoredValue)
{
    const tagGUnitVector x = BuildUnitVector(1, 0, 0);
    EXPECT_TRUE(x.IsColinear(BuildVector(-3, 0, 0)));
    EXPECT_TRUE(x.IsOrthogonal(BuildVector(0, 0, 5)));
    EXPECT_FALSE(x.IsEqual(BuildVector(2, 0, 0))) << "w is not normalised for equality";
    EXPECT_TRUE(x.IsEqual(BuildVector(1 + 0.5e-6, 0, 0)));
    // A stored (2, 0, 0) is not renormalised: its cross product with y has length 2.
    EXPECT_FALSE(RawUnit(2, 0, 0).IsColinear(BuildVector(0, 1, 0)));
    EXPECT_FALSE(RawUnit(0, 3e-6, 0).IsOrthogonal(BuildVector(0, 1, 0)))
        << "a short stored vector is not renormalised before the dot product";
    // The component 0.5e-6 lies under the distance tolerance of 1e-6, so even a unit vector type
    // can hold a null value.
    EXPECT_TRUE(RawUnit(0.5e-6, 0, 0).IsNull());
    EXPECT_FALSE(x.IsNull());
}

TEST(UnitVectorPlanar, Convert2dRenormalises)
{
    const tagGUnitVector2d z = BuildUnitVector(0, 0, 1).Convert2d();
    EXPECT_EQ(z.x, 1);
    EXPECT_EQ(z.y, 0);
    // Dropping z from (3, 4, 12) / 13 leaves a planar length of 5/13, and dividing by that gives
    // 0.6 and 0.8.
    const tagGUnitVector2d w = BuildUnitVector(3, 4, 12).Convert2d();
    EXPECT_NEAR(w.x, 0.6, 1e-15);
    EXPECT_NEAR(w.y, 0.8, 1e-15);
    const tagGUnitVector2d huge = RawUnit(3e200, -4e200, 1).Convert2d();
    EXPECT_NEAR(huge.x, 0.6, 1e-15) << "the planar builder's rule, huge components included";
    EXPECT_NEAR(huge.y, -0.8, 1e-15);
    tagGUnitVector u = BuildUnitVector(0, 0, 1);
    tagGUnitVector2d half;
    half.x = 0.5;
    half.y = 0;
    u.Convert3d(half);
    EXPECT_TRUE(Near3(u, RawUnit(0.5, 0, 0), 0)) << "Convert3d does not renormalise";
}

}  // namespace
