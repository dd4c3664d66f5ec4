// Spatial lines: construction from two points, positions and parameters, the on-line test of
// bounded and unbounded lines, and the projection onto the carrier.
#include "spatial_test_support.h"

using namespace spacekit_test;

namespace {

// Checks lines stored as a root point, a unit direction and a parameter range. Since the direction
// has length 1, a parameter is a distance from the root point. The tests build a line from two
// points, then go from parameter to position and back, ask whether points lie on it, and drop a
// point onto it. The range limits the on-line test but not evaluation or projection.
TEST(SpatialLines, By2Pts)
{
    // The oblique row is a 3-4-5 triangle: length 5, direction (3 / 5, 4 / 5, 0). Equal points
    // have no direction to divide out, so a fixed one is expected, with ZK_OK and length 0.
    struct Case {
        tagGPosition a, b;
        tagGUnitVector dir;
        double end;
        const char* why;
    } cases[] = {
        {P(1, 1, 1), P(1, 1, 4), U(0, 0, 1), 3.0, "along z"},
        {P(0, 0, 0), P(3, 4, 0), U(0.6, 0.8, 0), 5.0, "oblique"},
        {P(2, 2, 2), P(2, 2, 2), U(0, 0, 1), 0.0, "equal points: (0, 0, 1), start = end = 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GLine l{};
        long st = -1;
        ZKGLineBy2Pts(&c.a, &c.b, &l, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_TRUE(Near(l.direction, c.dir, 1e-15));
        EXPECT_EQ(l.start, 0.0);
        EXPECT_NEAR(l.end, c.end, 1e-12);
        tagGPosition s{}, e{};
        // Rebuilds the ends from root, direction and range, so an error in any one of them shows
        // up here.
        ZKGetGLineEndPts(&l, &s, &e, &st);
        EXPECT_TRUE(Near(s, c.a, 1e-12));
        EXPECT_TRUE(Near(e, c.b, 1e-12));
        double len = 0;
        ZKGetGLineLength(&l, &len, &st);
        EXPECT_NEAR(len, c.end, 1e-12);
    }
}

TEST(SpatialLines, ParameterRoundTrip)
{
    const tagGPosition a = P(1, -2, 3), b = P(4, 2, 3);
    GLine l{};
    long st = 0;
    ZKGLineBy2Pts(&a, &b, &l, &st);
    // The line has length 5 and direction (0.6, 0.8, 0), so -2 and 7.5 lie outside its range and
    // must not be clamped; 1.25 gives (1.75, -1, 3).
    for (double t : {-2.0, 0.0, 1.25, 5.0, 7.5}) {
        tagGPosition p{};
        tagGUnitVector tan{};
        ZKGLinePtTan(&l, t, &p, &tan, &st);
        ASSERT_EQ(st, ZK_OK);
        double back = 0;
        ZKGetGLineParFromGPosition(&l, &p, &back, &st);
        EXPECT_NEAR(back, t, 1e-12);
        // Zero tolerance: the tangent must be the stored direction itself, not a recomputed one.
        EXPECT_TRUE(Near(tan, l.direction, 0.0));
    }
}

TEST(SpatialLines, OnLineBoundedAndUnbounded)
{
    const tagGPosition a = P(0, 0, 0), b = P(2, 0, 0);
    GLine bounded{};
    long st = 0;
    ZKGLineBy2Pts(&a, &b, &bounded, &st);
    // Same carrier, with the range opened to the ±1e30 that marks an unbounded line. A different
    // answer for the same point can then come only from the range: (3, 0, 0) has parameter 3, past
    // the bounded end at 2.
    GLine unbounded = bounded;
    unbounded.start = -1e30;
    unbounded.end = 1e30;
    struct Case {
        tagGPosition p;
        int onBounded, onUnbounded;
        const char* why;
    } cases[] = {
        {P(1, 0, 0), 1, 1, "between the ends"},
        {P(0, 0, 0), 1, 1, "the start point"},
        {P(2, 0, 0), 1, 1, "the end point"},
        {P(3, 0, 0), 0, 1, "on the extension past the end"},
        {P(-1, 0, 0), 0, 1, "on the extension before the start"},
        {P(1, 0.5, 0), 0, 0, "off the line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        int on = -1;
        ZKIsGPositionOnGLine(&c.p, &bounded, &on, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(on, c.onBounded);
        ZKIsGPositionOnGLine(&c.p, &unbounded, &on, &st);
        EXPECT_EQ(on, c.onUnbounded);
    }
}

TEST(SpatialLines, ProjectionOntoCarrier)
{
    const tagGPosition a = P(1, 1, 0), b = P(1, 1, 1);
    GLine l{};
    long st = 0;
    ZKGLineBy2Pts(&a, &b, &l, &st);
    // The offset from the root point is (4, -4, 7); its part along the direction (0, 0, 1) is 7,
    // which is both the parameter and the height of the foot, although the segment ends at 1.
    const tagGPosition p = P(5, -3, 7);
    tagGPosition foot{};
    double t = 0;
    ZKProjGPosGLine(&p, &l, &foot, &t, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(foot, P(1, 1, 7), 1e-12)) << "beyond the bounded end: the carrier is infinite";
    EXPECT_NEAR(t, 7.0, 1e-12);
}

}  // namespace
