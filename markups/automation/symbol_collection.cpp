// The symbol annotations' creator and collection face (see symbol_collection.h).
#include "automation/symbol_collection.h"

#include "automation/com_holder.h"

#include "vectorbase.h"

#include <new>

namespace {

// Carries the placement arguments through the creator protocol's untyped context pointer. It
// borrows every pointer and takes no reference, so it is valid only while the
// CreateSymbolAnnotation call that filled it is running.
struct SymbolSteps {
    IUnknown* element;
    const tagGPosition* position;
    const LONG* keyPoint;
};

// The kind's own step of the creator protocol; context must point to a SymbolSteps.
// IAnnotationAttach is asked for before the element is looked at, so a native object without it
// fails even when it would be placed freely.
HRESULT PlaceSymbol(IUnknown* native, IUnknown* placementParent, void* context)
{
    const auto* steps = static_cast<const SymbolSteps*>(context);
    ComHolder<IAnnotationAttach> attach;
    HRESULT hr = native->QueryInterface(IID_IAnnotationAttach, attach.put_void());
    if (FAILED(hr))
        return hr;
    // The placement parent goes in before the start is placed, and its failure ends the step with
    // no start set.
    if (placementParent != nullptr) {
        hr = attach->SetPlacementParent(placementParent);
        if (FAILED(hr))
            return hr;
    }
    // An element decides the way of placing, and the two ways exclude each other. The key point is
    // passed on untested, so a caller that gives an element supplies one too, as SymbolAddAttached
    // does.
    if (steps->element != nullptr)
        return attach->AttachStart(steps->element, steps->keyPoint, steps->position);
    ComHolder<IAnnotationGraphic> graphic;
    hr = native->QueryInterface(IID_IAnnotationGraphic, graphic.put_void());
    if (FAILED(hr))
        return hr;
    return graphic->SetStart(steps->position);
}

}  // namespace

HRESULT CreateSymbolAnnotation(const SymbolCreatorKind& kind, IUnknown* parent, IUnknown* style,
                               IUnknown* placementParent, IUnknown* element, const tagGPosition* position,
                               const LONG* keyPoint, IDispatch** out)
{
    if (out == nullptr || position == nullptr)
        return E_INVALIDARG;
    // The steps live on this stack frame and the creator holds only their address, so they have to
    // stay in scope until RunCreator returns.
    SymbolSteps steps{element, position, keyPoint};
    const CreatorKind creator{kind.nativeClass, kind.wrapperClass, kind.dispatchId, kind.sourceName,
                              kind.sourceLine,  &PlaceSymbol,      &steps};
    return RunCreator(creator, parent, style, placementParent, out);
}

HRESULT SymbolAdd(CAutoWrapper& wrapper, SymbolCreator create, DOUBLE x, DOUBLE y, DOUBLE z, IDispatch** out)
{
    if (out == nullptr)
        return E_INVALIDARG;
    const tagGPosition position = BuildPosition(x, y, z);
    // The null element sends PlaceSymbol down its SetStart branch, where the key point is not
    // read; that is why it can be null here.
    return create(wrapper.Owner(), wrapper.DefaultStyle(), wrapper.PlacementParent(), nullptr, &position, nullptr, out);
}

HRESULT SymbolAddAttached(CAutoWrapper& wrapper, SymbolCreator create, IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z,
                          SHORT keyPoint, IDispatch** out)
{
    if (out == nullptr || element == nullptr)
        return E_INVALIDARG;
    // Only success or failure of the kind query matters; the kind itself is dropped.
    CLSID kind{};
    const HRESULT hr = GetElementKind(element, &kind);
    if (FAILED(hr))
        return hr;
    const tagGPosition position = BuildPosition(x, y, z);
    // The creator takes a pointer to a LONG, so the SHORT is widened into a local that outlives
    // the call.
    const LONG key = keyPoint;
    return create(wrapper.Owner(), wrapper.DefaultStyle(), wrapper.PlacementParent(), element, &position, &key, out);
}

namespace {

// Holds just the creator and the Add switch. Style and placement parent stay in the wrapper and
// are read afresh for each new symbol, so clearing or changing them affects later symbols only.
struct SymbolCollectionFace final : PlacingCollectionFace<ISymbolCollectionAuto> {
    SymbolCollectionFace(CAutoWrapper* wrapper, SymbolCreator creator, bool add)
        : PlacingCollectionFace(wrapper), create(creator), withAdd(add)
    {}

    HRESULT STDMETHODCALLTYPE Add(DOUBLE x, DOUBLE y, DOUBLE z, IDispatch** out) override
    {
        // Tested before the out pointer, so a kind without Add answers E_NOTIMPL for a null out as
        // well. AddAttached does not look at this switch.
        if (!withAdd)
            return E_NOTIMPL;
        return SymbolAdd(*self, create, x, y, z, out);
    }
    HRESULT STDMETHODCALLTYPE AddAttached(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z, SHORT keyPoint,
                                          IDispatch** out) override
    {
        return SymbolAddAttached(*self, create, element, x, y, z, keyPoint, out);
    }
    HRESULT STDMETHODCALLTYPE ClearPlacementParent() override { return self->ClearPlacementParent(); }
    HRESULT STDMETHODCALLTYPE ClearStyle() override { return self->ClearStyle(); }
    SymbolCreator create;
    bool withAdd;
};

}  // namespace

HRESULT MakeSymbolCollectionFace(CAutoWrapper& wrapper, SymbolCreator create, bool withAdd, ClassFace* out)
{
    return MakeOwnFace<SymbolCollectionFace>(wrapper, out, create, withAdd);
}
