// The text-box class table until the text-box classes are built: it knows none of its four
// class ids yet and passes every id on to the third table, as the full table does with the ids
// it does not know.
#include "automation/automation.h"

HRESULT CreateTextClassFactory(REFCLSID clsid, REFIID riid, void** out)
{
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory))
        return E_NOINTERFACE;
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    return CreateForwardingClassFactory(clsid, riid, out);
}
