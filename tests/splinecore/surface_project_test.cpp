// Projection of a point on a surface, and the sizes of a pole net.
#include "heap_fixture.h"
#include "surface_test_support.h"

using namespace surftest;

namespace {

// Projects points whose nearest surface point is known beforehand, then compares foot and distance
// with that answer. The last test covers a separate measure, the lengths of the rows and columns
// of a pole net.
class SurfaceProjectTest : public HeapCheckedTest {};

TEST_F(SurfaceProjectTest, FootOfAPointOffTheSurface)
{
    // Points put off the surface along its normal come back to where they started.
    struct Case {
        const char* why;
        Surface s;
        double offset;
    };
    // The sign of the offset follows the surface normal, which points inward on this sphere, so
    // -0.5 lands outside. In the torus case 0.4 is less than the tube radius of 1, so the point
    // does not pass the tube's centre and its foot stays the nearest one.
    Case cases[] = {
        {"rational bicubic, above", Random(71, 4, 4, 7, 7, true), 0.05},
        {"rational bicubic, below", Random(71, 4, 4, 7, 7, true), -0.05},
        {"sphere, outside", Sphere(P3{0, 0, 0}, 2), -0.5},
        {"torus, inside the tube", Torus(3, 1), 0.4},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The fractions avoid the ends of the domain, where a sphere's meridians meet and the
        // normal is not defined by the derivatives.
        for (double f : {0.2, 0.45, 0.8})
            for (double g : {0.3, 0.6}) {
                const double u = UFirst(c.s.s) + (ULast(c.s.s) - UFirst(c.s.s)) * f;
                const double v = VFirst(c.s.s) + (VLast(c.s.s) - VFirst(c.s.s)) * g;
                double pos[3], n[3];
                long rc = -1;
                BSSurfaceNormal(c.s.s, u, v, 0, nullptr, pos, n, &rc);
                ASSERT_EQ(rc, BSSUCC);
                const double p[3] = {pos[0] + c.offset * n[0], pos[1] + c.offset * n[1], pos[2] + c.offset * n[2]};
                double pu = -1, pv = -1, d = -1;
                BSSurfacePointProject(&rc, c.s.s, p, &pu, &pv, &d);
                ASSERT_EQ(rc, BSSUCC);
                double q[3];
                BSSurfaceEval(c.s.s, pu, pv, 0, q, &rc);
                // The foot gets a looser limit than the distance: near a minimum, a small error e
                // in the foot changes the distance only by about e squared.
                EXPECT_LT(Dist(q, pos), 1e-7);
                EXPECT_NEAR(d, std::fabs(c.offset), 1e-9);
            }
    }
}

TEST_F(SurfaceProjectTest, BeyondTheEdgeTheFootIsOnTheEdge)
{
    Curve l = Line(P3{0, 0, 0}, P3{4, 0, 0});
    Surface plane = Extrude(l.c, P3{0, 2, 0});
    // The plane covers x from 0 to 4 and y from 0 to 2, so the foot is (4, 1, 0). That is u = 1
    // and v = 0.5, at distance sqrt(2 * 2 + 1 * 1) = sqrt(5).
    const double p[3] = {6, 1, 1};
    double u = -1, v = -1, d = -1;
    long rc = -1;
    BSSurfacePointProject(&rc, plane.s, p, &u, &v, &d);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_NEAR(u, 1.0, 1e-12);
    EXPECT_NEAR(v, 0.5, 1e-9);
    EXPECT_NEAR(d, std::sqrt(5.0), 1e-9);
    BSSurfacePointProject(&rc, plane.s, nullptr, &u, &v, &d);
    EXPECT_EQ(rc, BSINARG);
}

TEST_F(SurfaceProjectTest, ProjectionWithoutScratchStillAnswers)
{
    Surface s = Random(72, 4, 4, 40, 40, true);
    const double p[3] = {20, 20, 3};
    double u0 = 0, v0 = 0, d0 = 0;
    long rc = -1;
    BSSurfacePointProject(&rc, s.s, p, &u0, &v0, &d0);
    ASSERT_EQ(rc, BSSUCC);
    ForEachAllocationFailure(
        [&] {
            double u = 0, v = 0, d = 0;
            BSSurfacePointProject(&rc, s.s, p, &u, &v, &d);
            EXPECT_NEAR(d, d0, 1e-12);
        },
        [&](long, long before) {
            // Lack of memory is no error for projection: it must still succeed and give the same
            // distance as the undisturbed call.
            EXPECT_EQ(rc, BSSUCC);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
}

TEST_F(SurfaceProjectTest, SizesOfThePoleNet)
{
    // A 3 x 2 net: rows along u of lengths 2 and 4, columns along v of lengths 1, 2, 3.
    const double poles[18] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 2, 2, 0, 4, 3, 0};
    const double weights[6] = {1, 2, 1, 1, 1, 1};
    double a = 0, b = 0;
    long rc = -1;
    BSSurfaceKnotTolerance(3, 2, poles, nullptr, &a, &b, &rc);
    ASSERT_EQ(rc, BSSUCC);
    // The second row has two chords of (2, 1, 0), each sqrt(5) long, and its sum exceeds the first
    // row's 2. The largest row length is returned.
    EXPECT_NEAR(a, 2 * std::sqrt(5.0), 1e-14);
    // The longest column runs from (2, 0, 0) to (4, 3, 0), a step of (2, 3, 0).
    EXPECT_NEAR(b, std::sqrt(4.0 + 9.0), 1e-14);
    // Weighted poles are divided by their weights first: pole 1 is then (0.5, 0, 0).
    BSSurfaceKnotTolerance(3, 2, poles, weights, &a, &b, &rc);
    ASSERT_EQ(rc, BSSUCC);
    // Moving pole 1 to x = 0.5 splits the first row into 0.5 + 1.5, still 2, so the second row
    // decides again.
    EXPECT_NEAR(a, 2 * std::sqrt(5.0), 1e-14);
    const double zero[6] = {1, 0, 1, 1, 1, 1};
    BSSurfaceKnotTolerance(3, 2, poles, zero, &a, &b, &rc);
    EXPECT_EQ(rc, BSINARG);
}

}  // namespace
