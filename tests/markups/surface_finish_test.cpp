// Surface-finish symbols: the two code maps, the six texts, the start, and the collection that
// creates symbols attached to an element.
#include "symbol_fixture.h"

#include "HSURFINS/surface_finishes.h"
#include "automation/slot_protocol.h"

namespace {

using symbols::Bstr;
using symbols::FakeElement;
using symbols::WriteCalls;
using Strings = std::vector<std::string>;

// Checks surface finishes in three layers: the code conversions as plain functions, the puts and
// gets of one wrapped native symbol, and creation through a collection. Tests write through face_
// and read the native slots through the host, or set a slot and read through face_, so both sides
// of a conversion are seen. Each fixture clears the journal as the last step of its set-up, so a
// test can take an empty journal as proof that its own calls did nothing to the native.
struct MapCase {
    CodeMap map;
    LONG in;
    HRESULT hr;
    LONG out;
    const char* why;
};

// Code A keeps its value across 1 to 6. Code B pairs automation 1 with native 0 and automation 3
// to 9 with native 7 to 13, an offset of 4: 3 gives 7 and 9 gives 13. Automation 2 and native 1 to
// 6 fall in the gap and are refused.
TEST(SurfaceFinishMaps, EveryValueInBothDirections)
{
    // No successful conversion in the table yields -77, so finding it afterwards shows that a
    // refused conversion left its output unwritten.
    const LONG untouched = -77;
    const MapCase cases[] = {
        {SurfaceEnumAToNative, 0, E_INVALIDARG, untouched, "below code A"},
        {SurfaceEnumAToNative, 1, S_OK, 1, "equal values"},
        {SurfaceEnumAToNative, 6, S_OK, 6, "last code A"},
        {SurfaceEnumAToNative, 7, E_INVALIDARG, untouched, "above code A"},
        {SurfaceEnumAFromNative, 0, E_INVALIDARG, untouched, "below native A"},
        {SurfaceEnumAFromNative, 3, S_OK, 3, ""},
        {SurfaceEnumAFromNative, 7, E_INVALIDARG, untouched, "above native A"},
        {SurfaceEnumBToNative, 0, E_INVALIDARG, untouched, "below code B"},
        {SurfaceEnumBToNative, 1, S_OK, 0, "first code B"},
        {SurfaceEnumBToNative, 2, E_INVALIDARG, untouched, "automation 2 has no native code"},
        {SurfaceEnumBToNative, 3, S_OK, 7, ""},
        {SurfaceEnumBToNative, 6, S_OK, 10, ""},
        {SurfaceEnumBToNative, 9, S_OK, 13, "last code B"},
        {SurfaceEnumBToNative, 10, E_INVALIDARG, untouched, "above code B"},
        {SurfaceEnumBFromNative, 0, S_OK, 1, "native 0"},
        {SurfaceEnumBFromNative, 1, E_INVALIDARG, untouched, "native 1"},
        {SurfaceEnumBFromNative, 6, E_INVALIDARG, untouched, "native 6"},
        {SurfaceEnumBFromNative, 7, S_OK, 3, ""},
        {SurfaceEnumBFromNative, 13, S_OK, 9, ""},
        {SurfaceEnumBFromNative, 14, E_INVALIDARG, untouched, "above native B"},
        {SurfaceEnumBFromNative, -1, E_INVALIDARG, untouched, "negative"},
    };
    for (const MapCase& c : cases) {
        LONG out = untouched;
        EXPECT_EQ(c.map(c.in, &out), c.hr) << c.in << ": " << c.why;
        EXPECT_EQ(out, c.out) << c.in << ": " << c.why;
    }
}

class SurfaceFinish : public SymbolItemTest<ISurfaceFinishAuto> {
protected:
    // A fatal failure inside MakeItem returns only from MakeItem. GoogleTest then skips the test
    // body but still runs TearDown, which therefore has to accept a null native_.
    void SetUp() override
    {
        MarkupsTest::SetUp();
        MakeItem(CLSID_SurfaceFinish, CLSID_SurfaceFinishAuto, IID_ISurfaceFinishAuto);
    }
    // Reads the native object directly, past the conversion in face_, so a wrong map cannot cancel
    // itself out on the way back.
    LONG Stored(unsigned slot) { return host::SlotLong(native_, IID_ISurfaceFinishData, slot); }
};

TEST_F(SurfaceFinish, CodePutsWriteTheNativeCodeOrRefuseBeforeAnnouncing)
{
    ASSERT_EQ(face_->put_CodeA(6), S_OK);
    EXPECT_EQ(Stored(7), 6);
    // The whole list is compared, so an extra slot call or a changed order fails. The check has to
    // come before the code B puts, which would add their own lines.
    EXPECT_EQ(WriteCalls("ISurfaceFinishData"),
              (Strings{"NotifyBeforeModify", "ISurfaceFinishData::Slot7", "CommitModifications"}));
    ASSERT_EQ(face_->put_CodeB(1), S_OK);
    EXPECT_EQ(Stored(21), 0);
    ASSERT_EQ(face_->put_CodeB(9), S_OK);
    EXPECT_EQ(Stored(21), 13);
    // With the journal emptied here, the later emptiness check shows that a code is converted
    // before NotifyBeforeModify is called: a refused put announces nothing.
    host::ClearJournal();
    EXPECT_EQ(face_->put_CodeA(0), E_INVALIDARG);
    EXPECT_EQ(face_->put_CodeA(7), E_INVALIDARG);
    EXPECT_EQ(face_->put_CodeB(2), E_INVALIDARG);
    EXPECT_TRUE(host::Journal().empty());
    EXPECT_EQ(Stored(7), 6);
    EXPECT_EQ(Stored(21), 13);
}

TEST_F(SurfaceFinish, CodeGetsConvertBack)
{
    LONG value = 42;
    host::SetSlotLong(native_, IID_ISurfaceFinishData, 21, 0);
    EXPECT_EQ(face_->get_CodeB(&value), S_OK);
    EXPECT_EQ(value, 1);
    // Native 5 lies in the gap of code B. The earlier read left 1 in value, so it is set to 42
    // again to show that a failed get does not write.
    host::SetSlotLong(native_, IID_ISurfaceFinishData, 21, 5);
    value = 42;
    EXPECT_EQ(face_->get_CodeB(&value), E_INVALIDARG);
    EXPECT_EQ(value, 42);
    host::SetSlotLong(native_, IID_ISurfaceFinishData, 7, 0);
    EXPECT_EQ(face_->get_CodeA(&value), E_INVALIDARG) << "a fresh symbol's code A 0 has no counterpart";
    // Slots 7 and 21 both hold codes with no counterpart at this point, yet the answer is E_FAIL
    // and not E_INVALIDARG, so a null pointer takes precedence over a bad code.
    EXPECT_EQ(face_->get_CodeA(nullptr), E_FAIL);
    EXPECT_EQ(face_->get_CodeB(nullptr), E_FAIL);
}

TEST_F(SurfaceFinish, EachTextHasItsOwnSlot)
{
    struct Case {
        HRESULT (STDMETHODCALLTYPE ISurfaceFinishAuto::*put)(BSTR);
        HRESULT (STDMETHODCALLTYPE ISurfaceFinishAuto::*get)(BSTR*);
        unsigned slot;
        const char16_t* text;
    };
    const Case cases[] = {
        {&ISurfaceFinishAuto::put_Text1, &ISurfaceFinishAuto::get_Text1, 9, u"Ra 0.8"},
        {&ISurfaceFinishAuto::put_Text2, &ISurfaceFinishAuto::get_Text2, 11, u"two"},
        {&ISurfaceFinishAuto::put_Text3, &ISurfaceFinishAuto::get_Text3, 13, u"three"},
        {&ISurfaceFinishAuto::put_Text4, &ISurfaceFinishAuto::get_Text4, 15, u"four"},
        {&ISurfaceFinishAuto::put_Text5, &ISurfaceFinishAuto::get_Text5, 17, u"five"},
        {&ISurfaceFinishAuto::put_Text6, &ISurfaceFinishAuto::get_Text6, 19, u"six"},
    };
    for (const Case& c : cases) {
        // An empty native text answers S_OK without touching the output. A caller must therefore
        // initialise its BSTR, because success alone does not mean that it was assigned.
        Bstr kept(u"kept");
        EXPECT_EQ((face_.get()->*c.get)(kept.out()), S_OK) << c.slot;
        EXPECT_EQ(kept.text(), u"kept") << "empty native text, slot " << c.slot;
        EXPECT_EQ((face_.get()->*c.get)(nullptr), E_FAIL) << c.slot;
        Bstr text(c.text);
        ASSERT_EQ((face_.get()->*c.put)(text.get()), S_OK) << c.slot;
    }
    // Reading starts only after all six puts. If two texts shared a slot, the later one would have
    // replaced the earlier: slot 9 would hold "two" instead of "Ra 0.8".
    for (const Case& c : cases) {
        EXPECT_EQ(host::SlotText(native_, IID_ISurfaceFinishData, c.slot), c.text) << c.slot;
        Bstr read;
        ASSERT_EQ((face_.get()->*c.get)(read.out()), S_OK);
        EXPECT_EQ(read.text(), c.text) << c.slot;
    }
}

TEST_F(SurfaceFinish, AttachStartTestsTheElementsKind)
{
    FakeElement plain(nullptr);
    FakeElement ellipse(&IID_PlanarEllipse);
    EXPECT_EQ(face_->AttachStart(nullptr, 0, 0, 0, 0), E_POINTER);
    EXPECT_EQ(face_->AttachStart(&plain, 0, 0, 0, 0), E_NOINTERFACE);
    // Checked after both refusals and before the good call, so the null test and the kind test are
    // both shown to come before any journalled work.
    EXPECT_TRUE(host::Journal().empty());
    EXPECT_EQ(face_->AttachStart(&ellipse, 0, 0, 0, 0), S_OK);
    EXPECT_EQ(JournalCount("IAnnotationAttach::AttachStart"), 1);
}

class SurfaceFinishes : public SymbolCollectionTest<ISurfaceFinishesAuto> {
protected:
    void SetUp() override
    {
        MarkupsTest::SetUp();
        MakeCollection(CLSID_SurfaceFinishesAuto, IID_ISurfaceFinishesAuto);
    }
};

TEST_F(SurfaceFinishes, AddAttachedMakesAnAttachedSymbol)
{
    FakeElement arc(&IID_PlanarArc);
    ComHolder<IDispatch> made;
    ASSERT_EQ(face_->AddAttached(&arc, 1, 2, 3, 1, made.put()), S_OK);
    ComHolder<IUnknown> native;
    // Asking the wrapper for IUnknown leads to the native object it is aggregated into, which is
    // what the host functions below expect.
    ASSERT_EQ(made->QueryInterface(IID_IUnknown, native.put_void()), S_OK);
    EXPECT_TRUE(host::Announced(native.get()));
    EXPECT_TRUE(IsEqualIID(*host::DispatchIdOf(native.get()), DIID_SurfaceFinishAuto));
    EXPECT_EQ(JournalCount("IAnnotationAttach::AttachStart"), 1);
    // An attached symbol gets its start from AttachStart alone. A SetStart as well would mean a
    // second, free start was written.
    EXPECT_EQ(JournalCount("IAnnotationGraphic::SetStart"), 0);
}

TEST_F(SurfaceFinishes, RefusedElementsCreateNothingAndFailuresAreReported)
{
    FakeElement plain(nullptr);
    FakeElement line(&IID_PlanarLine);
    ComHolder<IDispatch> made;
    EXPECT_EQ(face_->AddAttached(nullptr, 0, 0, 0, 0, made.put()), E_INVALIDARG);
    EXPECT_EQ(face_->AddAttached(&line, 0, 0, 0, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(face_->AddAttached(&plain, 0, 0, 0, 0, made.put()), E_NOINTERFACE);
    // All three refusals come before the native object is created, so no half-made symbol has to
    // be removed for them.
    EXPECT_EQ(JournalCount("VCoCreateInstance"), 0);
    host::FailCall("VCoCreateInstance", 1, E_FAIL);
    EXPECT_EQ(face_->AddAttached(&line, 0, 0, 0, 0, made.put()), E_FAIL);
    EXPECT_FALSE(made);
    ASSERT_FALSE(host::FatalReports().empty());
    // 80004005 is E_FAIL in hexadecimal, the result injected above. The text is compared whole, so
    // a change to the number after the module name breaks this test too.
    EXPECT_EQ(host::FatalReports().back(), "HSURFINS:264 80004005");
}

}  // namespace
