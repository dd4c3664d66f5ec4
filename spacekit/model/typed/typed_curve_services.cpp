// Services of the typed spatial curve layer that the chains and the B-spline family build on:
// reversal, length, range box, extremes and transform by type.
#include "conic_support.h"

#include <algorithm>
#include <vector>

using namespace spacekit;

namespace {


// Measures, bounds and reverses typed curves by switching on the type tag. Lines and line strings
// are worked out here from their points, while conics and B-spline curves go to functions of their
// kind or to the library by way of a temporary library curve. Length and range box call themselves
// for the members of a complex string, so nested strings are followed down; reversal and extremes
// refuse that kind. Failures of nested calls reach the caller through the Status object passed
// down, and the helpers return false so that their callers stop early.
tagGPosition LinePoint(const GLine& l, double t)
{
    return Add(l.rootPoint, t, Vec(l.direction));
}

// A single point is enough: such a string has length 0, a box around that point and equal
// extremes. Callers rely on this test before they read pPoints[0].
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
    // A B-spline curve is defined from knots[order - 1] to knots[numPoles], not over its whole
    // knot vector. With order 4 and 6 poles there are 10 knots, and the range runs from knots[3]
    // to knots[6].
    const double u0 = c->knots[c->order - 1];
    const double u1 = c->knots[c->numPoles];
    const double mid = 0.5 * (u0 + u1);
    std::int16_t wrapped = 0;
    long rc = BSSUCC;
    double value = 0.0;
    BSArcLength(&rc, &wrapped, c, &u0, &u1, &mid, &value);
    if (!st.Library(rc))
        return false;
    // Written only once the library has succeeded, so the caller's length stays as it was on a
    // failure.
    length = value;
    return true;
}

// Stationary points of (C(u) - origin) . dir over each knot span of a B-spline curve: sign
// changes of C'(u) . dir on a fine sampling, refined by bisection.  The end points are
// candidates too, so the extremes over the whole curve are among them.
bool BspExtrema(const GBspCurve& b, const tagGPosition& origin, const tagGVector& d, double& lo, double& hi, Status& st)
{
    // The knot count must fit the poles and the order, since the conversion and the span loop
    // depend on that layout: order 4 with 7 poles needs 11 knots.
    if (b.pPoles == nullptr || b.pKnots == nullptr || b.order < 1 || b.numKnots != b.numPoles + b.order)
        return st.Fail(ZK_INVALID_ARG);
    LibraryCurve curve(st);
    if (!Run(st, [&](long* s) { ZKGBspCurveToZDLbsp_curve(&b, curve.address(), s); }))
        return false;
    const ZDLbsp_curve* c = curve.get();
    // Asks for the point and the first derivative together: out[0..2] is the point and out[3..5]
    // the derivative, which value and slope below pick apart.
    auto eval = [&](double u, double* out) {
        long rc = BSSUCC;
        BSCurveEvalDerivs(c, u, 1, out, &rc);
        return st.Library(rc);
    };
    auto value = [&](const double* p) {
        return (p[0] - origin.x) * d.x + (p[1] - origin.y) * d.y + (p[2] - origin.z) * d.z;
    };
    // The derivative of value with respect to u; the origin is constant and drops out.
    auto slope = [&](const double* p) { return p[3] * d.x + p[4] * d.y + p[5] * d.z; };
    double out[6];
    const double u0 = c->knots[c->order - 1];
    const double u1 = c->knots[c->numPoles];
    if (!eval(u0, out))
        return false;
    // Both bounds start from a real point of the curve. This keeps lo <= hi, so a new value can
    // pass at most one of them and the else in keep loses nothing.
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
    // The last span is k = numPoles - 1, so k + 1 stops at the end of the curve's range.
    for (long k = c->order - 1; k < c->numPoles; ++k) {
        const double a = c->knots[k];
        const double z = c->knots[k + 1];
        // Repeated knots make spans of zero length, which hold no curve to sample.
        if (!(z > a))
            continue;
        double prevU = a;
        if (!eval(prevU, out))
            return false;
        double prevS = slope(out);
        for (int i = 1; i <= kSamples; ++i) {
            // Sixteen equal steps per span: from 0 to 2 the slope is tested every 0.125, and i =
            // 16 lands on the span's end.
            const double u = a + (z - a) * i / kSamples;
            if (!eval(u, out))
                return false;
            const double s = slope(out);
            // Zero counts as not negative, so a step from -1 to 0 is refined at once, while a step
            // from 0 to 1 is not refined a second time.
            if ((prevS < 0.0) != (s < 0.0)) {
                double l = prevU, r = u, sl = prevS;
                // A fixed number of halvings needs no tolerance: 2^-60 is about 9e-19, well below
                // the relative spacing of doubles, about 2.2e-16.
                for (int it = 0; it < 60; ++it) {
                    const double m = 0.5 * (l + r);
                    if (!eval(m, out))
                        return false;
                    const double sm = slope(out);
                    // The left end keeps the sign it started with, so the sign change stays
                    // between l and r.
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

// The caller supplies the target block, which must be large enough for the source's kind; nothing
// is allocated here. The target's tag is overwritten with the source's.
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
        // Taken by value, so the result is still right when both wrappers share one record.
        const GLine l = *static_cast<const GLine*>(a);
        GLine& r = *static_cast<GLine*>(b);
        r.rootPoint = l.rootPoint;
        r.direction = BuildUnitVector(-l.direction.x, -l.direction.y, -l.direction.z);
        // Negating the direction turns parameter t into -t, so the bounds swap as well as change
        // sign. A line from 2 to 5 becomes one from -5 to -2, and its new start, -5 along the
        // reversed direction, is the old end point.
        r.start = -l.end;
        r.end = -l.start;
        break;
    }
    case GEOM_LINESTRING: {
        const GLineString& l = *static_cast<const GLineString*>(a);
        GLineString& r = *static_cast<GLineString*>(b);
        // The target's point array must already exist and have room for the source's numPoints.
        if (!LineStringUsable(&l) || r.pPoints == nullptr) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        // Reversed in a copy first, so source and target may use the same array.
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

// The result is a length in space, not a parameter difference. Sums are built in locals and stored
// after the last part has succeeded.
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
        // Adds the side between each point and the next; a lone point has no side and gives 0.
        for (std::uint32_t i = 0; i + 1 < ls->numPoints; ++i)
            sum += GDistance(ls->pPoints[i], ls->pPoints[i + 1]);
        *length = sum;
        break;
    }
    case GEOM_COMPLEXSTRING: {
        const GComplexString* cs = static_cast<const GComplexString*>(r);
        // An empty complex string is accepted with length 0 and may have a null array; only a
        // count without an array is refused.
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

// For lines and line strings the box of the end points or vertices is exact, because a straight
// piece never leaves the box of its ends.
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
        // Unlike the length, the box of an empty string is refused, as there is no point to put it
        // around.
        if (cs->numCurves == 0 || cs->pCurves == nullptr) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        tagGBox b{};
        for (std::uint32_t i = 0; i < cs->numCurves; ++i) {
            tagGBox part{};
            if (!Run(st, [&](long* s) { ZKTypedCurveRangeBox(&cs->pCurves[i], &part, s); }))
                return;
            // The first member's box replaces b instead of joining it, so b's starting value
            // cannot widen the result. Members covering 2 to 5 and 4 to 9 in x give 2 to 9.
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

// Finds how far the curve reaches along dir, as signed distances from origin; dir is taken to be
// of unit length, and a negative value lies behind the origin.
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
    // Needs n >= 1, because pts[0] sets both bounds. With origin 0 and dir along x, points at x =
    // 1, 4 and 2 give min 1, max 4 and kind 2; kind is 1 only when both bounds are exactly equal.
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
        // The distance along dir changes linearly on a straight piece, so its extremes are at the
        // ends; for the same reason the vertices are enough for a line string.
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
        // Kept in locals so that min, max and kind stay untouched if an evaluation fails midway.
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
