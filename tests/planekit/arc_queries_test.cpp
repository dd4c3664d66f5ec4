// Arc queries and edits: the in-range rule at the seam for both senses, on-arc codes, ratios,
// range boxes, length and midpoint, and edits that keep the points.
#include "planar_test_support.h"

using namespace planekit_test;

namespace {

// The unit circle's first quadrant, counter-clockwise from (1, 0) to (0, 1). It is returned by
// value, so a test may change its copy freely.
GArc2d Quarter()
{
    return GArc2d{P(0, 0), V(1, 0), 1.0, 1, 0.0, kPi / 2};
}

}  // namespace

// `in` is the expected answer, 1 for inside and 0 for outside; `t` is the parameter asked about,
// in radians.
struct RangeCase {
    double start, end;
    unsigned char orientation;
    double t;
    long in;
    const char* why;
};
void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.why;
}

class ArcParameterRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ArcParameterRange, FollowsSenseAndSeam)
{
    const RangeCase& c = GetParam();
    // The service takes the limits as one array, start first. Swapping them would describe the
    // complement of the arc.
    const double angles[2] = {c.start, c.end};
    // `in` starts at -1, which is neither answer.
    long in = -1, status = kDirty;
    ZKArcIsParameterInRange2d(angles, c.orientation, c.t, 1e-6, &in, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(in, c.in);
}

// Counter-clockwise from 3pi/2 to pi/2 covers 3pi/2 to 2pi and then 0 to pi/2, so both spellings
// of the seam are inside and pi is not. Clockwise from pi/2 to 3pi/2 covers the same points the
// other way, so 0.1 is inside. The -0.5e-6 case relies on the tolerance of 1e-6.
INSTANTIATE_TEST_SUITE_P(
    Table, ArcParameterRange,
    ::testing::Values(RangeCase{1.5 * kPi, kPi / 2, 1, 0.0, 1, "ccw wrapping accepts 0"},
                      RangeCase{1.5 * kPi, kPi / 2, 1, kTwoPi, 1, "ccw wrapping accepts 2pi"},
                      RangeCase{1.5 * kPi, kPi / 2, 1, kPi, 0, "ccw wrapping refuses pi"},
                      RangeCase{0.0, kPi / 2, 1, kTwoPi, 1, "seam touching ccw arc accepts 2pi"},
                      RangeCase{0.0, kPi / 2, 1, -0.5e-6, 1, "just before the start within tolerance"},
                      RangeCase{0.0, kPi / 2, 1, kPi, 0, "outside"},
                      RangeCase{kPi / 2, 1.5 * kPi, 0, kPi, 0, "cw wrapping refuses the ccw side"},
                      RangeCase{kPi / 2, 1.5 * kPi, 0, 0.1, 1, "cw wrapping accepts across the seam"},
                      RangeCase{kPi, 0.0, 0, kPi / 2, 1, "cw to the seam"},
                      RangeCase{kPi, 0.0, 0, 1.5 * kPi, 0, "cw to the seam refuses the other half"}),
    Why<RangeCase>);

TEST(ArcQueries, PositionCodes)
{
    const GArc2d arc = Quarter();
    // The sign of the code tells whether the point is on the circle and its size whether the angle
    // is in range: 1 is both, -1 in range but off the circle, 2 on the circle but out of range, -2
    // neither.
    struct Case {
        tagGPosition2d p;
        long code;
        const char* why;
    } cases[] = {{P(std::sqrt(0.5), std::sqrt(0.5)), 1, "on the arc"},
                 {P(0.5, 0.5), -1, "inside the range, off the circle"},
                 {P(std::cos(kPi / 2 + 0.01), std::sin(kPi / 2 + 0.01)), 2, "on the circle just beyond the end"},
                 {P(-2, -2), -2, "neither"}};
    for (const Case& c : cases) {
        double t = 0;
        tagGPosition2d foot{};
        // The code starts at 0, which is none of the four answers.
        long code = 0, status = kDirty;
        ZKArcIsPositionOnArc2d(&arc, &c.p, &t, &foot, &code, &status);
        EXPECT_EQ(status, ZK_OK) << c.why;
        EXPECT_EQ(code, c.code) << c.why;
    }
}

TEST(ArcQueries, RatioAndParameter)
{
    const GArc2d arc = Quarter();
    double ratio = -1, t = -1;
    long status = kDirty;
    // Reducing this small negative angle by a full turn would give nearly 2pi, and on a quarter
    // arc a ratio near 4, so the start has to be recognised before any wrapping.
    ZKArcGetRatioFromParameter2d(&arc, -0.1 * GetRelativeTolerance(), &ratio, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(ratio, 0.0) << "just before the start is the start, not nearly a full turn";
    ZKArcGetRatioFromParameter2d(&arc, kPi / 4, &ratio, &status);
    EXPECT_NEAR(ratio, 0.5, 1e-12);
    ZKArcGetParameterFromRatio2d(&arc, 0.5, &t, &status);
    EXPECT_NEAR(t, kPi / 4, 1e-12);
    // Ratios run from 0 to 1; a larger one is refused and not carried on past the end.
    ZKArcGetParameterFromRatio2d(&arc, 1.5, &t, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
    const GArc2d cw{P(0, 0), V(1, 0), 1.0, 0, kPi / 2, 0.0};
    // The ratio counts from the start in the arc's own sense: going down from pi/2 to pi/8 covers
    // 3pi/8 of pi/2, which is 0.75.
    ZKArcGetRatioFromParameter2d(&cw, kPi / 8, &ratio, &status);
    EXPECT_NEAR(ratio, 0.75, 1e-12);
    GArc2d none = Quarter();
    // With equal angles the ratio has no sweep to be measured against. This is reported as
    // ZK_LIBRARY_ERROR, a different code from the one for a bad ratio.
    none.endAngle = none.startAngle;
    ZKArcGetRatioFromParameter2d(&none, 0.3, &ratio, &status);
    EXPECT_EQ(status, ZK_LIBRARY_ERROR);
    tagGPosition2d p{};
    ZKArcGetPositionFromRatio2d(&cw, 0.5, &p, &status);
    EXPECT_TRUE(Near(p, P(std::sqrt(0.5), std::sqrt(0.5))));
}

TEST(ArcQueries, LengthAndMidpoint)
{
    // Radius 2 times a quarter turn gives a length of pi, and the middle lies at angle pi/4.
    GArc2d arc{P(0, 0), V(2, 0), 1.0, 1, 0.0, kPi / 2};
    double length = 0;
    long status = kDirty;
    ZKArcGetLength2d(&arc, &length, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_NEAR(length, kPi, 1e-12);
    tagGPosition2d mid{};
    ZKArcGetMidPoint2d(&arc, &mid, &status);
    EXPECT_TRUE(Near(mid, P(std::sqrt(2.0), std::sqrt(2.0))));

    // A half ellipse of radii 2 and 1: its length from the perimeter series of the whole.
    const GArc2d half{P(0, 0), V(2, 0), 0.5, 1, 0.0, kPi};
    ZKArcGetLength2d(&half, &length, &status);
    ASSERT_EQ(status, ZK_OK);
    // The chords between neighbouring samples add up to slightly less than the true length, but
    // with 20000 of them the gap is far below the 1e-6 allowed.
    double sampled = 0;
    tagGPosition2d prev = OnEllipse(half, 0.0);
    for (int i = 1; i <= 20000; ++i) {
        const tagGPosition2d q = OnEllipse(half, kPi * i / 20000.0);
        sampled += Dist(prev, q);
        prev = q;
    }
    EXPECT_NEAR(length, sampled, 1e-6);
    ZKArcGetMidPoint2d(&half, &mid, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(mid, P(0, 1), 1e-6)) << "half the length of a symmetric half lies on the minor axis";
}

// `box` is the expected result, with its lowest corner first; `arc` may run in either sense and
// across the seam.
struct ArcBoxCase {
    GArc2d arc;
    tagGBox2d box;
    const char* why;
};
void PrintTo(const ArcBoxCase& c, std::ostream* os)
{
    *os << c.why;
}

class ArcBox : public ::testing::TestWithParam<ArcBoxCase> {};

TEST_P(ArcBox, Exact)
{
    const ArcBoxCase& c = GetParam();
    tagGBox2d box{};
    long status = kDirty;
    ZKArcRangeBox2d(&c.arc, &box, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(box.low, c.box.low, 1e-9));
    EXPECT_TRUE(Near(box.high, c.box.high, 1e-9));
}

// A box is spanned by the two ends and by those extremes of the circle that the sweep passes. The
// half across the seam has both ends at x = 0 and gets x = 1 from angle 0. With the axis pointing
// up, angles count from the y direction, so 0 to pi is the left half.
INSTANTIATE_TEST_SUITE_P(
    Table, ArcBox,
    ::testing::Values(
        ArcBoxCase{Quarter(), tagGBox2d{P(0, 0), P(1, 1)}, "ccw quarter of the unit circle"},
        ArcBoxCase{GArc2d{P(0, 0), V(1, 0), 1.0, 1, 1.5 * kPi, kPi / 2}, tagGBox2d{P(0, -1), P(1, 1)},
                   "ccw half across the seam"},
        ArcBoxCase{GArc2d{P(0, 0), V(1, 0), 1.0, 0, kPi / 2, 0.0}, tagGBox2d{P(0, 0), P(1, 1)}, "cw quarter"},
        ArcBoxCase{GArc2d{P(0, 0), V(0, 1), 1.0, 1, 0.0, kPi}, tagGBox2d{P(-1, -1), P(0, 1)},
                   "half circle whose axis points up"},
        ArcBoxCase{GArc2d{P(0, 0), V(1, 0), 1.0, 1, 0.0, kTwoPi}, tagGBox2d{P(-1, -1), P(1, 1)}, "full circle"}),
    Why<ArcBoxCase>);

TEST(ArcEdits, ReverseKeepsThePoints)
{
    const GArc2d arc = Quarter();
    GArc2d rev{};
    long status = kDirty;
    // Reversal swaps the two angles and flips the orientation, so the same points are run through
    // backwards.
    ZKArcReverse2d(&arc, &rev, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(rev.orientation, 0);
    EXPECT_NEAR(rev.startAngle, kPi / 2, 1e-12);
    EXPECT_EQ(rev.endAngle, 0.0) << "a clockwise arc ends at 0, not 2pi";
    // A second reversal has to bring back the original angles, including the start at 0.
    GArc2d twice{};
    ZKArcReverse2d(&rev, &twice, &status);
    EXPECT_EQ(twice.orientation, 1);
    EXPECT_NEAR(twice.startAngle, 0.0, 1e-12);
    EXPECT_NEAR(twice.endAngle, kPi / 2, 1e-12);
}

TEST(ArcEdits, AnglesSweepAndTransform)
{
    GArc2d arc = Quarter();
    long status = kDirty;
    // A start angle below 0 is refused, and the arc must keep the value it had.
    ZKArcSetStartAngle2d(&arc, -0.1, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
    EXPECT_EQ(arc.startAngle, 0.0);
    // The end follows from the start and the sweep, here 0 + pi; the start stays where it is.
    ZKArcSetSweepAngle2d(&arc, kPi, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_NEAR(arc.endAngle, kPi, 1e-12);
    // A full turn can't be set as a sweep, since the end would fall on the start.
    ZKArcSetSweepAngle2d(&arc, kTwoPi, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);

    // The sweep set above moved the end to pi, so the quarter is restored before its transformed
    // ends are compared.
    arc = Quarter();
    const tagGTransf2d t = TranslateTransf2d(V(3, 1));
    GArc2d moved{};
    ZKArcTransform2d(&arc, &t, &moved, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(OnEllipse(moved, moved.startAngle), P(4, 1)));
    EXPECT_TRUE(Near(OnEllipse(moved, moved.endAngle), P(3, 2)));

    // The point lies on the circle at angle pi, and with 0 as the second argument it is the end of
    // the arc that moves there.
    const tagGPosition2d p = P(-1, 0);
    ZKArcExtendToPoint2d(&arc, 0, &p, &status);
    EXPECT_NEAR(arc.endAngle, kPi, 1e-12);
}

TEST(ArcQueries, Validity)
{
    // A bad arc is an answer and not an error: the verdict comes back in `valid` while the status
    // stays ZK_OK. A full circle from 0 to 2pi is valid although its ends are the same point.
    struct Case {
        GArc2d arc;
        long valid;
        const char* why;
    } cases[] = {{Quarter(), 1, "quarter"},
                 {GArc2d{P(0, 0), V(1, 0), 1.0, 1, 0.0, kTwoPi}, 1, "full circle"},
                 {GArc2d{P(0, 0), V(1, 0), 1.0, 1, 1.0, 1.0}, 0, "coinciding ends, no full turn"},
                 {GArc2d{P(0, 0), V(0, 0), 1.0, 1, 0.0, 1.0}, 0, "null axis"}};
    for (const Case& c : cases) {
        long valid = -1, status = kDirty;
        ZKArcValid2d(&c.arc, &valid, &status);
        EXPECT_EQ(status, ZK_OK) << c.why;
        EXPECT_EQ(valid, c.valid) << c.why;
    }
}

TEST(ArcQueries, RangeBoxOfEllipticArcsAgainstSampling)
{
    // On a tilted ellipse the extremes lie between the axis ends. The first two cases cover the
    // same points in opposite senses, each sweeping 2 - 5 + 2pi, about 3.28. In the third no
    // extreme falls within the sweep, so its box comes from the ends alone.
    struct Case {
        GArc2d arc;
        const char* why;
    } cases[] = {{GArc2d{P(1, 1), V(3, 1), 0.4, 1, 5.0, 2.0}, "ccw tilted arc across the seam"},
                 {GArc2d{P(1, 1), V(3, 1), 0.4, 0, 2.0, 5.0}, "cw tilted arc across the seam"},
                 {GArc2d{P(0, 0), V(-2, 2), 0.7, 1, 0.5, 1.0}, "short arc with no extreme inside"},
                 {GArc2d{P(0, 0), V(0, 3), 1.0, 0, 4.0, 1.0}, "cw circle arc with its axis along y"}};
    for (const Case& c : cases) {
        tagGBox2d box{};
        long status = kDirty;
        ZKArcRangeBox2d(&c.arc, &box, &status);
        ASSERT_EQ(status, ZK_OK) << c.why;
        double sweep = 0;
        ZKArcGetSweepAngle2d(&c.arc, &sweep, &status);
        // Parameters grow counter-clockwise and fall clockwise. From 5 the first case samples up
        // to about 8.28, past 2pi, without reducing the parameter.
        const double sense = c.arc.orientation != 0 ? 1.0 : -1.0;
        // The limits start far beyond any coordinate here, so the first sample sets all four.
        double lx = 1e30, ly = 1e30, hx = -1e30, hy = -1e30;
        for (int i = 0; i <= 20000; ++i) {
            const tagGPosition2d q = OnEllipse(c.arc, c.arc.startAngle + sense * sweep * i / 20000.0);
            lx = std::min(lx, q.x), ly = std::min(ly, q.y), hx = std::max(hx, q.x), hy = std::max(hy, q.y);
        }
        // Samples can stop just short of an extreme, so the tolerance is wider than the 1e-9 used
        // for the boxes with known corners.
        EXPECT_NEAR(box.low.x, lx, 1e-6) << c.why;
        EXPECT_NEAR(box.low.y, ly, 1e-6) << c.why;
        EXPECT_NEAR(box.high.x, hx, 1e-6) << c.why;
        EXPECT_NEAR(box.high.y, hy, 1e-6) << c.why;
    }
}
