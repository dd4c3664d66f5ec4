// Weld symbols: flags, values and nine texts on their native slots, the members that are not
// implemented, and the collection that creates attached symbols only.
#include "symbol_fixture.h"

#include "HWLDSYMS/weld_symbols.h"

namespace {

using symbols::Bstr;
using symbols::FakeElement;
using symbols::WriteCalls;
using Strings = std::vector<std::string>;

// Checks that each weld symbol member reaches its own native slot, and that a put is announced,
// written and committed in that order. Puts go through face_ and are verified on the native, which
// is the only way to see Value2, Flag2 and Flag3, whose gets are not implemented. The journal
// starts empty after set-up and is cleared again wherever a test has to look at one call by
// itself. The collection tests then cover refused and attached creation.
class WeldSymbol : public SymbolItemTest<IWeldSymbolAuto> {
protected:
    void SetUp() override
    {
        MarkupsTest::SetUp();
        MakeItem(CLSID_WeldSymbol, CLSID_WeldSymbolAuto, IID_IWeldSymbolAuto);
    }
    LONG Stored(unsigned slot) { return host::SlotLong(native_, IID_IWeldSymbolData, slot); }
};

TEST_F(WeldSymbol, EveryPutAnnouncesWritesAndCommits)
{
    struct Case {
        HRESULT (STDMETHODCALLTYPE IWeldSymbolAuto::*put)(SHORT);
        unsigned slot;
    };
    // Flag2 and Flag3 are announced and committed like every other put.
    for (const Case& c : {Case{&IWeldSymbolAuto::put_Flag1, 7}, Case{&IWeldSymbolAuto::put_Flag2, 15},
                          Case{&IWeldSymbolAuto::put_Flag3, 17}}) {
        // Cleared in each round so that the exact list below describes one put and not the puts
        // before it.
        host::ClearJournal();
        // A negative value tells the two ways of widening apart: with its sign, the SHORT -4 stays
        // -4 as a LONG; without it, the slot would hold 65532.
        ASSERT_EQ((face_.get()->*c.put)(-4), S_OK) << c.slot;
        EXPECT_EQ(Stored(c.slot), -4) << "widened with its sign, slot " << c.slot;
        const std::string slot = "IWeldSymbolData::Slot" + std::to_string(c.slot);
        EXPECT_EQ(WriteCalls("IWeldSymbolData"), (Strings{"NotifyBeforeModify", slot, "CommitModifications"}));
        ASSERT_EQ(host::ModifiedInterfaces().size(), 1u);
        EXPECT_TRUE(IsEqualIID(host::ModifiedInterfaces()[0], IID_IWeldSymbolData));
    }
    // 70000 is beyond the 32767 a SHORT can hold, so a value cut to 16 bits on its way to the slot
    // or back would show.
    ASSERT_EQ(face_->put_Value1(70000), S_OK);
    ASSERT_EQ(face_->put_Value2(-70000), S_OK);
    EXPECT_EQ(Stored(9), 70000);
    EXPECT_EQ(Stored(11), -70000);
    LONG value = 0;
    SHORT flag = 0;
    EXPECT_EQ(face_->get_Value1(&value), S_OK);
    EXPECT_EQ(value, 70000);
    EXPECT_EQ(face_->get_Flag1(&flag), S_OK);
    EXPECT_EQ(flag, -4);
    EXPECT_EQ(face_->get_Flag1(nullptr), E_FAIL);
    EXPECT_EQ(face_->get_Value1(nullptr), E_FAIL);
}

TEST_F(WeldSymbol, AFailingFlagWriteIsNotCommitted)
{
    host::FailCall("IWeldSymbolData::Slot15", 1, E_ACCESSDENIED);
    EXPECT_EQ(face_->put_Flag2(1), E_ACCESSDENIED);
    // The failure comes after the announcement, so the journal ends with the failed write. The put
    // returns that error and skips the commit.
    EXPECT_EQ(WriteCalls("IWeldSymbolData"), (Strings{"NotifyBeforeModify", "IWeldSymbolData::Slot15"}));
}

TEST_F(WeldSymbol, MembersNotImplementedSayEnotimplAndTouchNothing)
{
    IWeldSymbolAuto* f = face_.get();
    LONG value = 5;
    SHORT flag = 6;
    // Null pointers are passed as well: they get E_NOTIMPL and not the E_FAIL of the working gets,
    // so the arguments are not examined. A braced list is evaluated from left to right, so the
    // calls run in the order written.
    const HRESULT results[] = {
        f->get_Value2(&value), f->get_Value2(nullptr), f->get_Flag2(&flag), f->get_Flag2(nullptr),
        f->get_Flag3(&flag),   f->get_Flag3(nullptr),  f->Reserved12(0),    f->Reserved13(1),
        f->Reserved20(2),      f->Reserved21(3),       f->Reserved22(4),    f->Reserved23(5),
        f->Reserved34(6),      f->Reserved35(7),       f->Reserved36(8),    f->Reserved37(9),
    };
    for (HRESULT hr : results)
        EXPECT_EQ(hr, E_NOTIMPL);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(flag, 6);
    EXPECT_TRUE(host::Journal().empty());
}

TEST_F(WeldSymbol, EachTextIsSizedAndReadFromItsOwnSlot)
{
    struct Case {
        HRESULT (STDMETHODCALLTYPE IWeldSymbolAuto::*put)(BSTR);
        HRESULT (STDMETHODCALLTYPE IWeldSymbolAuto::*get)(BSTR*);
        unsigned setSlot;
    };
    using W = IWeldSymbolAuto;
    const Case cases[] = {
        {&W::put_Text1, &W::get_Text1, 19}, {&W::put_Text2, &W::get_Text2, 21}, {&W::put_Text3, &W::get_Text3, 27},
        {&W::put_Text4, &W::get_Text4, 29}, {&W::put_Text5, &W::get_Text5, 31}, {&W::put_Text6, &W::get_Text6, 35},
        {&W::put_Text7, &W::get_Text7, 37}, {&W::put_Text8, &W::get_Text8, 43}, {&W::put_Text9, &W::get_Text9, 45},
    };
    for (const Case& c : cases) {
        // Neighbouring rows get different lengths, so a size taken from the wrong slot is noticed:
        // slot 19 gives 19 % 7 + 1 = 6 letters and slot 21 gives 1.
        const std::u16string text = u"weld " + std::u16string(c.setSlot % 7 + 1, u'x');
        Bstr in(text.c_str());
        ASSERT_EQ((face_.get()->*c.put)(in.get()), S_OK) << c.setSlot;
        EXPECT_EQ(host::SlotText(native_, IID_IWeldSymbolData, c.setSlot), text) << c.setSlot;
    }
    // A second loop, so that each text is read only after all nine are written and a shared slot
    // would show the later text.
    for (const Case& c : cases) {
        host::ClearJournal();
        Bstr out(u"old");
        ASSERT_EQ((face_.get()->*c.get)(out.out()), S_OK) << c.setSlot;
        EXPECT_EQ(out.text(), host::SlotText(native_, IID_IWeldSymbolData, c.setSlot)) << c.setSlot;
        // The text is read from the slot after the one that sets it: Text1 is written through slot
        // 19 and read through slot 20.
        const std::string slot = "IWeldSymbolData::Slot" + std::to_string(c.setSlot + 1);
        EXPECT_EQ(JournalCount(slot), 2) << "length and text from one slot: " << slot;
        // Counting the whole interface gives 2 as well, so the get touches no slot except its own.
        EXPECT_EQ(JournalCount("IWeldSymbolData::"), 2) << slot;
        EXPECT_EQ((face_.get()->*c.get)(nullptr), E_FAIL);
    }
}

class WeldSymbols : public SymbolCollectionTest<IWeldSymbolsAuto> {
protected:
    void SetUp() override
    {
        MarkupsTest::SetUp();
        MakeCollection(CLSID_WeldSymbolsAuto, IID_IWeldSymbolsAuto);
    }
};

TEST_F(WeldSymbols, AddIsNotImplementedAndCreatesNothing)
{
    ComHolder<IDispatch> made;
    EXPECT_EQ(face_->Add(1, 2, 3, made.put()), E_NOTIMPL);
    // A null output gets the same answer as a valid one, so a caller cannot use the result to tell
    // a bad argument from a missing feature.
    EXPECT_EQ(face_->Add(1, 2, 3, nullptr), E_NOTIMPL);
    EXPECT_FALSE(made);
    EXPECT_TRUE(host::Journal().empty());
}

TEST_F(WeldSymbols, AddAttachedMakesAnAttachedSymbol)
{
    FakeElement line(&IID_PlanarLine);
    ComHolder<IDispatch> made;
    // Refused before any attachment, which is why the count of AttachStart below is still 1 after
    // both calls.
    EXPECT_EQ(face_->AddAttached(nullptr, 0, 0, 0, 0, made.put()), E_INVALIDARG);
    ASSERT_EQ(face_->AddAttached(&line, 1, 2, 3, 1, made.put()), S_OK);
    ComHolder<IUnknown> native;
    ASSERT_EQ(made->QueryInterface(IID_IUnknown, native.put_void()), S_OK);
    EXPECT_TRUE(host::Announced(native.get()));
    EXPECT_TRUE(IsEqualIID(*host::DispatchIdOf(native.get()), DIID_WeldSymbolAuto));
    EXPECT_EQ(JournalCount("IAnnotationAttach::AttachStart"), 1);
    // Armed after the successful creation, so it hits the next one. A separate holder receives
    // that result and leaves the first symbol alone.
    host::FailCall("VCoCreateInstance", 1, E_FAIL);
    ComHolder<IDispatch> failed;
    EXPECT_EQ(face_->AddAttached(&line, 1, 2, 3, 1, failed.put()), E_FAIL);
    // Stops the test when nothing was reported, because back() on an empty list is undefined.
    ASSERT_FALSE(host::FatalReports().empty());
    EXPECT_EQ(host::FatalReports().back(), "HWLDSYMS:264 80004005");
}

}  // namespace
