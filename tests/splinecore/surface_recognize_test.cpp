// Recognisers: surfaces built from analytic shapes come back as those shapes with their
// parameters; swept surfaces give back their curve.
#include "heap_fixture.h"
#include "surface_test_support.h"

#include <cstring>
#include <functional>

using namespace surftest;

namespace {

// Builds surfaces from known shapes and checks that the recognisers return the shape's kind and
// parameters. A call reads the surface from a descriptor and writes its answer into the same
// descriptor, including a newly allocated curve for swept forms. The descriptor must enter with
// its curve pointer null, and whoever holds it has to free the curve afterwards.
class SurfaceRecognizeTest : public HeapCheckedTest {};

// Borrows the surface and owns the curve. It has to be declared after the surface it describes, so
// that it is destroyed first.
struct Descriptor {
    BSSurfaceDescriptor d;
    explicit Descriptor(ZDLbsp_surface* s)
    {
        // Zeroing clears the curve pointer, which a recogniser refuses when set, and the range
        // flag, so the whole surface is examined.
        std::memset(&d, 0, sizeof d);
        d.surface = s;
    }
    ~Descriptor()
    {
        long rc = 0;
        BSfreecv(&rc, d.curve);
    }
};

double Len(const double* a)
{
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

// |a x b| for unit vectors: 0 when parallel either way.
double Sine(const double* a, const double* b)
{
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    return Len(c);
}

TEST_F(SurfaceRecognizeTest, AnalyticRoundTrips)
{
    // The builder is a function so that each surface exists only while its own case runs. For a
    // cylinder or cone value1 and value2 are the radii at the two ends. For a torus they are the
    // tube radius and the signed distance from the centre to the tube centre.
    struct Case {
        const char* why;
        std::function<Surface()> build;
        int16_t kind;
        double origin[3];  // centre, or the foot on the axis at one end (cylinder, cone)
        double axis[3];    // up to sign
        double value1, value2, angle;
    };
    // The cone's radius falls from 3 to 1 while z rises from 1 to 5, a slope of 2 / 4 = 0.5.
    const double half = std::atan(0.5);
    const Case cases[] = {
        {"sphere",
         [] {
             return Sphere(P3{1, 2, 3}, 4);
         },
         BS_SURF_SPHERE,
         {1, 2, 3},
         {0, 0, 1},
         4,
         0,
         0},
        {"cylinder by revolution",
         [] {
             Curve l = Line(P3{2, 0, 0}, P3{2, 0, 5});
             return Revolve(l.c, P3{0, 0, 0}, P3{0, 0, 1}, 1, 0, 0);
         },
         BS_SURF_CYLINDER,
         {0, 0, 0},
         {0, 0, 1},
         2,
         2,
         0},
        {"cylinder by extrusion along x",
         [] {
             // The full circle of radius 3 lies in the plane x = 1 and is pushed 6 along x, so the
             // axis starts at (1, 0, 0).
             Curve c = Arc(P3{1, 0, 0}, P3{0, 3, 0}, P3{0, 0, 3}, 0, 2 * kPi);
             return Extrude(c.c, P3{6, 0, 0});
         },
         BS_SURF_CYLINDER,
         {1, 0, 0},
         {1, 0, 0},
         3,
         3,
         0},
        {"cone",
         [] {
             Curve l = Line(P3{3, 0, 1}, P3{1, 0, 5});
             return Revolve(l.c, P3{0, 0, 0}, P3{0, 0, 1}, 1, 0, 0);
         },
         BS_SURF_CONE,
         {0, 0, 1},
         {0, 0, 1},
         3,
         1,
         half},
        {"ring torus", [] { return Torus(3, 1); }, BS_SURF_TORUS, {0, 0, 0}, {0, 0, 1}, 1, 3, 0},
        {"spindle torus", [] { return Torus(1, 1.5, true); }, BS_SURF_TORUS, {0, 0, 0}, {0, 0, 1}, 1.5, 1, 0},
        {"inner part of a spindle torus",
         [] { return Torus(1, 1.5, false); },
         BS_SURF_TORUS,
         {0, 0, 0},
         {0, 0, 1},
         1.5,
         -1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Surface s = c.build();
        Descriptor d(s.s);
        long rc = -1;
        BSSurfaceRecognize(&d.d, 1, 99, &rc);
        ASSERT_EQ(rc, BSSUCC);
        ASSERT_EQ(d.d.kind, c.kind);
        EXPECT_EQ(d.d.curve, nullptr);
        // The sine is 0 for parallel and for opposite directions, so either sign of the axis
        // passes.
        EXPECT_LT(Sine(d.d.axis, c.axis), 1e-9);
        EXPECT_NEAR(d.d.value1, c.value1, 1e-9);
        if (c.kind == BS_SURF_SPHERE || c.kind == BS_SURF_TORUS) {
            EXPECT_LT(Dist(d.d.origin, c.origin), 1e-9);
        } else {
            // The two ends of the extent along the axis.
            const bool first = Dist(d.d.origin, c.origin) < 1e-9;
            EXPECT_TRUE(first || Dist(d.d.origin2, c.origin) < 1e-9);
            EXPECT_EQ(d.d.count, 2);
            // value1 is the radius at origin and value2 the radius at origin2, so the pair is read
            // in the order in which the ends were matched.
            EXPECT_NEAR(first ? d.d.value1 : d.d.value2, c.value1, 1e-9);
            EXPECT_NEAR(first ? d.d.value2 : d.d.value1, c.value2, 1e-9);
            EXPECT_NEAR(d.d.angle, c.angle, 1e-9);
        }
        if (c.kind == BS_SURF_TORUS) {
            // The sign counts here: the inner part of a spindle torus is told from the outer one
            // by value2 being -1 instead of 1.
            EXPECT_NEAR(d.d.value2, c.value2, 1e-9);
            // The tube circle of the seam lies |value2| along refDir (refDir from the centre
            // toward the tube centre), in the plane of auxDir.
            double p[3];
            BSSurfaceEval(s.s, 0.3, 0.0, 0, p, &rc);
            // refDir already points to the tube centre, so the length is taken without its sign;
            // with -1 the centre would land on the opposite side.
            const double R = std::fabs(d.d.value2);
            const double tube[3] = {d.d.origin[0] + R * d.d.refDir[0], d.d.origin[1] + R * d.d.refDir[1],
                                    d.d.origin[2] + R * d.d.refDir[2]};
            EXPECT_NEAR(Dist(p, tube), d.d.value1, 1e-9);
            // The offset from the tube centre must have no part along auxDir, which places the
            // seam circle in the plane at right angles to it.
            const double e[3] = {p[0] - tube[0], p[1] - tube[1], p[2] - tube[2]};
            EXPECT_NEAR(e[0] * d.d.auxDir[0] + e[1] * d.d.auxDir[1] + e[2] * d.d.auxDir[2], 0.0, 1e-9);
        }
    }
}

TEST_F(SurfaceRecognizeTest, SameSenseFollowsTheParametricNormal)
{
    // The sphere's u x v points inward; the same meridian turned the other way points outward.
    Curve m = Arc(P3{0, 0, 0}, P3{2, 0, 0}, P3{0, 0, 2}, -kPi / 2, kPi);
    // Both surfaces turn one half circle about the same line and cover the same sphere. Reversing
    // the axis reverses the derivative around it, and with that the direction of the normal.
    Surface in = Revolve(m.c, P3{0, 0, 0}, P3{0, 0, 1}, 1, 0, 0);
    Surface out = Revolve(m.c, P3{0, 0, 0}, P3{0, 0, -1}, 1, 0, 0);
    Descriptor a(in.s), b(out.s);
    long rc = -1;
    BSSurfaceRecognize(&a.d, 1, 99, &rc);
    BSSurfaceRecognize(&b.d, 1, 99, &rc);
    EXPECT_EQ(a.d.kind, BS_SURF_SPHERE);
    EXPECT_EQ(b.d.kind, BS_SURF_SPHERE);
    EXPECT_EQ(a.d.sameSense, 0);
    EXPECT_EQ(b.d.sameSense, 1);
}

TEST_F(SurfaceRecognizeTest, ApproximationsAreTheNearKinds)
{
    // A bicubic fit through points of a sphere lies on it only within the fit tolerance.
    const int n = 17;
    std::vector<double> grid;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // The patch spans latitudes from -0.6 to 0.6 and one radian of longitude, well away
            // from the poles, so no row of points collapses.
            const double th = -0.6 + 1.2 * i / (n - 1), ph = 1.0 * j / (n - 1);
            grid.push_back(5 * std::cos(th) * std::cos(ph));
            grid.push_back(5 * std::cos(th) * std::sin(ph));
            grid.push_back(5 * std::sin(th));
        }
    std::vector<double> uk(n + 4), vk(n + 4);
    long rc = -1;
    BSSurfaceKnotsFromPoints(4, 4, n, n, 0, 0, grid.data(), uk.data(), vk.data(), &rc);
    ASSERT_EQ(rc, BSSUCC);
    ZDLbsp_surface data = {};
    data.uOrder = data.vOrder = 4;
    data.uNumPoles = data.vNumPoles = n;
    data.uNumKnots = data.vNumKnots = n + 4;
    data.poles = grid.data();
    data.uKnots = uk.data();
    data.vKnots = vk.data();
    ZDLbsp_surface* fit = nullptr;
    // The fit writes into arrays that already exist, so a surface of matching orders and counts is
    // allocated first and given to an owner.
    BSAllocSurface(4, 4, n, n, 0, 0, &fit, &rc);
    Surface owner(fit);
    BSSurfaceFitGrid(&data, 1, fit, nullptr, &rc);
    ASSERT_EQ(rc, BSSUCC);
    Descriptor d(fit);
    BSSurfaceRecognize(&d.d, 1, 99, &rc);
    ASSERT_EQ(rc, BSSUCC);
    // The surface meets the sphere at the 17 x 17 points but strays slightly between them, so the
    // exact kind would be wrong. The radius below is allowed 1e-3 for the same reason.
    EXPECT_EQ(d.d.kind, BS_SURF_NEAR_SPHERE);
    EXPECT_NEAR(d.d.value1, 5.0, 1e-3);
}

TEST_F(SurfaceRecognizeTest, SweptFormsGiveBackTheirCurves)
{
    Curve wave = Spline(4, {{0, 0, 0}, {1, 2, 0}, {2, -1, 0.5}, {3, 1, 0}, {4, 0, 0}}, {1, 1.5, 1, 0.8, 1});
    Surface ext = Extrude(wave.c, P3{0, 1, 3});
    Curve profile = Spline(3, {{1, 0, 0}, {2, 0, 1}, {1.5, 0, 2}, {0.5, 0, 3}});
    Surface rev = Revolve(profile.c, P3{0, 0, 0}, P3{0, 0, 1}, 0, 0, 250);
    Surface sphere = Sphere(P3{0, 0, 0}, 2);
    struct Case {
        const char* why;
        ZDLbsp_surface* s;
        int form;  // 0 Recognize mode 0, 1 Projected, 2 Revolved
        int16_t kind;
        double value1;
        const ZDLbsp_curve* curve;  // the curve it must give back (null: only its ends checked)
    };
    // An extrusion's value1 is the length of its vector, sqrt(1 + 9) for (0, 1, 3). A revolution's
    // value1 is its turn in radians, so 250 degrees becomes 250 * pi / 180.
    const Case cases[] = {
        {"extrusion of a rational cubic", ext.s, 0, BS_SURF_EXTRUSION, std::sqrt(10.0), wave.c},
        {"the same by the projected form", ext.s, 1, BS_SURF_EXTRUSION, std::sqrt(10.0), wave.c},
        {"revolution of a spline profile by 250 degrees", rev.s, 0, BS_SURF_REVOLUTION, 250 * kPi / 180, profile.c},
        {"the sphere in its revolved form", sphere.s, 2, BS_SURF_REVOLUTION, 2 * kPi, nullptr},
        {"a sphere is no extrusion", sphere.s, 1, BS_SURF_GENERAL, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Descriptor d(c.s);
        long rc = -1;
        if (c.form == 0)
            BSSurfaceRecognize(&d.d, 1, 0, &rc);
        else if (c.form == 1)
            BSSurfaceRecognizeProjected(&d.d, &rc);
        else
            BSSurfaceRecognizeRevolved(&d.d, &rc);
        ASSERT_EQ(rc, BSSUCC);
        ASSERT_EQ(d.d.kind, c.kind);
        if (c.kind == BS_SURF_GENERAL) {
            EXPECT_EQ(d.d.curve, nullptr);
            // A general surface has no curve, and everything below reads one.
            continue;
        }
        EXPECT_NEAR(d.d.value1, c.value1, 1e-9);
        ASSERT_NE(d.d.curve, nullptr);
        if (c.curve) {
            // Equal points at equal parameters show that the curve returns with its
            // parametrization, not just its shape.
            for (double t : {0.0, 0.3, 0.7, 1.0}) {
                double a[3], b[3];
                BSCurveEvalDerivs(c.curve, t, 0, a, &rc);
                BSCurveEvalDerivs(d.d.curve, t, 0, b, &rc);
                EXPECT_LT(Dist(a, b), 1e-12);
            }
        }
        if (c.kind == BS_SURF_REVOLUTION) {
            // Turning the profile by value1 about the axis gives the surface's far edge.
            double p[3], q[3];
            const ZDLbsp_curve* k = d.d.curve;
            // The knot at index numPoles ends the curve's domain, so p is the last point of the
            // profile.
            BSCurveEvalDerivs(k, k->knots[k->numPoles], 0, p, &rc);
            const double* a = d.d.axis;
            EXPECT_NEAR(Len(a), 1.0, 1e-12);
            // The angle alone does not fix the turn, since a reversed axis would need the opposite
            // angle. The rotation below is written for +z.
            EXPECT_GT(a[2], 0.0) << "the turn runs counter-clockwise about the axis";
            const double ang = d.d.value1, cs = std::cos(ang), sn = std::sin(ang);
            // This turns about the z axis through the origin, which is the axis of both revolved
            // surfaces in the table.
            const double turned[3] = {cs * p[0] - sn * p[1], sn * p[0] + cs * p[1], p[2]};
            BSSurfaceEval(c.s, ULast(c.s), VLast(c.s), 0, q, &rc);
            EXPECT_LT(Dist(turned, q), 1e-9);
        }
    }
}

TEST_F(SurfaceRecognizeTest, PlanesAndGeneralSurfaces)
{
    // The line's direction (2, 1, 0) and the extrusion vector (-1, 3, 0) are both horizontal, so
    // the plane is z = 1 and its normal is z up to sign.
    Curve line = Line(P3{0, 0, 1}, P3{2, 1, 1});
    Surface plane = Extrude(line.c, P3{-1, 3, 0});
    Surface general = Random(41, 4, 4, 6, 6, true);
    Descriptor p(plane.s), g(general.s);
    long rc = -1;
    BSSurfaceRecognize(&p.d, 1, 99, &rc);
    EXPECT_EQ(rc, BSSUCC);
    EXPECT_EQ(p.d.kind, BS_SURF_PLANE);
    EXPECT_NEAR(std::fabs(p.d.axis[2]), 1.0, 1e-12);
    EXPECT_NEAR(p.d.origin[2], 1.0, 1e-12);
    BSSurfaceRecognize(&g.d, 1, 0, &rc);
    EXPECT_EQ(rc, BSSUCC);
    EXPECT_EQ(g.d.kind, BS_SURF_GENERAL);
    EXPECT_EQ(g.d.curve, nullptr);
}

TEST_F(SurfaceRecognizeTest, RangeAndRefusals)
{
    Surface s = Sphere(P3{0, 0, 0}, 1);
    Descriptor d(s.s);
    // The range limits are read only because this flag is set; the four values select a part of
    // the parameter rectangle.
    d.d.hasRange = 1;
    d.d.uStart = 0.2;
    d.d.uEnd = 0.7;
    d.d.vStart = 0.0;
    d.d.vEnd = 0.5;
    long rc = -1;
    BSSurfaceRecognize(&d.d, 1, 99, &rc);
    EXPECT_EQ(rc, BSSUCC);
    EXPECT_EQ(d.d.kind, BS_SURF_SPHERE) << "a part of a sphere";
    // The u domain ends at 1, so 1.5 lies outside. The other three limits stay as they were.
    d.d.uEnd = 1.5;
    BSSurfaceRecognize(&d.d, 1, 99, &rc);
    EXPECT_EQ(rc, BSINARG) << "a range beyond the domain";
    BSSurfaceRecognize(nullptr, 1, 99, &rc);
    EXPECT_EQ(rc, BSINARG);
    Descriptor busy(s.s);
    ZDLbsp_curve* held = nullptr;
    BSAllocCurve(2, 2, 0, 0, &held, &rc);
    // The descriptor now owns the curve and frees it at the end of the test, which requires the
    // refused call to leave the pointer as it is.
    busy.d.curve = held;
    BSSurfaceRecognizeRevolved(&busy.d, &rc);
    EXPECT_EQ(rc, BSINARG) << "a curve already in the descriptor is not overwritten";
    EXPECT_EQ(busy.d.curve, held);
}

TEST_F(SurfaceRecognizeTest, AllocationFailureLeavesNoCurve)
{
    Curve profile = Spline(3, {{1, 0, 0}, {2, 0, 1}, {1.5, 0, 2}, {0.5, 0, 3}});
    Surface rev = Revolve(profile.c, P3{0, 0, 0}, P3{0, 0, 1}, 0, 0, 100);
    for (int form = 0; form < 2; ++form) {
        SCOPED_TRACE(form == 0 ? "recognize" : "revolved");
        // A plain descriptor is used because every run clears it and then frees its own curve.
        BSSurfaceDescriptor d;
        long rc = -1;
        ForEachAllocationFailure(
            [&] {
                // A pointer left from an earlier run would make the call fail with BSINARG before
                // it reached any allocation.
                std::memset(&d, 0, sizeof d);
                d.surface = rev.s;
                if (form == 0)
                    BSSurfaceRecognize(&d, 1, 0, &rc);
                else
                    BSSurfaceRecognizeRevolved(&d, &rc);
                // The curve of a successful run is freed here so that the heap count returns to
                // its start. After a failure the pointer must be null, which the second callback
                // checks.
                if (rc == BSSUCC) {
                    long r = 0;
                    BSfreecv(&r, d.curve);
                }
            },
            [&](long, long before) {
                EXPECT_EQ(rc, BSNOMEMORY);
                EXPECT_EQ(d.curve, nullptr);
                EXPECT_EQ(BSHeapOutstanding(), before);
            });
    }
}

}  // namespace
