// Planar lines: construction rules, position codes and ratios at the ends and beyond, edits
// that never invert a line, and the point services.
#include "planar_test_support.h"

#include "tolerance_guard.h"

using namespace planekit_test;

namespace {

// Builds the bounded line from a to b. The points are taken by value so that callers can pass
// temporaries although the service wants addresses. The tests below rely on the result having its
// root at a, a unit direction and a range from 0 to the length, so that a parameter is the
// distance from a.
GLine2d Segment(tagGPosition2d a, tagGPosition2d b)
{
    GLine2d line{};
    long status = kDirty;
    ZKLineByPtPt2d(&line, &a, &b, &status);
    EXPECT_EQ(status, ZK_OK);
    return line;
}

}  // namespace

TEST(Lines, TwoPointConstructionAndDegenerateLine)
{
    // The step from (1, 1) to (4, 5) is (3, 4), of length 5, hence the direction (0.6, 0.8) and
    // the end parameter 5.
    const GLine2d line = Segment(P(1, 1), P(4, 5));
    EXPECT_TRUE(Near(line.rootPoint, P(1, 1)));
    EXPECT_NEAR(line.direction.x, 0.6, kEps);
    EXPECT_NEAR(line.direction.y, 0.8, kEps);
    EXPECT_EQ(line.start, 0.0);
    EXPECT_NEAR(line.end, 5.0, kEps);

    // Points 1e-8 apart count as one. The call still succeeds, but the direction becomes (1, 0)
    // although the tiny gap runs along y, and the range is exactly 0 to 0. Normalising such a gap
    // would give a direction made mostly of noise.
    const GLine2d point = Segment(P(2, 2), P(2, 2 + 1e-8));
    EXPECT_EQ(point.direction.x, 1.0);
    EXPECT_EQ(point.direction.y, 0.0);
    EXPECT_EQ(point.start, 0.0);
    EXPECT_EQ(point.end, 0.0);
}

TEST(Lines, LengthConstructorsFollowTheirSign)
{
    GLine2d line{};
    long status = kDirty;
    const tagGPosition2d p1 = P(0, 0), p2 = P(3, 4);
    // Negative zero compares equal to zero but carries a sign bit, so it would take the wrong
    // branch if the sign were read from the bit and not by comparison.
    ZKLineByPtPtLen2d(&line, &p1, &p2, -0.0, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_NEAR(line.end, 5.0, kEps) << "a zero length of either sign builds p1 to p2";

    // Ten units against the direction (0.6, 0.8) from the origin end at (-6, -8).
    ZKLineByPtPtLen2d(&line, &p1, &p2, -10.0, &status);
    tagGPosition2d a{}, b{};
    // The end points are compared, not the fields, so the test does not depend on how the record
    // stores a reversed line.
    ZKLineGetEndPoints2d(&line, &a, &b, &status);
    EXPECT_TRUE(Near(b, P(-6, -8))) << "a negative length runs away from p2";

    // The angle is measured from the x axis, not from the line p1 to p2: length 5 at a quarter
    // turn ends at (0, 5), while a turn relative to p2 would end at (-4, 3).
    ZKLineByPtPtAng2d(&line, &p1, &p2, kPi / 2, &status);
    ZKLineGetEndPoints2d(&line, &a, &b, &status);
    EXPECT_TRUE(Near(b, P(0, 5))) << "p2 gives only the length";
}

TEST(Lines, ByPointDirectionRefusesAnInvertedRange)
{
    GLine2d line = Segment(P(0, 0), P(1, 0));
    // A copy to show that a refused construction leaves the record as it was.
    const GLine2d before = line;
    const tagGPosition2d root = P(5, 5);
    const tagGUnitVector2d dir = U(0, 1);
    long status = kDirty;
    // Start 3 lies after end 1, which breaks the rule that start never exceeds end.
    ZKLineByPtDirStEnd2d(&line, &root, &dir, 3.0, 1.0, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
    EXPECT_EQ(line.rootPoint.x, before.rootPoint.x);
    EXPECT_EQ(line.end, before.end);
    // The line still has the range 0 to 1, so a start of 2 and an end of -1 would each invert it.
    // Both setters must refuse.
    ZKLineSetStartParameter2d(&line, 2.0, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
    ZKLineSetEndParameter2d(&line, -1.0, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
}

// The code combines two answers: its sign tells whether the point is on the carrier (positive) or
// off it (negative), and its size whether the foot is within the range (1) or beyond it (2).
struct CodeCase {
    tagGPosition2d p;
    long code;
    const char* why;
};
void PrintTo(const CodeCase& c, std::ostream* os)
{
    *os << c.why;
}

class LinePositionCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(LinePositionCode, ClassifiesPosition)
{
    // Starting at the origin and running along x makes the parameter equal to the point's x and
    // the foot equal to (x, 0), so the expected values come straight from the row.
    const GLine2d line = Segment(P(0, 0), P(10, 0));
    const CodeCase& c = GetParam();
    double t = 0.0;
    tagGPosition2d foot{};
    // 0 is none of the expected codes, so an unwritten output fails.
    long code = 0;
    long status = kDirty;
    ZKLineIsPositionOnLine2d(&line, &c.p, &t, &foot, &code, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(code, c.code);
    EXPECT_NEAR(t, c.p.x, kEps) << "the parameter is always written";
    // The foot is on the infinite carrier and is not pulled back to the segment: for (12, 1) it is
    // (12, 0), beyond the end at 10.
    EXPECT_TRUE(Near(foot, P(c.p.x, 0.0)));
}

INSTANTIATE_TEST_SUITE_P(Table, LinePositionCode,
                         ::testing::Values(CodeCase{P(0, 0), 1, "exactly at the first end"},
                                           CodeCase{P(10, 0), 1, "exactly at the second end"},
                                           CodeCase{P(5, 1e-8), 1, "on the segment within tolerance"},
                                           CodeCase{P(12, 0), 2, "on the carrier beyond the end"},
                                           CodeCase{P(-3, 0), 2, "on the carrier before the start"},
                                           CodeCase{P(5, 1), -1, "off the line within the range"},
                                           CodeCase{P(12, 1), -2, "off the line and beyond"}),
                         Why<CodeCase>);

// The expected ratio is already clamped to 0 to 1, and the status alone tells that the point was
// outside. At x = 6 the raw ratio is 6 / 4 = 1.5, reported as 1 with ZK_OUTSIDE.
struct RatioCase {
    double x;
    double ratio;
    long status;
    const char* why;
};
void PrintTo(const RatioCase& c, std::ostream* os)
{
    *os << c.why;
}

class LineRatio : public ::testing::TestWithParam<RatioCase> {};

TEST_P(LineRatio, FromPosition)
{
    const GLine2d line = Segment(P(0, 0), P(4, 0));
    const RatioCase& c = GetParam();
    const tagGPosition2d p = P(c.x, 0.0);
    // Outside 0 to 1, so it can't be mistaken for a clamped result.
    double ratio = -5.0;
    long status = kDirty;
    ZKLineGetRatioFromPosition2d(&line, &p, &ratio, &status);
    EXPECT_EQ(status, c.status);
    EXPECT_NEAR(ratio, c.ratio, kEps) << "the ratio is given with status 2 too";
}

// The row at -5e-7 differs from the one at -2 only in status: its ratio is also clamped to 0, but
// it lies within tolerance of the start and so counts as on the line.
INSTANTIATE_TEST_SUITE_P(Table, LineRatio,
                         ::testing::Values(RatioCase{-2.0, 0.0, ZK_OUTSIDE, "half a length before the start"},
                                           RatioCase{6.0, 1.0, ZK_OUTSIDE, "half a length beyond the end"},
                                           RatioCase{-5e-7, 0.0, ZK_OK, "within tolerance before the start"},
                                           RatioCase{1.0, 0.25, ZK_OK, "a quarter along"},
                                           RatioCase{4.0, 1.0, ZK_OK, "at the end"}),
                         Why<RatioCase>);

TEST(Lines, PositionFromRatioClampsAndRatioOfZeroLength)
{
    const GLine2d line = Segment(P(0, 0), P(4, 0));
    tagGPosition2d p{};
    long status = kDirty;
    // Ratios beyond either end are clamped to the end point and still reported as ZK_OK, so the
    // caller gets no sign of the clamping.
    ZKLineGetPositionFromRatio2d(&line, 1.5, &p, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(p, P(4, 0)));
    ZKLineGetPositionFromRatio2d(&line, -1.0, &p, &status);
    EXPECT_TRUE(Near(p, P(0, 0)));
    // Both ends coincide, so the length is 0 and a plain division would be 0 / 0. The service must
    // give ratio 0 with ZK_OK instead.
    const GLine2d point = Segment(P(1, 1), P(1, 1));
    double ratio = -1;
    const tagGPosition2d q = P(1, 1);
    ZKLineGetRatioFromPosition2d(&point, &q, &ratio, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(ratio, 0.0);
}

TEST(Lines, ExtensionNeverInverts)
{
    GLine2d line = Segment(P(0, 0), P(4, 0));
    long status = kDirty;
    // The second argument selects the end to move: 1 the start, 0 the end. A negative distance
    // shortens, so the start would go from 0 to 10, past the end at 4; it has to stop there.
    ZKLineExtendDistance2d(&line, 1, -10.0, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_NEAR(line.start, 4.0, kEps) << "shortened to zero length at the far end's parameter";
    EXPECT_NEAR(line.end, 4.0, kEps);

    // Rebuilt before each call because the edits change the line in place.
    line = Segment(P(0, 0), P(4, 0));
    const tagGPosition2d beyond = P(9, 3);
    // The foot of (9, 3) is at parameter 9, beyond the end, so moving the start there would invert
    // the line. The two parameters must become exactly equal.
    ZKLineExtendToPoint2d(&line, 1, &beyond, &status);
    EXPECT_EQ(line.start, line.end);
    line = Segment(P(0, 0), P(4, 0));
    // The same point is harmless for the other end, which simply moves out to 9. Only the foot
    // counts; the height 3 is ignored.
    ZKLineExtendToPoint2d(&line, 0, &beyond, &status);
    EXPECT_NEAR(line.end, 9.0, kEps);
}

TEST(Lines, ReverseKeepsThePointsAndWorksInPlace)
{
    // A range that does not start at 0, so that negating it and swapping it can be told apart. The
    // segment runs from (2, 0) to (5, 0).
    GLine2d line{P(0, 0), U(1, 0), 2.0, 5.0};
    long status = kDirty;
    // Input and output are the same record. Negating the parameters alone would give -2 to -5, an
    // inverted range, so they must also change places, and the old start must not be lost on the
    // way.
    ZKGLineReverse2d(&line, &line, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(line.start, -5.0);
    EXPECT_EQ(line.end, -2.0);
    tagGPosition2d a{}, b{};
    ZKLineGetEndPoints2d(&line, &a, &b, &status);
    EXPECT_TRUE(Near(a, P(5, 0)));
    EXPECT_TRUE(Near(b, P(2, 0)));
}

TEST(Lines, RangeBoxOfALineRunningBackwards)
{
    // Both coordinates fall from start to end, so using the end points as low and high without
    // sorting them would give an inverted box.
    const GLine2d line = Segment(P(3, 4), P(-1, 1));
    tagGBox2d box{};
    long status = kDirty;
    ZKLineRangeBox2d(&line, &box, &status);
    EXPECT_TRUE(Near(box.low, P(-1, 1)));
    EXPECT_TRUE(Near(box.high, P(3, 4)));
}

TEST(Lines, OffsetGoesToTheSidePointAndRefusesAPointOnTheLine)
{
    const GLine2d line = Segment(P(0, 0), P(4, 0));
    GLine2d result{};
    const tagGPosition2d below = P(1, -3);
    long status = kDirty;
    // The point below only chooses the side. Its own distance of 3 has no effect: the line moves
    // by the given 2, to y = -2.
    ZKLineGetOffset2d(&line, &below, 2.0, &result, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(result.rootPoint, P(0, -2)));
    // Beyond the segment's end but on its carrier, so it lies on neither side and no direction for
    // the offset can be chosen.
    const tagGPosition2d on = P(7, 0);
    ZKLineGetOffset2d(&line, &on, 2.0, &result, &status);
    EXPECT_EQ(status, ZK_LIBRARY_ERROR);
}

TEST(Lines, MinDistanceToBoundedAndInfiniteLine)
{
    const GLine2d line = Segment(P(0, 0), P(4, 0));
    const tagGPosition2d p = P(7, 4);
    double t = 0, d = 0;
    tagGPosition2d nearest{};
    long status = kDirty;
    // With flag 0 the line is bounded: the foot at 7 is cut back to the end at 4, and the distance
    // from (4, 0) to (7, 4) is 5. With flag 1 the foot stays at 7 and the distance is 4.
    ZKMinDistInfLnPt2d(&line, &p, 0, &t, &nearest, &d, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(t, 4.0) << "beyond the end the end point is nearest";
    EXPECT_NEAR(d, 5.0, kEps);
    ZKMinDistInfLnPt2d(&line, &p, 1, &t, &nearest, &d, &status);
    EXPECT_NEAR(t, 7.0, kEps);
    EXPECT_NEAR(d, 4.0, kEps);
}

TEST(Lines, ProjectionTellsWhetherTheFootIsOnTheSegment)
{
    const GLine2d line = Segment(P(0, 0), P(4, 0));
    struct Case {
        tagGPosition2d p;
        long onSegment;
        const char* why;
    } cases[] = {{P(1, 3), 1, "foot inside"}, {P(6, 3), 0, "foot beyond the end"}, {P(-1, -1), 0, "foot before"}};
    for (const Case& c : cases) {
        long on = -1;
        tagGPosition2d foot{};
        long status = kDirty;
        // The foot is on the carrier in each case, even beyond the segment. With flag 0 the on
        // value says whether it falls within the range; with flag 1 it is simply 1.
        ZKProjectPointOnLine2d(&c.p, &line, 0, &on, &foot, &status);
        EXPECT_EQ(status, ZK_OK) << c.why;
        EXPECT_EQ(on, c.onSegment) << c.why;
        EXPECT_TRUE(Near(foot, P(c.p.x, 0))) << c.why;
        ZKProjectPointOnLine2d(&c.p, &line, 1, &on, &foot, &status);
        EXPECT_EQ(on, 1) << c.why << ": no segment test";
    }
}

TEST(Lines, ValidityAndTransform)
{
    GLine2d line = Segment(P(0, 0), P(2, 0));
    long valid = 0, status = kDirty;
    ZKLineValid2d(&line, &valid, &status);
    EXPECT_EQ(valid, 1);
    // A direction of length 2 breaks the unit length that parameters depend on, while the root and
    // range are left as they were, so the direction alone makes the line invalid.
    line.direction = U(2, 0);
    ZKLineValid2d(&line, &valid, &status);
    EXPECT_EQ(valid, 0);

    line = Segment(P(1, 0), P(2, 0));
    // A quarter turn counterclockwise takes (1, 0) to (0, 1) and (2, 0) to (0, 2), so the order of
    // the ends is kept.
    const tagGTransf2d t = RotateTransf2d(kPi / 2);
    GLine2d moved{};
    ZKLineTransform2d(&line, &t, &moved, &status);
    tagGPosition2d a{}, b{};
    ZKLineGetEndPoints2d(&moved, &a, &b, &status);
    EXPECT_TRUE(Near(a, P(0, 1)));
    EXPECT_TRUE(Near(b, P(0, 2)));
}
