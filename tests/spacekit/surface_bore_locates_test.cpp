// Bore locates of typed surfaces: an unbounded plane is never picked, a trimmed plane only inside
// its loops and never in a hole, a B-spline surface also by a pick that passes close to its edge,
// trimmed spheres and cylinders only within their trims; the poly mesh is the ray's alone.
#include <cmath>
#include <vector>

#include "heap_fixture.h"
#include "surface_samples.h"

using namespace spacekit_test;

namespace {

class SurfaceBoreLocates : public HeapCheckedTest {};

tagGBoreLine Ray(tagGPosition p, tagGUnitVector d, double radius = 0.01)
{
    return BuildBoreLine(p, d, 100.0, -100.0, radius);
}

int RayLocate(const GTypedSurface& s, const tagGBoreLine& ray, long expectStatus = ZK_OK)
{
    int located = -1;
    long st = -1;
    ZKTypedSurfaceBoreLocate(&s, ray, &located, &st);
    EXPECT_EQ(st, expectStatus);
    return located;
}

int ConeLocate(const GTypedSurface& s, const tagGBoreLine& ray)
{
    tagGBoreCone cone{};
    long st = -1;
    BuildBoreCone(ray,
                  P(ray.point.x - 200 * ray.direction.x, ray.point.y - 200 * ray.direction.y,
                    ray.point.z - 200 * ray.direction.z),
                  cone, &st);
    EXPECT_EQ(st, 0);
    int located = -1;
    ZKTypedSurfaceBoreConeLocate(&s, &cone, &located, &st);
    EXPECT_EQ(st, ZK_OK);
    return located;
}

// A plane bounded by the rectangle swept from the segment along vec.
struct BoundedPlane {
    GPlane p{};
    BoundedPlane(const GLine& edge, tagGVector vec)
    {
        long st = -1;
        ZKBoundedPlaneByLineVec(&edge, &vec, &p, &st);
        EXPECT_EQ(st, ZK_OK);
    }
    ~BoundedPlane()
    {
        long st = 0;
        ZKGPlaneFreeMem(&p, &st);
    }
};

TEST_F(SurfaceBoreLocates, PlanesArePickedOnlyInsideTheirLoopsAndRectangles)
{
    const tagGUnitVector down = U(0, 0, -1);
    // An unbounded plane is never picked, even straight through.
    GPlane open = MakePlane(P(0, 0, 0), U(0, 0, 1), U(1, 0, 0));
    GTypedSurface to{&open, GEOM_PLANE};
    EXPECT_EQ(RayLocate(to, Ray(P(1, 1, 5), down)), 0);

    // The outer square [0, 4] x [0, 2] and a hole [1.5, 2.5] x [0.5, 1.5] as the plane's loops.
    BoundedPlane outer(MakeLine(P(0, 0, 0), U(1, 0, 0), 0, 4), V(0, 2, 0));
    BoundedPlane inner(MakeLine(P(1.5, 0.5, 0), U(1, 0, 0), 0, 1), V(0, 1, 0));
    GComplexString loops[2] = {outer.p.boundaries.pBoundaries[0], inner.p.boundaries.pBoundaries[0]};
    GPlane holed = outer.p;
    holed.boundaries.pBoundaries = loops;
    holed.boundaries.numBoundaries = 2;
    GTypedSurface th{&holed, GEOM_PLANE};
    GTypedSurface ts{&outer.p, GEOM_PLANE};
    struct Case {
        const GTypedSurface* s;
        tagGPosition at;
        double radius;
        int located;
        const char* why;
    } cases[] = {
        {&ts, P(2, 1, 5), 0.01, 1, "inside the loop"},
        {&ts, P(6, 1, 5), 0.01, 0, "outside the loop though on the carrier"},
        {&ts, P(4.005, 1, 5), 0.01, 1, "within the pick's width of the edge"},
        {&th, P(0.7, 1, 5), 0.01, 1, "inside the outer loop, outside the hole"},
        {&th, P(2, 1, 5), 0.01, 0, "in the hole"},
        {&th, P(1.5, 1, 5), 0.01, 1, "on the hole's edge"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RayLocate(*c.s, Ray(c.at, down, c.radius)), c.located) << c.why;
        EXPECT_EQ(ConeLocate(*c.s, Ray(c.at, down, c.radius)), c.located) << c.why << " (cone)";
    }

    // The rectangle alone: u in [-1, 1], v in [0, 3].
    GPlane rect = MakePlane(P(0, 0, 0), U(0, 0, 1), U(1, 0, 0));
    rect.uvRange = UV_RANGE_PARAMETERS;
    rect.uMin = -1;
    rect.uMax = 1;
    rect.vMin = 0;
    rect.vMax = 3;
    GTypedSurface tr{&rect, GEOM_PLANE};
    EXPECT_EQ(RayLocate(tr, Ray(P(0.5, 2, 5), down)), 1);
    EXPECT_EQ(RayLocate(tr, Ray(P(0.5, -1, 5), down)), 0);
    EXPECT_EQ(RayLocate(tr, Ray(P(0.5, 2, 5), U(1, 0, 0))), 0) << "a ray in the plane's direction misses";
}

TEST_F(SurfaceBoreLocates, BsplineSurfacesByFaceAndByEdge)
{
    WavySurface w;
    GTypedSurface ts{&w.b, GEOM_BSPSURFACE};
    const double u0 = w.b.pUKnots[3];
    const double vm = 0.5 * (w.b.pVKnots[3] + w.b.pVKnots[w.b.vNumPoles]);
    const tagGPosition inner = BspPointAt(w.b, 0.5 * (u0 + w.b.pUKnots[w.b.uNumPoles]), vm);
    EXPECT_EQ(RayLocate(ts, Ray(P(inner.x, inner.y, 10), U(0, 0, -1))), 1) << "through the face";
    EXPECT_EQ(ConeLocate(ts, Ray(P(inner.x, inner.y, 10), U(0, 0, -1))), 1);

    // Beside the first u edge, off the surface: within a wide pick of the edge, not a narrow one.
    const tagGPosition edge = BspPointAt(w.b, u0, vm);
    const tagGPosition beside = P(edge.x - 0.05, edge.y, 10);
    EXPECT_EQ(RayLocate(ts, Ray(beside, U(0, 0, -1), 0.01)), 0);
    EXPECT_EQ(RayLocate(ts, Ray(beside, U(0, 0, -1), 0.1)), 1) << "the edge phase picks it";
    EXPECT_EQ(ConeLocate(ts, Ray(beside, U(0, 0, -1), 0.1)), 1);
    EXPECT_EQ(RayLocate(ts, Ray(P(-5, -5, 10), U(0, 0, -1), 0.1)), 0) << "far away";
}

TEST_F(SurfaceBoreLocates, SpheresCylindersAndSweptSurfacesHonourTheirExtents)
{
    // The southern half of a unit sphere (u from the south pole up to the equator).
    GSphere sphere = MakeSphere(P(0, 0, 0), U(1, 0, 0), U(0, 0, 1), 1);
    GTypedSurface ts{&sphere, GEOM_SPHERE};
    const tagGBoreLine north = Ray(P(-5, 0, 0.8), U(1, 0, 0));
    const tagGBoreLine south = Ray(P(-5, 0, -0.8), U(1, 0, 0));
    EXPECT_EQ(RayLocate(ts, north), 1) << "the whole sphere";
    sphere.uvRange = UV_RANGE_PARAMETERS;
    sphere.uMin = 0;
    sphere.uMax = kPi / 2;
    sphere.vMin = 0;
    sphere.vMax = 2 * kPi;
    EXPECT_EQ(RayLocate(ts, north), 0) << "the cap beyond the trim";
    EXPECT_EQ(RayLocate(ts, south), 1);
    EXPECT_EQ(RayLocate(ts, Ray(P(-5, 0, 3), U(1, 0, 0))), 0);

    // A cylinder of radius 2 and height 3 bounded by its two end circles.
    GEllipse base = MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0);
    tagGVector height = V(0, 0, 3);
    GCone cyl{};
    long st = -1;
    ZKBoundedConeByEllipseVec(&base, &height, &cyl, &st);
    ASSERT_EQ(st, ZK_OK);
    GTypedSurface tc{&cyl, GEOM_CONE};
    EXPECT_EQ(RayLocate(tc, Ray(P(-5, 0.5, 1.5), U(1, 0, 0))), 1) << "through the side";
    EXPECT_EQ(RayLocate(tc, Ray(P(-5, 0.5, 4), U(1, 0, 0))), 0) << "above its top";
    EXPECT_EQ(RayLocate(tc, Ray(P(2, 0, 3.05), U(0, 1, 0), 0.1)), 1) << "past the top circle, within the pick";
    ZKGConeFreeMem(&cyl, &st);
    // An unbounded cylinder is never picked.
    GCone endless = MakeCone(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0, 0, 1);
    GTypedSurface te{&endless, GEOM_CONE};
    EXPECT_EQ(RayLocate(te, Ray(P(-5, 0.5, 1.5), U(1, 0, 0))), 0);

    // A ruled strip between two parallel segments: by its face and by its base curve.
    GLine baseLine = MakeLine(P(0, 0, 0), U(1, 0, 0), 0, 4);
    GLine topLine = MakeLine(P(0, 3, 0), U(1, 0, 0), 0, 4);
    GTypedCurve bc{&baseLine, GEOM_LINE}, tcv{&topLine, GEOM_LINE};
    GRuled ruled{};
    ruled.pBaseCurve = &bc;
    ruled.pTopCurve = &tcv;
    GTypedSurface tru{&ruled, GEOM_RULED};
    EXPECT_EQ(RayLocate(tru, Ray(P(2, 1, 5), U(0, 0, -1))), 1);
    EXPECT_EQ(RayLocate(tru, Ray(P(2, -0.05, 5), U(0, 0, -1), 0.1)), 1) << "beside the base curve";
    EXPECT_EQ(RayLocate(tru, Ray(P(2, -0.5, 5), U(0, 0, -1), 0.1)), 0);

    // The same strip as a projection: and its moved curve is an edge too.
    GProjection proj{};
    proj.projVec = V(0, 3, 0);
    proj.pCurve = &bc;
    GTypedSurface tp{&proj, GEOM_PROJECTION};
    EXPECT_EQ(RayLocate(tp, Ray(P(2, 1, 5), U(0, 0, -1))), 1);
    EXPECT_EQ(RayLocate(tp, Ray(P(2, 3.05, 5), U(0, 0, -1), 0.1)), 1) << "beside the moved curve";
    EXPECT_EQ(RayLocate(tp, Ray(P(2, 3.5, 5), U(0, 0, -1), 0.1)), 0);

    // A revolution of a segment: a disc's ring between radii 1 and 2, picked at its rim.
    GLine radial = MakeLine(P(1, 0, 0), U(1, 0, 0), 0, 1);
    GTypedCurve rc{&radial, GEOM_LINE};
    GRevolution rev{};
    rev.center = P(0, 0, 0);
    rev.axis = U(0, 0, 1);
    rev.sweepAngle = 2 * kPi;
    rev.pCurve = &rc;
    GTypedSurface trv{&rev, GEOM_REVOLUTION};
    EXPECT_EQ(RayLocate(trv, Ray(P(0, 1.5, 5), U(0, 0, -1))), 1);
    EXPECT_EQ(RayLocate(trv, Ray(P(0, 2.05, 5), U(0, 0, -1), 0.1)), 1) << "beside the outer circle";
    EXPECT_EQ(RayLocate(trv, Ray(P(0, 0.5, 5), U(0, 0, -1), 0.1)), 0) << "in the middle hole";
}

TEST_F(SurfaceBoreLocates, PolyMeshesAndRefusedCodes)
{
    std::vector<tagGPosition> pts = {P(0, 0, 0), P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)};
    std::vector<std::int32_t> facets = {1, 2, 3, 4};
    GPolyMesh mesh{};
    mesh.numPoints = 4;
    mesh.pPoints = pts.data();
    mesh.nFacets = 1;
    mesh.pFacets = facets.data();
    GTypedSurface tm{&mesh, GEOM_POLYMESH};
    EXPECT_EQ(RayLocate(tm, Ray(P(0.5, 0.5, 5), U(0, 0, -1))), 1);
    EXPECT_EQ(RayLocate(tm, Ray(P(3, 3, 5), U(0, 0, -1))), 0);
    tagGBoreCone cone{};
    long st = -1;
    BuildBoreCone(Ray(P(0.5, 0.5, 5), U(0, 0, -1)), P(0.5, 0.5, 100), cone, &st);
    int located = -1;
    ZKTypedSurfaceBoreConeLocate(&tm, &cone, &located, &st);
    EXPECT_EQ(st, ZK_NOT_AVAILABLE);
    EXPECT_EQ(located, 0);

    GTypedSurface odd{&mesh, 77};
    EXPECT_EQ(RayLocate(odd, Ray(P(0.5, 0.5, 5), U(0, 0, -1)), ZK_NOT_AVAILABLE), 0);
}

TEST_F(SurfaceBoreLocates, StarvedAllocationsAreReportedAndLeakNothing)
{
    WavySurface w;
    GTypedSurface ts{&w.b, GEOM_BSPSURFACE};
    const tagGPosition edge = BspPointAt(w.b, w.b.pUKnots[3], 0.5 * (w.b.pVKnots[3] + w.b.pVKnots[w.b.vNumPoles]));
    const tagGBoreLine ray = Ray(P(edge.x - 0.05, edge.y, 10), U(0, 0, -1), 0.1);
    int located = 0;
    long st = 0;
    ForEachAllocationFailure([&] { ZKTypedSurfaceBoreLocate(&ts, ray, &located, &st); },
                             [&](long, long before) {
                                 EXPECT_NE(st, ZK_OK);
                                 EXPECT_EQ(BSHeapOutstanding(), before);
                             });
}

}  // namespace
