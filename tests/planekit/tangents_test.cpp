// Tangents and normals of typed curves: closed forms against the record's definition, B-spline
// tangents against the curve's own chords, the undefined tangent, extension and points with a
// given tangent direction.
#include "planar_test_support.h"

#include <cstring>
#include <vector>

#include "heap_fixture.h"

using namespace planekit_test;

namespace {

// The expected vectors have unit length and the normal points to the centre in every case listed.
// Reversing the orientation therefore turns the tangent round but leaves the normal as it is.
struct Case {
    GEllipse2d circle;
    double t;
    tagGVector2d tangent;
    tagGVector2d normal;
    const char* why;
};
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.why;
}

class CircleTangents : public ::testing::TestWithParam<Case> {};

TEST_P(CircleTangents, AnswerByTheOrientation)
{
    const Case& c = GetParam();
    // The parameter is const while a typed curve holds a plain void pointer to its record, so the
    // test works on a copy.
    GEllipse2d e = c.circle;
    GTypedCurve2d tc{&e, GEOM_ELLIPSE2D};
    tagGVector2d t{}, n{};
    long st = kDirty;
    ZKTCvTanVec2d(&tc, c.t, &t, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(t, c.tangent));
    ZKTCvNorVec2d(&tc, c.t, &n, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(n, c.normal));
    // The arc of the same circle answers the same inside its angles.
    GArc2d arc{e.center,
               e.majorAxis,
               e.minorMajorRatio,
               e.orientation,
               e.orientation ? 0.0 : kTwoPi,
               e.orientation ? kTwoPi : 0.0};
    // A clockwise arc runs from two pi down to 0 and a counter clockwise one from 0 up to two pi.
    // Either way the sweep agrees with the orientation and contains c.t.
    GTypedCurve2d ta{&arc, GEOM_ARC2D};
    ZKTCvTanVec2d(&ta, c.t, &t, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(t, c.tangent));
}

// At t = 0 the tangent runs along the minor axis, a quarter turn from the major one in the sense
// of the orientation. For major axis (0, 2) and ratio 0.5, counter clockwise, that axis is (-1,
// 0), already of unit length.
INSTANTIATE_TEST_SUITE_P(
    UnitCircle, CircleTangents,
    ::testing::Values(Case{{P(0, 0), V(1, 0), 1.0, 1}, 0.0, V(0, 1), V(-1, 0), "counter clockwise at 0"},
                      Case{{P(0, 0), V(1, 0), 1.0, 0}, 0.0, V(0, -1), V(-1, 0), "clockwise at 0"},
                      Case{{P(0, 0), V(1, 0), 1.0, 1}, kPi / 2, V(-1, 0), V(0, -1), "counter clockwise at a quarter"},
                      Case{{P(0, 0), V(0, 2), 0.5, 1}, 0.0, V(-1, 0), V(0, -1), "ellipse along y at 0"}),
    [](const ::testing::TestParamInfo<Case>& i) { return Why(i); });

TEST(Tangents, BsplineTangentFollowsTheCurve)
{
    std::vector<tagGPosition2d> poles{P(0, 0), P(1, 2), P(3, 3), P(5, 0), P(6, 1)};
    GBspCurve2d bsp{};
    long st = kDirty;
    tagGPosition2d* p = poles.data();
    ZKGBspCurveByOrPoKnWeMem2d(&bsp, 4, 5, &p, 0, nullptr, nullptr, 0, &st);
    ASSERT_EQ(st, ZK_OK);
    GTypedCurve2d tc{&bsp, GEOM_BSPCURVE2D};
    // With order 4 and five poles the domain runs from knot order - 1 = 3 to knot numPoles = 5.
    // The knots outside that range only support the end spans.
    const double u0 = bsp.pKnots[3], u1 = bsp.pKnots[5];
    for (double f : {0.0, 0.3, 0.5, 0.9, 1.0}) {
        const double u = u0 + f * (u1 - u0);
        tagGVector2d t{};
        ZKTCvTanVec2d(&tc, u, &t, &st);
        ASSERT_EQ(st, ZK_OK);
        // The expected direction is a chord across two nearby points, scaled to unit length. At f
        // = 0 and f = 1 the clamps below keep both points inside the domain, which makes the chord
        // one-sided and less exact. The tolerance of 1e-5 leaves room for that.
        const double h = 1e-6 * (u1 - u0);
        tagGPosition2d a{}, b{};
        ZKGBspCurveGetPositionFromParameter2d(&bsp, std::max(u0, u - h), &a, &st);
        ZKGBspCurveGetPositionFromParameter2d(&bsp, std::min(u1, u + h), &b, &st);
        const double l = Dist(a, b);
        EXPECT_TRUE(Near(t, V((b.x - a.x) / l, (b.y - a.y) / l), 1e-5)) << "f " << f;
    }
    tagGVector2d t{};
    ZKTCvTanVec2d(&tc, u1 + 1.0, &t, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "beyond the domain";
    ZKGBspCurveFreeMem2d(&bsp, &st);
}

TEST(Tangents, UndefinedAndRefused)
{
    // A line string whose second segment has no length.
    std::vector<tagGPosition2d> pts{P(0, 0), P(1, 0), P(1, 0), P(1, 1)};
    GLineString2d ls{pts.data(), 4, FORM_OPEN, PLANAR};
    GTypedCurve2d tc{&ls, GEOM_LINESTRING2D};
    tagGVector2d t{};
    long st = kDirty;
    // The parameter is measured as length: the first segment covers 0 to 1, the second covers
    // nothing and the third covers 1 to 2. So 1.001 has to skip the empty segment and answer with
    // the upward one.
    ZKTCvTanVec2d(&tc, 1.0 + 1e-3, &t, &st);
    EXPECT_EQ(st, ZK_OK) << "the third segment";
    EXPECT_TRUE(Near(t, V(0, 1)));
    std::vector<tagGPosition2d> stuck{P(0, 0), P(0, 0)};
    GLineString2d dead{stuck.data(), 2, FORM_OPEN, DEGENERATE};
    GTypedCurve2d td{&dead, GEOM_LINESTRING2D};
    ZKTCvTanVec2d(&td, 0.0, &t, &st);
    EXPECT_EQ(st, ZK_NO_TANGENT);
    // A parameter just past the end within the tolerance takes the last segment.
    ZKTCvTanVec2d(&tc, 2.0 + 1e-12, &t, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(t, V(0, 1)));

    // The sides are 2 and 2 * 0.5 = 1 long, so 2.5 lies halfway up the second side and the tangent
    // is (0, 1). A rectangle gives a tangent but neither a normal nor the extended form.
    GRectangle2d r{P(0, 0), V(2, 0), 0.5};
    GTypedCurve2d tr{&r, GEOM_RECTANGLE2D};
    ZKTCvTanVec2d(&tr, 2.5, &t, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(t, V(0, 1)));
    ZKTCvNorVec2d(&tr, 2.5, &t, &st);
    EXPECT_EQ(st, ZK_NOT_AVAILABLE);
    ZKTCTanVecEx2d(&tr, 2.5, 1, &t, &st);
    EXPECT_EQ(st, ZK_NOT_AVAILABLE);
    GTypedCurve2d unknown{&r, 77};
    ZKTCvTanVec2d(&unknown, 0.0, &t, &st);
    EXPECT_EQ(st, ZK_NOT_AVAILABLE);
}

TEST(Tangents, ExtensionReachesBeyondTheEnds)
{
    GArc2d arc{P(0, 0), V(1, 0), 1.0, 1, 0.0, kPi / 2};
    GTypedCurve2d ta{&arc, GEOM_ARC2D};
    tagGVector2d t{};
    long st = kDirty;
    ZKTCvTanVec2d(&ta, kPi, &t, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    // The argument after the parameter permits extension. The arc ends at a quarter turn, but with
    // 1 the full circle answers: at pi the tangent is (0, -1) and the normal (1, 0). With 0, as
    // for the line below, a parameter outside the range is refused.
    ZKTCTanVecEx2d(&ta, kPi, 1, &t, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(t, V(0, -1)));
    ZKTCNorVecEx2d(&ta, kPi, 1, &t, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(t, V(1, 0)));
    GLine2d line{P(0, 0), U(1, 0), 0.0, 1.0};
    GTypedCurve2d tl{&line, GEOM_LINE2D};
    ZKTCTanVecEx2d(&tl, 50.0, 0, &t, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKTCTanVecEx2d(&tl, 50.0, 1, &t, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(t, V(1, 0)));
}

TEST(Tangents, PointWithAGivenTangent)
{
    GArc2d arc{P(0, 0), V(1, 0), 1.0, 1, 0.0, kPi / 2};
    GTypedCurve2d ta{&arc, GEOM_ARC2D};
    const tagGVector2d horizontal = V(1, 0);
    // The circle has horizontal tangents at (0, 1) and (0, -1), and the given point decides which
    // one is returned. The first is the end of the arc at pi / 2 and gives found 1. The second
    // lies at three halves of pi, outside the arc, and gives 2.
    const tagGPosition2d nearTop = P(0.1, 1.2), nearBottom = P(0, -1.2);
    long found = -1, st = kDirty;
    tagGPosition2d p{};
    ZKTypedCurvePtGivenTangent2d(&ta, &nearTop, &horizontal, &found, &p, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(Near(p, P(0, 1), 1e-7));
    ZKTypedCurvePtGivenTangent2d(&ta, &nearBottom, &horizontal, &found, &p, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(found, 2) << "on the circle, outside the arc";
    EXPECT_TRUE(Near(p, P(0, -1), 1e-7));
    GRectangle2d r{P(0, 0), V(2, 0), 0.5};
    GTypedCurve2d tr{&r, GEOM_RECTANGLE2D};
    ZKTypedCurvePtGivenTangent2d(&tr, &nearTop, &horizontal, &found, &p, &st);
    EXPECT_EQ(st, ZK_NOT_AVAILABLE);
}

}  // namespace
