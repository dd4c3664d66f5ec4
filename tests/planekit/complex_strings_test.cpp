// Complex strings of mixed members (line, arc, B-spline), closed and open; boundaries.
#include "planar_test_support.h"

#include <cstring>
#include <vector>

#include "heap_fixture.h"
#include "sample_records.h"

using namespace planekit_test;

namespace {

// The builders check every status they get, so that a case never runs on a half-built member.
GTypedCurve2d Line(tagGPosition2d a, tagGPosition2d b)
{
    GTypedCurve2d tc{nullptr, 0};
    long st = kDirty;
    ZKGTypedCurve2dAllocMem(GEOM_LINE2D, 0, 0, 0, &tc, &st);
    EXPECT_EQ(st, ZK_OK);
    // Set back so that the next check cannot pass on the ZK_OK the allocation left.
    st = kDirty;
    ZKLineByPtPt2d(static_cast<GLine2d*>(tc.pRecord), &a, &b, &st);
    EXPECT_EQ(st, ZK_OK);
    return tc;
}

GTypedCurve2d Arc(tagGPosition2d c, double r, double a0, double a1, unsigned char ccw = 1)
{
    GTypedCurve2d tc{nullptr, 0};
    long st = kDirty;
    ZKGTypedCurve2dAllocMem(GEOM_ARC2D, 0, 0, 0, &tc, &st);
    EXPECT_EQ(st, ZK_OK);
    *static_cast<GArc2d*>(tc.pRecord) = GArc2d{c, V(r, 0), 1.0, ccw, a0, a1};
    return tc;
}

// Quadratic (order 3), with neither knots nor weights given. The curve starts on the first pole
// and ends on the last, and the strings below need that to join at (3, 1) and to close at (0, 0).
GTypedCurve2d Bsp(std::vector<tagGPosition2d> poles)
{
    GTypedCurve2d tc{nullptr, 0};
    long st = kDirty;
    tc.pRecord = ZKAlloc(static_cast<long>(ZK_CURVE2D_BLOCK_SIZE));
    std::memset(tc.pRecord, 0, ZK_CURVE2D_BLOCK_SIZE);
    tc.type = GEOM_BSPCURVE2D;
    tagGPosition2d* p = poles.data();
    ZKGBspCurveByOrPoKnWeMem2d(static_cast<GBspCurve2d*>(tc.pRecord), 3, static_cast<long>(poles.size()), &p, 0,
                               nullptr, nullptr, 0, &st);
    EXPECT_EQ(st, ZK_OK);
    return tc;
}

// The string takes over the members' record blocks, since just the structs are copied; freeing the
// string frees them too. Form and scope stay unknown until a call sets them.
GComplexString2d String(std::vector<GTypedCurve2d> members)
{
    GComplexString2d cs{nullptr, 0, FORM_UNKNOWN, UNKNOWN};
    cs.pCurves = static_cast<GTypedCurve2d*>(ZKAlloc(static_cast<long>(sizeof(GTypedCurve2d) * members.size())));
    for (std::size_t i = 0; i < members.size(); ++i)
        cs.pCurves[i] = members[i];
    cs.numCurves = static_cast<std::uint32_t>(members.size());
    return cs;
}

// Line (0,0)-(2,0), quarter arc up to (3,1), then a quadratic B-spline back to (0,0) when
// closed or to (0,2) when open.
GComplexString2d Mixed(bool closed, bool withDegenerate = false)
{
    std::vector<GTypedCurve2d> m{Line(P(0, 0), P(2, 0))};
    // Sits at the joint with both ends on (2, 0), so the chain stays unbroken while the later
    // members move up by one index.
    if (withDegenerate)
        m.push_back(Line(P(2, 0), P(2, 0)));
    m.push_back(Arc(P(2, 1), 1.0, 1.5 * kPi, kTwoPi));
    // The first two poles put the start tangent straight up, which is the arc's direction at (3,
    // 1), so that joint is smooth. The last pole alone decides between closed and open.
    m.push_back(Bsp({P(3, 1), P(3, 3), P(0, 3), closed ? P(0, 0) : P(0, 2)}));
    return String(m);
}

void Free(GComplexString2d& cs)
{
    long st = kDirty;
    ZKGComplexStringFreeMem2d(&cs, &st);
    EXPECT_EQ(st, ZK_OK);
}

class ComplexStrings : public HeapCheckedTest {};

TEST_F(ComplexStrings, MixedClosedAndOpenFormScopeAndValidity)
{
    struct Case {
        bool closed;
        unsigned char form;
        const char* why;
    };
    for (const Case& c :
         {Case{true, FORM_CLOSED, "closed, end tangent (0,-1) against start (1,0)"}, Case{false, FORM_OPEN, "open"}}) {
        SCOPED_TRACE(c.why);
        GComplexString2d cs = Mixed(c.closed);
        long st = kDirty, valid = -1;
        // Form and scope are set before validity is asked, because wrong labels make a string
        // invalid, as ValidityChangesNothing shows.
        ZKGComplexString2dSetForm(&cs, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(cs.form, c.form);
        ZKGComplexString2dSetScope(&cs, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(cs.scope, PLANAR);
        ZKGComplexStringValid2d(&cs, &valid, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(valid, 1);
        tagGPosition2d a{}, b{};
        ZKGetGComplexString2dEndPts(&cs, &a, &b, &st);
        EXPECT_TRUE(Near(a, P(0, 0)));
        EXPECT_TRUE(Near(b, c.closed ? P(0, 0) : P(0, 2)));
        tagGBox2d box{};
        ZKComplexStringRangeBox2d(&cs, &box, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_TRUE(Near(box.low, P(0, 0)));
        EXPECT_TRUE(Near(box.high, P(3, 3)));
        // A view of the stack string as a typed curve. It owns nothing, so the string is freed
        // once, through cs.
        GTypedCurve2d whole{&cs, GEOM_COMPLEXSTRING2D};
        long closed = -1;
        ZKTypedCurveIsClosed2d(&whole, &closed, &st);
        EXPECT_EQ(closed, c.closed ? 1 : 0);
        Free(cs);
    }
}

TEST_F(ComplexStrings, ParameterIsMemberIndexPlusFraction)
{
    for (bool degenerate : {false, true}) {
        SCOPED_TRACE(degenerate ? "with a zero-length member after the line" : "plain");
        GComplexString2d cs = Mixed(false, degenerate);
        // A member of no length still takes a whole unit of the parameter, so the arc moves from
        // index 1 to 2 and the range ends at 4 in place of 3.
        const double arcIndex = degenerate ? 2.0 : 1.0;
        struct Probe {
            tagGPosition2d p;
            double low, high;
        };
        const double s = std::sqrt(0.5);
        // Half the line gives 0.5. The arc's middle is at angle 1.75 pi, that is (2 + s, 1 - s),
        // and gives arcIndex + 0.5. The pole (3, 3) is off the curve, so that probe asks just that
        // the answer falls somewhere on the B-spline member.
        const Probe probes[] = {
            {P(1.0, 0.0), 0.5 - 1e-9, 0.5 + 1e-9},
            {P(2.0 + s, 1.0 - s), arcIndex + 0.5 - 1e-7, arcIndex + 0.5 + 1e-7},
            {P(3.0, 3.0), arcIndex + 1.0, arcIndex + 2.0},
        };
        for (const Probe& q : probes) {
            double t = -1.0;
            long st = kDirty;
            ZKComplexStringGetParameterFromPosition2d(&cs, &q.p, &t, &st);
            EXPECT_EQ(st, ZK_OK);
            EXPECT_GE(t, q.low) << "at (" << q.p.x << ", " << q.p.y << ")";
            EXPECT_LE(t, q.high) << "at (" << q.p.x << ", " << q.p.y << ")";
        }
        double a = -1, b = -1;
        long st = kDirty;
        ZKComplexStringGetParameterRange2d(&cs, &a, &b, &st);
        EXPECT_EQ(b, degenerate ? 4.0 : 3.0);
        Free(cs);
    }
}

TEST_F(ComplexStrings, EmptyStringIsRefusedNotRead)
{
    GComplexString2d empty{nullptr, 0, FORM_UNKNOWN, UNKNOWN};
    tagGPosition2d a{}, b{};
    tagGBox2d box{};
    long st = kDirty, valid = -1;
    ZKGetGComplexString2dEndPts(&empty, &a, &b, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKComplexStringRangeBox2d(&empty, &box, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKGComplexString2dSetForm(&empty, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKGComplexString2dSetScope(&empty, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKGComplexStringValid2d(&empty, &valid, &st);
    EXPECT_EQ(valid, 0);
    const tagGPosition2d p = P(0, 0);
    double t = 0;
    ZKComplexStringGetParameterFromPosition2d(&empty, &p, &t, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    // An array but no count is just as empty.
    GComplexString2d counted = Mixed(false);
    // The true count is kept and put back before the release, which needs it to reach the three
    // members' records.
    const std::uint32_t n = counted.numCurves;
    counted.numCurves = 0;
    ZKGetGComplexString2dEndPts(&counted, &a, &b, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    counted.numCurves = n;
    Free(counted);
}

// A joint is smooth when the end tangent has the same direction as the start tangent, not merely
// the same line. Out and back ends along (-1, 0) but starts along (1, 0), so it is just closed;
// the two half circles end and start along (0, 1), so they close with tangent.
TEST_F(ComplexStrings, FormsOfTheJoint)
{
    GComplexString2d back = String({Line(P(0, 0), P(1, 0)), Line(P(1, 0), P(0, 0))});
    long st = kDirty;
    ZKGComplexString2dSetForm(&back, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(back.form, FORM_CLOSED);
    Free(back);
    GComplexString2d circle = String({Arc(P(0, 0), 1.0, 0.0, kPi), Arc(P(0, 0), 1.0, kPi, kTwoPi)});
    ZKGComplexString2dSetForm(&circle, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(circle.form, FORM_CLOSED_WITH_TANGENT);
    Free(circle);
}

// The first point is repeated as the fourth to close the triangle. The three different points (0,
// 0), (1, 0) and (1, 1) are not on one line, hence planar; the two lines along y = 0 give the
// collinear case.
TEST_F(ComplexStrings, ScopeOfAClosedLineStringCountsTheJointOnce)
{
    GTypedCurve2d ls{nullptr, 0};
    long st = kDirty;
    ZKGTypedCurve2dAllocMem(GEOM_LINESTRING2D, 4, 0, 0, &ls, &st);
    auto* r = static_cast<GLineString2d*>(ls.pRecord);
    r->pPoints[0] = P(0, 0);
    r->pPoints[1] = P(1, 0);
    r->pPoints[2] = P(1, 1);
    r->pPoints[3] = P(0, 0);
    GComplexString2d cs = String({ls});
    ZKGComplexString2dSetScope(&cs, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(cs.scope, PLANAR);
    Free(cs);
    GComplexString2d straight = String({Line(P(0, 0), P(1, 0)), Line(P(1, 0), P(3, 0))});
    ZKGComplexString2dSetScope(&straight, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(straight.scope, COLLINEAR);
    Free(straight);
}

TEST_F(ComplexStrings, ValidityChangesNothing)
{
    GComplexString2d cs = Mixed(true);
    cs.form = FORM_OPEN;  // wrong on purpose
    // Also untrue of this string, which is planar; both wrong labels must come through the check
    // as they went in.
    cs.scope = COLLINEAR;
    long st = kDirty, valid = -1;
    ZKGComplexStringValid2d(&cs, &valid, &st);
    EXPECT_EQ(valid, 0);
    EXPECT_EQ(cs.form, FORM_OPEN);
    EXPECT_EQ(cs.scope, COLLINEAR);
    // A gap between members.
    GComplexString2d gap = String({Line(P(0, 0), P(1, 0)), Line(P(2, 0), P(3, 0))});
    ZKGComplexStringValid2d(&gap, &valid, &st);
    EXPECT_EQ(valid, 0);
    Free(gap);
    Free(cs);
}

// Reversing turns the order of the members and the direction of each one. Only the open string
// shows the swap of ends, (0, 0) and (0, 2); the closed one has both at (0, 0).
TEST_F(ComplexStrings, ReverseAndOrientationCheck)
{
    for (bool closed : {true, false}) {
        GComplexString2d cs = Mixed(closed);
        GComplexString2d rev{};
        long st = kDirty;
        ZKGComplexString2dReverse(&cs, &rev, &st);
        ASSERT_EQ(st, ZK_OK);
        ASSERT_EQ(rev.numCurves, cs.numCurves);
        tagGPosition2d a{}, b{}, ra{}, rb{};
        ZKGetGComplexString2dEndPts(&cs, &a, &b, &st);
        ZKGetGComplexString2dEndPts(&rev, &ra, &rb, &st);
        EXPECT_TRUE(Near(ra, b));
        EXPECT_TRUE(Near(rb, a));
        long valid = 0;
        ZKGComplexStringValid2d(&rev, &valid, &st);
        EXPECT_EQ(valid, 1) << "the reversed members still run on from one another";
        // Same shape: every position of the original lies on the reversed string.
        const tagGPosition2d q = P(2 + std::sqrt(0.5), 1 - std::sqrt(0.5));
        // The arc is the middle one of three members, so it keeps index 1 when the order turns and
        // the parameter stays between 1 and 2.
        double t = 0;
        ZKComplexStringGetParameterFromPosition2d(&rev, &q, &t, &st);
        EXPECT_GT(t, 1.0);
        EXPECT_LT(t, 2.0);
        Free(rev);
        Free(cs);
    }
    // The second line runs from (2, 0) back to (1, 0), so the members touch at their ends but do
    // not follow on. The call writes a new string with that line turned, and the two strings are
    // freed apart.
    GComplexString2d turned = String({Line(P(0, 0), P(1, 0)), Line(P(2, 0), P(1, 0))});
    GComplexString2d fixed{};
    long st = kDirty;
    ZKGComplexString2dChkPar(&turned, &fixed, &st);
    ASSERT_EQ(st, ZK_OK);
    tagGPosition2d a{}, b{};
    ZKGetGTypedCurve2dEndPts(&fixed.pCurves[1], &a, &b, &st);
    EXPECT_TRUE(Near(a, P(1, 0)));
    EXPECT_TRUE(Near(b, P(2, 0)));
    Free(fixed);
    Free(turned);
}

TEST_F(ComplexStrings, TransformMovesEveryMember)
{
    GComplexString2d cs = Mixed(true);
    tagGTransf2d t{};
    t.matrix.m[0][0] = t.matrix.m[1][1] = 1.0;
    t.translation = V(10, -5);
    t.scaling = 1.0;
    GComplexString2d out{};
    long st = kDirty;
    ZKComplexStringTransform2d(&cs, &t, 0, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    // The source was never given a form, so the closed form seen here is worked out by the
    // transform.
    EXPECT_EQ(out.form, FORM_CLOSED);
    for (std::uint32_t i = 0; i < cs.numCurves; ++i) {
        tagGPosition2d a{}, b{}, ta{}, tb{};
        ZKGetGTypedCurve2dEndPts(&cs.pCurves[i], &a, &b, &st);
        ZKGetGTypedCurve2dEndPts(&out.pCurves[i], &ta, &tb, &st);
        EXPECT_TRUE(Near(ta, P(a.x + 10, a.y - 5)));
        EXPECT_TRUE(Near(tb, P(b.x + 10, b.y - 5)));
    }
    // Source and result are the same string, so this move adds to the first one: (0, 0) went to
    // (10, -5) and now goes to (20, -10).
    ZKComplexStringTransformNoAlloc2d(&out, &t, &out, &st);
    EXPECT_EQ(st, ZK_OK) << "in place";
    tagGPosition2d a{}, b{};
    ZKGetGComplexString2dEndPts(&out, &a, &b, &st);
    EXPECT_TRUE(Near(a, P(20, -10)));
    Free(out);
    Free(cs);
}

TEST_F(ComplexStrings, CopiesFlattenAndFreeTheirOwnArrays)
{
    GComplexString2d cs = Mixed(false);
    GComplexString2d copy{};
    long st = kDirty;
    ZKGComplexStringCopy2d(&cs, &copy, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NE(copy.pCurves, cs.pCurves);
    EXPECT_NE(copy.pCurves[2].pRecord, cs.pCurves[2].pRecord);
    // A nested string flattens into its leaves, in order.
    GComplexString2d inner = String({Line(P(5, 0), P(6, 0)), Line(P(6, 0), P(6, 1))});
    GComplexString2d outer = String({Line(P(4, 0), P(5, 0))});
    // The holder's record receives inner as a plain struct copy, so inner's array now belongs to
    // outer. It is released with outer and must not be freed by itself.
    GTypedCurve2d holder{nullptr, 0};
    ZKGTypedCurve2dAllocMem(GEOM_COMPLEXSTRING2D, 0, 0, 0, &holder, &st);
    *static_cast<GComplexString2d*>(holder.pRecord) = inner;
    // The one-member array is swapped for one with room for two. Just the old array is freed,
    // since the line's record lives on through grown[0].
    GTypedCurve2d* grown = static_cast<GTypedCurve2d*>(ZKAlloc(2 * sizeof(GTypedCurve2d)));
    grown[0] = outer.pCurves[0];
    grown[1] = holder;
    ZKFree(outer.pCurves);
    outer.pCurves = grown;
    outer.numCurves = 2;
    GComplexString2d flat{};
    ZKComplexStringFlatten2d(&outer, &flat, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(flat.numCurves, 3u);
    long valid = 0;
    ZKGComplexStringValid2d(&flat, &valid, &st);
    EXPECT_EQ(valid, 1);
    Free(flat);
    Free(outer);
    Free(copy);
    Free(cs);
}

TEST_F(ComplexStrings, EveryAllocationFailureOfTheCopyLeavesNothingBehind)
{
    GComplexString2d cs = Mixed(true);
    GComplexString2d out{};
    long st = 0;
    // The first function runs with an allocation made to fail, the second checks what that round
    // left. out is cleared at the start of a round so that the release sees just what this round
    // made.
    ForEachAllocationFailure(
        [&] {
            out = GComplexString2d{};
            ZKGComplexStringCopy2d(&cs, &out, &st);
            // A status of its own, so that the release does not overwrite the copy's result, which
            // the check reads next.
            long ignored = 0;
            ZKGComplexStringFreeMem2d(&out, &ignored);  // the copy leaves what it made to the caller
        },
        [&](long, long before) {
            EXPECT_EQ(st, ZK_NO_MEMORY);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    ForEachAllocationFailure(
        [&] {
            out = GComplexString2d{};
            ZKGComplexString2dReverse(&cs, &out, &st);
            long ignored = 0;
            ZKGComplexStringFreeMem2d(&out, &ignored);
        },
        [&](long, long before) {
            EXPECT_NE(st, ZK_OK);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    Free(cs);
}

class Boundaries : public HeapCheckedTest {};

// Three points give one boundary of one string with one line string of four points, the fourth
// being the first again. Both the string and the line string are marked closed.
TEST_F(Boundaries, LoopThroughPointsCopyValidFree)
{
    const tagGPosition2d tri[3] = {P(0, 0), P(4, 0), P(0, 3)};
    GBoundaries2d b{};
    long st = kDirty;
    ZKGBoundaries2dFromNGPosition2ds(3, tri, &b, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(b.numBoundaries, 1u);
    const GComplexString2d& loop = b.pBoundaries[0];
    ASSERT_EQ(loop.numCurves, 1u);
    const auto* ls = static_cast<const GLineString2d*>(loop.pCurves[0].pRecord);
    ASSERT_EQ(ls->numPoints, 4u);
    EXPECT_TRUE(Near(ls->pPoints[3], ls->pPoints[0]));
    EXPECT_EQ(loop.form, FORM_CLOSED);
    EXPECT_EQ(ls->form, FORM_CLOSED);
    long valid = 0;
    ZKGBoundariesValid2d(&b, &valid, &st);
    EXPECT_EQ(valid, 1);
    GBoundaries2d copy{};
    ZKGBoundariesCopy2d(&b, &copy, &st);
    EXPECT_EQ(st, ZK_OK);
    ZKGBoundariesValid2d(&copy, &valid, &st);
    EXPECT_EQ(valid, 1);
    GBoundaries2d odd{nullptr, 2};
    ZKGBoundariesValid2d(&odd, &valid, &st);
    EXPECT_EQ(valid, 0) << "a count without an array";
    ZKGBoundariesFreeMem2d(&copy, &st);
    ZKGBoundariesFreeMem2d(&b, &st);
    EXPECT_EQ(b.pBoundaries, nullptr);
    EXPECT_EQ(b.numBoundaries, 0u);
    GBoundaries2d fail{};
    ForEachAllocationFailure(
        [&] {
            ZKGBoundaries2dFromNGPosition2ds(3, tri, &fail, &st);
            // Frees the round that succeeds. A failed build cleans up after itself and leaves
            // pBoundaries null, unlike the string copy above, whose caller has to free the part
            // that was made.
            if (st == ZK_OK)
                ZKGBoundariesFreeMem2d(&fail, &st);
        },
        [&](long, long before) {
            EXPECT_EQ(st, ZK_NO_MEMORY);
            EXPECT_EQ(fail.pBoundaries, nullptr);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
}

TEST_F(Boundaries, StringsShapedLikeModelsTakeACopyWithoutAllocating)
{
    GBoundaries2d src = SampleBoundaries();  // (line, arc) and (line string of 3 points)
    GComplexString2d* shaped = nullptr;
    long st = kDirty;
    ZKBoundariesAllocFrmComplexStrings2d(src.numBoundaries, src.pBoundaries, &shaped, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_NE(shaped, nullptr);
    for (std::uint32_t i = 0; i < src.numBoundaries; ++i) {
        const GComplexString2d &model = src.pBoundaries[i], &s = shaped[i];
        ASSERT_EQ(s.numCurves, model.numCurves) << "string " << i;
        for (std::uint32_t j = 0; j < s.numCurves; ++j) {
            EXPECT_EQ(s.pCurves[j].type, model.pCurves[j].type) << "string " << i << " member " << j;
            EXPECT_NE(s.pCurves[j].pRecord, nullptr) << "string " << i << " member " << j;
            EXPECT_NE(s.pCurves[j].pRecord, model.pCurves[j].pRecord) << "a block of its own";
        }
    }
    const auto* ls = static_cast<const GLineString2d*>(shaped[1].pCurves[0].pRecord);
    EXPECT_EQ(ls->numPoints, 3u) << "a line string member gets room for the model's points";
    EXPECT_NE(ls->pPoints, nullptr);

    // The shaped strings take a copy in place; the heap is left alone.
    GBoundaries2d dst{shaped, src.numBoundaries};
    // dst wraps the shaped array and does not copy it, so freeing dst at the end is what releases
    // shaped.
    const long before = BSHeapOutstanding();
    ZKGBoundariesCopyNoAlloc2d(&src, &dst, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(BSHeapOutstanding(), before) << "nothing allocated";
    EXPECT_EQ(dst.pBoundaries, shaped);
    for (std::uint32_t i = 0; i < src.numBoundaries; ++i) {
        // Struct copies that share their records with src and dst; they give the comparison
        // something to point at and are not freed.
        GComplexString2d a = src.pBoundaries[i], b = dst.pBoundaries[i];
        EXPECT_TRUE(
            Compare(0.0).Typed(GTypedCurve2d{&a, GEOM_COMPLEXSTRING2D}, GTypedCurve2d{&b, GEOM_COMPLEXSTRING2D}))
            << "string " << i;
    }

    GBoundaries2d none{nullptr, 2};
    ZKGBoundariesCopyNoAlloc2d(&src, &none, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "no destination array";
    ZKGBoundariesFreeMem2d(&dst, &st);
    EXPECT_EQ(st, ZK_OK);
    ZKGBoundariesFreeMem2d(&src, &st);
}

TEST_F(Boundaries, ShapingRefusesFittedMembersAndReportsFailedAllocations)
{
    GComplexString2d withFit{NewArray<GTypedCurve2d>(1), 1, FORM_OPEN, PLANAR};
    withFit.pCurves[0] = SampleFit(0, false, false);
    GComplexString2d* shaped = nullptr;
    long st = kDirty;
    ZKBoundariesAllocFrmComplexStrings2d(1, &withFit, &shaped, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "a fitted member cannot be shaped";
    // A refused shaping may still hand back an array, which is then the caller's to free.
    if (shaped != nullptr) {
        GBoundaries2d made{shaped, 1};
        ZKGBoundariesFreeMem2d(&made, &st);
    }
    // withFit lives on the stack, so its struct goes into a heap array and the boundary release
    // can free the array, the member and the fitted curve in one go.
    GBoundaries2d fitBoundary{NewArray<GComplexString2d>(1), 1};
    fitBoundary.pBoundaries[0] = withFit;
    ZKGBoundariesFreeMem2d(&fitBoundary, &st);

    // Stopped at the first failure, what was made stays with the caller to release.
    GBoundaries2d src = SampleBoundaries();
    ForEachAllocationFailure(
        [&] {
            GComplexString2d* out = nullptr;
            ZKBoundariesAllocFrmComplexStrings2d(src.numBoundaries, src.pBoundaries, &out, &st);
            if (st != ZK_OK) {
                EXPECT_EQ(st, ZK_NO_MEMORY);
            }
            if (out != nullptr) {
                // The full count is given even when shaping stopped part way, so the strings not
                // reached must be in a state the release can take, such as empty.
                GBoundaries2d made{out, src.numBoundaries};
                long ignored = 0;
                ZKGBoundariesFreeMem2d(&made, &ignored);
            }
        },
        [](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
    ZKGBoundariesFreeMem2d(&src, &st);
}

}  // namespace

namespace {

class ComplexStringAlloc : public HeapCheckedTest {};

TEST_F(ComplexStringAlloc, SizesEveryMemberFromItsEntries)
{
    const char types[5] = {char(GEOM_LINE2D), char(GEOM_BSPCURVE2D), char(GEOM_LINESTRING2D), char(GEOM_FITCURVE2D),
                           char(GEOM_ARC2D)};
    // The counts go in order to the members that need one: 7 poles for the B-spline, 4 points for
    // the line string, 5 for the fitted curve. Line and arc take none, so an entry's place is not
    // the member's index. Orders and rationals have one entry per B-spline, the last two arrays
    // one per fitted curve.
    const long counts[3] = {7, 4, 5};
    const char orders[1] = {3};
    const long rationals[1] = {1};
    const long fitPars[1] = {1};
    const long fitKnots[1] = {9};
    GComplexString2d cs{};
    long st = kDirty;
    ZKComplexStringAlloc2d(5, types, counts, orders, rationals, fitPars, fitKnots, &cs, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(cs.numCurves, 5u);
    const auto* b = static_cast<const GBspCurve2d*>(cs.pCurves[1].pRecord);
    EXPECT_EQ(b->numPoles, 7u);
    EXPECT_EQ(b->order, 3);
    EXPECT_NE(b->pWeights, nullptr);
    EXPECT_EQ(static_cast<const GLineString2d*>(cs.pCurves[2].pRecord)->numPoints, 4u);
    const auto* f = static_cast<const GFitCurve2d*>(cs.pCurves[3].pRecord);
    EXPECT_EQ(f->numPoints, 5u);
    EXPECT_NE(f->pars, nullptr);
    EXPECT_EQ(f->numKnots, 9);
    ZKGComplexStringFreeMem2d(&cs, &st);
    // A nested string cannot be sized from these arrays, so the call refuses it and leaves pCurves
    // null, with nothing for the caller to free.
    const char nested[2] = {char(GEOM_LINE2D), char(GEOM_COMPLEXSTRING2D)};
    ZKComplexStringAlloc2d(2, nested, counts, orders, rationals, fitPars, fitKnots, &cs, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(cs.pCurves, nullptr);
    ForEachAllocationFailure(
        [&] {
            ZKComplexStringAlloc2d(5, types, counts, orders, rationals, fitPars, fitKnots, &cs, &st);
            long ignored = 0;
            // Just a full success is freed; after a failure there is nothing to free, since the
            // call has undone its own work.
            if (st == ZK_OK)
                ZKGComplexStringFreeMem2d(&cs, &ignored);
        },
        [&](long, long before) {
            EXPECT_EQ(st, ZK_NO_MEMORY);
            EXPECT_EQ(cs.pCurves, nullptr);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
}

}  // namespace
