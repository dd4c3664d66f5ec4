// Extension by a distance, to infinity and to a point; the arc-length midpoint.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "planar_test_support.h"
#include "planekit.h"
#include "sample_records.h"
#include "splinecore.h"

using namespace planekit_test;

namespace {

// Holds the heap count that each test is measured against: SetUp stores the number of outstanding
// blocks and TearDown expects the same number again. A test therefore has to release every result
// before it reuses the same out record or returns. A failing ASSERT leaves the test early, so a
// leak message may follow it merely as a consequence.
class TypedExtension : public ::testing::Test {
protected:
    void SetUp() override { heap_ = BSHeapOutstanding(); }
    void TearDown() override { EXPECT_EQ(BSHeapOutstanding(), heap_) << "blocks left behind"; }
    // Releases a result the library allocated. The inputs built on the stack in these tests must
    // not be passed here, since their records and point arrays are not heap blocks. The status is
    // ignored because a block that stays behind shows up in TearDown.
    void Free(GTypedCurve2d* tc)
    {
        long st = 0;
        ZKGTypedCurveFreeMem2d(tc, &st);
    }
    long heap_ = 0;
};

TEST_F(TypedExtension, LinesGrowAtBothEndsOrBecomeInfinite)
{
    GLine2d line{P(0, 0), U(1, 0), 1.0, 3.0};
    GTypedCurve2d tc{&line, GEOM_LINE2D}, out{};
    double reached = -1.0;
    long st = kDirty;
    // A distance of 0 asks for the infinite extension: the bounds 1 and 3 become -1e30 and 1e30,
    // and the reached distance is reported as 0.
    ZKTypedCurveExtendByInfOrDist2d(&tc, 0.0, &out, &reached, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(static_cast<GLine2d*>(out.pRecord)->start, -1e30);
    EXPECT_EQ(static_cast<GLine2d*>(out.pRecord)->end, 1e30);
    EXPECT_EQ(reached, 0.0);
    Free(&out);
    // A positive distance is applied at both ends: 1.0 - 0.5 = 0.5 and 3.0 + 0.5 = 3.5. The
    // direction is a unit vector, so parameters and lengths are the same thing here.
    ZKTypedCurveExtendByInfOrDist2d(&tc, 0.5, &out, &reached, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(static_cast<GLine2d*>(out.pRecord)->start, 0.5);
    EXPECT_EQ(static_cast<GLine2d*>(out.pRecord)->end, 3.5);
    Free(&out);
}

TEST_F(TypedExtension, ArcsBecomeTheirEllipseAndClosedCurvesStayAsTheyAre)
{
    GArc2d arc{P(1, 1), V(2, 0), 0.5, 0, 2.0, 1.0};
    GTypedCurve2d tc{&arc, GEOM_ARC2D}, out{};
    double reached = -1.0;
    long st = kDirty;
    // The arc runs clockwise from 2.0 to 1.0, one radian of the turn. Its extension by 0.3 is not
    // a longer arc but the whole ellipse, so the record type changes and a caller has to look at
    // out.type before casting.
    ZKTypedCurveExtendByInfOrDist2d(&tc, 0.3, &out, &reached, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(out.type, GEOM_ELLIPSE2D);
    // This reference points into the block of out, so its checks have to come before Free.
    const GEllipse2d& e = *static_cast<GEllipse2d*>(out.pRecord);
    EXPECT_TRUE(Near(e.center, arc.center));
    EXPECT_EQ(e.minorMajorRatio, 0.5);
    EXPECT_EQ(e.orientation, 0);
    Free(&out);

    // The last point repeats the first and the form says closed, so there is no free end to move.
    // The call still succeeds and reports a reached distance of 0.
    tagGPosition2d pts[5] = {P(0, 0), P(1, 0), P(1, 1), P(0, 1), P(0, 0)};
    GLineString2d square{pts, 5, FORM_CLOSED, PLANAR};
    GTypedCurve2d sq{&square, GEOM_LINESTRING2D};
    ZKTypedCurveExtendByInfOrDist2d(&sq, 1.0, &out, &reached, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(reached, 0.0);
    ASSERT_EQ(out.type, GEOM_LINESTRING2D);
    // Sharing the array would be fatal and not just untidy: pts lives on the stack, and releasing
    // the result would hand it to the heap.
    EXPECT_NE(static_cast<GLineString2d*>(out.pRecord)->pPoints, pts) << "a copy with its own points";
    EXPECT_EQ(static_cast<GLineString2d*>(out.pRecord)->numPoints, 5u);
    Free(&out);
}

TEST_F(TypedExtension, OpenLineStringExtendsAlongItsEndSegments)
{
    tagGPosition2d pts[3] = {P(0, 0), P(2, 0), P(2, 2)};
    GLineString2d ls{pts, 3, FORM_OPEN, PLANAR};
    GTypedCurve2d tc{&ls, GEOM_LINESTRING2D}, out{};
    double reached = -1.0;
    long st = kDirty;
    // Each end moves along its own segment: the start goes from (0, 0) against (1, 0) to (-0.5,
    // 0), the end from (2, 2) along (0, 1) to (2, 2.5).
    ZKTypedCurveExtendByInfOrDist2d(&tc, 0.5, &out, &reached, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(reached, 0.5, 1e-9);
    tagGPosition2d s{}, e{};
    ZKGetGTypedCurve2dEndPts(&out, &s, &e, &st);
    EXPECT_TRUE(Near(s, P(-0.5, 0), 1e-9));
    EXPECT_TRUE(Near(e, P(2, 2.5), 1e-9));
    Free(&out);

    ZKTypedCurveExtendToPoint2d(&tc, 0, &ls.pPoints[2] /* the end itself */, &out, &st);
    EXPECT_NE(st, ZK_OK) << "the end point itself is no extension";
    // A refused call leaves a null record, so there is nothing to free before out is used again.
    EXPECT_EQ(out.pRecord, nullptr);
    // The target lies on the line of the last segment, 3 beyond (2, 2). Only the end near it
    // moves; the start stays at (0, 0), unlike the extension by a distance.
    const tagGPosition2d target = P(2, 5);
    ZKTypedCurveExtendToPoint2d(&tc, 0, &target, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    ZKGetGTypedCurve2dEndPts(&out, &s, &e, &st);
    EXPECT_TRUE(Near(e, target, 1e-9));
    EXPECT_TRUE(Near(s, P(0, 0), 1e-9));
    Free(&out);
}

TEST_F(TypedExtension, ExtensionToAPointOfLinesArcsAndClosedCurves)
{
    GLine2d line{P(0, 0), U(1, 0), 0.0, 1.0};
    GTypedCurve2d tc{&line, GEOM_LINE2D}, out{};
    const tagGPosition2d p = P(4, 0);
    long st = kDirty;
    ZKTypedCurveExtendToPoint2d(&tc, 0, &p, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    // The base is the origin and the direction is (1, 0), so the point (4, 0) has parameter 4,
    // which becomes the new end.
    EXPECT_NEAR(static_cast<GLine2d*>(out.pRecord)->end, 4.0, 1e-12);
    EXPECT_EQ(line.end, 1.0) << "the input stays";
    Free(&out);

    GEllipse2d e{};
    e.center = P(0, 0);
    e.majorAxis = V(1, 0);
    e.minorMajorRatio = 1.0;
    e.orientation = 1;
    GTypedCurve2d closed{&e, GEOM_ELLIPSE2D};
    // A closed curve has no end to carry to the point. Here that is an invalid argument, whereas
    // the extension by a distance answers a closed curve with a plain copy.
    ZKTypedCurveExtendToPoint2d(&closed, 1, &p, &out, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(out.pRecord, nullptr);
}

// One midpoint case. The curve is given as a function, not as a value, so each test builds its own
// heap blocks after SetUp has counted and can free them itself.
struct MidCase {
    const char* why;
    GTypedCurve2d (*make)();
    double t;
    tagGPosition2d mid;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MidCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const MidCase& c, std::ostream* os)
{
    *os << c.why;
}

GTypedCurve2d Line26()
{
    GTypedCurve2d tc = NewTyped(GEOM_LINE2D);
    Rec<GLine2d>(tc) = GLine2d{P(0, 1), U(1, 0), 2.0, 6.0};
    return tc;
}
GTypedCurve2d QuarterArc()
{
    GTypedCurve2d tc = NewTyped(GEOM_ARC2D);
    Rec<GArc2d>(tc) = GArc2d{P(0, 0), V(1, 0), 1.0, 1, 0.0, kPi / 2};
    return tc;
}
GTypedCurve2d ClockwiseArcOverTheSeam()
{
    // Clockwise from 0.2 down through the seam to 5.9: the middle lies below angle 0.
    GTypedCurve2d tc = NewTyped(GEOM_ARC2D);
    // The sweep is 0.2 + 2pi - 5.9, about 0.583. Half of it taken from 0.2 gives about -0.092.
    Rec<GArc2d>(tc) = GArc2d{P(0, 0), V(1, 0), 1.0, 0, 0.2, 5.9};
    return tc;
}
GTypedCurve2d CounterClockwiseArcOverTheSeam()
{
    // Counter-clockwise from 6.2 up through the seam to 0.5: the middle lies past 2pi.
    GTypedCurve2d tc = NewTyped(GEOM_ARC2D);
    // The sweep is 0.5 + 2pi - 6.2, about 0.583. Half of it added to 6.2 gives about 6.492, which
    // is reported as about 0.208 after one turn is taken off.
    Rec<GArc2d>(tc) = GArc2d{P(0, 0), V(1, 0), 1.0, 1, 6.2, 0.5};
    return tc;
}
// Builds a path from (0, 0) to (1, 0) and on to (1, 1). The members are heap records of their own
// inside a heap array. The total length is 2, so the middle falls exactly on the joint, at
// parameter 1.0.
GTypedCurve2d TwoUnitLines()
{
    GTypedCurve2d tc = NewTyped(GEOM_COMPLEXSTRING2D);
    GComplexString2d& cs = Rec<GComplexString2d>(tc);
    cs.numCurves = 2;
    cs.pCurves = NewArray<GTypedCurve2d>(2);
    cs.pCurves[0] = NewTyped(GEOM_LINE2D);
    Rec<GLine2d>(cs.pCurves[0]) = GLine2d{P(0, 0), U(1, 0), 0.0, 1.0};
    cs.pCurves[1] = NewTyped(GEOM_LINE2D);
    Rec<GLine2d>(cs.pCurves[1]) = GLine2d{P(1, 0), U(0, 1), 0.0, 1.0};
    return tc;
}
GTypedCurve2d LineThenLongerLine()
{
    GTypedCurve2d tc = TwoUnitLines();
    // Half of the total length 4 is 2. The first member uses up 1 and leaves 1 of the 3 in the
    // second, hence the parameter 1 + 1/3 and the point (1, 1).
    Rec<GLine2d>(Rec<GComplexString2d>(tc).pCurves[1]).end = 3.0;  // total 4: the middle 1 up
    return tc;
}

// Deriving from TypedExtension runs the block count around each case separately, so a leak is
// reported under the name of the curve that caused it.
class MidPoint : public TypedExtension, public ::testing::WithParamInterface<MidCase> {};

TEST_P(MidPoint, HalfwayAlongTheLength)
{
    GTypedCurve2d tc = GetParam().make();
    tagGPosition2d mid{};
    double t = -1.0;
    long st = kDirty;
    ZKTypedCurveArcLengthMidPtPar2d(&tc, &mid, &t, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(t, GetParam().t, 1e-9);
    EXPECT_TRUE(Near(mid, GetParam().mid, 1e-9));
    FreeTyped(&tc);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MidPoint,
    ::testing::Values(
        MidCase{"line from 2 to 6", Line26, 4.0, P(4, 1)},
        MidCase{"counter-clockwise quarter circle", QuarterArc, kPi / 4, P(std::sqrt(0.5), std::sqrt(0.5))},
        // Clockwise, the middle is startAngle - sweep/2 as it is, below 0 here: only a middle
        // past 2pi is brought back into the turn.
        MidCase{"clockwise arc over the seam", ClockwiseArcOverTheSeam, 0.2 - 0.5 * (0.2 + kTwoPi - 5.9),
                P(std::cos(0.2 - 0.5 * (0.2 + kTwoPi - 5.9)), std::sin(0.2 - 0.5 * (0.2 + kTwoPi - 5.9)))},
        MidCase{"counter-clockwise arc over the seam", CounterClockwiseArcOverTheSeam,
                6.2 + 0.5 * (0.5 + kTwoPi - 6.2) - kTwoPi,
                P(std::cos(6.2 + 0.5 * (0.5 + kTwoPi - 6.2)), std::sin(6.2 + 0.5 * (0.5 + kTwoPi - 6.2)))},
        MidCase{"two unit lines meet at the middle", TwoUnitLines, 1.0, P(1, 0)},
        MidCase{"a third of the way into the second member", LineThenLongerLine, 1.0 + 1.0 / 3.0, P(1, 1)}),
    [](const ::testing::TestParamInfo<MidCase>& i) { return Why(i); });

TEST_F(TypedExtension, MidpointOfABsplineLiesOnItHalfwayAlong)
{
    GTypedCurve2d tc = SampleBsp(false, false);
    tagGPosition2d mid{};
    double t = -1.0;
    long st = kDirty;
    ZKTypedCurveArcLengthMidPtPar2d(&tc, &mid, &t, &st);
    ASSERT_EQ(st, ZK_OK);
    // The parabola (0,0)-(1,1)-(2,0) is symmetric: its middle is the apex at t = 0.5.
    EXPECT_NEAR(t, 0.5, 1e-6);
    EXPECT_TRUE(Near(mid, P(1.0, 0.5), 1e-6));
    FreeTyped(&tc);

    // The midpoint call turns a fitted curve away with ZK_NOT_AVAILABLE, not with the
    // ZK_INVALID_ARG that the two extensions give for the same kind of curve.
    GTypedCurve2d fit = SampleFit(0, false, false);
    ZKTypedCurveArcLengthMidPtPar2d(&fit, &mid, &t, &st);
    EXPECT_EQ(st, ZK_NOT_AVAILABLE);
    FreeTyped(&fit);
}

TEST_F(TypedExtension, FittedCurvesAreRefusedAsTheInterchangeFormRefusesThem)
{
    // A fitted curve has no interchange form: both extensions refuse it with 5, whatever its fit
    // type and closed form, and hand back no block.
    struct Case {
        unsigned char fitType;
        const char* why;
    } cases[] = {{0, "line string fit"}, {1, "closed interpolating fit"}, {2, "closed approximating fit"}};
    for (const Case& k : cases) {
        GTypedCurve2d fit = SampleFit(k.fitType, false, false);
        // The record starts as a non-null dummy pointer, so the null check below proves that the
        // call cleared it and did not simply leave it alone. It is set again before the second
        // call for the same reason.
        GTypedCurve2d out{reinterpret_cast<void*>(1), 0};
        double reached = -1.0;
        long st = kDirty;
        ZKTypedCurveExtendByInfOrDist2d(&fit, 1.0, &out, &reached, &st);
        EXPECT_EQ(st, ZK_INVALID_ARG) << k.why;
        EXPECT_EQ(out.pRecord, nullptr) << k.why;
        const tagGPosition2d target = P(10, 10);
        out.pRecord = reinterpret_cast<void*>(1);
        ZKTypedCurveExtendToPoint2d(&fit, 1, &target, &out, &st);
        EXPECT_EQ(st, ZK_INVALID_ARG) << k.why;
        EXPECT_EQ(out.pRecord, nullptr) << k.why;
        FreeTyped(&fit);
    }
}

}  // namespace
