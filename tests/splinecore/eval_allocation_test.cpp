// Every operation of the evaluation, measure, knot and fitting families that takes scratch or
// heap memory, failed at each of its allocations in turn: the caller sees BSNOMEMORY, gets
// nothing handed over and no block stays behind.
#include <functional>
#include <random>
#include <vector>

#include "eval_curves.h"
#include "heap_fixture.h"

using namespace evaltest;

namespace {

// Runs a table of curve operations, first undisturbed and then with their allocations made to
// fail. Each entry wraps one operation in a callable that returns its result code and frees what a
// success hands over, so it can be repeated without changing the heap balance. Sources and
// destinations are built once and shared by the entries through reference captures, which is why
// some callables restore a destination before they use it.
class EvalAllocation : public HeapCheckedTest {};

struct Case {
    const char* why;
    std::function<long()> call;  // runs the operation, frees what a success hands over
};

TEST_F(EvalAllocation, EveryAllocationFailureIsReportedAndLeaksNothing)
{
    std::mt19937 rng(12);
    // Large enough that the power-basis form and the work curves leave the stack.
    Curve big = randomCurve(rng, 4, 600, true, false);
    Curve loop = circle(1.0);
    const int n = big->numPoles;
    Curve room(4, n + 200, true), room2(4, 2 * n, true), room3(4, 2 * n, true);
    // Raising a simple inner knot to multiplicity 3 adds two poles. With 600 poles of order 4
    // there are up to 596 inner knots, so chain needs at most 600 + 2 * 596 = 4 + 596 * 3 = 1792
    // poles.
    Curve chain(4, 4 + (n - 4) * 3, true), reseamed(3, 17, true), fitted(4, 124, false);
    std::vector<double> pts(3 * 120);
    std::uniform_real_distribution<double> coord(-5, 5);
    for (double& v : pts)
        v = coord(rng);
    // Destinations are made here, outside the calls whose allocations are failed.
    auto reset = [&](Curve& r) {
        r->numPoles = n;
        r->numKnots = n + 4;
        long rc = 0;
        BSCopyCurve(&rc, big.get(), r.get());
    };
    const double u0 = 0.1, u1 = 0.8, mid = 0.5, dist = 3.0;
    const int16_t zero = 0, one = 1;
    const Case cases[] = {
        {"arc length",
         [&] {
             long rc;
             double l;
             BSArcLength(&rc, nullptr, big.get(), &u0, &u1, &mid, &l);
             return rc;
         }},
        {"midpoint",
         [&] {
             long rc;
             double u, p[3];
             BSCurveMidPoint(big.get(), &u, p, &rc);
             return rc;
         }},
        {"parameter at length",
         [&] {
             long rc;
             double u;
             BSParamAtArcLength(&rc, big.get(), 0, u0, 1.0, u1, &u);
             return rc;
         }},
        {"point at distance",
         [&] {
             long rc;
             double u;
             BSPointAtDistance(&rc, big.get(), &u0, &dist, nullptr, &u);
             return rc;
         }},
        {"stroke",
         [&] {
             long rc, count;
             double* p;
             BSStrokeCurve(big.get(), &count, &p, 0, &rc);
             // The block is the caller's only after a success. On failure p was never given a
             // value here, so it must not be freed.
             if (rc == 0)
                 BSFreeMemory(p);
             return rc;
         }},
        {"insert knot",
         [&] {
             reset(room);
             long rc;
             const long c = 3;
             BSInsertKnot(&rc, room.get(), &mid, &c, &one);
             return rc;
         }},
        {"multiplicities",
         [&] {
             long rc;
             BSRaiseKnotMultToDegree(big.get(), chain.get(), &rc);
             return rc;
         }},
        {"remove knots",
         [&] {
             long rc;
             BSRemoveKnotsNoChange(big.get(), 0, 0, 0.0, room.get(), nullptr, nullptr, &rc);
             return rc;
         }},
        {"clamp ends",
         [&] {
             reset(room);
             long rc;
             BSMakeEndKnotsMultiple(&rc, room.get());
             return rc;
         }},
        {"split",
         [&] {
             // Both destinations get the counts of big before each run, so a repeated call starts
             // from the same state as the first, whatever the one before left in them.
             room2->numPoles = n;
             room3->numPoles = n;
             room2->numKnots = n + 4;
             room3->numKnots = n + 4;
             long rc;
             BSSplitCurve(&rc, big.get(), &mid, room2.get(), room3.get(), &zero);
             return rc;
         }},
        {"part",
         [&] {
             room2->numPoles = n;
             room2->numKnots = n + 4;
             long rc;
             BSCurvePartBetweenParams(&rc, big.get(), &u0, &u1, room2.get(), &zero);
             return rc;
         }},
        {"re-seam",
         [&] {
             long rc;
             BSRemoveKnot(&rc, loop.get(), &mid, &one, reseamed.get());
             return rc;
         }},
        {"interpolate",
         [&] {
             long rc;
             BSInterpolatePoints(120, pts.data(), 4, 0, 0, 0, nullptr, nullptr, fitted.get(), &rc);
             return rc;
         }},
        {"modify",
         [&] {
             ZDLbsp_curve* out = nullptr;
             long rc;
             const double p[3] = {0, 0, 0};
             BSModifyCurveThroughPoint(big.get(), 0.5, p, 1, 1, &out, &rc);
             if (rc == 0) {
                 // Freeing reports into its own variable, so the result of the operation is what
                 // the callable returns.
                 long r;
                 BSfreecv(&r, out);
             }
             return rc;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        // The undisturbed run comes first: an operation that fails for another reason would make
        // the results of the failure runs meaningless.
        ASSERT_EQ(k.call(), 0) << "the operation itself must work";
        // Shared by the two callables below: the first stores the result of an attempt and the
        // second checks it.
        long rc = 0;
        // The second callable expects BSNOMEMORY without exception, so an operation that swallows
        // a failed allocation and reports success fails the test. The outstanding blocks must also
        // match the count passed in as before.
        const long allocations = ForEachAllocationFailure([&] { rc = k.call(); },
                                                          [&](long, long before) {
                                                              EXPECT_EQ(rc, BSNOMEMORY);
                                                              EXPECT_EQ(BSHeapOutstanding(), before);
                                                          });
        (void)allocations;
    }
}

}  // namespace
