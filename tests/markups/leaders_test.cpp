// Leaders: the four Add forms put each end where it belongs, the creation report, and the ends of
// an existing leader.
#include "annotation_kinds_fixture.h"

#include "HLEADERS/leaders.h"

namespace {

class Leaders : public AnnotationKindTest {
protected:
    void SetUp() override
    {
        AnnotationKindTest::SetUp();
        // The collection is made on the default group. The assertion is fatal, as the tests call
        // through leaders without checking it again.
        ASSERT_EQ(MakeCollection(CLSID_LeadersAuto, IID_ILeadersAuto, host::DefaultGroup(), leaders), S_OK);
    }
    void TearDown() override
    {
        // The collection is released before the base fixture is torn down, not later by the
        // member's destructor.
        leaders.Reset();
        AnnotationKindTest::TearDown();
    }
    ComHolder<ILeadersAuto> leaders;
};

TEST_F(Leaders, EachAddFormPlacesBothEnds)
{
    IDispatch* element = LineElement();
    IDispatch* text = TextBox();
    struct Case {
        int form;
        bool startAttached;
        IUnknown* startElement;
        LONG startKey;
        double start[3];
        bool endAttached;
        IUnknown* endElement;
        LONG endKey;
        double end[3];
        const char* why;
    };
    // The table gives the expected ends in leader order, start then end, which is not the argument
    // order of each form. For AddToText the text's point 1, 2, 3 comes first in the call but is
    // expected at the end, and the free point 4, 5, 6 at the start. AddAttachedToText gets the
    // keys 3 and 7, so swapped keys would be noticed.
    const Case cases[] = {
        {0, false, nullptr, 0, {1, 2, 3}, false, nullptr, 0, {4, 5, 6}, "Add: both ends free"},
        {1, false, nullptr, 0, {4, 5, 6}, true, text, 3, {1, 2, 3}, "AddToText: the text's point becomes the end"},
        {2, true, element, 3, {1, 2, 3}, false, nullptr, 0, {4, 5, 6}, "AddAttached: the start on the element"},
        {3, true, element, 3, {1, 2, 3}, true, text, 7, {4, 5, 6}, "AddAttachedToText: element start, text end"},
    };
    LONG made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ComHolder<IDispatch> leader;
        HRESULT hr = E_FAIL;
        switch (c.form) {
        case 0:
            hr = leaders->Add(1, 2, 3, 4, 5, 6, leader.put());
            break;
        case 1:
            hr = leaders->AddToText(text, 1, 2, 3, 3, 4, 5, 6, leader.put());
            break;
        case 2:
            hr = leaders->AddAttached(element, 1, 2, 3, 3, 4, 5, 6, leader.put());
            break;
        default:
            hr = leaders->AddAttachedToText(element, 1, 2, 3, 3, text, 4, 5, 6, 7, leader.put());
            break;
        }
        ASSERT_EQ(hr, S_OK);
        ++made;
        IUnknown* native = NativeOf(leader.get());
        ExpectEnd(host::EndOf(native, 0), c.startAttached, c.startElement, c.startKey, c.start[0], c.start[1],
                  c.start[2]);
        ExpectEnd(host::EndOf(native, 1), c.endAttached, c.endElement, c.endKey, c.end[0], c.end[1], c.end[2]);
        EXPECT_TRUE(host::Announced(native));
        EXPECT_TRUE(IsEqualGUID(*host::DispatchIdOf(native), DIID_LeaderAuto));
        ComHolder<IAutoLink> link;
        ASSERT_EQ(leader->QueryInterface(IID_IAutoLink, link.put_void()), S_OK);
        // The class id is zeroed first, so a GetClassID that writes nothing fails the comparison
        // below instead of passing on leftover bytes.
        CLSID cls{};
        link->GetClassID(&cls);
        EXPECT_TRUE(IsEqualCLSID(cls, CLSID_LeaderAuto));
    }
    LONG count = -1;
    // Any success code is accepted here, not just S_OK. The count must be 4, one leader for each
    // row of the table.
    EXPECT_TRUE(SUCCEEDED(leaders->get_Count(&count)));
    EXPECT_EQ(count, made);
}

TEST_F(Leaders, ANegativeKeyPointReachesTheLeaderWidenedWithItsSign)
{
    IDispatch* element = LineElement();
    ComHolder<IDispatch> leader;
    ASSERT_EQ(leaders->AddAttached(element, 0, 0, 0, -1, 1, 1, 1, leader.put()), S_OK);
    // Widened without its sign, -1 would arrive as a large positive number. The -1 read back shows
    // that the sign was carried along.
    EXPECT_EQ(host::EndOf(NativeOf(leader.get()), 0).keyPoint, -1);
}

TEST_F(Leaders, RefusedArgumentsCreateNothing)
{
    IDispatch* element = LineElement();
    IDispatch* text = TextBox();
    IDispatch* plain = PlainObject();
    struct Case {
        int form;
        IDispatch* first;
        IDispatch* second;
        bool nullOut;
        HRESULT hr;
        const char* why;
    };
    // A missing argument gives E_INVALIDARG, and an object of the wrong kind gives E_NOINTERFACE.
    // The text and the line are also passed in each other's place, so a check for mere presence
    // would not be enough.
    const Case cases[] = {
        {0, nullptr, nullptr, true, E_INVALIDARG, "Add without an out pointer"},
        {1, nullptr, nullptr, false, E_INVALIDARG, "AddToText without a text"},
        {1, element, nullptr, false, E_NOINTERFACE, "AddToText with a line: no text box"},
        {2, nullptr, nullptr, false, E_INVALIDARG, "AddAttached without an element"},
        {2, plain, nullptr, false, E_NOINTERFACE, "AddAttached with no geometry element"},
        {2, element, nullptr, true, E_INVALIDARG, "AddAttached without an out pointer"},
        {3, element, nullptr, false, E_INVALIDARG, "AddAttachedToText without a text"},
        {3, text, text, false, E_NOINTERFACE, "AddAttachedToText: the element is a text box"},
        {3, element, element, false, E_NOINTERFACE, "AddAttachedToText: the text is a line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        host::ClearJournal();
        ComHolder<IDispatch> leader;
        IDispatch** out = c.nullOut ? nullptr : leader.put();
        // Starts as S_OK because each row expects a failure: a form that was not called could not
        // pass by accident.
        HRESULT hr = S_OK;
        switch (c.form) {
        case 0:
            hr = leaders->Add(1, 2, 3, 4, 5, 6, out);
            break;
        case 1:
            hr = leaders->AddToText(c.first, 1, 2, 3, 0, 4, 5, 6, out);
            break;
        case 2:
            hr = leaders->AddAttached(c.first, 1, 2, 3, 0, 4, 5, 6, out);
            break;
        default:
            hr = leaders->AddAttachedToText(c.first, 1, 2, 3, 0, c.second, 4, 5, 6, 0, out);
            break;
        }
        EXPECT_EQ(hr, c.hr);
        // The arguments are checked before any object is created, so there is nothing to undo
        // after a refusal.
        EXPECT_EQ(JournalCount("VCoCreateInstance"), 0);
        EXPECT_FALSE(leader);
    }
    EXPECT_EQ(host::DocumentObjectCount(), 0u);
}

TEST_F(Leaders, CreateLeaderRefusesMissingPositions)
{
    const tagGPosition* none = nullptr;
    const LONG key = 0;
    ComHolder<IDispatch> leader;
    // Aligned raw storage for three doubles is passed as a position through a cast, so the test
    // needs just a pointer to tagGPosition. Both ends need a position even when no element is
    // attached, and the out pointer is required too; the three calls leave out one of these at a
    // time.
    alignas(double) unsigned char point[3 * sizeof(double)] = {};
    const auto* p = reinterpret_cast<const tagGPosition*>(point);
    EXPECT_EQ(CreateLeader(nullptr, nullptr, nullptr, nullptr, none, &key, nullptr, p, &key, leader.put()),
              E_INVALIDARG);
    EXPECT_EQ(CreateLeader(nullptr, nullptr, nullptr, nullptr, p, &key, nullptr, none, &key, leader.put()),
              E_INVALIDARG);
    EXPECT_EQ(CreateLeader(nullptr, nullptr, nullptr, nullptr, p, &key, nullptr, p, &key, nullptr), E_INVALIDARG);
    EXPECT_EQ(JournalCount("VCoCreateInstance"), 0);
}

TEST_F(Leaders, AFailedCreationIsReportedWithTheSourceAndLine)
{
    host::FailCall("VCoCreateInstance", 1, E_OUTOFMEMORY);
    IDispatch* sentinel = reinterpret_cast<IDispatch*>(static_cast<ULONG_PTR>(0x40));
    IDispatch* out = sentinel;
    EXPECT_EQ(leaders->Add(1, 2, 3, 4, 5, 6, &out), E_OUTOFMEMORY);
    // A failed Add leaves the caller's pointer as it was, unlike get_Document of the graphic
    // object, which sets it to null. A caller must set the variable to null itself before testing
    // it after a failure.
    EXPECT_EQ(out, sentinel);
    const auto reports = host::FatalReports();
    ASSERT_FALSE(reports.empty());
    // The report is compared as exact text: the source name, a line number and the result in
    // hexadecimal, where 8007000E is E_OUTOFMEMORY. The number 393 is part of the expected text,
    // so code that reports another one fails here.
    EXPECT_EQ(reports.back(), "HLEADERS:393 8007000E");
}

TEST_F(Leaders, TheCollectionsPlacementParentAndStyleReachTheNewLeader)
{
    IUnknown* placement = host::NewGroup("Sheet");
    ASSERT_EQ(leaders->put_PlacementParent(placement), S_OK);
    // A style of the document's style manager, made by a first leader's default.
    ComHolder<IDispatch> first;
    ASSERT_EQ(leaders->Add(0, 0, 0, 1, 1, 1, first.put()), S_OK);
    // The first leader is made before the collection has a style, so it carries the default one.
    // That style is then set on the collection, and the second leader must get the same object
    // without asking the style manager again.
    IUnknown* style = host::StyleOf(NativeOf(first.get()));
    ASSERT_NE(style, nullptr);
    ASSERT_EQ(leaders->put_Style(style), S_OK);
    host::ClearJournal();
    ComHolder<IDispatch> second;
    ASSERT_EQ(leaders->Add(0, 0, 0, 1, 1, 1, second.put()), S_OK);
    IUnknown* native = NativeOf(second.get());
    EXPECT_EQ(host::SerialOf(host::PlacementParentOf(native)), host::SerialOf(placement));
    EXPECT_EQ(host::StyleOf(native), style);
    EXPECT_EQ(JournalCount("IStyleManager::GetDefaultStyle"), 0) << "the collection's style is used";
    // The steps of the kind come after the style and before the announcement.
    const long apply = JournalIndex("IStyleApply::Apply");
    const long place = JournalIndex("SetPlacementParent");
    const long start = JournalIndex("IAnnotationGraphic::SetStart");
    const long end = JournalIndex("IAnnotationGraphic::SetEnd");
    const long added = JournalIndex("NotifyAdded");
    EXPECT_LT(apply, place);
    EXPECT_LT(place, start);
    EXPECT_LT(start, end);
    EXPECT_LT(end, added);
    // Null is not a way to remove a setting: both setters refuse it with E_POINTER. ClearStyle and
    // ClearPlacementParent do that job.
    EXPECT_EQ(leaders->put_Style(nullptr), E_POINTER);
    EXPECT_EQ(leaders->put_PlacementParent(nullptr), E_POINTER);
    EXPECT_EQ(leaders->ClearPlacementParent(), S_OK);
    EXPECT_EQ(leaders->ClearStyle(), S_OK);
}

TEST_F(Leaders, TheEndsOfALeaderAreAnnouncedWrittenAndCommitted)
{
    ComHolder<IDispatch> made;
    ASSERT_EQ(leaders->Add(0, 0, 0, 1, 1, 1, made.put()), S_OK);
    ComHolder<ILeaderAuto> leader;
    ASSERT_EQ(made->QueryInterface(IID_ILeaderAuto, leader.put_void()), S_OK);
    IUnknown* native = NativeOf(made.get());

    EXPECT_EQ(leader->AttachStart(nullptr, 1, 2, 3, 1), E_POINTER);
    // Any element reaches the leader: only the native object judges its kind.
    IDispatch* plain = PlainObject();
    host::ClearJournal();
    ASSERT_EQ(leader->AttachStart(plain, 7, 8, 9, 2), S_OK);
    ExpectEnd(host::EndOf(native, 0), true, plain, 2, 7, 8, 9);
    const long announce = JournalIndex("NotifyBeforeModify");
    const long attach = JournalIndex("IAnnotationAttach::AttachStart");
    const long commit = JournalIndex("CommitModifications");
    EXPECT_LT(announce, attach);
    EXPECT_LT(attach, commit);

    ASSERT_EQ(leader->AttachEnd(LineElement(), 4, 5, 6, -3), S_OK);
    EXPECT_EQ(host::EndOf(native, 1).keyPoint, -3);
    ASSERT_EQ(leader->SetStart(-1, -2, -3), S_OK);
    // Setting a free point also undoes the attachment made above: the element is gone and the key
    // is back to 0, not merely the position changed.
    ExpectEnd(host::EndOf(native, 0), false, nullptr, 0, -1, -2, -3);
    ASSERT_EQ(leader->SetEnd(10, 20, 30), S_OK);
    ExpectEnd(host::EndOf(native, 1), false, nullptr, 0, 10, 20, 30);

    // A failed write commits nothing.
    host::ClearJournal();
    // The failure comes at the write, after the announcement. The error is passed on and the
    // commit is skipped, so a commit in the journal stands for a write that succeeded.
    host::FailCall("IAnnotationGraphic::SetEnd", 1, E_ABORT);
    EXPECT_EQ(leader->SetEnd(1, 1, 1), E_ABORT);
    EXPECT_EQ(JournalCount("CommitModifications"), 0);
    host::ClearJournal();
    host::FailCall("NotifyBeforeModify", 1, E_ACCESSDENIED);
    EXPECT_EQ(leader->SetStart(1, 1, 1), E_ACCESSDENIED);
    EXPECT_EQ(JournalCount("IAnnotationGraphic::SetStart"), 0) << "nothing is written after a refused announcement";
}

TEST_F(Leaders, EveryCreatorStepCanFailAndLeavesNoLeaderBehind)
{
    IDispatch* element = LineElement();
    IDispatch* text = TextBox();
    // With a placement parent set and both ends attached, this form takes the longest route
    // through the creator, so the steps for placement and for each end are there to fail. The
    // element and the text are made once, outside the lambda, so a repeated run works on the same
    // arguments.
    ASSERT_EQ(leaders->put_PlacementParent(host::NewGroup("Views")), S_OK);
    ExpectEveryCreatorStepFailsCleanly(
        [&](IDispatch** out) { return leaders->AddAttachedToText(element, 1, 2, 3, 1, text, 4, 5, 6, 2, out); });
}

}  // namespace
