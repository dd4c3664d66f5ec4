// Knot insertion, raising every interior knot to full multiplicity, clamping the ends,
// normalising the knot vector and counting the knot spans.
#include <algorithm>
#include <cmath>

#include "nurbs_core.h"
#include "splinecore.h"

using namespace splinecore::core;

// ---------------------------------------------------------------------------------------
// BSInsertKnot: inserts the knot *u into the curve in place, keeping its shape. With *asTimes
// non-zero *count is the number of insertions; with 0 it is the multiplicity wanted. Either
// way a knot never exceeds multiplicity order - 1. The caller's arrays must have room for
// numPoles + *count poles (weights) and numPoles + *count + order knots; numPoles and
// numKnots are updated. Result codes as in splinecore.h.
extern "C" void BSInsertKnot(long* rc, ZDLbsp_curve* curve, const double* u, const long* count, const int16_t* asTimes)
{
    if (!rc)
        return;
    CurveView c;
    const bool okc = checkedView(curve, c);
    if (!okc || !u || !count || *count < 0 || *count > 4096 || !asTimes) {
        *rc = kRcBadArgument;
        return;
    }
    if (!(*u > c.first() && *u < c.last())) {
        *rc = kRcOutOfRange;
        return;
    }
    const int have = multiplicity(c.knots, c.n + c.order, *u);
    const int times = *asTimes ? static_cast<int>(*count) : std::max(0, static_cast<int>(*count) - have);
    OwnedWork ow(c.n + times, c.order, c.weights ? 4 : 3);
    if (!ow.ok()) {
        *rc = kRcNoScratch;
        return;
    }
    loadWork(c, ow.w);
    insertKnot(ow.w, *u, times);
    if (!storeWork(ow.w, curve, true)) {
        *rc = kRcNoRoom;
        return;
    }
    *rc = 0;
}

// ---------------------------------------------------------------------------------------
// BSRaiseKnotMultToDegree: out receives the curve with every interior knot raised to
// multiplicity order - 1 (a chain of Bezier pieces of unchanged shape). out's arrays must
// have room for order + (numPoles - order)·(order - 1) poles; the counts, order, rational
// flag, poles, weights and knots of out are written and its periodic, planar and closed
// flags copied. Result codes as in splinecore.h.
extern "C" void BSRaiseKnotMultToDegree(const ZDLbsp_curve* in, ZDLbsp_curve* out, long* rc)
{
    if (!rc)
        return;
    CurveView c;
    const bool okc = checkedView(in, c);
    if (!okc || !out) {
        *rc = kRcBadArgument;
        return;
    }
    const int cap = c.order + (c.n - c.order) * (c.order - 1);
    OwnedWork ow(std::max(cap, c.n), c.order, c.weights ? 4 : 3);
    if (!ow.ok()) {
        *rc = kRcNoScratch;
        return;
    }
    loadWork(c, ow.w);
    const int p = c.order - 1;
    for (int k = c.order; k < c.n; ++k) {
        const double u = c.knots[k];
        if (u > c.first() && u < c.last() && u != c.knots[k - 1])
            insertKnot(ow.w, u, p);
    }
    if (!storeWork(ow.w, out)) {
        *rc = kRcNoRoom;
        return;
    }
    if (out != in) {
        out->periodic = in->periodic;
        out->planar = in->planar;
        out->closed = in->closed;
    }
    *rc = 0;
}

// ---------------------------------------------------------------------------------------
// BSMakeEndKnotsMultiple: clamps both ends in place: the first and the last order knots
// become equal to the domain's ends, the shape on the domain unchanged. The pole count stays
// or shrinks, so the record's arrays always have room. A clamped curve is left as it is.
// Result codes as in splinecore.h.
extern "C" void BSMakeEndKnotsMultiple(long* rc, ZDLbsp_curve* curve)
{
    if (!rc)
        return;
    CurveView c;
    const bool okc = checkedView(curve, c);
    if (!okc) {
        *rc = kRcBadArgument;
        return;
    }
    OwnedWork ow(c.n + c.order, c.order, c.weights ? 4 : 3);
    if (!ow.ok()) {
        *rc = kRcNoScratch;
        return;
    }
    loadWork(c, ow.w);
    if (!isClamped(ow.w)) {
        clampEnds(ow.w);
        storeWork(ow.w, curve, true);
    }
    *rc = 0;
}

// ---------------------------------------------------------------------------------------
// BSNormalizeKnots: re-parameterises a knot vector of *numPoles + *order knots in place so
// that the domain [knot[order-1], knot[numPoles]] becomes [0, 1]; the shape is unchanged.
// A caller holding a record passes &record->order and &record->numPoles. Result codes as in splinecore.h.
extern "C" void BSNormalizeKnots(long* rc, const int16_t* order, const int32_t* numPoles, double* knots)
{
    if (!rc)
        return;
    if (!order || !numPoles || !knots || *order < 2 || *order > kMaxOrder || *numPoles < *order) {
        *rc = kRcBadArgument;
        return;
    }
    const int k = *order, n = *numPoles, m = n + k;
    for (int i = 1; i < m; ++i) {
        if (!(knots[i] >= knots[i - 1])) {
            *rc = kRcBadArgument;
            return;
        }
    }
    const double a = knots[k - 1], b = knots[n];
    if (!(b > a)) {
        *rc = kRcBadArgument;
        return;
    }
    const double s = 1.0 / (b - a);
    for (int i = 0; i < m; ++i)
        knots[i] = (knots[i] - a) * s;
    knots[k - 1] = 0.0;
    knots[n] = 1.0;
    for (int i = 0; i < k - 1; ++i)
        knots[i] = std::min(knots[i], 0.0);
    *rc = 0;
}

extern "C" void BSMapKnotsToRange(long numKnots, double* knots, double lo, double hi, long* rc)
{
    if (!rc)
        return;
    if (!knots || numKnots < 2 || !std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) {
        *rc = kRcBadArgument;
        return;
    }
    for (long i = 0; i < numKnots; ++i) {
        if (!std::isfinite(knots[i]) || (i > 0 && !(knots[i] >= knots[i - 1]))) {
            *rc = kRcBadArgument;
            return;
        }
    }
    const double a = knots[0], b = knots[numKnots - 1];
    if (!(b > a)) {
        *rc = kRcBadArgument;
        return;
    }
    // The ends land exactly on lo and hi, and knots equal before stay equal after.
    const double s = (hi - lo) / (b - a);
    for (long i = 0; i < numKnots; ++i) {
        if (knots[i] == a)
            knots[i] = lo;
        else if (knots[i] == b)
            knots[i] = hi;
        else
            knots[i] = std::min(hi, std::max(lo, lo + (knots[i] - a) * s));
    }
    *rc = 0;
}

// ---------------------------------------------------------------------------------------
// BSCountKnotSpans: the number of non-empty knot spans of a clamped curve, i.e. its Bezier
// pieces, with the distinct knot values (values) and their multiplicities (mults). Only the
// knots 0 ... *numPoles are read, so the caller may pass the curve's order or an order it is
// going to raise the curve to; both arrays need room for *numPoles + 1 entries. Result codes as in splinecore.h.
extern "C" void BSCountKnotSpans(long* rc, const int16_t* order, const int32_t* numPoles, const double* knots,
                                 long* spans, double* values, int32_t* mults)
{
    if (!rc)
        return;
    if (!order || !numPoles || !knots || !spans || !values || !mults || *order < 2 || *numPoles < 2) {
        *rc = kRcBadArgument;
        return;
    }
    const int n = *numPoles;
    int distinct = 0;
    for (int i = 0; i <= n; ++i) {
        if (i > 0 && !(knots[i] >= knots[i - 1])) {
            *rc = kRcBadArgument;
            return;
        }
        if (i == 0 || knots[i] != knots[i - 1]) {
            values[distinct] = knots[i];
            mults[distinct] = 1;
            ++distinct;
        } else {
            ++mults[distinct - 1];
        }
    }
    *spans = distinct - 1;
    *rc = 0;
}
