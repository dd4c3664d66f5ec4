// The creator protocol every Add or Create method of an annotation kind follows.  The first step
// that fails ends it with its HRESULT; every interface taken is released on every path; a native
// object that was already added to the document is deleted from it again, so a failed creation
// leaves no orphan behind.
#include "automation/automation.h"

#include "automation/com_holder.h"

namespace {

// Takes a new native back out of the document after a later step failed.  Its own failure can
// not be reported over the first one, which is the method's result.
void Withdraw(IUnknown* native)
{
    AnnounceDeleted(native);
}

}  // namespace

HRESULT BeginCreation(const CreatorKind& kind, IUnknown* parent, IUnknown** nativeOut, IDispatch** wrapperOut)
{
    if (nativeOut == nullptr || wrapperOut == nullptr)
        return E_INVALIDARG;
    ComHolder<IUnknown> native;
    HRESULT hr = VCoCreateInstance(kind.nativeClass, nullptr, 1, IID_IUnknown, native.put_void(), 1);
    if (FAILED(hr) || !native) {
        if (SUCCEEDED(hr))
            hr = E_FAIL;
        RCfatalerr(*kind.nativeClass, 1, hr, kind.sourceName, kind.sourceLine);
        return hr;
    }
    ComHolder<IUnknown> wrapper;
    hr = GetObjectWrapper(kind.wrapperClass, native.get(), wrapper.put());
    if (FAILED(hr))
        return hr;
    ComHolder<IDispatch> dispatch;
    hr = wrapper->QueryInterface(IID_IDispatch, dispatch.put_void());
    if (FAILED(hr))
        return hr;
    hr = AddToDocument(nullptr, native.get(), 0, nullptr, kind.dispatchId);
    if (FAILED(hr))
        return hr;
    // From here on the native is in the document: a failure takes it out again.
    if (parent != nullptr) {
        ComHolder<IAutoLink> link;
        hr = dispatch->QueryInterface(IID_IAutoLink, link.put_void());
        if (SUCCEEDED(hr))
            hr = link->SetParent(parent);
        if (FAILED(hr)) {
            Withdraw(native.get());
            return hr;
        }
    }
    *nativeOut = native.detach();
    *wrapperOut = dispatch.detach();
    return S_OK;
}

HRESULT RunCreator(const CreatorKind& kind, IUnknown* parent, IUnknown* style, IUnknown* placementParent,
                   IDispatch** out)
{
    if (out == nullptr)
        return E_INVALIDARG;
    ComHolder<IUnknown> native;
    ComHolder<IDispatch> dispatch;
    HRESULT hr = BeginCreation(kind, parent, native.put(), dispatch.put());
    if (FAILED(hr))
        return hr;
    ComHolder<IStyleData> styleData;
    if (style != nullptr)
        hr = style->QueryInterface(IID_IStyleData, styleData.put_void());
    else
        hr = GetDefaultStyle(native.get(), styleData.put());
    // The annotation kinds place their new object through IAnnotationAttach: it is asked for
    // once the style is known and before the style is applied, so that an object that can not be
    // placed is not styled first.  A kind with steps of its own before the style makes its own
    // checks there.
    ComHolder<IAnnotationAttach> attach;
    if (SUCCEEDED(hr) && kind.beforeStyle != nullptr)
        hr = kind.beforeStyle(native.get(), styleData.get(), kind.context);
    else if (SUCCEEDED(hr) && kind.ownSteps != nullptr)
        hr = native->QueryInterface(IID_IAnnotationAttach, attach.put_void());
    if (SUCCEEDED(hr)) {
        ComHolder<IStyleApply> apply;
        hr = styleData->QueryInterface(IID_IStyleApply, apply.put_void());
        if (SUCCEEDED(hr))
            hr = apply->Apply(native.get());
    }
    if (SUCCEEDED(hr) && kind.ownSteps != nullptr)
        hr = kind.ownSteps(native.get(), placementParent, kind.context);
    if (SUCCEEDED(hr))
        hr = AnnounceAdded(native.get(), 1);
    if (FAILED(hr)) {
        Withdraw(native.get());
        return hr;
    }
    *out = dispatch.detach();
    return S_OK;
}
