// Allocation, copies and release of the spatial records: what each call allocates, that a
// failure at any allocation leaves a record its FreeMem releases completely, and the cases the
// families treat specially (entry 0 of mesh arrays, ranges only for uvRange 2 and 3, a ruled
// surface missing a curve).
#include "heap_fixture.h"
#include "spatial_test_support.h"

#include <cstring>
#include <vector>

using namespace spacekit_test;

namespace {

class SpatialMemory : public HeapCheckedTest {};

// A complex string of a line, a line string of 3 points, an arc and a rational B-spline.
void MakeMixedString(GComplexString& cs, long* status)
{
    // Counts are used up in order by the members that need one: 3 goes to the line string and 5 to
    // the B-spline, whose order 4 then gives 5 + 4 = 9 knots. The line and the arc take nothing.
    const unsigned char types[] = {GEOM_LINE, GEOM_LINESTRING, GEOM_ARC, GEOM_BSPCURVE};
    const unsigned long counts[] = {3, 5};
    const unsigned char orders[] = {4};
    const std::int32_t rationals[] = {1};
    ZKComplexStringAlloc(4, types, counts, orders, rationals, &cs, status);
}

TEST_F(SpatialMemory, LineStringAllocAndFree)
{
    GLineString ls{};
    long st = -1;
    ZKGLineStringAllocMem(7, &ls, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(ls.numPoints, 7u);
    ASSERT_NE(ls.pPoints, nullptr);
    ZKGLineStringFreeMem(&ls, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(ls.pPoints, nullptr);
    // The count is cleared together with the pointer, so a released record does not claim points
    // it no longer has.
    EXPECT_EQ(ls.numPoints, 0u);
    // Nothing to release: the count stays as it was.
    ls.numPoints = 3;
    ZKGLineStringFreeMem(&ls, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(ls.numPoints, 3u);
}

TEST_F(SpatialMemory, LineStringAllocFailureIsStatus6)
{
    GLineString ls{};
    long st = ZK_OK;
    // Makes the very first allocation fail. The setting is reset to 0 straight after the call so
    // that nothing later in the test is affected.
    BSHeapFailAt(1);
    ZKGLineStringAllocMem(4, &ls, &st);
    BSHeapFailAt(0);
    EXPECT_EQ(st, ZK_NO_MEMORY);
    EXPECT_EQ(ls.pPoints, nullptr);
    // The count is stored even though the array was not obtained, so numPoints alone is no proof
    // of storage; pPoints has to be tested.
    EXPECT_EQ(ls.numPoints, 4u);
}

TEST_F(SpatialMemory, BspCurveAllocSetsCountsAndPointers)
{
    struct Case {
        unsigned long poles;
        unsigned char order;
        long rational;
        bool weights;
        const char* why;
    } cases[] = {
        {4, 4, 0, false, "non-rational: no weights"},
        {9, 3, 1, true, "rational: weights"},
        {5, 2, 7, true, "any non-zero rational flag asks for weights and stores 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GBspCurve b;
        std::memset(&b, 0xAB, sizeof b);  // garbage in every pointer
        long st = -1;
        ZKGBspCurveAllocMem(c.poles, c.order, c.rational, &b, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(b.numPoles, c.poles);
        // Knots follow from poles plus order: 4 + 4 = 8, 9 + 3 = 12 and 5 + 2 = 7 for the three
        // cases.
        EXPECT_EQ(b.numKnots, c.poles + c.order);
        EXPECT_EQ(b.order, c.order);
        EXPECT_EQ(b.rational, c.weights ? 1 : 0);
        EXPECT_EQ(b.pWeights != nullptr, c.weights);
        // The record began as garbage, so null here means the allocator cleared the pointer
        // itself. FreeMem depends on that, as it would otherwise follow a random address.
        EXPECT_EQ(b.pCurve, nullptr);
        ZKGBspCurveFreeMem(&b, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(b.numPoles, 0u);
        EXPECT_EQ(b.numKnots, 0u);
    }
}

// Every allocation of an allocating call failed in turn: the call's own status, and the record
// as left released by its FreeMem with nothing outstanding.
TEST_F(SpatialMemory, BspCurveAllocFailsWithStatus1AndReleasesCleanly)
{
    GBspCurve b;
    long calls = ForEachAllocationFailure(
        [&] {
            // Refilled on each run, so whichever allocation fails, the pointers not yet reached
            // must have been cleared by the call and not by an earlier run.
            std::memset(&b, 0xCD, sizeof b);
            long st = ZK_OK;
            ZKGBspCurveAllocMem(6, 4, 1, &b, &st);
            if (st == ZK_OK) {
                ZKGBspCurveFreeMem(&b, &st);
                return;
            }
            // A B-spline reports a failed allocation with another status than a line string does,
            // which is why the tests on mixed strings accept either.
            EXPECT_EQ(st, ZK_LIBRARY_ERROR);
            ZKGBspCurveFreeMem(&b, &st);
            EXPECT_EQ(st, ZK_OK);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
    // One allocation each for 6 poles, 6 + 4 = 10 knots and 6 weights. An extra or merged
    // allocation in the library changes this number.
    EXPECT_EQ(calls, 3);
}

TEST_F(SpatialMemory, ComplexStringAllocTakesArrayEntriesOnlyForSizedMembers)
{
    GComplexString cs{};
    long st = -1;
    // 27, 15, 4: counts[0] and counts[1], orders[0], rationals[0]; the ellipse takes none.
    const unsigned char types[] = {GEOM_BSPCURVE, GEOM_ELLIPSE, GEOM_LINESTRING};
    const unsigned long counts[] = {6, 11};
    const unsigned char orders[] = {3};
    const std::int32_t rationals[] = {1};
    ZKComplexStringAlloc(3, types, counts, orders, rationals, &cs, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(cs.numCurves, 3u);
    const GBspCurve* b = static_cast<const GBspCurve*>(cs.pCurves[0].pRecord);
    EXPECT_EQ(b->numPoles, 6u);
    EXPECT_EQ(b->order, 3);
    EXPECT_NE(b->pWeights, nullptr);
    EXPECT_EQ(cs.pCurves[1].type, GEOM_ELLIPSE);
    // The third member takes the second count, 11. Reading the counts by member index would run
    // past the end of the two-entry array.
    EXPECT_EQ(static_cast<const GLineString*>(cs.pCurves[2].pRecord)->numPoints, 11u);
    ZKGComplexStringFreeMem(&cs, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(cs.pCurves, nullptr);
}

TEST_F(SpatialMemory, ComplexStringAllocRefusesNestedStringAndFreesItself)
{
    GComplexString cs{};
    long st = ZK_OK;
    // The line comes first on purpose: it is valid, so the call may already hold storage when it
    // meets the nested string and has to give that back. Neither type uses a size, so the arrays
    // can be null.
    const unsigned char types[] = {GEOM_LINE, GEOM_COMPLEXSTRING};
    ZKComplexStringAlloc(2, types, nullptr, nullptr, nullptr, &cs, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(cs.pCurves, nullptr);
    EXPECT_EQ(cs.numCurves, 0u);
}

TEST_F(SpatialMemory, ComplexStringAllocFailureFreesEverything)
{
    ForEachAllocationFailure(
        [&] {
            GComplexString cs{};
            long st = ZK_OK;
            MakeMixedString(cs, &st);
            if (st == ZK_OK) {
                ZKGComplexStringFreeMem(&cs, &st);
                return;
            }
            EXPECT_TRUE(st == ZK_NO_MEMORY || st == ZK_LIBRARY_ERROR) << st;
            // The allocator cleans up after itself on failure, so no FreeMem follows here. The
            // copy functions differ: they leave a partial record for the caller to release.
            EXPECT_EQ(cs.pCurves, nullptr);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
}

TEST_F(SpatialMemory, ComplexStringCopyWithAllocFailureLeavesReleasableString)
{
    GComplexString src{};
    long st = ZK_OK;
    MakeMixedString(src, &st);
    ASSERT_EQ(st, ZK_OK);
    // Member 3 is the rational B-spline made by MakeMixedString. Its weights become 1 to 5, so the
    // value expected at index 2 of the copy is 1.0 + 2 = 3.0.
    GBspCurve* b = static_cast<GBspCurve*>(src.pCurves[3].pRecord);
    for (std::uint32_t i = 0; i < b->numPoles; ++i)
        b->pWeights[i] = 1.0 + i;
    long calls = ForEachAllocationFailure(
        [&] {
            GComplexString dst{};
            long s = ZK_OK;
            ZKGComplexStringCopy(&src, &dst, &s);
            if (s == ZK_OK) {
                const GBspCurve* c = static_cast<const GBspCurve*>(dst.pCurves[3].pRecord);
                EXPECT_EQ(c->pWeights[2], 3.0);
                EXPECT_NE(c->pWeights, b->pWeights);
            } else {
                EXPECT_TRUE(s == ZK_NO_MEMORY || s == ZK_LIBRARY_ERROR) << s;
            }
            long f = -1;
            // Runs after success and failure alike, and must report ZK_OK both times: a partly
            // filled string is a valid argument for its FreeMem.
            ZKGComplexStringFreeMem(&dst, &f);
            EXPECT_EQ(f, ZK_OK);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
    // Four member blocks are needed besides the member array and the members' own arrays, so four
    // or fewer allocations would mean that something was shared or left out.
    EXPECT_GT(calls, 4);
    ZKGComplexStringFreeMem(&src, &st);
}

TEST_F(SpatialMemory, BspCurveCopyChecksBeforeWriting)
{
    GBspCurve src{};
    // The two curves agree in poles and order and differ only in the weights, so the missing
    // weight array is the one reason to refuse.
    FillBsp(src, 5, 3, true);
    GBspCurve dst{};
    FillBsp(dst, 5, 3, false);
    const tagGPosition before = dst.pPoles[1];
    long st = ZK_OK;
    ZKGBspCurveCopy(&src, &dst, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "a rational source needs weights in the destination";
    // With a tolerance of zero this is an exact comparison. The refusal has to come before the
    // first write, or the destination would be left with a mixture of both curves.
    EXPECT_TRUE(Near(dst.pPoles[1], before, 0.0));
    // A flag set to rational beside a null pWeights would send the next reader of this curve
    // through a null pointer.
    EXPECT_EQ(dst.rational, 0);
    ZKGBspCurveFreeMem(&src, &st);
    ZKGBspCurveFreeMem(&dst, &st);
}

TEST_F(SpatialMemory, BspCurveCopyWithAllocCarriesItsSourceCurve)
{
    GBspCurve src{};
    FillBsp(src, 4, 4, false);
    long st = ZK_OK;
    // Allocated separately through ZKAlloc because the B-spline owns the wrapper as well as its
    // payload, and FreeMem on src gives both back at the end.
    src.pCurve = static_cast<GTypedCurve*>(ZKAlloc(sizeof(GTypedCurve)));
    ZKGTypedCurveAllocMem(GEOM_LINESTRING, 2, 0, 0, src.pCurve, &st);
    ASSERT_EQ(st, ZK_OK);
    GLineString* ls = static_cast<GLineString*>(src.pCurve->pRecord);
    ls->pPoints[0] = P(1, 2, 3);
    ls->pPoints[1] = P(4, 5, 6);
    ForEachAllocationFailure(
        [&] {
            GBspCurve dst{};
            long s = ZK_OK;
            ZKGBspCurveCopyWithAlloc(&src, &dst, &s);
            if (s == ZK_OK) {
                ASSERT_NE(dst.pCurve, nullptr);
                const GLineString* c = static_cast<const GLineString*>(dst.pCurve->pRecord);
                EXPECT_TRUE(Near(c->pPoints[1], P(4, 5, 6), 0.0));
                EXPECT_TRUE(Near(dst.pPoles[3], src.pPoles[3], 0.0));
            }
            long f = -1;
            ZKGBspCurveFreeMem(&dst, &f);
            // However far the copy got with the attached curve, the release must accept the
            // result.
            EXPECT_EQ(f, ZK_OK);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
    ZKGBspCurveFreeMem(&src, &st);
    EXPECT_EQ(src.pCurve, nullptr);
}

TEST_F(SpatialMemory, PolyMeshArraysAreIndexedFromOne)
{
    GPolyMesh a{};
    long st = -1;
    // As the checks below show, the arguments after the point count ask for normals, leave out pU,
    // ask for pV and give one facet.
    ZKPolyMeshAllocMem(3, 1, 0, 1, 1, &a, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NE(a.pNormals, nullptr);
    EXPECT_EQ(a.pU, nullptr);
    EXPECT_NE(a.pV, nullptr);
    // Runs up to and including 3, so the arrays must have room for numPoints + 1 entries, the
    // first of them unused.
    for (int i = 1; i <= 3; ++i) {
        a.pPoints[i] = P(i, 0, 0);
        a.pNormals[i] = V(0, 0, i);
        a.pV[i] = 0.5 * i;
    }
    const std::int32_t facet[] = {1, 2, 3, 1};
    // Facet entries start at 0, four to a facet; only the per-point arrays skip their first slot.
    std::copy(facet, facet + 4, a.pFacets);

    GPolyMesh b{};
    ZKPolyMeshAllocMem(3, 1, 0, 1, 1, &b, &st);
    ASSERT_EQ(st, ZK_OK);
    const tagGPosition sentinel = P(-7, -7, -7);
    // Marks slot 0 of the destination with values the source does not have, so a copy that started
    // one entry too early would be seen.
    b.pPoints[0] = sentinel;
    b.pV[0] = -9.0;
    ZKGPolyMeshCopy(&a, &b, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(b.pPoints[0], sentinel, 0.0)) << "entry 0 is never written";
    EXPECT_EQ(b.pV[0], -9.0);
    EXPECT_TRUE(Near(b.pPoints[3], P(3, 0, 0), 0.0));
    // Written as 0.5 * 2 in the loop above.
    EXPECT_EQ(b.pV[2], 1.0);
    EXPECT_EQ(b.pFacets[2], 3);

    ForEachAllocationFailure(
        [&] {
            GPolyMesh c{};
            long s = ZK_OK;
            ZKGPolyMeshCopyWithAlloc(&a, &c, &s);
            if (s != ZK_OK) {
                // Only one status is accepted here, unlike for strings and B-splines.
                EXPECT_EQ(s, ZK_NO_MEMORY);
            } else {
                EXPECT_TRUE(Near(c.pNormals[2], V(0, 0, 2), 0.0));
            }
            // Called after both outcomes, so a mesh whose copy stopped part-way has to be
            // releasable too.
            ZKPolyMeshFreeMem(&c, &s);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
    ZKPolyMeshFreeMem(&a, &st);
    ZKPolyMeshFreeMem(&b, &st);
    EXPECT_EQ(a.numPoints, 0u);
    EXPECT_EQ(a.nFacets, 0);
}

TEST_F(SpatialMemory, AnalyticSurfaceCopiesRangeOnlyWhenItBounds)
{
    struct Case {
        unsigned char uvRange;
        bool copied;
        const char* why;
    } cases[] = {
        {UV_RANGE_NONE, false, "unbounded: range untouched"},
        {UV_RANGE_BOUNDARIES, false, "bounded by loops: range untouched"},
        {UV_RANGE_PARAMETERS, true, "bounded by the range"},
        {UV_RANGE_BOTH, true, "bounded by both"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GCone src{};
        src.ellipse = MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0);
        src.sineAngle = 0.0;
        src.cosineAngle = 1.0;
        src.uvRange = c.uvRange;
        src.uMin = 1;
        src.vMin = 2;
        src.uMax = 3;
        src.vMax = 4;
        GCone dst{};
        // A value no source limit has, so an untouched limit can be told from a copied one.
        dst.uMin = dst.vMin = dst.uMax = dst.vMax = -5;
        long st = -1;
        ZKGConeCopy(&src, &dst, &st);
        ASSERT_EQ(st, ZK_OK);
        // The mode is copied in all four cases; only the limits depend on it.
        EXPECT_EQ(dst.uvRange, c.uvRange);
        // vMax stands for all four limits: 4 if the range was copied, still -5 if it was left
        // alone.
        EXPECT_EQ(dst.vMax, c.copied ? 4.0 : -5.0);
    }
}

TEST_F(SpatialMemory, ConeCopyWithoutLoopsKeepsDestinationArrayCountedZero)
{
    GComplexString loop{};
    long st = ZK_OK;
    const unsigned char types[] = {GEOM_ELLIPSE};
    ZKComplexStringAlloc(1, types, nullptr, nullptr, nullptr, &loop, &st);
    ASSERT_EQ(st, ZK_OK);
    GCone dst{};
    // Builds loop storage in the destination after the shape of the given string. The string keeps
    // its own storage and is released separately at the end.
    ZKBoundariesAllocFrmComplexStrings(1, &loop, &dst.boundaries, &st);
    ASSERT_EQ(st, ZK_OK);
    // Set to one by hand, so the zero found after the copy can only have come from the copy.
    dst.boundaries.numBoundaries = 1;
    GCone src{};
    // The source is all zero and has no loops. The copy takes over that count but does not free
    // what the destination holds, since copying into existing storage leaves allocation to the
    // caller.
    ZKGConeCopy(&src, &dst, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_NE(dst.boundaries.pBoundaries, nullptr);
    EXPECT_EQ(dst.boundaries.numBoundaries, 0u);
    // The storage is kept whole for a later copy into it: counted again, FreeMem releases it.
    EXPECT_NE(dst.boundaries.pBoundaries[0].pCurves, nullptr);
    dst.boundaries.numBoundaries = 1;
    ZKGConeFreeMem(&dst, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(dst.boundaries.pBoundaries, nullptr);
    ZKGComplexStringFreeMem(&loop, &st);
}

TEST_F(SpatialMemory, RuledFreeMemWithMissingCurveReportsButLeavesNothing)
{
    GRuled* r = static_cast<GRuled*>(ZKAlloc(sizeof(GRuled)));
    std::memset(r, 0, sizeof *r);
    long st = ZK_OK;
    r->pBaseCurve = static_cast<GTypedCurve*>(ZKAlloc(sizeof(GTypedCurve)));
    ZKGTypedCurveAllocMem(GEOM_LINESTRING, 4, 0, 0, r->pBaseCurve, &st);
    ASSERT_EQ(st, ZK_OK);
    // A surface is attached as well, so the test shows that the missing top curve does not stop
    // the release of the parts that are there.
    r->pSurface = static_cast<GBspSurface*>(ZKAlloc(sizeof(GBspSurface)));
    ZKGBspSurfaceAllocMem(3, 3, 2, 2, 0, r->pSurface, &st);
    ASSERT_EQ(st, ZK_OK);
    ZKGRuledFreeAll(r, &st);
    // An error status does not mean that nothing happened: the contents are released and their
    // pointers cleared, and only the record itself is kept.
    EXPECT_EQ(st, ZK_INVALID_ARG) << "the top curve is missing";
    EXPECT_EQ(r->pSurface, nullptr);
    EXPECT_EQ(r->pBaseCurve, nullptr);
    // FreeAll refused: the record is still the caller's.
    ZKFree(r);
}

TEST_F(SpatialMemory, ProjectionFreeAllWithoutCurveKeepsTheRecord)
{
    GProjection* p = static_cast<GProjection*>(ZKAlloc(sizeof(GProjection)));
    std::memset(p, 0, sizeof *p);
    long st = ZK_OK;
    ZKGProjectionFreeAll(p, &st);
    // The refusal leaves the block allocated, so the test frees it itself.
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKFree(p);
    ZKGProjectionFreeAll(nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST_F(SpatialMemory, TypedSurfaceCopyWithAllocOfEveryKindRoundTrips)
{
    // A ruled surface of two line members with a B-spline surface attached: the deepest nesting.
    GTypedSurface src{};
    long st = ZK_OK;
    // The wrapper's allocator supplies just the ruled block here; both curves and the attached
    // surface are hung in by hand below, each in storage of its own that the record then owns.
    ZKGTypedSurfaceAllocMem(GEOM_RULED, 0, 0, 0, 0, 0, &src, &st);
    ASSERT_EQ(st, ZK_OK);
    GRuled* r = static_cast<GRuled*>(src.pRecord);
    r->pBaseCurve = static_cast<GTypedCurve*>(ZKAlloc(sizeof(GTypedCurve)));
    r->pTopCurve = static_cast<GTypedCurve*>(ZKAlloc(sizeof(GTypedCurve)));
    ZKGTypedCurveAllocMem(GEOM_LINE, 0, 0, 0, r->pBaseCurve, &st);
    // The top curve is a B-spline with 3 poles and order 2, hence 3 + 2 = 5 knots, without
    // weights.
    ZKGTypedCurveAllocMem(GEOM_BSPCURVE, 3, 2, 0, r->pTopCurve, &st);
    ASSERT_EQ(st, ZK_OK);
    static_cast<GLine*>(r->pBaseCurve->pRecord)->end = 2.5;
    r->pSurface = static_cast<GBspSurface*>(ZKAlloc(sizeof(GBspSurface)));
    ZKGBspSurfaceAllocMem(2, 3, 2, 2, 1, r->pSurface, &st);
    ASSERT_EQ(st, ZK_OK);
    // A grid of 2 by 3 poles has 6 weights, so index 5 is the last one and a copy that stops short
    // would miss it.
    r->pSurface->pWeights[5] = 0.75;
    // The limits count only in a mode that bounds by parameters; without it, uMax would not be
    // expected in the copy.
    r->pSurface->uvRange = UV_RANGE_PARAMETERS;
    r->pSurface->uMax = 9.0;
    ForEachAllocationFailure(
        [&] {
            GTypedSurface dst{};
            long s = ZK_OK;
            ZKGTypedSurfaceCopyWithAlloc(&src, &dst, &s);
            if (s == ZK_OK) {
                const GRuled* q = static_cast<const GRuled*>(dst.pRecord);
                EXPECT_EQ(static_cast<const GLine*>(q->pBaseCurve->pRecord)->end, 2.5);
                EXPECT_EQ(q->pSurface->pWeights[5], 0.75);
                EXPECT_EQ(q->pSurface->uMax, 9.0);
            } else {
                EXPECT_TRUE(s == ZK_NO_MEMORY || s == ZK_LIBRARY_ERROR) << s;
            }
            long f = -1;
            ZKGTypedSurfaceFreeMem(&dst, &f);
            // Must hold at each depth of failure, from a missing curve to a half-filled attached
            // surface.
            EXPECT_EQ(f, ZK_OK);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
    ZKGTypedSurfaceFreeMem(&src, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(src.pRecord, nullptr);
}

TEST_F(SpatialMemory, TypedSurfaceCopyWithAllocOfUnknownTypeLeavesBlock)
{
    GTypedSurface src{};
    long st = ZK_OK;
    ZKGTypedSurfaceAllocMem(GEOM_PLANE, 0, 0, 0, 0, 0, &src, &st);
    // Changed after the allocation, so the source has a real block but a kind the copy does not
    // know.
    src.type = 99;
    GTypedSurface dst{};
    ZKGTypedSurfaceCopyWithAlloc(&src, &dst, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    // The block is allocated before the type is refused and stays attached, so the caller has to
    // release the destination even after ZK_INVALID_ARG.
    ASSERT_NE(dst.pRecord, nullptr);
    ZKGTypedSurfaceFreeMem(&dst, &st);
    EXPECT_EQ(dst.pRecord, nullptr);
    ZKGTypedSurfaceFreeMem(&src, &st);
}

TEST_F(SpatialMemory, ComplexStringCopyCarriesNestedSourceCurveAndString)
{
    // A B-spline member with its source ellipse and a member that is itself a string: storage
    // shaped only by counts and orders has room for neither.
    GComplexString src{};
    long st = ZK_OK;
    const unsigned char types[] = {GEOM_LINE, GEOM_BSPCURVE};
    const unsigned long counts[] = {4};
    const unsigned char orders[] = {3};
    const std::int32_t rationals[] = {0};
    ZKComplexStringAlloc(2, types, counts, orders, rationals, &src, &st);
    ASSERT_EQ(st, ZK_OK);
    GBspCurve* b = static_cast<GBspCurve*>(src.pCurves[1].pRecord);
    // The source ellipse hangs below the B-spline in a wrapper of its own, which the sizes passed
    // to ZKComplexStringAlloc cannot describe.
    b->pCurve = static_cast<GTypedCurve*>(ZKAlloc(sizeof(GTypedCurve)));
    ZKGTypedCurveAllocMem(GEOM_ELLIPSE, 0, 0, 0, b->pCurve, &st);
    static_cast<GEllipse*>(b->pCurve->pRecord)->minorMajorRatio = 0.5;
    GComplexString outer{};
    // The arc is only a placeholder: ZKComplexStringAlloc refuses a nested string, so the outer
    // string is built with a simple member that is replaced by hand.
    const unsigned char one[] = {GEOM_ARC};
    ZKComplexStringAlloc(1, one, nullptr, nullptr, nullptr, &outer, &st);
    ASSERT_EQ(st, ZK_OK);
    // The outer string's single member becomes the two-member string.
    ZKFree(outer.pCurves[0].pRecord);
    outer.pCurves[0].type = GEOM_COMPLEXSTRING;
    // The new block has the library's common curve block size, not the size of GComplexString. The
    // assignment that follows moves src into it, and from then on outer owns everything src points
    // to.
    outer.pCurves[0].pRecord = ZKAlloc(ZK_CURVE_BLOCK_SIZE);
    *static_cast<GComplexString*>(outer.pCurves[0].pRecord) = src;
    long calls = ForEachAllocationFailure(
        [&] {
            GComplexString dst{};
            long s = ZK_OK;
            ZKGComplexStringCopy(&outer, &dst, &s);
            if (s == ZK_OK) {
                const GComplexString* inner = static_cast<const GComplexString*>(dst.pCurves[0].pRecord);
                EXPECT_EQ(dst.pCurves[0].type, GEOM_COMPLEXSTRING);
                ASSERT_EQ(inner->numCurves, 2u);
                const GBspCurve* c = static_cast<const GBspCurve*>(inner->pCurves[1].pRecord);
                ASSERT_NE(c->pCurve, nullptr);
                // The attached ellipse must be duplicated too; a shared wrapper would be freed
                // twice.
                EXPECT_NE(c->pCurve, b->pCurve);
                EXPECT_EQ(static_cast<const GEllipse*>(c->pCurve->pRecord)->minorMajorRatio, 0.5);
            } else {
                EXPECT_TRUE(s == ZK_NO_MEMORY || s == ZK_LIBRARY_ERROR) << s;
            }
            long f = -1;
            ZKGComplexStringFreeMem(&dst, &f);
            EXPECT_EQ(f, ZK_OK);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
    // The copy holds two member arrays, three member blocks, the poles and knots, and the source
    // curve's wrapper and block, nine pieces altogether. The bound is kept looser than that.
    EXPECT_GT(calls, 6);
    // Also releases the inner string. src still holds the same pointers but must not be released
    // on its own.
    ZKGComplexStringFreeMem(&outer, &st);
    EXPECT_EQ(st, ZK_OK);
}

TEST_F(SpatialMemory, TypedSurfaceCopyRefusesDestinationOfAnotherKind)
{
    struct Case {
        unsigned char from, to;
        const char* why;
    };
    const Case cases[] = {
        {GEOM_BSPSURFACE, GEOM_PLANE, "a plane block has no pole arrays to fill"},
        {GEOM_PLANE, GEOM_BSPSURFACE, "the spline's arrays would be lost to a plane's fields"},
        {GEOM_RULED, GEOM_SPHERE, "a sphere's loops would be read as curve handles"},
    };
    for (const Case& c : cases) {
        long st = ZK_OK;
        GTypedSurface src{}, dst{};
        ZKGTypedSurfaceAllocMem(c.from, 3, 3, 2, 2, 0, &src, &st);
        ZKGTypedSurfaceAllocMem(c.to, 3, 3, 2, 2, 0, &dst, &st);
        ASSERT_EQ(st, ZK_OK) << c.why;
        // Taken with both surfaces in place, so the refused copy must neither add nor free a
        // block.
        const long held = BSHeapOutstanding();
        // Saves the raw bytes of the whole block, pointers included, so that a write to any field
        // before the refusal is noticed.
        std::vector<unsigned char> before(static_cast<const unsigned char*>(dst.pRecord),
                                          static_cast<const unsigned char*>(dst.pRecord) + ZK_SURFACE_BLOCK_SIZE);
        long s = ZK_OK;
        ZKGTypedSurfaceCopy(&src, &dst, &s);
        EXPECT_EQ(s, ZK_INVALID_ARG) << c.why;
        // The tag decides how FreeMem reads the block. Changing it without the contents would make
        // the release below treat one kind's fields as another's.
        EXPECT_EQ(dst.type, c.to) << c.why;
        EXPECT_EQ(std::memcmp(before.data(), dst.pRecord, before.size()), 0) << c.why;
        EXPECT_EQ(BSHeapOutstanding(), held) << c.why;
        ZKGTypedSurfaceFreeMem(&dst, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        ZKGTypedSurfaceFreeMem(&src, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
    }
}

TEST_F(SpatialMemory, BspSurfaceAllocSetsNestedPointersOnEveryPath)
{
    ForEachAllocationFailure(
        [&] {
            GBspSurface s;
            // Garbage in the nested pointers shows whether the allocator clears them itself.
            std::memset(&s, 0xEE, sizeof s);
            long st = ZK_OK;
            ZKGBspSurfaceAllocMem(3, 4, 3, 2, 1, &s, &st);
            // Checked before the status, because these three must be null on failure as well:
            // FreeMem follows them whichever of the allocations failed.
            EXPECT_EQ(s.pSurface, nullptr);
            EXPECT_EQ(s.boundaries.pBoundaries, nullptr);
            EXPECT_EQ(s.boundaries2d.pBoundaries, nullptr);
            if (st != ZK_OK) {
                EXPECT_EQ(st, ZK_LIBRARY_ERROR);
            }
            // One release serves both outcomes, and it has to report ZK_OK for a surface that got
            // only some of its arrays.
            ZKGBspSurfaceFreeMem(&s, &st);
            EXPECT_EQ(st, ZK_OK);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
}

TEST_F(SpatialMemory, HalfBuiltSweptSurfacesAreReleasedWhole)
{
    // A swept record whose curve was never attached (a failed read or copy): releasing the typed
    // wrapper must free its block, not refuse and keep it.
    struct Case {
        unsigned char type;
        bool withEmptyCurve;
        const char* why;
    } cases[] = {
        {GEOM_PROJECTION, false, "projection without its curve"},
        {GEOM_REVOLUTION, false, "revolution without its curve"},
        {GEOM_PROJECTION, true, "projection whose curve has no payload yet"},
        {GEOM_REVOLUTION, true, "revolution whose curve has no payload yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const long before = BSHeapOutstanding();
        // Makes a new block for each call, as the typed geometry and the typed surface below each
        // consume one.
        const auto build = [&c]() {
            void* block = ZKAlloc(ZK_SURFACE_BLOCK_SIZE);
            std::memset(block, 0, ZK_SURFACE_BLOCK_SIZE);
            // The second form of a half-built record: a wrapper exists but its payload is null.
            // The wrapper must be freed as well, which the balance checks confirm.
            if (c.withEmptyCurve) {
                GTypedCurve* tc = static_cast<GTypedCurve*>(ZKAlloc(sizeof(GTypedCurve)));
                std::memset(tc, 0, sizeof *tc);
                // The curve pointer is reached through the proper record type, since nothing says
                // that both records keep it at the same place.
                if (c.type == GEOM_PROJECTION)
                    static_cast<GProjection*>(block)->pCurve = tc;
                else
                    static_cast<GRevolution*>(block)->pCurve = tc;
            }
            return block;
        };
        GTypedGeometry g{};
        g.type = c.type;
        g.pRecord = build();
        long st = -1;
        ZKGTypedGeometryFreeMem(&g, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(g.pRecord, nullptr);
        // Checked before the second build, so a leak is attributed to the right wrapper.
        EXPECT_EQ(BSHeapOutstanding(), before) << "typed geometry";

        GTypedSurface ts{};
        ts.type = c.type;
        ts.pRecord = build();
        st = -1;
        ZKGTypedSurfaceFreeMem(&ts, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(ts.pRecord, nullptr);
        EXPECT_EQ(BSHeapOutstanding(), before) << "typed surface";
    }
}

TEST_F(SpatialMemory, TypedGeometryFreeMem)
{
    struct Case {
        unsigned char type;
        const char* why;
    } cases[] = {
        {GEOM_POINT, "a point needs nothing but its block"},
        {GEOM_LINESTRING, "a line string's points"},
        {GEOM_POLYMESH, "a mesh's arrays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GTypedGeometry g{};
        g.type = c.type;
        // One block size serves all three kinds. Zeroing it means a record without further
        // allocation, such as the point, has no stray pointers.
        g.pRecord = ZKAlloc(ZK_SURFACE_BLOCK_SIZE);
        std::memset(g.pRecord, 0, ZK_SURFACE_BLOCK_SIZE);
        long st = ZK_OK;
        if (c.type == GEOM_LINESTRING)
            ZKGLineStringAllocMem(5, static_cast<GLineString*>(g.pRecord), &st);
        if (c.type == GEOM_POLYMESH)
            ZKPolyMeshAllocMem(4, 1, 1, 1, 2, static_cast<GPolyMesh*>(g.pRecord), &st);
        ASSERT_EQ(st, ZK_OK);
        ZKGTypedGeometryFreeMem(&g, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(g.pRecord, nullptr);
        // The first release cleared the pointer, so a second one is refused instead of freeing the
        // block again. A line string's own FreeMem differs: it accepts a record without points and
        // reports ZK_OK.
        ZKGTypedGeometryFreeMem(&g, &st);
        EXPECT_EQ(st, ZK_INVALID_ARG) << "a geometry without its record";
    }
}

}  // namespace
