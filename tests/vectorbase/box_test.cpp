/*
 * Checks axis-aligned boxes in space: how they are built, joined, intersected, scaled and divided,
 * which points they hold, and how they move through matrices, transforms and 4x4 matrices. Cases
 * that differ only in their numbers are rows of small structs that feed one parameterised body,
 * and PrintTo prints the reason of a failing row. Results are compared by NearBox and Near3 with a
 * margin as last argument, 0 where the result must be exact. The tests share only constants, and
 * no test here changes a tolerance, so they can run in any order.
 */
#include "numeric/constants.h"
#include "spatial_matchers.h"
#include "vectorbase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

// The limits below are written as multiples of this value, so it has to equal the distance
// tolerance the library starts with.
const double tol = 1e-6;  // the fresh distance tolerance
constexpr double pi = numeric::kPi;

// The cube that the intersection and containment tables are written against; tests that modify it
// work on a copy. It is unrelated to the function Unit, which builds direction vectors.
const tagGBox unit = BuildBox(0, 0, 0, 1, 1, 1);

TEST(BoxBuild, PointSet)
{
    tagGPosition pts[3] = {BuildPosition(1, 5, 0), BuildPosition(-2, 0, 4), BuildPosition(0, 7, -1)};
    EXPECT_TRUE(NearBox(BuildBox(3, pts), BuildBox(-2, 0, -1, 1, 7, 4), 0));
    EXPECT_TRUE(NearBox(BuildBox(1, pts), BuildBox(pts[0]), 0)) << "one point gives its degenerate box";
    EXPECT_TRUE(BuildBox(0, pts).IsNull()) << "an empty set reads nothing";
    EXPECT_TRUE(BuildBox(5, nullptr).IsNull()) << "no array reads nothing";
    // Falling points: a coordinate below low is not also tested against high.
    tagGPosition down[3] = {BuildPosition(3, 3, 3), BuildPosition(2, 2, 2), BuildPosition(1, 1, 1)};
    // Each later point only lowers low, so high has to come from the first point. If high did not
    // start there, it would never reach 3.
    EXPECT_TRUE(NearBox(BuildBox(3, down), BuildBox(1, 1, 1, 3, 3, 3), 0));
}

TEST(BoxBuild, CornersKeptInTheOrderPassed)
{
    // The two-point builder does not sort its corners, so this box is inverted. Callers have to
    // pass the smaller corner first.
    const tagGBox b = BuildBox(BuildPosition(5, 5, 5), BuildPosition(1, 1, 1));
    EXPECT_EQ(b.low.x, 5);
    EXPECT_EQ(b.high.x, 1);
    EXPECT_TRUE(NearBox(BuildBox(2, 3, 4), BuildBox(2, 3, 4, 2, 3, 4), 0));
    EXPECT_TRUE(Near3(b[0], b.low, 0));
    EXPECT_TRUE(Near3(b[9], b.high, 0)) << "any index but 0 is high";
    tagGBox c = b;
    // On a box that is not const the index gives a reference, so the assignment writes into high
    // itself.
    c[1].x = -7;
    EXPECT_EQ(c.high.x, -7);
}

TEST(BoxUnion, ExactAndNoSpecialCaseForTheNullBox)
{
    const tagGBox a = BuildBox(1, 1, 1, 2, 2, 2);
    const tagGBox null = BuildBox(0, 0, 0);
    // The null box is simply a point at the origin, so a union with it pulls low down to (0, 0,
    // 0). A running union has to start from a real box or point instead.
    EXPECT_TRUE(NearBox(a | null, BuildBox(0, 0, 0, 2, 2, 2), 0));
    tagGBox b = BuildBox(-1, 3, 1.5, 0, 4, 1.7);
    b |= a;
    EXPECT_TRUE(NearBox(b, BuildBox(-1, 1, 1, 2, 4, 2), 0));
}

// Rows for a null result leave expected empty, since the test body does not read it then.
struct IntersectCase {
    tagGBox b;
    bool null;
    tagGBox expected;  // checked when not null
    const char* why;
};

void PrintTo(const IntersectCase& c, std::ostream* os)
{
    *os << c.why;
}

class BoxIntersectTest : public ::testing::TestWithParam<IntersectCase> {};

// Runs the intersection both as & and as &=, so that the two forms cannot drift apart.
TEST_P(BoxIntersectTest, OverlapWithinTheDistanceTolerance)
{
    const IntersectCase& c = GetParam();
    const tagGBox r = unit & c.b;
    tagGBox s = unit;
    s &= c.b;
    EXPECT_TRUE(NearBox(r, s, 0));
    if (c.null) {
        // Compared with margin 0: a miss has to return exactly zero corners, not merely something
        // IsNull would accept.
        EXPECT_TRUE(NearBox(r, BuildBox(0, 0, 0), 0));
    } else {
        EXPECT_TRUE(NearBox(r, c.expected, 1e-15));
    }
}

// For the gap of 0.5 tol, low.x is the larger low, 1.0000005, and high.x the smaller high, 1, so
// the result is inverted and yet not null. The gaps of tol on x and on z fix the limit for the
// first and the last axis.
INSTANTIATE_TEST_SUITE_P(
    Table, BoxIntersectTest,
    ::testing::Values(
        IntersectCase{BuildBox(1, 0, 0, 2, 1, 1), false, BuildBox(1, 0, 0, 1, 1, 1), "touching faces"},
        IntersectCase{BuildBox(1 + 2 * tol, 0, 0, 2, 1, 1), true, {}, "a gap of 2 tol"},
        IntersectCase{BuildBox(1 + tol, 0, 0, 2, 1, 1), true, {}, "a gap of exactly tol: the test is strict"},
        IntersectCase{BuildBox(0, 0, 1 + tol, 1, 1, 2), true, {}, "the same on z, the last axis tested"},
        IntersectCase{BuildBox(1 + 0.5 * tol, 0, 0, 2, 1, 1), false, BuildBox(1 + 0.5 * tol, 0, 0, 1, 1, 1),
                      "a gap of 0.5 tol: a box inverted by less than tol"},
        IntersectCase{BuildBox(0.5, 0.5, 3, 2, 2, 4), true, {}, "apart on z only"},
        IntersectCase{BuildBox(0.25, -1, 0.5, 0.75, 2, 9), false, BuildBox(0.25, 0, 0.5, 0.75, 1, 1), "overlap"},
        IntersectCase{BuildBox(-5, -5, -5, 5, 5, 5), false, unit, "containing box"}));

struct ContainCase {
    tagGPosition p;
    bool inside;
    const char* why;
};

void PrintTo(const ContainCase& c, std::ostream* os)
{
    *os << c.why;
}

class BoxContainTest : public ::testing::TestWithParam<ContainCase> {};

// A margin of tol / sqrt(3), about 0.577 tol, on each of three axes keeps an accepted point within
// tol of the box even past a corner. The rows at 0.5 and 0.6 tol enclose that limit.
TEST_P(BoxContainTest, MarginOfTolOverRootThree)
{
    const ContainCase& c = GetParam();
    EXPECT_EQ((unit >> c.p) != 0, c.inside);
    EXPECT_EQ((c.p << unit) != 0, c.inside);
}

// Comparisons with NaN are false, so a point has to be accepted by comparisons that hold. A test
// written as a list of reasons to reject would let the NaN row through.
INSTANTIATE_TEST_SUITE_P(Table, BoxContainTest,
                         ::testing::Values(ContainCase{{1 + 0.5 * tol, 0.5, 0.5}, true, "0.5 tol beyond high"},
                                           ContainCase{{1 + 0.6 * tol, 0.5, 0.5}, false, "0.6 tol beyond high"},
                                           ContainCase{{0.5, -0.5 * tol, 0.5}, true, "0.5 tol below low"},
                                           ContainCase{{0.5, 0.5, -0.6 * tol}, false, "0.6 tol below low"},
                                           ContainCase{{0, 0, 0}, true, "the low corner"},
                                           ContainCase{{1, 1, 1}, true, "the high corner"},
                                           ContainCase{{0.5, 0.5, std::nan("")}, false, "NaN"}));

TEST(BoxContain, BoxesByTheirCorners)
{
    EXPECT_TRUE(unit >> BuildBox(0.25, 0.25, 0.25, 1, 1, 1));
    // The low corner is inside and only high.x = 1.1 sticks out, so looking at the low corner
    // alone would give the wrong answer.
    EXPECT_FALSE(unit >> BuildBox(0.25, 0.25, 0.25, 1.1, 1, 1));
    EXPECT_TRUE(BuildBox(0.25, 0.25, 0.25, 1, 1, 1) << unit);
    EXPECT_FALSE(unit << BuildBox(0.25, 0.25, 0.25, 1, 1, 1));
    EXPECT_TRUE(unit >> unit);
}

struct ScaleCase {
    double s;
    tagGBox expected;
    const char* why;
};

void PrintTo(const ScaleCase& c, std::ostream* os)
{
    *os << c.why;
}

class BoxScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// Multiplying (1, 2, 3) and (4, 5, 6) by -2 gives (-2, -4, -6) and (-8, -10, -12); the corners
// then trade places, so that low stays the smaller one.
TEST_P(BoxScaleTest, StaysOrdered)
{
    const ScaleCase& c = GetParam();
    const tagGBox b = BuildBox(1, 2, 3, 4, 5, 6);
    EXPECT_TRUE(NearBox(b * c.s, c.expected, 0));
    EXPECT_TRUE(NearBox(c.s * b, c.expected, 0));
    tagGBox d = b;
    d *= c.s;
    EXPECT_TRUE(NearBox(d, c.expected, 0)) << "the compound assignment agrees";
}

INSTANTIATE_TEST_SUITE_P(Table, BoxScaleTest,
                         ::testing::Values(ScaleCase{-2, BuildBox(-8, -10, -12, -2, -4, -6), "negative swaps"},
                                           ScaleCase{2, BuildBox(2, 4, 6, 8, 10, 12), "positive"},
                                           ScaleCase{0, BuildBox(0, 0, 0), "zero gives the null box"}));

struct DivideCase {
    double s;
    tagGBox expected;
    const char* why;
};

void PrintTo(const DivideCase& c, std::ostream* os)
{
    *os << c.why;
}

class BoxDivideTest : public ::testing::TestWithParam<DivideCase> {};

// Below DBL_EPSILON in size the divisor is not used and the box from -1e30 to 1e30 is returned, in
// order even for a negative divisor.
TEST_P(BoxDivideTest, TinyDivisorGivesTheInfiniteBox)
{
    const DivideCase& c = GetParam();
    const tagGBox b = BuildBox(1, 2, 3, 4, 5, 6);
    EXPECT_TRUE(NearBox(b / c.s, c.expected, 0));
    tagGBox d = b;
    d /= c.s;
    EXPECT_TRUE(NearBox(d, c.expected, 0));
}

// -1e-17 is below the limit of about 2.2e-16, while -DBL_EPSILON is exactly on it and still
// divides. As DBL_EPSILON is a power of two, those quotients are exact and can be checked with
// margin 0.
INSTANTIATE_TEST_SUITE_P(
    Table, BoxDivideTest,
    ::testing::Values(DivideCase{1e-300, BuildBox(-1e30, -1e30, -1e30, 1e30, 1e30, 1e30), "1e-300"},
                      DivideCase{-1e-17, BuildBox(-1e30, -1e30, -1e30, 1e30, 1e30, 1e30), "negative and tiny"},
                      DivideCase{0.5, BuildBox(2, 4, 6, 8, 10, 12), "positive"},
                      DivideCase{-DBL_EPSILON,
                                 BuildBox(-4 / DBL_EPSILON, -5 / DBL_EPSILON, -6 / DBL_EPSILON, -1 / DBL_EPSILON,
                                          -2 / DBL_EPSILON, -3 / DBL_EPSILON),
                                 "exactly DBL_EPSILON divides, and a negative one swaps"},
                      DivideCase{-0.5, BuildBox(-8, -10, -12, -2, -4, -6), "negative swaps"}));

TEST(BoxMove, BothCorners)
{
    tagGBox b = unit;
    b += BuildVector(1, 2, 3);
    EXPECT_TRUE(NearBox(b, BuildBox(1, 2, 3, 2, 3, 4), 0));
    b -= BuildVector(1, 2, 3);
    EXPECT_TRUE(NearBox(b, unit, 0));
}

TEST(BoxCorners, Numbering)
{
    tagGPosition c[8];
    BuildBox(0, 0, 0, 1, 2, 3).GiveCorners(c);
    EXPECT_TRUE(Near3(c[0], BuildPosition(0, 0, 0), 0));
    EXPECT_TRUE(Near3(c[2], BuildPosition(1, 2, 0), 0));
    EXPECT_TRUE(Near3(c[6], BuildPosition(1, 2, 3), 0));
    EXPECT_TRUE(Near3(c[7], BuildPosition(0, 2, 3), 0));
    // The bottom face runs counter-clockwise seen from +z: each turn is to the left.
    for (int i = 0; i < 4; ++i) {
        // The product of two vectors is their cross product. Its z is positive when the second
        // edge turns left from the first, and the remainder by 4 closes the loop from the last
        // corner to the first.
        const tagGVector e1 = BuildVector(c[i], c[(i + 1) % 4]);
        const tagGVector e2 = BuildVector(c[(i + 1) % 4], c[(i + 2) % 4]);
        EXPECT_GT((e1 * e2).z, 0) << "corner " << i;
        EXPECT_TRUE(Near3(c[i + 4], c[i] + BuildVector(0, 0, 3), 0)) << "top above bottom";
    }
    BuildBox(0, 0, 0).GiveCorners(nullptr);  // nothing to write into: no crash
}

TEST(BoxMatrix, NearIdentityLeavesTheBoxExactly)
{
    tagGMatrix M = IdentityMatrix();
    // Half a tolerance off the diagonal still counts as the identity. Applied for real, it would
    // move y by up to 5 * 0.5e-6, which the exact comparisons below would notice.
    M.m[0][1] = 0.5 * tol;
    const tagGBox b = BuildBox(-3, 1, 2, 5, 7, 11);
    const tagGBox r = b * M;
    EXPECT_TRUE(NearBox(r, b, 0));
    EXPECT_TRUE(NearBox(M * b, b, 0));
    tagGBox s = b;
    s *= M;
    EXPECT_TRUE(NearBox(s, b, 0));
    // Now the matrix is applied, and the corner with x = 5 and y = 7 moves to y = 7.00001.
    M.m[0][1] = 2 * tol;
    EXPECT_FALSE(NearBox(b * M, b, 0)) << "beyond the tolerance the corners move";
}

TEST(BoxMatrix, BoundingBoxOfTheMappedCorners)
{
    const tagGMatrix R = Rotation(pi / 2, Unit(0, 0, 1));  // (x, y) -> (-y, x) for rows
    const tagGBox b = BuildBox(0, 0, 0, 1, 2, 3);
    // The corner (1, 2) goes to (-2, 1), so the box spans -2..0 by 0..1. With the matrix on the
    // left (x, y) goes to (y, -x), giving 0..2 by -1..0.
    EXPECT_TRUE(NearBox(b * R, BuildBox(-2, 0, 0, 0, 1, 3), 1e-15));
    EXPECT_TRUE(NearBox(R * b, BuildBox(0, -1, 0, 2, 0, 3), 1e-15)) << "columns rotate the other way";
    const tagGMatrix M = Rotation(0.7, Unit(1, 2, 3));
    tagGPosition c[8];
    b.GiveCorners(c);
    const tagGBox r = b * M;
    // This shows that the result covers the mapped corners, not that it is as small as possible;
    // the quarter turns above check the size.
    for (const tagGPosition& p : c)
        EXPECT_TRUE(r >> (p * M)) << "every mapped corner lies in the result";
}

TEST(BoxTransf, ScaleThenMatrixThenTranslation)
{
    const tagGTransf T = RotateTransf(pi / 2, Unit(0, 0, 1)) * TranslateTransf(BuildVector(10, 0, 0));
    const tagGBox b = BuildBox(0, 0, 0, 1, 2, 3);
    // The turn gives x from -2 to 0, and the translation, applied last, moves that to 8..10.
    EXPECT_TRUE(NearBox(b * T, BuildBox(8, 0, 0, 10, 1, 3), 1e-14));
    tagGBox s = b;
    s *= T;
    EXPECT_TRUE(NearBox(s, b * T, 0));
    // Only the matrix part changes its side here: the box turns the other way, to x 0..2 and y
    // -1..0, and the translation is added as before.
    EXPECT_TRUE(NearBox(T * b, BuildBox(10, -1, 0, 12, 0, 3), 1e-14));
    // With a scaling of -2 and a shift of 1, (0, 0, 0) goes to (1, 1, 1) and (1, 2, 3) to (-1, -3,
    // -5), so the far corner becomes low.
    const tagGTransf mirror = BuildTransf(IdentityMatrix(), BuildVector(1, 1, 1), -2, 0, 0, 0);
    EXPECT_TRUE(NearBox(b * mirror, BuildBox(-1, -3, -5, 1, 1, 1), 0)) << "a negative scaling stays ordered";
}

TEST(BoxG4x4, CornersThroughTheHomogeneousProducts)
{
    const tagGTransf T = RotateTransf(0.4, Unit(1, 0, 1)) * ScaleTransf(2) * TranslateTransf(BuildVector(1, 2, 3));
    tagG4x4 D;
    D = T;
    const tagGBox b = BuildBox(-1, 0, 2, 1, 3, 4);
    // For a 4x4 the box stands on the right to match b * T, the opposite side from the 3x3 matrix.
    EXPECT_TRUE(NearBox(D * b, b * T, 1e-13)) << "columns through the 4x4 of T are the transform";
    tagGBox s = b;
    s *= D;
    EXPECT_TRUE(NearBox(s, D * b, 0));
    // Rows: the translation column of D becomes a w term, so the row product differs.
    tagGPosition c[8];
    b.GiveCorners(c);
    const tagGBox r = b * D;
    for (const tagGPosition& p : c)
        EXPECT_TRUE(r >> (p * D));
}

TEST(BoxPlanar, ConvertDropsZ)
{
    const tagGBox2d q = BuildBox(1, 2, 3, 4, 5, 6).Convert2d();
    EXPECT_EQ(q.low.x, 1);
    EXPECT_EQ(q.low.y, 2);
    EXPECT_EQ(q.high.x, 4);
    EXPECT_EQ(q.high.y, 5);
    tagGBox b = unit;
    // The whole box is replaced, not only its x and y: high.z was 1 before and is 0 afterwards.
    b.Convert3d(q);
    EXPECT_TRUE(NearBox(b, BuildBox(1, 2, 0, 4, 5, 0), 0));
}

TEST(BoxNull, ByTheDistanceTest)
{
    EXPECT_TRUE(BuildBox(0.5 * tol, 0, 0).IsNull());
    // This box has no volume, and still it is not null: IsNull asks whether both corners are near
    // the origin, not whether the box is empty.
    EXPECT_FALSE(BuildBox(0, 0, 0, 2 * tol, 0, 0).IsNull());
    EXPECT_TRUE(unit.IsEqual(BuildBox(0, 0, 0.5 * tol, 1, 1, 1)));
}

}  // namespace
