// The style of an annotation: reads of its current style, copy on write through the style
// manager, and what is announced, applied and committed.
#include "markups_fixture.h"

#include "style_parameter_table.h"
#include "styles/styles.h"

namespace {

using namespace style_table;

// Two annotations share one style, and each has its own wrapper link and IObjectStyleAuto face.
// Every test starts with parameter 1 reading 2 through both faces, so a write that leaks through
// the shared style shows up at the other index.
class ObjectStyle : public MarkupsTest {
protected:
    void SetUp() override
    {
        MarkupsTest::SetUp();
        ComHolder<IStyleManager> manager;
        ASSERT_EQ(host::StyleManager()->QueryInterface(IID_IStyleManager, manager.put_void()), S_OK);
        const OLECHAR name[] = {'S', 'h', 'a', 'r', 'e', 'd', 0};
        ASSERT_EQ(manager->CreateStyle(&CLSID_Style, name, nullptr, shared_.put(), 1), S_OK);
        // All other fields stay zero; setting one byte is enough for the LONG getter to answer 2.
        std::vector<BYTE> bytes(sizeof(StyleRecord), 0);
        bytes[8] = 2;  // parameter 1
        host::SetRecord(shared_.get(), bytes);
        // Iterates by reference so that the new pointers land in the array; TearDown releases the
        // reference each one holds.
        for (IUnknown*& annotation : annotations_) {
            annotation = host::NewNative(CLSID_Leader);
            host::AddMember(host::DefaultGroup(), annotation);
            host::UseStyle(annotation, shared_.get());
        }
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(GetObjectWrapper(&CLSID_ObjectStyleAuto, annotations_[i], links_[i].put()), S_OK);
            ASSERT_EQ(links_[i]->QueryInterface(IID_IObjectStyleAuto, faces_[i].put_void()), S_OK);
        }
        // The setup itself makes host calls. Clearing here means the positions and counts a test
        // reads come from its own calls.
        host::ClearJournal();
    }
    void TearDown() override
    {
        // Everything held must be gone before the base TearDown, which expects no live host or
        // automation object. Faces go first, then their links, then the annotations, and the
        // shared style last.
        for (int i = 0; i < 2; ++i) {
            faces_[i].Reset();
            links_[i].Reset();
            annotations_[i]->Release();
        }
        shared_.Reset();
        MarkupsTest::TearDown();
    }
    LONG Parameter1(int i)
    {
        // Starts at -1 so that a getter answering S_OK without writing is noticed. EXPECT is used
        // because ASSERT can not return from a function with a value.
        LONG v = -1;
        EXPECT_EQ(faces_[i]->get_Parameter1(&v), S_OK);
        return v;
    }

    ComHolder<IUnknown> shared_;
    IUnknown* annotations_[2] = {};
    ComHolder<IUnknown> links_[2];
    ComHolder<IObjectStyleAuto> faces_[2];
};

TEST_F(ObjectStyle, APutChangesOnlyTheAnnotationItWasMadeThrough)
{
    const auto sharedBefore = host::RecordOf(shared_.get());
    ASSERT_EQ(faces_[0]->put_Parameter1(4), S_OK);
    EXPECT_EQ(Parameter1(0), 4) << "the same object reads the style its annotation now uses";
    EXPECT_EQ(Parameter1(1), 2) << "the other annotation keeps its values";
    EXPECT_EQ(host::RecordOf(shared_.get()), sharedBefore) << "the shared style is never written";
    // Serials tell whether two pointers mean the same style: annotation 0 has moved to another
    // one, while annotation 1 still uses the shared one.
    EXPECT_NE(host::SerialOf(host::StyleOf(annotations_[0])), host::SerialOf(shared_.get()));
    EXPECT_EQ(host::SerialOf(host::StyleOf(annotations_[1])), host::SerialOf(shared_.get()));

    const long resolve = JournalIndex("IStyleManager::ResolveCopy");
    const long announce = JournalIndex("NotifyBeforeModify");
    const long apply = JournalIndex("IStyleApply::Apply");
    const long commit = JournalIndex("CommitModifications");
    // JournalIndex answers -1 for a call that was not made. With resolve at 0 or more, the rising
    // chain below also proves that the announcement, the apply and the commit all took place.
    ASSERT_GE(resolve, 0);
    EXPECT_LT(resolve, announce) << "nothing is announced before the resolve";
    EXPECT_LT(announce, apply);
    EXPECT_LT(apply, commit);
}

TEST_F(ObjectStyle, AnUnchangedValueKeepsTheStyleAndStillCommits)
{
    // 2 is the value already in the record, so no other style is applied, yet the annotation is
    // still announced and committed once.
    ASSERT_EQ(faces_[0]->put_Parameter1(2), S_OK);
    EXPECT_EQ(host::SerialOf(host::StyleOf(annotations_[0])), host::SerialOf(shared_.get()));
    EXPECT_EQ(JournalCount("IStyleApply::Apply"), 0);
    EXPECT_EQ(JournalCount("NotifyBeforeModify"), 1);
    EXPECT_EQ(JournalCount("CommitModifications"), 1);
}

TEST_F(ObjectStyle, ARefusalAnnouncesAndCommitsNothing)
{
    struct Case {
        unsigned putSlot;
        LONG value;
        HRESULT expected;
        const char* why;
    };
    // Two kinds of refusal: a value the parameter does not accept gives E_FAIL, and a parameter
    // without a field gives E_NOTIMPL whatever the value.
    const Case cases[] = {
        {5, 6, E_FAIL, "parameter 1 outside its range"},
        {107, 3, E_FAIL, "parameter 68, not a listed value"},
        {167, 1, E_NOTIMPL, "parameter 82 has no field"},
        {177, 1, E_NOTIMPL, "parameter 87 has no field"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the zero counts below speak of this put alone.
        host::ClearJournal();
        EXPECT_EQ(CallPut<LONG>(faces_[0].get(), c.putSlot, c.value), c.expected) << c.why;
        EXPECT_EQ(JournalCount("NotifyBeforeModify"), 0) << c.why;
        EXPECT_EQ(JournalCount("CommitModifications"), 0) << c.why;
        // The refusal comes before a copy is resolved, so a bad value leaves no new style in use.
        EXPECT_EQ(JournalCount("IStyleManager::ResolveCopy"), 0) << c.why;
        EXPECT_EQ(host::SerialOf(host::StyleOf(annotations_[0])), host::SerialOf(shared_.get())) << c.why;
    }
    EXPECT_EQ(Parameter1(0), 2);
}

TEST_F(ObjectStyle, EveryGetSlotReadsTheCurrentStyle)
{
    std::vector<BYTE> bytes(sizeof(StyleRecord), 0);
    // Gives each long or byte parameter its own number as its value, so parameter 1 reads 1 and
    // parameter 2 would read 2. A slot wired to a neighbour's field then answers the wrong number.
    // Only one byte is written, so the numbers must fit in it.
    for (const Parameter& p : kParameters)
        if (p.kind == kLong || p.kind == kByte)
            bytes[p.offset] = static_cast<BYTE>(p.number);
    // The faces were made before this record was set; reading the new values through them shows
    // that a get goes to the style's present data.
    host::SetRecord(shared_.get(), bytes);
    for (const Parameter& p : kParameters) {
        if (p.kind != kLong && p.kind != kByte)
            continue;
        LONG v = -1;
        ASSERT_EQ(CallGet(faces_[1].get(), p.getSlot, &v), S_OK) << p.number;
        EXPECT_EQ(v, p.number) << "slot " << p.getSlot;
    }
    LONG v = 0;
    EXPECT_EQ(CallGet(faces_[1].get(), 168, &v), E_NOTIMPL) << "parameter 82";
    EXPECT_EQ(faces_[1]->get_Parameter1(nullptr), E_FAIL) << "a null out pointer";
}

TEST_F(ObjectStyle, TheSlotsWithoutMembersAndTheHiddenDispatch)
{
    void* out = nullptr;
    EXPECT_EQ(faces_[0]->Unused3(&out), E_NOTIMPL);
    EXPECT_EQ(faces_[0]->Unused4(&out), E_NOTIMPL);
    EXPECT_EQ(CallPut<LONG>(faces_[0].get(), 179, 0), E_NOTIMPL);
    // The wrapper is asked directly, because a query through a face may be answered by the
    // annotation it belongs to.
    IUnknown* inner = host::WrapperOf(annotations_[0], CLSID_ObjectStyleAuto);
    ASSERT_NE(inner, nullptr);
    ComHolder<IDispatch> dispatch;
    EXPECT_EQ(inner->QueryInterface(IID_IDispatch, dispatch.put_void()), E_NOINTERFACE);
}

TEST_F(ObjectStyle, AnAnnotationWithoutAStyleIsUnexpected)
{
    // Takes the style away from annotation 0 only. Both directions answer E_UNEXPECTED, and the
    // put stops before it tries to copy a style that is not there.
    host::UseStyle(annotations_[0], nullptr);
    LONG v = 0;
    EXPECT_EQ(faces_[0]->get_Parameter1(&v), E_UNEXPECTED);
    EXPECT_EQ(faces_[0]->put_Parameter1(3), E_UNEXPECTED);
    EXPECT_EQ(JournalCount("IStyleManager::CopyStyle"), 0);
}

// Where a put fails: the failing host call's answer, and whether anything was announced or
// committed.
struct FailureCase {
    // The name given to FailCall, so it must match the host's own name for the call.
    const char* call;
    // True from NotifyBeforeModify onwards, that call included: a failing call is journalled too.
    bool announced;
    const char* why;
};
// Listed in the order a put makes the calls: read the current style, copy it, read and write the
// copy's record, resolve, announce, apply. A new step belongs at its place in this order, with the
// flag to match.
const FailureCase kFailureCases[] = {
    {"IStyledObject::GetCurrentStyle", false, "the current style can not be read"},
    {"IStyleManager::CopyStyle", false, "no copy"},
    {"IStyleData::GetData", false, "the copy's record can not be read"},
    {"IStyleData::SetData", false, "the copy does not take the record"},
    {"IStyleManager::ResolveCopy", false, "the resolve fails"},
    {"NotifyBeforeModify", true, "the announcement fails"},
    {"IStyleApply::Apply", true, "the resolved style can not be applied"},
};

TEST_F(ObjectStyle, AResolvedStyleThatCanNotBeAppliedAnnouncesNothing)
{
    // Styles of a class that keeps data but can not be applied: the copy, and the style it
    // resolves to, are of that class too.
    static const CLSID kPlainStyleClass = {
        0x6f1d2c40, 0x3b7a, 0x4e21, {0x9a, 0x55, 0x21, 0x7c, 0x40, 0x18, 0x6b, 0x02}};
    // The interface list leaves out IStyleApply, while the record keeps the full size so that
    // reads and writes of parameters still work.
    host::RegisterNativeClass(kPlainStyleClass, "PlainStyle", {IID_IStyleData, IID_IRelations}, sizeof(StyleRecord));
    ComHolder<IStyleManager> manager;
    ASSERT_EQ(host::StyleManager()->QueryInterface(IID_IStyleManager, manager.put_void()), S_OK);
    const OLECHAR name[] = {'P', 'l', 'a', 'i', 'n', 0};
    ComHolder<IUnknown> plain;
    ASSERT_EQ(manager->CreateStyle(&kPlainStyleClass, name, nullptr, plain.put(), 1), S_OK);
    std::vector<BYTE> bytes(sizeof(StyleRecord), 0);
    bytes[8] = 2;  // parameter 1
    host::SetRecord(plain.get(), bytes);
    host::UseStyle(annotations_[0], plain.get());
    host::ClearJournal();
    // 5 differs from the stored 2, so the put needs to apply a new style. The missing interface
    // must be found before the announcement, or the annotation would be announced and never
    // committed.
    EXPECT_EQ(faces_[0]->put_Parameter1(5), E_NOINTERFACE);
    EXPECT_EQ(JournalCount("NotifyBeforeModify"), 0) << "nothing announced that is not committed";
    EXPECT_EQ(JournalCount("CommitModifications"), 0);
    EXPECT_EQ(host::SerialOf(host::StyleOf(annotations_[0])), host::SerialOf(plain.get())) << "the style is kept";
    EXPECT_EQ(Parameter1(0), 2);
}

TEST_F(ObjectStyle, AFailingStepIsTheResultAndCommitsNothing)
{
    for (const FailureCase& c : kFailureCases) {
        host::ClearJournal();
        host::ClearFailures();
        // Only the first call of that name fails, and its code must come back unchanged as the
        // result of the put.
        host::FailCall(c.call, 1, E_ACCESSDENIED);
        EXPECT_EQ(faces_[0]->put_Parameter1(5), E_ACCESSDENIED) << c.why;
        // Proves that the put really reached the failing call; without this a misspelt name would
        // not be told apart from a wrong result.
        EXPECT_EQ(host::Fired(), 1) << c.why;
        EXPECT_EQ(JournalCount("NotifyBeforeModify") > 0, c.announced) << c.why;
        EXPECT_EQ(JournalCount("CommitModifications"), 0) << c.why;
        EXPECT_EQ(host::SerialOf(host::StyleOf(annotations_[0])), host::SerialOf(shared_.get())) << c.why;
    }
    host::ClearFailures();
    // After seven failed puts of 5 the annotation still reads its first value.
    EXPECT_EQ(Parameter1(0), 2);
}

}  // namespace
