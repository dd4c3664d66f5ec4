// The three class tables and the two exported functions.  Each table serves the classes that the
// class registry puts in it: the first the annotation classes, the second the text boxes (it
// passes the ids it does not hold to the third), the third the forwarding class.
#include "automation/automation.h"
#include "server/class_factory.h"

namespace {

bool FactoryInterface(REFIID riid)
{
    return IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory);
}

// The class of the id when the table serves it, else null.
const AutoClass* InTable(REFCLSID clsid, ClassTable table)
{
    const AutoClass* cls = FindAutoClass(clsid);
    return cls != nullptr && cls->table == table ? cls : nullptr;
}

// The checks every table makes first; S_OK to go on, with the out pointer cleared.
HRESULT BeginTable(REFIID riid, void** out)
{
    if (!FactoryInterface(riid))
        return E_NOINTERFACE;
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    return S_OK;
}

// The factory of a class of the second or third table: E_OUTOFMEMORY when it can not be made.
HRESULT HandOutFactory(const AutoClass& cls, void** out)
{
    IClassFactory* factory = NewClassFactory(cls);
    if (factory == nullptr)
        return E_OUTOFMEMORY;
    *out = factory;
    return S_OK;
}

}  // namespace

HRESULT CreateAnnotationClassFactory(REFCLSID clsid, REFIID riid, void** out)
{
    const HRESULT hr = BeginTable(riid, out);
    if (FAILED(hr))
        return hr;
    const AutoClass* cls = InTable(clsid, ClassTable::Annotation);
    if (cls == nullptr)
        return E_FAIL;
    // A failed allocation leaves the out pointer null with success; the caller reports it.
    *out = NewClassFactory(*cls);
    return S_OK;
}

HRESULT CreateTextClassFactory(REFCLSID clsid, REFIID riid, void** out)
{
    const HRESULT hr = BeginTable(riid, out);
    if (FAILED(hr))
        return hr;
    const AutoClass* cls = InTable(clsid, ClassTable::Text);
    if (cls == nullptr)
        return CreateForwardingClassFactory(clsid, riid, out);
    return HandOutFactory(*cls, out);
}

HRESULT CreateForwardingClassFactory(REFCLSID clsid, REFIID riid, void** out)
{
    const HRESULT hr = BeginTable(riid, out);
    if (FAILED(hr))
        return hr;
    const AutoClass* cls = InTable(clsid, ClassTable::Forwarding);
    if (cls == nullptr)
        return E_FAIL;
    return HandOutFactory(*cls, out);
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** out)
{
    if (!FactoryInterface(riid))
        return E_NOINTERFACE;
    if (out == nullptr)
        return E_POINTER;
    HRESULT hr = CreateAnnotationClassFactory(clsid, riid, out);
    if (FAILED(hr)) {
        hr = CreateTextClassFactory(clsid, riid, out);
        if (FAILED(hr))
            return E_FAIL;
    }
    if (*out == nullptr)
        return E_OUTOFMEMORY;
    return hr;
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow(void)
{
    return GetObjectCount() != 0 || GetLockCount() != 0 ? S_FALSE : S_OK;
}
