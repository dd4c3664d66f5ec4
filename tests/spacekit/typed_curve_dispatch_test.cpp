// The typed-curve layer's parameter space, knot tolerance, lengths, planarity and the codes it
// does not serve.
#include "heap_fixture.h"
#include "spatial_test_support.h"

using namespace spacekit_test;

namespace {

// Checks the queries that read a typed curve without building a new one: parameter range and
// tolerance, length, planarity, midpoints and extreme points. Each test sets the record inside an
// Owned wrapper directly and passes the wrapper to the query, which picks its method by the type
// code. Arcs that run through angle 0 and chains of lines recur, because their parameters need
// unwrapping or mapping to a member. The type code must match the allocated record again before
// the wrapper is destroyed.
class TypedDispatch : public HeapCheckedTest {};

// Allocates a record on construction and frees it by the type found at destruction. It cannot be
// copied, as both copies would free the same record.
struct Owned {
    GTypedCurve tc{};
    explicit Owned(unsigned char type, unsigned long count = 0)
    {
        long st = 0;
        ZKGTypedCurveAllocMem(type, count, 0, 0, &tc, &st);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned()
    {
        long st = 0;
        ZKGTypedCurveFreeMem(&tc, &st);
    }
    template <class R>
    R& as()
    {
        return *static_cast<R*>(tc.pRecord);
    }
};

TEST_F(TypedDispatch, KnotToleranceOfLines)
{
    const double d = GetDistanceTolerance();
    struct Case {
        double start, end, want;
        const char* why;
    };
    // The expected tolerance is the distance tolerance divided by the length, with the length
    // taken as at least 1. The line from 1 to 101 gives d / 100; the one of length 0.5 would give
    // 2d without that floor.
    const Case cases[] = {
        {-1e30, 1e30, d, "unbounded: the distance tolerance itself"},
        {0.0, 0.5, d, "short: the length scale raised to 1"},
        {1.0, 101.0, d / 100, "length 100"},
    };
    for (const Case& k : cases) {
        Owned line(GEOM_LINE);
        line.as<GLine>() = GLine{P(0, 0, 0), U(1, 0, 0), k.start, k.end};
        double kt = 0;
        long st = -1;
        ZKTypedCurveGetKnotTolerance(&line.tc, &kt, &st);
        ASSERT_EQ(st, ZK_OK) << k.why;
        EXPECT_DOUBLE_EQ(kt, k.want) << k.why;
    }
}

TEST_F(TypedDispatch, ParameterRangeIsStrictAtTheKnotTolerance)
{
    Owned line(GEOM_LINE);
    line.as<GLine>() = GLine{P(0, 0, 0), U(1, 0, 0), 1.0, 101.0};
    double kt = 0;
    long st = -1;
    int in = -1;
    ZKTypedCurveGetKnotTolerance(&line.tc, &kt, &st);
    // The tolerance widens the range at both ends, but its limit is excluded: 101 + kt is out,
    // while half a tolerance beyond either end is in.
    ZKTypedCurveParameterInRange(&line.tc, 101.0 + kt, &in, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(in, 0) << "hi + knot tolerance itself is out";
    ZKTypedCurveParameterInRange(&line.tc, 101.0 + kt / 2, &in, &st);
    EXPECT_EQ(in, 1);
    ZKTypedCurveParameterInRange(&line.tc, 1.0 - kt / 2, &in, &st);
    EXPECT_EQ(in, 1);
}

TEST_F(TypedDispatch, ArcThroughAngleZero)
{
    Owned arc(GEOM_ARC);
    arc.as<GArc>() = MakeArc(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0, 1.5 * kPi, 0.5 * kPi);
    double lo = 0, hi = 0, length = 0;
    long st = -1;
    ZKTypedCurveGetParameterRange(&arc.tc, &lo, &hi, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_DOUBLE_EQ(lo, 1.5 * kPi);
    // The stored end angle is smaller than the start, so 2pi is added to keep lo below hi.
    // Parameters in between may then exceed 2pi.
    EXPECT_DOUBLE_EQ(hi, 2.5 * kPi);
    ZKTypedCurveLength(&arc.tc, &length, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(length, 2 * kPi, 1e-12) << "half a circle of radius 2";
    tagGPosition p{};
    // 2pi lies midway in the unwrapped range and is the direction of the major axis, hence (2, 0,
    // 0).
    ZKTypedCurveGetPositionFromParameter(&arc.tc, 2 * kPi, &p, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(p, P(2, 0, 0), 1e-12));
}

TEST_F(TypedDispatch, PlanarityByKind)
{
    long st = -1;
    int scope = -1;
    tagGVector n{};
    Owned line(GEOM_LINE);
    line.as<GLine>() = GLine{P(0, 0, 0), U(1, 0, 0), 0.0, 2.0};
    ZKTypedCurveTstPlan(&line.tc, &scope, &n, &st);
    ASSERT_EQ(st, ZK_OK);
    // The scope codes seen here are 1 for a curve shrunk to a point, 2 for a straight one and 3
    // for a planar one. Only for the planar circle is the normal checked.
    EXPECT_EQ(scope, 2);
    line.as<GLine>().end = 1e-12;
    ZKTypedCurveTstPlan(&line.tc, &scope, &n, &st);
    EXPECT_EQ(scope, 1) << "shorter than the relative tolerance";
    Owned circle(GEOM_ELLIPSE);
    circle.as<GEllipse>() = MakeEllipse(P(0, 0, 0), U(0, 1, 0), V(0, 0, 1), 1.0);
    ZKTypedCurveTstPlan(&circle.tc, &scope, &n, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(scope, 3);
    EXPECT_TRUE(Near(n, V(0, 1, 0), 1e-15));
    // A chain of two lines in the plane z = 0.
    Owned a(GEOM_LINE), b(GEOM_LINE), chain(GEOM_COMPLEXSTRING);
    // These are plain copies that share the records of a and b, which keep ownership. They only
    // tell the allocation which kinds the members have; the lines are set afterwards in the
    // chain's own records.
    const GTypedCurve models[2] = {a.tc, b.tc};
    GComplexString& cs = chain.as<GComplexString>();
    ZKComplexStringAllocFrmGTypedCurve(2, models, &cs, &st);
    const tagGPosition p0 = P(0, 0, 0), p1 = P(1, 0, 0), p2 = P(1, 1, 0);
    ZKGLineBy2Pts(&p0, &p1, static_cast<GLine*>(cs.pCurves[0].pRecord), &st);
    ZKGLineBy2Pts(&p1, &p2, static_cast<GLine*>(cs.pCurves[1].pRecord), &st);
    ZKTypedCurveTstPlan(&chain.tc, &scope, &n, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(scope, 3) << "planar in the library's numbering";
    tagGPosition q{};
    // The whole part of a chain's parameter picks the member and the rest is the share of that
    // member: 1.5 is half of member 1, from (1, 0, 0) to (1, 1, 0).
    ZKTypedCurveGetPositionFromParameter(&chain.tc, 1.5, &q, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(q, P(1, 0.5, 0), 1e-12)) << "halfway along the second member";
}

TEST_F(TypedDispatch, UnservedCodesWriteNothing)
{
    Owned odd(GEOM_LINE);
    // Puts a code the queries do not serve on a wrapper that still holds a line record. The
    // outputs start with marker values, so any write by a refused call would show.
    odd.tc.type = GEOM_POINT;
    double length = 42, lo = 42, hi = 42;
    long st = ZK_OK;
    ZKTypedCurveLength(&odd.tc, &length, &st);
    EXPECT_EQ(st, ZK_NOT_AVAILABLE) << "reported, not left as success";
    EXPECT_EQ(length, 42);
    ZKTypedCurveGetParameterRange(&odd.tc, &lo, &hi, &st);
    EXPECT_EQ(st, ZK_NOT_AVAILABLE);
    EXPECT_EQ(lo, 42);
    EXPECT_EQ(hi, 42);
    tagGPosition p = P(7, 7, 7);
    ZKTypedCurveGetPositionFromParameter(&odd.tc, 0.0, &p, &st);
    // Position and planarity report an invalid argument for this code, whereas length and range
    // report that it is not available. Callers have to expect both.
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_TRUE(Near(p, P(7, 7, 7), 0));
    int scope = 9;
    tagGVector n = V(7, 7, 7);
    ZKTypedCurveTstPlan(&odd.tc, &scope, &n, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(scope, 9);
    // Restored so that the destructor frees the record as the line it was allocated as.
    odd.tc.type = GEOM_LINE;
}

}  // namespace

namespace {

// A chain of two lines, p0 to p1 and p1 to p2. The wrappers a and b serve as models for the
// allocation and stay unset themselves; the curve to query is the member chain.
struct Chain {
    Owned a{GEOM_LINE}, b{GEOM_LINE}, chain{GEOM_COMPLEXSTRING};
    Chain(const tagGPosition& p0, const tagGPosition& p1, const tagGPosition& p2)
    {
        long st = 0;
        const GTypedCurve models[2] = {a.tc, b.tc};
        GComplexString& cs = chain.as<GComplexString>();
        ZKComplexStringAllocFrmGTypedCurve(2, models, &cs, &st);
        ZKGLineBy2Pts(&p0, &p1, static_cast<GLine*>(cs.pCurves[0].pRecord), &st);
        ZKGLineBy2Pts(&p1, &p2, static_cast<GLine*>(cs.pCurves[1].pRecord), &st);
    }
};

TEST_F(TypedDispatch, ArcLengthMidpoints)
{
    tagGPosition p{};
    double t = 0;
    long st = -1;
    {
        // The lengths are 1 and 3, so half of the total is 2: all of the first line and 1 of the 3
        // in the second, a third of it.
        Chain c(P(0, 0, 0), P(1, 0, 0), P(1, 3, 0));
        ZKTypedCurveArcLengthMidPtPar(&c.chain.tc, &p, &t, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_NEAR(t, 1 + 1.0 / 3, 1e-12) << "1.0 into the second line";
        EXPECT_TRUE(Near(p, P(1, 1, 0), 1e-12));
    }
    {
        // Two equal lengths put the midpoint on the shared end. It must come out as exactly 1, the
        // start of the second member.
        Chain c(P(0, 0, 0), P(2, 0, 0), P(2, 2, 0));
        ZKTypedCurveArcLengthMidPtPar(&c.chain.tc, &p, &t, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(t, 1.0) << "the junction";
        EXPECT_TRUE(Near(p, P(2, 0, 0), 1e-12));
    }
    {
        Owned line(GEOM_LINE), chain(GEOM_COMPLEXSTRING);
        line.as<GLine>() = GLine{P(0, 0, 0), U(1, 0, 0), 2.0, 6.0};
        GComplexString& cs = chain.as<GComplexString>();
        ZKComplexStringAllocFrmGTypedCurve(1, &line.tc, &cs, &st);
        ZKGTypedCurveCopy(&line.tc, &cs.pCurves[0], &st);
        ZKTypedCurveArcLengthMidPtPar(&chain.tc, &p, &t, &st);
        ASSERT_EQ(st, ZK_OK);
        // A chain with one member answers with that line's parameter, midway between 2 and 6, and
        // not with the fraction 0.5 of the member.
        EXPECT_EQ(t, 4.0) << "the member's own parameter";
    }
    {
        Owned arc(GEOM_ARC);
        arc.as<GArc>() = MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 1.5 * kPi, 0.5 * kPi);
        // The midpoint must be taken after unwrapping, between 1.5pi and 2.5pi. Averaging the
        // stored angles would give pi and the opposite point (-1, 0, 0).
        ZKTypedCurveArcLengthMidPtPar(&arc.tc, &p, &t, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_TRUE(Near(p, P(1, 0, 0), 1e-12)) << "halfway round an arc through angle 0";
    }
}

}  // namespace

namespace {

TEST_F(TypedDispatch, ExtremePointsSeenFromAnAxis)
{
    // A circle of radius 2 about (5, 0, 0) in the plane z = 0, seen from the z axis: nearest at
    // x = 3, farthest at x = 7.
    Owned circle(GEOM_ELLIPSE);
    circle.as<GEllipse>() = MakeEllipse(P(5, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0);
    const tagGPosition o = P(0, 0, 0);
    const tagGUnitVector axis = U(0, 0, 1);
    long st = -1;
    int nMin = -1, nMax = -1;
    double *minPar = nullptr, *maxPar = nullptr;
    tagGPosition *minPts = nullptr, *maxPts = nullptr;
    // The call allocates the four arrays and the caller owns them. The counts are asserted before
    // the first entries are read.
    ZKTypedCurveExtremaPtsPars(&circle.tc, &o, &axis, &nMin, &minPar, &minPts, &nMax, &maxPar, &maxPts, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(nMin, 1);
    ASSERT_EQ(nMax, 1);
    EXPECT_TRUE(Near(minPts[0], P(3, 0, 0), 1e-7));
    EXPECT_TRUE(Near(maxPts[0], P(7, 0, 0), 1e-7));
    // The angle is measured from the major axis, which points away from the z axis here, so the
    // nearest point is at pi.
    EXPECT_NEAR(minPar[0], kPi, 1e-6);
    ZKFree(minPar);
    ZKFree(maxPar);
    ZKFree(minPts);
    ZKFree(maxPts);
    // A line string on the axis gives no direction.
    Owned ls(GEOM_LINESTRING, 3);
    for (int i = 0; i < 3; ++i)
        ls.as<GLineString>().pPoints[i] = P(0, 0, i);
    // The pointers still hold the addresses freed above. The refused call must reset them, so that
    // a caller who frees them after a failure does not free them twice.
    ZKTypedCurveExtremaPtsPars(&ls.tc, &o, &axis, &nMin, &minPar, &minPts, &nMax, &maxPar, &maxPts, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(minPar, nullptr);
    EXPECT_EQ(nMin, 0);
}

}  // namespace
