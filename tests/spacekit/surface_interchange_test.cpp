// Spatial surfaces through the spline library's interchange surface: what the library builds
// satisfies the analytic surface's equation, and the recognisers give the analytic record back.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "heap_fixture.h"
#include "spatial_test_support.h"

using namespace spacekit_test;

namespace {

class SurfaceInterchange : public HeapCheckedTest {};

// One interchange surface, released through the library.
struct Owned {
    // Passed as &s.s to the calls that build a surface. It starts null, and the destructor also
    // runs when a build has failed and left it so.
    ZDLbsp_surface* s = nullptr;
    ~Owned() { reset(); }
    void reset()
    {
        long rc = 0;
        BSFreeSurface(&rc, s);
        s = nullptr;
    }
};

// The largest deviation of the surface's points on a 13 x 13 parameter grid from an implicit
// equation f(p) = 0 whose value is a distance.
double WorstDeviation(const ZDLbsp_surface* s, const std::function<double(const double*)>& f)
{
    double worst = 0;
    // The domain of a B-spline runs from knot order - 1 to knot numPoles. With 6 poles of order 4
    // there are 10 knots, and the domain lies between knots 3 and 6.
    const double u0 = s->uKnots[s->uOrder - 1], u1 = s->uKnots[s->uNumPoles];
    const double v0 = s->vKnots[s->vOrder - 1], v1 = s->vKnots[s->vNumPoles];
    for (int i = 0; i <= 12; ++i)
        for (int j = 0; j <= 12; ++j) {
            double p[3];
            long rc = -1;
            // Twelve steps put samples on both ends, the middle and the quarter points of the
            // domain. The torus test needs this, since it compares the largest radius sampled with
            // the true one to 1e-9.
            BSSurfaceEval(s, u0 + (u1 - u0) * i / 12, v0 + (v1 - v0) * j / 12, 0, p, &rc);
            EXPECT_EQ(rc, 0);
            worst = std::max(worst, std::fabs(f(p)));
        }
    return worst;
}

// Distance from the z axis through the origin. A surface about another axis, such as the extruded
// arc below, has to shift its coordinates first.
double Rho(const double* p)
{
    return std::hypot(p[0], p[1]);
}

// A line as a typed curve over caller storage.
struct TypedLine {
    // tc points at the line inside the same object, so a profile must stay in place and outlive
    // the revolution or ruled record that refers to it.
    GLine line{};
    GTypedCurve tc{};
    TypedLine(tagGPosition a, tagGPosition b)
    {
        long st = 0;
        ZKGLineBy2Pts(&a, &b, &line, &st);
        tc.pRecord = &line;
        tc.type = 3;
    }
};

struct TypedArc {
    // Holds a copy of the arc and points tc at that copy, so a temporary from MakeArc can be
    // passed in.
    GArc arc{};
    GTypedCurve tc{};
    explicit TypedArc(const GArc& a) : arc(a)
    {
        tc.pRecord = &arc;
        tc.type = 16;
    }
};

// A point of a cone record: C + (E(v) - C)(1 + sigma u t / R) + N sigma u.
tagGPosition ConePoint(const GCone& c, double u, double v)
{
    // R is the length of the major axis, the base radius of a circular cone. The angle v picks the
    // direction from the center, and u is a height along the normal, not a length along the slope.
    const double R =
        std::sqrt(c.ellipse.majorAxis.x * c.ellipse.majorAxis.x + c.ellipse.majorAxis.y * c.ellipse.majorAxis.y +
                  c.ellipse.majorAxis.z * c.ellipse.majorAxis.z);
    // reverseU changes the sign of the height and of the growth together, so the point moves to
    // the other side of the base but stays on the same cone.
    const double sigma = c.reverseU ? -1.0 : 1.0;
    const double t = c.sineAngle / c.cosineAngle;
    tagGPosition e{};
    long st = 0;
    ZKGetGEllipseGPositionFromPar(&c.ellipse, v, &e, &st);
    // The factor is the radius at this height divided by R. With R = 2, t = -1/3 and u = 3 it is 1
    // - 1/2 = 0.5, a radius of 1. For a cylinder t is 0 and the factor stays 1.
    const double k = 1 + sigma * u * t / R;
    return P(c.ellipse.center.x + (e.x - c.ellipse.center.x) * k + c.ellipse.normal.x * sigma * u,
             c.ellipse.center.y + (e.y - c.ellipse.center.y) * k + c.ellipse.normal.y * sigma * u,
             c.ellipse.center.z + (e.z - c.ellipse.center.z) * k + c.ellipse.normal.z * sigma * u);
}

TEST_F(SurfaceInterchange, ToriSatisfyTheirEquationAndComeBack)
{
    struct Case {
        double major, minor;
        // Equals major + minor with the sign of major kept: 3 + 5 = 8 for the outer spindle, -3 +
        // 5 = 2 for the inner one.
        double rhoMax;  // the farthest the surface reaches from the axis
        const char* why;
    };
    const Case cases[] = {
        {4.0, 1.5, 5.5, "a ring torus from the whole tube circle"},
        {2.0, 2.0, 4.0, "a horn torus (r = R) still from the whole circle"},
        {3.0, 5.0, 8.0, "a spindle torus: the outer arc between the axis points"},
        {-3.0, 5.0, 2.0, "a spindle torus with a negative major radius: the inner arc beyond the axis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GTorus t{};
        t.center = P(0, 0, 0);
        t.normal = U(0, 0, 1);
        t.originDir = U(1, 0, 0);
        t.majorRadius = c.major;
        t.minorRadius = c.minor;
        Owned s;
        long st = -1;
        ZKGTorusToZDLbsp_surface(&t, &s.s, &st);
        ASSERT_EQ(st, ZK_OK);
        // The equation below takes the smaller distance to two tube circles, at R and at -R. For
        // major -3 and minor 5 the point at radius 2 and z = 0 is 4 away from the near circle but
        // exactly on the far one, as 2 + 3 = 5.
        const double R = std::fabs(c.major), r = c.minor;
        // A spindle's inner part lies on the tube circle of the far side of the axis.
        EXPECT_LT(WorstDeviation(s.s,
                                 [&](const double* p) {
                                     return std::min(std::fabs(std::hypot(Rho(p) - R, p[2]) - r),
                                                     std::fabs(std::hypot(Rho(p) + R, p[2]) - r));
                                 }),
                  1e-9);
        // The equation accepts points of the inner and the outer part of a spindle alike, so it
        // cannot tell them apart. The reach does: 8 for the outer arc, 2 for the inner.
        double reach = 0;
        // WorstDeviation serves just to visit the grid here. The callback records the radius and
        // returns 0, and the result is not used.
        WorstDeviation(s.s, [&](const double* p) {
            reach = std::max(reach, Rho(p));
            return 0.0;
        });
        EXPECT_NEAR(reach, c.rhoMax, 1e-9);
        // Spindle tori are left out because the recogniser names ring and horn tori. The signs of
        // radii and normal are free here, and the tests of facing further down settle them.
        if (r <= R) {
            GTorus back{};
            ZKZDLbsp_surfaceToGTorus(s.s, 1, &back, &st);
            ASSERT_EQ(st, ZK_OK);
            EXPECT_TRUE(Near(back.center, t.center, 1e-9));
            EXPECT_NEAR(std::fabs(back.majorRadius), R, 1e-9);
            EXPECT_NEAR(std::fabs(back.minorRadius), r, 1e-9);
            EXPECT_NEAR(std::fabs(back.normal.z), 1.0, 1e-9);
        }
    }
}

TEST_F(SurfaceInterchange, TorusWithOriginAlongTheNormalIsRefused)
{
    GTorus t{};
    t.normal = U(0, 0, 1);
    // Parallel to the normal, so nothing of it remains in the plane where the angle round the axis
    // is measured. The radii are valid, which leaves the direction as the reason for the refusal.
    t.originDir = U(0, 0, 1);
    t.majorRadius = 3;
    t.minorRadius = 1;
    // A non-null start makes the reset visible. The pointer is not kept in Owned, whose destructor
    // would hand this address to the library if the call left it in place.
    ZDLbsp_surface* s = reinterpret_cast<ZDLbsp_surface*>(&t);  // must be nulled
    long st = -1;
    ZKGTorusToZDLbsp_surface(&t, &s, &st);
    EXPECT_EQ(st, ZK_SHORT_VECTOR);
    EXPECT_EQ(s, nullptr);
}

TEST_F(SurfaceInterchange, RevolvedLinesAreConesAndCylindersOfTheRightShape)
{
    struct Case {
        // The heights of a and b must differ, because the radius is interpolated over z. In the
        // first case at z = 1.5 it is 2 + (1 - 2) * 1.5 / 3 = 1.5.
        tagGPosition a, b;
        bool cylinder;
        const char* why;
    };
    const Case cases[] = {
        {P(2, 0, 0), P(1, 0, 3), false, "a cone narrowing upwards"},
        {P(1, 0, 0), P(2, 0, 3), false, "a cone widening upwards"},
        {P(1, 0, 3), P(2, 0, 0), false, "the profile run downwards"},
        {P(1.5, 0, 0), P(1.5, 0, 2), true, "a cylinder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The radius at height z on the true surface.
        auto radius = [&](double z) { return c.a.x + (c.b.x - c.a.x) * (z - c.a.z) / (c.b.z - c.a.z); };
        TypedLine profile(c.a, c.b);
        GRevolution rev{};
        rev.center = P(0, 0, 0);
        rev.axis = U(0, 0, 1);
        rev.sweepAngle = 2 * kPi;
        rev.pCurve = &profile.tc;
        Owned s;
        long st = -1;
        ZKGRevolutionToZDLbsp_surface(&rev, &s.s, &st);
        ASSERT_EQ(st, ZK_OK);
        // The radius is compared at the height the sampled point really has, so the check does not
        // depend on how the library spaces its parameters.
        EXPECT_LT(WorstDeviation(s.s, [&](const double* p) { return Rho(p) - radius(p[2]); }), 1e-9);
        GCone cone{};
        ZKZDLbsp_surfaceToGCone(s.s, 1, &cone, &st);
        ASSERT_EQ(st, ZK_OK);
        if (c.cylinder) {
            // Exactly zero, not merely small: a cylinder must not come back as a very steep cone.
            EXPECT_EQ(cone.sineAngle, 0.0);
        }
        // ConePoint divides the sine by the cosine, so the two have to belong to one angle.
        EXPECT_NEAR(cone.sineAngle * cone.sineAngle + cone.cosineAngle * cone.cosineAngle, 1.0, 1e-12);
        // Points of the record, over the height of the surface, lie on the true surface.
        const double h = std::fabs(c.b.z - c.a.z);
        for (double u = 0; u <= h; u += h / 6)
            for (double v = 0; v < 2 * kPi; v += 0.7) {
                // The record may have its base at either end of the surface. Taking the radius at
                // q.z makes the comparison hold for both, because the radius is linear in height.
                const tagGPosition q = ConePoint(cone, u, v);
                const double at[3] = {q.x, q.y, q.z};
                EXPECT_NEAR(Rho(at), radius(q.z), 1e-8) << "u " << u << " v " << v;
            }
    }
}

TEST_F(SurfaceInterchange, RevolvedSemicircleIsTheSphere)
{
    // Starts at the lower pole (0,0,-1), passes (2,0,1) and ends at the upper pole (0,0,3). Both
    // ends lie on the axis and the arc stays on one side of it, so a full turn covers the sphere
    // once.
    TypedArc half(MakeArc(P(0, 0, 1), U(0, -1, 0), V(0, 0, -2), 1.0, 0.0, kPi));
    GRevolution rev{};
    rev.center = P(0, 0, 1);
    rev.axis = U(0, 0, 1);
    rev.sweepAngle = 2 * kPi;
    rev.pCurve = &half.tc;
    Owned s;
    long st = -1;
    ZKGRevolutionToZDLbsp_surface(&rev, &s.s, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_LT(WorstDeviation(s.s, [](const double* p) { return std::hypot(Rho(p), p[2] - 1) - 2; }), 1e-9);
    GSphere sp{};
    ZKZDLbsp_surfaceToGSphere(s.s, 1, &sp, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(sp.center, P(0, 0, 1), 1e-9));
    EXPECT_NEAR(std::fabs(sp.radius), 2.0, 1e-9);
    EXPECT_NEAR(std::fabs(sp.poleDir.z), 1.0, 1e-9);
    // Not a cone, not a torus.
    GCone cone{};
    // The 0 also admits near kinds, so the sphere is refused even under the looser rule.
    ZKZDLbsp_surfaceToGCone(s.s, 0, &cone, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    GTorus torus{};
    ZKZDLbsp_surfaceToGTorus(s.s, 0, &torus, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    // Its revolution form gives the profile back on the sphere.
    GRevolution back{};
    ZKZDLbsp_surfaceToGRevolution(s.s, &back, &st);
    ASSERT_EQ(st, ZK_OK);
    // Stops before the type of a missing curve is read below.
    ASSERT_NE(back.pCurve, nullptr);
    EXPECT_EQ(back.pCurve->type, 27);
    // The profile lies in one plane with the axis, and the flag says so.
    EXPECT_EQ(back.isCoplanar, 1);
    // The record that came back has its own profile curve, separate from the surface in s, so both
    // are released.
    ZKGRevolutionFreeMem(&back, &st);
    EXPECT_EQ(st, ZK_OK);
}

TEST_F(SurfaceInterchange, ANearCylinderIsAcceptedOnlyWhenLooseKindsAre)
{
    // A polynomial fit through points of a cylinder of radius 2: near, not exact.
    const int rows = 5, cols = 17;
    std::vector<double> pts;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            // A quarter of the circle in 17 points: i = 8 is 45 degrees and i = 16 is 90. The five
            // rows stand at heights 0, 0.5, 1, 1.5 and 2.
            const double a = 0.5 * kPi * i / (cols - 1);
            pts.insert(pts.end(), {2 * std::cos(a), 2 * std::sin(a), 0.5 * j});
        }
    std::vector<std::int32_t> counts(rows, cols);
    Owned s;
    long rc = -1;
    BSSurfaceDirectFit(rows, counts.data(), pts.data(), 4, 2, 0, 0, &s.s, &rc);
    ASSERT_EQ(rc, 0);
    BSSurfaceDescriptor d{};
    // The descriptor refers to the surface without taking it over, and s still releases it at the
    // end.
    d.surface = s.s;
    BSSurfaceRecognize(&d, 1, 99, &rc);
    ASSERT_EQ(rc, 0);
    // What follows needs a surface the library calls a near cylinder. A fit classed otherwise
    // would test something else, so the test is skipped rather than failed.
    if (d.kind != BS_SURF_NEAR_CYLINDER)
        GTEST_SKIP() << "the fit came out as kind " << d.kind;
    GCone cone{};
    long st = -1;
    ZKZDLbsp_surfaceToGCone(s.s, 1, &cone, &st);
    // A surface of a wholly different kind gives ZK_INVALID_ARG, as the sphere does above. This
    // status says that the kind fits but is not exact.
    EXPECT_EQ(st, ZK_NOT_AVAILABLE);
    ZKZDLbsp_surfaceToGCone(s.s, 0, &cone, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(cone.sineAngle, 0.0);
    // The surface follows the circle only approximately, so the radius is compared to 1e-2, not to
    // the 1e-9 used for exact surfaces. The sine is still exactly 0.
    EXPECT_NEAR(std::sqrt(cone.ellipse.majorAxis.x * cone.ellipse.majorAxis.x +
                          cone.ellipse.majorAxis.y * cone.ellipse.majorAxis.y +
                          cone.ellipse.majorAxis.z * cone.ellipse.majorAxis.z),
                2.0, 1e-2);
}


// The oriented normal of an interchange surface at (u, v): along Su x Sv when posOrient is set.
tagGUnitVector SurfaceNormalAt(const ZDLbsp_surface* s, double u, double v, tagGPosition& at)
{
    double p[3], n[3];
    long rc = -1;
    // The point comes from the same evaluation as the normal, so the caller can ask a record for
    // its normal at exactly that place.
    BSSurfaceNormal(s, u, v, 0, nullptr, p, n, &rc);
    EXPECT_EQ(rc, 0);
    at = P(p[0], p[1], p[2]);
    // With posOrient 0 the surface faces against Su x Sv, so the sign is turned before any
    // comparison with a record.
    const double k = s->posOrient != 0 ? 1.0 : -1.0;
    return U(k * n[0], k * n[1], k * n[2]);
}

// For unit vectors this is the cosine of the angle between them: 1 when they face alike, -1 when
// one is reversed.
double Dot3(const tagGUnitVector& a, const tagGUnitVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Samples of the surface's inner domain, each with the record's own normal at that point.
template <typename RecordNormal>
void ExpectRecordFacesLikeTheSurface(const ZDLbsp_surface* s, RecordNormal recordNormal)
{
    // The samples run from 1/6 to 5/6 of the domain and leave out its borders, where a normal can
    // be undefined, as at the poles of the sphere.
    const double u0 = s->uKnots[s->uOrder - 1], u1 = s->uKnots[s->uNumPoles];
    const double v0 = s->vKnots[s->vOrder - 1], v1 = s->vKnots[s->vNumPoles];
    for (int i = 1; i < 6; ++i)
        for (int j = 1; j < 6; ++j) {
            tagGPosition at{};
            const tagGUnitVector ns = SurfaceNormalAt(s, u0 + (u1 - u0) * i / 6, v0 + (v1 - v0) * j / 6, at);
            // Starts as a zero vector. If recordNormal gives up early, the dot product is 0 and
            // the check below fails as well.
            tagGUnitVector nr{};
            recordNormal(at, nr);
            // 0.999 allows about 2.6 degrees between the normals. A reversed record would give a
            // value near -1, so its orientation cannot slip through.
            EXPECT_GT(Dot3(ns, nr), 0.999) << "at " << at.x << " " << at.y << " " << at.z;
        }
}

TEST_F(SurfaceInterchange, RecognisedRecordsFaceTheWayTheSurfaceDoes)
{
    struct Case {
        tagGPosition a, b;
        unsigned char isRevNormal;
        const char* why;
    };
    const Case cones[] = {
        {P(2, 0, 0), P(1, 0, 3), 0, "a cone narrowing upwards"},
        {P(2, 0, 0), P(1, 0, 3), 1, "a cone narrowing upwards, normal reversed"},
        {P(1, 0, 0), P(2, 0, 3), 0, "a cone widening upwards"},
        {P(1, 0, 3), P(2, 0, 0), 1, "the profile run downwards, normal reversed"},
        {P(1.5, 0, 0), P(1.5, 0, 2), 0, "a cylinder"},
        {P(1.5, 0, 2), P(1.5, 0, 0), 1, "a cylinder run downwards, normal reversed"},
    };
    for (const Case& c : cones) {
        SCOPED_TRACE(c.why);
        TypedLine profile(c.a, c.b);
        GRevolution rev{};
        // The center stays at the origin from the zeroed record, so the axis is the z axis itself.
        rev.axis = U(0, 0, 1);
        rev.sweepAngle = 2 * kPi;
        rev.pCurve = &profile.tc;
        // Running the profile the other way also turns Su x Sv round, so the cases combine both
        // directions with both values of the flag.
        rev.isRevNormal = c.isRevNormal;
        Owned s;
        long st = -1;
        ZKGRevolutionToZDLbsp_surface(&rev, &s.s, &st);
        ASSERT_EQ(st, ZK_OK);
        GCone cone{};
        ZKZDLbsp_surfaceToGCone(s.s, 1, &cone, &st);
        ASSERT_EQ(st, ZK_OK);
        ExpectRecordFacesLikeTheSurface(s.s, [&](const tagGPosition& at, tagGUnitVector& n) {
            double u = 0, v = 0;
            long st2 = -1;
            // The record is asked for the parameters of the surface point and then evaluated
            // there. Getting the same point back shows that the normal compared belongs to that
            // place.
            ZKConeParFromPosition(&cone, &at, &u, &v, &st2);
            ASSERT_EQ(st2, ZK_OK);
            tagGPosition q{};
            ZKConePointOutwardNorm(&cone, u, v, 1, &q, &n, &st2);
            ASSERT_EQ(st2, ZK_OK);
            EXPECT_TRUE(Near(q, at, 1e-7));
        });
    }
    // The counter has the type of isRevNormal, so its values 0 and 1 can be stored there directly.
    for (unsigned char reversed = 0; reversed < 2; ++reversed) {
        SCOPED_TRACE(reversed ? "a sphere, normal reversed" : "a sphere");
        // The semicircle of the sphere test again: pole to pole, radius 2 about (0,0,1).
        TypedArc half(MakeArc(P(0, 0, 1), U(0, -1, 0), V(0, 0, -2), 1.0, 0.0, kPi));
        GRevolution rev{};
        rev.center = P(0, 0, 1);
        rev.axis = U(0, 0, 1);
        rev.sweepAngle = 2 * kPi;
        rev.pCurve = &half.tc;
        rev.isRevNormal = reversed;
        Owned s;
        long st = -1;
        ZKGRevolutionToZDLbsp_surface(&rev, &s.s, &st);
        ASSERT_EQ(st, ZK_OK);
        GSphere sp{};
        ZKZDLbsp_surfaceToGSphere(s.s, 1, &sp, &st);
        ASSERT_EQ(st, ZK_OK);
        ExpectRecordFacesLikeTheSurface(s.s, [&](const tagGPosition& at, tagGUnitVector& n) {
            double u = 0, v = 0;
            long st2 = -1;
            ZKSphereParFromPosition(&sp, &at, &u, &v, &st2);
            ASSERT_EQ(st2, ZK_OK);
            tagGPosition q{};
            ZKSpherePointOutwardNorm(&sp, u, v, 1, &q, &n, &st2);
            ASSERT_EQ(st2, ZK_OK);
            EXPECT_TRUE(Near(q, at, 1e-7));
        });
    }
    // The torus takes its facing from the sign of the minor radius: 1.5 faces away from the tube's
    // center, -1.5 towards it.
    for (double minor : {1.5, -1.5}) {
        SCOPED_TRACE(minor > 0 ? "a ring torus" : "a ring torus, normals inward");
        GTorus t{};
        t.normal = U(0, 0, 1);
        t.originDir = U(1, 0, 0);
        t.majorRadius = 4;
        t.minorRadius = minor;
        Owned s;
        long st = -1;
        ZKGTorusToZDLbsp_surface(&t, &s.s, &st);
        ASSERT_EQ(st, ZK_OK);
        GTorus back{};
        ZKZDLbsp_surfaceToGTorus(s.s, 1, &back, &st);
        ASSERT_EQ(st, ZK_OK);
        ExpectRecordFacesLikeTheSurface(s.s, [&](const tagGPosition& at, tagGUnitVector& n) {
            double u = 0, v = 0;
            long st2 = -1;
            ZKTorusParFromPosition(&back, &at, &u, &v, &st2);
            ASSERT_EQ(st2, ZK_OK);
            tagGPosition q{};
            ZKTorusPointOutwardNorm(&back, u, v, 1, &q, &n, &st2);
            ASSERT_EQ(st2, ZK_OK);
            EXPECT_TRUE(Near(q, at, 1e-7));
        });
    }
}

TEST_F(SurfaceInterchange, ToriKeepTheWayTheyFaceThereAndBack)
{
    struct Case {
        double major, minor;
        // Turns the normals round, as a negative minor radius does. The two cancel, which is why
        // -1.5 together with reverseV faces outward again.
        unsigned char reverseV;
        const char* why;
    };
    const Case cases[] = {
        {4.0, 1.5, 0, "normals outward"},
        {4.0, -1.5, 0, "a negative minor radius: normals inward"},
        {4.0, 1.5, 1, "v reversed: normals inward"},
        {4.0, -1.5, 1, "both: normals outward"},
        {3.0, 5.0, 0, "a spindle torus"},
        {-3.0, -5.0, 0, "the inner spindle, normals inward"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GTorus t{};
        // Away from the origin, so a conversion that lost the center would miss the points as
        // well.
        t.center = P(1, 2, 3);
        t.normal = U(0, 0, 1);
        t.originDir = U(1, 0, 0);
        t.majorRadius = c.major;
        t.minorRadius = c.minor;
        t.reverseV = c.reverseV;
        Owned s;
        long st = -1;
        ZKGTorusToZDLbsp_surface(&t, &s.s, &st);
        ASSERT_EQ(st, ZK_OK);
        // Returns a value, so it has to use EXPECT: the ASSERT macros work only in functions that
        // return void.
        auto normalOf = [](const GTorus& torus, const tagGPosition& at) {
            double u = 0, v = 0;
            long st2 = -1;
            ZKTorusParFromPosition(&torus, &at, &u, &v, &st2);
            EXPECT_EQ(st2, ZK_OK);
            tagGPosition q{};
            tagGUnitVector n{};
            ZKTorusPointOutwardNorm(&torus, u, v, 1, &q, &n, &st2);
            EXPECT_EQ(st2, ZK_OK);
            EXPECT_TRUE(Near(q, at, 1e-7));
            return n;
        };
        // The surface, the record it came from and the record it gives back all face one way.
        ExpectRecordFacesLikeTheSurface(s.s, [&](const tagGPosition& at, tagGUnitVector& n) { n = normalOf(t, at); });
        // 5 > 3 ends the spindle cases here, after the surface has been compared with its source
        // record.
        if (std::fabs(c.minor) > std::fabs(c.major))
            continue;  // the recogniser names ring and horn tori
        // The source and the returned record are both compared with the same surface, so agreement
        // of each with it means that they agree with each other.
        GTorus back{};
        ZKZDLbsp_surfaceToGTorus(s.s, 1, &back, &st);
        ASSERT_EQ(st, ZK_OK);
        ExpectRecordFacesLikeTheSurface(s.s,
                                        [&](const tagGPosition& at, tagGUnitVector& n) { n = normalOf(back, at); });
    }
}
// A GBspSurface on the heap with seeded random poles, weights and clamped knots.
void RandomSurface(std::mt19937& rng, GBspSurface& b, unsigned nu, unsigned nv, unsigned char ou, unsigned char ov,
                   bool rational)
{
    long st = 0;
    // The caller releases these arrays with ZKGBspSurfaceFreeMem. The number of poles in each
    // direction must be at least the order there, or the knot formula below has no valid step.
    ZKGBspSurfaceAllocMem(nu, nv, ou, ov, rational ? 1 : 0, &b, &st);
    ASSERT_EQ(st, ZK_OK);
    // Weights between 0.5 and 2 stay clear of zero, so the denominator of a rational surface
    // cannot vanish.
    std::uniform_real_distribution<double> coord(-5, 5), weight(0.5, 2);
    for (unsigned i = 0; i < nu * nv; ++i) {
        b.pPoles[i] = P(coord(rng), coord(rng), coord(rng));
        if (rational)
            b.pWeights[i] = weight(rng);
    }
    auto knots = [](double* k, unsigned n, unsigned order) {
        // Clamped knots: order zeros, even steps, then order ones. For 6 poles of order 4 they are
        // 0 0 0 0 1/3 2/3 1 1 1 1. The step is worked out only for i >= order, so the unsigned
        // subtraction does not wrap.
        for (unsigned i = 0; i < n + order; ++i)
            k[i] = i < order ? 0.0 : (i >= n ? 1.0 : double(i - order + 1) / (n - order + 1));
    };
    knots(b.pUKnots, nu, ou);
    knots(b.pVKnots, nv, ov);
    b.uForm = FORM_OPEN;
    b.vForm = FORM_OPEN;
    b.posOrient = 1;
}

TEST_F(SurfaceInterchange, BsplineSurfacesGoThereAndBackUnchanged)
{
    std::mt19937 rng(16);
    for (int rational = 0; rational < 2; ++rational) {
        GBspSurface a{};
        // 6 x 5 poles of orders 4 and 3 give the sizes used at the end: 30 poles, 6 + 4 = 10 knots
        // in u and 5 + 3 = 8 in v.
        RandomSurface(rng, a, 6, 5, 4, 3, rational == 1);
        a.uForm = FORM_CLOSED_PERIODIC;  // flags only: carried, not checked against the poles
        // RandomSurface sets 1, so a 0 in the library's surface must have been carried over from
        // the record.
        a.posOrient = 0;
        Owned s;
        long st = -1;
        ZKGBspSurfaceToZDLbsp_surface(&a, &s.s, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(s.s->uPeriodic, 1);
        EXPECT_EQ(s.s->uClosed, 1);
        EXPECT_EQ(s.s->vClosed, 0);
        EXPECT_EQ(s.s->posOrient, 0);
        EXPECT_EQ(s.s->rational, rational);
        EXPECT_EQ(s.s->planar, 0);
        // The random poles do not close in u. The flags are cleared before the way back, so that
        // the form read is the open one these poles really have.
        s.s->uPeriodic = 0;
        s.s->uClosed = 0;
        GBspSurface b{};
        ZKZDLbsp_surfaceToGBspSurface(s.s, &b, &st);
        ASSERT_EQ(st, ZK_OK);
        ASSERT_EQ(b.uNumPoles, a.uNumPoles);
        ASSERT_EQ(b.vNumPoles, a.vNumPoles);
        EXPECT_EQ(b.uOrder, 4);
        EXPECT_EQ(b.vOrder, 3);
        EXPECT_EQ(b.uForm, FORM_OPEN);
        EXPECT_EQ(b.uParamEdge, DEGENERATE_NONE);
        EXPECT_EQ(b.length, -1.0);
        EXPECT_EQ(b.posOrient, 0);
        for (unsigned i = 0; i < 30; ++i) {
            // Poles may differ by 1e-12, while weights and knots must come back exactly equal.
            EXPECT_TRUE(Near(b.pPoles[i], a.pPoles[i], 1e-12));
            if (rational) {
                EXPECT_EQ(b.pWeights[i], a.pWeights[i]);
            }
        }
        EXPECT_TRUE(std::equal(a.pUKnots, a.pUKnots + 10, b.pUKnots));
        EXPECT_TRUE(std::equal(a.pVKnots, a.pVKnots + 8, b.pVKnots));
        ZKGBspSurfaceFreeMem(&a, &st);
        ZKGBspSurfaceFreeMem(&b, &st);
    }
}

TEST_F(SurfaceInterchange, CollapsedEdgesAndSmoothSeamsAreNamed)
{
    // Revolving a segment that starts on the axis: the u-low edge collapses to the apex; v is
    // the closed rational circle, smooth across its seam.
    TypedLine profile(P(0, 0, 3), P(2, 0, 0));
    GRevolution rev{};
    rev.axis = U(0, 0, 1);
    rev.sweepAngle = 2 * kPi;
    rev.pCurve = &profile.tc;
    Owned s;
    long st = -1;
    ZKGRevolutionToZDLbsp_surface(&rev, &s.s, &st);
    ASSERT_EQ(st, ZK_OK);
    GBspSurface b{};
    ZKZDLbsp_surfaceToGBspSurface(s.s, &b, &st);
    ASSERT_EQ(st, ZK_OK);
    // u follows the profile from (0,0,3), which is on the axis, to (2,0,0). Its low end turns into
    // a single point and its high end into a circle of radius 2, so just the low edge is
    // degenerate.
    EXPECT_EQ(b.uParamEdge, DEGENERATE_LOW);
    EXPECT_EQ(b.vParamEdge, DEGENERATE_NONE);
    // The circle closes with matching tangents but is not reported as periodic, the form that goes
    // with the library's uPeriodic flag in the test above.
    EXPECT_EQ(b.vForm, FORM_CLOSED_WITH_TANGENT);
    EXPECT_EQ(b.uForm, FORM_OPEN);
    ZKGBspSurfaceFreeMem(&b, &st);
}

TEST_F(SurfaceInterchange, ExtrusionsAndRuledSurfacesComeBack)
{
    TypedArc arc(MakeArc(P(1, 2, 0), U(0, 0, 1), V(3, 0, 0), 1.0, 0.2, 2.0));
    GProjection proj{};
    proj.projVec = V(0, 0, 4);
    proj.pCurve = &arc.tc;
    Owned s;
    long st = -1;
    ZKGProjectionToZDLbsp_surface(&proj, &s.s, &st);
    ASSERT_EQ(st, ZK_OK);
    // The arc of radius 3 about (1,2) sweeps along z, so the distance from that vertical line is 3
    // at each sample.
    EXPECT_LT(WorstDeviation(s.s, [](const double* p) { return std::hypot(p[0] - 1, p[1] - 2) - 3; }), 1e-9);
    GProjection back{};
    ZKZDLbsp_surfaceToGProjection(s.s, &back, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(back.projVec, proj.projVec, 1e-9));
    // The source left this flag at 0. The recogniser sets it because the arc's plane is
    // perpendicular to the direction of the sweep.
    EXPECT_EQ(back.isOrtho, 1);
    EXPECT_EQ(back.isRevNormal, 0);
    ZKGProjectionFreeMem(&back, &st);

    // The base runs along (4,0,0) and the top along (4,2,0), at heights 0 and 2. They are not
    // parallel, so the surface between them is twisted rather than flat.
    TypedLine base(P(0, 0, 0), P(4, 0, 0)), top(P(0, 1, 2), P(4, 3, 2));
    GRuled ruled{};
    ruled.pBaseCurve = &base.tc;
    ruled.pTopCurve = &top.tc;
    ruled.isRevNormal = 1;
    Owned r;
    ZKGRuledToZDLbsp_surface(&ruled, &r.s, &st);
    ASSERT_EQ(st, ZK_OK);
    // A reversed normal in the record becomes posOrient 0 in the library, and the way back must
    // turn it into isRevNormal 1 again.
    EXPECT_EQ(r.s->posOrient, 0);
    GRuled rb{};
    ZKZDLbsp_surfaceToGRuled(r.s, &rb, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(rb.isRevNormal, 1);
    tagGPosition s0{}, e0{}, s1{}, e1{};
    // The lines return as B-spline curves, so their end points are compared instead of line
    // records. This also shows that base and top were not exchanged and that neither runs
    // backwards.
    ZKGetGBspCurveEndPts(static_cast<GBspCurve*>(rb.pBaseCurve->pRecord), &s0, &e0, &st);
    ZKGetGBspCurveEndPts(static_cast<GBspCurve*>(rb.pTopCurve->pRecord), &s1, &e1, &st);
    EXPECT_TRUE(Near(s0, P(0, 0, 0), 1e-9));
    EXPECT_TRUE(Near(e0, P(4, 0, 0), 1e-9));
    EXPECT_TRUE(Near(s1, P(0, 1, 2), 1e-9));
    EXPECT_TRUE(Near(e1, P(4, 3, 2), 1e-9));
    ZKGRuledFreeMem(&rb, &st);
}

TEST_F(SurfaceInterchange, RuledNeedsVOrderTwo)
{
    std::mt19937 rng(3);
    GBspSurface a{};
    // Order 3 in v means quadratic curves between the two edges, and a ruled surface needs
    // straight ones.
    RandomSurface(rng, a, 4, 3, 3, 3, false);
    Owned s;
    long st = -1;
    ZKGBspSurfaceToZDLbsp_surface(&a, &s.s, &st);
    ASSERT_EQ(st, ZK_OK);
    GRuled r{};
    ZKZDLbsp_surfaceToGRuled(s.s, &r, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    // A refused call leaves no curve behind, so there is nothing to release in r.
    EXPECT_EQ(r.pBaseCurve, nullptr);
    ZKGBspSurfaceFreeMem(&a, &st);
}

// A bilinear patch over the four corners given (u fastest: c00, c10, c01, c11).
void Bilinear(GBspSurface& b, tagGPosition c00, tagGPosition c10, tagGPosition c01, tagGPosition c11)
{
    long st = 0;
    ZKGBspSurfaceAllocMem(2, 2, 2, 2, 0, &b, &st);
    b.pPoles[0] = c00;
    b.pPoles[1] = c10;
    b.pPoles[2] = c01;
    b.pPoles[3] = c11;
    // Two poles of order 2 need four knots. Each direction is then one linear span from 0 to 1,
    // and the corners are the poles themselves.
    const double k[4] = {0, 0, 1, 1};
    std::copy(k, k + 4, b.pUKnots);
    std::copy(k, k + 4, b.pVKnots);
    b.uForm = b.vForm = FORM_OPEN;
    b.posOrient = 1;
}

TEST_F(SurfaceInterchange, PlanesWithTheirEdges)
{
    struct Case {
        tagGPosition c00, c10, c01, c11;
        // The number of edges with a length. In the triangle c01 and c11 coincide, so the edge
        // between them is dropped and three of the four remain.
        std::uint32_t members;
        const char* why;
    };
    const Case cases[] = {
        {P(0, 0, 1), P(3, 0, 1), P(0, 2, 1), P(3, 2, 1), 4, "a rectangle: four lines"},
        {P(0, 0, 1), P(3, 0, 1), P(1.5, 2, 1), P(1.5, 2, 1), 3, "a triangle: the collapsed edge dropped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GBspSurface b{};
        Bilinear(b, c.c00, c.c10, c.c01, c.c11);
        Owned s;
        long st = -1;
        ZKGBspSurfaceToZDLbsp_surface(&b, &s.s, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(s.s->planar, 1);
        GPlane pl{};
        ZKZDLbsp_surfaceToGPlane(s.s, 1, &pl, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_NEAR(pl.rootPoint.z, 1.0, 1e-12);
        // u runs along +x and v along +y for both shapes, which makes the normal +z with posOrient
        // 1.
        EXPECT_TRUE(Near(pl.normal, U(0, 0, 1), 1e-12)) << "u x v runs along +z";
        EXPECT_TRUE(Near(pl.uDirection, U(1, 0, 0), 1e-12));
        // The counts are asserted before pBoundaries and pCurves are indexed, so a missing loop
        // ends the test instead of being read.
        ASSERT_EQ(pl.boundaries.numBoundaries, 1u);
        const GComplexString& loop = pl.boundaries.pBoundaries[0];
        ASSERT_EQ(loop.numCurves, c.members);
        // The members run end to start around the loop.
        for (std::uint32_t i = 0; i < loop.numCurves; ++i) {
            const GLine* a = static_cast<const GLine*>(loop.pCurves[i].pRecord);
            // The remainder leads from the last member back to the first: with three members, i =
            // 2 is compared with 0, so the loop is also shown to close.
            const GLine* n = static_cast<const GLine*>(loop.pCurves[(i + 1) % loop.numCurves].pRecord);
            ASSERT_EQ(loop.pCurves[i].type, 3);
            tagGPosition s0{}, e0{}, s1{}, e1{};
            ZKGetGLineEndPts(a, &s0, &e0, &st);
            ZKGetGLineEndPts(n, &s1, &e1, &st);
            EXPECT_TRUE(Near(e0, s1, 1e-12)) << "member " << i;
        }
        ZKGPlaneFreeMem(&pl, &st);
        ZKGBspSurfaceFreeMem(&b, &st);
    }
}

TEST_F(SurfaceInterchange, AllocationFailuresAreReportedAndLeakNothing)
{
    std::mt19937 rng(9);
    GBspSurface a{};
    RandomSurface(rng, a, 5, 4, 3, 2, true);
    GTorus t{};
    t.normal = U(0, 0, 1);
    t.originDir = U(1, 0, 0);
    t.majorRadius = 3;
    t.minorRadius = 1;
    GBspSurface flat{};
    Bilinear(flat, P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(1, 1, 0));
    TypedArc arc(MakeArc(P(1, 2, 0), U(0, 0, 1), V(3, 0, 0), 1.0, 0.2, 2.0));
    GProjection proj{};
    proj.projVec = V(0, 0, 4);
    proj.pCurve = &arc.tc;
    TypedLine base(P(0, 0, 0), P(4, 0, 0)), top(P(0, 1, 2), P(4, 3, 2));
    GRuled ruledSource{};
    ruledSource.pBaseCurve = &base.tc;
    ruledSource.pTopCurve = &top.tc;
    Owned torus, plane, bsp, extrusion, ruled;
    long st = 0;
    // The surfaces the recognisers read are made before any failure is set, so the runs below fail
    // inside the call under test and not in its preparation.
    ZKGProjectionToZDLbsp_surface(&proj, &extrusion.s, &st);
    ZKGRuledToZDLbsp_surface(&ruledSource, &ruled.s, &st);
    ZKGTorusToZDLbsp_surface(&t, &torus.s, &st);
    ZKGBspSurfaceToZDLbsp_surface(&flat, &plane.s, &st);
    ZKGBspSurfaceToZDLbsp_surface(&a, &bsp.s, &st);
    ASSERT_EQ(st, ZK_OK);
    struct Case {
        // Each call releases what it makes and returns the status of the conversion. It can
        // therefore be repeated any number of times without changing the heap count.
        std::function<long()> call;
        const char* why;
    };
    const Case cases[] = {
        {[&] {
             // The result is taken before the destructor of s runs, so releasing the surface does
             // not disturb the status.
             Owned s;
             long st2 = 0;
             ZKGTorusToZDLbsp_surface(&t, &s.s, &st2);
             return st2;
         },
         "torus to the library"},
        {[&] {
             Owned s;
             long st2 = 0;
             ZKGBspSurfaceToZDLbsp_surface(&a, &s.s, &st2);
             return st2;
         },
         "B-spline surface to the library"},
        {[&] {
             GBspSurface b{};
             // Releasing writes to its own status, so a failed conversion is not hidden by a
             // successful release. The release also runs after a failure, on a record that started
             // as zeros.
             long st2 = 0, st3 = 0;
             ZKZDLbsp_surfaceToGBspSurface(bsp.s, &b, &st2);
             ZKGBspSurfaceFreeMem(&b, &st3);
             return st2;
         },
         "B-spline surface from the library"},
        {[&] {
             // The record is plain numbers and needs no release, so a rise in the heap count can
             // come only from inside the recogniser.
             GTorus b{};
             long st2 = 0;
             ZKZDLbsp_surfaceToGTorus(torus.s, 1, &b, &st2);
             return st2;
         },
         "torus recogniser"},
        {[&] {
             GPlane p{};
             long st2 = 0, st3 = 0;
             ZKZDLbsp_surfaceToGPlane(plane.s, 1, &p, &st2);
             ZKGPlaneFreeMem(&p, &st3);
             return st2;
         },
         "plane with its edges"},
        {[&] {
             GProjection p{};
             long st2 = 0, st3 = 0;
             ZKZDLbsp_surfaceToGProjection(extrusion.s, &p, &st2);
             // After a failure the curve can be missing, and then there is nothing to release.
             if (p.pCurve != nullptr)
                 ZKGProjectionFreeMem(&p, &st3);
             return st2;
         },
         "extrusion recogniser"},
        {[&] {
             GRuled r{};
             long st2 = 0, st3 = 0;
             ZKZDLbsp_surfaceToGRuled(ruled.s, &r, &st2);
             // The two curves are released one by one, because a failed run need not have made
             // both. The pointers start null in r.
             ZKGTypedCurveFreeAll(r.pBaseCurve, &st3);
             ZKGTypedCurveFreeAll(r.pTopCurve, &st3);
             return st2;
         },
         "ruled surface from the library"},
        {[&] {
             Owned s2;
             long st2 = 0;
             ZKGProjectionToZDLbsp_surface(&proj, &s2.s, &st2);
             return st2;
         },
         "extrusion to the library"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The call must work undisturbed first, otherwise the failures seen below would not be due
        // to the allocations.
        EXPECT_EQ(c.call(), ZK_OK);
        // Gives back a number of allocations, which bounds the loop below. The check makes one
        // more run and ignores its status, because it concerns only what remains on the heap.
        const long calls = ForEachAllocationFailure([&] { c.call(); },
                                                    [&](long, long before) {
                                                        const long code = c.call();
                                                        (void)code;
                                                        EXPECT_EQ(BSHeapOutstanding(), before);
                                                    });
        // With a count of 0 the loop below would have nothing to run and the case would pass
        // untested.
        EXPECT_GT(calls, 0);
        // Each failed run reports a failure.
        for (long k = 1; k <= calls; ++k) {
            // Counting starts at 1, because 0 switches the failure off. That is done directly
            // after the call, so the next allocation outside it succeeds.
            BSHeapFailAt(k);
            const long code = c.call();
            BSHeapFailAt(0);
            // A failure may be reported as missing memory or as an error of the library, but ZK_OK
            // would mean it had been swallowed.
            EXPECT_TRUE(code == ZK_NO_MEMORY || code == ZK_LIBRARY_ERROR) << "allocation " << k << ": " << code;
        }
    }
    // Kept until all cases are done, because the calls capture a and flat by reference.
    ZKGBspSurfaceFreeMem(&a, &st);
    ZKGBspSurfaceFreeMem(&flat, &st);
}

}  // namespace
