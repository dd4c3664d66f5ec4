// Degree elevation on hard knot vectors: knots a hair apart, high degrees, wide weights. The
// raised curve must come back every time (elevation is exact), trace the same points at the
// same parameters and keep every knot with its multiplicity grown by the degree difference.
#include <cmath>
#include <random>
#include <vector>

#include "eval_curves.h"
#include "heap_fixture.h"

using namespace evaltest;

namespace {

class DegreeRaise : public HeapCheckedTest {};

// A clamped curve on [0, 1] of the degree with the given interior knots, random poles in
// [-10, 10]^3 and, when weightSpread > 1, weights spread log-uniformly over
// [1 / weightSpread, weightSpread].
Curve clampedCurve(std::mt19937& rng, int degree, const std::vector<double>& interior, double weightSpread)
{
    const int order = degree + 1;
    const int n = order + static_cast<int>(interior.size());
    const bool rational = weightSpread > 1.0;
    Curve c(order, n, rational);
    std::uniform_real_distribution<double> coord(-10.0, 10.0), expo(-1.0, 1.0);
    for (int i = 0; i < order; ++i) {
        c->knots[i] = 0.0;
        c->knots[n + i] = 1.0;
    }
    for (size_t i = 0; i < interior.size(); ++i)
        c->knots[order + i] = interior[i];
    for (int i = 0; i < n; ++i) {
        const double w = rational ? std::pow(weightSpread, expo(rng)) : 1.0;
        setPole(c.get(), i, coord(rng), coord(rng), coord(rng), w);
    }
    return c;
}

std::vector<double> uniformKnots(int spans)
{
    std::vector<double> k;
    for (int i = 1; i < spans; ++i)
        k.push_back(static_cast<double>(i) / spans);
    return k;
}

// Distinct knot values and their multiplicities.
void knotRuns(const ZDLbsp_curve* c, std::vector<double>& values, std::vector<int>& mults)
{
    values.clear();
    mults.clear();
    for (int i = 0; i < c->numKnots; ++i) {
        if (i == 0 || c->knots[i] != c->knots[i - 1]) {
            values.push_back(c->knots[i]);
            mults.push_back(1);
        } else {
            ++mults.back();
        }
    }
}

// Largest distance between the curves at the same parameters: an even sweep of the domain,
// the knots themselves and a dense sweep about each knot (where short spans hide).
double worstGap(const ZDLbsp_curve* a, const ZDLbsp_curve* b)
{
    double worst = maxGap(a, b, 0.0, 1.0, 1000);
    for (int i = a->order; i < a->numPoles; ++i) {
        const double k = a->knots[i];
        worst = std::fmax(worst, maxGap(a, b, std::fmax(0.0, k - 1e-3), std::fmin(1.0, k + 1e-3), 200));
        worst = std::fmax(worst, maxGap(a, b, std::fmax(0.0, k - 1e-11), std::fmin(1.0, k + 1e-11), 40));
    }
    return worst;
}

// Raises c by `by` in a record with the room callers make, and checks the result.
void raiseAndCheck(const ZDLbsp_curve* c, int by, double relTol)
{
    long rc = -7, spans = 0;
    const int16_t newOrder = static_cast<int16_t>(c->order + by);
    const int32_t np = c->numPoles;
    std::vector<double> vals(c->numPoles + 1);
    std::vector<int32_t> mul(c->numPoles + 1);
    BSCountKnotSpans(&rc, &newOrder, &np, c->knots, &spans, vals.data(), mul.data());
    ASSERT_EQ(rc, 0);
    const long room = by * spans + c->numPoles;
    Curve e(newOrder, room, c->rational != 0);
    e->numPoles = c->numPoles;
    e->numKnots = c->numKnots;
    BSCopyCurve(&rc, c, e.get());
    ASSERT_EQ(rc, 0);
    const int16_t newDegree = static_cast<int16_t>(newOrder - 1), one = 1;
    BSRaiseDegree(&rc, e.get(), &newDegree, &one);
    ASSERT_EQ(rc, BSSUCC) << "elevation cannot fail on a valid curve";
    EXPECT_EQ(e->order, newOrder);
    EXPECT_EQ(e->numPoles, room);
    std::vector<double> v0, v1;
    std::vector<int> m0, m1;
    knotRuns(c, v0, m0);
    knotRuns(e.get(), v1, m1);
    ASSERT_EQ(v1, v0) << "the same knot values";
    for (size_t i = 0; i < m0.size(); ++i)
        EXPECT_EQ(m1[i], m0[i] + by) << "knot " << v0[i];
    EXPECT_LT(worstGap(c, e.get()), relTol * scale(c));
}

TEST_F(DegreeRaise, KnotsAHairApartAndHighDegrees)
{
    struct Case {
        int degree;
        std::vector<double> interior;
        int by;
        double weightSpread;
        const char* why;
    };
    const Case cases[] = {
        {3, {0.5, 0.5 + 1e-12}, 1, 1.0, "cubic, knots 1e-12 apart"},
        {5, {0.25, 0.5, 0.5 + 1e-12}, 1, 1.0, "quintic, knots 1e-12 apart"},
        {9, {0.5, 0.5 + 1e-12}, 1, 1.0, "degree 9, knots 1e-12 apart"},
        {4, {0.5, 0.5 + 1e-12, 0.5 + 2e-12}, 3, 1.0, "quartic raised by 3, three knots 1e-12 apart"},
        {3, {0.5, 0.5 + 1e-12}, 1, 1e3, "rational cubic, weights 1e-3 to 1e3, knots 1e-12 apart"},
        {9, {0.5, 0.51}, 1, 1.0, "degree 9, g = 0.01"},
        {7, {0.5, 0.503}, 1, 1.0, "degree 7, g = 0.003"},
        {5, {0.5, 0.5001}, 1, 1.0, "degree 5, g = 1e-4"},
        {3, {0.5, 0.5 + 1e-9}, 1, 1.0, "degree 3, g = 1e-9"},
        {13, uniformKnots(8), 1, 1.0, "uniform 8 spans, degree 13"},
        {2, {0.3, 0.3, 0.3 + 1e-12, 0.7}, 6, 1.0, "C0 joint beside a hair-thin span, raised by 6"},
        {3, {1e-12, 0.5, 1.0 - 1e-12}, 2, 1e3, "thin spans at both ends, wide weights"},
    };
    std::mt19937 rng(12);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        Curve c = clampedCurve(rng, k.degree, k.interior, k.weightSpread);
        raiseAndCheck(c.get(), k.by, 1e-13);
    }
}

TEST_F(DegreeRaise, RandomHighDegreeCurvesAlwaysComeBack)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        const int degree = 9;
        std::vector<double> interior;
        const int count = 1 + static_cast<int>(unit(rng) * 10);
        for (int i = 0; i < count; ++i)
            interior.push_back(0.02 + 0.96 * unit(rng));
        std::sort(interior.begin(), interior.end());
        Curve c = clampedCurve(rng, degree, interior, trial % 2 ? 1e3 : 1.0);
        raiseAndCheck(c.get(), 1 + trial % 3, 1e-13);
    }
}

TEST_F(DegreeRaise, UnclampedEndsAreClampedFirst)
{
    std::mt19937 rng(5);
    Curve c = clampedCurve(rng, 3, {0.4, 0.4 + 1e-12}, 1.0);
    const double k[] = {-0.3, -0.2, -0.1, 0.0, 0.4, 0.4 + 1e-12, 1.0, 1.1, 1.2, 1.3};
    for (int i = 0; i < c->numKnots; ++i)
        c->knots[i] = k[i];
    const int16_t degree = 4, one = 1;
    Curve e(5, c->numPoles + 3, false);
    e->numPoles = c->numPoles;
    e->numKnots = c->numKnots;
    long rc = -7;
    BSCopyCurve(&rc, c.get(), e.get());
    ASSERT_EQ(rc, 0);
    BSRaiseDegree(&rc, e.get(), &degree, &one);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(e->knots[0], 0.0);
    EXPECT_EQ(e->knots[e->numKnots - 1], 1.0);
    EXPECT_LT(maxGap(c.get(), e.get(), 0.0, 1.0, 1000), 1e-12 * scale(c.get()));
    EXPECT_LT(maxGap(c.get(), e.get(), 0.4 - 1e-11, 0.4 + 1e-11, 100), 1e-12 * scale(c.get()));
}

}  // namespace
