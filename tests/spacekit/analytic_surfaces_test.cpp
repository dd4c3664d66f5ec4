// Planes, spheres and tori: every kind's (u, v) -> position -> (u, v) round trip over a grid,
// outward normals of unit length orthogonal to finite-difference partials and pointing the way
// the record says, validity tables, boxes, transforms (reflections included) and the edges of
// the parameter windows of the spindle tori.
#include "spatial_test_support.h"

#include "heap_fixture.h"

#include <cstring>
#include <functional>
#include <string>

using namespace spacekit_test;

namespace {

// Puts a surface record behind two calls so that CheckSurface can test different kinds alike:
// `point` takes (u, v) to a position and normal, `par` takes a position back to (u, v), and both
// report through the trailing status pointer. The functions that build an Eval capture the record
// by reference, so the record must outlive the Eval, and a field changed in the record is seen by
// the next call.
struct Eval {
    std::function<void(double, double, tagGPosition*, tagGUnitVector*, long*)> point;
    std::function<void(const tagGPosition&, double*, double*, long*)> par;
};

double Dot3(const tagGVector& a, const tagGVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The vector runs from b to a, so the order of the arguments decides the sign of the partials and
// of the outward directions built on it.
tagGVector Minus(const tagGPosition& a, const tagGPosition& b)
{
    return V(a.x - b.x, a.y - b.y, a.z - b.z);
}
double Len(const tagGVector& a)
{
    return std::sqrt(Dot3(a, a));
}

// Walks the grid u0..u1 x v0..v1 (n x n nodes): the position of (u, v) must give parameters
// whose position is the same point, and the normal must be unit and orthogonal to both partial
// derivatives (central differences), with `outward` saying which way it must point.
void CheckSurface(const Eval& e, double u0, double u1, double v0, double v1, int n,
                  const std::function<tagGVector(const tagGPosition&)>& outward, const char* why)
{
    SCOPED_TRACE(why);
    const double h = 1e-6;
    // n counts steps, not nodes: a direction has n + 1 nodes and both ends of the range are
    // visited. With n = 1 just the four corners are tested, which one of the arc tests uses to
    // check the ends of an arc.
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            const double u = u0 + (u1 - u0) * i / n;
            const double v = v0 + (v1 - v0) * j / n;
            tagGPosition p{};
            tagGUnitVector nrm{};
            long st = -1;
            e.point(u, v, &p, &nrm, &st);
            // A failed ASSERT returns from CheckSurface at once, because the later steps build on
            // this position. The calling test is not stopped and goes on to its next surface.
            ASSERT_EQ(st, ZK_OK) << "u " << u << " v " << v;
            double pu = 0, pv = 0;
            e.par(p, &pu, &pv, &st);
            ASSERT_EQ(st, ZK_OK) << "u " << u << " v " << v;
            // The trip is judged by positions and not by comparing (pu, pv) with (u, v), since a
            // point may have several parameter pairs. At the pole of a sphere v = 1 is accepted,
            // yet the parameters found for that point have v = 0.
            tagGPosition back{};
            tagGUnitVector unused{};
            e.point(pu, pv, &back, &unused, &st);
            ASSERT_EQ(st, ZK_OK) << "parameters (" << pu << ", " << pv << ") of u " << u << " v " << v;
            EXPECT_TRUE(Near(back, p, 1e-9)) << "u " << u << " v " << v << " came back as " << pu << ", " << pv;
            EXPECT_NEAR(Len(V(nrm.x, nrm.y, nrm.z)), 1.0, 1e-12);
            // Partials by central differences, one-sided at the ends of the grid.
            const double ua = i == 0 ? u : u - h, ub = i == n ? u : u + h;
            // No step goes beyond the grid, so the four calls below stay in the window the caller
            // chose, outside which the surfaces refuse. The price is accuracy: on a circle a
            // one-sided step of 1e-6 gives a chord leaning off the tangent by half the step, 5e-7,
            // which still fits the 1e-6 allowed for orthogonality. A larger h would need a wider
            // tolerance.
            const double va = j == 0 ? v : v - h, vb = j == n ? v : v + h;
            tagGPosition a{}, b{};
            e.point(ua, v, &a, &unused, &st);
            e.point(ub, v, &b, &unused, &st);
            const tagGVector du = Minus(b, a);
            e.point(u, va, &a, &unused, &st);
            e.point(u, vb, &b, &unused, &st);
            const tagGVector dv = Minus(b, a);
            const tagGVector nv = V(nrm.x, nrm.y, nrm.z);
            // A partial without length has no direction to test, and dividing by it would spoil
            // the result. The difference spans 2e-6 between inner nodes, so a partial shorter than
            // about 5e-4 is skipped there.
            if (Len(du) > 1e-9) {
                EXPECT_NEAR(Dot3(nv, du) / Len(du), 0.0, 1e-6) << "u " << u << " v " << v;
            }
            if (Len(dv) > 1e-9) {
                EXPECT_NEAR(Dot3(nv, dv) / Len(dv), 0.0, 1e-6) << "u " << u << " v " << v;
            }
            // Orthogonality leaves two opposite normals possible, and this sign picks one.
            // `outward` therefore needs neither unit length nor the exact direction, just an angle
            // below a right angle to the true normal.
            EXPECT_GT(Dot3(nv, outward(p)), 0.0) << "normal inward at u " << u << " v " << v;
        }
    }
}

// Fields that are not passed stay zero, which the validity table below accepts as an unbounded
// plane without loops. Tests that want a range or a boundary set uvRange and its companions
// afterwards.
GPlane MakePlane(tagGPosition root, tagGUnitVector normal, tagGUnitVector uDir, unsigned char reverseV)
{
    GPlane p{};
    p.rootPoint = root;
    p.normal = normal;
    p.uDirection = uDir;
    p.reverseV = reverseV;
    return p;
}

// The radius is stored with its sign, because the sign carries meaning: a negative radius keeps
// the same set of points but turns the normal towards the centre. The zeroed uvRange makes it a
// whole sphere.
GSphere MakeSphere(tagGPosition c, tagGUnitVector origin, tagGUnitVector pole, double radius, unsigned char reverseV)
{
    GSphere s{};
    s.center = c;
    s.originDir = origin;
    s.poleDir = pole;
    s.radius = radius;
    s.reverseV = reverseV;
    return s;
}

// The signs and sizes of the two radii choose the kind of torus. R = 10, r = 2 is a ring; R = 1, r
// = 2 is the outer part of a spindle, and R = -1, r = 2 its inner part, the piece between the two
// points where the tube crosses the axis. A negative r keeps the shape and turns the normal into
// the tube.
GTorus MakeTorus(tagGPosition c, tagGUnitVector normal, tagGUnitVector origin, double R, double r, unsigned char rev)
{
    GTorus t{};
    t.center = c;
    t.normal = normal;
    t.originDir = origin;
    t.majorRadius = R;
    t.minorRadius = r;
    t.reverseV = rev;
    return t;
}

Eval PlaneEval(const GPlane& pl)
{
    // The 1 asks for the normal along with the position. Calls elsewhere that need the position
    // alone pass 0 and a null normal pointer. The same convention holds for the sphere and torus
    // below.
    return {[&pl](double u, double v, tagGPosition* p, tagGUnitVector* n, long* s) {
                ZKPlanePointOutwardNorm(&pl, u, v, 1, p, n, s);
            },
            [&pl](const tagGPosition& p, double* u, double* v, long* s) { ZKPlaneParFromPosition(&pl, &p, u, v, s); }};
}
Eval SphereEval(const GSphere& sp)
{
    return {[&sp](double u, double v, tagGPosition* p, tagGUnitVector* n, long* s) {
                ZKSpherePointOutwardNorm(&sp, u, v, 1, p, n, s);
            },
            [&sp](const tagGPosition& p, double* u, double* v, long* s) { ZKSphereParFromPosition(&sp, &p, u, v, s); }};
}
Eval TorusEval(const GTorus& t)
{
    return {[&t](double u, double v, tagGPosition* p, tagGUnitVector* n, long* s) {
                ZKTorusPointOutwardNorm(&t, u, v, 1, p, n, s);
            },
            [&t](const tagGPosition& p, double* u, double* v, long* s) { ZKTorusParFromPosition(&t, &p, u, v, s); }};
}

// The tube centre nearest a torus point: the outward normal points away from it (towards it for
// a negative minor radius).
std::function<tagGVector(const tagGPosition&)> AwayFromTube(const GTorus& t)
{
    // Captures the torus by value, unlike the Evals, so the returned function does not depend on
    // the record staying alive.
    return [t](const tagGPosition& p) {
        const tagGVector axis = V(t.normal.x, t.normal.y, t.normal.z);
        tagGVector radial = Minus(p, t.center);
        const double along = Dot3(radial, axis);
        // Taking off the part along the axis leaves the vector from the axis straight out to the
        // point. Its length is a divisor below, so the function must not be asked about a point on
        // the axis; the grids of the spindle cases stop 0.01 short of the tips for that reason
        // among others.
        radial = V(radial.x - along * axis.x, radial.y - along * axis.y, radial.z - along * axis.z);
        const double len = Len(radial);
        const double R = std::fabs(t.majorRadius), r = std::fabs(t.minorRadius);
        // The inner spindle's tube circle lies across the axis.
        const double side = t.majorRadius < 0 && r > R ? -1.0 : 1.0;
        // For R = -1, r = 2 the equator of the inner spindle is 1 away from the axis and its tube
        // centre is 1 away on the other side, so p - c has length 2, the tube radius. With the
        // centre on the near side c would coincide with p and give no direction at all.
        const tagGPosition c =
            BuildPosition(t.center.x + side * R * radial.x / len, t.center.y + side * R * radial.y / len,
                          t.center.z + side * R * radial.z / len);
        const tagGVector away = Minus(p, c);
        return t.minorRadius < 0 ? V(-away.x, -away.y, -away.z) : away;
    };
}

}  // namespace

TEST(AnalyticSurfaces, PlaneRoundTripAndNormal)
{
    // The third plane has an oblique normal and a uDirection orthogonal to it, so that a mix-up of
    // axes, which could cancel out in a frame along x, y and z, shows up.
    const GPlane cases[] = {MakePlane(P(1, 2, 3), U(0, 0, 1), U(1, 0, 0), 0),
                            MakePlane(P(1, 2, 3), U(0, 0, 1), U(1, 0, 0), 1),
                            MakePlane(P(-4, 0.5, 7), U(1, 1, 1), U(1, -1, 0), 0)};
    for (const GPlane& pl : cases) {
        const tagGVector n = V(pl.normal.x, pl.normal.y, pl.normal.z);
        CheckSurface(
            PlaneEval(pl), -5, 5, -3, 3, 6, [n](const tagGPosition&) { return n; }, "plane");
    }
    // reverseV mirrors v only.
    tagGPosition p{}, q{};
    tagGUnitVector n{};
    long st = -1;
    ZKPlanePointOutwardNorm(&cases[0], 1, 2, 1, &p, &n, &st);
    // From the root (1, 2, 3), u = 1 goes along +x and v = 2 along normal x uDirection, which is
    // +y: (2, 4, 3). With reverseV the same v goes along -y and gives (2, 0, 3), while x and z
    // stay.
    EXPECT_TRUE(Near(p, P(2, 4, 3), 1e-12));
    ZKPlanePointOutwardNorm(&cases[1], 1, 2, 0, &q, nullptr, &st);
    EXPECT_TRUE(Near(q, P(2, 0, 3), 1e-12));
}

TEST(AnalyticSurfaces, PlaneParametersOfTheFootAndOfTheRoot)
{
    const GPlane pl = MakePlane(P(1, 2, 3), U(0, 0, 1), U(1, 0, 0), 0);
    double u = -1, v = -1;
    long st = -1;
    // The root must give exact zeros, hence EXPECT_EQ below. Starting u and v at -1 shows that
    // they were written.
    ZKPlaneParFromPosition(&pl, &pl.rootPoint, &u, &v, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(u, 0.0);
    EXPECT_EQ(v, 0.0);
    // A plane takes a point off its surface and answers for the foot of the perpendicular: x 4 - 1
    // = 3, y -1 - 2 = -3, and the height of 47 above the root drops out. The sphere differs here,
    // since it refuses a point that is not on it.
    const tagGPosition above = P(4, -1, 50);
    ZKPlaneParFromPosition(&pl, &above, &u, &v, &st);
    EXPECT_NEAR(u, 3, 1e-12);
    EXPECT_NEAR(v, -3, 1e-12);
    // With uDirection parallel to the normal their cross product vanishes, so there is no
    // direction for v. The call must say so by its status and not return a position built on a
    // zero vector.
    GPlane flat = MakePlane(P(0, 0, 0), U(0, 0, 1), U(0, 0, 1), 0);
    tagGPosition p{};
    ZKPlanePointOutwardNorm(&flat, 1, 1, 0, &p, nullptr, &st);
    EXPECT_EQ(st, ZK_SHORT_VECTOR);
}

TEST(AnalyticSurfaces, PlaneRangeBoxIsFlatOnlyAlongAPositiveAxisNormal)
{
    // flatAxis is the index of the coordinate that has no extent; -1 matches none of the three
    // axes, so the loop then expects the full range in each of them.
    struct Case {
        tagGUnitVector normal;
        int flatAxis;
        const char* why;
    } cases[] = {{U(0, 0, 1), 2, "normal +z: z pinned to the root"},
                 {U(0, 0, -1), -1, "normal -z: unbounded"},
                 {U(1, 0, 0), 0, "normal +x"},
                 {U(0, 1, 0), 1, "normal +y"},
                 {U(1, 1, 0), -1, "oblique"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // uDirection is z in each row, so in the two rows with a normal along z the frame is
        // degenerate. The box is still expected to succeed, which means it must not depend on a
        // usable v direction.
        GPlane pl = MakePlane(P(1, 2, 3), c.normal, U(0, 0, 1), 0);
        tagGBox box{};
        long st = -1;
        ZKPlaneRangeBox(&pl, &box, &st);
        ASSERT_EQ(st, ZK_OK);
        for (int axis = 0; axis < 3; ++axis) {
            if (axis == c.flatAxis) {
                EXPECT_EQ(box.low[axis], pl.rootPoint[axis]);
                EXPECT_EQ(box.high[axis], pl.rootPoint[axis]);
            } else {
                // 1e30 stands for "no limit" in the box of an untrimmed plane. The comparison is
                // exact, so a change to the value used by ZKPlaneRangeBox has to be made here as
                // well.
                EXPECT_EQ(box.low[axis], -1e30);
                EXPECT_EQ(box.high[axis], 1e30);
            }
        }
    }
}

TEST(AnalyticSurfaces, PlaneValidityTable)
{
    struct Case {
        GPlane plane;
        int valid;
        const char* why;
    };
    GPlane base = MakePlane(P(0, 0, 0), U(0, 0, 1), U(1, 0, 0), 0);
    // Each row edits a fresh copy of the valid base plane, so edits do not add up and a rejected
    // row is rejected for its own change alone.
    auto with = [&](auto edit) {
        GPlane p = base;
        edit(p);
        return p;
    };
    // In the range rows uMin and vMin keep their zeros, so uMax = vMax = 1 is a unit square, while
    // vMax = 1e-9 counts as no height at all. The row with the normal {0, 0, 2} fills the
    // components directly to get a length of 2. U(1, 0, 1) leans out of the plane because it has a
    // part along the normal z.
    const Case cases[] = {
        {base, 1, "unbounded plane"},
        {with([](GPlane& p) { p.uvRange = 1; }), 1, "uvRange 1 without a boundary"},
        {with([](GPlane& p) { p.uvRange = 3; }), 0, "uvRange 3 needs a boundary"},
        {with([](GPlane& p) { p.uvRange = 4; }), 0, "uvRange beyond the two bits"},
        {with([](GPlane& p) {
             p.uvRange = 2;
             p.uMax = 1;
             p.vMax = 1;
         }),
         1, "a unit square range"},
        {with([](GPlane& p) {
             p.uvRange = 2;
             p.uMax = 1;
             p.vMax = 1e-9;
         }),
         0, "a range without height"},
        {with([](GPlane& p) {
             p.normal = tagGUnitVector{0, 0, 2};
         }),
         0, "normal not of unit length"},
        {with([](GPlane& p) { p.uDirection = U(1, 0, 1); }), 0, "uDirection not in the plane"},
    };
    for (const Case& c : cases) {
        int valid = -1;
        long st = -1;
        ZKPlaneValid(&c.plane, 0, &valid, &st);
        // An invalid record is a finding and not an error: the status stays ZK_OK and the answer
        // is in `valid`. The validity tables of the other surfaces expect the same split.
        EXPECT_EQ(st, ZK_OK) << c.why;
        EXPECT_EQ(valid, c.valid) << c.why;
    }
}

TEST(AnalyticSurfaces, PlaneTransformKeepsEveryPointUnderAReflection)
{
    GPlane pl = MakePlane(P(1, 2, 3), U(0, 0, 1), U(1, 0, 0), 0);
    pl.uvRange = 2;
    pl.uMin = -1;
    pl.vMin = -2;
    pl.uMax = 1;
    pl.vMax = 2;
    // Reflects y and doubles lengths. Both parts leave the origin fixed and commute here, so the
    // order of the product does not matter.
    const tagGTransf mirror = ReflectTransf(U(0, 1, 0), P(0, 0, 0)) * ScaleTransf(2.0);
    GPlane out{};
    long st = -1;
    ZKPlaneTransform(&pl, &mirror, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    // v runs along normal x uDirection, and a reflection changes the handedness of that frame.
    // Switching reverseV makes up for it, so a point keeps its parameters apart from the scale.
    EXPECT_EQ(out.reverseV, 1);
    // The parameters of a plane are lengths, so the range grows with the scale: uMax 1 becomes 2
    // and vMin -2 becomes -4. The torus test below expects the opposite for its angles.
    EXPECT_EQ(out.uMax, 2);
    EXPECT_EQ(out.vMin, -4);
    // Point (u, v) of the source must land on (2u, 2v) of the result. For (0.5, 1.5) the source
    // gives (1.5, 3.5, 3), mapped to (3, -7, 6); the result starts at its root (2, -4, 6), goes 1
    // along +x and 3 along -y, and arrives at the same point.
    for (double u : {-1.0, 0.5}) {
        for (double v : {-2.0, 1.5}) {
            tagGPosition a{}, b{};
            ZKPlanePointOutwardNorm(&pl, u, v, 0, &a, nullptr, &st);
            ZKPlanePointOutwardNorm(&out, 2 * u, 2 * v, 0, &b, nullptr, &st);
            a *= mirror;
            EXPECT_TRUE(Near(a, b, 1e-12));
        }
    }
    tagGTransf singular = ScaleTransf(1.0);
    // A zero third row sends z to a constant and flattens space, so the matrix has no inverse.
    // Such a transform has to be refused, since the frame of a plane cannot be carried through it
    // in general.
    singular.matrix.m[2][0] = singular.matrix.m[2][1] = singular.matrix.m[2][2] = 0;
    ZKPlaneTransform(&pl, &singular, &out, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST(AnalyticSurfaces, PlaneRotationTurnsAboutItsOwnAxes)
{
    const GPlane pl = MakePlane(P(1, 2, 3), U(0, 0, 1), U(1, 0, 0), 0);
    GPlane out{};
    long st = -1;
    // The first angle turns about uDirection: that vector stays, the normal swings out of z into
    // the line of y, and the root is the pivot, compared with a tolerance of 0. The third angle,
    // tested below, turns about the normal and moves uDirection instead.
    ZKPlaneRotateByAngles(&pl, kPi / 2, 0, 0, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(out.rootPoint, pl.rootPoint, 0));
    EXPECT_TRUE(Near(out.uDirection, U(1, 0, 0), 1e-12));
    EXPECT_TRUE(out.normal.IsColinear(V(0, 1, 0))) << out.normal.x << " " << out.normal.y << " " << out.normal.z;
    ZKPlaneRotateByAngles(&pl, 0, 0, kPi / 2, &out, &st);
    EXPECT_TRUE(Near(out.normal, U(0, 0, 1), 1e-12));
    EXPECT_TRUE(out.uDirection.IsColinear(V(0, 1, 0)));
}

TEST(AnalyticSurfaces, SphereKindsRoundTripWithOutwardNormals)
{
    struct Case {
        GSphere sphere;
        const char* why;
    } cases[] = {{MakeSphere(P(0, 0, 0), U(1, 0, 0), U(0, 0, 1), 1, 0), "unit sphere"},
                 {MakeSphere(P(1, -2, 3), U(1, 0, 0), U(0, 0, 1), 2.5, 1), "reverseV"},
                 {MakeSphere(P(1, -2, 3), U(0, 1, 1), U(0, -1, 1), -2, 0), "negative radius, tilted frame"}};
    for (const Case& c : cases) {
        const GSphere& s = c.sphere;
        // u stops 0.05 short of both poles. At a pole a change of v moves nothing, so there would
        // be no v partial to hold the normal against. v ends just before the full turn, where the
        // points would repeat those of v = 0.
        CheckSurface(
            SphereEval(s), 0.05, kPi - 0.05, 0, 2 * kPi - 0.01, 8,
            [&s](const tagGPosition& p) {
                const tagGVector d = Minus(p, s.center);
                return s.radius < 0 ? V(-d.x, -d.y, -d.z) : d;
            },
            c.why);
    }
}

TEST(AnalyticSurfaces, SphereParametersOfTheNamedPoints)
{
    GSphere s = MakeSphere(P(0, 0, 0), U(1, 0, 0), U(0, 0, 1), 1, 0);
    // Fixes the convention: u climbs from 0 at the low pole to pi at the high one, and v turns
    // from originDir about the pole axis. With reverseV, v counts the other way, so the quarter
    // turn to (0, 1, 0) becomes 2 pi - pi/2 = 3 pi/2. At a pole v is undetermined and reported as
    // 0.
    struct Case {
        tagGPosition p;
        unsigned char reverseV;
        double u, v;
        const char* why;
    } cases[] = {{P(0, 0, -1), 0, 0, 0, "low pole"},
                 {P(0, 0, 1), 0, kPi, 0, "high pole"},
                 {P(1, 0, 0), 0, kPi / 2, 0, "origin"},
                 {P(0, 1, 0), 0, kPi / 2, kPi / 2, "quarter turn"},
                 {P(0, 1, 0), 1, kPi / 2, 3 * kPi / 2, "quarter turn, reverseV"}};
    for (const Case& c : cases) {
        s.reverseV = c.reverseV;
        double u = -1, v = -1;
        long st = -1;
        ZKSphereParFromPosition(&s, &c.p, &u, &v, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        EXPECT_NEAR(u, c.u, 1e-12) << c.why;
        EXPECT_NEAR(v, c.v, 1e-12) << c.why;
    }
    s.reverseV = 0;
    // This point is 0.1 away from a unit sphere. It is refused and not pulled back onto the
    // surface, so a caller has to project a loose point first.
    const tagGPosition off = P(0, 0, 1.1);
    double u = 0, v = 0;
    long st = -1;
    ZKSphereParFromPosition(&s, &off, &u, &v, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "a point off the sphere";
    tagGPosition p{};
    // The window of u begins at 0, and a step of -0.001 beyond the pole is already refused. The
    // pole at u = pi itself is allowed, and any v there, such as the 1 used below, must give the
    // same point.
    ZKSpherePointOutwardNorm(&s, -0.001, 0, 0, &p, nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKSpherePointOutwardNorm(&s, kPi, 1, 0, &p, nullptr, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(p, P(0, 0, 1), 1e-15));
}

TEST(AnalyticSurfaces, SphereBoxTransformAndValidity)
{
    GSphere s = MakeSphere(P(1, 1, 1), U(1, 0, 0), U(0, 0, 1), -2, 0);
    tagGBox box{};
    long st = -1;
    ZKSphereRangeBox(&s, &box, &st);
    // The box uses the size of the radius without its sign: 1 - 2 = -1 and 1 + 2 = 3. Using -2 as
    // it stands would swap low and high. The tolerance of 0 asks for exact corners.
    EXPECT_TRUE(Near(box.low, P(-1, -1, -1), 0));
    EXPECT_TRUE(Near(box.high, P(3, 3, 3), 0));
    GSphere out{};
    const tagGTransf mirror = ReflectTransf(U(1, 0, 0), P(0, 0, 0)) * ScaleTransf(3.0);
    ZKSphereTransform(&s, &mirror, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    // The sign of the radius survives the scale, -2 times 3, so the normal still points to the
    // centre afterwards. The reflection shows in reverseV alone.
    EXPECT_EQ(out.radius, -6);
    EXPECT_EQ(out.reverseV, 1);
    for (double u : {0.3, 2.0})
        for (double v : {0.1, 4.0}) {
            // Angles do not scale, so source and result are evaluated at the same (u, v). The
            // normals are mapped too, which would catch a radius whose sign had been lost although
            // the points still agreed.
            tagGPosition a{}, b{};
            tagGUnitVector na{}, nb{};
            ZKSpherePointOutwardNorm(&s, u, v, 1, &a, &na, &st);
            ZKSpherePointOutwardNorm(&out, u, v, 1, &b, &nb, &st);
            a *= mirror;
            na *= mirror;
            EXPECT_TRUE(Near(a, b, 1e-12));
            EXPECT_TRUE(Near(na, nb, 1e-12));
        }

    // u has to rise within 0..pi and v may span one turn at most. Flat caps close a band only when
    // v goes all the way round: with v from 0 to 3 a wedge would stay open between the caps. A
    // whole sphere has no edge to cap, so caps without a range are refused.
    struct Case {
        unsigned char uvRange, capped;
        double uMin, uMax, vMin, vMax;
        int valid;
        const char* why;
    } cases[] = {{0, 0, 0, 0, 0, 0, 1, "whole sphere"},
                 {2, 0, 0.1, 1.0, 0, 3, 1, "a patch"},
                 {2, 0, 1.0, 0.1, 0, 3, 0, "u range reversed"},
                 {2, 0, -0.1, 1.0, 0, 3, 0, "u below the pole"},
                 {2, 0, 0.1, 1.0, 0, 2 * kPi + 1e-3, 0, "more than a turn"},
                 {3, 0, 0.1, 1.0, 0, 3, 0, "uvRange 3 without boundary"},
                 {2, 1, 0.5, 2.0, 0, 2 * kPi, 1, "capped full band"},
                 {2, 1, 0.5, 2.0, 0, 3, 0, "capped band must turn fully"},
                 {0, 1, 0, 0, 0, 0, 0, "caps need a range"}};
    for (const Case& c : cases) {
        GSphere t = s;
        t.uvRange = c.uvRange;
        t.cappedWPlanes = c.capped;
        t.uMin = c.uMin;
        t.uMax = c.uMax;
        t.vMin = c.vMin;
        t.vMax = c.vMax;
        int valid = -1;
        ZKSphereValid(&t, 0, &valid, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        EXPECT_EQ(valid, c.valid) << c.why;
    }
}

TEST(AnalyticSurfaces, TorusKindsRoundTripWithOutwardNormals)
{
    // The tube meets the axis where R + r cos u = 0, that is cos u = -1/2, at u = pi - theta = 2
    // pi/3 and u = pi + theta = 4 pi/3, with theta = pi/3. The outer spindle owns the arcs outside
    // this interval and the inner one the arc inside it. The grids keep 0.01 away from both
    // crossings, since no normal exists there.
    const double theta = std::acos(0.5);  // r = 2, R = 1
    struct Case {
        GTorus torus;
        double u0, u1;
        const char* why;
    } cases[] = {
        {MakeTorus(P(0, 0, 0), U(0, 0, 1), U(1, 0, 0), 10, 2, 0), 0, 2 * kPi - 0.01, "ring"},
        {MakeTorus(P(1, 2, 3), U(0, 1, 1), U(1, 0, 0), 10, 2, 1), 0, 2 * kPi - 0.01, "ring, reverseV, tilted"},
        {MakeTorus(P(1, 2, 3), U(0, 0, 1), U(0, 1, 0), 5, -1, 0), 0, 2 * kPi - 0.01, "negative minor radius"},
        {MakeTorus(P(0, 0, 0), U(0, 0, 1), U(1, 0, 0), 1, 2, 0), 0, kPi - theta - 0.01, "outer spindle, first arc"},
        {MakeTorus(P(0, 0, 0), U(0, 0, 1), U(1, 0, 0), 1, 2, 1), kPi + theta + 0.01, 2 * kPi - 0.01,
         "outer spindle, second arc, reverseV"},
        {MakeTorus(P(0, 0, 0), U(0, 0, 1), U(1, 0, 0), -1, 2, 0), kPi - theta + 0.01, kPi + theta - 0.01,
         "inner spindle"},
        {MakeTorus(P(-1, 0, 2), U(1, 1, 0), U(0, 0, 1), -1, 2, 1), kPi - theta + 0.01, kPi + theta - 0.01,
         "inner spindle, reverseV, tilted"},
        {MakeTorus(P(0, 0, 0), U(0, 0, 1), U(1, 0, 0), -1, -2, 0), kPi - theta + 0.01, kPi + theta - 0.01,
         "inner spindle, negative minor radius"},
    };
    for (const Case& c : cases)
        CheckSurface(TorusEval(c.torus), c.u0, c.u1, 0, 2 * kPi - 0.01, 8, AwayFromTube(c.torus), c.why);
}

TEST(AnalyticSurfaces, TorusNamedPointsAndWindows)
{
    const GTorus ring = MakeTorus(P(0, 0, 0), U(0, 0, 1), U(1, 0, 0), 10, 2, 0);
    tagGPosition p{};
    tagGUnitVector n{};
    long st = -1;
    // At u = 0 the point lies on the outer equator, R + r = 12 from the centre along originDir. A
    // quarter turn around the tube brings it to the top, at R = 10 from the axis and r = 2 above.
    // These two distances also give the box below.
    ZKTorusPointOutwardNorm(&ring, 0, 0, 1, &p, &n, &st);
    EXPECT_TRUE(Near(p, P(12, 0, 0), 1e-12));
    EXPECT_TRUE(Near(n, U(1, 0, 0), 1e-12));
    ZKTorusPointOutwardNorm(&ring, kPi / 2, 0, 1, &p, &n, &st);
    EXPECT_TRUE(Near(p, P(10, 0, 2), 1e-12));
    EXPECT_TRUE(Near(n, U(0, 0, 1), 1e-12));
    tagGBox box{};
    ZKTorusRangeBox(&ring, &box, &st);
    EXPECT_TRUE(Near(box.low, P(-12, -12, -2), 1e-12));
    EXPECT_TRUE(Near(box.high, P(12, 12, 2), 1e-12));

    const double theta = std::acos(0.5);
    const GTorus outer = MakeTorus(P(0, 0, 0), U(0, 0, 1), U(1, 0, 0), 1, 2, 0);
    const GTorus inner = MakeTorus(P(0, 0, 0), U(0, 0, 1), U(1, 0, 0), -1, 2, 0);
    // The crossings at 2 pi/3 and 4 pi/3 belong to both spindles, so the windows are closed
    // intervals. An excluded end would leave each surface without its tips.
    struct Case {
        const GTorus* torus;
        double u;
        long status;
        const char* why;
    } cases[] = {{&outer, kPi, ZK_INVALID_ARG, "outer spindle: inside the crossing"},
                 {&outer, kPi - theta, ZK_OK, "outer spindle: first crossing"},
                 {&outer, kPi + theta, ZK_OK, "outer spindle: second crossing is on the surface"},
                 {&outer, 2 * kPi, ZK_OK, "outer spindle: end of the turn"},
                 {&inner, kPi, ZK_OK, "inner spindle: its equator"},
                 {&inner, 0, ZK_INVALID_ARG, "inner spindle: the outer equator"},
                 {&inner, kPi + theta, ZK_OK, "inner spindle: its tip"}};
    for (const Case& c : cases) {
        // The normal is not asked for, because the rows at the crossings have a position but no
        // normal, and the status would then report the missing normal and not the window.
        ZKTorusPointOutwardNorm(c.torus, c.u, 0.3, 0, &p, nullptr, &st);
        EXPECT_EQ(st, c.status) << c.why;
    }
    // The tips lie on the axis: parameters by the side, and no normal there.
    const tagGPosition top = P(0, 0, std::sqrt(3.0));
    double u = 0, v = 1;
    ZKTorusParFromPosition(&inner, &top, &u, &v, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_NEAR(u, kPi - theta, 1e-12);
    EXPECT_EQ(v, 0);
    // The same parameters are good for a position, but with the normal requested the call fails,
    // as the surface comes to a point here. A caller that needs a normal at a tip has to be ready
    // for ZK_SHORT_VECTOR.
    ZKTorusPointOutwardNorm(&inner, kPi - theta, 0, 1, &p, &n, &st);
    EXPECT_EQ(st, ZK_SHORT_VECTOR);
    // The inner spindle reaches r - |R| = 1 from the axis, and its height is that of the tips,
    // sqrt(3). The top of the tube circle, at r = 2, lies at u = pi/2 and so outside the window;
    // taking r for the height would make the box too tall.
    ZKTorusRangeBox(&inner, &box, &st);
    EXPECT_TRUE(Near(box.low, P(-1, -1, -std::sqrt(3.0)), 1e-12));
    EXPECT_TRUE(Near(box.high, P(1, 1, std::sqrt(3.0)), 1e-12));
}

TEST(AnalyticSurfaces, TorusTransformAndValidity)
{
    GTorus t = MakeTorus(P(1, 0, 0), U(0, 0, 1), U(1, 0, 0), 10, 2, 0);
    t.uvRange = 2;
    t.uMin = 0.5;
    t.uMax = 1.5;
    t.vMin = 0.25;
    t.vMax = 2;
    GTorus out{};
    long st = -1;
    // Doubles lengths and turns, so both radii double while the limits of u and v, being angles,
    // must come out unchanged. That is why the same (1, 1) is used on both surfaces further down.
    const tagGTransf T = ScaleTransf(2.0) * RotateTransf(0.7, U(1, 1, 0));
    ZKTorusTransform(&t, &T, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(out.majorRadius, 20);
    EXPECT_EQ(out.minorRadius, 4);
    EXPECT_EQ(out.uMin, 0.5);
    EXPECT_EQ(out.vMax, 2);
    tagGPosition a{}, b{};
    ZKTorusPointOutwardNorm(&t, 1.0, 1.0, 0, &a, nullptr, &st);
    ZKTorusPointOutwardNorm(&out, 1.0, 1.0, 0, &b, nullptr, &st);
    a *= T;
    EXPECT_TRUE(Near(a, b, 1e-12));

    const double theta = std::acos(0.5);
    // A negative major radius is accepted just for a spindle, so -10 with r = 2 fails. A range of
    // u may begin below 0 as long as it stays in one arc: -1..1 fits in the outer arc around u =
    // 0, from -2 pi/3 to 2 pi/3, whereas 0..pi runs past the crossing at 2 pi/3.
    struct Case {
        double R, r;
        unsigned char uvRange, capped;
        double uMin, uMax, vMin, vMax;
        int valid;
        const char* why;
    } cases[] = {{10, 2, 0, 0, 0, 0, 0, 0, 1, "whole ring"},
                 {-10, 2, 0, 0, 0, 0, 0, 0, 0, "negative major radius on a ring"},
                 {-1, 2, 0, 0, 0, 0, 0, 0, 1, "inner spindle"},
                 {10, 1e-9, 0, 0, 0, 0, 0, 0, 0, "no tube"},
                 {10, 2, 2, 0, 0, 2 * kPi, 0, 1, 1, "ring patch"},
                 {10, 2, 2, 0, 0, 2 * kPi + 1e-3, 0, 1, 0, "more than a turn around the tube"},
                 {1, 2, 2, 0, -1, 1, 0, 1, 1, "outer spindle about its outer equator"},
                 {1, 2, 2, 0, 0, kPi, 0, 1, 0, "outer spindle range through the crossing"},
                 {-1, 2, 2, 0, kPi - theta, kPi + theta, 0, 1, 1, "inner spindle whole"},
                 {-1, 2, 2, 0, 0, 1, 0, 1, 0, "inner spindle at the outer equator"},
                 {10, 2, 2, 1, 0, 2 * kPi, 0, 3, 1, "capped partial sweep of a whole tube"},
                 {10, 2, 2, 1, 0, 2 * kPi, 0, 2 * kPi, 0, "capped full sweep"},
                 {10, 2, 2, 1, 0, 3, 0, 3, 0, "capped with a partial tube"},
                 {1, 2, 2, 1, -1, 1, 0, 3, 0, "capped spindle"},
                 {10, 2, 3, 0, 0, 1, 0, 1, 0, "uvRange 3 without a boundary"}};
    // Caps on a torus are the reverse of those on a sphere: they are discs across the tube, so u
    // must go all the way round and v must not. A full sweep in v has no ends to close, and a
    // partial tube has no disc that would fit.
    for (const Case& c : cases) {
        GTorus k = MakeTorus(P(0, 0, 0), U(0, 0, 1), U(1, 0, 0), c.R, c.r, 0);
        k.uvRange = c.uvRange;
        k.cappedWPlanes = c.capped;
        k.uMin = c.uMin;
        k.uMax = c.uMax;
        k.vMin = c.vMin;
        k.vMax = c.vMax;
        int valid = -1;
        ZKTorusValid(&k, 0, &valid, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        EXPECT_EQ(valid, c.valid) << c.why;
    }
}

namespace {

// A projection over a curve record held by the test (no heap).
struct LocalProjection {
    GArc arc{};
    GLine line{};
    GEllipse ellipse{};
    std::vector<tagGPosition> points;
    GLineString ls{};
    // proj.pCurve and curve.pRecord are set to addresses inside this object, so it must stay where
    // it was built: a copy would still point into the first one.
    GTypedCurve curve{};
    GProjection proj{};
    LocalProjection(tagGVector projVec) { proj.projVec = projVec; }
    // Must be called before the projection is evaluated, since proj.pCurve is null until then. The
    // record is referenced and not copied, so later edits to it take effect and it has to stay
    // alive.
    void Use(void* record, unsigned char type)
    {
        curve.pRecord = record;
        curve.type = type;
        proj.pCurve = &curve;
    }
};

Eval ProjectionEval(const GProjection& pr)
{
    return {
        [&pr](double u, double v, tagGPosition* p, tagGUnitVector* n, long* s) {
            ZKProjectionPointOutwardNorm(&pr, u, v, 1, p, n, s);
        },
        [&pr](const tagGPosition& p, double* u, double* v, long* s) { ZKProjectionParFromPosition(&pr, &p, u, v, s); }};
}

}  // namespace

TEST(AnalyticSurfaces, ProjectionKindsRoundTripWithNormals)
{
    {
        LocalProjection lp(V(0, 0, 3));
        lp.arc = MakeArc(P(1, 1, 0), U(0, 0, 1), V(2, 0, 0), 1.0, 0.2, 5.0);
        lp.Use(&lp.arc, GEOM_ARC);
        // The outward function keeps a copy of the arc, whose centre it measures from. The sweep
        // is along z, so dropping z leaves the direction away from the axis.
        const GArc arc = lp.arc;
        CheckSurface(
            ProjectionEval(lp.proj), 0.2, 5.0, 0, 3, 8,
            [arc](const tagGPosition& p) { return V(p.x - arc.center.x, p.y - arc.center.y, 0); },
            "arc swept along its normal: normal away from the axis");
        // Changes just the sense of the normal. The points and parameters stay as they were, so
        // the same grid must pass with the outward direction negated.
        lp.proj.isRevNormal = 1;
        CheckSurface(
            ProjectionEval(lp.proj), 0.2, 5.0, 0, 3, 4,
            [arc](const tagGPosition& p) { return V(arc.center.x - p.x, arc.center.y - p.y, 0); },
            "isRevNormal turns it inward");
    }
    {
        LocalProjection lp(V(1, 0, 2));
        lp.ellipse = MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(3, 0, 0), 0.5);
        lp.Use(&lp.ellipse, GEOM_ELLIPSE);
        // An oblique sweep of a counter-clockwise ellipse: T x d leans away from the sweep axis.
        CheckSurface(
            ProjectionEval(lp.proj), 0.1, 6.2, 0, std::sqrt(5.0), 8,
            [](const tagGPosition& p) {
                const double t = p.z / 2;  // back along the sweep to the ellipse's plane
                // With half axes 3 and 1.5 the gradient of x²/9 + y²/2.25 runs along (x, 4y). The
                // true normal of the oblique sweep also has a z part, which is left out because
                // the sign alone is tested and the product of the two stays positive.
                return V(p.x - t, p.y * 4, 0);
            },
            "ellipse swept obliquely");
    }
    {
        LocalProjection lp(V(0, 0, -2));
        lp.points = {P(0, 0, 0), P(4, 0, 0), P(4, 3, 0)};
        // The line string borrows the storage of the vector, so the points must be filled in first
        // and the vector not resized afterwards.
        lp.ls.pPoints = lp.points.data();
        lp.ls.numPoints = 3;
        lp.Use(&lp.ls, GEOM_LINESTRING);
        // T x d with d = -z: the first leg (+x) gives +y, the second (+y) gives -x.
        CheckSurface(
            ProjectionEval(lp.proj), 0.05, 6.95, 0, 2, 7,
            [](const tagGPosition& p) { return p.y < 1e-9 ? V(0, 1, 0) : V(-1, 0, 0); },
            "line string swept downwards, vertices avoided");
    }
}

TEST(AnalyticSurfaces, ProjectionParametersKeepTheSignOfV)
{
    LocalProjection lp(V(0, 0, 3));
    lp.line = GLine{P(0, 0, 0), U(1, 0, 0), 0, 10};
    lp.Use(&lp.line, GEOM_LINE);
    // The position lies outside the swept part, on the far side of the base curve. It is not
    // refused: v keeps its sign, so a caller can tell which way the point is off.
    const tagGPosition below = P(4, 0, -1.5);
    double u = 0, v = 0;
    long st = -1;
    ZKProjectionParFromPosition(&lp.proj, &below, &u, &v, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(u, 4, 1e-9);
    EXPECT_NEAR(v, -1.5, 1e-9) << "a point below the base curve lies at negative v";
    tagGPosition p{};
    // The window of v is closed at |projVec| = 3 and has no slack: 3 + 1e-9 is refused. The next
    // call does the same for u, where 10.5 lies past the end of the line at 10.
    ZKProjectionPointOutwardNorm(&lp.proj, 4, 3, 0, &p, nullptr, &st);
    EXPECT_EQ(st, ZK_OK) << "v = |projVec| is on the surface";
    ZKProjectionPointOutwardNorm(&lp.proj, 4, 3 + 1e-9, 0, &p, nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKProjectionPointOutwardNorm(&lp.proj, 10.5, 1, 0, &p, nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    // Without a sweep there is no direction to measure v along, so the search must report a bad
    // argument and not divide by a zero length.
    lp.proj.projVec = V(0, 0, 0);
    ZKProjectionParFromPosition(&lp.proj, &below, &u, &v, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST(AnalyticSurfaces, ProjectionBoxAndTransform)
{
    LocalProjection lp(V(1, 2, 3));
    lp.line = GLine{P(0, 0, 0), U(1, 0, 0), 0, 10};
    lp.Use(&lp.line, GEOM_LINE);
    tagGBox box{};
    long st = -1;
    ZKProjectionRangeBox(&lp.proj, &box, &st);
    ASSERT_EQ(st, ZK_OK);
    // The line covers x 0..10 and the sweep adds (1, 2, 3), so the far corner is 10 + 1, 2, 3.
    // Both ends of the sweep count.
    EXPECT_TRUE(Near(box.low, P(0, 0, 0), 1e-12));
    EXPECT_TRUE(Near(box.high, P(11, 2, 3), 1e-12));

    LocalProjection out(V(0, 0, 0));
    // The result gets a curve and a line record of its own before the call, so that the source and
    // the mapped line do not share storage.
    out.Use(&out.line, GEOM_LINE);
    const tagGTransf T = TranslateTransf(V(5, 0, 0)) * ScaleTransf(2.0);
    ZKProjectionTransform(&lp.proj, &T, &out.proj, &st);
    ASSERT_EQ(st, ZK_OK);
    // The sweep is a direction with a length: it doubles, but the shift by 5 must not be added to
    // it. The parameters of both the line and the sweep are lengths, so (3, 1) on the source
    // corresponds to (6, 2) on the result.
    EXPECT_TRUE(Near(out.proj.projVec, V(2, 4, 6), 1e-12));
    tagGPosition a{}, b{};
    ZKProjectionPointOutwardNorm(&lp.proj, 3, 1, 0, &a, nullptr, &st);
    ZKProjectionPointOutwardNorm(&out.proj, 6, 2, 0, &b, nullptr, &st);
    a *= T;
    EXPECT_TRUE(Near(a, b, 1e-12));
}

TEST(AnalyticSurfaces, ProjectionValidityTable)
{
    GEllipse circle = MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0);
    GArc open = MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 0, 2);
    GLine line{P(0, 0, 0), U(1, 0, 0), 0, 1};
    // A closed curve swept in its own plane would cover itself and is rejected, while an open arc
    // may be swept that way. A line swept along itself has no area, and a sweep of 1e-9 counts as
    // none. Caps need a closed planar curve, because an open arc encloses nothing to fill.
    struct Case {
        void* record;
        unsigned char type;
        tagGVector projVec;
        unsigned char isOrtho, capped;
        int valid;
        const char* why;
    } cases[] = {
        {&circle, GEOM_ELLIPSE, V(0, 0, 2), 1, 0, 1, "closed planar curve, orthogonal sweep"},
        {&circle, GEOM_ELLIPSE, V(1, 1, 0), 0, 0, 0, "closed curve swept in its own plane"},
        {&circle, GEOM_ELLIPSE, V(1, 0, 1), 1, 0, 0, "isOrtho with an oblique sweep"},
        {&circle, GEOM_ELLIPSE, V(1, 0, 1), 0, 1, 1, "capped closed planar curve"},
        {&open, GEOM_ARC, V(0, 0, 1), 0, 1, 0, "capped open arc"},
        {&open, GEOM_ARC, V(1, 0, 0), 0, 0, 1, "open arc swept in its plane"},
        {&line, GEOM_LINE, V(0, 1, 0), 1, 0, 1, "line swept across itself"},
        {&line, GEOM_LINE, V(2, 0, 0), 0, 0, 0, "line swept along itself"},
        {&line, GEOM_LINE, V(0, 0, 1e-9), 0, 0, 0, "sweep too short"},
    };
    for (const Case& c : cases) {
        GTypedCurve tc{c.record, c.type};
        GProjection pr{c.projVec, &tc, 0, c.isOrtho, c.capped};
        int valid = -1;
        long st = -1;
        ZKProjectionValid(&pr, &valid, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        EXPECT_EQ(valid, c.valid) << c.why;
    }
    // A projection without a curve must be answered with "not valid" and the null pointer not
    // followed.
    GProjection none{V(0, 0, 1), nullptr, 0, 0, 0};
    int valid = -1;
    long st = -1;
    ZKProjectionValid(&none, &valid, &st);
    EXPECT_EQ(valid, 0) << "no curve";
}

namespace {

Eval RevolutionEval(const GRevolution& rv)
{
    return {
        [&rv](double u, double v, tagGPosition* p, tagGUnitVector* n, long* s) {
            ZKRevolutionPointOutwardNorm(&rv, u, v, 1, p, n, s);
        },
        [&rv](const tagGPosition& p, double* u, double* v, long* s) { ZKRevolutionParFromPosition(&rv, &p, u, v, s); }};
}

// The normal of a revolution runs along Pu x Pv (the turned tangent across the direction of the
// turn), flipped by isRevNormal: measured by differences at the parameters of the point.
std::function<tagGVector(const tagGPosition&)> AlongPuCrossPv(const GRevolution& rv)
{
    // Refers to the revolution and does not copy it, so isRevNormal is read at the time of the
    // check. The parameters come from the inverse call, which makes this direction good only where
    // that call finds the point; CheckSurface has tested this before it asks.
    return [&rv](const tagGPosition& p) {
        double u = 0, v = 0;
        long st = -1;
        ZKRevolutionParFromPosition(&rv, &p, &u, &v, &st);
        const double h = 1e-5;
        tagGPosition a{}, b{}, c{}, d{};
        tagGUnitVector n{};
        // One-sided where a step would leave the surface.
        const auto at = [&](double uu, double vv, tagGPosition& q, double fu, double fv) {
            // A step outside the window is refused, and the node itself then takes its place. At v
            // = 0 the point at v - h fails, so the difference runs from v to v + h.
            ZKRevolutionPointOutwardNorm(&rv, uu, vv, 1, &q, &n, &st);
            if (st != ZK_OK)
                ZKRevolutionPointOutwardNorm(&rv, fu, fv, 1, &q, &n, &st);
        };
        at(u - h, v, a, u, v);
        at(u + h, v, b, u, v);
        at(u, v - h, c, u, v);
        at(u, v + h, d, u, v);
        // The differences are not divided by their step, which may be h or 2 h. That changes the
        // length of the product but not its direction, and the direction is what the caller uses.
        const tagGVector pu = Minus(b, a), pv = Minus(d, c);
        const tagGVector x = V(pu.y * pv.z - pu.z * pv.y, pu.z * pv.x - pu.x * pv.z, pu.x * pv.y - pu.y * pv.x);
        return rv.isRevNormal ? V(-x.x, -x.y, -x.z) : x;
    };
}

// Holds a profile curve and the revolution over it as members that point at each other, so an
// object must not be copied or moved. The constructor links rev to curve, but curve is empty until
// Use gives it a record, which has to happen before any evaluation.
struct LocalRevolution {
    GLine line{};
    GArc arc{};
    std::vector<tagGPosition> points;
    GLineString ls{};
    GTypedCurve curve{};
    GRevolution rev{};
    LocalRevolution(tagGPosition c, tagGUnitVector axis, double sweep)
    {
        rev.center = c;
        rev.axis = axis;
        rev.sweepAngle = sweep;
        rev.pCurve = &curve;
    }
    void Use(void* record, unsigned char type)
    {
        curve.pRecord = record;
        curve.type = type;
    }
};

}  // namespace

TEST(AnalyticSurfaces, RevolutionKindsRoundTripWithNormals)
{
    {
        LocalRevolution lr(P(0, 0, 0), U(0, 0, 1), 5.0);
        // The profile goes from (1, 0, 0) to (2, 0, 3), a length of sqrt(10), and so makes a cone
        // whose radius grows from 1 to 2. It stays clear of the axis, so no node is a pole.
        lr.line = GLine{P(1, 0, 0), U(1, 0, 3), 0, std::sqrt(10.0)};
        lr.Use(&lr.line, GEOM_LINE);
        lr.rev.isCoplanar = 1;
        CheckSurface(RevolutionEval(lr.rev), 0.01, std::sqrt(10.0) - 0.01, 0, 5.0, 6, AlongPuCrossPv(lr.rev),
                     "cone from a line");
        lr.rev.isRevNormal = 1;
        CheckSurface(RevolutionEval(lr.rev), 0.01, std::sqrt(10.0) - 0.01, 0, 5.0, 3, AlongPuCrossPv(lr.rev),
                     "isRevNormal");
    }
    {
        LocalRevolution lr(P(1, 2, 3), U(0, 1, 0), 2 * kPi);
        // A quarter of a circle in the plane z = 3 through the axis: half a sphere when turned.
        lr.arc = MakeArc(P(1, 2, 3), U(0, 0, 1), V(2, 0, 0), 1.0, 0.1, kPi / 2 - 0.1);
        lr.Use(&lr.arc, GEOM_ARC);
        // The circle meets the axis at pi/2. The grid ends with the arc, 0.1 before it, so the v
        // partial never vanishes.
        CheckSurface(RevolutionEval(lr.rev), 0.1, kPi / 2 - 0.1, 0, 2 * kPi - 0.05, 8, AlongPuCrossPv(lr.rev),
                     "sphere band from an arc");
    }
    {
        LocalRevolution lr(P(0, 0, 0), U(0, 0, 1), kPi);
        lr.points = {P(1, 0, 0), P(2, 0, 1), P(2, 0, 3)};
        lr.ls.pPoints = lr.points.data();
        lr.ls.numPoints = 3;
        lr.Use(&lr.ls, GEOM_LINESTRING);
        // The legs are sqrt(2) and 2 long. The nodes around the bend at 1.414 are about 0.997 and
        // 1.470, so the differences stay within one leg.
        const double L = std::sqrt(2.0) + 2;
        CheckSurface(RevolutionEval(lr.rev), 0.05, L - 0.05, 0, kPi, 7, AlongPuCrossPv(lr.rev),
                     "half turn of a line string");
    }
}

TEST(AnalyticSurfaces, ProfileArcsThroughAngleZeroKeepTheirParameters)
{
    // An arc from 5.5 on through angle 0 to 1.0: its parameters run 5.5..1.0 + 2pi.  Read as
    // 1.0..5.5, every u of the arc would be refused and every u refused would be off the arc.
    const double start = 5.5, end = 1.0;
    {
        LocalRevolution lr(P(0, 0, 0), U(0, 0, 1), 3.0);
        // The circle has radius 1 and its centre 3 away from the axis, so the profile keeps a
        // distance of at least 2 and the test is about the parameters alone.
        lr.arc = MakeArc(P(3, 0, 0), U(0, -1, 0), V(1, 0, 0), 1.0, start, end);
        lr.Use(&lr.arc, GEOM_ARC);
        CheckSurface(RevolutionEval(lr.rev), start + 0.05, end + 2 * kPi - 0.05, 0, 3.0, 6, AlongPuCrossPv(lr.rev),
                     "revolution of an arc through angle 0");
        tagGPosition p{};
        tagGUnitVector n{};
        long st = -1;
        // The arc covers 5.5 to 1.0 + 2 pi = 7.28. Neither 3.0 nor 3.0 + 2 pi = 9.28 falls inside,
        // so adding a turn cannot rescue this value.
        ZKRevolutionPointOutwardNorm(&lr.rev, 3.0, 0.5, 1, &p, &n, &st);
        EXPECT_EQ(st, ZK_INVALID_ARG) << "3.0 lies in the gap of the arc";
        // The ends of the arc come back as its ends, neither moved a turn on nor refused.
        CheckSurface(RevolutionEval(lr.rev), start, end + 2 * kPi, 0.5, 2.5, 1, AlongPuCrossPv(lr.rev),
                     "the ends of an arc through angle 0");
    }
    {
        LocalProjection lp(V(0, 0, 2));
        // The same two angles on a projection: its u comes from the curve as well, so it must read
        // an arc through angle 0 in the same way.
        lp.arc = MakeArc(P(1, 1, 0), U(0, 0, 1), V(2, 0, 0), 1.0, start, end);
        lp.Use(&lp.arc, GEOM_ARC);
        const GArc arc = lp.arc;
        CheckSurface(
            ProjectionEval(lp.proj), start + 0.05, end + 2 * kPi - 0.05, 0, 2, 6,
            [arc](const tagGPosition& q) { return V(q.x - arc.center.x, q.y - arc.center.y, 0); },
            "projection of an arc through angle 0");
        tagGPosition p{};
        tagGUnitVector n{};
        long st = -1;
        ZKProjectionPointOutwardNorm(&lp.proj, 3.0, 0.5, 1, &p, &n, &st);
        EXPECT_EQ(st, ZK_INVALID_ARG) << "3.0 lies in the gap of the arc";
    }
}

TEST(AnalyticSurfaces, RevolutionParameterEdgesAndThePole)
{
    LocalRevolution lr(P(0, 0, 0), U(0, 0, 1), kPi);
    // A quarter circle from the equator (2, 0, 0) up to the pole (0, 0, 2).
    lr.arc = MakeArc(P(0, 0, 0), U(0, -1, 0), V(2, 0, 0), 1.0, 0, kPi / 2);
    lr.Use(&lr.arc, GEOM_ARC);
    tagGPosition p{};
    tagGUnitVector n{};
    long st = -1;
    // v = sweepAngle belongs to the surface, while -0.001 is refused and not wrapped round by a
    // turn.
    ZKRevolutionPointOutwardNorm(&lr.rev, 0.3, kPi, 1, &p, &n, &st);
    EXPECT_EQ(st, ZK_OK) << "v = sweepAngle";
    ZKRevolutionPointOutwardNorm(&lr.rev, 0.3, -0.001, 1, &p, &n, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    // Turning a point that lies on the axis does not move it, so v has no effect. Unlike the tip
    // of a spindle torus, the pole must still yield a normal.
    for (double v : {0.0, 1.0, kPi}) {
        ZKRevolutionPointOutwardNorm(&lr.rev, kPi / 2, v, 1, &p, &n, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_TRUE(Near(p, P(0, 0, 2), 1e-12)) << "the pole for every v";
        // The tolerance is wide because the normal is borrowed from a neighbouring point and leans
        // slightly off the axis; the absolute value leaves its sense open.
        EXPECT_NEAR(std::fabs(n.z), 1.0, 0.2) << "normal from a point near the pole";
    }
    double u = -1, v = -1;
    const tagGPosition pole = P(0, 0, 2);
    ZKRevolutionParFromPosition(&lr.rev, &pole, &u, &v, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_NEAR(u, kPi / 2, 1e-9);
    EXPECT_EQ(v, 0);

    // Half a turn of the quarter circle: a quarter sphere, x in [-2, 2], y in [0, 2] (the arc
    // turns from +x through +y), z in [0, 2].
    tagGBox box{};
    lr.rev.isCoplanar = 1;
    ZKRevolutionRangeBox(&lr.rev, &box, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(box.low, P(-2, 0, 0), 1e-9));
    EXPECT_TRUE(Near(box.high, P(2, 2, 2), 1e-9));
}

TEST(AnalyticSurfaces, RevolutionBoxHoldsThePointsOfAShortTurn)
{
    // A short turn of a line running out from the axis: its inner end is not inside the box of
    // the arcs of its outer end alone.
    LocalRevolution lr(P(0, 0, 0), U(0, 0, 1), 0.5);
    // Turning by 0.5 brings the inner end at radius 1 down to x = cos 0.5 = 0.88. The outer end,
    // at radius 1 + 3/sqrt(2) = 3.12, gets no lower than x = 2.74, so a box made from its arc
    // alone would miss the inner points.
    lr.line = GLine{P(1, 0, 0), U(1, 0, 1), 0, 3};
    lr.Use(&lr.line, GEOM_LINE);
    lr.rev.isCoplanar = 1;
    // Both values of isCoplanar must give a box that holds the points, whichever way it is
    // computed; a looser box is acceptable here.
    for (unsigned char coplanar : {1, 0}) {
        lr.rev.isCoplanar = coplanar;
        tagGBox box{};
        long st = -1;
        ZKRevolutionRangeBox(&lr.rev, &box, &st);
        ASSERT_EQ(st, ZK_OK);
        for (double u : {0.0, 1.0, 3.0})
            for (double v : {0.0, 0.25, 0.5}) {
                tagGPosition p{};
                tagGUnitVector n{};
                ZKRevolutionPointOutwardNorm(&lr.rev, u, v, 1, &p, &n, &st);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_GE(p[k], box.low[k] - 1e-9) << "u " << u << " v " << v << " coplanar " << int(coplanar);
                    EXPECT_LE(p[k], box.high[k] + 1e-9) << "u " << u << " v " << v << " coplanar " << int(coplanar);
                }
            }
    }
}

TEST(AnalyticSurfaces, RevolutionTransformAndValidity)
{
    LocalRevolution lr(P(0, 0, 0), U(0, 0, 1), kPi);
    lr.line = GLine{P(1, 0, 0), U(0, 0, 1), 0, 2};
    lr.Use(&lr.line, GEOM_LINE);
    // Starts with another axis and no sweep, so a field that the transform failed to write would
    // show in the comparisons.
    LocalRevolution out(P(0, 0, 0), U(1, 0, 0), 0);
    out.Use(&out.line, GEOM_LINE);
    // A rigid motion: it has no scale, so the sweep angle, the lengths along the profile and thus
    // the parameters carry over unchanged. The normal is turned but not shifted.
    const tagGTransf T = TranslateTransf(V(1, 2, 3)) * RotateTransf(0.3, U(1, 1, 1));
    long st = -1;
    ZKRevolutionTransform(&lr.rev, &T, &out.rev, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(out.rev.sweepAngle, kPi);
    tagGPosition a{}, b{};
    tagGUnitVector na{}, nb{};
    ZKRevolutionPointOutwardNorm(&lr.rev, 1.5, 2.0, 1, &a, &na, &st);
    ZKRevolutionPointOutwardNorm(&out.rev, 1.5, 2.0, 1, &b, &nb, &st);
    a *= T;
    na *= T;
    EXPECT_TRUE(Near(a, b, 1e-12));
    EXPECT_TRUE(Near(na, nb, 1e-12));

    GLine alongAxis{P(0, 0, 0), U(0, 0, 1), 0, 2};
    GLine offAxis{P(1, 0, 0), U(0, 0, 1), 0, 2};
    GLine outFromAxis{P(0, 0, 1), U(1, 0, 0), 0, 2};
    GLine crossing{P(-1, 0, 1), U(1, 0, 0), 0, 2};
    GEllipse across = MakeEllipse(P(0, 0, 1), U(0, 0, 1), V(2, 0, 0), 1.0);
    GEllipse beside = MakeEllipse(P(3, 0, 0), U(0, 1, 0), V(1, 0, 0), 1.0);
    // Profiles meeting the axis: at a middle vertex, at an interior point of an arc, at both ends.
    tagGPosition dentPts[] = {P(1, 0, 0), P(0, 0, 1), P(1, 0, 2)};
    GLineString dent{dentPts, 3, 0, 0};
    tagGPosition bowPts[] = {P(0, 0, 0), P(1, 0, 1), P(0, 0, 2)};
    GLineString bow{bowPts, 3, 0, 0};
    // The leftmost point of this circle, at angle pi, is (0, 0, 1) on the axis. It lies in the
    // middle of the range pi/2..3 pi/2, so the arc touches the axis between its ends.
    GArc kissing = MakeArc(P(1, 0, 1), U(0, -1, 0), V(1, 0, 0), 1.0, kPi / 2, 3 * kPi / 2);
    GArc toPole = MakeArc(P(0, 0, 0), U(0, -1, 0), V(2, 0, 0), 1.0, 0, kPi / 2);
    GArc overZero = MakeArc(P(3, 0, 0), U(0, -1, 0), V(1, 0, 0), 1.0, 5.5, 1.0);
    // A profile may meet the axis at its ends, where the surface closes in a pole, but not in
    // between, where it would pinch or pass through itself. That is why `bow` is valid and `dent`
    // is not, though both touch the axis. A profile lying on the axis sweeps no surface.
    struct Case {
        void* record;
        unsigned char type;
        double sweep;
        unsigned char coplanar, capped;
        int valid;
        const char* why;
    } cases[] = {{&offAxis, GEOM_LINE, kPi, 1, 0, 1, "cylinder band"},
                 {&offAxis, GEOM_LINE, 2 * kPi, 0, 0, 1, "a full turn"},
                 {&offAxis, GEOM_LINE, 2 * kPi + 1e-3, 0, 0, 0, "more than a turn"},
                 {&alongAxis, GEOM_LINE, kPi, 0, 0, 0, "the profile on the axis"},
                 {&outFromAxis, GEOM_LINE, kPi, 1, 0, 1, "a disc from an end on the axis"},
                 {&crossing, GEOM_LINE, kPi, 1, 0, 0, "crossing the axis inside"},
                 {&across, GEOM_ELLIPSE, kPi, 0, 0, 0, "a closed curve across the axis"},
                 {&beside, GEOM_ELLIPSE, kPi, 1, 1, 1, "a torus, capped over a partial turn"},
                 {&beside, GEOM_ELLIPSE, 2 * kPi, 1, 1, 0, "capped full turn of a closed profile"},
                 {&offAxis, GEOM_LINE, kPi, 0, 1, 1, "capped cylinder: straight, not across the axis"},
                 {&outFromAxis, GEOM_LINE, kPi, 0, 1, 0, "capped disc"},
                 {&dent, GEOM_LINESTRING, kPi, 1, 0, 0, "a line string touching the axis at a vertex"},
                 {&bow, GEOM_LINESTRING, kPi, 1, 0, 1, "a line string from the axis back to it"},
                 {&kissing, GEOM_ARC, kPi, 1, 0, 0, "an arc touching the axis inside"},
                 {&toPole, GEOM_ARC, kPi, 1, 0, 1, "a quarter circle ending at the pole"},
                 {&overZero, GEOM_ARC, kPi, 1, 0, 1, "an arc through angle 0"}};
    for (const Case& c : cases) {
        GTypedCurve tc{c.record, c.type};
        GRevolution rv{P(0, 0, 0), U(0, 0, 1), c.sweep, &tc, 0, c.coplanar, c.capped};
        int valid = -1;
        ZKRevolutionValid(&rv, &valid, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        EXPECT_EQ(valid, c.valid) << c.why;
    }
}

namespace {

// The base fixture watches the heap, so a test must release the loops of each plane it fills, the
// source included.
class TrimmedPlanes : public HeapCheckedTest {};

// A plane trimmed by the unit square of lines around its root, loops on the heap.
void SquarePlane(GPlane& pl)
{
    // The caller owns the loops afterwards and gives them back with ZKGPlaneFreeMem. MakePlane
    // overwrites the record, so a plane passed in must not hold loops already.
    pl = MakePlane(P(0, 0, 0), U(0, 0, 1), U(1, 0, 0), 0);
    pl.uvRange = UV_RANGE_BOUNDARIES;
    pl.boundaries.pBoundaries = static_cast<GComplexString*>(ZKAlloc(sizeof(GComplexString)));
    // Fresh memory has no defined content; clearing it gives ZKComplexStringAlloc an empty string
    // to fill, with no stray pointers in it.
    std::memset(pl.boundaries.pBoundaries, 0, sizeof(GComplexString));
    pl.boundaries.numBoundaries = 1;
    const unsigned char types[4] = {GEOM_LINE, GEOM_LINE, GEOM_LINE, GEOM_LINE};
    long st = -1;
    ZKComplexStringAlloc(4, types, nullptr, nullptr, nullptr, &pl.boundaries.pBoundaries[0], &st);
    ASSERT_EQ(st, ZK_OK);
    // The first corner is repeated at the end, so that line i runs from corner i to i + 1 and the
    // fourth line closes the loop. The corners go counter-clockwise about +z.
    const tagGPosition corners[5] = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), P(0, 0, 0)};
    for (int i = 0; i < 4; ++i)
        ZKGLineBy2Pts(&corners[i], &corners[i + 1],
                      static_cast<GLine*>(pl.boundaries.pBoundaries[0].pCurves[i].pRecord), &st);
}

}  // namespace

TEST_F(TrimmedPlanes, AResultCopiedFromTheSourceGetsLoopsOfItsOwn)
{
    // The result starts as a plain copy of the source (a common way to fill one): its loop
    // pointer is the source's.  Mapping must not release the source's loops through it.
    GPlane pl{};
    SquarePlane(pl);
    GPlane out = pl;
    const tagGTransf T = TranslateTransf(V(0, 0, 5));
    long st = -1;
    ZKPlaneTransform(&pl, &T, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    // Different pointers show that the result got its own loops. The box of the source, read after
    // the call, shows that the old ones are still usable, as it is computed from them.
    EXPECT_NE(out.boundaries.pBoundaries, pl.boundaries.pBoundaries);
    tagGBox box{};
    ZKPlaneRangeBox(&pl, &box, &st);
    EXPECT_TRUE(Near(box.low, P(0, 0, 0), 1e-12)) << "the source keeps its loops";
    ZKPlaneRangeBox(&out, &box, &st);
    EXPECT_TRUE(Near(box.low, P(0, 0, 5), 1e-12));
    // The rotation is a separate path to the same rule: here too the target begins with the
    // source's loop pointer and must end up with another.
    GPlane turned = pl;
    ZKPlaneRotateByAngles(&pl, 0, 0, kPi / 2, &turned, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NE(turned.boundaries.pBoundaries, pl.boundaries.pBoundaries);
    ZKPlaneRangeBox(&pl, &box, &st);
    EXPECT_TRUE(Near(box.high, P(1, 1, 0), 1e-12)) << "the source keeps its loops";
    // Three planes, three sets of loops. Had two of them still shared one, the second release
    // would free it twice.
    ZKGPlaneFreeMem(&turned, &st);
    ZKGPlaneFreeMem(&out, &st);
    ZKGPlaneFreeMem(&pl, &st);
}

TEST_F(TrimmedPlanes, BoundariesFollowTheTransformAndReplaceTheOldOnes)
{
    GPlane pl{};
    SquarePlane(pl);
    int valid = -1;
    long st = -1;
    ZKPlaneValid(&pl, 0, &valid, &st);
    EXPECT_EQ(valid, 1);
    tagGBox box{};
    // With a boundary the box is that of the loops, 0..1 in x and y, and not the unlimited one of
    // an untrimmed plane.
    ZKPlaneRangeBox(&pl, &box, &st);
    EXPECT_TRUE(Near(box.low, P(0, 0, 0), 1e-12));
    EXPECT_TRUE(Near(box.high, P(1, 1, 0), 1e-12));

    GPlane out{};
    const tagGTransf T = TranslateTransf(V(0, 0, 5));
    ZKPlaneTransform(&pl, &T, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(out.boundaries.numBoundaries, 1u);
    EXPECT_NE(out.boundaries.pBoundaries, pl.boundaries.pBoundaries);
    ZKPlaneRangeBox(&out, &box, &st);
    EXPECT_TRUE(Near(box.low, P(0, 0, 5), 1e-12));
    ZKPlaneRangeBox(&pl, &box, &st);
    EXPECT_TRUE(Near(box.low, P(0, 0, 0), 1e-12)) << "the source is left alone";

    // Turned into a record that already holds loops: those are released (the fixture counts).
    ZKPlaneRotateByAngles(&pl, 0, 0, kPi / 2, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    // A quarter turn about z takes (x, y) to (-y, x), so the unit square moves to x -1..0 and y
    // 0..1.
    ZKPlaneRangeBox(&out, &box, &st);
    EXPECT_TRUE(Near(box.low, P(-1, 0, 0), 1e-12));
    EXPECT_TRUE(Near(box.high, P(0, 1, 0), 1e-12));
    // In place: the loops turn where they are.
    ZKPlaneRotateByAngles(&out, 0, 0, -kPi / 2, &out, &st);
    // Source and result are the same record, so the loops must not be released before they are
    // read. Turning back by the same angle restores the far corner (1, 1, 0).
    ZKPlaneRangeBox(&out, &box, &st);
    EXPECT_TRUE(Near(box.high, P(1, 1, 0), 1e-12));
    ZKGPlaneFreeMem(&out, &st);

    // Every allocation failure: a status, and the result's FreeMem gives back what it got.
    ForEachAllocationFailure(
        [&] {
            GPlane r{};
            long s = -1;
            ZKPlaneTransform(&pl, &T, &r, &s);
            // While a planned failure is still pending it has not been hit, and the transform may
            // well succeed. Once it has been used up, the call must report it.
            if (BSHeapFailPending() == 0) {
                EXPECT_EQ(s, ZK_NO_MEMORY);
            }
            // Runs after success and failure alike: a half-built result has to be in a state that
            // ZKGPlaneFreeMem can release.
            ZKGPlaneFreeMem(&r, &s);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
    ZKGPlaneFreeMem(&pl, &st);
}

namespace {

class SweptSearches : public HeapCheckedTest {};

}  // namespace

TEST_F(SweptSearches, FailedAllocationsInTheFootSearchesLeaveNothing)
{
    // The closest-pair searches behind the parameters of a position and the axis test of the
    // validity allocate: every failure is a status, and nothing stays allocated.
    LocalProjection lp(V(0, 0, 2));
    lp.arc = MakeArc(P(1, 1, 0), U(0, 0, 1), V(2, 0, 0), 1.0, 0.2, 5.0);
    lp.Use(&lp.arc, GEOM_ARC);
    LocalRevolution lr(P(0, 0, 0), U(0, 0, 1), kPi);
    lr.arc = MakeArc(P(3, 0, 0), U(0, -1, 0), V(1, 0, 0), 1.0, 5.5, 1.0);
    lr.Use(&lr.arc, GEOM_ARC);
    // Both positions are computed before any failure is provoked, so inside the loop the searches
    // get points known to lie on the surfaces. u = 6.0 is within the arc from 5.5 through angle 0.
    tagGPosition onProjection{}, onRevolution{};
    tagGUnitVector n{};
    long st = -1;
    ZKProjectionPointOutwardNorm(&lp.proj, 1.0, 0.5, 1, &onProjection, &n, &st);
    ASSERT_EQ(st, ZK_OK);
    ZKRevolutionPointOutwardNorm(&lr.rev, 6.0, 1.0, 1, &onRevolution, &n, &st);
    ASSERT_EQ(st, ZK_OK);
    ForEachAllocationFailure(
        [&] {
            double u = 0, v = 0;
            long s = -1;
            ZKProjectionParFromPosition(&lp.proj, &onProjection, &u, &v, &s);
            // The failure may fall in any of the three calls. A search that still reports ZK_OK
            // must give the right parameters, so a swallowed failure cannot pass as a wrong
            // answer.
            if (s == ZK_OK) {
                EXPECT_NEAR(u, 1.0, 1e-9);
                EXPECT_NEAR(v, 0.5, 1e-9);
            }
            ZKRevolutionParFromPosition(&lr.rev, &onRevolution, &u, &v, &s);
            if (s == ZK_OK) {
                EXPECT_NEAR(u, 6.0, 1e-9);
                EXPECT_NEAR(v, 1.0, 1e-9);
            }
            // Starts at -1 so that a validity check that gives up early has to write 0 itself; a
            // caller that looks at the flag alone is then not misled.
            int valid = -1;
            ZKRevolutionValid(&lr.rev, &valid, &s);
            if (s != ZK_OK) {
                EXPECT_EQ(valid, 0) << "a check that failed says invalid";
            }
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
}
