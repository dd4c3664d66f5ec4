// Planar ellipses: parameter and position conversions, guarded setters, extremes and range
// boxes (rotated circles included), transforms and the reduction of huge parameters.
#include "planar_test_support.h"

using namespace planekit_test;

namespace {

GEllipse2d Flat()
{
    return GEllipse2d{P(1, 2), V(4, 0), 0.5, 1};
}

}  // namespace

struct ParamCase {
    GEllipse2d e;
    double t;
    const char* why;
};
// GoogleTest finds this overload through the namespace of ParamCase, so the two have to stay in
// the same one. A failure then shows the reason in place of raw bytes.
void PrintTo(const ParamCase& c, std::ostream* os)
{
    *os << c.why;
}

class EllipseParameter : public ::testing::TestWithParam<ParamCase> {};

TEST_P(EllipseParameter, PositionAndBack)
{
    const ParamCase& c = GetParam();
    tagGPosition2d p{};
    long status = kDirty;
    ZKEllipseGetPositionFromParameter2d(&c.e, c.t, &p, &status);
    EXPECT_EQ(status, ZK_OK);
    // The expected point comes from the test helper's formula and not from the library, so an
    // error that cancels out between the two conversions is still caught.
    EXPECT_TRUE(Near(p, OnEllipse(c.e, c.t)));
    // Seeded with -1, which is below every parameter in the table.
    double t = -1;
    ZKEllipseGetParameterFromPosition2d(&c.e, &p, &t, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_NEAR(t, c.t, 1e-9);
}

// The last argument names each instance, and GoogleTest needs those names to be unique within the
// suite. As a worked row, Flat at 1.5 pi is the centre minus the minor axis, (1, 2) - (0, 2) = (1,
// 0), and must come back as 1.5 pi and not as -pi / 2.
INSTANTIATE_TEST_SUITE_P(
    Table, EllipseParameter,
    ::testing::Values(ParamCase{Flat(), 0.0, "major end"}, ParamCase{Flat(), kPi, "opposite major end"},
                      ParamCase{Flat(), 1.5 * kPi, "minus the minor axis"},
                      ParamCase{Flat(), 1.0, "inside the first quadrant"},
                      ParamCase{GEllipse2d{P(0, 0), V(1, 1), 0.3, 0}, 4.0, "rotated clockwise ellipse"},
                      ParamCase{GEllipse2d{P(0, 0), V(0, 2), 1.0, 1}, 2.5, "circle with its axis along y"}),
    Why<ParamCase>);

TEST(Ellipses, ParameterOfTheCentre)
{
    GEllipse2d e = Flat();
    double t = -1;
    long status = kDirty;
    ZKEllipseGetParameterFromPosition2d(&e, &e.center, &t, &status);
    // The centre has no direction of its own. On this ellipse the answer is an end of the minor
    // axis, 2 away, where the ends of the major axis are 4 away. On a circle all points are
    // equally far and the answer is 0.
    EXPECT_DOUBLE_EQ(t, kPi / 2);
    e.minorMajorRatio = 1.0;
    ZKEllipseGetParameterFromPosition2d(&e, &e.center, &t, &status);
    EXPECT_EQ(t, 0.0);
    // An axis of no length gives no direction to measure a parameter from.
    GEllipse2d null{P(0, 0), V(0, 0), 1.0, 1};
    const tagGPosition2d p = P(1, 1);
    ZKEllipseGetParameterFromPosition2d(&null, &p, &t, &status);
    EXPECT_EQ(status, ZK_SHORT_VECTOR);
}

TEST(Ellipses, RatiosClampAndHugeParametersEnd)
{
    const GEllipse2d e = Flat();
    double t = 0, ratio = 0;
    long status = kDirty;
    // A ratio is the share of a full turn: 0.25 * 2 pi = pi / 2. Ratios above 1 are clamped, so 7
    // gives the full turn and not seven of them.
    ZKEllipseGetParameterFromRatio2d(&e, 0.25, &t, &status);
    EXPECT_NEAR(t, kPi / 2, 1e-12);
    ZKEllipseGetParameterFromRatio2d(&e, 7.0, &t, &status);
    EXPECT_DOUBLE_EQ(t, kTwoPi);
    // A full turn stays 1 and is not folded back to 0. A negative parameter is moved up by a turn:
    // -pi / 2 becomes 1.5 pi, which is 0.75.
    ZKEllipseGetRatioFromParameter2d(&e, kTwoPi, &ratio, &status);
    EXPECT_DOUBLE_EQ(ratio, 1.0);
    ZKEllipseGetRatioFromParameter2d(&e, -kPi / 2, &ratio, &status);
    EXPECT_NEAR(ratio, 0.75, 1e-12);
    // Near 5e17 neighbouring doubles are 64 apart, so taking off one turn of about 6.28 changes
    // nothing and a loop of such steps would not end. The exact ratio means little at this size;
    // the call only has to return with a value from 0 to 1.
    for (double huge : {1e30, -1e30, 1e300, 5e17}) {
        ZKEllipseGetRatioFromParameter2d(&e, huge, &ratio, &status);
        EXPECT_EQ(status, ZK_OK) << huge;
        EXPECT_GE(ratio, 0.0) << huge;
        EXPECT_LE(ratio, 1.0) << huge;
    }
}

TEST(Ellipses, SettersKeepTheMinorRadius)
{
    GEllipse2d e = Flat();
    long status = kDirty;
    const tagGVector2d axis = V(0, 8);
    ZKEllipseSetMajorAxis2d(&e, &axis, &status);
    EXPECT_EQ(status, ZK_OK);
    // The new axis is 8 long and the minor radius stays 2, so the ratio has to drop from 0.5 to
    // 0.25.
    EXPECT_NEAR(e.minorMajorRatio * 8.0, 2.0, kEps);
    const tagGVector2d tiny = V(1e-9, 0);
    ZKEllipseSetMajorAxis2d(&e, &tiny, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
    // A minor radius of zero is raised to the distance tolerance and not refused.
    ZKEllipseSetMinorRadius2d(&e, 0.0, &status);
    double b = 0;
    ZKEllipseGetMinorRadius2d(&e, &b, &status);
    EXPECT_NEAR(b, GetDistanceTolerance(), 1e-15);
    // With a major axis of length 1 the ratio is also the minor radius, here half the tolerance.
    GEllipse2d thin{P(0, 0), V(1, 0), 0.5 * GetDistanceTolerance(), 1};
    ZKEllipseSetMajorAxis2d(&thin, &axis, &status);
    EXPECT_EQ(status, ZK_NO_SOLUTION) << "a minor radius below the tolerance";
    ZKEllipseSetMajorRadius2d(&e, 2.0, &status);
    EXPECT_EQ(status, ZK_OK);
    // Only the length changes. The direction is still that of (0, 8), which also shows that the
    // refused tiny axis along x left the ellipse as it was.
    EXPECT_TRUE(Near(e.majorAxis, V(0, 2)));
    // A value outside 0 and 1 is neither refused nor stored as it is.
    ZKEllipseSetOrientation2d(&e, 7, &status);
    EXPECT_EQ(e.orientation, 1);
}

TEST(Ellipses, Constructors)
{
    GEllipse2d e{};
    long status = kDirty;
    const tagGPosition2d c = P(0, 0);
    // The two lengths are full axes and not radii: 4 gives a major axis vector of length 2, and 2
    // / 4 gives the ratio.
    ZKEllipseByCtrMajMinRot2d(&c, 4.0, 2.0, 0.0, &e, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(e.orientation, 0) << "rotation 0 gives orientation 0";
    EXPECT_TRUE(Near(e.majorAxis, V(2, 0)));
    EXPECT_NEAR(e.minorMajorRatio, 0.5, kEps);
    ZKEllipseByCtrMajMinRot2d(&c, 4.0, 2.0, kPi / 2, &e, &status);
    EXPECT_TRUE(Near(e.majorAxis, V(0, 2)));
    EXPECT_EQ(e.orientation, 1);
    ZKEllipseByCtrMajMinRot2d(&c, 0.0, 2.0, 0.0, &e, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);

    // The centre is the midpoint of the first two points and the axis runs from it to the first
    // one, hence (-3, 0). The third point lies 1 from the centre, so the ratio is 1 / 3.
    const tagGPosition2d a1 = P(-3, 0), a2 = P(3, 0), m = P(0, 1);
    ZKEllipseByMajMin2d(&a1, &a2, &m, &e, &status);
    EXPECT_TRUE(Near(e.majorAxis, V(-3, 0)));
    EXPECT_NEAR(e.minorMajorRatio, 1.0 / 3.0, kEps);

    const tagGPosition2d majorEnd = P(0, 0);
    ZKEllipseByCtrMajMin2d(&c, &majorEnd, &m, &e, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG) << "a major axis of no length";

    const tagGVector2d axis = V(2, 0);
    // A ratio of 0 is raised until the minor radius reaches the tolerance, which is why the check
    // multiplies it by the axis length 2. The orientation 3 ends up as 1.
    ZKEllipseByCtrMajRatOr2d(&e, P(1, 1), &axis, 0.0, 3, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_NEAR(e.minorMajorRatio * 2.0, GetDistanceTolerance(), 1e-15);
    EXPECT_EQ(e.orientation, 1);
}

TEST(Ellipses, ExtremesAlongADirection)
{
    const GEllipse2d axisAligned = Flat();
    tagGPosition2d pts[4];
    double params[4];
    long status = kDirty;
    const tagGVector2d x = V(1, 0);
    ZKEllipseVecPtPar2d(&axisAligned, &x, pts, params, &status);
    EXPECT_EQ(status, ZK_OK);
    // Exact comparison is intended: when the direction runs along an axis the parameters are
    // expected as constants and not as the result of a calculation.
    EXPECT_EQ(params[0], kPi / 2) << "the orthogonal shortcut";
    EXPECT_EQ(params[2], 0.0);

    const GEllipse2d tilted{P(0, 0), V(3, 3), 0.4, 1};
    const tagGVector2d d = V(1, 0.3);
    ZKEllipseVecPtPar2d(&tilted, &d, pts, params, &status);
    ASSERT_EQ(status, ZK_OK);
    // Along d the extremes bound every sampled point.
    const double len = std::hypot(1.0, 0.3);
    // Brute-force reference: the curve is projected on d at 3600 points. A sample misses the true
    // extreme by at most about 2e-6 here, well inside the 1e-5 allowed below.
    double lo = 1e30, hi = -1e30;
    for (int i = 0; i < 3600; ++i) {
        const tagGPosition2d q = OnEllipse(tilted, kTwoPi * i / 3600.0);
        const double s = (q.x * 1.0 + q.y * 0.3) / len;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    // Entries 2 and 3 are the extremes along the direction. Their projections are divided by the
    // length because d is not a unit vector. Which of the two is the high one is left open, hence
    // the max and min.
    const double s2 = (pts[2].x + pts[2].y * 0.3) / len;
    const double s3 = (pts[3].x + pts[3].y * 0.3) / len;
    EXPECT_NEAR(std::max(s2, s3), hi, 1e-5);
    EXPECT_NEAR(std::min(s2, s3), lo, 1e-5);
    const tagGVector2d zero = V(0, 0);
    ZKEllipseVecPtPar2d(&tilted, &zero, pts, params, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
}

struct BoxCase {
    GEllipse2d e;
    const char* why;
};
void PrintTo(const BoxCase& c, std::ostream* os)
{
    *os << c.why;
}

class EllipseBox : public ::testing::TestWithParam<BoxCase> {};

// The box is held to sampled points from both sides, so one that is too large fails just as one
// that cuts the curve does.
TEST_P(EllipseBox, BoundsTheCurveTightly)
{
    const BoxCase& c = GetParam();
    tagGBox2d box{};
    long status = kDirty;
    ZKEllipseRangeBox2d(&c.e, &box, &status);
    ASSERT_EQ(status, ZK_OK);
    double lx = 1e30, ly = 1e30, hx = -1e30, hy = -1e30;
    for (int i = 0; i < 7200; ++i) {
        const tagGPosition2d q = OnEllipse(c.e, kTwoPi * i / 7200.0);
        lx = std::min(lx, q.x), ly = std::min(ly, q.y), hx = std::max(hx, q.x), hy = std::max(hy, q.y);
    }
    EXPECT_NEAR(box.low.x, lx, 1e-5);
    EXPECT_NEAR(box.low.y, ly, 1e-5);
    EXPECT_NEAR(box.high.x, hx, 1e-5);
    EXPECT_NEAR(box.high.y, hy, 1e-5);
}

// The diagonal circle shows why the axis alone is not enough: (1, -1) means a radius of about
// 1.414, so the box starts at x = -1 - 1.414 = -2.414, while the axis components would give -2.
INSTANTIATE_TEST_SUITE_P(
    Table, EllipseBox,
    ::testing::Values(BoxCase{GEllipse2d{P(1, 1), V(2, 0), 1.0, 1}, "circle along x"},
                      BoxCase{GEllipse2d{P(1, 1), V(0, 2), 1.0, 1}, "circle with its axis along y"},
                      BoxCase{GEllipse2d{P(-1, 3), V(1, -1), 1.0, 0}, "circle with a diagonal axis"},
                      BoxCase{GEllipse2d{P(0, 0), V(3, 1), 0.3, 1}, "tilted ellipse"}),
    Why<BoxCase>);

TEST(Ellipses, TransformReflectsAndKeepsCircleAxis)
{
    const GEllipse2d circle{P(1, 0), V(2, 0), 1.0, 1};
    // A quarter turn takes the centre from (1, 0) to (0, 1). The axis would become (0, 2) but
    // stays (2, 0), which describes the same circle.
    const tagGTransf2d rotate = RotateTransf2d(kPi / 2);
    GEllipse2d out{};
    long status = kDirty;
    ZKEllipseTransform2d(&circle, &rotate, &out, &status);
    EXPECT_TRUE(Near(out.center, P(0, 1)));
    EXPECT_TRUE(Near(out.majorAxis, V(2, 0))) << "a rotated circle keeps its axis direction";
    EXPECT_EQ(out.orientation, 1);
    // A mirror image runs the other way round, so the orientation flips from 1 to 0, just as it
    // does for a reversal.
    const tagGTransf2d mirror = ReflectTransf2d(U(1, 0));
    ZKEllipseTransform2d(&circle, &mirror, &out, &status);
    EXPECT_EQ(out.orientation, 0);
    GEllipse2d reversed{};
    ZKEllipseReverse2d(&circle, &reversed, &status);
    EXPECT_EQ(reversed.orientation, 0);
}

TEST(Ellipses, Validity)
{
    struct Case {
        GEllipse2d e;
        long valid;
        const char* why;
    } cases[] = {{Flat(), 1, "ordinary"},
                 {GEllipse2d{P(0, 0), V(0, 0), 0.5, 1}, 0, "null axis"},
                 {GEllipse2d{P(0, 0), V(1, 0), 0.5, 2}, 0, "orientation out of range"},
                 {GEllipse2d{P(0, 0), V(1, 0), 1e-12, 1}, 0, "ratio below the relative tolerance"}};
    for (const Case& c : cases) {
        // Validity and status are separate answers: asking about a bad ellipse is still a
        // successful call, with valid set to 0. The seed -1 is neither answer.
        long valid = -1, status = kDirty;
        ZKEllipseValid2d(&c.e, &valid, &status);
        EXPECT_EQ(status, ZK_OK) << c.why;
        EXPECT_EQ(valid, c.valid) << c.why;
    }
}

TEST(Ellipses, CircleThroughThreePoints)
{
    // Points on the circle of radius 5 about (1, 2), at angles a, b, c.
    const auto on = [](double a) { return P(1 + 5 * std::cos(a), 2 + 5 * std::sin(a)); };
    struct Case {
        double a, b, c;
        unsigned char orientation;
        const char* why;
    } cases[] = {
        {0.1, 1.4, 3.0, 1, "counter-clockwise"},
        {3.0, 1.4, 0.1, 0, "clockwise"},
        {-2.0, 2.5, 4.0, 1, "far apart, counter-clockwise"},
    };
    for (const Case& k : cases) {
        const tagGPosition2d p1 = on(k.a), p2 = on(k.b), p3 = on(k.c);
        GEllipse2d e{};
        long status = kDirty;
        // The order of the points decides the orientation. In the last row the angles rise from -2
        // to 4, a sweep of 6 that is just under a full turn, so it still counts as
        // counter-clockwise.
        ZKEllipseBy3Pt2d(&p1, &p2, &p3, &e, &status);
        ASSERT_EQ(status, ZK_OK) << k.why;
        EXPECT_TRUE(Near(e.center, P(1, 2), 1e-9)) << k.why;
        EXPECT_TRUE(Near(e.majorAxis, V(5, 0), 1e-9)) << k.why << ": the radius along +x";
        EXPECT_EQ(e.minorMajorRatio, 1.0) << k.why;
        EXPECT_EQ(e.orientation, k.orientation) << k.why;
    }
    // All three lie on the line y = x.
    const tagGPosition2d a = P(0, 0), b = P(1, 1), c = P(3, 3);
    GEllipse2d e{};
    long status = kDirty;
    ZKEllipseBy3Pt2d(&a, &b, &c, &e, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG) << "collinear points have no circle";
}

TEST(Ellipses, ArcOnAnEllipseFromTwoOfItsPoints)
{
    const GEllipse2d e{P(1, 2), V(3, 4), 0.5, 1};  // turned, a = 5, b = 2.5
    struct Case {
        double start, end;
        const char* why;
    } cases[] = {
        {0.3, 2.0, "within one turn"},
        {5.0, 1.0, "over the seam: no seam rule, the parameters as they are"},
        {0.0, kPi, "from the major axis to its other end"},
    };
    // The points are made from known parameters, so the expected angles are known in advance. In
    // the second row the end is less than the start, and the arc must keep 5 and 1 without adding
    // a turn.
    for (const Case& k : cases) {
        tagGPosition2d s{}, t{};
        long status = kDirty;
        ZKEllipseGetPositionFromParameter2d(&e, k.start, &s, &status);
        ZKEllipseGetPositionFromParameter2d(&e, k.end, &t, &status);
        GArc2d arc{};
        ZKArcByEllStEnd2d(&e, &s, &t, &arc, &status);
        ASSERT_EQ(status, ZK_OK) << k.why;
        EXPECT_TRUE(Near(arc.center, e.center)) << k.why;
        EXPECT_TRUE(Near(arc.majorAxis, e.majorAxis)) << k.why;
        // The ratio and orientation are expected to be taken over unchanged, so they are compared
        // exactly; the angles are recovered from positions and need a tolerance.
        EXPECT_EQ(arc.minorMajorRatio, e.minorMajorRatio) << k.why;
        EXPECT_EQ(arc.orientation, e.orientation) << k.why;
        EXPECT_NEAR(arc.startAngle, k.start, 1e-12) << k.why;
        EXPECT_NEAR(arc.endAngle, k.end, 1e-12) << k.why;
        // Reading the positions back through the arc checks that its angles are measured as on the
        // ellipse, from the turned major axis and not from x.
        tagGPosition2d back{};
        ZKArcGetPositionFromParameter2d(&arc, arc.startAngle, &back, &status);
        EXPECT_TRUE(Near(back, s, 1e-9)) << k.why << ": the arc starts at the start point";
        ZKArcGetPositionFromParameter2d(&arc, arc.endAngle, &back, &status);
        EXPECT_TRUE(Near(back, t, 1e-9)) << k.why << ": and ends at the end point";
    }
}
