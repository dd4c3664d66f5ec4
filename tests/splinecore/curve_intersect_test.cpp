// The intersection and distance solvers of the spline library: segments, a line against a
// circle, two circles and circular arcs, the general curve/curve intersector (tangencies,
// overlaps, joints, seams, caller buffers against allocated results), self-intersection,
// polynomial roots, nearest pairs and the stationary-pair search.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "heap_fixture.h"
#include "splinecore.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A curve in the test's own arrays.
struct Curve {
    // Poles are x, y, z triples already multiplied by their weight, as Circle builds them; weights
    // stay empty for a polynomial curve. rec points into these three vectors, so they must keep
    // their storage while rec is in use. Changing a pole in place is seen through rec at once;
    // resizing a vector could leave rec pointing at freed memory.
    std::vector<double> poles, knots, weights;
    ZDLbsp_curve rec{};
    // order is the degree plus one, and the callers give numPoles + order knots: 2 + 2 = 4 for a
    // segment, 9 + 3 = 12 for the circle. Empty weights select the non-rational form with a null
    // weight pointer. The pointers are taken from the members after the moves, not from the
    // parameters.
    Curve(std::vector<double> p, int order, std::vector<double> k, std::vector<double> w = {})
        : poles(std::move(p)), knots(std::move(k)), weights(std::move(w))
    {
        rec.order = static_cast<int16_t>(order);
        rec.numPoles = static_cast<int32_t>(poles.size() / 3);
        rec.poles = poles.data();
        rec.numKnots = static_cast<int32_t>(knots.size());
        rec.knots = knots.data();
        rec.rational = weights.empty() ? 0 : 1;
        rec.weights = weights.empty() ? nullptr : weights.data();
        rec.nonUniform = 1;
    }
    // Evaluates the position alone (derivative order 0) and keeps x and y. out needs room for two
    // values only, and z and the return code are dropped.
    void At(double u, double* out) const
    {
        double r[3];
        long rc = 0;
        BSCurveEvalDerivs(&rec, u, 0, r, &rc);
        out[0] = r[0];
        out[1] = r[1];
    }
};

// With order 2 and clamped knots the parameter runs linearly from 0 at the first end to 1 at the
// second, so u = 0.5 is the midpoint.
Curve Segment(double x0, double y0, double x1, double y1)
{
    return Curve({x0, y0, 0, x1, y1, 0}, 2, {0, 0, 1, 1});
}

// The unit circle about (cx, cy) as a rational quadratic of four quarters.
Curve Circle(double cx, double cy, double r)
{
    // Each corner pole has weight cos 45 degrees, which makes a quadratic quarter exactly
    // circular. For r = 1 about the origin, u = 0.125 gives x = (0.25 + 0.5 w) / (0.5 + 0.5 w) =
    // 0.6036 / 0.8536 = 0.7071. The doubled inner knots let the curve pass through the poles
    // between quarters, and the seam (cx + r, cy) is reached at both u = 0 and u = 1.
    const double w = std::sqrt(0.5);
    std::vector<double> p, wt;
    const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    for (int i = 0; i < 9; ++i) {
        // Even poles lie on the circle with weight 1 and odd ones are the corners of the square
        // around it. The coordinates are multiplied by the weight because the poles are
        // homogeneous.
        const double wi = i % 2 ? w : 1.0;
        p.insert(p.end(), {(cx + r * xy[i][0]) * wi, (cy + r * xy[i][1]) * wi, 0.0});
        wt.push_back(wi);
    }
    return Curve(p, 3, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, wt);
}

// Owns the arrays one intersection call hands back and frees them on leaving scope, also when an
// ASSERT ends the test early. Run does not free what an earlier call left, so each call here gets
// a Found of its own.
struct Found {
    // Starting values differ from the results the tests expect, so an output that was not written
    // shows up as a failure and is not taken for a count of 0.
    long numPoints = -1, numOverlaps = -1, rc = -5;
    int16_t flagPoints = -1, flagOverlaps = -1;
    double *points = nullptr, *params1 = nullptr, *params2 = nullptr, *overlaps = nullptr, *op1 = nullptr,
           *op2 = nullptr;
    Found() = default;
    // A copy would hold the same six pointers and free them a second time.
    Found(const Found&) = delete;
    ~Found()
    {
        for (double* p : {points, params1, params2, overlaps, op1, op2})
            BSFreeMemory(p);
    }
    // Capacities of 0 and null buffers leave the allocated arrays as the only place for results,
    // so found points or overlaps arrive in points, params1 and the rest with their flag at 1.
    void Run(const Curve& a, const Curve& b)
    {
        BSCurveCurveIntersect(&a.rec, &b.rec, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &numPoints,
                              &numOverlaps, &flagPoints, &flagOverlaps, &points, &params1, &params2, &overlaps, &op1,
                              &op2, &rc);
    }
};

}  // namespace

TEST(SegmentIntersect, CrossingTouchingOverlappingApart)
{
    struct Row {
        double a[4], b[4];
        // Only the first count entries of p are compared; the others are fillers. An overlap
        // counts 2, its two ends.
        long count;
        double p[2][2];
        const char* why;
    };
    // Overlap ends are expected in the order of the first segment: in the opposite-senses row b
    // runs from 3 down to -1, yet (0, 0) comes before (3, 0). In the last row the lines are y = x
    // / 1e5 and y = 1 - x / 1e5, only about 2e-5 radians apart, and must still count as crossing
    // at x = 5e4, not as parallel.
    const Row rows[] = {
        {{0, 0, 2, 2}, {0, 2, 2, 0}, 1, {{1, 1}, {0, 0}}, "crossing"},
        {{0, 0, 2, 0}, {2, 0, 3, 5}, 1, {{2, 0}, {0, 0}}, "meeting at ends"},
        {{0, 0, 4, 0}, {1, 0, 6, 0}, 2, {{1, 0}, {4, 0}}, "overlapping"},
        {{0, 0, 4, 0}, {3, 0, -1, 0}, 2, {{0, 0}, {3, 0}}, "overlapping, opposite senses"},
        {{0, 0, 4, 0}, {5, 0, 6, 0}, 0, {{0, 0}, {0, 0}}, "in line with a gap"},
        {{0, 0, 4, 0}, {0, 1, 4, 1}, 0, {{0, 0}, {0, 0}}, "parallel"},
        {{0, 0, 4, 0}, {4, 0, 6, 0}, 1, {{4, 0}, {0, 0}}, "in line, end to end"},
        {{0, 0, 1e5, 1}, {0, 1, 1e5, 0}, 1, {{5e4, 0.5}, {0, 0}}, "long and shallow"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        long count = -1, rc = -5;
        double pts[2][2];
        BSSegmentIntersect(r.a, r.b, &count, pts, nullptr, nullptr, &rc);
        ASSERT_EQ(rc, BSSUCC);
        // ASSERT stops here on a wrong count, so the loop below cannot read entries of pts that
        // were not filled or run past its two rows.
        ASSERT_EQ(count, r.count);
        for (long i = 0; i < count; ++i) {
            EXPECT_NEAR(pts[i][0], r.p[i][0], 1e-9);
            EXPECT_NEAR(pts[i][1], r.p[i][1], 1e-9);
        }
    }
    long count = 0, rc = 0;
    double pts[2][2];
    // Null segments must be turned down with an argument error before they are read.
    BSSegmentIntersect(nullptr, nullptr, &count, pts, nullptr, nullptr, &rc);
    EXPECT_EQ(rc, BSINARG);
}

TEST(LineConicIntersect, SegmentInfiniteTangentAndArc)
{
    const double c[3] = {0, 0, 0}, n[3] = {0, 0, 1}, s[3] = {1, 0, 0};
    // The line y = 0.5 meets the unit circle at x = -0.866 and x = 0.866. stub ends at x = -0.1,
    // so as a segment it reaches the first point only.
    const double a0[3] = {-3, 0.5, 0}, a1[3] = {3, 0.5, 0}, stub[3] = {-0.1, 0.5, 0};
    long num = -1, rc = -5;
    double pts[6];
    BSLineConicIntersect(a0, a1, 0, c, s, s, n, 1.0, 0, s, s, &num, pts, &rc);
    ASSERT_EQ(rc, BSSUCC);
    ASSERT_EQ(num, 2);
    // The distance from the centre is tested and not the coordinates, so the check does not depend
    // on which of the two points comes first.
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(std::hypot(pts[3 * i], pts[3 * i + 1]), 1.0, 1e-12);
    BSLineConicIntersect(a0, stub, 0, c, s, s, n, 1.0, 0, s, s, &num, pts, &rc);
    EXPECT_EQ(num, 1);
    // The third argument, now 1, takes the two points as an infinite line: the same stub gives
    // both crossings.
    BSLineConicIntersect(a0, stub, 1, c, s, s, n, 1.0, 0, s, s, &num, pts, &rc);
    EXPECT_EQ(num, 2);
    // The upper half arc only: from (1, 0) counter-clockwise to (-1, 0).
    const double e[3] = {-1, 0, 0};
    const double below0[3] = {-3, -0.5, 0}, below1[3] = {3, -0.5, 0};
    BSLineConicIntersect(below0, below1, 0, c, s, e, n, 1.0, 1, s, e, &num, pts, &rc);
    EXPECT_EQ(num, 0);
    // Start and end stay the same and only the normal is reversed. The arc is swept
    // counter-clockwise about its normal, so it now passes through (0, -1) and y = -0.5 cuts it
    // twice.
    const double down[3] = {0, 0, -1};
    BSLineConicIntersect(below0, below1, 0, c, s, e, down, 1.0, 1, s, e, &num, pts, &rc);
    EXPECT_EQ(num, 2);  // clockwise from (1, 0): the lower half
    // Tangent: one point.
    const double t0[3] = {-3, 1, 0}, t1[3] = {3, 1, 0};
    BSLineConicIntersect(t0, t1, 0, c, s, s, n, 1.0, 0, s, s, &num, pts, &rc);
    // At y = 1 the two crossings fall together at (0, 1) and must be given as one point, not as a
    // pair of equal ones.
    ASSERT_EQ(num, 1);
    EXPECT_NEAR(pts[0], 0.0, 1e-12);
}

TEST(CircleIntersect, CirclesAndArcsOfOneCircle)
{
    // c1 and c2 are 2 apart, so two unit circles just touch at (1, 0). c3 is 0.5 from c1, which
    // equals 1 - 0.5, the condition for touching from inside.
    const double c1[3] = {0, 0, 0}, c2[3] = {2, 0, 0}, c3[3] = {0.5, 0, 0}, up[3] = {0, 0, 1};
    int16_t count = -1;
    long rc = -5;
    double pts[2][3];
    BSCircleCircleIntersect(c1, 1.0, up, c2, 1.0, up, &count, pts, &rc);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(count, 1);
    EXPECT_NEAR(pts[0][0], 1.0, 1e-12);
    // With radii 1.5 and 1 at distance 2 the points have x = (2.25 - 1 + 4) / 4 = 1.3125 and y =
    // +-0.726. Each is checked against both circles, so neither order nor sign matters.
    BSCircleCircleIntersect(c1, 1.5, up, c2, 1.0, up, &count, pts, &rc);
    ASSERT_EQ(count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(std::hypot(pts[i][0], pts[i][1]), 1.5, 1e-12);
        EXPECT_NEAR(std::hypot(pts[i][0] - 2, pts[i][1]), 1.0, 1e-12);
    }
    BSCircleCircleIntersect(c1, 1.5, up, c1, 1.5, up, &count, pts, &rc);
    EXPECT_EQ(count, 0);  // one circle: no meeting point of its own
    BSCircleCircleIntersect(c1, 1.0, up, c3, 0.5, up, &count, pts, &rc);
    EXPECT_EQ(count, 1);  // touching from inside at (1, 0)
    EXPECT_NEAR(pts[0][0], 1.0, 1e-12);
    // Circles in a vertical plane.
    const double side[3] = {0, 1, 0}, s1[3] = {0, 5, 0}, s2[3] = {1, 5, 0};
    // Both centres lie at y = 5 and the normal is y, so the meeting points differ in z: halfway at
    // x = 0.5, z = +-sqrt(1 - 0.25). The absolute value accepts either one first.
    BSCircleCircleIntersect(s1, 1.0, side, s2, 1.0, side, &count, pts, &rc);
    ASSERT_EQ(count, 2);
    EXPECT_NEAR(pts[0][1], 5.0, 1e-12);
    EXPECT_NEAR(pts[0][0], 0.5, 1e-12);
    EXPECT_NEAR(std::fabs(pts[0][2]), std::sqrt(0.75), 1e-12);

    // Two arcs of the unit circle: [0, 2] and [1, 3] share [1, 2].
    auto arc = [](double a0, double a1) {
        // Value-initialised, so the centre and the z components not set below are 0. With radius 1
        // about the origin the end points equal the end directions, and the sweep is the plain
        // difference of the angles.
        BSConicDescriptor d{};
        d.reserved0 = d.reserved1 = 1;
        d.kind = BS_CONIC_KIND_ARC;
        d.radius = 1.0;
        d.normal[2] = 1.0;
        d.startDir[0] = std::cos(a0), d.startDir[1] = std::sin(a0);
        d.endDir[0] = std::cos(a1), d.endDir[1] = std::sin(a1);
        d.start[0] = d.startDir[0], d.start[1] = d.startDir[1];
        d.end[0] = d.endDir[0], d.end[1] = d.endDir[1];
        d.sweep = a1 - a0;
        return d;
    };
    const BSConicDescriptor d1 = arc(0, 2), d2 = arc(1, 3);
    // Sized for two points and two overlaps: a point takes 3 doubles, an overlap takes 6 for its
    // end points and 2 parameters on each curve. These sizes must match the capacities 2, 2 passed
    // below.
    double pb[6], p1[2], p2[2], ob[12], o1[4], o2[4];
    long np = -1, no = -1;
    int16_t fp = -1, fo = -1;
    double *ap = nullptr, *a1 = nullptr, *a2 = nullptr, *ao = nullptr, *ao1 = nullptr, *ao2 = nullptr;
    BSConicConicIntersect(&d1, &d2, 2, 2, pb, p1, p2, ob, o1, o2, &np, &no, &fp, &fo, &ap, &a1, &a2, &ao, &ao1, &ao2,
                          &rc);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(np, 0);
    ASSERT_EQ(no, 1);
    EXPECT_EQ(fo, 0);
    // The single overlap fits the caller's arrays, so nothing is allocated and there is nothing to
    // free.
    EXPECT_EQ(ao, nullptr);
    EXPECT_NEAR(ob[0], std::cos(1.0), 1e-12);
    EXPECT_NEAR(ob[3], std::cos(2.0), 1e-12);
    // The shared part runs from angle 1 to 2. The first arc starts at 0, so the overlap begins at
    // 1 on it; the second starts at 1, so the overlap ends at 2 - 1 = 1 on that one.
    EXPECT_NEAR(o1[0], 1.0, 1e-12);  // angles swept from each start
    EXPECT_NEAR(o2[1], 1.0, 1e-12);
    // Pins the size of the descriptor, so a field added or resized by mistake is caught here.
    EXPECT_EQ(sizeof(BSConicDescriptor), 296u);
}

TEST(CurveCurveIntersect, TangentCirclesOverlapsAndBuffers)
{
    const Curve a = Circle(0, 0, 1), b = Circle(2, 0, 1), c = Circle(0, 0, 1);
    Found f;
    f.Run(a, b);
    ASSERT_EQ(f.rc, BSSUCC);
    ASSERT_EQ(f.numPoints, 1);
    EXPECT_EQ(f.numOverlaps, 0);
    // Where circles touch, the position along the common tangent is poorly fixed: at y = 1e-3 each
    // unit circle has moved only about 5e-7 in x, leaving a gap of 1e-6. That is why y gets a far
    // wider tolerance than x.
    EXPECT_NEAR(f.points[0], 1.0, 1e-6);
    EXPECT_NEAR(f.points[1], 0.0, 1e-3);
    // The same circle: one overlap, the whole of it, no points.
    Found g;
    g.Run(a, c);
    ASSERT_EQ(g.rc, BSSUCC);
    EXPECT_EQ(g.numPoints, 0);
    ASSERT_EQ(g.numOverlaps, 1);
    EXPECT_EQ(g.flagOverlaps, 1);
    // The overlap must span the full parameter range 0 to 1. The absolute value lets it run in
    // either sense.
    EXPECT_NEAR(std::fabs(g.op1[1] - g.op1[0]), 1.0, 1e-9);
    // Caller buffers with room: nothing allocated, flag 0; without room: allocated, flag 1.
    const Curve line = Segment(-2, 0.5, 2, 0.5);
    double pb[6], p1[2], p2[2], ob[12], o1[4], o2[4];
    long np = 0, no = 0, rc = 0;
    int16_t fp = -1, fo = -1;
    double *ap = nullptr, *a1 = nullptr, *a2 = nullptr, *ao = nullptr, *ao1 = nullptr, *ao2 = nullptr;
    // Two crossings, at x = -0.866 and 0.866, exactly fill the capacity of 2, so this is the limit
    // case for staying in the caller's arrays.
    BSCurveCurveIntersect(&line.rec, &a.rec, 1, 2, 2, pb, p1, p2, ob, o1, o2, &np, &no, &fp, &fo, &ap, &a1, &a2, &ao,
                          &ao1, &ao2, &rc);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(np, 2);
    EXPECT_EQ(fp, 0);
    EXPECT_EQ(ap, nullptr);
    // Evaluates each curve at the returned parameters: the line must give back the x of the point,
    // and the circle must be at the line's height. This also shows that entry i of p1, p2 and pb
    // belong to one crossing.
    for (int i = 0; i < 2; ++i) {
        double q[2];
        line.At(p1[i], q);
        EXPECT_NEAR(q[0], pb[3 * i], 1e-9);
        a.At(p2[i], q);
        EXPECT_NEAR(q[1], 0.5, 1e-9);
    }
    // The same crossings with room for one. The count is still the full 2 and the whole result
    // goes to allocated arrays, which the caller then owns.
    BSCurveCurveIntersect(&line.rec, &a.rec, 1, 1, 1, pb, p1, p2, ob, o1, o2, &np, &no, &fp, &fo, &ap, &a1, &a2, &ao,
                          &ao1, &ao2, &rc);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(np, 2);
    EXPECT_EQ(fp, 1);
    ASSERT_NE(ap, nullptr);
    for (double* p : {ap, a1, a2, ao, ao1, ao2})
        BSFreeMemory(p);
}

// A caller buffer too small for the result and no allocated-array pointers to fall back on:
// the call fails with BSNOROOM and counts 0, so a caller trusting the count never reads past
// its buffer.
TEST(CurveCurveIntersect, TooSmallBufferWithoutAllocationIsNoRoom)
{
    const Curve line = Segment(-2, 0.5, 2, 0.5), a = Circle(0, 0, 1);
    struct Row {
        long capPoints;
        long expectRc, expectPoints;
        const char* why;
    };
    const Row rows[] = {
        {1, BSNOROOM, 0, "two crossings, room for one, nowhere to allocate"},
        {2, BSSUCC, 2, "room for both: written into the buffers"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        double pb[6] = {}, p1[2] = {}, p2[2] = {};
        // Start values that no row expects, so the zero counts in the first row prove that the
        // call wrote them even though it failed.
        long np = -7, no = -7, rc = -5;
        int16_t fp = -1, fo = -1;
        // The overlap side has capacity 0 and null buffers; that is no error here because a line
        // and a circle have no overlap to store.
        BSCurveCurveIntersect(&line.rec, &a.rec, 1, r.capPoints, 0, pb, p1, p2, nullptr, nullptr, nullptr, &np, &no,
                              &fp, &fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &rc);
        EXPECT_EQ(rc, r.expectRc);
        EXPECT_EQ(np, r.expectPoints);
        EXPECT_EQ(no, 0);
        EXPECT_EQ(fp, 0);
        // In the row that fails np is 0 and the body is skipped, so the buffers are read only
        // after a success.
        for (long i = 0; i < np; ++i) {
            double q[2];
            a.At(p2[i], q);
            EXPECT_NEAR(q[1], 0.5, 1e-9);
            EXPECT_NEAR(pb[3 * i + 1], 0.5, 1e-9);
        }
    }
}

TEST(CurveCurveIntersect, CrossingAtAJointIsGivenOnce)
{
    // A polygon whose vertex lies on a line, and a line through a circle's seam.
    const Curve zig({0, 1, 0, 1, 0, 0, 2, 1, 0}, 2, {0, 0, 0.5, 1, 1});
    const Curve flat = Segment(-1, 0, 3, 0);
    Found f;
    f.Run(zig, flat);
    ASSERT_EQ(f.rc, BSSUCC);
    EXPECT_EQ(f.numPoints, 1);
    const Curve circle = Circle(0, 0, 1);
    Found g;
    // The line y = 0 passes through (1, 0), the seam at u = 0 and 1, and (-1, 0), the joint at u =
    // 0.5. Each of the four quarters has one end on the line, so four hits must come down to two
    // points.
    g.Run(circle, flat);
    ASSERT_EQ(g.rc, BSSUCC);
    EXPECT_EQ(g.numPoints, 2);
}

TEST(CurveSelfIntersect, LoopAndPolygon)
{
    // Here y = 6 u (1 - u) and x = 12 u - 27 u^2 + 18 u^3. y is equal at u and 1 - u, and with u =
    // 0.5 + t x agrees when 18 t^3 = 1.5 t, so t^2 = 1/12. The curve crosses itself at (1.5, 1)
    // with u = 0.2113 and 0.7887, the smaller one expected in a.
    const Curve loop({0, 0, 0, 4, 2, 0, -1, 2, 0, 3, 0, 0}, 4, {0, 0, 0, 0, 1, 1, 1, 1});
    long rc = -5, np = -1, no = -1;
    double *a = nullptr, *b = nullptr, *oa = nullptr, *ob = nullptr, *oc = nullptr, *od = nullptr;
    BSCurveSelfIntersect(&rc, &loop.rec, &np, &a, &b, &no, &oa, &ob, &oc, &od);
    ASSERT_EQ(rc, BSSUCC);
    ASSERT_EQ(np, 1);
    // The loop closes where u (1 - u) = 1/6.
    EXPECT_NEAR(a[0], 0.5 - std::sqrt(1.0 / 12.0), 1e-9);
    EXPECT_NEAR(b[0], 0.5 + std::sqrt(1.0 / 12.0), 1e-9);
    BSFreeMemory(a);
    BSFreeMemory(b);
    // Polygons: a figure eight crosses itself, a zigzag and a closed square do not, one
    // retracing a side does.
    struct Row {
        std::vector<double> pts;
        int expect;
        const char* why;
    };
    // Neighbouring sides share a vertex by nature, and a closed square also shares its first and
    // last points; neither counts. In the last row the third side runs from (2, 2) back to (2, 1)
    // over the second, so neighbours that share a length do count.
    const Row rows[] = {
        {{0, 0, 0, 2, 2, 0, 2, 0, 0, 0, 2, 0}, 1, "figure eight"},
        {{0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0}, 0, "zigzag"},
        {{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0}, 0, "closed square"},
        {{0, 0, 0, 2, 0, 0, 2, 2, 0, 2, 1, 0}, 1, "retraced side"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        const long n = static_cast<long>(r.pts.size() / 3);
        int self = -1;
        BSPolylineSelfIntersect(&rc, &n, r.pts.data(), &self);
        ASSERT_EQ(rc, BSSUCC);
        EXPECT_EQ(self, r.expect);
    }
}

TEST(PolynomialRoots, SimpleDoubleAndNone)
{
    struct Row {
        std::vector<double> c;
        std::vector<double> roots;
        const char* why;
    };
    // Coefficients are in ascending order, so {-6, 11, -6, 1} is x^3 - 6 x^2 + 11 x - 6. A
    // multiple root is expected once, whatever its multiplicity.
    const Row rows[] = {
        {{-6, 11, -6, 1}, {1, 2, 3}, "(x-1)(x-2)(x-3)"},
        {{1, -2, 1}, {1}, "double root"},
        {{1, 0, 1}, {}, "no real root"},
        {{0, 0, 0, 1}, {0}, "triple root at 0"},
        {{-2e6, 1e3, 1}, {-2000, 1000}, "wide apart, found in unbounded limits"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        long rc = -5;
        int16_t n = -1;
        double roots[8];
        const double lo = -1e30, hi = 1e30;
        // The degree is one less than the number of coefficients, and the limits are passed by
        // address.
        BSPolynomialRoots(&rc, static_cast<int16_t>(r.c.size() - 1), r.c.data(), &lo, &hi, &n, roots);
        ASSERT_EQ(rc, BSSUCC);
        ASSERT_EQ(n, static_cast<long>(r.roots.size()));
        for (long i = 0; i < n; ++i)
            EXPECT_NEAR(roots[i], r.roots[i], 1e-6);
    }
}

// Coefficients (ascending) of scale * prod (x - r).
static std::vector<double> FromRoots(const std::vector<double>& roots, double scale = 1.0)
{
    // Starts from the constant and multiplies by one factor at a time, so no roots give just
    // {scale}. For {2, 2}: {1} becomes {-2, 1}, then {4, -4, 1}.
    std::vector<double> c{scale};
    for (double r : roots) {
        // One degree higher than c. A separate array is needed because each c[j] feeds two
        // entries, n[j + 1] from x and n[j] from -r, and would be overwritten too early in place.
        std::vector<double> n(c.size() + 1, 0.0);
        for (std::size_t j = 0; j < c.size(); ++j) {
            n[j + 1] += c[j];
            n[j] -= r * c[j];
        }
        c = n;
    }
    return c;
}

// Roots are checked by meaning: the value at each is within rounding of the terms' size, each
// lies by a known root, and there are exactly as many as distinct known roots in the interval.
TEST(PolynomialRoots, WideBoundsClosePairsScalesAndEnds)
{
    struct Row {
        std::vector<double> c;
        double lo, hi;
        std::vector<double> roots;  // distinct, ascending
        double tol;                 // on the position of each root, relative (absolute at 0)
        const char* why;
    };
    const double W = 1e30;
    // The tolerance follows the multiplicity: rounding near 1e-16 moves a double root by about its
    // square root, 1e-8, and a triple one by about its cube root, 5e-6, hence 1e-7 and 1e-4. The
    // close pairs are 1e-6 apart with a tolerance of 1e-9, so they must stay two roots while true
    // multiple roots merge into one. The gaps of 1e-13 are still dozens of rounding steps of 9 or
    // 25 and must not be taken for zero.
    const Row rows[] = {
        {{1, 0, 1}, -W, W, {}, 0, "x^2+1: its vertex is no root"},
        {{9.000001, -6, 1}, -W, W, {}, 0, "(x-3)^2+1e-6: a vertex just above zero"},
        {{1e-20, 0, 1}, -W, W, {}, 0, "x^2+1e-20: a tiny gap above zero"},
        {{9 + 1e-13, -6, 1}, -W, W, {}, 0, "(x-3)^2+1e-13: a gap Horner's rule resolves exactly"},
        {{25 + 1e-13, -10, 1}, 0, 10, {}, 0, "(x-5)^2+1e-13 in bounds: no root at its vertex"},
        {FromRoots({2, 2}), -W, W, {2}, 1e-7, "(x-2)^2: a double root once"},
        {FromRoots({1, 1, 1}), -W, W, {1}, 1e-4, "(x-1)^3: a triple root once"},
        {FromRoots({-2, 1, 1 + 1e-6}), -W, W, {-2, 1, 1 + 1e-6}, 1e-9, "cubic with a close pair"},
        {FromRoots({-4, 1, 1 + 1e-6, 3}), -W, W, {-4, 1, 1 + 1e-6, 3}, 1e-9, "quartic with a close pair"},
        {FromRoots({-2, -2, 1, 1}), -W, W, {-2, 1}, 1e-7, "quartic with two double roots"},
        {{1.000001, -2, 2.000001, -2, 1}, -W, W, {}, 0, "(x^2+1)((x-1)^2+1e-6): no real root"},
        {FromRoots({1, 2, 3}, 1e-8), -W, W, {1, 2, 3}, 1e-9, "scaled by 1e-8"},
        {FromRoots({1, 2, 3}, 1e8), -W, W, {1, 2, 3}, 1e-9, "scaled by 1e8"},
        {FromRoots({2, 2}, 1e-8), -W, W, {2}, 1e-7, "double root scaled by 1e-8"},
        {FromRoots({3, 3}, 1e8), -W, W, {3}, 1e-7, "double root scaled by 1e8"},
        {FromRoots({1, 2, 3}), 1, 3, {1, 2, 3}, 1e-12, "roots at both ends of the interval"},
        {FromRoots({1, 2, 3}), 1.5, 2, {2}, 1e-12, "a root at the upper end only"},
        {FromRoots({1, 2, 3}), 2.5, 2.9, {}, 0, "no root inside the interval"},
        {FromRoots({-1e3, 1e-3, 5}), -W, W, {-1e3, 1e-3, 5}, 1e-9, "roots far apart in size"},
        {FromRoots({1e-6, 5e-6}), -W, W, {1e-6, 5e-6}, 1e-12, "tiny roots found to full relative precision"},
        {FromRoots({-3e-9, 2e-9, 7e-9}, 1e8), -1, 1, {-3e-9, 2e-9, 7e-9}, 1e-12, "tiny roots in bounds, scaled"},
        {{5}, -W, W, {}, 0, "degree 0, non-zero"},
        {{-2, 1, 0, 0}, -W, W, {2}, 1e-12, "leading zeros: really a line"},
        {{1, 0, 1, 0, 0}, -W, W, {}, 0, "leading zeros: really x^2+1"},
        {{0, 0, 0, 1}, -W, W, {0}, 1e-9, "x^3: a triple root at 0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        const int16_t degree = static_cast<int16_t>(r.c.size() - 1);
        long rc = -5;
        int16_t n = -1;
        double roots[16];
        BSPolynomialRoots(&rc, degree, r.c.data(), &r.lo, &r.hi, &n, roots);
        ASSERT_EQ(rc, BSSUCC);
        EXPECT_EQ(n, static_cast<int16_t>(r.roots.size()));
        // A wrong count is already reported. Going on would pair roots wrongly or index past
        // r.roots, so only this row is left and the others still run.
        if (n != static_cast<int16_t>(r.roots.size()))
            continue;
        for (int16_t i = 0; i < n; ++i) {
            const double x = roots[i];
            EXPECT_GE(x, r.lo);
            EXPECT_LE(x, r.hi);
            // Strictly ascending, which also rules out the same root given twice.
            if (i > 0) {
                EXPECT_LT(roots[i - 1], x);
            }
            // value is the polynomial at x and size the sum of its terms' absolute values, so the
            // limit scales with the coefficients. At x = 3 the terms -6 + 33 - 54 + 27 cancel to 0
            // while size is 120, allowing 1.2e-10; scaled by 1e8 the same root is allowed 1.2e-2.
            // For x^3 the single term is the whole size, so only a root whose cube is 0 passes.
            double value = 0.0, size = 0.0, power = 1.0;
            for (double cj : r.c) {
                value += cj * power;
                size += std::fabs(cj) * std::fabs(power);
                power *= x;
            }
            EXPECT_LE(std::fabs(value), 1e-12 * size) << "x = " << x;
            // Relative to the known root, so -3e-9 with 1e-12 allows an error of just 3e-21. A
            // root at 0 has no scale and takes tol as an absolute limit.
            const double known = r.roots[static_cast<std::size_t>(i)];
            EXPECT_NEAR(x, known, r.tol * (known != 0.0 ? std::fabs(known) : 1.0));
        }
    }
}

TEST(CurveDistance, NearestPairLocalSearchSamplesAndVectors)
{
    const Curve a = Circle(0, 0, 1), b = Circle(5, 0, 2);
    long count = 0, rc = -5;
    double *p1 = nullptr, *p2 = nullptr, *x1 = nullptr, *x2 = nullptr, dist = -1;
    BSCurveCurveMinDist(&a.rec, &b.rec, &count, &p1, &p2, &x1, &x2, &dist, &rc);
    ASSERT_EQ(rc, BSSUCC);
    // The centres are 5 apart, so the gap is 5 - 1 - 2 = 2, between (1, 0) and (3, 0). The count
    // has only a lower bound here; the first point is the seam of a, which has two parameters.
    ASSERT_GE(count, 1);
    EXPECT_NEAR(dist, 2.0, 1e-9);
    EXPECT_NEAR(x1[0], 1.0, 1e-6);
    EXPECT_NEAR(x2[0], 3.0, 1e-6);
    for (double* p : {p1, p2, x1, x2})
        BSFreeMemory(p);
    // From the far sides the stationary search reaches the greatest pair.
    const double s1[3] = {-0.9, 0.1, 0}, s2[3] = {6.9, 0.1, 0};
    // result holds the point on the first curve in 0 to 2 and the one on the second in 3 to 5. The
    // starting points lie slightly off the axis, so the search has to move to reach (-1, 0) and
    // (7, 0).
    double result[6], t1 = 0, t2 = 0;
    BSCurveCurveLocalMinDist(&rc, &a.rec, &b.rec, s1, s2, result, &t1, &t2);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_NEAR(result[0], -1.0, 1e-9);
    EXPECT_NEAR(result[3], 7.0, 1e-9);
    // Samples: 2 numPoles - 1 points on the curve.
    long n = 0;
    // Nine poles give 2 * 9 - 1 = 17 samples, with three coordinates each: 51.
    double params[17], points[51];
    BSCurveSamplePoints(&a.rec, 1, &n, params, points, &rc);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(n, 17);
    for (long i = 0; i < n; ++i)
        EXPECT_NEAR(std::hypot(points[3 * i], points[3 * i + 1]), 1.0, 1e-12);
    // The curvature vector of a circle points to its centre with length 1 / r.
    double A[3], B[3], u = 0.3;
    int16_t flag = -1;
    BSCurveVectorsAtParam(&rc, &b.rec, &u, A, B, &flag);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(flag, 0);
    double q[2];
    b.At(u, q);
    // The vector from the point to the centre has length r = 2, so dividing by r^2 = 4 leaves the
    // length 1/2. B is checked for unit length only.
    EXPECT_NEAR(A[0], (5.0 - q[0]) / 4.0, 1e-9);
    EXPECT_NEAR(A[1], (0.0 - q[1]) / 4.0, 1e-9);
    EXPECT_NEAR(std::hypot(B[0], B[1]), 1.0, 1e-12);
}

// Curves off one x-y plane are measured in space: what crosses only in the plan view does not
// meet, and curves that share a height keep it in their points.
TEST(CurveDistance, NearestPairInSpace)
{
    const Curve low({0, 0, 0, 2, 0, 0}, 2, {0, 0, 1, 1});
    const Curve high({1, -1, 3, 1, 1, 3}, 2, {0, 0, 1, 1});
    // A quarter circle of radius 1 about (0, 0, 2) in the plane x = 0, seen edge on from above.
    const double w = std::sqrt(0.5);
    const Curve upright({0, 1, 2, 0, w, w * 3, 0, 0, 3}, 3, {0, 0, 0, 1, 1, 1}, {1, w, 1});
    Curve atTwo = Circle(0, 0, 1);
    // Lifts the circle to z = 2. The poles are homogeneous, so a corner with weight 0.7071 needs z
    // = 1.4142; a plain 2 would bend the curve out of its plane. i / 3 finds the weight of the
    // pole that owns this z.
    for (std::size_t i = 2; i < atTwo.poles.size(); i += 3)
        atTwo.poles[i] = 2.0 * atTwo.weights[i / 3];
    const Curve chord({3, -1, 2, 3, 1, 2}, 2, {0, 0, 1, 1});
    // Holds pointers, so no Curve is copied and each rec keeps pointing into the arrays of its own
    // object.
    struct Case {
        const Curve* a;
        const Curve* b;
        double dist;
        double p[3], q[3];
        const char* why;
    } cases[] = {
        {&low, &high, 3.0, {1, 0, 0}, {1, 0, 3}, "segments crossing in plan, 3 apart in height"},
        {&atTwo, &chord, 2.0, {1, 0, 2}, {3, 0, 2}, "a circle and a chord at height 2 keep it"},
        {&low, &upright, std::sqrt(5.0), {0, 0, 0}, {0, 1, 2}, "an end to an end of an upright arc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        long count = 0, rc = -5;
        double *t1 = nullptr, *t2 = nullptr, *x1 = nullptr, *x2 = nullptr, dist = -1;
        BSCurveCurveMinDist(&c.a->rec, &c.b->rec, &count, &t1, &t2, &x1, &x2, &dist, &rc);
        ASSERT_EQ(rc, BSSUCC);
        ASSERT_GE(count, 1);
        EXPECT_NEAR(dist, c.dist, 1e-9);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(x1[k], c.p[k], 1e-6) << "coordinate " << k;
            EXPECT_NEAR(x2[k], c.q[k], 1e-6) << "coordinate " << k;
        }
        // The parameters give the points back.
        double e1[3], e2[3];
        // Evaluates both curves at the first pair of parameters, so parameters and points that
        // came from different pairs would be noticed.
        BSCurveEvalDerivs(&c.a->rec, t1[0], 0, e1, &rc);
        BSCurveEvalDerivs(&c.b->rec, t2[0], 0, e2, &rc);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(e1[k], x1[k], 1e-9);
            EXPECT_NEAR(e2[k], x2[k], 1e-9);
        }
        for (double* p : {t1, t2, x1, x2})
            BSFreeMemory(p);
    }
}

// Adds nothing to its base; it gives the allocation tests of the solvers a suite name.
class SolverHeap : public HeapCheckedTest {};

TEST_F(SolverHeap, FailedAllocationsLeaveNothing)
{
    const Curve a = Circle(0, 0, 1), b = Circle(1, 0, 1);
    long rc = 0;
    // The first lambda makes the call and the second checks the outcome. f is destroyed before the
    // first one returns, so rc is copied out, and the heap count compared below already includes
    // the freeing.
    ForEachAllocationFailure(
        [&] {
            Found f;
            f.Run(a, b);
            rc = f.rc;
        },
        [&](long, long before) {
            EXPECT_EQ(rc, BSNOMEMORY);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    // Large curves (their power forms on the heap, the box hierarchy and the pieces made as
    // asked for), and a segment against one (through the segment's equation).
    auto zigzag = [](int n, double phase) {
        std::vector<double> p, k;
        for (int i = 0; i < n; ++i)
            p.insert(p.end(), {0.5 * i, 2.0 * std::sin(1.3 * i + phase), 0.0});
        // Four knots at 0, four at 1 and even steps between: for n = 300 the inner ones run from
        // 1/297 to 296/297, which makes 297 cubic spans.
        for (int i = 0; i < n + 4; ++i)
            k.push_back(i < 4 ? 0.0 : (i >= n ? 1.0 : static_cast<double>(i - 3) / (n - 3)));
        return Curve(p, 4, k);
    };
    // za stretches from x = 0 to 149.5 and swings well beyond y = 0.5 on its way, so seg, running
    // from -1 to 200 at that height, cuts it many times.
    const Curve za = zigzag(300, 0.0), zb = zigzag(300, 1.7), seg({-1, 0.5, 0, 200, 0.5, 0}, 2, {0, 0, 1, 1});
    for (const Curve* other : {&zb, &seg}) {
        long found = 0;
        ForEachAllocationFailure(
            [&] {
                Found f;
                f.Run(za, *other);
                rc = f.rc;
                found = f.numPoints;
            },
            [&](long, long before) {
                EXPECT_EQ(rc, BSNOMEMORY);
                // After a failure the count must be 0, neither a partial number of crossings nor
                // the -1 that Found starts with.
                EXPECT_EQ(found, 0);
                EXPECT_EQ(BSHeapOutstanding(), before);
            });
    }
    // The spatial search hands over its arrays the same way.
    const Curve low({0, 0, 0, 2, 0, 0}, 2, {0, 0, 1, 1});
    const Curve high({1, -1, 3, 1, 1, 3}, 2, {0, 0, 1, 1});
    ForEachAllocationFailure(
        [&] {
            long count = 0;
            double *p1 = nullptr, *p2 = nullptr, *x1 = nullptr, *x2 = nullptr, dist = 0;
            BSCurveCurveMinDist(&low.rec, &high.rec, &count, &p1, &p2, &x1, &x2, &dist, &rc);
            // Frees all four whatever rc says; the pointers start as null, so arrays the call did
            // not set are passed as null.
            for (double* p : {p1, p2, x1, x2})
                BSFreeMemory(p);
        },
        [&](long, long before) {
            EXPECT_EQ(rc, BSNOMEMORY);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    // The same check for two curves in the plane z = 0, which cross, where the pair above is 3
    // apart in height.
    ForEachAllocationFailure(
        [&] {
            long count = 0;
            double *p1 = nullptr, *p2 = nullptr, *x1 = nullptr, *x2 = nullptr, dist = 0;
            BSCurveCurveMinDist(&a.rec, &b.rec, &count, &p1, &p2, &x1, &x2, &dist, &rc);
            for (double* p : {p1, p2, x1, x2})
                BSFreeMemory(p);
        },
        [&](long, long before) {
            EXPECT_EQ(rc, BSNOMEMORY);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    (void)kPi;
}
