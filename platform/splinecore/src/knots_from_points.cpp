// A knot vector for given poles: spans follow the chord lengths of the pole polygon, so a curve
// whose poles crowd in one stretch gets short spans there.
#include <cmath>

#include "nurbs_core.h"
#include "splinecore.h"

using namespace splinecore::core;

namespace {

void Uniform(long numPoles, long order, bool periodic, double* knots)
{
    const long m = numPoles + order;
    const long spans = numPoles - order + 1;
    if (periodic) {
        for (long i = 0; i < m; ++i)
            knots[i] = static_cast<double>(i - (order - 1)) / spans;
        return;
    }
    for (long i = 0; i < m; ++i) {
        if (i < order)
            knots[i] = 0.0;
        else if (i >= numPoles)
            knots[i] = 1.0;
        else
            knots[i] = static_cast<double>(i - order + 1) / spans;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// BSCurveKnotsFromPoints: see splinecore.h.
extern "C" void BSCurveKnotsFromPoints(long* rc, long numPoles, const double* poles, long order, long periodic,
                                       double* knots)
{
    if (!rc)
        return;
    if (!poles || !knots || order < 2 || order > kMaxOrder || numPoles < order || numPoles > BS_MAX_POLES) {
        *rc = kRcBadArgument;
        return;
    }
    for (long i = 0; i < 3 * numPoles; ++i)
        if (!std::isfinite(poles[i])) {
            *rc = kRcBadArgument;
            return;
        }
    if (periodic != 0) {
        Uniform(numPoles, order, true, knots);
        *rc = BSSUCC;
        return;
    }
    // Chord-length parameters of the poles, then de Boor's averages of order - 1 of them.
    Scratch params(static_cast<std::size_t>(numPoles));
    if (!params.ok()) {
        *rc = kRcNoScratch;
        return;
    }
    double* t = params.data();
    t[0] = 0.0;
    for (long i = 1; i < numPoles; ++i) {
        const double* a = poles + 3 * (i - 1);
        const double* b = poles + 3 * i;
        const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
        t[i] = t[i - 1] + std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    const double total = t[numPoles - 1];
    if (!(total > splinecore::DistanceTol()) || !std::isfinite(total)) {
        Uniform(numPoles, order, false, knots);
        *rc = BSSUCC;
        return;
    }
    for (long i = 0; i < order; ++i) {
        knots[i] = 0.0;
        knots[numPoles + i] = 1.0;
    }
    const long p = order - 1;
    for (long j = 1; j <= numPoles - order; ++j) {
        double sum = 0.0;
        for (long i = j; i < j + p; ++i)
            sum += t[i];
        knots[j + p] = sum / (p * total);
    }
    // Poles that coincide over a whole window would give a knot of multiplicity order or more
    // (an empty stretch of curve): such a polygon gets uniform knots instead.
    long run = 1;
    for (long i = order + 1; i < numPoles; ++i) {
        run = knots[i] <= knots[i - 1] ? run + 1 : 1;
        if (run >= order) {
            Uniform(numPoles, order, false, knots);
            break;
        }
    }
    for (long i = order; i < numPoles; ++i)
        if (knots[i] <= 0.0 || knots[i] >= 1.0) {
            Uniform(numPoles, order, false, knots);
            break;
        }
    *rc = BSSUCC;
}
