// Breaks of projections and revolutions into bounded pieces: counts per curve kind, the kind of
// each piece, pieces that lie on the source surface, status 10 with the pieces kept when
// degenerate segments are dropped, and every allocation failure releasing all that was made.
#include "spatial_test_support.h"

#include "heap_fixture.h"

#include <vector>

using namespace spacekit_test;

namespace {

class SurfaceBreaks : public HeapCheckedTest {};

// Releases what the records hold before the array, because the records are reached through the
// array that ZKFree then gives back. With n = 0 the loop is skipped and only ZKFree runs.
void FreePieces(int n, GTypedSurface* pieces)
{
    long st = -1;
    for (int i = 0; i < n; ++i)
        ZKGTypedSurfaceFreeMem(&pieces[i], &st);
    ZKFree(pieces);
}

// Keeps the pieces in order, so one vector comparison checks their number, kinds and sequence
// together. n = 0 gives an empty vector.
std::vector<unsigned char> Types(int n, const GTypedSurface* pieces)
{
    std::vector<unsigned char> t;
    for (int i = 0; i < n; ++i)
        t.push_back(pieces[i].type);
    return t;
}

}  // namespace

TEST_F(SurfaceBreaks, ProjectionOfALineStringGivesOnePlanePerSegment)
{
    LocalLineString ls({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(2, 1, 0), P(2, 3, 0)});
    GTypedCurve tc{&ls.record, GEOM_LINESTRING};
    GProjection pr{V(0, 0, 2), &tc, 0, 1, 0};
    // n and st start at -1, so a break that returned without writing them would fail the checks
    // below.
    int n = -1;
    GTypedSurface* pieces = nullptr;
    long st = -1;
    ZKProjectionBreak(&pr, &n, &pieces, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(Types(n, pieces), std::vector<unsigned char>(4, GEOM_PLANE));
    // Each plane holds its segment's sweep: both ends of the segment, raised by projVec.
    for (int i = 0; i < n; ++i) {
        const GPlane& pl = *static_cast<const GPlane*>(pieces[i].pRecord);
        // Three points that are not on one line fix the plane. For piece 0 they are (0,0,0),
        // (1,0,0) and (0,0,2), the last being the segment's start raised by projVec, since the
        // base points have z = 0.
        for (const tagGPosition& q : {ls.points[i], ls.points[i + 1], P(ls.points[i].x, ls.points[i].y, 2)}) {
            double u = 0, v = 0;
            tagGPosition back{};
            // The point goes to plane parameters and back. The evaluated point lies in the plane,
            // so a q off the plane could not come back equal to itself.
            ZKPlaneParFromPosition(&pl, &q, &u, &v, &st);
            ZKPlanePointOutwardNorm(&pl, u, v, 0, &back, nullptr, &st);
            EXPECT_TRUE(Near(back, q, 1e-12)) << "piece " << i;
        }
    }
    FreePieces(n, pieces);

    LocalLineString one({P(0, 0, 0)});
    GTypedCurve single{&one.record, GEOM_LINESTRING};
    pr.pCurve = &single;
    // n and pieces still hold the count and the released array of the first break, so the checks
    // below also show that a refused call resets both.
    ZKProjectionBreak(&pr, &n, &pieces, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "a single point gives no piece";
    EXPECT_EQ(n, 0);
    EXPECT_EQ(pieces, nullptr);
}

TEST_F(SurfaceBreaks, ProjectionOfConicsAndComplexStrings)
{
    GEllipse circle = MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0);
    GTypedCurve tc{&circle, GEOM_ELLIPSE};
    GProjection pr{V(0, 0, 3), &tc, 0, 1, 0};
    int n = -1;
    GTypedSurface* pieces = nullptr;
    long st = -1;
    ZKProjectionBreak(&pr, &n, &pieces, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(Types(n, pieces), std::vector<unsigned char>({GEOM_CONE}));
    FreePieces(n, pieces);
    // The direction now leans away from the circle's normal. The swept surface is no longer a
    // right circular cylinder, so the piece stays a projection instead of becoming a cone.
    pr.projVec = V(1, 0, 3);
    ZKProjectionBreak(&pr, &n, &pieces, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(Types(n, pieces), std::vector<unsigned char>({GEOM_PROJECTION}));
    const GProjection& piece = *static_cast<const GProjection*>(pieces[0].pRecord);
    // FreePieces releases the piece's curve. If the piece shared pCurve, that would be tc, which
    // lives on this test's stack.
    EXPECT_NE(piece.pCurve, pr.pCurve) << "the piece owns a copy";
    EXPECT_EQ(piece.cappedWPlanes, 0);
    FreePieces(n, pieces);

    // An arc and a three-point line string: three pieces.
    const unsigned char types[2] = {GEOM_ARC, GEOM_LINESTRING};
    // One count serves two members: the line string needs a number of points, the arc does not.
    const unsigned long counts[1] = {3};
    GComplexString cs{};
    ZKComplexStringAlloc(2, types, counts, nullptr, nullptr, &cs, &st);
    ASSERT_EQ(st, ZK_OK);
    *static_cast<GArc*>(cs.pCurves[0].pRecord) = MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1, 0, kPi / 2);
    GLineString& member = *static_cast<GLineString*>(cs.pCurves[1].pRecord);
    // The string starts where the arc ends: a quarter turn of radius 1 from (1,0,0) about +z
    // arrives at (0,1,0).
    member.pPoints[0] = P(0, 1, 0);
    member.pPoints[1] = P(-1, 1, 0);
    member.pPoints[2] = P(-1, 0, 0);
    GTypedCurve whole{&cs, GEOM_COMPLEXSTRING};
    pr.pCurve = &whole;
    pr.projVec = V(0, 0, 1);
    ZKProjectionBreak(&pr, &n, &pieces, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(Types(n, pieces), std::vector<unsigned char>({GEOM_CONE, GEOM_PLANE, GEOM_PLANE}));
    FreePieces(n, pieces);

    ForEachAllocationFailure(
        [&] {
            int k = -1;
            GTypedSurface* made = nullptr;
            long s = -1;
            ZKProjectionBreak(&pr, &k, &made, &s);
            // A run that succeeds must release its pieces here, or the heap count compared after
            // the run would include them.
            if (s == ZK_OK) {
                FreePieces(k, made);
                return;
            }
            EXPECT_EQ(k, 0) << "a failed break counts nothing";
            EXPECT_EQ(made, nullptr);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
    // Released last, because pr reaches cs through whole during all the failure runs.
    ZKGComplexStringFreeMem(&cs, &st);
}

TEST_F(SurfaceBreaks, ProjectionAlongTheLineItselfFails)
{
    GLine line{P(0, 0, 0), U(1, 0, 0), 0, 1};
    GTypedCurve tc{&line, GEOM_LINE};
    // The direction (2,0,0) is parallel to the line, so the sweep has no width. The projection is
    // refused outright here, whereas a revolution that loses its sole segment reports
    // ZK_PIECES_DROPPED.
    GProjection pr{V(2, 0, 0), &tc, 0, 0, 0};
    int n = -1;
    GTypedSurface* pieces = nullptr;
    long st = -1;
    ZKProjectionBreak(&pr, &n, &pieces, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(pieces, nullptr);
}

TEST_F(SurfaceBreaks, RevolutionDropsSegmentsOnOrAcrossTheAxis)
{
    // First segment along the axis, second out from it at right angles: one disc, status 10.
    LocalLineString ls({P(0, 0, 2), P(0, 0, 0), P(3, 0, 0)});
    GTypedCurve tc{&ls.record, GEOM_LINESTRING};
    GRevolution rv{P(0, 0, 0), U(0, 0, 1), kPi, &tc, 0, 1, 0};
    int n = -1;
    GTypedSurface* pieces = nullptr;
    long st = -1;
    ZKRevolutionBreak(&rv, &n, &pieces, &st);
    // Not a failure: the remaining piece belongs to the caller and has to be freed. It is the half
    // disc of radius 3 in the plane z = 0.
    EXPECT_EQ(st, ZK_PIECES_DROPPED);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(pieces[0].type, GEOM_PLANE);
    FreePieces(n, pieces);

    // Runs from (-1,0,1) to (1,0,1) and meets the axis at (0,0,1), inside the segment. Nothing is
    // left after the drop, so the count is 0 and the array null.
    GLine crossing{P(-1, 0, 1), U(1, 0, 0), 0, 2};
    GTypedCurve across{&crossing, GEOM_LINE};
    rv.pCurve = &across;
    ZKRevolutionBreak(&rv, &n, &pieces, &st);
    EXPECT_EQ(st, ZK_PIECES_DROPPED);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(pieces, nullptr);

    // In the skew case the point at height t lies at a distance from the axis whose square is 1 +
    // t * t, so the radius does not grow linearly and no cone fits.
    struct Case {
        GLine line;
        unsigned char type;
        const char* why;
    } cases[] = {{GLine{P(0, 0, 0), U(1, 0, 1), 0, 2}, GEOM_CONE, "an end on the axis: a cone with its apex there"},
                 {GLine{P(2, 0, 0), U(0, 0, 1), 0, 2}, GEOM_CONE, "parallel to the axis: a cylinder"},
                 {GLine{P(1, 0, 0), U(0, 1, 1), 0, 2}, GEOM_REVOLUTION, "skew to the axis: kept whole"}};
    for (const Case& c : cases) {
        GTypedCurve one{const_cast<GLine*>(&c.line), GEOM_LINE};
        rv.pCurve = &one;
        ZKRevolutionBreak(&rv, &n, &pieces, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        // Stops the test before pieces[0] is read from an empty result.
        ASSERT_EQ(n, 1) << c.why;
        EXPECT_EQ(pieces[0].type, c.type) << c.why;
        FreePieces(n, pieces);
    }
}

TEST_F(SurfaceBreaks, RevolutionOfAnArcIsOnePieceOfItsOwn)
{
    // From (4,0,0) over (3,0,1) to (2,0,0), in a plane with the axis but never touching it. The
    // result is part of a torus, yet the break keeps it as a revolution.
    GArc arc = MakeArc(P(3, 0, 0), U(0, -1, 0), V(1, 0, 0), 1.0, 0, kPi);
    GTypedCurve tc{&arc, GEOM_ARC};
    GRevolution rv{P(0, 0, 0), U(0, 0, 1), 2 * kPi, &tc, 1, 1, 1};
    int n = -1;
    GTypedSurface* pieces = nullptr;
    long st = -1;
    ZKRevolutionBreak(&rv, &n, &pieces, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(n, 1);
    ASSERT_EQ(pieces[0].type, GEOM_REVOLUTION);
    const GRevolution& piece = *static_cast<const GRevolution*>(pieces[0].pRecord);
    // All three flags of the source are 1. The piece loses the caps but keeps the reversed normal,
    // and its sweep angle must be copied exactly, as EXPECT_EQ allows no tolerance.
    EXPECT_EQ(piece.cappedWPlanes, 0);
    EXPECT_EQ(piece.isRevNormal, 1);
    EXPECT_EQ(piece.sweepAngle, 2 * kPi);
    FreePieces(n, pieces);

    // A slanted segment and one parallel to the axis give two pieces, so a failure while making
    // the second has to release the first. Neither touches the axis, so a full run ends in ZK_OK
    // and takes the freeing branch below.
    LocalLineString ls({P(1, 0, 0), P(2, 0, 1), P(2, 0, 3)});
    GTypedCurve lsc{&ls.record, GEOM_LINESTRING};
    rv.pCurve = &lsc;
    ForEachAllocationFailure(
        [&] {
            int k = -1;
            GTypedSurface* made = nullptr;
            long s = -1;
            ZKRevolutionBreak(&rv, &k, &made, &s);
            if (s == ZK_OK) {
                FreePieces(k, made);
                return;
            }
            EXPECT_EQ(k, 0);
            EXPECT_EQ(made, nullptr);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
}
