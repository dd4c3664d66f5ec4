// Wrapper identity, reference counting and the interfaces a wrapper answers itself.
#include "markups_fixture.h"

namespace {

class Wrapper : public MarkupsTest {};

TEST_F(Wrapper, ItemUnlinksAtCountOneAndRelinksThroughAttach)
{
    IUnknown* native = host::NewNative(CLSID_Leader);
    ComHolder<IUnknown> link;
    ASSERT_EQ(GetObjectWrapper(&CLSID_LeaderAuto, native, link.put()), S_OK);
    IUnknown* inner = host::WrapperOf(native, CLSID_LeaderAuto);
    ASSERT_NE(inner, nullptr);
    ComHolder<IUnknown> main;
    ASSERT_EQ(link->QueryInterface(IID_ILeaderAuto, main.put_void()), S_OK);
    // Linked: IUnknown through the main interface is the native object.
    ComHolder<IUnknown> identity;
    ASSERT_EQ(main->QueryInterface(IID_IUnknown, identity.put_void()), S_OK);
    EXPECT_EQ(identity.get(), native);
    identity.Reset();
    // The wrapper's own count drops from 2 to 1: it unlinks, and stays so when counted up again.
    inner->Release();
    inner->AddRef();
    ASSERT_EQ(main->QueryInterface(IID_IUnknown, identity.put_void()), S_OK);
    EXPECT_EQ(identity.get(), inner) << "unlinked, the wrapper answers with its own IUnknown";
    identity.Reset();
    EXPECT_EQ(static_cast<IAutoLink*>(link.get())->Attach(native), S_OK);
    ASSERT_EQ(main->QueryInterface(IID_IUnknown, identity.put_void()), S_OK);
    EXPECT_EQ(identity.get(), native) << "Attach links it again";
    identity.Reset();
    main.Reset();
    link.Reset();
    native->Release();
}

TEST_F(Wrapper, QueryInterfaceByClass)
{
    struct Case {
        const CLSID* cls;
        const IID* main;
        HRESULT dispatch;
        const char* why;
    };
    const Case cases[] = {
        {&CLSID_LeaderAuto, &IID_ILeaderAuto, S_OK, "an item hands out its inner dispatch object"},
        {&CLSID_GraphicAuto, &IID_IGraphicAuto, E_NOINTERFACE, "the graphic object builds one but hands out none"},
        {&CLSID_ObjectStyleAuto, &IID_IObjectStyleAuto, E_NOINTERFACE, "likewise the object style"},
        {&CLSID_ForwardingAuto, &IID_IForwardingAuto, E_NOINTERFACE, "the forwarding object has none"},
        {&CLSID_BalloonsAuto, &IID_IBalloonsAuto, S_OK, "a collection hands out its dispatch object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ComHolder<IUnknown> object;
        ASSERT_EQ(MakeObject(*c.cls, nullptr, object.put()), S_OK);
        ComHolder<IUnknown> asked;
        EXPECT_EQ(object->QueryInterface(*c.main, asked.put_void()), S_OK);
        EXPECT_EQ(object->QueryInterface(IID_IAutoLink, asked.put_void()), S_OK);
        EXPECT_EQ(object->QueryInterface(IID_IDispatch, asked.put_void()), c.dispatch);
        EXPECT_EQ(object->QueryInterface(IID_IEnumVARIANT, asked.put_void()), E_NOINTERFACE);
    }
}

TEST_F(Wrapper, AggregatedItemCountsItsClientsOnTheNativeObject)
{
    IUnknown* native = host::NewNative(CLSID_Leader);
    ComHolder<IUnknown> link;
    ASSERT_EQ(GetObjectWrapper(&CLSID_LeaderAuto, native, link.put()), S_OK);
    const long before = host::RefCount(native);
    ComHolder<IDispatch> dispatch;
    ASSERT_EQ(link->QueryInterface(IID_IDispatch, dispatch.put_void()), S_OK);
    EXPECT_EQ(host::RefCount(native), before + 1);
    // The same wrapper comes back for the same class.
    ComHolder<IUnknown> again;
    ASSERT_EQ(GetObjectWrapper(&CLSID_LeaderAuto, native, again.put()), S_OK);
    EXPECT_EQ(again.get(), link.get());
    dispatch.Reset();
    again.Reset();
    link.Reset();
    EXPECT_EQ(GetObjectCount(), 1) << "the native object keeps its wrapper";
    native->Release();
    EXPECT_EQ(GetObjectCount(), 0);
}

// A program that runs one session after another (a test program, a fuzzer feeding input after
// input) must not carry the calls of the earlier sessions: each session starts with an empty
// journal, so the journal of the same work is as long in the hundredth session as in the first.
TEST(HostJournal, EachSessionStartsEmpty)
{
    CoInitialize(nullptr);
    host::RegisterServer(&DllGetClassObject);
    std::vector<std::size_t> lengths;
    for (int round = 0; round < 3; ++round) {
        host::Session session;
        EXPECT_TRUE(host::Journal().empty()) << "round " << round;
        EXPECT_TRUE(host::ModifiedInterfaces().empty()) << "round " << round;
        MarkupsModuleEntry(TestModuleHandle(), DLL_PROCESS_ATTACH, nullptr);
        IUnknown* native = host::NewNative(CLSID_Leader);
        {
            ComHolder<IUnknown> wrapper;
            ASSERT_EQ(GetObjectWrapper(&CLSID_LeaderAuto, native, wrapper.put()), S_OK);
        }
        native->Release();
        lengths.push_back(host::Journal().size());
        MarkupsModuleEntry(TestModuleHandle(), DLL_PROCESS_DETACH, nullptr);
    }
    EXPECT_GT(lengths[0], 0u) << "the wrapper's calls are journalled";
    EXPECT_EQ(lengths[1], lengths[0]);
    EXPECT_EQ(lengths[2], lengths[0]);
    EXPECT_EQ(host::LiveHostObjects(), 0) << host::LiveHostObjectReport();
    EXPECT_EQ(GetObjectCount(), 0);
    CoUninitialize();
}

}  // namespace
