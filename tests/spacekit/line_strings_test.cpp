// Spatial line strings: arc-length positions and tangents, nearest points and parameters,
// transforms of point arrays and the self-intersection test (with its scratch beyond 100 points).
#include "heap_fixture.h"
#include "spatial_test_support.h"

using namespace spacekit_test;

namespace {

// Checks the queries that turn an arc length into a point and tangent and those that lead from a
// point in space back to an arc length, then array transforms and self-intersection. The two kinds
// of query are tied together by feeding a found parameter back into the position query. Many cases
// use the corner string, whose two legs have length one, so parameters 0..1 lie on the first leg
// and 1..2 on the second. The self-intersection tests use the heap-checking fixture because that
// routine allocates for larger inputs.
LocalLineString Corner()
{
    return LocalLineString({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)});
}

// The position query and the combined point and tangent query must agree on both the point and the
// status. For t = 1.5 the first leg uses up 1 and the remaining 0.5 runs up the second, giving (1,
// 0.5, 0). At t = 1 both legs qualify and the tangent comes from the one that ends there.
TEST(SpatialLineStrings, PositionAndTangentAtArcLength)
{
    LocalLineString ls = Corner();
    struct Case {
        double t;
        long status;
        tagGPosition point;
        tagGUnitVector tangent;
        const char* why;
    } cases[] = {
        {0.0, ZK_OK, P(0, 0, 0), U(1, 0, 0), "the first point, first segment's direction"},
        {0.25, ZK_OK, P(0.25, 0, 0), U(1, 0, 0), "inside the first segment"},
        {1.0, ZK_OK, P(1, 0, 0), U(1, 0, 0), "the corner: the segment ending there"},
        {1.5, ZK_OK, P(1, 0.5, 0), U(0, 1, 0), "inside the second segment"},
        {2.0, ZK_OK, P(1, 1, 0), U(0, 1, 0), "the last point"},
        {2.5, ZK_INVALID_ARG, P(0, 0, 0), U(0, 0, 0), "beyond the length"},
        {-0.5, ZK_INVALID_ARG, P(0, 0, 0), U(0, 0, 0), "a negative arc length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        tagGPosition p{};
        tagGUnitVector u{};
        long st = -1;
        ZKGLineStringPtTan(&ls.record, c.t, &p, &u, &st);
        EXPECT_EQ(st, c.status);
        tagGPosition q{};
        long st2 = -1;
        ZKGetGLineStringGPositionFromPar(&ls.record, c.t, &q, &st2);
        EXPECT_EQ(st2, c.status);
        // The points and tangents of the refused cases are fillers in the table, so they must not
        // be compared.
        if (c.status != ZK_OK)
            continue;
        EXPECT_TRUE(Near(p, c.point, 1e-12));
        EXPECT_TRUE(Near(q, c.point, 1e-12));
        EXPECT_TRUE(Near(u, c.tangent, 1e-12));
    }
}

// The two directions differ for a string of one point. Position from parameter is refused, yet
// still writes the point, while parameter from position succeeds with 0.
TEST(SpatialLineStrings, TooShortStrings)
{
    LocalLineString one({P(1, 2, 3)});
    LocalLineString none({});
    tagGPosition p{};
    tagGUnitVector u{};
    // Starts as ZK_OK because a refusal is expected first; a status left unwritten would then fail
    // the check.
    long st = ZK_OK;
    ZKGetGLineStringGPositionFromPar(&one.record, 0.0, &p, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "one point has no arc length";
    EXPECT_TRUE(Near(p, P(1, 2, 3), 0.0)) << "its point is still given";
    ZKGLineStringPtTan(&one.record, 0.0, &p, &u, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    double t = -1;
    ZKGetGLineStringParFromGPosition(&one.record, &p, &t, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(t, 0.0);
    // No points at all: every query refuses instead of reading past the array.
    tagGPosition a{}, b{};
    ZKGetGLineStringEndPts(&none.record, &a, &b, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKGetGLineStringParFromGPosition(&none.record, &p, &t, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    int seg = 0;
    double d = 0;
    ZKGLineStringMinDistToGPos(&none.record, &p, &seg, &a, &d, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

// The first two points coincide, so t = 0 falls on a segment without direction. The routine does
// not borrow the tangent of the next segment; it reports a status of its own, so a caller can
// still use the point.
TEST(SpatialLineStrings, DegenerateSegmentHasNoTangent)
{
    LocalLineString ls({P(0, 0, 0), P(0, 0, 0), P(1, 0, 0)});
    tagGPosition p{};
    tagGUnitVector u{};
    long st = ZK_OK;
    ZKGLineStringPtTan(&ls.record, 0.0, &p, &u, &st);
    EXPECT_EQ(st, ZK_NO_TANGENT);
    EXPECT_TRUE(Near(p, P(0, 0, 0), 0.0)) << "the point is still written";
}

// Distances are taken in space and feet are clamped to the segment ends. From (2, -1, 0) both legs
// are nearest at the corner, at distance sqrt(2), and the lower segment index wins. The parameter
// adds the legs before the hit: the foot (1, 0.5, 0) gives 1 + 0.5 = 1.5.
TEST(SpatialLineStrings, NearestPointAndParameter)
{
    LocalLineString ls = Corner();
    struct Case {
        tagGPosition p;
        int segment;
        tagGPosition nearest;
        double t;
        const char* why;
    } cases[] = {
        {P(2, 0.5, 0), 1, P(1, 0.5, 0), 1.5, "perpendicular foot on the second segment"},
        {P(0.3, -2, 0), 0, P(0.3, 0, 0), 0.3, "foot on the first segment"},
        {P(-1, -1, 0), 0, P(0, 0, 0), 0.0, "nearest to the first vertex"},
        {P(2, -1, 0), 0, P(1, 0, 0), 1.0, "the corner, outside both segments"},
        {P(1, 3, 5), 1, P(1, 1, 0), 2.0, "the last vertex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        int seg = -1;
        tagGPosition n{};
        double d = 0;
        long st = -1;
        ZKGLineStringMinDistToGPos(&ls.record, &c.p, &seg, &n, &d, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(seg, c.segment);
        EXPECT_TRUE(Near(n, c.nearest, 1e-12));
        EXPECT_NEAR(d, GDistance(c.p, c.nearest), 1e-12);
        double t = -1;
        ZKGetGLineStringParFromGPosition(&ls.record, &c.p, &t, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_NEAR(t, c.t, 1e-12);
        // The parameter leads back to the nearest point.
        tagGPosition back{};
        ZKGetGLineStringGPositionFromPar(&ls.record, t, &back, &st);
        EXPECT_TRUE(Near(back, c.nearest, 1e-9));
    }
}

// Segments of zero length add nothing to the arc length, so the vertices sit at 0, 1, 1, 1 and 2.
// The search has to pass over them without dividing by their length, and the foot (1, 0.5, 0)
// still gives 1.5.
TEST(SpatialLineStrings, RepeatedVerticesKeepTheirParameter)
{
    LocalLineString ls({P(0, 0, 0), P(1, 0, 0), P(1, 0, 0), P(1, 0, 0), P(1, 1, 0)});
    struct Case {
        tagGPosition p;
        double t;
        const char* why;
    } cases[] = {
        {P(1.5, -0.5, 0), 1.0, "nearest to the repeated corner"},
        {P(0.5, -1, 0), 0.5, "foot on the first segment"},
        {P(2, 0.5, 0), 1.5, "foot on the last segment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        double t = -1;
        long st = -1;
        ZKGetGLineStringParFromGPosition(&ls.record, &c.p, &t, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_NEAR(t, c.t, 1e-12);
    }
    LocalLineString point({P(2, 2, 2), P(2, 2, 2)});
    const tagGPosition q = P(0, 0, 0);
    double t = -1;
    long st = ZK_OK;
    // Two equal points are refused, whereas a string of just one point gives parameter 0.
    ZKGetGLineStringParFromGPosition(&point.record, &q, &t, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "every point the same: no segment to measure along";
}

TEST(SpatialLineStrings, TransformPointArray)
{
    const tagGMatrix rot = BuildMatrix(U(0, 1, 0), U(-1, 0, 0), U(0, 0, 1), 0);
    const tagGTransf T = BuildTransf(rot, V(1, 2, 3), 2.0, 1, 0, 0);
    const tagGPosition in[] = {P(1, 0, 0), P(0, 1, 0), P(1, 1, 1)};
    tagGPosition out[3];
    long st = -1;
    ZKGTransArrGPos(&T, 3, in, out, &st);
    ASSERT_EQ(st, ZK_OK);
    for (int i = 0; i < 3; ++i) {
        tagGPosition expect = in[i];
        expect *= T;
        // Zero tolerance ties the array routine to the single-point operator bit for bit, so a
        // change in the order of arithmetic in either one can break this check.
        EXPECT_TRUE(Near(out[i], expect, 0.0));
    }
    // scaling * (p * M) + translation, independently: (1,0,0) -> row 0 of M = (0,1,0).
    EXPECT_TRUE(Near(out[0], P(1, 4, 3), 1e-12));
    // With a count of zero both arrays may be null, so the count has to be considered before the
    // pointers.
    ZKGTransArrGPos(&T, 0, nullptr, nullptr, &st);
    EXPECT_EQ(st, ZK_OK) << "nothing to do for n = 0";
}

class SpatialSelfIntersection : public HeapCheckedTest {};

// Vertices shared by neighbouring segments, or by the first and last segment of a closed string,
// do not count as crossings. Neighbours that overlap do: the second leg of the folded string runs
// back over x from 2 to 1. The bow tie crosses at (1, 1, 0); in the lifted one the same two legs
// pass that spot at z = 0 and z = 1.
TEST_F(SpatialSelfIntersection, Polylines)
{
    struct Case {
        std::vector<tagGPosition> pts;
        int expect;
        const char* why;
    } cases[] = {
        {{P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)}, 0, "open U"},
        {{P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), P(0, 0, 0)}, 0, "closed square: the seam is no crossing"},
        {{P(0, 0, 0), P(2, 2, 0), P(2, 0, 0), P(0, 2, 0)}, 1, "bow tie"},
        {{P(0, 0, 0), P(2, 0, 0), P(1, 0, 0)}, 1, "folds back on itself"},
        {{P(0, 0, 0), P(2, 2, 0), P(2, 0, 1), P(0, 2, 1)}, 0, "the bow tie lifted apart in z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        int result = -1;
        long st = -1;
        ZKArrGPosIsSelfInt(static_cast<int>(c.pts.size()), c.pts.data(), &result, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(result, c.expect);
    }
}

TEST_F(SpatialSelfIntersection, ScratchBeyondHundredPointsIsReleased)
{
    std::vector<tagGPosition> helix;
    // A turn takes about 21 steps of 0.3 radians and rises by about 2.1, so successive turns stay
    // apart and the expected answer is 0.
    for (int i = 0; i < 150; ++i)
        helix.push_back(P(std::cos(0.3 * i), std::sin(0.3 * i), 0.1 * i));
    int result = -1;
    long st = -1;
    const long before = BSHeapOutstanding();
    BSHeapFailAt(1);
    ZKArrGPosIsSelfInt(150, helix.data(), &result, &st);
    // Read before the next line disarms the failure; zero pending means that the armed failure was
    // used up by an allocation inside the call.
    const bool allocated = BSHeapFailPending() == 0;
    BSHeapFailAt(0);
    EXPECT_TRUE(allocated) << "more than 100 points take a heap copy";
    EXPECT_EQ(st, ZK_NO_MEMORY);
    // The same input is run again with the failure disarmed, showing that the refusal came from
    // memory alone and that the copy is released on success too.
    ZKArrGPosIsSelfInt(150, helix.data(), &result, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(BSHeapOutstanding(), before);
    // 100 points stay in local storage: an armed failure is never reached.
    BSHeapFailAt(1);
    ZKArrGPosIsSelfInt(100, helix.data(), &result, &st);
    EXPECT_EQ(BSHeapFailPending(), 1);
    // The failure was never used, so it has to be disarmed here or it would hit a later
    // allocation.
    BSHeapFailAt(0);
    EXPECT_EQ(st, ZK_OK);
}

}  // namespace
