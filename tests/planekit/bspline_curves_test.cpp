// Planar B-spline records: knot rules, knot tolerance, construction, ratios over knot ranges
// that do not start at 0, reversal and transforms against sampled shape, forms.
#include "planar_test_support.h"

#include <vector>

#include "heap_fixture.h"

using namespace planekit_test;

namespace {

// A curve over the caller's arrays (not owned): poles, knots and optional weights.
struct Curve {
    // These vectors hold the storage that `rec` points into, so they must not grow or be replaced
    // while the record is in use.
    std::vector<tagGPosition2d> poles;
    std::vector<double> knots;
    std::vector<double> weights;
    // Moving a vector keeps its buffer, so a moved Curve stays sound; a copied one would have a
    // record that still points at the original's arrays.
    GBspCurve2d rec{};

    Curve(unsigned char order, std::vector<tagGPosition2d> p, std::vector<double> k, std::vector<double> w = {})
        : poles(std::move(p)), knots(std::move(k)), weights(std::move(w))
    {
        // The pointers are taken from the members, since the constructor's parameters have been
        // moved from by now.
        rec.pPoles = poles.data();
        rec.pKnots = knots.data();
        // Without weights both signs of a rational curve are off: the pointer is null and the
        // field is 0.
        rec.pWeights = weights.empty() ? nullptr : weights.data();
        rec.rational = weights.empty() ? 0 : 1;
        rec.numPoles = static_cast<std::uint32_t>(poles.size());
        rec.numKnots = static_cast<std::uint32_t>(knots.size());
        rec.order = order;
        rec.length = -1.0;
    }
};

// Points of an input and of a result are read through the same service, so a comparison between
// them tests the shape and not two ways of evaluating it. A failed evaluation is recorded without
// stopping the test.
tagGPosition2d At(const GBspCurve2d& c, double u)
{
    tagGPosition2d p{};
    long st = kDirty;
    ZKGBspCurveGetPositionFromParameter2d(&c, u, &p, &st);
    EXPECT_EQ(st, ZK_OK);
    return p;
}

// Six poles of order 4 need ten knots. The interior knots 1 and 3 divide the range 0 to 4
// unevenly.
Curve Cubic()
{
    return Curve(4, {P(0, 0), P(1, 2), P(3, 3), P(4, 1), P(6, 0), P(7, 2)}, {0, 0, 0, 0, 1, 3, 4, 4, 4, 4});
}

// `tol` is the gap within which neighbouring knots count as equal. The order is not part of a
// case, as the whole table is checked with order 4.
struct KnotCase {
    std::vector<double> knots;
    double tol;
    long valid;
    const char* why;
};
void PrintTo(const KnotCase& c, std::ostream* os)
{
    *os << c.why;
}

class CheckKnots : public ::testing::TestWithParam<KnotCase> {};

TEST_P(CheckKnots, FollowsTheMultiplicityRule)
{
    const KnotCase& c = GetParam();
    // A bad knot vector is a verdict in `valid`, not a failed call, so the status is expected to
    // be ZK_OK in all cases.
    long valid = -1, st = kDirty;
    ZKCheckKnots(static_cast<long>(c.knots.size()), 4, c.knots.data(), c.tol, &valid, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(valid, c.valid);
}

// At order 4 an interior knot may occur three times; a fourth would allow the curve to break
// there. The four knots between 1 and 1 + 3e-12 lie within 1e-10 of one another, so they count as
// one knot of multiplicity four and are refused.
INSTANTIATE_TEST_SUITE_P(
    Order4, CheckKnots,
    ::testing::Values(
        KnotCase{{0, 0, 0, 0, 1, 2, 2, 3, 3, 3, 3}, 1e-10, 1, "double interior knot"},
        KnotCase{{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, 1e-10, 1, "multiplicity order minus one"},
        KnotCase{{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}, 1e-10, 0, "multiplicity order"},
        KnotCase{{0, 0, 0, 0, 1, 1 + 1e-12, 1 + 2e-12, 1 + 3e-12, 2, 2, 2, 2}, 1e-10, 0, "near knots count as one"},
        KnotCase{{0, 0, 0, 0, 2, 1, 3, 3, 3, 3}, 1e-10, 0, "decreasing interior knot"},
        KnotCase{{0, 0, 1, 0, 2, 3, 3, 3, 3}, 1e-10, 0, "decreasing start run"}),
    [](const ::testing::TestParamInfo<KnotCase>& i) { return Why(i); });

TEST(BspKnotTolerance, ShortCurveUsesTheDistanceToleranceItself)
{
    // The legs between the poles add up to about 0.38, so the curve is shorter than one unit.
    Curve c(4, {P(0, 0), P(0.1, 0.1), P(0.2, 0.1), P(0.3, 0.0)}, {0, 0, 0, 0, 1, 1, 1, 1});
    double tol = 0.0;
    long st = kDirty;
    ZKBspCurveGetKnotTolerance2d(&c.rec, &tol, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_DOUBLE_EQ(tol, GetDistanceTolerance());
}

TEST(BspConstruction, DefaultKnotsFromPoints)
{
    // The legs are 3 and 4 long, and their sum of 7 is the end of the default knot range.
    const tagGPosition2d a = P(0, 0), b = P(3, 0), c = P(3, 4);
    const double L = 7.0;
    // With three poles, order 3 has no interior knot and order 2 has one. That knot is at L / 2 =
    // 3.5, an even division, and not at 3 where the first leg ends.
    for (long order : {3L, 2L}) {
        GBspCurve2d bsp{};
        long st = kDirty;
        // The count has to match the number of position pointers that follow it.
        ZKGBspCurveByOrPts2d(&st, &bsp, order, 3, &a, &b, &c);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(bsp.order, order);
        EXPECT_EQ(bsp.numKnots, 3u + order);
        const std::vector<double> want =
            order == 3 ? std::vector<double>{0, 0, 0, L, L, L} : std::vector<double>{0, 0, L / 2, L, L};
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_DOUBLE_EQ(bsp.pKnots[i], want[i]) << "order " << order << " knot " << i;
        // The end knots are repeated as often as the order, so the curve begins on its first pole
        // and finishes on its last.
        EXPECT_TRUE(Near(At(bsp, 0.0), a));
        EXPECT_TRUE(Near(At(bsp, L), c));
        // The record itself is a local, so the call that releases just its arrays is the right one
        // here; ZKBspCurveFree2d is for records made by ZKBspCurveAlloc2d.
        ZKGBspCurveFreeMem2d(&bsp, &st);
    }
}

TEST(BspConstruction, BadPositionsAndCountsRefused)
{
    const tagGPosition2d a = P(0, 0), b = P(1, 0);
    // None of the refusals below is followed by a release, so the count at the end must be
    // unchanged.
    const long before = BSHeapOutstanding();
    GBspCurve2d bsp{};
    long st = kDirty;
    // The cast passes the null as a position pointer, the same type as its neighbours in the list.
    ZKGBspCurveByOrPts2d(&st, &bsp, 2, 3, &a, static_cast<const tagGPosition2d*>(nullptr), &b);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "a null position";
    ZKGBspCurveByOrPts2d(&st, &bsp, 2, 2, &a, &a);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "equal neighbours";
    ZKGBspCurveByOrPts2d(&st, &bsp, 3, 2, &a, &b);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "fewer poles than the order";
    // Only two positions follow, so this has to be refused on the count alone, before the list is
    // walked.
    ZKGBspCurveByOrPts2d(&st, &bsp, 2, 70000, &a, &b);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "a count beyond what any caller can pass";
    EXPECT_EQ(BSHeapOutstanding(), before);
}

TEST(BspAlloc, WritesTheOrderAndFreesOnEveryFailure)
{
    GBspCurve2d* bsp = nullptr;
    long st = kDirty;
    // Five poles of order 3 give 5 + 3 = 8 knots, and the last flag asks for a weight array as
    // well.
    ZKBspCurveAlloc2d(&bsp, 5, 3, 1, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(bsp->order, 3);
    EXPECT_EQ(bsp->numKnots, 8u);
    EXPECT_NE(bsp->pWeights, nullptr);
    ZKBspCurveFree2d(bsp, &st);
    EXPECT_EQ(st, ZK_OK);
    // Unlike the standard free, this one reports a null pointer as an invalid argument.
    ZKBspCurveFree2d(nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

class BspAllocFailure : public HeapCheckedTest {};

TEST_F(BspAllocFailure, EveryAllocationOfTheBuilders)
{
    GBspCurve2d* bsp = nullptr;
    long st = 0;
    // The helper repeats the first function with a different allocation failing each time and
    // calls the second after each failure. The expected 4 fits one block each for the record, the
    // poles, the knots and the weights.
    EXPECT_EQ(ForEachAllocationFailure(
                  [&] {
                      ZKBspCurveAlloc2d(&bsp, 5, 3, 1, &st);
                      // A run in which nothing fails has to give its curve back, or the heap count
                      // would drift for the next run.
                      if (st == ZK_OK)
                          ZKBspCurveFree2d(bsp, &st);
                  },
                  [&](long, long before) {
                      EXPECT_EQ(st, ZK_NO_MEMORY);
                      EXPECT_EQ(bsp, nullptr);
                      // Failing at a later allocation must also release the blocks obtained before
                      // it.
                      EXPECT_EQ(BSHeapOutstanding(), before);
                  }),
              4);
    const tagGPosition2d a = P(0, 0), b = P(1, 0), c = P(1, 1), d = P(2, 3);
    GBspCurve2d rec{};
    ForEachAllocationFailure(
        [&] {
            // The record is cleared for each run, so the null pointers checked after a failure
            // can't be confused with leftovers of an earlier one.
            rec = GBspCurve2d{};
            ZKGBspCurveByOrPts2d(&st, &rec, 3, 4, &a, &b, &c, &d);
            if (st == ZK_OK)
                ZKGBspCurveFreeMem2d(&rec, &st);
        },
        [&](long, long before) {
            EXPECT_NE(st, ZK_OK);
            EXPECT_EQ(rec.pPoles, nullptr);
            EXPECT_EQ(rec.pKnots, nullptr);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
}

TEST(BspRatios, RunOverTheWholeKnotRange)
{
    // Knots from 2 to 6: a ratio is a share of that range, not of the last knot.
    Curve c(3, {P(0, 0), P(1, 2), P(3, 2), P(4, 0)}, {2, 2, 2, 4, 6, 6, 6});
    double u = 0.0, r = 0.0;
    long st = kDirty;
    // Half of the range of 4 is added to its start: 2 + 0.5 * 4 = 4.
    ZKGBspCurveGetParameterFromRatio2d(&c.rec, 0.5, &u, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_DOUBLE_EQ(u, 4.0);
    // (5 - 2) / 4 is 0.75; dividing by the last knot would give about 0.83.
    ZKGBspCurveGetRatioFromParameter2d(&c.rec, 5.0, &r, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_DOUBLE_EQ(r, 0.75);
    ZKGBspCurveGetRatioFromParameter2d(&c.rec, 2.0, &r, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_DOUBLE_EQ(r, 0.0);
    // A parameter just past the end is taken as the end, with a ratio of exactly 1 and not
    // slightly more.
    ZKGBspCurveGetRatioFromParameter2d(&c.rec, 6.0 + 1e-12, &r, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_DOUBLE_EQ(r, 1.0);
    // A parameter well outside gets its own status, and the output is set to 1e30, which can't be
    // taken for a share of the range.
    ZKGBspCurveGetRatioFromParameter2d(&c.rec, 9.0, &r, &st);
    EXPECT_EQ(st, ZK_OUTSIDE);
    EXPECT_EQ(r, 1e30);
    tagGPosition2d p{};
    ZKGBspCurveGetPositionFromRatio2d(&c.rec, 0.5, &p, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(p, At(c.rec, 4.0)));
    ZKGBspCurveGetPositionFromRatio2d(&c.rec, 1.0, &p, &st);
    EXPECT_TRUE(Near(p, P(4, 0)));
    ZKGBspCurveGetPositionFromRatio2d(&c.rec, 1.5, &p, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    // Round trip through a position on the curve.
    const tagGPosition2d q = At(c.rec, 3.0);
    // Parameter 3 is (3 - 2) / 4 = 0.25 of the range. The tolerance is looser than above because
    // the parameter is recovered from a point.
    ZKGBspCurveGetRatioFromPosition2d(&c.rec, &q, &r, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_NEAR(r, 0.25, 1e-7);
}

TEST(BspPoles, IndexIsNeverReduced)
{
    Curve c = Cubic();
    tagGPosition2d p = P(-1, -1);
    long st = kDirty;
    // Cut down to 16 bits, 65537 would become 1, a pole that exists. The index must be checked at
    // full width, and the output must stay as it was.
    ZKGBspCurveGetPole2d(&c.rec, 65536ul + 1ul, &p, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "65537 is not pole 1";
    EXPECT_TRUE(Near(p, P(-1, -1)));
    // Indices count from 0, so index 1 is the second pole.
    ZKGBspCurveGetPole2d(&c.rec, 1, &p, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(p, P(1, 2)));
    // Six poles end at index 5, so 6 is the first one past the end and is refused for writing too.
    ZKGBspCurveSetPole2d(&c.rec, 6, &p, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST(BspReverse, KeepsTheShapeAndMapsTheDomainOntoItself)
{
    // The range runs from 0 to 3 with its interior knot off centre, and the weights differ, so an
    // order left unreversed in poles, knots or weights changes the result.
    Curve c(3, {P(0, 0), P(1, 2), P(3, 2), P(4, 0)}, {0, 0, 0, 1, 3, 3, 3}, {1, 2, 0.5, 1});
    std::vector<tagGPosition2d> poles(4);
    std::vector<double> knots(7), weights(4);
    GBspCurve2d out{};
    // The output arrays are supplied by the caller at the sizes of the input.
    out.pPoles = poles.data();
    out.pKnots = knots.data();
    out.pWeights = weights.data();
    long st = kDirty;
    ZKBspCurveReverse2d(&c.rec, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    // Each knot k becomes 0 + 3 - k in reverse order, so the interior knot moves from 1 to 2 and
    // the range stays 0 to 3.
    const std::vector<double> want{0, 0, 0, 2, 3, 3, 3};
    EXPECT_EQ(knots, want);
    // Steps of 0.25 are exact in binary, so the loop does reach 3.0 and compares both ends.
    for (double u = 0.0; u <= 3.0; u += 0.25)
        EXPECT_TRUE(Near(At(out, u), At(c.rec, 3.0 - u))) << "u " << u;
    // A rational curve without a place for its weights is refused, since dropping them would
    // change the shape.
    GBspCurve2d missing = out;
    missing.pWeights = nullptr;
    ZKBspCurveReverse2d(&c.rec, &missing, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

class BspTransform : public HeapCheckedTest {};

TEST_F(BspTransform, MapsSampledPointsAndAllocatesMissingArrays)
{
    Curve c = Cubic();
    tagGTransf2d t{};
    // The matrix holds a quarter turn only. The factor 2 is kept apart in `scaling`, and `hasRot`
    // marks the matrix as being in use.
    t.matrix.m[0][0] = 0.0;
    t.matrix.m[0][1] = 1.0;
    t.matrix.m[1][0] = -1.0;
    t.matrix.m[1][1] = 0.0;
    t.translation = V(5, -1);
    t.scaling = 2.0;
    t.hasRot = 1;
    // The array pointers are null here, which leaves it to the transform to allocate them.
    GBspCurve2d out{};
    long st = kDirty;
    // A stored length is multiplied by the scale and not measured again: 10 * 2 = 20.
    c.rec.length = 10.0;
    ZKBspCurveTransform2d(&c.rec, &t, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_DOUBLE_EQ(out.length, 20.0);
    for (double u = 0.0; u <= 4.0; u += 0.5) {
        // Mapping the poles maps every point of the curve in the same way, so a point transformed
        // by hand must match the new curve at the same parameter.
        tagGPosition2d p = At(c.rec, u);
        p *= t;
        EXPECT_TRUE(Near(At(out, u), p)) << "u " << u;
    }
    ZKGBspCurveFreeMem2d(&out, &st);
}

TEST(BspForm, ClassifiesTheJoint)
{
    // A closed square polygon of order 2: ends meet, directions differ.
    Curve square(2, {P(0, 0), P(1, 0), P(1, 1), P(0, 1), P(0, 0)}, {0, 0, 1, 2, 3, 4, 4});
    // The start value 99 is used as a mark that no form has been written.
    unsigned char form = 99;
    long st = kDirty;
    // The square leaves the origin along x and returns to it down the y direction, so the ends
    // meet at a corner.
    ZKSetForm2d(&square.rec, 0, &form, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(form, FORM_CLOSED);
    // Order 2 that starts and ends along the same direction: tangent, never more.
    Curve straight(2, {P(0, 0), P(1, 0), P(1, 1), P(-1, 1), P(-1, 0), P(0, 0)}, {0, 0, 1, 2, 3, 4, 5, 5});
    // The first leg runs from (0, 0) to (1, 0) and the last from (-1, 0) to (0, 0), both towards
    // positive x.
    ZKSetForm2d(&straight.rec, 0, &form, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(form, FORM_CLOSED_WITH_TANGENT);
    Curve open = Cubic();
    ZKSetForm2d(&open.rec, 0, &form, &st);
    EXPECT_EQ(form, FORM_OPEN);
    // With the second argument at 1 the answer is periodic even for this curve, whose ends lie
    // apart: the flag goes before the geometry.
    ZKSetForm2d(&open.rec, 1, &form, &st);
    EXPECT_EQ(form, FORM_CLOSED_PERIODIC);
}

// The poles of each case begin and end at the origin, so the ends always meet and only the
// directions there decide the form.
struct JointCase {
    unsigned char order;
    std::vector<tagGPosition2d> poles;
    std::vector<double> knots;
    unsigned char form;
    const char* why;
};
void PrintTo(const JointCase& c, std::ostream* os)
{
    *os << c.why;
}

class BspJoint : public ::testing::TestWithParam<JointCase> {};

TEST_P(BspJoint, ClosedEndsAreClassifiedByTheirTangents)
{
    const JointCase& k = GetParam();
    Curve c(k.order, k.poles, k.knots);
    unsigned char form = 99;
    long st = kDirty;
    ZKSetForm2d(&c.rec, 0, &form, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(form, k.form);
    // With the form left unknown the closed test measures the ends.
    long closed = -1;
    c.rec.form = FORM_UNKNOWN;
    ZKGBspCurveIsClosed2d(&c.rec, &closed, &st);
    EXPECT_EQ(st, ZK_OK);
    // All three cases count as closed, whichever of the closed forms was found above.
    EXPECT_EQ(closed, 1);
}

// In the first case the first leg has no length and so no direction, which must lead to the plain
// closed form and not to an error. In the second the curve leaves along x and returns against it,
// so the tangents are parallel but opposite. In the third both end legs run along positive x, but
// the neighbouring poles (2, 3) and (-2, 2) bend the two ends differently.
INSTANTIATE_TEST_SUITE_P(
    Forms, BspJoint,
    ::testing::Values(JointCase{3,
                                {P(0, 0), P(0, 0), P(2, 0), P(2, 2), P(0, 0)},
                                {0, 0, 0, 1, 2, 3, 3, 3},
                                FORM_CLOSED,
                                "a doubled first pole leaves the start tangent undefined: closed, no failure"},
                      JointCase{2,
                                {P(0, 0), P(2, 0), P(2, 1), P(1, 0), P(0, 0)},
                                {0, 0, 1, 2, 3, 4, 4},
                                FORM_CLOSED,
                                "ends meet running in opposite directions: closed, not tangent"},
                      JointCase{3,
                                {P(0, 0), P(2, 0), P(2, 3), P(-2, 2), P(-2, 0), P(0, 0)},
                                {0, 0, 0, 1, 2, 3, 4, 4, 4},
                                FORM_CLOSED_WITH_TANGENT,
                                "ends meet along the same direction, bending unlike"}));

TEST(BspRational, AnsweredByTheWeightArrayAlone)
{
    Curve c = Cubic();
    // One weight for each of the six poles.
    std::vector<double> w(6, 1.0);
    long yes = -1, st = kDirty;
    // Field and array are set against each other in both directions, so an answer read from the
    // field would be wrong both times.
    c.rec.rational = 1;
    ZKGBspCurveIsRational2d(&c.rec, &yes, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(yes, 0) << "the rational field says 1 but there are no weights";
    c.rec.rational = 0;
    c.rec.pWeights = w.data();
    ZKGBspCurveIsRational2d(&c.rec, &yes, &st);
    EXPECT_EQ(yes, 1) << "weights present although the field says 0";
}

TEST(BspAccessors, NullCurveIsStatus5NotACrash)
{
    struct Case {
        // Lambdas without captures convert to this plain function pointer, so accessors with
        // different output types fit in one table.
        void (*call)(long*);
        const char* why;
    };
    const Case cases[] = {
        {[](long* st) {
             // Each entry passes a real output, so the null curve is the one bad argument and the
             // refusal can't come from anything else.
             unsigned long n = 0;
             ZKGBspCurveGetNumPoles2d(nullptr, &n, st);
         },
         "pole count"},
        {[](long* st) {
             unsigned long n = 0;
             ZKGBspCurveGetNumKnots2d(nullptr, &n, st);
         },
         "knot count"},
        {[](long* st) {
             unsigned char b = 0;
             ZKGBspCurveGetForm2d(nullptr, &b, st);
         },
         "form"},
        {[](long* st) {
             unsigned char b = 0;
             ZKGBspCurveGetScope2d(nullptr, &b, st);
         },
         "scope"},
        {[](long* st) {
             unsigned char b = 0;
             ZKGBspCurveGetOrder2d(nullptr, &b, st);
         },
         "order"},
        {[](long* st) {
             unsigned char b = 0;
             ZKGBspCurveGetDegree2d(nullptr, &b, st);
         },
         "degree"},
        {[](long* st) {
             long y = 0;
             ZKGBspCurveIsPeriodic2d(nullptr, &y, st);
         },
         "periodic"},
        {[](long* st) {
             long y = 0;
             ZKGBspCurveIsRational2d(nullptr, &y, st);
         },
         "rational"},
        {[](long* st) {
             long y = 0;
             ZKGBspCurveIsClosed2d(nullptr, &y, st);
         },
         "closed"},
        {[](long* st) {
             tagGPosition2d p[2];
             // The array getters take the address of a pointer. It points at a real buffer here,
             // so that argument is sound.
             tagGPosition2d* pp = p;
             ZKGBspCurveGetPoles2d(nullptr, &pp, st);
         },
         "poles"},
        {[](long* st) {
             double k[2];
             double* kp = k;
             ZKGBspCurveGetKnots2d(nullptr, &kp, st);
         },
         "knots"},
        {[](long* st) {
             double w[2];
             double* wp = w;
             ZKGBspCurveGetWeights2d(nullptr, &wp, st);
         },
         "weights"},
        {[](long* st) {
             tagGPosition2d p{};
             ZKGBspCurveGetPole2d(nullptr, 0, &p, st);
         },
         "get a pole"},
        {[](long* st) {
             tagGPosition2d p{};
             ZKGBspCurveSetPole2d(nullptr, 0, &p, st);
         },
         "set a pole"},
    };
    for (const Case& c : cases) {
        // Adds the accessor's name to a failure, since the assertion below is shared by the whole
        // table.
        SCOPED_TRACE(c.why);
        // The status is reset for each accessor, so the refusal of the previous one can't pass for
        // its own.
        long st = kDirty;
        c.call(&st);
        EXPECT_EQ(st, ZK_INVALID_ARG);
    }
}

TEST(BspValid, AcceptsSoundAndRefusesBrokenRecords)
{
    Curve c = Cubic();
    long valid = -1, st = kDirty;
    ZKBspCurveValid2d(&c.rec, &valid, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(valid, 1);
    // Six poles of order 4 require ten knots, so nine can't be right.
    c.rec.numKnots = 9;
    ZKBspCurveValid2d(&c.rec, &valid, &st);
    EXPECT_EQ(valid, 0) << "counts disagree";
    // The knot count is put back first, leaving the stored form as the only fault: the curve runs
    // from (0, 0) to (7, 2) and is not closed.
    c.rec.numKnots = 10;
    c.rec.form = FORM_CLOSED;
    ZKBspCurveValid2d(&c.rec, &valid, &st);
    EXPECT_EQ(valid, 0) << "stored form is not the curve's";
}

TEST(BspLineString, ChordKnotsAndBack)
{
    std::vector<tagGPosition2d> pts{P(0, 0), P(3, 0), P(3, 1)};
    // The line string borrows the points of the vector and does not own them.
    GLineString2d ls{pts.data(), 3, FORM_OPEN, PLANAR};
    GBspCurve2d bsp{};
    long st = kDirty;
    ZKGLineString2dToGBspCurve2d(&ls, &bsp, &st);
    ASSERT_EQ(st, ZK_OK);
    // The legs are 3 and 1 long, so the corner gets 3 / 4 = 0.75. The range is scaled to 0 to 1,
    // unlike the default knots of ZKGBspCurveByOrPts2d, which run up to the length.
    const double want[5] = {0, 0, 0.75, 1, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(bsp.pKnots[i], want[i]);
    // At order 2 the curve passes through each pole at its knot, so the corner of the line string
    // is kept.
    EXPECT_TRUE(Near(At(bsp, 0.75), P(3, 0)));
    // The point array starts out null and is allocated by the conversion, so the test has to
    // release it with ZKFree.
    GLineString2d back{};
    ZKGBspCurve2dToGLineString2d(&bsp, &back, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(back.numPoints, 3u);
    EXPECT_TRUE(Near(back.pPoints[2], P(3, 1)));
    ZKFree(back.pPoints);
    ZKGBspCurveFreeMem2d(&bsp, &st);
    // A short last chord cannot borrow from a next one.
    std::vector<tagGPosition2d> bad{P(0, 0), P(3, 0), P(3, 0)};
    // The last two points coincide, so the last chord has no length and would give no increase in
    // the knots.
    GLineString2d ls2{bad.data(), 3, FORM_OPEN, PLANAR};
    ZKGLineString2dToGBspCurve2d(&ls2, &bsp, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    // After the refusal the record holds no arrays, so nothing needs to be released here.
    EXPECT_EQ(bsp.pPoles, nullptr);
    EXPECT_EQ(bsp.pKnots, nullptr);
}

}  // namespace

namespace {

class BspSourceCurve : public HeapCheckedTest {};

TEST_F(BspSourceCurve, TransformCarriesTheCurveItStandsFor)
{
    GArc2d arc{P(0, 0), V(1, 0), 1.0, 1, 0.0, 1.5};
    GBspCurve2d bsp{};
    long st = kDirty;
    ZKGArc2dToGBspCurve2d(&arc, &bsp, &st);
    ASSERT_EQ(st, ZK_OK);
    // The holder is a local, while the arc record inside it comes from the library's allocator and
    // is released through the holder at the end.
    GTypedCurve2d source{nullptr, 0};
    ZKGTypedCurve2dAllocMem(GEOM_ARC2D, 0, 0, 0, &source, &st);
    *static_cast<GArc2d*>(source.pRecord) = arc;
    // The curve now refers to the arc it was made from, and the validity check must accept a
    // record with such a source.
    bsp.pCurve = &source;
    long valid = 0;
    ZKBspCurveValid2d(&bsp, &valid, &st);
    EXPECT_EQ(valid, 1);

    tagGTransf2d t{};
    // The matrix is the identity and the scale 1, so the transform is a pure shift and the centre
    // moves from (0, 0) to (2, 3).
    t.matrix.m[0][0] = t.matrix.m[1][1] = 1.0;
    t.translation = V(2, 3);
    t.scaling = 1.0;
    GBspCurve2d out{};
    ZKBspCurveTransform2d(&bsp, &t, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    // These checks stop the test on failure, because the line after them reads the record through
    // the pointer as an arc.
    ASSERT_NE(out.pCurve, nullptr);
    ASSERT_EQ(out.pCurve->type, GEOM_ARC2D);
    EXPECT_TRUE(Near(static_cast<const GArc2d*>(out.pCurve->pRecord)->center, P(2, 3)));
    // The output owns the source curve the transform made: its FreeMem releases it (the
    // fixture checks that no block is left).
    ZKGBspCurveFreeMem2d(&out, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(out.pCurve, nullptr);
    // Left in place, the pointer would let the next call release the arc that `source` itself
    // releases right after.
    bsp.pCurve = nullptr;  // the input's source curve is the test's own holder
    ZKGBspCurveFreeMem2d(&bsp, &st);
    ZKGTypedCurveFreeMem2d(&source, &st);
}

}  // namespace
