// CClassFactory: the one factory shape of the creatable classes.  A factory counts its own
// references and its server locks; it does not count as a live automation object.
#include "automation/automation.h"
#include "server/class_factory.h"

#include <new>

namespace {

class CClassFactory final : public IClassFactory {
public:
    explicit CClassFactory(const AutoClass& cls) : cls_(cls) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            AddRef();
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        if (refs_ == 1) {
            delete this;
            return 0;
        }
        return static_cast<ULONG>(--refs_);
    }

    // The outer unknown is the native object of an item or the owner group of a collection.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (aggregation_ != 0) {
            if (outer != nullptr && !IsEqualIID(riid, IID_IUnknown))
                return E_NOINTERFACE;
        } else if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        IUnknown* object = nullptr;
        const HRESULT made = CreateAutoObject(cls_, outer, &object);
        if (FAILED(made))
            return made;
        const HRESULT hr = object->QueryInterface(riid, out);
        object->Release();  // destroys the object when the query failed
        return hr;
    }

    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        if (lock) {
            ++locks_;
            IncrementLockCount();
        } else {
            if (locks_ == 0)
                return E_UNEXPECTED;
            --locks_;
            DecrementLockCount();
        }
        return CoLockObjectExternal(this, lock, locks_ == 0 ? TRUE : FALSE);
    }

private:
    const AutoClass& cls_;
    LONG refs_ = 0;
    LONG locks_ = 0;
    LONG aggregation_ = 1;
};

}  // namespace

IClassFactory* NewClassFactory(const AutoClass& cls)
{
    if (!markups::AllocationAllowed())
        return nullptr;
    CClassFactory* factory = new (std::nothrow) CClassFactory(cls);
    if (factory == nullptr)
        return nullptr;
    factory->AddRef();
    return factory;
}
