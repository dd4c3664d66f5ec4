// Typed geometry: views that share the payload, shaping like a model, copies into existing and
// fresh storage, transforms into null and other-kind destinations, starved at every allocation.
#include "heap_fixture.h"
#include "surface_test_records.h"

#include <cstring>

using namespace spacekit_test;

namespace {

// The base fixture keeps the heap accounts, so a test has to release each block it makes and each
// block a call makes for it.
class TypedGeometry : public HeapCheckedTest {};

// Gives a zeroed block of one fixed size for any record kind. The zeros leave pointer members null
// until a helper fills them, and the common size lets a plain record of one kind take over the
// block of another, as when a point is copied into the line's storage further down.
void* NewBlock()
{
    void* b = ZKAlloc(static_cast<long>(ZK_SURFACE_BLOCK_SIZE));
    std::memset(b, 0, ZK_SURFACE_BLOCK_SIZE);
    return b;
}

// Releases the record together with the storage it owns, by the kind in its type code, so the code
// must still match the payload when this is called. The status is checked here because release is
// itself one of the calls under test.
void Free(GTypedGeometry& g)
{
    long st = ZK_OK;
    ZKGTypedGeometryFreeMem(&g, &st);
    EXPECT_EQ(st, ZK_OK);
}

GTypedGeometry Point(tagGPosition p)
{
    GTypedGeometry g{NewBlock(), GEOM_POINT};
    static_cast<GPoint*>(g.pRecord)->position = p;
    return g;
}

GTypedGeometry Line()
{
    GTypedGeometry g{NewBlock(), GEOM_LINE};
    *static_cast<GLine*>(g.pRecord) = GLine{P(1, 1, 1), U(0, 1, 0), 0, 4};
    return g;
}

GTypedGeometry Spline()
{
    GTypedGeometry g{NewBlock(), GEOM_BSPCURVE};
    FillBsp(*static_cast<GBspCurve*>(g.pRecord), 6, 4, true);
    return g;
}

GTypedGeometry Sphere()
{
    GTypedGeometry g{NewBlock(), GEOM_SPHERE};
    GSphere& s = *static_cast<GSphere*>(g.pRecord);
    s.center = P(0, 0, 0);
    s.originDir = U(1, 0, 0);
    s.poleDir = U(0, 0, 1);
    s.radius = 1;
    return g;
}

// Builds a ruled surface between a line and a five-pole spline. The record owns both curves and,
// when asked for, a B-spline surface too, so one Free releases the whole tree.
GTypedGeometry Ruled(bool withSpline)
{
    GTypedGeometry g{NewBlock(), GEOM_RULED};
    GRuled& r = *static_cast<GRuled*>(g.pRecord);
    r = MakeRuled(NewLine(P(0, 0, 0), U(1, 0, 0), 0, 3), NewSpline(5, [](unsigned k) { return P(k, 2, 1); }));
    if (withSpline) {
        // The nested surface comes from ZKAlloc because it is released along with the record that
        // owns it, not by this test.
        r.pSurface = static_cast<GBspSurface*>(ZKAlloc(sizeof(GBspSurface)));
        *r.pSurface = GBspSurface{};
        // The true asks for weights, so a copy or a shaping call has an optional array to carry
        // over as well as the poles.
        FillDome(*r.pSurface, true);
    }
    return g;
}

GTypedGeometry Dome()
{
    GTypedGeometry g{NewBlock(), GEOM_BSPSURFACE};
    FillDome(*static_cast<GBspSurface*>(g.pRecord), true);
    return g;
}

// Combines a turn with an offset, so a result that missed either part would land in the wrong
// place.
tagGTransf Moved()
{
    return RotateTransf(1.1, U(1, 0, 0), P(0, 1, 0)) * TranslateTransf(V(0.5, 0, -2));
}

TEST_F(TypedGeometry, ViewsShareThePayloadAndRefuseTheOtherFamily)
{
    GTypedGeometry line = Line(), sphere = Sphere(), point = Point(P(1, 2, 3));
    struct Case {
        GTypedGeometry* g;
        long asCurve, asSurface, asPos;
        const char* why;
    } cases[] = {
        {&line, ZK_OK, ZK_INVALID_ARG, ZK_INVALID_ARG, "a line is a curve"},
        {&sphere, ZK_INVALID_ARG, ZK_OK, ZK_INVALID_ARG, "a sphere is a surface"},
        {&point, ZK_INVALID_ARG, ZK_INVALID_ARG, ZK_OK, "a point is neither"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Both views start with a non-null dummy pointer that is not dereferenced. A refused call
        // must therefore write null itself for the checks below to pass; a call that left the view
        // untouched would fail them.
        GTypedCurve tc{reinterpret_cast<void*>(0x1), 0};
        GTypedSurface ts{reinterpret_cast<void*>(0x1), 0};
        tagGPosition p{};
        long st = -1;
        ZKTypedGeomToTypedCurve(c.g, &tc, &st);
        EXPECT_EQ(st, c.asCurve);
        // An accepted view holds the same address as the geometry, not a copy. It owns nothing,
        // which is why the test frees the three geometries and none of the views.
        EXPECT_EQ(tc.pRecord, c.asCurve == ZK_OK ? c.g->pRecord : nullptr);
        if (st == ZK_OK) {
            EXPECT_EQ(tc.type, c.g->type);
        }
        ZKTypedGeomToTypedSurface(c.g, &ts, &st);
        EXPECT_EQ(st, c.asSurface);
        EXPECT_EQ(ts.pRecord, c.asSurface == ZK_OK ? c.g->pRecord : nullptr);
        ZKTypedGeomToPos(c.g, &p, &st);
        EXPECT_EQ(st, c.asPos);
    }
    tagGPosition p{};
    long st = -1;
    ZKTypedGeomToPos(&point, &p, &st);
    // The tolerance is 0 because reading the position out of a point involves no arithmetic: 1, 2,
    // 3 must come back exactly.
    EXPECT_TRUE(Near(p, P(1, 2, 3), 0));
    Free(line);
    Free(sphere);
    Free(point);
}

TEST_F(TypedGeometry, TransformOfAPointIntoANullDestinationAllocatesAndMovesIt)
{
    // A null record in the destination asks the call to make the storage. The caller owns the
    // result and frees it separately from the source.
    GTypedGeometry point = Point(P(1, 1, 1)), out{nullptr, 0};
    const tagGTransf T = TranslateTransf(V(1, 2, 3));
    long st = -1;
    ZKTypedGeometryTransform(&point, &T, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_NE(out.pRecord, nullptr);
    EXPECT_EQ(out.type, GEOM_POINT);
    // The offset (1, 2, 3) added to (1, 1, 1) gives (2, 3, 4).
    EXPECT_TRUE(Near(static_cast<GPoint*>(out.pRecord)->position, P(2, 3, 4), 1e-15));
    Free(out);
    Free(point);
}

// Shaping makes storage with the model's kind and array sizes, including nested records. The
// optional spline is the case that matters: it must be made when the model has one and stay null
// when it has none.
TEST_F(TypedGeometry, ShapingLikeARuledSurfaceFollowsItsSpline)
{
    for (bool withSpline : {false, true}) {
        SCOPED_TRACE(withSpline ? "with its spline" : "without one");
        GTypedGeometry model = Ruled(withSpline), out{nullptr, 0};
        long st = -1;
        ZKTypedGeometryAllocWithGeom(&model, &out, &st);
        ASSERT_EQ(st, ZK_OK);
        const GRuled& r = *static_cast<GRuled*>(out.pRecord);
        EXPECT_EQ(out.type, GEOM_RULED);
        ASSERT_NE(r.pBaseCurve, nullptr);
        // The top curve is the spline built with five poles, so the count must have been carried
        // through the nested curve wrapper.
        EXPECT_EQ(static_cast<GBspCurve*>(r.pTopCurve->pRecord)->numPoles, 5u);
        if (withSpline) {
            ASSERT_NE(r.pSurface, nullptr);
            EXPECT_EQ(r.pSurface->uNumPoles, 4u);
            EXPECT_NE(r.pSurface->pWeights, nullptr);
        } else {
            EXPECT_EQ(r.pSurface, nullptr);
        }
        // Shaped storage takes a copy of the model.
        ZKGTypedGeometryCopy(&model, &out, &st);
        EXPECT_EQ(st, ZK_OK);
        int valid = 0;
        // The reference r was taken before the copy and still names the destination's block,
        // because copying fills existing storage and does not replace it. The validity check thus
        // sees the copied values in the shaped arrays.
        ZKRuledValid(&r, &valid, &st);
        EXPECT_EQ(valid, 1);
        Free(out);
        Free(model);
    }
}

TEST_F(TypedGeometry, CopiesGiveTheRecordBack)
{
    // One model of each kind used here, from plain records to a ruled surface with nested curves
    // and a weighted spline.
    GTypedGeometry models[] = {Point(P(4, 5, 6)), Line(), Spline(), Sphere(), Ruled(true), Dome()};
    for (GTypedGeometry& m : models) {
        SCOPED_TRACE(int(m.type));
        GTypedGeometry fresh{nullptr, 0}, shaped{nullptr, 0};
        long st = -1;
        ZKGTypedGeometryCopyWithAlloc(&m, &fresh, &st);
        ASSERT_EQ(st, ZK_OK);
        ZKTypedGeometryAllocWithGeom(&m, &shaped, &st);
        ASSERT_EQ(st, ZK_OK);
        // The shaped storage is filled from the fresh copy, not from the model, so a value lost by
        // either kind of copy reaches the comparison below.
        ZKGTypedGeometryCopy(&fresh, &shaped, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(shaped.type, m.type);
        // Both copies transform to the same place as the model.
        const tagGTransf T = Moved();
        GTypedGeometry a{nullptr, 0}, b{nullptr, 0};
        ZKTypedGeometryTransform(&m, &T, &a, &st);
        ASSERT_EQ(st, ZK_OK);
        ZKTypedGeometryTransform(&shaped, &T, &b, &st);
        ASSERT_EQ(st, ZK_OK);
        // A point has neither a curve nor a surface view and so no range box here; its position is
        // compared with the expected one directly.
        if (m.type == GEOM_POINT) {
            EXPECT_TRUE(Near(static_cast<GPoint*>(b.pRecord)->position, P(4, 5, 6) * T, 1e-12));
        } else {
            tagGBox boxA{}, boxB{};
            GTypedCurve ca{};
            GTypedSurface sa{};
            long vs = ZK_OK;
            // The curve view doubles as a test of the family: a refusal in vs sends the model to
            // the surface branch. The views borrow the payloads of a and b, so those two must
            // outlive the box calls.
            ZKTypedGeomToTypedCurve(&a, &ca, &vs);
            if (vs == ZK_OK) {
                GTypedCurve cb{};
                ZKTypedGeomToTypedCurve(&b, &cb, &vs);
                ZKTypedCurveRangeBox(&ca, &boxA, &st);
                ZKTypedCurveRangeBox(&cb, &boxB, &st);
            } else {
                GTypedSurface sb{};
                ZKTypedGeomToTypedSurface(&a, &sa, &vs);
                ZKTypedGeomToTypedSurface(&b, &sb, &vs);
                ZKTypedSurfaceRangeBox(&sa, &boxA, &st);
                ZKTypedSurfaceRangeBox(&sb, &boxB, &st);
            }
            EXPECT_EQ(st, ZK_OK);
            // Comparing boxes lets one check serve the curve and surface kinds without reading
            // their fields.
            EXPECT_TRUE(Near(boxA.low, boxB.low, 1e-12));
            EXPECT_TRUE(Near(boxA.high, boxB.high, 1e-12));
        }
        Free(a);
        Free(b);
        Free(fresh);
        Free(shaped);
        Free(m);
    }
}

TEST_F(TypedGeometry, ADestinationOfAnotherKindIsMadeAnewAndUnknownCodesAreRefused)
{
    GTypedGeometry dome = Dome(), out = Spline();
    const tagGTransf T = Moved();
    long st = -1;
    ZKTypedGeometryTransform(&dome, &T, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(out.type, GEOM_BSPSURFACE) << "the spline curve's block is released, not written through";
    // This must run before the transform in place below, since it needs the dome's original poles
    // to work out the expected one.
    EXPECT_TRUE(Near(static_cast<GBspSurface*>(out.pRecord)->pPoles[7],
                     static_cast<GBspSurface*>(dome.pRecord)->pPoles[7] * T, 1e-12));
    // In place.
    ZKTypedGeometryTransform(&dome, &T, &dome, &st);
    EXPECT_EQ(st, ZK_OK);
    // The dome has now been moved by T once, and out was made from the unmoved dome with the same
    // T, so the two poles must agree.
    EXPECT_TRUE(Near(static_cast<GBspSurface*>(dome.pRecord)->pPoles[7],
                     static_cast<GBspSurface*>(out.pRecord)->pPoles[7], 1e-12));

    // The code 77 is refused by all three calls below, whether the destination is null or already
    // holds a record.
    GTypedGeometry odd{NewBlock(), 77}, none{nullptr, 0};
    ZKTypedGeometryTransform(&odd, &T, &none, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(none.pRecord, nullptr);
    ZKGTypedGeometryCopyWithAlloc(&odd, &none, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKGTypedGeometryCopy(&odd, &out, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(out.type, GEOM_BSPSURFACE) << "a refused copy leaves the destination's code";
    // Existing storage of another kind is not copied into; plain kinds share any payload.
    GTypedGeometry spline = Spline(), line = Line(), point = Point(P(7, 8, 9));
    ZKGTypedGeometryCopy(&spline, &line, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(line.type, GEOM_LINE);
    ZKGTypedGeometryCopy(&point, &line, &st);
    EXPECT_EQ(st, ZK_OK);
    // The line's block now holds a point and its code says so; the Free below releases it as a
    // point.
    EXPECT_EQ(line.type, GEOM_POINT);
    Free(spline);
    Free(line);
    Free(point);
    if (none.pRecord != nullptr)
        Free(none);
    // The block goes straight to ZKFree because its code names no kind to release by, and the
    // zeroed payload owns nothing further.
    ZKFree(odd.pRecord);
    Free(out);
    Free(dome);
}

TEST_F(TypedGeometry, AllocatingCallsStarvedAtEveryAllocationLeakNothing)
{
    // These models own arrays or nested records, so a call can fail after some of its allocations
    // have already succeeded.
    GTypedGeometry models[] = {Spline(), Ruled(true), Dome()};
    const tagGTransf T = Moved();
    for (GTypedGeometry& m : models) {
        SCOPED_TRACE(int(m.type));
        for (int call = 0; call < 3; ++call) {
            SCOPED_TRACE(call == 0 ? "shape" : (call == 1 ? "copy with alloc" : "transform"));
            // Both callbacks below go through this one lambda, so the unhindered run and the
            // starved runs make the same allocations.
            const auto run = [&](GTypedGeometry& o, long& s) {
                if (call == 0)
                    ZKTypedGeometryAllocWithGeom(&m, &o, &s);
                else if (call == 1)
                    ZKGTypedGeometryCopyWithAlloc(&m, &o, &s);
                else
                    ZKTypedGeometryTransform(&m, &T, &o, &s);
            };
            ForEachAllocationFailure(
                [&] {
                    GTypedGeometry o{nullptr, 0};
                    long s = ZK_OK, ignored = ZK_OK;
                    run(o, s);
                    if (o.pRecord != nullptr)
                        ZKGTypedGeometryFreeMem(&o, &ignored);
                },
                [&](long k, long before) {
                    // Each starved run begins with an empty destination, so whatever it holds
                    // afterwards was made by the call being tested.
                    GTypedGeometry o{nullptr, 0};
                    long s = ZK_OK, ignored = ZK_OK;
                    BSHeapFailAt(k);
                    run(o, s);
                    // The failure is switched off before the checks and the release, so that it
                    // strikes only the call being tested.
                    BSHeapFailAt(0);
                    EXPECT_TRUE(s == ZK_NO_MEMORY || s == ZK_LIBRARY_ERROR) << s;
                    // Only the transform is held to leaving a null record on failure. Shaping and
                    // copying may leave a partly made one, which the free call below must accept
                    // and release in full.
                    if (call == 2) {
                        EXPECT_EQ(o.pRecord, nullptr);
                    }
                    if (o.pRecord != nullptr) {
                        ZKGTypedGeometryFreeMem(&o, &ignored);
                        EXPECT_EQ(ignored, ZK_OK);
                    }
                    // The count is taken after that release, so a nested block that the partial
                    // record lost track of shows up as a difference.
                    EXPECT_EQ(BSHeapOutstanding(), before);
                });
        }
        Free(m);
    }
}

}  // namespace
