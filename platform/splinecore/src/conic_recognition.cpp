// Recognition of elliptic arcs, whole ellipses and circles in rational quadratic curves.
//
// The curve must be made of rational quadratic Bezier pieces joined at double knots.  The piece
// with the widest sweep fixes the ellipse (its centre lies on the line through the middle pole and
// the chord's midpoint; the curve's midpoint and the chord give two conjugate semi-diameters,
// from which the principal axes follow), or, where that reading cannot tell a short arc's radii
// apart, the circle through its ends with the weight's sweep.  Then every piece must be the
// exact arc of that ellipse
// between its end poles: ends on the ellipse, middle pole and weight those of the arc, all within
// the distance tolerance.  A curve that misses anywhere is not a conic.
#include <cfloat>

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

// oneMinusW2 is 1 - w^2 where the caller knows it better than the subtraction gives it.
bool EllipseOfPiece(const Piece& s, double tol, Ellipse& e, double oneMinusW2 = -1.0)
{
    double w = s.w;
    const double q = oneMinusW2 > 0.0 ? oneMinusW2 : 1.0 - w * w;
    V3 m = 0.5 * (s.p0 + s.p2);
    V3 o = m - (w * w / q) * (s.p1 - m);
    V3 shoulder = (1.0 / (1.0 + w)) * (m + w * s.p1);
    V3 a = shoulder - o;
    V3 b = (0.5 / std::sqrt(q)) * (s.p2 - s.p0);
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
        double r = 0.5 * (Norm(s.p0 - o) + Norm(s.p2 - o));
        e.r1 = e.r2 = r;
    }
    e.e1 = Unit(major - Dot(major, e.n) * e.n);
    e.e2 = Cross(e.n, e.e1);
    return true;
}

// The circle of one piece taken as a circular arc: the centre on the chord's perpendicular
// bisector in the piece's plane, the half sweep h from the weight (w = cos h, sin h from
// (1 - w)(1 + w), which is exact in w). On a short arc the ellipse of the piece follows from
// the middle pole's tiny offset off the chord and from 1 - w^2, whose round-off grows like
// 1 / (1 - w) and splits a circle into two radii; here only the chord and the weight are
// used, and the bisector's direction comes from the chord, not from that offset.
bool CircleOfPiece(const Piece& s, double tol, Ellipse& e)
{
    const double w = s.w;
    const V3 chord = s.p2 - s.p0;
    const double hc = 0.5 * Norm(chord);
    const V3 nv = Cross(s.p1 - s.p0, s.p2 - s.p1);
    if (!(hc > 0.5 * tol) || !(Norm(nv) > 0.0) || !(w > 0.0 && w < 1.0))
        return false;
    const V3 n = Unit(nv);
    const V3 m = 0.5 * (s.p0 + s.p2);
    V3 d = Unit(Cross(n, chord));
    if (Dot(s.p1 - m, d) < 0.0)
        d = -1.0 * d;
    const double sinH = std::sqrt((1.0 - w) * (1.0 + w));
    const double r = hc / sinH;
    e.o = m - (r * w) * d;
    e.n = n;
    e.r1 = e.r2 = r;
    e.circle = true;
    if (!IsFinite(e.o) || !std::isfinite(r))
        return false;
    e.e1 = Unit(s.p0 - e.o);
    e.e2 = Cross(e.n, e.e1);
    return true;
}

// The circle through three points of the curve, the start, the curve point at its middle knot
// and the end, for an arc of several pieces: those points span the whole sweep, so the circle is
// read from the arc's own sagitta rather than from one piece's weight, and a short arc in four
// pieces is known as well as it would be in one.
bool CircleThroughArc(const V3& a, const V3& m, const V3& b, double tol, Ellipse& e)
{
    const V3 u = m - a, v = b - a;
    const V3 nv = Cross(u, v);
    const double nn = Dot(nv, nv);
    if (!(nn > 0.0) || !(Norm(v) > tol))
        return false;
    // Circumcentre of the triangle a, m, b, measured from a.
    const V3 rel = (1.0 / (2.0 * nn)) * (Dot(u, u) * Cross(v, nv) + Dot(v, v) * Cross(nv, u));
    e.o = a + rel;
    e.n = Unit(nv);
    e.r1 = e.r2 = (Norm(a - e.o) + Norm(m - e.o) + Norm(b - e.o)) / 3.0;
    e.circle = true;
    if (!IsFinite(e.o) || !std::isfinite(e.r1))
        return false;
    e.e1 = Unit(a - e.o);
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
    // Every piece must be the exact arc of the ellipse between its end poles.
    const V3 start0 = pieceAt(0).p0;
    double total = 0.0, t0 = 0.0;
    bool whole = false;
    auto fits = [&](Ellipse& e) {
        if (e.circle) {
            V3 d = start0 - e.o;  // a circle's reference axis is the curve's start
            d = d - Dot(d, e.n) * e.n;
            if (!(Norm(d) > tol))
                return false;
            e.e1 = Unit(d);
            e.e2 = Cross(e.n, e.e1);
        }
        total = 0.0;
        double miss = 0.0;
        t0 = AngleOn(e, start0, miss);
        if (miss > tol)
            return false;
        double ts = t0;
        V3 lastEnd = start0;
        for (long s = 0; s < pieces; ++s) {
            const Piece p = pieceAt(s);
            lastEnd = p.p2;
            double missEnd = 0.0;
            double te = AngleOn(e, p.p2, missEnd);
            if (missEnd > tol || std::fabs(Dot(p.p1 - e.o, e.n)) > tol)
                return false;
            double span = te - ts;
            while (span <= 0.0)
                span += kTwoPi;
            while (span > kTwoPi)
                span -= kTwoPi;
            if (span >= kPi)
                return false;  // a piece of a conic arc spans less than half a turn
            double half = 0.5 * span;
            V3 mid = e.o + (1.0 / std::cos(half)) * (At(e, ts + half) - e.o);
            if (Norm(mid - p.p1) > tol || std::fabs(p.w - std::cos(half)) * e.r1 > tol)
                return false;
            total += span;
            ts = te;
        }
        whole = std::fabs(total - kTwoPi) <= 1e-9 && Norm(lastEnd - start0) <= tol;
        return whole || total <= kTwoPi;  // not winding past a full turn
    };
    // The ellipse reading of a short arc carries the record's round-off magnified by about
    // 1 / (1 - w): radii that differ by no more than that are a circle, read the way that
    // stays exact on a short arc. A clear ellipse is tried first, then the other reading.
    const Piece wide = pieceAt(widest);
    // An open arc of an even number of equal pieces (as written here) is read as one piece over
    // its whole sweep: its ends, the curve point at the middle knot and the weight of the whole,
    // so that a short arc is known from the whole arc's offset off its chord, not a piece's.
    // The whole sweep's weight follows from a piece's by doubling the angle, so the count of
    // pieces must be a power of two; other layouts are read from their widest piece.
    bool equalPieces = pieces >= 2 && (pieces & (pieces - 1)) == 0;
    for (long s = 1; s < pieces && equalPieces; ++s)
        equalPieces = std::fabs(pieceAt(s).w - wide.w) <= 64.0 * DBL_EPSILON;
    const V3 endN = Pole(c, n - 1);
    bool asWhole = equalPieces && Norm(endN - start0) > tol;
    Piece read = wide;
    double oneMinusW2 = -1.0;
    double oneMinusW = 1.0 - wide.w;
    if (asWhole) {
        // Halving a piece's sweep h m times: 1 - cos 2h = 2 sin^2 h, with sin^2 h exact in w.
        double cw = wide.w, omc = 1.0 - wide.w, s2 = (1.0 - wide.w) * (1.0 + wide.w);
        for (long span = 1; span < pieces; span *= 2) {
            omc = 2.0 * s2;
            s2 = 4.0 * s2 * cw * cw;
            cw = 2.0 * cw * cw - 1.0;
        }
        asWhole = cw > 0.0 && omc > 0.0;  // the whole arc must stay below half a turn
        if (asWhole) {
            const V3 mid = Pole(c, pieces);
            read = Piece{start0, ((1.0 + cw) / cw) * mid - (0.5 / cw) * (start0 + endN), endN, cw};
            oneMinusW = omc;
            oneMinusW2 = omc * (1.0 + cw);
        }
    }
    Ellipse ell{}, circ{};
    const bool hasEll = EllipseOfPiece(read, tol, ell, oneMinusW2);
    const bool hasCirc =
        asWhole ? CircleThroughArc(start0, Pole(c, pieces), endN, tol, circ) : CircleOfPiece(wide, tol, circ);
    const double slack = 64.0 * DBL_EPSILON / oneMinusW * ell.r1;
    const bool clearEllipse = hasEll && ell.r1 - ell.r2 > tol + slack;
    Ellipse e{};
    bool found = false;
    for (int attempt = 0; attempt < 2 && !found; ++attempt) {
        const bool ellipseNow = clearEllipse == (attempt == 0);
        if (ellipseNow ? !hasEll : !hasCirc)
            continue;
        e = ellipseNow ? ell : circ;
        found = fits(e);
    }
    if (!found)
        return;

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
