// The stream form of the value types (vectors, unit vectors, matrices, 4x4 matrices, frustums,
// prisms), one table: the bytes written are the fields' little-endian widths of the 32-bit
// layout, read back they give the value field by field, a stream cut inside any field gives
// that field's status (the point readers' 1 for positions and directions, 4 for the
// composite's own fields), a writer breaking at any byte gives 4, and null arguments are
// refused.
#include "faulty_stream.h"
#include "heap_fixture.h"
#include "spatial_test_support.h"

#include "comapi.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace spacekit_test;
using planekit_test::FaultyStream;

namespace {

class ValueStreams : public HeapCheckedTest {};

// Little-endian bytes with the fields they came from, each with the status of a read that
// comes short inside it.
struct Layout {
    std::vector<unsigned char> bytes;
    std::vector<std::pair<std::size_t, long>> fields;  // end offset, status when cut inside

    Layout& F64s(std::initializer_list<double> ds, long cut)
    {
        for (double d : ds) {
            std::uint64_t v = 0;
            std::memcpy(&v, &d, 8);
            for (int i = 0; i < 8; ++i)
                bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
        }
        fields.emplace_back(bytes.size(), cut);
        return *this;
    }
    Layout& Xyz(double x, double y, double z, long cut) { return F64s({x, y, z}, cut); }
    Layout& U32(std::uint32_t v, long cut)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
        fields.emplace_back(bytes.size(), cut);
        return *this;
    }
    Layout& U8(unsigned v, long cut)
    {
        bytes.push_back(static_cast<unsigned char>(v));
        fields.emplace_back(bytes.size(), cut);
        return *this;
    }
    // The status of a read from the first n bytes.
    long CutAt(std::size_t n) const
    {
        for (const auto& f : fields)
            if (n < f.first)
                return f.second;
        return ZK_OK;
    }
};

constexpr long kPointCut = ZK_LIBRARY_ERROR;  // a position, vector or unit vector read came short
constexpr long kFieldCut = ZK_STREAM_ERROR;   // one of the composite's own fields came short

struct Case {
    const char* why;
    Layout layout;
    std::function<void(IStream*, long*)> write;  // writes the sample
    // Reads into a zeroed record; on success checks it against the sample; always releases.
    std::function<void(IStream*, long*, bool check)> read;
    long nullReadStatus;
};

template <class T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool SameFence(const tagGPtFence& a, const tagGPtFence& b)
{
    return a.pointCount == b.pointCount && b.points != nullptr && b.points != a.points &&
           std::memcmp(a.points, b.points, a.pointCount * sizeof(tagGPosition)) == 0 &&
           SameBytes(a.direction, b.direction) && a.front == b.front && a.back == b.back;
}

bool SameTransf(const tagGTransf& a, const tagGTransf& b)
{
    return SameBytes(a.matrix, b.matrix) && SameBytes(a.translation, b.translation) && a.scaling == b.scaling &&
           a.hasRot == b.hasRot && a.hasRef == b.hasRef && a.hasShe == b.hasShe;
}

// A plain value type: one record, one comparison, nothing to release.
template <class T>
Case Plain(const char* why, const T& sample, Layout layout, void (*write)(IStream*, const T*, long*),
           void (*read)(IStream*, T*, long*), long nullReadStatus)
{
    return Case{why, std::move(layout), [=](IStream* s, long* st) { write(s, &sample, st); },
                [=](IStream* s, long* st, bool check) {
                    T back;
                    std::memset(static_cast<void*>(&back), 0, sizeof back);
                    read(s, &back, st);
                    if (check) {
                        EXPECT_TRUE(SameBytes(back, sample));
                    }
                },
                nullReadStatus};
}

TEST_F(ValueStreams, EveryValueTypeRoundTripsAtItsExactWidth)
{
    const tagGVector vec = V(1.5, -2.25, 1e-300);
    const tagGUnitVector unit = U(0, 0.6, -0.8);
    tagGMatrix mat{};
    for (int i = 0; i < 9; ++i)
        mat.m[i / 3][i % 3] = 0.5 * i - 1;
    tagG4x4 d4{};
    for (int i = 0; i < 16; ++i)
        d4.d[i] = i * i - 7.125;

    static tagGPosition pts[3] = {P(0, 0, 0), P(2, 0, 1), P(0, 3, -1)};
    tagGPtFrustum frustum{};
    frustum.fence.pointCount = 3;
    frustum.fence.points = pts;
    frustum.fence.direction = U(0, 0, 1);
    frustum.fence.front = 4.5;
    frustum.fence.back = -0.5;
    frustum.eyePoint = P(1, 1, 10);

    tagGRtPrism prism{};
    prism.transf.matrix = mat;
    prism.transf.translation = V(7, 8, 9);
    prism.transf.scaling = 2.5;
    prism.transf.hasRot = 1;
    prism.transf.hasRef = 0;
    prism.transf.hasShe = 1;
    prism.points = pts;
    prism.pointCount = 3;
    prism.height = 6.75;

    Layout matLayout;
    matLayout.F64s({mat.m[0][0], mat.m[0][1], mat.m[0][2], mat.m[1][0], mat.m[1][1], mat.m[1][2], mat.m[2][0],
                    mat.m[2][1], mat.m[2][2]},
                   kFieldCut);
    Layout d4Layout;
    d4Layout.F64s({d4.d[0], d4.d[1], d4.d[2], d4.d[3], d4.d[4], d4.d[5], d4.d[6], d4.d[7], d4.d[8], d4.d[9], d4.d[10],
                   d4.d[11], d4.d[12], d4.d[13], d4.d[14], d4.d[15]},
                  kFieldCut);
    Layout frLayout;
    frLayout.U32(3, kFieldCut);
    for (const tagGPosition& p : pts)
        frLayout.Xyz(p.x, p.y, p.z, kPointCut);
    frLayout.Xyz(0, 0, 1, kPointCut).F64s({4.5}, kFieldCut).F64s({-0.5}, kFieldCut).Xyz(1, 1, 10, kPointCut);
    Layout prLayout = matLayout;
    prLayout.Xyz(7, 8, 9, kPointCut).F64s({2.5}, kFieldCut).U8(1, kFieldCut).U8(0, kFieldCut).U8(1, kFieldCut);
    prLayout.U32(3, kFieldCut);
    for (const tagGPosition& p : pts)
        prLayout.Xyz(p.x, p.y, p.z, kPointCut);
    prLayout.F64s({6.75}, kFieldCut);

    Layout vecLayout;
    vecLayout.Xyz(vec.x, vec.y, vec.z, kPointCut);
    Layout unitLayout;
    unitLayout.Xyz(unit.x, unit.y, unit.z, kPointCut);

    const Case cases[] = {
        Plain<tagGVector>("vector: 24 bytes", vec, vecLayout, ZKGVectorWriteToStream, ZKGVectorReadFromStream,
                          ZK_OUTSIDE),
        Plain<tagGUnitVector>("unit vector: 24 bytes", unit, unitLayout, ZKGUnitVectorWriteToStream,
                              ZKGUnitVectorReadFromStream, ZK_OUTSIDE),
        Plain<tagGMatrix>("matrix: 72 bytes row by row", mat, matLayout, ZKGMatrixWriteToStream,
                          ZKGMatrixReadFromStream, ZK_INVALID_ARG),
        Plain<tagG4x4>("4x4: 128 bytes in storage order", d4, d4Layout, ZKG4x4WriteToStream, ZKG4x4ReadFromStream,
                       ZK_INVALID_ARG),
        Case{"frustum: a 4-byte count whatever the width of long", frLayout,
             [&](IStream* s, long* st) { ZKGPtFrustumWriteToStream(s, &frustum, st); },
             [&](IStream* s, long* st, bool check) {
                 tagGPtFrustum back{};
                 ZKGPtFrustumReadFromStream(s, &back, st);
                 if (check) {
                     EXPECT_TRUE(SameFence(back.fence, frustum.fence));
                     EXPECT_TRUE(SameBytes(back.eyePoint, frustum.eyePoint));
                 }
                 ZKFree(back.fence.points);
             },
             ZK_INVALID_ARG},
        Case{"prism: the transform's 107 bytes, a 4-byte count, the points, the height", prLayout,
             [&](IStream* s, long* st) { ZKGRtPrismWriteToStream(s, &prism, st); },
             [&](IStream* s, long* st, bool check) {
                 tagGRtPrism back{};
                 ZKGRtPrismReadFromStream(s, &back, st);
                 if (check) {
                     EXPECT_TRUE(SameTransf(back.transf, prism.transf));
                     ASSERT_EQ(back.pointCount, 3u);
                     ASSERT_NE(back.points, nullptr);
                     EXPECT_EQ(std::memcmp(back.points, pts, sizeof pts), 0);
                     EXPECT_EQ(back.height, prism.height);
                 }
                 ZKFree(back.points);
             },
             ZK_INVALID_ARG},
    };
    EXPECT_EQ(cases[4].layout.bytes.size(), 4u + 3 * 24 + 24 + 8 + 8 + 24);
    EXPECT_EQ(cases[5].layout.bytes.size(), 107u + 4 + 3 * 24 + 8);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<unsigned char>& expect = c.layout.bytes;
        comapi::MemoryStream out;
        long st = -1;
        c.write(&out, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_EQ(out.bytes(), expect);

        comapi::MemoryStream in(expect.data(), expect.size());
        c.read(&in, &st, true);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_EQ(in.position(), expect.size()) << "the reader takes exactly the value's bytes";

        // A stream that ends early: the status of the field it ends in.
        for (std::size_t n = 0; n < expect.size(); ++n) {
            SCOPED_TRACE(::testing::Message() << "stream of " << n << " bytes");
            comapi::MemoryStream shortIn(expect.data(), n);
            long s = ZK_OK;
            c.read(&shortIn, &s, false);
            EXPECT_EQ(s, c.layout.CutAt(n));
        }
        // A writer breaking at any byte stops with 4.
        for (std::size_t n = 0; n < expect.size(); ++n) {
            SCOPED_TRACE(::testing::Message() << "writer broken at byte " << n);
            FaultyStream broken({}, n, n % 2 == 0 ? FaultyStream::Mode::Fail : FaultyStream::Mode::Short);
            long s = ZK_OK;
            c.write(&broken, &s);
            EXPECT_EQ(s, ZK_STREAM_ERROR);
        }
        st = ZK_OK;
        c.write(nullptr, &st);
        EXPECT_EQ(st, ZK_INVALID_ARG) << "a null stream to a writer";
        st = ZK_OK;
        c.read(nullptr, &st, false);
        EXPECT_EQ(st, c.nullReadStatus) << "a null stream to a reader";
    }

    // Null records.
    comapi::MemoryStream s;
    long st = ZK_OK;
    ZKGVectorWriteToStream(&s, nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKGVectorReadFromStream(&s, nullptr, &st);
    EXPECT_EQ(st, ZK_OUTSIDE);
    ZKGUnitVectorReadFromStream(&s, nullptr, &st);
    EXPECT_EQ(st, ZK_OUTSIDE);
    ZKGMatrixReadFromStream(&s, nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKG4x4WriteToStream(&s, nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKGPtFrustumWriteToStream(&s, nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKGRtPrismReadFromStream(&s, nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_TRUE(s.bytes().empty());
}

// A stored point count the stream cannot fill sizes nothing it does not get: the reader stops at
// the first missing point and leaves only a buffer its caller releases.
TEST_F(ValueStreams, AHugeStoredCountIsNotTrusted)
{
    Layout l;
    l.U32(0x00FFFFFFu, kFieldCut).Xyz(1, 2, 3, kPointCut);
    comapi::MemoryStream in(l.bytes.data(), l.bytes.size());
    tagGPtFrustum back{};
    long st = ZK_OK;
    ZKGPtFrustumReadFromStream(&in, &back, &st);
    EXPECT_NE(st, ZK_OK);
    ZKFree(back.fence.points);
}

}  // namespace
