// The parameter space of each typed-curve kind and the questions asked in it: the range,
// the point at a parameter, whether a parameter lies in the range, and the knot tolerance.
#include "model_support.h"

using namespace spacekit;

void ZKTypedCurveGetParameterRange(const GTypedCurve* tc, double* lo, double* hi, long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || lo == nullptr || hi == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const void* r = tc->pRecord;
    switch (tc->type) {
    case GEOM_LINE: {
        const GLine& l = *static_cast<const GLine*>(r);
        *lo = l.start;
        *hi = l.end;
        break;
    }
    case GEOM_LINESTRING: {
        double length = 0.0;
        if (!Run(st, [&](long* s) { ZKTypedCurveLength(tc, &length, s); }))
            return;
        *lo = 0.0;
        *hi = length;
        break;
    }
    case GEOM_COMPLEXSTRING:
        *lo = 0.0;
        *hi = static_cast<const GComplexString*>(r)->numCurves;
        break;
    case GEOM_ELLIPSE:
        *lo = 0.0;
        *hi = kTwoPi;
        break;
    case GEOM_ARC: {
        // An arc through angle 0 (end below start) runs on past 2pi.
        const GArc& a = *static_cast<const GArc*>(r);
        *lo = a.startAngle;
        *hi = a.endAngle < a.startAngle ? a.endAngle + kTwoPi : a.endAngle;
        break;
    }
    case GEOM_BSPCURVE: {
        const GBspCurve& b = *static_cast<const GBspCurve*>(r);
        if (b.pKnots == nullptr || b.order < 1 || b.numKnots != b.numPoles + b.order) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        *lo = b.pKnots[b.order - 1];
        *hi = b.pKnots[b.numPoles];
        break;
    }
    default:
        // Nothing written for a code without a parameter space.
        st.Fail(ZK_INVALID_ARG);
        break;
    }
}
