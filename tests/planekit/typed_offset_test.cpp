// The typed-curve offset: each kind comes back at the distance, on the side point's side.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "planar_test_support.h"
#include "planekit.h"
#include "sample_records.h"
#include "splinecore.h"

#include "heap_fixture.h"
#include "intersection_curves.h"

using namespace planekit_test;

namespace {

// Offsets typed curves of several kinds and checks the kind that comes back, its distance from the
// source and its side. Along samples a result through the typed-curve calls, and the samples are
// compared with a known height, with ToCorner, or with a distance measured back to the source. The
// later tests make a chain offset fail, by its input or by a failing allocation, and expect an
// empty output. Sources and results are heap records, so each test frees both, and the fixture
// compares the heap count before and after.
class TypedOffset : public ::testing::Test {
protected:
    void SetUp() override { heap_ = BSHeapOutstanding(); }
    void TearDown() override { EXPECT_EQ(BSHeapOutstanding(), heap_) << "blocks left behind"; }
    long heap_ = 0;
};

// Points along a typed curve through its parameter range.
std::vector<tagGPosition2d> Along(const GTypedCurve2d& tc, int n)
{
    std::vector<tagGPosition2d> out;
    double s = 0.0, e = 0.0;
    long st = 0;
    ZKTypedCurveGetParameterRange2d(&tc, &s, &e, &st);
    // n steps give n + 1 points, both ends included. If the range cannot be read the list stays
    // empty, and the first position that fails ends the loop.
    for (int i = 0; st == ZK_OK && i <= n; ++i) {
        tagGPosition2d p{};
        ZKGTypedCurveGetPositionFromParameter2d(&tc, s + (e - s) * i / n, &p, &st);
        out.push_back(p);
    }
    return out;
}

// Distance from p to the polyline (0,0)-(2,0)-(2,2).
double ToCorner(const tagGPosition2d& p)
{
    // Each leg is measured as a bounded segment: beyond an end the distance goes to that end,
    // otherwise straight across. For (1,0.5) the legs give 0.5 and 1, so the answer is 0.5; for
    // (3,-1) both give the distance to the corner (2,0), about 1.414.
    const double d1 = p.x < 0 ? std::hypot(p.x, p.y) : (p.x > 2 ? std::hypot(p.x - 2, p.y) : std::fabs(p.y));
    const double d2 =
        p.y < 0 ? std::hypot(p.x - 2, p.y) : (p.y > 2 ? std::hypot(p.x - 2, p.y - 2) : std::fabs(p.x - 2));
    return std::fmin(d1, d2);
}

TEST_F(TypedOffset, LinesAndSingleMemberStrings)
{
    GTypedCurve2d line = NewTyped(GEOM_LINE2D);
    Rec<GLine2d>(line) = GLine2d{P(0, 0), U(1, 0), 0.0, 3.0};
    // This point only picks the side. It is 5 above the line, yet the result is expected at y =
    // 0.5, the distance given by d.
    const tagGPosition2d side = P(1, 5);
    const double d = 0.5;
    const long mode = 0;
    GTypedCurve2d out{};
    // An origin is the index of the source curve a piece came from. The filler -9 is no index, so
    // an entry that was not written shows.
    long origins[1] = {-9};
    long st = kDirty;
    ZKTypedCurveOffset2d(&line, &side, &d, &mode, &out, origins, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(out.type, GEOM_LINE2D);
    for (const auto& p : Along(out, 4))
        EXPECT_NEAR(p.y, 0.5, 1e-12);
    EXPECT_EQ(origins[0], 0);
    FreeTyped(&out);

    GTypedCurve2d cs = NewTyped(GEOM_COMPLEXSTRING2D);
    Rec<GComplexString2d>(cs).numCurves = 1;
    Rec<GComplexString2d>(cs).pCurves = NewArray<GTypedCurve2d>(1);
    // The string takes over the record of the line, so the line is not freed on its own; FreeTyped
    // on the string releases both.
    Rec<GComplexString2d>(cs).pCurves[0] = line;
    ZKTypedCurveOffset2d(&cs, &side, &d, &mode, &out, nullptr, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(out.type, GEOM_LINE2D) << "a string of one member is offset as that member";
    FreeTyped(&out);
    FreeTyped(&cs);

    // Two lines meeting at a right angle, offset outside as one chain.
    GTypedCurve2d two = NewTyped(GEOM_COMPLEXSTRING2D);
    GComplexString2d& c2 = Rec<GComplexString2d>(two);
    c2.numCurves = 2;
    c2.pCurves = NewArray<GTypedCurve2d>(2);
    c2.pCurves[0] = NewTyped(GEOM_LINE2D);
    Rec<GLine2d>(c2.pCurves[0]) = GLine2d{P(0, 0), U(1, 0), 0.0, 2.0};
    c2.pCurves[1] = NewTyped(GEOM_LINE2D);
    Rec<GLine2d>(c2.pCurves[1]) = GLine2d{P(2, 0), U(0, 1), 0.0, 2.0};
    c2.form = FORM_OPEN;
    // The path goes right and then up, so (3,-1) is on the outer side of both legs, where the
    // offsets have to be joined round the corner.
    const tagGPosition2d outside = P(3, -1);
    // The result may have more pieces than the string has members, since the corner may need one
    // of its own, so there is room for more than two origins.
    long chainOrigins[5] = {-9, -9, -9, -9, -9};
    ZKTypedCurveOffset2d(&two, &outside, &d, &mode, &out, chainOrigins, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(out.type, GEOM_COMPLEXSTRING2D);
    const GComplexString2d& pieces = Rec<GComplexString2d>(out);
    EXPECT_GE(pieces.numCurves, 2u);
    EXPECT_EQ(chainOrigins[0], 0) << "the first piece comes from the first member";
    for (std::uint32_t i = 0; i < pieces.numCurves; ++i)
        for (const auto& p : Along(pieces.pCurves[i], 8))
            EXPECT_GE(ToCorner(p), d - 1e-9) << "piece " << i;
    FreeTyped(&out);
    FreeTyped(&two);
    // A fit curve is a kind this offset does not take, and it must say so by status.
    GTypedCurve2d fit = SampleFit(1, false, false);
    ZKTypedCurveOffset2d(&fit, &side, &d, &mode, &out, nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    FreeTyped(&fit);
}

TEST_F(TypedOffset, LineStringsKeepTheirKindOrBecomeRoundedBsplines)
{
    GTypedCurve2d ls = NewTyped(GEOM_LINESTRING2D);
    GLineString2d& r = Rec<GLineString2d>(ls);
    r.numPoints = 3;
    r.pPoints = NewArray<tagGPosition2d>(3);
    // Point 0 is not set here. ToCorner measures from a path that starts at (0,0), so the test
    // relies on NewArray handing out zeroed storage.
    r.pPoints[1] = P(2, 0);
    r.pPoints[2] = P(2, 2);
    r.form = FORM_OPEN;
    r.scope = PLANAR;
    const tagGPosition2d outside = P(3, -1);
    const double d = 0.25;
    for (long mode : {0L, 1L}) {
        GTypedCurve2d out{};
        long st = kDirty;
        ZKTypedCurveOffset2d(&ls, &outside, &d, &mode, &out, nullptr, &st);
        ASSERT_EQ(st, ZK_OK) << "mode " << mode;
        EXPECT_EQ(out.type, mode == 1 ? GEOM_BSPCURVE2D : GEOM_LINESTRING2D);
        for (const auto& p : Along(out, 30)) {
            // Mode 1 rounds the corner, so every sample is at the distance itself. Mode 0 keeps a
            // line string with a sharp corner at (2.25,-0.25), about 0.354 from (2,0), so there
            // the distance is only a minimum.
            if (mode == 1)
                EXPECT_NEAR(ToCorner(p), d, 1e-6) << p.x << ", " << p.y;
            else
                EXPECT_GE(ToCorner(p), d - 1e-9) << "mitred corners lie at least at the distance";
        }
        FreeTyped(&out);
    }
    FreeTyped(&ls);
}

TEST_F(TypedOffset, BsplinesAndEllipses)
{
    GTypedCurve2d b = SampleBsp(false, false);
    const tagGPosition2d above = P(1, 3);
    const double d = 0.1;
    const long mode = 0;
    GTypedCurve2d out{};
    long st = kDirty;
    ZKTypedCurveOffset2d(&b, &above, &d, &mode, &out, nullptr, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(out.type, GEOM_BSPCURVE2D);
    for (const auto& p : Along(out, 10)) {
        double dist = 0.0;
        // The distance is measured back from the offset point to the source. The tolerance is wide
        // because the offset of a B-spline is in general no B-spline and has to be approximated.
        ZKMinDistPtTCv2d(&b, &p, &dist, &st);
        EXPECT_NEAR(dist, d, 1e-3);
    }
    FreeTyped(&out);
    FreeTyped(&b);

    GTypedCurve2d e = NewTyped(GEOM_ELLIPSE2D);
    // With ratio 1 this is a circle of radius 2, whose offset is again a circle. The side point
    // (1,3) is about 3.16 from the centre and so outside, which makes the radius grow to 2.1.
    Rec<GEllipse2d>(e) = GEllipse2d{P(0, 0), V(2, 0), 1.0, 1};
    ZKTypedCurveOffset2d(&e, &above, &d, &mode, &out, nullptr, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(out.type, GEOM_ELLIPSE2D);
    EXPECT_NEAR(Rec<GEllipse2d>(out).majorAxis.x, 2.1, 1e-12);
    FreeTyped(&out);
    FreeTyped(&e);
}

TEST_F(TypedOffset, WideWeightsStayAtTheDistance)
{
    struct WideCase {
        double w;
        tagGPosition2d side;
        double dist;
        const char* why;
    };
    // Side points above and below the wave are both needed: on one side a sharp bend is rounded,
    // on the other the offset folds over itself and the loops must go.
    const WideCase cases[] = {
        {1.0, P(2, 5), 0.1, "every weight 1"},
        {1e-3, P(2, 5), 0.1, "weights 1e-3 and 1e3: the offset rounds the near-corners"},
        {1e-3, P(2, -5), 0.1, "the same below: the loops at the near-corners go"},
        {1e-2, P(2, 5), 0.1, "weights 1e-2 and 1e2"},
        {1e3, P(2, -5), 0.2, "heavy and light exchanged"},
    };
    for (const WideCase& k : cases) {
        SCOPED_TRACE(k.why);
        planekit_test::Curve wave = WeightedWave(k.w);
        const long mode = 1;
        GTypedCurve2d out{};
        long st = kDirty;
        ZKTypedCurveOffset2d(wave.Typed(), &k.side, &k.dist, &mode, &out, nullptr, &st);
        ASSERT_EQ(st, ZK_OK) << "a valid curve is not refused";
        ASSERT_EQ(out.type, GEOM_BSPCURVE2D);
        // The reference distance is taken from the source spline's own record, not from the offset
        // result.
        const SplineOracle base(wave.spline->rec);
        double worst = 0.0;
        // The samples are dense so that the short stretches near the sharp bends are not stepped
        // over. The largest deviation either way is kept, so a point too near counts as much as
        // one too far.
        for (const auto& p : Along(out, 3000))
            worst = std::fmax(worst, std::fabs(base.Distance(p) - k.dist));
        EXPECT_LT(worst, BSTolerances[15]) << "every point at the distance within the fit tolerance";
        FreeTyped(&out);
    }
}

// A complex string held in a typed curve, its members given.
GTypedCurve2d ChainOf(std::vector<GTypedCurve2d> members)
{
    // The chain takes over the members' records, since only their handles are copied. Freeing the
    // chain frees them, so a member must not be freed by itself or put into a second chain.
    GTypedCurve2d tc = NewTyped(GEOM_COMPLEXSTRING2D);
    GComplexString2d& cs = Rec<GComplexString2d>(tc);
    cs.numCurves = static_cast<std::uint32_t>(members.size());
    cs.pCurves = NewArray<GTypedCurve2d>(members.size());
    for (std::size_t i = 0; i < members.size(); ++i)
        cs.pCurves[i] = members[i];
    return tc;
}

GTypedCurve2d RectangleAt(tagGPosition2d anchor, tagGVector2d width, double ratio)
{
    GTypedCurve2d tc = NewTyped(GEOM_RECTANGLE2D);
    Rec<GRectangle2d>(tc) = GRectangle2d{anchor, width, ratio};
    return tc;
}

// A zigzag line string of n points from (0, 0), then a line on from its last point.
GTypedCurve2d ZigzagThenLine(std::uint32_t n)
{
    GTypedCurve2d zig = NewTyped(GEOM_LINESTRING2D);
    GLineString2d& ls = Rec<GLineString2d>(zig);
    ls.numPoints = n;
    ls.pPoints = NewArray<tagGPosition2d>(n);
    // Even points lie at height 0 and odd ones at 1. For n = 150 the last is (149,1), and the line
    // that follows starts exactly there, so the two members join.
    for (std::uint32_t i = 0; i < n; ++i)
        ls.pPoints[i] = P(static_cast<double>(i), (i % 2) != 0 ? 1.0 : 0.0);
    const tagGPosition2d last = ls.pPoints[n - 1];
    GTypedCurve2d line = NewTyped(GEOM_LINE2D);
    Rec<GLine2d>(line) = GLine2d{last, U(1, 0), 0.0, 5.0};
    return ChainOf({zig, line});
}

TEST_F(TypedOffset, AChainThatFailsAfterItsPiecesLeavesNothingBehind)
{
    // Two rectangles on one anchor chain up (each ends where it starts), and their offset pieces
    // are made; only the scope of the result then refuses the rectangles among them.  No piece
    // may survive.
    GTypedCurve2d chain = ChainOf({RectangleAt(P(0, 0), V(2, 0), 0.5), RectangleAt(P(0, 0), V(2, 0), 0.5)});
    const tagGPosition2d side = P(-3, -3);
    const double dist = 0.5;
    const long mode = 0;
    long origins[8] = {0};
    // Counted once the chain exists, so the comparisons below see only what the offset calls leave
    // behind.
    const long before = BSHeapOutstanding();

    GTypedCurve2d out{nullptr, 0};
    long st = kDirty;
    ZKTypedCurveOffset2d(&chain, &side, &dist, &mode, &out, origins, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "a rectangle is no kind the scope of a chain takes";
    EXPECT_EQ(out.pRecord, nullptr);
    EXPECT_EQ(BSHeapOutstanding(), before) << "the typed offset keeps no block of a failed chain";

    // The output starts with a made-up pointer and a count of 7, to show that the call itself
    // empties both on failure. It must not read or free what it finds there.
    GComplexString2d direct{reinterpret_cast<GTypedCurve2d*>(8), 7, FORM_OPEN, PLANAR};
    ZKGComplexStringOffset2d(&Rec<GComplexString2d>(chain), &side, &dist, &mode, &direct, origins, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(direct.pCurves, nullptr) << "the chain offset leaves its output empty";
    EXPECT_EQ(direct.numCurves, 0u);
    EXPECT_EQ(BSHeapOutstanding(), before) << "the chain offset keeps no block either";
    FreeTyped(&chain);
}

TEST_F(TypedOffset, EveryAllocationFailureOfAChainOffsetLeavesNothingBehind)
{
    // More than a hundred points: the scope of the result takes a scratch block of its own.
    GTypedCurve2d chain = ZigzagThenLine(150);
    const tagGPosition2d side = P(10, -3);
    const double dist = 0.25;
    for (long mode : {0L, 1L}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        // The body runs again and again, so it makes its own output each time and has to cope with
        // both outcomes: a result to free, or a failure that leaves the record null.
        const long calls = ForEachAllocationFailure(
            [&]() {
                GTypedCurve2d out{nullptr, 0};
                long st = kDirty;
                ZKTypedCurveOffset2d(&chain, &side, &dist, &mode, &out, nullptr, &st);
                if (st == ZK_OK)
                    FreeTyped(&out);
                else
                    EXPECT_EQ(out.pRecord, nullptr);
            },
            [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before) << "blocks lost"; });
        // A sweep over very few allocations would prove little, so a minimum is asked for.
        EXPECT_GT(calls, 3);
        GTypedCurve2d out{nullptr, 0};
        long st = kDirty;
        // One run with no failure injected shows that the failures in the sweep came from the
        // allocations and not from the chain or the mode.
        ZKTypedCurveOffset2d(&chain, &side, &dist, &mode, &out, nullptr, &st);
        EXPECT_EQ(st, ZK_OK) << "the chain offsets when nothing fails";
        if (st == ZK_OK)
            FreeTyped(&out);
    }
    FreeTyped(&chain);
}

}  // namespace
