// Rectangles: constructors on known corners, the boundary walk by arc length, reversal and
// transform, and the guards of degenerate rectangles.
#include "planar_test_support.h"

using namespace planekit_test;

namespace {

// Drives the rectangle functions on small rectangles whose corners can be worked out by hand,
// often the 2 x 1 one from TwoByOne. Constructors, setters, reversal and transform are judged by
// the four corners in order, so the right outline walked from another corner or the other way
// round fails. A record is an anchor, a width vector and a ratio; the height lies left of the
// width for a positive ratio and right of it for a negative one. Refusals are judged by status
// and, for the edited records, by unchanged values.
void ExpectCorners(const GRectangle2d& r, const tagGPosition2d (&expected)[4], const char* why)
{
    tagGPosition2d c[4];
    long status = kDirty;
    ZKRectGetCorners2d(&r, c, &status);
    EXPECT_EQ(status, ZK_OK) << why;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(c[i], expected[i])) << why << ": corner " << i;
}

GRectangle2d TwoByOne()
{
    return GRectangle2d{P(0, 0), V(2, 0), 0.5};
}

}  // namespace

TEST(Rectangles, ConstructorsOnKnownCorners)
{
    GRectangle2d r{};
    long status = kDirty;
    const tagGPosition2d a = P(2, 0), b = P(0, 1);
    // The width runs from a to b in x, 0 - 2 = -2, and the ratio is height over signed width, 1 /
    // -2. A quarter left of (-2, 0), times -0.5, gives the height (0, 1), so corner b is reached.
    ZKRectByPtPt2d(&r, &a, &b, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(r.widthVector, V(-2, 0)));
    EXPECT_DOUBLE_EQ(r.heightWidthRatio, -0.5);
    tagGVector2d h{};
    ZKRectGetHeightVector2d(&r, &h, &status);
    EXPECT_TRUE(Near(h, V(0, 1)));

    const tagGPosition2d o = P(0, 0), q = P(3, 4);
    ZKRectByPtPtAngle2d(&r, &o, &q, 0.0, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(r.widthVector, V(3, 0)));
    EXPECT_NEAR(r.heightWidthRatio, 4.0 / 3.0, kEps);
    ExpectCorners(r, {P(0, 0), P(3, 0), P(3, 4), P(0, 4)}, "by two points and angle");

    // Three points with a rotated width: the third point lies on the far edge.
    const tagGPosition2d p0 = P(1, 1), p1 = P(1, 3), p2 = P(-2, 2);
    // The first two points give the width vector (0, 2). The third lies 3 to its left, which is
    // the height; where it lies along the width does not matter, so y = 2 still leads to corners
    // at y = 3 and y = 1.
    ZKRectBy3Pts2d(&p0, &p1, &p2, &r, &status);
    ASSERT_EQ(status, ZK_OK);
    ExpectCorners(r, {P(1, 1), P(1, 3), P(-2, 3), P(-2, 1)}, "by three points, width along y");

    // At a quarter turn the width direction is (0, 1), and the expected corners go up to (0, 2):
    // the minus sign of the width is dropped.
    ZKRectByPtWidthHeightAngle2d(&r, &o, -2.0, 1.0, kPi / 2, &status);
    ASSERT_EQ(status, ZK_OK);
    ExpectCorners(r, {P(0, 0), P(0, 2), P(-1, 2), P(-1, 0)}, "width, height and angle");
}

TEST(Rectangles, DegenerateInputIsRefused)
{
    GRectangle2d r = TwoByOne();
    const GRectangle2d before = r;
    long status = kDirty;
    const tagGPosition2d p = P(1, 1), same = P(1, 5);
    ZKRectByPtPt2d(&r, &p, &same, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG) << "no width";
    ZKRectBy3Pts2d(&p, &p, &same, &r, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG) << "three points with no width";
    ZKRectByPtPtAngle2d(&r, &p, &same, 0.0, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
    EXPECT_EQ(r.heightWidthRatio, before.heightWidthRatio) << "refusals leave the record";

    GRectangle2d flat{P(0, 0), V(0, 0), 1.0};
    ZKRectSetHeight2d(&flat, 3.0, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG) << "a rectangle without width takes no height";
    tagGVector2d h{};
    ZKRectGetHeightVector2d(&flat, &h, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
    GRectangle2d out{};
    ZKRectangleReverse2d(&flat, &out, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
    // Reversal makes the old height vector the new width, so a height of 0 would leave no width
    // either.
    GRectangle2d noHeight{P(0, 0), V(1, 0), 0.0};
    ZKRectangleReverse2d(&noHeight, &out, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG) << "reversal divides by the ratio";
    // The width is given as a length along the present direction, and a null width vector has
    // none; this is reported as ZK_SHORT_VECTOR, not ZK_INVALID_ARG.
    ZKRectSetWidth2d(&flat, 2.0, &status);
    EXPECT_EQ(status, ZK_SHORT_VECTOR);
    tagGUnitVector2d u{};
    ZKRectGetOrientation2d(&flat, &u, &status);
    EXPECT_EQ(status, ZK_SHORT_VECTOR);
}

struct RectWalkCase {
    // Distance walked along the boundary from the anchor, starting in the direction of the width
    // vector.
    double t;
    tagGPosition2d p;
    long status;
    const char* why;
};
void PrintTo(const RectWalkCase& c, std::ostream* os)
{
    *os << c.why;
}

class RectangleWalk : public ::testing::TestWithParam<RectWalkCase> {};

TEST_P(RectangleWalk, AlongTheBoundary)
{
    const GRectangle2d r = TwoByOne();
    const RectWalkCase& c = GetParam();
    tagGPosition2d p{};
    long status = kDirty;
    ZKRectangleGetPositionFromParameter2d(&r, c.t, &p, &status);
    EXPECT_EQ(status, c.status);
    if (c.status != ZK_OK)
        return;
    EXPECT_TRUE(Near(p, c.p));
    // Parameters 0 and 6 are the same point, so the way back is not unique there and only inner
    // parameters are tried.
    if (c.t > 0.0 && c.t < 6.0) {
        double back = -1;
        ZKRectangleGetParameterFromPosition2d(&r, &p, &back, &status);
        EXPECT_EQ(status, ZK_OK);
        EXPECT_NEAR(back, c.t, 1e-9);
    }
}

// The corners after the anchor lie at 2, 3 and 5. So 2.5 is the full width and 0.5 up, (2, 0.5),
// and 5.75 is 0.75 down from (0, 1), that is (0, 0.25).
INSTANTIATE_TEST_SUITE_P(Table, RectangleWalk,
                         ::testing::Values(RectWalkCase{0.0, P(0, 0), ZK_OK, "anchor"},
                                           RectWalkCase{1.0, P(1, 0), ZK_OK, "first edge"},
                                           RectWalkCase{2.5, P(2, 0.5), ZK_OK, "second edge"},
                                           RectWalkCase{3.0, P(2, 1), ZK_OK, "third corner"},
                                           RectWalkCase{3.5, P(1.5, 1), ZK_OK, "third edge"},
                                           RectWalkCase{5.0, P(0, 1), ZK_OK, "last corner"},
                                           RectWalkCase{5.75, P(0, 0.25), ZK_OK, "last edge"},
                                           RectWalkCase{6.0, P(0, 0), ZK_OK, "the perimeter is the anchor again"},
                                           RectWalkCase{6.1, P(0, 0), ZK_INVALID_ARG, "beyond"},
                                           RectWalkCase{-0.1, P(0, 0), ZK_INVALID_ARG, "before"}),
                         Why<RectWalkCase>);

TEST(Rectangles, MeasuresBoxAndOutsidePoint)
{
    const GRectangle2d r = TwoByOne();
    double start = -1, end = -1, tol = 0;
    long status = kDirty;
    ZKRectangleGetParameterRange2d(&r, &start, &end, &status);
    EXPECT_EQ(start, 0.0);
    EXPECT_NEAR(end, 6.0, kEps);
    ZKRectangleGetKnotTolerance2d(&r, &tol, &status);
    EXPECT_DOUBLE_EQ(tol, GetDistanceTolerance() / 6.0);
    const tagGPosition2d outside = P(5, 5);
    double t = -1;
    // The parameter expected for this far point is the end of the range, 6, so a returned
    // parameter alone does not prove that a point lies on the boundary.
    ZKRectangleGetParameterFromPosition2d(&r, &outside, &t, &status);
    EXPECT_NEAR(t, 6.0, kEps) << "outside every edge's span";
    tagGBox2d box{};
    // The negative ratio takes the height down to y = -1, so the anchor is the upper left corner
    // and the box cannot use it as its low point.
    const GRectangle2d below{P(0, 0), V(2, 0), -0.5};
    ZKRectangleRangeBox2d(&below, &box, &status);
    EXPECT_TRUE(Near(box.low, P(0, -1)));
    EXPECT_TRUE(Near(box.high, P(2, 0)));
}

TEST(Rectangles, ReverseTwiceAndReflect)
{
    const GRectangle2d r = TwoByOne();
    GRectangle2d once{}, twice{};
    long status = kDirty;
    // The anchor stays and the height vector (0, 1) becomes the width. The old width (2, 0) now
    // lies on its right, so the ratio is -2; a second reversal gives -1 / -2 = 0.5 again.
    ZKRectangleReverse2d(&r, &once, &status);
    ASSERT_EQ(status, ZK_OK);
    ExpectCorners(once, {P(0, 0), P(0, 1), P(2, 1), P(2, 0)}, "reversed runs the other way");
    ZKRectangleReverse2d(&once, &twice, &status);
    EXPECT_TRUE(Near(twice.widthVector, r.widthVector));
    EXPECT_NEAR(twice.heightWidthRatio, r.heightWidthRatio, kEps);

    const tagGTransf2d mirror = ReflectTransf2d(U(1, 0));
    GRectangle2d m{};
    // The mirror maps (x, y) to (x, -y) and leaves the width vector alone. The height flips to the
    // other side, which the record can express only by a negative ratio.
    ZKRectangleTransform2d(&r, &mirror, &m, &status);
    EXPECT_DOUBLE_EQ(m.heightWidthRatio, -0.5);
    ExpectCorners(m, {P(0, 0), P(2, 0), P(2, -1), P(0, -1)}, "mirrored corners stay on the mapped side");
}

TEST(Rectangles, ValidityAndEdits)
{
    GRectangle2d r = TwoByOne();
    long valid = -1, status = kDirty;
    ZKRectangleValid2d(&r, &valid, &status);
    EXPECT_EQ(valid, 1);
    GRectangle2d flat{P(0, 0), V(1, 0), 0.0};
    ZKRectangleValid2d(&flat, &valid, &status);
    EXPECT_EQ(valid, 0);
    // The edits build on each other. The ratio 0.5 is kept here, then a height of 2 over the width
    // length 4 gives +0.5 although the width vector points left.
    ZKRectSetWidth2d(&r, -4.0, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(r.widthVector, V(-4, 0)));
    ZKRectSetHeight2d(&r, 2.0, &status);
    EXPECT_DOUBLE_EQ(r.heightWidthRatio, 0.5);
    // The angle is absolute, not added to the present direction: (-4, 0) turned a quarter further
    // would be (0, -4), not (0, 4).
    ZKRectSetRotAngle2d(&r, kPi / 2, &status);
    EXPECT_TRUE(Near(r.widthVector, V(0, 4)));
    double height = 0;
    ZKRectGetHeight2d(&r, &height, &status);
    EXPECT_NEAR(height, 2.0, kEps);
}

TEST(Rectangles, SettersMoveTurnAndResizeAsTheirCornersShow)
{
    // From the 2 x 1 rectangle at the origin, corners (0,0), (2,0), (2,1), (0,1).
    struct Case {
        // Lambdas without captures convert to this plain function pointer, so each one must set up
        // its own arguments.
        void (*apply)(GRectangle2d*, long*);
        tagGPosition2d corners[4];
        const char* why;
    } cases[] = {
        {[](GRectangle2d* r, long* st) {
             const tagGPosition2d o = P(5, 5);
             ZKRectSetOrigin2d(r, &o, st);
         },
         {P(5, 5), P(7, 5), P(7, 6), P(5, 6)},
         "a new origin moves the whole rectangle"},
        {[](GRectangle2d* r, long* st) {
             const tagGVector2d w = V(0, 3);
             ZKRectSetWidthVector2d(r, &w, st);
         },
         {P(0, 0), P(0, 3), P(-1.5, 3), P(-1.5, 0)},
         "a new width vector turns it; the ratio keeps the height half the width"},
        {[](GRectangle2d* r, long* st) { ZKRectSetWidth2d(r, 4.0, st); },
         {P(0, 0), P(4, 0), P(4, 2), P(0, 2)},
         "a wider rectangle grows in height too"},
        {[](GRectangle2d* r, long* st) { ZKRectSetWidth2d(r, -1.0, st); },
         {P(0, 0), P(-1, 0), P(-1, -0.5), P(0, -0.5)},
         "a negative width reverses the width vector"},
        {[](GRectangle2d* r, long* st) { ZKRectSetHeight2d(r, 3.0, st); },
         {P(0, 0), P(2, 0), P(2, 3), P(0, 3)},
         "a new height leaves the width"},
        {[](GRectangle2d* r, long* st) { ZKRectSetHeight2d(r, -1.0, st); },
         {P(0, 0), P(2, 0), P(2, -1), P(0, -1)},
         "a negative height puts it on the right of the width vector"},
        {[](GRectangle2d* r, long* st) {
             const tagGUnitVector2d u = U(0, 1);
             ZKRectSetOrientation2d(r, &u, st);
         },
         {P(0, 0), P(0, 2), P(-1, 2), P(-1, 0)},
         "a new orientation keeps width and height"},
        {[](GRectangle2d* r, long* st) { ZKRectSetRotAngle2d(r, kPi, st); },
         {P(0, 0), P(-2, 0), P(-2, -1), P(0, -1)},
         "a half turn about the anchor"},
    };
    for (const Case& k : cases) {
        // A fresh rectangle for each case keeps one setter's result from feeding the next.
        GRectangle2d r = TwoByOne();
        long status = kDirty;
        k.apply(&r, &status);
        EXPECT_EQ(status, ZK_OK) << k.why;
        ExpectCorners(r, k.corners, k.why);
    }

    // Refusals leave the rectangle as it was.
    struct Refusal {
        void (*apply)(GRectangle2d*, long*);
        GRectangle2d start;
        long want;
        const char* why;
    } refusals[] = {
        {[](GRectangle2d* r, long* st) {
             const tagGVector2d w = V(1e-9, 0);
             ZKRectSetWidthVector2d(r, &w, st);
         },
         TwoByOne(), ZK_INVALID_ARG, "a width vector shorter than the distance tolerance"},
        {[](GRectangle2d* r, long* st) { ZKRectSetWidth2d(r, 1e-9, st); }, TwoByOne(), ZK_INVALID_ARG,
         "a width below the distance tolerance"},
        {[](GRectangle2d* r, long* st) { ZKRectSetWidth2d(r, 3.0, st); }, GRectangle2d{P(1, 1), V(0, 0), 0.5},
         ZK_SHORT_VECTOR, "no width direction to keep"},
    };
    for (const Refusal& k : refusals) {
        GRectangle2d r = k.start;
        long status = kDirty;
        k.apply(&r, &status);
        EXPECT_EQ(status, k.want) << k.why;
        EXPECT_TRUE(Near(r.widthVector, k.start.widthVector)) << k.why;
        EXPECT_EQ(r.heightWidthRatio, k.start.heightWidthRatio) << k.why;
    }
}
