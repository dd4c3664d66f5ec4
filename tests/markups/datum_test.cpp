// Datum frames and datum targets: their texts on the native graphic, the start, and the two
// collections with their creators.
#include "symbol_fixture.h"

#include "HDATFRMS/datum_frames.h"
#include "HDATTRGS/datum_targets.h"

namespace {

using symbols::Bstr;
using symbols::CallsOf;
using symbols::FakeElement;
using Strings = std::vector<std::string>;

// MakeItem is given the native class, its automation class and the interface to ask for; the tests
// then drive the wrapper through face_ and look at the native object through native_.
class DatumFrame : public SymbolItemTest<IDatumFrameAuto> {
protected:
    void SetUp() override
    {
        MarkupsTest::SetUp();
        MakeItem(CLSID_DatumFrame, CLSID_DatumFrameAuto, IID_IDatumFrameAuto);
    }
};

class DatumTarget : public SymbolItemTest<IDatumTargetAuto> {
protected:
    void SetUp() override
    {
        MarkupsTest::SetUp();
        MakeItem(CLSID_DatumTarget, CLSID_DatumTargetAuto, IID_IDatumTargetAuto);
    }
};

TEST_F(DatumFrame, TextIsGraphicTextOneWrittenUnderTheGraphicsId)
{
    Bstr text(u"A");
    ASSERT_EQ(face_->put_Text(text.get()), S_OK);
    EXPECT_EQ(host::GraphicText(native_, 1), u"A");
    // The filter names the whole IAnnotationGraphic interface, so a second graphic call, or one
    // outside the announce and commit pair, would appear in the list and fail the comparison.
    EXPECT_EQ(CallsOf({"NotifyBeforeModify", "IAnnotationGraphic", "CommitModifications"}),
              (Strings{"NotifyBeforeModify", "IAnnotationGraphic::SetGraphicText", "CommitModifications"}));
    ASSERT_EQ(host::ModifiedInterfaces().size(), 1u);
    EXPECT_TRUE(IsEqualIID(host::ModifiedInterfaces()[0], IID_IAnnotationGraphic));
    Bstr read;
    ASSERT_EQ(face_->get_Text(read.out()), S_OK);
    EXPECT_EQ(read.text(), u"A");
    EXPECT_EQ(face_->put_Text(nullptr), S_OK) << "a null BSTR goes to the native as it is";
    // Null takes the place of the earlier "A" rather than leaving it, and the graphic then reads
    // as empty.
    EXPECT_EQ(host::GraphicText(native_, 1), u"");
}

TEST_F(DatumFrame, EmptyTextLeavesTheCallersStringAndNullOutIsEFail)
{
    Bstr text(u"kept");
    // The raw pointer is kept and compared below, since equal contents would not tell whether
    // get_Text had freed and replaced the string. No text was put on this frame, so the getter has
    // nothing to hand out.
    const BSTR before = text.get();
    EXPECT_EQ(face_->get_Text(text.out()), S_OK);
    EXPECT_EQ(text.get(), before);
    EXPECT_EQ(face_->get_Text(nullptr), E_FAIL);
}

TEST_F(DatumFrame, AttachStartDoesNotTestTheElementsKind)
{
    FakeElement plain(nullptr);
    // Null is refused before a host call is journalled, which the empty journal on the next line
    // shows.
    EXPECT_EQ(face_->AttachStart(nullptr, 0, 0, 0, 0), E_POINTER);
    EXPECT_TRUE(host::Journal().empty());
    ComHolder<IDispatch> element;
    // Any object reaches the native frame: here a group, which is no geometry element.
    ASSERT_EQ(host::NewGroup("Detail")->QueryInterface(IID_IDispatch, element.put_void()), S_OK);
    EXPECT_EQ(face_->AttachStart(element.get(), 1, 2, 3, 1), S_OK);
    EXPECT_EQ(JournalCount("IAnnotationAttach::AttachStart"), 1);
    EXPECT_EQ(face_->SetStart(1, 2, 3), S_OK);
    EXPECT_EQ(JournalCount("IAnnotationGraphic::SetStart"), 1);
}

TEST_F(DatumTarget, TextTwoLeavesTextOneAsItWas)
{
    Bstr one(u"A1"), two(u"B2"), other(u"C3");
    ASSERT_EQ(face_->put_Text1(one.get()), S_OK);
    ASSERT_EQ(face_->put_Text2(two.get()), S_OK);
    EXPECT_EQ(host::GraphicText(native_, 1), u"A1");
    EXPECT_EQ(host::GraphicText(native_, 2), u"B2");
    // A second put covers replacing text 2 once both texts exist, not just filling an empty one.
    ASSERT_EQ(face_->put_Text2(other.get()), S_OK);
    EXPECT_EQ(host::GraphicText(native_, 1), u"A1");
    EXPECT_EQ(host::GraphicText(native_, 2), u"C3");
    Bstr read;
    ASSERT_EQ(face_->get_Text2(read.out()), S_OK);
    EXPECT_EQ(read.text(), u"C3");
    ASSERT_EQ(face_->get_Text1(read.out()), S_OK);
    EXPECT_EQ(read.text(), u"A1");
    EXPECT_EQ(face_->get_Text2(nullptr), E_FAIL);
}

TEST_F(DatumTarget, AttachStartRefusesAnElementOfNoGeometryKind)
{
    ComHolder<IDispatch> element;
    ASSERT_EQ(host::NewGroup("Detail")->QueryInterface(IID_IDispatch, element.put_void()), S_OK);
    // The journal is emptied after the group is made, so the counts below concern the two
    // AttachStart calls alone.
    host::ClearJournal();
    // The datum frame accepts this same kind of group; the target turns it away before the
    // modification is announced.
    EXPECT_EQ(face_->AttachStart(element.get(), 1, 2, 3, 1), E_NOINTERFACE);
    EXPECT_EQ(face_->AttachStart(nullptr, 1, 2, 3, 1), E_POINTER);
    EXPECT_EQ(JournalCount("NotifyBeforeModify"), 0);
    EXPECT_EQ(JournalCount("IAnnotationAttach::AttachStart"), 0);
}

// ---- The collections ----

struct KindCase {
    const CLSID* collection;
    const IID* face;
    const CLSID* native;
    const IID* dispatchId;
    // Exact text expected of the last fatal report: a source name, a line number and the HRESULT
    // in hex, 80004005 being E_FAIL. It also labels the trace. Moving the reporting line in the
    // collection's source changes the number expected here.
    const char* report;
};
const KindCase kKinds[] = {
    {&CLSID_DatumFramesAuto, &IID_IDatumFramesAuto, &CLSID_DatumFrame, &DIID_DatumFrameAuto, "HDATFRMS:280 80004005"},
    {&CLSID_DatumTargetsAuto, &IID_IDatumTargetsAuto, &CLSID_DatumTarget, &DIID_DatumTargetAuto,
     "HDATTRGS:291 80004005"},
};

class DatumCollections : public SymbolCollectionTest<ISymbolCollectionAuto> {};

TEST_F(DatumCollections, AddAndAddAttachedMakeAnnouncedMembersOfTheirClass)
{
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.report);
        face_.Reset();
        MakeCollection(*k.collection, *k.face);
        ComHolder<IDispatch> free, attached;
        ASSERT_EQ(face_->Add(1, 2, 3, free.put()), S_OK);
        FakeElement line(&IID_SpatialLine);
        ASSERT_EQ(face_->AddAttached(&line, 1, 2, 3, 2, attached.put()), S_OK);
        EXPECT_EQ(CallsOf({"IAnnotationGraphic::SetStart", "IAnnotationAttach::AttachStart"}),
                  (Strings{"IAnnotationGraphic::SetStart", "IAnnotationAttach::AttachStart"}));
        for (IDispatch* made : {free.get(), attached.get()}) {
            ComHolder<IUnknown> native;
            // Asking an aggregated wrapper for IUnknown gives the controlling object, which is how
            // the native member is reached from its dispatch interface.
            ASSERT_EQ(made->QueryInterface(IID_IUnknown, native.put_void()), S_OK);
            EXPECT_TRUE(host::Announced(native.get()));
            EXPECT_TRUE(IsEqualIID(*host::DispatchIdOf(native.get()), *k.dispatchId));
            ComHolder<IClassIdSource> source;
            ASSERT_EQ(native->QueryInterface(IID_IClassIdSource, source.put_void()), S_OK);
            CLSID cls{};
            ASSERT_EQ(source->GetClassId(&cls), S_OK);
            EXPECT_TRUE(IsEqualCLSID(cls, *k.native));
        }
        // Both holders are dropped first so that a count of 1 shows the add left no reference on
        // the element, which lives on the stack and must not be outlived by one.
        free.Reset();
        attached.Reset();
        EXPECT_EQ(line.refs(), 1);
    }
}

TEST_F(DatumCollections, AnElementOfNoGeometryKindCreatesNothing)
{
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.report);
        face_.Reset();
        MakeCollection(*k.collection, *k.face);
        FakeElement plain(nullptr);
        ComHolder<IDispatch> made;
        EXPECT_EQ(face_->AddAttached(&plain, 0, 0, 0, 0, made.put()), E_NOINTERFACE);
        // Null gives E_INVALIDARG here, where AttachStart on a single item gives E_POINTER.
        EXPECT_EQ(face_->AddAttached(nullptr, 0, 0, 0, 0, made.put()), E_INVALIDARG);
        EXPECT_EQ(face_->Add(0, 0, 0, nullptr), E_INVALIDARG);
        EXPECT_FALSE(made);
        EXPECT_EQ(JournalCount("VCoCreateInstance"), 0);
    }
}

TEST_F(DatumCollections, FailedCreationIsReportedWithEachKindsSourceLine)
{
    for (const KindCase& k : kKinds) {
        face_.Reset();
        MakeCollection(*k.collection, *k.face);
        // Drops the failure armed for the previous kind, so that the count of 1 below means this
        // kind's first creation.
        host::ClearFailures();
        host::FailCall("VCoCreateInstance", 1, E_FAIL);
        ComHolder<IDispatch> made;
        EXPECT_EQ(face_->Add(0, 0, 0, made.put()), E_FAIL);
        ASSERT_FALSE(host::FatalReports().empty());
        EXPECT_EQ(host::FatalReports().back(), k.report);
    }
}

}  // namespace
