// Offsets of planar curves: distance to the base curve, cut loops, corners and pieces.
#include "numeric/constants.h"
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "eval_curves.h"
#include "heap_fixture.h"

using namespace evaltest;

namespace {

class Offset : public HeapCheckedTest {};

const double kUp[3] = {0, 0, 1};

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
        for (int i = 0; i < n - order; ++i)
            inner.push_back(0.05 + 0.9 * unit(rng));
        std::sort(inner.begin(), inner.end());
        for (int i = 0; i < n - order; ++i)
            c->knots[order + i] = inner[i];
        for (int i = 0; i < n; ++i)
            setPole(c.get(), i, 3.0 * i + 0.5 * unit(rng), 6.0 * unit(rng) - 3.0, 0,
                    rational ? 0.3 + 2.7 * unit(rng) : 1);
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
        if (order > 2 || it % 2 == 1) {
            EXPECT_LT(hi, d + BSTolerances[15]) << "never farther than the distance";
        }
        EXPECT_GT(lo, 0.5 * d) << "no loop comes back across the curve";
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
    BSCurveOffset(line.get(), 1.0, kUp, 0, 0, 2, nullptr, nullptr, &off, nullptr, nullptr, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_NEAR(off->poles[1], -1.0, 1e-12) << "right of the curve seen from +z";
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
    Curve skew = polygon({0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1});
    BSCurveOffset(skew.get(), 1.0, kUp, 0, 0, 2, nullptr, nullptr, &off, nullptr, nullptr, &rc);
    EXPECT_EQ(rc, BSINARG) << "a curve with no plane";
}

TEST_F(Offset, EveryAllocationFailureIsReportedAndLeaksNothing)
{
    Curve sq = polygon({0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0, 0, 0, 0});
    Curve el = ellipse(5, 2);
    const double out[3] = {-3, -3, 0};
    const double dist = 1.0;
    const long one = 1, two = 2;
    for (const ZDLbsp_curve* c : {sq.get(), el.get()}) {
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
        EXPECT_GT(calls, 4);
    }
}

}  // namespace
