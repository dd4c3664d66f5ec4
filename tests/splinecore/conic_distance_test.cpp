// The least distance of circular and elliptic arcs and segments (answered in closed form) and
// of polygons (their vertices are candidates): every pair on its curves, at the distance, with
// parameters that give back its points, no pair of a dense sampling nearer, and one pair for
// each stretch along which the least distance is held.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <functional>
#include <vector>

#include "heap_fixture.h"
#include "splinecore.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A record in its own storage.
struct Rec {
    ZDLbsp_curve* c = nullptr;
    explicit Rec(ZDLbsp_curve* x) : c(x) {}
    // Clearing the source leaves one owner, so the record is freed once when a factory's result is
    // moved. Copying is deleted for the same reason.
    Rec(Rec&& o) noexcept : c(o.c) { o.c = nullptr; }
    Rec(const Rec&) = delete;
    ~Rec()
    {
        long rc = 0;
        if (c)
            BSfreecv(&rc, c);
    }
};

// The arc about (cx, cy) of radius r from angle a0 sweeping s (negative: clockwise).
Rec Arc(double cx, double cy, double r, double a0, double s)
{
    ZDLbsp_curve* c = nullptr;
    long rc = 0;
    BSAllocCurve(3, 9, 1, 0, &c, &rc);
    const double centre[3] = {cx, cy, 0}, major[3] = {cx + r, cy, 0};
    // The conversion wants a positive sweep, so a clockwise arc is described in a mirrored frame:
    // the minor axis points down, the normal is -z and the start angle changes sign. Arc(0, 0, 2,
    // 2.0, -1.5) passes the start -2.0 and the sweep 1.5; the height there is -2 * sin(-2.0) = 2 *
    // sin(2.0), the wanted start, and the arc ends at the angle 0.5.
    const double minor[3] = {cx, cy + (s < 0 ? -r : r), 0}, normal[3] = {0, 0, s < 0 ? -1.0 : 1.0};
    int16_t kind = 0;
    BSConicToCurve(centre, major, minor, s < 0 ? -a0 : a0, std::fabs(s), 0, 0, 0, normal, nullptr, nullptr, &kind, c,
                   &rc);
    EXPECT_EQ(rc, BSSUCC);
    return Rec(c);
}

// The elliptic arc c + cos(th) (ax, ay, az) + sin(th) (bx, by, bz), th from t0 sweeping s.
Rec Ellipse3(const std::vector<double>& c, const std::vector<double>& a, const std::vector<double>& b, double t0,
             double s)
{
    ZDLbsp_curve* r = nullptr;
    long rc = 0;
    BSAllocCurve(3, 9, 1, 0, &r, &rc);
    // The axes come in as vectors and are turned into points by adding the centre. The null normal
    // below leaves the sense of travel to the axes, from a towards b.
    const double centre[3] = {c[0], c[1], c[2]}, major[3] = {c[0] + a[0], c[1] + a[1], c[2] + a[2]};
    const double minor[3] = {c[0] + b[0], c[1] + b[1], c[2] + b[2]};
    int16_t kind = 0;
    BSConicToCurve(centre, major, minor, t0, s, 0, 0, 0, nullptr, nullptr, nullptr, &kind, r, &rc);
    EXPECT_EQ(rc, BSSUCC);
    return Rec(r);
}

// The elliptic arc in z = 0 about (cx, cy), semi-axes a and b, the first turned by rot.
Rec Ellipse(double cx, double cy, double a, double b, double rot, double t0 = 0.0, double s = 2 * kPi)
{
    // The second axis is the first direction turned a quarter turn counter-clockwise, so the arc
    // runs counter-clockwise in z = 0 for any rot, given positive a and b.
    return Ellipse3({cx, cy, 0}, {a * std::cos(rot), a * std::sin(rot), 0}, {-b * std::sin(rot), b * std::cos(rot), 0},
                    t0, s);
}

Rec Segment3(const std::vector<double>& p0, const std::vector<double>& p1)
{
    ZDLbsp_curve* c = nullptr;
    long rc = 0;
    BSAllocCurve(2, 2, 0, 0, &c, &rc);
    for (int k = 0; k < 3; ++k) {
        c->poles[k] = p0[k];
        c->poles[3 + k] = p1[k];
    }
    // Order 2 with both end knots doubled makes the curve start at the first pole and end at the
    // second, with the parameter running from 0 to 1.
    const double knots[4] = {0, 0, 1, 1};
    std::copy(knots, knots + 4, c->knots);
    c->numKnots = 4;
    return Rec(c);
}

Rec Polygon(std::vector<double> xy)
{
    // Builds an order 2 curve whose poles are the vertices, taken as x, y pairs. At least two
    // vertices are needed, since the knot step divides by n - 1.
    ZDLbsp_curve* c = nullptr;
    long rc = 0;
    const long n = static_cast<long>(xy.size() / 2);
    BSAllocCurve(2, n, 0, 0, &c, &rc);
    for (long i = 0; i < n; ++i) {
        c->poles[3 * i] = xy[2 * i];
        c->poles[3 * i + 1] = xy[2 * i + 1];
        c->poles[3 * i + 2] = 0.0;
    }
    // The end knots are doubled and the inner vertices get evenly spaced ones, whatever the side
    // lengths. Three vertices give 0, 0, 0.5, 1, 1, so the middle vertex lies at the parameter
    // 0.5.
    c->knots[0] = 0.0;
    for (long i = 0; i < n; ++i)
        c->knots[i + 1] = static_cast<double>(i) / (n - 1);
    c->knots[n + 1] = 1.0;
    c->numKnots = static_cast<int32_t>(n + 2);
    return Rec(c);
}

Rec Segment(double x0, double y0, double x1, double y1)
{
    // Two vertices give the knots 0, 0, 1, 1, the same as Segment3 sets for points in space.
    return Polygon({x0, y0, x1, y1});
}

double Gap(const double* a, const double* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

std::vector<std::vector<double>> Dense(const ZDLbsp_curve* c, int n)
{
    std::vector<std::vector<double>> out;
    // The range is found from the order, so one sampler serves the quadratic conics and the order
    // 2 polygons. A segment has order 2 and 2 poles, which gives knots[1] = 0 to knots[2] = 1.
    const double lo = c->knots[c->order - 1], hi = c->knots[c->numPoles];
    // Both ends are included, so n steps give n + 1 points. Many rows of the table are decided by
    // an end, and leaving one out would weaken the comparison.
    for (int i = 0; i <= n; ++i) {
        std::vector<double> p(3);
        long rc = 0;
        BSCurveEvalDerivs(c, lo + (hi - lo) * i / n, 0, p.data(), &rc);
        out.push_back(p);
    }
    return out;
}

// The curves are held as functions that build them, because the test framework copies its
// parameters and a Rec cannot be copied. It also means no record is allocated until a test runs.
struct Case {
    std::function<Rec()> a, b;
    double expected;  // negative: the sampling alone decides
    const char* why;
    long pairs = 0;  // the pairs reported (one for each stretch of a tie); 0: not checked
};

// The test framework finds this by argument lookup and prints the reason in place of the raw bytes
// of the record.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.why;
}

// Expected values follow from simple geometry. Circles apart: centres 5 apart less the radii 1 and
// 2 leave 2. A circle inside another: 3 - 1 - 0.5 = 1.5. The pair at 1e6 is offset by (4, 3), so 5
// - 1 - 2 = 2. Coaxial ellipses of one ratio: the gap is 2 - 1 = 1 along the minor axis and 4 - 2
// = 2 along the major, so the nearest places are the two minor ends. The parallel segments over x
// from 0 to 4 and from 2 to 6 tie from 2 to 4 and still report one pair.
const Case kCases[] = {
    {[] { return Arc(0, 0, 1, 0, 2 * kPi); }, [] { return Arc(5, 0, 2, 0, 2 * kPi); }, 2.0, "circles apart"},
    {[] { return Arc(0, 0, 1, 0, 2 * kPi); }, [] { return Arc(2, 0, 1, 0, 2 * kPi); }, 0.0, "tangent circles"},
    {[] { return Arc(0, 0, 1, 0, 2 * kPi); }, [] { return Arc(1, 0.5, 1, 0, 2 * kPi); }, 0.0, "crossing circles"},
    {[] { return Arc(0.5, 0, 1, 0, 2 * kPi); }, [] { return Arc(0, 0, 3, 0, 2 * kPi); }, 1.5,
     "a circle inside another"},
    {[] { return Arc(0, 0, 1, 2.0, 2.0); }, [] { return Arc(5, 0, 1, 2.0, 2.0); }, -1.0,
     "arcs whose near sides are cut away: ends decide"},
    {[] { return Arc(0, 0, 1, 0.0, 1.5); }, [] { return Arc(0, 0, 2, 2.0, -1.5); }, 1.0,
     "concentric arcs of opposite senses overlapping"},
    {[] { return Arc(0, 0, 1, 0.0, 1.5); }, [] { return Arc(0, 0, 1, 0.5, 2.0); }, 0.0, "arcs of one circle"},
    {[] { return Arc(1e6, 1e6, 1, 0, 2 * kPi); }, [] { return Arc(1e6 + 4, 1e6 + 3, 2, 0, 2 * kPi); }, 2.0,
     "circles apart at 1e6"},
    {[] { return Segment(-2, 3, 2, 3); }, [] { return Arc(0, 0, 1, 0, 2 * kPi); }, 2.0, "a segment above a circle"},
    {[] { return Arc(0, 0, 1, 0, kPi); }, [] { return Segment(-2, -3, 2, -3); }, 3.0,
     "an upper half circle above a segment below it: its ends decide"},
    {[] { return Segment(-2, 0.5, 2, 0.5); }, [] { return Arc(0, 0, 1, 0, 2 * kPi); }, 0.0,
     "a segment across a circle"},
    {[] { return Segment(3, 0, 5, 0); }, [] { return Arc(0, 0, 1, 0, 2 * kPi); }, 2.0, "a segment's end nearest"},
    {[] { return Segment(-0.2, 0, 0.3, 0); }, [] { return Arc(0, 0, 1, 0, 2 * kPi); }, 0.7,
     "a segment through the centre inside the circle"},
    {[] {
         // The peak (2, 2) is 3 below the circle's lowest point (2, 5). The foot of the centre (2,
         // 6) on the line of the first side would be (4, 4), beyond that side's end, so no
         // perpendicular exists and the vertex itself has to be tried.
         return Polygon({0, 0, 2, 2, 4, 0});
     },
     [] { return Arc(2, 6, 1, 0, 2 * kPi); }, 3.0, "a polygon's vertex below a circle"},
    {[] {
         return Polygon({0, 0, 2, 2, 4, 0});
     },
     [] {
         // The lowest vertex (2, 3) stands 1 above the other polygon's peak (2, 2). Both are inner
         // vertices, so neither curve's ends take part in the answer.
         return Polygon({0, 5, 2, 3, 4, 5});
     },
     1.0, "polygons corner to corner"},
    // Ellipses against segments.
    {[] { return Ellipse(0, 0, 3, 1, 0); }, [] { return Segment(-4, 2, 4, 2.5); }, -1.0,
     "an ellipse below a sloping segment", 1},
    {[] { return Ellipse(0, 0, 3, 1, 0.4); },
     [] { return Segment(-3 * std::cos(0.4), -3 * std::sin(0.4), 3 * std::cos(0.4), 3 * std::sin(0.4)); }, 0.0,
     "an ellipse against its own chord through the centre", 2},
    {[] { return Ellipse(1, 2, 3, 1, 0.3); }, [] { return Segment(0.5, 2.2, 1.5, 1.9); }, -1.0,
     "a short segment inside an ellipse: its ends decide"},
    {[] { return Segment(-5, 3, 5, 3); }, [] { return Ellipse(0, 0, 3, 1, 0, 0.3, 0.5); }, -1.0,
     "a short elliptic arc off the stationary point: its ends decide"},
    {[] { return Ellipse(0, 0, 3, 1, 0, kPi, kPi); }, [] { return Segment(-5, 3, 5, 3); }, -1.0,
     "the lower half of an ellipse below a segment: its ends decide"},
    {[] { return Ellipse(0, 0, 1, 0.01, 0.2); }, [] { return Segment(-1, 0.5, 1.5, 0.45); }, -1.0,
     "a segment above an ellipse of ratio 0.01"},
    {[] { return Ellipse(0, 0, 2, 1, 0); }, [] { return Segment(-3, 1, 3, 1); }, 0.0, "a segment touching an ellipse",
     1},
    // Ellipses against circles.
    {[] { return Ellipse(0, 0, 3, 1, 0); }, [] { return Arc(0, 2, 1, 0, 2 * kPi); }, 0.0,
     "a circle touching an ellipse", 1},
    {[] { return Arc(1, 3, 1, 0, 2 * kPi); }, [] { return Ellipse(0, 0, 3, 1, 0); }, -1.0, "a circle off an ellipse",
     1},
    {[] { return Ellipse(0, 0, 3, 1, 0.5); }, [] { return Arc(0, 0, 0.5, 0, 2 * kPi); }, 0.5,
     "a circle inside an ellipse about its centre: the ends of the minor axis", 2},
    {[] { return Ellipse(0, 0, 3, 1, 0); }, [] { return Arc(0, 0, 4, 0, 2 * kPi); }, 1.0,
     "an ellipse inside a circle about its centre: the ends of the major axis", 2},
    {[] { return Ellipse(0, 0, 3, 1, 0); }, [] { return Arc(0.8, 0.1, 0.3, 0, 2 * kPi); }, -1.0,
     "a circle inside an ellipse near its evolute"},
    {[] { return Ellipse(0, 0, 3, 1, 0); }, [] { return Arc(2, 0.5, 1, 0, 2 * kPi); }, 0.0,
     "a circle across an ellipse"},
    {[] { return Ellipse(0, 0, 3, 1, 0, 0.5, 2.0); }, [] { return Arc(0, 0, 0.5, 2.0, 2.0); }, -1.0,
     "arcs of an ellipse and a circle about one centre"},
    {[] { return Ellipse(0, 0, 1, 0.01, 0); }, [] { return Arc(1.5, 0, 0.2, 0, 2 * kPi); }, 0.3,
     "a circle off the tip of an ellipse of ratio 0.01", 1},
    // Ellipses against ellipses.
    {[] { return Ellipse(0, 0, 2, 1, 0); }, [] { return Ellipse(0, 0, 4, 2, 0); }, 1.0,
     "concentric coaxial ellipses of one ratio: where the minor axis meets them", 2},
    {[] { return Ellipse(0, 0, 2, 1, 0); }, [] { return Ellipse(0, 0, 3, 2, 0); }, -1.0, "concentric ellipses", 4},
    {[] { return Ellipse(0, 0, 2, 1, 0.3); }, [] { return Ellipse(0, 0, 3, 1.2, 1.2); }, -1.0,
     "concentric ellipses turned apart: four crossings", 4},
    {[] { return Ellipse(0, 0, 3, 1, 0); }, [] { return Ellipse(0, 0, 3, 1, kPi / 2); }, 0.0, "crossing ellipses", 4},
    {[] { return Ellipse(0, 0, 3, 1, 0); }, [] { return Ellipse(20, 15, 2, 0.5, 0.7); }, -1.0, "far apart ellipses", 1},
    {[] { return Ellipse(0, 0, 1, 0.01, 0); }, [] { return Ellipse(0.3, 0.05, 1, 0.01, 0.02); }, -1.0,
     "ellipses of ratio 0.01 side by side"},
    {[] { return Ellipse(0, 0, 1, 0.01, 0); }, [] { return Ellipse(1.2, 0.3, 0.5, 0.005, 1.3); }, -1.0,
     "ellipses of ratio 0.01 tip to side"},
    {[] { return Ellipse(0, 0, 3, 1, 0, 0.2, 0.3); }, [] { return Ellipse(0.5, 0.2, 2, 1.5, 0.4, 4.0, 0.2); }, -1.0,
     "short elliptic arcs"},
    {[] { return Ellipse(0, 0, 3, 1, 0, 2.0, 2.0); }, [] { return Ellipse(0, 5, 3, 1, 0, 5.0, 1.5); }, -1.0,
     "elliptic arcs whose near sides are cut away: ends decide"},
    {[] { return Ellipse(0, 0, 3, 1, 0.2, 0.0, 2.0); }, [] { return Ellipse(0, 0, 3, 1, 0.2, 1.0, 2.0); }, 0.0,
     "arcs of one ellipse overlapping: one pair for the stretch", 1},
    {[] { return Ellipse(0, 0, 3, 1, 0.2, 0.0, 4.0); }, [] { return Ellipse(0, 0, 3, 1, 0.2, 3.0, 4.5); }, 0.0,
     "arcs of one ellipse overlapping at both ends", 2},
    {[] { return Ellipse(1e6, 1e6, 3, 1, 0.2); }, [] { return Ellipse(1e6 + 5, 1e6 + 2, 2, 1, 1.0); }, -1.0,
     "ellipses apart at 1e6", 1},
    // Segments.
    {[] { return Segment(0, 0, 10, 0); }, [] { return Segment(0, 1, 10, 1 + 1e-9); }, 1.0, "nearly parallel segments",
     1},
    {[] { return Segment(0, 0, 4, 0); }, [] { return Segment(6, 1, 2, 1); }, 1.0,
     "parallel segments overlapping: one pair in the middle", 1},
    {[] { return Segment(0, 0, 4, 0); }, [] { return Segment(2, 0, 7, 0); }, 0.0, "segments of one line overlapping",
     1},
    {[] { return Segment(0, 0, 4, 0); }, [] { return Segment(5, 1, 7, 1); }, std::sqrt(2.0),
     "parallel segments apart along their line", 1},
    {[] { return Segment(0, 0, 4, 4); }, [] { return Segment(0, 4, 4, 0); }, 0.0, "crossing segments", 1},
    {[] { return Segment(0, 0, 4, 0); }, [] { return Segment(2, 1, 3, 5); }, 1.0, "a segment's end above another", 1},
    {[] {
         return Segment3({0, 0, 0}, {4, 0, 0});
     },
     [] {
         // This segment crosses above the first at y = 0, a quarter of the way along. The nearest
         // points are (2, 0, 0) and (2, 0, 3), at the parameters 0.5 and 0.25, both inside their
         // segments.
         return Segment3({2, -1, 3}, {2, 3, 3});
     },
     3.0, "skew segments in space", 1},
    {[] {
         return Segment3({0, 0, 0}, {4, 0, 0});
     },
     [] {
         // The lines are offset by 1 in y and 1 in z, hence the square root of 2. They run side by
         // side for x from 1 to 4, and that stretch counts as one pair.
         return Segment3({1, 1, 1}, {5, 1, 1});
     },
     std::sqrt(2.0), "parallel segments in space", 1},
    // Spatial conics in one tilted plane.
    {[] {
         // The second axis has length 1, since 0.36 + 0.64 = 1, so this is a 3 by 1 ellipse in a
         // plane tilted about the x direction.
         return Ellipse3({1, 2, 3}, {3, 0, 0}, {0, 0.6, 0.8}, 0, 2 * kPi);
     },
     [] {
         // Measured in the ellipse's plane from its centre, the ends are (-5, 2) and (3, 2.5),
         // because 1.2 / 0.6 = 1.6 / 0.8 = 2 and 1.5 / 0.6 = 2.0 / 0.8 = 2.5. The segment
         // therefore stays in that plane and above the ellipse, whose height is 1.
         return Segment3({-4, 2 + 1.2, 3 + 1.6}, {4, 2 + 1.5, 3 + 2.0});
     },
     -1.0, "an ellipse and a segment in a tilted plane", 1},
    {[] {
         return Ellipse3({1, 2, 3}, {3, 0, 0}, {0, 0.6, 0.8}, 0, 2 * kPi);
     },
     [] {
         // The first axis has length 1.5 and the second length 2, so here the axis passed as major
         // is the shorter one. In the common plane this ellipse reaches 2 across and 1.5 up
         // against the other's 3 and 1, which makes four crossings.
         return Ellipse3({1, 2, 3}, {0, 0.9, 1.2}, {-2, 0, 0}, 0, 2 * kPi);
     },
     0.0, "crossing ellipses in a tilted plane", 4},
};

class ConicDistance : public ::testing::TestWithParam<Case> {};

TEST_P(ConicDistance, EveryPairByMeaning)
{
    Rec a = GetParam().a(), b = GetParam().b();
    // These start values differ from a good answer, so a call that left its outputs alone would
    // fail the checks below.
    long count = -1, rc = -5;
    double *s = nullptr, *t = nullptr, *p = nullptr, *q = nullptr, d = -1.0;
    // s and t receive one parameter per pair, p and q three coordinates per pair, and d the single
    // distance shared by them all.
    BSCurveCurveMinDist(a.c, b.c, &count, &s, &t, &p, &q, &d, &rc);
    ASSERT_EQ(rc, BSSUCC);
    ASSERT_GE(count, 1);
    if (GetParam().expected >= 0.0) {
        EXPECT_NEAR(d, GetParam().expected, 1e-9);
    }
    for (long i = 0; i < count; ++i) {
        double x[3], foot[3], u = 0.0, off = -1.0;
        BSCurveEvalDerivs(a.c, s[i], 0, x, &rc);
        EXPECT_LT(Gap(x, p + 3 * i), 1e-9) << "the parameter on the first curve gives its point";
        BSCurveEvalDerivs(b.c, t[i], 0, x, &rc);
        EXPECT_LT(Gap(x, q + 3 * i), 1e-9) << "the parameter on the second curve gives its point";
        // Projecting onto the whole second curve checks more than the reported pair does: if
        // another part of that curve were closer to this point, the projection would come out
        // below d.
        BSProjectPointOnCurve(b.c, p + 3 * i, &u, foot, &off, &rc);
        EXPECT_NEAR(off, d, 1e-9) << "the first point is as far from the second curve as the distance";
        EXPECT_NEAR(Gap(p + 3 * i, q + 3 * i), d, 1e-9);
    }
    if (GetParam().pairs > 0) {
        EXPECT_EQ(count, GetParam().pairs) << "one pair for each nearest place or stretch";
    }
    // Sampling can only overestimate the least distance, so the comparison goes one way. Since
    // each reported pair is also checked to lie d apart on the two curves, d cannot be below the
    // true minimum beyond the tolerance. Together the two checks hold rows with a negative
    // expected value to within the sampling error.
    double least = 1e300;
    // Each curve gives 801 points, so about 640,000 pairs are compared per row.
    for (const auto& x : Dense(a.c, 800))
        for (const auto& y : Dense(b.c, 800))
            least = std::min(least, Gap(x.data(), y.data()));
    EXPECT_LE(d, least + 1e-9) << "a sampled pair is nearer";
    // The four arrays belong to the caller after a successful call and are released one by one.
    for (double* x : {s, t, p, q})
        BSFreeMemory(x);
}

INSTANTIATE_TEST_SUITE_P(Table, ConicDistance, ::testing::ValuesIn(kCases), [](const auto& info) {
    // Test names may hold only letters, digits and underscores, so "circles apart" becomes
    // circles_apart. Names must also be unique, so two reasons that differ only in punctuation
    // would clash.
    std::string n = info.param.why;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

class ConicDistanceHeap : public HeapCheckedTest {};

TEST_F(ConicDistanceHeap, BadRecordsAndFailedAllocations)
{
    // The records are built before any allocation is made to fail, so the failures below fall on
    // the distance call alone.
    Rec arc = Arc(0, 0, 1, 0.0, 1.5), other = Arc(0, 0, 2, 0.0, 1.5), seg = Segment(-2, 3, 2, 3);
    Rec ell = Ellipse(0, 0, 3, 1, 0.2, 0.5, 4.0), far = Ellipse(5, 4, 2, 0.5, 1.0), seg2 = Segment(0, 0, 4, 1);
    long count = -1, rc = -5;
    double *s = nullptr, *t = nullptr, *p = nullptr, *q = nullptr, d = -1.0;
    // A segment record without knots is refused, never read.
    ZDLbsp_curve broken = *seg.c;
    // Only the local copy loses its pointer; seg keeps its knots and is used again in the pairs
    // below. The copy is not wrapped in a Rec, so the arrays it shares with seg are not freed
    // twice.
    broken.knots = nullptr;
    BSCurveCurveMinDist(&broken, arc.c, &count, &s, &t, &p, &q, &d, &rc);
    EXPECT_EQ(rc, BSINARG);
    // The count was -1 before the call, so 0 shows that a refusal still sets it and a caller
    // looping over the pairs does nothing.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(s, nullptr);
    // An elliptic arc against a segment record without knots: refused as well.
    BSCurveCurveMinDist(ell.c, &broken, &count, &s, &t, &p, &q, &d, &rc);
    // The same record now comes second, with an ellipse first, so the check has to cover both
    // arguments.
    EXPECT_EQ(rc, BSINARG);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(s, nullptr);
    // The six pairs combine circular arcs, elliptic arcs and segments in different ways. The
    // result must be above zero, so a pair that never met a failed allocation would not pass
    // unnoticed.
    for (const auto& pair : {std::make_pair(arc.c, other.c), std::make_pair(seg.c, arc.c), std::make_pair(ell.c, far.c),
                             std::make_pair(ell.c, seg.c), std::make_pair(arc.c, ell.c), std::make_pair(seg.c, seg2.c)})
        EXPECT_GT(ForEachAllocationFailure(
                      [&] {
                          // This body is run repeatedly with the same output variables. The arrays
                          // are freed only on success; after a failure there must be nothing left
                          // for the caller to release.
                          BSCurveCurveMinDist(pair.first, pair.second, &count, &s, &t, &p, &q, &d, &rc);
                          if (rc == BSSUCC)
                              for (double* x : {s, t, p, q})
                                  BSFreeMemory(x);
                      },
                      [&](long, long before) {
                          // Arrays obtained before the failing request must have been given back
                          // by the call itself, so the outstanding count returns to its earlier
                          // value.
                          EXPECT_EQ(rc, BSNOMEMORY);
                          EXPECT_EQ(count, 0);
                          EXPECT_EQ(BSHeapOutstanding(), before);
                      }),
                  0);
}

}  // namespace
