// The write and read protocols of one native slot, shared by the slot-based annotation kinds
// (feature control frames, datum frames and targets, surface-finish symbols, weld symbols,
// balloons, center lines and marks), and the placement of an annotation's start.
//
// WriteSlot (object, data interface id, write)
//   Asks the object for its data interface (a failure is the result), announces the change
//   (AnnounceModify under that id; a failure is the result and nothing is written), lets `write`
//   (data) call the native set slot (a failure is the result and nothing is committed) and
//   commits: the commit's HRESULT is the result.  Values go to the slot as they are: a short
//   widened with its sign, a BSTR as the caller's pointer, null included.
// WriteCodeSlot (object, data interface id, value, to native, write)
//   The same for an enumerated value: the value is converted first, and a value without a native
//   counterpart is refused with E_INVALIDARG before anything is asked, announced or written.
// ReadSlot (object, data interface id, out, null result, read)
//   A null out pointer gives `nullResult` (E_FAIL, or E_POINTER for the kinds' 16-bit flags);
//   otherwise the native get slot's HRESULT, the value written by the native straight into the
//   caller's out pointer.  ReadSlotAsIs makes no null test: the out pointer goes to the native.
// ReadCodeSlot (object, data interface id, out, from native, read)
//   E_FAIL for a null out pointer.  The native code is read into a local and converted back; a
//   code without counterpart gives E_INVALIDARG and leaves the out value untouched.
// ReadStringSlot (object, data interface id, out, read)
//   E_FAIL for a null out pointer.  `read` (data, buffer or null, length) is the native text get
//   slot: first with a null buffer for the length n (a failure is the result).  n = 0 leaves the
//   caller's string as it was passed and returns that first result.  Otherwise the caller's
//   string (the out string is in-out) is freed and the out pointer set to null, a buffer of
//   n + 1 characters is filled by the second call, and on its success the out string becomes a
//   new BSTR of the text up to its first NUL (the caller owns it).  E_OUTOFMEMORY when the
//   buffer or the string can not be had; the buffer is freed on every path.
// Nothing is announced or committed by a read; every interface taken is released on every path.
#pragma once

#include "automation/automation.h"
#include "automation/com_holder.h"

// Converts an automation value to its native code or back: S_OK with the mapped value, or
// E_INVALIDARG (mapped untouched) for a value without a counterpart.
using CodeMap = HRESULT (*)(LONG value, LONG* mapped);

template <typename Data, typename Write>
HRESULT WriteSlot(IUnknown* object, const IID& dataIid, Write write)
{
    ComHolder<Data> data;
    HRESULT hr = object->QueryInterface(dataIid, data.put_void());
    if (FAILED(hr))
        return hr;
    hr = AnnounceModify(object, &dataIid);
    if (FAILED(hr))
        return hr;
    hr = write(data.get());
    if (FAILED(hr))
        return hr;
    return CommitModifications();
}

template <typename Data, typename Write>
HRESULT WriteCodeSlot(IUnknown* object, const IID& dataIid, LONG value, CodeMap toNative, Write write)
{
    LONG code = 0;
    const HRESULT hr = toNative(value, &code);
    if (FAILED(hr))
        return hr;
    return WriteSlot<Data>(object, dataIid, [&write, code](Data* data) { return write(data, code); });
}

template <typename Data, typename Read>
HRESULT ReadSlotAsIs(IUnknown* object, const IID& dataIid, Read read)
{
    ComHolder<Data> data;
    const HRESULT hr = object->QueryInterface(dataIid, data.put_void());
    if (FAILED(hr))
        return hr;
    return read(data.get());
}

template <typename Data, typename Read>
HRESULT ReadSlot(IUnknown* object, const IID& dataIid, const void* out, HRESULT nullResult, Read read)
{
    if (out == nullptr)
        return nullResult;
    return ReadSlotAsIs<Data>(object, dataIid, read);
}

template <typename Data, typename Read>
HRESULT ReadCodeSlot(IUnknown* object, const IID& dataIid, LONG* out, CodeMap fromNative, Read read)
{
    if (out == nullptr)
        return E_FAIL;
    ComHolder<Data> data;
    HRESULT hr = object->QueryInterface(dataIid, data.put_void());
    if (FAILED(hr))
        return hr;
    LONG code = 0;
    hr = read(data.get(), &code);
    if (FAILED(hr))
        return hr;
    LONG value = 0;
    if (FAILED(fromNative(code, &value)))
        return E_INVALIDARG;
    *out = value;
    return hr;
}

// The two calls of a native text get slot and the BSTR made of them (see ReadStringSlot):
// `read` (context, buffer or null, &length).  ReadTextInto takes any callable read (buffer, length).
HRESULT ReadTextWith(BSTR* out, HRESULT (*read)(void* context, OLECHAR* buffer, ULONG* length), void* context);

template <typename Read>
HRESULT ReadTextInto(BSTR* out, Read read)
{
    return ReadTextWith(
        out,
        [](void* context, OLECHAR* buffer, ULONG* length) { return (*static_cast<Read*>(context))(buffer, length); },
        &read);
}

template <typename Data, typename Read>
HRESULT ReadStringSlot(IUnknown* object, const IID& dataIid, BSTR* out, Read read)
{
    if (out == nullptr)
        return E_FAIL;
    ComHolder<Data> data;
    const HRESULT hr = object->QueryInterface(dataIid, data.put_void());
    if (FAILED(hr))
        return hr;
    Data* face = data.get();
    return ReadTextInto(out, [face, &read](OLECHAR* buffer, ULONG* length) { return read(face, buffer, length); });
}

// AttachAnnotationStart (object, element, x, y, z, key point, test kind)
//   Attaches the start of an annotation to an element at a position.  E_POINTER for a null
//   element; with `testKind`, an element of no geometry kind ends it with the failure of
//   GetElementKind.  Both tests come before anything is announced.  Then IAnnotationAttach is
//   asked for, the change announced under its id, slot 3 (element, &key point widened with its
//   sign, &position) called and, on its success, committed.
// SetAnnotationStart (object, x, y, z)
//   Places the start: IAnnotationGraphic asked for, the change announced under its id, slot 3
//   (&position), committed on success.  No argument is tested.
// The first failure is the result; the native interface is released on every path.
HRESULT AttachAnnotationStart(IUnknown* object, IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z, SHORT keyPoint,
                              bool testKind);
HRESULT SetAnnotationStart(IUnknown* object, DOUBLE x, DOUBLE y, DOUBLE z);

// The style object of an annotation: the controlling unknown asked for DIID_ObjectStyleAuto, the
// result returned as it is.  E_POINTER for a null out pointer.
HRESULT GetAnnotationStyle(IUnknown* object, IDispatch** out);

// The numbered texts of IAnnotationGraphic (slots 15 and 16): the put is a WriteSlot under
// IID_IAnnotationGraphic, the get a ReadStringSlot with the text index before the buffer.
HRESULT PutGraphicText(IUnknown* object, LONG index, BSTR text);
HRESULT GetGraphicText(IUnknown* object, LONG index, BSTR* out);
