// Arc length, midpoint, walking a distance along a curve and stroking within a chord height.
#include <cmath>
#include <random>

#include "eval_curves.h"
#include "heap_fixture.h"

using namespace evaltest;

namespace {

// Lengths are checked against closed forms where one exists (circle, straight sides, cusp) and
// otherwise against each other: a parameter found by walking a distance is measured back from the
// start and must give that distance.
class MeasureLength : public HeapCheckedTest {};

// Puts the chord height (entry 10) back whatever the test did with it.
class ChordHeightGuard {
public:
    ChordHeightGuard() : saved_(BSTolerances[10]) {}
    // The destructor also runs when an ASSERT leaves the test early, so a changed height does not
    // carry over into later tests.
    ~ChordHeightGuard()
    {
        long rc = 0;
        BSChangeTolerance(&rc, 10, saved_);
    }

private:
    double saved_;
};

// Measures between u0 and u1 and checks the return code on the way. wrapped may stay null when the
// caller does not ask which arc was taken. EXPECT is used because ASSERT cannot stand in a
// function that returns a double.
double length(const ZDLbsp_curve* c, double u0, double u1, const double* mid, int16_t* wrapped = nullptr)
{
    // Both outputs start at values a good call cannot give, so an output left unwritten shows up
    // as a failure.
    long rc = -7;
    double len = -1;
    BSArcLength(&rc, wrapped, c, &u0, &u1, mid, &len);
    EXPECT_EQ(rc, 0);
    return len;
}

TEST_F(MeasureLength, CircleAndLineLengthsAreExact)
{
    Curve c = circle(3.0);
    const double mid = 0.5;
    EXPECT_NEAR(length(c.get(), 0.0, 1.0, &mid), 6 * kPi, 1e-9);
    EXPECT_NEAR(length(c.get(), 0.0, 0.25, nullptr), 1.5 * kPi, 1e-10) << "a quarter";
    EXPECT_NEAR(length(c.get(), 0.25, 0.0, nullptr), 1.5 * kPi, 1e-10) << "ends in either order";
    // The sides are 5 and 12 long and each takes one unit of parameter, so 0 to 2 measures 17, and
    // 0.5 to 1.5 takes half of each side: 2.5 + 6 = 8.5.
    Curve line = polygon({0, 0, 0, 3, 4, 0, 3, 4, 12});
    EXPECT_NEAR(length(line.get(), 0.0, 2.0, nullptr), 17.0, 1e-12);
    EXPECT_NEAR(length(line.get(), 0.5, 1.5, nullptr), 8.5, 1e-12);
}

TEST_F(MeasureLength, MiddleParameterPicksTheArcOfAClosedCurve)
{
    Curve c = circle(1.0);
    struct Case {
        double u0, u1, mid;
        double len;
        int16_t wrapped;
        const char* why;
    };
    // On the unit circle 0.25 to 0.5 is a quarter turn, 0.5 pi. A middle of 0.9 is not between
    // them, so the other three quarters are measured, 1.5 pi, and wrapped turns to 1.
    const Case cases[] = {
        {0.25, 0.5, 0.3, 0.5 * kPi, 0, "middle between the two: the short arc"},
        {0.25, 0.5, 0.9, 1.5 * kPi, 1, "middle outside: the arc over the seam"},
        {0.5, 0.25, 0.1, 1.5 * kPi, 1, "ends given backwards, middle outside"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        int16_t wrapped = 9;
        EXPECT_NEAR(length(c.get(), k.u0, k.u1, &k.mid, &wrapped), k.len, 1e-10);
        EXPECT_EQ(wrapped, k.wrapped);
    }
    // On an open curve the middle parameter cannot pick another arc.
    Curve line = polygon({0, 0, 0, 1, 0, 0, 2, 0, 0});
    const double mid = 1.9;
    int16_t wrapped = 9;
    EXPECT_NEAR(length(line.get(), 0.2, 1.0, &mid, &wrapped), 0.8, 1e-12);
    EXPECT_EQ(wrapped, 0);
}

TEST_F(MeasureLength, ParametersReachedByWalkingHaveTheWalkedLength)
{
    std::mt19937 rng(3);
    for (int rep = 0; rep < 20; ++rep) {
        Curve c = randomCurve(rng, 3 + rep % 3, 8 + rep, rep % 2 == 1);
        const double total = length(c.get(), 0.0, 1.0, nullptr);
        for (double f : {0.1, 0.37, 0.5, 0.93}) {
            long rc = -7;
            double u = -1;
            // Finds the parameter a fraction f of the way along; measuring 0 to u afterwards must
            // return f * total, so the search and the measurement check each other. The tolerance
            // is a share of the total because the curves differ in size.
            BSParamAtArcLength(&rc, c.get(), total, 0.0, f * total, 1.0, &u);
            ASSERT_EQ(rc, 0);
            EXPECT_NEAR(length(c.get(), 0.0, u, nullptr), f * total, 1e-8 * total);
            // Walking back from the end by the rest arrives at the same point.
            const double start = 1.0, back = -(1.0 - f) * total;
            double v = -1;
            BSPointAtDistance(&rc, c.get(), &start, &back, nullptr, &v);
            ASSERT_EQ(rc, 0);
            // u and v are compared by the length between them, since how far a parameter step
            // moves the point varies along the curve.
            EXPECT_NEAR(length(c.get(), u, v, nullptr), 0.0, 1e-7 * total);
        }
        double mu = -1, mp[3], at[3];
        long rc = -7;
        BSCurveMidPoint(c.get(), &mu, mp, &rc);
        ASSERT_EQ(rc, 0);
        point(c.get(), mu, at);
        EXPECT_NEAR(dist(at, mp), 0.0, 1e-12);
        EXPECT_NEAR(length(c.get(), 0.0, mu, nullptr), 0.5 * total, 1e-8 * total);
    }
}

TEST_F(MeasureLength, WalkingPastTheEndSaysSoAndGivesTheEnd)
{
    // The line is 2 long on the range 0 to 1, so 1 is left from the start at 0.5. A walk of 1.5
    // runs past it and u stops at exactly 1.0, while 0.5 moves u by 0.5 / 2 to 0.75.
    Curve line = polygon({0, 0, 0, 2, 0, 0});
    const double start = 0.5, far = 1.5, acc = 0.0;
    double u = -1;
    long rc = -7;
    BSPointAtDistance(&rc, line.get(), &start, &far, &acc, &u);
    EXPECT_EQ(rc, BSNOTEXTENDABLE);
    EXPECT_EQ(u, 1.0);
    const double exact = 0.5;
    BSPointAtDistance(&rc, line.get(), &start, &exact, &acc, &u);
    EXPECT_EQ(rc, 0);
    EXPECT_NEAR(u, 0.75, 1e-12);
    BSParamAtArcLength(&rc, line.get(), 2.0, 0.0, 2.5, 1.0, &u);
    EXPECT_EQ(rc, BSNOTEXTENDABLE);
    BSParamAtArcLength(&rc, line.get(), 2.0, 0.0, -0.5, 1.0, &u);
    EXPECT_EQ(rc, BSNOTEXTENDABLE);
}

TEST_F(MeasureLength, StrokedChordsStayWithinTheChordHeight)
{
    ChordHeightGuard guard;
    std::mt19937 rng(21);
    struct Case {
        double height;
        const char* why;
    };
    const Case cases[] = {{1e-1, "coarse"}, {1e-3, "the default fit tolerance"}, {1e-6, "fine"}};
    Curve curves[3] = {circle(5.0), randomCurve(rng, 4, 14, true), randomCurve(rng, 3, 9, false)};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        long rc = -7;
        BSChangeTolerance(&rc, 10, k.height);
        ASSERT_EQ(rc, 0);
        for (Curve& c : curves) {
            long count = 0;
            double* pts = nullptr;
            BSStrokeCurve(c.get(), &count, &pts, 0, &rc);
            ASSERT_EQ(rc, 0);
            ASSERT_GE(count, 2);
            double a[3], b[3];
            point(c.get(), c.first(), a);
            point(c.get(), c.last(), b);
            EXPECT_NEAR(dist(pts, a), 0.0, 1e-12) << "starts at the start";
            EXPECT_NEAR(dist(pts + 3 * (count - 1), b), 0.0, 1e-12) << "ends at the end";
            // Every stroked point is on the curve, and the curve near each chord stays near it.
            double worst = 0.0;
            // With 1000 points the stride is 4 and 250 chords are tested; below 300 points it is 1
            // and none is skipped.
            const long stride = count / 300 + 1;  // enough chords to see any straying, in little time
            for (long i = 0; i + 1 < count; i += stride) {
                double u, foot[3], d;
                BSProjectPointOnCurve(c.get(), pts + 3 * i, &u, foot, &d, &rc);
                EXPECT_LT(d, 1e-9);
                const double* p = pts + 3 * i;
                const double* q = pts + 3 * (i + 1);
                for (int s = 1; s < 8; ++s) {
                    const double m[3] = {p[0] + (q[0] - p[0]) * s / 8, p[1] + (q[1] - p[1]) * s / 8,
                                         p[2] + (q[2] - p[2]) * s / 8};
                    BSProjectPointOnCurve(c.get(), m, &u, foot, &d, &rc);
                    worst = std::fmax(worst, d);
                }
            }
            EXPECT_LE(worst, k.height * 1.0001);
            BSFreeMemory(pts);
        }
    }
}

TEST_F(MeasureLength, StrokingFailsCleanlyAtEveryAllocation)
{
    std::mt19937 rng(4);
    Curve c = randomCurve(rng, 4, 700, false, false);
    long rc = 0, count = 0;
    double* pts = nullptr;
    ForEachAllocationFailure(
        [&] {
            BSStrokeCurve(c.get(), &count, &pts, 0, &rc);
            if (rc == 0)
                BSFreeMemory(pts);
        },
        [&](long, long before) {
            EXPECT_EQ(rc, BSNOMEMORY);
            // After a failure the outputs must be cleared, and the heap must stand where it did
            // before the call.
            EXPECT_EQ(pts, nullptr);
            EXPECT_EQ(count, 0);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
}

// A clamped curve from unweighted poles (x, y, z, w quadruples) and its knots.
Curve weightedCurve(int order, const std::vector<double>& xyzw, const std::vector<double>& knots)
{
    const int n = static_cast<int>(xyzw.size() / 4);
    bool rational = false;
    for (int i = 0; i < n; ++i)
        rational |= xyzw[4 * i + 3] != 1.0;
    Curve c(order, n, rational);
    for (int i = 0; i < n; ++i)
        setPole(c.get(), i, xyzw[4 * i], xyzw[4 * i + 1], xyzw[4 * i + 2], xyzw[4 * i + 3]);
    // The caller must supply n + order knots: four poles of order 4 need 8.
    for (int i = 0; i < n + order; ++i)
        c->knots[i] = knots[i];
    return c;
}

// The cusp (t^2, t^3) for t in [ta, tb] as one cubic span on [0, 1]; weights r^i keep the
// shape (a Moebius change of parameter) and move the cusp along the span.
Curve cuspCurve(double ta, double tb, double r)
{
    // With t = ta + s * d the coordinates become polynomials in s; cx and cy hold their
    // coefficients from s^0 to s^3. For ta = -1 and tb = 1, d is 2 and cx is 1, -4, 4, 0.
    const double d = tb - ta;
    const double cx[4] = {ta * ta, 2 * ta * d, d * d, 0.0};
    const double cy[4] = {ta * ta * ta, 3 * ta * ta * d, 3 * ta * d * d, d * d * d};
    const double bin[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
    std::vector<double> xyzw;
    double w = 1.0;
    // Turns the power coefficients into Bezier poles: pole i sums C(i, j) / C(3, j) times
    // coefficient j, with the binomials taken from bin. For ta = -1 and tb = 1 the poles come out
    // as (1, -1), (-1/3, 1), (-1/3, -1), (1, 1).
    for (int i = 0; i < 4; ++i) {
        double x = 0, y = 0;
        for (int j = 0; j <= i; ++j) {
            x += bin[i][j] / bin[3][j] * cx[j];
            y += bin[i][j] / bin[3][j] * cy[j];
        }
        xyzw.insert(xyzw.end(), {x, y, 0.0, w});
        // Weights 1, r, r^2, r^3 move the point of s = 0.5 to u = 1 / (1 + r), so r = 10 puts a
        // mid-span cusp at about 0.091.
        w *= r;
    }
    return weightedCurve(4, xyzw, {0, 0, 0, 0, 1, 1, 1, 1});
}

// Length of (t^2, t^3) from 0 to t, signed like t.
double cuspArc(double t)
{
    // The speed is |t| * sqrt(4 + 9t^2), which integrates to ((4 + 9t^2)^1.5 - 8) / 27. The sign
    // lets a length across the cusp be got by subtraction: from -1 to 1 it is 1.44 - (-1.44) =
    // 2.88.
    const double v = std::pow(4 + 9 * t * t, 1.5) - 8.0;
    return (t < 0 ? -v : v) / 27.0;
}

TEST_F(MeasureLength, CuspsNearASpanEndKeepTheirStub)
{
    struct Case {
        double ta, tb, ratio;
        const char* why;
    };
    const Case cases[] = {
        {-0.003, 1.0, 1.0, "cusp 0.3% after the span start"},
        {-1.0, 0.003, 1.0, "cusp 0.3% before the span end"},
        {-0.0004, 1.0, 1.0, "cusp 0.04% after the span start"},
        {-1.0, 1.0, 1.0, "cusp mid-span"},
        {-1.0, 1.0, 10.0, "cusp mid-curve, weights 1, 10, 100, 1000 push it toward the start"},
        {-0.003, 1.0, 0.5, "rational, cusp near the start"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        Curve c = cuspCurve(k.ta, k.tb, k.ratio);
        // The piece before the cusp at ta = -0.003 is about 9e-6 long, but the tolerance is about
        // 1.4e-11, so leaving it out would fail the test.
        const double want = cuspArc(k.tb) - cuspArc(k.ta);
        EXPECT_NEAR(length(c.get(), 0.0, 1.0, nullptr), want, 1e-11 * want);
    }
}

TEST_F(MeasureLength, MidpointOfACuspNearItsSpanEnd)
{
    // Symmetric about the cusp, so half the length is at the cusp (0, 0, 0) whatever the
    // parameter does there.
    const double ratios[] = {1.0, 10.0, 0.1, 30.0};
    for (double r : ratios) {
        SCOPED_TRACE(r);
        Curve c = cuspCurve(-1.0, 1.0, r);
        double u = -1, p[3] = {9, 9, 9};
        long rc = -7;
        BSCurveMidPoint(c.get(), &u, p, &rc);
        ASSERT_EQ(rc, 0);
        const double origin[3] = {0, 0, 0};
        EXPECT_LT(dist(p, origin), 1e-9);
    }
}

TEST_F(MeasureLength, NearlyStillStretchesAreMeasuredAtOnce)
{
    // Two straight spans whose middle pole is the joint: the curve almost stands still about
    // u = 0.5 (weights 10 and 0.1 crowd the parameter there).
    Curve c = weightedCurve(3, {0, 0, 0, 1, 1, 1, 0, 10, 1, 1, 0, 0.1, 2, 0, 0, 1}, {0, 0, 0, 0.5, 1, 1, 1});
    // The two legs (0, 0) to (1, 1) to (2, 0) are sqrt(2) each, so half the length ends at the
    // joint.
    const double joint[3] = {1, 1, 0};
    double u = -1, p[3];
    long rc = -7;
    BSCurveMidPoint(c.get(), &u, p, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_LT(dist(p, joint), 1e-9);
    EXPECT_NEAR(length(c.get(), 0.0, 1.0, nullptr), 2 * std::sqrt(2.0), 1e-11);
    BSParamAtArcLength(&rc, c.get(), 0.0, 0.0, 0.5 * std::sqrt(2.0), 1.0, &u);
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(point(c.get(), u, p));
    const double quarter[3] = {0.5, 0.5, 0};
    EXPECT_LT(dist(p, quarter), 1e-9);
}

TEST_F(MeasureLength, WideWeightsGiveConsistentWalks)
{
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> coord(-10.0, 10.0), expo(-3.0, 3.0), unit(0.0, 1.0);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        const int order = 3 + trial % 4, n = order + 1 + trial % 5;
        std::vector<double> xyzw, knots(order, 0.0);
        for (int i = 0; i < n; ++i)
            xyzw.insert(xyzw.end(), {coord(rng), coord(rng), coord(rng), std::pow(10.0, expo(rng))});
        std::vector<double> in;
        for (int i = order; i < n; ++i)
            in.push_back(unit(rng));
        std::sort(in.begin(), in.end());
        knots.insert(knots.end(), in.begin(), in.end());
        knots.insert(knots.end(), order, 1.0);
        Curve c = weightedCurve(order, xyzw, knots);
        const double total = length(c.get(), 0.0, 1.0, nullptr);
        double u = -1, p[3];
        long rc = -7;
        BSCurveMidPoint(c.get(), &u, p, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_NEAR(length(c.get(), 0.0, u, nullptr), 0.5 * total, 1e-9 * total);
        EXPECT_NEAR(length(c.get(), 0.0, u, nullptr) + length(c.get(), u, 1.0, nullptr), total, 1e-10 * total);
    }
}

TEST_F(MeasureLength, ThinSpansAreMeasuredInTheirOwnParameter)
{
    // Three sides of a square of side 10; the middle side lives in a span of width g and
    // the wide weights crowd its points toward one end of that span.
    const double gaps[] = {1e-12, 1e-9, 1e-6, 0.25};
    for (double g : gaps) {
        SCOPED_TRACE(g);
        // In the middle span the weights 1e3 and 1e-3 hold the point back: at half the span it has
        // covered about 1e-6 of the side, and nearly the whole side falls in the last stretch.
        Curve c =
            weightedCurve(2, {0, 0, 0, 1, 10, 0, 0, 1e3, 10, 10, 0, 1e-3, 0, 10, 0, 1}, {0, 0, 0.5, 0.5 + g, 1, 1});
        // Missing the thin span would give 20 instead of 30; the next two checks measure pairs of
        // sides that share it.
        EXPECT_NEAR(length(c.get(), 0.0, 1.0, nullptr), 30.0, 30.0 * 1e-11);
        EXPECT_NEAR(length(c.get(), 0.0, 0.5 + g, nullptr), 20.0, 20.0 * 1e-11);
        EXPECT_NEAR(length(c.get(), 0.5, 1.0, nullptr), 20.0, 20.0 * 1e-11);
    }
}

}  // namespace
