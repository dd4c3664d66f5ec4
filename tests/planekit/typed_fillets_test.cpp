// Fillets of typed curves: every kind against a line, each of the four sides, checked by
// meaning (centre at the radius from both on the picked side of each, ends on the curves, the
// short way round), and the candidate centres.
#include <cmath>
#include <memory>
#include <vector>

#include "heap_fixture.h"
#include "intersection_curves.h"

using namespace planekit_test;

namespace {

// Lets the tables treat a Curve and a plain line string alike. In the string case ls and tc are
// views into this same object: the points stay owned by the vector, and nothing here is allocated
// by the library.
struct Typed {
    Curve curve;
    std::vector<tagGPosition2d> points;
    GLineString2d ls{};
    bool isString = false;
    GTypedCurve2d tc{nullptr, 0};
    // Rewires ls and tc on each call, so they point at the vector of this very object even after a
    // copy or move. The returned pointer is good only as long as the object lives, and changing
    // the points calls for another Get.
    const GTypedCurve2d* Get()
    {
        if (!isString)
            return curve.Typed();
        ls.pPoints = points.data();
        ls.numPoints = static_cast<std::uint32_t>(points.size());
        ls.form = FORM_OPEN;
        ls.scope = PLANAR;
        tc = GTypedCurve2d{&ls, GEOM_LINESTRING2D};
        return &tc;
    }
};

// Shared ownership lets many table rows refer to one curve. Copying a row copies the pointer only,
// so addresses handed out by Get stay valid.
std::shared_ptr<Typed> Of(Curve c)
{
    auto t = std::make_shared<Typed>();
    t->curve = std::move(c);
    return t;
}
std::shared_ptr<Typed> String(std::vector<tagGPosition2d> pts)
{
    auto t = std::make_shared<Typed>();
    t->points = std::move(pts);
    t->isString = true;
    return t;
}

// Measures the distance from p to the curve. It uses EXPECT because an ASSERT cannot return from a
// function that yields a value, so after a failure the number returned means nothing.
double Off(const GTypedCurve2d* c, const tagGPosition2d& p)
{
    double d = -1.0;
    long st = kDirty;
    ZKMinDistPtTCv2d(c, &p, &d, &st);
    EXPECT_EQ(st, ZK_OK);
    return d;
}

// The side of p relative to the curve near its foot: the sign of the tangent's cross product.
double SideOf(const GTypedCurve2d* c, const tagGPosition2d& p)
{
    // Finds the foot of p first, then the position and tangent at that parameter. The order
    // matters, since both later calls need t.
    double t = 0.0;
    long st = kDirty;
    ZKGTypedCurveGetParameterFromPosition2d(c, &p, &t, &st);
    tagGPosition2d f{};
    tagGVector2d T{};
    ZKGTypedCurveGetPositionFromParameter2d(c, t, &f, &st);
    ZKTCvTanVec2d(c, t, &T, &st);
    EXPECT_EQ(st, ZK_OK);
    // Positive means left of the direction of travel. With tangent (1, 0), foot (2, 0) and p = (2,
    // 3) the result is 3; for p = (2, -3) it is -3. The size depends on the tangent's length, so
    // callers use the sign alone.
    return T.x * (p.y - f.y) - T.y * (p.x - f.x);
}

// One row of the fillet table. The side point selects which of the possible fillets is wanted, and
// eps is the tolerance for every distance check: 1e-9 for lines and arcs among themselves, 1e-6
// once another kind takes part. A row that expects a refusal never reads eps.
struct TypedCase {
    std::shared_ptr<Typed> a, b;
    double radius;
    tagGPosition2d side;
    long status;
    double eps;
    const char* why;
};

void PrintTo(const TypedCase& c, std::ostream* os)
{
    *os << c.why;
}

class TypedFilletTable : public HeapCheckedTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedFilletTable, TouchesBothOnThePickedSide)
{
    const TypedCase& c = GetParam();
    const GTypedCurve2d* a = c.a->Get();
    const GTypedCurve2d* b = c.b->Get();
    // Both argument orders have to meet the same conditions. The checks therefore name a and b by
    // curve and not by the position in which they were passed.
    for (int swap = 0; swap < 2; ++swap) {
        SCOPED_TRACE(swap ? "curves exchanged" : "curves as given");
        GArc2d f{};
        long st = kDirty;
        ZKFilletTCTC2d(swap ? b : a, swap ? a : b, c.radius, &c.side, 0, &f, &st);
        ASSERT_EQ(st, c.status);
        // Moves on instead of returning, so a refusal is also tested with the curves exchanged.
        if (st != ZK_OK)
            continue;
        EXPECT_NEAR(std::hypot(f.majorAxis.x, f.majorAxis.y), c.radius, c.eps);
        EXPECT_NEAR(Off(a, f.center), c.radius, c.eps);
        EXPECT_NEAR(Off(b, f.center), c.radius, c.eps);
        // A product above 0 means that the centre and the side point lie on the same side. The
        // sign alone is compared, so the different distances of the two points do not matter.
        EXPECT_GT(SideOf(a, f.center) * SideOf(a, c.side), 0.0);
        EXPECT_GT(SideOf(b, f.center) * SideOf(b, c.side), 0.0);
        const tagGPosition2d s = OnEllipse(f, f.startAngle), e = OnEllipse(f, f.endAngle);
        // The arc may start on either curve, depending on its orientation and on the argument
        // order, so both assignments of the ends are accepted.
        EXPECT_TRUE((Off(a, s) < c.eps && Off(b, e) < c.eps) || (Off(b, s) < c.eps && Off(a, e) < c.eps));
        // Measures the angle in the arc's own direction, counter-clockwise for a non-zero
        // orientation. From 6.0 to 0.5 counter-clockwise the difference is -5.5, and one added
        // turn makes it about 0.783.
        double sweep = f.orientation ? f.endAngle - f.startAngle : f.startAngle - f.endAngle;
        if (sweep < 0.0)
            sweep += kTwoPi;
        EXPECT_LE(sweep, kPi + 1e-9);
    }
}

const auto kAxis = Of(Curve::Line(P(-10, 0), P(10, 0)));
const auto kUpright = Of(Curve::Line(P(0, -10), P(0, 10)));
// An arc just short of a full turn, so it is tested as an arc while reaching all the places the
// table needs. Centre (0, 1) and radius 2 put its crossings with the axis at x = -1.732 and 1.732,
// well away from the gap near (2, 1).
const auto kCircle = Of(Curve::Arc(P(0, 1), V(2, 0), 1.0, 1, 0.0, kTwoPi - 1e-3));
const auto kEllipse = Of(Curve::Ellipse(P(0, 1), V(3, 0), 0.5));
// Its first segment rises with slope 2 and meets the axis at x = -1, which is the corner the line
// string rows round off.
const auto kString = String({P(-3, -4), P(1, 4), P(6, 4)});
const auto kWave = Of(Curve::Bsp({P(-4, -3), P(-1, -2), P(1, 2), P(4, 3)}, 4));
const auto kFlatWave = Of(Curve::Bsp({P(-4, 0.2), P(-1, 0.1), P(1, -0.1), P(4, -0.2)}, 4));

// Most groups keep one pair of curves and move only the side point through the four regions at a
// crossing. In the first row the lines are the coordinate axes, so radius 1 with side (2, 3) gives
// the centre (1, 1) and ends at (1, 0) and (0, 1).
const TypedCase kTypedCases[] = {
    {kUpright, kAxis, 1.0, P(2, 3), ZK_OK, 1e-9, "line and line, first quadrant"},
    {kUpright, kAxis, 1.0, P(-2, 3), ZK_OK, 1e-9, "line and line, second quadrant"},
    {kUpright, kAxis, 1.0, P(-2, -3), ZK_OK, 1e-9, "line and line, third quadrant"},
    {kUpright, kAxis, 1.0, P(2, -3), ZK_OK, 1e-9, "line and line, fourth quadrant"},
    {kCircle, kAxis, 0.3, P(1.9, 0.3), ZK_OK, 1e-9, "arc and line, above and outside"},
    {kCircle, kAxis, 0.3, P(1.5, 0.3), ZK_OK, 1e-9, "arc and line, above and inside"},
    {kCircle, kAxis, 0.3, P(1.9, -0.3), ZK_OK, 1e-9, "arc and line, below and outside"},
    {kCircle, kAxis, 0.3, P(1.0, -0.3), ZK_OK, 1e-9, "arc and line, below and inside"},
    {kEllipse, kAxis, 0.2, P(2.8, 0.2), ZK_OK, 1e-6, "ellipse and line, above and outside"},
    {kEllipse, kAxis, 0.2, P(2.4, 0.2), ZK_OK, 1e-6, "ellipse and line, above and inside"},
    {kEllipse, kAxis, 0.2, P(2.8, -0.2), ZK_OK, 1e-6, "ellipse and line, below and outside"},
    {kEllipse, kAxis, 0.2, P(2.0, -0.2), ZK_OK, 1e-6, "ellipse and line, below and inside"},
    {kString, kAxis, 0.3, P(0.0, 0.5), ZK_OK, 1e-6, "line string and line, left above"},
    {kString, kAxis, 0.3, P(0.0, -0.5), ZK_OK, 1e-6, "line string and line, right below"},
    {kString, kAxis, 0.3, P(-2.5, 0.5), ZK_OK, 1e-6, "line string and line, left of it above"},
    {kString, kAxis, 0.3, P(-1.0, -0.5), ZK_OK, 1e-6, "line string and line, left of it below"},
    {kWave, kAxis, 0.3, P(0.8, 0.5), ZK_OK, 1e-6, "B-spline and line, right above"},
    {kWave, kAxis, 0.3, P(-0.8, 0.5), ZK_OK, 1e-6, "B-spline and line, left above"},
    {kWave, kAxis, 0.3, P(-0.8, -0.5), ZK_OK, 1e-6, "B-spline and line, left below"},
    {kWave, kAxis, 0.3, P(0.8, -0.5), ZK_OK, 1e-6, "B-spline and line, right below"},
    {kWave, kFlatWave, 0.3, P(0.8, 0.5), ZK_OK, 1e-6, "two B-splines, right above"},
    {kWave, kFlatWave, 0.3, P(-0.8, 0.5), ZK_OK, 1e-6, "two B-splines, left above"},
    {kWave, kFlatWave, 0.3, P(-0.8, -0.5), ZK_OK, 1e-6, "two B-splines, left below"},
    {kWave, kFlatWave, 0.3, P(0.8, -0.5), ZK_OK, 1e-6, "two B-splines, right below"},
    {kCircle, kString, 0.3, P(0.9, 2.3), ZK_OK, 1e-6, "arc and line string"},
    {kUpright, kAxis, 0.0, P(2, 3), ZK_INVALID_ARG, 0, "radius 0"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, TypedFilletTable, ::testing::ValuesIn(kTypedCases), Why<TypedCase>);

// One row for fillets through a given point. There is no radius in it, because the point and the
// two curves determine it. g1 and g2 count only when guesses is set; otherwise they are passed as
// zeros along with a flag of 0.
struct ThroughCase {
    std::shared_ptr<Typed> a, b;
    tagGPosition2d point;
    bool guesses;
    tagGPosition2d g1, g2;
    long status;
    const char* why;
};

void PrintTo(const ThroughCase& c, std::ostream* os)
{
    *os << c.why;
}

class TypedThroughPointTable : public HeapCheckedTest, public ::testing::WithParamInterface<ThroughCase> {};

TEST_P(TypedThroughPointTable, PassesThroughThePointTouchingBoth)
{
    const ThroughCase& c = GetParam();
    const GTypedCurve2d* a = c.a->Get();
    const GTypedCurve2d* b = c.b->Get();
    GArc2d f{};
    long st = kDirty;
    ZKFilletTCTCThrPt2d(a, b, c.point, c.guesses ? 1 : 0, c.g1, c.g2, &f, &st);
    ASSERT_EQ(st, c.status);
    if (st != ZK_OK)
        return;
    // The radius is read from the result, then required three times: to the point and to both
    // curves. Equal distances are what make the circle pass through the one and touch the others.
    const double r = std::hypot(f.majorAxis.x, f.majorAxis.y);
    EXPECT_NEAR(Dist(f.center, c.point), r, 1e-6) << "through the point";
    EXPECT_NEAR(Off(a, f.center), r, 1e-6);
    EXPECT_NEAR(Off(b, f.center), r, 1e-6);
    const tagGPosition2d s = OnEllipse(f, f.startAngle), e = OnEllipse(f, f.endAngle);
    EXPECT_TRUE((Off(a, s) < 1e-6 && Off(b, e) < 1e-6) || (Off(b, s) < 1e-6 && Off(a, e) < 1e-6));
}

const ThroughCase kThroughCases[] = {
    {kUpright, kAxis, P(1.0, 0.4), false, {}, {}, ZK_OK, "two lines"},
    {kCircle, kAxis, P(2.3, 0.15), false, {}, {}, ZK_OK, "circle and line"},
    {kWave, kAxis, P(0.9, 0.15), false, {}, {}, ZK_OK, "B-spline and line"},
    {kCircle, kAxis, P(2.3, 0.15), true, P(2.2, 0.9), P(2.6, 0.0), ZK_OK, "circle and line from guesses"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, TypedThroughPointTable, ::testing::ValuesIn(kThroughCases), Why<ThroughCase>);

class TypedFillets : public HeapCheckedTest {};

TEST_F(TypedFillets, EllipseFilletBeyondTheBoundedLine)
{
    // The line stops before the fillet against the whole ellipse: refused with extension 0.
    Curve shortLine = Curve::Line(P(-10, 0), P(1, 0));
    GArc2d f{};
    long st = kDirty;
    const tagGPosition2d side = P(2.8, 0.2);
    ZKFilletTCTC2d(shortLine.Typed(), kEllipse->Get(), 0.2, &side, 0, &f, &st);
    EXPECT_EQ(st, ZK_NO_SOLUTION);
    // Only the extension argument differs from the call above: with 1 the line may be continued
    // past its end, and the same fillet is found.
    ZKFilletTCTC2d(shortLine.Typed(), kEllipse->Get(), 0.2, &side, 1, &f, &st);
    EXPECT_EQ(st, ZK_OK);
}

TEST_F(TypedFillets, CandidateCentresOfTwoCurves)
{
    // Two crossing lines: four centres; a circle and a crossing line: every centre at the
    // radius from both.
    long count = -1, st = kDirty;
    tagGPosition2d* centres = nullptr;
    ZKNumFilletTCTC2d(kUpright->Get(), kAxis->Get(), 1.0, &count, &centres, &st);
    ASSERT_EQ(st, ZK_OK);
    // With both lines on the coordinate axes and radius 1 the centres are (1, 1), (-1, 1), (-1,
    // -1) and (1, -1). The array belongs to the caller and is released with ZKFree.
    EXPECT_EQ(count, 4);
    ZKFree(centres);
    ZKNumFilletTCTC2d(kCircle->Get(), kAxis->Get(), 0.3, &count, &centres, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(count, 8) << "four on each side of each crossing";
    for (long i = 0; i < count; ++i) {
        EXPECT_NEAR(Off(kAxis->Get(), centres[i]), 0.3, 1e-6);
        EXPECT_NEAR(Off(kCircle->Get(), centres[i]), 0.3, 1e-6);
    }
    ZKFree(centres);
}

TEST_F(TypedFillets, CandidateCentresOfWideWeightedCurves)
{
    // The centres of fillets of radius 0.1 between a wave pulled into near-corners by its
    // weights and a line across it: each is at the radius from both, so its circle touches both.
    for (double w : {1.0, 1e-3, 1e-2}) {
        SCOPED_TRACE(::testing::Message() << "weights " << w << " and " << 1.0 / w);
        Curve wave = WeightedWave(w);
        Curve line = Curve::Line(P(-0.5, 0.3), P(4.5, 0.3));
        long count = -1, st = kDirty;
        tagGPosition2d* centres = nullptr;
        ZKNumFilletTCTC2d(wave.Typed(), line.Typed(), 0.1, &count, &centres, &st);
        ASSERT_EQ(st, ZK_OK);
        // Four crossings with four centres each would give 16, but neighbouring bends can rule
        // some out, so only a lower bound is required and each centre is then checked by itself.
        EXPECT_GE(count, 8) << "the line crosses the wave four times at least";
        const SplineOracle base(wave.spline->rec);
        for (long i = 0; i < count; ++i) {
            // The distance to the wave comes from the oracle and not from Off, so the library's
            // own distance function does not vouch for the hardest curve here.
            EXPECT_NEAR(base.Distance(centres[i]), 0.1, BSTolerances[15]) << "centre " << i;
            EXPECT_NEAR(Off(line, centres[i]), 0.1, BSTolerances[15]) << "centre " << i;
        }
        ZKFree(centres);
    }
    // Every allocation failure leaves nothing behind; an offset that fails is left out, so the
    // call may still succeed with fewer centres.
    Curve wave = WeightedWave(1e-3);
    Curve line = Curve::Line(P(-0.5, 0.3), P(4.5, 0.3));
    long st = kDirty, count = -1;
    tagGPosition2d* centres = nullptr;
    // The results live outside both lambdas because the second one inspects what the first one
    // left. A successful call frees its centres inside the first lambda, before the block counts
    // are compared.
    ForEachAllocationFailure(
        [&] {
            ZKNumFilletTCTC2d(wave.Typed(), line.Typed(), 0.1, &count, &centres, &st);
            if (st == ZK_OK)
                ZKFree(centres);
        },
        [&](long, long before) {
            EXPECT_TRUE(st == ZK_OK || st == ZK_NO_MEMORY || st == ZK_LIBRARY_ERROR) << st;
            if (st != ZK_OK) {
                EXPECT_EQ(centres, nullptr);
                EXPECT_EQ(count, 0);
            }
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
}

TEST_F(TypedFillets, AllocationFailureAtEveryStep)
{
    for (auto pair : {std::make_pair(kWave, kAxis), std::make_pair(kString, kAxis)}) {
        long st = kDirty;
        const tagGPosition2d side = P(0.8, 0.5);
        ForEachAllocationFailure(
            [&] {
                GArc2d f{};
                ZKFilletTCTC2d(pair.first->Get(), pair.second->Get(), 0.3, &side, 0, &f, &st);
            },
            [&](long, long before) {
                // Success is not accepted here, unlike for the candidate centres: a single fillet
                // has no partial answer, so each failed allocation has to surface as an error
                // status.
                EXPECT_TRUE(st == ZK_NO_MEMORY || st == ZK_LIBRARY_ERROR) << st;
                EXPECT_EQ(BSHeapOutstanding(), before);
            });
    }
}

}  // namespace
