// Every allocation of the allocating functions made to fail in turn: the caller sees status 6
// (or the library's failure as 1), no block leaks, and the cleanup each function promises holds.
#include "planar_test_support.h"

#include <vector>

#include "heap_fixture.h"

using namespace planekit_test;

namespace {

// The tests hand ForEachAllocationFailure an action and a check. The check gets the number k of
// the allocation that failed, with 1 as the first, and the heap's outstanding count from before.
// The returned number is compared with the allocations the action makes, so an extra or a saved
// allocation in the library shows up here. An action has to free what it obtained, as it is run
// again and again.
class AllocationFailure : public HeapCheckedTest {};

// Makes (0, 0), (1, 1), (2, 0), (3, 1) and so on: neighbours never coincide and no three in a row
// are collinear. With n = 0 the result is empty.
std::vector<tagGPosition2d> Zigzag(unsigned n)
{
    std::vector<tagGPosition2d> pts;
    for (unsigned i = 0; i < n; ++i)
        pts.push_back(P(i, i % 2));
    return pts;
}

// Frees the three arrays but not the record that holds them, which stays with the caller. The
// pointers are cleared so that a record used for the next run does not hold freed blocks.
void FreeBsp(GBspCurve2d& b)
{
    ZKFree(b.pPoles);
    ZKFree(b.pWeights);
    ZKFree(b.pKnots);
    b.pPoles = nullptr;
    b.pWeights = nullptr;
    b.pKnots = nullptr;
}

}  // namespace

TEST_F(AllocationFailure, LineStringAllocLeavesNothing)
{
    GLineString2d* ls = nullptr;
    long status = 0;
    const long made = ForEachAllocationFailure(
        [&] {
            ZKLineStringAlloc2d(&ls, 4, &status);
            // Only a successful call leaves something to free; after a failure the check expects a
            // null pointer.
            if (status == ZK_OK)
                ZKLineStringFree2d(ls, &status);
        },
        [&](long, long before) {
            EXPECT_EQ(status, ZK_NO_MEMORY);
            EXPECT_EQ(ls, nullptr);
            // When the second allocation fails the first block already exists, so an unchanged
            // count means that the function gave it back itself.
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    EXPECT_EQ(made, 2);
}

TEST_F(AllocationFailure, LineStringFromPointsOnBothSidesOfTheScopeBuffer)
{
    // 50 points is the last size that needs one allocation, and 51 the first that needs two.
    for (unsigned n : {50u, 51u}) {
        const std::vector<tagGPosition2d> pts = Zigzag(n);
        long status = 0;
        bool arrayKept = false;
        std::uint32_t countKept = 0;
        const long made = ForEachAllocationFailure(
            [&] {
                GLineString2d ls{};
                ZKLineStringByNumPtsPts2d(&ls, n, pts.data(), &status);
                // The line string is local to the action and gone when the check runs, so what the
                // check needs is copied out before the points are freed.
                arrayKept = ls.pPoints != nullptr;
                countKept = ls.numPoints;
                // The free gets a status of its own, or it would overwrite the one that the check
                // is about to read.
                long freed = 0;
                ZKLineStringFreePoints2d(&ls, &freed);
            },
            [&](long k, long before) {
                EXPECT_EQ(status, ZK_NO_MEMORY);
                // The first allocation is the point array itself. With 51 points the second is the
                // scratch, and for that failure only the status and the heap count are checked.
                if (k == 1) {
                    EXPECT_FALSE(arrayKept) << "a failed array leaves no array";
                    EXPECT_EQ(countKept, 0u) << "and a count of 0";
                }
                EXPECT_EQ(BSHeapOutstanding(), before);
            });
        EXPECT_EQ(made, n <= 50 ? 1 : 2) << n << ": the scope scratch takes the heap beyond 50 points";
    }
}

TEST_F(AllocationFailure, ScratchBeyondTheLocalBuffers)
{
    struct Case {
        unsigned n;
        long allocations;
        const char* why;
    } cases[] = {{100, 0, "reverse in the local buffer"}, {101, 1, "reverse beyond it"}};
    // With 100 points nothing is allocated, so no failure is reported and the number made is 0.
    // Source and target are the same line string. It borrows the vector's storage, so the action
    // has nothing to free.
    for (const Case& c : cases) {
        std::vector<tagGPosition2d> pts = Zigzag(c.n);
        GLineString2d ls{pts.data(), c.n, FORM_OPEN, PLANAR};
        long status = 0;
        const long made = ForEachAllocationFailure([&] { ZKLineStringReverse2d(&ls, &ls, &status); },
                                                   [&](long, long before) {
                                                       EXPECT_EQ(status, ZK_NO_MEMORY) << c.why;
                                                       EXPECT_EQ(BSHeapOutstanding(), before) << c.why;
                                                   });
        EXPECT_EQ(made, c.allocations) << c.why;
    }
}

TEST_F(AllocationFailure, ConversionsReleaseEverything)
{
    const GArc2d ellipticArc{P(0, 0), V(3, 0), 0.5, 1, 0.2, 2.0};
    GBspCurve2d bsp{};
    long status = 0;
    const long made = ForEachAllocationFailure(
        [&] {
            ZKGArc2dToGBspCurve2d(&ellipticArc, &bsp, &status);
            FreeBsp(bsp);
        },
        [&](long, long before) {
            EXPECT_NE(status, ZK_OK);
            // The failed allocation can belong to the curve library or to the conversion's own
            // blocks, and the two are reported differently, so either status is accepted.
            EXPECT_TRUE(status == ZK_LIBRARY_ERROR || status == ZK_NO_MEMORY) << status;
            EXPECT_EQ(BSHeapOutstanding(), before) << "a failed conversion hands back nothing to free";
            EXPECT_EQ(bsp.pPoles, nullptr);
            EXPECT_EQ(bsp.pWeights, nullptr);
            EXPECT_EQ(bsp.pKnots, nullptr);
        });
    // Only a lower bound, as the number includes allocations made inside the curve library.
    EXPECT_GE(made, 4);

    double length = 0;
    // The length is a plain number, so the action has no block to release and the heap must be
    // level after each failure.
    ForEachAllocationFailure([&] { ZKArcGetLength2d(&ellipticArc, &length, &status); },
                             [&](long, long before) {
                                 EXPECT_EQ(status, ZK_LIBRARY_ERROR);
                                 EXPECT_EQ(BSHeapOutstanding(), before);
                             });

    // One point more than the 100 that fit a local buffer, so the conversion needs a scratch block
    // from the heap before it reaches the library.
    std::vector<tagGPosition2d> pts = Zigzag(101);
    GLineString2d ls{pts.data(), 101, FORM_OPEN, PLANAR};
    ZDLbsp_curve* curve = nullptr;
    ForEachAllocationFailure(
        [&] {
            ZKGLineString2dToZDLbsp_curve(&ls, &curve, &status);
            // Freeing uses its own return code to keep the conversion's status for the check, and
            // the pointer is cleared so that the next run does not start with a freed curve.
            long rc = 0;
            BSfreecv(&rc, curve);
            curve = nullptr;
        },
        [&](long k, long before) {
            EXPECT_EQ(status, k == 1 ? 6 : 1) << "the scratch block first, then the library record";
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
}

TEST_F(AllocationFailure, TypedOutputKeepsItsBlock)
{
    const GArc2d arc{P(0, 0), V(1, 0), 1.0, 1, 0.0, 1.0};
    ZDLbsp_curve* curve = nullptr;
    long status = kDirty;
    // The source curve is made once, outside the loop, so that its own allocations are neither
    // failed nor counted.
    ZKGArc2dToZDLbsp_curve(&arc, &curve, &status);
    ASSERT_EQ(status, ZK_OK);
    GTypedCurve2d tc{nullptr, 0};
    bool block = false;
    const void* poles = nullptr;
    const void* knots = nullptr;
    ForEachAllocationFailure(
        [&] {
            // Cleared for each run, so that block tells whether this run, not an earlier one,
            // produced a record.
            tc = GTypedCurve2d{nullptr, 0};
            ZKZDLbsp_curveToGTypedCurve2d(curve, GEOM_BSPCURVE2D, &tc, &status);
            block = tc.pRecord != nullptr;
            poles = knots = nullptr;
            if (block) {
                GBspCurve2d* b = static_cast<GBspCurve2d*>(tc.pRecord);
                // Noted before FreeBsp clears them, since the check needs to see what the
                // conversion left behind. Afterwards they are compared with null only and never
                // followed.
                poles = b->pPoles;
                knots = b->pKnots;
                FreeBsp(*b);
            }
            // The record block belongs to the caller even when the conversion failed later on, so
            // it is freed in those runs too.
            ZKFree(tc.pRecord);
        },
        [&](long k, long before) {
            EXPECT_EQ(status, ZK_NO_MEMORY);
            // The first allocation is the record block. From the second on the block exists and is
            // handed over, although the call reports a failure.
            EXPECT_EQ(block, k != 1);
            if (k != 1) {
                EXPECT_EQ(tc.type, GEOM_BSPCURVE2D) << "the block keeps its type";
            }
            EXPECT_EQ(poles, nullptr) << "no half-built arrays in the block";
            EXPECT_EQ(knots, nullptr);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    long rc = 0;
    BSfreecv(&rc, curve);
}

TEST_F(AllocationFailure, ComplexStringOfManyMembers)
{
    std::vector<GLine2d> lines;
    // Unit segments laid end to end: member i runs from (i, 0) to (i + 1, 0), so each begins where
    // the one before it ends.
    for (int i = 0; i < 101; ++i)
        lines.push_back(GLine2d{P(i, 0), U(1, 0), 0.0, 1.0});
    std::vector<GTypedCurve2d> members;
    // The members hold pointers into the vector of lines, so all lines must be in place first; a
    // later push_back could move them and leave the pointers dangling.
    for (GLine2d& l : lines)
        members.push_back(GTypedCurve2d{&l, GEOM_LINE2D});
    GComplexString2d cs{members.data(), 101, 0, 0};
    ZDLbsp_curve* curve = nullptr;
    long status = 0;
    const long made = ForEachAllocationFailure(
        [&] {
            ZKGComplexString2dToZDLbsp_curve(&cs, &curve, &status);
            long rc = 0;
            BSfreecv(&rc, curve);
            curve = nullptr;
        },
        [&](long k, long before) {
            // The scratch for the members is the first allocation and fails with 6; failures after
            // it come from the library and are reported as 1.
            EXPECT_EQ(status, k == 1 ? 6 : 1);
            long rc = 0;
            BSfreecv(&rc, curve);
            curve = nullptr;
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    // There are 101 members, so the count has to exceed one allocation for each.
    EXPECT_GT(made, 101);
}

TEST_F(AllocationFailure, SolverScratchOfSixVariables)
{
    std::vector<double> lower(6, 0.0), upper(6, 10.0), start(6, 1.0), solution(6, 0.0);
    std::vector<std::int16_t> periodic(6, 0);
    QnwtParams p{};
    // Builds the parameters anew before each run, so nothing that a failed run left in them
    // reaches the next one. The arrays belong to the vectors above, which must outlive the calls.
    const auto reset = [&] {
        p = QnwtParams{};
        p.lower = lower.data();
        p.upper = upper.data();
        p.funcTol = 1e-10;
        p.stepTol = 1e-10;
        p.numVars = 6;
        p.maxIter = 25;
        p.periodic = periodic.data();
        p.start = start.data();
        p.solution = solution.data();
    };
    // Six independent equations x * x = 2. The root, about 1.414, lies inside the bounds 0 to 10
    // and close to the start at 1. The lambda captures nothing, which is what lets it convert to a
    // plain function pointer.
    QnwtFunction* f = [](const double* x, double* out, QnwtParams* params, long* status) {
        for (int i = 0; i < params->numVars; ++i)
            out[i] = x[i] * x[i] - 2.0;
        *status = ZK_OK;
    };
    long status = 0;
    const long made = ForEachAllocationFailure(
        [&] {
            reset();
            ZKqnwt2(&p, f, &status);
        },
        [&](long, long before) {
            EXPECT_EQ(status, ZK_NO_MEMORY);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    // With six variables the solver takes its scratch from the heap in five blocks. The solution
    // goes into the caller's vector, so the action frees nothing.
    EXPECT_EQ(made, 5);
}
