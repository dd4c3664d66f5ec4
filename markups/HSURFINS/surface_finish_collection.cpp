// CSurfaceFinishesAuto and the creator of the kind.
#include "HSURFINS/surface_finishes.h"


namespace {

// Creates surface-finish symbols and supplies the class rows for the symbol and its collection.
// AddAttached gives the shared helper a pointer to CreateSurfaceFinish, which adds this constant
// to the arguments and leaves the work to CreateSymbolAnnotation. The collection face itself keeps
// no fields; its clear methods go straight to the wrapper.
const SymbolCreatorKind kSurfaceFinish = {&CLSID_SurfaceFinish, &CLSID_SurfaceFinishAuto, &DIID_SurfaceFinishAuto,
                                          "HSURFINS", 264};

struct SurfaceFinishesFace final : PlacingCollectionFace<ISurfaceFinishesAuto> {
    using PlacingCollectionFace::PlacingCollectionFace;

    HRESULT STDMETHODCALLTYPE AddAttached(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z, SHORT keyPoint,
                                          IDispatch** out) override
    {
        return SymbolAddAttached(*self, &CreateSurfaceFinish, element, x, y, z, keyPoint, out);
    }
    HRESULT STDMETHODCALLTYPE ClearPlacementParent() override { return self->ClearPlacementParent(); }
    HRESULT STDMETHODCALLTYPE ClearStyle() override { return self->ClearStyle(); }
};

}  // namespace

HRESULT CreateSurfaceFinish(IUnknown* parent, IUnknown* style, IUnknown* placementParent, IUnknown* element,
                            const tagGPosition* position, const LONG* keyPoint, IDispatch** out)
{
    return CreateSymbolAnnotation(kSurfaceFinish, parent, style, placementParent, element, position, keyPoint, out);
}

HRESULT MakeSurfaceFinishesFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<SurfaceFinishesFace>(wrapper, out);
}

AutoClassRows SurfaceFinishClasses()
{
    using L = WrapperLayout;
    using T = ClassTable;
    // Static storage keeps the rows valid after the function returns. Within a row, the interface
    // id must match the face its maker builds; only the collection row names the symbol's native
    // class, the item row has null there.
    static const AutoClass kRows[] = {
        {&CLSID_SurfaceFinishAuto, &IID_ISurfaceFinishAuto, &DIID_SurfaceFinishAuto, L::Item, nullptr, T::Annotation,
         MakeSurfaceFinishFace},
        {&CLSID_SurfaceFinishesAuto, &IID_ISurfaceFinishesAuto, &DIID_SurfaceFinishesAuto, L::Collection,
         &CLSID_SurfaceFinish, T::Annotation, MakeSurfaceFinishesFace},
    };
    return RowsOf(kRows);
}
