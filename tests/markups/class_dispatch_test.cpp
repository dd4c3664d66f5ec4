// Class-object dispatch: the three tables, the factory, the counters and the module entry.
#include "markups_fixture.h"

namespace {

// One row for each class id the module serves; the text names the row in a failure message.
struct ClassCase {
    const CLSID* cls;
    // True where the registry gives the class one of its two collection layouts. The collection of
    // collections is false here, since its layout is neither of them.
    bool collection;
    const char* why;
};

// Kept by hand beside the class registry and compared with it in both directions: a registered
// class missing here fails the lookup, and one listed here but not registered fails the row count.
// A new class needs a row in both.
const ClassCase kServedClasses[] = {
    {&CLSID_DimensionAuto, false, "first table, first row"},
    {&CLSID_DimensionsAuto, true, "collection of dimensions"},
    {&CLSID_StyleAuto, false, "style item"},
    {&CLSID_StylesAuto, true, "styles: owner set later"},
    {&CLSID_GraphicAuto, false, "graphic: dispatch never handed out"},
    {&CLSID_ObjectStyleAuto, false, "object style: dispatch never handed out"},
    {&CLSID_LeaderAuto, false, "leader"},
    {&CLSID_PolylineAuto, false, "polyline"},
    {&CLSID_LeadersAuto, true, "leaders"},
    {&CLSID_DatumFrameAuto, false, "datum frame"},
    {&CLSID_DatumFramesAuto, true, "datum frames"},
    {&CLSID_DatumTargetAuto, false, "datum target"},
    {&CLSID_DatumTargetsAuto, true, "datum targets"},
    {&CLSID_FeatureControlFrameAuto, false, "feature control frame"},
    {&CLSID_FeatureControlFramesAuto, true, "feature control frames"},
    {&CLSID_SurfaceFinishAuto, false, "surface finish"},
    {&CLSID_SurfaceFinishesAuto, true, "surface finishes"},
    {&CLSID_WeldSymbolAuto, false, "weld symbol"},
    {&CLSID_WeldSymbolsAuto, true, "weld symbols"},
    {&CLSID_BalloonAuto, false, "balloon"},
    {&CLSID_BalloonsAuto, true, "balloons"},
    {&CLSID_CenterLineAuto, false, "center line"},
    {&CLSID_CenterLinesAuto, true, "center lines: dispatch built for the class id"},
    {&CLSID_CenterMarkAuto, false, "center mark"},
    {&CLSID_CenterMarksAuto, true, "center marks"},
    {&CLSID_AnnotationCollectionsAuto, false, "collection of collections: no inner dispatch"},
    {&CLSID_ForwardingAuto, false, "third table, reached through the second"},
    {&CLSID_TextBoxAuto, false, "second table: text box"},
    {&CLSID_TextBoxesAuto, true, "second table: text boxes, owner set later"},
    {&CLSID_RichText, false, "second table: rich text"},
    {&CLSID_TextBoxesProviderAuto, false, "second table: provider, dispatch never handed out"},
};

class ClassDispatch : public MarkupsTest {};

// Takes each class through its life: factory, object, own class id, release. The counters are read
// in between, so they must return to zero before the next row starts.
TEST_F(ClassDispatch, EveryServedClassGivesAFactoryWhoseObjectReportsItsOwnClassId)
{
    for (const auto& c : kServedClasses) {
        SCOPED_TRACE(c.why);
        ComHolder<IClassFactory> factory;
        ASSERT_EQ(DllGetClassObject(*c.cls, IID_IClassFactory, factory.put_void()), S_OK);
        ASSERT_TRUE(factory);
        ComHolder<IUnknown> object;
        // A null outer object is enough to create each class and ask for its id; no native object
        // or owner is needed for that.
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, object.put_void()), S_OK);
        // Exactly one, although the factory is alive too: factories are not counted as objects.
        EXPECT_EQ(GetObjectCount(), 1);
        EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
        ComHolder<IAutoLink> link;
        ASSERT_EQ(object->QueryInterface(IID_IAutoLink, link.put_void()), S_OK);
        // Starts as the null id, so a GetClassID that succeeded without writing would not pass the
        // comparison.
        CLSID reported = {};
        EXPECT_EQ(link->GetClassID(&reported), S_OK);
        EXPECT_TRUE(IsEqualCLSID(reported, *c.cls));
        // Both references must go before the count can drop to zero; the factory is still held at
        // that moment.
        link.Reset();
        object.Reset();
        EXPECT_EQ(GetObjectCount(), 0);
        // A factory alone does not keep the module.
        EXPECT_EQ(DllCanUnloadNow(), S_OK);
    }
}

// The requested interface is judged before the class id. The unknown id shows the order: with
// IDispatch it gives E_NOINTERFACE, and with IClassFactory it gets as far as the lookup and gives
// E_FAIL.
TEST_F(ClassDispatch, FactoryInterfaceIsCheckedBeforeAnyClassId)
{
    struct Case {
        const CLSID* cls;
        const IID* iid;
        HRESULT expected;
        // Whether the out pointer is set to null. The refused interface leaves it as it was, while
        // the failed lookup clears it.
        bool outTouched;
        const char* why;
    };
    const CLSID unknown = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    const Case cases[] = {
        {&CLSID_DimensionAuto, &IID_IDispatch, E_NOINTERFACE, false, "IDispatch refused for a known id"},
        {&unknown, &IID_IDispatch, E_NOINTERFACE, false, "IDispatch refused before the unknown id is seen"},
        {&unknown, &IID_IClassFactory, E_FAIL, true, "unknown id: E_FAIL, out pointer null"},
        {&CLSID_Dimension, &IID_IUnknown, E_FAIL, true, "a native class id is not the server's"},
        {&CLSID_TextBoxAuto, &IID_IDispatch, E_NOINTERFACE, false, "IDispatch refused for a text-box id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A value that is neither null nor a real object, so that an untouched pointer can be told
        // from a cleared one. It is never dereferenced.
        void* sentinel = reinterpret_cast<void*>(static_cast<ULONG_PTR>(0x5A5A));
        void* out = sentinel;
        EXPECT_EQ(DllGetClassObject(*c.cls, *c.iid, &out), c.expected);
        EXPECT_EQ(out, c.outTouched ? nullptr : sentinel);
    }
}

// The class tables, the wrapper and its faces all read the one class registry: every row is
// served by its own table and refused by the others (the second passes the forwarding class on
// to the third), the wrapper finds the row itself, and an object of the class answers its main
// interface.
TEST_F(ClassDispatch, EveryRegisteredClassResolvesInTheTablesAndTheWrapper)
{
    // The three tables share this signature, so a loop can put the same request to each of them.
    typedef HRESULT (*Table)(REFCLSID clsid, REFIID riid, void** out);
    struct TableCase {
        ClassTable table;
        Table create;
        const char* why;
    };
    const TableCase tables[] = {
        {ClassTable::Annotation, CreateAnnotationClassFactory, "the annotation table"},
        {ClassTable::Text, CreateTextClassFactory, "the text-box table"},
        {ClassTable::Forwarding, CreateForwardingClassFactory, "the forwarding table"},
    };
    std::size_t rows = 0;
    for (const AutoClassRows& kind : RegisteredKinds()) {
        for (const AutoClass& row : kind) {
            ++rows;
            const ClassCase* served = nullptr;
            for (const auto& c : kServedClasses)
                if (IsEqualCLSID(*c.cls, *row.clsid))
                    served = &c;
            // Stops the test here, because the next statement already reads through the pointer.
            ASSERT_NE(served, nullptr) << "a registered class the server is known to serve";
            SCOPED_TRACE(served->why);
            // The address is compared, not the contents. If two rows had the same class id, the
            // lookup could return just one of them and the other would fail here.
            EXPECT_EQ(FindAutoClass(*row.clsid), &row) << "one row per class id";
            for (const auto& t : tables) {
                SCOPED_TRACE(t.why);
                void* out = reinterpret_cast<void*>(static_cast<ULONG_PTR>(0x5A5A));
                const HRESULT hr = t.create(*row.clsid, IID_IClassFactory, &out);
                // A forwarding row is served by two tables, its own and the text table, which
                // passes it on; the annotation table refuses it. A text or annotation row is
                // served by its own table alone.
                const bool serves =
                    t.table == row.table || (t.table == ClassTable::Text && row.table == ClassTable::Forwarding);
                // A table that does not serve the class must answer E_FAIL and also clear the
                // pointer, which held a dummy address before the call.
                if (!serves) {
                    EXPECT_EQ(hr, E_FAIL);
                    EXPECT_EQ(out, nullptr);
                    continue;
                }
                ASSERT_EQ(hr, S_OK);
                ASSERT_NE(out, nullptr);
                // The raw pointer already carries the reference the table handed out. Writing it
                // through put() lets the holder take that reference over without adding another.
                ComHolder<IClassFactory> factory;
                *factory.put() = static_cast<IClassFactory*>(out);
                ComHolder<IUnknown> object;
                ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, object.put_void()), S_OK);
                ComHolder<IUnknown> main;
                EXPECT_EQ(object->QueryInterface(*row.mainIid, main.put_void()), S_OK);
                EXPECT_TRUE(main);
                // The registry's layout and the flag in the list above must agree about which
                // classes are collections.
                EXPECT_EQ(row.layout == WrapperLayout::Collection || row.layout == WrapperLayout::OwnedCollection,
                          served->collection);
            }
        }
    }
    // Each row was found in the list and is the one row for its id, so equal numbers mean that the
    // registry and the list hold the same classes.
    EXPECT_EQ(rows, sizeof kServedClasses / sizeof kServedClasses[0]) << "every served class is registered";
    EXPECT_EQ(GetObjectCount(), 0);
}

TEST_F(ClassDispatch, UnknownClassIdIsRefusedByEveryReader)
{
    const CLSID unknown = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    struct Case {
        const CLSID* cls;
        const char* why;
    };
    // The last two are real ids used in the wrong place, a native class and an interface. They
    // must be refused just like an invented one.
    const Case cases[] = {
        {&unknown, "an id of no one"},
        {&CLSID_NULL, "the null id"},
        {&CLSID_Leader, "a native class id"},
        {&IID_ILeaderAuto, "an interface id of a served class"},
    };
    typedef HRESULT (*Table)(REFCLSID clsid, REFIID riid, void** out);
    const Table tables[] = {CreateAnnotationClassFactory, CreateTextClassFactory, CreateForwardingClassFactory};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The lookup answers an unfamiliar id with null, so its callers must test the result
        // before using a row.
        EXPECT_EQ(FindAutoClass(*c.cls), nullptr);
        for (Table table : tables) {
            void* out = reinterpret_cast<void*>(static_cast<ULONG_PTR>(0x5A5A));
            EXPECT_EQ(table(*c.cls, IID_IClassFactory, &out), E_FAIL);
            EXPECT_EQ(out, nullptr);
        }
        void* out = reinterpret_cast<void*>(static_cast<ULONG_PTR>(0x5A5A));
        EXPECT_EQ(DllGetClassObject(*c.cls, IID_IClassFactory, &out), E_FAIL);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(GetObjectCount(), 0);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

// COM demands this: an outer object has to ask for IUnknown at creation, because it needs the
// inner object's own IUnknown to control its lifetime.
TEST_F(ClassDispatch, AggregationAsksForIUnknownOnly)
{
    IUnknown* native = host::NewNative(CLSID_Leader);
    for (const auto& c : kServedClasses) {
        SCOPED_TRACE(c.why);
        ComHolder<IClassFactory> factory;
        ASSERT_EQ(DllGetClassObject(*c.cls, IID_IUnknown, factory.put_void()), S_OK);
        // A non-null dummy, so that the refusal must be seen to clear it.
        void* out = reinterpret_cast<void*>(static_cast<ULONG_PTR>(1));
        EXPECT_EQ(factory->CreateInstance(native, IID_IDispatch, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(GetObjectCount(), 0) << "the object is not created";
    }
    // The test holds the reference that came with the new native object and gives it back after
    // the last row.
    native->Release();
}

// A lock keeps the module loaded even when no object is alive. Lock and unlock must balance, and
// an unlock too many must not push the count below zero.
TEST_F(ClassDispatch, ServerLocksPairUpAndDecideUnloading)
{
    ComHolder<IClassFactory> factory;
    ASSERT_EQ(DllGetClassObject(CLSID_LeadersAuto, IID_IClassFactory, factory.put_void()), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(GetLockCount(), 1);
    // COM's own record of external locks can be read only where the comapi layer counts live
    // objects; elsewhere the module's counter has to do.
    if (comapi::CountsLiveObjects()) {
        EXPECT_EQ(comapi::ExternalLockCount(factory.get()), 1) << "COM holds the locked factory";
    }
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(GetLockCount(), 0);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), E_UNEXPECTED) << "no lock left to remove";
    EXPECT_EQ(GetLockCount(), 0);
    if (comapi::CountsLiveObjects()) {
        EXPECT_EQ(comapi::ExternalLockCount(nullptr), 0);
    }
}

TEST_F(ClassDispatch, FactoryQueryInterfaceAnswersItsTwoInterfaces)
{
    ComHolder<IClassFactory> factory;
    ASSERT_EQ(DllGetClassObject(CLSID_StyleAuto, IID_IUnknown, factory.put_void()), S_OK);
    ComHolder<IUnknown> again;
    EXPECT_EQ(factory->QueryInterface(IID_IClassFactory, again.put_void()), S_OK);
    // Any non-null value will do: the refused query must replace it with null, as COM requires of
    // a failed QueryInterface.
    void* out = reinterpret_cast<void*>(static_cast<ULONG_PTR>(1));
    EXPECT_EQ(factory->QueryInterface(IID_IDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ClassDispatch, FactoryThatCanNotBeAllocatedIsOutOfMemory)
{
    struct Case {
        const CLSID* cls;
        const char* why;
    };
    const Case cases[] = {{&CLSID_DimensionAuto, "first table"}, {&CLSID_ForwardingAuto, "third table"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Makes the next allocation fail, which in this call is the factory's.
        markups::FailAllocation(1);
        void* out = nullptr;
        const HRESULT hr = DllGetClassObject(*c.cls, IID_IClassFactory, &out);
        // Switched off before the assertions, so that an allocation made after the call under test
        // is not hit.
        markups::FailAllocation(0);
        EXPECT_EQ(out, nullptr);
        // The first table's failure reaches the caller as such; the later tables' as E_FAIL.
        EXPECT_EQ(hr, c.cls == &CLSID_DimensionAuto ? E_OUTOFMEMORY : E_FAIL);
    }
}

TEST_F(ClassDispatch, FailedInitialisationDestroysTheObject)
{
    // Building the aggregated dispatch is part of initialising the wrapper, so the wrapper already
    // exists when this fails and has to be taken down again.
    host::FailCall("CreateAggregatedDispatch", 1, E_ACCESSDENIED);
    IUnknown* out = reinterpret_cast<IUnknown*>(static_cast<ULONG_PTR>(1));
    EXPECT_EQ(MakeObject(CLSID_LeaderAuto, nullptr, &out), E_ACCESSDENIED);
    EXPECT_EQ(out, nullptr);
    // Zero shows that the half-initialised object was destroyed, not merely withheld from the
    // caller.
    EXPECT_EQ(GetObjectCount(), 0);
}

TEST_F(ClassDispatch, ModuleEntryByReason)
{
    struct Case {
        DWORD reason;
        BOOL expected;
        // The host call the reason must lead to, or null where the journal has to stay empty.
        const char* call;
        const char* why;
    };
    // Windows defines the reasons 0 to 3, so 4 is the first value that means nothing to the entry.
    const Case cases[] = {
        {DLL_PROCESS_ATTACH, TRUE, "AttachModuleTypeInfo", "attach registers the type information"},
        {DLL_PROCESS_DETACH, TRUE, "DetachModuleTypeInfo", "detach withdraws it"},
        {DLL_THREAD_ATTACH, TRUE, nullptr, "thread attach does nothing"},
        {DLL_THREAD_DETACH, TRUE, nullptr, "thread detach does nothing"},
        {4, FALSE, nullptr, "an unknown reason is refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        host::ClearJournal();
        EXPECT_EQ(MarkupsModuleEntry(TestModuleHandle(), c.reason, nullptr), c.expected);
        if (c.call == nullptr) {
            EXPECT_TRUE(host::Journal().empty());
        } else {
            // JournalIndex is negative for a call that was not made, so zero or more means that it
            // happened.
            EXPECT_GE(JournalIndex(c.call), 0);
        }
    }
    // The attach asks for the library id first.
    host::ClearJournal();
    // The result was already tested in the table; this second attach serves to look at the order
    // of its two calls.
    MarkupsModuleEntry(TestModuleHandle(), DLL_PROCESS_ATTACH, nullptr);
    EXPECT_LT(JournalIndex("GetTypeLibraryId"), JournalIndex("AttachModuleTypeInfo"));
}

}  // namespace
