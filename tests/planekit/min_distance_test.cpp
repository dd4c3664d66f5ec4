// Minimum distance between elements and the least and greatest distance of typed curves: each
// answer checked against a dense sampling of both curves, the points on their curves, and the
// edge cases of crossing, parallel, nested and concentric elements.
#include <cfloat>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "heap_fixture.h"
#include "intersection_curves.h"

using namespace planekit_test;

namespace {

// The least and greatest sampled distance, and the sampling's own slack: half the largest gap
// between neighbouring samples on either curve.
struct Sampled {
    // Start values that the first sampled pair replaces: no distance is above DBL_MAX or below 0.
    double least = DBL_MAX, greatest = 0.0, slack = 0.0;
};
// Compares each sample of one curve with each of the other, so the cost grows with the square of
// n: 1500 takes about six times as long as 600. The error is one-sided, because a sampled pair is
// a real pair of points: least can't fall below the true minimum and greatest can't rise above the
// true maximum, apart from rounding.
Sampled Dense(Curve& a, Curve& b, int n = 600)
{
    const std::vector<tagGPosition2d> pa = SampleCurve(a, n), pb = SampleCurve(b, n);
    Sampled s;
    for (const auto& p : pa)
        for (const auto& q : pb) {
            const double d = Dist(p, q);
            s.least = std::min(s.least, d);
            s.greatest = std::max(s.greatest, d);
        }
    // Takes the larger gap of the two curves, as the coarser sampling limits how closely the pair
    // can be trusted. Starting at 1 keeps the look back at i - 1 within the vector.
    for (const auto* v : {&pa, &pb})
        for (std::size_t i = 1; i < v->size(); ++i)
            s.slack = std::max(s.slack, 0.5 * Dist((*v)[i], (*v)[i - 1]));
    return s;
}

// Holds makers, not finished curves: each test builds its own fresh pair, and copying a row as
// GoogleTest does copies no curve.
struct Case {
    std::function<Curve()> a, b;
    const char* why;
};
// Must stay beside Case in this unnamed namespace, where GoogleTest's lookup by argument type
// finds it.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.why;
}

// Poles that swing up and down. Used with order 4 they make a cubic with several humps, so a
// search that settles for the first local minimum can land on the wrong one.
const std::vector<tagGPosition2d> kWave = {P(0, 0), P(1, 2), P(2, -1), P(3, 2), P(4, 0), P(5, 1)};

// The second argument of Curve::Bsp is the order, so three poles with 3 make a parabola. No row
// states a distance, as the test gets it by sampling, but simple ones can be worked out: the line
// at height 1.5 is 0.5 above the unit circle, and the segments apart are nearest from (1, 0) to
// (3, 1), a distance of the square root of 5.
std::vector<Case> Pairs()
{
    return {
        {[] { return Curve::Line(P(0, 3), P(5, 3.5)); }, [] { return Curve::Bsp(kWave, 4); }, "line above a wave"},
        {[] { return Curve::Ellipse(P(2, 5), V(1.5, 0.5), 0.4); }, [] { return Curve::Bsp(kWave, 4); },
         "ellipse above a wave"},
        {[] { return Curve::Arc(P(0, 0), V(1, 0), 1.0, 1, 0.5, 2.5); },
         [] { return Curve::Arc(P(3, 1), V(0, 1.5), 1.0, 1, 1.0, 4.0); }, "two circular arcs apart"},
        {[] { return Curve::Arc(P(0, 0), V(2, 0), 0.5, 1, 0.0, 3.0); },
         [] { return Curve::Ellipse(P(1, 4), V(0, 1), 0.6); }, "elliptic arc and ellipse"},
        {[] {
             return Curve::Bsp({P(0, 0), P(1, 1), P(2, 0), P(3, 1)}, 3);
         },
         [] {
             return Curve::Bsp({P(0, 2.5), P(1.5, 1.6), P(3, 2.5)}, 3);
         },
         "two B-splines facing each other"},
        {[] { return Curve::Line(P(0, 0), P(1, 0)); }, [] { return Curve::Line(P(3, 1), P(4, 3)); },
         "segments apart, nearest at their ends"},
        {[] { return Curve::Bsp(kWave, 4); }, [] { return Curve::Line(P(-1, 0.5), P(6, 0.5)); },
         "a wave crossing a line: distance 0"},
        {[] { return Curve::Line(P(-2, 1.5), P(2, 1.5)); }, [] { return Curve::Ellipse(P(0, 0), V(1, 0), 1.0); },
         "line above a circle"},
        {[] { return Curve::Line(P(1e6 - 3, 1e6 + 1.25), P(1e6 + 3, 1e6 + 1.25)); },
         [] { return Curve::Ellipse(P(1e6, 1e6), V(2, 0), 0.5); }, "at 1e6, a line above an ellipse"},
        {[] { return Curve::Ellipse(P(0, 0), V(2, 0), 0.5); }, [] { return Curve::Ellipse(P(4.5, 0.3), V(0, 1), 0.5); },
         "two ellipses apart: an interior pair"},
        {[] { return Curve::Ellipse(P(1e6, 1e6), V(2, 0), 0.5); },
         [] {
             // Pole heights 2, 1.2 and 2 put the parabola's lowest point at (2 + 2.4 + 2) / 4 =
             // 1.6, which is 0.6 above the top of the ellipse. Near 1e6 neighbouring doubles are
             // about 1e-10 apart, so differences of coordinates lose digits that the search may
             // need.
             return Curve::Bsp({P(1e6 - 1, 1e6 + 2), P(1e6, 1e6 + 1.2), P(1e6 + 1, 1e6 + 2)}, 3);
         },
         "at 1e6, a parabola over an ellipse"},
        {[] { return Curve::Ellipse(P(0, 0), V(2, 0), 0.5); },
         [] {
             // The same shape as the row before, moved to the origin. If only one of the two
             // fails, the size of the coordinates is the cause.
             return Curve::Bsp({P(-1, 2), P(0, 1.2), P(1, 2)}, 3);
         },
         "a parabola over an ellipse"},
        {[] { return Curve::Arc(P(0, 0), V(1, 0), 1.0, 1, 1e-9, kTwoPi - 1e-9); },
         [] { return Curve::Line(P(1.5, -1), P(1.5, 1)); }, "a nearly full arc: nearest across its gap"},
        {[] {
             // The curve peaks at (1, 0.5), halfway along its range, and the circle's lowest point
             // is (1, 2), so the nearest pair is 1.5 apart and well away from the spline's ends.
             return Curve::Bsp({P(0, 0), P(1, 1), P(2, 0)}, 3);
         },
         [] { return Curve::Ellipse(P(1, 3), V(1, 0), 1.0); }, "a spline's interior towards a circle"},
    };
}

class NearestPair : public ::testing::TestWithParam<Case> {};

// Checks the answer from both sides: the distance against the sampling, the two points against the
// distance, and each point against its own curve. A wrong pair that happens to have a plausible
// distance still fails.
TEST_P(NearestPair, AgreesWithADenseSampling)
{
    Curve a = GetParam().a(), b = GetParam().b();
    tagGPosition2d pa{}, pb{};
    double ta = 0, tb = 0, dist = -1;
    // A distance can't be -1, so an unwritten result fails the checks below.
    long status = kDirty;
    // Flag 0 keeps both curves to their own ranges, which is also all that the sampling covers.
    ZKMinDistInfTCTC2d(a.Typed(), b.Typed(), 0, &pa, &pb, &ta, &tb, &dist, &status);
    ASSERT_EQ(status, ZK_OK);
    const Sampled s = Dense(a, b);
    const double tol = GetDistanceTolerance();
    // The upper bound is tight because the true minimum can't exceed any sampled pair. The lower
    // bound needs the slack, since the true nearest points may lie between samples.
    EXPECT_LE(dist, s.least + tol);
    EXPECT_GE(dist, s.least - s.slack - tol);
    EXPECT_NEAR(Dist(pa, pb), dist, tol);
    EXPECT_LT(Off(a, pa), tol);
    EXPECT_LT(Off(b, pb), tol);
    // The result-line form of a B-spline pair says the same.
    if (b.tc.type == GEOM_BSPCURVE2D && a.tc.type == GEOM_BSPCURVE2D) {
        GLine2d r{};
        ZKMinDistLnCvCv2d(&a.spline->rec, &b.spline->rec, &r, &status);
        ASSERT_EQ(status, ZK_OK);
        // In the result-line form the end parameter is the distance, as the line starts at 0 on
        // one curve and runs to the other.
        EXPECT_NEAR(r.end, dist, tol);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NearestPair, ::testing::ValuesIn(Pairs()), Why<Case>);

}  // namespace

TEST(MinDistLines, CrossingParallelAndInLine)
{
    // a covers x from 0 to 4 on the x axis, and b covers y from -1 to 1 at x = 2, so they cross at
    // (2, 0).
    const GLine2d a{P(0, 0), U(1, 0), 0, 4}, b{P(2, -1), U(0, 1), 0, 2};
    GLine2d r{};
    long status = kDirty;
    ZKMinDistLnLnLn2d(&a, &b, &r, &status);
    ASSERT_EQ(status, ZK_OK);
    // A crossing gives a result line of exactly zero length. It has no direction of its own, so
    // (1, 0) is set, the same choice as for a line built from two coinciding points.
    EXPECT_EQ(r.end, 0.0);
    EXPECT_EQ(r.direction.x, 1.0);
    EXPECT_EQ(r.direction.y, 0.0);
    tagGPosition2d pa{}, pb{};
    double ta = 0, tb = 0, dist = -1;
    ZKMinDistInfLnLn2d(&a, &b, 0, &pa, &pb, &ta, &tb, &dist, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(dist, 0.0);
    EXPECT_TRUE(Near(pa, P(2, 0)));
    EXPECT_TRUE(Near(pb, P(2, 0)));
    // Side by side: the foot of an end point that falls inside the other segment.
    const GLine2d c{P(1, 1), U(1, 0), 0, 1};
    ZKMinDistInfLnLn2d(&a, &c, 0, &pa, &pb, &ta, &tb, &dist, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_NEAR(dist, 1.0, 1e-12);
    // In line with a gap: the nearest pair of end points.
    const GLine2d d{P(6, 0), U(1, 0), 0, 1};
    ZKMinDistInfLnLn2d(&a, &d, 0, &pa, &pb, &ta, &tb, &dist, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_NEAR(dist, 2.0, 1e-12);
    EXPECT_TRUE(Near(pa, P(4, 0)));
    EXPECT_TRUE(Near(pb, P(6, 0)));
    EXPECT_NEAR(ta, 4.0, 1e-12);
    EXPECT_NEAR(tb, 0.0, 1e-12);
}

TEST(MinDistLineArc, CircleCandidatesAndTheInsideOfACircle)
{
    // The full unit circle, written as an arc with ratio 1 and a range of one whole turn.
    const GArc2d circle{P(0, 0), V(1, 0), 1.0, 1, 0.0, kTwoPi};
    GLine2d r{};
    long status = kDirty;
    // A segment outside the circle whose centre's foot lies beyond it: an end-point candidate.
    const GLine2d beyond{P(2, 2), U(1, 0), 0, 3};
    ZKMinDistLnILnAr2d(&beyond, &circle, 0, &r, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(r.rootPoint, P(2, 2)));
    EXPECT_NEAR(r.end, std::sqrt(8.0) - 1.0, 1e-12);
    // A segment inside the circle: its end farthest from the centre is nearest to the circle.
    const GLine2d inside{P(-0.2, 0.1), U(1, 0), 0, 0.5};
    ZKMinDistLnILnAr2d(&inside, &circle, 0, &r, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_NEAR(r.end, 1.0 - std::hypot(0.3, 0.1), 1e-12);
    // Infinite: the crossing.
    ZKMinDistLnILnAr2d(&inside, &circle, 1, &r, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(r.end, 0.0);
    // A short line far along its carrier from an ellipse: taken as infinite, the nearest pair
    // lies far beyond both its ends.
    const GLine2d far{P(100, 0), U(1, 0), 0, 1};
    const GEllipse2d e{P(0, 5), V(3, 0), 0.5, 1};
    ZKMinDistLnILnEl2d(&far, &e, 1, &r, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_NEAR(r.end, 3.5, 1e-6);
    // The position is allowed more error than the distance: close to a minimum the distance
    // changes only with the square of a shift along the line, so a point off by 1e-4 still gives a
    // distance good to far better than 1e-6.
    EXPECT_TRUE(Near(r.rootPoint, P(0, 0), 1e-4));
    // A point exactly on the arc: length 0, direction (1, 0).
    const tagGPosition2d on = P(0, 1);
    ZKMinDistLnArPt2d(&circle, &on, &r, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(r.end, 0.0);
    EXPECT_EQ(r.direction.x, 1.0);
}

TEST(MinDistArcPoint, BeyondTheEndOfABoundedArc)
{
    // Runs from (1, 0) to (0, 1), with p on the far side of the centre. The ends are about 3.00
    // and 2.28 away, so the second end at a quarter turn is the nearest.
    const GArc2d quarter{P(0, 0), V(1, 0), 1.0, 1, 0.0, 0.5 * kPi};
    const tagGPosition2d p = P(-2, -0.1);
    double t = 0, dist = 0;
    tagGPosition2d foot{};
    long status = kDirty;
    ZKMinDistInfArPt2d(&quarter, &p, 0, &t, &foot, &dist, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(foot, P(0, 1), 1e-12));
    EXPECT_NEAR(t, 0.5 * kPi, 1e-12);
    // With flag 1 the rest of the circle counts too, and the distance is p's distance from the
    // centre less the radius, about 1.0025.
    ZKMinDistInfArPt2d(&quarter, &p, 1, &t, &foot, &dist, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_NEAR(dist, std::hypot(2.0, 0.1) - 1.0, 1e-12);
    // An elliptic arc: the same through the projection.
    const GArc2d flat{P(0, 0), V(2, 0), 0.5, 1, 0.0, 0.5 * kPi};
    ZKMinDistInfArPt2d(&flat, &p, 0, &t, &foot, &dist, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(foot, P(0, 1), 1e-9));
}

TEST(MinDistTyped, CrossingsWithinBothRangesArePreferred)
{
    // Two B-splines crossing twice, taken as infinite: the crossing inside both is given.
    Curve a = Curve::Bsp({P(0, 0), P(1, 2), P(2, 0)}, 3);
    Curve b = Curve::Line(P(-1, 0.5), P(3, 0.5));
    tagGPosition2d pa{}, pb{};
    double ta = 0, tb = 0, dist = -1;
    long status = kDirty;
    // Flag 1 takes both curves as infinite, yet the answer must still lie on the bounded curve,
    // which the last check of this test confirms.
    ZKMinDistInfTCTC2d(a.Typed(), b.Typed(), 1, &pa, &pb, &ta, &tb, &dist, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(dist, 0.0);
    EXPECT_NEAR(pa.y, 0.5, 1e-9);
    EXPECT_LT(Off(a, pa), 1e-9);
}

// ---- least and greatest distance -----------------------------------------------------------------

namespace {

// All outputs of one call, with Run to make it. Flags and distances start at -1, which is no valid
// result, so a test can tell a written 0 from an output left alone. Entry 0 of inMin and inMax
// belongs to the first curve and entry 1 to the second.
struct Extrema {
    int foundMin = -1, foundMax = -1;
    double tMinA = 0, tMinB = 0, distMin = -1, tMaxA = 0, tMaxB = 0, distMax = -1;
    tagGPosition2d pMinA{}, pMinB{}, pMaxA{}, pMaxB{};
    int inMin[2] = {-1, -1}, inMax[2] = {-1, -1};
    long status = kDirty;
    void Run(Curve& a, Curve& b)
    {
        // The minimum's outputs come first and the maximum's after them in the same order: found
        // flag, two parameters, two points, range flags, distance. Many neighbours share a type,
        // so the compiler would not notice a swap.
        ZKMinMaxDist2TypedCurvesWithParTangents(a.Typed(), b.Typed(), &foundMin, &tMinA, &tMinB, &pMinA, &pMinB, inMin,
                                                &distMin, &foundMax, &tMaxA, &tMaxB, &pMaxA, &pMaxB, inMax, &distMax,
                                                &status);
    }
};

}  // namespace

TEST(MinMaxDistance, CirclesApartCrossingNestedAndConcentric)
{
    // The second circle's centre and radius with the expected results; the first circle has radius
    // 2 about the origin in each row.
    struct Row {
        tagGPosition2d cb;
        double rb;
        int foundMin;
        double distMin, distMax;
        const char* why;
    };
    // With centre distance c and radius r the greatest distance is c + 2 + r. Apart, the least is
    // c - 2 - r, so 5 - 2 - 1 = 2. Nested, it is 2 - c - r, so 2 - 0.5 - 0.5 = 1. Where the
    // circles meet or coincide, no minimum is reported and the distance is 0.
    const Row rows[] = {
        {P(5, 0), 1.0, 1, 2.0, 8.0, "apart"},      {P(2, 0), 1.5, 0, 0.0, 5.5, "crossing"},
        {P(0.5, 0), 0.5, 1, 1.0, 3.0, "nested"},   {P(0, 0), 1.0, 1, 1.0, 3.0, "concentric"},
        {P(0, 0), 2.0, 0, 0.0, 4.0, "one circle"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        Curve a = Curve::Ellipse(P(0, 0), V(2, 0), 1.0);
        Curve b = Curve::Ellipse(r.cb, V(r.rb, 0), 1.0);
        Extrema x;
        x.Run(a, b);
        ASSERT_EQ(x.status, ZK_OK);
        EXPECT_EQ(x.foundMin, r.foundMin);
        EXPECT_NEAR(x.distMin, r.distMin, 1e-12);
        // A greatest distance must be found for each row, even the concentric ones, where endless
        // many pairs share it.
        EXPECT_EQ(x.foundMax, 1);
        EXPECT_NEAR(x.distMax, r.distMax, 1e-12);
        EXPECT_LT(Off(a, x.pMaxA), 1e-9);
        EXPECT_LT(Off(b, x.pMaxB), 1e-9);
        // With no minimum found, the distance alone has a meaning and the points are not examined.
        if (x.foundMin == 1) {
            EXPECT_NEAR(Dist(x.pMinA, x.pMinB), r.distMin, 1e-12);
            EXPECT_LT(Off(a, x.pMinA), 1e-9);
            EXPECT_LT(Off(b, x.pMinB), 1e-9);
        }
    }
}

TEST(MinMaxDistance, AnArcWhoseNearSideIsCutAway)
{
    // The left half of a circle, facing away from a circle on its right.
    Curve a = Curve::Arc(P(0, 0), V(1, 0), 1.0, 1, 0.5 * kPi, 1.5 * kPi);
    Curve b = Curve::Ellipse(P(4, 0), V(1, 0), 1.0);
    Extrema x;
    x.Run(a, b);
    ASSERT_EQ(x.status, ZK_OK);
    EXPECT_EQ(x.foundMin, 1);
    // On the full circle the point nearest to the other one is (1, 0), which this arc lacks. The
    // minimum is still reported as found, with range flag 0 for the first curve. A caller who
    // needs a point on the arc itself must therefore read the flags as well as foundMin.
    EXPECT_EQ(x.inMin[0], 0);
    EXPECT_EQ(x.inMin[1], 1);
    // The farthest point (-1, 0) is in the middle of the half that was kept.
    EXPECT_EQ(x.inMax[0], 1);
}

TEST(MinMaxDistance, EllipsesAgainstADenseSampling)
{
    Curve a = Curve::Ellipse(P(0, 0), V(2, 0.5), 0.5);
    // The first centre puts the ellipses apart. The second lies inside the first ellipse while the
    // top of b at (1, 2) lies outside it, so the two curves cross. This exercises both branches at
    // the end of the loop.
    for (const tagGPosition2d& c : {P(6, 1), P(1, 0.5)}) {
        SCOPED_TRACE(c.x);
        Curve b = Curve::Ellipse(c, V(0, 1.5), 0.4);
        Extrema x;
        x.Run(a, b);
        ASSERT_EQ(x.status, ZK_OK);
        const Sampled s = Dense(a, b, 1500);
        ASSERT_EQ(x.foundMax, 1);
        EXPECT_NEAR(x.distMax, s.greatest, s.slack + 1e-6);
        // A sampled pair is a real pair, so the true maximum can't be smaller than the sampled
        // one; only rounding is allowed for.
        EXPECT_GE(x.distMax, s.greatest - 1e-9);
        EXPECT_LT(Off(a, x.pMaxA), 1e-7);
        EXPECT_LT(Off(b, x.pMaxB), 1e-7);
        if (x.foundMin == 1) {
            EXPECT_NEAR(x.distMin, s.least, s.slack + 1e-6);
        } else {
            // Reporting no minimum is accepted only if the samples themselves come close enough
            // for the curves to meet.
            EXPECT_LT(s.least, s.slack + 1e-6);
        }
    }
}

TEST(MinMaxDistance, SplinesWithManyPolesAndAnArc)
{
    // 30 poles: more samples than the local buffers hold.
    std::vector<tagGPosition2d> poles;
    for (int i = 0; i < 30; ++i)
        poles.push_back(P(i * 0.3, std::sin(i * 0.4)));
    Curve a = Curve::Bsp(poles, 4);
    // The lower half of a circle around (4, 6), from angle pi to twice pi, so it bulges down
    // towards the spline and its nearest point is inside its range.
    Curve b = Curve::Arc(P(4, 6), V(1.5, 0), 1.0, 1, kPi, kTwoPi);
    Extrema x;
    x.Run(a, b);
    ASSERT_EQ(x.status, ZK_OK);
    // Fatal, as the points and distance compared below mean nothing without a minimum.
    ASSERT_EQ(x.foundMin, 1);
    const Sampled s = Dense(a, b);
    EXPECT_NEAR(x.distMin, s.least, s.slack + 1e-6);
    EXPECT_EQ(x.inMin[1], 1);
    EXPECT_NEAR(Dist(x.pMinA, x.pMinB), x.distMin, 1e-9);
    // The wrong kinds.
    Curve line = Curve::Line(P(0, 0), P(1, 0));
    Extrema y;
    y.Run(line, b);
    EXPECT_EQ(y.status, ZK_INVALID_ARG);
    EXPECT_EQ(y.foundMin, 0);
    EXPECT_EQ(y.foundMax, 0);
}

class DistanceAllocation : public HeapCheckedTest {};

// Repeats each call with allocations made to fail, and after each failure checks the reported
// status and that the heap holds no more blocks than before.
TEST_F(DistanceAllocation, EveryFailureGivesTheCallersStatusAndLeaksNothing)
{
    // Enough poles that the service needs heap scratch; a smaller curve might use local buffers
    // only and leave nothing to fail.
    std::vector<tagGPosition2d> poles;
    for (int i = 0; i < 30; ++i)
        poles.push_back(P(i * 0.3, std::sin(i * 0.4)));
    Curve a = Curve::Bsp(poles, 4);
    Curve b = Curve::Arc(P(4, 6), V(1.5, 0), 1.0, 1, kPi, kTwoPi);
    Curve c = Curve::Bsp({P(0, 0), P(1, 2), P(2, 0)}, 3);
    Curve d = Curve::Line(P(-1, 5), P(3, 5));
    // The curves are built and their pointers taken before the loops, so that the failures fall in
    // the call being tested and not in the setup.
    const GTypedCurve2d *ta = a.Typed(), *tb = b.Typed(), *tc = c.Typed(), *td = d.Typed();
    long status = 0;
    // Captures status by reference, so the lambdas below must write to this same variable for the
    // check to see their result. The first argument is not needed.
    auto check = [&](long, long before) {
        EXPECT_TRUE(status == ZK_NO_MEMORY || status == ZK_LIBRARY_ERROR) << status;
        EXPECT_EQ(BSHeapOutstanding(), before);
    };
    // The result must be above 0, or the loop would have passed without testing a single failure.
    EXPECT_GT(ForEachAllocationFailure(
                  [&] {
                      Extrema x;
                      ZKMinMaxDist2TypedCurvesWithParTangents(
                          ta, tb, &x.foundMin, &x.tMinA, &x.tMinB, &x.pMinA, &x.pMinB, x.inMin, &x.distMin, &x.foundMax,
                          &x.tMaxA, &x.tMaxB, &x.pMaxA, &x.pMaxB, x.inMax, &x.distMax, &status);
                  },
                  check),
              0);
    // The line at height 5 stays clear of the parabola, whose top is at height 1, so the call
    // can't finish early with a crossing and has to go on to the search for the nearest pair.
    EXPECT_GT(ForEachAllocationFailure(
                  [&] {
                      tagGPosition2d pa{}, pb{};
                      double u = 0, v = 0, dist = 0;
                      ZKMinDistInfTCTC2d(tc, td, 1, &pa, &pb, &u, &v, &dist, &status);
                  },
                  check),
              0);
}

TEST_F(DistanceAllocation, ManyCrossingsTakeScratchBeyondTheLocalRoom)
{
    // A polygon of 60 vertices zigzagging across a line: 59 crossings, more than the local
    // room of the crossing flags holds.
    std::vector<tagGPosition2d> poles;
    // Heights alternate between 0 and 1. With order 2 the curve is the polygon itself, so each of
    // its 59 sides crosses the height 0.5 once, at x = 0.5, 1.5 and so on.
    for (int i = 0; i < 60; ++i)
        poles.push_back(P(i, i % 2 == 0 ? 0.0 : 1.0));
    Curve zig = Curve::Bsp(poles, 2);
    // Reaches past the polygon on both sides, so each crossing is inside both ranges and the
    // service has to handle them all.
    Curve line = Curve::Line(P(-1, 0.5), P(61, 0.5));
    tagGPosition2d pa{}, pb{};
    double ta = 0, tb = 0, dist = -1;
    long status = kDirty;
    ZKMinDistInfTCTC2d(zig.Typed(), line.Typed(), 1, &pa, &pb, &ta, &tb, &dist, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(dist, 0.0);
    // Any of the crossings is a right answer, so the test asks only for the right height and a
    // point on the polygon.
    EXPECT_NEAR(pa.y, 0.5, 1e-9);
    EXPECT_LT(Off(zig, pa), 1e-9);
}

namespace {

// The sine of the angle between the segment p..q and the tangent of c at p: 1 when the
// segment is normal to the curve there.
double NormalTo(Curve& c, const tagGPosition2d& p, const tagGPosition2d& q)
{
    double t = 0.0, lo = 0.0, hi = 0.0;
    long status = kDirty;
    // The position is turned back into a parameter first, because the tangent is taken by stepping
    // along the curve's parameter.
    ZKGTypedCurveGetParameterFromPosition2d(c.Typed(), &p, &t, &status);
    ZKTypedCurveGetParameterRange2d(c.Typed(), &lo, &hi, &status);
    // The step is a fixed share of the range, so it suits curves of any parameter length.
    const double h = 1e-4 * (hi - lo);
    // The chord between a step ahead and a step back is symmetric about p, so its direction
    // differs from the tangent only by a term in the square of the step.
    const tagGPosition2d f = At(c, t + h), b = At(c, t - h);
    const double tx = f.x - b.x, ty = f.y - b.y, vx = q.x - p.x, vy = q.y - p.y;
    // The dot product of chord and segment over both their lengths. It falls to 0 as the segment
    // becomes perpendicular to the curve, which is what the limits of 1e-6 in the test below ask
    // for. The absolute value makes the direction of travel irrelevant. The points p and q must
    // differ, or the division is by zero.
    return std::fabs(tx * vx + ty * vy) / (std::hypot(tx, ty) * std::hypot(vx, vy));
}

}  // namespace

// Sets no expected numbers. Whatever the service reports is checked for what it must mean: points
// on their curves, a distance that fits them and agrees with the sampling, and a maximum that is
// normal to both curves.
TEST(MinMaxDistance, HardPairsByMeaning)
{
    const std::vector<tagGPosition2d> arch = {P(-1, 3), P(0, 1.5), P(1, 3)};
    struct Row {
        std::function<Curve()> a, b;
        const char* why;
    };
    // Each row strains something: near ties by symmetry, a gap far below the sampling step, or
    // coordinates near 1e6. The concentric ellipses, for example, have two equally near pairs,
    // above and below the centre, each 1.8 - 1 = 0.8 apart. For the pair 1e-9 apart, both branches
    // below can accept the answer.
    const Row rows[] = {
        {[] { return Curve::Ellipse(P(0, 0), V(3, 0), 0.6); }, [] { return Curve::Ellipse(P(0.4, 0.1), V(1, 0), 0.5); },
         "an ellipse inside another"},
        {[] { return Curve::Ellipse(P(0, 0), V(3, 0), 0.6); }, [] { return Curve::Ellipse(P(0, 0), V(0, 1), 0.5); },
         "concentric ellipses crosswise"},
        {[] { return Curve::Ellipse(P(1e6, 1e6), V(2, 0), 0.5); },
         [] { return Curve::Ellipse(P(1e6 + 5, 1e6 + 1), V(0, 1.5), 0.4); }, "ellipses apart at 1e6"},
        {[] { return Curve::Ellipse(P(0, 0), V(2, 0), 0.5); },
         [] { return Curve::Ellipse(P(4 + 1e-9, 0), V(2, 0), 0.5); }, "ellipses 1e-9 apart"},
        {[] { return Curve::Arc(P(0, 0), V(1, 0), 1.0, 1, 1e-9, kTwoPi - 1e-9); },
         [] { return Curve::Ellipse(P(4, 0), V(1, 0), 1.0); }, "a nearly full arc and a circle"},
        {[] { return Curve::Ellipse(P(1e6, 1e6), V(2, 0), 1.0); },
         [] { return Curve::Ellipse(P(1e6 + 0.5, 1e6), V(1, 0), 1.0); }, "nested circles at 1e6"},
        {[] { return Curve::Ellipse(P(0, 0), V(2, 0), 0.5); }, [arch] { return Curve::Bsp(arch, 3); },
         "an ellipse and a parabola above it"},
        {[] { return Curve::Ellipse(P(1e6, 1e6), V(2, 0), 0.5); },
         [arch] {
             // A copy, because a by-value capture is const inside the lambda and the poles have to
             // be shifted.
             std::vector<tagGPosition2d> p = arch;
             for (auto& q : p)
                 q = P(q.x + 1e6, q.y + 1e6);
             return Curve::Bsp(p, 3);
         },
         "an ellipse and a parabola above it at 1e6"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        Curve a = r.a(), b = r.b();
        Extrema x;
        x.Run(a, b);
        ASSERT_EQ(x.status, ZK_OK);
        const Sampled s = Dense(a, b, 1500);
        const double tol = GetDistanceTolerance();
        // A found minimum must not exceed the sampled one by more than the tolerance, so a merely
        // local minimum fails here even if its points are right.
        if (x.foundMin == 1) {
            EXPECT_LT(Off(a, x.pMinA), tol);
            EXPECT_LT(Off(b, x.pMinB), tol);
            EXPECT_NEAR(Dist(x.pMinA, x.pMinB), x.distMin, tol);
            EXPECT_NEAR(x.distMin, s.least, s.slack + tol);
            EXPECT_LE(x.distMin, s.least + tol);
        } else {
            // When no minimum is found the distance must be exactly 0, and the sampling must
            // confirm that the curves really come together.
            EXPECT_EQ(x.distMin, 0.0);
            EXPECT_LT(s.least, s.slack + tol) << "no minimum reported for curves apart";
        }
        // A missing maximum is accepted without further checks; only a reported one is examined.
        if (x.foundMax == 1) {
            EXPECT_LT(Off(a, x.pMaxA), tol);
            EXPECT_LT(Off(b, x.pMaxB), tol);
            EXPECT_NEAR(Dist(x.pMaxA, x.pMaxB), x.distMax, tol);
            // The sampling may fall short of the true maximum, so the slack is added on the upper
            // side here, the opposite of the minimum.
            EXPECT_LE(x.distMax, s.greatest + s.slack + tol);
            // A pair that is merely far apart, such as one at the cut end of an open curve, is not
            // enough: the joining segment has to meet both curves at a right angle, to about 1e-6
            // radians. The second call swaps the points because the tangent is taken at the first
            // one given.
            EXPECT_LT(NormalTo(a, x.pMaxA, x.pMaxB), 1e-6);
            EXPECT_LT(NormalTo(b, x.pMaxB, x.pMaxA), 1e-6);
        }
    }
}
