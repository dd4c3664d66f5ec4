// Closest points of spatial curves: bounded lines with their eight candidates and tie order,
// typed curves through the library with their record parameters, and projections onto lines,
// arcs across angle 0, ellipses and B-splines.
#include "heap_fixture.h"
#include "nurbs_eval.h"
#include "spatial_test_support.h"

using namespace spacekit_test;

namespace {

// Checks closest-point routines against distances, points and parameters worked out by hand, and
// against dense sampling where no closed answer is given. It covers two bounded lines directly,
// pairs of typed curves through the general routine, and one point against a curve. A returned
// parameter has to name the returned point on the caller's own record, so several tests evaluate
// it again. The general routine hands back four arrays that the caller releases with ZKFree after
// success; after a failure the pointers are null.
class CurveDistance : public HeapCheckedTest {};

// The parameter of the result is a length counted from a: on the segment starting at (-3, 2, 0),
// the point (0, 2, 0) has parameter 3.
GLine Segment(tagGPosition a, tagGPosition b)
{
    GLine l{};
    long st = 0;
    ZKGLineBy2Pts(&a, &b, &l, &st);
    return l;
}

TEST_F(CurveDistance, BoundedLines)
{
    struct Case {
        GLine a, b;
        double dist;
        tagGPosition p1, p2;
        const char* why;
    } cases[] = {
        {Segment(P(0, 0, 0), P(2, 0, 0)), Segment(P(1, -1, 1), P(1, 1, 1)), 1.0, P(1, 0, 0), P(1, 0, 1),
         "carriers' closest points on both segments"},
        {Segment(P(0, 0, 0), P(1, 0, 0)), Segment(P(3, 1, 0), P(5, 1, 0)), std::sqrt(5.0), P(1, 0, 0), P(3, 1, 0),
         "parallel side by side, apart along x: an end-point pair"},
        {Segment(P(0, 0, 0), P(1, 0, 0)), Segment(P(3, -1, 0), P(3, -3, 0)), std::sqrt(5.0), P(1, 0, 0), P(3, -1, 0),
         "carriers cross outside both segments: ends, not the crossing"},
        {Segment(P(0, 0, 0), P(4, 0, 0)), Segment(P(2, 1, 0), P(2, 3, 0)), 1.0, P(2, 0, 0), P(2, 1, 0),
         "the foot of an end of line 2 on line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        double d = -1, t1 = 0, t2 = 0;
        tagGPosition p1{}, p2{};
        long st = -1;
        ZKMinDistLineLine(&c.a, &c.b, &d, &p1, &p2, &t1, &t2, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_NEAR(d, c.dist, 1e-12);
        EXPECT_TRUE(Near(p1, c.p1, 1e-12));
        EXPECT_TRUE(Near(p2, c.p2, 1e-12));
        tagGPosition q1{}, q2{};
        // Evaluating the parameters ties each one to its own line; if they were swapped, the
        // distance and points above would still look right.
        ZKGPositionOnGLine(&c.a, t1, &q1, &st);
        ZKGPositionOnGLine(&c.b, t2, &q2, &st);
        EXPECT_TRUE(Near(q1, p1, 1e-12)) << "par1 names point1";
        EXPECT_TRUE(Near(q2, p2, 1e-12)) << "par2 names point2";
    }
}

TEST_F(CurveDistance, TiesGoToTheFirstCandidate)
{
    // Parallel segments side by side, line 1 rooted far outside its segment: the carriers'
    // answer (the root point and its foot) is rejected, and every end point has its foot on the
    // other segment at distance 1.  The first candidate, start 1 with its foot, wins the tie.
    GLine a{};
    // With the root at x = -10, parameters 9 and 11 put the ends at x = -1 and x = 1.
    a.rootPoint = P(-10, 0, 0);
    a.direction = U(1, 0, 0);
    a.start = 9;
    a.end = 11;
    const GLine b = Segment(P(-1, 1, 0), P(1, 1, 0));
    double d = -1, t1 = 0, t2 = 0;
    tagGPosition p1{}, p2{};
    long st = -1;
    ZKMinDistLineLine(&a, &b, &d, &p1, &p2, &t1, &t2, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(d, 1.0, 1e-12);
    EXPECT_TRUE(Near(p1, P(-1, 0, 0), 1e-12));
    EXPECT_TRUE(Near(p2, P(-1, 1, 0), 1e-12));
    EXPECT_NEAR(t1, 9.0, 1e-12);
    EXPECT_NEAR(t2, 0.0, 1e-12);

    // Reversing line 1 makes its end the first candidate's point.
    GLine r{};
    ZKGLineReverse(&a, &r, &st);
    ZKMinDistLineLine(&r, &b, &d, &p1, &p2, &t1, &t2, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(p1, P(1, 0, 0), 1e-12)) << "start of the reversed line";
}

TEST_F(CurveDistance, TypedCurvesGiveEveryPairWithRecordParameters)
{
    // The line y = 2 passes above the upper half of the unit circle, so the nearest arc point is
    // its top, a quarter turn from the start.
    GLine l = Segment(P(-3, 2, 0), P(3, 2, 0));
    GArc arc = MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 0.0, kPi);
    GTypedCurve a{&l, GEOM_LINE}, b{&arc, GEOM_ARC};
    int count = -1;
    double *t1 = nullptr, *t2 = nullptr, d = -1;
    tagGPosition *p1 = nullptr, *p2 = nullptr;
    long st = -1;
    ZKMinDistBet2TypedCurves(&a, &b, &count, &t1, &t2, &p1, &p2, &d, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_GE(count, 1);
    // Tolerances are looser than for two plain lines, because this answer comes through the
    // library.
    EXPECT_NEAR(d, 1.0, 1e-7);
    EXPECT_TRUE(Near(p1[0], P(0, 2, 0), 1e-6));
    EXPECT_TRUE(Near(p2[0], P(0, 1, 0), 1e-6));
    EXPECT_NEAR(t2[0], kPi / 2, 1e-6) << "the arc's angle, not the interchange parameter";
    EXPECT_NEAR(t1[0], 3.0, 1e-6) << "the line's own parameter";
    // The four arrays belong to the caller. Releasing them here frees the pointers for reuse in
    // the next call.
    ZKFree(t1);
    ZKFree(t2);
    ZKFree(p1);
    ZKFree(p2);

    // Two lines: count 1 and four arrays even for the single pair.
    GLine m = Segment(P(0, 0, 5), P(1, 0, 5));
    GTypedCurve c{&m, GEOM_LINE};
    ZKMinDistBet2TypedCurves(&a, &c, &count, &t1, &t2, &p1, &p2, &d, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(count, 1);
    ASSERT_NE(t1, nullptr);
    ASSERT_NE(p2, nullptr);
    ZKFree(t1);
    ZKFree(t2);
    ZKFree(p1);
    ZKFree(p2);
}

double Distance(const tagGPosition& a, const tagGPosition& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Line strings whose nearest points are vertices, and concentric arcs in a tilted plane (the
// minimum held along a stretch): every pair lies on both curves at the distance, and no pair
// of a dense sampling of the polygons is nearer.
TEST_F(CurveDistance, CornersAndTiesInSpace)
{
    std::vector<tagGPosition> apex{P(0, 0, 0), P(2, 2, 1), P(4, 0, 0)}, roof{P(0, 5, 3), P(2, 3, 1.5), P(4, 5, 3)};
    std::vector<tagGPosition> bend{P(0, 4, 0), P(2, 3.5, 1), P(3, 6, 0)};
    // The line strings point into the vectors' storage, so the vectors must not be resized while
    // these records are in use.
    GLineString a{apex.data(), 3, 0, 0}, b{roof.data(), 3, 0, 0}, c{bend.data(), 3, 0, 0};
    const double h = std::sqrt(0.5);
    // The arcs share the angles from 0.5 to 1.5, and along that stretch the gap stays 2.5 - 1 =
    // 1.5, so no single pair is the answer.
    GArc inner = MakeArc(P(1, 2, 3), U(0, h, h), V(1, 0, 0), 1.0, 0.0, 1.5);
    GArc outer = MakeArc(P(1, 2, 3), U(0, h, h), V(2.5, 0, 0), 1.0, 0.5, 2.5);
    // Ellipses of one ratio about one centre in that plane, and a segment in it parallel to
    // their major axes (the plane's second axis is (0, h, -h)).
    GEllipse small = MakeEllipse(P(1, 2, 3), U(0, h, h), V(1.5, 0, 0), 0.4);
    GEllipse large = MakeEllipse(P(1, 2, 3), U(0, h, h), V(3, 0, 0), 0.4);
    // Lies 2 from the centre along the second axis, hence 2 - 1.2 = 0.8 from the larger ellipse.
    GLine above = Segment(P(-3, 2 + 2 * h, 3 - 2 * h), P(5, 2 + 2 * h, 3 - 2 * h));
    struct Case {
        GTypedCurve x, y;
        // A negative value means the distance is not given, and the sampling has to judge the
        // result.
        double dist;
        std::vector<tagGPosition>*px, *py;  // the polygons to sample, or null
        const char* why;
    } cases[] = {
        {{&a, GEOM_LINESTRING}, {&b, GEOM_LINESTRING}, std::sqrt(1.25), &apex, &roof, "corner to corner"},
        {{&a, GEOM_LINESTRING}, {&c, GEOM_LINESTRING}, -1.0, &apex, &bend, "a corner against a side"},
        {{&inner, GEOM_ARC}, {&outer, GEOM_ARC}, 1.5, nullptr, nullptr, "concentric arcs overlapping in angle"},
        {{&small, GEOM_ELLIPSE},
         {&large, GEOM_ELLIPSE},
         0.6,
         nullptr,
         nullptr,
         "concentric ellipses of one ratio in a tilted plane"},
        {{&large, GEOM_ELLIPSE}, {&above, GEOM_LINE}, 0.8, nullptr, nullptr, "an ellipse and a segment in its plane"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        int count = -1;
        double *t1 = nullptr, *t2 = nullptr, d = -1;
        tagGPosition *p1 = nullptr, *p2 = nullptr;
        long st = -1;
        ZKMinDistBet2TypedCurves(&k.x, &k.y, &count, &t1, &t2, &p1, &p2, &d, &st);
        ASSERT_EQ(st, ZK_OK);
        ASSERT_GE(count, 1);
        if (k.dist >= 0.0) {
            EXPECT_NEAR(d, k.dist, 1e-9);
        }
        for (int i = 0; i < count; ++i) {
            double off1 = -1, off2 = -1;
            ZKMinDistPtTCv(&k.x, &p1[i], &off1, &st);
            ZKMinDistPtTCv(&k.y, &p2[i], &off2, &st);
            EXPECT_LT(off1, 1e-9);
            EXPECT_LT(off2, 1e-9);
            EXPECT_NEAR(Distance(p1[i], p2[i]), d, 1e-9);
        }
        if (k.px) {
            double least = 1e300;
            // Samples each side with both of its ends, so inner corners appear twice, which does
            // not change a minimum. Two sides with n = 400 give 802 points.
            auto along = [](const std::vector<tagGPosition>& v, int n) {
                std::vector<tagGPosition> out;
                for (size_t s = 1; s < v.size(); ++s)
                    for (int j = 0; j <= n; ++j) {
                        const double f = static_cast<double>(j) / n;
                        out.push_back(P(v[s - 1].x + f * (v[s].x - v[s - 1].x), v[s - 1].y + f * (v[s].y - v[s - 1].y),
                                        v[s - 1].z + f * (v[s].z - v[s - 1].z)));
                    }
                return out;
            };
            for (const auto& p : along(*k.px, 400))
                for (const auto& q : along(*k.py, 400))
                    least = std::min(least, Distance(p, q));
            // The test is one-sided because samples can miss the true minimum and come out larger
            // than d. The pairs checked above show that d is actually reached.
            EXPECT_LE(d, least + 1e-9);
        }
        ZKFree(t1);
        ZKFree(t2);
        ZKFree(p1);
        ZKFree(p2);
    }
}

TEST_F(CurveDistance, OutputsAreSetWhenNothingIsFound)
{
    GLine l = Segment(P(0, 0, 0), P(1, 0, 0));
    GTypedCurve a{&l, GEOM_LINE}, bad{&l, 40};
    int count = -1;
    // Non-null markers that are not dereferenced: the null checks below pass only if the call
    // itself clears the pointers.
    double* t1 = reinterpret_cast<double*>(0x1);
    double* t2 = t1;
    tagGPosition* p1 = reinterpret_cast<tagGPosition*>(0x1);
    tagGPosition* p2 = p1;
    double d = -1;
    long st = -1;
    ZKMinDistBet2TypedCurves(&a, &bad, &count, &t1, &t2, &p1, &p2, &d, &st);
    EXPECT_NE(st, ZK_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(t1, nullptr);
    EXPECT_EQ(t2, nullptr);
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(p2, nullptr);
    // And an allocation failure keeps nothing.
    GLine m = Segment(P(0, 0, 5), P(1, 0, 5));
    GTypedCurve c{&m, GEOM_LINE};
    // A run that succeeds must release its arrays, or the heap count compared afterwards would be
    // off. A run that fails must already have given back what it obtained.
    ForEachAllocationFailure(
        [&] {
            ZKMinDistBet2TypedCurves(&a, &c, &count, &t1, &t2, &p1, &p2, &d, &st);
            if (st == ZK_OK) {
                ZKFree(t1);
                ZKFree(t2);
                ZKFree(p1);
                ZKFree(p2);
            } else {
                EXPECT_EQ(st, ZK_NO_MEMORY);
                EXPECT_EQ(count, 0);
                EXPECT_EQ(t1, nullptr);
            }
        },
        [](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
}

TEST_F(CurveDistance, ProjectionOntoALine)
{
    GLine l = Segment(P(0, 0, 0), P(2, 0, 0));
    GTypedCurve tc{&l, GEOM_LINE};
    const tagGPosition beyond = P(5, 1, 0);
    tagGPosition foot{};
    double t = 0;
    long st = -1;
    // The line routine works on the unbounded carrier, while the curve routine below stops at the
    // ends: the same point gives 5 from the first and 2 from the second.
    ZKProjGPosGLine(&beyond, &l, &foot, &t, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(t, 5.0, 1e-12) << "the carrier's parameter, beyond end";
    ZKProjGPosGCurve(&beyond, &tc, &foot, &t, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(foot, P(2, 0, 0), 1e-12));
    EXPECT_EQ(t, 2.0);
    const tagGPosition before = P(-1, 3, 0);
    ZKProjGPosGCurve(&before, &tc, &foot, &t, &st);
    EXPECT_TRUE(Near(foot, P(0, 0, 0), 1e-12));
    EXPECT_EQ(t, 0.0);
    // A line of no length: both ends equally near; the end wins.
    GLine dot{};
    // Root x = 1 plus parameter 1 makes the whole line the single point (2, 1, 1).
    dot.rootPoint = P(1, 1, 1);
    dot.direction = U(1, 0, 0);
    dot.start = 1.0;
    dot.end = 1.0;
    GTypedCurve dotTc{&dot, GEOM_LINE};
    const tagGPosition off = P(2, 5, 1);
    ZKProjGPosGCurve(&off, &dotTc, &foot, &t, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(t, dot.end);
}

TEST_F(CurveDistance, ProjectionOntoArcsEllipsesAndSplines)
{
    // From 350 to 10 degrees, across the seam.
    GArc arc = MakeArc(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0, 350 * kPi / 180, 10 * kPi / 180);
    GTypedCurve tc{&arc, GEOM_ARC};
    struct Case {
        tagGPosition p;
        tagGPosition nearest;
        double par;
        const char* why;
    } cases[] = {
        {P(3, 0, 0), P(2, 0, 0), 0.0, "angle 0 lies inside the arc over the seam"},
        {P(0, 3, 0), P(2 * std::cos(kPi / 18), 2 * std::sin(kPi / 18), 0), 10 * kPi / 180, "beyond the end"},
        {P(0, -3, 0), P(2 * std::cos(kPi / 18), -2 * std::sin(kPi / 18), 0), 350 * kPi / 180, "before the start"},
    };
    // For (0, 3, 0) the full circle's nearest angle is 90 degrees, which is off the arc, so the
    // nearer end at 10 degrees is the answer; (0, -3, 0) mirrors this at 350.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        tagGPosition q{};
        double t = -1;
        long st = -1;
        ZKProjGPosGCurve(&c.p, &tc, &q, &t, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_TRUE(Near(q, c.nearest, 1e-9));
        EXPECT_NEAR(t, c.par, 1e-9);
    }
    // An ellipse: the nearest point, not the point in the position's direction.
    GEllipse e = MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(4, 0, 0), 0.25);
    GTypedCurve etc{&e, GEOM_ELLIPSE};
    const tagGPosition p = P(3, 3, 0);
    tagGPosition q{};
    double t = -1;
    long st = -1;
    ZKProjGPosGCurve(&p, &etc, &q, &t, &st);
    ASSERT_EQ(st, ZK_OK);
    tagGPosition atT{};
    ZKGetGEllipseGPositionFromPar(&e, t, &atT, &st);
    EXPECT_TRUE(Near(atT, q, 1e-9)) << "par names the point";
    // Nearest: no sample of the ellipse is closer.
    const double d = GDistance(p, q);
    // One sample for each 0.1 degree; the 1e-9 lets a sample that falls on the answer pass despite
    // rounding.
    for (int i = 0; i < 3600; ++i) {
        tagGPosition s{};
        ZKGetGEllipseGPositionFromPar(&e, 2 * kPi * i / 3600, &s, &st);
        EXPECT_GE(GDistance(p, s), d - 1e-9);
    }
    // A B-spline: its own parameter.
    GTypedCurve bsp{};
    ZKGTypedCurveAllocMem(GEOM_ARC, 0, 0, 0, &bsp, &st);
    bsp.type = GEOM_BSPCURVE;
    FillBsp(*static_cast<GBspCurve*>(bsp.pRecord), 6, 4, false);
    const GBspCurve& b = *static_cast<GBspCurve*>(bsp.pRecord);
    tagGPosition onCurve{};
    // For order 4 and six poles, knots 3 and 6 bound the domain, so u is its middle, away from the
    // ends.
    const double u = 0.5 * (b.pKnots[3] + b.pKnots[6]);
    long rc = 0;
    ZDLbsp_curve* lib = nullptr;
    // The library curve serves just to place a point at u and is released before the projection,
    // which must then find u again.
    ZKGBspCurveToZDLbsp_curve(&b, &lib, &st);
    BSCurveEvalDerivs(lib, u, 0, &onCurve.x, &rc);
    BSfreecv(&rc, lib);
    ZKProjGPosGCurve(&onCurve, &bsp, &q, &t, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(t, u, 1e-8);
    EXPECT_TRUE(Near(q, onCurve, 1e-9));
    ZKGTypedCurveFreeMem(&bsp, &st);
    GComplexString cs{};
    GTypedCurve chain{&cs, GEOM_COMPLEXSTRING};
    ZKProjGPosGCurve(&p, &chain, &q, &t, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "no projection onto a complex string";
}

TEST_F(CurveDistance, PointToCurveDistance)
{
    GArc arc = MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 0.0, kPi);
    GTypedCurve tc{&arc, GEOM_ARC};
    // Two above the centre, so each point of the arc is equally far, sqrt(1 + 4). The whole curve
    // ties, and one distance must still come out.
    const tagGPosition p = P(0, 0, 2);
    double d = -1;
    long st = -1;
    ZKMinDistPtTCv(&tc, &p, &d, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(d, std::sqrt(5.0), 1e-9);
}

}  // namespace
