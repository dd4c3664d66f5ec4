// Allocation failure at every k for the surface calls that take scratch memory: the caller's
// status, the destination untouched where the call says so, nothing leaked.
#include "heap_fixture.h"
#include "surface_test_support.h"

#include <functional>

using namespace surftest;

namespace {

class SurfaceAllocationTest : public HeapCheckedTest {};

TEST_F(SurfaceAllocationTest, EveryFailureIsReported)
{
    std::vector<P3> wave;
    for (int i = 0; i < 300; ++i)
        wave.push_back(P3{0.01 * i, std::sin(0.1 * i), 0});
    Curve a = Spline(4, wave);  // long enough for its work curves to leave the stack
    Curve b = Arc(P3{2, 0, 2}, P3{-2, 0, 0}, P3{0, 2, 0}, 0, kPi);
    ZDLbsp_surface* ruled = nullptr;
    long rc = 0;
    // The ruled surface has to hold both curves at a common order and on merged knots, so the room
    // is well above the 300 poles of the longer curve. It is rational because the arc is.
    BSAllocSurface(4, 2, 700, 2, 1, 0, &ruled, &rc);
    // Owns the surface until the test ends; the cases below use the raw pointer.
    Surface ruledOwner(ruled);
    // 700 poles in u make this surface long as well, so that its edge test needs heap memory.
    Surface big = Random(81, 4, 4, 700, 5, true);
    struct Case {
        const char* why;
        std::function<long()> call;
    };
    const Case cases[] = {
        {"ruled surface between curves of unequal order and knots",
         [&] {
             long r = -1;
             BSRuledSurface(&r, a.c, b.c, ruled);
             return r;
         }},
        {"collapsed edges of a long surface",
         [&] {
             long r = -1;
             int16_t f[4];
             BSSurfaceDegenerateEdges(big.s, &f[0], &f[1], &f[2], &f[3], &r);
             return r;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each call must first succeed undisturbed, so that a later error can only come from the
        // forced failure.
        ASSERT_EQ(c.call(), BSSUCC);
        // The status goes into the outer variable because the check after each failure reads it
        // from there.
        const long calls = ForEachAllocationFailure([&] { rc = c.call(); },
                                                    [&](long, long before) {
                                                        EXPECT_EQ(rc, BSNOMEMORY);
                                                        EXPECT_EQ(BSHeapOutstanding(), before);
                                                    });
        // With no allocation at all the check would never have run, and the case would pass
        // without testing anything.
        EXPECT_GT(calls, 0);
    }
}

TEST_F(SurfaceAllocationTest, ConstructionAndEdgeTestsAllocateNothing)
{
    Curve l = Spline(3, {{1, 0, 0}, {2, 0, 1}, {1, 0, 2}});
    ZDLbsp_surface* s = nullptr;
    long rc = 0;
    // The profile takes 3 poles in u and the full circle takes 7 in v.
    BSAllocSurface(3, 3, 3, 7, 1, 0, &s, &rc);
    Surface owner(s);
    const double a0[3] = {0, 0, 0}, a1[3] = {0, 0, 1};
    // The balance is taken after the setup, so it counts the curve and the surface as already
    // present.
    const long before = BSHeapOutstanding();
    // From here the very first allocation would fail, so any call that asks for memory gives
    // itself away.
    BSHeapFailAt(1);
    BSRevolvedSurface(&rc, a0, a1, l.c, 1, 0, 0, s);
    EXPECT_EQ(rc, BSSUCC);
    int16_t seam = -1;
    // The third argument selects v, the direction of the turn, and 0 means that the surface closes
    // there smoothly.
    BSSurfaceSeamTest(&rc, s, 1, 0, &seam);
    EXPECT_EQ(rc, BSSUCC);
    EXPECT_EQ(seam, 0);
    BSSurfaceSetClosure(s, &rc);
    EXPECT_EQ(rc, BSSUCC);
    double out[18];
    BSSurfaceEval(s, 0.5, 0.5, 2, out, &rc);
    EXPECT_EQ(rc, BSSUCC);
    // The armed failure is still waiting, which proves more than the success codes: a call that
    // survived a failed allocation would have used it up.
    EXPECT_EQ(BSHeapFailPending(), 1) << "none of these took memory";
    BSHeapFailAt(0);
    EXPECT_EQ(BSHeapOutstanding(), before);
}

}  // namespace
