/*
 * Checks the curve and surface records that the library allocates, copies and frees. The field
 * offsets come first, then creation, since the later tests rely on a fresh record having the
 * counts its shape implies. Refusals and forced allocation failures follow, where a null pointer
 * and an unchanged heap balance matter as much as the status. The copy tests separate the counts a
 * record states from the room it was allocated with, and the last test shows that a header built
 * by the caller has only its counts to go by.
 */
#include "heap_fixture.h"

#include <cstddef>

namespace {

using Records = HeapCheckedTest;

TEST(RecordLayout, FieldsSitWhereTheInterchangeLayoutPutsThem)
{
    // The 32-bit offsets, derived for the pointer width of this build.
    const std::size_t p = sizeof(void*);
    // Rounds an offset up to a multiple of a: align(12, 8) is 19 / 8 * 8 = 16, while align(12, 4)
    // stays 12.
    auto align = [](std::size_t off, std::size_t a) { return (off + a - 1) / a * a; };
    std::size_t poles = align(12, p);
    EXPECT_EQ(offsetof(ZDLbsp_curve, numPoles), 8u);
    EXPECT_EQ(offsetof(ZDLbsp_curve, poles), poles);
    EXPECT_EQ(offsetof(ZDLbsp_curve, numKnots), poles + p);
    // The knot count takes 4 bytes after the pole pointer, so with 8-byte pointers the knots go
    // from 28 up to 32; with 4-byte pointers they sit at 20 without padding.
    std::size_t knots = align(poles + p + 4, p);
    EXPECT_EQ(offsetof(ZDLbsp_curve, knots), knots);
    EXPECT_EQ(offsetof(ZDLbsp_curve, rational), knots + p);
    // These literal offsets hold for 4-byte pointers only; the wider build is covered by the
    // derived offsets above and the unconditional checks below.
    if (p == 4) {
        EXPECT_EQ(offsetof(ZDLbsp_curve, weights), 28u);
        EXPECT_EQ(offsetof(ZDLbsp_curve, planar), 32u);
        EXPECT_EQ(offsetof(ZDLbsp_curve, closed), 34u);
        EXPECT_EQ(offsetof(ZDLbsp_curve, numBoundaries), 36u);
        EXPECT_EQ(offsetof(ZDLbsp_curve, boundaries), 40u);
        EXPECT_EQ(sizeof(ZDLbsp_curve), 44u);
        EXPECT_EQ(offsetof(ZDLbsp_surface, poles), 20u);
        EXPECT_EQ(offsetof(ZDLbsp_surface, weights), 44u);
        EXPECT_EQ(offsetof(ZDLbsp_surface, numBoundaries), 58u);
        EXPECT_EQ(sizeof(ZDLbsp_surface), 64u);
    }
    // Both counts lie ahead of the first pointer, so their offsets are the same at either pointer
    // width.
    EXPECT_EQ(offsetof(ZDLbsp_surface, uNumPoles), 12u);
    EXPECT_EQ(offsetof(ZDLbsp_surface, vNumPoles), 16u);
    EXPECT_EQ(offsetof(ZDLellipse, origin), 16u);
    EXPECT_EQ(offsetof(ZDLellipse, rotation), 40u);
    EXPECT_EQ(offsetof(ZDLarc, startAngle), 168u);
    EXPECT_EQ(offsetof(ZDLarc, sweepAngle), 176u);
}

TEST_F(Records, AllocatedCurveHasItsShapeAndFreesWhole)
{
    ZDLbsp_curve* c = nullptr;
    // An odd starting value makes sure that success was written by the call and not left over.
    long rc = -99;
    BSAllocCurve(3, 9, 1, 0, &c, &rc);
    ASSERT_EQ(rc, BSSUCC);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->order, 3);
    EXPECT_EQ(c->numPoles, 9);
    // The knot count is poles plus order: 9 + 3 = 12.
    EXPECT_EQ(c->numKnots, 12);
    EXPECT_EQ(c->rational, 1);
    ASSERT_NE(c->weights, nullptr);
    // Unit weights and zero poles are part of the contract of a fresh record; 9 poles of three
    // coordinates give the 27 values checked next.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(c->weights[i], 1.0);
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(c->poles[i], 0.0);
    EXPECT_EQ(c->boundaries, nullptr);
    BSfreecv(&rc, c);
    EXPECT_EQ(rc, BSSUCC);

    // The same pointer is reused after the free, and a plain curve must come back with a null
    // weight array, which is how callers tell that there is no room for weights.
    BSAllocCurve(2, 2, 0, 0, &c, &rc);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(c->weights, nullptr);
    BSfreecv(&rc, c);
}

struct AllocCase {
    long order, numPoles, rational, numBoundaries;
    const char* why;
};
// GoogleTest finds this overload by argument lookup and prints the reason for a failing row
// instead of the raw bytes of the struct.
void PrintTo(const AllocCase& c, std::ostream* os)
{
    *os << c.why;
}

class RefusedShapes : public HeapCheckedTest, public ::testing::WithParamInterface<AllocCase> {};

TEST_P(RefusedShapes, GiveInvalidArgumentAndNoRecord)
{
    const AllocCase& k = GetParam();
    // The pointer starts as a non-null value that is never dereferenced, so the null check passes
    // only if the refusal itself clears it.
    ZDLbsp_curve* c = reinterpret_cast<ZDLbsp_curve*>(0x1);
    long rc = 0;
    BSAllocCurve(k.order, k.numPoles, k.rational, k.numBoundaries, &c, &rc);
    EXPECT_EQ(rc, BSINARG);
    EXPECT_EQ(c, nullptr);
}

// The row with order 70000 has 70001 poles so that the pole count is not the reason for refusal.
// Cut to 16 bits that order would read as 4464, so the check has to see the full long value.
INSTANTIATE_TEST_SUITE_P(Curves, RefusedShapes,
                         ::testing::Values(AllocCase{1, 4, 0, 0, "order 1 has no curve"},
                                           AllocCase{BS_MAX_ORDER + 1, 40, 0, 0, "order above the bound"},
                                           AllocCase{4, 3, 0, 0, "fewer poles than the order"},
                                           AllocCase{2, -5, 0, 0, "negative pole count"},
                                           AllocCase{2, BS_MAX_POLES + 1, 1, 0, "pole count that would overflow"},
                                           AllocCase{3, 9, 1, -1, "negative boundary count"},
                                           AllocCase{70000, 70001, 0, 0, "order beyond 16 bits"}));

TEST_F(Records, EveryAllocationFailureLeavesNoRecordAndNoLeak)
{
    for (long rational = 0; rational <= 1; ++rational) {
        long made = ForEachAllocationFailure(
            [&] {
                ZDLbsp_curve* c = nullptr;
                long rc = 0;
                BSAllocCurve(4, 7, rational, 0, &c, &rc);
                // A run that gets its record must give it back, or the heap balance would be off
                // for a reason unrelated to the failure under test.
                if (rc == BSSUCC)
                    BSfreecv(&rc, c);
            },
            [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
        // Weights cost one allocation more than a plain curve needs, so a change in how a record
        // is laid out in blocks shows up here.
        EXPECT_EQ(made, rational ? 4 : 3);
    }
    long made = ForEachAllocationFailure(
        [&] {
            ZDLbsp_surface* s = nullptr;
            long rc = 0;
            BSAllocSurface(3, 2, 5, 2, 1, 0, &s, &rc);
            if (rc == BSSUCC)
                BSFreeSurface(&rc, s);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
    // A rational surface takes one more than a rational curve, as it has two knot vectors.
    EXPECT_EQ(made, 5);
}

TEST_F(Records, FailedAllocationReportsNoMemory)
{
    ZDLbsp_curve* c = nullptr;
    long rc = 0;
    // The second allocation fails, so the call has already obtained a block when it has to give up
    // and must still return null.
    BSHeapFailAt(2);
    BSAllocCurve(3, 5, 0, 0, &c, &rc);
    EXPECT_EQ(rc, BSNOMEMORY);
    EXPECT_EQ(c, nullptr);
}

TEST_F(Records, SurfaceHasKnotVectorsOfBothDirections)
{
    ZDLbsp_surface* s = nullptr;
    long rc = 0;
    BSAllocSurface(4, 2, 6, 3, 0, 0, &s, &rc);
    ASSERT_EQ(rc, BSSUCC);
    // Each direction adds its own order to its own pole count: 6 + 4 = 10 in u and 3 + 2 = 5 in v.
    EXPECT_EQ(s->uNumKnots, 10);
    EXPECT_EQ(s->vNumKnots, 5);
    EXPECT_EQ(s->weights, nullptr);
    BSFreeSurface(&rc, s);
    EXPECT_EQ(rc, BSSUCC);
    // The bound applies to the product of the two counts, 3000 * 3000. The pointer still holds the
    // surface freed above, so the refusal has to reset it.
    BSAllocSurface(2, 2, 3000, 3000, 0, 0, &s, &rc);
    EXPECT_EQ(rc, BSINARG) << "9e6 poles exceed the bound";
    EXPECT_EQ(s, nullptr);
}

TEST_F(Records, FreeingRefusesWhatIsNotARecord)
{
    long rc = -1;
    // Freeing null counts as success, so cleanup code needs no test of its own.
    BSfreecv(&rc, nullptr);
    EXPECT_EQ(rc, BSSUCC);
    // The block is larger than a curve header, so inspecting it as one stays within its bounds.
    // The refused call must leave it allocated, because it is released separately below.
    void* block = BSAllocMemory(sizeof(ZDLbsp_curve) + 64);
    BSfreecv(&rc, static_cast<ZDLbsp_curve*>(block));
    EXPECT_EQ(rc, BSINARG) << "a plain heap block is not a curve record";
    BSFreeMemory(block);
    ZDLbsp_surface* s = nullptr;
    BSAllocSurface(2, 2, 2, 2, 0, 0, &s, &rc);
    // A surface record is not accepted as a curve either, and the successful BSFreeSurface
    // afterwards shows that the refusal left it intact.
    BSfreecv(&rc, reinterpret_cast<ZDLbsp_curve*>(s));
    EXPECT_EQ(rc, BSINARG);
    BSFreeSurface(&rc, s);
    EXPECT_EQ(rc, BSSUCC);
}

TEST_F(Records, CopyFillsTheDestinationOrRefusesWhenItIsTooSmall)
{
    ZDLbsp_curve *src = nullptr, *dst = nullptr, *small = nullptr;
    long rc = 0;
    BSAllocCurve(3, 4, 1, 0, &src, &rc);
    for (int i = 0; i < 12; ++i)
        src->poles[i] = 0.5 * i;
    // Gives the clamped vector 0, 0, 0, 0.5, 1, 1, 1, which are the 4 + 3 knots of this curve.
    for (int i = 0; i < 7; ++i)
        src->knots[i] = i < 3 ? 0 : i > 3 ? 1 : 0.5;
    for (int i = 0; i < 4; ++i)
        src->weights[i] = 1 + i;
    src->closed = 1;
    // The destination has room for 6 poles and receives 4, so its counts must shrink to those of
    // the source.
    BSAllocCurve(3, 6, 1, 0, &dst, &rc);
    BSCopyCurve(&rc, src, dst);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(dst->numPoles, 4);
    EXPECT_EQ(dst->numKnots, 7);
    EXPECT_EQ(dst->closed, 1);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(dst->poles[i], src->poles[i]);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(dst->knots[i], src->knots[i]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dst->weights[i], src->weights[i]);
    // The record keeps the room it was allocated with: a later, longer copy still fits.
    ZDLbsp_curve* longer = nullptr;
    BSAllocCurve(3, 6, 1, 0, &longer, &rc);
    // The destination now states 4 poles but takes 6, so the room cannot be read from the current
    // count.
    BSCopyCurve(&rc, longer, dst);
    EXPECT_EQ(rc, BSSUCC);
    BSAllocCurve(3, 3, 1, 0, &small, &rc);
    BSCopyCurve(&rc, src, small);
    EXPECT_EQ(rc, BSNOROOM);
    EXPECT_EQ(small->numPoles, 3) << "a refused copy writes nothing";
    ZDLbsp_curve* plain = nullptr;
    BSAllocCurve(3, 4, 0, 0, &plain, &rc);
    // There are enough poles here, 4 for 4, so the missing weight array is the sole reason for the
    // refusal.
    BSCopyCurve(&rc, src, plain);
    EXPECT_EQ(rc, BSNOROOM) << "weights of a rational source need somewhere to go";
    BSCopyCurve(&rc, nullptr, plain);
    EXPECT_EQ(rc, BSINARG);
    for (ZDLbsp_curve* c : {src, dst, small, plain, longer})
        BSfreecv(&rc, c);
}

TEST(CopyBytes, CopiesOverlappingRangesAndIgnoresBadArguments)
{
    char buf[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    // Four bytes move from the start to offset 2 within the same buffer. A plain forward loop
    // would reread bytes it had just written and give abababgh.
    BSCopyBytes(4, buf, buf + 2);
    EXPECT_EQ(std::string(buf, 8), "ababcdgh");
    // A negative count and a null source are both ignored, so the buffer must still hold the
    // result of the first copy.
    BSCopyBytes(-3, buf, buf + 1);
    BSCopyBytes(3, nullptr, buf);
    EXPECT_EQ(std::string(buf, 8), "ababcdgh");
}

}  // namespace

namespace {

TEST_F(Records, CallerBuiltRecordsOnTheStackGiveTheirRoomByTheirCounts)
{
    // Arrays carved from the caller's own buffer: their room is what the header says, and the
    // library never reads outside them to find out.
    double buffer[3 * 5 + 5 + 5 + 3];
    // Value initialisation leaves the fields not set below at zero or null.
    ZDLbsp_curve local{};
    local.order = 3;
    local.numPoles = 5;
    local.numKnots = 8;
    // The 28 doubles are used up exactly: 15 pole coordinates, 5 weights from index 15 and 8 knots
    // from index 20.
    local.poles = buffer;
    local.weights = buffer + 15;
    local.knots = buffer + 20;
    local.rational = 1;
    ZDLbsp_curve* src = nullptr;
    long rc = -1;
    BSAllocCurve(3, 4, 1, 0, &src, &rc);
    for (int i = 0; i < 7; ++i)
        src->knots[i] = i < 3 ? 0 : i > 3 ? 1 : 0.5;
    BSCopyCurve(&rc, src, &local);
    EXPECT_EQ(rc, BSSUCC);
    EXPECT_EQ(local.numPoles, 4);
    ZDLbsp_curve* bigger = nullptr;
    BSAllocCurve(3, 6, 1, 0, &bigger, &rc);
    // The copy above lowered the counts to 4 and 7. For a header like this the counts are the
    // room, so they are put back to the real size of the buffer before 6 poles are offered to it.
    local.numPoles = 5;
    local.numKnots = 8;
    BSCopyCurve(&rc, bigger, &local);
    EXPECT_EQ(rc, BSNOROOM);
    BSfreecv(&rc, &local);
    EXPECT_EQ(rc, BSINARG) << "a header on the caller's stack is not the library's to free";
    BSfreecv(&rc, src);
    BSfreecv(&rc, bigger);
}

}  // namespace
