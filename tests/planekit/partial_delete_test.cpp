// Partial deletion and part of a curve, checked by meaning: what is left plus what was removed
// rebuilds the original (the lengths add up, the end points meet), on a closed curve the
// removed part holds the middle parameter, and the parameters may come in either order.
#include <cmath>
#include <memory>
#include <vector>

#include "heap_fixture.h"
#include "intersection_curves.h"

using namespace planekit_test;

namespace {

// A typed curve of any kind with its storage: the intersection tests' curves plus line strings
// and rectangles.
struct Subject {
    // Used when tc.type is 0; line strings and rectangles leave it default and set tc.type
    // instead.
    Curve curve;
    std::vector<tagGPosition2d> points;
    GLineString2d ls{};
    GRectangle2d rect{};
    GTypedCurve2d tc{nullptr, 0};
    // Sets the record pointers on each call, so they match where the Subject lies at that moment.
    // The result points into this object and its points, so the Subject must outlive every use of
    // it.
    const GTypedCurve2d* Typed()
    {
        if (tc.type == GEOM_LINESTRING2D) {
            ls.pPoints = points.data();
            ls.numPoints = static_cast<std::uint32_t>(points.size());
            tc.pRecord = &ls;
            return &tc;
        }
        if (tc.type == GEOM_RECTANGLE2D) {
            tc.pRecord = &rect;
            return &tc;
        }
        return curve.Typed();
    }
};

std::shared_ptr<Subject> Of(Curve c)
{
    auto s = std::make_shared<Subject>();
    s->curve = std::move(c);
    return s;
}
std::shared_ptr<Subject> Polyline(std::vector<tagGPosition2d> pts)
{
    auto s = std::make_shared<Subject>();
    s->points = std::move(pts);
    // Closed means that the first and last point are exactly equal, with no tolerance; the list
    // must not be empty.
    const bool closed = Dist(s->points.front(), s->points.back()) == 0.0;
    s->ls.form = closed ? FORM_CLOSED : FORM_OPEN;
    s->ls.scope = PLANAR;
    s->tc.type = GEOM_LINESTRING2D;
    return s;
}
std::shared_ptr<Subject> Rectangle(tagGPosition2d anchor, tagGVector2d width, double ratio)
{
    auto s = std::make_shared<Subject>();
    s->rect = GRectangle2d{anchor, width, ratio};
    s->tc.type = GEOM_RECTANGLE2D;
    return s;
}

double LengthOf(const GTypedCurve2d* c)
{
    double len = -1.0;
    long st = kDirty;
    ZKTypedCurveLength2d(c, &len, &st);
    EXPECT_EQ(st, ZK_OK);
    return len;
}
void Ends(const GTypedCurve2d* c, tagGPosition2d& s, tagGPosition2d& e)
{
    long st = kDirty;
    ZKGetGTypedCurve2dEndPts(c, &s, &e, &st);
    EXPECT_EQ(st, ZK_OK);
}
double Off(const GTypedCurve2d* c, const tagGPosition2d& p)
{
    double d = -1.0;
    long st = kDirty;
    ZKMinDistPtTCv2d(c, &p, &d, &st);
    EXPECT_EQ(st, ZK_OK);
    return d;
}
tagGPosition2d AtParam(const GTypedCurve2d* c, double t)
{
    tagGPosition2d p{};
    long st = kDirty;
    ZKGTypedCurveGetPositionFromParameter2d(c, t, &p, &st);
    EXPECT_EQ(st, ZK_OK);
    return p;
}

// Owns up to three result curves and frees them when the scope ends, also when an ASSERT returns
// early. Slots that are still null are skipped.
struct Outputs {
    GTypedCurve2d piece1{nullptr, 0}, piece2{nullptr, 0}, removed{nullptr, 0};
    ~Outputs()
    {
        for (GTypedCurve2d* c : {&piece1, &piece2, &removed})
            if (c->pRecord != nullptr) {
                long st = 0;
                ZKGTypedCurveFreeMem2d(c, &st);
            }
    }
};

struct DeleteCase {
    std::shared_ptr<Subject> subject;
    // first and second bound the cut. middle picks the side to remove on a closed curve; rows for
    // open curves pass 0, even where 0 lies outside the cut, as with the line cut from 1 to 2.
    double first, middle, second;
    long status;
    long pieces;
    // Type of the first kept piece, which can differ from the input: ellipses leave arcs and
    // rectangles leave line strings. Refused rows put 0 here and in pieces, and neither is read.
    unsigned char keptType;
    const char* why;
};

void PrintTo(const DeleteCase& c, std::ostream* os)
{
    *os << c.why;
}

class PartialDeleteTable : public HeapCheckedTest, public ::testing::WithParamInterface<DeleteCase> {};

// Serves as the upper bound for points that must meet and as the lower bound for the middle
// point's distance from the kept piece.
constexpr double kGeomEps = 1e-7;

// Checks one row in both parameter orders with the same expectations. Lengths show that nothing is
// lost or doubled, end points show how the parts join, and a separate call for the part between
// the same parameters must give the removed part.
TEST_P(PartialDeleteTable, PiecesAndRemovedRebuildTheCurve)
{
    const DeleteCase& c = GetParam();
    const GTypedCurve2d* curve = c.subject->Typed();
    long closed = 0, st = kDirty;
    ZKTypedCurveIsClosed2d(curve, &closed, &st);
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order == 0 ? "parameters as given" : "parameters exchanged");
        const double a = order == 0 ? c.first : c.second, b = order == 0 ? c.second : c.first;
        // Declared inside the loop, so the second order starts from empty outputs and the first
        // order's records are freed before it.
        Outputs out;
        long pieces = -1;
        st = kDirty;
        ZKTypedCurvePartialDelete2d(curve, a, c.middle, b, &pieces, &out.piece1, &out.piece2, &out.removed, &st);
        ASSERT_EQ(st, c.status);
        if (st != ZK_OK)
            continue;
        ASSERT_EQ(pieces, c.pieces);
        EXPECT_EQ(out.piece1.type, c.keptType);
        const double total = LengthOf(curve);
        double sum = LengthOf(&out.piece1) + LengthOf(&out.removed);
        // A single kept piece comes back in piece1, even if it lies at the curve's end; piece2
        // counts only for a cut in the interior of an open curve.
        if (pieces == 2)
            sum += LengthOf(&out.piece2);
        EXPECT_NEAR(sum, total, kGeomEps * std::max(1.0, total)) << "lengths add up";
        tagGPosition2d cs{}, ce{}, ks{}, ke{}, rs{}, re{};
        Ends(curve, cs, ce);
        Ends(&out.piece1, ks, ke);
        Ends(&out.removed, rs, re);
        if (closed != 0) {
            // Kept and removed close the loop, and the removed part holds the middle point.
            EXPECT_TRUE(Near(ke, rs, kGeomEps));
            EXPECT_TRUE(Near(re, ks, kGeomEps));
            // If kept and removed were swapped, the lengths would still add up and the ends would
            // still meet; the middle point tells them apart.
            const tagGPosition2d mid = AtParam(curve, c.middle);
            EXPECT_LT(Off(&out.removed, mid), kGeomEps) << "the removed part holds the middle";
            EXPECT_GT(Off(&out.piece1, mid), kGeomEps) << "what is left does not";
        } else if (pieces == 2) {
            // The order along the curve is piece1, removed, piece2. For the line of length 4 cut
            // from 1 to 2 the lengths are 1 + 1 + 2.
            tagGPosition2d s2{}, e2{};
            Ends(&out.piece2, s2, e2);
            EXPECT_TRUE(Near(ks, cs, kGeomEps));
            EXPECT_TRUE(Near(ke, rs, kGeomEps));
            EXPECT_TRUE(Near(re, s2, kGeomEps));
            EXPECT_TRUE(Near(e2, ce, kGeomEps));
        } else {
            // The cut touches one end of the curve, and the start of the removed part tells which:
            // on the line, cutting 0 to 1 leaves the tail and cutting 3 to 4 leaves the head.
            const bool fromStart = Dist(rs, cs) < kGeomEps;
            if (fromStart) {
                EXPECT_TRUE(Near(re, ks, kGeomEps));
                EXPECT_TRUE(Near(ke, ce, kGeomEps));
            } else {
                EXPECT_TRUE(Near(ks, cs, kGeomEps));
                EXPECT_TRUE(Near(ke, rs, kGeomEps));
                EXPECT_TRUE(Near(re, ce, kGeomEps));
            }
        }
        // The part of the curve between the same parameters is the removed part.
        GTypedCurve2d part{nullptr, 0};
        st = kDirty;
        ZKTypedCurvePartOfCurve2d(curve, a, c.middle, b, &part, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_NEAR(LengthOf(&part), LengthOf(&out.removed), kGeomEps * std::max(1.0, total));
        tagGPosition2d ps{}, pe{};
        Ends(&part, ps, pe);
        // The part may run either way along the curve, so its ends are accepted in both orders.
        EXPECT_TRUE((Near(ps, rs, kGeomEps) && Near(pe, re, kGeomEps)) ||
                    (Near(ps, re, kGeomEps) && Near(pe, rs, kGeomEps)));
        ZKGTypedCurveFreeMem2d(&part, &st);
    }
}

const auto kLine = Of(Curve::Line(P(0, 0), P(4, 0)));
const auto kArcCcw = Of(Curve::Arc(P(0, 0), V(2, 0), 1.0, 1, 0.5, 3.0));
const auto kArcCw = Of(Curve::Arc(P(0, 0), V(2, 0), 1.0, 0, 3.0, 0.5));
const auto kArcSeam = Of(Curve::Arc(P(0, 0), V(2, 0), 1.0, 1, 5.0, 1.0));
const auto kEllipseCcw = Of(Curve::Ellipse(P(1, 1), V(3, 0), 0.5, 1));
const auto kEllipseCw = Of(Curve::Ellipse(P(1, 1), V(3, 0), 0.5, 0));
// Segments of 2, 2 and 3 put the inner vertices at parameters 2 and 4 and the end at 7.
const auto kOpenString = Polyline({P(0, 0), P(2, 0), P(2, 2), P(5, 2)});
// The perimeter is 10, with vertices at 3, 5 and 8. The cut between 2 and 10 with middle 1 removes
// the stretch from 0 to 2, since 10 is the start again.
const auto kClosedString = Polyline({P(0, 0), P(3, 0), P(3, 2), P(0, 2), P(0, 0)});
const auto kRect = Rectangle(P(1, 1), V(4, 0), 0.5);  // 4 x 2
const auto kSpline = Of(Curve::Bsp({P(0, 0), P(1, 2), P(3, -1), P(4, 1), P(6, 0)}, 4));
const auto kClosedSpline = Of(Curve::Bsp({P(0, 0), P(2, -1), P(4, 0), P(4, 3), P(0, 3), P(0, 0)}, 3));

// The subjects above must stay defined before this table: within one source file such globals are
// built in order, and the rows copy the pointers.
const DeleteCase kDeletes[] = {
    {kLine, 1.0, 0.0, 2.0, ZK_OK, 2, GEOM_LINE2D, "line cut in the middle"},
    {kLine, 0.0, 0.0, 1.0, ZK_OK, 1, GEOM_LINE2D, "line cut from its start"},
    {kLine, 3.0, 0.0, 4.0, ZK_OK, 1, GEOM_LINE2D, "line cut to its end"},
    {kLine, 0.0, 0.0, 4.0, ZK_INVALID_ARG, 0, 0, "whole line"},
    {kLine, 1.0, 0.0, 1.0, ZK_INVALID_ARG, 0, 0, "equal parameters"},
    {kLine, 1.0, 0.0, 9.0, ZK_INVALID_ARG, 0, 0, "parameter beyond the line"},
    {kArcCcw, 1.0, 0.0, 2.0, ZK_OK, 2, GEOM_ARC2D, "ccw arc cut inside"},
    {kArcCcw, 0.5, 0.0, 1.5, ZK_OK, 1, GEOM_ARC2D, "ccw arc cut from its start"},
    {kArcCw, 2.0, 0.0, 1.0, ZK_OK, 2, GEOM_ARC2D, "cw arc cut inside"},
    {kArcSeam, 5.5, 0.0, 0.5, ZK_OK, 2, GEOM_ARC2D, "arc over the seam cut across the seam"},
    {kEllipseCcw, 1.0, 1.5, 2.0, ZK_OK, 1, GEOM_ARC2D, "ccw ellipse, middle between"},
    {kEllipseCcw, 1.0, 3.0, 2.0, ZK_OK, 1, GEOM_ARC2D, "ccw ellipse, middle outside"},
    {kEllipseCw, 2.0, 1.5, 1.0, ZK_OK, 1, GEOM_ARC2D, "cw ellipse, middle between"},
    {kEllipseCw, 2.0, 4.0, 1.0, ZK_OK, 1, GEOM_ARC2D, "cw ellipse, middle outside"},
    {kEllipseCcw, 1.0, 1.0, 2.0, ZK_INVALID_ARG, 0, 0, "middle on a parameter of a closed curve"},
    {kOpenString, 1.0, 0.0, 1.5, ZK_OK, 2, GEOM_LINESTRING2D, "open line string cut inside one segment"},
    {kOpenString, 1.0, 0.0, 5.0, ZK_OK, 2, GEOM_LINESTRING2D, "open line string cut over two vertices"},
    {kOpenString, 0.0, 0.0, 3.0, ZK_OK, 1, GEOM_LINESTRING2D, "open line string cut from its start"},
    {kOpenString, 4.0, 0.0, 7.0, ZK_OK, 1, GEOM_LINESTRING2D, "open line string cut to its end"},
    {kClosedString, 1.0, 1.5, 2.0, ZK_OK, 1, GEOM_LINESTRING2D, "closed line string cut inside one segment"},
    {kClosedString, 1.0, 5.0, 2.0, ZK_OK, 1, GEOM_LINESTRING2D, "closed line string, the other way round"},
    {kClosedString, 2.0, 1.0, 10.0, ZK_OK, 1, GEOM_LINESTRING2D, "closed line string to its closing vertex"},
    {kRect, 11.0, 0.5, 1.0, ZK_OK, 1, GEOM_LINESTRING2D, "rectangle cut across its closing corner"},
    {kRect, 1.0, 5.0, 9.0, ZK_OK, 1, GEOM_LINESTRING2D, "rectangle cut over three corners"},
    {kSpline, 0.2, 0.0, 0.6, ZK_OK, 2, GEOM_BSPCURVE2D, "B-spline cut inside"},
    {kSpline, 0.0, 0.0, 0.3, ZK_OK, 1, GEOM_BSPCURVE2D, "B-spline cut from its start"},
    {kClosedSpline, 0.2, 0.3, 0.5, ZK_OK, 1, GEOM_BSPCURVE2D, "closed B-spline, middle between"},
    {kClosedSpline, 0.2, 0.8, 0.5, ZK_OK, 1, GEOM_BSPCURVE2D, "closed B-spline across its seam"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, PartialDeleteTable, ::testing::ValuesIn(kDeletes), Why<DeleteCase>);

class PartialDelete : public HeapCheckedTest {};

TEST_F(PartialDelete, ClosedStringKeptPieceOutgrowsTheInputArrays)
{
    // Cut inside one segment, the kept piece of a 5-point loop has 6 points; the outputs come
    // with blocks shaped like the input (5 points): they are replaced, not overrun, and the old
    // blocks are released.
    const GTypedCurve2d* curve = kClosedString->Typed();
    Outputs out;
    long st = kDirty, pieces = 0;
    for (GTypedCurve2d* o : {&out.piece1, &out.piece2, &out.removed}) {
        ZKTypedCurve2dAllocWithCurve(curve, o, &st);
        ASSERT_EQ(st, ZK_OK);
    }
    ZKTypedCurvePartialDelete2d(curve, 1.0, 1.5, 2.0, &pieces, &out.piece1, &out.piece2, &out.removed, &st);
    ASSERT_EQ(st, ZK_OK);
    // The loop of 10 is cut from 1 to 2. Kept are (2,0), (3,0), (3,2), (0,2), (0,0) and (1,0),
    // running on across the old closing vertex; removed are just (1,0) and (2,0).
    const auto* kept = static_cast<const GLineString2d*>(out.piece1.pRecord);
    ASSERT_EQ(kept->numPoints, 6u);
    EXPECT_TRUE(Near(kept->pPoints[0], P(2, 0)));
    EXPECT_TRUE(Near(kept->pPoints[5], P(1, 0)));
    const auto* gone = static_cast<const GLineString2d*>(out.removed.pRecord);
    ASSERT_EQ(gone->numPoints, 2u);
    EXPECT_EQ(kept->form, FORM_OPEN);
}

TEST_F(PartialDelete, RefusedKindsAndComplexStringRanges)
{
    Outputs out;
    long st = kDirty, pieces = 0;
    GComplexString2d cs{};
    Curve members[2] = {Curve::Line(P(0, 0), P(2, 0)), Curve::Line(P(2, 0), P(2, 2))};
    GTypedCurve2d list[2] = {*members[0].Typed(), *members[1].Typed()};
    // The entries point at the line records inside members, so the string owns nothing and members
    // must outlive it.
    list[0].pRecord = &members[0].line;
    list[1].pRecord = &members[1].line;
    cs.pCurves = list;
    cs.numCurves = 2;
    cs.form = FORM_OPEN;
    GTypedCurve2d tc{&cs, GEOM_COMPLEXSTRING2D};
    // The parameter counts members, with the fraction as the share within one: 0.5 is (1, 0) and
    // 1.5 is (2, 1). Both are in range, so the refusal comes from the kind of curve.
    ZKTypedCurvePartialDelete2d(&tc, 0.5, 0.0, 1.5, &pieces, &out.piece1, &out.piece2, &out.removed, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    GTypedCurve2d part{nullptr, 0};
    // Two members give the range 0 to 2; these values lie before and beyond it.
    for (double bad : {-0.5, 2.5, 7.0}) {
        ZKTypedCurvePartOfCurve2d(&tc, 0.5, 0.0, bad, &part, &st);
        EXPECT_EQ(st, ZK_INVALID_ARG) << bad;
        EXPECT_EQ(part.pRecord, nullptr);
    }
    // From the middle of member 0 to the end of member 1 (share 0 of member 2 steps back).
    ZKTypedCurvePartOfCurve2d(&tc, 0.5, 0.0, 2.0, &part, &st);
    ASSERT_EQ(st, ZK_OK);
    const auto* got = static_cast<const GComplexString2d*>(part.pRecord);
    ASSERT_EQ(got->numCurves, 2u);
    EXPECT_NEAR(LengthOf(&part), 3.0, 1e-12);
    tagGPosition2d s{}, e{};
    Ends(&got->pCurves[0], s, e);
    EXPECT_TRUE(Near(s, P(1, 0)));
    // Asked again into the same output, parameters the other way round: the same part, and the
    // block it held before is not leaked (the heap check of the fixture sees to that).
    ZKTypedCurvePartOfCurve2d(&tc, 2.0, 0.0, 0.5, &part, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(LengthOf(&part), 3.0, 1e-12);
    // Read again, because the call may have replaced the record that got pointed to.
    got = static_cast<const GComplexString2d*>(part.pRecord);
    ASSERT_EQ(got->numCurves, 2u);
    Ends(&got->pCurves[0], s, e);
    EXPECT_TRUE(Near(s, P(1, 0)));
    ZKGTypedCurveFreeMem2d(&part, &st);
    EXPECT_EQ(st, ZK_OK);
}

TEST_F(PartialDelete, AllocationFailureLeavesTheOutputsAsTheyWere)
{
    for (const auto& subject : {kClosedString, kSpline, kClosedSpline, kEllipseCcw, kLine}) {
        const GTypedCurve2d* curve = subject->Typed();
        double lo = 0.0, hi = 0.0;
        long st = kDirty;
        ZKTypedCurveGetParameterRange2d(curve, &lo, &hi, &st);
        // At 30, 45 and 60 percent of the range the cut stays off both ends, so open curves take
        // the two-piece path and closed ones have their middle inside the cut.
        const double a = lo + 0.3 * (hi - lo), b = lo + 0.6 * (hi - lo), m = lo + 0.45 * (hi - lo);
        ForEachAllocationFailure(
            [&] {
                // Outputs lives inside the lambda, so whatever a run returned is freed when it
                // ends, before the heap count is compared.
                Outputs out;
                long pieces = 0;
                ZKTypedCurvePartialDelete2d(curve, a, m, b, &pieces, &out.piece1, &out.piece2, &out.removed, &st);
                if (st != ZK_OK) {
                    EXPECT_EQ(out.piece1.pRecord, nullptr);
                    EXPECT_EQ(out.removed.pRecord, nullptr);
                }
            },
            [&](long, long before) {
                EXPECT_TRUE(st == ZK_NO_MEMORY || st == ZK_LIBRARY_ERROR) << st;
                EXPECT_EQ(BSHeapOutstanding(), before);
            });
        ForEachAllocationFailure(
            [&] {
                GTypedCurve2d part{nullptr, 0};
                ZKTypedCurvePartOfCurve2d(curve, a, m, b, &part, &st);
                // A status of its own, since freeing the part would otherwise overwrite st, which
                // the check reads next.
                long s2 = 0;
                if (part.pRecord != nullptr)
                    ZKGTypedCurveFreeMem2d(&part, &s2);
            },
            [&](long, long before) {
                EXPECT_TRUE(st == ZK_NO_MEMORY || st == ZK_LIBRARY_ERROR) << st;
                EXPECT_EQ(BSHeapOutstanding(), before);
            });
    }
}

}  // namespace
