// Parallel projection of a curve onto a plane.  A parallel projection is an affine map, so the
// projected curve is exactly the curve of the projected poles with the same knots and weights;
// for weighted poles the plane point is weighted too, which keeps w * P' = w * (P + t * d).
#include "splinecore_internal.h"

#include <cstring>

using namespace splinecore;

namespace {

// 1 when the poles span a plane, 0 when they lie on one line (or at one point).
int16_t PolesArePlanar(const ZDLbsp_curve& c)
{
    long n = c.numPoles;
    V3 first = Pole(c, 0);
    long far = -1;
    double farDist = DistanceTol();
    for (long i = 1; i < n; ++i) {
        double d = Norm(Pole(c, i) - first);
        if (d > farDist) {
            farDist = d;
            far = i;
        }
    }
    if (far < 0)
        return 0;
    V3 axis = (1.0 / farDist) * (Pole(c, far) - first);
    for (long i = 1; i < n; ++i) {
        V3 off = Pole(c, i) - first;
        if (Norm(off - Dot(off, axis) * axis) > DistanceTol())
            return 1;
    }
    return 0;
}

}  // namespace

extern "C" {

void BSCurveProjectToPlane(long* rc, const ZDLbsp_curve* curve, const double* planePoint, const double* planeNormal,
                           const double* direction, ZDLbsp_curve* result)
{
    if (!rc)
        return;
    if (!curve || !planePoint || !planeNormal || !result) {
        *rc = BSINARG;
        return;
    }
    long status = CheckCurve(curve);
    if (status != BSSUCC) {
        *rc = status;
        return;
    }
    V3 q = Load(planePoint);
    V3 n = Load(planeNormal);
    double nLen = Norm(n);
    if (!IsFinite(q) || !IsFinite(n) || !(nLen > BSTolerances[6])) {
        *rc = BSDEGENERATE;
        return;
    }
    n = (1.0 / nLen) * n;
    V3 d = n;
    if (direction) {
        d = Load(direction);
        double dLen = Norm(d);
        if (!IsFinite(d) || !(dLen > BSTolerances[6])) {
            *rc = BSDEGENERATE;
            return;
        }
        d = (1.0 / dLen) * d;
    }
    double g = Dot(d, n);
    if (std::fabs(g) < BSTolerances[3]) {
        *rc = BSNOSOLUTION;
        return;
    }
    bool rational = curve->rational != 0;
    status = CheckRoom(*result, curve->order, curve->numPoles, rational);
    if (status != BSSUCC) {
        *rc = status;
        return;
    }
    long numPoles = curve->numPoles;
    // Knots and weights first: the projection may run in place, and memmove handles aliasing.
    std::memmove(result->knots, curve->knots, sizeof(double) * (numPoles + curve->order));
    if (rational)
        std::memmove(result->weights, curve->weights, sizeof(double) * numPoles);
    for (long i = 0; i < numPoles; ++i) {
        double w = rational ? curve->weights[i] : 1.0;
        V3 p = Load(curve->poles + 3 * i);
        double t = Dot(w * q - p, n) / g;
        Store(p + t * d, result->poles + 3 * i);
    }
    result->order = curve->order;
    result->periodic = curve->periodic;
    result->nonUniform = curve->nonUniform;
    result->numPoles = curve->numPoles;
    result->numKnots = curve->numKnots;
    result->rational = curve->rational;
    result->closed = curve->closed;
    result->planar = PolesArePlanar(*result);
    *rc = BSSUCC;
}

}  // extern "C"
