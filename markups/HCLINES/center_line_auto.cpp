// CCenterLineAuto: the style and the two ends of one native center line.  Attaching an end does
// not test the element's kind: the native center line decides what it can attach to.
#include "HCLINES/center_lines.h"

#include "automation/annotation_ends.h"
#include "automation/slot_protocol.h"

#include <new>

namespace {

struct CenterLineFace final : ICenterLineAuto {
    explicit CenterLineFace(CAutoWrapper* wrapper) : self(wrapper) {}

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

    CAutoWrapper* self;
};

void DestroyCenterLineFace(IUnknown* face)
{
    delete static_cast<CenterLineFace*>(face);
}

}  // namespace

HRESULT MakeCenterLineFace(CAutoWrapper& wrapper, ClassFace* out)
{
    if (!markups::AllocationAllowed())
        return E_OUTOFMEMORY;
    CenterLineFace* face = new (std::nothrow) CenterLineFace(&wrapper);
    if (face == nullptr)
        return E_OUTOFMEMORY;
    out->face = face;
    out->destroy = DestroyCenterLineFace;
    return S_OK;
}
