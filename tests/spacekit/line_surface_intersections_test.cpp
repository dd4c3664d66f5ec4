// Lines against surfaces and two planes: every point found lies on the surface and on the
// line's segment; the library's answers for no intersection (-12), no single solution (46) and
// a surface it does not treat (48) become the statuses callers rely on; an elliptic cone is met
// in world coordinates; two bounded planes meet in the overlap of their extents.
#include <cmath>
#include <vector>

#include "heap_fixture.h"
#include "line_surface_codes.h"
#include "surface_samples.h"

using namespace spacekit_test;

namespace {

// Sends lines through planes, spheres, cones, tori, spline and swept surfaces, and planes through
// one another, and compares status, count and points with tables of expected answers. Outputs are
// usually seeded with values no answer can have, so an output the call leaves unwritten shows up.
// Points are then judged by meaning: put back onto the surface and measured against the line's
// segment. Planes, spheres and cones fill storage the caller provides, whereas tori, spline and
// swept surfaces and the typed dispatcher hand back an array that the test must give to ZKFree.
class LineSurface : public HeapCheckedTest {};

// Absolute tolerance for distances to a surface or a segment. The two-plane test uses tighter
// limits of its own, 1e-9 and 1e-12.
const double kOn = 1e-6;

TEST(LineSurfaceCodes, LibraryAnswersMapToStatuses)
{
    // The two mappings differ in one row only: BSNOTHANDLED is ZK_NOT_AVAILABLE for a surface but
    // a plain library error for a plane. No intersection is ZK_OK in both, so callers must look at
    // the count, not the status, to notice a miss.
    struct Case {
        long rc;
        long surface;
        long plane;
        const char* why;
    } cases[] = {
        {BSSUCC, ZK_OK, ZK_OK, "success"},
        {BSNOINTERSECT, ZK_OK, ZK_OK, "-12: no intersection is an empty answer"},
        {BSNOSOLUTION, ZK_NO_INTERSECTION, ZK_NO_INTERSECTION, "46: no single solution"},
        {BSNOTHANDLED, ZK_NOT_AVAILABLE, ZK_LIBRARY_ERROR, "48: a surface the library does not treat"},
        {BSINARG, ZK_LIBRARY_ERROR, ZK_LIBRARY_ERROR, "any other code is a library failure, never passed raw"},
        {BSNOMEMORY, ZK_LIBRARY_ERROR, ZK_LIBRARY_ERROR, "3 is not status 3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(spacekit::LineSurfaceStatus(c.rc), c.surface) << c.why;
        EXPECT_EQ(spacekit::LinePlaneStatus(c.rc), c.plane) << c.why;
    }
}

TEST_F(LineSurface, PlaneCrossingParallelAndLyingIn)
{
    // The plane is z = 2, so the vertical line from (1, 1, 0) reaches it at parameter 2: inside
    // [0, 5], outside [0, 1]. Both of those rows are ZK_OK and differ only in the count.
    const GPlane plane = MakePlane(P(0, 0, 2), U(0, 0, 1), U(1, 0, 0));
    struct Case {
        GLine line;
        int found;
        long status;
        const char* why;
    } cases[] = {
        {MakeLine(P(1, 1, 0), U(0, 0, 1), 0, 5), 1, ZK_OK, "crosses inside its segment"},
        {MakeLine(P(1, 1, 0), U(0, 0, 1), 0, 1), 0, ZK_OK, "crosses beyond its segment"},
        {MakeLine(P(1, 1, 0), U(1, 0, 0)), 0, ZK_OK, "parallel off the plane (-12)"},
        {MakeLine(P(1, 1, 2), U(1, 1, 0)), 0, ZK_NO_INTERSECTION, "lies in the plane (46)"},
    };
    for (const Case& c : cases) {
        // Seven is no possible count for a line and a plane, so the rows that expect 0 also prove
        // that the count is written when nothing is found.
        int found = 7;
        tagGPosition p{};
        long st = -1;
        ZKXGLineGPlane(&c.line, &plane, &found, &p, &st);
        EXPECT_EQ(st, c.status) << c.why;
        EXPECT_EQ(found, c.found) << c.why;
        // The position means something only when a point was found; on a miss it is not examined.
        if (found == 1) {
            EXPECT_NEAR(p.z, 2.0, kOn) << c.why;
            EXPECT_LE(DistanceToSegment(c.line, p), kOn) << c.why;
        }
    }
}

TEST_F(LineSurface, SphereKeepsOnlyTheSegmentsPoints)
{
    // The radius goes in as -2.0 while the hits are expected 2.0 from the centre, so its sign must
    // not change the surface. The line through the centre meets it at parameters -2 and 2: [0, 5]
    // keeps one, [-1, 1] keeps neither. At y = 4 the line is exactly one radius from the centre
    // and touches once.
    const GSphere sphere = MakeSphere(P(1, 2, 3), U(1, 0, 0), U(0, 0, 1), -2.0);
    struct Case {
        GLine line;
        int count;
        const char* why;
    } cases[] = {
        {MakeLine(P(1, 2, 3), U(1, 0, 0)), 2, "unbounded through the centre"},
        {MakeLine(P(1, 2, 3), U(1, 0, 0), 0, 5), 1, "bounded: one inside, one behind its start"},
        {MakeLine(P(1, 2, 3), U(1, 0, 0), -1, 1), 0, "bounded inside the sphere"},
        {MakeLine(P(1, 4, 3), U(1, 0, 0)), 1, "tangent: one touch"},
        {MakeLine(P(1, 5, 3), U(1, 0, 0)), 0, "misses"},
    };
    for (const Case& c : cases) {
        tagGPosition pts[2]{};
        int n = -1;
        long st = -1;
        ZKXGLineGSphere(&c.line, &sphere, &n, pts, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        // Fatal on purpose: n bounds the reads of a two-element array below, so a wrong count must
        // stop the test first.
        ASSERT_EQ(n, c.count) << c.why;
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(GDistance(pts[i], sphere.center), 2.0, kOn) << c.why;
            EXPECT_LE(DistanceToSegment(c.line, pts[i]), kOn) << c.why;
        }
    }
    // The crossing at parameter -2 lies behind the start and is dropped. The survivor at parameter
    // 2, (3, 2, 3), has to sit in slot 0, because callers read the first n entries and would
    // otherwise pick up an unused slot.
    tagGPosition pts[2]{};
    int n = 0;
    long st = -1;
    const GLine half = MakeLine(P(1, 2, 3), U(1, 0, 0), 0, 5);
    ZKXGLineGSphere(&half, &sphere, &n, pts, &st);
    ASSERT_EQ(n, 1);
    EXPECT_TRUE(Near(pts[0], P(3, 2, 3), kOn)) << "the inside point comes first";
}

// A point lies on a cone when its own parameters give it back.
::testing::AssertionResult OnCone(const GCone& cone, const tagGPosition& p)
{
    // Goes from position to (u, v) and back to a position, then compares the two. Both statuses
    // are checked before their outputs are used, since the zeroed u, v or q could otherwise pass
    // for an answer when the point is near the origin.
    double u = 0, v = 0;
    long st = -1;
    ZKConeParFromPosition(&cone, &p, &u, &v, &st);
    if (st != ZK_OK)
        return ::testing::AssertionFailure() << "no parameters, status " << st;
    tagGPosition q{};
    tagGUnitVector n{};
    ZKConePointOutwardNorm(&cone, u, v, 0, &q, &n, &st);
    if (st != ZK_OK)
        return ::testing::AssertionFailure() << "no point at (" << u << ", " << v << "), status " << st;
    return Near(p, q, 1e-6);
}

TEST_F(LineSurface, ConesAndCylindersCircularAndElliptic)
{
    // Sine and cosine of a half angle of 0.4 radians. In the rows, a sine of 0 with cosine 1 gives
    // a cylinder, a positive sine narrows the cone and a negative one widens it. The first
    // cylinder has radius 2 and is crossed at y = 0.5, so its hits are at x = ±sqrt(4 - 0.25),
    // about ±1.94.
    const double s = std::sin(0.4), c = std::cos(0.4);
    struct Case {
        GCone cone;
        GLine line;
        int count;
        long status;
        const char* why;
    } cases[] = {
        {MakeCone(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0, 0, 1), MakeLine(P(-5, 0.5, 3), U(1, 0, 0)), 2, ZK_OK,
         "cylinder crossed"},
        {MakeCone(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0, 0, 1), MakeLine(P(2, 0, -4), U(0, 0, 1)), 0,
         ZK_NO_INTERSECTION, "along a ruling of a cylinder"},
        {MakeCone(P(1, 1, 1), U(0, 0, 1), V(2, 0, 0), 1.0, s, c), MakeLine(P(-5, 1.2, 1.5), U(1, 0, 0)), 2, ZK_OK,
         "narrowing circular cone"},
        {MakeCone(P(1, 1, 1), U(0, 0, 1), V(2, 0, 0), 1.0, s, c, 1), MakeLine(P(-5, 1.2, 1.5), U(1, 0, 0)), 2, ZK_OK,
         "reverseU leaves the apex where it is"},
        {MakeCone(P(1, 1, 1), U(0, 0, 1), V(2, 0, 0), 1.0, -s, c), MakeLine(P(-5, 1.2, 1.5), U(1, 0, 0)), 2, ZK_OK,
         "widening circular cone"},
        {MakeCone(P(0, 0, 0), U(0, 1, 1), V(3, 0, 0), 0.5, 0, 1), MakeLine(P(-6, -1, 1), U(1, 0.2, 0)), 2, ZK_OK,
         "elliptic cylinder, tilted"},
        {MakeCone(P(1, -1, 2), U(0, 0, 1), V(0, 3, 0), 0.4, s, c), MakeLine(P(1.2, -6, 2.5), U(0.1, 1, 0.05)), 2, ZK_OK,
         "elliptic cone"},
        {MakeCone(P(1, -1, 2), U(0, 0, 1), V(0, 3, 0), 0.4, s, c), MakeLine(P(1.2, -6, 2.5), U(0.1, 1, 0.05), 0, 5), 1,
         ZK_OK, "elliptic cone, bounded segment reaching only the first sheet point"},
        {MakeCone(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 1.0, 1e-9), MakeLine(P(-5, 0, 0), U(1, 0, 0)), 0,
         ZK_NO_INTERSECTION, "a cone collapsed onto its base (46)"},
        {MakeCone(P(0, 0, 0), U(0, 0, 1), V(0, 0, 0), 1.0, s, c), MakeLine(P(-5, 0, 0), U(1, 0, 0)), 0, ZK_INVALID_ARG,
         "no base"},
    };
    for (const Case& k : cases) {
        tagGPosition pts[2]{};
        int n = -1;
        long st = -1;
        ZKXGLineGCone(&k.line, &k.cone, &n, pts, &st);
        EXPECT_EQ(st, k.status) << k.why;
        // The count is compared for failing rows too: it starts at -1 and must be 0 even when the
        // arguments are refused.
        EXPECT_EQ(n, k.count) << k.why;
        // Points are examined only after success, so a failing row is reported by its status and
        // count alone.
        for (int i = 0; i < n && st == ZK_OK; ++i) {
            EXPECT_TRUE(OnCone(k.cone, pts[i])) << k.why << ", point " << i;
            EXPECT_LE(DistanceToSegment(k.line, pts[i]), kOn) << k.why;
        }
    }
}

TEST_F(LineSurface, ToriAnalyticAndThroughTheTypedDispatch)
{
    // The ring has its centre at (1, 2, 3), radius 5 and tube radius 1. In the plane z = 3 the
    // line along x meets it at x = -5, -3, 5 and 7, that is at parameters 5, 7, 15 and 17 from x =
    // -10, and the bound of 9 keeps the first two. At z = 4 it only touches the top circle, at x =
    // -4 and 6, and each touch counts once.
    const GTorus ring = MakeTorus(P(1, 2, 3), U(0, 0, 1), U(1, 0, 0), 5, 1);
    // The tube radius 3 exceeds the ring radius 2, so the surface crosses itself on the axis. At
    // distance 0.5 from the axis the outer sheet is met at y = ±sqrt(9 - 1.5 * 1.5), about ±2.60,
    // and the inner one at y = ±sqrt(9 - 2.5 * 2.5), about ±1.66: four hits.
    const GTorus spindle = MakeTorus(P(0, 0, 0), U(0, 1, 0), U(1, 0, 0), 2, 3, 1);
    struct Case {
        const GTorus* torus;
        GLine line;
        int count;
        const char* why;
    } cases[] = {
        {&ring, MakeLine(P(-10, 2, 3), U(1, 0, 0)), 4, "across both sides of the tube"},
        {&ring, MakeLine(P(-10, 2, 4), U(1, 0, 0)), 2, "touching the top circle twice"},
        {&ring, MakeLine(P(-10, 2, 3), U(1, 0, 0), 0, 9), 2, "bounded to the first side"},
        {&ring, MakeLine(P(1, 2, 10), U(0, 0, 1)), 0, "down the axis"},
        {&spindle, MakeLine(P(0.5, -10, 0), U(0, 1, 0)), 4, "a spindle, both sheets"},
    };
    for (const Case& c : cases) {
        // The pointer starts as its own address, which is not null and not from the heap. A miss
        // must therefore replace it with null, and the call may neither read nor free what it
        // finds there.
        tagGPosition* pts = reinterpret_cast<tagGPosition*>(&pts);
        int n = -1;
        long st = -1;
        ZKXGLineGTorus(&c.line, c.torus, &n, &pts, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        EXPECT_EQ(n, c.count) << c.why;
        EXPECT_EQ(pts == nullptr, n == 0) << c.why;
        for (int i = 0; i < n; ++i) {
            EXPECT_LE(DistanceToTorus(*c.torus, pts[i]), kOn) << c.why;
            EXPECT_LE(DistanceToSegment(c.line, pts[i]), kOn) << c.why;
        }
        // Also reached with null, after the row that misses.
        ZKFree(pts);

        // The record takes a pointer to non-const, but both tori are const objects, so nothing
        // behind the dispatcher may write through it. The dispatcher must find the same number of
        // hits as the direct call.
        GTypedSurface ts{const_cast<GTorus*>(c.torus), GEOM_TORUS};
        tagGPosition* again = nullptr;
        int m = -1;
        ZKXGLineTypedSurface(&c.line, &ts, &m, &again, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        EXPECT_EQ(m, c.count) << c.why;
        ZKFree(again);
    }
}

TEST_F(LineSurface, BsplineSurfaceHitsLieOnItAndOnTheSegment)
{
    WavySurface w;
    struct Case {
        double u, v;  // the surface point the line is aimed through
        double dx, dy, dz;
        double start, end;
        int atLeast;
        const char* why;
    } cases[] = {
        {0.3, 0.4, 0, 0, 1, -1e30, 1e30, 1, "vertical through an inner point"},
        {0.7, 0.2, 0.3, -0.2, 1, -1e30, 1e30, 1, "slanted"},
        {0.5, 0.5, 0, 0, 1, -5, 5, 1, "bounded around the hit"},
        {0.5, 0.5, 0, 0, 1, 0.5, 5, 0, "bounded beyond the hit"},
    };
    // The valid parameter range runs from knot order - 1 to knot numPoles, not from the first knot
    // to the last. The fractions in the table are scaled into it, so 0.5 means the middle of the
    // range.
    const double u0 = w.b.pUKnots[w.b.uOrder - 1], u1 = w.b.pUKnots[w.b.uNumPoles];
    const double v0 = w.b.pVKnots[w.b.vOrder - 1], v1 = w.b.pVKnots[w.b.vNumPoles];
    for (const Case& c : cases) {
        const tagGPosition at = BspPointAt(w.b, u0 + c.u * (u1 - u0), v0 + c.v * (v1 - v0));
        // The root point is the surface point itself, so the aimed hit has parameter 0: [-5, 5]
        // contains it and [0.5, 5] leaves it out.
        const GLine line = MakeLine(at, U(c.dx, c.dy, c.dz), c.start, c.end);
        tagGPosition* pts = nullptr;
        int n = -1;
        long st = -1;
        ZKXGLineGBspSurface(&line, &w.b, &n, &pts, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        // A lower bound rather than an exact count, since a wavy surface may be met again
        // elsewhere on the same line.
        EXPECT_GE(n, c.atLeast) << c.why;
        EXPECT_EQ(pts == nullptr, n == 0) << c.why;
        bool throughAim = false;
        for (int i = 0; i < n; ++i) {
            EXPECT_LE(DistanceToBspSurface(w.b, pts[i]), kOn) << c.why;
            EXPECT_LE(DistanceToSegment(line, pts[i]), kOn) << c.why;
            throughAim = throughAim || GDistance(pts[i], at) < 1e-5;
        }
        // Works in both directions: the aimed point must be among the hits when it is within the
        // bounds, and must be absent when the segment starts beyond it.
        EXPECT_EQ(throughAim, c.atLeast > 0) << c.why;
        ZKFree(pts);
    }
    // Far above the surface, parallel to it: -12 from the library is an empty answer.
    const GLine miss = MakeLine(P(0, 0, 50), U(1, 0, 0));
    tagGPosition* pts = nullptr;
    int n = -1;
    long st = -1;
    ZKXGLineGBspSurface(&miss, &w.b, &n, &pts, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(pts, nullptr);
}

TEST_F(LineSurface, SweptSurfacesGoThroughTheLibrarysRecord)
{
    // The segment from x = 0 to 4 is swept by (0, 3, 0) into a flat strip at z = 0, which the
    // vertical line at x = 2, y = 1 meets at (2, 1, 0). The record points to the curve and the
    // curve to the line, so these locals have to outlive the calls.
    GLine base = MakeLine(P(0, 0, 0), U(1, 0, 0), 0, 4);
    GTypedCurve curve{&base, GEOM_LINE};
    GProjection proj{};
    proj.projVec = V(0, 3, 0);
    proj.pCurve = &curve;
    const GLine line = MakeLine(P(2, 1, -5), U(0, 0, 1));
    tagGPosition* pts = nullptr;
    int n = -1;
    long st = -1;
    ZKXGLineGProjection(&line, &proj, &n, &pts, &st);
    EXPECT_EQ(st, ZK_OK);
    ASSERT_EQ(n, 1);
    EXPECT_TRUE(Near(pts[0], P(2, 1, 0), kOn));
    ZKFree(pts);

    // The strip reaches 3 along y only: a line beyond it misses.
    const GLine beyond = MakeLine(P(2, 4, -5), U(0, 0, 1));
    // The array was just freed, so the old address is cleared before the variable is used again.
    pts = nullptr;
    ZKXGLineGProjection(&beyond, &proj, &n, &pts, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(pts, nullptr);

    // A revolution of a segment parallel to the axis is a cylinder of radius 2.
    GLine profile = MakeLine(P(2, 0, 0), U(0, 0, 1), 0, 3);
    GTypedCurve pc{&profile, GEOM_LINE};
    GRevolution rev{};
    rev.center = P(0, 0, 0);
    rev.axis = U(0, 0, 1);
    rev.sweepAngle = 2 * kPi;
    rev.pCurve = &pc;
    // At y = 0.5 a full turn of radius 2 is met at x = ±sqrt(4 - 0.25), about ±1.94. The height z
    // = 1 is within the profile's 0 to 3, so the ends of the surface play no part.
    const GLine across = MakeLine(P(-5, 0.5, 1), U(1, 0, 0));
    GTypedSurface ts{&rev, GEOM_REVOLUTION};
    pts = nullptr;
    ZKXGLineTypedSurface(&across, &ts, &n, &pts, &st);
    EXPECT_EQ(st, ZK_OK);
    ASSERT_EQ(n, 2);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(std::hypot(pts[i].x, pts[i].y), 2.0, kOn);
    ZKFree(pts);
}

TEST_F(LineSurface, DispatcherRefusesOtherCodesAndHoldsNoArrayAfterAFailure)
{
    const GLine line = MakeLine(P(0, 0, -5), U(0, 0, 1));
    GPolyMesh mesh{};
    GTypedSurface ts{&mesh, GEOM_POLYMESH};
    tagGPosition dummy{};
    // A stack address takes the place of an old result. The refusal must set it to null, since a
    // caller would otherwise free or read memory that was never handed out.
    tagGPosition* pts = &dummy;
    int n = -1;
    long st = -1;
    ZKXGLineTypedSurface(&line, &ts, &n, &pts, &st);
    EXPECT_EQ(st, ZK_NOT_AVAILABLE);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(pts, nullptr);

    // The same outputs are used again after the refusal, so a failed call must not spoil the next
    // one. Through the dispatcher even a plane's single point comes in an array to be freed,
    // unlike the direct plane call.
    GPlane plane = MakePlane(P(0, 0, 0), U(0, 0, 1), U(1, 0, 0));
    GTypedSurface tp{&plane, GEOM_PLANE};
    ZKXGLineTypedSurface(&line, &tp, &n, &pts, &st);
    EXPECT_EQ(st, ZK_OK);
    ASSERT_EQ(n, 1);
    EXPECT_TRUE(Near(pts[0], P(0, 0, 0), kOn));
    ZKFree(pts);
}

TEST_F(LineSurface, StarvedAllocationsAreReportedAndLeakNothing)
{
    WavySurface w;
    // Index 3 is where the parameter range starts only for order 4, so it has to change if the
    // sample surface gets another order. The line starts on the surface, which keeps the starved
    // call on the path that returns points.
    const tagGPosition at = BspPointAt(w.b, 0.5 * (w.b.pUKnots[3] + w.b.pUKnots[w.b.uNumPoles]),
                                       0.5 * (w.b.pVKnots[3] + w.b.pVKnots[w.b.vNumPoles]));
    const GLine line = MakeLine(at, U(0.1, 0.1, 1));
    GTypedSurface ts{&w.b, GEOM_BSPSURFACE};
    tagGPosition* pts = nullptr;
    int n = 0;
    long st = 0;
    const long made = ForEachAllocationFailure(
        [&] {
            // Cleared in each round, so that ZKFree gets either this round's array or null, never
            // an address freed in an earlier round.
            pts = nullptr;
            ZKXGLineTypedSurface(&line, &ts, &n, &pts, &st);
            ZKFree(pts);
        },
        [&](long, long before) {
            // Two answers are right, depending on where the allocation failed: the library's own
            // out-of-memory code is mapped to ZK_LIBRARY_ERROR, as the table of codes at the top
            // shows.
            EXPECT_TRUE(st == ZK_NO_MEMORY || st == ZK_LIBRARY_ERROR) << st;
            EXPECT_EQ(n, 0);
            // Anything the call had allocated before the failure must be released again, or the
            // number of outstanding blocks would exceed the one taken before the round.
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    // Proves that there were allocations to starve; with none, the checks above would never run
    // and the test would pass empty.
    EXPECT_GT(made, 2);
}

// A bounded plane over the parallelogram swept by the segment along vec.
struct BoundedPlane {
    // Owned by this object and released by its destructor. Keep it a named local and do not copy
    // it, since each copy would release the same memory.
    GPlane p{};
    BoundedPlane(const GLine& edge, tagGVector vec)
    {
        long st = -1;
        ZKBoundedPlaneByLineVec(&edge, &vec, &p, &st);
        // A non-fatal check, because GoogleTest's fatal assertions cannot be used in a
        // constructor.
        EXPECT_EQ(st, ZK_OK);
    }
    ~BoundedPlane()
    {
        // Runs when the test body ends, even after a fatal failure has returned early, and before
        // the fixture is torn down.
        long st = 0;
        ZKGPlaneFreeMem(&p, &st);
    }
};

TEST_F(LineSurface, TwoPlanesMeetInTheOverlapOfTheirExtents)
{
    // The example of the horizontal and the xz plane: x is fixed at 1, y = c2 and z = c1.
    GPlane a = MakePlane(P(0, 0, 3), U(0, 0, 1), U(1, 0, 0));
    // The direction is the cross product of the normals in argument order: (0, 0, 1) x (0, 1, 0) =
    // (-1, 0, 0). Swapping the planes would flip its sign.
    GPlane b = MakePlane(P(0, -2, 0), U(0, 1, 0), U(1, 0, 0));
    GLine line{};
    long st = -1;
    ZKXGPlaneGPlane(&a, &b, &line, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(line.rootPoint, P(1, -2, 3), 1e-12));
    EXPECT_TRUE(Near(line.direction, U(-1, 0, 0), 1e-12));
    // Compared exactly, since -1e30 and 1e30 are fixed marks for an unbounded line, not computed
    // lengths.
    EXPECT_EQ(line.start, -1e30);
    EXPECT_EQ(line.end, 1e30);

    // Every dominant axis: the root point lies on both planes.
    struct Case {
        GPlane p1, p2;
        const char* why;
    } cases[] = {
        {MakePlane(P(1, 2, 3), U(0, 1, 0.2), U(1, 0, 0)), MakePlane(P(-1, 0, 2), U(0.1, 0, 1), U(1, 0, 0)), "x"},
        {MakePlane(P(1, 2, 3), U(1, 0, 0.1), U(0, 1, 0)), MakePlane(P(-1, 0, 2), U(0.2, 1, 0), U(1, 0, 0)), "z"},
        {MakePlane(P(1, 2, 3), U(1, 0.1, 0), U(0, 1, 0)), MakePlane(P(-1, 0, 2), U(0, 0.2, 1), U(1, 0, 0)), "y"},
    };
    for (const Case& c : cases) {
        ZKXGPlaneGPlane(&c.p1, &c.p2, &line, &st);
        ASSERT_EQ(st, ZK_OK) << c.why;
        for (const GPlane* p : {&c.p1, &c.p2}) {
            // Parameter 0 tests the root point and 7 tests the direction; with both points on a
            // plane the whole line lies in it.
            for (double t : {0.0, 7.0}) {
                const tagGPosition q =
                    P(line.rootPoint.x + t * line.direction.x, line.rootPoint.y + t * line.direction.y,
                      line.rootPoint.z + t * line.direction.z);
                // Signed distance from the plane: the offset from its root point, projected onto
                // its normal.
                const double off = (q.x - p->rootPoint.x) * p->normal.x + (q.y - p->rootPoint.y) * p->normal.y +
                                   (q.z - p->rootPoint.z) * p->normal.z;
                EXPECT_NEAR(off, 0.0, 1e-9) << c.why;
            }
        }
    }

    // A plane against itself gets the parallel status as well; coincident planes have no answer of
    // their own.
    ZKXGPlaneGPlane(&a, &a, &line, &st);
    EXPECT_EQ(st, ZK_PARALLEL);

    // A horizontal square over x in [0, 4] and a vertical one over x in [2, 6]: their line runs
    // along x and only [2, 4] lies in both.
    BoundedPlane h(MakeLine(P(0, -1, 0), U(1, 0, 0), 0, 4), V(0, 2, 0));
    BoundedPlane v(MakeLine(P(2, 0, -1), U(1, 0, 0), 0, 4), V(0, 0, 2));
    ZKXGPlaneGPlane(&h.p, &v.p, &line, &st);
    ASSERT_EQ(st, ZK_OK);
    // Start and end count from a root point that the call chooses, so they are turned into world
    // positions before being compared with the squares.
    const tagGPosition e1 =
        P(line.rootPoint.x + line.start * line.direction.x, line.rootPoint.y + line.start * line.direction.y,
          line.rootPoint.z + line.start * line.direction.z);
    const tagGPosition e2 =
        P(line.rootPoint.x + line.end * line.direction.x, line.rootPoint.y + line.end * line.direction.y,
          line.rootPoint.z + line.end * line.direction.z);
    // The line may run either way along x, so the ends are ordered first: 2 is the larger of the
    // two lower limits and 4 the smaller of the two upper ones.
    EXPECT_NEAR(std::fmin(e1.x, e2.x), 2.0, 1e-9);
    EXPECT_NEAR(std::fmax(e1.x, e2.x), 4.0, 1e-9);
    EXPECT_NEAR(e1.y, 0.0, 1e-9);
    EXPECT_NEAR(e1.z, 0.0, 1e-9);

    // One bounded plane against an unbounded one: the bounded extent alone.
    ZKXGPlaneGPlane(&h.p, &b, &line, &st);
    ASSERT_EQ(st, ZK_OK);
    // The line lies at y = -2 while the square covers y from -1 to 1, so the 4 is the square's
    // span measured along the line, not a chord through it.
    EXPECT_NEAR(line.end - line.start, 4.0, 1e-9);

    // Extents that do not overlap meet nowhere.
    BoundedPlane far(MakeLine(P(10, 0, -1), U(1, 0, 0), 0, 4), V(0, 0, 2));
    // This one covers x from 10 to 14, apart from the 0 to 4 of the first square. The carriers
    // still cross, so the answer is ZK_NO_INTERSECTION rather than ZK_PARALLEL, and unlike a
    // line's miss it is not ZK_OK.
    ZKXGPlaneGPlane(&h.p, &far.p, &line, &st);
    EXPECT_EQ(st, ZK_NO_INTERSECTION);
}

}  // namespace
