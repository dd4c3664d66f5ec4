// Arc construction: sweep and seam rules for both orientations, the circle-centre services and
// every constructor on known geometry (its end points lie on the arc, in its sense).
#include "planar_test_support.h"

using namespace planekit_test;

namespace {

// The arc starts at `start`, ends at `end` and passes through `through` (on its sweep).
void ExpectArcThrough(const GArc2d& arc, tagGPosition2d start, tagGPosition2d end, tagGPosition2d through,
                      const char* why)
{
    // The angles count from arc.majorAxis, whose direction is the constructor's choice, so the
    // ends are compared as points and not as angle values.
    EXPECT_TRUE(Near(OnEllipse(arc, arc.startAngle), start, 1e-7)) << why << ": start";
    EXPECT_TRUE(Near(OnEllipse(arc, arc.endAngle), end, 1e-7)) << why << ": end";
    double t = 0;
    long status = kDirty;
    // This is the whole curve without its angle limits, so a parameter can be found for `through`
    // wherever it lies; the range test below then decides the side.
    const GEllipse2d e{arc.center, arc.majorAxis, arc.minorMajorRatio, arc.orientation};
    ZKEllipseGetParameterFromPosition2d(&e, &through, &t, &status);
    const double angles[2] = {arc.startAngle, arc.endAngle};
    long in = 0;
    // The two ends can't tell an arc from its complement: both halves of the unit circle join (1,
    // 0) and (-1, 0). The parameter of `through` settles it. With the axis along x, (0, 1) has
    // parameter pi/2, which lies in a counter-clockwise sweep from 0 to pi, while (0, -1) has
    // 3pi/2, which does not.
    ZKArcIsParameterInRange2d(angles, arc.orientation, t, 1e-9, &in, &status);
    EXPECT_EQ(in, 1) << why << ": passes through the given side";
    // Both limits of 0 to 2pi are allowed, because the seam is written as either one depending on
    // the sense.
    EXPECT_GE(arc.startAngle, 0.0) << why;
    EXPECT_LE(arc.startAngle, kTwoPi) << why;
    EXPECT_GE(arc.endAngle, 0.0) << why;
    EXPECT_LE(arc.endAngle, kTwoPi) << why;
}

}  // namespace

// Angles are in radians; orientation 1 is counter-clockwise and 0 clockwise. `sweep` is the
// expected size of the turn and carries no sign for the sense.
struct SweepCase {
    unsigned char orientation;
    double start, end, sweep;
    const char* why;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// SweepCase; otherwise a failing case is printed as raw bytes.
void PrintTo(const SweepCase& c, std::ostream* os)
{
    *os << c.why;
}

class SweepFromAngles : public ::testing::TestWithParam<SweepCase> {};

TEST_P(SweepFromAngles, NeverNegative)
{
    const SweepCase& c = GetParam();
    // The start value of -1 is outside the table's range of 0 to 2pi, so a call that writes
    // nothing fails.
    double sweep = -1;
    long status = kDirty;
    ZKCalcSweepFromAngle2d(c.orientation, c.start, c.end, &sweep, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_NEAR(sweep, c.sweep, 1e-12);
}

// Counter-clockwise from 3pi/2 to pi/2 the difference is -pi, and adding a turn gives pi. Equal
// angles give 0 away from the seam, but at 0 a counter-clockwise end or a clockwise start stands
// for 2pi, so the same equality there means a full turn.
INSTANTIATE_TEST_SUITE_P(
    Table, SweepFromAngles,
    ::testing::Values(SweepCase{1, 0.0, 0.0, kTwoPi, "ccw end 0 counts as a full turn"},
                      SweepCase{0, 0.0, 0.0, kTwoPi, "cw start 0 counts as a full turn"},
                      SweepCase{1, kPi / 2, kPi / 2, 0.0, "equal angles inside"},
                      SweepCase{1, 0.0, kTwoPi, kTwoPi, "ccw full"}, SweepCase{0, kTwoPi, 0.0, kTwoPi, "cw full"},
                      SweepCase{0, 0.0, kTwoPi, kTwoPi, "cw written 0 to 2pi is still a full turn"},
                      SweepCase{1, kTwoPi, 0.0, kTwoPi, "ccw written 2pi to 0 is still a full turn"},
                      SweepCase{1, 3 * kPi / 2, kPi / 2, kPi, "ccw across the seam"},
                      SweepCase{0, kPi / 2, 3 * kPi / 2, kPi, "cw across the seam"},
                      SweepCase{0, kPi / 2, 0.0, kPi / 2, "cw quarter to the seam"}),
    Why<SweepCase>);

TEST(ArcAngles, AngleFromSweepBothSensesAndLimits)
{
    double end = 0;
    long status = kDirty;
    // Clockwise the sweep is subtracted: 0.5 - 1.0 = -0.5, which a full turn brings back into
    // range as about 5.783.
    ZKCalcAngleFromSweep2d(0, 0.5, 1.0, &end, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_NEAR(end, kTwoPi - 0.5, 1e-12);
    // Counter-clockwise the sweep is added: 5 + 2 = 7 passes 2pi, so one turn comes off and about
    // 0.717 is left.
    ZKCalcAngleFromSweep2d(1, 5.0, 2.0, &end, &status);
    EXPECT_NEAR(end, 7.0 - kTwoPi, 1e-12);
    // A sweep of a full turn or of zero would put the end back on the start, where the two angles
    // no longer tell one from the other, so both are refused.
    ZKCalcAngleFromSweep2d(1, 0.0, kTwoPi, &end, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
    ZKCalcAngleFromSweep2d(1, 0.0, 0.0, &end, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
}

TEST(ArcAngles, CheckParameterWritesTheSeamByOrientation)
{
    // Both ends lie 1e-11 from the seam, on the sides that make the arc look like a sweep of
    // 2e-11. Written as 0 and 2pi it is the full circle.
    GArc2d ccw{P(0, 0), V(1, 0), 1.0, 1, kTwoPi - 1e-11, 1e-11};
    long status = kDirty;
    ZKArcCheckParameter2d(&ccw, &status);
    // The comparison is exact: the angle must be replaced by the seam value itself, not merely
    // moved closer to it.
    EXPECT_EQ(ccw.startAngle, 0.0);
    EXPECT_EQ(ccw.endAngle, kTwoPi);
    // Clockwise the roles swap: the start takes 2pi and the end takes 0, so that the angle still
    // falls along the arc.
    GArc2d cw{P(0, 0), V(1, 0), 1.0, 0, 1e-11, kTwoPi - 1e-11};
    ZKArcCheckParameter2d(&cw, &status);
    EXPECT_EQ(cw.startAngle, kTwoPi);
    EXPECT_EQ(cw.endAngle, 0.0);
}

TEST(ArcAngles, StartAngleFromAxisShortcutsAndGuards)
{
    const tagGPosition2d centre = P(0, 0), below = P(0, -2), end = P(2, 0);
    const long nothing[3] = {0, 0, 0};
    tagGVector2d major{};
    double s = -1, e = -1;
    long status = kDirty;
    ZKStAngEndAngMaj2d(&below, &end, &centre, 1, nothing, &major, &s, &e, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_DOUBLE_EQ(s, 1.5 * kPi);
    // The end at (2, 0) has polar angle 0; written as 2pi it stays above the start, and 2pi -
    // 3pi/2 gives the quarter turn directly.
    EXPECT_NEAR(e, kTwoPi, 1e-12) << "a ccw end on the seam is written 2pi";
    // The axis has the radius as its length and points along x although the start lies on the
    // negative y side, which is why the start angle is 3pi/2 and not 0.
    EXPECT_TRUE(Near(major, V(2, 0)));
    const tagGPosition2d right = P(2, 0), top = P(0, 2);
    ZKStAngEndAngMaj2d(&right, &top, &centre, 0, nothing, &major, &s, &e, &status);
    EXPECT_EQ(s, kTwoPi) << "a cw start on the seam is written 2pi";
    // Start on the centre: no radius, no angle.
    ZKStAngEndAngMaj2d(&centre, &top, &centre, 1, nothing, &major, &s, &e, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
    // With the start equal to the end the sweep could be nothing or a whole turn, so the pair is
    // refused.
    ZKStAngEndAngMaj2d(&top, &top, &centre, 1, nothing, &major, &s, &e, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
}

TEST(CircleServices, CentreOfThreePoints)
{
    // The points lie at angles 0, pi/2 and pi on the circle of radius 2 about (1, 2), so this
    // order runs counter-clockwise.
    const tagGPosition2d a = P(3, 2), b = P(1, 4), c = P(-1, 2);
    tagGPosition2d centre{};
    unsigned char orientation = 9;
    long status = kDirty;
    ZKCircleCenter2d(&a, &b, &c, &centre, &orientation, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(centre, P(1, 2)));
    EXPECT_EQ(orientation, 1);
    // Reversing the order leaves the circle as it was and flips only the orientation.
    ZKCircleCenter2d(&c, &b, &a, &centre, &orientation, &status);
    EXPECT_EQ(orientation, 0);
    const tagGPosition2d d = P(5, 2);
    ZKCircleCenter2d(&a, &c, &d, &centre, &orientation, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG) << "collinear points have no circle";
}

TEST(CircleServices, CentresByTwoPointsAndRadius)
{
    // The half chord is 3 and the radius 5, so the centres lie sqrt(25 - 9) = 4 above and below
    // the chord's midpoint.
    const tagGPosition2d p1 = P(-3, 0), p2 = P(3, 0), up = P(0, 10), down = P(0, -10);
    tagGPosition2d centres[2];
    long side = -1;
    long status = kDirty;
    ZKCentersCircleBy2PtsRad2d(&p1, &p2, 5.0, &up, centres, &side, &status);
    EXPECT_EQ(status, ZK_OK);
    // The order of the two centres is left open; callers must pick one through the side index.
    EXPECT_NEAR(Dist(centres[0], p1), 5.0, kEps);
    EXPECT_NEAR(Dist(centres[1], p2), 5.0, kEps);
    EXPECT_GT(centres[side].y, 0.0) << "sideIndex names the centre on the side point's side";
    ZKCentersCircleBy2PtsRad2d(&p1, &p2, 5.0, &down, centres, &side, &status);
    EXPECT_LT(centres[side].y, 0.0);
    // Here 2 squared less 3 squared is -5, so no centre is at distance 2 from both points.
    ZKCentersCircleBy2PtsRad2d(&p1, &p2, 2.0, &up, centres, &side, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG) << "a radius below half the chord has no circle";
    // Coinciding points give the chord no direction, and the circles through them have no single
    // pair of centres.
    ZKCentersCircleBy2PtsRad2d(&p1, &p1, 2.0, &up, centres, &side, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);

    tagGPosition2d centre{};
    // The refused call comes first, so the ZK_OK expected afterwards has to be written by the
    // second call.
    ZKCenterArcBy2PtsRad2d(&p1, &p2, 2.0, &up, &centre, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
    ZKCenterArcBy2PtsRad2d(&p1, &p2, 5.0, &up, &centre, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_NEAR(Dist(centre, p1), 5.0, kEps);
}

TEST(ArcConstructors, ByCentreStartEnd)
{
    const tagGPosition2d c = P(0, 0), s = P(2, 0), e = P(0, 2);
    GArc2d arc{};
    long status = kDirty;
    ZKArcByCtrStEnd2d(&c, &s, &e, &arc, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(arc.orientation, 1);
    EXPECT_NEAR(arc.startAngle, 0.0, 1e-12);
    EXPECT_NEAR(arc.endAngle, kPi / 2, 1e-12);
    // The length of the axis carries the radius, here 2, as the arc record has no radius field of
    // its own.
    EXPECT_TRUE(Near(arc.majorAxis, V(2, 0)));
    ZKArcByCtrStEnd2d(&c, &s, &s, &arc, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
}

TEST(ArcConstructors, ThroughAPointInEitherSense)
{
    // Both arcs share the unit circle and the same ends; the third point alone decides the half
    // and with it the orientation.
    const tagGPosition2d s = P(1, 0), e = P(-1, 0), top = P(0, 1), bottom = P(0, -1);
    GArc2d arc{};
    long status = kDirty;
    ZKArcByStEndPtOn2d(&s, &e, &top, &arc, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(arc.orientation, 1);
    ExpectArcThrough(arc, s, e, top, "upper half");
    ZKArcByStEndPtOn2d(&s, &e, &bottom, &arc, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(arc.orientation, 0);
    ExpectArcThrough(arc, s, e, bottom, "lower half");
}

TEST(ArcConstructors, ByRadiusAndDirectionPoint)
{
    // The direction points lie 3 from the centre, off the circle, so they can only choose a side.
    // The chord equals the diameter, so both semicircles have the same centre and nothing but that
    // choice separates them.
    const tagGPosition2d s = P(1, 0), e = P(-1, 0), top = P(0, 3), bottom = P(0, -3);
    GArc2d arc{};
    long status = kDirty;
    ZKArcByStEndRadDir2d(&s, 1.0, &e, &top, &arc, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(arc.center, P(0, 0)));
    ExpectArcThrough(arc, s, e, P(0, 1), "semicircle following the direction point up");
    ZKArcByStEndRadDir2d(&s, 1.0, &e, &bottom, &arc, &status);
    ExpectArcThrough(arc, s, e, P(0, -1), "semicircle following the direction point down");

    // With half chord 1 and radius 2 the centre is sqrt(3) from the chord. A bulge below puts it
    // at (1, sqrt(3)), and the lowest point of the arc is at y = sqrt(3) - 2, about -0.268.
    const tagGPosition2d p = P(0, 0), q = P(2, 0), bulge = P(1, -1);
    ZKArcByStEndRadDir2d(&p, 2.0, &q, &bulge, &arc, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_NEAR(Dist(arc.center, p), 2.0, 1e-9);
    EXPECT_GT(arc.center.y, 0.0) << "the direction point lies on the convex side";
    ExpectArcThrough(arc, p, q, P(1, std::sqrt(3.0) - 2.0), "minor arc through the bulge");

    ZKArcByStEndRadDir2d(&p, 0.5, &q, &bulge, &arc, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG) << "chord above the diameter";
}

TEST(ArcConstructors, ByStartAngleAndSweeps)
{
    const tagGPosition2d s = P(1, 0), e = P(0, 1);
    GArc2d arc{};
    long status = kDirty;
    // A start angle of 0 puts the centre at (1 - r, 0). Equal distance to (0, 1) needs (1 - r)^2 +
    // 1 = r^2, so r = 1 and the centre is the origin.
    ZKArcByStEndStAng2d(&s, &e, 0.0, &arc, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(arc.center, P(0, 0)));
    EXPECT_NEAR(arc.endAngle, kPi / 2, 1e-9);

    ZKArcByStEndRadStAng2d(&s, &e, 1.0, 0.0, &arc, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_NEAR(arc.majorAxis.x, 1.0, kEps);

    ZKArcByStEndStAngSwAng2d(&s, &e, 0.0, kPi / 2, &arc, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(arc.center, P(0, 0)));
    EXPECT_NEAR(arc.endAngle, kPi / 2, 1e-12);
    // A full turn returns to its start, which contradicts two different end points.
    ZKArcByStEndStAngSwAng2d(&s, &e, 0.0, kTwoPi, &arc, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);

    const tagGPosition2d far = P(2, 2);
    // The radius follows from chord and sweep: 0.7071 / sin(pi/4) = 1. The far point then picks
    // which of the two mirrored centres is used.
    ZKArcByStEndSwAngDir2d(&s, &e, kPi / 2, &far, &arc, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(arc.center, P(0, 0), 1e-9));
    ExpectArcThrough(arc, s, e, P(std::sqrt(0.5), std::sqrt(0.5)), "quarter bulging to the far point");
    ZKArcByStEndSwAngDir2d(&s, &e, 0.0, &far, &arc, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);

    // Three quarters the long way round, clockwise through the far side.
    const tagGPosition2d behind = P(-1, -1);
    // Again 0.7071 / sin(3pi/4) = 1, but past half a turn the centre lies on the same side of the
    // chord as the bulge.
    ZKArcByStEndSwAngDir2d(&s, &e, 1.5 * kPi, &behind, &arc, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(arc.orientation, 0);
    EXPECT_TRUE(Near(arc.center, P(0, 0), 1e-9));
    ExpectArcThrough(arc, s, e, P(-std::sqrt(0.5), -std::sqrt(0.5)), "major arc bulging to the point behind");
    double sweep = 0;
    ZKArcGetSweepAngle2d(&arc, &sweep, &status);
    EXPECT_NEAR(sweep, 1.5 * kPi, 1e-9);
}

TEST(ArcConstructors, TangentToALine)
{
    // The centre lies on the normal at touch, at (0, r). Its distance to (2, 2) gives 4 + (2 -
    // r)^2 = r^2, so r = 2.
    const GLine2d tangent{P(0, 0), U(1, 0), 0.0, 1.0};
    const tagGPosition2d touch = P(0, 0), end = P(2, 2);
    GArc2d arc{};
    long status = kDirty;
    ZKArcByTanLnTanPtEnd2d(&tangent, &touch, &end, &arc, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(arc.center, P(0, 2)));
    EXPECT_EQ(arc.orientation, 1) << "leaves touch along the line's direction";
    EXPECT_TRUE(Near(OnEllipse(arc, arc.startAngle), touch));
    EXPECT_TRUE(Near(OnEllipse(arc, arc.endAngle), end));

    // The caller supplies the arrays: four poles, and four plus order 4 gives eight knots.
    tagGPosition2d poles[4];
    double knots[8];
    GBspCurve2d curve{};
    curve.pPoles = poles;
    curve.pKnots = knots;
    ZKCurveByTanLnTanPtEnd2d(&tangent, &touch, &end, &curve, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(curve.order, 4);
    EXPECT_EQ(curve.numPoles, 4u);
    EXPECT_EQ(curve.numKnots, 8u);
    EXPECT_EQ(curve.pWeights, nullptr);
    EXPECT_TRUE(Near(poles[0], touch));
    EXPECT_TRUE(Near(poles[3], end));
    // A curve clamped at its start leaves the first pole towards the second, so a second pole on
    // the line at positive x fixes both the tangency and its sense.
    EXPECT_NEAR(poles[1].y, 0.0, kEps) << "the first leg follows the line";
    EXPECT_GT(poles[1].x, 0.0);
    ZKCurveByTanLnTanPtEnd2d(&tangent, &touch, &touch, &curve, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
}
