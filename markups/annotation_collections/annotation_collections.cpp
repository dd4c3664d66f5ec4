// CAnnotationCollectionsAuto: the typed annotation collections of a host object.
#include "annotation_collections/annotation_collections.h"

#include "automation/com_holder.h"


namespace {

// Each getter differs only in the wrapper class it names; Collection does the work, and nothing is
// cached in the face.
struct AnnotationCollectionsFace final : WrapperFace<IAnnotationCollectionsAuto> {
    using WrapperFace::WrapperFace;

    // For get_Leaders, cls is CLSID_LeadersAuto: the wrapper of that class is obtained for the
    // same controlling object this face serves, then asked for IDispatch. On success the caller
    // owns the returned reference.
    HRESULT Collection(const CLSID& cls, IDispatch** out)
    {
        // The null test must precede the clearing of out. Clearing it early means a failed wrapper
        // request leaves the caller with null, not a stale pointer.
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        // Holds the wrapper's reference only for this call; the IDispatch handed out carries its
        // own from QueryInterface.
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
};

}  // namespace

HRESULT MakeAnnotationCollectionsFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<AnnotationCollectionsFace>(wrapper, out);
}

AutoClassRows AnnotationCollectionClasses()
{
    using L = WrapperLayout;
    using T = ClassTable;
    // The two nulls mean that this class gives no dispatch interface id and no collected native
    // class: it leads to collections but is not one itself.
    static const AutoClass kRows[] = {
        {&CLSID_AnnotationCollectionsAuto, &IID_IAnnotationCollectionsAuto, nullptr, L::ItemBare, nullptr,
         T::Annotation, MakeAnnotationCollectionsFace},
    };
    return RowsOf(kRows);
}
