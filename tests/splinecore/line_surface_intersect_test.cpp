// Lines against planes, spheres, cylinders, cones, tori and B-spline surfaces: every hit lies
// on the line and on the surface within the distance tolerance, tangent and grazing lines
// touch, near misses do not, and no contact is reported twice.
#include "heap_fixture.h"
#include "surface_test_support.h"

#include <algorithm>
#include <cstring>

using namespace surftest;

namespace {

// The near-miss rows below are built from multiples of this value: 0.2 or 0.5 of it must still
// count as a touch, and 2 of it must count as a miss. If the library's tolerance were set to
// another value, those rows would lose their meaning.
const double kTol = 1e-6;  // the library's distance tolerance (entry 1) as the tests leave it
const double kTwoPi = 2 * kPi;

// Projects p - P on the direction and returns the length of what is left over. The direction may
// have any length, since n scales it to a unit vector in both steps, but a zero direction would
// divide by zero.
double LineDistance(const double* p, P3 P, P3 d)
{
    const double n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const double w[3] = {p[0] - P.x, p[1] - P.y, p[2] - P.z};
    const double t = (w[0] * d.x + w[1] * d.y + w[2] * d.z) / n;
    const double f[3] = {w[0] - t * d.x / n, w[1] - t * d.y / n, w[2] - t * d.z / n};
    return std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
}

// The dot product with an unscaled direction grows with the square of its length, so the value
// serves only to compare points on the same line. It is not a distance.
double Along(const double* p, P3 P, P3 d)
{
    return (p[0] - P.x) * d.x + (p[1] - P.y) * d.y + (p[2] - P.z) * d.z;
}

// The comparison is strict, so besides checking the order this catches the same hit reported
// twice. With no hit or one hit the loop has nothing to compare and passes.
void ExpectOrderedAlong(const double* pts, int n, P3 P, P3 d)
{
    for (int i = 1; i < n; ++i)
        EXPECT_LT(Along(pts + 3 * (i - 1), P, d), Along(pts + 3 * i, P, d)) << "hits out of order";
}

class LinePlaneTest : public HeapCheckedTest {};

TEST_F(LinePlaneTest, CodesAndPoint)
{
    struct Case {
        P3 n, q, p1, p2;
        long rc;
        const char* why;
    };
    // The first row meets z = 2 at (1, 3, 2), past p2, so the two points stand for an endless line
    // and not a segment. In the second, the plane x + y = 1 meets (t, t, 5t) at t = 0.5, giving
    // (0.5, 0.5, 2.5). A parallel line and a line within the plane must give different codes.
    const Case cases[] = {
        {{0, 0, 1}, {0, 0, 2}, {1, 1, 0}, {1, 2, 1}, BSSUCC, "slanted line through z = 2"},
        {{1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {1, 1, 5}, BSSUCC, "oblique plane"},
        {{0, 0, 1}, {0, 0, 2}, {0, 0, 0}, {1, 0, 0}, BSNOINTERSECT, "parallel below the plane"},
        {{0, 0, 1}, {0, 0, 2}, {0, 0, 2}, {1, 5, 2}, BSNOSOLUTION, "lies in the plane"},
        {{0, 0, 0}, {0, 0, 2}, {0, 0, 0}, {1, 0, 0}, BSDEGENERATE, "zero normal"},
        {{0, 0, 1}, {0, 0, 2}, {1, 0, 0}, {1, 0, 0}, BSDEGENERATE, "the two line points coincide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const double n[3] = {c.n.x, c.n.y, c.n.z}, q[3] = {c.q.x, c.q.y, c.q.z};
        const double p1[3] = {c.p1.x, c.p1.y, c.p1.z}, p2[3] = {c.p2.x, c.p2.y, c.p2.z};
        // The value -7 marks the point as unwritten. For each code other than BSSUCC its first
        // coordinate must still be -7 after the call.
        double x[3] = {-7, -7, -7};
        long rc = -99;
        BSLinePlaneIntersect(&rc, n, q, p1, p2, x);
        ASSERT_EQ(rc, c.rc);
        if (rc != BSSUCC) {
            EXPECT_EQ(x[0], -7) << "point written on failure";
            continue;
        }
        const P3 d{c.p2.x - c.p1.x, c.p2.y - c.p1.y, c.p2.z - c.p1.z};
        EXPECT_LE(LineDistance(x, c.p1, d), kTol);
        // The normals in the table need not be unit vectors: (1, 1, 0) has length 1.41. Dividing
        // by nl turns the plane equation's residual into a distance that can be held against the
        // tolerance.
        const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        EXPECT_NEAR(((x[0] - q[0]) * n[0] + (x[1] - q[1]) * n[1] + (x[2] - q[2]) * n[2]) / nl, 0.0, kTol);
    }
    long rc = 0;
    double x[3];
    // A null normal must be answered with BSINARG; rc starts at 0 so that an untouched code would
    // not pass.
    BSLinePlaneIntersect(&rc, nullptr, x, x, x, x);
    EXPECT_EQ(rc, BSINARG);
}

class LineSphereTest : public HeapCheckedTest {};

TEST_F(LineSphereTest, CrossingTangentAndMiss)
{
    const P3 c{1, 2, 3};
    const double R = 2;
    struct Case {
        P3 p1, p2;
        int count;
        const char* why;
    };
    // In the 0.2 tolerance row the line runs 2 - 2e-7 from the centre, so the exact half chord is
    // sqrt(8e-7), about 9e-4. The two roots are thus nearly 2e-3 apart, far more than the
    // tolerance, yet one touch is wanted: merging must go by how deep the chord runs, not by the
    // gap between the roots.
    const Case cases[] = {
        {{-5, 2, 3}, {5, 2, 3}, 2, "through the centre"},
        {{5, 2.5, 3.5}, {-5, 2.5, 3.5}, 2, "off centre, running backwards"},
        {{-5, 4, 3}, {5, 4, 3}, 1, "tangent at the top"},
        {{-5, 4 + 0.5 * kTol, 3}, {5, 4 + 0.5 * kTol, 3}, 1, "passes half a tolerance outside: touches"},
        {{-5, 4 - 0.2 * kTol, 3},
         {5, 4 - 0.2 * kTol, 3},
         1,
         "a chord whose middle stays within the tolerance: one touch"},
        {{-5, 4 + 2 * kTol, 3}, {5, 4 + 2 * kTol, 3}, 0, "misses by two tolerances"},
        {{1, 2, 10}, {1, 2, 11}, 2, "along z through the centre"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        const double p1[3] = {k.p1.x, k.p1.y, k.p1.z}, p2[3] = {k.p2.x, k.p2.y, k.p2.z}, cc[3] = {c.x, c.y, c.z};
        int16_t count = -1;
        // Two points of three coordinates, the most a line can have in common with a sphere.
        double pts[6];
        long rc = -99;
        BSLineSphereIntersect(p1, p2, cc, R, &count, pts, &rc);
        ASSERT_EQ(rc, BSSUCC);
        ASSERT_EQ(count, k.count);
        // The direction keeps the sense from p1 to p2, so in the backwards row the order check
        // wants falling x. The hits may also lie behind p1: in the last row they are at z = 1 and
        // z = 5 while the line is given from z = 10.
        const P3 d{k.p2.x - k.p1.x, k.p2.y - k.p1.y, k.p2.z - k.p1.z};
        for (int i = 0; i < count; ++i) {
            EXPECT_LE(LineDistance(pts + 3 * i, k.p1, d), kTol);
            EXPECT_NEAR(Dist(pts + 3 * i, cc), R, kTol);
        }
        ExpectOrderedAlong(pts, count, k.p1, d);
    }
    // The count starts at 5 so that the check below proves the call sets it to 0 when it refuses a
    // radius of zero.
    int16_t count = 5;
    double pts[6], p[3] = {0, 0, 0}, q[3] = {1, 0, 0};
    long rc = 0;
    BSLineSphereIntersect(p, q, p, 0.0, &count, pts, &rc);
    EXPECT_EQ(rc, BSINARG);
    EXPECT_EQ(count, 0);
}

// Distance to the torus about z through the origin (both sheets of a spindle).
double TorusDistance(const double* p, double R, double r)
{
    // Works in the half plane through p and the axis, where the tube is a circle about (R, 0) and
    // its opposite side a circle about (-R, 0). The second term matters for a spindle: with R = 1,
    // r = 2 the point (1, 0, 0) has rho = 1, so the first term gives 2 and the second gives 0.
    const double rho = std::hypot(p[0], p[1]);
    return std::min(std::fabs(std::hypot(rho - R, p[2]) - r), std::fabs(std::hypot(rho + R, p[2]) - r));
}

class LineTorusTest : public HeapCheckedTest {};

TEST_F(LineTorusTest, QuarticRootsWithTangents)
{
    struct Case {
        double R, r;
        P3 p1, p2;
        int count;
        const char* why;
    };
    // The top circle row is the hardest for a root finder: with rho = sqrt(9 + y^2), the line
    // leaves the surface by about y^4 / 72, so all four roots fall together at y = 0 and must come
    // out as one hit. Across the top there are two double roots, at x = -3 and x = 3. The plain
    // crossing has four simple roots, at x = -4, -2, 2 and 4.
    const Case cases[] = {
        {3, 1, {-10, 0, 0}, {10, 0, 0}, 4, "across through the hole"},
        {3, 1, {-10, 0.5, 0.3}, {10, 0.5, 0.3}, 4, "across, off centre"},
        {3, 1, {3, -5, 1}, {3, 5, 1}, 1, "tangent to the top circle"},
        {3, 1, {3, -5, 1 + 0.5 * kTol}, {3, 5, 1 + 0.5 * kTol}, 1, "half a tolerance above the top circle"},
        {3, 1, {3, -5, 1 + 2 * kTol}, {3, 5, 1 + 2 * kTol}, 0, "two tolerances above the top circle"},
        {3, 1, {-10, 0, 1}, {10, 0, 1}, 2, "across the top: touches both sides"},
        {3, 1, {4, 0, -5}, {4, 0, 5}, 1, "vertical, tangent to the outer equator"},
        {3, 1, {2, 0, -5}, {2, 0, 5}, 1, "vertical, tangent to the inner equator"},
        {3, 1, {3, 0, -5}, {3, 0, 5}, 2, "vertical through the tube"},
        {3, 1, {0, 0, -5}, {0, 0, 5}, 0, "along the axis, through the hole"},
        {1, 2, {0, 0, -5}, {0, 0, 5}, 2, "spindle: the axis meets the inner sheet"},
        {1, 2, {-10, 0, 0}, {10, 0, 0}, 4, "spindle: across both sheets"},
        {3, 1, {-10, -10, 0.2}, {10, 10, 0.25}, 4, "diagonal"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        const double p1[3] = {k.p1.x, k.p1.y, k.p1.z}, p2[3] = {k.p2.x, k.p2.y, k.p2.z};
        // The seam point depends on the row, as it lies at distance R from the centre; the other
        // frame vectors are the same for every row. Both sweeps passed below are full turns, which
        // is what this routine handles.
        const double c[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, x[3] = {1, 0, 0}, seam[3] = {k.R, 0, 0}, tn[3] = {0, -1, 0};
        int16_t count = -1;
        double pts[300];
        long rc = -99;
        BSLineTorusIntersect(p1, p2, c, axis, k.R, x, seam, tn, k.r, x, 0.0, x, kTwoPi, kTwoPi, &count, pts, &rc);
        ASSERT_EQ(rc, BSSUCC);
        ASSERT_EQ(count, k.count);
        const P3 d{k.p2.x - k.p1.x, k.p2.y - k.p1.y, k.p2.z - k.p1.z};
        for (int i = 0; i < count; ++i) {
            EXPECT_LE(LineDistance(pts + 3 * i, k.p1, d), kTol);
            EXPECT_LE(TorusDistance(pts + 3 * i, k.R, k.r), kTol);
        }
        ExpectOrderedAlong(pts, count, k.p1, d);
    }
}

// The line crosses the torus, but one of the two sweeps is only kPi. The routine must then decline
// with BSNOTHANDLED and a count of 0, so that a caller can tell this from a line that misses.
TEST_F(LineTorusTest, PartialTorusAsksForTheSurfaceRoute)
{
    const double p1[3] = {-10, 0, 0}, p2[3] = {10, 0, 0}, c[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, x[3] = {1, 0, 0},
                 seam[3] = {3, 0, 0}, tn[3] = {0, -1, 0};
    int16_t count = -1;
    double pts[300];
    long rc = -99;
    BSLineTorusIntersect(p1, p2, c, axis, 3, x, seam, tn, 1, x, 0.0, x, kPi, kTwoPi, &count, pts, &rc);
    EXPECT_EQ(rc, BSNOTHANDLED);
    EXPECT_EQ(count, 0);
    // The sweeps are full again here, so the negative radius is the only thing left to refuse.
    BSLineTorusIntersect(p1, p2, c, axis, -3, x, seam, tn, 1, x, 0.0, x, kTwoPi, kTwoPi, &count, pts, &rc);
    EXPECT_EQ(rc, BSINARG);
}

class LineCylinderTest : public HeapCheckedTest {};

TEST_F(LineCylinderTest, KindsAndSweep)
{
    // Radius 2 about the z axis through (1, 0, 0).
    struct Case {
        P3 P, d;
        double sweep;
        int kind, count;
        const char* why;
    };
    // The expected kind is 1 for a crossing, 2 for a tangent, 3 for a line along a ruling and 0
    // for no contact. It describes the line against the whole cylinder: the quarter sweep row
    // still expects 1 although just one of its two hits remains. A ruling shares endlessly many
    // points with the line, and one is wanted.
    const Case cases[] = {
        {{-5, 0, 7}, {1, 0, 0}, kTwoPi, 1, 2, "across the axis"},
        {{-5, 0, 7}, {1, 0, 0.3}, kTwoPi, 1, 2, "slanted across"},
        {{-5, 2, 7}, {1, 0, 0}, kTwoPi, 2, 1, "tangent"},
        {{-5, 2 + 0.5 * kTol, 7}, {1, 0, 0}, kTwoPi, 2, 1, "half a tolerance outside"},
        {{-5, 2 + 2 * kTol, 7}, {1, 0, 0}, kTwoPi, 0, 0, "two tolerances outside"},
        {{3, 0, 7}, {0, 0, 1}, kTwoPi, 3, 1, "along a ruling"},
        {{3.5, 0, 7}, {0, 0, -1}, kTwoPi, 0, 0, "parallel to the axis, outside"},
        {{-5, 0, 7}, {1, 0, 0}, kPi / 2, 1, 1, "quarter sweep keeps the hit at angle 0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        // The ends lie at z = 0 and z = 10, and the hits of the rows fall between them. The
        // slanted line meets the wall at x = -1 and x = 3, that is at z = 7 + 0.3 * 4 = 8.2 and z
        // = 7 + 0.3 * 8 = 9.4.
        const double c[3] = {1, 0, 0}, axis[3] = {0, 0, 1}, x[3] = {1, 0, 0}, top[3] = {1, 0, 10};
        const double P[3] = {k.P.x, k.P.y, k.P.z}, d[3] = {k.d.x, k.d.y, k.d.z};
        int16_t kind = -1, count = -1;
        double pts[6];
        long rc = -99;
        // With the start angle of -kPi / 4, a sweep of kPi / 2 runs from -45 to 45 degrees. The
        // last row's hit at x = 3 is at angle 0 and stays, while the one at x = -1 is at 180
        // degrees and drops out.
        BSLineCylinderIntersect(c, axis, 2.0, x, -kPi / 4, top, 0.0, k.sweep, P, d, &kind, &count, pts, &rc);
        ASSERT_EQ(rc, BSSUCC);
        EXPECT_EQ(kind, k.kind);
        ASSERT_EQ(count, k.count);
        for (int i = 0; i < count; ++i) {
            EXPECT_LE(LineDistance(pts + 3 * i, k.P, k.d), kTol);
            EXPECT_NEAR(std::hypot(pts[3 * i] - 1, pts[3 * i + 1]), 2.0, kTol);
        }
        ExpectOrderedAlong(pts, count, k.P, k.d);
    }
}

class LineConeTest : public HeapCheckedTest {};

// Apex at the origin, axis +z toward the base circle of radius 2 at z = 4 (half angle
// atan(1/2)); ratio scales the sections along y.
struct ConeCase {
    P3 P, d;
    double ratio;
    int count;
    const char* why;
};

double ConeDistance(const double* p, double ratio)
{
    // Residual of x^2 + (y / ratio)^2 = (z / 2)^2 on z >= 0, as a length near the surface.
    const double rho = std::hypot(p[0], p[1] / ratio);
    // Half of z is the section's radius at that height. Dividing by sqrt(1.25) turns the gap
    // measured across the axis into one measured square to the wall, whose slope is 1/2. The added
    // 1.0 makes a point on the mirrored nappe fail whatever its residual.
    return std::fabs(rho - 0.5 * p[2]) * std::max(1.0, ratio) / std::sqrt(1.25) + (p[2] < -kTol ? 1.0 : 0.0);
}

TEST_F(LineConeTest, ApexRulingTangentAndElliptic)
{
    // Lines through the apex outside the cone, such as direction (1, 1, 1), where rho grows as
    // 1.41 t and the radius as 0.5 t, touch the cone at that single point. Lines along a ruling
    // lie in the surface, and one contact is wanted for them too. The row at z = -2 would give two
    // hits on the full double cone, so it shows that the other nappe is left out.
    const ConeCase cases[] = {
        {{-5, 0, 2}, {1, 0, 0}, 1, 2, "across at mid height"},
        {{-5, 0.3, 3}, {1, 0.1, 0.2}, 1, 2, "slanted across"},
        {{0, 0, 0}, {1, 0, 0.1}, 1, 1, "through the apex, inside no ruling"},
        {{-2, -2, -2}, {1, 1, 1}, 1, 1, "through the apex from below"},
        {{0, 0, 0}, {1, 0, 2}, 1, 1, "along a ruling: one contact, at the apex"},
        {{4, 0, 8}, {-1, 0, -2}, 1, 1, "along a ruling toward the apex"},
        {{-5, 1, 2}, {1, 0, 0}, 1, 1, "tangent to the section at z = 2"},
        {{-5, 1 + 2 * kTol, 2}, {1, 0, 0}, 1, 0, "two tolerances outside that section"},
        {{-5, 0, -2}, {1, 0, 0}, 1, 0, "across the other nappe only"},
        {{0, -5, 2}, {0, 1, 0}, 0.5, 2, "elliptic: across the short axis"},
        {{-5, 0.2, 2}, {1, 0.05, 0.1}, 0.5, 2, "elliptic: slanted"},
    };
    for (const ConeCase& k : cases) {
        SCOPED_TRACE(k.why);
        const double base[3] = {0, 0, 4}, mid[3] = {0, 0, 2}, apex[3] = {0, 0, 0}, x[3] = {1, 0, 0};
        const double P[3] = {k.P.x, k.P.y, k.P.z}, d[3] = {k.d.x, k.d.y, k.d.z};
        int16_t count = -1;
        double pts[6];
        long rc = -99;
        // The sizes must agree with each other: radius 2 at height 4 and radius 1 at height 2 from
        // the apex both give the half angle atan(0.5).
        BSLineConeIntersect(base, mid, apex, x, x, 0.0, 2.0, 1.0, std::atan(0.5), kTwoPi, 1, k.ratio, 0.0, P, d, &count,
                            pts, &rc);
        ASSERT_EQ(rc, BSSUCC);
        ASSERT_EQ(count, k.count);
        for (int i = 0; i < count; ++i) {
            EXPECT_LE(LineDistance(pts + 3 * i, k.P, k.d), kTol);
            EXPECT_LE(ConeDistance(pts + 3 * i, k.ratio), kTol);
        }
        ExpectOrderedAlong(pts, count, k.P, k.d);
    }
}

TEST_F(LineConeTest, CollapsedConeHasNoSolution)
{
    // The call below passes the apex as the middle centre too, with a radius of 0 there, so the
    // second section has shrunk to a point. The line itself would cross the cone of the earlier
    // test at mid height.
    const double base[3] = {0, 0, 4}, apex[3] = {0, 0, 0}, x[3] = {1, 0, 0}, P[3] = {-5, 0, 2}, d[3] = {1, 0, 0};
    int16_t count = -1;
    double pts[6];
    long rc = -99;
    BSLineConeIntersect(base, apex, apex, x, x, 0.0, 2.0, 0.0, std::atan(0.5), kTwoPi, 0, 0.0, 0.0, P, d, &count, pts,
                        &rc);
    EXPECT_EQ(rc, BSNOSOLUTION);
    EXPECT_EQ(count, 0);
}

// ---- B-spline surfaces ----

struct Found {
    long rc = -99;
    long count = 0;
    std::vector<double> points, params;
};

// Runs the intersection with space for the given number of hits, and gathers the results from
// wherever they were put. A small room forces the library's own arrays into use.
Found Intersect(const ZDLbsp_surface* s, P3 P, P3 d, long room = 100)
{
    BSSurfaceDescriptor desc;
    std::memset(&desc, 0, sizeof desc);
    desc.kind = 98;
    desc.surface = const_cast<ZDLbsp_surface*>(s);
    const double p[3] = {P.x, P.y, P.z}, dd[3] = {d.x, d.y, d.z};
    // At least one entry is kept even for room 0, because data() of an empty vector may be null.
    std::vector<double> pts(3 * std::max(room, 1L)), uv(2 * std::max(room, 1L));
    int16_t allocated = -1;
    double *lp = nullptr, *luv = nullptr;
    Found f;
    BSLineSurfaceIntersect(&desc, p, dd, 1, room, pts.data(), uv.data(), &allocated, &f.count, &lp, &luv, &f.rc);
    const double* sp = allocated ? lp : pts.data();
    const double* suv = allocated ? luv : uv.data();
    // The library may use its own arrays only when the hits do not fit: 4 hits with room 4 must
    // stay in the caller's arrays, and with room 2 they must not.
    EXPECT_EQ(allocated != 0, f.count > room);
    // The copies must be made before the release below, since sp and suv may point into the arrays
    // being released.
    f.points.assign(sp, sp + 3 * f.count);
    f.params.assign(suv, suv + 2 * f.count);
    BSFreeMemory(lp);
    BSFreeMemory(luv);
    return f;
}

// Evaluates the surface anew at each returned parameter pair, so it proves that the points and the
// parameters belong together, and then checks the points against the line. A failed ASSERT leaves
// only this helper; the calling test goes on.
void ExpectOnBoth(const ZDLbsp_surface* s, const Found& f, P3 P, P3 d)
{
    for (long i = 0; i < f.count; ++i) {
        double q[3];
        long rc = -1;
        BSSurfaceEval(s, f.params[2 * i], f.params[2 * i + 1], 0, q, &rc);
        ASSERT_EQ(rc, BSSUCC);
        EXPECT_LE(Dist(q, &f.points[3 * i]), kTol) << "hit " << i << " off the surface";
        EXPECT_LE(LineDistance(&f.points[3 * i], P, d), kTol) << "hit " << i << " off the line";
    }
    ExpectOrderedAlong(f.points.data(), static_cast<int>(f.count), P, d);
}

// A flat bicubic sheet on [0, 6] x [0, 6] with a bump of the middle pole raised to 1.
Surface Bump()
{
    ZDLbsp_surface* s = nullptr;
    long rc = 0;
    BSAllocSurface(4, 4, 7, 7, 0, 0, &s, &rc);
    EXPECT_EQ(rc, BSSUCC);
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 7; ++i) {
            // The poles are stored with the u index running fastest, so pole (3, 3) is number 3 *
            // 7 + 3 = 24.
            double* p = s->poles + 3 * (j * 7 + i);
            p[0] = i;
            p[1] = j;
            p[2] = (i == 3 && j == 3) ? 1.0 : 0.0;
        }
    // Eleven knots are seven poles plus order four. The fourfold end knots clamp the sheet to its
    // border poles, and the even inner knots make it symmetric, so its top is at u = v = 0.5. The
    // middle pole has weight 2/3 in each direction there, which gives a height of 4/9.
    const double K[11] = {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1};
    for (int i = 0; i < 11; ++i)
        s->uKnots[i] = s->vKnots[i] = K[i];
    return Surface(s);
}

class LineSurfaceTest : public HeapCheckedTest {};

TEST_F(LineSurfaceTest, HardRows)
{
    Surface bump = Bump();
    double top[3];
    long rc = -1;
    // The top is evaluated and not written as a constant, so that rows half a tolerance or two
    // tolerances off it are exact enough to mean something.
    BSSurfaceEval(bump.s, 0.5, 0.5, 0, top, &rc);
    ASSERT_EQ(rc, BSSUCC);
    Surface sphere = Sphere(P3{0, 0, 0}, 2);
    Surface torus = Torus(3, 1);
    Curve arc = Arc(P3{0, 0, 0}, P3{2, 0, 0}, P3{0, 2, 0}, 0, kPi);
    Surface cyl = Extrude(arc.c, P3{0, 0, 5});
    struct Case {
        const ZDLbsp_surface* s;
        P3 P, d;
        int count;
        const char* why;
    };
    // The raised pole lifts the whole inside of the sheet above z = 0, so the diagonal at z = 0
    // meets it only at the corners (0, 0) and (6, 6), while the edge v = 0 lies on its line
    // entirely and counts as one contact. At a sphere's pole many parameter pairs share one point,
    // which must still be reported once. The grazing row starts at y + 1 and falls by 1/3 per
    // unit, so it is over the top after 3 units.
    const Case cases[] = {
        {bump.s, {top[0] - 3, top[1], top[2]}, {1, 0, 0}, 1, "over the top of the bump"},
        {bump.s, {top[0] - 3, top[1] + 1, top[2] + 0.5 * kTol}, {1, -1 / 3.0, 0}, 1, "grazes the top, half a tol"},
        {bump.s, {top[0] - 3, top[1], top[2] + 2 * kTol}, {1, 0, 0}, 0, "misses the top by two tolerances"},
        {bump.s, {top[0] - 3, top[1], top[2] - 1e-3}, {1, 0, 0}, 2, "just under the top: two crossings"},
        {bump.s, {3, 3, 5}, {0, 0, -1}, 1, "straight down through the top"},
        {bump.s, {-1, 0, 0}, {1, 0, 0}, 1, "along the edge v = 0: one contact"},
        {bump.s, {-1, -1, 0}, {1, 1, 0}, 2, "along the diagonal: the two corners"},
        {sphere.s, {-5, 2, 0}, {1, 0, 0}, 1, "tangent to the sphere"},
        {sphere.s, {-5, 0.3, 0.2}, {1, 0, 0}, 2, "across the sphere"},
        {sphere.s, {0, 0, 5}, {0, 0, -1}, 2, "through both poles"},
        {torus.s, {3, -5, 1}, {0, 1, 0}, 1, "tangent to the torus's top circle"},
        {torus.s, {-10, 0, 0.1}, {1, 0, 0}, 4, "across the torus"},
        {cyl.s, {2, 0, -1}, {0, 0, 1}, 1, "along a ruling of the extruded arc"},
        {cyl.s, {-5, 1, 2}, {1, 0, 0}, 2, "across the extruded arc"},
        {cyl.s, {0, 0.5, 2}, {1, 0, 0}, 2, "from inside the arc"},
        {cyl.s, {-5, -0.5, 2}, {1, 0, 0}, 0, "past the open side of the arc"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        const Found f = Intersect(k.s, k.P, k.d);
        // A miss has its own code here, whereas the sphere, torus, cylinder and cone routines are
        // expected to return BSSUCC with a count of 0.
        EXPECT_EQ(f.rc, k.count ? BSSUCC : BSNOINTERSECT);
        EXPECT_EQ(f.count, k.count);
        ExpectOnBoth(k.s, f, k.P, k.d);
    }
}

TEST_F(LineSurfaceTest, ThroughKnownPointsOfRandomSurfaces)
{
    // Lines through a point of the surface, in random directions, some nearly tangent: the
    // point is among the hits, and a hit on a knot line is reported once.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0), dir(-1.0, 1.0);
    struct Case {
        Surface s;
        const char* why;
    };
    Case cases[] = {
        {Random(11, 4, 4, 8, 8, false), "bicubic"},
        {Random(12, 4, 3, 9, 6, true), "rational cubic by quadratic"},
        {Random(13, 2, 2, 5, 5, false), "bilinear"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.why);
        for (int trial = 0; trial < 30; ++trial) {
            double u = UFirst(c.s.s) + (ULast(c.s.s) - UFirst(c.s.s)) * unit(rng);
            double v = VFirst(c.s.s) + (VLast(c.s.s) - VFirst(c.s.s)) * unit(rng);
            // With the start knot repeated uOrder times, the index uOrder is the first knot inside
            // the domain. The patches on both sides share the points of that line, so both may
            // find the same hit.
            if (trial % 5 == 0)
                u = c.s.s->uKnots[c.s.s->uOrder];  // on an interior knot line
            double pos[3], n[3];
            long rc = -1;
            BSSurfaceNormal(c.s.s, u, v, 0, nullptr, pos, n, &rc);
            ASSERT_EQ(rc, BSSUCC);
            P3 d{dir(rng), dir(rng), dir(rng)};
            if (trial % 3 == 0)
                d = P3{n[0] + 5 * d.x, n[1] + 5 * d.y, n[2] + 5 * d.z};  // steep toward the tangent plane
            // Starting three directions back places the known point at parameter 3, in the midst
            // of the line and not at its given point.
            const P3 P{pos[0] - 3 * d.x, pos[1] - 3 * d.y, pos[2] - 3 * d.z};
            const Found f = Intersect(c.s.s, P, d);
            // The line passes through a surface point by construction, so BSNOINTERSECT would mean
            // that a hit was lost.
            ASSERT_EQ(f.rc, BSSUCC) << "trial " << trial;
            ExpectOnBoth(c.s.s, f, P, d);
            // Counts the hits within ten tolerances of the known point. None means it was missed,
            // and two mean that neighbouring patches both reported it.
            int near = 0;
            for (long i = 0; i < f.count; ++i)
                near += Dist(&f.points[3 * i], pos) <= 1e-5;
            EXPECT_EQ(near, 1) << "trial " << trial << ": the known point found " << near << " times";
        }
    }
}

// The same line is run with ample room and with room for two of its four hits. The twelve
// coordinates must agree in order, so the way the results are handed over may not change them;
// Intersect itself checks the allocated flag.
TEST_F(LineSurfaceTest, MoreHitsThanRoomGoToLibraryArrays)
{
    Surface torus = Torus(3, 1);
    const Found in = Intersect(torus.s, P3{-10, 0, 0.1}, P3{1, 0, 0}, 100);
    const Found out = Intersect(torus.s, P3{-10, 0, 0.1}, P3{1, 0, 0}, 2);
    ASSERT_EQ(in.count, 4);
    ASSERT_EQ(out.count, 4);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(in.points[i], out.points[i], kTol);
}

TEST_F(LineSurfaceTest, RangeAndArguments)
{
    Surface bump = Bump();
    BSSurfaceDescriptor desc;
    // The cleared descriptor has no surface, which is the first refusal tested. The steps that
    // follow reuse it and build on each other, so their order matters.
    std::memset(&desc, 0, sizeof desc);
    const double P[3] = {3, 3, 5}, d[3] = {0, 0, -1};
    double pts[300], uv[200], *lp = nullptr, *luv = nullptr;
    int16_t allocated = 0;
    long count = -1, rc = -99;
    BSLineSurfaceIntersect(&desc, P, d, 1, 100, pts, uv, &allocated, &count, &lp, &luv, &rc);
    EXPECT_EQ(rc, BSNOTHANDLED) << "no surface record";
    desc.surface = bump.s;
    BSLineSurfaceIntersect(&desc, P, d, 2, 100, pts, uv, &allocated, &count, &lp, &luv, &rc);
    EXPECT_EQ(rc, BSINARG) << "mode 2";
    const double zero[3] = {0, 0, 0};
    BSLineSurfaceIntersect(&desc, P, zero, 1, 100, pts, uv, &allocated, &count, &lp, &luv, &rc);
    EXPECT_EQ(rc, BSDEGENERATE) << "zero direction";
    // The line runs straight down through the top of the bump, at u = 0.5. The range from 0.6 cuts
    // that hit off, moving the start to 0.4 brings it back, and 2 to 3 has nothing in common with
    // the domain 0 to 1.
    desc.hasRange = 1;
    desc.uStart = 0.6;
    desc.uEnd = 1.0;
    desc.vStart = 0.0;
    desc.vEnd = 1.0;
    BSLineSurfaceIntersect(&desc, P, d, 1, 100, pts, uv, &allocated, &count, &lp, &luv, &rc);
    EXPECT_EQ(rc, BSNOINTERSECT) << "the hit at u = 0.5 lies outside the range";
    EXPECT_EQ(count, 0);
    desc.uStart = 0.4;
    BSLineSurfaceIntersect(&desc, P, d, 1, 100, pts, uv, &allocated, &count, &lp, &luv, &rc);
    EXPECT_EQ(rc, BSSUCC);
    EXPECT_EQ(count, 1);
    desc.uStart = 2.0;
    desc.uEnd = 3.0;
    BSLineSurfaceIntersect(&desc, P, d, 1, 100, pts, uv, &allocated, &count, &lp, &luv, &rc);
    EXPECT_EQ(rc, BSINARG) << "range outside the domain";
}

TEST_F(LineSurfaceTest, AllocationFailureAtEveryStep)
{
    // A surface big enough for scratch beyond the stack, and room 0 so that the results go to
    // library arrays: every allocation fails once; the call reports it and keeps nothing.
    Surface s = Random(21, 4, 4, 30, 30, true);
    double pos[3];
    long rc = -1;
    BSSurfaceEval(s.s, 0.5, 0.5, 0, pos, &rc);
    ASSERT_EQ(rc, BSSUCC);
    BSSurfaceDescriptor desc;
    std::memset(&desc, 0, sizeof desc);
    desc.surface = s.s;
    const double P[3] = {pos[0], pos[1], pos[2] + 5}, d[3] = {0.01, 0.02, -1};
    // The first function makes the call and checks its outputs, and the second judges each
    // failure. They share rc by reference, so the second sees the code of the call just made.
    const long made = ForEachAllocationFailure(
        [&] {
            double *lp = nullptr, *luv = nullptr;
            int16_t allocated = 0;
            long count = 0;
            // The result arrays may be null because the room is 0, and any hit then has to go to
            // arrays of the library.
            BSLineSurfaceIntersect(&desc, P, d, 1, 0, nullptr, nullptr, &allocated, &count, &lp, &luv, &rc);
            if (rc == BSSUCC) {
                BSFreeMemory(lp);
                BSFreeMemory(luv);
            } else {
                // After a failure the caller has nothing to release: a pointer left set here could
                // be released twice or lead to freed memory.
                EXPECT_EQ(lp, nullptr);
                EXPECT_EQ(luv, nullptr);
                EXPECT_EQ(count, 0);
                EXPECT_EQ(allocated, 0);
            }
        },
        [&](long, long before) {
            EXPECT_EQ(rc, BSNOMEMORY);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    // Guards against an empty test: if the call made hardly any allocations, the checks above
    // would seldom run.
    EXPECT_GE(made, 3);
}

TEST_F(LineSurfaceTest, BadRecordsAreRefusedBeforeAnyPatchIsBuilt)
{
    // Large enough for the pyramid of pole boxes: a bad record must be refused before it, by
    // the line/surface intersection and the nearest point alike.
    struct Case {
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        // Each gets a fresh surface, so the damage of one row does not reach the next.
        void (*spoil)(ZDLbsp_surface*);
        const char* why;
    };
    // The surface has 30 * 30 = 900 poles, and the spoiled ones lie well inside the arrays, so a
    // check of the first few entries would not find them all. Index 3 * 77 + 1 is the y coordinate
    // of pole 77.
    const Case cases[] = {
        {[](ZDLbsp_surface* s) { s->poles[3 * 77 + 1] = std::nan(""); }, "a pole not a number"},
        {[](ZDLbsp_surface* s) { s->poles[3 * 500] = HUGE_VAL; }, "an infinite pole"},
        {[](ZDLbsp_surface* s) { s->weights[123] = 0.0; }, "a weight of zero"},
        {[](ZDLbsp_surface* s) { s->weights[5] = -1.0; }, "a negative weight"},
        {[](ZDLbsp_surface* s) { s->uNumPoles = 3; }, "fewer poles than the order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Surface s = Random(29, 4, 4, 30, 30, true);
        c.spoil(s.s);
        BSSurfaceDescriptor desc;
        std::memset(&desc, 0, sizeof desc);
        desc.surface = s.s;
        const double P[3] = {10, 10, 5}, d[3] = {0, 0, -1};
        double pts[300], uv[200], *lp = nullptr, *luv = nullptr;
        int16_t allocated = 0;
        long count = -1, rc = -99;
        BSLineSurfaceIntersect(&desc, P, d, 1, 100, pts, uv, &allocated, &count, &lp, &luv, &rc);
        EXPECT_EQ(rc, BSBADRECORD);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(lp, nullptr);
        double u = -1, v = -1, dist = -1;
        // The nearest point search gets the same spoiled surface and must refuse it with the same
        // code.
        BSSurfacePointProject(&rc, s.s, P, &u, &v, &dist);
        EXPECT_EQ(rc, BSBADRECORD);
        s.s->uNumPoles = 30;  // released as it was made
    }
}

}  // namespace
