// Spatial B-spline curves: made from poles or through points, evaluated, measured, reversed,
// transformed, checked, stroked and clamped.  Geometry is checked by meaning: points lie on the
// curve, a moved curve is the image of the old one, a clamped curve traces the same points.
#include "heap_fixture.h"
#include "nurbs_eval.h"
#include "spatial_test_support.h"

#include <cmath>
#include <functional>
#include <vector>

using namespace spacekit_test;

namespace {

// Runs the ZK curve calls on small GBspCurve records and compares the results with closed-form
// geometry or with points computed by EvalNurbs. A test usually fills a Bsp through MakeFromKnots
// or QuarterArc, makes the call under test, then reads the record's fields directly or samples it
// with At. Several calls edit their record in place, so points needed for comparison are sampled
// beforehand or come from a second, equal curve. The fixture watches the heap, so blocks handed
// out by a call have to be released before the test ends. The last test repeats the allocating
// calls with allocations made to fail.
class BspCurves : public HeapCheckedTest {};

// Owns one curve record and frees it at scope exit. The record starts zeroed, so the destructor
// can also run when creation was refused. Don't copy a Bsp: both copies would pass the same arrays
// to the free call. Tests that spoil the counts put them back before the destructor runs.
struct Bsp {
    GBspCurve b{};
    ~Bsp()
    {
        // The status is only a place for the call to write to; a destructor has no caller to
        // report it to.
        long st = ZK_OK;
        ZKGBspCurveFreeMem(&b, &st);
    }
};

// Evaluates through EvalNurbs rather than a ZK call, so it can serve as the reference for them.
// The rational flag decides whether weights are used; a non-rational curve passes null whatever
// pWeights holds.
tagGPosition At(const GBspCurve& b, double u)
{
    return EvalNurbs(b.pPoles, b.rational ? b.pWeights : nullptr, b.pKnots, b.numPoles, b.order, u);
}

// Builds a non-periodic curve without a source curve. An empty knot list is passed as null, which
// makes the creation compute the knots; a given list must hold poles + order values, such as 7 for
// 4 poles of order 3. The ASSERT leaves only this helper, so after a failure the calling test
// still runs on with whatever the record holds.
void MakeFromKnots(Bsp& out, const std::vector<tagGPosition>& poles, const std::vector<double>& knots,
                   unsigned char order, const double* weights = nullptr)
{
    long st = -1;
    ZKCreateGBspCurve(poles.data(), weights, knots.empty() ? nullptr : knots.data(), poles.size(), nullptr, order, 0,
                      &out.b, &st);
    ASSERT_EQ(st, ZK_OK);
}

// A quarter circle of radius 2 in the x-y plane about the origin, as a rational B-spline.
void QuarterArc(Bsp& out)
{
    GArc arc = MakeArc(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0, 0.0, kPi / 2);
    long st = -1;
    ZKGArc3dToGBspCurve3d(&arc, &out.b, &st);
    ASSERT_EQ(st, ZK_OK);
}

TEST_F(BspCurves, CreatedCurveKeepsItsOwnCopyOfTheSourceCurve)
{
    // The half circle has nothing to do with the poles used below. It is just a recognisable
    // payload for the source curve.
    GArc arc = MakeArc(P(1, 2, 3), U(0, 0, 1), V(1, 0, 0), 1.0, 0.0, kPi);
    GTypedCurve source{};
    long st = -1;
    ZKGTypedCurveAllocMem(GEOM_ARC, 0, 0, 0, &source, &st);
    ASSERT_EQ(st, ZK_OK);
    *static_cast<GArc*>(source.pRecord) = arc;
    const std::vector<tagGPosition> poles = {P(0, 0, 0), P(1, 1, 0), P(2, 1, 0), P(3, 0, 0)};
    // A bare record instead of a Bsp, because the test frees it by hand and checks the status of
    // that free.
    GBspCurve b{};
    ZKCreateGBspCurve(poles.data(), nullptr, nullptr, 4, &source, 4, 0, &b, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_NE(b.pCurve, nullptr);
    // Wrapper and record are separate blocks, so both addresses must differ from the caller's.
    // Sharing either one would make the two frees at the end release it twice.
    EXPECT_NE(b.pCurve, &source);
    EXPECT_NE(b.pCurve->pRecord, source.pRecord) << "the record must not take over the caller's block";
    EXPECT_EQ(b.pCurve->type, GEOM_ARC);
    // The angle is copied, not recomputed, so exact equality is right here.
    EXPECT_EQ(static_cast<GArc*>(b.pCurve->pRecord)->endAngle, kPi);
    // Both are freed, each once (the heap fixture sees every block returned).
    ZKGTypedCurveFreeMem(&source, &st);
    EXPECT_EQ(st, ZK_OK);
    ZKGBspCurveFreeMem(&b, &st);
    EXPECT_EQ(st, ZK_OK);
}

TEST_F(BspCurves, CreationClassifiesAndComputesKnots)
{
    // One case for each scope the creation can report here. The twisted poles span a volume:
    // measured from the first pole, the other three have the determinant 1 * (1 * 3 - 1 * 1) = 2,
    // which is not zero, so no plane holds them.
    struct Case {
        std::vector<tagGPosition> poles;
        unsigned char order;
        unsigned char scope, form;
        const char* why;
    } cases[] = {
        {{P(0, 0, 0), P(1, 0, 0), P(3, 0, 0), P(6, 0, 0)}, 3, COLLINEAR, FORM_OPEN, "straight poles"},
        {{P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), P(0, 0, 0)}, 2, PLANAR, FORM_CLOSED, "closed square"},
        {{P(0, 0, 0), P(1, 0, 0), P(1, 1, 1), P(0, 1, 3)}, 4, NON_PLANAR, FORM_OPEN, "twisted"},
    };
    for (const Case& k : cases) {
        Bsp c;
        MakeFromKnots(c, k.poles, {}, k.order);
        EXPECT_EQ(c.b.scope, k.scope) << k.why;
        EXPECT_EQ(c.b.form, k.form) << k.why;
        // The computed knot vector has poles + order entries: 4 + 3 = 7, 5 + 2 = 7 and 4 + 4 = 8
        // for the three cases.
        EXPECT_EQ(c.b.numKnots, k.poles.size() + k.order) << k.why;
        // Creation does not measure the curve. A real length cannot be negative, so -1.0 cannot be
        // taken for one.
        EXPECT_EQ(c.b.length, -1.0) << k.why;
        EXPECT_EQ(c.b.rational, 0) << k.why;
        EXPECT_EQ(c.b.pWeights, nullptr) << k.why;
        long valid = 0, st = -1;
        ZKBspCurveValid(&c.b, &valid, &st);
        EXPECT_EQ(st, ZK_OK) << k.why;
        EXPECT_EQ(valid, 1) << k.why;
        // Clamped: the curve starts at its first pole and ends at its last.
        tagGPosition s{}, e{};
        ZKGetGBspCurveEndPts(&c.b, &s, &e, &st);
        EXPECT_TRUE(Near(s, k.poles.front(), 1e-12)) << k.why;
        EXPECT_TRUE(Near(e, k.poles.back(), 1e-12)) << k.why;
    }
    // Periodic: uniform knots whose valid range is [0, 1], and the periodic form.
    {
        Bsp c;
        // Four distinct corners, with the first order - 1 = 2 poles repeated at the end so that
        // the curve closes smoothly on itself.
        const std::vector<tagGPosition> loop = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), P(0, 0, 0), P(1, 0, 0)};
        long st = -1;
        ZKCreateGBspCurve(loop.data(), nullptr, nullptr, loop.size(), nullptr, 3, 1, &c.b, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(c.b.form, FORM_CLOSED_PERIODIC);
        // Six poles of order 3 give nine knots, valid from index order - 1 = 2 to index numPoles =
        // 6. That is four equal spans over [0, 1], each 0.25 wide, so the knot before the range
        // lies at -0.25 instead of repeating 0 as a clamped curve would.
        EXPECT_DOUBLE_EQ(c.b.pKnots[2], 0.0);
        EXPECT_DOUBLE_EQ(c.b.pKnots[6], 1.0);
        EXPECT_DOUBLE_EQ(c.b.pKnots[1], -0.25);
    }
    // Freed nowhere, because a refused creation must leave nothing allocated. The null pPoles and
    // the heap fixture both check this.
    GBspCurve b{};
    long st = -1;
    const tagGPosition two[2] = {P(0, 0, 0), P(1, 0, 0)};
    ZKCreateGBspCurve(two, nullptr, nullptr, 2, nullptr, 3, 0, &b, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "fewer poles than the order";
    EXPECT_EQ(b.pPoles, nullptr);
}

TEST_F(BspCurves, FitPassesThroughItsPointsWithTheTangentsAsked)
{
    // The points leave any common plane, so an error in one coordinate is not hidden by symmetry.
    const std::vector<tagGPosition> pts = {P(0, 0, 0), P(1, 2, 0), P(3, 3, 1), P(5, 1, 2), P(6, -1, 2), P(8, 0, 0)};
    const double t0[3] = {0, 1, 0}, t1[3] = {1, 0, 0};
    struct Case {
        unsigned char order, startFlag, endFlag;
        const char* why;
    } cases[] = {
        {4, 0, 0, "cubic, free ends"},
        {4, 1, 1, "cubic, both tangents"},
        {3, 1, 0, "quadratic, start tangent"},
        {2, 0, 0, "polygon"},
    };
    for (const Case& k : cases) {
        Bsp c;
        long st = -1;
        ZKFitGBspCurve(pts.data(), static_cast<long>(pts.size()), k.order, k.startFlag, k.endFlag, 0, t0, t1, &c.b,
                       &st);
        ASSERT_EQ(st, ZK_OK) << k.why;
        for (const tagGPosition& p : pts) {
            double u = -1.0;
            // The parameters the fit gave to the points are not known here, so each point is first
            // inverted to a parameter and the curve evaluated there. If the curve missed the
            // point, no parameter could bring At within 1e-9 of it.
            ZKGetGBspCurveParFromGPosition(&c.b, &p, &u, &st);
            ASSERT_EQ(st, ZK_OK) << k.why;
            EXPECT_TRUE(Near(At(c.b, u), p, 1e-9)) << k.why;
        }
        tagGPosition q{};
        tagGUnitVector tan{};
        if (k.startFlag == 1) {
            // pKnots[order - 1] is the first valid parameter and pKnots[numPoles] the last,
            // whatever range the fit has chosen. The point q is required by the call but not
            // checked.
            ZKGBspCurvePtTan(&c.b, c.b.pKnots[c.b.order - 1], &q, &tan, &st);
            EXPECT_TRUE(Near(tan, U(t0[0], t0[1], t0[2]), 1e-9)) << k.why;
        }
        if (k.endFlag == 1) {
            ZKGBspCurvePtTan(&c.b, c.b.pKnots[c.b.numPoles], &q, &tan, &st);
            EXPECT_TRUE(Near(tan, U(t1[0], t1[1], t1[2]), 1e-9)) << k.why;
        }
    }
}

TEST_F(BspCurves, EvaluationAgreesWithAnIndependentEvaluator)
{
    Bsp c;
    FillBsp(c.b, 9, 4, true);
    std::vector<double> us;
    // Dividing by 149 rather than 150 makes the samples include both ends of [0, 1]: i = 0 gives 0
    // and i = 149 gives exactly 1.
    for (int i = 0; i < 150; ++i)
        us.push_back(i / 149.0);
    std::vector<tagGPosition> many(us.size());
    long st = -1;
    ZKBspCurveArrev0(&c.b, static_cast<long>(us.size()), us.data(), many.data(), &st);
    ASSERT_EQ(st, ZK_OK);
    for (std::size_t i = 0; i < us.size(); ++i) {
        tagGPosition one{};
        // The single call is compared with the reference and the array call with the single one,
        // which ties all three together to within about 2e-12.
        ZKBspCurveGetPositionFromParameter(&c.b, us[i], &one, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_TRUE(Near(one, At(c.b, us[i]), 1e-12));
        EXPECT_TRUE(Near(many[i], one, 1e-12));
    }
    // Derivatives against central differences.
    const double u = 0.37, h = 1e-5;
    tagGPosition p{};
    tagGVector d1{}, d2{};
    ZKBspCurvePtDrvs(&c.b, u, &p, &d1, &d2, &st);
    ASSERT_EQ(st, ZK_OK);
    // The reference points come from At, so the differences do not depend on the code whose
    // derivatives are being tested.
    const tagGPosition a = At(c.b, u - h), b = At(c.b, u + h), m = At(c.b, u);
    EXPECT_TRUE(Near(d1, V((b.x - a.x) / (2 * h), (b.y - a.y) / (2 * h), (b.z - a.z) / (2 * h)), 1e-5));
    EXPECT_TRUE(
        Near(d2, V((b.x - 2 * m.x + a.x) / (h * h), (b.y - 2 * m.y + a.y) / (h * h), (b.z - 2 * m.z + a.z) / (h * h)),
             1e-2));
}

TEST_F(BspCurves, DerivativesOnlyInsideTheValidRange)
{
    Bsp c;
    // Four poles of order 3: the valid range runs from pKnots[2] = -1 to pKnots[4] = 2. Starting
    // below zero shows that the limits are read from the knots and not taken to be [0, 1].
    MakeFromKnots(c, {P(0, 0, 0), P(1, 1, 0), P(2, 1, 0), P(3, 0, 0)}, {-1, -1, -1, 0.5, 2, 2, 2}, 3);
    // Both ends belong to the range, and the check has no slack that would let 1e-9 outside pass.
    struct Case {
        double u;
        long status;
        const char* why;
    } cases[] = {
        {-1.0, ZK_OK, "exactly the start"},
        {2.0, ZK_OK, "exactly the end"},
        {-1.0 - 1e-9, ZK_INVALID_ARG, "just before the start"},
        {2.0 + 1e-9, ZK_INVALID_ARG, "just after the end"},
    };
    for (const Case& k : cases) {
        tagGPosition p{};
        tagGVector d1{}, d2{};
        long st = -1;
        ZKBspCurvePtDrvs(&c.b, k.u, &p, &d1, &d2, &st);
        EXPECT_EQ(st, k.status) << k.why;
    }
}

TEST_F(BspCurves, TangentOfAVanishingDerivativeIsRefused)
{
    Bsp c;
    // The doubled first pole makes the start derivative zero. With t as the fraction of the range
    // covered, x is t * t and its slope 2t: nothing at the start, but a clear +x direction at the
    // middle. The curve itself is a plain straight line, so only the parametrisation is
    // degenerate.
    MakeFromKnots(c, {P(0, 0, 0), P(0, 0, 0), P(1, 0, 0)}, {}, 3);
    tagGPosition p{};
    tagGUnitVector t{};
    long st = -1;
    ZKGBspCurvePtTan(&c.b, 0.0, &p, &t, &st);
    EXPECT_EQ(st, ZK_NO_TANGENT);
    ZKGBspCurvePtTan(&c.b, 0.5, &p, &t, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(t, U(1, 0, 0), 1e-12));
}

TEST_F(BspCurves, CurvatureOfACircleIsItsRadiusAboutItsCentre)
{
    Bsp c;
    QuarterArc(c);
    double r = 0.0;
    tagGPosition centre{};
    long st = -1;
    // Radius and centre are the same all along a circle, so the parameter is free to choose. It is
    // taken as a fraction of the last valid knot so that it falls inside the curve rather than on
    // an end.
    ZKGBspCurveRadCenCrv(&c.b, 0.3 * c.b.pKnots[c.b.numPoles], &r, &centre, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(r, 2.0, 1e-9);
    EXPECT_TRUE(Near(centre, P(0, 0, 0), 1e-9));
    tagGUnitVector n{};
    long kind = 0;
    ZKBspCurveTstPlan(&c.b, &kind, &n, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(kind, 3);
    // A plane has two unit normals and the planarity test may report either, so the sign is
    // dropped.
    EXPECT_NEAR(std::fabs(n.z), 1.0, 1e-12);
}

TEST_F(BspCurves, ReversalMirrorsTheKnotsAboutTheRange)
{
    // A knot k becomes first + last - k, read from the back: in the uneven case 0.5 turns into 0 +
    // 2 - 0.5 = 1.5. The symmetric case maps onto itself, so by itself it would not notice knots
    // that were left unmirrored.
    struct Case {
        std::vector<double> knots, reversed;
        const char* why;
    } cases[] = {
        {{0, 0, 0, 1, 2, 2, 2}, {0, 0, 0, 1, 2, 2, 2}, "symmetric knots"},
        {{0, 0, 0, 0.5, 2, 2, 2}, {0, 0, 0, 1.5, 2, 2, 2}, "uneven knots"},
    };
    for (const Case& k : cases) {
        Bsp c, r;
        const std::vector<tagGPosition> poles = {P(0, 0, 0), P(1, 2, 0), P(3, 1, 1), P(4, 0, 0)};
        MakeFromKnots(c, poles, k.knots, 3);
        // The destination starts as a curve of the same shape, so it already has arrays of the
        // right size when the reversal writes to it.
        MakeFromKnots(r, poles, k.knots, 3);
        long st = -1;
        ZKGBspCurveReverse(&c.b, &r.b, &st);
        ASSERT_EQ(st, ZK_OK) << k.why;
        for (std::size_t i = 0; i < k.reversed.size(); ++i)
            EXPECT_DOUBLE_EQ(r.b.pKnots[i], k.reversed[i]) << k.why;
        for (std::size_t i = 0; i < poles.size(); ++i)
            EXPECT_TRUE(Near(r.b.pPoles[i], poles[poles.size() - 1 - i], 0.0)) << k.why;
        // The range is [0, 2], so parameter u on the old curve corresponds to 2 - u on the new
        // one. The samples take in both ends and both knot spans.
        for (double u : {0.0, 0.3, 1.1, 2.0})
            EXPECT_TRUE(Near(At(r.b, 2.0 - u), At(c.b, u), 1e-12)) << k.why;
    }
}

TEST_F(BspCurves, ReversalReleasesTheSourceCurveItDrops)
{
    // The reversed curve no longer stands for the typed curve it was made from: the record lets
    // go of it, and the heap fixture sees its blocks returned, in place and into another record.
    GArc arc = MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 0.0, kPi);
    GTypedCurve source{};
    long st = -1;
    ZKGTypedCurveAllocMem(GEOM_ARC, 0, 0, 0, &source, &st);
    ASSERT_EQ(st, ZK_OK);
    *static_cast<GArc*>(source.pRecord) = arc;
    const std::vector<tagGPosition> poles = {P(0, 0, 0), P(1, 1, 0), P(2, 1, 0), P(3, 0, 0)};
    Bsp a, b;
    ZKCreateGBspCurve(poles.data(), nullptr, nullptr, 4, &source, 4, 0, &a.b, &st);
    ASSERT_EQ(st, ZK_OK);
    ZKCreateGBspCurve(poles.data(), nullptr, nullptr, 4, &source, 4, 0, &b.b, &st);
    ASSERT_EQ(st, ZK_OK);
    // The caller's source goes first. What the two records hold from here on must therefore be
    // their own copies, which the reversals have to release.
    ZKGTypedCurveFreeMem(&source, &st);
    ASSERT_NE(a.b.pCurve, nullptr);
    // Source and destination are the same record, so the poles must be swapped without overwriting
    // ones still to be read.
    ZKGBspCurveReverse(&a.b, &a.b, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(a.b.pCurve, nullptr);
    EXPECT_TRUE(Near(a.b.pPoles[0], poles[3], 0.0));
    Bsp c;
    MakeFromKnots(c, poles, {}, 4);
    // Here c has no source curve. The one that must go belongs to the destination and would leak
    // if its pointer were simply overwritten.
    ZKGBspCurveReverse(&c.b, &b.b, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(b.b.pCurve, nullptr);
}

TEST_F(BspCurves, KnotTolerance)
{
    Bsp c;
    MakeFromKnots(c, {P(0, 0, 0), P(0.1, 0, 0), P(0.2, 0, 0), P(0.3, 0, 0)}, {0, 0, 0, 0.5, 1, 1, 1}, 3);
    // Set by hand, overriding the -1.0 from creation, so that the length rule can be checked with
    // a known value.
    c.b.length = 0.5;
    double tol = 0.0;
    long st = -1;
    ZKBspCurveGetKnotTolerance(&c.b, &tol, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_DOUBLE_EQ(tol, GetDistanceTolerance()) << "a length below 1 counts as 1";
    // Now the narrowest span decides instead of the length: the expected tolerance is a tenth of
    // 1e-8, so it stays well below the gap between the two neighbouring knots.
    c.b.pKnots[3] = 1.0 - 1e-8;  // a span of 1e-8 before the end
    ZKBspCurveGetKnotTolerance(&c.b, &tol, &st);
    EXPECT_NEAR(tol, 1e-9, 1e-15);
}

TEST_F(BspCurves, ValidityFindsWhatIsWrong)
{
    // Captureless lambdas convert to plain function pointers, so the table needs no std::function.
    // Each one changes a single field of a freshly made curve, and the first changes nothing,
    // which proves that the starting curve is valid.
    struct Case {
        void (*spoil)(GBspCurve&);
        long valid;
        const char* why;
    } cases[] = {
        {[](GBspCurve&) {}, 1, "as made"},
        {[](GBspCurve& b) { b.numKnots -= 1; }, 0, "one knot short"},
        {[](GBspCurve& b) { b.form = 7; }, 0, "form out of its table"},
        {[](GBspCurve& b) { b.scope = PLANAR; }, 0, "scope not what the poles give"},
        {[](GBspCurve& b) { b.form = FORM_CLOSED; }, 0, "form not what the poles give"},
        {[](GBspCurve& b) { b.properties = 4; }, 0, "properties out of range"},
        {[](GBspCurve& b) { b.pKnots[4] = b.pKnots[3] - 0.1; }, 0, "decreasing knots"},
        {[](GBspCurve& b) { b.order = 1; }, 0, "order 1"},
    };
    for (const Case& k : cases) {
        Bsp c;
        MakeFromKnots(c, {P(0, 0, 0), P(1, 1, 0), P(2, 1, 1), P(3, 0, 0), P(4, 1, 0)}, {}, 3);
        k.spoil(c.b);
        long valid = -1, st = -1;
        ZKBspCurveValid(&c.b, &valid, &st);
        // An invalid curve is an answer, not an error: the call succeeds and reports 0 through
        // valid.
        EXPECT_EQ(st, ZK_OK) << k.why;
        EXPECT_EQ(valid, k.valid) << k.why;
        // Puts back the counts that a case may have changed, so the destructor sees the record as
        // it was made: 5 poles, order 3 and 8 knots.
        c.b.numKnots = c.b.numPoles + 3;
        c.b.order = 3;
    }
}

TEST_F(BspCurves, QueriesRefuseFewerPolesThanTheOrder)
{
    // Counts that agree with each other (numKnots = numPoles + order) but fewer poles than the
    // order: no curve, and no work array sized from a negative span count.
    Bsp c;
    MakeFromKnots(c, {P(0, 0, 0), P(1, 1, 0), P(2, 1, 1), P(3, 0, 0), P(4, 1, 0)}, {}, 3);
    // 2 + 4 = 6 satisfies the knot count rule, so only the comparison of poles with order can
    // refuse this record. The span count numPoles - order + 1 would be -1.
    c.b.numPoles = 2;
    c.b.order = 4;
    c.b.numKnots = 6;
    unsigned char kind = 0;
    double lo = 0, hi = 0, tol = 0;
    long st = -1;
    ZKBspCurveExtrema(&c.b, P(0, 0, 0), U(1, 0, 0), &kind, &lo, &hi, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    tagGPosition a{}, b{};
    ZKGetGBspCurveEndPts(&c.b, &a, &b, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKBspCurveGetKnotTolerance(&c.b, &tol, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    long count = 0;
    tagGPosition* pts = nullptr;
    ZKGBspCurveChtPts(&c.b, 0.01, &count, &pts, 0, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(pts, nullptr);
    // The arrays still have their original sizes, so the matching counts are restored before the
    // destructor frees them.
    c.b.numPoles = 5;
    c.b.order = 3;
    c.b.numKnots = 8;
}

TEST_F(BspCurves, ExtremaAlongAndAcrossAStraightCurve)
{
    Bsp c;
    // The poles lie at x = 1, 2 and 4, so the values along +x run from 1 to 4 and the value along
    // +y is 0 everywhere. The kind tells one value (1) from a pair (2).
    MakeFromKnots(c, {P(1, 0, 0), P(2, 0, 0), P(4, 0, 0)}, {}, 3);
    struct Case {
        tagGUnitVector dir;
        unsigned char kind;
        double lo, hi;
        const char* why;
    } cases[] = {
        {U(1, 0, 0), 2, 1.0, 4.0, "along the curve: its end values"},
        {U(0, 1, 0), 1, 0.0, 0.0, "across the curve: one value"},
    };
    for (const Case& k : cases) {
        unsigned char kind = 0;
        double lo = 0, hi = 0;
        long st = -1;
        ZKBspCurveExtrema(&c.b, P(0, 0, 0), k.dir, &kind, &lo, &hi, &st);
        EXPECT_EQ(st, ZK_OK) << k.why;
        EXPECT_EQ(kind, k.kind) << k.why;
        EXPECT_NEAR(lo, k.lo, 1e-12) << k.why;
        EXPECT_NEAR(hi, k.hi, 1e-12) << k.why;
    }
    // A quarter circle of radius 2: along (1, 1)/sqrt 2 its middle reaches 2, its ends sqrt 2.
    Bsp arc;
    QuarterArc(arc);
    unsigned char kind = 0;
    double lo = 0, hi = 0;
    long st = -1;
    // The largest value occurs inside the curve, so looking at the two ends alone would give sqrt
    // 2 for both limits.
    ZKBspCurveExtrema(&arc.b, P(0, 0, 0), U(1, 1, 0), &kind, &lo, &hi, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_NEAR(hi, 2.0, 1e-12);
    EXPECT_NEAR(lo, std::sqrt(2.0), 1e-12);
}

TEST_F(BspCurves, TransformMovesTheCurveAndItsSourceCurve)
{
    Bsp src;
    QuarterArc(src);
    long st = -1;
    // The source curve is attached by hand: the wrapper comes from ZKAlloc and its record from the
    // typed curve allocator. From here on the record owns both, and the Bsp destructor releases
    // them.
    src.b.pCurve = static_cast<GTypedCurve*>(ZKAlloc(sizeof(GTypedCurve)));
    ZKGTypedCurveAllocMem(GEOM_ARC, 0, 0, 0, src.b.pCurve, &st);
    *static_cast<GArc*>(src.b.pCurve->pRecord) = MakeArc(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0, 0.0, kPi / 2);
    // Radius 2 times a quarter turn of pi / 2 is pi. The transform has to scale this stored value,
    // giving 1.5 * pi.
    src.b.length = kPi;
    // A quarter turn about z with scale 1.5 and a shift. The scale is uniform, so the arc stays an
    // arc and the source curve can be moved along with the poles.
    const tagGTransf T = BuildTransf(BuildMatrix(V(0, 1, 0), V(-1, 0, 0), V(0, 0, 1), 0), V(5, -1, 2), 1.5, 1, 0, 0);
    Bsp dst;  // every array null: allocated by the transform
    ZKBspCurveTransform(&src.b, &T, &dst.b, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(dst.b.rational, 1) << "rational is copied";
    ASSERT_NE(dst.b.pWeights, nullptr);
    EXPECT_NEAR(dst.b.length, 1.5 * kPi, 1e-12);
    for (double u : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        tagGPosition p = At(src.b, u);
        // The expected point is found by moving the old point with the same T, so the test does
        // not have to repeat the order in which turn, scale and shift are applied.
        p *= T;
        EXPECT_TRUE(Near(At(dst.b, u), p, 1e-12));
    }
    ASSERT_NE(dst.b.pCurve, nullptr);
    const GArc& moved = *static_cast<GArc*>(dst.b.pCurve->pRecord);
    tagGPosition c0 = P(0, 0, 0);
    c0 *= T;
    EXPECT_TRUE(Near(moved.center, c0, 1e-12));
    // A non-rational source into a destination shaped like it: no weights are read or made.
    Bsp plain, out;
    MakeFromKnots(plain, {P(0, 0, 0), P(1, 1, 0), P(2, 0, 1)}, {}, 3);
    MakeFromKnots(out, {P(0, 0, 0), P(1, 1, 0), P(2, 0, 1)}, {}, 3);
    ZKBspCurveTransform(&plain.b, &T, &out.b, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(out.b.rational, 0);
    EXPECT_EQ(out.b.pWeights, nullptr);
    // The third vector is zero, so the matrix flattens space onto the x-y plane and has
    // determinant 0.
    const tagGTransf flat = BuildTransf(BuildMatrix(V(1, 0, 0), V(0, 1, 0), V(0, 0, 0), 0), V(0, 0, 0), 1.0, 0, 0, 0);
    ZKBspCurveTransform(&plain.b, &flat, &out.b, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "singular matrix";
}

TEST_F(BspCurves, TransformInPlaceMovesTheCurveAndItsSourceCurve)
{
    Bsp c, before;
    QuarterArc(c);
    // A second, equal arc keeps the old geometry, since the transform overwrites the poles of c.
    QuarterArc(before);
    long st = -1;
    c.b.pCurve = static_cast<GTypedCurve*>(ZKAlloc(sizeof(GTypedCurve)));
    ZKGTypedCurveAllocMem(GEOM_ARC, 0, 0, 0, c.b.pCurve, &st);
    ASSERT_EQ(st, ZK_OK);
    *static_cast<GArc*>(c.b.pCurve->pRecord) = MakeArc(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0, 0.0, kPi / 2);
    // Remembered to show that the typed curve is updated where it is and not replaced by a new
    // block.
    GTypedCurve* wrapper = c.b.pCurve;
    const tagGTransf T = BuildTransf(BuildMatrix(V(0, 1, 0), V(-1, 0, 0), V(0, 0, 1), 0), V(5, -1, 2), 1.5, 1, 0, 0);
    ZKBspCurveTransform(&c.b, &T, &c.b, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(c.b.pCurve, wrapper) << "the record keeps its own typed curve";
    for (double u : {0.0, 0.3, 0.7, 1.0}) {
        tagGPosition p = At(before.b, u);
        p *= T;
        EXPECT_TRUE(Near(At(c.b, u), p, 1e-12));
    }
    tagGPosition c0 = P(0, 0, 0);
    c0 *= T;
    EXPECT_TRUE(Near(static_cast<GArc*>(c.b.pCurve->pRecord)->center, c0, 1e-12));
}

TEST_F(BspCurves, ChordHeightPointsLieOnTheCurveAndTheToleranceComesBack)
{
    Bsp c;
    QuarterArc(c);
    // A global tolerance of the spline library, read once before the loop. All three cases must
    // leave this value behind, including the refused one; otherwise later library calls would work
    // with a different tolerance.
    const double saved = BSTolerances[10];
    struct Case {
        double height;
        long status;
        const char* why;
    } cases[] = {
        {1e-3, ZK_OK, "a fine chord height"},
        {0.1, ZK_OK, "a coarse one"},
        {-1.0, ZK_LIBRARY_ERROR, "refused by the library"},
    };
    for (const Case& k : cases) {
        long count = -1, st = -1;
        tagGPosition* pts = nullptr;
        ZKGBspCurveChtPts(&c.b, k.height, &count, &pts, 0, &st);
        EXPECT_EQ(st, k.status) << k.why;
        EXPECT_EQ(BSTolerances[10], saved) << k.why;
        if (st != ZK_OK) {
            EXPECT_EQ(pts, nullptr) << k.why;
            continue;
        }
        ASSERT_GE(count, 2) << k.why;
        for (long i = 0; i < count; ++i)
            EXPECT_NEAR(std::hypot(pts[i].x, pts[i].y), 2.0, 1e-9) << k.why;
        // Chords stay within the height: the sagitta of each chord of a circle of radius 2.
        for (long i = 1; i < count; ++i) {
            // Half a chord and the radius give the chord's distance from the centre, and 2 minus
            // that is the sagitta. A chord of 1.2 gives 2 - sqrt(4 - 0.36) = 0.092, which is
            // within a height of 0.1. The factor 1 + 1e-9 allows for rounding.
            const double chord = GDistance(pts[i - 1], pts[i]);
            EXPECT_LE(2.0 - std::sqrt(4.0 - chord * chord / 4.0), k.height * (1 + 1e-9)) << k.why;
        }
        // On success the points belong to the caller.
        ZKFree(pts);
    }
}

TEST_F(BspCurves, ClampingKeepsTheCurveAndItsSourceCurve)
{
    Bsp c;
    // Uniform unclamped knots: the valid range is [0.3, 0.5].
    MakeFromKnots(c, {P(0, 0, 0), P(1, 2, 0), P(2, 2, 1), P(3, 0, 1), P(4, 1, 0)},
                  {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8}, 4);
    std::vector<tagGPosition> before;
    // Eleven samples from 0.3 to 0.5, both ends included. They are taken now because the clamp
    // rewrites the knots and poles in place.
    for (int i = 0; i <= 10; ++i)
        before.push_back(At(c.b, 0.3 + 0.02 * i));
    long st = -1;
    c.b.pCurve = static_cast<GTypedCurve*>(ZKAlloc(sizeof(GTypedCurve)));
    ZKGTypedCurveAllocMem(GEOM_LINE, 0, 0, 0, c.b.pCurve, &st);
    GTypedCurve* kept = c.b.pCurve;
    ZKGBspCurveMultEndKnots(&c.b, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(c.b.pCurve, kept);
    const double a = c.b.pKnots[c.b.order - 1], b = c.b.pKnots[c.b.numPoles];
    EXPECT_NEAR(a, 0.3, 1e-15);
    EXPECT_NEAR(b, 0.5, 1e-15);
    // Compared exactly, since end knots that differ in the last bit would not count as repeated.
    // With order 4 and 9 knots, indices 0 to 3 must equal a and 5 to 8 must equal b, leaving the
    // one inner knot free.
    for (unsigned i = 0; i < c.b.order; ++i) {
        EXPECT_EQ(c.b.pKnots[i], a);
        EXPECT_EQ(c.b.pKnots[c.b.numKnots - 1 - i], b);
    }
    for (int i = 0; i <= 10; ++i)
        EXPECT_TRUE(Near(At(c.b, 0.3 + 0.02 * i), before[static_cast<std::size_t>(i)], 1e-12));
}

TEST_F(BspCurves, OrientationNormalOfAClosedCurve)
{
    Bsp c;
    // Here the sign of the normal matters: it follows the direction in which the square is
    // traversed, so running through the poles backwards would give -z.
    MakeFromKnots(c, {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), P(0, 0, 0)}, {}, 2);
    tagGUnitVector n{};
    long st = -1;
    ZKBspCurveOrientNorm(&c.b, &n, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(n, U(0, 0, 1), 1e-12)) << "counter-clockwise about +z";
}

// Every allocating call, failed at each of its allocations in turn: the caller's status, and the
// record releases completely with its FreeMem.
TEST_F(BspCurves, AllocationFailuresAreReportedAndLeakNothing)
{
    // With 120 poles the curve exceeds the 100 named in several cases below. The weights cycle
    // through 1.0, 1.1 and 1.2, so the curve is rational.
    std::vector<tagGPosition> poles;
    std::vector<double> weights;
    for (int i = 0; i < 120; ++i) {
        poles.push_back(P(std::cos(0.1 * i), std::sin(0.2 * i), 0.01 * i));
        weights.push_back(1.0 + 0.1 * (i % 3));
    }
    GLine line{};
    line.direction = U(1, 0, 0);
    line.end = 1.0;
    // The source refers to a line on the stack. This works because creation copies it, and it
    // keeps the source's own memory out of the heap count.
    GTypedCurve source{&line, GEOM_LINE};
    Bsp big;
    MakeFromKnots(big, poles, {}, 4, weights.data());
    struct Case {
        const char* why;
        std::function<long(GBspCurve&)> call;
    } cases[] = {
        {"create",
         [&](GBspCurve& out) {
             long st = ZK_OK;
             ZKCreateGBspCurve(poles.data(), weights.data(), nullptr, poles.size(), &source, 4, 0, &out, &st);
             return st;
         }},
        {"fit",
         [&](GBspCurve& out) {
             long st = ZK_OK;
             ZKFitGBspCurve(poles.data(), 120, 4, 0, 0, 0, nullptr, nullptr, &out, &st);
             return st;
         }},
        {"transform",
         [&](GBspCurve& out) {
             long st = ZK_OK;
             const tagGTransf T =
                 BuildTransf(BuildMatrix(V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), 0), V(1, 2, 3), 2.0, 0, 0, 0);
             ZKBspCurveTransform(&big.b, &T, &out, &st);
             return st;
         }},
        {"extrema",
         [&](GBspCurve&) {
             long st = ZK_OK;
             unsigned char kind = 0;
             double lo = 0, hi = 0;
             ZKBspCurveExtrema(&big.b, P(0, 0, 0), U(1, 2, 3), &kind, &lo, &hi, &st);
             return st;
         }},
        {"reversal of more than 100 poles",
         [&](GBspCurve&) {
             long st = ZK_OK;
             // Reverses the shared curve in place, so each successful run turns it round. The
             // cases after this one must not depend on its direction.
             ZKGBspCurveReverse(&big.b, &big.b, &st);
             return st;
         }},
        {"planarity of more than 100 poles",
         [&](GBspCurve&) {
             long st = ZK_OK, kind = 0;
             tagGUnitVector n{};
             ZKBspCurveTstPlan(&big.b, &kind, &n, &st);
             return st;
         }},
        {"validity of more than 100 poles",
         [&](GBspCurve&) {
             long st = ZK_OK, valid = 0;
             ZKBspCurveValid(&big.b, &valid, &st);
             return st;
         }},
        {"chord-height points",
         [&](GBspCurve&) {
             long st = ZK_OK, count = 0;
             tagGPosition* pts = nullptr;
             ZKGBspCurveChtPts(&big.b, 1e-3, &count, &pts, 0, &st);
             ZKFree(pts);
             return st;
         }},
    };
    const double saved = BSTolerances[10];
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        long st = ZK_OK;
        GBspCurve out{};
        ForEachAllocationFailure(
            [&] {
                // Cleared before each run, as the previous run left pointers to blocks that have
                // since been freed.
                out = GBspCurve{};
                st = k.call(out);
                // A successful run is cleaned up here, a failed one in the check below, where the
                // partly filled record must also be releasable. Cases that don't use out pass an
                // empty record to the free call.
                if (st == ZK_OK) {
                    long ignored = ZK_OK;
                    ZKGBspCurveFreeMem(&out, &ignored);
                }
            },
            [&](long, long before) {
                // Either status is accepted, since the failing allocation may be one made by the
                // call itself or one inside the spline library.
                EXPECT_TRUE(st == ZK_NO_MEMORY || st == ZK_LIBRARY_ERROR) << "status " << st;
                long ignored = ZK_OK;
                ZKGBspCurveFreeMem(&out, &ignored);
                EXPECT_EQ(BSHeapOutstanding(), before);
                EXPECT_EQ(BSTolerances[10], saved);
            });
    }
    // A failed clamp leaves the record as it was.
    Bsp c;
    MakeFromKnots(c, {P(0, 0, 0), P(1, 2, 0), P(2, 2, 1), P(3, 0, 1), P(4, 1, 0)},
                  {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8}, 4);
    // The same array address afterwards shows that a failed clamp has not swapped in new poles.
    // The first knot tells the same story: it is 0.0 as made but would be 0.3 once clamped. Each
    // further attempt therefore starts from the same unclamped curve.
    const tagGPosition* poles0 = c.b.pPoles;
    long st = ZK_OK;
    ForEachAllocationFailure([&] { ZKGBspCurveMultEndKnots(&c.b, &st); },
                             [&](long, long before) {
                                 EXPECT_NE(st, ZK_OK);
                                 EXPECT_EQ(c.b.pPoles, poles0);
                                 EXPECT_EQ(c.b.pKnots[0], 0.0);
                                 EXPECT_EQ(BSHeapOutstanding(), before);
                             });
}

}  // namespace
