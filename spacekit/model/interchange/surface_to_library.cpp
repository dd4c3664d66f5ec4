// Spatial surface records into the spline library's interchange surface.  Every function nulls
// the caller's pointer first and then hands over one record of the library (BSFreeSurface),
// also after a failure that left a part-filled record there; the temporary curves of a
// conversion are released on every path.
#include "model_support.h"

#include <algorithm>

using namespace spacekit;

namespace {

bool AllocSurface(Status& st, long uOrder, long vOrder, long uNumPoles, long vNumPoles, long rational,
                  ZDLbsp_surface** out)
{
    long rc = BSSUCC;
    BSAllocSurface(uOrder, vOrder, uNumPoles, vNumPoles, rational, 0, out, &rc);
    return st.Library(rc);
}

// The surface's normal runs along the u x v derivative cross product unless the record says
// it is reversed, so a reversed record comes back reversed.
void Orient(ZDLbsp_surface* s, bool reversed)
{
    s->posOrient = reversed ? 0 : 1;
}

bool StartPoint(Status& st, const ZDLbsp_curve* c, tagGPosition& p)
{
    double out[3] = {0, 0, 0};
    long rc = BSSUCC;
    BSCurveEvalDerivs(c, c->knots[c->order - 1], 0, out, &rc);
    p = Pos(out[0], out[1], out[2]);
    return st.Library(rc);
}

bool ConvertCurve(Status& st, const GTypedCurve* tc, LibraryCurve& into)
{
    if (tc == nullptr)
        return st.Fail(ZK_INVALID_ARG);
    return Run(st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(tc, into.address(), s); });
}

// The turned tube faces whichever way the profile and the turn make it; the torus record says
// which way it faces (its minor radius's sign and reverseV), so the surface's posOrient is set
// to agree with the record's normal a quarter along the profile: a point off the axis for every
// kind (the middle of a horn torus's tube circle lies on the axis).
bool FaceLikeTorus(Status& st, const GTorus& torus, ZDLbsp_surface* s)
{
    const double u = 0.75 * s->uKnots[s->uOrder - 1] + 0.25 * s->uKnots[s->uNumPoles];
    const double v = 0.5 * (s->vKnots[s->vOrder - 1] + s->vKnots[s->vNumPoles]);
    double at[3] = {0, 0, 0}, n[3] = {0, 0, 0};
    long rc = BSSUCC;
    BSSurfaceNormal(s, u, v, 0, nullptr, at, n, &rc);
    if (!st.Library(rc))
        return false;
    const tagGPosition point = Pos(at[0], at[1], at[2]);
    double tu = 0.0, tv = 0.0;
    tagGPosition onTorus{};
    tagGUnitVector m{};
    if (!Run(st, [&](long* x) { ZKTorusParFromPosition(&torus, &point, &tu, &tv, x); }) ||
        !Run(st, [&](long* x) { ZKTorusPointOutwardNorm(&torus, tu, tv, 1, &onTorus, &m, x); }))
        return false;
    Orient(s, Dot(Vec(n[0], n[1], n[2]), Vec(m)) < 0.0);
    return true;
}

bool NullOut(Status& st, ZDLbsp_surface** out)
{
    if (out == nullptr)
        return st.Fail(ZK_INVALID_ARG);
    *out = nullptr;
    return true;
}

}  // namespace

void ZKGProjectionToZDLbsp_surface(const GProjection* proj, ZDLbsp_surface** out, long* status)
{
    Status st(status);
    if (!NullOut(st, out))
        return;
    if (proj == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve curve(st);
    if (!ConvertCurve(st, proj->pCurve, curve))
        return;
    const ZDLbsp_curve* c = curve.get();
    if (!AllocSurface(st, c->order, 2, c->numPoles, 2, c->rational, out))
        return;
    tagGPosition p0{};
    if (!StartPoint(st, c, p0))
        return;
    const tagGPosition p1 = Add(p0, proj->projVec);
    long rc = BSSUCC;
    BSProjectedSurface(&rc, c, Raw(p0), Raw(p1), *out);
    if (st.Library(rc))
        Orient(*out, proj->isRevNormal != 0);
}

void ZKGRuledToZDLbsp_surface(const GRuled* ruled, ZDLbsp_surface** out, long* status)
{
    Status st(status);
    if (!NullOut(st, out))
        return;
    if (ruled == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve base(st), top(st);
    if (!ConvertCurve(st, ruled->pBaseCurve, base) || !ConvertCurve(st, ruled->pTopCurve, top))
        return;
    // The library makes the two curves compatible itself (degree raised, knots merged); the
    // surface gets the room that merge can need at most.
    const ZDLbsp_curve* b = base.get();
    const ZDLbsp_curve* t = top.get();
    const long order = std::max<long>(b->order, t->order);
    const long raise = std::max<long>(order - b->order, order - t->order);
    const long room = (static_cast<long>(b->numPoles) + t->numPoles) * (1 + raise) + 4 * order;
    if (!AllocSurface(st, order, 2, room, 2, (b->rational || t->rational) ? 1 : 0, out))
        return;
    long rc = BSSUCC;
    BSRuledSurface(&rc, b, t, *out);
    if (st.Library(rc))
        Orient(*out, ruled->isRevNormal != 0);
}

void ZKGRevolutionToZDLbsp_surface(const GRevolution* rev, ZDLbsp_surface** out, long* status)
{
    Status st(status);
    if (!NullOut(st, out))
        return;
    if (rev == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve profile(st);
    if (!ConvertCurve(st, rev->pCurve, profile))
        return;
    const ZDLbsp_curve* c = profile.get();
    if (!AllocSurface(st, c->order, 3, c->numPoles, 7, 1, out))
        return;
    const tagGPosition a1 = Add(rev->center, Vec(rev->axis));
    long rc = BSSUCC;
    BSRevolvedSurface(&rc, Raw(rev->center), Raw(a1), c, 0, 0.0, rev->sweepAngle * 57.29577951308232, *out);
    if (st.Library(rc))
        Orient(*out, rev->isRevNormal != 0);
}

void ZKGTorusToZDLbsp_surface(const GTorus* torus, ZDLbsp_surface** out, long* status)
{
    Status st(status);
    if (!NullOut(st, out))
        return;
    if (torus == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double R = std::fabs(torus->majorRadius);
    const double r = std::fabs(torus->minorRadius);
    const tagGVector X = Vec(torus->originDir);
    const tagGVector N = Vec(torus->normal);
    const tagGPosition c = Add(torus->center, R, X);
    LibraryCurve profile(st);
    tagGPosition axis0 = torus->center, axis1 = Add(torus->center, N);
    const tagGVector n = Cross(X, N);
    if (Length(n) < kEpsilon) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    if (r <= R) {
        // The whole tube circle in the meridian plane.
        const GEllipse tube{c, Unit(n), Scale(r, X), 1.0};
        if (!Run(st, [&](long* s) { ZKGEllipseToZDLbsp_curve(&tube, profile.address(), s); }))
            return;
    } else {
        // The tube crosses the axis at the angles pi -+ alpha of the tube circle: the outer arc
        // between them for a positive major radius, the inner one (beyond the axis) otherwise.
        const double alpha = std::acos(R / r);
        const double a1 = kPi + alpha, a2 = kPi - alpha;
        const tagGPosition p1 = Add(c, r, Sum(Scale(std::sin(a1), N), Scale(std::cos(a1), X)));
        const tagGPosition p2 = Add(c, r, Sum(Scale(std::sin(a2), N), Scale(std::cos(a2), X)));
        GArc arc{c, Unit(n), Scale(r, X), 1.0, 0.0, 0.0};
        if (torus->majorRadius > 0) {
            arc.startAngle = a1;
            arc.endAngle = a2;
        } else {
            arc.startAngle = a2;
            arc.endAngle = a1;
        }
        if (!Run(st, [&](long* s) { ZKGArcToZDLbsp_curve(&arc, profile.address(), s); }))
            return;
        axis0 = p1;
        axis1 = p2;
    }
    const ZDLbsp_curve* p = profile.get();
    if (!AllocSurface(st, p->order, 3, p->numPoles, 7, 1, out))
        return;
    long rc = BSSUCC;
    BSRevolvedSurface(&rc, Raw(axis0), Raw(axis1), p, 1, 0.0, 0.0, *out);
    if (!st.Library(rc))
        return;
    FaceLikeTorus(st, *torus, *out);
}

void ZKGBspSurfaceToZDLbsp_surface(const GBspSurface* srf, ZDLbsp_surface** out, long* status)
{
    Status st(status);
    if (!NullOut(st, out))
        return;
    // Only 1 counts as rational; a record that promises weights must have them.
    const bool rational = srf != nullptr && srf->rational == 1;
    if (srf == nullptr || srf->pPoles == nullptr || srf->pUKnots == nullptr || srf->pVKnots == nullptr ||
        srf->uNumPoles == 0 || srf->vNumPoles == 0 || (rational && srf->pWeights == nullptr) ||
        srf->uNumKnots != srf->uNumPoles + srf->uOrder || srf->vNumKnots != srf->vNumPoles + srf->vOrder) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!AllocSurface(st, srf->uOrder, srf->vOrder, static_cast<long>(srf->uNumPoles),
                      static_cast<long>(srf->vNumPoles), rational ? 1 : 0, out))
        return;
    ZDLbsp_surface* s = *out;
    s->uPeriodic = srf->uForm == FORM_CLOSED_PERIODIC ? 1 : 0;
    s->vPeriodic = srf->vForm == FORM_CLOSED_PERIODIC ? 1 : 0;
    s->uNonUniform = srf->uNumPoles != srf->uOrder ? 1 : 0;
    s->vNonUniform = srf->vNumPoles != srf->vOrder ? 1 : 0;
    s->rational = rational ? 1 : 0;
    s->uClosed = (srf->uForm == FORM_UNKNOWN || srf->uForm == FORM_OPEN) ? 0 : 1;
    s->vClosed = (srf->vForm == FORM_UNKNOWN || srf->vForm == FORM_OPEN) ? 0 : 1;
    s->posOrient = srf->posOrient;
    s->numBoundaries = 0;
    s->boundaries = nullptr;
    const std::uint64_t count = static_cast<std::uint64_t>(srf->uNumPoles) * srf->vNumPoles;
    for (std::uint64_t i = 0; i < count; ++i) {
        const double w = rational ? srf->pWeights[i] : 1.0;
        s->poles[3 * i] = srf->pPoles[i].x * w;
        s->poles[3 * i + 1] = srf->pPoles[i].y * w;
        s->poles[3 * i + 2] = srf->pPoles[i].z * w;
        if (rational)
            s->weights[i] = w;
    }
    std::copy(srf->pUKnots, srf->pUKnots + srf->uNumKnots, s->uKnots);
    std::copy(srf->pVKnots, srf->pVKnots + srf->vNumKnots, s->vKnots);
    // The poles span a plane when they do not reach out of one (a line or a point is not planar).
    long scope = 0, rc = BSSUCC;
    double normal[3] = {0, 0, 0};
    BSScopeOfPoints(static_cast<long>(count), s->poles, rational ? s->weights : nullptr, &scope, normal, &rc);
    if (st.Library(rc))
        s->planar = scope == 3 ? 1 : 0;
}
