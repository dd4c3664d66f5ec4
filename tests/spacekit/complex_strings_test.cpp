// Spatial complex strings and boundaries: classification, orientation, measures, parameters,
// transforms, flattening, reversal, chaining and validity.  Checked by meaning: a parameter read
// back from a point gives the point again, a moved string is the image of the old one, a
// reversed string runs over the same points the other way.
#include "heap_fixture.h"
#include "spatial_test_support.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace spacekit_test;

namespace {

// Exercises the ZK complex string and boundary routines on small shapes whose points, tangents and
// normals can be worked out by hand. The Add helpers append one member at a time to a heap array
// through Grow. String releases what a test has built when it goes out of scope, and PointAt turns
// a string parameter into a point for comparison. Most tests build a source, call one routine into
// a second string, check the status and then compare points. The last tests repeat calls under
// failing allocations, where the count of outstanding heap blocks has to return to its earlier
// value.
class ComplexStrings : public HeapCheckedTest {};

// A heap string owned by the test, released with its FreeMem.
struct String {
    // Starts zeroed, so numCurves is 0 and pCurves is null; Grow relies on this for the first
    // member, when its copy loop has nothing to do.
    GComplexString cs{};
    std::vector<std::function<void(GTypedCurve&)>> makers;
    ~String()
    {
        // The status is received but not looked at. The destructor also runs when an ASSERT leaves
        // the test early, so members are released on that path too.
        long st = ZK_OK;
        ZKGComplexStringFreeMem(&cs, &st);
    }
};

// Makes room for one more member and returns its cleared slot. The array is replaced on each call,
// so the returned pointer holds only until the next Grow on the same string; callers fill the slot
// before adding anything else.
GTypedCurve* Grow(GComplexString& cs)
{
    GTypedCurve* bigger =
        static_cast<GTypedCurve*>(ZKAlloc(static_cast<long>(sizeof(GTypedCurve) * (cs.numCurves + 1))));
    // Copies just the descriptors: the records behind pRecord keep their addresses and pass to the
    // new array.
    for (std::uint32_t i = 0; i < cs.numCurves; ++i)
        bigger[i] = cs.pCurves[i];
    // Frees the old array but not the records, which the new array now points to. Going through
    // ZKFreeMem's deep release here would destroy members still in use.
    ZKFree(cs.pCurves);
    cs.pCurves = bigger;
    // Takes the slot at the old count and then raises the count: with two members the new one sits
    // at index 2 and numCurves becomes 3.
    GTypedCurve* m = &cs.pCurves[cs.numCurves++];
    *m = GTypedCurve{};
    return m;
}

// Appends a line from a to b. Passing the same point twice yields a degenerate member, which the
// parameter and extrema tests use on purpose. Nothing checks that a meets the end of the previous
// member, so gaps can be built as well.
void AddLine(GComplexString& cs, tagGPosition a, tagGPosition b)
{
    GTypedCurve* m = Grow(cs);
    long st = ZK_OK;
    ZKGTypedCurveAllocMem(GEOM_LINE, 0, 0, 0, m, &st);
    ZKGLineBy2Pts(&a, &b, static_cast<GLine*>(m->pRecord), &st);
}

// Appends an arc by allocating its record and assigning the whole struct, so the caller's arc may
// be a temporary.
void AddArc(GComplexString& cs, const GArc& arc)
{
    GTypedCurve* m = Grow(cs);
    long st = ZK_OK;
    ZKGTypedCurveAllocMem(GEOM_ARC, 0, 0, 0, m, &st);
    *static_cast<GArc*>(m->pRecord) = arc;
}

void AddEllipse(GComplexString& cs, const GEllipse& e)
{
    GTypedCurve* m = Grow(cs);
    long st = ZK_OK;
    ZKGTypedCurveAllocMem(GEOM_ELLIPSE, 0, 0, 0, m, &st);
    *static_cast<GEllipse*>(m->pRecord) = e;
}

// Appends a line string. The point count goes into the allocation call, because the copy below
// needs pPoints to have room for every point already.
void AddLineString(GComplexString& cs, const std::vector<tagGPosition>& pts)
{
    GTypedCurve* m = Grow(cs);
    long st = ZK_OK;
    ZKGTypedCurveAllocMem(GEOM_LINESTRING, pts.size(), 0, 0, m, &st);
    GLineString& ls = *static_cast<GLineString*>(m->pRecord);
    std::copy(pts.begin(), pts.end(), ls.pPoints);
    // Stored as open whatever the points are; the lists passed in here all end away from their
    // first point.
    ls.form = FORM_OPEN;
    ls.scope = UNKNOWN;
}

// Appends a B-spline of the given order. A full knot vector has poles plus order entries, such as
// 5 + 4 = 9 or 4 + 4 = 8; an empty one is handed on as a null pointer, leaving the knots to the
// library.
void AddBsp(GComplexString& cs, const std::vector<tagGPosition>& poles, const std::vector<double>& knots,
            unsigned char order)
{
    GTypedCurve* m = Grow(cs);
    m->pRecord = ZKAlloc(ZK_CURVE_BLOCK_SIZE);
    // The type is set by hand because this record comes straight from ZKAlloc and not from
    // ZKGTypedCurveAllocMem.
    m->type = GEOM_BSPCURVE;
    long st = ZK_OK;
    ZKCreateGBspCurve(poles.data(), nullptr, knots.empty() ? nullptr : knots.data(), poles.size(), nullptr, order, 0,
                      static_cast<GBspCurve*>(m->pRecord), &st);
    // An ASSERT leaves only this helper, not the test that called it, so a failure is recorded
    // while the caller goes on.
    ASSERT_EQ(st, ZK_OK);
}

// Appends the unit square in the plane z = 0 as four lines, counter-clockwise seen from +z, each
// starting where the one before ends. Form and scope are left as they were, for the caller to
// classify or set.
void Square(GComplexString& cs)
{
    AddLine(cs, P(0, 0, 0), P(1, 0, 0));
    AddLine(cs, P(1, 0, 0), P(1, 1, 0));
    AddLine(cs, P(1, 1, 0), P(0, 1, 0));
    AddLine(cs, P(0, 1, 0), P(0, 0, 0));
}

// Evaluates the string at t, where each member takes up one unit: 1.5 is halfway along the second
// member. The function returns a value, so it can only use EXPECT; after a failed call the point
// handed back has no meaning.
tagGPosition PointAt(const GComplexString& cs, double t)
{
    tagGPosition p{};
    tagGUnitVector tan{};
    long st = -1;
    ZKGComplexStringPtTan(&cs, t, &p, &tan, &st);
    EXPECT_EQ(st, ZK_OK) << "t = " << t;
    return p;
}

TEST_F(ComplexStrings, FormScopeAndOrientationOfASquare)
{
    String s;
    Square(s.cs);
    // Starts at -1 instead of ZK_OK, so a routine that leaves the status unwritten does not pass
    // for a success.
    long st = -1;
    ZKGComplexStringSetForm(&s.cs, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(s.cs.form, FORM_CLOSED);
    ZKGComplexStringSetScope(&s.cs, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(s.cs.scope, PLANAR);
    unsigned char scope = 0;
    tagGUnitVector n{};
    ZKComplexStringCheckScope(&s.cs, &scope, &n, &st);
    // The scope check may give the plane's normal with either sign, hence the absolute value; the
    // orientation normal below is the one whose sign follows the running direction.
    EXPECT_NEAR(std::fabs(n.z), 1.0, 1e-12);
    ZKComplexStringOrientNorm(&s.cs, &n, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(n, U(0, 0, 1), 1e-12)) << "counter-clockwise about +z";
    struct Case {
        tagGUnitVector dir;
        long reversed;
        const char* why;
    } cases[] = {
        {U(0, 0, 1), 0, "already along the direction"},
        {U(0, 0.3, 1), 0, "a direction on the normal's side, not equal to it"},
        {U(0.2, 0, -1), 1, "a direction against the normal"},
    };
    // The square's normal is (0, 0, 1). Against the third direction the dot product is negative,
    // so the string has to be reversed; its normal is then (0, 0, -1) and the product turns
    // positive.
    for (const Case& k : cases) {
        String o;
        long reversed = -1;
        ZKComplexStringOrient(&s.cs, &k.dir, &o.cs, &reversed, &st);
        EXPECT_EQ(st, ZK_OK) << k.why;
        EXPECT_EQ(reversed, k.reversed) << k.why;
        tagGUnitVector m{};
        ZKComplexStringOrientNorm(&o.cs, &m, &st);
        EXPECT_GT(m.x * k.dir.x + m.y * k.dir.y + m.z * k.dir.z, 0.0) << k.why;
    }
    // An open string has no orientation normal.
    String open;
    AddLine(open.cs, P(0, 0, 0), P(1, 0, 0));
    AddLine(open.cs, P(1, 0, 0), P(1, 1, 0));
    ZKComplexStringOrientNorm(&open.cs, &n, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST_F(ComplexStrings, ClosedWithTangentWhenTheEndRunsOnIntoTheStart)
{
    String circle, d;
    AddArc(circle.cs, MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 0.0, kPi));
    // The second half ends at (1, 0, 0) running along +y, just as the first half starts, so the
    // joint is smooth.
    AddArc(circle.cs, MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, kPi, 2 * kPi));
    AddArc(d.cs, MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 0.0, kPi));
    // The line comes back to (1, 0, 0) along +x while the arc leaves along +y, which makes the
    // string closed but not with tangent. All the member end points lie on the x axis, so they
    // alone cannot yield the normal asked for below.
    AddLine(d.cs, P(-1, 0, 0), P(1, 0, 0));
    long st = -1;
    ZKGComplexStringSetForm(&circle.cs, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(circle.cs.form, FORM_CLOSED_WITH_TANGENT);
    ZKGComplexStringSetForm(&d.cs, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(d.cs.form, FORM_CLOSED);
    tagGUnitVector n{};
    ZKComplexStringOrientNorm(&d.cs, &n, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(n, U(0, 0, 1), 1e-12));
}

TEST_F(ComplexStrings, PointAndTangentAtStringParameters)
{
    String s;
    AddLine(s.cs, P(0, 0, 0), P(2, 0, 0));
    AddLine(s.cs, P(2, 0, 0), P(2, 4, 0));
    // The parameter cases are scaled by the library's own distance tolerance, so they stay on the
    // intended side of the limit if that value changes.
    const double tol = GetDistanceTolerance();
    struct Case {
        double t;
        long status;
        // Compared only when the status is ZK_OK; in the refused cases it is a filler.
        tagGPosition p;
        const char* why;
    } cases[] = {
        {1.0, ZK_OK, P(2, 0, 0), "a joint belongs to the member ending there"},
        {1.5, ZK_OK, P(2, 2, 0), "the middle of the second member"},
        {0.0, ZK_OK, P(0, 0, 0), "the start"},
        {2.0, ZK_OK, P(2, 4, 0), "the end"},
        {-tol / 2, ZK_OK, P(0, 0, 0), "just before the start, within the tolerance"},
        {-2 * tol, ZK_INVALID_ARG, P(0, 0, 0), "before the start"},
        {2.0 + 2 * tol, ZK_INVALID_ARG, P(0, 0, 0), "after the end"},
    };
    for (const Case& k : cases) {
        tagGPosition p{};
        tagGUnitVector tan{};
        long st = -1;
        ZKGComplexStringPtTan(&s.cs, k.t, &p, &tan, &st);
        EXPECT_EQ(st, k.status) << k.why;
        if (k.status == ZK_OK) {
            EXPECT_TRUE(Near(p, k.p, 1e-6)) << k.why;
        }
    }
    tagGPosition p{};
    tagGUnitVector tan{};
    long st = -1;
    // Both members share the point (2, 0, 0), so only the tangent tells which one was evaluated:
    // (1, 0, 0) for the first, (0, 1, 0) for the second.
    ZKGComplexStringPtTan(&s.cs, 1.0, &p, &tan, &st);
    EXPECT_TRUE(Near(tan, U(1, 0, 0), 1e-12)) << "the tangent of the first member at its end";
}

TEST_F(ComplexStrings, MembersMapTheirValidRanges)
{
    // An ellipse over [0, 2pi] and an unclamped B-spline over its valid range [0.3, 0.5].
    String e, b;
    // Half axes 2 and 2 * 0.5 = 1: parameter 0.25 is the angle pi/2 at (0, 1, 0), and 0.5 is pi at
    // (-2, 0, 0).
    AddEllipse(e.cs, MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 0.5));
    EXPECT_TRUE(Near(PointAt(e.cs, 0.25), P(0, 1, 0), 1e-12)) << "a quarter of the string is a quarter turn";
    EXPECT_TRUE(Near(PointAt(e.cs, 0.5), P(-2, 0, 0), 1e-12));
    const std::vector<tagGPosition> poles = {P(0, 0, 0), P(1, 2, 0), P(2, 2, 1), P(3, 0, 1), P(4, 1, 0)};
    // With order 4 and five poles the valid range runs from knot index 3 to knot index 5, that is
    // 0.3 to 0.5, although the knots span 0 to 0.8. Mapping over the whole span would miss the end
    // points compared below.
    AddBsp(b.cs, poles, {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8}, 4);
    const GBspCurve& curve = *static_cast<GBspCurve*>(b.cs.pCurves[0].pRecord);
    tagGPosition s{}, end{};
    long st = -1;
    ZKGetGBspCurveEndPts(&curve, &s, &end, &st);
    EXPECT_TRUE(Near(PointAt(b.cs, 0.0), s, 1e-12));
    EXPECT_TRUE(Near(PointAt(b.cs, 1.0), end, 1e-12));
    tagGPosition mid{};
    // Halfway through the string is 0.3 + 0.5 * (0.5 - 0.3) = 0.4 on the curve itself.
    ZKBspCurveGetPositionFromParameter(&curve, 0.4, &mid, &st);
    EXPECT_TRUE(Near(PointAt(b.cs, 0.5), mid, 1e-12));
}

TEST_F(ComplexStrings, ParameterOfAPositionIsTheInverseOfThePointAtIt)
{
    struct Case {
        std::function<void(GComplexString&)> build;
        const char* why;
    } cases[] = {
        {[](GComplexString& cs) {
             AddLine(cs, P(0, 0, 0), P(1, 0, 0));
             // Angle 0 points along -y from (1, 1, 0), so the arc starts at (1, 0, 0) and a
             // quarter turn later reaches (2, 1, 0), where the line string begins.
             AddArc(cs, MakeArc(P(1, 1, 0), U(0, 0, 1), V(0, -1, 0), 1.0, 0.0, kPi / 2));
             AddLineString(cs, {P(2, 1, 0), P(2, 3, 0), P(5, 3, 1)});
         },
         "members of unequal length and kind"},
        {[](GComplexString& cs) {
             AddLine(cs, P(0, 0, 0), P(3, 0, 0));
             AddLine(cs, P(3, 0, 0), P(3, 0, 0));
             AddLine(cs, P(3, 0, 0), P(3, 2, 0));
         },
         "a degenerate member in the middle"},
        {[](GComplexString& cs) {
             AddBsp(cs, {P(0, 0, 0), P(1, 2, 0), P(2, 2, 1), P(3, 0, 1)}, {0, 0, 0, 0, 5, 5, 5, 5}, 4);
             AddLine(cs, P(3, 0, 1), P(3, -2, 1));
         },
         "a B-spline over [0, 5] and a line"},
        {[](GComplexString& cs) {
             // At t = 0.1 the angle is -1 + 0.1 * 2 = -0.8. An angle recovered in [0, 2pi) would
             // be about 5.48, which has to be brought back into the member's own range.
             AddArc(cs, MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, -1.0, 1.0));
             // At t = 1.25 the angle is 7.25, while the same direction within one turn is about
             // 0.97; the inverse has to add the full turn again.
             AddArc(cs, MakeArc(P(2 * std::cos(1.0), 2 * std::sin(1.0), 0), U(0, 0, 1),
                                V(-std::cos(1.0), -std::sin(1.0), 0), 1.0, 7.0, 8.0));
         },
         "arcs whose angles lie below 0 and beyond 2pi"},
        {[](GComplexString& cs) { AddArc(cs, MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 5.5, 0.5)); },
         "an arc across angle 0"},
    };
    for (const Case& k : cases) {
        String s;
        k.build(s.cs);
        // None of the samples is a whole number, since at a joint the end of one member and the
        // start of the next give the same point and the parameter would not be unique.
        for (double t : {0.1, 0.5, 0.9, 1.25, 1.75, 2.5, 2.9}) {
            // Strings of one or two members skip the samples beyond their last parameter.
            if (t > s.cs.numCurves)
                continue;
            const tagGPosition p = PointAt(s.cs, t);
            double back = -1.0;
            long st = -1;
            ZKGetGComplexStringParFromGPosition(&s.cs, &p, &back, &st);
            ASSERT_EQ(st, ZK_OK) << k.why;
            // The point has to come back in all cases; the parameter itself is compared only where
            // it is unique.
            EXPECT_TRUE(Near(PointAt(s.cs, back), p, 1e-8)) << k.why << ", t = " << t;
            // On a degenerate member every parameter names the same point.
            if (std::string(k.why).find("degenerate") == std::string::npos || t < 1.0 || t > 2.0) {
                EXPECT_NEAR(back, t, 1e-8) << k.why;
            }
        }
    }
}

TEST_F(ComplexStrings, ExtremaAndRangeBox)
{
    String sq, dot;
    Square(sq.cs);
    AddLine(dot.cs, P(2, 3, 4), P(2, 3, 4));
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0};
    unsigned char kind = 0;
    double lo = 0, hi = 0;
    long st = -1;
    // Measures the extent along direction x from origin o. The square reaches from 0 to 1, and
    // kind 2 reports two separate extremes.
    ZKComplexStringExtrema(&sq.cs, o, x, &kind, &lo, &hi, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(kind, 2);
    EXPECT_DOUBLE_EQ(lo, 0.0);
    EXPECT_DOUBLE_EQ(hi, 1.0);
    // Both ends of this line are (2, 3, 4), so its extent along x shrinks to the single value 2.
    // Only lo is compared for kind 1.
    ZKComplexStringExtrema(&dot.cs, o, x, &kind, &lo, &hi, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(kind, 1) << "a single point-like member";
    EXPECT_DOUBLE_EQ(lo, 2.0);
    tagGBox box{};
    ZKComplexStringRangeBox(&sq.cs, &box, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(box.low, P(0, 0, 0), 0.0));
    EXPECT_TRUE(Near(box.high, P(1, 1, 0), 0.0));
    GComplexString empty{};
    ZKComplexStringRangeBox(&empty, &box, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST_F(ComplexStrings, TransformMovesEveryMember)
{
    String s;
    AddLine(s.cs, P(0, 0, 0), P(1, 0, 0));
    AddArc(s.cs, MakeArc(P(1, 1, 0), U(0, 0, 1), V(0, -1, 0), 1.0, 0.0, kPi / 2));
    AddLineString(s.cs, {P(2, 1, 0), P(2, 3, 0), P(0, 0, 0)});
    // Cycles the axes, scales by 2 and then shifts: (x, y, z) goes to (2y + 1, 2z + 2, 2x + 3), so
    // (1, 0, 0) lands on (1, 2, 5).
    const tagGTransf T = BuildTransf(BuildMatrix(V(0, 0, 1), V(1, 0, 0), V(0, 1, 0), 0), V(1, 2, 3), 2.0, 1, 0, 0);
    String moved;
    long st = -1;
    ZKComplexStringTransform(&s.cs, &T, 0, &moved.cs, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(moved.cs.numCurves, 3u);
    // A transform leaves string parameters alone, so the same t has to name the moved image of
    // each point.
    for (double t : {0.0, 0.4, 1.3, 1.9, 2.5, 3.0}) {
        tagGPosition p = PointAt(s.cs, t);
        p *= T;
        EXPECT_TRUE(Near(PointAt(moved.cs, t), p, 1e-9)) << "t = " << t;
    }
    // The test stored neither form nor scope in s. Its last member returns to the origin and all
    // points lie in z = 0, so the moved string has to come out closed and planar.
    EXPECT_EQ(moved.cs.form, FORM_CLOSED);
    EXPECT_EQ(moved.cs.scope, PLANAR);
    // Without allocation into the moved string: back to where it was.
    const tagGTransf inverse =
        BuildTransf(BuildMatrix(V(0, 1, 0), V(0, 0, 1), V(1, 0, 0), 0), V(-1.5, -0.5, -1), 0.5, 1, 0, 0);
    // Source and destination are the same string, whose members already have the right kinds and
    // sizes. The inverse takes (1, 2, 5) to (0.5 * 5 - 1.5, 0.5 * 1 - 0.5, 0.5 * 2 - 1) = (1, 0,
    // 0).
    ZKComplexStringTransformNoAlloc(&moved.cs, &inverse, &moved.cs, &st);
    ASSERT_EQ(st, ZK_OK);
    for (double t : {0.0, 1.5, 2.5})
        EXPECT_TRUE(Near(PointAt(moved.cs, t), PointAt(s.cs, t), 1e-9));
    // The zero second axis collapses y, which makes the determinant 0.
    const tagGTransf flat = BuildTransf(BuildMatrix(V(1, 0, 0), V(0, 0, 0), V(0, 0, 1), 0), V(0, 0, 0), 1.0, 0, 0, 0);
    String none;
    ZKComplexStringTransform(&s.cs, &flat, 0, &none.cs, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "singular matrix";
}

TEST_F(ComplexStrings, FlatteningPutsNestedMembersInTheirPlace)
{
    String inner, outer, flat;
    AddLine(inner.cs, P(1, 0, 0), P(2, 0, 0));
    AddLine(inner.cs, P(2, 0, 0), P(3, 0, 0));
    AddLine(inner.cs, P(3, 0, 0), P(4, 0, 0));
    AddLine(outer.cs, P(0, 0, 0), P(1, 0, 0));
    // This slot has to be filled before the next AddLine, which replaces the array and leaves the
    // pointer dangling.
    GTypedCurve* nested = Grow(outer.cs);
    nested->type = GEOM_COMPLEXSTRING;
    nested->pRecord = ZKAlloc(ZK_CURVE_BLOCK_SIZE);
    *static_cast<GComplexString*>(nested->pRecord) = inner.cs;
    // Without this, the destructors of inner and outer would both free the same three lines.
    inner.cs = GComplexString{};  // now owned by the outer string
    AddLine(outer.cs, P(4, 0, 0), P(5, 0, 0));
    outer.cs.form = FORM_OPEN;
    outer.cs.scope = COLLINEAR;
    long st = -1;
    ZKComplexStringFlatten(&outer.cs, &flat.cs, &st);
    ASSERT_EQ(st, ZK_OK);
    // One line, the three nested ones and one more. Each covers one unit of x, so member i running
    // from i to i + 1 proves the order as well as the count.
    ASSERT_EQ(flat.cs.numCurves, 5u);
    for (std::uint32_t i = 0; i < 5; ++i) {
        ASSERT_EQ(flat.cs.pCurves[i].type, GEOM_LINE);
        tagGPosition a{}, b{};
        ZKGetGTypedCurveEndPts(&flat.cs.pCurves[i], &a, &b, &st);
        EXPECT_TRUE(Near(a, P(i, 0, 0), 1e-12));
        EXPECT_TRUE(Near(b, P(i + 1.0, 0, 0), 1e-12));
    }
    EXPECT_EQ(flat.cs.form, FORM_OPEN);
    EXPECT_EQ(flat.cs.scope, COLLINEAR);
}

TEST_F(ComplexStrings, ReversalRunsBackOverTheSamePoints)
{
    String s, r;
    AddLine(s.cs, P(0, 0, 0), P(1, 0, 0));
    AddArc(s.cs, MakeArc(P(1, 1, 0), U(0, 0, 1), V(0, -1, 0), 1.0, 0.0, kPi / 2));
    AddBsp(s.cs, {P(2, 1, 0), P(2, 2, 0), P(3, 3, 1)}, {}, 3);
    long st = -1;
    ZKGComplexStringReverse(&s.cs, &r.cs, &st);
    ASSERT_EQ(st, ZK_OK);
    // Three members give the range 0 to 3, and a point at t moves to 3 - t: 0.3 on the first line
    // is found at 2.7, on the last reversed member.
    for (double t : {0.0, 0.3, 1.0, 1.6, 2.2, 3.0})
        EXPECT_TRUE(Near(PointAt(r.cs, 3.0 - t), PointAt(s.cs, t), 1e-9)) << "t = " << t;
    // In place: the old members are released, the reversed ones take their place.
    ZKGComplexStringReverse(&r.cs, &r.cs, &st);
    ASSERT_EQ(st, ZK_OK);
    // Two reversals cancel out, so the points are compared at the same t this time.
    for (double t : {0.0, 1.6, 3.0})
        EXPECT_TRUE(Near(PointAt(r.cs, t), PointAt(s.cs, t), 1e-9));
}

TEST_F(ComplexStrings, ChainingTurnsMembersToRunOn)
{
    struct Case {
        // Start and end of each line as stored, before chaining. In the first case the second line
        // runs from (1, 1, 0) to (1, 0, 0) and has to be turned to continue from the first one's
        // end.
        std::vector<std::pair<tagGPosition, tagGPosition>> lines;
        long status;
        const char* why;
    } cases[] = {
        {{{P(0, 0, 0), P(1, 0, 0)}, {P(1, 1, 0), P(1, 0, 0)}, {P(1, 1, 0), P(0, 1, 0)}},
         ZK_OK,
         "the second member runs backwards"},
        {{{P(1, 0, 0), P(0, 0, 0)}, {P(1, 0, 0), P(1, 1, 0)}}, ZK_OK, "the first member runs backwards"},
        {{{P(0, 0, 0), P(1, 0, 0)}, {P(5, 5, 0), P(6, 5, 0)}}, ZK_INVALID_ARG, "members that do not meet"},
    };
    for (const Case& k : cases) {
        String s, c;
        for (const auto& l : k.lines)
            AddLine(s.cs, l.first, l.second);
        long st = -1;
        ZKGComplexStringChkPar(&s.cs, &c.cs, &st);
        EXPECT_EQ(st, k.status) << k.why;
        // A refused string has no chain to look at. The status is also reused by the end point
        // calls below, so it has to be checked before them.
        if (st != ZK_OK)
            continue;
        // Starts at 1 because each step compares the end of the member before with the start of
        // this one.
        for (std::uint32_t i = 1; i < c.cs.numCurves; ++i) {
            tagGPosition a{}, b{}, x{}, y{};
            ZKGetGTypedCurveEndPts(&c.cs.pCurves[i - 1], &a, &b, &st);
            ZKGetGTypedCurveEndPts(&c.cs.pCurves[i], &x, &y, &st);
            EXPECT_TRUE(Near(b, x, 1e-12)) << k.why << ", member " << i;
        }
    }
}

TEST_F(ComplexStrings, Validity)
{
    struct Case {
        std::function<void(GComplexString&)> build;
        long valid;
        const char* why;
    } cases[] = {
        {[](GComplexString& cs) {
             Square(cs);
             cs.form = FORM_CLOSED;
             cs.scope = PLANAR;
         },
         1, "a classified square"},
        {[](GComplexString& cs) {
             Square(cs);
             // The four lines do close, so the stored open form contradicts the geometry.
             cs.form = FORM_OPEN;
         },
         0, "a stored form the string does not have"},
        {[](GComplexString& cs) {
             AddLine(cs, P(0, 0, 0), P(1, 0, 0));
             AddLine(cs, P(2, 0, 0), P(3, 0, 0));
         },
         0, "a gap between members"},
        {[](GComplexString& cs) {
             Square(cs);
             cs.scope = 9;
         },
         0, "scope out of its table"},
    };
    for (const Case& k : cases) {
        String s;
        k.build(s.cs);
        // Kept from before the call, which gets a non-const string and must not leave a recomputed
        // form in it.
        const unsigned char form = s.cs.form;
        long valid = -1, st = -1;
        ZKComplexStringValid(&s.cs, &valid, &st);
        // The verdict and the status are separate: an invalid string is still a successful call,
        // with valid set to 0.
        EXPECT_EQ(st, ZK_OK) << k.why;
        EXPECT_EQ(valid, k.valid) << k.why;
        EXPECT_EQ(s.cs.form, form) << k.why << ": the stored form stays";
    }
}

TEST_F(ComplexStrings, BoundariesOfAPolygon)
{
    const tagGPosition pts[4] = {P(0, 0, 0), P(2, 0, 0), P(2, 1, 0), P(0, 1, 0)};
    GBoundaries b{};
    long st = -1;
    ZKGBoundariesFromNGPositions(4, pts, &b, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(b.numBoundaries, 1u);
    const GComplexString& loop = b.pBoundaries[0];
    ASSERT_EQ(loop.numCurves, 1u);
    const GLineString& ls = *static_cast<GLineString*>(loop.pCurves[0].pRecord);
    // Four corners become five points, as the first is repeated at the end to close the loop.
    ASSERT_EQ(ls.numPoints, 5u);
    EXPECT_TRUE(Near(ls.pPoints[4], pts[0], 0.0));
    EXPECT_EQ(loop.form, FORM_CLOSED);
    EXPECT_EQ(loop.scope, PLANAR);
    EXPECT_EQ(ls.form, FORM_CLOSED);
    long valid = -1;
    ZKBoundariesValid(&b, &valid, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(valid, 1);
    // Moved into boundaries of no loops: shaped like the source, then filled.
    const tagGTransf T = BuildTransf(BuildMatrix(V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), 0), V(0, 0, 7), 1.0, 0, 0, 0);
    GBoundaries moved{};
    ZKBoundariesTransform(&b, &T, &moved, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(moved.numBoundaries, 1u);
    // The third corner (2, 1, 0) is lifted by 7. All values are small whole numbers, so the
    // comparison can be exact.
    EXPECT_TRUE(Near(static_cast<GLineString*>(moved.pBoundaries[0].pCurves[0].pRecord)->pPoints[2], P(2, 1, 7), 0.0));
    // A source without loops empties the destination.
    GBoundaries none{};
    // Here moved still holds the loop from the transform above. The call has to release it, and
    // for that reason the test has no separate free for moved.
    ZKBoundariesTransform(&none, &T, &moved, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(moved.pBoundaries, nullptr);
    EXPECT_EQ(moved.numBoundaries, 0u);
    // Plain boundaries have no owner like String, so they are released by hand.
    ZKGBoundariesFreeMem(&b, &st);
    // An empty polygon is refused; loops counted 0 over an array are invalid.
    GBoundaries e{};
    ZKGBoundariesFromNGPositions(0, pts, &e, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    GComplexString oneLoop{};
    // Points at a local string and is only checked; it must not go to the free routine.
    GBoundaries bad{&oneLoop, 0};
    ZKBoundariesValid(&bad, &valid, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(valid, 0);
}

// A destination that already holds members gives them back when the reversal lands (the
// fixture counts every block), and keeps them untouched when an allocation fails.
TEST_F(ComplexStrings, ReversalIntoAFilledDestinationReleasesItsMembers)
{
    String s;
    AddLine(s.cs, P(0, 0, 0), P(1, 0, 0));
    AddArc(s.cs, MakeArc(P(1, 1, 0), U(0, 0, 1), V(0, -1, 0), 1.0, 0.0, kPi / 2));
    AddBsp(s.cs, {P(2, 1, 0), P(2, 2, 0), P(3, 3, 1)}, {}, 3);
    // Taken once s is complete and before r exists, so any difference later belongs to r alone.
    const long base = BSHeapOutstanding();
    // A plain struct instead of a String, because it has to be freed before the count is compared
    // and not at the end of the test.
    GComplexString r{};
    AddLine(r, P(5, 5, 5), P(6, 5, 5));
    AddLine(r, P(6, 5, 5), P(6, 7, 5));
    long st = -1;
    ZKGComplexStringReverse(&s.cs, &r, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(r.numCurves, 3u);
    for (double t : {0.0, 0.3, 1.6, 3.0})
        EXPECT_TRUE(Near(PointAt(r, 3.0 - t), PointAt(s.cs, t), 1e-9)) << "t = " << t;
    ZKGComplexStringFreeMem(&r, &st);
    EXPECT_EQ(BSHeapOutstanding(), base) << "the destination's old members were not released";

    String kept;
    AddLine(kept.cs, P(5, 5, 5), P(6, 5, 5));
    ForEachAllocationFailure(
        // Only the last run, which fails nothing, succeeds: kept then holds the reversal.
        [&] { ZKGComplexStringReverse(&s.cs, &kept.cs, &st); },
        [&](long, long outstanding) {
            EXPECT_TRUE(st == ZK_NO_MEMORY || st == ZK_LIBRARY_ERROR) << st;
            EXPECT_EQ(BSHeapOutstanding(), outstanding) << "the half-made reversal was not released";
            ASSERT_EQ(kept.cs.numCurves, 1u) << "the destination was overwritten by a failed reversal";
            // Parameter 1 is the end of the single old line, so this checks its record as well as
            // the member count.
            EXPECT_TRUE(Near(PointAt(kept.cs, 1.0), P(6, 5, 5), 1e-12));
        });
}

TEST_F(ComplexStrings, AllocationFailuresAreReportedAndLeakNothing)
{
    String s;
    AddLine(s.cs, P(0, 0, 0), P(1, 0, 0));
    AddArc(s.cs, MakeArc(P(1, 1, 0), U(0, 0, 1), V(0, -1, 0), 1.0, 0.0, kPi / 2));
    std::vector<tagGPosition> many;
    for (int i = 0; i < 130; ++i)
        many.push_back(P(2 + 0.01 * i, 1 + std::sin(0.1 * i), 0));
    AddLineString(s.cs, many);
    // Closes the string back to the origin; the orientation normal case needs this, as an open
    // string is refused there.
    AddLine(s.cs, many.back(), P(0, 0, 0));
    const tagGTransf T = BuildTransf(BuildMatrix(V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), 0), V(1, 0, 0), 1.0, 0, 0, 0);
    const tagGPosition pts[4] = {P(0, 0, 0), P(2, 0, 0), P(2, 1, 0), P(0, 1, 0)};
    // A string holding s's members and a nested copy of them, and boundaries of one loop.
    String nesting;
    AddLine(nesting.cs, P(-1, 0, 0), P(0, 0, 0));
    GTypedCurve* nested = Grow(nesting.cs);
    nested->type = GEOM_COMPLEXSTRING;
    nested->pRecord = ZKAlloc(ZK_CURVE_BLOCK_SIZE);
    long made = ZK_OK;
    // A deep copy is needed, since s and nesting each release their own members at the end of the
    // test.
    ZKGComplexStringCopy(&s.cs, static_cast<GComplexString*>(nested->pRecord), &made);
    ASSERT_EQ(made, ZK_OK);
    GBoundaries loops{};
    ZKGBoundariesFromNGPositions(4, pts, &loops, &made);
    ASSERT_EQ(made, ZK_OK);
    struct Case {
        const char* why;
        // Each call writes to at most one of the two destinations and returns the status; the
        // normal and scope cases leave both empty.
        std::function<long(GComplexString&, GBoundaries&)> call;
    } cases[] = {
        {"flatten",
         [&](GComplexString& out, GBoundaries&) {
             long st = ZK_OK;
             ZKComplexStringFlatten(&nesting.cs, &out, &st);
             return st;
         }},
        {"chain",
         [&](GComplexString& out, GBoundaries&) {
             long st = ZK_OK;
             ZKGComplexStringChkPar(&s.cs, &out, &st);
             return st;
         }},
        {"boundaries transform",
         [&](GComplexString&, GBoundaries& b) {
             long st = ZK_OK;
             ZKBoundariesTransform(&loops, &T, &b, &st);
             return st;
         }},
        {"transform",
         [&](GComplexString& out, GBoundaries&) {
             long st = ZK_OK;
             ZKComplexStringTransform(&s.cs, &T, 0, &out, &st);
             return st;
         }},
        {"reverse",
         [&](GComplexString& out, GBoundaries&) {
             long st = ZK_OK;
             ZKGComplexStringReverse(&s.cs, &out, &st);
             return st;
         }},
        {"orientation normal",
         [&](GComplexString&, GBoundaries&) {
             long st = ZK_OK;
             tagGUnitVector n{};
             ZKComplexStringOrientNorm(&s.cs, &n, &st);
             return st;
         }},
        {"scope",
         [&](GComplexString&, GBoundaries&) {
             long st = ZK_OK;
             unsigned char scope = 0;
             tagGUnitVector n{};
             ZKComplexStringCheckScope(&s.cs, &scope, &n, &st);
             return st;
         }},
        {"boundaries of a polygon",
         [&](GComplexString&, GBoundaries& b) {
             long st = ZK_OK;
             ZKGBoundariesFromNGPositions(4, pts, &b, &st);
             return st;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        long st = ZK_OK;
        GComplexString out{};
        GBoundaries b{};
        // Frees both destinations and clears them, so the next run starts from empty ones and does
        // not meet pointers to freed blocks.
        auto release = [&] {
            long ignored = ZK_OK;
            ZKGComplexStringFreeMem(&out, &ignored);
            ZKGBoundariesFreeMem(&b, &ignored);
            out = GComplexString{};
            b = GBoundaries{};
        };
        ForEachAllocationFailure(
            [&] {
                st = k.call(out, b);
                // A successful run cleans up after itself, because the check below is meant for
                // failed runs and expects an error status.
                if (st == ZK_OK)
                    release();
            },
            [&](long, long before) {
                EXPECT_TRUE(st == ZK_NO_MEMORY || st == ZK_LIBRARY_ERROR || st == ZK_STREAM_ERROR) << st;
                // Whatever a failed call left in the destinations has to be fit for the free
                // routines; after that the block count must equal the one from before the run.
                release();
                EXPECT_EQ(BSHeapOutstanding(), before);
            });
    }
    long ignored = ZK_OK;
    // The polygon's loops have no owning wrapper, while s and nesting are released by their
    // destructors.
    ZKGBoundariesFreeMem(&loops, &ignored);
}

}  // namespace
