/*
 * Checks the text form of a surface record by writing it with BSPrintSurface to a temporary stream
 * and reading it back with BSReadSurface. FillAwkward loads an OwnedSurface with values that are
 * hard to carry through decimal text, and ExpectSameRecord compares the result field by field and
 * bit by bit. Hand-written texts reach the reader through StreamOf, while Contents takes back what
 * the writer produced. The remaining tests pin the exact layout and feed in spoiled records, cut
 * or malformed text and failing allocations, where a refusal must give a null surface or write no
 * text. Streams are shared between writing and reading, so each is rewound before it is read.
 */
#include "heap_fixture.h"
#include "temp_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace {

using SurfaceText = HeapCheckedTest;

// Returns a stream positioned at the first byte of text, or null if none could be opened. The
// caller checks for null and closes it.
std::FILE* StreamOf(const std::string& text)
{
    std::FILE* f = draftcore_test::OpenTempStream();
    if (f) {
        std::fwrite(text.data(), 1, text.size(), f);
        // C requires a repositioning call between writing and reading on one stream; without it
        // the reader would also start at the end of the text.
        std::rewind(f);
    }
    return f;
}

// Reads from the start whatever the position was and leaves the stream at its end, so a caller
// that wants to read it again must rewind.
std::string Contents(std::FILE* f)
{
    std::rewind(f);
    std::string s;
    // An int, because a char could not tell EOF from a byte of value 255.
    int ch;
    while ((ch = std::fgetc(f)) != EOF)
        s.push_back(static_cast<char>(ch));
    return s;
}

// A surface of the library's heap, released at the end of the scope.
class OwnedSurface {
public:
    OwnedSurface(long uOrder, long vOrder, long nu, long nv, long rational)
    {
        long rc = -1;
        BSAllocSurface(uOrder, vOrder, nu, nv, rational, 0, &s_, &rc);
        // EXPECT rather than ASSERT, since ASSERT returns from the function and cannot be used in
        // a constructor. After a failure the object still exists, so get() can be null.
        EXPECT_EQ(rc, BSSUCC);
    }
    ~OwnedSurface()
    {
        long rc = 0;
        if (s_)
            BSFreeSurface(&rc, s_);
    }
    // Two copies would both free the same surface in their destructors.
    OwnedSurface(const OwnedSurface&) = delete;
    OwnedSurface& operator=(const OwnedSurface&) = delete;
    ZDLbsp_surface* get() const { return s_; }

private:
    ZDLbsp_surface* s_ = nullptr;
};

// Clamped knots with uneven interior spacing and values that need all 17 digits.
void FillKnots(double* k, long order, long numPoles, double first, double step)
{
    for (long i = 0; i < numPoles + order; ++i) {
        // Counts the knot steps from the start, clamped at both ends so that the first and last
        // order knots coincide. For order 4 and 6 poles the ten values are 0 0 0 0 1 2 3 3 3 3.
        const long interior = std::min(std::max(i - order + 1, 0L), numPoles - order + 1);
        // The squared term makes the spacing grow: the first gaps are 8/7, 10/7 and 12/7 of step.
        // The knots never decrease as long as step is positive.
        k[i] = first + interior * step + (interior * interior) * step / 7.0;
    }
}

// Fills a record that the writer must accept although its numbers are extreme. Knots are
// non-decreasing, weights start at 0.7 and grow, and all poles are finite.
void FillAwkward(ZDLbsp_surface* s)
{
    // Includes negative zero, the smallest subnormal, the negated smallest normal and a very large
    // value. The factor 1 + i below makes repeats of the ten differ, except for the zero, and
    // keeps 1e300 finite: the largest shape here has 153 coordinates.
    const double values[] = {1.0 / 3,  -0.0,  5e-324, 1e300, -2.2250738585072014e-308, 0.1, 123456789.123456789,
                             -7.0 / 9, 1e-17, 3.0};
    const long n = static_cast<long>(s->uNumPoles) * s->vNumPoles;
    for (long i = 0; i < 3 * n; ++i)
        s->poles[i] = values[i % 10] * (1 + i);
    FillKnots(s->uKnots, s->uOrder, s->uNumPoles, -1.0 / 7, 0.1234567890123);
    FillKnots(s->vKnots, s->vOrder, s->vNumPoles, 2.0 / 3, 1.0 / 9);
    if (s->rational)
        for (long i = 0; i < n; ++i)
            s->weights[i] = 0.7 + i / 3.0;
    // The paired u and v flags get opposite values, so a writer or reader that swapped a pair
    // would be caught. They do not describe the geometry filled in above.
    s->uPeriodic = 0;
    s->vPeriodic = 1;
    s->uNonUniform = 1;
    s->vNonUniform = 0;
    s->planar = 0;
    s->uClosed = 1;
    s->vClosed = 0;
    s->posOrient = 1;
}

// Here a is the record written and b the one read. The order, pole and knot counts are asserted
// first because the memcmp calls take their lengths from a; if b were smaller they would run past
// its arrays.
void ExpectSameRecord(const ZDLbsp_surface* a, const ZDLbsp_surface* b)
{
    ASSERT_EQ(a->uOrder, b->uOrder);
    ASSERT_EQ(a->vOrder, b->vOrder);
    ASSERT_EQ(a->uNumPoles, b->uNumPoles);
    ASSERT_EQ(a->vNumPoles, b->vNumPoles);
    ASSERT_EQ(a->uNumKnots, b->uNumKnots);
    ASSERT_EQ(a->vNumKnots, b->vNumKnots);
    EXPECT_EQ(a->rational, b->rational);
    EXPECT_EQ(a->uPeriodic, b->uPeriodic);
    EXPECT_EQ(a->vPeriodic, b->vPeriodic);
    EXPECT_EQ(a->uNonUniform, b->uNonUniform);
    EXPECT_EQ(a->vNonUniform, b->vNonUniform);
    EXPECT_EQ(a->planar, b->planar);
    EXPECT_EQ(a->uClosed, b->uClosed);
    EXPECT_EQ(a->vClosed, b->vClosed);
    EXPECT_EQ(a->posOrient, b->posOrient);
    EXPECT_EQ(b->numBoundaries, 0);
    EXPECT_EQ(b->boundaries, nullptr);
    const std::size_t n = static_cast<std::size_t>(a->uNumPoles) * a->vNumPoles;
    // Comparing bytes tells -0.0 from 0.0, which == would treat as equal.
    EXPECT_EQ(std::memcmp(a->poles, b->poles, 3 * sizeof(double) * n), 0) << "poles bit for bit, u fastest";
    EXPECT_EQ(std::memcmp(a->uKnots, b->uKnots, sizeof(double) * a->uNumKnots), 0) << "u knots bit for bit";
    EXPECT_EQ(std::memcmp(a->vKnots, b->vKnots, sizeof(double) * a->vNumKnots), 0) << "v knots bit for bit";
    if (a->rational)
        EXPECT_EQ(std::memcmp(a->weights, b->weights, sizeof(double) * n), 0) << "weights bit for bit";
    else
        EXPECT_EQ(b->weights, nullptr);
}

// nu and nv are pole counts; the knot counts follow as poles plus order.
struct Shape {
    long uOrder, vOrder, nu, nv, rational;
    const char* why;
};

// Rows with as many poles as the order have no interior knots, the others do: 7 poles of order 4
// give three. Unequal orders and counts expose mixed-up u and v.
const Shape kShapes[] = {
    {2, 2, 2, 2, 0, "bilinear patch"},
    {2, 2, 3, 2, 1, "rational bilinear strip"},
    {3, 2, 5, 3, 1, "rational quadratic by linear, as a cylinder is built"},
    {4, 3, 6, 4, 0, "bicubic by quadratic, interior knots"},
    {4, 4, 7, 5, 1, "rational bicubic, unequal counts"},
    {16, 2, 16, 2, 0, "the highest order along u"},
    {2, 16, 3, 17, 1, "the highest order along v, rational"},
};

TEST_F(SurfaceText, ReadsBackTheRecordForEveryOrderPlainAndRational)
{
    for (const Shape& k : kShapes) {
        SCOPED_TRACE(k.why);
        OwnedSurface s(k.uOrder, k.vOrder, k.nu, k.nv, k.rational);
        ASSERT_NE(s.get(), nullptr);
        FillAwkward(s.get());
        std::FILE* f = draftcore_test::OpenTempStream();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(BSPrintSurface(f, nullptr, s.get(), 0), 1);
        // Two records back to back, as the keyed sections hold them: each read stops at its end.
        ASSERT_EQ(BSPrintSurface(f, nullptr, s.get(), 0), 1);
        std::rewind(f);
        for (int record = 0; record < 2; ++record) {
            // A non-null start value that is never dereferenced, so the reader is seen to store
            // its own result.
            ZDLbsp_surface* back = reinterpret_cast<ZDLbsp_surface*>(0x10);
            long rc = -1;
            BSReadSurface(f, &back, &rc);
            ASSERT_EQ(rc, BSSUCC);
            ASSERT_NE(back, nullptr);
            ExpectSameRecord(s.get(), back);
            long freed = -1;
            BSFreeSurface(&freed, back);
            EXPECT_EQ(freed, BSSUCC);
        }
        ZDLbsp_surface* none = nullptr;
        long rc = -1;
        BSReadSurface(f, &none, &rc);
        EXPECT_EQ(rc, BSBADFORMAT) << "nothing after the second record";
        EXPECT_EQ(none, nullptr);
        std::fclose(f);
    }
}

// Fixes the text byte for byte, so a change to number formatting or field order fails here even if
// reading back still works.
TEST_F(SurfaceText, TheTextIsTheDocumentedLayout)
{
    OwnedSurface s(2, 2, 2, 2, 1);
    ZDLbsp_surface* r = s.get();
    // Poles are written as stored, without dividing by the weight: the fourth has weight 2 and
    // still appears as 4 2 0.5.
    const double poles[] = {0, 0, 0, 2, 0, 0, 0, 1, 0, 4, 2, 0.5};
    std::memcpy(r->poles, poles, sizeof poles);
    const double uk[] = {0, 0, 1, 1}, vk[] = {0, 0, 0.5, 0.5}, w[] = {1, 2, 1, 2};
    std::memcpy(r->uKnots, uk, sizeof uk);
    std::memcpy(r->vKnots, vk, sizeof vk);
    std::memcpy(r->weights, w, sizeof w);
    r->uNonUniform = 1;
    r->vNonUniform = 1;
    r->planar = 1;
    r->posOrient = 0;
    std::FILE* f = draftcore_test::OpenTempStream();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(BSPrintSurface(f, nullptr, r, 0), 1);
    EXPECT_EQ(Contents(f), "splinecore-surface 1\n"
                           "2 2 0 0 1 1 1 1 0 0 0\n"
                           "2 2 4 4\n"
                           "0 0 0\n2 0 0\n0 1 0\n4 2 0.5\n"
                           "0\n0\n1\n1\n"
                           "0\n0\n0.5\n0.5\n"
                           "1\n2\n1\n2\n"
                           "splinecore-end\n");
    std::fclose(f);
}

// Each case changes one thing in a record that is otherwise printable, so the refusal can be
// traced to that change.
TEST_F(SurfaceText, RefusesToPrintWhatCouldNotBeReadBack)
{
    struct Case {
        void (*spoil)(ZDLbsp_surface*);
        const char* why;
    };
    const Case cases[] = {
        {[](ZDLbsp_surface* s) { s->vKnots[3] = s->vKnots[0] - 1; }, "decreasing v knots"},
        {[](ZDLbsp_surface* s) { s->uNumKnots = 7; }, "a u knot count that is not poles + order"},
        {[](ZDLbsp_surface* s) { s->weights[1] = 0; }, "a zero weight"},
        {[](ZDLbsp_surface* s) { s->poles[4] = std::numeric_limits<double>::infinity(); }, "an infinite pole"},
        {[](ZDLbsp_surface* s) { s->vClosed = 2; }, "a flag that is not 0 or 1"},
        {[](ZDLbsp_surface* s) { s->posOrient = -1; }, "an orientation that is not 0 or 1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        OwnedSurface s(3, 2, 3, 2, 1);
        FillAwkward(s.get());
        k.spoil(s.get());
        std::FILE* f = draftcore_test::OpenTempStream();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(BSPrintSurface(f, nullptr, s.get(), 0), 0);
        EXPECT_EQ(Contents(f), "") << "nothing written for a refused record";
        std::fclose(f);
    }
    EXPECT_EQ(BSPrintSurface(nullptr, nullptr, nullptr, 0), 0);
}

TEST_F(SurfaceText, EveryTruncationIsRefusedAndLeavesNothing)
{
    OwnedSurface s(3, 2, 4, 3, 1);
    FillAwkward(s.get());
    std::FILE* f = draftcore_test::OpenTempStream();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(BSPrintSurface(f, nullptr, s.get(), 0), 1);
    const std::string text = Contents(f);
    // The loop stops at size - 2 for this reason. A cut inside a number can leave a shorter but
    // valid number, so refusal then depends on what is missing after it.
    std::fclose(f);
    // Cutting the closing word's final newline still leaves a whole record.
    for (std::size_t cut = 0; cut + 1 < text.size(); ++cut) {
        SCOPED_TRACE(::testing::Message() << "cut at byte " << cut);
        // Taken while s is alive, so the comparison below counts only what the reader left behind.
        const long before = BSHeapOutstanding();
        std::FILE* g = StreamOf(text.substr(0, cut));
        ASSERT_NE(g, nullptr);
        ZDLbsp_surface* back = reinterpret_cast<ZDLbsp_surface*>(0x10);
        long rc = -1;
        BSReadSurface(g, &back, &rc);
        std::fclose(g);
        EXPECT_EQ(rc, BSBADFORMAT);
        EXPECT_EQ(back, nullptr);
        EXPECT_EQ(BSHeapOutstanding(), before);
        // Keeps a failed expectation from leaking a surface or freeing the placeholder address.
        if (rc == BSSUCC && back != reinterpret_cast<ZDLbsp_surface*>(0x10) && back)
            BSFreeSurface(&rc, back);
    }
}

// Ends before the line of counts, so each case supplies its own. With the counts 2 2 4 4, kBody
// completes a plain bilinear patch.
const std::string kHead = "splinecore-surface 1\n2 2 0 0 1 1 0 0 0 0 0\n";
const std::string kBody = "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0\n0\n1\n1\n0\n0\n1\n1\nsplinecore-end\n";

TEST_F(SurfaceText, ReaderRefusesJunkAndHostileCounts)
{
    struct Case {
        std::string text;
        const char* why;
    };
    // Bad counts mostly still satisfy knots = poles + order, so that rule is not what rejects
    // them: -2 poles of order 2 pair with 0 knots. 46341 squared is 2147488281, just over the
    // signed 32-bit maximum of 2147483647, and 4294967298 is 2^32 + 2, which would become 2 if cut
    // to 32 bits.
    const Case cases[] = {
        {"", "empty input"},
        {"splinecore-curve 1\n2 0 1 0 0 0\n2 4\n0 0 0\n1 0 0\n0\n0\n1\n1\nsplinecore-end\n", "a curve, not a surface"},
        {"splinecore-surface 2\n2 2 0 0 1 1 0 0 0 0 0\n2 2 4 4\n" + kBody, "a version this reader does not know"},
        {"splinecore-surface 1\n1 2 0 0 1 1 0 0 0 0 0\n2 2 3 4\n" + kBody, "u order 1"},
        {"splinecore-surface 1\n2 17 0 0 1 1 0 0 0 0 0\n2 17 4 34\n", "v order above the bound"},
        {"splinecore-surface 1\n2 2 0 0 1 1 0 0 0 0 2\n2 2 4 4\n" + kBody, "an orientation that is not 0 or 1"},
        {kHead + "2 1 4 3\n" + kBody, "fewer v poles than the order"},
        {kHead + "-2 -2 0 0\n", "negative counts"},
        {kHead + "2 2 5 4\n" + kBody, "a u knot count that is not poles + order"},
        {kHead + "2 2 4 5\n" + kBody, "a v knot count that is not poles + order"},
        {kHead + "100000 100000 100002 100002\n0 0 0\n", "a pole count product past the bound"},
        {kHead + "46341 46341 46343 46343\n", "counts whose product overflows 32 bits"},
        {kHead + "4294967298 2 4294967300 4\n", "a count past 32 bits"},
        {kHead + "2 2 4 4\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0\n0\n1\n1\n0\n0\n0\n0\nsplinecore-end\n", "an empty v range"},
        {kHead + "2 2 4 4\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0\n0.5\n0.2\n1\n0\n0\n1\n1\nsplinecore-end\n",
         "decreasing u knots"},
        {kHead + "2 2 4 4\n0 0 0\n1 nan 0\n0 1 0\n1 1 0\n0\n0\n1\n1\n0\n0\n1\n1\nsplinecore-end\n", "not a number"},
        {"splinecore-surface 1\n2 2 0 0 1 1 1 0 0 0 0\n2 2 4 4\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0\n0\n1\n1\n0\n0\n1\n"
         "1\n1\n-1\n1\n1\nsplinecore-end\n",
         "a negative weight"},
        {kHead + "2 2 4 4\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0\n0\n1\n1\n0\n0\n1\n1\nsplinecore-stop\n",
         "a wrong closing word"},
        {kHead + "2 2 4 4\n" + std::string(300, '1') + " 0 0\n1 0 0\n0 1 0\n1 1 0\n0\n0\n1\n1\n0\n0\n1\n1\n",
         "an over-long token"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        std::FILE* f = StreamOf(k.text);
        ASSERT_NE(f, nullptr);
        ZDLbsp_surface* s = reinterpret_cast<ZDLbsp_surface*>(0x10);
        long rc = -1;
        BSReadSurface(f, &s, &rc);
        EXPECT_EQ(rc, BSBADFORMAT);
        EXPECT_EQ(s, nullptr);
        std::fclose(f);
    }
    // The good text the table spoils reads.
    std::FILE* f = StreamOf(kHead + "2 2 4 4\n" + kBody);
    ASSERT_NE(f, nullptr);
    ZDLbsp_surface* s = nullptr;
    long rc = -1;
    BSReadSurface(f, &s, &rc);
    EXPECT_EQ(rc, BSSUCC);
    if (s)
        BSFreeSurface(&rc, s);
    std::fclose(f);

    // Null arguments are reported as BSINARG, distinct from the BSBADFORMAT given for bad text.
    s = reinterpret_cast<ZDLbsp_surface*>(0x10);
    BSReadSurface(nullptr, &s, &rc);
    EXPECT_EQ(rc, BSINARG);
    f = StreamOf(kHead);
    BSReadSurface(f, nullptr, &rc);
    EXPECT_EQ(rc, BSINARG);
    std::fclose(f);
}

// Runs the reader under ForEachAllocationFailure for both kinds of record, since only a rational
// one carries weights.
TEST_F(SurfaceText, EveryAllocationFailureOfTheReaderLeavesNothing)
{
    for (long rational = 0; rational <= 1; ++rational) {
        SCOPED_TRACE(rational ? "rational" : "not rational");
        OwnedSurface s(4, 3, 5, 4, rational);
        FillAwkward(s.get());
        std::FILE* f = draftcore_test::OpenTempStream();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(BSPrintSurface(f, nullptr, s.get(), 0), 1);
        long failures = 0;
        long made = ForEachAllocationFailure(
            [&] {
                // The body runs repeatedly on one stream, and the previous run has moved its
                // position.
                std::rewind(f);
                ZDLbsp_surface* back = reinterpret_cast<ZDLbsp_surface*>(0x10);
                long rc = 0;
                BSReadSurface(f, &back, &rc);
                if (rc == BSSUCC) {
                    ExpectSameRecord(s.get(), back);
                    BSFreeSurface(&rc, back);
                } else {
                    EXPECT_EQ(rc, BSNOMEMORY);
                    EXPECT_EQ(back, nullptr);
                    ++failures;
                }
            },
            [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
        EXPECT_GE(made, 2) << "at least the scratch of the numbers and the record";
        // Every counted failure must have surfaced as BSNOMEMORY; one hidden behind a successful
        // read would leave failures short.
        EXPECT_EQ(failures, made);
        std::fclose(f);
    }
}

}  // namespace
