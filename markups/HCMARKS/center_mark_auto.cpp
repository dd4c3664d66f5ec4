// CCenterMarkAuto: the style and the position of one native center mark.  Attaching it does not
// test the element's kind: the native center mark decides what it can attach to.
#include "HCMARKS/center_marks.h"

#include "automation/annotation_ends.h"
#include "automation/slot_protocol.h"

#include <new>

namespace {

struct CenterMarkFace final : ICenterMarkAuto {
    explicit CenterMarkFace(CAutoWrapper* wrapper) : self(wrapper) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        return self->FaceQueryInterface(riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return self->FaceAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return self->FaceRelease(); }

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

    CAutoWrapper* self;
};

void DestroyCenterMarkFace(IUnknown* face)
{
    delete static_cast<CenterMarkFace*>(face);
}

}  // namespace

HRESULT MakeCenterMarkFace(CAutoWrapper& wrapper, ClassFace* out)
{
    if (!markups::AllocationAllowed())
        return E_OUTOFMEMORY;
    CenterMarkFace* face = new (std::nothrow) CenterMarkFace(&wrapper);
    if (face == nullptr)
        return E_OUTOFMEMORY;
    out->face = face;
    out->destroy = DestroyCenterMarkFace;
    return S_OK;
}
