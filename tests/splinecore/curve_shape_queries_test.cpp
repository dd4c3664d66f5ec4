// The parameter of a point, the line test, the turning parameters, the flags after a
// projection and the crossings of a curve with a plane.
#include <cmath>
#include <random>
#include <vector>

#include "eval_curves.h"
#include "heap_fixture.h"

using namespace evaltest;

namespace {

class ShapeQueries : public HeapCheckedTest {};

double Along(const ZDLbsp_curve* c, double u, const double* n, const double* p0)
{
    double q[3];
    point(c, u, q);
    return (q[0] - p0[0]) * n[0] + (q[1] - p0[1]) * n[1] + (q[2] - p0[2]) * n[2];
}

TEST_F(ShapeQueries, PointParamFindsPointsOnTheCurveAndRefusesOthers)
{
    std::mt19937 rng(7);
    Curve c = randomCurve(rng, 4, 8, true);
    for (double u : {0.0, 0.13, 0.5, 0.91, 1.0}) {
        double q[3];
        ASSERT_TRUE(point(c.get(), u, q));
        double found = -1.0;
        int16_t ok = 0;
        long rc = -7;
        BSCurvePointParam(&rc, c.get(), q, &found, &ok);
        ASSERT_EQ(rc, BSSUCC);
        EXPECT_EQ(ok, 1) << u;
        double back[3];
        point(c.get(), found, back);
        EXPECT_LT(dist(back, q), 1e-7) << u;
    }
    const double off[3] = {100, 100, 100};
    double u = 0;
    int16_t ok = 1;
    long rc = -7;
    BSCurvePointParam(&rc, c.get(), off, &u, &ok);
    EXPECT_EQ(rc, BSSUCC);
    EXPECT_EQ(ok, 0);
    BSCurvePointParam(&rc, nullptr, off, &u, &ok);
    EXPECT_EQ(rc, BSINARG);
}

TEST_F(ShapeQueries, LineTestGivesTheCoveredStretch)
{
    struct Case {
        std::vector<double> xyz;
        int16_t line;
        double p1[3], p2[3];
        const char* why;
    };
    const Case cases[] = {
        {{0, 0, 0, 1, 1, 1, 3, 3, 3}, 1, {0, 0, 0}, {3, 3, 3}, "poles along one line"},
        {{0, 0, 0, 4, 0, 0, 1, 0, 0}, 1, {0, 0, 0}, {4, 0, 0}, "runs out and back: the stretch, not the ends"},
        {{0, 0, 0, 1, 0, 0, 1, 1, 0}, 0, {0, 0, 0}, {0, 0, 0}, "a corner"},
        {{2, 2, 2, 2, 2, 2}, 1, {2, 2, 2}, {2, 2, 2}, "all poles on one point"},
    };
    for (const Case& k : cases) {
        Curve c = polygon(k.xyz);
        int16_t isLine = -1;
        double a[3] = {9, 9, 9}, b[3] = {9, 9, 9};
        long rc = -7;
        BSCurveIsLine(c.get(), &isLine, a, b, &rc);
        ASSERT_EQ(rc, BSSUCC) << k.why;
        EXPECT_EQ(isLine, k.line) << k.why;
        if (k.line == 1) {
            EXPECT_LT(dist(a, k.p1), 1e-9) << k.why;
            EXPECT_LT(dist(b, k.p2), 1e-9) << k.why;
        }
    }
}

TEST_F(ShapeQueries, LineTestOfAQuadraticThatTurnsBack)
{
    // Quadratic with poles 0, 2, 0 on the x axis turns at x = 1, not at its middle pole.
    Curve c(3, 3, false);
    setPole(c.get(), 0, 0, 0, 0);
    setPole(c.get(), 1, 2, 0, 0);
    setPole(c.get(), 2, 0, 0, 0);
    const double k[6] = {0, 0, 0, 1, 1, 1};
    std::copy(k, k + 6, c->knots);
    int16_t isLine = 0;
    double a[3], b[3];
    long rc = -7;
    BSCurveIsLine(c.get(), &isLine, a, b, &rc);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(isLine, 1);
    EXPECT_NEAR(a[0], 0.0, 1e-12);
    EXPECT_NEAR(b[0], 1.0, 1e-9);
}

TEST_F(ShapeQueries, ExtremaParamsOfACircleAreItsQuarterPoints)
{
    Curve c = circle(2.0);
    double params[16];
    long count = 16;
    long rc = -7;
    BSCurveExtremaParams(c.get(), &count, params, &rc);
    ASSERT_EQ(rc, BSSUCC);
    // Inside the domain the circle turns in y at 0.25 and 0.75 and in x at 0.5 (0 and 1 are
    // its ends).
    ASSERT_EQ(count, 3);
    const double want[3] = {0.25, 0.5, 0.75};
    for (int i = 0; i < 3; ++i) {
        double q[3], d[6];
        BSCurveEvalDerivs(c.get(), params[i], 1, d, &rc);
        point(c.get(), params[i], q);
        EXPECT_NEAR(params[i], want[i], 1e-8);
    }
    long small = 2;
    BSCurveExtremaParams(c.get(), &small, params, &rc);
    EXPECT_EQ(rc, BSNOROOM);
    EXPECT_EQ(small, 0);
}

TEST_F(ShapeQueries, AfterProjectionSetsPlanarAndClosed)
{
    Curve c = polygon({0, 0, 0, 1, 0, 1, 1, 1, 2, 0, 0, 0.0});
    c->planar = 0;
    c->closed = 0;
    // Flatten it as a projection onto z = 0 would.
    for (int i = 0; i < c->numPoles; ++i)
        c->poles[3 * i + 2] = 0.0;
    long rc = -7;
    BSCurveAfterProjection(c.get(), &rc);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(c->planar, 1);
    EXPECT_EQ(c->closed, 1);
    Curve open = polygon({0, 0, 0, 1, 0, 0, 2, 0, 0});
    open->planar = 1;
    open->closed = 1;
    open->periodic = 1;
    BSCurveAfterProjection(open.get(), &rc);
    EXPECT_EQ(open->planar, 0) << "collinear poles are not planar";
    EXPECT_EQ(open->closed, 0);
    EXPECT_EQ(open->periodic, 0);
}

TEST_F(ShapeQueries, ClipByPlaneFindsEveryCrossingOnRandomCurves)
{
    std::mt19937 rng(11);
    for (int trial = 0; trial < 40; ++trial) {
        const int order = 2 + trial % 4;
        Curve c = randomCurve(rng, order, order + 4, trial % 2 == 1);
        const double p0[3] = {0.5, -0.25, 1.0};
        const double n[3] = {0.3, 0.4, std::sqrt(1 - 0.25)};
        const long room = c->numPoles;
        std::vector<double> pts(3 * room), par(room), os(room), oe(room);
        long nc = -1, no = -1, rc = -7;
        BSCurveClipByPlanes(&rc, c.get(), p0, n, &nc, pts.data(), par.data(), &no, os.data(), oe.data());
        ASSERT_EQ(rc, BSSUCC);
        EXPECT_EQ(no, 0);
        // Every crossing lies on the plane and on the curve at its parameter.
        for (long i = 0; i < nc; ++i) {
            EXPECT_NEAR(Along(c.get(), par[i], n, p0), 0.0, 1e-7);
            double q[3];
            point(c.get(), par[i], q);
            EXPECT_LT(dist(q, &pts[3 * i]), 1e-9);
        }
        // Sign changes seen on a fine sampling are all found.
        long changes = 0;
        double prev = Along(c.get(), 0.0, n, p0);
        for (int s = 1; s <= 4000; ++s) {
            const double v = Along(c.get(), s / 4000.0, n, p0);
            if ((prev < 0) != (v < 0))
                ++changes;
            prev = v;
        }
        EXPECT_GE(nc, changes) << trial;
    }
}

TEST_F(ShapeQueries, ClipByPlaneGivesStretchesLyingInThePlane)
{
    // A polygon running along z = 0 for its middle side, then up.
    Curve c = polygon({0, 0, -1, 1, 0, 0, 3, 0, 0, 4, 0, 1});
    const double p0[3] = {0, 0, 0};
    const double n[3] = {0, 0, 2};
    double pts[12], par[4], os[4], oe[4];
    long nc = -1, no = -1, rc = -7;
    BSCurveClipByPlanes(&rc, c.get(), p0, n, &nc, pts, par, &no, os, oe);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(nc, 0) << "the crossing points are the ends of the stretch";
    ASSERT_EQ(no, 1);
    EXPECT_NEAR(os[0], 1.0, 1e-9);
    EXPECT_NEAR(oe[0], 2.0, 1e-9);

    // A circle touching the plane y = -2 at one point, crossing y = 0 twice.
    Curve circ = circle(2.0);
    const double touch[3] = {0, -2, 0}, ny[3] = {0, 1, 0};
    double cp[27], cpar[9], cos_[9], coe[9];
    BSCurveClipByPlanes(&rc, circ.get(), touch, ny, &nc, cp, cpar, &no, cos_, coe);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(no, 0);
    ASSERT_EQ(nc, 1);
    EXPECT_NEAR(cpar[0], 0.75, 1e-5);
    const double mid[3] = {0, 0, 0};
    BSCurveClipByPlanes(&rc, circ.get(), mid, ny, &nc, cp, cpar, &no, cos_, coe);
    ASSERT_EQ(rc, BSSUCC);
    // The start (angle 0) and angle pi lie on y = 0; the seam is one point, found once or at
    // both ends of the domain.
    ASSERT_GE(nc, 2);
    EXPECT_NEAR(cpar[0], 0.0, 1e-9);
    bool half = false;
    for (long i = 0; i < nc; ++i)
        half = half || std::fabs(cpar[i] - 0.5) < 1e-9;
    EXPECT_TRUE(half);

    const double zero[3] = {0, 0, 0};
    BSCurveClipByPlanes(&rc, circ.get(), mid, zero, &nc, cp, cpar, &no, cos_, coe);
    EXPECT_EQ(rc, BSDEGENERATE);
}

}  // namespace
