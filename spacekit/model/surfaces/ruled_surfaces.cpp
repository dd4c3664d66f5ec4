// Ruled surfaces: straight rulings between equal parameters of a base curve (v = 0) and a top
// curve (v = 1).  u runs over the base curve's own parameter range [lo, hi]; the interchange
// surface the library builds takes both curves over [0, 1], so it is evaluated at
// ((u - lo) / (hi - lo), v).
#include "library_surface.h"
#include "surface_support.h"

#include <algorithm>

using namespace spacekit;

namespace {

bool Usable(const GRuled* r)
{
    return r != nullptr && r->pBaseCurve != nullptr && r->pTopCurve != nullptr && r->pBaseCurve->pRecord != nullptr &&
           r->pTopCurve->pRecord != nullptr;
}

// Not a complex string, or one of a single member.
bool SinglePiece(const GTypedCurve& c)
{
    return c.type != GEOM_COMPLEXSTRING || static_cast<const GComplexString*>(c.pRecord)->numCurves == 1;
}

// A curve that has collapsed to a point may only be a B-spline curve, or a chain of them.
bool MayCollapse(const GTypedCurve& c)
{
    if (c.type == GEOM_BSPCURVE)
        return true;
    if (c.type != GEOM_COMPLEXSTRING)
        return false;
    const GComplexString& cs = *static_cast<const GComplexString*>(c.pRecord);
    if (cs.pCurves == nullptr)
        return false;
    for (std::uint32_t i = 0; i < cs.numCurves; ++i)
        if (cs.pCurves[i].type != GEOM_BSPCURVE)
            return false;
    return true;
}

bool IsEndOf(const tagGPosition& p, const tagGPosition& a, const tagGPosition& b)
{
    return p.IsEqual(a) || p.IsEqual(b);
}

// The closest pairs of the two curves, released on every path.
struct ClosestPairs {
    int count = 0;
    double* pars1 = nullptr;
    double* pars2 = nullptr;
    tagGPosition* points1 = nullptr;
    tagGPosition* points2 = nullptr;
    double distance = 0.0;
    ClosestPairs() = default;
    ClosestPairs(const ClosestPairs&) = delete;
    ClosestPairs& operator=(const ClosestPairs&) = delete;
    ~ClosestPairs()
    {
        ZKFree(pars1);
        ZKFree(pars2);
        ZKFree(points1);
        ZKFree(points2);
    }
};

// Closed flag and scope (the spline library's numbering, with the plane normal) of a curve.
bool Shape(const GTypedCurve& c, CurveShape& shape, Status& st)
{
    int closed = 0;
    tagGVector normal{};
    if (!Run(st, [&](long* s) { ZKTypedCurveIsClosed(const_cast<GTypedCurve*>(&c), &closed, s); }) ||
        !Run(st, [&](long* s) { ZKTypedCurveTstPlan(&c, &shape.scope, &normal, s); }))
        return false;
    shape.closed = closed != 0;
    shape.direction = Unit(normal);
    return true;
}

// A new empty typed-curve wrapper in `slot` when it has none; false (status 6) when refused.
bool EnsureWrapper(Status& st, GTypedCurve*& slot)
{
    if (slot != nullptr)
        return true;
    slot = AllocArray<GTypedCurve>(1);
    return slot != nullptr || st.Fail(ZK_NO_MEMORY);
}

}  // namespace

void ZKRuledPointOutwardNorm(const GRuled* ruled, double u, double v, int wantNormal, tagGPosition* point,
                             tagGUnitVector* normal, long* status)
{
    (void)wantNormal;  // the normal comes with the point from the library either way
    Status st(status);
    if (!Usable(ruled) || point == nullptr || normal == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    double lo = 0.0, hi = 0.0;
    if (!Run(st, [&](long* s) { ZKTypedCurveGetParameterRange(ruled->pBaseCurve, &lo, &hi, s); }))
        return;
    // An unbounded base (a line out to the system's infinity) has no finite surface to evaluate.
    if (!(std::fabs(lo) < kHuge && std::fabs(hi) < kHuge) || hi < lo) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double tol = GetDistanceTolerance();
    if (u < lo - tol || u > hi + tol || v < -tol || v > 1.0 + tol) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // A base of no parameter length has one parameter: the start of the rulings.
    const double span = hi - lo;
    double un = span > kTiny * std::max(1.0, std::fabs(lo)) ? (u - lo) / span : 0.0;
    un = std::min(1.0, std::max(0.0, un));
    const double vn = std::min(1.0, std::max(0.0, v));
    TemporarySurface lib(st);
    if (!Run(st, [&](long* s) { ZKGRuledToZDLbsp_surface(ruled, lib.address(), s); }))
        return;
    tagGPosition at{};
    double n[3] = {0.0, 0.0, 0.0};
    long rc = BSSUCC;
    BSSurfaceNormal(lib.get(), un, vn, 0, nullptr, Raw(at), n, &rc);
    if (rc != BSSUCC) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double sign = ruled->isRevNormal != 0 ? -1.0 : 1.0;
    *point = at;
    *normal = BuildUnitVector(sign * n[0], sign * n[1], sign * n[2]);
}

void ZKRuledRangeBox(const GRuled* ruled, tagGBox* box, long* status)
{
    Status st(status);
    if (!Usable(ruled) || box == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGBox base{}, top{};
    if (!Run(st, [&](long* s) { ZKTypedCurveRangeBox(ruled->pBaseCurve, &base, s); }) ||
        !Run(st, [&](long* s) { ZKTypedCurveRangeBox(ruled->pTopCurve, &top, s); }))
        return;
    *box = base | top;
}

void ZKRuledTransform(const GRuled* ruled, const tagGTransf* T, GRuled* result, long* status)
{
    Status st(status);
    if (!Usable(ruled) || T == nullptr || result == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (IsSingular(*T)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (result != ruled) {
        result->isRevNormal = ruled->isRevNormal;
        result->properties = ruled->properties;
        result->cappedWPlanes = ruled->cappedWPlanes;
        if (!EnsureWrapper(st, result->pBaseCurve) || !EnsureWrapper(st, result->pTopCurve))
            return;
    }
    if (!Run(st, [&](long* s) { ZKTypedCurveTransform(ruled->pBaseCurve, T, result->pBaseCurve, s); }) ||
        !Run(st, [&](long* s) { ZKTypedCurveTransform(ruled->pTopCurve, T, result->pTopCurve, s); }))
        return;
    if (ruled->pSurface == nullptr) {
        // The result's own spline no longer stands for its curves: released, not dropped.
        if (result->pSurface != nullptr && !Run(st, [&](long* s) { ZKGBspSurfaceFreeAll(result->pSurface, s); }))
            return;
        result->pSurface = nullptr;
        return;
    }
    if (result->pSurface == nullptr) {
        result->pSurface = AllocArray<GBspSurface>(1);
        if (result->pSurface == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
    }
    Run(st, [&](long* s) { ZKBspSurfaceTransform(ruled->pSurface, T, result->pSurface, s); });
}

void ZKRuledValid(const GRuled* ruled, int* valid, long* status)
{
    Status st(status);
    if (ruled == nullptr || valid == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *valid = 0;
    if (!Usable(ruled))
        return;
    const GTypedCurve& base = *ruled->pBaseCurve;
    const GTypedCurve& top = *ruled->pTopCurve;
    int curveValid = 0;
    if (!Run(st, [&](long* s) { ZKTypedCurveValid(&base, &curveValid, s); }) || curveValid == 0)
        return;
    if (!Run(st, [&](long* s) { ZKTypedCurveValid(&top, &curveValid, s); }) || curveValid == 0)
        return;
    // Rulings join piece to piece: both single, or chains of as many members.
    const bool baseSingle = SinglePiece(base), topSingle = SinglePiece(top);
    if (baseSingle != topSingle)
        return;
    if (!baseSingle && static_cast<const GComplexString*>(base.pRecord)->numCurves !=
                           static_cast<const GComplexString*>(top.pRecord)->numCurves)
        return;
    CurveShape baseShape{}, topShape{};
    if (!Shape(base, baseShape, st) || !Shape(top, topShape, st))
        return;
    const bool baseDegenerate = baseShape.scope == kScopeDegenerate;
    const bool topDegenerate = topShape.scope == kScopeDegenerate;
    if (baseDegenerate && (topDegenerate || !MayCollapse(base)))
        return;
    if (topDegenerate && !MayCollapse(top))
        return;
    // The curves may touch only end to end.
    tagGPosition b0{}, b1{}, t0{}, t1{};
    if (!Run(st, [&](long* s) { ZKGetGTypedCurveEndPts(&base, &b0, &b1, s); }) ||
        !Run(st, [&](long* s) { ZKGetGTypedCurveEndPts(&top, &t0, &t1, s); }))
        return;
    ClosestPairs pairs;
    if (!Run(st, [&](long* s) {
            ZKMinDistBet2TypedCurves(&base, &top, &pairs.count, &pairs.pars1, &pairs.pars2, &pairs.points1,
                                     &pairs.points2, &pairs.distance, s);
        }))
        return;
    if (pairs.count > 0 && pairs.distance < GetDistanceTolerance()) {
        if (pairs.count > 2)
            return;
        for (int k = 0; k < pairs.count; ++k)
            if (!IsEndOf(pairs.points1[k], t0, t1) || !IsEndOf(pairs.points2[k], b0, b1) ||
                !IsEndOf(pairs.points1[k], b0, b1) || !IsEndOf(pairs.points2[k], t0, t1))
                return;
    }
    if (ruled->cappedWPlanes != 0) {
        const bool baseCap = baseShape.closed && baseShape.scope == kScopePlanar;
        const bool topCap = topShape.closed && topShape.scope == kScopePlanar;
        if (!(baseCap && topCap)) {
            // One end a point, the other a closed planar curve: the point must stand off its plane.
            const bool pointOverBase = topDegenerate && baseCap;
            const bool pointOverTop = baseDegenerate && topCap;
            if (!pointOverBase && !pointOverTop)
                return;
            const tagGVector n = Vec(pointOverBase ? baseShape.direction : topShape.direction);
            const tagGPosition onPlane = pointOverBase ? b0 : t0;
            const tagGPosition apex = pointOverBase ? t0 : b0;
            if (std::fabs(Dot(n, Diff(apex, onPlane))) <= GetDistanceTolerance())
                return;
        }
    }
    if (ruled->pSurface != nullptr) {
        int surfaceValid = 0;
        if (!Run(st, [&](long* s) { ZKBspSurfaceValid(ruled->pSurface, 0, &surfaceValid, s); }) || surfaceValid == 0)
            return;
    }
    *valid = 1;
}
