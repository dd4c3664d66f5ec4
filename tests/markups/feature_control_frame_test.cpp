// Feature control frames: the value maps, the per-slot write, read and string read that the
// symbol kinds share, the start, and the collection with its creator.
#include "symbol_fixture.h"

#include "HFEACTRS/feature_control_frames.h"
#include "automation/slot_protocol.h"

namespace {

using symbols::Bstr;
using symbols::CallsOf;
using symbols::FakeElement;
using symbols::WriteCalls;

// Journal entries for the data interface read as this name followed by "::Slot" and a number;
// WriteCalls takes it to pick out the steps of a write.
const char* const kData = "IFeatureControlFrameData";
using Strings = std::vector<std::string>;

// ---- Value maps ----

struct MapCase {
    CodeMap map;
    LONG in;
    HRESULT hr;
    LONG out;  // the mapped value, or the untouched sentinel on E_INVALIDARG
    const char* why;
};

// The maps are plain functions with no native behind them, so this test needs no fixture.
TEST(FeatureControlFrameMaps, EveryValueInBothDirections)
{
    const LONG untouched = -77;
    // Characteristics shift by 13, so 1 becomes 14 and 14 becomes 27. Modifiers keep 0 and shift
    // by one from 2 upward, so 4 becomes 5. The gap is uneven: automation 1 has no native code,
    // while native 1 and 2 both have no automation value.
    const MapCase cases[] = {
        {CharacteristicToNative, 0, E_INVALIDARG, untouched, "below the automation range"},
        {CharacteristicToNative, 1, S_OK, 14, "first characteristic"},
        {CharacteristicToNative, 7, S_OK, 20, "inside"},
        {CharacteristicToNative, 14, S_OK, 27, "last characteristic"},
        {CharacteristicToNative, 15, E_INVALIDARG, untouched, "above the automation range"},
        {CharacteristicToNative, -1, E_INVALIDARG, untouched, "negative"},
        {CharacteristicFromNative, 13, E_INVALIDARG, untouched, "below the native range"},
        {CharacteristicFromNative, 14, S_OK, 1, "first native code"},
        {CharacteristicFromNative, 27, S_OK, 14, "last native code"},
        {CharacteristicFromNative, 28, E_INVALIDARG, untouched, "above the native range"},
        {CharacteristicFromNative, 1, E_INVALIDARG, untouched, "an automation value is no native code"},
        {ModifierToNative, 0, S_OK, 0, "none"},
        {ModifierToNative, 1, E_INVALIDARG, untouched, "automation 1 has no native code"},
        {ModifierToNative, 2, S_OK, 3, ""},
        {ModifierToNative, 3, S_OK, 4, ""},
        {ModifierToNative, 4, S_OK, 5, ""},
        {ModifierToNative, 5, E_INVALIDARG, untouched, "above the table"},
        {ModifierToNative, -1, E_INVALIDARG, untouched, "negative"},
        {ModifierFromNative, 0, S_OK, 0, ""},
        {ModifierFromNative, 1, E_INVALIDARG, untouched, "native 1 has no automation value"},
        {ModifierFromNative, 2, E_INVALIDARG, untouched, "native 2 has no automation value"},
        {ModifierFromNative, 3, S_OK, 2, ""},
        {ModifierFromNative, 4, S_OK, 3, ""},
        {ModifierFromNative, 5, S_OK, 4, ""},
        {ModifierFromNative, 6, E_INVALIDARG, untouched, "above the table"},
    };
    for (const MapCase& c : cases) {
        LONG out = untouched;
        EXPECT_EQ(c.map(c.in, &out), c.hr) << c.in << ": " << c.why;
        // Checked on refusals too: a map must leave the output alone when it has no counterpart,
        // and the getters pass that promise on to their callers.
        EXPECT_EQ(out, c.out) << c.in << ": " << c.why;
    }
}

// ---- The item ----

class FeatureControlFrame : public SymbolItemTest<IFeatureControlFrameAuto> {
protected:
    void SetUp() override
    {
        // The base setup has to come first, as MakeItem creates its native and wrapper in the host
        // that it prepares.
        MarkupsTest::SetUp();
        MakeItem(CLSID_FeatureControlFrame, CLSID_FeatureControlFrameAuto, IID_IFeatureControlFrameAuto);
    }
    // A row of -1 means the slot takes no row index; rows 0 and 1 are the Row1 and Row2 members.
    LONG Stored(unsigned slot, LONG row = -1)
    {
        return host::SlotLong(native_, IID_IFeatureControlFrameData, slot, row);
    }
};

TEST_F(FeatureControlFrame, EnumeratedPutWritesTheNativeCodeBetweenAnnouncementAndCommit)
{
    ASSERT_EQ(face_->put_Characteristic(1), S_OK);
    EXPECT_EQ(Stored(9), 14);
    EXPECT_EQ(WriteCalls(kData),
              (Strings{"NotifyBeforeModify", "IFeatureControlFrameData::Slot9", "CommitModifications"}));
    // The announcement names exactly one interface, the one about to be written, so a listener can
    // tell what part of the frame changes.
    const auto modified = host::ModifiedInterfaces();
    ASSERT_EQ(modified.size(), 1u);
    EXPECT_TRUE(IsEqualIID(modified[0], IID_IFeatureControlFrameData));
    // The upper end of the range, 14 + 13 = 27, also shows that a second put replaces the stored
    // code.
    ASSERT_EQ(face_->put_Characteristic(14), S_OK);
    EXPECT_EQ(Stored(9), 27);
}

TEST_F(FeatureControlFrame, EnumeratedPutWithoutCounterpartIsRefusedBeforeTheAnnouncement)
{
    struct Case {
        // The calling convention is part of the pointer's type and must match the interface's
        // declaration, or the table will not compile where the two conventions differ.
        HRESULT (STDMETHODCALLTYPE IFeatureControlFrameAuto::*put)(LONG);
        LONG value;
        const char* why;
    };
    const Case cases[] = {
        {&IFeatureControlFrameAuto::put_Characteristic, 0, "characteristic 0"},
        {&IFeatureControlFrameAuto::put_Characteristic, 15, "characteristic 15"},
        {&IFeatureControlFrameAuto::put_Row1Modifier1, 1, "modifier 1"},
        {&IFeatureControlFrameAuto::put_Row2Modifier2, 5, "modifier 5"},
        {&IFeatureControlFrameAuto::put_Modifier3, -1, "modifier -1"},
        {&IFeatureControlFrameAuto::put_Modifier4, 1, "modifier 1 of the fourth"},
    };
    for (const Case& c : cases) {
        host::ClearJournal();
        EXPECT_EQ((face_.get()->*c.put)(c.value), E_INVALIDARG) << c.why;
        // The whole journal is empty, so the value is converted before the native is touched.
        // Announcing first would tell listeners of a change that then does not happen.
        EXPECT_TRUE(host::Journal().empty()) << c.why << ": nothing announced, written or committed";
    }
    EXPECT_FALSE(host::SlotWritten(native_, IID_IFeatureControlFrameData, 9));
}

TEST_F(FeatureControlFrame, EnumeratedGetConvertsBackAndRefusesCodesWithoutCounterpart)
{
    struct Case {
        HRESULT (STDMETHODCALLTYPE IFeatureControlFrameAuto::*get)(LONG*);
        // Values are planted under the number of the writing slot even though the getter calls
        // another one. The text tests show the pairing: text stored under 21 is read through
        // Slot22.
        unsigned setSlot;
        LONG row;
        LONG native;
        HRESULT hr;
        LONG value;
        const char* why;
    };
    const Case cases[] = {
        {&IFeatureControlFrameAuto::get_Characteristic, 9, -1, 14, S_OK, 1, "first characteristic"},
        {&IFeatureControlFrameAuto::get_Characteristic, 9, -1, 13, E_INVALIDARG, 99, "native 13"},
        {&IFeatureControlFrameAuto::get_Characteristic, 9, -1, 28, E_INVALIDARG, 99, "native 28"},
        {&IFeatureControlFrameAuto::get_Row1Modifier1, 15, 0, 3, S_OK, 2, "row 1 modifier 1"},
        {&IFeatureControlFrameAuto::get_Row2Modifier1, 15, 1, 5, S_OK, 4, "row 2 modifier 1"},
        {&IFeatureControlFrameAuto::get_Row1Modifier2, 19, 0, 1, E_INVALIDARG, 99, "native 1"},
        {&IFeatureControlFrameAuto::get_Row2Modifier2, 19, 1, 2, E_INVALIDARG, 99, "native 2"},
        {&IFeatureControlFrameAuto::get_Modifier3, 23, -1, 0, S_OK, 0, "none"},
        {&IFeatureControlFrameAuto::get_Modifier4, 27, -1, 4, S_OK, 3, "fourth"},
    };
    for (const Case& c : cases) {
        host::SetSlotLong(native_, IID_IFeatureControlFrameData, c.setSlot, c.native, c.row);
        host::ClearJournal();
        // 99 is outside both maps' results, so finding it afterwards proves that a refused code
        // left the caller's variable unwritten.
        LONG value = 99;
        EXPECT_EQ((face_.get()->*c.get)(&value), c.hr) << c.why;
        EXPECT_EQ(value, c.value) << c.why;
        EXPECT_EQ(JournalCount("NotifyBeforeModify"), 0) << c.why;
        EXPECT_EQ(JournalCount("CommitModifications"), 0) << c.why;
        // A null out pointer gives E_FAIL for the enumerated members, unlike Flag1 and Flag2,
        // which answer E_POINTER. Callers can see the difference, so it has to be kept.
        EXPECT_EQ((face_.get()->*c.get)(nullptr), E_FAIL) << c.why;
    }
}

TEST_F(FeatureControlFrame, RowMembersPassTheirRowIndex)
{
    struct Case {
        HRESULT (STDMETHODCALLTYPE IFeatureControlFrameAuto::*put)(BSTR);
        unsigned slot;
        LONG row;
        const char16_t* text;
    };
    // Row members share a slot and differ in the index alone: Row1Text1 and Row2Text1 both go to
    // slot 13, with rows 0 and 1. The members without a row pass -1.
    const Case cases[] = {
        {&IFeatureControlFrameAuto::put_Row1Text1, 13, 0, u"A"},
        {&IFeatureControlFrameAuto::put_Row2Text1, 13, 1, u"B"},
        {&IFeatureControlFrameAuto::put_Row1Text2, 17, 0, u"C"},
        {&IFeatureControlFrameAuto::put_Row2Text2, 17, 1, u"D"},
        {&IFeatureControlFrameAuto::put_Text3, 21, -1, u"E"},
        {&IFeatureControlFrameAuto::put_Text4, 25, -1, u"F"},
        {&IFeatureControlFrameAuto::put_Text5, 29, -1, u"G"},
    };
    for (const Case& c : cases) {
        Bstr text(c.text);
        EXPECT_EQ((face_.get()->*c.put)(text.get()), S_OK) << c.slot;
    }
    // Reading starts after all seven writes are done. Checking inside the first loop would miss a
    // row 1 write that lands on row 0 of the same slot.
    for (const Case& c : cases)
        EXPECT_EQ(host::SlotText(native_, IID_IFeatureControlFrameData, c.slot, c.row), c.text)
            << "slot " << c.slot << " row " << c.row;
    ASSERT_EQ(face_->put_Row1Flag(-3), S_OK);
    ASSERT_EQ(face_->put_Row2Flag(5), S_OK);
    ASSERT_EQ(face_->put_Row2Modifier1(2), S_OK);
    EXPECT_EQ(Stored(11, 0), -3) << "a short is widened with its sign";
    EXPECT_EQ(Stored(11, 1), 5);
    // Modifier 2 is stored as native 3, so the row members run through the same value map as the
    // others. Row 0 of the slot must stay unwritten.
    EXPECT_EQ(Stored(15, 1), 3);
    EXPECT_FALSE(host::SlotWritten(native_, IID_IFeatureControlFrameData, 15, 0));
    SHORT flag = 0;
    EXPECT_EQ(face_->get_Row2Flag(&flag), S_OK);
    EXPECT_EQ(flag, 5);
}

TEST_F(FeatureControlFrame, FlagsTravelAsShortsAndRefuseANullOutWithEPointer)
{
    // Flags are carried as numbers and not reduced to 0 or 1: 7 comes back as 7, and -1 keeps its
    // sign on the way to a LONG and back.
    ASSERT_EQ(face_->put_Flag1(-1), S_OK);
    ASSERT_EQ(face_->put_Flag2(7), S_OK);
    EXPECT_EQ(Stored(7), -1);
    EXPECT_EQ(Stored(31), 7);
    SHORT one = 0, two = 0;
    EXPECT_EQ(face_->get_Flag1(&one), S_OK);
    EXPECT_EQ(face_->get_Flag2(&two), S_OK);
    EXPECT_EQ(one, -1);
    EXPECT_EQ(two, 7);
    EXPECT_EQ(face_->get_Flag1(nullptr), E_POINTER);
    EXPECT_EQ(face_->get_Flag2(nullptr), E_POINTER);
    // Row flags follow the rule of the other row members and answer E_FAIL for null, although they
    // are shorts like Flag1 and Flag2.
    EXPECT_EQ(face_->get_Row1Flag(nullptr), E_FAIL);
}

TEST_F(FeatureControlFrame, EveryStepOfAWriteCanFailAndEndsIt)
{
    struct Case {
        const char* call;
        // The expected calls end with the failing one, because the journal also records a call
        // that fails. Whatever would follow it must be absent.
        Strings calls;
        bool written;
        const char* why;
    };
    const Case cases[] = {
        {"NotifyBeforeModify", {"NotifyBeforeModify"}, false, "an announcement that fails writes nothing"},
        {"IFeatureControlFrameData::Slot7",
         {"NotifyBeforeModify", "IFeatureControlFrameData::Slot7"},
         false,
         "a write that fails commits nothing"},
        {"CommitModifications",
         {"NotifyBeforeModify", "IFeatureControlFrameData::Slot7", "CommitModifications"},
         true,
         "the commit's failure is the result"},
    };
    for (const Case& c : cases) {
        host::ClearJournal();
        // An injected failure from the previous case must not carry over, or the write could stop
        // at an earlier step than the one this case names.
        host::ClearFailures();
        host::FailCall(c.call, 1, E_ACCESSDENIED);
        // The native's own code comes back unchanged whichever step fails. After a failed commit
        // the slot has already been written, so an error does not prove that the old value is
        // still there.
        EXPECT_EQ(face_->put_Flag1(1), E_ACCESSDENIED) << c.why;
        EXPECT_EQ(WriteCalls(kData), c.calls) << c.why;
    }
}

TEST_F(FeatureControlFrame, ADataInterfaceTheNativeDoesNotAnswerFailsEveryMember)
{
    // A frame wrapper over a native of another class: nothing to ask, nothing announced.
    IUnknown* leader = host::NewNative(CLSID_Leader);
    ComHolder<IUnknown> link;
    ASSERT_EQ(GetObjectWrapper(&CLSID_FeatureControlFrameAuto, leader, link.put()), S_OK);
    ComHolder<IFeatureControlFrameAuto> frame;
    ASSERT_EQ(link->QueryInterface(IID_IFeatureControlFrameAuto, frame.put_void()), S_OK);
    // Making the wrapper is not part of the check, so its entries are dropped before the members
    // are called.
    host::ClearJournal();
    Bstr text(u"x");
    SHORT flag = 0;
    LONG code = 0;
    EXPECT_EQ(frame->put_Flag1(1), E_NOINTERFACE);
    // 2 is a valid characteristic on purpose: a value without a counterpart would be refused with
    // E_INVALIDARG and hide the missing interface.
    EXPECT_EQ(frame->put_Characteristic(2), E_NOINTERFACE);
    EXPECT_EQ(frame->put_Text3(text.get()), E_NOINTERFACE);
    EXPECT_EQ(frame->get_Flag1(&flag), E_NOINTERFACE);
    EXPECT_EQ(frame->get_Modifier3(&code), E_NOINTERFACE);
    EXPECT_EQ(frame->get_Text4(text.out()), E_NOINTERFACE);
    // The getter has to obtain the interface before it frees the caller's string, which therefore
    // survives this failure.
    EXPECT_EQ(text.text(), u"x");
    EXPECT_EQ(JournalCount("NotifyBeforeModify"), 0);
    // The interface and the wrapper go first, and the native they stand on is released last.
    frame.Reset();
    link.Reset();
    leader->Release();
}

// ---- The string read ----

TEST_F(FeatureControlFrame, EmptyNativeTextLeavesTheCallersStringAlone)
{
    Bstr text(u"kept");
    const BSTR before = text.get();
    EXPECT_EQ(face_->get_Row1Text1(text.out()), S_OK);
    // The pointer itself is compared, so replacing the string by an equal copy would also fail
    // here.
    EXPECT_EQ(text.get(), before);
    EXPECT_EQ(text.text(), u"kept");
    EXPECT_EQ(JournalCount("IFeatureControlFrameData::Slot14"), 1) << "only the length is asked";
    EXPECT_EQ(face_->get_Row1Text1(nullptr), E_FAIL);
    EXPECT_EQ(face_->get_Text5(nullptr), E_FAIL);
}

TEST_F(FeatureControlFrame, TextGetReplacesTheCallersStringWithTheNativeText)
{
    host::SetSlotText(native_, IID_IFeatureControlFrameData, 17, u"\u2300 0.05", 1);
    // The explicit length of 5 keeps the embedded NUL and the letters behind it; without it the
    // constructor would stop after "AB" and the test would prove nothing.
    host::SetSlotText(native_, IID_IFeatureControlFrameData, 25, std::u16string(u"AB\0CD", 5));
    Bstr text(u"old text the getter frees");
    ASSERT_EQ(face_->get_Row2Text2(text.out()), S_OK);
    EXPECT_EQ(text.text(), u"\u2300 0.05");
    // Six characters: the diameter sign, a space and the four of "0.05". SysStringLen reads the
    // stored length, so it also shows that no closing NUL was counted.
    EXPECT_EQ(SysStringLen(text.get()), 6u);
    ASSERT_EQ(face_->get_Text4(text.out()), S_OK);
    EXPECT_EQ(text.text(), u"AB") << "the text ends at its first NUL";
    EXPECT_EQ(SysStringLen(text.get()), 2u);
    EXPECT_EQ(JournalCount("IFeatureControlFrameData::Slot26"), 2) << "length, then text, from one slot";
    // The getter frees whatever string comes in, and SysFreeString accepts null, so a fresh
    // variable must be initialised to null and not left undefined.
    BSTR none = nullptr;
    ASSERT_EQ(face_->get_Row2Text2(&none), S_OK) << "a null string in is fine";
    EXPECT_EQ(SysStringLen(none), 6u);
    SysFreeString(none);
}

TEST_F(FeatureControlFrame, FailuresOfTheStringRead)
{
    host::SetSlotText(native_, IID_IFeatureControlFrameData, 21, u"text");
    {
        // The getter calls Slot22 twice, first for the length and then for the text. Failing call
        // 1 stops it before the caller's string is freed.
        host::FailCall("IFeatureControlFrameData::Slot22", 1, E_ACCESSDENIED);
        Bstr text(u"kept");
        EXPECT_EQ(face_->get_Text3(text.out()), E_ACCESSDENIED) << "the length call fails";
        EXPECT_EQ(text.text(), u"kept");
    }
    {
        host::ClearFailures();
        host::FailCall("IFeatureControlFrameData::Slot22", 2, E_ACCESSDENIED);
        Bstr text(u"freed");
        EXPECT_EQ(face_->get_Text3(text.out()), E_ACCESSDENIED) << "the text call fails";
        // By the second call the old string is already gone. The pointer must be cleared, or the
        // caller would free it a second time.
        EXPECT_EQ(text.get(), nullptr) << "the caller's string was freed and the pointer cleared";
    }
    {
        host::ClearFailures();
        markups::FailAllocation(1);
        Bstr text(u"freed");
        // The allocation lies between the two slot calls, after the old string was freed, so this
        // failure leaves the caller with null as well.
        EXPECT_EQ(face_->get_Text3(text.out()), E_OUTOFMEMORY);
        EXPECT_EQ(text.get(), nullptr);
        // The allocation switch is global to the test program; left armed, it could make an
        // unrelated test fail.
        markups::FailAllocation(0);
    }
}

// ---- The start ----

TEST_F(FeatureControlFrame, AttachStartTestsTheElementBeforeAnnouncing)
{
    // A fake built with nullptr answers none of the element interfaces, and one built with an IID
    // answers that one. This separates a null element, E_POINTER, from an unsuitable one,
    // E_NOINTERFACE.
    FakeElement plain(nullptr);
    EXPECT_EQ(face_->AttachStart(nullptr, 1, 2, 3, 1), E_POINTER);
    EXPECT_EQ(face_->AttachStart(&plain, 1, 2, 3, 1), E_NOINTERFACE);
    EXPECT_TRUE(host::Journal().empty()) << "nothing announced for a refused element";
    // Back at the starting count of 1: whatever the interface test took was released on the
    // refusal path too.
    EXPECT_EQ(plain.refs(), 1);
    FakeElement line(&IID_PlanarLine);
    ASSERT_EQ(face_->AttachStart(&line, 1, 2, 3, -2), S_OK);
    EXPECT_EQ(CallsOf({"NotifyBeforeModify", "IAnnotationAttach", "CommitModifications"}),
              (Strings{"NotifyBeforeModify", "IAnnotationAttach::AttachStart", "CommitModifications"}));
    // Attaching goes through another interface than the slot writes, and the announcement must
    // name that one and not the data interface.
    ASSERT_EQ(host::ModifiedInterfaces().size(), 1u);
    EXPECT_TRUE(IsEqualIID(host::ModifiedInterfaces()[0], IID_IAnnotationAttach));
    EXPECT_EQ(line.refs(), 1);
}

TEST_F(FeatureControlFrame, SetStartPlacesThroughTheGraphic)
{
    ASSERT_EQ(face_->SetStart(4, 5, 6), S_OK);
    EXPECT_EQ(CallsOf({"NotifyBeforeModify", "IAnnotationGraphic", "CommitModifications"}),
              (Strings{"NotifyBeforeModify", "IAnnotationGraphic::SetStart", "CommitModifications"}));
    host::ClearJournal();
    // The first SetStart call after this line fails, although an earlier one succeeded. The
    // announcement has gone out by then, but nothing may be committed.
    host::FailCall("IAnnotationGraphic::SetStart", 1, E_FAIL);
    EXPECT_EQ(face_->SetStart(4, 5, 6), E_FAIL);
    EXPECT_EQ(JournalCount("CommitModifications"), 0);
}

TEST_F(FeatureControlFrame, StyleIsWhatTheFrameAnswersForTheObjectStyle)
{
    EXPECT_EQ(face_->get_Style(nullptr), E_POINTER);
    ComHolder<IUnknown> direct;
    // The native is asked directly and its answer becomes the expectation, so the test holds
    // whether or not the host's frame supports the style interface.
    const HRESULT expected = native_->QueryInterface(DIID_ObjectStyleAuto, direct.put_void());
    ComHolder<IDispatch> style;
    EXPECT_EQ(face_->get_Style(style.put()), expected);
    EXPECT_EQ(static_cast<bool>(style), static_cast<bool>(direct));
}

TEST_F(FeatureControlFrame, LinkNamesTheClass)
{
    ComHolder<IAutoLink> link;
    ASSERT_EQ(face_->QueryInterface(IID_IAutoLink, link.put_void()), S_OK);
    CLSID cls{};
    ASSERT_EQ(link->GetClassID(&cls), S_OK);
    // The link reports the automation class and not the native CLSID_FeatureControlFrame; both
    // were passed to MakeItem, and mixing them up would show here.
    EXPECT_TRUE(IsEqualCLSID(cls, CLSID_FeatureControlFrameAuto));
}

// ---- The collection ----

class FeatureControlFrames : public SymbolCollectionTest<IFeatureControlFramesAuto> {
protected:
    void SetUp() override
    {
        MarkupsTest::SetUp();
        MakeCollection(CLSID_FeatureControlFramesAuto, IID_IFeatureControlFramesAuto);
    }
    // ASSERT macros return from the function they stand in and need a void one, so the result goes
    // out through a parameter. A failure here ends the helper but not the calling test.
    static void NativeOf(IDispatch* made, ComHolder<IUnknown>& native)
    {
        ASSERT_EQ(made->QueryInterface(IID_IUnknown, native.put_void()), S_OK);
    }
};

TEST_F(FeatureControlFrames, AddTakesTheCreatorStepsInOrder)
{
    IUnknown* placement = host::NewGroup("Views");
    // Without a placement parent the creator skips SetPlacementParent, as the attached case below
    // shows, so one is set to make the full sequence visible.
    ASSERT_EQ(face_->put_PlacementParent(placement), S_OK);
    host::ClearJournal();
    ComHolder<IDispatch> made;
    ASSERT_EQ(face_->Add(1, 2, 3, made.put()), S_OK);
    ASSERT_TRUE(made);
    ComHolder<IUnknown> native;
    NativeOf(made.get(), native);
    EXPECT_TRUE(host::Announced(native.get()));
    EXPECT_EQ(host::SerialOf(host::PlacementParentOf(native.get())), host::SerialOf(placement));
    EXPECT_TRUE(host::InDocument(native.get()));
    EXPECT_TRUE(IsEqualIID(*host::DispatchIdOf(native.get()), DIID_FeatureControlFrameAuto));
    // AttachStart is in the filter although Add must not call it; left out of the filter, a stray
    // attach would go unnoticed.
    const Strings order = CallsOf({"VCoCreateInstance", "GetObjectWrapper", "IDocument::AddObject", "SetObjectParent",
                                   "IStyleApply::Apply", "SetPlacementParent", "IAnnotationAttach::AttachStart",
                                   "IAnnotationGraphic::SetStart", "NotifyAdded", "CommitModifications"});
    // The frame joins the document before it gets its parent, style and position. NotifyAdded and
    // the single commit close the sequence, so listeners hear of a frame that is already complete.
    EXPECT_EQ(order, (Strings{"VCoCreateInstance", "GetObjectWrapper", "IDocument::AddObject", "SetObjectParent",
                              "IStyleApply::Apply", "SetPlacementParent", "IAnnotationGraphic::SetStart", "NotifyAdded",
                              "CommitModifications"}));
}

TEST_F(FeatureControlFrames, AddAttachedAttachesInsteadOfPlacing)
{
    // A spatial arc is accepted here as a planar line is elsewhere, so the element test covers
    // more than one interface.
    FakeElement arc(&IID_SpatialArc);
    ComHolder<IDispatch> made;
    ASSERT_EQ(face_->AddAttached(&arc, 1, 2, 3, 4, made.put()), S_OK);
    EXPECT_EQ(JournalCount("IAnnotationAttach::AttachStart"), 1);
    EXPECT_EQ(JournalCount("IAnnotationGraphic::SetStart"), 0);
    EXPECT_EQ(JournalCount("SetPlacementParent"), 0) << "no placement parent set";
    // The new frame is let go first, so that a reference it might hold on the arc cannot disturb
    // the count.
    made.Reset();
    EXPECT_EQ(arc.refs(), 1);
}

TEST_F(FeatureControlFrames, RefusedArgumentsCreateNothing)
{
    FakeElement plain(nullptr);
    FakeElement line(&IID_PlanarLine);
    ComHolder<IDispatch> made;
    EXPECT_EQ(face_->Add(1, 2, 3, nullptr), E_INVALIDARG);
    // The collection answers E_INVALIDARG for a null element where the item's AttachStart answers
    // E_POINTER. An element of the wrong kind gives E_NOINTERFACE in both.
    EXPECT_EQ(face_->AddAttached(nullptr, 1, 2, 3, 0, made.put()), E_INVALIDARG);
    EXPECT_EQ(face_->AddAttached(&line, 1, 2, 3, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(face_->AddAttached(&plain, 1, 2, 3, 0, made.put()), E_NOINTERFACE);
    EXPECT_FALSE(made);
    // Every argument is tested before the native is created, so a refusal leaves no object to
    // remove from the document.
    EXPECT_EQ(JournalCount("VCoCreateInstance"), 0);
    EXPECT_EQ(JournalCount("NotifyBeforeModify"), 0);
}

TEST_F(FeatureControlFrames, FailedNativeCreationIsReportedWithTheSourceLine)
{
    host::FailCall("VCoCreateInstance", 1, E_OUTOFMEMORY);
    ComHolder<IDispatch> made;
    EXPECT_EQ(face_->Add(1, 2, 3, made.put()), E_OUTOFMEMORY);
    EXPECT_FALSE(made);
    const auto reports = host::FatalReports();
    // Must be an ASSERT: calling back() on an empty vector is undefined.
    ASSERT_FALSE(reports.empty());
    // The parts are the module, the source line and the HRESULT in hexadecimal; 8007000E is
    // E_OUTOFMEMORY. The text is compared exactly, so a change to the line number the creator
    // reports must be made here too.
    EXPECT_EQ(reports.back(), "HFEACTRS:291 8007000E");
}

TEST_F(FeatureControlFrames, CountsOnlyFeatureControlFramesAndPlacementParentStartsEmpty)
{
    ComHolder<IDispatch> parent;
    EXPECT_EQ(face_->get_PlacementParent(parent.put()), S_FALSE);
    EXPECT_FALSE(parent);
    // Two frames with a balloon between them: the count has to filter by class and go on past a
    // foreign member, giving 2 and not 3 or 1.
    for (const CLSID* cls : {&CLSID_FeatureControlFrame, &CLSID_Balloon, &CLSID_FeatureControlFrame}) {
        IUnknown* native = host::NewNative(*cls);
        host::AddMember(group_, native);
        // The group keeps its members alive, so the test can drop its own reference before
        // counting.
        native->Release();
    }
    LONG count = 0;
    ASSERT_TRUE(SUCCEEDED(face_->get_Count(&count)));
    EXPECT_EQ(count, 2);
}

TEST_F(FeatureControlFrames, StyleGoesToTheNewFrame)
{
    ComHolder<IUnknown> style;
    ASSERT_EQ(static_cast<IStyleManager*>(host::StyleManager())
                  ->CreateStyle(&CLSID_Style, reinterpret_cast<const OLECHAR*>(u"Frames"), nullptr, style.put(), 0),
              S_OK);
    // The style has to be set before Add, because the creator applies the collection's default
    // style while it builds the frame.
    ASSERT_EQ(face_->put_Style(style.get()), S_OK);
    ComHolder<IDispatch> made;
    ASSERT_EQ(face_->Add(0, 0, 0, made.put()), S_OK);
    ComHolder<IUnknown> native;
    NativeOf(made.get(), native);
    EXPECT_EQ(host::StyleName(host::StyleOf(native.get())), u"Frames");
    // Null is not a way to remove the default style; ClearStyle is the separate call for that.
    EXPECT_EQ(face_->put_Style(nullptr), E_POINTER);
    EXPECT_EQ(face_->ClearStyle(), S_OK);
}

}  // namespace
