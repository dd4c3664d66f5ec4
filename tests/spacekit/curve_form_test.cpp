// Form of B-splines given by parts, closure and degeneracy of typed curves, and typed curves
// allocated in the shape of a model.
#include "heap_fixture.h"
#include "spatial_test_support.h"

using namespace spacekit_test;

namespace {

class CurveForm : public HeapCheckedTest {};

TEST_F(CurveForm, SetFormCases)
{
    const tagGPosition open[] = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)};
    const double k3[] = {0, 0, 0, 1, 1, 1};
    // Order-2 polygons closing on themselves.
    const tagGPosition sameWay[] = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(-1, 1, 0), P(-1, 0, 0), P(0, 0, 0)};
    // Both polygons leave the origin along +x. The last leg here runs from (2, 0, 0) back to the
    // origin, along -x, so the ends meet without a common tangent; in sameWay it comes from (-1,
    // 0, 0), along +x, and the tangents agree.
    const tagGPosition backWay[] = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(2, 0, 0), P(0, 0, 0)};
    const double k6o2[] = {0, 0, 1, 2, 3, 4, 5, 5};
    const double k5o2[] = {0, 0, 1, 2, 3, 4, 4};
    // A cubic leaving the seam along +x with a tight turn and coming back along +x with a wide
    // one: one tangent, end radii far apart.
    const tagGPosition cubic[] = {P(0, 0, 0),  P(0.1, 0, 0), P(0.1, 0.1, 0), P(-3, 3, 0),
                                  P(-3, 0, 0), P(-2, 0, 0),  P(0, 0, 0)};
    // With these knots the cubic starts with first derivative (0.3, 0, 0) and second derivative
    // (-0.6, 0.3, 0): curvature 0.09 / 0.027, about 3.33, a radius of 0.3. The last three poles
    // lie on the x axis, so the curvature at the other end is zero and the form cannot rise above
    // an equal tangent.
    const double k7o4[] = {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4};
    // The first two poles coincide and so do the last two, which makes both end derivatives zero.
    // They have no direction to compare, so the form stays at plain closure although the end
    // points meet.
    const tagGPosition tiny[] = {P(0, 0, 0), P(0, 0, 0), P(1, 1, 0), P(0, 0, 0), P(0, 0, 0)};
    const double k5o3[] = {0, 0, 0, 1, 2, 3, 3, 3};
    // First and last pole coincide here too, yet both rows expect FORM_OPEN: a curve shrunk to a
    // point does not count as closed, whether the caller already says DEGENERATE or leaves the
    // scope UNKNOWN.
    const tagGPosition onePoint[] = {P(2, 2, 2), P(2, 2, 2), P(2, 2, 2)};
    struct Case {
        const tagGPosition* poles;
        unsigned long n;
        unsigned char order;
        const double* knots;
        unsigned char scope;
        int periodic;
        unsigned char form;
        const char* why;
    } cases[] = {
        {open, 3, 3, k3, UNKNOWN, 0, FORM_OPEN, "first and last poles apart"},
        {open, 3, 3, k3, UNKNOWN, 1, FORM_CLOSED_PERIODIC, "periodic without any test"},
        {sameWay, 6, 2, k6o2, PLANAR, 0, FORM_CLOSED_WITH_TANGENT, "order 2, end tangents the same way"},
        {backWay, 5, 2, k5o2, PLANAR, 0, FORM_CLOSED, "order 2, end tangents opposite"},
        {cubic, 7, 4, k7o4, PLANAR, 0, FORM_CLOSED_WITH_TANGENT, "cubic, end radii differ"},
        {tiny, 5, 3, k5o3, PLANAR, 0, FORM_CLOSED, "an end derivative of no length"},
        {onePoint, 3, 3, k3, UNKNOWN, 0, FORM_OPEN, "scope unknown, all poles on one point"},
        {onePoint, 3, 3, k3, DEGENERATE, 0, FORM_OPEN, "scope degenerate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        unsigned char form = 99;
        long st = -1;
        ZKSetForm(c.n, c.order, c.poles, nullptr, c.knots, c.scope, c.periodic, &form, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(form, c.form);
    }
}

TEST_F(CurveForm, AFullCircleAsARationalSplineHasEqualEndCurvature)
{
    GEllipse circle = MakeEllipse(P(1, 2, 3), U(0, 0, 1), V(2, 0, 0), 1.0);
    GBspCurve b{};
    long st = -1;
    ZKGEllipse3dToGBspCurve3d(&circle, &b, &st);
    ASSERT_EQ(st, ZK_OK);
    // ZKSetForm gets the poles multiplied by their weights, while the record keeps them as points
    // in space, so they are multiplied out first: a pole (3, 4, 3) of weight 0.5 would go in as
    // (1.5, 2, 1.5).
    std::vector<tagGPosition> weighted(b.numPoles);
    for (std::uint32_t i = 0; i < b.numPoles; ++i)
        weighted[i] = P(b.pPoles[i].x * b.pWeights[i], b.pPoles[i].y * b.pWeights[i], b.pPoles[i].z * b.pWeights[i]);
    unsigned char form = 0;
    ZKSetForm(b.numPoles, b.order, weighted.data(), b.pWeights, b.pKnots, PLANAR, 0, &form, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(form, FORM_CLOSED_WITH_CURVATURE);
    // Through the typed layer: the unknown form is computed and stored.
    b.form = FORM_UNKNOWN;
    GTypedCurve tc{&b, GEOM_BSPCURVE};
    int closed = -1;
    ZKTypedCurveIsClosed(&tc, &closed, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(b.form, FORM_CLOSED_WITH_CURVATURE);
    ZKGBspCurveFreeMem(&b, &st);
}

TEST_F(CurveForm, ClosureByType)
{
    // The arc spans 0 to 2 pi, so its end points meet, but the expected answer is still 0. A
    // caller that wants to catch a full turn has to look at the angles.
    GArc full = MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 0.0, 2 * kPi);
    GEllipse e = MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 0.5);
    GLine l{};
    LocalLineString square({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 0, 0)});
    square.record.form = FORM_UNKNOWN;
    struct Case {
        GTypedCurve tc;
        int closed;
        const char* why;
    } cases[] = {
        {{&full, GEOM_ARC}, 0, "a full-circle arc is not closed"},
        {{&e, GEOM_ELLIPSE}, 1, "an ellipse is"},
        {{&l, GEOM_LINE}, 0, "a line is not"},
        {{&square.record, GEOM_LINESTRING}, 1, "a closed triangle, form computed"},
    };
    for (Case& c : cases) {
        int closed = -1;
        long st = -1;
        ZKTypedCurveIsClosed(&c.tc, &closed, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        EXPECT_EQ(closed, c.closed) << c.why;
    }
    EXPECT_EQ(square.record.form, FORM_CLOSED) << "the form was stored";
    // For code 40 the call reports ZK_OK but leaves the flag alone, so a caller must give it a
    // value beforehand. ZKTypedCurveCheckDegen answers the same code with ZK_INVALID_ARG in the
    // next test.
    GTypedCurve other{&l, 40};
    int closed = -7;
    long st = -1;
    ZKTypedCurveIsClosed(&other, &closed, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(closed, -7) << "nothing set for another code";
}

TEST_F(CurveForm, DegeneracyByType)
{
    GArc tinyArc = MakeArc(P(1, 2, 3), U(0, 0, 1), V(1e-9, 0, 0), 1.0, 0.0, kPi);
    GLine shortLine{};
    shortLine.rootPoint = P(0, 0, 0);
    shortLine.direction = U(1, 0, 0);
    shortLine.start = 0;
    shortLine.end = 2e-6;
    // Only the end parameter differs from shortLine, so the two rows bracket the length limit
    // between 1e-7 and 2e-6. The point expected for the degenerate one is its middle, (0 + 1e-7) /
    // 2 = 5e-8 along x.
    GLine dotLine = shortLine;
    dotLine.end = 1e-7;
    LocalLineString stuck({P(1, 1, 1), P(1, 1, 1), P(1, 1, 1)});
    struct Case {
        GTypedCurve tc;
        int degenerate;
        tagGPosition point;
        const char* why;
    } cases[] = {
        {{&tinyArc, GEOM_ARC}, 1, P(1, 2, 3), "an arc of radius 1e-9: its centre"},
        {{&shortLine, GEOM_LINE}, 0, P(1e-6, 0, 0), "a line of length 2e-6 is not"},
        {{&dotLine, GEOM_LINE}, 1, P(5e-8, 0, 0), "a line of length 1e-7 is"},
        {{&stuck.record, GEOM_LINESTRING}, 1, P(1, 1, 1), "a line string on one point"},
    };
    for (Case& c : cases) {
        int degenerate = -1;
        tagGPosition p{};
        long st = -1;
        ZKTypedCurveCheckDegen(&c.tc, &degenerate, &p, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        EXPECT_EQ(degenerate, c.degenerate) << c.why;
        if (degenerate == 1) {
            EXPECT_TRUE(Near(p, c.point, 1e-12)) << c.why;
        }
    }
    EXPECT_EQ(stuck.record.scope, DEGENERATE) << "the scope was stored";
    GTypedCurve point{&shortLine, 40};
    int degenerate = -1;
    tagGPosition p{};
    long st = -1;
    ZKTypedCurveCheckDegen(&point, &degenerate, &p, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST_F(CurveForm, AChainGetsItsFormAndScopeComputedAndStored)
{
    const tagGPosition a = P(0, 0, 1), b = P(2, 0, 1), c = P(0, 2, 1);
    GLine sides[3];
    long st = -1;
    ZKGLineBy2Pts(&a, &b, &sides[0], &st);
    ZKGLineBy2Pts(&b, &c, &sides[1], &st);
    ZKGLineBy2Pts(&c, &a, &sides[2], &st);
    GTypedCurve members[3] = {{&sides[0], GEOM_LINE}, {&sides[1], GEOM_LINE}, {&sides[2], GEOM_LINE}};
    // The chain points at the stack array and the lines behind it and owns none of them, so
    // nothing is freed. Form and scope start unknown: the closure call fills in the first, the
    // degeneracy call the second.
    GComplexString cs{members, 3, FORM_UNKNOWN, UNKNOWN};
    GTypedCurve tc{&cs, GEOM_COMPLEXSTRING};
    int closed = -1;
    ZKTypedCurveIsClosed(&tc, &closed, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(closed, 1);
    EXPECT_GT(cs.form, FORM_OPEN) << "the form was stored";
    int degenerate = -1;
    tagGPosition p{};
    ZKTypedCurveCheckDegen(&tc, &degenerate, &p, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(degenerate, 0);
    EXPECT_EQ(cs.scope, PLANAR) << "the scope was stored";
}

TEST_F(CurveForm, AllocationShapedLikeAModel)
{
    GArc arc = MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 0.0, 1.0);
    GTypedCurve arcModel{&arc, GEOM_ARC};
    GTypedCurve out{};
    long st = -1;
    ZKTypedCurveAllocWithCurve(&arcModel, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(out.type, GEOM_ARC);
    ZKGTypedCurveFreeMem(&out, &st);

    // The model has counts but no arrays, and its numKnots stays 0. The shape comes from poles and
    // order alone, 7 + 4 = 11 knots, and rational = 1 asks for weights.
    GBspCurve model{};
    model.numPoles = 7;
    model.order = 4;
    model.rational = 1;
    GTypedCurve bspModel{&model, GEOM_BSPCURVE};
    ForEachAllocationFailure(
        [&] {
            GTypedCurve shaped{};
            long s = -1;
            ZKTypedCurveAllocWithCurve(&bspModel, &shaped, &s);
            if (s == ZK_OK) {
                const GBspCurve& b = *static_cast<GBspCurve*>(shaped.pRecord);
                EXPECT_EQ(b.numPoles, 7u);
                EXPECT_EQ(b.numKnots, 11u);
                EXPECT_NE(b.pWeights, nullptr);
                EXPECT_NE(b.pKnots, nullptr);
            } else {
                EXPECT_TRUE(s == ZK_NO_MEMORY || s == ZK_LIBRARY_ERROR) << s;
            }
            long f = -1;
            // Runs after a failed allocation too: whatever state the call leaves shaped in must be
            // one the free accepts, and the outstanding block count must then be back at its
            // earlier value.
            ZKGTypedCurveFreeMem(&shaped, &f);
            EXPECT_EQ(f, ZK_OK);
        },
        [](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
}

TEST_F(CurveForm, CopiesRefuseAnUnknownCodeButKeepIt)
{
    GLine l{};
    GTypedCurve src{&l, 23};
    GTypedCurve dst{};
    long st = -1;
    ZKGTypedCurveAllocMem(GEOM_LINE, 0, 0, 0, &dst, &st);
    ZKGTypedCurveCopy(&src, &dst, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(dst.type, 23);
    // The refused copy left 23 in dst.type while the block is still the line record allocated
    // above. The code is put back so that the free sees the type the block was allocated for.
    dst.type = GEOM_LINE;
    ZKGTypedCurveFreeMem(&dst, &st);
    GTypedCurve fresh{};
    ZKGTypedCurveCopyWithAlloc(&src, &fresh, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(fresh.type, 23);
    EXPECT_NE(fresh.pRecord, nullptr) << "the block stays attached";
    ZKFree(fresh.pRecord);
}

}  // namespace
