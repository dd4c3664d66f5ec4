// CSurfaceFinishesAuto and the creator of the kind.
#include "HSURFINS/surface_finishes.h"

#include <new>

namespace {

const SymbolCreatorKind kSurfaceFinish = {&CLSID_SurfaceFinish, &CLSID_SurfaceFinishAuto, &DIID_SurfaceFinishAuto,
                                          "HSURFINS", 264};

struct SurfaceFinishesFace final : ISurfaceFinishesAuto {
    explicit SurfaceFinishesFace(CAutoWrapper* wrapper) : self(wrapper) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        return self->FaceQueryInterface(riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return self->FaceAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return self->FaceRelease(); }
    HRESULT STDMETHODCALLTYPE get_Application(IDispatch** out) override { return self->Application(out); }
    HRESULT STDMETHODCALLTYPE get_Count(LONG* out) override { return self->Count(out); }
    HRESULT STDMETHODCALLTYPE get_Parent(IDispatch** out) override { return self->Parent(out); }
    HRESULT STDMETHODCALLTYPE Item(VARIANT index, IDispatch** out) override { return self->Item(index, out); }
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** out) override { return self->NewEnum(out); }
    HRESULT STDMETHODCALLTYPE put_PlacementParent(IUnknown* object) override
    {
        return self->PutPlacementParent(object);
    }
    HRESULT STDMETHODCALLTYPE get_PlacementParent(IDispatch** out) override { return self->GetPlacementParent(out); }
    HRESULT STDMETHODCALLTYPE put_Style(IUnknown* object) override { return self->PutStyle(object); }
    HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) override { return self->GetStyle(out); }
    HRESULT STDMETHODCALLTYPE AddAttached(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z, SHORT keyPoint,
                                          IDispatch** out) override
    {
        return SymbolAddAttached(*self, &CreateSurfaceFinish, element, x, y, z, keyPoint, out);
    }
    HRESULT STDMETHODCALLTYPE ClearPlacementParent() override { return self->ClearPlacementParent(); }
    HRESULT STDMETHODCALLTYPE ClearStyle() override { return self->ClearStyle(); }

    CAutoWrapper* self;
};

void DestroySurfaceFinishesFace(IUnknown* face)
{
    delete static_cast<SurfaceFinishesFace*>(face);
}

}  // namespace

HRESULT CreateSurfaceFinish(IUnknown* parent, IUnknown* style, IUnknown* placementParent, IUnknown* element,
                            const tagGPosition* position, const LONG* keyPoint, IDispatch** out)
{
    return CreateSymbolAnnotation(kSurfaceFinish, parent, style, placementParent, element, position, keyPoint, out);
}

HRESULT MakeSurfaceFinishesFace(CAutoWrapper& wrapper, ClassFace* out)
{
    if (!markups::AllocationAllowed())
        return E_OUTOFMEMORY;
    auto* face = new (std::nothrow) SurfaceFinishesFace(&wrapper);
    if (face == nullptr)
        return E_OUTOFMEMORY;
    out->face = face;
    out->destroy = DestroySurfaceFinishesFace;
    return S_OK;
}

AutoClassRows SurfaceFinishClasses()
{
    using L = WrapperLayout;
    using T = ClassTable;
    static const AutoClass kRows[] = {
        {&CLSID_SurfaceFinishAuto, &IID_ISurfaceFinishAuto, &DIID_SurfaceFinishAuto, L::Item, nullptr, T::Annotation,
         MakeSurfaceFinishFace},
        {&CLSID_SurfaceFinishesAuto, &IID_ISurfaceFinishesAuto, &DIID_SurfaceFinishesAuto, L::Collection,
         &CLSID_SurfaceFinish, T::Annotation, MakeSurfaceFinishesFace},
    };
    return RowsOf(kRows);
}
