// Circle/circle intersection and polyline self-intersection: the points found lie on both
// circles, the counts follow the distance of the centres, and polylines cross only where two
// segments really meet.
#include "heap_fixture.h"

#include <cmath>
#include <vector>

namespace {

class CurveIntersections : public HeapCheckedTest {};

// The straight distance between two points in space, so the checks on a circle of radius r need no
// plane of their own.
double Dist(const double* a, const double* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

TEST_F(CurveIntersections, CirclesMeetOnBothCircles)
{
    // Both circles of a case take the same normal. The count follows from the centre distance
    // against the sum and the difference of the radii: radii 2 and 1 at distance 1 touch from
    // inside because 2 - 1 = 1, and radii 3 and 1 at distance 0.5 miss because 0.5 is less than 2.
    struct Case {
        double c1[3];
        double r1;
        double c2[3];
        double r2;
        double normal[3];
        int count;
        const char* why;
    } cases[] = {
        {{0, 0, 0}, 1, {1, 0, 0}, 1, {0, 0, 1}, 2, "two unit circles a radius apart"},
        {{0, 0, 0}, 1, {2, 0, 0}, 1, {0, 0, 1}, 1, "touching from outside"},
        {{0, 0, 0}, 2, {1, 0, 0}, 1, {0, 0, 1}, 1, "touching from inside"},
        {{0, 0, 0}, 1, {3, 0, 0}, 1, {0, 0, 1}, 0, "too far apart"},
        {{0, 0, 0}, 3, {0.5, 0, 0}, 1, {0, 0, 1}, 0, "one inside the other"},
        {{0, 0, 0}, 1, {0, 0, 0}, 1, {0, 0, 1}, 0, "concentric"},
        {{1, 1, 1}, 2, {1, 3, 1}, 2, {1, 0, 0}, 2, "in the plane x = 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // No case expects -1, so a call that leaves the count unwritten cannot pass.
        int16_t count = -1;
        long rc = -1;
        double pts[2][3] = {};
        BSCircleCircleIntersect(c.c1, c.r1, c.normal, c.c2, c.r2, c.normal, &count, pts, &rc);
        ASSERT_EQ(rc, BSSUCC);
        // The count bounds the loop over pts, which has room for two points, so a wrong count has
        // to end the test before the loop runs.
        ASSERT_EQ(count, c.count);
        for (int i = 0; i < count; ++i) {
            EXPECT_NEAR(Dist(pts[i], c.c1), c.r1, 1e-12);
            EXPECT_NEAR(Dist(pts[i], c.c2), c.r2, 1e-12);
            // In the plane of the circles.
            const double off = (pts[i][0] - c.c1[0]) * c.normal[0] + (pts[i][1] - c.c1[1]) * c.normal[1] +
                               (pts[i][2] - c.c1[2]) * c.normal[2];
            EXPECT_NEAR(off, 0.0, 1e-12);
        }
    }
}

TEST_F(CurveIntersections, CircleArgumentsRefused)
{
    const double c[3] = {0, 0, 0};
    const double n[3] = {0, 0, 1};
    const double zero[3] = {0, 0, 0};
    const double tilted[3] = {1, 0, 0};
    int16_t count = 0;
    long rc = 0;
    double pts[2][3];
    // Each call spoils one thing: a negative radius, then normals of zero length, then normals
    // along z and x, which put the circles in planes at right angles.
    BSCircleCircleIntersect(c, -1, n, c, 1, n, &count, pts, &rc);
    EXPECT_EQ(rc, BSINARG);
    BSCircleCircleIntersect(c, 1, zero, c, 1, zero, &count, pts, &rc);
    EXPECT_EQ(rc, BSDEGENERATE);
    BSCircleCircleIntersect(c, 1, n, c, 1, tilted, &count, pts, &rc);
    EXPECT_EQ(rc, BSDEGENERATE) << "circles in different planes";
}

TEST_F(CurveIntersections, PolylineSelfIntersection)
{
    // Points are flat x, y, z triples, and expect is 0 or 1. Neighbours that share only an end do
    // not count as crossing, nor does the point that closes the square. The bow tie's first and
    // third segments meet at (1, 1, 0).
    struct Case {
        std::vector<double> pts;
        int expect;
        const char* why;
    } cases[] = {
        {{0, 0, 0, 1, 0, 0}, 0, "one segment"},
        {{0, 0, 0, 1, 0, 0, 1, 1, 0}, 0, "a corner"},
        {{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0}, 0, "closed square"},
        {{0, 0, 0, 2, 2, 0, 2, 0, 0, 0, 2, 0}, 1, "bow tie"},
        {{0, 0, 0, 2, 0, 0, 1, 0, 0}, 1, "straight back over itself"},
        {{0, 0, 0, 2, 0, 0, 3, 0, 0}, 0, "collinear onward"},
        {{0, 0, 0, 2, 0, 0, 2, 1, 0, 1, 0, 0}, 1, "ends on an earlier segment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        long rc = -1;
        const long n = static_cast<long>(c.pts.size() / 3);
        int result = -1;
        BSPolylineSelfIntersect(&rc, &n, c.pts.data(), &result);
        EXPECT_EQ(rc, BSSUCC);
        EXPECT_EQ(result, c.expect);
    }
    long rc = 0;
    // The negative count comes with a null array, and the call must answer with BSINARG.
    const long bad = -1;
    int result = 0;
    BSPolylineSelfIntersect(&rc, &bad, nullptr, &result);
    EXPECT_EQ(rc, BSINARG);
}

}  // namespace
