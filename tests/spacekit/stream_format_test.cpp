// The spatial stream format: golden bytes written from the format's field table (an arc, a
// B-spline curve, a plane, an empty complex string, a transform), round trips of every record
// kind, a stream that breaks at every byte (status 4, a half-read record its FreeMem releases,
// nothing leaked), and malformed input refused before it sizes anything.
#include "faulty_stream.h"
#include "heap_fixture.h"
#include "sample_records.h"
#include "spatial_test_support.h"
#include "stream_sources.h"

#include "comapi.h"

#include <cstring>
#include <functional>

using namespace spacekit_test;
using planekit_test::FaultyStream;

namespace {

class SpatialStream : public HeapCheckedTest {};

// Little-endian bytes built field by field, as the format's table lists them.
struct Bytes {
    std::vector<unsigned char> b;
    Bytes& U8(unsigned v)
    {
        // Keeps only the low eight bits of v.
        b.push_back(static_cast<unsigned char>(v));
        return *this;
    }
    Bytes& U32(std::uint32_t v)
    {
        // Shifting emits the low byte first whatever the host's byte order: 0x01020304 becomes 04
        // 03 02 01.
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    Bytes& F64(double d)
    {
        std::uint64_t v = 0;
        // Copies the bit pattern into an integer so that it can be shifted out like U32, with no
        // conversion of the value and no aliasing trouble. 1.0 comes out as six zero bytes, then
        // F0 3F.
        std::memcpy(&v, &d, 8);
        for (int i = 0; i < 8; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    Bytes& XYZ(double x, double y, double z) { return F64(x).F64(y).F64(z); }
};

std::vector<unsigned char> Written(const std::function<void(IStream*, long*)>& write)
{
    comapi::MemoryStream s;
    // Starts at -1 so that a writer that never sets its status fails the check below. That check
    // is an EXPECT because ASSERT cannot be used in a function that returns a value.
    long st = -1;
    write(&s, &st);
    EXPECT_EQ(st, ZK_OK);
    return s.bytes();
}

GTypedCurve ArcCurve()
{
    // The wrapper is returned by value, but pRecord still refers to the one heap block made here,
    // so each caller must Release the result exactly once.
    GTypedCurve tc{};
    long st = 0;
    ZKGTypedCurveAllocMem(GEOM_ARC, 0, 0, 0, &tc, &st);
    *static_cast<GArc*>(tc.pRecord) = MakeArc(P(1, 2, 3), U(0, 0, 1), V(4, 0, 0), 0.5, 0.25, 1.5);
    return tc;
}

TEST_F(SpatialStream, ArcGoldenBytes)
{
    GTypedCurve tc = ArcCurve();
    const auto bytes = Written([&](IStream* s, long* st) { ZKGTypedCurveWriteToStream(s, &tc, st); });
    Bytes expect;
    // The type byte, then centre, normal and major axis as nine doubles, then ratio, start and end
    // angle: 1 + 72 + 24 = 97 bytes.
    expect.U8(16).XYZ(1, 2, 3).XYZ(0, 0, 1).XYZ(4, 0, 0).F64(0.5).F64(0.25).F64(1.5);
    ASSERT_EQ(expect.b.size(), 97u);
    EXPECT_EQ(bytes, expect.b);
    Release(tc);
}

TEST_F(SpatialStream, BSplineCurveGoldenBytes)
{
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational: 32 bytes of weights more" : "non-rational");
        GTypedCurve tc{};
        long st = 0;
        // This call also sizes the poles, the knots and, if rational, the weights, which the loops
        // below fill directly. Four poles of order 4 need eight knots.
        ZKGTypedCurveAllocMem(GEOM_BSPCURVE, 4, 4, rational ? 1 : 0, &tc, &st);
        GBspCurve& b = *static_cast<GBspCurve*>(tc.pRecord);
        Bytes expect;
        expect.U8(27).U32(4);
        // Record and expected bytes are filled side by side from the same numbers. The three
        // coordinates differ for every pole but the first, so swapped axes or reordered poles
        // would show.
        for (int i = 0; i < 4; ++i) {
            b.pPoles[i] = P(i, 2 * i, -i);
            expect.XYZ(i, 2 * i, -i);
        }
        // The rational flag takes four bytes, not one, and is written even when it is 0 and no
        // weights follow.
        expect.U32(rational ? 1 : 0);
        if (rational)
            for (int i = 0; i < 4; ++i) {
                b.pWeights[i] = 1.0 + i;
                expect.F64(1.0 + i);
            }
        // The knot count is stored in the stream although it could be worked out from the pole
        // count and the order.
        expect.U32(8);
        const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
        for (int i = 0; i < 8; ++i) {
            b.pKnots[i] = knots[i];
            expect.F64(knots[i]);
        }
        b.length = -1.0;
        b.form = FORM_OPEN;
        b.scope = NON_PLANAR;
        b.properties = 0;
        // After the length comes a byte telling whether a source curve follows, 0 here. The 4 is
        // the order, which the test never sets itself: it comes from the allocation call. Form,
        // scope and properties close the record. Without weights the sum is 1 + 4 + 96 + 4 + 4 +
        // 64 + 8 + 5 = 186.
        expect.F64(-1.0).U8(0).U8(4).U8(FORM_OPEN).U8(NON_PLANAR).U8(0);
        ASSERT_EQ(expect.b.size(), rational ? 218u : 186u);
        const auto bytes = Written([&](IStream* s, long* st) { ZKGTypedCurveWriteToStream(s, &tc, st); });
        EXPECT_EQ(bytes, expect.b);
        Release(tc);
    }
}

TEST_F(SpatialStream, PlaneGoldenBytes)
{
    struct Case {
        unsigned char uvRange;
        std::size_t size;
        const char* why;
    } cases[] = {
        {UV_RANGE_BOUNDARIES, 79, "bounded by loops: no range doubles"},
        {UV_RANGE_BOTH, 111, "bounded by both: the four range doubles follow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GTypedSurface ts{};
        long st = 0;
        ZKGTypedSurfaceAllocMem(GEOM_PLANE, 0, 0, 0, 0, 0, &ts, &st);
        GPlane& p = *static_cast<GPlane*>(ts.pRecord);
        p.rootPoint = P(1, 1, 1);
        p.normal = U(0, 0, 1);
        p.uDirection = U(1, 0, 0);
        p.reverseV = 1;
        p.uvRange = c.uvRange;
        // The range is set in both cases, so the 79-byte case shows that uvRange alone decides
        // whether these values reach the stream.
        p.uMin = -1;
        p.vMin = -2;
        p.uMax = 3;
        p.vMax = 4;
        Bytes expect;
        // The four zero bytes after the three triples are the loop count, followed by reverseV and
        // uvRange: 1 + 72 + 4 + 1 + 1 = 79. When the range follows, its order is uMin, vMin, uMax,
        // vMax, both minima first, not a pair per direction.
        expect.U8(14).XYZ(1, 1, 1).XYZ(0, 0, 1).XYZ(1, 0, 0).U32(0).U8(1).U8(c.uvRange);
        if (c.uvRange == UV_RANGE_BOTH)
            expect.F64(-1).F64(-2).F64(3).F64(4);
        ASSERT_EQ(expect.b.size(), c.size);
        const auto bytes = Written([&](IStream* s, long* st) { ZKGTypedSurfaceWriteToStream(s, &ts, st); });
        EXPECT_EQ(bytes, expect.b);
        Release(ts);
    }
}

TEST_F(SpatialStream, EmptyComplexStringAndTransformGoldenBytes)
{
    GComplexString cs{};
    cs.form = FORM_CLOSED;
    cs.scope = PLANAR;
    auto bytes = Written([&](IStream* s, long* st) { ZKGComplexStringWriteToStream(s, &cs, st); });
    Bytes expect;
    // An empty string is still a full record: a four-byte count of zero, then form and scope.
    expect.U32(0).U8(FORM_CLOSED).U8(PLANAR);
    ASSERT_EQ(expect.b.size(), 6u);
    EXPECT_EQ(bytes, expect.b);
    comapi::MemoryStream in(bytes.data(), bytes.size());
    GComplexString back{};
    back.pCurves = reinterpret_cast<GTypedCurve*>(&back);  // garbage the reader must replace
    long st = -1;
    ZKGComplexStringReadFromStream(&in, &back, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(back.pCurves, nullptr);
    EXPECT_EQ(back.form, FORM_CLOSED);

    // A quarter turn differs from its own transpose, so a writer that went through the matrix by
    // columns would produce other bytes.
    const tagGMatrix m = BuildMatrix(U(0, 1, 0), U(-1, 0, 0), U(0, 0, 1), 0);
    const tagGTransf T = BuildTransf(m, V(7, 8, 9), 2.5, 1, 0, 0);
    bytes = Written([&](IStream* s, long* st) { ZKGTransfWriteToStream(s, &T, st); });
    Bytes t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t.F64(T.matrix.m[r][c]);
    // The three flags are taken from T rather than spelled out, so this pins where they stand and
    // not what BuildTransf decides. The size is 72 + 24 + 8 + 3 = 107.
    t.XYZ(7, 8, 9).F64(2.5).U8(T.hasRot).U8(T.hasRef).U8(T.hasShe);
    ASSERT_EQ(t.b.size(), 107u);
    EXPECT_EQ(bytes, t.b);
}

TEST_F(SpatialStream, PointHasNoStreamForm)
{
    GTypedCurve tc = ArcCurve();
    // Only the tag changes; the block behind pRecord is still the arc that ArcCurve allocated.
    tc.type = GEOM_POINT;
    comapi::MemoryStream s;
    long st = ZK_OK;
    ZKGTypedCurveWriteToStream(&s, &tc, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ASSERT_EQ(s.bytes().size(), 1u) << "the type byte is already written";
    // The lone type byte left by the refused write serves as the input here, so the reader meets
    // the same unsupported type.
    comapi::MemoryStream in(s.bytes().data(), s.bytes().size());
    GTypedCurve back{};
    ZKGTypedCurveReadFromStream(&in, &back, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_NE(back.pRecord, nullptr) << "the block stays for FreeMem";
    // A refused read still leaves a block in the record, so the caller has to release it just as
    // after a good read.
    Release(back);
    // The tag must match the block again before Release, since the block was allocated as an arc.
    tc.type = GEOM_ARC;
    Release(tc);
}

// ---- every record kind, from the samples of sample_records.h --------------------------------

TEST_F(SpatialStream, EveryRecordKindRoundTrips)
{
    // A record read back writes the same bytes: every field survived the trip.
    GTypedCurve curve = SampleString();
    const auto bytes = Written([&](IStream* s, long* st) { ZKGTypedCurveWriteToStream(s, &curve, st); });
    comapi::MemoryStream in(bytes.data(), bytes.size());
    GTypedCurve back{};
    long st = -1;
    ZKGTypedCurveReadFromStream(&in, &back, &st);
    ASSERT_EQ(st, ZK_OK);
    // The reader must consume exactly what the writer produced. Stopping short or reading past the
    // record would misplace whatever follows it in a larger stream.
    EXPECT_EQ(in.position(), bytes.size());
    // Comparing a second writing avoids a field-by-field comparison of every nested record. It
    // cannot notice a field that the writer leaves out, which is why the golden-byte tests exist
    // as well.
    EXPECT_EQ(Written([&](IStream* s, long* st2) { ZKGTypedCurveWriteToStream(s, &back, st2); }), bytes);
    const GBspCurve& b =
        *static_cast<const GBspCurve*>(static_cast<const GComplexString*>(back.pRecord)->pCurves[2].pRecord);
    // Spot checks deep inside the third member, on a weight and on the optional source curve, to
    // show that the sample really carries the optional parts through the trip.
    EXPECT_EQ(b.pWeights[3], 2.5);
    ASSERT_NE(b.pCurve, nullptr);
    EXPECT_EQ(b.pCurve->type, GEOM_ELLIPSE);
    Release(back);
    Release(curve);

    for (unsigned char type : kSurfaceTypes) {
        SCOPED_TRACE(static_cast<int>(type));
        GTypedSurface ts = SampleSurface(type);
        const auto sb = Written([&](IStream* s, long* st2) { ZKGTypedSurfaceWriteToStream(s, &ts, st2); });
        comapi::MemoryStream sin(sb.data(), sb.size());
        GTypedSurface sback{};
        ZKGTypedSurfaceReadFromStream(&sin, &sback, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(sin.position(), sb.size());
        EXPECT_EQ(Written([&](IStream* s, long* st2) { ZKGTypedSurfaceWriteToStream(s, &sback, st2); }), sb);
        Release(sback);
        Release(ts);
    }
}

TEST_F(SpatialStream, PolyMeshEntryZeroIsNeitherWrittenNorRead)
{
    GTypedSurface ts = SampleSurface(GEOM_POLYMESH);
    GPolyMesh& m = *static_cast<GPolyMesh*>(ts.pRecord);
    // Facets number their points from 1, so entry 0 of the point array is a spare slot. Two
    // different values there must give identical streams.
    m.pPoints[0] = P(99, 99, 99);
    const auto a = Written([&](IStream* s, long* st) { ZKGTypedSurfaceWriteToStream(s, &ts, st); });
    m.pPoints[0] = P(-5, -5, -5);
    const auto b = Written([&](IStream* s, long* st) { ZKGTypedSurfaceWriteToStream(s, &ts, st); });
    EXPECT_EQ(a, b) << "entry 0 is not part of the stream";
    // 1 + 4 + 4*24 + 1 + 4*24 + 1 + 1 + 4*8 + 4 + 16
    EXPECT_EQ(a.size(), 1u + 4 + 96 + 1 + 96 + 1 + 1 + 32 + 4 + 16);
    Release(ts);
}

// Breaks the stream at every byte k, reading and writing, failing outright and short.
TEST_F(SpatialStream, BreakAtEveryByteIsStatus4AndReleasesCleanly)
{
    // Only the bytes are kept; each record is released as soon as it is written. The curve has to
    // stay first, because the writer check further down uses samples[0] as its reference.
    std::vector<std::pair<std::string, std::vector<unsigned char>>> samples;
    {
        GTypedCurve c = SampleString();
        samples.push_back({"curve", Written([&](IStream* s, long* st) { ZKGTypedCurveWriteToStream(s, &c, st); })});
        Release(c);
    }
    for (unsigned char type : {GEOM_BSPSURFACE, GEOM_RULED, GEOM_CONE, GEOM_POLYMESH, GEOM_REVOLUTION}) {
        GTypedSurface t = SampleSurface(type);
        samples.push_back({"surface " + std::to_string(type),
                           Written([&](IStream* s, long* st) { ZKGTypedSurfaceWriteToStream(s, &t, st); })});
        Release(t);
    }
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.first);
        const bool isCurve = sample.first == "curve";
        const std::vector<unsigned char>& bytes = sample.second;
        for (FaultyStream::Mode mode : {FaultyStream::Mode::Fail, FaultyStream::Mode::Short}) {
            // k stays below the size, so each run breaks inside the data. A break at the size
            // itself would never be reached and the read would succeed.
            for (std::size_t k = 0; k < bytes.size(); ++k) {
                FaultyStream in(bytes, k, mode);
                long st = ZK_OK;
                long f = -1;
                if (isCurve) {
                    GTypedCurve back{};
                    ZKGTypedCurveReadFromStream(&in, &back, &st);
                    // Freeing after a failed read is the point of the test: FreeMem has to cope
                    // with a record whose later parts were never filled in. f starts at -1 so that
                    // an untouched status cannot pass.
                    ZKGTypedCurveFreeMem(&back, &f);
                } else {
                    GTypedSurface back{};
                    ZKGTypedSurfaceReadFromStream(&in, &back, &st);
                    ZKGTypedSurfaceFreeMem(&back, &f);
                }
                // Asserted only after FreeMem has run, so leaving the test here does not abandon
                // the record just read. It stops at the first bad byte instead of reporting each
                // later one.
                ASSERT_EQ(st, ZK_STREAM_ERROR) << "read breaking at byte " << k;
                ASSERT_EQ(f, ZK_OK);
            }
        }
    }
    // Writers stop at the failed transfer with 4, the bytes before it kept.
    GTypedCurve c = SampleString();
    const std::size_t total = samples[0].second.size();
    // Steps of 7 keep the run short yet still move through the eight-byte doubles, as 7 and 8
    // share no factor: breaks fall at offsets 0, 7, 14, 21 and so on.
    for (std::size_t k = 0; k < total; k += 7) {
        FaultyStream out({}, k, FaultyStream::Mode::Short);
        long st = ZK_OK;
        ZKGTypedCurveWriteToStream(&out, &c, &st);
        ASSERT_EQ(st, ZK_STREAM_ERROR) << "write breaking at byte " << k;
        // Exactly k bytes remain, so the part of the broken transfer that did fit is kept and
        // nothing is written after the failure.
        EXPECT_EQ(out.inner().bytes().size(), k);
        // std::equal walks the length of the output alone, so the reference must be at least as
        // long, which holds because k is below total.
        EXPECT_TRUE(std::equal(out.inner().bytes().begin(), out.inner().bytes().end(), samples[0].second.begin()));
    }
    Release(c);
}

TEST_F(SpatialStream, AllocationFailureWhileReadingIsStatus6)
{
    GTypedSurface t = SampleSurface(GEOM_BSPSURFACE);
    const auto bytes = Written([&](IStream* s, long* st) { ZKGTypedSurfaceWriteToStream(s, &t, st); });
    // The bytes are ready and the sample is gone before any allocation is made to fail, so only
    // the reader and FreeMem run under starvation.
    Release(t);
    ForEachAllocationFailure(
        [&] {
            comapi::MemoryStream in(bytes.data(), bytes.size());
            GTypedSurface back{};
            long st = ZK_OK;
            ZKGTypedSurfaceReadFromStream(&in, &back, &st);
            // A run may also succeed, so the code is checked only when the read failed, and then
            // it must be the memory status, not the stream one.
            if (st != ZK_OK) {
                EXPECT_EQ(st, ZK_NO_MEMORY);
            }
            long f = -1;
            // Runs whether or not the read succeeded, so both a complete and a partial record must
            // be released before the outstanding count is compared.
            ZKGTypedSurfaceFreeMem(&back, &f);
            EXPECT_EQ(f, ZK_OK);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
}

TEST_F(SpatialStream, MalformedInputIsRefusedBeforeItSizesAnything)
{
    // Most cases announce a count or an index that the other data contradicts. 2^23 points of 24
    // bytes would need 201326592 bytes where 24 are present. A corner of -3 is judged by its
    // magnitude, 3, against two points. In the last case 65536 x 65536 poles make 2^32, which
    // wraps to 0 in 32 bits, so the product must not be checked at that width.
    struct Case {
        Bytes bytes;
        bool surface;
        const char* why;
    } cases[] = {
        {Bytes().U8(4).U32(0xffffffffu).U8(1).U8(0), false, "a line string of 4G points"},
        {Bytes().U8(4).U32(1u << 23).U8(1).U8(0).XYZ(0, 0, 0), false, "8M points announced, one present"},
        {Bytes().U8(27).U32(1).XYZ(0, 0, 0).U32(0).U32(40), false, "40 knots for one pole"},
        {Bytes().U8(27).U32(2).XYZ(0, 0, 0).XYZ(1, 0, 0).U32(0).U32(2), false, "as many knots as poles"},
        {Bytes().U8(50).U32(1).XYZ(0, 0, 0).U8(0).U8(0).U8(0).U32(1).U32(1).U32(1).U32(1).U32(2), true,
         "a facet index beyond the points"},
        {Bytes().U8(50).U32(2).XYZ(0, 0, 0).XYZ(1, 0, 0).U8(0).U8(0).U8(0).U32(1).U32(1).U32(2).U32(0).U32(
             static_cast<std::uint32_t>(-3)),
         true, "a negative corner beyond the points"},
        {Bytes().U8(24).U32(1u << 16).U32(1u << 16), true, "u x v poles beyond any record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        comapi::MemoryStream in(c.bytes.b.data(), c.bytes.b.size());
        long st = ZK_OK;
        long f = -1;
        // Taken once the input stream exists, so the difference below comes from the reader and
        // FreeMem alone.
        const long before = BSHeapOutstanding();
        if (c.surface) {
            GTypedSurface back{};
            ZKGTypedSurfaceReadFromStream(&in, &back, &st);
            ZKGTypedSurfaceFreeMem(&back, &f);
        } else {
            GTypedCurve back{};
            ZKGTypedCurveReadFromStream(&in, &back, &st);
            ZKGTypedCurveFreeMem(&back, &f);
        }
        // Contradictory data gets the same status as a stream that ends early, so a caller cannot
        // tell the two apart by the code.
        EXPECT_EQ(st, ZK_STREAM_ERROR);
        EXPECT_EQ(f, ZK_OK);
        EXPECT_EQ(BSHeapOutstanding(), before);
    }
}

// A count of members or loops that the rest of a stream cannot hold, each at its least size, is
// a short stream: status 4 before the reader allocates anything, from a memory stream and from a
// file alike.  A stream that holds exactly the least members is read.  (Counts within the first
// block of an array are read as they come and fail at the short read.)
TEST_F(SpatialStream, CountsTheStreamCannotHoldFailBeforeAnyAllocation)
{
    // A line string of no points is the least member: type, point count, form and scope.
    auto withLeast = [](Bytes head, int members) {
        // Each least member takes 1 + 4 + 1 + 1 = 7 bytes. The head is taken by value, so a case
        // extends its own copy.
        for (int i = 0; i < members; ++i)
            head.U8(GEOM_LINESTRING).U32(0).U8(0).U8(0);
        return head.b;
    };
    // 5001 members need at least 35007 bytes but 4999 supply 34993, so that count can be refused
    // up front. With 5000 announced and 35000 bytes present the fit is exact and the read must
    // succeed, which guards against a bound that is one member too strict.
    const draftcore_test::CountCase strings[] = {
        {withLeast(Bytes().U32(1u << 24).U8(0).U8(0), 0), 0, ZK_STREAM_ERROR, "16M members announced, none present"},
        {withLeast(Bytes().U32((1u << 24) - 1).U8(0).U8(0).U8(GEOM_LINE), 0), 0, ZK_STREAM_ERROR,
         "the count limit, one type byte present"},
        {withLeast(Bytes().U32(5001).U8(1).U8(2), 4999), 0, ZK_STREAM_ERROR,
         "5001 least members announced, 4999 present"},
        {withLeast(Bytes().U32(5000).U8(1).U8(2), 5000), 5000, ZK_OK, "5000 least members, exactly present"},
    };
    for (const auto& c : strings)
        draftcore_test::ExpectCountRead(c, &GComplexString::numCurves, ZKGComplexStringReadFromStream,
                                        ZKGComplexStringFreeMem);
    // The same rule for the loops of a boundary record, whose stream begins directly with the
    // count and has no form or scope. The member pointer tells the shared helper which count to
    // look at.
    draftcore_test::ExpectCountRead(
        {withLeast(Bytes().U32(1u << 24).U32(0), 0), 0, ZK_STREAM_ERROR, "16M loops, four bytes present"},
        &GBoundaries::numBoundaries, ZKGBoundariesReadFromStream, ZKGBoundariesFreeMem);
}

TEST_F(SpatialStream, FacetCornersKeepTheirSignAndEmptySlots)
{
    Bytes b;
    b.U8(50).U32(3).XYZ(0, 0, 0).XYZ(1, 0, 0).XYZ(0, 1, 0).U8(0).U8(0).U8(0).U32(1);
    // One facet of four corner slots. The negative corner travels as its two's complement, FE FF
    // FF FF in the stream, and the final 0 marks the unused fourth slot of a triangle.
    b.U32(1).U32(static_cast<std::uint32_t>(-2)).U32(3).U32(0);
    comapi::MemoryStream in(b.b.data(), b.b.size());
    GTypedSurface back{};
    long st = -1;
    ZKGTypedSurfaceReadFromStream(&in, &back, &st);
    ASSERT_EQ(st, ZK_OK) << "a triangle with one hidden edge";
    const GPolyMesh& m = *static_cast<const GPolyMesh*>(back.pRecord);
    // The sign hides an edge while the magnitude names the point, so range checks must use the
    // magnitude but the stored value must stay signed.
    EXPECT_EQ(m.pFacets[1], -2);
    EXPECT_EQ(m.pFacets[3], 0);
    Release(back);
}

TEST_F(SpatialStream, NestingDepthIsCapped)
{
    // A B-spline whose source curve is a B-spline whose source curve is ... 100 deep.
    Bytes b;
    // Each level is a curve of one pole with two knots, 0 and 1, and its last byte, 1, announces a
    // source curve. The 27 of the next round is then the type byte of that nested curve.
    for (int i = 0; i < 100; ++i)
        b.U8(27).U32(1).XYZ(0, 0, 0).U32(0).U32(2).F64(0).F64(1).F64(-1).U8(1);
    comapi::MemoryStream in(b.b.data(), b.b.size());
    GTypedCurve back{};
    long st = ZK_OK;
    ZKGTypedCurveReadFromStream(&in, &back, &st);
    EXPECT_EQ(st, ZK_STREAM_ERROR);
    long f = -1;
    // Whatever levels were read before the refusal hang from back, and FreeMem has to release them
    // all.
    ZKGTypedCurveFreeMem(&back, &f);
    EXPECT_EQ(f, ZK_OK);
}

TEST_F(SpatialStream, ValueTypesRoundTripAndReportTheirOwnCodes)
{
    const tagGBoreLine bl = BuildBoreLine(P(1, 2, 3), U(0, 1, 0), 5, -5, 0.25);
    auto bytes = Written([&](IStream* s, long* st) { ZKGBoreLineWriteToStream(s, &bl, st); });
    EXPECT_EQ(bytes.size(), 72u);
    // A break inside the point is the point reader's 1; inside the doubles after it, 4.
    struct Case {
        // The point fills bytes 0 to 23, the direction 24 to 47 and the three doubles 48 to 71.
        // Breaks at 10, 30 and 60 therefore hit one part each, and 72 lies past the end, so
        // nothing breaks.
        std::size_t breakAt;
        long status;
        const char* why;
    } cases[] = {
        {10, ZK_LIBRARY_ERROR, "inside the point"},
        {30, ZK_LIBRARY_ERROR, "inside the direction"},
        {60, ZK_STREAM_ERROR, "inside front, back and radius"},
        {72, ZK_OK, "the whole bore line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FaultyStream in(bytes, c.breakAt, FaultyStream::Mode::Fail);
        tagGBoreLine back{};
        long st = -1;
        ZKGBoreLineReadFromStream(&in, &back, &st);
        EXPECT_EQ(st, c.status);
        if (st == ZK_OK) {
            EXPECT_EQ(back.radius, 0.25);
        }
    }
    tagGPosition p{};
    long st = ZK_OK;
    // Readers of these value types and their writers answer a null stream with different codes, so
    // callers cannot test for a single one.
    ZKGPositionReadFromStream(nullptr, &p, &st);
    EXPECT_EQ(st, ZK_OUTSIDE) << "a null stream is 2 for the point readers";
    tagGBox box{};
    ZKGBoxReadFromStream(nullptr, &box, &st);
    EXPECT_EQ(st, ZK_OUTSIDE);
    ZKGPositionWriteToStream(nullptr, &p, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "writers answer 5";

    // A fence of three points and a prism over them.
    tagGPosition pts[3] = {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)};
    tagGPtFence fence{};
    fence.pointCount = 3;
    // The fence borrows this stack array, so it must not be passed to a freeing call. The fence
    // read back below owns a heap array instead, which ZKFree returns.
    fence.points = pts;
    fence.direction = U(0, 0, 1);
    fence.front = 1;
    fence.back = -1;
    bytes = Written([&](IStream* s, long* st2) { ZKGPtFenceWriteToStream(s, &fence, st2); });
    // A four-byte count, three points of 24 bytes, the direction, then front and back: 116 bytes.
    EXPECT_EQ(bytes.size(), 4u + 72 + 24 + 16);
    comapi::MemoryStream in(bytes.data(), bytes.size());
    tagGPtFence fb{};
    ZKGPtFenceReadFromStream(&in, &fb, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(fb.pointCount, 3u);
    EXPECT_TRUE(Near(fb.points[2], P(0, 1, 0), 0.0));
    ZKFree(fb.points);

    tagGClipVolume cv{};
    cv.numPlanes = 2;
    // The last double of the second plane is also the last one written, so its return shows that
    // both planes were read to the end.
    cv.planes[1][3] = 7.5;
    bytes = Written([&](IStream* s, long* st2) { ZKGClipVolumeWriteToStream(s, &cv, st2); });
    // Only the planes in use are written: one count byte and two planes of four doubles each, not
    // the full capacity of six.
    EXPECT_EQ(bytes.size(), 1u + 64);
    comapi::MemoryStream cin(bytes.data(), bytes.size());
    tagGClipVolume cb{};
    ZKGClipVolumeReadFromStream(&cin, &cb, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(cb.planes[1][3], 7.5);
    Bytes seven;
    seven.U8(7);
    comapi::MemoryStream bad(seven.b.data(), seven.b.size());
    ZKGClipVolumeReadFromStream(&bad, &cb, &st);
    EXPECT_EQ(st, ZK_STREAM_ERROR) << "a clip volume holds six planes";
    // cb still held two planes from the good read, so this shows that a refused count resets the
    // volume rather than leaving the old planes in force.
    EXPECT_EQ(cb.numPlanes, 0);
}


// Golden bytes of records whose nesting or optional parts the cases above do not reach: a complex
// string holding a type byte per member, a cone with its range and cap byte, a poly mesh with
// only some of its per-point arrays. Each read back writes the same bytes.
template <class Rec, class Write, class Read, class Free>
void ExpectGoldenAndRoundTrip(const Rec& rec, const std::vector<unsigned char>& expect, Write write, Read read,
                              Free release)
{
    const auto bytes = Written([&](IStream* s, long* st) { write(s, &rec, st); });
    EXPECT_EQ(bytes, expect);
    // Reads the hand-built bytes rather than the written ones, so the reader is held to the format
    // even if the writer strays from it.
    comapi::MemoryStream in(expect.data(), expect.size());
    Rec back{};
    long st = -1;
    read(&in, &back, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(in.position(), expect.size());
    EXPECT_EQ(Written([&](IStream* s, long* st2) { write(s, &back, st2); }), expect);
    // Releases only the record read back; rec stays with the caller, who must release it
    // separately.
    release(back);
}

TEST_F(SpatialStream, ComplexStringConeAndPolyMeshGoldenBytes)
{
    long st = 0;
    GTypedCurve tc{};
    ZKGTypedCurveAllocMem(GEOM_COMPLEXSTRING, 0, 0, 0, &tc, &st);
    GComplexString& cs = *static_cast<GComplexString*>(tc.pRecord);
    const unsigned char types[] = {GEOM_ARC, GEOM_LINE};
    // The first allocation made the string record without members. This one adds them, giving each
    // curve a block of the kind named in types, which the casts below rely on.
    ZKComplexStringAlloc(2, types, nullptr, nullptr, nullptr, &cs, &st);
    ASSERT_EQ(st, ZK_OK);
    cs.form = FORM_OPEN;
    cs.scope = PLANAR;
    *static_cast<GArc*>(cs.pCurves[0].pRecord) = MakeArc(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0, 0.0, 1.5);
    GLine& ln = *static_cast<GLine*>(cs.pCurves[1].pRecord);
    ln.rootPoint = P(0, 2, 0);
    ln.direction = U(-1, 0, 0);
    ln.start = 0;
    ln.end = 3;
    Bytes e;
    e.U8(12).U32(2).U8(FORM_OPEN).U8(PLANAR);
    // Every member is a full typed curve with its own type byte: 97 bytes for the arc, then 1 + 64
    // for the line, after the outer type byte and the six-byte string head.
    e.U8(16).XYZ(0, 0, 0).XYZ(0, 0, 1).XYZ(2, 0, 0).F64(1.0).F64(0.0).F64(1.5);
    e.U8(3).XYZ(0, 2, 0).XYZ(-1, 0, 0).F64(0).F64(3);
    ASSERT_EQ(e.b.size(), 1u + 6 + 97 + 1 + 64);
    ExpectGoldenAndRoundTrip(
        tc, e.b, [](IStream* s, const GTypedCurve* r, long* st2) { ZKGTypedCurveWriteToStream(s, r, st2); },
        [](IStream* s, GTypedCurve* r, long* st2) { ZKGTypedCurveReadFromStream(s, r, st2); },
        [](GTypedCurve& r) { Release(r); });
    Release(tc);

    GTypedSurface cone{};
    ZKGTypedSurfaceAllocMem(GEOM_CONE, 0, 0, 0, 0, 0, &cone, &st);
    GCone& c = *static_cast<GCone*>(cone.pRecord);
    c.ellipse = MakeEllipse(P(1, 2, 3), U(0, 0, 1), V(2, 0, 0), 0.5);
    c.sineAngle = 0.6;
    c.cosineAngle = 0.8;
    c.reverseU = 1;
    c.uvRange = UV_RANGE_PARAMETERS;
    c.uMin = 0.25;
    c.vMin = -1;
    c.uMax = 6;
    c.vMax = 2;
    c.cappedWPlanes = 1;
    Bytes ce;
    // The ellipse comes without a type byte, since it is part of the cone and not a typed curve:
    // ten doubles, 80 bytes. The literal 2 pins the stored value of UV_RANGE_PARAMETERS.
    ce.U8(23).XYZ(1, 2, 3).XYZ(0, 0, 1).XYZ(2, 0, 0).F64(0.5).F64(0.6).F64(0.8).U32(0).U8(1).U8(2);
    // The range stands between uvRange and the cap byte, so a reader that skipped it would take
    // the cap from the wrong place. The total is 136 bytes.
    ce.F64(0.25).F64(-1).F64(6).F64(2).U8(1);
    ASSERT_EQ(ce.b.size(), 1u + 80 + 16 + 4 + 2 + 32 + 1);
    auto writeS = [](IStream* s, const GTypedSurface* r, long* st2) { ZKGTypedSurfaceWriteToStream(s, r, st2); };
    auto readS = [](IStream* s, GTypedSurface* r, long* st2) { ZKGTypedSurfaceReadFromStream(s, r, st2); };
    auto freeS = [](GTypedSurface& r) { Release(r); };
    ExpectGoldenAndRoundTrip(cone, ce.b, writeS, readS, freeS);
    Release(cone);

    GTypedSurface mesh{};
    ZKGTypedSurfaceAllocMem(GEOM_POLYMESH, 0, 0, 0, 0, 0, &mesh, &st);
    GPolyMesh& m = *static_cast<GPolyMesh*>(mesh.pRecord);
    // Three points and one facet, with pU as the only optional per-point array. The flags expected
    // below are accordingly 0, 1 and 0.
    ZKPolyMeshAllocMem(3, 0, 1, 0, 1, &m, &st);
    ASSERT_EQ(st, ZK_OK);
    Bytes me;
    me.U8(50).U32(3);
    // Point data starts at index 1, entry 0 being left out of the stream, whereas the facet slots
    // further down are indexed from 0.
    for (int i = 1; i <= 3; ++i) {
        m.pPoints[i] = P(i, 0.5 * i, -i);
        me.XYZ(i, 0.5 * i, -i);
    }
    // Each optional array is preceded by its own flag: the first is absent, and the 1 is followed
    // at once by the three pU doubles. The flag of the third array comes only after them.
    me.U8(0).U8(1);
    for (int i = 1; i <= 3; ++i) {
        m.pU[i] = 0.1 * i;
        me.F64(0.1 * i);
    }
    me.U8(0).U32(1);
    const std::int32_t f[4] = {1, 2, 3, 0};
    for (int k = 0; k < 4; ++k) {
        m.pFacets[k] = f[k];
        me.U32(static_cast<std::uint32_t>(f[k]));
    }
    ASSERT_EQ(me.b.size(), 1u + 4 + 72 + 1 + 1 + 24 + 1 + 4 + 16);
    ExpectGoldenAndRoundTrip(mesh, me.b, writeS, readS, freeS);
    Release(mesh);
}

}  // namespace

namespace {

// Every surface kind, and the curve sample, broken at every byte and starved at every allocation:
// status 4 or 6, and the half-read record released by its FreeMem without a leak.
TEST_F(SpatialStream, EveryKindBreaksAndStarvesCleanly)
{
    for (unsigned char type : kSurfaceTypes) {
        SCOPED_TRACE(static_cast<int>(type));
        GTypedSurface t = SampleSurface(type);
        const auto bytes = Written([&](IStream* s, long* st) { ZKGTypedSurfaceWriteToStream(s, &t, st); });
        Release(t);
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            // Measured anew for every byte, so a leak is pinned to the break that caused it
            // instead of showing up as a total at the end.
            const long before = BSHeapOutstanding();
            FaultyStream in(bytes, k, FaultyStream::Mode::Short);
            GTypedSurface back{};
            long st = ZK_OK, f = -1;
            ZKGTypedSurfaceReadFromStream(&in, &back, &st);
            ZKGTypedSurfaceFreeMem(&back, &f);
            // These asserts follow FreeMem, so a failure here does not leave the half-read surface
            // behind.
            ASSERT_EQ(st, ZK_STREAM_ERROR) << "read breaking at byte " << k;
            ASSERT_EQ(f, ZK_OK);
            ASSERT_EQ(BSHeapOutstanding(), before) << "byte " << k;
        }
        ForEachAllocationFailure(
            [&] {
                comapi::MemoryStream in(bytes.data(), bytes.size());
                GTypedSurface back{};
                long st = ZK_OK, f = -1;
                ZKGTypedSurfaceReadFromStream(&in, &back, &st);
                // Starvation must be reported as lack of memory even when it strikes inside a
                // nested curve, and not be turned into the stream status.
                if (st != ZK_OK) {
                    EXPECT_EQ(st, ZK_NO_MEMORY);
                }
                ZKGTypedSurfaceFreeMem(&back, &f);
                EXPECT_EQ(f, ZK_OK);
            },
            [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
    }
    GTypedCurve c = SampleString();
    const auto cb = Written([&](IStream* s, long* st) { ZKGTypedCurveWriteToStream(s, &c, st); });
    Release(c);
    // The curve is only starved here; its breaks at every byte belong to
    // BreakAtEveryByteIsStatus4AndReleasesCleanly. Its nested members make the reader allocate at
    // several levels, each of which FreeMem must be able to undo.
    ForEachAllocationFailure(
        [&] {
            comapi::MemoryStream in(cb.data(), cb.size());
            GTypedCurve back{};
            long st = ZK_OK, f = -1;
            ZKGTypedCurveReadFromStream(&in, &back, &st);
            if (st != ZK_OK) {
                EXPECT_EQ(st, ZK_NO_MEMORY);
            }
            ZKGTypedCurveFreeMem(&back, &f);
            EXPECT_EQ(f, ZK_OK);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
}

}  // namespace
