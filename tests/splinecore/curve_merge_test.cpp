/*
 * Checks that curves laid end to end become one curve on [0, 1], in which member j of n fills the
 * stretch from j / n to (j + 1) / n. The fixture builds a chain of line, arc and cubic, and
 * ExpectShares samples each member against its stretch of the merged curve. The tests vary that
 * chain with a gap, a closing line, failed allocations, a result record supplied by the caller, a
 * member running the wrong way and unequal weights at a joint. Rational poles are stored already
 * multiplied by their weights, so code that fills them must do the same.
 */
#include "conic_test_support.h"
#include "heap_fixture.h"

#include <random>
#include <vector>

namespace {

using namespace conictest;

double Dist(const double* a, const double* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// A clamped cubic with random interior knots and weights whose ends are fixed.
void FillCubic(ZDLbsp_curve* c, const double from[3], const double to[3], unsigned seed, bool rational)
{
    // The generator is seeded from the argument, so a given seed gives the same curve on each run.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coord(-3, 3), weight(0.5, 2.0);
    long n = c->numPoles;
    for (long i = 0; i < n; ++i) {
        double w = rational ? weight(rng) : 1.0, p[3];
        // Only the inner poles are random. The first and last are the given end points, and
        // because the knots are clamped the curve really starts and ends there, which is what lets
        // it be chained.
        for (int d = 0; d < 3; ++d)
            p[d] = i == 0 ? from[d] : i == n - 1 ? to[d] : coord(rng);
        for (int d = 0; d < 3; ++d)
            c->poles[3 * i + d] = w * p[d];
        if (rational)
            c->weights[i] = w;
    }
    // Domain [2, 5], so the merge must map it onto the member's share.
    for (long i = 0; i < n + 4; ++i)
        c->knots[i] = i < 4 ? 2.0 : i >= n ? 5.0 : 2.0 + 3.0 * (i - 3) / (n - 3.0);
}

// The members meet at (2, 0, 0) and (3, 1, 0), and the chain ends at (1, 4, 2). Tests that build
// further members rely on these points, so moving one here breaks the joints there.
class Merge : public HeapCheckedTest {
protected:
    void SetUp() override
    {
        HeapCheckedTest::SetUp();
        const double a[3] = {0, 0, 0}, b[3] = {2, 0, 0};
        long rc = 0;
        BSLineToCurve(&rc, a, b, line.get(), nullptr);
        // The axis ends are given as points, not as vectors from the centre: (2, 0) and (3, 1)
        // both lie 1 away from (2, 1). The arc therefore starts where the line ends and stops
        // where the cubic starts.
        const double c[3] = {2, 1, 0}, major[3] = {2, 0, 0}, minor[3] = {3, 1, 0};
        int16_t kind = 0;
        // Quarter circle from (2, 0) to (3, 1) about (2, 1).
        BSConicToCurve(c, major, minor, 0.0, kPi / 2, 0, 0, 0, nullptr, nullptr, nullptr, &kind, arc.get(), &rc);
        const double from[3] = {3, 1, 0}, to[3] = {1, 4, 2};
        FillCubic(cubic.get(), from, to, 7, false);
    }
    // The arguments are order, number of poles and whether the curve has weights.
    Owned line{2, 2, 0};
    Owned arc{3, 9, 1};
    Owned cubic{4, 7, 0};
};

// Member j at local share t must be the merged curve at (j + t) / n.
void ExpectShares(const ZDLbsp_curve* merged, const ZDLbsp_curve* const* members, long n, bool reversedLast = false)
{
    for (long j = 0; j < n; ++j) {
        const ZDLbsp_curve* m = members[j];
        // The domain runs between these two knots, not from the first array entry by rule. For the
        // fixture's cubic, order 4 with 7 poles, they are knots[3] = 2 and knots[7] = 5.
        double a = m->knots[m->order - 1], b = m->knots[m->numPoles];
        // Both ends of each share are sampled, so a joint is checked from the member before it and
        // from the one after it.
        for (int i = 0; i <= 20; ++i) {
            double t = i / 20.0, p[6], q[6];
            // With reversedLast the last member is walked from b back to a, for a result that
            // holds it turned round.
            double local = (reversedLast && j == n - 1) ? b - t * (b - a) : a + t * (b - a);
            Eval(m, local, p, 0);
            Eval(merged, (j + t) / n, q, 0);
            EXPECT_LT(Dist(p, q), 1e-9) << "member " << j << " at " << t;
        }
    }
}

TEST_F(Merge, ChainOfLineArcAndCubicKeepsEveryMemberOnItsShare)
{
    const ZDLbsp_curve* members[] = {line.get(), arc.get(), cubic.get()};
    ZDLbsp_curve* merged = nullptr;
    long rc = -1;
    BSMergeCurves(3, members, &merged, &rc);
    ASSERT_EQ(rc, BSSUCC);
    Owned owner(merged);
    // The merged order is the highest among the members, 4 from the cubic, and the arc's weights
    // make the whole curve rational.
    EXPECT_EQ(merged->order, 4);
    EXPECT_EQ(merged->rational, 1);
    EXPECT_EQ(merged->knots[0], 0.0);
    EXPECT_EQ(merged->knots[merged->numKnots - 1], 1.0);
    EXPECT_EQ(merged->closed, 0);
    ExpectShares(merged, members, 3);
}

TEST_F(Merge, RefusesCurvesThatDoNotMeetAndAcceptsGapsWithinTheTolerance)
{
    cubic->poles[0] += 1e-3;
    const ZDLbsp_curve* members[] = {line.get(), arc.get(), cubic.get()};
    // A pointer that is neither null nor usable shows that the refused merge itself sets the
    // result to null.
    ZDLbsp_curve* merged = reinterpret_cast<ZDLbsp_curve*>(0x10);
    long rc = -1;
    BSMergeCurves(3, members, &merged, &rc);
    EXPECT_EQ(rc, BSNOTCHAINED);
    EXPECT_EQ(merged, nullptr);
    // This takes back all but 4e-7 of the shift, leaving a gap small enough to be accepted. The
    // cubic has no weights, so its pole is the plain coordinate.
    cubic->poles[0] -= 1e-3 - 4e-7;
    BSMergeCurves(3, members, &merged, &rc);
    ASSERT_EQ(rc, BSSUCC);
    // The merged curve has no owner here and the next call gets the same pointer variable, so it
    // is freed first.
    BSfreecv(&rc, merged);
    BSMergeCurves(1, members, &merged, &rc);
    EXPECT_EQ(rc, BSINARG) << "one curve is no merge";
}

TEST_F(Merge, ClosedLoopIsMarkedClosed)
{
    // The extra line runs from the cubic's end (1, 4, 2) back to the origin, where the first line
    // starts.
    Owned back(2, 2, 0);
    const double end[3] = {1, 4, 2}, start[3] = {0, 0, 0};
    long rc = 0;
    BSLineToCurve(&rc, end, start, back.get(), nullptr);
    const ZDLbsp_curve* members[] = {line.get(), arc.get(), cubic.get(), back.get()};
    ZDLbsp_curve* merged = nullptr;
    BSMergeCurves(4, members, &merged, &rc);
    ASSERT_EQ(rc, BSSUCC);
    Owned owner(merged);
    EXPECT_EQ(merged->closed, 1);
    ExpectShares(merged, members, 4);
}

TEST_F(Merge, EveryAllocationFailureGivesNoMemoryAndNoResult)
{
    const ZDLbsp_curve* members[] = {line.get(), arc.get(), cubic.get()};
    // The callback frees a successful result, so that the heap count can be compared with the one
    // taken before.
    long made = ForEachAllocationFailure(
        [&] {
            ZDLbsp_curve* merged = nullptr;
            long rc = 0;
            BSMergeCurves(3, members, &merged, &rc);
            if (rc == BSSUCC)
                BSfreecv(&rc, merged);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
    EXPECT_GT(made, 3);
    // The second pass fails each allocation in turn and checks the code and the null result.
    // Failing is switched off again before the checks.
    for (long k = 1; k <= made; ++k) {
        ZDLbsp_curve* merged = reinterpret_cast<ZDLbsp_curve*>(0x10);
        long rc = 0;
        BSHeapFailAt(k);
        BSMergeCurves(3, members, &merged, &rc);
        BSHeapFailAt(0);
        EXPECT_EQ(rc, BSNOMEMORY) << "allocation " << k;
        EXPECT_EQ(merged, nullptr);
    }
}

TEST_F(Merge, TwoCurvesFitTheRoomTheCallersAllocate)
{
    // An order-3 curve of 5 poles and an order-4 curve of 6: 5 + (5 - 3 + 2) * 1 + 6 = 15 poles.
    Owned q(3, 5, 1), c(4, 6, 0), result(4, 15, 1), small(4, 9, 1);
    const double from[3] = {0, 0, 0}, mid[3] = {1, 1, 1}, to[3] = {2, 0, 3};
    for (int i = 0; i < 5; ++i) {
        // The weights rise from 1.0 to 1.4, so the curve reaches the joint with weight 1.4 while
        // the cubic after it has none.
        double w = 1.0 + 0.1 * i;
        for (int d = 0; d < 3; ++d)
            q->poles[3 * i + d] = w * (i == 0 ? from[d] : i == 4 ? mid[d] : 0.3 * i + d);
        q->weights[i] = w;
    }
    const double qk[] = {0, 0, 0, 0.3, 0.7, 1, 1, 1};
    for (int i = 0; i < 8; ++i)
        q->knots[i] = qk[i];
    FillCubic(c.get(), mid, to, 3, false);
    long rc = -1;
    BSMergeTwoCurves(&rc, q.get(), c.get(), result.get());
    ASSERT_EQ(rc, BSSUCC);
    const ZDLbsp_curve* members[] = {q.get(), c.get()};
    ExpectShares(result.get(), members, 2);
    // The same pair needs 15 poles and this record has room for 9.
    BSMergeTwoCurves(&rc, q.get(), c.get(), small.get());
    EXPECT_EQ(rc, BSNOROOM);
}

TEST_F(Merge, JoinTurnsCurvesToMeetAtTheirNearestEnds)
{
    // The cubic runs towards the arc's end: it must be reversed to follow the arc.
    Owned reversedCubic(4, 7, 0), result(4, 40, 1);
    const double from[3] = {1, 4, 2}, to[3] = {3, 1, 0};
    FillCubic(reversedCubic.get(), from, to, 7, false);
    long rc = -1;
    BSJoinTwoCurves(arc.get(), reversedCubic.get(), result.get(), &rc);
    ASSERT_EQ(rc, BSSUCC);
    const ZDLbsp_curve* members[] = {arc.get(), reversedCubic.get()};
    ExpectShares(result.get(), members, 2, true);
    // The same two curves are refused here because the arc ends at (3, 1, 0) and the cubic as
    // given starts at (1, 4, 2).
    BSMergeTwoCurves(&rc, arc.get(), reversedCubic.get(), result.get());
    EXPECT_EQ(rc, BSNOTCHAINED) << "merging keeps the given directions";
}

}  // namespace

namespace {

TEST_F(Merge, RationalMembersWithUnequalEndWeightsKeepTheirShape)
{
    // Weights differ at the joint; the second member's weights are rescaled as a whole.
    Owned first(4, 6, 1), second(3, 5, 1), third(4, 8, 0);
    const double a[3] = {0, 0, 0}, b[3] = {1, 2, 3}, c[3] = {-2, 1, 0}, d[3] = {4, 4, 4};
    FillCubic(first.get(), a, b, 11, true);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coord(-2, 2), weight(0.4, 2.5);
    for (int i = 0; i < 5; ++i) {
        double w = weight(rng), p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = i == 0 ? b[k] : i == 4 ? c[k] : coord(rng);
        for (int k = 0; k < 3; ++k)
            second->poles[3 * i + k] = w * p[k];
        second->weights[i] = w;
    }
    // The domain is [-1, 4] with spans of 1, 2 and 2. Knot 0 lies a fifth of the way along, so in
    // the merge of three it must appear at (1 + 0.2) / 3 = 0.4.
    const double knots[] = {-1, -1, -1, 0, 2, 4, 4, 4};
    for (int i = 0; i < 8; ++i)
        second->knots[i] = knots[i];
    FillCubic(third.get(), c, d, 13, false);
    const ZDLbsp_curve* members[] = {first.get(), second.get(), third.get()};
    ZDLbsp_curve* merged = nullptr;
    long rc = -1;
    BSMergeCurves(3, members, &merged, &rc);
    ASSERT_EQ(rc, BSSUCC);
    Owned owner(merged);
    ExpectShares(merged, members, 3);
}

}  // namespace
