// Minimum distance where the nearest point is a corner (a line-string vertex, a knot of full
// multiplicity, the joint of two complex-string members) and where the minimum is held along
// a whole stretch (concentric arcs, identical curves).  Every answer is checked by meaning: the
// pair lies on the curves, its length is the distance, and no pair of a dense sampling is
// nearer.
#include <cfloat>
#include <cmath>
#include <functional>
#include <vector>

#include "heap_fixture.h"
#include "planar_test_support.h"

using namespace planekit_test;

namespace {

// A typed curve with its storage: lines, circles, arcs, line strings, B-splines and complex
// strings of lines.
struct Shape {
    GLine2d line{};
    GEllipse2d ellipse{};
    GArc2d arc{};
    // Serves as the vertices of a line string or the poles of a B-spline, depending on `type`.
    std::vector<tagGPosition2d> points;
    std::vector<double> knots;
    GLineString2d ls{};
    GBspCurve2d bsp{};
    std::vector<GLine2d> members;
    // Holds pointers into `members`; Typed() rebuilds it on each call.
    std::vector<GTypedCurve2d> typedMembers;
    GComplexString2d cs{};
    unsigned char type = 0;

    Shape() = default;
    // The curves handed out by Typed() point into this object, so a copy could carry pointers to
    // the storage of another Shape.
    Shape(const Shape&) = delete;

    // Completes the record for `type` from the vectors and returns a view of it. The result owns
    // nothing and holds only while the Shape lives and its vectors are unchanged, so makers must
    // run before this call.
    GTypedCurve2d Typed()
    {
        switch (type) {
        case GEOM_LINE2D:
            return {&line, type};
        case GEOM_ELLIPSE2D:
            return {&ellipse, type};
        case GEOM_ARC2D:
            return {&arc, type};
        case GEOM_LINESTRING2D:
            ls = GLineString2d{points.data(), static_cast<std::uint32_t>(points.size()), 0, PLANAR};
            return {&ls, type};
        case GEOM_BSPCURVE2D:
            // The order is not set here: the maker has already stored it in `bsp`. The weights
            // pointer stays null, so these curves are non-rational.
            bsp.pPoles = points.data();
            bsp.pKnots = knots.data();
            bsp.numPoles = static_cast<std::uint32_t>(points.size());
            bsp.numKnots = static_cast<std::uint32_t>(knots.size());
            bsp.length = -1.0;
            bsp.scope = PLANAR;
            return {&bsp, type};
        default:
            // Without the clear, a second call would append the members again and double the
            // string.
            typedMembers.clear();
            // Taken by reference, because the address stored must be that of the element in
            // `members` and not of a loop copy.
            for (GLine2d& m : members)
                typedMembers.push_back({&m, GEOM_LINE2D});
            // data() is read after the last push_back, since growing the vector may move its
            // elements.
            cs = GComplexString2d{typedMembers.data(), static_cast<std::uint32_t>(typedMembers.size()), 0, PLANAR};
            return {&cs, GEOM_COMPLEXSTRING2D};
        }
    }
};

using Make = std::function<void(Shape&)>;
struct Case;
void PrintTo(const Case& c, std::ostream* os);

// The direction has unit length, so the parameter is the distance from a: (0, 5) to (4, 5) gives
// direction (1, 0) and the range 0 to 4. The two points must differ, or the division by l has no
// meaning.
GLine2d Segment(tagGPosition2d a, tagGPosition2d b)
{
    const double l = Dist(a, b);
    return GLine2d{a, U((b.x - a.x) / l, (b.y - a.y) / l), 0.0, l};
}
// Returns a recipe, not a curve. Tables at namespace scope can then hold it by value, and each
// test fills a Shape of its own.
Make LineOf(tagGPosition2d a, tagGPosition2d b)
{
    return [=](Shape& s) {
        s.type = GEOM_LINE2D;
        s.line = Segment(a, b);
    };
}
Make Polyline(std::vector<tagGPosition2d> p)
{
    return [=](Shape& s) {
        s.type = GEOM_LINESTRING2D;
        s.points = p;
    };
}
// The polygon as an order-2 B-spline (every interior knot of full multiplicity).
Make Order2(std::vector<tagGPosition2d> p)
{
    return [=](Shape& s) {
        s.type = GEOM_BSPCURVE2D;
        s.points = p;
        s.bsp.order = 2;
        const std::size_t n = p.size();
        // Three points give the knots 0, 0, 0.5, 1, 1, which is 3 poles plus order 2. The loop
        // supplies the values from 0 to 1 and the two single entries double the ends, so the curve
        // starts and ends on its outer points. At least two points are needed because of the
        // division by n - 1.
        s.knots = {0.0};
        for (std::size_t i = 0; i < n; ++i)
            s.knots.push_back(static_cast<double>(i) / (n - 1));
        s.knots.push_back(1.0);
    };
}
// A cubic with a corner: two straight cubic pieces meeting at a triple knot.
Make KinkedCubic(tagGPosition2d a, tagGPosition2d apex, tagGPosition2d b)
{
    return [=](Shape& s) {
        s.type = GEOM_BSPCURVE2D;
        s.bsp.order = 4;
        auto lerp = [](tagGPosition2d p, tagGPosition2d q, double t) {
            return P(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y));
        };
        // Poles spaced at thirds make each cubic piece a straight segment run through at constant
        // speed. The apex is shared by both pieces.
        s.points = {
            a, lerp(a, apex, 1.0 / 3), lerp(a, apex, 2.0 / 3), apex, lerp(apex, b, 1.0 / 3), lerp(apex, b, 2.0 / 3), b};
        // 11 knots for 7 poles of order 4. The triple knot at 0.5 makes the curve pass through the
        // apex and lets its direction jump there.
        s.knots = {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1};
    };
}
Make Members(std::vector<tagGPosition2d> p)
{
    return [=](Shape& s) {
        s.type = GEOM_COMPLEXSTRING2D;
        // n points make n - 1 lines, each starting where the previous one ends. The lines are
        // appended, so this maker expects a fresh Shape.
        for (std::size_t i = 1; i < p.size(); ++i)
            s.members.push_back(Segment(p[i - 1], p[i]));
    };
}
Make Circle(tagGPosition2d c, double r)
{
    return [=](Shape& s) {
        s.type = GEOM_ELLIPSE2D;
        s.ellipse = GEllipse2d{c, V(r, 0), 1.0, 1};
    };
}
// An axis of length r with ratio 1 makes the ellipse a circle; the angles are in radians.
Make ArcOf(tagGPosition2d c, double r, double a0, double a1)
{
    return [=](Shape& s) {
        s.type = GEOM_ARC2D;
        s.arc = GArc2d{c, V(r, 0), 1.0, 1, a0, a1};
    };
}

// Distance from p to the curve as the library measures it. The initial -1 would pass a check for
// "less than the tolerance", so a failed call shows up through the status instead.
double OffCurve(const GTypedCurve2d& c, const tagGPosition2d& p)
{
    double d = -1.0;
    long status = kDirty;
    ZKMinDistPtTCv2d(&c, &p, &d, &status);
    EXPECT_EQ(status, ZK_OK);
    return d;
}

// Samples n + 1 points at equal parameter steps, both ends included. A complex string is sampled
// member by member, so each joint appears twice, which does no harm when looking for a minimum.
std::vector<tagGPosition2d> Dense(const GTypedCurve2d& c, int n)
{
    if (c.type == GEOM_COMPLEXSTRING2D) {
        const auto* cs = static_cast<const GComplexString2d*>(c.pRecord);
        std::vector<tagGPosition2d> pts;
        for (std::uint32_t i = 0; i < cs->numCurves; ++i) {
            const std::vector<tagGPosition2d> m = Dense(cs->pCurves[i], n);
            pts.insert(pts.end(), m.begin(), m.end());
        }
        return pts;
    }
    double lo = 0.0, hi = 0.0;
    long status = kDirty;
    ZKTypedCurveGetParameterRange2d(&c, &lo, &hi, &status);
    EXPECT_EQ(status, ZK_OK);
    std::vector<tagGPosition2d> pts;
    // For a range of 0 to 1 and n = 800, step 400 lands exactly on 0.5, the corner knot of a
    // three-point Order2 curve.
    for (int i = 0; i <= n; ++i) {
        tagGPosition2d p{};
        ZKGTypedCurveGetPositionFromParameter2d(&c, lo + (hi - lo) * i / n, &p, &status);
        EXPECT_EQ(status, ZK_OK);
        pts.push_back(p);
    }
    return pts;
}

// The reported pair lies on the curves, measures the distance, and no sampled pair is nearer.
void CheckByMeaning(const GTypedCurve2d& a, const GTypedCurve2d& b, const tagGPosition2d& pa, const tagGPosition2d& pb,
                    double dist)
{
    const double tol = GetDistanceTolerance();
    EXPECT_LT(OffCurve(a, pa), tol);
    EXPECT_LT(OffCurve(b, pb), tol);
    EXPECT_NEAR(Dist(pa, pb), dist, tol);
    // Two simple curves give 801 × 801 pairs, about 640,000 distances.
    const std::vector<tagGPosition2d> sa = Dense(a, 800), sb = Dense(b, 800);
    double least = DBL_MAX;
    for (const auto& p : sa)
        for (const auto& q : sb)
            least = std::min(least, Dist(p, q));
    // Sampling can only overestimate the true minimum, so it shows that the answer is not too
    // large. That it is not too small follows from the checks above: a pair on both curves really
    // is that far apart.
    EXPECT_LE(dist, least + tol) << "a sampled pair is nearer than the answer";
}

struct Case {
    Make a, b;
    double expected;
    const char* why;
};

// The peak at (2, 2) and the valley of kRoof at (2, 3) face each other, hence the expected
// distance of 1 when the two are paired.
const std::vector<tagGPosition2d> kApex = {P(0, 0), P(2, 2), P(4, 0)};
const std::vector<tagGPosition2d> kRoof = {P(0, 5), P(2, 3), P(4, 5)};

// Expected values follow from the corner (2, 2). The slanted line ends at (1, 4), which is sqrt(1
// + 4) away. The arc about (2, 7) covers the angle 3π/2 (about 4.71), so its lowest point is (2,
// 5.5), 3.5 above the corner.
const Case kKinked[] = {
    {LineOf(P(0, 5), P(4, 5)), Order2(kApex), 3.0, "a line 3 above the apex of an order-2 curve"},
    {LineOf(P(0, 2.5), P(4, 2.5)), Order2(kApex), 0.5, "a line just above the apex"},
    {LineOf(P(0, 2.001), P(4, 2.001)), Order2(kApex), 0.001, "a line a hair above the apex"},
    {LineOf(P(1, 4), P(3, 5)), Order2(kApex), std::sqrt(5.0), "a slanted line whose end is nearest the apex"},
    {Polyline(kApex), LineOf(P(0, 5), P(4, 5)), 3.0, "a line string's vertex, the line second"},
    {Circle(P(2, 6), 1.0), Polyline(kApex), 3.0, "a circle above a line string's vertex"},
    {Circle(P(2, 6), 1.0), Order2(kApex), 3.0, "a circle above an order-2 curve's corner"},
    {Polyline(kApex), Polyline(kRoof), 1.0, "two line strings corner to corner"},
    {Order2(kApex), Order2(kRoof), 1.0, "two order-2 curves corner to corner"},
    {KinkedCubic(P(0, 0), P(2, 2), P(4, 0)), LineOf(P(0, 5), P(4, 5)), 3.0, "a cubic's triple knot"},
    {Members(kApex), LineOf(P(0, 4), P(4, 4)), 2.0, "the joint of two complex-string members"},
    {ArcOf(P(2, 7), 1.5, 3.3, 6.1), Polyline(kApex), 3.5, "an arc's near side above a vertex"},
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.why;
}

class KinkedPair : public ::testing::TestWithParam<Case> {};

TEST_P(KinkedPair, TheCornerIsACandidate)
{
    // Declared first because the curves `a` and `b` below point into these shapes.
    Shape sa, sb;
    GetParam().a(sa);
    GetParam().b(sb);
    const GTypedCurve2d a = sa.Typed(), b = sb.Typed();
    tagGPosition2d pa{}, pb{};
    double ta = 0, tb = 0, dist = -1;
    long status = kDirty;
    ZKMinDistInfTCTC2d(&a, &b, 0, &pa, &pb, &ta, &tb, &dist, &status);
    ASSERT_EQ(status, ZK_OK);
    // Tighter than the library tolerance used in CheckByMeaning, which alone could not tell a near
    // miss beside the corner from the corner itself.
    EXPECT_NEAR(dist, GetParam().expected, 1e-9);
    CheckByMeaning(a, b, pa, pb, dist);
    // The result-line form through the library says the same.
    if (a.type == GEOM_LINE2D && b.type == GEOM_BSPCURVE2D) {
        // This form returns the connecting segment as a line, and its `end` parameter is compared
        // with the distance. The type tests above make the casts valid.
        GLine2d r{};
        ZKMinDistLnLnCv2d(static_cast<const GLine2d*>(a.pRecord), static_cast<const GBspCurve2d*>(b.pRecord), &r,
                          &status);
        ASSERT_EQ(status, ZK_OK);
        EXPECT_NEAR(r.end, GetParam().expected, 1e-9);
    }
    if (a.type == GEOM_BSPCURVE2D && b.type == GEOM_BSPCURVE2D) {
        GLine2d r{};
        ZKMinDistLnCvCv2d(static_cast<const GBspCurve2d*>(a.pRecord), static_cast<const GBspCurve2d*>(b.pRecord), &r,
                          &status);
        ASSERT_EQ(status, ZK_OK);
        EXPECT_NEAR(r.end, GetParam().expected, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, KinkedPair, ::testing::ValuesIn(kKinked), Why<Case>);

// Pairs whose minimum is held along a whole stretch: one answer, on the curves, at the
// stretch's distance.
const Case kTied[] = {
    {ArcOf(P(0, 0), 1.0, 0.0, 1.5), ArcOf(P(0, 0), 2.0, 0.0, 1.5), 1.0, "concentric arcs"},
    {ArcOf(P(0, 0), 1.0, 0.0, 1.5), ArcOf(P(0, 0), 2.0, 1.0, 3.0), 1.0, "concentric arcs half overlapping"},
    {ArcOf(P(0, 0), 1.0, 0.0, 1.0), ArcOf(P(0, 0), 2.0, 2.0, 3.0), std::sqrt(5.0 - 4.0 * std::cos(1.0)),
     "concentric arcs without overlap: nearest at their ends"},
    {Circle(P(1e6, 1e6), 3.0), Circle(P(1e6, 1e6), 1.0), 2.0, "concentric circles at 1e6"},
    {Order2(kApex), Order2(kApex), 0.0, "one polygon twice"},
    {KinkedCubic(P(0, 0), P(1, 3), P(4, 0)), KinkedCubic(P(0, 0), P(1, 3), P(4, 0)), 0.0, "one cubic twice"},
};

class TiedPair : public ::testing::TestWithParam<Case> {};

TEST_P(TiedPair, OneAnswerOnTheStretch)
{
    Shape sa, sb;
    GetParam().a(sa);
    GetParam().b(sb);
    const GTypedCurve2d a = sa.Typed(), b = sb.Typed();
    // With `infinite` set, the curves may be extended, which can only bring them closer, so the
    // table value becomes an upper limit. The arcs without overlap show it: as full circles they
    // are 1 apart instead of 1.685. The pair may then lie off the bounded curves, so
    // CheckByMeaning is not applied.
    for (int infinite : {0, 1}) {
        SCOPED_TRACE(infinite);
        tagGPosition2d pa{}, pb{};
        double ta = 0, tb = 0, dist = -1;
        long status = kDirty;
        ZKMinDistInfTCTC2d(&a, &b, infinite, &pa, &pb, &ta, &tb, &dist, &status);
        ASSERT_EQ(status, ZK_OK);
        const double tol = GetDistanceTolerance();
        if (infinite == 0) {
            EXPECT_NEAR(dist, GetParam().expected, 1e-9);
            CheckByMeaning(a, b, pa, pb, dist);
        } else {
            EXPECT_LE(dist, GetParam().expected + tol);
            EXPECT_NEAR(Dist(pa, pb), dist, tol);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TiedPair, ::testing::ValuesIn(kTied), Why<Case>);

// Circles of radii 1 and 2 about one centre never meet, however far the arcs are extended. The
// test does not fix which status reports this; it requires only that one is stored and that it is
// not the library error.
TEST(TiedPair, ExtendingConcentricArcsAnswersAtOnce)
{
    Shape sa, sb;
    ArcOf(P(0, 0), 1.0, 0.0, 1.5)(sa);
    ArcOf(P(0, 0), 2.0, 0.0, 1.5)(sb);
    const GTypedCurve2d a = sa.Typed(), b = sb.Typed();
    // Null at the start, so the frees below run only for a curve that was actually returned.
    GTypedCurve2d oa{nullptr, 0}, ob{nullptr, 0};
    long status = kDirty;
    ZKTCTCExtendToInt2d(&a, &b, &oa, &ob, &status);
    EXPECT_NE(status, ZK_LIBRARY_ERROR);
    EXPECT_NE(status, kDirty);
    long ignored = 0;
    if (oa.pRecord)
        ZKGTypedCurveFreeMem2d(&oa, &ignored);
    if (ob.pRecord)
        ZKGTypedCurveFreeMem2d(&ob, &ignored);
}

class KinkedAllocation : public HeapCheckedTest {};

// Every allocation of the corner and tie searches failed in turn: the caller's status,
// nothing kept.
TEST_F(KinkedAllocation, EveryFailureLeavesNothing)
{
    Shape s1, s2, s3, s4;
    Circle(P(2, 6), 1.0)(s1);
    Polyline(kApex)(s2);
    ArcOf(P(0, 0), 1.0, 0.0, 1.5)(s3);
    ArcOf(P(0, 0), 2.0, 0.0, 1.5)(s4);
    const GTypedCurve2d c1 = s1.Typed(), c2 = s2.Typed(), c3 = s3.Typed(), c4 = s4.Typed();
    // Shared by both lambdas: the search writes it and `check` reads it after each failed run.
    long status = 0;
    auto check = [&](long, long before) {
        EXPECT_TRUE(status == ZK_NO_MEMORY || status == ZK_LIBRARY_ERROR) << status;
        EXPECT_EQ(BSHeapOutstanding(), before);
    };
    // The pairs cover a corner, a tie between concentric arcs, and a line string against itself,
    // which is a tie at distance 0. The result must be positive, so a pair for which no failure
    // was tried does not count as passing.
    for (const auto& pair : {std::make_pair(&c1, &c2), std::make_pair(&c3, &c4), std::make_pair(&c2, &c2)})
        EXPECT_GT(ForEachAllocationFailure(
                      [&] {
                          // The outputs are local to the lambda, so each run starts from the same
                          // values, whatever an earlier failed run stored.
                          tagGPosition2d pa{}, pb{};
                          double ta = 0, tb = 0, dist = -1;
                          ZKMinDistInfTCTC2d(pair.first, pair.second, 0, &pa, &pb, &ta, &tb, &dist, &status);
                      },
                      check),
                  0);
}

}  // namespace
