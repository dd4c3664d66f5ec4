// Planar and spatial conversion: ellipses keep their sense through the normal, arcs keep their
// end points and their sweep (angles in [0, 2pi]), B-spline curves keep their counts and lose
// their source curve.
#include "heap_fixture.h"
#include "spatial_test_support.h"

using namespace spacekit_test;

namespace {

class PlanarSpatial : public HeapCheckedTest {};

// Orientation 1 is counter-clockwise and 0 is clockwise. The angles are stored as given, so the
// start may be larger than the end.
GArc2d Arc2d(double cx, double cy, double ax, double ay, double ratio, unsigned char orientation, double s, double e)
{
    GArc2d a{};
    a.center = BuildPosition2d(cx, cy);
    a.majorAxis = BuildVector2d(ax, ay);
    a.minorMajorRatio = ratio;
    a.orientation = orientation;
    a.startAngle = s;
    a.endAngle = e;
    return a;
}

// A planar ellipse stores its sense as a flag, a spatial one has it in the direction of its
// normal. The conversion must carry one into the other, so flag 0 gives a normal of -z and returns
// as 0.
TEST_F(PlanarSpatial, EllipsesKeepTheirSense)
{
    GEllipse2d cw{};
    cw.center = BuildPosition2d(1, 2);
    cw.majorAxis = BuildVector2d(3, 0);
    cw.minorMajorRatio = 1.0;
    cw.orientation = 0;
    GEllipse e{};
    long st = -1;
    ZKEllipse2dToEllipse3d(&cw, &e, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(e.normal, U(0, 0, -1), 0.0)) << "a clockwise circle looks down";
    EXPECT_TRUE(Near(e.center, P(1, 2, 0), 0.0));
    GEllipse2d back{};
    ZKEllipse3dToEllipse2d(&e, &back, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(back.orientation, 0);
    // A spatial circle of major axis (0, 2, 0) becomes the planar circle with axis (2, 0).
    const GEllipse c = MakeEllipse(P(0, 0, 5), U(0, 0, 1), V(0, 2, 0), 1.0);
    // With ratio 1 the direction of the major axis does not change the shape, so the circle may
    // come back with its axis turned onto x. The length 2 has to survive, and the upward normal
    // gives orientation 1.
    ZKEllipse3dToEllipse2d(&c, &back, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_DOUBLE_EQ(back.majorAxis.x, 2.0);
    EXPECT_DOUBLE_EQ(back.majorAxis.y, 0.0);
    EXPECT_EQ(back.orientation, 1);
}

TEST_F(PlanarSpatial, ArcsKeepEndPointsAndSweep)
{
    struct Case {
        GArc2d arc;
        const char* why;
    } cases[] = {
        {Arc2d(0, 0, 1, 0, 1.0, 1, 0.0, kPi / 2), "counter-clockwise quarter circle"},
        {Arc2d(0, 0, 1, 0, 1.0, 0, kPi / 2, 0.0), "clockwise quarter circle"},
        {Arc2d(1, 1, 2, 1, 0.5, 0, 5.0, 1.0), "clockwise elliptic arc"},
        {Arc2d(1, 1, 2, 1, 0.5, 1, 5.0, 1.0), "counter-clockwise through angle 0"},
        {Arc2d(0, 0, 0, 3, 0.4, 0, 0.3, 6.0), "clockwise through angle 0, nearly a turn"},
        {Arc2d(0, 0, 1, 1, 0.7, 1, 0.0, 2 * kPi), "a whole ellipse"},
    };
    // Each arc goes from plane to space and back. End points alone would not be enough, because an
    // arc and the rest of its ellipse share them, so the sweep is compared as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GArc a3{};
        long st = -1;
        ZKArc2dToArc3d(&c.arc, &a3, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_GE(a3.startAngle, 0.0);
        EXPECT_LE(a3.endAngle, 2 * kPi);
        EXPECT_GE(a3.startAngle, 0.0);
        EXPECT_LE(a3.startAngle, 2 * kPi);
        tagGPosition2d s2{}, e2{};
        // Each side computes its end points with its own function. The comparison is therefore
        // about geometry and holds even when the spatial arc uses other angles than the planar
        // one.
        ZKArcGetEndPoints2d(&c.arc, &s2, &e2, &st);
        tagGPosition s3{}, e3{};
        ZKGetGArcEndPts(&a3, &s3, &e3, &st);
        EXPECT_TRUE(Near(s3, P(s2.x, s2.y, 0), 1e-12));
        EXPECT_TRUE(Near(e3, P(e2.x, e2.y, 0), 1e-12));
        // The sweep is the planar one.
        double planar = c.arc.orientation == 1 ? c.arc.endAngle - c.arc.startAngle : c.arc.startAngle - c.arc.endAngle;
        // A turn is added when the difference is negative, meaning the arc passes angle 0.
        // Counter-clockwise from 5 to 1 gives 1 - 5 = -4, then about 2.283; clockwise between the
        // same angles gives 5 - 1 = 4 directly. A whole ellipse stays at 2pi and is not folded to
        // 0.
        if (planar < 0)
            planar += 2 * kPi;
        double spatial = a3.endAngle - a3.startAngle;
        if (spatial < 0)
            spatial += 2 * kPi;
        EXPECT_NEAR(spatial, planar, 1e-12);
        int valid = 0;
        ZKArcValid(&a3, &valid, &st);
        EXPECT_EQ(valid, 1);
        // And back: the same end points in the plane.
        GArc2d back{};
        ZKArc3dToArc2d(&a3, &back, &st);
        ASSERT_EQ(st, ZK_OK);
        tagGPosition2d bs{}, be{};
        ZKArcGetEndPoints2d(&back, &bs, &be, &st);
        // The tolerance is wider than on the way out, as these points have passed through two
        // conversions.
        EXPECT_NEAR(bs.x, s2.x, 1e-9);
        EXPECT_NEAR(bs.y, s2.y, 1e-9);
        EXPECT_NEAR(be.x, e2.x, 1e-9);
        EXPECT_NEAR(be.y, e2.y, 1e-9);
    }
}

TEST_F(PlanarSpatial, ClosedSpatialArcBecomesTheFullPlanarArc)
{
    struct Case {
        tagGUnitVector normal;
        double start, end;
        const char* why;
    } cases[] = {
        {U(0, 0, 1), 0.0, 2 * kPi, "counter-clockwise: 0 to 2pi"},
        {U(0, 0, -1), 2 * kPi, 0.0, "clockwise: 2pi to 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The arc starts at angle 1 and ends one turn later, so it is closed but its seam is not
        // on the major axis. The planar arc is expected to start on the axis regardless.
        const GArc a = MakeArc(P(0, 0, 0), c.normal, V(2, 0, 0), 1.0, 1.0, 1.0 + 2 * kPi);
        GArc2d p{};
        long st = -1;
        ZKArc3dToArc2d(&a, &p, &st);
        ASSERT_EQ(st, ZK_OK);
        // The comparison is exact. Subtracting the start from 1 + 2pi need not give exactly 2pi in
        // doubles, so the converter has to store the full-turn angles themselves.
        EXPECT_EQ(p.startAngle, c.start);
        EXPECT_EQ(p.endAngle, c.end);
    }
}

TEST_F(PlanarSpatial, BSplinesKeepCountsAndDropTheirSourceCurve)
{
    GBspCurve b{};
    FillBsp(b, 5, 3, true);
    long st = ZK_OK;
    // The spline gets a source curve so that there is something to drop. It has no release of its
    // own in this test and goes with b at the end.
    b.pCurve = static_cast<GTypedCurve*>(ZKAlloc(sizeof(GTypedCurve)));
    ZKGTypedCurveAllocMem(GEOM_ELLIPSE, 0, 0, 0, b.pCurve, &st);
    GBspCurve2d p{};
    // The converter writes into arrays that already exist, so the target is allocated first with
    // the same 5 poles, order 3 and rational flag as the source.
    ZKGBspCurve2dAllocMem(5, 3, 1, &p, &st);
    ASSERT_EQ(st, ZK_OK);
    ZKBspCurve3dToBspCurve2d(&b, &p, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(p.pCurve, nullptr);
    EXPECT_DOUBLE_EQ(p.pPoles[3].y, b.pPoles[3].y);
    EXPECT_EQ(p.pWeights[1], b.pWeights[1]);
    GBspCurve back{};
    FillBsp(back, 5, 3, true);
    ZKBspCurve2dToBspCurve3d(&p, &back, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(back.pCurve, nullptr);
    // A planar pole has no z, so the spatial one must be set to 0 and not left as FillBsp wrote
    // it.
    EXPECT_EQ(back.pPoles[3].z, 0.0);
    EXPECT_EQ(back.pKnots[4], b.pKnots[4]);
    // The number of knots is poles plus order: 5 + 3 = 8.
    EXPECT_EQ(back.numKnots, 8u);
    ZKGBspCurveFreeMem2d(&p, &st);
    ZKGBspCurveFreeMem(&back, &st);
    ZKGBspCurveFreeMem(&b, &st);
}

}  // namespace
