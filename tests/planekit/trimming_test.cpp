// Trimming to a fillet and by cutting curves, checked by meaning: what is kept and what is
// removed, by their end points and lengths.
#include <cmath>
#include <vector>

#include "heap_fixture.h"
#include "intersection_curves.h"

using namespace planekit_test;

namespace {

// Holds one output curve and frees its record when it goes out of scope, also when an ASSERT
// leaves the test early. An empty curve is skipped. Pass it by reference: a copy would share the
// record, and both destructors would hand it to the free call.
struct Owned {
    GTypedCurve2d c{nullptr, 0};
    ~Owned()
    {
        long st = 0;
        if (c.pRecord != nullptr)
            ZKGTypedCurveFreeMem2d(&c, &st);
    }
};

// An ASSERT leaves just this function, not the test that called it, so after a failure the caller
// goes on with s and e as it had set them.
void EndsOf(const GTypedCurve2d* c, tagGPosition2d& s, tagGPosition2d& e)
{
    long st = kDirty;
    ZKGetGTypedCurve2dEndPts(c, &s, &e, &st);
    ASSERT_EQ(st, ZK_OK);
}

// The curve's ends are {p, q} in either order.
::testing::AssertionResult RunsBetween(const GTypedCurve2d& c, tagGPosition2d p, tagGPosition2d q)
{
    // A missing output is reported by name here, before its null record could reach the end-point
    // call.
    if (c.pRecord == nullptr)
        return ::testing::AssertionFailure() << "no curve";
    tagGPosition2d s{}, e{};
    long st = kDirty;
    ZKGetGTypedCurve2dEndPts(&c, &s, &e, &st);
    if (st != ZK_OK)
        return ::testing::AssertionFailure() << "status " << st;
    // Either order passes, since the direction of a piece is not part of the check: for (1, 0) and
    // (5, 0) a piece from 5 down to 1 is as good. End points alone cannot tell the two ways round
    // a circle apart, which is why the circle tests below measure lengths too.
    if ((Near(s, p, 1e-7) && Near(e, q, 1e-7)) || (Near(s, q, 1e-7) && Near(e, p, 1e-7)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << s.x << ", " << s.y << ") - (" << e.x << ", " << e.y << ")";
}

class TrimToFillet : public HeapCheckedTest {};

// The lines before trimming run from a0 to a1 and from b0 to b1. In the expected fields k is kept,
// r is removed, the digit is the line and p, q are the ends of its piece.
struct FilletTrimCase {
    tagGPosition2d a0, a1, b0, b1;
    // Expected: kept and removed of each line (removed p == q: none).
    tagGPosition2d k1p, k1q, r1p, r1q, k2p, k2q, r2p, r2q;
    const char* why;
};

TEST_F(TrimToFillet, LinesCutBackOrLengthenedToTheTangentPoints)
{
    // In the second case the first line starts at x = 3, short of the tangent point at x = 1, so
    // it is kept from 1 to 5, longer than it was, with nothing removed. In the third the second
    // line runs downwards, from (0, 5) to (0, 1), so the fillet meets its end rather than its
    // start.
    const FilletTrimCase cases[] = {
        {P(-5, 0), P(5, 0), P(0, -5), P(0, 5), P(1, 0), P(5, 0), P(-5, 0), P(1, 0), P(0, 1), P(0, 5), P(0, -5), P(0, 1),
         "crossing lines cut back"},
        {P(3, 0), P(5, 0), P(0, -5), P(0, 5), P(1, 0), P(5, 0), P(0, 0), P(0, 0), P(0, 1), P(0, 5), P(0, -5), P(0, 1),
         "first line short of its tangent point is lengthened"},
        {P(1, 0), P(5, 0), P(0, 5), P(0, 1), P(1, 0), P(5, 0), P(0, 0), P(0, 0), P(0, 1), P(0, 5), P(0, 0), P(0, 0),
         "both already end at the tangent points"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Curve a = Curve::Line(c.a0, c.a1), b = Curve::Line(c.b0, c.b1);
        // The fillet of radius 1 in the first quadrant, from (1, 0) to (0, 1).
        GArc2d fillet{};
        long st = kDirty;
        const tagGPosition2d side = P(3, 2);
        // The fillet is built from two full lines that run from -5 to 5 along the axes, not from
        // the lines of the case. A short line therefore meets the same fillet with the same
        // tangent points.
        const GLine2d la{P(-5, 0), U(1, 0), 0, 10}, lb{P(0, -5), U(0, 1), 0, 10};
        ZKFilletLnLn2d(&la, &lb, 1.0, &side, 0, &fillet, &st);
        ASSERT_EQ(st, ZK_OK);
        // Declared inside the loop so that each case starts with empty outputs and frees them
        // before the next one.
        Owned k1, k2, r1, r2;
        // Both kept pieces come before both removed ones in the argument list; swapping k2 and r1
        // would still compile.
        ZKTrimTCTCFill2d(a.Typed(), b.Typed(), &fillet, &k1.c, &k2.c, &r1.c, &r2.c, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_TRUE(RunsBetween(k1.c, c.k1p, c.k1q));
        EXPECT_TRUE(RunsBetween(k2.c, c.k2p, c.k2q));
        // Equal expected points mean that nothing was removed, and then the output must stay
        // without a record; a piece of zero length would fail. The exact comparison with 0.0 holds
        // because both points are the same literals.
        if (Dist(c.r1p, c.r1q) == 0.0)
            EXPECT_EQ(r1.c.pRecord, nullptr);
        else
            EXPECT_TRUE(RunsBetween(r1.c, c.r1p, c.r1q));
        if (Dist(c.r2p, c.r2q) == 0.0)
            EXPECT_EQ(r2.c.pRecord, nullptr);
        else
            EXPECT_TRUE(RunsBetween(r2.c, c.r2p, c.r2q));
    }
}

TEST_F(TrimToFillet, ClosedCurveGetsNoOutputsAndTwoClosedAreRefused)
{
    Curve circle = Curve::Ellipse(P(0, 3), V(2, 0), 1.0);
    Curve line = Curve::Line(P(-5, 0), P(5, 0));
    GArc2d fillet{};
    long st = kDirty;
    const tagGPosition2d side = P(2.3, 0.4);
    // The fillet call takes an arc, so the circle is given as one that stops 0.001 radians short
    // of a full turn. The gap lies next to (2, 3), well away from the tangent point at (2 sqrt 5 /
    // 3, 5 / 3).
    const GArc2d arc{P(0, 3), V(2, 0), 1.0, 1, 0.0, kTwoPi - 1e-3};
    ZKFilletLnAr2d(&line.line, &arc, 1.0, &side, 0, &fillet, &st);
    ASSERT_EQ(st, ZK_OK);
    Owned k1, k2, r1, r2;
    ZKTrimTCTCFill2d(line.Typed(), circle.Typed(), &fillet, &k1.c, &k2.c, &r1.c, &r2.c, &st);
    ASSERT_EQ(st, ZK_OK);
    // One tangent point cannot split a closed curve in two, so the circle, passed second, gets
    // neither a kept nor a removed piece, while the call still succeeds and trims the line.
    EXPECT_EQ(k2.c.pRecord, nullptr);
    EXPECT_EQ(r2.c.pRecord, nullptr);
    ASSERT_NE(k1.c.pRecord, nullptr);
    tagGPosition2d s{}, e{};
    EndsOf(&k1.c, s, e);
    // The line is cut at its tangent point (the fillet end on it) and keeps the far side.
    tagGPosition2d fs{}, fe{};
    ZKArcGetEndPoints2d(&fillet, &fs, &fe, &st);
    // The order of the fillet's ends is not assumed: the end on the line is the one with y = 0,
    // the other lies on the circle at y = 5 / 3.
    const tagGPosition2d touch = std::fabs(fs.y) < 1e-9 ? fs : fe;
    // This check accepts either side of the cut and the next one names the side, the stretch from
    // x = sqrt 5, about 2.236, to 5. If just the second fails, the cut is right and the wrong side
    // was kept.
    EXPECT_TRUE(RunsBetween(k1.c, touch, P(5, 0)) || RunsBetween(k1.c, touch, P(-5, 0)));
    EXPECT_TRUE(RunsBetween(k1.c, touch, P(5, 0))) << "the fillet lies beyond x = 2, away from the circle's foot";
    // Fresh holders are needed because k1 and its neighbours may still own records from the first
    // call, which a second call could overwrite and so leak.
    Owned k3, k4, r3, r4;
    ZKTrimTCTCFill2d(circle.Typed(), circle.Typed(), &fillet, &k3.c, &k4.c, &r3.c, &r4.c, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST_F(TrimToFillet, LineAndArcCutBackToTheTangentPoints)
{
    // The lower half of a radius-2 circle about (0, 3) over the x axis; the radius-1 fillet
    // right of it has its centre at (sqrt 5, 1), touching the line at (sqrt 5, 0) and the
    // circle at (2 sqrt 5 / 3, 5 / 3).
    const double r5 = std::sqrt(5.0);
    // The fillet's centre is at height 1 and 2 + 1 = 3 away from (0, 3), so its x is sqrt(9 - 4) =
    // sqrt 5. The tangent point on the circle lies two thirds of the way from (0, 3) to that
    // centre, which gives y = 3 - 4 / 3 = 5 / 3.
    const tagGPosition2d onLine = P(r5, 0), onArc = P(2.0 * r5 / 3.0, 5.0 / 3.0);
    Curve line = Curve::Line(P(-10, 0), P(10, 0));
    Curve arc = Curve::Arc(P(0, 3), V(2, 0), 1.0, 1, kPi, kTwoPi);
    GArc2d fillet{};
    long st = kDirty;
    const tagGPosition2d side = P(2.3, 0.5);
    ZKFilletLnAr2d(&line.line, &arc.arc, 1.0, &side, 0, &fillet, &st);
    ASSERT_EQ(st, ZK_OK);
    // A fillet at (-sqrt 5, 1) would touch both curves as well, so the side point's choice is
    // settled before anything is trimmed; all the expected points below depend on it.
    ASSERT_TRUE(Near(fillet.center, P(r5, 1), 1e-9));
    // The outputs are crossed over together with the inputs, so k1 and r1 belong to the line and
    // k2 and r2 to the arc in both rounds, and one set of checks serves both.
    for (const bool lineFirst : {true, false}) {
        SCOPED_TRACE(lineFirst ? "line first" : "arc first");
        Owned k1, k2, r1, r2;
        st = kDirty;
        if (lineFirst)
            ZKTrimTCTCFill2d(line.Typed(), arc.Typed(), &fillet, &k1.c, &k2.c, &r1.c, &r2.c, &st);
        else
            ZKTrimTCTCFill2d(arc.Typed(), line.Typed(), &fillet, &k2.c, &k1.c, &r2.c, &r1.c, &st);
        ASSERT_EQ(st, ZK_OK);
        // The line keeps the stretch running on from the fillet, the arc the stretch from the
        // tangent point round to (2, 3).
        EXPECT_TRUE(RunsBetween(k1.c, onLine, P(10, 0)));
        EXPECT_TRUE(RunsBetween(r1.c, P(-10, 0), onLine));
        EXPECT_TRUE(RunsBetween(k2.c, onArc, P(2, 3)));
        EXPECT_TRUE(RunsBetween(r2.c, P(-2, 3), onArc));
    }
}

class TrimByCutters : public HeapCheckedTest {};

// Everything a trimming call gives back. The count starts at -1, which is no valid answer, so that
// zero pieces can be told from a count that was not written. It owns its curves, so it too must
// not be copied.
struct Result {
    Owned p1, p2, removed;
    long pieces = -1, status = kDirty;
};

// Runs one trimming call and leaves all checking to the test. The first cutter is required, for it
// is used without a null check; the second may be null. Give it a fresh Result, as records already
// held there would be overwritten.
void Trim(Curve& c, Curve* cut1, Curve* cut2, tagGPosition2d pick, Result& r)
{
    // A missing second cutter is passed as a typed curve with no record, not as a null pointer.
    GTypedCurve2d none{nullptr, 0};
    ZKTrimTypedCurveWithTypedCurves2d(c.Typed(), cut1->Typed(), cut2 ? cut2->Typed() : &none, &pick, &r.pieces, &r.p1.c,
                                      &r.p2.c, &r.removed.c, &r.status);
}

TEST_F(TrimByCutters, MiddleStretchBetweenTwoCrossings)
{
    Curve line = Curve::Line(P(0, 0), P(10, 0));
    Curve c1 = Curve::Line(P(3, -1), P(3, 1)), c2 = Curve::Line(P(7, -1), P(7, 1));
    Result r;
    // The pick lies half a unit off the line. What counts is its nearest point (5, 0), which falls
    // between the cuts at 3 and 7.
    Trim(line, &c1, &c2, P(5, 0.5), r);
    ASSERT_EQ(r.status, ZK_OK);
    ASSERT_EQ(r.pieces, 2);
    EXPECT_TRUE(RunsBetween(r.p1.c, P(0, 0), P(3, 0)));
    EXPECT_TRUE(RunsBetween(r.p2.c, P(7, 0), P(10, 0)));
    EXPECT_TRUE(RunsBetween(r.removed.c, P(3, 0), P(7, 0)));
}

TEST_F(TrimByCutters, ThreeOrMoreCutsAreOrderedAlongTheCurve)
{
    // The first cutter crosses at x = 8 and x = 2 (in that order along itself), the second at
    // x = 5: the pick at x = 6 lies between the cuts at 5 and 8.
    Curve line = Curve::Line(P(0, 0), P(10, 0));
    // With order 2 the B-spline is the polyline through its poles: up at x = 8, across at y = 1,
    // outside the line's reach, and down at x = 2. Its crossings thus come at parameters 0.2 and
    // 0.8.
    Curve zig = Curve::Bsp({P(8, -1), P(8, 1), P(2, 1), P(2, -1)}, 2, {0, 0, 0.4, 0.6, 1, 1});
    Curve c2 = Curve::Line(P(5, -1), P(5, 1));
    Result r;
    Trim(line, &zig, &c2, P(6, 0.2), r);
    ASSERT_EQ(r.status, ZK_OK);
    ASSERT_EQ(r.pieces, 2);
    EXPECT_TRUE(RunsBetween(r.removed.c, P(5, 0), P(8, 0)));
    // The cuts are found as 8, 2, 5 and sort to 2, 5, 8. The first kept piece runs from 0 to 5
    // straight over the cut at 2, because a cut that does not border the removed stretch leaves no
    // break.
    EXPECT_TRUE(RunsBetween(r.p1.c, P(0, 0), P(5, 0)));
    EXPECT_TRUE(RunsBetween(r.p2.c, P(8, 0), P(10, 0)));
}

TEST_F(TrimByCutters, CircleCutByOneLine)
{
    Curve circle = Curve::Ellipse(P(0, 0), V(2, 0), 1.0);
    Curve cut = Curve::Line(P(1, -3), P(1, 3));
    const tagGPosition2d up = P(1, std::sqrt(3.0)), down = P(1, -std::sqrt(3.0));
    // Both picks give a removed stretch with the same two ends, so its length decides which side
    // was taken. The kept rest is one piece, since a closed curve has no ends of its own.
    for (const tagGPosition2d pick : {P(2, 0), P(-2, 0)}) {
        SCOPED_TRACE(pick.x);
        Result r;
        Trim(circle, &cut, nullptr, pick, r);
        ASSERT_EQ(r.status, ZK_OK);
        ASSERT_EQ(r.pieces, 1);
        EXPECT_TRUE(RunsBetween(r.removed.c, up, down));
        double len = 0.0;
        long st = kDirty;
        ZKTypedCurveLength2d(&r.removed.c, &len, &st);
        // The small cap (a third of the circle) holds (2, 0); the rest holds (-2, 0).
        // x = 1 cuts the radius-2 circle at +-60 degrees: a third of it holds (2, 0).
        EXPECT_NEAR(len, pick.x > 0 ? 4.0 * kPi / 3.0 : 8.0 * kPi / 3.0, 1e-6);
    }
}

TEST_F(TrimByCutters, CircleWithSixCutsRemovesTheStretchAroundThePick)
{
    // Radius 2: the zigzag crosses at x = 1 and x = 0, the line at x = -1, six cuts at
    // 60, 90, 120, 240, 270 and 300 degrees, listed by cutter rather than along the circle.
    const double r = 2.0, deg = kPi / 180.0;
    // Takes degrees, and angles past 360 wrap round, so at(420) is the same point as at(60).
    auto at = [&](double a) { return P(r * std::cos(a * deg), r * std::sin(a * deg)); };
    // The cuts are met in the order 300, 60, 90, 270 degrees on the zigzag, then 240 and 120 on
    // the line. Neighbours in that list are not always neighbours on the circle: 270 and 240 are,
    // 90 and 270 are not.
    Curve zig = Curve::Bsp({P(1, -3), P(1, 3), P(0, 3), P(0, -3)}, 2, {0, 0, 1.0 / 3.0, 2.0 / 3.0, 1, 1});
    Curve line = Curve::Line(P(-1, -3), P(-1, 3));
    struct Case {
        double pick, from, to;
        const char* why;
    };
    // A stretch over the seam ends at 420 rather than 60, so that to - from stays positive: 420 -
    // 300 = 120 degrees, which is a length of 4 pi / 3 at radius 2.
    const Case cases[] = {
        {0.0, 300.0, 420.0, "pick on the seam: the stretch through it"},
        {75.0, 60.0, 90.0, "between the first two cuts by angle"},
        {100.0, 90.0, 120.0, "between cuts of the zigzag and the line"},
        {180.0, 120.0, 240.0, "the long stretch opposite the seam"},
        {285.0, 270.0, 300.0, "the last stretch before the seam"},
        {330.0, 300.0, 420.0, "pick just below the seam"},
    };
    // The expected stretches are given as points on the circle, not as parameters, so they hold
    // for both directions.
    for (const unsigned char ccw : {1, 0})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.why);
            SCOPED_TRACE(ccw ? "counter-clockwise" : "clockwise");
            Curve circle = Curve::Ellipse(P(0, 0), V(r, 0), 1.0, ccw);
            Result res;
            Trim(circle, &zig, &line, at(c.pick), res);
            ASSERT_EQ(res.status, ZK_OK);
            ASSERT_EQ(res.pieces, 1);
            EXPECT_TRUE(RunsBetween(res.removed.c, at(c.from), at(c.to)));
            double removed = 0.0, kept = 0.0;
            long st = kDirty;
            ZKTypedCurveLength2d(&res.removed.c, &removed, &st);
            ZKTypedCurveLength2d(&res.p1.c, &kept, &st);
            EXPECT_NEAR(removed, r * (c.to - c.from) * deg, 1e-7);
            EXPECT_NEAR(removed + kept, r * kTwoPi, 1e-7) << "kept and removed make the circle";
            double d = -1.0;
            const tagGPosition2d pk = at(c.pick);
            ZKMinDistPtTCv2d(&res.removed.c, &pk, &d, &st);
            EXPECT_LT(d, 1e-7) << "the removed stretch holds the pick";
        }
}

TEST_F(TrimByCutters, ArcOverItsSeamWithThreeCuts)
{
    // The radius-2 arc from 280 degrees through 0 to 120 degrees, either way round; the zigzag
    // cuts it at 300, 60 and 90 degrees (its crossing at 270 lies off the arc).
    const double r = 2.0, deg = kPi / 180.0;
    auto at = [&](double a) { return P(r * std::cos(a * deg), r * std::sin(a * deg)); };
    Curve zig = Curve::Bsp({P(1, -3), P(1, 3), P(0, 3), P(0, -3)}, 2, {0, 0, 1.0 / 3.0, 2.0 / 3.0, 1, 1});
    struct Case {
        // A pick between two cuts leaves a piece on either side of the removed stretch; a pick
        // between an end of the arc and the nearest cut leaves one.
        double pick, from, to;
        long pieces;
        const char* why;
    };
    const Case cases[] = {
        {0.0, 300.0, 420.0, 2, "the stretch over the seam"},
        {75.0, 60.0, 90.0, 2, "between the cuts past the seam"},
        {290.0, 280.0, 300.0, 1, "from the start of the ccw arc to its first cut"},
        {100.0, 90.0, 120.0, 1, "from the last cut to the end of the ccw arc"},
    };
    for (const unsigned char ccw : {1, 0})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.why);
            SCOPED_TRACE(ccw ? "counter-clockwise" : "clockwise");
            // The clockwise arc swaps its start and end angles, so both arcs cover the same 200
            // degrees and share one table of cases.
            Curve arc = ccw ? Curve::Arc(P(0, 0), V(r, 0), 1.0, 1, 280.0 * deg, 120.0 * deg)
                            : Curve::Arc(P(0, 0), V(r, 0), 1.0, 0, 120.0 * deg, 280.0 * deg);
            Result res;
            Trim(arc, &zig, nullptr, at(c.pick), res);
            ASSERT_EQ(res.status, ZK_OK);
            ASSERT_EQ(res.pieces, c.pieces);
            EXPECT_TRUE(RunsBetween(res.removed.c, at(c.from), at(c.to)));
            double removed = 0.0, kept = 0.0, second = 0.0;
            long st = kDirty;
            ZKTypedCurveLength2d(&res.removed.c, &removed, &st);
            ZKTypedCurveLength2d(&res.p1.c, &kept, &st);
            // The second piece is measured just where one is expected; otherwise it counts as 0 in
            // the sum. In the first case 120 degrees go and 20 + 60 stay, which adds up to the
            // arc's 200.
            if (c.pieces == 2)
                ZKTypedCurveLength2d(&res.p2.c, &second, &st);
            EXPECT_NEAR(removed, r * (c.to - c.from) * deg, 1e-7);
            EXPECT_NEAR(removed + kept + second, r * 200.0 * deg, 1e-7) << "the pieces make the arc";
        }
}

TEST_F(TrimByCutters, PickBeyondTheEndAndNoIntersection)
{
    Curve line = Curve::Line(P(0, 0), P(10, 0));
    Curve c1 = Curve::Line(P(3, -1), P(3, 1));
    Result r;
    // The line ends at x = 10, so a pick at x = 12 counts for the end stretch, which goes from the
    // last cut at 3 to the end.
    Trim(line, &c1, nullptr, P(12, 1), r);
    ASSERT_EQ(r.status, ZK_OK);
    ASSERT_EQ(r.pieces, 1);
    EXPECT_TRUE(RunsBetween(r.removed.c, P(3, 0), P(10, 0)));
    // This cutter would cross at x = 3 if it were prolonged, but it stops at y = 5. Cutters count
    // over their own extent, and having no cut is a success with zero pieces, not an error.
    Curve far = Curve::Line(P(3, 5), P(3, 6));
    Result none;
    Trim(line, &far, nullptr, P(5, 0), none);
    EXPECT_EQ(none.status, ZK_OK);
    EXPECT_EQ(none.pieces, 0);
    EXPECT_EQ(none.p1.c.pRecord, nullptr);
    // A pick exactly on a cut belongs to neither side, so the call refuses it rather than choosing
    // one.
    Result onCut;
    Trim(line, &c1, nullptr, P(3, 0), onCut);
    EXPECT_EQ(onCut.status, ZK_INVALID_ARG);
}

TEST_F(TrimByCutters, AllocationFailureAtEveryStep)
{
    Curve line = Curve::Line(P(0, 0), P(10, 0));
    Curve c1 = Curve::Line(P(3, -1), P(3, 1)), c2 = Curve::Line(P(7, -1), P(7, 1));
    // Kept outside the first lambda because its Result is gone when the check runs. That order
    // matters: the Result frees any pieces first, so blocks still outstanding in the check were
    // lost by the trimming call.
    long st = kDirty;
    ForEachAllocationFailure(
        [&] {
            Result r;
            Trim(line, &c1, &c2, P(5, 0.5), r);
            st = r.status;
        },
        [&](long, long before) {
            EXPECT_TRUE(st == ZK_NO_MEMORY || st == ZK_LIBRARY_ERROR) << st;
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
}

}  // namespace
