// CCenterLineAuto: the style and the two ends of one native center line.  Attaching an end does
// not test the element's kind: the native center line decides what it can attach to.
#include "HCLINES/center_lines.h"

#include "automation/annotation_ends.h"
#include "automation/slot_protocol.h"


namespace {

struct CenterLineFace final : WrapperFace<ICenterLineAuto> {
    using WrapperFace::WrapperFace;

    HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) override
    {
        return GetAnnotationStyle(self->Controlling(), out);
    }
    HRESULT STDMETHODCALLTYPE AttachStart(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z, SHORT keyPoint) override
    {
        return AttachAnnotationEnd(self->Controlling(), 0, element, x, y, z, keyPoint);
    }
    HRESULT STDMETHODCALLTYPE SetStart(DOUBLE x, DOUBLE y, DOUBLE z) override
    {
        return SetAnnotationEnd(self->Controlling(), 0, x, y, z);
    }
    HRESULT STDMETHODCALLTYPE GetStart(DOUBLE* x, DOUBLE* y, DOUBLE* z) override
    {
        return GetAnnotationEnd(self->Controlling(), 0, x, y, z);
    }
    HRESULT STDMETHODCALLTYPE AttachEnd(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z, SHORT keyPoint) override
    {
        return AttachAnnotationEnd(self->Controlling(), 1, element, x, y, z, keyPoint);
    }
    HRESULT STDMETHODCALLTYPE SetEnd(DOUBLE x, DOUBLE y, DOUBLE z) override
    {
        return SetAnnotationEnd(self->Controlling(), 1, x, y, z);
    }
    HRESULT STDMETHODCALLTYPE GetEnd(DOUBLE* x, DOUBLE* y, DOUBLE* z) override
    {
        return GetAnnotationEnd(self->Controlling(), 1, x, y, z);
    }
};

}  // namespace

HRESULT MakeCenterLineFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<CenterLineFace>(wrapper, out);
}
