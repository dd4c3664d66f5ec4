// The stream format: bytes as the format lays them out, round trips of every record, and a
// stream that breaks at every byte, in both directions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "comapi.h"
#include "faulty_stream.h"
#include "planar_test_support.h"
#include "planekit.h"
#include "sample_records.h"
#include "splinecore.h"
#include "stream_sources.h"

using namespace planekit_test;
using Bytes = std::vector<unsigned char>;

namespace {

// Little-endian bytes of the values a golden fixture is written from.
void Put(Bytes& b, std::initializer_list<int> raw)
{
    // The values come in as int so that a literal such as 0xE0 fits the braces without a cast.
    // Each one is narrowed to a single byte here, so a caller passes 0 to 255 and splits wider
    // numbers itself.
    for (int v : raw)
        b.push_back(static_cast<unsigned char>(v));
}
// Doubles whose bit patterns are spelled out here: 0, 0.5, 1, 2, -1.
void PutD(Bytes& b, double d)
{
    // The low byte goes first: 0.5 is 0x3FE0000000000000, so its two nonzero bytes, 0xE0 and 0x3F,
    // come last. A value outside the five fails the test instead of writing a guess. Minus zero
    // compares equal to 0.0 and would get the all-zero pattern.
    if (d == 0.0)
        Put(b, {0, 0, 0, 0, 0, 0, 0, 0});
    else if (d == 0.5)
        Put(b, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F});
    else if (d == 1.0)
        Put(b, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
    else if (d == 2.0)
        Put(b, {0, 0, 0, 0, 0, 0, 0x00, 0x40});
    else if (d == -1.0)
        Put(b, {0, 0, 0, 0, 0, 0, 0xF0, 0xBF});
    else
        ADD_FAILURE() << "no fixture pattern for " << d;
}

// Serialises one typed curve into a fresh stream and hands back its bytes. The writer's status
// passes straight to the caller, who has to check it before relying on the bytes, since a failed
// write can leave only part of a record.
Bytes Write(const GTypedCurve2d& tc, long* status)
{
    comapi::MemoryStream s;
    ZKGTypedCurveWriteToStream2d(&s, &tc, status);
    return s.bytes();
}

// The heap count is taken before each test body and compared after it, so a test has to free every
// record it made or read before it returns. A failed ASSERT leaves the body early and can
// therefore bring a second report about blocks left behind.
class StreamFormat : public ::testing::Test {
protected:
    void SetUp() override { heap_ = BSHeapOutstanding(); }
    void TearDown() override { EXPECT_EQ(BSHeapOutstanding(), heap_) << "blocks left behind"; }
    long heap_ = 0;
};

TEST_F(StreamFormat, GoldenBytesOfAnArcAndALine)
{
    GTypedCurve2d arc = NewTyped(GEOM_ARC2D);
    // The fields differ enough to show a swap: centre (1, 2), major axis (0.5, 0), ratio 1,
    // orientation 1, angles 0 to 2. The orientation byte sits between the fifth and sixth double,
    // with no padding around it.
    Rec<GArc2d>(arc) = GArc2d{{1.0, 2.0}, {0.5, 0.0}, 1.0, 1, 0.0, 2.0};
    long st = kDirty;
    const Bytes got = Write(arc, &st);
    EXPECT_EQ(st, ZK_OK);
    Bytes want;
    Put(want, {116});
    PutD(want, 1.0);
    PutD(want, 2.0);
    PutD(want, 0.5);
    PutD(want, 0.0);
    PutD(want, 1.0);
    Put(want, {1});
    PutD(want, 0.0);
    PutD(want, 2.0);
    // Seven doubles and the orientation byte make 7 * 8 + 1 = 57, after one type byte. Checking
    // the length of the expected bytes first catches a mistake in the fixture itself.
    EXPECT_EQ(want.size(), 1u + 57u);
    EXPECT_EQ(got, want);
    FreeTyped(&arc);

    GTypedCurve2d line = NewTyped(GEOM_LINE2D);
    Rec<GLine2d>(line) = GLine2d{{-1.0, 0.0}, {0.0, 1.0}, 0.5, 2.0};
    const Bytes gotLine = Write(line, &st);
    EXPECT_EQ(st, ZK_OK);
    want.clear();
    Put(want, {103});
    // A line is six doubles in a row: root point, direction, start and end parameter. It has no
    // flag bytes, hence 48.
    for (double d : {-1.0, 0.0, 0.0, 1.0, 0.5, 2.0})
        PutD(want, d);
    EXPECT_EQ(want.size(), 1u + 48u);
    EXPECT_EQ(gotLine, want);
    FreeTyped(&line);
}

TEST_F(StreamFormat, GoldenBytesOfALineStringAndAFitCurveOfType0)
{
    GTypedCurve2d ls = NewTyped(GEOM_LINESTRING2D);
    GLineString2d& r = Rec<GLineString2d>(ls);
    r.numPoints = 2;
    // Point 0 is never assigned, yet its expected bytes are two zero doubles, so this test depends
    // on NewArray handing out zeroed elements.
    r.pPoints = NewArray<tagGPosition2d>(2);
    r.pPoints[1] = {1.0, 2.0};
    r.form = 2;
    r.scope = 1;
    long st = kDirty;
    Bytes want;
    // After type 104 comes the count 2 as four bytes, low byte first, then form 2 and scope 1. The
    // points follow these two bytes, so a reader knows form and scope before it reaches the array.
    Put(want, {104, 2, 0, 0, 0, 2, 1});
    for (double d : {0.0, 0.0, 1.0, 2.0})
        PutD(want, d);
    EXPECT_EQ(Write(ls, &st), want);
    EXPECT_EQ(st, ZK_OK);
    FreeTyped(&ls);

    GTypedCurve2d fit = SampleFit(0, false, false);
    const Bytes got = Write(fit, &st);
    EXPECT_EQ(st, ZK_OK);
    // Two points of 16 bytes give 1 + 4 + 32 + 1 = 38. With fitType 0 nothing may follow that last
    // byte, which is why the next check looks at the back of the buffer.
    EXPECT_EQ(got.size(), 1u + 4u + 16u * 2u + 1u) << "type byte, count, points, fitType";
    EXPECT_EQ(got.back(), 0) << "fitType 0 ends the body";
    FreeTyped(&fit);
}

TEST_F(StreamFormat, GoldenBytesOfATransformAndABox)
{
    // The four matrix entries are all different, so writing columns before rows would give 1, -1,
    // 2, 0.5 and fail against the expected 1, 2, -1, 0.5. The record has no type byte: seven
    // doubles and three flag bytes make 59.
    tagGTransf2d t{};
    t.matrix.m[0][0] = 1.0;
    t.matrix.m[0][1] = 2.0;
    t.matrix.m[1][0] = -1.0;
    t.matrix.m[1][1] = 0.5;
    t.translation = {2.0, 0.0};
    t.scaling = 1.0;
    t.hasRot = 1;
    t.hasRef = 0;
    t.hasShe = 1;
    comapi::MemoryStream s;
    long st = kDirty;
    ZKGTransfWriteToStream2d(&s, &t, &st);
    EXPECT_EQ(st, ZK_OK);
    Bytes want;
    for (double d : {1.0, 2.0, -1.0, 0.5, 2.0, 0.0, 1.0})
        PutD(want, d);
    Put(want, {1, 0, 1});
    EXPECT_EQ(want.size(), 59u);
    EXPECT_EQ(s.bytes(), want);

    s.Rewind();
    tagGTransf2d back{};
    ZKGTransfReadFromStream2d(&s, &back, &st);
    EXPECT_EQ(st, ZK_OK);
    // The matrix is compared as raw memory, which demands the same bit patterns and not merely
    // values that compare equal.
    EXPECT_EQ(std::memcmp(&back.matrix, &t.matrix, sizeof t.matrix), 0);
    EXPECT_EQ(back.scaling, 1.0);
    EXPECT_EQ(back.hasShe, 1);

    comapi::MemoryStream b;
    // A box is its two corner points and nothing else, four doubles or 32 bytes. The reader of
    // such a record must already know what it is reading, as no type byte introduces it.
    const tagGBox2d box{{-1.0, 0.0}, {2.0, 0.5}};
    ZKGBoxWriteToStream2d(&b, &box, &st);
    want.clear();
    for (double d : {-1.0, 0.0, 2.0, 0.5})
        PutD(want, d);
    EXPECT_EQ(b.bytes(), want);
}

TEST_F(StreamFormat, NullArgumentsAndTheBoxReaderException)
{
    // The box reader answers a null stream or a null box with a status of its own, while the other
    // functions called here answer ZK_INVALID_ARG. Callers may tell the two apart, so the box
    // reader must not be brought into line with the rest.
    comapi::MemoryStream s;
    tagGBox2d box{};
    long st = kDirty;
    ZKGBoxReadFromStream2d(nullptr, &box, &st);
    EXPECT_EQ(st, ZK_BOX_READ_REFUSED);
    ZKGBoxReadFromStream2d(&s, nullptr, &st);
    EXPECT_EQ(st, ZK_BOX_READ_REFUSED);
    ZKGBoxWriteToStream2d(nullptr, &box, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKGTypedCurveReadFromStream2d(&s, nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKGBoundariesWriteToStream2d(nullptr, nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

// StreamFormat already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base and make the class ambiguous. The
// heap check of the base fixture runs for each sample as well.
class StreamRoundTrip : public StreamFormat, public ::testing::WithParamInterface<Sample> {};

TEST_P(StreamRoundTrip, WriteThenReadGivesTheSameRecord)
{
    GTypedCurve2d in = GetParam().make();
    long st = kDirty;
    comapi::MemoryStream s;
    ZKGTypedCurveWriteToStream2d(&s, &in, &st);
    ASSERT_EQ(st, ZK_OK);
    s.Rewind();
    GTypedCurve2d out{reinterpret_cast<void*>(0x1), 0};  // garbage the reader must not trust
    ZKGTypedCurveReadFromStream2d(&s, &out, &st);
    EXPECT_EQ(st, ZK_OK);
    // Doubles travel as their own bits, so the comparison is made with 0.0 and needs no allowance
    // for rounding.
    EXPECT_TRUE(Compare(0.0).Typed(in, out));
    EXPECT_EQ(s.position(), s.bytes().size()) << "the reader takes exactly the record";
    FreeTyped(&out);
    FreeTyped(&in);
}

TEST_P(StreamRoundTrip, ABreakAtEveryByteGivesStatus4AndLeavesAReleasableRecord)
{
    GTypedCurve2d in = GetParam().make();
    long st = kDirty;
    const Bytes bytes = Write(in, &st);
    ASSERT_EQ(st, ZK_OK);
    for (FaultyStream::Mode mode : {FaultyStream::Mode::Fail, FaultyStream::Mode::Short}) {
        // Here k is the number of bytes that pass before the break. At k = 0 even the type byte is
        // lost, and the last pass lacks just the final byte. k equal to the size is left out,
        // because the whole record would then get through.
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            FaultyStream r(bytes, k, mode);
            // The pointer starts as 0x1, so the FreeTyped after the failed read works only if the
            // reader has replaced it with null or with a record it allocated. This must hold even
            // when the break comes before the type byte.
            GTypedCurve2d out{reinterpret_cast<void*>(0x1), 0};
            ZKGTypedCurveReadFromStream2d(&r, &out, &st);
            EXPECT_EQ(st, ZK_STREAM_ERROR) << "read broken at byte " << k;
            FreeTyped(&out);

            FaultyStream w(Bytes{}, k, mode);
            ZKGTypedCurveWriteToStream2d(&w, &in, &st);
            EXPECT_EQ(st, ZK_STREAM_ERROR) << "write broken at byte " << k;
            EXPECT_LE(w.inner().bytes().size(), k) << "nothing is written past the break";
        }
    }
    FreeTyped(&in);
}

// Here the partly filled record goes to the library's own release function instead of the test
// helper. That function must cope with arrays and nested members that were never reached; the
// fixture's heap count shows whether the blocks that had been allocated went too.
TEST_P(StreamRoundTrip, AHalfReadRecordIsReleasedByTheTypedCurveFreeMem)
{
    GTypedCurve2d in = GetParam().make();
    long st = kDirty;
    const Bytes bytes = Write(in, &st);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        FaultyStream r(bytes, k, FaultyStream::Mode::Short);
        GTypedCurve2d out{reinterpret_cast<void*>(0x1), 0};
        ZKGTypedCurveReadFromStream2d(&r, &out, &st);
        ASSERT_EQ(st, ZK_STREAM_ERROR);
        long freed = kDirty;
        ZKGTypedCurveFreeMem2d(&out, &freed);
        EXPECT_EQ(out.pRecord, nullptr);
    }
    FreeTyped(&in);
}

TEST_P(StreamRoundTrip, AllocationFailureAtEveryStepIsStatus6WithoutLeaks)
{
    GTypedCurve2d in = GetParam().make();
    long st = kDirty;
    const Bytes bytes = Write(in, &st);
    // Makes the k-th allocation fail for k = 1, 2, 3 and so on, until a read finishes without
    // reaching the armed one. A record that needs three blocks fails at 1, 2 and 3, passes at 4
    // and ends the loop. The bound of 64 keeps the loop finite.
    for (long k = 1; k < 64; ++k) {
        comapi::MemoryStream r(bytes.data(), bytes.size());
        GTypedCurve2d out{nullptr, 0};
        BSHeapFailAt(k);
        ZKGTypedCurveReadFromStream2d(&r, &out, &st);
        // Nothing pending means the armed failure has fired. This has to be asked before the next
        // line disarms it, and the disarming has to come before any later work on the same heap.
        const bool failed = BSHeapFailPending() == 0;
        BSHeapFailAt(0);
        if (!failed) {
            EXPECT_EQ(st, ZK_OK);
            FreeTyped(&out);
            break;
        }
        EXPECT_EQ(st, ZK_NO_MEMORY) << "allocation " << k;
        FreeTyped(&out);
    }
    FreeTyped(&in);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, StreamRoundTrip, ::testing::ValuesIn(AllSamples()), Why<Sample>);

TEST_F(StreamFormat, BoundariesAndValueTypesRoundTrip)
{
    GBoundaries2d in = SampleBoundaries();
    // Four records lie back to back in one stream with nothing between them. Reading must follow
    // the order of writing, and a reader that took one byte too many or too few would shift all
    // that comes after it.
    comapi::MemoryStream s;
    long st = kDirty;
    ZKGBoundariesWriteToStream2d(&s, &in, &st);
    ASSERT_EQ(st, ZK_OK);
    // One third has no finite binary form and -2.0e300 is near the end of the range, so a detour
    // through decimal text or float would change them. The single off-diagonal 7.0 in the matrix
    // below would reveal a transposed read.
    const tagGPosition2d p{1.0 / 3.0, -2.0e300};
    const tagGUnitVector2d u{0.6, -0.8};
    tagGMatrix2d m{};
    m.m[0][1] = 7.0;
    ZKGPositionWriteToStream2d(&s, &p, &st);
    ZKGUnitVectorWriteToStream2d(&s, &u, &st);
    ZKGMatrixWriteToStream2d(&s, &m, &st);
    ASSERT_EQ(st, ZK_OK);

    s.Rewind();
    GBoundaries2d out{};
    ZKGBoundariesReadFromStream2d(&s, &out, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Compare(0.0).Boundaries(in, out));
    tagGPosition2d p2{};
    tagGUnitVector2d u2{};
    tagGMatrix2d m2{};
    ZKGPositionReadFromStream2d(&s, &p2, &st);
    ZKGUnitVectorReadFromStream2d(&s, &u2, &st);
    ZKGMatrixReadFromStream2d(&s, &m2, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(p2.x, p.x);
    EXPECT_EQ(p2.y, p.y);
    EXPECT_EQ(u2.y, u.y);
    EXPECT_EQ(m2.m[0][1], 7.0);
    FreeBoundaries(&out);
    FreeBoundaries(&in);
}

TEST_F(StreamFormat, EmptyListsReadAsNullArrays)
{
    // Count 0 in four bytes, then form 1 and scope 2. There is no type byte because the complex
    // string reader is called directly.
    const Bytes noCurves = {0, 0, 0, 0, 1, 2};
    comapi::MemoryStream s(noCurves.data(), noCurves.size());
    // The record starts with a bad pointer and a count of 9. The reader has to overwrite both even
    // when there is nothing to allocate, or a later release would walk nine members at address 1.
    GComplexString2d cs{reinterpret_cast<GTypedCurve2d*>(0x1), 9, 0, 0};
    long st = kDirty;
    ZKGComplexStringReadFromStream2d(&s, &cs, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(cs.pCurves, nullptr);
    EXPECT_EQ(cs.numCurves, 0u);
    EXPECT_EQ(cs.form, 1);
    EXPECT_EQ(cs.scope, 2);

    const Bytes noStrings = {0, 0, 0, 0};
    comapi::MemoryStream b(noStrings.data(), noStrings.size());
    GBoundaries2d bd{reinterpret_cast<GComplexString2d*>(0x1), 3};
    ZKGBoundariesReadFromStream2d(&b, &bd, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(bd.pBoundaries, nullptr);
}

TEST_F(StreamFormat, NonRationalBsplineHasNoWeightsAndTheSourceCurveFollowsItsFlag)
{
    GTypedCurve2d plain = SampleBsp(false, false);
    GTypedCurve2d withSource = SampleBsp(false, true);
    long st = kDirty;
    const Bytes a = Write(plain, &st);
    const Bytes b = Write(withSource, &st);
    // type, numPoles, poles, rational, numKnots, knots, length, flag, order, form, scope, properties
    EXPECT_EQ(a.size(), 1u + 4 + 3 * 16 + 4 + 4 + 6 * 8 + 8 + 1 + 4);
    // The curve flag lies at offset 117. When it is 1, the source arc starts at 118 with its own
    // type byte and takes 58 bytes, and the closing order, form, scope and properties move back to
    // offset 176.
    EXPECT_EQ(a[1 + 4 + 48 + 4 + 4 + 48 + 8], 0) << "curve flag 0";
    EXPECT_EQ(b[1 + 4 + 48 + 4 + 4 + 48 + 8], 1) << "curve flag 1";
    EXPECT_EQ(b.size(), a.size() + 1 + 57) << "the whole arc follows its flag";
    EXPECT_EQ(b[1 + 4 + 48 + 4 + 4 + 48 + 8 + 1], GEOM_ARC2D);

    comapi::MemoryStream s(a.data(), a.size());
    GTypedCurve2d out{};
    ZKGTypedCurveReadFromStream2d(&s, &out, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(Rec<GBspCurve2d>(out).pWeights, nullptr);
    FreeTyped(&out);
    FreeTyped(&plain);
    FreeTyped(&withSource);
}

// Streams no writer produces: each is refused without a crash, a leak or an attempt to allocate
// what the count asks.
struct Hostile {
    const char* why;
    Bytes bytes;
    long status;
};

// GoogleTest finds this by argument-dependent lookup and prints the short reason for a failed case
// instead of dumping the bytes, which run to 700000 for the deepest nesting.
void PrintTo(const Hostile& h, std::ostream* os)
{
    *os << h.why;
}

class HostileStream : public StreamFormat, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileStream, IsRefused)
{
    const Bytes& b = GetParam().bytes;
    comapi::MemoryStream s(b.data(), b.size());
    // The target starts with a bad pointer here too, so the FreeTyped at the end also checks that
    // a refusal leaves something that can be released.
    GTypedCurve2d out{reinterpret_cast<void*>(0x1), 0};
    long st = kDirty;
    ZKGTypedCurveReadFromStream2d(&s, &out, &st);
    EXPECT_EQ(st, GetParam().status);
    FreeTyped(&out);
}

Bytes Nested(int depth)
{
    // A chain of complex strings of one member each, `depth` deep, ending in nothing.
    Bytes b;
    // One level is seven bytes: type 112, count 1 in four bytes, form 0 and scope 0. Nested(5) is
    // 35 bytes and stops where the sixth type byte should be, a short read. Nested(100000) expects
    // ZK_INVALID_ARG, so it must be refused for its depth before the data runs out.
    for (int i = 0; i < depth; ++i)
        Put(b, {112, 1, 0, 0, 0, 0, 0});
    return b;
}

Bytes BspWithCounts(unsigned numKnots, unsigned char order)
{
    Bytes b;
    Put(b, {127, 2, 0, 0, 0});
    for (int i = 0; i < 4; ++i)
        PutD(b, 0.0);
    Put(b, {0, 0, 0, 0});
    // The count is split by hand, low byte first, because Put takes single bytes: 4 becomes 4, 0,
    // 0, 0.
    Put(b, {static_cast<int>(numKnots & 0xFF), static_cast<int>(numKnots >> 8 & 0xFF),
            static_cast<int>(numKnots >> 16 & 0xFF), static_cast<int>(numKnots >> 24)});
    // At most 16 knots are written, so a count of 4G does not build gigabytes here. The first half
    // are 0.0 and the rest 1.0: four knots give 0, 0, 1, 1.
    for (unsigned i = 0; i < numKnots && i < 16; ++i)
        PutD(b, i < numKnots / 2 ? 0.0 : 1.0);
    PutD(b, -1.0);
    Put(b, {0, order, 1, 1, 0});
    return b;
}

// Knots must number poles plus order, and there are two poles. Order 3 needs five, so four
// disagree. Order 0 with two knots does agree, which leaves the order itself as the only reason to
// refuse. The bytes 1, 0, 0, 1 are a count of 16777217.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileStream,
    ::testing::Values(Hostile{"empty stream", {}, ZK_STREAM_ERROR},
                      Hostile{"unknown type code", {99, 1, 2, 3}, ZK_INVALID_ARG},
                      Hostile{"line string of 4G points", {104, 0xFF, 0xFF, 0xFF, 0xFF, 1, 1}, ZK_NO_MEMORY},
                      Hostile{"line string of 16M plus one points", {104, 1, 0, 0, 1, 1, 1}, ZK_NO_MEMORY},
                      Hostile{"fitted curve of 4G points", {145, 0xFF, 0xFF, 0xFF, 0xFF}, ZK_NO_MEMORY},
                      Hostile{"complex string of 4G members", {112, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, ZK_NO_MEMORY},
                      Hostile{"B-spline whose knots disagree with its order", BspWithCounts(4, 3), ZK_INVALID_ARG},
                      Hostile{"B-spline of order 0", BspWithCounts(2, 0), ZK_INVALID_ARG},
                      Hostile{"B-spline of 4G knots", BspWithCounts(0xFFFFFFFFu, 3), ZK_INVALID_ARG},
                      Hostile{"nesting deeper than any drawing", Nested(100000), ZK_INVALID_ARG},
                      Hostile{"nesting that ends early", Nested(5), ZK_STREAM_ERROR}),
    [](const ::testing::TestParamInfo<Hostile>& i) { return Why(i); });

TEST_F(StreamFormat, FileStreamCarriesTheSameBytes)
{
    const char* path = "stream_format_test.bin";
    GTypedCurve2d in = SampleComplex();
    long st = kDirty;
    {
        // The inner block ends the life of the writing stream before the same path is opened for
        // reading.
        comapi::FileStream f(path, "wb");
        ASSERT_TRUE(f.ok());
        ZKGTypedCurveWriteToStream2d(&f, &in, &st);
        ASSERT_EQ(st, ZK_OK);
    }
    comapi::FileStream f(path, "rb");
    GTypedCurve2d out{};
    ZKGTypedCurveReadFromStream2d(&f, &out, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Compare(0.0).Typed(in, out));
    GTypedCurve2d more{};
    ZKGTypedCurveReadFromStream2d(&f, &more, &st);
    EXPECT_EQ(st, ZK_STREAM_ERROR) << "the end of the file is a short read";
    FreeTyped(&out);
    FreeTyped(&in);
    std::remove(path);
}

TEST_F(StreamFormat, LargeArraysRoundTripAndTruncatedOnesLeaveNothing)
{
    // The makers are lambdas without captures, so they convert to plain function pointers and each
    // large record is built only when its turn comes.
    struct Case {
        GTypedCurve2d (*make)();
        const char* why;
    } cases[] = {
        {[] { return LargeLineString(20000); }, "line string of 20000 points"},
        {[] { return LargeBsp(9000); }, "rational B-spline of 9000 poles"},
    };
    for (const Case& k : cases) {
        GTypedCurve2d in = k.make();
        long st = kDirty;
        comapi::MemoryStream s;
        ZKGTypedCurveWriteToStream2d(&s, &in, &st);
        ASSERT_EQ(st, ZK_OK) << k.why;
        const std::vector<unsigned char> bytes = s.bytes();
        s.Rewind();
        GTypedCurve2d out{reinterpret_cast<void*>(0x1), 0};
        ZKGTypedCurveReadFromStream2d(&s, &out, &st);
        EXPECT_EQ(st, ZK_OK) << k.why;
        EXPECT_TRUE(Compare(0.0).Typed(in, out)) << k.why;
        FreeTyped(&out);
        // Cut inside the arrays, past the first block of each: the truncation status, and what
        // was read is released by the typed curve's own FreeMem, leaving no block.
        const long before = BSHeapOutstanding();
        for (double at : {0.3, 0.6, 0.9, 0.999}) {
            // A line string of 20000 points takes 7 + 320000 bytes. The cut at 0.3 falls at byte
            // 96002, after 5999 whole points and part of the next, so it splits an element as well
            // as the array.
            const std::size_t cut = static_cast<std::size_t>(at * static_cast<double>(bytes.size()));
            comapi::MemoryStream r(bytes.data(), cut);
            GTypedCurve2d part{nullptr, 0};
            ZKGTypedCurveReadFromStream2d(&r, &part, &st);
            EXPECT_EQ(st, ZK_STREAM_ERROR) << k.why << ", cut at " << cut;
            long freed = kDirty;
            ZKGTypedCurveFreeMem2d(&part, &freed);
            EXPECT_EQ(freed, ZK_OK) << k.why << ", cut at " << cut;
            EXPECT_EQ(BSHeapOutstanding(), before) << k.why << ", cut at " << cut;
        }
        FreeTyped(&in);
    }
}

// A count of members or loops that the rest of a stream cannot hold, each at its least size, is
// a short stream: status 4 before the reader allocates anything, from a memory stream and from a
// file alike.  A stream that holds exactly the least members is read.  (Counts within the first
// block of an array are read as they come and fail at the short read.)
TEST_F(StreamFormat, CountsTheStreamCannotHoldFailBeforeAnyAllocation)
{
    // A fitted curve of no points is the least member: type, point count and fit type.
    auto withLeast = [](Bytes head, int members) {
        // Each least member is six bytes, so 5001 announced members need 30006 bytes where 4999
        // supply 29994. The case that is read has exactly 5000 * 6 behind its header.
        for (int i = 0; i < members; ++i)
            Put(head, {145, 0, 0, 0, 0, 0});
        return head;
    };
    const draftcore_test::CountCase strings[] = {
        {{0, 0, 0, 1, 0, 0}, 0, ZK_STREAM_ERROR, "16M members announced, none present"},
        {{0xFF, 0xFF, 0xFF, 0, 0, 0, 103}, 0, ZK_STREAM_ERROR, "the count limit, one type byte present"},
        {withLeast({0x89, 0x13, 0, 0, 1, 2}, 4999), 0, ZK_STREAM_ERROR, "5001 least members announced, 4999 present"},
        {withLeast({0x88, 0x13, 0, 0, 1, 2}, 5000), 5000, ZK_OK, "5000 least members, exactly present"},
    };
    // The pointer to the count field, the reader and the release function are passed in, so one
    // helper checks complex strings and boundaries alike.
    for (const auto& c : strings)
        draftcore_test::ExpectCountRead(c, &GComplexString2d::numCurves, ZKGComplexStringReadFromStream2d,
                                        ZKGComplexStringFreeMem2d);
    draftcore_test::ExpectCountRead({{0, 0, 0, 1, 0, 0, 0, 0}, 0, ZK_STREAM_ERROR, "16M loops, four bytes present"},
                                    &GBoundaries2d::numBoundaries, ZKGBoundariesReadFromStream2d,
                                    ZKGBoundariesFreeMem2d);
}

}  // namespace
