// Knot removal that leaves the shape unchanged, and re-opening a closed curve at a knot.
#include <algorithm>
#include <cmath>

#include "nurbs_core.h"
#include "splinecore.h"

using namespace splinecore::core;

// ---------------------------------------------------------------------------------------
// BSRemoveKnotsNoChange: out receives the curve with every interior knot removed (as many
// times as it can be) whose removal moves the curve by at most tol (0 or less: tolerance
// entry 1, the distance tolerance). For a rational curve the bound is carried into the
// weighted poles the textbook way (tol·min weight / (1 + largest pole)). first and last
// restrict the knots tried to indices first..last of the knot vector (0, 0: all). out's
// arrays need the input's size; workKnots (numKnots doubles) may be null. *removed (may be
// null) gets the number of knots removed. Result codes as in splinecore.h.
extern "C" void BSRemoveKnotsNoChange(const ZDLbsp_curve* in, long first, long last, double tol, ZDLbsp_curve* out,
                                      long* removed, double* workKnots, long* rc)
{
    (void)workKnots;
    if (!rc)
        return;
    CurveView c;
    const bool okc = checkedView(in, c);
    if (!okc || !out || first < 0 || last < 0) {
        *rc = kRcBadArgument;
        return;
    }
    OwnedWork ow(c.n, c.order, c.weights ? 4 : 3);
    if (!ow.ok()) {
        *rc = kRcNoScratch;
        return;
    }
    WorkCurve& w = ow.w;
    loadWork(c, w);
    double d = tol > 0.0 ? tol : tolerance(1, 1e-10);
    if (c.weights) {
        double wmin = INFINITY, pmax = 0.0;
        for (int i = 0; i < c.n; ++i) {
            wmin = std::min(wmin, c.weights[i]);
            for (int k = 0; k < 3; ++k)
                pmax = std::max(pmax, std::fabs(c.poles[3 * i + k] / c.weights[i]));
        }
        d = d * wmin / (1.0 + pmax);
    }
    const int p = c.order - 1;
    long total = 0;
    bool again = true;
    while (again) {
        again = false;
        for (int r = p + 1; r < w.n; ++r) {
            const double u = w.U[r];
            if (w.U[r + 1] == u || !(u > w.U[p] && u < w.U[w.n]))
                continue;
            if (first || last) {
                if (r < first || r > last)
                    continue;
            }
            int s = 1;
            while (w.U[r - s] == u)
                ++s;
            const int got = removeKnot(w, r, s, s, d);
            if (got > 0) {
                total += got;
                again = true;
                break;
            }
        }
    }
    if (!storeWork(w, out)) {
        *rc = kRcNoRoom;
        return;
    }
    if (out != in) {
        out->periodic = in->periodic;
        out->planar = in->planar;
        out->closed = in->closed;
    }
    if (removed)
        *removed = total;
    *rc = 0;
}

// ---------------------------------------------------------------------------------------
// BSRemoveKnot: removes the seam of a closed curve: out receives the same closed curve run
// from the knot value *u to the end and on from the start back to *u, so that *u becomes
// both ends and the old ends an interior knot of multiplicity order - 1. out's arrays need
// room for 2·numPoles - 1 poles. A *u at either end gives a copy. *keep is reserved (pass 1).
// Result codes as in splinecore.h.
extern "C" void BSRemoveKnot(long* rc, const ZDLbsp_curve* curve, const double* u, const int16_t* keep,
                             ZDLbsp_curve* out)
{
    (void)keep;
    if (!rc)
        return;
    CurveView c;
    const bool okc = checkedView(curve, c);
    if (!okc || !u || !out) {
        *rc = kRcBadArgument;
        return;
    }
    if (!(*u >= c.first() && *u <= c.last())) {
        *rc = kRcOutOfRange;
        return;
    }
    *rc = wrapPart(c, *u, *u, out);
    if (*rc == 0 && out != curve) {
        out->periodic = curve->periodic;
        out->planar = curve->planar;
        out->closed = 1;
    }
}
