// The typed spatial curve layer: queries passed to each kind (end points, parameters, points and
// tangents), unknown types answered with the layer's codes, and the services by type (reversal,
// length, range box, extremes, transform), the orientation normal of a closed line string, the
// projection of points onto a plane and the form classifier.
#include "heap_fixture.h"
#include "nurbs_eval.h"
#include "spatial_test_support.h"

#include <cmath>
#include <cstring>
#include <functional>

using namespace spacekit_test;

namespace {

// Checks the services that work on a curve through its type tag, using one small set of curves
// whose ends, lengths, boxes and parameters can be worked out by hand. Most tests build a fresh
// set, send its members through one service and compare the answers with a table, a finite
// difference or dense sampling. Results that a call allocates are freed in the test, while the set
// frees its own records when it goes out of scope. Refusals are tested as closely as successes:
// the status code, an untouched destination and restored global tolerances.
class TypedCurves : public HeapCheckedTest {};

// Each kind in a typed wrapper of its own; released by the fixture's owner.
struct Kinds {
    GTypedCurve line{}, lineString{}, ellipse{}, arc{}, bsp{}, chain{};
    Kinds()
    {
        long st = 0;
        ZKGTypedCurveAllocMem(GEOM_LINE, 0, 0, 0, &line, &st);
        // A 3-4-5 triangle's long side, so the line is exactly 5 long and its own parameter runs
        // from 0 to 5.
        const tagGPosition a = P(0, 0, 0), b = P(3, 4, 0);
        ZKGLineBy2Pts(&a, &b, static_cast<GLine*>(line.pRecord), &st);
        ZKGTypedCurveAllocMem(GEOM_LINESTRING, 3, 0, 0, &lineString, &st);
        GLineString& ls = *static_cast<GLineString*>(lineString.pRecord);
        ls.pPoints[0] = P(0, 0, 0);
        ls.pPoints[1] = P(1, 0, 0);
        ls.pPoints[2] = P(1, 1, 0);
        ZKGTypedCurveAllocMem(GEOM_ELLIPSE, 0, 0, 0, &ellipse, &st);
        *static_cast<GEllipse*>(ellipse.pRecord) = MakeEllipse(P(0, 0, 1), U(0, 0, 1), V(2, 0, 0), 0.5);
        // The axis points from the centre (1, 1, 0) down to (1, 0, 0), which is angle 0. A quarter
        // turn about +z then ends at (2, 1, 0).
        ZKGTypedCurveAllocMem(GEOM_ARC, 0, 0, 0, &arc, &st);
        *static_cast<GArc*>(arc.pRecord) = MakeArc(P(1, 1, 0), U(0, 0, 1), V(0, -1, 0), 1.0, 0.0, kPi / 2);
        // A bare block, filled by FillBsp's own allocation.
        ZKGTypedCurveAllocMem(GEOM_ARC, 0, 0, 0, &bsp, &st);
        // The new type must be in place before the set is destroyed, because the free goes by type
        // and has to find the poles, knots and weights. Storing a GBspCurve here also relies on
        // the arc's block having room for it.
        bsp.type = GEOM_BSPCURVE;
        FillBsp(*static_cast<GBspCurve*>(bsp.pRecord), 5, 3, true);
        // A chain: the line string (0,0,0)-(1,0,0)-(1,1,0) then a segment on to (1,3,0).
        ZKGTypedCurveAllocMem(GEOM_COMPLEXSTRING, 0, 0, 0, &chain, &st);
        GComplexString& cs = *static_cast<GComplexString*>(chain.pRecord);
        // The models settle which kinds the chain's members have. Their geometry is then set
        // separately: the first gets the points of the line string, the second a new segment that
        // starts where the first ends, since the members have to join.
        const GTypedCurve models[2] = {lineString, line};
        ZKComplexStringAllocFrmGTypedCurve(2, models, &cs, &st);
        ZKGTypedCurveCopy(&lineString, &cs.pCurves[0], &st);
        const tagGPosition c = P(1, 1, 0), d = P(1, 3, 0);
        ZKGLineBy2Pts(&c, &d, static_cast<GLine*>(cs.pCurves[1].pRecord), &st);
    }
    ~Kinds()
    {
        long st = 0;
        for (GTypedCurve* tc : {&line, &lineString, &ellipse, &arc, &bsp, &chain})
            ZKGTypedCurveFreeMem(tc, &st);
    }
};

TEST_F(TypedCurves, EndPointsByKind)
{
    Kinds k;
    const GBspCurve& b = *static_cast<const GBspCurve*>(k.bsp.pRecord);
    struct Case {
        const GTypedCurve* tc;
        tagGPosition start, end;
        const char* why;
    } cases[] = {
        {&k.line, P(0, 0, 0), P(3, 4, 0), "line"},
        {&k.lineString, P(0, 0, 0), P(1, 1, 0), "line string"},
        {&k.ellipse, P(2, 0, 1), P(2, 0, 1), "a whole ellipse: its point at angle 0 twice"},
        {&k.arc, P(1, 0, 0), P(2, 1, 0), "arc"},
        {&k.bsp, EvalNurbs(b, 0.0), EvalNurbs(b, 1.0), "B-spline curve"},
        {&k.chain, P(0, 0, 0), P(1, 3, 0), "complex string: first start, last end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        tagGPosition s{}, e{};
        long st = -1;
        ZKGetGTypedCurveEndPts(c.tc, &s, &e, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_TRUE(Near(s, c.start, 1e-12));
        EXPECT_TRUE(Near(e, c.end, 1e-12));
    }
}

TEST_F(TypedCurves, ParameterAndPointAgreeForEveryKind)
{
    Kinds k;
    for (const GTypedCurve* tc : {&k.line, &k.lineString, &k.ellipse, &k.arc, &k.bsp, &k.chain}) {
        SCOPED_TRACE(static_cast<int>(tc->type));
        // A point taken at some parameter gives that parameter back, and the tangent matches a
        // finite difference.
        double lo = 0, hi = 1;
        switch (tc->type) {
        case GEOM_LINE:
            hi = 5;
            break;
        case GEOM_LINESTRING:
            hi = 2;
            break;
        case GEOM_ELLIPSE:
            hi = 6;
            break;
        case GEOM_ARC:
            hi = kPi / 2;
            break;
        case GEOM_COMPLEXSTRING:
            hi = 2;
            break;
        default:
            break;
        }
        // These fractions keep t away from corners and ends, where the tangent has no single value
        // or t - h and t + h would leave the range. Over a range of 2 they give 0.3, 0.8 and 1.7,
        // clear of the corner at 1.
        for (double f : {0.15, 0.4, 0.85}) {
            const double t = lo + f * (hi - lo);
            tagGPosition p{};
            tagGUnitVector u{};
            long st = -1;
            ZKGTypedCurvePtTan(tc, t, &p, &u, &st);
            ASSERT_EQ(st, ZK_OK) << "t " << t;
            double back = -1;
            ZKGetGTypedCurveParFromGPosition(tc, &p, &back, &st);
            ASSERT_EQ(st, ZK_OK);
            EXPECT_NEAR(back, t, 1e-7);
            tagGPosition a{}, b{};
            tagGUnitVector ignored{};
            // The points are about 2e-6 apart along the curve, and U scales their difference to
            // unit length. The step is small enough for the central difference to follow the
            // tangent and large enough for rounding to stay far below the 1e-6 allowed.
            const double h = 1e-6;
            ZKGTypedCurvePtTan(tc, t - h, &a, &ignored, &st);
            ZKGTypedCurvePtTan(tc, t + h, &b, &ignored, &st);
            EXPECT_TRUE(Near(u, U(b.x - a.x, b.y - a.y, b.z - a.z), 1e-6));
        }
    }
}

// The services do not share one code for a type they cannot handle: end points and range box
// answer invalid argument, the parameter query no solution, and the point and tangent query not
// available. Callers may depend on the difference, so keep each code as it is.
TEST_F(TypedCurves, UnknownTypesAnswerTheLayersCodes)
{
    GTypedCurve point{};
    long st = ZK_OK;
    ZKGTypedCurveAllocMem(GEOM_POINT, 0, 0, 0, &point, &st);
    tagGPosition s{}, e{};
    tagGUnitVector u{};
    double t = 0;
    ZKGetGTypedCurveEndPts(&point, &s, &e, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKGetGTypedCurveParFromGPosition(&point, &s, &t, &st);
    EXPECT_EQ(st, ZK_NO_SOLUTION);
    st = -1;
    ZKGTypedCurvePtTan(&point, 0.0, &s, &u, &st);
    EXPECT_EQ(st, ZK_NOT_AVAILABLE) << "reported, not left unwritten";
    tagGBox box{};
    ZKTypedCurveRangeBox(&point, &box, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKGTypedCurveFreeMem(&point, &st);
}

TEST_F(TypedCurves, ReverseRunsBackOverTheSamePoints)
{
    Kinds k;
    for (GTypedCurve* tc : {&k.line, &k.lineString, &k.ellipse, &k.arc, &k.bsp}) {
        SCOPED_TRACE(static_cast<int>(tc->type));
        GTypedCurve r{};
        long st = -1;
        // The copy gives the destination a record of the right kind with arrays of the right size.
        // For these kinds the reversal fills what is there and does not allocate room.
        ZKGTypedCurveCopyWithAlloc(tc, &r, &st);
        ASSERT_EQ(st, ZK_OK);
        ZKGTypedCurveReverse(tc, &r, &st);
        ASSERT_EQ(st, ZK_OK);
        tagGPosition s0{}, e0{}, s1{}, e1{};
        ZKGetGTypedCurveEndPts(tc, &s0, &e0, &st);
        ZKGetGTypedCurveEndPts(&r, &s1, &e1, &st);
        EXPECT_TRUE(Near(s1, e0, 1e-12));
        EXPECT_TRUE(Near(e1, s0, 1e-12));
        ZKGTypedCurveFreeMem(&r, &st);
    }
    // A complex string reverses through its own function, into a destination that held a copy.
    GTypedCurve r{};
    long st = ZK_OK;
    ZKGTypedCurveCopyWithAlloc(&k.chain, &r, &st);
    ZKGTypedCurveReverse(&k.chain, &r, &st);
    ASSERT_EQ(st, ZK_OK);
    tagGPosition s0{}, e0{}, s1{}, e1{};
    ZKGetGTypedCurveEndPts(&k.chain, &s0, &e0, &st);
    ZKGetGTypedCurveEndPts(&r, &s1, &e1, &st);
    EXPECT_TRUE(Near(s1, e0, 1e-12));
    EXPECT_TRUE(Near(e1, s0, 1e-12));
    ZKGTypedCurveFreeMem(&r, &st);
}

// A destination block of a kind without arrays has no room for points or poles: the reversal
// is refused and the block kept.  A complex string builds its own members, so it may land there.
TEST_F(TypedCurves, ReverseIntoABlockOfAnotherKind)
{
    Kinds k;
    for (GTypedCurve* tc : {&k.lineString, &k.bsp}) {
        SCOPED_TRACE(static_cast<int>(tc->type));
        GTypedCurve r{};
        long st = -1;
        ZKGTypedCurveCopyWithAlloc(&k.arc, &r, &st);
        ASSERT_EQ(st, ZK_OK);
        // A snapshot of the whole record, so that the comparison of bytes below also catches a
        // refusal that comes after some fields were already written.
        const GArc before = *static_cast<const GArc*>(r.pRecord);
        ZKGTypedCurveReverse(tc, &r, &st);
        EXPECT_EQ(st, ZK_INVALID_ARG);
        EXPECT_EQ(r.type, GEOM_ARC);
        EXPECT_EQ(std::memcmp(&before, r.pRecord, sizeof before), 0) << "the refused block was written";
        ZKGTypedCurveFreeMem(&r, &st);
    }
    GTypedCurve r{};
    long st = -1;
    ZKGTypedCurveCopyWithAlloc(&k.arc, &r, &st);
    ASSERT_EQ(st, ZK_OK);
    // Here the destination changes kind. The later free goes by the new type, so type and record
    // have to be exchanged together.
    ZKGTypedCurveReverse(&k.chain, &r, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(r.type, GEOM_COMPLEXSTRING);
    tagGPosition s0{}, e0{}, s1{}, e1{};
    ZKGetGTypedCurveEndPts(&k.chain, &s0, &e0, &st);
    ZKGetGTypedCurveEndPts(&r, &s1, &e1, &st);
    EXPECT_TRUE(Near(s1, e0, 1e-12));
    EXPECT_TRUE(Near(e1, s0, 1e-12));
    ZKGTypedCurveFreeMem(&r, &st);
}

TEST_F(TypedCurves, LengthsAndBoxes)
{
    Kinds k;
    // Ramanujan's second approximation for the ellipse of semi-axes 2 and 1.
    const double a = 2, b = 1, h = (a - b) * (a - b) / ((a + b) * (a + b));
    const double ellipse = kPi * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
    // The straight rows add up by hand: the chain is 1 + 1 + 2 = 4 long. The boxes are exact
    // rather than merely large enough, so a box taken from the full circle of the arc would fail.
    struct Case {
        const GTypedCurve* tc;
        double length;
        double tol;
        tagGBox box;
        const char* why;
    } cases[] = {
        {&k.line, 5.0, 1e-12, BuildBox(0, 0, 0, 3, 4, 0), "line"},
        {&k.lineString, 2.0, 1e-12, BuildBox(0, 0, 0, 1, 1, 0), "line string"},
        {&k.ellipse, ellipse, 1e-6, BuildBox(-2, -1, 1, 2, 1, 1), "ellipse"},
        {&k.arc, kPi / 2, 1e-9, BuildBox(1, 0, 0, 2, 1, 0), "quarter circle"},
        {&k.chain, 4.0, 1e-12, BuildBox(0, 0, 0, 1, 3, 0), "complex string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        double len = -1;
        long st = -1;
        ZKTypedCurveLength(c.tc, &len, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_NEAR(len, c.length, c.tol);
        tagGBox box{};
        ZKTypedCurveRangeBox(c.tc, &box, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_TRUE(Near(box.low, c.box.low, 1e-12));
        EXPECT_TRUE(Near(box.high, c.box.high, 1e-12));
    }
}

TEST_F(TypedCurves, ExtremaAlongADirection)
{
    Kinds k;
    // The extremes are signed distances from the given point along the unit direction. On the
    // diagonal, the corner (1, 1, 0) measures 2 / sqrt(2) = 1.414, because U scales (1, 1, 0) to
    // unit length first.
    struct Case {
        const GTypedCurve* tc;
        tagGUnitVector dir;
        double min, max;
        long status;
        const char* why;
    } cases[] = {
        {&k.line, U(0, 1, 0), 0, 4, ZK_OK, "line along y"},
        {&k.lineString, U(1, 1, 0), 0, std::sqrt(2.0), ZK_OK, "line string along the diagonal"},
        {&k.ellipse, U(1, 0, 0), -2, 2, ZK_OK, "ellipse along its major axis"},
        {&k.arc, U(1, 0, 0), 1, 2, ZK_OK, "quarter circle along x"},
        {&k.chain, U(0, 1, 0), 0, 3, ZK_OK, "complex string through its own function"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        unsigned char kind = 0;
        double lo = 0, hi = 0;
        long st = -1;
        ZKTypedCurveExtrema(c.tc, P(0, 0, 0), c.dir, &kind, &lo, &hi, &st);
        ASSERT_EQ(st, c.status);
        if (st != ZK_OK)
            continue;
        EXPECT_NEAR(lo, c.min, 1e-12);
        EXPECT_NEAR(hi, c.max, 1e-12);
        EXPECT_EQ(kind, 2);
    }
}

TEST_F(TypedCurves, TransformMovesEveryPoint)
{
    Kinds k;
    const tagGMatrix rot = BuildMatrix(U(0, 1, 0), U(-1, 0, 0), U(0, 0, 1), 0);
    const tagGTransf T = BuildTransf(rot, V(1, 2, 3), 2.0, 1, 0, 0);
    for (GTypedCurve* tc : {&k.line, &k.lineString, &k.ellipse, &k.arc, &k.bsp, &k.chain}) {
        SCOPED_TRACE(static_cast<int>(tc->type));
        // An empty destination makes the transform allocate the record, so it is freed on every
        // pass.
        GTypedCurve out{};
        long st = -1;
        ZKTypedCurveTransform(tc, &T, &out, &st);
        ASSERT_EQ(st, ZK_OK);
        tagGPosition s0{}, e0{}, s1{}, e1{};
        ZKGetGTypedCurveEndPts(tc, &s0, &e0, &st);
        ZKGetGTypedCurveEndPts(&out, &s1, &e1, &st);
        // The source's ends are moved only after both curves have been queried, so the two sides
        // of the comparison come from separate paths.
        s0 *= T;
        e0 *= T;
        EXPECT_TRUE(Near(s0, s1, 1e-12));
        EXPECT_TRUE(Near(e0, e1, 1e-12));
        ZKGTypedCurveFreeMem(&out, &st);
    }
    tagGMatrix flat = rot;
    // The third row and column hold no other nonzero entry, so clearing this one makes the
    // determinant 0 and the matrix has no inverse.
    flat.m[2][2] = 0;
    const tagGTransf S = BuildTransf(flat, V(0, 0, 0), 1.0, 0, 0, 0);
    GTypedCurve out{};
    long st = ZK_OK;
    ZKTypedCurveTransform(&k.line, &S, &out, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "a singular matrix";
    EXPECT_EQ(out.pRecord, nullptr) << "refused before anything is allocated";
}

TEST_F(TypedCurves, BSplineExtremaHoldEveryPoint)
{
    Kinds k;
    const GBspCurve& b = *static_cast<const GBspCurve*>(k.bsp.pRecord);
    for (const tagGUnitVector& dir : {U(1, 0, 0), U(0, 1, 0), U(1, 1, 1), U(0, -1, 2)}) {
        unsigned char kind = 0;
        double lo = 0, hi = 0;
        long st = -1;
        ZKTypedCurveExtrema(&k.bsp, P(1, 2, 3), dir, &kind, &lo, &hi, &st);
        ASSERT_EQ(st, ZK_OK);
        // Starting values beyond any sample, so the first point replaces both.
        double sampledLo = 1e30, sampledHi = -1e30;
        for (int i = 0; i <= 4000; ++i) {
            const tagGPosition p = EvalNurbs(b, i / 4000.0);
            // The same measure as the call's: the offset from (1, 2, 3) projected on the
            // direction.
            const double v = (p.x - 1) * dir.x + (p.y - 2) * dir.y + (p.z - 3) * dir.z;
            sampledLo = std::min(sampledLo, v);
            sampledHi = std::max(sampledHi, v);
        }
        // The two pairs of checks bound the answer from both sides. No sample may lie outside lo
        // and hi, and lo and hi may not exceed the samples by more than 1e-6, so the looser bounds
        // given by the poles would fail. Near a smooth extreme the sampling error falls with the
        // square of the step of 1/4000, which keeps it small enough.
        EXPECT_LE(lo, sampledLo + 1e-12);
        EXPECT_GE(hi, sampledHi - 1e-12);
        EXPECT_NEAR(lo, sampledLo, 1e-6) << "and reached by the curve";
        EXPECT_NEAR(hi, sampledHi, 1e-6);
    }
}

TEST_F(TypedCurves, BSplineTransformFailureReleasesWhatItAllocated)
{
    Kinds k;
    const tagGMatrix rot = BuildMatrix(U(0, 0, 1), U(1, 0, 0), U(0, 1, 0), 0);
    const tagGTransf T = BuildTransf(rot, V(0, 0, 1), 3.0, 1, 0, 0);
    ForEachAllocationFailure(
        [&] {
            GTypedCurve out{};
            long st = ZK_OK;
            ZKTypedCurveTransform(&k.bsp, &T, &out, &st);
            if (st == ZK_OK) {
                const GBspCurve& m = *static_cast<const GBspCurve*>(out.pRecord);
                // Pole 2 lies inside the array, so a match shows that the poles were really filled
                // and not only allocated.
                tagGPosition p = static_cast<const GBspCurve*>(k.bsp.pRecord)->pPoles[2];
                p *= T;
                EXPECT_TRUE(Near(m.pPoles[2], p, 1e-12));
            } else {
                EXPECT_EQ(st, ZK_NO_MEMORY);
            }
            // The free must succeed after a failed transform too, so the failure has to leave the
            // destination in a state that can be freed.
            long f = -1;
            ZKGTypedCurveFreeMem(&out, &f);
            EXPECT_EQ(f, ZK_OK);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
}

TEST_F(TypedCurves, OrientationNormalOfAClosedLineString)
{
    // The last point repeats the first, which is what makes the line string closed. The three
    // points of the open one below do not, and it has no orientation to report.
    LocalLineString square({P(0, 0, 2), P(1, 0, 2), P(1, 1, 2), P(0, 1, 2), P(0, 0, 2)});
    tagGUnitVector n{};
    long st = -1;
    ZKLineStringOrientNorm(&square.record, &n, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(n, U(0, 0, 1), 1e-12)) << "counter-clockwise seen from +z";
    LocalLineString open({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)});
    ZKLineStringOrientNorm(&open.record, &n, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

TEST_F(TypedCurves, PointsProjectAlongADirectionOntoAPlane)
{
    const tagGPosition pts[2] = {P(1, 1, 5), P(-2, 0, -3)};
    tagGPosition out[2];
    GPlane plane{};
    plane.rootPoint = P(0, 0, 1);
    plane.normal = U(0, 0, 1);
    plane.uDirection = U(1, 0, 0);
    // The plane is z = 1. From (1, 1, 5) the point goes back 4 in z and so 4 in x, to (-3, 1, 1);
    // from (-2, 0, -3) it goes forward 4, to (2, 0, 1). Projection thus works both along and
    // against the direction.
    const tagGUnitVector dir = U(1, 0, 1);
    long st = -1;
    ZKPointsProjectToPlane(2, pts, &plane, &dir, out, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(out[0], P(-3, 1, 1), 1e-12));
    EXPECT_TRUE(Near(out[1], P(2, 0, 1), 1e-12));
    // This direction is at right angles to the plane's normal, so a line along it never meets the
    // plane unless it already lies in it. The refusal has to come before the first point is
    // written.
    const tagGUnitVector inPlane = U(1, 0, 0);
    tagGPosition untouched[2] = {P(7, 7, 7), P(7, 7, 7)};
    ZKPointsProjectToPlane(2, pts, &plane, &inPlane, untouched, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_TRUE(Near(untouched[0], P(7, 7, 7), 0.0)) << "nothing written";
}

TEST_F(TypedCurves, PointInClosedCurve)
{
    GTypedCurve circle{};
    long st = ZK_OK;
    ZKGTypedCurveAllocMem(GEOM_ELLIPSE, 0, 0, 0, &circle, &st);
    *static_cast<GEllipse*>(circle.pRecord) = MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 0.5);
    const tagGVector n = V(0, 0, 1);
    const tagGPosition origin = P(0, 0, 0);
    // Read before any call, because the tolerances are global and the query may change them while
    // it works. Later tests depend on finding the same values.
    const double distance = GetDistanceTolerance();
    const double relative = GetRelativeTolerance();
    // The answer treats the point as a disc of the given tolerance. At y = 0.99999 the gap to the
    // curve is 1e-5, a hundred times the disc's 1e-7, so it is clearly inside. At y = 1 the disc
    // of 1e-3 reaches both sides and the answer is an overlap.
    struct Case {
        tagGPosition p;
        double tolerance;
        int answer;
        const char* why;
    } cases[] = {
        {P(0, 0, 0), 1e-5, BS_RELATION_INSIDE, "the centre"},
        {P(1.9, 0, 0), 1e-5, BS_RELATION_INSIDE, "inside near the major vertex"},
        {P(0, 1.2, 0), 1e-5, BS_RELATION_OUTSIDE, "outside the minor radius of 1"},
        {P(2.5, 0, 0), 1e-5, BS_RELATION_OUTSIDE, "beyond the major radius"},
        {P(0, 0.99999, 0), 1e-7, BS_RELATION_INSIDE, "just inside, a tolerance below the distance tolerance"},
        {P(0, 1.00001, 0), 1e-7, BS_RELATION_OUTSIDE, "just outside, a tolerance below the distance tolerance"},
        {P(0, 1.0, 0), 1e-3, BS_RELATION_OVERLAP, "on the curve: the disc crosses it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        int answer = -1;
        ZKPointInTypedCurve(&circle, origin, n, c.p, c.tolerance, &answer, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(GetDistanceTolerance(), distance) << "tolerances restored";
        EXPECT_EQ(GetRelativeTolerance(), relative) << "tolerances restored";
    }
    int answer = -1;
    ZKPointInTypedCurve(&circle, origin, n, P(1.9, 0, 7), 1e-5, &answer, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "a point off the curve's plane";
    // The point is the centre, which was accepted above, so only the tolerance can cause the
    // refusal. The checks that follow make sure the global tolerances also survive a refused call.
    ZKPointInTypedCurve(&circle, origin, n, origin, 1e-20, &answer, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "a tolerance below the relative tolerance";
    EXPECT_EQ(GetDistanceTolerance(), distance);
    EXPECT_EQ(GetRelativeTolerance(), relative);
    ZKGTypedCurveFreeMem(&circle, &st);
    Kinds k;
    ZKPointInTypedCurve(&k.lineString, origin, n, origin, 1e-5, &answer, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "an open curve has no inside";
}

TEST_F(TypedCurves, Validity)
{
    Kinds k;
    // The untouched set has to pass first. Only then can a rejection in the table below be put
    // down to the one field that its row changes.
    for (const GTypedCurve* tc : {&k.line, &k.lineString, &k.ellipse, &k.arc, &k.bsp, &k.chain}) {
        SCOPED_TRACE(static_cast<int>(tc->type));
        int valid = -1;
        long st = -1;
        ZKTypedCurveValid(tc, &valid, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(valid, 1);
    }
    // Each row spoils one record of a fresh set and names the curve to test.
    struct Case {
        std::function<const GTypedCurve*(Kinds&)> spoil;
        const char* why;
    } cases[] = {
        {[](Kinds& c) {
             // The line ends at 5, so a start of 9 turns its range round.
             static_cast<GLine*>(c.line.pRecord)->start = 9;
             return &c.line;
         },
         "start past the end"},
        {[](Kinds& c) {
             static_cast<GLineString*>(c.lineString.pRecord)->numPoints = 1;
             return &c.lineString;
         },
         "a line string of one point"},
        {[](Kinds& c) {
             // Five poles of order 3 need 5 + 3 = 8 knots.
             static_cast<GBspCurve*>(c.bsp.pRecord)->numKnots = 7;
             return &c.bsp;
         },
         "a knot short"},
        {[](Kinds& c) {
             static_cast<GBspCurve*>(c.bsp.pRecord)->pKnots[4] = 0.1;
             return &c.bsp;
         },
         "decreasing knots"},
        {[](Kinds& c) {
             static_cast<GBspCurve*>(c.bsp.pRecord)->pWeights[2] = 0.0;
             return &c.bsp;
         },
         "a weight of 0"},
        {[](Kinds& c) {
             static_cast<GBspCurve*>(c.bsp.pRecord)->form = 9;
             return &c.bsp;
         },
         "a form past its table"},
        {[](Kinds& c) {
             GComplexString& cs = *static_cast<GComplexString*>(c.chain.pRecord);
             // The second member now starts at (5, 5, 5), while the first still ends at (1, 1, 0).
             static_cast<GLine*>(cs.pCurves[1].pRecord)->rootPoint = BuildPosition(5, 5, 5);
             return &c.chain;
         },
         "members that do not join"},
        {[](Kinds& c) {
             // The arc starts at 0, and 9 is more than a full turn of 6.283.
             static_cast<GArc*>(c.arc.pRecord)->endAngle = 9.0;
             return &c.arc;
         },
         "an arc of more than a turn"},
        {[](Kinds& c) {
             // Every ordered comparison with a NaN is false, so a test that only asks whether
             // start exceeds end would let this line through.
             static_cast<GLine*>(c.line.pRecord)->end = std::nan("");
             return &c.line;
         },
         "a line's end that is not a number"},
        {[](Kinds& c) {
             // The stored form must agree with the points: the ends (0, 0, 0) and (1, 1, 0) are
             // apart.
             static_cast<GLineString*>(c.lineString.pRecord)->form = FORM_CLOSED;
             return &c.lineString;
         },
         "an open line string stored as closed"},
        {[](Kinds& c) {
             static_cast<GBspCurve*>(c.bsp.pRecord)->scope = COLLINEAR;
             return &c.bsp;
         },
         "a spatial B-spline stored as collinear"},
        {[](Kinds& c) {
             static_cast<GComplexString*>(c.chain.pRecord)->form = FORM_CLOSED;
             return &c.chain;
         },
         "an open chain stored as closed"},
        {[](Kinds& c) {
             static_cast<GEllipse*>(c.ellipse.pRecord)->minorMajorRatio = 0.0;
             return &c.ellipse;
         },
         "an ellipse of no minor axis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new set for each row keeps one row's damage out of the next. The damaged records are
        // still freed by the set's destructor, so a row may change values but must not lose a
        // pointer.
        Kinds fresh;
        const GTypedCurve* spoiled = c.spoil(fresh);
        int valid = -1;
        long st = -1;
        ZKTypedCurveValid(spoiled, &valid, &st);
        // An invalid curve is an answer, not an error: the status stays OK and only the flag
        // tells.
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(valid, 0);
    }
    GTypedCurve point{};
    long st = ZK_OK;
    ZKGTypedCurveAllocMem(GEOM_POINT, 0, 0, 0, &point, &st);
    int valid = -1;
    ZKTypedCurveValid(&point, &valid, &st);
    EXPECT_EQ(valid, 0) << "a point is no curve";
    ZKGTypedCurveFreeMem(&point, &st);
}

TEST_F(TypedCurves, FormOfPoles)
{
    const tagGPosition open[] = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)};
    // The curve leaves along +x and returns along (-1, -1), so its ends meet at a corner.
    const tagGPosition closed[] = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 0, 0)};
    // Leaves the seam along +x and comes back along +x: one tangent across it.
    const tagGPosition smooth[] = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(-1, 1, 0), P(-1, 0, 0), P(0, 0, 0)};
    // The digit in each name is the number of poles it serves: order 3 takes three knots more than
    // poles, so 6, 7 and 9. The threefold end knots make the curve start at its first pole and end
    // at its last, so comparing end poles compares end points.
    const double knots3[] = {0, 0, 0, 1, 1, 1};
    const double knots4[] = {0, 0, 0, 0.5, 1, 1, 1};
    const double knots6[] = {0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1};
    // The last row uses the same poles and knots as the first and differs only in the periodic
    // flag. The flag alone must decide there, even though the end poles are apart.
    struct Case {
        const tagGPosition* poles;
        const double* knots;
        unsigned long n;
        int periodic;
        unsigned char form;
        const char* why;
    } cases[] = {
        {open, knots3, 3, 0, FORM_OPEN, "ends apart"},
        {closed, knots4, 4, 0, FORM_CLOSED, "ends meet at a corner"},
        {smooth, knots6, 6, 0, FORM_CLOSED_WITH_CURVATURE,
         "ends meet with one tangent, equal end radii, centres on one normal line"},
        {open, knots3, 3, 1, FORM_CLOSED_PERIODIC, "periodic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        unsigned char form = 99;
        long st = -1;
        ZKSetForm(c.n, 3, c.poles, nullptr, c.knots, UNKNOWN, c.periodic, &form, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(form, c.form);
    }
}

}  // namespace
