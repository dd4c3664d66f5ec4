// B-spline editors checked against sampled shape: the edited curve traces the same points at
// the same parameters; splits, Bezier forms, interpolation and offsets by their meaning.
#include "planar_test_support.h"

#include <cmath>
#include <vector>

#include "heap_fixture.h"

using namespace planekit_test;

namespace {

// Releases the record's arrays when the scope ends, including when a failed ASSERT returns early.
// A copy would share the pointers and free them twice, so helpers take it by reference.
struct Owned {
    GBspCurve2d rec{};
    Owned() { rec.length = -1.0; }
    ~Owned()
    {
        // The status is discarded because a destructor has nowhere to report it. The call also
        // runs on records that no successful call ever filled, such as the outputs of the refusal
        // checks, so it has to cope with a zeroed record.
        long st = 0;
        ZKGBspCurveFreeMem2d(&rec, &st);
    }
};

// Order 3, 5 poles, all interior knots distinct and the vector not starting at 0.
void Quadratic(Owned& c)
{
    tagGPosition2d poles[5] = {P(0, 0), P(1, 2), P(3, 3), P(5, 1), P(6, 2)};
    // Five poles at order 3 need 5 + 3 = 8 knots. The domain runs from knots[2] = 1 to knots[5] =
    // 5 in three spans of uneven width, [1, 2], [2, 3.5] and [3.5, 5]. The triple end knots make
    // the curve start at (0, 0) and end at (6, 2), which later tests rely on.
    double knots[8] = {1, 1, 1, 2, 3.5, 5, 5, 5};
    // The constructor takes the address of a pointer, which an array name cannot supply, hence the
    // two locals.
    tagGPosition2d* p = poles;
    double* k = knots;
    long st = 0;
    ZKGBspCurveByOrPoKnWeMem2d(&c.rec, 3, 5, &p, 0, &k, nullptr, 0, &st);
    // A failed ASSERT leaves only this helper; the calling test carries on with whatever is in the
    // record.
    ASSERT_EQ(st, ZK_OK);
}

// Checks with EXPECT because ASSERT cannot be used in a function that returns a value. After a
// failed evaluation the test is marked as failed but still gets a point back.
tagGPosition2d At(const GBspCurve2d& c, double u)
{
    tagGPosition2d p{};
    long st = 0;
    ZKGBspCurveGetPositionFromParameter2d(&c, u, &p, &st);
    EXPECT_EQ(st, ZK_OK);
    return p;
}

// Compares at equal parameters, so a curve with the same trace but another parameterisation fails.
// Both ends are among the 41 samples; over [1, 5] the step is 0.1, which lands on the interior
// knots 2 (i = 10) and 3.5 (i = 25).
void SameShape(const GBspCurve2d& a, const GBspCurve2d& b, double u0, double u1)
{
    for (int i = 0; i <= 40; ++i) {
        const double u = u0 + (u1 - u0) * i / 40.0;
        EXPECT_TRUE(Near(At(a, u), At(b, u), 1e-9)) << "u " << u;
    }
}

class BspEditors : public HeapCheckedTest {};

TEST_F(BspEditors, KnotAndOrderEditorsKeepTheShape)
{
    Owned c;
    Quadratic(c);
    {
        Owned out;
        // Preset before the call so that the check below depends on the status the call itself
        // writes.
        long st = kDirty;
        // With selector 0 the knot is given by its parameter. Inserting 2.7 twice adds one pole
        // each time, so 5 poles become 7.
        ZKBspCurveAddKnot2d(&c.rec, 0, 2.7, P(0, 0), 2, &out.rec, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(out.rec.numPoles, 7u);
        SameShape(c.rec, out.rec, 1.0, 5.0);
    }
    {
        Owned out;
        long st = kDirty;
        const tagGPosition2d near = At(c.rec, 4.2);
        // With selector 1 the knot is given by a point. The parameter argument 0.0 lies outside
        // [1, 5], so a knot at 4.2 can only have come from projecting the point, which was taken
        // from the curve at 4.2.
        ZKBspCurveAddKnot2d(&c.rec, 1, 0.0, near, 1, &out.rec, &st);
        ASSERT_EQ(st, ZK_OK);
        bool found = false;
        // Searches with a tolerance because the parameter comes out of a nearest-point calculation
        // and need not be exactly 4.2.
        for (std::uint32_t i = 0; i < out.rec.numKnots; ++i)
            found = found || std::fabs(out.rec.pKnots[i] - 4.2) < 1e-7;
        EXPECT_TRUE(found) << "the knot goes at the parameter of the nearest point";
        SameShape(c.rec, out.rec, 1.0, 5.0);
    }
    {
        Owned out;
        long st = kDirty;
        ZKBspCurveIncKnotMultDeg2d(&c.rec, &out.rec, &st);
        ASSERT_EQ(st, ZK_OK);
        // The interior knots 2 and 3.5 each go from multiplicity 1 to the degree, 2. That is one
        // more knot and one more pole for each: 5 + 2 = 7.
        EXPECT_EQ(out.rec.numPoles, 7u);
        SameShape(c.rec, out.rec, 1.0, 5.0);
    }
    {
        // Order 3 to 4 over three spans needs 5 + 3 = 8 poles, more than a Bezier-chain rule gives.
        Owned out;
        long st = kDirty;
        ZKBspCurveIncOrder2d(&c.rec, 4, &out.rec, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(out.rec.order, 4);
        // Raising the order by one repeats each of the four distinct knots once more, so 8 knots
        // become 12, and 12 - 4 leaves 8 poles.
        EXPECT_EQ(out.rec.numPoles, 8u);
        SameShape(c.rec, out.rec, 1.0, 5.0);
        Owned back;
        ZKBspCurveRemKnotsNoChange2d(&out.rec, &back.rec, &st);
        ASSERT_EQ(st, ZK_OK);
        // Equality has to be allowed. The raised cubic has double knots at 2 and 3.5, which give
        // the same first-derivative continuity as the simple knots of the quadratic, so there may
        // be nothing to remove.
        EXPECT_LE(back.rec.numPoles, out.rec.numPoles);
        SameShape(c.rec, back.rec, 1.0, 5.0);
        // The source here is already of order 4, so asking for 3 would lower it.
        ZKBspCurveIncOrder2d(&out.rec, 3, &back.rec, &st);
        EXPECT_EQ(st, ZK_INVALID_ARG) << "lowering is no raise";
    }
}

TEST_F(BspEditors, SplitsCoverTheCurve)
{
    Owned c, a, b, mid;
    Quadratic(c);
    long st = kDirty;
    // The cut at 3.0 falls inside the span [2, 3.5], so no existing knot helps the split.
    ZKGBspCurveSplitInTwo2d(&c.rec, 3.0, 0, &a.rec, &b.rec, &st);
    ASSERT_EQ(st, ZK_OK);
    // Both halves must keep the parameters of the source: the first covers [1, 3] and the second
    // [3, 5]. Halves rescaled to [0, 1] would fail here.
    SameShape(c.rec, a.rec, 1.0, 3.0);
    SameShape(c.rec, b.rec, 3.0, 5.0);
    // The limits lie in the first and last spans, so the extracted piece still contains both
    // interior knots.
    ZKGBspCurveSplitAct2d(&c.rec, 1.5, 4.5, 0, &mid.rec, &st);
    ASSERT_EQ(st, ZK_OK);
    SameShape(c.rec, mid.rec, 1.5, 4.5);
}

TEST_F(BspEditors, BezierPolesChainThePieces)
{
    Owned c;
    Quadratic(c);
    tagGPosition2d* poles = nullptr;
    long n = 0, st = kDirty;
    ZKGBspCurveToBezierPoles2d(&c.rec, &poles, &n, &st);
    ASSERT_EQ(st, ZK_OK);
    // Three quadratic pieces have three poles each but share their joints, which leaves 2 * 3 + 1
    // = 7.
    ASSERT_EQ(n, 2 * 3 + 1);
    // Every second pole is a joint and lies on the curve at one of the distinct knots 1, 2, 3.5
    // and 5. The odd-numbered poles are the inner control points and are not compared.
    EXPECT_TRUE(Near(poles[0], At(c.rec, 1.0)));
    EXPECT_TRUE(Near(poles[2], At(c.rec, 2.0)));
    EXPECT_TRUE(Near(poles[4], At(c.rec, 3.5)));
    EXPECT_TRUE(Near(poles[6], At(c.rec, 5.0)));
    ZKGBspCurveFreeBezierPoles2d(&poles, &st);
    EXPECT_EQ(poles, nullptr);
    GBspCurve2d* segs = nullptr;
    long count = 0;
    ZKGBspCurveToGBezier2d(&c.rec, &count, &segs, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(count, 3);
    for (long i = 0; i < count; ++i) {
        EXPECT_EQ(segs[i].numPoles, 3u);
        // Each segment has arrays of its own, separate from the block that holds the records, so
        // these go first and ZKFree takes the block afterwards.
        ZKGBspCurveFreeMem2d(&segs[i], &st);
    }
    ZKFree(segs);
}

TEST_F(BspEditors, FitStrokeOffsetAndClamp)
{
    const tagGPosition2d pts[5] = {P(0, 0), P(1, 1), P(2, 0), P(3, 1), P(4, 0)};
    Owned fit;
    long st = kDirty;
    ZKGBspCurveFit2d(pts, 5, 4, &fit.rec, &st);
    ASSERT_EQ(st, ZK_OK);
    for (const tagGPosition2d& p : pts) {
        const tagGPosition2d q = p;
        tagGPosition2d foot{};
        // The parameter at which the fitted curve meets a point is not known here, so each point
        // is projected instead; a foot that coincides with the point puts it on the curve.
        ZKProjectPointOnCurve2d(&q, &fit.rec, &foot, &st);
        EXPECT_TRUE(Near(foot, p, 1e-8)) << "the curve passes through every point";
    }
    // The refused call gets the record that still holds the five-point curve. The stroking below
    // uses that curve, so a refusal must leave the output record intact.
    ZKGBspCurveFit2d(pts, 1, 4, &fit.rec, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);

    tagGPosition2d* stroke = nullptr;
    long n = 0;
    // The tolerance table is global, so a chord height left behind by the stroking call would
    // affect later calls.
    const double saved = BSTolerances[10];
    ZKGBspCurveChtPts2d(&fit.rec, 1e-3, &n, &stroke, 0, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(BSTolerances[10], saved) << "chord height restored";
    EXPECT_GT(n, 5);
    EXPECT_TRUE(Near(stroke[0], pts[0]));
    EXPECT_TRUE(Near(stroke[n - 1], pts[4]));
    ZKFree(stroke);

    Owned c, off;
    Quadratic(c);
    const tagGPosition2d side = P(0, 5);
    ZKGBspCurveOffset2d(&c.rec, 0.25, &side, 0, &off.rec, &st);
    ASSERT_EQ(st, ZK_OK);
    // The offset may have another order and knot vector than its source, so its domain is read
    // from its own record: from knot order - 1 to knot numPoles.
    const double u0 = off.rec.pKnots[off.rec.order - 1], u1 = off.rec.pKnots[off.rec.numPoles];
    for (int i = 1; i < 20; ++i) {
        const tagGPosition2d p = At(off.rec, u0 + (u1 - u0) * i / 20.0);
        tagGPosition2d foot{};
        ZKProjectPointOnCurve2d(&p, &c.rec, &foot, &st);
        // An offset of a B-spline is in general not a B-spline itself, so the result is an
        // approximation and gets a much wider tolerance than the exact edits above.
        EXPECT_NEAR(Dist(p, foot), 0.25, 1e-3) << "sample " << i;
    }

    // An unclamped curve is clamped in place with the same shape.
    tagGPosition2d poles[4] = {P(0, 0), P(1, 2), P(3, 2), P(4, 0)};
    // Seven uniform knots for four poles of order 3 leave the domain at knots[2] = 2 to knots[4] =
    // 4, and the curve does not start or end at its outer poles.
    double knots[7] = {0, 1, 2, 3, 4, 5, 6};
    Owned free, clamped;
    tagGPosition2d* pp = poles;
    double* kk = knots;
    ZKGBspCurveByOrPoKnWeMem2d(&free.rec, 3, 4, &pp, 0, &kk, nullptr, 0, &st);
    ASSERT_EQ(st, ZK_OK);
    // Clamping overwrites its argument, so the same curve is built twice and the untouched one
    // serves as the reference.
    ZKGBspCurveByOrPoKnWeMem2d(&clamped.rec, 3, 4, &pp, 0, &kk, nullptr, 0, &st);
    ZKGBspCurve2dMultEndKnots(&clamped.rec, &st);
    ASSERT_EQ(st, ZK_OK);
    SameShape(free.rec, clamped.rec, 2.0, 4.0);
    // A clamped start at order 3 means that the first three knots are equal.
    EXPECT_EQ(clamped.rec.pKnots[0], clamped.rec.pKnots[2]);
}

TEST_F(BspEditors, EveryAllocationFailureIsReportedWithoutLeaks)
{
    Owned c;
    Quadratic(c);
    // A plain record instead of an Owned, because its memory must be back before the second lambda
    // compares the heap count, not at the end of the test.
    GBspCurve2d out{};
    long st = 0;
    ForEachAllocationFailure(
        [&] {
            // Reset on every run so that the pointers freed in the previous run are not freed
            // again.
            out = GBspCurve2d{};
            ZKBspCurveIncOrder2d(&c.rec, 4, &out, &st);
            // The clean-up writes to a status of its own; sharing st would overwrite the failure
            // that the second lambda checks.
            long ignored = 0;
            ZKGBspCurveFreeMem2d(&out, &ignored);
        },
        [&](long, long before) {
            EXPECT_NE(st, ZK_OK);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    ForEachAllocationFailure(
        [&] {
            GBspCurve2d* segs = nullptr;
            // The count starts at 0 so that a failed call which leaves it alone makes the loop
            // below free no segments.
            long count = 0, ignored = 0;
            ZKGBspCurveToGBezier2d(&c.rec, &count, &segs, &st);
            for (long i = 0; i < count; ++i)
                ZKGBspCurveFreeMem2d(&segs[i], &ignored);
            ZKFree(segs);
        },
        [&](long, long before) {
            EXPECT_NE(st, ZK_OK);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
}


TEST_F(BspEditors, MergeExtendBezierPointsAndReduction)
{
    Owned a, b, joined;
    Quadratic(a);  // order 3, ends at its pole (6, 2)
    tagGPosition2d poles[6] = {P(6, 2), P(7, 3), P(8, 1), P(9, 2), P(10, 0), P(11, 1)};
    tagGPosition2d* pp = poles;
    long st = kDirty;
    // No knot vector is passed, so the library chooses one. The checks below therefore never use a
    // parameter of this curve.
    ZKGBspCurveByOrPoKnWeMem2d(&b.rec, 4, 6, &pp, 0, nullptr, nullptr, 0, &st);
    ASSERT_EQ(st, ZK_OK);
    ZKGBspCurveMerge22d(&a.rec, &b.rec, &joined.rec, &st);
    ASSERT_EQ(st, ZK_OK);
    // The pieces have orders 3 and 4, so the quadratic must have been raised to match.
    EXPECT_EQ(joined.rec.order, 4);
    // The two outer ends and the shared joint are looked up by projection, since the
    // parameterisation of the joined curve is not assumed.
    for (const tagGPosition2d& p : {P(0, 0), P(6, 2), P(11, 1)}) {
        tagGPosition2d foot{};
        ZKProjectPointOnCurve2d(&p, &joined.rec, &foot, &st);
        EXPECT_TRUE(Near(foot, p, 1e-8));
    }
    // Both pieces keep their shape inside the join.
    for (double f : {0.25, 0.5, 0.75}) {
        // The fractions map to the parameters 2, 3 and 4 of the first piece's domain [1, 5].
        const tagGPosition2d p = At(a.rec, 1.0 + 4.0 * f);
        tagGPosition2d foot{};
        ZKProjectPointOnCurve2d(&p, &joined.rec, &foot, &st);
        EXPECT_TRUE(Near(foot, p, 1e-8));
    }

    Owned longer;
    long end = 1;
    ZKGBspCurveExtend2d(&a.rec, 1.0, &end, &longer.rec, 0, &st);
    EXPECT_EQ(st, ZK_OK);

    // The last point is repeated on purpose. It must count once, so the chain ends at pts[3] and
    // the input amounts to four points.
    const tagGPosition2d pts[5] = {P(0, 0), P(1, 1), P(2, 0), P(3, 1), P(3, 1)};
    tagGPosition2d* bez = nullptr;
    long n = 0;
    ZKGBspCurveGPosition2dToBezierPnts2d(pts, 5, &bez, &n, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ((n - 1) % 3, 0) << "cubic pieces chained";
    EXPECT_TRUE(Near(bez[0], pts[0]));
    EXPECT_TRUE(Near(bez[n - 1], pts[3]));
    ZKGBspCurveFreeBezierPoles2d(&bez, &st);
    // The first three points are distinct, the smallest input accepted here. The call below also
    // passes three, but the repeat leaves only two of them.
    ZKGBspCurveGPosition2dToBezierPnts2d(pts, 3, &bez, &n, &st);
    EXPECT_EQ(st, ZK_OK);
    ZKGBspCurveFreeBezierPoles2d(&bez, &st);
    ZKGBspCurveGPosition2dToBezierPnts2d(pts + 2, 3, &bez, &n, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "two points left after the repeated last one";

    Owned reduced;
    const tagGVector2d t0 = V(1, 0), t1 = V(1, 0);
    tagGPosition2d first{}, second{};
    const double saved = BSTolerances[10];
    ZKCurveDataReduction2d(&joined.rec, 4, 0, &t0, &t1, 1, 1e-3, 0, 0, 0, 0, &first, &second, &reduced.rec, &st);
    // Checked before looking at the status, because the global tolerance must be restored whether
    // or not the reduction succeeds.
    EXPECT_EQ(BSTolerances[10], saved);
    // The reduction is allowed to fail for this input; only a successful one has end points to
    // compare with those of the joined curve.
    if (st == ZK_OK) {
        EXPECT_TRUE(Near(first, P(0, 0), 1e-6));
        EXPECT_TRUE(Near(second, P(11, 1), 1e-6));
    }
}


TEST_F(BspEditors, RemovingTheJointPolesKeepsTheRestOfTheCurve)
{
    // Two cubic Bezier pieces: removing the start joint leaves the second piece.
    tagGPosition2d poles[7] = {P(0, 0), P(1, 2), P(2, 2), P(3, 0), P(4, -2), P(5, -1), P(6, 1)};
    // The triple knot at 1 separates the two pieces, which cover [0, 1] and [1, 2] and share the
    // pole (3, 0).
    double knots[11] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
    tagGPosition2d* pp = poles;
    double* kk = knots;
    Owned chain, rest, inner;
    long st = kDirty;
    ZKGBspCurveByOrPoKnWeMem2d(&chain.rec, 4, 7, &pp, 0, &kk, nullptr, 0, &st);
    ASSERT_EQ(st, ZK_OK);
    // The point is nearest to the joint (0, 0). The call takes out order - 1 = 3 poles, so 7 - 3 =
    // 4 remain, exactly one cubic piece.
    ZKBspCurveRemoveOrd1Poles2d(&chain.rec, P(0.1, 0.1), &rest.rec, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(rest.rec.numPoles, 4u);
    EXPECT_EQ(rest.rec.pKnots[0], rest.rec.pKnots[3]) << "still clamped";
    // The remaining piece may have been given other parameters, so its single span is read from
    // its own knots and mapped linearly onto [1, 2] of the chain.
    const double r0 = rest.rec.pKnots[3], r1 = rest.rec.pKnots[4];
    for (int i = 0; i <= 10; ++i)
        EXPECT_TRUE(Near(At(rest.rec, r0 + (r1 - r0) * i / 10.0), At(chain.rec, 1.0 + i / 10.0), 1e-9));
    // This point is nearest to the middle joint (3, 0). Three poles go again, but the curve must
    // still run from the first pole to the last.
    ZKBspCurveRemoveOrd1Poles2d(&chain.rec, P(3, 0.2), &inner.rec, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(inner.rec.numPoles, 4u);
    EXPECT_TRUE(Near(inner.rec.pPoles[0], P(0, 0)));
    EXPECT_TRUE(Near(inner.rec.pPoles[3], P(6, 1)));

    // An order-3 curve with simple interior knots is raised into room for 5 + 3 poles.
    Owned q, cut;
    Quadratic(q);
    ZKBspCurveRemoveOrd1Poles2d(&q.rec, P(0, 0), &cut.rec, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(cut.rec.order, 4);
    // Raising to order 4 gives 8 poles, and removing 3 at the start joint leaves 5. The far end at
    // (6, 2) must not move.
    EXPECT_EQ(cut.rec.numPoles, 5u);
    EXPECT_TRUE(Near(cut.rec.pPoles[cut.rec.numPoles - 1], P(6, 2)));
    Owned line;
    tagGPosition2d two[2] = {P(0, 0), P(1, 0)};
    tagGPosition2d* tp = two;
    ZKGBspCurveByOrPoKnWeMem2d(&line.rec, 2, 2, &tp, 0, nullptr, nullptr, 0, &st);
    ZKBspCurveRemoveOrd1Poles2d(&line.rec, P(0, 0), &cut.rec, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}


TEST_F(BspEditors, RationalFitStaysWithinTheFitTolerance)
{
    std::vector<tagGPosition2d> pts;
    // Samples 31 points of a sine curve with x from 0 to 6.
    for (int i = 0; i <= 30; ++i)
        pts.push_back(P(i * 0.2, std::sin(i * 0.2)));
    const tagGVector2d z = V(0, 0);
    Owned fit;
    tagGPosition2d worst{};
    long st = kDirty;
    ZKGBspCurveFitRat2d(static_cast<long>(pts.size()), pts.data(), 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, z, z, z, z, 0, 0, 0, 0,
                        0, 0, 0, 0, 0, 0, 0, &fit.rec, 0, 0, 0, &worst, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_LE(fit.rec.numPoles, pts.size());
    for (const tagGPosition2d& p : pts) {
        tagGPosition2d foot{};
        ZKProjectPointOnCurve2d(&p, &fit.rec, &foot, &st);
        // The bound is the library's own fit tolerance. The relative and absolute margins only
        // absorb rounding in the projection.
        EXPECT_LE(Dist(foot, p), BSTolerances[15] * (1 + 1e-9) + 1e-12);
    }
    Owned none;
    // A single point is refused, here also without a place for the worst point.
    ZKGBspCurveFitRat2d(1, pts.data(), 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, z, z, z, z, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        &none.rec, 0, 0, 0, nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}


TEST_F(BspEditors, RefusedClampIsReportedAndChangesNothing)
{
    // Knots that run backwards: the library refuses the record.
    tagGPosition2d poles[4] = {P(0, 0), P(1, 2), P(3, 2), P(4, 0)};
    double knots[7] = {0, 1, 2, 3, 2.5, 5, 6};
    // Filled by hand and never passed to the free routine, because the poles and knots live on the
    // stack and not in the library's heap.
    GBspCurve2d c{};
    c.pPoles = poles;
    c.pKnots = knots;
    c.numPoles = 4;
    c.numKnots = 7;
    c.order = 3;
    c.length = -1.0;
    long st = kDirty;
    ZKGBspCurve2dMultEndKnots(&c, &st);
    EXPECT_EQ(st, ZK_LIBRARY_ERROR);
    // The clamp works in place and could swap or rewrite the arrays. The pointers must be the same
    // as before, and the offending knot must not have been sorted or corrected.
    EXPECT_EQ(c.pPoles, poles);
    EXPECT_EQ(c.pKnots, knots);
    EXPECT_EQ(knots[4], 2.5);
}

// A B-spline of the given order through explicit poles and knots (weights when given).
void Build(Owned& c, long order, std::vector<tagGPosition2d> poles, std::vector<double> knots,
           std::vector<double> weights = {})
{
    // The vectors are taken by value, so callers can pass braced lists and the library still gets
    // pointers to writable data.
    tagGPosition2d* p = poles.data();
    double* k = knots.data();
    double* w = weights.empty() ? nullptr : weights.data();
    long st = kDirty;
    // The flag and the weight pointer have to agree: 1 with weights makes the curve rational, 0
    // goes with a null pointer.
    ZKGBspCurveByOrPoKnWeMem2d(&c.rec, order, static_cast<long>(poles.size()), &p, weights.empty() ? 0 : 1, &k,
                               weights.empty() ? nullptr : &w, 0, &st);
    ASSERT_EQ(st, ZK_OK);
}

// Distance from a point to its foot on the curve. It lets tests compare traces when the parameters
// of two curves do not correspond.
double DistanceToCurve(const tagGPosition2d& p, const GBspCurve2d& c)
{
    tagGPosition2d foot{};
    long st = kDirty;
    ZKProjectPointOnCurve2d(&p, &c, &foot, &st);
    EXPECT_EQ(st, ZK_OK);
    return Dist(p, foot);
}

TEST_F(BspEditors, MergeOfSeveralCurvesRunsThroughEveryOne)
{
    Owned a, b, c;
    Quadratic(a);  // (0,0) .. (6,2)
    // A polyline of order 2 with three poles, followed by a single cubic piece. Each piece starts
    // where the one before it ends, at (6, 2) and at (10, 4).
    Build(b, 2, {P(6, 2), P(8, 4), P(10, 4)}, {0, 0, 1, 2, 2});
    Build(c, 4, {P(10, 4), P(11, 5), P(12, 3), P(13, 4)}, {0, 0, 0, 0, 1, 1, 1, 1});
    // These are plain copies of the records that share their arrays with a, b and c. The three
    // Owned objects still free them, so the copies must not be freed.
    const GBspCurve2d pieces[3] = {a.rec, b.rec, c.rec};
    Owned merged;
    long st = kDirty;
    ZKGBspCurveMerge2d(3, pieces, &merged.rec, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(merged.rec.order, 4) << "the highest order of the pieces";
    double u0 = 0, u1 = 0;
    ZKGBspCurveGetParameterRange2d(&merged.rec, &u0, &u1, &st);
    EXPECT_TRUE(Near(At(merged.rec, u0), P(0, 0), 1e-9)) << "starts where the first piece starts";
    EXPECT_TRUE(Near(At(merged.rec, u1), P(13, 4), 1e-9)) << "ends where the last piece ends";
    struct Piece {
        const GBspCurve2d* curve;
        const char* why;
    } all[] = {{&a.rec, "quadratic"}, {&b.rec, "polyline"}, {&c.rec, "cubic"}};
    for (const Piece& piece : all) {
        double s = 0, e = 0;
        ZKGBspCurveGetParameterRange2d(piece.curve, &s, &e, &st);
        // Samples every piece at 11 parameters, both ends included, so the joints are tested from
        // either side.
        for (int i = 0; i <= 10; ++i)
            EXPECT_LT(DistanceToCurve(At(*piece.curve, s + (e - s) * i / 10.0), merged.rec), 1e-8)
                << piece.why << " at " << i;
    }

    Owned refused;
    ZKGBspCurveMerge2d(1, pieces, &refused.rec, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "one curve is nothing to merge";
    ZKGBspCurveMerge2d(3, nullptr, &refused.rec, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST_F(BspEditors, JoinOfTwoCurvesMeetingAtAnyEnds)
{
    Owned a;
    Quadratic(a);  // (0,0) .. (6,2)
    struct Case {
        std::vector<tagGPosition2d> poles;
        tagGPosition2d freeEnd;
        const char* why;
    } cases[] = {
        {{P(6, 2), P(7, 4), P(9, 3), P(10, 5)}, P(10, 5), "second starts at the first's end"},
        {{P(10, 5), P(9, 3), P(7, 4), P(6, 2)}, P(10, 5), "second ends at the first's end"},
        {{P(-4, 1), P(-3, 3), P(-1, 2), P(0, 0)}, P(-4, 1), "second ends at the first's start"},
    };
    for (const Case& k : cases) {
        Owned b, joined;
        Build(b, 4, k.poles, {0, 0, 0, 0, 1, 1, 1, 1});
        long st = kDirty;
        ZKGBspCurveMergenn2d(&a.rec, &b.rec, &joined.rec, &st);
        ASSERT_EQ(st, ZK_OK) << k.why;
        EXPECT_EQ(joined.rec.order, 4) << k.why;
        double u0 = 0, u1 = 0;
        ZKGBspCurveGetParameterRange2d(&joined.rec, &u0, &u1, &st);
        // The joined curve must finish at the free end whichever ends meet, so a piece may have to
        // be reversed. In the third case it runs from (6, 2) back through (0, 0) to (-4, 1), which
        // is the first curve backwards.
        EXPECT_TRUE(Near(At(joined.rec, u1), k.freeEnd, 1e-9)) << k.why << ": ends at the second's free end";
        for (int i = 0; i <= 8; ++i) {
            // The first curve has the domain [1, 5] and the second [0, 1], hence the different
            // mappings of i.
            EXPECT_LT(DistanceToCurve(At(a.rec, 1.0 + 4.0 * i / 8.0), joined.rec), 1e-8) << k.why;
            EXPECT_LT(DistanceToCurve(At(b.rec, i / 8.0), joined.rec), 1e-8) << k.why;
        }
    }
}

TEST_F(BspEditors, ModifiedCurvePassesThroughThePointAtTheParameter)
{
    Owned c;
    Quadratic(c);
    struct Case {
        double u;
        tagGPosition2d p;
        const char* why;
    } cases[] = {
        {2.5, P(2.0, 4.0), "inside a span"},
        {3.5, P(4.0, 0.5), "at an interior knot"},
        {1.5, P(0.5, 1.0), "in the first span"},
    };
    for (const Case& k : cases) {
        Owned out;
        long st = kDirty;
        ZKGBspCurveModify2d(&c.rec, k.u, &k.p, &out.rec, &st);
        ASSERT_EQ(st, ZK_OK) << k.why;
        EXPECT_TRUE(Near(At(out.rec, k.u), k.p, 1e-9)) << k.why;
        EXPECT_EQ(out.rec.numPoles, c.rec.numPoles) << k.why;
        EXPECT_EQ(out.rec.order, c.rec.order) << k.why;
        // This also shows that the target was a real change. At 3.5, for instance, the source
        // passes through (4, 2), halfway between its third and fourth poles, while the target is
        // (4, 0.5).
        EXPECT_FALSE(Near(At(c.rec, k.u), k.p, 1e-3)) << k.why << ": the source curve is left as it was";
    }
    Owned out;
    long st = kDirty;
    const tagGPosition2d p = P(1, 1);
    // The domain ends at 5. The refusal comes back as a library error, not as the invalid-argument
    // status used for bad input elsewhere.
    ZKGBspCurveModify2d(&c.rec, 9.0, &p, &out.rec, &st);
    EXPECT_EQ(st, ZK_LIBRARY_ERROR) << "a parameter outside the domain";
}

TEST_F(BspEditors, DistancesAndLengthsAlongAnUnevenlyParameterisedLine)
{
    // A straight cubic whose parameter does not run at even speed: lengths are those of the line.
    Owned line;
    // These poles give x = 3t + 3t^2, so the speed grows from 3 to 9 along the curve. At t = 0.5
    // the point is at x = 2.25, not at the middle of the line.
    Build(line, 4, {P(0, 0), P(1, 0), P(3, 0), P(6, 0)}, {0, 0, 0, 0, 1, 1, 1, 1});
    struct Case {
        double start, distance;
        tagGPosition2d want;
        const char* why;
    } cases[] = {
        {0.0, 2.0, P(2, 0), "forward from the start"},
        {0.0, 5.5, P(5.5, 0), "almost to the end"},
        {0.5, 1.0, P(0, 0), "from an inner parameter (one on from its point)"},
    };
    for (const Case& k : cases) {
        tagGPosition2d p{}, from = At(line.rec, k.start);
        double t = -1;
        long st = kDirty;
        ZKPtAtDistanceAlongBspCurve2d(&line.rec, k.start, k.distance, 0.0, &p, &t, &st);
        ASSERT_EQ(st, ZK_OK) << k.why;
        // For an inner start the expected point is worked out from the start point, and the table
        // entry is ignored: from t = 0.5 it is 2.25 + 1 = 3.25.
        const tagGPosition2d want = k.start == 0.0 ? k.want : P(from.x + k.distance, 0);
        EXPECT_TRUE(Near(p, want, 1e-6)) << k.why;
        // The point and the parameter are separate outputs, so they are checked against each other
        // as well.
        EXPECT_TRUE(Near(At(line.rec, t), p, 1e-9)) << k.why << ": the parameter is that of the point";
    }
    tagGPosition2d p{};
    double t = 0;
    long st = kDirty;
    ZKPtAtDistanceAlongBspCurve2d(&line.rec, 1.5, 1.0, 0.0, &p, &t, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "a start beyond the domain";
    ZKPtAtDistanceAlongBspCurve2d(&line.rec, -0.5, 1.0, 0.0, &p, &t, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "a start before the domain";

    struct LengthCase {
        tagGPosition2d start, end, mid;
        double want;
        const char* why;
    } lengths[] = {
        {P(0.5, 0), P(3.5, 0), P(2, 0), 3.0, "between two inner points"},
        {P(0, 0), P(6, 0), P(1, 0), 6.0, "the whole curve"},
        {P(4, 0), P(1, 0), P(2, 0), 3.0, "points given in reverse"},
        {P(2, 0), P(2, 0), P(2, 0), 0.0, "one point thrice"},
    };
    for (const LengthCase& k : lengths) {
        double length = -1;
        // The length does not depend on the order of the end points: from x = 4 to x = 1 it is 3,
        // not -3. Equal points give 0 and no error.
        ZKArcLenCurve2d(&line.rec, &k.start, &k.end, &k.mid, &length, &st);
        ASSERT_EQ(st, ZK_OK) << k.why;
        EXPECT_NEAR(length, k.want, 1e-7) << k.why;
    }
}

TEST_F(BspEditors, RadiusAndCentreOfCurvature)
{
    // A quarter of the circle of radius 2 about (1, 1), as a rational quadratic.
    Owned arc;
    // The middle pole (3, 3) is where the end tangents meet, and its weight is the cosine of half
    // the 90 degree arc, which makes the quadratic an exact circle.
    Build(arc, 3, {P(3, 1), P(3, 3), P(1, 3)}, {0, 0, 0, 1, 1, 1}, {1.0, std::sqrt(0.5), 1.0});
    for (double t : {0.0, 0.3, 0.5, 1.0}) {
        double radius = 0;
        tagGPosition2d centre{};
        long st = kDirty;
        ZKGBspCurve2dRadCenCrv(&arc.rec, t, &radius, &centre, &st);
        ASSERT_EQ(st, ZK_OK) << "t " << t;
        EXPECT_NEAR(radius, 2.0, 1e-9) << "t " << t;
        EXPECT_TRUE(Near(centre, P(1, 1), 1e-9)) << "t " << t;
    }
    // The parabola y = x^2 - x over [0, 1], a quadratic of poles (0,0), (0.5,-0.5), (1,0):
    // at its apex (t = 0.5) the radius is 1 / |y''| = 1/2, the centre above the apex.
    Owned parabola;
    Build(parabola, 3, {P(0, 0), P(0.5, -0.5), P(1, 0)}, {0, 0, 0, 1, 1, 1});
    double radius = 0;
    tagGPosition2d centre{};
    long st = kDirty;
    ZKGBspCurve2dRadCenCrv(&parabola.rec, 0.5, &radius, &centre, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(radius, 0.5, 1e-9);
    // The apex is at (0.5, -0.25) and the parabola opens upwards, so the centre lies 0.5 above it,
    // at y = 0.25.
    EXPECT_TRUE(Near(centre, P(0.5, 0.25), 1e-9));
    // A straight curve has no centre: the radius is the library's -1.
    Owned line;
    Build(line, 2, {P(0, 0), P(4, 3)}, {0, 0, 1, 1});
    // The radius still holds 0.5 from the parabola, so reading -1 shows that the call wrote it. A
    // straight curve counts as success, so callers must test the radius before using the centre.
    ZKGBspCurve2dRadCenCrv(&line.rec, 0.5, &radius, &centre, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(radius, -1.0);
}

}  // namespace
