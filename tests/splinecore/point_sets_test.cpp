/*
 * Runs the geometric routines for points, lines, frames, polygons, fits and polar sorting on small
 * inputs whose answers can be worked out by hand. The routines report through a status code and
 * output pointers, so many outputs start at a marker value that shows up if a call leaves them
 * unwritten. Table-driven tests put the reason of the current case on the trace, so a failure in a
 * loop names its case. The last test makes an allocation fail and checks that the outputs keep
 * their markers.
 */
#include "numeric/constants.h"
#include "heap_fixture.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = numeric::kPi;

// The expected flag is 0 off the line, 1 on the segment with its ends, and 2 on the line
// elsewhere, which is also the answer when p1 and p2 coincide.
struct CollinearCase {
    double p1[3], p2[3], p3[3];
    long flag;
    const char* why;
};

TEST(PointsCollinear, TellsOnSegmentFromOnLineFromOffLine)
{
    // The offsets bracket the tolerance: 1e-8 still counts as on the line, 1e-3 does not. In the
    // last case p1-p3 is about 10 long, so p2 is off it by 1e-3 * 1e-3 / 10 = 1e-7, although p3 is
    // 1e-3 off the line p1-p2.
    const CollinearCase cases[] = {
        {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, 1, "between the ends"},
        {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, 1, "at an end"},
        {{0, 0, 0}, {2, 0, 0}, {3, 0, 0}, 2, "beyond the second end"},
        {{0, 0, 0}, {2, 0, 0}, {-1, 0, 0}, 2, "before the first end"},
        {{0, 0, 0}, {2, 0, 0}, {1, 1e-3, 0}, 0, "off the line"},
        {{0, 0, 0}, {2, 0, 0}, {1, 1e-8, 0}, 1, "off by less than the tolerance"},
        {{1, 1, 1}, {1, 1, 1}, {5, 0, 0}, 2, "two coinciding points always line up"},
        {{0, 0, 0},
         {1e-3, 0, 0},
         {10, 1e-3, 0},
         2,
         "judged on the longest side: p2 is 1e-7 off the line p1-p3, though p3 is far off the short line p1-p2"},
    };
    for (const CollinearCase& c : cases) {
        SCOPED_TRACE(c.why);
        long rc = -1, flag = -1;
        double where = -1;
        BSPointsCollinear(&rc, c.p1, c.p2, c.p3, &where, &flag);
        EXPECT_EQ(rc, BSSUCC);
        EXPECT_EQ(flag, c.flag);
    }
}

TEST(Lines, ProjectionClosestPointsAndIntersection)
{
    long rc = -1;
    double a[3] = {0, 0, 0}, b[3] = {2, 2, 0}, p[3] = {0, 2, 5}, foot[3];
    // The fraction along a-b is (0*2 + 2*2) / (2*2 + 2*2) = 0.5, so the foot is (1, 1, 0).
    BSProjectPointOnLine(&rc, p, a, b, foot);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_NEAR(foot[0], 1.0, 1e-15);
    EXPECT_NEAR(foot[1], 1.0, 1e-15);
    EXPECT_NEAR(foot[2], 0.0, 1e-15);
    BSProjectPointOnLine(&rc, p, a, a, foot);
    EXPECT_EQ(rc, BSDEGENERATE);

    // Skew lines: x axis and the line through (0, 1, 3) along y.
    double p1[3] = {5, 0, 0}, d1[3] = {2, 0, 0}, p2[3] = {0, 1, 3}, d2[3] = {0, -4, 0}, c1[3], c2[3], dist = 0;
    int16_t parallel = -1;
    // The directions have lengths 2 and 4, so the distance of 3 comes out right only if their
    // length does not matter.
    BSLineLineClosestPoints(&rc, p1, p2, d1, d2, &parallel, &dist, c1, c2);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(parallel, 0);
    EXPECT_NEAR(dist, 3.0, 1e-14);
    EXPECT_NEAR(c1[0], 0.0, 1e-14);
    EXPECT_NEAR(c2[1], 0.0, 1e-14);
    EXPECT_NEAR(c2[2], 3.0, 1e-14);
    double d3[3] = {-1, 0, 0}, p3[3] = {7, 2, 0};
    BSLineLineClosestPoints(&rc, p1, p3, d1, d3, &parallel, &dist, c1, c2);
    EXPECT_EQ(rc, BSSUCC);
    EXPECT_EQ(parallel, 1);
    EXPECT_NEAR(dist, 2.0, 1e-14);

    double q1[3] = {0, 0, 0}, q2[3] = {4, 4, 0}, q3[3] = {0, 4, 0}, q4[3] = {4, 0, 0}, meet[3] = {9, 9, 9};
    BSIntersectTwoLines(&rc, q1, q2, q3, q4, meet);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_NEAR(meet[0], 2.0, 1e-14);
    EXPECT_NEAR(meet[1], 2.0, 1e-14);
    double r1[3] = {0, 1, 0}, r2[3] = {4, 5, 0};
    // The call above left 2 here, so the marker is put back to show that a call without a solution
    // leaves the output alone.
    meet[0] = 9;
    BSIntersectTwoLines(&rc, q1, q2, r1, r2, meet);
    EXPECT_EQ(rc, BSNOSOLUTION) << "parallel lines answer 46 for the caller's fallback";
    EXPECT_EQ(meet[0], 9.0);
    double s1[3] = {0, 4, 1}, s2[3] = {4, 0, 1};
    // Seen along z these lines cross at (2, 2), but they stay 1 apart in height.
    BSIntersectTwoLines(&rc, q1, q2, s1, s2, meet);
    EXPECT_EQ(rc, BSNOSOLUTION) << "skew lines do not meet";
}

TEST(Frames, PlaneAngleAndRotation)
{
    long rc = -1;
    // The axes are turned and not of unit length: x points along +y, y along -x. The point (2, 1,
    // 7) has the offset (1, 0, 7) from o, with no x part and a negative y part, so its angle is
    // 3/2 pi whatever its height.
    const double o[3] = {1, 1, 0}, x[3] = {0, 2, 0}, y[3] = {-3, 0, 0}, z[3] = {0, 0, 1};
    struct Case {
        double p[3];
        double angle;
        const char* why;
    } cases[] = {
        {{1, 3, 0}, 0.0, "on the x axis"},
        {{0, 1, 0}, kPi / 2, "on the y axis"},
        {{1, -4, 0}, kPi, "opposite the x axis"},
        {{2, 1, 7}, 1.5 * kPi, "below, off the plane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        double angle = -1;
        int16_t off = -1;
        BSPlaneAngle(0, o, x, y, z, c.p, &off, &angle, &rc);
        ASSERT_EQ(rc, BSSUCC);
        EXPECT_NEAR(angle, c.angle, 1e-14);
        EXPECT_GE(angle, 0.0);
        EXPECT_LT(angle, 2 * kPi);
    }
    double onAxis[3] = {1, 1, 5}, angle = -1;
    BSPlaneAngle(0, o, x, y, z, onAxis, nullptr, &angle, &rc);
    EXPECT_EQ(rc, BSDEGENERATE);

    const double a1[3] = {1, 0, 0}, a2[3] = {1, 0, 2}, pt[3] = {3, 0, 5};
    double quarter = kPi / 2, out[3];
    int16_t ccw = 1, cw = 0;
    // Around the vertical axis through (1, 0), the offset (2, 0) turns to (0, 2) counter-clockwise
    // and to (0, -2) clockwise, while z stays 5.
    BSRotatePoint(&rc, a1, a2, &ccw, &quarter, pt, out);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_NEAR(out[0], 1.0, 1e-14);
    EXPECT_NEAR(out[1], 2.0, 1e-14);
    EXPECT_NEAR(out[2], 5.0, 1e-14);
    BSRotatePoint(&rc, a1, a2, &cw, &quarter, pt, out);
    EXPECT_NEAR(out[1], -2.0, 1e-14);
    BSRotatePoint(&rc, a1, a1, &cw, &quarter, pt, out);
    EXPECT_EQ(rc, BSDEGENERATE);
}

TEST(Orientation, ThreePointsAndPolygons)
{
    // i and j pick the two coordinates to look at, here x and y, so the heights 9 and -9 have no
    // effect.
    long rc = -1, i = 0, j = 1;
    const double a[3] = {0, 0, 9}, b[3] = {1, 0, -9}, c[3] = {1, 1, 0}, d[3] = {2, 0, 0};
    int16_t sense = -5;
    BSThreePointOrientation(&rc, a, b, c, &i, &j, &sense);
    EXPECT_EQ(sense, 1);
    BSThreePointOrientation(&rc, a, c, b, &i, &j, &sense);
    EXPECT_EQ(sense, 0);
    BSThreePointOrientation(&rc, a, b, d, &i, &j, &sense);
    EXPECT_EQ(sense, -1) << "collinear in the x-y plane";
    long bad = 3;
    BSThreePointOrientation(&rc, a, b, c, &bad, &j, &sense);
    EXPECT_EQ(rc, BSINARG);

    // A square far from the origin, counter-clockwise, with its closing point repeated.
    const double sq[] = {1e6, 1e6, 0, 1e6 + 1, 1e6, 0, 1e6 + 1, 1e6 + 1, 0, 1e6, 1e6 + 1, 0, 1e6, 1e6, 0};
    int16_t orientation = -1;
    // Products of these coordinates are near 1e12 while the enclosed area is 1, so summing raw
    // products would spend most digits on cancellation.
    BSPolygonOrientation(0, 1, 5, sq, &orientation, &rc);
    EXPECT_EQ(rc, BSSUCC);
    EXPECT_EQ(orientation, 1);
    std::vector<double> rev;
    for (int k = 4; k >= 0; --k)
        rev.insert(rev.end(), sq + 3 * k, sq + 3 * k + 3);
    BSPolygonOrientation(0, 1, 5, rev.data(), &orientation, &rc);
    EXPECT_EQ(orientation, 0);
    const double flat[] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
    BSPolygonOrientation(0, 1, 3, flat, &orientation, &rc);
    EXPECT_EQ(rc, BSDEGENERATE);
}

// The points are flat x, y, z triples, and scope grows with the dimension they fill: 1 a point, 2
// a line, 3 a plane, 4 space.
struct ScopeCase {
    std::vector<double> points;
    bool weighted;
    long scope;
    const char* why;
};

TEST(ScopeOfPoints, ClassifiesPointLinePlaneAndSpace)
{
    const ScopeCase cases[] = {
        {{1, 2, 3, 1, 2, 3 + 1e-8, 1, 2, 3}, false, 1, "coincident within the tolerance"},
        {{0, 0, 0, 1, 1, 1, 5, 5, 5, -2, -2, -2}, false, 2, "on one line"},
        {{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1e-9}, false, 3, "in one plane"},
        {{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, false, 4, "a tetrahedron"},
        {{0, 0, 0, 2, 0, 0, 2, 2, 0}, true, 3, "weighted poles in the plane z = 0"},
    };
    for (const ScopeCase& c : cases) {
        SCOPED_TRACE(c.why);
        long n = static_cast<long>(c.points.size() / 3), scope = -1, rc = -1;
        std::vector<double> w(static_cast<std::size_t>(n), 2.0);
        double normal[3];
        BSScopeOfPoints(n, c.points.data(), c.weighted ? w.data() : nullptr, &scope, normal, &rc);
        ASSERT_EQ(rc, BSSUCC);
        EXPECT_EQ(scope, c.scope);
        if (c.scope == 3) {
            EXPECT_NEAR(std::fabs(normal[2]), 1.0, 1e-9);
        }
    }
}

TEST(LeastSquares, FitsUpToTheHighestKindAsked)
{
    // Points on the plane z = 2x + 1, spread in x and y.
    std::vector<double> pts;
    for (int k = 0; k < 20; ++k) {
        double x = std::cos(k * 0.7) * 5, y = std::sin(k * 1.3) * 3;
        pts.insert(pts.end(), {x, y, 2 * x + 1});
    }
    long kind = 0, rc = -1;
    double point[3], dir[3], dev = -1;
    BSLeastSquaresPointLinePlane(20, pts.data(), nullptr, 3, &kind, point, dir, &dev, &rc);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(kind, 3);
    EXPECT_LT(dev, 1e-9);
    EXPECT_NEAR(point[2], 2 * point[0] + 1, 1e-12) << "the fitted point lies on the plane";
    const double n = std::sqrt(5.0);
    // The plane is 2x - z + 1 = 0, so the unit normal is (2, 0, -1) / sqrt(5), and its product
    // with dir is 1 or -1, as either side may be chosen.
    EXPECT_NEAR(std::fabs(dir[0] * 2 / n - dir[2] / n), 1.0, 1e-12) << "normal along (2, 0, -1)";
    BSLeastSquaresPointLinePlane(20, pts.data(), nullptr, 2, &kind, point, dir, &dev, &rc);
    EXPECT_EQ(kind, 3) << "not a line: one more than the highest kind asked";
    pts[2] += 0.01;
    BSLeastSquaresPointLinePlane(20, pts.data(), nullptr, 3, &kind, point, dir, &dev, &rc);
    EXPECT_EQ(kind, 4);
    BSLeastSquaresPointLinePlane(0, pts.data(), nullptr, 3, &kind, point, dir, &dev, &rc);
    EXPECT_EQ(rc, BSINARG);
}

TEST(PolarSort, OrdersByAngleAndDropsCentreAndRepeats)
{
    const double centre[3] = {1, 1, 0};
    // Seen from the centre, the points other than the third, which is the centre itself, lie at
    // 270, 0, 180, 0, 0 and 90 degrees. The sixth repeats the second, which leaves 5 of 7. At
    // equal angles the nearer comes first, so (2, 1) precedes (3, 1).
    const double pts[] = {1, 0, 0, 2, 1, 0, 1, 1, 0, 0, 1, 0, 3, 1, 0, 2, 1, 0, 1, 2, 0};
    double out[21];
    long n = -1, rc = -1;
    BSPolarSortPoints(0, 1, 7, pts, centre, &n, out, &rc);
    ASSERT_EQ(rc, BSSUCC);
    ASSERT_EQ(n, 5);
    const double expectX[] = {2, 3, 1, 0, 1}, expectY[] = {1, 1, 2, 1, 0};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(out[3 * k], expectX[k]) << k;
        EXPECT_EQ(out[3 * k + 1], expectY[k]) << k;
    }
    const double two[] = {2, 1, 0, 1, 1, 0, 0, 1, 0};
    BSPolarSortPoints(0, 1, 3, two, centre, &n, out, &rc);
    EXPECT_EQ(rc, BSNOTFOUND);
    EXPECT_EQ(n, 2) << "the two points left are still written";
}

}  // namespace

namespace {

TEST_F(HeapCheckedTest, PolarSortReportsAFailedScratchBlockAndWritesNothing)
{
    const double centre[3] = {0, 0, 0};
    const double pts[] = {1, 0, 0, 0, 1, 0, -1, 0, 0};
    double out[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    long n = -1, rc = -1;
    // Armed just before the call, so that the request that fails is the one made by the sort.
    BSHeapFailAt(1);
    BSPolarSortPoints(0, 1, 3, pts, centre, &n, out, &rc);
    EXPECT_EQ(rc, BSNOMEMORY);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(out[0], 7.0);
}

}  // namespace
