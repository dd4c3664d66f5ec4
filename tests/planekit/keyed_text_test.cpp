// The keyed text format: sections as the format lays them out, round trips of every record, and
// hostile text (junk, truncation at every byte, oversize tokens and counts).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "planar_test_support.h"
#include "planekit.h"
#include "sample_records.h"
#include "splinecore.h"
#include "temp_stream.h"

using namespace planekit_test;

namespace {

// A temporary stream holding `text`, positioned at its start.
struct TextFile {
    // Loads the text and rewinds. On an update stream C allows a read after a write only once the
    // file has been repositioned, so the rewind matters even apart from the offset. The text goes
    // in by its size, not as a C string, so an embedded zero byte would not cut it short.
    explicit TextFile(const std::string& text = "") : f(draftcore_test::OpenTempStream())
    {
        if (!text.empty())
            std::fwrite(text.data(), 1, text.size(), f);
        std::rewind(f);
    }
    ~TextFile() { std::fclose(f); }
    // Returns the whole content wherever the stream stands: the flush pushes out what a writer
    // left buffered, the first rewind starts the reading at byte 0, and the last one leaves the
    // stream ready to be read again.
    std::string All()
    {
        std::fflush(f);
        std::rewind(f);
        std::string s;
        // An int, so that EOF stays distinct from a byte of value 255.
        int c = 0;
        while ((c = std::getc(f)) != EOF)
            s += static_cast<char>(c);
        std::rewind(f);
        return s;
    }
    // Owned here and closed by the destructor, so a reader or writer that is handed f must leave
    // it open.
    std::FILE* f;
};

// Runs one ZKPrint_ function on a fresh stream and returns everything it wrote. W is deduced, so
// the same helper serves every writer that takes a stream, a record, the interchange flag and a
// status. The status is passed back unchecked; callers test it themselves.
template <typename R, typename W>
std::string Print(W writer, const R& record, long with, long* status)
{
    TextFile t;
    writer(t.f, &record, with, status);
    return t.All();
}

// Compares the library heap's outstanding block count before and after each test. A test must
// therefore release whatever the readers and the New helpers allocated before its body ends, and a
// reader that fails must have released its own partial results.
class KeyedText : public ::testing::Test {
protected:
    void SetUp() override { heap_ = BSHeapOutstanding(); }
    void TearDown() override { EXPECT_EQ(BSHeapOutstanding(), heap_) << "blocks left behind"; }
    long heap_ = 0;
};

// ---- golden sections ------------------------------------------------------------------

TEST_F(KeyedText, LineAndArcSections)
{
    // Seeded with kDirty rather than zero, so a writer that never stores a status cannot pass for
    // one that succeeded.
    long st = kDirty;
    // The values are exact in binary (2.5, 0.5 and so on), so the printed digits do not depend on
    // rounding and the text can be compared byte for byte.
    const GLine2d line{P(1.0, -2.5), U(0.0, 1.0), 0.5, 2.0};
    EXPECT_EQ(Print(ZKPrint_GLine2d, line, 0, &st), "GLine2d{\n"
                                                    "rootPoint\n"
                                                    "1.000000000000000e+00\n"
                                                    "-2.500000000000000e+00\n"
                                                    "direction\n"
                                                    "0.000000000000000e+00\n"
                                                    "1.000000000000000e+00\n"
                                                    "start\n"
                                                    "5.000000000000000e-01\n"
                                                    "end\n"
                                                    "2.000000000000000e+00\n"
                                                    "}GLine2d\n");
    EXPECT_EQ(st, ZK_OK);

    // The first four values come out as a nested GEllipse2d section and only the two angles as
    // keys of the arc itself. The integer orientation shares its key's line, while each double
    // stands on a line of its own.
    const GArc2d arc{P(0.0, 0.0), V(2.0, 0.0), 0.5, 1, 0.0, 1.0};
    EXPECT_EQ(Print(ZKPrint_GArc2d, arc, 0, &st), "GArc2d{\n"
                                                  "GEllipse2d{\n"
                                                  "center\n"
                                                  "0.000000000000000e+00\n"
                                                  "0.000000000000000e+00\n"
                                                  "majorAxis\n"
                                                  "2.000000000000000e+00\n"
                                                  "0.000000000000000e+00\n"
                                                  "minorMajorRatio\n"
                                                  "5.000000000000000e-01\n"
                                                  "orientation 1\n"
                                                  "}GEllipse2d\n"
                                                  "startAngle\n"
                                                  "0.000000000000000e+00\n"
                                                  "endAngle\n"
                                                  "1.000000000000000e+00\n"
                                                  "}GArc2d\n");
    EXPECT_EQ(st, ZK_OK);
}

TEST_F(KeyedText, ListSectionsSeparateTheirItemsWithEmptyLines)
{
    long st = kDirty;
    // The points live on the stack, which is enough for a record that is only written: nothing
    // here may be passed to a freeing function.
    tagGPosition2d pts[2] = {P(1.0, 2.0), P(0.5, 0.0)};
    const GLineString2d ls{pts, 2, 2, 1};
    // The empty line stands between the two points only. None follows the last point, so `form`
    // comes directly after it.
    EXPECT_EQ(Print(ZKPrint_GLineString2d, ls, 0, &st), "GLineString2d{\n"
                                                        "numPoints 2\n"
                                                        "pPoints\n"
                                                        "1.000000000000000e+00\n"
                                                        "2.000000000000000e+00\n"
                                                        "\n"
                                                        "5.000000000000000e-01\n"
                                                        "0.000000000000000e+00\n"
                                                        "form 2\n"
                                                        "scope 1\n"
                                                        "}GLineString2d\n");

    // Unlike the line string above, this record is built on the library heap, because FreeTyped at
    // the end releases the string together with its members.
    GTypedCurve2d cs = NewTyped(GEOM_COMPLEXSTRING2D);
    GComplexString2d& c = Rec<GComplexString2d>(cs);
    c.numCurves = 2;
    c.pCurves = NewArray<GTypedCurve2d>(2);
    c.pCurves[0] = NewTyped(GEOM_LINE2D);
    Rec<GLine2d>(c.pCurves[0]) = GLine2d{P(0, 0), U(1, 0), 0.0, 1.0};
    c.pCurves[1] = NewTyped(GEOM_LINE2D);
    Rec<GLine2d>(c.pCurves[1]) = GLine2d{P(1, 0), U(0, 1), 0.0, 2.0};
    c.form = 1;
    c.scope = 1;
    // A member is printed as a complete GTypedCurve2d section with its own type code, so a reader
    // can handle each one just as it would a curve standing alone.
    const std::string line1 =
        "GTypedCurve2d{\ntype 103\nGLine2d{\nrootPoint\n0.000000000000000e+00\n0.000000000000000e+00\n"
        "direction\n1.000000000000000e+00\n0.000000000000000e+00\nstart\n0.000000000000000e+00\n"
        "end\n1.000000000000000e+00\n}GLine2d\n}GTypedCurve2d\n";
    const std::string line2 =
        "GTypedCurve2d{\ntype 103\nGLine2d{\nrootPoint\n1.000000000000000e+00\n0.000000000000000e+00\n"
        "direction\n0.000000000000000e+00\n1.000000000000000e+00\nstart\n0.000000000000000e+00\n"
        "end\n2.000000000000000e+00\n}GLine2d\n}GTypedCurve2d\n";
    EXPECT_EQ(Print(ZKPrint_GComplexString2d, c, 0, &st),
              "GComplexString2d{\nnumCurves 2\n" + line1 + "\n" + line2 + "form 1\nscope 1\n}GComplexString2d\n");
    EXPECT_EQ(st, ZK_OK);
    FreeTyped(&cs);
}

TEST_F(KeyedText, BsplineAndFittedCurveSections)
{
    long st = kDirty;
    tagGPosition2d poles[2] = {P(0, 0), P(1, 0)};
    double knots[4] = {0, 0, 1, 1};
    // Value initialisation leaves the weights pointer null and the flags zero, which is why the
    // expected text has `rational 0`, no weights, and zeros for properties and curve_flag.
    GBspCurve2d b{};
    b.pPoles = poles;
    b.pKnots = knots;
    b.length = -1.0;
    b.numPoles = 2;
    // Poles plus order: 2 + 2 = 4. The hostile cases further down rely on the reader refusing
    // counts that break this relation.
    b.numKnots = 4;
    b.order = 2;
    b.form = 1;
    b.scope = 2;
    const std::string zero = "0.000000000000000e+00\n", one = "1.000000000000000e+00\n";
    // Poles are separated by an empty line, knots are not: the four knots follow each other
    // directly.
    EXPECT_EQ(Print(ZKPrint_GBspCurve2d, b, 0, &st),
              "GBspCurve2d{\norder 2\nnumPoles 2\nnumKnots 4\nrational 0\npPoles\n" + zero + zero + "\n" + one + zero +
                  "pKnots\n" + zero + zero + one + one + "length\n-1.000000000000000e+00\n" +
                  "form 1\nscope 2\nproperties 0\ncurve_flag 0\n}GBspCurve2d\n");
    EXPECT_EQ(st, ZK_OK);

    // With fitType 0 the section ends right after that key. The interchange flag is set to 1 here,
    // yet the expected text has no interchange part for a fitted curve.
    GFitCurve2d f{};
    f.numPoints = 1;
    f.pPoints = poles;
    EXPECT_EQ(Print(ZKPrint_GFitCurve2d, f, 1, &st),
              "GFitCurve2d{\nnumPoints 1\npPoints\n" + zero + zero + "fitType 0\n}GFitCurve2d\n");
    // The same record with fitType 1 gains the order, the closed and tangent flags and the knot
    // count. As that count is 0, no pKnots key follows it.
    f.fitType = 1;
    f.order = 4;
    EXPECT_EQ(Print(ZKPrint_GFitCurve2d, f, 1, &st),
              "GFitCurve2d{\nnumPoints 1\npPoints\n" + zero + zero +
                  "fitType 1\norder 4\nclosedForm 0\ninpStTan 0\ninpEndTan 0\nnumKnots 0\n}GFitCurve2d\n")
        << "fitType 1 writes the order but no fitTol";
    EXPECT_EQ(st, ZK_OK);
}

TEST_F(KeyedText, InterchangeSectionSitsBeforeTheClosingLine)
{
    long st = kDirty;
    const GLine2d line{P(1.0, 2.0), U(1.0, 0.0), 0.0, 3.0};
    const std::string s = Print(ZKPrint_GLine2d, line, 1, &st);
    EXPECT_EQ(st, ZK_OK);
    // The newline at the front of the pattern ties the match to the start of a line, so the name
    // inside a longer token would not count.
    const auto open = s.find("\nZDLbsp_curve{\n");
    const auto close = s.find("\n}ZDLbsp_curve\n}GLine2d\n");
    ASSERT_NE(open, std::string::npos);
    ASSERT_NE(close, std::string::npos);
    // Position plus length equals the size of the text, which proves that the two closing lines
    // are the very end and not merely present somewhere.
    EXPECT_EQ(close + std::string("\n}ZDLbsp_curve\n}GLine2d\n").size(), s.size());
    EXPECT_LT(s.find("end\n"), open);

    // Reading the text back shows that the reader gets past the interchange part and still finds
    // the closing line of the GLine2d section.
    TextFile t(s);
    GLine2d back{};
    ZKRead_GLine2d(t.f, &back, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(back.end, 3.0);
}

// ---- reading --------------------------------------------------------------------------

TEST_F(KeyedText, ReaderSkipsJunkUnknownKeysAndNormalisesDirections)
{
    // The real section follows a bare name and an opening token with a tail. Inside it, values sit
    // on the key's line or below it, an unknown key with a value must be passed over, and a signed
    // number such as +2.5e0 must parse.
    const std::string text =
        "junk before } { GLine2d GLine2d{x\n"  // "GLine2d{x" is no opening token
        "GLine2d{\nrootPoint 1 2\ncolour 7\ndirection\n3\n4\nstart\n-1\nend\n+2.5e0\n}GLine2d\nrest";
    TextFile t(text);
    GLine2d l{};
    long st = kDirty;
    ZKRead_GLine2d(t.f, &l, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(l.rootPoint, P(1, 2)));
    // The direction (3, 4) has length 5, so its unit form is (0.6, 0.8). The other values are kept
    // as read.
    EXPECT_NEAR(l.direction.x, 0.6, 1e-15);
    EXPECT_NEAR(l.direction.y, 0.8, 1e-15);
    EXPECT_EQ(l.start, -1.0);
    EXPECT_EQ(l.end, 2.5);
    char rest[8] = {};
    // Reads on from where the reader stopped. Had it consumed anything beyond its closing token,
    // `rest` would be cut or lost.
    ASSERT_EQ(std::fscanf(t.f, "%7s", rest), 1);
    EXPECT_STREQ(rest, "rest") << "the reader stops after the closing token";
}

TEST_F(KeyedText, ByteFieldsKeepTheLowByteAndLeaveTheNextFieldAlone)
{
    // 259 is 256 + 3, so its low byte is 3. Storing it as a wider integer would spill into the
    // neighbouring `scope`, which must still be 4. The section is on a single line, as blanks
    // separate tokens just as line ends do.
    TextFile t("GLineString2d{ numPoints 1 pPoints 0 0 form 259 scope 4 }GLineString2d");
    GLineString2d ls{};
    long st = kDirty;
    ZKRead_GLineString2d(t.f, &ls, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(ls.form, 3);
    EXPECT_EQ(ls.scope, 4);
    // The record itself is a local; only its point array came from the reader.
    ZKFree(ls.pPoints);
}

// Adds a sample record to the fixture, so the leak check applies to each kind of curve separately.
class KeyedRoundTrip : public KeyedText, public ::testing::WithParamInterface<Sample> {};

TEST_P(KeyedRoundTrip, WriteThenReadGivesTheSameRecordWithAndWithoutInterchange)
{
    for (long with : {0L, 1L}) {
        GTypedCurve2d in = GetParam().make();
        long st = kDirty;
        const std::string text = Print(ZKPrint_GTypedCurve2d, in, with, &st);
        ASSERT_EQ(st, ZK_OK) << "withInterchange " << with;
        TextFile t("noise " + text + "trailing");
        // The record pointer starts as an invalid non-null value. The reader has to treat `out` as
        // pure output: following or freeing the old pointer would crash.
        GTypedCurve2d out{reinterpret_cast<void*>(0x1), 0};
        ZKRead_GTypedCurve2d(t.f, &out, &st);
        EXPECT_EQ(st, ZK_OK);
        // 16 significant digits of text.
        EXPECT_TRUE(Compare(1e-15).Typed(in, out)) << text;
        FreeTyped(&out);
        FreeTyped(&in);
    }
}

// Cuts the text at each length from 0 up to one byte short of the whole and reads the remainder.
TEST_P(KeyedRoundTrip, TruncationAtEveryByteIsStatus1WithNothingLeft)
{
    GTypedCurve2d in = GetParam().make();
    long st = kDirty;
    const std::string text = Print(ZKPrint_GTypedCurve2d, in, 0, &st);
    ASSERT_EQ(st, ZK_OK);
    const std::string closing = "}GTypedCurve2d";
    // The end of the last closing token. rfind is needed because members of a complex string print
    // the same token. A newline follows the token, so only the cut that loses just that newline
    // still holds a complete record and must succeed.
    const std::size_t complete = text.rfind(closing) + closing.size();
    for (std::size_t k = 0; k < text.size(); ++k) {
        TextFile t(text.substr(0, k));
        GTypedCurve2d out{reinterpret_cast<void*>(0x1), 0};
        ZKRead_GTypedCurve2d(t.f, &out, &st);
        EXPECT_EQ(st, k >= complete ? 0 : 1) << "cut at byte " << k;
        if (st != ZK_OK) {
            EXPECT_EQ(out.pRecord, nullptr);
        }
        // Runs after failures too, where the record is null.
        FreeTyped(&out);
    }
    FreeTyped(&in);
}

// Fails the first allocation, then the second, and so on. Should a read need 3 allocations, k = 1
// to 3 must each report ZK_NO_MEMORY; at k = 4 the armed failure is never reached, the read
// succeeds and the loop ends.
TEST_P(KeyedRoundTrip, AllocationFailureAtEveryStepIsStatus6WithNothingLeft)
{
    GTypedCurve2d in = GetParam().make();
    long st = kDirty;
    const std::string text = Print(ZKPrint_GTypedCurve2d, in, 0, &st);
    for (long k = 1; k < 64; ++k) {
        TextFile t(text);
        GTypedCurve2d out{};
        // Armed only after the stream and the text exist, so the countdown covers the reader's
        // allocations alone.
        BSHeapFailAt(k);
        ZKRead_GTypedCurve2d(t.f, &out, &st);
        // Must be asked before the next line disarms the failure. Zero means that the armed
        // failure was used up during the read.
        const bool failed = BSHeapFailPending() == 0;
        BSHeapFailAt(0);
        if (!failed) {
            EXPECT_EQ(st, ZK_OK);
            FreeTyped(&out);
            break;
        }
        EXPECT_EQ(st, ZK_NO_MEMORY) << "allocation " << k;
        EXPECT_EQ(out.pRecord, nullptr);
    }
    FreeTyped(&in);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, KeyedRoundTrip, ::testing::ValuesIn(AllSamples()), Why<Sample>);

TEST_F(KeyedText, BoundariesAndPointGeometryRoundTrip)
{
    GBoundaries2d in = SampleBoundaries();
    long st = kDirty;
    const std::string text = Print(ZKPrint_GBoundaries2d, in, 1, &st);
    ASSERT_EQ(st, ZK_OK);
    TextFile t(text);
    GBoundaries2d out{};
    ZKRead_GBoundaries2d(t.f, &out, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Compare(1e-15).Boundaries(in, out));
    FreeBoundaries(&out);
    FreeBoundaries(&in);

    // The point is written from the stack, but the record read back is a heap block of its own and
    // is freed separately below.
    GPoint2d p{P(0.25, -4.0)};
    GTypedGeometry2d g{&p, GEOM_POINT2D};
    const std::string pt = Print(ZKPrint_GTypedGeometry2d, g, 0, &st);
    EXPECT_EQ(pt, "GTypedGeometry2d{\ntype 140\nGPoint2d{\nposition\n2.500000000000000e-01\n"
                  "-4.000000000000000e+00\n}GPoint2d\n}GTypedGeometry2d\n");
    TextFile tp(pt);
    GTypedGeometry2d back{};
    ZKRead_GTypedGeometry2d(tp.f, &back, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(static_cast<GPoint2d*>(back.pRecord)->position.y, -4.0);
    ZKFree(back.pRecord);
}

// Text that no writer produces: refused with the reader's code, nothing allocated survives.
struct HostileText {
    const char* why;
    std::string text;
    long status;
};
// Googletest calls this to describe a parameter; without it a failure message would show the raw
// bytes of the struct.
void PrintTo(const HostileText& h, std::ostream* os)
{
    *os << h.why;
}

// Inherits the heap comparison, which is what catches an array left behind when a text is refused
// halfway through.
class HostileKeyedText : public KeyedText, public ::testing::WithParamInterface<HostileText> {};

TEST_P(HostileKeyedText, IsRefused)
{
    TextFile t(GetParam().text);
    GTypedCurve2d out{reinterpret_cast<void*>(0x1), 0};
    long st = kDirty;
    ZKRead_GTypedCurve2d(t.f, &out, &st);
    EXPECT_EQ(st, GetParam().status);
    EXPECT_EQ(out.pRecord, nullptr);
    FreeTyped(&out);
}

// Opens n nested complex strings and closes none: the single member of each level is the next
// level. The reader must come back with an error from that depth rather than exhaust the stack.
std::string Deep(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "GTypedCurve2d{ type 112 GComplexString2d{ numCurves 1\n";
    return s;
}

// Both prefixes stop just before a count, so each case only appends the number under test and what
// follows it.
const std::string kLs = "GTypedCurve2d{ type 104 GLineString2d{ numPoints ";
const std::string kBsp = "GTypedCurve2d{ type 127 GBspCurve2d{ order 3 numPoles 2 numKnots ";

// The expected code depends on where a text breaks. 4294967295 is the largest 32-bit count, so it
// parses and fails as a memory request; 99999999999 does not fit and is a text error. For the
// B-spline, order 3 with 2 poles calls for 5 knots, so both 4 and 4294967295 are refused as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileKeyedText,
    ::testing::Values(HostileText{"empty input", "", ZK_TEXT_ERROR},
                      HostileText{"unknown type code", "GTypedCurve2d{ type 99 }GTypedCurve2d", ZK_TEXT_ERROR},
                      HostileText{"point in a typed curve", "GTypedCurve2d{ type 140 GPoint2d{ position 0 0 }GPoint2d",
                                  ZK_TEXT_ERROR},
                      HostileText{"count of 4G points", kLs + "4294967295 pPoints", ZK_NO_MEMORY},
                      HostileText{"count beyond 32 bits", kLs + "99999999999 pPoints", ZK_TEXT_ERROR},
                      HostileText{"negative count", kLs + "-1 pPoints", ZK_TEXT_ERROR},
                      HostileText{"count that is no number", kLs + "3x pPoints", ZK_TEXT_ERROR},
                      HostileText{"value that is no number", kLs + "1 pPoints 0 zero form 1", ZK_TEXT_ERROR},
                      HostileText{"value token longer than the buffer",
                                  kLs + "1 pPoints " + std::string(5000, '7') + " 0", ZK_TEXT_ERROR},
                      HostileText{"knots that disagree with the order", kBsp + "4 rational 0", ZK_TEXT_ERROR},
                      HostileText{"knots that overflow", kBsp + "4294967295 rational 0", ZK_TEXT_ERROR},
                      HostileText{
                          "fitted curve with negative knots",
                          "GTypedCurve2d{ type 145 GFitCurve2d{ numPoints 0 pPoints fitType 1 order 4 closedForm 0 "
                          "inpStTan 0 inpEndTan 0 numKnots -5 pKnots 1 }GFitCurve2d }GTypedCurve2d",
                          ZK_TEXT_ERROR},
                      HostileText{"nesting deeper than any drawing", Deep(5000), ZK_TEXT_ERROR}),
    [](const ::testing::TestParamInfo<HostileText>& i) { return Why(i); });

TEST_F(KeyedText, OversizeTokensBeforeASectionAreSkipped)
{
    GTypedCurve2d in = SampleArc();
    long st = kDirty;
    // The section is preceded by two overlong tokens, the second of which ends in the opening
    // token. A reader that split long tokens into buffer-sized pieces could take that tail for a
    // real start and then fail on the genuine section behind it.
    const std::string text = Print(ZKPrint_GTypedCurve2d, in, 0, &st);
    // A run of 251 characters that ends in the opening token must not be taken for it.
    TextFile t(std::string(100000, 'x') + " " + std::string(240, 'y') + "GTypedCurve2d{ " + text);
    GTypedCurve2d out{};
    ZKRead_GTypedCurve2d(t.f, &out, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Compare(1e-15).Typed(in, out));
    FreeTyped(&out);
    FreeTyped(&in);
}

TEST_F(KeyedText, LargeArraysRoundTripAndTruncatedOnesLeaveNothing)
{
    // The lambdas capture nothing, so they convert to the plain function pointer and each large
    // record is built only when its turn comes.
    struct Case {
        GTypedCurve2d (*make)();
        const char* why;
    } cases[] = {
        {[] { return LargeLineString(9000); }, "line string of 9000 points"},
        {[] { return LargeBsp(5000); }, "rational B-spline of 5000 poles"},
    };
    for (const Case& k : cases) {
        GTypedCurve2d in = k.make();
        long st = kDirty;
        const std::string text = Print(ZKPrint_GTypedCurve2d, in, 0L, &st);
        ASSERT_EQ(st, ZK_OK) << k.why;
        TextFile t(text);
        GTypedCurve2d out{reinterpret_cast<void*>(0x1), 0};
        ZKRead_GTypedCurve2d(t.f, &out, &st);
        EXPECT_EQ(st, ZK_OK) << k.why;
        EXPECT_TRUE(Compare(1e-15).Typed(in, out)) << k.why;
        FreeTyped(&out);
        // Taken after `out` is freed but while `in` is alive, so the baseline includes the blocks
        // of `in`. Each failed read must return to exactly this count.
        const long before = BSHeapOutstanding();
        // Cutting at every byte would be far too slow for texts of this size. The three fractions
        // fall well inside the long arrays, where part of the data has already been read.
        for (double at : {0.3, 0.6, 0.9}) {
            const std::size_t cut = static_cast<std::size_t>(at * static_cast<double>(text.size()));
            TextFile part(text.substr(0, cut));
            GTypedCurve2d got{nullptr, 0};
            ZKRead_GTypedCurve2d(part.f, &got, &st);
            EXPECT_EQ(st, ZK_LIBRARY_ERROR) << k.why << ", cut at " << cut;
            EXPECT_EQ(got.pRecord, nullptr) << k.why << ", cut at " << cut;
            EXPECT_EQ(BSHeapOutstanding(), before) << k.why << ", cut at " << cut;
        }
        FreeTyped(&in);
    }
}

}  // namespace
