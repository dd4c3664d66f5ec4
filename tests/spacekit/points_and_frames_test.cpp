// Points against typed curves (inside a closed planar curve with the tolerances restored on every
// path, along a B-spline, sorted on a line) and planar curves in the frame of a plane.
#include "heap_fixture.h"
#include "spatial_test_support.h"

using namespace spacekit_test;

namespace {

class PointsAndFrames : public HeapCheckedTest {};

// The member initialisers read the current tolerances when an object is built, so it has to be
// declared before the call under test. Unchanged then compares against the values in force at that
// later moment.
struct Tolerances {
    double distance = GetDistanceTolerance();
    double relative = GetRelativeTolerance();
    double library = BSTolerances[1];
    ::testing::AssertionResult Unchanged() const
    {
        // Exact comparison is intended: restoring means writing the saved value back, and a
        // recomputed value could differ in its last bits.
        if (GetDistanceTolerance() == distance && GetRelativeTolerance() == relative && BSTolerances[1] == library)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "tolerances now " << GetDistanceTolerance() << ", "
                                             << GetRelativeTolerance() << ", library " << BSTolerances[1];
    }
};

TEST_F(PointsAndFrames, PointInAUnitSquare)
{
    // The typed curves below hold addresses of these local records, which therefore must outlive
    // the calls.
    LocalLineString square({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), P(0, 0, 0)});
    // The unknown form makes the function find out for itself whether the string is closed. It
    // writes the answer into the caller's record, so later rows may start from the stored form.
    square.record.form = FORM_UNKNOWN;
    square.record.scope = PLANAR;
    GTypedCurve tc{&square.record, GEOM_LINESTRING};
    LocalLineString open({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)});
    open.record.form = FORM_OPEN;
    GTypedCurve openTc{&open.record, GEOM_LINESTRING};
    const Tolerances before;
    struct Case {
        GTypedCurve* curve;
        tagGPosition point;
        double tolerance;
        long status;
        int answer;
        const char* why;
    } cases[] = {
        {&tc, P(0.5, 0.5, 0), 1e-7, ZK_OK, BS_RELATION_INSIDE, "inside, tolerances lowered"},
        {&tc, P(2, 0.5, 0), 1e-7, ZK_OK, BS_RELATION_OUTSIDE, "outside, tolerances lowered"},
        {&tc, P(0.5, 0.5, 0), 1e-3, ZK_OK, BS_RELATION_INSIDE, "a coarse tolerance: nothing lowered"},
        {&tc, P(1, 0.5, 0), 1e-3, ZK_OK, BS_RELATION_OVERLAP, "on a side"},
        {&tc, P(0.5, 0.5, 1), 1e-7, ZK_INVALID_ARG, -1, "off the plane"},
        {&openTc, P(0.5, 0.2, 0), 1e-7, ZK_INVALID_ARG, -1, "an open line string"},
        {&tc, P(0.5, 0.5, 0), 1e-11, ZK_INVALID_ARG, -1, "a tolerance below the relative tolerance"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // This is no valid relation, so the refused rows can check that the answer was left alone.
        int answer = -1;
        long st = -1;
        // The plane is z = 0 through the origin, and the point is tested against it as well as
        // against the curve. The row with z = 1 lies above the middle of the square and is refused
        // instead of being projected.
        ZKPointInTypedCurve(c.curve, P(0, 0, 0), V(0, 0, 1), c.point, c.tolerance, &answer, &st);
        EXPECT_EQ(st, c.status);
        EXPECT_EQ(answer, c.answer);
        EXPECT_TRUE(before.Unchanged());
    }
    EXPECT_EQ(square.record.form, FORM_CLOSED) << "the closure test stored the form";
}

TEST_F(PointsAndFrames, ToleranceRestoredWhenAnAllocationFails)
{
    GEllipse circle = MakeEllipse(P(0, 0, 2), U(0, 0, 1), V(1, 0, 0), 1.0);
    GTypedCurve tc{&circle, GEOM_ELLIPSE};
    const Tolerances before;
    const long calls = ForEachAllocationFailure(
        [&] {
            int answer = -1;
            long st = -1;
            // The tolerance of 1e-8 is finer than the 1e-7 that already lowers the tolerances in
            // the square test, so a failed allocation finds them changed. The point is about 0.22
            // from the centre of a circle of radius 1, well inside.
            ZKPointInTypedCurve(&tc, P(0, 0, 2), V(0, 0, 1), P(0.2, 0.1, 2), 1e-8, &answer, &st);
            if (st == ZK_OK)
                EXPECT_EQ(answer, BS_RELATION_INSIDE);
            else
                EXPECT_TRUE(st == ZK_NO_MEMORY || st == ZK_LIBRARY_ERROR || st == ZK_NO_SCRATCH) << st;
            // Checked inside the body, straight after the call, so that it covers the runs that
            // succeed and those that fail.
            EXPECT_TRUE(before.Unchanged());
        },
        [](long, long outstanding) { EXPECT_EQ(BSHeapOutstanding(), outstanding); });
    // Guards against an empty pass: if the call made hardly any allocations, the loop above would
    // have tested little.
    EXPECT_GT(calls, 3);
}

TEST_F(PointsAndFrames, SortAlongALineAndProjectToAPlane)
{
    const tagGPosition origin = P(1, 0, 0);
    const tagGUnitVector dir = U(1, 0, 0);
    const tagGPosition pts[3] = {P(4, 1, 0), P(0, 0, 0), P(3, 5, 5)};
    double params[3];
    int order[3];
    int ahead = 9;
    long st = -1;
    // The parameter of a point is its signed distance from the origin along the direction, so
    // sideways offsets do not count: x = 4, 0 and 3 give 3, -1 and 2.
    ZKPointsSortOnLine(&origin, &dir, 3, pts, params, order, &ahead, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(params[0], 3.0);
    EXPECT_EQ(params[1], -1.0);
    // The parameters stay in input order and the order array lists indices by rising parameter: -1
    // is point 1, 2 is point 2, 3 is point 0.
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 2);
    EXPECT_EQ(order[2], 0);
    EXPECT_EQ(ahead, 1);
    const tagGPosition behind[2] = {P(-2, 0, 0), P(0, 0, 0)};
    ZKPointsSortOnLine(&origin, &dir, 2, behind, params, order, &ahead, &st);
    // Both points lie behind the origin, at -3 and -1. The first set had points on both sides and
    // answered 1.
    EXPECT_EQ(ahead, -1);

    GPoint point{P(1, 2, 3)};
    GLine line{};
    ZKGPointToGLine(&point, &line, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(line.rootPoint, P(1, 2, 3), 0.0));
    EXPECT_TRUE(Near(line.direction, U(0, 0, 1), 0.0));
    // A point becomes a line of zero length, so equal parameters are the expected result and not
    // an error.
    EXPECT_EQ(line.start, line.end);
}

TEST_F(PointsAndFrames, PointAtADistanceAlongASpline)
{
    GLine l{};
    const tagGPosition a = P(0, 0, 0), b = P(4, 0, 0);
    long st = -1;
    ZKGLineBy2Pts(&a, &b, &l, &st);
    GBspCurve bsp{};
    ZKGLineToGBspCurve(&l, &bsp, &st);
    tagGPosition p{};
    double u = -1;
    // The line is 4 long and the spline runs over 0 to 1, so parameter 0.25 is at x = 1. One unit
    // further is x = 2, at parameter 0.5.
    ZKPtAtDistanceAlongBspCurve(&bsp, 0.25, 1.0, 0.0, &p, &u, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(p, P(2, 0, 0), 1e-9));
    EXPECT_NEAR(u, 0.5, 1e-9);
    ZKPtAtDistanceAlongBspCurve(&bsp, 1.5, 1.0, 0.0, &p, &u, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "a start parameter outside the knot range";
    ZKGBspCurveFreeMem(&bsp, &st);
}

// The directions are stored without a check that they are perpendicular, which lets the refusal
// test build a plane with no usable frame.
GPlane Plane(tagGPosition root, tagGUnitVector normal, tagGUnitVector u)
{
    GPlane p{};
    p.rootPoint = root;
    p.normal = normal;
    p.uDirection = u;
    return p;
}

TEST_F(PointsAndFrames, PlanarLineIntoAPlaneAndBack)
{
    const GPlane plane = Plane(P(0, 0, 5), U(0, 0, 1), U(1, 0, 0));
    GLine2d flat{};
    flat.rootPoint = BuildPosition2d(0, 0);
    flat.direction = BuildUnitVector2d(1, 0);
    flat.start = 0;
    flat.end = 1;
    GTypedCurve2d src{&flat, GEOM_LINE2D};
    // An empty typed curve is passed in, and the transform supplies the record and its type code.
    GTypedCurve placed{nullptr, 0};
    long st = -1;
    // Planar x runs along the plane's u direction from its root point, so (0, 0) goes to (0, 0, 5)
    // and (1, 0) to (1, 0, 5).
    ZKTransform2dTo3d(&src, &plane, &placed, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(placed.type, GEOM_LINE);
    tagGPosition s{}, e{};
    ZKGetGLineEndPts(static_cast<GLine*>(placed.pRecord), &s, &e, &st);
    EXPECT_TRUE(Near(s, P(0, 0, 5), 1e-12));
    EXPECT_TRUE(Near(e, P(1, 0, 5), 1e-12));
    GTypedCurve2d back{nullptr, 0};
    ZKTransform3dTo2d(&placed, &plane, &back, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(back.type, GEOM_LINE2D);
    const GLine2d& b = *static_cast<GLine2d*>(back.pRecord);
    // The end points are evaluated from root, direction and parameters, because the same segment
    // may come back with a different split between them.
    tagGPosition2d bs =
        BuildPosition2d(b.rootPoint.x + b.start * b.direction.x, b.rootPoint.y + b.start * b.direction.y);
    tagGPosition2d be = BuildPosition2d(b.rootPoint.x + b.end * b.direction.x, b.rootPoint.y + b.end * b.direction.y);
    EXPECT_NEAR(bs.x, 0.0, 1e-12);
    EXPECT_NEAR(be.x, 1.0, 1e-12);
    EXPECT_NEAR(be.y, 0.0, 1e-12);
    // Into a storage already held: the old block is released, not leaked.
    ZKTransform3dTo2d(&placed, &plane, &back, &st);
    ASSERT_EQ(st, ZK_OK);
    ZKGTypedCurveFreeMem2d(&back, &st);
    ZKGTypedCurveFreeMem(&placed, &st);
}

TEST_F(PointsAndFrames, FrameAxesAndRefusals)
{
    const GPlane side = Plane(P(0, 0, 0), U(1, 0, 0), U(0, 1, 0));
    tagGTransf T{};
    long st = -1;
    ZKTransformPlaneXy(&side, &T, &st);
    ASSERT_EQ(st, ZK_OK);
    // World (0, 0, 1) is the frame's y axis: normal x uDirection.
    tagGPosition up = P(0, 0, 1);
    // The transform takes world coordinates into the frame, not the other way round.
    up *= T;
    EXPECT_TRUE(Near(up, P(0, 1, 0), 1e-12));

    // The u direction is parallel to the normal. Their cross product is zero, so the frame has no
    // y axis and each function that needs it must refuse.
    const GPlane bad = Plane(P(0, 0, 0), U(0, 0, 1), U(0, 0, 1));
    ZKTransformPlaneXy(&bad, &T, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    GLine2d flat{};
    flat.direction = BuildUnitVector2d(1, 0);
    flat.end = 1;
    GTypedCurve2d src{&flat, GEOM_LINE2D};
    GTypedCurve out{nullptr, 0};
    ZKTransform2dTo3d(&src, &bad, &out, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(out.pRecord, nullptr);
    GLine l{};
    l.direction = U(1, 0, 0);
    l.end = 1;
    GTypedCurve spatial{&l, GEOM_LINE};
    GTypedCurve2d flatOut{nullptr, 0};
    ZKTransform3dTo2d(&spatial, &bad, &flatOut, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(flatOut.pRecord, nullptr);

    GComplexString2d cs{};
    GTypedCurve2d chain{&cs, GEOM_COMPLEXSTRING2D};
    // The plane is the valid one here, so the refusal comes from the complex string and not from
    // the frame. The typed curve out is still empty from the refused call before.
    ZKTransform2dTo3d(&chain, &side, &out, &st);
    EXPECT_EQ(st, ZK_NOT_AVAILABLE);
    EXPECT_EQ(out.pRecord, nullptr) << "out untouched";
    GRectangle2d rect{};
    GTypedCurve2d rectTc{&rect, GEOM_RECTANGLE2D};
    // The target already holds an arc record that lives on the stack, so the converter must refuse
    // before it releases or replaces anything.
    GArc block{};
    GTypedCurve dst{&block, GEOM_ARC};
    ZKTypedCurve2dToTypedCurve3d(&rectTc, &dst, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(dst.type, GEOM_ARC) << "code untouched";
}

TEST_F(PointsAndFrames, SplineIntoAPlaneBalancesEveryAllocation)
{
    // A rational B-spline (a circle) placed in a tilted plane and taken back.
    const GPlane tilted = Plane(P(1, 2, 3), U(0, 1, 1), U(1, 0, 0));
    GEllipse circle = MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0);
    GBspCurve b{};
    long st = -1;
    ZKGEllipse3dToGBspCurve3d(&circle, &b, &st);
    ASSERT_EQ(st, ZK_OK);
    GBspCurve2d flat{};
    GTypedCurve2d flatTc{nullptr, 0};
    // The typed converter fills an existing record, so the planar spline is allocated first with
    // the counts of b. The circle lies in z = 0, so dropping z loses nothing.
    ZKGTypedCurve2dAllocMem(GEOM_BSPCURVE2D, b.numPoles, b.order, b.rational, &flatTc, &st);
    ASSERT_EQ(st, ZK_OK);
    GTypedCurve src3{&b, GEOM_BSPCURVE};
    ZKTypedCurve3dToTypedCurve2d(&src3, &flatTc, &st);
    ASSERT_EQ(st, ZK_OK);
    (void)flat;
    // Both transforms run inside the body, so an injected failure can hit either of them. In each
    // case the two typed curves must still be fit for release.
    ForEachAllocationFailure(
        [&] {
            GTypedCurve placed{nullptr, 0};
            long s = -1;
            ZKTransform2dTo3d(&flatTc, &tilted, &placed, &s);
            if (s == ZK_OK) {
                const GBspCurve& pb = *static_cast<GBspCurve*>(placed.pRecord);
                // Every pole lies in the plane.
                for (std::uint32_t i = 0; i < pb.numPoles; ++i) {
                    const tagGPosition& q = pb.pPoles[i];
                    // This is the dot product of the pole's offset from the root (1, 2, 3) with
                    // the normal. The x term is left out because the normal's x is 0.
                    EXPECT_NEAR((q.y - 2) * tilted.normal.y + (q.z - 3) * tilted.normal.z, 0.0, 1e-12);
                }
                GTypedCurve2d back{nullptr, 0};
                ZKTransform3dTo2d(&placed, &tilted, &back, &s);
                if (s == ZK_OK) {
                    const GBspCurve2d& bb = *static_cast<GBspCurve2d*>(back.pRecord);
                    EXPECT_NEAR(bb.pPoles[0].x, b.pPoles[0].x, 1e-12);
                    EXPECT_NEAR(bb.pPoles[0].y, b.pPoles[0].y, 1e-12);
                } else {
                    EXPECT_EQ(back.pRecord, nullptr) << "nothing kept on a failure";
                }
                // The release reports into its own variable, so that it does not overwrite the
                // status of the transform.
                long f = -1;
                ZKGTypedCurveFreeMem2d(&back, &f);
            }
            long f = -1;
            // Also reached when the first transform failed, so the release has to accept an empty
            // typed curve.
            ZKGTypedCurveFreeMem(&placed, &f);
        },
        [](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
    ZKGTypedCurveFreeMem2d(&flatTc, &st);
    ZKGBspCurveFreeMem(&b, &st);
}

}  // namespace
