// CAutoWrapper, and the class of a class id and its face as the class registry gives them.
#include "automation/auto_wrapper.h"

#include "automation/com_holder.h"

#include <new>

// Looks up automation classes by id, builds their wrappers and implements the identity, counting,
// linking and collection behaviour the wrappers share. CreateAutoObject constructs a CAutoWrapper
// and then initialises it; the class's layout decides whether the outer object becomes its
// controlling unknown or its owner. The link and main faces hold no state and forward through
// `self` to the wrapper, which sends QueryInterface to the controlling unknown. The non-delegating
// unknown keeps the count that ends the object. Collection calls are answered from the owner and
// the class's member class.
const AutoClass* FindAutoClass(REFCLSID clsid)
{
    // The first row with the id wins. The result points into the registered rows, and a wrapper
    // keeps a reference to its row, so the rows must outlive the wrappers.
    for (const AutoClassRows& kind : RegisteredKinds())
        for (const AutoClass& cls : kind)
            if (IsEqualCLSID(*cls.clsid, clsid))
                return &cls;
    return nullptr;
}

HRESULT MakeClassFace(CAutoWrapper& wrapper, ClassFace* out)
{
    *out = ClassFace{};
    // A class without a maker succeeds with an empty face; a null face later means that main_
    // serves as the main interface.
    const MakeFaceFn make = wrapper.Class().makeFace;
    return make != nullptr ? make(wrapper, out) : S_OK;
}

HRESULT CreateAutoObject(const AutoClass& cls, IUnknown* outer, IUnknown** out)
{
    *out = nullptr;
    if (!markups::AllocationAllowed())
        return E_OUTOFMEMORY;
    CAutoWrapper* object = new (std::nothrow) CAutoWrapper(cls, outer);
    if (object == nullptr)
        return E_OUTOFMEMORY;
    IUnknown* unknown = object->NonDelegating();
    // The count starts at 0, so this first reference is what the caller receives on success. If
    // Initialise fails, the Release below finds a count of 1 and destroys the half-built object.
    unknown->AddRef();
    const HRESULT hr = object->Initialise();
    if (FAILED(hr)) {
        unknown->Release();
        return hr;
    }
    *out = unknown;
    return S_OK;
}

// ---- construction ----

CAutoWrapper::CAutoWrapper(const AutoClass& cls, IUnknown* outer) : cls_(cls)
{
    unknown_.self = this;
    link_.self = this;
    main_.self = this;
    // For a Collection, `outer` is the group whose members it lists, so the wrapper controls
    // itself. In the other layouts `outer` becomes the controlling unknown, or the wrapper itself
    // when it is null, and owner_ starts out null.
    switch (cls.layout) {
    case WrapperLayout::Collection:
        controlling_ = &unknown_;
        owner_ = outer;
        break;
    case WrapperLayout::OwnedCollection:
    default:
        controlling_ = outer != nullptr ? outer : &unknown_;
        break;
    }
    IncrementObjectCount();
}

CAutoWrapper::~CAutoWrapper()
{
    // The field is cleared before the release, so a QueryInterface that arrives while the inner
    // object is going away finds no dispatch object to ask.
    if (innerDispatch_ != nullptr) {
        IUnknown* inner = innerDispatch_;
        innerDispatch_ = nullptr;
        inner->Release();
    }
    if (placementParent_ != nullptr)
        placementParent_->Release();
    if (defaultStyle_ != nullptr)
        defaultStyle_->Release();
    // The own face goes after the inner dispatch object, which was built on a pointer to it.
    if (ownFace_.face != nullptr)
        ownFace_.destroy(ownFace_.face);
    DecrementObjectCount();
}

HRESULT CAutoWrapper::Initialise()
{
    // The face has to exist first, because the dispatch object below is given its address.
    const HRESULT hr = MakeClassFace(*this, &ownFace_);
    if (FAILED(hr))
        return hr;
    // Without a dispatch id innerDispatch_ stays null, and QueryInterface then refuses the ids it
    // does not answer itself.
    if (cls_.dispatchId == nullptr)
        return S_OK;
    // The same choice as in MainFace, so calls through the dispatch object and through the main
    // interface reach the same implementation.
    void* mainInterface = ownFace_.face != nullptr ? static_cast<void*>(ownFace_.face)
                                                   : static_cast<void*>(static_cast<ICollectionAuto*>(&main_));
    return CreateAggregatedDispatch(controlling_, cls_.dispatchId, mainInterface, 0, &innerDispatch_);
}

IUnknown* CAutoWrapper::MainFace()
{
    return ownFace_.face != nullptr ? ownFace_.face : static_cast<IUnknown*>(&main_);
}

bool CAutoWrapper::IsItem() const
{
    return cls_.layout == WrapperLayout::Item || cls_.layout == WrapperLayout::ItemHidden ||
           cls_.layout == WrapperLayout::ItemBare;
}

bool CAutoWrapper::IsCollection() const
{
    return cls_.layout == WrapperLayout::Collection || cls_.layout == WrapperLayout::OwnedCollection;
}

bool CAutoWrapper::HandsOutDispatch() const
{
    // An ItemHidden class can have an inner dispatch object and still not answer for it.
    return innerDispatch_ != nullptr && cls_.layout != WrapperLayout::ItemHidden;
}

// ---- non-delegating IUnknown ----

HRESULT STDMETHODCALLTYPE CAutoWrapper::Unknown::QueryInterface(REFIID riid, void** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    IUnknown* found = nullptr;
    if (IsEqualIID(riid, IID_IUnknown))
        found = this;
    else if (IsEqualIID(riid, *self->cls_.mainIid))
        found = self->MainFace();
    else if (IsEqualIID(riid, IID_IAutoLink))
        found = &self->link_;
    if (found == nullptr) {
        // The inner object counts the reference it hands out, so this path skips the AddRef below.
        if (!self->HandsOutDispatch())
            return E_NOINTERFACE;
        return self->innerDispatch_->QueryInterface(riid, out);
    }
    // The call goes through the face that was found, so each follows its own rule: the
    // non-delegating unknown raises refs_, while the others go through FaceAddRef.
    found->AddRef();
    *out = found;
    return S_OK;
}

ULONG STDMETHODCALLTYPE CAutoWrapper::Unknown::AddRef()
{
    return static_cast<ULONG>(++self->refs_);
}

ULONG STDMETHODCALLTYPE CAutoWrapper::Unknown::Release()
{
    // The last reference deletes the object without storing 0, and the result is a constant
    // because refs_ is gone by then. From 2, the first Release stores 1 and the next one deletes.
    if (self->refs_ == 1) {
        delete self;
        return 0;
    }
    const LONG left = --self->refs_;
    // An item held once more than its native object holds it unlinks when that hold goes.
    if (left == 1 && self->IsItem())
        self->controlling_ = this;
    return static_cast<ULONG>(left);
}

// ---- faces: IAutoLink and the main interface ----

HRESULT CAutoWrapper::FaceQueryInterface(REFIID riid, void** out)
{
    // Asking the controlling unknown gives an aggregated wrapper's faces the identity of the outer
    // object, as COM aggregation requires.
    return controlling_->QueryInterface(riid, out);
}

ULONG CAutoWrapper::FaceAddRef()
{
    if (IsItem())
        return AutoAddRef(&unknown_, controlling_);
    return controlling_->AddRef();
}

ULONG CAutoWrapper::FaceRelease()
{
    // Must branch as FaceAddRef does, so that a reference is given back the way it was taken. The
    // layout never changes during a wrapper's life, which keeps the pair matched.
    if (IsItem())
        return AutoRelease(&unknown_, controlling_);
    return controlling_->Release();
}

HRESULT STDMETHODCALLTYPE CAutoWrapper::Link::QueryInterface(REFIID riid, void** out)
{
    return self->FaceQueryInterface(riid, out);
}
ULONG STDMETHODCALLTYPE CAutoWrapper::Link::AddRef()
{
    return self->FaceAddRef();
}
ULONG STDMETHODCALLTYPE CAutoWrapper::Link::Release()
{
    return self->FaceRelease();
}

HRESULT STDMETHODCALLTYPE CAutoWrapper::Link::Attach(IUnknown* target)
{
    // Attaching an item changes its controlling unknown; for a collection it only records the
    // owner, and the controlling unknown stays as constructed.
    if (self->IsItem())
        return AttachAggregatedWrapper(target, &self->unknown_, &self->controlling_);
    return SetParent(target);
}

HRESULT STDMETHODCALLTYPE CAutoWrapper::Link::Detach(IUnknown* target)
{
    if (self->IsItem())
        return DetachWrapper(&self->controlling_, &self->unknown_, target);
    return DetachWrapper(&self->owner_, &self->unknown_, target);
}

HRESULT STDMETHODCALLTYPE CAutoWrapper::Link::SetParent(IUnknown* parent)
{
    // An item keeps no parent of its own: the request is passed on for its controlling unknown.
    if (self->IsItem())
        return SetObjectParent(parent, self->controlling_);
    return SetOwnerReference(parent, &self->owner_);
}

HRESULT STDMETHODCALLTYPE CAutoWrapper::Link::GetClassID(CLSID* out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = *self->cls_.clsid;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CAutoWrapper::Main::QueryInterface(REFIID riid, void** out)
{
    return self->FaceQueryInterface(riid, out);
}
ULONG STDMETHODCALLTYPE CAutoWrapper::Main::AddRef()
{
    return self->FaceAddRef();
}
ULONG STDMETHODCALLTYPE CAutoWrapper::Main::Release()
{
    return self->FaceRelease();
}
HRESULT STDMETHODCALLTYPE CAutoWrapper::Main::get_Application(IDispatch** out)
{
    return self->Application(out);
}
HRESULT STDMETHODCALLTYPE CAutoWrapper::Main::get_Count(LONG* out)
{
    return self->Count(out);
}
HRESULT STDMETHODCALLTYPE CAutoWrapper::Main::get_Parent(IDispatch** out)
{
    return self->Parent(out);
}
HRESULT STDMETHODCALLTYPE CAutoWrapper::Main::Item(VARIANT index, IDispatch** out)
{
    return self->Item(index, out);
}
HRESULT STDMETHODCALLTYPE CAutoWrapper::Main::get__NewEnum(IUnknown** out)
{
    return self->NewEnum(out);
}

// ---- the collection surface ----

HRESULT CAutoWrapper::Application(IDispatch** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = static_cast<IDispatch*>(GetApplicationObject(&IID_IDispatch));
    return S_OK;
}

HRESULT CAutoWrapper::Count(LONG* out)
{
    // An item without a face of its own still exposes main_, so these calls can reach a wrapper
    // that lists nothing and must be refused.
    if (!IsCollection())
        return E_NOTIMPL;
    return CountCollectionItems(owner_, cls_.memberClass, out, 0);
}

HRESULT CAutoWrapper::Parent(IDispatch** out)
{
    if (!IsCollection())
        return E_NOTIMPL;
    return GetOwnerDispatch(owner_, out);
}

HRESULT CAutoWrapper::Item(VARIANT index, IDispatch** out)
{
    if (!IsCollection())
        return E_NOTIMPL;
    return GetCollectionItem(owner_, cls_.memberClass, index, out, 0);
}

HRESULT CAutoWrapper::NewEnum(IUnknown** out)
{
    if (!IsCollection())
        return E_NOTIMPL;
    // The enumerator is given the class it lists: it neither writes nor reads the process-wide
    // filter, so no other enumerator's class can change what it lists.
    return NewClassEnum(owner_, cls_.memberClass, out);
}

namespace {

// The put of a held interface: the new one replaces the old only when the object answers.
HRESULT PutHeld(IUnknown* object, const IID& iid, IUnknown** field)
{
    // Null does not clear the field; the Clear methods do that.
    if (object == nullptr)
        return E_POINTER;
    IUnknown* asked = nullptr;
    const HRESULT hr = object->QueryInterface(iid, reinterpret_cast<void**>(&asked));
    if (FAILED(hr))
        return hr;
    // The new reference is already held when the old one is released, so putting the same object
    // again never drops its last reference.
    if (*field != nullptr)
        (*field)->Release();
    *field = asked;
    return S_OK;
}

HRESULT GetHeld(IUnknown* field, IDispatch** out)
{
    if (out == nullptr)
        return E_POINTER;
    // Nothing held gives S_FALSE, which is a success code, and leaves `out` unwritten; callers
    // must tell it apart from S_OK before using the pointer.
    if (field == nullptr)
        return S_FALSE;
    return field->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT ClearHeld(IUnknown** field)
{
    // Clearing an empty field also succeeds, so the call can be repeated.
    if (*field != nullptr)
        (*field)->Release();
    *field = nullptr;
    return S_OK;
}

}  // namespace

HRESULT CAutoWrapper::PutPlacementParent(IUnknown* object)
{
    return PutHeld(object, IID_IPlacementGroup, &placementParent_);
}
HRESULT CAutoWrapper::GetPlacementParent(IDispatch** out)
{
    return GetHeld(placementParent_, out);
}
HRESULT CAutoWrapper::ClearPlacementParent()
{
    return ClearHeld(&placementParent_);
}
HRESULT CAutoWrapper::PutStyle(IUnknown* object)
{
    // AddAnnotationEnds reads this field through DefaultStyle() and passes it to the creator; it
    // is null until a style is put and again after ClearStyle.
    return PutHeld(object, IID_IStyleData, &defaultStyle_);
}
HRESULT CAutoWrapper::GetStyle(IDispatch** out)
{
    return GetHeld(defaultStyle_, out);
}
HRESULT CAutoWrapper::ClearStyle()
{
    return ClearHeld(&defaultStyle_);
}
