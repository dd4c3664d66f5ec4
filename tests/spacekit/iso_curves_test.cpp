// Iso curves of typed surfaces: every curve lies on its surface at the fixed parameter; the
// kinds and ranges of the analytic curves; a failed or refused curve leaves nothing allocated.
#include <cmath>
#include <functional>
#include <vector>

#include "heap_fixture.h"
#include "surface_samples.h"

using namespace spacekit_test;

namespace {

// Each test builds surface records on the stack, asks ZKTypedSurfaceIsoCv for the curve at one
// parameter, and examines the GTypedCurve it returns. Direction 0 fixes u and direction 1 fixes v.
// ExpectOnSurface checks a curve in general: Samples walks along it, and the Surface wrapper maps
// each point to parameters and back. The remaining checks compare ends, angles and directions with
// values worked out by hand. A curve returned with ZK_OK belongs to the test and is released with
// ZKGTypedCurveFreeMem before the variable is used again; a refused call must leave pRecord null,
// so there is nothing to release.
class IsoCurves : public HeapCheckedTest {};

// Points along the curve over its range (an unbounded line over [-5, 5] about its root).
std::vector<tagGPosition> Samples(const GTypedCurve& c, int n = 9)
{
    double lo = 0, hi = 0;
    long st = -1;
    ZKTypedCurveGetParameterRange(&c, &lo, &hi, &st);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns a vector.
    EXPECT_EQ(st, ZK_OK);
    // Each end is clipped on its own, so a ruling bounded at one end keeps that end and loses only
    // the far one. The range must meet [-5, 5]: a range of [6, 8] would become 6 to 5 and run
    // outside the curve.
    lo = std::fmax(lo, -5.0);
    hi = std::fmin(hi, 5.0);
    std::vector<tagGPosition> out;
    // Both ends are sampled, so n = 9 gives ten points; over [-5, 5] they stand 10/9 apart.
    for (int i = 0; i <= n; ++i) {
        tagGPosition p{};
        tagGUnitVector t{};
        ZKGTypedCurvePtTan(&c, lo + (hi - lo) * i / n, &p, &t, &st);
        EXPECT_EQ(st, ZK_OK);
        out.push_back(p);
    }
    return out;
}

// The surface's own point function and parameters, to check that a sample lies on the surface.
struct Surface {
    // Holds only a pointer to the record, which stays with the caller.
    GTypedSurface ts;
    // Position to (u, v), with the status in the last argument.
    std::function<void(const tagGPosition&, double&, double&, long*)> par;
    // (u, v) to position, the way back from par.
    std::function<void(double, double, tagGPosition&, long*)> point;
};

// The functions capture the record by reference, as in the other makers below. The record must
// outlive the Surface, and a later change to it is seen by all three members without building the
// Surface again.
Surface ForPlane(GPlane& p)
{
    return {{&p, GEOM_PLANE},
            [&p](const tagGPosition& q, double& u, double& v, long* s) { ZKPlaneParFromPosition(&p, &q, &u, &v, s); },
            [&p](double u, double v, tagGPosition& q, long* s) {
                // The point function also fills a normal, which is dropped here.
                tagGUnitVector n{};
                ZKPlanePointOutwardNorm(&p, u, v, 0, &q, &n, s);
            }};
}
Surface ForSphere(GSphere& p)
{
    return {{&p, GEOM_SPHERE},
            [&p](const tagGPosition& q, double& u, double& v, long* s) { ZKSphereParFromPosition(&p, &q, &u, &v, s); },
            [&p](double u, double v, tagGPosition& q, long* s) {
                tagGUnitVector n{};
                ZKSpherePointOutwardNorm(&p, u, v, 0, &q, &n, s);
            }};
}
Surface ForTorus(GTorus& p)
{
    return {{&p, GEOM_TORUS},
            [&p](const tagGPosition& q, double& u, double& v, long* s) { ZKTorusParFromPosition(&p, &q, &u, &v, s); },
            [&p](double u, double v, tagGPosition& q, long* s) {
                tagGUnitVector n{};
                ZKTorusPointOutwardNorm(&p, u, v, 0, &q, &n, s);
            }};
}
// Cylinders come through here too, as cones whose sine is 0.
Surface ForCone(GCone& p)
{
    return {{&p, GEOM_CONE},
            [&p](const tagGPosition& q, double& u, double& v, long* s) { ZKConeParFromPosition(&p, &q, &u, &v, s); },
            [&p](double u, double v, tagGPosition& q, long* s) {
                tagGUnitVector n{};
                ZKConePointOutwardNorm(&p, u, v, 0, &q, &n, s);
            }};
}
// The record itself points to a profile curve, so that curve has to stay alive as well.
Surface ForRevolution(GRevolution& p)
{
    return {
        {&p, GEOM_REVOLUTION},
        [&p](const tagGPosition& q, double& u, double& v, long* s) { ZKRevolutionParFromPosition(&p, &q, &u, &v, s); },
        [&p](double u, double v, tagGPosition& q, long* s) {
            tagGUnitVector n{};
            ZKRevolutionPointOutwardNorm(&p, u, v, 0, &q, &n, s);
        }};
}
// As with the revolution, the curve behind p.pCurve must live as long as the Surface.
Surface ForProjection(GProjection& p)
{
    return {
        {&p, GEOM_PROJECTION},
        [&p](const tagGPosition& q, double& u, double& v, long* s) { ZKProjectionParFromPosition(&p, &q, &u, &v, s); },
        [&p](double u, double v, tagGPosition& q, long* s) {
            tagGUnitVector n{};
            ZKProjectionPointOutwardNorm(&p, u, v, 0, &q, &n, s);
        }};
}

// Every sample of the iso curve gives itself back through the surface's parameters.
void ExpectOnSurface(const Surface& s, double param, int direction, unsigned char wantType, const char* why)
{
    GTypedCurve c{};
    long st = -1;
    ZKTypedSurfaceIsoCv(&s.ts, param, direction, &c, &st);
    // A fatal failure leaves only this helper; the calling test goes on with its next case.
    ASSERT_EQ(st, ZK_OK) << why;
    ASSERT_NE(c.pRecord, nullptr) << why;
    EXPECT_EQ(c.type, wantType) << why;
    // Going from position to parameters and back gives a point of the surface, so p and q agree
    // only where p lies on it. The recovered u and v are not compared with param; the exact
    // positions in the other tests pin the fixed value.
    for (const tagGPosition& p : Samples(c)) {
        double u = 0, v = 0;
        s.par(p, u, v, &st);
        ASSERT_EQ(st, ZK_OK) << why;
        tagGPosition q{};
        s.point(u, v, q, &st);
        ASSERT_EQ(st, ZK_OK) << why;
        EXPECT_TRUE(Near(p, q, 1e-6)) << why;
    }
    ZKGTypedCurveFreeMem(&c, &st);
    EXPECT_EQ(st, ZK_OK);
}

TEST_F(IsoCurves, AnalyticIsoCurvesLieOnTheirSurfaces)
{
    GPlane plane = MakePlane(P(1, 2, 3), U(0, 0, 1), U(1, 1, 0), 1);
    GSphere sphere = MakeSphere(P(1, -1, 2), U(1, 0, 0), U(0, 0, 1), 2.5, 1);
    GTorus ring = MakeTorus(P(0, 1, 0), U(0, 1, 0), U(1, 0, 0), 5, 1.5);
    // The tube radius 3 exceeds the main radius 2, so the tube circle crosses the axis and its iso
    // curve is expected as an arc; the ring above, 1.5 against 5, gives the whole circle.
    GTorus spindle = MakeTorus(P(0, 0, 0), U(0, 0, 1), U(1, 0, 0), 2, 3);
    // Sine 0 and cosine 1 make this a cylinder, and the ratio 0.5 gives its section half axes of 2
    // and 1.
    GCone cylinder = MakeCone(P(0, 0, 1), U(0, 0, 1), V(2, 0, 0), 0.5, 0, 1);
    // Sine and cosine come from the same angle, 0.3, so their squares add up to 1.
    GCone cone = MakeCone(P(0, 0, 1), U(0, 0, 1), V(2, 0, 0), 1.0, std::sin(0.3), std::cos(0.3));
    GCone reversed = MakeCone(P(0, 0, 1), U(0, 0, 1), V(2, 0, 0), 1.0, std::sin(0.3), std::cos(0.3), 1);
    // These keep references to the records above, which is why records and wrappers share one
    // scope.
    const Surface planeS = ForPlane(plane), sphereS = ForSphere(sphere), ringS = ForTorus(ring),
                  spindleS = ForTorus(spindle), cylS = ForCone(cylinder), coneS = ForCone(cone),
                  revS = ForCone(reversed);
    // One call and the curve kind it must give. A whole circle is expected as GEOM_ELLIPSE and a
    // part of one as GEOM_ARC, which is why the sphere's parallel and its meridian, running only
    // from pole to pole, differ.
    struct Case {
        const Surface* s;
        double param;
        int direction;
        unsigned char type;
        const char* why;
    } cases[] = {
        {&planeS, 1.5, 0, GEOM_LINE, "plane, u fixed"},
        {&planeS, -0.5, 1, GEOM_LINE, "plane, v fixed"},
        {&sphereS, 0.7, 0, GEOM_ELLIPSE, "sphere parallel"},
        {&sphereS, 2.0, 1, GEOM_ARC, "sphere meridian"},
        {&ringS, 0.8, 0, GEOM_ELLIPSE, "torus circle about the axis"},
        {&ringS, 1.1, 1, GEOM_ELLIPSE, "torus tube circle"},
        {&spindleS, 1.1, 1, GEOM_ARC, "spindle tube arc"},
        {&cylS, 1.5, 0, GEOM_ELLIPSE, "elliptic cylinder section"},
        {&cylS, 0.4, 1, GEOM_LINE, "elliptic cylinder ruling"},
        {&coneS, 1.0, 0, GEOM_ELLIPSE, "cone section"},
        {&coneS, 0.9, 1, GEOM_LINE, "cone ruling"},
        {&revS, 0.9, 1, GEOM_LINE, "cone ruling, reverseU"},
    };
    for (const Case& c : cases)
        ExpectOnSurface(*c.s, c.param, c.direction, c.type, c.why);
}

TEST_F(IsoCurves, EdgeShapesOfTheAnalyticCurves)
{
    long st = -1;
    // A plane with reverseV runs its u-fixed line along -(normal x uDirection).
    GPlane plane = MakePlane(P(0, 0, 0), U(0, 0, 1), U(1, 0, 0), 1);
    GTypedSurface tp{&plane, GEOM_PLANE};
    // Shared by the blocks below, so each releases its curve before the next call overwrites the
    // pointer.
    GTypedCurve c{};
    ZKTypedSurfaceIsoCv(&tp, 2.0, 0, &c, &st);
    ASSERT_EQ(st, ZK_OK);
    const GLine* l = static_cast<GLine*>(c.pRecord);
    // (0, 0, 1) x (1, 0, 0) is (0, 1, 0), and reverseV turns it to (0, -1, 0). The fixed u = 2 is
    // measured along uDirection, which puts the root at (2, 0, 0).
    EXPECT_TRUE(Near(l->direction, U(0, -1, 0), 1e-12));
    EXPECT_TRUE(Near(l->rootPoint, P(2, 0, 0), 1e-12));
    // The values 1e30 and -1e30 mark an unbounded line, so they are compared exactly and not
    // within a tolerance.
    EXPECT_EQ(l->start, -1e30);
    EXPECT_EQ(l->end, 1e30);
    ZKGTypedCurveFreeMem(&c, &st);

    // The sphere's meridian at v = 0: from the south pole through (pi/2, 0) to the north pole.
    GSphere sphere = MakeSphere(P(1, 1, 1), U(1, 0, 0), U(0, 0, 1), 2);
    GTypedSurface ts{&sphere, GEOM_SPHERE};
    ZKTypedSurfaceIsoCv(&ts, 0.0, 1, &c, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(c.type, GEOM_ARC);
    tagGPosition a{}, b{}, m{};
    tagGUnitVector t{};
    ZKGetGTypedCurveEndPts(&c, &a, &b, &st);
    // The poles lie one radius below and above the centre: 1 - 2 = -1 and 1 + 2 = 3 in z.
    EXPECT_TRUE(Near(a, P(1, 1, -1), 1e-9));
    EXPECT_TRUE(Near(b, P(1, 1, 3), 1e-9));
    // The end points alone would also fit the opposite half circle, through (-1, 1, 1). The point
    // at pi/2 decides it: 1 + 2 = 3 in x.
    ZKGTypedCurvePtTan(&c, kPi / 2, &m, &t, &st);
    EXPECT_TRUE(Near(m, P(3, 1, 1), 1e-9));
    ZKGTypedCurveFreeMem(&c, &st);

    // A spindle torus (3 about 2): the tube arc from pi + a to pi - a, a = acos(2 / 3).
    GTorus spindle = MakeTorus(P(0, 0, 0), U(0, 0, 1), U(1, 0, 0), 2, 3);
    GTypedSurface tt{&spindle, GEOM_TORUS};
    ZKTypedSurfaceIsoCv(&tt, 0.5, 1, &c, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(c.type, GEOM_ARC);
    const GArc* arc = static_cast<GArc*>(c.pRecord);
    // At tube angle t the distance from the axis is 2 + 3 cos t, which is 0 where cos t = -2/3, at
    // pi + a and pi - a with a about 0.841. The start, about 3.983, is the larger of the two
    // angles and the end about 2.301, so the pair must not be sorted.
    EXPECT_NEAR(arc->startAngle, kPi + std::acos(2.0 / 3.0), 1e-12);
    EXPECT_NEAR(arc->endAngle, kPi - std::acos(2.0 / 3.0), 1e-12);
    ZKGetGTypedCurveEndPts(&c, &a, &b, &st);
    EXPECT_NEAR(std::hypot(a.x, a.y), 0.0, 1e-9) << "the arc ends on the axis";
    ZKGTypedCurveFreeMem(&c, &st);

    // A cylinder at u = 5: the base moved 5 along its normal, against it with reverseU.
    for (unsigned char rev : {0, 1}) {
        // With sine 0 the section keeps its size along the normal, and only the centre moves.
        GCone cyl = MakeCone(P(1, 2, 3), U(0, 0, 1), V(2, 0, 0), 0.5, 0, 1, rev);
        GTypedSurface tc{&cyl, GEOM_CONE};
        ZKTypedSurfaceIsoCv(&tc, 5.0, 0, &c, &st);
        ASSERT_EQ(st, ZK_OK);
        ASSERT_EQ(c.type, GEOM_ELLIPSE);
        // 3 + 5 = 8 along the normal, and 3 - 5 = -2 with reverseU.
        EXPECT_TRUE(Near(static_cast<GEllipse*>(c.pRecord)->center, P(1, 2, rev ? -2 : 8), 1e-12));
        ZKGTypedCurveFreeMem(&c, &st);
    }

    // A cone's ruling reaches the apex and ends there, with or without reverseU, narrowing or
    // widening along the normal.
    struct Ruling {
        // Sine of the half angle; its sign chooses between widening and narrowing.
        double s;
        unsigned char rev;
    } rulings[] = {{0.5, 0}, {0.5, 1}, {-0.5, 0}, {-0.5, 1}};
    for (const Ruling& r : rulings) {
        // The cosine follows from the sine and is 0.866 for both signs. A base radius of 2 then
        // puts the apex 2 * 0.866 / 0.5 = 3.464 from the base.
        GCone cone = MakeCone(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0, r.s, std::sqrt(1 - r.s * r.s), r.rev);
        tagGPosition apex{};
        ZKConeFindApex(&cone, &apex, &st);
        ASSERT_EQ(st, ZK_OK);
        GTypedSurface tc{&cone, GEOM_CONE};
        ZKTypedSurfaceIsoCv(&tc, 1.0, 1, &c, &st);
        ASSERT_EQ(st, ZK_OK);
        ZKGetGTypedCurveEndPts(&c, &a, &b, &st);
        const GLine* ruling = static_cast<GLine*>(c.pRecord);
        // Real ends are a few units in size and the unbounded mark is 1e30, so a limit of 1e29
        // separates the two.
        const bool startBounded = ruling->start > -1e29;
        // Two bools that differ mean one bounded end. Which end it is depends on the sine's sign
        // and reverseU, so the test does not prescribe it.
        EXPECT_NE(startBounded, ruling->end < 1e29) << "exactly one end is bounded";
        EXPECT_TRUE(Near(startBounded ? a : b, apex, 1e-9)) << "sine " << r.s << " reverseU " << int(r.rev);
        ZKGTypedCurveFreeMem(&c, &st);
    }

    // The cone's section at its apex has no circle.
    GCone cone = MakeCone(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0, 0.6, 0.8);
    GTypedSurface tc{&cone, GEOM_CONE};
    // The section radius is 2 + u * 0.6 / 0.8, which reaches 0 at u = -2 * 0.8 / 0.6, about
    // -2.667.
    ZKTypedSurfaceIsoCv(&tc, -2.0 * 0.8 / 0.6, 0, &c, &st);
    EXPECT_EQ(st, ZK_NO_TANGENT);
    EXPECT_EQ(c.pRecord, nullptr);
}

TEST_F(IsoCurves, SweptSurfacesGiveRulingsProfilesAndCircles)
{
    GArc profileArc = MakeArc(P(0, 0, 0), U(0, 1, 0), V(3, 0, 0), 1.0, 0.2, 1.2);
    // The profile now lies at x = 4 + 3 cos t, from about 6.94 at t = 0.2 down to 5.09 at t = 1.2,
    // so it stays clear of the z axis it is turned about.
    profileArc.center = P(4, 0, 0);
    GTypedCurve profile{&profileArc, GEOM_ARC};
    GRevolution rev{};
    rev.center = P(0, 0, 0);
    rev.axis = U(0, 0, 1);
    rev.sweepAngle = 2 * kPi;
    rev.pCurve = &profile;
    const Surface revS = ForRevolution(rev);
    // u is the profile's own parameter, so 0.6 has to lie within 0.2 to 1.2; v, used in the next
    // call, is the angle of the turn.
    ExpectOnSurface(revS, 0.6, 0, GEOM_ELLIPSE, "a whole turn: a full circle");
    ExpectOnSurface(revS, 1.0, 1, GEOM_ARC, "the profile turned");
    // revS refers to rev, so the shorter sweep takes effect without a new wrapper.
    rev.sweepAngle = kPi / 2;
    ExpectOnSurface(revS, 0.6, 0, GEOM_ARC, "a quarter turn: an arc");
    GTypedCurve c{};
    long st = -1;
    ZKTypedSurfaceIsoCv(&revS.ts, 0.6, 0, &c, &st);
    ASSERT_EQ(st, ZK_OK);
    // The arc's angle counts from the untouched profile, so it runs from 0 to the sweep angle.
    EXPECT_EQ(static_cast<GArc*>(c.pRecord)->startAngle, 0.0);
    EXPECT_NEAR(static_cast<GArc*>(c.pRecord)->endAngle, kPi / 2, 1e-15);
    ZKGTypedCurveFreeMem(&c, &st);
    // 3.0 would fit the earlier whole turn but not the present sweep of pi/2, about 1.571.
    ZKTypedSurfaceIsoCv(&revS.ts, 3.0, 1, &c, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "beyond the sweep";
    EXPECT_EQ(c.pRecord, nullptr);

    GBspCurve bsp{};
    FillBsp(bsp, 6, 3, true);
    GTypedCurve swept{&bsp, GEOM_BSPCURVE};
    GProjection proj{};
    // The sweep is sqrt(0.25 + 16), about 4.031 long. v is a length along it and not a fraction,
    // so 2.0 is accepted below and 5.0 refused.
    proj.projVec = V(0.5, 0, 4);
    proj.pCurve = &swept;
    const Surface projS = ForProjection(proj);
    ExpectOnSurface(projS, 0.3, 0, GEOM_LINE, "projection ruling");
    ExpectOnSurface(projS, 2.0, 1, GEOM_BSPCURVE, "the curve moved along the sweep");
    ZKTypedSurfaceIsoCv(&projS.ts, 5.0, 1, &c, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "beyond the sweep's length";
    EXPECT_EQ(c.pRecord, nullptr);
    // swept and proj only point at bsp, so its arrays are released once, here, after the last call
    // that needs them.
    ZKGBspCurveFreeMem(&bsp, &st);
}

// The library's point of an interchange surface.
tagGPosition LibraryPoint(const ZDLbsp_surface* s, double u, double v)
{
    double out[3] = {0, 0, 0};
    long rc = -1;
    BSSurfaceEval(s, u, v, 0, out, &rc);
    // The library reports success as 0 through its own rc, apart from the ZK status codes.
    EXPECT_EQ(rc, 0);
    return P(out[0], out[1], out[2]);
}

TEST_F(IsoCurves, BsplineAndRuledIsoCurvesFollowTheirSurfaces)
{
    WavySurface w;
    GTypedSurface ts{&w.b, GEOM_BSPSURFACE};
    ZDLbsp_surface* lib = nullptr;
    long st = -1, rc = 0;
    // Makes a separate record for the library's evaluator, released with BSFreeSurface once both
    // directions are done.
    ZKGBspSurfaceToZDLbsp_surface(&w.b, &lib, &st);
    ASSERT_EQ(st, ZK_OK);
    // The usable range runs from knot order - 1 to knot numPoles. Index 3 therefore holds only
    // while the sample surface has order 4 in both directions.
    const double u0 = w.b.pUKnots[3], u1 = w.b.pUKnots[w.b.uNumPoles];
    const double v0 = w.b.pVKnots[3], v1 = w.b.pVKnots[w.b.vNumPoles];
    for (int direction : {0, 1}) {
        // The same rule for any range: with knots from 0 to 1 the fixed values would be u = 0.37
        // and v = 0.81.
        const double param = direction == 0 ? u0 + 0.37 * (u1 - u0) : v0 + 0.81 * (v1 - v0);
        GTypedCurve c{};
        ZKTypedSurfaceIsoCv(&ts, param, direction, &c, &st);
        ASSERT_EQ(st, ZK_OK);
        ASSERT_EQ(c.type, GEOM_BSPCURVE);
        const GBspCurve* b = static_cast<GBspCurve*>(c.pRecord);
        // Here the order is read from the curve itself, because its order and pole count are those
        // of the direction that stays free.
        const double lo = b->pKnots[b->order - 1], hi = b->pKnots[b->numPoles];
        for (int i = 0; i <= 8; ++i) {
            const double t = lo + (hi - lo) * i / 8;
            tagGPosition p{};
            tagGUnitVector tan{};
            ZKGTypedCurvePtTan(&c, t, &p, &tan, &st);
            ASSERT_EQ(st, ZK_OK);
            // t is passed to the surface unchanged, so the curve must keep the free direction's
            // parameter and not only its shape.
            EXPECT_TRUE(Near(p, direction == 0 ? LibraryPoint(lib, param, t) : LibraryPoint(lib, t, param), 1e-9));
        }
        ZKGTypedCurveFreeMem(&c, &st);
    }
    BSFreeSurface(&rc, lib);

    // A ruled surface over a base line from 2 to 6: u = 4 is the ruling half way along.
    GLine baseLine = MakeLine(P(0, 0, 0), U(1, 0, 0), 2, 6);
    GLine topLine = MakeLine(P(0, 3, 1), U(1, 0, 0), 0, 8);
    GTypedCurve base{&baseLine, GEOM_LINE}, top{&topLine, GEOM_LINE};
    GRuled ruled{};
    ruled.pBaseCurve = &base;
    ruled.pTopCurve = &top;
    GTypedSurface tr{&ruled, GEOM_RULED};
    GTypedCurve c{};
    // u counts in the base line's range: (4 - 2) / (6 - 2) = 0.5, and half of the top's 0 to 8 is
    // 4, so the ruling runs from (4, 0, 0) to (4, 3, 1).
    ZKTypedSurfaceIsoCv(&tr, 4.0, 0, &c, &st);
    ASSERT_EQ(st, ZK_OK);
    tagGPosition a{}, b{};
    ZKGetGTypedCurveEndPts(&c, &a, &b, &st);
    EXPECT_TRUE(Near(a, P(4, 0, 0), 1e-9));
    EXPECT_TRUE(Near(b, P(4, 3, 1), 1e-9));
    ZKGTypedCurveFreeMem(&c, &st);
    // 7 lies within the top line's range, but the base line, which ends at 6, sets the limit.
    ZKTypedSurfaceIsoCv(&tr, 7.0, 0, &c, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(c.pRecord, nullptr);
    // v blends the two curves: the starts (2, 0, 0) and (0, 3, 1) meet at (1, 1.5, 0.5), the ends
    // (6, 0, 0) and (8, 3, 1) at (7, 1.5, 0.5).
    ZKTypedSurfaceIsoCv(&tr, 0.5, 1, &c, &st);
    ASSERT_EQ(st, ZK_OK);
    ZKGetGTypedCurveEndPts(&c, &a, &b, &st);
    EXPECT_TRUE(Near(a, P(1, 1.5, 0.5), 1e-9)) << "half way from the base's start to the top's";
    EXPECT_TRUE(Near(b, P(7, 1.5, 0.5), 1e-9));
    ZKGTypedCurveFreeMem(&c, &st);

    // A ruled surface over a whole ellipse (whose parameter runs without end): u is its angle.
    GEllipse baseEllipse = MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0);
    GEllipse topEllipse = MakeEllipse(P(0, 0, 3), U(0, 0, 1), V(2, 0, 0), 1.0);
    GTypedCurve be{&baseEllipse, GEOM_ELLIPSE}, te{&topEllipse, GEOM_ELLIPSE};
    GRuled tube{};
    tube.pBaseCurve = &be;
    tube.pTopCurve = &te;
    GTypedSurface tt{&tube, GEOM_RULED};
    // Both ellipses have ratio 1, so a quarter turn lands at y = 2 on each, 3 apart in z.
    ZKTypedSurfaceIsoCv(&tt, kPi / 2, 0, &c, &st);
    ASSERT_EQ(st, ZK_OK);
    ZKGetGTypedCurveEndPts(&c, &a, &b, &st);
    EXPECT_TRUE(Near(a, P(0, 2, 0), 1e-6));
    EXPECT_TRUE(Near(b, P(0, 2, 3), 1e-6));
    ZKGTypedCurveFreeMem(&c, &st);
}

TEST_F(IsoCurves, RefusedCodesAndStarvedAllocationsLeaveNothing)
{
    GPolyMesh mesh{};
    GTypedSurface tm{&mesh, GEOM_POLYMESH};
    // The pointer starts non-null, so finding it null afterwards shows that the refused call
    // cleared it.
    GTypedCurve c{reinterpret_cast<void*>(&mesh), 0};
    long st = -1;
    ZKTypedSurfaceIsoCv(&tm, 0.5, 0, &c, &st);
    EXPECT_EQ(st, ZK_NOT_AVAILABLE);
    EXPECT_EQ(c.pRecord, nullptr);
    GTypedSurface odd{&mesh, 99};
    ZKTypedSurfaceIsoCv(&odd, 0.5, 0, &c, &st);
    EXPECT_EQ(st, ZK_NOT_AVAILABLE);
    EXPECT_EQ(c.pRecord, nullptr);

    WavySurface w;
    GLine baseLine = MakeLine(P(0, 0, 0), U(1, 0, 0), 2, 6);
    GLine topLine = MakeLine(P(0, 3, 1), U(1, 0, 0), 0, 8);
    GTypedCurve base{&baseLine, GEOM_LINE}, top{&topLine, GEOM_LINE};
    GRuled ruled{};
    ruled.pBaseCurve = &base;
    ruled.pTopCurve = &top;
    GSphere sphere = MakeSphere(P(0, 0, 0), U(1, 0, 0), U(0, 0, 1), 1);
    GTypedSurface surfaces[] = {{&w.b, GEOM_BSPSURFACE}, {&ruled, GEOM_RULED}, {&sphere, GEOM_SPHERE}};
    for (const GTypedSurface& s : surfaces) {
        for (int direction : {0, 1}) {
            // 0.5 lies in range for each of these calls except the ruled surface's u, which runs
            // from 2 to 6 like its base line.
            const double param = s.type == GEOM_RULED && direction == 0 ? 3.0 : 0.5;
            ForEachAllocationFailure(
                [&] {
                    // Every run starts from an empty curve, so a null pointer below belongs to
                    // this run.
                    c = GTypedCurve{};
                    ZKTypedSurfaceIsoCv(&s, param, direction, &c, &st);
                    long ignored = 0;
                    // A run that succeeds must give its curve back, or the block would count
                    // against the heap.
                    if (st == ZK_OK)
                        ZKGTypedCurveFreeMem(&c, &ignored);
                },
                [&](long, long before) {
                    // The refused allocation may be the kit's own or one inside the library, and
                    // the two are reported with different codes.
                    EXPECT_TRUE(st == ZK_NO_MEMORY || st == ZK_LIBRARY_ERROR) << st;
                    EXPECT_EQ(c.pRecord, nullptr);
                    EXPECT_EQ(BSHeapOutstanding(), before);
                });
        }
    }
}

}  // namespace
