// Validity of spatial curves held in typed wrappers: the code picks the record's own validity
// function, whose flag is the answer.  Codes of no curve kind, and missing blocks, are invalid.
#include "model_support.h"

using namespace spacekit;

void ZKTypedCurveValid(const GTypedCurve* tc, int* valid, long* status)
{
    Status st(status);
    if (valid == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *valid = 1;
    if (tc == nullptr || tc->pRecord == nullptr) {
        *valid = 0;
        return;
    }
    const void* r = tc->pRecord;
    // The record functions answer in int or long flags; a failing check leaves the flag at 1,
    // so that callers read it only with status 0.
    int flag = 1;
    long wide = 1;
    switch (tc->type) {
    case GEOM_LINE:
        if (Run(st, [&](long* s) { ZKLineValid(static_cast<const GLine*>(r), &flag, s); }))
            *valid = flag;
        break;
    case GEOM_LINESTRING:
        if (Run(st, [&](long* s) { ZKLineStringValid(static_cast<const GLineString*>(r), &flag, s); }))
            *valid = flag;
        break;
    case GEOM_COMPLEXSTRING:
        if (Run(st, [&](long* s) { ZKComplexStringValid(static_cast<const GComplexString*>(r), &wide, s); }))
            *valid = wide;
        break;
    case GEOM_ELLIPSE:
        if (Run(st, [&](long* s) { ZKEllipseValid(static_cast<const GEllipse*>(r), &flag, s); }))
            *valid = flag;
        break;
    case GEOM_ARC:
        if (Run(st, [&](long* s) { ZKArcValid(static_cast<const GArc*>(r), &flag, s); }))
            *valid = flag;
        break;
    case GEOM_BSPCURVE:
        if (Run(st, [&](long* s) { ZKBspCurveValid(static_cast<const GBspCurve*>(r), &wide, s); }))
            *valid = wide;
        break;
    default:
        *valid = 0;
        break;
    }
}
