// CStylesAuto: the styles of an owner, listed as a collection, and new styles made by name.
#include "styles/styles.h"

#include "automation/com_holder.h"


namespace {

// Turns a collection's Add call into a new style made by the document's style manager, and lists
// the class rows of the style wrappers. The face only forwards to AddStyle, which goes from the
// collection's owner to the document, from there through a named member to the manager, and then
// creates and wraps the style. Each step needs the object found by the one before, so the first
// failure ends the call. The class rows tie the class ids to the functions that make their faces.
struct StylesFace final : CollectionFace<IStylesAuto> {
    using CollectionFace::CollectionFace;

    HRESULT STDMETHODCALLTYPE Add(BSTR name, BSTR basedOn, IDispatch** out) override
    {
        return AddStyle(*self, name, basedOn, out);
    }
};

const OLECHAR kEmptyName[] = {0};

}  // namespace

HRESULT MakeStylesFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<StylesFace>(wrapper, out);
}

HRESULT AddStyle(CAutoWrapper& collection, BSTR name, BSTR basedOn, IDispatch** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    IUnknown* owner = collection.Owner();
    if (owner == nullptr)
        return E_POINTER;
    ComHolder<IDocument> document;
    HRESULT hr = owner->QueryInterface(IID_IDocument, document.put_void());
    if (FAILED(hr))
        return hr;
    static const OLECHAR kManagerName[] = {'_', 'S', 't', 'd', 'S', 't', 'y', 'l', 'e',
                                           'M', 'a', 'n', 'a', 'g', 'e', 'r', 0};
    ComHolder<IUnknown> member;
    hr = document->GetMemberByName(kManagerName, member.put());
    if (FAILED(hr))
        return hr;
    // A success that brings no object counts as a failure, so the next call never goes through
    // null. The manager, the new style and its wrapper are tested the same way below.
    if (!member)
        return E_FAIL;
    // The named member is only a reference to the manager and has to be resolved before
    // IStyleManager can be asked for.
    ComHolder<IMemberReference> reference;
    hr = member->QueryInterface(IID_IMemberReference, reference.put_void());
    if (FAILED(hr))
        return hr;
    ComHolder<IUnknown> managerObject;
    hr = reference->Resolve(managerObject.put());
    if (FAILED(hr))
        return hr;
    if (!managerObject)
        return E_FAIL;
    ComHolder<IStyleManager> manager;
    hr = managerObject->QueryInterface(IID_IStyleManager, manager.put_void());
    if (FAILED(hr))
        return hr;
    // Stays null when no base is named, and CreateStyle then gets a null base.
    ComHolder<IUnknown> base;
    if (basedOn != nullptr && basedOn[0] != 0) {
        hr = manager->FindStyle(basedOn, &CLSID_Style, base.put());
        if (FAILED(hr))
            return hr;
    }
    ComHolder<IUnknown> style;
    // A null name is passed on as an empty string, so the manager gets a readable pointer either
    // way.
    hr = manager->CreateStyle(&CLSID_Style, name != nullptr ? name : kEmptyName, base.get(), style.put(), 1);
    if (FAILED(hr))
        return hr;
    if (!style)
        return E_FAIL;
    ComHolder<IUnknown> wrapper;
    hr = WrapObjectAs(&CLSID_StyleAuto, style.get(), wrapper.put());
    if (FAILED(hr))
        return hr;
    if (!wrapper)
        return E_FAIL;
    // This QueryInterface makes the reference that the caller receives; the local holders keep
    // only their own.
    return wrapper->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

AutoClassRows StyleClasses()
{
    using L = WrapperLayout;
    using T = ClassTable;
    // Only the collection's row names a further class, CLSID_Style, the same id that AddStyle uses
    // to find and create styles.
    static const AutoClass kRows[] = {
        {&CLSID_StyleAuto, &IID_IStyleAuto, &DIID_StyleAuto, L::Item, nullptr, T::Annotation, MakeStyleFace},
        {&CLSID_StylesAuto, &IID_IStylesAuto, &DIID_StylesAuto, L::OwnedCollection, &CLSID_Style, T::Annotation,
         MakeStylesFace},
        {&CLSID_ObjectStyleAuto, &IID_IObjectStyleAuto, &DIID_ObjectStyleAuto, L::ItemHidden, nullptr, T::Annotation,
         MakeObjectStyleFace},
    };
    return RowsOf(kRows);
}
