// Fit-curve definitions: which records are valid, reversal of parameters, knots and end
// tangents, and transforms that map points and tangents but not the fit tolerance.
#include "planar_test_support.h"

#include <vector>

using namespace planekit_test;

namespace {

// A definition over the test's own arrays (not owned).
struct Fit {
    // rec holds raw pointers into these three vectors. Moving a Fit keeps the vector buffers and
    // so the pointers; copying one allocates new buffers while the copied rec still points into
    // the source.
    std::vector<tagGPosition2d> points;
    std::vector<double> pars;
    std::vector<double> knots;
    // Value-initialised, so tangent flags, closedForm and fitTol start at zero and a case sets
    // only what it is about.
    GFitCurve2d rec{};

    Fit(unsigned char type, unsigned char order, std::vector<tagGPosition2d> p, std::vector<double> u = {},
        std::vector<double> k = {})
        : points(std::move(p)), pars(std::move(u)), knots(std::move(k))
    {
        rec.numPoints = static_cast<std::uint32_t>(points.size());
        rec.pPoints = points.data();
        rec.fitType = type;
        rec.order = order;
        // The record has a count for knots but none for parameters, so null is the sign that there
        // are none. The tests that give parameters give one per point.
        rec.pars = pars.empty() ? nullptr : pars.data();
        rec.numKnots = static_cast<std::int32_t>(knots.size());
        rec.pKnots = knots.empty() ? nullptr : knots.data();
    }
};

// Neighbouring points differ and the ends (0,0) and (3,0) are apart, so a row built on this set is
// refused only for what that row changes.
const std::vector<tagGPosition2d> kFour{P(0, 0), P(1, 0), P(2, 1), P(3, 0)};

struct ValidCase {
    Fit fit;
    long valid;
    const char* why;
};
void PrintTo(const ValidCase& c, std::ostream* os)
{
    *os << c.why;
}

// Edits fields the constructor does not take. The by-value parameter is moved into the result, so
// rec's pointers stay good; a plain function pointer is enough because the lambdas capture
// nothing.
Fit With(Fit f, void (*edit)(GFitCurve2d&))
{
    edit(f.rec);
    return f;
}

std::vector<ValidCase> ValidCases()
{
    std::vector<ValidCase> v;
    v.push_back({With(Fit(0, 0, {P(0, 0), P(1, 0)}, {}, {0, 0, 1}),
                      [](GFitCurve2d& r) {
                          r.inpStTan = 1;
                          r.closedForm = 2;
                      }),
                 1, "a line-string fit of two distinct points ignores order, tangents, closure and knots"});
    // Type 0 still looks at the points themselves, even though it ignores the order and the knots.
    v.push_back({Fit(0, 2, {P(0, 0), P(0, 0), P(1, 0)}), 0, "consecutive equal points"});
    v.push_back({Fit(1, 4, {P(0, 0)}), 0, "a single point"});
    v.push_back({With(Fit(1, 3, {P(0, 0), P(1, 0), P(0, 0)}), [](GFitCurve2d& r) { r.closedForm = 1; }), 0,
                 "closed with only three points"});
    // The closing point repeats the first one, so four points describe a triangle; the three-point
    // row above also has meeting ends but is one point short.
    v.push_back({With(Fit(1, 3, {P(0, 0), P(1, 0), P(1, 1), P(0, 0)}), [](GFitCurve2d& r) { r.closedForm = 1; }), 1,
                 "closed with four points whose ends meet"});
    v.push_back({With(Fit(1, 3, kFour), [](GFitCurve2d& r) { r.closedForm = 1; }), 0, "closed but the ends are apart"});
    v.push_back({Fit(1, 3, {P(0, 0), P(1, 0), P(2, 1)}, {0, 1, 1}), 0, "parameters 0 1 1 do not increase"});
    v.push_back({Fit(1, 3, {P(0, 0), P(1, 0), P(2, 1)}, {0, 1, 2}), 1, "parameters 0 1 2 increase"});
    // A clamped knot vector needs the order's count at each end: 4 + 4 = 8, and this one has 4 + 3
    // = 7.
    v.push_back({Fit(1, 4, kFour, {}, {0, 0, 0, 0, 1, 1, 1}), 0, "seven knots for order 4 are too few"});
    v.push_back({Fit(1, 4, kFour, {}, {0, 0, 0, 0, 1, 1, 1, 1}), 1, "eight clamped knots for order 4"});
    // The value 1 appears four times between the end groups, which equals the order 4.
    v.push_back(
        {Fit(1, 4, kFour, {}, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}), 0, "an interior knot of multiplicity order"});
    v.push_back(
        {With(Fit(1, 3, kFour), [](GFitCurve2d& r) { r.inpStTan = 1; }), 0, "a start tangent asked for but null"});
    v.push_back({With(Fit(2, 3, kFour), [](GFitCurve2d& r) { r.fitTol = -0.1; }), 0,
                 "least squares with a negative tolerance"});
    v.push_back({Fit(1, 1, kFour), 0, "order below 2"});
    return v;
}

class FitValid : public ::testing::TestWithParam<ValidCase> {};

TEST_P(FitValid, FollowsTheRulesOfItsFitType)
{
    ValidCase c = GetParam();
    // The copy in the table shares nothing with the row: point the record at its own arrays.
    Fit f(c.fit.rec.fitType, c.fit.rec.order, c.fit.points, c.fit.pars, c.fit.knots);
    // The copied record brings the edited flags and tolerance, which f.rec lacks because its
    // constructor takes only type, order and arrays. The three pointers must then be replaced.
    GFitCurve2d rec = c.fit.rec;
    rec.pPoints = f.points.data();
    rec.pars = f.pars.empty() ? nullptr : f.pars.data();
    rec.pKnots = f.knots.empty() ? nullptr : f.knots.data();
    // Starting from -1 makes an answer that was never written differ from both 0 and 1. The status
    // is OK for invalid definitions too: invalid is a result here, not a failed call.
    long valid = -1, st = kDirty;
    ZKFitCurveValid2d(&rec, &valid, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(valid, c.valid);
}

INSTANTIATE_TEST_SUITE_P(Rules, FitValid, ::testing::ValuesIn(ValidCases()));

TEST(FitReverse, MirrorsParametersKnotsAndTangents)
{
    // Three points of order 2 go with 3 + 2 = 5 knots. The uneven spacing makes a mere copy or a
    // plain reversal of the values visible.
    Fit f(1, 2, {P(0, 0), P(1, 0), P(3, 1)}, {0, 1, 4}, {0, 0, 1, 3, 3});
    f.rec.inpStTan = 1;
    f.rec.startTan = V(1, 0);
    // The end flag is off but endTan is set, so the test sees that flag and vector are each
    // carried to the other end.
    f.rec.inpEndTan = 0;
    f.rec.endTan = V(0, 2);
    // Reversal writes into arrays the caller supplies, sized like the input's.
    std::vector<tagGPosition2d> pts(3);
    std::vector<double> pars(3), knots(5);
    GFitCurve2d out{};
    out.pPoints = pts.data();
    out.pars = pars.data();
    out.pKnots = knots.data();
    long st = kDirty;
    ZKFitCurveReverse2d(&f.rec, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    // Each value u becomes first + last - u, in reverse order: 0 1 4 gives 4-4, 4-1, 4-0, that is
    // 0 3 4. The knots 0 0 1 3 3 become 0 0 2 3 3 the same way.
    EXPECT_EQ(pars, (std::vector<double>{0, 3, 4}));
    EXPECT_EQ(knots, (std::vector<double>{0, 0, 2, 3, 3}));
    EXPECT_TRUE(Near(pts[0], P(3, 1)));
    EXPECT_TRUE(Near(pts[2], P(0, 0)));
    EXPECT_EQ(out.inpEndTan, 1);
    // The old start tangent now sits at the end and is negated, because the curve is travelled the
    // other way.
    EXPECT_TRUE(Near(out.endTan, V(-1, 0)));
    EXPECT_EQ(out.inpStTan, 0);
    EXPECT_TRUE(Near(out.startTan, V(0, -2)));
    // Parameters in the input need room for them in the output.
    out.pars = nullptr;
    ZKFitCurveReverse2d(&f.rec, &out, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST(FitTransform, MapsPointsAndTangentsButNotTheTolerance)
{
    Fit f(2, 3, {P(1, 0), P(2, 1), P(3, 0)});
    f.rec.fitTol = 0.25;
    f.rec.inpStTan = 1;
    f.rec.startTan = V(1, 1);
    const tagGTransf2d t = ScaleTransf2d(2.0);
    // The expected tangent comes from the vector type's own transform operator, so the test does
    // not fix by itself how a vector is scaled.
    tagGVector2d mapped = f.rec.startTan;
    mapped *= t;
    GFitCurve2d out{};
    long st = kDirty;
    ZKFitCurveTransform2d(&f.rec, &t, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    // Unlike reversal, the transform got no arrays in out, so the points it returns were allocated
    // by the call and are released by ZKFitCurveFreeMem2d below.
    ASSERT_NE(out.pPoints, nullptr);
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(Near(out.pPoints[i], P(2 * f.points[i].x, 2 * f.points[i].y)));
    EXPECT_TRUE(Near(out.startTan, mapped));
    EXPECT_DOUBLE_EQ(out.fitTol, 0.25);
    EXPECT_EQ(out.pars, nullptr) << "no parameters to carry";
    ZKFitCurveFreeMem2d(&out, &st);
    EXPECT_EQ(st, ZK_OK);
}

}  // namespace
