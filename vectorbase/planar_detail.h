// Helpers shared by the planar value-type families: the planar distance test and the
// sentinels, so that every family compares and degenerates the same way.
#pragma once

#include "vectorbase.h"

namespace vectorbase_detail {

constexpr double kInfinity = 1e30;

// |dx| < tol, then |dy| < tol, then dx^2 + dy^2 < tol^2, all strict.
inline bool PlanarClose(double dx, double dy, double tol)
{
    if (!(dx < tol && -dx < tol))
        return false;
    if (!(dy < tol && -dy < tol))
        return false;
    return dx * dx + dy * dy < tol * tol;
}

}  // namespace vectorbase_detail
