// Fence and region locates of curves.
#include <cmath>
#include <vector>

#include "eval_curves.h"
#include "heap_fixture.h"

using namespace evaltest;

namespace {

class Locate : public HeapCheckedTest {};

Curve circleAt(double cx, double cy, double r)
{
    // Order 3 with seven weighted poles can hold an exact full circle, so the locates work on a
    // true curve and not on a polygon.
    Curve c(3, 7, true);
    long rc = 0;
    const double center[3] = {cx, cy, 0};
    BSCircleCenterRadius(&rc, r, center, c.get());
    return c;
}

Curve segment(double x0, double y0, double x1, double y1)
{
    return polygon({x0, y0, 0, x1, y1, 0});
}

void identity(double* m)
{
    // The diagonal entries of a 4 by 4 matrix stored in a row are 0, 5, 10 and 15, the multiples
    // of 5.
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1.0 : 0.0;
}

Curve square()
{  // the closed square (0,0)..(4,4)
    // The first corner is repeated at the end to close the curve. The fence points below list each
    // corner once.
    return polygon({0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0, 0, 0, 0});
}

TEST_F(Locate, CurveInFenceAnswersInsideCrossingOrOutside)
{
    std::vector<double> fencePts{0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0};
    BSFenceRecord fence{};
    identity(fence.matrix);
    fence.numPoints = 4;
    fence.points = fencePts.data();
    fence.height = 1.0;
    struct Case {
        // The rows hold functions and not curves, so each curve is built when its row runs and
        // released before the next.
        Curve (*make)();
        long relation;
        const char* why;
    };
    // The circle of radius 5 reaches past the fence's corners, which are 2.83 from its centre, so
    // no side is crossed and the answer is outside. The segment from x = -1 to x = 5 has both ends
    // outside and is found only by its crossings at x = 0 and x = 4. Touching a side counts as
    // overlap.
    const Case cases[] = {
        {[] { return circleAt(2, 2, 1); }, BS_RELATION_INSIDE, "a circle inside"},
        {[] { return circleAt(4, 2, 1); }, BS_RELATION_OVERLAP, "a circle across a side"},
        {[] { return circleAt(9, 2, 1); }, BS_RELATION_OUTSIDE, "a circle beside it"},
        {[] { return circleAt(2, 2, 5); }, BS_RELATION_OUTSIDE, "a circle round the fence crosses nothing"},
        {[] { return segment(-1, 2, 5, 2); }, BS_RELATION_OVERLAP, "a segment through it, no sample inside"},
        {[] { return segment(1, 1, 3, 3); }, BS_RELATION_INSIDE, "a segment inside"},
        {[] { return segment(4, 1, 4, 3); }, BS_RELATION_OVERLAP, "a segment on a side"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        Curve c = k.make();
        long relation = -1, rc = -7;
        BSCurveInFence(&fence, c.get(), &relation, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(relation, k.relation);
    }
    // The frame: a fence moved by +10 in x through its matrix sees the first circle outside.
    fence.matrix[3] = 10.0;
    Curve c = circleAt(2, 2, 1);
    long relation = -1, rc = -7;
    BSCurveInFence(&fence, c.get(), &relation, &rc);
    EXPECT_EQ(relation, BS_RELATION_OUTSIDE);
    fence.matrix[3] = 0.0;
    fence.height = -1.0;
    // In plan this is the segment from (1,1) to (3,3), which was inside above, so only its z = 2
    // can put it outside.
    Curve high = polygon({1, 1, 2, 3, 3, 2});
    BSCurveInFence(&fence, high.get(), &relation, &rc);
    EXPECT_EQ(relation, BS_RELATION_OUTSIDE) << "above the prism";
    // Two points enclose no area, so the fence is refused.
    fence.numPoints = 2;
    BSCurveInFence(&fence, c.get(), &relation, &rc);
    EXPECT_EQ(rc, BSINARG);
    BSCurveInFence(nullptr, c.get(), &relation, &rc);
    EXPECT_EQ(rc, BSINARG);
}

TEST_F(Locate, RegionLocateOfDiscsAndCurves)
{
    BSLocateRecord region{};
    identity(region.matrix);
    Curve sq = square();
    // The record is assigned by value, so spoiling region.region later leaves the source curve's
    // own record as it was.
    region.region = *sq.get();
    region.scale = 1.0;
    struct Case {
        Curve (*make)();
        long relation;
        const char* why;
    };
    // A closed curve counts as a disc here: one of radius 10 that holds the whole region overlaps
    // it, whereas the fence locate calls a circle round the fence outside.
    const Case cases[] = {
        {[] { return circleAt(2, 2, 0.5); }, BS_RELATION_INSIDE, "a pick disc inside the region"},
        {[] { return circleAt(0, 2, 0.5); }, BS_RELATION_OVERLAP, "a pick disc on the region's edge"},
        {[] { return circleAt(7, 2, 0.5); }, BS_RELATION_OUTSIDE, "a pick disc away from it"},
        {[] { return circleAt(2, 2, 10); }, BS_RELATION_OVERLAP, "a disc that holds the whole region"},
        {[] { return segment(5, 5, 6, 7); }, BS_RELATION_OUTSIDE, "an open curve outside"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        Curve c = k.make();
        long relation = -1, rc = -7;
        BSCurveRegionLocate(&region, c.get(), &relation, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(relation, k.relation);
    }
    Curve round = circleAt(0, 0, 3);
    region.region = *round.get();
    // The circle spans x from -0.5 to 1.5, well within the radius 3 of the region.
    Curve c = circleAt(0.5, 0, 1);
    long relation = -1, rc = -7;
    BSCurveRegionLocate(&region, c.get(), &relation, &rc);
    EXPECT_EQ(relation, BS_RELATION_INSIDE) << "a curved region";
    region.region.numPoles = -3;
    BSCurveRegionLocate(&region, c.get(), &relation, &rc);
    EXPECT_EQ(rc, BSINARG) << "a malformed region record";
}

TEST_F(Locate, AllocationFailureGivesThreeAndLeaksNothing)
{
    std::vector<double> fencePts{0, 0, 0, 4, 0, 0, 4, 4, 0};
    BSFenceRecord fence{};
    identity(fence.matrix);
    fence.numPoints = 3;
    fence.points = fencePts.data();
    fence.height = 1.0;
    BSLocateRecord region{};
    identity(region.matrix);
    Curve sq = square();
    region.region = *sq.get();
    // The circle lies inside both shapes: it is 0.71 from the triangle's slanted side, more than
    // its radius of 0.5. Without a failed allocation both locates therefore have a proper answer
    // to work out.
    Curve c = circleAt(2, 1, 0.5);
    long rc = 0, relation = 0;
    // The code is captured by reference, so the check after each failed allocation reads what that
    // very call returned, and the heap count must be back to its value before the call.
    ForEachAllocationFailure([&] { BSCurveInFence(&fence, c.get(), &relation, &rc); },
                             [&](long, long before) {
                                 EXPECT_EQ(rc, BSNOMEMORY);
                                 EXPECT_EQ(BSHeapOutstanding(), before);
                             });
    ForEachAllocationFailure([&] { BSCurveRegionLocate(&region, c.get(), &relation, &rc); },
                             [&](long, long before) {
                                 EXPECT_EQ(rc, BSNOMEMORY);
                                 EXPECT_EQ(BSHeapOutstanding(), before);
                             });
}

}  // namespace
