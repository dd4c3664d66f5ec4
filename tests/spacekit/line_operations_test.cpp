// Operations on lines and line strings: reversal, extremes, validity, the line through a box,
// the order-2 B-splines with their chord-length knots, closure and form, transforms, planarity,
// the least-squares fits and the eigen decomposition.
#include "heap_fixture.h"
#include "spatial_test_support.h"

#include <cmath>

using namespace spacekit_test;

namespace {

// Calls the library's line and line string routines through their C-style interface and compares
// the results with values worked out by hand. Most tests walk a table of cases whose text is added
// to a failure message. A line's points are its root plus t times its direction, for t from start
// to end, so many checks compare end points instead of stored fields. Status variables mostly
// start at -1, so a routine that forgets to write its status cannot pass for success. Curves and
// strings that a routine allocates are handed back to the matching FreeMem call, and the failure
// runs compare the outstanding heap count before and after.
class LineOperations : public HeapCheckedTest {};

// Stores the arguments as given, without normalising or ordering them, so the validity table can
// build lines with a direction of length 2, a reversed range or a NaN.
GLine Line(tagGPosition root, tagGUnitVector dir, double start, double end)
{
    GLine l{};
    l.rootPoint = root;
    l.direction = dir;
    l.start = start;
    l.end = end;
    return l;
}

TEST_F(LineOperations, ReverseKeepsThePointsInTheOtherOrder)
{
    GLine l = Line(P(0, 0, 0), U(1, 0, 0), 2, 5);
    long st = -1;
    // Input and output are the same record, so the old start has to be read before the new one is
    // stored. Otherwise the new end would be derived from -5 and not from 2.
    ZKGLineReverse(&l, &l, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(l.direction, U(-1, 0, 0), 0.0));
    EXPECT_EQ(l.start, -5.0);
    EXPECT_EQ(l.end, -2.0);
    tagGPosition a{}, b{};
    ZKGetGLineEndPts(&l, &a, &b, &st);
    EXPECT_TRUE(Near(a, P(5, 0, 0), 1e-15));
    EXPECT_TRUE(Near(b, P(2, 0, 0), 1e-15));
}

// Extrema are the smallest and largest projections of the line onto a direction, measured from the
// given base point. For the second case the root x = 1 with range -1..3 gives 1 - 1 = 0 and 1 + 3
// = 4. Against the direction, z from 0 to 2 projects to 0 and -2, and the results must still come
// out in ascending order.
TEST_F(LineOperations, ExtremaValidityAndPlanarConversion)
{
    struct Case {
        GLine line;
        tagGUnitVector dir;
        unsigned char count;
        double lo, hi;
        const char* why;
    } cases[] = {
        {Line(P(0, 0, 0), U(1, 0, 0), 0, 3), U(0, 1, 0), 1, 0, 0, "perpendicular to the direction: one value"},
        {Line(P(1, 0, 0), U(1, 0, 0), -1, 3), U(1, 0, 0), 2, 0, 4, "along the direction"},
        {Line(P(0, 0, 0), U(0, 0, 1), 0, 2), U(0, 0, -1), 2, -2, 0, "against the direction"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        unsigned char count = 0;
        // No case expects 9, so a bound left unwritten shows up, including in the one-value case,
        // where both bounds must be set to the same number.
        double lo = 9, hi = 9;
        long st = -1;
        ZKLineExtrema(&c.line, P(0, 0, 0), c.dir, &count, &lo, &hi, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(count, c.count);
        EXPECT_NEAR(lo, c.lo, 1e-15);
        EXPECT_NEAR(hi, c.hi, 1e-15);
    }
    struct Valid {
        GLine line;
        int valid;
        const char* why;
    } valids[] = {
        {Line(P(0, 0, 0), U(1, 0, 0), 1, 1), 1, "start = end"},
        {Line(P(0, 0, 0), U(1, 0, 0), 2, 1), 0, "end before start"},
        {Line(P(0, 0, 0), tagGUnitVector{2, 0, 0}, 0, 1), 0, "a direction of length 2"},
        {Line(P(0, 0, 0), U(1, 0, 0), std::nan(""), 1), 0, "a start that is not a number"},
        {Line(P(0, 0, 0), tagGUnitVector{std::nan(""), 0, 0}, 0, 1), 0, "a direction that is not a number"},
        {Line(P(0, 0, 0), U(1, 0, 0), 0, HUGE_VAL), 0, "an end at infinity"},
        {Line(P(0, 0, 0), U(1, 0, 0), -1e30, 1e30), 1, "the unbounded line of +-1e30"},
    };
    for (const Valid& v : valids) {
        int valid = -1;
        long st = -1;
        ZKLineValid(&v.line, &valid, &st);
        // An invalid line is an answer and not an error: the status stays ZK_OK even for NaN
        // input, and a caller has to look at the flag.
        EXPECT_EQ(st, ZK_OK) << v.why;
        EXPECT_EQ(valid, v.valid) << v.why;
    }
    // The direction has length one in space, but only 0.6 of it remains once z is dropped. Keeping
    // that 0.6 preserves the parameters: at t = 1 the flat line reaches x = 1.6, right under the
    // end of the spatial line. Rescaling it to length one would move that point to x = 2.
    GLine oblique = Line(P(1, 2, 3), tagGUnitVector{0.6, 0, 0.8}, 0, 1);
    GLine2d flat{};
    long st = -1;
    ZKLine3dToLine2d(&oblique, &flat, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(flat.direction.x, 0.6);
    EXPECT_EQ(flat.direction.y, 0.0) << "not normalised again";
    GLine back{};
    // The way back cannot recover the height, so the root (1, 2, 3) returns as (1, 2, 0) and the
    // direction stays in the plane.
    ZKLine2dToLine3d(&flat, &back, &st);
    EXPECT_TRUE(Near(back.rootPoint, P(1, 2, 0), 0.0));
    EXPECT_EQ(back.direction.z, 0.0);
}

// The line covers x = 1 to x = 3, so scaling by 3 must give 3 and 9. Only the end points are
// compared, which leaves open how the result divides the scale between direction and range.
TEST_F(LineOperations, TransformRefusesASingularMatrix)
{
    GLine l = Line(P(1, 0, 0), U(1, 0, 0), 0, 2);
    const tagGTransf T = ScaleTransf(3.0);
    GLine out{};
    long st = -1;
    ZKLineTransform(&l, &T, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    tagGPosition a{}, b{};
    ZKGetGLineEndPts(&out, &a, &b, &st);
    EXPECT_TRUE(Near(a, P(3, 0, 0), 1e-12));
    EXPECT_TRUE(Near(b, P(9, 0, 0), 1e-12));
    tagGTransf flat = ScaleTransf(1.0);
    // A zero on the diagonal collapses z. This line runs along x and would keep its length, yet
    // the matrix is still refused: the check concerns the matrix and not the effect on one line.
    flat.matrix.m[2][2] = 0.0;
    ZKLineTransform(&l, &flat, &out, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

// The result spans the box's extent along the direction, with the line kept on the given point. It
// is not clipped sideways: (9, 9, 9) along z gives z from 0 to 1 at x = y = 9, well outside the
// box.
TEST_F(LineOperations, LineThroughARangeBox)
{
    const tagGBox box = BuildBox(P(0, 0, 0), P(4, 2, 1));
    struct Case {
        tagGPosition point;
        tagGUnitVector dir;
        tagGPosition first, last;
        const char* why;
    } cases[] = {
        {P(1, 1, 0.5), U(1, 0, 0), P(0, 1, 0.5), P(4, 1, 0.5), "along x: from face to face"},
        {P(1, 1, 0.5), U(-1, 0, 0), P(4, 1, 0.5), P(0, 1, 0.5), "against x: starts at the far face"},
        {P(9, 9, 9), U(0, 0, 1), P(9, 9, 0), P(9, 9, 1), "outside the box, along z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GLine out{};
        long st = -1;
        ZKLineThroughRangeBox(&c.point, &c.dir, &box, &out, &st);
        ASSERT_EQ(st, ZK_OK);
        // The parameter restarts at zero on the first face, whatever the position of the input
        // point along the line.
        EXPECT_EQ(out.start, 0.0);
        tagGPosition a{}, b{};
        ZKGetGLineEndPts(&out, &a, &b, &st);
        EXPECT_TRUE(Near(a, c.first, 1e-12));
        EXPECT_TRUE(Near(b, c.last, 1e-12));
    }
    const tagGBox dot = BuildBox(P(1, 2, 3), P(1, 2, 3));
    const tagGPosition p = P(0, 0, 0);
    const tagGUnitVector dir = U(0, 0, 1);
    GLine out{};
    long st = -1;
    // The box is the single point (1, 2, 3), so its extent along z is zero and would give a line
    // without length. The result runs from z = 2 to z = 4 instead, with its middle at z = 3, where
    // the box projects onto the line.
    ZKLineThroughRangeBox(&p, &dir, &dot, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(out.end - out.start, 2.0) << "a box of no size: the segment of length 2";
    tagGPosition mid{};
    ZKGPositionOnGLine(&out, 1.0, &mid, &st);
    EXPECT_TRUE(Near(mid, P(0, 0, 3), 1e-12)) << "centred on the projected point";
}

// An order 2 curve with two poles has 2 + 2 = 4 knots. Since the third is 1, the knots are
// normalised to 0..1 and do not carry the line's own range, which is 0..2 for the first case. The
// same layout is expected when start equals end; there only the scope differs.
TEST_F(LineOperations, LineToBSplineGivesItsScopeAndBalancesItsArrays)
{
    struct Case {
        GLine line;
        unsigned char scope;
        const char* why;
    } cases[] = {
        {Line(P(0, 0, 0), U(1, 1, 0), 0, 2), COLLINEAR, "a segment"},
        {Line(P(0, 0, 0), U(1, 0, 0), 1, 1), DEGENERATE, "start = end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GBspCurve b{};
        long st = -1;
        ZKGLineToGBspCurve(&c.line, &b, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(b.scope, c.scope);
        EXPECT_EQ(b.order, 2);
        EXPECT_EQ(b.numKnots, 4u);
        EXPECT_EQ(b.pKnots[2], 1.0);
        // The length field holds -1 here and not a measured length, so it cannot be read as one
        // after the conversion.
        EXPECT_EQ(b.length, -1.0);
        ZKGBspCurveFreeMem(&b, &st);
    }
    const GLine l = Line(P(0, 0, 0), U(1, 0, 0), 0, 1);
    // The conversion is run with allocations made to fail. On ZK_NO_MEMORY the body frees nothing,
    // so an unchanged outstanding count shows that the routine itself released whatever it had
    // already taken.
    const long calls = ForEachAllocationFailure(
        [&] {
            GBspCurve b{};
            long st = -1;
            ZKGLineToGBspCurve(&l, &b, &st);
            if (st == ZK_OK)
                ZKGBspCurveFreeMem(&b, &st);
            else
                EXPECT_EQ(st, ZK_NO_MEMORY);
        },
        [](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
    // Adding or dropping an allocation in the conversion changes this count, so the number has to
    // be updated together with the routine.
    EXPECT_EQ(calls, 2);
}

TEST_F(LineOperations, FenceTestOfAPlanarLine)
{
    LocalLineString square({P(0, 0, 5), P(4, 0, 5), P(4, 4, 5), P(0, 4, 5), P(0, 0, 5)});
    // The range ends at the distance between the two points, because with a direction of length
    // one that parameter lands exactly on the second point.
    auto line2d = [](double x0, double y0, double x1, double y1) {
        GLine2d l{};
        l.rootPoint = BuildPosition2d(x0, y0);
        const double len = std::hypot(x1 - x0, y1 - y0);
        l.direction = BuildUnitVector2d(x1 - x0, y1 - y0);
        l.start = 0;
        l.end = len;
        return l;
    };
    struct Case {
        GLine2d line;
        int relation;
        const char* why;
    } cases[] = {
        {line2d(1, 1, 3, 2), BS_RELATION_INSIDE, "inside the fence (its z ignored)"},
        {line2d(1, 1, 6, 1), BS_RELATION_OVERLAP, "across a side"},
        {line2d(5, 5, 6, 7), BS_RELATION_OUTSIDE, "outside"},
    };
    // The fence is the square 0..4 in x and y, lying at z = 5. The second line leaves it at x = 4
    // on its way to x = 6 and so overlaps, while the third starts beyond the corner (4, 4) and
    // moves away.
    for (const Case& c : cases) {
        int relation = -1;
        long st = -1;
        ZKLine2dInLineStringFence(&c.line, &square.record, &relation, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        EXPECT_EQ(relation, c.relation) << c.why;
    }
}

// ---- line strings ---------------------------------------------------------------------------

TEST_F(LineOperations, ChordLengthKnotsOfALineString)
{
    LocalLineString repeated({P(0, 0, 0), P(1, 0, 0), P(1, 0, 0), P(3, 0, 0)});
    GBspCurve b{};
    long st = -1;
    // The segments measure 1, 0 and 2. The zero step is replaced by half of the following one, 2 /
    // 2 = 1, so the points sit at 0, 1, 2 and 4 and the total is 4 although the polyline is only 3
    // long. Dividing by 4 gives 0, 0.25, 0.5 and 1.
    ZKGLineStringToGBspCurve(&repeated.record, &b, &st);
    ASSERT_EQ(st, ZK_OK);
    // 0, 0, 1, 2, 4, 4: the repeated point takes half the next segment; then normalised.
    const double want[] = {0, 0, 1, 2, 4, 4};
    // Four poles plus order 2 give six knots; the first and last values are doubled so that the
    // curve starts and ends on its end points.
    ASSERT_EQ(b.numKnots, 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(b.pKnots[i], want[i] / 4.0, 1e-15) << i;
    EXPECT_EQ(b.numPoles, 4u);
    EXPECT_EQ(b.order, 2);
    EXPECT_EQ(b.length, -1.0);
    ZKGBspCurveFreeMem(&b, &st);

    struct Bad {
        std::vector<tagGPosition> points;
        const char* why;
    } bad[] = {
        {{P(0, 0, 0), P(1, 0, 0), P(1, 0, 0)}, "a short last segment"},
        {{P(0, 0, 0), P(0, 0, 0), P(0, 0, 0), P(1, 0, 0)}, "two short segments in a row"},
    };
    // The replacement step needs a following segment with real length. A short last segment has
    // none, and the first of two short ones would take half of another short one. Both are
    // refused, with no arrays left for the caller to free.
    for (const Bad& c : bad) {
        LocalLineString ls(c.points);
        GBspCurve out{};
        ZKGLineStringToGBspCurve(&ls.record, &out, &st);
        EXPECT_EQ(st, ZK_INVALID_ARG) << c.why;
        EXPECT_EQ(out.pPoles, nullptr) << c.why;
        EXPECT_EQ(out.pKnots, nullptr) << c.why;
    }
}

// The closure query also writes the form into the record. In the tangent case the last leg, from
// (-1, 0, 0) to the origin, and the first leg both run along +x; in the square the last leg runs
// along -y, so it is merely closed. Equal end points alone are not enough, since a string of two
// coincident points counts as open.
TEST_F(LineOperations, ClosureAndFormOfLineStrings)
{
    struct Case {
        std::vector<tagGPosition> points;
        int closed;
        unsigned char form;
        const char* why;
    } cases[] = {
        {{P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), P(0, 0, 0)}, 1, FORM_CLOSED, "a closed square"},
        {{P(0, 0, 0), P(1, 0, 0), P(2, 0, 0), P(2, 1, 0), P(-1, 1, 0), P(-1, 0, 0), P(0, 0, 0)},
         1,
         FORM_CLOSED_WITH_TANGENT,
         "last and first legs run the same way"},
        {{P(1, 1, 1), P(1, 1, 1)}, 0, FORM_OPEN, "two coincident points are open"},
        {{P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)}, 0, FORM_OPEN, "open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LocalLineString ls(c.points);
        // No case expects 99, so the form has to be rewritten by the call, for open strings as
        // well.
        ls.record.form = 99;
        int closed = -1;
        long st = -1;
        ZKLineStringIsClosed(&ls.record, &closed, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(ls.record.form, c.form);
    }
}

TEST_F(LineOperations, ReverseOntoItselfAndExtrema)
{
    LocalLineString ls({P(0, 0, 0), P(1, 0, 0), P(1, 2, 0)});
    ls.record.form = FORM_OPEN;
    ls.record.scope = PLANAR;
    long st = -1;
    // Source and target share one point array, so the points have to be exchanged in pairs;
    // copying front to back would overwrite points not yet read. Form and scope do not depend on
    // the order and must survive.
    ZKGLineStringReverse(&ls.record, &ls.record, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(ls.points[0], P(1, 2, 0), 0.0));
    EXPECT_TRUE(Near(ls.points[2], P(0, 0, 0), 0.0));
    EXPECT_EQ(ls.record.numPoints, 3u);
    EXPECT_EQ(ls.record.form, FORM_OPEN);
    EXPECT_EQ(ls.record.scope, PLANAR);
    unsigned char count = 0;
    double lo = 0, hi = 0;
    ZKLineStringExtrema(&ls.record, P(0, 0, 0), U(0, 1, 0), &count, &lo, &hi, &st);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 2.0);
    // One point has a single projection, so the count is 1, as for a line perpendicular to the
    // direction.
    LocalLineString one({P(3, 3, 3)});
    ZKLineStringExtrema(&one.record, P(0, 0, 0), U(1, 0, 0), &count, &lo, &hi, &st);
    EXPECT_EQ(count, 1) << "a single point";
    double length = 0;
    ZKLineStringGetLength(&ls.record, &length, &st);
    EXPECT_DOUBLE_EQ(length, 3.0);
}

// A stored code must agree with what the points give, and a looser truth is not accepted:
// collinear points also lie in a plane, but storing them as planar is invalid. Unknown codes
// switch the comparison off, though fewer than two points still fail.
TEST_F(LineOperations, ValidityComparesStoredCodesWithThePoints)
{
    struct Case {
        std::vector<tagGPosition> points;
        unsigned char form, scope;
        int valid;
        const char* why;
    } cases[] = {
        {{P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)}, FORM_UNKNOWN, UNKNOWN, 1, "unknown codes accept any points"},
        {{P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)}, FORM_CLOSED, UNKNOWN, 0, "closed form for an open polyline"},
        {{P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)}, FORM_OPEN, PLANAR, 1, "open and planar"},
        {{P(0, 0, 0), P(1, 0, 0), P(2, 0, 0)}, FORM_OPEN, PLANAR, 0, "collinear stored as planar"},
        {{P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 0, 0)}, FORM_CLOSED, PLANAR, 1, "a closed triangle"},
        {{P(0, 0, 0)}, FORM_OPEN, UNKNOWN, 0, "one point"},
        {{P(0, 0, 0), P(1, 0, 0)}, 7, UNKNOWN, 0, "a form past its table"},
    };
    for (const Case& c : cases) {
        LocalLineString ls(c.points);
        ls.record.form = c.form;
        ls.record.scope = c.scope;
        int valid = -1;
        long st = -1;
        ZKLineStringValid(&ls.record, &valid, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        EXPECT_EQ(valid, c.valid) << c.why;
    }
}

TEST_F(LineOperations, TransformAllocatesAndRecomputesCodes)
{
    LocalLineString square({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), P(0, 0, 0)});
    const tagGTransf T = TranslateTransf(V(0, 0, 2));
    const long calls = ForEachAllocationFailure(
        [&] {
            GLineString out{};
            long st = -1;
            ZKLineStringTransform(&square.record, &T, &out, &st);
            if (st == ZK_OK) {
                EXPECT_TRUE(Near(out.pPoints[2], P(1, 1, 2), 1e-15));
                EXPECT_EQ(out.form, FORM_CLOSED);
                EXPECT_EQ(out.scope, PLANAR);
            } else {
                EXPECT_EQ(st, ZK_NO_MEMORY);
            }
            // Freeing happens on both paths, so after a failed transform the record must still be
            // one that the free routine accepts.
            ZKGLineStringFreeMem(&out, &st);
        },
        [](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
    EXPECT_GE(calls, 1);
    int kind = 0;
    tagGUnitVector n{};
    long st = -1;
    // The plane z = 0 has two unit normals, so only the size of the z component is checked.
    ZKLineStringTstPlan(&square.record, &kind, &n, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(kind, 3) << "planar in the library's numbering";
    EXPECT_NEAR(std::fabs(n.z), 1.0, 1e-12);
}

TEST_F(LineOperations, LeastSquaresFitAndEigenDecomposition)
{
    const tagGPosition line[] = {P(0, 0, 0), P(1, 1, 1), P(2, 2, 2), P(3, 3, 3)};
    int kind = 0;
    tagGPosition point{};
    tagGVector dir{};
    long st = -1;
    ZKLsqPtLnPl(4, line, &kind, &point, &dir, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(kind, 2);
    // The fitted direction is (1, 1, 1) / sqrt(3) in either sense. The absolute value of the
    // product removes the sign and gives (1 / sqrt(3))^3, about 0.19245.
    EXPECT_NEAR(std::fabs(dir.x * dir.y * dir.z), std::pow(1.0 / std::sqrt(3.0), 3), 1e-12);

    const double m[3][3] = {{2, 1, 0}, {1, 2, 0}, {0, 0, 5}};
    int count = 0;
    double values[3];
    tagGVector vectors[3];
    // The upper 2x2 block has eigenvalues 2 - 1 = 1 and 2 + 1 = 3, and the lone diagonal entry
    // gives 5. They are expected in ascending order, with each vector at the index of its value.
    ZKMatrixEigValVec(m, &count, values, vectors, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(count, 3);
    EXPECT_NEAR(values[0], 1.0, 1e-12);
    EXPECT_NEAR(values[1], 3.0, 1e-12);
    EXPECT_NEAR(values[2], 5.0, 1e-12);
    // Eigenvectors are fixed only up to sign and scale, so the defining equation is tested and not
    // particular components.
    for (int k = 0; k < 3; ++k) {
        // A v = lambda v.
        const tagGVector& v = vectors[k];
        const double Av[3] = {2 * v.x + v.y, v.x + 2 * v.y, 5 * v.z};
        EXPECT_NEAR(Av[0], values[k] * v.x, 1e-12);
        EXPECT_NEAR(Av[1], values[k] * v.y, 1e-12);
        EXPECT_NEAR(Av[2], values[k] * v.z, 1e-12);
    }
    // Entry (0, 1) is 2 while entry (1, 0) is 0. The refusal comes back as ZK_LIBRARY_ERROR and
    // not as ZK_INVALID_ARG, which matters to callers that tell the two apart.
    const double skew[3][3] = {{1, 2, 0}, {0, 1, 0}, {0, 0, 1}};
    ZKMatrixEigValVec(skew, &count, values, vectors, &st);
    EXPECT_EQ(st, ZK_LIBRARY_ERROR) << "not symmetric";
}

}  // namespace
