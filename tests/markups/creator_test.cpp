// The creator protocol, the document functions and the shared annotation utilities.
#include "markups_fixture.h"

namespace {

// The fixture adds no state of its own: each test starts from a fresh MarkupsTest, and counts such
// as one group member or one created style rely on that clean start.
class Creator : public MarkupsTest {};

TEST_F(Creator, CreateDimensionAddsItToTheDefaultGroupOfTheActiveDocument)
{
    ComHolder<IUnknown> native;
    ComHolder<IDispatch> wrapper;
    // The root group is passed in, yet the object is expected in the default group below, so the
    // argument does not decide the membership.
    ASSERT_EQ(CreateDimension(host::RootGroup(), native.put(), wrapper.put()), S_OK);
    EXPECT_TRUE(host::InDocument(native.get()));
    const auto members = host::GroupMembers(host::DefaultGroup());
    // The size is asserted, not just expected, because members[0] on an empty vector would be
    // undefined behaviour.
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0], native.get());
    EXPECT_TRUE(IsEqualGUID(*host::DispatchIdOf(native.get()), DIID_DimensionAuto));
    ComHolder<IAutoLink> link;
    ASSERT_EQ(wrapper->QueryInterface(IID_IAutoLink, link.put_void()), S_OK);
    CLSID cls{};
    link->GetClassID(&cls);
    EXPECT_TRUE(IsEqualCLSID(cls, CLSID_DimensionAuto));
    // The order of the steps.
    const long create = JournalIndex("VCoCreateInstance");
    const long wrap = JournalIndex("GetObjectWrapper");
    const long add = JournalIndex("IDocument::AddObject");
    const long parent = JournalIndex("SetObjectParent");
    // The strict comparisons also catch a missing later step: JournalIndex answers a negative
    // number for a name it does not find, which can not be greater than the index before it.
    EXPECT_LT(create, wrap);
    EXPECT_LT(wrap, add);
    EXPECT_LT(add, parent);
}

TEST_F(Creator, RefusesNullOutPointers)
{
    ComHolder<IUnknown> native;
    // One missing out pointer is enough to refuse the call, even though the other one is valid.
    // The document count and the journal show that the refusal comes before anything is created,
    // so there is nothing to undo.
    EXPECT_EQ(CreateDimension(nullptr, native.put(), nullptr), E_INVALIDARG);
    EXPECT_EQ(host::DocumentObjectCount(), 0u);
    CreatorKind kind = {&CLSID_Leader, &CLSID_LeaderAuto, &DIID_LeaderAuto, "HLEADERS", 393, nullptr, nullptr};
    EXPECT_EQ(RunCreator(kind, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(JournalCount("VCoCreateInstance"), 0);
}

TEST_F(Creator, FailedNativeCreationIsReported)
{
    // Only the first VCoCreateInstance is made to fail, which is the creation of the native
    // object, so the run ends before there is anything to wrap or store.
    host::FailCall("VCoCreateInstance", 1, E_OUTOFMEMORY);
    CreatorKind kind = {&CLSID_Leader, &CLSID_LeaderAuto, &DIID_LeaderAuto, "HLEADERS", 393, nullptr, nullptr};
    ComHolder<IDispatch> out;
    EXPECT_EQ(RunCreator(kind, nullptr, nullptr, nullptr, out.put()), E_OUTOFMEMORY);
    const auto reports = host::FatalReports();
    ASSERT_FALSE(reports.empty());
    // The report is built from the kind's name and number and the failing HRESULT in hexadecimal:
    // "HLEADERS", 393 and E_OUTOFMEMORY (0x8007000E) give "HLEADERS:393 8007000E". The last report
    // is compared, so earlier ones would not disturb the test.
    EXPECT_EQ(reports.back(), "HLEADERS:393 8007000E");
}

// The kind's own step of the test kind: the placement parent goes to the native object.
HRESULT PlaceLeader(IUnknown* native, IUnknown* placementParent, void*)
{
    // No placement parent is a valid case and counts as success; the object is then not even asked
    // for IAnnotationAttach.
    if (placementParent == nullptr)
        return S_OK;
    ComHolder<IAnnotationAttach> attach;
    HRESULT hr = native->QueryInterface(IID_IAnnotationAttach, attach.put_void());
    if (FAILED(hr))
        return hr;
    return attach->SetPlacementParent(placementParent);
}

TEST_F(Creator, RunCreatorTakesTheStepsInOrder)
{
    CreatorKind kind = {&CLSID_Leader, &CLSID_LeaderAuto, &DIID_LeaderAuto, "HLEADERS", 393, PlaceLeader, nullptr};
    IUnknown* placement = host::NewGroup("Views");
    ComHolder<IDispatch> out;
    ASSERT_EQ(RunCreator(kind, host::RootGroup(), nullptr, placement, out.put()), S_OK);
    ASSERT_TRUE(out);
    ComHolder<IUnknown> native;
    // RunCreator returns only the wrapper. Asking it for IUnknown yields the native object, which
    // is what the host's lookups below expect.
    ASSERT_EQ(out->QueryInterface(IID_IUnknown, native.put_void()), S_OK);
    EXPECT_TRUE(host::Announced(native.get()));
    EXPECT_EQ(host::PlacementParentOf(native.get()), placement);
    EXPECT_EQ(host::StyleName(host::StyleOf(native.get())), u"Normal") << "the default style was made";
    const char* order[] = {"VCoCreateInstance",  "GetObjectWrapper",   "IDocument::AddObject", "SetObjectParent",
                           "IStyleApply::Apply", "SetPlacementParent", "NotifyAdded",          "CommitModifications"};
    // The position of the last step found. Each search starts there, so a step that was journalled
    // only before its predecessor counts as missing.
    long at = 0;
    for (const char* step : order) {
        SCOPED_TRACE(step);
        const long found = JournalIndex(step, at);
        EXPECT_GE(found, at);
        // A missing step leaves the position where it was, so one gap is reported once and the
        // later steps are still checked against the last one found. Searching again from the same
        // index is harmless because the step names all differ.
        at = found < 0 ? at : found;
    }
}

// A native object that can not be placed (no IAnnotationAttach) fails the creation before the
// style is applied to it, and is taken out of the document again.
TEST_F(Creator, AnObjectThatCanNotBePlacedIsNotStyled)
{
    constexpr CLSID kUnplaceable = {0x0E1E0E1E, 4, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
    // The class answers for IID_IAnnotationGraphic but not for IID_IAnnotationAttach, which is the
    // one lack this test needs.
    host::RegisterNativeClass(kUnplaceable, "Unplaceable", {IID_IAnnotationGraphic}, 0);
    CreatorKind kind = {&kUnplaceable, &CLSID_LeaderAuto, &DIID_LeaderAuto, "HLEADERS", 393, PlaceLeader, nullptr};
    {
        // The default style exists before, so that only the styling of the object is in question.
        CreatorKind plain = {&CLSID_Leader, &CLSID_LeaderAuto, &DIID_LeaderAuto, "HLEADERS", 393, PlaceLeader, nullptr};
        ComHolder<IDispatch> first;
        ASSERT_EQ(RunCreator(plain, nullptr, nullptr, nullptr, first.put()), S_OK);
    }
    // The baseline is taken after the first creation and the journal is emptied, so the counts
    // below belong to the refused creation alone.
    const std::size_t objects = host::DocumentObjectCount();
    host::ClearJournal();
    IDispatch* out = nullptr;
    // No placement parent is given, yet the refusal is still expected: the missing interface is
    // enough, whether or not the caller wants the object placed.
    EXPECT_EQ(RunCreator(kind, host::RootGroup(), nullptr, nullptr, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // One AddObject together with an unchanged object count shows that the object did enter the
    // document and was removed again, rather than never being added.
    EXPECT_EQ(JournalCount("IDocument::AddObject"), 1);
    EXPECT_EQ(JournalCount("IStyleApply::Apply"), 0) << "the object is refused before it is styled";
    EXPECT_EQ(JournalCount("NotifyAdded"), 0);
    EXPECT_EQ(host::DocumentObjectCount(), objects) << "no orphan in the document";
}

// A failure at every journalled call of a creation: the caller gets it, nothing leaks and no
// native object stays behind in the document.
TEST_F(Creator, FailureAtEveryStepLeavesNothingBehind)
{
    CreatorKind kind = {&CLSID_Leader, &CLSID_LeaderAuto, &DIID_LeaderAuto, "HLEADERS", 393, PlaceLeader, nullptr};
    IUnknown* placement = host::NewGroup("Views");
    // A first creation makes the default style, so later ones walk the same steps.
    {
        ComHolder<IDispatch> first;
        ASSERT_EQ(RunCreator(kind, nullptr, nullptr, nullptr, first.put()), S_OK);
    }
    const std::size_t objects = host::DocumentObjectCount();
    const long liveHost = host::LiveHostObjects();
    const long liveObjects = GetObjectCount();
    const long liveBstrs = comapi::LiveBstrCount();
    // Round k fails the k-th journalled call. The loop has no fixed end: it stops at the first
    // round in which nothing fired. If a creation made 12 such calls, rounds 1 to 12 would fail
    // and round 13 would succeed and leave the loop.
    for (long k = 1;; ++k) {
        SCOPED_TRACE(k);
        host::ClearFailures();
        host::FailNthCall(k, E_ABORT);
        // A marker value that is never dereferenced. It differs from null, so the check below can
        // tell an untouched out pointer from one that was reset to null.
        IDispatch* out = reinterpret_cast<IDispatch*>(static_cast<ULONG_PTR>(0x77));
        const HRESULT hr = RunCreator(kind, host::RootGroup(), nullptr, placement, &out);
        // Whether the failure fired is read before the failures are cleared. Clearing comes before
        // the checks and the Release, so a failure still waiting can not strike in the test's own
        // calls.
        const bool fired = host::Fired() != 0;
        host::ClearFailures();
        if (!fired) {
            ASSERT_EQ(hr, S_OK);
            out->Release();
            // k is one more than the number of calls that were failed, so k above 8 means at least
            // eight different calls had their turn. It guards against a walk that ends early and
            // proves little.
            ASSERT_GT(k, 8) << "the walk met every step";
            break;
        }
        // Any failure code is accepted here; E_ABORT itself is not insisted on.
        EXPECT_TRUE(FAILED(hr));
        EXPECT_EQ(out, reinterpret_cast<IDispatch*>(static_cast<ULONG_PTR>(0x77))) << "out pointer untouched";
        EXPECT_EQ(host::DocumentObjectCount(), objects) << "no orphan in the document";
        // The baselines are never renewed between rounds, so a leak shows first at the k that
        // causes it and then again in each later round.
        EXPECT_EQ(host::LiveHostObjects(), liveHost) << host::LiveHostObjectReport();
        EXPECT_EQ(GetObjectCount(), liveObjects);
        EXPECT_EQ(comapi::LiveBstrCount(), liveBstrs);
    }
}

TEST_F(Creator, DefaultStyleIsMadeOnceAndFoundAfterwards)
{
    // NewNative hands the test a reference of its own, which is why the test ends with a plain
    // Release.
    IUnknown* native = host::NewNative(CLSID_Leader);
    host::AddMember(host::DefaultGroup(), native);
    ComHolder<IStyleData> first;
    ASSERT_EQ(GetDefaultStyle(native, first.put()), S_OK);
    EXPECT_EQ(JournalCount("IStyleManager::CreateStyle"), 1);
    ComHolder<IStyleData> second;
    ASSERT_EQ(GetDefaultStyle(native, second.put()), S_OK);
    EXPECT_EQ(JournalCount("IStyleManager::CreateStyle"), 1) << "found, not made again";
    // Serials are compared to show that both calls led to the same style object.
    EXPECT_EQ(host::SerialOf(first.get()), host::SerialOf(second.get()));
    EXPECT_EQ(GetDefaultStyle(nullptr, second.put()), E_POINTER);
    native->Release();
}

TEST_F(Creator, DefaultStyleRecoversFromAFailedFirstDefault)
{
    IUnknown* native = host::NewNative(CLSID_Leader);
    host::AddMember(host::DefaultGroup(), native);
    // "Normal" is made but can not be made the default: the call fails with that answer.
    host::FailCall("IStyleManager::SetDefaultStyle", 1, E_ACCESSDENIED);
    ComHolder<IStyleData> first;
    // Making the style and making it the default are two separate steps. Failing the second leaves
    // a style named "Normal" in the document that is not the default, the state the next call has
    // to cope with.
    EXPECT_EQ(GetDefaultStyle(native, first.put()), E_ACCESSDENIED);
    EXPECT_FALSE(first);
    // The next call takes that "Normal" rather than failing on a second one of the same name.
    ComHolder<IStyleData> second;
    ASSERT_EQ(GetDefaultStyle(native, second.put()), S_OK);
    ASSERT_TRUE(second);
    // The journal is not cleared in this test, so the count covers the failed call too: the single
    // CreateStyle is the one from the first attempt.
    EXPECT_EQ(JournalCount("IStyleManager::CreateStyle"), 1) << "one Normal, not two";
    EXPECT_EQ(host::StyleName(second.get()), u"Normal");
    ComHolder<IStyleData> third;
    ASSERT_EQ(GetDefaultStyle(native, third.put()), S_OK);
    EXPECT_EQ(host::SerialOf(third.get()), host::SerialOf(second.get())) << "it is the default now";
    EXPECT_EQ(JournalCount("IStyleManager::CreateStyle"), 1);
    native->Release();
}

TEST_F(Creator, DefaultStyleFailingManagerMakesNoStyle)
{
    IUnknown* native = host::NewNative(CLSID_Leader);
    host::AddMember(host::DefaultGroup(), native);
    host::FailCall("IStyleManager::GetDefaultStyle", 1, E_OUTOFMEMORY);
    ComHolder<IStyleData> style;
    // An error while asking for the default must not be taken for "there is no default". Otherwise
    // a passing failure would lead to a new style replacing the one the document already has.
    EXPECT_EQ(GetDefaultStyle(native, style.put()), E_OUTOFMEMORY);
    EXPECT_FALSE(style);
    EXPECT_EQ(JournalCount("IStyleManager::CreateStyle"), 0) << "the document's default is not replaced";
    EXPECT_EQ(JournalCount("IStyleManager::SetDefaultStyle"), 0);
    native->Release();
}

TEST_F(Creator, AddToDocumentOfAStoredObjectAddsNothing)
{
    IUnknown* native = host::NewNative(CLSID_Balloon);
    EXPECT_EQ(AddToDocument(nullptr, native, 0, nullptr, &DIID_BalloonAuto), S_OK);
    EXPECT_EQ(host::DocumentObjectCount(), 1u);
    // Without this the AddObject of the first call would be counted against the second one.
    host::ClearJournal();
    EXPECT_EQ(AddToDocument(nullptr, native, 0, nullptr, &DIID_BalloonAuto), S_OK);
    EXPECT_EQ(host::DocumentObjectCount(), 1u);
    EXPECT_EQ(JournalCount("IDocument::AddObject"), 0);
    // A null object is an error here, unlike in the announcement functions, which accept null.
    EXPECT_EQ(AddToDocument(nullptr, nullptr, 0, nullptr, nullptr), E_FAIL);
    native->Release();
}

TEST_F(Creator, AnnouncementsCommitOnlyWhenAsked)
{
    IUnknown* native = host::NewNative(CLSID_Balloon);
    EXPECT_EQ(AnnounceAdded(native, 0), S_OK);
    // The commit counts are running totals, as the journal is not cleared: they stay at 0 through
    // the first two announcements and reach 1 with the one that asks for a commit.
    EXPECT_EQ(JournalCount("CommitModifications"), 0);
    EXPECT_EQ(AnnounceModify(native, &IID_IAnnotationGraphic), S_OK);
    EXPECT_EQ(JournalCount("CommitModifications"), 0);
    EXPECT_EQ(AnnounceAdded(native, 1), S_OK);
    EXPECT_EQ(JournalCount("CommitModifications"), 1);
    // Announcing nothing is a success, so callers need no null check of their own.
    EXPECT_EQ(AnnounceAdded(nullptr, 1), S_OK);
    EXPECT_EQ(AnnounceDeleted(nullptr), S_OK);
    native->Release();
}

TEST_F(Creator, ElementKindIsTheFirstInterfaceOfTheTable)
{
    struct Case {
        std::vector<IID> answers;
        const IID* kind;
        const char* why;
    };
    const Case cases[] = {
        {{IID_SpatialLine, IID_PlanarLine}, &IID_PlanarLine, "planar line comes before spatial line"},
        {{IID_SpatialArc}, &IID_SpatialArc, "a spatial arc"},
        {{IID_IDimensionReference}, &IID_IDimensionReference, "the last kind of the table"},
        {{IID_ITextBoxData}, nullptr, "a text box is no element"},
    };
    const CLSID element = {0x0E1E0E1E, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The same class is registered anew in each round, so every object answers for just the
        // interfaces of its own case.
        host::RegisterNativeClass(element, "Element", c.answers, 0);
        IUnknown* object = host::NewNative(element);
        CLSID kind = CLSID_NULL;
        const HRESULT hr = GetElementKind(object, &kind);
        if (c.kind == nullptr) {
            EXPECT_EQ(hr, E_NOINTERFACE);
            EXPECT_TRUE(IsEqualGUID(kind, CLSID_NULL)) << "kind unchanged";
        } else {
            EXPECT_EQ(hr, S_OK);
            EXPECT_TRUE(IsEqualGUID(kind, *c.kind));
        }
        // The start value is deliberately not CLSID_NULL. On failure GetTextKind writes
        // CLSID_NULL, whereas GetElementKind leaves its out value alone, and only a different
        // start value can show that.
        CLSID text = IID_IUnknown;
        // The only case without an element kind is the text box, so the two functions must give
        // opposite answers for each object of the table.
        const bool isText = c.kind == nullptr;
        EXPECT_EQ(GetTextKind(object, &text), isText ? S_OK : E_NOINTERFACE);
        EXPECT_TRUE(IsEqualGUID(text, isText ? IID_ITextBoxData : CLSID_NULL));
        object->Release();
    }
}

TEST_F(Creator, InitDimensionDataSetsTheFlagsOfTheType)
{
    struct Case {
        LONG driving;
        LONG withValue;
        LONG type;
        // Expected values of the three flag words, kept at offsets 4 (A), 8 (C) and 64 (D) of the
        // record. For the driving case C goes from 0x0002 to 0x0001, as bit 0 is set and bit 1
        // cleared; for the initial value it goes from 0x0002 to 0x0006, as bit 2 is added and bit
        // 1 stays.
        uint16_t flagsA;
        uint32_t flagsC;
        uint32_t flagsD;
        const char* why;
    };
    // Records start with flags A = 0x0003, C = 0x0002, D = 0x0002.
    const Case cases[] = {
        {0, 0, 1, 0x0000, 0x0002, 0x0002, "type 1 clears bits 0 and 1 of A"},
        {0, 0, 2, 0x0001, 0x0002, 0x0002, "type 2 sets bit 0 and clears bit 1"},
        {0, 0, 5, 0x0002, 0x0002, 0x0002, "any other type clears bit 0 and sets bit 1"},
        {1, 0, 2, 0x0001, 0x0001, 0x0001, "driving sets bit 0 and clears bit 1 of C and D"},
        {0, 1, 2, 0x0001, 0x0006, 0x0002, "an initial value sets bit 2 of C"},
    };
    StyleRecord style = {};
    // The source of the initial value: a double at offset 472 of the style, which must arrive as a
    // float at offset 16 of the dimension record.
    records::PutDouble(style.bytes, 472, 2.5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        IUnknown* dimension = host::NewNative(CLSID_Dimension);
        std::vector<BYTE> bytes(sizeof(DimensionRecord), 0);
        // Bits that the cases clear are set beforehand; in a zeroed record a cleared bit would
        // look the same as one never touched.
        records::PutU16(bytes.data(), 4, 0x0003);
        records::PutU32(bytes.data(), 8, 0x0002);
        records::PutU32(bytes.data(), 64, 0x0002);
        bytes[40] = 0xAB;  // a byte the server does not own
        host::SetRecord(dimension, bytes);
        EXPECT_EQ(InitDimensionData(3, c.driving, c.withValue, c.type, &style, dimension), S_OK);
        const auto after = host::RecordOf(dimension);
        EXPECT_EQ(records::GetU16(after.data(), 4), c.flagsA);
        EXPECT_EQ(records::GetU32(after.data(), 8), c.flagsC);
        EXPECT_EQ(records::GetU32(after.data(), 64), c.flagsD);
        EXPECT_EQ(after[40], 0xAB) << "handed back as read";
        // The value at offset 16 is checked only when an initial value was asked for; the other
        // cases make no claim about it.
        if (c.withValue != 0) {
            EXPECT_FLOAT_EQ(records::GetFloat(after.data(), 16), 2.5f);
        }
        dimension->Release();
    }
    EXPECT_EQ(InitDimensionData(1, 0, 0, 1, &style, nullptr), E_POINTER);
}

}  // namespace
