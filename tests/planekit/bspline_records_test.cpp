// Planar B-spline records by meaning: ellipses and lines through B-splines and back keep their
// geometry (every evaluated point on the original, derivatives along it), the interchange
// round trip into existing storage gives the record back, range boxes are the poles' boxes and
// hold the curve, and the small record services (null record, properties, copy) do what they
// say.
#include <cmath>
#include <vector>

#include "heap_fixture.h"
#include "intersection_curves.h"

using namespace planekit_test;

namespace {

class PlanarBspRecords : public HeapCheckedTest {};

void FreeBsp(GBspCurve2d& b)
{
    long st = kDirty;
    ZKGBspCurveFreeMem2d(&b, &st);
    EXPECT_EQ(st, ZK_OK);
}

// The implicit equation of the ellipse at p: 0 on it.
double EllipseResidual(const GEllipse2d& e, const tagGPosition2d& p)
{
    const double a = std::hypot(e.majorAxis.x, e.majorAxis.y);
    const double b = a * e.minorMajorRatio;
    const double ux = e.majorAxis.x / a, uy = e.majorAxis.y / a;
    const double dx = p.x - e.center.x, dy = p.y - e.center.y;
    const double x = dx * ux + dy * uy, y = -dx * uy + dy * ux;
    return std::sqrt(x * x / (a * a) + y * y / (b * b)) - 1.0;
}

double Range(const GBspCurve2d& b, double share)
{
    const double lo = b.pKnots[0], hi = b.pKnots[b.numKnots - 1];
    return lo + (hi - lo) * share;
}

TEST_F(PlanarBspRecords, EllipseThroughABsplineAndBack)
{
    const GEllipse2d e{P(1, -2), V(2, 1), 0.4, 1};
    GBspCurve2d b{};
    long st = kDirty;
    ZKGEllipse2dToGBspCurve2d(&e, &b, &st);
    ASSERT_EQ(st, ZK_OK);
    for (int i = 0; i <= 100; ++i) {
        tagGPosition2d p{};
        tagGVector2d d1{}, d2{};
        ZKBspCurvePtDrvs2d(&b, Range(b, i / 100.0), &p, &d1, &d2, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_NEAR(EllipseResidual(e, p), 0.0, 1e-9) << i;
        // The first derivative is tangent: normal to the gradient of the implicit form.
        const double h = 1e-6;
        const tagGPosition2d q = P(p.x + h * d1.x / std::hypot(d1.x, d1.y), p.y + h * d1.y / std::hypot(d1.x, d1.y));
        EXPECT_NEAR(EllipseResidual(e, q), 0.0, 1e-9) << "the derivative runs along the ellipse";
    }
    tagGPosition2d s{}, en{};
    ZKGBspCurveGetEndPoints2d(&b, &s, &en, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(s, en, 1e-12)) << "a closed curve";
    GEllipse2d back{};
    ZKGBspCurve2dToGEllipse2d(&b, &back, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(back.center, e.center, 1e-9));
    EXPECT_NEAR(std::hypot(back.majorAxis.x, back.majorAxis.y), std::hypot(2, 1), 1e-9);
    EXPECT_NEAR(back.minorMajorRatio, 0.4, 1e-9);
    FreeBsp(b);

    // A wave is no ellipse.
    Spline wave({P(0, 0), P(1, 2), P(2, -1), P(3, 2)}, 4);
    ZKGBspCurve2dToGEllipse2d(&wave.rec, &back, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST_F(PlanarBspRecords, LineThroughABsplineAndBack)
{
    const GLine2d line{P(1, 1), U(0.6, 0.8), -1.0, 4.0};
    GBspCurve2d b{};
    long st = kDirty;
    ZKGLine2dToGBspCurve2d(&line, &b, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(b.order, 2);
    EXPECT_EQ(b.numPoles, 2u);
    tagGPosition2d s{}, e{};
    ZKGBspCurveGetEndPoints2d(&b, &s, &e, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(s, P(0.4, 0.2)));
    EXPECT_TRUE(Near(e, P(3.4, 4.2)));
    // A point of the segment has a parameter that gives it back.
    const tagGPosition2d mid = P(1.9, 2.2);
    double t = -1;
    ZKGBspCurveGetParameterFromPosition2d(&b, &mid, &t, &st);
    ASSERT_EQ(st, ZK_OK);
    tagGPosition2d p{};
    tagGVector2d d1{}, d2{};
    ZKBspCurvePtDrvs2d(&b, t, &p, &d1, &d2, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(p, mid, 1e-9));
    EXPECT_NEAR(d1.x * 0.8 - d1.y * 0.6, 0.0, 1e-9) << "the derivative runs along the line";
    EXPECT_NEAR(std::hypot(d2.x, d2.y), 0.0, 1e-9) << "a straight curve bends nowhere";
    GLine2d back{};
    ZKGBspCurve2dToGLine2d(&b, &back, &st);
    ASSERT_EQ(st, ZK_OK);
    tagGPosition2d b0{}, b1{};
    ZKLineGetEndPoints2d(&back, &b0, &b1, &st);
    EXPECT_TRUE(Near(b0, s));
    EXPECT_TRUE(Near(b1, e));
    FreeBsp(b);

    Spline cubic({P(0, 0), P(1, 2), P(2, -1), P(3, 2)}, 4);
    ZKGBspCurve2dToGLine2d(&cubic.rec, &back, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "only order 2 with 2 poles is a line";
}

TEST_F(PlanarBspRecords, InterchangeRoundTripIntoExistingStorage)
{
    Spline wave({P(0, 0), P(1, 2), P(2, -1), P(3, 2), P(4, 0)}, 3, {}, {1, 2, 0.5, 1, 1});
    ZDLbsp_curve* c = nullptr;
    long st = kDirty;
    ZKGBspCurve2dToZDLbsp_curveAllocOpt(&wave.rec, 1, &c, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->numPoles, 5);
    EXPECT_EQ(c->rational, 1);
    // Into the caller's existing arrays: the same record back, the same arrays kept.
    std::vector<tagGPosition2d> poles(5);
    std::vector<double> knots(8), weights(5);
    GBspCurve2d into{};
    into.pPoles = poles.data();
    into.pKnots = knots.data();
    into.pWeights = weights.data();
    ZKZDLbsp_curveToGBspCurveAllocOpt2d(c, 0, &into, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(into.pPoles, poles.data());
    EXPECT_EQ(into.numPoles, 5u);
    EXPECT_EQ(into.order, 3);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(Near(poles[i], wave.poles[i], 1e-12)) << i;
        EXPECT_NEAR(weights[i], wave.weights[i], 1e-15) << i;
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(knots[i], wave.knots[i], 1e-15) << i;
    // Rewritten in place from the record (allocate 0), the interchange record holds it again.
    ZKGBspCurve2dToZDLbsp_curveAllocOpt(&into, 0, &c, &st);
    ASSERT_EQ(st, ZK_OK);
    // With allocate set the record gets arrays of its own.
    GBspCurve2d fresh{};
    ZKZDLbsp_curveToGBspCurveAllocOpt2d(c, 1, &fresh, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_NE(fresh.pPoles, nullptr);
    EXPECT_TRUE(Near(fresh.pPoles[3], wave.poles[3], 1e-12));
    FreeBsp(fresh);
    long rc = 0;
    BSfreecv(&rc, c);
}

TEST_F(PlanarBspRecords, RangeBoxesAreThePolesBoxAndHoldTheCurve)
{
    Spline wave({P(0, 0), P(1, 2), P(2, -1), P(3, 2), P(4, 0.5)}, 4);
    tagGBox2d box{}, range{};
    long st = kDirty;
    ZKBspCurveRangeBox2d(&wave.rec, &box, &st);
    ASSERT_EQ(st, ZK_OK);
    ZKGBspCurveGetBspCurveRange2d(&wave.rec, &range, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(box.low, P(0, -1), 0));
    EXPECT_TRUE(Near(box.high, P(4, 2), 0));
    EXPECT_TRUE(Near(range.low, box.low, 0) && Near(range.high, box.high, 0));
    for (int i = 0; i <= 200; ++i) {
        tagGPosition2d p{};
        ZKGBspCurveGetPositionFromParameter2d(&wave.rec, i / 200.0, &p, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_TRUE(p.x >= box.low.x - 1e-12 && p.x <= box.high.x + 1e-12 && p.y >= box.low.y - 1e-12 &&
                    p.y <= box.high.y + 1e-12);
    }
    GBspCurve2d none{};
    ZKGBspCurveGetBspCurveRange2d(&none, &range, &st);
    EXPECT_EQ(st, ZK_LIBRARY_ERROR) << "no poles";
    EXPECT_TRUE(Near(range.low, P(0, 0), 0) && Near(range.high, P(0, 0), 0));
}

TEST_F(PlanarBspRecords, SmallServices)
{
    long st = kDirty;
    // The null record: no arrays, no length, not rational; the rest as it was.
    GBspCurve2d b{};
    b.numPoles = 4;
    b.numKnots = 8;
    b.pPoles = reinterpret_cast<tagGPosition2d*>(8);
    b.rational = 1;
    b.order = 4;
    ZKGBspCurveByNull2d(&b, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(b.numPoles, 0u);
    EXPECT_EQ(b.numKnots, 0u);
    EXPECT_EQ(b.pPoles, nullptr);
    EXPECT_EQ(b.pKnots, nullptr);
    EXPECT_EQ(b.pWeights, nullptr);
    EXPECT_EQ(b.length, -1.0);
    EXPECT_EQ(b.rational, 0);
    EXPECT_EQ(b.order, 4);

    double tol = -1;
    ZKGBspCurveGetKnotTolerance2d(&tol, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(tol, GetDistanceTolerance());

    // Length: the stored one, or the control polygon's.
    Spline wave({P(0, 0), P(3, 4), P(3, 0)}, 3);
    double len = 0;
    ZKGBspCurveGetApproxLength2d(&wave.rec, &len, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(len, 9.0, 1e-12);
    wave.rec.length = 7.5;
    ZKGBspCurveGetApproxLength2d(&wave.rec, &len, &st);
    EXPECT_EQ(len, 7.5);

    // Properties: scope, form and the polygon length from the poles.
    wave.rec.properties = 9;
    wave.rec.scope = 0;
    ZKGBspCurveSetProperties2d(&wave.rec, 0, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(wave.rec.properties, 0);
    EXPECT_EQ(wave.rec.scope, PLANAR);
    EXPECT_NEAR(wave.rec.length, 9.0, 1e-12);

    // A copy into storage of the same shape, and one without its arrays.
    std::vector<tagGPosition2d> poles(3);
    std::vector<double> knots(6);
    GBspCurve2d copy{};
    copy.pPoles = poles.data();
    copy.pKnots = knots.data();
    ZKBspCurveCopy2d(&wave.rec, &copy, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(copy.numPoles, 3u);
    EXPECT_EQ(copy.order, 3);
    EXPECT_TRUE(Near(poles[1], P(3, 4), 0));
    EXPECT_EQ(knots[5], wave.knots[5]);
    GBspCurve2d bare{};
    ZKBspCurveCopy2d(&wave.rec, &bare, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(bare.numPoles, 0u) << "nothing copied";
}

}  // namespace
