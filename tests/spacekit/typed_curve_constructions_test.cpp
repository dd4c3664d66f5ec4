// Constructions on typed spatial curves: split, offset, offset point, projection to a plane and
// the point with a given tangent.
#include "heap_fixture.h"
#include "nurbs_eval.h"
#include "spatial_test_support.h"

#include <cstring>
#include <vector>

using namespace spacekit_test;

namespace {

// Drives constructions that turn one typed curve into another, or into a point, and checks the
// results against positions worked out by hand. Each test fills the record of a source curve,
// calls one construction with an empty Owned wrapper as its output, and reads the status before it
// touches the result. The kind of the output is checked before its record is cast, since several
// constructions change it, as an ellipse splits into an arc. Ends and At turn curves into points,
// so that results of different kinds can be compared alike.
class TypedConstructions : public HeapCheckedTest {};

// Holds one typed curve and releases it at the end of the scope, also when a failed assertion
// leaves the test early. Default constructed, it is an empty wrapper for a construction to fill;
// with a type, it has a record allocated. Copying is deleted because two wrappers with one pRecord
// would both free it.
struct Owned {
    GTypedCurve tc{};
    Owned() = default;
    explicit Owned(unsigned char type, unsigned long count = 0, unsigned char order = 0, long rational = 0)
    {
        long st = 0;
        ZKGTypedCurveAllocMem(type, count, order, rational, &tc, &st);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned()
    {
        long st = 0;
        ZKGTypedCurveFreeMem(&tc, &st);
    }
    // The cast is unchecked: R must be the record type that tc.type stands for, and pRecord must
    // not be null. That is why the tests assert the status and the type of an output first.
    template <class R>
    R& as()
    {
        return *static_cast<R*>(tc.pRecord);
    }
};

// An assertion that fails here leaves only this function, not the calling test, which then goes on
// with the points as they stand.
void Ends(const GTypedCurve& tc, tagGPosition& a, tagGPosition& b)
{
    long st = 0;
    ZKGetGTypedCurveEndPts(&tc, &a, &b, &st);
    ASSERT_EQ(st, ZK_OK);
}

// Uses EXPECT because a fatal assertion needs a function that returns void. The tangent is asked
// for along with the point and dropped.
tagGPosition At(const GTypedCurve& tc, double t)
{
    tagGPosition p{};
    tagGUnitVector u{};
    long st = 0;
    ZKGTypedCurvePtTan(&tc, t, &p, &u, &st);
    EXPECT_EQ(st, ZK_OK);
    return p;
}

TEST_F(TypedConstructions, SplitOfALineOrdersItsParameters)
{
    Owned line(GEOM_LINE);
    const tagGPosition a = P(0, 0, 0), b = P(10, 0, 0);
    long st = 0;
    ZKGLineBy2Pts(&a, &b, &line.as<GLine>(), &st);
    // The same cut is asked for in both orders. A line has no way to wrap, so 7 to 2 must give the
    // same piece as 2 to 7.
    for (auto [t1, t2] : {std::pair<double, double>{2, 7}, {7, 2}}) {
        Owned part;
        ZKTypedCurveActivSplt(&line.tc, t1, t2, 0, &part.tc, &st);
        ASSERT_EQ(st, ZK_OK);
        ASSERT_EQ(part.tc.type, GEOM_LINE);
        EXPECT_EQ(part.as<GLine>().start, 2.0);
        EXPECT_EQ(part.as<GLine>().end, 7.0) << "never a line whose start lies beyond its end";
        int valid = 0;
        ZKTypedCurveValid(&part.tc, &valid, &st);
        EXPECT_EQ(valid, 1);
    }
}

TEST_F(TypedConstructions, SplitOfEllipsesAndArcs)
{
    Owned ellipse(GEOM_ELLIPSE);
    ellipse.as<GEllipse>() = MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 0.5);
    Owned part;
    long st = -1;
    // On a closed curve the order of the parameters matters and must be kept. From 3pi/2 to pi/2
    // is the half through angle 0; swapping them would give the other half, through pi.
    ZKTypedCurveActivSplt(&ellipse.tc, 3 * kPi / 2, kPi / 2, 0, &part.tc, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(part.tc.type, GEOM_ARC);
    EXPECT_NEAR(part.as<GArc>().startAngle, 3 * kPi / 2, 1e-15);
    EXPECT_NEAR(part.as<GArc>().endAngle, kPi / 2, 1e-15) << "the arc wraps through angle 0";

    Owned arc(GEOM_ARC);
    // The end angle 1 is below the start angle 5, so the arc runs through 2pi and its parameters
    // go from 5 to 2pi + 1, about 7.28.
    arc.as<GArc>() = MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1.0, 5.0, 1.0);
    Owned piece;
    // Both parameters lie within that range, the second past a full turn at about 6.78. The stored
    // end angle is brought back by 2pi to 0.5, while the start stays at 6.
    ZKTypedCurveActivSplt(&arc.tc, 6.0, 2 * kPi + 0.5, 0, &piece.tc, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_NEAR(piece.as<GArc>().startAngle, 6.0, 1e-12);
    EXPECT_NEAR(piece.as<GArc>().endAngle, 0.5, 1e-12);
}

TEST_F(TypedConstructions, SplitThroughTheLibraryEndsAtThePointsOfTheParameters)
{
    Owned ls(GEOM_LINESTRING, 3);
    GLineString& l = ls.as<GLineString>();
    l.pPoints[0] = P(0, 0, 0);
    l.pPoints[1] = P(2, 0, 0);
    l.pPoints[2] = P(2, 3, 1);
    l.form = FORM_OPEN;
    l.scope = NON_PLANAR;
    Owned part;
    long st = -1;
    ZKTypedCurveActivSplt(&ls.tc, 0.5, 3.0, 0, &part.tc, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(part.tc.type, GEOM_LINESTRING);
    tagGPosition a{}, b{};
    Ends(part.tc, a, b);
    // The expected ends come from evaluating the source at the same parameters, so the check does
    // not depend on how a line string is parameterized.
    EXPECT_TRUE(Near(a, At(ls.tc, 0.5), 1e-9));
    EXPECT_TRUE(Near(b, At(ls.tc, 3.0), 1e-9));

    // A closed B-spline curve (a circle) split from its start to its start again is whole.
    Owned circle(GEOM_ARC);
    circle.tc.type = GEOM_BSPCURVE;
    const GEllipse c = MakeEllipse(P(1, 2, 3), U(0, 0, 1), V(2, 0, 0), 1.0);
    ZKGEllipse3dToGBspCurve3d(&c, &circle.as<GBspCurve>(), &st);
    ASSERT_EQ(st, ZK_OK);
    const GBspCurve& cb = circle.as<GBspCurve>();
    // The curve's domain starts at the knot with index order - 1; the knots before it only support
    // the first span.
    const double u0 = cb.pKnots[cb.order - 1];
    Owned whole;
    // Equal parameters could also mean an empty piece. On a closed curve they must give the full
    // turn, which the lengths below confirm.
    ZKTypedCurveActivSplt(&circle.tc, u0, u0, 0, &whole.tc, &st);
    ASSERT_EQ(st, ZK_OK);
    double full = 0, got = 0;
    ZKTypedCurveLength(&circle.tc, &full, &st);
    ZKTypedCurveLength(&whole.tc, &got, &st);
    EXPECT_NEAR(got, full, 1e-9);
    // Ties the reference length to the circle itself, 2pi times radius 2, so that two equally
    // wrong lengths cannot pass.
    EXPECT_NEAR(full, 4 * kPi, 1e-9);
}

TEST_F(TypedConstructions, OffsetOfALineStringByCornerMode)
{
    Owned ls(GEOM_LINESTRING, 3);
    GLineString& l = ls.as<GLineString>();
    l.pPoints[0] = P(0, 0, 0);
    l.pPoints[1] = P(4, 0, 0);
    l.pPoints[2] = P(4, 4, 0);
    l.form = FORM_OPEN;
    l.scope = PLANAR;
    const tagGUnitVector n = U(0, 0, 1);
    const double distance = 1.0;
    struct Case {
        int mode;
        unsigned char type;
        const char* why;
    };
    // The path turns left and the offset lies on its right, so the moved sides leave a gap from
    // (4, -1) to (5, 0). Mode 1 bridges it with a rounding, which a line string cannot hold; mode
    // 0 lengthens both sides until they meet at (5, -1). The free ends are the same in both modes.
    for (const Case& k : {Case{1, GEOM_BSPCURVE, "rounded corners: a curve"}, Case{0, GEOM_LINESTRING, "extended"}}) {
        Owned off;
        long st = -1;
        ZKTypedCurveOffset(&ls.tc, &n, &distance, &k.mode, &off.tc, &st);
        ASSERT_EQ(st, ZK_OK) << k.why;
        EXPECT_EQ(off.tc.type, k.type) << k.why;
        tagGPosition a{}, b{};
        Ends(off.tc, a, b);
        // To the right seen from the normal's tip: T x n.
        EXPECT_TRUE(Near(a, P(0, -1, 0), 1e-6)) << k.why;
        EXPECT_TRUE(Near(b, P(5, 4, 0), 1e-6)) << k.why;
    }
    Owned line(GEOM_LINE), off;
    const int mode = 0;
    long st = -1;
    // A single line is a kind this offset does not serve. It must say so and leave the output
    // without a record.
    ZKTypedCurveOffset(&line.tc, &n, &distance, &mode, &off.tc, &st);
    EXPECT_EQ(st, ZK_NOT_AVAILABLE);
    EXPECT_EQ(off.tc.pRecord, nullptr);
}

TEST_F(TypedConstructions, OffsetPoint)
{
    Owned line(GEOM_LINE);
    const tagGPosition a = P(0, 0, 0), b = P(10, 0, 0);
    long st = 0;
    ZKGLineBy2Pts(&a, &b, &line.as<GLine>(), &st);
    tagGPosition p{};
    const tagGUnitVector up = U(0, 0, 1), along = U(1, 0, 0);
    // The point at parameter 2 moves 1.5 along tangent x normal: (1, 0, 0) x (0, 0, 1) = (0, -1,
    // 0), which gives (2, -1.5, 0).
    ZKTypedCurveOffSetPoint(&line.tc, &up, 2.0, 1.5, &p, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(p, P(2, -1.5, 0), 1e-15));
    // With the normal parallel to the line the cross product vanishes, so there is no side to
    // offset to and the call must report it.
    ZKTypedCurveOffSetPoint(&line.tc, &along, 2.0, 1.5, &p, &st);
    EXPECT_EQ(st, ZK_SHORT_VECTOR);
}

// A plane parallel to z = 0 at height z. Its normal is the z axis, so a projection without a
// direction of its own drops points straight down or up.
GPlane XYPlane(double z)
{
    GPlane pl{};
    pl.rootPoint = P(0, 0, z);
    pl.normal = U(0, 0, 1);
    pl.uDirection = U(1, 0, 0);
    return pl;
}

TEST_F(TypedConstructions, ProjectionCollapsesAndKeepsKinds)
{
    const GPlane plane = XYPlane(-1);
    long st = -1;
    int isPoint = -1;
    tagGPosition p{};
    {
        Owned line(GEOM_LINE), out;
        const tagGPosition a = P(1, 1, 0), b = P(1, 1, 5);
        ZKGLineBy2Pts(&a, &b, &line.as<GLine>(), &st);
        // Both ends land on (1, 1, -1). The result then comes back through p and isPoint, and the
        // curve output stays empty.
        ZKTypedCurveProjectToPlane(&line.tc, 0, &plane, nullptr, &isPoint, &out.tc, &p, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(isPoint, 1) << "a line along the direction";
        EXPECT_EQ(out.tc.pRecord, nullptr);
        EXPECT_TRUE(Near(p, P(1, 1, -1), 1e-12));
    }
    {
        // A circle in the plane x = 0 seen along z edge on: a line across its diameter.
        Owned circle(GEOM_ELLIPSE), out;
        circle.as<GEllipse>() = MakeEllipse(P(0, 0, 3), U(1, 0, 0), V(0, 2, 0), 1.0);
        ZKTypedCurveProjectToPlane(&circle.tc, 0, &plane, nullptr, &isPoint, &out.tc, &p, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(isPoint, 0);
        ASSERT_EQ(out.tc.type, GEOM_LINE);
        tagGPosition a{}, b{};
        Ends(out.tc, a, b);
        // The diameter of a circle of radius 2 is 4. Only the length is checked, so the line may
        // run either way.
        EXPECT_NEAR(GDistance(a, b), 4.0, 1e-9);
        EXPECT_NEAR(a.z, -1.0, 1e-12);
    }
    {
        // An arc already in the plane is copied unchanged.
        Owned arc(GEOM_ARC), out;
        arc.as<GArc>() = MakeArc(P(1, 1, -1), U(0, 0, 1), V(2, 0, 0), 1.0, 0.5, 2.0);
        ZKTypedCurveProjectToPlane(&arc.tc, 0, &plane, nullptr, &isPoint, &out.tc, &p, &st);
        ASSERT_EQ(st, ZK_OK);
        ASSERT_EQ(out.tc.type, GEOM_ARC);
        // Comparing bytes is stricter than any tolerance: rebuilding the arc from projected axes
        // could change a last digit and would fail here.
        EXPECT_EQ(std::memcmp(out.tc.pRecord, arc.tc.pRecord, sizeof(GArc)), 0);
    }
    {
        // A tilted circle projected along the normal: an ellipse of ratio cos(tilt).
        Owned circle(GEOM_ELLIPSE), out;
        // The circle is tilted about the x axis, so its radius along x keeps its length 2 and the
        // one across it shrinks to 2 cos(0.6), about 1.65. The ratio is then about 0.825.
        const double tilt = 0.6;
        circle.as<GEllipse>() = MakeEllipse(P(0, 0, 3), U(0, std::sin(tilt), std::cos(tilt)), V(2, 0, 0), 1.0);
        ZKTypedCurveProjectToPlane(&circle.tc, 0, &plane, nullptr, &isPoint, &out.tc, &p, &st);
        ASSERT_EQ(st, ZK_OK);
        ASSERT_EQ(out.tc.type, GEOM_ELLIPSE);
        const GEllipse& e = out.as<GEllipse>();
        EXPECT_NEAR(e.minorMajorRatio, std::cos(tilt), 1e-9);
        EXPECT_TRUE(Near(e.center, P(0, 0, -1), 1e-9));
    }
    {
        // A B-spline curve: every point projected.
        Owned bsp(GEOM_BSPCURVE, 4, 3, 1), out;
        GBspCurve& b = bsp.as<GBspCurve>();
        const tagGPosition poles[4] = {P(0, 0, 0), P(1, 2, 1), P(2, -1, 3), P(3, 1, 2)};
        // Seven knots for four poles of order 3. The inner knot and the unequal weights make sure
        // that a projection which lost either would show.
        const double knots[7] = {0, 0, 0, 0.5, 1, 1, 1};
        std::copy(poles, poles + 4, b.pPoles);
        std::copy(knots, knots + 7, b.pKnots);
        for (int i = 0; i < 4; ++i)
            b.pWeights[i] = 1.0 + 0.3 * i;
        b.scope = NON_PLANAR;
        const tagGUnitVector slant = U(0.2, 0.1, 1);
        // This case passes a direction of its own instead of using the plane's normal.
        ZKTypedCurveProjectToPlane(&bsp.tc, 1, &plane, &slant, &isPoint, &out.tc, &p, &st);
        ASSERT_EQ(st, ZK_OK);
        ASSERT_EQ(out.tc.type, GEOM_BSPCURVE);
        // A parallel projection is affine, so moving the poles moves every curve point alike and
        // the parameter keeps its meaning. Source and result can therefore be compared at the same
        // u.
        for (double u : {0.0, 0.3, 0.7, 1.0}) {
            const tagGPosition q = EvalNurbs(b, u);
            // The step along slant that brings q to z = -1. At u = 0, q is the first pole (0, 0,
            // 0), and the expected point is (-0.2, -0.1, -1).
            const double s = (-1 - q.z) / slant.z;
            EXPECT_TRUE(Near(EvalNurbs(out.as<GBspCurve>(), u), P(q.x + s * slant.x, q.y + s * slant.y, -1), 1e-9));
        }
    }
}

TEST_F(TypedConstructions, ProjectionOfLineStrings)
{
    const GPlane plane = XYPlane(0);
    long st = -1;
    int isPoint = -1;
    tagGPosition p{};
    {
        Owned ls(GEOM_LINESTRING, 4), out;
        GLineString& l = ls.as<GLineString>();
        l.pPoints[0] = P(0, 0, 1);
        l.pPoints[1] = P(1, 0, 2);
        l.pPoints[2] = P(1, 0, 5);  // along the direction: no side of its own
        l.pPoints[3] = P(1, 1, 3);
        l.form = FORM_OPEN;
        l.scope = NON_PLANAR;
        ZKTypedCurveProjectToPlane(&ls.tc, 0, &plane, nullptr, &isPoint, &out.tc, &p, &st);
        ASSERT_EQ(st, ZK_OK);
        ASSERT_EQ(out.tc.type, GEOM_LINESTRING);
        const GLineString& r = out.as<GLineString>();
        // The second and third points both fall on (1, 0, 0) and must be merged, leaving three of
        // four. The count is asserted before the points are indexed.
        ASSERT_EQ(r.numPoints, 3u);
        EXPECT_TRUE(Near(r.pPoints[0], P(0, 0, 0), 1e-12));
        EXPECT_TRUE(Near(r.pPoints[1], P(1, 0, 0), 1e-12));
        EXPECT_TRUE(Near(r.pPoints[2], P(1, 1, 0), 1e-12));
        EXPECT_EQ(r.scope, PLANAR);
    }
    {
        // A planar zigzag in the plane y = 0, which holds the direction: a line.
        Owned ls(GEOM_LINESTRING, 3), out;
        GLineString& l = ls.as<GLineString>();
        l.pPoints[0] = P(0, 0, 1);
        l.pPoints[1] = P(3, 0, 4);
        l.pPoints[2] = P(1, 0, 0);
        l.scope = PLANAR;
        // The points fall on x = 0, 3 and 1. The line must cover their whole extent, 0 to 3, not
        // just run from the first point to the last, which would end at 1.
        ZKTypedCurveProjectToPlane(&ls.tc, 0, &plane, nullptr, &isPoint, &out.tc, &p, &st);
        ASSERT_EQ(st, ZK_OK);
        ASSERT_EQ(out.tc.type, GEOM_LINE);
        tagGPosition a{}, b{};
        Ends(out.tc, a, b);
        EXPECT_TRUE(Near(a, P(0, 0, 0), 1e-9));
        EXPECT_TRUE(Near(b, P(3, 0, 0), 1e-9));
    }
    Owned chain(GEOM_COMPLEXSTRING), out;
    // Complex strings are refused by their kind; the chain needs no members for that.
    ZKTypedCurveProjectToPlane(&chain.tc, 0, &plane, nullptr, &isPoint, &out.tc, &p, &st);
    EXPECT_EQ(st, ZK_NOT_AVAILABLE);
}

TEST_F(TypedConstructions, PointWithAGivenTangent)
{
    // The value of found tells where the point lies: 1 on the arc itself, 2 only on the ellipse
    // that carries it.
    struct Case {
        double start, end;
        tagGPosition near;
        tagGVector tangent;
        int found;
        tagGPosition point;
        const char* why;
    };
    // A tangent along x fits both (0, 2) and (0, -2), and the near point decides between them. In
    // the last case (0, 2) is on the arc, at its start angle pi/2, yet the nearer (0, -2) at 3pi/2
    // wins although it lies outside. The second case shows that an end of the arc still counts as
    // on it.
    const Case cases[] = {
        {0, 2 * kPi, P(0.1, 2.5, 0), V(1, 0, 0), 1, P(0, 2, 0), "on the whole circle"},
        {0, kPi / 2, P(2.2, 0.1, 0), V(0, 1, 0), 1, P(2, 0, 0), "at the arc's start"},
        {kPi / 2, kPi, P(0.1, -2.5, 0), V(1, 0, 0), 2, P(0, -2, 0), "on the ellipse beyond the arc"},
    };
    for (const Case& k : cases) {
        Owned arc(GEOM_ARC);
        arc.as<GArc>() = MakeArc(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0, k.start, k.end);
        const tagGVector third = V(0, 0, 1);
        long st = -1;
        int found = -1;
        tagGPosition p{};
        ZKTypedCurvePtGivenTangent(&arc.tc, &k.near, &k.tangent, &third, &found, &p, &st);
        ASSERT_EQ(st, ZK_OK) << k.why;
        EXPECT_EQ(found, k.found) << k.why;
        EXPECT_TRUE(Near(p, k.point, 1e-7)) << k.why;
    }
}

}  // namespace
