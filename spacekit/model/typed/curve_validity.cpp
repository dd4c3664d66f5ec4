// Validity of spatial curves held in typed wrappers: each kind's structural rules, the stored
// form and scope bytes within their codes, complex-string members that join end to start.
// Validity answers in its flag; the status is kept for failures of the checks themselves.
#include "model_support.h"

#include <vector>

using namespace spacekit;

namespace {

bool LineValid(const GLine& l)
{
    const double tol = GetDistanceTolerance();
    return std::isfinite(l.start) && std::isfinite(l.end) && l.start <= l.end &&
           std::fabs(Length(Vec(l.direction)) - 1.0) <= tol;
}

bool LineStringValid(const GLineString& ls)
{
    return ls.pPoints != nullptr && ls.numPoints >= 2 && ls.form <= FORM_CLOSED_PERIODIC && ls.scope <= NON_PLANAR;
}

// The structural rules of a B-spline record: arrays for its counts, order and counts that
// agree, a knot vector that clamps and repeats no interior knot more than order - 1 times,
// code bytes in range, positive weights, a source curve that is itself valid.
bool BspValid(const GBspCurve& b, Status& st, bool& valid)
{
    valid = b.pPoles != nullptr && b.pKnots != nullptr && (b.rational == 0 || b.pWeights != nullptr);
    if (!valid)
        return true;
    if (b.order < 2 || b.numPoles < b.order || b.numKnots != b.numPoles + b.order)
        valid = false;
    if (valid) {
        long knotsOk = 0;
        long nested = ZK_OK;
        const double tol = 10.0 * kEpsilon * (1.0 + std::fabs(b.pKnots[b.numKnots - 1] - b.pKnots[0]));
        ZKCheckKnots(b.numKnots, b.order, b.pKnots, tol, &knotsOk, &nested);
        if (!st.Take(nested))
            return false;
        if (knotsOk == 0)
            valid = false;
    }
    if (b.scope > NON_PLANAR || b.form > FORM_CLOSED_PERIODIC || b.properties > 3)
        valid = false;
    if (b.rational != 0 && b.pWeights != nullptr)
        for (std::uint32_t i = 0; i < b.numPoles; ++i)
            if (!(b.pWeights[i] > 0.0))
                valid = false;
    if (b.pCurve != nullptr) {
        long member = 0;
        if (!Run(st, [&](long* s) { ZKTypedCurveValid(b.pCurve, &member, s); }))
            return false;
        if (member == 0)
            valid = false;
    }
    return true;
}

bool ComplexValid(const GComplexString& cs, Status& st, bool& valid)
{
    valid = cs.pCurves != nullptr && cs.numCurves >= 1 && cs.form <= FORM_CLOSED_PERIODIC && cs.scope <= NON_PLANAR;
    if (!valid)
        return true;
    tagGPosition previousEnd{};
    for (std::uint32_t i = 0; i < cs.numCurves; ++i) {
        const GTypedCurve& m = cs.pCurves[i];
        if (m.type == GEOM_COMPLEXSTRING) {
            valid = false;
            return true;
        }
        long member = 0;
        if (!Run(st, [&](long* s) { ZKTypedCurveValid(&m, &member, s); }))
            return false;
        if (member == 0) {
            valid = false;
            return true;
        }
        tagGPosition s0{}, e0{};
        if (!Run(st, [&](long* s) { ZKGetGTypedCurveEndPts(&m, &s0, &e0, s); }))
            return false;
        // Members run on from one another.
        if (i > 0 && !previousEnd.IsEqual(s0))
            valid = false;
        previousEnd = e0;
    }
    return true;
}

}  // namespace

void ZKTypedCurveValid(const GTypedCurve* tc, long* valid, long* status)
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
    bool ok = true;
    int flag = 0;
    long nested = ZK_OK;
    switch (tc->type) {
    case GEOM_LINE:
        ok = LineValid(*static_cast<const GLine*>(r));
        break;
    case GEOM_LINESTRING:
        ok = LineStringValid(*static_cast<const GLineString*>(r));
        break;
    case GEOM_COMPLEXSTRING:
        if (!ComplexValid(*static_cast<const GComplexString*>(r), st, ok))
            return;
        break;
    case GEOM_ELLIPSE:
        ZKEllipseValid(static_cast<const GEllipse*>(r), &flag, &nested);
        if (!st.Take(nested))
            return;
        ok = flag != 0;
        break;
    case GEOM_ARC:
        ZKArcValid(static_cast<const GArc*>(r), &flag, &nested);
        if (!st.Take(nested))
            return;
        ok = flag != 0;
        break;
    case GEOM_BSPCURVE:
        if (!BspValid(*static_cast<const GBspCurve*>(r), st, ok))
            return;
        break;
    default:
        ok = false;
        break;
    }
    if (!ok)
        *valid = 0;
}
