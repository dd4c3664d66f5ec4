/*
 * Checks spatial transforms made of a matrix, a translation, one scaling factor and flags, with
 * points written as rows to the left of the transform. Builders supply the inputs, composition is
 * compared with applying the operands in turn, and inverses are checked by round trips through *
 * and ^. Later tests cover tolerant equality and the frames that carry one coordinate system onto
 * another. No tolerance is set here, so the equality limits count on the fresh values, 1e-6 for
 * translations and 1e-10 for scalings.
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

tagGTransf Identity()
{
    return BuildTransf(IdentityMatrix(), BuildVector(0, 0, 0), 1, 0, 0, 0);
}

TEST(TransfBuilders, EdgeCasesOfTheBuilders)
{
    // The centre is the fixed point: (2, 1, 1) has offset (1, 0, 0), which doubles to (2, 0, 0)
    // and gives (3, 1, 1).
    const tagGTransf S = ScaleTransf(2, BuildPosition(1, 1, 1));
    EXPECT_TRUE(Near3(BuildPosition(1, 1, 1) * S, BuildPosition(1, 1, 1)));
    EXPECT_TRUE(Near3(BuildPosition(2, 1, 1) * S, BuildPosition(3, 1, 1)));

    const tagGTransf R = RotateTransf(pi / 2, Unit(0, 0, 1), BuildPosition(1, 0, 0));
    EXPECT_TRUE(Near3(BuildPosition(2, 0, 0) * R, BuildPosition(1, 1, 0), 1e-15));
    EXPECT_EQ(R.hasRot, 1);
    // This overload takes the cosine before the sine, so (0, 1) is a quarter turn.
    const tagGTransf Rcs = RotateTransf(0.0, 1.0, Unit(0, 0, 1), BuildPosition(1, 0, 0));
    EXPECT_TRUE(Rcs.IsEqual(R));

    // The unit vector is the normal of the mirror plane, here z = 5, and z = 3 is reflected to 2 *
    // 5 - 3 = 7.
    const tagGTransf F = ReflectTransf(Unit(0, 0, 1), BuildPosition(0, 0, 5));
    EXPECT_TRUE(Near3(BuildPosition(1, 2, 3) * F, BuildPosition(1, 2, 7), 1e-15));
    EXPECT_EQ(F.hasRef, 1);
    EXPECT_EQ(F.hasRot, 0);

    const tagGTransf T = TranslateTransf(BuildVector(1, -2, 3));
    EXPECT_TRUE(Near3(BuildPosition(0, 0, 0) * T, BuildPosition(1, -2, 3), 0));
    EXPECT_TRUE(Near3(BuildVector(1, 1, 1) * T, BuildVector(1, 1, 1), 0)) << "vectors ignore the translation";

    const tagGTransf B = BuildTransf(IdentityMatrix(), BuildVector(0, 0, 0), 1, 0x101, 0x200, 0x1FF);
    EXPECT_EQ(B.hasRot, 1);
    EXPECT_EQ(B.hasRef, 0);
    EXPECT_EQ(B.hasShe, 0xFF) << "each flag keeps the low byte";
}

TEST(TransfCompose, TwoReflectionsMakeARotation)
{
    // The mirror planes z = 0 and x = 2 are perpendicular, so together they make a half turn about
    // the line where they meet. That is why hasRef clears and hasRot appears.
    const tagGTransf a = ReflectTransf(Unit(0, 0, 1));
    const tagGTransf b = ReflectTransf(Unit(1, 0, 0), BuildPosition(2, 0, 0));
    const tagGTransf ab = a * b;
    EXPECT_EQ(ab.hasRot, 1);
    EXPECT_EQ(ab.hasRef, 0);
    EXPECT_EQ(ab.hasShe, 0);
    EXPECT_EQ((a * TranslateTransf(BuildVector(1, 0, 0))).hasRef, 1);
    // hasShe carries over from one operand into the product; unlike hasRef, it is not cancelled by
    // the mirror it meets.
    const tagGTransf she = BuildTransf(IdentityMatrix(), BuildVector(0, 0, 0), 1, 0, 0, 1);
    EXPECT_EQ((she * a).hasShe, 1);
}

struct PairCase {
    tagGTransf a, b;
    const char* why;
};

void PrintTo(const PairCase& c, std::ostream* os)
{
    *os << c.why;
}

// Each factor must be an invertible similarity, because the inverse test asserts this for both
// operands and for their product. The pairs mix centres, mirrors and scalings so that swapping the
// operands would move the probe point.
std::vector<PairCase> Pairs()
{
    const tagGUnitVector axis = Unit(1, 2, -1);
    return {
        {RotateTransf(0.7, axis, BuildPosition(1, 2, 3)), ScaleTransf(3, BuildPosition(-1, 0, 2)),
         "rotation, then scaling about a point"},
        {ReflectTransf(Unit(0, 1, 1), BuildPosition(0, 4, 0)), RotateTransf(-2.0, Unit(0, 0, 1)),
         "reflection, then rotation"},
        {TranslateTransf(BuildVector(5, -5, 1)),
         CoordinateTransf(BuildPosition(1, 1, 1), Unit(1, 1, 0), Unit(-1, 1, 1)), "translation, then a frame"},
        {ScaleTransf(0.25), ReflectTransf(axis), "scaling, then reflection"},
    };
}

class TransfPairTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(TransfPairTest, CompositionAppliesLeftFirst)
{
    const PairCase& c = GetParam();
    const tagGPosition p = BuildPosition(0.3, -1.7, 2.2);
    EXPECT_TRUE(Near3(p * (c.a * c.b), (p * c.a) * c.b, 1e-12));
    // Vectors are checked separately because they skip the translation, which leaves the matrix
    // and scaling to be compared by themselves.
    const tagGVector v = BuildVector(-2, 1, 0.5);
    EXPECT_TRUE(Near3(v * (c.a * c.b), (v * c.a) * c.b, 1e-12));
    tagGTransf t = c.a;
    t *= c.b;
    EXPECT_TRUE(t.IsEqual(c.a * c.b));
}

TEST_P(TransfPairTest, InverseUndoesEachSimilarity)
{
    const PairCase& c = GetParam();
    for (const tagGTransf& T : {c.a, c.b, c.a * c.b}) {
        ASSERT_TRUE(T.IsInvertible());
        // Both orders are tested, since an error in the inverse translation can depend on the side
        // from which it is applied.
        EXPECT_TRUE((T * T.Inverse()).IsIdentity());
        EXPECT_TRUE((T.Inverse() * T).IsIdentity());
        const tagGPosition p = BuildPosition(4, -3, 0.5);
        EXPECT_TRUE(Near3((p * T) ^ T, p, 1e-12));
        EXPECT_TRUE(Near3((p ^ T) * T, p, 1e-12));
        const tagGVector v = BuildVector(1, 2, 3);
        EXPECT_TRUE(Near3((v * T) ^ T, v, 1e-12));
        // A unit vector loses the scaling on the way out and on the way back, so its round trip
        // tests the matrix alone.
        const tagGUnitVector u = Unit(-1, 0.5, 2);
        EXPECT_TRUE(Near3((u * T) ^ T, u, 1e-12));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TransfPairTest, ::testing::ValuesIn(Pairs()));

TEST(TransfInverse, ScaledRotationWithTranslation)
{
    const tagGTransf T = RotateTransf(1.1, Unit(0, 1, 1), BuildPosition(3, 0, -1)) * ScaleTransf(3) *
                         TranslateTransf(BuildVector(7, 8, 9));
    // The rotation and the translation have scaling 1, so the product is 1 * 3 * 1 and can be
    // compared exactly.
    EXPECT_EQ(T.scaling, 3);
    EXPECT_TRUE((T * T.Inverse()).IsIdentity());
    EXPECT_EQ(T.Inverse().hasRot, T.hasRot) << "the inverse keeps the flags";
}

TEST(TransfInverse, ZeroScalingIsNotInvertibleButStillInverted)
{
    const tagGMatrix M = Rotation(0.5, Unit(0, 0, 1));
    const tagGTransf T = BuildTransf(M, BuildVector(1, 2, 3), 0, 1, 0, 0);
    EXPECT_FALSE(T.IsInvertible());
    // The matrix part is still transposed correctly, and 1e30 stands in for the reciprocal of
    // zero. The result looks usable, so a caller has to consult IsInvertible beforehand.
    const tagGTransf I = T.Inverse();
    EXPECT_EQ(I.scaling, 1e30);
    EXPECT_TRUE(NearMatrix(I.matrix, M.Transpose(), 0));
    // The scaling here is 1, so the refusal comes from the matrix: its first row has length 2.
    EXPECT_FALSE(BuildTransf(Diag(2, 1, 1), BuildVector(0, 0, 0), 1, 0, 0, 0).IsInvertible())
        << "a matrix that is not Euclidean";
}

struct EqualCase {
    tagGTransf b;
    bool equal;
    const char* why;
};

void PrintTo(const EqualCase& c, std::ostream* os)
{
    *os << c.why;
}

class TransfEqualTest : public ::testing::TestWithParam<EqualCase> {};

// Builds a transform that differs from the identity only in the arguments given, which ties each
// verdict in the table to one component.
tagGTransf With(double scaling, int rot, int ref, double tx)
{
    return BuildTransf(IdentityMatrix(), BuildVector(tx, 0, 0), scaling, rot, ref, 0);
}

TEST_P(TransfEqualTest, ScalingFlagTranslationMatrix)
{
    const tagGTransf a = Identity();
    EXPECT_EQ(a.IsEqual(GetParam().b) != 0, GetParam().equal);
    // IsIdentity has to agree with comparison against an identity transform, so a change to one of
    // them must be made in the other.
    EXPECT_EQ(GetParam().b.IsIdentity() != 0, GetParam().equal);
}

// The rows sit on both sides of each limit: scaling off by 0.5e-10 or 2e-10 against 1e-10, and
// translation off by 0.5e-6 or 2e-6 against 1e-6. NaN has to be unequal, which a test written as
// "difference too large" would get wrong, because comparisons with NaN are false.
INSTANTIATE_TEST_SUITE_P(Table, TransfEqualTest,
                         ::testing::Values(EqualCase{With(1 + 0.5e-10, 0, 0, 0), true, "scaling within 0.5 rtol"},
                                           EqualCase{With(1 + 2e-10, 0, 0, 0), false, "scaling beyond rtol"},
                                           EqualCase{With(1, 0, 1, 0), false, "only hasRef differs"},
                                           EqualCase{With(1, 1, 0, 0), true, "hasRot is not compared"},
                                           EqualCase{With(1, 0, 0, 0.5e-6), true, "translation within tol"},
                                           EqualCase{With(1, 0, 0, 2e-6), false, "translation beyond tol"},
                                           EqualCase{With(std::nan(""), 0, 0, 0), false, "NaN scaling"}));

TEST(TransfNull, AllZero)
{
    const tagGTransf N = BuildTransf(Diag(0, 0, 0), BuildVector(0, 0, 0), 0, 0, 0, 0);
    EXPECT_TRUE(N.IsNull());
    EXPECT_FALSE(Identity().IsNull());
    EXPECT_TRUE(Identity().IsIdentity());
}

TEST(TransfProducts, UnitVectorsIgnoreScalingAndTranslation)
{
    // The vector (1, 0, 0) turns to (0, 1, 0) and is stretched to (0, 4, 0), while the unit vector
    // stops at (0, 1, 0). The centre (5, 5, 5) affects positions alone.
    const tagGTransf T = RotateTransf(pi / 2, Unit(0, 0, 1), BuildPosition(5, 5, 5)) * ScaleTransf(4);
    EXPECT_TRUE(Near3(Unit(1, 0, 0) * T, RawUnit(0, 1, 0), 1e-15));
    EXPECT_TRUE(Near3(BuildVector(1, 0, 0) * T, BuildVector(0, 4, 0), 1e-14)) << "vectors keep the scaling";
    tagGUnitVector u = Unit(1, 0, 0);
    u *= T;
    EXPECT_TRUE(Near3(u, RawUnit(0, 1, 0), 1e-15));
    tagGPosition p = BuildPosition(1, 2, 3);
    p *= T;
    EXPECT_TRUE(Near3(p, BuildPosition(1, 2, 3) * T, 0));
    tagGVector v = BuildVector(1, 2, 3);
    v *= T;
    EXPECT_TRUE(Near3(v, BuildVector(1, 2, 3) * T, 0));
}

TEST(CoordinateTransf, FrameFromZ)
{
    const tagGPosition o = BuildPosition(1, 2, 3);
    // With z alone given, the function picks x and y itself. For z straight up the result is
    // exactly the identity, hence the zero tolerance.
    const tagGTransf up = CoordinateTransf(o, Unit(0, 0, 1));
    EXPECT_TRUE(NearMatrix(up.matrix, IdentityMatrix(), 0));
    EXPECT_TRUE(Near3(up.translation, BuildVector(1, 2, 3), 0));
    // For z pointing down the chosen axes are x = (0, -1, 0) and y = (-1, 0, 0). Their cross
    // product is (0, 0, -1), so the frame stays right-handed.
    const tagGTransf down = CoordinateTransf(o, Unit(0, 0, -1));
    EXPECT_TRUE(
        NearMatrix(down.matrix, BuildMatrix(BuildVector(0, -1, 0), BuildVector(-1, 0, 0), BuildVector(0, 0, -1), 0)));
    const tagGUnitVector z = Unit(1, -2, 2);
    const tagGTransf T = CoordinateTransf(o, z);
    EXPECT_TRUE(T.matrix.IsEuclidean());
    EXPECT_NEAR(GetDeterminant(T.matrix), 1.0, 1e-14) << "a right-handed frame";
    EXPECT_TRUE(Near3(BuildVector(0, 0, 1) * T, tagGVector(z), 1e-15)) << "local z maps to the given axis";
    EXPECT_TRUE(Near3(CoordinateTransf(o, RawUnit(0, 0, 3)).matrix[2], BuildVector(0, 0, 1), 0)) << "z is renormalised";
}

TEST(CoordinateTransf, FrameFromXAndY)
{
    const tagGPosition o = BuildPosition(-1, 0, 4);
    const tagGUnitVector x = Unit(1, 1, 0);
    const tagGUnitVector y = Unit(0, 1, 0);  // not orthogonal to x: made so
    const tagGTransf T = CoordinateTransf(o, x, y);
    EXPECT_TRUE(T.matrix.IsEuclidean());
    // x is kept and y corrected: (0, 1, 0) less its part along x, (0.5, 0.5, 0), is (-0.5, 0.5,
    // 0), which is then brought to length 1.
    EXPECT_TRUE(Near3(T.matrix[1], BuildVector(-std::sqrt(0.5), std::sqrt(0.5), 0), 1e-15));
    const tagGPosition local = BuildPosition(2, 3, 4);
    // The expected point is origin + 2 * x + 3 * y + 4 * z with the rows of the matrix as axes,
    // written out so that it does not use the product under test.
    const tagGPosition world = o + BuildVector(T.matrix.m[0][0] * 2 + T.matrix.m[1][0] * 3 + T.matrix.m[2][0] * 4,
                                               T.matrix.m[0][1] * 2 + T.matrix.m[1][1] * 3 + T.matrix.m[2][1] * 4,
                                               T.matrix.m[0][2] * 2 + T.matrix.m[1][2] * 3 + T.matrix.m[2][2] * 4);
    EXPECT_TRUE(Near3(local * T, world, 1e-14));
    EXPECT_EQ(T.hasRot, 1);
}

struct OldToNewCase {
    tagGUnitVector x1, y1, x2, y2;
    long status;
    const char* why;
};

void PrintTo(const OldToNewCase& c, std::ostream* os)
{
    *os << c.why;
}

class OldToNewTest : public ::testing::TestWithParam<OldToNewCase> {};

TEST_P(OldToNewTest, CarriesFrameOneOntoFrameTwo)
{
    const OldToNewCase& c = GetParam();
    const tagGPosition o1 = BuildPosition(1, 2, 3);
    const tagGPosition o2 = BuildPosition(-4, 0, 9);
    // Scaling 7 cannot result from carrying one unit frame onto another, so it reveals whether T
    // was written.
    tagGTransf T = ScaleTransf(7);
    long status = 99;
    OldToNewTransf(o1, c.x1, c.y1, o2, c.x2, c.y2, T, &status);
    EXPECT_EQ(status, c.status);
    if (c.status != G_OK) {
        EXPECT_TRUE(T.IsEqual(ScaleTransf(7))) << "T is not written on a refusal";
        return;
    }
    EXPECT_TRUE(Near3(o1 * T, o2, 1e-14));
    // The axes are converted to plain vectors because a unit vector product ignores the scaling,
    // and a wrong factor in T would go unseen.
    EXPECT_TRUE(Near3(tagGVector(c.x1) * T, tagGVector(c.x2), 1e-14));
    EXPECT_TRUE(Near3(tagGVector(c.y1) * T, tagGVector(c.y2), 1e-14));
    // A point one unit along y1 tests the matrix and the translation together.
    EXPECT_TRUE(Near3((o1 + tagGVector(c.y1)) * T, o2 + tagGVector(c.y2), 1e-14));
}

// The input checks are tight: a length of 1 + 1e-12 is already refused, though it is well inside
// the relative tolerance of 1e-10. In the second row x1 and y1 have a dot product proportional to
// -1 + 2 = 1 and so are not perpendicular. Faults are placed in either frame, so both have to be
// examined before T is written.
INSTANTIATE_TEST_SUITE_P(
    Table, OldToNewTest,
    ::testing::Values(OldToNewCase{Unit(1, 0, 0), Unit(0, 1, 0), Unit(0, 1, 0), Unit(-1, 0, 0), G_OK, "quarter turn"},
                      OldToNewCase{Unit(1, 1, 0), Unit(-1, 2, 1), Unit(0, 0, 1), Unit(1, 0, 0), G_INVALID,
                                   "x1 and y1 not orthogonal"},
                      OldToNewCase{Unit(1, 1, 0), Unit(-1, 1, 0), Unit(0, 0, 1), Unit(1, 0, 0), G_OK, "oblique frame"},
                      OldToNewCase{RawUnit(1 + 1e-12, 0, 0), Unit(0, 1, 0), Unit(1, 0, 0), Unit(0, 1, 0), G_INVALID,
                                   "x1 of length 1 + 1e-12"},
                      OldToNewCase{Unit(1, 0, 0), Unit(0, 1, 0), Unit(1, 0, 0), RawUnit(0, 0, 0), G_INVALID,
                                   "a zero y2"},
                      OldToNewCase{Unit(1, 0, 0), Unit(0, 1, 0), Unit(1, 0, 0), Unit(1, 1e-3, 0), G_INVALID,
                                   "x2 and y2 nearly parallel"}));

TEST(OldToNewTransf, NullStatusIsTolerated)
{
    tagGTransf T = ScaleTransf(1);
    OldToNewTransf(BuildPosition(0, 0, 0), Unit(1, 0, 0), Unit(0, 1, 0), BuildPosition(1, 0, 0), Unit(1, 0, 0),
                   Unit(0, 1, 0), T, nullptr);
    // The two frames are parallel, so the transform is the bare shift between the origins, (1, 0,
    // 0), and it is written even without a status.
    EXPECT_TRUE(Near3(T.translation, BuildVector(1, 0, 0), 0));
}

}  // namespace
