// Offsets of complex strings: every piece at the offset distance from the string, pieces typed
// by their origin, corners rounded or met.
#include "planar_test_support.h"

#include <cstring>
#include <vector>

#include "heap_fixture.h"

using namespace planekit_test;

namespace {

GTypedCurve2d Line(tagGPosition2d a, tagGPosition2d b)
{
    GTypedCurve2d tc{nullptr, 0};
    long st = 0;
    ZKGTypedCurve2dAllocMem(GEOM_LINE2D, 0, 0, 0, &tc, &st);
    ZKLineByPtPt2d(static_cast<GLine2d*>(tc.pRecord), &a, &b, &st);
    return tc;
}

// The major axis is (r, 0) and the axis ratio is 1, so the arc is circular and its angles count
// from the x axis. a0 and a1 are the start and end angles, not start and sweep: about (2, 1) with
// radius 1, 1.5 pi to 2 pi runs from (2, 0) to (3, 1).
GTypedCurve2d Arc(tagGPosition2d c, double r, double a0, double a1)
{
    GTypedCurve2d tc{nullptr, 0};
    long st = 0;
    ZKGTypedCurve2dAllocMem(GEOM_ARC2D, 0, 0, 0, &tc, &st);
    *static_cast<GArc2d*>(tc.pRecord) = GArc2d{c, V(r, 0), 1.0, 1, a0, a1};
    return tc;
}

GTypedCurve2d Bsp(std::vector<tagGPosition2d> poles)
{
    GTypedCurve2d tc{nullptr, 0};
    long st = 0;
    tc.pRecord = ZKAlloc(static_cast<long>(ZK_CURVE2D_BLOCK_SIZE));
    // Cleared first so that no array pointer in the new record holds leftover heap bytes when the
    // builder is handed it.
    std::memset(tc.pRecord, 0, ZK_CURVE2D_BLOCK_SIZE);
    tc.type = GEOM_BSPCURVE2D;
    tagGPosition2d* p = poles.data();
    ZKGBspCurveByOrPoKnWeMem2d(static_cast<GBspCurve2d*>(tc.pRecord), 3, static_cast<long>(poles.size()), &p, 0,
                               nullptr, nullptr, 0, &st);
    return tc;
}

// Copies the member structs but not their records, so the string takes over the record blocks. A
// member must not go into two strings or be freed by itself afterwards.
GComplexString2d String(std::vector<GTypedCurve2d> members)
{
    GComplexString2d cs{nullptr, 0, FORM_UNKNOWN, UNKNOWN};
    cs.pCurves = static_cast<GTypedCurve2d*>(ZKAlloc(static_cast<long>(sizeof(GTypedCurve2d) * members.size())));
    for (std::size_t i = 0; i < members.size(); ++i)
        cs.pCurves[i] = members[i];
    cs.numCurves = static_cast<std::uint32_t>(members.size());
    return cs;
}

// Points along every member of the string.
std::vector<tagGPosition2d> Samples(const GComplexString2d& cs, int perMember)
{
    std::vector<tagGPosition2d> out;
    for (std::uint32_t i = 0; i < cs.numCurves; ++i) {
        double a = 0, b = 0;
        long st = 0;
        ZKTypedCurveGetParameterRange2d(&cs.pCurves[i], &a, &b, &st);
        EXPECT_EQ(st, ZK_OK);
        for (int k = 0; k <= perMember; ++k) {
            tagGPosition2d p{};
            ZKGTypedCurveGetPositionFromParameter2d(&cs.pCurves[i], a + (b - a) * k / perMember, &p, &st);
            EXPECT_EQ(st, ZK_OK);
            out.push_back(p);
        }
    }
    return out;
}

// The distance to the nearest sample is never less than that to the curve itself. For the line of
// length 2 cut in 4000 steps, a foot point is at most 0.00025 from a sample, which adds about
// 1.6e-7 at distance 0.2, far below the 2e-3 allowed.
double DistanceTo(const std::vector<tagGPosition2d>& dense, const tagGPosition2d& p)
{
    double best = 1e300;
    for (const tagGPosition2d& q : dense)
        best = std::min(best, Dist(p, q));
    return best;
}

class ComplexStringOffset : public HeapCheckedTest {};

TEST_F(ComplexStringOffset, MixedMembersClosedAndOpenStayAtTheDistance)
{
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        GComplexString2d cs = String({Line(P(0, 0), P(2, 0)), Arc(P(2, 1), 1.0, 1.5 * kPi, kTwoPi),
                                      Bsp({P(3, 1), P(3, 3), P(0, 3), closed ? P(0, 0) : P(0, 2)})});
        // The point picks the side: it lies within the loop, so the arc of radius 1 shrinks to 0.8
        // and the line moves up to y = 0.2.
        const tagGPosition2d inside = P(1.5, 1.0);
        const double d = 0.2;
        const long mode = 1;
        GComplexString2d out{};
        // Seven entries for three members, as five for two in the next case: twice the members
        // plus one. The fill value -100 shows which entries the call has written.
        std::vector<long> origins(7, -100);
        long st = kDirty;
        ZKGComplexStringOffset2d(&cs, &inside, &d, &mode, &out, origins.data(), &st);
        ASSERT_EQ(st, ZK_OK);
        ASSERT_GE(out.numCurves, 3u);
        const std::vector<tagGPosition2d> dense = Samples(cs, 4000);
        for (const tagGPosition2d& p : Samples(out, 20))
            EXPECT_NEAR(DistanceTo(dense, p), d, 2e-3) << "at (" << p.x << ", " << p.y << ")";
        for (std::uint32_t i = 0; i < out.numCurves; ++i)
            EXPECT_NE(origins[i], -100) << "an origin for every kept piece";
        EXPECT_EQ(out.pCurves[0].type, GEOM_LINE2D) << "the line's offset is a line";
        long valid = 0;
        ZKGComplexStringValid2d(&out, &valid, &st);
        EXPECT_EQ(valid, 1);
        ZKGComplexStringFreeMem2d(&out, &st);
        ZKGComplexStringFreeMem2d(&cs, &st);
    }
}

// The lines move to y = -0.5 and x = 2.5, leaving a gap from (2, -0.5) to (2.5, 0) on the outer
// side of the corner. A quarter arc of radius 0.5 about (2, 0) closes it, which makes three pieces
// of two members.
TEST_F(ComplexStringOffset, RoundedCornerIsAnArc)
{
    GComplexString2d cs = String({Line(P(0, 0), P(2, 0)), Line(P(2, 0), P(2, 2))});
    const tagGPosition2d outside = P(3, -1);
    const double d = 0.5;
    const long mode = 1;
    GComplexString2d out{};
    long origins[5] = {0, 0, 0, 0, 0};
    long st = kDirty;
    ZKGComplexStringOffset2d(&cs, &outside, &d, &mode, &out, origins, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(out.numCurves, 3u);
    // A piece that comes from a member carries that member's index; the arc, which has no member
    // behind it, is told apart by a negative entry.
    EXPECT_EQ(origins[0], 0);
    EXPECT_EQ(origins[1], -63);
    EXPECT_EQ(origins[2], 1);
    EXPECT_EQ(out.pCurves[1].type, GEOM_ARC2D);
    const auto* arc = static_cast<const GArc2d*>(out.pCurves[1].pRecord);
    EXPECT_TRUE(Near(arc->center, P(2, 0), 1e-9));
    EXPECT_NEAR(std::hypot(arc->majorAxis.x, arc->majorAxis.y), 0.5, 1e-9);
    ZKGComplexStringFreeMem2d(&out, &st);
    ZKGComplexStringFreeMem2d(&cs, &st);
    GComplexString2d empty{nullptr, 0, 0, 0};
    ZKGComplexStringOffset2d(&empty, &outside, &d, &mode, &out, nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

}  // namespace
