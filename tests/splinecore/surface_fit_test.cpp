// Grid fits: knot vectors from points, and surfaces that pass through every data point.
#include "heap_fixture.h"
#include "surface_test_support.h"

using namespace surftest;

namespace {

// Checks grid fitting by round trip: sample points are built, knot vectors are derived from them,
// a surface is fitted, and the surface is then evaluated at the parameters where the points must
// lie. The knot call has to come before the fit, because the fit takes its knots from the input
// surface. Most surfaces here are plain headers over std::vector storage, so they are not freed;
// the direct fit instead hands back an allocated surface that needs an owner.
class SurfaceFitTest : public HeapCheckedTest {};

// Averaged chord-length parameters along u (alongU) or v, on [0, 1].
std::vector<double> ChordParams(const std::vector<double>& g, int nu, int nv, bool alongU)
{
    // n counts the points on one line of the grid, and lines counts the parallel lines whose
    // parameters are averaged.
    const int n = alongU ? nu : nv, lines = alongU ? nv : nu;
    std::vector<double> t(n, 0.0);
    for (int l = 0; l < lines; ++l) {
        // Point (i, j) starts at 3 * (j * nu + i), so u runs fastest. Along u, l is the row and k
        // steps by one point; along v, l is the column and k steps by a whole row. In a 4 x 3
        // grid, point 2 of column 1 is number 2 * 4 + 1 = 9, at offset 27.
        auto at = [&](int k) { return &g[3 * (alongU ? l * nu + k : k * nu + l)]; };
        // Each line is scaled by its own length, which must be above zero or the division below
        // gives no usable parameter.
        double total = 0.0;
        for (int k = 1; k < n; ++k)
            total += Dist(at(k), at(k - 1));
        double run = 0.0;
        for (int k = 1; k < n; ++k) {
            run += Dist(at(k), at(k - 1));
            // Every line adds its own length fraction with equal say, however long it is. With two
            // lines whose chords are 1, 3 and 3, 1, the middle parameter is 0.25 / 2 + 0.75 / 2 =
            // 0.5.
            t[k] += run / total / lines;
        }
    }
    // The averaged fractions may sum to slightly more or less than 1, so the end is set exactly
    // and evaluation there stays in the domain.
    t[n - 1] = 1.0;
    return t;
}

struct GridCase {
    const char* why;
    int uOrder, vOrder, nu, nv;
    bool weights;
};

// Builds a wavy grid, u fastest, with each point multiplied by its weight. The weights are
// appended to w only for a weighted case; otherwise w stays empty and may be null.
std::vector<double> Data(const GridCase& c, std::vector<double>* w)
{
    std::vector<double> g;
    // Seeding from the grid size makes a case repeat the same points on every run; 8 x 7 gives
    // seed 8 * 31 + 7 = 255.
    std::mt19937 rng(c.nu * 31 + c.nv);
    std::uniform_real_distribution<double> jit(-0.2, 0.2);
    for (int j = 0; j < c.nv; ++j)
        for (int i = 0; i < c.nu; ++i) {
            // The jitter is smaller than half the spacing, so neighbours keep their order: x gaps
            // stay at 0.6 or more and y gaps at 0.3 or more. No line of the grid can therefore
            // collapse to zero length.
            const double x = i + jit(rng), y = 0.7 * j + jit(rng), z = std::sin(0.5 * i) * std::cos(0.4 * j);
            // Smooth weights: a fit of rough ones may need poles of weight 0 or less.
            const double wt = c.weights ? 1.0 + 0.3 * std::sin(0.7 * i + 0.4 * j) : 1.0;
            if (w && c.weights)
                w->push_back(wt);
            g.push_back(wt * x);
            g.push_back(wt * y);
            g.push_back(wt * z);
        }
    return g;
}

TEST_F(SurfaceFitTest, KnotsFromPointsAreClampedAndSized)
{
    // A 4 x 3 grid of orders 3 and 2 asks for 7 u knots and 5 v knots.
    GridCase c{"4 x 3, orders 3 and 2", 3, 2, 4, 3, false};
    std::vector<double> g = Data(c, nullptr);
    // The -1 fill is no valid knot here, so an entry the call failed to write shows up in the
    // checks below.
    std::vector<double> uk(7, -1), vk(5, -1);
    long rc = -1;
    BSSurfaceKnotsFromPoints(3, 2, 4, 3, 0, 0, g.data(), uk.data(), vk.data(), &rc);
    ASSERT_EQ(rc, BSSUCC);
    const std::vector<double> tv = ChordParams(g, 4, 3, false);
    // With order 3 the first three and last three of the seven knots are the clamped ends, which
    // leaves uk[3] as the one interior knot.
    EXPECT_EQ(uk[0], 0.0);
    EXPECT_EQ(uk[2], 0.0);
    EXPECT_EQ(uk[4], 1.0);
    EXPECT_EQ(uk[6], 1.0);
    EXPECT_GT(uk[3], 0.0);
    EXPECT_LT(uk[3], 1.0);
    // Order 2: the interior knot is the parameter of the middle row.
    EXPECT_NEAR(vk[2], tv[1], 1e-15);
    EXPECT_EQ(vk[0], 0.0);
    EXPECT_EQ(vk[4], 1.0);
    // Four equal points give chords of length zero, from which no parameters can be formed.
    const double flat[3 * 4] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // This call asks for 2 + 2 = 4 knots each way, so the arrays sized for the first grid are
    // still large enough.
    BSSurfaceKnotsFromPoints(2, 2, 2, 2, 0, 0, flat, uk.data(), vk.data(), &rc);
    EXPECT_EQ(rc, BSINARG) << "every row collapsed";
    BSSurfaceKnotsFromPoints(3, 2, 2, 3, 0, 0, g.data(), uk.data(), vk.data(), &rc);
    EXPECT_EQ(rc, BSINARG) << "fewer points than the order";
}

TEST_F(SurfaceFitTest, FitsPassThroughTheirData)
{
    // In the last case 4 points of order 4 give 8 u knots and 3 points of order 3 give 6 v knots,
    // all of them end knots, so no interior knot exists.
    const GridCase cases[] = {
        {"bicubic 8 x 7", 4, 4, 8, 7, false},
        {"bilinear 3 x 5", 2, 2, 3, 5, false},
        {"quadratic by cubic 6 x 4, weighted", 3, 4, 6, 4, true},
        {"order equal to the count (one patch)", 4, 3, 4, 3, false},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<double> w;
        std::vector<double> g = Data(c, &w);
        std::vector<double> uk(c.nu + c.uOrder), vk(c.nv + c.vOrder);
        long rc = -1;
        BSSurfaceKnotsFromPoints(c.uOrder, c.vOrder, c.nu, c.nv, 0, 0, g.data(), uk.data(), vk.data(), &rc);
        ASSERT_EQ(rc, BSSUCC);
        ZDLbsp_surface data = {};
        data.uOrder = static_cast<int16_t>(c.uOrder);
        data.vOrder = static_cast<int16_t>(c.vOrder);
        data.uNumPoles = c.nu;
        data.vNumPoles = c.nv;
        data.uNumKnots = c.nu + c.uOrder;
        data.vNumKnots = c.nv + c.vOrder;
        // On input the poles field carries the weighted data points to be met, not control points.
        data.poles = g.data();
        data.uKnots = uk.data();
        data.vKnots = vk.data();
        // The flag and the weight pointer change together: an unweighted case passes no weights,
        // and w is empty then.
        data.rational = c.weights ? 1 : 0;
        data.weights = c.weights ? w.data() : nullptr;
        // The result header names the caller's arrays only.
        std::vector<double> poles(3 * c.nu * c.nv), weights(c.nu * c.nv), ku(uk.size()), kv(vk.size());
        // Orders, counts and the rational flag start at zero, so the checks after the fit prove
        // that the call filled them in.
        ZDLbsp_surface out = {};
        out.poles = poles.data();
        out.weights = weights.data();
        out.uKnots = ku.data();
        out.vKnots = kv.data();
        BSSurfaceFitGrid(&data, 1, &out, nullptr, &rc);
        ASSERT_EQ(rc, BSSUCC);
        EXPECT_EQ(out.uNumPoles, c.nu);
        EXPECT_EQ(out.vNumKnots, c.nv + c.vOrder);
        EXPECT_EQ(out.rational, c.weights ? 1 : 0);
        // Chord lengths are measured on the stored, weighted coordinates, since that same array
        // was given to the knot call. Using the divided points would give other parameters in the
        // weighted case.
        const std::vector<double> tu = ChordParams(g, c.nu, c.nv, true), tv = ChordParams(g, c.nu, c.nv, false);
        for (int j = 0; j < c.nv; ++j)
            for (int i = 0; i < c.nu; ++i) {
                double p[3];
                BSSurfaceEval(&out, tu[i], tv[j], 0, p, &rc);
                const double wt = c.weights ? w[j * c.nu + i] : 1.0;
                const double* q = &g[3 * (j * c.nu + i)];
                // Evaluation returns a point in space, so the weight multiplied in by Data has to
                // be divided out before comparing.
                const double want[3] = {q[0] / wt, q[1] / wt, q[2] / wt};
                EXPECT_LT(Dist(p, want), 1e-11) << i << ", " << j;
            }
    }
}

TEST_F(SurfaceFitTest, FitWithoutMemory)
{
    GridCase c{"12 x 12 bicubic", 4, 4, 12, 12, false};
    std::vector<double> g = Data(c, nullptr);
    std::vector<double> uk(16), vk(16), poles(3 * 144), ku(16), kv(16);
    long rc = -1;
    // Knots are made before any allocation is made to fail, so the failures below fall within the
    // fit alone.
    BSSurfaceKnotsFromPoints(4, 4, 12, 12, 0, 0, g.data(), uk.data(), vk.data(), &rc);
    ZDLbsp_surface data = {};
    data.uOrder = data.vOrder = 4;
    data.uNumPoles = data.vNumPoles = 12;
    data.uNumKnots = data.vNumKnots = 16;
    data.poles = g.data();
    data.uKnots = uk.data();
    data.vKnots = vk.data();
    ZDLbsp_surface out = {};
    // The weights pointer can stay null because the data is not rational.
    out.poles = poles.data();
    out.uKnots = ku.data();
    out.vKnots = kv.data();
    const long calls = ForEachAllocationFailure([&] { BSSurfaceFitGrid(&data, 1, &out, nullptr, &rc); },
                                                [&](long, long before) {
                                                    EXPECT_EQ(rc, BSNOMEMORY);
                                                    EXPECT_EQ(BSHeapOutstanding(), before);
                                                });
    // At least one allocation must have been exercised; with none, the failure checks would pass
    // without testing anything.
    EXPECT_GT(calls, 0);
    // The knot vectors may be overwritten from here on, since no later step reads them.
    ForEachAllocationFailure([&] { BSSurfaceKnotsFromPoints(4, 4, 12, 12, 0, 0, g.data(), uk.data(), vk.data(), &rc); },
                             [&](long, long before) {
                                 EXPECT_EQ(rc, BSNOMEMORY);
                                 EXPECT_EQ(BSHeapOutstanding(), before);
                             });
}

TEST_F(SurfaceFitTest, AlternativeFitPassesThroughTheDataAtGrevilleParameters)
{
    GridCase c{"bicubic 7 x 6", 4, 4, 7, 6, false};
    std::vector<double> g = Data(c, nullptr);
    std::vector<double> uk(11), vk(10), poles(3 * 42), ku(11), kv(10);
    long rc = -1;
    BSSurfaceKnotsFromPoints(4, 4, 7, 6, 0, 0, g.data(), uk.data(), vk.data(), &rc);
    ASSERT_EQ(rc, BSSUCC);
    ZDLbsp_surface data = {};
    data.uOrder = data.vOrder = 4;
    data.uNumPoles = 7;
    data.vNumPoles = 6;
    data.uNumKnots = 11;
    data.vNumKnots = 10;
    data.poles = g.data();
    data.uKnots = uk.data();
    data.vKnots = vk.data();
    ZDLbsp_surface out = {};
    out.poles = poles.data();
    out.uKnots = ku.data();
    out.vKnots = kv.data();
    BSSurfaceFitGridOpt(&rc, &data, &out);
    ASSERT_EQ(rc, BSSUCC);
    // A cubic's Greville parameter is the mean of the three knots after index k. For k = 0 these
    // are all 0 and for the last pole all 1, so the corner points are checked at the corners of
    // the domain.
    auto greville = [](const std::vector<double>& K, int k) { return (K[k + 1] + K[k + 2] + K[k + 3]) / 3.0; };
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 7; ++i) {
            double p[3];
            BSSurfaceEval(&out, greville(uk, i), greville(vk, j), 0, p, &rc);
            EXPECT_LT(Dist(p, &g[3 * (j * 7 + i)]), 1e-11) << i << ", " << j;
        }
}

TEST_F(SurfaceFitTest, DirectFitThroughRows)
{
    // Rows around a cylinder of radius 2, closed along u: the data do not repeat their first
    // point, so the fit adds it and closes.
    const int rows = 4, per = 8;
    std::vector<double> pts;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < per; ++i) {
            // The angle stops at 7/8 of a turn, 315 degrees, so each row leaves the last gap open.
            const double a = 2 * kPi * i / per;
            pts.push_back(2 * std::cos(a));
            pts.push_back(2 * std::sin(a));
            pts.push_back(1.5 * j);
        }
    const std::vector<int32_t> counts(rows, per);
    struct Case {
        const char* why;
        long uClosed;
        int16_t uOrder, vOrder;
        int wantNu, wantVOrder;
        int16_t closed;
    };
    // A closed row needs 8 + 1 = 9 poles because its first point is met again at the end. Four
    // rows can carry order 4 at most, which is why a requested v order of 6 comes back as 4.
    const Case cases[] = {
        {"closed rows", 1, 4, 4, per + 1, 4, 1},
        {"open rows", 0, 4, 4, per, 4, 0},
        {"an order above the row count is lowered", 1, 4, 6, per + 1, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ZDLbsp_surface* s = nullptr;
        long rc = -1;
        BSSurfaceDirectFit(rows, counts.data(), pts.data(), c.uOrder, c.vOrder, c.uClosed, 0, &s, &rc);
        ASSERT_EQ(rc, BSSUCC);
        // Each pass hands its surface to an owner, so it is released before the next case runs.
        Surface owner(s);
        EXPECT_EQ(s->uNumPoles, c.wantNu);
        EXPECT_EQ(s->vOrder, c.wantVOrder);
        EXPECT_EQ(s->uClosed, c.closed);
        // Every data point lies on the surface: project it back.
        for (int k = 0; k < rows * per; ++k) {
            double u, v, d = -1;
            // The fit does not return the parameters it gave the points, so the distance to the
            // projected foot is tested instead.
            BSSurfacePointProject(&rc, s, &pts[3 * k], &u, &v, &d);
            EXPECT_LT(d, 1e-9) << k;
        }
    }
    // The third row is one point short, and rows of unequal length form no grid.
    const std::vector<int32_t> ragged = {8, 8, 7, 8};
    ZDLbsp_surface* s = nullptr;
    long rc = -1;
    BSSurfaceDirectFit(rows, ragged.data(), pts.data(), 4, 4, 0, 0, &s, &rc);
    EXPECT_EQ(rc, BSINARG);
    EXPECT_EQ(s, nullptr);
    ForEachAllocationFailure([&] { BSSurfaceDirectFit(rows, counts.data(), pts.data(), 4, 4, 1, 0, &s, &rc); },
                             [&](long, long before) {
                                 EXPECT_EQ(rc, BSNOMEMORY);
                                 EXPECT_EQ(s, nullptr);
                                 EXPECT_EQ(BSHeapOutstanding(), before);
                             });
    // A run in which no allocation fails leaves its surface in s, and it has to be released before
    // the test ends.
    long ignored = 0;
    BSFreeSurface(&ignored, s);
}

}  // namespace
