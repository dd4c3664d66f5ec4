// Helpers shared by the spatial value-type families: the distance test and the 1e30 rules.
#pragma once

#include "vectorbase.h"

#include <cmath>

namespace vectorbase_detail {

constexpr double kInfinity = 1e30;

// The distance test of positions, vectors and unit vectors: the component tests come first,
// so a difference of 0.9 tol on every axis is unequal (its squared length is 2.43 tol^2).
// NaN differences fail the final comparison and count as unequal.
inline bool WithinDistance(double dx, double dy, double dz)
{
    const double tol = GetDistanceTolerance();
    if (std::fabs(dx) >= tol || std::fabs(dy) >= tol || std::fabs(dz) >= tol)
        return false;
    return dx * dx + dy * dy + dz * dz < tol * tol;
}

// 1/w for the homogeneous products, 1e30 for |w| below DBL_EPSILON whatever its sign.
inline double HomogeneousFactor(double w)
{
    return std::fabs(w) < DBL_EPSILON ? kInfinity : 1.0 / w;
}

}  // namespace vectorbase_detail
