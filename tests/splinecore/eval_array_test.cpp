// Evaluation of one curve at many parameters: the same points and derivatives as single-point
// evaluation, in any parameter order, refusals that write nothing, scratch failures reported.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "eval_curves.h"
#include "heap_fixture.h"

using namespace evaltest;

namespace {

// Checks that evaluating one curve at many parameters gives, to rounding, what BSCurveEvalDerivs
// gives one parameter at a time. Curves come from randomCurve with a fixed seed in each test, and
// agreement is tried over orders 2 to 16, with and without weights. The other tests pass bad
// arguments, an empty request and a failing heap, and watch the first value of a prefilled buffer
// to see whether a refused call wrote to it.
class EvalArray : public HeapCheckedTest {};

TEST_F(EvalArray, AgreesWithSinglePointEvaluation)
{
    struct Case {
        int order, poles;
        bool rational;
        long derivs;
        bool sorted;
        const char* why;
    };
    const Case cases[] = {
        {2, 6, false, 1, true, "polygon, sorted parameters"},
        {3, 9, true, 2, false, "rational quadratic, random parameters, second derivatives"},
        {4, 40, false, 1, false, "cubic of 40 poles, random parameters"},
        {4, 40, true, 0, true, "rational cubic, points only"},
        {6, 20, true, 2, false, "order 6"},
        {8, 20, true, 2, false, "order 8"},
        {10, 20, true, 2, false, "order 10"},
        {12, 20, false, 1, false, "order 12"},
        {16, 20, true, 2, false, "the highest order"},
        {4, 900, false, 1, true, "a curve whose power form needs scratch"},
    };
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> unit(-0.05, 1.05);  // a little beyond both ends
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        // One generator feeds the whole table, so adding or moving a row changes the curves and
        // parameters of the rows after it.
        Curve c = randomCurve(rng, k.order, k.poles, k.rational, true);
        std::vector<double> params(257);
        for (double& u : params)
            u = unit(rng);
        // Set before the sort, so that sorted cases stay sorted. The first k.order knots are 0,
        // which makes index k.order the first interior knot; a derivative may jump there, and both
        // evaluators must take the same side.
        params[0] = 0.0;
        params[1] = 1.0;
        params[2] = c->knots[k.order];  // an interior knot
        if (k.sorted)
            std::sort(params.begin(), params.end());
        const long stride = 3 * (k.derivs + 1);
        // NAN marks unwritten slots: EXPECT_NEAR fails on it, so a value the call skips cannot
        // pass.
        std::vector<double> out(params.size() * stride, NAN);
        long rc = -7;
        BSCurveEvalArray(c.get(), static_cast<long>(params.size()), params.data(), k.derivs, out.data(), &rc);
        ASSERT_EQ(rc, BSSUCC);
        const double sc = scale(c.get());
        for (size_t i = 0; i < params.size(); ++i) {
            double one[9];
            BSCurveEvalDerivs(c.get(), params[i], k.derivs, one, &rc);
            ASSERT_EQ(rc, 0);
            for (long j = 0; j < stride; ++j) {
                // The tolerance grows with the value, since derivatives can far exceed the poles:
                // with scale 10 and a derivative of 5000 it is 5e-8.
                const double mag = std::fmax(1.0, std::fabs(one[j]));
                EXPECT_NEAR(out[i * stride + j], one[j], 1e-11 * std::fmax(sc, mag)) << "parameter " << params[i];
            }
        }
    }
}

TEST_F(EvalArray, RefusalsWriteNothing)
{
    std::mt19937 rng(32);
    Curve c = randomCurve(rng, 4, 8, false);
    const double params[2] = {0.2, 0.7};
    struct Case {
        const ZDLbsp_curve* curve;
        long count;
        const double* params;
        long derivs;
        const char* why;
    };
    const Case cases[] = {
        {nullptr, 2, params, 1, "null curve"},
        {c.get(), -1, params, 1, "negative count"},
        {c.get(), 2, nullptr, 1, "null parameters"},
        {c.get(), 2, params, 3, "third derivatives"},
        {c.get(), 2, params, -1, "negative derivative count"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        double out[12] = {7, 7, 7};
        long rc = -7;
        BSCurveEvalArray(k.curve, k.count, k.params, k.derivs, out, &rc);
        EXPECT_EQ(rc, BSINARG);
        EXPECT_EQ(out[0], 7.0);
    }
    long rc = -7;
    BSCurveEvalArray(c.get(), 0, nullptr, 1, nullptr, &rc);
    EXPECT_EQ(rc, BSSUCC) << "nothing to evaluate";
    // Spoils the record, so it must come after the calls that need a valid curve.
    c->knots[5] = c->knots[4] - 0.1;  // decreasing knots fail the record check
    double out[6] = {7};
    BSCurveEvalArray(c.get(), 1, params, 1, out, &rc);
    EXPECT_EQ(rc, BSINARG);
    EXPECT_EQ(out[0], 7.0);
}

TEST_F(EvalArray, ScratchFailureIsReported)
{
    std::mt19937 rng(33);
    Curve c = randomCurve(rng, 4, 900, true);
    std::vector<double> params(16, 0.5), out(16 * 6, 7.0);
    long rc = 0;
    // The buffer is filled once, outside the callbacks, so a write to out[0] by any failed call
    // stays visible to the checks that follow.
    ForEachAllocationFailure([&] { BSCurveEvalArray(c.get(), 16, params.data(), 1, out.data(), &rc); },
                             [&](long, long before) {
                                 EXPECT_EQ(rc, BSNOMEMORY);
                                 EXPECT_EQ(BSHeapOutstanding(), before);
                                 EXPECT_EQ(out[0], 7.0);
                             });
}

}  // namespace
