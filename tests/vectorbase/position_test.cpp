/*
 * Checks how positions compare, interpolate, combine with vectors and convert to and from the
 * plane. A table of offsets, scaled by the tolerance and added to one base position, drives the
 * equality test in both directions and again through vectors. Separate tests pin the exact
 * boundary, NaN and the null sentinel. The remaining tests build their own values and compare them
 * within a small tolerance or, where the arithmetic has no rounding, exactly.
 */
#include "spatial_matchers.h"
#include "vectorbase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

// The table offsets are scaled by this constant, not by GetDistanceTolerance(), so the cases near
// the boundary hold only while the library's tolerance has this same value.
const double tol = 1e-6;  // the fresh distance tolerance

struct EqualCase {
    double dx, dy, dz;  // offsets in units of the distance tolerance
    bool equal;
    const char* why;
};

void PrintTo(const EqualCase& c, std::ostream* os)
{
    *os << c.why;
}

class PositionDistanceTest : public ::testing::TestWithParam<EqualCase> {};

TEST_P(PositionDistanceTest, ComponentTestsThenSquaredLength)
{
    const EqualCase& c = GetParam();
    const tagGPosition a = BuildPosition(10.0, -20.0, 30.0);
    // Doubles near 30 lie about 3.6e-15 apart, a few billionths of tol, so rounding in these sums
    // cannot carry a case across the boundary. The closest case, 0.71 on two axes, gives 1.0082
    // tol^2.
    const tagGPosition b = BuildPosition(10.0 + c.dx * tol, -20.0 + c.dy * tol, 30.0 + c.dz * tol);
    EXPECT_EQ(a.IsEqual(b) != 0, c.equal);
    EXPECT_EQ(b.IsEqual(a) != 0, c.equal) << "the test is symmetric";
    EXPECT_EQ(BuildVector(a, a).IsEqual(BuildVector(a, b)) != 0, c.equal) << "vectors use the same test";
}

INSTANTIATE_TEST_SUITE_P(Table, PositionDistanceTest,
                         ::testing::Values(EqualCase{0, 0, 0, true, "identical positions"},
                                           EqualCase{0.99, 0, 0, true, "just inside on one axis"},
                                           EqualCase{1.01, 0, 0, false, "just outside on one axis"},
                                           EqualCase{0, 0, -1.01, false, "just outside on z, negative side"},
                                           EqualCase{0.9, 0.9, 0.9, false, "every axis inside but 2.43 tol^2"},
                                           EqualCase{0.5, 0.5, 0.5, true, "0.75 tol^2 is inside"},
                                           EqualCase{0.7, 0.7, 0, true, "0.98 tol^2 is inside"},
                                           EqualCase{0.71, 0.71, 0, false, "1.008 tol^2 is outside"}));

TEST(PositionDistance, DifferenceOfExactlyTolIsUnequal)
{
    // Exactly representable offsets so that the difference is tol to the bit.
    const tagGPosition a = BuildPosition(0, 0, 0);
    // The comparison is strict: a difference equal to the tolerance is already unequal, while the
    // next double below it is equal.
    EXPECT_FALSE(a.IsEqual(BuildPosition(GetDistanceTolerance(), 0, 0)));
    EXPECT_TRUE(a.IsEqual(BuildPosition(std::nextafter(GetDistanceTolerance(), 0.0), 0, 0)));
}

TEST(PositionDistance, NaNIsNeverEqual)
{
    const tagGPosition a = BuildPosition(0, 0, 0);
    // A comparison with NaN is false, so equality has to be decided by "is inside"; a test for "is
    // outside" would let NaN pass as equal.
    EXPECT_FALSE(a.IsEqual(BuildPosition(std::nan(""), 0, 0)));
    EXPECT_FALSE(BuildPosition(0, std::nan(""), 0).IsEqual(a));
}

TEST(PositionNull, OnlyTheTripleSentinel)
{
    EXPECT_TRUE(BuildPosition(1e30, 1e30, 1e30).IsNull());
    EXPECT_FALSE(BuildPosition(1e30, 1e30, 0).IsNull());
    EXPECT_FALSE(BuildPosition(0, 0, 0).IsNull());
    EXPECT_FALSE(BuildPosition(-1e30, -1e30, -1e30).IsNull());
}

TEST(PositionIndex, EveryIndexPastOneIsZ)
{
    tagGPosition p = BuildPosition(1, 2, 3);
    const tagGPosition& cp = p;
    EXPECT_EQ(cp[0], 1);
    EXPECT_EQ(cp[1], 2);
    EXPECT_EQ(cp[2], 3);
    EXPECT_EQ(cp[7], 3);
    p[7] = 9;
    EXPECT_EQ(p.z, 9);
    p[0] = -1;
    EXPECT_EQ(p.x, -1);
}

TEST(PositionInterpolate, EndsAndBeyond)
{
    const tagGPosition a = BuildPosition(1, 2, 3);
    const tagGPosition b = BuildPosition(5, -2, 7);
    EXPECT_TRUE(Near3(Interpolate(0, a, b), a));
    EXPECT_TRUE(Near3(Interpolate(1, a, b), b));
    const tagGPosition mid = Interpolate(0.5, a, b);
    EXPECT_NEAR(GDistance(a, mid), GDistance(mid, b), 1e-12);
    // Not clamped: t = 2 lies beyond b by the length of ab.
    const tagGPosition far = Interpolate(2, a, b);
    // Here ab is (4, -4, 4), so t = 2 gives (9, -6, 11), which is b moved by ab once more.
    EXPECT_NEAR(GDistance(b, far), GDistance(a, b), 1e-12);
    EXPECT_NEAR(GDistance(a, far), 2 * GDistance(a, b), 1e-12);
}

TEST(PositionOperators, MovesDotAndCross)
{
    const tagGPosition p = BuildPosition(1, 2, 3);
    const tagGVector v = BuildVector(-4, 5, 0.5);
    EXPECT_TRUE(Near3(p + v, BuildPosition(-3, 7, 3.5)));
    EXPECT_TRUE(Near3(v + p, p + v));
    EXPECT_TRUE(Near3(p - v, BuildPosition(5, -3, 2.5)));
    tagGPosition q = p;
    q += v;
    q -= v;
    EXPECT_TRUE(Near3(q, p));
    // The sum is 7.5 and each term is exact in binary, so no tolerance is needed.
    EXPECT_EQ(p % v, -4 + 10 + 1.5);
    EXPECT_EQ(v % p, p % v);

    // The cross products treat the position as a vector from the origin.
    EXPECT_TRUE(Near3(BuildPosition(1, 0, 0) * BuildVector(0, 1, 0), BuildPosition(0, 0, 1)));
    EXPECT_TRUE(Near3(BuildVector(0, 1, 0) * BuildPosition(1, 0, 0), BuildPosition(0, 0, -1)));
    // By components c is (-14, -12.5, 13); it must be perpendicular to both factors, and swapping
    // them must flip each sign.
    const tagGPosition c = p * v;
    EXPECT_NEAR(c % v, 0, 1e-12);
    EXPECT_NEAR(c.x * p.x + c.y * p.y + c.z * p.z, 0, 1e-12);
    EXPECT_TRUE(Near3(v * p, BuildPosition(-c.x, -c.y, -c.z)));
}

TEST(PositionDistance, GDistanceIsEuclidean)
{
    EXPECT_EQ(GDistance(BuildPosition(1, 1, 1), BuildPosition(1, 4, 5)), 5.0);
    EXPECT_EQ(GDistance(BuildPosition(2, 2, 2), BuildPosition(2, 2, 2)), 0.0);
}

TEST(PositionPlanar, ConvertDropsAndRestoresZ)
{
    const tagGPosition p = BuildPosition(1.5, -2.5, 7);
    const tagGPosition2d q = p.Convert2d();
    EXPECT_EQ(q.x, 1.5);
    EXPECT_EQ(q.y, -2.5);
    // The nines make a stale component visible: z has to be overwritten with 0, not left alone.
    tagGPosition r = BuildPosition(9, 9, 9);
    r.Convert3d(q);
    EXPECT_TRUE(Near3(r, BuildPosition(1.5, -2.5, 0), 0));
}

}  // namespace
