// Range boxes of volumes: each box must hold the volume's corners, and for the clip volume
// of a box, give that box back.
#include "numeric/constants.h"
#include "vectorbase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

tagGPosition P(double x, double y, double z)
{
    return BuildPosition(x, y, z);
}

// Compares the six faces one by one; an eps of 0 asks for identical values.
bool Near(const tagGBox& a, const tagGBox& b, double eps)
{
    const double d[6] = {a.low.x - b.low.x,   a.low.y - b.low.y,   a.low.z - b.low.z,
                         a.high.x - b.high.x, a.high.y - b.high.y, a.high.z - b.high.z};
    // The comparison is written negated so that a NaN difference, which fails <=, makes the boxes
    // unequal.
    for (double v : d)
        if (!(std::fabs(v) <= eps))
            return false;
    return true;
}

struct BoxCase {
    tagGBox box;
    const char* why;
};
void PrintTo(const BoxCase& c, std::ostream* os)
{
    *os << c.why;
}

class ClipVolumeRangeOfABox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ClipVolumeRangeOfABox, GivesBackTheBox)
{
    // GetParam() is const, so a local copy supplies the address for the conversion and the value
    // to compare with.
    tagGBox box = GetParam().box;
    tagGClipVolume v;
    ASSERT_EQ(ConvertGBoxToGClipVolume(&box, &v), G_OK);
    EXPECT_TRUE(Near(ClipVolumeRange(v), box, 1e-12));
}

const BoxCase kBoxCases[] = {
    {{{0, 0, 0}, {1, 1, 1}}, "the unit cube"},
    {{{-3, 2, 5}, {4, 2.5, 100}}, "an elongated box off the origin"},
    {{{-1e3, -1e3, -1e-3}, {1e3, 1e3, 1e-3}}, "a thin slab"},
};
INSTANTIATE_TEST_SUITE_P(Table, ClipVolumeRangeOfABox, ::testing::ValuesIn(kBoxCases));

TEST(ClipVolumeRange, TetrahedronAndUnboundedVolumes)
{
    // Each row is a, b, c, d of a half-space a x + b y + c z + d >= 0: x, y and z not negative and
    // x + y + z at most 1. The corners are the origin and the three unit points, so the range is
    // the unit cube although the volume fills only a part of it.
    const double planes[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, -1, -1, 1}};
    const tagGBox tetra = ClipVolumeRange(BuildClipVolume(4, &planes[0][0]));
    EXPECT_TRUE(Near(tetra, BuildBox(0, 0, 0, 1, 1, 1), 1e-12));
    // Only the planes x = 0 and y = 0 are passed on; they meet in a line, not a point, so the
    // range is the +-1e30 sentinel box.
    const tagGBox open = ClipVolumeRange(BuildClipVolume(2, &planes[0][0]));
    EXPECT_TRUE(Near(open, BuildBox(-1e30, -1e30, -1e30, 1e30, 1e30, 1e30), 0)) << "no vertex: no finite range";
}

TEST(PtFenceRange, SweptSquare)
{
    // The polygon is closed by repeating its first point, so a square takes five points.
    tagGPosition pts[5] = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), P(0, 0, 0)};
    // The last two values are offsets along the direction, front then back: z = 0 is swept from -1
    // to 2.
    const tagGPtFence f = {5, pts, BuildUnitVector(0, 0, 1), 2, -1};
    EXPECT_TRUE(Near(PtFenceRange(f), BuildBox(0, 0, -1, 1, 1, 2), 0));
    // With a count of 0 the points are not part of the volume, and the range is a null box, not
    // one around the origin.
    const tagGPtFence empty = {0, pts, BuildUnitVector(0, 0, 1), 2, -1};
    EXPECT_EQ(PtFenceRange(empty).IsNull(), 1);
}

TEST(PtFenceRange, LargePolygonsTakeTheHeapAndAgree)
{
    // A circle of 150 points (above the local buffer) and its first 100 points.
    std::vector<tagGPosition> pts(150);
    for (int i = 0; i < 150; ++i) {
        // Dividing by 149 brings the last point back over the first in x and y, while z climbs by
        // 0.01 a step, so each point has its own height.
        const double a = numeric::kTwoPi * i / 149;
        pts[i] = P(3 + 2 * std::cos(a), -1 + 2 * std::sin(a), 0.01 * i);
    }
    const tagGUnitVector dir = BuildUnitVector(1, 0, 1);
    const tagGPtFence f = {150, pts.data(), dir, 1, -0.5};
    const tagGBox range = PtFenceRange(f);
    // The union is seeded with a real swept point, because starting from a box at the origin would
    // stretch the result to include it.
    tagGBox expected = BuildBox(pts[0] + BuildVector(dir.x, dir.y, dir.z));
    for (const tagGPosition& p : pts) {
        expected |= BuildBox(p + BuildVector(dir.x, dir.y, dir.z));
        expected |= BuildBox(p + BuildVector(-0.5 * dir.x, -0.5 * dir.y, -0.5 * dir.z));
    }
    EXPECT_TRUE(Near(range, expected, 1e-12));
    const tagGPtFence small = {100, pts.data(), dir, 1, -0.5};
    const tagGBox part = PtFenceRange(small);
    EXPECT_EQ(range >> part, 1) << "the range of a sub-polygon lies inside";
}

TEST(RtPrismRange, UnitSquareOfHeightThree)
{
    tagGPosition pts[5] = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), P(0, 0, 0)};
    tagGRtPrism r;
    // The prism is given its point array before the build call, and here that array is also the
    // input.
    r.points = pts;
    long status = G_OK;
    BuildRtPrism(ScaleTransf(1), pts, 5, 3, r, &status);
    ASSERT_EQ(status, G_OK);
    EXPECT_TRUE(Near(RtPrismRange(r), BuildBox(0, 0, 0, 1, 1, 3), 0));
    // Moving the prism by 5 along x must show in the range without building it again.
    r *= TranslateTransf(BuildVector(5, 0, 0));
    EXPECT_TRUE(Near(RtPrismRange(r), BuildBox(5, 0, 0, 6, 1, 3), 0));
}

TEST(PtFrustumRange, RaysFromTheEyeThroughThePolygon)
{
    tagGPosition pts[5] = {P(-1, -1, 2), P(1, -1, 2), P(1, 1, 2), P(-1, 1, 2), P(-1, -1, 2)};
    tagGPtFrustum f;
    // The polygon lies at z = 2, so offsets 0 and 2 put the planes at z = 2 and z = 4. The ray
    // from the origin through (1, 1, 2) reaches (2, 2, 4), which doubles the square at the far
    // plane.
    f.fence = {5, pts, BuildUnitVector(0, 0, 1), 2, 0};
    f.eyePoint = P(0, 0, 0);
    EXPECT_TRUE(Near(PtFrustumRange(f), BuildBox(-2, -2, 2, 2, 2, 4), 1e-12));
    // With the eye at z = 2, in the polygon's own plane, the rays have no z part and cannot reach
    // z = 4.
    f.eyePoint = P(5, 0, 2);
    EXPECT_TRUE(Near(PtFrustumRange(f), BuildBox(-1e30, -1e30, -1e30, 1e30, 1e30, 1e30), 0))
        << "a ray along the planes never meets them";
}

TEST(BoreConeRange, SquareAroundTheLineSeenFromTheEye)
{
    tagGBoreCone c;
    long status = G_OK;
    BuildBoreCone(BuildBoreLine(P(0, 0, 0), BuildUnitVector(0, 0, 1), 1, 0, 1), P(0, 0, -1), c, &status);
    // The eye is 1 below z = 0 and 2 below z = 1, so a half-width of 1 at the near plane becomes 2
    // at the far one.
    EXPECT_TRUE(Near(BoreConeRange(c), BuildBox(-2, -2, 0, 2, 2, 1), 1e-12));
}

}  // namespace

namespace {

// The eye is given in the polygon's local frame, before the placement is applied, and must not lie
// in the plane z = 0, or the ray computation would divide by zero.
struct SweepCase {
    double front, back;
    tagGPosition eye;
    const char* why;
};
void PrintTo(const SweepCase& c, std::ostream* os)
{
    *os << c.why;
}

class VolumeRangesHoldTheirVolume : public ::testing::TestWithParam<SweepCase> {};

// Points of the swept pentagon between back and front, and of the frustum between its two
// planes along the rays from the eye, must all lie in the range boxes.
TEST_P(VolumeRangesHoldTheirVolume, SampledPointsLieInside)
{
    const SweepCase& c = GetParam();
    tagGPosition pts[6];
    // The angle step is a fifth of a full turn, giving a regular pentagon of radius 1; the sixth
    // point closes it.
    for (int i = 0; i < 5; ++i)
        pts[i] = P(std::cos(1.2566370614359172 * i), std::sin(1.2566370614359172 * i), 0);
    pts[5] = pts[0];
    // One placement moves the points, the direction and the eye together, so their relative layout
    // is kept while the faces are tilted away from the axes.
    const tagGTransf place = RotateTransf(0.6, BuildUnitVector(1, -1, 2)) * TranslateTransf(BuildVector(4, 0, 1));
    for (tagGPosition& p : pts)
        p = p * place;
    const tagGUnitVector dir = BuildUnitVector(0, 0, 1) * place;
    const tagGPtFence fence = {6, pts, dir, c.front, c.back};
    const tagGBox fenceBox = PtFenceRange(fence);
    tagGPtFrustum frustum;
    frustum.fence = fence;
    frustum.eyePoint = c.eye * place;
    const tagGBox frustumBox = PtFrustumRange(frustum);
    const tagGPosition eye = frustum.eyePoint;
    const tagGVector D = BuildVector(dir.x, dir.y, dir.z);
    for (int i = 0; i < 6; ++i) {
        // Steps of 0.25 are exact in binary, so f reaches 1.0 and both end planes are sampled. For
        // front 2 and back -1, t runs through -1, -0.25, 0.5, 1.25 and 2.
        for (double f = 0; f <= 1.0; f += 0.25) {
            const double t = c.back + f * (c.front - c.back);
            EXPECT_EQ(fenceBox >> (pts[i] + BuildVector(t * D.x, t * D.y, t * D.z)), 1) << i << " " << t;
            // Along the ray from the eye through the polygon point, to the plane at t.
            const tagGVector ray = BuildVector(eye, pts[i]);
            // The ratio of two distances along D: from the eye to the plane at t, and from the eye
            // to the polygon. With the eye at z = -5 and t = 2 it is 7 / 5 = 1.4. The polygon is
            // flat, so pts[0] can stand for its plane with each ray.
            const double reach = (D % BuildVector(eye, pts[0] + BuildVector(t * D.x, t * D.y, t * D.z))) / (D % ray);
            const tagGPosition onRay = eye + BuildVector(reach * ray.x, reach * ray.y, reach * ray.z);
            EXPECT_EQ(frustumBox >> onRay, 1) << i << " " << t;
        }
    }
}

// In these rows the eye lies outside the span from back to front, so reach stays positive. In the
// second, the eye at z = 4 and the plane at -3 give 7 / 4, so the frustum widens towards the back.
const SweepCase kSweepCases[] = {
    {2, -1, {0, 0, -5}, "eye behind the back plane"},
    {0, -3, {0.3, 0.2, 4}, "eye in front, swept backwards only"},
    {1.5, 0, {-2, 1, -1}, "eye off the axis"},
};
INSTANTIATE_TEST_SUITE_P(Table, VolumeRangesHoldTheirVolume, ::testing::ValuesIn(kSweepCases));

}  // namespace
