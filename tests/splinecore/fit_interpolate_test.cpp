// Interpolation through points and moving a curve through a point.
#include <cmath>
#include <random>
#include <vector>

#include "eval_curves.h"
#include "heap_fixture.h"

using namespace evaltest;

namespace {

// Checks curves built through given points and curves pulled through one point. Interpolation is
// judged by projecting each input point back onto the result, with tighter checks at the two ends,
// and by the order and pole count written to a record whose room the caller chose. The modifying
// call returns a new record instead, which the tests must free; there the target is evaluated
// directly and the part outside the moved poles' reach is compared with the old curve.
class FitInterpolate : public HeapCheckedTest {};

std::vector<double> randomPoints(std::mt19937& rng, int n)
{
    std::uniform_real_distribution<double> coord(-10, 10);
    std::vector<double> p(3 * n);
    for (double& v : p)
        v = coord(rng);
    return p;
}

// Distance of each point from the curve (global projection).
double worstMiss(const ZDLbsp_curve* c, const std::vector<double>& pts)
{
    double worst = 0.0;
    for (size_t i = 0; i < pts.size() / 3; ++i) {
        double u, foot[3], d;
        long rc = 0;
        BSProjectPointOnCurve(c, &pts[3 * i], &u, foot, &d, &rc);
        worst = std::fmax(worst, d);
    }
    return worst;
}

TEST_F(FitInterpolate, PassesThroughItsPointsInOrder)
{
    std::mt19937 rng(8);
    struct Case {
        int count, order;
        long kind;
        const char* why;
    };
    const Case cases[] = {
        {2, 2, 0, "a segment"},
        {7, 4, 0, "cubic by chord length"},
        {12, 3, 1, "quadratic by centripetal spacing"},
        {9, 5, 2, "quartic by uniform spacing"},
        {60, 4, 0, "many points: the system lives in scratch"},
        {3, 4, 0, "fewer points than the order: built lower and raised"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        const std::vector<double> pts = randomPoints(rng, k.count);
        Curve c(k.order, k.count + k.order, false);  // the planar caller's room
        long rc = -7;
        BSInterpolatePoints(k.count, pts.data(), k.order, 0, 0, k.kind, nullptr, nullptr, c.get(), &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(c->order, k.order);
        // Without tangents there is one pole for each point, but at least order of them: three
        // points at order 4 give a quadratic of 3 poles, raised to a cubic of 4.
        EXPECT_EQ(c->numPoles, std::max(k.count, k.order));
        EXPECT_LT(worstMiss(c.get(), pts), 1e-9);
        double a[3], b[3];
        point(c.get(), c.first(), a);
        point(c.get(), c.last(), b);
        EXPECT_LT(dist(a, &pts[0]), 1e-12);
        EXPECT_LT(dist(b, &pts[3 * (k.count - 1)]), 1e-12);
    }
}

TEST_F(FitInterpolate, EndTangentsAreHonoured)
{
    std::mt19937 rng(9);
    const std::vector<double> pts = randomPoints(rng, 6);
    const double t0[3] = {0, 0, 2}, t1[3] = {1, -1, 0};
    Curve c(4, 6 + 4 - 1, false);  // the spatial caller's room
    long rc = -7;
    BSInterpolatePoints(6, pts.data(), 4, 1, 1, 0, t0, t1, c.get(), &rc);
    ASSERT_EQ(rc, 0);
    // Each end tangent adds one condition and so one pole: 6 + 2 = 8, within the room of 9.
    EXPECT_EQ(c->numPoles, 8);
    EXPECT_LT(worstMiss(c.get(), pts), 1e-9);
    double d[6];
    BSCurveEvalDerivs(c.get(), 0.0, 1, d, &rc);
    // Only the direction is compared, not the length: the x share must vanish for (0, 0, 2), and
    // the sign check on z rules out the opposite sense.
    EXPECT_NEAR(d[3] / std::hypot(d[3], std::hypot(d[4], d[5])), 0.0, 1e-12);
    EXPECT_GT(d[5], 0.0);
    BSCurveEvalDerivs(c.get(), 1.0, 1, d, &rc);
    EXPECT_NEAR(d[3] + d[4], 0.0, 1e-9 * std::fabs(d[3]));
    EXPECT_GT(d[3], 0.0);
}

TEST_F(FitInterpolate, RefusesWhatHasNoCurve)
{
    // The second and third points are both (1, 1, 0), so the chord between them has length zero.
    const std::vector<double> dup = {0, 0, 0, 1, 1, 0, 1, 1, 0, 2, 0, 0};
    Curve c(4, 8, false);
    long rc = 0;
    BSInterpolatePoints(4, dup.data(), 4, 0, 0, 0, nullptr, nullptr, c.get(), &rc);
    EXPECT_EQ(rc, BSINARG) << "coincident neighbours leave no parameter spacing";
    BSInterpolatePoints(1, dup.data(), 4, 0, 0, 0, nullptr, nullptr, c.get(), &rc);
    EXPECT_EQ(rc, BSINARG);
    Curve tiny(2, 2, false);
    const std::vector<double> five = {0, 0, 0, 1, 0, 0, 2, 1, 0, 3, 0, 0, 4, 4, 0};
    BSInterpolatePoints(5, five.data(), 2, 0, 0, 0, nullptr, nullptr, tiny.get(), &rc);
    EXPECT_EQ(rc, BSNOROOM);
    const double zero[3] = {0, 0, 0};
    // c has room for 8 poles and this needs no more than 6, so the zero tangent alone is at fault.
    BSInterpolatePoints(5, five.data(), 3, 1, 0, 0, zero, nullptr, c.get(), &rc);
    EXPECT_EQ(rc, BSINARG) << "a zero tangent has no direction";
}

TEST_F(FitInterpolate, ModifiedCurvePassesThroughThePoint)
{
    std::mt19937 rng(10);
    for (long spread : {0L, 1L}) {
        SCOPED_TRACE(spread ? "move shared by the span" : "one pole moves");
        Curve c = randomCurve(rng, 4, 10, true);
        const double target[3] = {3, -2, 7};
        ZDLbsp_curve* out = nullptr;
        long rc = -7;
        BSModifyCurveThroughPoint(c.get(), 0.45, target, spread, 1, &out, &rc);
        ASSERT_EQ(rc, 0);
        ASSERT_NE(out, nullptr);
        // Takes ownership at once, so the record is freed at the end of the pass even when a check
        // below returns early.
        Curve owned;
        *owned.addr() = out;
        double p[3];
        point(out, 0.45, p);
        EXPECT_LT(dist(p, target), 1e-10);
        // Far from the span the curve is untouched.
        int k = 3;
        // Finds the span with knots[k] <= 0.45 < knots[k + 1]. Poles k-3 to k act there, and the
        // first of them has no effect before knots[k - 3]. For k = 6 that knot is still 0, so
        // nothing lies before it and the comparison is skipped.
        while (c->knots[k + 1] <= 0.45)
            ++k;
        const double before = c->knots[k - 3];
        if (before > 0.0) {
            EXPECT_LT(maxGap(c.get(), out, 0.0, before), 1e-12);
        }
    }
    Curve c = circle(1.0);
    const double target[3] = {0, 0, 0};
    ZDLbsp_curve* out = nullptr;
    long rc = 0;
    ForEachAllocationFailure(
        [&] {
            BSModifyCurveThroughPoint(c.get(), 0.3, target, 1, 1, &out, &rc);
            if (rc == 0) {
                // A separate code for the release keeps rc as the result of the call under test.
                long r;
                BSfreecv(&r, out);
            }
        },
        [&](long, long before) {
            EXPECT_EQ(rc, BSNOMEMORY);
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
}

}  // namespace
