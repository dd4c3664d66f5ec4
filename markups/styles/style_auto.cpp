// CStyleAuto: the automation object of one style, reading and writing its 87 parameters.
#include "styles/styles.h"

#include "automation/com_holder.h"


namespace {

struct StyleFace final : WrapperFace<StyleParameterStubs<IStyleAuto, StyleFace>> {
    using WrapperFace::WrapperFace;

    HRESULT STDMETHODCALLTYPE get_Application(IDispatch** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = static_cast<IDispatch*>(GetApplicationObject(&IID_IDispatch));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Parent(IDispatch** out) override { return GetStyleParent(*self, out); }
    HRESULT PutParameter(LONG number, const void* value)
    {
        return PutStyleProperty(self->Controlling(), number, value);
    }
    HRESULT GetParameter(LONG number, void* out) { return GetStyleProperty(self->Controlling(), number, out); }
};

}  // namespace

HRESULT MakeStyleFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<StyleFace>(wrapper, out);
}

HRESULT GetStyleProperty(IUnknown* object, LONG number, void* out)
{
    if (object == nullptr || out == nullptr)
        return E_POINTER;
    ComHolder<IStyleData> data;
    const HRESULT hr = object->QueryInterface(IID_IStyleData, data.put_void());
    if (FAILED(hr))
        return hr;
    return GetStyleParameter(number, data.get(), out);
}

namespace {

// The record of the style related to `object`, when it names one.  A style that keeps no
// relations has none.
HRESULT ReadRelatedRecord(IUnknown* object, bool* found, StyleRecord* related)
{
    *found = false;
    ComHolder<IRelations> relations;
    if (FAILED(object->QueryInterface(IID_IRelations, relations.put_void())))
        return S_OK;
    ComHolder<IUnknown> other;
    // Only whether a style came back counts, not the answer's code.
    relations->GetRelated(other.put(), &GUID_StyleRelation);
    if (!other)
        return S_OK;
    ComHolder<IStyleData> otherData;
    HRESULT hr = other->QueryInterface(IID_IStyleData, otherData.put_void());
    if (FAILED(hr))
        return hr;
    hr = otherData->GetData(related);
    if (FAILED(hr))
        return hr;
    *found = true;
    return S_OK;
}

}  // namespace

HRESULT PutStyleProperty(IUnknown* object, LONG number, const void* value)
{
    if (object == nullptr || value == nullptr)
        return E_POINTER;
    ComHolder<IStyleData> data;
    HRESULT hr = object->QueryInterface(IID_IStyleData, data.put_void());
    if (FAILED(hr))
        return hr;
    StyleRecord record;
    hr = data->GetData(&record);
    if (FAILED(hr))
        return hr;
    hr = PutStyleParameter(number, value, &record);
    if (FAILED(hr))
        return hr;
    // Everything that can fail without changing anything comes before the announcement.
    bool hasRelated = false;
    StyleRecord related;
    hr = ReadRelatedRecord(object, &hasRelated, &related);
    if (FAILED(hr))
        return hr;
    hr = AnnounceModify(object, &IID_IStyleData);
    if (FAILED(hr))
        return hr;
    hr = data->SetData(&record);
    if (FAILED(hr))
        return hr;
    // The style has taken its record: the change is committed whatever follows.
    const HRESULT taken = hasRelated ? data->TakeRelated(&related) : S_OK;
    hr = CommitModifications();
    return FAILED(taken) ? taken : hr;
}

HRESULT GetStyleParent(CAutoWrapper& wrapper, IDispatch** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    ComHolder<IObjectGroup> group;
    const HRESULT hr = GetOwnerOrGroup(wrapper.Controlling(), 1, &IID_IObjectGroup, group.put_void());
    if (FAILED(hr))
        return hr;
    if (!group)
        return hr;
    return group->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}
