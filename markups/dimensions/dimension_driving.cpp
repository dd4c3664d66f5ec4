// The driving state of a dimension: what may become driving, and the switch with its solve.
#include "dimensions/dimension_auto.h"
#include "dimensions/dimension_methods.h"

using namespace dimensions;

HRESULT ReadDimensionRecord(IUnknown* object, ComHolder<IDimensionData>& data, DimensionRecord* record)
{
    data.Reset();
    if (object == nullptr || record == nullptr)
        return E_POINTER;
    const HRESULT hr = object->QueryInterface(IID_IDimensionData, data.put_void());
    return FAILED(hr) ? hr : data->GetData(record);
}

HRESULT FirstAttachedElement(IUnknown* object, ComHolder<IUnknown>& element, CLSID* kind)
{
    element.Reset();
    if (object == nullptr || kind == nullptr)
        return E_POINTER;
    ComHolder<IDimensionAttach> attach;
    HRESULT hr = object->QueryInterface(IID_IDimensionAttach, attach.put_void());
    if (FAILED(hr))
        return hr;
    ComHolder<IEnumAttachment> records;
    hr = attach->GetAttachments(records.put());
    if (FAILED(hr))
        return hr;
    if (!records)
        return S_OK;
    AttachmentRecord first = {};
    hr = records->Next(1, &first, nullptr);
    if (FAILED(hr))
        return hr;
    if (hr != S_OK || first.element == nullptr)
        return S_OK;
    ComHolder<IUnknown> held(first.element);
    hr = GetElementKind(held.get(), kind);
    if (FAILED(hr))
        return hr;
    *element.put() = held.detach();
    return S_OK;
}

HRESULT IsDrivingRefused(IUnknown* object, bool* refused)
{
    if (object == nullptr || refused == nullptr)
        return E_POINTER;
    ComHolder<IUnknown> element;
    CLSID kind = {};
    const HRESULT hr = FirstAttachedElement(object, element, &kind);
    if (FAILED(hr))
        return hr;
    // A dimension of nothing, or of a curve the solver can not take, stays driven.
    *refused = !element || IsEqualIID(kind, IID_PlanarCurveB) || IsEqualIID(kind, IID_SpatialCurveB);
    return S_OK;
}

namespace {

HRESULT SwitchDriving(IUnknown* object, SHORT flag)
{
    if (object == nullptr)
        return E_POINTER;
    ComHolder<IDimensionData> data;
    DimensionRecord record;
    HRESULT hr = ReadDimensionRecord(object, data, &record);
    if (FAILED(hr))
        return hr;
    const uint32_t both = records::GetU32(record.bytes, kFlagsC) | records::GetU32(record.bytes, kFlagsD);
    // Any non-zero flag asks for driving: a client's true (-1) on a driving dimension changes
    // nothing, rather than solving again and reverting a dimension that was driving.
    const bool driving = (both & 1u) != 0;
    const bool wanted = flag != 0;
    if (driving == wanted)
        return S_OK;
    if (!wanted) {
        hr = AnnounceModify(object, &IID_IDimensionData);
        if (SUCCEEDED(hr))
            hr = data->SetDriving(0, 0);
        return SUCCEEDED(hr) ? CommitModifications() : hr;
    }
    bool refused = true;
    hr = IsDrivingRefused(object, &refused);
    if (FAILED(hr))
        return hr;
    if (refused)
        return E_NOTIMPL;
    // The constraint is taken before anything is written, so a dimension without one is refused
    // with nothing to undo.
    ComHolder<IUnknown> constraint;
    hr = object->QueryInterface(IID_IDimensionConstraint, constraint.put_void());
    if (FAILED(hr))
        return hr;
    hr = AnnounceModify(object, &IID_IDimensionData);
    if (FAILED(hr))
        return hr;
    hr = data->SetDriving(flag, 0);
    if (FAILED(hr))
        return hr;
    hr = SolveConstraint(constraint.get());
    if (FAILED(hr)) {
        // Whatever the solver answered, the dimension goes back to driven and nothing is
        // committed: the caller learns why it is not driving.  A failing revert can not be
        // reported over the solver's answer, which is the cause.
        data->SetDriving(0, 0);
        return hr;
    }
    return CommitModifications();
}

}  // namespace

HRESULT PutDimensionDriving(IUnknown* object, SHORT flag)
{
    return LogFailure(SwitchDriving(object, flag));
}
