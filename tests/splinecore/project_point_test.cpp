// Point projection: the answer is the global nearest point, also at knots and ends.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "eval_curves.h"
#include "heap_fixture.h"

using namespace evaltest;

namespace {

class ProjectPoint : public HeapCheckedTest {};

// Nearest distance by dense sampling, for comparison.
double sampledNearest(const ZDLbsp_curve* c, const double* p, int samples)
{
    double best = INFINITY;
    // The curve is defined between these two knots, which need not be the first and last of the
    // array: with order 4 and 6 poles they are knots 3 and 6 of 0 to 9.
    const double a = c->knots[c->order - 1], b = c->knots[c->numPoles];
    for (int i = 0; i <= samples; ++i) {
        double q[3];
        point(c, a + (b - a) * i / samples, q);
        best = std::fmin(best, dist(p, q));
    }
    return best;
}

TEST_F(ProjectPoint, AgreesWithDenseSamplingOnRandomCurves)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coord(-14.0, 14.0);
    for (int rep = 0; rep < 60; ++rep) {
        const bool rational = rep % 2 == 1;
        Curve c = randomCurve(rng, 2 + rep % 4, 6 + rep % 11, rational);
        for (int k = 0; k < 10; ++k) {
            const double p[3] = {coord(rng), coord(rng), coord(rng)};
            double u, foot[3], d;
            long rc = -7;
            BSProjectPointOnCurve(c.get(), p, &u, foot, &d, &rc);
            ASSERT_EQ(rc, 0);
            double at[3];
            point(c.get(), u, at);
            EXPECT_NEAR(dist(at, foot), 0.0, 1e-9) << "the foot is the curve point at the parameter";
            EXPECT_NEAR(dist(p, foot), d, 1e-12);
            // No sampled point may be nearer (short pieces can hide from the samples, so sampling
            // bounds the answer from above only).
            const double sampled = sampledNearest(c.get(), p, 20000);
            EXPECT_LE(d, sampled + 1e-9) << "a sampled point is nearer: not the global minimum";
        }
    }
}

TEST_F(ProjectPoint, FindsCornersBetweenPiecesAndEnds)
{
    // An L-shaped polygon: the outside of its corner and points beyond its ends.
    Curve c = polygon({0, 0, 0, 4, 0, 0, 4, 3, 0});
    struct Case {
        double x, y;
        double u;
        const char* why;
    };
    // Each side of the polygon takes one unit of the parameter whatever its length, so the corner
    // is 1, the end is 2, and halfway along the side of length 4 is 0.5.
    const Case cases[] = {
        {5.0, -1.0, 1.0, "outside the corner: the knot between the pieces"},
        {-2.0, 1.0, 0.0, "before the start: the first end"},
        {6.0, 9.0, 2.0, "beyond the end: the last end"},
        {2.0, 0.5, 0.5, "inside the first piece"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        const double p[3] = {k.x, k.y, 0.0};
        double u = -1, foot[3], d;
        long rc = -7;
        BSProjectPointOnCurve(c.get(), p, &u, foot, &d, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_NEAR(u, k.u, 1e-12);
    }
}

TEST_F(ProjectPoint, FarSideOfACircleIsNotALocalTrap)
{
    Curve c = circle(10.0);
    for (int i = 0; i < 36; ++i) {
        // The shift of 0.01 keeps the test points off the angle pi, where atan2 jumps between pi
        // and -pi and the comparison of the two angles below could fail on round-off.
        const double a = 2 * kPi * i / 36 + 0.01;
        const double p[3] = {11 * std::cos(a), 11 * std::sin(a), 0.5};
        double u, foot[3], d;
        long rc = -7;
        BSProjectPointOnCurve(c.get(), p, &u, foot, &d, &rc);
        ASSERT_EQ(rc, 0);
        // The point is 1 outside the circle and 0.5 above its plane. The opposite side is also a
        // stationary point of the distance, at hypot(21, 0.5), and must not be the answer.
        EXPECT_NEAR(d, std::hypot(1.0, 0.5), 1e-10);
        EXPECT_NEAR(std::atan2(foot[1], foot[0]), std::atan2(p[1], p[0]), 1e-10);
    }
}

TEST_F(ProjectPoint, ManyPiecesUseScratchAndFailCleanly)
{
    std::mt19937 rng(9);
    Curve c = randomCurve(rng, 4, 800, true, false);  // its power form does not fit on the stack
    const double p[3] = {1, 2, 3};
    double u0 = 0;
    long rc = -7;
    // Run once without failures first, so that an error seen below comes from the allocation and
    // not from the curve.
    BSProjectPointOnCurve(c.get(), p, &u0, nullptr, nullptr, &rc);
    ASSERT_EQ(rc, 0);
    const long calls = ForEachAllocationFailure(
        [&] {
            double u;
            long r = 0;
            BSProjectPointOnCurve(c.get(), p, &u, nullptr, nullptr, &r);
            rc = r;
        },
        [&](long, long before) {
            // A failed request must end in this status, and the count of live blocks must return
            // to what it was before the call, so nothing leaks on the way out.
            EXPECT_EQ(rc, BSNOMEMORY);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    EXPECT_GE(calls, 1);
}

TEST_F(ProjectPoint, BadInput)
{
    Curve c = circle(1.0);
    const double p[3] = {0, 0, 0}, bad[3] = {NAN, 0, 0};
    double u;
    long rc = 0;
    BSProjectPointOnCurve(nullptr, p, &u, nullptr, nullptr, &rc);
    EXPECT_EQ(rc, BSINARG);
    BSProjectPointOnCurve(c.get(), bad, &u, nullptr, nullptr, &rc);
    EXPECT_EQ(rc, BSINARG);
    BSProjectPointOnCurve(c.get(), p, nullptr, nullptr, nullptr, &rc);
    EXPECT_EQ(rc, BSINARG);
    // This comes last because it spoils the curve for any later call.
    c->knots[4] = 0.9;  // knots no longer non-decreasing
    BSProjectPointOnCurve(c.get(), p, &u, nullptr, nullptr, &rc);
    EXPECT_EQ(rc, BSINARG);
}

// A clamped curve on [0, 1] from unweighted poles (x, y, z, w quadruples) and interior knots.
Curve weightedCurve(int order, const std::vector<double>& xyzw, const std::vector<double>& interior)
{
    const int n = static_cast<int>(xyzw.size() / 4);
    Curve c(order, n, true);
    for (int i = 0; i < n; ++i)
        setPole(c.get(), i, xyzw[4 * i], xyzw[4 * i + 1], xyzw[4 * i + 2], xyzw[4 * i + 3]);
    for (int i = 0; i < order; ++i) {
        c->knots[i] = 0.0;
        c->knots[n + i] = 1.0;
    }
    // Callers pass n - order interior knots in rising order. With order 3 and 9 poles these are
    // knots 3 to 8, between three zeros and three ones; more would overwrite the end knots and
    // fewer would leave some unset.
    for (size_t i = 0; i < interior.size(); ++i)
        c->knots[order + i] = interior[i];
    return c;
}

double distAt(const ZDLbsp_curve* c, double u, const double* p)
{
    double q[3];
    point(c, u, q);
    return dist(p, q);
}

// The foot is the curve's own point at the parameter, the distance is the foot's, and no
// neighbouring double of the parameter is nearer.
void expectExactFoot(const ZDLbsp_curve* c, const double* p)
{
    double u = -1, foot[3], d = -1;
    long rc = -7;
    BSProjectPointOnCurve(c, p, &u, foot, &d, &rc);
    ASSERT_EQ(rc, 0);
    double at[3];
    ASSERT_TRUE(point(c, u, at));
    // Exact equality needs the foot to come from the same evaluation as this one, so a foot
    // refined apart from u would fail here.
    EXPECT_EQ(dist(foot, at), 0.0) << "the foot is the curve point at u";
    EXPECT_EQ(d, dist(p, at));
    const double a = c->knots[c->order - 1], b = c->knots[c->numPoles];
    // At an end of the range the neighbour would lie outside the curve, so only the inner side is
    // tried.
    if (u > a) {
        EXPECT_LE(d, distAt(c, std::nextafter(u, a), p)) << "the double below u is nearer";
    }
    if (u < b) {
        EXPECT_LE(d, distAt(c, std::nextafter(u, b), p)) << "the double above u is nearer";
    }
}

TEST_F(ProjectPoint, FootIsTheExactPointAtTheParameter)
{
    struct Case {
        int order, poles;
        double weightSpread;
        const char* why;
    };
    const Case cases[] = {
        {10, 14, 1e3, "degree 9, weights 1e-3 to 1e3"},
        {3, 9, 1e3, "degree 2, weights 1e-3 to 1e3"},
        {4, 12, 1e2, "cubic, weights 1e-2 to 1e2"},
        {16, 20, 10.0, "degree 15"},
    };
    std::mt19937 rng(61);
    std::uniform_real_distribution<double> coord(-10.0, 10.0), expo(-1.0, 1.0), unit(0.0, 1.0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        for (int rep = 0; rep < 12; ++rep) {
            // An exponent drawn evenly from -1 to 1 spreads the weights evenly by magnitude: with
            // a spread of 1e3 they run from 1e-3 to 1e3.
            std::vector<double> xyzw, in;
            for (int i = 0; i < k.poles; ++i)
                xyzw.insert(xyzw.end(), {coord(rng), coord(rng), coord(rng), std::pow(k.weightSpread, expo(rng))});
            for (int i = k.order; i < k.poles; ++i)
                in.push_back(unit(rng));
            // The draws come in random order, and the projection rejects knots that decrease.
            std::sort(in.begin(), in.end());
            Curve c = weightedCurve(k.order, xyzw, in);
            for (int j = 0; j < 4; ++j) {
                const double p[3] = {coord(rng), coord(rng), coord(rng)};
                expectExactFoot(c.get(), p);
            }
        }
    }
}

TEST_F(ProjectPoint, HairThinSpansArePolishedToTheLastDouble)
{
    // Three sides of a square; the middle side lives in a span of width g, its points crowded
    // toward one end of the span by the weights.
    const double gaps[] = {1e-12, 1e-10, 1e-6};
    // The last point is 5 away from all three sides, so no particular foot is expected there, only
    // a consistent one.
    const double points[][3] = {{11, 5, 0}, {9, 2, 0}, {10.5, 9.9, 0}, {5, 5, 0}};
    for (double g : gaps) {
        SCOPED_TRACE(g);
        // The weights 1e3 and 1e-3 put the middle of the side at about 0.999999 of its span, so
        // half the side lies in the last millionth. With g = 1e-12 that is 1e-18 of parameter,
        // less than the spacing of doubles near 0.5, so neighbouring parameters can give points
        // far apart.
        Curve c = weightedCurve(2, {0, 0, 0, 1, 10, 0, 0, 1e3, 10, 10, 0, 1e-3, 0, 10, 0, 1}, {0.5, 0.5 + g});
        for (const auto& p : points)
            expectExactFoot(c.get(), p);
    }
}

}  // namespace
