/*
 * These tests fix the conventions of the 3x3 matrix. A point on the left is a row vector, so row 0
 * is the image of x and the left factor of a product acts first; a matrix on the left acts as its
 * transpose. The predicates for identity, null and Euclidean matrices are probed just inside and
 * just outside their tolerances. Rotations and reflections are then checked by their geometric
 * effect as well as by their elements.
 */
#include "numeric/constants.h"
#include "spatial_matchers.h"
#include "vectorbase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

const double tol = 1e-6;  // the fresh distance tolerance
constexpr double pi = numeric::kPi;

// The last argument chooses the layout: 0 stores the vectors as rows, 1 as columns. Row 1 is
// therefore (4, 5, 6) in the first case and (2, 5, 8) in the second.
TEST(MatrixBuild, RowsOrColumns)
{
    const tagGVector a = BuildVector(1, 2, 3), b = BuildVector(4, 5, 6), c = BuildVector(7, 8, 9);
    EXPECT_TRUE(Near3(BuildMatrix(a, b, c, 0)[1], BuildVector(4, 5, 6), 0));
    EXPECT_TRUE(Near3(BuildMatrix(a, b, c, 1)[1], BuildVector(2, 5, 8), 0));
    EXPECT_TRUE(Near3(BuildMatrix(a, b, c, 0)[5], BuildVector(7, 8, 9), 0)) << "any index past 1 is row 2";
    // Unit vectors are copied as stored, not renormalised.
    const tagGMatrix u = BuildMatrix(RawUnit(2, 0, 0), RawUnit(0, 1, 0), RawUnit(0, 0, 1), 7);
    EXPECT_EQ(u.m[0][0], 2);
    EXPECT_TRUE(NearMatrix(BuildMatrix(a, b, c, 1), BuildMatrix(a, b, c, 0).Transpose(), 0));
}

struct IdentityCase {
    int r, c;
    double delta;  // in units of the distance tolerance
    bool identity;
    const char* why;
};

void PrintTo(const IdentityCase& c, std::ostream* os)
{
    *os << c.why;
}

class MatrixIdentityTest : public ::testing::TestWithParam<IdentityCase> {};

// One element of the identity is shifted by delta times 1e-6. With a single element changed, the
// distance between the row and its unit vector is that shift, so 0.9 passes and 1.1 fails whatever
// the sign.
TEST_P(MatrixIdentityTest, RowByRowDistanceTest)
{
    const IdentityCase& c = GetParam();
    tagGMatrix M = IdentityMatrix();
    M.m[c.r][c.c] += c.delta * tol;
    EXPECT_EQ(M.IsIdentity() != 0, c.identity);
}

INSTANTIATE_TEST_SUITE_P(Table, MatrixIdentityTest,
                         ::testing::Values(IdentityCase{1, 1, 0.9, true, "diagonal off by 0.9 tol"},
                                           IdentityCase{1, 1, 1.1, false, "diagonal off by 1.1 tol"},
                                           IdentityCase{2, 0, -0.9, true, "off-diagonal off by 0.9 tol"},
                                           IdentityCase{0, 2, -1.1, false, "off-diagonal off by 1.1 tol"}));

TEST(MatrixNull, ZeroWithinTolerance)
{
    tagGMatrix M = Diag(0, 0, 0);
    EXPECT_TRUE(M.IsNull());
    M.m[2][1] = 0.5 * tol;
    EXPECT_TRUE(M.IsNull());
    M.m[2][1] = 2 * tol;
    EXPECT_FALSE(M.IsNull());
}

// Row 0 is (0, 1, 0), the image of x. The transpose would turn the other way and send x to -y.
TEST(MatrixRotation, QuarterTurnAboutZ)
{
    const tagGMatrix R = Rotation(pi / 2, Unit(0, 0, 1));
    EXPECT_TRUE(NearMatrix(R, BuildMatrix(BuildVector(0, 1, 0), BuildVector(-1, 0, 0), BuildVector(0, 0, 1), 0)));
    EXPECT_TRUE(Near3(BuildPosition(1, 0, 0) * R, BuildPosition(0, 1, 0)));
}

struct RotationCase {
    tagGUnitVector axis;
    double angle;
    const char* why;
};

void PrintTo(const RotationCase& c, std::ostream* os)
{
    *os << c.why;
}

class MatrixRotationTest : public ::testing::TestWithParam<RotationCase> {};

// Tolerance 0 in the first check requires the angle form to match the cosine and sine form
// exactly. Between vectors, % is the dot product and * the cross product.
TEST_P(MatrixRotationTest, RightHandedAboutTheAxis)
{
    const RotationCase& c = GetParam();
    const tagGMatrix R = Rotation(c.angle, c.axis);
    EXPECT_TRUE(NearMatrix(R, Rotation(std::cos(c.angle), std::sin(c.angle), c.axis), 0));
    EXPECT_TRUE(R.IsEuclidean());
    EXPECT_NEAR(GetDeterminant(R), 1.0, 1e-14);
    // The axis stays; a perpendicular vector turns by the angle, counter-clockwise seen from
    // the tip of the axis: (p x p') points along the axis.
    const tagGVector a = c.axis;
    EXPECT_TRUE(Near3(a * R, a, 1e-14));
    // Any vector perpendicular to the axis will do, but it needs length 1 for the dot product to
    // equal the cosine. At -1.2 the sine is negative, so the cross product points against the
    // axis.
    const tagGVector p = GetPerpVector(c.axis);
    const tagGVector q = p * R;
    EXPECT_NEAR(p % q, std::cos(c.angle), 1e-14);
    EXPECT_NEAR((p * q) % a, std::sin(c.angle), 1e-14);
    EXPECT_TRUE(NearMatrix(Rotation(0.0, c.axis), IdentityMatrix(), 0));
    EXPECT_TRUE(NearMatrix(R * Rotation(-c.angle, c.axis), IdentityMatrix(), 1e-14));
}

INSTANTIATE_TEST_SUITE_P(Table, MatrixRotationTest,
                         ::testing::Values(RotationCase{Unit(0, 0, 1), 0.3, "about z"},
                                           RotationCase{Unit(1, 0, 0), 2.5, "about x, obtuse"},
                                           RotationCase{Unit(1, -2, 0.5), -1.2, "oblique, negative angle"},
                                           RotationCase{Unit(0, 1, 1), pi, "half turn"}));

// A reflection reverses the normal and keeps vectors in the mirror plane, which gives determinant
// -1. It still counts as Euclidean, so IsEuclidean alone does not tell a rotation from a mirror.
TEST(MatrixReflection, MirrorsTheNormal)
{
    const tagGMatrix Z = Reflection(Unit(0, 0, 1));
    EXPECT_TRUE(NearMatrix(Z, Diag(1, 1, -1), 0));
    EXPECT_EQ(GetDeterminant(Z), -1.0);
    EXPECT_TRUE(Z.IsEuclidean());
    const tagGUnitVector n = Unit(1, 2, -2);
    const tagGMatrix M = Reflection(n);
    EXPECT_TRUE(Near3(tagGVector(n) * M, BuildVector(-n.x, -n.y, -n.z), 1e-15));
    const tagGVector inPlane = GetPerpVector(n);
    EXPECT_TRUE(Near3(inPlane * M, inPlane, 1e-15));
    EXPECT_TRUE(NearMatrix(M, M.Transpose(), 0)) << "symmetric";
}

struct EuclidCase {
    tagGMatrix M;
    bool euclidean;
    const char* why;
};

void PrintTo(const EuclidCase& c, std::ostream* os)
{
    *os << c.why;
}

class MatrixEuclideanTest : public ::testing::TestWithParam<EuclidCase> {};

TEST_P(MatrixEuclideanTest, DeterminantThenRowLengths)
{
    EXPECT_EQ(GetParam().M.IsEuclidean() != 0, GetParam().euclidean);
}

// Both checks are needed. Diagonal 1 + 2e-6, 1 / (1 + 2e-6), 1 has determinant 1 but a row 2e-6
// too long, while 1 + 1e-9 keeps its row within 1e-6 and fails on the determinant.
INSTANTIATE_TEST_SUITE_P(
    Table, MatrixEuclideanTest,
    ::testing::Values(EuclidCase{Diag(2, 2, 2), false, "determinant 8"},
                      EuclidCase{Diag(1, 1, 1 + 1e-11), true, "within both tolerances"},
                      EuclidCase{Diag(1, 1, 1 + 1e-9), false, "determinant beyond the relative tolerance"},
                      EuclidCase{Diag(1 + 2e-6, 1 / (1 + 2e-6), 1), false, "unit determinant, rows 2 tol off"},
                      EuclidCase{Diag(1 + 0.5e-6, 1 / (1 + 0.5e-6), 1), true, "unit determinant, rows 0.5 tol off"},
                      EuclidCase{Diag(-1, 1, 1), true, "a reflection"}, EuclidCase{Diag(0, 0, 0), false, "singular"},
                      EuclidCase{Diag(std::nan(""), 1, 1), false, "NaN is no rotation"}));

// The quarter turn takes (1, 0, 0) to (0, 1, 0) and B then doubles y, giving (0, 2, 0). In the
// other order B would leave x alone and the result would be (0, 1, 0).
TEST(MatrixProduct, LeftActsFirst)
{
    const tagGMatrix A = Rotation(pi / 2, Unit(0, 0, 1));
    const tagGMatrix B = Diag(1, 2, 1);
    EXPECT_TRUE(Near3(BuildPosition(1, 0, 0) * (A * B), BuildPosition(0, 2, 0), 1e-15));
    tagGMatrix C = A;
    C *= B;
    EXPECT_TRUE(NearMatrix(C, A * B, 0));
    const tagGMatrix M = BuildMatrix(BuildVector(1, 2, 0), BuildVector(-1, 3, 2), BuildVector(4, 0, 1), 0);
    // Expanded along row 0 this is 3 + 18 = 21. The rotation A has determinant 1, so the product
    // keeps that value.
    EXPECT_EQ(GetDeterminant(M), 1 * (3 - 0) + 2 * (8 + 1) + 0);
    EXPECT_NEAR(GetDeterminant(M * A), GetDeterminant(M) * GetDeterminant(A), 1e-12);
}

// The matrix is not symmetric, so the two sides differ: p * M is (14.5, -5, -1) and M * p is
// (-3.5, -0.5, 5). The compound forms follow the row product p * M.
TEST(MatrixProduct, ColumnProductUsesTheTranspose)
{
    const tagGMatrix M = BuildMatrix(BuildVector(1, 2, 0), BuildVector(-1, 3, 2), BuildVector(4, 0, 1), 0);
    const tagGPosition p = BuildPosition(0.5, -2, 3);
    EXPECT_TRUE(Near3(M * p, p * M.Transpose(), 0));
    EXPECT_TRUE(Near3(BuildPosition(1, 0, 0) * M, BuildPosition(1, 2, 0), 0)) << "x maps to row 0";
    const tagGVector v = BuildVector(1, 1, 1);
    EXPECT_TRUE(Near3(M * v, v * M.Transpose(), 0));
    tagGPosition q = p;
    q *= M;
    EXPECT_TRUE(Near3(q, p * M, 0));
    tagGVector w = v;
    w *= M;
    EXPECT_TRUE(Near3(w, v * M, 0));
}

// The stretched vector is about (2.12, 0.71, 0) with length 2.24, and is divided back to length 1.
// A zero result has no direction to normalise, so the x axis is returned in its place.
TEST(MatrixProduct, UnitVectorsAreRenormalised)
{
    const tagGUnitVector u = Unit(1, 1, 0);
    const tagGUnitVector r = u * Diag(3, 1, 1);
    EXPECT_NEAR(std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z), 1.0, 1e-15);
    EXPECT_TRUE(Near3(r, Unit(3, 1, 0), 1e-15));
    EXPECT_TRUE(Near3(Diag(0, 0, 0) * u, RawUnit(1, 0, 0), 0)) << "collapsed to nothing gives x";
    tagGUnitVector s = u;
    s *= Diag(3, 1, 1);
    EXPECT_TRUE(Near3(s, r, 0));
}

}  // namespace
