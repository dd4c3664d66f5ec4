// The support layer of the curve libraries, bound to a flat interface of the test's own (codes
// unlike the libraries', a heap that counts its blocks) so that every code and every block seen
// here comes through the binding: the status rule, the guards, the token reader and the
// little-endian transfers.
#include "modelsupport/byte_stream.h"
#include "modelsupport/status.h"
#include "modelsupport/token_reader.h"

#include "comapi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Passed as the template argument of the support classes, which take their result codes and heap
// calls from it. The counter and the refusal switch are static and so shared by all tests: a test
// that uses them has to set the count to zero first and turn refusal off again.
struct TestFlat {
    static constexpr long kOk = 0;
    static constexpr long kLibraryError = 21;
    static constexpr long kStreamError = 24;
    static constexpr long kTextError = 22;
    static constexpr long kNoMemory = 26;
    static int live;
    static bool refuse;
    static void* Allocate(std::size_t bytes)
    {
        // A refusal returns before the count changes, so live counts only blocks that were handed
        // out.
        if (refuse)
            return nullptr;
        ++live;
        // malloc(0) may return null, which would look like a refusal, so an empty request takes
        // one byte.
        return std::malloc(bytes == 0 ? 1 : bytes);
    }
    static void Release(void* block)
    {
        // Releasing null must not lower the count, or it would no longer match the blocks in use.
        if (block == nullptr)
            return;
        --live;
        std::free(block);
    }
};
int TestFlat::live = 0;
bool TestFlat::refuse = false;

using Status = modelsupport::Status<TestFlat>;
using Reader = modelsupport::TokenReader<TestFlat>;
using StreamReader = modelsupport::StreamReader<TestFlat>;
using StreamWriter = modelsupport::StreamWriter<TestFlat>;

TEST(ModelSupportStatus, KeepsTheFirstFailureAndReadsTheLibraryByItsSuccessCode)
{
    struct Case {
        long libraryRc;
        long expected;
        const char* why;
    };
    const Case cases[] = {
        {BSSUCC, TestFlat::kOk, "the library's success code is success"},
        {BSINARG, TestFlat::kLibraryError, "a positive library code is the binding's library error"},
        {BSNOTFOUND, TestFlat::kLibraryError, "so is a negative one"},
    };
    for (const Case& c : cases) {
        // Starting from a value that is no status code shows that the constructor itself writes
        // success.
        long code = -99;
        Status st(&code);
        EXPECT_EQ(code, TestFlat::kOk) << "a status starts as success";
        EXPECT_EQ(st.Library(c.libraryRc), c.expected == TestFlat::kOk) << c.why;
        EXPECT_EQ(code, c.expected) << c.why;
    }

    long code = -1;
    Status st(&code);
    EXPECT_FALSE(st.Fail(TestFlat::kNoMemory)) << "Fail is false, so that `return st.Fail(...)` reads";
    EXPECT_FALSE(st.Fail(TestFlat::kTextError));
    EXPECT_FALSE(st.Take(TestFlat::kStreamError));
    // Take answers for the code it is given, not for the status so far: success returns true here
    // although the status has already failed. The stored code stays at 26 through the later 22 and
    // 24, so ok() is what tells the overall result.
    EXPECT_TRUE(st.Take(TestFlat::kOk));
    EXPECT_EQ(code, TestFlat::kNoMemory) << "the first failure stays";
    EXPECT_FALSE(st.ok());
}

TEST(ModelSupportStatus, RunTakesTheNestedCallsStatus)
{
    long code = 0;
    Status st(&code);
    EXPECT_TRUE(modelsupport::Run(st, [](long* s) { *s = TestFlat::kOk; }));
    // The nested call writes to the pointer Run gives it, and its failure is then recorded in st.
    // The next call fails with another code, but the first one, 22, remains.
    EXPECT_FALSE(modelsupport::Run(st, [](long* s) { *s = TestFlat::kTextError; }));
    EXPECT_FALSE(modelsupport::Run(st, [](long* s) { *s = TestFlat::kNoMemory; }));
    EXPECT_EQ(code, TestFlat::kTextError);
}

TEST(ModelSupportGuards, ReleaseWhatTheyHoldOnEveryPath)
{
    long code = 0;
    Status st(&code);
    ZDLbsp_curve* handedOn = nullptr;
    {
        // The inner scope makes both guards run their destructors before the status is checked. By
        // then both are empty: one curve was freed through the guard and the other handed on.
        modelsupport::LibraryCurve<TestFlat> kept(st), passed(st);
        long rc = -1;
        BSAllocCurve(2, 2, 0, 0, kept.address(), &rc);
        ASSERT_EQ(rc, BSSUCC);
        BSAllocCurve(2, 2, 0, 0, passed.address(), &rc);
        ASSERT_EQ(rc, BSSUCC);
        // Two methods differ only in case: release() gives up ownership and returns the curve
        // unfreed, while Release() frees it. After release() the caller has to free the curve, as
        // is done below with BSfreecv.
        handedOn = passed.release();
        EXPECT_EQ(passed.get(), nullptr);
        kept.Release();
        EXPECT_EQ(kept.get(), nullptr);
    }
    EXPECT_TRUE(st.ok()) << "a successful release leaves the status alone";
    ASSERT_NE(handedOn, nullptr) << "release() hands the curve on instead of freeing it";
    long rc = -1;
    BSfreecv(&rc, handedOn);
    EXPECT_EQ(rc, BSSUCC);

    TestFlat::live = 0;
    {
        modelsupport::HeapBlock<TestFlat> block(64);
        ASSERT_NE(block.get(), nullptr);
        block.Reset(128);
        EXPECT_EQ(TestFlat::live, 1) << "Reset releases the block it replaces";
        TestFlat::refuse = true;
        // The old block is given up even though the new one is refused, so the count falls to 0
        // and the former contents are gone. A caller can't fall back on the old block after a
        // failed Reset.
        block.Reset(256);
        TestFlat::refuse = false;
        EXPECT_EQ(block.get(), nullptr) << "a refused block reads as null";
        EXPECT_EQ(TestFlat::live, 0);
        // Leaves one live block for the destructor, so the count checked after the scope proves
        // that the destructor frees it.
        block.Reset(32);
    }
    EXPECT_EQ(TestFlat::live, 0) << "the block goes with its owner";
}

// The reader over a temporary file holding `text`.
class TokenText {
public:
    explicit TokenText(const std::string& text) : f_(std::tmpfile())
    {
        std::fputs(text.c_str(), f_);
        // Besides returning to the start, this is the repositioning that C requires between
        // writing to a stream and reading from it.
        std::rewind(f_);
    }
    ~TokenText() { std::fclose(f_); }
    std::FILE* file() const { return f_; }

private:
    std::FILE* f_;
};

TEST(ModelSupportTokens, ReadsWholeTokensAndRefusesWhatNoWriterProduces)
{
    TokenText text("skipped  rec{\n\t+1.5e2 -7 300 4294967295 }rec");
    long code = 0;
    Status st(&code);
    Reader in(text.file(), st);
    double d = 0.0;
    long long n = 0;
    unsigned char byte = 0;
    std::uint32_t u = 0;
    // Open passes over the unrelated word before the section and consumes the opening token,
    // leaving the reader at the first number.
    ASSERT_TRUE(in.Open("rec"));
    ASSERT_TRUE(in.Double(&d));
    EXPECT_EQ(d, 150.0) << "a leading '+' is taken";
    ASSERT_TRUE(in.Integer(&n));
    EXPECT_EQ(n, -7);
    ASSERT_TRUE(in.Byte(&byte));
    // 300 is 256 + 44, so the byte read is 44 and no failure is recorded.
    EXPECT_EQ(byte, 300 % 256) << "a byte keeps the low byte of its 16-bit field";
    ASSERT_TRUE(in.Unsigned32(&u));
    EXPECT_EQ(u, 4294967295u);
    EXPECT_TRUE(in.Close("rec"));
    EXPECT_TRUE(st.ok());

    struct Case {
        std::string text;
        const char* why;
    };
    const Case refused[] = {
        {"1.5x", "a number must be the whole token"},
        {"2147483648", "beyond 32 signed bits"},
        {"-1", "a count is not negative"},
        {std::string(modelsupport::kMaxToken + 1, '1'), "an oversize token parses as no number"},
        {"", "the end of input"},
    };
    for (const Case& c : refused) {
        TokenText bad(c.text);
        long badCode = 0;
        Status badSt(&badCode);
        Reader r(bad.file(), badSt);
        std::int32_t i = 0;
        // -1 is a valid Int32, so that case has to go through the unsigned reader to be refused.
        const bool read = c.text == "-1" ? r.Unsigned32(&u) : r.Int32(&i);
        EXPECT_FALSE(read) << c.why;
        EXPECT_EQ(badCode, TestFlat::kTextError) << c.why;
    }

    TokenText after("key 1");
    long afterCode = 0;
    Status afterSt(&afterCode);
    Reader r(after.file(), afterSt);
    afterSt.Fail(TestFlat::kNoMemory);
    // The word is present in the text, so the refusal can only come from the failure set on the
    // status the reader shares.
    EXPECT_FALSE(r.Await("key")) << "after a failure nothing more is read";
    EXPECT_EQ(afterCode, TestFlat::kNoMemory);
    EXPECT_FALSE(r.Await("missing"));
}

TEST(ModelSupportStream, WritesLittleEndianFieldsAndReadsThemBack)
{
    comapi::MemoryStream stream;
    long code = 0;
    Status st(&code);
    StreamWriter w(&stream, st);
    const double xyz[3] = {1.0, -2.5, 0.0};
    // The && chain stops at the first failed write. In order the fields take 1, 4, 4, 8, 16 and 24
    // bytes, 57 in all.
    ASSERT_TRUE(w.U8(0xAB) && w.U32(0x01020304u) && w.I32(-2) && w.F64(1.0) && w.XY(0.5, -0.5) && w.Doubles(xyz, 3));
    const std::vector<unsigned char>& b = stream.bytes();
    ASSERT_EQ(b.size(), 1u + 4 + 4 + 8 + 16 + 24);
    // 0x01020304 is stored as 04 03 02 01, -2 as FE FF FF FF, and 1.0, whose bits are
    // 3FF0000000000000, ends in F0 3F.
    const std::vector<unsigned char> head = {0xAB, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF,
                                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F};
    EXPECT_EQ(std::vector<unsigned char>(b.begin(), b.begin() + 17), head) << "fields least significant byte first";

    // Writing left the position at the end, so reading has to start over from the first byte.
    stream.Rewind();
    StreamReader r(&stream, st);
    unsigned char u8 = 0;
    std::uint32_t u32 = 0;
    std::int32_t i32 = 0;
    double f = 0.0, x = 0.0, y = 0.0;
    // XYZ accepts a local type with x, y and z members. The starting nines show that each member
    // is overwritten, including the one read as 0.0.
    struct {
        double x, y, z;
    } p = {9, 9, 9};
    ASSERT_TRUE(r.U8(u8) && r.U32(u32) && r.I32(i32) && r.F64(f) && r.XY(x, y) && r.XYZ(p));
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(u32, 0x01020304u);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(f, 1.0);
    EXPECT_EQ(x, 0.5);
    EXPECT_EQ(y, -0.5);
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.y, -2.5);
    EXPECT_EQ(p.z, 0.0);
    EXPECT_TRUE(st.ok());
    // The reads above used up all 57 bytes, so even a single byte is missing. With no failure code
    // given to the reader, the stream error is recorded.
    EXPECT_FALSE(r.U8(u8)) << "the end of the stream is a short read";
    EXPECT_EQ(code, TestFlat::kStreamError);
}

TEST(ModelSupportStream, RefusesCountsBeyondTheReadBoundWithTheReadersFailure)
{
    comapi::MemoryStream stream;
    long code = 0;
    Status st(&code);
    StreamWriter w(&stream, st);
    // The limit itself and the next value above it, to show that the bound is inclusive.
    ASSERT_TRUE(w.U32(modelsupport::kMaxReadCount) && w.U32(modelsupport::kMaxReadCount + 1));
    stream.Rewind();
    const long kOwnFailure = 77;
    // The third argument replaces the default stream error as the code this reader records.
    StreamReader r(&stream, st, kOwnFailure);
    std::uint32_t n = 0;
    EXPECT_TRUE(r.Count(n));
    EXPECT_EQ(n, modelsupport::kMaxReadCount);
    EXPECT_FALSE(r.Count(n));
    EXPECT_EQ(code, kOwnFailure) << "a reader made with its own failure code reports that one";
}

}  // namespace
