// Projections (extrusions): a typed curve swept along projVec.  P(u, v) = C(u) + v d with d =
// unit(projVec) and v a length from 0 to |projVec|; the outward normal is unit(T(u) x d),
// negated by isRevNormal.
#include "surface_support.h"

using namespace spacekit;

namespace {

// The curve's own parameter range; a line string's is its arc length.
bool CurveRange(const GTypedCurve& c, double& lo, double& hi, Status& st)
{
    switch (c.type) {
    case GEOM_LINE: {
        const GLine& l = *static_cast<const GLine*>(c.pRecord);
        lo = l.start;
        hi = l.end;
        return true;
    }
    case GEOM_LINESTRING:
        lo = 0.0;
        return Run(st, [&](long* s) { ZKTypedCurveLength(&c, &hi, s); });
    case GEOM_COMPLEXSTRING:
        lo = 0.0;
        hi = static_cast<const GComplexString*>(c.pRecord)->numCurves;
        return true;
    case GEOM_ELLIPSE:
        lo = -kHuge;
        hi = kHuge;
        return true;
    case GEOM_ARC: {
        const GArc& a = *static_cast<const GArc*>(c.pRecord);
        lo = a.startAngle;
        hi = a.endAngle;
        if (hi < lo)
            std::swap(lo, hi);
        return true;
    }
    case GEOM_BSPCURVE: {
        const GBspCurve& b = *static_cast<const GBspCurve*>(c.pRecord);
        if (b.pKnots == nullptr || b.order == 0 || b.numPoles < b.order)
            return st.Fail(ZK_INVALID_ARG);
        lo = b.pKnots[b.order - 1];
        hi = b.pKnots[b.numPoles];
        return true;
    }
    default:
        return st.Fail(ZK_INVALID_ARG);
    }
}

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
    if (height < kEpsilon) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGVector d = Scale(1.0 / height, proj->projVec);
    // The line through the position along the sweep, long enough to reach the curve from any
    // point of the surface; the curve point nearest it is the foot of the position.
    GLine line{*p, Unit(d), -1.1 * height, 1.1 * height};
    LibraryCurve lineCurve(st);
    LibraryCurve sweptCurve(st);
    if (!Run(st, [&](long* s) { ZKGLineToZDLbsp_curve(&line, lineCurve.address(), s); }) ||
        !Run(st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(proj->pCurve, sweptCurve.address(), s); }))
        return;
    long count = 0;
    double *params1 = nullptr, *params2 = nullptr, *points1 = nullptr, *points2 = nullptr;
    double distance = 0.0;
    long rc = BSSUCC;
    BSCurveCurveMinDist(lineCurve.get(), sweptCurve.get(), &count, &params1, &params2, &points1, &points2, &distance,
                        &rc);
    tagGPosition foot{};
    const bool found = rc == BSSUCC && count > 0 && points1 != nullptr && points2 != nullptr;
    // Of the pairs the library reports, the curve point nearest the line itself: the pairs are
    // near-equal in distance, and each is measured again against the exact line.
    double best = kHuge;
    for (long i = 0; found && i < count; ++i) {
        const tagGPosition b = Pos(points2[3 * i], points2[3 * i + 1], points2[3 * i + 2]);
        const double off = Length(Cross(Diff(b, *p), d));
        if (off < best) {
            best = off;
            foot = b;
        }
    }
    BSFreeMemory(params1);
    BSFreeMemory(params2);
    BSFreeMemory(points1);
    BSFreeMemory(points2);
    if (!st.Library(rc))
        return;
    if (!found) {
        st.Fail(ZK_NO_SOLUTION);
        return;
    }
    double t = 0.0;
    if (!Run(st, [&](long* s) { ZKGetGTypedCurveParFromGPosition(proj->pCurve, &foot, &t, s); }))
        return;
    *u = t;
    // Signed: a point below the swept curve has a negative v, as P(u, v) needs to give it back.
    double along = Dot(Diff(*p, foot), d);
    // The ends of the surface stay on it through the round-off of the foot.
    const double snap = kTiny * (height > 1.0 ? height : 1.0);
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
    if (!Run(st, [&](long* s) { ZKGTypedCurvePtTan(proj->pCurve, u, &base, &tangent, s); }))
        return;
    if (wantNormal != 0) {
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
    tagGBox moved = b;
    moved.low += proj->projVec;
    moved.high += proj->projVec;
    *box = b | moved;
}

void ZKProjectionTransform(const GProjection* proj, const tagGTransf* T, GProjection* result, long* status)
{
    Status st(status);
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
    if (!Usable(proj))
        return;
    const double tol = GetDistanceTolerance();
    if (Length(proj->projVec) < tol)
        return;
    long curveValid = 0;
    if (!Run(st, [&](long* s) { ZKTypedCurveValid(proj->pCurve, &curveValid, s); }) || curveValid == 0)
        return;
    CurveShape shape{};
    if (!ShapeOfCurve(*proj->pCurve, shape, st))
        return;
    const tagGVector sweep = proj->projVec;
    if (shape.scope == kScopePlanar && shape.closed && shape.direction.IsOrthogonal(sweep))
        return;
    if (shape.scope == kScopeCollinear && shape.direction.IsColinear(sweep))
        return;
    if (proj->isOrtho != 0 && !((shape.scope == kScopePlanar && shape.direction.IsColinear(sweep)) ||
                                (shape.scope == kScopeCollinear && shape.direction.IsOrthogonal(sweep))))
        return;
    if (proj->cappedWPlanes != 0 && !(shape.scope == kScopePlanar && shape.closed))
        return;
    *valid = 1;
}
