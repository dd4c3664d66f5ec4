// Point projection onto planes, spheres, tori, projections and surfaces of revolution, ours
// (parameters of the position, then the point at them) beside OpenCASCADE's
// GeomAPI_ProjectPointOnSurf on seeded random points.  Points are laid off random surface points
// along the normal, by less than the smallest radius of curvature, so that the foot is that
// surface point; where OpenCASCADE reports several feet, ours must be as near as the nearest.
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "spacekit.h"

namespace {

// The same surface is built twice in each test, from our record and as an OpenCASCADE surface with
// the same frame and sizes. The plane, torus, projection and revolution tests wrap our two calls
// in a Kind and hand it to Compare, which goes from parameters to a point, off along the normal,
// back to parameters and on to the foot. The sphere test runs its own loop from OpenCASCADE's
// points, because it checks parameters and normals as well. One generator per test feeds both the
// frames and the samples, so adding or moving a draw changes the cases after it.
const double kPi = 3.14159265358979323846;

// The lambdas stored here capture the surface record by reference, so a Kind must not outlive its
// record. The tests that use it build both in the same loop pass.
struct Kind {
    // Our parameters of a position and the point and normal at parameters.
    std::function<void(const tagGPosition&, double*, double*, long*)> par;
    std::function<void(double, double, tagGPosition*, tagGUnitVector*, long*)> point;
};

gp_Pnt G(const tagGPosition& p)
{
    return gp_Pnt(p.x, p.y, p.z);
}
gp_Dir D(const tagGUnitVector& u)
{
    return gp_Dir(u.x, u.y, u.z);
}
double Dist(const tagGPosition& a, const gp_Pnt& b)
{
    return std::sqrt((a.x - b.X()) * (a.x - b.X()) + (a.y - b.Y()) * (a.y - b.Y()) + (a.z - b.Z()) * (a.z - b.Z()));
}

// Three independent normal draws have a joint density that depends on length alone, so no
// direction is favoured. The language leaves the order of the three argument evaluations open, so
// one seed can give other directions on another compiler.
tagGUnitVector RandomDir(std::mt19937& rng)
{
    std::normal_distribution<double> n(0.0, 1.0);
    return BuildUnitVector(n(rng), n(rng), n(rng));
}
// A unit vector perpendicular to a.
tagGUnitVector Across(const tagGUnitVector& a, std::mt19937& rng)
{
    // The cross product of a with a second random direction is square to a. Its length is the sine
    // of the angle between the two, so it vanishes only when the draw is parallel to a.
    const tagGUnitVector r = RandomDir(rng);
    return BuildUnitVector(a.y * r.z - a.z * r.y, a.z * r.x - a.x * r.z, a.x * r.y - a.y * r.x);
}

// For `count` random (u, v) in the ranges: the point q = P(u, v) + t N(u, v) with |t| below
// `offset`; ours must give back P(u, v), and OpenCASCADE's nearest foot must be as far from q.
void Compare(const Kind& ours, const Handle(Geom_Surface) & theirs, double u0, double u1, double v0, double v1,
             double offset, std::mt19937& rng, const char* why)
{
    // A failing ASSERT below leaves Compare alone; the calling test still goes on to its next
    // surface.
    SCOPED_TRACE(why);
    std::uniform_real_distribution<double> U(u0, u1), V(v0, v1), T(-offset, offset);
    for (int i = 0; i < 60; ++i) {
        const double u = U(rng), v = V(rng), t = T(rng);
        tagGPosition on{};
        tagGUnitVector n{};
        long st = -1;
        ours.point(u, v, &on, &n, &st);
        ASSERT_EQ(st, ZK_OK);
        // n is used as a unit vector: only then is |t| the distance from the surface and offset
        // its bound. T takes both signs, so the points fall on both sides.
        const tagGPosition q = BuildPosition(on.x + t * n.x, on.y + t * n.y, on.z + t * n.z);
        double pu = 0, pv = 0;
        ours.par(q, &pu, &pv, &st);
        ASSERT_EQ(st, ZK_OK) << "u " << u << " v " << v << " t " << t;
        tagGPosition foot{};
        tagGUnitVector unused{};
        ours.point(pu, pv, &foot, &unused, &st);
        ASSERT_EQ(st, ZK_OK);
        GeomAPI_ProjectPointOnSurf proj(G(q), theirs);
        ASSERT_GT(proj.NbPoints(), 0) << "no foot from OpenCASCADE at u " << u << " v " << v;
        const double ourDistance = Dist(q, G(foot));
        // A foot that is off sideways by a small e changes the distance only in the order of e
        // squared, so this check hardly sees a misplaced foot. The position checks further down
        // do.
        EXPECT_NEAR(ourDistance, proj.LowerDistance(), 1e-8) << "u " << u << " v " << v << " t " << t;
        // Our foot is one of theirs that is as near as the nearest.
        bool matched = false;
        // OpenCASCADE numbers its feet from 1. Feet within 1e-8 of the least distance count as
        // tied, and ours may be any of them here.
        for (int k = 1; k <= proj.NbPoints(); ++k)
            if (proj.Distance(k) < proj.LowerDistance() + 1e-8 && Dist(foot, proj.Point(k)) < 1e-7)
                matched = true;
        EXPECT_TRUE(matched) << "u " << u << " v " << v << " t " << t;
        // Stricter than the match above: even among tied feet ours must be the point we started
        // from, which holds only while offset stays below the radius of curvature.
        EXPECT_LT(Dist(foot, G(on)), 1e-7);
    }
}

}  // namespace

TEST(AnalyticSurfacesOcct, PlaneFeetAndParameters)
{
    std::mt19937 rng(1804);
    for (int k = 0; k < 5; ++k) {
        GPlane pl{};
        pl.rootPoint = BuildPosition(k, -2.0 * k, 0.5);
        pl.normal = RandomDir(rng);
        pl.uDirection = Across(pl.normal, rng);
        Kind ours{
            [&pl](const tagGPosition& p, double* u, double* v, long* s) { ZKPlaneParFromPosition(&pl, &p, u, v, s); },
            [&pl](double u, double v, tagGPosition* p, tagGUnitVector* n, long* s) {
                ZKPlanePointOutwardNorm(&pl, u, v, 1, p, n, s);
            }};
        // gp_Ax3 completes the frame with main direction cross X direction, so both planes measure
        // v the same way and the parameters can be compared directly.
        Handle(Geom_Plane) theirs = new Geom_Plane(gp_Ax3(G(pl.rootPoint), D(pl.normal), D(pl.uDirection)));
        // A plane has no curvature, so a point at any height has a single foot and the offset of
        // 5.0 needs no bound.
        Compare(ours, theirs, -10, 10, -10, 10, 5.0, rng, "plane");
        // The same parameters: u along uDirection, v along normal x uDirection.
        const tagGPosition q = BuildPosition(3, 1, -2);
        double u = 0, v = 0, uo = 0, vo = 0;
        long st = -1;
        ZKPlaneParFromPosition(&pl, &q, &u, &v, &st);
        GeomAPI_ProjectPointOnSurf(G(q), theirs).LowerDistanceParameters(uo, vo);
        EXPECT_NEAR(u, uo, 1e-9);
        EXPECT_NEAR(v, vo, 1e-9);
    }
}

TEST(AnalyticSurfacesOcct, SphereParametersMatch)
{
    std::mt19937 rng(1805);
    // The margins of 0.05 keep clear of the seam, where one point has the longitudes 0 and 2 pi,
    // and of the poles, where longitude is undefined.
    std::uniform_real_distribution<double> A(0.05, 2 * kPi - 0.05), B(-kPi / 2 + 0.05, kPi / 2 - 0.05);
    for (int k = 0; k < 4; ++k) {
        GSphere s{};
        s.center = BuildPosition(1, k, -k);
        s.poleDir = RandomDir(rng);
        s.originDir = Across(s.poleDir, rng);
        // Odd passes use a negative radius. OpenCASCADE gets the absolute value, so the points
        // agree and only the normal differs in sign.
        s.radius = k % 2 ? -1.5 : 2.5;
        Handle(Geom_SphericalSurface) theirs =
            new Geom_SphericalSurface(gp_Ax3(G(s.center), D(s.poleDir), D(s.originDir)), std::fabs(s.radius));
        for (int i = 0; i < 40; ++i) {
            // Their longitude is our v, their latitude our u less pi/2.
            const double lon = A(rng), lat = B(rng);
            const gp_Pnt p = theirs->Value(lon, lat);
            const tagGPosition q = BuildPosition(p.X(), p.Y(), p.Z());
            double u = 0, v = 0;
            long st = -1;
            ZKSphereParFromPosition(&s, &q, &u, &v, &st);
            ASSERT_EQ(st, ZK_OK);
            EXPECT_NEAR(u, lat + kPi / 2, 1e-9);
            EXPECT_NEAR(v, lon, 1e-9);
            tagGPosition back{};
            tagGUnitVector n{};
            ZKSpherePointOutwardNorm(&s, u, v, 1, &back, &n, &st);
            EXPECT_LT(Dist(back, p), 1e-9);
            gp_Pnt pp;
            gp_Vec du, dv;
            theirs->D1(lon, lat, pp, du, dv);
            // Longitude crossed with latitude points outward: at lon 0, lat 0, du is along Y and
            // dv along Z, giving X. The cross product shrinks with cos(lat), and gp_Dir cannot
            // normalise a zero vector, another reason to stay off the poles.
            gp_Dir theirNormal(du.Crossed(dv));
            const double sign = s.radius < 0 ? -1.0 : 1.0;
            EXPECT_NEAR(n.x, sign * theirNormal.X(), 1e-9);
            EXPECT_NEAR(n.y, sign * theirNormal.Y(), 1e-9);
            EXPECT_NEAR(n.z, sign * theirNormal.Z(), 1e-9);
        }
    }
}

TEST(AnalyticSurfacesOcct, TorusFeet)
{
    std::mt19937 rng(1806);
    for (int k = 0; k < 4; ++k) {
        GTorus t{};
        t.center = BuildPosition(-1, 2, k);
        t.normal = RandomDir(rng);
        t.originDir = Across(t.normal, rng);
        t.majorRadius = 5 + k;
        t.minorRadius = k % 2 ? -1.5 : 2;
        // reverseV is set together with the negative minor radius, so the four tori cover two
        // combinations. Compare looks at points and distances only, so the sense of v cannot cause
        // a mismatch.
        t.reverseV = static_cast<unsigned char>(k % 2);
        Kind ours{
            [&t](const tagGPosition& p, double* u, double* v, long* s) { ZKTorusParFromPosition(&t, &p, u, v, s); },
            [&t](double u, double v, tagGPosition* p, tagGUnitVector* n, long* s) {
                ZKTorusPointOutwardNorm(&t, u, v, 1, p, n, s);
            }};
        Handle(Geom_ToroidalSurface) theirs = new Geom_ToroidalSurface(gp_Ax3(G(t.center), D(t.normal), D(t.originDir)),
                                                                       t.majorRadius, std::fabs(t.minorRadius));
        // The tube's centre circle lies one minor radius inside, where a whole circle of feet is
        // equally near; 0.9 of it gives 1.8 or 1.35 and stops short. Towards the axis the tightest
        // hole has radius 5 - 2 = 3, which is also beyond reach.
        Compare(ours, theirs, 0, 2 * kPi, 0, 2 * kPi, 0.9 * std::fabs(t.minorRadius), rng, "ring torus");
    }
}

TEST(AnalyticSurfacesOcct, ProjectionFeet)
{
    std::mt19937 rng(1807);
    for (int k = 0; k < 3; ++k) {
        GEllipse e{};
        e.center = BuildPosition(k, 1, 0);
        e.normal = RandomDir(rng);
        const tagGUnitVector x = Across(e.normal, rng);
        // A major axis of length 4 and a ratio of 0.75 give a minor axis of 3, the two radii
        // passed to Geom_Ellipse below.
        e.majorAxis = BuildVector(4 * x.x, 4 * x.y, 4 * x.z);
        e.minorMajorRatio = 0.75;
        GTypedCurve tc{&e, GEOM_ELLIPSE};
        GProjection pr{};
        // The length 3 bounds the v range of 0.2 to 2.8 used below. OpenCASCADE's extrusion is
        // unbounded along its direction, so it would not show the ends of ours.
        pr.projVec = BuildVector(3 * e.normal.x, 3 * e.normal.y, 3 * e.normal.z);
        pr.pCurve = &tc;
        pr.isOrtho = 1;
        Kind ours{[&pr](const tagGPosition& p, double* u, double* v, long* s) {
                      ZKProjectionParFromPosition(&pr, &p, u, v, s);
                  },
                  [&pr](double u, double v, tagGPosition* p, tagGUnitVector* n, long* s) {
                      ZKProjectionPointOutwardNorm(&pr, u, v, 1, p, n, s);
                  }};
        Handle(Geom_Ellipse) base = new Geom_Ellipse(gp_Ax2(G(e.center), D(e.normal), D(x)), 4.0, 3.0);
        Handle(Geom_SurfaceOfLinearExtrusion) theirs = new Geom_SurfaceOfLinearExtrusion(base, D(e.normal));
        // The smallest radius of curvature of the ellipse is b^2 / a = 2.25.
        Compare(ours, theirs, 0.01, 2 * kPi - 0.01, 0.2, 2.8, 1.5, rng, "elliptic cylinder");
    }
}

TEST(AnalyticSurfacesOcct, RevolutionFeet)
{
    std::mt19937 rng(1808);
    for (int k = 0; k < 3; ++k) {
        GRevolution rv{};
        rv.center = BuildPosition(0, k, 1);
        rv.axis = RandomDir(rng);
        rv.sweepAngle = 2 * kPi;
        // A circular profile beside the axis, in a plane through it: a ring torus when turned.
        const tagGUnitVector out = Across(rv.axis, rng);
        GArc arc{};
        arc.center = BuildPosition(rv.center.x + 5 * out.x, rv.center.y + 5 * out.y, rv.center.z + 5 * out.z);
        // The normal is axis x out, square to the plane that holds both, so the profile plane
        // contains the axis. Angles start at out, and both circles take the same normal and start
        // direction.
        arc.normal = BuildUnitVector(rv.axis.y * out.z - rv.axis.z * out.y, rv.axis.z * out.x - rv.axis.x * out.z,
                                     rv.axis.x * out.y - rv.axis.y * out.x);
        arc.majorAxis = BuildVector(2 * out.x, 2 * out.y, 2 * out.z);
        arc.minorMajorRatio = 1.0;
        // The arc's distance from the axis is 5 + 2 cos(angle), from about 6.91 at 0.3 down to
        // about 3.12 at 2.8, so it never touches the axis.
        arc.startAngle = 0.3;
        arc.endAngle = 2.8;
        GTypedCurve tc{&arc, GEOM_ARC};
        rv.pCurve = &tc;
        rv.isCoplanar = 1;
        Kind ours{[&rv](const tagGPosition& p, double* u, double* v, long* s) {
                      ZKRevolutionParFromPosition(&rv, &p, u, v, s);
                  },
                  [&rv](double u, double v, tagGPosition* p, tagGUnitVector* n, long* s) {
                      ZKRevolutionPointOutwardNorm(&rv, u, v, 1, p, n, s);
                  }};
        Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(G(arc.center), D(arc.normal), D(out)), 2.0);
        Handle(Geom_TrimmedCurve) profile = new Geom_TrimmedCurve(circle, 0.3, 2.8);
        // OpenCASCADE takes the turning angle as its first parameter and the profile's as its
        // second. Compare never sets our parameters beside theirs, so the order does not matter.
        Handle(Geom_SurfaceOfRevolution) theirs =
            new Geom_SurfaceOfRevolution(profile, gp_Ax1(G(rv.center), D(rv.axis)));
        // The first range stays 0.2 inside both ends of the arc and the second 0.05 off the seam.
        // The offset of 1.0 is half the profile radius of 2.
        Compare(ours, theirs, 0.5, 2.6, 0.05, 2 * kPi - 0.05, 1.0, rng, "revolved arc");
    }
}
