// CLeaderAuto: the style and the two ends of one native leader.  Attaching an end does not test
// the element's kind: the native leader decides what it can attach to.
#include "HLEADERS/leaders.h"

#include "automation/annotation_ends.h"
#include "automation/slot_protocol.h"


namespace {

struct LeaderFace final : WrapperFace<ILeaderAuto> {
    using WrapperFace::WrapperFace;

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
};

}  // namespace

HRESULT MakeLeaderFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<LeaderFace>(wrapper, out);
}
