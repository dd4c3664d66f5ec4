// CAnnotationCollectionsAuto: the typed annotation collections of a host object.
#include "annotation_collections/annotation_collections.h"

#include "automation/com_holder.h"

#include <new>

namespace {

struct AnnotationCollectionsFace final : IAnnotationCollectionsAuto {
    explicit AnnotationCollectionsFace(CAutoWrapper* wrapper) : self(wrapper) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        return self->FaceQueryInterface(riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return self->FaceAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return self->FaceRelease(); }

    HRESULT Collection(const CLSID& cls, IDispatch** out)
    {
        if (out == nullptr)
            return E_POINTER;
        ComHolder<IUnknown> wrapper;
        const HRESULT hr = GetObjectWrapper(&cls, self->Controlling(), wrapper.put());
        if (FAILED(hr))
            return hr;
        return wrapper->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
    }
    HRESULT STDMETHODCALLTYPE get_Dimensions(IDispatch** out) override { return Collection(CLSID_DimensionsAuto, out); }
    HRESULT STDMETHODCALLTYPE get_Leaders(IDispatch** out) override { return Collection(CLSID_LeadersAuto, out); }
    HRESULT STDMETHODCALLTYPE get_DatumFrames(IDispatch** out) override
    {
        return Collection(CLSID_DatumFramesAuto, out);
    }
    HRESULT STDMETHODCALLTYPE get_DatumTargets(IDispatch** out) override
    {
        return Collection(CLSID_DatumTargetsAuto, out);
    }
    HRESULT STDMETHODCALLTYPE get_FeatureControlFrames(IDispatch** out) override
    {
        return Collection(CLSID_FeatureControlFramesAuto, out);
    }
    HRESULT STDMETHODCALLTYPE get_SurfaceFinishes(IDispatch** out) override
    {
        return Collection(CLSID_SurfaceFinishesAuto, out);
    }

    CAutoWrapper* self;
};

void DestroyAnnotationCollectionsFace(IUnknown* face)
{
    delete static_cast<AnnotationCollectionsFace*>(face);
}

}  // namespace

HRESULT MakeAnnotationCollectionsFace(CAutoWrapper& wrapper, ClassFace* out)
{
    if (!markups::AllocationAllowed())
        return E_OUTOFMEMORY;
    AnnotationCollectionsFace* face = new (std::nothrow) AnnotationCollectionsFace(&wrapper);
    if (face == nullptr)
        return E_OUTOFMEMORY;
    out->face = face;
    out->destroy = DestroyAnnotationCollectionsFace;
    return S_OK;
}

AutoClassRows AnnotationCollectionClasses()
{
    using L = WrapperLayout;
    using T = ClassTable;
    static const AutoClass kRows[] = {
        {&CLSID_AnnotationCollectionsAuto, &IID_IAnnotationCollectionsAuto, nullptr, L::ItemBare, nullptr,
         T::Annotation, MakeAnnotationCollectionsFace},
    };
    return RowsOf(kRows);
}
