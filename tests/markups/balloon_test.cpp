// Balloons: the four values on their native slots, the text on the native graphic, the start,
// and the collection with its creator.
#include "symbol_fixture.h"

#include "HBALOONS/balloons.h"

namespace {

using symbols::Bstr;
using symbols::CallsOf;
using symbols::FakeElement;
using symbols::WriteCalls;
using Strings = std::vector<std::string>;

// Each test gets a native balloon in native_ and its automation interface in face_. Calls go in
// through face_, and the host functions check what arrived on native_.
class Balloon : public SymbolItemTest<IBalloonAuto> {
protected:
    void SetUp() override
    {
        MarkupsTest::SetUp();
        MakeItem(CLSID_Balloon, CLSID_BalloonAuto, IID_IBalloonAuto);
    }
};

TEST_F(Balloon, ValuesReachTheirSlots)
{
    // The method pointers let one loop body drive three property pairs. Value4 takes a DOUBLE,
    // does not fit these signatures and is tested after the loop.
    struct Case {
        HRESULT (STDMETHODCALLTYPE IBalloonAuto::*put)(LONG);
        HRESULT (STDMETHODCALLTYPE IBalloonAuto::*get)(LONG*);
        unsigned slot;
        LONG value;
    };
    // The values differ from row to row, so a put that lands on a neighbour's slot shows. -22
    // checks the sign, and 100000 does not fit in 16 bits: cut to a 16-bit word it would read back
    // as 34464.
    const Case cases[] = {
        {&IBalloonAuto::put_Value1, &IBalloonAuto::get_Value1, 7, 11},
        {&IBalloonAuto::put_Value2, &IBalloonAuto::get_Value2, 9, -22},
        {&IBalloonAuto::put_Value3, &IBalloonAuto::get_Value3, 11, 100000},
    };
    for (const Case& c : cases) {
        // WriteCalls is compared with a complete list, so calls left from the previous row would
        // make the comparison fail.
        host::ClearJournal();
        ASSERT_EQ((face_.get()->*c.put)(c.value), S_OK);
        EXPECT_EQ(host::SlotLong(native_, IID_IBalloonData, c.slot), c.value);
        const std::string slot = "IBalloonData::Slot" + std::to_string(c.slot);
        // A write is bracketed: announce, store, commit. For the first row the middle entry is
        // IBalloonData::Slot7.
        EXPECT_EQ(WriteCalls("IBalloonData"), (Strings{"NotifyBeforeModify", slot, "CommitModifications"}));
        // The put has just journalled an announcement and a commit; without this clearing the two
        // zero counts after the get would fail.
        host::ClearJournal();
        LONG read = 0;
        ASSERT_EQ((face_.get()->*c.get)(&read), S_OK);
        EXPECT_EQ(read, c.value);
        EXPECT_EQ(JournalCount("NotifyBeforeModify"), 0) << "a get announces nothing";
        EXPECT_EQ(JournalCount("CommitModifications"), 0);
        EXPECT_EQ((face_.get()->*c.get)(nullptr), E_POINTER);
    }
    ASSERT_EQ(face_->put_Value4(2.5), S_OK);
    // 2.5 is exact in binary, so plain equality is enough, and a value passed through a LONG on
    // the way would lose its half.
    EXPECT_EQ(host::SlotDouble(native_, IID_IBalloonData, 13), 2.5);
    EXPECT_EQ(JournalCount("IBalloonData::Slot13"), 1);
    DOUBLE value = 0;
    ASSERT_EQ(face_->get_Value4(&value), S_OK);
    EXPECT_EQ(value, 2.5);
    host::ClearJournal();
    EXPECT_EQ(face_->get_Value4(nullptr), E_POINTER);
    EXPECT_TRUE(host::Journal().empty()) << "a null out pointer never reaches the native object";
}

TEST_F(Balloon, TextIsGraphicTextOneAnnouncedUnderTheGraphic)
{
    Bstr text(u"12");
    ASSERT_EQ(face_->put_Text(text.get()), S_OK);
    EXPECT_EQ(host::GraphicText(native_, 1), u"12");
    // The filter also names IBalloonData, though no such call is expected: a text that went
    // through the balloon's own interface would appear as an extra entry and break the equality.
    EXPECT_EQ(CallsOf({"NotifyBeforeModify", "IAnnotationGraphic", "IBalloonData", "CommitModifications"}),
              (Strings{"NotifyBeforeModify", "IAnnotationGraphic::SetGraphicText", "CommitModifications"}));
    // The assertion on the size protects the access to element 0 that follows.
    ASSERT_EQ(host::ModifiedInterfaces().size(), 1u);
    EXPECT_TRUE(IsEqualIID(host::ModifiedInterfaces()[0], IID_IAnnotationGraphic));
    Bstr read(u"old");
    ASSERT_EQ(face_->get_Text(read.out()), S_OK);
    EXPECT_EQ(read.text(), u"12");
    // The text getter answers a null pointer with E_FAIL, whereas the getters of the four values
    // answer E_POINTER. Callers can see the difference, so the two must not be unified unnoticed.
    EXPECT_EQ(face_->get_Text(nullptr), E_FAIL);
}

TEST_F(Balloon, StartIsAttachedOrPlaced)
{
    // An element built without an interface id is refused as no geometry, while the one built with
    // IID_SpatialLine is accepted.
    FakeElement plain(nullptr);
    FakeElement line(&IID_SpatialLine);
    EXPECT_EQ(face_->AttachStart(&plain, 0, 0, 0, 0), E_NOINTERFACE);
    EXPECT_EQ(face_->AttachStart(nullptr, 0, 0, 0, 0), E_POINTER);
    // Both refusals come before any host call, so the journal is still empty here.
    EXPECT_TRUE(host::Journal().empty());
    EXPECT_EQ(face_->AttachStart(&line, 0, 0, 0, 0), S_OK);
    EXPECT_EQ(face_->SetStart(0, 0, 0), S_OK);
    EXPECT_EQ(CallsOf({"IAnnotationAttach", "IAnnotationGraphic"}),
              (Strings{"IAnnotationAttach::AttachStart", "IAnnotationGraphic::SetStart"}));
}

TEST_F(Balloon, TheWrapperHandsOutItsDispatchInterface)
{
    ComHolder<IUnknown> dispatch;
    EXPECT_EQ(face_->QueryInterface(DIID_BalloonAuto, dispatch.put_void()), S_OK);
    EXPECT_TRUE(dispatch);
}

class Balloons : public SymbolCollectionTest<IBalloonsAuto> {
protected:
    void SetUp() override
    {
        MarkupsTest::SetUp();
        MakeCollection(CLSID_BalloonsAuto, IID_IBalloonsAuto);
    }
};

TEST_F(Balloons, AddPlacesAndAddAttachedAttaches)
{
    ComHolder<IDispatch> free, attached;
    ASSERT_EQ(face_->Add(1, 2, 3, free.put()), S_OK);
    // Both ways of setting the start are in the filter, so the result shows that one was used and
    // the other was not.
    EXPECT_EQ(CallsOf({"IAnnotationGraphic::SetStart", "IAnnotationAttach::AttachStart"}),
              (Strings{"IAnnotationGraphic::SetStart"}));
    host::ClearJournal();
    FakeElement arc(&IID_PlanarArc);
    ASSERT_EQ(face_->AddAttached(&arc, 1, 2, 3, 1, attached.put()), S_OK);
    EXPECT_EQ(CallsOf({"IAnnotationGraphic::SetStart", "IAnnotationAttach::AttachStart"}),
              (Strings{"IAnnotationAttach::AttachStart"}));
    for (IDispatch* made : {free.get(), attached.get()}) {
        ComHolder<IUnknown> native;
        // Asking the dispatch pointer for IUnknown yields the object's identity, which is what the
        // host functions look up.
        ASSERT_EQ(made->QueryInterface(IID_IUnknown, native.put_void()), S_OK);
        EXPECT_TRUE(host::Announced(native.get()));
        EXPECT_TRUE(IsEqualIID(*host::DispatchIdOf(native.get()), DIID_BalloonAuto));
    }
}

TEST_F(Balloons, RefusalsAndTheCreationReport)
{
    FakeElement plain(nullptr);
    ComHolder<IDispatch> made;
    EXPECT_EQ(face_->Add(0, 0, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(face_->AddAttached(nullptr, 0, 0, 0, 0, made.put()), E_INVALIDARG);
    EXPECT_EQ(face_->AddAttached(&plain, 0, 0, 0, 0, made.put()), E_NOINTERFACE);
    // The three refusals above test their arguments before creating anything, so no creation call
    // has been journalled.
    EXPECT_EQ(JournalCount("VCoCreateInstance"), 0);
    host::FailCall("VCoCreateInstance", 1, E_OUTOFMEMORY);
    EXPECT_EQ(face_->Add(0, 0, 0, made.put()), E_OUTOFMEMORY);
    EXPECT_FALSE(made);
    ASSERT_FALSE(host::FatalReports().empty());
    // The report ends in the failed result in hexadecimal: 8007000E is E_OUTOFMEMORY. The text is
    // compared literally, so a change in what the creator reports has to be followed here.
    EXPECT_EQ(host::FatalReports().back(), "HBALOONS:291 8007000E");
}

}  // namespace
