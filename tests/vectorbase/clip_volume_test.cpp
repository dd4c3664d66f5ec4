// Clip volumes: builders, point classification with the distance tolerance, box overlap and
// containment, and the moves that must carry inside points to inside points.
#include "vectorbase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

tagGPosition P(double x, double y, double z)
{
    return BuildPosition(x, y, z);
}

// Built anew for each use, so a test may alter its volume freely. The check is an EXPECT because
// an ASSERT cannot be used in a function that returns a value.
tagGClipVolume UnitCubeVolume()
{
    tagGBox box = BuildBox(0, 0, 0, 1, 1, 1);
    tagGClipVolume v;
    EXPECT_EQ(ConvertGBoxToGClipVolume(&box, &v), G_OK);
    return v;
}

// Gives 0 for outside, 1 for inside and 2 for on a plane. The start values -1 and 9 are not
// results, so a call that stores nothing shows up as a failure.
int Where(const tagGClipVolume& v, const tagGPosition& q)
{
    int where = -1;
    long status = 9;
    IsPtInClipVolume(v, q, &where, &status);
    EXPECT_EQ(status, G_OK);
    return where;
}

struct PointCase {
    tagGPosition q;
    int where;
    const char* why;
};
void PrintTo(const PointCase& c, std::ostream* os)
{
    *os << c.why;
}

class ClipVolumePoints : public ::testing::TestWithParam<PointCase> {};

TEST_P(ClipVolumePoints, ClassifiesAgainstTheUnitCube)
{
    EXPECT_EQ(Where(UnitCubeVolume(), GetParam().q), GetParam().where);
}

// The last two rows guard the loop over the planes. Being on one plane must not end the search, as
// a later plane may still exclude the point, and being on a later plane must not overwrite an
// earlier verdict of outside.
const PointCase kPointCases[] = {
    {{0.5, 0.5, 0.5}, 1, "the centre is inside"},
    {{0.5, 0.5, 1}, 2, "on the top face"},
    {{0.5, 0.5, 1.1}, 0, "above the top face"},
    {{0.5, 0.5, 1 + 0.5e-6}, 2, "within the distance tolerance of a face"},
    {{0.5, 0.5, 1 + 2e-6}, 0, "beyond the distance tolerance"},
    {{1, 1, 1}, 2, "a corner lies on three planes"},
    {{1, 0.5, 5}, 0, "on one plane but outside a later one"},
    {{5, 0.5, 1}, 0, "outside an earlier plane, on a later one"},
};
INSTANTIATE_TEST_SUITE_P(Table, ClipVolumePoints, ::testing::ValuesIn(kPointCases));

TEST(ClipVolume, BuildersKeepSixPlanesAndNormalise)
{
    // Eight planes, each with a z coefficient of 1, are offered, and the count that is stored has
    // to stop at six.
    double coef[8 * 4] = {};
    for (int i = 0; i < 8; ++i)
        coef[4 * i + 2] = 1;
    EXPECT_EQ(BuildClipVolume(8, coef).numPlanes, 6);
    // All four coefficients are divided by the length of the normal, here 2. (0, 0, 2, -2) becomes
    // (0, 0, 1, -1), the same plane z = 1, and its values can now be read as distances.
    const double one[4] = {0, 0, 2, -2};
    const tagGClipVolume v = BuildClipVolume(1, one);
    EXPECT_EQ(v.planes[0][2], 1);
    EXPECT_EQ(v.planes[0][3], -1);
    // Normals point to the side that is kept: the first plane keeps z below 3 and the second x
    // above 1. (2, 0, 1) satisfies both, and (0.5, 0, 1) fails the second.
    const tagGPosition feet[2] = {P(0, 0, 3), P(1, 0, 0)};
    const tagGUnitVector normals[2] = {BuildUnitVector(0, 0, -1), BuildUnitVector(1, 0, 0)};
    const tagGClipVolume w = BuildClipVolume(2, feet, normals);
    EXPECT_EQ(Where(w, P(2, 0, 1)), 1);
    EXPECT_EQ(Where(w, P(2, 0, 3)), 2);
    EXPECT_EQ(Where(w, P(0.5, 0, 1)), 0);
    EXPECT_EQ(BuildClipVolume(3, nullptr, normals).numPlanes, 0) << "no points, no planes";
    EXPECT_EQ(BuildClipVolume(3, nullptr).numPlanes, 0);
}

TEST(ClipVolume, BadArgumentsAreRefused)
{
    tagGBox box = BuildBox(0, 0, 0, 1, 1, 1);
    tagGClipVolume v = UnitCubeVolume();
    EXPECT_EQ(ConvertGBoxToGClipVolume(nullptr, &v), G_INVALID);
    EXPECT_EQ(ConvertGBoxToGClipVolume(&box, nullptr), G_INVALID);
    // Preset to G_OK, so the refusal has to be written by the call itself.
    long status = G_OK;
    IsPtInClipVolume(v, P(0, 0, 0), nullptr, &status);
    EXPECT_EQ(status, G_INVALID);
}

TEST(ClipVolume, StoredCountAboveSixReadsSixPlanes)
{
    tagGClipVolume v = UnitCubeVolume();
    // The count is a plain field that anyone can set, so classification and translation have to
    // limit it themselves instead of relying on the builders.
    v.numPlanes = 200;
    EXPECT_EQ(Where(v, P(0.5, 0.5, 0.5)), 1);
    EXPECT_EQ(Where(v, P(0.5, 0.5, 2)), 0);
    v += BuildVector(1, 0, 0);
    EXPECT_EQ(Where(v, P(1.5, 0.5, 0.5)), 1);
}

TEST(ClipVolume, ZeroNormalDoesNotPoisonTheOtherPlanes)
{
    tagGClipVolume v = UnitCubeVolume();
    // Normalising this plane would divide by zero. Its foot point also enters the mean about which
    // the volume is scaled, so one NaN there would spread to all six planes.
    v.planes[5][0] = v.planes[5][1] = v.planes[5][2] = 0;
    v.planes[5][3] = 1;
    v *= 2.0;
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(std::isfinite(v.planes[i][k])) << i << "," << k;
}

struct BoxCase {
    tagGBox box;
    int overlaps;
    int inside;
    const char* why;
};
void PrintTo(const BoxCase& c, std::ostream* os)
{
    *os << c.why;
}

class ClipVolumeBoxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ClipVolumeBoxes, OverlapAndContainment)
{
    const tagGClipVolume v = UnitCubeVolume();
    EXPECT_EQ(v && GetParam().box, GetParam().overlaps);
    EXPECT_EQ(v >> GetParam().box, GetParam().inside);
}

// The last box starts 0.5e-6 beyond the face at x = 1: close enough to overlap, but it extends to
// x = 3 and so is not contained.
const BoxCase kBoxCases[] = {
    {{{0.9, 0.9, 0.9}, {2, 2, 2}}, 1, 0, "straddles a corner"},
    {{{0.2, 0.2, 0.2}, {0.8, 0.8, 0.8}}, 1, 1, "wholly inside"},
    {{{0, 0, 0}, {1, 1, 1}}, 1, 1, "the cube itself"},
    {{{2, 0, 0}, {3, 1, 1}}, 0, 0, "beside it"},
    {{{1 + 0.5e-6, 0, 0}, {3, 1, 1}}, 1, 0, "touching within the tolerance"},
};
INSTANTIATE_TEST_SUITE_P(Table, ClipVolumeBoxes, ::testing::ValuesIn(kBoxCases));

TEST(ClipVolume, NoPlanesHoldsEverything)
{
    // Without planes there is no condition to fail, so any point or box counts as inside, even one
    // far from the origin.
    const tagGClipVolume v = BuildClipVolume(0, static_cast<const double*>(nullptr));
    EXPECT_EQ(Where(v, P(1e20, 0, 0)), 1);
    EXPECT_EQ(v && BuildBox(5, 5, 5), 1);
    EXPECT_EQ(v >> BuildBox(5, 5, 5), 1);
}

TEST(ClipVolume, TranslationMovesThePlanes)
{
    // The normals stay as they are and only the offsets change: the range 0..1 on x becomes 1..2,
    // which excludes the old centre.
    const tagGClipVolume v = UnitCubeVolume() + BuildVector(1, 0, 0);
    EXPECT_EQ(Where(v, P(1.5, 0.5, 0.5)), 1);
    EXPECT_EQ(Where(v, P(0.5, 0.5, 0.5)), 0);
    tagGClipVolume back = v;
    back -= BuildVector(1, 0, 0);
    EXPECT_EQ(Where(back, P(0.5, 0.5, 0.5)), 1);
    EXPECT_EQ(Where(v - BuildVector(1, 0, 0), P(0.5, 0.5, 0.5)), 1);
}

TEST(ClipVolume, ScalingAboutTheMeanOfTheFootPoints)
{
    // The six foot points of the cube's planes average to (1/6, 1/6, 1/6), which stays put.
    const tagGClipVolume v = UnitCubeVolume() * 2.0;
    // Scaling by 2 doubles the distance from the fixed value 1/6: the face at 0 goes to 1/6 - 2/6
    // = -1/6 and the face at 1 to 1/6 + 10/6 = 11/6. The volume therefore does not grow evenly
    // about the cube's centre.
    const double lo = -1.0 / 6, hi = 11.0 / 6;
    EXPECT_EQ(Where(v, P(lo, lo, lo)), 2);
    EXPECT_EQ(Where(v, P(hi, hi, hi)), 2);
    EXPECT_EQ(Where(v, P(hi + 1e-5, 0.5, 0.5)), 0);
    EXPECT_EQ(Where(v, P(lo + 1e-5, 0.5, 0.5)), 1);
    tagGClipVolume w = UnitCubeVolume();
    w *= 2.0;
    EXPECT_EQ(Where(w, P(hi, 0.5, 0.5)), 2);
    const tagGClipVolume half = UnitCubeVolume() / 0.5;
    EXPECT_EQ(Where(half, P(hi, 0.5, 0.5)), 2);
}

TEST(ClipVolume, DivisionByZeroDiffersBetweenTheTwoForms)
{
    // Plane 0 is y >= 0 with the centre at y = 1/6: scaled by s it sits at y = (1 - s) / 6.
    const tagGClipVolume free = UnitCubeVolume() / 0.0;
    tagGClipVolume inPlace = UnitCubeVolume();
    inPlace /= 0.0;
    // The offset of plane 0 is (s - 1) / 6, so six times the offset is s - 1, in effect the scale
    // that was used. The margins are wide because the two scales are huge, 1e30 here and about
    // 4.5e15 below.
    EXPECT_NEAR(free.planes[0][3] * 6, 1e30, 1e30 * 1e-9) << "v / 0 is v * 1e30";
    EXPECT_NEAR(inPlace.planes[0][3] * 6, 1 / DBL_EPSILON, 1e6) << "v /= 0 divides by DBL_EPSILON";
}

struct MoveCase {
    tagGTransf T;
    const char* why;
};
void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.why;
}

class ClipVolumeTransform : public ::testing::TestWithParam<MoveCase> {};

// A moved point has to get the same answer from the moved volume as the original point from the
// original one. The probes include points on planes, so the answer 2 has to survive as well, and
// they avoid distances near the tolerance, which scaling could push across it.
TEST_P(ClipVolumeTransform, InsideStaysInsideAndOutsideOutside)
{
    const tagGTransf& T = GetParam().T;
    const tagGClipVolume v = UnitCubeVolume();
    tagGClipVolume moved = v * T;
    tagGClipVolume inPlace = v;
    inPlace *= T;
    const tagGPosition probes[] = {P(0.5, 0.5, 0.5),  P(0.1, 0.9, 0.2), P(1.5, 0.5, 0.5),
                                   P(0.5, -0.2, 0.5), P(1, 1, 1),       P(0, 0.5, 0.5)};
    for (const tagGPosition& q : probes) {
        EXPECT_EQ(Where(moved, q * T), Where(v, q)) << q.x << " " << q.y << " " << q.z;
        EXPECT_EQ(Where(inPlace, q * T), Where(v, q));
    }
}

// The mirror row matters for the direction of the normals: if they were not reflected along with
// the planes, inside and outside would trade places.
const MoveCase kMoveCases[] = {
    {TranslateTransf(BuildVector(3, -2, 1)), "translation"},
    {RotateTransf(0.9, BuildUnitVector(1, 1, 0), BuildPosition(2, 0, 0)), "rotation about an axis off the origin"},
    {ScaleTransf(3, BuildPosition(1, 1, 1)), "scaling about a point"},
    {ReflectTransf(BuildUnitVector(0, 0, 1), BuildPosition(0, 0, 4)), "a mirror"},
    {RotateTransf(0.3, BuildUnitVector(0, 0, 1)) * ScaleTransf(0.5) * TranslateTransf(BuildVector(1, 1, 1)),
     "a composed similarity"},
};
INSTANTIATE_TEST_SUITE_P(Table, ClipVolumeTransform, ::testing::ValuesIn(kMoveCases));

TEST(ClipVolume, MatrixOnEitherSide)
{
    // A rotation about z through the origin: p.M on the right, its transpose on the left.
    const tagGMatrix M = Rotation(1.5707963267948966, BuildUnitVector(0, 0, 1));
    const tagGClipVolume v = UnitCubeVolume();
    // The centre (0.5, 0.5) turns to (-0.5, 0.5) with the matrix on the right and to (0.5, -0.5)
    // with it on the left. Points and planes have to follow the same rule for each side.
    const tagGClipVolume right = v * M;
    EXPECT_EQ(Where(right, P(0.5, 0.5, 0.5) * M), 1);
    EXPECT_EQ(Where(right, P(-0.5, 0.5, 0.5)), 1);
    const tagGClipVolume left = M * v;
    EXPECT_EQ(Where(left, M * P(0.5, 0.5, 0.5)), 1);
    EXPECT_EQ(Where(left, P(0.5, -0.5, 0.5)), 1);
    tagGClipVolume inPlace = v;
    inPlace *= M;
    EXPECT_EQ(Where(inPlace, P(-0.5, 0.5, 0.5)), 1);
}

}  // namespace
