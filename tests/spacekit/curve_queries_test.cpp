// Spatial curve queries by meaning: records through the interchange curve and back give the same
// geometry, ellipse reads agree with the record, range boxes hold every sampled point and touch
// the extremes, planar and spatial line strings convert both ways, a complex string's end points
// are its first and last members', and the readable dumps of loops are made of their strings'.
#include "heap_fixture.h"
#include "text_samples.h"

#include <cmath>
#include <string>

using namespace spacekit_text_test;

namespace {

class CurveQueries : public HeapCheckedTest {};

constexpr long kDirty = 77;  // a status no call may leave behind

void Free(ZDLbsp_curve* c)
{
    long rc = 0;
    BSfreecv(&rc, c);
    EXPECT_EQ(rc, 0);
}

double Len(const tagGVector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Distance of p from the ellipse (through the point at p's own angle).
double OffEllipse(const GEllipse& e, const tagGPosition& p)
{
    // The second point lies on the ellipse, so the result cannot be smaller than the true distance
    // from p, and it is zero when p is on the curve. A bound on it therefore bounds the true
    // distance as well.
    double t = 0;
    long st = kDirty;
    ZKGetGEllipseParFromGPosition(&e, &p, &t, &st);
    tagGPosition q{};
    ZKGetGEllipseGPositionFromPar(&e, t, &q, &st);
    EXPECT_EQ(st, ZK_OK);
    return GDistance(p, q);
}

GEllipse EllipseOf(const GArc& a)
{
    // Drops the arc's angles and keeps the full conic, so a sample can be tested against a
    // recovered arc even where rounding puts it just past an end.
    return MakeEllipse(a.center, a.normal, a.majorAxis, a.minorMajorRatio);
}

TEST_F(CurveQueries, PointsLinesArcsAndEllipsesComeBackFromTheInterchangeCurve)
{
    long st = kDirty;
    // A point: a two-pole curve on it, read back as its first pole.
    const GPoint pt{P(1.5, -2, 7)};
    // A non-null start value shows that the conversion really writes its out pointer. c is reused
    // throughout the test, and each curve is freed before the next conversion replaces the
    // pointer, or it would be lost.
    ZDLbsp_curve* c = reinterpret_cast<ZDLbsp_curve*>(1);
    ZKGPointToZDLbsp_curve(&pt, &c, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->numPoles, 2);
    tagGPosition back{};
    ZKZDLbsp_curveToGPoint(c, &back, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(back, pt.position, 0));
    Free(c);

    // A line: the same end points.
    const GLine line{P(1, 2, 3), U(0, 0.6, 0.8), -2, 3};
    ZKGLineToZDLbsp_curve(&line, &c, &st);
    ASSERT_EQ(st, ZK_OK);
    GLine lb{};
    ZKZDLbsp_curveToGLine(c, &lb, &st);
    ASSERT_EQ(st, ZK_OK);
    // End points are compared instead of the record fields, since another root point and parameter
    // range can describe the same segment. For this line they are (1, 0.8, 1.4) at -2 and (1, 3.8,
    // 5.4) at 3.
    tagGPosition a0{}, a1{}, b0{}, b1{};
    ZKGetGLineEndPts(&line, &a0, &a1, &st);
    ZKGetGLineEndPts(&lb, &b0, &b1, &st);
    EXPECT_TRUE(Near(a0, b0, 1e-12));
    EXPECT_TRUE(Near(a1, b1, 1e-12));
    Free(c);

    // Arcs and an ellipse: the recovered conic passes through every sampled point of the
    // original, with the same end points and radii.
    const GArc arcs[] = {
        MakeArc(P(1, 2, 3), U(0, 0, 1), V(2, 0, 0), 1.0, 0.5, 2.5),
        MakeArc(P(0, -1, 2), U(0, 0.6, 0.8), V(3, 0, 0), 0.5, 1.0, 5.5),
    };
    for (const GArc& arc : arcs) {
        SCOPED_TRACE(arc.minorMajorRatio);
        ZKGArcToZDLbsp_curve(&arc, &c, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(c->numPoles, 9) << "every arc record has nine poles";
        // The first pole of a rational curve is read as a point, not as a weighted pole.
        tagGPosition first{}, s0{}, s1{};
        ZKZDLbsp_curveToGPoint(c, &first, &st);
        ZKGetGArcEndPts(&arc, &s0, &s1, &st);
        EXPECT_TRUE(Near(first, s0, 1e-12));
        GArc ab{};
        ZKZDLbsp_curveToGArc(c, &ab, &st);
        ASSERT_EQ(st, ZK_OK);
        // Start is matched with start and end with end, so an arc that comes back reversed fails
        // even though it covers the same points.
        tagGPosition e0{}, e1{};
        ZKGetGArcEndPts(&ab, &e0, &e1, &st);
        EXPECT_TRUE(Near(e0, s0, 1e-9));
        EXPECT_TRUE(Near(e1, s1, 1e-9));
        EXPECT_NEAR(Len(ab.majorAxis), Len(arc.majorAxis), 1e-9);
        EXPECT_NEAR(ab.minorMajorRatio, arc.minorMajorRatio, 1e-9);
        for (int i = 0; i <= 20; ++i) {
            tagGPosition p{};
            const GEllipse e = EllipseOf(arc);
            // Walks 21 samples from startAngle to endAngle, both included; for the first arc that
            // is 0.5 to 2.5 in steps of 0.1. The samples catch a wrong plane or axis direction,
            // which the radii alone would not show.
            ZKGetGEllipseGPositionFromPar(&e, arc.startAngle + (arc.endAngle - arc.startAngle) * i / 20, &p, &st);
            EXPECT_LT(OffEllipse(EllipseOf(ab), p), 1e-9);
        }
        Free(c);
    }
    const GEllipse el = MakeEllipse(P(1, 1, 1), U(1, 0, 0), V(0, 0, 4), 0.25);
    ZKGEllipseToZDLbsp_curve(&el, &c, &st);
    ASSERT_EQ(st, ZK_OK);
    GEllipse eb{};
    ZKZDLbsp_curveToGEllipse(c, &eb, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(eb.center, el.center, 1e-9));
    EXPECT_NEAR(Len(eb.majorAxis), 4.0, 1e-9);
    EXPECT_NEAR(eb.minorMajorRatio, 0.25, 1e-9);
    // Sixteen steps of pi / 8 go once round without repeating the start. The samples also tie down
    // the direction of the major axis, of which the checks above compare only the length.
    for (int i = 0; i < 16; ++i) {
        tagGPosition p{};
        ZKGetGEllipseGPositionFromPar(&el, i * kPi / 8, &p, &st);
        EXPECT_LT(OffEllipse(eb, p), 1e-9);
    }
    Free(c);
    // A line's interchange curve is no arc.
    GArc none{};
    ZKGLineToZDLbsp_curve(&line, &c, &st);
    ZKZDLbsp_curveToGArc(c, &none, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    Free(c);

    // c still holds the address of the curve just freed, so the null seen afterwards can only come
    // from the refused call itself.
    ZKGPointToZDLbsp_curve(nullptr, &c, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(c, nullptr) << "out is null first";
    ZKZDLbsp_curveToGPoint(nullptr, &back, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST_F(CurveQueries, EllipseBuiltFromCentreNormalAxisAndRatio)
{
    const tagGPosition c = P(1, 2, 3);
    const tagGUnitVector n = U(0, 0.6, 0.8);
    const tagGVector major = V(3, 0, 0);
    GEllipse e{};
    long st = kDirty;
    ZKGEllipseByCtrNorMajRat(&c, &n, &major, 0.5, &e, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(e.center, c, 0));
    EXPECT_TRUE(Near(e.normal, n, 0));
    EXPECT_TRUE(Near(e.majorAxis, major, 0));
    EXPECT_EQ(e.minorMajorRatio, 0.5);

    // Worked out: normal x major is (0, 2.4, -1.8), of length 3, and half of it gives the minor
    // axis (0, 1.2, -0.9) of length 1.5. Length, both right angles and the side it points to are
    // tested separately, since a flipped axis would pass the first three.
    tagGVector minor{};
    double ra = 0;
    int circle = -1;
    ZKGetGEllipseMinorAxis(&e, &minor, &st);
    ZKEllipseGetMajorRadius(&e, &ra, &st);
    ZKEllipseIsCircle(&e, &circle, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(ra, 3.0, 1e-15);
    EXPECT_NEAR(Len(minor), 1.5, 1e-12) << "ratio times the major radius";
    EXPECT_NEAR(minor.x * major.x + minor.y * major.y + minor.z * major.z, 0.0, 1e-12) << "across the major axis";
    EXPECT_NEAR(minor.x * n.x + minor.y * n.y + minor.z * n.z, 0.0, 1e-12) << "in the ellipse's plane";
    // normal x major points along the minor axis: the ellipse turns counter-clockwise about n.
    const tagGVector nxm =
        V(n.y * major.z - n.z * major.y, n.z * major.x - n.x * major.z, n.x * major.y - n.y * major.x);
    EXPECT_GT(nxm.x * minor.x + nxm.y * minor.y + nxm.z * minor.z, 0.0);
    EXPECT_EQ(circle, 0);
    e.minorMajorRatio = 1.0;
    ZKEllipseIsCircle(&e, &circle, &st);
    EXPECT_EQ(circle, 1);

    ZKGEllipseByCtrNorMajRat(nullptr, &n, &major, 0.5, &e, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKEllipseGetMajorRadius(nullptr, &ra, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

// The box of every record kind holds its dense samples and its extreme samples (or poles) touch
// its faces.
TEST_F(CurveQueries, RangeBoxesHoldEverySampleAndAreTight)
{
    const double tol = 1e-12;
    auto inside = [&](const tagGBox& b, const tagGPosition& p) {
        return p.x >= b.low.x - tol && p.x <= b.high.x + tol && p.y >= b.low.y - tol && p.y <= b.high.y + tol &&
               p.z >= b.low.z - tol && p.z <= b.high.z + tol;
    };
    // Builds the box of the points themselves and compares it with the given one, so a box that is
    // too large fails here while inside would let it pass. The point list must not be empty,
    // because pts[0] starts the box.
    auto tight = [&](const tagGBox& b, const std::vector<tagGPosition>& pts) {
        tagGBox s{pts[0], pts[0]};
        for (const auto& p : pts) {
            s.low = P(std::min(s.low.x, p.x), std::min(s.low.y, p.y), std::min(s.low.z, p.z));
            s.high = P(std::max(s.high.x, p.x), std::max(s.high.y, p.y), std::max(s.high.z, p.z));
        }
        return Near(s.low, b.low, 1e-9) && Near(s.high, b.high, 1e-9);
    };
    long st = kDirty;

    // The direction has a negative z, so z falls from 4.6 at t = -2 to 0.6 at t = 3 while y rises
    // from 0.8 to 3.8. The box must sort each coordinate on its own; taking the start point as low
    // would fail.
    const GLine line{P(1, 2, 3), U(0, 0.6, -0.8), -2, 3};
    tagGBox box{};
    ZKLineRangeBox(&line, &box, &st);
    ASSERT_EQ(st, ZK_OK);
    std::vector<tagGPosition> pts;
    for (int i = 0; i <= 50; ++i) {
        const double t = -2 + 5.0 * i / 50;
        pts.push_back(P(1, 2 + 0.6 * t, 3 - 0.8 * t));
    }
    for (const auto& p : pts)
        EXPECT_TRUE(inside(box, p));
    EXPECT_TRUE(tight(box, pts));

    GTypedCurve member = SampleString();
    // ls, and b further down, refer into the sample string's own members, so the string is
    // released only after the last use of both.
    const GLineString& ls =
        *static_cast<const GLineString*>(static_cast<const GComplexString*>(member.pRecord)->pCurves[0].pRecord);
    ZKLineStringRangeBox(&ls, &box, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(tight(box, std::vector<tagGPosition>(ls.pPoints, ls.pPoints + ls.numPoints)));

    // A B-spline curve: the box of its poles, which holds the curve (convex hull).
    GBspCurve& b = *static_cast<GBspCurve*>(static_cast<GComplexString*>(member.pRecord)->pCurves[2].pRecord);
    ZKBspCurveRangeBox(&b, &box, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(tight(box, std::vector<tagGPosition>(b.pPoles, b.pPoles + b.numPoles)));
    // Samples only have to lie inside: inner poles may stand off the curve, so the pole box can be
    // wider than the curve and tight need not hold for them. The parameter runs from 0 to 1 in 200
    // steps.
    for (int i = 0; i <= 200; ++i) {
        tagGPosition p{};
        ZKBspCurveGetPositionFromParameter(&b, i / 200.0, &p, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_TRUE(inside(box, p));
    }
    ZKBspCurveRangeBox(&b, nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    Release(member);

    ZKLineRangeBox(nullptr, &box, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST_F(CurveQueries, LineStringsBetweenThePlaneAndSpace)
{
    tagGPosition2d pts2[3] = {BuildPosition2d(0, 0), BuildPosition2d(2, 1), BuildPosition2d(3, -1)};
    const GLineString2d flat{pts2, 3, FORM_OPEN, PLANAR};
    tagGPosition pts3[3] = {};
    // The caller supplies the array; the call fills it and sets count, form and scope. The 0 given
    // as numPoints is no limit on what is written: three points go in, so the array must already
    // have room.
    GLineString space{pts3, 0, 0, 0};
    long st = kDirty;
    ZKLineString2dToLineString3d(&flat, &space, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(space.numPoints, 3u);
    EXPECT_EQ(space.form, FORM_OPEN);
    EXPECT_EQ(space.scope, PLANAR);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Near(pts3[i], P(pts2[i].x, pts2[i].y, 0), 0));

    pts3[1].z = 5;  // dropped on the way back
    tagGPosition2d back2[3] = {};
    GLineString2d flatBack{back2, 0, 0, 0};
    ZKLineString3dToLineString2d(&space, &flatBack, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(flatBack.numPoints, 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back2[i].x, pts2[i].x);
        EXPECT_EQ(back2[i].y, pts2[i].y);
    }
    GLineString noArray{nullptr, 3, 0, 0};
    ZKLineString2dToLineString3d(&flat, &noArray, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "a missing point array";
    ZKLineString3dToLineString2d(nullptr, &flatBack, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST_F(CurveQueries, ComplexStringEndPointsAreItsEndMembers)
{
    GTypedCurve s = SampleString();
    const GComplexString& cs = *static_cast<const GComplexString*>(s.pRecord);
    tagGPosition start{}, end{}, m0{}, unused{}, mEnd{};
    long st = kDirty;
    ZKGetGComplexStringEndPts(&cs, &start, &end, &st);
    ASSERT_EQ(st, ZK_OK);
    // The expected ends are read from the members by the typed call, and the inner ends land in
    // unused. Indexing with numCurves - 1 needs at least one member; the chain without any is
    // refused below.
    ZKGetGTypedCurveEndPts(&cs.pCurves[0], &m0, &unused, &st);
    ZKGetGTypedCurveEndPts(&cs.pCurves[cs.numCurves - 1], &unused, &mEnd, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(start, m0, 0));
    EXPECT_TRUE(Near(end, mEnd, 0));
    EXPECT_TRUE(Near(start, P(0, 0, 1), 1e-15)) << "the line string's first point";
    const GComplexString empty{nullptr, 0, 0, 0};
    ZKGetGComplexStringEndPts(&empty, &start, &end, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "a string without members";
    Release(s);
}

TEST_F(CurveQueries, DumpsOfLoopsAreMadeOfTheirStrings)
{
    GBoundaries loops = SampleLoops();
    long st = kDirty;
    const std::string one = Dumped(ZKPrintComplexString, loops.pBoundaries[0], &st);
    ASSERT_EQ(st, ZK_OK);
    // rfind with start position 0 can only match at the beginning, so this is a prefix test.
    EXPECT_EQ(one.rfind("Number of curves = 3\n", 0), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(one.find("\n --------- Curve " + std::to_string(i) + " -------\n"), std::string::npos) << i;
    const std::string tail =
        "\n -----------------------------------------\nform = " + std::to_string(loops.pBoundaries[0].form) +
        "\nscope = " + std::to_string(loops.pBoundaries[0].scope) + "\n";
    // Sizes are unsigned: without this check a dump shorter than tail would make the subtraction
    // wrap and substr throw.
    ASSERT_GT(one.size(), tail.size());
    EXPECT_EQ(one.substr(one.size() - tail.size()), tail);
    const std::string all = Dumped(ZKPrintBoundary, loops, &st);
    ASSERT_EQ(st, ZK_OK);
    // The loop's dump reappears unchanged after the boundary header, so a change to the complex
    // string's text carries over to this one. Boundaries count from 1, the curves inside them from
    // 0.
    EXPECT_EQ(all, "Number of boundary = 1\n\n ********************* Boundary 1 ***********************\n\n" + one);

    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ZKPrintBoundary(f, nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKPrintComplexString(nullptr, &loops.pBoundaries[0], &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    std::fclose(f);
    ZKGBoundariesFreeMem(&loops, &st);
    EXPECT_EQ(st, ZK_OK);
}

}  // namespace
