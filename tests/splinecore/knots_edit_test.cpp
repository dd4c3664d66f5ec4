// Knot insertion, multiplicities, degree raise, removal, clamping, normalising, Bezier pieces,
// splitting and parts: each edit keeps the shape, checked by sampling.
#include <cmath>
#include <random>
#include <vector>

#include "eval_curves.h"
#include "heap_fixture.h"

using namespace evaltest;

namespace {

class KnotsEdit : public HeapCheckedTest {};

// A copy of c in a record with room for `room` poles.
Curve roomyCopy(const ZDLbsp_curve* c, int room)
{
    // The record is allocated for room poles, then its counts are lowered to those of c before the
    // copy. Edits can then grow it in place, but the record no longer tells how much room it has,
    // so the caller must keep that in mind. room must be at least c->numPoles.
    Curve r(c->order, room, c->rational != 0);
    long rc = 0;
    r->numPoles = c->numPoles;
    r->numKnots = c->numKnots;
    BSCopyCurve(&rc, c, r.get());
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void.
    EXPECT_EQ(rc, 0);
    return r;
}

struct Shape {
    int order, poles;
    bool rational;
    const char* why;
};
// Orders 2 to 5, with and without weights; the tests that loop over this table derive their room
// and expected counts from order and poles.
const Shape kShapes[] = {
    {2, 5, false, "polygon"},       {3, 9, true, "rational quadratic"}, {4, 11, false, "cubic with repeated knots"},
    {4, 9, true, "rational cubic"}, {5, 12, true, "rational quartic"},
};

TEST_F(KnotsEdit, InsertionKeepsTheShapeAndCapsTheMultiplicity)
{
    std::mt19937 rng(1);
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.why);
        Curve c = randomCurve(rng, s.order, s.poles, s.rational);
        Curve e = roomyCopy(c.get(), s.poles + 10);
        const double u = 0.4321;
        const long count = 10;  // more than order - 1: capped
        // With 1 here count is a number of copies to add; with 0, as further down, it is the
        // multiplicity to reach.
        const int16_t times = 1;
        long rc = -7;
        BSInsertKnot(&rc, e.get(), &u, &count, &times);
        ASSERT_EQ(rc, 0);
        int mult = 0;
        // Exact comparison works only if the inserted knots store u unchanged. For order 4 with 11
        // poles, 3 copies are expected and the pole count goes from 11 to 14, one new pole per
        // knot added.
        for (int i = 0; i < e->numPoles + e->order; ++i)
            mult += e->knots[i] == u;
        EXPECT_EQ(mult, s.order - 1);
        EXPECT_EQ(e->numPoles, s.poles + s.order - 1);
        EXPECT_EQ(e->numKnots, e->numPoles + e->order);
        EXPECT_LT(maxGap(c.get(), e.get(), 0, 1), 1e-12 * scale(c.get()));
        // Multiplicity form: a target already reached inserts nothing.
        const long target = 1;
        const int16_t asMult = 0;
        BSInsertKnot(&rc, e.get(), &u, &target, &asMult);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(e->numPoles, s.poles + s.order - 1);
    }
    Curve c = circle(1.0);
    const double out = 1.5;
    const long one = 1;
    const int16_t times = 1;
    long rc = 0;
    // The domain of the circle ends at 1, so 1.5 lies beyond it.
    BSInsertKnot(&rc, c.get(), &out, &one, &times);
    EXPECT_EQ(rc, BSINARG) << "outside the domain";
}

TEST_F(KnotsEdit, RaisingMultiplicitiesGivesBezierChains)
{
    std::mt19937 rng(2);
    // An order-4 curve of 7 poles makes room for 4 + 3·3 = 13 poles.
    Curve c = randomCurve(rng, 4, 7, true, false);
    Curve out(4, 13, true);
    long rc = -7;
    // Three distinct interior knots, each raised from multiplicity 1 to 3, add 2 poles apiece: 7 +
    // 6 = 13.
    BSRaiseKnotMultToDegree(c.get(), out.get(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(out->numPoles, 13);
    EXPECT_LT(maxGap(c.get(), out.get(), 0, 1), 1e-12 * scale(c.get()));
    // The first interior knot follows the 4 clamped ones, so the runs of three start at 4, 7 and
    // 10, and the closing clamp starts at 13.
    for (int k = 4; k < out->numPoles; k += 3) {
        EXPECT_EQ(out->knots[k], out->knots[k + 1]);
        EXPECT_EQ(out->knots[k], out->knots[k + 2]);
    }
    // Room for 10 poles is less than the 13 needed, so the call has to refuse.
    Curve small(4, 10, true);
    BSRaiseKnotMultToDegree(c.get(), small.get(), &rc);
    EXPECT_EQ(rc, BSNOROOM) << "the destination's room is its counts";
}

TEST_F(KnotsEdit, CountingSpansReadsOnlyUpToTheLastPole)
{
    // A cubic with 7 poles and 4 knot spans: the count is 4 whichever order the caller names,
    // so raising to order 6 makes room for 7 + 2·4 = 15 poles.
    std::vector<double> knots = {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4};
    // Seven poles of order 4 have 11 knots, which is all the vector holds. Taking the named order
    // 6 at its word would mean 13 knots and a read past the end, so the count must stop at the
    // domain's end.
    const int32_t numPoles = 7;
    for (int16_t order : {int16_t(4), int16_t(6)}) {
        long spans = 0, rc = -7;
        double values[8];
        int32_t mults[8];
        BSCountKnotSpans(&rc, &order, &numPoles, knots.data(), &spans, values, mults);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(spans, 4);
        // The distinct values are 0, 1, 2, 3, 4, so index 2 holds 2 and the clamped start has
        // multiplicity 4.
        EXPECT_EQ(values[2], 2.0);
        EXPECT_EQ(mults[0], 4);
    }
}

TEST_F(KnotsEdit, DegreeRaiseKeepsTheShapeInTheRoomCallersMake)
{
    std::mt19937 rng(3);
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.why);
        Curve c = randomCurve(rng, s.order, s.poles, s.rational);
        long spans = 0, rc = -7;
        double values[64];
        int32_t mults[64];
        const int16_t newOrder = static_cast<int16_t>(s.order + 2);
        const int32_t np = c->numPoles;
        BSCountKnotSpans(&rc, &newOrder, &np, c->knots, &spans, values, mults);
        ASSERT_EQ(rc, 0);
        // Raising the degree by one adds a pole per knot span, so two degrees add 2 * spans. A
        // quadratic with 9 poles and 7 spans would need 9 + 14 = 23. The check on numPoles below
        // expects this room to be filled exactly.
        const long room = (newOrder - s.order) * spans + s.poles;
        Curve e(newOrder, room, s.rational);
        // The counts are set to those of the source before copying, though the record was
        // allocated for the raised curve.
        e->numPoles = c->numPoles;
        e->numKnots = c->numKnots;
        BSCopyCurve(&rc, c.get(), e.get());
        ASSERT_EQ(rc, 0);
        // BSRaiseDegree takes the degree, one less than the order that BSCountKnotSpans was given.
        const int16_t newDegree = static_cast<int16_t>(newOrder - 1), one = 1;
        BSRaiseDegree(&rc, e.get(), &newDegree, &one);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(e->order, newOrder);
        EXPECT_EQ(e->numPoles, room);
        EXPECT_LT(maxGap(c.get(), e.get(), 0, 1), 1e-9 * scale(c.get()));
    }
}

TEST_F(KnotsEdit, RemovalUndoesInsertionAndKeepsRealKnots)
{
    std::mt19937 rng(4);
    Curve c = randomCurve(rng, 4, 8, true, false);
    Curve e = roomyCopy(c.get(), 14);
    // Two copies of each value add 4 poles, which takes the curve from 8 to 12 without moving it.
    const double us[2] = {0.31, 0.77};
    for (double u : us) {
        const long two = 2;
        const int16_t times = 1;
        long rc = 0;
        BSInsertKnot(&rc, e.get(), &u, &two, &times);
        ASSERT_EQ(rc, 0);
    }
    ASSERT_EQ(e->numPoles, 12);
    Curve out(4, 12, true);
    long removed = -1, rc = -7;
    // Removal may only undo what leaves the shape as it was, so 12 - 4 = 8 poles must remain.
    // removed starts at -1 so that a count never written cannot pass.
    BSRemoveKnotsNoChange(e.get(), 0, 0, 0.0, out.get(), &removed, nullptr, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(out->numPoles, 8) << "exactly the inserted knots go: the random ones change the shape";
    EXPECT_EQ(removed, 4);
    EXPECT_LT(maxGap(c.get(), out.get(), 0, 1), 1e-6);
}

TEST_F(KnotsEdit, ClampingAnUnclampedCurveKeepsItsDomain)
{
    // A uniform cubic on knots 0..10: the domain is [3, 7].
    Curve c(4, 7, false);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coord(-5, 5);
    for (int i = 0; i < 7; ++i)
        setPole(c.get(), i, coord(rng), coord(rng), coord(rng));
    // Seven poles of order 4 take 11 knots. The domain runs from knots[order - 1] to
    // knots[numPoles], here from 3 to 7.
    for (int i = 0; i < 11; ++i)
        c->knots[i] = i;
    // No spare room is given: clamping replaces the outer knots, giving 3 3 3 3 4 5 6 7 7 7 7,
    // which is still 11 knots and 7 poles.
    Curve e = roomyCopy(c.get(), 7);
    long rc = -7;
    BSMakeEndKnotsMultiple(&rc, e.get());
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(e->knots[0], 3.0);
    EXPECT_EQ(e->knots[3], 3.0);
    EXPECT_EQ(e->knots[e->numKnots - 1], 7.0);
    EXPECT_LE(e->numPoles, 7);
    EXPECT_LT(maxGap(c.get(), e.get(), 3, 7), 1e-12 * scale(c.get()));
    double a[3];
    point(e.get(), 3.0, a);
    // A clamped curve starts at its first pole, which was not so while the first knots were all
    // different.
    EXPECT_NEAR(dist(a, e->poles), 0.0, 1e-12) << "the first pole is now the start point";
}

TEST_F(KnotsEdit, NormalizingMapsTheDomainOntoZeroOne)
{
    std::vector<double> knots = {2, 2, 2, 4, 6, 6, 6};
    const int16_t order = 3;
    const int32_t n = 4;
    long rc = -7;
    // Each knot k becomes (k - 2) / 4, so 4 maps to 0.5. The results are exact in binary, which is
    // why the vectors are compared with ==.
    BSNormalizeKnots(&rc, &order, &n, knots.data());
    ASSERT_EQ(rc, 0);
    const std::vector<double> want = {0, 0, 0, 0.5, 1, 1, 1};
    EXPECT_EQ(knots, want);
    std::vector<double> flat = {1, 1, 1, 1, 1, 1};
    const int32_t n3 = 3;
    // All six knots are 1, so the domain has length zero and there is nothing to divide by.
    BSNormalizeKnots(&rc, &order, &n3, flat.data());
    EXPECT_EQ(rc, BSINARG) << "an empty domain cannot be normalised";
}

TEST_F(KnotsEdit, BezierPiecesSplitAndPartsRetraceTheCurve)
{
    std::mt19937 rng(6);
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.why);
        Curve c = randomCurve(rng, s.order, s.poles, s.rational);
        // Bezier pieces: room for numPoles - order + 1 records of order poles.
        const long cap = s.poles - s.order + 1;
        // ptrs refers to the records held by segs, so segs must stay alive as long as ptrs is
        // used.
        std::vector<Curve> segs;
        std::vector<ZDLbsp_curve*> ptrs;
        for (long i = 0; i < cap; ++i) {
            segs.emplace_back(s.order, s.order, s.rational);
            ptrs.push_back(segs.back().get());
        }
        // count goes in as the number of records available and comes back as the number of pieces
        // written.
        long count = cap, rc = -7;
        BSCurveToBezierSegments(&rc, c.get(), &count, ptrs.data());
        ASSERT_EQ(rc, 0);
        ASSERT_GE(count, 1);
        double prev = 0.0;
        for (long i = 0; i < count; ++i) {
            // A piece of order poles has 2 * order knots, so the last is at 2 * order - 1. Pieces
            // keep the parameters of the source, so both curves can be compared at the same
            // values.
            const double a = ptrs[i]->knots[0], b = ptrs[i]->knots[2 * s.order - 1];
            EXPECT_EQ(a, prev) << "pieces follow each other";
            EXPECT_LT(maxGap(c.get(), ptrs[i], a, b, 40), 1e-11 * scale(c.get()));
            prev = b;
        }
        // Each piece starts where the one before ended, so reaching 1 here shows that the pieces
        // cover the domain without a gap.
        EXPECT_EQ(prev, 1.0);
        // Split in two at a parameter.
        Curve first(s.order, s.poles, s.rational), second(s.order, s.poles, s.rational);
        const double u = 0.618;
        const int16_t flag = 0;
        BSSplitCurve(&rc, c.get(), &u, first.get(), second.get(), &flag);
        ASSERT_EQ(rc, 0);
        // The cut must be stored as exactly u in both halves, so that their domains meet.
        EXPECT_EQ(first.last(), u);
        EXPECT_EQ(second.first(), u);
        EXPECT_LT(maxGap(c.get(), first.get(), 0, u), 1e-11 * scale(c.get()));
        EXPECT_LT(maxGap(c.get(), second.get(), u, 1), 1e-11 * scale(c.get()));
        // Part between two parameters, and reversed.
        Curve part(s.order, s.poles, s.rational);
        const double u1 = 0.2, u2 = 0.7;
        BSCurvePartBetweenParams(&rc, c.get(), &u1, &u2, part.get(), &flag);
        ASSERT_EQ(rc, 0);
        EXPECT_LT(maxGap(c.get(), part.get(), u1, u2), 1e-11 * scale(c.get()));
        Curve rev(s.order, s.poles, s.rational);
        const int16_t reverse = 1;
        // The parameters are passed from high to low together with the reverse flag, so the result
        // has to start at the point for u2 = 0.7.
        BSCurvePartBetweenParams(&rc, c.get(), &u2, &u1, rev.get(), &reverse);
        ASSERT_EQ(rc, 0);
        double p0[3], q0[3];
        point(rev.get(), rev.first(), p0);
        point(c.get(), u2, q0);
        EXPECT_LT(dist(p0, q0), 1e-11 * scale(c.get())) << "the reversed part starts at the first parameter";
    }
}

TEST_F(KnotsEdit, SplittingAtAnEndLeavesAnEmptyPart)
{
    Curve c = circle(1.0);
    Curve first(3, 9, true), second(3, 9, true);
    const double u = 0.0;
    const int16_t flag = 0;
    long rc = -7;
    BSSplitCurve(&rc, c.get(), &u, first.get(), second.get(), &flag);
    ASSERT_EQ(rc, 0);
    // Cutting at the start is not an error: the empty side is reported by numPoles 0 and the other
    // holds the whole curve. Callers must test for this before evaluating a half.
    EXPECT_EQ(first->numPoles, 0);
    EXPECT_LT(maxGap(c.get(), second.get(), 0, 1), 1e-14);
}

TEST_F(KnotsEdit, OverTheSeamOfAClosedCurve)
{
    Curve c = circle(2.0);
    // Part from 0.75 over the seam to 0.25: the right half of the circle.
    Curve part(3, 17, true);
    // On a closed curve a start above the end means going through the seam. The end is then 0.25 +
    // 1 = 1.25, so the parameters keep rising along the part.
    const double u1 = 0.75, u2 = 0.25;
    const int16_t flag = 0;
    long rc = -7;
    BSCurvePartBetweenParams(&rc, c.get(), &u1, &u2, part.get(), &flag);
    ASSERT_EQ(rc, 0);
    EXPECT_NEAR(part.first(), 0.75, 1e-15);
    EXPECT_NEAR(part.last(), 1.25, 1e-15) << "parameters run on past the end";
    for (int i = 0; i <= 20; ++i) {
        const double u = 0.75 + 0.5 * i / 20;
        double p[3], q[3];
        point(part.get(), u, p);
        // The source only knows parameters up to 1, so those past the seam are brought back by one
        // period: 1.1 is compared with 0.1.
        point(c.get(), u > 1 ? u - 1 : u, q);
        EXPECT_LT(dist(p, q), 1e-13);
        // The right half has x >= 0; the small margin allows for rounding at its two ends, where x
        // is 0.
        EXPECT_GE(p[0], -1e-12);
    }
    // The seam moved to a knot: the whole loop from 0.5, with room for 2n - 1 poles.
    Curve reseamed(3, 17, true);
    const double at = 0.5;
    const int16_t keep = 1;
    // On a closed curve this call moves the seam to the given parameter and keeps the loop. The
    // new start must be the point formerly at 0.5, which is (-2, 0) on this circle of radius 2.
    BSRemoveKnot(&rc, c.get(), &at, &keep, reseamed.get());
    ASSERT_EQ(rc, 0);
    double s[3];
    point(reseamed.get(), reseamed.first(), s);
    EXPECT_NEAR(s[0], -2.0, 1e-14);
    EXPECT_NEAR(s[1], 0.0, 1e-14);
    int16_t wrapped = 0;
    double len = 0, a = reseamed.first(), b = reseamed.last();
    BSArcLength(&rc, &wrapped, reseamed.get(), &a, &b, nullptr, &len);
    // A full turn at radius 2 has length 2 * pi * 2, so this shows that no stretch of the loop was
    // lost in moving the seam.
    EXPECT_NEAR(len, 4 * kPi, 1e-9);
    Curve open = polygon({0, 0, 0, 1, 0, 0, 1, 1, 0});
    BSRemoveKnot(&rc, open.get(), &at, &keep, reseamed.get());
    EXPECT_EQ(rc, BSINARG) << "an open curve has no seam";
}

TEST_F(KnotsEdit, EditsTakingScratchFailCleanly)
{
    std::mt19937 rng(7);
    Curve c = randomCurve(rng, 4, 900, true, false);
    // A cubic with 900 poles has at most 900 - 4 + 1 = 897 spans, so raising it by one degree
    // needs up to 1797 poles; 1900 leaves enough room.
    Curve e(5, 900 + 1000, true);
    long rc = 0;
    ForEachAllocationFailure(
        [&] {
            // The raise works in place, so each run has to restore the counts and copy the source
            // again before trying. The copy reports to its own r, leaving rc to hold the result of
            // the raise alone.
            e->numPoles = c->numPoles;
            e->numKnots = c->numKnots;
            long r = 0;
            BSCopyCurve(&r, c.get(), e.get());
            const int16_t deg = 4, one = 1;
            BSRaiseDegree(&rc, e.get(), &deg, &one);
        },
        [&](long, long before) {
            EXPECT_EQ(rc, BSNOMEMORY);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    // The walk ends with a run in which nothing fails, so e now holds the finished curve and can
    // be compared.
    EXPECT_EQ(rc, 0);
    EXPECT_LT(maxGap(c.get(), e.get(), 0, 1), 1e-9 * scale(c.get()));
}

}  // namespace

namespace {

TEST_F(KnotsEdit, SplitsAndPartsAtExistingKnots)
{
    // A cubic whose knot 0.5 is already of multiplicity order - 1 and whose 0.25 is simple.
    Curve c(4, 10, true);
    const double k[14] = {0, 0, 0, 0, 0.25, 0.4, 0.5, 0.5, 0.5, 0.75, 1, 1, 1, 1};
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> coord(-3, 3), weight(0.5, 2);
    for (int i = 0; i < 14; ++i)
        c->knots[i] = k[i];
    for (int i = 0; i < 10; ++i)
        setPole(c.get(), i, coord(rng), coord(rng), coord(rng), weight(rng));
    struct Cut {
        double u;
        const char* why;
    };
    const Cut cuts[] = {
        {0.25, "a simple knot"}, {0.5, "a knot already at full multiplicity"}, {0.75, "the last interior knot"}};
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.why);
        Curve first(4, 10, true), second(4, 10, true);
        const int16_t flag = 0;
        long rc = -7;
        BSSplitCurve(&rc, c.get(), &cut.u, first.get(), second.get(), &flag);
        ASSERT_EQ(rc, 0);
        // Splitting brings the cut to multiplicity 4, counting both halves. A simple knot gains 3,
        // making 10 + 3 = 13 poles in all, and the triple knot at 0.5 gains 1, making 11; both
        // stay under 14.
        EXPECT_LE(first->numPoles + second->numPoles, 10 + 4);
        EXPECT_LT(maxGap(c.get(), first.get(), 0, cut.u), 1e-12 * scale(c.get()));
        EXPECT_LT(maxGap(c.get(), second.get(), cut.u, 1), 1e-12 * scale(c.get()));
        Curve part(4, 10, true);
        const double a = 0.25;
        BSCurvePartBetweenParams(&rc, c.get(), &a, &cut.u, part.get(), &flag);
        // For the first cut both parameters are 0.25. Unlike a split at the start of the domain,
        // which gives an empty half, a part of no length is refused. The shape check below
        // therefore runs for 0.5 and 0.75.
        if (cut.u == a) {
            EXPECT_EQ(rc, BSINARG) << "an empty piece";
            continue;
        }
        ASSERT_EQ(rc, 0);
        EXPECT_LT(maxGap(c.get(), part.get(), a, cut.u), 1e-12 * scale(c.get()));
    }
}

TEST_F(KnotsEdit, KnotsMappedOntoARangeKeepTheirProportionsAndEnds)
{
    std::vector<double> k = {0, 0, 0, 0.25, 0.25, 0.5, 1, 1, 1};
    long rc = -1;
    BSMapKnotsToRange(static_cast<long>(k.size()), k.data(), 2.0, 6.0, &rc);
    ASSERT_EQ(rc, 0);
    // Each knot k becomes 2 + 4 * k, so 0.25 gives 3 and 0.5 gives 4, and repeated knots stay
    // repeated.
    const std::vector<double> want = {2, 2, 2, 3, 3, 4, 6, 6, 6};
    for (size_t i = 0; i < k.size(); ++i)
        EXPECT_DOUBLE_EQ(k[i], want[i]) << i;
    // EXPECT_DOUBLE_EQ tolerates a few units in the last place; the two ends have to match the
    // requested range exactly.
    EXPECT_EQ(k[0], 2.0);
    EXPECT_EQ(k.back(), 6.0);

    struct Case {
        std::vector<double> knots;
        double lo, hi;
        const char* why;
    } bad[] = {
        {{1, 1, 1, 1}, 0, 1, "a vector of no length"},  {{0, 1, 0.5, 1}, 0, 1, "decreasing knots"},
        {{0, 0, 1, 1}, 1, 1, "an empty range"},         {{0, 0, 1, 1}, 2, 1, "a reversed range"},
        {{0, 0, 1, 1}, 0, HUGE_VAL, "an infinite end"}, {{0}, 0, 1, "one knot"},
    };
    for (Case& c : bad) {
        // The copy shows that a refused call leaves the knots as they were, so all checks must
        // come before the first write.
        const std::vector<double> before = c.knots;
        // rc is cleared for each case, or the code left by the previous refusal would let this one
        // pass.
        rc = 0;
        BSMapKnotsToRange(static_cast<long>(c.knots.size()), c.knots.data(), c.lo, c.hi, &rc);
        EXPECT_EQ(rc, BSINARG) << c.why;
        EXPECT_EQ(c.knots, before) << c.why;
    }
    rc = 0;
    BSMapKnotsToRange(4, nullptr, 0, 1, &rc);
    EXPECT_EQ(rc, BSINARG);
}

}  // namespace
