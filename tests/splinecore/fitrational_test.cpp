// Least-squares fitting of points and data reduction of curves.
#include "numeric/constants.h"
#include <cmath>
#include <random>
#include <vector>

#include "eval_curves.h"
#include "heap_fixture.h"

using namespace evaltest;

namespace {

class FitRational : public HeapCheckedTest {};

constexpr double kPi = numeric::kPi;

// Farthest distance of the points from the curve.
double worstMiss(const ZDLbsp_curve* c, const std::vector<double>& pts)
{
    // Starting from 0 makes an empty point list give 0. pts is flat, x y z per point, so point i
    // begins at 3 * i.
    double worst = 0.0;
    for (size_t i = 0; i < pts.size() / 3; ++i) {
        double u, foot[3], d;
        long rc = 0;
        BSProjectPointOnCurve(c, &pts[3 * i], &u, foot, &d, &rc);
        worst = std::fmax(worst, d);
    }
    return worst;
}

// Forwards the settings these tests vary to BSFitRational and fixes the rest at 0 or null. An end
// tangent counts as given exactly when its pointer is non-null, so flag and vector cannot
// disagree. A curve returned in out is the caller's to release.
void fit(const std::vector<double>& pts, long order, long maxPoles, long kind, long rational, long closed,
         ZDLbsp_curve** out, double* worst, long* rc, const double* t0 = nullptr, const double* t1 = nullptr)
{
    BSFitRational(static_cast<long>(pts.size() / 3), pts.data(), order, maxPoles, kind, rational, t0 ? 1 : 0,
                  t1 ? 1 : 0, closed, 0, 0, 0, t0, t1, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, out, 0, 0, 0,
                  worst, rc);
}

// Samples an ellipse with half axes 5 and 3 from 0 to 270 degrees, so without noise it runs from
// (5, 0) to (0, -3). Noise goes into x and y only. The seed makes the points repeatable. n must be
// at least 2, because the angle step divides by n - 1.
std::vector<double> noisyArc(int n, double noise, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> e(-noise, noise);
    std::vector<double> p;
    for (int i = 0; i < n; ++i) {
        const double a = 1.5 * kPi * i / (n - 1);
        p.insert(p.end(), {5 * std::cos(a) + e(rng), 3 * std::sin(a) + e(rng), 0.0});
    }
    return p;
}

TEST_F(FitRational, FitsWithinTheFitToleranceWithFewerPoles)
{
    struct Case {
        int count;
        long order, kind, rational;
        double noise;
        const char* why;
    };
    const Case cases[] = {
        {200, 4, 0, 0, 0.0, "dense points on an elliptic arc, cubic, chord length"},
        {200, 3, 1, 1, 1e-4, "noisy points, quadratic, centripetal, rational record"},
        {120, 5, 2, 0, 0.0, "quartic, uniform spacing"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        const std::vector<double> pts = noisyArc(k.count, k.noise, 3);
        ZDLbsp_curve* c = nullptr;
        double worst[3];
        // Starting at a value other than 0 makes a call that never writes rc fail the check below.
        long rc = -7;
        fit(pts, k.order, 0, k.kind, k.rational, 0, &c, worst, &rc);
        ASSERT_EQ(rc, 0);
        Curve hold;
        *hold.addr() = c;
        EXPECT_EQ(c->order, k.order);
        EXPECT_EQ(c->rational, k.rational);
        // The limit is 50 poles for 200 points and 30 for 120.
        EXPECT_LT(c->numPoles, k.count / 4) << "a least-squares fit, not an interpolation";
        EXPECT_LE(worstMiss(c, pts), BSTolerances[15]);
        double a[3], b[3];
        point(c, hold.first(), a);
        point(c, hold.last(), b);
        // The ends are compared with the sampled points, so in the case with noise they must
        // follow the noisy samples and not the ideal arc.
        EXPECT_LT(dist(a, &pts[0]), 1e-12);
        EXPECT_LT(dist(b, &pts[pts.size() - 3]), 1e-12);
    }
}

TEST_F(FitRational, TangentsClosureAndTheBound)
{
    const std::vector<double> pts = noisyArc(80, 0.0, 1);
    const double t0[3] = {0, 1, 0}, t1[3] = {1, 0, 0};  // the arc's own directions at 0 and 270 degrees
    ZDLbsp_curve* c = nullptr;
    long rc = -7;
    fit(pts, 4, 0, 0, 0, 0, &c, nullptr, &rc, t0, t1);
    ASSERT_EQ(rc, 0);
    double d[6];
    BSCurveEvalDerivs(c, 0.0, 1, d, &rc);
    // d[0..2] is the point and d[3..5] the first derivative. Dividing by its length leaves only
    // the direction, whose x is 0 for t0 and 1 for t1.
    EXPECT_NEAR(d[3] / std::hypot(d[3], d[4]), 0.0, 1e-12);
    BSCurveEvalDerivs(c, 1.0, 1, d, &rc);
    EXPECT_NEAR(d[3] / std::hypot(d[3], d[4]), 1.0, 1e-12);
    EXPECT_LE(worstMiss(c, pts), BSTolerances[15]);
    BSfreecv(&rc, c);

    // A bound of 5 poles cannot hold the tolerance: the curve through every point comes back.
    fit(pts, 4, 5, 0, 0, 0, &c, nullptr, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_LT(worstMiss(c, pts), 1e-9);
    BSfreecv(&rc, c);

    // The arc is open, from (5, 0) to (0, -3), so equal ends have to come from the closed flag.
    fit(pts, 4, 0, 0, 0, 1, &c, nullptr, &rc);
    ASSERT_EQ(rc, 0);
    double a[3], b[3];
    point(c, 0.0, a);
    point(c, 1.0, b);
    EXPECT_LT(dist(a, b), 1e-12) << "closed on the first point";
    BSfreecv(&rc, c);

    std::vector<double> twice{0, 0, 0, 0, 0, 0, 1, 1, 0};
    fit(twice, 3, 0, 0, 0, 0, &c, nullptr, &rc);
    EXPECT_EQ(rc, BSINARG) << "coincident consecutive points";
    EXPECT_EQ(c, nullptr);
    fit(pts, 1, 0, 0, 0, 0, &c, nullptr, &rc);
    EXPECT_EQ(rc, BSINARG) << "order out of range";
}

TEST_F(FitRational, DataReductionStaysWithinTheChordHeight)
{
    // A curve with far more poles than its shape needs: an interpolation through 150 points.
    std::vector<double> pts;
    for (int i = 0; i < 150; ++i) {
        const double u = 10.0 * i / 149;
        pts.insert(pts.end(), {u, std::sin(u), 0.0});
    }
    Curve dense(4, 150 + 4, false);
    long rc = 0;
    BSInterpolatePoints(150, pts.data(), 4, 0, 0, 0, nullptr, nullptr, dense.get(), &rc);
    ASSERT_EQ(rc, 0);
    for (double h : {1e-3, 1e-5}) {
        SCOPED_TRACE(h);
        // The tolerance is shared state that outlives this test. It is put back straight after the
        // reduction, before the first ASSERT that could leave the loop early. That second call
        // overwrites rc, so success is judged by out being non-null.
        const double saved = BSTolerances[10];
        BSChangeTolerance(&rc, 10, h);
        ZDLbsp_curve* out = nullptr;
        double a[3], b[3];
        BSDataReduction(dense.get(), 0, 0, nullptr, nullptr, 0, 0, 0, 0, a, 0, b, &out, &rc);
        BSChangeTolerance(&rc, 10, saved);
        ASSERT_NE(out, nullptr);
        Curve hold;
        *hold.addr() = out;
        EXPECT_LT(out->numPoles, 100);
        // Both ways: the reduced curve near the dense one and the dense one near the reduced.
        std::vector<double> samples, back;
        for (int i = 0; i <= 500; ++i) {
            double p[3];
            point(dense.get(), dense.first() + (dense.last() - dense.first()) * i / 500, p);
            samples.insert(samples.end(), p, p + 3);
            point(out, hold.first() + (hold.last() - hold.first()) * i / 500, p);
            back.insert(back.end(), p, p + 3);
        }
        // Each direction catches what the other misses: a detour in the reduced curve shows only
        // in back, a skipped stretch of the dense one only in samples. Projection is used because
        // the two curves need not share parameters.
        EXPECT_LE(worstMiss(out, samples), h);
        EXPECT_LE(worstMiss(dense.get(), back), h);
        EXPECT_LT(dist(a, &pts[0]), 1e-12);
        EXPECT_LT(dist(b, &pts[3 * 149]), 1e-12);
    }
    ZDLbsp_curve* out = nullptr;
    BSDataReduction(dense.get(), 0, 5, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0, nullptr, &out, &rc);
    EXPECT_EQ(rc, BSNOCONVERGE) << "five poles cannot follow ten radians of a sine";
    EXPECT_EQ(out, nullptr);
}

TEST_F(FitRational, EveryAllocationFailureIsReportedAndLeaksNothing)
{
    const std::vector<double> pts = noisyArc(150, 0.0, 2);
    ZDLbsp_curve* c = nullptr;
    long rc = 0;
    ForEachAllocationFailure(
        [&] {
            fit(pts, 4, 0, 0, 1, 0, &c, nullptr, &rc);
            // A run that succeeds hands back a record, which must be released here or it would
            // count as outstanding in later runs.
            if (rc == 0)
                BSfreecv(&rc, c);
        },
        [&](long, long before) {
            EXPECT_EQ(rc, BSNOMEMORY);
            EXPECT_EQ(c, nullptr);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    // A single cubic Bezier span: knots 0 0 0 0 1 1 1 1 and poles (0, 0), (1, 1), (2, 1), (3, 0),
    // since i * i % 3 gives 0, 1, 1, 0.
    Curve cu(4, 4, false);
    for (int i = 0; i < 4; ++i) {
        setPole(cu.get(), i, i, i * i % 3, 0);
        cu->knots[i] = 0;
        cu->knots[4 + i] = 1;
    }
    ForEachAllocationFailure(
        [&] {
            BSDataReduction(cu.get(), 0, 0, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0, nullptr, &c, &rc);
            if (rc == 0)
                BSfreecv(&rc, c);
        },
        [&](long, long before) {
            EXPECT_EQ(rc, BSNOMEMORY);
            EXPECT_EQ(c, nullptr);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
}

}  // namespace
