// Conversions between planar records and the spline library's interchange curve, both ways for
// every record kind: round trips return the record, recognisers refuse near-misses, and the
// temporary records and arrays are released on every path.
#include "planar_test_support.h"

#include <cstring>
#include <vector>

using namespace planekit_test;

namespace {

// Owns an interchange curve made by a converter.
struct Curve {
    // Stays null until a converter fills it. The struct has the default copy operations, so
    // copying a filled one would release the same curve twice; the tests only pass the address of
    // c or read through it.
    ZDLbsp_curve* c = nullptr;
    ~Curve()
    {
        // A refused conversion can leave c null, in which case there is nothing to release.
        if (c != nullptr) {
            long rc = 0;
            BSfreecv(&rc, c);
        }
    }
};

// Releases the arrays of a record filled by a converter, not the record itself. The pointers are
// cleared so that a second call only passes nulls. Do not use it on records whose arrays live on
// the stack, such as those built by hand in these tests.
void FreeBsp(GBspCurve2d& b)
{
    ZKFree(b.pPoles);
    ZKFree(b.pWeights);
    ZKFree(b.pKnots);
    b.pPoles = nullptr;
    b.pWeights = nullptr;
    b.pKnots = nullptr;
}

tagGPosition2d Eval(const ZDLbsp_curve* c, double t)
{
    // One derivative is requested along with the position, so the buffer has room for six values;
    // only x and y of the position are used.
    double out[6] = {};
    long rc = 0;
    BSCurveEvalDerivs(c, t, 1, out, &rc);
    EXPECT_EQ(rc, 0);
    return P(out[0], out[1]);
}

// The curve's range starts at knot order-1 and ends at knot numPoles, not at the ends of the knot
// array. With order 3 and nine poles these are knots 2 and 9.
double First(const ZDLbsp_curve* c)
{
    return c->knots[c->order - 1];
}
double Last(const ZDLbsp_curve* c)
{
    return c->knots[c->numPoles];
}

// Angles are compared as plain numbers, so 0 and a full turn count as different. That is what
// tells a full circle running 0 to 2 pi from the clockwise one running 2 pi to 0.
void ExpectSameArc(const GArc2d& a, const GArc2d& b, const char* why)
{
    EXPECT_TRUE(Near(a.center, b.center, 1e-9)) << why;
    EXPECT_TRUE(Near(a.majorAxis, b.majorAxis, 1e-9)) << why;
    EXPECT_NEAR(a.minorMajorRatio, b.minorMajorRatio, 1e-9) << why;
    EXPECT_EQ(a.orientation, b.orientation) << why;
    EXPECT_NEAR(a.startAngle, b.startAngle, 1e-9) << why;
    EXPECT_NEAR(a.endAngle, b.endAngle, 1e-9) << why;
}

}  // namespace

// Each arc lists centre, major axis, minor to major ratio, orientation (1 counter-clockwise, 0
// clockwise), start angle and end angle.
struct ArcCase {
    GArc2d arc;
    const char* why;
};
void PrintTo(const ArcCase& c, std::ostream* os)
{
    *os << c.why;
}

class ArcRoundTrip : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcRoundTrip, ThroughTheInterchangeCurve)
{
    const GArc2d& arc = GetParam().arc;
    Curve curve;
    long status = kDirty;
    ZKGArc2dToZDLbsp_curve(&arc, &curve.c, &status);
    ASSERT_EQ(status, ZK_OK);
    ASSERT_NE(curve.c, nullptr);
    // Order 3 with weights is the lowest form that represents a conic exactly, which is why the
    // points below can be held to 1e-9.
    EXPECT_EQ(curve.c->order, 3);
    EXPECT_EQ(curve.c->rational, 1);
    EXPECT_EQ(curve.c->numPoles, 9) << "every arc and ellipse is carried in nine poles, whatever its sweep";
    // The curve runs from the arc's start to its end through points of the ellipse.
    EXPECT_TRUE(Near(Eval(curve.c, First(curve.c)), OnEllipse(arc, arc.startAngle), 1e-9));
    // The ends are checked in order, so a curve with the right shape but running backwards fails
    // here for an open arc.
    EXPECT_TRUE(Near(Eval(curve.c, Last(curve.c)), OnEllipse(arc, arc.endAngle), 1e-9));
    // Samples the seven inner eighths of the range; the two ends were checked above.
    for (int i = 1; i < 8; ++i) {
        const double t = First(curve.c) + (Last(curve.c) - First(curve.c)) * i / 8.0;
        const tagGPosition2d q = Eval(curve.c, t);
        // The arc's first four fields describe its whole ellipse, which is what the parameter
        // lookup needs.
        const GEllipse2d e{arc.center, arc.majorAxis, arc.minorMajorRatio, arc.orientation};
        double u = 0;
        long s = 0;
        ZKEllipseGetParameterFromPosition2d(&e, &q, &u, &s);
        // The angle found for q is turned back into a point. If q were off the ellipse, the point
        // at that angle would not coincide with it.
        EXPECT_TRUE(Near(q, OnEllipse(arc, u), 1e-9)) << "sample " << i << " lies on the ellipse";
        const double angles[2] = {arc.startAngle, arc.endAngle};
        long in = 0;
        // Being on the ellipse is not enough, since the curve could take the complementary part.
        // With orientation 0 and angles 2.5 to 0.3, the angle 1 is inside and 3 is outside.
        ZKArcIsParameterInRange2d(angles, arc.orientation, u, 1e-9, &in, &s);
        EXPECT_EQ(in, 1) << "sample " << i << " lies within the arc, in its sense";
    }
    GArc2d back{};
    ZKZDLbsp_curveToGArc2d(curve.c, &back, &status);
    ASSERT_EQ(status, ZK_OK);
    ExpectSameArc(back, arc, GetParam().why);
}

// Clockwise rows have a start angle above the end angle. The row from 1.5 pi to pi/2 runs
// counter-clockwise through angle 0, a sweep of pi, so its start is also above its end and the
// sense must come from the orientation. Full turns appear in both senses because their end points
// coincide.
INSTANTIATE_TEST_SUITE_P(
    Table, ArcRoundTrip,
    ::testing::Values(ArcCase{GArc2d{P(1, 2), V(3, 0), 1.0, 1, 0.0, kPi / 2}, "ccw quarter circle"},
                      ArcCase{GArc2d{P(1, 2), V(3, 0), 1.0, 0, kPi / 2, 0.0}, "cw quarter circle to the seam"},
                      ArcCase{GArc2d{P(0, 0), V(2, 0), 1.0, 1, 1.5 * kPi, kPi / 2}, "ccw circle across the seam"},
                      ArcCase{GArc2d{P(0, 0), V(2, 0), 1.0, 1, 0.0, kTwoPi}, "full ccw circle"},
                      ArcCase{GArc2d{P(0, 0), V(2, 0), 1.0, 0, kTwoPi, 0.0}, "full cw circle"},
                      ArcCase{GArc2d{P(-1, 1), V(4, 0), 0.5, 1, 0.3, 2.5}, "ccw elliptic arc"},
                      ArcCase{GArc2d{P(-1, 1), V(4, 0), 0.5, 0, 2.5, 0.3}, "cw elliptic arc"},
                      ArcCase{GArc2d{P(0, 0), V(3, 0), 0.25, 1, 0.0, kTwoPi}, "full ccw ellipse"},
                      ArcCase{GArc2d{P(0, 0), V(3, 0), 0.25, 0, kTwoPi, 0.0}, "full cw ellipse"}),
    Why<ArcCase>);

TEST(Interchange, ClockwiseArcGoesDownWithTheClockwiseNormal)
{
    const GArc2d cw{P(0, 0), V(1, 0), 0.5, 0, 1.0, 0.2};
    Curve curve;
    long status = kDirty;
    ZKGArc2dToZDLbsp_curve(&cw, &curve.c, &status);
    ASSERT_EQ(status, ZK_OK);
    // Halfway along, the curve sits between the two ends in the clockwise sense.
    const tagGPosition2d mid = Eval(curve.c, 0.5 * (First(curve.c) + Last(curve.c)));
    // Clockwise from 1.0 to 0.2 the middle is (1.0 + 0.2) / 2 = 0.6. Taken counter-clockwise, the
    // same angles would sweep 2 pi - 0.8 and the middle would be at 0.6 + pi, on the opposite side
    // of the ellipse.
    EXPECT_TRUE(Near(mid, OnEllipse(cw, 0.6), 1e-3));
}

TEST(Interchange, EllipseRoundTripAndOpenArcIsNoEllipse)
{
    for (unsigned char orientation : {0, 1}) {
        // The major axis points along y, so the recogniser has to recover its direction as well as
        // its length.
        const GEllipse2d e{P(2, -1), V(0, 3), 0.4, orientation};
        Curve curve;
        long status = kDirty;
        ZKGEllipse2dToZDLbsp_curve(&e, &curve.c, &status);
        ASSERT_EQ(status, ZK_OK);
        GEllipse2d back{};
        ZKZDLbsp_curveToGEllipse2d(curve.c, &back, &status);
        ASSERT_EQ(status, ZK_OK);
        EXPECT_TRUE(Near(back.center, e.center, 1e-9));
        EXPECT_TRUE(Near(back.majorAxis, e.majorAxis, 1e-9));
        EXPECT_NEAR(back.minorMajorRatio, e.minorMajorRatio, 1e-9);
        EXPECT_EQ(back.orientation, e.orientation);
    }
    const GArc2d open{P(0, 0), V(3, 0), 0.5, 1, 0.0, kPi};
    Curve curve;
    long status = kDirty;
    ZKGArc2dToZDLbsp_curve(&open, &curve.c, &status);
    ASSERT_EQ(status, ZK_OK);
    GEllipse2d e{};
    ZKZDLbsp_curveToGEllipse2d(curve.c, &e, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG) << "an open arc is never a whole ellipse";
    // The same arc with one inner pole moved off the ellipse is no conic.
    GBspCurve2d bsp{};
    ZKZDLbsp_curveToGBspCurve2d(curve.c, &bsp, &status);
    ASSERT_EQ(status, ZK_OK);
    // Only one coordinate changes. Weights, knots and counts stay consistent, so the refusal comes
    // from the shape and not from a malformed record.
    bsp.pPoles[1].y += 1e-3;
    GArc2d nearMiss{};
    ZKGBspCurve2dToGArc2d(&bsp, &nearMiss, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG) << "a near-miss is refused";
    // The conversion allocated these arrays for the caller; the bsp record itself is on the stack.
    ZKFree(bsp.pPoles);
    ZKFree(bsp.pWeights);
    ZKFree(bsp.pKnots);
    Curve line;
    // A line is a base point, a unit direction and a start and end parameter along it.
    const GLine2d l{P(0, 0), U(1, 0), 0.0, 1.0};
    ZKGLine2dToZDLbsp_curve(&l, &line.c, &status);
    GArc2d a{};
    ZKZDLbsp_curveToGArc2d(line.c, &a, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG) << "a line is no conic";
}

TEST(Interchange, RationalBspRoundTripAndFlags)
{
    tagGPosition2d poles[3] = {P(1, 0), P(1, 1), P(0, 1)};
    // With the middle weight sqrt(0.5) these three poles describe an exact quarter of the unit
    // circle.
    double weights[3] = {1.0, std::sqrt(0.5), 1.0};
    double knots[6] = {0, 0, 0, 1, 1, 1};
    // The counts must agree: 3 poles plus order 3 gives 6 knots. The record borrows the local
    // arrays, so it must not be passed to FreeBsp.
    const GBspCurve2d bsp{poles, weights, knots, -1.0, 3, 6, 1, nullptr, 3, FORM_OPEN, PLANAR, 0};
    Curve curve;
    long status = kDirty;
    ZKGBspCurve2dToZDLbsp_curve(&bsp, &curve.c, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(curve.c->rational, 1);
    // Poles take three coordinates each, so index 3 is x of the second pole: 1 times its weight
    // sqrt(0.5), about 0.7071.
    EXPECT_NEAR(curve.c->poles[3], std::sqrt(0.5), 1e-15) << "poles stored weighted";
    EXPECT_EQ(curve.c->planar, 1);
    EXPECT_EQ(curve.c->closed, 0);
    EXPECT_EQ(curve.c->periodic, 0);
    EXPECT_EQ(curve.c->nonUniform, 1);
    GBspCurve2d back{};
    ZKZDLbsp_curveToGBspCurve2d(curve.c, &back, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(back.numPoles, 3u);
    EXPECT_EQ(back.numKnots, 6u);
    EXPECT_EQ(back.order, 3);
    EXPECT_EQ(back.rational, 1);
    EXPECT_EQ(back.length, -1.0);
    EXPECT_EQ(back.pCurve, nullptr);
    for (int i = 0; i < 3; ++i) {
        // The way back has to divide the weight out again: 0.7071 / 0.7071 gives 1, the original
        // coordinate.
        EXPECT_TRUE(Near(back.pPoles[i], poles[i], 1e-14)) << i;
        EXPECT_DOUBLE_EQ(back.pWeights[i], weights[i]) << i;
    }
    EXPECT_EQ(back.form, FORM_OPEN);
    FreeBsp(back);

    // A shallow copy that shares the arrays. pWeights is still set, so the null weights expected
    // below show that the rational flag decides, not the pointer.
    GBspCurve2d plain = bsp;
    plain.rational = 0;
    plain.form = FORM_CLOSED_PERIODIC;
    plain.scope = COLLINEAR;
    Curve c2;
    ZKGBspCurve2dToZDLbsp_curve(&plain, &c2.c, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(c2.c->weights, nullptr);
    // The flags follow the record's form and scope rather than its geometry: the poles still
    // describe an open quarter circle, yet a periodic form sets both periodic and closed, and a
    // collinear scope clears planar.
    EXPECT_EQ(c2.c->periodic, 1);
    EXPECT_EQ(c2.c->closed, 1);
    EXPECT_EQ(c2.c->planar, 0);
}

TEST(Interchange, LinePointAndLineString)
{
    const GLine2d line{P(1, 1), U(0, 1), 2.0, 5.0};
    Curve c;
    long status = kDirty;
    ZKGLine2dToZDLbsp_curve(&line, &c.c, &status);
    ASSERT_EQ(status, ZK_OK);
    GLine2d back{};
    ZKZDLbsp_curveToGLine2d(c.c, &back, &status);
    tagGPosition2d a{}, b{};
    // The end points are compared instead of the fields, since base point and parameters can
    // differ for the same segment. Here they are 1 + 2 = 3 and 1 + 5 = 6 along y.
    ZKLineGetEndPoints2d(&back, &a, &b, &status);
    EXPECT_TRUE(Near(a, P(1, 3)));
    EXPECT_TRUE(Near(b, P(1, 6)));

    const GPoint2d point{P(4, 4)};
    Curve pc;
    ZKGPoint2dToZDLbsp_curve(&point, &pc.c, &status);
    ASSERT_EQ(status, ZK_OK);
    GPoint2d pb{};
    ZKZDLbsp_curveToGPoint2d(pc.c, &pb, &status);
    EXPECT_TRUE(Near(pb.position, P(4, 4)));

    // The y values alternate between 0 and 1, so no three neighbours are collinear and each point
    // is needed to keep the shape. The count is checked before the points are read.
    for (unsigned n : {100u, 101u}) {
        std::vector<tagGPosition2d> pts;
        for (unsigned i = 0; i < n; ++i)
            pts.push_back(P(i, i % 2));
        GLineString2d ls{pts.data(), n, 0, 0};
        Curve lc;
        ZKGLineString2dToZDLbsp_curve(&ls, &lc.c, &status);
        ASSERT_EQ(status, ZK_OK) << n;
        GLineString2d out{};
        ZKZDLbsp_curveToGLineString2d(lc.c, &out, &status);
        ASSERT_EQ(status, ZK_OK) << n;
        ASSERT_EQ(out.numPoints, n);
        for (unsigned i = 0; i < n; ++i)
            EXPECT_TRUE(Near(out.pPoints[i], pts[i])) << n << " point " << i;
        EXPECT_EQ(out.form, FORM_OPEN);
        EXPECT_EQ(out.scope, PLANAR);
        // The converter allocated the point array, so it is released in each pass before out goes
        // out of scope.
        ZKLineStringFreePoints2d(&out, &status);
    }

    // Three equal points have no length, yet the conversion succeeds; the count drops from three
    // points to two poles.
    tagGPosition2d same[3] = {P(2, 2), P(2, 2), P(2, 2)};
    GLineString2d dot{same, 3, 0, 0};
    Curve dc;
    ZKGLineString2dToZDLbsp_curve(&dot, &dc.c, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(dc.c->numPoles, 2) << "coinciding points become a two-pole degenerate curve";
    EXPECT_EQ(dc.c->order, 2);
}

TEST(Interchange, RectanglesBothSensesAndNearMisses)
{
    // The sign of the height to width ratio gives the side: with width (2,0), ratio 1 puts the
    // height on the left and -1 on the right, which makes the outline clockwise. In the rotated
    // case the width (3,4) has length 5, so ratio 0.4 means a height of 2.
    struct Case {
        GRectangle2d r;
        const char* why;
    } cases[] = {{GRectangle2d{P(0, 0), V(2, 0), 1.0}, "ccw square"},
                 {GRectangle2d{P(0, 0), V(2, 0), -1.0}, "cw square"},
                 {GRectangle2d{P(1, 1), V(3, 4), 0.4}, "rotated"}};
    for (const Case& c : cases) {
        Curve curve;
        long status = kDirty;
        ZKGRectangle2dToZDLbsp_curve(&c.r, &curve.c, &status);
        ASSERT_EQ(status, ZK_OK) << c.why;
        GRectangle2d back{};
        ZKZDLbsp_curveToGRectangle2d(curve.c, &back, &status);
        ASSERT_EQ(status, ZK_OK) << c.why;
        // The anchor and width vector must come back as given, not just the same outline: starting
        // from another corner would describe the same rectangle with other fields.
        EXPECT_TRUE(Near(back.anchorPoint, c.r.anchorPoint)) << c.why;
        EXPECT_TRUE(Near(back.widthVector, c.r.widthVector)) << c.why;
        EXPECT_NEAR(back.heightWidthRatio, c.r.heightWidthRatio, 1e-12) << c.why;
    }
    // An open five-pole polygon.
    tagGPosition2d poles[5] = {P(0, 0), P(2, 0), P(2, 2), P(0, 2), P(0, 0.1)};
    // Five poles of order 2 need 7 knots. The last pole (0,0.1) misses the first by 0.1, so the
    // outline does not close.
    double knots[7] = {0, 0, 1, 2, 3, 4, 4};
    // The record is const but only points at poles, so changing that array later changes what this
    // record describes.
    const GBspCurve2d open{poles, nullptr, knots, -1.0, 5, 7, 0, nullptr, 2, FORM_OPEN, PLANAR, 0};
    Curve curve;
    long status = kDirty;
    ZKGBspCurve2dToZDLbsp_curve(&open, &curve.c, &status);
    ASSERT_EQ(status, ZK_OK);
    GRectangle2d r{};
    ZKZDLbsp_curveToGRectangle2d(curve.c, &r, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
    // A closed parallelogram.
    poles[2] = P(3, 2);
    poles[3] = P(1, 2);
    poles[4] = P(0, 0);
    Curve skew;
    // The same record now reads the changed poles. The outline closes, but its edges (2,0) and
    // (1,2) have dot product 2 instead of 0, so the corners are not square.
    ZKGBspCurve2dToZDLbsp_curve(&open, &skew.c, &status);
    ZKZDLbsp_curveToGRectangle2d(skew.c, &r, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
}

TEST(Interchange, ComplexStrings)
{
    GComplexString2d empty{nullptr, 0, 0, 0};
    Curve none;
    long status = kDirty;
    ZKGComplexString2dToZDLbsp_curve(&empty, &none.c, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG) << "a string without members is refused, no member read";
    // The output stays null on refusal, so the Curve destructor has nothing to release.
    EXPECT_EQ(none.c, nullptr);

    // The first line ends at (2,0), where the second starts, so the joined curve must run from
    // (0,0) to (2,3).
    GLine2d first{P(0, 0), U(1, 0), 0.0, 2.0};
    GLine2d second{P(2, 0), U(0, 1), 0.0, 3.0};
    // A typed curve is a record pointer with a tag naming its kind; the tag must match the record,
    // because the pointer carries no type.
    GTypedCurve2d members[2] = {{&first, GEOM_LINE2D}, {&second, GEOM_LINE2D}};
    GComplexString2d two{members, 2, 0, 0};
    Curve joined;
    ZKGComplexString2dToZDLbsp_curve(&two, &joined.c, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(Eval(joined.c, First(joined.c)), P(0, 0)));
    EXPECT_TRUE(Near(Eval(joined.c, Last(joined.c)), P(2, 3)));

    // Equal start and end parameters give a line of zero length at (5,5).
    GLine2d dot{P(5, 5), U(1, 0), 0.0, 0.0};
    // The zero-length member is left out, so its position away from the second line causes no gap
    // and the result starts at (2,0).
    GTypedCurve2d withDegenerate[2] = {{&dot, GEOM_LINE2D}, {&second, GEOM_LINE2D}};
    GComplexString2d one{withDegenerate, 2, 0, 0};
    Curve copy;
    ZKGComplexString2dToZDLbsp_curve(&one, &copy.c, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(Eval(copy.c, First(copy.c)), P(2, 0))) << "the one kept member";
    EXPECT_TRUE(Near(Eval(copy.c, Last(copy.c)), P(2, 3)));

    // When no member has length, the first one is still converted, so the caller gets a degenerate
    // curve at (5,5) rather than a failure.
    GTypedCurve2d dots[2] = {{&dot, GEOM_LINE2D}, {&dot, GEOM_LINE2D}};
    GComplexString2d allDegenerate{dots, 2, 0, 0};
    Curve firstOne;
    ZKGComplexString2dToZDLbsp_curve(&allDegenerate, &firstOne.c, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(Eval(firstOne.c, First(firstOne.c)), P(5, 5)));

    // A point has its own converter, but it is not accepted as a member kind through the typed
    // entry.
    GPoint2d pt{P(0, 0)};
    GTypedCurve2d bad{&pt, GEOM_POINT2D};
    Curve refused;
    ZKGTypedCurve2dToZDLbsp_curve(&bad, &refused.c, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
}

TEST(Interchange, TypedOutputAlwaysCarriesItsType)
{
    const GArc2d arc{P(0, 0), V(1, 0), 1.0, 1, 0.0, kPi / 2};
    Curve c;
    long status = kDirty;
    ZKGArc2dToZDLbsp_curve(&arc, &c.c, &status);
    ASSERT_EQ(status, ZK_OK);
    // The same quarter circle is asked for as four kinds, and the expected status differs: a kind
    // that is not offered gives ZK_NOT_AVAILABLE, a shape that does not match gives
    // ZK_INVALID_ARG.
    struct Case {
        unsigned char wanted;
        long status;
        const char* why;
    } cases[] = {{GEOM_ARC2D, ZK_OK, "arc"},
                 {GEOM_BSPCURVE2D, ZK_OK, "B-spline"},
                 {GEOM_COMPLEXSTRING2D, ZK_NOT_AVAILABLE, "complex string not available"},
                 {GEOM_RECTANGLE2D, ZK_INVALID_ARG, "no rectangle"}};
    for (const Case& k : cases) {
        GTypedCurve2d tc{nullptr, 0};
        ZKZDLbsp_curveToGTypedCurve2d(c.c, k.wanted, &tc, &status);
        EXPECT_EQ(status, k.status) << k.why;
        // A record comes back even when the status reports failure, so a caller must release it on
        // those paths too.
        ASSERT_NE(tc.pRecord, nullptr) << k.why;
        EXPECT_EQ(tc.type, k.wanted) << k.why;
        if (tc.type == GEOM_BSPCURVE2D)
            FreeBsp(*static_cast<GBspCurve2d*>(tc.pRecord));
        // For a B-spline the arrays go first, because their pointers are stored in the record
        // freed here.
        ZKFree(tc.pRecord);
    }
    GTypedCurve2d tc{nullptr, 0};
    // An unknown kind leaves the type at 0, so there is no tag by which to interpret the record
    // pointer.
    ZKZDLbsp_curveToGTypedCurve2d(c.c, 77, &tc, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
    EXPECT_EQ(tc.type, 0) << "no record kind was built";
    ZKFree(tc.pRecord);
}

TEST(Interchange, ShortPathsAndConicRecords)
{
    // A clockwise quarter from pi down to pi/2, so the direct path to a planar B-spline and back
    // has to keep the sense as well as the shape.
    const GArc2d arc{P(1, 1), V(2, 0), 1.0, 0, kPi, kPi / 2};
    GBspCurve2d bsp{};
    long status = kDirty;
    ZKGArc2dToGBspCurve2d(&arc, &bsp, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(bsp.order, 3);
    GArc2d back{};
    ZKGBspCurve2dToGArc2d(&bsp, &back, &status);
    ASSERT_EQ(status, ZK_OK);
    ExpectSameArc(back, arc, "arc through a planar B-spline");
    FreeBsp(bsp);

    ZDLellipse e{};
    e.primaryAxis = 2.0;
    e.secondaryAxis = 1.0;
    e.origin[0] = 3.0;
    e.origin[1] = 4.0;
    const double c = std::cos(0.3), s = std::sin(0.3);
    // The x axis (c, s) is stored at indices 0 and 4 and the y axis (-s, c) at 1 and 5, so the
    // axes are the columns of a row-major 4 by 4 matrix. The expected major axis is the primary
    // length times the first column: (2c, 2s).
    e.rotation[0] = c;
    e.rotation[4] = s;
    e.rotation[1] = -s;
    e.rotation[5] = c;
    e.rotation[10] = 1.0;
    e.rotation[15] = 1.0;
    GEllipse2d out{};
    ZKZDLellipseToGEllipse2d(&e, &out, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(out.majorAxis, V(2 * c, 2 * s)));
    // The y axis lies to the left of the x axis, which makes the ellipse counter-clockwise; the
    // ratio is 1.0 / 2.0 = 0.5.
    EXPECT_EQ(out.orientation, 1);
    EXPECT_NEAR(out.minorMajorRatio, 0.5, kEps);

    ZDLarc za{};
    // Relies on the arc record beginning with the same fields in the same layout as the ellipse
    // record. A change to one without the other would break this copy.
    std::memcpy(&za, &e, sizeof(e));
    za.startAngle = 0.0;
    // The arc stores a sweep while the planar record stores an end angle, so the expected end is 0
    // + pi/2.
    za.sweepAngle = kPi / 2;
    GArc2d ga{};
    ZKZDLarcToGArc2d(&za, &ga, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_NEAR(ga.startAngle, 0.0, 1e-9);
    EXPECT_NEAR(ga.endAngle, kPi / 2, 1e-9);
}

TEST(Interchange, MalformedInputIsRefusedNotRead)
{
    long status = kDirty;
    GBspCurve2d noArrays{};
    // The counts agree with each other (2 poles + order 2 = 4 knots), so the null arrays are the
    // only thing wrong and a check of the counts alone would let the record through.
    noArrays.order = 2;
    noArrays.numPoles = 2;
    noArrays.numKnots = 4;
    Curve c;
    ZKGBspCurve2dToZDLbsp_curve(&noArrays, &c.c, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG) << "a B-spline record without arrays";
    EXPECT_EQ(c.c, nullptr);

    // The same trap for the opposite direction: consistent counts over null arrays.
    ZDLbsp_curve hollow{};
    hollow.order = 2;
    hollow.numPoles = 2;
    hollow.numKnots = 4;
    // The lambdas capture nothing, so each converts to the same function pointer type, which hides
    // the different result records behind one status.
    struct Case {
        const char* why;
        long (*convert)(const ZDLbsp_curve*);
    } cases[] = {
        {"to a line",
         [](const ZDLbsp_curve* k) {
             GLine2d r{};
             long s = 0;
             ZKZDLbsp_curveToGLine2d(k, &r, &s);
             return s;
         }},
        {"to a line string",
         [](const ZDLbsp_curve* k) {
             GLineString2d r{};
             long s = 0;
             ZKZDLbsp_curveToGLineString2d(k, &r, &s);
             return s;
         }},
        {"to a rectangle",
         [](const ZDLbsp_curve* k) {
             GRectangle2d r{};
             long s = 0;
             ZKZDLbsp_curveToGRectangle2d(k, &r, &s);
             return s;
         }},
        {"to an arc",
         [](const ZDLbsp_curve* k) {
             GArc2d r{};
             long s = 0;
             ZKZDLbsp_curveToGArc2d(k, &r, &s);
             return s;
         }},
        {"to a B-spline",
         [](const ZDLbsp_curve* k) {
             GBspCurve2d r{};
             long s = 0;
             ZKZDLbsp_curveToGBspCurve2d(k, &r, &s);
             return s;
         }},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.convert(&hollow), ZK_INVALID_ARG) << k.why << " from a curve without arrays";
        // A null curve must be refused before any of its fields is looked at.
        EXPECT_EQ(k.convert(nullptr), ZK_INVALID_ARG) << k.why << " from no curve";
    }
}

TEST(Interchange, FormOfInterchangeCurves)
{
    long status = kDirty;
    Curve circle, square, open;
    const GEllipse2d e{P(0, 0), V(2, 0), 1.0, 1};
    ZKGEllipse2dToZDLbsp_curve(&e, &circle.c, &status);
    ASSERT_EQ(status, ZK_OK);
    const GRectangle2d r{P(0, 0), V(1, 0), 1.0};
    ZKGRectangle2dToZDLbsp_curve(&r, &square.c, &status);
    ASSERT_EQ(status, ZK_OK);
    const GArc2d a{P(0, 0), V(1, 0), 1.0, 1, 0.0, kPi};
    ZKGArc2dToZDLbsp_curve(&a, &open.c, &status);
    ASSERT_EQ(status, ZK_OK);
    // Each case gives a lowest and highest accepted form. The circle may be reported as closed
    // with tangent or with curvature, while the others allow one value. The last row uses the
    // closed circle with a degenerate scope and expects open, so the scope takes precedence over
    // the geometry.
    struct Case {
        const ZDLbsp_curve* c;
        unsigned char scope;
        unsigned char lowest, highest;
        const char* why;
    } cases[] = {
        {circle.c, PLANAR, FORM_CLOSED_WITH_TANGENT, FORM_CLOSED_WITH_CURVATURE, "a circle: closed with tangent"},
        {circle.c, UNKNOWN, FORM_CLOSED_WITH_TANGENT, FORM_CLOSED_WITH_CURVATURE, "scope asked of the library"},
        {square.c, PLANAR, FORM_CLOSED, FORM_CLOSED, "a square: closed, corners at the seam"},
        {open.c, PLANAR, FORM_OPEN, FORM_OPEN, "an open arc"},
        {circle.c, DEGENERATE, FORM_OPEN, FORM_OPEN, "a degenerate scope is open"}};
    for (const Case& c : cases) {
        // Starts at a marker value, so a form that was never written is not mistaken for a
        // computed one.
        unsigned char form = 99;
        status = kDirty;
        ZKSetFormCurve(c.c, c.scope, &form, &status);
        EXPECT_EQ(status, ZK_OK) << c.why;
        EXPECT_GE(form, c.lowest) << c.why;
        EXPECT_LE(form, c.highest) << c.why;
    }
    // The flag is set by hand on an unchanged circle, so the different answer comes from the flag
    // and not from the shape.
    circle.c->periodic = 1;
    unsigned char form = 0;
    ZKSetFormCurve(circle.c, PLANAR, &form, &status);
    EXPECT_EQ(form, FORM_CLOSED_PERIODIC);

    GBspCurve2d bsp{};
    // Cleared again so that the conversion below judges the closure of the circle itself and not
    // the flag set above.
    circle.c->periodic = 0;
    ZKZDLbsp_curveToGBspCurve2d(circle.c, &bsp, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(bsp.scope, PLANAR);
    EXPECT_GE(bsp.form, FORM_CLOSED_WITH_TANGENT) << "form recomputed, never copied";
    // The arrays belong to the caller after the conversion; the interchange curve is released
    // separately by its own Curve.
    ZKFree(bsp.pPoles);
    ZKFree(bsp.pWeights);
    ZKFree(bsp.pKnots);
}
