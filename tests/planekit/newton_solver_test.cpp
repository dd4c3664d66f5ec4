// The damped Newton solver: validation, the early stop in a Jacobian column, clamping and
// wrapping of periodic variables, one-iteration runs and the heap scratch beyond five
// variables.
#include "planar_test_support.h"

#include <vector>

using namespace planekit_test;

namespace {

struct Problem {
    std::vector<double> lower, upper, start, solution;
    std::vector<std::int16_t> periodic;
    QnwtParams params{};
    int calls = 0;

    explicit Problem(int n, double lo = -10.0, double hi = 10.0, double s = 1.0)
        : lower(n, lo), upper(n, hi), start(n, s), solution(n, 0.0), periodic(n, 0)
    {
        params.lower = lower.data();
        params.upper = upper.data();
        params.funcTol = 1e-10;
        params.stepTol = 1e-10;
        params.numVars = n;
        params.maxIter = 25;
        params.reserved = 1;
        params.periodic = periodic.data();
        params.start = start.data();
        params.userData = this;
        params.solution = solution.data();
    }
};

// x_i^2 = i + 2 for each i: roots sqrt(i + 2).
void Squares(const double* x, double* f, QnwtParams* params, long* status)
{
    auto* problem = static_cast<Problem*>(params->userData);
    ++problem->calls;
    for (int i = 0; i < params->numVars; ++i)
        f[i] = x[i] * x[i] - (i + 2);
    *status = ZK_OK;
}

void Failing(const double*, double* f, QnwtParams* params, long* status)
{
    for (int i = 0; i < params->numVars; ++i)
        f[i] = 1.0;
    *status = ZK_NO_INTERSECTION;  // any code of its own: the solver hands it back
}

// cos(x) = 1 at 2 pi k: on a periodic range [0, 2pi] the root lies on the seam.
void Linear(const double* x, double* f, QnwtParams* params, long* status)
{
    auto* problem = static_cast<Problem*>(params->userData);
    ++problem->calls;
    f[0] = x[0] - 3.0;
    *status = ZK_OK;
}

}  // namespace

TEST(NewtonSolver, ConvergesOnSeparableSystem)
{
    for (int n : {1, 3, 5}) {
        Problem pb(n, 0.0, 10.0, 1.0);
        long status = kDirty;
        ZKqnwt2(&pb.params, Squares, &status);
        EXPECT_EQ(status, ZK_OK) << n;
        EXPECT_LT(pb.params.numIter, 25) << n;
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(pb.solution[i], std::sqrt(i + 2.0), 1e-6) << n << " variable " << i;
        EXPECT_NEAR(pb.params.funcTol, 1e-10 * std::sqrt(double(n)), 1e-24) << "tolerances scaled in place";
    }
}

TEST(NewtonSolver, InvalidRecordsMakeNoCallback)
{
    struct Case {
        void (*spoil)(Problem&);
        const char* why;
    } cases[] = {{[](Problem& p) { p.start[0] = 11.0; }, "start above the upper bound"},
                 {[](Problem& p) { p.params.funcTol = 0.0; }, "no function tolerance"},
                 {[](Problem& p) { p.params.stepTol = -1.0; }, "negative step tolerance"},
                 {[](Problem& p) { p.params.maxIter = 0; }, "no iterations"},
                 {[](Problem& p) { p.params.numVars = 0; }, "no variables"}};
    for (const Case& c : cases) {
        Problem pb(2);
        c.spoil(pb);
        long status = kDirty;
        ZKqnwt2(&pb.params, Squares, &status);
        EXPECT_EQ(status, ZK_INVALID_ARG) << c.why;
        EXPECT_EQ(pb.calls, 0) << c.why;
    }
}

TEST(NewtonSolver, CallbackStatusEndsTheSolve)
{
    Problem pb(2);
    long status = kDirty;
    ZKqnwt2(&pb.params, Failing, &status);
    EXPECT_EQ(status, ZK_NO_INTERSECTION);
}

TEST(NewtonSolver, SatisfiedAtTheFirstPerturbedPoint)
{
    // f(x) = x - 3 from exactly 3: the first column's perturbed point already satisfies the
    // equation within funcTol, and is returned.
    Problem pb(1, 0.0, 10.0, 3.0);
    pb.params.funcTol = 1.0;
    long status = kDirty;
    ZKqnwt2(&pb.params, Linear, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(pb.params.numIter, 1);
    EXPECT_EQ(pb.calls, 3) << "start, the iterate and one column";
    EXPECT_NE(pb.solution[0], 3.0) << "the perturbed point is the solution";
    EXPECT_NEAR(pb.solution[0], 3.0, 1e-9);
}

TEST(NewtonSolver, OneIterationReturnsTheSteppedPoint)
{
    Problem pb(1, 0.0, 10.0, 1.0);
    pb.params.maxIter = 1;
    long status = kDirty;
    ZKqnwt2(&pb.params, Linear, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(pb.params.numIter, 1);
    // The first step is damped: it moves toward the root without reaching it.
    EXPECT_GT(pb.solution[0], 1.0);
    EXPECT_LT(pb.solution[0], 3.0 + 1e-9);
}

TEST(NewtonSolver, BoundsClampNonPeriodicVariables)
{
    // Root at 3 lies above the upper bound 2: the iterate is held at the bound.
    Problem pb(1, 0.0, 2.0, 1.0);
    long status = kDirty;
    ZKqnwt2(&pb.params, Linear, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_DOUBLE_EQ(pb.solution[0], 2.0);
}

TEST(NewtonSolver, PeriodicVariableWrapsOrGivesUp)
{
    // f(x) = x - 3 on a periodic range [0, 1]: the step overshoots by more than ten periods
    // only when the period is small enough.
    Problem wraps(1, 0.0, 1.0, 0.5);
    wraps.periodic[0] = 1;
    long status = kDirty;
    ZKqnwt2(&wraps.params, Linear, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_GE(wraps.solution[0], 0.0);
    EXPECT_LE(wraps.solution[0], 1.0);

    Problem far(1, 0.0, 0.01, 0.005);
    far.periodic[0] = 1;
    ZKqnwt2(&far.params, Linear, &status);
    EXPECT_EQ(status, ZK_NO_SOLUTION) << "more than ten periods beyond the bound";
}

TEST(NewtonSolver, SixVariablesUseTheHeap)
{
    Problem pb(6, 0.0, 10.0, 1.0);
    long status = kDirty;
    ZKqnwt2(&pb.params, Squares, &status);
    EXPECT_EQ(status, ZK_OK);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(pb.solution[i], std::sqrt(i + 2.0), 1e-6);
}

namespace {

// An equation that does not depend on x: its Jacobian is zero.
void Flat(const double*, double* f, QnwtParams* params, long* status)
{
    for (int i = 0; i < params->numVars; ++i)
        f[i] = 1.0;
    *status = ZK_OK;
}

}  // namespace

TEST(NewtonSolver, ALibraryFailureInsideTheSolveIsReported)
{
    Problem pb(2);
    long status = kDirty;
    ZKqnwt2(&pb.params, Flat, &status);
    EXPECT_EQ(status, ZK_LIBRARY_ERROR) << "the singular factorisation is not a success";
    EXPECT_EQ(pb.params.numIter, 1);
    EXPECT_EQ(pb.solution[0], 1.0) << "the values of the moment stay";
}

namespace {

// Root a hair above 1: within the step tolerance of the upper bound.
void JustAboveOne(const double* x, double* f, QnwtParams*, long* status)
{
    f[0] = x[0] - (1.0 + 5e-11);
    *status = ZK_OK;
}

}  // namespace

TEST(NewtonSolver, PeriodicOvershootBelowTheStepToleranceIsClamped)
{
    Problem pb(1, 0.0, 1.0, 0.5);
    pb.periodic[0] = 1;
    pb.params.funcTol = 1e-14;
    long status = kDirty;
    ZKqnwt2(&pb.params, JustAboveOne, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(pb.solution[0], 1.0) << "clamped to the bound, not wrapped to the start of the period";
}
