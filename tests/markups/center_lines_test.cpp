// Center lines and center marks: the Add forms put each end where it belongs (the element always
// first in the arguments), the creation reports, the ends of an existing center line, and the
// reference line of the center marks.
#include "annotation_kinds_fixture.h"

#include "HCLINES/center_lines.h"
#include "HCMARKS/center_marks.h"

namespace {

// Each test works on a center line collection owned by the host's default group. The tests of
// single lines obtain their line from this collection too.
class CenterLines : public AnnotationKindTest {
protected:
    void SetUp() override
    {
        AnnotationKindTest::SetUp();
        ASSERT_EQ(MakeCollection(CLSID_CenterLinesAuto, IID_ICenterLinesAuto, host::DefaultGroup(), lines), S_OK);
    }
    void TearDown() override
    {
        // Members of a fixture are destroyed after TearDown has run, so the collection is released
        // here by hand; otherwise its reference would outlast the base class's teardown.
        lines.Reset();
        AnnotationKindTest::TearDown();
    }
    ComHolder<ICenterLinesAuto> lines;
};

// Runs the four Add forms through one table, then compares both ends of the native line with the
// row: attached or free, the element, its key and the point.
TEST_F(CenterLines, EachAddFormPlacesBothEnds)
{
    IUnknown* first = LineElement();
    IUnknown* second = Make(kArcElementClass);
    struct Case {
        // Picks the call in the switch below; the other fields describe the expected ends and are
        // not passed to it.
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
    // The point and key that follow the element belong to the element's end. Row 2 passes (first,
    // 1, 2, 3, 4, 5, 6, 7) to AddAttachedEnd, so the end gets point 1, 2, 3 with key 4, and the
    // free start gets 5, 6, 7. Six different coordinates make swapped ends visible.
    const Case cases[] = {
        {0, false, nullptr, 0, {1, 2, 3}, false, nullptr, 0, {5, 6, 7}, "Add: both ends free"},
        {1, true, first, 4, {1, 2, 3}, false, nullptr, 0, {5, 6, 7}, "AddAttachedStart"},
        {2, false, nullptr, 0, {5, 6, 7}, true, first, 4, {1, 2, 3}, "AddAttachedEnd: the element's point is the end"},
        {3, true, first, 4, {1, 2, 3}, true, second, -2, {5, 6, 7}, "AddAttachedBoth"},
    };
    LONG made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ComHolder<IDispatch> line;
        // Begins as a failure, so that a row whose switch branch assigned nothing could not pass
        // the S_OK test.
        HRESULT hr = E_FAIL;
        switch (c.form) {
        case 0:
            hr = lines->Add(1, 2, 3, 5, 6, 7, line.put());
            break;
        case 1:
            hr = lines->AddAttachedStart(first, 1, 2, 3, 4, 5, 6, 7, line.put());
            break;
        case 2:
            hr = lines->AddAttachedEnd(first, 1, 2, 3, 4, 5, 6, 7, line.put());
            break;
        default:
            // Each element is followed by its own point and key. The keys 4 and -2 differ, so an
            // exchange of the two would show, and the negative one must arrive with its sign.
            hr = lines->AddAttachedBoth(first, 1, 2, 3, 4, second, 5, 6, 7, -2, line.put());
            break;
        }
        ASSERT_EQ(hr, S_OK);
        ++made;
        IUnknown* native = NativeOf(line.get());
        // End 0 of the native object is the start and end 1 is the end; the tests of this file use
        // the same numbering throughout.
        ExpectEnd(host::EndOf(native, 0), c.startAttached, c.startElement, c.startKey, c.start[0], c.start[1],
                  c.start[2]);
        ExpectEnd(host::EndOf(native, 1), c.endAttached, c.endElement, c.endKey, c.end[0], c.end[1], c.end[2]);
        EXPECT_TRUE(host::Announced(native));
        EXPECT_TRUE(IsEqualGUID(*host::DispatchIdOf(native), DIID_CenterLineAuto));
    }
    LONG count = -1;
    // Tested with SUCCEEDED because Count may answer S_FALSE, the last result of the member
    // enumeration, which is still a success.
    EXPECT_TRUE(SUCCEEDED(lines->get_Count(&count)));
    // Four rows ran, so the collection must list four lines: each Add also made its line a member
    // of the group.
    EXPECT_EQ(count, made);
}

// Arguments are tested before the native object is created. Each row must return its error, make
// no creation call and leave the out pointer empty.
TEST_F(CenterLines, RefusedArgumentsCreateNothing)
{
    IUnknown* line = LineElement();
    IUnknown* plain = PlainObject();
    struct Case {
        int form;
        IUnknown* first;
        IUnknown* second;
        bool nullOut;
        HRESULT hr;
        const char* why;
    };
    // A null element or out pointer gives E_INVALIDARG, an object that is no geometry gives
    // E_NOINTERFACE. Where a row has a null out pointer, its element, if the form takes one, is a
    // good one, so the pointer alone causes the refusal.
    const Case cases[] = {
        {0, nullptr, nullptr, true, E_INVALIDARG, "Add without an out pointer"},
        {1, nullptr, nullptr, false, E_INVALIDARG, "AddAttachedStart without an element"},
        {1, plain, nullptr, false, E_NOINTERFACE, "AddAttachedStart with no geometry element"},
        {2, line, nullptr, true, E_INVALIDARG, "AddAttachedEnd without an out pointer"},
        {2, plain, nullptr, false, E_NOINTERFACE, "AddAttachedEnd with no geometry element"},
        {3, line, nullptr, false, E_INVALIDARG, "AddAttachedBoth without a second element"},
        {3, line, plain, false, E_NOINTERFACE, "AddAttachedBoth: the second is no geometry element"},
        {3, plain, plain, false, E_NOINTERFACE, "AddAttachedBoth: the first fails before the second is asked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        host::ClearJournal();
        ComHolder<IDispatch> made;
        IDispatch** out = c.nullOut ? nullptr : made.put();
        // Begins as a success, the opposite of what the rows expect, so a branch that assigned
        // nothing would be noticed.
        HRESULT hr = S_OK;
        switch (c.form) {
        case 0:
            hr = lines->Add(1, 2, 3, 4, 5, 6, out);
            break;
        case 1:
            hr = lines->AddAttachedStart(c.first, 1, 2, 3, 0, 4, 5, 6, out);
            break;
        case 2:
            hr = lines->AddAttachedEnd(c.first, 1, 2, 3, 0, 4, 5, 6, out);
            break;
        default:
            hr = lines->AddAttachedBoth(c.first, 1, 2, 3, 0, c.second, 4, 5, 6, 0, out);
            break;
        }
        EXPECT_EQ(hr, c.hr);
        EXPECT_EQ(JournalCount("VCoCreateInstance"), 0);
        EXPECT_FALSE(made);
    }
    // Checked once after the loop: none of the eight refusals put an object into the document. The
    // two elements made at the top do not count as document objects.
    EXPECT_EQ(host::DocumentObjectCount(), 0u);
}

TEST_F(CenterLines, AFailedCreationIsReportedWithTheSourceAndLine)
{
    // The first creation call from here on fails. The caller must get that same error back, and a
    // report must be left as well.
    host::FailCall("VCoCreateInstance", 1, E_OUTOFMEMORY);
    ComHolder<IDispatch> line;
    EXPECT_EQ(lines->Add(1, 2, 3, 4, 5, 6, line.put()), E_OUTOFMEMORY);
    const auto reports = host::FatalReports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), "HCLINES:393 8007000E");
    const tagGPosition* none = nullptr;
    // Called directly, without the collection in front, the creator tests its arguments itself and
    // answers E_INVALIDARG although the out pointer is good.
    EXPECT_EQ(CreateCenterLine(nullptr, nullptr, nullptr, nullptr, none, nullptr, nullptr, none, nullptr, line.put()),
              E_INVALIDARG);
}

// One line goes through a chain of changes, so the steps build on each other: a later expectation
// depends on the state the earlier calls left.
TEST_F(CenterLines, TheEndsOfACenterLineAreWrittenAndRead)
{
    ComHolder<IDispatch> made;
    ASSERT_EQ(lines->Add(0, 0, 0, 1, 1, 1, made.put()), S_OK);
    ComHolder<ICenterLineAuto> line;
    ASSERT_EQ(made->QueryInterface(IID_ICenterLineAuto, line.put_void()), S_OK);
    IUnknown* native = NativeOf(made.get());

    // On an existing line a null element is E_POINTER; the collection's Add forms answer
    // E_INVALIDARG for the same mistake.
    EXPECT_EQ(line->AttachStart(nullptr, 1, 2, 3, 0), E_POINTER);
    EXPECT_EQ(line->AttachEnd(nullptr, 1, 2, 3, 0), E_POINTER);
    // Any element reaches the center line: the wrapper tests no kind.
    IUnknown* plain = PlainObject();
    // The last argument is the key: 3 here and -1 for the end below must come back from the native
    // object unchanged.
    ASSERT_EQ(line->AttachStart(plain, 7, 8, 9, 3), S_OK);
    ExpectEnd(host::EndOf(native, 0), true, plain, 3, 7, 8, 9);
    // The order test below takes positions from the journal, and the AttachStart above has left
    // its own announcement and commit there.
    host::ClearJournal();
    ASSERT_EQ(line->AttachEnd(plain, 4, 5, 6, -1), S_OK);
    ExpectEnd(host::EndOf(native, 1), true, plain, -1, 4, 5, 6);
    // Together the two comparisons require announce, attach, commit, in this order.
    EXPECT_LT(JournalIndex("NotifyBeforeModify"), JournalIndex("IAnnotationAttach::AttachEnd"));
    EXPECT_LT(JournalIndex("IAnnotationAttach::AttachEnd"), JournalIndex("CommitModifications"));

    ASSERT_EQ(line->SetEnd(10, 20, 30), S_OK);
    // Placing an attached end frees it: the element is gone, the key is back to 0 and only the new
    // point remains.
    ExpectEnd(host::EndOf(native, 1), false, nullptr, 0, 10, 20, 30);
    // The point is changed behind the wrapper's back. GetEnd has to read the native object, since
    // a remembered value would still be 10, 20, 30.
    host::SetEnd(native, 1, -4, -5, -6);
    DOUBLE x = 0, y = 0, z = 0;
    host::ClearJournal();
    ASSERT_EQ(line->GetEnd(&x, &y, &z), S_OK);
    EXPECT_EQ(x, -4);
    EXPECT_EQ(y, -5);
    EXPECT_EQ(z, -6);
    EXPECT_EQ(JournalCount("NotifyBeforeModify"), 0) << "a read announces nothing";
    ASSERT_EQ(line->SetStart(1, 2, 3), S_OK);
    ASSERT_EQ(line->GetStart(&x, &y, &z), S_OK);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(z, 3);
    host::FailCall("IAnnotationGraphic::GetEnd", 1, E_ABORT);
    // A failed read must leave the caller's variables alone, so they are set to 99, a value that
    // no end in this test has.
    x = y = z = 99;
    EXPECT_EQ(line->GetEnd(&x, &y, &z), E_ABORT);
    EXPECT_EQ(x, 99);
    EXPECT_EQ(y, 99);
    EXPECT_EQ(z, 99);
    EXPECT_EQ(line->GetEnd(nullptr, &y, &z), E_POINTER);
    ComHolder<IDispatch> style;
    EXPECT_EQ(line->get_Style(nullptr), E_POINTER);
}

TEST_F(CenterLines, EveryCreatorStepCanFailAndLeavesNoLineBehind)
{
    IUnknown* first = LineElement();
    IUnknown* second = LineElement();
    // With a placement parent and two attached elements the creator has more steps to go through,
    // so more places are tried at which it can fail.
    ASSERT_EQ(lines->put_PlacementParent(host::NewGroup("Views")), S_OK);
    // The elements are made outside the lambda, so that a run of it contains the Add call and
    // nothing else that could meet the planned failure.
    ExpectEveryCreatorStepFailsCleanly(
        [&](IDispatch** out) { return lines->AddAttachedBoth(first, 1, 2, 3, 1, second, 4, 5, 6, 2, out); });
}

// Same arrangement as for the center lines, but the collection also keeps a reference element,
// which it gives to the marks it creates afterwards.
class CenterMarks : public AnnotationKindTest {
protected:
    void SetUp() override
    {
        AnnotationKindTest::SetUp();
        ASSERT_EQ(MakeCollection(CLSID_CenterMarksAuto, IID_ICenterMarksAuto, host::DefaultGroup(), marks), S_OK);
    }
    void TearDown() override
    {
        // Released before the base teardown for the same reason as the center lines: the member
        // itself would live on until the fixture is destroyed.
        marks.Reset();
        AnnotationKindTest::TearDown();
    }
    ComHolder<ICenterMarksAuto> marks;
};

TEST_F(CenterMarks, AReferenceMustBeALine)
{
    ComHolder<IDispatch> out;
    // An address that is never dereferenced. It shows that the getter writes null even though it
    // has nothing to hand out.
    IDispatch* sentinel = reinterpret_cast<IDispatch*>(static_cast<ULONG_PTR>(0x40));
    IDispatch* reference = sentinel;
    // No reference is S_FALSE, a success code: a caller that tests for failure alone has to look
    // at the pointer too.
    EXPECT_EQ(marks->get_Reference(&reference), S_FALSE);
    EXPECT_EQ(reference, nullptr);
    IUnknown* line = LineElement();
    ASSERT_EQ(marks->put_Reference(line), S_OK);
    // An object of the wrong kind is E_INVALIDARG and a null is E_POINTER. None of the three
    // refusals may replace the line set before them.
    EXPECT_EQ(marks->put_Reference(Make(kArcElementClass)), E_INVALIDARG) << "an arc is no reference";
    EXPECT_EQ(marks->put_Reference(PlainObject()), E_INVALIDARG);
    EXPECT_EQ(marks->put_Reference(nullptr), E_POINTER);
    // The line is kept through the refusals.
    ComHolder<IDispatch> mark;
    ASSERT_EQ(marks->Add(1, 2, 3, mark.put()), S_OK);
    IUnknown* native = NativeOf(mark.get());
    // Serials are compared because one COM object may be reached through different interface
    // pointers, so unequal pointers would prove nothing.
    EXPECT_EQ(host::SerialOf(host::ReferenceElementOf(native)), host::SerialOf(line));
    ExpectEnd(host::EndOf(native, 0), false, nullptr, 0, 1, 2, 3);
    // A spatial line will do too.
    IUnknown* spatial = Make(kSpatialLineClass);
    ASSERT_EQ(marks->put_Reference(spatial), S_OK);
    // The attached element and the reference are two different objects here, so a creator that
    // confused the two roles would fail one of the checks below.
    ASSERT_EQ(marks->AddAttached(line, 4, 5, 6, 2, mark.put()), S_OK);
    native = NativeOf(mark.get());
    EXPECT_EQ(host::SerialOf(host::ReferenceElementOf(native)), host::SerialOf(spatial));
    ExpectEnd(host::EndOf(native, 0), true, line, 2, 4, 5, 6);
    // Cleared: a new mark hears of no reference.
    ASSERT_EQ(marks->ClearReference(), S_OK);
    // Both marks made above were given a reference; their calls must be out of the journal before
    // the count of zero means anything.
    host::ClearJournal();
    ASSERT_EQ(marks->Add(1, 1, 1, mark.put()), S_OK);
    EXPECT_EQ(JournalCount("IAnnotationAttach::SetReferenceElement"), 0);
    EXPECT_EQ(marks->get_Reference(&reference), S_FALSE);
}

TEST_F(CenterMarks, TheCreatorsStepsComeInOrder)
{
    IUnknown* placement = host::NewGroup("Sheet");
    ASSERT_EQ(marks->put_PlacementParent(placement), S_OK);
    // The parent and the reference are set so that the creator takes its optional steps as well;
    // without a reference, for instance, SetReferenceElement is not called at all.
    ASSERT_EQ(marks->put_Reference(LineElement()), S_OK);
    IUnknown* line = LineElement();
    host::ClearJournal();
    ComHolder<IDispatch> mark;
    ASSERT_EQ(marks->AddAttached(line, 1, 2, 3, 5, mark.put()), S_OK);
    // The expected order. Other calls may stand between these steps; the loop below tests no more
    // than that each is found at or after the one before it.
    const char* order[] = {"VCoCreateInstance",
                           "IDocument::AddObject",
                           "IStyleApply::Apply",
                           "SetPlacementParent",
                           "IAnnotationAttach::SetReferenceElement",
                           "IAnnotationAttach::AttachStart",
                           "NotifyAdded",
                           "CommitModifications"};
    long at = 0;
    for (const char* step : order) {
        SCOPED_TRACE(step);
        // The search starts at the previous step's position. If Apply stood at 5,
        // SetPlacementParent is looked for from 5 on, and one that ran only at 3 is not found: the
        // result is negative and the test fails.
        const long found = JournalIndex(step, at);
        EXPECT_GE(found, at);
        // A step that was not found leaves the position where it was, so the remaining steps are
        // still tested against a valid start.
        at = found < 0 ? at : found;
    }
}

TEST_F(CenterMarks, RefusalsAndTheCreationReport)
{
    ComHolder<IDispatch> mark;
    EXPECT_EQ(marks->Add(1, 2, 3, nullptr), E_INVALIDARG);
    EXPECT_EQ(marks->AddAttached(nullptr, 1, 2, 3, 0, mark.put()), E_INVALIDARG);
    EXPECT_EQ(marks->AddAttached(PlainObject(), 1, 2, 3, 0, mark.put()), E_NOINTERFACE);
    // The three refusals left nothing in the document. This stands before the planned failure, so
    // it speaks for the refusals alone.
    EXPECT_EQ(host::DocumentObjectCount(), 0u);
    host::FailCall("VCoCreateInstance", 1, E_OUTOFMEMORY);
    EXPECT_EQ(marks->Add(1, 2, 3, mark.put()), E_OUTOFMEMORY);
    const auto reports = host::FatalReports();
    ASSERT_FALSE(reports.empty());
    // The same kind of report as for the center lines, under this creator's own source name.
    EXPECT_EQ(reports.back(), "HCMARKS:287 8007000E");
}

TEST_F(CenterMarks, TheMarksPositionIsWrittenAndRead)
{
    ComHolder<IDispatch> made;
    ASSERT_EQ(marks->Add(0, 0, 0, made.put()), S_OK);
    ComHolder<ICenterMarkAuto> mark;
    ASSERT_EQ(made->QueryInterface(IID_ICenterMarkAuto, mark.put_void()), S_OK);
    IUnknown* plain = PlainObject();
    EXPECT_EQ(mark->AttachStart(nullptr, 1, 2, 3, 0), E_POINTER);
    ASSERT_EQ(mark->AttachStart(plain, 1, 2, 3, 6), S_OK) << "any element reaches the native mark";
    ExpectEnd(host::EndOf(NativeOf(made.get()), 0), true, plain, 6, 1, 2, 3);
    // The mark is attached at 1, 2, 3 at this point, so reading back 4, 5, 6 shows that the
    // placement took effect over the attachment.
    ASSERT_EQ(mark->SetStart(4, 5, 6), S_OK);
    DOUBLE x = 0, y = 0, z = 0;
    ASSERT_EQ(mark->GetStart(&x, &y, &z), S_OK);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(z, 6);
}

TEST_F(CenterMarks, EveryCreatorStepCanFailAndLeavesNoMarkBehind)
{
    IUnknown* line = LineElement();
    ASSERT_EQ(marks->put_PlacementParent(host::NewGroup("Views")), S_OK);
    // Parent, reference and attached element together lead the creator through the whole sequence
    // listed in TheCreatorsStepsComeInOrder, so each of those steps can be made to fail.
    ASSERT_EQ(marks->put_Reference(LineElement()), S_OK);
    ExpectEveryCreatorStepFailsCleanly([&](IDispatch** out) { return marks->AddAttached(line, 1, 2, 3, 5, out); });
}

}  // namespace
