// Chord-height points: the bilinear facets between neighbouring grid points stay within the
// chord height of the surface, and the tolerance entry the caller set is left as it was.
#include "heap_fixture.h"
#include "surface_test_support.h"

using namespace surftest;

namespace {

class SurfaceStrokeTest : public HeapCheckedTest {
protected:
    void SetUp() override
    {
        HeapCheckedTest::SetUp();
        saved_ = BSTolerances[10];
    }
    void TearDown() override
    {
        BSTolerances[10] = saved_;
        HeapCheckedTest::TearDown();
    }

private:
    double saved_ = 0.0;
};

struct Grid {
    long nu = 0, nv = 0;
    double* p = nullptr;
    ~Grid() { BSFreeMemory(p); }
};

// Largest distance between the surface and the bilinear facet of each cell, sampled inside
// every cell; the cell corners are located by their parameters (found again by projecting
// the grid's parameter lines: the points at the corners are the surface's own).
double WorstFacetGap(const ZDLbsp_surface* s, const Grid& g, std::vector<double>& us, std::vector<double>& vs)
{
    double worst = 0.0;
    long rc = 0;
    for (long j = 0; j + 1 < g.nv; ++j)
        for (long i = 0; i + 1 < g.nu; ++i)
            for (double a : {0.25, 0.5, 0.8})
                for (double b : {0.2, 0.5, 0.75}) {
                    const double u = us[i] + (us[i + 1] - us[i]) * a, v = vs[j] + (vs[j + 1] - vs[j]) * b;
                    double q[3], f[3];
                    BSSurfaceEval(s, u, v, 0, q, &rc);
                    const double* p00 = g.p + 3 * (j * g.nu + i);
                    const double* p10 = p00 + 3;
                    const double* p01 = g.p + 3 * ((j + 1) * g.nu + i);
                    const double* p11 = p01 + 3;
                    for (int e = 0; e < 3; ++e)
                        f[e] =
                            (1 - a) * (1 - b) * p00[e] + a * (1 - b) * p10[e] + (1 - a) * b * p01[e] + a * b * p11[e];
                    worst = std::max(worst, Dist(q, f));
                }
    return worst;
}

// The parameter of each grid line: the grid point (i, 0) is S(u_i, v_0); find u_i by walking
// the row (points are in increasing parameter order).
std::vector<double> LineParams(const ZDLbsp_surface* s, const Grid& g, bool alongU)
{
    const long n = alongU ? g.nu : g.nv;
    std::vector<double> t(n);
    const double lo = alongU ? UFirst(s) : VFirst(s), hi = alongU ? ULast(s) : VLast(s);
    double last = lo;
    auto gap = [&](double x, const double* target) {
        double q[3];
        long rc = 0;
        BSSurfaceEval(s, alongU ? x : UFirst(s), alongU ? VFirst(s) : x, 0, q, &rc);
        return Dist(q, target);
    };
    for (long k = 0; k < n; ++k) {
        const double* target = g.p + 3 * (alongU ? k : k * g.nu);
        // A coarse scan ahead of the last line, then golden-section refinement.
        const int steps = 400;
        double best = last, bestD = INFINITY;
        for (int step = 0; step <= steps; ++step) {
            const double x = last + (hi - last) * step / steps;
            const double d = gap(x, target);
            if (d < bestD) {
                bestD = d;
                best = x;
            }
        }
        const double h = (hi - last) / steps;
        double a = std::max(last, best - h), b = std::min(hi, best + h);
        for (int it = 0; it < 80; ++it) {
            const double m1 = b - 0.618 * (b - a), m2 = a + 0.618 * (b - a);
            if (gap(m1, target) < gap(m2, target))
                b = m2;
            else
                a = m1;
        }
        t[k] = 0.5 * (a + b);
        last = t[k];
    }
    return t;
}

TEST_F(SurfaceStrokeTest, FacetsStayWithinTheChordHeight)
{
    struct Case {
        const char* why;
        Surface s;
        double height;
    };
    Curve m = Arc(P3{0, 0, 0}, P3{2, 0, 0}, P3{0, 2, 0}, 0, kPi / 2);
    Case cases[] = {
        {"rational bicubic, 1e-2", Random(61, 4, 4, 6, 6, true), 1e-2},
        {"rational bicubic, 1e-3", Random(61, 4, 4, 6, 6, true), 1e-3},
        {"plane patch: corners suffice", Random(62, 2, 2, 2, 2, false), 1e-3},
        {"quarter cylinder", Extrude(m.c, P3{0, 0, 3}), 1e-4},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.why);
        BSTolerances[10] = c.height;
        Grid g;
        long rc = -1;
        BSSurfaceChordHeightPoints(c.s.s, &g.nu, 2, &g.nv, 2, &g.p, &rc);
        ASSERT_EQ(rc, BSSUCC);
        EXPECT_EQ(BSTolerances[10], c.height) << "entry 10 is read, not written";
        ASSERT_GE(g.nu, 2);
        ASSERT_GE(g.nv, 2);
        std::vector<double> us = LineParams(c.s.s, g, true), vs = LineParams(c.s.s, g, false);
        EXPECT_LE(WorstFacetGap(c.s.s, g, us, vs), c.height);
        if (c.s.s->uOrder == 2 && c.s.s->vOrder == 2 && c.s.s->uNumPoles == 2) {
            EXPECT_EQ(g.nu, 2);
            EXPECT_EQ(g.nv, 2);
        }
    }
}

TEST_F(SurfaceStrokeTest, MinimumCountsAndRefusals)
{
    Surface s = Random(63, 2, 2, 2, 2, false);
    BSTolerances[10] = 1e-3;
    Grid g;
    long rc = -1;
    BSSurfaceChordHeightPoints(s.s, &g.nu, 7, &g.nv, 4, &g.p, &rc);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_GE(g.nu, 7);
    EXPECT_GE(g.nv, 4);
    BSTolerances[10] = 0.0;
    Grid h;
    BSSurfaceChordHeightPoints(s.s, &h.nu, 2, &h.nv, 2, &h.p, &rc);
    EXPECT_EQ(rc, BSINARG);
    EXPECT_EQ(h.p, nullptr);
    EXPECT_EQ(BSTolerances[10], 0.0);
}

TEST_F(SurfaceStrokeTest, AllocationFailureGivesNothingAndKeepsTheTolerance)
{
    Surface s = Random(64, 4, 4, 8, 8, true);
    BSTolerances[10] = 1e-3;
    long rc = -1;
    ForEachAllocationFailure(
        [&] {
            Grid g;
            BSSurfaceChordHeightPoints(s.s, &g.nu, 2, &g.nv, 2, &g.p, &rc);
            if (rc != BSSUCC) {
                EXPECT_EQ(g.p, nullptr);
                EXPECT_EQ(g.nu, 0);
            }
        },
        [&](long, long before) {
            EXPECT_EQ(rc, BSNOMEMORY);
            EXPECT_EQ(BSHeapOutstanding(), before);
            EXPECT_EQ(BSTolerances[10], 1e-3);
        });
}

}  // namespace
