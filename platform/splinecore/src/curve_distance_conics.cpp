// The least distance of circular and elliptic arcs and segments, in closed form.
//
// The nearest pair of two such curves is either interior to both, and then a stationary pair
// (the line of the centres for two circles, the perpendicular from the centre for a circle and
// a line, or a crossing), or it holds an end of one curve with its exact foot on the other.
// Every candidate is written down directly, so ties cost nothing: concentric arcs are nearest
// all along the stretch where their angular ranges overlap, and the middle of each stretch
// stands for it. A search by subdivision could prune nothing there.
//
// An ellipse brings the foot of a point on it, a quartic: its stationary points are the roots
// of one rational function of the Lagrange multiplier, which is monotone or convex between its
// poles, so each root is bracketed exactly and found by bisection. Against a segment the
// stationary pairs are where the ellipse runs parallel to it; against a circle they are the
// stationary points of the distance from the circle's centre. Two ellipses are searched along
// each of them for the minima of the closed-form distance to the other.
#include <algorithm>
#include <cmath>
#include <vector>

#include "splinecore_internal.h"

using namespace splinecore;

namespace {

constexpr double kTwoPi = 2.0 * numeric::kPi;

// A circular or elliptic arc, or a segment, read from its record.
struct Shape {
    bool circle = false, ellipse = false;  // neither: a segment
    V3 c{}, n{};                           // conic: centre and unit normal
    double r = 0.0, sweep = 0.0;
    V3 ends[2]{};       // the curve's start and end
    double from = 0.0;  // circle: counter-clockwise start angle in the common frame
    bool whole = false;
    // A conic in its own frame: c + a cos(th) u + b sin(th) v for th from start over sweep.
    V3 u{}, v{};
    double a = 0.0, b = 0.0, start = 0.0;
    const ZDLbsp_curve* rec = nullptr;
    double lo = 0.0, hi = 0.0;

    bool Conic() const { return circle || ellipse; }

    bool Read(const ZDLbsp_curve* curve)
    {
        const bool segment = curve && curve->order == 2 && curve->numPoles == 2;
        if (!curve || (!segment && !(curve->order == 3 && curve->rational)))
            return false;
        // A bad record is left to the search to report.
        long rc = BSSUCC;
        if (segment) {
            if (CheckCurve(curve) != BSSUCC)
                return false;
        } else {
            int16_t kind = 0;
            double centre[3], normal[3], major[3], minor = 0.0;
            BSCurveIsConic(curve, &kind, centre, &r, &minor, normal, &sweep, major, nullptr, nullptr, nullptr, &rc);
            if (rc != BSSUCC || (kind != BS_CONIC_CIRCLE && kind != BS_CONIC_ELLIPSE))
                return false;
            circle = kind == BS_CONIC_CIRCLE;
            ellipse = !circle;
            c = Load(centre);
            n = Load(normal);
            whole = sweep >= kTwoPi - 1e-12;
            const V3 m = Load(major) - c;
            a = r;
            b = circle ? r : minor;
            if (!(Norm(m) > 0.0) || !(b > 0.0))
                return false;
            u = (1.0 / Norm(m)) * m;
            v = Cross(n, u);
        }
        rec = curve;
        lo = curve->knots[curve->order - 1];
        hi = curve->knots[curve->numPoles];
        if (segment) {  // an order-2 curve runs from its first pole to its last
            ends[0] = Pole(*curve, 0);
            ends[1] = Pole(*curve, 1);
            return true;
        }
        double e[3];
        for (int k = 0; k < 2; ++k) {
            BSCurveEvalDerivs(curve, k == 0 ? lo : hi, 0, e, &rc);
            if (rc != BSSUCC)
                return false;
            ends[k] = Load(e);
        }
        if (Conic())
            start = AngleOf(ends[0]);
        return true;
    }

    // Own frame.
    V3 At(double th) const { return c + (a * std::cos(th)) * u + (b * std::sin(th)) * v; }
    double AngleOf(const V3& p) const
    {
        const V3 d = p - c;
        return std::atan2(Dot(d, v) / b, Dot(d, u) / a);
    }
    double Speed(double th) const { return std::hypot(a * std::sin(th), b * std::cos(th)); }
    // Whether the angle lies on the arc, or off it by no more than tol along the curve; the
    // point there in out (the arc's own end when it lies off).
    bool Take(double th, double tol, V3& out) const
    {
        double d = std::fmod(th - start, kTwoPi);
        if (d < 0.0)
            d += kTwoPi;
        if (whole || d <= sweep) {
            out = At(th);
            return true;
        }
        const double past = (d - sweep) * Speed(start + sweep), before = (kTwoPi - d) * Speed(start);
        out = past <= before ? ends[1] : ends[0];
        return std::min(past, before) <= tol;
    }
    bool Holds(double th, double tol) const
    {
        V3 unused;
        return Take(th, tol, unused);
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

// The fraction along a segment of the point nearest to p.
double Along(const Shape& s, const V3& p)
{
    const V3 d = s.ends[1] - s.ends[0];
    const double l2 = Dot(d, d);
    const double f = l2 > 0.0 ? Dot(p - s.ends[0], d) / l2 : 0.0;
    return std::min(1.0, std::max(0.0, f));
}

// The root of f, monotone on [lo, hi] and of opposite signs at the ends, by bisection to
// about the last bit.
template <class F>
double Bisect(F f, double lo, double hi)
{
    const bool rising = f(lo) < f(hi);
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (!(mid > lo && mid < hi) || hi - lo <= 1e-15 * std::fabs(mid))
            break;
        ((f(mid) < 0.0) == rising ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// The root of a convex f (value, and its slope in df) reached by Newton from a point where
// f >= 0: every step stays on that side of the root and comes nearer to it.
template <class F>
double Descend(F f, double x)
{
    for (int i = 0; i < 100; ++i) {
        double df = 0.0;
        const double v = f(x, df);
        if (!(v > 0.0) || !(df != 0.0))
            break;
        const double next = x - v / df;
        if (!(std::fabs(next - x) > 1e-16 * std::fabs(x)))
            break;
        x = next;
    }
    return x;
}

// The parameter angles (at most four) where the distance from the point (x, y) of the conic's
// own frame to the whole conic is stationary: the nearest point, the farthest when `far`, and
// the second local minimum and maximum of a point inside the evolute. On the ellipse
// (x / a)^2 + (y / b)^2 = 1 these are the feet a^2 x / (t + a^2), b^2 y / (t + b^2) at the
// roots t of F(t) = (a x / (t + a^2))^2 + (b y / (t + b^2))^2 - 1, which is monotone beyond
// both poles (the nearest and the farthest foot) and convex between them (the other two).
int Stationary(const Shape& s, double x, double y, bool far, double* out)
{
    int count = 0;
    if (s.a - s.b <= 1e-14 * s.a) {
        if (std::hypot(x, y) <= 1e-14 * s.a)
            return 0;  // the centre of a circle: every point is as near
        out[count++] = std::atan2(y, x);
        out[count++] = std::atan2(-y, -x);
        return count;
    }
    // Scaled to a major radius 1 and reflected into the first quadrant.
    const double rb = s.b / s.a, X0 = std::fabs(x) / s.a, Y0 = std::fabs(y) / s.a;
    const double sx = x < 0.0 ? -1.0 : 1.0, sy = y < 0.0 ? -1.0 : 1.0, e2 = (1.0 - rb) * (1.0 + rb);
    auto add = [&](double X, double Y) { out[count++] = std::atan2(sy * Y / rb, sx * X); };
    constexpr double kAxis = 1e-10;  // nearer an axis the axis solution is polished instead
    if (Y0 <= kAxis) {
        add(1.0, 0.0);
        if (far)
            add(-1.0, 0.0);
        if (X0 < e2) {
            const double X = X0 / e2, Y = rb * std::sqrt(std::max(0.0, 1.0 - X * X));
            add(X, Y);
            add(X, -Y);
        }
    } else if (X0 <= kAxis) {
        add(0.0, rb);
        add(0.0, -rb);
        if (far && rb * Y0 < e2) {
            const double Y = -rb * rb * Y0 / e2, X = std::sqrt(std::max(0.0, 1.0 - (Y / rb) * (Y / rb)));
            add(X, Y);
            add(-X, Y);
        }
    } else {
        const double al = X0 * X0, be = rb * Y0 * rb * Y0;
        // Nearest, r = t + b^2 > 0, from r = b y where F >= 0.
        const double r = Descend(
            [&](double w, double& df) {
                const double p = 1.0 / (w + e2), q = 1.0 / w;
                df = -2.0 * (al * p * p * p + be * q * q * q);
                return al * p * p + be * q * q - 1.0;
            },
            rb * Y0);
        add(X0 / (r + e2), rb * rb * Y0 / r);
        if (far) {  // q = -(t + a^2) > 0, from q = a x
            const double q = Descend(
                [&](double w, double& df) {
                    const double p = 1.0 / w, o = 1.0 / (w + e2);
                    df = -2.0 * (al * p * p * p + be * o * o * o);
                    return al * p * p + be * o * o - 1.0;
                },
                X0);
            add(-X0 / q, -rb * rb * Y0 / (q + e2));
        }
        // Between the poles, w = -(t + b^2) in (0, e2): least where w / (e2 - w) = cbrt(be / al);
        // the roots are reached from the ends where G >= 0 (w = b y and w = e2 - a x).
        auto g = [&](double w, double& df) {
            const double p = 1.0 / (e2 - w), q = 1.0 / w;
            df = 2.0 * (al * p * p * p - be * q * q * q);
            return al * p * p + be * q * q - 1.0;
        };
        const double k = std::cbrt(be / al), m = e2 * k / (1.0 + k);
        double unused = 0.0;
        if (g(m, unused) < 0.0)
            for (double w : {Descend(g, std::min(rb * Y0, m)), Descend(g, std::max(m, e2 - X0))})
                add(X0 / (e2 - w), -rb * rb * Y0 / w);
    }
    // Newton on the stationarity in the angle takes the last bits (and the axis cases home).
    const double ab = s.b * s.b - s.a * s.a, ax = s.a * x, by = s.b * y;
    for (int i = 0; i < count; ++i) {
        double th = out[i];
        double g = ab * std::sin(th) * std::cos(th) + ax * std::sin(th) - by * std::cos(th);
        for (int it = 0; it < 8 && g != 0.0; ++it) {
            const double d = ab * std::cos(2.0 * th) + ax * std::cos(th) + by * std::sin(th);
            if (d == 0.0)
                break;
            const double next = th - g / d;
            const double gn = ab * std::sin(next) * std::cos(next) + ax * std::sin(next) - by * std::cos(next);
            if (!(std::fabs(gn) < std::fabs(g)))
                break;
            th = next;
            g = gn;
        }
        out[i] = th;
    }
    return count;
}

// The nearest point of the shape to p (p in its plane): a segment's clamped foot, or the
// nearest of a conic's stationary feet on the arc and its ends.
V3 Nearest(const Shape& s, const V3& p, double tol)
{
    if (!s.Conic())
        return s.ends[0] + Along(s, p) * (s.ends[1] - s.ends[0]);
    double th[4];
    const V3 d = p - s.c;
    const int n = Stationary(s, Dot(d, s.u), Dot(d, s.v), false, th);
    V3 best = Norm(s.ends[0] - p) <= Norm(s.ends[1] - p) ? s.ends[0] : s.ends[1];
    double least = Norm(best - p);
    for (int i = 0; i < n; ++i)
        if (V3 x; s.Take(th[i], tol, x)) {
            const double dd = Norm(x - p);
            if (dd < least) {
                least = dd;
                best = x;
            }
        }
    return best;
}

// Offers a pair of points in the caller's order of the curves.
struct Offer {
    std::vector<Pair>& cand;
    bool swapped;
    void operator()(const V3& onFirst, const V3& onSecond) const
    {
        if (swapped)
            cand.push_back({onSecond, onFirst});
        else
            cand.push_back({onFirst, onSecond});
    }
};

// Every end of each curve with its foot on the other.
void Ends(const Shape& x, const Shape& y, double tol, std::vector<Pair>& cand)
{
    for (const V3& e : x.ends)
        cand.push_back({e, Nearest(y, e, tol)});
    for (const V3& e : y.ends)
        cand.push_back({Nearest(x, e, tol), e});
}

// An ellipse and a segment: where the ellipse runs parallel to the segment, and crossings.
void EllipseSegment(const Shape& e, const Shape& l, double tol, const Offer& offer)
{
    const V3 dir = l.ends[1] - l.ends[0], o = l.ends[0] - e.c;
    const double dx = Dot(dir, e.u), dy = Dot(dir, e.v);
    if (!(std::hypot(dx, dy) > 0.0))
        return;
    const double th = std::atan2(-e.b * dx, e.a * dy);
    for (double t : {th, th + numeric::kPi})
        if (V3 x; e.Take(t, tol, x))
            offer(x, l.ends[0] + Along(l, x) * dir);
    // (ox + s dx)^2 / a^2 + (oy + s dy)^2 / b^2 = 1, in the frame scaled to the unit circle.
    const double px = Dot(o, e.u) / e.a, py = Dot(o, e.v) / e.b, qx = dx / e.a, qy = dy / e.b;
    const double A = qx * qx + qy * qy, B = px * qx + py * qy, C = px * px + py * py - 1.0;
    const double disc = B * B - A * C;
    if (disc < 0.0)
        return;
    const double root = B >= 0.0 ? -B - std::sqrt(disc) : -B + std::sqrt(disc);
    for (double f : {root / A, root != 0.0 ? C / root : root / A}) {
        const double slack = tol / std::sqrt(Dot(dir, dir));
        if (f < -slack || f > 1.0 + slack)
            continue;
        const V3 x = l.ends[0] + std::min(1.0, std::max(0.0, f)) * dir;
        if (V3 y; e.Take(e.AngleOf(x), tol, y))
            offer(y, x);
    }
}

// An ellipse and a circle: the stationary points of the distance from the circle's centre,
// each with the nearer and the farther point of the circle on that line, and the crossings,
// one between each two consecutive stationary points (the distance runs monotone there).
void EllipseCircle(const Shape& e, const Shape& k, double tol, const Offer& offer)
{
    const V3 m = k.c - e.c;
    const double x = Dot(m, e.u), y = Dot(m, e.v);
    std::vector<double> th(4);
    th.resize(Stationary(e, x, y, true, th.data()));
    for (size_t i = 0; i < th.size(); ++i) {
        V3 p;
        if (!e.Take(th[i], tol, p))
            continue;
        const V3 d = p - k.c;
        const double len = Norm(d);
        if (len <= tol) {
            offer(p, k.ends[0]);  // the ellipse passes through the centre: every point is as near
            continue;
        }
        for (double side : {k.r, -k.r}) {
            if (V3 q; k.Take(k.AngleOf(k.c + (side / len) * d), tol, q))
                offer(p, q);
        }
    }
    for (int i = 0; i < 8; ++i)
        th.push_back(kTwoPi * i / 8);
    for (double& angle : th)
        angle = std::fmod(std::fmod(angle, kTwoPi) + kTwoPi, kTwoPi);
    std::sort(th.begin(), th.end());
    const size_t n = th.size();
    auto rise = [&](double t) {
        const V3 d = e.At(t) - k.c;
        return Dot(d, d) - k.r * k.r;
    };
    for (size_t i = 0; i < n; ++i) {
        const double l = th[i], r = i + 1 < n ? th[i + 1] : th[0] + kTwoPi;
        if (!(r > l) || (rise(l) < 0.0) == (rise(r) < 0.0))
            continue;
        const double t = Bisect(rise, l, r);
        V3 p, q;
        if (e.Take(t, tol, p) && k.Take(k.AngleOf(p), tol, q))
            offer(p, q);
    }
}

// The middles of the stretches where two arcs of one ellipse overlap; false when the ellipses
// differ (or the arcs do not overlap).
bool Coincident(const Shape& x, const Shape& y, double tol, std::vector<Pair>& cand)
{
    if (Norm(x.c - y.c) > tol || std::fabs(x.a - y.a) > tol || std::fabs(x.b - y.b) > tol ||
        Norm(Cross(x.u, y.u)) * x.a > tol)
        return false;
    // y's angles read in x's frame: th -> su cos th, sv sin th.
    const double su = Dot(x.u, y.u) < 0.0 ? -1.0 : 1.0, sv = Dot(x.v, y.v) < 0.0 ? -1.0 : 1.0;
    auto map = [&](double th) { return std::atan2(sv * std::sin(th), su * std::cos(th)); };
    double from = map(y.start);
    if (su * sv < 0.0)
        from -= y.sweep;  // runs the other way in x's frame
    std::vector<double> middles;
    if (x.whole || y.whole) {
        middles.push_back(x.whole ? from + 0.5 * y.sweep : x.start + 0.5 * x.sweep);
    } else {
        for (double shift : {-kTwoPi, 0.0, kTwoPi}) {
            const double lo = std::max(x.start, from + shift), hi = std::min(x.start + x.sweep, from + shift + y.sweep);
            if (hi >= lo)
                middles.push_back(0.5 * (lo + hi));
        }
    }
    for (double m : middles)
        cand.push_back({x.At(m), x.At(m)});
    return !middles.empty();
}

// Newton on the pairs normal to both conics takes a pair found by search to the stationary pair
// itself (so that the searches along either curve agree on it), unless it leaves an arc or
// gets no nearer.
void Polish(const Shape& x, const Shape& y, double tol, Pair& pair)
{
    // The gap from the centres' difference, so that far from the origin it keeps its digits.
    const V3 centres = x.c - y.c;
    auto gap = [&](double s, double t) {
        return centres + (x.a * std::cos(s)) * x.u + (x.b * std::sin(s)) * x.v - (y.a * std::cos(t)) * y.u -
               (y.b * std::sin(t)) * y.v;
    };
    double s = x.AngleOf(pair.p), t = y.AngleOf(pair.q);
    const double before = Norm(gap(s, t));
    for (int it = 0; it < 6; ++it) {
        const double cs = std::cos(s), ss = std::sin(s), ct = std::cos(t), st = std::sin(t);
        const V3 d = gap(s, t);
        const V3 d1 = (-x.a * ss) * x.u + (x.b * cs) * x.v, d2 = (-y.a * st) * y.u + (y.b * ct) * y.v;
        const V3 dd1 = (-x.a * cs) * x.u + (-x.b * ss) * x.v, dd2 = (-y.a * ct) * y.u + (-y.b * st) * y.v;
        const double f = Dot(d, d1), g = Dot(d, d2);
        const double j11 = Dot(d1, d1) + Dot(d, dd1), j12 = -Dot(d2, d1), j21 = Dot(d1, d2),
                     j22 = -Dot(d2, d2) + Dot(d, dd2);
        const double det = j11 * j22 - j12 * j21;
        if (!(std::fabs(det) > 0.0))
            return;
        s -= (f * j22 - g * j12) / det;
        t -= (j11 * g - j21 * f) / det;
    }
    if (!std::isfinite(s) || !std::isfinite(t) || !x.Holds(s, 0.0) || !y.Holds(t, 0.0))
        return;
    const V3 p = x.At(s), q = y.At(t);
    if (Norm(gap(s, t)) <= before + 1e-12 * (1.0 + before) && Norm(p - pair.p) <= tol * 1e3)
        pair = {p, q};
}

// Two ellipses: along x, the distance to the nearest point of y, sampled finely enough for
// both eccentricities (evenly in the parameter angle and evenly in the angle of the normal,
// which crowds the samples where the curvature is high), every local minimum of the samples
// narrowed by golden-section search.
void EllipseEllipse(const Shape& x, const Shape& y, double tol, const Offer& offer)
{
    const int per = static_cast<int>(std::min(4096.0, 48.0 + 8.0 * (std::ceil(x.a / x.b) + std::ceil(y.a / y.b))));
    const int m = std::max(16, static_cast<int>(std::min(4096.0, per * x.sweep / kTwoPi)));
    std::vector<double> th;
    for (int i = 0; i <= m; ++i)
        th.push_back(x.start + x.sweep * i / m);
    for (int i = 0; i < per; ++i) {
        const double phi = kTwoPi * i / per;
        double t = std::atan2(x.b * std::sin(phi), x.a * std::cos(phi));
        t = x.start + std::fmod(std::fmod(t - x.start, kTwoPi) + kTwoPi, kTwoPi);
        if (t <= x.start + x.sweep)
            th.push_back(t);
    }
    std::sort(th.begin(), th.end());
    if (x.whole)
        th.pop_back();  // the end is the start again
    const size_t n = th.size();
    auto gap = [&](double t, Pair& pr) {
        pr.p = x.At(t);
        pr.q = Nearest(y, pr.p, tol);
        return Norm(pr.q - pr.p);
    };
    std::vector<double> d(n);
    Pair pr{};
    for (size_t i = 0; i < n; ++i)
        d[i] = gap(th[i], pr);
    size_t level = n;
    for (size_t i = 0; i < n; ++i) {
        const size_t prev = i > 0 ? i - 1 : (x.whole ? n - 1 : i), next = i + 1 < n ? i + 1 : (x.whole ? 0 : i);
        if (d[i] > d[prev] || d[i] > d[next])
            continue;
        // Along a stretch where the distance stays level (a tie) the first sample stands for it.
        if (i > 0 && level == i - 1 && std::fabs(d[i] - d[i - 1]) <= tol) {
            level = i;
            continue;
        }
        level = i;
        double l = prev == i ? th[i] : th[prev], r = next == i ? th[i] : th[next];
        if (l > th[i])
            l -= kTwoPi;
        if (r < th[i])
            r += kTwoPi;
        Pair best{};
        double least = gap(th[i], best);
        const double phi = 0.5 * (std::sqrt(5.0) - 1.0);
        double x1 = r - phi * (r - l), x2 = l + phi * (r - l);
        Pair p1{}, p2{};
        double g1 = gap(x1, p1), g2 = gap(x2, p2);
        for (int it = 0; it < 100 && r - l > 1e-13; ++it) {
            if (g1 < g2) {
                r = x2, x2 = x1, g2 = g1, p2 = p1;
                x1 = r - phi * (r - l);
                g1 = gap(x1, p1);
            } else {
                l = x1, x1 = x2, g1 = g2, p1 = p2;
                x2 = l + phi * (r - l);
                g2 = gap(x2, p2);
            }
            if (g1 < least)
                least = g1, best = p1;
            if (g2 < least)
                least = g2, best = p2;
        }
        Polish(x, y, tol, best);
        offer(best.p, best.q);
    }
}

// Two segments, anywhere in space: the pair of the lines' common normal when it falls on both,
// else an end with its foot on the other. The distance is convex in the two parameters, so the
// pairs near the least form one stretch and one pair stands for it: the nearest, or where the
// segments run parallel the middle of the stretch they share.
void SegmentSegment(const Shape& x, const Shape& y, std::vector<Pair>& cand)
{
    const V3 d1 = x.ends[1] - x.ends[0], d2 = y.ends[1] - y.ends[0], w = y.ends[0] - x.ends[0];
    const double l1 = Dot(d1, d1), l2 = Dot(d2, d2);
    Ends(x, y, 0.0, cand);
    if (l1 > 0.0 && l2 > 0.0) {
        const V3 nrm = Cross(d1, d2);
        const double n2 = Dot(nrm, nrm);
        if (n2 > 1e-28 * l1 * l2) {
            const double f = Dot(Cross(w, d2), nrm) / n2, g = Dot(Cross(w, d1), nrm) / n2;
            if (f >= 0.0 && f <= 1.0 && g >= 0.0 && g <= 1.0)
                cand.push_back({x.ends[0] + f * d1, y.ends[0] + g * d2});
        } else {
            const double f0 = Dot(w, d1) / l1, f1 = Dot(y.ends[1] - x.ends[0], d1) / l1;
            const double lo = std::max(0.0, std::min(f0, f1)), hi = std::min(1.0, std::max(f0, f1));
            if (hi > lo) {
                const V3 m = x.ends[0] + (0.5 * (lo + hi)) * d1;
                cand.assign(1, {m, y.ends[0] + Along(y, m) * d2});
            }
        }
    }
    const auto least = std::min_element(cand.begin(), cand.end(),
                                        [](const Pair& u, const Pair& v) { return Norm(u.q - u.p) < Norm(v.q - v.p); });
    cand.assign(1, *least);
}

// Whether both curves lie in the plane of the first conic.
bool OnePlane(const Shape& a, const Shape& b, double tol)
{
    const Shape& ref = a.Conic() ? a : b;
    for (const Shape* x : {&a, &b}) {
        if (x->Conic()) {
            if (std::fabs(std::fabs(Dot(x->n, ref.n)) - 1.0) > 1e-12 || std::fabs(Dot(x->c - ref.c, ref.n)) > tol)
                return false;
        } else if (std::fabs(Dot(x->ends[0] - ref.c, ref.n)) > tol || std::fabs(Dot(x->ends[1] - ref.c, ref.n)) > tol) {
            return false;
        }
    }
    return true;
}

// Pairs with an ellipse in one plane; false when the curves are not in one plane.
bool EllipsePairs(const Shape& a, const Shape& b, double tol, std::vector<Pair>& cand)
{
    if (!OnePlane(a, b, tol))
        return false;
    if (a.ellipse && b.ellipse && Coincident(a, b, tol, cand))
        return true;
    Ends(a, b, tol, cand);
    const bool first = a.ellipse;
    const Shape& e = first ? a : b;
    const Shape& o = first ? b : a;
    if (!o.Conic()) {
        EllipseSegment(e, o, tol, Offer{cand, !first});
    } else if (o.circle) {
        EllipseCircle(e, o, tol, Offer{cand, !first});
    } else {
        EllipseEllipse(a, b, tol, Offer{cand, false});
        EllipseEllipse(b, a, tol, Offer{cand, true});
    }
    return true;
}

// Circular arcs against circular arcs or segments in one plane; false when they are no such
// pair.
bool CirclePairs(Shape& a, Shape& b, double tol, std::vector<Pair>& cand)
{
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
    if (!OnePlane(a, b, tol))
        return false;
    for (Shape* x : {&a, &b})
        if (x->circle) {
            x->from = f.Angle(x->c, x->ends[0]);
            if (Dot(x->n, f.n) < 0.0)
                x->from -= x->sweep;  // runs clockwise: its range read counter-clockwise
        }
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
    return true;
}

// The point a fraction f of the way from p to q along the shape (within its arc).
V3 Between(const Shape& x, const V3& p, const V3& q, double f)
{
    if (!x.Conic())
        return p + f * (q - p);
    auto along = [&](const V3& y) {
        double d = std::fmod(x.AngleOf(y) - x.start, kTwoPi);
        if (d < 0.0)
            d += kTwoPi;
        if (!x.whole && d > x.sweep)
            d = d - x.sweep < kTwoPi - d ? x.sweep : 0.0;  // an end read off the arc by round-off
        return d;
    };
    const double u = along(p);
    double w = along(q);
    if (x.whole && std::fabs(w - u) > numeric::kPi)
        w += w < u ? kTwoPi : -kTwoPi;  // the shorter way round
    return x.At(x.start + u + f * (w - u));
}

// Whether two nearest pairs (by their points p1, p2 on x) are ends of one stretch along which
// the distance to y stays within `within`: one pair stands for it.
bool SameStretch(const Shape& x, const Shape& y, const V3& p1, const V3& p2, double within, double tol)
{
    for (double f : {0.25, 0.5, 0.75}) {
        const V3 m = Between(x, p1, p2, f);
        if (!(Norm(Nearest(y, m, tol) - m) <= within))
            return false;
    }
    return true;
}

// The parameter of a point of a conic record made of rational quadratic Bezier pieces (each
// span bounded by knots of multiplicity two or more). The barycentric coordinates of a point of
// such a piece in the triangle of its poles are (1-t)^2 w0 : 2t(1-t) w1 : t^2 w2, which gives
// t; Newton on the foot takes the last bits. false when no piece holds the point: the caller
// projects then.
bool ConicParam(const ZDLbsp_curve& c, const V3& pt, double& u, double* own)
{
    const double* k = c.knots;
    const double tol = 1e-11 + 64.0 * 2.2e-16 * Norm(pt);
    for (long i = 2; i < c.numPoles; ++i) {
        if (!(k[i + 1] > k[i]) || k[i - 1] != k[i] || k[i + 1] != k[i + 2])
            continue;
        const V3 p0 = Pole(c, i - 2), p1 = Pole(c, i - 1), p2 = Pole(c, i);
        const V3 nrm = Cross(p1 - p0, p2 - p1);
        const double whole = Dot(nrm, nrm);
        if (!(whole > 0.0))
            continue;
        const double l0 = Dot(Cross(p1 - pt, p2 - pt), nrm) / whole, l1 = Dot(Cross(p2 - pt, p0 - pt), nrm) / whole,
                     l2 = Dot(Cross(p0 - pt, p1 - pt), nrm) / whole;
        if (l0 < -1e-9 || l1 < -1e-9 || l2 < -1e-9)
            continue;
        const double w0 = c.weights[i - 2], w2 = c.weights[i];
        const double a = std::sqrt(std::max(0.0, l0) * w2), b = std::sqrt(std::max(0.0, l2) * w0);
        if (!(a + b > 0.0))
            continue;
        double at = k[i] + (k[i + 1] - k[i]) * (b / (a + b)), e[6];
        long rc = BSSUCC;
        for (int it = 0; it < 3; ++it) {
            BSCurveEvalDerivs(&c, at, 1, e, &rc);
            if (rc != BSSUCC)
                return false;
            const V3 d = Load(e) - pt, d1 = Load(e + 3);
            const double l = Dot(d1, d1);
            if (!(l > 0.0) || Norm(d) == 0.0)
                break;
            at = std::min(k[i + 1], std::max(k[i], at - Dot(d, d1) / l));
        }
        BSCurveEvalDerivs(&c, at, 0, e, &rc);
        if (rc != BSSUCC || Norm(Load(e) - pt) > tol)
            continue;
        u = at;
        Store(Load(e), own);
        return true;
    }
    return false;
}

// The parameter of a point of the shape (the segment's by its fraction, exactly for a rational
// one as well), false when the library failed.
bool ParamOf(const Shape& x, const V3& pt, double& u, double* own, long& rc)
{
    if (x.Conic()) {
        if (ConicParam(*x.rec, pt, u, own))
            return true;
        double at[3], dd = 0.0;
        Store(pt, at);
        BSProjectPointOnCurve(x.rec, at, &u, own, &dd, &rc);
        return rc == BSSUCC;
    }
    const double along = Along(x, pt);
    double f = along;
    if (x.rec->rational) {
        const double w0 = x.rec->weights[0], w1 = x.rec->weights[1];
        f = f * w0 / (f * w0 + (1.0 - f) * w1);
    }
    u = x.lo + f * (x.hi - x.lo);
    Store(x.ends[0] + along * (x.ends[1] - x.ends[0]), own);
    return true;
}

}  // namespace

namespace splinecore {

// Circular and elliptic arcs against each other or against segments in one plane, and two
// segments anywhere: every nearest pair (at most 64) with its parameters, and the distance.
// false when the curves are no such pair (nothing written then); rc style in rc otherwise.
bool ConicMinDist(const ZDLbsp_curve* r1, const ZDLbsp_curve* r2, std::vector<double>& s, std::vector<double>& t,
                  std::vector<double>& p, std::vector<double>& q, double& distance, long& rc)
{
    Shape a, b;
    if (!a.Read(r1) || !b.Read(r2))
        return false;
    const double tol = DistanceTol();
    std::vector<Pair> cand;
    cand.reserve(16);
    if (!a.Conic() && !b.Conic())
        SegmentSegment(a, b, cand);
    else if (a.ellipse || b.ellipse ? !EllipsePairs(a, b, tol, cand) : !CirclePairs(a, b, tol, cand))
        return false;
    std::sort(cand.begin(), cand.end(), [](const Pair& x, const Pair& y) { return Norm(x.q - x.p) < Norm(y.q - y.p); });
    const double best = Norm(cand.front().q - cand.front().p);
    rc = BSSUCC;
    std::vector<Pair> kept;
    for (const Pair& x : cand) {
        if (Norm(x.q - x.p) > best + tol || kept.size() >= 64)
            continue;
        bool dup = false;
        for (const Pair& k : kept)
            dup =
                dup || (Norm(k.p - x.p) < tol && Norm(k.q - x.q) < tol) || SameStretch(a, b, k.p, x.p, best + tol, tol);
        if (dup)
            continue;
        kept.push_back(x);
        // The parameters of the points, and the curves' own points there.
        double u = 0.0, own[3];
        if (!ParamOf(a, x.p, u, own, rc))
            return true;
        s.push_back(u);
        p.insert(p.end(), own, own + 3);
        if (!ParamOf(b, x.q, u, own, rc))
            return true;
        t.push_back(u);
        q.insert(q.end(), own, own + 3);
    }
    distance = best;
    return true;
}

}  // namespace splinecore
