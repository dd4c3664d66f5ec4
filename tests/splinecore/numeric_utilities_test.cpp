/*
 * Checks three small numeric services of the library: an index sort, the bringing of variables
 * into bounds and a linear solver split into factoring and solving. Each test makes a good call
 * and then passes input that must be refused through the return code. The solver calls are
 * ordered, since solving reads the matrix that factoring left in a.
 */
#include "heap_fixture.h"

#include <cmath>
#include <vector>

namespace {

TEST(SortDoubles, GivesAStableAscendingPermutationAndLeavesValues)
{
    const double values[] = {3.0, -1.0, 2.0, -1.0, NAN, 0.0};
    long count = 6, order[6], rc = -1;
    BSSortDoubles(&rc, &count, values, order);
    ASSERT_EQ(rc, BSSUCC);
    // The two -1.0 entries keep their order, 1 before 3, and NAN goes last.
    const long expected[] = {1, 3, 5, 2, 0, 4};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(order[i], expected[i]) << "position " << i;
    EXPECT_EQ(values[0], 3.0);
    long none = 0;
    BSSortDoubles(&rc, &none, nullptr, nullptr);
    EXPECT_EQ(rc, BSSUCC);
    long negative = -2;
    BSSortDoubles(&rc, &negative, values, order);
    EXPECT_EQ(rc, BSINARG);
}

TEST(AdjustToBounds, ClampsOrdinaryVariablesAndWrapsPeriodicOnes)
{
    const double twoPi = 6.283185307179586;
    long n = 4, rc = -1;
    double lower[] = {0, 0, 0, -1}, upper[] = {twoPi, twoPi, 1, 1};
    int16_t periodic[] = {1, 1, 0, 0};
    double in[] = {-0.5, 3 * twoPi + 1.0, 1.5, -7}, x[4];
    BSAdjustToBounds(&rc, &n, lower, upper, periodic, in, x);
    ASSERT_EQ(rc, BSSUCC);
    // -0.5 gains one period; 3 * twoPi + 1 loses three.
    EXPECT_NEAR(x[0], twoPi - 0.5, 1e-14);
    EXPECT_NEAR(x[1], 1.0, 1e-13);
    EXPECT_EQ(x[2], 1.0);
    EXPECT_EQ(x[3], -1.0);
    double badUpper[] = {-1, twoPi, 1, 1};
    BSAdjustToBounds(&rc, &n, lower, badUpper, periodic, in, x);
    EXPECT_EQ(rc, BSINARG);
}

TEST(LinearSystem, SolvesWithPivotingAndReportsSingular)
{
    // A zero in the first pivot forces a row exchange.
    long n = 3, rc = -1;
    double a[9] = {0, 2, 1, 1, 1, 1, 2, 1, 3};
    const double copy[9] = {0, 2, 1, 1, 1, 1, 2, 1, 3};
    const double s[3] = {1, -2, 3};
    double v[3];
    // The right side is built from the known solution s, giving v = (-1, 2, 9), and the solver
    // must turn it back into s.
    for (int i = 0; i < 3; ++i)
        v[i] = copy[3 * i] * s[0] + copy[3 * i + 1] * s[1] + copy[3 * i + 2] * s[2];
    int16_t one = 1;
    BSLinearSystemFactor(&rc, &n, a, &one, v);
    ASSERT_EQ(rc, BSSUCC);
    BSLinearSystemSolve(&rc, &n, a, v);
    ASSERT_EQ(rc, BSSUCC);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(v[i], s[i], 1e-14);

    double singular[4] = {1, 2, 2, 4}, w[2] = {1, 2};
    long two = 2;
    BSLinearSystemFactor(&rc, &two, singular, &one, w);
    EXPECT_EQ(rc, BSSINGULAR);
    int16_t zero = 0;
    double b[4] = {1, 0, 0, 1};
    BSLinearSystemFactor(&rc, &two, b, &zero, w);
    EXPECT_EQ(rc, BSINARG) << "without the vector the factors could not be used";
}

}  // namespace
