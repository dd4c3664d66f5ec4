// The plain numeric reader: field order, angle units, the interchange choice, and hostile input.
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

// Owns a temporary file that holds the given text for as long as the object lives, so a test
// passes f to a reader and never closes it.
struct Text {
    explicit Text(const std::string& s) : f(draftcore_test::OpenTempStream())
    {
        std::fwrite(s.data(), 1, s.size(), f);
        // Standard C requires a repositioning between writing to a stream and reading from it.
        // This also puts the reader at the first character.
        std::rewind(f);
    }
    ~Text() { std::fclose(f); }
    std::FILE* f;
};

// Each test must release what it read before its body ends, because TearDown compares the heap
// count with the one taken in SetUp. For refused input the readers have to clean up after
// themselves.
class PlainReader : public ::testing::Test {
protected:
    void SetUp() override { heap_ = BSHeapOutstanding(); }
    void TearDown() override { EXPECT_EQ(BSHeapOutstanding(), heap_) << "blocks left behind"; }
    long heap_ = 0;
};

TEST_F(PlainReader, ArcAnglesAreRadiansInTheArcReadersAndDegreesInTheTypedReader)
{
    // The same eight numbers go to both readers: centre, major axis, ratio, orientation and two
    // angles. The arc reader keeps 90 as it stands, while the typed reader, which takes the code
    // 116 first, turns it into 90 * pi / 180.
    const std::string numbers = "0 0  1 0  1  1  0 90";
    Text a(numbers);
    GArc2d arc{};
    long st = kDirty;
    ZKReadArc2d(a.f, &arc, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(arc.startAngle, 0.0);
    EXPECT_EQ(arc.endAngle, 90.0);

    Text t("116 " + numbers);
    GTypedCurve2d tc{};
    ZKReadGTypedCurve2d(t.f, &tc, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(tc.type, GEOM_ARC2D);
    EXPECT_EQ(static_cast<GArc2d*>(tc.pRecord)->startAngle, 0.0);
    EXPECT_EQ(static_cast<GArc2d*>(tc.pRecord)->endAngle, 1.5707963267948966);
    FreeTyped(&tc);
}

TEST_F(PlainReader, TypedReaderLeavesTheTypeByteOfAnUnknownCodeUnwritten)
{
    // 105 is a kind the degree reader has no numbers for; 77 is no kind at all.
    for (const char* text : {"105 0 0 1 0 1", "77 1 2 3"}) {
        Text t(text);
        // The type starts as a valid code that differs from both inputs, so any write to it on the
        // refused path would show.
        GTypedCurve2d tc{nullptr, GEOM_LINE2D};
        long st = kDirty;
        ZKReadGTypedCurve2d(t.f, &tc, &st);
        EXPECT_NE(st, ZK_OK) << text;
        EXPECT_EQ(tc.type, GEOM_LINE2D) << text;
        EXPECT_EQ(tc.pRecord, nullptr) << text;
    }
}

TEST_F(PlainReader, LinesNormaliseTheirDirectionAndBoundariesOfNoneStayNull)
{
    // Root (1, 2), direction (0, 2), start -1 and end 4. The direction is scaled to (0, 1), but
    // the parameters stay as written: end is 4 and not 8.
    Text t("1 2\n0 2\n-1\n4\n");
    GLine2d l{};
    long st = kDirty;
    ZKReadLine2d(t.f, 0, &l, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(l.direction.x, 0.0);
    EXPECT_EQ(l.direction.y, 1.0);
    EXPECT_EQ(l.end, 4.0);

    Text b("0");
    GBoundaries2d bd{reinterpret_cast<GComplexString2d*>(0x1), 7};
    ZKReadBoundary2d(b.f, &bd, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(bd.pBoundaries, nullptr);
    EXPECT_EQ(bd.numBoundaries, 0u);
}

TEST_F(PlainReader, FittedCurveFromInterchangeIsRefusedAndTheOtherKindsComeFromTheLibraryText)
{
    Text fit("145 1 0 0 0");
    GTypedCurve2d tc{};
    long st = kDirty;
    ZKReadTypedCurveOpt2d(fit.f, 1, &tc, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(tc.pRecord, nullptr);

    // The library's own text of a line, as its printer writes it.
    const GLine2d line{P(1.0, 2.0), U(0.6, 0.8), 0.0, 5.0};
    ZDLbsp_curve* curve = nullptr;
    ZKGLine2dToZDLbsp_curve(&line, &curve, &st);
    ASSERT_EQ(st, ZK_OK);
    std::FILE* f = draftcore_test::OpenTempStream();
    // The code goes in front of the library's text because the typed reader chooses the kind by
    // the first number.
    std::fputs("103 ", f);
    char scratch = 0;
    ASSERT_NE(BSprintbspc(f, &scratch, curve, 0), 0);
    long rc = 0;
    BSfreecv(&rc, curve);
    std::rewind(f);
    ZKReadTypedCurveOpt2d(f, 1, &tc, &st);
    std::fclose(f);
    ASSERT_EQ(st, ZK_OK);
    // Only the end points are compared, each worked out as root plus parameter times direction.
    // The reader is thus free to pick another root point and range for the same segment.
    const GLine2d& back = *static_cast<GLine2d*>(tc.pRecord);
    EXPECT_TRUE(
        Near(P(back.rootPoint.x + back.start * back.direction.x, back.rootPoint.y + back.start * back.direction.y),
             P(1.0, 2.0)));
    EXPECT_TRUE(Near(P(back.rootPoint.x + back.end * back.direction.x, back.rootPoint.y + back.end * back.direction.y),
                     P(4.0, 6.0)));
    FreeTyped(&tc);
}

// A complex string of a line string and an ellipse, each member with its interchange flag 0.
const std::string kComplex = "2  0 104 3  0 0  1 0  1 1  1 1   0 115 0 0 2 0 0.5 1   1 1";

TEST_F(PlainReader, ComplexStringReadsItsMembersInOrder)
{
    Text t(kComplex);
    // The text gives the count 2, then for each member its flag, code and body, and last the form
    // and scope of the whole. In this format those two follow the members, whereas the binary
    // stream puts them before.
    GComplexString2d cs{};
    long st = kDirty;
    ZKReadComplexString2d(t.f, &cs, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(cs.numCurves, 2u);
    EXPECT_EQ(cs.pCurves[0].type, GEOM_LINESTRING2D);
    EXPECT_EQ(static_cast<GLineString2d*>(cs.pCurves[0].pRecord)->numPoints, 3u);
    EXPECT_EQ(cs.pCurves[1].type, GEOM_ELLIPSE2D);
    EXPECT_EQ(static_cast<GEllipse2d*>(cs.pCurves[1].pRecord)->minorMajorRatio, 0.5);
    EXPECT_EQ(cs.form, 1);
    FreeComplex(&cs);
}

TEST_F(PlainReader, TruncationAtEveryByteIsStatus1WithNothingLeft)
{
    for (std::size_t k = 0; k + 1 < kComplex.size(); ++k) {
        // Every cut leaves the record short; a cut inside a type code leaves another code (5).
        Text t(kComplex.substr(0, k));
        GComplexString2d cs{};
        long st = kDirty;
        ZKReadComplexString2d(t.f, &cs, &st);
        // A cut inside 104 or 115 leaves 1, 10 or 11, which reads as a complete but unknown code
        // and gives 5. At byte 6 the text ends in 1, at byte 7 in 10, and at byte 8 the code is
        // whole, so the missing count gives 1. A cut inside 0.5 still leaves a number, and the
        // record then fails at the next one.
        const bool insideCode = kComplex[k] != ' ' && k > 0 && kComplex[k - 1] != ' ' &&
                                (kComplex.compare(k - 1, 2, "10") == 0 || kComplex.compare(k - 1, 2, "11") == 0 ||
                                 kComplex.compare(k - 2, 3, "104") == 0 || kComplex.compare(k - 2, 3, "115") == 0);
        EXPECT_EQ(st, insideCode ? 5 : 1) << "cut at byte " << k;
        EXPECT_EQ(cs.pCurves, nullptr);
    }
}

TEST_F(PlainReader, ALargeComplexStringReadsWholeAndACutOneLeavesNothing)
{
    // More members, and more points in a member, than a reader's first block holds.
    const int members = 5000, points = 9000;
    // The count includes the line string that comes first, hence members + 1. The lines therefore
    // occupy indices 1 to 5000, and the last has its root at (4999, 0).
    std::string text = std::to_string(members + 1) + "  0 104 " + std::to_string(points);
    for (int i = 0; i < points; ++i)
        text += " " + std::to_string(i) + " " + std::to_string(i % 3);
    text += " 1 0";
    for (int i = 0; i < members; ++i)
        text += "  0 103 " + std::to_string(i) + " 0 1 0 0 1";
    text += "  1 1";
    {
        Text t(text);
        GComplexString2d cs{};
        long st = kDirty;
        ZKReadComplexString2d(t.f, &cs, &st);
        ASSERT_EQ(st, ZK_OK);
        ASSERT_EQ(cs.numCurves, static_cast<std::uint32_t>(members + 1));
        const auto* ls = static_cast<const GLineString2d*>(cs.pCurves[0].pRecord);
        ASSERT_EQ(ls->numPoints, static_cast<std::uint32_t>(points));
        // The last point is number 8999, and 8999 % 3 is 2, so (8999, 2) is expected. A block lost
        // or copied twice while the array grew would shift it.
        EXPECT_TRUE(Near(ls->pPoints[points - 1], P(points - 1, (points - 1) % 3)));
        EXPECT_EQ(cs.pCurves[members].type, GEOM_LINE2D);
        EXPECT_TRUE(Near(static_cast<const GLine2d*>(cs.pCurves[members].pRecord)->rootPoint, P(members - 1, 0)));
        FreeComplex(&cs);
    }
    for (double at : {0.2, 0.5, 0.9}) {
        Text t(text.substr(0, static_cast<std::size_t>(at * static_cast<double>(text.size()))));
        GComplexString2d cs{};
        long st = kDirty;
        ZKReadComplexString2d(t.f, &cs, &st);
        // Only failure is asked for, not a particular status, since a cut at a fraction of the
        // length may fall inside a type code or between numbers.
        EXPECT_NE(st, ZK_OK) << "cut at " << at;
        EXPECT_EQ(cs.pCurves, nullptr) << "cut at " << at;
    }
}

struct HostilePlain {
    const char* why;
    std::string text;
    long status;
};
void PrintTo(const HostilePlain& h, std::ostream* os)
{
    *os << h.why;
}

// Deriving from PlainReader brings the heap check along, so a refused text that left a block
// behind fails in TearDown.
class HostilePlainText : public PlainReader, public ::testing::WithParamInterface<HostilePlain> {};

TEST_P(HostilePlainText, IsRefused)
{
    Text t(GetParam().text);
    // The bad pointer must be null after the refusal. Nothing is freed in this test, so the reader
    // itself has to release whatever it had built.
    GTypedCurve2d tc{reinterpret_cast<void*>(0x1), 0};
    long st = kDirty;
    ZKReadTypedCurveOpt2d(t.f, 0, &tc, &st);
    EXPECT_EQ(st, GetParam().status);
    EXPECT_EQ(tc.pRecord, nullptr);
}

std::string Deep(int n)
{
    std::string s;
    // One level is code 112, count 1 and the flag 0 of its single member, whose code is then the
    // start of the next level.
    for (int i = 0; i < n; ++i)
        s += "112 1 0 ";
    return s;
}

// A count that is no valid number, such as -3, is a text error, while 4294967295 is valid but more
// than the reader will allocate. The two must keep different statuses.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostilePlainText,
    ::testing::Values(HostilePlain{"empty", "", ZK_TEXT_ERROR},
                      HostilePlain{"unknown code", "77 1 2 3", ZK_INVALID_ARG},
                      HostilePlain{"negative count", "104 -3 0 0", ZK_TEXT_ERROR},
                      HostilePlain{"count of 4G points", "104 4294967295 0 0", ZK_NO_MEMORY},
                      HostilePlain{"number that does not convert", "103 1 2 x 4 0 1", ZK_TEXT_ERROR},
                      HostilePlain{"oversize token", "103 1 2 " + std::string(4000, '9') + " 4 0 1", ZK_TEXT_ERROR},
                      HostilePlain{"fitted curve with 4G knots", "145 0 1 4 0 0 0 0 1 4294967295", ZK_NO_MEMORY},
                      HostilePlain{"nesting deeper than any drawing", Deep(5000), ZK_TEXT_ERROR}),
    [](const ::testing::TestParamInfo<HostilePlain>& i) { return Why(i); });

TEST_F(PlainReader, AllocationFailureAtEveryStepIsStatus6WithNothingLeft)
{
    // Each pass makes a later allocation fail, until one read completes with the armed failure
    // still pending. The text is opened afresh each time because a failed read leaves the file
    // somewhere in the middle.
    for (long k = 1; k < 32; ++k) {
        Text t(kComplex);
        GComplexString2d cs{};
        long st = kDirty;
        BSHeapFailAt(k);
        ZKReadComplexString2d(t.f, &cs, &st);
        const bool failed = BSHeapFailPending() == 0;
        BSHeapFailAt(0);
        if (!failed) {
            EXPECT_EQ(st, ZK_OK);
            FreeComplex(&cs);
            break;
        }
        EXPECT_EQ(st, ZK_NO_MEMORY) << "allocation " << k;
        // After a failure the record must already be empty, so FreeComplex is called only on the
        // pass that succeeds.
        EXPECT_EQ(cs.pCurves, nullptr);
    }
}

}  // namespace
