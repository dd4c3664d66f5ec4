// Iso curves, collapsed edges, closure flags and the seam test.
#include "heap_fixture.h"
#include "surface_test_support.h"

using namespace surftest;

namespace {

class SurfaceEdgesTest : public HeapCheckedTest {};

// Allocates a curve of fitting shape and fills it. Direction 1 fixes u, so the result takes order
// and pole count from v; direction 2 is the reverse. Refusals of the iso call itself are left in
// rc for the caller to check.
Curve IsoOf(const ZDLbsp_surface* s, int16_t direction, double t, int16_t relative, long* rc)
{
    ZDLbsp_curve* c = nullptr;
    const bool fixedU = direction == 1;
    BSAllocCurve(fixedU ? s->vOrder : s->uOrder, fixedU ? s->vNumPoles : s->uNumPoles, s->rational, 0, &c, rc);
    // A non-fatal check, since the fatal form of GoogleTest cannot be used in a function that
    // returns a value.
    EXPECT_EQ(*rc, BSSUCC);
    BSSurfaceIsoCurve(rc, s, direction, t, relative, c);
    return Curve(c);
}

TEST_F(SurfaceEdgesTest, IsoCurvesRunOnTheSurface)
{
    struct Case {
        const char* why;
        Surface s;
    };
    Case cases[] = {
        {"rational bicubic", Random(31, 4, 4, 7, 6, true)},
        {"plain quadratic by cubic", Random(32, 3, 4, 5, 7, false)},
        {"sphere", Sphere(P3{1, 1, 1}, 3)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.why);
        const ZDLbsp_surface* s = c.s.s;
        // Both ends of the range are included, where the iso curve is an edge of the surface; for
        // the sphere this covers the collapsed ones.
        for (double f : {0.0, 0.33, 0.5, 1.0}) {
            const double u0 = UFirst(s) + (ULast(s) - UFirst(s)) * f;
            const double v0 = VFirst(s) + (VLast(s) - VFirst(s)) * f;
            long rc = -1;
            // The parameter is given in the surface's own range here and as a share from 0 to 1 in
            // the next call, so both meanings of the relative flag are covered.
            Curve alongV = IsoOf(s, 1, u0, 0, &rc);
            ASSERT_EQ(rc, BSSUCC);
            Curve alongU = IsoOf(s, 2, f, 1, &rc);
            ASSERT_EQ(rc, BSSUCC) << "relative parameter";
            for (double g : {0.0, 0.1, 0.6, 1.0}) {
                const double v = VFirst(s) + (VLast(s) - VFirst(s)) * g;
                const double u = UFirst(s) + (ULast(s) - UFirst(s)) * g;
                double a[3], b[3], c2[3], d[3];
                // The curve is evaluated at the same v as the surface, which holds only if the iso
                // curve keeps the knot range of the surface and does not rescale it.
                BSCurveEvalDerivs(alongV.c, v, 0, a, &rc);
                BSSurfaceEval(s, u0, v, 0, b, &rc);
                EXPECT_LT(Dist(a, b), 1e-12);
                BSCurveEvalDerivs(alongU.c, u, 0, c2, &rc);
                BSSurfaceEval(s, u, v0, 0, d, &rc);
                EXPECT_LT(Dist(c2, d), 1e-12);
            }
        }
    }
}

TEST_F(SurfaceEdgesTest, IsoCurveRefusals)
{
    Surface s = Random(33, 3, 3, 4, 5, false);
    long rc = 0;
    Curve ok = IsoOf(s.s, 1, 0.5, 0, &rc);
    EXPECT_EQ(rc, BSSUCC);
    // Only 1 and 2 name a direction.
    BSSurfaceIsoCurve(&rc, s.s, 3, 0.5, 0, ok.c);
    EXPECT_EQ(rc, BSINARG) << "direction";
    // 1.5 is clearly outside, while the 1 + 1e-9 tried next is close enough to count as the edge.
    BSSurfaceIsoCurve(&rc, s.s, 1, 1.5, 0, ok.c);
    EXPECT_EQ(rc, BSINARG) << "outside the domain";
    BSSurfaceIsoCurve(&rc, s.s, 1, 1.0 + 1e-9, 0, ok.c);
    EXPECT_EQ(rc, BSSUCC) << "within the distance tolerance of the edge";
    // A line has two poles, but a curve along v of this surface needs five.
    Curve small = Line(P3{0, 0, 0}, P3{1, 0, 0});
    BSSurfaceIsoCurve(&rc, s.s, 1, 0.5, 0, small.c);
    EXPECT_EQ(rc, BSNOROOM);
}

TEST_F(SurfaceEdgesTest, CollapsedEdgesAndClosure)
{
    struct Case {
        const char* why;
        Surface s;
        int16_t uLow, uHigh, vLow, vHigh;
        int16_t uClosed, vClosed;
        int16_t uSeam, vSeam;  // 0: closed with a continuous tangent plane
    };
    // The path ends where it began but turns at that corner, so the extrusion is closed in u with
    // a crease and its seam result is 1.
    Curve square = Spline(2, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    Curve circle = Arc(P3{0, 0, 0}, P3{1, 0, 0}, P3{0, 1, 0}, 0, 2 * kPi);
    // The first point lies on the axis, so turning it yields a single point and the low u edge
    // collapses.
    Curve cone = Line(P3{0, 0, 2}, P3{1, 0, 0});
    Case cases[] = {
        {"sphere: both meridian ends are poles, closed around", Sphere(P3{0, 0, 0}, 1), 1, 1, 0, 0, 0, 1, 1, 0},
        {"cone with its apex at the start of u", Revolve(cone.c, P3{0, 0, 0}, P3{0, 0, 1}, 1, 0, 0), 1, 0, 0, 0, 0, 1,
         1, 0},
        {"extruded square: closed with a crease", Extrude(square.c, P3{0, 0, 1}), 0, 0, 0, 0, 1, 0, 1, 1},
        {"extruded circle: closed and smooth", Extrude(circle.c, P3{0, 0, 1}), 0, 0, 0, 0, 1, 0, 0, 1},
        {"random open patch", Random(34, 3, 3, 5, 5, true), 0, 0, 0, 0, 0, 0, 1, 1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.why);
        int16_t f[4] = {-1, -1, -1, -1};
        long rc = -1;
        BSSurfaceDegenerateEdges(c.s.s, &f[0], &f[1], &f[2], &f[3], &rc);
        ASSERT_EQ(rc, BSSUCC);
        EXPECT_EQ(f[0], c.uLow);
        EXPECT_EQ(f[1], c.uHigh);
        EXPECT_EQ(f[2], c.vLow);
        EXPECT_EQ(f[3], c.vHigh);
        // 7 is neither answer, so both flags must be written by the call, also when the result is
        // 0.
        c.s.s->uClosed = c.s.s->vClosed = 7;
        BSSurfaceSetClosure(c.s.s, &rc);
        ASSERT_EQ(rc, BSSUCC);
        EXPECT_EQ(c.s.s->uClosed, c.uClosed);
        EXPECT_EQ(c.s.s->vClosed, c.vClosed);
        // Being closed does not make a surface periodic; the flags stay 0 even for the full turns.
        EXPECT_EQ(c.s.s->uPeriodic, 0);
        EXPECT_EQ(c.s.s->vPeriodic, 0);
        int16_t seam = -1;
        // The seam test numbers u as 0 and v as 1, unlike the iso call, which uses 1 and 2. An
        // open direction also gives 1, as for the random patch.
        BSSurfaceSeamTest(&rc, c.s.s, 0, 0, &seam);
        ASSERT_EQ(rc, BSSUCC);
        EXPECT_EQ(seam, c.uSeam) << "u";
        BSSurfaceSeamTest(&rc, c.s.s, 1, 0, &seam);
        EXPECT_EQ(seam, c.vSeam) << "v";
    }
}

TEST_F(SurfaceEdgesTest, IsoCurveWithoutScratch)
{
    Surface s = Random(35, 4, 4, 600, 4, true);
    ZDLbsp_curve* c = nullptr;
    long rc = 0;
    // Fixing v leaves a curve along u, so the destination needs the 600 poles and order 4 of that
    // direction.
    BSAllocCurve(4, 600, 1, 0, &c, &rc);
    Curve owner(c);
    ForEachAllocationFailure([&] { BSSurfaceIsoCurve(&rc, s.s, 2, 0.5, 0, c); },
                             [&](long, long before) {
                                 EXPECT_EQ(rc, BSNOMEMORY);
                                 EXPECT_EQ(BSHeapOutstanding(), before);
                             });
}

}  // namespace
