// Intersections of lines, arcs, ellipses, B-spline curves and typed curves: the hard cases of
// a drafting kernel as a table (tangencies, identical curves and sub-curves, overlaps, points
// at ends, knots and seams, long shallow crossings), each answer checked by meaning: every
// point on both curves, its parameters giving it back, the expected count of crossings and
// overlaps, nothing reported twice.
#include <cfloat>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "heap_fixture.h"
#include "intersection_curves.h"

using namespace planekit_test;

namespace {

// The cubic Bezier a..d split at 0.5: the left half's control points.
std::vector<tagGPosition2d> LeftHalf(const std::vector<tagGPosition2d>& b)
{
    // The halving used by de Casteljau's rule. LeftHalf reads b[0] to b[3] unchecked, so it needs
    // the four poles of one cubic. For (0,0), (1,3), (3,-2), (4,1) the first round gives
    // (0.5,1.5), (2,0.5), (3.5,-0.5) and the second (1.25,1), (2.75,0).
    auto mid = [](tagGPosition2d p, tagGPosition2d q) { return P(0.5 * (p.x + q.x), 0.5 * (p.y + q.y)); };
    const tagGPosition2d ab = mid(b[0], b[1]), bc = mid(b[1], b[2]), cd = mid(b[2], b[3]);
    const tagGPosition2d abc = mid(ab, bc), bcd = mid(bc, cd);
    // The last pole is the point of the whole cubic at 0.5, here (2,0.5), so the half ends exactly
    // on the curve it was cut from.
    return {b[0], ab, abc, mid(abc, bcd)};
}

// With order 4 these six poles get the knots 0,0,0,0,1/3,2/3,1,1,1,1 from Spline, hence three
// cubic spans. Several tests rely on its ends (0,0) and (5,1) and on its staying between x = 0 and
// 5.
const std::vector<tagGPosition2d> kWave = {P(0, 0), P(1, 2), P(2, -1), P(3, 2), P(4, 0), P(5, 1)};

// The curves are given as makers and not as objects, so each test builds its own pair in its own
// locals, and Typed() can then point at records that stay in place.
struct Case {
    std::function<Curve()> a, b;
    // An overlap's ends do not count here. Two arcs with one common stretch have numInt 0 and
    // numOverlaps 1, although two points are returned.
    int numInt;                          // isolated points expected
    int numOverlaps;                     // overlaps expected
    // Left empty where there is no isolated point or where its coordinates have no handy closed
    // form. The count is checked in either case.
    std::vector<tagGPosition2d> expect;  // points that must be among the isolated ones
    const char* why;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case with it. Without
// it a failure would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.why;
}

// A line of length 0 at p (start = end).
Curve PointLike(tagGPosition2d p)
{
    // Curve::Line divides by the distance of its ends, so equal ends would give a direction of
    // 0/0. A line of length 1 is built first for a valid unit direction, and then its parameter
    // range is shrunk to nothing.
    Curve c = Curve::Line(p, P(p.x + 1, p.y));
    c.line.end = c.line.start;
    return c;
}

// This is 1 + 2^-52, about 2.2e-16 above 1: in exact arithmetic a line at this height misses the
// unit circle, so the case passes only if contact is judged by tolerance.
const double kNextAfterOne = std::nextafter(1.0, 2.0);

// The order within a pair matters: the test takes the middle of an overlap from the first curve's
// parameters and asks only the first curve whether it is closed. The smaller piece therefore
// stands second in the seam cases, which makes the first curve's parameters wrap.
std::vector<Case> HardCases()
{
    return {
        {[] { return Curve::Ellipse(P(0, 0), V(1, 0), 1.0); },
         [] { return Curve::Ellipse(P(2, 0), V(1, 0), 1.0); },
         1,
         0,
         {P(1, 0)},
         "tangent circles from outside"},
        {[] { return Curve::Ellipse(P(0, 0), V(2, 0), 1.0); },
         [] { return Curve::Ellipse(P(1, 0), V(1, 0), 1.0); },
         1,
         0,
         {P(2, 0)},
         "tangent circles one inside the other"},
        {[] { return Curve::Line(P(-2, 1), P(2, 1)); },
         [] { return Curve::Ellipse(P(0, 0), V(1, 0), 1.0); },
         1,
         0,
         {P(0, 1)},
         "line tangent to a circle"},
        {[] { return Curve::Line(P(-2, kNextAfterOne), P(2, kNextAfterOne)); },
         [] { return Curve::Ellipse(P(0, 0), V(1, 0), 1.0); },
         1,
         0,
         {P(0, 1)},
         "line tangent to a circle one ulp off"},
        {[] { return Curve::Line(P(-3, 1), P(3, 1)); },
         [] { return Curve::Ellipse(P(0, 0), V(2, 0), 0.5); },
         1,
         0,
         {P(0, 1)},
         "line tangent to an ellipse"},
        {[] { return Curve::Ellipse(P(0, 0), V(2, 0), 0.5); },
         [] { return Curve::Ellipse(P(4, 0), V(2, 0), 0.5); },
         1,
         0,
         {P(2, 0)},
         "two ellipses touching at one point"},
        {[] { return Curve::Ellipse(P(0, 0), V(2, 0), 0.5); },
         [] { return Curve::Ellipse(P(0, 2), V(2, 0), 0.5); },
         1,
         0,
         {P(0, 1)},
         "two ellipses touching at the ends of their minor axes"},
        {[] { return Curve::Bsp(kWave, 4); },
         [] { return Curve::Bsp(kWave, 4); },
         0,
         1,
         {},
         "identical B-spline curves"},
        {[] {
             // Four poles at order 4 leave no interior knot, so the curve is one Bezier span and
             // LeftHalf may be applied to the same poles.
             return Curve::Bsp({P(0, 0), P(1, 3), P(3, -2), P(4, 1)}, 4);
         },
         [] {
             // The half has its own range 0 to 1 but covers only 0 to 0.5 of the whole. One point
             // thus has different parameters on the two curves, such as 0.5 on the first and 1 on
             // the second.
             return Curve::Bsp(LeftHalf({P(0, 0), P(1, 3), P(3, -2), P(4, 1)}), 4);
         },
         0,
         1,
         {},
         "a cubic against its own left half"},
        {[] { return Curve::Ellipse(P(0, 0), V(3, 1), 0.4); },
         [] { return Curve::Arc(P(0, 0), V(3, 1), 0.4, 1, 0.5, 2.0); },
         0,
         1,
         {},
         "an ellipse against an arc of itself"},
        {[] { return Curve::Line(P(0, 0), P(4, 0)); },
         [] { return Curve::Line(P(2, 0), P(6, 0)); },
         0,
         1,
         {},
         "collinear overlapping segments"},
        {[] { return Curve::Line(P(0, 0), P(10, 0)); },
         [] {
             // Order 2 makes the curve its own control polygon. Only the leg from (2,0) to (8,0)
             // lies on the line, between the knots 1/3 and 2/3, and the other legs rise from it.
             // The bends at both ends of that leg must not appear as isolated points as well.
             return Curve::Bsp({P(-1, 1), P(2, 0), P(8, 0), P(9, 1)}, 2);
         },
         0,
         1,
         {},
         "a polygon running along a line for a stretch inside both"},
        {[] { return Curve::Bsp(kWave, 4); },
         [] {
             // The generated knots are symmetric about 0.5, so reversed poles give the same set of
             // points with t replaced by 1 - t. The overlap then runs against the second curve's
             // direction.
             std::vector<tagGPosition2d> r(kWave.rbegin(), kWave.rend());
             return Curve::Bsp(r, 4);
         },
         0,
         1,
         {},
         "a B-spline against its reverse"},
        {[] { return Curve::Ellipse(P(0, 0), V(1, 0), 1.0); },
         [] { return Curve::Arc(P(0, 0), V(1, 0), 1.0, 1, 5.5, 1.0); },
         0,
         1,
         {},
         "a circle against an arc of it over its seam"},
        {[] { return Curve::Ellipse(P(0, 0), V(2, 1), 0.5); },
         [] { return Curve::Arc(P(0, 0), V(2, 1), 0.5, 1, 5.5, 1.0); },
         0,
         1,
         {},
         "an ellipse against an arc of it over its seam"},
        {[] {
             // The first and last poles coincide and the knots are clamped, so the curve closes at
             // (0,0). This case brings the test below to its branch for an overlap whose two ends
             // are one point.
             return Curve::Bsp({P(0, 0), P(2, 0), P(2, 2), P(0, 2), P(0, 0)}, 3);
         },
         [] {
             // Built anew from equal data, so the two curves share no storage and have to be
             // recognised as equal by their geometry.
             return Curve::Bsp({P(0, 0), P(2, 0), P(2, 2), P(0, 2), P(0, 0)}, 3);
         },
         0,
         1,
         {},
         "a closed B-spline against itself"},
        {[] { return Curve::Arc(P(0, 0), V(1, 0), 1.0, 1, 0.0, 2.0); },
         [] { return Curve::Arc(P(0, 0), V(2, 0), 1.0, 1, 0.5, 3.0); },
         0,
         0,
         {},
         "concentric arcs"},
        {[] { return Curve::Arc(P(0, 0), V(1, 0), 1.0, 1, 0.0, 2.0); },
         [] { return Curve::Arc(P(0, 0), V(1, 0), 1.0, 1, 1.0, 3.0); },
         0,
         1,
         {},
         "arcs of one circle sharing a stretch"},
        {[] { return Curve::Line(P(0, 0), P(2, 2)); },
         [] { return Curve::Line(P(2, 2), P(4, 0)); },
         1,
         0,
         {P(2, 2)},
         "segments meeting at an end point"},
        {[] { return Curve::Line(P(0, -1), P(0, 1)); },
         [] {
             // The knot 0.5 is double in a curve of degree 2, so the curve passes through its
             // middle pole (0,0) there. Two spans hold that point, one at its end and the other at
             // its start, and it has to be reported once.
             return Curve::Bsp({P(-2, 0), P(-1, 0), P(0, 0), P(1, 0), P(2, 1)}, 3, {0, 0, 0, 0.5, 0.5, 1, 1, 1});
         },
         1,
         0,
         {P(0, 0)},
         "a line through a B-spline at its knot"},
        {[] { return Curve::Line(P(3, -1), P(3, 1)); },
         [] {
             // Six poles at order 2 have interior knots at fifths, so the joint (3,0) lies at
             // parameter 0.6. Both the leg from (2,-1) and the leg to (4,1) meet the line there,
             // which must still give one point.
             return Curve::Bsp({P(0, 0), P(1, 1), P(2, -1), P(3, 0), P(4, 1), P(5, 0)}, 2);
         },
         1,
         0,
         {P(3, 0)},
         "a line through the joint of a polygon"},
        {[] { return Curve::Line(P(-3, 0), P(3, 0)); },
         [] { return Curve::Ellipse(P(0, 0), V(2, 0), 0.5); },
         2,
         0,
         {P(2, 0), P(-2, 0)},
         "a line through an ellipse's seam"},
        {[] { return Curve::Line(P(-3, 0), P(3, 0)); },
         [] { return Curve::Ellipse(P(0, 0), V(2, 0), 1.0); },
         2,
         0,
         {P(2, 0), P(-2, 0)},
         "a line through a circle's seam"},
        {[] { return Curve::Ellipse(P(0, 0), V(2, 0), 0.5); },
         [] { return Curve::Ellipse(P(2.2, 0), V(0, 1.5), 0.3); },
         2,
         0,
         {},
         "an ellipse crossing another one about its seam"},
        {[] { return Curve::Line(P(-5e4, -0.5), P(5e4, 0.5)); },
         [] { return Curve::Line(P(-5e4, 0.5), P(5e4, -0.5)); },
         1,
         0,
         {P(0, 0)},
         "long lines crossing at a shallow angle"},
        {[] { return Curve::Line(P(1, 1), P(1, 5)); },
         [] {
             // One parabola, whose point at 0.5 is 0.25(0,0) + 0.5(1,2) + 0.25(2,0) = (1,1), its
             // top. The line starts there and goes up, so the two share only that end point.
             return Curve::Bsp({P(0, 0), P(1, 2), P(2, 0)}, 3);
         },
         1,
         0,
         {P(1, 1)},
         "a B-spline through a line's end point"},
        {[] {
             // The middle weight 0.5 lowers the top from 0.5 to 0.25 / 0.75 = 1/3, still above the
             // line at 0.2. The crossings are at t(1 - t) = 1/6, about 0.211 and 0.789, and code
             // that ignored the weights would fail the check that each point lies on both curves.
             return Curve::Bsp({P(0, 0), P(1, 1), P(2, 0)}, 3, {}, {1.0, 0.5, 1.0});
         },
         [] { return Curve::Line(P(0, 0.2), P(2, 0.2)); },
         2,
         0,
         {},
         "a rational curve against a line"},
        {[] { return Curve::Arc(P(0, 0), V(0, 1), 1.0, 1, 0.0, kPi); },
         [] { return Curve::Line(P(-2, 0), P(2, 0)); },
         1,
         0,
         {P(-1, 0)},
         "a rotated half circle crossed on its left only"},
        {[] { return Curve::Arc(P(0, 0), V(0, 1), 1.0, 1, 0.0, kPi); },
         [] { return Curve::Line(P(-2, 0.5), P(0, 0.5)); },
         1,
         0,
         {P(-std::sqrt(0.75), 0.5)},
         "a rotated half circle: the crossing on its own side"},
        {[] { return Curve::Arc(P(0, 0), V(1, 0), 1.0, 0, kTwoPi, kPi); },
         [] { return Curve::Line(P(0, -2), P(0, 2)); },
         1,
         0,
         {P(0, -1)},
         "a clockwise half circle"},
        {[] { return Curve::Line(P(-2, 1 + 1e-12), P(2, 1 + 1e-12)); },
         [] { return Curve::Ellipse(P(0, 0), V(1, 0), 1.0); },
         1,
         0,
         {P(0, 1)},
         "line 1e-12 outside a circle: a tangent within the tolerance"},
        {[] { return Curve::Line(P(-2, 1 - 1e-12), P(2, 1 - 1e-12)); },
         [] { return Curve::Ellipse(P(0, 0), V(1, 0), 1.0); },
         1,
         0,
         {P(0, 1)},
         "line 1e-12 inside a circle: one point, not two"},
        {[] { return Curve::Line(P(-3, 1 - 1e-12), P(3, 1 - 1e-12)); },
         [] { return Curve::Ellipse(P(0, 0), V(2, 0), 0.5); },
         1,
         0,
         {P(0, 1)},
         "line 1e-12 inside an ellipse's tangent"},
        {[] { return Curve::Line(P(1e6 - 3, 1e6 + 1), P(1e6 + 3, 1e6 + 1)); },
         [] { return Curve::Ellipse(P(1e6, 1e6), V(2, 0), 0.5); },
         1,
         0,
         {P(1e6, 1e6 + 1)},
         "at 1e6, a line tangent to an ellipse"},
        {[] { return Curve::Ellipse(P(1e6, 1e6), V(2, 0), 0.5); },
         [] { return Curve::Ellipse(P(1e6 + 4, 1e6), V(2, 0), 0.5); },
         1,
         0,
         {P(1e6 + 2, 1e6)},
         "at 1e6, two ellipses touching"},
        {[] { return Curve::Ellipse(P(1e6, -1e6), V(1, 0), 1.0); },
         [] { return Curve::Line(P(1e6 - 2, -1e6 + 0.5), P(1e6 + 2, -1e6 + 0.5)); },
         2,
         0,
         {P(1e6 + std::sqrt(0.75), -1e6 + 0.5), P(1e6 - std::sqrt(0.75), -1e6 + 0.5)},
         "at 1e6, a circle crossed by a line"},
        {[] { return PointLike(P(0.6, 0.8)); },
         [] { return Curve::Ellipse(P(0, 0), V(1, 0), 1.0); },
         1,
         0,
         {P(0.6, 0.8)},
         "a zero-length line on a circle"},
        {[] { return PointLike(P(0, 0.5)); },
         [] { return Curve::Ellipse(P(0, 0), V(2, 0), 0.25); },
         1,
         0,
         {P(0, 0.5)},
         "a zero-length line on an ellipse"},
        {[] { return Curve::Arc(P(0, 0), V(1, 0), 1.0, 1, 1e-9, kTwoPi - 1e-9); },
         [] { return Curve::Line(P(0.9, -0.2), P(1.1, 0.2)); },
         1,
         0,
         {P(1, 0)},
         "a line through the gap of a nearly full arc: one point"},
        {[] { return Curve::Arc(P(0, 0), V(2, 0), 0.5, 1, 1e-9, kTwoPi - 1e-9); },
         [] { return Curve::Line(P(1.9, -0.2), P(2.1, 0.2)); },
         1,
         0,
         {P(2, 0)},
         "a line through the gap of a nearly full elliptic arc: one point"},
        {[] { return Curve::Arc(P(0, 0), V(1, 0), 1.0, 1, 0.0, kTwoPi - 1e-3); },
         [] { return Curve::Arc(P(0, 0), V(1, 0), 1.0, 1, 1.0, 1.0 + kTwoPi - 1e-3); },
         0,
         2,
         {},
         "two arcs of one circle, each nearly full: two common stretches"},
    };
}

class HardCase : public ::testing::TestWithParam<Case> {};

// Runs one table row through the general entry point. The counts are compared with the row, but
// positions are judged mostly by evaluating and projecting on the curves, so the test does not
// depend on the order in which points are reported.
TEST_P(HardCase, EveryPointOnBothCurvesNoneTwice)
{
    const Case& c = GetParam();
    // Both curves must have their final place before Typed() is called, since it stores the
    // address of a member of the object. They stay here until the last check, which calls Typed()
    // again through Off and At.
    Curve a = c.a(), b = c.b();
    const double tol = GetDistanceTolerance();
    Results r;
    // Results starts with counts of -1 and pointers of value 1, so an output that the call forgets
    // to write shows up in the checks below. Its destructor frees the three arrays.
    ZKIntersectTCTC2d(a.Typed(), b.Typed(), &r.numInt, &r.points, &r.params1, &r.params2, &r.numOverlaps, &r.status);
    // This one stops the test, because everything after it reads the counts and arrays, which mean
    // something only after success.
    ASSERT_EQ(r.status, ZK_OK);
    EXPECT_EQ(r.numInt, c.numInt);
    EXPECT_EQ(r.numOverlaps, c.numOverlaps);
    // The arrays hold the isolated points first and then two entries for each overlap. With no
    // isolated point and two overlaps, as for the two nearly full arcs, there are four entries,
    // and all of them must lie on both curves.
    for (int i = 0; i < r.Total(); ++i) {
        SCOPED_TRACE(i);
        const tagGPosition2d p = r.points[i];
        EXPECT_LT(Off(a, p), tol) << p.x << ", " << p.y;
        EXPECT_LT(Off(b, p), tol) << p.x << ", " << p.y;
        // The parameter is evaluated and compared with the reported point. The bound is wider than
        // the one for distance, because a reported point may lie slightly off each curve and the
        // parameter's point is displaced along the curve too.
        EXPECT_TRUE(Near(At(a, r.params1[i]), p, 10 * tol));
        EXPECT_TRUE(Near(At(b, r.params2[i]), p, 10 * tol));
        // Only isolated points are compared with one another. Overlap ends are left out by i <
        // r.numInt, since on a closed curve the two ends of one overlap may rightly coincide.
        for (int j = 0; j < i && i < r.numInt; ++j)
            EXPECT_GT(Dist(p, r.points[j]), tol) << "reported twice";
    }
    for (const tagGPosition2d& e : c.expect) {
        bool found = false;
        for (int i = 0; i < r.numInt; ++i)
            found = found || Dist(e, r.points[i]) < 1e-4;
        EXPECT_TRUE(found) << "missing (" << e.x << ", " << e.y << ")";
    }
    // An overlap runs between two distinct ends, and its middle lies on both curves too.
    for (int k = 0; k < r.numOverlaps; ++k) {
        // The pair of overlap k starts after all isolated points, at numInt + 2k. The same index
        // serves for the points and for both parameter arrays.
        const tagGPosition2d& e0 = r.points[r.numInt + 2 * k];
        const tagGPosition2d& e1 = r.points[r.numInt + 2 * k + 1];
        long closed = 0, status = kDirty;
        ZKTypedCurveIsClosed2d(a.Typed(), &closed, &status);
        double lo = 0.0, hi = 0.0;
        ZKTypedCurveGetParameterRange2d(a.Typed(), &lo, &hi, &status);
        // Coinciding ends would also come from an overlap shrunk to a point, which is wrong, so
        // this branch demands a closed first curve and looks at a point half-way round.
        if (Dist(e0, e1) <= tol) {
            // Only a closed curve overlaps with coinciding ends: along the whole of it.
            EXPECT_NE(closed, 0);
            // The middle is taken from the curve's whole range and not from the two reported
            // parameters, which could both name the seam and would then give the seam again.
            EXPECT_LT(Off(b, At(a, 0.5 * (lo + hi))), tol);
            continue;
        }
        // On a closed first curve an overlap over its seam runs from a start above its end.
        double t0 = r.params1[r.numInt + 2 * k], t1 = r.params1[r.numInt + 2 * k + 1];
        // The product compares the order of the two parameters with the direction of the range, so
        // it also works if hi is below lo. With a range of 0 to 2pi and an overlap from 5.5 to
        // 1.0, the end becomes 7.28 and the middle 6.39, just past the seam. Without this the
        // middle would be 3.25, on the opposite side.
        if (closed != 0 && (t0 - t1) * (hi - lo) > 0.0)
            t1 += hi - lo;
        const tagGPosition2d mid = At(a, 0.5 * (t0 + t1));
        EXPECT_LT(Off(b, mid), tol);
    }
}

// GoogleTest takes the last argument as the maker of test names and requires the names to be
// unique within the suite.
INSTANTIATE_TEST_SUITE_P(Table, HardCase, ::testing::ValuesIn(HardCases()), Why<Case>);

}  // namespace

// ---- the element-pair functions ----------------------------------------------------------------

TEST(IntersectSplines, CrossingsOfAWaveMatchADenseSampling)
{
    Curve wave = Curve::Bsp(kWave, 4);
    // Each level must cut the wave and not merely touch it. A touch is an intersection point but
    // changes no sign, so the two counts would differ.
    for (double level : {0.5, 0.25, 0.75, -0.5}) {
        SCOPED_TRACE(level);
        Curve line = Curve::Line(P(-1, level), P(6, level));
        int changes = 0;
        // The wave starts at height 0 and none of the levels is 0, so the first value is nonzero
        // and gives a definite side to start from.
        double prev = At(wave, 0.0).y - level;
        for (int i = 1; i <= 20000; ++i) {
            const double y = At(wave, i / 20000.0).y - level;
            // A sample exactly on the level is not counted and does not replace prev. The values
            // -0.1, 0, 0.1 therefore give one change, at the last of them, and 0.1, 0, 0.1 give
            // none.
            if ((y < 0.0) != (prev < 0.0) && y != 0.0)
                ++changes;
            if (y != 0.0)
                prev = y;
        }
        Results r;
        ZKIntersectTCTC2d(wave.Typed(), line.Typed(), &r.numInt, &r.points, &r.params1, &r.params2, &r.numOverlaps,
                          &r.status);
        ASSERT_EQ(r.status, ZK_OK);
        EXPECT_EQ(r.numInt, changes);
        // The line is level, so the height alone shows that a point is on it. That it is on the
        // wave as well is tested in the table above.
        for (int i = 0; i < r.numInt; ++i)
            EXPECT_NEAR(r.points[i].y, level, 1e-9);
    }
}

TEST(IntersectLines, TableOfSegmentPairs)
{
    // p1 is compared only when two points are expected, and p0 only when at least one is. P(0, 0)
    // in the other places is a filler.
    struct Row {
        GLine2d a, b;
        int numInt, overlap;
        tagGPosition2d p0, p1;
        const char* why;
    };
    const double tol = GetDistanceTolerance();
    // A line is a base point, a unit direction and the range of distances along it, so {P(0, 0),
    // U(1, 0), 2, 6} runs from x = 2 to x = 6 and shares 2 to 4 with the first line. A range of 0
    // to 0 is a single point. For two such points within the tolerance the answer is the midpoint,
    // checked to 1e-12.
    const Row rows[] = {
        {{P(0, 0), U(1, 0), 0, 4}, {P(2, -1), U(0, 1), 0, 2}, 1, 0, P(2, 0), P(0, 0), "crossing"},
        {{P(0, 0), U(1, 0), 0, 4}, {P(0, 0), U(1, 0), 2, 6}, 2, 1, P(2, 0), P(4, 0), "collinear sharing a stretch"},
        {{P(0, 0), U(1, 0), 0, 4}, {P(0, 1), U(1, 0), 0, 4}, 0, 0, P(0, 0), P(0, 0), "parallel apart"},
        {{P(0, 0), U(1, 0), 0, 4}, {P(2, 0), U(0, 1), 0, 0}, 1, 0, P(2, 0), P(0, 0), "a point on the line"},
        {{P(0, 0), U(1, 0), 0, 4}, {P(6, 0), U(0, 1), 0, 0}, 0, 0, P(0, 0), P(0, 0), "a point on the extension"},
        {{P(0, 0), U(1, 0), 0, 0},
         {P(0.5 * tol, 0), U(1, 0), 0, 0},
         1,
         0,
         P(0.25 * tol, 0),
         P(0, 0),
         "two points half a tolerance apart"},
        {{P(0, 0), U(1, 0), 0, 0},
         {P(2 * tol, 0), U(1, 0), 0, 0},
         0,
         0,
         P(0, 0),
         P(0, 0),
         "two points two tolerances apart"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        int n = -1, overlap = -1;
        // This function writes into an array of the caller, with room for both ends of an overlap,
        // whereas the typed functions allocate their results. Nothing is freed here.
        tagGPosition2d pts[2] = {};
        long status = kDirty;
        ZKIntersectLnLn2d(&r.a, &r.b, &n, pts, &overlap, &status);
        ASSERT_EQ(status, ZK_OK);
        EXPECT_EQ(n, r.numInt);
        EXPECT_EQ(overlap, r.overlap);
        if (n >= 1) {
            EXPECT_TRUE(Near(pts[0], r.p0, 1e-12));
        }
        if (n == 2) {
            EXPECT_TRUE(Near(pts[1], r.p1, 1e-12));
        }
    }
}

TEST(IntersectLines, InfiniteLinesKeepTheCrossingOfLongShallowLines)
{
    // Lines 1e5 long at an angle of 1e-5: the crossing must survive the round-off of the
    // closest-point computation.
    const double s = std::sin(1e-5), c = std::cos(1e-5);
    // Line a runs from x = -5e4 to 5e4, and b is the same line turned about the origin. They cross
    // at (0,0), which is at distance 5e4 from the start of each.
    const GLine2d a{P(-5e4, 0), U(1, 0), 0, 1e5};
    const GLine2d b{P(-5e4 * c, -5e4 * s), U(c, s), 0, 1e5};
    int n = -1, overlap = -1;
    tagGPosition2d pts[2];
    double t1[2], t2[2];
    long status = kDirty;
    ZKIntersectInfLnLn2d(&a, &b, 1, &n, pts, t1, t2, &overlap, &status);
    ASSERT_EQ(status, ZK_OK);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(overlap, 0);
    // At so small an angle an error across the lines grows about 1e5 times along them. Doubles
    // near 5e4 are 7e-12 apart, which alone can shift the crossing by some 7e-7, so a bound much
    // below 1e-6 would test the rounding only.
    EXPECT_TRUE(Near(pts[0], P(0, 0), 1e-6));
    EXPECT_NEAR(t1[0], 5e4, 1e-6);
    EXPECT_NEAR(t2[0], 5e4, 1e-6);
    // The same lines beyond each other's ends: only the infinite form meets.
    const GLine2d shortA{P(-5e4, 0), U(1, 0), 0, 1e4}, shortB{P(-5e4 * c, -5e4 * s), U(c, s), 0, 1e4};
    // With the flag 0 the lines keep their ends. Both stop at about x = -4e4, far before the
    // crossing at 0 and still about 0.4 apart, so they do not meet until the flag is 1.
    ZKIntersectInfLnLn2d(&shortA, &shortB, 0, &n, pts, t1, t2, &overlap, &status);
    EXPECT_EQ(n, 0);
    ZKIntersectInfLnLn2d(&shortA, &shortB, 1, &n, pts, t1, t2, &overlap, &status);
    EXPECT_EQ(n, 1);
    // Coincident infinite lines: one point and the overlap flag.
    const GLine2d same{P(3, 0), U(1, 0), -1, 1};
    // For coincident lines this function gives one point, while the bounded IntersectLnLn above
    // gives two, so a caller has to look at the overlap flag and not at the count.
    ZKIntersectInfLnLn2d(&a, &same, 1, &n, pts, t1, t2, &overlap, &status);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(overlap, 1);
}

TEST(IntersectLineArc, NearestOfTwoAndRotatedArcs)
{
    const GLine2d line{P(-2, 0.5), U(1, 0), 0, 4};
    const GArc2d circle{P(0, 0), V(1, 0), 1.0, 1, 0.0, kTwoPi};
    int n = -1;
    tagGPosition2d p{};
    long status = kDirty;
    const tagGPosition2d nearRight = P(5, 0);
    // The count covers all crossings, but only the one nearest to the given point is returned, so
    // there is a single point to receive it. The crossings are at x = +-0.866 and (5,0) selects
    // the right one.
    ZKIntersectLnAr2d(&line, &circle, &nearRight, &n, &p, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(Near(p, P(std::sqrt(0.75), 0.5), 1e-12));
    // A quarter arc whose major axis points up: its angles run from (0, 1), so it spans the
    // upper-left quarter; the crossing on the right is not on it.
    const GArc2d turned{P(0, 0), V(0, 1), 1.0, 1, 0.0, 0.5 * kPi};
    ZKIntersectLnAr2d(&line, &turned, &nearRight, &n, &p, &status);
    ASSERT_EQ(status, ZK_OK);
    // Measured from the major axis (0,1), the left crossing is at 60 degrees, inside the quarter,
    // and the right one at -60, outside. The near point chooses only among crossings that are on
    // the arc, so it cannot bring back the right one.
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(Near(p, P(-std::sqrt(0.75), 0.5), 1e-12));
    // An elliptic arc the segment misses.
    const GArc2d flat{P(0, 0), V(1, 0), 0.4, 1, 0.0, kPi};
    // The arc rises only to 0.4 and the line is at 0.5. Finding nothing is a success with a count
    // of 0, not an error.
    ZKIntersectLnAr2d(&line, &flat, &nearRight, &n, &p, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(n, 0);
}

TEST(IntersectLineArc, TypedPairsWithParametersAndWrongTypes)
{
    Curve line = Curve::Line(P(-3, 0.5), P(3, 0.5));
    Curve ellipse = Curve::Ellipse(P(0, 0), V(2, 0), 0.5);
    Curve arc = Curve::Arc(P(0, 0), V(2, 0), 0.5, 1, 0.0, 0.5 * kPi);
    int n = -1;
    tagGPosition2d pts[2];
    double t1[2], t2[2];
    long status = kDirty;
    // The line may come first or second, and t1 belongs to whichever curve was passed first. This
    // call has the line first and the next ones have the arc first.
    ZKIntersectInfLnAr2d(line.Typed(), ellipse.Typed(), 0, &n, pts, t1, t2, &status);
    ASSERT_EQ(status, ZK_OK);
    ASSERT_EQ(n, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(pts[i].y, 0.5, 1e-9);
        EXPECT_TRUE(Near(At(line, t1[i]), pts[i], 1e-9));
        EXPECT_TRUE(Near(At(ellipse, t2[i]), pts[i], 1e-9));
    }
    // The bounded arc holds one of them; taken as infinite, its ellipse holds both.
    ZKIntersectInfLnAr2d(arc.Typed(), line.Typed(), 0, &n, pts, t1, t2, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(n, 1);
    ZKIntersectInfLnAr2d(arc.Typed(), line.Typed(), 1, &n, pts, t1, t2, &status);
    EXPECT_EQ(n, 2);
    // A short line that reaches the ellipse only when infinite.
    Curve stub = Curve::Line(P(-0.1, 0.5), P(0.1, 0.5));
    ZKIntersectInfLnAr2d(stub.Typed(), ellipse.Typed(), 1, &n, pts, t1, t2, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(n, 2);
    // One of the two must be a line. A pair of ellipses is refused by its types, although the
    // curves themselves are valid.
    ZKIntersectInfLnAr2d(ellipse.Typed(), ellipse.Typed(), 0, &n, pts, t1, t2, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
}

TEST(IntersectArcs, NearestOverlapEndOfEqualArcs)
{
    const GArc2d a{P(0, 0), V(1, 0), 1.0, 1, 0.0, kPi};
    int n = -1;
    tagGPosition2d p{};
    long status = kDirty;
    const tagGPosition2d nearPoint = P(-2, 0.1);
    // An arc against itself is one overlap, but this function can return only a point. It counts
    // one and gives the overlap end nearest to the given point: of (1,0) and (-1,0) the second is
    // nearer to (-2,0.1).
    ZKIntersectArAr2d(&a, &a, &nearPoint, &n, &p, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(Near(p, P(-1, 0), 1e-12));
    // Two elliptic arcs crossing once.
    const GArc2d e1{P(0, 0), V(2, 0), 0.5, 1, 0.0, kPi};
    const GArc2d e2{P(1, 0), V(0, 2), 0.5, 1, 0.0, kPi};
    // The full ellipses meet at x = 2 and at x = 2/15, above and below the axis. The second arc is
    // the left half of its ellipse, which excludes x = 2, and the first is an upper half, so only
    // (0.133, 0.998) remains.
    ZKIntersectArAr2d(&e1, &e2, &nearPoint, &n, &p, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(n, 1);
}

TEST(IntersectConics, ClockwiseOverlapRunsWithTheFirstCurveAndSnapsItsEnds)
{
    // A clockwise half circle from 2pi down to pi, against the counter-clockwise whole circle.
    Curve cw = Curve::Arc(P(0, 0), V(1, 0), 1.0, 0, kTwoPi, kPi);
    Curve whole = Curve::Ellipse(P(0, 0), V(1, 0), 1.0);
    Results r;
    ZKIntersectInfArEl2d(cw.Typed(), whole.Typed(), 0, &r.numInt, &r.points, &r.params1, &r.params2, &r.numOverlaps,
                         &r.status);
    ASSERT_EQ(r.status, ZK_OK);
    // The test has to stop here if there is no overlap, because points[0] and points[1] are read
    // next. They are the overlap's ends only as long as no isolated point comes before them.
    ASSERT_EQ(r.numOverlaps, 1);
    EXPECT_EQ(r.numInt, 0);
    // From the clockwise arc's start (1, 0) to its end (-1, 0).
    EXPECT_TRUE(Near(r.points[0], P(1, 0), 1e-9));
    EXPECT_TRUE(Near(r.points[1], P(-1, 0), 1e-9));
    // Elliptic arcs of one ellipse, the second clockwise: their common stretch.
    Curve e1 = Curve::Arc(P(0, 0), V(2, 0), 0.5, 1, 0.0, 2.0);
    Curve e2 = Curve::Arc(P(0, 0), V(2, 0), 0.5, 0, 3.0, 1.0);
    // Each call gets its own Results. A second call into r would overwrite its pointers, and the
    // arrays of the first call would never be freed.
    Results q;
    ZKIntersectInfArEl2d(e1.Typed(), e2.Typed(), 0, &q.numInt, &q.points, &q.params1, &q.params2, &q.numOverlaps,
                         &q.status);
    ASSERT_EQ(q.status, ZK_OK);
    ASSERT_EQ(q.numOverlaps, 1);
    // The first arc covers 0 to 2 and the second 3 down to 1, so they share 1 to 2. The overlap is
    // given in the first curve's direction, from 1 to 2, although the second runs the other way.
    EXPECT_TRUE(Near(q.points[q.numInt], OnEllipse(e1.arc, 1.0), 1e-7));
    EXPECT_TRUE(Near(q.points[q.numInt + 1], OnEllipse(e1.arc, 2.0), 1e-7));
}

TEST(IntersectConics, NothingFoundAllocatesNothing)
{
    Curve a = Curve::Arc(P(0, 0), V(2, 0), 0.5, 1, 0.0, 1.0);
    Curve b = Curve::Ellipse(P(10, 0), V(2, 0), 0.5);
    Results r;
    // The ellipses are 6 apart. The pointers go in with the value 1, so the null checks below
    // prove that the function clears them even when it has nothing to return.
    ZKIntersectInfArEl2d(a.Typed(), b.Typed(), 0, &r.numInt, &r.points, &r.params1, &r.params2, &r.numOverlaps,
                         &r.status);
    EXPECT_EQ(r.status, ZK_OK);
    EXPECT_EQ(r.Total(), 0);
    EXPECT_EQ(r.points, nullptr);
    EXPECT_EQ(r.params1, nullptr);
    EXPECT_EQ(r.params2, nullptr);
}

TEST(IntersectTyped, LinesFillTheWholeLayout)
{
    Curve a = Curve::Line(P(0, 0), P(4, 0)), b = Curve::Line(P(2, 0), P(6, 0));
    Results r;
    ZKIntersectInfTCTC2d(a.Typed(), b.Typed(), 0, &r.numInt, &r.points, &r.params1, &r.params2, &r.numOverlaps,
                         &r.status);
    ASSERT_EQ(r.status, ZK_OK);
    EXPECT_EQ(r.numInt, 0);
    ASSERT_EQ(r.numOverlaps, 1);
    EXPECT_TRUE(Near(r.points[0], P(2, 0), 1e-12));
    EXPECT_TRUE(Near(r.points[1], P(4, 0), 1e-12));
    // The same overlap seen from each line: it ends at x = 4, which is 4 along the first, and
    // starts at x = 2, which is the second's own start.
    EXPECT_NEAR(r.params1[1], 4.0, 1e-12);
    EXPECT_NEAR(r.params2[0], 0.0, 1e-12);
    // Infinite coincident lines: still two entries, the outermost ends.
    Results q;
    // Endless coincident lines have no ends of their own to report, so the given segments 0 to 4
    // and 2 to 6 supply them. The result is their union, 0 to 6, where the bounded call gave the
    // common part, 2 to 4.
    ZKIntersectInfTCTC2d(a.Typed(), b.Typed(), 1, &q.numInt, &q.points, &q.params1, &q.params2, &q.numOverlaps,
                         &q.status);
    ASSERT_EQ(q.status, ZK_OK);
    EXPECT_EQ(q.Total(), 2);
    EXPECT_TRUE(Near(q.points[0], P(0, 0), 1e-12));
    EXPECT_TRUE(Near(q.points[1], P(6, 0), 1e-12));
}

TEST(IntersectTyped, SegmentEndingOnACircleAndExtendedCurves)
{
    Curve seg = Curve::Line(P(0, 0), P(1, 0));
    Curve circle = Curve::Ellipse(P(2, 0), V(1, 0), 1.0);
    Results r;
    // The segment stops exactly where the circle begins, so the point must survive the test
    // against the segment's end. The line beyond it would also meet the circle at (3,0), which
    // must not be counted.
    ZKIntersectTCTC2d(seg.Typed(), circle.Typed(), &r.numInt, &r.points, &r.params1, &r.params2, &r.numOverlaps,
                      &r.status);
    ASSERT_EQ(r.status, ZK_OK);
    ASSERT_EQ(r.numInt, 1);
    EXPECT_TRUE(Near(r.points[0], P(1, 0), 1e-9));
    EXPECT_NEAR(r.params1[0], 1.0, 1e-9);
    // A B-spline and a line that meet only on their extensions.
    Curve bsp = Curve::Bsp({P(0, 0), P(1, 1), P(2, 1), P(3, 0)}, 4);
    Curve stub = Curve::Line(P(5, -1), P(5, 1));
    Results q;
    ZKIntersectInfTCTC2d(bsp.Typed(), stub.Typed(), 0, &q.numInt, &q.points, &q.params1, &q.params2, &q.numOverlaps,
                         &q.status);
    ASSERT_EQ(q.status, ZK_OK);
    EXPECT_EQ(q.Total(), 0);
    Results e;
    ZKIntersectInfTCTC2d(bsp.Typed(), stub.Typed(), 1, &e.numInt, &e.points, &e.params1, &e.params2, &e.numOverlaps,
                         &e.status);
    ASSERT_EQ(e.status, ZK_OK);
    // The height of the meeting point depends on how the curve is extended: -10/3 along the
    // polynomial, -2 along the end tangent. The check is therefore limited to at least one point
    // and to x = 5, which both give.
    ASSERT_GE(e.numInt, 1);
    EXPECT_NEAR(e.points[0].x, 5.0, 1e-6);
}

TEST(IntersectTyped, LineStringsMeetingOnTheirExtensions)
{
    tagGPosition2d p1[] = {P(0, 0), P(1, 0), P(2, 0)};
    tagGPosition2d p2[] = {P(-1, 1), P(-1, 2)};
    // The records only point at the arrays p1 and p2, and the typed curves at the records, so all
    // of them have to live until the call has returned.
    GLineString2d a{p1, 3, FORM_OPEN, PLANAR}, b{p2, 2, FORM_OPEN, PLANAR};
    GTypedCurve2d ta{&a, GEOM_LINESTRING2D}, tb{&b, GEOM_LINESTRING2D};
    Results r;
    ZKIntersectInfTCTC2d(&ta, &tb, 1, &r.numInt, &r.points, &r.params1, &r.params2, &r.numOverlaps, &r.status);
    ASSERT_EQ(r.status, ZK_OK);
    ASSERT_EQ(r.numInt, 1);
    EXPECT_TRUE(Near(r.points[0], P(-1, 0), 1e-6));
    // Parameters of a line string are lengths from its first point, and they become negative
    // before it. The meeting point (-1,0) is 1 before (0,0) on the first string and 1 before
    // (-1,1) on the second.
    EXPECT_NEAR(r.params1[0], -1.0, 1e-6);
    EXPECT_NEAR(r.params2[0], -1.0, 1e-6);
}

TEST(SelfIntersect, LoopedCubicAndFigureEight)
{
    // A cubic whose control polygon crosses itself: one loop, one crossing.
    Curve loop = Curve::Bsp({P(0, 0), P(4, 2), P(-1, 2), P(3, 0)}, 4);
    int n = -1, no = -1;
    double *a = nullptr, *b = nullptr, *oa = nullptr, *ob = nullptr, *oc = nullptr, *od = nullptr;
    long status = kDirty;
    ZKTypedCurveSelfIntersect2d(loop.Typed(), &n, &a, &b, &no, &oa, &ob, &oc, &od, &status);
    ASSERT_EQ(status, ZK_OK);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(no, 0);
    // The two parameters of a crossing are given with the smaller first. The poles mirror each
    // other about x = 1.5, so the crossing lies on that axis, and solving for it gives about 0.211
    // and 0.789.
    EXPECT_LT(a[0], b[0]);
    EXPECT_TRUE(Near(At(loop, a[0]), At(loop, b[0]), 1e-6));
    EXPECT_NEAR(At(loop, a[0]).x, 1.5, 1e-6);
    // The arrays are freed here and not at the end, because the next call writes new pointers into
    // the same variables.
    ZKFree(a);
    ZKFree(b);
    // A figure-eight line string: parameters in units of length.
    tagGPosition2d pts[] = {P(0, 0), P(2, 2), P(2, 0), P(0, 2)};
    GLineString2d ls{pts, 4, FORM_OPEN, PLANAR};
    GTypedCurve2d tc{&ls, GEOM_LINESTRING2D};
    ZKTypedCurveSelfIntersect2d(&tc, &n, &a, &b, &no, &oa, &ob, &oc, &od, &status);
    ASSERT_EQ(status, ZK_OK);
    ASSERT_EQ(n, 1);
    const double d = std::sqrt(8.0);
    EXPECT_NEAR(a[0], 0.5 * d, 1e-9);
    // The diagonals cross at (1,1), half-way along the first and the third leg. That is 1.414 from
    // the start, and again at 2.828 + 2 + 1.414 = 6.243.
    EXPECT_NEAR(b[0], d + 2.0 + 0.5 * d, 1e-9);
    ZKFree(a);
    ZKFree(b);
}

namespace {

// A wave of n poles turning about two radians a span, its heights scaled: two such waves a
// scale of 1 + 1e-7 apart stay within 4e-7 of each other all along, so they coincide within
// the tolerance; a curve that runs out along one and back along the other retraces itself
// that way, more work than the spline library's self-intersection search is allowed.
std::vector<tagGPosition2d> TightWave(int n, double scale)
{
    // The x of the poles is 0.5i whatever the scale is, so two waves of equal n differ in height
    // only, by at most 4e-7 at a pole for the scale 1 + 1e-7.
    std::vector<tagGPosition2d> p;
    for (int i = 0; i < n; ++i)
        p.push_back(P(0.5 * i, 4.0 * std::sin(2.5 * i) * scale));
    return p;
}

// The same wave with a parabola of height 3e-9 at the middle added to its heights: the two
// touch once there and stay within the tolerance over dozens of strongly bent spans about it,
// more work than the spline library's search is allowed.
std::vector<tagGPosition2d> BentWave(int n)
{
    std::vector<tagGPosition2d> p = TightWave(n, 1.0);
    // The parabola is centred half-way along the poles, at x = 29.75 for n = 120. The added height
    // grows from almost 0 there to about 2.7e-6 at the two ends, so the curves part slowly to both
    // sides.
    for (tagGPosition2d& q : p)
        q.y += 3e-9 * (q.x - 0.25 * (n - 1)) * (q.x - 0.25 * (n - 1));
    return p;
}

// The planar entry points that hand two B-spline curves to the spline library's intersector.
struct SplineEntry {
    std::function<void(Results&)> call;
    const char* why;
};
// The calls hold a and b by reference, so both curves must outlive the returned vector.
std::vector<SplineEntry> SplineEntries(Curve& a, Curve& b)
{
    return {
        {[&](Results& r) {
             // This way passes the B-spline record itself, so it needs curves made by Curve::Bsp:
             // for other kinds the spline pointer is empty.
             ZKIntersectCvCv2d(&a.spline->rec, &b.spline->rec, &r.numInt, &r.points, &r.params1, &r.params2,
                               &r.numOverlaps, &r.status);
         },
         "two B-spline records"},
        {[&](Results& r) {
             ZKIntersectTCTC2d(a.Typed(), b.Typed(), &r.numInt, &r.points, &r.params1, &r.params2, &r.numOverlaps,
                               &r.status);
         },
         "two typed B-spline curves"},
    };
}

}  // namespace

TEST(IntersectSplines, CurvesWithinTheToleranceAllAlongAreOneOverlap)
{
    Curve a = Curve::Bsp(TightWave(120, 1.0), 4), b = Curve::Bsp(TightWave(120, 1.0 + 1e-7), 4);
    const std::vector<SplineEntry> entries = SplineEntries(a, b);
    for (const SplineEntry& e : entries) {
        SCOPED_TRACE(e.why);
        Results r;
        e.call(r);
        ASSERT_EQ(r.status, ZK_OK);
        EXPECT_EQ(r.numInt, 0);
        ASSERT_EQ(r.numOverlaps, 1);
        // The ends of the overlap: the two ends of the waves, which meet there.
        const tagGPosition2d ends[2] = {P(0, 0), P(59.5, 4.0 * std::sin(2.5 * 119))};
        // Clamped knots make each wave start and end at its outer poles, and the two waves' ends
        // differ by less than 1e-6. Either end may come first, since only the set of ends is
        // tested.
        for (int k = 0; k < 2; ++k) {
            const tagGPosition2d& q = r.points[k];
            EXPECT_TRUE(std::hypot(q.x - ends[0].x, q.y - ends[0].y) < 1e-6 ||
                        std::hypot(q.x - ends[1].x, q.y - ends[1].y) < 1e-6);
        }
        // The loop above would also accept the same end twice. The true ends are at least 59.5
        // apart, so this check rules that out.
        EXPECT_GT(std::hypot(r.points[0].x - r.points[1].x, r.points[0].y - r.points[1].y), 59.0);
    }
}

TEST(IntersectSplines, WorkBoundIsALibraryErrorWithNothingHandedOver)
{
    Curve a = Curve::Bsp(TightWave(120, 1.0), 4), b = Curve::Bsp(BentWave(120), 4);
    const std::vector<SplineEntry> entries = SplineEntries(a, b);
    for (const SplineEntry& e : entries) {
        SCOPED_TRACE(e.why);
        Results r;
        e.call(r);
        // When the library's search gives up, the caller sees a failure and not a partial answer:
        // both counts are 0 and the three pointers null, although they went in as garbage.
        EXPECT_EQ(r.status, ZK_LIBRARY_ERROR);
        EXPECT_EQ(r.numInt, 0);
        EXPECT_EQ(r.numOverlaps, 0);
        EXPECT_EQ(r.points, nullptr);
        EXPECT_EQ(r.params1, nullptr);
        EXPECT_EQ(r.params2, nullptr);
    }

    // A curve out along the wave and back along its scaled copy: it runs back within the
    // tolerance of itself all the way.
    const int n = 120;
    std::vector<tagGPosition2d> poles = TightWave(n, 1.0), back = TightWave(n, 1.0 + 1e-7);
    // The scaled copy is appended backwards, so its first pole nearly coincides with the last one
    // of the way out. The 240 poles form one curve that turns round at x = 59.5 and comes back to
    // (0,0).
    poles.insert(poles.end(), back.rbegin(), back.rend());
    Curve c = Curve::Bsp(poles, 4);
    int np = -1, no = -1;
    // Any non-null address will do as garbage. It belongs to poles, which the curve has only
    // copied, and it is neither read through nor freed: the loop below requires all six pointers
    // to be null after the call.
    double* junk = &poles[0].x;
    double *p1 = junk, *p2 = junk, *oa = junk, *ob = junk, *oc = junk, *od = junk;
    long status = kDirty;
    ZKTypedCurveSelfIntersect2d(c.Typed(), &np, &p1, &p2, &no, &oa, &ob, &oc, &od, &status);
    EXPECT_EQ(status, ZK_LIBRARY_ERROR);
    EXPECT_EQ(np, 0);
    EXPECT_EQ(no, 0);
    for (double* q : {p1, p2, oa, ob, oc, od})
        EXPECT_EQ(q, nullptr) << "nothing is handed back";
}

TEST(IntersectArguments, NullsGiveInvalidArgumentAndClearedResults)
{
    Results r;
    // With no curve to work on, the outputs still have to be set, so that a caller who frees the
    // arrays without looking at the status does not free garbage.
    ZKIntersectTCTC2d(nullptr, nullptr, &r.numInt, &r.points, &r.params1, &r.params2, &r.numOverlaps, &r.status);
    EXPECT_EQ(r.status, ZK_INVALID_ARG);
    EXPECT_EQ(r.numInt, 0);
    EXPECT_EQ(r.points, nullptr);
    EXPECT_EQ(r.params1, nullptr);
    Results q;
    ZKIntersectCvCv2d(nullptr, nullptr, &q.numInt, &q.points, &q.params1, &q.params2, &q.numOverlaps, &q.status);
    EXPECT_EQ(q.status, ZK_INVALID_ARG);
    EXPECT_EQ(q.points, nullptr);
}

// ---- allocation failure ----------------------------------------------------------------------------

class IntersectAllocation : public HeapCheckedTest {};

TEST_F(IntersectAllocation, EveryFailureGivesTheCallersStatusAndLeaksNothing)
{
    struct Row {
        std::function<Curve()> a, b;
        const char* why;
    };
    const Row rows[] = {
        {[] { return Curve::Bsp(kWave, 4); }, [] { return Curve::Line(P(-1, 0.5), P(6, 0.5)); }, "spline and line"},
        {[] { return Curve::Ellipse(P(0, 0), V(2, 0), 0.5); }, [] { return Curve::Ellipse(P(1, 0), V(0, 2), 0.5); },
         "two ellipses"},
        {[] { return Curve::Ellipse(P(0, 0), V(1, 0), 1.0); },
         [] { return Curve::Arc(P(0, 0), V(1, 0), 1.0, 1, 1, 2); }, "circle and an arc of it"},
        {[] { return Curve::Line(P(0, 0), P(2, 0)); }, [] { return Curve::Line(P(1, -1), P(1, 1)); }, "two lines"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The curves and their typed wrappers are made before the failures start, so that only the
        // allocations of the intersection call itself can fail.
        Curve a = row.a(), b = row.b();
        const GTypedCurve2d* ta = a.Typed();
        const GTypedCurve2d* tb = b.Typed();
        // Kept outside both lambdas because they share it: the first stores the outcome of the
        // call and the second judges it.
        long status = 0;
        const long made = ForEachAllocationFailure(
            [&] {
                int n = 0, no = 0;
                tagGPosition2d* pts = nullptr;
                double *p1 = nullptr, *p2 = nullptr;
                ZKIntersectTCTC2d(ta, tb, &n, &pts, &p1, &p2, &no, &status);
                // The arrays are released within the same run, whether it failed or not. Otherwise
                // a success would leave blocks behind and upset the count of outstanding ones.
                ZKFree(pts);
                ZKFree(p1);
                ZKFree(p2);
            },
            [&](long, long before) {
                // Either status is accepted, as the failed allocation may be one of the kernel's
                // own or one inside the spline library, which is reported as that library's error.
                EXPECT_TRUE(status == ZK_NO_MEMORY || status == ZK_LIBRARY_ERROR) << status;
                EXPECT_EQ(BSHeapOutstanding(), before);
            });
        // Guards against an empty test: if the call allocated nothing, no failure would have been
        // tried and the checks above would never have run.
        EXPECT_GT(made, 0);
    }
}

TEST(IntersectTangencies, LinesTouchingRandomEllipsesGiveOnePoint)
{
    // A line along the tangent of a random ellipse at a random point: on it, half a tolerance
    // outside (still touching within the tolerance) and three tolerances outside (apart).
    std::mt19937 gen(20261226u);
    // The ratio stays between 0.2 and 0.95, so the ellipses are neither circles nor nearly flat,
    // and the shortest half axis is 0.5 * 0.2 = 0.1.
    std::uniform_real_distribution<double> coord(-5, 5), angle(0, kTwoPi), size(0.5, 4), ratio(0.2, 0.95);
    const double tol = GetDistanceTolerance();
    for (int k = 0; k < 60; ++k) {
        SCOPED_TRACE(k);
        const double r = size(gen), turn = angle(gen), t = angle(gen);
        Curve e = Curve::Ellipse(P(coord(gen), coord(gen)), V(r * std::cos(turn), r * std::sin(turn)), ratio(gen));
        const tagGPosition2d p = OnEllipse(e.ellipse, t);
        // A second point, 1e-7 further in the parameter, gives the tangent as a short chord. The
        // half axes are at least 0.1, so the chord has a length of 1e-8 or more and can be divided
        // by.
        const tagGPosition2d q = OnEllipse(e.ellipse, t + 1e-7);
        const double dx = q.x - p.x, dy = q.y - p.y, l = std::hypot(dx, dy);
        const double ux = dx / l, uy = dy / l;
        // The outward normal: away from the centre.
        double nx = uy, ny = -ux;
        // The vector (uy, -ux) is normal to the tangent but may point inwards. On an ellipse the
        // outward normal makes an acute angle with the direction from the centre, so the sign of
        // this product decides.
        if ((p.x - e.ellipse.center.x) * nx + (p.y - e.ellipse.center.y) * ny < 0)
            nx = -nx, ny = -ny;
        for (const double off : {0.0, 0.5 * tol, 3.0 * tol}) {
            SCOPED_TRACE(off);
            // The line reaches 2 to each side of the touching point, which keeps the contact well
            // away from the line's ends.
            const tagGPosition2d a = P(p.x + off * nx - 2 * ux, p.y + off * ny - 2 * uy);
            const tagGPosition2d b = P(p.x + off * nx + 2 * ux, p.y + off * ny + 2 * uy);
            Curve line = Curve::Line(a, b);
            Results res;
            ZKIntersectTCTC2d(line.Typed(), e.Typed(), &res.numInt, &res.points, &res.params1, &res.params2,
                              &res.numOverlaps, &res.status);
            ASSERT_EQ(res.status, ZK_OK);
            // Around a tangency a short stretch of the line is within the tolerance of the
            // ellipse, yet that must count as a single point and not as an overlap.
            EXPECT_EQ(res.numOverlaps, 0);
            if (off > tol) {
                EXPECT_EQ(res.numInt, 0);
                continue;
            }
            ASSERT_EQ(res.numInt, 1);
            // The place along the line is loose. A size of 4 and a ratio of 0.2 give a radius of
            // curvature up to 20, and a gap of 1e-6 is then reached only sqrt(2 * 20 * 1e-6),
            // about 6e-3, from the touching point. The distance from both curves is checked
            // strictly instead.
            EXPECT_LT(Dist(res.points[0], p), 1e-2);
            EXPECT_LT(Off(e, res.points[0]), tol);
            EXPECT_LT(Off(line, res.points[0]), tol);
        }
    }
}

TEST(IntersectConics, NearlyFullArcsByMeaning)
{
    struct Row {
        // The first curve must be made by Curve::Arc, since the check of the overlap's ends reads
        // its arc record directly.
        std::function<Curve()> a, b;
        int numInt, numOverlaps;
        const char* why;
    };
    // The last two rows differ only in the width of the gap about (1,0), where the circles touch.
    // Arc ends 1e-3 away on each side leave the point off the arc, while ends 1e-9 away are as
    // good as touching it.
    const Row rows[] = {
        {[] { return Curve::Arc(P(0, 0), V(1, 0), 1.0, 1, 0.0, kTwoPi - 1e-3); },
         [] { return Curve::Arc(P(0, 0), V(1, 0), 1.0, 1, 0.0, kTwoPi - 1e-3); }, 0, 1, "one nearly full circular arc"},
        {[] { return Curve::Arc(P(0, 0), V(1, 0), 1.0, 0, kTwoPi - 1e-3, 0.0); },
         [] { return Curve::Arc(P(0, 0), V(1, 0), 1.0, 1, 0.0, kTwoPi - 1e-3); }, 0, 1,
         "a nearly full arc and its clockwise twin"},
        {[] { return Curve::Arc(P(0, 0), V(2, 0), 0.5, 1, 0.0, kTwoPi - 1e-3); },
         [] { return Curve::Arc(P(0, 0), V(2, 0), 0.5, 1, 0.0, kTwoPi - 1e-3); }, 0, 1, "one nearly full elliptic arc"},
        {[] { return Curve::Arc(P(0, 0), V(2, 0), 0.5, 1, 0.5, 0.5 + kTwoPi - 1e-3); },
         [] { return Curve::Ellipse(P(0, 0), V(2, 0), 0.5); }, 0, 1, "a nearly full elliptic arc over the seam"},
        {[] { return Curve::Arc(P(0, 0), V(1, 0), 1.0, 1, 1e-3, kTwoPi - 1e-3); },
         [] { return Curve::Ellipse(P(2, 0), V(1, 0), 1.0); }, 0, 0,
         "touching a circle in the gap of a nearly full arc"},
        {[] { return Curve::Arc(P(0, 0), V(1, 0), 1.0, 1, 1e-9, kTwoPi - 1e-9); },
         [] { return Curve::Ellipse(P(2, 0), V(1, 0), 1.0); }, 1, 0,
         "touching a circle in a gap narrower than the tolerance"},
    };
    const double tol = GetDistanceTolerance();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        Curve a = r.a(), b = r.b();
        Results res;
        ZKIntersectInfArEl2d(a.Typed(), b.Typed(), 0, &res.numInt, &res.points, &res.params1, &res.params2,
                             &res.numOverlaps, &res.status);
        ASSERT_EQ(res.status, ZK_OK);
        EXPECT_EQ(res.numInt, r.numInt);
        // The count of overlaps has to be right before the loops go on, because the indexes into
        // the arrays are computed from it.
        ASSERT_EQ(res.numOverlaps, r.numOverlaps);
        for (int i = 0; i < res.Total(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_LT(Off(a, res.points[i]), tol);
            EXPECT_LT(Off(b, res.points[i]), tol);
            EXPECT_TRUE(Near(At(a, res.params1[i]), res.points[i], 10 * tol));
            EXPECT_TRUE(Near(At(b, res.params2[i]), res.points[i], 10 * tol));
        }
        for (int k = 0; k < res.numOverlaps; ++k) {
            // The stretch is (nearly) the whole of a: its ends are a's ends, in a's direction.
            const GArc2d& arc = a.arc;
            tagGPosition2d s{}, e{};
            long status = kDirty;
            // The ends come in the arc's own direction. For the clockwise twin the start is at 2pi
            // - 1e-3 and the end at 0, so an overlap reported the other way round fails: its ends
            // are 1e-3 apart and the bound is 1e-6.
            ZKArcGetEndPoints2d(&arc, &s, &e, &status);
            EXPECT_TRUE(Near(res.points[res.numInt + 2 * k], s, 1e-6));
            EXPECT_TRUE(Near(res.points[res.numInt + 2 * k + 1], e, 1e-6));
        }
    }
}
