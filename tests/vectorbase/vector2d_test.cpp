// Planar positions, vectors and unit vectors: the sentinels, the distance test with its
// sum-of-squares clause, and the signed angle.
#include "numeric/constants.h"
#include "vectorbase.h"
#include "tolerance_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

constexpr double kPi = numeric::kPi;

// The input is (x, y) and the exact direction expected from it is (ux, uy).
struct UnitCase {
    double x, y;
    double ux, uy;
    const char* why;
};
void PrintTo(const UnitCase& c, std::ostream* os)
{
    *os << c.why;
}

class BuildUnitVector2dTable : public ::testing::TestWithParam<UnitCase> {};

TEST_P(BuildUnitVector2dTable, NormalisesOrDegeneratesToPlusX)
{
    const UnitCase& c = GetParam();
    const tagGUnitVector2d u = BuildUnitVector2d(c.x, c.y);
    EXPECT_DOUBLE_EQ(u.x, c.ux);
    EXPECT_DOUBLE_EQ(u.y, c.uy);
    // The same direction is asked for between two positions shifted by (1, 1). Adding 1 costs low
    // digits, hence the wider tolerance, but the edge rows survive: 1 - 1e-17 rounds to 1 and
    // leaves a zero difference, while 1 - DBL_EPSILON is exact and leaves just the limit.
    const tagGUnitVector2d between = BuildUnitVector2d(BuildPosition2d(1, 1), BuildPosition2d(1 + c.x, 1 + c.y));
    EXPECT_NEAR(between.x, c.ux, 1e-12);
    EXPECT_NEAR(between.y, c.uy, 1e-12);
}

// The rows meet two limits: lengths under DBL_EPSILON fall back to (1, 0), and large finite
// components must be scaled before squaring. NaN and infinity also fall back, so callers get a
// finite direction for them.
const UnitCase kUnitCases[] = {
    {0, 0, 1, 0, "the zero vector gives the degenerate (1, 0)"},
    {-1e-17, 0, 1, 0, "shorter than DBL_EPSILON gives (1, 0), not (-1, 0)"},
    {0, -DBL_EPSILON, 0, -1, "a length of exactly DBL_EPSILON is normalised"},
    {3, 4, 0.6, 0.8, "3-4-5 triangle"},
    {0, -2, 0, -1, "negative axis"},
    {1e200, -1e200, 0.70710678118654757, -0.70710678118654757, "a sum of squares that overflows still has a direction"},
    {NAN, 0, 1, 0, "NaN has no direction"},
    {INFINITY, 0, 1, 0, "nor has an infinite component"},
};
INSTANTIATE_TEST_SUITE_P(Table, BuildUnitVector2dTable, ::testing::ValuesIn(kUnitCases));

// Two conditions must hold: each difference is below tol, and the sum of squares is below tol
// squared. With 0.5 tol twice the sum is 0.5 tol^2 and passes; with 0.8 tol twice each part passes
// but the sum does not. A position is null only when both coordinates hold the 1e30 sentinel.
TEST(Position2d, DistanceTestIsStrictAndIncludesTheSquares)
{
    const double tol = GetDistanceTolerance();
    const tagGPosition2d o = BuildPosition2d(0, 0);
    EXPECT_TRUE(o.IsEqual(BuildPosition2d(0.5 * tol, 0.5 * tol)));
    EXPECT_FALSE(o.IsEqual(BuildPosition2d(tol, 0))) << "a difference equal to tol is unequal";
    EXPECT_FALSE(o.IsEqual(BuildPosition2d(0.8 * tol, 0.8 * tol))) << "1.28 tol^2 fails the squares";
    EXPECT_TRUE(BuildPosition2d(1e30, 1e30).IsNull());
    EXPECT_FALSE(BuildPosition2d(1e30, 0).IsNull());
}

// Two components of 0.9 tol sum to 1.62 tol^2 and are not null, two of 0.7 tol sum to 0.98 tol^2
// and are. The 3D vector test looks at components alone, so the two do not agree on such input.
TEST(Vector2d, PlanarNullTestIncludesTheSumOfSquares)
{
    const double tol = GetDistanceTolerance();
    EXPECT_FALSE(BuildVector2d(0.9 * tol, 0.9 * tol).IsNull());
    EXPECT_TRUE(BuildVector2d(0.7 * tol, 0.7 * tol).IsNull());
    EXPECT_TRUE(BuildVector2d(0, 0).IsNull());
}

TEST(Vector2d, ColinearAndOrthogonalNormaliseFirst)
{
    EXPECT_TRUE(BuildVector2d(1, 0).IsColinear(BuildVector2d(-5, 0)));
    EXPECT_TRUE(BuildVector2d(0, 0).IsColinear(BuildVector2d(7, 0))) << "null counts as (1, 0)";
    EXPECT_TRUE(BuildVector2d(0, 0).IsOrthogonal(BuildVector2d(0, 3)));
    // The sine here is about 1e-5, well above the limit of half the distance tolerance, 5e-7.
    EXPECT_FALSE(BuildVector2d(1, 1e-5).IsColinear(BuildVector2d(1, 0)));
    EXPECT_TRUE(BuildVector2d(1e6, 0.1).IsColinear(BuildVector2d(1, 0))) << "sine 1e-7 is below tol/2";
}

TEST(Vector2d, ProductsAndTinyDivisor)
{
    // Between two planar vectors * is the signed cross product, so swapping the operands flips the
    // sign; % is the dot product, here 2 * 4 - 3 * 1 = 5.
    EXPECT_EQ(BuildVector2d(1, 0) * BuildVector2d(0, 1), 1.0);
    EXPECT_EQ(BuildVector2d(0, 1) * BuildVector2d(1, 0), -1.0);
    EXPECT_EQ(BuildVector2d(2, 3) % BuildVector2d(4, -1), 5.0);
    // A divisor smaller than DBL_EPSILON is not used: each component becomes 1e30 or -1e30 by its
    // own sign. The later 1e-15 is above that limit and divides normally.
    const tagGVector2d big = BuildVector2d(2, -3) / 1e-20;
    EXPECT_EQ(big.x, 1e30);
    EXPECT_EQ(big.y, -1e30);
    tagGVector2d v = BuildVector2d(0, 4);
    v /= -1e-20;
    EXPECT_EQ(v.x, -1e30) << "zero takes the negative sentinel whatever the divisor's sign";
    EXPECT_EQ(v.y, 1e30);
    v = BuildVector2d(2, -3);
    v /= 1e-15;
    EXPECT_DOUBLE_EQ(v.x, 2e15);
    // The perpendicular is the vector turned a quarter counter-clockwise, so +x gives +y and not
    // -y.
    const tagGVector2d perp = GetPerpVector2d(BuildUnitVector2d(1, 0));
    EXPECT_EQ(perp.x, 0.0);
    EXPECT_EQ(perp.y, 1.0);
}

TEST(Vector2d, IndexZeroIsXAndEveryOtherIndexY)
{
    tagGPosition2d p = BuildPosition2d(1, 2);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[3], 2);
    p[7] = 5;
    EXPECT_EQ(p.y, 5);
    tagGUnitVector2d u = BuildUnitVector2d(0, 1);
    u[9] = 3;
    EXPECT_EQ(u.y, 3) << "writing through [] does not renormalise";
}

// The angle is in radians, positive when the turn from a to b is counter-clockwise.
struct AngleCase {
    double ax, ay, bx, by;
    double angle;
    const char* why;
};
void PrintTo(const AngleCase& c, std::ostream* os)
{
    *os << c.why;
}

class GiveAngle2dTable : public ::testing::TestWithParam<AngleCase> {};

TEST_P(GiveAngle2dTable, SignedFromFirstToSecond)
{
    const AngleCase& c = GetParam();
    EXPECT_NEAR(GiveAngle(BuildVector2d(c.ax, c.ay), BuildVector2d(c.bx, c.by)), c.angle, 1e-15);
}

// For (2, 2) and (-3, 3) the dot product is 0 and the cross product 12, so the result is +pi/2. In
// the 1e-11 rows acos alone would miss pi/2 by 1e-11, far more than the 1e-15 allowed, so they
// pass only if the small cosine is snapped to zero.
const AngleCase kAngleCases[] = {
    {1, 0, 0, 1, kPi / 2, "counter-clockwise quarter turn"},
    {1, 0, 0, -1, -kPi / 2, "clockwise quarter turn"},
    {1, 0, -1, 1e-20, kPi, "almost opposite"},
    {0, 0, 1, 1, 0, "null first vector"},
    {1, 1, 0, 0, 0, "null second vector"},
    {1, 0, 1e-11, 1, kPi / 2, "cosine below the relative tolerance is taken as perpendicular"},
    {1, 0, 1e-11, -1, -kPi / 2, "the same, clockwise"},
    {2, 2, -3, 3, kPi / 2, "lengths do not matter"},
};
INSTANTIATE_TEST_SUITE_P(Table, GiveAngle2dTable, ::testing::ValuesIn(kAngleCases));

TEST(UnitVector2d, CompoundSumsRenormalise)
{
    tagGUnitVector2d u = BuildUnitVector2d(1, 0);
    // (1, 0) + (-1, 1) is already (0, 1); taking (0, 1) away again leaves nothing to normalise.
    u += BuildVector2d(-1, 1);
    EXPECT_DOUBLE_EQ(u.x, 0);
    EXPECT_DOUBLE_EQ(u.y, 1);
    u -= BuildVector2d(0, 1);
    EXPECT_EQ(u.x, 1.0) << "a zero result degenerates to (1, 0)";
    EXPECT_EQ(u.y, 0.0);
}

TEST(Position2d, MovesAndInterpolation)
{
    const tagGPosition2d a = BuildPosition2d(1, 2);
    const tagGPosition2d b = BuildPosition2d(3, 6);
    const tagGPosition2d mid = Interpolate(0.5, a, b);
    EXPECT_EQ(mid.x, 2);
    EXPECT_EQ(mid.y, 4);
    // At t = 2 the x coordinate is 1 + 2 * (3 - 1) = 5, beyond b.
    const tagGPosition2d beyond = Interpolate(2.0, a, b);
    EXPECT_EQ(beyond.x, 5) << "t is not clamped";
    const tagGPosition2d moved = a + BuildVector2d(a, b);
    EXPECT_TRUE(moved.IsEqual(b));
    EXPECT_TRUE((moved - BuildVector2d(a, b)).IsEqual(a));
    EXPECT_DOUBLE_EQ(GDistance(a, b), std::sqrt(20.0));
    // The position is treated as the vector from the origin: 1 * 1 + 2 * 1.
    EXPECT_EQ(a % BuildVector2d(1, 1), 3);
}

}  // namespace
