// Fences, frustums and right prisms: the builders' checks (nothing written on a refusal),
// and the prism of a fence read back through its frame.
#include "vectorbase.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

tagGPosition P(double x, double y, double z)
{
    return BuildPosition(x, y, z);
}

// Unit square in the z = 0 plane, counter-clockwise about +z. The fifth point repeats the first,
// because the builders accept a polygon only when its first and last points coincide.
const tagGPosition kSquare[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};

// One row of the refusal table. The n - 1 index below needs n of at least 1, and lastX replaces
// the x of the last point passed, so a nonzero value opens the polygon.
struct FenceCase {
    unsigned long n;
    double lastX;
    double front;
    double back;
    long status;
    const char* why;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct. A failing row then prints its reason instead of raw bytes.
void PrintTo(const FenceCase& c, std::ostream* os)
{
    *os << c.why;
}

class BuildPtFenceChecks : public ::testing::TestWithParam<FenceCase> {};

TEST_P(BuildPtFenceChecks, RefusalLeavesTheFenceAlone)
{
    const FenceCase& c = GetParam();
    std::vector<tagGPosition> pts(kSquare, kSquare + 5);
    pts[c.n - 1].x = c.lastX;
    tagGPosition buffer[5] = {};
    // The count 77 and distances 8 and -8 occur in no row, so a field written before a refusal
    // would show. The status starts at 9 for the same reason.
    tagGPtFence f = {77, buffer, BuildUnitVector(1, 0, 0), 8, -8};
    long status = 9;
    BuildPtFence(c.n, pts.data(), BuildUnitVector(0, 0, 1), c.front, c.back, f, &status);
    EXPECT_EQ(status, c.status);
    if (c.status == G_OK) {
        EXPECT_EQ(f.pointCount, c.n);
        EXPECT_TRUE(f.points[2].IsEqual(kSquare[2]));
        EXPECT_EQ(f.direction.z, 1);
        EXPECT_EQ(f.front, c.front);
        EXPECT_EQ(f.back, c.back);
    } else {
        EXPECT_EQ(f.pointCount, 77ul);
        EXPECT_EQ(f.front, 8);
        // The buffer starts zeroed and corner 2 of the square has x = 1, so in the five-point rows
        // a copy made before the refusal would leave 1 here.
        EXPECT_EQ(buffer[2].x, 0);
    }
}

// Front must be zero or more and back zero or less, with zero allowed for both. Closure is a
// distance test: a gap of 0.5e-6 passes and a gap of 0.1 does not.
const FenceCase kFenceCases[] = {
    {5, 0, 2, -1, G_OK, "a closed square"},        {3, 0, 2, -1, G_INVALID, "three points are too few"},
    {5, 0.1, 2, -1, G_INVALID, "an open polygon"}, {5, 0.5e-6, 2, -1, G_OK, "closed within the distance tolerance"},
    {5, 0, 2, 0.1, G_INVALID, "a positive back"},  {5, 0, -0.1, -1, G_INVALID, "a negative front"},
    {5, 0, 0, 0, G_OK, "both distances zero"},
};
INSTANTIATE_TEST_SUITE_P(Table, BuildPtFenceChecks, ::testing::ValuesIn(kFenceCases));

// The builder copies into storage supplied by the caller and allocates none. The first call lacks
// that destination, the second lacks the source points.
TEST(PtFence, MissingBuffersAreRefused)
{
    tagGPtFence f = {0, nullptr, BuildUnitVector(0, 0, 1), 0, 0};
    long status = G_OK;
    BuildPtFence(5, kSquare, BuildUnitVector(0, 0, 1), 1, -1, f, &status);
    EXPECT_EQ(status, G_INVALID);
    tagGPosition buffer[5];
    f.points = buffer;
    BuildPtFence(5, nullptr, BuildUnitVector(0, 0, 1), 1, -1, f, &status);
    EXPECT_EQ(status, G_INVALID);
}

// The status pointer is optional. With no status to read, success is seen from the point count,
// which starts at 0 and must become 5 in each result.
TEST(PtFence, BuildersRunWithoutAStatus)
{
    tagGPosition buffer[5];
    tagGPtFence f = {0, buffer, BuildUnitVector(0, 0, 1), 0, 0};
    BuildPtFence(5, kSquare, BuildUnitVector(0, 0, 1), 1, -1, f, nullptr);
    EXPECT_EQ(f.pointCount, 5ul);
    tagGPosition copy[5];
    tagGPtFrustum fr = {{0, copy, BuildUnitVector(0, 0, 1), 0, 0}, P(0, 0, 0)};
    BuildPtFrustum(f, P(0, 0, -5), fr, nullptr);
    EXPECT_EQ(fr.fence.pointCount, 5ul);
    tagGPosition prismPoints[5];
    tagGRtPrism r;
    r.points = prismPoints;
    r.pointCount = 0;
    BuildRtPrism(TranslateTransf(BuildVector(0, 0, 1)), kSquare, 5, 2.0, r, nullptr);
    EXPECT_EQ(r.pointCount, 5ul);
    // Cleared again so that the 5 left by the previous overload cannot pass for a result of the
    // next one.
    r.pointCount = 0;
    BuildRtPrism(kSquare, 5, BuildUnitVector(0, 0, 1), 1, -1, r, nullptr);
    EXPECT_EQ(r.pointCount, 5ul);
}

// The distances are lengths along the direction, so they take the scale of the transform, while
// the direction is turned and keeps unit length.
TEST(PtFence, TransformMovesPointsDirectionAndDistances)
{
    tagGPosition buffer[5];
    tagGPtFence f = {0, buffer, {}, 0, 0};
    long status = G_OK;
    BuildPtFence(5, kSquare, BuildUnitVector(0, 0, 1), 2, -1, f, &status);
    ASSERT_EQ(status, G_OK);
    // The left factor acts first. Corner (1, 1, 0) turns about x to (1, 0, 1) and doubles to (2,
    // 0, 2). The direction +z turns to -y, and the distances 2 and -1 become 4 and -2.
    const tagGTransf T = RotateTransf(1.5707963267948966, BuildUnitVector(1, 0, 0)) * ScaleTransf(2);
    f *= T;
    EXPECT_TRUE(f.points[2].IsEqual(P(2, 0, 2)));
    EXPECT_TRUE(f.direction.IsEqual(BuildVector(0, -1, 0)));
    EXPECT_EQ(f.front, 4);
    EXPECT_EQ(f.back, -2);
    tagG4x4 D;
    D = TranslateTransf(BuildVector(0, 0, 1));
    f *= D;
    EXPECT_TRUE(f.points[2].IsEqual(P(2, 0, 3)));
}

// A frustum is a fence plus an eye point, and a transform must move both. The eye goes from (0, 0,
// -5) to (1, 0, -5) and then, through the 4x4 form, to (1, 1, -5).
TEST(PtFrustum, BuildCopiesAndMoves)
{
    tagGPosition source[5];
    tagGPtFence f = {0, source, {}, 0, 0};
    long status = G_OK;
    BuildPtFence(5, kSquare, BuildUnitVector(0, 0, 1), 2, -1, f, &status);
    tagGPosition target[5] = {};
    tagGPtFrustum r;
    // The destination buffer has to be attached before the build, since the fence points are
    // copied into it.
    r.fence.points = target;
    BuildPtFrustum(f, P(0, 0, -5), r, &status);
    EXPECT_EQ(status, G_OK);
    EXPECT_EQ(r.fence.pointCount, 5ul);
    EXPECT_TRUE(target[1].IsEqual(kSquare[1]));
    EXPECT_EQ(r.fence.front, 2);
    r *= TranslateTransf(BuildVector(1, 0, 0));
    EXPECT_TRUE(r.eyePoint.IsEqual(P(1, 0, -5)));
    EXPECT_TRUE(target[1].IsEqual(P(2, 0, 0)));
    EXPECT_TRUE(source[1].IsEqual(kSquare[1])) << "the frustum owns a copy";
    tagG4x4 D;
    D = TranslateTransf(BuildVector(0, 1, 0));
    r *= D;
    EXPECT_TRUE(r.eyePoint.IsEqual(P(1, 1, -5)));
    tagGPtFrustum empty;
    empty.fence.points = nullptr;
    BuildPtFrustum(f, P(0, 0, 0), empty, &status);
    EXPECT_EQ(status, G_INVALID) << "no buffer to copy into";
}

// As in the fence table, lastX opens the polygon, but here n may be 0 and a single height replaces
// the front and back distances.
struct PrismCase {
    unsigned long n;
    double lastX;
    double height;
    long status;
    const char* why;
};
void PrintTo(const PrismCase& c, std::ostream* os)
{
    *os << c.why;
}

class BuildRtPrismChecks : public ::testing::TestWithParam<PrismCase> {};

TEST_P(BuildRtPrismChecks, FromALocalPolygon)
{
    const PrismCase& c = GetParam();
    // The points live in a heap block of their own, so that a read before or past them is
    // caught by the sanitizers.
    std::vector<tagGPosition> pts(kSquare, kSquare + 5);
    // With n = 0 the unsigned n - 1 would wrap around and index far outside the vector.
    if (c.n > 0)
        pts[c.n - 1].x = c.lastX;
    tagGPosition buffer[5] = {};
    tagGRtPrism r;
    // Count 99 and height -7 match no row, so either one changing on a refusal is noticed.
    r.points = buffer;
    r.pointCount = 99;
    r.height = -7;
    long status = 9;
    // This overload takes points already in the local frame, together with the transform that
    // places them. The z translation of 1 must come back in r.transf.
    BuildRtPrism(TranslateTransf(BuildVector(0, 0, 1)), pts.data(), c.n, c.height, r, &status);
    EXPECT_EQ(status, c.status);
    if (c.status == G_OK) {
        EXPECT_EQ(r.pointCount, c.n);
        EXPECT_EQ(r.height, c.height);
        EXPECT_EQ(r.transf.translation.z, 1);
    } else {
        EXPECT_EQ(r.pointCount, 99ul);
        EXPECT_EQ(r.height, -7);
    }
}

const PrismCase kPrismCases[] = {
    {5, 0, 3, G_OK, "a closed square"},        {0, 0, 3, G_INVALID, "no points: nothing to compare, nothing read"},
    {5, 0.2, 3, G_INVALID, "an open polygon"}, {5, 0, -0.5, G_INVALID, "a negative height"},
    {5, 0, 0, G_OK, "a flat prism"},
};
INSTANTIATE_TEST_SUITE_P(Table, BuildRtPrismChecks, ::testing::ValuesIn(kPrismCases));

// Both overloads get a null source with a count of 0, so the count has to be judged before the
// first and last points are compared.
TEST(RtPrism, EmptyPolygonReadsNothing)
{
    tagGRtPrism r;
    r.points = nullptr;
    long status = G_OK;
    BuildRtPrism(ScaleTransf(1), nullptr, 0, 1, r, &status);
    EXPECT_EQ(status, G_INVALID);
    BuildRtPrism(nullptr, 0, BuildUnitVector(0, 0, 1), 1, -1, r, &status);
    EXPECT_EQ(status, G_INVALID);
}

// The prism stores a flat base in its own frame, and r.transf carries it back into space. The base
// lies at the back distance and the top at the front distance, so the height is 2 - (-1.5) = 3.5.
TEST(RtPrism, FromAFenceMapsBackOntoTheFence)
{
    // A square tilted out of the xy plane, swept along its normal.
    const tagGTransf tilt = RotateTransf(0.5, BuildUnitVector(1, 1, 0)) * TranslateTransf(BuildVector(2, 3, 4));
    tagGPosition pts[5];
    for (int i = 0; i < 5; ++i)
        pts[i] = kSquare[i] * tilt;
    // The direction takes the rotation but not the translation, so it stays the normal of the
    // tilted square.
    const tagGUnitVector dir = BuildUnitVector(0, 0, 1) * tilt;
    const double front = 2, back = -1.5;
    tagGPosition buffer[5];
    tagGRtPrism r;
    r.points = buffer;
    long status = 9;
    BuildRtPrism(pts, 5, dir, front, back, r, &status);
    ASSERT_EQ(status, G_OK);
    EXPECT_EQ(r.pointCount, 5ul);
    EXPECT_DOUBLE_EQ(r.height, 3.5);
    // Back is negative, so this offset runs 1.5 against the direction, from the fence plane to the
    // base of the prism.
    const tagGVector toBack = BuildVector(back * dir.x, back * dir.y, back * dir.z);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(buffer[i].z, 0) << i;
        EXPECT_TRUE((buffer[i] * r.transf).IsEqual(pts[i] + toBack)) << "base point " << i;
        // The top point has the same local x and y as its base point and differs only by the
        // height along the local z axis.
        const tagGPosition top = BuildPosition(buffer[i].x, buffer[i].y, r.height) * r.transf;
        EXPECT_TRUE(top.IsEqual(pts[i] + BuildVector(front * dir.x, front * dir.y, front * dir.z))) << "top " << i;
    }
    // Moving the prism composes the new transform after the stored one. The shift by 10 and the
    // later shift by -10 through a 4x4 must cancel.
    r *= TranslateTransf(BuildVector(0, 0, 10));
    EXPECT_TRUE((buffer[0] * r.transf).IsEqual(pts[0] + toBack + BuildVector(0, 0, 10)));
    tagG4x4 D;
    D = TranslateTransf(BuildVector(0, 0, -10));
    r *= D;
    EXPECT_TRUE((buffer[0] * r.transf).IsEqual(pts[0] + toBack));
}

// There is no status column because each row of this table expects G_INVALID.
struct FencePrismCase {
    unsigned long n;
    tagGUnitVector dir;
    bool sameFirstPoints;
    double front, back;
    const char* why;
};
void PrintTo(const FencePrismCase& c, std::ostream* os)
{
    *os << c.why;
}

class BuildRtPrismFromFenceRefusals : public ::testing::TestWithParam<FencePrismCase> {};

TEST_P(BuildRtPrismFromFenceRefusals, NothingWritten)
{
    const FencePrismCase& c = GetParam();
    tagGPosition pts[5];
    for (int i = 0; i < 5; ++i)
        pts[i] = kSquare[i];
    // This makes the first edge zero length while the polygon stays closed, so closure cannot be
    // what refuses it.
    if (c.sameFirstPoints)
        pts[1] = pts[0];
    tagGPosition buffer[5] = {P(9, 9, 9), P(9, 9, 9), P(9, 9, 9), P(9, 9, 9), P(9, 9, 9)};
    tagGRtPrism r;
    r.points = buffer;
    r.pointCount = 42;
    long status = G_OK;
    BuildRtPrism(pts, c.n, c.dir, c.front, c.back, r, &status);
    EXPECT_EQ(status, G_INVALID);
    EXPECT_EQ(r.pointCount, 42ul);
    EXPECT_EQ(buffer[0].x, 9) << "nothing written on a refusal";
}

// The local x axis comes from the first edge, here (1, 0, 0), and the y axis needs that edge and
// the sweep not to be parallel. A sweep of +x or -x therefore fails. The directions are written as
// raw components, which lets a null one through.
const FencePrismCase kFencePrismCases[] = {
    {1, {0, 0, 1}, false, 1, -1, "one point has no x axis"},
    {5, {0, 0, 0}, false, 1, -1, "a null direction"},
    {5, {0, 0, 1}, false, 1, 0.5, "a positive back"},
    {5, {0, 0, 1}, false, -1, -1, "a negative front"},
    {5, {0, 0, 1}, true, 1, -1, "coincident first points give no x axis"},
    {5, {1, 0, 0}, false, 1, -1, "a first edge along the sweep gives no y axis"},
    {5, {-1, 0, 0}, false, 1, -1, "nor one against it"},
};
INSTANTIATE_TEST_SUITE_P(Table, BuildRtPrismFromFenceRefusals, ::testing::ValuesIn(kFencePrismCases));

}  // namespace
