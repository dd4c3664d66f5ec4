// The annotation server as the application uses it.  The module is loaded and registered with
// the application's automation support; the document's annotation collections are taken through
// the server, a dimension is added to a line with the dimension collection's Add1, and what the
// new dimension says of itself is read back through its own interface and once through
// IDispatch by name.  Everything is released at the end and the module answers that it may
// unload.  Usage: annotation_server [path of the server module]
#include "annotation_collections/annotation_collections.h"
#include "dimensions/dimension_auto.h"
#include "dimensions/dimension_collection.h"
#include "automation/com_holder.h"
#include "hostapi.h"
#include "markups.h"
#include "planekit.h"

#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// The application's own line class: a planar line element of the drawing.
constexpr CLSID kLineClass = {0x5E1E0001, 0x0D1D, 0x4C1A, {0x81, 0x11, 0x4C, 0x49, 0x4E, 0x45, 0x32, 0x44}};

// The members of the dimension's dispatch interface a script calls by name here, as the
// application's type library describes them: name, dispatch id, slot of IDimensionAuto, kind of
// call, argument and result types.
constexpr HostDispatchMember kDimensionMembers[] = {
    {"Value", 1, 4, DISPATCH_PROPERTYGET, VT_EMPTY, VT_R8},
    {"Kind", 2, 6, DISPATCH_PROPERTYGET, VT_EMPTY, VT_I4},
    {"Driving", 3, 8, DISPATCH_PROPERTYGET, VT_EMPTY, VT_I2},
};

std::string Narrow(BSTR text)
{
    std::string out;
    if (text == nullptr)
        return out;
    for (UINT i = 0; i < SysStringLen(text); ++i)
        out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return out;
}

BSTR Wide(const char* text)
{
    std::vector<OLECHAR> wide;
    for (const char* c = text; *c != '\0'; ++c)
        wide.push_back(static_cast<OLECHAR>(*c));
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// Calls a member of an automation object by name, with no argument.
HRESULT InvokeByName(IDispatch* object, const char* name, WORD flags, VARIANT* result)
{
    OLECHAR wide[32] = {};
    for (int i = 0; name[i] != '\0' && i < 31; ++i)
        wide[i] = static_cast<OLECHAR>(name[i]);
    LPOLESTR names[] = {wide};
    DISPID id = 0;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (FAILED(hr))
        return hr;
    DISPPARAMS params = {nullptr, nullptr, 0u, 0u};
    return object->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
}

bool Check(HRESULT hr, const char* step)
{
    if (SUCCEEDED(hr))
        return true;
    std::fprintf(stderr, "%s failed: %08lX\n", step, static_cast<unsigned long>(hr));
    return false;
}

// The application's part: a line of the drawing, 40 units long, in the default group.
IUnknown* NewLine()
{
    host::RegisterNativeClass(kLineClass, "Line2d", {IID_PlanarLine}, 0);
    IUnknown* line = host::NewNative(kLineClass);
    GLine2d record = {};
    record.rootPoint = BuildPosition2d(10.0, 20.0);
    record.direction = BuildUnitVector2d(1.0, 0.0);
    record.start = 0.0;
    record.end = 40.0;
    host::SetElementGeometry(line, IID_PlanarLine, &record, sizeof record);
    host::AddMember(host::DefaultGroup(), line);
    return line;
}

// The script's part: everything through the server's interfaces.  Returns 0 on success.
int WalkTheServer(IUnknown* line)
{
    // The annotation collections of the default group: the application's wrapper support makes
    // the server's object through its class object and aggregates it into the group.
    ComHolder<IUnknown> collectionsLink;
    ComHolder<IAnnotationCollectionsAuto> collections;
    ComHolder<IDispatch> dimensionsDispatch;
    ComHolder<IDimensionsAuto> dimensions;
    if (!Check(GetObjectWrapper(&CLSID_AnnotationCollectionsAuto, host::DefaultGroup(), collectionsLink.put()),
               "annotation collections") ||
        !Check(collectionsLink->QueryInterface(IID_IAnnotationCollectionsAuto, collections.put_void()), "interface") ||
        !Check(collections->get_Dimensions(dimensionsDispatch.put()), "Dimensions") ||
        !Check(dimensionsDispatch->QueryInterface(IID_IDimensionsAuto, dimensions.put_void()), "dimension collection"))
        return 1;

    // A new dimension on the line, through the collection's own add.
    ComHolder<IDispatch> added;
    if (!Check(dimensions->Add1(line, added.put()), "Add1"))
        return 1;
    LONG count = 0;
    dimensions->get_Count(&count);
    std::printf("dimensions in group:    %ld\n", static_cast<long>(count));

    ComHolder<IDimensionAuto> dimension;
    ComHolder<IAutoLink> link;
    if (!Check(added->QueryInterface(IID_IDimensionAuto, dimension.put_void()), "IDimensionAuto") ||
        !Check(added->QueryInterface(IID_IAutoLink, link.put_void()), "IAutoLink"))
        return 1;
    CLSID cls = {};
    link->GetClassID(&cls);
    std::printf("automation class:       %s\n", IsEqualCLSID(cls, CLSID_DimensionAuto) ? "dimension" : "other");

    // The measured value and two of the texts, written as an application would, then read back.
    BSTR prefix = Wide("2x ");
    BSTR suffix = Wide(" THRU");
    const bool written = Check(dimension->PutValue(40.0), "PutValue") &&
                         Check(dimension->put_Property27(prefix), "text 1") &&
                         Check(dimension->put_Property28(suffix), "text 2");
    SysFreeString(prefix);
    SysFreeString(suffix);
    if (!written)
        return 1;

    LONG kind = 0;
    DOUBLE value = 0.0;
    BSTR text1 = nullptr;
    BSTR text2 = nullptr;
    SHORT driving = 0;
    if (!Check(dimension->get_Property1(&kind), "kind") || !Check(dimension->GetValue(&value), "GetValue") ||
        !Check(dimension->get_Property27(&text1), "text 1") || !Check(dimension->get_Property28(&text2), "text 2") ||
        !Check(dimension->get_Property2(&driving), "driving"))
        return 1;
    std::printf("kind:                   %ld\n", static_cast<long>(kind));
    std::printf("value:                  %.3f\n", value);
    std::printf("texts 1 and 2:          \"%s\" \"%s\"\n", Narrow(text1).c_str(), Narrow(text2).c_str());
    std::printf("driving:                %s\n", driving != 0 ? "yes" : "no");
    SysFreeString(text1);
    SysFreeString(text2);

    // Made driving, the application's constraint solver takes it over.
    if (!Check(dimension->PutDriving(1), "PutDriving") || !Check(dimension->get_Property2(&driving), "driving"))
        return 1;
    std::printf("driving after PutDriving(1): %s\n", driving != 0 ? "yes" : "no");

    // The same dimension as a script reaches it: members called by name.
    VARIANT byName;
    VariantInit(&byName);
    if (!Check(InvokeByName(added.get(), "Value", DISPATCH_PROPERTYGET, &byName), "Value by name"))
        return 1;
    std::printf("Value through IDispatch: %.3f\n", byName.vt == VT_R8 ? byName.dblVal : -1.0);
    VariantClear(&byName);
    if (!Check(InvokeByName(added.get(), "Driving", DISPATCH_PROPERTYGET, &byName), "Driving by name"))
        return 1;
    std::printf("Driving through IDispatch: %d\n", byName.vt == VT_I2 ? byName.iVal : -1);
    VariantClear(&byName);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "libmarkups.so";
    // One application session: its document, a root and a default group, a style manager.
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

    // The application registers the server and installs its type library: the collection
    // surface of the server's own description, and the dimension members called by name below.
    std::vector<HostDispatchInterface> interfaces(std::begin(kMarkupsDispatchInterfaces),
                                                  std::end(kMarkupsDispatchInterfaces));
    interfaces.push_back(
        {&DIID_DimensionAuto, kDimensionMembers, sizeof kDimensionMembers / sizeof kDimensionMembers[0]});
    const HostTypeLibrary library = {&LIBID_MarkupsTypeLibrary, interfaces.data(), interfaces.size()};

    host::RegisterServer(getClassObject);
    host::RegisterTypeLibrary(library);
    IUnknown* line = NewLine();
    const int status = WalkTheServer(line);
    line->Release();
    std::printf("objects in document:    %zu\n", host::DocumentObjectCount());
    std::printf("module may unload:      %s\n", canUnload() == S_OK ? "yes" : "no (the document holds objects)");
    session.reset();
    // The session's end releases the document and with it every object of the server.
    const bool unloadable = canUnload() == S_OK;
    std::printf("after the session:      DllCanUnloadNow %s\n", unloadable ? "S_OK" : "S_FALSE");
    dlclose(module);
    return status != 0 ? status : (unloadable ? 0 : 1);
}
