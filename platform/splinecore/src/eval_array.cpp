// Evaluation of one curve at many parameters: the per-span power form built once per call,
// then Horner's rule per point with the span found by a grid lookup.
#include "nurbs_core.h"
#include "splinecore.h"

using namespace splinecore::core;

namespace {
// Above this order the power basis loses digits that de Boor's algorithm keeps (1e-11 of
// the curve's size at order 8, 1e-9 at order 16), so higher orders go point by point.
constexpr int kPowerFormOrders = 6;
}  // namespace

// ---------------------------------------------------------------------------------------
// BSCurveEvalArray: position and derivatives 1..numDerivs (0 <= numDerivs <= 2) at count
// parameters (in any order), numDerivs + 1 triples per parameter written to out one
// parameter after the other. Outside the domain the end pieces continue, as in
// BSCurveEvalDerivs; the answers agree with it to round-off. count 0 writes nothing. rc:
// 0; BSINARG for a record that fails the record check, a null argument, a negative count or
// numDerivs out of range; BSNOMEMORY when the scratch that a curve of more than about 100
// cubic spans needs is refused (nothing written). Allocates nothing for smaller curves, nor
// for orders above 6, which go through the single-point evaluator.
extern "C" void BSCurveEvalArray(const ZDLbsp_curve* curve, long count, const double* params, long numDerivs,
                                 double* out, long* rc)
{
    if (!rc)
        return;
    CurveView c;
    const bool okc = checkedView(curve, c);
    if (!okc || count < 0 || (count > 0 && (!params || !out)) || numDerivs < 0 || numDerivs > 2) {
        *rc = kRcBadArgument;
        return;
    }
    if (count == 0) {
        *rc = 0;
        return;
    }
    const int nd = static_cast<int>(numDerivs);
    const int stride = 3 * (nd + 1);
    if (c.order > kPowerFormOrders) {
        for (long i = 0; i < count; ++i)
            evalDerivs(c, params[i], nd, out + i * stride);
        *rc = 0;
        return;
    }
    PowerCurve pc;
    if (!pc.build(c, false)) {
        *rc = kRcNoScratch;
        return;
    }
    pc.evalMany(count, params, nd, out);
    *rc = 0;
}
