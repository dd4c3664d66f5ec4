// Extreme points along a direction and knots from poles.  Extremes are checked by meaning: every
// point found lies on the curve with a level height there, and together with the ends they hold
// the highest and lowest height of a dense sampling.
#include <cmath>
#include <random>
#include <vector>

#include "eval_curves.h"
#include "heap_fixture.h"

using namespace evaltest;

namespace {

class CurveExtrema : public HeapCheckedTest {};

// Plain dot product, so heights scale with the length of d, which need not be a unit vector. The
// tests also feed it a derivative, giving the rate at which the height changes, and a vector with
// itself, giving the squared length.
double Height(const double* p, const double* d)
{
    return p[0] * d[0] + p[1] * d[1] + p[2] * d[2];
}

// Only the first count entries of params, and three times as many doubles of points, are results.
// Both vectors keep the full size allotted by Extrema and hold zeros beyond that.
struct Found {
    long rc = -99;
    long count = 0;
    std::vector<double> params, points;
};

Found Extrema(const ZDLbsp_curve* c, const double* d)
{
    Found f;
    // Order entries for each possible knot span: a cubic (order 4) of 12 poles has at most 9 spans
    // and gets room for 36 points. The call is told no capacity, so the buffers must be large
    // enough beforehand.
    const std::size_t room = static_cast<std::size_t>((c->numPoles - c->order + 1) * c->order);
    f.params.assign(room, 0.0);
    f.points.assign(3 * room, 0.0);
    BSCurveExtrema(c, d, &f.count, nullptr, nullptr, f.params.data(), f.points.data(), &f.rc);
    return f;
}

// Every point found is the curve's at its parameter and the height is level there; with the
// ends they bound the sampled heights from both sides.
void ExpectExtremes(const ZDLbsp_curve* c, const double* d, const Found& f)
{
    // A failed ASSERT here leaves only this helper; the calling test goes on with its next
    // statement.
    ASSERT_EQ(f.rc, BSSUCC);
    // The curve's domain runs from knots[order - 1] to knots[numPoles]. With order 3, 3 poles and
    // knots 0 0 0 1 1 1 these are knots[2] = 0 and knots[3] = 1.
    const double u0 = c->knots[c->order - 1], u1 = c->knots[c->numPoles];
    double lo = 1e300, hi = -1e300;
    auto fold = [&](const double* p) {
        lo = std::min(lo, Height(p, d));
        hi = std::max(hi, Height(p, d));
    };
    for (long i = 0; i < f.count; ++i) {
        double out[6];
        long rc = 0;
        // With one derivative asked for, out[0..2] is the point and out[3..5] the first
        // derivative.
        BSCurveEvalDerivs(c, f.params[i], 1, out, &rc);
        ASSERT_EQ(rc, BSSUCC);
        EXPECT_LT(dist(out, &f.points[3 * i]), 1e-9) << "point " << i << " is not the curve's";
        const double speed = std::sqrt(Height(out + 3, out + 3));
        // The slope of the height is the derivative dotted with d, so its rounding error grows
        // with the speed of the parametrisation. The bound grows with it: 1e-7 for a speed near 0,
        // 1e-6 for a speed of 9.
        EXPECT_LT(std::fabs(Height(out + 3, d)), 1e-7 * (1.0 + speed)) << "height not level at point " << i;
        EXPECT_GE(f.params[i], u0 - 1e-12);
        EXPECT_LE(f.params[i], u1 + 1e-12);
        fold(&f.points[3 * i]);
    }
    // The ends must be folded in because a height that only rises or falls has its extremes there
    // and yields no interior point.
    double ends[3];
    ASSERT_TRUE(point(c, u0, ends));
    fold(ends);
    ASSERT_TRUE(point(c, u1, ends));
    fold(ends);
    double slo = 1e300, shi = -1e300;
    const int samples = 20000;
    for (int i = 0; i <= samples; ++i) {
        double p[3];
        // The product with i is taken in double before the division, so nothing is truncated, and
        // i = samples lands on the far end.
        ASSERT_TRUE(point(c, u0 + (u1 - u0) * i / samples, p));
        slo = std::min(slo, Height(p, d));
        shi = std::max(shi, Height(p, d));
    }
    const double tol = 1e-9 * (1.0 + std::fabs(shi) + std::fabs(slo));
    // The comparison is one-sided because samples lie on the curve and can only fall short of its
    // true extremes. A found point beyond all samples is fine, having been checked above to be the
    // curve's own.
    EXPECT_LE(lo, slo + tol) << "a lower point of the curve was missed";
    EXPECT_GE(hi, shi - tol) << "a higher point of the curve was missed";
}

// The height is 4u(1 - u), whose slope 4 - 8u vanishes at u = 0.5. There the poles weigh 1/4, 1/2,
// 1/4, giving x = 0.5 + 0.5 = 1 and y = 2 / 2 = 1.
TEST_F(CurveExtrema, ParabolaPeaksAtItsMiddle)
{
    Curve c(3, 3, false);
    setPole(c.get(), 0, 0, 0, 0);
    setPole(c.get(), 1, 1, 2, 0);
    setPole(c.get(), 2, 2, 0, 0);
    const double k[6] = {0, 0, 0, 1, 1, 1};
    std::copy(k, k + 6, c->knots);
    const double d[3] = {0, 1, 0};
    Found f = Extrema(c.get(), d);
    ASSERT_EQ(f.rc, BSSUCC);
    ASSERT_EQ(f.count, 1);
    EXPECT_NEAR(f.params[0], 0.5, 1e-12);
    EXPECT_NEAR(f.points[0], 1.0, 1e-12);
    EXPECT_NEAR(f.points[1], 1.0, 1e-12);
}

// In the second case x - y is 0 all along the line, so the slope is zero at every parameter; the
// expected answer is still no points rather than arbitrary ones.
TEST_F(CurveExtrema, StraightCurvesHaveNoInteriorExtremes)
{
    Curve c = polygon({0, 0, 0, 1, 1, 0, 2, 2, 0});
    struct Case {
        double d[3];
        const char* why;
    } cases[] = {
        {{1, 0, 0}, "along the line: the height only rises"},
        {{1, -1, 0}, "across the line: the height is constant"},
    };
    for (const Case& k : cases) {
        Found f = Extrema(c.get(), k.d);
        EXPECT_EQ(f.rc, BSSUCC) << k.why;
        EXPECT_EQ(f.count, 0) << k.why;
    }
}

TEST_F(CurveExtrema, CircleReachesItsRadiusInEveryDirection)
{
    Curve c = circle(2.0);
    const double s = std::sqrt(0.5);
    const double dirs[][3] = {{1, 0, 0}, {0, 1, 0}, {s, s, 0}, {-s, 0.3, 0}, {0, 0, 1}};
    for (const auto& d : dirs) {
        Found f = Extrema(c.get(), d);
        ExpectExtremes(c.get(), d, f);
        // Stays at -1e300 when no point is found, so an empty result fails the radius check below.
        double hi = -1e300;
        for (long i = 0; i < f.count; ++i)
            hi = std::max(hi, Height(&f.points[3 * i], d));
        // Only the part of d in the circle's plane counts: (-s, 0.3, 0) has length sqrt(0.59),
        // about 0.768, so the top is about 1.536. For the z direction this is 0 and the height is
        // constant.
        const double planar = 2.0 * std::sqrt(d[0] * d[0] + d[1] * d[1]);
        // This check wants the top among the points found, not merely at an end of the curve. The
        // x direction is exempt from it, but ExpectExtremes, which counts the ends too, has
        // already covered it.
        if (planar > 0.0 && !(d[0] > 0.99)) {
            EXPECT_NEAR(hi, planar, 1e-12) << "an interior point reaches the radius";
        }
    }
}

TEST_F(CurveExtrema, RandomCurvesOfLowAndHighOrder)
{
    // One generator feeds every curve and direction in turn, so adding or reordering cases changes
    // the data of those that follow.
    std::mt19937 rng(4132);
    struct Case {
        int order, poles;
        bool rational;
        const char* why;
    } cases[] = {
        {4, 12, false, "cubic (power form)"},
        {4, 12, true, "rational cubic (quotient-rule numerator)"},
        {6, 15, true, "rational order 6"},
        {8, 14, false, "order 8 (sampled brackets)"},
        {9, 12, true, "rational order 9 (sampled brackets)"},
    };
    std::uniform_real_distribution<double> coord(-1.0, 1.0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        Curve c = randomCurve(rng, k.order, k.poles, k.rational, false);
        for (int r = 0; r < 3; ++r) {
            const double d[3] = {coord(rng), coord(rng), coord(rng)};
            ExpectExtremes(c.get(), d, Extrema(c.get(), d));
        }
    }
}

TEST_F(CurveExtrema, RefusesWhatItCannotAnswer)
{
    Curve c = circle(1.0);
    const double zero[3] = {0, 0, 0};
    const double x[3] = {1, 0, 0};
    double params[32], points[96];
    long count = 0, rc = 0;
    BSCurveExtrema(c.get(), zero, &count, nullptr, nullptr, params, points, &rc);
    EXPECT_EQ(rc, BSINARG) << "zero direction";
    BSCurveExtrema(c.get(), nullptr, &count, nullptr, nullptr, params, points, &rc);
    EXPECT_EQ(rc, BSINARG) << "null direction";
    BSCurveExtrema(nullptr, x, &count, nullptr, nullptr, params, points, &rc);
    EXPECT_EQ(rc, BSINARG) << "null curve";
    // Must stay the last step: the curve is shared with the calls above and is left spoilt.
    c->knots[4] = 2.0;  // decreasing knots
    BSCurveExtrema(c.get(), x, &count, nullptr, nullptr, params, points, &rc);
    EXPECT_EQ(rc, BSINARG) << "malformed record";
}

TEST_F(CurveExtrema, ScratchFailureIsReported)
{
    std::mt19937 rng(7);
    Curve big = randomCurve(rng, 4, 400, true, false);
    const double d[3] = {0.3, -0.5, 0.8};
    // Allocated outside the repeated call and large enough for it: 400 poles of order 4 give at
    // most 397 spans, hence 1588 points, against room for 1600.
    std::vector<double> params(400 * 4), points(3 * 400 * 4);
    long count = 0, rc = 0;
    const long made = ForEachAllocationFailure(
        [&] {
            // Preset to a nonzero value so that the zero expected after a failure shows that the
            // call itself cleared it.
            count = 5;
            BSCurveExtrema(big.get(), d, &count, nullptr, nullptr, params.data(), points.data(), &rc);
        },
        [&](long, long before) {
            EXPECT_EQ(rc, BSNOMEMORY);
            EXPECT_EQ(count, 0);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    // Without at least one allocation there would be no failure to check and the test would pass
    // emptily.
    EXPECT_GE(made, 1) << "a curve this large leaves the stack";
}

// ---- knots from poles ------------------------------------------------------------------

class KnotsFromPoints : public ::testing::Test {};

TEST_F(KnotsFromPoints, ClampedKnotsFollowThePolygon)
{
    // Collinear poles at x = 0, 1, 3, 6, 10, 15: chord parameters 0, 1, 3, 6, 10, 15 over 15.
    const double poles[] = {0, 0, 0, 1, 0, 0, 3, 0, 0, 6, 0, 0, 10, 0, 0, 15, 0, 0};
    double knots[9];
    long rc = -1;
    BSCurveKnotsFromPoints(&rc, 6, poles, 3, 0, knots);
    ASSERT_EQ(rc, BSSUCC);
    // Each interior knot is the mean of order - 1 = 2 successive chord parameters, skipping the
    // first: (1 + 3) / 30, (3 + 6) / 30, (6 + 10) / 30. Three equal knots clamp each end, making 6
    // + 3 = 9.
    const double expect[9] = {0, 0, 0, 4.0 / 30, 9.0 / 30, 16.0 / 30, 1, 1, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(knots[i], expect[i], 1e-15) << "knot " << i;
}

// In the third case the chord parameters are 0, 0, 0, 0, 1, so averaging would put all three
// interior knots on the start knot. In the periodic case the step is 1/3 and the domain runs from
// knots[2] = 0 to knots[5] = 1.
TEST_F(KnotsFromPoints, BezierPolesAndDegeneratePolygons)
{
    struct Case {
        std::vector<double> poles;
        long order;
        long periodic;
        std::vector<double> expect;
        const char* why;
    } cases[] = {
        {{0, 0, 0, 1, 0, 0, 2, 1, 0, 3, 3, 3}, 4, 0, {0, 0, 0, 0, 1, 1, 1, 1}, "one Bezier span"},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         3,
         0,
         {0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1},
         "all poles at one point: uniform"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0},
         2,
         0,
         {0, 0, 0.25, 0.5, 0.75, 1, 1},
         "coinciding poles would empty spans: uniform"},
        {{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0},
         3,
         1,
         {-2.0 / 3, -1.0 / 3, 0, 1.0 / 3, 2.0 / 3, 1, 4.0 / 3, 5.0 / 3},
         "periodic: uniform, domain [0, 1]"},
    };
    for (const Case& k : cases) {
        const long n = static_cast<long>(k.poles.size() / 3);
        // The filler lies outside every expected value, so a knot left unwritten shows up as a
        // mismatch.
        std::vector<double> knots(static_cast<std::size_t>(n + k.order), -7.0);
        long rc = -1;
        BSCurveKnotsFromPoints(&rc, n, k.poles.data(), k.order, k.periodic, knots.data());
        ASSERT_EQ(rc, BSSUCC) << k.why;
        for (std::size_t i = 0; i < knots.size(); ++i)
            EXPECT_NEAR(knots[i], k.expect[i], 1e-15) << k.why << ", knot " << i;
    }
}

TEST_F(KnotsFromPoints, KnotsMakeAValidCurveOfThePoles)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> coord(-3, 3);
    const long n = 30, order = 4;
    std::vector<double> poles(3 * n);
    for (double& v : poles)
        v = coord(rng);
    Curve c(order, n, false);
    long rc = -1;
    // The knots go straight into the curve's own record, which holds n + order = 34 of them.
    BSCurveKnotsFromPoints(&rc, n, poles.data(), order, 0, c->knots);
    ASSERT_EQ(rc, BSSUCC);
    std::copy(poles.begin(), poles.end(), c->poles);
    for (long i = 1; i < n + order; ++i)
        EXPECT_LE(c->knots[i - 1], c->knots[i]);
    // A curve of these knots evaluates (the record check passes) from its first to its last pole.
    double p[3];
    // Clamped ends make the curve start at its first pole and finish at its last, so both can be
    // compared directly.
    ASSERT_TRUE(point(c.get(), 0.0, p));
    EXPECT_LT(dist(p, &poles[0]), 1e-12);
    ASSERT_TRUE(point(c.get(), 1.0, p));
    EXPECT_LT(dist(p, &poles[3 * (n - 1)]), 1e-12);
    double params[200], pts[600];
    long count = 0;
    const double d[3] = {1, 0, 0};
    // A second user of the knots: this call answers BSINARG for decreasing ones, as
    // RefusesWhatItCannotAnswer shows.
    BSCurveExtrema(c.get(), d, &count, nullptr, nullptr, params, pts, &rc);
    EXPECT_EQ(rc, BSSUCC);
}

TEST_F(KnotsFromPoints, RefusesBadArguments)
{
    const double poles[] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
    const double bad[] = {0, 0, 0, NAN, 0, 0, 2, 0, 0};
    // Order 17 with 3 poles would need 20 knots, so that case must be refused before anything is
    // written to these 8.
    double knots[8];
    struct Case {
        long n;
        const double* p;
        long order;
        double* k;
        const char* why;
    } cases[] = {
        {3, poles, 4, knots, "fewer poles than the order"},
        {3, poles, 1, knots, "order 1"},
        {3, poles, 17, knots, "order beyond the library's"},
        {3, nullptr, 2, knots, "null poles"},
        {3, poles, 2, nullptr, "null knots"},
        {3, bad, 2, knots, "a pole not finite"},
    };
    for (const Case& k : cases) {
        long rc = 0;
        BSCurveKnotsFromPoints(&rc, k.n, k.p, k.order, 0, k.k);
        EXPECT_EQ(rc, BSINARG) << k.why;
    }
}

}  // namespace
