// CAutoWrapper: the one object shape of the automation classes, in the item layout (aggregated
// into the native object it wraps) and the collection layout (lists the members of an owner
// group, never aggregated).
//
// Fields in order: the non-delegating IUnknown, the reference count, the controlling unknown, the
// IAutoLink face, the main interface, the inner dispatch object; then, for collections, the owner
// (not held), the placement parent and the default style (both held).
//
// Reference counting.  The non-delegating Release destroys the object at a count of 1; an item
// whose count drops to 1 unlinks (its controlling unknown becomes itself) until Attach links it
// again.  The faces' AddRef and Release go through AutoAddRef and AutoRelease for items and to the
// object itself for collections.  QueryInterface answers IID_IUnknown, the main interface and
// IID_IAutoLink itself and passes every other id to the inner dispatch object (E_NOINTERFACE for
// the classes that hand out none).
#pragma once

#include "automation/automation.h"

#include <new>

class CAutoWrapper;

// A main interface of a class's own (the classes whose surface is not the collection one): made
// with its wrapper, whose faces' IUnknown rules it follows, and destroyed with it.
struct ClassFace {
    IUnknown* face = nullptr;
    void (*destroy)(IUnknown* face) = nullptr;
};
// The class's own face, or S_OK with none for the classes that use the collection surface;
// E_OUTOFMEMORY.
HRESULT MakeClassFace(CAutoWrapper& wrapper, ClassFace* out);

class CAutoWrapper {
public:
    CAutoWrapper(const AutoClass& cls, IUnknown* outer);
    ~CAutoWrapper();
    CAutoWrapper(const CAutoWrapper&) = delete;
    CAutoWrapper& operator=(const CAutoWrapper&) = delete;

    // Builds the inner dispatch object (the classes without one: S_OK, nothing built).
    HRESULT Initialise();

    IUnknown* NonDelegating() { return &unknown_; }
    IUnknown* Controlling() const { return controlling_; }
    IUnknown* Owner() const { return owner_; }
    const AutoClass& Class() const { return cls_; }
    bool IsCollection() const;

    // The collection surface.
    HRESULT Application(IDispatch** out);
    HRESULT Count(LONG* out);
    HRESULT Parent(IDispatch** out);
    HRESULT Item(VARIANT index, IDispatch** out);
    HRESULT NewEnum(IUnknown** out);
    // Placement parent and default style of new members.
    HRESULT PutPlacementParent(IUnknown* object);
    HRESULT GetPlacementParent(IDispatch** out);
    HRESULT ClearPlacementParent();
    HRESULT PutStyle(IUnknown* object);
    HRESULT GetStyle(IDispatch** out);
    HRESULT ClearStyle();
    IUnknown* PlacementParent() const { return placementParent_; }
    IUnknown* DefaultStyle() const { return defaultStyle_; }

    // The IUnknown of every face: QueryInterface through the controlling unknown, references
    // counted as the layout says.
    HRESULT FaceQueryInterface(REFIID riid, void** out);
    ULONG FaceAddRef();
    ULONG FaceRelease();

private:
    struct Unknown final : IUnknown {
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        CAutoWrapper* self;
    };
    struct Link final : IAutoLink {
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE Attach(IUnknown* target) override;
        HRESULT STDMETHODCALLTYPE Detach(IUnknown* target) override;
        HRESULT STDMETHODCALLTYPE SetParent(IUnknown* parent) override;
        HRESULT STDMETHODCALLTYPE GetClassID(CLSID* out) override;
        CAutoWrapper* self;
    };
    struct Main final : ICollectionAuto {
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE get_Application(IDispatch** out) override;
        HRESULT STDMETHODCALLTYPE get_Count(LONG* out) override;
        HRESULT STDMETHODCALLTYPE get_Parent(IDispatch** out) override;
        HRESULT STDMETHODCALLTYPE Item(VARIANT index, IDispatch** out) override;
        HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** out) override;
        CAutoWrapper* self;
    };

    bool IsItem() const;
    bool HandsOutDispatch() const;
    IUnknown* MainFace();

    Unknown unknown_;
    LONG refs_ = 0;
    IUnknown* controlling_;
    Link link_;
    Main main_;
    IUnknown* innerDispatch_ = nullptr;
    IUnknown* owner_ = nullptr;
    IUnknown* placementParent_ = nullptr;
    IUnknown* defaultStyle_ = nullptr;
    ClassFace ownFace_;
    const AutoClass& cls_;
};

// The base of a class's own face: IUnknown by the rules of the wrapper's faces, and the wrapper
// the face belongs to as `self`.
template <typename Interface>
struct WrapperFace : Interface {
    explicit WrapperFace(CAutoWrapper* wrapper) : self(wrapper) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        return self->FaceQueryInterface(riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return self->FaceAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return self->FaceRelease(); }

    CAutoWrapper* self;
};

// The base of a collection's own face: its first slots are the collection surface, answered by
// the wrapper.
template <typename Interface>
struct CollectionFace : WrapperFace<Interface> {
    using WrapperFace<Interface>::WrapperFace;

    HRESULT STDMETHODCALLTYPE get_Application(IDispatch** out) override { return this->self->Application(out); }
    HRESULT STDMETHODCALLTYPE get_Count(LONG* out) override { return this->self->Count(out); }
    HRESULT STDMETHODCALLTYPE get_Parent(IDispatch** out) override { return this->self->Parent(out); }
    HRESULT STDMETHODCALLTYPE Item(VARIANT index, IDispatch** out) override { return this->self->Item(index, out); }
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** out) override { return this->self->NewEnum(out); }
};

// The base of a collection face that places its new members: the collection surface, and the
// placement parent and default style of new members, kept by the wrapper.
template <typename Interface>
struct PlacingCollectionFace : CollectionFace<Interface> {
    using CollectionFace<Interface>::CollectionFace;

    HRESULT STDMETHODCALLTYPE put_PlacementParent(IUnknown* object) override
    {
        return this->self->PutPlacementParent(object);
    }
    HRESULT STDMETHODCALLTYPE get_PlacementParent(IDispatch** out) override
    {
        return this->self->GetPlacementParent(out);
    }
    HRESULT STDMETHODCALLTYPE put_Style(IUnknown* object) override { return this->self->PutStyle(object); }
    HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) override { return this->self->GetStyle(out); }
};

// Makes a Face (built from the wrapper and `args`) the class's own face, destroyed with the
// wrapper; E_OUTOFMEMORY.
template <typename Face, typename... Args>
HRESULT MakeOwnFace(CAutoWrapper& wrapper, ClassFace* out, const Args&... args)
{
    if (!markups::AllocationAllowed())
        return E_OUTOFMEMORY;
    Face* face = new (std::nothrow) Face(&wrapper, args...);
    if (face == nullptr)
        return E_OUTOFMEMORY;
    out->face = face;
    out->destroy = [](IUnknown* made) { delete static_cast<Face*>(made); };
    return S_OK;
}
