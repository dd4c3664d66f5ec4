// The text read of a native text slot, the placement of an annotation's start, its style object
// and the numbered texts of IAnnotationGraphic (see slot_protocol.h).
#include "automation/slot_protocol.h"

#include "vectorbase.h"

#include <limits>
#include <memory>
#include <new>

HRESULT ReadTextWith(BSTR* out, HRESULT (*read)(void* context, OLECHAR* buffer, ULONG* length), void* context)
{
    ULONG length = 0;
    HRESULT hr = read(context, nullptr, &length);
    if (FAILED(hr) || length == 0)
        return hr;
    SysFreeString(*out);
    *out = nullptr;
    // A length that leaves no room for the NUL can not be a text.
    if (length == std::numeric_limits<ULONG>::max() || !markups::AllocationAllowed())
        return E_OUTOFMEMORY;
    std::unique_ptr<OLECHAR[]> buffer(new (std::nothrow) OLECHAR[length + 1]());
    if (!buffer)
        return E_OUTOFMEMORY;
    ULONG size = length;
    hr = read(context, buffer.get(), &size);
    if (FAILED(hr))
        return hr;
    // The native writes at most length characters and its NUL; the last one stays a NUL whatever
    // it does.
    buffer[length] = 0;
    BSTR text = SysAllocString(buffer.get());
    if (text == nullptr)
        return E_OUTOFMEMORY;
    *out = text;
    return hr;
}

HRESULT AttachAnnotationStart(IUnknown* object, IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z, SHORT keyPoint,
                              bool testKind)
{
    const tagGPosition position = BuildPosition(x, y, z);
    const LONG key = keyPoint;
    if (element == nullptr)
        return E_POINTER;
    if (testKind) {
        CLSID kind{};
        const HRESULT hr = GetElementKind(element, &kind);
        if (FAILED(hr))
            return hr;
    }
    return WriteSlot<IAnnotationAttach>(object, IID_IAnnotationAttach, [&](IAnnotationAttach* attach) {
        return attach->AttachStart(element, &key, &position);
    });
}

HRESULT SetAnnotationStart(IUnknown* object, DOUBLE x, DOUBLE y, DOUBLE z)
{
    const tagGPosition position = BuildPosition(x, y, z);
    return WriteSlot<IAnnotationGraphic>(object, IID_IAnnotationGraphic,
                                         [&](IAnnotationGraphic* graphic) { return graphic->SetStart(&position); });
}

HRESULT GetAnnotationStyle(IUnknown* object, IDispatch** out)
{
    if (out == nullptr)
        return E_POINTER;
    return object->QueryInterface(DIID_ObjectStyleAuto, reinterpret_cast<void**>(out));
}

HRESULT PutGraphicText(IUnknown* object, LONG index, BSTR text)
{
    return WriteSlot<IAnnotationGraphic>(object, IID_IAnnotationGraphic, [index, text](IAnnotationGraphic* graphic) {
        return graphic->SetGraphicText(index, text);
    });
}

HRESULT GetGraphicText(IUnknown* object, LONG index, BSTR* out)
{
    return ReadStringSlot<IAnnotationGraphic>(object, IID_IAnnotationGraphic, out,
                                              [index](IAnnotationGraphic* graphic, OLECHAR* buffer, ULONG* length) {
                                                  return graphic->GetGraphicText(index, buffer, length);
                                              });
}
