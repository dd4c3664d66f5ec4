// The read and write protocols of record properties, on a native dimension's record.
#include "markups_fixture.h"

#include "automation/property_protocol.h"

namespace {

// A property of the test: the byte at 1, which accepts 1 to 7, read back as a long.
HRESULT ReadKind(const DimensionRecord& record, void* out)
{
    *static_cast<LONG*>(out) = record.bytes[1];
    return S_OK;
}

// The range is checked before the record is touched, so a refused value leaves it as it was read.
// It is also checked on the long: cut down to a byte first, 257 would become 1 and pass.
HRESULT ChangeKind(DimensionRecord& record, const void* value)
{
    const LONG v = *static_cast<const LONG*>(value);
    if (v < 1 || v > 7)
        return E_INVALIDARG;
    record.bytes[1] = static_cast<BYTE>(v);
    return S_OK;
}

// The value travels as an untyped pointer, so it must point to a LONG, the type that ChangeKind
// casts it back to.
HRESULT Write(IUnknown* native, LONG value)
{
    return WriteRecordProperty<IDimensionData, DimensionRecord>(native, IID_IDimensionData, &value, ChangeKind);
}

// Gives each test a native dimension whose record is filled with 0x5C except for a valid 3 at byte
// 1, so a write that disturbs a neighbouring byte can be seen.
class PropertyProtocol : public MarkupsTest {
protected:
    void SetUp() override
    {
        MarkupsTest::SetUp();
        native_ = host::NewNative(CLSID_Dimension);
        std::vector<BYTE> bytes(sizeof(DimensionRecord), 0x5C);
        bytes[1] = 3;
        host::SetRecord(native_, bytes);
        // Last, so that preparing the record does not count as part of the write being tested.
        host::ClearJournal();
    }
    void TearDown() override
    {
        // The fixture owns this reference and gives it back before the base class takes its
        // environment down.
        native_->Release();
        MarkupsTest::TearDown();
    }
    IUnknown* native_ = nullptr;
};

TEST_F(PropertyProtocol, WriteAnnouncesWritesAndCommitsInOrder)
{
    ASSERT_EQ(Write(native_, 5), S_OK);
    const auto after = host::RecordOf(native_);
    EXPECT_EQ(after[1], 5);
    EXPECT_EQ(after[0], 0x5C) << "every other byte handed back as read";
    EXPECT_EQ(after[67], 0x5C);
    // The record has to be read first, because the change is applied to a copy of it. The
    // announcement follows once the value is accepted, and still comes before the native is
    // altered.
    const long read = JournalIndex("IDimensionData::GetData");
    const long announce = JournalIndex("NotifyBeforeModify");
    const long write = JournalIndex("IDimensionData::SetData");
    const long commit = JournalIndex("CommitModifications");
    EXPECT_LT(read, announce);
    EXPECT_LT(announce, write);
    EXPECT_LT(write, commit);
    LONG value = 0;
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((ReadRecordProperty<IDimensionData, DimensionRecord>(native_, IID_IDimensionData, &value, ReadKind)),
              S_OK);
    EXPECT_EQ(value, 5);
}

TEST_F(PropertyProtocol, RefusedValueAnnouncesWritesAndCommitsNothing)
{
    const auto before = host::RecordOf(native_);
    // 0 and 8 lie just outside the accepted 1 to 7; -1 covers the sign.
    for (LONG refused : {0L, 8L, -1L}) {
        SCOPED_TRACE(refused);
        host::ClearJournal();
        EXPECT_EQ(Write(native_, refused), E_INVALIDARG);
        EXPECT_EQ(host::RecordOf(native_), before);
        EXPECT_EQ(JournalCount("NotifyBeforeModify"), 0);
        EXPECT_EQ(JournalCount("IDimensionData::SetData"), 0);
        EXPECT_EQ(JournalCount("CommitModifications"), 0);
    }
}

// Each step is made to fail in turn. Its code must come back unchanged, the later steps must not
// run, and the data interface must be released on every path.
TEST_F(PropertyProtocol, FirstFailingStepIsTheResultAndEndsTheWrite)
{
    struct Case {
        const char* failing;
        bool written;
        const char* why;
    };
    // Only the last row leaves the new value behind: by the time the commit fails, SetData has
    // already stored it, and nothing rolls it back.
    const Case cases[] = {
        {"IDimensionData::GetData", false, "nothing read: nothing written"},
        {"NotifyBeforeModify", false, "a refused announcement writes nothing"},
        {"IDimensionData::SetData", false, "a failed write commits nothing"},
        {"CommitModifications", true, "written, but the commit's failure is the result"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // With a zeroed record, byte 1 reads 0 if nothing was written and 6 if it was.
        host::SetRecord(native_, std::vector<BYTE>(sizeof(DimensionRecord), 0));
        host::ClearJournal();
        const long refs = host::RefCount(native_);
        host::FailCall(c.failing, 1, E_ACCESSDENIED);
        EXPECT_EQ(Write(native_, 6), E_ACCESSDENIED);
        host::ClearFailures();
        EXPECT_EQ(host::RecordOf(native_)[1], c.written ? 6 : 0);
        EXPECT_EQ(host::RefCount(native_), refs) << "the data interface was released";
        // Left out for the commit row, where the failing step is the commit itself.
        if (std::string(c.failing) != "CommitModifications") {
            EXPECT_EQ(JournalCount("CommitModifications"), 0);
        }
    }
}

TEST_F(PropertyProtocol, NullArgumentsAndMissingInterface)
{
    LONG value = 1;
    EXPECT_EQ(Write(nullptr, 1), E_POINTER);
    EXPECT_EQ((WriteRecordProperty<IDimensionData, DimensionRecord>(native_, IID_IDimensionData, nullptr, ChangeKind)),
              E_POINTER);
    EXPECT_EQ((ReadRecordProperty<IDimensionData, DimensionRecord>(native_, IID_IDimensionData, nullptr, ReadKind)),
              E_POINTER);
    // A leader does not offer IDimensionData, so both protocols have to stop at the interface
    // query and pass on its code.
    IUnknown* leader = host::NewNative(CLSID_Leader);
    EXPECT_EQ((ReadRecordProperty<IDimensionData, DimensionRecord>(leader, IID_IDimensionData, &value, ReadKind)),
              E_NOINTERFACE);
    EXPECT_EQ(Write(leader, 2), E_NOINTERFACE);
    leader->Release();
}

}  // namespace
