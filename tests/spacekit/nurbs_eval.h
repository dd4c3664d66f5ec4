// An evaluation of B-spline curves of the tests' own, independent of the spline library: de
// Boor's algorithm on homogeneous points, for checking what the conversions produce.
#pragma once

#include "spacekit.h"

#include <vector>

namespace spacekit_test {

// The point at u of a curve given by unweighted poles, optional weights and knots (clamped or
// not; u is clamped into the knot range [knots[order - 1], knots[numPoles]]).
inline tagGPosition EvalNurbs(const tagGPosition* poles, const double* weights, const double* knots, unsigned numPoles,
                              unsigned order, double u)
{
    const unsigned p = order - 1;
    const double lo = knots[p], hi = knots[numPoles];
    if (u < lo)
        u = lo;
    if (u > hi)
        u = hi;
    unsigned k = p;
    while (k + 1 < numPoles && knots[k + 1] <= u)
        ++k;
    std::vector<double> d(4 * (p + 1));
    for (unsigned j = 0; j <= p; ++j) {
        const unsigned i = k - p + j;
        const double w = weights != nullptr ? weights[i] : 1.0;
        d[4 * j] = poles[i].x * w;
        d[4 * j + 1] = poles[i].y * w;
        d[4 * j + 2] = poles[i].z * w;
        d[4 * j + 3] = w;
    }
    for (unsigned r = 1; r <= p; ++r)
        for (unsigned j = p; j >= r; --j) {
            const unsigned i = k - p + j;
            const double den = knots[i + p - r + 1] - knots[i];
            const double a = den > 0 ? (u - knots[i]) / den : 0.0;
            for (int c = 0; c < 4; ++c)
                d[4 * j + c] = (1 - a) * d[4 * (j - 1) + c] + a * d[4 * j + c];
        }
    const double w = d[4 * p + 3];
    return BuildPosition(d[4 * p] / w, d[4 * p + 1] / w, d[4 * p + 2] / w);
}

inline tagGPosition EvalNurbs(const GBspCurve& b, double u)
{
    return EvalNurbs(b.pPoles, b.rational ? b.pWeights : nullptr, b.pKnots, b.numPoles, b.order, u);
}

}  // namespace spacekit_test
