// Division of a curve by a plane: the curve is cut where it crosses the plane, at the crossing
// nearest the middle of its domain, into the parts before and after it (one on each side of
// the plane near the cut).
#include "splinecore.h"

#include <cmath>
#include <vector>

namespace {

// Signed distance of the curve point from the plane, which holds only for a unit normal. ok is
// cleared on a failed evaluation and never set again, so one check after a whole loop covers all
// its calls.
double Height(const ZDLbsp_curve* curve, double u, const double* point, const double* normal, bool& ok)
{
    double out[3] = {0.0, 0.0, 0.0};
    long rc = BSSUCC;
    BSCurveEvalDerivs(curve, u, 0, out, &rc);
    ok = ok && rc == BSSUCC;
    return (out[0] - point[0]) * normal[0] + (out[1] - point[1]) * normal[1] + (out[2] - point[2]) * normal[2];
}

}  // namespace

extern "C" void BSCurveSplitByPlane(const ZDLbsp_curve* curve, const double* planePoint, const double* planeNormal,
                                    ZDLbsp_curve** first, ZDLbsp_curve** second, long* rc)
{
    if (rc == nullptr)
        return;
    // Both results are nulled before the arguments are checked, so a caller sees null after each
    // failure that follows.
    if (first != nullptr)
        *first = nullptr;
    if (second != nullptr)
        *second = nullptr;
    if (curve == nullptr || planePoint == nullptr || planeNormal == nullptr || first == nullptr || second == nullptr ||
        curve->knots == nullptr || curve->poles == nullptr || curve->order < 2 || curve->numPoles < curve->order) {
        *rc = BSINARG;
        return;
    }
    const double nl =
        std::sqrt(planeNormal[0] * planeNormal[0] + planeNormal[1] * planeNormal[1] + planeNormal[2] * planeNormal[2]);
    if (!(nl > 0.0) || !std::isfinite(nl)) {
        *rc = BSDEGENERATE;
        return;
    }
    // Unit length makes the heights true distances, comparable with tol.
    const double normal[3] = {planeNormal[0] / nl, planeNormal[1] / nl, planeNormal[2] / nl};
    const double lo = curve->knots[curve->order - 1];
    const double hi = curve->knots[curve->numPoles];
    if (!(hi > lo)) {
        *rc = BSINARG;
        return;
    }
    const double tol = BSTolerances[1];
    const double mid = 0.5 * (lo + hi);
    // Cuts this close to an end are refused, as they would leave a part of practically no length.
    const double edge = 1e-9 * (hi - lo);
    // Samples dense enough that a span crossing the plane once shows its sign change.
    const long samples = 16 * (curve->numPoles - curve->order + 1) + 1;
    // samples counts intervals, so there is one more point than that: order 4 with 6 poles gives
    // 49 intervals and 50 points.
    std::vector<double> t(static_cast<std::size_t>(samples) + 1), h(static_cast<std::size_t>(samples) + 1);
    bool ok = true;
    for (long i = 0; i <= samples; ++i) {
        t[i] = lo + (hi - lo) * static_cast<double>(i) / static_cast<double>(samples);
        h[i] = Height(curve, t[i], planePoint, normal, ok);
    }
    if (!ok) {
        *rc = BSINARG;
        return;
    }
    bool found = false;
    double best = 0.0;
    const auto consider = [&](double u) {
        if (u <= lo + edge || u >= hi - edge)
            return;
        // On the domain [0, 10] with candidates 2 and 6, the distances from the middle are 3 and
        // 1, so 6 wins. On a tie the earlier one stays.
        if (!found || std::fabs(u - mid) < std::fabs(best - mid)) {
            best = u;
            found = true;
        }
    };
    for (long i = 0; i <= samples; ++i) {
        if (std::fabs(h[i]) <= tol) {
            consider(t[i]);
            continue;
        }
        // Both ends must lie outside the tolerance; a sample within it is already a candidate by
        // itself, and its crossing would otherwise be searched twice.
        if (i < samples && std::fabs(h[i + 1]) > tol && (h[i] < 0.0) != (h[i + 1] < 0.0)) {
            double a = t[i], b = t[i + 1], ha = h[i];
            // Bisection keeps the sign change between a and b. The count of 80 ends the loop when
            // rounding stops the interval from shrinking to the width asked for.
            for (int k = 0; k < 80 && b - a > 1e-15 * (hi - lo); ++k) {
                const double m = 0.5 * (a + b);
                const double hm = Height(curve, m, planePoint, normal, ok);
                if ((hm < 0.0) == (ha < 0.0)) {
                    a = m;
                    ha = hm;
                } else {
                    b = m;
                }
            }
            consider(0.5 * (a + b));
        }
    }
    if (!found) {
        *rc = BSNOTFOUND;
        return;
    }
    ZDLbsp_curve* a = nullptr;
    ZDLbsp_curve* b = nullptr;
    long code = BSSUCC;
    BSAllocCurve(curve->order, curve->numPoles, curve->rational, 0, &a, &code);
    // The second record is requested only if the first was obtained, so code keeps the first
    // failure.
    if (code == BSSUCC)
        BSAllocCurve(curve->order, curve->numPoles, curve->rational, 0, &b, &code);
    if (code == BSSUCC) {
        const int16_t reserved = 0;
        BSSplitCurve(&code, curve, &best, a, b, &reserved);
    }
    if (code != BSSUCC) {
        // The status of the clean-up goes to a separate variable so that the caller still receives
        // the original error. The results are handed out only after a successful split.
        long ignored = BSSUCC;
        BSfreecv(&ignored, a);
        BSfreecv(&ignored, b);
        *rc = code;
        return;
    }
    *first = a;
    *second = b;
    *rc = BSSUCC;
}
