// Bore lines and bore cones: the overlap test with its radius growth and slab cases, the
// thick-segment test, clipping to a box and the moves through transforms and 4x4 matrices.
#include "vectorbase.h"
#include "tolerance_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

// Here and in the tables below, points and directions are written as three plain numbers, so that
// a case fits on one row.
tagGPosition P(double x, double y, double z)
{
    return BuildPosition(x, y, z);
}
// The components need not have length 1: the tests pass (1, 1, 1) and (1, 2, 3) and leave the
// scaling to BuildUnitVector.
tagGUnitVector U(double x, double y, double z)
{
    return BuildUnitVector(x, y, z);
}

// One row of the overlap table. The expected value is an int because the overloaded && of a bore
// line and a box is compared as a number, 0 or 1.
struct OverlapCase {
    tagGBoreLine line;
    tagGBox box;
    int overlaps;
    const char* why;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of OverlapCase. Without it a failing row would be shown as raw bytes instead of its reason.
void PrintTo(const OverlapCase& c, std::ostream* os)
{
    *os << c.why;
}

class BoreLineOverlap : public ::testing::TestWithParam<OverlapCase> {};

// An overloaded && evaluates both operands, unlike the built-in one, and here it runs the whole
// segment test.
TEST_P(BoreLineOverlap, SegmentAgainstTheGrownBox)
{
    const OverlapCase& c = GetParam();
    EXPECT_EQ(c.line && c.box, c.overlaps);
}

// Defined ahead of the table because the rows copy it while the table is being initialised.
const tagGBox kCube4 = {{0, 0, 0}, {4, 4, 4}};
// The builder takes point, direction, front, back and radius, and the box is grown by the radius
// on each axis before the slabs are tested. At (5, 5) a radius of 0.5 moves the face from 4 to
// 4.5, which misses, and 1.5 moves it to 5.5, which hits. From x = -10 a front of 9.8 ends at
// -0.2, short of the grown face at -0.1, while 9.95 ends at -0.05. A radius of -3 turns the slab
// 0..4 into 3..1, and 2 lies between those corners.
const OverlapCase kOverlapCases[] = {
    {BuildBoreLine(P(5, 5, 0), U(0, 0, 1), 1e30, -1e30, 0.5), kCube4, 0, "radius 0.5 does not reach the box 1 away"},
    {BuildBoreLine(P(5, 5, 0), U(0, 0, 1), 1e30, -1e30, 1.5), kCube4, 1, "radius 1.5 does"},
    {BuildBoreLine(P(0, 4.0000001, 2), U(1, 0, 0), 1e30, -1e30, 0), kCube4, 0,
     "a zero radius grows the box only by the relative tolerance"},
    {BuildBoreLine(P(0, 4 + 0.5e-10, 2), U(1, 0, 0), 1e30, -1e30, 0), kCube4, 1,
     "half the relative tolerance above a face still overlaps"},
    {BuildBoreLine(P(-10, 2, 2), U(1, 0, 0), 5, 0, 0.1), kCube4, 0, "the segment ends before the box"},
    {BuildBoreLine(P(-10, 2, 2), U(1, 0, 0), 15, 0, 0.1), kCube4, 1, "the segment reaches into the box"},
    {BuildBoreLine(P(-10, 2, 2), U(1, 0, 0), 0, 15, 0.1), kCube4, 1, "front and back are ordered by the test"},
    {BuildBoreLine(P(-10, 2, 2), U(-1, 0, 0), 1e30, 0, 0.1), kCube4, 0, "the ray points away"},
    {BuildBoreLine(P(-10, 2, 2), U(1, 0, 0), 9.8, 0, 0.1), kCube4, 0, "a segment ending short of the grown face"},
    {BuildBoreLine(P(-10, 2, 2), U(1, 0, 0), 9.95, 0, 0.1), kCube4, 1, "a segment ending inside the growth"},
    {BuildBoreLine(P(-1, -1, -1), U(1, 1, 1), 1e30, -1e30, 0.01), kCube4, 1, "along the diagonal"},
    {BuildBoreLine(P(10, 2, 2), U(0, 1, 0), 1e30, -1e30, 0.1), kCube4, 0, "parallel to a slab outside it"},
    {BuildBoreLine(P(2, 2, 2), U(0, 0, 1), 1e30, -1e30, -3), kCube4, 1,
     "a negative radius beyond half the box inverts it: the slab between its corners is tested"},
    {BuildBoreLine(P(2, 2, 2), U(0, 0, 1), 1e30, -1e30, -1.5), kCube4, 1, "a negative radius shrinks the box"},
    {BuildBoreLine(P(0.2, 2, 2), U(0, 0, 1), 1e30, -1e30, -0.5), kCube4, 0, "out of the shrunk box"},
    {BuildBoreLine(P(1 + 0.25e-6, 0.5, -5), U(0, 0, 1), 1e30, -1e30, 0),
     {{1 + 0.5e-6, 0, 0}, {1, 1, 1}},
     1,
     "a box inverted by less than the tolerance, as touching boxes intersect, is still met"},
    {BuildBoreLine(P(1.1, 0.5, -5), U(0, 0, 1), 1e30, -1e30, 0),
     {{1 + 0.5e-6, 0, 0}, {1, 1, 1}},
     0,
     "but not beside it"},
};
// Rows are named by their index in the table, so a row inserted in the middle renumbers the ones
// after it.
INSTANTIATE_TEST_SUITE_P(Table, BoreLineOverlap, ::testing::ValuesIn(kOverlapCases));

// With radius and tolerance both zero the z slab has no thickness, so the line enters and leaves
// it at the same parameter. The slab test has to accept entry equal to exit, or flat boxes would
// never be hit.
TEST(BoreLine, FlatBoxWithoutAnyGrowthIsMetWhereTheLineCrossesIt)
{
    // Declared before the tolerance is changed, so its destructor also runs when the ASSERT below
    // leaves the test early.
    ToleranceGuard guard;
    long status = G_OK;
    SetRelativeTolerance(0, &status);
    ASSERT_EQ(status, G_OK);
    const tagGBox flat = {{0, 0, 1}, {4, 4, 1}};
    EXPECT_EQ(BuildBoreLine(P(2, 2, 0), U(0, 0, 1), 1e30, -1e30, 0) && flat, 1);
    // The front at 0.5 only reaches z = 0.5, and the box lies at z = 1, which would need a
    // parameter of 1.
    EXPECT_EQ(BuildBoreLine(P(2, 2, 0), U(0, 0, 1), 0.5, -1e30, 0) && flat, 0) << "the segment stops short";
    // A direction without a z part gives no crossing parameter for the z slab, so the origin's own
    // z decides: 1 lies in the closed range 1..1, and 1.5 in the next check does not.
    EXPECT_EQ(BuildBoreLine(P(2, 2, 1), U(1, 0, 0), 1e30, -1e30, 0) && flat, 1) << "in the plane of the box";
    EXPECT_EQ(BuildBoreLine(P(2, 2, 1.5), U(1, 0, 0), 1e30, -1e30, 0) && flat, 0) << "parallel above it";
}

struct InsideCase {
    tagGPosition q;
    int inside;
    const char* why;
};
void PrintTo(const InsideCase& c, std::ostream* os)
{
    *os << c.why;
}

class BoreLineContainment : public ::testing::TestWithParam<InsideCase> {};

// The origin has z = 1 and the interval runs from -1 to 3, so the segment covers z from 0 to 4
// with a radius of 0.5 around x = 1, y = 1.
TEST_P(BoreLineContainment, ThickSegment)
{
    const tagGBoreLine b = BuildBoreLine(P(1, 1, 1), U(0, 0, 1), 3, -1, 0.5);
    EXPECT_EQ(b >> GetParam().q, GetParam().inside);
}

// Rim and ends belong to the segment: (1.5, 1, 4) is exactly 0.5 off the axis at parameter 3. The
// ends are flat, not rounded: (1, 1, 4.001) is only 0.001 past the front, far less than the
// radius, and still counts as outside.
const InsideCase kInsideCases[] = {
    {{1, 1, 1}, 1, "the origin of the parameter"}, {{1.5, 1, 4}, 1, "on the rim at the front end"},
    {{1.5001, 1, 2}, 0, "just beyond the radius"}, {{1, 1, 4.001}, 0, "beyond the front"},
    {{1, 1.3, 0}, 1, "at the back end"},           {{1, 1, -0.001}, 0, "behind the back"},
};
INSTANTIATE_TEST_SUITE_P(Table, BoreLineContainment, ::testing::ValuesIn(kInsideCases));

TEST(BoreLine, BuildersAndSentinels)
{
    // Leaving out the interval and the radius gives the sentinels of an infinite line, and as
    // radius the relative tolerance in force at that moment.
    const tagGBoreLine b = BuildBoreLine(P(1, 2, 3), U(0, 1, 0));
    EXPECT_EQ(b.front, 1e30);
    EXPECT_EQ(b.back, -1e30);
    EXPECT_EQ(b.radius, GetRelativeTolerance());
    EXPECT_EQ(b.IsInfinite(), 1);
    tagGBoreLine finite = BuildBoreLine(P(0, 0, 0), U(1, 0, 0), 1, -1, 0.1);
    EXPECT_EQ(finite.IsInfinite(), 0);
    finite.MakeInfinite();
    EXPECT_EQ(finite.IsInfinite(), 1);
    // With a number on the right, >> asks whether a parameter lies in the interval, not whether a
    // point lies in the segment.
    EXPECT_EQ(finite >> 1e29, 1);
    // Evaluate works both ways: the inner call turns 2.5 into the point (1, 4.5, 3), and the outer
    // one projects that point back to its parameter. These values are exact in binary, so no
    // margin is needed.
    EXPECT_EQ(b.Evaluate(b.Evaluate(2.5)), 2.5);
    const tagGPosition at = b.Evaluate(-2);
    EXPECT_EQ(at.y, 0);
}

// The line keeps the radius it was given when built, which no longer matches the default after the
// change. IsNull therefore has to allow a small difference in radius and not compare it exactly
// with the current tolerance.
TEST(BoreLine, NullSurvivesASmallChangeOfTheRelativeTolerance)
{
    const tagGBoreLine null = BuildBoreLine(P(0, 0, 0), U(1, 0, 0));
    ToleranceGuard guard;
    long status = G_OK;
    SetRelativeTolerance(5e-10, &status);
    ASSERT_EQ(status, G_OK);
    EXPECT_EQ(null.IsNull(), 1);
    // Built after the change with the new default radius, so only the direction along y sets it
    // apart from the null line, which runs along x.
    EXPECT_EQ(BuildBoreLine(P(0, 0, 0), U(0, 1, 0)).IsNull(), 0);
}

TEST(BoreLine, DivisionClampsATinyDivisor)
{
    tagGBoreLine b = BuildBoreLine(P(0, 0, 0), U(1, 0, 0), 1, -2, 0.5);
    const tagGBoreLine d = b / 0.0;
    EXPECT_DOUBLE_EQ(d.front, 1 / DBL_EPSILON);
    // The clamp replaces the divisor by plus DBL_EPSILON and drops its sign. Back therefore stays
    // negative; keeping the sign would turn -2 into a large positive end behind the front.
    b /= -1e-300;
    EXPECT_DOUBLE_EQ(b.back, -2 / DBL_EPSILON) << "whatever the sign of the divisor";
    const tagGBoreLine twice = BuildBoreLine(P(0, 0, 0), U(1, 0, 0), 1, -2, 0.5) * 2.0;
    EXPECT_EQ(twice.radius, 1.0);
}

TEST(BoreLine, ClippingToABox)
{
    const tagGBox box = {{0, 0, 0}, {2, 2, 2}};
    const tagGBoreLine miss = BuildBoreLine(P(5, 5, 5), U(0, 0, 1), 1e30, -1e30, 0.1) & box;
    EXPECT_EQ(miss.IsNull(), 1);
    // The result gets a new origin and a new interval: it starts where the line enters the grown
    // box at z = -0.25 and runs 2.5 up to 2.25. Parameters of the source line do not carry over to
    // it.
    const tagGBoreLine through = BuildBoreLine(P(1, 1, -7), U(0, 0, 1), 1e30, -1e30, 0.25) & box;
    EXPECT_EQ(through.back, 0.0);
    EXPECT_DOUBLE_EQ(through.front, 2.5) << "the projected length of the box grown by the radius";
    EXPECT_TRUE(through.point.IsEqual(P(1, 1, -0.25)));
    EXPECT_TRUE(through.Evaluate(through.front).IsEqual(P(1, 1, 2.25)));
    const tagGBoreLine reversed = BuildBoreLine(P(1, 1, 9), U(0, 0, -1), 1e30, -1e30, 0) & box;
    EXPECT_TRUE(reversed.point.IsEqual(P(1, 1, 2))) << "starts at the first corner met along the direction";
    // The source interval covers z from -0.5 to 1, yet the clipped line still runs up to 2.25. A
    // caller that needs both limits has to intersect the intervals itself.
    const tagGBoreLine shortOne = BuildBoreLine(P(1, 1, -7), U(0, 0, 1), 8, 6.5, 0.25) & box;
    EXPECT_DOUBLE_EQ(shortOne.front, 2.5) << "the line's own interval does not limit the clipped one";
    EXPECT_TRUE(shortOne.point.IsEqual(P(1, 1, -0.25)));
}

TEST(BoreLine, TransformKeepsParametersInStep)
{
    // Factors apply from left to right: rotate first, then scale, then translate.
    const tagGTransf T =
        RotateTransf(0.7, U(1, 2, 3), P(1, 0, 0)) * ScaleTransf(2.5) * TranslateTransf(BuildVector(1, 2, 3));
    const tagGBoreLine b = BuildBoreLine(P(1, 2, 3), U(0, 0, 1), 4, -1, 0.5);
    const tagGBoreLine moved = b * T;
    // The direction stays a unit vector, so the scaling has to go into the parameters: t = 4 on
    // the old line is the same point as 4 * 2.5 = 10 on the moved one.
    for (double t : {-1.0, 0.0, 2.0, 4.0})
        EXPECT_TRUE(moved.Evaluate(t * T.scaling).IsEqual(b.Evaluate(t) * T)) << t;
    EXPECT_DOUBLE_EQ(moved.radius, 1.25);
    tagGBoreLine inPlace = b;
    inPlace *= T;
    EXPECT_EQ(inPlace.IsEqual(moved), 1);
}

TEST(BoreLine, FourByFourFromATransformAgreesWithTheTransform)
{
    const tagGTransf T = RotateTransf(0.4, U(0, 0, 1)) * TranslateTransf(BuildVector(1, 2, 3));
    tagG4x4 D;
    D = T;
    const tagGBoreLine b = BuildBoreLine(P(1, 2, 3), U(1, 0, 0), 4, -2, 0.5);
    const tagGBoreLine viaMatrix = D * b;
    const tagGBoreLine viaTransf = b * T;
    EXPECT_EQ(viaMatrix.IsEqual(viaTransf), 1);
    tagG4x4 doubling;
    doubling = T * ScaleTransf(2);
    tagGBoreLine infinite = BuildBoreLine(P(1, 2, 3), U(1, 0, 0), 1e30, -1e30, 0.5);
    // Scaling by 2 would push the ends to 2e30 and -2e30. They are held at the sentinel values, so
    // an infinite line keeps the exact ends it started with.
    infinite *= doubling;
    EXPECT_EQ(infinite.front, 1e30) << "clamped, not above";
    EXPECT_EQ(infinite.back, -1e30);
}

// The row form p * D and the matrix on the left M * p multiply by the transpose: for a
// rotation that is the inverse rotation, while D * b and b * M agree with the transform.
TEST(BoreLine, RowFormAndMatrixOnTheLeftApplyTheTranspose)
{
    const tagGTransf T = RotateTransf(0.4, U(0, 0, 1));
    const tagGTransf inverse = T.Inverse();
    tagG4x4 D;
    D = T;
    const tagGBoreLine b = BuildBoreLine(P(1, 2, 3), U(1, 0, 0), 4, -2, 0.5);
    EXPECT_EQ((b * D).IsEqual(b * inverse), 1) << "b * D maps by rows";
    EXPECT_EQ((D * b).IsEqual(b * T), 1) << "D * b maps by columns";
    // A turn by 0.4 differs from its inverse, so this shows that the two checks above really tell
    // the sides apart.
    EXPECT_EQ((b * D).IsEqual(D * b), 0);
    // For the 3x3 matrix the sides are the other way round from the 4x4: b * M follows the
    // transform and M * b the inverse.
    const tagGMatrix& M = T.matrix;
    EXPECT_EQ((b * M).IsEqual(b * T), 1);
    EXPECT_EQ((M * b).IsEqual(b * inverse), 1);
    tagGBoreLine inPlace = b;
    inPlace *= M;
    EXPECT_EQ(inPlace.IsEqual(b * M), 1);
}

TEST(BoreLine, MatrixRenormalisesTheDirectionOnly)
{
    const tagGMatrix stretch = {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    tagGBoreLine b = BuildBoreLine(P(1, 1, 0), U(1, 1, 0), 4, -2, 0.5);
    // The direction (1, 1) / sqrt(2) is stretched to (2, 1) / sqrt(2) and scaled back to (2, 1) /
    // sqrt(5). Because the interval is left alone, a parameter no longer marks the image of the
    // same point, unlike with a transform.
    b *= stretch;
    EXPECT_TRUE(b.point.IsEqual(P(2, 1, 0)));
    EXPECT_NEAR(b.direction.x * b.direction.x + b.direction.y * b.direction.y + b.direction.z * b.direction.z, 1.0,
                1e-15);
    EXPECT_TRUE(b.direction.IsEqual(BuildVector(2 / std::sqrt(5.0), 1 / std::sqrt(5.0), 0)));
    EXPECT_EQ(b.front, 4);
    EXPECT_EQ(b.back, -2);
    EXPECT_EQ(b.radius, 0.5) << "the interval and the radius are not stretched";
}

struct EqualCase {
    double front, back, radius;
    int equal;
    const char* why;
};
void PrintTo(const EqualCase& c, std::ostream* os)
{
    *os << c.why;
}

class BoreLineEquality : public ::testing::TestWithParam<EqualCase> {};

// Line a has zero for front, back and radius, so the numbers in a row are the differences
// themselves. Each is compared on its own with a strict less-than: three differences of 0.9e-6 do
// not add up, and 1e-6 is already too much.
TEST_P(BoreLineEquality, IntervalAndRadiusWithinTheDistanceTolerance)
{
    const EqualCase& c = GetParam();
    const tagGBoreLine a = BuildBoreLine(P(1, 2, 3), U(0, 0, 1), 0, 0, 0);
    const tagGBoreLine b = BuildBoreLine(P(1, 2, 3), U(0, 0, 1), c.front, c.back, c.radius);
    EXPECT_EQ(a.IsEqual(b), c.equal);
}

const EqualCase kEqualCases[] = {
    {0.9e-6, -0.9e-6, 0.9e-6, 1, "each within the tolerance"},
    {1e-6, 0, 0, 0, "a front differing by the tolerance itself"},
    {0, -1e-6, 0, 0, "a back differing by the tolerance itself"},
    {0, 0, 1e-6, 0, "a radius differing by the tolerance itself"},
};
INSTANTIATE_TEST_SUITE_P(Table, BoreLineEquality, ::testing::ValuesIn(kEqualCases));

TEST(BoreCone, BuildAndMove)
{
    tagGBoreCone c;
    // Preset to 9, so that the check shows the builder has stored a status.
    long status = 9;
    BuildBoreCone(BuildBoreLine(P(0, 0, 0), U(0, 0, 1), 1, 0, 0.5), P(0, 0, -10), c, &status);
    EXPECT_EQ(status, G_OK);
    c *= TranslateTransf(BuildVector(1, 0, 0));
    EXPECT_TRUE(c.eyePoint.IsEqual(P(1, 0, -10)));
    EXPECT_TRUE(c.line.point.IsEqual(P(1, 0, 0)));
    tagG4x4 projective;
    projective = TranslateTransf(BuildVector(0, 0, 0));
    // Starting from the 4x4 of a zero translation, this one element is enough to stop it being a
    // similarity. Multiplying the cone then uses the null transform, which sends the eye from (1,
    // 0, -10) to the origin.
    projective.d[3] = 0.5;
    c *= projective;
    EXPECT_TRUE(c.eyePoint.IsEqual(P(0, 0, 0))) << "a 4x4 that is no similarity moves by the null transform";
}

}  // namespace
