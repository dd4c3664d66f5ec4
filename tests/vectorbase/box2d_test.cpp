// Planar boxes: the containment margin of the plane, intersection with tolerance, the
// ordering kept by negative scalings and the products with matrices and transforms.
#include "vectorbase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

// The comparison is inclusive, so an eps of 0 demands equal corners, and a NaN in either box makes
// the result false. Most tests below use 0 because their numbers are exact in binary.
bool SameBox(const tagGBox2d& a, const tagGBox2d& b, double eps)
{
    return std::fabs(a.low.x - b.low.x) <= eps && std::fabs(a.low.y - b.low.y) <= eps &&
           std::fabs(a.high.x - b.high.x) <= eps && std::fabs(a.high.y - b.high.y) <= eps;
}

// Other test sources define a struct of the same name with different fields; the unnamed namespace
// keeps the types apart when they are linked together.
struct InsideCase {
    double x, y;
    bool inside;
    const char* why;
};
void PrintTo(const InsideCase& c, std::ostream* os)
{
    *os << c.why;
}

class Box2dContainment : public ::testing::TestWithParam<InsideCase> {};

// With a margin of tol / sqrt(2) on each axis, a point accepted past a corner is at most tol away
// from it. Both spellings, box >> point and point << box, have to give the same answer.
TEST_P(Box2dContainment, MarginIsTolOverSqrt2)
{
    const InsideCase& c = GetParam();
    const tagGBox2d unit = BuildBox2d(0, 0, 1, 1);
    const tagGPosition2d p = BuildPosition2d(c.x, c.y);
    EXPECT_EQ(unit >> p, c.inside ? 1 : 0);
    EXPECT_EQ(p << unit, c.inside ? 1 : 0);
}

// Has to match the library's distance tolerance, since the rows sit just on either side of a limit
// derived from it.
const double kTol = 1e-6;
// 1 / sqrt(2) is about 0.7071, so 0.7 and 0.71 enclose the limit closely enough to tell it from a
// margin of a full tol.
const InsideCase kInsideCases[] = {
    {1 + 0.7 * kTol, 0.5, true, "0.7 tol outside the edge is within tol/sqrt(2)"},
    {1 + 0.71 * kTol, 0.5, false, "0.71 tol outside the edge is beyond tol/sqrt(2)"},
    {0.5, -0.7 * kTol, true, "the margin holds below low as well"},
    {0.5, -0.71 * kTol, false, "and ends below low too"},
    {1, 1, true, "a corner of the box"},
    {0.5, 0.5, true, "the centre"},
};
INSTANTIATE_TEST_SUITE_P(Table, Box2dContainment, ::testing::ValuesIn(kInsideCases));

TEST(Box2d, BoxInBoxUsesBothCorners)
{
    const tagGBox2d outer = BuildBox2d(0, 0, 4, 4);
    const tagGBox2d inner = BuildBox2d(1, 1, 2, 2);
    EXPECT_EQ(outer >> inner, 1);
    EXPECT_EQ(inner << outer, 1);
    EXPECT_EQ(inner >> outer, 0);
}

TEST(Box2d, BoundingBoxOfPoints)
{
    tagGPosition2d pts[] = {BuildPosition2d(1, 5), BuildPosition2d(-2, 0), BuildPosition2d(0, 7)};
    // Low takes the smallest x and y and high the largest, each from a different point: x runs
    // from -2 to 1 and y from 0 to 7.
    EXPECT_TRUE(SameBox(BuildBox2d(3, pts), BuildBox2d(-2, 0, 1, 7), 0));
    EXPECT_TRUE(SameBox(BuildBox2d(1, pts), BuildBox2d(1, 5), 0));
    EXPECT_EQ(BuildBox2d(0, pts).IsNull(), 1) << "an empty set reads no point";
    EXPECT_EQ(BuildBox2d(2, nullptr).IsNull(), 1);
}

TEST(Box2d, UnionAndIntersection)
{
    const double tol = 1e-6;
    const tagGBox2d a = BuildBox2d(0, 0, 1, 1);
    // The zeros are written as doubles because a literal 0 is also a null pointer constant and
    // would match the overload that takes a count and an array.
    EXPECT_TRUE(SameBox(BuildBox2d(1, 1, 2, 2) | BuildBox2d(0.0, 0.0), BuildBox2d(0, 0, 2, 2), 0))
        << "the null box stretches a union to the origin";
    // Low is the larger of the two lows and high the smaller of the two highs, which leaves x from
    // 1 to 1: a box without width, but not the null box.
    EXPECT_TRUE(SameBox(a & BuildBox2d(1, 0, 2, 1), BuildBox2d(1, 0, 1, 1), 0)) << "touching boxes";
    EXPECT_EQ((a & BuildBox2d(1 + 2 * tol, 0, 2, 1)).IsNull(), 1) << "2 tol apart";
    EXPECT_EQ((a & BuildBox2d(1 + tol, 0, 2, 1)).IsNull(), 1) << "exactly tol apart: the test is strict";
    EXPECT_EQ((a & BuildBox2d(0, 1 + tol, 1, 2)).IsNull(), 1) << "the same on y";
    // Here low.x becomes 1.0000005 while high.x stays 1. Code that uses an intersection must
    // therefore be ready for a width slightly below zero.
    const tagGBox2d nearly = a & BuildBox2d(1 + 0.5 * tol, 0, 2, 1);
    EXPECT_FALSE(nearly.IsNull()) << "half a tol apart still intersects, inverted";
    EXPECT_GT(nearly.low.x, nearly.high.x);
    tagGBox2d c = a;
    c &= BuildBox2d(5, 5, 6, 6);
    EXPECT_EQ(c.IsNull(), 1);
    c = a;
    c |= BuildBox2d(-1, 2, -1, 2);
    EXPECT_TRUE(SameBox(c, BuildBox2d(-1, 0, 1, 2), 0));
}

struct ScaleCase {
    double s;
    tagGBox2d expected;
    const char* why;
};
void PrintTo(const ScaleCase& c, std::ostream* os)
{
    *os << c.why;
}

class Box2dScaling : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(Box2dScaling, AllThreeFormsAgree)
{
    const ScaleCase& c = GetParam();
    const tagGBox2d b = BuildBox2d(1, 2, 3, 4);
    tagGBox2d inPlace = b;
    inPlace *= c.s;
    EXPECT_TRUE(SameBox(b * c.s, c.expected, 0)) << c.why;
    EXPECT_TRUE(SameBox(c.s * b, c.expected, 0)) << c.why;
    EXPECT_TRUE(SameBox(inPlace, c.expected, 0)) << c.why;
}

// Scaling by -1 turns the corners (1, 2) and (3, 4) into (-1, -2) and (-3, -4). The second is now
// the smaller on both axes, so it has to become low.
const ScaleCase kScaleCases[] = {
    {-1, {{-3, -4}, {-1, -2}}, "negative: corners swap so the box stays ordered"},
    {2, {{2, 4}, {6, 8}}, "positive: both corners scaled"},
    {0, {{0, 0}, {0, 0}}, "zero gives the null box"},
};
INSTANTIATE_TEST_SUITE_P(Table, Box2dScaling, ::testing::ValuesIn(kScaleCases));

TEST(Box2d, DivisionByTinyGivesTheInfiniteBox)
{
    const tagGBox2d b = BuildBox2d(1, 2, 3, 4);
    // A divisor this small is not divided by; the result is the fixed box from -1e30 to 1e30,
    // whatever the corners were.
    EXPECT_TRUE(SameBox(b / 1e-300, BuildBox2d(-1e30, -1e30, 1e30, 1e30), 0));
    tagGBox2d c = b;
    // Dividing by -2 gives -0.5 and -1.5 on x, so the corners swap just as for a negative factor.
    c /= -2;
    EXPECT_TRUE(SameBox(c, BuildBox2d(-1.5, -2, -0.5, -1), 0));
}

TEST(Box2d, CornersCounterClockwiseFromLow)
{
    tagGPosition2d corners[4];
    BuildBox2d(0, 0, 1, 2).GiveCorners(corners);
    const double expected[4][2] = {{0, 0}, {1, 0}, {1, 2}, {0, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(corners[i].x, expected[i][0]) << i;
        EXPECT_EQ(corners[i].y, expected[i][1]) << i;
    }
    BuildBox2d(0, 0, 1, 2).GiveCorners(nullptr);  // nothing to write into: no crash
    tagGBox2d b = BuildBox2d(0, 0, 1, 2);
    EXPECT_EQ(b[0].x, 0);
    // The index is not checked against a range, so a wrong index yields a corner rather than an
    // error.
    EXPECT_EQ(b[5].y, 2) << "every index but 0 gives high";
}

TEST(Box2d, ProductsBoxTheMovedCorners)
{
    const tagGBox2d b = BuildBox2d(0, 0, 2, 1);
    const tagGMatrix2d quarter = Rotation2d(1.5707963267948966);
    // A quarter turn maps (x, y) to (-y, x), so the corner (2, 1) goes to (-1, 2) and the box
    // spans -1..0 by 0..2. With the matrix on the left (x, y) goes to (y, -x) instead.
    EXPECT_TRUE(SameBox(b * quarter, BuildBox2d(-1, 0, 0, 2), 1e-15)) << "p.M turns counter-clockwise";
    EXPECT_TRUE(SameBox(quarter * b, BuildBox2d(0, -2, 1, 0), 1e-15)) << "M.p turns the other way";
    // The stretch of 1e-7 is within the tolerance for an identity matrix. Without that shortcut
    // high.x would come out as 2.0000002.
    const tagGMatrix2d almost = BuildMatrix2d(BuildVector2d(1 + 1e-7, 0), BuildVector2d(0, 1), 0);
    const tagGBox2d kept = b * almost;
    EXPECT_EQ(kept.high.x, 2.0) << "a matrix equal to the identity leaves the box exactly";
    // The factors apply from left to right: the turn gives (-1, 0)..(0, 2), doubling gives (-2,
    // 0)..(0, 4), and the shift by 10 gives (8, 0)..(10, 4).
    const tagGTransf2d T =
        RotateTransf2d(1.5707963267948966) * ScaleTransf2d(2) * TranslateTransf2d(BuildVector2d(10, 0));
    tagGBox2d moved = b;
    moved *= T;
    EXPECT_TRUE(SameBox(b * T, BuildBox2d(8, 0, 10, 4), 1e-14));
    EXPECT_TRUE(SameBox(moved, BuildBox2d(8, 0, 10, 4), 1e-14));
    tagGBox2d shifted = b;
    shifted += BuildVector2d(1, 1);
    shifted -= BuildVector2d(0, 2);
    EXPECT_TRUE(SameBox(shifted, BuildBox2d(1, -1, 3, 0), 0));
}

}  // namespace
