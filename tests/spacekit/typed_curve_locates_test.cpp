// Pick tests of typed spatial curves: prisms, swept fences, frusta with many sides, pick rays and
// pick cones, and planar curves against a prism.
#include "heap_fixture.h"
#include "spatial_test_support.h"

#include <vector>

using namespace spacekit_test;

namespace {

// Feeds straight segments with known positions to the locate calls of prisms, swept fences,
// frusta, pick rays and pick cones, and compares the returned relation with one worked out by
// hand. A spatial segment is built from two points into an allocated record that lives as long as
// its wrapper, and the pick volume borrows its base or fence points from a local vector. The
// planar test builds its curve record itself and moves one prism about it. The base fixture is
// shared by the tests, and the planar one also compares heap counts around its locate calls.
class TypedLocates : public HeapCheckedTest {};

// Owns the record behind tc from construction to destruction. Pass it by reference or name only: a
// copy would carry the same pRecord and both destructors would free it.
struct LineCurve {
    GTypedCurve tc{};
    LineCurve(const tagGPosition& a, const tagGPosition& b)
    {
        long st = 0;
        ZKGTypedCurveAllocMem(GEOM_LINE, 0, 0, 0, &tc, &st);
        ZKGLineBy2Pts(&a, &b, static_cast<GLine*>(tc.pRecord), &st);
    }
    ~LineCurve()
    {
        long st = 0;
        ZKGTypedCurveFreeMem(&tc, &st);
    }
};

// A closed regular polygon of n sides about the origin in z = 0 (n + 1 points).
std::vector<tagGPosition> Polygon(int n, double r)
{
    std::vector<tagGPosition> pts;
    for (int i = 0; i <= n; ++i) {
        // The modulo brings the last point back to angle 0, so it equals the first bit for bit.
        // With n = 8 and i = 8 the angle is 0 rather than 2 pi, whose computed sine is not exactly
        // zero.
        const double a = 2 * kPi * (i % n) / n;
        pts.push_back(P(r * std::cos(a), r * std::sin(a), 0));
    }
    return pts;
}

TEST_F(TypedLocates, PrismTurnedAndMovedInSpace)
{
    // A unit square prism of height 2 whose frame is turned about x and moved.
    const tagGTransf T = CoordinateTransf(P(5, 5, 5), U(1, 0, 0), U(0, 0, 1));
    std::vector<tagGPosition> base = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), P(0, 0, 0)};
    tagGRtPrism prism{};
    prism.transf = T;
    prism.points = base.data();
    prism.pointCount = 5;
    prism.height = 2;
    // Lets the rows be written in the prism's own frame, where it fills 0 to 1 in x and y and 0 to
    // 2 in z. The last row leaves the mapping out, so it is answered as outside only if the locate
    // applies transf.
    auto world = [&](double x, double y, double z) { return P(x, y, z) * T; };
    struct Case {
        tagGPosition a, b;
        int relation;
        const char* why;
    };
    const Case cases[] = {
        {world(0.2, 0.2, 0.5), world(0.8, 0.7, 1.5), BS_RELATION_INSIDE, "inside the turned prism"},
        {world(2, 2, 0.5), world(3, 2, 0.5), BS_RELATION_OUTSIDE, "beside it"},
        {world(0.5, 0.5, 1), world(0.5, 0.5, 3), BS_RELATION_OVERLAP, "out through the top"},
        {P(0.2, 0.2, 0.5), P(0.8, 0.7, 1.5), BS_RELATION_OUTSIDE, "the local coordinates read as world ones"},
    };
    for (const Case& k : cases) {
        LineCurve line(k.a, k.b);
        long st = -1;
        int relation = -1;
        ZKTypedCurveFenceLocate(&prism, &line.tc, &relation, &st);
        ASSERT_EQ(st, ZK_OK) << k.why;
        EXPECT_EQ(relation, k.relation) << k.why;
    }
}

TEST_F(TypedLocates, PointFenceOfSixtyPoints)
{
    std::vector<tagGPosition> pts = Polygon(60, 2.0);
    tagGPtFence fence{};
    fence.pointCount = static_cast<unsigned long>(pts.size());
    fence.points = pts.data();
    fence.direction = U(0, 0, 1);
    fence.front = 1;
    fence.back = -1;
    // The inside segment reaches 0.71 from the axis at most, well under the 1.997 at which the
    // sides lie (2 cos 3 degrees), and its z stays between back and front. The outside one starts
    // 4.24 from the axis. The crossing one leaves through the vertex at (2, 0, 0).
    LineCurve inside(P(-0.5, 0, 0.5), P(0.5, 0.5, -0.5)), outside(P(3, 3, 0), P(4, 3, 0)),
        crossing(P(0, 0, 0), P(5, 0, 0));
    long st = -1;
    int relation = -1;
    ZKTypedCurvePointFenceLocate(&fence, &inside.tc, &relation, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(relation, BS_RELATION_INSIDE);
    ZKTypedCurvePointFenceLocate(&fence, &outside.tc, &relation, &st);
    EXPECT_EQ(relation, BS_RELATION_OUTSIDE);
    ZKTypedCurvePointFenceLocate(&fence, &crossing.tc, &relation, &st);
    EXPECT_EQ(relation, BS_RELATION_OVERLAP);
    // Only the count changes, so the fence now ends at its second vertex, which differs from the
    // first. This comes last because the calls above share the same fence record.
    fence.pointCount = 2;
    ZKTypedCurvePointFenceLocate(&fence, &inside.tc, &relation, &st);
    EXPECT_EQ(st, ZK_VOLUME_ERROR) << "an open fence builds no prism";
}

TEST_F(TypedLocates, FrustumKeepsEverySidePlane)
{
    // An octagon fence: ten planes in all.  The test curve lies inside the first sides' planes
    // and the front and back, outside only the seventh side.
    for (double eyeZ : {100.0, -100.0}) {
        SCOPED_TRACE(eyeZ);
        std::vector<tagGPosition> pts = Polygon(8, 1.0);
        tagGPtFrustum frustum{};
        frustum.fence.pointCount = static_cast<unsigned long>(pts.size());
        frustum.fence.points = pts.data();
        frustum.fence.direction = U(0, 0, 1);
        frustum.fence.front = 1;
        frustum.fence.back = -1;
        frustum.eyePoint = P(0, 0, eyeZ);
        // Outward normal of side 6 (from vertex 6 to 7), at angle 6.5 * 45 degrees.
        const double a = 6.5 * kPi / 4;
        // The sides lie cos 22.5 = 0.924 from the axis, so 1.2 is outside side 6. Towards the two
        // neighbouring normals, 45 degrees away, the point measures only 1.2 cos 45 = 0.849, which
        // is inside. A locate that drops the seventh side plane would therefore report a hit.
        const double out = 1.2;
        const tagGPosition beyond = P(out * std::cos(a), out * std::sin(a), 0);
        struct Case {
            tagGPosition a, b;
            int relation;
            const char* why;
        };
        const Case cases[] = {
            {beyond, P(beyond.x + 0.02, beyond.y - 0.02, 0), 0, "outside the seventh side only"},
            {P(-0.2, 0.1, 0), P(0.3, -0.2, 0.5), 1, "wholly inside: its start point's answer"},
            {P(0, 0, 0), P(3, 0, 0), 2, "out through a side"},
            {P(50, 50, 50), P(51, 50, 50), 0, "far outside the range box"},
        };
        for (const Case& k : cases) {
            LineCurve line(k.a, k.b);
            long st = -1;
            int relation = -1;
            ZKTypedCurvePtFrustumLocate(&frustum, &line.tc, &relation, &st);
            ASSERT_EQ(st, ZK_OK) << k.why;
            EXPECT_EQ(relation, k.relation) << k.why;
        }
    }
}

TEST_F(TypedLocates, PickRayAndPickCone)
{
    const tagGBoreLine ray = BuildBoreLine(P(0, 0, 0), U(0, 0, 1), 10, -10, 0.1);
    tagGBoreCone cone{};
    long st = 0;
    BuildBoreCone(ray, P(0, 0, 50), cone, &st);
    struct Case {
        tagGPosition a, b;
        int located;
        const char* why;
    };
    // The first line passes 0.05 from the axis at z = 3, inside the radius of 0.1; the second
    // passes 1 away. The third is as close as the first, but z = 30 lies past the front at 10, so
    // only the depth limit rejects it.
    const Case cases[] = {
        {P(0.05, -5, 3), P(0.05, 5, 3), 1, "passes within the radius"},
        {P(1, -5, 3), P(1, 5, 3), 0, "passes beside the ray"},
        {P(0.05, -5, 30), P(0.05, 5, 30), 0, "beyond the front"},
    };
    for (const Case& k : cases) {
        LineCurve line(k.a, k.b);
        int located = -1;
        ZKTypedCurveBoreLocate(&ray, &line.tc, &located, &st);
        ASSERT_EQ(st, ZK_OK) << k.why;
        EXPECT_EQ(located, k.located) << k.why;
        // Reset so that the cone call cannot pass on the ray's answer. The cone is built from the
        // same ray, and one expected column serves both.
        located = -1;
        ZKTypedCurveBoreConeLocate(&cone, &line.tc, &located, &st);
        ASSERT_EQ(st, ZK_OK) << k.why;
        EXPECT_EQ(located, k.located) << k.why << " (cone)";
    }
}

TEST_F(TypedLocates, PlanarCurveAgainstAPrismOnThePlane)
{
    GTypedCurve2d line{};
    long st = 0;
    ZKGTypedCurve2dAllocMem(GEOM_LINE2D, 0, 0, 0, &line, &st);
    // Counted after the planar line has its record, so the comparison at the end sees only what
    // the locate calls leave behind. The line must stay allocated until that comparison is done.
    const long heapAtStart = BSHeapOutstanding();
    GLine2d& l = *static_cast<GLine2d*>(line.pRecord);
    l.rootPoint = BuildPosition2d(10.2, 0.5);
    l.direction = BuildUnitVector2d(1, 0);
    l.start = 0;
    // The line runs from x = 10.2 to x = 10.7 at y = 0.5, which is 0.2 to 0.7 in the base once the
    // prism is moved by 10.
    l.end = 0.5;
    std::vector<tagGPosition> base = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), P(0, 0, 0)};
    tagGRtPrism prism{};
    prism.points = base.data();
    prism.pointCount = 5;
    prism.height = 1;
    // The line lies in the base plane itself or 1e-9 to one side of it. The check asks for a
    // nonzero relation only, because a curve on a face may count as inside or as overlapping.
    for (double z : {0.0, -1e-9, 1e-9}) {
        prism.transf = TranslateTransf(V(10, 0, z));
        int relation = -1;
        ZKTypedCurve2dFenceLocate(&prism, &line, nullptr, &relation, &st);
        ASSERT_EQ(st, ZK_OK) << z;
        EXPECT_GT(relation, 0) << "the base moved by the translation holds the line: " << z;
    }
    prism.transf = TranslateTransf(V(0, 0, 0));
    int relation = -1;
    ZKTypedCurve2dFenceLocate(&prism, &line, nullptr, &relation, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(relation, 0);
    // Standing above z = 0, the prism misses the line placed in space at z = 0; lowered to hold
    // z = 0 inside it, it holds the line.
    prism.transf = TranslateTransf(V(10, 0, 1));
    ZKTypedCurve2dFenceLocate(&prism, &line, nullptr, &relation, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(relation, BS_RELATION_OUTSIDE);
    // The prism now spans z = -0.5 to 0.5, so the line is clear of both end faces and the exact
    // relation can be asked for.
    prism.transf = TranslateTransf(V(10, 0, -0.5));
    ZKTypedCurve2dFenceLocate(&prism, &line, nullptr, &relation, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(relation, BS_RELATION_INSIDE);
    // In the frame of a plane: the plane z = 5 moved by (0, 0, 5) puts the line into a prism
    // standing from z = 4.5.
    GPlane plane{};
    plane.rootPoint = P(0, 0, 5);
    plane.normal = U(0, 0, 1);
    plane.uDirection = U(1, 0, 0);
    prism.transf = TranslateTransf(V(10, 0, 4.5));
    ZKTypedCurve2dFenceLocate(&prism, &line, &plane, &relation, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(relation, BS_RELATION_INSIDE);
    EXPECT_EQ(BSHeapOutstanding(), heapAtStart) << "the spatial curve is released";
    ZKGTypedCurveFreeMem2d(&line, &st);
}

}  // namespace
