// Conversion of spatial curves to and from the spline library's interchange curve: the curves
// produced lie on the records they stand for (checked with an evaluation of the tests' own),
// conics are recognised back, and every temporary library record is released.
#include "heap_fixture.h"
#include "nurbs_eval.h"
#include "spatial_test_support.h"

using namespace spacekit_test;

namespace {

class SpatialInterchange : public HeapCheckedTest {};

// Distance from p to the ellipse's curve point at p's own angle, and the angle itself.
double OffEllipse(const GEllipse& e, const tagGPosition& p, double* angle)
{
    // The route is p to angle, angle back to a point q, then the distance from p to q. That is
    // never less than the true distance to the ellipse, so a small result proves that p is close,
    // and an offset along the normal counts too.
    double t = 0;
    long st = 0;
    ZKGetGEllipseParFromGPosition(&e, &p, &t, &st);
    tagGPosition q{};
    ZKGetGEllipseGPositionFromPar(&e, t, &q, &st);
    // The angle is optional; the callers here pass nullptr because they only need the distance.
    if (angle != nullptr)
        *angle = t;
    return GDistance(p, q);
}

GEllipse EllipseOf(const GArc& a)
{
    // Start and end angles are dropped but keep their meaning on the ellipse, so a point inside
    // the arc can be evaluated at the arc's own angle.
    return MakeEllipse(a.center, a.normal, a.majorAxis, a.minorMajorRatio);
}

GArc TiltedArc(double s, double e)
{
    // The axis (2, 0, 0) is perpendicular to the normal (0, 1, 1), and the radii are 2 and 1. An s
    // greater than e makes the arc run through angle 0.
    return MakeArc(P(1, 2, 3), U(0, 1, 1), V(2, 0, 0), 0.5, s, e);
}

TEST_F(SpatialInterchange, ArcsAndEllipsesRoundTripThroughTheLibrary)
{
    struct Case {
        GArc arc;
        const char* why;
    } cases[] = {
        {MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 0.0, kPi / 2), "a quarter circle from angle 0"},
        {TiltedArc(0.5, 2.5), "a tilted elliptic arc"},
        {TiltedArc(5.0, 1.0), "an elliptic arc through angle 0"},
        {MakeArc(P(0, 0, 0), U(1, 0, 0), V(0, 3, 0), 1.0, 1.0, 6.0), "a circular arc of most of a turn"},
        {MakeArc(P(1, -1, 2), U(0, 0, -1), V(2, 0, 0), 1.0, 0.5, 2.0), "a clockwise circular arc seen from +z"},
        {MakeArc(P(0, 0, 0), U(0, 0, 1), V(0, 2, 0), 1.0, 5.5, 0.7), "a circular arc through angle 0"},
        {MakeArc(P(0, 0, 0), U(0, 0, -1), V(3, 0, 0), 1.0, 4.0, 1.0), "a clockwise circular arc through angle 0"},
        {MakeArc(P(2, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 0.0, 1.7), "an arc of 1.7 rad"},
        {MakeArc(P(2, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 0.2, 0.2 + 1e-3), "a sliver of a circle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GBspCurve b{};
        long st = -1;
        ZKGArc3dToGBspCurve3d(&c.arc, &b, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(b.numPoles, 9u) << "every arc is carried in nine poles, whatever its sweep";
        // Knots = poles + order: 9 + 3 = 12 for a quadratic curve.
        EXPECT_EQ(b.numKnots, 12u);
        GArc back{};
        ZKGBspCurveToGArc(&b, &back, &st);
        ASSERT_EQ(st, ZK_OK);
        // The major axis and the angles are not compared with the original: any radius of a circle
        // can serve as its major axis, so the same arc may come back with different angles.
        // Centre, normal, end points and middle pin it down instead.
        EXPECT_TRUE(Near(back.center, c.arc.center, 1e-9));
        EXPECT_TRUE(Near(back.normal, c.arc.normal, 1e-9));
        EXPECT_GE(back.startAngle, 0.0);
        EXPECT_LE(back.endAngle, 2 * kPi);
        tagGPosition s0{}, e0{}, s1{}, e1{};
        ZKGetGArcEndPts(&c.arc, &s0, &e0, &st);
        ZKGetGArcEndPts(&back, &s1, &e1, &st);
        EXPECT_TRUE(Near(s0, s1, 1e-9));
        EXPECT_TRUE(Near(e0, e1, 1e-9));
        // The B-spline's own points lie on the original ellipse, and its middle is the arc's middle
        // (not the complementary arc's, which has the same ends).
        const double u0 = b.pKnots[0], u1 = b.pKnots[b.numKnots - 1];
        for (int k = 0; k <= 16; ++k)
            EXPECT_LT(OffEllipse(EllipseOf(c.arc), EvalNurbs(b, u0 + (u1 - u0) * k / 16.0), nullptr), 1e-9);
        auto middle = [&](const GArc& a) {
            // An end angle below the start means the arc passes angle 0. From 5.0 to 1.0 the
            // difference is -4, plus 2 pi gives a sweep of 2.283, so the middle is at 6.142 and
            // not at 3.0, which belongs to the complementary arc.
            double sweep = a.endAngle - a.startAngle;
            if (sweep < 0)
                sweep += 2 * kPi;
            tagGPosition m{};
            long s2 = 0;
            const GEllipse e = EllipseOf(a);
            ZKGetGEllipseGPositionFromPar(&e, a.startAngle + 0.5 * sweep, &m, &s2);
            return m;
        };
        EXPECT_TRUE(Near(middle(back), middle(c.arc), 1e-9));
        // Same ellipse: every point of the recovered arc lies on the original ellipse.
        for (double f = 0; f <= 1.0; f += 0.125) {
            // f steps by 1/8, which is exact in binary, so the loop does reach 1.0 and the end
            // point is among the nine checked.
            double sweep = back.endAngle - back.startAngle;
            if (sweep < 0)
                sweep += 2 * kPi;
            tagGPosition p{};
            const GEllipse be = EllipseOf(back);
            ZKGetGEllipseGPositionFromPar(&be, back.startAngle + f * sweep, &p, &st);
            EXPECT_LT(OffEllipse(EllipseOf(c.arc), p, nullptr), 1e-9);
        }
        // b is a new record on each pass, so its arrays must be released before the next case.
        ZKGBspCurveFreeMem(&b, &st);
    }
}

TEST_F(SpatialInterchange, ClosedCircleBecomesAFullArc)
{
    const GEllipse circle = MakeEllipse(P(0, 0, 1), U(0, 0, 1), V(0, 2, 0), 1.0);
    GBspCurve b{};
    long st = -1;
    ZKGEllipse3dToGBspCurve3d(&circle, &b, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(b.order, 3);
    // Nine poles fit four quadratic pieces that share their end poles: 4 * 2 + 1 = 9.
    EXPECT_EQ(b.numPoles, 9u);
    EXPECT_EQ(b.rational, 1);
    EXPECT_GE(b.form, FORM_CLOSED);
    GArc arc{};
    ZKGBspCurveToGArc(&b, &arc, &st);
    ASSERT_EQ(st, ZK_OK);
    // The ends of a closed curve coincide, so the end points alone cannot tell a full turn from an
    // empty arc. The angles must therefore be exactly 0 and 2 pi, hence the comparison without a
    // tolerance.
    EXPECT_EQ(arc.startAngle, 0.0);
    EXPECT_EQ(arc.endAngle, 2 * kPi);
    GEllipse e{};
    ZKGBspCurve3dToGEllipse3d(&b, &e, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(e.normal, circle.normal, 1e-12));
    // Only the length of the axis is checked, because on a circle its direction is arbitrary.
    EXPECT_NEAR(e.majorAxis.GetLength(), 2.0, 1e-12);
    EXPECT_NEAR(e.minorMajorRatio, 1.0, 1e-12);
    ZKGBspCurveFreeMem(&b, &st);
}

TEST_F(SpatialInterchange, EllipseBSplineLiesOnTheEllipse)
{
    // The major radius is 3 and the minor 0.9, so the weights and poles have to carry a real
    // ellipse and not just a circle.
    const GEllipse e = MakeEllipse(P(-1, 0, 2), U(1, 1, 0), V(0, 0, 3), 0.3);
    GBspCurve b{};
    long st = -1;
    ZKGEllipse3dToGBspCurve3d(&e, &b, &st);
    ASSERT_EQ(st, ZK_OK);
    for (int i = 0; i <= 64; ++i) {
        // The domain runs from knot order - 1 to knot numPoles, here 2 to 9, which holds whether
        // or not the end knots are repeated. i = 0 and i = 64 hit both ends, which are the same
        // point.
        const double u = b.pKnots[b.order - 1] + (b.pKnots[b.numPoles] - b.pKnots[b.order - 1]) * i / 64.0;
        EXPECT_LT(OffEllipse(e, EvalNurbs(b, u), nullptr), 1e-12);
    }
    ZKGBspCurveFreeMem(&b, &st);
}

TEST_F(SpatialInterchange, NonConicIsNotAnArc)
{
    GBspCurve b{};
    // Five poles of order 4 without weights. A polynomial curve cannot trace a circle or ellipse
    // exactly, so both recognisers must refuse it.
    FillBsp(b, 5, 4, false);
    GArc a{};
    long st = ZK_OK;
    ZKGBspCurveToGArc(&b, &a, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    GEllipse e{};
    ZKGBspCurve3dToGEllipse3d(&b, &e, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKGBspCurveFreeMem(&b, &st);
}

TEST_F(SpatialInterchange, BSplineWeightsAndRationalFlag)
{
    GBspCurve b{};
    FillBsp(b, 6, 3, true);
    ZDLbsp_curve* c = nullptr;
    long st = -1;
    ZKGBspCurveToZDLbsp_curve(&b, &c, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->rational, 1);
    EXPECT_EQ(c->nonUniform, 1);
    // Weighted in the library's record.
    EXPECT_DOUBLE_EQ(c->poles[3 * 1], b.pPoles[1].x * b.pWeights[1]);
    GBspCurve back{};
    ZKZDLbsp_curveToGBspCurve(c, &back, &st);
    ASSERT_EQ(st, ZK_OK);
    // The way back has to divide the weight out again, so the pole agrees to within rounding.
    EXPECT_TRUE(Near(back.pPoles[1], b.pPoles[1], 1e-15));
    // The length and the curve pointer come back as -1.0 and null, so code that uses a converted
    // curve must not take them as computed values.
    EXPECT_EQ(back.length, -1.0);
    EXPECT_EQ(back.pCurve, nullptr);
    long rc = 0;
    // The two records have different owners: the library's goes back through BSfreecv, the spatial
    // one through ZKGBspCurveFreeMem.
    BSfreecv(&rc, c);
    ZKGBspCurveFreeMem(&back, &st);
    // Only 1 counts as rational: a flag of 2 goes over as a plain curve.
    b.rational = 2;
    ZKGBspCurveToZDLbsp_curve(&b, &c, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(c->rational, 0);
    EXPECT_EQ(c->weights, nullptr);
    BSfreecv(&rc, c);
    // The flag is put back so that the record is released in the state in which it was filled.
    b.rational = 1;
    ZKGBspCurveFreeMem(&b, &st);
}

TEST_F(SpatialInterchange, LineStrings)
{
    // Order 2 needs at least two poles, so input that shrinks to a single point yields that point
    // twice. In the first case four points become three, because the repeated (1, 0, 0) is
    // dropped.
    struct Case {
        std::vector<tagGPosition> pts;
        long poles;
        const char* why;
    } cases[] = {
        {{P(0, 0, 0), P(1, 0, 0), P(1, 0, 0), P(1, 1, 1)}, 3, "a duplicate dropped"},
        {{P(2, 2, 2), P(2, 2, 2), P(2, 2, 2)}, 2, "all coincident: a point curve"},
        {{P(5, 5, 5)}, 2, "one point: a point curve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LocalLineString ls(c.pts);
        ZDLbsp_curve* curve = nullptr;
        long st = -1;
        ZKGLineStringToZDLbsp_curve(&ls.record, &curve, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(curve->order, 2);
        EXPECT_EQ(curve->numPoles, c.poles);
        EXPECT_DOUBLE_EQ(curve->poles[0], c.pts.front().x);
        // The z of the last pole: with three poles the index is 3 * 2 + 2 = 8, which holds the 1
        // of (1, 1, 1).
        EXPECT_DOUBLE_EQ(curve->poles[3 * (curve->numPoles - 1) + 2], c.pts.back().z);
        GLineString back{};
        ZKZDLbsp_curveToGLineString(curve, &back, &st);
        EXPECT_EQ(st, ZK_OK);
        // The way back gives one point per pole, not the original count: four points return as
        // three, and a single point returns as two.
        EXPECT_EQ(back.numPoints, static_cast<std::uint32_t>(c.poles));
        ZKGLineStringFreeMem(&back, &st);
        long rc = 0;
        BSfreecv(&rc, curve);
    }
}

TEST_F(SpatialInterchange, LongLineStringTakesScratchAndReleasesIt)
{
    std::vector<tagGPosition> pts;
    // x grows by 1 each time, so no two neighbours coincide and all 150 points must survive as
    // poles.
    for (int i = 0; i < 150; ++i)
        pts.push_back(P(i, (i * i) % 7, 0));
    LocalLineString ls(pts);
    ForEachAllocationFailure(
        [&] {
            // The body runs repeatedly, so curve and st have to start fresh inside it and not
            // carry over from an earlier run.
            ZDLbsp_curve* curve = nullptr;
            long st = ZK_OK;
            ZKGLineStringToZDLbsp_curve(&ls.record, &curve, &st);
            if (st == ZK_OK) {
                EXPECT_EQ(curve->numPoles, 150);
            } else {
                // Either code is an acceptable report of a failed allocation; what matters is that
                // the failure is reported.
                EXPECT_TRUE(st == ZK_NO_MEMORY || st == ZK_LIBRARY_ERROR) << st;
            }
            // Success and failure share this release, so BSfreecv also has to accept whatever a
            // failed conversion leaves in curve. The heap count checked afterwards must match the
            // one taken before.
            long rc = 0;
            BSfreecv(&rc, curve);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
}

TEST_F(SpatialInterchange, ComplexStringsMergeAndDropDegenerateMembers)
{
    // A line from (0,0,0) to (1,0,0), a zero-length line, then a quarter circle on to (2,1,0).
    GComplexString cs{};
    long st = ZK_OK;
    const unsigned char types[] = {GEOM_LINE, GEOM_LINE, GEOM_ARC};
    ZKComplexStringAlloc(3, types, nullptr, nullptr, nullptr, &cs, &st);
    ASSERT_EQ(st, ZK_OK);
    // b joins the members. The arc's centre (1, 1, 0) plus its axis (0, -1, 0) gives (1, 0, 0),
    // which is b, and a quarter turn on, normal x axis = (1, 0, 0) leads to (2, 1, 0).
    const tagGPosition a = P(0, 0, 0), b = P(1, 0, 0);
    // The allocation gave each member a record of the type listed in types, so each cast must
    // match the entry at the same index.
    ZKGLineBy2Pts(&a, &b, static_cast<GLine*>(cs.pCurves[0].pRecord), &st);
    ZKGLineBy2Pts(&b, &b, static_cast<GLine*>(cs.pCurves[1].pRecord), &st);
    *static_cast<GArc*>(cs.pCurves[2].pRecord) = MakeArc(P(1, 1, 0), U(0, 0, 1), V(0, -1, 0), 1.0, 0.0, kPi / 2);
    GBspCurve bsp{};
    ZKGComplexStringToGBspCurve(&cs, &bsp, &st);
    ASSERT_EQ(st, ZK_OK);
    // The merged curve must start at the line's start and end at the arc's end, which shows that
    // the empty member in between broke nothing.
    EXPECT_TRUE(Near(EvalNurbs(bsp, bsp.pKnots[bsp.order - 1]), a, 1e-9));
    EXPECT_TRUE(Near(EvalNurbs(bsp, bsp.pKnots[bsp.numPoles]), P(2, 1, 0), 1e-9));
    ZKGBspCurveFreeMem(&bsp, &st);

    // Every member degenerate: the first member alone.
    ZKGLineBy2Pts(&a, &a, static_cast<GLine*>(cs.pCurves[0].pRecord), &st);
    // Lowering the count hides the arc, leaving two zero-length lines.
    cs.numCurves = 2;
    ZDLbsp_curve* c = nullptr;
    ZKGComplexStringToZDLbsp_curve(&cs, &c, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(c->numPoles, 2);
    EXPECT_EQ(c->knots[c->numKnots - 1], 1.0) << "re-parameterised to [0, 1]";
    long rc = 0;
    BSfreecv(&rc, c);
    // The count must be 3 again before the release so that it covers the arc's record too.
    cs.numCurves = 3;
    ZKGComplexStringFreeMem(&cs, &st);

    GComplexString empty{};
    ZKGComplexStringToZDLbsp_curve(&empty, &c, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    // c last pointed at a curve that has been released, so this shows that a refusal clears the
    // output instead of leaving the old address.
    EXPECT_EQ(c, nullptr);
}

TEST_F(SpatialInterchange, DirectLineAndLineStringConversions)
{
    GBspCurve b{};
    // Three poles of order 2 form a polyline with two segments: too many for a line, but right for
    // a line string.
    FillBsp(b, 3, 2, false);
    GLine line{};
    long st = ZK_OK;
    ZKGBspCurveToGLine(&b, &line, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "three poles are no line";
    GLineString ls{};
    ZKGBspCurveToGLineString(&b, &ls, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(ls.numPoints, 3u);
    // At order 2 the poles are the vertices themselves, so they are copied and must match with
    // zero tolerance.
    EXPECT_TRUE(Near(ls.pPoints[2], b.pPoles[2], 0.0));
    ZKGLineStringFreeMem(&ls, &st);
    ZKGBspCurveFreeMem(&b, &st);
    // b is filled anew here, so its earlier arrays had to be released first.
    FillBsp(b, 2, 2, false);
    ZKGBspCurveToGLine(&b, &line, &st);
    ASSERT_EQ(st, ZK_OK);
    tagGPosition s{}, e{};
    ZKGetGLineEndPts(&line, &s, &e, &st);
    EXPECT_TRUE(Near(s, b.pPoles[0], 1e-12));
    EXPECT_TRUE(Near(e, b.pPoles[1], 1e-12));
    ZKGBspCurveFreeMem(&b, &st);
    // A curve of order 4 does not run straight between its poles, so turning the poles into
    // vertices would change the shape; the call refuses and leaves no points behind.
    FillBsp(b, 4, 4, false);
    ZKGBspCurveToGLineString(&b, &ls, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(ls.pPoints, nullptr);
    ZKGBspCurveFreeMem(&b, &st);
}

TEST_F(SpatialInterchange, TypedCurveConversionsAndRefusals)
{
    GTypedCurve tc{};
    long st = ZK_OK;
    ZKGTypedCurveAllocMem(GEOM_ARC, 0, 0, 0, &tc, &st);
    *static_cast<GArc*>(tc.pRecord) = TiltedArc(1.0, 2.0);
    ZDLbsp_curve* c = nullptr;
    ZKGTypedCurveToZDLbsp_curve(&tc, &c, &st);
    ASSERT_EQ(st, ZK_OK);
    GTypedCurve back{};
    // The type argument picks the target. The same library curve is converted twice, so a
    // conversion must leave its source intact, and it is released once, after both.
    ZKZDLbsp_curveToGTypedCurve(c, GEOM_ARC, &back, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(back.type, GEOM_ARC);
    GTypedCurve asBsp{};
    ZKZDLbsp_curveToGTypedCurve(c, GEOM_POINT, &asBsp, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(asBsp.type, GEOM_BSPCURVE) << "any other type becomes a B-spline curve";
    long rc = 0;
    BSfreecv(&rc, c);
    ZKGTypedCurveFreeMem(&back, &st);
    ZKGTypedCurveFreeMem(&asBsp, &st);
    // Only the tag changes; the record behind it is still the arc's. A point is not a curve, so
    // the conversion must refuse it by type.
    tc.type = GEOM_POINT;
    ZKGTypedCurveToZDLbsp_curve(&tc, &c, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(c, nullptr);
    ZKGTypedCurveFreeMem(&tc, &st);
    // A failed conversion gives its block back.
    GTypedCurve failed{};
    ZKZDLbsp_curveToGTypedCurve(nullptr, GEOM_LINESTRING, &failed, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    // With a null record the caller has nothing left to release, which is why no free call
    // follows.
    EXPECT_EQ(failed.pRecord, nullptr);
}

}  // namespace
