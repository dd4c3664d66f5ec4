// Self intersections of typed curves in their own parameters, the similarity transform into
// destinations of every shape, and the homogeneous 4x4 transform with its reductions.
#include "heap_fixture.h"
#include "nurbs_eval.h"
#include "spatial_test_support.h"

using namespace spacekit_test;

namespace {

// Runs typed curves through the 4x4 transform, the similarity transform and the self intersection
// call, and checks results against images or crossings computed independently. A source curve sits
// in an owner that frees it, a matrix is written row by row, and the result is then compared by
// its ends, by equal parameters or by the distance of sampled image points from it. Curves and
// arrays that a call hands back belong to the test and are freed there. Two tests repeat their
// calls under forced allocation failures and compare the heap before and after.
class TypedTransforms : public HeapCheckedTest {};

// One typed curve, released on destruction.
struct Owned {
    GTypedCurve tc{};
    Owned() = default;
    Owned(unsigned char type, unsigned long count = 0, unsigned char order = 0, long rational = 0)
    {
        long st = 0;
        ZKGTypedCurveAllocMem(type, count, order, rational, &tc, &st);
        // A nonfatal check, since gtest's fatal assertions return from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(st, ZK_OK);
    }
    // Frees by the type and record tc holds at this moment, not those it was built with. A test
    // may let a call replace the contents, but must put back a type it has falsified.
    ~Owned()
    {
        long st = 0;
        ZKGTypedCurveFreeMem(&tc, &st);
    }
    template <class R>
    R& as()
    {
        // The cast is unchecked: R has to be the record that belongs to the current tc.type. After
        // a transform has changed the kind, check the type first and then ask for the new record.
        return *static_cast<R*>(tc.pRecord);
    }
};

tagG4x4 Matrix(std::initializer_list<double> rowsFirst)
{
    // Written row by row for reading; stored column by column.
    std::vector<double> r(rowsFirst);
    // Element (row, col) goes to 4 * col + row. The x translation, fourth in the written list, is
    // r[3] and lands in d[12].
    double d[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            d[4 * col + row] = r[4 * row + col];
    return Build4x4(d);
}

tagGPosition Apply(const tagG4x4& D, const tagGPosition& p)
{
    return D * p;
}

// Largest distance from the images of sampled points of `from` to the curve `to`.
double ImageGap(const GTypedCurve& from, const tagG4x4& D, const GTypedCurve& to, double lo, double hi)
{
    // Distances are measured by projecting onto the library's form of the curve, so the parameters
    // of `to` need not match those of `from`. The measure runs one way: a result that reaches
    // beyond the image goes unnoticed, which is why callers also compare ends or sizes where that
    // matters.
    ZDLbsp_curve* c = nullptr;
    long st = 0;
    ZKGTypedCurveToZDLbsp_curve(&to, &c, &st);
    // A conversion that fails yields a gap no tolerance accepts. The function returns a value, so
    // it cannot use a fatal assertion.
    if (st != ZK_OK)
        return 1e30;
    double worst = 0.0;
    // Takes 65 samples with both ends of the range included: i = 0 gives lo and i = 64 gives hi.
    for (int i = 0; i <= 64; ++i) {
        tagGPosition p{};
        tagGUnitVector t{};
        ZKGTypedCurvePtTan(&from, lo + (hi - lo) * i / 64.0, &p, &t, &st);
        const tagGPosition q = Apply(D, p);
        double u = 0, foot[3], dist = 0;
        long rc = 0;
        // The address of q.x is passed as an array of three, which relies on x, y and z being
        // adjacent doubles.
        BSProjectPointOnCurve(c, &q.x, &u, foot, &dist, &rc);
        worst = std::max(worst, rc == 0 ? dist : 1e30);
    }
    long rc = 0;
    BSfreecv(&rc, c);
    return worst;
}

TEST_F(TypedTransforms, ALineCollapsedByTheMatrixIsAPoint)
{
    Owned line(GEOM_LINE);
    const tagGPosition a = P(1, 2, 3), b = P(4, 6, 3);
    long st = -1;
    ZKGLineBy2Pts(&a, &b, &line.as<GLine>(), &st);
    // Keeps only z, moved by 5.
    const tagG4x4 D = Matrix({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 5, 0, 0, 0, 1});
    GTypedCurve result{};
    int reduced = -1, isPoint = -1;
    tagGPosition p{};
    ZKTypedCurveTransform4x4(&D, &line.tc, &reduced, &isPoint, &result, &p, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(reduced, 1);
    EXPECT_EQ(isPoint, 1);
    EXPECT_EQ(result.pRecord, nullptr) << "no curve is made for a point";
    EXPECT_TRUE(Near(p, P(0, 0, 8), 1e-12));
}

TEST_F(TypedTransforms, ACircleStaysACircleUnderASimilarity)
{
    Owned circle(GEOM_ELLIPSE);
    // The major axis of length 2 becomes 6 under the scale of 3, and the centre (1, 1, 1) maps to
    // (-2, 1, 7).
    circle.as<GEllipse>() = MakeEllipse(P(1, 1, 1), U(0, 0, 1), V(2, 0, 0), 1.0);
    // Turn a quarter about z, scale by 3, move by (1, -2, 4).
    const tagG4x4 D = Matrix({0, -3, 0, 1, 3, 0, 0, -2, 0, 0, 3, 4, 0, 0, 0, 1});
    GTypedCurve result{};
    long st = -1;
    int reduced = -1, isPoint = -1;
    tagGPosition p{};
    ZKTypedCurveTransform4x4(&D, &circle.tc, &reduced, &isPoint, &result, &p, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(reduced, 0);
    EXPECT_EQ(isPoint, 0);
    ASSERT_EQ(result.type, GEOM_ELLIPSE);
    const GEllipse& e = *static_cast<const GEllipse*>(result.pRecord);
    EXPECT_NEAR(e.minorMajorRatio, 1.0, 1e-12);
    EXPECT_NEAR(
        std::sqrt(e.majorAxis.x * e.majorAxis.x + e.majorAxis.y * e.majorAxis.y + e.majorAxis.z * e.majorAxis.z), 6.0,
        1e-12);
    EXPECT_TRUE(Near(e.center, Apply(D, P(1, 1, 1)), 1e-12));
    // Every point maps onto the image at the same angle.
    for (double t : {0.0, 1.0, 2.5, 4.0}) {
        tagGPosition a{}, b{};
        ZKGetGEllipseGPositionFromPar(&circle.as<GEllipse>(), t, &a, &st);
        ZKGetGEllipseGPositionFromPar(&e, t, &b, &st);
        EXPECT_TRUE(Near(Apply(D, a), b, 1e-12)) << t;
    }
    ZKGTypedCurveFreeMem(&result, &st);
}

TEST_F(TypedTransforms, APerspectiveMakesACircleABSplineThroughTheImagePoints)
{
    Owned circle(GEOM_ELLIPSE);
    circle.as<GEllipse>() = MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0);
    // w = 1 + x / 4: the two halves of the major axis map to unequal lengths.
    const tagG4x4 D = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25, 0, 0, 1});
    GTypedCurve result{};
    long st = -1;
    int reduced = -1, isPoint = -1;
    tagGPosition p{};
    ZKTypedCurveTransform4x4(&D, &circle.tc, &reduced, &isPoint, &result, &p, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(result.type, GEOM_BSPCURVE);
    EXPECT_EQ(reduced, 1);
    EXPECT_EQ(isPoint, 0);
    EXPECT_LT(ImageGap(circle.tc, D, result, 0.0, 2 * kPi), 1e-9) << "the curve, not only its poles, is the image";
    ZKGTypedCurveFreeMem(&result, &st);
}

TEST_F(TypedTransforms, APerspectiveOfABSplineTakesTheFactorIntoItsWeights)
{
    // Five poles of order 3 take eight knots, and the last argument asks for no weights. The
    // factor w = 1 + 0.1x + 0.05y + 0.2z differs from pole to pole, being 1 at the first and 1.75
    // at (3, 1, 2), so the image needs weights and must come back rational.
    Owned bsp(GEOM_BSPCURVE, 5, 3, 0);
    GBspCurve& b = bsp.as<GBspCurve>();
    const tagGPosition poles[5] = {P(0, 0, 0), P(1, 2, 0), P(2, -1, 1), P(3, 1, 2), P(4, 0, 0)};
    const double knots[8] = {0, 0, 0, 0.3, 0.6, 1, 1, 1};
    std::copy(poles, poles + 5, b.pPoles);
    std::copy(knots, knots + 8, b.pKnots);
    b.form = FORM_OPEN;
    b.scope = NON_PLANAR;
    const tagG4x4 D = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.1, 0.05, 0.2, 1});
    GTypedCurve result{};
    long st = -1;
    int reduced = -1, isPoint = -1;
    tagGPosition p{};
    ZKTypedCurveTransform4x4(&D, &bsp.tc, &reduced, &isPoint, &result, &p, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(result.type, GEOM_BSPCURVE);
    EXPECT_EQ(reduced, 0);
    const GBspCurve& r = *static_cast<const GBspCurve*>(result.pRecord);
    EXPECT_EQ(r.rational, 1);
    // Equal parameters must give corresponding points, since taking w into the weights leaves the
    // knots alone. The inner values 0.2, 0.45 and 0.7 fall one in each knot span.
    for (double u : {0.0, 0.2, 0.45, 0.7, 1.0})
        EXPECT_TRUE(Near(EvalNurbs(r, u), Apply(D, EvalNurbs(b, u)), 1e-12)) << u;
    ZKGTypedCurveFreeMem(&result, &st);
}

TEST_F(TypedTransforms, AMirroredArcKeepsIncreasingAngles)
{
    struct Case {
        double ratio, start, end;
        const char* why;
    };
    const Case cases[] = {
        {1.0, 0.3, 2.0, "circular arc"},
        {0.5, 1.0, 4.0, "elliptic arc"},
        {1.0, 5.5, 0.5, "arc through angle 0"},
    };
    for (const Case& k : cases) {
        Owned arc(GEOM_ARC);
        arc.as<GArc>() = MakeArc(P(1, 0, 0), U(0, 0, 1), V(2, 0, 0), k.ratio, k.start, k.end);
        // Mirror in the plane x = 0.
        const tagG4x4 D = Matrix({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        GTypedCurve result{};
        long st = -1;
        int reduced = -1, isPoint = -1;
        tagGPosition p{};
        ZKTypedCurveTransform4x4(&D, &arc.tc, &reduced, &isPoint, &result, &p, &st);
        ASSERT_EQ(st, ZK_OK) << k.why;
        ASSERT_EQ(result.type, GEOM_ARC) << k.why;
        const GArc& r = *static_cast<const GArc*>(result.pRecord);
        EXPECT_LT(r.startAngle, r.endAngle) << k.why;
        // For the arc from 5.5 to 0.5 the difference is -5, and a full turn added gives the real
        // sweep of 1.283. The result is expected to hold an end angle above its start even there.
        double sweep = k.end - k.start;
        if (sweep < 0)
            sweep += 2 * kPi;
        EXPECT_NEAR(r.endAngle - r.startAngle, sweep, 1e-9) << k.why;
        tagGPosition s0{}, e0{}, s1{}, e1{};
        ZKGetGArcEndPts(&arc.as<GArc>(), &s0, &e0, &st);
        ZKGetGArcEndPts(&r, &s1, &e1, &st);
        EXPECT_TRUE(Near(Apply(D, s0), s1, 1e-9)) << k.why;
        EXPECT_TRUE(Near(Apply(D, e0), e1, 1e-9)) << k.why;
        // The upper limit is start plus sweep, 6.783 for the arc through angle 0. Using the stored
        // end of 0.5 would sample the part of the circle that the arc leaves out.
        EXPECT_LT(ImageGap(arc.tc, D, result, k.start, k.start + sweep), 1e-9) << k.why;
        ZKGTypedCurveFreeMem(&result, &st);
    }
}

TEST_F(TypedTransforms, APlanarLineStringFlattenedOntoALineIsALine)
{
    Owned ls(GEOM_LINESTRING, 4);
    GLineString& l = ls.as<GLineString>();
    l.pPoints[0] = P(0, 0, 0);
    l.pPoints[1] = P(1, 1, 0);
    l.pPoints[2] = P(3, -1, 0);
    l.pPoints[3] = P(2, 2, 0);
    l.scope = PLANAR;
    // Keeps x only.
    const tagG4x4 D = Matrix({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    GTypedCurve result{};
    long st = -1;
    int reduced = -1, isPoint = -1;
    tagGPosition p{};
    ZKTypedCurveTransform4x4(&D, &ls.tc, &reduced, &isPoint, &result, &p, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(reduced, 1);
    EXPECT_EQ(isPoint, 0);
    ASSERT_EQ(result.type, GEOM_LINE);
    tagGPosition a{}, b{};
    ZKGetGLineEndPts(static_cast<const GLine*>(result.pRecord), &a, &b, &st);
    EXPECT_TRUE(Near(a, P(0, 0, 0), 1e-12));
    EXPECT_TRUE(Near(b, P(3, 0, 0), 1e-12)) << "the stretch covered, beyond the last point";
    ZKGTypedCurveFreeMem(&result, &st);
}

TEST_F(TypedTransforms, UnservedCodesAndBadArguments)
{
    Owned chain(GEOM_COMPLEXSTRING);
    const tagG4x4 D = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    GTypedCurve result{};
    long st = -1;
    int reduced = -1, isPoint = -1;
    tagGPosition p{};
    ZKTypedCurveTransform4x4(&D, &chain.tc, &reduced, &isPoint, &result, &p, &st);
    EXPECT_EQ(st, ZK_NOT_AVAILABLE);
    EXPECT_EQ(result.pRecord, nullptr);
    Owned odd(GEOM_LINE);
    odd.tc.type = 99;
    ZKTypedCurveTransform4x4(&D, &odd.tc, &reduced, &isPoint, &result, &p, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    // The real type goes back before the next call, so that the only thing wrong there is the
    // shared destination. The destructor also needs it to free the record as a line.
    odd.tc.type = GEOM_LINE;
    ZKTypedCurveTransform4x4(&D, &odd.tc, &reduced, &isPoint, &odd.tc, &p, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "the result may not be the curve itself";
}

TEST_F(TypedTransforms, EveryAllocationOfThe4x4TransformIsBalanced)
{
    Owned arc(GEOM_ARC), bsp(GEOM_BSPCURVE, 4, 3, 1), ls(GEOM_LINESTRING, 3), line(GEOM_LINE);
    arc.as<GArc>() = MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 0.5, 0.0, 2.0);
    GBspCurve& b = bsp.as<GBspCurve>();
    const tagGPosition poles[4] = {P(0, 0, 0), P(1, 2, 0), P(2, -1, 1), P(3, 1, 2)};
    const double knots[7] = {0, 0, 0, 0.5, 1, 1, 1};
    std::copy(poles, poles + 4, b.pPoles);
    std::copy(knots, knots + 7, b.pKnots);
    // The curve was allocated as rational, so its weights need values too: 1, 1.25, 1.5 and 1.75.
    for (int i = 0; i < 4; ++i)
        b.pWeights[i] = 1.0 + 0.25 * i;
    GLineString& l = ls.as<GLineString>();
    l.pPoints[0] = P(0, 0, 0);
    l.pPoints[1] = P(1, 0, 0);
    l.pPoints[2] = P(1, 1, 1);
    const tagGPosition a = P(0, 0, 0), e = P(1, 1, 1);
    long st = 0;
    ZKGLineBy2Pts(&a, &e, &line.as<GLine>(), &st);
    const tagG4x4 perspective = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.1, 0.2, 0, 1});
    const tagG4x4 flat = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    for (const tagG4x4* D : {&perspective, &flat})
        for (GTypedCurve* tc : {&arc.tc, &bsp.tc, &ls.tc, &line.tc}) {
            SCOPED_TRACE(static_cast<int>(tc->type));
            // The body may run many times, so it makes its own result and frees it on each pass,
            // after failures as well. What remains on the heap is then what the transform itself
            // failed to release.
            long calls = ForEachAllocationFailure(
                [&] {
                    GTypedCurve result{};
                    long s = 0;
                    int reduced = 0, isPoint = 0;
                    tagGPosition p{};
                    ZKTypedCurveTransform4x4(D, tc, &reduced, &isPoint, &result, &p, &s);
                    if (s != ZK_OK) {
                        // Either code is accepted, because the failing allocation may be reported
                        // as lack of memory or as an error from the library.
                        EXPECT_TRUE(s == ZK_NO_MEMORY || s == ZK_LIBRARY_ERROR) << s;
                        EXPECT_EQ(result.pRecord, nullptr);
                    }
                    long f = 0;
                    ZKGTypedCurveFreeMem(&result, &f);
                },
                [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
            EXPECT_GT(calls, 0);
        }
}

TEST_F(TypedTransforms, SimilarityIntoABlockShapedForAnotherKind)
{
    // The destination holds a line string with its points; the source is a B-spline curve.
    Owned bsp(GEOM_BSPCURVE, 4, 3, 0);
    GBspCurve& b = bsp.as<GBspCurve>();
    const tagGPosition poles[4] = {P(0, 0, 0), P(1, 2, 0), P(2, -1, 1), P(3, 1, 2)};
    const double knots[7] = {0, 0, 0, 0.5, 1, 1, 1};
    std::copy(poles, poles + 4, b.pPoles);
    std::copy(knots, knots + 7, b.pKnots);
    // The destination starts with a line string's record and point array, which have to give way
    // to poles and knots. Its owner later frees it by the new type.
    Owned dest(GEOM_LINESTRING, 2);
    const tagGTransf T = BuildTransf(BuildMatrix(U(0, 1, 0), U(-1, 0, 0), U(0, 0, 1), 0), V(1, 2, 3), 2.0, 1, 0, 0);
    long st = -1;
    ZKTypedCurveTransform(&bsp.tc, &T, &dest.tc, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(dest.tc.type, GEOM_BSPCURVE);
    const GBspCurve& r = dest.as<GBspCurve>();
    ASSERT_EQ(r.numPoles, 4u);
    // A similarity maps a B-spline by mapping its poles, so comparing poles is enough. Each is
    // copied first because *= changes its operand.
    for (int i = 0; i < 4; ++i) {
        tagGPosition q = poles[i];
        q *= T;
        EXPECT_TRUE(Near(r.pPoles[i], q, 1e-12));
    }
    // A line string destination too short for the source is refused, not overrun.
    Owned ls(GEOM_LINESTRING, 5), small(GEOM_LINESTRING, 2);
    for (int i = 0; i < 5; ++i)
        ls.as<GLineString>().pPoints[i] = P(i, i * i, 0);
    ZKTypedCurveTransform(&ls.tc, &T, &small.tc, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST_F(TypedTransforms, SelfIntersectionOfAFigureEightLineStringInArcLength)
{
    Owned ls(GEOM_LINESTRING, 4);
    GLineString& l = ls.as<GLineString>();
    l.pPoints[0] = P(0, 0, 0);
    l.pPoints[1] = P(2, 2, 0);
    l.pPoints[2] = P(2, 0, 0);
    l.pPoints[3] = P(0, 2, 0);
    long st = -1;
    int n = -1, no = -1;
    double *p1 = nullptr, *p2 = nullptr, *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    ZKTypedCurveSelfIntersect(&ls.tc, &n, &p1, &p2, &no, &a, &b, &c, &d, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(no, 0);
    EXPECT_EQ(a, nullptr);
    // The first and third legs are each sqrt(8) = 2.828 long and cross at (1, 1, 0), halfway along
    // both. In arc length that is 1.414 on the first pass and 2.828 + 2 + 1.414 = 6.243 on the
    // second.
    const double s = std::sqrt(8.0);
    EXPECT_NEAR(p1[0], s / 2, 1e-9);
    EXPECT_NEAR(p2[0], s + 2 + s / 2, 1e-9);
    for (double t : {p1[0], p2[0]}) {
        tagGPosition q{};
        ZKGetGLineStringGPositionFromPar(&l, t, &q, &st);
        EXPECT_TRUE(Near(q, P(1, 1, 0), 1e-9));
    }
    // The two parameter arrays are allocated by the call and are the caller's to free.
    ZKFree(p1);
    ZKFree(p2);
}

TEST_F(TypedTransforms, SelfIntersectionOfAComplexStringFromItsPoints)
{
    // Four members, the second a line of no length, which the library's curve leaves out: the
    // crossing lies halfway along the first member and halfway along the fourth.
    Owned chain(GEOM_COMPLEXSTRING);
    // Each element is built in place under C++17's guaranteed elision. A real copy of a temporary
    // would leave the array with a record already freed.
    Owned lines[4] = {Owned(GEOM_LINE), Owned(GEOM_LINE), Owned(GEOM_LINE), Owned(GEOM_LINE)};
    const GTypedCurve models[4] = {lines[0].tc, lines[1].tc, lines[2].tc, lines[3].tc};
    long st = 0;
    GComplexString& cs = chain.as<GComplexString>();
    ZKComplexStringAllocFrmGTypedCurve(4, models, &cs, &st);
    ASSERT_EQ(st, ZK_OK);
    const tagGPosition pts[5] = {P(0, 0, 0), P(2, 2, 0), P(2, 2, 0), P(2, 0, 0), P(0, 2, 0)};
    // The lines above serve only as models of the member kinds; the geometry goes into the chain's
    // members here. pts[1] equals pts[2], which makes the second member the one of no length.
    for (int i = 0; i < 4; ++i)
        ZKGLineBy2Pts(&pts[i], &pts[i + 1], static_cast<GLine*>(cs.pCurves[i].pRecord), &st);
    int n = -1, no = -1;
    double *p1 = nullptr, *p2 = nullptr, *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    ZKTypedCurveSelfIntersect(&chain.tc, &n, &p1, &p2, &no, &a, &b, &c, &d, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(n, 1);
    // A parameter is the member's index plus the fraction along it: 0 + 0.5 and 3 + 0.5. Counting
    // only the members left after the empty one is dropped would give 2.5 for the second.
    EXPECT_NEAR(p1[0], 0.5, 1e-9);
    EXPECT_NEAR(p2[0], 3.5, 1e-9);
    ZKFree(p1);
    ZKFree(p2);
    ForEachAllocationFailure(
        [&] {
            long s = 0;
            int k = -1, ko = -1;
            double *q1 = nullptr, *q2 = nullptr, *oa = nullptr, *ob = nullptr, *oc = nullptr, *od = nullptr;
            ZKTypedCurveSelfIntersect(&chain.tc, &k, &q1, &q2, &ko, &oa, &ob, &oc, &od, &s);
            // On failure the call has to leave a null array and a count of 0, so a caller that
            // ignores the status finds nothing to read.
            if (s != ZK_OK) {
                EXPECT_EQ(q1, nullptr);
                EXPECT_EQ(k, 0);
            }
            ZKFree(q1);
            ZKFree(q2);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
}

}  // namespace
