// The COM library calls of this layer: initialisation (nothing to do) and the strong external
// locks of CoLockObjectExternal.
#include "comapi.h"

#include <map>

namespace {

std::map<IUnknown*, long>& Locks()
{
    static std::map<IUnknown*, long> locks;
    return locks;
}

}  // namespace

namespace comapi {
long ExternalLockCount(IUnknown* object)
{
    if (object != nullptr) {
        auto found = Locks().find(object);
        return found == Locks().end() ? 0 : found->second;
    }
    long total = 0;
    for (const auto& entry : Locks())
        total += entry.second;
    return total;
}
}  // namespace comapi

extern "C" {

HRESULT STDAPICALLTYPE CoInitialize(void*)
{
    return S_OK;
}

void STDAPICALLTYPE CoUninitialize(void) {}

HRESULT STDAPICALLTYPE CoLockObjectExternal(IUnknown* object, BOOL lock, BOOL)
{
    if (object == nullptr)
        return E_INVALIDARG;
    if (lock) {
        ++Locks()[object];
        object->AddRef();
        return S_OK;
    }
    auto found = Locks().find(object);
    if (found == Locks().end())
        return S_OK;
    if (--found->second == 0)
        Locks().erase(found);
    object->Release();
    return S_OK;
}

}  // extern "C"
