// Offsets of planar curves: distance to the base curve, cut loops, corners and pieces.
#include "numeric/constants.h"
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "curve_distance_oracle.h"
#include "eval_curves.h"
#include "heap_fixture.h"

using namespace evaltest;

namespace {

// Where the exact result is not known, the offset is sampled and each sample measured back to the
// base curve: a loop left uncut would show as points nearer than the distance, a badly fitted
// stretch as points off it.
class Offset : public HeapCheckedTest {};

const double kUp[3] = {0, 0, 1};

// A full ellipse about the origin with half-axes a and b along x and y. Its tightest radius is b *
// b / a when a is the longer, 4 / 5 = 0.8 for ellipse(5, 2), and inward offsets beyond that form
// loops.
Curve ellipse(double a, double b)
{
    Curve c(3, 9, true);
    const double center[3] = {0, 0, 0}, major[3] = {a, 0, 0}, minor[3] = {0, b, 0};
    int16_t kind = 0;
    long rc = 0;
    BSConicToCurve(center, major, minor, 0.0, numeric::kTwoPi, 0, 0, 0, nullptr, nullptr, nullptr, &kind, c.get(), &rc);
    return c;
}

Curve wave()
{  // an open cubic with both bends
    Curve c(4, 6, false);
    const double px[6][2] = {{0, 0}, {2, 3}, {4, -1}, {6, 3}, {8, -2}, {10, 1}};
    for (int i = 0; i < 6; ++i)
        setPole(c.get(), i, px[i][0], px[i][1], 0);
    // Six poles of order 4 need ten knots; the inner ones at 0.3 and 0.6 split the wave into three
    // spans.
    const double k[10] = {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1};
    for (int i = 0; i < 10; ++i)
        c->knots[i] = k[i];
    return c;
}

// Smallest and largest distance of the offset's points from the base curve.
void distanceRange(const ZDLbsp_curve* base, const ZDLbsp_curve* off, double* lo, double* hi)
{
    *lo = INFINITY;
    *hi = 0;
    // The curve is defined from knots[order - 1] to knots[numPoles], and both ends are among the
    // 2001 samples.
    const double u0 = off->knots[off->order - 1], u1 = off->knots[off->numPoles];
    for (int i = 0; i <= 2000; ++i) {
        double p[3], u, foot[3], d;
        long rc = 0;
        point(off, u0 + (u1 - u0) * i / 2000, p);
        BSProjectPointOnCurve(base, p, &u, foot, &d, &rc);
        *lo = std::fmin(*lo, d);
        *hi = std::fmax(*hi, d);
    }
}

struct Case {
    Curve (*make)();
    double side[3];
    double dist;
    long loops;  // -1: at least one
    const char* why;
};

TEST_F(Offset, StaysAtTheDistanceAndCutsItsLoops)
{
    const Case cases[] = {
        {wave, {5, 10, 0}, 0.3, 0, "a wave, offset upwards"},
        {wave, {5, -10, 0}, 0.3, 0, "a wave, offset downwards"},
        {[] { return ellipse(5, 2); }, {10, 0, 0}, 1.0, 0, "an ellipse outwards"},
        {[] { return ellipse(5, 2); },
         {0, 0, 0},
         1.5,
         -1,
         "an ellipse inwards past the radius of curvature at its vertices (0.8): the loops go"},
        {wave, {5, -10, 0}, 1.5, -1, "a wave offset past the radius of its upper bends"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        Curve c = k.make();
        ZDLbsp_curve* off = nullptr;
        long rc = -7, pieces = -1, loops = -1;
        const int16_t one = 1;
        const double zero[3] = {0, 0, 0};
        BSCurveOffset(c.get(), k.dist, k.side, 0, 0, 2, &one, zero, &off, &pieces, &loops, &rc);
        ASSERT_EQ(rc, 0);
        // hold takes over the raw pointer that the call handed out, so the curve is released with
        // it when the loop pass ends.
        Curve hold;
        *hold.addr() = off;
        if (k.loops < 0) {
            EXPECT_GT(loops, 0);
        } else {
            EXPECT_EQ(loops, k.loops);
        }
        double lo, hi;
        distanceRange(c.get(), off, &lo, &hi);
        EXPECT_GT(lo, k.dist - 1e-3) << "no point nearer than the distance: no loop left";
        EXPECT_LT(hi, k.dist + 1e-3);
        // And the side: the offset's point nearest the side point is on the side point's side.
        double u, foot[3], d;
        BSProjectPointOnCurve(off, k.side, &u, foot, &d, &rc);
        double bu, bfoot[3], bd;
        BSProjectPointOnCurve(c.get(), k.side, &bu, bfoot, &bd, &rc);
        // The check needs a side point farther off than the distance. For (10, 0) the ellipse is 5
        // away and its outward offset 4, so the offset is nearer; on the other side it would be
        // farther.
        if (bd > k.dist) {
            EXPECT_LT(d, bd);
        }
    }
}

TEST_F(Offset, SeededWavesOfEveryOrderAreOffsetWithinTheFitTolerance)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int it = 0; it < 60; ++it) {
        const int order = 2 + it % 4, n = order + it % 7;
        const bool rational = it % 3 == 0;
        SCOPED_TRACE(::testing::Message() << "wave " << it << " order " << order << " poles " << n);
        Curve c(order, n, rational);
        for (int i = 0; i < order; ++i) {
            c->knots[i] = 0;
            c->knots[n + i] = 1;
        }
        std::vector<double> inner;
        // The inner knots are kept between 0.05 and 0.95, away from the repeated end knots, and
        // are sorted before they are stored.
        for (int i = 0; i < n - order; ++i)
            inner.push_back(0.05 + 0.9 * unit(rng));
        std::sort(inner.begin(), inner.end());
        for (int i = 0; i < n - order; ++i)
            c->knots[order + i] = inner[i];
        // x grows by at least 2.5 from pole to pole, so the wave runs forward and does not fold
        // back.
        for (int i = 0; i < n; ++i)
            setPole(c.get(), i, 3.0 * i + 0.5 * unit(rng), 6.0 * unit(rng) - 3.0, 0,
                    rational ? 0.3 + 2.7 * unit(rng) : 1);
        // The side point sits over or under the middle of the wave, far beyond its y range of -3
        // to 3, so it names a clear side.
        const double side[3] = {1.5 * n, it % 4 < 2 ? 100.0 : -100.0, 0};
        const double d = 0.1 + 1.5 * unit(rng);
        ZDLbsp_curve* off = nullptr;
        long rc = -7;
        BSCurveOffset(c.get(), d, side, 0, it % 2, 2, nullptr, nullptr, &off, nullptr, nullptr, &rc);
        ASSERT_EQ(rc, 0);
        Curve hold;
        *hold.addr() = off;
        double lo, hi;
        distanceRange(c.get(), off, &lo, &hi);
        // A polygon in mode 0 carries its corners on past the distance, so it has no upper bound
        // to test.
        if (order > 2 || it % 2 == 1) {
            EXPECT_LT(hi, d + BSTolerances[15]) << "never farther than the distance";
        }
        // This bound is looser than the upper one: it looks for a loop left standing near or
        // across the base, not for the quality of the fit.
        EXPECT_GT(lo, 0.5 * d) << "no loop comes back across the curve";
    }
}

// A cubic of 10 poles (x = 4i/9, y = sin 1.1i) whose weights alternate w and 1/w: a small w
// pulls it into near-corners at the heavy poles, where its offset turns round a small arc on
// the outer side and loops on the inner one, within a tiny stretch of the parameter.
Curve weightedWave(double w)
{
    Curve c(4, 10, w != 1.0);
    // With w = 1e-3 the poles weigh 1e-3 and 1e3 in turn, a ratio of a million between neighbours.
    for (int i = 0; i < 10; ++i)
        setPole(c.get(), i, 4.0 * i / 9.0, std::sin(1.1 * i), 0, i % 2 == 0 ? w : 1.0 / w);
    // Four zeros, then 1/7 to 6/7 in even steps for i = 4 to 9, then four ones.
    for (int i = 0; i < 14; ++i)
        c->knots[i] = i < 4 ? 0.0 : (i >= 10 ? 1.0 : (i - 3) / 7.0);
    return c;
}

// A closed quadratic round a square: edge midpoints (weight 1) and corners (weight w), so a
// heavy corner is nearly sharp and a light one nearly cut off.  mid false starts at a corner
// instead: every span is then a straight edge whose speed crowds towards its heavy end.
Curve weightedSquare(double w, bool mid)
{
    const double px[9][2] = {{1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}, {1, 0}};
    Curve c(3, 9, true);
    for (int i = 0; i < 9; ++i) {
        // Odd entries of px are corners and even ones edge midpoints. Without mid the list starts
        // one further on and wraps at 8, so poles 0 and 8 are both the corner (2, 0) and the curve
        // still closes.
        const int k = mid ? i : (i + 1) % 8;
        setPole(c.get(), i, px[k][0], px[k][1], 0, (k % 2 == 1) ? w : 1.0);
    }
    // The doubled inner knots make four quadratic spans that meet at the even poles, which the
    // curve passes through.
    const double k[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    for (int i = 0; i < 12; ++i)
        c->knots[i] = k[i];
    return c;
}
// Sets the flag so that the function fits the one-argument pointer in WideCase.
Curve roundSquare(double w)
{
    return weightedSquare(w, true);
}
Curve sharpSquare(double w)
{
    return weightedSquare(w, false);
}

TEST_F(Offset, WideWeightsAreOffsetWithinTheFitTolerance)
{
    struct WideCase {
        Curve (*make)(double);
        double w;
        double side[3];
        double dist;
        const char* why;
    };
    const WideCase cases[] = {
        {weightedWave, 1.0, {2, 5, 0}, 0.1, "the ordinary wave, every weight 1"},
        {weightedWave, 1e-3, {2, 5, 0}, 0.1, "weights 1e-3 and 1e3: arcs round the near-corners, loops cut"},
        {weightedWave, 1e-3, {2, -5, 0}, 0.1, "the same to the other side"},
        {weightedWave, 1e-2, {2, 5, 0}, 0.1, "weights 1e-2 and 1e2"},
        {weightedWave, 1e3, {2, 5, 0}, 0.1, "the heavy and the light poles exchanged"},
        {weightedWave, 1e-1, {2, 5, 0}, 0.3, "weights 0.1 and 10 at a larger distance"},
        {weightedWave, 1e-3, {2, 5, 0}, 1e-3, "wide weights at a distance near the tolerance"},
        {weightedWave, 1e3, {2, -5, 0}, 0.3, "a cusp by the open end whose loop cannot close: that end goes"},
        {weightedWave, 1e-2, {2, 5, 0}, 1.5, "a distance that swallows the first near-corner from the start"},
        {roundSquare, 1e3, {5, 5, 0}, 0.2, "a closed near-square heavy at its corners, outwards"},
        {roundSquare, 1e3, {1, 1, 0}, 0.2, "the near-square inwards: its corner loops go"},
        {roundSquare, 1e-3, {5, 5, 0}, 0.2, "the square light at its corners: nearly a diamond"},
        {sharpSquare, 1e3, {5, 5, 0}, 0.2, "a square of straight spans whose speed crowds to their middles"},
    };
    const double tol = BSTolerances[15];
    for (const WideCase& k : cases) {
        SCOPED_TRACE(k.why);
        Curve c = k.make(k.w);
        ZDLbsp_curve* off = nullptr;
        long rc = -7;
        // Mode 1 rounds what corners the offset opens, so every point lies at the distance.
        BSCurveOffset(c.get(), k.dist, k.side, 0, 1, 2, nullptr, nullptr, &off, nullptr, nullptr, &rc);
        ASSERT_EQ(rc, 0) << "a valid curve is not refused";
        Curve hold;
        *hold.addr() = off;
        // Distances are measured by a test helper instead of BSProjectPointOnCurve, which
        // distanceRange uses. It is built once per base curve and takes x and y, which is enough
        // for curves in the plane z = 0.
        const testsupport::CurveDistanceOracle base = testsupport::OracleOf(c.get());
        const double u0 = off->knots[off->order - 1], u1 = off->knots[off->numPoles];
        double lo = INFINITY, hi = 0.0, worstAt = u0;
        for (int i = 0; i <= 4000; ++i) {
            double p[3];
            const double u = u0 + (u1 - u0) * i / 4000;
            point(off, u, p);
            const double d = base.distance(p[0], p[1]);
            // Has to come before lo and hi take in d, or the sample would be compared with itself.
            // A new worst must stray more than both bounds so far; the first sample cannot, as lo
            // is infinite, but worstAt already starts there.
            if (std::fabs(d - k.dist) > std::fabs(lo - k.dist) && std::fabs(d - k.dist) > std::fabs(hi - k.dist))
                worstAt = u;
            lo = std::fmin(lo, d);
            hi = std::fmax(hi, d);
        }
        EXPECT_GT(lo, k.dist - tol) << "no point nearer than the distance (worst near " << worstAt << ")";
        EXPECT_LT(hi, k.dist + tol) << "no point farther (worst near " << worstAt << ")";
        double foot[3], miss, u;
        BSProjectPointOnCurve(off, k.side, &u, foot, &miss, &rc);
        EXPECT_LT(base.distance(foot[0], foot[1]), base.distance(k.side[0], k.side[1]))
            << "the offset lies towards the side point";
    }
}

TEST_F(Offset, CirclesStayCircles)
{
    Curve c = circle(2.0);
    for (double side : {5.0, 0.0}) {
        SCOPED_TRACE(side > 0 ? "outwards" : "inwards");
        const double sp[3] = {side, 0, 0};
        ZDLbsp_curve* off = nullptr;
        long rc = -7;
        BSCurveOffset(c.get(), 0.5, sp, 0, 0, 2, nullptr, nullptr, &off, nullptr, nullptr, &rc);
        ASSERT_EQ(rc, 0);
        Curve hold;
        *hold.addr() = off;
        // Nine poles and the rational flag show that the result is still an exact circle and not a
        // fitted curve, which also allows the tolerance of 1e-12 on the radii 2.5 and 1.5.
        EXPECT_EQ(off->numPoles, 9);
        EXPECT_EQ(off->rational, 1);
        for (int i = 0; i <= 64; ++i) {
            double p[3];
            point(off, hold.first() + (hold.last() - hold.first()) * i / 64, p);
            EXPECT_NEAR(std::hypot(p[0], p[1]), side > 0 ? 2.5 : 1.5, 1e-12);
        }
    }
}

TEST_F(Offset, PolygonCornersMeetOrRound)
{
    Curve sq = polygon({0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0, 0, 0, 0});
    const double out[3] = {-3, -3, 0}, in[3] = {2, 2, 0};
    struct Row {
        const double* side;
        long mode;
        // The expected pole count of a polygon result, or -1 where arcs are expected and lo and hi
        // of the row are not looked at.
        int poles;
        double lo, hi;
        const char* why;
    };
    const Row rows[] = {
        {out, 0, 5, -1, 5, "outwards, corners carried on to meet: a square again"},
        {in, 0, 5, 1, 3, "inwards, sides trimmed at their meeting points"},
        {out, 1, -1, -1, 5, "outwards with round corners: arcs about the corners"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        ZDLbsp_curve* off = nullptr;
        long rc = -7, pieces = 0;
        BSCurveOffset(sq.get(), 1.0, r.side, 0, r.mode, 2, nullptr, nullptr, &off, &pieces, nullptr, &rc);
        ASSERT_EQ(rc, 0);
        Curve hold;
        *hold.addr() = off;
        if (r.poles > 0) {
            EXPECT_EQ(off->order, 2);
            EXPECT_EQ(off->numPoles, r.poles);
            for (int i = 0; i < off->numPoles; ++i) {
                const double x = off->poles[3 * i], y = off->poles[3 * i + 1];
                // The start corner is left open, so each coordinate just has to be lo or hi:
                // inwards by 1, the square from 0 to 4 has its corners at 1 and 3. There are five
                // poles because the first is repeated to close it.
                EXPECT_TRUE((std::fabs(x - r.lo) < 1e-9 || std::fabs(x - r.hi) < 1e-9) &&
                            (std::fabs(y - r.lo) < 1e-9 || std::fabs(y - r.hi) < 1e-9))
                    << "corner " << x << ", " << y;
            }
        } else {
            EXPECT_EQ(off->rational, 1);
            EXPECT_EQ(pieces, 8) << "four sides and four arcs";
            double lo, hi;
            distanceRange(sq.get(), off, &lo, &hi);
            EXPECT_NEAR(lo, 1.0, 1e-9);
            EXPECT_NEAR(hi, 1.0, 1e-9);
        }
        EXPECT_EQ(off->closed, 1);
    }
}

TEST_F(Offset, ThePlaneNormalChoosesTheRightHandSide)
{
    Curve line = polygon({0, 0, 0, 4, 0, 0, 8, 1, 0});
    ZDLbsp_curve* off = nullptr;
    long rc = -7;
    // The argument that can name a side point gets the direction +z here. The first side runs
    // along +x, so its right is -y and the first pole comes to y = -1.
    BSCurveOffset(line.get(), 1.0, kUp, 0, 0, 2, nullptr, nullptr, &off, nullptr, nullptr, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_NEAR(off->poles[1], -1.0, 1e-12) << "right of the curve seen from +z";
    // off is reused, so the first result has to be freed before the second call overwrites the
    // pointer.
    BSfreecv(&rc, off);
    BSCurveOffset(line.get(), -1.0, kUp, 0, 0, 2, nullptr, nullptr, &off, nullptr, nullptr, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_NEAR(off->poles[1], 1.0, 1e-12) << "a negative distance goes left";
    BSfreecv(&rc, off);
}

TEST_F(Offset, PiecesAreHandedOverAndBadInputRefused)
{
    Curve c = ellipse(5, 2);
    const double centre[3] = {0, 0, 0};
    const double dist = 1.5;
    const long mode = 0, two = 2;
    ZDLbsp_curve* off = nullptr;
    ZDLbsp_curve** pieces = nullptr;
    long count = 0, rc = -7;
    BSOffsetCurveAndPieces(&rc, c.get(), &dist, centre, &mode, &two, &off, &count, &pieces);
    ASSERT_EQ(rc, 0);
    EXPECT_GE(count, 2) << "the cut loops leave separate pieces";
    for (long i = 0; i < count; ++i) {
        double lo, hi;
        distanceRange(c.get(), pieces[i], &lo, &hi);
        EXPECT_GT(lo, dist - 1e-3);
        // The pieces are curves of their own beside the joined offset, so each is freed, then the
        // array that held them, and off separately.
        BSfreecv(&rc, pieces[i]);
    }
    BSFreeMemory(pieces);
    BSfreecv(&rc, off);

    const double onCurve[3] = {5, 0, 0};
    BSOffsetCurveAndPieces(&rc, c.get(), &dist, onCurve, &mode, &two, &off, &count, &pieces);
    EXPECT_EQ(rc, BSINARG) << "a side point on the curve chooses no side";
    EXPECT_EQ(pieces, nullptr);
    const double zero = 0.0;
    BSOffsetCurveAndPieces(&rc, c.get(), &zero, centre, &mode, &two, &off, &count, &pieces);
    EXPECT_EQ(rc, BSINARG) << "no distance";
    // The fourth point leaves the plane z = 0 of the first three, so no plane holds the curve.
    Curve skew = polygon({0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1});
    BSCurveOffset(skew.get(), 1.0, kUp, 0, 0, 2, nullptr, nullptr, &off, nullptr, nullptr, &rc);
    EXPECT_EQ(rc, BSINARG) << "a curve with no plane";
}

TEST_F(Offset, EveryAllocationFailureIsReportedAndLeaksNothing)
{
    Curve sq = polygon({0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0, 0, 0, 0});
    Curve el = ellipse(5, 2);
    Curve wide = weightedWave(1e-3);
    const double out[3] = {-3, -3, 0};
    const double dist = 1.0;
    const long one = 1, two = 2;
    // The three curves put different demands on the offset: straight sides with corners, a smooth
    // closed curve and one with wide weights.
    for (const ZDLbsp_curve* c : {sq.get(), el.get(), wide.get()}) {
        long rc = 0, count = 0;
        ZDLbsp_curve* off = nullptr;
        ZDLbsp_curve** pieces = nullptr;
        const long calls = ForEachAllocationFailure(
            [&] {
                BSOffsetCurveAndPieces(&rc, c, &dist, out, &one, &two, &off, &count, &pieces);
                if (rc == 0) {
                    long r2 = 0;
                    for (long i = 0; i < count; ++i)
                        BSfreecv(&r2, pieces[i]);
                    BSFreeMemory(pieces);
                    BSfreecv(&r2, off);
                }
            },
            [&](long, long before) {
                EXPECT_EQ(rc, BSNOMEMORY);
                EXPECT_EQ(off, nullptr);
                EXPECT_EQ(pieces, nullptr);
                EXPECT_EQ(count, 0);
                EXPECT_EQ(BSHeapOutstanding(), before);
            });
        // Guards against a loop that stops early: a run with few failing calls would prove little.
        EXPECT_GT(calls, 4);
    }
}

}  // namespace
