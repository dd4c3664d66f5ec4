// B-spline surface records through the spline library: fits pass through their data, patches
// agree with their parent, evaluations agree with each other, chord-height points lie on the
// surface with the library's tolerance restored, clamping keeps the point set.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "heap_fixture.h"
#include "spatial_test_support.h"

using namespace spacekit_test;

namespace {

// Fits B-spline surfaces to generated grids, then subdivides, evaluates, samples and clamps them
// through the ZK calls. Grid supplies the data, Fitted owns a ready-made surface, and the checks
// rest on two probes: DistanceToSurface, which projects a point onto the surface, and PointAt,
// which evaluates one parameter pair. Points and poles are stored with u running fastest, and the
// index arithmetic in the tests relies on that. The fixture watches the heap, so whatever a call
// hands out is released in the test. The last test makes allocations fail one at a time.
class BsplineSurfaces : public HeapCheckedTest {};

// A wavy grid of points, u fastest.
std::vector<tagGPosition> Grid(int nu, int nv)
{
    std::vector<tagGPosition> g;
    // Point (i, j) lands at index j * nu + i: in a 4 x 3 grid, (2, 1) is element 6 and has x = 2.6
    // + 0.1 = 2.7. The j * j term shifts the rows against each other, so mixing up the two
    // directions changes the shape.
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i)
            g.push_back(P(1.3 * i + 0.1 * j * j, 0.9 * j, std::sin(0.7 * i) * std::cos(0.4 * j)));
    return g;
}

// Measures how far p is from the surface, without needing its parameters. The record is converted
// to a library surface for the projection, and that surface is freed here again.
double DistanceToSurface(const GBspSurface& b, const tagGPosition& p)
{
    ZDLbsp_surface* s = nullptr;
    long st = 0, rc = 0;
    ZKGBspSurfaceToZDLbsp_surface(&b, &s, &st);
    EXPECT_EQ(st, ZK_OK);
    // The distance starts out huge, so a projection that wrote no result would fail the callers'
    // upper bounds instead of passing as 0.
    double u = 0, v = 0, d = 1e30;
    const double q[3] = {p.x, p.y, p.z};
    BSSurfacePointProject(&rc, s, q, &u, &v, &d);
    EXPECT_EQ(rc, 0);
    BSFreeSurface(&rc, s);
    return d;
}

// Sends a single pair through the call that evaluates lists of pairs. Failures are recorded with
// EXPECT because ASSERT cannot be used in a function that returns a value.
tagGPosition PointAt(const GBspSurface& b, double u, double v)
{
    const double uv[2] = {u, v};
    tagGPosition p{};
    long st = -1;
    ZKGBspSurfacePtsEval(&b, 1, uv, &p, &st);
    EXPECT_EQ(st, ZK_OK);
    return p;
}

TEST_F(BsplineSurfaces, GridFitsPassThroughTheirData)
{
    struct Case {
        int nu, nv;
        unsigned char ou, ov;
        bool weighted, sameFit;
        const char* why;
    };
    const Case cases[] = {
        {4, 3, 3, 2, false, true, "a 4 x 3 grid of orders 3 and 2"},
        {7, 6, 4, 4, false, true, "bicubic"},
        {6, 5, 4, 3, true, true, "weighted points give a rational surface through them"},
        {6, 6, 3, 3, false, false, "the alternative fit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<tagGPosition> g = Grid(c.nu, c.nv);
        std::vector<double> w(g.size());
        // The weights vary between 0.5 and 1.5, so they are uneven but stay positive.
        for (std::size_t i = 0; i < w.size(); ++i)
            w[i] = 1.0 + 0.5 * std::sin(double(i));
        GBspSurface b{};
        long st = -1;
        ZKCreateGBspSurfaceOpt(g.data(), c.weighted ? w.data() : nullptr, nullptr, nullptr, c.nu, c.nv, nullptr, c.ou,
                               c.ov, 0, 0, 1, c.sameFit ? 1 : 0, &b, &st);
        ASSERT_EQ(st, ZK_OK);
        // There are as many poles as data points in each direction, so the knot counts follow: 4 +
        // 3 = 7 in u and 3 + 2 = 5 in v for the first case.
        EXPECT_EQ(b.uNumKnots, unsigned(c.nu + c.ou));
        EXPECT_EQ(b.vNumKnots, unsigned(c.nv + c.ov));
        EXPECT_EQ(b.rational, c.weighted ? 1 : 0);
        EXPECT_EQ(b.uForm, FORM_OPEN);
        EXPECT_EQ(b.uParamEdge, DEGENERATE_NONE);
        EXPECT_EQ(b.length, -1.0);
        EXPECT_EQ(b.posOrient, 1);
        if (c.weighted) {
            // The weights of the poles need not equal those given for the points, so just their
            // sign is checked. A weight of zero or less could let the denominator of the rational
            // surface vanish.
            for (std::size_t i = 0; i < w.size(); ++i)
                EXPECT_GT(b.pWeights[i], 0.0);
        }
        for (const tagGPosition& p : g)
            EXPECT_LT(DistanceToSurface(b, p), 1e-7);
        ZKGBspSurfaceFreeMem(&b, &st);
    }
}

TEST_F(BsplineSurfaces, CreationWithKnotsForOneDirectionOnlyIsRefused)
{
    const std::vector<tagGPosition> g = Grid(4, 3);
    // Seven knots are a correct u vector for 4 poles of order 3, so the call can only object to
    // the missing v vector. Knots are given for both directions or for neither.
    const double uk[7] = {0, 0, 0, 0.5, 1, 1, 1};
    GBspSurface b{};
    long st = -1;
    ZKCreateGBspSurface(g.data(), nullptr, uk, nullptr, 4, 3, nullptr, 3, 2, 0, 0, 1, &b, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKGBspSurfaceFreeMem(&b, &st);
}

TEST_F(BsplineSurfaces, TheSourceSurfaceIsCopiedNotTaken)
{
    const std::vector<tagGPosition> g = Grid(4, 4);
    GTypedSurface source{};
    long st = -1;
    ZKGTypedSurfaceAllocMem(29, 0, 0, 0, 0, 0, &source, &st);  // a sphere wrapper
    ASSERT_EQ(st, ZK_OK);
    // An unusual value that can be recognised in the copy later.
    static_cast<GSphere*>(source.pRecord)->radius = 2.5;
    GBspSurface b{};
    ZKCreateGBspSurface(g.data(), nullptr, nullptr, nullptr, 4, 4, &source, 3, 3, 0, 0, 1, &b, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_NE(b.pSurface, nullptr);
    EXPECT_NE(b.pSurface, &source);
    EXPECT_NE(b.pSurface->pRecord, source.pRecord);
    EXPECT_EQ(static_cast<GSphere*>(b.pSurface->pRecord)->radius, 2.5);
    ZKGBspSurfaceFreeMem(&b, &st);  // frees the copy; the caller's wrapper is still whole
    EXPECT_EQ(st, ZK_OK);
    ZKGTypedSurfaceFreeMem(&source, &st);
    EXPECT_EQ(st, ZK_OK);
}

// A bicubic fit of the wavy grid, the subject of the remaining tests.
struct Fitted {
    GBspSurface b{};
    Fitted(int nu = 7, int nv = 6)
    {
        const std::vector<tagGPosition> g = Grid(nu, nv);
        long st = -1;
        ZKCreateGBspSurface(g.data(), nullptr, nullptr, nullptr, nu, nv, nullptr, 4, 4, 0, 0, 1, &b, &st);
        // A constructor cannot use ASSERT, so a failed fit is recorded and the test carries on
        // with the record as it is.
        EXPECT_EQ(st, ZK_OK);
    }
    ~Fitted()
    {
        long st = 0;
        ZKGBspSurfaceFreeMem(&b, &st);
    }
};

TEST_F(BsplineSurfaces, PatchesMatchTheirParent)
{
    Fitted f;
    long nu = 0, nv = 0, st = -1;
    GBspSurface** patches = nullptr;
    double *up = nullptr, *vp = nullptr;
    ZKSubDivideBspSurface(&f.b, 2, 3, &nu, &nv, &patches, &up, &vp, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(nu, 2);
    ASSERT_EQ(nv, 3);
    for (long j = 0; j < nv; ++j)
        for (long i = 0; i < nu; ++i) {
            // Patches are stored like poles, with u fastest. Their boundaries are in up and vp,
            // which have one entry more than there are patches in that direction.
            const GBspSurface& p = *patches[j * nu + i];
            for (double a : {0.0, 0.3, 1.0})
                for (double c : {0.0, 0.6, 1.0}) {
                    // A patch keeps its parent's parameters, so the same (u, v) is evaluated on
                    // both. The fractions 0 and 1 fall on the borders, which neighbouring patches
                    // share.
                    const double u = up[i] + (up[i + 1] - up[i]) * a, v = vp[j] + (vp[j + 1] - vp[j]) * c;
                    EXPECT_TRUE(Near(PointAt(p, u, v), PointAt(f.b, u, v), 1e-9)) << "patch " << i << ", " << j;
                }
        }
    // With order 4 the valid range starts at knot 3 and ends at the knot numbered by the pole
    // count. The outer boundaries must be exactly these knots so that no strip of the parent is
    // lost.
    EXPECT_EQ(up[0], f.b.pUKnots[3]);
    EXPECT_EQ(vp[3], f.b.pVKnots[f.b.vNumPoles]);
    // The patches are released through the array, so the array itself has to be freed after them.
    for (long k = 0; k < nu * nv; ++k)
        ZKGBspSurfaceFreeAll(patches[k], &st);
    ZKFree(patches);
    ZKFree(up);
    ZKFree(vp);
}

TEST_F(BsplineSurfaces, GridAndPairEvaluationsAgree)
{
    Fitted f;
    const double us[3] = {0.0, 0.4, 1.0}, vs[4] = {0.0, 0.2, 0.7, 1.0};
    tagGPosition grid[12];
    long st = -1;
    ZKGBspSurfaceArrEv(&f.b, 3, us, 4, vs, grid, &st);
    ASSERT_EQ(st, ZK_OK);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(Near(grid[j * 3 + i], PointAt(f.b, us[i], vs[j]), 1e-12));
    EXPECT_TRUE(Near(grid[0], f.b.pPoles[0], 1e-12)) << "a clamped corner is its pole";
}

TEST_F(BsplineSurfaces, ChordHeightPointsLieOnTheSurfaceAndTheToleranceIsRestored)
{
    Fitted f;
    const double saved = BSTolerances[10];
    struct Case {
        double height;
        long status;
        const char* why;
    };
    const Case cases[] = {
        {0.01, ZK_OK, "a fine grid"},
        {0.2, ZK_OK, "a coarse grid"},
        {-1.0, ZK_LIBRARY_ERROR, "a chord height the library refuses"},
    };
    // Compares a grid with the one before it, which makes the order of the table matter: the fine
    // height comes before the coarse one, and the refused height, which gives no grid, comes last.
    long previous = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        long nu = 0, nv = 0, st = -1;
        tagGPosition* pts = nullptr;
        // The 3 and 4 are the smallest point counts wanted in u and v, checked below.
        ZKGBspSurfaceChtPts(&f.b, c.height, &nu, &nv, &pts, 3, 4, &st);
        EXPECT_EQ(st, c.status);
        EXPECT_EQ(BSTolerances[10], saved);
        if (st != ZK_OK) {
            EXPECT_EQ(pts, nullptr);
            continue;
        }
        EXPECT_GE(nu, 3);
        EXPECT_GE(nv, 4);
        // Projects every seventh point, a sample spread over the whole grid.
        for (long k = 0; k < nu * nv; k += 7)
            EXPECT_LT(DistanceToSurface(f.b, pts[k]), 1e-7);
        if (previous != 0) {
            EXPECT_LT(nu * nv, previous) << "a larger chord height needs fewer points";
        }
        previous = nu * nv;
        ZKFree(pts);
    }
    // Failing allocations restore it too.
    ForEachAllocationFailure(
        [&] {
            // The outcome of the call is not looked at here. What counts is the tolerance and the
            // heap after each failure.
            long nu = 0, nv = 0, st = 0;
            tagGPosition* pts = nullptr;
            ZKGBspSurfaceChtPts(&f.b, 0.05, &nu, &nv, &pts, 2, 2, &st);
            ZKFree(pts);
        },
        [&](long, long before) {
            EXPECT_EQ(BSTolerances[10], saved);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
}

TEST_F(BsplineSurfaces, ClampingKeepsThePointsAndTheRecordsOwnParts)
{
    // An unclamped (uniform) bicubic over 6 x 5 poles.
    GBspSurface b{};
    long st = -1;
    // Poles + order gives 10 u knots and 9 v knots. With the uniform values 0, 1, 2 and so on, the
    // valid range is [3, 6] in u and [3, 5] in v.
    ZKGBspSurfaceAllocMem(6, 5, 4, 4, 0, &b, &st);
    ASSERT_EQ(st, ZK_OK);
    // A fixed seed gives the same poles on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-3, 3);
    for (unsigned i = 0; i < 30; ++i)
        b.pPoles[i] = P(coord(rng), coord(rng), coord(rng));
    for (unsigned i = 0; i < 10; ++i)
        b.pUKnots[i] = i;
    for (unsigned i = 0; i < 9; ++i)
        b.pVKnots[i] = i;
    b.uForm = b.vForm = FORM_OPEN;
    b.uvRange = UV_RANGE_PARAMETERS;
    // Set by hand to values that clamping has no reason to change, to show that it replaces knots
    // and poles but keeps the record's other fields.
    b.uMin = 3.5;
    // Sampled before the record is changed in place. The parameters (3, 3) are the start of both
    // valid ranges, where a clamped surface has its first pole.
    const tagGPosition before = PointAt(b, 3.7, 3.2), corner = PointAt(b, 3, 3);
    ZKGBspSurfaceMultEndKnots(&b, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(b.pUKnots[0], b.pUKnots[3]);
    EXPECT_EQ(b.pVKnots[b.vNumKnots - 1], b.pVKnots[b.vNumKnots - 4]);
    EXPECT_TRUE(Near(PointAt(b, 3.7, 3.2), before, 1e-9));
    EXPECT_TRUE(Near(b.pPoles[0], corner, 1e-9)) << "the clamped corner pole is the corner point";
    EXPECT_EQ(b.uvRange, UV_RANGE_PARAMETERS);
    EXPECT_EQ(b.uMin, 3.5);
    // Knots that run backwards are refused by the library: reported, the record untouched.
    std::swap(b.pUKnots[4], b.pUKnots[5]);
    const tagGPosition* poles = b.pPoles;
    ZKGBspSurfaceMultEndKnots(&b, &st);
    EXPECT_EQ(st, ZK_LIBRARY_ERROR);
    EXPECT_EQ(b.pPoles, poles);
    ZKGBspSurfaceFreeMem(&b, &st);
}

TEST_F(BsplineSurfaces, PlanarityOfThePoles)
{
    Fitted wavy;
    int planar = -1;
    long st = -1;
    ZKGBspSurfaceTstPln(&wavy.b, &planar, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(planar, 0);
    std::vector<tagGPosition> flat = Grid(5, 4);
    // Moves the points onto the plane z = 0.5x - y. Each pole of the unweighted fit is a linear
    // combination of the points, with factors that add up to 1, so the poles lie on the same
    // plane.
    for (tagGPosition& p : flat)
        p.z = 0.5 * p.x - p.y;
    GBspSurface b{};
    ZKCreateGBspSurface(flat.data(), nullptr, nullptr, nullptr, 5, 4, nullptr, 3, 3, 0, 0, 1, &b, &st);
    ASSERT_EQ(st, ZK_OK);
    ZKGBspSurfaceTstPln(&b, &planar, &st);
    EXPECT_EQ(planar, 1);
    ZKGBspSurfaceFreeMem(&b, &st);
}

TEST_F(BsplineSurfaces, AllocationFailuresAreReportedAndLeakNothing)
{
    Fitted f;
    const std::vector<tagGPosition> g = Grid(6, 5);
    std::vector<double> w(g.size(), 1.5);
    struct Case {
        std::function<long()> call;
        const char* why;
    };
    const Case cases[] = {
        {[&] {
             // Like the other calls in this table, this one frees what it made before returning,
             // so it can be repeated as often as needed. The separate st2 keeps the cleanup from
             // overwriting the status being tested.
             GBspSurface b{};
             long st = 0, st2 = 0;
             ZKCreateGBspSurface(g.data(), w.data(), nullptr, nullptr, 6, 5, nullptr, 4, 3, 0, 0, 1, &b, &st);
             ZKGBspSurfaceFreeMem(&b, &st2);
             return st;
         },
         "creation"},
        {[&] {
             long nu = 0, nv = 0, st = 0;
             GBspSurface** patches = nullptr;
             double *up = nullptr, *vp = nullptr;
             ZKSubDivideBspSurface(&f.b, 0, 2, &nu, &nv, &patches, &up, &vp, &st);
             // After a failure the counts must be 0, so this loop doesn't touch the null patch
             // array. The check below confirms that.
             for (long k = 0; k < nu * nv; ++k) {
                 long st2 = 0;
                 ZKGBspSurfaceFreeAll(patches[k], &st2);
             }
             ZKFree(patches);
             ZKFree(up);
             ZKFree(vp);
             if (st != ZK_OK) {
                 EXPECT_TRUE(patches == nullptr && nu == 0 && nv == 0);
             }
             return st;
         },
         "subdivision"},
        {[&] {
             const double us[2] = {0, 1}, vs[3] = {0, 0.5, 1};
             tagGPosition out[6];
             long st = 0;
             ZKGBspSurfaceArrEv(&f.b, 2, us, 3, vs, out, &st);
             return st;
         },
         "grid evaluation"},
        {[&] {
             GBspSurface copy{};
             long st = 0, st2 = 0;
             // Clamping changes its record in place, so it works on a copy and leaves f unclamped
             // by this case. A failed copy is reported as lack of memory, and the cast gives both
             // returns of the lambda the same type.
             ZKGBspSurfaceCopyWithAlloc(&f.b, &copy, &st2);
             if (st2 != ZK_OK) {
                 ZKGBspSurfaceFreeMem(&copy, &st2);
                 return long(ZK_NO_MEMORY);
             }
             ZKGBspSurfaceMultEndKnots(&copy, &st);
             ZKGBspSurfaceFreeMem(&copy, &st2);
             return st;
         },
         "clamping"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A run without failures comes first, so that a later error can be put down to the failed
        // allocation.
        ASSERT_EQ(c.call(), ZK_OK);
        long calls = 0;
        calls = ForEachAllocationFailure([&] { c.call(); },
                                         [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
        // The pass above checked the heap and returned the number of allocations; this one fails
        // them again one by one to look at the status. Setting the failure point back to 0
        // straight after the call keeps later allocations from failing.
        for (long k = 1; k <= calls; ++k) {
            BSHeapFailAt(k);
            const long code = c.call();
            BSHeapFailAt(0);
            EXPECT_TRUE(code == ZK_NO_MEMORY || code == ZK_LIBRARY_ERROR) << "allocation " << k << ": " << code;
        }
    }
}

}  // namespace
