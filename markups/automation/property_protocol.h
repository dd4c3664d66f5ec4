// The read and write protocols of a numbered property kept in a native data record, shared by
// the record-based classes (dimensions, styles).
//
// ReadRecordProperty (object, data interface id, out, convert)
//   E_POINTER for a null object or out pointer.  Asks the object for its data interface, reads the
//   record and lets `convert` (record, out) write the value: its HRESULT is the result (E_INVALIDARG
//   for a property the record's kind does not have).
// WriteRecordProperty (object, data interface id, value, change)
//   E_POINTER for a null object or value.  Reads the record and lets `change` (record, value) check
//   and change it; a refusal (any failure of `change`) is the result before anything is announced
//   or written.  Then AnnounceModify (object, the data interface id), SetData and
//   CommitModifications, the first failure ending the write: an announcement that fails writes
//   nothing, a write that fails commits nothing.
// The data interface is released on every path.
#pragma once

#include "automation/automation.h"
#include "automation/com_holder.h"

template <typename Data, typename Record, typename Convert>
HRESULT ReadRecordProperty(IUnknown* object, const IID& dataIid, void* out, Convert convert)
{
    if (object == nullptr || out == nullptr)
        return E_POINTER;
    ComHolder<Data> data;
    HRESULT hr = object->QueryInterface(dataIid, data.put_void());
    if (FAILED(hr))
        return hr;
    Record record;
    hr = data->GetData(&record);
    if (FAILED(hr))
        return hr;
    return convert(record, out);
}

template <typename Data, typename Record, typename Change>
HRESULT WriteRecordProperty(IUnknown* object, const IID& dataIid, const void* value, Change change)
{
    if (object == nullptr || value == nullptr)
        return E_POINTER;
    ComHolder<Data> data;
    HRESULT hr = object->QueryInterface(dataIid, data.put_void());
    if (FAILED(hr))
        return hr;
    Record record;
    hr = data->GetData(&record);
    if (FAILED(hr))
        return hr;
    hr = change(record, value);
    if (FAILED(hr))
        return hr;
    hr = AnnounceModify(object, &dataIid);
    if (FAILED(hr))
        return hr;
    hr = data->SetData(&record);
    if (FAILED(hr))
        return hr;
    return CommitModifications();
}
