// Moving a curve so that it passes through a point at a parameter.
#include <algorithm>
#include <cmath>

#include "nurbs_core.h"
#include "splinecore.h"

using namespace splinecore::core;

// ---------------------------------------------------------------------------------------
// BSModifyCurveThroughPoint: a copy of the curve whose poles are moved so that it passes
// through point (3 doubles) at parameter u; knots, weights and every pole outside the span
// of u stay. spread non-zero shares the move among the poles of the span in proportion to
// their influence (the least change of the poles that does it); 0 moves only the pole of the
// largest influence. allocate non-zero: *result receives a new record from BSAllocCurve of
// the curve's order, pole count and rationality (the caller frees it with BSfreecv);
// allocate 0: *result is the caller's record of that size, overwritten. Result codes as in splinecore.h.
extern "C" void BSModifyCurveThroughPoint(const ZDLbsp_curve* curve, double u, const double* point, long spread,
                                          long allocate, ZDLbsp_curve** result, long* rc)
{
    if (!rc)
        return;
    CurveView c;
    const bool okc = checkedView(curve, c);
    if (!okc || !point || !result || !std::isfinite(u)) {
        *rc = kRcBadArgument;
        return;
    }
    if (!(u >= c.first() && u <= c.last())) {
        *rc = kRcOutOfRange;
        return;
    }
    ZDLbsp_curve* out = nullptr;
    if (allocate) {
        *result = nullptr;
        long arc = 0;
        BSAllocCurve(static_cast<int16_t>(c.order), c.n, static_cast<int16_t>(c.weights ? 1 : 0), 0, &out, &arc);
        if (arc != 0 || !out) {
            *rc = kRcNoScratch;
            return;
        }
    } else {
        out = *result;
        if (!out || !out->poles || !out->knots || (c.weights && !out->weights)) {
            *rc = out ? kRcNoRoom : kRcBadArgument;
            return;
        }
    }
    const int p = c.order - 1;
    const int k = findSpan(c, u);
    double N[kMaxOrder * kMaxOrder];
    basisDerivs(c.knots, k, p, u, 0, N);
    double R[kMaxOrder];
    double W = 0.0;
    for (int i = 0; i <= p; ++i) {
        R[i] = N[i] * (c.weights ? c.weights[k - p + i] : 1.0);
        W += R[i];
    }
    for (int i = 0; i <= p; ++i)
        R[i] /= W;
    double now[3];
    evalDerivs(c, u, 0, now);
    const double D[3] = {point[0] - now[0], point[1] - now[1], point[2] - now[2]};
    // Copy first (out may not be the curve), then move the span's poles.
    if (out != curve) {
        std::copy(c.poles, c.poles + 3 * c.n, out->poles);
        std::copy(c.knots, c.knots + c.n + c.order, out->knots);
        if (c.weights)
            std::copy(c.weights, c.weights + c.n, out->weights);
        out->order = curve->order;
        out->numPoles = curve->numPoles;
        out->numKnots = c.n + c.order;
        out->rational = curve->rational;
        out->periodic = curve->periodic;
        out->planar = curve->planar;
        out->closed = curve->closed;
    }
    double sum2 = 0.0;
    int top = 0;
    for (int i = 0; i <= p; ++i) {
        sum2 += R[i] * R[i];
        if (R[i] > R[top])
            top = i;
    }
    for (int i = 0; i <= p; ++i) {
        double f;
        if (spread)
            f = R[i] / sum2;
        else
            f = i == top ? 1.0 / R[top] : 0.0;
        if (f == 0.0)
            continue;
        const int idx = k - p + i;
        const double w = c.weights ? c.weights[idx] : 1.0;
        for (int d = 0; d < 3; ++d)
            out->poles[3 * idx + d] += f * D[d] * w;
    }
    *result = out;
    *rc = 0;
}
