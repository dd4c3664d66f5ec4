// B-spline surface records and ruled surfaces: collapsed edges, closure forms, knot tolerance,
// the fit through rows of points, parameters and points round trip, outward normals against
// finite differences, range boxes, transforms (in place and into other records, without leaks)
// and validity.
#include "heap_fixture.h"
#include "surface_test_records.h"
#include "tolerance_guard.h"

#include <cmath>
#include <cstring>

using namespace spacekit_test;

namespace {

// The two empty fixtures only split the tests into a B-spline group and a ruled group; both take
// their shared set-up from HeapCheckedTest.
class BspSurfaceRecords : public HeapCheckedTest {};
class RuledSurfaces : public HeapCheckedTest {};

// Releases what the record holds, not the record itself, which lives on the test's stack. A failed
// release is reported, but the test goes on.
void Free(GBspSurface& s)
{
    long st = ZK_OK;
    ZKGBspSurfaceFreeMem(&s, &st);
    EXPECT_EQ(st, ZK_OK);
}

void Free(GRuled& r)
{
    long st = ZK_OK;
    ZKGRuledFreeMem(&r, &st);
    EXPECT_EQ(st, ZK_OK);
}

double Dot(const tagGVector& a, const tagGUnitVector& n)
{
    return a.x * n.x + a.y * n.y + a.z * n.z;
}

// Here h is the whole parameter distance from a to b. For points taken at u - 1e-5 and u + 1e-5
// the caller must pass 2e-5, or the derivative comes out twice too long.
tagGVector Between(const tagGPosition& a, const tagGPosition& b, double h)
{
    return V((b.x - a.x) / h, (b.y - a.y) / h, (b.z - a.z) / h);
}

double Len(const tagGVector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The outward normal at (u, v) is of unit length and orthogonal to both partial derivatives,
// taken by central differences of the evaluator with step h.
template <typename Eval>
void ExpectNormalOrthogonal(Eval eval, double u, double v, double h)
{
    // An ASSERT that fails in here leaves only this helper, so the calling test carries on with
    // its next parameters. Both u and v must lie at least h inside the range, because the
    // evaluator is also called at u - h, u + h, v - h and v + h.
    tagGPosition p{}, pu0{}, pu1{}, pv0{}, pv1{};
    tagGUnitVector n{}, ignored{};
    ASSERT_EQ(eval(u, v, p, n), ZK_OK);
    ASSERT_EQ(eval(u - h, v, pu0, ignored), ZK_OK);
    ASSERT_EQ(eval(u + h, v, pu1, ignored), ZK_OK);
    ASSERT_EQ(eval(u, v - h, pv0, ignored), ZK_OK);
    ASSERT_EQ(eval(u, v + h, pv1, ignored), ZK_OK);
    EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0, 1e-12);
    // The central difference has an error of order h squared, about 1e-10 for h = 1e-5, and
    // rounding adds roughly 1e-11. Both are far below the 1e-6 allowed below.
    const tagGVector su = Between(pu0, pu1, 2 * h), sv = Between(pv0, pv1, 2 * h);
    // Dividing by the length turns the product into the cosine of the angle, so the limit does not
    // depend on the size of the surface. A derivative of zero length would give NaN and fail, so
    // this check cannot be used on a collapsed edge.
    EXPECT_NEAR(Dot(su, n) / Len(su), 0.0, 1e-6) << "at (" << u << ", " << v << ")";
    EXPECT_NEAR(Dot(sv, n) / Len(sv), 0.0, 1e-6) << "at (" << u << ", " << v << ")";
}

// ---- collapsed edges and forms ------------------------------------------------------------

TEST_F(BspSurfaceRecords, CollapsedEdgesAreFoundByRowAndColumn)
{
    // The flags choose which poles coincide, vForm is the stored form the check reads, and uEdge
    // and vEdge are the expected answers.
    struct Case {
        bool firstRowCollapsed;
        bool lastRowCollapsed;
        bool firstColumnCollapsed;
        unsigned char vForm;
        unsigned char uEdge, vEdge;
        const char* why;
    } cases[] = {
        {true, false, false, FORM_UNKNOWN, DEGENERATE_NONE, DEGENERATE_LOW, "the row v = low collapsed"},
        {true, true, false, FORM_OPEN, DEGENERATE_NONE, DEGENERATE_BOTH, "both rows collapsed"},
        {false, true, false, FORM_OPEN, DEGENERATE_NONE, DEGENERATE_HIGH, "only the row v = high"},
        {true, false, false, FORM_CLOSED, DEGENERATE_NONE, DEGENERATE_BOTH,
         "a closed v takes the low row's answer for the high one"},
        {false, false, true, FORM_UNKNOWN, DEGENERATE_LOW, DEGENERATE_NONE, "the column u = low collapsed"},
        {false, false, false, FORM_UNKNOWN, DEGENERATE_NONE, DEGENERATE_NONE, "nothing collapsed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GBspSurface s{};
        // The net has 3 poles in u and 4 in v, so j == 0 and j == 3 are the rows at the two ends
        // of v.
        FillSurface(s, 3, 4, 3, 3, [&](unsigned i, unsigned j) {
            // The position does not depend on i, so the three poles of the row fall on one point:
            // (1, 0, 0) for the low row and (1, 3, 0) for the high one.
            if ((c.firstRowCollapsed && j == 0) || (c.lastRowCollapsed && j == 3))
                return P(1, j, 0);
            // The same for a column: all four poles with i == 0 share (0, 0, 5).
            if (c.firstColumnCollapsed && i == 0)
                return P(0, 0, 5);
            // Poles outside the collapsed edges stay distinct. In the closed case the high row is
            // still (0, 3, 0), (1, 3, 0.3), (2, 3, 0.6), so the answer DEGENERATE_BOTH can come
            // only from the stored form.
            return P(i, j, 0.1 * i * j);
        });
        s.vForm = c.vForm;
        // The outputs start at odd values so that a call which leaves them unwritten is noticed.
        unsigned char uEdge = 99, vEdge = 99;
        long st = -1;
        ZKBspSurfaceCheckEdges(&s, &uEdge, &vEdge, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(uEdge, c.uEdge);
        EXPECT_EQ(vEdge, c.vEdge);
        Free(s);
    }
}

// A quarter-turn-free tube: the u rows run round a circle of 8 poles whose first and last meet.
void FillTube(GBspSurface& s)
{
    // Taking i % 8 before the angle makes pole 8 identical to pole 0, both (1, 0) in x and y; the
    // cosine and sine of a full turn would leave a rounding gap. In v the three rows stand at z =
    // 0, 1 and 2, so that direction is open.
    FillSurface(s, 9, 3, 3, 2, [](unsigned i, unsigned j) {
        const double a = 2 * kPi * (i % 8) / 8.0;
        return P(std::cos(a), std::sin(a), static_cast<double>(j));
    });
}

TEST_F(BspSurfaceRecords, ClosureFormsAndTheValidityOfStoredForms)
{
    GBspSurface open{}, tube{};
    FillDome(open);
    FillTube(tube);
    unsigned char uf = 0, vf = 0;
    long st = -1;
    ZKBspSurfaceCheckForm(&open, &uf, &vf, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(uf, FORM_OPEN);
    EXPECT_EQ(vf, FORM_OPEN);
    ZKBspSurfaceCheckForm(&tube, &uf, &vf, &st);
    EXPECT_EQ(st, ZK_OK);
    // Either closed form is accepted, because this test does not settle whether the tangents also
    // agree at the seam. The value found is kept in uf and stored in the record further down.
    EXPECT_TRUE(uf == FORM_CLOSED || uf == FORM_CLOSED_WITH_TANGENT) << int(uf);
    EXPECT_EQ(vf, FORM_OPEN);

    int valid = -1;
    tube.uForm = FORM_UNKNOWN;
    // The status tells whether the check could run and valid carries the verdict, so an invalid
    // surface still returns ZK_OK.
    ZKBspSurfaceValid(&tube, 0, &valid, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(valid, 1) << "an unclassified form accepts any closure";
    tube.uForm = FORM_OPEN;
    ZKBspSurfaceValid(&tube, 0, &valid, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(valid, 0) << "a stored open form on a closed surface";
    // With the stored form equal to the computed one the same poles pass again, which shows that
    // the form alone caused the refusal above.
    tube.uForm = uf;
    ZKBspSurfaceValid(&tube, 0, &valid, &st);
    EXPECT_EQ(valid, 1) << "the form the library finds";
    Free(open);
    Free(tube);
}

// ---- knot tolerance -------------------------------------------------------------------------

TEST_F(BspSurfaceRecords, KnotToleranceScalesWithSizeAndRangeAndDropsBelowShortSpans)
{
    ToleranceGuard guard;
    // The expected numbers below are worked out from the distance tolerance of 1e-6 set here, so
    // they must not depend on what another test left behind.
    ToleranceGuard::Restore(1e-6, 1e-10, 1e-3);
    GBspSurface s{};
    FillSurface(s, 4, 4, 3, 3, [](unsigned i, unsigned j) { return P(i, j, 0); });
    // This is the cached size of the surface. The poles themselves span only 3, so a result of
    // 1e-6 / 200 = 5e-9 shows that the cached value is used and the net is not measured.
    s.length = 200.0;
    double tol = 0.0;
    long st = -1;
    ZKBspSurfaceGetKnotTolerance(&s, &tol, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_NEAR(tol, 5e-9, 1e-20) << "1e-6 / 200 over a mean range of 1";
    // Knots 0 0 0 0.5 0.5+1e-9 1 1 1 in u: the gap of 1e-9 lowers it to a tenth.
    s.pUKnots[3] = 0.5;
    // The gap of 1e-9 is shorter than the tolerance of 5e-9 found above, which would merge the two
    // knots. A tenth of the gap, 1e-10, keeps them apart.
    s.pUKnots[4] = 0.5 + 1e-9;
    ZKBspSurfaceGetKnotTolerance(&s, &tol, &st);
    EXPECT_EQ(st, ZK_OK);
    // The margin is wider than the 1e-20 used above because 0.5 + 1e-9 is rounded when stored, so
    // the gap read back is not exactly 1e-9.
    EXPECT_NEAR(tol, 1e-10, 1e-16);
    // Without a cached size the pole net sizes it: rows of length 3, so 1e-6 / 3.
    UniformKnots(s.pUKnots, 4, 3);
    // A negative length stands for no cached size. The even knots had to be put back first, or the
    // short gap would still hold the result at 1e-10.
    s.length = -1.0;
    ZKBspSurfaceGetKnotTolerance(&s, &tol, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_NEAR(tol, 1e-6 / 3.0, 1e-15);
    Free(s);
}

// ---- direct fit ------------------------------------------------------------------------------

std::vector<tagGPosition> Grid(int rows, int perRow)
{
    std::vector<tagGPosition> pts;
    // The points go out row by row with k running fastest, so point k of row r is at index r *
    // perRow + k. That is the order in which the per-row counts divide the array.
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < perRow; ++k)
            pts.push_back(P(k, r, std::sin(0.4 * k) * std::cos(0.3 * r)));
    return pts;
}

TEST_F(BspSurfaceRecords, DirectFitPassesThroughTheRows)
{
    const std::vector<tagGPosition> pts = Grid(3, 4);
    // One count per row: three rows of four points make up the 12 positions.
    const int counts[] = {4, 4, 4};
    GBspSurface s{};
    long st = -1;
    ZKBspSurfaceDirectFit(3, counts, pts.data(), 3, 3, FORM_OPEN, FORM_OPEN, &s, &st);
    ASSERT_EQ(st, ZK_OK);
    // A fitted surface stands for no other surface, so no source is attached.
    EXPECT_EQ(s.pSurface, nullptr);
    // The parameters the fit gave to each point are not known here, so each point is first
    // inverted and then evaluated. Only a point that lies on the surface comes back to itself, so
    // the second call is what proves the fit.
    for (const tagGPosition& p : pts) {
        double u = 0, v = 0;
        tagGPosition at{};
        tagGUnitVector n{};
        ZKBspSurfaceParFromPosition(&s, &p, &u, &v, &st);
        ASSERT_EQ(st, ZK_OK);
        ZKBspSurfacePointOutwardNorm(&s, u, v, 0, &at, &n, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_TRUE(Near(at, p, 1e-7));
    }
    Free(s);
}

TEST_F(BspSurfaceRecords, DirectFitStagesFewPointsOnTheStackAndManyOnTheHeap)
{
    struct Case {
        // The first allocation to fail shows which path was taken, since the staging buffer and
        // the library report different codes. The two sizes lie on either side of the switch
        // without fixing where it is.
        int rows, perRow;
        long firstFailure;
        const char* why;
    } cases[] = {
        {3, 4, ZK_LIBRARY_ERROR, "12 points: the first allocation is the library's own"},
        {10, 12, ZK_NO_MEMORY, "120 points: the first allocation is the staging buffer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<tagGPosition> pts = Grid(c.rows, c.perRow);
        // The round brackets matter: they give c.rows entries, each equal to c.perRow, such as ten
        // counts of 12. Braces would give a vector of just two numbers.
        const std::vector<int> counts(c.rows, c.perRow);
        // Only the first starved run has a known culprit, so the exact code is compared once.
        // Later runs need only fail and leave nothing behind.
        bool first = true;
        // The first callable runs the fit unhindered, and the second repeats it with allocation k
        // made to fail. Both must do the same work, or k would not refer to the same allocation.
        ForEachAllocationFailure(
            [&] {
                GBspSurface s{};
                long st = ZK_OK;
                ZKBspSurfaceDirectFit(c.rows, counts.data(), pts.data(), 4, 4, FORM_OPEN, FORM_OPEN, &s, &st);
                long ignored = ZK_OK;
                ZKGBspSurfaceFreeMem(&s, &ignored);
            },
            [&](long k, long before) {
                GBspSurface s{};
                long st = ZK_OK;
                BSHeapFailAt(k);
                ZKBspSurfaceDirectFit(c.rows, counts.data(), pts.data(), 4, 4, FORM_OPEN, FORM_OPEN, &s, &st);
                // Failure is switched off before the checks and the release, so that it strikes
                // nothing but the fit.
                BSHeapFailAt(0);
                EXPECT_NE(st, ZK_OK);
                if (first) {
                    EXPECT_EQ(st, c.firstFailure);
                }
                first = false;
                long ignored = ZK_OK;
                // The record is released after the failed fit too, so whatever a broken-off fit
                // leaves in it must be fit for release. The count of outstanding blocks is
                // compared only after that.
                ZKGBspSurfaceFreeMem(&s, &ignored);
                EXPECT_EQ(BSHeapOutstanding(), before);
            });
    }
}

// ---- evaluation ------------------------------------------------------------------------------

TEST_F(BspSurfaceRecords, ParametersAndPositionsRoundTripOverAGrid)
{
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        GBspSurface s{};
        FillDome(s, rational);
        // The steps run 0.05, 0.20 and so on to 0.95, seven values in each direction, and so stay
        // off the edges of the range.
        for (double u = 0.05; u < 1.0; u += 0.15)
            for (double v = 0.05; v < 1.0; v += 0.15) {
                tagGPosition p{};
                tagGUnitVector n{};
                long st = -1;
                ZKBspSurfacePointOutwardNorm(&s, u, v, 1, &p, &n, &st);
                ASSERT_EQ(st, ZK_OK);
                double pu = -1, pv = -1;
                ZKBspSurfaceParFromPosition(&s, &p, &pu, &pv, &st);
                ASSERT_EQ(st, ZK_OK);
                EXPECT_NEAR(pu, u, 1e-7);
                EXPECT_NEAR(pv, v, 1e-7);
                tagGPosition back{};
                ZKBspSurfacePointOutwardNorm(&s, pu, pv, 0, &back, &n, &st);
                // This is the stricter check of the two. The dome is 3 wide over a parameter range
                // of 1, so a parameter error of 1e-7 would move the point by about 3e-7, well over
                // the 1e-9 allowed here.
                EXPECT_TRUE(Near(back, p, 1e-9));
            }
        Free(s);
    }
}

TEST_F(BspSurfaceRecords, OutwardNormalsAreUnitOrthogonalAndFollowPosOrient)
{
    GBspSurface s{};
    FillDome(s, true);
    // The lambda gives the evaluator the shape ExpectNormalOrthogonal calls. It captures s by
    // reference, so the change to posOrient below takes effect without a new lambda.
    auto eval = [&](double u, double v, tagGPosition& p, tagGUnitVector& n) {
        long st = -1;
        ZKBspSurfacePointOutwardNorm(&s, u, v, 1, &p, &n, &st);
        return st;
    };
    for (double u : {0.1, 0.5, 0.85})
        for (double v : {0.2, 0.6})
            ExpectNormalOrthogonal(eval, u, v, 1e-5);
    tagGPosition p{};
    tagGUnitVector up{}, down{};
    ASSERT_EQ(eval(0.3, 0.4, p, up), ZK_OK);
    s.posOrient = 0;
    ASSERT_EQ(eval(0.3, 0.4, p, down), ZK_OK);
    // The tangent checks above hold for a normal of either sign, so the flag needs this comparison
    // of its own.
    EXPECT_TRUE(Near(down, U(-up.x, -up.y, -up.z), 1e-12)) << "posOrient 0 turns the normal round";
    Free(s);
}

TEST_F(BspSurfaceRecords, RangeBoxOfARationalSurfaceIsTheBoxOfItsUnweightedPoles)
{
    GBspSurface s{};
    FillDome(s, true);
    tagGBox box{};
    long st = -1;
    ZKBspSurfaceRangeBox(&s, &box, &st);
    EXPECT_EQ(st, ZK_OK);
    // The bounds must equal the pole coordinates as stored. Scaling by the weights, or dividing by
    // them once more, would shift them.
    EXPECT_DOUBLE_EQ(box.low.x, 0.0);
    EXPECT_DOUBLE_EQ(box.high.x, 3.0);
    EXPECT_DOUBLE_EQ(box.high.y, 3.0);
    // For z the loop shows only that the box holds all 16 poles, not that it is tight.
    for (unsigned k = 0; k < 16; ++k) {
        EXPECT_LE(box.low.z, s.pPoles[k].z);
        EXPECT_GE(box.high.z, s.pPoles[k].z);
    }
    Free(s);
}

// ---- transform -------------------------------------------------------------------------------

tagGTransf Moved()
{
    // Points stand on the left of a transform, as in p * T, so the rotation is applied first and
    // the translation second. Swapping the factors would send points elsewhere.
    return RotateTransf(0.7, U(0, 0, 1), P(1, 2, 3)) * TranslateTransf(V(5, -1, 2));
}

// A plane that the surface stands for, as its source surface.
GTypedSurface* NewPlaneSource()
{
    // The block comes from ZKAlloc because the record whose pSurface receives it becomes its owner
    // and releases it with the rest. The tests never free it themselves.
    GTypedSurface* ts = static_cast<GTypedSurface*>(ZKAlloc(sizeof(GTypedSurface)));
    long st = ZK_OK;
    ZKGTypedSurfaceAllocMem(GEOM_PLANE, 0, 0, 0, 0, 0, ts, &st);
    // The cast is valid only because the record was allocated as GEOM_PLANE.
    GPlane& pl = *static_cast<GPlane*>(ts->pRecord);
    pl.rootPoint = P(0, 0, 0);
    pl.normal = U(0, 0, 1);
    pl.uDirection = U(1, 0, 0);
    return ts;
}

TEST_F(BspSurfaceRecords, TransformInPlaceKeepsTheParameterisationAndMovesTheSourceToo)
{
    GBspSurface s{};
    FillDome(s, true);
    GBspSurface before{};
    long st = ZK_OK;
    // The transform overwrites s, so a separate copy with its own arrays is needed to compare
    // against.
    ZKGBspSurfaceCopyWithAlloc(&s, &before, &st);
    ASSERT_EQ(st, ZK_OK);
    // The loop is closed by repeating its first point, hence five points for four corners. It lies
    // in parameter space, so moving the surface must leave it in place.
    const tagGPosition2d square[] = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}, {0.1, 0.1}};
    ZKGBoundaries2dFromNGPosition2ds(5, square, &s.boundaries2d, &st);
    ASSERT_EQ(st, ZK_OK);
    s.pSurface = NewPlaneSource();
    GTypedSurface* source = s.pSurface;
    const tagGTransf T = Moved();
    // The same record is both input and output, so nothing may be released or overwritten before
    // it has been read.
    ZKBspSurfaceTransform(&s, &T, &s, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(s.pSurface, source) << "the source surface is mapped where it is, not replaced";
    EXPECT_TRUE(Near(static_cast<GPlane*>(source->pRecord)->rootPoint, P(0, 0, 0) * T, 1e-12));
    for (unsigned k = 0; k < 16; ++k) {
        EXPECT_TRUE(Near(s.pPoles[k], before.pPoles[k] * T, 1e-12));
        // Weights and knots are compared exactly: an affine map acts on the poles alone, and
        // recomputing the others could only add rounding.
        EXPECT_EQ(s.pWeights[k], before.pWeights[k]);
    }
    for (unsigned k = 0; k < 8; ++k)
        EXPECT_EQ(s.pUKnots[k], before.pUKnots[k]);
    EXPECT_EQ(s.boundaries2d.numBoundaries, 1u);
    EXPECT_EQ(s.uForm, FORM_OPEN) << "forms recomputed";
    EXPECT_EQ(s.vForm, FORM_OPEN);
    // Points map as the transform says.
    tagGPosition a{}, b{};
    tagGUnitVector n{};
    ZKBspSurfacePointOutwardNorm(&before, 0.3, 0.6, 0, &a, &n, &st);
    ZKBspSurfacePointOutwardNorm(&s, 0.3, 0.6, 0, &b, &n, &st);
    // Equal poles are not quite enough. This evaluates both surfaces at the same (u, v) and so
    // shows that the parameterisation was kept as well.
    EXPECT_TRUE(Near(b, a * T, 1e-9));
    Free(s);
    Free(before);
}

TEST_F(BspSurfaceRecords, TransformIntoAnotherRecordReplacesItsSourceWithoutLeaking)
{
    GBspSurface s{}, out{};
    FillDome(s, true);
    s.pSurface = NewPlaneSource();
    // The target starts with a smaller net and a source of its own. The transform has to replace
    // both, going from 2 to 4 poles in u, and release the old blocks.
    FillSurface(out, 2, 2, 2, 2, [](unsigned i, unsigned j) { return P(i, j, 0); });
    out.pSurface = NewPlaneSource();
    const tagGTransf T = Moved();
    long st = -1;
    ZKBspSurfaceTransform(&s, &T, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(out.uNumPoles, 4u);
    // Two records sharing one source would release it twice at the end of the test.
    EXPECT_NE(out.pSurface, s.pSurface);
    EXPECT_TRUE(Near(out.pPoles[15], s.pPoles[15] * T, 1e-12));
    EXPECT_TRUE(Near(static_cast<GPlane*>(out.pSurface->pRecord)->rootPoint, P(0, 0, 0) * T, 1e-12));
    int valid = 0;
    ZKBspSurfaceValid(&out, 0, &valid, &st);
    EXPECT_EQ(valid, 1);
    tagGTransf flat = Moved();
    // With its matrix all zero the transform would flatten every pole onto one point. It has no
    // inverse and is refused.
    std::memset(&flat.matrix, 0, sizeof flat.matrix);
    ZKBspSurfaceTransform(&s, &flat, &out, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "a singular transform";
    Free(s);
    // The refused call still leaves out in a state that can be released.
    Free(out);
}

TEST_F(BspSurfaceRecords, TransformIntoAFreshRecordStarvedAtEveryAllocation)
{
    // The input is built before any failure is set, so only allocations made by the transform are
    // starved.
    GBspSurface s{};
    FillDome(s, true);
    s.pSurface = NewPlaneSource();
    const tagGTransf T = Moved();
    ForEachAllocationFailure(
        [&] {
            GBspSurface out{};
            long st = ZK_OK, ignored = ZK_OK;
            ZKBspSurfaceTransform(&s, &T, &out, &st);
            ZKGBspSurfaceFreeMem(&out, &ignored);
        },
        [&](long k, long before) {
            GBspSurface out{};
            long st = ZK_OK, ignored = ZK_OK;
            BSHeapFailAt(k);
            ZKBspSurfaceTransform(&s, &T, &out, &st);
            BSHeapFailAt(0);
            // The code depends on who asked for the memory that was refused, so either is
            // accepted. Success is not, since every run here loses an allocation.
            EXPECT_TRUE(st == ZK_NO_MEMORY || st == ZK_LIBRARY_ERROR) << st;
            ZKGBspSurfaceFreeMem(&out, &ignored);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    Free(s);
}

// ---- validity --------------------------------------------------------------------------------

TEST_F(BspSurfaceRecords, ValidityTable)
{
    struct Case {
        // Each edit spoils, or leaves alone, a fresh rational dome of 4 by 4 poles and 8 knots per
        // direction, so no case sees the damage of another.
        std::function<void(GBspSurface&)> edit;
        int valid;
        const char* why;
    } cases[] = {
        {[](GBspSurface&) {}, 1, "the dome as built"},
        {[](GBspSurface& s) { s.uOrder = 1; }, 0, "an order below 2"},
        {[](GBspSurface& s) { s.uNumKnots = 7; }, 0, "a knot count that is not poles + order"},
        {[](GBspSurface& s) { s.pVKnots[5] = 0.1; }, 0, "knots that decrease"},
        {[](GBspSurface& s) { s.uForm = 7; }, 0, "a form beyond the table"},
        {[](GBspSurface& s) { s.uParamEdge = DEGENERATE_LOW; }, 0, "a collapsed edge the poles do not have"},
        {[](GBspSurface& s) { s.uParamEdge = DEGENERATE_NONE; }, 1, "the edges as the poles give them"},
        {[](GBspSurface& s) { s.properties = 4; }, 0, "properties beyond 3"},
        {[](GBspSurface& s) { s.uvRange = UV_RANGE_BOTH; }, 0, "a range by loops without a loop"},
        {[](GBspSurface& s) {
             // Once the range is given by parameters all four bounds count, so the v bounds are
             // set too, here to the full knot range.
             s.uvRange = UV_RANGE_PARAMETERS;
             s.uMin = 0.2, s.uMax = 0.8, s.vMin = 0.0, s.vMax = 1.0;
         },
         1, "a parameter rectangle inside the knots"},
        {[](GBspSurface& s) {
             s.uvRange = UV_RANGE_PARAMETERS;
             // The knots end at 1, so uMax = 1.5 asks for a part of the surface that does not
             // exist.
             s.uMin = 0.2, s.uMax = 1.5, s.vMin = 0.0, s.vMax = 1.0;
         },
         0, "a rectangle beyond the last knot"},
        {[](GBspSurface& s) {
             ZKFree(s.pWeights);
             // Clearing the pointer keeps the release at the end of the loop from freeing the
             // weights a second time. The record still claims to be rational, and that is what
             // makes it invalid.
             s.pWeights = nullptr;
         },
         0, "rational without weights"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GBspSurface s{};
        FillDome(s, true);
        c.edit(s);
        int valid = -1;
        long st = -1;
        ZKBspSurfaceValid(&s, 0, &valid, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(valid, c.valid);
        // One case set the count to 7. The true value is put back so that the record describes the
        // arrays it really holds when it is released.
        s.uNumKnots = 8;
        Free(s);
    }
}

// ---- ruled surfaces --------------------------------------------------------------------------

TEST_F(RuledSurfaces, PointsBetweenParallelLinesAndTheRangeOfV)
{
    ToleranceGuard guard;
    // The case with v = 1.0000001 depends on this. The rulings are sqrt(4 * 4 + 2 * 2), about 4.47
    // long, so it overshoots by 4.5e-7, inside the 1e-6 allowed. At v = 1.1 the overshoot is about
    // 0.45.
    ToleranceGuard::Restore(1e-6, 1e-10, 1e-3);
    // The record takes over both curves, and releasing it releases them.
    GRuled r = MakeRuled(NewLine(P(0, 0, 0), U(1, 0, 0), 0, 10), NewLine(P(0, 4, 2), U(1, 0, 0), 0, 10));
    struct Case {
        double u, v;
        long status;
        tagGPosition point;
        const char* why;
    } cases[] = {
        {5, 0.5, ZK_OK, P(5, 2, 1), "the midpoint of the middle ruling"},
        {0, 0, ZK_OK, P(0, 0, 0), "the start of the base"},
        {10, 1, ZK_OK, P(10, 4, 2), "the end of the top"},
        {5, 1.0000001, ZK_OK, P(5, 4, 2), "v past 1 within the distance tolerance"},
        {5, 1.1, ZK_INVALID_ARG, P(0, 0, 0), "v beyond the top"},
        {-0.1, 0.5, ZK_INVALID_ARG, P(0, 0, 0), "u before the base"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        tagGPosition p{};
        tagGUnitVector n{};
        long st = -1;
        ZKRuledPointOutwardNorm(&r, c.u, c.v, 1, &p, &n, &st);
        EXPECT_EQ(st, c.status);
        // In the refused cases the table's point is only a filler, so it is not compared.
        if (c.status == ZK_OK) {
            EXPECT_TRUE(Near(p, c.point, 1e-9));
        }
    }
    Free(r);
}

TEST_F(RuledSurfaces, OutwardNormalsAreUnitAndOrthogonalOverCurvedRulings)
{
    // The base waves in the plane z = 0 while the top climbs along a parabola, so the direction of
    // the rulings changes with u and the normal turns along each ruling.
    GRuled r = MakeRuled(NewSpline(5, [](unsigned k) { return P(k, std::sin(0.8 * k), 0); }),
                         NewSpline(5, [](unsigned k) { return P(k, 0.3 * k, 3 + 0.2 * k * k); }));
    auto eval = [&](double u, double v, tagGPosition& p, tagGUnitVector& n) {
        long st = -1;
        ZKRuledPointOutwardNorm(&r, u, v, 1, &p, &n, &st);
        return st;
    };
    for (double u : {0.15, 0.5, 0.8})
        for (double v : {0.2, 0.7})
            ExpectNormalOrthogonal(eval, u, v, 1e-5);
    tagGPosition p{};
    tagGUnitVector n{}, reversed{};
    ASSERT_EQ(eval(0.4, 0.5, p, n), ZK_OK);
    // The lambda sees this change because it holds r by reference.
    r.isRevNormal = 1;
    ASSERT_EQ(eval(0.4, 0.5, p, reversed), ZK_OK);
    EXPECT_TRUE(Near(reversed, U(-n.x, -n.y, -n.z), 1e-12));
    // v = 0 and v = 1 lie on the curves at the same parameter (B-splines map linearly).
    tagGPosition onBase{}, onTop{}, c0{}, c1{};
    tagGUnitVector t{};
    long st = ZK_OK;
    ASSERT_EQ(eval(0.37, 0, onBase, n), ZK_OK);
    ASSERT_EQ(eval(0.37, 1, onTop, n), ZK_OK);
    ZKGTypedCurvePtTan(r.pBaseCurve, 0.37, &c0, &t, &st);
    ZKGTypedCurvePtTan(r.pTopCurve, 0.37, &c1, &t, &st);
    // At the two ends of v the surface must reproduce its curves. The margin is 1e-9 because the
    // points are reached by two separate evaluations.
    EXPECT_TRUE(Near(onBase, c0, 1e-9));
    EXPECT_TRUE(Near(onTop, c1, 1e-9));
    Free(r);
}

// A ruled surface has no parameters of a position of its own; its spline (the same surface
// over [0, 1] in u) gives them, and the ruled surface evaluates them back to the position.
TEST_F(RuledSurfaces, PositionsRoundTripThroughTheRuledSpline)
{
    // The base line fixes the u range of the ruled surface at 2 to 12, while its spline runs over
    // 0 to 1. So u = 2 + 10 * su, and for example u = 2.5 corresponds to su = 0.05.
    GRuled r = MakeRuled(NewLine(P(0, 0, 0), U(1, 0, 0), 2, 12),
                         NewSpline(6, [](unsigned k) { return P(2 * k, 3 + std::sin(1.0 * k), 2 + 0.1 * k * k); }));
    ZDLbsp_surface* lib = nullptr;
    GBspSurface spline{};
    long st = -1, rc = 0;
    ZKGRuledToZDLbsp_surface(&r, &lib, &st);
    ASSERT_EQ(st, ZK_OK);
    ZKZDLbsp_surfaceToGBspSurface(lib, &spline, &st);
    ASSERT_EQ(st, ZK_OK);
    // The library's surface is released with the library's own function as soon as it has been
    // converted. The loop below relies on the spline having its own data.
    BSFreeSurface(&rc, lib);
    // Five values of u, from 2.5 to 11.5, stay inside the range, while v includes both bounding
    // curves.
    for (double u = 2.5; u < 12; u += 2.25)
        for (double v : {0.0, 0.3, 0.75, 1.0}) {
            tagGPosition p{}, back{};
            tagGUnitVector n{};
            ZKRuledPointOutwardNorm(&r, u, v, 1, &p, &n, &st);
            ASSERT_EQ(st, ZK_OK);
            double su = -1, sv = -1;
            ZKBspSurfaceParFromPosition(&spline, &p, &su, &sv, &st);
            ASSERT_EQ(st, ZK_OK);
            EXPECT_NEAR(2 + 10 * su, u, 1e-7) << "u over the base line's range 2..12";
            EXPECT_NEAR(sv, v, 1e-7);
            ZKRuledPointOutwardNorm(&r, 2 + 10 * su, sv, 1, &back, &n, &st);
            ASSERT_EQ(st, ZK_OK);
            EXPECT_TRUE(Near(back, p, 1e-9));
        }
    Free(spline);
    Free(r);
}

TEST_F(RuledSurfaces, UOverAnEllipseRunsRoundItsTurnAndAnUnboundedBaseIsRefused)
{
    GRuled ring = MakeRuled(NewCircle(P(0, 0, 0), 2), NewCircle(P(0, 0, 3), 1));
    tagGPosition p{};
    tagGUnitVector n{};
    long st = -1;
    for (double u : {0.0, 1.0, kPi, 5.0, 2 * kPi}) {
        SCOPED_TRACE(u);
        // With v = 0 the point stays on the base circle, so its distance from the axis must be 2
        // and its z must be 0 for every u.
        ZKRuledPointOutwardNorm(&ring, u, 0, 1, &p, &n, &st);
        ASSERT_EQ(st, ZK_OK) << "an ellipse's parameter is its angle, not +-1e30";
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-9);
        EXPECT_NEAR(p.z, 0.0, 1e-12);
    }
    ZKRuledPointOutwardNorm(&ring, 0, 0, 1, &p, &n, &st);
    EXPECT_TRUE(Near(p, P(2, 0, 0), 1e-12)) << "u = 0 is the ellipse's point at angle 0";
    // A turn ends at about 6.283, so 7 is out of range. The parameter is not wrapped round.
    ZKRuledPointOutwardNorm(&ring, 7.0, 0, 1, &p, &n, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "past a turn";
    Free(ring);

    // A base of no length (a fan from a point): its one parameter is the start of every ruling.
    GRuled fan = MakeRuled(NewLine(P(1, 1, 0), U(1, 0, 0), 3, 3), NewLine(P(0, 0, 4), U(1, 0, 0), 0, 2));
    ZKRuledPointOutwardNorm(&fan, 3, 0.5, 1, &p, &n, &st);
    // Both answers are allowed at the collapsed base, but an accepted one must be finite and lie
    // at z = 2, half way between 0 and 4.
    if (st == ZK_OK) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_NEAR(p.z, 2.0, 1e-9) << "half way up the rulings";
    } else {
        EXPECT_EQ(st, ZK_INVALID_ARG) << "no normal where the base collapses";
    }
    // The base runs from 3 to 3, so any other u lies outside, whatever the answer was at 3 itself.
    ZKRuledPointOutwardNorm(&fan, 3.5, 0.5, 1, &p, &n, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    Free(fan);

    GRuled infinite = MakeRuled(NewLine(P(0, 0, 0), U(1, 0, 0), -1e30, 1e30), NewLine(P(0, 1, 0), U(1, 0, 0), 0, 1));
    // The u of 0.5 lies between the bounds of -1e30 and 1e30, so the refusal comes from the
    // unbounded base and not from the value of u.
    ZKRuledPointOutwardNorm(&infinite, 0.5, 0.5, 1, &p, &n, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    Free(infinite);
}

TEST_F(RuledSurfaces, RangeBoxIsTheUnionOfTheCurves)
{
    GRuled r = MakeRuled(NewLine(P(0, 0, 0), U(1, 0, 0), 0, 10), NewCircle(P(3, 3, 5), 1));
    tagGBox box{};
    long st = -1;
    ZKRuledRangeBox(&r, &box, &st);
    EXPECT_EQ(st, ZK_OK);
    // The circle spans 2 to 4 in x and y at z = 5, and the line spans 0 to 10 in x. Together they
    // give (0, 0, 0) to (10, 4, 5), with each curve supplying some of the bounds.
    EXPECT_TRUE(Near(box.low, P(0, 0, 0), 1e-12));
    EXPECT_TRUE(Near(box.high, P(10, 4, 5), 1e-12));
    Free(r);
}

TEST_F(RuledSurfaces, TransformIntoAFreshRecordAllocatesTheCurvesAndNoSurface)
{
    GRuled r = MakeRuled(NewLine(P(0, 0, 0), U(1, 0, 0), 0, 10), NewLine(P(0, 4, 2), U(1, 0, 0), 0, 10));
    // The flag is set to 1 because a fresh record holds 0, so a transform that failed to carry it
    // over would show.
    r.isRevNormal = 1;
    const tagGTransf T = Moved();
    GRuled out{};
    long st = -1;
    ZKRuledTransform(&r, &T, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_NE(out.pBaseCurve, nullptr);
    ASSERT_NE(out.pTopCurve, nullptr);
    // The input keeps no spline, so none may appear in the output.
    EXPECT_EQ(out.pSurface, nullptr);
    EXPECT_EQ(out.isRevNormal, 1);
    tagGPosition a{}, b{};
    tagGUnitVector n{};
    ZKRuledPointOutwardNorm(&r, 5, 0.5, 1, &a, &n, &st);
    ZKRuledPointOutwardNorm(&out, 5, 0.5, 1, &b, &n, &st);
    EXPECT_TRUE(Near(b, a * T, 1e-9));
    Free(out);
    // In place, and with a spline kept beside the curves into a record that holds one already.
    r.pSurface = static_cast<GBspSurface*>(ZKAlloc(sizeof(GBspSurface)));
    *r.pSurface = GBspSurface{};
    // The dome has nothing to do with the two lines. It only serves to show how a kept spline is
    // carried along.
    FillDome(*r.pSurface);
    ZKRuledTransform(&r, &T, &r, &st);
    EXPECT_EQ(st, ZK_OK);
    // The target already owns circles and a 2 by 2 spline. After the transform it must hold lines
    // and 4 poles in u, with the old blocks released.
    GRuled held = MakeRuled(NewCircle(P(0, 0, 0), 1), NewCircle(P(0, 0, 1), 1));
    held.pSurface = static_cast<GBspSurface*>(ZKAlloc(sizeof(GBspSurface)));
    *held.pSurface = GBspSurface{};
    FillSurface(*held.pSurface, 2, 2, 2, 2, [](unsigned i, unsigned j) { return P(i, j, 0); });
    ZKRuledTransform(&r, &T, &held, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(held.pBaseCurve->type, GEOM_LINE);
    EXPECT_EQ(held.pSurface->uNumPoles, 4u);
    Free(held);
    Free(r);
}

TEST_F(RuledSurfaces, ValidityTable)
{
    const auto circle = [](double z, double r) { return NewCircle(P(0, 0, z), r); };
    // All four poles get the same position, so the curve has no length and stands for a point.
    const auto apex = [](tagGPosition at) { return NewSpline(4, [at](unsigned) { return at; }); };
    struct Case {
        // Each surface is made inside the loop and not in the table, so its curves exist only
        // while its own case runs.
        std::function<GRuled()> make;
        int valid;
        const char* why;
    } cases[] = {
        {[] { return MakeRuled(NewLine(P(0, 0, 0), U(1, 0, 0), 0, 10), NewLine(P(0, 4, 2), U(1, 0, 0), 0, 10)); }, 1,
         "two parallel lines"},
        {[] {
             return MakeRuled(NewChain({{P(0, 0, 0), P(5, 0, 0)}}), NewLine(P(0, 4, 2), U(1, 0, 0), 0, 5));
         },
         1, "a chain of one member against a line"},
        {[] {
             // The chains have two and three members, so the members cannot be paired one to one.
             return MakeRuled(NewChain({{P(0, 0, 0), P(5, 0, 0)}, {P(5, 0, 0), P(5, 5, 0)}}),
                              NewChain({{P(0, 0, 3), P(2, 0, 3)}, {P(2, 0, 3), P(4, 0, 3)}, {P(4, 0, 3), P(6, 0, 3)}}));
         },
         0, "chains of two and of three members"},
        {[&] { return MakeRuled(circle(0, 2), NewCircle(P(0, 3, 0), 1, U(0, 0, 1), V(0, -1, 0))); }, 0,
         "circles touching at a point that is no end of either"},
        {[] { return MakeRuled(NewLine(P(0, 0, 0), U(1, 0, 0), 0, 5), NewLine(P(5, 0, 0), U(0, 1, 0), 0, 5)); }, 1,
         "lines meeting end to end"},
        {[&] {
             GRuled r = MakeRuled(circle(0, 2), circle(3, 1));
             // Caps are flat faces over the ends, so each end must be a closed planar curve or a
             // single point. The cases that follow break this rule in different ways.
             r.cappedWPlanes = 1;
             return r;
         },
         1, "capped between two closed planar curves"},
        {[&] {
             GRuled r = MakeRuled(NewLine(P(0, 0, 0), U(1, 0, 0), 0, 5), circle(3, 1));
             r.cappedWPlanes = 1;
             return r;
         },
         0, "capped over an open base"},
        {[&] {
             GRuled r = MakeRuled(circle(0, 2), apex(P(0, 0, 4)));
             r.cappedWPlanes = 1;
             return r;
         },
         1, "a capped cone: a closed planar base and a point top above its plane"},
        {[&] {
             // From the circle's centre to the point is (3, 1, 0), which has no part along the
             // plane's normal, so the height is 0. The plane lies 5 from the origin, so measuring
             // the point's height from there would wrongly give 5.
             GRuled r = MakeRuled(NewCircle(P(0, 0, 5), 2), apex(P(3, 1, 5)));
             r.cappedWPlanes = 1;
             return r;
         },
         0, "the point end lies in the plane of the other end (however far from the origin)"},
        {[&] { return MakeRuled(apex(P(0, 0, 4)), apex(P(0, 0, 1))); }, 0, "both ends collapsed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GRuled r = c.make();
        int valid = -1;
        long st = -1;
        ZKRuledValid(&r, &valid, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(valid, c.valid);
        Free(r);
    }
}

}  // namespace
