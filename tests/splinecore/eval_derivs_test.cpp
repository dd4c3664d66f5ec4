// Evaluation with derivatives, curvature, orientation normal and points with a given tangent.
#include <cfloat>
#include <cmath>
#include <random>

#include "eval_curves.h"
#include "heap_fixture.h"

using namespace evaltest;

namespace {

// Checks the single-parameter evaluators against values known by other means: finite differences
// on random curves, and the geometry of exact circles and polygons. Curvature, the orientation
// normal and the search for a given tangent are built on the same curves and checked by their
// radius, turning sense and tangency points. Result codes and outputs start at marker values such
// as -7, 7 or 42, which show whether a call stored anything. The last test arms the heap hook to
// prove that evaluation takes no memory.
class EvalDerivs : public HeapCheckedTest {};

struct Shape {
    int order;
    int poles;
    bool rational;
    const char* why;
};

const Shape kShapes[] = {
    {2, 6, false, "polygon: first derivative piecewise constant"},
    {3, 7, true, "rational quadratic, the conics' form"},
    {4, 12, false, "plain cubic with repeated knots"},
    {4, 40, true, "rational cubic of 40 poles"},
    {6, 9, true, "quintic rational: higher derivatives through the quotient rule"},
    {16, 20, false, "the highest order the library holds"},
};

// Derivative k at u from the derivative k-1 by central differences (inside a span).
TEST_F(EvalDerivs, DerivativesMatchFiniteDifferences)
{
    std::mt19937 rng(11);
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.why);
        for (int rep = 0; rep < 5; ++rep) {
            Curve c = randomCurve(rng, s.order, s.poles, s.rational, false);
            const double sc = scale(c.get());
            for (int i = 0; i < 20; ++i) {
                // Runs from 0.013 to 0.983, so that even u - h and u + h stay inside the domain 0
                // to 1.
                double u = 0.013 + 0.97 * i / 19.0;
                // Keep clear of knots so the differences stay within one polynomial piece.
                bool nearKnot = false;
                // The margin of 2e-3 is twenty times the step h = 1e-4 used below, so all four
                // sample points lie in the same span as u.
                for (int k = 0; k < c->numPoles + c->order; ++k)
                    nearKnot |= std::fabs(c->knots[k] - u) < 2e-3;
                if (nearKnot)
                    continue;
                // Stops at the degree: 1 for the polygon, 2 for the quadratic, 3 for the rest. The
                // buffers hold four triples, the point and up to three derivatives.
                const int nd = std::min(3, s.order - 1);
                double d[3 * 4], lo[3 * 4], hi[3 * 4], lo2[3 * 4], hi2[3 * 4];
                long rc = -7;
                BSCurveEvalDerivs(c.get(), u, nd, d, &rc);
                ASSERT_EQ(rc, 0);
                // Central differences at h and h/2 combined by Richardson: error of order h^4.
                const double h = 1e-4;
                BSCurveEvalDerivs(c.get(), u - h, nd, lo, &rc);
                BSCurveEvalDerivs(c.get(), u + h, nd, hi, &rc);
                BSCurveEvalDerivs(c.get(), u - h / 2, nd, lo2, &rc);
                BSCurveEvalDerivs(c.get(), u + h / 2, nd, hi2, &rc);
                for (int k = 1; k <= nd; ++k) {
                    for (int x = 0; x < 3; ++x) {
                        const int j = 3 * (k - 1) + x;
                        // With D(h) = (hi - lo) / 2h, this is (4 D(h/2) - D(h)) / 3, in which the
                        // h^2 error terms cancel. Index j addresses derivative k-1, which is
                        // differenced to give derivative k.
                        const double fd = (4.0 * (hi2[j] - lo2[j]) / h - (hi[j] - lo[j]) / (2 * h)) / 3.0;
                        // The scale term keeps the tolerance above the noise of the differences
                        // when a component is near zero. With scale 10 and k = 2 it adds 1000,
                        // which allows an error of 1e-3.
                        const double mag = std::fabs(d[3 * k + x]) + sc * std::pow(10.0, k);
                        EXPECT_NEAR(d[3 * k + x], fd, 1e-6 * mag) << "derivative " << k << " at " << u;
                    }
                }
                // The fast first-derivative path agrees with the general one.
                double d1[6];
                BSCurveEvalDerivs(c.get(), u, 1, d1, &rc);
                for (int x = 0; x < 6; ++x)
                    EXPECT_NEAR(d1[x], d[x], 1e-12 * (sc + std::fabs(d[x])));
            }
        }
    }
}

TEST_F(EvalDerivs, CirclePointsLieOnItAndCurvatureIsItsRadius)
{
    Curve c = circle(2.5);
    for (int i = 0; i <= 40; ++i) {
        // Steps of 1/40 hit the double knots at 0.25, 0.5 and 0.75 as well as both ends, where a
        // span has to be chosen.
        const double u = i / 40.0;
        double d[9];
        long rc = -7;
        BSCurveEvalDerivs(c.get(), u, 2, d, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_NEAR(std::hypot(d[0], d[1]), 2.5, 1e-13);
        EXPECT_NEAR(d[0] * d[3] + d[1] * d[4], 0.0, 1e-11) << "tangent perpendicular to the radius";
        double kappa, radius, pts[6];
        // pts receives two triples, the curve point and then the centre of curvature. The expected
        // kappa is 1 / 2.5 = 0.4.
        BSCurvature(c.get(), 1, &u, DBL_MAX, &kappa, &radius, pts, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_NEAR(radius, 2.5, 1e-11);
        EXPECT_NEAR(kappa, 0.4, 1e-12);
        EXPECT_NEAR(pts[3], 0.0, 1e-10) << "centre of curvature is the circle's centre";
        EXPECT_NEAR(pts[4], 0.0, 1e-10);
        EXPECT_NEAR(dist(pts, d), 0.0, 1e-15) << "first point is the curve point";
    }
}

TEST_F(EvalDerivs, CurvatureMarksStraightPiecesAndHonoursTheLimit)
{
    Curve line = polygon({0, 0, 0, 3, 4, 0, 6, 0, 0});
    // The polygon's knots are 0, 0, 1, 2, 2, so these are the middles of its two sides. Neither
    // has a centre of curvature, and -1 is the mark for that in both radius and kappa.
    const double us[2] = {0.5, 1.5};
    double kappa[2], radius[2], pts[12];
    long rc = -7;
    BSCurvature(line.get(), 2, us, 1.0, kappa, radius, pts, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(radius[0], -1.0);
    EXPECT_EQ(kappa[1], -1.0);
    // A circle of radius 1e20 is straight at working precision for limit 1.0, not for DBL_MAX.
    Curve big = circle(1e20);
    const double u = 0.1;
    BSCurvature(big.get(), 1, &u, 1.0, kappa, radius, pts, &rc);
    EXPECT_EQ(radius[0], -1.0);
    BSCurvature(big.get(), 1, &u, DBL_MAX, kappa, radius, pts, &rc);
    // An error of 1e9 on a radius of 1e20 is 1e-11 relative.
    EXPECT_NEAR(radius[0], 1e20, 1e9);
}

TEST_F(EvalDerivs, BadInputIsRefusedWithoutTouchingOutputs)
{
    Curve c = circle(1.0);
    double out[6] = {7, 7, 7, 7, 7, 7};
    long rc = 0;
    BSCurveEvalDerivs(nullptr, 0.5, 1, out, &rc);
    EXPECT_EQ(rc, BSINARG);
    BSCurveEvalDerivs(c.get(), 0.5, 1, nullptr, &rc);
    EXPECT_EQ(rc, BSINARG);
    BSCurveEvalDerivs(c.get(), 0.5, -1, out, &rc);
    EXPECT_EQ(rc, BSINARG);
    BSCurveEvalDerivs(c.get(), NAN, 1, out, &rc);
    EXPECT_EQ(rc, BSINARG);
    const int16_t order = c->order;
    c->order = 1;
    BSCurveEvalDerivs(c.get(), 0.5, 1, out, &rc);
    EXPECT_EQ(rc, BSINARG);
    c->order = order;
    const double k9 = c->knots[9];
    // The domain of this curve of order 3 with 9 poles runs from knots[2] to knots[9]. Making them
    // equal empties it; the old value goes back afterwards, as the order did above, so that each
    // refusal has a single cause.
    c->knots[9] = c->knots[2];  // empty domain
    BSCurveEvalDerivs(c.get(), 0.5, 1, out, &rc);
    EXPECT_EQ(rc, BSINARG);
    c->knots[9] = k9;
    EXPECT_EQ(out[0], 7.0);
}

TEST_F(EvalDerivs, NormalFollowsTheTurningSense)
{
    Curve ccw = circle(3.0);
    double n[3];
    long rc = -7;
    BSCurveNormal(ccw.get(), n, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_NEAR(n[2], 1.0, 1e-12);
    // A clockwise square seen from +z has its normal along -z.
    Curve cw = polygon({0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0});
    BSCurveNormal(cw.get(), n, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_NEAR(n[2], -1.0, 1e-12);
    Curve flat = polygon({0, 0, 0, 1, 1, 1, 2, 2, 2});
    BSCurveNormal(flat.get(), n, &rc);
    EXPECT_EQ(rc, BSDEGENERATE) << "a straight curve encloses nothing";
}

TEST_F(EvalDerivs, PointWithTangentIsTheNearestTangencyPoint)
{
    Curve c = circle(1.0);
    const double dir[3] = {1, 0, 0}, nrm[3] = {0, 0, 1};
    struct Case {
        double nearY;
        double wantY;
        const char* why;
    };
    const Case cases[] = {{2.0, 1.0, "tangent along x at the top"}, {-3.0, -1.0, "and at the bottom"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        // Both (0, 1) and (0, -1) have a tangent along x, so the near point decides. From (0.1, 2)
        // the top is closer, from (0.1, -3) the bottom.
        const double nearP[3] = {0.1, k.nearY, 0};
        int16_t found = 0;
        double u, p[3];
        long rc = -7;
        BSCurvePointsWithTangent(c.get(), nearP, dir, nrm, &found, &u, p, &rc);
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(found, 1);
        EXPECT_NEAR(p[0], 0.0, 1e-9);
        // This can be tighter than the check on x because the circle is flat here: an error of
        // 1e-9 in x moves y by only about 5e-19.
        EXPECT_NEAR(p[1], k.wantY, 1e-12);
        double d[6];
        BSCurveEvalDerivs(c.get(), u, 1, d, &rc);
        EXPECT_NEAR(d[4], 0.0, 1e-8 * std::fabs(d[3]));
    }
    Curve line = polygon({0, 0, 0, 1, 1, 0});
    // Both start at values no answer would give: found must be overwritten with 0, while u must
    // keep its 42.
    int16_t found = 5;
    double u = 42, p[3];
    long rc = -7;
    const double nearP[3] = {0, 0, 0};
    BSCurvePointsWithTangent(line.get(), nearP, dir, nrm, &found, &u, p, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(found, 0) << "a diagonal line never runs along x";
    EXPECT_EQ(u, 42.0);
}

}  // namespace

namespace {

TEST_F(EvalDerivs, PointEvaluationNeverAllocates)
{
    std::mt19937 rng(14);
    Curve c = randomCurve(rng, 4, 900, true, false);
    // Armed only after the curve is built, since building it allocates. The pending count has to
    // be read before the hook is cleared with 0 below.
    BSHeapFailAt(1);  // the first allocation would fail and disarm the hook
    double out[3 * 16], k, r, pts[6];
    long rc = -7;
    const double u = 0.37;
    // Goes well past the degree 3 of the curve; the weights make those higher derivatives nonzero
    // in general. The buffer holds 16 triples for derivatives 0 to 15.
    for (long nd = 0; nd <= 15; ++nd)
        BSCurveEvalDerivs(c.get(), u, nd, out, &rc);
    BSCurvature(c.get(), 1, &u, 1.0, &k, &r, pts, &rc);
    EXPECT_EQ(BSHeapFailPending(), 1) << "an evaluation took memory";
    BSHeapFailAt(0);
    EXPECT_EQ(rc, 0);
}

}  // namespace
