// BSDataReduction: a curve with fewer poles within the chord height of a given one.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "fit_rational_core.h"

namespace splinecore {
namespace {

using ext::OwnedCurve;

// Samples the curve and refits those points over the same parameter range. An order of 0 keeps the
// curve's own, and maxPoles 0 sets no limit on the poles.
long reduce(const ZDLbsp_curve* c, long order, long maxPoles, const double* startTangent, const double* endTangent,
            OwnedCurve& out)
{
    if (CheckCurve(c) != BSSUCC)
        return BSINARG;
    if (order == 0)
        order = c->order;
    if (order < 2 || order > BS_MAX_ORDER || maxPoles < 0 || (maxPoles > 0 && maxPoles < order))
        return BSINARG;
    const double tol = core::tolerance(10, 1e-3);
    // These are 32 samples per non-empty span plus the final end, so two spans give 65 points.
    std::vector<double> t = ext::sampleParams(c, 32);
    std::vector<V3> q;
    for (double u : t)
        q.push_back(ext::pointAt(c, u));
    ext::FitEnds ends;
    double d[6];
    // A null or zero-length tangent leaves that end's derivative free.
    if (startTangent && Norm(Load(startTangent)) > 0.0) {
        ext::evalAt(c, t.front(), 1, d);
        const V3 v = Load(startTangent);
        ends.startDeriv = true;
        // The fit keeps the curve's parameter, so the given direction takes the speed the curve
        // has at that end. d holds the point first and the derivative from d + 3.
        ends.d0 = (Norm(Load(d + 3)) / Norm(v)) * v;
    }
    if (endTangent && Norm(Load(endTangent)) > 0.0) {
        ext::evalAt(c, t.back(), 1, d);
        const V3 v = Load(endTangent);
        ends.endDeriv = true;
        ends.d1 = (Norm(Load(d + 3)) / Norm(v)) * v;
    }
    double worst = 0.0;
    int at = 0;
    // The fitter refines towards half the tolerance, while the check below accepts up to the full
    // value. With tol 0.01, spans are split above 0.005, yet a final error of 0.008 still passes.
    long rc =
        ext::fitPoints(q, t, static_cast<int>(order), ends, 0.5 * tol, static_cast<int>(maxPoles), out, &worst, &at);
    if (rc != 0)
        return rc == BSSINGULAR ? BSNOCONVERGE : rc;
    if (worst > tol) {
        out.reset();
        return BSNOCONVERGE;
    }
    out->planar = c->planar;
    return BSSUCC;
}

}  // namespace
}  // namespace splinecore

using namespace splinecore;

extern "C" void BSDataReduction(const ZDLbsp_curve* curve, long order, long maxPoles, const double* startTangent,
                                const double* endTangent, long freeEnds, long paramKind, long r1, long r2,
                                double* startPoint, long r3, double* endPoint, ZDLbsp_curve** result, long* rc)
{
    (void)freeEnds, (void)paramKind, (void)r1, (void)r2, (void)r3;
    if (!rc)
        return;
    if (!result) {
        *rc = BSINARG;
        return;
    }
    *result = nullptr;
    // The end points are evaluated on the new curve, before release empties the holder. On failure
    // they are left unwritten and *result stays null.
    try {
        ext::OwnedCurve out;
        const long r = reduce(curve, order, maxPoles, startTangent, endTangent, out);
        if (r == 0) {
            if (startPoint)
                ext::evalAt(out.get(), ext::firstParam(out.get()), 0, startPoint);
            if (endPoint)
                ext::evalAt(out.get(), ext::lastParam(out.get()), 0, endPoint);
            *result = out.release();
        }
        *rc = r;
    } catch (const std::bad_alloc&) {
        *rc = BSNOMEMORY;
    }
}
