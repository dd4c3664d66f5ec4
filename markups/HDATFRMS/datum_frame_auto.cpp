// CDatumFrameAuto and CDatumFramesAuto with the creator of the kind.
#include "HDATFRMS/datum_frames.h"

#include "automation/slot_protocol.h"


namespace {

// Exposes one datum frame's style, text and start to automation, and gives the datum frame
// collection the function that creates its new members. Each method of the face passes the
// wrapper's controlling object to a shared helper and returns the helper's HRESULT as it is, so
// the face adds no state of its own. DatumFrameClasses lists the item and the collection together
// with the functions that build their faces.
constexpr LONG kTextIndex = 1;

struct DatumFrameFace final : WrapperFace<IDatumFrameAuto> {
    using WrapperFace::WrapperFace;

    HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) override
    {
        return GetAnnotationStyle(self->Controlling(), out);
    }
    HRESULT STDMETHODCALLTYPE get_Text(BSTR* out) override
    {
        return GetGraphicText(self->Controlling(), kTextIndex, out);
    }
    HRESULT STDMETHODCALLTYPE put_Text(BSTR value) override
    {
        return PutGraphicText(self->Controlling(), kTextIndex, value);
    }
    HRESULT STDMETHODCALLTYPE AttachStart(IDispatch* element, DOUBLE x, DOUBLE y, DOUBLE z, SHORT keyPoint) override
    {
        // The last argument, false, leaves out the element kind test that the datum target asks
        // for with true.
        return AttachAnnotationStart(self->Controlling(), element, x, y, z, keyPoint, false);
    }
    HRESULT STDMETHODCALLTYPE SetStart(DOUBLE x, DOUBLE y, DOUBLE z) override
    {
        return SetAnnotationStart(self->Controlling(), x, y, z);
    }
};

const SymbolCreatorKind kDatumFrame = {&CLSID_DatumFrame, &CLSID_DatumFrameAuto, &DIID_DatumFrameAuto, "HDATFRMS", 280};

}  // namespace

HRESULT MakeDatumFrameFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<DatumFrameFace>(wrapper, out);
}

HRESULT CreateDatumFrame(IUnknown* parent, IUnknown* style, IUnknown* placementParent, IUnknown* element,
                         const tagGPosition* position, const LONG* keyPoint, IDispatch** out)
{
    return CreateSymbolAnnotation(kDatumFrame, parent, style, placementParent, element, position, keyPoint, out);
}

HRESULT MakeDatumFramesFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeSymbolCollectionFace(wrapper, &CreateDatumFrame, true, out);
}

AutoClassRows DatumFrameClasses()
{
    using L = WrapperLayout;
    using T = ClassTable;
    // The item row has null where the collection row names CLSID_DatumFrame, the native class that
    // CreateDatumFrame makes.
    static const AutoClass kRows[] = {
        {&CLSID_DatumFrameAuto, &IID_IDatumFrameAuto, &DIID_DatumFrameAuto, L::Item, nullptr, T::Annotation,
         MakeDatumFrameFace},
        {&CLSID_DatumFramesAuto, &IID_IDatumFramesAuto, &DIID_DatumFramesAuto, L::Collection, &CLSID_DatumFrame,
         T::Annotation, MakeDatumFramesFace},
    };
    return RowsOf(kRows);
}
