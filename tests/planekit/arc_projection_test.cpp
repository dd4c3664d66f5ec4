// Projections onto ellipses and arcs checked against dense sampling of the curve, and the
// measures built on them.
#include <gtest/gtest.h>

#include <cmath>

#include "planar_test_support.h"
#include "planekit.h"
#include "splinecore.h"

using namespace planekit_test;

namespace {

// The length of `axis` is the major radius and `ratio` scales it to the minor one: length 4 with
// ratio 0.25 gives semi-axes 4 and 1.
GEllipse2d Ellipse(tagGPosition2d c, tagGVector2d axis, double ratio, unsigned char orientation = 1)
{
    GEllipse2d e{};
    e.center = c;
    e.majorAxis = axis;
    e.minorMajorRatio = ratio;
    e.orientation = orientation;
    return e;
}

// The smallest distance from p to the ellipse over a dense sample of its parameter.
double SampledDistance(const GEllipse2d& e, const tagGPosition2d& p)
{
    // Larger than any distance in these tests, so the first sample replaces it.
    double best = 1e300;
    // On the ellipse used below a step is at most about 3 * 2pi / 200000, or 9.4e-5. Distance is
    // flat at its minimum, so the error shrinks with the square of the step. The loop stops before
    // n because 2pi repeats the point at 0.
    const int n = 200000;
    for (int i = 0; i < n; ++i)
        best = std::fmin(best, Dist(OnEllipse(e, kTwoPi * i / n), p));
    return best;
}

// No foot is stored with a case, since the expected distance comes from sampling the curve.
struct ProjectionCase {
    const char* why;
    tagGPosition2d p;
};
void PrintTo(const ProjectionCase& c, std::ostream* os)
{
    *os << c.why;
}

class EllipseProjection : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(EllipseProjection, FootIsOnTheEllipseAndAsNearAsDenseSampling)
{
    // A turned ellipse, semi-axes 3 and 1.2.
    const GEllipse2d e = Ellipse(P(1.0, -2.0), V(3.0 * std::cos(0.4), 3.0 * std::sin(0.4)), 0.4);
    const tagGPosition2d p = GetParam().p;
    double t = 0.0;
    tagGPosition2d foot{};
    long st = kDirty;
    ZKProjectPointOntoEllipEllipse2d(&p, &e, &t, &foot, &st);
    ASSERT_EQ(st, ZK_OK);
    // Foot and parameter are separate outputs; tying them together here lets the distance check
    // below vouch for both.
    EXPECT_TRUE(Near(foot, OnEllipse(e, t), 1e-12)) << "foot is the point at t";
    // Distances are compared because they need no known foot. A normal that meets the ellipse at a
    // farther point would satisfy the tangent condition but fail here.
    EXPECT_NEAR(Dist(foot, p), SampledDistance(e, p), 1e-6);

    // This service hands back no parameter, so it is held to the foot of the first one.
    tagGPosition2d foot2{};
    ZKProjectPointOnEllipse2d(&p, &e, &foot2, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(foot, foot2, 1e-12));
}

// A point inside an ellipse can have up to four normals to it, so the inside cases test the choice
// of the nearest and not just the finding of one.
INSTANTIATE_TEST_SUITE_P(Points, EllipseProjection,
                         ::testing::Values(ProjectionCase{"far outside", P(9.0, 4.0)},
                                           ProjectionCase{"just outside", P(4.2, -0.5)},
                                           ProjectionCase{"inside near the major axis", P(2.0, -1.3)},
                                           ProjectionCase{"inside off the axes", P(0.3, -1.5)},
                                           ProjectionCase{"on the far side", P(-2.5, -3.0)}),
                         [](const ::testing::TestParamInfo<ProjectionCase>& i) { return Why(i); });

TEST(EllipseProjectionEdges, CentreGoesToAMinorAxisEndAndAPointOnTheEllipseStays)
{
    // The semi-axes are 4 and 1, so (0, 1) and (0, -1) are equally near to the centre. Either is
    // accepted, hence the absolute value below.
    const GEllipse2d flat = Ellipse(P(0.0, 0.0), V(4.0, 0.0), 0.25);
    const tagGPosition2d centre = P(0.0, 0.0);
    double t = 0.0;
    tagGPosition2d foot{};
    long st = kDirty;
    ZKProjectPointOntoEllipEllipse2d(&centre, &flat, &t, &foot, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(std::fabs(foot.y), 1.0, 1e-9);
    EXPECT_NEAR(foot.x, 0.0, 1e-9);

    // Here the distance is zero and the line from the foot to the point has no direction, yet the
    // point must come back unmoved.
    const tagGPosition2d on = OnEllipse(flat, 2.0);
    ZKProjectPointOntoEllipEllipse2d(&on, &flat, &t, &foot, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(foot, on, 1e-9));
}

TEST(ArcProjection, EndsAndRanges)
{
    // Elliptic arc over the first quadrant.
    GArc2d arc{P(0.0, 0.0), V(2.0, 0.0), 0.5, 1, 0.0, 0.5 * kPi};
    // The offsets below are fractions of the library's own tolerance, so the test follows that
    // setting.
    const double tol = GetDistanceTolerance();
    tagGPosition2d foot{};
    long st = kDirty;

    const tagGPosition2d inside = P(1.5, 1.0);
    ZKProjectPointOnArc2d(&inside, &arc, &foot, &st);
    EXPECT_EQ(st, ZK_OK);

    // The foot lands just before the start on the ellipse, within the tolerance of the start.
    const tagGPosition2d nearStart = OnEllipse(arc, -0.1 * tol);
    ZKProjectPointOnArc2d(&nearStart, &arc, &foot, &st);
    EXPECT_EQ(st, ZK_OK) << "a foot within tolerance of an end is accepted";
    // The parameter slack must lie between the two offsets tried here: 0.1 * tol is refused and
    // 0.001 * tol is accepted.
    ZKProjectPointOnExtArc2d(&nearStart, &arc, 0, &foot, &st);
    EXPECT_EQ(st, ZK_NO_SOLUTION) << "without the end-point acceptance only the parameter slack counts";
    const tagGPosition2d withinSlack = OnEllipse(arc, -0.001 * tol);
    ZKProjectPointOnExtArc2d(&withinSlack, &arc, 0, &foot, &st);
    EXPECT_EQ(st, ZK_OK) << "within the parameter slack";

    // The nearest point of the ellipse is in the fourth quadrant. The projection reports no
    // solution and does not fall back to the nearer end of the arc.
    const tagGPosition2d below = P(1.0, -3.0);
    ZKProjectPointOnArc2d(&below, &arc, &foot, &st);
    EXPECT_EQ(st, ZK_NO_SOLUTION);
    ZKProjectPointOnExtArc2d(&below, &arc, 1, &foot, &st);
    EXPECT_EQ(st, ZK_OK) << "extended: the whole ellipse";
    EXPECT_LT(foot.y, 0.0);

    // A circular arc: the radial projection.
    GArc2d circ{P(1.0, 1.0), V(1.0, 0.0), 1.0, 1, 0.0, kPi};
    // Seen from the centre (1, 1) the point lies at 45 degrees, so each coordinate of the foot is
    // 1 plus the radius times sqrt(0.5).
    const tagGPosition2d q = P(3.0, 3.0);
    ZKProjectPointOnArc2d(&q, &circ, &foot, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(foot, P(1.0 + std::sqrt(0.5), 1.0 + std::sqrt(0.5))));
    // Straight below the centre is angle 3pi/2, outside the arc's 0 to pi; the extended call then
    // reaches (1, 0) on the full circle.
    const tagGPosition2d under = P(1.0, -3.0);
    ZKProjectPointOnArc2d(&under, &circ, &foot, &st);
    EXPECT_EQ(st, ZK_NO_SOLUTION);
    ZKProjectPointOnExtArc2d(&under, &circ, 1, &foot, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(foot, P(1.0, 0.0)));
}

TEST(PhysicalAngle, PolarAngleBecomesTheParameterOfTheSamePoint)
{
    const GEllipse2d e = Ellipse(P(0.0, 0.0), V(2.0, 0.0), 0.5);
    // The parameters visit all four quadrants. Here tan(polar) = 0.5 * tan(t), and a tangent alone
    // can't tell opposite quadrants apart, so the conversion has to keep track of them.
    for (double t : {0.3, 1.2, 2.0, 3.5, 4.4, 5.9}) {
        const tagGPosition2d p = OnEllipse(e, t);
        double polar = std::atan2(p.y, p.x);
        // atan2 answers from -pi to pi, while the angles compared here run from 0 to 2pi.
        if (polar < 0.0)
            polar += kTwoPi;
        double back = 0.0, forth = 0.0;
        long st = kDirty;
        ZKPhysicalAngleToParamAngle(0.0, 0.5, polar, 1, &back, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_NEAR(back, t, 1e-12) << "polar " << polar;
        ZKPhysicalAngleToParamAngle(0.0, 0.5, t, 0, &forth, &st);
        EXPECT_NEAR(forth, polar, 1e-12);
        // The same direction given as a negative angle is converted, not returned unchanged.
        double negative = 0.0;
        ZKPhysicalAngleToParamAngle(0.0, 0.5, polar - kTwoPi, 1, &negative, &st);
        EXPECT_NEAR(negative, t, 1e-12) << "polar " << polar - kTwoPi;
    }
    double r = 0.0;
    long st = kDirty;
    // At a right angle the tangent has no finite value, and the angle is its own parameter
    // whatever the ratio; exact equality is asked for.
    for (double ratio : {0.1, 0.5, 3.0}) {
        ZKPhysicalAngleToParamAngle(0.0, ratio, 0.5 * kPi, 1, &r, &st);
        EXPECT_EQ(r, 0.5 * kPi);
    }
    ZKPhysicalAngleToParamAngle(0.0, 1.0, 2.5, 0, &r, &st);
    EXPECT_NEAR(r, 2.5, 1e-14);
}

TEST(CurveMeasures, EllipseArcLengthAndDistanceToATypedCurve)
{
    const GEllipse2d circle = Ellipse(P(0.0, 0.0), V(2.0, 0.0), 1.0);
    // The third point lies on the shorter way from a to b, of length pi; the other way round would
    // measure 3pi.
    const tagGPosition2d a = P(2.0, 0.0), b = P(0.0, 2.0), m = P(std::sqrt(2.0), std::sqrt(2.0));
    double len = -1.0;
    long st = kDirty;
    // Counted before the measuring calls and compared at the end, so a block one of them leaves
    // behind shows up.
    const long heap = BSHeapOutstanding();
    ZKArcLenEllipse2d(&circle, &a, &b, &m, &len, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_NEAR(len, kPi, 1e-6) << "a quarter of a circle of radius 2";
    // Coinciding points mean no length, not the full circumference of 4pi.
    ZKArcLenEllipse2d(&circle, &a, &a, &a, &len, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(len, 0.0);

    // The segment runs from (0, 0) to (4, 0). From (7, 4) its end is 3 across and 4 down, distance
    // 5, whereas the unbounded line would be only 4 away.
    GLine2d line{P(0.0, 0.0), U(1.0, 0.0), 0.0, 4.0};
    // The typed curve just points at `line`, which therefore has to outlive it.
    GTypedCurve2d tc{&line, GEOM_LINE2D};
    const tagGPosition2d p = P(2.0, 3.0), beyond = P(7.0, 4.0);
    double d = 0.0;
    ZKMinDistPtTCv2d(&tc, &p, &d, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_NEAR(d, 3.0, 1e-9);
    ZKMinDistPtTCv2d(&tc, &beyond, &d, &st);
    EXPECT_NEAR(d, 5.0, 1e-9) << "the nearest point is the end";
    EXPECT_EQ(BSHeapOutstanding(), heap) << "library records released";
}

}  // namespace
