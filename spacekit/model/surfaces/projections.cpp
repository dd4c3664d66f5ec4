// Projections (extrusions): a typed curve swept along projVec.  P(u, v) = C(u) + v d with d =
// unit(projVec) and v a length from 0 to |projVec|; the outward normal is unit(T(u) x d),
// negated by isRevNormal.
#include "surface_support.h"

using namespace spacekit;

namespace {

// Only the pointers are tested. The length of projVec is left to the callers that divide by it.
bool Usable(const GProjection* proj)
{
    return proj != nullptr && proj->pCurve != nullptr && proj->pCurve->pRecord != nullptr;
}

}  // namespace

void ZKProjectionParFromPosition(const GProjection* proj, const tagGPosition* p, double* u, double* v, long* status)
{
    Status st(status);
    if (!Usable(proj) || p == nullptr || u == nullptr || v == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double height = Length(proj->projVec);
    // Without a height there is no sweep direction to divide out.
    if (height < kEpsilon) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGVector d = Scale(1.0 / height, proj->projVec);
    // The line through the position along the sweep, a little longer than the surface is high:
    // where it comes closest to the swept curve is the foot of the position.
    GLine sweep{*p, Unit(d), -1.1 * height, 1.1 * height};
    // The typed curve only points at the local line, so it must not outlive this call.
    GTypedCurve line{};
    line.type = GEOM_LINE;
    line.pRecord = &sweep;
    ClosestCurvePairs pairs;
    if (!ClosestPairsOf(line, *proj->pCurve, pairs, st))
        return;
    // The line went in as the first curve, so the second members of the pair belong to the swept
    // curve. Only the first pair is used. The parameter is brought into the curve's range because
    // ZKProjectionPointOutwardNorm refuses u outside it.
    const double t = IntoCurveRange(*proj->pCurve, pairs.pars2[0]);
    const tagGPosition foot = pairs.points2[0];
    *u = t;
    // Signed: a point below the swept curve has a negative v, as P(u, v) needs to give it back.
    double along = Dot(Diff(*p, foot), d);
    // The ends of the surface stay on it through the round-off of the foot.
    const double snap = kTiny * (height > 1.0 ? height : 1.0);
    // The band is relative above a height of 1 and fixed below it: 50 kTiny for height 50, kTiny
    // for height 0.2. Landing exactly on 0 or height matters because ZKProjectionPointOutwardNorm
    // compares v with both without tolerance. Values farther out are returned unclamped.
    if (std::fabs(along) < snap)
        along = 0.0;
    else if (std::fabs(along - height) < snap)
        along = height;
    *v = along;
}

void ZKProjectionPointOutwardNorm(const GProjection* proj, double u, double v, int wantNormal, tagGPosition* point,
                                  tagGUnitVector* normal, long* status)
{
    Status st(status);
    if (!Usable(proj) || point == nullptr || (wantNormal != 0 && normal == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    double lo = 0.0, hi = 0.0;
    if (!CurveRange(*proj->pCurve, lo, hi, st))
        return;
    const double height = Length(proj->projVec);
    // The test comes before the one for a short projVec, so a zero vector gives ZK_SHORT_VECTOR
    // only with v = 0; any larger v is already out of range.
    if (u < lo || u > hi || v < 0.0 || v > height) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (height < kEpsilon) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    const tagGVector d = Scale(1.0 / height, proj->projVec);
    tagGPosition base{};
    tagGUnitVector tangent{};
    if (wantNormal == 0) {
        if (!Run(st, [&](long* s) { ZKTypedCurveGetPositionFromParameter(proj->pCurve, u, &base, s); }))
            return;
    } else {
        if (!Run(st, [&](long* s) { ZKGTypedCurvePtTan(proj->pCurve, u, &base, &tangent, s); }))
            return;
        // The product vanishes where the curve runs along the sweep, and no normal exists there.
        // Tangent (1,0,0) with d (0,0,1) gives (0,-1,0), or (0,1,0) with isRevNormal set.
        const tagGVector n = Cross(Vec(tangent), d);
        const double len = Length(n);
        if (len < kEpsilon) {
            st.Fail(ZK_SHORT_VECTOR);
            return;
        }
        *normal = Unit(Scale((proj->isRevNormal != 0 ? -1.0 : 1.0) / len, n));
    }
    *point = Add(base, v, d);
}

void ZKProjectionRangeBox(const GProjection* proj, tagGBox* box, long* status)
{
    Status st(status);
    if (!Usable(proj) || box == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGBox b{};
    if (!Run(st, [&](long* s) { ZKTypedCurveRangeBox(proj->pCurve, &b, s); }))
        return;
    // Each swept point lies between a curve point and its copy moved by projVec, so the union of
    // both boxes holds the surface. A curve box with x 0..2, z 0..0 and projVec (1,0,5) gives x
    // 0..3, z 0..5.
    tagGBox moved = b;
    moved.low += proj->projVec;
    moved.high += proj->projVec;
    *box = b | moved;
}

void ZKProjectionTransform(const GProjection* proj, const tagGTransf* T, GProjection* result, long* status)
{
    Status st(status);
    // The caller supplies the result's curve; nothing is allocated here. The result may be the
    // source itself.
    if (!Usable(proj) || T == nullptr || result == nullptr || result->pCurve == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (IsSingular(*T)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    result->projVec = proj->projVec * *T;
    if (result != proj) {
        result->isRevNormal = proj->isRevNormal;
        result->isOrtho = proj->isOrtho;
        result->cappedWPlanes = proj->cappedWPlanes;
    }
    Run(st, [&](long* s) { ZKTypedCurveTransform(proj->pCurve, T, result->pCurve, s); });
}

void ZKProjectionValid(const GProjection* proj, int* valid, long* status)
{
    Status st(status);
    if (proj == nullptr || valid == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *valid = 0;
    // A null projection is an argument error, but one without a curve is a proper question
    // answered with 0.
    if (!Usable(proj))
        return;
    const double tol = GetDistanceTolerance();
    if (Length(proj->projVec) < tol)
        return;
    int curveValid = 0;
    if (!Run(st, [&](long* s) { ZKTypedCurveValid(proj->pCurve, &curveValid, s); }) || curveValid == 0)
        return;
    CurveShape shape{};
    if (!ShapeOfCurve(*proj->pCurve, shape, st))
        return;
    const tagGVector sweep = proj->projVec;
    // For a planar curve the shape's direction is the plane's normal, for a straight one the
    // line's own. A closed planar curve swept within its plane encloses no side wall.
    if (shape.scope == kScopePlanar && shape.closed && shape.direction.IsOrthogonal(sweep))
        return;
    // A line swept along itself covers no area.
    if (shape.scope == kScopeCollinear && shape.direction.IsColinear(sweep))
        return;
    // The isOrtho flag must be true of the geometry: a circle in the xy plane passes with projVec
    // (0,0,5) and fails with (1,0,5).
    if (proj->isOrtho != 0 && !((shape.scope == kScopePlanar && shape.direction.IsColinear(sweep)) ||
                                (shape.scope == kScopeCollinear && shape.direction.IsOrthogonal(sweep))))
        return;
    // End caps are plane faces, so the curve must be planar and closed to bound them.
    if (proj->cappedWPlanes != 0 && !(shape.scope == kScopePlanar && shape.closed))
        return;
    *valid = 1;
}
