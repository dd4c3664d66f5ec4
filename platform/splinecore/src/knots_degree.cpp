// Degree elevation of a curve in place.
#include <algorithm>

#include "nurbs_core.h"
#include "splinecore.h"

using namespace splinecore::core;

// ---------------------------------------------------------------------------------------
// BSRaiseDegree: raises the curve in place to degree *newDegree (order *newDegree + 1) with
// its shape unchanged; the ends are clamped first when they are not. Every interior knot
// gains the degree difference in multiplicity, so the record's arrays must have room for
// numPoles + (newDegree - degree)·spans poles, spans being BSCountKnotSpans' count (one more
// piece per end when the ends were not clamped is never needed: clamping does not add
// poles). *inPlace is reserved (pass 1). A new degree equal to the current one changes
// nothing. The raise is computed directly on the B-spline (no knot removal), so it never
// fails on a valid curve. Result codes as in splinecore.h.
extern "C" void BSRaiseDegree(long* rc, ZDLbsp_curve* curve, const int16_t* newDegree, const int16_t* inPlace)
{
    (void)inPlace;
    if (!rc)
        return;
    CurveView c;
    const bool okc = checkedView(curve, c);
    if (!okc || !newDegree || *newDegree < c.order - 1 || *newDegree >= kMaxOrder) {
        *rc = kRcBadArgument;
        return;
    }
    const int t = *newDegree - (c.order - 1);
    if (t == 0) {
        *rc = 0;
        return;
    }
    OwnedWork probe(c.n + c.order, c.order, c.weights ? 4 : 3);
    if (!probe.ok()) {
        *rc = kRcNoScratch;
        return;
    }
    loadWork(c, probe.w);
    clampEnds(probe.w);
    const int spans = spanCount(probe.w);
    OwnedWork ow(probe.w.n + t * spans, *newDegree + 1, probe.w.dim);
    if (!ow.ok()) {
        *rc = kRcNoScratch;
        return;
    }
    copyWork(probe.w, ow.w);
    const long r = elevateDegree(ow.w, t);
    if (r != 0) {
        *rc = r;
        return;
    }
    if (!storeWork(ow.w, curve, true)) {
        *rc = kRcNoRoom;
        return;
    }
    *rc = 0;
}
