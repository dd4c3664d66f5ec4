// The automation object of a dimension: its numbered properties, texts, value and float pairs
// through the slots of its main interface.
#include "markups_fixture.h"

#include "dimensions/dimension_auto.h"
#include "style_parameter_table.h"

namespace {

using namespace dimensions;
using style_table::CallGet;
using style_table::W;

// face_ is the automation interface reached from link_, the wrapper of native_. Some tests write a
// record straight into the native object and read it through face_, others go the opposite way.
// TearDown releases in the reverse order of creation.
class DimensionAuto : public MarkupsTest {
protected:
    void SetUp() override
    {
        MarkupsTest::SetUp();
        native_ = host::NewNative(CLSID_Dimension);
        ASSERT_EQ(GetObjectWrapper(&CLSID_DimensionAuto, native_, link_.put()), S_OK);
        ASSERT_EQ(link_->QueryInterface(IID_IDimensionAuto, face_.put_void()), S_OK);
        host::ClearJournal();
    }
    void TearDown() override
    {
        face_.Reset();
        link_.Reset();
        native_->Release();
        MarkupsTest::TearDown();
    }
    IUnknown* native_ = nullptr;
    ComHolder<IUnknown> link_;
    ComHolder<IDimensionAuto> face_;
};

TEST_F(DimensionAuto, GetSlotsReachTheirPropertyNumbers)
{
    // The float fields hold their own property number, 9.0 for property 9, so a slot that reads
    // the wrong one gives itself away. The values are exact as floats, hence the plain comparison
    // below.
    std::vector<BYTE> bytes(sizeof(DimensionRecord), 0);
    bytes[kKind] = 3;
    bytes[kProperty8] = 4;
    bytes[kProperty22] = 6;
    records::PutU16(bytes.data(), kFlagsA, 0x38);
    records::PutU16(bytes.data(), kFlagsB, 0x0F);
    records::PutU32(bytes.data(), kFlagsC, 0x12);
    records::PutFloat(bytes.data(), kProperty9, 9.0f);
    records::PutFloat(bytes.data(), kProperty17, 17.0f);
    records::PutFloat(bytes.data(), kProperty18, 18.0f);
    records::PutFloat(bytes.data(), kProperty36, 36.0f);
    host::SetRecord(native_, bytes);
    struct LongCase {
        unsigned slot;
        LONG value;
    };
    for (const LongCase c : {LongCase{6, 3}, LongCase{18, 4}, LongCase{61, 6}}) {
        LONG v = 0;
        ASSERT_EQ(CallGet(face_.get(), c.slot, &v), S_OK) << c.slot;
        EXPECT_EQ(v, c.value) << "slot " << c.slot;
    }
    struct ShortCase {
        unsigned slot;
        SHORT value;
    };
    // Several flags come back as the bit in place and not as 0 or 1. Slot 31, for example, expects
    // 32, which among the three flag words above is set only in flags A: 0x38 = 32 + 16 + 8.
    const ShortCase shorts[] = {{8, 0},  {10, 1},  {11, 1},  {13, 2}, {15, 4}, {16, 8},
                                {22, 0}, {29, 16}, {31, 32}, {33, 8}, {63, 1}};
    for (const ShortCase& c : shorts) {
        // Starts at -1 so that the slots expecting 0 must really write it.
        SHORT v = -1;
        ASSERT_EQ(CallGet(face_.get(), c.slot, &v), S_OK) << c.slot;
        EXPECT_EQ(v, c.value) << "slot " << c.slot;
    }
    struct DoubleCase {
        unsigned slot;
        double value;
    };
    for (const DoubleCase c : {DoubleCase{20, 9.0}, DoubleCase{35, 17.0}, DoubleCase{37, 18.0}, DoubleCase{65, 36.0}}) {
        DOUBLE v = 0;
        ASSERT_EQ(CallGet(face_.get(), c.slot, &v), S_OK) << c.slot;
        EXPECT_EQ(v, c.value) << "slot " << c.slot;
    }
    DOUBLE v = 0;
    EXPECT_EQ(CallGet(face_.get(), 67, &v), E_INVALIDARG) << "property 34";
    EXPECT_EQ(CallGet(face_.get(), 71, &v), E_INVALIDARG) << "property 35";
    SHORT s = 0;
    // The refusal depends on the kind byte, set to 3 at the top.
    EXPECT_EQ(CallGet(face_.get(), 24, &s), E_INVALIDARG) << "property 11 on kind 3";
}

TEST_F(DimensionAuto, TextSlotsFollowTheTextOrder)
{
    // Slots 38 to 59 are properties 23 to 33: texts 8, 9, 11, 10, 1, 2, 3, 4, 5, 6, 7.
    const LONG textOfPair[11] = {8, 9, 11, 10, 1, 2, 3, 4, 5, 6, 7};
    for (unsigned k = 0; k < 11; ++k) {
        // A text takes two neighbouring slots, put and then get. For k = 4 these are 46 and 47,
        // property 27, and the text is number 1.
        const unsigned putSlot = 38 + 2 * k;
        std::u16string wanted = u"text ";
        wanted += static_cast<char16_t>('A' + k);
        BSTR text = SysAllocString(W(wanted.c_str()));
        using Put = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, BSTR);
        const HRESULT hr = reinterpret_cast<Put>(style_table::Slot(face_.get(), putSlot))(face_.get(), text);
        SysFreeString(text);
        ASSERT_EQ(hr, S_OK) << putSlot;
        BSTR back = nullptr;
        // Read from the native side first: a put and a get that both used the same wrong text
        // would agree with each other.
        ASSERT_EQ(GetDimensionText(native_, textOfPair[k], &back), S_OK);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(back)), wanted) << "slot " << putSlot;
        SysFreeString(back);
        back = nullptr;
        ASSERT_EQ(CallGet(face_.get(), putSlot + 1, &back), S_OK);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(back)), wanted);
        SysFreeString(back);
    }
}

TEST_F(DimensionAuto, ValueIsAnnouncedTwiceWrittenAndCommitted)
{
    ASSERT_EQ(face_->PutValue(42.5), S_OK);
    DOUBLE v = 0;
    ASSERT_EQ(face_->GetValue(&v), S_OK);
    EXPECT_EQ(v, 42.5);
    EXPECT_EQ(JournalCount("NotifyBeforeModify"), 2) << "as a value and as a constraint parameter";
    EXPECT_LT(JournalIndex("NotifyBeforeModify"), JournalIndex("IDimensionValue::PutValue"));
    EXPECT_LT(JournalIndex("IDimensionValue::PutValue"), JournalIndex("CommitModifications"));

    host::ClearJournal();
    // The next write is made to fail. The code must come back unchanged, nothing is committed, and
    // the value read afterwards is still 42.5.
    host::FailCall("IDimensionValue::PutValue", 1, E_ACCESSDENIED);
    EXPECT_EQ(face_->PutValue(1.0), E_ACCESSDENIED);
    EXPECT_EQ(JournalCount("CommitModifications"), 0);
    EXPECT_EQ(host::LogFlags(), (std::vector<LONG>{4, 0})) << "the failure is logged";
    host::ClearFailures();
    ASSERT_EQ(face_->GetValue(&v), S_OK);
    EXPECT_EQ(v, 42.5);
    EXPECT_EQ(face_->GetValue(nullptr), E_POINTER);
}

TEST_F(DimensionAuto, PairsAreStoredAsFloats)
{
    // A filler other than zero makes stray writes visible: the loop below expects 0x55 in all
    // bytes outside 40 to 47 and 56 to 63.
    std::vector<BYTE> bytes(sizeof(DimensionRecord), 0x55);
    host::SetRecord(native_, bytes);
    ASSERT_EQ(face_->PutPair1(0.1, -2.0), S_OK);
    ASSERT_EQ(face_->PutPair2(3.0, 1e10), S_OK);
    const auto after = host::RecordOf(native_);
    EXPECT_EQ(records::GetFloat(after.data(), 40), 0.1f);
    EXPECT_EQ(records::GetFloat(after.data(), 44), -2.0f);
    EXPECT_EQ(records::GetFloat(after.data(), 56), 3.0f);
    EXPECT_EQ(records::GetFloat(after.data(), 60), 1e10f);
    for (std::size_t i = 0; i < after.size(); ++i) {
        const bool pair = (i >= 40 && i < 48) || (i >= 56 && i < 64);
        if (!pair) {
            EXPECT_EQ(after[i], 0x55) << "byte " << i;
        }
    }
    DOUBLE first = 0, second = 0;
    ASSERT_EQ(face_->GetPair1(&first, &second), S_OK);
    // 0.1 has no exact float, so what comes back is the widened 0.1f and not the 0.1 that was put;
    // -2.0 and 3.0 survive unchanged.
    EXPECT_EQ(first, static_cast<double>(0.1f));
    EXPECT_EQ(second, -2.0);
    ASSERT_EQ(face_->GetPair2(&first, &second), S_OK);
    EXPECT_EQ(first, 3.0);
    EXPECT_EQ(second, static_cast<double>(1e10f));
    EXPECT_EQ(face_->GetPair1(nullptr, &second), E_POINTER);
}

TEST_F(DimensionAuto, PutsThroughSlotsRefuseBeforeAnnouncing)
{
    std::vector<BYTE> bytes(sizeof(DimensionRecord), 0);
    bytes[kKind] = 2;
    host::SetRecord(native_, bytes);
    EXPECT_EQ(face_->put_Property8(5), E_INVALIDARG);
    EXPECT_EQ(face_->put_Property22(8), E_FAIL);
    EXPECT_EQ(face_->put_Property10(1), E_INVALIDARG) << "kind 2";
    EXPECT_EQ(face_->put_Property34(1.0), E_INVALIDARG);
    EXPECT_EQ(face_->put_Property35(1.0), E_INVALIDARG);
    EXPECT_EQ(JournalCount("NotifyBeforeModify"), 0);
    // The whole record is compared, so a refused put may not have touched a single byte.
    EXPECT_EQ(host::RecordOf(native_), bytes);
    // 7 passes where 8 was refused above with E_FAIL, while the other refused puts answer
    // E_INVALIDARG.
    EXPECT_EQ(face_->put_Property22(7), S_OK);
    EXPECT_EQ(host::RecordOf(native_)[kProperty22], 7);
}

}  // namespace
