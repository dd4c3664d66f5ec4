// The road of one request, step by step: a spatial arc becomes a B-spline curve record
// (ZKGArc3dToGBspCurve3d).  The status and the output's arrays are cleared first; the curve the
// library builds is a rational quadratic that lies on the arc and runs with it; the arrays are
// the caller's; the library's record is gone when the call returns; failures of the library are
// status 1 and of ZKAlloc status 6, with nothing leaked.
#include "heap_fixture.h"
#include "nurbs_eval.h"
#include "spatial_test_support.h"

#include <cstring>

using namespace spacekit_test;

namespace {

class ArcRoad : public HeapCheckedTest {};

// An elliptic arc out of every coordinate plane, passing through angle 0.
GArc RoadArc()
{
    return MakeArc(P(10, -4, 2), U(1, -2, 2), V(2, 1, 0), 0.6, 5.5, 1.2);
}

// The arc's own equation, in its frame: (x/a)^2 + (y/b)^2 = 1 in the plane, and the angle of
// the point inside the arc's range.
struct ArcCheck {
    double offCurve;
    double offPlane;
    double angle;
};

ArcCheck Check(const GArc& arc, const tagGPosition& p)
{
    const tagGVector A = arc.majorAxis;
    const double a = A.GetLength();
    const tagGVector n = V(arc.normal.x, arc.normal.y, arc.normal.z);
    const tagGVector Bdir = V(n.y * A.z - n.z * A.y, n.z * A.x - n.x * A.z, n.x * A.y - n.y * A.x);
    const double b = a * arc.minorMajorRatio;
    const double dx = p.x - arc.center.x, dy = p.y - arc.center.y, dz = p.z - arc.center.z;
    const double x = (dx * A.x + dy * A.y + dz * A.z) / a;
    const double y = (dx * Bdir.x + dy * Bdir.y + dz * Bdir.z) / a;
    const double z = dx * n.x + dy * n.y + dz * n.z;
    ArcCheck c;
    c.offCurve = std::fabs(std::sqrt((x / a) * (x / a) + (y / b) * (y / b)) - 1.0);
    c.offPlane = std::fabs(z);
    c.angle = std::atan2(y / b, x / a);
    if (c.angle < 0)
        c.angle += 2 * kPi;
    return c;
}

bool InRange(const GArc& arc, double t)
{
    const double eps = 1e-9;
    if (arc.endAngle > arc.startAngle)
        return t >= arc.startAngle - eps && t <= arc.endAngle + eps;
    return t >= arc.startAngle - eps || t <= arc.endAngle + eps;
}

TEST_F(ArcRoad, StatusAndOutputArraysAreClearedFirst)
{
    const GArc arc = RoadArc();
    GBspCurve bsp;
    std::memset(&bsp, 0x5A, sizeof bsp);
    long st = 12345;
    // The library's allocation fails: the status is 1 and the output holds no stale pointer.
    BSHeapFailAt(1);
    ZKGArc3dToGBspCurve3d(&arc, &bsp, &st);
    BSHeapFailAt(0);
    EXPECT_EQ(st, ZK_LIBRARY_ERROR);
    EXPECT_EQ(bsp.pPoles, nullptr);
    EXPECT_EQ(bsp.pWeights, nullptr);
    EXPECT_EQ(bsp.pKnots, nullptr);
}

TEST_F(ArcRoad, TheLibraryCurveLiesOnTheArcAndRunsWithIt)
{
    const GArc arc = RoadArc();
    GBspCurve bsp{};
    long st = -1;
    ZKGArc3dToGBspCurve3d(&arc, &bsp, &st);
    ASSERT_EQ(st, ZK_OK);
    // A rational quadratic of one to four conic pieces joined at double knots (room for nine
    // poles), length not computed, no source curve.
    EXPECT_EQ(bsp.order, 3);
    EXPECT_TRUE(bsp.numPoles % 2 == 1 && bsp.numPoles >= 3 && bsp.numPoles <= 9) << bsp.numPoles;
    EXPECT_EQ(bsp.numKnots, bsp.numPoles + 3);
    EXPECT_EQ(bsp.rational, 1);
    EXPECT_EQ(bsp.length, -1.0);
    EXPECT_EQ(bsp.pCurve, nullptr);
    EXPECT_EQ(bsp.scope, PLANAR);
    EXPECT_EQ(bsp.form, FORM_OPEN);
    const double u0 = bsp.pKnots[bsp.order - 1], u1 = bsp.pKnots[bsp.numPoles];
    double previous = -1;
    double sweep = 0;
    for (int i = 0; i <= 200; ++i) {
        const tagGPosition p = EvalNurbs(bsp, u0 + (u1 - u0) * i / 200.0);
        const ArcCheck c = Check(arc, p);
        EXPECT_LT(c.offCurve, 1e-12) << "u step " << i;
        EXPECT_LT(c.offPlane, 1e-12);
        EXPECT_TRUE(InRange(arc, c.angle)) << c.angle;
        // The angle grows with the parameter (counter-clockwise about the normal).
        if (previous >= 0) {
            double step = c.angle - previous;
            if (step < -kPi)
                step += 2 * kPi;
            EXPECT_GE(step, 0.0);
            sweep += step;
        }
        previous = c.angle;
    }
    EXPECT_NEAR(sweep, 1.2 - 5.5 + 2 * kPi, 1e-9) << "the whole arc is covered";
    tagGPosition S{}, E{};
    ZKGetGArcEndPts(&arc, &S, &E, &st);
    EXPECT_TRUE(Near(EvalNurbs(bsp, u0), S, 1e-12));
    EXPECT_TRUE(Near(EvalNurbs(bsp, u1), E, 1e-12));
    ZKGBspCurveFreeMem(&bsp, &st);
}

TEST_F(ArcRoad, TheArraysAreTheCallersAndTheLibraryRecordIsGone)
{
    const GArc arc = RoadArc();
    const long before = BSHeapOutstanding();
    GBspCurve bsp{};
    long st = -1;
    ZKGArc3dToGBspCurve3d(&arc, &bsp, &st);
    ASSERT_EQ(st, ZK_OK);
    // Exactly the three arrays remain: the interchange record and its arrays were released.
    EXPECT_EQ(BSHeapOutstanding(), before + 3);
    ZKGBspCurveFreeMem(&bsp, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(BSHeapOutstanding(), before);
}

TEST_F(ArcRoad, EveryAllocationFailureIsStatus1Or6AndLeaksNothing)
{
    const GArc arc = RoadArc();
    bool sawLibrary = false, sawOwn = false;
    const long calls = ForEachAllocationFailure(
        [&] {
            GBspCurve bsp{};
            long st = ZK_OK;
            ZKGArc3dToGBspCurve3d(&arc, &bsp, &st);
            if (st == ZK_LIBRARY_ERROR)
                sawLibrary = true;
            else if (st == ZK_NO_MEMORY)
                sawOwn = true;
            else
                EXPECT_EQ(st, ZK_OK);
            long f = -1;
            ZKGBspCurveFreeMem(&bsp, &f);
            EXPECT_EQ(f, ZK_OK);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
    EXPECT_GE(calls, 4);
    EXPECT_TRUE(sawLibrary) << "the library's record could not be had";
    EXPECT_TRUE(sawOwn) << "an array of the caller's record could not be had";
}

TEST_F(ArcRoad, EqualAnglesHaveNoSweepAndAreRefused)
{
    GArc arc = RoadArc();
    arc.endAngle = arc.startAngle;
    GBspCurve bsp{};
    long st = ZK_OK;
    ZKGArc3dToGBspCurve3d(&arc, &bsp, &st);
    EXPECT_EQ(st, ZK_LIBRARY_ERROR) << "a zero sweep, not a full turn";
    ZKGBspCurveFreeMem(&bsp, &st);
}

}  // namespace
