// The numbered properties and the texts of a dimension, on a native dimension's record.
#include "markups_fixture.h"

#include "dimensions/dimension_properties.h"
#include "style_parameter_table.h"

namespace {

using namespace dimensions;
using style_table::W;

// Holds one native dimension for the length of a test. The tests shape its raw record through Set
// or SetRecord, call the property functions, then compare results, record bytes and journal
// entries.
class DimensionProperties : public MarkupsTest {
protected:
    void SetUp() override
    {
        MarkupsTest::SetUp();
        native_ = host::NewNative(CLSID_Dimension);
        // Creating the native may leave entries in the journal, so it is emptied here and each
        // test starts counting from its own calls.
        host::ClearJournal();
    }
    void TearDown() override
    {
        native_->Release();
        MarkupsTest::TearDown();
    }
    // A record of a kind with every other byte set to a pattern, flags as given.
    void Set(BYTE kind, uint16_t a, uint16_t b, uint32_t c, uint32_t d, BYTE pattern = 0)
    {
        // The pattern goes in first and the kind and the four flag words are written over it. In
        // the other order the fill would wipe out the values the caller asked for.
        std::vector<BYTE> bytes(sizeof(DimensionRecord), pattern);
        bytes[kKind] = kind;
        records::PutU16(bytes.data(), kFlagsA, a);
        records::PutU16(bytes.data(), kFlagsB, b);
        records::PutU32(bytes.data(), kFlagsC, c);
        records::PutU32(bytes.data(), kFlagsD, d);
        host::SetRecord(native_, bytes);
    }
    // Returns a separate vector, so a test can keep a snapshot from before a put and compare it
    // with the one taken afterwards. Editing the copy changes nothing until it goes back through
    // SetRecord.
    std::vector<BYTE> Record() const { return host::RecordOf(native_); }
    IUnknown* native_ = nullptr;
};

struct ShortCase {
    BYTE kind;
    uint16_t a, b;
    uint32_t c, d;
    LONG number;
    HRESULT hr;
    // Compared only when hr is S_OK; the 0 in the refused rows is a filler.
    SHORT value;
    const char* why;
};
// Two styles of result are pinned here. Properties 2, 3, 4, 10, 13 and 21 answer 0 or 1, while 5,
// 6, 7, 11, 14, 15 and 16 answer the masked bit itself: with B = 0xFF property 6 gives 0xFF & 4 =
// 4. The kind decides which numbers exist, so 16 reads on kind 3 and is refused on kind 1.
const ShortCase kShortCases[] = {
    {1, 0, 0, 1, 0, 2, S_OK, 1, "driving in flags C"},
    {1, 0, 0, 0, 1, 2, S_OK, 1, "driving in flags D"},
    {1, 0, 0, 0, 0, 2, S_OK, 0, "driven"},
    {1, 0, 0, 0, 2, 3, S_OK, 1, "property 3 in D only"},
    {1, 0, 1, 0, 0, 4, S_OK, 1, "bit 0 of B"},
    {1, 0, 2, 0, 0, 5, S_OK, 2, "property 5 reads the masked bit: 2, not 1"},
    {1, 0, 0xFF, 0, 0, 6, S_OK, 4, "the masked bit of property 6"},
    {1, 0, 0xFF, 0, 0, 7, S_OK, 8, "the masked bit of property 7"},
    {2, 1, 0, 0, 0, 10, S_OK, 1, "property 10 on every kind"},
    {1, 0xFF, 0, 0, 0, 11, S_OK, 4, "property 11 on kind 1"},
    {2, 0xFF, 0, 0, 0, 11, E_INVALIDARG, 0, "property 11 on kind 2"},
    {2, 0xFF, 0, 0, 0, 12, E_INVALIDARG, 0, "property 12 on kind 2"},
    {2, 1, 0, 0, 0, 13, S_OK, 1, "property 13 on kind 2 is bit 0 of A"},
    {1, 1, 0, 0, 0, 13, E_INVALIDARG, 0, "property 13 on kind 1"},
    {3, 0xFF, 0, 0, 0, 14, S_OK, 16, "property 14 on kind 3"},
    {3, 0xFF, 0, 0, 0, 15, S_OK, 32, "property 15 on kind 3"},
    {3, 0xFF, 0, 0, 0, 16, S_OK, 8, "property 16 on kind 3"},
    {1, 0xFF, 0, 0, 0, 16, E_INVALIDARG, 0, "property 16 on kind 1"},
    {1, 0, 0, 16, 0, 21, S_OK, 1, "property 21 in C (bit 4)"},
    {1, 0, 0, 0, 4, 21, S_OK, 1, "property 21 in D (bit 2)"},
    {1, 0, 0, 4, 16, 21, S_OK, 0, "the other word's bits are not property 21"},
};

TEST_F(DimensionProperties, FlagPropertiesReadTheirBits)
{
    for (const ShortCase& c : kShortCases) {
        Set(c.kind, c.a, c.b, c.c, c.d);
        // No row expects -7, so a get that reports S_OK without storing a value fails the
        // comparison below.
        SHORT v = -7;
        EXPECT_EQ(GetDimensionProperty(native_, c.number, &v), c.hr) << c.why;
        if (c.hr == S_OK) {
            EXPECT_EQ(v, c.value) << c.why;
        }
    }
}

TEST_F(DimensionProperties, NumbersAndFloatsReadTheirFields)
{
    Set(3, 0, 0, 0, 0);
    // The fields are edited in a copy and stored in one call, which keeps the kind 3 that Set
    // wrote.
    auto bytes = Record();
    bytes[kProperty22] = 6;
    bytes[kProperty8] = 3;
    records::PutFloat(bytes.data(), kProperty9, 1.5f);
    records::PutFloat(bytes.data(), kProperty17, -2.25f);
    records::PutFloat(bytes.data(), kProperty18, 0.1f);
    records::PutFloat(bytes.data(), kProperty36, 8.0f);
    host::SetRecord(native_, bytes);
    struct Case {
        LONG number;
        double value;
    };
    // 1.5, -2.25 and 8.0 are exact as floats, but 0.1 is not: the stored float widens to about
    // 0.100000001, so the expected value must be double(0.1f) and not 0.1.
    for (const Case c : {Case{9, 1.5}, Case{17, -2.25}, Case{18, double(0.1f)}, Case{36, 8.0}}) {
        DOUBLE v = 0;
        ASSERT_EQ(GetDimensionProperty(native_, c.number, &v), S_OK) << c.number;
        EXPECT_EQ(v, c.value) << "the float, widened: " << c.number;
    }
    LONG v = 0;
    // Property 1 is the kind byte, 3 from the Set call above. Unlike the float properties, 1, 8
    // and 22 are read through a LONG, so the type of the caller's variable has to match the
    // number.
    ASSERT_EQ(GetDimensionProperty(native_, 1, &v), S_OK);
    EXPECT_EQ(v, 3);
    ASSERT_EQ(GetDimensionProperty(native_, 8, &v), S_OK);
    EXPECT_EQ(v, 3);
    ASSERT_EQ(GetDimensionProperty(native_, 22, &v), S_OK);
    EXPECT_EQ(v, 6);
    // These numbers lie around and between the valid ones. They are refused even though the native
    // and the out pointer are good, so the number alone decides.
    for (LONG number : {0L, 19L, 20L, 34L, 35L, 37L})
        EXPECT_EQ(GetDimensionProperty(native_, number, &v), E_INVALIDARG) << number;
    EXPECT_EQ(GetDimensionProperty(nullptr, 1, &v), E_POINTER);
    EXPECT_EQ(GetDimensionProperty(native_, 1, nullptr), E_POINTER);
}

// A put and the record it leaves: the flag words after it and the result.
struct PutCase {
    BYTE kind;
    uint16_t a, b;
    uint32_t c, d;
    LONG number;
    SHORT flag;
    HRESULT hr;
    // Used for accepted puts; for a refused one the test compares the whole record with its
    // earlier state instead.
    uint16_t aAfter, bAfter;
    uint32_t cAfter, dAfter;
    const char* why;
};
// Each row can be worked out by hand. Property 3 on takes C from 1 to 2, clearing bit 0 and
// setting bit 1, and does the same in D. Property 15 off takes A from 0x38 to 0x38 & ~0x20 = 0x18.
// Property 21 off takes C from 17 to 1 and D from 5 to 1, leaving bit 0 of both. Any nonzero flag
// counts as on, as the -1 for property 11 shows.
const PutCase kPutCases[] = {
    {1, 0, 0, 1, 1, 3, 1, S_OK, 0, 0, 2, 2, "property 3 on ends driving in both words"},
    {1, 0, 0, 3, 2, 3, 0, S_OK, 0, 0, 1, 0, "property 3 off clears only its bit"},
    {1, 0, 0, 0, 0, 6, 1, S_OK, 0, 4, 0, 0, "property 6 on"},
    {1, 0, 0xF, 0, 0, 6, 0, S_OK, 0, 0xB, 0, 0, "property 6 off"},
    {1, 2, 0, 0, 0, 10, 1, S_OK, 1, 0, 0, 0, "property 10 on clears bit 1"},
    {1, 3, 0, 0, 0, 10, 0, S_OK, 0, 0, 0, 0, "property 10 off clears bits 0 and 1"},
    {2, 0, 0, 0, 0, 10, 1, E_INVALIDARG, 0, 0, 0, 0, "property 10 on kind 2"},
    {1, 0, 0, 0, 0, 11, -1, S_OK, 4, 0, 0, 0, "property 11 on with -1"},
    {1, 0, 0, 0, 0, 12, 1, S_OK, 8, 0, 0, 0, "property 12 on"},
    {3, 0, 0, 0, 0, 12, 1, E_INVALIDARG, 0, 0, 0, 0, "property 12 on kind 3"},
    {3, 0, 0, 0, 0, 14, 1, S_OK, 16, 0, 0, 0, "property 14 on"},
    {3, 0x38, 0, 0, 0, 15, 0, S_OK, 0x18, 0, 0, 0, "property 15 off"},
    {3, 0, 0, 0, 0, 16, 1, S_OK, 8, 0, 0, 0, "property 16 on"},
    {1, 0, 0, 0, 0, 14, 1, E_INVALIDARG, 0, 0, 0, 0, "property 14 on kind 1"},
    {1, 0, 0, 0, 0, 21, 1, S_OK, 0, 0, 16, 4, "property 21 on, both words"},
    {1, 0, 0, 17, 5, 21, 0, S_OK, 0, 0, 1, 1, "property 21 off, both words"},
    {1, 0, 0, 0, 0, 2, 1, E_INVALIDARG, 0, 0, 0, 0, "driving is not a numbered put"},
    {1, 0, 0, 0, 0, 34, 1, E_INVALIDARG, 0, 0, 0, 0, "34 has no put"},
};

TEST_F(DimensionProperties, FlagPutsChangeTheirBitsOrNothing)
{
    for (const PutCase& c : kPutCases) {
        // With 0x77 in the remaining bytes, a put that zeroes or overwrites a neighbouring field
        // shows up in the byte comparison; a zero fill would hide stray zeros.
        Set(c.kind, c.a, c.b, c.c, c.d, 0x77);
        const auto before = Record();
        host::ClearJournal();
        EXPECT_EQ(PutDimensionProperty(native_, c.number, &c.flag), c.hr) << c.why;
        const auto after = Record();
        if (c.hr != S_OK) {
            // A refusal has to come before the announcement: the record is identical byte for byte
            // and no listener was told of a change.
            EXPECT_EQ(after, before) << c.why;
            EXPECT_EQ(JournalCount("NotifyBeforeModify"), 0) << c.why;
            continue;
        }
        EXPECT_EQ(records::GetU16(after.data(), kFlagsA), c.aAfter) << c.why;
        EXPECT_EQ(records::GetU16(after.data(), kFlagsB), c.bAfter) << c.why;
        EXPECT_EQ(records::GetU32(after.data(), kFlagsC), c.cAfter) << c.why;
        EXPECT_EQ(records::GetU32(after.data(), kFlagsD), c.dAfter) << c.why;
        for (std::size_t i = 0; i < after.size(); ++i) {
            // Bytes 4 to 11 and those from 64 up are left out of the comparison, as the flag words
            // are checked by value above. These bounds are tied to the record's layout and must
            // move with it.
            const bool flagByte = (i >= 4 && i < 12) || i >= 64;
            if (!flagByte) {
                EXPECT_EQ(after[i], before[i]) << c.why << ": byte " << i;
            }
        }
        EXPECT_EQ(JournalCount("CommitModifications"), 1) << c.why;
    }
}

TEST_F(DimensionProperties, RangedAndFloatPuts)
{
    struct Case {
        LONG number;
        LONG value;
        HRESULT hr;
        const char* why;
    };
    // Property 8 takes 1 to 4 and property 22 takes 1 to 7. Their refusals differ, E_INVALIDARG
    // against E_FAIL, and callers can see which one they get.
    const Case longs[] = {
        {8, 1, S_OK, "the lowest"},      {8, 4, S_OK, "the highest"},  {8, 5, E_INVALIDARG, "above 4"},
        {8, 0, E_INVALIDARG, "below 1"}, {22, 7, S_OK, "the highest"}, {22, 8, E_FAIL, "property 22's own refusal"},
        {22, 0, E_FAIL, "below 1"},
    };
    for (const Case& c : longs) {
        // The fill leaves 0x33, or 51, in both fields, a value no case writes. After a refused put
        // the get still succeeds on that 51, so the range is checked on writing and not on
        // reading.
        Set(1, 0, 0, 0, 0, 0x33);
        const auto before = Record();
        EXPECT_EQ(PutDimensionProperty(native_, c.number, &c.value), c.hr) << c.why;
        LONG back = 0;
        ASSERT_EQ(GetDimensionProperty(native_, c.number, &back), S_OK);
        if (c.hr == S_OK) {
            EXPECT_EQ(back, c.value) << c.why;
        } else {
            EXPECT_EQ(Record(), before) << c.why;
        }
    }
    Set(1, 0, 0, 0, 0);
    // One third has no exact binary form, so narrowing to float changes it. A value such as 0.5
    // would come back the same whether stored as float or double.
    const DOUBLE third = 1.0 / 3.0;
    ASSERT_EQ(PutDimensionProperty(native_, 36, &third), S_OK);
    DOUBLE back = 0;
    ASSERT_EQ(GetDimensionProperty(native_, 36, &back), S_OK);
    EXPECT_EQ(back, static_cast<double>(static_cast<float>(third))) << "stored as a float";
    // Property 18 can be written only while bit 0 of B, the bit property 4 reads, is set. Property
    // 36 was accepted just above with the same bit clear.
    EXPECT_EQ(PutDimensionProperty(native_, 18, &third), E_INVALIDARG) << "bit 0 of B is clear";
    Set(1, 0, 1, 0, 0);
    EXPECT_EQ(PutDimensionProperty(native_, 18, &third), S_OK) << "bit 0 of B is set";
    // Bit 0 of B is still set here, so the null value is what causes the refusal.
    EXPECT_EQ(PutDimensionProperty(native_, 18, nullptr), E_POINTER);
}

TEST_F(DimensionProperties, TextsByPropertyNumber)
{
    struct Case {
        LONG number;
        LONG index;
    };
    // The mapping is not one straight offset: 27 to 33 give the number less 26, 23 and 24 give 8
    // and 9, and 25 and 26 are crossed, giving 11 and 10.
    const Case cases[] = {{23, 8}, {24, 9}, {25, 11}, {26, 10}, {27, 1}, {28, 2},
                          {29, 3}, {30, 4}, {31, 5},  {32, 6},  {33, 7}};
    ComHolder<IDimensionData> data;
    ASSERT_EQ(native_->QueryInterface(IID_IDimensionData, data.put_void()), S_OK);
    for (const Case& c : cases) {
        EXPECT_EQ(TextIndexOf(c.number), c.index);
        BSTR text = SysAllocString(W(u"tolerance"));
        host::ClearJournal();
        ASSERT_EQ(PutDimensionProperty(native_, c.number, &text), S_OK) << c.number;
        // The string is freed before the text is read back, so the native must have kept its own
        // copy.
        SysFreeString(text);
        EXPECT_LT(JournalIndex("NotifyBeforeModify"), JournalIndex("IDimensionData::SetText"));
        EXPECT_LT(JournalIndex("IDimensionData::SetText"), JournalIndex("CommitModifications"));
        OLECHAR buffer[16] = {};
        // Capacity in characters going in: the nine of "tolerance" and the closing NUL fit.
        // Reading through the native interface first proves the index, and the get by number then
        // proves the way back.
        ULONG length = 16;
        ASSERT_EQ(data->GetText(c.index, buffer, &length), S_OK);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer)), u"tolerance") << "text " << c.index;
        BSTR back = nullptr;
        ASSERT_EQ(GetDimensionProperty(native_, c.number, &back), S_OK);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(back)), u"tolerance");
        SysFreeString(back);
    }
    // 22 and 34 are the neighbours of the text range 23 to 33; index 0 means the number has no
    // text.
    EXPECT_EQ(TextIndexOf(22), 0);
    EXPECT_EQ(TextIndexOf(34), 0);
}

TEST_F(DimensionProperties, TextReadsKeepTheCallersStringUntilTheNewOneIsMade)
{
    BSTR mine = SysAllocString(W(u"mine"));
    // Nothing has been written to text 4 yet. An empty text counts as success and leaves the
    // caller's string in place, so S_OK alone does not mean the string was replaced.
    EXPECT_EQ(GetDimensionText(native_, 4, &mine), S_OK) << "an empty text";
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(mine)), u"mine");
    BSTR value = SysAllocString(W(u"12.5"));
    ASSERT_EQ(PutDimensionText(native_, 4, value), S_OK);
    SysFreeString(value);
    // The second read of the text fails: the caller still holds its own, valid string.
    host::FailCall("IDimensionData::GetText", 2, E_ACCESSDENIED);
    // The new string has to be complete before the old one is given up. The feature control frame
    // getters work the other way round and leave a null pointer after the same failure.
    EXPECT_EQ(GetDimensionText(native_, 4, &mine), E_ACCESSDENIED);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(mine)), u"mine");
    host::ClearFailures();
    // The same variable now receives the new text, and the single SysFreeString below frees
    // whatever the call left in it.
    ASSERT_EQ(GetDimensionText(native_, 4, &mine), S_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(mine)), u"12.5");
    SysFreeString(mine);
    EXPECT_EQ(GetDimensionText(native_, 4, nullptr), E_POINTER);
    EXPECT_EQ(PutDimensionText(nullptr, 4, nullptr), E_POINTER);
}

}  // namespace
