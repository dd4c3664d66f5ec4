// Planar matrices and transforms: rotations and mirrors by what they do to points, the
// handedness of frames, inverses by round trip, the rotation angle and the 4x4 conversion.
#include "numeric/constants.h"
#include "vectorbase.h"
#include "tolerance_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

constexpr double kPi = numeric::kPi;

// The bound is absolute and applies to each coordinate by itself. It absorbs the rounding of a
// quarter turn, whose computed cosine is about 6e-17 and not 0.
void ExpectAt(const tagGPosition2d& p, double x, double y, double eps = 1e-14)
{
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
}

TEST(Matrix2d, BuildersAndRows)
{
    // The last argument decides how the two vectors are laid in: 0 makes them rows, giving
    // {1,2},{3,4}, and 1 makes them columns, giving {1,3},{2,4}. That is why element x of row 1 is
    // 3 in one matrix and 2 in the other.
    const tagGMatrix2d rows = BuildMatrix2d(BuildVector2d(1, 2), BuildVector2d(3, 4), 0);
    const tagGMatrix2d cols = BuildMatrix2d(BuildVector2d(1, 2), BuildVector2d(3, 4), 1);
    EXPECT_EQ(rows[1].x, 3);
    EXPECT_EQ(cols[1].x, 2);
    EXPECT_EQ(rows[9].y, 4) << "every index but 0 gives row 1";
    EXPECT_TRUE(cols.IsEqual(rows.Transpose()));
    EXPECT_EQ(GetDeterminant(rows), -2);
    // The identity needs (1, 0) as row 0, so this also fixes that BuildUnitVector2d turns a zero
    // input into the x axis.
    EXPECT_EQ(BuildMatrix2d(BuildUnitVector2d(0, 0), BuildUnitVector2d(0, 1), 0).IsIdentity(), 1);
}

TEST(Matrix2d, RotationRenormalisesBothRows)
{
    // With two arguments Rotation2d takes a cosine and a sine of any common length: (2, 0) becomes
    // (1, 0), and (3, 4) becomes (0.6, 0.8). With one argument it takes an angle in radians.
    EXPECT_EQ(Rotation2d(2, 0).IsIdentity(), 1);
    ExpectAt(BuildPosition2d(1, 0) * Rotation2d(kPi / 2), 0, 1);
    ExpectAt(BuildPosition2d(1, 0) * Rotation2d(3, 4), 0.6, 0.8);
    EXPECT_EQ(Rotation2d(0.3).IsEuclidean(), 1);
}

TEST(Matrix2d, ReflectionTakesTheMirrorLineDirection)
{
    // The argument lies along the mirror line and is not its normal: direction (1, 0) keeps x and
    // negates y. The spatial ReflectTransf differs, as it takes the normal of the mirror plane.
    const tagGMatrix2d R = Reflection2d(BuildUnitVector2d(1, 0));
    EXPECT_EQ(R.m[0][0], 1);
    EXPECT_EQ(R.m[1][1], -1);
    EXPECT_EQ(R.m[0][1], 0);
    ExpectAt(BuildPosition2d(2, 3) * R, 2, -3);
    // A mirror in the diagonal swaps the coordinates, so (1, 0) lands on (0, 1).
    const tagGMatrix2d diag = Reflection2d(BuildUnitVector2d(1, 1));
    ExpectAt(BuildPosition2d(1, 0) * diag, 0, 1, 1e-15);
    EXPECT_EQ(R.IsEuclidean(), 1) << "a mirror is Euclidean";
}

struct EuclidCase {
    tagGMatrix2d M;
    bool euclidean;
    const char* why;
};
void PrintTo(const EuclidCase& c, std::ostream* os)
{
    *os << c.why;
}

class Matrix2dEuclid : public ::testing::TestWithParam<EuclidCase> {};

TEST_P(Matrix2dEuclid, DeterminantAndRowLengths)
{
    EXPECT_EQ(GetParam().M.IsEuclidean(), GetParam().euclidean ? 1 : 0);
}

// Both conditions are needed. Rows (2, 0) and (0, 0.5) have determinant 1 but lengths 2 and 0.5,
// so the determinant alone would accept them. The swap has determinant 0 * 0 - 1 * 1 = -1 and
// passes, so the sign is ignored. An off-diagonal NaN reaches the determinant as well, because 0 *
// NaN is NaN.
const EuclidCase kEuclidCases[] = {
    {{{{2, 0}, {0, 2}}}, false, "uniform scaling by 2"},
    {{{{1, 0}, {0, 1 + 1e-11}}}, true, "within both tolerances"},
    {{{{1, 0}, {0, 1 + 1e-9}}}, false, "determinant off by more than the relative tolerance"},
    {{{{0, 1}, {1, 0}}}, true, "a swap is a mirror"},
    {{{{2, 0}, {0, 0.5}}}, false, "unit determinant but rows off unit length"},
    {{{{1, 0}, {0, 1 + 0.5e-10}}}, true, "determinant within half the relative tolerance"},
    {{{{NAN, 0}, {0, 1}}}, false, "a NaN element is no rotation"},
    {{{{1, 0}, {NAN, 1}}}, false, "nor is a NaN off the diagonal"},
};
INSTANTIATE_TEST_SUITE_P(Table, Matrix2dEuclid, ::testing::ValuesIn(kEuclidCases));

TEST(Matrix2d, ProductActsLeftFirstOnRows)
{
    const tagGMatrix2d A = Rotation2d(kPi / 2);
    const tagGMatrix2d B = BuildMatrix2d(BuildVector2d(1, 0), BuildVector2d(0, 2), 0);
    // A turns (1, 0) into (0, 1) and B then doubles y, giving (0, 2). With B first, (1, 0) would
    // pass through B unchanged and end at (0, 1).
    ExpectAt(BuildPosition2d(1, 0) * (A * B), 0, 2);
    tagGMatrix2d C = A;
    C *= B;
    EXPECT_TRUE(C.IsEqual(A * B));
    tagGVector2d v = BuildVector2d(1, 0);
    v *= A;
    EXPECT_NEAR(v.y, 1, 1e-15);
    const tagGUnitVector2d u = BuildUnitVector2d(1, 0) * B * A;
    EXPECT_NEAR(u.y, 1, 1e-15);
    // With the matrix on the left the result is column 1 of B, (0, 2), which is brought back to
    // length 1.
    const tagGUnitVector2d w = B * BuildUnitVector2d(0, 1);
    EXPECT_NEAR(w.y, 1, 1e-15) << "renormalised after the product";
}

// A point (px, py) and its expected image (qx, qy) under T. The same row serves the forward map,
// the way back and the identity test, so T has to be invertible.
struct PointCase {
    tagGTransf2d T;
    double px, py, qx, qy;
    const char* why;
};
void PrintTo(const PointCase& c, std::ostream* os)
{
    *os << c.why;
}

class Transf2dMaps : public ::testing::TestWithParam<PointCase> {};

TEST_P(Transf2dMaps, PointAndRoundTrip)
{
    const PointCase& c = GetParam();
    const tagGPosition2d p = BuildPosition2d(c.px, c.py);
    const tagGPosition2d q = p * c.T;
    ExpectAt(q, c.qx, c.qy, 1e-13);
    // The ^ operator applies the inverse of the transform to its left operand, without the caller
    // building that inverse.
    ExpectAt(q ^ c.T, c.px, c.py, 1e-13);
    tagGPosition2d r = p;
    r *= c.T;
    EXPECT_TRUE(r.IsEqual(q));
    EXPECT_EQ(c.T.IsInvertible(), 1);
    EXPECT_EQ((c.T * c.T.Inverse()).IsIdentity(), 1);
}

// The centred builders move the centre to the origin, act, and move back: for the quarter turn
// about (1, 1), (2, 1) has offset (1, 0), which turns to (0, 1) and gives (1, 2). In the
// composition (1, 0) goes to (0, 1), then (0, 3), then (1, 5). In the frame row, (1, 2) means 1 *
// (0, 1) + 2 * (-1, 0) + (5, 5) = (3, 6).
const PointCase kPointCases[] = {
    {ReflectTransf2d(BuildUnitVector2d(0, 1), BuildPosition2d(3, 0)), 1, 5, 5, 5, "mirror in the line x = 3"},
    {RotateTransf2d(kPi / 2, BuildPosition2d(1, 1)), 2, 1, 1, 2, "quarter turn about (1, 1)"},
    {RotateTransf2d(0, 1, BuildPosition2d(1, 1)), 2, 1, 1, 2, "the same from cosine and sine"},
    {ScaleTransf2d(2, BuildPosition2d(1, 1)), 2, 1, 3, 1, "scaling about (1, 1)"},
    {TranslateTransf2d(BuildVector2d(1, -1)), 0, 0, 1, -1, "translation"},
    {RotateTransf2d(kPi / 2) * ScaleTransf2d(3) * TranslateTransf2d(BuildVector2d(1, 2)), 1, 0, 1, 5,
     "composition applies its left operand first"},
    {CoordinateTransf2d(BuildPosition2d(5, 5), BuildUnitVector2d(0, 1), BuildUnitVector2d(-1, 0)), 1, 2, 3, 6,
     "a frame maps local coordinates into the world"},
};
INSTANTIATE_TEST_SUITE_P(Table, Transf2dMaps, ::testing::ValuesIn(kPointCases));

TEST(Transf2d, VectorsIgnoreTranslationAndUnitVectorsScaling)
{
    const tagGTransf2d T = RotateTransf2d(kPi / 2) * ScaleTransf2d(3) * TranslateTransf2d(BuildVector2d(7, 7));
    // The vector turns to (0, 1) and scales to (0, 3); adding the translation would have given (7,
    // 10). The way back divides by the scaling again.
    const tagGVector2d v = BuildVector2d(1, 0) * T;
    EXPECT_NEAR(v.x, 0, 1e-15);
    EXPECT_NEAR(v.y, 3, 1e-15);
    const tagGVector2d back = v ^ T;
    EXPECT_NEAR(back.x, 1, 1e-15);
    // The factor 3 is dropped, so the result keeps length 1 in both directions and the round trip
    // still closes.
    const tagGUnitVector2d u = BuildUnitVector2d(1, 0) * T;
    EXPECT_NEAR(u.y, 1, 1e-15);
    const tagGUnitVector2d ub = u ^ T;
    EXPECT_NEAR(ub.x, 1, 1e-15);
    tagGUnitVector2d w = BuildUnitVector2d(1, 0);
    w *= T;
    EXPECT_NEAR(w.y, 1, 1e-15);
    tagGVector2d z = BuildVector2d(0, 1);
    z *= T;
    EXPECT_NEAR(z.x, -3, 1e-15);
}

TEST(Transf2d, FlagsOfBuildersAndComposition)
{
    const tagGTransf2d ref = ReflectTransf2d(BuildUnitVector2d(1, 0));
    // A mirror in the x axis followed by one in the y axis negates both coordinates, which is a
    // half turn. The two hasRef flags therefore cancel and hasRot is set, though neither operand
    // had a rotation.
    const tagGTransf2d both = ref * ReflectTransf2d(BuildUnitVector2d(0, 1));
    EXPECT_EQ(both.hasRot, 1);
    EXPECT_EQ(both.hasRef, 0);
    // With x along (1, 0), a y axis of (0, -1) makes the frame left-handed, and this is recorded
    // as a mirror and not as a rotation.
    const tagGTransf2d left =
        CoordinateTransf2d(BuildPosition2d(0, 0), BuildUnitVector2d(1, 0), BuildUnitVector2d(0, -1));
    EXPECT_EQ(left.hasRef, 1);
    EXPECT_EQ(left.hasRot, 0);
    // x is kept and y gives way: (1, 1) less its part along x is (0, 1).
    const tagGTransf2d skew =
        CoordinateTransf2d(BuildPosition2d(0, 0), BuildUnitVector2d(1, 0), BuildUnitVector2d(1, 1));
    EXPECT_NEAR(skew.matrix.m[1][0], 0, 1e-15) << "y is made orthogonal to x";
    EXPECT_NEAR(skew.matrix.m[1][1], 1, 1e-15);
    // 0x101 is reduced to 1 and 0x200 to 0, so a non-zero argument whose low byte is zero leaves
    // its flag clear.
    const tagGTransf2d b = BuildTransf2d(Rotation2d(0), BuildVector2d(0, 0), 1, 0x101, 0x200, 0x3ff);
    EXPECT_EQ(b.hasRot, 1);
    EXPECT_EQ(b.hasRef, 0);
    EXPECT_EQ(b.hasShe, 0xff) << "each flag keeps the low byte";
}

TEST(Transf2d, EqualityOfScalingIsStrict)
{
    const tagGTransf2d zero = ScaleTransf2d(0);
    const tagGTransf2d tiny = ScaleTransf2d(1e-10);
    // The difference must be below 1e-10, and a difference of exactly 1e-10 does not count as
    // equal.
    EXPECT_EQ(zero.IsEqual(tiny), 0) << "exactly the relative tolerance apart";
    EXPECT_EQ(zero.IsEqual(ScaleTransf2d(0.5e-10)), 1);
    tagGTransf2d flagged = ScaleTransf2d(1);
    flagged.hasRef = 1;
    EXPECT_EQ(flagged.IsIdentity(), 0) << "hasRef takes part in equality";
    flagged.hasRef = 0;
    flagged.hasRot = 1;
    EXPECT_EQ(flagged.IsIdentity(), 1) << "hasRot does not";
    const tagGMatrix2d zeroMatrix = BuildMatrix2d(BuildVector2d(0, 0), BuildVector2d(0, 0), 0);
    // IsNull needs the matrix to be zero along with the scaling, so a transform that merely
    // collapses points to the origin is not null.
    EXPECT_EQ(BuildTransf2d(zeroMatrix, BuildVector2d(0, 0), 0, 0, 0, 0).IsNull(), 1);
    EXPECT_EQ(ScaleTransf2d(0).IsNull(), 0) << "the identity matrix is not the zero matrix";
}

TEST(Transf2d, InverseOfZeroScaling)
{
    const tagGTransf2d T = ScaleTransf2d(0);
    // The reciprocal of a zero scaling is replaced by 1e30, so Inverse yields a finite number and
    // gives no sign of failure. A caller has to ask IsInvertible first.
    EXPECT_EQ(T.Inverse().scaling, 1e30);
    EXPECT_EQ(T.IsInvertible(), 0);
    tagGTransf2d broken = ScaleTransf2d(1);
    broken.matrix.m[1][0] = NAN;
    EXPECT_EQ(broken.IsInvertible(), 0) << "a NaN matrix has no inverse";
}

struct AngleCase {
    tagGTransf2d T;
    double angle;
    long status;
    const char* why;
};
void PrintTo(const AngleCase& c, std::ostream* os)
{
    *os << c.why;
}

class GiveRotAngleTable : public ::testing::TestWithParam<AngleCase> {};

TEST_P(GiveRotAngleTable, AngleInZeroTwoPi)
{
    const AngleCase& c = GetParam();
    // 77 matches neither outcome, so the check also proves that the status is written on success.
    long status = 77;
    EXPECT_NEAR(GiveRotAngle(c.T, &status), c.angle, 1e-14);
    EXPECT_EQ(status, c.status) << "0 on success, 2 on a refusal, whatever the caller held";
}

// The cosine and sine are read from row 0, and a negative angle is raised by a full turn: -pi/4
// becomes 7 * pi/4. The last two rows return angle 0 just as a zero rotation does, so the status
// alone tells them apart. The final row has hasRot set, yet its first row (0, 0) gives no
// direction.
const AngleCase kAngleCases[] = {
    {RotateTransf2d(-kPi / 4), 7 * kPi / 4, G_OK, "negative eighth turn wraps"},
    {RotateTransf2d(kPi), kPi, G_OK, "half turn"},
    {RotateTransf2d(kPi / 2), kPi / 2, G_OK, "quarter turn, zero cosine"},
    {RotateTransf2d(-kPi / 2), 4.71238898038469, G_OK, "three quarter turn"},
    {RotateTransf2d(0), 0, G_OK, "no turn"},
    {RotateTransf2d(2.5), 2.5, G_OK, "second quadrant"},
    {RotateTransf2d(4), 4, G_OK, "third quadrant"},
    {ScaleTransf2d(2), 0, G_INVALID, "no hasRot"},
    {BuildTransf2d(BuildMatrix2d(BuildVector2d(0, 0), BuildVector2d(0, 1), 0), BuildVector2d(0, 0), 1, 1, 0, 0), 0,
     G_INVALID, "a zero first row"},
};
INSTANTIATE_TEST_SUITE_P(Table, GiveRotAngleTable, ::testing::ValuesIn(kAngleCases));

TEST(Transf, PlanarConversionMapsTheXyPlaneAlike)
{
    // A spatial transform that keeps the xy plane: rotation about z, scaling, translation.
    const tagGTransf spatial = RotateTransf(0.7, BuildUnitVector(0, 0, 1), BuildPosition(2, -1, 0)) * ScaleTransf(3.0);
    const tagGTransf2d planar = spatial.Convert2d();
    // The two routes must agree: map the point in the plane, or lift it into space, map it there
    // and drop z. The origin isolates the translation, which comes from the rotation centre (2,
    // -1, 0).
    for (const tagGPosition2d& p : {BuildPosition2d(0, 0), BuildPosition2d(1, 2), BuildPosition2d(-4, 0.5)}) {
        tagGPosition q3;
        q3.Convert3d(p);
        const tagGPosition2d expected = (q3 * spatial).Convert2d();
        ExpectAt(p * planar, expected.x, expected.y, 1e-12);
    }
    EXPECT_EQ(planar.hasRot, 1);
    EXPECT_EQ(planar.hasRef, 0);

    // The way back fills in the third dimension: row 2 and column 2 are those of the identity and
    // the z translation is 0. The single scaling factor covers z too, so z = 5 maps to 15.
    tagGTransf back;
    back.Convert3d(planar);
    EXPECT_EQ(back.matrix.m[2][2], 1.0);
    EXPECT_EQ(back.matrix.m[0][2], 0.0);
    EXPECT_EQ(back.translation.z, 0.0);
    EXPECT_EQ(back.scaling, planar.scaling);
    const tagGPosition p = BuildPosition(1, 2, 5);
    const tagGPosition mapped = p * back;
    EXPECT_NEAR(mapped.z, 3.0 * 5.0, 1e-12) << "z keeps the scaling of the planar transform";
}

TEST(Transf, PlanarConversionOfAMirrorSetsHasRef)
{
    // Negating y gives determinant -1, and the conversion has to keep that as hasRef without also
    // claiming a rotation.
    const tagGTransf mirror =
        BuildTransf(BuildMatrix(BuildVector(1, 0, 0), BuildVector(0, -1, 0), BuildVector(0, 0, 1), 0),
                    BuildVector(0, 0, 0), 1.0, 0, 1, 0);
    const tagGTransf2d planar = mirror.Convert2d();
    EXPECT_EQ(planar.hasRot, 0);
    EXPECT_EQ(planar.hasRef, 1);
    // The z part, 6, is lost. Since hasRot is 1 here although nothing turns, the flag after
    // Convert2d does not imply a non-zero angle.
    const tagGTransf2d translation = TranslateTransf(BuildVector(4, 5, 6)).Convert2d();
    EXPECT_EQ(translation.hasRot, 1) << "a pure translation converts with hasRot 1";
    EXPECT_EQ(translation.translation.x, 4);
    EXPECT_EQ(translation.translation.y, 5);
}

tagG4x4 FourByFour(const tagGTransf2d& t, double zScale)
{
    // Column by column: d[4c + r]; a planar similarity with z scaled independently.
    tagG4x4 D = {};
    // Points are rows for the transform but columns for the 4x4 matrix, so row 0 of t.matrix
    // becomes column 0 of D, elements 0 and 1. The scaling is multiplied into the block, which
    // leaves the conversion to recover it. Elements 3, 7 and 11 stay 0 and element 15 is 1, as an
    // affine matrix requires.
    D.d[0] = t.scaling * t.matrix.m[0][0];
    D.d[1] = t.scaling * t.matrix.m[0][1];
    D.d[4] = t.scaling * t.matrix.m[1][0];
    D.d[5] = t.scaling * t.matrix.m[1][1];
    D.d[10] = zScale;
    D.d[12] = t.translation.x;
    D.d[13] = t.translation.y;
    D.d[15] = 1;
    return D;
}

TEST(Transf2d, ConvertG4x4AcceptsPlanarSimilarities)
{
    const tagGTransf2d T = RotateTransf2d(0.7) * ScaleTransf2d(3) * TranslateTransf2d(BuildVector2d(1, 2));
    // Scaling 9 differs from the expected 3, so an unwritten result would show.
    tagGTransf2d out = ScaleTransf2d(9);
    EXPECT_EQ(ConvertG4x4ToGTransf2d(FourByFour(T, 42), out), G_OK) << "the z scale is not examined";
    EXPECT_NEAR(out.scaling, 3, 1e-14);
    EXPECT_EQ(out.hasRot, 1);
    EXPECT_EQ(out.IsEqual(T), 1);
    // The block now has a negative determinant, and from that the conversion must report a mirror
    // and no rotation. The flags themselves are not stored in the 4x4 matrix.
    const tagGTransf2d M = ReflectTransf2d(BuildUnitVector2d(1, 1)) * ScaleTransf2d(2);
    EXPECT_EQ(ConvertG4x4ToGTransf2d(FourByFour(M, 1), out), G_OK);
    EXPECT_EQ(out.hasRef, 1);
    EXPECT_EQ(out.hasRot, 0);
}

// One element of the array d, numbered 4 * column + row, and the value that overwrites it.
struct RefuseCase {
    int index;
    double value;
    const char* why;
};
void PrintTo(const RefuseCase& c, std::ostream* os)
{
    *os << c.why;
}

class ConvertG4x4Refusals : public ::testing::TestWithParam<RefuseCase> {};

TEST_P(ConvertG4x4Refusals, LeavesTheTransformAsItWas)
{
    const RefuseCase& c = GetParam();
    // The matrix would be accepted as built, so the refusal is due to the one element changed.
    tagG4x4 D = FourByFour(RotateTransf2d(0.3), 1);
    D.d[c.index] = c.value;
    // The translation (4, 5) occurs nowhere in D, which makes a partial write to out visible.
    tagGTransf2d out = TranslateTransf2d(BuildVector2d(4, 5));
    EXPECT_EQ(ConvertG4x4ToGTransf2d(D, out), G_INVALID);
    EXPECT_EQ(out.translation.x, 4);
    EXPECT_EQ(out.scaling, 1);
}

// The value 1e-300 in the bottom row is far below any of the tolerances and is still refused, so
// these elements are compared with exact zero. Setting element 0 to 2 makes the x column about
// 2.02 long while the y column stays at 1, so no single scaling fits both.
const RefuseCase kRefuseCases[] = {
    {14, 1, "a z translation"},
    {15, 2, "a bottom-right element other than 1"},
    {3, 1e-300, "a projective bottom row"},
    {2, 0.1, "x coupled into z"},
    {8, 0.1, "z coupled into x"},
    {9, 0.1, "z coupled into y"},
    {6, 0.1, "y coupled into z"},
    {7, -1e-300, "a projective term of y"},
    {11, 0.5, "a projective term of z"},
    {0, 2, "a stretched x axis"},
    {0, NAN, "a NaN in the block"},
    {12, NAN, "a NaN translation"},
    {13, INFINITY, "an infinite translation"},
};
INSTANTIATE_TEST_SUITE_P(Table, ConvertG4x4Refusals, ::testing::ValuesIn(kRefuseCases));

TEST(Transf2d, ConvertG4x4RefusesASingularBlock)
{
    tagG4x4 D = {};
    // With element 15 correct, the zero block is what remains to be refused: its columns have
    // length 0 and yield neither a scaling nor a direction.
    D.d[15] = 1;
    tagGTransf2d out = ScaleTransf2d(5);
    EXPECT_EQ(ConvertG4x4ToGTransf2d(D, out), G_INVALID);
    EXPECT_EQ(out.scaling, 5);
}

}  // namespace

namespace {

TEST(Transf2d, ConvertG4x4OfASpatialRotationAboutZ)
{
    tagG4x4 D;
    // Assigning a spatial transform fills the 4x4 matrix, so this covers the library's own layout
    // and not the one built by FourByFour.
    D = RotateTransf(0.8, BuildUnitVector(0, 0, 1)) * ScaleTransf(3) * TranslateTransf(BuildVector(1, -2, 0));
    tagGTransf2d T = ScaleTransf2d(7);
    ASSERT_EQ(ConvertG4x4ToGTransf2d(D, T), G_OK);
    EXPECT_NEAR(T.scaling, 3, 1e-14);
    EXPECT_EQ(T.hasRot, 1);
    const tagGTransf2d expected = RotateTransf2d(0.8) * ScaleTransf2d(3) * TranslateTransf2d(BuildVector2d(1, -2));
    EXPECT_EQ(T.IsEqual(expected), 1);
    for (const tagGPosition2d& p : {BuildPosition2d(0, 0), BuildPosition2d(1, 2), BuildPosition2d(-3, 0.5)}) {
        // The 4x4 matrix stands to the left of its point and the planar transform to the right,
        // yet both must give the same x and y.
        const tagGPosition q = D * BuildPosition(p.x, p.y, 0);
        EXPECT_TRUE((p * T).IsEqual(BuildPosition2d(q.x, q.y)));
    }
    D.d[14] = 1;
    tagGTransf2d untouched = ScaleTransf2d(7);
    EXPECT_EQ(ConvertG4x4ToGTransf2d(D, untouched), G_INVALID);
    EXPECT_EQ(untouched.scaling, 7);
}

TEST(Transf2d, ScalingEqualityIsStricterThanInSpace)
{
    // The scalings are exactly 1e-10 apart, the fresh relative tolerance: the plane refuses that
    // difference and space accepts it.
    EXPECT_EQ(ScaleTransf2d(0).IsEqual(ScaleTransf2d(1e-10)), 0);
    EXPECT_EQ(ScaleTransf(0).IsEqual(ScaleTransf(1e-10)), 1);
}

// The products of positions, vectors and unit vectors with a matrix: p.M takes the rows as the
// images of the axes, M.p the columns (the product with the transpose); a unit vector comes back
// renormalised.  A matrix that is neither symmetric nor orthogonal tells the two apart.
TEST(Matrix2d, ProductsWithPositionsVectorsAndUnitVectors)
{
    const tagGMatrix2d M = BuildMatrix2d(BuildVector2d(1, 2), BuildVector2d(3, 4), 0);  // rows
    const tagGMatrix2d quarter = Rotation2d(kPi / 2);
    // Both expected products are written out as numbers, so the check does not rest on the
    // library's own transpose. For (1, 1) the left product is (1 + 3, 2 + 4) = (4, 6) and the
    // right one (1 + 2, 3 + 4) = (3, 7).
    struct Case {
        tagGMatrix2d m;
        double x, y;
        double rowX, rowY;  // (x, y).M
        double colX, colY;  // M.(x, y)
        const char* why;
    } cases[] = {
        {M, 1, 0, 1, 2, 1, 3, "the x axis goes to row 0 on the left, column 0 on the right"},
        {M, 0, 1, 3, 4, 2, 4, "the y axis goes to row 1, column 1"},
        {M, 1, 1, 4, 6, 3, 7, "sums of both"},
        {quarter, 1, 0, 0, 1, 0, -1, "a rotation turns counter-clockwise from the left only"},
        {quarter, 2, -3, 3, 2, -3, -2, "a rotation of a point off the axes"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        ExpectAt(BuildPosition2d(k.x, k.y) * k.m, k.rowX, k.rowY, 1e-15);
        ExpectAt(k.m * BuildPosition2d(k.x, k.y), k.colX, k.colY, 1e-15);
        tagGPosition2d p = BuildPosition2d(k.x, k.y);
        p *= k.m;
        ExpectAt(p, k.rowX, k.rowY, 1e-15);

        const tagGVector2d vr = BuildVector2d(k.x, k.y) * k.m, vc = k.m * BuildVector2d(k.x, k.y);
        EXPECT_NEAR(vr.x, k.rowX, 1e-15) << k.why;
        EXPECT_NEAR(vr.y, k.rowY, 1e-15) << k.why;
        EXPECT_NEAR(vc.x, k.colX, 1e-15) << k.why;
        EXPECT_NEAR(vc.y, k.colY, 1e-15) << k.why;
        tagGVector2d v = BuildVector2d(k.x, k.y);
        v *= k.m;
        EXPECT_NEAR(v.x, k.rowX, 1e-15) << k.why;
        EXPECT_NEAR(v.y, k.rowY, 1e-15) << k.why;

        // A unit vector keeps only the direction of the product.
        const tagGUnitVector2d u = BuildUnitVector2d(k.x, k.y);
        // Normalising the input first does not change the direction of a linear product, so
        // dividing the unnormalised result by its length gives the expected unit vector: (4, 6)
        // over about 7.21 is (0.555, 0.832). The cases avoid a product of length 0, which would
        // divide by zero.
        const double rowLength = std::hypot(k.rowX, k.rowY), colLength = std::hypot(k.colX, k.colY);
        const tagGUnitVector2d ur = u * k.m, uc = k.m * u;
        EXPECT_NEAR(ur.x, k.rowX / rowLength, 1e-15) << k.why;
        EXPECT_NEAR(ur.y, k.rowY / rowLength, 1e-15) << k.why;
        EXPECT_NEAR(uc.x, k.colX / colLength, 1e-15) << k.why;
        EXPECT_NEAR(uc.y, k.colY / colLength, 1e-15) << k.why;
        EXPECT_NEAR(std::hypot(ur.x, ur.y), 1.0, 1e-15) << k.why;
        tagGUnitVector2d w = u;
        w *= k.m;
        EXPECT_NEAR(w.x, ur.x, 1e-15) << k.why;
        EXPECT_NEAR(w.y, ur.y, 1e-15) << k.why;
    }
}

TEST(Box2d, InPlaceMatrixProductBoxesTheTurnedCorners)
{
    // All four corners have to be mapped, since low and high alone can miss an extreme. In the
    // quarter turn (0, 0) and (2, 1) go to (0, 0) and (-1, 2), and the box is (-1, 0) to (0, 2).
    // For the reversed box, a minimum and maximum over the corners would give (0, 0) to (2, 2), so
    // the identity row expects no such sorting.
    struct Case {
        tagGBox2d box;
        tagGMatrix2d m;
        tagGBox2d want;
        const char* why;
    } cases[] = {
        {BuildBox2d(0, 0, 2, 1), Rotation2d(kPi / 2), BuildBox2d(-1, 0, 0, 2), "a quarter turn counter-clockwise"},
        {BuildBox2d(1, 1, 3, 2), Reflection2d(BuildUnitVector2d(1, 0)), BuildBox2d(1, -2, 3, -1),
         "a mirror in the x axis"},
        {BuildBox2d(0, 0, 1, 1), BuildMatrix2d(BuildVector2d(1, 1), BuildVector2d(0, 1), 0), BuildBox2d(0, 0, 1, 2),
         "a shear: the corners' box, not the corners"},
        {BuildBox2d(2, 2, 0, 0), BuildMatrix2d(BuildVector2d(1, 0), BuildVector2d(0, 1), 0), BuildBox2d(2, 2, 0, 0),
         "the identity leaves even a reversed box as it is"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        tagGBox2d b = k.box;
        b *= k.m;
        ExpectAt(b.low, k.want.low.x, k.want.low.y, 1e-15);
        ExpectAt(b.high, k.want.high.x, k.want.high.y, 1e-15);
        const tagGBox2d product = k.box * k.m;
        EXPECT_TRUE(product.IsEqual(b)) << k.why << ": in place as the product";
    }
}

TEST(Transf2d, InPlaceCompositionActsFirstAndCombinesTheFlags)
{
    const tagGTransf2d rot = RotateTransf2d(kPi / 3, BuildPosition2d(1, 2));
    const tagGTransf2d ref = ReflectTransf2d(BuildUnitVector2d(1, 1), BuildPosition2d(0, 3));
    const tagGTransf2d scale = ScaleTransf2d(2.5, BuildPosition2d(-1, 0));
    const tagGTransf2d move = TranslateTransf2d(BuildVector2d(4, -2));
    // The flags record what was combined and not the net effect: ref with itself returns points to
    // where they were, yet hasRot is 1. One mirror among the operands leaves hasRef set, and two
    // clear it.
    struct Case {
        tagGTransf2d a, b;
        int hasRot, hasRef;
        const char* why;
    } cases[] = {
        {rot, move, 1, 0, "rotation then translation"}, {move, rot, 1, 0, "translation then rotation"},
        {scale, ref, 0, 1, "scaling then mirror"},      {ref, ref, 1, 0, "two mirrors make a rotation"},
        {ref, rot, 1, 1, "mirror then rotation"},
    };
    const tagGPosition2d points[] = {BuildPosition2d(0, 0), BuildPosition2d(3, -1), BuildPosition2d(-2, 5)};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        tagGTransf2d t = k.a;
        t *= k.b;
        for (const tagGPosition2d& p : points) {
            // The expected point is found by applying the operands one after the other, so it does
            // not depend on the composition under test.
            const tagGPosition2d want = (p * k.a) * k.b;
            ExpectAt(p * t, want.x, want.y, 1e-12);
        }
        EXPECT_EQ(t.hasRot, k.hasRot) << k.why;
        EXPECT_EQ(t.hasRef, k.hasRef) << k.why;
        EXPECT_TRUE(t.IsEqual(k.a * k.b)) << k.why << ": in place as the product";
    }
}

}  // namespace
