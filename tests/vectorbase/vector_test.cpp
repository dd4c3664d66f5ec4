/*
 * Checks the 3D vector operations against tables whose rows sit just on either side of a limit.
 * Three limits matter: the distance tolerance for null tests, with half of it for the colinear and
 * orthogonal tests; DBL_EPSILON for divisors and perpendiculars; and the relative tolerance for
 * snapping angles to 0 or pi. The tolerances are shared state read by the library, so the test
 * that changes one does so under a guard. Rows carry a text that is printed when they fail.
 */
#include "numeric/constants.h"
#include "spatial_matchers.h"
#include "tolerance_guard.h"
#include "vectorbase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

// The rows below are multiples of this literal, so they hold only while the library's distance
// tolerance has the same value.
const double tol = 1e-6;  // the fresh distance tolerance
constexpr double pi = numeric::kPi;

TEST(VectorNull, ComponentsOnlyNotTheLength)
{
    // Each component is compared on its own with a strict limit, so 0.9 tol three times is null
    // although the length is 0.9 * sqrt(3) = 1.56 tol, while a single component equal to tol is
    // not.
    EXPECT_TRUE(BuildVector(0.9 * tol, 0.9 * tol, -0.9 * tol).IsNull()) << "length 1.56 tol is still null";
    EXPECT_FALSE(BuildVector(0, tol, 0).IsNull());
    EXPECT_FALSE(BuildVector(0, 0, -1.1 * tol).IsNull());
}

TEST(VectorBuild, FromFirstPositionToSecond)
{
    const tagGVector v = BuildVector(BuildPosition(1, 2, 3), BuildPosition(4, 6, 3));
    // The result is second minus first, (4 - 1, 6 - 2, 3 - 3), and the exact comparison would
    // catch a reversed order.
    EXPECT_TRUE(Near3(v, BuildVector(3, 4, 0), 0));
    EXPECT_EQ(v.GetLength(), 5.0);
}

struct RelationCase {
    tagGVector a, b;
    bool colinear, orthogonal;
    const char* why;
};

void PrintTo(const RelationCase& c, std::ostream* os)
{
    *os << c.why;
}

class VectorRelationTest : public ::testing::TestWithParam<RelationCase> {};

TEST_P(VectorRelationTest, ComparedWithHalfTheDistanceTolerance)
{
    const RelationCase& c = GetParam();
    // Comparing with 0 turns the predicate's result into a bool, so that a true value other than 1
    // would still match the table.
    EXPECT_EQ(c.a.IsColinear(c.b) != 0, c.colinear);
    EXPECT_EQ(c.a.IsOrthogonal(c.b) != 0, c.orthogonal);
}

// Both vectors are normalised first, so the sine and cosine do not depend on length, and the limit
// of 0.5 tol falls between the 0.4 and 0.6 rows. In the last row the components are below tol, yet
// the length of about 2.2e-9 is far above DBL_EPSILON, so the direction still counts.
INSTANTIATE_TEST_SUITE_P(
    Table, VectorRelationTest,
    ::testing::Values(RelationCase{{1, 0, 0}, {-5, 0, 0}, true, false, "antiparallel counts as colinear"},
                      RelationCase{{0, 0, 0}, {7, 0, 0}, true, false, "a zero vector stands for the x axis"},
                      RelationCase{{0, 0, 0}, {0, 1, 0}, false, true, "so it is orthogonal to y"},
                      RelationCase{{0, 0, 0}, {0, 0, -3}, false, true, "and to z"},
                      RelationCase{{1, 0.4 * tol, 0}, {2, 0, 0}, true, false, "sine 0.4 tol is colinear"},
                      RelationCase{{1, 0.6 * tol, 0}, {2, 0, 0}, false, false, "sine 0.6 tol is not"},
                      RelationCase{{0.4 * tol, 1, 0}, {3, 0, 0}, false, true, "cosine 0.4 tol is orthogonal"},
                      RelationCase{{0.6 * tol, 1, 0}, {3, 0, 0}, false, false, "cosine 0.6 tol is not"},
                      RelationCase{{1e-9, 2e-9, 0}, {1, 2, 0}, true, false, "tiny vectors are normalised first"}));

struct DivideCase {
    double s;
    tagGVector expected;
    const char* why;
};

void PrintTo(const DivideCase& c, std::ostream* os)
{
    *os << c.why;
}

class VectorDivideTest : public ::testing::TestWithParam<DivideCase> {};

TEST_P(VectorDivideTest, TinyDivisorGivesSignedInfinity)
{
    const DivideCase& c = GetParam();
    const tagGVector v = BuildVector(2, 0, -3);
    const tagGVector q = v / c.s;
    // The allowance grows with the result: 1e15 for the sentinel 1e30, 2 for a quotient of 2e15,
    // 1e-15 for -1. A fixed one would be too tight for large quotients or too loose for small
    // ones.
    EXPECT_TRUE(Near3(q, c.expected, std::fabs(c.expected.x) * 1e-15));
    tagGVector w = v;
    w /= c.s;
    EXPECT_TRUE(Near3(w, q, 0)) << "operator/= agrees with operator/";
}

// The first five divisors never reach the division; components above zero become 1e30 and the rest
// -1e30, so 0 goes negative. NaN fails ordered comparisons, so the division has to be guarded by a
// test that NaN cannot pass. DBL_EPSILON itself divides.
INSTANTIATE_TEST_SUITE_P(
    Table, VectorDivideTest,
    ::testing::Values(DivideCase{1e-20, {1e30, -1e30, -1e30}, "zero component goes to -1e30"},
                      DivideCase{-1e-20, {1e30, -1e30, -1e30}, "the divisor's sign plays no part"},
                      DivideCase{0.0, {1e30, -1e30, -1e30}, "division by zero"},
                      DivideCase{std::nan(""), {1e30, -1e30, -1e30}, "NaN takes the sentinel branch"},
                      DivideCase{0.5 * DBL_EPSILON, {1e30, -1e30, -1e30}, "just below DBL_EPSILON"},
                      DivideCase{DBL_EPSILON, {2 / DBL_EPSILON, 0, -3 / DBL_EPSILON}, "DBL_EPSILON divides"},
                      DivideCase{1e-15, {2e15, 0, -3e15}, "1e-15 divides normally"},
                      DivideCase{-2, {-1, 0, 1.5}, "an ordinary divisor"}));

TEST(VectorArithmetic, CompoundAndProducts)
{
    tagGVector v = BuildVector(1, 2, 3);
    // The steps give (2, 3, 4), then (2, 3, 0), then (4, 6, 0), all exact in binary, so no
    // tolerance is needed.
    v += BuildVector(1, 1, 1);
    v -= BuildVector(0, 0, 4);
    v *= 2;
    EXPECT_TRUE(Near3(v, BuildVector(4, 6, 0), 0));
    const tagGVector a = BuildVector(1, 2, 3);
    const tagGVector b = BuildVector(-2, 0.5, 4);
    EXPECT_EQ(a % b, -2 + 1 + 12);
    // The cross product is (6.5, -10, 4.5); its dot product with a is 6.5 - 20 + 13.5 = 0.
    const tagGVector c = a * b;
    EXPECT_NEAR(c % a, 0, 1e-12);
    EXPECT_NEAR(c % b, 0, 1e-12);
    EXPECT_TRUE(Near3(BuildVector(1, 0, 0) * BuildVector(0, 1, 0), BuildVector(0, 0, 1), 0)) << "right-handed";
    EXPECT_TRUE(Near3(b * a, BuildVector(-c.x, -c.y, -c.z)));
}

TEST(VectorIndex, EveryIndexPastOneIsZ)
{
    tagGVector v = BuildVector(1, 2, 3);
    // The cast to const selects the reading overload of [], and the write below goes through the
    // other one, so both must map 7 to z.
    EXPECT_EQ(static_cast<const tagGVector&>(v)[7], 3);
    v[7] = -4;
    EXPECT_EQ(v.z, -4);
}

struct PerpCase {
    tagGUnitVector u;
    tagGVector expected;  // checked when its length is not 0
    const char* why;
};

void PrintTo(const PerpCase& c, std::ostream* os)
{
    *os << c.why;
}

class PerpVectorTest : public ::testing::TestWithParam<PerpCase> {};

TEST_P(PerpVectorTest, UnitAndOrthogonal)
{
    const PerpCase& c = GetParam();
    const tagGVector r = GetPerpVector(c.u);
    if (c.expected.GetLength() > 0) {
        EXPECT_TRUE(Near3(r, c.expected));
    }
    EXPECT_NEAR(r.GetLength(), 1.0, 1e-15);
    // A vector whose largest component does not exceed DBL_EPSILON gets the fixed answer (1, 0,
    // 0), which need not be orthogonal to it. The condition uses the same strict limit, so the row
    // of exactly DBL_EPSILON skips the check.
    if (std::fabs(c.u.x) > DBL_EPSILON || std::fabs(c.u.y) > DBL_EPSILON || std::fabs(c.u.z) > DBL_EPSILON) {
        EXPECT_NEAR(r % tagGVector(c.u), 0.0, 1e-15);
    }
}

// The smallest component becomes zero and the other two change places: the larger keeps its sign,
// the smaller is negated, and the result is scaled to length 1. For (-3, 2, 6) y is dropped, 6
// moves to x and -3 moves to z as 3, giving (6, 0, 3) / sqrt(45). The tie rows fix which component
// is dropped and which sign is flipped, so changing a comparison from < to <= can break them.
INSTANTIATE_TEST_SUITE_P(
    Table, PerpVectorTest,
    ::testing::Values(
        PerpCase{RawUnit(0, 0, 1), {0, 1, 0}, "z gives y"}, PerpCase{RawUnit(1, 0, 0), {0, 0, 1}, "x gives z"},
        PerpCase{RawUnit(0, 1, 0), {0, 0, 1}, "y gives z"},
        PerpCase{RawUnit(0, 0, 0), {1, 0, 0}, "nothing to be orthogonal to"},
        PerpCase{RawUnit(1e-17, 0, 0), {1, 0, 0}, "below DBL_EPSILON"},
        PerpCase{RawUnit(0, -DBL_EPSILON, 0), {1, 0, 0}, "a largest component of exactly DBL_EPSILON is refused"},
        PerpCase{Unit(1, 1, 1),
                 {0, std::sqrt(0.5), -std::sqrt(0.5)},
                 "all components tie: zero along x, the pair (y, z) turned"},
        PerpCase{Unit(1, -1, 0), {-std::sqrt(0.5), -std::sqrt(0.5), 0}, "x and y tie: zero along z"},
        PerpCase{
            Unit(-3, 2, 6), {6 / std::sqrt(45.0), 0, 3 / std::sqrt(45.0)}, "mixed signs: zero along the smallest (y)"},
        PerpCase{Unit(0.2, -0.9, 0.3),
                 {0, -0.3 / std::sqrt(0.9), -0.9 / std::sqrt(0.9)},
                 "largest in the middle: zero along x"}));

struct AngleCase {
    tagGVector a, b;
    double angle;
    const char* why;
};

void PrintTo(const AngleCase& c, std::ostream* os)
{
    *os << c.why;
}

class GiveAngleTest : public ::testing::TestWithParam<AngleCase> {};

TEST_P(GiveAngleTest, UnsignedAngle)
{
    const AngleCase& c = GetParam();
    EXPECT_NEAR(GiveAngle(c.a, c.b), c.angle, 1e-12);
    // The 3D angle has no sign, so swapping the arguments must not change it, unlike the planar
    // one.
    EXPECT_NEAR(GiveAngle(c.b, c.a), c.angle, 1e-12);
}

// The obtuse row has cosine -1 / sqrt(2), hence 3 pi / 4. A vector of 0.5 tol counts as null and
// gives 0, although its true angle to (1, 1, 0) is a right angle.
INSTANTIATE_TEST_SUITE_P(Table, GiveAngleTest,
                         ::testing::Values(AngleCase{{1, 0, 0}, {0, 1, 0}, pi / 2, "quarter turn"},
                                           AngleCase{{0, 0, 0}, {1, 2, 3}, 0, "a null vector gives 0"},
                                           AngleCase{{1, 1, 0}, {0, 0, 0.5 * tol}, 0, "so does a tiny one"},
                                           AngleCase{{1, 1, 0}, {-1, 0, 0}, 3 * pi / 4, "obtuse"},
                                           AngleCase{{0, 2, 0}, {0, 1, 1}, pi / 4, "lengths do not matter"}));

TEST(GiveAngle, OppositeIsExactlyPi)
{
    EXPECT_EQ(GiveAngle(BuildVector(1, 0, 0), BuildVector(-2, 0, 0)), numeric::kPi);
    // The dot product is 28 and the lengths are sqrt(14) and sqrt(56), so rounding may leave the
    // cosine just off 1; the exact 0 relies on the snap.
    EXPECT_EQ(GiveAngle(BuildVector(1, 2, 3), BuildVector(2, 4, 6)), 0.0);
}

struct SnapCase {
    tagGVector a, b;
    double angle;  // compared exactly
    const char* why;
};

void PrintTo(const SnapCase& c, std::ostream* os)
{
    *os << c.why;
}

class GiveAngleSnapTest : public ::testing::TestWithParam<SnapCase> {};

TEST_P(GiveAngleSnapTest, CosineWithinTheRelativeToleranceOfOneSnaps)
{
    // acos alone would give 1e-6 or pi - 1e-6 here: only the snap gives the exact values.
    const SnapCase& c = GetParam();
    EXPECT_EQ(GiveAngle(c.a, c.b), c.angle);
}

// For a small angle e the cosine k differs from 1 or -1 by about e * e / 2, so 1e-6 gives 5e-13.
// In the last row e is sqrt(2) * 1e-6 / 3, about 4.7e-7, and the gap is near 1.1e-13.
INSTANTIATE_TEST_SUITE_P(
    Table, GiveAngleSnapTest,
    ::testing::Values(SnapCase{{1, 0, 0}, {-1, 1e-6, 0}, pi, "1e-6 short of opposite: 1 + k is 5e-13"},
                      SnapCase{{1, 0, 0}, {1, 0, 1e-6}, 0.0, "1e-6 off parallel: 1 - k is 5e-13"},
                      SnapCase{{0, 3, 0}, {1e-6, -3, -1e-6}, pi, "lengths and axes do not matter"}));

TEST(GiveAngle, BeyondTheRelativeToleranceAcosIsUsed)
{
    // 1e-4 off parallel: 1 - k is 5e-9, well beyond the relative tolerance.
    EXPECT_NEAR(GiveAngle(BuildVector(1, 0, 0), BuildVector(1, 1e-4, 0)), 1e-4, 1e-12);
    // The same gap of 5e-9 measured from -1; here the angle has to come from acos and stay short
    // of pi.
    EXPECT_NEAR(GiveAngle(BuildVector(1, 0, 0), BuildVector(-1, 1e-4, 0)), pi - 1e-4, 1e-12);
}

TEST(GiveAngle, NeverNaNWithAZeroRelativeTolerance)
{
    // With rtol 0 nothing snaps to 0 or pi, and rounding can leave the cosine an ulp past 1.
    ToleranceGuard guard;
    // Starting from 1 makes the assertion below prove that the call wrote G_OK itself.
    long status = 1;
    SetRelativeTolerance(0.0, &status);
    ASSERT_EQ(status, G_OK);
    // The factors are not exact in binary and the proportions change with i, so the rounding of
    // the cosine varies from one vector to the next. A cosine past 1 makes acos return NaN unless
    // it is clamped first.
    for (int i = 1; i < 200; ++i) {
        const tagGVector v = BuildVector(i * 0.37, -i * 1.1, 3.0 / i);
        const double same = GiveAngle(v, v);
        const double opposite = GiveAngle(v, BuildVector(-v.x, -v.y, -v.z));
        ASSERT_FALSE(std::isnan(same)) << i;
        ASSERT_FALSE(std::isnan(opposite)) << i;
        // The tolerance is wide because acos is steep near 1: a cosine low by 1.1e-16 already
        // gives an angle of about 1.5e-8.
        EXPECT_NEAR(same, 0.0, 1e-7) << i;
        EXPECT_NEAR(opposite, pi, 1e-7) << i;
    }
}

TEST(VectorPlanar, ConvertKeepsLength)
{
    const tagGVector2d w = BuildVector(0, 0, 1).Convert2d();
    EXPECT_EQ(w.x, 0);
    EXPECT_EQ(w.y, 0) << "nothing is renormalised";
    // The starting z of 5 shows that Convert3d also sets z to 0 and does not leave the old value.
    tagGVector v = BuildVector(5, 5, 5);
    v.Convert3d(BuildVector(3, 4, 9).Convert2d());
    EXPECT_TRUE(Near3(v, BuildVector(3, 4, 0), 0));
}

}  // namespace
