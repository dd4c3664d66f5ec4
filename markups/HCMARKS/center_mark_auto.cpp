// CCenterMarkAuto: the style and the position of one native center mark.  Attaching it does not
// test the element's kind: the native center mark decides what it can attach to.
#include "HCMARKS/center_marks.h"

#include "automation/annotation_ends.h"
#include "automation/slot_protocol.h"


namespace {

struct CenterMarkFace final : WrapperFace<ICenterMarkAuto> {
    using WrapperFace::WrapperFace;

    HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) override
    {
        return GetAnnotationStyle(self->Controlling(), out);
    }
    HRESULT STDMETHODCALLTYPE AttachStart(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z, SHORT keyPoint) override
    {
        return AttachAnnotationStart(self->Controlling(), element, x, y, z, keyPoint, false);
    }
    HRESULT STDMETHODCALLTYPE SetStart(DOUBLE x, DOUBLE y, DOUBLE z) override
    {
        return SetAnnotationStart(self->Controlling(), x, y, z);
    }
    HRESULT STDMETHODCALLTYPE GetStart(DOUBLE* x, DOUBLE* y, DOUBLE* z) override
    {
        return GetAnnotationEnd(self->Controlling(), 0, x, y, z);
    }
};

}  // namespace

HRESULT MakeCenterMarkFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<CenterMarkFace>(wrapper, out);
}
