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


}  // namespace spacekit
