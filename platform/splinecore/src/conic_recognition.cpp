// Recognition of elliptic arcs, whole ellipses and circles in rational quadratic curves.
//
// The curve must be made of rational quadratic Bezier pieces joined at double knots.  The piece
// with the widest sweep fixes the ellipse (its centre lies on the line through the middle pole and
// the chord's midpoint; the curve's midpoint and the chord give two conjugate semi-diameters,
// from which the principal axes follow).  Then every piece must be the exact arc of that ellipse
// between its end poles: ends on the ellipse, middle pole and weight those of the arc, all within
// the distance tolerance.  A curve that misses anywhere is not a conic.
#include "splinecore_internal.h"


using namespace splinecore;

namespace {

struct Piece {
    V3 p0, p1, p2;
    double w;  // middle weight in standard form (end weights 1)
};

struct Ellipse {
    V3 o, e1, e2, n;  // centre, major and minor unit axes, normal (e2 = n x e1)
    double r1, r2;
    bool circle;
};

V3 Unit(const V3& v)
{
    return (1.0 / Norm(v)) * v;
}

bool EllipseOfPiece(const Piece& s, double tol, Ellipse& e)
{
    double w = s.w;
    V3 m = 0.5 * (s.p0 + s.p2);
    V3 o = m - (w * w / (1.0 - w * w)) * (s.p1 - m);
    V3 shoulder = (1.0 / (1.0 + w)) * (m + w * s.p1);
    V3 a = shoulder - o;
    V3 b = (0.5 / std::sqrt(1.0 - w * w)) * (s.p2 - s.p0);
    double la = Norm(a), lb = Norm(b);
    V3 nv = Cross(a, b);
    if (!(la > tol) || !(lb > tol) || !(Norm(nv) > BSTolerances[5] * la * lb) || !IsFinite(o))
        return false;
    double A = Dot(a, a), B = Dot(a, b), C = Dot(b, b);
    double t0 = 0.5 * std::atan2(2.0 * B, A - C);
    V3 major = std::cos(t0) * a + std::sin(t0) * b;
    V3 minor = std::cos(t0) * b - std::sin(t0) * a;
    if (Norm(minor) > Norm(major))
        std::swap(major, minor);
    e.o = o;
    e.n = Unit(nv);
    e.r1 = Norm(major);
    e.r2 = Norm(minor);
    e.circle = e.r1 - e.r2 <= tol;
    if (e.circle) {
        double r = 0.5 * (e.r1 + e.r2);
        e.r1 = e.r2 = r;
    }
    e.e1 = Unit(major - Dot(major, e.n) * e.n);
    e.e2 = Cross(e.n, e.e1);
    return true;
}

// Parameter angle of a point on the ellipse and its distance from the ellipse point there.
double AngleOn(const Ellipse& e, const V3& p, double& miss)
{
    V3 d = p - e.o;
    double t = std::atan2(Dot(d, e.e2) / e.r2, Dot(d, e.e1) / e.r1);
    V3 q = e.o + (e.r1 * std::cos(t)) * e.e1 + (e.r2 * std::sin(t)) * e.e2;
    miss = Norm(p - q);
    return t;
}

V3 At(const Ellipse& e, double t)
{
    return e.o + (e.r1 * std::cos(t)) * e.e1 + (e.r2 * std::sin(t)) * e.e2;
}

}  // namespace

extern "C" {

void BSCurveIsConic(const ZDLbsp_curve* curve, int16_t* kind, double* center, double* majorRadius, double* minorRadius,
                    double* normal, double* sweep, double* majorEnd, double* otherMajorEnd, double* minorEnd,
                    double* startAngle, long* rc)
{
    if (!rc)
        return;
    if (!curve || !kind) {
        *rc = BSINARG;
        return;
    }
    long check = CheckCurve(curve);
    if (check != BSSUCC) {
        *rc = check;
        return;
    }
    *rc = BSSUCC;
    *kind = BS_CONIC_NONE;
    const ZDLbsp_curve& c = *curve;
    long n = c.numPoles;
    if (c.order != 3 || !c.rational || n % 2 == 0)
        return;
    const double* k = c.knots;
    if (k[0] != k[2] || k[n] != k[n + 2])
        return;  // ends must be clamped
    for (long i = 3; i < n; i += 2)
        if (k[i] != k[i + 1] || !(k[i] > k[i - 1]))
            return;  // double, strictly rising interior knots
    if (!(k[n] > k[n - 1]))
        return;

    double tol = DistanceTol();
    long pieces = (n - 1) / 2;
    // Pieces are read on the fly: recognition allocates nothing, whatever the pole count.
    auto pieceAt = [&c](long s) {
        long i = 2 * s;
        Piece p;
        p.p0 = Pole(c, i);
        p.p1 = Pole(c, i + 1);
        p.p2 = Pole(c, i + 2);
        p.w = c.weights[i + 1] / std::sqrt(c.weights[i] * c.weights[i + 2]);
        return p;
    };
    long widest = 0;
    double widestW = 2.0;
    for (long s = 0; s < pieces; ++s) {
        double w = pieceAt(s).w;
        if (!(w > 0.0) || !(w < 1.0))
            return;  // parabolic, hyperbolic or the far side of an arc
        if (w < widestW) {
            widestW = w;
            widest = s;
        }
    }
    Ellipse e;
    if (!EllipseOfPiece(pieceAt(widest), tol, e))
        return;
    if (e.circle) {
        V3 d = pieceAt(0).p0 - e.o;  // a circle's reference axis is the curve's start
        d = d - Dot(d, e.n) * e.n;
        if (!(Norm(d) > tol))
            return;
        e.e1 = Unit(d);
        e.e2 = Cross(e.n, e.e1);
    }

    double total = 0.0, miss = 0.0;
    const V3 start0 = pieceAt(0).p0;
    double t0 = AngleOn(e, start0, miss);
    if (miss > tol)
        return;
    double ts = t0;
    V3 lastEnd = start0;
    for (long s = 0; s < pieces; ++s) {
        const Piece p = pieceAt(s);
        lastEnd = p.p2;
        double missEnd = 0.0;
        double te = AngleOn(e, p.p2, missEnd);
        if (missEnd > tol || std::fabs(Dot(p.p1 - e.o, e.n)) > tol)
            return;
        double span = te - ts;
        while (span <= 0.0)
            span += kTwoPi;
        while (span > kTwoPi)
            span -= kTwoPi;
        if (span >= kPi)
            return;  // a piece of a conic arc spans less than half a turn
        double half = 0.5 * span;
        V3 mid = e.o + (1.0 / std::cos(half)) * (At(e, ts + half) - e.o);
        if (Norm(mid - p.p1) > tol || std::fabs(p.w - std::cos(half)) * e.r1 > tol)
            return;
        total += span;
        ts = te;
    }
    bool whole = std::fabs(total - kTwoPi) <= 1e-9 && Norm(lastEnd - start0) <= tol;
    if (!whole && total > kTwoPi)
        return;  // winds past a full turn

    // Put the major axis end nearest the start first.
    if (!e.circle && std::cos(t0) < 0.0) {
        e.e1 = -1.0 * e.e1;
        e.e2 = -1.0 * e.e2;
    }
    double dummy = 0.0;
    double start = AngleOn(e, start0, dummy);
    if (start < 0.0)
        start += kTwoPi;
    if (start >= kTwoPi)
        start = 0.0;

    *kind = e.circle ? BS_CONIC_CIRCLE : BS_CONIC_ELLIPSE;
    if (center)
        Store(e.o, center);
    if (majorRadius)
        *majorRadius = e.r1;
    if (minorRadius)
        *minorRadius = e.r2;
    if (normal)
        Store(e.n, normal);
    if (sweep)
        *sweep = whole ? kTwoPi : total;
    if (majorEnd)
        Store(e.o + e.r1 * e.e1, majorEnd);
    if (otherMajorEnd)
        Store(e.o - e.r1 * e.e1, otherMajorEnd);
    if (minorEnd)
        Store(e.o + e.r2 * e.e2, minorEnd);
    if (startAngle)
        *startAngle = start;
}

}  // extern "C"
