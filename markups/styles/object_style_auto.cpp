// CObjectStyleAuto: the style of one annotation.  Reads go to the annotation's current style;
// writes never change a style that others may share: the style manager copies it, the copy
// takes the change and the manager decides which style the annotation uses from then on.
#include "styles/styles.h"

#include "automation/com_holder.h"


namespace {

// The inherited stubs turn each put or get of a numbered parameter into a call of PutParameter or
// GetParameter here, which pass the wrapper on to the two functions below.
struct ObjectStyleFace final : WrapperFace<StyleParameterStubs<IObjectStyleAuto, ObjectStyleFace>> {
    using WrapperFace::WrapperFace;

    HRESULT STDMETHODCALLTYPE Unused3(void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused4(void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused179(LONG) override { return E_NOTIMPL; }
    HRESULT PutParameter(LONG number, const void* value) { return PutObjectStyleProperty(self, number, value); }
    HRESULT GetParameter(LONG number, void* out) { return GetObjectStyleProperty(self, number, out); }
};

HRESULT CurrentStyle(IUnknown* annotation, IUnknown** out)
{
    ComHolder<IStyledObject> styled;
    HRESULT hr = annotation->QueryInterface(IID_IStyledObject, styled.put_void());
    if (FAILED(hr))
        return hr;
    hr = styled->GetCurrentStyle(out);
    if (FAILED(hr))
        return hr;
    // Success without a style becomes an error, so callers may use the result without a null check
    // once this succeeds.
    return *out == nullptr ? E_UNEXPECTED : hr;
}

}  // namespace

HRESULT MakeObjectStyleFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<ObjectStyleFace>(wrapper, out);
}

// Reads straight from the style the annotation uses at this moment. It is looked up on each call,
// so a style swapped in by an earlier put is seen by the next get.
HRESULT GetObjectStyleProperty(CAutoWrapper* wrapper, LONG number, void* out)
{
    if (wrapper == nullptr || out == nullptr)
        return E_FAIL;
    ComHolder<IUnknown> current;
    HRESULT hr = CurrentStyle(wrapper->Controlling(), current.put());
    if (FAILED(hr))
        return hr;
    ComHolder<IStyleData> data;
    hr = current->QueryInterface(IID_IStyleData, data.put_void());
    if (FAILED(hr))
        return hr;
    return GetStyleParameter(number, data.get(), out);
}

// Works in two stages: first copy, edit and resolve the style, then announce, apply and commit. A
// failure in the first stage returns before the annotation is announced as modified.
HRESULT PutObjectStyleProperty(CAutoWrapper* wrapper, LONG number, const void* value)
{
    if (wrapper == nullptr || value == nullptr)
        return E_FAIL;
    IUnknown* annotation = wrapper->Controlling();
    ComHolder<IStyleManager> manager;
    HRESULT hr = GetStyleManager(annotation, manager.put());
    if (FAILED(hr))
        return hr;
    // A successful call may still hand back nothing, so the manager, the copy and the resolved
    // style are each tested for null besides their result code.
    if (!manager)
        return E_FAIL;
    ComHolder<IUnknown> current;
    hr = CurrentStyle(annotation, current.put());
    if (FAILED(hr))
        return hr;
    ComHolder<IUnknown> copy;
    hr = manager->CopyStyle(current.get(), &CLSID_Style, &IID_IUnknown, copy.put());
    if (FAILED(hr))
        return hr;
    if (!copy)
        return E_FAIL;
    ComHolder<IStyleData> copyData;
    hr = copy->QueryInterface(IID_IStyleData, copyData.put_void());
    if (FAILED(hr))
        return hr;
    StyleRecord record;
    // The record is read from the copy, so the parameters other than the one being put go back
    // with the values they had there.
    hr = copyData->GetData(&record);
    if (FAILED(hr))
        return hr;
    // Only the local record changes here; a number or value that is refused leaves the copy as the
    // manager made it.
    hr = PutStyleParameter(number, value, &record);
    if (FAILED(hr))
        return hr;
    hr = copyData->SetData(&record);
    if (FAILED(hr))
        return hr;
    ComHolder<IUnknown> resolved;
    // The manager gets both the style in use and the edited copy, and its answer, not the copy, is
    // what gets applied below.
    hr = manager->ResolveCopy(current.get(), copy.get(), resolved.put());
    if (FAILED(hr))
        return hr;
    if (!resolved)
        return E_FAIL;
    // A resolved style that can not be applied is found before anything is announced.
    ComHolder<IStyleApply> apply;
    // When the manager answers with the style already in use, `apply` stays empty: the Apply step
    // is skipped, while the announcement and the commit still run.
    if (resolved.get() != current.get()) {
        hr = resolved->QueryInterface(IID_IStyleApply, apply.put_void());
        if (FAILED(hr))
            return hr;
    }
    hr = AnnounceModify(annotation, &IID_IStyledObject);
    if (FAILED(hr))
        return hr;
    if (apply) {
        hr = apply->Apply(annotation);
        if (FAILED(hr))
            return hr;
    }
    // The put succeeds only if the commit does, since its result is returned as it is.
    return CommitModifications();
}
