// Exact rational quadratic curves of elliptic arcs, whole ellipses and circles.
//
// An arc is cut into 1 to 4 pieces of equal sweep (at most a quarter turn each); each piece is a
// rational quadratic Bezier arc whose middle pole lies on the tangents of its ends, weighted by
// the cosine of half its sweep.  Pieces meet at double knots, so each keeps its own poles and the
// recogniser can read them back piece by piece.
#include "splinecore_internal.h"

using namespace splinecore;

namespace {

constexpr int kMaxPieces = 4;
constexpr int kMaxConicPoles = 2 * kMaxPieces + 1;

struct ConicPoles {
    int count = 0;
    V3 pole[kMaxConicPoles];  // unweighted
    double weight[kMaxConicPoles];
};

// The angles start + k * step / 2 are reached by turning (cos, sin) of the start by the half
// step, one complex product each: two sine-cosine pairs for the whole conic instead of one
// per pole, at a cost of a few ulps over at most eight turns.
void BuildPieces(const V3& c, const V3& a, const V3& b, double start, double sweep, int pieces, ConicPoles& out)
{
    // Each pole is the start's radius plus its own small step along the arc, the step from the
    // half-angle forms (cos(s + d) - cos s = -2 sin(d/2) sin(s + d/2), and so on), which keep
    // full relative precision however short the arc: a short arc is read back from the poles'
    // tiny offsets off its chord, which a rotation carried from pole to pole, or cosines of
    // nearby angles, would blur.  The middle poles stand off the arc by (1/w - 1) of the radius,
    // with 1 - w = 2 sin^2(h/2) exact as well.
    const double half = 0.5 * (sweep / pieces);
    const double sq = std::sin(0.5 * half);
    const double w = std::cos(half);
    const double outward = 2.0 * sq * sq / w;
    const V3 r0 = std::cos(start) * a + std::sin(start) * b;
    out.count = 2 * pieces + 1;
    for (int k = 0; k < out.count; ++k) {
        const double d = k * half, m = start + 0.5 * d, sd = 2.0 * std::sin(0.5 * d);
        const V3 step = (-sd * std::sin(m)) * a + (sd * std::cos(m)) * b;
        const V3 radial = r0 + step;
        if (k % 2 == 0) {
            out.pole[k] = c + radial;
            out.weight[k] = 1.0;
        } else {
            out.pole[k] = c + radial + outward * radial;
            out.weight[k] = w;
        }
    }
}

void WriteConic(const ConicPoles& p, bool closed, ZDLbsp_curve& curve)
{
    int pieces = (p.count - 1) / 2;
    for (int i = 0; i < p.count; ++i) {
        Store(p.weight[i] * p.pole[i], curve.poles + 3 * i);
        curve.weights[i] = p.weight[i];
    }
    double* k = curve.knots;
    int n = 0;
    for (int i = 0; i < 3; ++i)
        k[n++] = 0.0;
    for (int s = 1; s < pieces; ++s) {
        double u = static_cast<double>(s) / pieces;
        k[n++] = u;
        k[n++] = u;
    }
    for (int i = 0; i < 3; ++i)
        k[n++] = 1.0;
    curve.order = 3;
    curve.periodic = 0;
    curve.nonUniform = 1;
    curve.numPoles = p.count;
    curve.numKnots = p.count + 3;
    curve.rational = 1;
    curve.planar = 1;
    curve.closed = closed ? 1 : 0;
}

bool Finite3(const double* p)
{
    return IsFinite(Load(p));
}

}  // namespace

extern "C" {

void BSConicToCurve(const double* center, const double* majorEnd, const double* minorEnd, double startAngle,
                    double sweep, long, long, long, const double* normal, const double* startPoint,
                    const double* endPoint, int16_t* kind, ZDLbsp_curve* curve, long* rc)
{
    if (!rc)
        return;
    if (!center || !majorEnd || !minorEnd || !curve || !Finite3(center) || !Finite3(majorEnd) || !Finite3(minorEnd) ||
        !std::isfinite(startAngle) || !std::isfinite(sweep)) {
        *rc = BSINARG;
        return;
    }
    double tol = DistanceTol();
    V3 c = Load(center), a = Load(majorEnd) - c, b = Load(minorEnd) - c;
    double la = Norm(a), lb = Norm(b);
    if (la <= tol || lb <= tol || Norm(Cross(a, b)) <= BSTolerances[5] * la * lb) {
        *rc = BSDEGENERATE;
        return;
    }
    if (!(sweep > 0.0) || sweep > kTwoPi + 1e-12) {
        *rc = BSINARG;
        return;
    }
    bool full = sweep >= kTwoPi;
    if (full)
        sweep = kTwoPi;
    if (normal) {
        V3 n = Load(normal);
        if (!IsFinite(n) || Norm(n) == 0.0 || Dot(n, Cross(a, b)) < 0.0) {
            *rc = BSINARG;
            return;
        }
    }
    // Every conic is written in four equal pieces, whatever its sweep: records of arcs and
    // ellipses all have nine poles, so that a caller can size them once and stored records
    // compare pole for pole.
    const int pieces = kMaxPieces;
    long r = CheckRoom(*curve, 3, 2 * pieces + 1, true);
    if (r != BSSUCC) {
        *rc = r;
        return;
    }

    ConicPoles p;
    BuildPieces(c, a, b, startAngle, sweep, pieces, p);
    if (full)
        p.pole[p.count - 1] = p.pole[0];
    // The caller's end points are exact where cosines and sines are not; a far one is a
    // contradiction, not a rounding.
    if (startPoint) {
        V3 s = Load(startPoint);
        if (!IsFinite(s) || Norm(s - p.pole[0]) > tol) {
            *rc = BSINARG;
            return;
        }
        p.pole[0] = s;
        if (full && !endPoint)
            p.pole[p.count - 1] = s;
    }
    if (endPoint) {
        V3 e = Load(endPoint);
        if (!IsFinite(e) || Norm(e - p.pole[p.count - 1]) > tol) {
            *rc = BSINARG;
            return;
        }
        p.pole[p.count - 1] = e;
    }
    bool closed = full || Norm(p.pole[p.count - 1] - p.pole[0]) <= tol;
    WriteConic(p, closed, *curve);
    if (kind) {
        bool circle = std::fabs(la - lb) <= tol && std::fabs(Dot(a, b)) <= tol * la;
        *kind = circle ? BS_CONIC_CIRCLE : BS_CONIC_ELLIPSE;
    }
    *rc = BSSUCC;
}

void BSCircleCenterRadius(long* rc, double radius, const double* center, ZDLbsp_curve* circle)
{
    if (!rc)
        return;
    if (!center || !circle || !Finite3(center) || !std::isfinite(radius) || !(radius > DistanceTol())) {
        *rc = BSINARG;
        return;
    }
    long r = CheckRoom(*circle, 3, 7, true);
    if (r != BSSUCC) {
        *rc = r;
        return;
    }
    ConicPoles p;
    BuildPieces(Load(center), V3{radius, 0, 0}, V3{0, radius, 0}, 0.0, kTwoPi, 3, p);
    p.pole[6] = p.pole[0];
    WriteConic(p, true, *circle);
    *rc = BSSUCC;
}

}  // extern "C"
