// Poly meshes: points numbered from 1 (entry 0 never read or written), validity of facet
// numbers by magnitude, transforms in place and onto another record, and the box locate that
// never indexes the point array with an empty or out-of-range corner.
#include "spatial_test_support.h"

#include "heap_fixture.h"

#include <cstring>
#include <limits>

using namespace spacekit_test;

namespace {

class PolyMeshes : public HeapCheckedTest {};

// NaN spreads through arithmetic, so a result computed from entry 0 comes out as NaN and fails its
// comparison instead of passing by chance.
const double kPoison = std::numeric_limits<double>::quiet_NaN();

// A mesh of n points (k, k^2, -k) for k = 1..n with entry 0 poisoned, and the given facets.
void Build(GPolyMesh& m, std::uint32_t n, std::initializer_list<std::int32_t> facets, bool extras)
{
    long st = -1;
    // A facet has four corner numbers, hence the division. The list length must be a multiple of
    // four: a remainder would be lost here, while the copy at the end writes each number given.
    // The flag extras switches normals, u and v on together.
    ZKPolyMeshAllocMem(n, extras, extras, extras, static_cast<long>(facets.size() / 4), &m, &st);
    // A fatal failure leaves this helper but not the test that called it.
    ASSERT_EQ(st, ZK_OK);
    m.pPoints[0] = P(kPoison, kPoison, kPoison);
    for (std::uint32_t k = 1; k <= n; ++k)
        m.pPoints[k] = P(k, double(k) * k, -double(k));
    if (extras) {
        m.pNormals[0] = V(kPoison, kPoison, kPoison);
        m.pU[0] = m.pV[0] = kPoison;
        for (std::uint32_t k = 1; k <= n; ++k) {
            m.pNormals[k] = V(0, 0, 1);
            m.pU[k] = k;
            m.pV[k] = -double(k);
        }
    }
    std::int32_t* f = m.pFacets;
    for (std::int32_t x : facets)
        *f++ = x;
}

}  // namespace

TEST_F(PolyMeshes, ValidityOfFacetNumbers)
{
    struct Case {
        std::uint32_t n;
        std::initializer_list<std::int32_t> facets;
        int valid;
        const char* why;
    } cases[] = {{1, {1, 0, 0, 0}, 1, "one point, one corner"},
                 {1, {0, 0, 0, 0}, 0, "an empty facet"},
                 {4, {1, 2, 3, -4}, 1, "a signed number names point 4"},
                 {3, {1, 2, 3, -4}, 0, "magnitude beyond the points"},
                 {3, {1, 2, 3, 0, 1, 2, 4, 0}, 0, "second facet out of range"},
                 {3, {-1, -2, -3, 0}, 1, "all signs negative"}};
    for (const Case& c : cases) {
        GPolyMesh m{};
        Build(m, c.n, c.facets, false);
        int valid = -1;
        long st = -1;
        ZKPolyMeshValid(&m, &valid, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        EXPECT_EQ(valid, c.valid) << c.why;
        ZKPolyMeshFreeMem(&m, &st);
    }
    // The record claims one point but has no arrays, so the check has to look at the pointers
    // before it reads through them.
    GPolyMesh empty{};
    empty.numPoints = 1;
    int valid = -1;
    long st = -1;
    ZKPolyMeshValid(&empty, &valid, &st);
    EXPECT_EQ(valid, 0) << "null arrays";
}

TEST_F(PolyMeshes, RangeBoxSkipsEntryZero)
{
    GPolyMesh m{};
    Build(m, 3, {1, 2, 3, 0}, false);
    tagGBox box{};
    long st = -1;
    ZKPolyMeshRangeBox(&m, &box, &st);
    ASSERT_EQ(st, ZK_OK);
    // The points are (1, 1, -1), (2, 4, -2) and (3, 9, -3). The z values fall as the index rises,
    // so the low corner mixes coordinates of points 1 and 3.
    EXPECT_TRUE(Near(box.low, P(1, 1, -3), 0));
    EXPECT_TRUE(Near(box.high, P(3, 9, -1), 0));
    ZKPolyMeshFreeMem(&m, &st);
}

TEST_F(PolyMeshes, TransformInPlaceMapsPointsAndNormalsOnly)
{
    GPolyMesh m{};
    Build(m, 4, {1, -2, 3, 0, 4, 3, 2, 1}, true);
    const tagGTransf T = TranslateTransf(V(1, 2, 3)) * RotateTransf(kPi / 2, U(1, 0, 0));
    long st = -1;
    // Source and target are the same record, so the old points are overwritten. The loop below
    // rebuilds them from the formula in Build to compute what is expected.
    ZKPolyMeshTransform(&m, &T, &m, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(std::isnan(m.pPoints[0].x) && std::isnan(m.pNormals[0].x) && std::isnan(m.pU[0]));
    for (std::uint32_t k = 1; k <= 4; ++k) {
        tagGPosition p = P(k, double(k) * k, -double(k));
        p *= T;
        EXPECT_TRUE(Near(m.pPoints[k], p, 1e-12));
        // A quarter turn about x takes (0, 0, 1) to (0, -1, 0). The translation must not appear,
        // because a normal is a direction.
        EXPECT_TRUE(Near(m.pNormals[k], V(0, -1, 0), 1e-12));
        EXPECT_EQ(m.pU[k], k);
    }
    EXPECT_EQ(m.pFacets[1], -2);
    ZKPolyMeshFreeMem(&m, &st);
}

TEST_F(PolyMeshes, TransformOntoAnotherRecordAllocatesAndCopies)
{
    GPolyMesh m{};
    Build(m, 3, {1, -2, 3, 0}, true);
    const tagGTransf T = ScaleTransf(2.0);
    GPolyMesh out{};
    long st = -1;
    ZKPolyMeshTransform(&m, &T, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(out.numPoints, 3u);
    EXPECT_EQ(out.nFacets, 1);
    // Point 3 is (3, 9, -3), doubled by the scale.
    EXPECT_TRUE(Near(out.pPoints[3], P(6, 18, -6), 1e-12));
    EXPECT_TRUE(Near(out.pNormals[2], V(0, 0, 2), 1e-12)) << "normals are not renormalised";
    EXPECT_EQ(out.pV[3], -3);
    // Sixteen bytes are one facet of four 32-bit numbers, and the negative corner has to keep its
    // sign.
    EXPECT_EQ(std::memcmp(out.pFacets, m.pFacets, 16), 0);
    ZKPolyMeshFreeMem(&out, &st);

    // Every allocation failure: status 6, and the target's FreeMem gives back what it got.
    ForEachAllocationFailure(
        [&] {
            GPolyMesh t{};
            long s = -1;
            ZKPolyMeshTransform(&m, &T, &t, &s);
            // A pending count of 0 means the planned failure has been used up, so the transform
            // must have met it and reported it. In the remaining case the status is left open.
            if (BSHeapFailPending() == 0) {
                EXPECT_EQ(s, ZK_NO_MEMORY);
            }
            // After a failed transform the target may hold some of its arrays, and the caller
            // gives them back.
            ZKPolyMeshFreeMem(&t, &s);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });

    tagGTransf flat = ScaleTransf(1.0);
    // A zero on the diagonal flattens y, which makes the matrix singular.
    flat.matrix.m[1][1] = 0;
    GPolyMesh same{};
    ZKPolyMeshTransform(&m, &flat, &same, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(same.pPoints, nullptr) << "nothing written for a singular transform";
    ZKPolyMeshFreeMem(&m, &st);
}

TEST_F(PolyMeshes, BoreLocateUsesNamedPointsOnly)
{
    GPolyMesh m{};
    // The first facet names point 3 negatively and has an empty corner; the second names a point
    // beyond the mesh.  Neither may read entry 0 (NaN) or outside the array.
    Build(m, 3, {1, -3, 0, 0, 99, -99, 2, 0}, false);
    struct Case {
        tagGBoreLine bore;
        int hit;
        const char* why;
    } cases[] = {{BuildBoreLine(P(2, 5, -10), U(0, 0, 1), 100, -100, 0.01), 1, "through the box of points 1 and 3"},
                 {BuildBoreLine(P(2, 4, -2), U(1, 0, 0), 0.5, -0.5, 0.01), 1, "at point 2 of the second facet"},
                 {BuildBoreLine(P(50, 50, 50), U(0, 0, 1), 1, -1, 0.01), 0, "far away"}};
    for (const Case& c : cases) {
        int hit = -1;
        long st = -1;
        ZKPolyMeshBoreLocate(&c.bore, &m, &hit, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        EXPECT_EQ(hit, c.hit) << c.why;
    }
    long st = -1;
    // The facet array stays allocated while its count is 0, and the release below must still give
    // it back. The bore used here did hit before, so the 0 comes from the missing facets.
    m.nFacets = 0;
    int hit = -1;
    ZKPolyMeshBoreLocate(&cases[0].bore, &m, &hit, &st);
    EXPECT_EQ(hit, 0) << "no facets";
    ZKPolyMeshFreeMem(&m, &st);
}
