// Spatial ellipses checked against their equation: points lie on the ellipse in its plane,
// tangents match finite differences, extremes and boxes hold every point, transforms move the
// points with the transform.
#include "spatial_test_support.h"

using namespace spacekit_test;

namespace {

// An ellipse tilted out of every coordinate plane.
GEllipse Tilted()
{
    // U scales (1, 2, 2) to unit length. The vector (2, -1, 0) is perpendicular to it, since 2*1 -
    // 1*2 + 0*2 = 0, which a valid ellipse needs.
    const tagGUnitVector n = U(1, 2, 2);
    // A major axis perpendicular to n, of length 3.
    const tagGVector a = V(2, -1, 0);
    // (2, -1, 0) has length sqrt(5), so k stretches it to 3. With the ratio 0.4 the minor radius
    // is 1.2, so a mix-up of the two radii shows up.
    const double k = 3.0 / std::sqrt(5.0);
    return MakeEllipse(P(1, -2, 0.5), n, V(a.x * k, a.y * k, 0), 0.4);
}

// The ellipse's own equation, independent of the library: in the frame (A/|A|, n x A/|A|, n) a
// point satisfies (x/a)^2 + (y/b)^2 = 1 and z = 0.
::testing::AssertionResult OnEllipse(const GEllipse& e, const tagGPosition& p, double tol)
{
    // The record keeps no separate radius: the length of the major axis vector is the major
    // radius.
    const double a =
        std::sqrt(e.majorAxis.x * e.majorAxis.x + e.majorAxis.y * e.majorAxis.y + e.majorAxis.z * e.majorAxis.z);
    const double b = a * e.minorMajorRatio;
    const double ux = e.majorAxis.x / a, uy = e.majorAxis.y / a, uz = e.majorAxis.z / a;
    const double nx = e.normal.x, ny = e.normal.y, nz = e.normal.z;
    // v = n x u points along the minor axis. Its sign does not matter here because y is squared
    // below, so this check accepts either sense of travel.
    const double vx = ny * uz - nz * uy, vy = nz * ux - nx * uz, vz = nx * uy - ny * ux;
    const double dx = p.x - e.center.x, dy = p.y - e.center.y, dz = p.z - e.center.z;
    const double x = dx * ux + dy * uy + dz * uz;
    const double y = dx * vx + dy * vy + dz * vz;
    const double z = dx * nx + dy * ny + dz * nz;
    // eq is a pure number while z is a length, yet both are held to the same tol. A zero radius
    // makes eq infinite or NaN, and both fail the comparison, so a degenerate ellipse is reported
    // as a failure.
    const double eq = (x / a) * (x / a) + (y / b) * (y / b) - 1.0;
    if (std::fabs(eq) <= tol && std::fabs(z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "equation " << eq << ", off the plane " << z;
}

TEST(SpatialEllipses, PointsLieOnTheEllipseAndAnglesRoundTrip)
{
    const GEllipse e = Tilted();
    // The angles run from 0 to 16 * 0.37 = 5.92, below a full turn, so the angle that comes back
    // can be compared with t directly, without wrapping.
    for (double t = 0.0; t < 2 * kPi; t += 0.37) {
        tagGPosition p{};
        long st = -1;
        ZKGetGEllipseGPositionFromPar(&e, t, &p, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_TRUE(OnEllipse(e, p, 1e-12));
        double back = -1;
        ZKGetGEllipseParFromGPosition(&e, &p, &back, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_NEAR(back, t, 1e-12);
    }
    // A point off the plane projects along the normal: the same angle.
    tagGPosition p{};
    long st = 0;
    ZKGetGEllipseGPositionFromPar(&e, 1.0, &p, &st);
    p.x += 5 * e.normal.x;
    p.y += 5 * e.normal.y;
    p.z += 5 * e.normal.z;
    double t = 0;
    ZKGetGEllipseParFromGPosition(&e, &p, &t, &st);
    EXPECT_NEAR(t, 1.0, 1e-12);
    GEllipse flat = e;
    // With ratio 0 the ellipse collapses to a segment on which t and -t give the same point, so no
    // angle can be recovered and the call has to refuse.
    flat.minorMajorRatio = 0.0;
    ZKGetGEllipseParFromGPosition(&flat, &p, &t, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "a degenerate minor axis";
}

TEST(SpatialEllipses, TangentMatchesFiniteDifference)
{
    const GEllipse e = Tilted();
    // A central difference errs by about h squared, 1e-12, and rounding adds about 1e-16 / h =
    // 1e-10. Both stay well under the 1e-8 allowed below; a much smaller h would let rounding take
    // over.
    const double h = 1e-6;
    for (double t : {0.0, 0.8, 2.0, 4.5}) {
        tagGPosition p{}, a{}, b{};
        tagGUnitVector u{};
        long st = -1;
        ZKGEllipsePtTan(&e, t, &p, &u, &st);
        ASSERT_EQ(st, ZK_OK);
        // At t = 0 this asks for the angle -1e-6, so evaluation must accept angles outside [0, 2
        // pi).
        ZKGetGEllipseGPositionFromPar(&e, t - h, &a, &st);
        ZKGetGEllipseGPositionFromPar(&e, t + h, &b, &st);
        // U normalises the chord, so only the direction and sense of the tangent are compared, not
        // the speed along the curve.
        EXPECT_TRUE(Near(u, U(b.x - a.x, b.y - a.y, b.z - a.z), 1e-8));
    }
}

TEST(SpatialEllipses, ExtremaOfACircle)
{
    const GEllipse c = MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0);
    // For a circle of radius 2 about the origin the extremes are plus and minus 2 times the length
    // of the direction's in-plane part. (1, 0, 1) normalised keeps 1/sqrt(2) in the plane, giving
    // sqrt(2); the normal keeps nothing, so both extremes are 0 and kind is 1 instead of 2.
    struct Case {
        tagGUnitVector dir;
        double min, max;
        unsigned char kind;
        const char* why;
    } cases[] = {
        {U(1, 0, 0), -2, 2, 2, "along the major axis"},
        {U(0, 0, 1), 0, 0, 1, "along the normal: one value"},
        {U(1, 1, 0), -2, 2, 2, "oblique in the plane"},
        {U(1, 0, 1), -std::sqrt(2.0), std::sqrt(2.0), 2, "oblique out of the plane"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        unsigned char kind = 0;
        double lo = 0, hi = 0;
        long st = -1;
        ZKEllipseExtrema(&c, P(0, 0, 0), k.dir, &kind, &lo, &hi, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_NEAR(lo, k.min, 1e-12);
        EXPECT_NEAR(hi, k.max, 1e-12);
        EXPECT_EQ(kind, k.kind);
    }
}

TEST(SpatialEllipses, RangeBoxHoldsEveryPointAndTouchesIt)
{
    struct Case {
        GEllipse e;
        const char* why;
    } cases[] = {
        {MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0), "circle in xy: no z extent"},
        {Tilted(), "tilted ellipse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        tagGBox box{};
        long st = -1;
        ZKEllipseRangeBox(&c.e, &box, &st);
        ASSERT_EQ(st, ZK_OK);
        // The bounds start inside out, so the first sample replaces all six.
        double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
        // Samples lie 2 pi / 20000 = 3.1e-4 apart, so a true extreme is at most 1.6e-4 from one.
        // For radius 3 the sampled extent then falls short by at most about 4e-8, which the 1e-6
        // tightness check below absorbs.
        for (int i = 0; i < 20000; ++i) {
            tagGPosition p{};
            ZKGetGEllipseGPositionFromPar(&c.e, 2 * kPi * i / 20000.0, &p, &st);
            const double v[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], v[k]);
                hi[k] = std::max(hi[k], v[k]);
            }
        }
        const double blo[3] = {box.low.x, box.low.y, box.low.z};
        const double bhi[3] = {box.high.x, box.high.y, box.high.z};
        for (int k = 0; k < 3; ++k) {
            // Holding the points allows for rounding only, whereas tightness needs the wider
            // margin because the samples can miss the exact extreme.
            EXPECT_LE(blo[k], lo[k] + 1e-12);
            EXPECT_GE(bhi[k], hi[k] - 1e-12);
            EXPECT_NEAR(blo[k], lo[k], 1e-6) << "the box is tight";
            EXPECT_NEAR(bhi[k], hi[k], 1e-6);
        }
    }
}

TEST(SpatialEllipses, TransformMovesEveryPoint)
{
    const GEllipse e = Tilted();
    // This permutes the axes cyclically, which has determinant +1, so it turns the ellipse without
    // mirroring it.
    const tagGMatrix rot = BuildMatrix(U(0, 0, 1), U(1, 0, 0), U(0, 1, 0), 0);
    // Determinant -1. The two mirror cases below differ only in the fifth argument of BuildTransf
    // and expect the same points, so the result has to follow the matrix and not the flag.
    const tagGMatrix mirror = BuildMatrix(U(-1, 0, 0), U(0, 1, 0), U(0, 0, 1), 0);
    struct Case {
        tagGTransf T;
        const char* why;
    } cases[] = {
        {BuildTransf(rot, V(1, 2, 3), 1.5, 1, 0, 0), "rotation, scaling and translation"},
        {BuildTransf(mirror, V(0, 0, 0), 1.0, 0, 1, 0), "a reflection"},
        {BuildTransf(mirror, V(0, 0, 0), 1.0, 0, 0, 0), "a reflection whose flag was not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GEllipse out{};
        long st = -1;
        ZKEllipseTransform(&e, &c.T, &out, &st);
        ASSERT_EQ(st, ZK_OK);
        // Both ellipses are evaluated at the same t, so the parameterisation must survive as well
        // as the shape. A reflection reverses n x A relative to the moved vectors, so the new
        // normal must be the negated image of the old one for the angles to agree.
        for (double t = 0; t < 6.2; t += 0.5) {
            tagGPosition p{}, q{};
            ZKGetGEllipseGPositionFromPar(&e, t, &p, &st);
            p *= c.T;
            ZKGetGEllipseGPositionFromPar(&out, t, &q, &st);
            EXPECT_TRUE(Near(p, q, 1e-12)) << "t = " << t;
        }
    }
}

TEST(SpatialEllipses, ShearAndSingularTransformsAreRefused)
{
    const GEllipse e = Tilted();
    tagGMatrix shear = BuildMatrix(U(1, 0, 0), U(0, 1, 0), U(0, 0, 1), 0);
    // A shear no longer keeps the images of the two axes perpendicular, so moving the axes does
    // not give the axes of the new ellipse.
    shear.m[1][0] = 0.5;
    tagGMatrix uneven = BuildMatrix(U(1, 0, 0), U(0, 1, 0), U(0, 0, 1), 0);
    // Stretching z alone by 3 changes lengths differently by direction, so no single scale factor
    // describes it.
    uneven.m[2][2] = 3.0;
    tagGMatrix flat = BuildMatrix(U(1, 0, 0), U(0, 1, 0), U(0, 0, 1), 0);
    flat.m[2][2] = 0.0;
    for (const tagGMatrix& m : {shear, uneven, flat}) {
        const tagGTransf T = BuildTransf(m, V(0, 0, 0), 1.0, 0, 0, 1);
        // The recognisable centre (9, 9, 9) shows whether a refused call has touched its output.
        GEllipse out = MakeEllipse(P(9, 9, 9), U(0, 0, 1), V(1, 0, 0), 1);
        long st = ZK_OK;
        ZKEllipseTransform(&e, &T, &out, &st);
        EXPECT_EQ(st, ZK_INVALID_ARG);
        EXPECT_EQ(out.center.x, 9.0) << "nothing written";
    }
}

TEST(SpatialEllipses, ValidityAndReverse)
{
    struct Case {
        GEllipse e;
        int valid;
        const char* why;
    } cases[] = {
        {Tilted(), 1, "a proper ellipse"},
        {MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(0, 0, 0), 1.0), 0, "a null major axis"},
        {MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(1, 0, 1), 1.0), 0, "axis not perpendicular to the normal"},
        {MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 0.0), 0, "ratio 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The -1 is neither answer, so it shows if the call leaves valid unset. An invalid ellipse
        // is still a successful query: the verdict goes to valid and the status stays ZK_OK.
        int valid = -1;
        long st = -1;
        ZKEllipseValid(&c.e, &valid, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(valid, c.valid);
    }
    const GEllipse e = Tilted();
    GEllipse r{};
    long st = -1;
    ZKGEllipseReverse(&e, &r, &st);
    ASSERT_EQ(st, ZK_OK);
    // The same points, met the other way round: P_r(t) = P(-t).
    for (double t = 0; t < 6; t += 1.1) {
        // Negating the normal while keeping the major axis flips n x A and so gives this relation;
        // both curves still start from the same point at t = 0.
        tagGPosition a{}, b{};
        ZKGetGEllipseGPositionFromPar(&e, -t, &a, &st);
        ZKGetGEllipseGPositionFromPar(&r, t, &b, &st);
        EXPECT_TRUE(Near(a, b, 1e-12));
    }
}

TEST(SpatialEllipses, VecPtParGivesExtremesAlongAndAcross)
{
    const GEllipse e = Tilted();
    // v is neither in the plane nor along the normal: its product with (1, 2, 2) is 0.3 - 2 + 4 =
    // 2.3. Along the normal itself every point would be level and no extreme would exist.
    const tagGVector v = V(0.3, -1, 2);
    tagGPosition pts[4];
    double pars[4];
    long st = -1;
    ZKEllipseVecPtPar(&e, &v, pts, pars, &st);
    ASSERT_EQ(st, ZK_OK);
    // Points 2 and 3 are stationary along v, 0 and 1 across it (along normal x v).
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const tagGVector u = V(v.x / len, v.y / len, v.z / len);
    // w = normal x u lies in the plane. It is shorter than a unit vector, which is harmless
    // because heights along it are only compared with each other.
    const tagGVector w = V(e.normal.y * u.z - e.normal.z * u.y, e.normal.z * u.x - e.normal.x * u.z,
                           e.normal.x * u.y - e.normal.y * u.x);
    auto along = [&](double t, const tagGVector& d) {
        tagGPosition p{};
        long s = 0;
        ZKGetGEllipseGPositionFromPar(&e, t, &p, &s);
        return p.x * d.x + p.y * d.y + p.z * d.z;
    };
    // Around an extreme the height changes by about h squared / 2 times the amplitude, near 1e-8,
    // which is far above rounding. The test therefore accepts an angle that is off by up to about
    // h / 2 = 5e-5.
    const double h = 1e-4;
    for (int i = 0; i < 4; ++i) {
        const tagGVector& d = i < 2 ? w : u;
        const double mid = along(pars[i], d);
        const double l = along(pars[i] - h, d), r = along(pars[i] + h, d);
        // Either a maximum or a minimum passes, so the order within each pair is left open.
        EXPECT_TRUE((mid >= l && mid >= r) || (mid <= l && mid <= r)) << "point " << i << " is an extreme";
        EXPECT_TRUE(OnEllipse(e, pts[i], 1e-12));
    }
}

}  // namespace
