// Cones and bounded surfaces: points of the record lie on the surface the builder swept, the
// normals are outward and orthogonal to both partial derivatives, the loops lie on the surface
// and close, and the builders' failures leave records their FreeMem releases.
#include <cmath>
#include <functional>

#include "heap_fixture.h"
#include "spatial_test_support.h"

using namespace spacekit_test;

namespace {

// Builds cones, cylinders and flat faces and compares them with geometry worked out separately
// from the input segment, arc or ellipse. A typical test makes a line from two points, sweeps it
// about the z axis, samples the record through ConeAt, runs its loops through CheckLoops and
// releases it. A record owns its loops, so a copy made by assignment must have its boundaries
// cleared before the owner is released. Later tests transform and box records, recognise one in a
// B-spline surface, and repeat builds with allocations failing.
class Cones : public HeapCheckedTest {};

// Gives the radius on a swept cone, since the axis passed to the builders runs along z through the
// origin. Shapes with their axis elsewhere measure from their own centre.
double Rho(const tagGPosition& p)
{
    return std::hypot(p.x, p.y);
}

// Requests the normal only when n is given. A bad status marks the test as failed without stopping
// it, so the caller still receives p as the call left it.
tagGPosition ConeAt(const GCone& c, double u, double v, tagGUnitVector* n = nullptr)
{
    tagGPosition p{};
    tagGUnitVector normal{};
    long st = -1;
    ZKConePointOutwardNorm(&c, u, v, n != nullptr ? 1 : 0, &p, &normal, &st);
    EXPECT_EQ(st, ZK_OK) << "u " << u << " v " << v;
    if (n != nullptr)
        *n = normal;
    return p;
}

// Every point of a loop member, sampled, satisfies `on`; members run end to start.
void CheckLoops(const GBoundaries& b, const std::function<double(const tagGPosition&)>& on)
{
    // The callback returns a residual that is 0 on the surface, so one routine serves cones,
    // cylinders and planes.
    for (std::uint32_t l = 0; l < b.numBoundaries; ++l) {
        const GComplexString& loop = b.pBoundaries[l];
        for (std::uint32_t m = 0; m < loop.numCurves; ++m) {
            const GTypedCurve& tc = loop.pCurves[m];
            for (int k = 0; k <= 8; ++k) {
                tagGPosition p{};
                long st = -1;
                // Whatever is neither type 3 nor type 16 is read as a whole ellipse, so callers
                // must pass loops made of lines, arcs and ellipses.
                if (tc.type == 3) {
                    const GLine* ln = static_cast<const GLine*>(tc.pRecord);
                    ZKGPositionOnGLine(ln, ln->start + (ln->end - ln->start) * k / 8, &p, &st);
                } else if (tc.type == 16) {
                    const GArc* a = static_cast<const GArc*>(tc.pRecord);
                    // An arc may pass angle 0, and then its end is the smaller number. From 6.0 to
                    // 0.5 the difference is -5.5, and adding a turn gives the real sweep of about
                    // 0.78; the last sample, 6.78, is wrapped back to 0.5 below.
                    double sweep = a->endAngle - a->startAngle;
                    if (sweep < 0)
                        sweep += 2 * kPi;
                    double t = a->startAngle + sweep * k / 8;
                    if (t > 2 * kPi)
                        t -= 2 * kPi;
                    // Relies on a GArc beginning with the fields of a GEllipse; the arc's angle
                    // then serves as the ellipse's parameter.
                    ZKGetGEllipseGPositionFromPar(reinterpret_cast<const GEllipse*>(a), t, &p, &st);
                } else {
                    ZKGetGEllipseGPositionFromPar(static_cast<const GEllipse*>(tc.pRecord), 2 * kPi * k / 8, &p, &st);
                }
                EXPECT_EQ(st, ZK_OK);
                EXPECT_NEAR(on(p), 0.0, 1e-9) << "loop " << l << " member " << m << " sample " << k;
            }
            // A loop of one member is a closed curve by itself. In longer loops the modulo pairs
            // the last member with the first: with four members, the end of member 3 must meet the
            // start of member 0.
            if (loop.numCurves > 1) {
                tagGPosition s0{}, e0{}, s1{}, e1{};
                long st = 0;
                ZKGetGTypedCurveEndPts(&tc, &s0, &e0, &st);
                ZKGetGTypedCurveEndPts(&loop.pCurves[(m + 1) % loop.numCurves], &s1, &e1, &st);
                EXPECT_TRUE(Near(e0, s1, 1e-9)) << "loop " << l << " member " << m << " does not run on";
            }
        }
    }
}

TEST_F(Cones, SweptSegmentsGiveConesWhosePointsAndNormalsAreRight)
{
    // members counts the curves in the first loop. A whole turn leaves one circle for each end off
    // the axis; part of a turn leaves one loop of four members, or three when an end on the axis
    // shrinks one arc to a point.
    struct Case {
        tagGPosition a, b;
        double sweep;
        std::uint32_t loops, members;
        const char* why;
    };
    const Case cases[] = {
        {P(2, 0, 0), P(1, 0, 3), 2 * kPi, 2, 1, "narrowing upwards, a whole turn"},
        {P(1, 0, 0), P(2, 0, 3), 2 * kPi, 2, 1, "widening upwards: the base above, the sine negative"},
        {P(1, 0, 3), P(2, 0, 0), 2 * kPi, 2, 1, "the segment run downwards"},
        {P(0, 0, 3), P(2, 0, 0), 2 * kPi, 1, 1, "an end on the axis: one circle"},
        {P(0, 0, 3), P(2, 0, 0), 1.0, 1, 3, "an end on the axis, part of a turn: three members"},
        {P(2, 0, 0), P(1, 0, 3), -1.5, 1, 4, "a negative sweep"},
        {P(1.5, 0, 0), P(1.5, 0, 2), 2 * kPi, 2, 1, "parallel to the axis: a cylinder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Radius expected at height z, interpolated along the segment: from (2, 0, 0) to (1, 0,
        // 3), height 1.5 gives 2 - 1.5 / 3 = 1.5. The ends must differ in height, or this divides
        // by zero.
        auto radius = [&](double z) { return c.a.x + (c.b.x - c.a.x) * (z - c.a.z) / (c.b.z - c.a.z); };
        GLine line{};
        long st = -1;
        ZKGLineBy2Pts(&c.a, &c.b, &line, &st);
        GCone cone{};
        ZKBoundedGConeByAxisGLine(&line, P(0, 0, 0), U(0, 0, 1), c.sweep, &cone, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(cone.uvRange, UV_RANGE_BOUNDARIES);
        if (c.a.x == c.b.x) {
            EXPECT_EQ(cone.sineAngle, 0.0);
            EXPECT_EQ(cone.cosineAngle, 1.0);
        }
        // Has to stop the test on a wrong count, because the loops are indexed next.
        ASSERT_EQ(cone.boundaries.numBoundaries, c.loops);
        EXPECT_EQ(cone.boundaries.pBoundaries[0].numCurves, c.members);
        long loopsValid = -1;
        ZKBoundariesValid(&cone.boundaries, &loopsValid, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(loopsValid, 1) << "the loops pass the boundary checks";
        CheckLoops(cone.boundaries, [&](const tagGPosition& p) { return Rho(p) - radius(p.z); });
        // Points over the height of the segment, on both sides of the base.
        const double h = std::fabs(c.b.z - c.a.z);
        for (int i = 0; i <= 6; ++i)
            for (int j = 0; j < 9; ++j) {
                const double z = std::fmin(c.a.z, c.b.z) + h * i / 6;
                // u from the record's own base along its normal, to height z.
                double u = (z - cone.ellipse.center.z) * cone.ellipse.normal.z;
                if (cone.reverseU)
                    u = -u;
                // Angles run from 0 to 5.6, beyond the trimmed part when the sweep is 1.0 or -1.5.
                // The evaluator is therefore expected to answer on the whole cone, not just inside
                // the loops.
                const double v = 0.7 * j;
                tagGUnitVector n{};
                const tagGPosition p = ConeAt(cone, u, v, &n);
                EXPECT_NEAR(p.z, z, 1e-9);
                EXPECT_NEAR(Rho(p), radius(p.z), 1e-9) << "u " << u << " v " << v;
                // On the axis neither an outward direction nor an angle is defined, so a point
                // there has its position checked but not its normal or parameters.
                if (Rho(p) < 1e-6)
                    continue;
                // Outward (away from the axis), unit, orthogonal to both partial derivatives.
                EXPECT_GT(n.x * p.x + n.y * p.y, 0.0) << "u " << u << " v " << v;
                // A forward difference is off by about half the step times the radius, 1e-6 at
                // radius 2, so the 1e-5 allowed below leaves room for it.
                const double e = 1e-6;
                const tagGPosition pv = ConeAt(cone, u, v + e);
                // Steps back where a step forward would leave the segment's height. The sign of du
                // flips with it, which does no harm because du is compared with 0.
                const tagGPosition pu = ConeAt(cone, u + (u + e > h ? -e : e), v);
                const double dv = ((pv.x - p.x) * n.x + (pv.y - p.y) * n.y + (pv.z - p.z) * n.z) / e;
                const double du = ((pu.x - p.x) * n.x + (pu.y - p.y) * n.y + (pu.z - p.z) * n.z) / e;
                EXPECT_NEAR(dv, 0.0, 1e-5);
                EXPECT_NEAR(du, 0.0, 1e-5);
                // Parameters of the point come back.
                double pu2 = 0, pv2 = 0;
                ZKConeParFromPosition(&cone, &p, &pu2, &pv2, &st);
                EXPECT_EQ(st, ZK_OK);
                EXPECT_NEAR(pu2, u, 1e-9);
                // remainder drops whole turns, so an angle returned as v - 2 pi counts as equal to
                // v.
                EXPECT_NEAR(std::remainder(pv2 - v, 2 * kPi), 0.0, 1e-9);
            }
        if (cone.sineAngle != 0.0) {
            tagGPosition apex{};
            ZKConeFindApex(&cone, &apex, &st);
            ASSERT_EQ(st, ZK_OK);
            // Height at which the interpolated radius reaches 0: from (2, 0, 0) to (1, 0, 3) it is
            // 0 - 2 * 3 / (1 - 2) = 6.
            const double zApex = c.a.z - c.a.x * (c.b.z - c.a.z) / (c.b.x - c.a.x);
            EXPECT_TRUE(Near(apex, P(0, 0, zApex), 1e-9));
            // v starts at 1 so that the 0 expected below must come from the call. At the apex any
            // angle names the same point, and 0 is the one reported.
            double u = 0, v = 1;
            ZKConeParFromPosition(&cone, &apex, &u, &v, &st);
            EXPECT_EQ(st, ZK_OK);
            EXPECT_EQ(v, 0.0);
            EXPECT_NEAR(u, (zApex - cone.ellipse.center.z) * cone.ellipse.normal.z * (cone.reverseU ? -1 : 1), 1e-9);
            // Up to the apex plus the tolerance, not beyond.
            tagGPosition p{};
            ZKConePointOutwardNorm(&cone, u, 0.3, 0, &p, nullptr, &st);
            EXPECT_EQ(st, ZK_OK);
            // The step follows the sign of u, so it leads away from the base and past the apex on
            // whichever side the apex lies.
            ZKConePointOutwardNorm(&cone, u + (u > 0 ? 1e-3 : -1e-3), 0.3, 0, &p, nullptr, &st);
            EXPECT_EQ(st, ZK_INVALID_ARG);
        }
        ZKGConeFreeMem(&cone, &st);
    }
}

// The end points alone would also fit the complementary arc of about 5.28 radians, so the swept
// angle and a midpoint are checked as well.
TEST_F(Cones, ANegativeSweepBuildsTheArcItNames)
{
    GLine line{};
    long st = -1;
    const tagGPosition a = P(2, 0, 0), b = P(1, 0, 3);
    ZKGLineBy2Pts(&a, &b, &line, &st);
    GCone cone{};
    ZKBoundedGConeByAxisGLine(&line, P(0, 0, 0), U(0, 0, 1), -1.0, &cone, &st);
    ASSERT_EQ(st, ZK_OK);
    const GComplexString& loop = cone.boundaries.pBoundaries[0];
    ASSERT_EQ(loop.numCurves, 4u);
    ASSERT_EQ(loop.pCurves[1].type, 16);
    const GArc* arc = static_cast<const GArc*>(loop.pCurves[1].pRecord);
    tagGPosition s{}, e{}, mid{};
    ZKGetGArcEndPts(arc, &s, &e, &st);
    EXPECT_TRUE(Near(s, P(1, 0, 3), 1e-12));
    EXPECT_TRUE(Near(e, P(std::cos(1.0), -std::sin(1.0), 3), 1e-12));
    // Angles grow from start to end even for a negative sweep. The clockwise turn has to come from
    // the arc's own frame, so the difference is +1 and not -1.
    double sweep = arc->endAngle - arc->startAngle;
    if (sweep < 0)
        sweep += 2 * kPi;
    EXPECT_NEAR(sweep, 1.0, 1e-12) << "the one radian named, not its complement";
    ZKArcGetPositionFromParameter(arc, arc->startAngle + 0.5, &mid, &st);
    EXPECT_LT(mid.y, 0.0) << "turned clockwise about the axis";
    ZKGConeFreeMem(&cone, &st);
}

// The two builders divide the work by slope: a segment perpendicular to the axis is refused by the
// cone builder, and one that is not by the plane builder.
TEST_F(Cones, AxisBuildersRefuseWhatSweepsNothingOrCrossesTheAxis)
{
    struct Case {
        tagGPosition a, b;
        double sweep;
        bool plane;
        const char* why;
    };
    // In the second case the radius falls as 2 - z and reaches 0 at height 2, between the ends.
    const Case cases[] = {
        {P(2, 0, 0), P(1, 0, 3), 1e-12, false, "a sweep near 0 is not a whole turn"},
        {P(2, 0, 0), P(-1, 0, 3), 1.0, false, "crossing the axis inside the segment"},
        {P(0, 0, 0), P(0, 0, 3), 1.0, false, "lying on the axis"},
        {P(1, 0, 0), P(3, 0, 0), 1.0, false, "perpendicular: the plane builder's"},
        {P(1, 0, 0), P(3, 0, 1), 1.0, true, "not perpendicular: the cone builder's"},
        {P(-1, 0, 0), P(3, 0, 0), 1.0, true, "a radial segment crossing the axis"},
        {P(1, 0, 0), P(3, 0, 0), 1e-13, true, "a plane swept by nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GLine line{};
        long st = -1;
        ZKGLineBy2Pts(&c.a, &c.b, &line, &st);
        if (c.plane) {
            GPlane pl{};
            ZKBoundedGPlaneByAxisGLine(&line, P(0, 0, 0), U(0, 0, 1), c.sweep, &pl, &st);
            EXPECT_EQ(st, ZK_INVALID_ARG);
            // Runs after a refusal, so a refused build must leave a record that FreeMem accepts.
            ZKGPlaneFreeMem(&pl, &st);
        } else {
            GCone cone{};
            ZKBoundedGConeByAxisGLine(&line, P(0, 0, 0), U(0, 0, 1), c.sweep, &cone, &st);
            EXPECT_EQ(st, ZK_INVALID_ARG);
            ZKGConeFreeMem(&cone, &st);
        }
    }
}

TEST_F(Cones, DiscsAnnuliAndSectors)
{
    struct Case {
        tagGPosition a, b;
        double sweep;
        std::uint32_t loops, members;
        double inner, outer;
        const char* why;
    };
    // In the third case both ends lie at distance sqrt(2) from the axis while the middle passes it
    // at distance 1. Radii taken from the ends alone would give an annulus of no width.
    const Case cases[] = {
        {P(3, 0, 1), P(1, 0, 1), 2 * kPi, 2, 1, 1.0, 3.0, "an annulus of two circles, ends swapped"},
        {P(0, 0, 1), P(2, 0, 1), 2 * kPi, 1, 1, 0.0, 2.0, "a disc"},
        {P(-1, 1, 1), P(1, 1, 1), 2 * kPi, 2, 1, 1.0, std::sqrt(2.0),
         "a segment that misses the axis: the hole as wide as its distance to the axis"},
        {P(1, 0, 1), P(3, 0, 1), 1.2, 1, 4, 1.0, 3.0, "a sector of an annulus"},
        {P(0, 0, 1), P(3, 0, 1), 1.2, 1, 3, 0.0, 3.0, "a sector of a disc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GLine line{};
        long st = -1;
        ZKGLineBy2Pts(&c.a, &c.b, &line, &st);
        GPlane pl{};
        ZKBoundedGPlaneByAxisGLine(&line, P(0, 0, 0), U(0, 0, 1), c.sweep, &pl, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_TRUE(Near(pl.normal, U(0, 0, 1), 1e-12));
        ASSERT_EQ(pl.boundaries.numBoundaries, c.loops);
        EXPECT_EQ(pl.boundaries.pBoundaries[0].numCurves, c.members);
        long loopsValid = -1;
        ZKBoundariesValid(&pl.boundaries, &loopsValid, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(loopsValid, 1) << "the loops pass the boundary checks";
        // Returns 0 or 1 instead of a distance, because the straight members of a sector run from
        // the inner to the outer radius and any distance between the two is right.
        CheckLoops(pl.boundaries, [&](const tagGPosition& p) {
            const double r = Rho(p);
            if (std::fabs(p.z - 1) > 1e-9)
                return 1.0;
            return (r < c.inner - 1e-9 || r > c.outer + 1e-9) ? 1.0 : 0.0;
        });
        // Two loops mean a whole turn with a hole: loop 0 is the outside, loop 1 the hole, and the
        // length of each major axis is the radius.
        if (c.loops == 2) {
            const GEllipse* outer = static_cast<const GEllipse*>(pl.boundaries.pBoundaries[0].pCurves[0].pRecord);
            const GEllipse* inner = static_cast<const GEllipse*>(pl.boundaries.pBoundaries[1].pCurves[0].pRecord);
            EXPECT_NEAR(outer->majorAxis.GetLength(), c.outer, 1e-12);
            EXPECT_NEAR(inner->majorAxis.GetLength(), c.inner, 1e-12);
            EXPECT_NEAR(outer->normal.z, 1.0, 1e-12);
            EXPECT_NEAR(inner->normal.z, -1.0, 1e-12) << "the hole runs the other way";
        }
        ZKGPlaneFreeMem(&pl, &st);
    }
}

TEST_F(Cones, CylindersAndParallelogramsFromCurvesAndVectors)
{
    const GArc arc = MakeArc(P(1, 1, 0), U(0, 0, 1), V(2, 0, 0), 1.0, 0.3, 2.5);
    for (double h : {3.0, -3.0}) {
        SCOPED_TRACE(h);
        GCone cyl{};
        long st = -1;
        const tagGVector vec = V(0, 0, h);
        ZKBoundedConeByArcVec(&arc, &vec, &cyl, &st);
        ASSERT_EQ(st, ZK_OK);
        // For h = -3 the vector runs against the arc's normal, which reverseU has to record.
        EXPECT_EQ(cyl.reverseU, h < 0 ? 1 : 0);
        ASSERT_EQ(cyl.boundaries.numBoundaries, 1u);
        ASSERT_EQ(cyl.boundaries.pBoundaries[0].numCurves, 4u);
        long loopsValid = -1;
        ZKBoundariesValid(&cyl.boundaries, &loopsValid, &st);
        EXPECT_EQ(loopsValid, 1) << "the loop passes the boundary checks";
        CheckLoops(cyl.boundaries, [&](const tagGPosition& p) {
            // Heights must lie between 0 and h, so the bounds swap when h is negative. A point
            // outside them has 1 added to its residual.
            const bool inside = (h > 0 ? p.z >= -1e-9 && p.z <= h + 1e-9 : p.z <= 1e-9 && p.z >= h - 1e-9);
            return std::hypot(p.x - 1, p.y - 1) - 2 + (inside ? 0 : 1);
        });
        if (h < 0) {
            tagGPosition s{}, e{}, S{}, E{};
            ZKGetGArcEndPts(static_cast<const GArc*>(cyl.boundaries.pBoundaries[0].pCurves[0].pRecord), &s, &e, &st);
            ZKGetGArcEndPts(&arc, &S, &E, &st);
            EXPECT_TRUE(Near(s, E, 1e-9)) << "the reversed base arc runs from E to S";
            EXPECT_TRUE(Near(e, S, 1e-9));
        }
        ZKGConeFreeMem(&cyl, &st);
    }
    const GEllipse ell = MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(3, 0, 0), 0.5);
    GCone ec{};
    long st = -1;
    // slanted has a y component across the ellipse's normal, so the cylinder builder refuses it;
    // the plane builder further down needs no right angle and takes it.
    const tagGVector up = V(0, 0, 2), slanted = V(0, 1, 2);
    ZKBoundedConeByEllipseVec(&ell, &up, &ec, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(ec.boundaries.numBoundaries, 2u);
    const GEllipse* l0 = static_cast<const GEllipse*>(ec.boundaries.pBoundaries[0].pCurves[0].pRecord);
    const GEllipse* l1 = static_cast<const GEllipse*>(ec.boundaries.pBoundaries[1].pCurves[0].pRecord);
    EXPECT_NEAR(l0->normal.z, 1.0, 1e-12);
    EXPECT_NEAR(l1->normal.z, -1.0, 1e-12);
    EXPECT_NEAR(l1->center.z, 2.0, 1e-12);
    ZKGConeFreeMem(&ec, &st);
    ZKBoundedConeByEllipseVec(&ell, &slanted, &ec, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "the vector must run along the normal";

    GLine line{};
    const tagGPosition a = P(0, 0, 0), b = P(4, 0, 0);
    ZKGLineBy2Pts(&a, &b, &line, &st);
    GPlane pl{};
    ZKBoundedPlaneByLineVec(&line, &slanted, &pl, &st);
    ASSERT_EQ(st, ZK_OK);
    // The line's direction crossed with the vector: (1, 0, 0) x (0, 1, 2) = (0, -2, 1). The
    // residual 2y - z is 0 on that plane, for example at the corner (0, 1, 2).
    EXPECT_TRUE(Near(pl.normal, U(0, -2, 1), 1e-12));
    CheckLoops(pl.boundaries, [](const tagGPosition& p) { return 2 * p.y - p.z; });
    ZKGPlaneFreeMem(&pl, &st);
    // Parallel to the line, so the two span no area and fix no normal.
    const tagGVector along = V(2, 0, 0);
    ZKBoundedPlaneByLineVec(&line, &along, &pl, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST_F(Cones, TransformAndValidity)
{
    GLine line{};
    long st = -1;
    const tagGPosition a = P(2, 0, 0), b = P(1, 0, 3);
    ZKGLineBy2Pts(&a, &b, &line, &st);
    GCone built{};
    ZKBoundedGConeByAxisGLine(&line, P(0, 0, 0), U(0, 0, 1), 2 * kPi, &built, &st);
    ASSERT_EQ(st, ZK_OK);
    long valid = -1;
    ZKConeValid(&built, nullptr, &valid, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(valid, 1) << "the built cone and its loops pass the checks";
    // Moved with its loops: the loops lie on the moved cone.
    tagGTransf shift{};
    shift.matrix = BuildMatrix(V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), 0);
    shift.scaling = 1;
    shift.translation = V(1, 2, 3);
    GCone moved{};
    ZKConeTransform(&built, &shift, &moved, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(moved.boundaries.numBoundaries, 2u);
    // The moved cone needs loops of its own, because both records are released separately.
    EXPECT_NE(moved.boundaries.pBoundaries, built.boundaries.pBoundaries);
    // The axis now passes through (1, 2) and heights have grown by 3: at z = 6 the radius must be
    // 2 - 3 / 3 = 1, as it was at height 3 before.
    CheckLoops(moved.boundaries,
               [](const tagGPosition& p) { return std::hypot(p.x - 1, p.y - 2) - (2 - (p.z - 3) / 3); });
    ZKGConeFreeMem(&moved, &st);
    GCone cone = built;
    // The assignment copied the pointer to built's loops. Clearing it here leaves built their sole
    // owner.
    cone.boundaries = GBoundaries{};
    cone.uvRange = UV_RANGE_PARAMETERS;
    cone.uMin = 0.5;
    cone.uMax = 2.0;
    cone.vMin = 0;
    cone.vMax = 2 * kPi;
    ZKConeValid(&cone, nullptr, &valid, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(valid, 1);
    GCone bad = cone;
    // The range test below needs the apex on the positive side of the base. Radius 2 shrinking by
    // 1 in 3 reaches 0 at u = 6, so uMax = 2 is valid and 7 is not.
    ASSERT_LT(bad.sineAngle * bad.cosineAngle, 0.0) << "the cone narrows along its base normal";
    bad.uMax = 7.0;  // past the apex at height 6
    ZKConeValid(&bad, nullptr, &valid, &st);
    EXPECT_EQ(valid, 0);
    bad = cone;
    // A slope of 1 in 3 has a sine of about 0.316 and a cosine of 0.949 in size. With 0.5 the
    // squares add up to 0.35 instead of 1, so they describe no angle.
    bad.cosineAngle = 0.5;
    ZKConeValid(&bad, nullptr, &valid, &st);
    EXPECT_EQ(valid, 0);

    tagGTransf mirror{};
    mirror.matrix = BuildMatrix(V(-1, 0, 0), V(0, 1, 0), V(0, 0, 1), 0);
    mirror.scaling = 1;
    mirror.hasRef = 1;
    GCone m{};
    ZKConeTransform(&cone, &mirror, &m, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(m.reverseU, cone.reverseU == 1 ? 0 : 1);
    tagGTransf twice{};
    twice.matrix = BuildMatrix(V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), 0);
    twice.scaling = 2;
    // Input and output are the same record, so the transform must not lose values it still has to
    // read.
    ZKConeTransform(&cone, &twice, &cone, &st);
    ASSERT_EQ(st, ZK_OK);
    // u is a length and scales with the cone, while the angle v does not. Doubling is exact in
    // floating point, so no tolerance is needed.
    EXPECT_EQ(cone.uMin, 1.0);
    EXPECT_EQ(cone.uMax, 4.0);
    // The scaled cone's points are the original's, scaled.
    GCone original = built;
    original.boundaries = GBoundaries{};
    const tagGPosition p = ConeAt(original, 1.0, 0.4), q = ConeAt(cone, 2.0, 0.4);
    EXPECT_TRUE(Near(q, P(2 * p.x, 2 * p.y, 2 * p.z), 1e-9));
    ZKGConeFreeMem(&built, &st);
}

TEST_F(Cones, RangeBoxesReachTheApexOnlyWhenOneLoopSurroundsTheAxis)
{
    struct Case {
        tagGPosition a, b;
        double zLow, zHigh, rMax;
        const char* why;
    };
    // Both bands have their apex at height 6, so a box that wrongly took it in would end at 6
    // instead of 3 or 4.5.
    const Case cases[] = {
        {P(2, 0, 0), P(1, 0, 3), 0, 3, 2, "a band of two circles stays between them"},
        {P(2, 0, 0), P(0.5, 0, 4.5), 0, 4.5, 2, "a band narrowing to near the apex"},
        {P(0, 0, 3), P(2, 0, 0), 0, 3, 2, "one circle: the apex on the axis is in the box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GLine line{};
        long st = -1;
        ZKGLineBy2Pts(&c.a, &c.b, &line, &st);
        GCone cone{};
        ZKBoundedGConeByAxisGLine(&line, P(0, 0, 0), U(0, 0, 1), 2 * kPi, &cone, &st);
        ASSERT_EQ(st, ZK_OK);
        tagGBox box{};
        ZKConeRangeBox(&cone, &box, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_NEAR(box.low.z, c.zLow, 1e-9);
        EXPECT_NEAR(box.high.z, c.zHigh, 1e-9);
        EXPECT_NEAR(box.high.x, c.rMax, 1e-9);
        EXPECT_NEAR(box.low.y, -c.rMax, 1e-9);
        ZKGConeFreeMem(&cone, &st);
        // Uses the record again after its release: FreeMem has to leave it without loops for this
        // call to be refused.
        ZKConeRangeBox(&cone, &box, &st);
        EXPECT_EQ(st, ZK_INVALID_ARG) << "an untrimmed cone has no box";
    }
    // The band's lower circle alone surrounds the axis once: the trimmed cone holds the apex at
    // height 6, and the box reaches it.
    GLine line{};
    long st = -1;
    const tagGPosition a = P(2, 0, 0), b = P(1, 0, 3);
    ZKGLineBy2Pts(&a, &b, &line, &st);
    GCone cone{};
    ZKBoundedGConeByAxisGLine(&line, P(0, 0, 0), U(0, 0, 1), 2 * kPi, &cone, &st);
    ASSERT_EQ(st, ZK_OK);
    // Lowering the count hides the second circle without releasing it, so the count must be
    // restored before FreeMem.
    cone.boundaries.numBoundaries = 1;
    tagGBox box{};
    ZKConeRangeBox(&cone, &box, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_NEAR(box.low.z, 0.0, 1e-9);
    EXPECT_NEAR(box.high.z, 6.0, 1e-9);
    // Every allocation of the box failed in turn: reported, nothing left behind.
    const long calls = ForEachAllocationFailure(
        [&] {
            long s2 = 0;
            ZKConeRangeBox(&cone, &box, &s2);
        },
        [&](long, long before) {
            long s2 = 0;
            EXPECT_EQ(BSHeapOutstanding(), before);
            (void)s2;
        });
    EXPECT_GT(calls, 0);
    // Repeats the failures to look at the status, which the pass above leaves unchecked.
    // BSHeapFailAt(0) switches the failure off again before the next round.
    for (long k = 1; k <= calls; ++k) {
        BSHeapFailAt(k);
        long s2 = 0;
        ZKConeRangeBox(&cone, &box, &s2);
        BSHeapFailAt(0);
        EXPECT_TRUE(s2 == ZK_NO_MEMORY || s2 == ZK_LIBRARY_ERROR) << "allocation " << k << ": " << s2;
    }
    cone.boundaries.numBoundaries = 2;
    ZKGConeFreeMem(&cone, &st);
}

TEST_F(Cones, RecognisedConesHaveTheirPointsOnTheSurface)
{
    const tagGPosition a = P(2, 0, 0), b = P(1, 0, 3);
    GLine line{};
    long st = -1;
    ZKGLineBy2Pts(&b, &a, &line, &st);
    GTypedCurve tc{&line, 3};
    GRevolution rev{};
    rev.axis = U(0, 0, 1);
    rev.sweepAngle = 2 * kPi;
    rev.pCurve = &tc;
    ZDLbsp_surface* s = nullptr;
    ZKGRevolutionToZDLbsp_surface(&rev, &s, &st);
    ASSERT_EQ(st, ZK_OK);
    GCone cone{};
    ZKZDLbsp_surfaceToGCone(s, 1, &cone, &st);
    ASSERT_EQ(st, ZK_OK);
    long rc = 0;
    // The surface is released before the cone is sampled, so the cone must not depend on it.
    BSFreeSurface(&rc, s);
    // The radius is compared with the sampled point's own height, so the check holds whichever end
    // was taken as the base.
    for (double u = 0; u <= 3; u += 0.5) {
        const tagGPosition p = ConeAt(cone, u, 1.1);
        EXPECT_NEAR(Rho(p), 2 - p.z / 3, 1e-9);
    }
}

TEST_F(Cones, BuildersFailingForMemoryLeaveReleasableRecords)
{
    const tagGPosition a = P(2, 0, 0), b = P(1, 0, 3), c = P(1, 0, 1), d = P(3, 0, 1);
    GLine slanted{}, flat{};
    long st = 0;
    ZKGLineBy2Pts(&a, &b, &slanted, &st);
    ZKGLineBy2Pts(&c, &d, &flat, &st);
    const GArc arc = MakeArc(P(1, 1, 0), U(0, 0, 1), V(2, 0, 0), 1.0, 0.3, 2.5);
    const tagGVector up = V(0, 0, 3);
    struct Case {
        std::function<long()> call;
        const char* why;
    };
    const Case cases[] = {
        {[&] {
             GCone cone{};
             // Separate statuses keep the release from overwriting the builder's result.
             long s1 = 0, s2 = 0;
             ZKBoundedGConeByAxisGLine(&slanted, P(0, 0, 0), U(0, 0, 1), 1.0, &cone, &s1);
             ZKGConeFreeMem(&cone, &s2);
             return s1;
         },
         "a cone sector"},
        {[&] {
             GPlane pl{};
             long s1 = 0, s2 = 0;
             ZKBoundedGPlaneByAxisGLine(&flat, P(0, 0, 0), U(0, 0, 1), 2 * kPi, &pl, &s1);
             ZKGPlaneFreeMem(&pl, &s2);
             return s1;
         },
         "an annulus"},
        {[&] {
             GCone cone{};
             long s1 = 0, s2 = 0;
             ZKBoundedConeByArcVec(&arc, &up, &cone, &s1);
             ZKGConeFreeMem(&cone, &s2);
             return s1;
         },
         "a cylinder over an arc"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        // A run without failures shows first that the arguments are valid, so errors in the later
        // runs come from memory.
        ASSERT_EQ(k.call(), ZK_OK);
        // The call releases its record even after a failed build, so a partly built one must be
        // releasable and bring the heap count back to where it was.
        const long calls = ForEachAllocationFailure([&] { k.call(); },
                                                    [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
        EXPECT_GT(calls, 0);
        for (long i = 1; i <= calls; ++i) {
            BSHeapFailAt(i);
            // The builders must report the memory failure itself; the range box above may also
            // answer with a library error.
            EXPECT_EQ(k.call(), ZK_NO_MEMORY) << "allocation " << i;
            BSHeapFailAt(0);
        }
    }
}

}  // namespace
