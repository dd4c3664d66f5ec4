// Services of the typed spatial curve layer that the chains and the B-spline family build on:
// reversal, length, range box, extremes and transform by type, the orientation normal of a
// closed line string, the projection of points along a direction onto a plane, and the form
// classifier of weighted poles.
#include "conic_support.h"

#include <algorithm>
#include <vector>

using namespace spacekit;

namespace {


tagGPosition LinePoint(const GLine& l, double t)
{
    return Add(l.rootPoint, t, Vec(l.direction));
}

bool LineStringUsable(const GLineString* ls)
{
    return ls != nullptr && ls->numPoints >= 1 && ls->pPoints != nullptr;
}

// The whole curve's arc length through the library: ellipses, arcs and B-spline curves.
template <typename R, typename ToLibrary>
bool LibraryLength(const R* record, ToLibrary toLibrary, double& length, Status& st)
{
    LibraryCurve curve(st);
    if (!Run(st, [&](long* s) { toLibrary(record, curve.address(), s); }))
        return false;
    const ZDLbsp_curve* c = curve.get();
    const double u0 = c->knots[c->order - 1];
    const double u1 = c->knots[c->numPoles];
    const double mid = 0.5 * (u0 + u1);
    std::int16_t wrapped = 0;
    long rc = BSSUCC;
    double value = 0.0;
    BSArcLength(&rc, &wrapped, c, &u0, &u1, &mid, &value);
    if (!st.Library(rc))
        return false;
    length = value;
    return true;
}

// Stationary points of (C(u) - origin) . dir over each knot span of a B-spline curve: sign
// changes of C'(u) . dir on a fine sampling, refined by bisection.  The end points are
// candidates too, so the extremes over the whole curve are among them.
bool BspExtrema(const GBspCurve& b, const tagGPosition& origin, const tagGVector& d, double& lo, double& hi, Status& st)
{
    if (b.pPoles == nullptr || b.pKnots == nullptr || b.order < 1 || b.numKnots != b.numPoles + b.order)
        return st.Fail(ZK_INVALID_ARG);
    LibraryCurve curve(st);
    if (!Run(st, [&](long* s) { ZKGBspCurveToZDLbsp_curve(&b, curve.address(), s); }))
        return false;
    const ZDLbsp_curve* c = curve.get();
    auto eval = [&](double u, double* out) {
        long rc = BSSUCC;
        BSCurveEvalDerivs(c, u, 1, out, &rc);
        return st.Library(rc);
    };
    auto value = [&](const double* p) {
        return (p[0] - origin.x) * d.x + (p[1] - origin.y) * d.y + (p[2] - origin.z) * d.z;
    };
    auto slope = [&](const double* p) { return p[3] * d.x + p[4] * d.y + p[5] * d.z; };
    double out[6];
    const double u0 = c->knots[c->order - 1];
    const double u1 = c->knots[c->numPoles];
    if (!eval(u0, out))
        return false;
    lo = hi = value(out);
    auto keep = [&](double v) {
        if (v < lo)
            lo = v;
        else if (v > hi)
            hi = v;
    };
    if (!eval(u1, out))
        return false;
    keep(value(out));
    constexpr int kSamples = 16;
    for (long k = c->order - 1; k < c->numPoles; ++k) {
        const double a = c->knots[k];
        const double z = c->knots[k + 1];
        if (!(z > a))
            continue;
        double prevU = a;
        if (!eval(prevU, out))
            return false;
        double prevS = slope(out);
        for (int i = 1; i <= kSamples; ++i) {
            const double u = a + (z - a) * i / kSamples;
            if (!eval(u, out))
                return false;
            const double s = slope(out);
            if ((prevS < 0.0) != (s < 0.0)) {
                double l = prevU, r = u, sl = prevS;
                for (int it = 0; it < 60; ++it) {
                    const double m = 0.5 * (l + r);
                    if (!eval(m, out))
                        return false;
                    const double sm = slope(out);
                    if ((sm < 0.0) == (sl < 0.0)) {
                        l = m;
                        sl = sm;
                    } else {
                        r = m;
                    }
                }
                if (!eval(0.5 * (l + r), out))
                    return false;
                keep(value(out));
            }
            prevU = u;
            prevS = s;
        }
    }
    return true;
}

}  // namespace

void ZKGTypedCurveReverse(const GTypedCurve* from, GTypedCurve* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || from->pRecord == nullptr || to->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->type = from->type;
    const void* a = from->pRecord;
    void* b = to->pRecord;
    switch (from->type) {
    case GEOM_LINE: {
        const GLine l = *static_cast<const GLine*>(a);
        GLine& r = *static_cast<GLine*>(b);
        r.rootPoint = l.rootPoint;
        r.direction = BuildUnitVector(-l.direction.x, -l.direction.y, -l.direction.z);
        r.start = -l.end;
        r.end = -l.start;
        break;
    }
    case GEOM_LINESTRING: {
        const GLineString& l = *static_cast<const GLineString*>(a);
        GLineString& r = *static_cast<GLineString*>(b);
        if (!LineStringUsable(&l) || r.pPoints == nullptr) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        std::vector<tagGPosition> pts(l.pPoints, l.pPoints + l.numPoints);
        std::reverse(pts.begin(), pts.end());
        std::copy(pts.begin(), pts.end(), r.pPoints);
        r.numPoints = l.numPoints;
        r.form = l.form;
        r.scope = l.scope;
        break;
    }
    case GEOM_ELLIPSE:
        Run(st, [&](long* s) { ZKGEllipseReverse(static_cast<const GEllipse*>(a), static_cast<GEllipse*>(b), s); });
        break;
    case GEOM_ARC:
        Run(st, [&](long* s) { ZKGArcReverse(static_cast<const GArc*>(a), static_cast<GArc*>(b), s); });
        break;
    case GEOM_BSPCURVE:
        Run(st, [&](long* s) { ZKGBspCurveReverse(static_cast<const GBspCurve*>(a), static_cast<GBspCurve*>(b), s); });
        break;
    default:
        st.Fail(ZK_INVALID_ARG);
        break;
    }
}

void ZKTypedCurveLength(const GTypedCurve* tc, double* length, long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || length == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const void* r = tc->pRecord;
    switch (tc->type) {
    case GEOM_LINE:
        Run(st, [&](long* s) { ZKGetGLineLength(static_cast<const GLine*>(r), length, s); });
        break;
    case GEOM_LINESTRING: {
        const GLineString* ls = static_cast<const GLineString*>(r);
        if (!LineStringUsable(ls)) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        double sum = 0.0;
        for (std::uint32_t i = 0; i + 1 < ls->numPoints; ++i)
            sum += GDistance(ls->pPoints[i], ls->pPoints[i + 1]);
        *length = sum;
        break;
    }
    case GEOM_COMPLEXSTRING: {
        const GComplexString* cs = static_cast<const GComplexString*>(r);
        if (cs->numCurves != 0 && cs->pCurves == nullptr) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        double sum = 0.0;
        for (std::uint32_t i = 0; i < cs->numCurves; ++i) {
            double part = 0.0;
            if (!Run(st, [&](long* s) { ZKTypedCurveLength(&cs->pCurves[i], &part, s); }))
                return;
            sum += part;
        }
        *length = sum;
        break;
    }
    case GEOM_ELLIPSE:
        LibraryLength(static_cast<const GEllipse*>(r), ZKGEllipseToZDLbsp_curve, *length, st);
        break;
    case GEOM_ARC:
        LibraryLength(static_cast<const GArc*>(r), ZKGArcToZDLbsp_curve, *length, st);
        break;
    case GEOM_BSPCURVE:
        LibraryLength(static_cast<const GBspCurve*>(r), ZKGBspCurveToZDLbsp_curve, *length, st);
        break;
    default:
        break;
    }
}

void ZKTypedCurveRangeBox(const GTypedCurve* tc, tagGBox* box, long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || box == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const void* r = tc->pRecord;
    switch (tc->type) {
    case GEOM_LINE: {
        const GLine& l = *static_cast<const GLine*>(r);
        tagGBox b = BuildBox(LinePoint(l, l.start));
        b |= BuildBox(LinePoint(l, l.end));
        *box = b;
        break;
    }
    case GEOM_LINESTRING: {
        const GLineString* ls = static_cast<const GLineString*>(r);
        if (!LineStringUsable(ls)) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        tagGBox b = BuildBox(ls->pPoints[0]);
        for (std::uint32_t i = 1; i < ls->numPoints; ++i)
            b |= BuildBox(ls->pPoints[i]);
        *box = b;
        break;
    }
    case GEOM_COMPLEXSTRING: {
        const GComplexString* cs = static_cast<const GComplexString*>(r);
        if (cs->numCurves == 0 || cs->pCurves == nullptr) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        tagGBox b{};
        for (std::uint32_t i = 0; i < cs->numCurves; ++i) {
            tagGBox part{};
            if (!Run(st, [&](long* s) { ZKTypedCurveRangeBox(&cs->pCurves[i], &part, s); }))
                return;
            if (i == 0)
                b = part;
            else
                b |= part;
        }
        *box = b;
        break;
    }
    case GEOM_ELLIPSE:
        Run(st, [&](long* s) { ZKEllipseRangeBox(static_cast<const GEllipse*>(r), box, s); });
        break;
    case GEOM_ARC:
        Run(st, [&](long* s) { ZKArcRangeBox(static_cast<const GArc*>(r), box, s); });
        break;
    case GEOM_BSPCURVE:
        Run(st, [&](long* s) { ZKBspCurveRangeBox(static_cast<const GBspCurve*>(r), box, s); });
        break;
    default:
        st.Fail(ZK_INVALID_ARG);
        break;
    }
}

void ZKTypedCurveExtrema(const GTypedCurve* tc, tagGPosition origin, tagGUnitVector dir, unsigned char* kind,
                         double* min, double* max, long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || kind == nullptr || min == nullptr || max == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const void* r = tc->pRecord;
    const tagGVector d = Vec(dir);
    auto fold = [&](const tagGPosition* pts, std::uint32_t n) {
        double lo = Dot(Diff(pts[0], origin), d);
        double hi = lo;
        for (std::uint32_t i = 1; i < n; ++i) {
            const double v = Dot(Diff(pts[i], origin), d);
            if (v < lo)
                lo = v;
            else if (v > hi)
                hi = v;
        }
        *min = lo;
        *max = hi;
        *kind = hi == lo ? 1 : 2;
    };
    switch (tc->type) {
    case GEOM_LINE: {
        const GLine& l = *static_cast<const GLine*>(r);
        const tagGPosition ends[2] = {LinePoint(l, l.start), LinePoint(l, l.end)};
        fold(ends, 2);
        break;
    }
    case GEOM_LINESTRING: {
        const GLineString* ls = static_cast<const GLineString*>(r);
        if (!LineStringUsable(ls)) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        fold(ls->pPoints, ls->numPoints);
        break;
    }
    case GEOM_ELLIPSE:
        Run(st, [&](long* s) { ZKEllipseExtrema(static_cast<const GEllipse*>(r), origin, dir, kind, min, max, s); });
        break;
    case GEOM_ARC:
        Run(st, [&](long* s) { ZKArcExtrema(static_cast<const GArc*>(r), origin, dir, kind, min, max, s); });
        break;
    case GEOM_BSPCURVE: {
        double lo = 0.0, hi = 0.0;
        if (!BspExtrema(*static_cast<const GBspCurve*>(r), origin, d, lo, hi, st))
            return;
        *min = lo;
        *max = hi;
        *kind = hi == lo ? 1 : 2;
        break;
    }
    default:
        st.Fail(ZK_INVALID_ARG);
        break;
    }
}

void ZKLineStringOrientNorm(const GLineString* ls, tagGUnitVector* normal, long* status)
{
    Status st(status);
    if (!LineStringUsable(ls) || normal == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition first{}, last{};
    if (!Run(st, [&](long* s) { ZKGetGLineStringEndPts(ls, &first, &last, s); }))
        return;
    if (!first.IsEqual(last)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Scratch<tagGPosition, 100> copy(ls->numPoints);
    if (copy.data() == nullptr) {
        st.Fail(ZK_STREAM_ERROR);
        return;
    }
    std::copy(ls->pPoints, ls->pPoints + ls->numPoints, copy.data());
    LibraryCurve curve(st);
    long rc = BSSUCC;
    const long count = ls->numPoints;
    BSAllocCurve(2, count, 0, 0, curve.address(), &rc);
    if (!st.Library(rc))
        return;
    std::int16_t closed = 0;
    BSPolylineToCurve(&rc, &count, Raw(copy.data()[0]), curve.get(), &closed);
    if (!st.Library(rc))
        return;
    double n[3] = {0, 0, 0};
    BSCurveNormal(curve.get(), n, &rc);
    if (!st.Library(rc))
        return;
    *normal = BuildUnitVector(n[0], n[1], n[2]);
}

void ZKPointsProjectToPlane(long count, const tagGPosition* points, const tagGPosition* planePoint,
                            const tagGUnitVector* planeNormal, const tagGUnitVector* dir, tagGPosition* out,
                            long* status)
{
    Status st(status);
    if (count < 0 || (count > 0 && (points == nullptr || out == nullptr)) || planePoint == nullptr ||
        planeNormal == nullptr || dir == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGVector n = Vec(*planeNormal);
    const tagGVector d = Vec(*dir);
    const double dn = Dot(d, n);
    if (std::fabs(dn) < BSTolerances[3]) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    for (long i = 0; i < count; ++i)
        out[i] = Add(points[i], Dot(Diff(*planePoint, points[i]), n) / dn, d);
}

void ZKSetForm(long numPoles, unsigned char order, const double* poles, const double* weights, const double* knots,
               unsigned char scope, long periodic, unsigned char* form, long* status)
{
    Status st(status);
    (void)order;
    (void)knots;
    if (form == nullptr || numPoles < 1 || poles == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (periodic != 0) {
        *form = FORM_CLOSED_PERIODIC;
        return;
    }
    if (scope == UNKNOWN) {
        long nested = ZK_OK;
        ZKSetScope(numPoles, poles, weights != nullptr ? 1 : 0, weights, &scope, &nested);
        if (!st.Take(nested))
            return;
    }
    if (scope == DEGENERATE) {
        *form = FORM_OPEN;
        return;
    }
    auto pole = [&](long i) {
        const double w = weights != nullptr && weights[i] != 0.0 ? weights[i] : 1.0;
        return Pos(poles[3 * i] / w, poles[3 * i + 1] / w, poles[3 * i + 2] / w);
    };
    const tagGPosition first = pole(0);
    const tagGPosition last = pole(numPoles - 1);
    if (!first.IsEqual(last)) {
        *form = FORM_OPEN;
        return;
    }
    *form = FORM_CLOSED;
    if (numPoles < 3)
        return;
    // The end tangents of a clamped curve run along its first and last legs.
    const tagGVector t0 = Diff(pole(1), first);
    const tagGVector t1 = Diff(last, pole(numPoles - 2));
    if (!t0.IsNull() && !t1.IsNull() && t0.IsColinear(t1) && Dot(t0, t1) > 0.0)
        *form = FORM_CLOSED_WITH_TANGENT;
}
