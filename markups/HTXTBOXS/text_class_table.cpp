// The second class table: the four text-box classes.  The ids it does not know go on to the
// third table.
#include "automation/automation.h"
#include "server/class_factory.h"

HRESULT CreateTextClassFactory(REFCLSID clsid, REFIID riid, void** out)
{
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory))
        return E_NOINTERFACE;
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    static const CLSID* const kTextTable[] = {&CLSID_TextBoxAuto, &CLSID_TextBoxesAuto, &CLSID_RichText,
                                              &CLSID_TextBoxesProviderAuto};
    for (const CLSID* known : kTextTable) {
        if (IsEqualCLSID(clsid, *known)) {
            IClassFactory* factory = NewClassFactory(*FindAutoClass(clsid));
            if (factory == nullptr)
                return E_OUTOFMEMORY;
            *out = factory;
            return S_OK;
        }
    }
    return CreateForwardingClassFactory(clsid, riid, out);
}
