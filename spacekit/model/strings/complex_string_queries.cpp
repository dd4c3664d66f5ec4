// Queries of spatial complex strings: end points, the point and tangent at a string parameter
// (member j covers [j, j + 1)), and the parameter of a position.
#include "model_support.h"

using namespace spacekit;

namespace {

bool Usable(const GComplexString* cs)
{
    return cs != nullptr && cs->numCurves >= 1 && cs->pCurves != nullptr;
}

// The member's own parameter range.
bool MemberRange(const GTypedCurve& tc, double& lo, double& hi, Status& st)
{
    if (tc.pRecord == nullptr)
        return st.Fail(ZK_INVALID_ARG);
    switch (tc.type) {
    case GEOM_LINE: {
        const GLine* l = static_cast<const GLine*>(tc.pRecord);
        lo = l->start;
        hi = l->end;
        return true;
    }
    case GEOM_LINESTRING: {
        lo = 0.0;
        long nested = ZK_OK;
        hi = 0.0;
        ZKTypedCurveLength(&tc, &hi, &nested);
        return st.Take(nested);
    }
    case GEOM_ELLIPSE:
        // One turn: the angle range of the whole ellipse, not the unbounded sentinel, which would
        // put every string parameter of the member at an infinite angle.
        lo = 0.0;
        hi = kTwoPi;
        return true;
    case GEOM_ARC: {
        const GArc* a = static_cast<const GArc*>(tc.pRecord);
        lo = a->startAngle;
        hi = a->endAngle;
        if (hi < lo)
            hi += kTwoPi;
        return true;
    }
    case GEOM_BSPCURVE: {
        // The valid range, which an unclamped knot vector extends beyond at both ends.
        const GBspCurve* b = static_cast<const GBspCurve*>(tc.pRecord);
        if (b->pKnots == nullptr || b->order < 1 || b->numKnots != b->numPoles + b->order)
            return st.Fail(ZK_INVALID_ARG);
        lo = b->pKnots[b->order - 1];
        hi = b->pKnots[b->numPoles];
        return true;
    }
    default:
        return st.Fail(ZK_INVALID_ARG);
    }
}

}  // namespace

void ZKGetGComplexStringEndPts(const GComplexString* cs, tagGPosition* start, tagGPosition* end, long* status)
{
    Status st(status);
    if (!Usable(cs) || start == nullptr || end == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition s{}, e{}, ignored{};
    long nested = ZK_OK;
    ZKGetGTypedCurveEndPts(&cs->pCurves[0], &s, &ignored, &nested);
    if (!st.Take(nested))
        return;
    ZKGetGTypedCurveEndPts(&cs->pCurves[cs->numCurves - 1], &ignored, &e, &nested);
    if (!st.Take(nested))
        return;
    *start = s;
    *end = e;
}

void ZKGComplexStringPtTan(const GComplexString* cs, double t, tagGPosition* point, tagGUnitVector* tangent,
                           long* status)
{
    Status st(status);
    const double tol = GetDistanceTolerance();
    if (!Usable(cs) || point == nullptr || tangent == nullptr || !(t >= -tol) || !(t <= cs->numCurves + tol)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    long i = t <= 0.0 ? 0 : static_cast<long>(t);
    if (i != 0 && t - i < tol)
        --i;
    if (i >= static_cast<long>(cs->numCurves))
        i = static_cast<long>(cs->numCurves) - 1;
    const GTypedCurve& member = cs->pCurves[i];
    double lo = 0.0, hi = 0.0;
    if (!MemberRange(member, lo, hi, st))
        return;
    // An arc's angle between its start and its (unwrapped) end is one the arc accepts as it is,
    // whatever turn its angles are counted in.
    const double u = lo + (t - i) * (hi - lo);
    long nested = ZK_OK;
    ZKGTypedCurvePtTan(&member, u, point, tangent, &nested);
    st.Take(nested);
}

// Each member is projected on by itself and the nearest one answers, through its own parameter:
// the string parameter is then the inverse of ZKGComplexStringPtTan, whatever the members'
// parameterisations, and a degenerate member (which a merged curve would drop) keeps its place.
// A point at a joint is credited to the member that ends there, as PtTan reads it.
void ZKGetGComplexStringParFromGPosition(const GComplexString* cs, const tagGPosition* p, double* t, long* status)
{
    Status st(status);
    if (!Usable(cs) || p == nullptr || t == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    long best = -1;
    double bestDist = 0.0;
    tagGPosition bestFoot{};
    bool bestDegenerate = true;
    for (std::uint32_t i = 0; i < cs->numCurves; ++i) {
        const GTypedCurve& member = cs->pCurves[i];
        double lo = 0.0, hi = 0.0;
        if (!MemberRange(member, lo, hi, st))
            return;
        LibraryCurve curve(st);
        if (!Run(st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(&member, curve.address(), s); }))
            return;
        double u = 0.0, dist = 0.0;
        tagGPosition foot{};
        long rc = BSSUCC;
        BSProjectPointOnCurve(curve.get(), Raw(*p), &u, Raw(foot), &dist, &rc);
        if (!st.Library(rc))
            return;
        const bool degenerate = !(hi > lo);
        // A degenerate member wins only where no member with a length is as near.
        bool better = best < 0 || dist < bestDist;
        if (best >= 0 && degenerate != bestDegenerate)
            better = degenerate ? dist < bestDist : dist <= bestDist;
        if (better) {
            best = static_cast<long>(i);
            bestDist = dist;
            bestFoot = foot;
            bestDegenerate = degenerate;
        }
    }
    const GTypedCurve& member = cs->pCurves[best];
    double lo = 0.0, hi = 0.0;
    if (!MemberRange(member, lo, hi, st))
        return;
    if (!(hi > lo)) {
        *t = static_cast<double>(best);
        return;
    }
    double u = lo;
    if (!Run(st, [&](long* s) { ZKGetGTypedCurveParFromGPosition(&member, &bestFoot, &u, s); }))
        return;
    // The arc answers an angle of its ellipse; counted from the arc's own start angle it falls
    // inside [lo, hi], the window the point-and-tangent query reads.
    if (member.type == GEOM_ARC) {
        while (u < lo)
            u += kTwoPi;
        while (u > hi && u - kTwoPi >= lo)
            u -= kTwoPi;
    }
    double f = (u - lo) / (hi - lo);
    f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
    *t = best + f;
}
