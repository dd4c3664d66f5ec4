// Ellipses and arcs found in interchange curves, and the short paths between conics and planar
// B-spline records that go through a temporary interchange curve.
#include "model_support.h"

using namespace planekit;

namespace {

struct Conic {
    std::int16_t kind = 0;  // 8 ellipse, 9 circle
    double centre[3] = {0.0, 0.0, 0.0};
    double r1 = 0.0;
    double r2 = 0.0;
    double a[3] = {0.0, 0.0, 0.0};
    double c[3] = {0.0, 0.0, 0.0};
    double b[3] = {0.0, 0.0, 0.0};
    double normal[3] = {0.0, 0.0, 0.0};
};

bool FindConic(const ZDLbsp_curve* curve, Conic* conic, Status& st)
{
    double sweep = 0.0;
    double startAngle = 0.0;
    long rc = 0;
    BSCurveIsConic(curve, &conic->kind, conic->centre, &conic->r1, &conic->r2, conic->normal, &sweep, conic->a,
                   conic->c, conic->b, &startAngle, &rc);
    if (!st.Library(rc))
        return false;
    if (conic->kind != 8 && conic->kind != 9) {
        st.Fail(ZK_INVALID_ARG);
        return false;
    }
    return true;
}

// Start point and first derivative.
bool StartOf(const ZDLbsp_curve* curve, double out[6], Status& st)
{
    long rc = 0;
    BSCurveEvalDerivs(curve, curve->knots[curve->order - 1], 1, out, &rc);
    return st.Library(rc);
}

tagGPosition2d Pole(const ZDLbsp_curve& c, long i)
{
    const double w = c.rational != 0 && c.weights != nullptr ? c.weights[i] : 1.0;
    return Pos(c.poles[3 * i] / w, c.poles[3 * i + 1] / w);
}

bool WithinLibraryTolerance(const double p[3], const double q[3], Status& st, bool* near)
{
    long rc = 0;
    const double d2 = BSPointDistanceSquared(&rc, p, q);
    if (!st.Library(rc))
        return false;
    *near = d2 <= BSTolerances[2];
    return true;
}

// Closed when the interchange record says so or its ends meet.
bool EndsMeet(const ZDLbsp_curve& c)
{
    if (c.closed != 0)
        return true;
    const tagGPosition2d s = Pole(c, 0);
    const tagGPosition2d e = Pole(c, c.numPoles - 1);
    return Dot(Diff(e, s), Diff(e, s)) <= BSTolerances[2];
}

void FullRange(unsigned char orientation, double* start, double* end)
{
    *start = orientation != 0 ? 0.0 : kTwoPi;
    *end = orientation != 0 ? kTwoPi : 0.0;
}

// A conversion through the interchange record: `from` into it, then it into `to`, each
// conversion's status taken in turn and the second skipped when the first fails.
template <typename From, typename To, typename Into, typename OutOf>
void ThroughRecord(const From* from, To* to, Status& st, Into into, OutOf outOf)
{
    LibraryCurve curve(st);
    long nested = 0;
    into(from, curve.address(), &nested);
    if (!st.Take(nested))
        return;
    outOf(curve.get(), to, &nested);
    st.Take(nested);
}

}  // namespace

void ZKZDLbsp_curveToGEllipse2d(const ZDLbsp_curve* curve, GEllipse2d* ellipse, long* status)
{
    Status st(status);
    if (!Readable(curve)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Conic conic;
    if (!FindConic(curve, &conic, st))
        return;
    double start[6];
    if (!StartOf(curve, start, st))
        return;
    // A whole ellipse: an open arc of one is not one.
    if (!EndsMeet(*curve)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    bool onAxis = false;
    if (conic.kind == 9) {
        // Every point of a circle ends a diameter: the start must lie on the circle.
        const double dx = start[0] - conic.centre[0];
        const double dy = start[1] - conic.centre[1];
        const double len = std::sqrt(dx * dx + dy * dy);
        double candidate[3] = {conic.centre[0] + conic.r1, conic.centre[1], 0.0};
        if (len > 0.0) {
            candidate[0] = conic.centre[0] + conic.r1 * dx / len;
            candidate[1] = conic.centre[1] + conic.r1 * dy / len;
        }
        if (!WithinLibraryTolerance(start, candidate, st, &onAxis))
            return;
    } else {
        bool nearA = false;
        bool nearC = false;
        if (!WithinLibraryTolerance(start, conic.a, st, &nearA) || !WithinLibraryTolerance(start, conic.c, st, &nearC))
            return;
        onAxis = nearA || nearC;
    }
    if (!onAxis) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGPosition2d c = Pos(conic.centre[0], conic.centre[1]);
    const tagGVector2d axis = Vec(start[0] - c.x, start[1] - c.y);
    double tangent[3] = {start[3], start[4], start[5]};
    long rc = 0;
    BSNormalizeVector(&rc, tangent);
    if (!st.Library(rc))
        return;
    const tagGUnitVector2d u = BuildUnitVector2d(axis.x, axis.y);
    ellipse->center = c;
    ellipse->minorMajorRatio = conic.kind == 9 ? 1.0 : conic.r2 / conic.r1;
    ellipse->majorAxis = axis;
    ellipse->orientation = Cross(Vec(u), Vec(tangent[0], tangent[1])) > 0.0 ? 1 : 0;
}

void ZKZDLbsp_curveToGArc2d(const ZDLbsp_curve* curve, GArc2d* arc, long* status)
{
    Status st(status);
    if (!Readable(curve)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Conic conic;
    if (!FindConic(curve, &conic, st))
        return;
    const tagGPosition2d c = Pos(conic.centre[0], conic.centre[1]);
    tagGVector2d m{}, n{};
    double ratio = 1.0;
    if (conic.kind == 9) {
        double start[6];
        if (!StartOf(curve, start, st))
            return;
        double tangent[3] = {start[3], start[4], start[5]};
        long rc = 0;
        BSNormalizeVector(&rc, tangent);
        if (!st.Library(rc))
            return;
        m = Vec(start[0] - c.x, start[1] - c.y);
        n = Vec(conic.r1 * tangent[0], conic.r1 * tangent[1]);
    } else {
        // The library hands the axis ends so that majorEnd, minorEnd, otherMajorEnd turn with
        // the curve, and the normal about which it runs counter-clockwise: a whole ellipse,
        // whose first and last poles coincide, is told by these as well as an open arc.
        m = Vec(conic.a[0] - c.x, conic.a[1] - c.y);
        n = Vec(conic.b[0] - c.x, conic.b[1] - c.y);
        if (conic.normal[2] < 0.0 && Cross(m, n) > 0.0)
            n = Neg(n);
        ratio = conic.r2 / conic.r1;
    }
    const unsigned char orientation = m.x * n.y - n.x * m.y > 0.0 ? 1 : 0;
    const tagGPosition2d s = Pole(*curve, 0);
    const tagGPosition2d e = Pole(*curve, curve->numPoles - 1);
    arc->center = c;
    arc->minorMajorRatio = ratio;
    arc->orientation = orientation;
    const bool closed = EndsMeet(*curve);
    if (conic.kind == 9) {
        if (closed) {
            // Kept along +x when it lies there, so that the arcs the constructors make come back
            // as they were; otherwise the start fixes the axis.
            const tagGVector2d v = Diff(s, c);
            arc->majorAxis = std::fabs(v.y) <= GetDistanceTolerance() && v.x > 0.0 ? Vec(Length(v), 0.0) : v;
            FullRange(orientation, &arc->startAngle, &arc->endAngle);
            return;
        }
        const long given[3] = {0, 0, 0};
        long nested = 0;
        ZKStAngEndAngMaj2d(&s, &e, &c, orientation, given, &arc->majorAxis, &arc->startAngle, &arc->endAngle, &nested);
        st.Take(nested);
        return;
    }
    // Either end of the major axis serves; the one pointing into the right half-plane is taken,
    // so that arcs built with such an axis come back as they were.
    tagGVector2d axis = Vec(conic.a[0] - c.x, conic.a[1] - c.y);
    if (axis.x < -GetDistanceTolerance() || (std::fabs(axis.x) <= GetDistanceTolerance() && axis.y < 0.0))
        axis = Neg(axis);
    arc->majorAxis = axis;
    if (closed) {
        FullRange(orientation, &arc->startAngle, &arc->endAngle);
        return;
    }
    const GEllipse2d ellipse{arc->center, arc->majorAxis, arc->minorMajorRatio, arc->orientation};
    long nested = 0;
    ZKEllipseGetParameterFromPosition2d(&ellipse, &s, &arc->startAngle, &nested);
    if (!st.Take(nested))
        return;
    ZKEllipseGetParameterFromPosition2d(&ellipse, &e, &arc->endAngle, &nested);
    if (!st.Take(nested))
        return;
    if (orientation == 0) {
        if (arc->startAngle < kTiny)
            arc->startAngle = kTwoPi;
        if (std::fabs(arc->endAngle - kTwoPi) < kTiny)
            arc->endAngle = 0.0;
    } else {
        if (std::fabs(arc->startAngle - kTwoPi) < kTiny)
            arc->startAngle = 0.0;
        if (arc->endAngle < kTiny)
            arc->endAngle = kTwoPi;
    }
}

// ---- short paths through a temporary interchange curve ---------------------------------------

void ZKGArc2dToGBspCurve2d(const GArc2d* arc, GBspCurve2d* bsp, long* status)
{
    Status st(status);
    bsp->pPoles = nullptr;
    bsp->pWeights = nullptr;
    bsp->pKnots = nullptr;
    ThroughRecord(arc, bsp, st, ZKGArc2dToZDLbsp_curve, ZKZDLbsp_curveToGBspCurve2d);
}

void ZKGEllipse2dToGBspCurve2d(const GEllipse2d* ellipse, GBspCurve2d* bsp, long* status)
{
    Status st(status);
    bsp->pPoles = nullptr;
    bsp->pWeights = nullptr;
    bsp->pKnots = nullptr;
    ThroughRecord(ellipse, bsp, st, ZKGEllipse2dToZDLbsp_curve, ZKZDLbsp_curveToGBspCurve2d);
}

void ZKGBspCurve2dToGArc2d(const GBspCurve2d* bsp, GArc2d* arc, long* status)
{
    Status st(status);
    ThroughRecord(bsp, arc, st, ZKGBspCurve2dToZDLbsp_curve, ZKZDLbsp_curveToGArc2d);
}

void ZKGBspCurve2dToGEllipse2d(const GBspCurve2d* bsp, GEllipse2d* ellipse, long* status)
{
    Status st(status);
    ThroughRecord(bsp, ellipse, st, ZKGBspCurve2dToZDLbsp_curve, ZKZDLbsp_curveToGEllipse2d);
}
