// Swept surfaces: every point of a built surface satisfies the implicit equation of the
// surface it stands for; ruled surfaces join corresponding points; bad input is refused.
#include "heap_fixture.h"
#include "surface_test_support.h"

#include <functional>

using namespace surftest;

namespace {

// Distance from the z axis, about which the tori and most of the revolved shapes here turn.
double Rho(const double* p)
{
    return std::hypot(p[0], p[1]);
}

// Pairs a way to build a surface with an equation that is zero on it. Building is deferred to the
// loop, so a failure there is reported under the name of its case.
struct ImplicitCase {
    const char* why;
    std::function<Surface()> build;
    std::function<double(const double*)> residual;  // 0 on the surface
};

class SurfaceBuildTest : public HeapCheckedTest {};

TEST_F(SurfaceBuildTest, BuiltSurfacesSatisfyTheirImplicitEquations)
{
    const double R = 2.0, r = 0.75;
    const ImplicitCase cases[] = {
        {"sphere from a revolved meridian",
         [] {
             return Sphere(P3{1, -2, 3}, 2.5);
         },
         [](const double* p) {
             return std::sqrt((p[0] - 1) * (p[0] - 1) + (p[1] + 2) * (p[1] + 2) + (p[2] - 3) * (p[2] - 3)) - 2.5;
         }},
        {"cylinder as an extruded circle",
         [] {
             Curve c = Arc(P3{0, 0, 0}, P3{1.5, 0, 0}, P3{0, 1.5, 0}, 0, 2 * kPi);
             // The circle is moved from z = 0 to z = 4. The residual adds 1 outside that height,
             // since the radius alone could not show an extrusion that went too far.
             return Extrude(c.c, P3{0, 0, 4});
         },
         [](const double* p) { return Rho(p) - 1.5 + (p[2] < -1e-12 || p[2] > 4 + 1e-12 ? 1.0 : 0.0); }},
        {"cylinder as a revolved line",
         [] {
             Curve l = Line(P3{1.5, 0, -1}, P3{1.5, 0, 2});
             return Revolve(l.c, P3{0, 0, 0}, P3{0, 0, 1}, 1, 0, 0);
         },
         [](const double* p) { return Rho(p) - 1.5; }},
        {"cone as a revolved slanted line",
         [] {
             // The radius falls from 3 at z = 0 to 1 at z = 4, which is the 3 - 0.5 * z of the
             // residual.
             Curve l = Line(P3{3, 0, 0}, P3{1, 0, 4});
             return Revolve(l.c, P3{0, 0, 0}, P3{0, 0, 1}, 1, 0, 0);
         },
         [](const double* p) { return Rho(p) - (3.0 - 0.5 * p[2]); }},
        {"ring torus, r < R", [=] { return Torus(R, r); },
         [=](const double* p) { return std::hypot(Rho(p) - R, p[2]) - r; }},
        {"horn torus, r = R", [=] { return Torus(R, R); },
         [=](const double* p) { return std::hypot(Rho(p) - R, p[2]) - R; }},
        {"spindle torus, r > R, outer arc", [] { return Torus(1.0, 1.6, true); },
         [](const double* p) { return std::hypot(Rho(p) - 1.0, p[2]) - 1.6; }},
        {"spindle torus, r > R, inner arc (lemon)", [] { return Torus(1.0, 1.6, false); },
         [](const double* p) { return std::hypot(Rho(p) + 1.0, p[2]) - 1.6; }},
        {"quarter-turn cylinder from 30 degrees",
         [] {
             Curve l = Line(P3{2, 0, 0}, P3{2, 0, 1});
             // The last two arguments are the start angle and the sweep, not start and end: 30 and
             // 90 cover 30 to 120 degrees, the pi / 6 to 2 * pi / 3 tested below.
             return Revolve(l.c, P3{0, 0, 0}, P3{0, 0, 1}, 0, 30, 90);
         },
         [](const double* p) {
             const double a = std::atan2(p[1], p[0]);
             const bool inside = a >= kPi / 6 - 1e-9 && a <= 2 * kPi / 3 + 1e-9;
             // A point at the right radius but outside the sector gets a residual of 1, so a wrong
             // start or sweep cannot pass.
             return Rho(p) - 2.0 + (inside ? 0.0 : 1.0);
         }},
        {"negative sweep turns clockwise",
         [] {
             Curve l = Line(P3{2, 0, 0}, P3{2, 0, 1});
             return Revolve(l.c, P3{0, 0, 0}, P3{0, 0, 1}, 0, 0, -90);
         },
         [](const double* p) {
             const double a = std::atan2(p[1], p[0]);
             // The quarter turn must lie between 0 and -90 degrees; a sweep that ignored the sign
             // would land at positive angles.
             const bool inside = a <= 1e-9 && a >= -kPi / 2 - 1e-9;
             return Rho(p) - 2.0 + (inside ? 0.0 : 1.0);
         }},
        {"cylinder about a slanted axis off the origin",
         [] {
             // The offset (o, -o, 0) is perpendicular to the axis direction (1, 1, 1) and has
             // length o * sqrt(2) = 1.5, the radius. The profile then runs along (2, 2, 2),
             // parallel to the axis.
             const double o = 1.5 / std::sqrt(2.0);
             Curve l = Line(P3{1 + o, -o, 0}, P3{3 + o, 2 - o, 2});
             return Revolve(l.c, P3{1, 0, 0}, P3{2, 1, 1}, 1, 0, 0);
         },
         [](const double* p) {
             const double e[3] = {p[0] - 1, p[1], p[2]};
             // The sum over 3 is the share of e along (1, 1, 1), whose squared length is 3. Taking
             // it off each coordinate leaves the part perpendicular to the axis.
             const double t = (e[0] + e[1] + e[2]) / 3.0;
             const double d[3] = {e[0] - t, e[1] - t, e[2] - t};
             return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) - 1.5;
         }},
    };
    for (const ImplicitCase& c : cases) {
        SCOPED_TRACE(c.why);
        Surface s = c.build();
        // Stops here when building failed, because the grid below would evaluate a null surface.
        ASSERT_NE(s.s, nullptr);
        // Only the largest deviation is kept, so a wrong surface gives one message and not one for
        // each grid point.
        double worst = 0.0;
        OnGrid(s.s, 23, [&](const double* p, double, double) { worst = std::max(worst, std::fabs(c.residual(p))); });
        EXPECT_LT(worst, 1e-12 * 10);
    }
}

TEST_F(SurfaceBuildTest, RevolutionStartsAtTheProfileAndEndsAtTheSweep)
{
    Curve l = Line(P3{2, 0, 0}, P3{2, 0, 1});
    Surface s = Revolve(l.c, P3{0, 0, 0}, P3{0, 0, 1}, 0, 0, 135);
    double p[3];
    long rc = 0;
    // At the low corner of both ranges the surface must reproduce the first profile point (2, 0,
    // 0).
    BSSurfaceEval(s.s, 0.0, 0.0, 0, p, &rc);
    EXPECT_NEAR(p[0], 2.0, 1e-14);
    EXPECT_NEAR(p[1], 0.0, 1e-14);
    // The far corner is the end of the profile turned through the whole sweep, so the angle shows
    // the 135 degrees and z the end of the line.
    BSSurfaceEval(s.s, 1.0, 1.0, 0, p, &rc);
    EXPECT_NEAR(std::atan2(p[1], p[0]), 135 * kPi / 180, 1e-13);
    EXPECT_NEAR(p[2], 1.0, 1e-14);
    // A partial turn stays open in v. The full turn below is flagged closed by the construction
    // itself, with no separate closure call.
    EXPECT_EQ(s.s->vClosed, 0);
    Surface full = Revolve(l.c, P3{0, 0, 0}, P3{0, 0, 1}, 1, 0, 0);
    EXPECT_EQ(full.s->vClosed, 1);
    EXPECT_EQ(full.s->uClosed, 0);
}

TEST_F(SurfaceBuildTest, ExtrusionRowsAreTheCurveAndItsTranslate)
{
    // Unequal weights make the curve rational, so the test also shows that the translation
    // respects weighted poles: adding the vector without the weight would shift the top row
    // wrongly.
    Curve c = Spline(4, {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0, 0}, {4, 1, 0}}, {1, 2, 0.5, 1, 1});
    Surface s = Extrude(c.c, P3{0.5, 0, 3});
    for (double u : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        double a[3], b[3], top[3];
        long rc = 0;
        BSCurveEvalDerivs(c.c, u, 0, a, &rc);
        // The row at v = 0 must be the curve itself and the row at v = 1 the curve moved by (0.5,
        // 0, 3), both at the same u as the curve.
        BSSurfaceEval(s.s, u, 0.0, 0, b, &rc);
        EXPECT_LT(Dist(a, b), 1e-14);
        BSSurfaceEval(s.s, u, 1.0, 0, top, &rc);
        const double want[3] = {a[0] + 0.5, a[1], a[2] + 3};
        EXPECT_LT(Dist(top, want), 1e-13);
    }
}

TEST_F(SurfaceBuildTest, RuledSurfaceJoinsCurvesAtEqualNormalisedParameters)
{
    struct Case {
        const char* why;
        Curve a, b;
    };
    Case cases[] = {
        {"two lines of different ranges", Line(P3{0, 0, 0}, P3{4, 0, 0}), Line(P3{0, 1, 2}, P3{5, 1, 2})},
        {"a line and a rational arc (orders and knots differ)", Line(P3{-1, 0, 0}, P3{1, 0, 0}),
         Arc(P3{0, 0, 1}, P3{-1, 0, 0}, P3{0, 1, 0}, 0, kPi)},
        {"two cubics of different knots", Spline(4, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}}),
         Spline(3, {{0, 0, 3}, {2, 2, 3}, {4, 0, 3}, {5, 1, 3}})},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.why);
        ZDLbsp_surface* s = nullptr;
        long rc = 0;
        // One shape has room for all cases: order up to 4, 40 poles for merged knots, and weights
        // in case one of the curves is rational.
        BSAllocSurface(4, 2, 40, 2, 1, 0, &s, &rc);
        Surface owner(s);
        BSRuledSurface(&rc, c.a.c, c.b.c, s);
        ASSERT_EQ(rc, BSSUCC);
        // Whatever the two curves are, v is linear between exactly two rows.
        EXPECT_EQ(s->vOrder, 2);
        EXPECT_EQ(s->vNumPoles, 2);
        auto curveAt = [](const ZDLbsp_curve* k, double f, double* out) {
            // The valid range runs from knot order - 1 to knot numPoles; for order 4 and 5 poles
            // these are knots 3 and 5. Mapping a share of it lets curves with different ranges be
            // compared at the same f.
            const double a = k->knots[k->order - 1], b = k->knots[k->numPoles];
            long r = 0;
            BSCurveEvalDerivs(k, a + (b - a) * f, 0, out, &r);
        };
        for (double f : {0.0, 0.1, 0.37, 0.5, 0.81, 1.0}) {
            double pa[3], pb[3], s0[3], s1[3], sm[3];
            curveAt(c.a.c, f, pa);
            curveAt(c.b.c, f, pb);
            BSSurfaceEval(s, f, 0.0, 0, s0, &rc);
            BSSurfaceEval(s, f, 1.0, 0, s1, &rc);
            BSSurfaceEval(s, f, 0.25, 0, sm, &rc);
            EXPECT_LT(Dist(s0, pa), 1e-12);
            EXPECT_LT(Dist(s1, pb), 1e-12);
            // A quarter of the way along the ruling gives three parts of the first curve and one
            // of the second.
            const double q[3] = {0.75 * pa[0] + 0.25 * pb[0], 0.75 * pa[1] + 0.25 * pb[1], 0.75 * pa[2] + 0.25 * pb[2]};
            // Unequal weights shift a point along its ruling, so the plain 3 to 1 blend is
            // expected only when both curves are non-rational. The end rows are checked in all
            // cases.
            if (!c.a.c->rational && !c.b.c->rational) {
                EXPECT_LT(Dist(sm, q), 1e-12) << "a ruling is a straight segment";
            }
        }
    }
}

TEST_F(SurfaceBuildTest, BadInputIsRefused)
{
    Curve l = Line(P3{1, 0, 0}, P3{1, 0, 1});
    ZDLbsp_surface* s = nullptr;
    long rc = 0;
    // Exactly the room for this line turned through a full circle, so the refusals below are not
    // about space unless a case brings its own surface.
    BSAllocSurface(2, 3, 2, 7, 1, 0, &s, &rc);
    Surface owner(s);
    const double a0[3] = {0, 0, 0}, a1[3] = {0, 0, 1};
    struct Case {
        const char* why;
        long expected;
        std::function<long()> call;
    };
    const Case cases[] = {
        {"coincident axis points", BSDEGENERATE,
         [&] {
             long r = 0;
             // The same point given twice leaves the axis without a direction.
             BSRevolvedSurface(&r, a0, a0, l.c, 1, 0, 0, s);
             return r;
         }},
        {"a sweep of nothing is not a whole turn", BSINARG,
         [&] {
             long r = 0;
             // The whole-turn flag is 0 here, so a sweep that is zero but for rounding must be
             // refused and not be taken for a full turn.
             BSRevolvedSurface(&r, a0, a1, l.c, 0, 0, 1e-14, s);
             return r;
         }},
        {"a sweep beyond a turn", BSINARG,
         [&] {
             long r = 0;
             // The sweep is in degrees, so 400 is more than one turn.
             BSRevolvedSurface(&r, a0, a1, l.c, 0, 0, 400, s);
             return r;
         }},
        {"null curve", BSINARG,
         [&] {
             long r = 0;
             BSRevolvedSurface(&r, a0, a1, nullptr, 1, 0, 0, s);
             return r;
         }},
        {"too small a surface for the circle", BSNOROOM,
         [&] {
             ZDLbsp_surface* small = nullptr;
             long r = 0;
             // Three poles in v could carry a short arc, but the whole circle needs more.
             BSAllocSurface(2, 3, 2, 3, 1, 0, &small, &r);
             BSRevolvedSurface(&r, a0, a1, l.c, 1, 0, 0, small);
             // The free reports into a variable of its own, or its success would replace the
             // status that the case returns.
             long ignored = 0;
             BSFreeSurface(&ignored, small);
             return r;
         }},
        {"extrusion by a zero vector", BSDEGENERATE,
         [&] {
             long r = 0;
             BSProjectedSurface(&r, l.c, a0, a0, s);
             return r;
         }},
        {"ruled surface without a second curve", BSINARG,
         [&] {
             long r = 0;
             BSRuledSurface(&r, l.c, nullptr, s);
             return r;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.call(), c.expected);
    }
}

}  // namespace
