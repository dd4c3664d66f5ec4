// Planar curve services by meaning: the B-spline fillet is tangent to both curves, the scope of
// point sets, line string accessors and measures, range boxes of typed curves and fitted
// curves, points of typed geometry, chains shaped like their models, copies into existing
// storage, the circle offset and the readable dumps of ellipses, line strings and chains.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "heap_fixture.h"
#include "intersection_curves.h"
#include "sample_records.h"

using namespace planekit_test;

namespace {

// Adds nothing to its base. Tests that build typed curves, chains or point arrays through the
// library release them with the matching free call before they end.
class CurveServices : public HeapCheckedTest {};

// What a dump writes to a fresh file.
template <class Dump, class R>
std::string Dumped(Dump dump, const R* record, long* status)
{
    // The dump writes to a FILE*, so its text takes a detour through a temporary file. The rewind
    // is needed between writing and reading the same stream: it flushes what was written and goes
    // back to the start.
    FILE* f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    // The status is handed on unchecked, so a caller can also use this helper for a dump that is
    // expected to fail.
    dump(f, record, status);
    std::string text;
    std::rewind(f);
    // The character is held in an int because EOF must stay distinct from every byte value, 0xFF
    // included.
    for (int c; (c = std::fgetc(f)) != EOF;)
        text.push_back(static_cast<char>(c));
    std::fclose(f);
    return text;
}

TEST_F(CurveServices, BsplineFilletIsTangentToBothCurves)
{
    struct Case {
        std::vector<tagGPosition2d> a, b;
        double radius;
        tagGPosition2d side;
        const char* why;
    } cases[] = {
        {{P(-3, 0), P(3, 0)}, {P(0, -3), P(0, 3)}, 0.5, P(1, 1), "two straight splines crossing"},
        {{P(-3, 1), P(-1, -1), P(1, -1), P(3, 1)},
         {P(0, -2), P(0.2, 0), P(0, 2)},
         0.4,
         P(1, 0.5),
         "a cubic bowl and a parabola"},
    };
    const double tol = 1e-6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A B-spline cannot have an order above its number of poles, so the two-point sets get 2
        // and the longer ones 3.
        Curve a = Curve::Bsp(c.a, c.a.size() == 2 ? 2 : 3);
        Curve b = Curve::Bsp(c.b, c.b.size() == 2 ? 2 : 3);
        GArc2d f{};
        // Starting from kDirty keeps a call that never writes its status from passing as a
        // success.
        long st = kDirty;
        ZKFilletCvCv2d(&a.spline->rec, &b.spline->rec, c.radius, &c.side, &f, &st);
        ASSERT_EQ(st, ZK_OK);
        // The fillet comes back as an arc in ellipse form, so its radius is the length of the
        // major axis and a ratio of exactly 1 makes it circular. In the first case the curves are
        // the two coordinate axes: radius 0.5 with side (1, 1) puts the centre at (0.5, 0.5) and
        // the ends at (0.5, 0) and (0, 0.5).
        EXPECT_NEAR(std::hypot(f.majorAxis.x, f.majorAxis.y), c.radius, tol);
        EXPECT_EQ(f.minorMajorRatio, 1.0);
        // The centre is the radius away from both curves, and the fillet's ends are the nearest
        // points: a circle of that radius touching each curve there.
        EXPECT_NEAR(Off(a, f.center), c.radius, tol);
        EXPECT_NEAR(Off(b, f.center), c.radius, tol);
        tagGPosition2d e0{}, e1{};
        ZKArcGetEndPoints2d(&f, &e0, &e1, &st);
        ASSERT_EQ(st, ZK_OK);
        // Which end lies on which curve is left open. If e0 is not on a it must be on b, and e1 is
        // then held to the other curve, so both ends on one curve do not satisfy the test where
        // the curves are apart.
        const bool e0OnA = Off(a, e0) < tol;
        EXPECT_LT(Off(e0OnA ? a : b, e0), tol);
        EXPECT_LT(Off(e0OnA ? b : a, e1), tol);
        // On the side point's quadrant: the centre is nearer the side point than its mirror.
        EXPECT_LT(Dist(f.center, c.side), Dist(f.center, P(-c.side.x, -c.side.y)));
    }
    // The remaining arguments are valid here, so the refusal comes from the null second curve.
    Curve a = Curve::Bsp({P(-3, 0), P(3, 0)}, 2);
    GArc2d f{};
    long st = kDirty;
    const tagGPosition2d side = P(1, 1);
    ZKFilletCvCv2d(&a.spline->rec, nullptr, 0.5, &side, &f, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST_F(CurveServices, ScopeOfPointSets)
{
    // The scope names the smallest flat that holds all the points. The tetrahedron, for instance,
    // starts with three points in the plane z = 0, and its last point (0, 0, 1) lifts it out of
    // that plane.
    struct Case {
        std::vector<double> xyz;
        std::vector<double> weights;  // empty: not rational; else points already weighted
        unsigned char scope;
        const char* why;
    } cases[] = {
        {{1, 2, 3, 1, 2, 3, 1, 2, 3}, {}, DEGENERATE, "one point three times"},
        {{0, 0, 0, 1, 1, 1, 3, 3, 3}, {}, COLLINEAR, "on one line"},
        {{0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 0}, {}, PLANAR, "in the plane z = 0"},
        {{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {}, NON_PLANAR, "a tetrahedron"},
        // (0,0,0), (1,0,0), (2,0,0) weighted by 1, 2, 4.
        {{0, 0, 0, 2, 0, 0, 8, 0, 0}, {1, 2, 4}, COLLINEAR, "weighted points on one line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Seeded with 99 so that a scope the call never wrote does not look like one of the
        // expected codes.
        unsigned char scope = 99;
        long st = kDirty;
        // The coordinates are flat triples, hence the division by 3. The rational flag and the
        // weight array go together: 0 with a null pointer, or 1 with one weight per point. A
        // weighted triple is already multiplied, so (8, 0, 0) with weight 4 stands for (2, 0, 0).
        ZKSetScope(static_cast<long>(c.xyz.size() / 3), c.xyz.data(), c.weights.empty() ? 0 : 1,
                   c.weights.empty() ? nullptr : c.weights.data(), &scope, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(scope, c.scope);
    }
}

TEST_F(CurveServices, LineStringAccessorsAndMeasures)
{
    GLineString2d ls{};
    long st = kDirty;
    // Allocation comes first because it creates the array that the setters write into. It also
    // sets the count, which is why 3 can be read back before a single point has been stored.
    ZKLineString2dAllocMem(3, &ls, &st);
    ASSERT_EQ(st, ZK_OK);
    unsigned long n = 0;
    ZKLineStringGetNumPoints2d(&ls, &n, &st);
    EXPECT_EQ(n, 3u);
    const tagGPosition2d pts[3] = {P(0, 0), P(3, 0), P(6, 0)};
    for (unsigned long i = 0; i < 3; ++i) {
        ZKLineStringSetPoint2d(&ls, i, &pts[i], &st);
        ASSERT_EQ(st, ZK_OK);
    }
    unsigned char scope = 99;
    ZKLineStringGetScope2d(&ls, &scope, &st);
    EXPECT_EQ(scope, COLLINEAR);
    // Moving the last point off the x axis turns three collinear points into a triangle. It also
    // gives a 3-4-5 step from (3, 0) to (6, 4), so the length checked further down is 3 + 5 = 8.
    const tagGPosition2d up = P(6, 4);
    ZKLineStringSetPoint2d(&ls, 2, &up, &st);
    ZKLineStringGetScope2d(&ls, &scope, &st);
    EXPECT_EQ(scope, PLANAR) << "setting a point recomputes the scope";
    // Valid indices run from 0 to numPoints - 1, so 3 is the first one refused.
    ZKLineStringSetPoint2d(&ls, 3, &up, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "an index at numPoints";

    // The getter lends the array and does not copy it. The pointer must not be freed on its own
    // and is dead once the points are freed at the end of this block.
    tagGPosition2d* own = nullptr;
    ZKLineStringGetPoints2d(&ls, &own, &st);
    EXPECT_EQ(own, ls.pPoints) << "the record's own array";
    // The start is seeded with -1 because the expected answer is 0, which an untouched zero would
    // hide.
    double len = 0, s = -1, e = -1;
    ZKLineStringGetLength2d(&ls, &len, &st);
    ZKLineStringGetParameterRange2d(&ls, &s, &e, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(len, 3.0 + 5.0, 1e-12);
    EXPECT_EQ(s, 0.0);
    EXPECT_NEAR(e, len, 1e-12) << "parameters are arc lengths";
    tagGBox2d box{};
    ZKLineStringRangeBox2d(&ls, &box, &st);
    ASSERT_EQ(st, ZK_OK);
    // Zero tolerance is fair here, since each corner coordinate is taken from one of the points: x
    // from 0 to 6, y from 0 to 4.
    EXPECT_TRUE(Near(box.low, P(0, 0), 0) && Near(box.high, P(6, 4), 0));
    ZKLineStringFreePoints2d(&ls, &st);

    // A failed allocation: 6, the count set, no array.
    GLineString2d failed{};
    // Makes the next allocation fail; passing 0 afterwards ends the forced failure before anything
    // else allocates. The record then says four points but has none, so numPoints alone does not
    // prove that pPoints can be read.
    BSHeapFailAt(1);
    ZKLineString2dAllocMem(4, &failed, &st);
    BSHeapFailAt(0);
    EXPECT_EQ(st, ZK_NO_MEMORY);
    EXPECT_EQ(failed.pPoints, nullptr);
    EXPECT_EQ(failed.numPoints, 4u);
}

TEST_F(CurveServices, RangeBoxesOfTypedAndFittedCurves)
{
    GTypedCurve2d line = SampleLine(), arc = SampleArc();
    tagGBox2d b1{}, b2{};
    tagGPosition2d lo{}, hi{};
    long st = kDirty;
    ZKTypedCurveRangeBox2d(&line, &b1, &st);
    ZKTypedCurveRangeBox2d(&arc, &b2, &st);
    // The common box has to be the union of the two single boxes. Each expected coordinate is a
    // plain minimum or maximum of two known numbers, so the comparison needs no tolerance.
    ZKTCTCRangeBox2d(&line, &arc, &lo, &hi, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(lo, P(std::min(b1.low.x, b2.low.x), std::min(b1.low.y, b2.low.y)), 0));
    EXPECT_TRUE(Near(hi, P(std::max(b1.high.x, b2.high.x), std::max(b1.high.y, b2.high.y)), 0));
    GTypedCurve2d cs = SampleComplex();
    ZKTCTCRangeBox2d(&line, &cs, &lo, &hi, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "complex strings have their own box";

    // The two flags give the fitted curve its parameter and knot arrays. Its points are (0, 1) and
    // (5, -1.5), from which the expected box follows.
    GTypedCurve2d fit = SampleFit(1, true, true);
    const GFitCurve2d& fr = Rec<GFitCurve2d>(fit);
    ZKFitCurveRangeBox2d(&fr, &b1, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(b1.low, P(0, -1.5), 0) && Near(b1.high, P(5, 1), 0)) << "the box of the points";

    // The fitted curve copied into storage of its shape, and refused without it.
    GTypedCurve2d into = SampleFit(1, true, true);
    GFitCurve2d& ir = Rec<GFitCurve2d>(into);
    // One point and the tolerance are spoiled first. Both curves come from the same sample, so
    // without this the equal values afterwards would prove nothing about the copy.
    ir.pPoints[1] = P(9, 9);
    ir.fitTol = 7;
    ZKFitCurveCopy2d(&fr, &ir, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(ir.pPoints[1], fr.pPoints[1], 0));
    // The values are copied into the target's own array. Both curves are freed at the end, and a
    // shared pointer would then be freed twice.
    EXPECT_NE(ir.pPoints, fr.pPoints);
    EXPECT_EQ(ir.fitTol, fr.fitTol);
    EXPECT_EQ(ir.pKnots[1], 0.5);
    // This target has the points but neither optional array, and the copy does not allocate what
    // is absent.
    GTypedCurve2d bare = SampleFit(0, false, false);
    ZKFitCurveCopy2d(&fr, &Rec<GFitCurve2d>(bare), &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "no parameter or knot array to copy into";
    for (GTypedCurve2d* t : {&line, &arc, &cs, &fit, &into, &bare})
        FreeTyped(t);
}

TEST_F(CurveServices, PointsOfTypedGeometry)
{
    GPoint2d pt{P(2.5, -1)};
    // The typed record is only a pointer and a type code. It refers to the point on the stack, so
    // there is nothing to free.
    GTypedGeometry2d g{&pt, GEOM_POINT2D};
    tagGPosition2d out{};
    long st = kDirty;
    ZKTypedGeomToPos2d(&g, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(out, P(2.5, -1), 0));
    GLine2d line{P(0, 0), U(1, 0), 0, 1};
    // The pointer is good, but the code says line, and the code decides how the record is read.
    GTypedGeometry2d notPoint{&line, GEOM_LINE2D};
    ZKTypedGeomToPos2d(&notPoint, &out, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKTypedGeomToPos2d(nullptr, &out, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST_F(CurveServices, ChainsShapedLikeTheirModelsAndCopiedIntoThem)
{
    GTypedCurve2d models[3] = {SampleLineString(), SampleBsp(true, false), SampleEllipse()};
    GComplexString2d shaped{};
    long st = kDirty;
    // Builds members with the types and array sizes of the models. The values come later, with the
    // copy.
    ZKComplexStringAllocFrmGTypedCurve2d(3, models, &shaped, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(shaped.numCurves, 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shaped.pCurves[i].type, models[i].type);
    EXPECT_EQ(Rec<GLineString2d>(shaped.pCurves[0]).numPoints, Rec<GLineString2d>(models[0]).numPoints);
    const GBspCurve2d& mb = Rec<GBspCurve2d>(models[1]);
    // This reference stays usable across the copy below because that copy writes into the existing
    // member records. It ends when the chain is freed.
    const GBspCurve2d& sb = Rec<GBspCurve2d>(shaped.pCurves[1]);
    EXPECT_EQ(sb.numPoles, mb.numPoles);
    EXPECT_EQ(sb.order, mb.order);
    EXPECT_NE(sb.pWeights, nullptr);

    // Copied into that storage: each member equal to its model, no array shared.
    GComplexString2d model{models, 3, FORM_OPEN, PLANAR};
    ZKGComplexStringCopyNoAlloc2d(&model, &shaped, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(shaped.form, FORM_OPEN);
    const GLineString2d& ls = Rec<GLineString2d>(shaped.pCurves[0]);
    EXPECT_NE(ls.pPoints, Rec<GLineString2d>(models[0]).pPoints);
    EXPECT_TRUE(Near(ls.pPoints[1], Rec<GLineString2d>(models[0]).pPoints[1], 0));
    EXPECT_TRUE(Near(sb.pPoles[2], mb.pPoles[2], 0));
    EXPECT_EQ(sb.pWeights[1], mb.pWeights[1]);
    EXPECT_EQ(Rec<GEllipse2d>(shaped.pCurves[2]).minorMajorRatio, Rec<GEllipse2d>(models[2]).minorMajorRatio);
    GComplexString2d empty{nullptr, 0, 0, 0};
    ZKGComplexStringCopyNoAlloc2d(&model, &empty, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "no member array to copy into";

    // Frees the chain with its members. The models can still be freed afterwards because no array
    // is shared between the two.
    ZKGComplexStringFreeMem2d(&shaped, &st);
    EXPECT_EQ(st, ZK_OK);
    for (GTypedCurve2d& m : models)
        FreeTyped(&m);
}

TEST_F(CurveServices, CircleOffsetTowardsAndAwayFromTheSide)
{
    const GEllipse2d circle{P(1, 1), V(2, 0), 1.0, 1};
    struct Case {
        tagGPosition2d side;
        double radius;
        const char* why;
    } cases[] = {
        {P(5, 1), 2.5, "side outside: grows"},
        {P(1.5, 1), 1.5, "side inside: shrinks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GEllipse2d out{};
        long st = kDirty;
        // The distance is given without a sign and the side point picks the direction. The circle
        // has radius 2: (5, 1) is 4 from the centre, so the result is 2 + 0.5, while (1.5, 1) is
        // 0.5 from it, which gives 2 - 0.5.
        ZKEllipseOffset2d(&circle, 0.5, &c.side, &out, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_TRUE(Near(out.center, circle.center, 0));
        EXPECT_NEAR(std::hypot(out.majorAxis.x, out.majorAxis.y), c.radius, 1e-12);
        EXPECT_EQ(out.minorMajorRatio, 1.0);
    }
    const GEllipse2d ellipse{P(1, 1), V(2, 0), 0.5, 1};
    GEllipse2d out{};
    long st = kDirty;
    const tagGPosition2d side = P(5, 1);
    ZKEllipseOffset2d(&ellipse, 0.5, &side, &out, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "only a circle offsets to a conic";
}

TEST_F(CurveServices, ReadableDumps)
{
    long st = kDirty;
    const GEllipse2d e{P(1, 2), V(3, 0), 0.5, 0};
    const std::string et = Dumped(ZKPrintEllipse2d, &e, &st);
    EXPECT_EQ(st, ZK_OK);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: text after the listed lines is allowed.
    EXPECT_EQ(et.rfind("*** GEllipse2d FORMAT ***\n"
                       "m_center = 1.000000000000000 2.000000000000000\n"
                       "m_majorAxis = 3.000000000000000 0.000000000000000\n"
                       "m_minorMajorRatio = 0.500000000000000\n"
                       "m_orientation = 0\n",
                       0),
              0u);

    GTypedCurve2d lst = SampleLineString();
    // Coordinates are printed with fifteen decimals, so a third is cut to 0.333333333333333 and
    // 1e-7 still shows up as 0.000000100000000.
    const std::string lt = Dumped(ZKPrintLineString2d, &Rec<GLineString2d>(lst), &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(lt.rfind("*** GLineString2d FORMAT ***\nnumPoints = 3\n"
                       "0.000000000000000 0.000000000000000\n"
                       "0.333333333333333 2.000000000000000\n"
                       "-4.000000000000000 0.000000100000000\n"
                       "form = 1\nscope = 1\n",
                       0),
              0u);

    // A chain's dump is made of its members' typed dumps.
    GTypedCurve2d cs = SampleComplex();
    const GComplexString2d& c = Rec<GComplexString2d>(cs);
    // The expected text is put together from the members' own dumps, numbered from 0, and compared
    // as a whole. A change in how a member prints therefore moves both sides, while a change in
    // the chain's framing fails here.
    std::string expect = "Number of curves = 2\n";
    for (std::uint32_t i = 0; i < c.numCurves; ++i)
        expect +=
            "\n --------- Curve " + std::to_string(i) + " -------\n" + Dumped(ZKPrintTypedCurve2d, &c.pCurves[i], &st);
    expect += "\n -----------------------------------------\nform = " + std::to_string(c.form) +
              "\nscope = " + std::to_string(c.scope) + "\n";
    EXPECT_EQ(Dumped(ZKPrintComplexString2d, &c, &st), expect);
    EXPECT_EQ(st, ZK_OK);

    // Called directly because the helper supplies a stream of its own.
    ZKPrintEllipse2d(nullptr, &e, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    // The cast gives the template a record type to deduce, which a bare nullptr cannot do.
    Dumped(ZKPrintComplexString2d, static_cast<const GComplexString2d*>(nullptr), &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    FreeTyped(&lst);
    FreeTyped(&cs);
}

}  // namespace
