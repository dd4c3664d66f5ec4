// Typed geometry: curves and points behind one typed record; blocks shaped like a model, copies
// that own their arrays, views that share a block, transforms that map points too, and the
// release of the record itself.
#include <gtest/gtest.h>

#include <vector>

#include "heap_fixture.h"
#include "planar_test_support.h"
#include "planekit.h"
#include "sample_records.h"

using namespace planekit_test;

namespace {

// Rewraps the same record under the other typed struct; no block is made. Afterwards two structs
// name one block, so only one of them may be released.
GTypedGeometry2d Geometry(const GTypedCurve2d& tc)
{
    return GTypedGeometry2d{tc.pRecord, tc.type};
}

// The way back, used to hand a geometry to helpers that take curves. It checks no type, so
// SameGeometry deals with points before calling it.
GTypedCurve2d CurveView(const GTypedGeometry2d& tg)
{
    return GTypedCurve2d{tg.pRecord, tg.type};
}

// Points have no curve of their own, but NewTyped makes their block too, so a point is released in
// the same way as the other samples.
GTypedGeometry2d SamplePoint(double x, double y)
{
    GTypedCurve2d tc = NewTyped(GEOM_POINT2D);
    Rec<GPoint2d>(tc).position = P(x, y);
    return Geometry(tc);
}

// Frees the record behind tg but not the struct tg itself, which in these tests usually lives on
// the stack. A struct that came from the heap goes to ZKGTypedGeometryFreeAll2d instead.
void Release(GTypedGeometry2d* tg)
{
    long st = kDirty;
    ZKGTypedGeometryFreeMem2d(tg, &st);
    EXPECT_EQ(st, ZK_OK);
}

// A kind of geometry with a function that builds a new sample on each call, so every loop pass
// owns its source and has to release it.
struct Kind {
    const char* why;
    GTypedGeometry2d (*make)();
};

// Two rows behave differently from the rest: the point is no curve, and the fitted curve is
// accepted only by some of the calls. Tests that loop over the table have to allow for both.
const Kind kKinds[] = {
    {"point", [] { return SamplePoint(3, -4); }},
    {"line", [] { return Geometry(SampleLine()); }},
    {"line string", [] { return Geometry(SampleLineString()); }},
    {"rational B-spline", [] { return Geometry(SampleBsp(true, false)); }},
    {"fitted curve with parameters and knots", [] { return Geometry(SampleFit(2, true, true)); }},
    {"complex string", [] { return Geometry(SampleComplex()); }},
};

::testing::AssertionResult SameGeometry(const GTypedGeometry2d& a, const GTypedGeometry2d& b)
{
    // The types are compared first because the casts below trust them: reading one record as
    // another kind would be undefined behaviour.
    if (a.type != b.type)
        return ::testing::AssertionFailure() << "types " << int(a.type) << " and " << int(b.type);
    if (a.type == GEOM_POINT2D) {
        const tagGPosition2d& p = static_cast<const GPoint2d*>(a.pRecord)->position;
        const tagGPosition2d& q = static_cast<const GPoint2d*>(b.pRecord)->position;
        if (p.x == q.x && p.y == q.y)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "positions differ";
    }
    // A tolerance of 0 asks for equal values, which suits copies. Transformed results are rounded
    // and are compared with Near instead.
    return Compare(0.0).Typed(CurveView(a), CurveView(b));
}

class TypedGeometry : public HeapCheckedTest {};

TEST_F(TypedGeometry, CopyWithAllocGivesAnEqualRecordThatOwnsItsArrays)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.why);
        GTypedGeometry2d src = k.make();
        GTypedGeometry2d dst{nullptr, 0};
        long st = kDirty;
        ZKGTypedGeometryCopyWithAlloc2d(&src, &dst, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_NE(dst.pRecord, src.pRecord) << "a block of its own";
        EXPECT_TRUE(SameGeometry(src, dst));
        // Releasing the source leaves the copy whole: it shares no array.
        Release(&src);
        // Reads the copy after its source is gone. A shared array would already have been freed at
        // this point, so the second sample point (1/3, 2) must still be found in memory the copy
        // owns.
        if (dst.type == GEOM_LINESTRING2D) {
            const GLineString2d& ls = *static_cast<const GLineString2d*>(dst.pRecord);
            EXPECT_TRUE(Near(ls.pPoints[1], P(1.0 / 3.0, 2.0)));
        }
        Release(&dst);
    }
}

TEST_F(TypedGeometry, EveryAllocationFailureOfACopyLeavesNothing)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.why);
        // The source is made outside the loop of failures, so only the allocations of the copy
        // itself are made to fail.
        GTypedGeometry2d src = k.make();
        ForEachAllocationFailure(
            [&] {
                GTypedGeometry2d dst{nullptr, 0};
                long st = kDirty;
                ZKGTypedGeometryCopyWithAlloc2d(&src, &dst, &st);
                // When the copy succeeds it has to be released within this lambda, because the
                // check that follows expects the count from before the call.
                if (st == ZK_OK)
                    Release(&dst);
                else
                    EXPECT_EQ(st, ZK_NO_MEMORY);
            },
            [](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before) << "blocks lost"; });
        Release(&src);
    }
}

TEST_F(TypedGeometry, AllocWithGeomShapesTheBlockLikeTheModel)
{
    GTypedGeometry2d ls = Geometry(SampleLineString());
    GTypedGeometry2d bsp = Geometry(SampleBsp(true, false));
    GTypedGeometry2d point = SamplePoint(1, 2);
    struct Case {
        GTypedGeometry2d* model;
        const char* why;
    } cases[] = {{&ls, "line string"}, {&bsp, "rational B-spline"}, {&point, "point"}};
    for (const Case& k : cases) {
        GTypedGeometry2d out{nullptr, 0};
        long st = kDirty;
        // Takes the sizes and the optional arrays from the model: 3 points for the line string; 3
        // poles, order 3 and a weight array for the rational B-spline. The values themselves are
        // compared only after the copy below has filled the block.
        ZKTypedGeometry2dAllocWithGeom(k.model, &out, &st);
        ASSERT_EQ(st, ZK_OK) << k.why;
        ASSERT_NE(out.pRecord, nullptr) << k.why;
        EXPECT_EQ(out.type, k.model->type) << k.why;
        if (out.type == GEOM_LINESTRING2D) {
            const GLineString2d& r = *static_cast<const GLineString2d*>(out.pRecord);
            EXPECT_EQ(r.numPoints, 3u);
            EXPECT_NE(r.pPoints, nullptr);
        } else if (out.type == GEOM_BSPCURVE2D) {
            const GBspCurve2d& r = *static_cast<const GBspCurve2d*>(out.pRecord);
            EXPECT_EQ(r.numPoles, 3u);
            EXPECT_EQ(r.order, 3);
            EXPECT_NE(r.pPoles, nullptr);
            EXPECT_NE(r.pWeights, nullptr) << "rational like its model";
            EXPECT_NE(r.pKnots, nullptr);
        }
        // The shaped block takes a copy without any further allocation.
        ZKTypedGeometryCopy2d(k.model, &out, &st);
        EXPECT_EQ(st, ZK_OK) << k.why;
        EXPECT_TRUE(SameGeometry(*k.model, out)) << k.why;
        Release(&out);
    }
    Release(&ls);
    Release(&bsp);
    Release(&point);
}

TEST_F(TypedGeometry, CopyNeedsADestinationBlockAndRefusesFittedCurves)
{
    GTypedGeometry2d point = SamplePoint(7, 8);
    GTypedGeometry2d none{nullptr, 0};
    long st = kDirty;
    // This copy does not allocate: it needs a block already shaped for the source, as
    // ZKTypedGeometry2dAllocWithGeom provides. A null record is refused, not replaced.
    ZKTypedGeometryCopy2d(&point, &none, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "no destination block";

    GTypedGeometry2d fit = Geometry(SampleFit(0, false, false));
    GTypedGeometry2d shaped{nullptr, 0};
    // Shaping a block for a fitted curve works, so the refusal that follows comes from the kind of
    // curve and not from a missing destination.
    ZKTypedGeometry2dAllocWithGeom(&fit, &shaped, &st);
    ASSERT_EQ(st, ZK_OK);
    ZKTypedGeometryCopy2d(&fit, &shaped, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "a fitted curve is copied only with its allocation";
    Release(&shaped);

    GTypedGeometry2d other = SamplePoint(0, 0);
    ZKTypedGeometryCopy2d(&point, &other, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(SameGeometry(point, other));
    Release(&other);
    Release(&fit);
    Release(&point);
}

TEST_F(TypedGeometry, CurveViewSharesTheBlockOfCurvesOnly)
{
    for (const Kind& k : kKinds) {
        GTypedGeometry2d tg = k.make();
        // Starts as a non-null dummy so that a refused call is seen to clear the pointer.
        GTypedCurve2d view{reinterpret_cast<void*>(1), 0};
        long st = kDirty;
        ZKTypedGeomToTypedCurve2d(&tg, &view, &st);
        // A fitted curve is refused here just like a point, although it is a curve by name, so
        // callers cannot rely on a view for every type but the point.
        if (tg.type == GEOM_POINT2D || tg.type == GEOM_FITCURVE2D) {
            EXPECT_EQ(st, ZK_INVALID_ARG) << k.why;
            EXPECT_EQ(view.pRecord, nullptr) << k.why;
        } else {
            EXPECT_EQ(st, ZK_OK) << k.why;
            EXPECT_EQ(view.pRecord, tg.pRecord) << k.why << ": the same block, nothing copied";
            EXPECT_EQ(view.type, tg.type) << k.why;
        }
        Release(&tg);  // only one of the two is freed
    }
}

TEST_F(TypedGeometry, TransformMapsPointsAndCurvesIntoANewBlock)
{
    // The left factor acts first: the turn, then the shift. In the other order (3, 1) would move
    // to (5, 1) and turn to (1, 5) instead of ending at (3, 3).
    const tagGTransf2d t = RotateTransf2d(kPi / 2, P(1, 1)) * TranslateTransf2d(V(2, 0));
    const auto mapped = [&](tagGPosition2d p) { return p * t; };

    GTypedGeometry2d point = SamplePoint(3, 1);
    GTypedGeometry2d moved{nullptr, 0};
    long st = kDirty;
    ZKTypedGeometryTransform2d(&point, &t, &moved, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_NE(moved.pRecord, nullptr) << "a missing block is made";
    EXPECT_EQ(moved.type, GEOM_POINT2D);
    EXPECT_TRUE(Near(static_cast<const GPoint2d*>(moved.pRecord)->position, mapped(P(3, 1)), 1e-12));
    EXPECT_TRUE(Near(static_cast<const GPoint2d*>(moved.pRecord)->position, P(3, 3), 1e-12))
        << "(3, 1) a quarter turn about (1, 1) is (1, 3), then 2 to the right";

    GTypedGeometry2d ls = Geometry(SampleLineString());
    GTypedGeometry2d movedLs{nullptr, 0};
    ZKTypedGeometryTransform2d(&ls, &t, &movedLs, &st);
    ASSERT_EQ(st, ZK_OK);
    const GLineString2d& a = *static_cast<const GLineString2d*>(ls.pRecord);
    const GLineString2d& b = *static_cast<const GLineString2d*>(movedLs.pRecord);
    ASSERT_EQ(b.numPoints, a.numPoints);
    EXPECT_NE(b.pPoints, a.pPoints);
    for (std::uint32_t i = 0; i < a.numPoints; ++i)
        EXPECT_TRUE(Near(b.pPoints[i], mapped(a.pPoints[i]), 1e-12)) << "point " << i;

    // Into an existing block of the right shape: the point moves in place.
    ZKTypedGeometryTransform2d(&point, &t, &moved, &st);
    EXPECT_EQ(st, ZK_OK);
    Release(&moved);
    Release(&movedLs);
    Release(&ls);
    Release(&point);
}

TEST_F(TypedGeometry, FreeAllReleasesTheRecordItself)
{
    for (const Kind& k : kKinds) {
        // The struct itself comes from ZKAlloc because the call under test frees it together with
        // its record. A struct on the stack must not be passed, and tg is dangling after the call.
        auto* tg = static_cast<GTypedGeometry2d*>(ZKAlloc(static_cast<long>(sizeof(GTypedGeometry2d))));
        ASSERT_NE(tg, nullptr);
        *tg = k.make();
        long st = kDirty;
        ZKGTypedGeometryFreeAll2d(tg, &st);
        EXPECT_EQ(st, ZK_OK) << k.why;  // the fixture checks that no block is left
    }
    long st = kDirty;
    // Null is reported as an invalid argument, not accepted quietly as free() would do.
    ZKGTypedGeometryFreeAll2d(nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

}  // namespace
