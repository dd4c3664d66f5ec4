// CLeaderAuto: the style and the two ends of one native leader.  Attaching an end does not test
// the element's kind: the native leader decides what it can attach to.
#include "HLEADERS/leaders.h"

#include "automation/annotation_ends.h"
#include "automation/slot_protocol.h"

#include <new>

namespace {

struct LeaderFace final : ILeaderAuto {
    explicit LeaderFace(CAutoWrapper* wrapper) : self(wrapper) {}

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
    HRESULT STDMETHODCALLTYPE AttachStart(IDispatch* element, DOUBLE x, DOUBLE y, DOUBLE z, SHORT keyPoint) override
    {
        return AttachAnnotationEnd(self->Controlling(), 0, element, x, y, z, keyPoint);
    }
    HRESULT STDMETHODCALLTYPE SetStart(DOUBLE x, DOUBLE y, DOUBLE z) override
    {
        return SetAnnotationEnd(self->Controlling(), 0, x, y, z);
    }
    HRESULT STDMETHODCALLTYPE AttachEnd(IDispatch* element, DOUBLE x, DOUBLE y, DOUBLE z, SHORT keyPoint) override
    {
        return AttachAnnotationEnd(self->Controlling(), 1, element, x, y, z, keyPoint);
    }
    HRESULT STDMETHODCALLTYPE SetEnd(DOUBLE x, DOUBLE y, DOUBLE z) override
    {
        return SetAnnotationEnd(self->Controlling(), 1, x, y, z);
    }

    CAutoWrapper* self;
};

void DestroyLeaderFace(IUnknown* face)
{
    delete static_cast<LeaderFace*>(face);
}

}  // namespace

HRESULT MakeLeaderFace(CAutoWrapper& wrapper, ClassFace* out)
{
    if (!markups::AllocationAllowed())
        return E_OUTOFMEMORY;
    LeaderFace* face = new (std::nothrow) LeaderFace(&wrapper);
    if (face == nullptr)
        return E_OUTOFMEMORY;
    out->face = face;
    out->destroy = DestroyLeaderFace;
    return S_OK;
}
