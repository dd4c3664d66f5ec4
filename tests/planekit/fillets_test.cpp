// Fillets of lines, arcs and ellipses, checked by meaning: the centre lies at the radius from
// both elements on the side point's side of each, the arc's ends are the tangent points on
// the elements, and the arc is the short way round.  One table row per pair of kinds and side.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "heap_fixture.h"
#include "planar_test_support.h"

using namespace planekit_test;

namespace {

enum Kind {
    kLine,
    kArc,
    kEllipse
};

// An element as the tests see it: its points by parameter, computed here from its definition.
struct Elem {
    Kind kind;
    GLine2d line;
    GArc2d arc;  // for kEllipse the first six fields are the ellipse
    double lo() const { return kind == kLine ? line.start : kind == kArc ? arc.startAngle : 0.0; }
    double hi() const
    {
        if (kind == kLine)
            return line.end;
        if (kind == kEllipse)
            return kTwoPi;
        // Counter-clockwise arcs only in these tables.
        return arc.endAngle > arc.startAngle ? arc.endAngle : arc.endAngle + kTwoPi;
    }
    tagGPosition2d At(double t) const
    {
        if (kind == kLine)
            return P(line.rootPoint.x + t * line.direction.x, line.rootPoint.y + t * line.direction.y);
        return OnEllipse(arc, t);
    }
    GEllipse2d Ellipse() const { return GEllipse2d{arc.center, arc.majorAxis, arc.minorMajorRatio, arc.orientation}; }
    // Signed side of p: for a line the cross product with the direction, for a conic inside
    // (negative) or outside (positive) in the conic's own frame.
    double Side(const tagGPosition2d& p) const
    {
        if (kind == kLine)
            return line.direction.x * (p.y - line.rootPoint.y) - line.direction.y * (p.x - line.rootPoint.x);
        const double a = std::hypot(arc.majorAxis.x, arc.majorAxis.y), b = a * arc.minorMajorRatio;
        const double ux = arc.majorAxis.x / a, uy = arc.majorAxis.y / a;
        const double dx = p.x - arc.center.x, dy = p.y - arc.center.y;
        const double x = dx * ux + dy * uy, y = -dx * uy + dy * ux;
        return (x * x) / (a * a) + (y * y) / (b * b) - 1.0;
    }
};

// The element as an extended fillet sees it: lines lengthened, arcs as their whole conic.
Elem Extended(const Elem& e)
{
    Elem x = e;
    if (e.kind == kLine) {
        x.line.start -= 100.0;
        x.line.end += 100.0;
    } else if (e.kind == kArc) {
        x.kind = kEllipse;
    }
    return x;
}

Elem Line(tagGPosition2d a, tagGPosition2d b)
{
    const double len = Dist(a, b);
    return Elem{kLine, GLine2d{a, U((b.x - a.x) / len, (b.y - a.y) / len), 0.0, len}, GArc2d{}};
}
Elem Arc(tagGPosition2d c, double r, double start, double end, double ratio = 1.0)
{
    return Elem{kArc, GLine2d{}, GArc2d{c, V(r, 0), ratio, 1, start, end}};
}
Elem Ellipse(tagGPosition2d c, tagGVector2d major, double ratio)
{
    return Elem{kEllipse, GLine2d{}, GArc2d{c, major, ratio, 1, 0.0, kTwoPi}};
}

// The nearest point of the element to p over its range: dense sampling, then golden section.
double NearestParam(const Elem& e, const tagGPosition2d& p)
{
    const int n = 4000;
    double best = e.lo(), bestD = HUGE_VAL;
    for (int i = 0; i <= n; ++i) {
        const double t = e.lo() + (e.hi() - e.lo()) * i / n;
        const double d = Dist(e.At(t), p);
        if (d < bestD) {
            bestD = d;
            best = t;
        }
    }
    const double step = (e.hi() - e.lo()) / n;
    double a = std::max(e.lo(), best - step), b = std::min(e.hi(), best + step);
    for (int i = 0; i < 200; ++i) {
        const double m1 = a + (b - a) * 0.381966, m2 = a + (b - a) * 0.618034;
        if (Dist(e.At(m1), p) < Dist(e.At(m2), p))
            b = m2;
        else
            a = m1;
    }
    return 0.5 * (a + b);
}

double DistanceTo(const Elem& e, const tagGPosition2d& p)
{
    return Dist(e.At(NearestParam(e, p)), p);
}

void CallFillet(const Elem& a, const Elem& b, double r, const tagGPosition2d& side, int ext, GArc2d* out, long* st)
{
    if (a.kind == kLine && b.kind == kLine) {
        ZKFilletLnLn2d(&a.line, &b.line, r, &side, ext, out, st);
    } else if (a.kind == kLine && b.kind == kArc) {
        ZKFilletLnAr2d(&a.line, &b.arc, r, &side, ext, out, st);
    } else if (a.kind == kArc && b.kind == kArc) {
        ZKFilletArAr2d(&a.arc, &b.arc, r, &side, ext, out, st);
    } else {
        const GEllipse2d e1 = a.Ellipse(), e2 = b.Ellipse();
        ZKFilletElEl2d(&e1, &e2, r, &side, out, st);
    }
}

struct FilletCase {
    Elem a, b;
    double radius;
    tagGPosition2d side;
    int extension;
    long status;
    double eps;  // closed-form answers 1e-9, the spline path 1e-6
    const char* why;
};

void PrintTo(const FilletCase& c, std::ostream* os)
{
    *os << c.why;
}

class FilletTable : public HeapCheckedTest, public ::testing::WithParamInterface<FilletCase> {};

// Both elements are needed unbounded where extension is set: the checks take the elements as
// given, so the rows with extension give elements long enough for the tangent points.
TEST_P(FilletTable, TouchesBothOnThePickedSide)
{
    const FilletCase& row = GetParam();
    GArc2d f{};
    long st = kDirty;
    CallFillet(row.a, row.b, row.radius, row.side, row.extension, &f, &st);
    FilletCase c = row;
    if (row.extension != 0) {
        c.a = Extended(row.a);
        c.b = Extended(row.b);
    }
    ASSERT_EQ(st, c.status);
    if (st != ZK_OK)
        return;
    const tagGPosition2d C = f.center;
    EXPECT_NEAR(std::hypot(f.majorAxis.x, f.majorAxis.y), c.radius, c.eps);
    EXPECT_DOUBLE_EQ(f.minorMajorRatio, 1.0);
    // Centre at the radius from both, on the side point's side of each.
    EXPECT_NEAR(DistanceTo(c.a, C), c.radius, c.eps) << "first element";
    EXPECT_NEAR(DistanceTo(c.b, C), c.radius, c.eps) << "second element";
    EXPECT_GT(c.a.Side(C) * c.a.Side(c.side), 0.0) << "centre on the picked side of the first";
    EXPECT_GT(c.b.Side(C) * c.b.Side(c.side), 0.0) << "centre on the picked side of the second";
    // The ends are the two tangent points: one on each element.
    const tagGPosition2d s = OnEllipse(f, f.startAngle), e = OnEllipse(f, f.endAngle);
    const double sa = DistanceTo(c.a, s), sb = DistanceTo(c.b, s), ea = DistanceTo(c.a, e), eb = DistanceTo(c.b, e);
    EXPECT_TRUE((sa < c.eps && eb < c.eps) || (sb < c.eps && ea < c.eps))
        << "ends " << sa << " " << sb << " " << ea << " " << eb;
    // The short way round.
    double sweep = f.orientation ? f.endAngle - f.startAngle : f.startAngle - f.endAngle;
    if (sweep < 0.0)
        sweep += kTwoPi;
    EXPECT_GT(sweep, 0.0);
    EXPECT_LE(sweep, kPi + 1e-9);
    if (c.a.kind == kLine && c.b.kind == kLine) {
        EXPECT_LT(sa, c.eps) << "a line pair's fillet starts on the first line";
    }
}

const Elem kX = Line(P(-10, 0), P(10, 0));
const Elem kY = Line(P(0, -10), P(0, 10));
const Elem kDiag = Line(P(-5, -5), P(6, 6));
const Elem kCrossCircle = Arc(P(0, 1), 2.0, 0.0, kTwoPi - 1e-3);
const Elem kCircleA = Arc(P(0, 0), 2.0, 0.0, kTwoPi - 1e-3);
const Elem kCircleB = Arc(P(3, 0), 2.0, 0.0, kTwoPi - 1e-3);
const Elem kUpperArc = Arc(P(0, 1), 2.0, 0.2, kPi - 0.2);
const Elem kEllArc = Arc(P(0, 1), 3.0, -0.0, kTwoPi - 1e-3, 0.5);  // a 3 x 1.5 elliptic arc
const Elem kEllA = Ellipse(P(0, 0), V(3, 0), 0.5);
const Elem kEllB = Ellipse(P(3, 0), V(0, 2), 0.6);
const Elem kCircE1 = Ellipse(P(0, 0), V(2, 0), 1.0);
const Elem kCircE2 = Ellipse(P(3, 0), V(2, 0), 1.0);

const FilletCase kFillets[] = {
    // line / line, the four quadrants of two crossing lines
    {kX, kY, 1.0, P(3, 2), 0, ZK_OK, 1e-9, "lines first quadrant"},
    {kX, kY, 1.0, P(-3, 2), 0, ZK_OK, 1e-9, "lines second quadrant"},
    {kX, kY, 1.0, P(-3, -2), 0, ZK_OK, 1e-9, "lines third quadrant"},
    {kX, kY, 1.0, P(3, -2), 0, ZK_OK, 1e-9, "lines fourth quadrant"},
    {kX, kDiag, 0.5, P(4, 1), 0, ZK_OK, 1e-9, "lines at 45 degrees narrow angle"},
    {kX, kDiag, 0.5, P(-4, 1), 0, ZK_OK, 1e-9, "lines at 45 degrees wide angle"},
    {Line(P(0, 0), P(1, 0)), Line(P(3, -3), P(3, 3)), 0.5, P(2, 1), 0, ZK_NO_SOLUTION, 0, "segments short of meeting"},
    {Line(P(0, 0), P(1, 0)), Line(P(3, -3), P(3, 3)), 0.5, P(2, 1), 1, ZK_OK, 1e-9, "segments meeting when extended"},
    {kX, Line(P(-10, 3), P(10, 3)), 1.0, P(0, 1), 0, ZK_NO_SOLUTION, 0, "parallel lines too far apart"},
    {kX, Line(P(-10, 2), P(10, 2)), 1.0, P(0, 1), 0, ZK_NO_SOLUTION, 0, "parallel lines twice the radius apart"},
    {kX, kY, 1.0, P(-10, 0), 0, ZK_NO_SOLUTION, 0, "side point on the first line's root point"},
    {kX, kY, 0.0, P(3, 2), 0, ZK_INVALID_ARG, 0, "radius 0 is the crossing point, no fillet"},
    {kX, kY, -1.0, P(3, 2), 0, ZK_INVALID_ARG, 0, "negative radius"},
    // line / circular arc: the circle crosses the line, all four sides exist
    {kX, kCrossCircle, 0.3, P(1.9, 0.3), 0, ZK_OK, 1e-9, "line above, outside the circle"},
    {kX, kCrossCircle, 0.3, P(1.5, 0.3), 0, ZK_OK, 1e-9, "line above, inside the circle"},
    {kX, kCrossCircle, 0.3, P(1.9, -0.3), 0, ZK_OK, 1e-9, "line below, outside the circle"},
    {kX, kCrossCircle, 0.3, P(1.0, -0.3), 0, ZK_OK, 1e-9, "line below, inside the circle"},
    {kX, kUpperArc, 0.3, P(1.9, 0.3), 0, ZK_NO_SOLUTION, 0, "arc stops above the line"},
    {kX, kUpperArc, 0.3, P(1.9, 0.3), 1, ZK_OK, 1e-9, "arc taken as its circle"},
    // arc / arc: two crossing circles, four sides
    {kCircleA, kCircleB, 0.3, P(1.5, 1.8), 0, ZK_OK, 1e-9, "arcs outside both"},
    {kCircleA, kCircleB, 0.3, P(1.5, 1.0), 0, ZK_OK, 1e-9, "arcs inside both"},
    {kCircleA, kCircleB, 0.3, P(1.2, 1.7), 0, ZK_OK, 1e-9, "arcs inside the first, outside the second"},
    {kCircleA, kCircleB, 0.3, P(1.8, 1.7), 0, ZK_OK, 1e-9, "arcs outside the first, inside the second"},
    {kCircleA, kCircleB, 3.0, P(0.5, 0.5), 0, ZK_INVALID_ARG, 0, "inward offset past the arc radius"},
    // line / elliptic arc (spline path), four sides
    {kX, kEllArc, 0.2, P(2.8, 0.2), 0, ZK_OK, 1e-6, "line above, outside the ellipse"},
    {kX, kEllArc, 0.2, P(2.4, 0.2), 0, ZK_OK, 1e-6, "line above, inside the ellipse"},
    {kX, kEllArc, 0.2, P(2.8, -0.2), 0, ZK_OK, 1e-6, "line below, outside the ellipse"},
    {kX, kEllArc, 0.2, P(2.0, -0.2), 0, ZK_OK, 1e-6, "line below, inside the ellipse"},
    // arc / elliptic arc (spline path)
    {kCircleA, Arc(P(3, 0), 2.0, 0.0, kTwoPi - 1e-3, 0.7), 0.2, P(1.4, 1.6), 0, ZK_OK, 1e-6,
     "circle and ellipse outside both"},
    {kCircleA, Arc(P(3, 0), 2.0, 0.0, kTwoPi - 1e-3, 0.7), 0.2, P(1.5, 0.4), 0, ZK_OK, 1e-6,
     "circle and ellipse inside both"},
    // ellipse / ellipse: circles in closed form, true ellipses through the library
    {kCircE1, kCircE2, 0.3, P(1.5, 1.8), 0, ZK_OK, 1e-9, "two circles outside both"},
    {kCircE1, kCircE2, 0.3, P(1.5, 1.0), 0, ZK_OK, 1e-9, "two circles inside both"},
    {kEllA, kEllB, 0.2, P(2.0, 1.9), 0, ZK_OK, 1e-6, "ellipses outside both"},
    {kEllA, kEllB, 0.2, P(2.2, 0.5), 0, ZK_OK, 1e-6, "ellipses inside both"},
    {kEllA, kEllB, 0.2, P(2.6, 1.0), 0, ZK_OK, 1e-6, "ellipses outside the first, inside the second"},
    {kEllA, kEllB, 0.2, P(1.9, 1.3), 0, ZK_OK, 1e-6, "ellipses inside the first, outside the second"},
    {kCircE1, kEllB, 0.2, P(1.5, 1.8), 0, ZK_OK, 1e-6, "a circle and an ellipse take the spline path"},
    {kEllA, Ellipse(P(20, 0), V(1, 0), 0.5), 0.2, P(10, 0.5), 0, ZK_LIBRARY_ERROR, 0, "ellipses far apart"},
    // nearly parallel lines: they cross some 20000 units away
    {kX, Line(P(-10, 1.999), P(10, 2.001)), 1.0, P(0, 1.2), 0, ZK_OK, 1e-7, "nearly parallel lines, between them"},
    {kX, Line(P(-10, 1.999), P(10, 2.001)), 1.0, P(0, -1), 0, ZK_NO_SOLUTION, 0,
     "nearly parallel lines, outside: the fillet lies beyond both ends"},
    // a small circle inside a large one: the fillet in the gap between them
    {Arc(P(1, 0), 1.0, 0.0, kTwoPi - 1e-3), Arc(P(0, 0), 5.0, 0.0, kTwoPi - 1e-3), 1.8, P(1.5, 2.5), 0, ZK_OK, 1e-9,
     "circle inside a circle, the fillet in the gap"},
    {Arc(P(1, 0), 1.0, 0.0, kTwoPi - 1e-3), Arc(P(0, 0), 5.0, 0.0, kTwoPi - 1e-3), 3.0, P(1.5, 2.5), 0, ZK_NO_SOLUTION,
     0, "circle inside a circle, radius too large for the gap"},
    {Arc(P(1, 0), 1.0, 0.0, kTwoPi - 1e-3), Arc(P(0, 0), 5.0, 0.0, kTwoPi - 1e-3), 1.0, P(1.5, 2.5), 0, ZK_NO_SOLUTION,
     0, "circle inside a circle, radius too small to span the gap"},
    {Arc(P(0, 0), 1.0, 0.0, kTwoPi - 1e-3), Arc(P(0, 0), 5.0, 0.0, kTwoPi - 1e-3), 2.0, P(0, 3), 0, ZK_NO_SOLUTION, 0,
     "concentric circles: the offsets coincide, no single fillet"},
};

INSTANTIATE_TEST_SUITE_P(Pairs, FilletTable, ::testing::ValuesIn(kFillets), Why<FilletCase>);

TEST(Fillets, NullArgumentsAreRefused)
{
    GArc2d f{};
    long st = kDirty;
    const tagGPosition2d side = P(1, 1);
    ZKFilletLnLn2d(nullptr, &kY.line, 1.0, &side, 0, &f, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKFilletLnAr2d(&kX.line, nullptr, 1.0, &side, 0, &f, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKFilletArAr2d(&kCircleA.arc, &kCircleB.arc, 1.0, nullptr, 0, &f, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    const GEllipse2d e = kEllA.Ellipse();
    ZKFilletElEl2d(&e, &e, 1.0, &side, nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST(Fillets, LineAndCircleNearerCentreToTheSidePoint)
{
    // A line through a circle's centre: the offsets meet twice; the side point picks one.
    const Elem circle = Arc(P(0, 0), 2.0, 0.0, kTwoPi - 1e-3);
    for (double sx : {1.9, -1.9}) {
        GArc2d f{};
        long st = kDirty;
        const tagGPosition2d side = P(sx, 0.3);
        ZKFilletLnAr2d(&kX.line, &circle.arc, 0.3, &side, 0, &f, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_GT(f.center.x * sx, 0.0) << "the candidate on the side point's side";
    }
}

struct ThroughCase {
    Elem a, b;
    tagGPosition2d point;
    long status;
    const char* why;
};

void PrintTo(const ThroughCase& c, std::ostream* os)
{
    *os << c.why;
}

class ThroughPointTable : public ::testing::TestWithParam<ThroughCase> {};

TEST_P(ThroughPointTable, CircleThroughThePointTouchingBoth)
{
    const ThroughCase& c = GetParam();
    tagGPosition2d centre{}, t1{}, t2{};
    double r = 0.0, p1 = 0.0, p2 = 0.0;
    long st = kDirty;
    ZKFilletLineLineThrPt2d(&c.a.line, &c.b.line, c.point, &centre, &r, &p1, &p2, &t1, &t2, &st);
    ASSERT_EQ(st, c.status);
    if (st != ZK_OK)
        return;
    EXPECT_NEAR(Dist(centre, c.point), r, 1e-9) << "passes through the point";
    EXPECT_NEAR(Dist(centre, t1), r, 1e-9);
    EXPECT_NEAR(Dist(centre, t2), r, 1e-9);
    EXPECT_TRUE(Near(t1, c.a.At(p1)));
    EXPECT_TRUE(Near(t2, c.b.At(p2)));
    // Tangent: the radius to each tangent point is normal to its line.
    EXPECT_NEAR((t1.x - centre.x) * c.a.line.direction.x + (t1.y - centre.y) * c.a.line.direction.y, 0.0, 1e-9);
    EXPECT_NEAR((t2.x - centre.x) * c.b.line.direction.x + (t2.y - centre.y) * c.b.line.direction.y, 0.0, 1e-9);
    EXPECT_GT(c.a.Side(centre) * c.a.Side(c.point), 0.0);
    EXPECT_GT(c.b.Side(centre) * c.b.Side(c.point), 0.0);
}

const ThroughCase kThrough[] = {
    {kX, kY, P(1, 2), ZK_OK, "right angle, point off the bisector"},
    {kX, kY, P(-1, -3), ZK_OK, "right angle, third quadrant"},
    {kX, kDiag, P(3, 1), ZK_OK, "45 degrees"},
    {kX, Line(P(-10, 2), P(10, 2)), P(0, 1), ZK_INVALID_ARG, "parallel lines"},
};

INSTANTIATE_TEST_SUITE_P(Pairs, ThroughPointTable, ::testing::ValuesIn(kThrough), Why<ThroughCase>);

TEST(ThroughPoint, OnTheBisectorTheLargerCircle)
{
    tagGPosition2d centre{}, t1{}, t2{};
    double r = 0.0, p1 = 0.0, p2 = 0.0;
    long st = kDirty;
    ZKFilletLineLineThrPt2d(&kX.line, &kY.line, P(1, 1), &centre, &r, &p1, &p2, &t1, &t2, &st);
    ASSERT_EQ(st, ZK_OK);
    // Circles (c, c) of radius c through (1, 1): c = 2 +- sqrt 2.
    EXPECT_NEAR(r, 2.0 + std::sqrt(2.0), 1e-9);
}

TEST(NumFillets, FourCentresInSideOrder)
{
    long count = -1, st = kDirty;
    tagGPosition2d centres[4]{};
    ZKNumFilletLnLn2d(&kX.line, &kY.line, 1.0, &count, centres, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(count, 4);
    // Left of +x is y > 0; left of +y is x < 0.
    EXPECT_TRUE(Near(centres[0], P(-1, 1)));
    EXPECT_TRUE(Near(centres[1], P(1, 1)));
    EXPECT_TRUE(Near(centres[2], P(1, -1)));
    EXPECT_TRUE(Near(centres[3], P(-1, -1)));
}

TEST(NumFillets, OverlappingOffsetsGiveNoCentreButTheOthersStay)
{
    // Parallel lines two radii apart: the inner offsets coincide (an overlap, not a centre);
    // the outer ones are apart.  An overlap in any pair is never listed.
    const Elem upper = Line(P(-10, 2), P(10, 2));
    long count = -1, st = kDirty;
    tagGPosition2d centres[4]{};
    ZKNumFilletLnLn2d(&kX.line, &upper.line, 1.0, &count, centres, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(count, 0);
    // The first pair (left, left) crosses, a later pair overlaps: the crossing is kept.
    const Elem slanted = Line(P(-10, -10), P(10, 10));
    ZKNumFilletLnLn2d(&kX.line, &slanted.line, 1.0, &count, centres, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(count, 4);
    for (long i = 0; i < count; ++i) {
        EXPECT_NEAR(std::fabs(centres[i].y), 1.0, 1e-9);
        EXPECT_NEAR(DistanceTo(slanted, centres[i]), 1.0, 1e-9);
    }
    ZKNumFilletLnLn2d(&kX.line, &kY.line, 0.0, &count, centres, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "radius 0 lists the crossing as no fillet";
    EXPECT_EQ(count, 0);
}

class FilletHeap : public HeapCheckedTest {};

TEST_F(FilletHeap, AllocationFailureAtEveryStep)
{
    struct Row {
        Elem a, b;
        tagGPosition2d side;
        const char* why;
    } rows[] = {
        {kX, kCrossCircle, P(1.9, 0.3), "line and circle"},
        {kCircleA, kCircleB, P(1.5, 1.8), "two circles"},
        {kX, kEllArc, P(2.8, 0.2), "line and ellipse"},
        {kEllA, kEllB, P(2.0, 1.9), "two ellipses"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        GArc2d good{};
        long st = kDirty;
        CallFillet(row.a, row.b, 0.25, row.side, 0, &good, &st);
        ASSERT_EQ(st, ZK_OK);
        const long made = ForEachAllocationFailure(
            [&] {
                GArc2d f{};
                CallFillet(row.a, row.b, 0.25, row.side, 0, &f, &st);
            },
            [&](long, long before) {
                EXPECT_NE(st, ZK_OK);
                EXPECT_TRUE(st == ZK_NO_MEMORY || st == ZK_LIBRARY_ERROR) << st;
                EXPECT_EQ(BSHeapOutstanding(), before);
            });
        EXPECT_GT(made, 0);
    }
}

}  // namespace
