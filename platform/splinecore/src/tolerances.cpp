// The process-wide tolerance array.  Entries that no caller names keep values consistent with
// the geometry tolerances (distance 1e-6, fit 1e-3).
#include "splinecore_internal.h"

#include <cfloat>

extern "C" {

double BSTolerances[BS_TOLERANCE_COUNT] = {
    0.0,
    1e-6,         // 1 distance
    1e-12,        // 2 squared distance
    1e-6,         // 3 projection
    1e-12,        // 4 parametric
    1e-10,        // 5 angle
    DBL_EPSILON,  // 6 zero
    0.0,         0.0,
    1e-3,  // 9 fit (data reduction)
    1e-3,  // 10 chord height
    0.0,         0.0, 0.0, 0.0,
    1e-3,  // 15 fit (fitting)
};

void BSChangeTolerance(long* rc, long id, double value)
{
    if (!rc)
        return;
    if (id < 1 || id >= BS_TOLERANCE_COUNT || !(value > 0.0) || !std::isfinite(value)) {
        *rc = BSINARG;
        return;
    }
    BSTolerances[id] = value;
    *rc = BSSUCC;
}

void BSChangeDistanceTolerance(double value, long* rc)
{
    if (!rc)
        return;
    // The square must stay a usable positive bound as well.
    if (!(value > 0.0) || !std::isfinite(value) || !(value * value > 0.0) || !std::isfinite(value * value)) {
        *rc = BSINARG;
        return;
    }
    BSTolerances[1] = value;
    BSTolerances[2] = value * value;
    BSTolerances[3] = value;
    *rc = BSSUCC;
}

}  // extern "C"
