// The index of a collection's Item, as an automation client sends it: bytes taken as an ANSI
// text (through AnsiToBstr, so the code-page conversion sees them too) and as UTF-16 text, each
// looked up in a host group of three members.  Nothing may crash, leak or read out of bounds.
#include "automation/automation.h"
#include "automation/com_holder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void LookUp(IUnknown* group, BSTR text)
{
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_BSTR;
    index.bstrVal = text;
    ComHolder<IDispatch> item;
    GetCollectionItem(group, &CLSID_Leader, index, item.put(), 0);
    char* narrow = nullptr;
    if (SUCCEEDED(BstrToAnsi(text, &narrow)))
        SysFreeString(reinterpret_cast<BSTR>(narrow));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    host::RegisterServer(&DllGetClassObject);
    host::Session session;
    static char anchor;
    HMODULE module = reinterpret_cast<HMODULE>(&anchor);
    MarkupsModuleEntry(module, DLL_PROCESS_ATTACH, nullptr);
    IUnknown* group = host::NewGroup("Sheet1");
    const CLSID* classes[] = {&CLSID_Leader, &CLSID_Balloon, &CLSID_Leader};
    for (const CLSID* cls : classes) {
        IUnknown* native = host::NewNative(*cls);
        ComHolder<IUnknown> wrapper;
        GetObjectWrapper(cls == &CLSID_Leader ? &CLSID_LeaderAuto : &CLSID_BalloonAuto, native, wrapper.put());
        host::AddMember(group, native);
        native->Release();
    }

    std::string ansi(reinterpret_cast<const char*>(data), size);
    ansi = ansi.c_str();  // up to the first NUL, as a C string ends
    BSTR fromAnsi = nullptr;
    if (SUCCEEDED(AnsiToBstr(ansi.c_str(), &fromAnsi)))
        LookUp(group, fromAnsi);
    SysFreeString(fromAnsi);

    std::vector<OLECHAR> wide(size / 2);
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<OLECHAR>(data[2 * i] | (data[2 * i + 1] << 8));
    BSTR fromWide = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    LookUp(group, fromWide);
    SysFreeString(fromWide);

    MarkupsModuleEntry(module, DLL_PROCESS_DETACH, nullptr);
    return 0;
}
