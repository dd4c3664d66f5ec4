// The planar B-spline layer against OpenCASCADE on seeded random curves: evaluation and unit
// tangents, offsets (against the exact offset curve) and arc lengths.
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_OffsetCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "curve_distance_oracle.h"
#include "planekit.h"

namespace {

// A random clamped planar curve kept in caller arrays.
struct Random2d {
    std::vector<tagGPosition2d> poles;
    std::vector<double> knots, weights;
    // Holds raw pointers into the three vectors above. They must not be resized once the
    // constructor is done, and the record of a copied Random2d would still point at the arrays of
    // the original.
    GBspCurve2d rec{};

    // Draws the poles first and the knots after them from one generator, then points the record at
    // the finished arrays. numPoles must be at least order, or the knot count no longer fits.
    Random2d(unsigned seed, int order, int numPoles, bool rational)
    {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> coord(-5.0, 5.0), w(0.5, 2.0), gap(0.2, 1.5);
        double x = -6.0;
        for (int i = 0; i < numPoles; ++i) {
            // Each step in x is between 0.7 and 2.0, so the poles run from left to right and no
            // two coincide.
            x += gap(gen) + 0.5;
            poles.push_back(tagGPosition2d{x, coord(gen)});
            weights.push_back(rational ? w(gen) : 1.0);
        }
        double k = 0.0;
        for (int i = 0; i < order; ++i)
            knots.push_back(0.0);
        // Interior knots are at least 0.2 apart and so all simple. With order 4 and 6 poles the
        // list has 4 + 2 + 4 = 10 knots, that is poles + order.
        for (int i = 0; i < numPoles - order; ++i)
            knots.push_back(k += gap(gen));
        k += gap(gen);
        for (int i = 0; i < order; ++i)
            knots.push_back(k);
        rec.pPoles = poles.data();
        rec.pKnots = knots.data();
        // ToOcct goes by this pointer and not by the rational flag, so it must be null for a curve
        // without weights.
        rec.pWeights = rational ? weights.data() : nullptr;
        rec.rational = rational ? 1 : 0;
        rec.numPoles = static_cast<std::uint32_t>(numPoles);
        rec.numKnots = static_cast<std::uint32_t>(knots.size());
        rec.order = static_cast<unsigned char>(order);
        rec.length = -1.0;
    }

    Handle(Geom_BSplineCurve) Occt() const { return ToOcct(rec); }

    // Takes any record, not just that of a Random2d, so a curve built by hand can be converted
    // too. The result lies in the plane z = 0.
    static Handle(Geom_BSplineCurve) ToOcct(const GBspCurve2d& c)
    {
        std::vector<double> distinct;
        std::vector<int> mults;
        for (std::uint32_t i = 0; i < c.numKnots; ++i) {
            // Repeated knots are merged by exact comparison with the last distinct value, so the
            // list must be in order: 0, 0, 0, 0, 0.5, 1, 1, 1, 1 gives multiplicities 4, 1, 4.
            if (!distinct.empty() && c.pKnots[i] == distinct.back()) {
                ++mults.back();
            } else {
                distinct.push_back(c.pKnots[i]);
                mults.push_back(1);
            }
        }
        TColgp_Array1OfPnt p(1, static_cast<int>(c.numPoles));
        TColStd_Array1OfReal w(1, static_cast<int>(c.numPoles));
        for (std::uint32_t i = 0; i < c.numPoles; ++i) {
            // The poles are passed on undivided: in these records they are plain points, with the
            // weights kept apart.
            p.SetValue(static_cast<int>(i) + 1, gp_Pnt(c.pPoles[i].x, c.pPoles[i].y, 0.0));
            w.SetValue(static_cast<int>(i) + 1, c.pWeights != nullptr ? c.pWeights[i] : 1.0);
        }
        TColStd_Array1OfReal k(1, static_cast<int>(distinct.size()));
        TColStd_Array1OfInteger m(1, static_cast<int>(distinct.size()));
        for (std::size_t i = 0; i < distinct.size(); ++i) {
            k.SetValue(static_cast<int>(i) + 1, distinct[i]);
            m.SetValue(static_cast<int>(i) + 1, mults[i]);
        }
        if (c.pWeights != nullptr)
            return new Geom_BSplineCurve(p, w, k, m, c.order - 1);
        return new Geom_BSplineCurve(p, k, m, c.order - 1);
    }
};

TEST(PlanekitCrossCheck, PositionsAndUnitTangents)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        // Orders run from 2 to 5. Even seeds are rational and have order 2 or 4, odd seeds are
        // plain and have order 3 or 5.
        Random2d c(seed, 2 + static_cast<int>(seed % 4), 8, seed % 2 == 0);
        Handle(Geom_BSplineCurve) o = c.Occt();
        GTypedCurve2d tc{&c.rec, GEOM_BSPCURVE2D};
        const double u0 = c.knots.front(), u1 = c.knots.back();
        for (int i = 0; i <= 50; ++i) {
            const double u = u0 + (u1 - u0) * i / 50.0;
            gp_Pnt p;
            gp_Vec d;
            o->D1(u, p, d);
            tagGPosition2d q{};
            tagGVector2d t{};
            long st = 0;
            ZKGBspCurveGetPositionFromParameter2d(&c.rec, u, &q, &st);
            ASSERT_EQ(st, ZK_OK);
            // The margin is relative for large coordinates and turns absolute near zero, where a
            // purely relative one would vanish.
            EXPECT_NEAR(q.x, p.X(), 1e-10 * (1 + std::fabs(p.X())));
            EXPECT_NEAR(q.y, p.Y(), 1e-10 * (1 + std::fabs(p.Y())));
            // Where the derivative all but vanishes there is no direction to compare, and the
            // division below would blow up.
            if (d.Magnitude() < 1e-9)
                continue;
            ZKTCvTanVec2d(&tc, u, &t, &st);
            ASSERT_EQ(st, ZK_OK);
            EXPECT_NEAR(t.x, d.X() / d.Magnitude(), 1e-9) << "seed " << seed << " u " << u;
            EXPECT_NEAR(t.y, d.Y() / d.Magnitude(), 1e-9) << "seed " << seed << " u " << u;
        }
    }
}

TEST(PlanekitCrossCheck, ArcLength)
{
    for (unsigned seed = 30; seed < 40; ++seed) {
        // Even seeds give order 3 and odd ones order 4; seeds 30, 33, 36 and 39 are rational.
        Random2d c(seed, 3 + static_cast<int>(seed % 2), 7, seed % 3 == 0);
        GeomAdaptor_Curve a(c.Occt());
        // The peer integrates to a much finer tolerance than the 1e-8 allowed below, so its own
        // error hardly counts.
        const double want = GCPnts_AbscissaPoint::Length(a, 1e-12);
        GTypedCurve2d tc{&c.rec, GEOM_BSPCURVE2D};
        double l = 0.0;
        long st = 0;
        ZKTypedCurveLength2d(&tc, &l, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_NEAR(l, want, 1e-8 * want) << "seed " << seed;
    }
}

// Samples of our offset lie on OpenCASCADE's exact offset curve within the fit tolerance.
TEST(PlanekitCrossCheck, OffsetFollowsTheExactOffset)
{
    int compared = 0;
    for (unsigned seed = 50; seed < 60; ++seed) {
        Random2d c(seed, 4, 6, false);
        const double dist = 0.1;
        // A side point to the left of the curve at its middle.
        const double um = 0.5 * (c.knots.front() + c.knots.back());
        gp_Pnt pm;
        gp_Vec dm;
        c.Occt()->D1(um, pm, dm);
        dm.Normalize();
        // Turns the unit tangent a quarter to the left and goes half the offset distance that way.
        // At (2, 3) with tangent (1, 0) the side point is (2, 3.05).
        const tagGPosition2d side{pm.X() - 0.5 * dist * dm.Y(), pm.Y() + 0.5 * dist * dm.X()};
        GBspCurve2d off{};
        long st = 0;
        ZKGBspCurveOffset2d(&c.rec, dist, &side, 0, &off, &st);
        if (st != ZK_OK)
            continue;  // loops cut out change the answer; those curves are not compared
        // OpenCASCADE's offset runs to the right of the tangent seen from +z for positive values.
        Handle(Geom_OffsetCurve) exact = new Geom_OffsetCurve(c.Occt(), -dist, gp_Dir(0, 0, 1));
        // A B-spline is defined from knot order - 1 to knot numPoles: with order 4 and 10 poles,
        // from index 3 to index 10. Sampling by these indices does not depend on how the end knots
        // are repeated.
        const double v0 = off.pKnots[off.order - 1], v1 = off.pKnots[off.numPoles];
        for (int i = 1; i < 40; ++i) {
            tagGPosition2d q{};
            ZKGBspCurveGetPositionFromParameter2d(&off, v0 + (v1 - v0) * i / 40.0, &q, &st);
            GeomAPI_ProjectPointOnCurve proj(gp_Pnt(q.x, q.y, 0.0), exact);
            // No perpendicular foot means nothing to measure; the sample is dropped and not
            // counted in compared.
            if (proj.NbPoints() == 0)
                continue;
            EXPECT_LT(proj.LowerDistance(), 2e-3) << "seed " << seed << " sample " << i;
            ++compared;
        }
        // The offset's arrays come from the library and are released for each curve before off
        // goes out of scope.
        ZKGBspCurveFreeMem2d(&off, &st);
    }
    // A curve gives at most 39 samples, so at least three of the ten must have been offset. This
    // keeps the test from passing when nearly all are skipped.
    EXPECT_GE(compared, 100) << "most curves take part";
}

TEST(PlanekitCrossCheck, WideWeightOffsetsLieOnTheExactOffset)
{
    // A cubic wave whose weights alternate w and 1/w: its trimmed offset (loops cut) is part of
    // OpenCASCADE's exact, untrimmed offset curve, so every point of ours lies on it.
    int compared = 0;
    for (double w : {1e-3, 1e-2, 1e-1}) {
        for (double sy : {5.0, -5.0}) {
            SCOPED_TRACE(::testing::Message() << "weights " << w << ", side y " << sy);
            std::vector<tagGPosition2d> poles;
            std::vector<double> weights, knots;
            for (int i = 0; i < 10; ++i) {
                poles.push_back(tagGPosition2d{4.0 * i / 9.0, std::sin(1.1 * i)});
                // Neighbouring weights differ by a factor of 1/w squared, a million for w = 1e-3,
                // which pulls the curve hard towards every second pole.
                weights.push_back(i % 2 == 0 ? w : 1.0 / w);
            }
            for (int i = 0; i < 14; ++i)
                knots.push_back(i < 4 ? 0.0 : (i >= 10 ? 1.0 : (i - 3) / 7.0));
            GBspCurve2d c{};
            c.pPoles = poles.data();
            c.pWeights = weights.data();
            c.pKnots = knots.data();
            c.rational = 1;
            c.numPoles = 10;
            c.numKnots = 14;
            c.order = 4;
            c.length = -1.0;
            c.form = FORM_UNKNOWN;
            c.scope = PLANAR;
            const tagGPosition2d side{2.0, sy};
            const double dist = 0.1;
            GBspCurve2d off{};
            long st = 0;
            // The fourth argument is 1 here, against 0 in the test before, and success is
            // required, so no curve is left out.
            ZKGBspCurveOffset2d(&c, dist, &side, 1, &off, &st);
            ASSERT_EQ(st, ZK_OK);
            // Above the wave is its left for OpenCASCADE, which offsets to the right for
            // positive values.
            Handle(Geom_OffsetCurve) exact =
                new Geom_OffsetCurve(Random2d::ToOcct(c), sy > 0 ? -dist : dist, gp_Dir(0, 0, 1));
            // Where the peer's projection disagrees, a fine polyline of its exact offset decides
            // (the projection can miss the foot where the base all but stops).
            const testsupport::CurveDistanceOracle dense(
                [&exact](double t, double* p, double* d) {
                    // Hands the oracle the position and first derivative of the exact offset. The
                    // lambda refers to exact, which must live as long as dense does.
                    gp_Pnt x;
                    gp_Vec v;
                    exact->D1(t, x, v);
                    p[0] = x.X();
                    p[1] = x.Y();
                    d[0] = v.X();
                    d[1] = v.Y();
                },
                exact->FirstParameter(), exact->LastParameter(), 1e-3);
            const double v0 = off.pKnots[off.order - 1], v1 = off.pKnots[off.numPoles];
            for (int i = 0; i <= 200; ++i) {
                tagGPosition2d q{};
                ZKGBspCurveGetPositionFromParameter2d(&off, v0 + (v1 - v0) * i / 200.0, &q, &st);
                GeomAPI_ProjectPointOnCurve proj(gp_Pnt(q.x, q.y, 0.0), exact);
                // With no foot found the peer's value is infinite, and fmin then leaves the
                // decision to the dense polyline.
                const double peer = proj.NbPoints() > 0 ? proj.LowerDistance() : INFINITY;
                EXPECT_LT(std::fmin(peer, dense.distance(q.x, q.y)), 2e-3) << "sample " << i;
                ++compared;
            }
            ZKGBspCurveFreeMem2d(&off, &st);
        }
    }
    // Three weights times two sides make six offsets with 201 samples each, and none may be
    // skipped.
    EXPECT_EQ(compared, 6 * 201);
}

}  // namespace
