// Extension of open curves by a distance, to a point and at chosen ends.
#include "numeric/constants.h"
#include <cmath>
#include <random>
#include <vector>

#include "eval_curves.h"
#include "heap_fixture.h"

using namespace evaltest;

namespace {

// Checks that open curves can be lengthened by a distance, to a target point, or at chosen ends
// into a new record. Two small planar curves, a cubic and an exact quarter circle, serve as input,
// with polygons and full circles for the special cases. Results are judged by shape and not by
// parameter: old points are projected onto the new curve, lengths are compared, and tangent and
// curvature are taken on both sides of the join. Refusals are checked along with what they still
// hand back, and the allocating call is run through heap failures.
constexpr double kPi = numeric::kPi;

class Extend : public HeapCheckedTest {};

// Quarter of the unit circle from (1, 0) to (0, 1) as one rational quadratic piece.
Curve quarterCircle(double r)
{
    Curve c(3, 3, true);
    // The weight cos 45 degrees on the corner pole makes the piece an exact arc. At u = 0.5 and r
    // = 1, x is (0.25 + 0.5 * 0.7071) / (0.5 + 0.5 * 0.7071) = 0.7071, as is y, which lies on the
    // circle.
    const double h = std::sqrt(0.5);
    setPole(c.get(), 0, r, 0, 0);
    setPole(c.get(), 1, r, r, 0, h);
    setPole(c.get(), 2, 0, r, 0);
    const double k[6] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 6; ++i)
        c->knots[i] = k[i];
    return c;
}

// An open planar cubic in two pieces, joined at the simple knot 0.5. The clamped ends put it
// exactly at (0, 0) and (6, 2), and z stays 0 so that the plane curvature below applies.
Curve cubic()
{
    Curve c(4, 5, false);
    const double px[5][2] = {{0, 0}, {1, 2}, {3, 3}, {5, 1}, {6, 2}};
    for (int i = 0; i < 5; ++i)
        setPole(c.get(), i, px[i][0], px[i][1], 0);
    const double k[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    for (int i = 0; i < 9; ++i)
        c->knots[i] = k[i];
    return c;
}

double lengthOf(const ZDLbsp_curve* c, double u0, double u1)
{
    long rc = 0;
    double len = 0;
    BSArcLength(&rc, nullptr, c, &u0, &u1, nullptr, &len);
    return len;
}

// Unit tangent and signed curvature in the x-y plane, for planar curves whose speed is not zero at
// u. The curvature is (x'y'' - y'x'') / speed^3, which does not depend on the parametrization, so
// values from the old and the extended curve can be compared directly. A counterclockwise circle
// of radius 2 gives 0.5.
void tangentAndCurvature(const ZDLbsp_curve* c, double u, double* t, double* k)
{
    double d[9];
    long rc = 0;
    BSCurveEvalDerivs(c, u, 2, d, &rc);
    const double sp = std::hypot(d[3], d[4]);
    t[0] = d[3] / sp;
    t[1] = d[4] / sp;
    *k = (d[3] * d[7] - d[4] * d[6]) / (sp * sp * sp);
}

TEST_F(Extend, ByDistanceKeepsTangentCurvatureAndReachesTheDistance)
{
    struct Case {
        Curve (*make)();
        bool atStart;
        double dist;
        const char* why;
    };
    const Case cases[] = {
        {cubic, false, 2.0, "cubic carried on at its end"},
        {cubic, true, 1.5, "cubic carried on before its start"},
        {[] { return quarterCircle(2.0); }, false, 1.0, "a circular arc stays on its circle"},
        {[] { return quarterCircle(2.0); }, true, 4.0, "a long extension of an arc, over several pieces"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        Curve c = k.make();
        const double u = k.atStart ? c.first() : c.last();
        double end[3];
        point(c.get(), u, end);
        // Room for the old poles and 6 * order - 3 more: 5 + 21 = 26 for the cubic, 3 + 15 = 18
        // for the arc. The later tests use the same sizes.
        Curve r(c->order, c->numPoles + 6 * c->order - 3, c->rational != 0);
        double reached = -1;
        long rc = -7;
        // The end to extend is named by its position, not by a flag, so end has to be the curve's
        // own first or last point.
        BSExtendCurveByDistance(c.get(), end, k.dist, r.get(), &reached, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_NEAR(reached, k.dist, 1e-9);
        // The old part is kept: every old point lies on the result.
        for (int i = 0; i <= 20; ++i) {
            double p[3], par, foot[3], miss;
            point(c.get(), c.first() + (c.last() - c.first()) * i / 20, p);
            BSProjectPointOnCurve(r.get(), p, &par, foot, &miss, &rc);
            EXPECT_LT(miss, 1e-9);
        }
        // The added arc has the length asked for, and the join keeps tangent and curvature.
        const double total = lengthOf(r.get(), r.first(), r.last());
        EXPECT_NEAR(total - lengthOf(c.get(), c.first(), c.last()), k.dist, 1e-7);
        double par, foot[3], miss;
        // The join is no longer an end of the result, so its parameter is found by projection. The
        // sample is then taken 1e-7 into the added part, which lies below the join when the start
        // was extended.
        BSProjectPointOnCurve(r.get(), end, &par, foot, &miss, &rc);
        double t0[2], t1[2], k0, k1;
        tangentAndCurvature(c.get(), u, t0, &k0);
        tangentAndCurvature(r.get(), par + (k.atStart ? -1e-7 : 1e-7), t1, &k1);
        EXPECT_NEAR(t0[0] * t1[0] + t0[1] * t1[1], 1.0, 1e-9);
        // Looser than the tangent check because k1 is sampled slightly away from the join, where
        // the curvature of a cubic has already begun to change.
        EXPECT_NEAR(k0, k1, 1e-4 * std::fmax(1.0, std::fabs(k0)));
        if (c->rational) {  // the circle: every point of the result at radius 2
            // For the long case, 4 along radius 2 is 2 radians, more than a quarter turn, so this
            // also covers the joins between added pieces.
            for (int i = 0; i <= 50; ++i) {
                double p[3];
                point(r.get(), r.first() + (r.last() - r.first()) * i / 50, p);
                EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, 1e-9);
            }
        }
    }
}

TEST_F(Extend, NotExtendableGivesFiveWithWhatWasReached)
{
    Curve circ = circle(1.0);
    Curve r(3, 9 + 15, true);
    double end[3], reached = -1;
    long rc = 0;
    point(circ.get(), circ.first(), end);
    BSExtendCurveByDistance(circ.get(), end, 1.0, r.get(), &reached, &rc);
    EXPECT_EQ(rc, BSNOTEXTENDABLE) << "a closed curve";
    EXPECT_EQ(reached, 0.0);
    EXPECT_EQ(r->numPoles, 9) << "the copy is still given";

    // A quarter circle can add at most the other three quarters before it closes.
    Curve q = quarterCircle(1.0);
    Curve r2(3, 3 + 15, true);
    point(q.get(), q.last(), end);
    // The circumference is 6.283 and the arc already covers 1.571, so of the 10 asked for only
    // 4.712 can be added. The last point then falls on the start, (1, 0).
    BSExtendCurveByDistance(q.get(), end, 10.0, r2.get(), &reached, &rc);
    EXPECT_EQ(rc, BSNOTEXTENDABLE);
    EXPECT_NEAR(reached, 1.5 * kPi, 1e-9);
    double p[3];
    point(r2.get(), r2.last(), p);
    EXPECT_NEAR(p[0], 1.0, 1e-9);
    EXPECT_NEAR(p[1], 0.0, 1e-9);

    Curve cu = cubic();
    Curve r3(4, 5 + 21, false);
    point(cu.get(), cu.last(), end);
    BSExtendCurveByDistance(cu.get(), end, 0.0, r3.get(), &reached, &rc);
    EXPECT_EQ(rc, BSNOTEXTENDABLE) << "no infinite extension of a curve";
    const double off[3] = {100, 100, 0};
    BSExtendCurveByDistance(cu.get(), off, 1.0, r3.get(), &reached, &rc);
    EXPECT_EQ(rc, BSINARG) << "a point at neither end";
    // Four poles cannot hold even the five of the curve itself, let alone an extension.
    Curve small(4, 4, false);
    BSExtendCurveByDistance(cu.get(), end, 1.0, small.get(), &reached, &rc);
    EXPECT_EQ(rc, BSNOROOM);
}

TEST_F(Extend, ToPointEndsThere)
{
    struct Case {
        Curve (*make)();
        bool atStart;
        double target[3];
        bool onContinuation;
        const char* why;
    };
    const Case cases[] = {
        {cubic, false, {8, 0, 0}, false, "a point off the continuation: a tangent piece is added"},
        {cubic, true, {-1, -3, 0}, false, "the same before the start"},
        {[] { return quarterCircle(1.0); }, false, {-1, 0, 0}, true, "a point on the circle: the arc carries on"},
        {[] {
             return polygon({0, 0, 0, 1, 0, 0, 1, 1, 0});
         },
         false,
         {1, 3, 0},
         true,
         "a polygon's last side grows"},
        {[] {
             return polygon({0, 0, 0, 1, 0, 0, 1, 1, 0});
         },
         false,
         {3, 3, 0},
         false,
         "a polygon gets one more side"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        Curve c = k.make();
        double end[3];
        point(c.get(), k.atStart ? c.first() : c.last(), end);
        Curve r(c->order, c->numPoles + 6 * c->order - 3, c->rational != 0);
        long rc = -7;
        BSExtendCurveToPoint(&rc, c.get(), end, k.target, r.get());
        ASSERT_EQ(rc, 0);
        double p[3];
        point(r.get(), k.atStart ? r.first() : r.last(), p);
        EXPECT_LT(dist(p, k.target), 1e-12);
        double t0[2], t1[2], k0, k1, par, foot[3], miss;
        BSProjectPointOnCurve(r.get(), end, &par, foot, &miss, &rc);
        EXPECT_LT(miss, 1e-9);
        tangentAndCurvature(c.get(), k.atStart ? c.first() : c.last(), t0, &k0);
        tangentAndCurvature(r.get(), par + (k.atStart ? -1e-9 : 1e-9), t1, &k1);
        // A polygon led to a point off its last side turns a corner there: from direction (0, 1)
        // to (3, 3) the cosine is only 0.707. That case is therefore left out.
        if (c->order > 2 || k.onContinuation) {
            EXPECT_NEAR(t0[0] * t1[0] + t0[1] * t1[1], 1.0, 1e-6);
        }
        if (k.onContinuation && c->rational) {
            for (int i = 0; i <= 40; ++i) {
                point(r.get(), r.first() + (r.last() - r.first()) * i / 40, p);
                EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, 1e-9);
            }
        }
        // Along the last side the end pole just moves, from (1, 1) to (1, 3), and three poles
        // remain. A target to the side needs a fourth.
        if (c->order == 2) {
            EXPECT_EQ(r->numPoles, k.onContinuation ? 3 : 4);
        }
    }
    Curve circ = circle(1.0);
    // With 30 poles there is ample room for the circle's nine, so the refusal cannot come from a
    // lack of space.
    Curve r(3, 30, true);
    double end[3], target[3] = {2, 0, 0};
    long rc = 0;
    point(circ.get(), circ.first(), end);
    BSExtendCurveToPoint(&rc, circ.get(), end, target, r.get());
    EXPECT_EQ(rc, BSNOTEXTENDABLE) << "a closed curve";
}

TEST_F(Extend, ChosenEndsIntoANewRecord)
{
    struct Case {
        int16_t end;
        int16_t written;
        double added;
        const char* why;
    };
    const Case cases[] = {{0, 0, 1.0, "start"}, {1, 1, 1.0, "end"}, {2, 2, 2.0, "both ends"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        Curve c = cubic();
        // A copy, because the call takes the choice of end by address and writes back which ends
        // it extended.
        int16_t end = k.end;
        ZDLbsp_curve* out = nullptr;
        long rc = -7;
        BSExtendCurve(c.get(), 1.0, &end, &out, 0, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(end, k.written);
        EXPECT_NEAR(lengthOf(out, out->knots[out->order - 1], out->knots[out->numPoles]) -
                        lengthOf(c.get(), c.first(), c.last()),
                    k.added, 1e-7);
        // The record was allocated by the call and belongs to the caller. Any check that left the
        // loop before this would leak it.
        BSfreecv(&rc, out);
    }
    Curve q = quarterCircle(1.0);
    int16_t end = 2;
    // Starts as a non-null address that is never followed, so the null check below proves that the
    // call cleared it.
    ZDLbsp_curve* out = reinterpret_cast<ZDLbsp_curve*>(&end);
    long rc = 0;
    BSExtendCurve(q.get(), 3.0, &end, &out, 0, &rc);
    EXPECT_EQ(rc, BSNOTEXTENDABLE) << "the circle closes before both ends reach 3";
    EXPECT_EQ(out, nullptr);
    // After the start has taken 3 of the free 4.712, only 1.712 is left for the end, so just end 0
    // is reported.
    EXPECT_EQ(end, 0) << "the start reached its distance, the end could not";
}

TEST_F(Extend, EveryAllocationFailureIsReportedAndLeaksNothing)
{
    Curve c = cubic();
    Curve q = quarterCircle(1.0);
    for (const ZDLbsp_curve* curve : {c.get(), q.get()}) {
        long rc = 0;
        ZDLbsp_curve* out = nullptr;
        const long calls = ForEachAllocationFailure(
            [&] {
                int16_t end = 2;
                // Cleared on every run, so that a pointer left by an earlier one cannot be
                // mistaken for a result of this call.
                out = nullptr;
                BSExtendCurve(curve, 0.5, &end, &out, 0, &rc);
                if (rc == 0)
                    BSfreecv(&rc, out);
            },
            [&](long, long before) {
                EXPECT_EQ(rc, BSNOMEMORY);
                EXPECT_EQ(out, nullptr);
                EXPECT_EQ(BSHeapOutstanding(), before);
            });
        // Guards against a loop that met too few allocations to test the failure paths.
        EXPECT_GT(calls, 3);
    }
}

}  // namespace
