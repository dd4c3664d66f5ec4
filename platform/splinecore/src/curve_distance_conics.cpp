// The least distance of circular arcs and segments in one plane, in closed form.
//
// The nearest pair of two such curves is either interior to both, and then a stationary pair
// (the line of the centres for two circles, the perpendicular from the centre for a circle and
// a line, or a crossing), or it holds an end of one curve with its exact foot on the other.
// Every candidate is written down directly, so ties cost nothing: concentric arcs are nearest
// all along the stretch where their angular ranges overlap, and the middle of each stretch
// stands for it. A search by subdivision could prune nothing there.
#include <algorithm>
#include <cmath>
#include <vector>

#include "splinecore_internal.h"

using namespace splinecore;

namespace {

constexpr double kTwoPi = 2.0 * numeric::kPi;

// A circular arc or a segment read from its record.
struct Shape {
    bool circle = false;
    V3 c{}, n{};  // circle: centre and unit normal
    double r = 0.0, sweep = 0.0;
    V3 ends[2]{};       // the curve's start and end
    double from = 0.0;  // circle: counter-clockwise start angle in the common frame
    bool whole = false;

    bool Read(const ZDLbsp_curve* curve)
    {
        const bool segment = curve && curve->order == 2 && curve->numPoles == 2;
        if (!curve || (!segment && !(curve->order == 3 && curve->rational)))
            return false;
        // The recogniser checks the record first: a bad one is left to the search to report.
        int16_t kind = 0;
        long rc = BSSUCC;
        double centre[3], normal[3], minor = 0.0;
        BSCurveIsConic(curve, &kind, centre, &r, &minor, normal, &sweep, nullptr, nullptr, nullptr, nullptr, &rc);
        if (rc != BSSUCC || (!segment && kind != BS_CONIC_CIRCLE))
            return false;
        circle = kind == BS_CONIC_CIRCLE;
        if (circle) {
            c = Load(centre);
            n = Load(normal);
            whole = sweep >= kTwoPi - 1e-12;
        }
        const double lo = curve->knots[curve->order - 1], hi = curve->knots[curve->numPoles];
        double e[3];
        for (int k = 0; k < 2; ++k) {
            BSCurveEvalDerivs(curve, k == 0 ? lo : hi, 0, e, &rc);
            if (rc != BSSUCC)
                return false;
            ends[k] = Load(e);
        }
        return true;
    }
};

struct Frame {
    V3 o, e1, e2, n;
    double Angle(const V3& centre, const V3& p) const
    {
        const V3 d = p - centre;
        return std::atan2(Dot(d, e2), Dot(d, e1));
    }
    V3 At(const Shape& s, double angle) const { return s.c + s.r * (std::cos(angle) * e1 + std::sin(angle) * e2); }
};

bool InArc(const Shape& s, double angle, double tol)
{
    if (s.whole)
        return true;
    double d = std::fmod(angle - s.from, kTwoPi);
    if (d < 0.0)
        d += kTwoPi;
    const double slack = tol / s.r;
    return d <= s.sweep + slack || d >= kTwoPi - slack;
}

// The nearest point of the shape to p (p in the shape's plane).
V3 Foot(const Frame& f, const Shape& s, const V3& p, double tol)
{
    if (!s.circle) {
        const V3 d = s.ends[1] - s.ends[0];
        const double l2 = Dot(d, d);
        double t = l2 > 0.0 ? Dot(p - s.ends[0], d) / l2 : 0.0;
        t = std::min(1.0, std::max(0.0, t));
        return s.ends[0] + t * d;
    }
    if (Norm(p - s.c) > tol) {
        const double a = f.Angle(s.c, p);
        if (InArc(s, a, tol))
            return f.At(s, a);
    }
    return Norm(s.ends[0] - p) <= Norm(s.ends[1] - p) ? s.ends[0] : s.ends[1];
}

struct Pair {
    V3 p, q;
};

}  // namespace

namespace splinecore {

// Circular arcs and segments in one plane: every nearest pair (at most 64) with its parameters,
// and the distance. false when the curves are no such pair (nothing written then); rc style in
// rc otherwise.
bool ConicMinDist(const ZDLbsp_curve* r1, const ZDLbsp_curve* r2, std::vector<double>& s, std::vector<double>& t,
                  std::vector<double>& p, std::vector<double>& q, double& distance, long& rc)
{
    Shape a, b;
    if (!a.Read(r1) || !b.Read(r2) || (!a.circle && !b.circle))
        return false;
    const double tol = DistanceTol();
    // The common plane: the circle's (the first circle's when both are).
    const Shape& ref = a.circle ? a : b;
    Frame f;
    f.o = ref.c;
    f.n = ref.n;
    {
        const V3 d = ref.ends[0] - ref.c;
        f.e1 = (1.0 / Norm(d)) * d;
        f.e2 = Cross(f.n, f.e1);
    }
    for (const Shape* x : {&a, &b}) {
        if (x->circle) {
            if (std::fabs(std::fabs(Dot(x->n, f.n)) - 1.0) > 1e-12 || std::fabs(Dot(x->c - f.o, f.n)) > tol)
                return false;
        } else if (std::fabs(Dot(x->ends[0] - f.o, f.n)) > tol || std::fabs(Dot(x->ends[1] - f.o, f.n)) > tol) {
            return false;
        }
    }
    for (Shape* x : {&a, &b})
        if (x->circle) {
            x->from = f.Angle(x->c, x->ends[0]);
            if (Dot(x->n, f.n) < 0.0)
                x->from -= x->sweep;  // runs clockwise: its range read counter-clockwise
        }
    std::vector<Pair> cand;
    // Ends of each curve with their feet on the other.
    for (const V3& e : a.ends)
        cand.push_back({e, Foot(f, b, e, tol)});
    for (const V3& e : b.ends)
        cand.push_back({Foot(f, a, e, tol), e});
    if (a.circle && b.circle) {
        const V3 g = b.c - a.c;
        const double d = Norm(g);
        if (d <= tol) {
            // Concentric: every pair across the overlap of the ranges is nearest.
            std::vector<double> middles;
            if (a.whole || b.whole) {
                middles.push_back(a.whole ? b.from + 0.5 * b.sweep : a.from + 0.5 * a.sweep);
            } else {
                for (double shift : {-kTwoPi, 0.0, kTwoPi}) {
                    const double lo = std::max(a.from, b.from + shift);
                    const double hi = std::min(a.from + a.sweep, b.from + shift + b.sweep);
                    if (hi >= lo)
                        middles.push_back(0.5 * (lo + hi));
                }
            }
            if (!middles.empty())
                cand.clear();
            for (double m : middles)
                cand.push_back({f.At(a, m), f.At(b, m)});
        } else {
            const double phi = std::atan2(Dot(g, f.e2), Dot(g, f.e1));
            for (double ta : {phi, phi + numeric::kPi})
                for (double tb : {phi, phi + numeric::kPi})
                    if (InArc(a, ta, tol) && InArc(b, tb, tol))
                        cand.push_back({f.At(a, ta), f.At(b, tb)});
            // Crossings of the two circles.
            const double x = (d * d + a.r * a.r - b.r * b.r) / (2.0 * d);
            const double h2 = a.r * a.r - x * x;
            if (h2 >= -2.0 * tol * a.r) {
                const double h = std::sqrt(std::max(0.0, h2));
                const V3 u = (1.0 / d) * g, v = Cross(f.n, u);
                for (double sign : {1.0, -1.0}) {
                    const V3 pt = a.c + x * u + (sign * h) * v;
                    if (InArc(a, f.Angle(a.c, pt), tol) && InArc(b, f.Angle(b.c, pt), tol))
                        cand.push_back({pt, pt});
                }
            }
        }
    } else {
        // A circle and a segment: the perpendicular from the centre and the crossings.
        const bool circleFirst = a.circle;
        const Shape& c = circleFirst ? a : b;
        const Shape& l = circleFirst ? b : a;
        const V3 d = l.ends[1] - l.ends[0];
        const double len = Norm(d);
        if (len > tol) {
            const V3 u = (1.0 / len) * d;
            const double tc = Dot(c.c - l.ends[0], u);
            const V3 foot = l.ends[0] + tc * u;
            auto offer = [&](const V3& onLine, const V3& onCircle) {
                if (circleFirst)
                    cand.push_back({onCircle, onLine});
                else
                    cand.push_back({onLine, onCircle});
            };
            const double h = Norm(foot - c.c);
            if (tc >= 0.0 && tc <= len && h > tol) {
                const double ang = f.Angle(c.c, foot);
                for (double aa : {ang, ang + numeric::kPi})
                    if (InArc(c, aa, tol))
                        offer(foot, f.At(c, aa));
            }
            if (h <= c.r + tol) {
                const double w = std::sqrt(std::max(0.0, c.r * c.r - h * h));
                for (double sign : {1.0, -1.0}) {
                    const double tt = tc + sign * w;
                    const V3 pt = l.ends[0] + tt * u;
                    if (tt >= -tol && tt <= len + tol && InArc(c, f.Angle(c.c, pt), tol))
                        offer(pt, pt);
                }
            }
        }
    }
    std::sort(cand.begin(), cand.end(), [](const Pair& x, const Pair& y) { return Norm(x.q - x.p) < Norm(y.q - y.p); });
    const double best = Norm(cand.front().q - cand.front().p);
    rc = BSSUCC;
    std::vector<Pair> kept;
    for (const Pair& x : cand) {
        if (Norm(x.q - x.p) > best + tol || kept.size() >= 64)
            continue;
        bool dup = false;
        for (const Pair& k : kept)
            dup = dup || (Norm(k.p - x.p) < tol && Norm(k.q - x.q) < tol);
        if (dup)
            continue;
        kept.push_back(x);
        // The parameters of the points, and the curves' own points there.
        double u = 0.0, foot[3], dd = 0.0, xp[3], xq[3];
        Store(x.p, xp);
        Store(x.q, xq);
        BSProjectPointOnCurve(r1, xp, &u, foot, &dd, &rc);
        if (rc != BSSUCC)
            return true;
        s.push_back(u);
        p.insert(p.end(), foot, foot + 3);
        BSProjectPointOnCurve(r2, xq, &u, foot, &dd, &rc);
        if (rc != BSSUCC)
            return true;
        t.push_back(u);
        q.insert(q.end(), foot, foot + 3);
    }
    distance = best;
    return true;
}

}  // namespace splinecore
