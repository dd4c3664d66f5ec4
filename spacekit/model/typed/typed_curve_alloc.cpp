// A typed curve shaped like another: the same code and every owned array sized as the model's,
// nothing copied.  Surfaces that own curves and the typed-geometry layer build their copies on it.
#include "model_support.h"

using namespace spacekit;

void ZKTypedCurveAllocWithCurve(const GTypedCurve* model, GTypedCurve* out, long* status)
{
    Status st(status);
    if (model == nullptr || out == nullptr ||
        (model->pRecord == nullptr &&
         (model->type == GEOM_LINESTRING || model->type == GEOM_COMPLEXSTRING || model->type == GEOM_BSPCURVE))) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Zero-filled, so that whatever a later step leaves unallocated reads as absent to FreeMem.
    out->pRecord = AllocZeroed(1, ZK_CURVE_BLOCK_SIZE);
    if (out->pRecord == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    out->type = model->type;
    switch (model->type) {
    case GEOM_LINESTRING: {
        const GLineString* m = static_cast<const GLineString*>(model->pRecord);
        Run(st, [&](long* s) { ZKGLineStringAllocMem(m->numPoints, static_cast<GLineString*>(out->pRecord), s); });
        return;
    }
    case GEOM_COMPLEXSTRING: {
        const GComplexString* m = static_cast<const GComplexString*>(model->pRecord);
        Run(st, [&](long* s) {
            ZKComplexStringAllocFrmGTypedCurve(m->numCurves, m->pCurves, static_cast<GComplexString*>(out->pRecord), s);
        });
        return;
    }
    case GEOM_BSPCURVE: {
        const GBspCurve* m = static_cast<const GBspCurve*>(model->pRecord);
        Run(st, [&](long* s) {
            ZKGBspCurveAllocMem(m->numPoles, m->order, m->rational, static_cast<GBspCurve*>(out->pRecord), s);
        });
        return;
    }
    default:
        return;
    }
}
