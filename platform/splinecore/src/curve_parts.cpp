// Part of a curve between two parameters and the deletion of such a part, on the part-between-
// parameters operation: a closed curve has two parts between two parameters and the middle
// parameter picks the one holding it.
#include "splinecore_internal.h"

#include <algorithm>
#include <cmath>

using namespace splinecore;

namespace {

bool EndsMeet(const ZDLbsp_curve* c)
{
    if (c->closed != 0)
        return true;
    double a[3], b[3];
    long rc = 0;
    BSCurveEvalDerivs(c, c->knots[c->order - 1], 0, a, &rc);
    if (rc != 0)
        return false;
    BSCurveEvalDerivs(c, c->knots[c->numPoles], 0, b, &rc);
    if (rc != 0)
        return false;
    return Norm(Load(a) - Load(b)) <= DistanceTol();
}

// The part from u1 to u2 (over the seam when u1 > u2 on a closed curve) into dest through a
// working record of the library's own room.
long PartInto(const ZDLbsp_curve* c, double u1, double u2, ZDLbsp_curve* dest)
{
    ZDLbsp_curve* work = nullptr;
    long rc = 0;
    BSAllocCurve(c->order, 2L * c->numPoles + c->order, c->rational, 0, &work, &rc);
    if (rc != BSSUCC)
        return rc;
    const int16_t flag = 0;
    BSCurvePartBetweenParams(&rc, c, &u1, &u2, work, &flag);
    if (rc == BSSUCC)
        BSCopyCurve(&rc, work, dest);
    long freeRc = 0;
    BSfreecv(&freeRc, work);
    return rc != BSSUCC ? rc : freeRc;
}

bool Finite(double a, double b, double c)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

}  // namespace

extern "C" void BSPartOfCurve(long* rc, const ZDLbsp_curve* curve, double first, double middle, double second,
                              ZDLbsp_curve* part)
{
    if (rc == nullptr)
        return;
    *rc = curve == nullptr || part == nullptr || !Finite(first, middle, second) ? BSINARG : CheckCurve(curve);
    if (*rc != BSSUCC)
        return;
    const double lo = curve->knots[curve->order - 1], hi = curve->knots[curve->numPoles];
    const double a = std::min(std::max(first, lo), hi), b = std::min(std::max(second, lo), hi);
    if (a == b) {
        *rc = BSINARG;
        return;
    }
    const double m = std::min(a, b), M = std::max(a, b);
    if (EndsMeet(curve) && !(m < middle && middle < M))
        *rc = PartInto(curve, M, m, part);
    else
        *rc = PartInto(curve, m, M, part);
}

extern "C" void BSPartialDelete(const ZDLbsp_curve* curve, double first, double middle, double second, long* count,
                                ZDLbsp_curve* piece1, ZDLbsp_curve* piece2, long* rc)
{
    if (rc == nullptr)
        return;
    *rc = curve == nullptr || count == nullptr || piece1 == nullptr || !Finite(first, middle, second)
              ? BSINARG
              : CheckCurve(curve);
    if (*rc != BSSUCC)
        return;
    *count = 0;
    const double lo = curve->knots[curve->order - 1], hi = curve->knots[curve->numPoles];
    const double a = std::min(std::max(first, lo), hi), b = std::min(std::max(second, lo), hi);
    const double m = std::min(a, b), M = std::max(a, b);
    const double kt = DistanceTol() / std::max(1.0, hi - lo);
    if (M - m <= kt || (m - lo <= kt && hi - M <= kt)) {
        *rc = BSINARG;
        return;
    }
    if (EndsMeet(curve)) {
        // What is left is the other part between the two parameters: over the seam when the
        // removed one holds the middle parameter.
        *rc = m < middle && middle < M ? PartInto(curve, M, m, piece1) : PartInto(curve, m, M, piece1);
        if (*rc == BSSUCC)
            *count = 1;
        return;
    }
    if (m - lo <= kt) {
        *rc = PartInto(curve, M, hi, piece1);
        if (*rc == BSSUCC)
            *count = 1;
        return;
    }
    if (hi - M <= kt) {
        *rc = PartInto(curve, lo, m, piece1);
        if (*rc == BSSUCC)
            *count = 1;
        return;
    }
    if (piece2 == nullptr) {
        *rc = BSINARG;
        return;
    }
    *rc = PartInto(curve, lo, m, piece1);
    if (*rc == BSSUCC)
        *rc = PartInto(curve, M, hi, piece2);
    if (*rc == BSSUCC)
        *count = 2;
}
