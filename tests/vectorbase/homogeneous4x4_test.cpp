/*
 * These tests pin down the 4x4 homogeneous matrix: its storage order, products, inverse, builders
 * and conversion back to a transform. Most expectations are built with tagGTransf and carried over
 * by From, so the two types are checked against each other. A matrix on the left of a point acts
 * as a column product and matches the point times the transform, so composed 4x4 products read in
 * the reverse order. Builders report through a status and leave their output alone on a refusal,
 * whereas the conversion leaves a null transform.
 */
#include "numeric/constants.h"
#include "spatial_matchers.h"
#include "vectorbase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

constexpr double pi = numeric::kPi;

// Goes through the assignment operator, so the tests that build their expectation with it also
// rely on that conversion, whose layout is checked in G4x4FromTransf.
tagG4x4 From(const tagGTransf& T)
{
    tagG4x4 D;
    D = T;
    return D;
}

tagG4x4 Identity4()
{
    const double d[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return Build4x4(d);
}

// Swaps the flat indices 4r + c and 4c + r, so d[12] of the input lands in d[3] of the result.
tagG4x4 Transposed(const tagG4x4& D)
{
    tagG4x4 E;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            E.d[4 * c + r] = D.d[4 * r + c];
    return E;
}

::testing::AssertionResult Near16(const tagG4x4& a, const tagG4x4& b, double tol)
{
    // The comparison is negated so that a NaN fails: NaN <= tol is false, and its negation reports
    // the element. A tolerance of 0 demands equal values, though 0 and -0 still match.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.d[i] - b.d[i]) <= tol))
            return ::testing::AssertionFailure() << "d" << i << ": " << a.d[i] << " vs " << b.d[i];
    return ::testing::AssertionSuccess();
}

// Rotation, then scale 2, then translation. Because the translation comes last it is not doubled
// and stays exactly (1, 2, 3), which the layout test relies on.
tagGTransf Sample()
{
    return RotateTransf(0.9, Unit(1, -1, 2)) * ScaleTransf(2) * TranslateTransf(BuildVector(1, 2, 3));
}

// The translation sits in d[12] to d[14], and d[3], d[7] and d[11] are the zero terms of w. The
// transform keeps its rotation and its scale apart, so each element of the 4x4 block is the stored
// matrix element times 2.
TEST(G4x4FromTransf, LayoutAndAction)
{
    const tagGTransf T = Sample();
    const tagG4x4 D = From(T);
    EXPECT_EQ(D.d[12], 1);
    EXPECT_EQ(D.d[13], 2);
    EXPECT_EQ(D.d[14], 3);
    EXPECT_EQ(D.d[15], 1);
    EXPECT_EQ(D.d[3], 0);
    EXPECT_EQ(D.d[7], 0);
    EXPECT_EQ(D.d[11], 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(D.d[4 * r + c], 2 * T.matrix.m[r][c]);
    for (const tagGPosition& p : {BuildPosition(0, 0, 0), BuildPosition(1, -2, 5), BuildPosition(-3, 0.5, 0.25)}) {
        EXPECT_TRUE(Near3(D * p, p * T, 1e-13));
        tagGPosition q = p;
        q *= D;
        EXPECT_TRUE(Near3(q, p * T, 1e-13));
    }
    const tagGVector v = BuildVector(1, 1, -1);
    EXPECT_TRUE(Near3(D * v, v * T, 1e-13)) << "vectors leave out the translation";
    tagGVector w = v;
    w *= D;
    EXPECT_TRUE(Near3(w, v * T, 1e-13));
    // Unit vectors stay at length 1 despite the scale of 2, and the translation does not reach
    // them.
    const tagGUnitVector u = Unit(0, 1, 0);
    EXPECT_TRUE(Near3(D * u, u * T, 1e-15));
    tagGUnitVector uu = u;
    uu *= D;
    EXPECT_TRUE(Near3(uu, u * T, 1e-15));
}

// Transforms compose left to right and 4x4 matrices right to left, so a * b becomes From(b) *
// From(a). The mixed products follow the 4x4 order, and D *= X means D * X, which makes X act
// first.
TEST(G4x4Product, RightOperandActsFirst)
{
    const tagGTransf a = RotateTransf(0.4, Unit(0, 0, 1), BuildPosition(1, 0, 0));
    const tagGTransf b = ScaleTransf(3, BuildPosition(0, 1, 1)) * ReflectTransf(Unit(1, 1, 0));
    EXPECT_TRUE(Near16(From(a * b), From(b) * From(a), 1e-14));
    EXPECT_TRUE(Near16(From(b) * a, From(a * b), 1e-14)) << "4x4 * T: T acts first";
    EXPECT_TRUE(Near16(b * From(a), From(a * b), 1e-14)) << "T * 4x4: the 4x4 acts first";
    tagG4x4 D = From(b);
    D *= From(a);
    EXPECT_TRUE(Near16(D, From(a * b), 1e-14));
    tagG4x4 E = From(b);
    E *= a;
    EXPECT_TRUE(Near16(E, From(a * b), 1e-14));
    const tagGPosition p = BuildPosition(2, -1, 0.5);
    // Applying the product must equal applying the right factor and then the left one.
    EXPECT_TRUE(Near3((From(b) * From(a)) * p, From(b) * (From(a) * p), 1e-13));
}

// DBL_EPSILON is about 2.2e-16, so a difference of 1e-16 passes and 1e-15 fails. Element 6 of the
// identity is 0, where a relative test would have no scale to work with. A NaN is never equal.
TEST(G4x4Equal, AbsoluteDblEpsilonPerElement)
{
    const tagG4x4 I = Identity4();
    tagG4x4 D = I;
    D.d[6] += 1e-16;
    EXPECT_TRUE(I.IsEqual(D));
    D.d[6] = 1e-15;
    EXPECT_FALSE(I.IsEqual(D));
    D = I;
    D.d[15] = std::nan("");
    EXPECT_FALSE(I.IsEqual(D));
}

// The multiples of 0.5 are exact in binary and all different, so a transposed or shifted copy
// would be caught.
TEST(G4x4Build, FromStorageOrder)
{
    double d[16];
    for (int i = 0; i < 16; ++i)
        d[i] = i * 0.5;
    const tagG4x4 D = Build4x4(d);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(D.d[i], d[i]);
    const tagG4x4 Z = Build4x4(nullptr);
    for (double e : Z.d)
        EXPECT_EQ(e, 0.0) << "no array gives the zero matrix rather than a crash";
}

struct InverseCase {
    std::vector<double> d;
    bool invertible;  // whether D * D.Inverse() must be the identity
    const char* why;
};

void PrintTo(const InverseCase& c, std::ostream* os)
{
    *os << c.why;
}

class G4x4InverseTest : public ::testing::TestWithParam<InverseCase> {};

// A singular matrix has no inverse to compare with, so those rows only require finite elements.
// For the others both products are tested, with the inverse on the right and on the left.
TEST_P(G4x4InverseTest, ProductWithTheInverse)
{
    const InverseCase& c = GetParam();
    const tagG4x4 D = Build4x4(c.d.data());
    const tagG4x4 R = D.Inverse();
    for (double e : R.d)
        ASSERT_TRUE(std::isfinite(e)) << "no NaN and no infinity, even for singular input";
    if (c.invertible) {
        EXPECT_TRUE(Near16(D * R, Identity4(), 1e-12));
        EXPECT_TRUE(Near16(R * D, Identity4(), 1e-12));
    }
}

// The zero-diagonal row is a permutation, where dividing by the first diagonal element would
// divide by 0. The badly scaled row mixes 1e-3 and 1e3, so a pivot must not be called zero merely
// for being small beside another row.
INSTANTIATE_TEST_SUITE_P(
    Table, G4x4InverseTest,
    ::testing::Values(InverseCase{{2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 1}, true, "diagonal"},
                      InverseCase{
                          {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1}, true, "zero diagonal: needs pivoting"},
                      InverseCase{{1, 2, 0, 0.5, 0, 1, 3, 0, 4, 0, 1, 0.25, 5, -6, 7, 2}, true, "perspective row"},
                      InverseCase{{1e-3, 0, 0, 0, 0, 1e3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, true, "badly scaled rows"},
                      InverseCase{{1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 1, 0, 0, 1}, false, "two proportional columns"},
                      InverseCase{{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, false, "a zero row and column"},
                      InverseCase{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, "the zero matrix"}));

// The diagonal holds powers of two, whose reciprocals are exact, hence the tolerance of 0. For a
// pure rotation the inverse is the transpose.
TEST(G4x4Inverse, KnownInverses)
{
    const double d[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 1};
    const double inv[16] = {0.5, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 0.125, 0, 0, 0, 0, 1};
    EXPECT_TRUE(Near16(Build4x4(d).Inverse(), Build4x4(inv), 0));
    const tagG4x4 R = From(RotateTransf(1.3, Unit(2, -1, 0.5)));
    EXPECT_TRUE(Near16(R.Inverse(), Transposed(R), 1e-15));
    const tagGTransf T = Sample();
    EXPECT_TRUE(Near16(From(T).Inverse(), From(T.Inverse()), 1e-14)) << "agrees with the transform inverse";
}

// A cosine and sine pair handed straight to the builder, which has to check that c * c + s * s is
// 1 before using it.
struct RotateCase {
    double c, s;
    long status;
    const char* why;
};

void PrintTo(const RotateCase& c, std::ostream* os)
{
    *os << c.why;
}

class Rotate4x4Test : public ::testing::TestWithParam<RotateCase> {};

TEST_P(Rotate4x4Test, CosineAndSineOnTheUnitCircle)
{
    const RotateCase& c = GetParam();
    const tagGUnitVector axis = Unit(0, 1, 1);
    const tagGPosition p = BuildPosition(1, 2, 3);
    // Filled with 7 so that a partly written result cannot look like the untouched matrix. The
    // temporary vector lives until the end of this statement, after its values have been copied.
    const tagG4x4 before = Build4x4(std::vector<double>(16, 7.0).data());
    // Pass 0 takes the overload with the axis through the origin, pass 1 the one with the axis
    // through p. Both must accept and refuse the same pairs.
    for (int withPoint = 0; withPoint < 2; ++withPoint) {
        tagG4x4 D = before;
        long status = 99;
        if (withPoint)
            Rotate4x4(c.c, c.s, axis, p, D, &status);
        else
            Rotate4x4(c.c, c.s, axis, D, &status);
        EXPECT_EQ(status, c.status);
        if (c.status != G_OK) {
            EXPECT_TRUE(D.IsEqual(before)) << "D untouched";
            continue;
        }
        // The tolerance of 0 below means the 4x4 builder has to give the same numbers as the
        // transform builder.
        const tagGTransf T = withPoint ? RotateTransf(c.c, c.s, axis, p) : RotateTransf(c.c, c.s, axis);
        EXPECT_TRUE(Near16(D, From(T), 0));
    }
}

// The pair 0.6, 0.8 gives 0.36 + 0.64 = 1, while 0.6, 0.6 gives 0.72. A cosine of 1 + 0.4e-10 has
// a square of about 1 + 0.8e-10 and passes; 1 + 1e-10 squares to about 1 + 2e-10 and is refused.
INSTANTIATE_TEST_SUITE_P(Table, Rotate4x4Test,
                         ::testing::Values(RotateCase{0.6, 0.8, G_OK, "3-4-5 pair"},
                                           RotateCase{0.6, 0.6, G_INVALID, "off the unit circle"},
                                           RotateCase{1 + 0.4e-10, 0, G_OK, "within the relative tolerance"},
                                           RotateCase{1 + 1e-10, 0, G_INVALID, "beyond the relative tolerance"},
                                           RotateCase{std::nan(""), 0, G_INVALID, "NaN cosine"}));

// A quarter turn about z sends x to y. With the axis through (1, 0, 0), the point (2, 0, 0) has
// offset (1, 0, 0), which turns to (0, 1, 0) and gives (1, 1, 0).
TEST(Rotate4x4, AngleForms)
{
    const tagGUnitVector axis = Unit(0, 0, 1);
    tagG4x4 D;
    long status = 99;
    Rotate4x4(pi / 2, axis, D, &status);
    EXPECT_EQ(status, G_OK);
    EXPECT_TRUE(Near3(D * BuildPosition(1, 0, 0), BuildPosition(0, 1, 0), 1e-15));
    status = 99;
    Rotate4x4(pi / 2, axis, BuildPosition(1, 0, 0), D, &status);
    EXPECT_EQ(status, G_OK);
    EXPECT_TRUE(Near3(D * BuildPosition(2, 0, 0), BuildPosition(1, 1, 0), 1e-15));
}

TEST(G4x4Builders, ReflectTranslateCoordinateScale)
{
    tagG4x4 D;
    long status = 99;
    // The mirror plane is z = 5, so z = 3 goes to 2 * 5 - 3 = 7. The overload without a point
    // mirrors through the origin.
    Reflect4x4(Unit(0, 0, 1), BuildPosition(0, 0, 5), D, &status);
    EXPECT_EQ(status, G_OK);
    EXPECT_TRUE(Near3(D * BuildPosition(1, 2, 3), BuildPosition(1, 2, 7), 1e-15));
    Reflect4x4(Unit(1, 0, 0), D, &status);
    EXPECT_TRUE(Near3(D * BuildPosition(1, 2, 3), BuildPosition(-1, 2, 3), 0));
    status = 99;
    Translate4x4(BuildVector(1, -1, 2), D, &status);
    EXPECT_EQ(status, G_OK);
    EXPECT_TRUE(Near3(D * BuildPosition(0, 0, 0), BuildPosition(1, -1, 2), 0));

    status = 99;
    // The matrix maps local coordinates into space, so the local origin lands on the given point.
    // The axes must span a plane: opposite x axes are refused and D keeps its former value.
    Coordinate4x4(BuildPosition(1, 1, 1), Unit(1, 0, 0), Unit(0, 1, 0), D, &status);
    EXPECT_EQ(status, G_OK);
    EXPECT_TRUE(Near3(D * BuildPosition(0, 0, 0), BuildPosition(1, 1, 1), 0));
    const tagG4x4 kept = D;
    Coordinate4x4(BuildPosition(0, 0, 0), Unit(1, 0, 0), Unit(-1, 0, 0), D, &status);
    EXPECT_EQ(status, G_INVALID) << "colinear axes";
    EXPECT_TRUE(D.IsEqual(kept));

    status = 99;
    // Scaling about a point multiplies the offset from it. From (1, 1, 1), the point (1, 2, 2) has
    // offset (0, 1, 1), which becomes (0, 3, 4) and gives (1, 4, 5).
    Scale4x4(2, 3, 4, BuildPosition(1, 1, 1), D, &status);
    EXPECT_EQ(status, G_OK);
    EXPECT_TRUE(Near3(D * BuildPosition(1, 1, 1), BuildPosition(1, 1, 1), 0));
    EXPECT_TRUE(Near3(D * BuildPosition(2, 1, 1), BuildPosition(3, 1, 1), 0));
    EXPECT_TRUE(Near3(D * BuildPosition(1, 2, 2), BuildPosition(1, 4, 5), 0));
    Scale4x4(2, BuildPosition(1, 1, 1), D, &status);
    EXPECT_TRUE(Near3(D * BuildPosition(2, 1, 0), BuildPosition(3, 1, -1), 0));
    // The zero factor makes a singular matrix, so a matrix from this builder need not have an
    // inverse.
    Scale4x4(0, D, &status);
    EXPECT_EQ(status, G_OK) << "a zero scale is accepted";
    Scale4x4(1, 2, 3, D, &status);
    EXPECT_TRUE(Near3(D * BuildPosition(1, 1, 1), BuildPosition(1, 2, 3), 0));
}

TEST(G4x4Homogeneous, DivisionByW)
{
    // w = d3 x + d7 y + d11 z + d15 for a column product.
    double d[16] = {1, 0, 0, 0.5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // At (2, 4, 6) w is 0.5 * 2 + 1 = 2, which halves the point. At (-2, 1, 0) w is -1 + 1 = 0.
    // The tolerance of 1e15 there is a few rounding steps of a double near 2e30.
    const tagG4x4 D = Build4x4(d);
    EXPECT_TRUE(Near3(D * BuildPosition(2, 4, 6), BuildPosition(1, 2, 3), 0)) << "w = 2";
    // w = 0 takes 1e30 instead of 1/w.
    EXPECT_TRUE(Near3(D * BuildPosition(-2, 1, 0), BuildPosition(-2e30, 1e30, 0), 1e15));
    // With d[3] cleared, w is -1 for any input. Dividing by it flips the sign, and normalising a
    // unit vector must not lose that flip.
    d[15] = -1;
    d[3] = 0;
    const tagG4x4 N = Build4x4(d);
    EXPECT_TRUE(Near3(N * Unit(0, 1, 0), RawUnit(0, -1, 0), 0)) << "a negative w reverses a unit vector";
    EXPECT_TRUE(Near3(N * BuildVector(0, 2, 0), BuildVector(0, -2, 0), 0)) << "vectors use d15 in w";
}

// With the point on the left, w is taken from d[12] to d[15] instead. Here it is 5 * 0.5 + 6 + 7 *
// 2 + 2 = 24.5, so leaving out the division would show.
TEST(G4x4Homogeneous, RowProductIsTheColumnProductOfTheTranspose)
{
    double d[16] = {1, 2, 0, 0.5, 0, 1, 3, 0, 4, 0, 1, 0.25, 5, -6, 7, 2};
    const tagG4x4 D = Build4x4(d);
    const tagG4x4 E = Transposed(D);
    const tagGPosition p = BuildPosition(0.5, -1, 2);
    EXPECT_TRUE(Near3(p * D, E * p, 1e-14));
    const tagGVector v = BuildVector(1, 2, 3);
    EXPECT_TRUE(Near3(v * D, E * v, 1e-14));
    const tagGUnitVector u = Unit(1, -2, 1);
    EXPECT_TRUE(Near3(u * D, E * u, 1e-14));
}

struct ConvertCase {
    std::vector<double> d;
    long status;
    const char* why;
};

void PrintTo(const ConvertCase& c, std::ostream* os)
{
    *os << c.why;
}

class ConvertG4x4Test : public ::testing::TestWithParam<ConvertCase> {};

// The targets start as a scale of 5, so a null transform after a refusal proves that the call
// cleared them. The status is available only from the function; the assignment shows failure
// through IsNull alone.
TEST_P(ConvertG4x4Test, OnlySimilaritiesConvert)
{
    const ConvertCase& c = GetParam();
    const tagG4x4 D = Build4x4(c.d.data());
    tagGTransf T = ScaleTransf(5);
    EXPECT_EQ(ConvertG4x4ToGTransf(D, T), c.status);
    tagGTransf U = ScaleTransf(5);
    U = D;
    EXPECT_TRUE(U.IsEqual(T)) << "operator= converts the same way";
    if (c.status != G_OK) {
        EXPECT_TRUE(T.IsNull()) << "a refusal leaves the null transform";
        return;
    }
    EXPECT_TRUE(Near16(From(T), D, 1e-14)) << "the transform gives back the matrix";
}

// Flattens a transform into the 16 values a table row holds, so that a single element can then be
// altered.
std::vector<double> Of(const tagGTransf& T)
{
    const tagG4x4 D = From(T);
    return std::vector<double>(D.d, D.d + 16);
}

// The vector is taken by value, so the change stays in the copy. The index must be from 0 to 15.
std::vector<double> Changed(std::vector<double> d, int i, double v)
{
    d[i] = v;
    return d;
}

// A d15 of 2 is refused rather than divided out, and a perspective term as small as 1e-300 is
// refused too, while -0.0 compares equal to zero and passes. The 3x3 block must be a rotation or
// reflection times one common scale, which diagonal 1, 2, 1 is not.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertG4x4Test,
    ::testing::Values(ConvertCase{Of(Sample()), G_OK, "scaled rotation with a translation"},
                      ConvertCase{Of(ReflectTransf(Unit(1, 2, 2), BuildPosition(1, 0, 0))), G_OK, "a reflection"},
                      ConvertCase{Changed(Of(Sample()), 15, 2), G_INVALID, "d15 = 2"},
                      ConvertCase{Changed(Of(Sample()), 7, 1e-300), G_INVALID, "a perspective term"},
                      ConvertCase{Changed(Of(Sample()), 3, -0.0), G_OK, "negative zero is zero"},
                      ConvertCase{{1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, G_INVALID, "scaled on one axis"},
                      ConvertCase{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, G_INVALID, "a singular block"},
                      ConvertCase{Changed(Of(Sample()), 5, std::nan("")), G_INVALID, "a NaN in the block"},
                      ConvertCase{Changed(Of(Sample()), 13, std::nan("")), G_INVALID, "a NaN translation"}));

// The scale has to be separated from the block again, leaving a matrix without the factor of 2.
// The flags are derived afresh: a plain mirror sets hasRef but not hasRot.
TEST(ConvertG4x4, GivesBackTheTransformAndItsFlags)
{
    const tagGTransf S = Sample();
    tagGTransf T;
    ASSERT_EQ(ConvertG4x4ToGTransf(From(S), T), G_OK);
    EXPECT_NEAR(T.scaling, 2.0, 1e-15);
    EXPECT_TRUE(NearMatrix(T.matrix, S.matrix, 1e-15));
    EXPECT_TRUE(Near3(T.translation, S.translation, 0));
    EXPECT_EQ(T.hasRot, 1);
    EXPECT_EQ(T.hasRef, 0);
    ASSERT_EQ(ConvertG4x4ToGTransf(From(ReflectTransf(Unit(0, 0, 1))), T), G_OK);
    EXPECT_EQ(T.hasRot, 0);
    EXPECT_EQ(T.hasRef, 1);
}

}  // namespace
