// Styles: the 87 parameters of a style through its automation object, the related style, the
// refusals, and new styles made by name through the styles collection.
#include "markups_fixture.h"

#include "style_parameter_table.h"
#include "styles/styles.h"

#include <cstring>

namespace {

using namespace style_table;

// Reaches a style's record by two routes, the slots of its automation object and the shared calls
// that take a parameter number, and checks the result against the host's own copy of the record.
// The slot table drives the loops over the parameters, while case tables cover ranges, text
// lengths and failing steps. A put reads, announces, writes, hands over the related record and
// commits; the host's journal shows that order and what a failure left undone. Journal and
// injected failures are shared host state, so tests clear them before they measure. Later fixtures
// make styles by name and run object creation out of memory.
class Styles : public MarkupsTest {
protected:
    void SetUp() override
    {
        MarkupsTest::SetUp();
        style_ = host::NewNative(CLSID_Style);
        ASSERT_EQ(GetObjectWrapper(&CLSID_StyleAuto, style_, link_.put()), S_OK);
        ASSERT_EQ(link_->QueryInterface(IID_IStyleAuto, face_.put_void()), S_OK);
        // Creating and wrapping the style may leave journal entries; clearing them lets a test
        // count just its own calls.
        host::ClearJournal();
    }
    void TearDown() override
    {
        // The interfaces go before the style they wrap, and the host fixture is torn down last
        // because the releases still need it.
        face_.Reset();
        link_.Reset();
        style_->Release();
        MarkupsTest::TearDown();
    }
    // Returns a snapshot, so a copy taken before a put can be compared with one taken after it.
    std::vector<BYTE> Record() const { return host::RecordOf(style_); }
    // Overwrites the whole record directly in the host, without a put.
    void Fill(BYTE pattern) { host::SetRecord(style_, std::vector<BYTE>(sizeof(StyleRecord), pattern)); }
    // Which bytes of the record differ from `before`.
    std::vector<std::size_t> Changed(const std::vector<BYTE>& before) const
    {
        // Gives ascending byte offsets, empty when nothing changed. `before` must be as long as
        // the record, since it is indexed by the current size.
        std::vector<std::size_t> at;
        const auto now = Record();
        for (std::size_t i = 0; i < now.size(); ++i)
            if (now[i] != before[i])
                at.push_back(i);
        return at;
    }

    // An owned reference without a holder; TearDown releases it.
    IUnknown* style_ = nullptr;
    ComHolder<IUnknown> link_;
    ComHolder<IStyleAuto> face_;
};

TEST_F(Styles, EveryGetSlotReadsItsParametersField)
{
    for (const Parameter& p : kParameters) {
        // The rest of the record stays zero, so a slot that reads from a wrong offset returns
        // something other than the expected value.
        std::vector<BYTE> bytes(sizeof(StyleRecord), 0);
        switch (p.kind) {
        case kLong:
        case kByte:
            bytes[p.offset] = 0xC3;  // a high bit, to see that the byte is not sign-extended
            break;
        case kBoolean:
            bytes[p.offset] = 0xFF;
            break;
        case kDouble:
            // The number makes the value differ from parameter to parameter: 24 gives 1024.25.
            // Quarters are exact in binary, so the test can compare for equality.
            records::PutDouble(bytes.data(), p.offset, 1000.25 + p.number);
            break;
        case kInteger:
            // The top bit is set to show that four full bytes come back: parameter 73 stores
            // 0x80000049. The comparison is made unsigned for that reason.
            records::PutU32(bytes.data(), p.offset, 0x80000000u + static_cast<uint32_t>(p.number));
            break;
        case kText:
            // Parameter 12 stores "P2" and 13 stores "P3", so a mix-up of neighbouring texts
            // shows. The zeros after them act as the terminator.
            records::PutU16(bytes.data(), p.offset, 'P');
            records::PutU16(bytes.data(), p.offset + 2, static_cast<uint16_t>('0' + p.number % 10));
            break;
        case kNone:
            break;
        }
        host::SetRecord(style_, bytes);
        SCOPED_TRACE(p.number);
        switch (p.kind) {
        case kLong:
        case kByte: {
            // Starting from -1 exposes a get that writes one byte only: it would leave 0xFFFFFFC3
            // instead of 0xC3.
            LONG v = -1;
            ASSERT_EQ(CallGet(face_.get(), p.getSlot, &v), S_OK);
            EXPECT_EQ(v, 0xC3) << "the byte, zero-extended";
            break;
        }
        case kBoolean: {
            // A start value that is neither true nor false, so an untouched output can not pass.
            SHORT v = -5;
            ASSERT_EQ(CallGet(face_.get(), p.getSlot, &v), S_OK);
            EXPECT_EQ(v, 1) << "a boolean reads as 1, never as -1 or the stored byte";
            break;
        }
        case kDouble: {
            DOUBLE v = 0;
            ASSERT_EQ(CallGet(face_.get(), p.getSlot, &v), S_OK);
            EXPECT_EQ(v, 1000.25 + p.number);
            break;
        }
        case kInteger: {
            LONG v = 0;
            ASSERT_EQ(CallGet(face_.get(), p.getSlot, &v), S_OK);
            EXPECT_EQ(static_cast<uint32_t>(v), 0x80000000u + static_cast<uint32_t>(p.number));
            break;
        }
        case kText: {
            BSTR v = nullptr;
            ASSERT_EQ(CallGet(face_.get(), p.getSlot, &v), S_OK);
            const OLECHAR expected[] = {'P', static_cast<OLECHAR>('0' + p.number % 10), 0};
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(v)),
                      std::u16string(reinterpret_cast<const char16_t*>(expected)));
            SysFreeString(v);
            break;
        }
        case kNone: {
            LONG v = 0;
            EXPECT_EQ(CallGet(face_.get(), p.getSlot, &v), E_NOTIMPL);
            EXPECT_EQ(CallPut<LONG>(face_.get(), p.putSlot, 1), E_NOTIMPL);
            break;
        }
        }
    }
}

TEST_F(Styles, EveryPutSlotWritesItsFieldAndNothingElse)
{
    // One string serves the text parameters in turn and is freed after the loop.
    BSTR text = SysAllocString(W(u"Ab"));
    for (const Parameter& p : kParameters) {
        if (p.kind == kNone)
            continue;
        // No value put below contains a 0xA5 byte, so a byte that is written differs from the
        // pattern and shows up in Changed.
        Fill(0xA5);
        const auto before = Record();
        SCOPED_TRACE(p.number);
        // Stays a failure unless one of the cases makes the call.
        HRESULT hr = E_UNEXPECTED;
        switch (p.kind) {
        case kLong:
            // Parameter 68 takes 0, 7 or 8 and would refuse the 1 that suits the other kLong
            // parameters.
            hr = CallPut<LONG>(face_.get(), p.putSlot, p.number == 68 ? 7 : 1);
            break;
        case kByte:
            hr = CallPut<BYTE>(face_.get(), p.putSlot, 0x12);
            break;
        case kBoolean:
            // Zero is the telling value here, because the 0xA5 already in the field counts as
            // true.
            hr = CallPut<SHORT>(face_.get(), p.putSlot, 0);
            break;
        case kDouble:
            hr = CallPut<DOUBLE>(face_.get(), p.putSlot, -3.5);
            break;
        case kInteger:
            hr = CallPut<LONG>(face_.get(), p.putSlot, 0x01020304);
            break;
        case kText:
            hr = CallPut<BSTR>(face_.get(), p.putSlot, text);
            break;
        case kNone:
            break;
        }
        ASSERT_EQ(hr, S_OK);
        const auto after = Record();
        // A field need not change in full: "Ab" with its terminator touches 6 of the 18 bytes. The
        // check is that no change falls outside.
        for (std::size_t at : Changed(before)) {
            EXPECT_GE(at, p.offset) << "byte " << at << " is outside the field";
            EXPECT_LT(at, p.offset + FieldBytes(p)) << "byte " << at << " is outside the field";
        }
        switch (p.kind) {
        case kLong:
            EXPECT_EQ(after[p.offset], p.number == 68 ? 7 : 1);
            break;
        case kByte:
            EXPECT_EQ(after[p.offset], 0x12);
            break;
        case kBoolean:
            EXPECT_EQ(after[p.offset], 0);
            break;
        case kDouble:
            EXPECT_EQ(records::GetDouble(after.data(), p.offset), -3.5);
            break;
        case kInteger:
            EXPECT_EQ(records::GetU32(after.data(), p.offset), 0x01020304u);
            break;
        case kText:
            EXPECT_EQ(records::GetU16(after.data(), p.offset), 'A');
            EXPECT_EQ(records::GetU16(after.data(), p.offset + 2), 'b');
            EXPECT_EQ(records::GetU16(after.data(), p.offset + 4), 0) << "terminated";
            EXPECT_EQ(after[p.offset + 6], 0xA5) << "the rest of the field as it was";
            break;
        case kNone:
            break;
        }
    }
    SysFreeString(text);
}

// One value offered to one parameter. A refusal means E_FAIL, an unchanged record and no journal
// entries for the announcement, the write or the commit.
struct ValueCase {
    LONG number;
    LONG value;
    bool accepted;
    const char* why;
};
// Limits are tried from both sides where a range ends. The last row is 0x103 for parameter 28: its
// low byte 3 would be accepted, so the range has to be checked on the whole LONG before it is
// narrowed to the stored byte.
const ValueCase kValueCases[] = {
    {1, 0, false, "below the range"},
    {1, 1, true, "the lowest"},
    {1, 5, true, "the highest"},
    {1, 6, false, "above the range"},
    {2, 3, false, "a two-valued choice"},
    {4, 9, true, "nine choices"},
    {7, 6, true, "six choices"},
    {7, 7, false, "not a seventh"},
    {49, 0, true, "this range starts at 0"},
    {49, 3, true, "and ends at 3"},
    {49, 4, false, "beyond it"},
    {63, 0, true, "this range starts at 0"},
    {63, -1, false, "a negative value"},
    {68, 0, true, "one of three listed values"},
    {68, 7, true, "one of three listed values"},
    {68, 8, true, "one of three listed values"},
    {68, 1, false, "the gap of 1 to 6"},
    {68, 6, false, "the gap of 1 to 6"},
    {68, 9, false, "above the list"},
    {71, 1, true, "an off/on choice"},
    {71, 2, false, "only 0 and 1"},
    {28, 0x103, false, "a value whose low byte is in range is still refused"},
};

TEST_F(Styles, LongParametersAcceptOnlyTheirListedValues)
{
    for (const ValueCase& c : kValueCases) {
        // None of the accepted values is 2, so a put that reports success without writing fails
        // the read-back.
        Fill(0x02);
        const auto before = Record();
        host::ClearJournal();
        const HRESULT hr = PutStyleProperty(style_, c.number, &c.value);
        if (c.accepted) {
            EXPECT_EQ(hr, S_OK) << c.why;
            // Starting from -1 also shows that get fills the upper bytes of the LONG.
            LONG back = -1;
            EXPECT_EQ(GetStyleProperty(style_, c.number, &back), S_OK);
            EXPECT_EQ(back, c.value) << c.why;
        } else {
            EXPECT_EQ(hr, E_FAIL) << c.why;
            EXPECT_EQ(Record(), before) << c.why;
            EXPECT_EQ(JournalCount("NotifyBeforeModify"), 0) << "a refusal announces nothing: " << c.why;
            EXPECT_EQ(JournalCount("IStyleData::SetData"), 0) << c.why;
            EXPECT_EQ(JournalCount("CommitModifications"), 0) << c.why;
        }
    }
}

TEST_F(Styles, BooleansStoreOneForAnyNonZeroAndTheByteTakesTheLowBits)
{
    Fill(0);
    const SHORT minusOne = -1;
    // -1 is the automation value for true, so this is what a script or a Basic client sends.
    ASSERT_EQ(face_->put_Parameter10(minusOne), S_OK);
    EXPECT_EQ(Record()[12], 1) << "stored as 1";
    SHORT back = 0;
    ASSERT_EQ(face_->get_Parameter10(&back), S_OK);
    EXPECT_EQ(back, 1) << "-1 reads back as 1";
    // 256 is 0x0100; cutting it to a byte before the test for zero would store false.
    ASSERT_EQ(face_->put_Parameter85(256), S_OK);
    EXPECT_EQ(Record()[7], 1) << "a value whose low byte is 0 is still true";

    const LONG wide = 300;
    // The narrowing happens in the caller's cast: 300 is 0x12C, and its low byte 0x2C is 44.
    ASSERT_EQ(face_->put_Parameter14(static_cast<BYTE>(wide)), S_OK);
    LONG byte = 0;
    ASSERT_EQ(face_->get_Parameter14(&byte), S_OK);
    EXPECT_EQ(byte, 44) << "300 keeps its low byte";
    // The shared routine reads the byte that the value points to, unchecked.
    StyleRecord record = {};
    const BYTE any = 0xFE;
    EXPECT_EQ(PutStyleParameter(14, &any, &record), S_OK);
    EXPECT_EQ(record.bytes[4], 0xFE);
}

// The length counts characters without the terminator.
struct TextCase {
    LONG number;
    std::size_t length;
    bool accepted;
    const char* why;
};
// Field widths include the terminator, so the limits are 9 - 1 = 8 and 128 - 1 = 127. Each limit
// is tried at the last length that fits and the first that does not.
const TextCase kTextCases[] = {
    {12, 8, true, "a short field holds 8 characters"},
    {12, 9, false, "not 9"},
    {23, 8, true, "the last short field"},
    {23, 9, false, "the last short field"},
    {27, 127, true, "the long field holds 127"},
    {27, 128, false, "not 128"},
    {12, 0, true, "an empty text"},
};

TEST_F(Styles, TextsFitTheirFieldsAndLeaveTheNeighboursAlone)
{
    for (const TextCase& c : kTextCases) {
        Fill(0);
        // Neighbours with texts of their own.
        BSTR left = SysAllocString(W(u"left"));
        BSTR right = SysAllocString(W(u"right"));
        // Text 13 starts right after text 12, and text 22 ends right where text 23 starts, so an
        // overrun or a misplaced write in a short field would damage one of them. A text is passed
        // as the address of its BSTR.
        ASSERT_EQ(PutStyleProperty(style_, 13, &right), S_OK);
        ASSERT_EQ(PutStyleProperty(style_, 22, &left), S_OK);
        const DOUBLE seven = 7.5;
        ASSERT_EQ(PutStyleProperty(style_, 26, &seven), S_OK);
        const std::u16string wanted(c.length, u'x');
        // A length of 0 yields an empty BSTR here, not a null one.
        BSTR text = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(wanted.c_str()), static_cast<UINT>(c.length));
        // Taken after the neighbours are stored, so that a refusal is compared with the record as
        // the put found it.
        const auto before = Record();
        const HRESULT hr = PutStyleProperty(style_, c.number, &text);
        if (c.accepted) {
            EXPECT_EQ(hr, S_OK) << c.why;
            BSTR back = SysAllocString(W(u"old"));
            EXPECT_EQ(GetStyleProperty(style_, c.number, &back), S_OK);
            // Reading an empty field does not replace the caller's string, so "old" is still there
            // after the put of an empty text.
            const std::u16string expected = c.length == 0 ? u"old" : wanted;
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(back)), expected) << c.why;
            SysFreeString(back);
        } else {
            EXPECT_EQ(hr, E_FAIL) << c.why;
            EXPECT_EQ(Record(), before) << c.why;
        }
        BSTR neighbour = nullptr;
        // Read back after refused puts too, since a refusal must not disturb other fields either.
        ASSERT_EQ(GetStyleProperty(style_, 13, &neighbour), S_OK);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(neighbour)), u"right") << c.why;
        SysFreeString(neighbour);
        neighbour = nullptr;
        ASSERT_EQ(GetStyleProperty(style_, 22, &neighbour), S_OK);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(neighbour)), u"left") << c.why;
        SysFreeString(neighbour);
        DOUBLE d = 0;
        ASSERT_EQ(GetStyleProperty(style_, 26, &d), S_OK);
        EXPECT_EQ(d, 7.5) << "the double just before the long text: " << c.why;
        SysFreeString(text);
        SysFreeString(left);
        SysFreeString(right);
    }
}

TEST_F(Styles, EmptyAndUnterminatedTextsAreReadSafely)
{
    Fill(0);
    // An empty field leaves the caller's string as it was.
    BSTR mine = SysAllocString(W(u"mine"));
    EXPECT_EQ(face_->get_Parameter12(&mine), S_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(mine)), u"mine");
    SysFreeString(mine);
    // A null text stores an empty one.
    BSTR abc = SysAllocString(W(u"abc"));
    ASSERT_EQ(face_->put_Parameter12(abc), S_OK);
    SysFreeString(abc);
    EXPECT_EQ(face_->put_Parameter12(nullptr), S_OK);
    // Offset 14 is where the text of parameter 12 begins; a zero there makes it empty.
    EXPECT_EQ(records::GetU16(Record().data(), 14), 0);

    // The application left no terminator in the field: the text ends with the field.
    std::vector<BYTE> bytes(sizeof(StyleRecord), 0);
    // Nine characters fill bytes 14 to 31 completely, and the b's follow at 32 without a gap. A
    // read that looked just for a terminator would return 18 characters.
    for (unsigned i = 0; i < 9; ++i)
        records::PutU16(bytes.data(), 14 + 2 * i, 'a');
    for (unsigned i = 0; i < 9; ++i)
        records::PutU16(bytes.data(), 32 + 2 * i, 'b');
    host::SetRecord(style_, bytes);
    BSTR read = nullptr;
    ASSERT_EQ(face_->get_Parameter12(&read), S_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(read)), u"aaaaaaaaa")
        << "no character of the next field";
    SysFreeString(read);
}

TEST_F(Styles, UnknownAndUnimplementedNumbersAndNullPointers)
{
    struct Case {
        LONG number;
        HRESULT expected;
        const char* why;
    };
    // A number outside 1 to 87 is an invalid argument, while 82 and 87 are known numbers that have
    // no field. The two answers must stay distinct.
    const Case cases[] = {
        {0, E_INVALIDARG, "below the first"},  {88, E_INVALIDARG, "past the last"},
        {-1, E_INVALIDARG, "negative"},        {82, E_NOTIMPL, "a parameter without a field"},
        {87, E_NOTIMPL, "the last parameter"},
    };
    for (const Case& c : cases) {
        LONG value = 1;
        host::ClearJournal();
        EXPECT_EQ(GetStyleProperty(style_, c.number, &value), c.expected) << c.why;
        EXPECT_EQ(PutStyleProperty(style_, c.number, &value), c.expected) << c.why;
        EXPECT_EQ(JournalCount("NotifyBeforeModify"), 0) << c.why;
        // The routine that works on a bare record has to give the same answer as the one that goes
        // through the style.
        StyleRecord record = {};
        EXPECT_EQ(PutStyleParameter(c.number, &value, &record), c.expected) << c.why;
    }
    LONG value = 1;
    // A null style and a null value are refused alike, by the shared calls, by the record routines
    // and by the automation object's get.
    EXPECT_EQ(GetStyleProperty(nullptr, 1, &value), E_POINTER);
    EXPECT_EQ(GetStyleProperty(style_, 1, nullptr), E_POINTER);
    EXPECT_EQ(PutStyleProperty(nullptr, 1, &value), E_POINTER);
    EXPECT_EQ(PutStyleProperty(style_, 1, nullptr), E_POINTER);
    EXPECT_EQ(GetStyleParameter(1, nullptr, &value), E_POINTER);
    EXPECT_EQ(PutStyleParameter(1, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(face_->get_Parameter1(nullptr), E_POINTER);
}

TEST_F(Styles, APutAnnouncesWritesAndCommitsInOrder)
{
    Fill(0);
    ASSERT_EQ(face_->put_Parameter28(3), S_OK);
    LONG back = 0;
    ASSERT_EQ(face_->get_Parameter28(&back), S_OK);
    EXPECT_EQ(back, 3);
    const long announce = JournalIndex("NotifyBeforeModify");
    const long write = JournalIndex("IStyleData::SetData");
    const long commit = JournalIndex("CommitModifications");
    // With the first index at least 0, the two strict comparisons also prove that the write and
    // the commit took place.
    ASSERT_GE(announce, 0);
    EXPECT_LT(announce, write);
    EXPECT_LT(write, commit);
    EXPECT_EQ(JournalCount("IStyleData::TakeRelated"), 0) << "no related style";
}

TEST_F(Styles, TheRelatedRecordReachesTheStyleBeforeTheCommit)
{
    IUnknown* related = host::NewNative(CLSID_Style);
    // A pattern unlike the style's own zeros tells whose record was handed over.
    std::vector<BYTE> relatedBytes(sizeof(StyleRecord), 0x3C);
    host::SetRecord(related, relatedBytes);
    // Linked before the journal is cleared, so the entries examined below come from the put.
    host::SetRelatedStyle(style_, related);
    Fill(0);
    host::ClearJournal();
    ASSERT_EQ(face_->put_Parameter1(4), S_OK);
    // Parameter 1 lives at offset 8.
    EXPECT_EQ(Record()[8], 4);
    EXPECT_EQ(host::TakenRelatedRecord(style_), relatedBytes);
    EXPECT_EQ(host::RecordOf(related), relatedBytes) << "the related style is only read";
    const long take = JournalIndex("IStyleData::TakeRelated");
    ASSERT_GE(take, 0);
    EXPECT_LT(JournalIndex("IStyleData::SetData"), take);
    EXPECT_LT(take, JournalIndex("CommitModifications"));
    EXPECT_LT(JournalIndex("IRelations::GetRelated"), JournalIndex("NotifyBeforeModify"))
        << "the related record is read before anything is announced";
    // The link is undone before the related style is released, so the host does not keep pointing
    // at it.
    host::SetRelatedStyle(style_, nullptr);
    related->Release();
}

// Where a put fails, what it has announced, written and committed.
struct FailureCase {
    const char* call;
    // Counts calls of the same name within the put. GetData runs first for the style and then for
    // the related one, so 2 selects the related record.
    int occurrence;
    // Here `written` means that the write was attempted, so it is true even in the row where
    // SetData itself fails.
    bool announced, written, committed;
    const char* why;
};
// The rows follow the order of a put. Up to the announcement a failure ends it with nothing
// written, and a failed SetData prevents the commit. Once the write stands, the commit runs even
// if handing over the related record failed.
const FailureCase kFailureCases[] = {
    {"IStyleData::GetData", 1, false, false, false, "the style's record can not be read"},
    {"IStyleData::GetData", 2, false, false, false, "the related record can not be read"},
    {"NotifyBeforeModify", 1, true, false, false, "the announcement fails: nothing written"},
    {"IStyleData::SetData", 1, true, true, false, "the write fails: nothing committed"},
    {"IStyleData::TakeRelated", 1, true, true, true, "the write stands and is committed"},
    {"CommitModifications", 1, true, true, true, "the commit's own failure"},
};

TEST_F(Styles, AFailingStepIsTheResultAndNoWriteIsLeftUncommitted)
{
    IUnknown* related = host::NewNative(CLSID_Style);
    // Without a related style the second GetData and TakeRelated would not be called, and their
    // rows would test nothing.
    host::SetRelatedStyle(style_, related);
    for (const FailureCase& c : kFailureCases) {
        // Byte 2 holds parameter 2. It is reset to 0 so that a 2 found there comes from this
        // round's put.
        Fill(0);
        host::ClearJournal();
        host::ClearFailures();
        host::FailCall(c.call, c.occurrence, E_ACCESSDENIED);
        // The injected code must come back unchanged, even where a successful commit follows the
        // failure.
        EXPECT_EQ(face_->put_Parameter2(2), E_ACCESSDENIED) << c.why;
        // Proves that the put reached the step and that the failure was really injected.
        EXPECT_EQ(host::Fired(), 1) << c.why;
        EXPECT_EQ(JournalCount("NotifyBeforeModify") > 0, c.announced) << c.why;
        // The SetData row is excluded because its write was attempted but stored nothing.
        EXPECT_EQ(Record()[2] == 2, c.written && std::strcmp(c.call, "IStyleData::SetData") != 0) << c.why;
        EXPECT_EQ(JournalCount("CommitModifications") > 0, c.committed) << c.why;
    }
    host::ClearFailures();
    host::SetRelatedStyle(style_, nullptr);
    related->Release();
}

TEST_F(Styles, AStyleThatKeepsNoRelationsStillCommits)
{
    const CLSID plain = {0x5E1E0001, 0x1, 0x2, {0, 1, 2, 3, 4, 5, 6, 7}};
    // The class offers IStyleData and no interface for relations. A put has to take that as having
    // no related style, not as an error.
    host::RegisterNativeClass(plain, "PlainStyle", {IID_IStyleData}, sizeof(StyleRecord));
    IUnknown* style = host::NewNative(plain);
    host::ClearJournal();
    const LONG value = 2;
    // Goes by parameter number straight to the native style, so no automation object is needed.
    // Parameter 3 is stored at offset 3.
    EXPECT_EQ(PutStyleProperty(style, 3, &value), S_OK);
    EXPECT_EQ(host::RecordOf(style)[3], 2);
    EXPECT_EQ(JournalCount("CommitModifications"), 1) << "the write is not left pending";
    style->Release();
}

TEST_F(Styles, ParentIsTheGroupThatHoldsTheStyle)
{
    ComHolder<IDispatch> parent;
    EXPECT_TRUE(FAILED(face_->get_Parent(parent.put()))) << "a style of no group";
    EXPECT_FALSE(parent);
    // Membership is all that changes between the two calls, so the parent is looked up at the time
    // of the call and not fixed when the wrapper was made.
    host::AddMember(host::DefaultGroup(), style_);
    ASSERT_EQ(face_->get_Parent(parent.put()), S_OK);
    ASSERT_TRUE(parent);
    // Compared by serial, since two interface pointers to one object need not be equal.
    EXPECT_EQ(host::SerialOf(parent.get()), host::SerialOf(host::DefaultGroup()));
    ComHolder<IDispatch> application;
    EXPECT_EQ(face_->get_Application(application.put()), S_OK);
    EXPECT_TRUE(application);
}

// Holds a styles collection that has no owner at first. Tests that make styles call Own
// beforehand, because Add goes through the owning document.
class StylesCollection : public MarkupsTest {
protected:
    void SetUp() override
    {
        MarkupsTest::SetUp();
        ASSERT_EQ(MakeObject(CLSID_StylesAuto, nullptr, object_.put()), S_OK);
        ASSERT_EQ(object_->QueryInterface(IID_IStylesAuto, styles_.put_void()), S_OK);
    }
    void TearDown() override
    {
        styles_.Reset();
        object_.Reset();
        MarkupsTest::TearDown();
    }
    // Kept out of SetUp so that one test can see Add without an owner. A failed assertion here
    // returns from this helper only, and the calling test carries on.
    void Own()
    {
        ComHolder<IAutoLink> link;
        ASSERT_EQ(object_->QueryInterface(IID_IAutoLink, link.put_void()), S_OK);
        ASSERT_EQ(link->SetParent(host::ActiveDocument()), S_OK);
    }
    // Keeps null and empty apart: a null name becomes a null BSTR, an empty one an allocated empty
    // BSTR. Both are freed before the result is returned, and SysFreeString accepts null.
    HRESULT Add(const char16_t* name, const char16_t* basedOn, IDispatch** out)
    {
        BSTR n = name != nullptr ? SysAllocString(reinterpret_cast<const OLECHAR*>(name)) : nullptr;
        BSTR b = basedOn != nullptr ? SysAllocString(reinterpret_cast<const OLECHAR*>(basedOn)) : nullptr;
        const HRESULT hr = styles_->Add(n, b, out);
        SysFreeString(n);
        SysFreeString(b);
        return hr;
    }
    // The status of FindStyle is dropped; a style that is not found shows as the null that the
    // pointer started with. A found style comes with a reference that the caller must release.
    static IUnknown* Find(const char16_t* name)
    {
        ComHolder<IStyleManager> manager;
        host::StyleManager()->QueryInterface(IID_IStyleManager, manager.put_void());
        IUnknown* style = nullptr;
        manager->FindStyle(reinterpret_cast<const OLECHAR*>(name), &CLSID_Style, &style);
        return style;  // the caller's reference, or null
    }
    ComHolder<IUnknown> object_;
    ComHolder<IStylesAuto> styles_;
};

TEST_F(StylesCollection, AddNeedsAnOwner)
{
    ComHolder<IDispatch> made;
    // The name and the out pointer are valid here, so the missing owner is what gives E_POINTER.
    // The call below gets the same code with a null out pointer.
    EXPECT_EQ(Add(u"A", nullptr, made.put()), E_POINTER);
    EXPECT_FALSE(made);
    EXPECT_EQ(styles_->Add(nullptr, nullptr, nullptr), E_POINTER);
}

TEST_F(StylesCollection, AddMakesAStyleBasedOnANamedOneOrOnNone)
{
    Own();
    ComHolder<IDispatch> base;
    ASSERT_EQ(Add(u"Base", u"", base.put()), S_OK) << "an empty basedOn: a style of no base";
    ASSERT_TRUE(base);
    // An empty base name must not be looked up as if it were a style's name.
    EXPECT_EQ(JournalCount("IStyleManager::FindStyle"), 0);
    ComHolder<IStyleAuto> baseFace;
    ASSERT_EQ(base->QueryInterface(IID_IStyleAuto, baseFace.put_void()), S_OK);
    // Set on the base before the derived style is made, so that the value can reach the new style
    // through its creation.
    ASSERT_EQ(baseFace->put_Parameter24(12.5), S_OK);

    ComHolder<IDispatch> derived;
    ASSERT_EQ(Add(u"Derived", u"Base", derived.put()), S_OK);
    ComHolder<IStyleAuto> derivedFace;
    ASSERT_EQ(derived->QueryInterface(IID_IStyleAuto, derivedFace.put_void()), S_OK);
    DOUBLE value = 0;
    ASSERT_EQ(derivedFace->get_Parameter24(&value), S_OK);
    EXPECT_EQ(value, 12.5) << "the new style starts from its base";

    // Shows that the new style is registered under its name and not just returned to the caller.
    IUnknown* found = Find(u"Derived");
    ASSERT_NE(found, nullptr);
    found->Release();
}

TEST_F(StylesCollection, AddWithAnUnknownBaseMakesNothing)
{
    Own();
    host::ClearJournal();
    ComHolder<IDispatch> made;
    EXPECT_EQ(Add(u"Orphan", u"Nowhere", made.put()), E_FAIL) << "the style manager's answer";
    EXPECT_FALSE(made);
    // The base is resolved before anything is created, so a wrong name leaves no half-made style
    // behind.
    EXPECT_EQ(JournalCount("IStyleManager::CreateStyle"), 0);
    EXPECT_EQ(Find(u"Orphan"), nullptr);
}

TEST_F(StylesCollection, AFailingHostStepLeavesTheOutPointerNull)
{
    // The owner is set before a failure is armed, so the failure can not hit this preparation.
    Own();
    // Host calls that Add depends on. Whichever of them fails, its code is the result and the out
    // pointer stays null.
    const char* calls[] = {"IDocument::GetMemberByName", "IMemberReference::Resolve", "IStyleManager::CreateStyle",
                           "GetObjectWrapper"};
    for (const char* call : calls) {
        // Drops what an earlier round may have left armed, so that one step fails at a time.
        host::ClearFailures();
        host::FailCall(call, 1, E_ACCESSDENIED);
        ComHolder<IDispatch> made;
        EXPECT_EQ(Add(u"Again", nullptr, made.put()), E_ACCESSDENIED) << call;
        EXPECT_FALSE(made) << call;
    }
    host::ClearFailures();
}

}  // namespace

namespace {

// Needs nothing beyond the host fixture, because the objects are made through class factories and
// not through a style.
class StyleFaces : public MarkupsTest {};

// The classes with a main interface of their own make it with the wrapper: without memory for
// it the object is not made and nothing is left behind.
TEST_F(StyleFaces, AFaceThatCanNotBeAllocatedMakesNoObject)
{
    const CLSID* classes[] = {&CLSID_StyleAuto, &CLSID_StylesAuto, &CLSID_ObjectStyleAuto, &CLSID_DimensionAuto};
    for (const CLSID* cls : classes) {
        // Fails the first allocation and then the second, so that creation is also cut off when
        // part of the object already exists.
        for (long k = 1; k <= 2; ++k) {
            ComHolder<IClassFactory> factory;
            // The factory is obtained before the failure is armed, so the counted allocations are
            // those of CreateInstance.
            ASSERT_EQ(DllGetClassObject(*cls, IID_IClassFactory, factory.put_void()), S_OK);
            markups::FailAllocation(k);
            ComHolder<IUnknown> object;
            EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, object.put_void()), E_OUTOFMEMORY) << k;
            // Disarmed before the checks, so that neither they nor the next round run into the
            // failure.
            markups::FailAllocation(0);
            EXPECT_FALSE(object);
            // The factory is still held here and does not add to the count, so zero means that the
            // partly built object was released.
            EXPECT_EQ(GetObjectCount(), 0) << "allocation " << k;
        }
    }
}

}  // namespace
