/*
 * Checks the conversion of conics to rational quadratic B-spline records against the exact ellipse
 * formula. A table of frames and sweeps goes through BSConicToCurve, and each resulting curve is
 * sampled along its whole range, then compared with the analytic end points and start tangent.
 * Separate tests cover end points given by the caller, input that must be refused, and the full
 * circle built by BSCircleCenterRadius. Where a curve is read back, the status is asserted first,
 * so a failed conversion stops the test before stale poles are compared.
 */
#include "conic_test_support.h"
#include "heap_fixture.h"

#include <vector>

namespace {

using namespace conictest;

struct ArcCase {
    Frame f;
    double start, sweep;
    long poles;
    const char* why;
};
void PrintTo(const ArcCase& c, std::ostream* os)
{
    *os << c.why;
}

class ConicToCurve : public HeapCheckedTest, public ::testing::WithParamInterface<ArcCase> {};

TEST_P(ConicToCurve, EveryPointLiesOnTheEllipseAndTheEndsAreTheArcs)
{
    const ArcCase& k = GetParam();
    Owned curve(3, 9, 1);
    double major[3], minor[3];
    for (int d = 0; d < 3; ++d) {
        // The conversion takes the ends of the semi-axes as points, not as vectors, so the centre
        // is added: kEllipse's major end is (1, 2, 0) + (3, 0, 0) = (4, 2, 0).
        major[d] = k.f.c[d] + k.f.a[d];
        minor[d] = k.f.c[d] + k.f.b[d];
    }
    int16_t kind = -1;
    long rc = -1;
    BSConicToCurve(k.f.c, major, minor, k.start, k.sweep, 0, 0, 0, nullptr, nullptr, nullptr, &kind, curve.get(), &rc);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(curve->numPoles, k.poles);
    EXPECT_EQ(curve->numKnots, k.poles + 3);
    EXPECT_EQ(curve->rational, 1);
    // For order 3 the curve is defined from knots[2] to knots[numPoles]; with 9 poles and 12 knots
    // that is knots[2] to knots[9].
    double u0 = curve->knots[2], u1 = curve->knots[curve->numPoles];
    for (int i = 0; i <= 200; ++i) {
        double u = u0 + (u1 - u0) * i / 200.0, p[6];
        Eval(curve.get(), u, p);
        ASSERT_LT(OffEllipse(k.f, p), 1e-12) << "u = " << u;
    }
    double s[6], e[6], ps[3], pe[3];
    Eval(curve.get(), u0, s);
    Eval(curve.get(), u1, e);
    PointAt(k.f, k.start, ps);
    PointAt(k.f, k.start + k.sweep, pe);
    for (int d = 0; d < 3; ++d) {
        EXPECT_NEAR(s[d], ps[d], 1e-12);
        EXPECT_NEAR(e[d], pe[d], 1e-12);
    }
    // The curve runs the way the parameter grows: its start tangent is the ellipse's.
    double tangent[3];
    for (int d = 0; d < 3; ++d)
        tangent[d] = -k.f.a[d] * std::sin(k.start) + k.f.b[d] * std::cos(k.start);
    // Only the sign of the dot product counts, since the curve's parameter and the ellipse's angle
    // need not run at the same speed.
    EXPECT_GT(s[3] * tangent[0] + s[4] * tangent[1] + s[5] * tangent[2], 0.0);
    EXPECT_EQ(curve->closed, k.sweep >= 2 * kPi ? 1 : 0);
}

const Frame kEllipse{{1, 2, 0}, {3, 0, 0}, {0, 1.5, 0}};
// The semi-axes are perpendicular, 2 * -1.5 + 2 * 1.5 + 1 * 0 = 0, though the major one has a part
// along all three coordinates.
const Frame kTilted{{-4, 1, 7}, {2, 2, 1}, {-1.5, 1.5, 0}};
const Frame kClockwise{{0, 0, 0}, {2, 0, 0}, {0, -1, 0}};
// Quadratic pieces share their joints, so 9 poles make four pieces (2 * 4 + 1), even for the
// sliver. The tilted row ends at 2.0 + 6.0 = 8.0, beyond 2 pi, so end angles are passed on without
// wrapping.
INSTANTIATE_TEST_SUITE_P(Sweeps, ConicToCurve,
                         ::testing::Values(ArcCase{kEllipse, 0.0, 2 * kPi, 9, "whole ellipse"},
                                           ArcCase{kEllipse, 0.3, kPi / 2, 9, "a quarter turn, in four pieces too"},
                                           ArcCase{kEllipse, 0.3, kPi / 2 + 1e-6, 9, "just over a quarter"},
                                           ArcCase{kEllipse, 5.0, 1e-4, 9, "a sliver"},
                                           ArcCase{kEllipse, 1.0, 3.5, 9, "past a half turn, across the seam"},
                                           ArcCase{kTilted, 2.0, 6.0, 9, "tilted in space"},
                                           ArcCase{kClockwise, 4.0, 2.5, 9, "minor axis on the clockwise side"}));

TEST_F(HeapCheckedTest, ConicEndPointsAndFullTurnsAreExact)
{
    Owned curve(3, 9, 1);
    const double c[3] = {0, 0, 0}, a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, n[3] = {0, 0, 1};
    // With unit axes about the origin, these are the points at the angles 0.5 and 0.5 + 2.0 = 2.5,
    // where the arc below starts and ends.
    const double s[3] = {std::cos(0.5), std::sin(0.5), 0}, e[3] = {std::cos(2.5), std::sin(2.5), 0};
    int16_t kind = -1;
    long rc = -1;
    BSConicToCurve(c, a, b, 0.5, 2.0, 0, 0, 0, n, s, e, &kind, curve.get(), &rc);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(kind, BS_CONIC_CIRCLE);
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(curve->poles[d], s[d]) << "the caller's start is kept exactly";
        EXPECT_EQ(curve->poles[3 * (curve->numPoles - 1) + d], e[d]);
    }
    BSConicToCurve(c, a, b, 0.1, 2 * kPi, 0, 0, 0, nullptr, nullptr, nullptr, &kind, curve.get(), &rc);
    ASSERT_EQ(rc, BSSUCC);
    for (int d = 0; d < 3; ++d)
        EXPECT_EQ(curve->poles[d], curve->poles[24 + d]) << "a full turn closes exactly";
    EXPECT_EQ(curve->closed, 1);
}

TEST_F(HeapCheckedTest, ConicRefusesWhatIsNoArc)
{
    Owned curve(3, 9, 1), small(3, 5, 1), plain(3, 9, 0);
    const double c[3] = {0, 0, 0}, a[3] = {2, 0, 0}, b[3] = {0, 1, 0}, along[3] = {4, 0, 0};
    const double down[3] = {0, 0, -1}, far[3] = {5, 5, 0};
    int16_t kind = 0;
    // Each row spoils one thing about an otherwise good conic. A sweep of 7.0 exceeds 2 pi (about
    // 6.283), and 4.0 is about 2.55 quarter turns, hence three pieces and 2 * 3 + 1 = 7 poles
    // where small has room for 5.
    struct Case {
        const double *minor, *normal, *start;
        double sweep;
        ZDLbsp_curve* into;
        long rc;
        const char* why;
    } cases[] = {
        {along, nullptr, nullptr, 1.0, curve.get(), BSDEGENERATE, "parallel semi-axes"},
        {c, nullptr, nullptr, 1.0, curve.get(), BSDEGENERATE, "minor axis of no length"},
        {b, nullptr, nullptr, 0.0, curve.get(), BSINARG, "no sweep: equal angles are no full turn"},
        {b, nullptr, nullptr, -1.0, curve.get(), BSINARG, "negative sweep"},
        {b, nullptr, nullptr, 7.0, curve.get(), BSINARG, "more than a turn"},
        {b, down, nullptr, 1.0, curve.get(), BSINARG, "normal against the sense of the axes"},
        {b, nullptr, far, 1.0, curve.get(), BSINARG, "a start point off the arc"},
        {b, nullptr, nullptr, 4.0, small.get(), BSNOROOM, "three pieces need 7 poles"},
        {b, nullptr, nullptr, 1.0, plain.get(), BSNOROOM, "a record without weights"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        long rc = -1;
        // Read anew for each row because most rows share one record.
        long before = k.into->numPoles;
        BSConicToCurve(c, a, k.minor, 0.0, k.sweep, 0, 0, 0, k.normal, k.start, nullptr, &kind, k.into, &rc);
        EXPECT_EQ(rc, k.rc);
        EXPECT_EQ(k.into->numPoles, before) << "a refused conic writes nothing";
    }
}

TEST_F(HeapCheckedTest, CircleCenterRadiusIsAClosedSevenPoleCircle)
{
    // Seven poles make three quadratic pieces, and order 3 adds three to give the 10 knots
    // expected below.
    Owned circle(3, 7, 1);
    const double c[3] = {2, -1, 0.5};
    long rc = -1;
    BSCircleCenterRadius(&rc, 3.0, c, circle.get());
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(circle->numPoles, 7);
    EXPECT_EQ(circle->numKnots, 10);
    EXPECT_EQ(circle->closed, 1);
    for (int i = 0; i <= 90; ++i) {
        double p[6];
        Eval(circle.get(), i / 90.0, p);
        EXPECT_NEAR(std::hypot(p[0] - 2, p[1] + 1), 3.0, 1e-13);
        EXPECT_NEAR(p[2], 0.5, 1e-15);
    }
    double p[6];
    Eval(circle.get(), 0.0, p);
    // The circle starts at the centre's x plus the radius, 2 + 3 = 5, where a positive y
    // derivative means counter-clockwise.
    EXPECT_NEAR(p[0], 5.0, 1e-15);
    EXPECT_GT(p[4], 0.0) << "counter-clockwise about +z";
    BSCircleCenterRadius(&rc, 0.0, c, circle.get());
    EXPECT_EQ(rc, BSINARG);
}

}  // namespace
