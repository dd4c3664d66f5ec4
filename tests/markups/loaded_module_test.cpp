// The built server, loaded as the application loads it: the class object through the exported
// DllGetClassObject, and DllCanUnloadNow following the module's own counts.
#include "markups_fixture.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

namespace {

// Works with two copies of the server: the one linked into the test program, which the base
// fixture attaches, and the built module loaded here. Each has its own counts, so the module is
// reached only through the two pointers looked up by name.
class LoadedModule : public MarkupsTest {
protected:
    void SetUp() override
    {
        MarkupsTest::SetUp();
#if defined(_WIN32)
        module_ = LoadLibraryA(MARKUPS_MODULE_NAME);
        ASSERT_NE(module_, nullptr);
        // The step through void (*)() lets a generic function pointer become the real signature
        // without a mismatched-cast warning.
        getClassObject_ = reinterpret_cast<HostGetClassObject>(
            reinterpret_cast<void (*)()>(GetProcAddress(module_, "DllGetClassObject")));
        canUnload_ = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
            reinterpret_cast<void (*)()>(GetProcAddress(module_, "DllCanUnloadNow")));
#else
        // RTLD_NOW makes an unresolved symbol fail at this call, and RTLD_LOCAL keeps the module's
        // symbols from serving later loads.
        module_ = dlopen(MARKUPS_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module_, nullptr) << dlerror();
        getClassObject_ = reinterpret_cast<HostGetClassObject>(dlsym(module_, "DllGetClassObject"));
        canUnload_ = reinterpret_cast<HRESULT (*)()>(dlsym(module_, "DllCanUnloadNow"));
#endif
        ASSERT_NE(getClassObject_, nullptr);
        ASSERT_NE(canUnload_, nullptr);
    }
    void TearDown() override
    {
        // Puts the linked factory back before the unload, so the host keeps no pointer into
        // unmapped code.
        host::RegisterServer(&DllGetClassObject);
#if defined(_WIN32)
        if (module_ != nullptr)
            FreeLibrary(module_);
#else
        if (module_ != nullptr)
            dlclose(module_);
#endif
        MarkupsTest::TearDown();
    }
#if defined(_WIN32)
    HMODULE module_ = nullptr;
#else
    void* module_ = nullptr;
#endif
    HostGetClassObject getClassObject_ = nullptr;
    HRESULT(STDAPICALLTYPE* canUnload_)() = nullptr;
};

TEST_F(LoadedModule, ServesClassObjectsAndFollowsItsCounts)
{
    EXPECT_EQ(canUnload_(), S_OK);
    host::RegisterServer(getClassObject_);
    IUnknown* native = host::NewNative(CLSID_Leader);
    {
        ComHolder<IUnknown> link;
        ASSERT_EQ(GetObjectWrapper(&CLSID_LeaderAuto, native, link.put()), S_OK);
        ComHolder<IDispatch> dispatch;
        EXPECT_EQ(link->QueryInterface(IID_IDispatch, dispatch.put_void()), S_OK);
        EXPECT_EQ(canUnload_(), S_FALSE) << "the module's own object is alive";
        EXPECT_EQ(GetObjectCount(), 0) << "the test program's copy counts nothing of it";
    }
    // Drops the reference NewNative gave; the unload answer is asked again only after this and the
    // inner holders are gone.
    native->Release();
    EXPECT_EQ(canUnload_(), S_OK);
    void* out = reinterpret_cast<void*>(static_cast<ULONG_PTR>(1));
    EXPECT_EQ(getClassObject_(CLSID_DimensionAuto, IID_IDispatch, &out), E_NOINTERFACE);
}

}  // namespace
