// Spatial B-spline curves made from poles or through points.
#include "model_support.h"

#include <algorithm>

using namespace spacekit;

namespace {

// Nothing is freed here: whatever the record pointed to must be released by its owner beforehand.
void Clear(GBspCurve& b)
{
    b.pPoles = nullptr;
    b.pWeights = nullptr;
    b.pKnots = nullptr;
    b.pCurve = nullptr;
    b.numPoles = 0;
    b.numKnots = 0;
}

}  // namespace

// The record keeps the poles unweighted, while the library and the classifiers get a weighted
// scratch copy. Scope, knots and form are set in that order because ZKSetForm takes the first two
// as input. A failure part-way leaves the arrays allocated so far attached to the record for the
// caller to release.
void ZKCreateGBspCurve(const tagGPosition* poles, const double* weights, const double* knots, unsigned long numPoles,
                       const GTypedCurve* source, unsigned char order, long periodic, GBspCurve* out, long* status)
{
    Status st(status);
    if (out == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    Clear(*out);
    // The range is tested before numPoles is narrowed to 32 bits below.
    if (poles == nullptr || order < 2 || numPoles < order || numPoles > BS_MAX_POLES)
        return (void)st.Fail(ZK_INVALID_ARG);
    const std::uint32_t n = static_cast<std::uint32_t>(numPoles);
    const bool rational = weights != nullptr;
    out->rational = rational ? 1 : 0;
    if (rational) {
        if ((out->pWeights = AllocArray<double>(n)) == nullptr)
            return (void)st.Fail(ZK_NO_MEMORY);
        std::copy(weights, weights + n, out->pWeights);
    }
    out->numPoles = n;
    if ((out->pPoles = AllocArray<tagGPosition>(n)) == nullptr)
        return (void)st.Fail(ZK_NO_MEMORY);
    std::copy(poles, poles + n, out->pPoles);
    Scratch<tagGPosition, 100> weighted(n);
    if (weighted.data() == nullptr)
        return (void)st.Fail(ZK_NO_MEMORY);
    // A pole (2,4,6) with weight 0.5 goes in as (1,2,3); without weights the factor is 1.
    for (std::uint32_t i = 0; i < n; ++i) {
        const double w = rational ? weights[i] : 1.0;
        weighted.data()[i] = Pos(poles[i].x * w, poles[i].y * w, poles[i].z * w);
    }
    const double* wp = Raw(weighted.data()[0]);
    if (!Run(st, [&](long* s) { ZKSetScope(n, wp, rational ? 1 : 0, weights, &out->scope, s); }))
        return;
    out->numKnots = n + order;
    if ((out->pKnots = AllocArray<double>(out->numKnots)) == nullptr)
        return (void)st.Fail(ZK_NO_MEMORY);
    // Given knots must number numPoles + order, so 8 for 4 poles of order 4. Without them the
    // library derives the same number from the weighted poles.
    if (knots != nullptr) {
        std::copy(knots, knots + out->numKnots, out->pKnots);
    } else {
        long rc = BSSUCC;
        BSCurveKnotsFromPoints(&rc, n, wp, order, periodic, out->pKnots);
        if (!st.Library(rc))
            return;
    }
    if (!Run(st, [&](long* s) {
            ZKSetForm(n, order, weighted.data(), weights, out->pKnots, out->scope, periodic, &out->form, s);
        }))
        return;
    // The source curve is the caller's: the record keeps a copy of its own, so that freeing
    // either one never frees the other.
    if (source != nullptr) {
        out->pCurve = AllocArray<GTypedCurve>(1);
        if (out->pCurve == nullptr)
            return (void)st.Fail(ZK_NO_MEMORY);
        if (!Run(st, [&](long* s) { ZKGTypedCurveCopyWithAlloc(source, out->pCurve, s); }))
            return;
    }
    // A negative length marks it as not yet computed; ZKBspCurveGetKnotTolerance then measures the
    // poles instead.
    out->length = -1.0;
    out->order = order;
    out->properties = 0;
}

void ZKFitGBspCurve(const tagGPosition* points, long count, unsigned char order, unsigned char startFlag,
                    unsigned char endFlag, long flag, const double* startTangent, const double* endTangent,
                    GBspCurve* out, long* status)
{
    Status st(status);
    // A flag of 1 demands its tangent; any other value means that end is free, and a tangent
    // passed with it is ignored.
    if (points == nullptr || out == nullptr || count < 2 || order < 2 || order > BS_MAX_ORDER ||
        (startFlag == 1 && startTangent == nullptr) || (endFlag == 1 && endTangent == nullptr))
        return (void)st.Fail(ZK_INVALID_ARG);
    // The library works on this copy, so the caller's points cannot change.
    HeapBlock copy(sizeof(tagGPosition) * static_cast<std::size_t>(count));
    if (copy.get() == nullptr)
        return (void)st.Fail(ZK_NO_MEMORY);
    tagGPosition* pts = static_cast<tagGPosition*>(copy.get());
    std::copy(points, points + count, pts);
    LibraryCurve curve(st);
    long rc = BSSUCC;
    // The curve must exist before the interpolation fills it. For 10 points of order 4 the size
    // passed is 13.
    BSAllocCurve(order, count + order - 1, 0, 0, curve.address(), &rc);
    if (!st.Library(rc))
        return;
    const bool withStart = startFlag == 1;
    const bool withEnd = endFlag == 1;
    BSInterpolatePoints(count, Raw(pts[0]), order, withStart ? 1 : 0, withEnd ? 1 : 0, flag,
                        withStart ? startTangent : nullptr, withEnd ? endTangent : nullptr, curve.get(), &rc);
    if (!st.Library(rc))
        return;
    // This is the last step, so its result needs no test: a failure is already recorded in the
    // status.
    Run(st, [&](long* s) { ZKZDLbsp_curveToGBspCurve(curve.get(), out, s); });
}
