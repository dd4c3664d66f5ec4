// Relations between elements as tables of true and false pairs, each with near-misses one
// tolerance either side of the test's threshold.
#include <cmath>

#include "heap_fixture.h"
#include "intersection_curves.h"

using namespace planekit_test;

namespace {

// Calls the concentric, parallel, colinear, perpendicular and tangent relations on pairs of
// elements and checks the flag and status each call writes. Three tables supply the pairs.
// GoogleTest turns each row into a test, whose body reads it through GetParam, and the expected
// answers stand in the row itself. A plain test at the end passes null arguments. Near-miss
// distances in the rows are multiples of kTol, so a change to it moves them all together.
constexpr double kTol = 1e-6;  // the default distance tolerance

// The direction is the cosine and sine of the angle in radians, so it has unit length and start
// and end are distances from root. The defaults give a stretch of length 10 centred on root.
GLine2d LineAt(tagGPosition2d root, double angle, double start = -5.0, double end = 5.0)
{
    return GLine2d{root, U(std::cos(angle), std::sin(angle)), start, end};
}

// The offset is the distance between the two centres, and one expected flag serves all three calls
// made for the row.
struct ConcentricCase {
    double offset;
    long flag;
    const char* why;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the case type. Without it a failing row would be printed as raw bytes.
void PrintTo(const ConcentricCase& c, std::ostream* os)
{
    *os << c.why;
}

class ConcentricTable : public ::testing::TestWithParam<ConcentricCase> {};

TEST_P(ConcentricTable, CentresWithinTheTolerance)
{
    const ConcentricCase& c = GetParam();
    const GArc2d a{P(1, 2), V(3, 0), 1.0, 1, 0.0, 2.0};
    // The factors 0.6 and 0.8 make a unit vector, so the centres lie exactly offset apart: 2e-6
    // becomes a shift of (1.2e-6, 1.6e-6). Axis, radius, orientation and angles differ from those
    // of a as well, so a flag of 1 can come from the centres alone.
    const GArc2d b{P(1 + c.offset * 0.6, 2 + c.offset * 0.8), V(0, 1), 0.5, 0, 3.0, 1.0};
    const GEllipse2d e1{a.center, a.majorAxis, 0.5, 1}, e2{b.center, b.majorAxis, 0.3, 0};
    long flag = -1, st = kDirty;
    ZKTwoArcsConcentric2d(&a, &b, &flag, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(flag, c.flag) << "arcs";
    ZKTwoEllipsesConcentric2d(&e1, &e2, &flag, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(flag, c.flag) << "ellipses";
    ZKArcEllipseConcentric2d(&a, &e2, &flag, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(flag, c.flag) << "arc and ellipse";
}

const ConcentricCase kConcentric[] = {
    {0.0, 1, "same centre"},
    {0.5 * kTol, 1, "half a tolerance apart"},
    {2.0 * kTol, 0, "two tolerances apart"},
    {1.0, 0, "far apart"},
};

INSTANTIATE_TEST_SUITE_P(Conics, ConcentricTable, ::testing::ValuesIn(kConcentric), Why<ConcentricCase>);

struct LineCase {
    GLine2d a, b;
    long parallel, colinear;
    const char* why;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.why;
}

class LineRelationTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineRelationTable, ParallelAndColinear)
{
    const LineCase& c = GetParam();
    long flag = -1, st = kDirty;
    ZKTwoLnsParallel2d(&c.a, &c.b, &flag, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(flag, c.parallel) << "parallel";
    ZKTwoLnsColinear2d(&c.a, &c.b, &flag, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(flag, c.colinear) << "colinear";
}

// A colinear row is also a parallel one. In the third row the second line covers 15 to 25 along
// the first, which ends at 5, so carriers count and ranges do not. In the fifth, the second line
// has drifted 0.5e-6 + 5 * 0.25e-6 = 1.75e-6 away at its end and still counts as colinear.
const LineCase kLines[] = {
    {LineAt(P(0, 0), 0.3), LineAt(P(0, 3), 0.3), 1, 0, "parallel lines apart"},
    {LineAt(P(0, 0), 0.3), LineAt(P(2 * std::cos(0.3), 2 * std::sin(0.3)), 0.3), 1, 1, "one carrier"},
    {LineAt(P(0, 0), 0.3), LineAt(P(20 * std::cos(0.3), 20 * std::sin(0.3)), 0.3 + kPi), 1, 1,
     "one carrier, opposite senses, beyond the range"},
    {LineAt(P(0, 0), 0.3), LineAt(P(0, 1), 0.3 + kPi), 1, 0, "antiparallel apart"},
    {LineAt(P(0, 0), 0.0), LineAt(P(0, 0.5 * kTol), 0.25 * kTol), 1, 1, "angle and offset below the tolerance"},
    {LineAt(P(0, 0), 0.0), LineAt(P(0, 0), 1.0 * kTol), 0, 0, "angle one tolerance: not parallel"},
    {LineAt(P(0, 0), 0.0), LineAt(P(0, 2.0 * kTol), 0.0), 1, 0, "offset two tolerances: not colinear"},
    {LineAt(P(0, 0), 0.0), LineAt(P(0, 0), 1.0), 0, 0, "crossing"},
};

INSTANTIATE_TEST_SUITE_P(Lines, LineRelationTable, ::testing::ValuesIn(kLines), Why<LineCase>);

struct TypedCase {
    Curve a, b;
    bool withPoint;
    tagGPosition2d point;
    long status;
    long perpendicular, tangent;
    const char* why;
};

void PrintTo(const TypedCase& c, std::ostream* os)
{
    *os << c.why;
}

// TestWithParam is itself a test class, so a fixture that already has a base adds the parameter
// through WithParamInterface instead.
class TypedRelationTable : public HeapCheckedTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedRelationTable, PerpendicularAndTangent)
{
    TypedCase c = GetParam();
    // Rows without a point still pass a valid pointer, to coordinates far outside any curve here.
    const tagGPosition2d none = P(1e30, 1e30);
    const tagGPosition2d* at = c.withPoint ? &c.point : &none;
    long flag = -1, st = kDirty;
    ZKTwoGTypedCurvesPerpendicular2d(c.a.Typed(), c.b.Typed(), at, &flag, &st);
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(flag, c.perpendicular) << "perpendicular";
    // Reset so that the tangent call cannot pass on the value left by the perpendicular call.
    flag = -1;
    ZKTwoGTypedCurvesTangent2d(c.a.Typed(), c.b.Typed(), at, &flag, &st);
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(flag, c.tangent) << "tangent";
}

Curve LineCurve(tagGPosition2d a, tagGPosition2d b)
{
    return Curve::Line(a, b);
}
// A full circle about the origin, written as an ellipse with ratio 1.
Curve Circle(double r = 2.0)
{
    return Curve::Ellipse(P(0, 0), V(r, 0), 1.0);
}
// The direction at angle a with a line through the origin of length 10.
Curve Through(double a)
{
    return Curve::Line(P(-5 * std::cos(a), -5 * std::sin(a)), P(5 * std::cos(a), 5 * std::sin(a)));
}

// Rows that expect ZK_INVALID_ARG also expect both flags to be 0. The line at height 1.9 meets the
// circle about 18 degrees off its tangent, so neither relation holds. The lines through the origin
// show two different limits: 0.5e-3 radians still counts as tangent and 2.0e-3 does not, while a
// right angle is already lost at 1e-6 off. Without a point, parallel lines count as tangent
// although they never meet.
const TypedCase kTyped[] = {
    {LineCurve(P(-5, 2), P(5, 2)), Circle(), false, {}, ZK_OK, 0, 1, "line touching a circle"},
    {LineCurve(P(-5, 1.9), P(5, 1.9)), Circle(), false, {}, ZK_OK, 0, 0, "line crossing a circle"},
    {LineCurve(P(-5, 0), P(5, 0)), Circle(), false, {}, ZK_OK, 1, 0, "line through the centre"},
    {LineCurve(P(-9, 0), P(-6, 0)), Circle(), false, {}, ZK_OK, 1, 0, "line short of the circle is lengthened"},
    {LineCurve(P(-5, 3), P(5, 3)), Circle(), false, {}, ZK_INVALID_ARG, 0, 0, "line missing the circle"},
    {LineCurve(P(-5, 2), P(5, 2)), Circle(), true, P(0, 2), ZK_OK, 0, 1, "tangent at the touching point"},
    {LineCurve(P(-5, 0), P(5, 0)), Circle(), true, P(2, 0), ZK_OK, 1, 0, "perpendicular at a crossing"},
    {LineCurve(P(-5, 0), P(5, 0)), Circle(), true, P(3, 0), ZK_INVALID_ARG, 0, 0, "point on only one curve"},
    {LineCurve(P(-5, 2), P(5, 2)), Circle(), true, P(0, 2 + 2 * kTol), ZK_INVALID_ARG, 0, 0,
     "point two tolerances off both"},
    {Through(0.0), Through(0.5e-3), true, P(0, 0), ZK_OK, 0, 1, "lines at half the angular tolerance"},
    {Through(0.0), Through(2.0e-3), true, P(0, 0), ZK_OK, 0, 0, "lines at twice the angular tolerance"},
    {Through(0.0), Through(0.5 * kPi + 0.25 * kTol), true, P(0, 0), ZK_OK, 1, 0, "right angle within the tolerance"},
    {Through(0.0), Through(0.5 * kPi + 1.0 * kTol), true, P(0, 0), ZK_OK, 0, 0, "right angle one tolerance off"},
    {LineCurve(P(0, 0), P(1, 0)),
     LineCurve(P(0, 5), P(1, 5)),
     false,
     {},
     ZK_OK,
     0,
     1,
     "two parallel lines apart are tangent"},
    {Circle(2.0), Curve::Ellipse(P(3, 0), V(1, 0), 1.0), false, {}, ZK_OK, 0, 1, "circles touching outside"},
    {Circle(2.0),
     Curve::Arc(P(0, 0), V(2, 0), 1.0, 1, 0.5, 2.0),
     false,
     {},
     ZK_OK,
     0,
     1,
     "a circle and an arc of it overlap"},
};

INSTANTIATE_TEST_SUITE_P(Typed, TypedRelationTable, ::testing::ValuesIn(kTyped), Why<TypedCase>);

TEST(Relations, NullArguments)
{
    long flag = -1, st = kDirty;
    ZKTwoArcsConcentric2d(nullptr, nullptr, &flag, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    // The flag has to be written even when the arguments are refused, since it held -1 before the
    // call.
    EXPECT_EQ(flag, 0);
    ZKTwoLnsColinear2d(nullptr, nullptr, &flag, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    Curve c = Circle();
    ZKTwoGTypedCurvesTangent2d(c.Typed(), nullptr, nullptr, &flag, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

}  // namespace
