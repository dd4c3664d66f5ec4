// A temporary interchange surface of the spline library, owned for the length of one call.
#pragma once

#include "model_support.h"

namespace spacekit {

// Released through the library on every path; a failed release gives status 1 only when
// nothing failed before, so the first failure of the call stays its status.
class TemporarySurface {
public:
    explicit TemporarySurface(Status& status) : status_(status) {}
    TemporarySurface(const TemporarySurface&) = delete;
    TemporarySurface& operator=(const TemporarySurface&) = delete;
    ~TemporarySurface() { Release(); }

    ZDLbsp_surface** address() { return &surface_; }
    ZDLbsp_surface* get() const { return surface_; }
    void Release()
    {
        if (surface_ == nullptr)
            return;
        long rc = BSSUCC;
        BSFreeSurface(&rc, surface_);
        surface_ = nullptr;
        if (rc != BSSUCC)
            status_.Fail(ZK_LIBRARY_ERROR);
    }

private:
    Status& status_;
    ZDLbsp_surface* surface_ = nullptr;
};

// The GeomForm of one direction (0 u, 1 v) of a surface whose closure flags the library has set:
// FORM_OPEN, FORM_CLOSED_PERIODIC, or FORM_CLOSED made FORM_CLOSED_WITH_TANGENT when the seam test
// finds the tangent plane continuous.  False (status 1) when the seam test fails.
inline bool DirectionForm(Status& st, const ZDLbsp_surface& s, long direction, unsigned char& form)
{
    const bool closed = direction == 0 ? s.uClosed != 0 : s.vClosed != 0;
    const bool periodic = direction == 0 ? s.uPeriodic != 0 : s.vPeriodic != 0;
    if (!closed) {
        form = FORM_OPEN;
        return true;
    }
    if (periodic) {
        form = FORM_CLOSED_PERIODIC;
        return true;
    }
    std::int16_t answer = 1;
    long rc = BSSUCC;
    BSSurfaceSeamTest(&rc, &s, direction, 0, &answer);
    if (!st.Library(rc))
        return false;
    form = answer == 0 ? FORM_CLOSED_WITH_TANGENT : FORM_CLOSED;
    return true;
}

}  // namespace spacekit
