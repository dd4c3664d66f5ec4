// Lines against ruled surfaces and surfaces of revolution, checked by meaning: every hit lies on
// the line (within its bounds) and on the surface, whose shape is known in closed form for the
// samples (cylinders and cones), the expected number of hits is found, and a miss hands back
// no array.
#include "heap_fixture.h"
#include "surface_samples.h"

#include <cmath>

using namespace spacekit_test;

namespace {

// Runs one table of lines against ruled surfaces and revolutions that are built differently but
// form the same cylinder and cone. Each surface is paired with a formula for its radius at a
// height, and CheckHits judges the returned points by that formula, by the line's bounds and by
// the surface's height range, then frees the array. Two further tests cover a half turn and
// refused arguments. The samples are chained by pointers from surface to curve record to curve, so
// the locals must live until the call returns.
class LineSweptSurfaces : public HeapCheckedTest {};

// Also widens the height limits, so that a hit on the rim is not rejected for rounding.
constexpr double kOn = 1e-6;

// A sample whose radius about the z axis is a known function of z over [zLow, zHigh].
struct Shape {
    // A plain function pointer, so a shape needs no object; the argument is the height z of the
    // hit being checked.
    double (*radiusAt)(double z);
    double zLow, zHigh;
};

// Ignores the height, but takes it to match the pointer type in Shape.
double Cylinder2(double)
{
    return 2.0;
}
double Cone2To1(double z)
{
    // Falls from 2 at z = 0 to 1 at z = 2, the same slope as the two circles and the slanted
    // profile below.
    return 2.0 - z / 2.0;
}

struct Case {
    GLine line;
    int hits;
    const char* why;
};

// Takes over the array: it is freed here after the checks, so callers must not touch pts
// afterwards. Its fatal assertions end only this helper, and the caller goes on with its next
// case.
void CheckHits(int n, tagGPosition* pts, long st, const Case& c, const Shape& s)
{
    EXPECT_EQ(st, ZK_OK);
    ASSERT_EQ(n, c.hits);
    if (n == 0) {
        EXPECT_EQ(pts, nullptr) << "no array for a miss";
        return;
    }
    ASSERT_NE(pts, nullptr);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(DistanceToSegment(c.line, pts[i]), kOn) << "on the line";
        // The radius is taken at the hit's own height, which lets one check serve both cylinder
        // and cone.
        EXPECT_NEAR(std::hypot(pts[i].x, pts[i].y), s.radiusAt(pts[i].z), kOn) << "on the surface";
        EXPECT_GE(pts[i].z, s.zLow - kOn);
        EXPECT_LE(pts[i].z, s.zHigh + kOn);
    }
    ZKFree(pts);
}

// The counts must hold for the cylinder and the cone alike. At z = 1 their radii are 2 and 1.5, so
// the line at y = 0.5 enters at parameter 3.06 or 3.59 and leaves at 6.94 or 6.41; a bound of 4
// keeps just the entry. Height 9 is above both ends, 3 and 2.
const Case kCases[] = {
    {MakeLine(P(-5, 0.5, 1), U(1, 0, 0)), 2, "across, through the axis's side"},
    {MakeLine(P(-5, 0.5, 1), U(1, 0, 0), 0.0, 4.0), 1, "a segment ending inside"},
    {MakeLine(P(-5, 0, 0.2), U(1 / std::sqrt(1.01), 0, 0.1 / std::sqrt(1.01))), 2, "slanted through the axis"},
    {MakeLine(P(-5, 3, 1), U(1, 0, 0)), 0, "passing outside"},
    {MakeLine(P(-5, 0, 9), U(1, 0, 0)), 0, "above the surface's end"},
};

TEST_F(LineSweptSurfaces, RuledBetweenTwoCircles)
{
    struct Surface {
        double topRadius, topZ;
        Shape shape;
        const char* why;
    } surfaces[] = {
        {2.0, 3.0, {Cylinder2, 0, 3}, "equal circles: a cylinder"},
        {1.0, 2.0, {Cone2To1, 0, 2}, "a smaller top: a cone"},
    };
    for (const Surface& s : surfaces) {
        SCOPED_TRACE(s.why);
        GEllipse base = MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0);
        // Only the radius and height of the top circle vary: equal radii give the cylinder, and a
        // top of 1 at z = 2 gives the cone.
        GEllipse top = MakeEllipse(P(0, 0, s.topZ), U(0, 0, 1), V(s.topRadius, 0, 0), 1.0);
        GTypedCurve b{&base, GEOM_ELLIPSE}, t{&top, GEOM_ELLIPSE};
        GRuled ruled{};
        ruled.pBaseCurve = &b;
        ruled.pTopCurve = &t;
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.why);
            int n = -1;
            tagGPosition* pts = reinterpret_cast<tagGPosition*>(1);  // set null first
            long st = -1;
            ZKXGLineGRuled(&c.line, &ruled, &n, &pts, &st);
            CheckHits(n, pts, st, c, s.shape);
        }
    }
}

TEST_F(LineSweptSurfaces, RevolutionOfASegment)
{
    // The slanted profile has length sqrt(5) and direction (-1, 0, 2) / sqrt(5), so it runs from
    // (2, 0, 0) to (1, 0, 2), which is the line that Cone2To1 describes.
    struct Surface {
        GLine profile;
        Shape shape;
        const char* why;
    } surfaces[] = {
        {MakeLine(P(2, 0, 0), U(0, 0, 1), 0, 3), {Cylinder2, 0, 3}, "parallel to the axis: a cylinder"},
        {GLine{P(2, 0, 0), U(-1 / std::sqrt(5.0), 0, 2 / std::sqrt(5.0)), 0, std::sqrt(5.0)},
         {Cone2To1, 0, 2},
         "slanted towards the axis: a cone"},
    };
    for (const Surface& s : surfaces) {
        SCOPED_TRACE(s.why);
        GLine profile = s.profile;
        GTypedCurve pc{&profile, GEOM_LINE};
        GRevolution rev{};
        rev.center = P(0, 0, 0);
        rev.axis = U(0, 0, 1);
        rev.sweepAngle = 2 * kPi;
        rev.pCurve = &pc;
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.why);
            int n = -1;
            // Never a real array: the call has to overwrite it, and CheckHits expects null after a
            // miss.
            tagGPosition* pts = reinterpret_cast<tagGPosition*>(1);
            long st = -1;
            ZKXGLineGRevolution(&c.line, &rev, &n, &pts, &st);
            CheckHits(n, pts, st, c, s.shape);
        }
    }
}

// Half a turn keeps the hits on its own side only.
TEST_F(LineSweptSurfaces, HalfARevolutionKeepsItsSide)
{
    GLine profile = MakeLine(P(2, 0, 0), U(0, 0, 1), 0, 3);
    GTypedCurve pc{&profile, GEOM_LINE};
    GRevolution rev{};
    rev.center = P(0, 0, 0);
    rev.axis = U(0, 0, 1);
    rev.sweepAngle = kPi;  // from +x through +y to -x
    rev.pCurve = &pc;
    // The full cylinder would be met at y = ±sqrt(4 - 0.25), about ±1.94. The sweep covers only y
    // >= 0, so just the positive one is left.
    const GLine across = MakeLine(P(0.5, -5, 1), U(0, 1, 0));
    int n = -1;
    tagGPosition* pts = nullptr;
    long st = -1;
    ZKXGLineGRevolution(&across, &rev, &n, &pts, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(n, 1);
    EXPECT_GT(pts[0].y, 0.0);
    EXPECT_NEAR(std::hypot(pts[0].x, pts[0].y), 2.0, kOn);
    ZKFree(pts);
}

TEST_F(LineSweptSurfaces, NullArgumentsAreRefusedWithoutAnArray)
{
    GLine profile = MakeLine(P(2, 0, 0), U(0, 0, 1), 0, 3);
    GTypedCurve pc{&profile, GEOM_LINE};
    GRevolution rev{};
    rev.axis = U(0, 0, 1);
    rev.sweepAngle = 2 * kPi;
    rev.pCurve = &pc;
    const GLine line = MakeLine(P(-5, 0.5, 1), U(1, 0, 0));
    int n = -1;
    tagGPosition* pts = nullptr;
    // Starts as success, so the refusal has to write the status itself.
    long st = ZK_OK;
    ZKXGLineGRevolution(nullptr, &rev, &n, &pts, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(pts, nullptr);
    ZKXGLineGRuled(&line, nullptr, &n, &pts, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(pts, nullptr);
    // Value initialisation leaves the top curve null. Any failure status is accepted here, unlike
    // the two calls above, which must give ZK_INVALID_ARG.
    GRuled missing{};
    missing.pBaseCurve = &pc;
    ZKXGLineGRuled(&line, &missing, &n, &pts, &st);
    EXPECT_NE(st, ZK_OK) << "a ruled surface without its top curve";
    EXPECT_EQ(pts, nullptr);
}

}  // namespace
