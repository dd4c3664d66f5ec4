// CDatumTargetAuto and CDatumTargetsAuto with the creator of the kind.
#include "HDATTRGS/datum_targets.h"

#include "automation/slot_protocol.h"


namespace {

// Exposes a datum target's style, two texts and start to automation, and supplies the creator and
// the registry rows of the kind. The face holds no state: every call goes to the wrapper's
// controlling object through a shared helper, whose HRESULT is returned unchanged. New targets
// come from the collection, which is handed CreateDatumTarget as a function pointer and so needs
// its exact signature.
struct DatumTargetFace final : WrapperFace<IDatumTargetAuto> {
    using WrapperFace::WrapperFace;

    HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) override
    {
        return GetAnnotationStyle(self->Controlling(), out);
    }
    // The literal 1 or 2 selects the native text, so a getter and its setter must carry the same
    // number; a mismatch would compile and quietly read one text after writing the other.
    HRESULT STDMETHODCALLTYPE get_Text1(BSTR* out) override { return GetGraphicText(self->Controlling(), 1, out); }
    HRESULT STDMETHODCALLTYPE put_Text1(BSTR value) override { return PutGraphicText(self->Controlling(), 1, value); }
    HRESULT STDMETHODCALLTYPE get_Text2(BSTR* out) override { return GetGraphicText(self->Controlling(), 2, out); }
    HRESULT STDMETHODCALLTYPE put_Text2(BSTR value) override { return PutGraphicText(self->Controlling(), 2, value); }
    HRESULT STDMETHODCALLTYPE AttachStart(IDispatch* element, DOUBLE x, DOUBLE y, DOUBLE z, SHORT keyPoint) override
    {
        // True asks for the element kind test, so an element that is not geometry is refused
        // before the change is announced.
        return AttachAnnotationStart(self->Controlling(), element, x, y, z, keyPoint, true);
    }
    HRESULT STDMETHODCALLTYPE SetStart(DOUBLE x, DOUBLE y, DOUBLE z) override
    {
        return SetAnnotationStart(self->Controlling(), x, y, z);
    }
};

const SymbolCreatorKind kDatumTarget = {&CLSID_DatumTarget, &CLSID_DatumTargetAuto, &DIID_DatumTargetAuto, "HDATTRGS",
                                        291};

}  // namespace

HRESULT MakeDatumTargetFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<DatumTargetFace>(wrapper, out);
}

HRESULT CreateDatumTarget(IUnknown* parent, IUnknown* style, IUnknown* placementParent, IUnknown* element,
                          const tagGPosition* position, const LONG* keyPoint, IDispatch** out)
{
    return CreateSymbolAnnotation(kDatumTarget, parent, style, placementParent, element, position, keyPoint, out);
}

HRESULT MakeDatumTargetsFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeSymbolCollectionFace(wrapper, &CreateDatumTarget, true, out);
}

AutoClassRows DatumTargetClasses()
{
    using L = WrapperLayout;
    using T = ClassTable;
    // Both rows use the annotation table; they differ in layout, in the native class and in the
    // face builder.
    static const AutoClass kRows[] = {
        {&CLSID_DatumTargetAuto, &IID_IDatumTargetAuto, &DIID_DatumTargetAuto, L::Item, nullptr, T::Annotation,
         MakeDatumTargetFace},
        {&CLSID_DatumTargetsAuto, &IID_IDatumTargetsAuto, &DIID_DatumTargetsAuto, L::Collection, &CLSID_DatumTarget,
         T::Annotation, MakeDatumTargetsFace},
    };
    return RowsOf(kRows);
}
