// Surface evaluation: partial derivatives agree with finite differences, normals are unit and
// orthogonal to both partials, the many-point forms agree with single points.
#include "heap_fixture.h"
#include "surface_test_support.h"

#include <functional>

using namespace surftest;

namespace {

class SurfaceEvalTest : public HeapCheckedTest {};

// One shape for the random surfaces. The seed is part of the row, so a failing case builds the
// same surface again.
struct RandomCase {
    const char* why;
    unsigned seed;
    int uOrder, vOrder, nu, nv;
    bool rational;
};

// The rows mix equal and unequal orders, with and without weights. The last one has as many poles
// as its order in both directions, so it has no inner knots.
const RandomCase kRandom[] = {
    {"bilinear", 11, 2, 2, 3, 4, false},
    {"bicubic plain", 12, 4, 4, 7, 6, false},
    {"bicubic rational", 13, 4, 4, 8, 9, true},
    {"quadratic by quintic rational", 14, 3, 6, 5, 8, true},
    {"single Bezier patch, rational", 15, 4, 3, 4, 3, true},
};

TEST_F(SurfaceEvalTest, PartialsMatchFiniteDifferences)
{
    for (const RandomCase& c : kRandom) {
        SCOPED_TRACE(c.why);
        Surface s = Random(c.seed, c.uOrder, c.vOrder, c.nu, c.nv, c.rational);
        std::mt19937 rng(c.seed);
        // Keeping away from the ends leaves u - h and u + h inside the range, so that the central
        // differences never step outside it.
        std::uniform_real_distribution<double> t(0.05, 0.95);
        for (int k = 0; k < 20; ++k) {
            const double u = t(rng), v = t(rng), h = 1e-6;
            double d[18], pu[3], mu[3], pv[3], mv[3], du[9], dmu[9];
            long rc = -1;
            // The result starts with the position, then Su from index 3 and Sv from index 6; the
            // mixed partial sits at index 12.
            BSSurfaceEval(s.s, u, v, 2, d, &rc);
            ASSERT_EQ(rc, BSSUCC);
            BSSurfaceEval(s.s, u + h, v, 0, pu, &rc);
            BSSurfaceEval(s.s, u - h, v, 0, mu, &rc);
            BSSurfaceEval(s.s, u, v + h, 0, pv, &rc);
            BSSurfaceEval(s.s, u, v - h, 0, mv, &rc);
            // Suv is the change of Su along v, so first derivatives are taken on both sides in v
            // and their entries from index 3 are compared.
            BSSurfaceEval(s.s, u, v + h, 1, du, &rc);
            BSSurfaceEval(s.s, u, v - h, 1, dmu, &rc);
            for (int e = 0; e < 3; ++e) {
                // The tolerance grows with the size of the derivatives, since the rounding error
                // of a difference divided by 2e-6 grows with the values.
                const double scale = 1.0 + std::fabs(d[3 + e]) + std::fabs(d[6 + e]);
                EXPECT_NEAR(d[3 + e], (pu[e] - mu[e]) / (2 * h), 1e-6 * scale) << "Su";
                EXPECT_NEAR(d[6 + e], (pv[e] - mv[e]) / (2 * h), 1e-6 * scale) << "Sv";
                EXPECT_NEAR(d[12 + e], (du[3 + e] - dmu[3 + e]) / (2 * h), 1e-5 * (scale + std::fabs(d[12 + e])))
                    << "Suv";
            }
        }
    }
}

TEST_F(SurfaceEvalTest, NormalsAreUnitAndOrthogonalToBothPartials)
{
    for (const RandomCase& c : kRandom) {
        SCOPED_TRACE(c.why);
        Surface s = Random(c.seed, c.uOrder, c.vOrder, c.nu, c.nv, c.rational);
        for (double u : {0.0, 0.3, 0.77, 1.0})
            for (double v : {0.0, 0.5, 0.9, 1.0}) {
                double pos[3], n[3], area = -1, d[9];
                long rc = -1;
                BSSurfaceNormal(s.s, u, v, 0, &area, pos, n, &rc);
                ASSERT_EQ(rc, BSSUCC);
                BSSurfaceEval(s.s, u, v, 1, d, &rc);
                const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                EXPECT_NEAR(len, 1.0, 1e-14);
                // Dividing by the length of each partial turns the dot product into a cosine, so
                // one bound suits steep and flat surfaces alike.
                const double lu = std::sqrt(d[3] * d[3] + d[4] * d[4] + d[5] * d[5]);
                const double lv = std::sqrt(d[6] * d[6] + d[7] * d[7] + d[8] * d[8]);
                EXPECT_NEAR((n[0] * d[3] + n[1] * d[4] + n[2] * d[5]) / lu, 0.0, 1e-12);
                EXPECT_NEAR((n[0] * d[6] + n[1] * d[7] + n[2] * d[8]) / lv, 0.0, 1e-12);
                // Along Su x Sv.
                const double cx[3] = {d[4] * d[8] - d[5] * d[7], d[5] * d[6] - d[3] * d[8], d[3] * d[7] - d[4] * d[6]};
                // Orthogonality leaves two opposite directions open; the sign of this product
                // settles which one is returned.
                EXPECT_GT(n[0] * cx[0] + n[1] * cx[1] + n[2] * cx[2], 0.0);
                // The normal call also returns the position, which must match the first three
                // values of the evaluation.
                EXPECT_LT(Dist(pos, d), 1e-15);
                EXPECT_GT(area, 0.0);
            }
    }
}

TEST_F(SurfaceEvalTest, SphereNormalsPointOutwardAndExistAtThePoles)
{
    Surface s = Sphere(P3{0, 0, 0}, 2.0);
    OnGrid(s.s, 9, [&](const double* p, double u, double v) {
        double n[3], pos[3], area = -1;
        long rc = -1;
        BSSurfaceNormal(s.s, u, v, 0, &area, pos, n, &rc);
        ASSERT_EQ(rc, BSSUCC);
        // The meridian runs south to north and the turn counter-clockwise: Su x Sv points
        // into the sphere.
        for (int e = 0; e < 3; ++e)
            EXPECT_NEAR(n[e], -p[e] / 2.0, 1e-6) << "u " << u << " v " << v;
    });
    double n[3], area = -1;
    long rc = -1;
    // At u = 0 all v give the same point, so Sv vanishes and the cross product is zero. The normal
    // must then come from a limit, and a null position argument is accepted.
    BSSurfaceNormal(s.s, 0.0, 0.3, 0, &area, nullptr, n, &rc);
    EXPECT_EQ(rc, BSSUCC);
    EXPECT_EQ(area, 0.0) << "a collapsed edge has no area element";
    // The south pole is (0, 0, -2), so an inward normal points along positive z.
    EXPECT_NEAR(n[2], 1.0, 1e-6) << "the limit normal at the south pole";
}

TEST_F(SurfaceEvalTest, GridAndPointListsAgreeWithSinglePoints)
{
    for (const RandomCase& c : kRandom) {
        SCOPED_TRACE(c.why);
        Surface s = Random(c.seed, c.uOrder, c.vOrder, c.nu, c.nv, c.rational);
        const double us[4] = {0.0, 0.21, 0.5, 1.0};
        const double vs[3] = {0.05, 0.6, 1.0};
        // 4 by 3 points of three coordinates make 36 values.
        double grid[36];
        long rc = -1;
        BSSurfaceEvalGrid(&rc, s.s, 4, us, 3, vs, grid);
        ASSERT_EQ(rc, BSSUCC);
        std::vector<double> pairs, pts(3 * 40);
        for (int k = 0; k < 40; ++k) {
            // u goes evenly from 0 to 1 while v takes the fraction of 0.37 * k, which scatters the
            // points instead of lining them up along a grid.
            pairs.push_back(k / 39.0);
            pairs.push_back(std::fmod(k * 0.37, 1.0));
        }
        BSSurfaceEvalPoints(s.s, 40, pairs.data(), pts.data(), &rc);
        ASSERT_EQ(rc, BSSUCC);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i) {
                double p[3];
                BSSurfaceEval(s.s, us[i], vs[j], 0, p, &rc);
                // u runs fastest in the grid, so the point (i, j) starts at 3 * (j * 4 + i).
                EXPECT_LT(Dist(p, grid + 3 * (j * 4 + i)), 1e-12);
            }
        for (int k = 0; k < 40; ++k) {
            double p[3];
            BSSurfaceEval(s.s, pairs[2 * k], pairs[2 * k + 1], 0, p, &rc);
            EXPECT_LT(Dist(p, pts.data() + 3 * k), 1e-12);
        }
    }
}

TEST_F(SurfaceEvalTest, GridEvaluationWithoutScratchStillAnswers)
{
    Surface s = Random(21, 4, 4, 30, 30, true);
    std::vector<double> us(50), vs(50), a(3 * 2500), b(3 * 2500);
    for (int k = 0; k < 50; ++k)
        us[k] = vs[k] = k / 49.0;
    long rc = -1;
    // The undisturbed result is kept in a as the reference for the runs with failing allocations.
    BSSurfaceEvalGrid(&rc, s.s, 50, us.data(), 50, vs.data(), a.data());
    ASSERT_EQ(rc, BSSUCC);
    ForEachAllocationFailure([&] { BSSurfaceEvalGrid(&rc, s.s, 50, us.data(), 50, vs.data(), b.data()); },
                             [&](long, long before) {
                                 // Unlike the iso curve, the grid has to get by without scratch
                                 // memory: a failed allocation must still end in success and in
                                 // the same values to within rounding.
                                 EXPECT_EQ(rc, BSSUCC);
                                 EXPECT_EQ(BSHeapOutstanding(), before);
                                 for (int k = 0; k < 3 * 2500; ++k)
                                     ASSERT_NEAR(a[k], b[k], 1e-12);
                             });
}

TEST_F(SurfaceEvalTest, FootOnATangentPlane)
{
    const double pos[3] = {3, 4, 5}, n[3] = {0, 0, 2}, on[3] = {1, 1, 1};
    double foot[3];
    long rc = -1;
    // The plane passes through (1, 1, 1) with normal (0, 0, 2). The offset of pos along n is 4 * 2
    // / 4 = 2, and 5 - 2 * 2 gives z = 1. Dividing by the squared length means that n need not
    // have unit length.
    BSSurfaceNormalFromDerivatives(&rc, pos, n, on, foot);
    EXPECT_EQ(rc, BSSUCC);
    const double want[3] = {3, 4, 1};
    EXPECT_LT(Dist(foot, want), 1e-15);
    const double zero[3] = {0, 0, 0};
    // A zero normal defines no plane, and its squared length could not be divided by.
    BSSurfaceNormalFromDerivatives(&rc, pos, zero, on, foot);
    EXPECT_EQ(rc, BSDEGENERATE);
}

TEST_F(SurfaceEvalTest, BadRecordsAndArgumentsAreRefused)
{
    Surface s = Random(5, 3, 3, 4, 4, true);
    double out[18];
    long rc = 0;
    struct Case {
        const char* why;
        std::function<void(ZDLbsp_surface*)> spoil;
        long expected;
    };
    const Case cases[] = {
        {"knots decreasing", [](ZDLbsp_surface* r) { r->uKnots[4] = -1.0; }, BSBADRECORD},
        {"a zero weight", [](ZDLbsp_surface* r) { r->weights[5] = 0.0; }, BSBADRECORD},
        {"knot count inconsistent", [](ZDLbsp_surface* r) { r->vNumKnots = 3; }, BSBADRECORD},
        {"order 1", [](ZDLbsp_surface* r) { r->uOrder = 1; }, BSBADRECORD},
        {"rational without weights", [](ZDLbsp_surface* r) { r->weights = nullptr; }, BSBADRECORD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The header copy still shares its arrays with the original. The u knots and the weights
        // get storage of their own because some cases write into them; the others change only the
        // header.
        ZDLbsp_surface copy = *s.s;
        std::vector<double> uk(s.s->uKnots, s.s->uKnots + s.s->uNumKnots);
        // 4 by 4 poles have 16 weights.
        std::vector<double> w(s.s->weights, s.s->weights + 16);
        copy.uKnots = uk.data();
        copy.weights = w.data();
        c.spoil(&copy);
        const double half = 0.5;
        // The grid call has to detect all five faults, including those that show only when the
        // knots and weights themselves are read.
        BSSurfaceEvalGrid(&rc, &copy, 1, &half, 1, &half, out);
        EXPECT_EQ(rc, c.expected);
        // Picks the faults visible in the header alone: the order, the knot count and the missing
        // weight array. The decreasing knots and the zero weight are not asserted for a single
        // point.
        if (c.expected == BSBADRECORD && (copy.uOrder == 1 || copy.vNumKnots == 3 || !copy.weights)) {
            // Shape faults are refused on the single-point path too.
            BSSurfaceEval(&copy, 0.5, 0.5, 1, out, &rc);
            EXPECT_EQ(rc, c.expected);
        }
    }
    BSSurfaceEval(nullptr, 0.5, 0.5, 0, out, &rc);
    EXPECT_EQ(rc, BSINARG);
    // Second derivatives are the highest the call offers, so 3 is refused.
    BSSurfaceEval(s.s, 0.5, 0.5, 3, out, &rc);
    EXPECT_EQ(rc, BSINARG);
    // Comparisons with NaN are false, so a check that only asks whether u lies below or above the
    // range would let it through.
    BSSurfaceEval(s.s, NAN, 0.5, 0, out, &rc);
    EXPECT_EQ(rc, BSINARG);
}

}  // namespace
