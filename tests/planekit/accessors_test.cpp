// Accessors of the planar arcs, ellipses, lines and rectangles, and the plain copies: a table of
// edits each followed by the reads that must show it, checked by meaning (the minor axis is the
// major turned a quarter and scaled, an end point lies at its angle, a parameter gives back its
// position, a rectangle from a box has the box's corners).
#include <cmath>
#include <cstring>
#include <functional>

#include "heap_fixture.h"
#include "planar_test_support.h"
#include "sample_records.h"

using namespace planekit_test;

namespace {

// The expected position at angle t, worked out here without the library: the centre plus cos t
// times the major axis plus sin t times the ratio times the major axis turned a quarter
// counter-clockwise, (-y, x). With centre (1, 2), major axis (3, 4) and ratio 0.5, t = pi/2 gives
// (1 - 2, 2 + 1.5) = (-1, 3.5). The orientation is not read, so an angle names the same point in
// either sense.
tagGPosition2d OnArc(const GArc2d& a, double t)
{
    const double s = a.minorMajorRatio;
    return P(a.center.x + std::cos(t) * a.majorAxis.x - std::sin(t) * s * a.majorAxis.y,
             a.center.y + std::cos(t) * a.majorAxis.y + std::sin(t) * s * a.majorAxis.x);
}

// Compares the raw storage with no tolerance. Padding inside T counts as well, so two records with
// equal fields can still differ here; PlainCopies therefore compares the arc and the ellipse field
// by field.
template <class T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// One row of the arc table: edit changes a fresh copy of the base arc and reports through the
// status pointer, and check then reads that copy back.
struct ArcCase {
    const char* why;
    std::function<void(GArc2d&, long*)> edit;
    std::function<void(const GArc2d&)> check;
};

TEST(PlanarAccessors, ArcEditsShowInItsReads)
{
    // The values are centre, major axis, minor to major ratio, orientation (1 is
    // counter-clockwise), start angle and end angle. Checks below that expect an untouched value
    // rely on these numbers.
    const GArc2d base{P(1, 2), V(3, 4), 0.5, 1, 0.25, 2.0};  // major radius 5, minor 2.5
    const ArcCase cases[] = {
        {"centre",
         [](GArc2d& a, long* s) {
             const auto c = P(-7, 9);
             ZKArcSetCenter2d(&a, &c, s);
         },
         [](const GArc2d& a) {
             tagGPosition2d c{};
             long s = kDirty;
             // The status starts as kDirty, so finding ZK_OK afterwards shows that it was written
             // by a call.
             ZKArcGetCenter2d(&a, &c, &s);
             EXPECT_EQ(s, ZK_OK);
             // With a tolerance of 0 the coordinates must come back exactly; a setter and getter
             // that only copy have no rounding to excuse.
             EXPECT_TRUE(Near(c, P(-7, 9), 0));
         }},
        {"major axis: the minor axis follows it, turned a quarter",
         [](GArc2d& a, long* s) {
             const auto v = V(0, -2);
             ZKArcSetMajorAxis2d(&a, &v, s);
         },
         [](const GArc2d& a) {
             tagGVector2d major{}, minor{};
             double ra = 0, rb = 0;
             long s = kDirty;
             ZKArcGetMajorAxis2d(&a, &major, &s);
             ZKArcGetMinorAxis2d(&a, &minor, &s);
             ZKArcGetMajorRadius2d(&a, &ra, &s);
             ZKArcGetMinorRadius2d(&a, &rb, &s);
             EXPECT_EQ(s, ZK_OK);
             EXPECT_TRUE(Near(major, V(0, -2)));
             EXPECT_NEAR(ra, 2.0, kEps);
             // The dot product tests the right angle, and the cross product below tells the two
             // possible perpendiculars apart. For the major axis (0, -2) it comes to 2 * minor.x,
             // so the minor axis has to point along +x.
             EXPECT_NEAR(major.x * minor.x + major.y * minor.y, 0.0, kEps) << "perpendicular";
             EXPECT_GT(major.x * minor.y - major.y * minor.x, 0.0) << "a quarter turn counter-clockwise";
             // The length is held against the radius getter and not against a fixed number, so the
             // two reads must agree with each other.
             EXPECT_NEAR(std::hypot(minor.x, minor.y), rb, kEps);
         }},
        {"major radius: the direction and the minor radius stay",
         [](GArc2d& a, long* s) { ZKArcSetMajorRadius2d(&a, 10, s); },
         [](const GArc2d& a) {
             tagGVector2d major{};
             double ra = 0, rb = 0;
             long s = kDirty;
             ZKArcGetMajorAxis2d(&a, &major, &s);
             ZKArcGetMajorRadius2d(&a, &ra, &s);
             ZKArcGetMinorRadius2d(&a, &rb, &s);
             // The old axis (3, 4) has length 5, so a radius of 10 doubles it to (6, 8). For the
             // minor radius to stay 2.5 the stored ratio has to drop from 0.5 to 0.25.
             EXPECT_TRUE(Near(major, V(6, 8)));
             EXPECT_NEAR(ra, 10.0, kEps);
             EXPECT_NEAR(rb, 2.5, kEps);
         }},
        {"minor radius", [](GArc2d& a, long* s) { ZKArcSetMinorRadius2d(&a, 4, s); },
         [](const GArc2d& a) {
             double ra = 0, rb = 0;
             long yes = -1, s = kDirty;
             ZKArcGetMajorRadius2d(&a, &ra, &s);
             ZKArcGetMinorRadius2d(&a, &rb, &s);
             ZKArcIsCircular2d(&a, &yes, &s);
             EXPECT_NEAR(ra, 5.0, kEps);
             EXPECT_NEAR(rb, 4.0, kEps);
             // The radii are 4 and 5, a ratio of 0.8, which is well away from a circle.
             EXPECT_EQ(yes, 0);
         }},
        {"minor radius equal to the major: circular", [](GArc2d& a, long* s) { ZKArcSetMinorRadius2d(&a, 5, s); },
         [](const GArc2d& a) {
             long yes = -1, s = kDirty;
             ZKArcIsCircular2d(&a, &yes, &s);
             EXPECT_EQ(s, ZK_OK);
             // The major axis (3, 4) has length 5, so a minor radius of 5 brings the ratio to 1.
             EXPECT_EQ(yes, 1);
         }},
        {"orientation", [](GArc2d& a, long* s) { ZKArcSetOrientation2d(&a, 0, s); },
         [](const GArc2d& a) {
             // The preset 9 is no orientation used here, so a getter that writes nothing cannot
             // pass for the expected 0.
             unsigned char o = 9;
             long s = kDirty;
             ZKArcGetOrientation2d(&a, &o, &s);
             EXPECT_EQ(s, ZK_OK);
             EXPECT_EQ(o, 0);
         }},
        {"both angles, and the end points at them", [](GArc2d& a, long* s) { ZKArcSetAngles2d(&a, 1.0, 4.0, s); },
         [](const GArc2d& a) {
             double st = 0, en = 0, st1 = 0, en1 = 0;
             long s = kDirty;
             ZKArcGetAngles2d(&a, &st, &en, &s);
             ZKArcGetStartAngle2d(&a, &st1, &s);
             ZKArcGetEndAngle2d(&a, &en1, &s);
             // Exact comparison: angles within the range are stored as given, without being folded
             // or rounded.
             EXPECT_EQ(st, 1.0);
             EXPECT_EQ(en, 4.0);
             EXPECT_EQ(st1, 1.0);
             EXPECT_EQ(en1, 4.0);
             tagGPosition2d p0{}, p1{};
             ZKArcGetEndPoint2d(&a, 0, &p0, &s);
             // Index 0 asks for the start. The 7 shows that the end point is not tied to index 1,
             // which the line test uses.
             ZKArcGetEndPoint2d(&a, 7, &p1, &s);
             EXPECT_EQ(s, ZK_OK);
             EXPECT_TRUE(Near(p0, OnArc(a, 1.0)));
             EXPECT_TRUE(Near(p1, OnArc(a, 4.0)));
         }},
        {"end angle only", [](GArc2d& a, long* s) { ZKArcSetEndAngle2d(&a, 6.0, s); },
         [](const GArc2d& a) {
             double st = 0, en = 0;
             long s = kDirty;
             ZKArcGetAngles2d(&a, &st, &en, &s);
             // The start angle is still the 0.25 of the base arc; setting the end must not move
             // it.
             EXPECT_EQ(st, 0.25);
             EXPECT_EQ(en, 6.0);
         }},
        {"end points: the angles of their ellipse points",
         [](GArc2d& a, long* s) {
             // Both points are taken from the arc's own ellipse, so the angles to recover are
             // ellipse parameters and not plain directions from the centre. With ratio 0.5, the
             // point at parameter 0.75 is seen about 0.436 from the major axis, so a setter that
             // used the plain direction would fail here.
             const tagGPosition2d p = OnArc(a, 0.75), q = OnArc(a, 3.5);
             ZKArcSetEndPoints2d(&a, &p, &q, s);
         },
         [](const GArc2d& a) {
             // Reads the fields directly, so an error in the setter cannot be hidden by a matching
             // one in the angle getters.
             EXPECT_NEAR(a.startAngle, 0.75, 1e-12);
             EXPECT_NEAR(a.endAngle, 3.5, 1e-12);
         }},
    };
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(c.why);
        // Each row starts from its own copy, so edits do not add up and the rows can be reordered.
        GArc2d a = base;
        long st = kDirty;
        c.edit(a, &st);
        // A failed edit ends the test here, before check would report misleading reads of an arc
        // that was not edited.
        ASSERT_EQ(st, ZK_OK);
        c.check(a);
    }
}

// A refused angle must leave the whole record as it was, not only the field at fault. In each row
// one of the two angles is valid, so storing that one before testing the other would show up in
// the byte comparison.
TEST(PlanarAccessors, ArcAnglesOutOfRangeChangeNothing)
{
    struct Case {
        double start, end;
        const char* why;
    } cases[] = {
        {-0.5, 1.0, "a start below 0"},
        {0.5, 7.0, "an end above 2 pi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GArc2d a{P(0, 0), V(1, 0), 1.0, 1, 0.25, 2.0};
        const GArc2d before = a;
        long st = kDirty;
        ZKArcSetAngles2d(&a, c.start, c.end, &st);
        EXPECT_EQ(st, ZK_INVALID_ARG);
        EXPECT_TRUE(SameBytes(a, before));
        // Gives the end-only setter a bad value in both rows: the first row's end of 1.0 is valid,
        // so -1.0 is passed instead, while the second row's 7.0 already lies above 2 pi (about
        // 6.283).
        ZKArcSetEndAngle2d(&a, c.end > kTwoPi ? c.end : -1.0, &st);
        EXPECT_EQ(st, ZK_INVALID_ARG);
        EXPECT_TRUE(SameBytes(a, before));
    }
}

// Parameters, positions and ratios of an arc in either sense give one another back.
TEST(PlanarAccessors, ArcParameterPositionAndRatioAgree)
{
    struct Case {
        GArc2d arc;
        const char* why;
    } cases[] = {
        {{P(1, 2), V(3, 4), 0.5, 1, 0.25, 2.0}, "counter-clockwise elliptic arc"},
        {{P(-1, 0), V(0, 2), 1.0, 0, 5.0, 1.0}, "clockwise circular arc across the seam"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        double sweep = 0;
        long st = kDirty;
        // Only the size of the sweep is used below; its direction is taken from the orientation,
        // so the test does not depend on the sign the library gives it.
        ZKArcGetSweepAngle2d(&c.arc, &sweep, &st);
        ASSERT_EQ(st, ZK_OK);
        for (double ratio : {0.0, 0.25, 0.5, 0.9}) {
            // Walks from the start angle by a share of the sweep, upwards when counter-clockwise
            // and downwards when clockwise. In the first row the sweep is 2.0 - 0.25 = 1.75, so
            // ratio 0.5 gives t = 0.25 + 0.875 = 1.125.
            const double t = c.arc.startAngle + (c.arc.orientation ? 1 : -1) * ratio * std::fabs(sweep);
            const tagGPosition2d p = OnArc(c.arc, t);
            double back = -1, r = -1;
            ZKArcGetParameterFromPosition2d(&c.arc, &p, &back, &st);
            ASSERT_EQ(st, ZK_OK);
            // The remainder brings the difference into -pi to pi, so a parameter that is a whole
            // turn away from t counts as equal.
            EXPECT_NEAR(std::remainder(back - t, kTwoPi), 0.0, 1e-9);
            ZKArcGetRatioFromPosition2d(&c.arc, &p, &r, &st);
            ASSERT_EQ(st, ZK_OK);
            EXPECT_NEAR(r, ratio, 1e-9);
        }
    }
}

// The same scheme as ArcCase, for the ellipse table.
struct EllipseCase {
    const char* why;
    std::function<void(GEllipse2d&, long*)> edit;
    std::function<void(const GEllipse2d&)> check;
};

TEST(PlanarAccessors, EllipseEditsShowInItsReads)
{
    // The major radius is 4 and the ratio 0.25, so the minor radius is 1; the expected values
    // below follow from this.
    const GEllipse2d base{P(2, -1), V(0, 4), 0.25, 1};
    const EllipseCase cases[] = {
        {"reads of the record as built", [](GEllipse2d&, long* s) { *s = ZK_OK; },
         [](const GEllipse2d& e) {
             // This row edits nothing. Its edit only sets ZK_OK, because the loop asserts the
             // status before it calls check.
             tagGPosition2d c{};
             tagGVector2d major{}, minor{};
             double ra = 0, ratio = 0;
             unsigned char o = 9;
             long yes = -1, s = kDirty;
             ZKEllipseGetCenter2d(&e, &c, &s);
             ZKEllipseGetMajorAxis2d(&e, &major, &s);
             ZKEllipseGetMinorAxis2d(&e, &minor, &s);
             ZKEllipseGetMajorRadius2d(&e, &ra, &s);
             ZKEllipseGetMinorMajorRatio2d(&e, &ratio, &s);
             ZKEllipseGetOrientation2d(&e, &o, &s);
             ZKEllipseIsCircle2d(&e, &yes, &s);
             EXPECT_EQ(s, ZK_OK);
             EXPECT_TRUE(Near(c, P(2, -1), 0));
             EXPECT_TRUE(Near(major, V(0, 4), 0));
             // A quarter turn takes (0, 4) to (-4, 0), and the ratio 0.25 shortens that to (-1,
             // 0).
             EXPECT_TRUE(Near(minor, V(-1, 0))) << "ratio times the major turned a quarter";
             EXPECT_EQ(ra, 4.0);
             EXPECT_EQ(ratio, 0.25);
             EXPECT_EQ(o, 1);
             EXPECT_EQ(yes, 0);
         }},
        {"centre",
         [](GEllipse2d& e, long* s) {
             const auto c = P(5, 5);
             ZKEllipseSetCenter2d(&e, &c, s);
         },
         [](const GEllipse2d& e) {
             tagGPosition2d c{};
             long s = kDirty;
             ZKEllipseGetCenter2d(&e, &c, &s);
             EXPECT_TRUE(Near(c, P(5, 5), 0));
         }},
        {"ratio 1: a circle", [](GEllipse2d& e, long* s) { ZKEllipseSetMinorMajorRatio2d(&e, 1.0, s); },
         [](const GEllipse2d& e) {
             long yes = -1, s = kDirty;
             ZKEllipseIsCircle2d(&e, &yes, &s);
             EXPECT_EQ(yes, 1);
         }},
        {"ratio 0: the minor radius stays at the distance tolerance",
         [](GEllipse2d& e, long* s) { ZKEllipseSetMinorMajorRatio2d(&e, 0.0, s); },
         [](const GEllipse2d& e) {
             double ratio = -1;
             long s = kDirty;
             ZKEllipseGetMinorMajorRatio2d(&e, &ratio, &s);
             // The major radius is 4, so the stored ratio must be a quarter of the distance
             // tolerance and not 0. The setter raises the value and still reports ZK_OK, so a
             // caller that asks for 0 does not read 0 back.
             EXPECT_NEAR(ratio * 4.0, GetDistanceTolerance(), 1e-15);
         }},
    };
    for (const EllipseCase& c : cases) {
        SCOPED_TRACE(c.why);
        GEllipse2d e = base;
        long st = kDirty;
        c.edit(e, &st);
        ASSERT_EQ(st, ZK_OK);
        c.check(e);
    }
    // Ratios of the whole ellipse: a quarter of the way round is ratio 0.25, both ways.
    GEllipse2d e = base;
    tagGPosition2d p{};
    long st = kDirty;
    ZKEllipseGetPositionFromRatio2d(&e, 0.25, &p, &st);
    ASSERT_EQ(st, ZK_OK);
    // A ratio of 0.25 is a quarter of 2 pi, where only the minor axis counts: (2, -1) + (-1, 0) =
    // (1, -1).
    EXPECT_TRUE(Near(p, P(1, -1))) << "centre plus the minor axis";
    double r = -1;
    ZKEllipseGetRatioFromPosition2d(&e, &p, &r, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(r, 0.25, 1e-12);
}

// The tests of one fixed line: its plain reads first, then parameters, points near it, and lines
// and points derived from it. The line is const, so each part starts from the same values.
TEST(PlanarAccessors, LineReadsAndQueries)
{
    // From (1, 1) along (0.6, 0.8), parameters 2 to 7: ends (2.2, 2.6) and (5.2, 6.6).
    const GLine2d line{P(1, 1), U(0.6, 0.8), 2.0, 7.0};
    long st = kDirty;
    tagGPosition2d root{}, end1{}, mid{};
    tagGUnitVector2d dir{};
    double s = 0, e = 0, s1 = 0, e1 = 0, len = 0, ang = 0;
    ZKLineGetRootPoint2d(&line, &root, &st);
    ZKLineGetDirectionVector2d(&line, &dir, &st);
    ZKLineGetStartParameter2d(&line, &s, &st);
    ZKLineGetEndParameter2d(&line, &e, &st);
    ZKLineGetParameterRange2d(&line, &s1, &e1, &st);
    ZKLineGetLength2d(&line, &len, &st);
    ZKLineGetAngle2d(&line, &ang, &st);
    ZKLineGetEndPoint2d(&line, 1, &end1, &st);
    ZKLineGetApproxMidPoint2d(&line, &mid, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(root, P(1, 1), 0));
    EXPECT_EQ(dir.x, 0.6);
    EXPECT_EQ(dir.y, 0.8);
    EXPECT_EQ(s, 2.0);
    EXPECT_EQ(e, 7.0);
    EXPECT_EQ(s1, 2.0);
    EXPECT_EQ(e1, 7.0);
    // The direction has unit length, so parameters measure distance and the length is 7 - 2 = 5.
    EXPECT_NEAR(len, 5.0, 1e-12);
    EXPECT_NEAR(ang, std::atan2(0.8, 0.6), 1e-12);
    EXPECT_TRUE(Near(end1, P(5.2, 6.6)));
    // The middle lies at parameter 4.5, halfway from 2 to 7: (1 + 2.7, 1 + 3.6) = (3.7, 4.6).
    EXPECT_TRUE(Near(mid, P(3.7, 4.6)));

    // A parameter gives back its position, on the carrier beyond the ends as well.
    for (double t : {-3.0, 2.0, 4.5, 11.0}) {
        tagGPosition2d p{};
        double back = 0;
        ZKLineGetPositionFromParameter2d(&line, t, &p, &st);
        ZKLineGetParameterFromPosition2d(&line, &p, &back, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_TRUE(Near(p, P(1 + 0.6 * t, 1 + 0.8 * t)));
        // Parameters count from the root point, not from the start of the segment, and are not
        // clamped: -3 gives (-0.8, -1.4) and comes back as -3, not as the start parameter 2.
        EXPECT_NEAR(back, t, 1e-12);
    }

    // On, colinear, distance and foot.
    struct PointCase {
        // The point asked about, the two expected answers and the expected distance. On and
        // colinear have the same answer in each row because neither stops at the ends: (7, 9) is
        // at parameter 10, past the end at 7, and still counts as on the line. The side point is
        // moved by (0.8, -0.6), a unit vector perpendicular to the direction, so its distance is
        // 1.
        tagGPosition2d p;
        long on, colinear;
        double dist;
        const char* why;
    } points[] = {
        {P(3.4, 4.2), 1, 1, 0.0, "inside the segment"},
        {P(7, 9), 1, 1, 0.0, "on the infinite carrier beyond the end"},
        {P(3.4 + 0.8, 4.2 - 0.6), 0, 0, 1.0, "one unit to the side"},
    };
    for (const PointCase& c : points) {
        SCOPED_TRACE(c.why);
        long on = -1, col = -1;
        tagGPosition2d foot{};
        double d = -1;
        ZKLineIsPointOn2d(&line, &c.p, &on, &st);
        ASSERT_EQ(st, ZK_OK);
        ZKLnPtColinear2d(&line, &c.p, &col, &st);
        ASSERT_EQ(st, ZK_OK);
        ZKLineGetDistancePtToLine2d(&line, &c.p, &foot, &d, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(on, c.on);
        EXPECT_EQ(col, c.colinear);
        EXPECT_NEAR(d, c.dist, 1e-12);
        // The distance and the foot come from one call and must fit each other, also when the
        // point is its own foot and both give 0.
        EXPECT_NEAR(Dist(foot, c.p), d, 1e-12);
        // The cross product of the direction with the step from the root to the foot is 0 only
        // when the two are parallel.
        EXPECT_NEAR((foot.x - 1) * 0.8 - (foot.y - 1) * 0.6, 0.0, 1e-12) << "the foot lies on the carrier";
    }

    // The perpendicular through a point, and a point carried along the line.
    GLine2d perp{};
    const tagGPosition2d side = P(0, 5);
    ZKLineGetPerp2d(&line, &side, &perp, &st);
    ASSERT_EQ(st, ZK_OK);
    // The perpendicular has its root at the given point, not at its foot on the line, and its
    // range 0 to 1 makes it one unit long.
    EXPECT_TRUE(Near(perp.rootPoint, side, 0));
    EXPECT_NEAR(perp.direction.x * 0.6 + perp.direction.y * 0.8, 0.0, 1e-15);
    EXPECT_EQ(perp.start, 0.0);
    EXPECT_EQ(perp.end, 1.0);
    tagGPosition2d along{};
    const tagGPosition2d from = P(0, 0), back = P(-5, -5);
    // The second point only chooses the sense. The step from (0, 0) to (-5, -5) has the dot
    // product -7 with the direction, so the move is -2 * (0.6, 0.8) = (-1.2, -1.6). The start (0,
    // 0) does not lie on the line, so the result is on a parallel through it.
    ZKPointAlongLine2d(&line, &from, &back, 2.0, &along, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(along, P(-1.2, -1.6))) << "towards the point, against the line's direction";
}

// One record is edited by several setters in turn, each result being read before the next edit, so
// the order of these steps matters.
TEST(PlanarAccessors, LineEditsAndAxisTests)
{
    GLine2d line{};
    long st = kDirty;
    const tagGPosition2d a = P(1, 2), b = P(4, 6);
    ZKLineSetEndPoints2d(&line, &a, &b, &st);
    ASSERT_EQ(st, ZK_OK);
    tagGPosition2d p0{}, p1{};
    ZKLineGetEndPoints2d(&line, &p0, &p1, &st);
    // The line keeps a root, a unit direction and a range instead of two end points, so they come
    // back computed and are compared within a tolerance.
    EXPECT_TRUE(Near(p0, a));
    EXPECT_TRUE(Near(p1, b));

    const tagGPosition2d root = P(-3, 0);
    const tagGUnitVector2d up = U(0, 1);
    ZKLineSetRootPoint2d(&line, &root, &st);
    ZKLineSetDirectionVector2d(&line, &up, &st);
    ASSERT_EQ(st, ZK_OK);
    // Only the direction (0, 1) matters to these two answers, not where the root lies.
    long yes = -1;
    ZKLineVertical2d(&line, &yes, &st);
    EXPECT_EQ(yes, 1);
    ZKLineHorizontal2d(&line, &yes, &st);
    EXPECT_EQ(yes, 0);

    ZKLineByPtAngLen2d(&line, &a, kPi / 2, 3.0, &st);
    ASSERT_EQ(st, ZK_OK);
    ZKLineGetEndPoints2d(&line, &p0, &p1, &st);
    EXPECT_TRUE(Near(p0, a));
    // Starting at (1, 2) and going 3 units at a right angle to the x axis gives (1, 5).
    EXPECT_TRUE(Near(p1, P(1, 5)));
    // The cosine of pi/2 in double arithmetic is about 6e-17 and not 0, yet the line has to count
    // as vertical.
    ZKLineVertical2d(&line, &yes, &st);
    EXPECT_EQ(yes, 1);

    struct Case {
        tagGPosition2d p, q;
        long horizontal, vertical;
        const char* why;
    } cases[] = {
        {P(0, 3), P(9, 3), 1, 0, "level"},
        {P(2, -1), P(2, 8), 0, 1, "plumb"},
        {P(0, 0), P(1, 1), 0, 0, "slanted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        long h = -1, v = -1;
        // Each pair is asked twice, as two bare points and as the line built through them, and
        // both ways must give the same answers.
        ZKLnTwoPtsHorizontal2d(&c.p, &c.q, &h, &st);
        ZKLnTwoPtsVertical2d(&c.p, &c.q, &v, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(h, c.horizontal);
        EXPECT_EQ(v, c.vertical);
        GLine2d l{};
        ZKLineByPtPt2d(&l, &c.p, &c.q, &st);
        ZKLineHorizontal2d(&l, &h, &st);
        ZKLineVertical2d(&l, &v, &st);
        EXPECT_EQ(h, c.horizontal);
        EXPECT_EQ(v, c.vertical);
    }
}

TEST(PlanarAccessors, RectangleReadsAndTheRectangleOfABox)
{
    const GRectangle2d rect{P(1, 2), V(3, 4), 0.5};
    tagGPosition2d origin{};
    tagGVector2d w{};
    double width = 0, angle = 0;
    long st = kDirty;
    ZKRectGetOrigin2d(&rect, &origin, &st);
    ZKRectGetWidthVector2d(&rect, &w, &st);
    ZKRectGetWidth2d(&rect, &width, &st);
    ZKRectGetRotAngle2d(&rect, &angle, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(origin, P(1, 2), 0));
    EXPECT_TRUE(Near(w, V(3, 4), 0));
    // The width is the length of the width vector (3, 4), and the rotation is the angle of that
    // vector from the x axis.
    EXPECT_NEAR(width, 5.0, 1e-12);
    EXPECT_NEAR(angle, std::atan2(4.0, 3.0), 1e-12);

    tagGBox2d box{};
    box.low = P(-1, 2);
    box.high = P(3, 5);
    GRectangle2d fromBox{};
    ZKBox2dToRectangle2d(&box, &fromBox, &st);
    ASSERT_EQ(st, ZK_OK);
    tagGPosition2d corners[4] = {};
    ZKRectGetCorners2d(&fromBox, corners, &st);
    ASSERT_EQ(st, ZK_OK);
    // The order of the corners is left open: each expected corner is looked for among the four
    // returned. The four expected ones are distinct, so a repeated or misplaced corner leaves one
    // of them unfound.
    for (const tagGPosition2d& expect : {P(-1, 2), P(3, 2), P(3, 5), P(-1, 5)}) {
        bool found = false;
        for (const tagGPosition2d& c : corners)
            found = found || Near(c, expect);
        EXPECT_TRUE(found) << "corner (" << expect.x << ", " << expect.y << ")";
    }
}

// The plain copies: field for field, and a null argument refused.
TEST(PlanarAccessors, PlainCopies)
{
    long st = kDirty;
    const GArc2d arc{P(1, 2), V(3, 4), 0.5, 0, 0.25, 2.0};
    GArc2d arc2{};
    ZKArcCopy2d(&arc, &arc2, &st);
    ASSERT_EQ(st, ZK_OK);
    // The arc is compared part by part, so padding next to the orientation has no say in the
    // result.
    EXPECT_TRUE(SameBytes(arc.center, arc2.center) && SameBytes(arc.majorAxis, arc2.majorAxis));
    EXPECT_EQ(arc2.minorMajorRatio, 0.5);
    EXPECT_EQ(arc2.orientation, 0);
    EXPECT_EQ(arc2.startAngle, 0.25);
    EXPECT_EQ(arc2.endAngle, 2.0);
    const GEllipse2d el{P(1, 2), V(3, 4), 0.5, 0};
    // The target starts with a different value in each field, so a field left out of the copy
    // shows, for example the orientation as 1 instead of 0.
    GEllipse2d el2{P(9, 9), V(9, 9), 9, 1};
    ZKEllipseCopy2d(&el, &el2, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(SameBytes(el.center, el2.center) && SameBytes(el.majorAxis, el2.majorAxis));
    EXPECT_EQ(el2.minorMajorRatio, 0.5);
    EXPECT_EQ(el2.orientation, 0);
    const GLine2d ln{P(1, 2), U(0, 1), -1, 3};
    GLine2d ln2{};
    ZKLineCopy2d(&ln, &ln2, &st);
    ASSERT_EQ(st, ZK_OK);
    // Line and rectangle are compared as whole records, which is stricter than the checks on the
    // arc and the ellipse above.
    EXPECT_TRUE(SameBytes(ln, ln2));
    const GRectangle2d re{P(1, 2), V(3, 4), 0.5};
    GRectangle2d re2{};
    ZKRectangleCopy2d(&re, &re2, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(SameBytes(re, re2));

    // The null is the source for the arc and the line, and the target for the ellipse and the
    // rectangle.
    ZKArcCopy2d(nullptr, &arc2, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKEllipseCopy2d(&el, nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKLineCopy2d(nullptr, &ln2, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKRectangleCopy2d(&re, nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

}  // namespace
