// The spline library's interchange curve back into spatial records.  Poles come back
// unweighted; scope and form are computed afresh; arcs and ellipses only from curves the
// library recognises as conics.
#include "conic_support.h"

#include <algorithm>

using namespace spacekit;

namespace {

// A curve whose counts agree and whose arrays are there: safe to read to its counts.
bool Readable(const ZDLbsp_curve* c)
{
    // The knot count must be poles plus order: 7 poles of order 4 need 11 knots. Weights are
    // demanded only of a rational curve.
    return c != nullptr && c->poles != nullptr && c->knots != nullptr && c->order >= 1 && c->numPoles >= 1 &&
           c->numKnots == c->numPoles + c->order && (c->rational == 0 || c->weights != nullptr);
}

// The library keeps a rational pole multiplied by its weight, so the weight is divided out here:
// stored (4, 2, 0) with weight 2 gives (2, 1, 0). A zero weight divides by 1 instead, which
// returns the stored coordinates unchanged. ZKGBspCurveToZDLbsp_curve does the multiplication on
// the way in.
tagGPosition UnweightedPole(const ZDLbsp_curve& c, long i)
{
    const double* p = c.poles + 3 * i;
    const double w = (c.rational != 0 && c.weights[i] != 0.0) ? c.weights[i] : 1.0;
    return Pos(p[0] / w, p[1] / w, p[2] / w);
}

bool ScopeAndForm(const ZDLbsp_curve& c, unsigned char& scope, unsigned char& form, Status& st)
{
    long nested = ZK_OK;
    // The scope comes first because the form computation takes it as input. These calls get the
    // library's own weighted poles together with the weights, not the unweighted ones.
    ZKSetScope(c.numPoles, c.poles, c.rational, c.rational != 0 ? c.weights : nullptr, &scope, &nested);
    if (!st.Take(nested))
        return false;
    ZKSetFormCurve(&c, scope, &form, &nested);
    return st.Take(nested);
}

// What the library reads in a conic curve, and the start position and unit tangent there.
struct ConicStart {
    std::int16_t kind = 0;
    tagGPosition centre{};
    double r1 = 0.0;
    double r2 = 0.0;
    tagGPosition majorEnd{};
    tagGPosition start{};
    tagGVector tangent{};
};

// Fills k in two steps: the library first names the conic and its axes, then the curve is
// evaluated at its start. The start and tangent are needed because ConicEllipse derives the
// turning direction from them, not from the normal returned here.
bool ReadConic(const ZDLbsp_curve& c, ConicStart& k, Status& st)
{
    double normal[3], sweep = 0, other[3], minorEnd[3], startAngle = 0;
    long rc = BSSUCC;
    BSCurveIsConic(&c, &k.kind, Raw(k.centre), &k.r1, &k.r2, normal, &sweep, Raw(k.majorEnd), other, minorEnd,
                   &startAngle, &rc);
    if (!st.Library(rc))
        return false;
    // Any other kind the library reports has no ellipse record to go into, so it is refused as an
    // invalid argument.
    if (k.kind != BS_CONIC_CIRCLE && k.kind != BS_CONIC_ELLIPSE)
        return st.Fail(ZK_INVALID_ARG);
    double eval[6] = {0, 0, 0, 0, 0, 0};
    // The knot at index order - 1 is where the curve's parameter range begins; for order 3 that is
    // knots[2]. With one derivative asked for, eval holds the position in its first three places
    // and the first derivative in the last three.
    BSCurveEvalDerivs(&c, c.knots[c.order - 1], 1, eval, &rc);
    if (!st.Library(rc))
        return false;
    k.start = Pos(eval[0], eval[1], eval[2]);
    double t[3] = {eval[3], eval[4], eval[5]};
    BSNormalizeVector(&rc, t);
    if (!st.Library(rc))
        return false;
    k.tangent = Vec(t[0], t[1], t[2]);
    return true;
}

// The ellipse fields of a conic curve: centre, major axis, ratio and the normal about which the
// curve turns counter-clockwise.  `strict` refuses a normal that cannot be found (arcs).
bool ConicEllipse(const ConicStart& k, bool strict, GEllipse& e, Status& st)
{
    e.center = k.centre;
    if (k.kind == BS_CONIC_CIRCLE) {
        // A circle has no major axis of its own, so the radius to the start point serves. The
        // start angle is then 0 by construction, and ZKZDLbsp_curveToGArc relies on that.
        e.majorAxis = Diff(k.start, k.centre);
        e.minorMajorRatio = 1.0;
    } else {
        e.majorAxis = Diff(k.majorEnd, k.centre);
        e.minorMajorRatio = k.r2 / k.r1;
    }
    const tagGVector radial = Vec(BuildUnitVector(k.centre, k.start));
    // Radius cross tangent points along the axis about which the curve turns counter-clockwise.
    // With the centre at the origin, start (1, 0, 0) and tangent (0, 1, 0) give (0, 0, 1); the
    // reversed tangent (0, -1, 0) gives (0, 0, -1).
    const tagGVector n = Cross(radial, k.tangent);
    if (strict && Length(n) < kEpsilon)
        return st.Fail(ZK_INVALID_ARG);
    e.normal = Unit(n);
    return true;
}

}  // namespace

void ZKZDLbsp_curveToGBspCurve(const ZDLbsp_curve* curve, GBspCurve* bsp, long* status)
{
    Status st(status);
    if (bsp == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The pointers are nulled before any check, so whatever is non-null after a failure was
    // allocated here. A failure part way can leave earlier arrays in place for the caller to free,
    // as ZKZDLbsp_curveToGTypedCurve does.
    bsp->pPoles = nullptr;
    bsp->pWeights = nullptr;
    bsp->pKnots = nullptr;
    bsp->pCurve = nullptr;
    if (!Readable(curve)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const ZDLbsp_curve& c = *curve;
    bsp->numPoles = static_cast<std::uint32_t>(c.numPoles);
    bsp->numKnots = static_cast<std::uint32_t>(c.numKnots);
    bsp->order = static_cast<unsigned char>(c.order & 0xff);
    bsp->properties = 0;
    bsp->rational = c.rational != 0 ? 1 : 0;
    if (!ScopeAndForm(c, bsp->scope, bsp->form, st))
        return;
    bsp->length = -1.0;
    bsp->pPoles = AllocArray<tagGPosition>(static_cast<std::uint64_t>(c.numPoles));
    if (bsp->pPoles == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    for (long i = 0; i < c.numPoles; ++i)
        bsp->pPoles[i] = UnweightedPole(c, i);
    if (c.rational != 0) {
        bsp->pWeights = AllocArray<double>(static_cast<std::uint64_t>(c.numPoles));
        if (bsp->pWeights == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
        // The weights are copied unchanged: with the unweighted poles they describe the same
        // curve, and multiplying them back restores the library's poles.
        std::copy(c.weights, c.weights + c.numPoles, bsp->pWeights);
    }
    bsp->pKnots = AllocArray<double>(static_cast<std::uint64_t>(c.numKnots));
    if (bsp->pKnots == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    std::copy(c.knots, c.knots + c.numKnots, bsp->pKnots);
}

void ZKZDLbsp_curveToGEllipse(const ZDLbsp_curve* curve, GEllipse* ellipse, long* status)
{
    Status st(status);
    if (!Readable(curve) || ellipse == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ConicStart k;
    GEllipse e{};
    // The result is built in a local, so a failed conversion leaves the caller's ellipse
    // untouched.
    if (ReadConic(*curve, k, st) && ConicEllipse(k, false, e, st))
        *ellipse = e;
}

void ZKZDLbsp_curveToGArc(const ZDLbsp_curve* curve, GArc* arc, long* status)
{
    Status st(status);
    if (!Readable(curve) || arc == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ConicStart k;
    GEllipse e{};
    if (!ReadConic(*curve, k, st) || !ConicEllipse(k, true, e, st))
        return;
    // The arc starts out as a full turn from 0 to 2 pi. A closed curve keeps that, since its two
    // ends coincide and their angles could not tell a full turn from none.
    GArc a{e.center, e.normal, e.majorAxis, e.minorMajorRatio, 0.0, kTwoPi};
    if (curve->closed != 0) {
        *arc = a;
        return;
    }
    // The end poles, unweighted, are the arc's exact ends.
    const tagGPosition S = UnweightedPole(*curve, 0);
    const tagGPosition E = UnweightedPole(*curve, curve->numPoles - 1);
    if (k.kind == BS_CONIC_CIRCLE)
        a.startAngle = 0.0;
    else if (!EllipseAngle(a, S, a.startAngle)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!EllipseAngle(a, E, a.endAngle)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double r = GetRelativeTolerance();
    // An end angle below the start angle means the arc runs across the zero angle, for instance
    // from 5.5 to 1.0. The axes are changed until the angles ascend: first HalfTurn, then, if that
    // is not enough, ExchangeAxes. After the exchange both angles must be measured again from S
    // and E, because the old ones belong to the former axes.
    if (a.endAngle < a.startAngle) {
        HalfTurn(a, r);
        if (a.startAngle > a.endAngle) {
            ExchangeAxes(a);
            if (!EllipseAngle(a, S, a.startAngle) || !EllipseAngle(a, E, a.endAngle)) {
                st.Fail(ZK_INVALID_ARG);
                return;
            }
            if (a.endAngle < a.startAngle)
                HalfTurn(a, r);
        }
    }
    // A circle whose ends meet but which is not flagged closed measures 0 at both ends. Moving the
    // end to 2 pi makes it a full turn rather than an arc without sweep.
    if (std::fabs(a.endAngle) < r)
        a.endAngle = kTwoPi;
    *arc = a;
}

void ZKZDLbsp_curveToGLine(const ZDLbsp_curve* curve, GLine* line, long* status)
{
    Status st(status);
    if (!Readable(curve) || line == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The line is taken from the first and last poles; poles between them are not looked at.
    const tagGPosition a = UnweightedPole(*curve, 0);
    const tagGPosition b = UnweightedPole(*curve, curve->numPoles - 1);
    long nested = ZK_OK;
    ZKGLineBy2Pts(&a, &b, line, &nested);
    st.Take(nested);
}

void ZKZDLbsp_curveToGLineString(const ZDLbsp_curve* curve, GLineString* ls, long* status)
{
    Status st(status);
    if (ls == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ls->pPoints = nullptr;
    if (!Readable(curve)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ls->numPoints = static_cast<std::uint32_t>(curve->numPoles);
    // Scope and form are computed before the points are allocated, so a failure here leaves
    // nothing to free.
    if (!ScopeAndForm(*curve, ls->scope, ls->form, st))
        return;
    ls->pPoints = AllocArray<tagGPosition>(static_cast<std::uint64_t>(curve->numPoles));
    if (ls->pPoints == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    for (long i = 0; i < curve->numPoles; ++i)
        ls->pPoints[i] = UnweightedPole(*curve, i);
}

void ZKZDLbsp_curveToGPoint(const ZDLbsp_curve* curve, tagGPosition* point, long* status)
{
    Status st(status);
    if (!Readable(curve) || point == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *point = UnweightedPole(*curve, 0);
}

void ZKZDLbsp_curveToGTypedCurve(const ZDLbsp_curve* curve, unsigned char type, GTypedCurve* tc, long* status)
{
    Status st(status);
    if (tc == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // One block size serves whichever record type is chosen below. It starts zeroed, so a
    // conversion that fails early leaves null array pointers for the clean-up.
    tc->pRecord = AllocZeroed(1, ZK_CURVE_BLOCK_SIZE);
    if (tc->pRecord == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    long nested = ZK_OK;
    unsigned char stored = type;
    switch (type) {
    case GEOM_LINE:
        ZKZDLbsp_curveToGLine(curve, static_cast<GLine*>(tc->pRecord), &nested);
        break;
    case GEOM_LINESTRING:
        ZKZDLbsp_curveToGLineString(curve, static_cast<GLineString*>(tc->pRecord), &nested);
        break;
    case GEOM_ELLIPSE:
        ZKZDLbsp_curveToGEllipse(curve, static_cast<GEllipse*>(tc->pRecord), &nested);
        break;
    case GEOM_ARC:
        ZKZDLbsp_curveToGArc(curve, static_cast<GArc*>(tc->pRecord), &nested);
        break;
    default:
        // A type without a case of its own, GEOM_COMPLEXSTRING among them, comes back as a
        // B-spline curve. The stored type therefore can differ from the one asked for, and callers
        // must read tc->type.
        stored = GEOM_BSPCURVE;
        ZKZDLbsp_curveToGBspCurve(curve, static_cast<GBspCurve*>(tc->pRecord), &nested);
        break;
    }
    // The type is set even after a failure, so that tc describes its block when
    // ZKGTypedCurveFreeMem is called on it.
    tc->type = stored;
    if (st.Take(nested))
        return;
    // A failed conversion gives back what it had allocated, arrays and block.
    long ignored = ZK_OK;
    // The arrays go first because they are reached through the block. The separate status keeps
    // the clean-up from touching the conversion's own error.
    ZKGTypedCurveFreeMem(tc, &ignored);
    ZKFree(tc->pRecord);
    tc->pRecord = nullptr;
}
