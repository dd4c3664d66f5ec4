/*
 * Exercises the text form of a curve: BSprintbspc writes a record to a temporary stream and
 * BSReadCurve builds a new one from it. Round trips compare the two records byte for byte, while
 * hand-made and mutated texts check that a refused read hands over nothing. Writer and reader
 * share the one position of a stream, so a test rewinds between printing and reading. A record
 * read back belongs to the test, which releases it through Owned or BSfreecv.
 */
#include "conic_test_support.h"
#include "heap_fixture.h"
#include "temp_stream.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace conictest;
using CurveText = HeapCheckedTest;

// A temporary stream holding `text`, positioned at its start.
std::FILE* StreamOf(const std::string& text)
{
    std::FILE* f = draftcore_test::OpenTempStream();
    // A stream that could not be opened is returned as null for the caller to assert on. Otherwise
    // the caller closes it.
    if (f) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::rewind(f);
    }
    return f;
}

std::string Contents(std::FILE* f)
{
    // The rewind also meets the C rule that a stream must be repositioned between writing and
    // reading. The position is left at the end, so a caller that reads the stream again has to
    // rewind first.
    std::rewind(f);
    std::string s;
    // An int keeps EOF apart from a byte of value 0xFF.
    int ch;
    while ((ch = std::fgetc(f)) != EOF)
        s.push_back(static_cast<char>(ch));
    return s;
}

void ExpectSameRecord(const ZDLbsp_curve* a, const ZDLbsp_curve* b)
{
    // The counts are asserted first because they size the memcmp calls below; comparing arrays of
    // different lengths would read past the shorter one. A failure here leaves only this helper,
    // not the calling test.
    ASSERT_EQ(a->order, b->order);
    ASSERT_EQ(a->numPoles, b->numPoles);
    ASSERT_EQ(a->numKnots, b->numKnots);
    EXPECT_EQ(a->rational, b->rational);
    EXPECT_EQ(a->periodic, b->periodic);
    EXPECT_EQ(a->nonUniform, b->nonUniform);
    EXPECT_EQ(a->planar, b->planar);
    EXPECT_EQ(a->closed, b->closed);
    // Bytes are compared rather than values because -0.0 == 0.0 holds, so a lost sign of zero
    // would pass an ordinary comparison.
    EXPECT_EQ(std::memcmp(a->poles, b->poles, 3 * sizeof(double) * a->numPoles), 0) << "poles bit for bit";
    EXPECT_EQ(std::memcmp(a->knots, b->knots, sizeof(double) * a->numKnots), 0) << "knots bit for bit";
    if (a->rational)
        EXPECT_EQ(std::memcmp(a->weights, b->weights, sizeof(double) * a->numPoles), 0);
    else
        EXPECT_EQ(b->weights, nullptr);
}

// A rational cubic whose values need all 17 digits, or none, or sit at the ends of the range.
void FillAwkward(ZDLbsp_curve* c)
{
    const double values[] = {1.0 / 3,  -0.0,  5e-324, 1e300, -2.2250738585072014e-308, 0.1, 123456789.123456789,
                             -7.0 / 9, 1e-17, 3.0};
    // The factor makes repeats of the table differ while the products stay finite: with eight
    // poles the largest is 1e300 * 24 = 2.4e301, at i = 23.
    for (long i = 0; i < 3 * c->numPoles; ++i)
        c->poles[i] = values[i % 10] * (1 + i);
    // The inner knots climb from -1/7 in steps of about 0.123 and must stay below the end value
    // 2/3, since the reader refuses decreasing knots. With eight poles the last inner knot is
    // about 0.351; the formula holds up to ten poles and goes past 2/3 at eleven.
    for (long i = 0; i < c->numKnots; ++i)
        c->knots[i] = i < 4 ? -1.0 / 7 : i >= c->numPoles ? 2.0 / 3 : -1.0 / 7 + (i - 3) * 0.1234567890123;
    // Weights start at 0.7 and grow, so none is zero, which both the writer and the reader refuse.
    if (c->rational)
        for (long i = 0; i < c->numPoles; ++i)
            c->weights[i] = 0.7 + i / 3.0;
    // The first and last poles differ, yet the record is marked closed: the round trip thus shows
    // that the flag comes from the text and is not worked out again from the poles.
    c->closed = 1;
    c->planar = 0;
}

TEST_F(CurveText, ReadsBackBitForBit)
{
    for (long rational = 0; rational <= 1; ++rational) {
        SCOPED_TRACE(rational ? "rational" : "not rational");
        Owned c(4, 8, rational);
        FillAwkward(c.get());
        std::FILE* f = draftcore_test::OpenTempStream();
        ASSERT_NE(f, nullptr);
        char scratch = 0;
        // Two records in a row followed by a plain word show that a read consumes its own record
        // and nothing of what comes next.
        EXPECT_EQ(BSprintbspc(f, &scratch, c.get(), 0) & 0xFFFF, 1);
        EXPECT_EQ(BSprintbspc(f, &scratch, c.get(), 0) & 0xFFFF, 1);
        std::fputs("after\n", f);
        std::rewind(f);
        for (int copy = 0; copy < 2; ++copy) {
            ZDLbsp_curve* back = nullptr;
            long rc = -1;
            BSReadCurve(f, &back, &rc);
            ASSERT_EQ(rc, BSSUCC);
            Owned owner(back);
            ExpectSameRecord(c.get(), back);
        }
        char word[16] = {0};
        // The width 15 leaves one byte of the 16 for the terminating zero.
        EXPECT_EQ(std::fscanf(f, "%15s", word), 1);
        EXPECT_STREQ(word, "after") << "the reader stops right after its closing word";
        std::fclose(f);
    }
}

TEST_F(CurveText, ALargeRecordReadsBackWholeAndACutOneLeavesNothing)
{
    // More numbers than the reader's first scratch block holds: it grows as they arrive.
    const long n = 3000;
    Owned c(4, n, 1);
    for (long i = 0; i < 3 * n; ++i)
        c.get()->poles[i] = (i % 3 == 2) ? 0.0 : std::sin(0.001 * i) * (1 + i);
    // Clamped ends with unit steps between them: the inner knots run from 1 at i = 4 to 2996 at i
    // = 2999, then 2997 repeats four times. With 9000 coordinates and 3000 weights the record
    // holds 15004 numbers.
    for (long i = 0; i < n + 4; ++i)
        c.get()->knots[i] = i < 4 ? 0.0 : (i >= n ? static_cast<double>(n - 3) : static_cast<double>(i - 3));
    for (long i = 0; i < n; ++i)
        c.get()->weights[i] = 0.5 + (i % 5) * 0.25;
    std::FILE* f = draftcore_test::OpenTempStream();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(BSprintbspc(f, nullptr, c.get(), 0), 1);
    const std::string text = Contents(f);
    std::rewind(f);
    ZDLbsp_curve* back = nullptr;
    long rc = -1;
    BSReadCurve(f, &back, &rc);
    std::fclose(f);
    ASSERT_EQ(rc, BSSUCC);
    Owned owner(back);
    ExpectSameRecord(c.get(), back);

    // Even the cut at 0.99 loses data and not just the closing word: 15004 numbers take at least
    // two bytes each with their separators, so the last hundredth is over 300 bytes.
    for (double at : {0.2, 0.5, 0.99}) {
        std::FILE* cut = StreamOf(text.substr(0, static_cast<std::size_t>(at * static_cast<double>(text.size()))));
        ASSERT_NE(cut, nullptr);
        ZDLbsp_curve* part = nullptr;
        BSReadCurve(cut, &part, &rc);
        std::fclose(cut);
        EXPECT_EQ(rc, BSBADFORMAT) << "cut at " << at;
        EXPECT_EQ(part, nullptr) << "cut at " << at;
    }
}

TEST_F(CurveText, HoldsNoTokenTheKeyedReadersWaitFor)
{
    Owned c(3, 9, 1);
    const double centre[3] = {0, 0, 0}, major[3] = {2, 0, 0}, minor[3] = {0, 1, 0};
    int16_t kind = 0;
    long rc = 0;
    // A full turn of an ellipse with half axes 2 and 1, built into the nine poles c was made with.
    BSConicToCurve(centre, major, minor, 0, 2 * kPi, 0, 0, 0, nullptr, nullptr, nullptr, &kind, c.get(), &rc);
    std::FILE* f = draftcore_test::OpenTempStream();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(BSprintbspc(f, nullptr, c.get(), 0), 1);
    std::string text = Contents(f);
    std::fclose(f);
    // Every token is a number, but for the two words of this form, which hold no brace and no
    // field name of the keyed formats.
    size_t words = 0, pos = 0;
    while (pos < text.size()) {
        size_t start = text.find_first_not_of(" \n", pos);
        if (start == std::string::npos)
            break;
        // For a token at the very end this gives npos; substr then takes the rest of the text, and
        // pos = npos ends the loop.
        size_t end = text.find_first_of(" \n", start);
        std::string token = text.substr(start, end - start);
        pos = end;
        EXPECT_EQ(token.find_first_of("{}"), std::string::npos) << token;
        char* stop = nullptr;
        // strtod stops at the first character it cannot use, so a token that is not wholly a
        // number leaves stop short of the terminating zero and counts as a word.
        std::strtod(token.c_str(), &stop);
        if (*stop != '\0') {
            ++words;
            EXPECT_TRUE(token == "splinecore-curve" || token == "splinecore-end") << token;
        }
    }
    EXPECT_EQ(words, 2u);
}

TEST_F(CurveText, WritesAPointWhateverTheLocale)
{
    // setlocale changes the whole process and returns null, changing nothing, when the name is
    // unknown. Two spellings are tried because systems name the locale differently.
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!german)
        german = std::setlocale(LC_NUMERIC, "de_DE");
    if (!german)
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    Owned c(2, 2, 0);
    const double p[3] = {0.5, 1.25, 0}, q[3] = {-3.75, 2, 0};
    long rc = 0;
    BSLineToCurve(&rc, p, q, c.get(), nullptr);
    std::FILE* f = draftcore_test::OpenTempStream();
    ASSERT_EQ(BSprintbspc(f, nullptr, c.get(), 0), 1);
    std::string text = Contents(f);
    // With the decimal comma of the locale the first pole would read 0,5 1,25 0.
    EXPECT_NE(text.find("0.5 1.25 0"), std::string::npos) << text;
    std::rewind(f);
    ZDLbsp_curve* back = nullptr;
    BSReadCurve(f, &back, &rc);
    // The locale is put back before the assertions below, since a failing ASSERT returns from the
    // test at once.
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_EQ(rc, BSSUCC);
    Owned owner(back);
    ExpectSameRecord(c.get(), back);
    std::fclose(f);
}

TEST_F(CurveText, RefusesToPrintWhatCouldNotBeReadBack)
{
    Owned c(3, 4, 1);
    FillAwkward(c.get());
    std::FILE* f = draftcore_test::OpenTempStream();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(BSprintbspc(nullptr, nullptr, c.get(), 0), 0);
    EXPECT_EQ(BSprintbspc(f, nullptr, nullptr, 0), 0);
    // Index 4 is the y of the second pole. Each refusal below breaks one thing, and FillAwkward
    // repairs the values before the next.
    c->poles[4] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(BSprintbspc(f, nullptr, c.get(), 0), 0);
    FillAwkward(c.get());
    c->weights[2] = 0.0;
    EXPECT_EQ(BSprintbspc(f, nullptr, c.get(), 0), 0);
    FillAwkward(c.get());
    // Four poles of order 3 need 4 + 3 = 7 knots. FillAwkward does not set numKnots, so the count
    // is put back by hand before the flag is tried.
    c->numKnots = 6;
    EXPECT_EQ(BSprintbspc(f, nullptr, c.get(), 0), 0);
    c->numKnots = 7;
    c->closed = 3;
    EXPECT_EQ(BSprintbspc(f, nullptr, c.get(), 0), 0);
    // The refused calls share this stream, so a position of 0 shows that the checks come before
    // the first byte is written.
    EXPECT_EQ(std::ftell(f), 0L) << "a refused record writes nothing";
    std::fclose(f);
}

struct BadText {
    std::string text;
    const char* why;
};

std::string Header(const std::string& counts)
{
    // The version is followed by the order, 2, and five flags; counts holds the number of poles
    // and then of knots, such as "2 4".
    return "splinecore-curve 1\n2 0 1 0 0 0\n" + counts + "\n";
}
// A valid body for the counts 2 and 4: two poles, then the knots 0, 0, 1, 1. Cases built on it are
// wrong only in the part they name.
const std::string kLine = "0 0 0\n1 0 0\n0\n0\n1\n1\n";

TEST_F(CurveText, ReaderRefusesJunkTruncationAndCountsOutOfRange)
{
    // The counts out of range still satisfy numKnots = numPoles + order, so that rule alone would
    // let them through: -3 + 2 = -1 and 999999999 + 2 = 1000000001. 4294967298 and 4294967300 are
    // 2^32 + 2 and 2^32 + 4, which would turn into the valid pair 2 and 4 if cut to 32 bits.
    const BadText cases[] = {
        {"", "empty input"},
        {"GBspCurve2d{ " + Header("2 4") + kLine + "splinecore-end\n", "a keyed token before the form"},
        {"splinecore-curve 2\n2 0 1 0 0 0\n2 4\n" + kLine + "splinecore-end\n", "a version this reader does not know"},
        {"splinecore-curve 1\n1 0 1 0 0 0\n2 3\n" + kLine + "splinecore-end\n", "order 1"},
        {"splinecore-curve 1\n17 0 1 0 0 0\n17 34\n", "order above the bound"},
        {"splinecore-curve 1\n2 2 1 0 0 0\n2 4\n" + kLine + "splinecore-end\n", "a flag that is not 0 or 1"},
        {Header("1 3") + "0 0 0\n0\n0\n1\nsplinecore-end\n", "fewer poles than the order"},
        {Header("-3 -1"), "negative count"},
        {Header("999999999 1000000001"), "a count that would size a huge allocation"},
        {Header("4294967298 4294967300"), "a count past 32 bits"},
        {Header("2 5") + kLine + "2\nsplinecore-end\n", "numKnots is not numPoles + order"},
        {Header("2 4") + "0 0 0\n1 0", "truncated in the poles"},
        {Header("2 4") + "0 0 0\n1 0 0\n0\n0\n1\n", "truncated before the closing word"},
        {Header("2 4") + kLine + "splinecore-stop\n", "a wrong closing word"},
        {Header("2 4") + "0 nan 0\n1 0 0\n0\n0\n1\n1\nsplinecore-end\n", "not a number"},
        {Header("2 4") + "0 1e999 0\n1 0 0\n0\n0\n1\n1\nsplinecore-end\n", "a value that overflows"},
        {Header("2 4") + "0 0x1p3 0\n1 0 0\n0\n0\n1\n1\nsplinecore-end\n", "a hex float, never written here"},
        {Header("2 4") + "0 0 0\n1 0 0\n0\n0.5\n0.2\n1\nsplinecore-end\n", "decreasing knots"},
        {Header("2 4") + "0 0 0\n1 0 0\n0\n0\n0\n0\nsplinecore-end\n", "an empty knot range"},
        {"splinecore-curve 1\n2 0 1 1 0 0\n2 4\n" + kLine + "1\n0\nsplinecore-end\n", "a zero weight"},
        {Header("2 4") + std::string(300, '1') + " 0 0\n1 0 0\n0\n0\n1\n1\nsplinecore-end\n", "an over-long token"},
        {"splinecore-curve 1\n2 0 1 0 0 0\n2.0 4\n" + kLine + "splinecore-end\n", "a count written as a double"},
    };
    for (const BadText& k : cases) {
        SCOPED_TRACE(k.why);
        std::FILE* f = StreamOf(k.text);
        ASSERT_NE(f, nullptr);
        // A non-null start value proves that the reader clears the pointer on failure. It is only
        // compared, never followed.
        ZDLbsp_curve* curve = reinterpret_cast<ZDLbsp_curve*>(0x10);
        long rc = -1;
        BSReadCurve(f, &curve, &rc);
        EXPECT_EQ(rc, BSBADFORMAT);
        EXPECT_EQ(curve, nullptr);
        std::fclose(f);
    }
    ZDLbsp_curve* curve = nullptr;
    long rc = -1;
    BSReadCurve(nullptr, &curve, &rc);
    EXPECT_EQ(rc, BSINARG);
}

TEST_F(CurveText, EveryAllocationFailureOfTheReaderLeavesNothing)
{
    Owned c(4, 8, 1);
    FillAwkward(c.get());
    std::FILE* f = draftcore_test::OpenTempStream();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(BSprintbspc(f, nullptr, c.get(), 0), 1);
    long failures = 0;
    long made = ForEachAllocationFailure(
        [&] {
            // Every attempt must start at the beginning, because the one before left the stream
            // wherever its read stopped.
            std::rewind(f);
            ZDLbsp_curve* back = nullptr;
            long rc = 0;
            BSReadCurve(f, &back, &rc);
            if (rc == BSSUCC) {
                BSfreecv(&rc, back);
            } else {
                EXPECT_EQ(rc, BSNOMEMORY);
                EXPECT_EQ(back, nullptr);
                ++failures;
            }
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
    EXPECT_EQ(made, 5) << "the scratch of the numbers read, then record, poles, knots and weights";
    // One refused read for each allocation means that the reader ignores none of the failures.
    EXPECT_EQ(failures, made);
    std::fclose(f);
}

}  // namespace

namespace {

// Seeded mutations of a printed record: every read either fails cleanly with BSBADFORMAT or
// gives a record the writer accepts again; nothing leaks either way.
TEST_F(CurveText, MutatedTextNeverGivesAHalfBuiltOrMalformedRecord)
{
    Owned c(3, 5, 1);
    FillAwkward(c.get());
    std::FILE* f = draftcore_test::OpenTempStream();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(BSprintbspc(f, nullptr, c.get(), 0), 1);
    const std::string original = Contents(f);
    std::fclose(f);
    // The fixed seed, with plain remainders instead of library distributions, gives the same edits
    // on every run, so a failing trial can be repeated.
    std::mt19937 rng(20261221);
    const char alphabet[] = "0123456789 -+.eE\nxs{}";
    int accepted = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        std::string text = original;
        int edits = 1 + static_cast<int>(rng() % 4);
        // Erasing can use up the whole text, and a remainder by a size of zero is undefined, hence
        // the test for empty.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            size_t at = rng() % text.size();
            switch (rng() % 3) {
            case 0:
                // The size less one keeps the terminating zero of the alphabet out of the draw.
                text[at] = alphabet[rng() % (sizeof alphabet - 1)];
                break;
            case 1:
                // Removes one to eight characters; erase stops at the end of the text when fewer
                // remain.
                text.erase(at, 1 + rng() % 8);
                break;
            default:
                text.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]);
                break;
            }
        }
        std::FILE* in = StreamOf(text);
        ASSERT_NE(in, nullptr);
        ZDLbsp_curve* back = nullptr;
        long rc = -1;
        BSReadCurve(in, &back, &rc);
        std::fclose(in);
        if (rc == BSSUCC) {
            ++accepted;
            std::FILE* out = draftcore_test::OpenTempStream();
            // The writer serves as the check here, because it refuses bad counts, flags, weights
            // and values that are not numbers.
            EXPECT_EQ(BSprintbspc(out, nullptr, back, 0), 1) << "an accepted record is well formed";
            std::fclose(out);
            BSfreecv(&rc, back);
        } else {
            ASSERT_EQ(rc, BSBADFORMAT) << text;
            ASSERT_EQ(back, nullptr);
        }
    }
    EXPECT_GT(accepted, 0) << "some edits only change a value";
}

}  // namespace
