// Restores the three process-wide tolerances when a test that changed them ends, whatever
// state it left them in.
#pragma once

#include "vectorbase.h"

class ToleranceGuard {
public:
    ToleranceGuard() : distance_(GetDistanceTolerance()), relative_(GetRelativeTolerance()), fit_(GetFitTolerance()) {}
    ~ToleranceGuard() { Restore(distance_, relative_, fit_); }
    ToleranceGuard(const ToleranceGuard&) = delete;
    ToleranceGuard& operator=(const ToleranceGuard&) = delete;

    // Sets any valid triple from any state: open the relative and fit bounds wide first,
    // then place distance, fit and relative.
    static void Restore(double distance, double relative, double fit)
    {
        long status = 0;
        SetRelativeTolerance(-1e300, &status);
        SetFitTolerance(1e300, &status);
        SetDistanceTolerance(distance, &status);
        SetFitTolerance(fit, &status);
        SetRelativeTolerance(relative, &status);
    }

private:
    double distance_;
    double relative_;
    double fit_;
};
