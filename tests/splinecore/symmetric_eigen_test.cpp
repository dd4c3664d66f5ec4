// Eigen decomposition of symmetric 3x3 matrices and the distance of a point from a plane.
#include "splinecore.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Eigenvectors are checked by what defines them, not against stored numbers. Their sign is free,
// and for a repeated eigenvalue (the identity multiple, the zero matrix) any orthonormal basis is
// right.
TEST(SymmetricEigen, DecomposesAndOrdersAscending)
{
    struct Case {
        double m[9];
        const char* why;
    } cases[] = {
        {{4, 1, 2, 1, 3, 0, 2, 0, 5}, "a full symmetric matrix"},
        {{2, 0, 0, 0, 2, 0, 0, 0, 2}, "a multiple of the identity: a triple eigenvalue"},
        {{1, 0, 0, 0, 0, 0, 0, 0, -3}, "diagonal, out of order"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, "zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        long count = 0, rc = -1;
        double values[3], vectors[9];
        BSEigen(c.m, &count, values, vectors, &rc);
        // A failure here must end the test, because values and vectors start uninitialised and are
        // read below.
        ASSERT_EQ(rc, BSSUCC);
        ASSERT_EQ(count, 3);
        EXPECT_LE(values[0], values[1]);
        EXPECT_LE(values[1], values[2]);
        for (int k = 0; k < 3; ++k) {
            // The k-th eigenvector is three consecutive doubles from index 3 * k and pairs with
            // values[k]. For the diagonal 1, 0, -3 the ascending values are -3, 0, 1, so the first
            // vector lies along z.
            const double* v = vectors + 3 * k;
            EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0, 1e-14) << "unit";
            for (int r = 0; r < 3; ++r) {
                const double Av = c.m[3 * r] * v[0] + c.m[3 * r + 1] * v[1] + c.m[3 * r + 2] * v[2];
                EXPECT_NEAR(Av, values[k] * v[r], 1e-12) << "A v = lambda v";
            }
            // Starting at k + 1 visits the pairs (0,1), (0,2) and (1,2) once and leaves out a
            // vector with itself.
            for (int j = k + 1; j < 3; ++j) {
                const double* w = vectors + 3 * j;
                EXPECT_NEAR(v[0] * w[0] + v[1] * w[1] + v[2] * w[2], 0.0, 1e-12) << "orthogonal";
            }
        }
    }
}

TEST(SymmetricEigen, RefusesWhatHasNoSymmetricDecomposition)
{
    // Entry 1 is 2 while its mirror, entry 3, is 0, so the matrix is not symmetric.
    const double skew[9] = {1, 2, 0, 0, 1, 0, 0, 0, 1};
    const double nan[9] = {NAN, 0, 0, 0, 1, 0, 0, 0, 1};
    long count = 0, rc = 0;
    double values[3], vectors[9];
    BSEigen(skew, &count, values, vectors, &rc);
    EXPECT_EQ(rc, BSINARG);
    BSEigen(nan, &count, values, vectors, &rc);
    EXPECT_EQ(rc, BSINARG);
    BSEigen(nullptr, &count, values, vectors, &rc);
    EXPECT_EQ(rc, BSINARG);
}

TEST(PointPlaneDistance, AnyNormalLengthEitherSide)
{
    const double root[3] = {0, 0, 1};
    // The normal has length 4, so a raw dot product would give (3 - 1) * 4 = 8 for the upper
    // point; dividing by the length gives 2. The lower point gives -12 / 4 = -3, reported as 3.
    const double n[3] = {0, 0, 4};
    const double above[3] = {5, 5, 3}, below[3] = {1, 2, -2};
    double d = -1;
    long rc = -1;
    BSPointPlaneDistance(&rc, above, root, n, &d);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_DOUBLE_EQ(d, 2.0);
    BSPointPlaneDistance(&rc, below, root, n, &d);
    EXPECT_DOUBLE_EQ(d, 3.0);
    const double zero[3] = {0, 0, 0};
    BSPointPlaneDistance(&rc, above, root, zero, &d);
    EXPECT_EQ(rc, BSDEGENERATE);
}

}  // namespace
