// The annotation server as the application uses it: load the module, take a class object
// through DllGetClassObject, a factory, and the automation object through IDispatch; a new
// dimension goes into the active document of a host session and its properties are printed.
#include "hostapi.h"
#include "markups.h"

#include <cstdio>
#include <dlfcn.h>
#include <memory>

namespace {

void PrintGuid(const char* label, const GUID& g)
{
    std::printf("%-22s {%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}\n", label,
                static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
}

// Calls a member of an automation object by name, with at most one argument.
HRESULT Invoke(IDispatch* object, const char* name, WORD flags, VARIANT* argument, VARIANT* result)
{
    OLECHAR wide[32] = {};
    for (int i = 0; name[i] != '\0' && i < 31; ++i)
        wide[i] = static_cast<OLECHAR>(name[i]);
    LPOLESTR names[] = {wide};
    DISPID id = 0;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (FAILED(hr))
        return hr;
    DISPPARAMS params = {argument, nullptr, argument != nullptr ? 1u : 0u, 0u};
    return object->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "libmarkups.so";
    auto session = std::make_unique<host::Session>();
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        return 1;
    }
    auto getClassObject = reinterpret_cast<HostGetClassObject>(dlsym(module, "DllGetClassObject"));
    auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllCanUnloadNow"));
    if (getClassObject == nullptr || canUnload == nullptr) {
        std::fprintf(stderr, "%s is no annotation server\n", path);
        return 1;
    }
    host::RegisterServer(getClassObject);
    host::RegisterTypeLibrary(kMarkupsTypeLibrary);
    std::printf("type information attached: %ld module(s)\n", host::AttachedModules());

    // A native dimension in the document's default group, and its automation object, made by the
    // server's factory for the dimension class (the application's wrapper support does this).
    IUnknown* native = nullptr;
    VCoCreateInstance(&CLSID_Dimension, nullptr, 1, IID_IUnknown, reinterpret_cast<void**>(&native), 1);
    IUnknown* link = nullptr;
    HRESULT hr = GetObjectWrapper(&CLSID_DimensionAuto, native, &link);
    IDispatch* dispatch = nullptr;
    if (SUCCEEDED(hr))
        hr = link->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    if (SUCCEEDED(hr))
        hr = host::DocumentObjectCount() == 0 ? S_OK : E_FAIL;
    IDocument* document = nullptr;
    if (SUCCEEDED(hr))
        hr = host::ActiveDocument()->QueryInterface(IID_IDocument, reinterpret_cast<void**>(&document));
    if (SUCCEEDED(hr))
        hr =
            document->AddObject(native, 0, reinterpret_cast<IUnknown*>(static_cast<ULONG_PTR>(2)), &DIID_DimensionAuto);
    if (SUCCEEDED(hr))
        hr = NotifyAdded(native);
    if (SUCCEEDED(hr))
        hr = CommitModifications();
    if (FAILED(hr)) {
        std::fprintf(stderr, "creating the dimension failed: %08lX\n", static_cast<unsigned long>(hr));
        return 1;
    }

    // The dimensions of the default group, as a script sees them: a collection object made by its
    // factory over the group, reached through IDispatch, its members called by name.
    IClassFactory* factory = nullptr;
    IUnknown* collection = nullptr;
    IDispatch* dimensions = nullptr;
    hr = getClassObject(CLSID_DimensionsAuto, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr))
        hr = factory->CreateInstance(host::DefaultGroup(), IID_IUnknown, reinterpret_cast<void**>(&collection));
    if (SUCCEEDED(hr))
        hr = collection->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dimensions));
    VARIANT count;
    VariantInit(&count);
    VARIANT item;
    VariantInit(&item);
    if (SUCCEEDED(hr))
        hr = Invoke(dimensions, "Count", DISPATCH_PROPERTYGET, nullptr, &count);
    VARIANT first;
    VariantInit(&first);
    first.vt = VT_I2;
    first.iVal = 1;
    if (SUCCEEDED(hr))
        hr = Invoke(dimensions, "Item", DISPATCH_METHOD, &first, &item);
    if (FAILED(hr) || item.vt != VT_DISPATCH) {
        std::fprintf(stderr, "the collection did not answer: %08lX\n", static_cast<unsigned long>(hr));
        return 1;
    }
    std::printf("dimensions in group:   %ld\n", static_cast<long>(count.lVal));

    // The first of them: its own properties.
    IAutoLink* autoLink = nullptr;
    item.pdispVal->QueryInterface(IID_IAutoLink, reinterpret_cast<void**>(&autoLink));
    CLSID cls = {};
    autoLink->GetClassID(&cls);
    IUnknown* identity = nullptr;
    item.pdispVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    PrintGuid("automation class:", cls);
    std::printf("is the dimension class: %s\n", IsEqualCLSID(cls, CLSID_DimensionAuto) ? "yes" : "no");
    std::printf("wraps the new native:  %s\n", identity == native ? "yes" : "no");
    PrintGuid("added under:", *host::DispatchIdOf(native));
    std::printf("document id:           %lu\n", static_cast<unsigned long>(host::DocumentIdOf(native)));
    std::printf("announced:             %s\n", host::Announced(native) ? "yes" : "no");
    std::printf("record bytes:          %zu\n", host::RecordOf(native).size());
    std::printf("objects in document:   %zu\n", host::DocumentObjectCount());
    std::printf("module may unload:     %s\n", canUnload() == S_OK ? "yes" : "no (objects alive)");

    identity->Release();
    VariantClear(&item);
    dimensions->Release();
    collection->Release();
    factory->Release();
    autoLink->Release();
    dispatch->Release();
    link->Release();
    document->Release();
    native->Release();
    // The document holds the dimension until the session ends; then nothing of the server lives.
    session.reset();
    std::printf("after the session:     %s\n", canUnload() == S_OK ? "module may unload" : "module still in use");
    dlclose(module);
    return 0;
}
