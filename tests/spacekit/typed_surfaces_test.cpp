// Typed surfaces: the codes each dispatch serves and what it answers for the others, round
// trips through the dispatch, transforms into null, other-kind and same destinations, validity
// (0 whenever a check fails), and shaping like a source without leaking, starved at every
// allocation.
#include "heap_fixture.h"
#include "surface_test_records.h"

#include <cstring>

using namespace spacekit_test;

namespace {

// Blocks are counted by the base fixture, so each surface made in a test, directly or by a call,
// has to be freed before the test ends.
class TypedSurfaces : public HeapCheckedTest {};

// A turn and an offset without scaling: sizes are kept while positions and directions both change.
tagGTransf Moved()
{
    return RotateTransf(0.4, U(0, 1, 0), P(1, 0, 2)) * TranslateTransf(V(-2, 3, 1));
}

// Releases by the type code, so a test that has changed the code must put the real one back first.
void FreeSurface(GTypedSurface& ts)
{
    long st = ZK_OK;
    ZKGTypedSurfaceFreeMem(&ts, &st);
    EXPECT_EQ(st, ZK_OK);
}

// The zero fill matters for records with pointers: members a helper does not set stay null, and
// release can tell that there is nothing behind them.
void* NewBlock()
{
    void* b = ZKAlloc(static_cast<long>(ZK_SURFACE_BLOCK_SIZE));
    std::memset(b, 0, ZK_SURFACE_BLOCK_SIZE);
    return b;
}

// Sweeps a line of length 4 along X by (0, 3, 0), which gives a 4 by 3 rectangle in the plane z =
// 0. The call also builds the boundary loop, which the plane owns and which is released with it.
GTypedSurface BoundedPlane()
{
    GTypedSurface ts{NewBlock(), GEOM_PLANE};
    const GLine line{P(0, 0, 0), U(1, 0, 0), 0, 4};
    const tagGVector sweep = V(0, 3, 0);
    long st = ZK_OK;
    ZKBoundedPlaneByLineVec(&line, &sweep, static_cast<GPlane*>(ts.pRecord), &st);
    EXPECT_EQ(st, ZK_OK);
    return ts;
}

// With its centre at z = 3 and a radius of 2.5, the lowest point is (1, 2, 0.5), the position the
// dispatch test asks parameters for.
GTypedSurface Sphere()
{
    GTypedSurface ts{NewBlock(), GEOM_SPHERE};
    GSphere& s = *static_cast<GSphere*>(ts.pRecord);
    s.center = P(1, 2, 3);
    s.originDir = U(1, 0, 0);
    s.poleDir = U(0, 0, 1);
    s.radius = 2.5;
    return ts;
}

GTypedSurface Dome(bool rational = false)
{
    GTypedSurface ts{NewBlock(), GEOM_BSPSURFACE};
    FillDome(*static_cast<GBspSurface*>(ts.pRecord), rational);
    return ts;
}

// The spline's poles alternate between z = 1 and z = 2, so the surface is not flat. The nested
// B-spline surface is optional and, like the two curves, belongs to the record.
GTypedSurface Ruled(bool withSpline)
{
    GTypedSurface ts{NewBlock(), GEOM_RULED};
    GRuled& r = *static_cast<GRuled*>(ts.pRecord);
    r = MakeRuled(NewLine(P(0, 0, 0), U(1, 0, 0), 0, 10), NewSpline(5, [](unsigned k) { return P(k, 3, 1 + k % 2); }));
    if (withSpline) {
        r.pSurface = static_cast<GBspSurface*>(ZKAlloc(sizeof(GBspSurface)));
        *r.pSurface = GBspSurface{};
        FillDome(*r.pSurface);
    }
    return ts;
}

GTypedSurface Mesh()
{
    GTypedSurface ts{NewBlock(), GEOM_POLYMESH};
    GPolyMesh& m = *static_cast<GPolyMesh*>(ts.pRecord);
    long st = ZK_OK;
    ZKPolyMeshAllocMem(3, 0, 0, 0, 1, &m, &st);
    // Points are stored from index 1, so the three vertices fill slots 1 to 3.
    m.pPoints[1] = P(0, 0, 0);
    m.pPoints[2] = P(1, 0, 0);
    m.pPoints[3] = P(0, 1, 0);
    // The facet names its vertices by those one-based indices. The 0 in the fourth slot cannot be
    // mistaken for a vertex.
    m.pFacets[0] = 1, m.pFacets[1] = 2, m.pFacets[2] = 3, m.pFacets[3] = 0;
    return ts;
}

TEST_F(TypedSurfaces, EachDispatchServesItsCodesAndAnswersTheOthers)
{
    struct Case {
        // A plain function pointer is enough because the lambdas capture nothing. The dome needs
        // the wrapper, since a default argument is not part of a function's type. Making the
        // surface inside the loop gives each case its own to free.
        GTypedSurface (*make)();
        // A value of 0 keeps the code the maker set; any other value replaces it while the payload
        // stays a real sphere.
        unsigned char codeOverride;
        long par, point, box, transform;
        const char* why;
    } cases[] = {
        {[] { return BoundedPlane(); }, 0, ZK_OK, ZK_OK, ZK_OK, ZK_OK, "a plane"},
        {[] { return Sphere(); }, 0, ZK_OK, ZK_OK, ZK_OK, ZK_OK, "a sphere"},
        {[] { return Dome(); }, 0, ZK_OK, ZK_OK, ZK_OK, ZK_OK, "a B-spline surface"},
        {[] { return Ruled(false); }, 0, ZK_INVALID_ARG, ZK_NOT_AVAILABLE, ZK_OK, ZK_OK,
         "a ruled surface: no parameters of a position, no point"},
        {[] { return Mesh(); }, 0, ZK_INVALID_ARG, ZK_NOT_AVAILABLE, ZK_OK, ZK_OK, "a poly mesh"},
        {[] { return Sphere(); }, 99, ZK_INVALID_ARG, ZK_NOT_AVAILABLE, ZK_INVALID_ARG, ZK_INVALID_ARG,
         "a code that is no surface"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GTypedSurface ts = c.make();
        // The real code is kept so that it can be restored before the release, which goes by the
        // code.
        const unsigned char code = ts.type;
        if (c.codeOverride != 0)
            ts.type = c.codeOverride;
        // On the sphere (its lowest point) and on the plane and near the dome.
        const tagGPosition at = ts.type == GEOM_SPHERE ? P(1, 2, 0.5) : P(1, 2, 0);
        double u = 0, v = 0;
        long st = -1;
        ZKTypedSurfaceParFromPosition(&ts, &at, &u, &v, &st);
        EXPECT_EQ(st, c.par);
        tagGPosition p{};
        tagGUnitVector n{};
        ZKTypedSurfacePointOutwardNorm(&ts, 0.5, 0.5, 1, &p, &n, &st);
        EXPECT_EQ(st, c.point);
        tagGBox box{};
        ZKTypedSurfaceRangeBox(&ts, &box, &st);
        EXPECT_EQ(st, c.box);
        // An empty destination makes a refusal checkable: a record made before the code was
        // rejected would still be there afterwards.
        GTypedSurface out{nullptr, 0};
        const tagGTransf T = Moved();
        ZKTypedSurfaceTransform(&ts, &T, &out, &st);
        EXPECT_EQ(st, c.transform);
        if (st == ZK_OK) {
            EXPECT_EQ(out.type, code);
            FreeSurface(out);
        } else {
            EXPECT_EQ(out.pRecord, nullptr) << "nothing made for a refused code";
        }
        ts.type = code;
        FreeSurface(ts);
    }
}

TEST_F(TypedSurfaces, PositionsAndParametersRoundTripThroughTheDispatch)
{
    // The dome is built with weights here, so the round trip also covers the rational form.
    GTypedSurface kinds[] = {BoundedPlane(), Sphere(), Dome(true)};
    for (GTypedSurface& ts : kinds) {
        SCOPED_TRACE(int(ts.type));
        // The nine parameter pairs stay strictly between 0 and 1, away from the edges. At a pole
        // of the sphere, for example, many pairs give the same position.
        for (double u : {0.2, 0.5, 0.9})
            for (double v : {0.1, 0.45, 0.8}) {
                tagGPosition p{}, back{};
                tagGUnitVector n{};
                long st = -1;
                ZKTypedSurfacePointOutwardNorm(&ts, u, v, 1, &p, &n, &st);
                ASSERT_EQ(st, ZK_OK);
                EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0, 1e-12);
                double pu = -1, pv = -1;
                ZKTypedSurfaceParFromPosition(&ts, &p, &pu, &pv, &st);
                ASSERT_EQ(st, ZK_OK);
                ZKTypedSurfacePointOutwardNorm(&ts, pu, pv, 0, &back, &n, &st);
                ASSERT_EQ(st, ZK_OK);
                // The check compares positions, not parameters: any pair that leads back to the
                // same point is accepted.
                EXPECT_TRUE(Near(back, p, 1e-8));
            }
        FreeSurface(ts);
    }
}

TEST_F(TypedSurfaces, TransformIntoANullDestinationShapesItLikeTheSource)
{
    // Each of these owns storage beyond its block: a boundary loop, poles and weights, nested
    // curves and a spline, or point and facet arrays. An empty destination must receive its own
    // copy of all of it.
    GTypedSurface kinds[] = {BoundedPlane(), Dome(true), Ruled(true), Mesh()};
    const tagGTransf T = Moved();
    for (GTypedSurface& ts : kinds) {
        SCOPED_TRACE(int(ts.type));
        GTypedSurface out{nullptr, 0};
        long st = -1;
        ZKTypedSurfaceTransform(&ts, &T, &out, &st);
        ASSERT_EQ(st, ZK_OK);
        ASSERT_NE(out.pRecord, nullptr);
        EXPECT_NE(out.pRecord, ts.pRecord);
        EXPECT_EQ(out.type, ts.type);
        tagGBox a{}, b{};
        ZKTypedSurfaceRangeBox(&ts, &a, &st);
        // The box of the result is kept in b until the end of the loop, where the transform in
        // place is measured against it.
        ZKTypedSurfaceRangeBox(&out, &b, &st);
        EXPECT_EQ(st, ZK_OK);
        if (ts.type == GEOM_PLANE) {
            EXPECT_EQ(static_cast<GPlane*>(out.pRecord)->boundaries.numBoundaries, 1u);
            EXPECT_TRUE(Near(static_cast<GPlane*>(out.pRecord)->rootPoint,
                             static_cast<GPlane*>(ts.pRecord)->rootPoint * T, 1e-12));
        }
        if (ts.type == GEOM_BSPSURFACE) {
            tagGPosition p{}, q{};
            tagGUnitVector n{};
            ZKTypedSurfacePointOutwardNorm(&ts, 0.3, 0.7, 0, &p, &n, &st);
            ZKTypedSurfacePointOutwardNorm(&out, 0.3, 0.7, 0, &q, &n, &st);
            // Moving a B-spline surface moves its poles, so evaluating at (0.3, 0.7) and then
            // applying T gives the same point as evaluating the moved surface there.
            EXPECT_TRUE(Near(q, p * T, 1e-9));
        }
        if (ts.type == GEOM_RULED) {
            EXPECT_EQ(static_cast<GRuled*>(out.pRecord)->pSurface->uNumPoles, 4u);
        }
        int valid = 0;
        ZKTypedSurfaceValid(&out, 0, &valid, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(valid, 1);
        // In place gives the same.
        ZKTypedSurfaceTransform(&ts, &T, &ts, &st);
        EXPECT_EQ(st, ZK_OK);
        // The source itself has now been moved, so its box is measured again. Checks that need the
        // original surface have to stay above the call in place.
        ZKTypedSurfaceRangeBox(&ts, &a, &st);
        EXPECT_TRUE(Near(a.low, b.low, 1e-9));
        EXPECT_TRUE(Near(a.high, b.high, 1e-9));
        FreeSurface(out);
        FreeSurface(ts);
    }
}

TEST_F(TypedSurfaces, ASingularTransformChangesNothing)
{
    GTypedSurface ts = Dome(), out = Sphere();
    unsigned char before[ZK_SURFACE_BLOCK_SIZE];
    // A sphere's record holds its values directly, without arrays elsewhere, so a byte copy of the
    // block is enough to show that nothing was written.
    std::memcpy(before, out.pRecord, sizeof before);
    tagGTransf flat = Moved();
    // With the matrix all zeros the determinant is 0, so the transform cannot be inverted and
    // would collapse the surface.
    std::memset(&flat.matrix, 0, sizeof flat.matrix);
    long st = -1;
    ZKTypedSurfaceTransform(&ts, &flat, &out, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(out.type, GEOM_SPHERE);
    EXPECT_EQ(std::memcmp(before, out.pRecord, sizeof before), 0);
    // The same refusal with an empty destination must not leave a new block behind.
    GTypedSurface none{nullptr, 0};
    ZKTypedSurfaceTransform(&ts, &flat, &none, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(none.pRecord, nullptr);
    FreeSurface(ts);
    FreeSurface(out);
}

TEST_F(TypedSurfaces, ADestinationOfAnotherKindIsMadeAnewNotWrittenThrough)
{
    // A ruled surface's block holds curve wrappers where a B-spline record keeps its poles.
    GTypedSurface ts = Dome(true), out = Ruled(true);
    const tagGTransf T = Moved();
    long st = -1;
    ZKTypedSurfaceTransform(&ts, &T, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(out.type, GEOM_BSPSURFACE);
    // The reference is taken after the call because the transform replaces the destination's
    // block; one taken earlier would point at released storage.
    const GBspSurface& b = *static_cast<GBspSurface*>(out.pRecord);
    EXPECT_EQ(b.uNumPoles, 4u);
    EXPECT_TRUE(Near(b.pPoles[5], static_cast<GBspSurface*>(ts.pRecord)->pPoles[5] * T, 1e-12));
    FreeSurface(out);
    FreeSurface(ts);
}

TEST_F(TypedSurfaces, ValidityIsZeroForANullBlockAnUnknownCodeAndAFailedCheck)
{
    int valid = -1;
    long st = -1;
    // The code names a real kind but there is no record behind it. That counts as an answer, not
    // an error: the status is OK and the validity is 0.
    GTypedSurface none{nullptr, GEOM_PLANE};
    ZKTypedSurfaceValid(&none, 0, &valid, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(valid, 0);
    GTypedSurface ts = Dome(true);
    // A valid dome comes first, so valid holds 1 and the 0 expected for the unknown code must
    // really be written.
    ZKTypedSurfaceValid(&ts, 0, &valid, &st);
    EXPECT_EQ(valid, 1);
    ts.type = 99;
    ZKTypedSurfaceValid(&ts, 0, &valid, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(valid, 0);
    // The real code goes back both to reach the B-spline check again and to let FreeSurface
    // release the poles and weights.
    ts.type = GEOM_BSPSURFACE;
    // A weight of 0 makes the pole-net size the knot tolerance needs fail in the library.
    static_cast<GBspSurface*>(ts.pRecord)->pWeights[3] = 0.0;
    ZKTypedSurfaceValid(&ts, 0, &valid, &st);
    // The status tells this case from the two before it: there the check was completed with the
    // answer 0, here it could not be completed.
    EXPECT_EQ(st, ZK_LIBRARY_ERROR);
    EXPECT_EQ(valid, 0) << "a check that failed says nothing for the surface";
    FreeSurface(ts);
}

TEST_F(TypedSurfaces, ShapingReleasesWhatTheDestinationHeldAndStarvesCleanly)
{
    GTypedSurface ruled = Ruled(true), dome = Dome(true);
    // Loops in both spaces for the B-spline source.
    GBspSurface& b = *static_cast<GBspSurface*>(dome.pRecord);
    // The loops are closed by repeating the first point, so the square has five entries and the
    // triangle below has four. The counts passed on include the repeated point.
    const tagGPosition2d square[] = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}, {0.1, 0.1}};
    const tagGPosition loop[] = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 0, 0)};
    long st = ZK_OK;
    ZKGBoundaries2dFromNGPosition2ds(5, square, &b.boundaries2d, &st);
    ASSERT_EQ(st, ZK_OK);
    ZKGBoundariesFromNGPositions(4, loop, &b.boundaries, &st);
    ASSERT_EQ(st, ZK_OK);

    GTypedSurface out = BoundedPlane();
    // The destination still holds a bounded plane, so the call has to release that one by its old
    // code before it makes the ruled storage.
    ZKTypedSurfaceAllocWithSurface(&ruled, &out, &st);
    ASSERT_EQ(st, ZK_OK) << "the plane and its loop are released first (the fixture counts)";
    const GRuled& r = *static_cast<GRuled*>(out.pRecord);
    EXPECT_EQ(out.type, GEOM_RULED);
    EXPECT_EQ(r.pBaseCurve->type, GEOM_LINE);
    EXPECT_EQ(static_cast<GBspCurve*>(r.pTopCurve->pRecord)->numPoles, 5u);
    EXPECT_EQ(r.pSurface->uNumPoles, 4u);
    // Shapes the same destination a second time, now from ruled to B-spline. This releases the
    // record that r refers to, so r must not be read after this line.
    ZKTypedSurfaceAllocWithSurface(&dome, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    const GBspSurface& shaped = *static_cast<GBspSurface*>(out.pRecord);
    // Loops in space and loops in parameter space are shaped separately, so each count is checked
    // on its own.
    EXPECT_EQ(shaped.boundaries.numBoundaries, 1u);
    EXPECT_EQ(shaped.boundaries2d.numBoundaries, 1u);
    EXPECT_NE(shaped.pWeights, nullptr);
    FreeSurface(out);

    for (GTypedSurface* src : {&ruled, &dome}) {
        SCOPED_TRACE(int(src->type));
        ForEachAllocationFailure(
            [&] {
                GTypedSurface o{nullptr, 0};
                long s = ZK_OK, ignored = ZK_OK;
                ZKTypedSurfaceAllocWithSurface(src, &o, &s);
                // The free call has no null guard, here or in the starved run, so it must accept a
                // destination for which no block was made.
                ZKGTypedSurfaceFreeMem(&o, &ignored);
            },
            [&](long k, long before) {
                GTypedSurface o{nullptr, 0};
                long s = ZK_OK, ignored = ZK_OK;
                BSHeapFailAt(k);
                ZKTypedSurfaceAllocWithSurface(src, &o, &s);
                // Allocation works normally again from here, so the release and the checks are not
                // starved.
                BSHeapFailAt(0);
                EXPECT_TRUE(s == ZK_NO_MEMORY || s == ZK_LIBRARY_ERROR) << s;
                ZKGTypedSurfaceFreeMem(&o, &ignored);
                EXPECT_EQ(ignored, ZK_OK);
                EXPECT_EQ(BSHeapOutstanding(), before);
            });
        const tagGTransf T = Moved();
        // The transform gets its own sweep because its promise on failure is stricter than that of
        // shaping.
        ForEachAllocationFailure(
            [&] {
                GTypedSurface o{nullptr, 0};
                long s = ZK_OK, ignored = ZK_OK;
                ZKTypedSurfaceTransform(src, &T, &o, &s);
                ZKGTypedSurfaceFreeMem(&o, &ignored);
            },
            [&](long k, long before) {
                GTypedSurface o{nullptr, 0};
                long s = ZK_OK;
                BSHeapFailAt(k);
                ZKTypedSurfaceTransform(src, &T, &o, &s);
                BSHeapFailAt(0);
                EXPECT_NE(s, ZK_OK);
                EXPECT_EQ(o.pRecord, nullptr) << "a failed transform leaves no half-made block";
                // No free call comes before this count. The failed transform has to release
                // everything it had made by itself.
                EXPECT_EQ(BSHeapOutstanding(), before);
            });
    }
    FreeSurface(ruled);
    FreeSurface(dome);
}

}  // namespace
