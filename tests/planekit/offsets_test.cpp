// Offsets checked by meaning: every point of the result lies at the offset distance from the
// element, on the side of the side point.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "planar_test_support.h"
#include "planekit.h"
#include "splinecore.h"

using namespace planekit_test;

namespace {

// Measures offset circles, ellipses, arcs and rectangles against the curve they came from instead
// of against stored results. The fixture counts outstanding heap blocks before and after a test,
// so a test must free each record it receives, and a B-spline's arrays before the record that
// points to them. Rectangle rows compare corners rebuilt by Corners; B-spline results pass through
// Samples, which evaluates points whose distance to the source is then measured.
class Offsets : public ::testing::Test {
protected:
    void SetUp() override { heap_ = BSHeapOutstanding(); }
    void TearDown() override { EXPECT_EQ(BSHeapOutstanding(), heap_) << "blocks left behind"; }
    long heap_ = 0;
};

TEST_F(Offsets, CircularArcOutwardAndInward)
{
    const GArc2d arc{P(1.0, 2.0), V(0.0, 3.0), 1.0, 0, 1.5, 0.2};
    GArc2d out{};
    long st = kDirty;
    const tagGPosition2d outside = P(10.0, 2.0), inside = P(1.5, 2.0);
    ZKArcGetOffsetArc2d(&arc, 0.5, &outside, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(std::hypot(out.majorAxis.x, out.majorAxis.y), 3.5, 1e-12);
    EXPECT_NEAR(out.majorAxis.x, 0.0, 1e-15) << "the major axis keeps its direction";
    EXPECT_EQ(out.startAngle, arc.startAngle);
    EXPECT_EQ(out.endAngle, arc.endAngle);
    EXPECT_EQ(out.orientation, arc.orientation);
    // Concentric circles with the same axis direction have equal parameters on the same ray, so
    // the distance between the two points is the offset itself, 3.5 - 3 = 0.5.
    for (double t : {0.2, 0.7, 1.5})
        EXPECT_NEAR(Dist(OnEllipse(out, t), OnEllipse(arc, t)), 0.5, 1e-12);

    ZKArcGetOffsetArc2d(&arc, 1.0, &inside, &out, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_NEAR(std::hypot(out.majorAxis.x, out.majorAxis.y), 2.0, 1e-12);
    // The radius is 3, so the inward offset of 1 above leaves 2, while 3.5 would leave -0.5 and is
    // refused.
    ZKArcGetOffsetArc2d(&arc, 3.5, &inside, &out, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "inward past the centre";

    const GArc2d oval{P(0.0, 0.0), V(2.0, 0.0), 0.5, 1, 0.0, 1.0};
    ZKArcGetOffsetArc2d(&oval, 0.1, &outside, &out, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "not a circle";
}

TEST_F(Offsets, TypedOffsetsOfCirclesAndTheTinyEllipseOffset)
{
    const GArc2d arc{P(0.0, 0.0), V(2.0, 0.0), 1.0, 1, 0.0, kPi};
    const tagGPosition2d side = P(0.0, 5.0);
    GTypedCurve2d tc{};
    long st = kDirty;
    ZKArcCEOffset2d(&arc, 0.25, &side, &tc, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(tc.type, GEOM_ARC2D);
    const GArc2d& a = *static_cast<GArc2d*>(tc.pRecord);
    EXPECT_NEAR(Dist(OnEllipse(a, 1.0), P(0.0, 0.0)), 2.25, 1e-12);
    ZKFree(tc.pRecord);

    const tagGPosition2d centre = P(0.0, 0.0);
    // The centre counts as the inner side, and 3 is more than the radius 2. Nothing is freed
    // afterwards, so the heap check also shows that a refusal hands out no block.
    ZKArcCEOffset2d(&arc, 3.0, &centre, &tc, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);

    GEllipse2d e{};
    e.center = P(1.0, 1.0);
    e.majorAxis = V(3.0, 0.0);
    e.minorMajorRatio = 0.5;
    e.orientation = 1;
    // The exact offset of an ellipse is not an ellipse, yet at a tenth of the distance tolerance
    // the result keeps the ellipse type and the very same ratio.
    ZKEllipseCEOffset2d(&e, 0.1 * GetDistanceTolerance(), &side, &tc, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(tc.type, GEOM_ELLIPSE2D);
    EXPECT_EQ(static_cast<GEllipse2d*>(tc.pRecord)->minorMajorRatio, 0.5);
    ZKFree(tc.pRecord);

    GEllipse2d circle = e;
    circle.minorMajorRatio = 1.0;
    const tagGPosition2d inner = P(1.5, 1.0);
    ZKEllipseCEOffset2d(&circle, 1.0, &inner, &tc, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(std::hypot(static_cast<GEllipse2d*>(tc.pRecord)->majorAxis.x,
                           static_cast<GEllipse2d*>(tc.pRecord)->majorAxis.y),
                2.0, 1e-12);
    ZKFree(tc.pRecord);
}

// The rectangle's corners, computed here from the record's definition.
void Corners(const GRectangle2d& r, tagGPosition2d c[4])
{
    const double w = std::hypot(r.widthVector.x, r.widthVector.y);
    // The height vector is the width vector turned a quarter left and scaled by the ratio: (2, 0)
    // with 0.5 gives (0, 1), and with -0.5 it gives (0, -1).
    const tagGVector2d h = V(-r.widthVector.y * r.heightWidthRatio, r.widthVector.x * r.heightWidthRatio);
    (void)w;
    c[0] = r.anchorPoint;
    c[1] = P(c[0].x + r.widthVector.x, c[0].y + r.widthVector.y);
    c[2] = P(c[1].x + h.x, c[1].y + h.y);
    c[3] = P(c[0].x + h.x, c[0].y + h.y);
}

struct RectCase {
    // Why turns this text into the test name, with an underscore for each character that is not a
    // letter or digit, so two rows must still differ after that.
    const char* why;
    GRectangle2d rect;
    tagGPosition2d side;
    double d;
    long status;
    double sign;  // -1 inward, +1 outward
};
void PrintTo(const RectCase& c, std::ostream* os)
{
    *os << c.why;
}

class RectangleOffset : public Offsets, public ::testing::WithParamInterface<RectCase> {};

TEST_P(RectangleOffset, SidesMoveByTheDistance)
{
    const RectCase& c = GetParam();
    // The record pointer starts as a non-null dummy, so the null check after a refusal proves that
    // the call cleared it. It is followed only after ZK_OK.
    GTypedCurve2d out{reinterpret_cast<void*>(0x1), 0};
    const long mode = 0;
    long st = kDirty;
    ZKRectangleOffset2d(&c.rect, &c.side, &c.d, &mode, &out, &st);
    ASSERT_EQ(st, c.status);
    if (st != ZK_OK) {
        EXPECT_EQ(out.pRecord, nullptr);
        return;
    }
    ASSERT_EQ(out.type, GEOM_RECTANGLE2D);
    const GRectangle2d& r = *static_cast<GRectangle2d*>(out.pRecord);
    tagGPosition2d a[4], b[4];
    Corners(c.rect, a);
    Corners(r, b);
    // Each corner moves diagonally by d on both sides.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(Dist(a[i], b[i]), std::sqrt(2.0) * c.d, 1e-12) << "corner " << i;
    // Both sides move, so width and height each change by twice the distance: 2 x 1 outward by 0.3
    // becomes 2.6 x 1.6, and the ratio changes with them.
    const double w0 = std::hypot(c.rect.widthVector.x, c.rect.widthVector.y);
    const double w1 = std::hypot(r.widthVector.x, r.widthVector.y);
    EXPECT_NEAR(w1 - w0, 2.0 * c.sign * c.d, 1e-12);
    EXPECT_NEAR(w1 * std::fabs(r.heightWidthRatio) - w0 * std::fabs(c.rect.heightWidthRatio), 2.0 * c.sign * c.d,
                1e-12);
    EXPECT_EQ(r.heightWidthRatio < 0.0, c.rect.heightWidthRatio < 0.0);
    ZKFree(out.pRecord);
}

const double kS = std::sqrt(0.5);

// The first two rows sit on either side of the limit: height 1 less 2 * 0.5 is 0 and still
// accepted, less 2 * 0.6 is -0.2 and refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectangleOffset,
    ::testing::Values(
        RectCase{"width 2 height 1 inward by half the height", {P(0, 0), V(2, 0), 0.5}, P(1.0, 0.5), 0.5, ZK_OK, -1},
        RectCase{"inward past half the shorter side", {P(0, 0), V(2, 0), 0.5}, P(1.0, 0.5), 0.6, ZK_NO_SOLUTION, -1},
        RectCase{"outward", {P(0, 0), V(2, 0), 0.5}, P(5.0, 0.5), 0.3, ZK_OK, 1},
        RectCase{"negative ratio: the height lies below", {P(0, 0), V(2, 0), -0.5}, P(1.0, -0.5), 0.25, ZK_OK, -1},
        RectCase{"turned a quarter: inside its own frame", {P(0, 0), V(0, 2), 0.5}, P(-0.5, 1.0), 0.2, ZK_OK, -1},
        // Turned by 45 degrees: (1.9, 0.1) lies in the range box but outside the rectangle.
        RectCase{"turned 45 degrees, side in the range box but outside",
                 {P(0, 0), V(2 * kS, 2 * kS), 1.0},
                 P(1.9, 0.1),
                 0.2,
                 ZK_OK,
                 1},
        RectCase{"turned 45 degrees, side inside", {P(0, 0), V(2 * kS, 2 * kS), 1.0}, P(0.0, 1.4), 0.2, ZK_OK, -1},
        RectCase{"no width", {P(0, 0), V(0, 0), 1.0}, P(0.0, 0.0), 0.2, ZK_SHORT_VECTOR, 1}),
    [](const ::testing::TestParamInfo<RectCase>& i) { return Why(i); });

TEST_F(Offsets, RectangleOffsetWithoutMemoryLeavesNoBlock)
{
    const GRectangle2d rect{P(0, 0), V(2, 0), 0.5};
    const tagGPosition2d side = P(5, 5);
    const double d = 0.1;
    const long mode = 0;
    GTypedCurve2d out{};
    long st = kDirty;
    BSHeapFailAt(1);
    ZKRectangleOffset2d(&rect, &side, &d, &mode, &out, &st);
    BSHeapFailAt(0);
    EXPECT_EQ(st, ZK_NO_MEMORY);
    EXPECT_EQ(out.pRecord, nullptr);
}

}  // namespace

namespace {

// Points along a typed curve, evaluated through its interchange record.
std::vector<tagGPosition2d> Samples(const GTypedCurve2d& tc, int n)
{
    // Stays empty when the conversion fails; otherwise n + 1 points come back, both ends included,
    // and n must be above 0 because it divides.
    std::vector<tagGPosition2d> out;
    ZDLbsp_curve* c = nullptr;
    long st = 0;
    ZKGTypedCurve2dToZDLbsp_curve(&tc, &c, &st);
    if (st != ZK_OK || c == nullptr)
        return out;
    // The curve is defined between these two knots, not over the whole knot array: order 4 with 5
    // poles has 9 knots and runs from knots[3] to knots[5].
    const double u0 = c->knots[c->order - 1], u1 = c->knots[c->numPoles];
    for (int i = 0; i <= n; ++i) {
        double p[3] = {0, 0, 0};
        long rc = 0;
        BSCurveEvalDerivs(c, u0 + (u1 - u0) * i / n, 0, p, &rc);
        out.push_back(P(p[0], p[1]));
    }
    long rc = 0;
    BSfreecv(&rc, c);
    return out;
}

double DistanceToEllipse(const GArc2d& e, const tagGPosition2d& p)
{
    // Takes the least distance to 20000 points around the full ellipse, whatever the arc's range.
    // Sampling can only overestimate: with half-axis 3 the points are at most about 0.00094 apart,
    // below the 1e-3 the caller allows.
    double best = 1e300;
    for (int i = 0; i < 20000; ++i)
        best = std::fmin(best, Dist(OnEllipse(e, kTwoPi * i / 20000), p));
    return best;
}

TEST_F(Offsets, EllipticArcOffsetComesBackAsABsplineAtTheDistance)
{
    const GArc2d arc{P(1.0, 0.0), V(3.0, 0.0), 0.5, 1, 0.2, 2.5};
    const tagGPosition2d side = P(1.0, 5.0);
    GTypedCurve2d tc{};
    long st = kDirty;
    ZKArcCEOffset2d(&arc, 0.4, &side, &tc, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(tc.type, GEOM_BSPCURVE2D);
    const auto points = Samples(tc, 24);
    ASSERT_FALSE(points.empty());
    for (const auto& p : points)
        EXPECT_NEAR(DistanceToEllipse(arc, p), 0.4, 1e-3) << p.x << ", " << p.y;
    // b refers into the record itself, so its three arrays must go first; once the record is
    // freed, their pointers can no longer be read.
    GBspCurve2d& b = *static_cast<GBspCurve2d*>(tc.pRecord);
    ZKFree(b.pPoles);
    ZKFree(b.pKnots);
    ZKFree(b.pWeights);
    ZKFree(tc.pRecord);
}

TEST_F(Offsets, RectangleThroughTheLibraryStaysAtTheDistance)
{
    const GRectangle2d rect{P(0, 0), V(2, 0), 0.5};
    const tagGPosition2d side = P(5, 5);
    const double d = 0.25;
    // Mode 0 gave a rectangle record in the table above; with 1 the result is a B-spline.
    const long mode = 1;
    GTypedCurve2d tc{};
    long st = kDirty;
    ZKRectangleOffset2d(&rect, &side, &d, &mode, &tc, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(tc.type, GEOM_BSPCURVE2D);
    for (const auto& p : Samples(tc, 40)) {
        // Distance from p to the rectangle [0, 2] x [0, 1].
        const double dx = std::fmax(0.0, std::fmax(-p.x, p.x - 2.0));
        const double dy = std::fmax(0.0, std::fmax(-p.y, p.y - 1.0));
        // A sharp corner at (2.25, 1.25) would be about 0.354 from the rectangle, so a sample
        // there would fail: the corners are expected to be rounded.
        EXPECT_NEAR(std::hypot(dx, dy), d, 1e-6) << p.x << ", " << p.y;
    }
    GBspCurve2d& b = *static_cast<GBspCurve2d*>(tc.pRecord);
    ZKFree(b.pPoles);
    ZKFree(b.pKnots);
    ZKFree(b.pWeights);
    ZKFree(tc.pRecord);
}

}  // namespace
