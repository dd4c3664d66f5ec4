// Subdivision into patches and clamping: the pieces are the parent surface over their
// parameter intervals.
#include "heap_fixture.h"
#include "surface_test_support.h"

#include <algorithm>

using namespace surftest;

namespace {

// Cuts surfaces into patches, or clamps their end knots, and compares the result with the
// untouched surface at equal parameters. This works because both operations keep the parent's
// parametrization. Subdivision returns new surfaces held by Patches, while clamping rewrites the
// surface in place and so needs a second copy, built from the same seed, as reference.
class SurfacePatchesTest : public HeapCheckedTest {};

// Owns everything a subdivision hands back. The patch list is indexed by v row times nu plus u
// column, and the break arrays hold one entry more than there are patches in their direction.
struct Patches {
    long nu = 0, nv = 0;
    ZDLbsp_surface** list = nullptr;
    double* up = nullptr;
    double* vp = nullptr;
    ~Patches()
    {
        long rc = 0;
        // The patches must go before the list that points to them. After a failed call nu and nv
        // are 0, so the loop does not touch the null list.
        for (long k = 0; k < nu * nv; ++k)
            BSFreeSurface(&rc, list[k]);
        BSFreeMemory(list);
        BSFreeMemory(up);
        BSFreeMemory(vp);
    }
};

// An unclamped surface: uniform knots running past the domain at both ends.
Surface Unclamped(unsigned seed)
{
    Surface s = Random(seed, 4, 3, 7, 6, true);
    // Orders 4 and 3 with 7 and 6 poles give 11 u knots and 9 v knots. The u knots run 0 to 10
    // with domain [3, 7], and the v knots run 0 to 4 with domain [1, 3]; each domain holds four
    // spans.
    for (int i = 0; i < s.s->uNumKnots; ++i)
        s.s->uKnots[i] = i;
    for (int i = 0; i < s.s->vNumKnots; ++i)
        s.s->vKnots[i] = 0.5 * i;
    return s;
}

TEST_F(SurfacePatchesTest, PatchesMatchTheParentAtSharedParameters)
{
    struct Case {
        const char* why;
        Surface s;
        long uPieces, vPieces;
        long wantU, wantV;
    };
    // A piece count of 0 asks for a cut at each interior knot. With distinct interior knots there
    // are poles - order + 1 spans: 6 - 3 + 1 = 4 by 5 - 4 + 1 = 2 in the second case, and 6 - 3 +
    // 1 = 4 along v in the third.
    Case cases[] = {
        {"2 x 3 equal pieces of a rational bicubic", Random(51, 4, 4, 6, 7, true), 2, 3, 2, 3},
        {"at the knots: one patch per span", Random(52, 3, 4, 6, 5, false), 0, 0, 4, 2},
        {"an unclamped surface", Unclamped(53), 3, 0, 3, 4},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.why);
        Patches p;
        long rc = -1;
        BSSurfaceSubdivide(c.s.s, c.uPieces, c.vPieces, &p.nu, &p.nv, &p.list, &p.up, &p.vp, &rc);
        ASSERT_EQ(rc, BSSUCC);
        ASSERT_EQ(p.nu, c.wantU);
        ASSERT_EQ(p.nv, c.wantV);
        // The outer breaks are compared exactly, since a rounded end would leave the pieces short
        // of the parent's edge or beyond it.
        EXPECT_EQ(p.up[0], UFirst(c.s.s));
        EXPECT_EQ(p.up[p.nu], ULast(c.s.s));
        EXPECT_EQ(p.vp[p.nv], VLast(c.s.s));
        for (long j = 0; j < p.nv; ++j)
            for (long i = 0; i < p.nu; ++i) {
                const ZDLbsp_surface* patch = p.list[j * p.nu + i];
                // Both neighbours must start or end on the very same break value, so no gap or
                // overlap in parameter can arise between them.
                EXPECT_EQ(UFirst(patch), p.up[i]);
                EXPECT_EQ(ULast(patch), p.up[i + 1]);
                EXPECT_EQ(VFirst(patch), p.vp[j]);
                EXPECT_EQ(VLast(patch), p.vp[j + 1]);
                EXPECT_EQ(patch->uKnots[0], patch->uKnots[patch->uOrder - 1]) << "clamped";
                // The fractions 0 and 1 put samples on the patch borders, where an error in the
                // cut would show first.
                for (double f : {0.0, 0.3, 1.0})
                    for (double g : {0.0, 0.55, 1.0}) {
                        const double u = p.up[i] + (p.up[i + 1] - p.up[i]) * f;
                        const double v = p.vp[j] + (p.vp[j + 1] - p.vp[j]) * g;
                        double a[3], b[3];
                        BSSurfaceEval(c.s.s, u, v, 0, a, &rc);
                        BSSurfaceEval(patch, u, v, 0, b, &rc);
                        EXPECT_LT(Dist(a, b), 1e-12);
                    }
            }
    }
}

TEST_F(SurfacePatchesTest, SubdivisionWithoutMemoryHandsNothingBack)
{
    Surface s = Random(54, 4, 4, 6, 6, true);
    Patches p;
    long rc = -1;
    ForEachAllocationFailure(
        [&] {
            // A fresh holder for each run frees the pieces of a successful call before the heap
            // count is compared.
            Patches q;
            BSSurfaceSubdivide(s.s, 2, 2, &q.nu, &q.nv, &q.list, &q.up, &q.vp, &rc);
            if (rc != BSSUCC) {
                EXPECT_EQ(q.list, nullptr);
                EXPECT_EQ(q.up, nullptr);
                EXPECT_EQ(q.nu, 0);
            }
        },
        [&](long, long before) {
            EXPECT_EQ(rc, BSNOMEMORY);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
}

TEST_F(SurfacePatchesTest, ClampingKeepsTheSurface)
{
    Surface s = Unclamped(55);
    // Clamping changes its argument, so an equal surface from the same seed keeps the original
    // shape for comparison.
    Surface ref = Unclamped(55);
    long rc = -1;
    BSSurfaceMultEndKnots(&rc, s.s);
    ASSERT_EQ(rc, BSSUCC);
    const ZDLbsp_surface* c = s.s;
    EXPECT_EQ(c->uKnots[0], c->uKnots[c->uOrder - 1]);
    EXPECT_EQ(c->uKnots[c->uNumKnots - 1], c->uKnots[c->uNumPoles]);
    EXPECT_EQ(c->vKnots[0], c->vKnots[c->vOrder - 1]);
    EXPECT_EQ(c->uNumKnots, c->uNumPoles + c->uOrder);
    // The result is stored back in the arrays made for 7 poles, so the count must not grow.
    EXPECT_LE(c->uNumPoles, 7);
    EXPECT_EQ(UFirst(c), UFirst(ref.s));
    EXPECT_EQ(VLast(c), VLast(ref.s));
    OnGrid(ref.s, 11, [&](const double* p, double u, double v) {
        double q[3];
        long r = 0;
        BSSurfaceEval(s.s, u, v, 0, q, &r);
        EXPECT_LT(Dist(p, q), 1e-12);
    });
    // Already clamped: nothing changes.
    Surface k = Random(56, 3, 3, 5, 5, false);
    // Entry 7 is the y coordinate of pole 2, as 7 = 3 * 2 + 1. It is compared exactly because no
    // arithmetic should have touched it.
    const double before = k.s->poles[7];
    BSSurfaceMultEndKnots(&rc, k.s);
    EXPECT_EQ(rc, BSSUCC);
    EXPECT_EQ(k.s->poles[7], before);
}

TEST_F(SurfacePatchesTest, ClampingWithoutScratchLeavesTheSurface)
{
    Surface ref = Unclamped(57);
    Surface s = Unclamped(57);
    // A successful run leaves s clamped, so counts, poles, weights and knots are all put back
    // before each run. The figure 42 is the 7 x 6 pole net.
    auto restore = [&] {
        ZDLbsp_surface* d = s.s;
        const ZDLbsp_surface* r = ref.s;
        d->uNumPoles = r->uNumPoles;
        d->vNumPoles = r->vNumPoles;
        d->uNumKnots = r->uNumKnots;
        d->vNumKnots = r->vNumKnots;
        std::copy(r->poles, r->poles + 3 * 42, d->poles);
        std::copy(r->weights, r->weights + 42, d->weights);
        std::copy(r->uKnots, r->uKnots + r->uNumKnots, d->uKnots);
        std::copy(r->vKnots, r->vKnots + r->vNumKnots, d->vKnots);
    };
    long rc = -1;
    ForEachAllocationFailure(
        [&] {
            restore();
            BSSurfaceMultEndKnots(&rc, s.s);
            if (rc != BSSUCC) {
                for (int i = 0; i < 3 * 42; ++i)
                    ASSERT_EQ(s.s->poles[i], ref.s->poles[i]);
                ASSERT_EQ(s.s->uNumPoles, 7);
                // Clamping would raise the first u knot from 0 to 3, the start of the domain, so a
                // 0 here shows the knots were left alone.
                ASSERT_EQ(s.s->uKnots[0], 0.0);
            }
        },
        [&](long, long before) {
            EXPECT_EQ(rc, BSNOMEMORY);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
}

}  // namespace
