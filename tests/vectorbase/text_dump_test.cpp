// The text dump and read of the value types.  The expected dumps are written out from the
// format of each type: "%20.15le" for doubles (two exponent digits at least), "%15.15lf" for
// the bore line's radius, flags as unsigned numbers, and the label spacing of each line.
#include "vectorbase.h"

#include "temp_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// These are string literals so that they join with the labels around them at compile time. Each
// has 21 characters or more, wider than the field of 20, so the only blank before a finite number
// is the one in the format itself.
#define ONE "1.000000000000000e+00"
#define TWO "2.000000000000000e+00"
#define ZERO "0.000000000000000e+00"
// The sign of a negative zero survives the dump.
#define MINUS_ZERO "-0.000000000000000e+00"
#define MINUS_2_5 "-2.500000000000000e+00"
#define EIGHTH "1.250000000000000e-01"
#define E5 "1.000000000000000e+05"
// The exponent takes a third digit when it needs one, so the text grows by one character.
#define TINY "1.000000000000000e-300"
#define MINUS_1234_5 "-1.234500000000000e+03"
#define IDENTITY_ROWS                                                                                                  \
  " " ONE " " ZERO " " ZERO "\n"                                                                                       \
  " " ZERO " " ONE " " ZERO "\n"                                                                                       \
  " " ZERO " " ZERO " " ONE "\n"

// A temporary stream holding the text, positioned at its start (see temp_stream.h for why not
// tmpfile()).
class Stream {
public:
    // The stream may fail to open; f_ is then null, and a test has to check get() before it relies
    // on the stream.
    Stream() : f_(draftcore_test::OpenTempStream()) {}
    // Delegates first, so the stream is open before the text is written. The rewind puts the
    // reader at the start and is also what C requires between writing and reading on one stream.
    explicit Stream(const std::string& text) : Stream()
    {
        if (f_ != nullptr) {
            std::fputs(text.c_str(), f_);
            std::rewind(f_);
        }
    }
    // The null check matters because fclose must not be given a null pointer.
    ~Stream()
    {
        if (f_ != nullptr)
            std::fclose(f_);
    }
    // A copy would hold the same FILE and close it a second time.
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    std::FILE* get() const { return f_; }
    // Returns the whole content whatever the current position, and leaves the stream at its end.
    // It needs an open stream.
    std::string Text() const
    {
        std::rewind(f_);
        std::string out;
        char buf[4096];
        std::size_t n = 0;
        // Appends just the n bytes that were read, so a short last block adds nothing stale; the
        // loop ends when a read yields 0.
        while ((n = std::fread(buf, 1, sizeof buf, f_)) > 0)
            out.append(buf, n);
        return out;
    }

private:
    std::FILE* f_;
};

tagGMatrix Identity()
{
    return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

tagGTransf SomeTransf()
{
    // The flag value 200 does not fit a signed byte: printed as signed it would come out as -56,
    // so the expected "200" proves the unsigned output.
    tagGTransf t{};
    t.matrix = Identity();
    t.translation = {1, -2.5, 1e5};
    t.scaling = 2;
    t.hasRot = 1;
    t.hasRef = 0;
    t.hasShe = 200;
    return t;
}

tagGBoreLine SomeBoreLine()
{
    return {{1, 2, 0}, {0, 0, 1}, 1, -2.5, 0.125};
}

// The fence stores only a pointer to its points, so the array lives at namespace scope and
// outlives each fence that SomeFence returns.
tagGPosition gFencePoints[2] = {{1, 2, 0}, {0.125, -2.5, 1e5}};
tagGPtFence SomeFence()
{
    return {2, gFencePoints, {0, 0, 1}, 1, -2.5};
}

// ---- the dump ----

struct DumpCase {
    const char* why;
    // Each entry wraps its call in a function of one common type, so a single table can cover the
    // GPrint_to_File overloads of all the value types.
    std::function<void(std::FILE*, long*)> dump;
    std::string expected;
};

void PrintTo(const DumpCase& c, std::ostream* os)
{
    *os << c.why;
}

class TextDump : public ::testing::TestWithParam<DumpCase> {};

TEST_P(TextDump, WritesTheFormatByteForByte)
{
    const DumpCase& c = GetParam();
    Stream out;
    ASSERT_NE(out.get(), nullptr);
    // Starts at a value that is not expected, so a call that forgets to set the status is noticed.
    long status = 99;
    c.dump(out.get(), &status);
    EXPECT_EQ(status, G_OK);
    EXPECT_EQ(out.Text(), c.expected);
}

// This string and the two below must stay above kDumpCases. Objects in one source file are
// initialised in the order of their definitions, and the table joins these strings into longer
// ones.
const std::string kFenceDump = "GPtFence:\n"
                               " number of points: 2\n"
                               " [0] " ONE " " TWO " " ZERO "\n"
                               " [1] " EIGHTH " " MINUS_2_5 " " E5 "\n"
                               " direction: " ZERO " " ZERO " " ONE "\n"
                               " front: " ONE "\n"
                               " back:  " MINUS_2_5 "\n";

const std::string kBoreLineDump = "GBoreLine:\n"
                                  " point: " ONE " " TWO " " ZERO "\n"
                                  " direction: " ZERO " " ZERO " " ONE "\n"
                                  " front:  " ONE "\n"
                                  " back:   " MINUS_2_5 "\n"
                                  " radius: 0.125000000000000\n";

// The matrix keeps its own title line inside the transform, so the text has two titles before the
// first number.
const std::string kTransfDump = "GTransf:\n"
                                "GMatrix (in rows):\n" IDENTITY_ROWS " translation: " ONE " " MINUS_2_5 " " E5 "\n"
                                " scaling: " TWO "\n"
                                " hasRot: 1\n"
                                " hasRef: 0\n"
                                " hasShe: 200\n";

const DumpCase kDumpCases[] = {
    {"matrix: three rows",
     [](std::FILE* f, long* s) {
         // The values cover a negative zero, a three-digit exponent and a negative number beside
         // plain ones, and no two rows are alike, so swapped rows or columns would show.
         const tagGMatrix m = {{{1, 0, -2.5}, {0.125, 1e5, 0}, {-0.0, 1e-300, -1234.5}}};
         GPrint_to_File(f, m, s);
     },
     "GMatrix (in rows):\n"
     " " ONE " " ZERO " " MINUS_2_5 "\n"
     " " EIGHTH " " E5 " " ZERO "\n"
     " " MINUS_ZERO " " TINY " " MINUS_1234_5 "\n"},
    {"planar matrix: two rows",
     [](std::FILE* f, long* s) {
         const tagGMatrix2d m = {{{1, -2.5}, {0.125, 1}}};
         GPrint_to_File(f, m, s);
     },
     "GMatrix2d (in rows):\n"
     " " ONE " " MINUS_2_5 "\n"
     " " EIGHTH " " ONE "\n"},
    {"transform: its matrix inserted, flags as unsigned numbers",
     [](std::FILE* f, long* s) { GPrint_to_File(f, SomeTransf(), s); }, kTransfDump},
    {"planar transform",
     [](std::FILE* f, long* s) {
         // Only hasRef is set, so a dump that mixed up the order of the flags would differ.
         tagGTransf2d t{};
         t.matrix = {{{1, 0}, {0, 1}}};
         t.translation = {0.125, -1234.5};
         t.scaling = 1;
         t.hasRot = 0;
         t.hasRef = 1;
         t.hasShe = 0;
         GPrint_to_File(f, t, s);
     },
     "GTransf2d:\n"
     "GMatrix2d (in rows):\n"
     " " ONE " " ZERO "\n"
     " " ZERO " " ONE "\n"
     " translation: " EIGHTH " " MINUS_1234_5 "\n"
     " scaling: " ONE "\n"
     " hasRot: 0\n"
     " hasRef: 1\n"
     " hasShe: 0\n"},
    {"4x4: line i holds d_i, d_i+4, d_i+8, d_i+12",
     [](std::FILE* f, long* s) {
         tagG4x4 d{};
         for (int k = 0; k < 16; ++k)
             d.d[k] = k + 1;
         GPrint_to_File(f, d, s);
     },
     "G4x4 (in columns):\n"
     " 1.000000000000000e+00 5.000000000000000e+00 9.000000000000000e+00 1.300000000000000e+01\n"
     " 2.000000000000000e+00 6.000000000000000e+00 1.000000000000000e+01 1.400000000000000e+01\n"
     " 3.000000000000000e+00 7.000000000000000e+00 1.100000000000000e+01 1.500000000000000e+01\n"
     " 4.000000000000000e+00 8.000000000000000e+00 1.200000000000000e+01 1.600000000000000e+01\n"},
    {"box: two blanks after low",
     [](std::FILE* f, long* s) {
         const tagGBox b = {{0, -2.5, 1e-300}, {1, 1e5, -1234.5}};
         GPrint_to_File(f, b, s);
     },
     "GBox:\n"
     " low:  " ZERO " " MINUS_2_5 " " TINY "\n"
     " high: " ONE " " E5 " " MINUS_1234_5 "\n"},
    {"box whose values are not finite: padded to twenty",
     [](std::FILE* f, long* s) {
         // Only short texts reveal the field width: "-inf" gets 16 blanks of padding and "inf" or
         // "nan" gets 17, after the blanks of the label.
         const double inf = std::numeric_limits<double>::infinity();
         const tagGBox b = {{-inf, std::numeric_limits<double>::quiet_NaN(), 0}, {inf, inf, inf}};
         GPrint_to_File(f, b, s);
     },
     "GBox:\n"
     " low:                  -inf                  nan " ZERO "\n"
     " high:                  inf                  inf                  inf\n"},
    {"planar box",
     [](std::FILE* f, long* s) {
         const tagGBox2d b = {{0.125, 0}, {1, 2}};
         GPrint_to_File(f, b, s);
     },
     "GBox2d:\n"
     " low:  " EIGHTH " " ZERO "\n"
     " high: " ONE " " TWO "\n"},
    {"bore line: radius in fixed notation, front and back with their own spacing",
     [](std::FILE* f, long* s) { GPrint_to_File(f, SomeBoreLine(), s); }, kBoreLineDump},
    {"bore line with a wide radius: fixed notation grows past the width",
     [](std::FILE* f, long* s) {
         // Fifteen decimals plus "0." already make 17 characters, more than the width of 15, so
         // the radius is not padded; 1234.5 simply takes 20 characters.
         tagGBoreLine b = SomeBoreLine();
         b.radius = 1234.5;
         GPrint_to_File(f, b, s);
     },
     "GBoreLine:\n"
     " point: " ONE " " TWO " " ZERO "\n"
     " direction: " ZERO " " ZERO " " ONE "\n"
     " front:  " ONE "\n"
     " back:   " MINUS_2_5 "\n"
     " radius: 1234.500000000000000\n"},
    {"bore cone: its bore line inserted, then the eye point",
     [](std::FILE* f, long* s) {
         const tagGBoreCone c = {SomeBoreLine(), {0, 0, 1e5}};
         GPrint_to_File(f, c, s);
     },
     "GBoreCone:\n" + kBoreLineDump + " eye point: " ZERO " " ZERO " " E5 "\n"},
    {"fence: count, numbered points, one blank after front",
     [](std::FILE* f, long* s) { GPrint_to_File(f, SomeFence(), s); }, kFenceDump},
    {"frustum: its fence inserted, then the eye point",
     [](std::FILE* f, long* s) {
         const tagGPtFrustum fr = {SomeFence(), {1, 1, 1}};
         GPrint_to_File(f, fr, s);
     },
     "GPtFrustum:\n" + kFenceDump + " eye point: " ONE " " ONE " " ONE "\n"},
    {"prism: its transform, the points, the height",
     [](std::FILE* f, long* s) {
         static tagGPosition points[1] = {{1, 2, 0}};
         // In this initialiser the pointer comes before the count, while a fence takes its count
         // first.
         const tagGRtPrism p = {SomeTransf(), points, 1, 2};
         GPrint_to_File(f, p, s);
     },
     "GRtPrism:\n" + kTransfDump +
         " number of points: 1\n"
         " [0] " ONE " " TWO " " ZERO "\n"
         " height: " TWO "\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, TextDump, ::testing::ValuesIn(kDumpCases));

TEST(TextDumpRefusals, NullBufferOrStreamWritesNothing)
{
    // The count is 2 although there are no points, so the refusal must come from the null pointer
    // and not from an empty fence.
    const tagGPtFence fence = {2, nullptr, {0, 0, 1}, 1, -1};
    const tagGPtFrustum frustum = {fence, {0, 0, 0}};
    const tagGRtPrism prism = {SomeTransf(), nullptr, 1, 1};
    struct Case {
        std::function<void(std::FILE*, long*)> dump;
        const char* written;
        const char* why;
    } cases[] = {
        {[&](std::FILE* f, long* s) { GPrint_to_File(f, fence, s); }, "", "fence without points"},
        {[&](std::FILE* f, long* s) { GPrint_to_File(f, frustum, s); }, "GPtFrustum:\n",
         "frustum without points: only its own first line"},
        {[&](std::FILE* f, long* s) { GPrint_to_File(f, prism, s); }, "", "prism without points"},
    };
    // The frustum writes its title before its fence is refused, so that line remains in the
    // stream. The fence and the prism are refused before any output.
    for (const Case& c : cases) {
        Stream out;
        long status = 99;
        c.dump(out.get(), &status);
        EXPECT_EQ(status, G_INVALID) << c.why;
        EXPECT_EQ(out.Text(), c.written) << c.why;
    }
    long status = 99;
    GPrint_to_File(nullptr, Identity(), &status);
    EXPECT_EQ(status, G_INVALID) << "null stream";
}

TEST(TextDumpRefusals, FenceOfMoreThanAHundredPointsDumpsThemAll)
{
    // The dump has no upper limit on points, unlike the read, which refuses a count above 100.
    // Such a dump therefore cannot be read back.
    std::vector<tagGPosition> points(101, tagGPosition{1, 2, 0});
    const tagGPtFence fence = {101, points.data(), {0, 0, 1}, 1, -1};
    Stream out;
    long status = 99;
    GPrint_to_File(out.get(), fence, &status);
    EXPECT_EQ(status, G_OK);
    const std::string text = out.Text();
    EXPECT_NE(text.find(" number of points: 101\n"), std::string::npos);
    EXPECT_NE(text.find(" [100] " ONE " " TWO " " ZERO "\n direction: "), std::string::npos);
    // The title, the count, 101 points, then direction, front and back make 106 lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 1 + 101 + 3);
}

// ---- the read ----

// Reads T from the text into a byte copy of start, so that an untouched record compares equal
// to start byte for byte.
template <class T>
long ReadText(const std::string& text, const T& start, T& out)
{
    // The record is copied with memcpy because assignment need not copy padding bytes, which
    // Untouched compares too. Pointers are copied as they are, so points read into out land in the
    // buffer that start refers to.
    Stream in(text);
    std::memcpy(static_cast<void*>(&out), &start, sizeof(T));
    long status = 99;
    GRead_from_File(in.get(), out, &status);
    return status;
}

template <class T>
bool Untouched(const T& a, const T& b)
{
    // Covers padding and the pointer value, but not the points behind the pointer; a changed
    // buffer has to be checked separately.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

TEST(TextRead, ValuesComeInTheirOrder)
{
    // Numbers fill the matrix row by row: row 1, column 2 receives the sixth number, and 3 * 1 + 2
    // + 1 is 6.
    tagGMatrix m;
    ASSERT_EQ(ReadText("1 2 3\n4 5 6\n7 8 9\n", tagGMatrix{}, m), G_OK);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m.m[r][c], 3 * r + c + 1) << "row " << r << " column " << c;

    tagGMatrix2d m2;
    ASSERT_EQ(ReadText("1 2 3 4", tagGMatrix2d{}, m2), G_OK);
    EXPECT_EQ(m2.m[0][1], 2);
    EXPECT_EQ(m2.m[1][0], 3);

    tagGTransf start{};
    // Sevens occur nowhere among the flags in the input, so a flag that was not stored would show.
    // Storing one as a wider integer would spill into its neighbours, which the pattern 1 0 1
    // helps to reveal.
    start.hasRot = start.hasRef = start.hasShe = 7;
    tagGTransf t;
    ASSERT_EQ(ReadText("1 0 0 0 1 0 0 0 1\n5 6 7\n2.5\n1 0 1\n", start, t), G_OK);
    EXPECT_EQ(t.matrix.m[2][2], 1);
    EXPECT_EQ(t.translation.y, 6);
    EXPECT_EQ(t.scaling, 2.5);
    EXPECT_EQ(t.hasRot, 1) << "each flag lands in its own byte";
    EXPECT_EQ(t.hasRef, 0);
    EXPECT_EQ(t.hasShe, 1);

    tagGTransf2d t2;
    // 255 is the largest value a flag can take, and it must come back unchanged.
    ASSERT_EQ(ReadText("1 2 3 4  5 6  7  0 1 255", tagGTransf2d{}, t2), G_OK);
    EXPECT_EQ(t2.matrix.m[1][1], 4);
    EXPECT_EQ(t2.translation.x, 5);
    EXPECT_EQ(t2.scaling, 7);
    EXPECT_EQ(t2.hasRef, 1);
    EXPECT_EQ(t2.hasShe, 255);

    tagGBox b;
    // A tab separates numbers just as blanks and line ends do.
    ASSERT_EQ(ReadText("-1 -2 -3\t4 5 6", tagGBox{}, b), G_OK);
    EXPECT_EQ(b.low.z, -3);
    EXPECT_EQ(b.high.x, 4);

    tagGBox2d b2;
    ASSERT_EQ(ReadText("1e-3 2 3 4e3", tagGBox2d{}, b2), G_OK);
    EXPECT_EQ(b2.low.x, 1e-3);
    EXPECT_EQ(b2.high.y, 4e3);

    tagGBoreCone cone;
    // The order is point, direction, front, back, radius, then the eye point. The direction has
    // length 2 so that normalising it would be noticed.
    ASSERT_EQ(ReadText("1 2 3  0 0 2  10 -10  0.5  7 8 9", tagGBoreCone{}, cone), G_OK);
    EXPECT_EQ(cone.line.direction.z, 2) << "the direction is taken as it is";
    EXPECT_EQ(cone.line.front, 10);
    EXPECT_EQ(cone.line.back, -10);
    EXPECT_EQ(cone.line.radius, 0.5);
    EXPECT_EQ(cone.eyePoint.y, 8);
}

// The reader stores the numbers column by column, then the bottom row, while the dump writes
// them row by row: the two are not a round trip.
TEST(TextRead, FourByFourTakesColumnsThenTheBottomRow)
{
    tagG4x4 d;
    ASSERT_EQ(ReadText("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", tagG4x4{}, d), G_OK);
    // order[k] is the index that receives number k + 1. The fourth number goes to d[4], since d[3]
    // belongs to the bottom row and waits for the thirteenth.
    const int order[16] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 3, 7, 11, 15};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(d.d[order[k]], k + 1) << "number " << k + 1;

    tagG4x4 dumped{};
    for (int k = 0; k < 16; ++k)
        dumped.d[k] = k + 1;
    Stream out;
    long status = G_OK;
    GPrint_to_File(out.get(), dumped, &status);
    std::string numbers = out.Text();
    // Removes the title line, which the reader could not take as a number, and keeps the sixteen
    // values.
    numbers.erase(0, numbers.find('\n') + 1);
    ASSERT_EQ(ReadText(numbers, tagG4x4{}, d), G_OK);
    EXPECT_NE(std::memcmp(d.d, dumped.d, sizeof d.d), 0) << "the dump's numbers do not read back the matrix";
    // The dump begins 1 5 9 13, so its second number is the value of d[4], but the reader puts it
    // into d[1].
    EXPECT_EQ(d.d[1], 5) << "the second number of the dump is d4";
}

struct FencePointsCase {
    const char* input;
    unsigned long capacity;  // the pointCount on entry
    long status;
    // For a successful read this is also the number of points that must have been written.
    unsigned long countAfter;
    const char* why;
};

void PrintTo(const FencePointsCase& c, std::ostream* os)
{
    *os << c.why;
}

class FenceRead : public ::testing::TestWithParam<FencePointsCase> {};

// No input in this file has -77 as a coordinate, so an element that still holds it was not
// written.
const tagGPosition kCanary = {-77, -77, -77};

// The caller's buffer is never written beyond what it holds; a refused count is kept in
// pointCount with no point read, and a bad stream changes nothing.
TEST_P(FenceRead, CountIsCheckedBeforeAnyPoint)
{
    const FencePointsCase& c = GetParam();
    // The buffer is larger than each capacity claimed below 110, so a read that ignores the
    // capacity hits a canary here instead of running past the end of the array.
    std::vector<tagGPosition> buffer(110, kCanary);
    const tagGPtFence start = {c.capacity, buffer.data(), {0, 0, 1}, 3, 4};
    tagGPtFence fence;
    Stream in(c.input);
    std::memcpy(static_cast<void*>(&fence), &start, sizeof fence);
    long status = 99;
    GRead_from_File(in.get(), fence, &status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(fence.pointCount, c.countAfter);
    EXPECT_EQ(fence.points, buffer.data());
    // A refused read must leave all 110 elements alone, so the expected number of written points
    // is then zero.
    const unsigned long written = c.status == G_OK ? c.countAfter : 0;
    for (unsigned long i = 0; i < buffer.size(); ++i) {
        if (i < written) {
            // The inputs number their points from 1 in x, so the value also proves that the points
            // arrived in order.
            EXPECT_EQ(buffer[i].x, static_cast<double>(i + 1)) << "point " << i;
        } else {
            EXPECT_EQ(buffer[i].x, kCanary.x) << "point " << i << " must stay untouched";
        }
    }
    if (c.status != G_OK) {
        // Starts from the bytes on entry and changes just the count, so the comparison also shows
        // that direction, front and back kept their old values.
        tagGPtFence expected;
        std::memcpy(static_cast<void*>(&expected), &start, sizeof expected);
        if (c.status == G_COUNT_TOO_LARGE)
            expected.pointCount = c.countAfter;  // the refused count is kept
        EXPECT_TRUE(Untouched(fence, expected));
        double next = 0;
        // Continues reading where the refused call stopped. The next number has to be the first
        // coordinate, 1; anything else means that a point was consumed.
        if (c.status == G_COUNT_TOO_LARGE && std::fscanf(in.get(), "%lf", &next) == 1) {
            EXPECT_EQ(next, 1) << "no point was read after the count";
        }
    }
}

// Builds a complete fence input: the count, points (1, 0, 0), (2, 0, 0) and so on, the direction,
// then front 5 and back -5.
std::string FenceText(unsigned long count)
{
    std::ostringstream s;
    s << count << "\n";
    for (unsigned long i = 0; i < count; ++i)
        s << i + 1 << " 0 0\n";
    s << "0 0 1\n5 -5\n";
    return s.str();
}

// Two limits apply: the capacity on entry, which 3 exceeds when it is 2, and a fixed 100, which
// 101 exceeds although the capacity is 110. The cast of -1 gives the largest unsigned long
// whatever its width, which is what the conversion of "-1" yields.
const FencePointsCase kFenceCases[] = {
    {"2\n1 0 0\n2 0 0\n0 0 1\n5 -5\n", 5, G_OK, 2, "fewer points than the buffer holds"},
    {"0\n0 0 1\n5 -5\n", 5, G_OK, 0, "no points"},
    {"3\n1 0 0\n2 0 0\n3 0 0\n0 0 1\n5 -5\n", 2, G_COUNT_TOO_LARGE, 3, "more points than the buffer holds"},
    {"101\n1 0 0\n", 110, G_COUNT_TOO_LARGE, 101, "a count above 100 is refused before any point and kept"},
    {"4294967295\n1 0 0\n", 110, G_COUNT_TOO_LARGE, 4294967295ul, "a huge count"},
    {"-1\n1 0 0\n", 110, G_COUNT_TOO_LARGE, static_cast<unsigned long>(-1), "a negative count wraps to a huge one"},
};

INSTANTIATE_TEST_SUITE_P(Table, FenceRead, ::testing::ValuesIn(kFenceCases));

TEST(TextRead, HundredPointsAreReadInFull)
{
    // Exactly 100 points is the largest count accepted, and the buffer has no room to spare.
    std::vector<tagGPosition> buffer(100, kCanary);
    tagGPtFence fence = {100, buffer.data(), {0, 0, 0}, 0, 0};
    tagGPtFence out;
    ASSERT_EQ(ReadText(FenceText(100), fence, out), G_OK);
    EXPECT_EQ(out.pointCount, 100u);
    EXPECT_EQ(buffer[99].x, 100);
    EXPECT_EQ(out.front, 5);
    EXPECT_EQ(out.back, -5);
    EXPECT_EQ(out.direction.z, 1);
}

TEST(TextRead, FrustumAndPrismKeepTheirBuffersSafe)
{
    tagGPosition buffer[3] = {kCanary, kCanary, kCanary};
    // The frustum claims room for two points in an array of three, so the last element guards
    // against writing past the capacity.
    const tagGPtFrustum frustum = {{2, buffer, {0, 0, 0}, 0, 0}, {0, 0, 0}};
    tagGPtFrustum fr;
    ASSERT_EQ(ReadText("2  1 0 0  2 0 0  0 0 1  5 -5  9 9 9", frustum, fr), G_OK);
    EXPECT_EQ(fr.eyePoint.z, 9);
    EXPECT_EQ(buffer[1].x, 2);
    EXPECT_EQ(buffer[2].x, kCanary.x);
    EXPECT_EQ(ReadText("3  1 0 0  2 0 0  3 0 0  0 0 1  5 -5  9 9 9", frustum, fr), G_COUNT_TOO_LARGE);
    // The expected record is the one on entry with only the nested count replaced; the eye point
    // and the rest of the fence must not change.
    tagGPtFrustum refused;
    std::memcpy(static_cast<void*>(&refused), &frustum, sizeof refused);
    refused.fence.pointCount = 3;
    EXPECT_TRUE(Untouched(fr, refused));

    // The first read filled both elements, so they are reset before the prism uses the same
    // buffer.
    buffer[0] = buffer[1] = kCanary;
    const tagGRtPrism prism = {SomeTransf(), buffer, 2, 0};
    const std::string transf = "1 0 0 0 1 0 0 0 1  0 0 0  1  1 0 0\n";
    tagGRtPrism p;
    ASSERT_EQ(ReadText(transf + "1  4 5 6  2.5", prism, p), G_OK);
    EXPECT_EQ(p.pointCount, 1u);
    EXPECT_EQ(p.height, 2.5);
    EXPECT_EQ(p.transf.scaling, 1);
    EXPECT_EQ(buffer[0].z, 6);
    EXPECT_EQ(buffer[1].x, kCanary.x);
    buffer[0] = kCanary;
    // The transform in the text is valid and has scaling 1, while the prism on entry has 2. A
    // reader that stored the transform before checking the count would leave the 1 behind.
    EXPECT_EQ(ReadText(transf + "101  4 5 6", prism, p), G_COUNT_TOO_LARGE);
    tagGRtPrism refusedPrism;
    std::memcpy(static_cast<void*>(&refusedPrism), &prism, sizeof refusedPrism);
    refusedPrism.pointCount = 101;
    EXPECT_TRUE(Untouched(p, refusedPrism)) << "only the refused count is kept, not the transform read before it";
    EXPECT_EQ(buffer[0].x, kCanary.x);
}

TEST(TextRead, NullBufferOrStreamReadsNothing)
{
    // One stream serves all three refused calls. If any of them took a number from it, the fscanf
    // below would no longer find the leading 2.
    Stream in("2 1 0 0 2 0 0 0 0 1 5 -5 9 9 9");
    const tagGPtFence noPoints = {2, nullptr, {0, 0, 0}, 0, 0};
    tagGPtFence fence = noPoints;
    long status = 99;
    GRead_from_File(in.get(), fence, &status);
    EXPECT_EQ(status, G_INVALID);
    tagGPtFrustum frustum = {noPoints, {0, 0, 0}};
    GRead_from_File(in.get(), frustum, &status);
    EXPECT_EQ(status, G_INVALID);
    tagGRtPrism prism = {SomeTransf(), nullptr, 2, 0};
    GRead_from_File(in.get(), prism, &status);
    EXPECT_EQ(status, G_INVALID);
    unsigned long count = 0;
    EXPECT_EQ(std::fscanf(in.get(), "%lu", &count), 1);
    EXPECT_EQ(count, 2u) << "the stream was not read";
    tagGBox box{};
    GRead_from_File(nullptr, box, &status);
    EXPECT_EQ(status, G_INVALID) << "null stream";
}

std::vector<std::string> Tokens(const std::string& text)
{
    // Splits at any white space, so line ends and repeated blanks in the input do not produce
    // empty tokens.
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string t; in >> t;)
        out.push_back(t);
    return out;
}

std::string Joined(const std::vector<std::string>& tokens)
{
    std::string out;
    // Each token is followed by a blank, so neighbours cannot merge into one number; no tokens
    // give an empty string.
    for (const std::string& t : tokens)
        out += t + ' ';
    return out;
}

// Cutting the input after any number, or spoiling any number, is refused with 2 and leaves
// the record exactly as it was.
template <class T>
void ExpectShortOrSpoiledInputRefused(const char* why, const std::string& full, const T& start)
{
    SCOPED_TRACE(why);
    T out;
    // The undamaged input must read first; otherwise a refusal below could come from a mistake in
    // the input and prove nothing.
    ASSERT_EQ(ReadText(full, start, out), G_OK) << "the whole input reads";
    const std::vector<std::string> tokens = Tokens(full);
    // k = 0 tests an empty input and the last k drops only the final number, so a matrix of nine
    // numbers gets nine cuts and nine spoiled inputs.
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const std::vector<std::string> head(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(k));
        EXPECT_EQ(ReadText(Joined(head), start, out), G_INVALID) << "cut after " << k << " numbers";
        EXPECT_TRUE(Untouched(out, start)) << "cut after " << k << " numbers";
        std::vector<std::string> spoiled = tokens;
        // A letter cannot start a number, so the conversion fails exactly at this position while
        // the numbers before it are good.
        spoiled[k] = "x";
        EXPECT_EQ(ReadText(Joined(spoiled), start, out), G_INVALID) << "number " << k << " spoiled";
        EXPECT_TRUE(Untouched(out, start)) << "number " << k << " spoiled";
    }
}

TEST(TextRead, ShortOrMalformedInputLeavesTheRecordAsItWas)
{
    // Reads that fail late may already have filled this buffer. That is not checked here, because
    // Untouched sees only the pointer to it.
    static tagGPosition buffer[2];
    // Sixteen numbers: matrix, translation, scaling and flags. The trailing blank lets the prism's
    // own numbers be appended directly.
    const std::string transf = "1 0 0 0 1 0 0 0 1 5 6 7 2 1 0 1 ";
    ExpectShortOrSpoiledInputRefused("matrix", "1 2 3 4 5 6 7 8 9", Identity());
    // The nines differ from each number in the input, so even a single element stored before the
    // failure would be seen.
    ExpectShortOrSpoiledInputRefused("planar matrix", "1 2 3 4", tagGMatrix2d{{{9, 9}, {9, 9}}});
    ExpectShortOrSpoiledInputRefused("transform", transf, SomeTransf());
    ExpectShortOrSpoiledInputRefused("planar transform", "1 0 0 1 5 6 2 1 0 0", tagGTransf2d{});
    ExpectShortOrSpoiledInputRefused("4x4", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", tagG4x4{});
    ExpectShortOrSpoiledInputRefused("box", "1 2 3 4 5 6", tagGBox{{9, 9, 9}, {9, 9, 9}});
    ExpectShortOrSpoiledInputRefused("planar box", "1 2 3 4", tagGBox2d{});
    ExpectShortOrSpoiledInputRefused("bore line", "1 2 3 0 0 1 1 -1 0.5", SomeBoreLine());
    ExpectShortOrSpoiledInputRefused("bore cone", "1 2 3 0 0 1 1 -1 0.5 7 8 9", tagGBoreCone{SomeBoreLine(), {}});
    ExpectShortOrSpoiledInputRefused("fence", "2 1 0 0 2 0 0 0 0 1 5 -5", tagGPtFence{2, buffer, {}, 0, 0});
    ExpectShortOrSpoiledInputRefused("frustum", "2 1 0 0 2 0 0 0 0 1 5 -5 9 9 9",
                                     tagGPtFrustum{{2, buffer, {}, 0, 0}, {}});
    // The prism adds a count, two points and a height to the transform, 24 numbers in all, so
    // failures are tried both inside the transform and after it.
    ExpectShortOrSpoiledInputRefused("prism", transf + "2 1 0 0 2 0 0 3", tagGRtPrism{SomeTransf(), buffer, 2, 0});
}

TEST(TextRead, FlagOutsideItsByteIsRefused)
{
    const tagGTransf start = SomeTransf();
    tagGTransf t;
    // 256 is one past the range and would become 0 if cut to a byte, just as -1 would become 255.
    // The rest of both inputs is complete and valid, so the flag alone causes the refusal.
    EXPECT_EQ(ReadText("1 0 0 0 1 0 0 0 1 0 0 0 1 256 0 0", start, t), G_INVALID);
    EXPECT_TRUE(Untouched(t, start));
    EXPECT_EQ(ReadText("1 0 0 0 1 0 0 0 1 0 0 0 1 1 -1 0", start, t), G_INVALID);
    EXPECT_TRUE(Untouched(t, start));
}

}  // namespace
