// Spatial arcs and ellipses against OpenCASCADE on seeded random inputs: the B-spline record of
// an arc (the road of ZKGArc3dToGBspCurve3d) lies on OpenCASCADE's ellipse over the arc's own
// parameter range, runs with it, and has its length.
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Elips.hxx>
#include <gp_Pnt.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "heap_fixture.h"
#include "numeric/constants.h"
#include "spacekit.h"

namespace {

using numeric::kTwoPi;

// Draws arcs from fixed seeds, rebuilds them as trimmed OpenCASCADE ellipses and compares the two.
// RandomArc supplies the arc and OcctArc its counterpart, with the same frame and angles, so
// angles on one side can be held against parameters on the other. The first test converts the arc
// to a B-spline, projects its points back onto the ellipse and compares lengths; the second checks
// that the range box holds points sampled from the OpenCASCADE arc.
class SpacekitCrosscheck : public HeapCheckedTest {};

// A random arc: centre, normal and a major axis perpendicular to it, ratio and angles.
GArc RandomArc(std::mt19937& gen)
{
    // A ratio of at most 1 keeps the minor radius no larger than the major, which gp_Elips
    // requires, and the lower bound 0.2 keeps the ellipse from collapsing to a segment.
    std::uniform_real_distribution<double> coord(-10.0, 10.0), ratio(0.2, 1.0), angle(0.0, kTwoPi), len(0.5, 5.0);
    GArc a{};
    a.center = BuildPosition(coord(gen), coord(gen), coord(gen));
    a.normal = BuildUnitVector(coord(gen), coord(gen), coord(gen));
    const tagGVector any = BuildVector(coord(gen), coord(gen), coord(gen));
    // The part of `any` perpendicular to the normal, scaled to a random length.
    const double d = any.x * a.normal.x + any.y * a.normal.y + any.z * a.normal.z;
    const tagGUnitVector x = BuildUnitVector(any.x - d * a.normal.x, any.y - d * a.normal.y, any.z - d * a.normal.z);
    const double r = len(gen);
    a.majorAxis = BuildVector(r * x.x, r * x.y, r * x.z);
    a.minorMajorRatio = ratio(gen);
    // The two angles are drawn independently, so the end may be below the start; such an arc runs
    // on through the zero angle.
    a.startAngle = angle(gen);
    a.endAngle = angle(gen);
    return a;
}

Handle(Geom_TrimmedCurve) OcctArc(const GArc& a)
{
    const double major = a.majorAxis.GetLength();
    const gp_Ax2 frame(gp_Pnt(a.center.x, a.center.y, a.center.z), gp_Dir(a.normal.x, a.normal.y, a.normal.z),
                       gp_Dir(a.majorAxis.x, a.majorAxis.y, a.majorAxis.z));
    Handle(Geom_Ellipse) e = new Geom_Ellipse(gp_Elips(frame, major, major * a.minorMajorRatio));
    double end = a.endAngle;
    // With start 5.0 and end 1.0 the end becomes about 7.283, a sweep of 2.283. Equal angles give
    // a whole turn.
    if (end <= a.startAngle)
        end += kTwoPi;
    return new Geom_TrimmedCurve(e, a.startAngle, end);
}

TEST_F(SpacekitCrosscheck, ArcBSplineLiesOnOpenCascadesEllipse)
{
    std::mt19937 gen(20261226);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        const GArc arc = RandomArc(gen);
        // Skips both a sliver, with the end just above the start, and an almost whole turn, with
        // the end just below it.
        if (std::fabs(arc.endAngle - arc.startAngle) < 1e-3)
            continue;
        SCOPED_TRACE(::testing::Message()
                     << "normal (" << arc.normal.x << ", " << arc.normal.y << ", " << arc.normal.z << ") major ("
                     << arc.majorAxis.x << ", " << arc.majorAxis.y << ", " << arc.majorAxis.z << ") ratio "
                     << arc.minorMajorRatio << " angles " << arc.startAngle << " " << arc.endAngle);
        GBspCurve bsp{};
        long st = -1;
        ZKGArc3dToGBspCurve3d(&arc, &bsp, &st);
        ASSERT_EQ(st, ZK_OK);
        Handle(Geom_TrimmedCurve) occ = OcctArc(arc);
        // Projecting onto the whole ellipse lets a point outside the arc still find its foot, so
        // the sweep check below can catch it.
        Handle(Geom_Curve) whole = occ->BasisCurve();
        GTypedCurve tc{};
        tc.type = GEOM_BSPCURVE;
        tc.pRecord = &bsp;
        // The curve's domain runs from knot order-1 to knot numPoles: with order 3 and 5 poles,
        // from index 2 to index 5 of 8 knots.
        const double u0 = bsp.pKnots[bsp.order - 1], u1 = bsp.pKnots[bsp.numPoles];
        const double sweep = occ->LastParameter() - occ->FirstParameter();
        double previous = -1e-9;
        for (int i = 0; i <= 16; ++i) {
            const double u = u0 + (u1 - u0) * i / 16.0;
            tagGPosition p{};
            tagGUnitVector t{};
            ZKGTypedCurvePtTan(&tc, u, &p, &t, &st);
            ASSERT_EQ(st, ZK_OK);
            // On OpenCASCADE's whole ellipse, at an angle inside the arc, met in the arc's order.
            GeomAPI_ProjectPointOnCurve proj(gp_Pnt(p.x, p.y, p.z), whole);
            ASSERT_GE(proj.NbPoints(), 1);
            EXPECT_LT(proj.LowerDistance(), 1e-9);
            // Start 5.0 and foot 1.0 give -4.0, then about 2.283 after adding a turn. A value
            // between -1e-9 and 0 is round-off at the start point and must stay, or it would jump
            // to nearly a whole turn and exceed the sweep.
            double along = std::fmod(proj.LowerDistanceParameter() - arc.startAngle, kTwoPi);
            if (along < -1e-9)
                along += kTwoPi;
            if (i == 16 && along < 1e-9)
                along = kTwoPi;  // the end of a whole turn
            EXPECT_LE(along, sweep + 1e-9);
            EXPECT_GE(along, previous - 1e-9);
            previous = along;
        }
        double ours = 0;
        ZKTypedCurveLength(&tc, &ours, &st);
        ASSERT_EQ(st, ZK_OK);
        GeomAdaptor_Curve adaptor(occ);
        EXPECT_NEAR(ours, GCPnts_AbscissaPoint::Length(adaptor, 1e-12), 1e-8 * (1.0 + ours));
        // The typed curve only points at this record, so the evaluation and length calls have to
        // come before the release.
        ZKGBspCurveFreeMem(&bsp, &st);
    }
}

TEST_F(SpacekitCrosscheck, EllipseRangeBoxHoldsOpenCascadesPoints)
{
    std::mt19937 gen(7);
    for (int trial = 0; trial < 100; ++trial) {
        SCOPED_TRACE(trial);
        GArc arc = RandomArc(gen);
        tagGBox box{};
        long st = -1;
        ZKArcRangeBox(&arc, &box, &st);
        ASSERT_EQ(st, ZK_OK);
        Handle(Geom_TrimmedCurve) occ = OcctArc(arc);
        for (int i = 0; i <= 400; ++i) {
            const double w = occ->FirstParameter() + (occ->LastParameter() - occ->FirstParameter()) * i / 400.0;
            const gp_Pnt p = occ->Value(w);
            EXPECT_GE(p.X(), box.low.x - 1e-9);
            EXPECT_GE(p.Y(), box.low.y - 1e-9);
            EXPECT_GE(p.Z(), box.low.z - 1e-9);
            EXPECT_LE(p.X(), box.high.x + 1e-9);
            EXPECT_LE(p.Y(), box.high.y + 1e-9);
            EXPECT_LE(p.Z(), box.high.z + 1e-9);
        }
    }
}

}  // namespace
