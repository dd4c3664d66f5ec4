// Tangents and normals of typed planar curves, and the points where a curve runs along a
// given direction.
#include <cstring>

#include "model_support.h"
#include "typed_dispatch.h"

using namespace planekit;

namespace {

// The direction of the segment of a polyline that holds arc length t; the last segment takes
// a t that the tolerance test let past the end.
tagGVector2d SegmentAt(const tagGPosition2d* p, std::uint32_t n, bool closeLoop, double t)
{
    // With closeLoop the edge from the last point back to the first counts too, as a rectangle's
    // corners need. Without it n must be at least 1, since n is unsigned and 0 - 1 would wrap;
    // ZKTCvTanVec2d refuses fewer than two points beforehand.
    const std::uint32_t segments = closeLoop ? n : n - 1;
    double sum = 0.0;
    tagGVector2d d = Vec(0, 0);
    for (std::uint32_t i = 0; i < segments; ++i) {
        const tagGPosition2d& a = p[i];
        const tagGPosition2d& b = p[(i + 1) % n];
        d = Diff(b, a);
        sum += Length(d);
        // A t on a vertex belongs to the segment that ends there. For (0,0), (3,0), (3,4), t = 3
        // gives (3,0) and t = 5 gives (0,4), neither of them normalised.
        if (sum >= t)
            return d;
    }
    return d;
}

// Decides the side on which ZKTCvNorVec2d puts the normal. Ellipses and arcs answer from their
// stored orientation, closed line strings and B-splines from the library's reading of their points
// or poles. Everything else keeps the default 1.
long TurningSense(const GTypedCurve2d* tc, int16_t* sense)
{
    *sense = 1;
    const tagGPosition2d* p = nullptr;
    std::uint32_t n = 0;
    switch (tc->type) {
    case GEOM_ELLIPSE2D:
        *sense = As<GEllipse2d>(tc)->orientation != 0 ? 1 : 0;
        return ZK_OK;
    case GEOM_ARC2D:
        *sense = As<GArc2d>(tc)->orientation != 0 ? 1 : 0;
        return ZK_OK;
    case GEOM_LINESTRING2D:
        if (As<GLineString2d>(tc)->form < FORM_CLOSED)
            return ZK_OK;
        p = As<GLineString2d>(tc)->pPoints;
        n = As<GLineString2d>(tc)->numPoints;
        break;
    case GEOM_BSPCURVE2D:
        if (As<GBspCurve2d>(tc)->form < FORM_CLOSED)
            return ZK_OK;
        p = As<GBspCurve2d>(tc)->pPoles;
        n = As<GBspCurve2d>(tc)->numPoles;
        break;
    default:
        return ZK_OK;
    }
    if (p == nullptr)
        return ZK_INVALID_ARG;
    Scratch<Point3, 50> pts(n);
    if (pts.data() == nullptr)
        return ZK_NO_MEMORY;
    for (std::uint32_t i = 0; i < n; ++i)
        pts.data()[i] = Lift(p[i]);
    long rc = 0;
    BSPolygonOrientation(0, 1, static_cast<long>(n), &pts.data()[0].v[0], sense, &rc);
    return rc != 0 ? ZK_LIBRARY_ERROR : ZK_OK;
}

}  // namespace

// Writes a unit tangent, except that a line hands back its direction as stored. Parameters outside
// the range, widened by the knot tolerance, are refused before any kind is evaluated.
void ZKTCvTanVec2d(const GTypedCurve2d* tc, double t, tagGVector2d* tangent, long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || tangent == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!IsCurveKind(tc->type)) {
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    if (tc->type == GEOM_COMPLEXSTRING2D || tc->type == GEOM_FITCURVE2D) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    double tol = 0.0, range[2] = {0.0, 0.0};
    long in = 0;
    // The order matters: the tolerance and the range are inputs of the range test, and the chain
    // stops at the first call that fails.
    if (!Run(st, [&](long* s) { ZKTypedCurveGetKnotTolerance2d(tc, &tol, s); }) ||
        !Run(st, [&](long* s) { ZKTypedCurveGetParameterRange2d(tc, &range[0], &range[1], s); }) ||
        !Run(st, [&](long* s) { ZKTypedCurveParInRange2d(tc, t, tol, range, &in, s); }))
        return;
    if (in == 0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGVector2d d = Vec(0, 0);
    switch (tc->type) {
    case GEOM_LINE2D:
        *tangent = Vec(As<GLine2d>(tc)->direction);
        return;
    case GEOM_LINESTRING2D: {
        const auto* ls = As<GLineString2d>(tc);
        if (ls->pPoints == nullptr || ls->numPoints < 2) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        d = SegmentAt(ls->pPoints, ls->numPoints, false, t);
        break;
    }
    case GEOM_RECTANGLE2D: {
        tagGPosition2d corners[4];
        if (!Run(st, [&](long* s) { ZKRectGetCorners2d(As<GRectangle2d>(tc), corners, s); }))
            return;
        d = SegmentAt(corners, 4, true, t);
        break;
    }
    case GEOM_ELLIPSE2D:
    case GEOM_ARC2D: {
        // GArc2d begins with the fields of GEllipse2d.
        const auto* e = As<GEllipse2d>(tc);
        tagGVector2d minor{};
        if (!Run(st, [&](long* s) { ZKEllipseGetMinorAxis2d(e, &minor, s); }))
            return;
        double theta = t;
        // With orientation 0 the curve runs towards falling t. Negating the minor axis and using
        // 2π - t keeps the point for each t but turns the derivative round: with major (2,0) and
        // minor (0,1), t = 0 gives (0,1) for orientation 1 and (0,-1) for orientation 0.
        if (e->orientation == 0) {
            minor = Neg(minor);
            theta = kTwoPi - t;
        }
        d = Sum(Scale(std::cos(theta), minor), Scale(-std::sin(theta), e->majorAxis));
        break;
    }
    case GEOM_BSPCURVE2D: {
        LibraryCurve lib(st);
        if (!Run(st, [&](long* s) { ZKGTypedCurve2dToZDLbsp_curve(tc, lib.address(), s); }) || lib.get() == nullptr)
            return;
        // One derivative of a 3D point fills six values: the point in out[0..2] and the first
        // derivative in out[3..5], whose z is dropped below.
        double out[6] = {0};
        long rc = 0;
        BSCurveEvalDerivs(lib.get(), t, 1, out, &rc);
        if (!st.Library(rc))
            return;
        // Released before the result is used, so that a failure recorded in st by the release
        // stops the function while tangent is still unwritten.
        lib.Release();
        if (!st.ok())
            return;
        d = Vec(out[3], out[4]);
        break;
    }
    default:
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double l = Length(d);
    // Dividing by a length near zero would give a meaningless direction; repeated points or a
    // vanishing derivative end here.
    if (l < kTiny) {
        st.Fail(ZK_NO_TANGENT);
        return;
    }
    *tangent = Scale(1.0 / l, d);
}

// Turns the tangent a quarter turn, to the left when TurningSense gives 1 and to the right when it
// gives 0: tangent (1,0) yields (0,1) or (0,-1). Rectangles are refused here although
// ZKTCvTanVec2d answers them.
void ZKTCvNorVec2d(const GTypedCurve2d* tc, double t, tagGVector2d* normal, long* status)
{
    Status st(status);
    if (tc != nullptr && tc->type == GEOM_RECTANGLE2D) {
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    tagGVector2d tan{};
    if (!Run(st, [&](long* s) { ZKTCvTanVec2d(tc, t, &tan, s); }))
        return;
    int16_t sense = 1;
    if (!st.Take(TurningSense(tc, &sense)))
        return;
    // Measured again because a line's tangent arrives at whatever length its direction was stored.
    const double l = Length(tan);
    if (l < kTiny) {
        st.Fail(ZK_NO_TANGENT);
        return;
    }
    *normal = sense != 0 ? Vec(-tan.y / l, tan.x / l) : Vec(tan.y / l, -tan.x / l);
}

namespace {

// The curve to ask with extension: an arc's full ellipse, a line's infinite carrier.
struct Extended {
    // curve.pRecord may point at ellipse or line in this same object, so an Extended must outlive
    // every use of curve, and a copy of it would still point into the first one.
    GEllipse2d ellipse;
    GLine2d line;
    GTypedCurve2d curve;
};

bool MakeExtended(const GTypedCurve2d* tc, long extend, Extended* x)
{
    // The unchanged curve is the fallback, so callers can use x->curve whatever the return value
    // is.
    x->curve = *tc;
    if (extend == 0 || tc->pRecord == nullptr)
        return false;
    if (tc->type == GEOM_ARC2D) {
        const auto* a = As<GArc2d>(tc);
        x->ellipse = GEllipse2d{a->center, a->majorAxis, a->minorMajorRatio, a->orientation};
        x->curve = GTypedCurve2d{&x->ellipse, GEOM_ELLIPSE2D};
        return true;
    }
    if (tc->type == GEOM_LINE2D) {
        x->line = *As<GLine2d>(tc);
        // ZKTypedCurveGetKnotTolerance2d recognises exactly these values as an unbounded line, so
        // the two places must stay in step.
        x->line.start = -kHuge;
        x->line.end = kHuge;
        x->curve = GTypedCurve2d{&x->line, GEOM_LINE2D};
        return true;
    }
    return false;
}

}  // namespace

void ZKTCTanVecEx2d(const GTypedCurve2d* tc, double t, long extend, tagGVector2d* tangent, long* status)
{
    Status st(status);
    if (tc == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (tc->type == GEOM_RECTANGLE2D) {
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    Extended x{};
    MakeExtended(tc, extend, &x);
    Run(st, [&](long* s) { ZKTCvTanVec2d(&x.curve, t, tangent, s); });
}

void ZKTCNorVecEx2d(const GTypedCurve2d* tc, double t, long extend, tagGVector2d* normal, long* status)
{
    Status st(status);
    if (tc == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (tc->type == GEOM_RECTANGLE2D) {
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    Extended x{};
    MakeExtended(tc, extend, &x);
    Run(st, [&](long* s) { ZKTCvNorVec2d(&x.curve, t, normal, s); });
}

void ZKTypedCurvePtGivenTangent2d(const GTypedCurve2d* tc, const tagGPosition2d* nearPoint,
                                  const tagGVector2d* direction, long* found, tagGPosition2d* point, long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || nearPoint == nullptr || direction == nullptr || found == nullptr ||
        point == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (tc->type == GEOM_RECTANGLE2D) {
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    if (!IsCurveKind(tc->type)) {
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    Extended x{};
    // An arc is always widened to its ellipse, so the search can also meet points off the arc; the
    // check at the end marks those. Other kinds are searched as they are.
    MakeExtended(tc, tc->type == GEOM_ARC2D ? 1 : 0, &x);
    LibraryCurve lib(st);
    if (!Run(st, [&](long* s) { ZKGTypedCurve2dToZDLbsp_curve(&x.curve, lib.address(), s); }) || lib.get() == nullptr)
        return;
    const Point3 n = Lift(*nearPoint), d = Lift(*direction);
    const double normal[3] = {0.0, 0.0, 1.0};
    int16_t hit = 0;
    double u = 0.0, p[3] = {0, 0, 0};
    long rc = 0;
    BSCurvePointsWithTangent(lib.get(), n.v, d.v, normal, &hit, &u, p, &rc);
    if (!st.Library(rc))
        return;
    lib.Release();
    if (!st.ok())
        return;
    *found = 0;  // written on every path: no point is an answer, not a silence
    // found ends as 0 for no point, 1 for a point on the curve, and 2 when the original arc's own
    // test gives the point a code beyond ±1. point is written only for 1 and 2.
    if (hit == 0)
        return;
    *point = Pos(p[0], p[1]);
    *found = 1;
    if (tc->type == GEOM_ARC2D) {
        double at = 0.0;
        tagGPosition2d foot{};
        long code = 0;
        if (!Run(st, [&](long* s) { ZKArcIsPositionOnArc2d(As<GArc2d>(tc), point, &at, &foot, &code, s); }))
            return;
        if (code > 1 || code < -1)
            *found = 2;
    }
}
