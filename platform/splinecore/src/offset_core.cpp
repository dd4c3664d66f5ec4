// Offsets: a member's exact offset sampled densely, its loops cut out where the distance
// passes the radius of curvature, corners trimmed or filled, then fitted within the fit
// tolerance (lines and concentric arcs stay exact).
#include "offset_core.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace splinecore {
namespace offset {
namespace {

using ext::OwnedCurve;

constexpr int kSamplesPerSpan = 128;

struct Frame {  // 2-D coordinates in the offset plane
    V3 e1, e2;
    explicit Frame(const V3& n)
    {
        const V3 a = std::fabs(n.x) < 0.9 ? V3{1, 0, 0} : V3{0, 1, 0};
        V3 c = Cross(n, a);
        e1 = (1.0 / Norm(c)) * c;
        e2 = Cross(n, e1);
    }
    double x(const V3& p) const { return Dot(p, e1); }
    double y(const V3& p) const { return Dot(p, e2); }
};

V3 unit(const V3& v)
{
    const double l = Norm(v);
    return l > 0 ? (1.0 / l) * v : v;
}

// The exact offset at t: point, derivative, and whether it runs against the base curve.
bool offsetAt(const ZDLbsp_curve* c, double t, const Side& s, V3& q, V3& dq, bool& reversed)
{
    double d[9];
    ext::evalAt(c, t, 2, d);
    const V3 C = Load(d), D1 = Load(d + 3), D2 = Load(d + 6);
    const double sp = Norm(D1);
    if (!(sp > 0.0))
        return false;
    const V3 T = (1.0 / sp) * D1;
    const V3 dT = (1.0 / sp) * (D2 - Dot(D2, T) * T);
    const V3 N = s.sense * Cross(T, s.normal);
    const V3 dN = s.sense * Cross(dT, s.normal);
    q = C + s.dist * N;
    dq = D1 + s.dist * dN;
    // Within a hair of a cusp (the distance all but the radius of curvature) the offset turns
    // sharply between samples, possibly through a loop too small to see: treated as reversed, it
    // is cut out like a loop.
    reversed = Dot(dq, D1) < 1e-3 * Dot(D1, D1);
    return true;
}

// Crossing of segments p0-p1 and r0-r1 in the plane: fractions along each.
bool crossing(const Frame& f, const V3& p0, const V3& p1, const V3& r0, const V3& r1, double& a, double& b)
{
    const double ax = f.x(p1) - f.x(p0), ay = f.y(p1) - f.y(p0);
    const double bx = f.x(r1) - f.x(r0), by = f.y(r1) - f.y(r0);
    const double den = ax * by - ay * bx;
    if (den == 0.0)
        return false;
    const double cx = f.x(r0) - f.x(p0), cy = f.y(r0) - f.y(p0);
    a = (cx * by - cy * bx) / den;
    b = (cx * ay - cy * ax) / den;
    return a >= 0.0 && a <= 1.0 && b >= 0.0 && b <= 1.0;
}

// The first crossing of polyline A searched back from its end with polyline B searched
// forward from its start: the segment indexes and fractions.  B's segments are boxed in runs,
// so that a segment of A is tested only against the runs it can reach.
bool firstCrossing(const Frame& f, const std::vector<V3>& A, size_t aEnd, const std::vector<V3>& B, size_t bBegin,
                   size_t& ia, double& fa, size_t& kb, double& fb)
{
    if (aEnd < 2 || B.size() < bBegin + 2)
        return false;
    constexpr size_t kRun = 16;
    struct Box {
        double x0, y0, x1, y1;
    };
    std::vector<Box> runs;
    for (size_t k = bBegin; k + 1 < B.size(); k += kRun) {
        Box b{INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (size_t j = k; j <= std::min(k + kRun, B.size() - 1); ++j) {
            const double x = f.x(B[j]), y = f.y(B[j]);
            b = Box{std::fmin(b.x0, x), std::fmin(b.y0, y), std::fmax(b.x1, x), std::fmax(b.y1, y)};
        }
        runs.push_back(b);
    }
    for (size_t i = aEnd - 1; i-- > 0;) {
        const double ax0 = f.x(A[i]), ay0 = f.y(A[i]), ax1 = f.x(A[i + 1]), ay1 = f.y(A[i + 1]);
        const Box a{std::fmin(ax0, ax1), std::fmin(ay0, ay1), std::fmax(ax0, ax1), std::fmax(ay0, ay1)};
        for (size_t r = 0; r < runs.size(); ++r) {
            const Box& b = runs[r];
            if (b.x0 > a.x1 || b.x1 < a.x0 || b.y0 > a.y1 || b.y1 < a.y0)
                continue;
            const size_t k0 = bBegin + r * kRun;
            for (size_t k = k0; k < k0 + kRun && k + 1 < B.size(); ++k)
                if (crossing(f, A[i], A[i + 1], B[k], B[k + 1], fa, fb)) {
                    ia = i;
                    kb = k;
                    return true;
                }
        }
    }
    return false;
}

void push(Piece& p, const V3& q, const V3& dq, double t)
{
    if (!p.t.empty() && !(t > p.t.back()))
        return;
    p.q.push_back(q);
    p.dq.push_back(dq);
    p.t.push_back(t);
}

// Newton on O(u) = O(v) from the crossing of the sample polylines.
bool refineCrossing(const ZDLbsp_curve* c, const Side& s, const Frame& f, double& u, double& v, V3& X, V3& du, V3& dv)
{
    double uu = u, vv = v;
    for (int it = 0; it < 8; ++it) {
        V3 qa, qb, da, db;
        bool ra, rb;
        if (!offsetAt(c, uu, s, qa, da, ra) || !offsetAt(c, vv, s, qb, db, rb))
            return false;
        const double fx = f.x(qa) - f.x(qb), fy = f.y(qa) - f.y(qb);
        const double j11 = f.x(da), j12 = -f.x(db), j21 = f.y(da), j22 = -f.y(db);
        const double det = j11 * j22 - j12 * j21;
        if (det == 0.0)
            return false;
        uu -= (fx * j22 - fy * j12) / det;
        vv -= (j11 * fy - j21 * fx) / det;
    }
    V3 qa, qb, da, db;
    bool ra, rb;
    if (!offsetAt(c, uu, s, qa, da, ra) || !offsetAt(c, vv, s, qb, db, rb))
        return false;
    if (Norm(qa - qb) > 1e-3 * DistanceTol() || std::fabs(uu - u) > std::fabs(v - u) ||
        std::fabs(vv - v) > std::fabs(v - u))
        return false;  // no better than the polyline crossing
    u = uu;
    v = vv;
    X = 0.5 * (qa + qb);
    du = da;
    dv = db;
    return true;
}

struct Sample {
    V3 q, dq;
    double t;
    bool rev;
};

// Samples of a segment's exact offset placed where the offset needs them: an interval is
// halved while the base curve turns by more than the angle bound across it (so a loop or the
// arc round a near-corner, however short its stretch of parameter, gets samples in proportion
// to its turning), while the offset or the base strays from the chord at its middle, or while
// the offset's direction flips inside it.  Wide weights crowd the turning into tiny stretches
// of parameter: uniform samples miss it, these do not.
class AdaptiveSampler {
public:
    AdaptiveSampler(const ZDLbsp_curve* c, const Side& s, std::vector<Sample>& out)
        : c_(c), s_(s), out_(out), dev_(0.125 * ext::fitTolerance())
    {
        // A loop hidden inside one interval is at most dist times the turning across it long.
        turnCos_ = std::cos(std::fmin(0.05, std::fmax(2e-3, ext::fitTolerance() / s.dist)));
        // A least-squares fit strays across a long interval with no samples inside, straight or
        // not: no interval is longer than a small part of the curve's extent.
        auto pole = [c](int i) { return (c->rational ? 1.0 / c->weights[i] : 1.0) * Load(c->poles + 3 * i); };
        V3 lo = pole(0), hi = lo;
        for (int i = 1; i < c->numPoles; ++i) {
            const V3 x = pole(i);
            lo = V3{std::fmin(lo.x, x.x), std::fmin(lo.y, x.y), std::fmin(lo.z, x.z)};
            hi = V3{std::fmax(hi.x, x.x), std::fmax(hi.y, x.y), std::fmax(hi.z, x.z)};
        }
        maxChord_ = std::fmax(Norm(hi - lo) + 2.0 * s.dist, ext::fitTolerance()) / 128.0;
    }
    // Samples of one span [a, b), the end b left to the caller; false when the span needs more
    // than the bound.
    bool run(double a, double b)
    {
        Node na, nb;
        eval(a, na);
        eval(b, nb);
        minStep_ = 1e-13 * std::fmax(1.0, std::fmax(std::fabs(a), std::fabs(b)));
        limit_ = out_.size() + kMaxPerSpan;
        split(na, nb, 0);
        return out_.size() <= limit_;
    }

    // Past this many samples in one span the offset is refused rather than fitted coarsely (a
    // span that turns half a circle at the finest angle bound takes about 1600).
    static constexpr size_t kMaxPerSpan = size_t(1) << 14;

private:
    struct Node {
        Sample x;
        V3 C, T;  // base point and unit tangent
        bool ok = false;
    };
    void eval(double t, Node& n) const
    {
        double d[9];
        ext::evalAt(c_, t, 1, d);
        n.C = Load(d);
        n.T = unit(Load(d + 3));
        n.x.t = t;
        n.ok = offsetAt(c_, t, s_, n.x.q, n.x.dq, n.x.rev);
    }
    // How far x lies off the chord a-b (the speed along it does not count).
    static double offChord(const V3& x, const V3& a, const V3& b)
    {
        const V3 ab = b - a, ax = x - a;
        const double l2 = Dot(ab, ab);
        return l2 > 0.0 ? Norm(ax - (Dot(ax, ab) / l2) * ab) : Norm(ax);
    }
    void emit(const Node& n)
    {
        if (n.ok)
            out_.push_back(n.x);
    }
    void split(const Node& a, const Node& b, int depth)
    {
        if (out_.size() > limit_)
            return;
        Node m;
        eval(0.5 * (a.x.t + b.x.t), m);
        const bool fine = depth >= 60 || b.x.t - a.x.t <= minStep_;
        const bool turns = Dot(a.T, m.T) < turnCos_ || Dot(m.T, b.T) < turnCos_;
        const bool strays =
            offChord(m.x.q, a.x.q, b.x.q) > dev_ || offChord(m.C, a.C, b.C) > dev_ || Norm(b.x.q - a.x.q) > maxChord_;
        const bool flips = a.x.rev != m.x.rev || m.x.rev != b.x.rev || !a.ok || !m.ok || !b.ok;
        if (!fine && (turns || strays || flips || depth < 4)) {
            split(a, m, depth + 1);
            split(m, b, depth + 1);
            return;
        }
        emit(a);
        emit(m);
    }

    const ZDLbsp_curve* c_;
    const Side& s_;
    std::vector<Sample>& out_;
    double dev_, turnCos_ = 1.0, maxChord_ = 0.0, minStep_ = 0.0;
    size_t limit_ = 0;
};

// The first sample from `from` on past the point where the offset comes back to the run's end
// (the nearest approach, within reach): smp.size() when it does not come back.
// It retraces what it reversed over, so the search ends once it has run twice that far.
size_t returnTo(const Piece& run, const std::vector<Sample>& smp, size_t rev, size_t from, double reach)
{
    if (run.q.empty() || rev == 0)
        return smp.size();
    const V3 E = run.q.back();
    double reversed = 0.0;
    for (size_t k = rev; k < from; ++k)
        reversed += Norm(smp[k].q - smp[k - 1].q);
    size_t best = smp.size();
    double bestDist = reach, along = 0.0;
    for (size_t k = from; k < smp.size() && along <= 2.0 * reversed + reach; ++k) {
        along += Norm(smp[k].q - smp[k - 1].q);
        if (smp[k].rev)
            continue;
        const double d = Norm(smp[k].q - E);
        if (d < bestDist) {
            bestDist = d;
            best = k;
        } else if (best < smp.size() && d > 2.0 * reach) {
            break;  // past the first approach
        }
    }
    return best < smp.size() ? best + 1 : best;
}

// Cuts a run where it comes within the distance of X, the base curve's open end whose own
// offset was swallowed by a cusp: its samples inside the circle about X go and the run starts
// (atStart) or ends on the circle, at the crossing found by bisection.  False when the whole
// run lies inside.
bool trimToEnd(const ZDLbsp_curve* c, const Side& s, Piece& p, const V3& X, bool atStart)
{
    const size_t n = p.q.size();
    auto inside = [&](const V3& q) { return Norm(q - X) < s.dist * (1.0 - 1e-12); };
    size_t k = 0;  // samples inside, counted from the trimmed end
    while (k < n && inside(p.q[atStart ? k : n - 1 - k]))
        ++k;
    if (k == 0)
        return true;
    if (k >= n - 1)
        return false;
    const size_t in = atStart ? k - 1 : n - k, out = atStart ? k : n - 1 - k;
    double ti = p.t[in], to = p.t[out];
    V3 q = p.q[out], dq = p.dq[out];
    for (int it = 0; it < 60; ++it) {
        const double m = 0.5 * (ti + to);
        V3 x, dx;
        bool rev = false;
        if (!offsetAt(c, m, s, x, dx, rev))
            break;
        if (inside(x)) {
            ti = m;
        } else {
            to = m;
            q = x;
            dq = dx;
        }
    }
    if (atStart) {
        p.q.erase(p.q.begin(), p.q.begin() + static_cast<long>(k));
        p.dq.erase(p.dq.begin(), p.dq.begin() + static_cast<long>(k));
        p.t.erase(p.t.begin(), p.t.begin() + static_cast<long>(k));
        if (to < p.t.front()) {
            p.q.insert(p.q.begin(), q);
            p.dq.insert(p.dq.begin(), dq);
            p.t.insert(p.t.begin(), to);
        }
        p.pinStart = false;
    } else {
        p.q.resize(n - k);
        p.dq.resize(n - k);
        p.t.resize(n - k);
        if (to > p.t.back()) {
            p.q.push_back(q);
            p.dq.push_back(dq);
            p.t.push_back(to);
        }
        p.pinEnd = false;
    }
    p.trimmed = true;
    return p.q.size() >= 2;
}

// Cusps whose loops do not close: at an open end of the member the run cut off there goes (the
// distance swallows that end) and the run next to it is cut at the circle about the end point;
// inside the segment no sound join exists, and the offset is refused.
long settleOpenCusps(const ZDLbsp_curve* c, double ua, double ub, bool openStart, bool openEnd, bool headDropped,
                     const Side& s, std::vector<Piece>& runs, std::vector<char>& openAfter)
{
    auto chord = [](const Piece& p) {
        double l = 0.0;
        for (size_t i = 1; i < p.q.size(); ++i)
            l += Norm(p.q[i] - p.q[i - 1]);
        return l;
    };
    // A cusp too small to open a gap the fit would see joins its sides as they are, and sides
    // that cross each other further on are trimmed there when the runs are joined.
    const Frame f(s.normal);
    for (size_t r = 0; r + 1 < runs.size(); ++r) {
        size_t ia = 0, kb = 0;
        double fa = 0, fb = 0;
        if (openAfter[r] && (Norm(runs[r].q.back() - runs[r + 1].q.front()) <= 0.5 * ext::fitTolerance() ||
                             firstCrossing(f, runs[r].q, runs[r].q.size(), runs[r + 1].q, 0, ia, fa, kb, fb)))
            openAfter[r] = 0;
    }
    bool trimHead = headDropped && openStart, trimTail = openEnd && openAfter.back();
    if (runs.size() > 1 && openAfter.front()) {
        // Both ends open and only this cusp between them: the shorter side goes.
        const bool dropFirst = openStart && (!openEnd || runs.size() > 2 || chord(runs[0]) <= chord(runs[1]));
        if (dropFirst) {
            runs.erase(runs.begin());
            openAfter.erase(openAfter.begin());
            trimHead = true;
        }
    }
    if (runs.size() > 1 && openEnd && openAfter[openAfter.size() - 2]) {
        runs.pop_back();
        openAfter.pop_back();
        trimTail = true;
    }
    for (size_t r = 0; r + 1 < openAfter.size(); ++r)
        if (openAfter[r])
            return BSNOCONVERGE;
    if (trimHead && !trimToEnd(c, s, runs.front(), ext::pointAt(c, ua), true))
        return BSDEGENERATE;
    if (trimTail && !trimToEnd(c, s, runs.back(), ext::pointAt(c, ub), false))
        return BSDEGENERATE;
    return BSSUCC;
}

// Offset samples of one smooth segment [ua, ub] of a curved member, split into runs where
// loops are cut out.  openStart / openEnd: ua / ub is an open end of the member.  BSNOCONVERGE
// when a span needs more samples than the bound, or a cusp inside the segment does not close
// into a loop (the two sides cannot be joined soundly).
long curvedRuns(const ZDLbsp_curve* c, double ua, double ub, bool wholeLoop, bool openStart, bool openEnd, long index,
                const Side& s, std::vector<Piece>& runs, long* loops)
{
    using S = Sample;
    std::vector<S> smp;
    const double* U = c->knots;
    AdaptiveSampler sampler(c, s, smp);
    for (int k = c->order - 1; k < c->numPoles; ++k) {
        const double a = std::fmax(U[k], ua), b = std::fmin(U[k + 1], ub);
        if (!(b > a))
            continue;
        if (!sampler.run(a, b))
            return BSNOCONVERGE;
    }
    {
        // The normal at the segment's end is the one from inside it (at a knot the evaluation
        // takes the next span's, which at a corner points elsewhere).
        S x;
        x.t = ub;
        V3 q0;
        if (offsetAt(c, ub, s, q0, x.dq, x.rev) && offsetAt(c, ub - 1e-10 * (ub - ua), s, x.q, x.dq, x.rev)) {
            x.q = ext::pointAt(c, ub) + (x.q - ext::pointAt(c, ub - 1e-10 * (ub - ua)));
            smp.push_back(x);
        }
    }
    if (smp.size() < 2)
        return BSDEGENERATE;
    if (wholeLoop) {
        // Start a closed curve's loop where its offset runs forward, so no loop spans the seam.
        size_t r = 0;
        while (r < smp.size() && smp[r].rev)
            ++r;
        if (r == smp.size())
            return BSDEGENERATE;
        if (r > 0) {
            const double L = ub - ua;
            std::vector<S> rot(smp.begin() + static_cast<long>(r), smp.end() - 1);
            for (size_t i = 0; i <= r; ++i) {
                S x = smp[i];
                x.t += L;
                rot.push_back(x);
            }
            smp.swap(rot);
        }
    }
    const Frame f(s.normal);
    Piece cur;
    cur.origin = index;
    std::vector<V3> all;
    for (const S& x : smp)
        all.push_back(x.q);
    size_t j = 0;
    const double L = ub - ua;
    auto wrapEval = [&](double t, V3& q, V3& dq) {
        bool rv;
        const double tt = t > ub ? t - L : t;
        offsetAt(c, tt, s, q, dq, rv);
    };
    std::vector<char> openAfter;  // per run: a cusp that does not close follows it
    bool headDropped = false;
    while (j < smp.size()) {
        if (!smp[j].rev) {
            push(cur, smp[j].q, smp[j].dq, smp[j].t);
            ++j;
            continue;
        }
        size_t j2 = j;
        while (j2 + 1 < smp.size() && smp[j2 + 1].rev)
            ++j2;
        ++*loops;
        size_t ia = 0, kb = 0;
        double fa = 0, fb = 0;
        if (firstCrossing(f, cur.q, cur.q.size(), all, j2 + 1, ia, fa, kb, fb)) {
            double u = cur.t[ia] + fa * (cur.t[ia + 1] - cur.t[ia]);
            double v = smp[kb].t + fb * (smp[kb + 1].t - smp[kb].t);
            V3 X = cur.q[ia] + fa * (cur.q[ia + 1] - cur.q[ia]);
            V3 du = cur.dq[ia], dv = smp[kb + 1].dq;
            bool exact = true;
            if (u <= ub && v <= ub) {
                exact = refineCrossing(c, s, f, u, v, X, du, dv);
            } else {
                wrapEval(u, X, du);
                V3 q2;
                wrapEval(v, q2, dv);
                X = 0.5 * (X + q2);
            }
            cur.q.resize(ia + 1);
            cur.dq.resize(ia + 1);
            cur.t.resize(ia + 1);
            push(cur, X, du, u);
            cur.trimmed = true;
            cur.pinEnd = exact;
            if (cur.q.size() >= 2) {
                runs.push_back(std::move(cur));
                openAfter.push_back(0);
            }
            cur = Piece();
            cur.origin = index;
            cur.trimmed = true;
            cur.pinStart = exact;
            push(cur, X, dv, v);
            j = kb + 1;
        } else if (size_t back = returnTo(cur, smp, j, j2 + 1, 0.1 * s.dist); back < smp.size()) {
            // The loop closes without a crossing: where the base all but stops and turns back (a
            // near-cusp at a heavy pole), the offset retraces its own arc about it and comes back
            // through where it turned.  The run goes on from there, smooth.
            j = back;
        } else {
            // A cusp that does not close into a loop (at an open end): the reversed part goes.
            if (cur.q.size() >= 2) {
                cur.pinEnd = false;
                runs.push_back(std::move(cur));
                openAfter.push_back(1);
            } else if (runs.empty()) {
                headDropped = true;
            } else {
                openAfter.back() = 1;
            }
            cur = Piece();
            cur.origin = index;
            cur.pinStart = false;
            j = j2 + 1;
        }
    }
    if (cur.q.size() >= 2) {
        runs.push_back(std::move(cur));
        openAfter.push_back(0);
    }
    if (runs.empty())
        return BSDEGENERATE;
    long rc = settleOpenCusps(c, ua, ub, openStart, openEnd, headDropped, s, runs, openAfter);
    if (rc != 0)
        return rc;
    for (Piece& p : runs) {
        p.base = c;
        p.side = s;
        p.seam = ub;
        p.period = L;
        V3 b0 = ext::pointAt(c, p.t.front() > ub ? p.t.front() - L : p.t.front());
        V3 b1 = ext::pointAt(c, p.t.back() > ub ? p.t.back() - L : p.t.back());
        p.baseStart = b0;
        p.baseEnd = b1;
    }
    return runs.empty() ? BSDEGENERATE : BSSUCC;
}

// A circle or circular arc member: its concentric offset, exact.
long circularRun(const ZDLbsp_curve* c, long index, const Side& s, std::vector<Piece>& runs, bool& done)
{
    done = false;
    if (c->order != 3 || !c->rational)
        return BSSUCC;
    int16_t kind = 0;
    long rc = 0;
    double center[3], major = 0, minor = 0, normal[3], sweep = 0, majorEnd[3], other[3], minorEnd[3], start = 0;
    BSCurveIsConic(c, &kind, center, &major, &minor, normal, &sweep, majorEnd, other, minorEnd, &start, &rc);
    if (rc != 0 || kind != BS_CONIC_CIRCLE)
        return BSSUCC;
    const V3 C = Load(center), n = Load(normal);
    // The side: outward when N points away from the centre.
    double d[6];
    ext::evalAt(c, ext::firstParam(c), 1, d);
    const V3 P = Load(d), T = unit(Load(d + 3));
    const V3 N = s.sense * Cross(T, s.normal);
    const double outward = Dot(N, P - C) > 0 ? 1.0 : -1.0;
    const double r = major + outward * s.dist;
    if (!(r > DistanceTol()))
        return BSDEGENERATE;
    const double k = r / major;
    const V3 a = C + k * (Load(majorEnd) - C), b = C + k * (Load(minorEnd) - C);
    Piece p;
    p.origin = index;
    rc = p.exact.alloc(3, 9, true);
    if (rc != 0)
        return rc;
    double ca[3], cb[3];
    Store(a, ca);
    Store(b, cb);
    BSConicToCurve(center, ca, cb, start, sweep, 0, 0, 0, normal, nullptr, nullptr, &kind, p.exact.get(), &rc);
    if (rc != 0)
        return rc;
    (void)n;
    // Samples of the exact arc for the joins with its neighbours.
    const ZDLbsp_curve* e = p.exact.get();
    const double u0 = ext::firstParam(e), u1 = ext::lastParam(e);
    for (int i = 0; i <= 4 * kSamplesPerSpan; ++i) {
        const double u = u0 + (u1 - u0) * i / (4 * kSamplesPerSpan);
        double dd[6];
        ext::evalAt(e, u, 1, dd);
        push(p, Load(dd), Load(dd + 3), u);
    }
    p.baseStart = ext::pointAt(c, ext::firstParam(c));
    p.baseEnd = ext::pointAt(c, ext::lastParam(c));
    runs.push_back(std::move(p));
    done = true;
    return BSSUCC;
}

bool endsMeet(const ZDLbsp_curve* c)
{
    return Norm(ext::pointAt(c, ext::firstParam(c)) - ext::pointAt(c, ext::lastParam(c))) <= DistanceTol();
}

}  // namespace

bool curvePlane(const ZDLbsp_curve* c, V3& normal, bool& straight)
{
    long scope = 0, rc = 0;
    double n[3] = {0, 0, 0};
    BSScopeOfPoints(c->numPoles, c->poles, c->rational ? c->weights : nullptr, &scope, n, &rc);
    straight = rc == 0 && scope <= 2;
    if (rc != 0 || scope != 3)
        return false;
    normal = Load(n);
    return true;
}

long offsetMember(const ZDLbsp_curve* c, long index, const Side& s, bool round, bool closed, std::vector<Piece>& out,
                  long* loops)
{
    bool done = false;
    long rc = circularRun(c, index, s, out, done);
    if (rc != 0 || done)
        return rc;
    const int p = c->order - 1;
    const double* U = c->knots;
    const double a = ext::firstParam(c), b = ext::lastParam(c);
    // Breakpoints where the tangent may turn: knots of multiplicity p or more.
    std::vector<double> breaks{a};
    for (int k = c->order; k < c->numPoles;) {
        int m = 1;
        while (k + m < c->numPoles && U[k + m] == U[k])
            ++m;
        if (m >= p && U[k] > a && U[k] < b) {
            const double h = 1e-7 * (b - a);
            double d0[6], d1[6];
            ext::evalAt(c, U[k] - h, 1, d0);
            ext::evalAt(c, U[k] + h, 1, d1);
            if (1.0 - Dot(unit(Load(d0 + 3)), unit(Load(d1 + 3))) > 1e-12 || p == 1)
                breaks.push_back(U[k]);
            else if (p > 1)
                breaks.push_back(U[k]);
        } else if (p > 1 && m >= p - 1 && U[k] > a && U[k] < b) {
            // Where the curvature jumps, so does the offset's speed: a fit in the base parameters
            // cannot follow that inside a span, so the offset is fitted in pieces meeting there.
            breaks.push_back(U[k]);
        }
        k += m;
    }
    breaks.push_back(b);
    std::vector<Piece> runs;
    const bool wholeLoop = breaks.size() == 2 && endsMeet(c);
    for (size_t i = 0; i + 1 < breaks.size(); ++i) {
        const double ua = breaks[i], ub = breaks[i + 1];
        if (p == 1) {
            const V3 P0 = ext::pointAt(c, ua), P1 = ext::pointAt(c, ub);
            if (Norm(P1 - P0) <= DistanceTol())
                continue;
            const V3 T = (1.0 / (ub - ua)) * (P1 - P0);
            const V3 N = s.sense * Cross(unit(T), s.normal);
            Piece pc;
            pc.origin = index;
            pc.straight = true;
            push(pc, P0 + s.dist * N, T, ua);
            push(pc, P1 + s.dist * N, T, ub);
            pc.baseStart = P0;
            pc.baseEnd = P1;
            runs.push_back(std::move(pc));
            continue;
        }
        std::vector<Piece> seg;
        const bool openStart = !closed && i == 0, openEnd = !closed && i + 2 == breaks.size();
        rc = curvedRuns(c, ua, ub, wholeLoop, openStart, openEnd, index, s, seg, loops);
        if (rc == BSDEGENERATE)
            continue;
        if (rc != 0)
            return rc;
        for (Piece& x : seg)
            runs.push_back(std::move(x));
    }
    if (runs.empty())
        return BSDEGENERATE;
    // Corners between the member's own segments, and the seam of a closed member.
    std::vector<Piece> joined;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (i > 0) {
            std::vector<Piece> corner;
            rc = joinPieces(joined.back(), runs[i], runs[i].baseStart, s, s, round, corner);
            if (rc != 0)
                return rc;
            for (Piece& x : corner)
                joined.push_back(std::move(x));
        }
        joined.push_back(std::move(runs[i]));
    }
    if (closed && joined.size() > 1) {
        std::vector<Piece> corner;
        rc = joinPieces(joined.back(), joined.front(), joined.front().baseStart, s, s, round, corner);
        if (rc != 0)
            return rc;
        for (Piece& x : corner)
            joined.push_back(std::move(x));
    }
    for (Piece& x : joined)
        out.push_back(std::move(x));
    return BSSUCC;
}

long joinPieces(Piece& a, Piece& b, const V3& J, const Side& sa, const Side& sb, bool round, std::vector<Piece>& corner)
{
    const double tol = DistanceTol();
    V3& E = a.q.back();
    V3& S = b.q.front();
    if (Norm(E - S) <= tol) {
        const V3 m = 0.5 * (E + S);
        E = m;
        S = m;
        return BSSUCC;
    }
    const Frame f(sa.normal);
    const V3 T1 = unit(a.dq.back()), T2 = unit(b.dq.front());
    const double turn = Dot(Cross(T1, T2), sa.normal);
    const bool sameDist = std::fabs(sa.dist - sb.dist) <= tol;
    const bool gap = sa.sense * turn > 0.0;
    Piece c;
    c.q = {E, S};
    c.t = {0.0, 1.0};
    c.dq = {T1, T2};
    c.baseStart = J;
    c.baseEnd = J;
    long rc = 0;
    if (gap) {
        double lambda = -1, mu = -1;
        {
            // E + lambda T1 = S - mu T2 in the plane.
            const double ax = f.x(T1), ay = f.y(T1), bx = f.x(T2), by = f.y(T2);
            const double cx = f.x(S) - f.x(E), cy = f.y(S) - f.y(E);
            const double den = ax * by - ay * bx;
            if (den != 0.0) {
                lambda = (cx * by - cy * bx) / den;
                mu = (ax * cy - ay * cx) / den;
            }
        }
        const bool meet = lambda > 0 && mu > 0 && lambda < 1e3 * sa.dist && mu < 1e3 * sa.dist;
        // An arc about J only where both ends really are offsets of J (not across a cut cusp).
        const bool aboutJ =
            sameDist && std::fabs(Norm(E - J) - sa.dist) <= tol && std::fabs(Norm(S - J) - sb.dist) <= tol;
        if ((!round || !aboutJ) && meet) {
            const V3 X = E + lambda * T1;
            if (a.straight && b.straight) {
                E = X;
                S = X;
                return BSSUCC;
            }
            c.origin = BS_ORIGIN_CORNER_LINESTRING;
            rc = c.curve.alloc(2, 3, false);
            if (rc != 0)
                return rc;
            double pts[9];
            Store(E, pts);
            Store(X, pts + 3);
            Store(S, pts + 6);
            long three = 3;
            BSPolylineToCurve(&rc, &three, pts, c.curve.get(), nullptr);
            if (rc != 0)
                return rc;
            corner.push_back(std::move(c));
            return BSSUCC;
        }
        if (aboutJ) {
            c.origin = BS_ORIGIN_CORNER_ARC;
            rc = c.curve.alloc(3, 9, true);
            if (rc != 0)
                return rc;
            const V3 u = E - J, w = S - J;
            const V3 perp = w - (Dot(w, u) / Dot(u, u)) * u;
            const V3 minor = J + (Norm(u) / Norm(perp)) * perp;
            const double sweep = std::atan2(Norm(Cross(u, w)), Dot(u, w));
            double cj[3], ce[3], cm[3], cs[3];
            Store(J, cj);
            Store(E, ce);
            Store(minor, cm);
            Store(S, cs);
            int16_t kind = 0;
            BSConicToCurve(cj, ce, cm, 0.0, sweep, 0, 0, 0, nullptr, ce, cs, &kind, c.curve.get(), &rc);
            if (rc != 0)
                return rc;
            corner.push_back(std::move(c));
            return BSSUCC;
        }
    } else {
        size_t ia = 0, kb = 0;
        double fa = 0, fb = 0;
        if (firstCrossing(f, a.q, a.q.size(), b.q, 0, ia, fa, kb, fb)) {
            const V3 X = a.q[ia] + fa * (a.q[ia + 1] - a.q[ia]);
            const double ta = a.t[ia] + fa * (a.t[ia + 1] - a.t[ia]);
            const double tb = b.t[kb] + fb * (b.t[kb + 1] - b.t[kb]);
            const V3 da = a.dq[ia], db = b.dq[kb];
            a.q.resize(ia + 1);
            a.dq.resize(ia + 1);
            a.t.resize(ia + 1);
            if (!(ta > a.t.back())) {
                a.q.pop_back();
                a.dq.pop_back();
                a.t.pop_back();
            }
            a.q.push_back(X);
            a.dq.push_back(da);
            a.t.push_back(ta);
            std::vector<V3> q{X}, dq{db};
            std::vector<double> t{tb};
            for (size_t k = kb + 1; k < b.q.size(); ++k)
                if (b.t[k] > t.back()) {
                    q.push_back(b.q[k]);
                    dq.push_back(b.dq[k]);
                    t.push_back(b.t[k]);
                }
            b.q.swap(q);
            b.dq.swap(dq);
            b.t.swap(t);
            a.trimmed = b.trimmed = true;
            if (!a.straight)
                a.pinEnd = false;
            if (!b.straight)
                b.pinStart = false;
            if (a.q.size() < 2 || b.q.size() < 2)
                return BSDEGENERATE;
            return BSSUCC;
        }
    }
    // Nothing better: a straight piece bridges the two ends.
    c.origin = BS_ORIGIN_CORNER_LINE;
    rc = c.curve.alloc(2, 2, false);
    if (rc != 0)
        return rc;
    double pe[3], ps[3];
    Store(E, pe);
    Store(S, ps);
    BSLineToCurve(&rc, pe, ps, c.curve.get(), nullptr);
    if (rc != 0)
        return rc;
    corner.push_back(std::move(c));
    return BSSUCC;
}

namespace {

// Refits of one piece after its first fit: each adds exact samples only where the fit strayed.
constexpr int kRefits = 4;
// The first knots of a piece's fit: a span for this many samples, so that the knots crowd where
// the samples do (where the offset turns).
constexpr int kFitSamplesPerSpan = 48;

// The fit's own parameter: the offset's chord length, scaled onto the samples' base range, so
// that the fitted curve runs at nearly even speed however unevenly the base parameter moves
// (wide weights, or an offset turning round a near-corner in a hair of parameter).
std::vector<double> chordParams(const Piece& p, double* scale)
{
    std::vector<double> tau(p.q.size(), 0.0);
    for (size_t i = 1; i < p.q.size(); ++i)
        tau[i] = tau[i - 1] + Norm(p.q[i] - p.q[i - 1]);
    const double t0 = p.t.front(), t1 = p.t.back(), len = tau.back();
    *scale = len > 0.0 ? (t1 - t0) / len : 1.0;
    for (double& x : tau)
        x = t0 + x * *scale;
    tau.back() = t1;
    return tau;
}

// How far x lies from the piece's exact offset between samples j and j + 1: the foot of x on
// the base curve within that stretch (Newton from the middle, kept inside), then the distance
// against the offset distance.
double offMiss(const Piece& p, size_t j, const V3& x)
{
    const double lo = p.t[j], hi = p.t[j + 1];
    double u = 0.5 * (lo + hi);
    double d[9];
    for (int it = 0;; ++it) {
        ext::evalAt(p.base, u > p.seam ? u - p.period : u, 2, d);
        const V3 r = Load(d) - x, D1 = Load(d + 3), D2 = Load(d + 6);
        const double g = Dot(r, D1), dg = Dot(D1, D1) + Dot(r, D2);
        if (it == 6 || !(dg > 0.0))
            break;
        const double next = std::fmin(hi, std::fmax(lo, u - g / dg));
        if (std::fabs(next - u) <= 1e-9 * (hi - lo))
            break;
        u = next;
    }
    return std::fabs(Norm(Load(d) - x) - p.side.dist);
}

// The exact offset sample at base parameter u (false where it is undefined or runs backwards).
bool sampleAt(const Piece& p, double u, V3& q, V3& dq)
{
    bool rev = false;
    return offsetAt(p.base, u > p.seam ? u - p.period : u, p.side, q, dq, rev) && !rev;
}

}  // namespace

long fitPiece(Piece& p, int order)
{
    if (p.curve)
        return BSSUCC;
    long rc = 0;
    if (p.exact) {
        // Cut the exact curve to the (possibly trimmed) ends.
        double u0 = 0, u1 = 0, foot[3], miss = 0, e0[3], e1[3];
        Store(p.q.front(), e0);
        Store(p.q.back(), e1);
        BSProjectPointOnCurve(p.exact.get(), e0, &u0, foot, &miss, &rc);
        if (rc != 0)
            return rc;
        BSProjectPointOnCurve(p.exact.get(), e1, &u1, foot, &miss, &rc);
        if (rc != 0)
            return rc;
        const ZDLbsp_curve* e = p.exact.get();
        if (u0 <= ext::firstParam(e) && u1 >= ext::lastParam(e) - 0.0) {
            p.curve = std::move(p.exact);
            return BSSUCC;
        }
        if (endsMeet(e) && !(u1 > u0))
            u1 = ext::lastParam(e);
        rc = p.curve.alloc(e->order, 2 * e->numPoles, true);
        if (rc != 0)
            return rc;
        int16_t flag = 0;
        BSCurvePartBetweenParams(&rc, e, &u0, &u1, p.curve.get(), &flag);
        return rc;
    }
    if (p.straight || p.q.size() == 2) {
        rc = p.curve.alloc(2, 2, false);
        if (rc != 0)
            return rc;
        double a[3], b[3];
        Store(p.q.front(), a);
        Store(p.q.back(), b);
        BSLineToCurve(&rc, a, b, p.curve.get(), nullptr);
        return rc;
    }
    const double tol = ext::fitTolerance();
    for (int round = 0;; ++round) {
        double scale = 1.0;
        const std::vector<double> tau = chordParams(p, &scale);
        // End derivatives in the fit's parameter: the offset's direction at unit chord speed.
        ext::FitEnds ends;
        ends.startDeriv = p.pinStart;
        ends.endDeriv = p.pinEnd;
        ends.d0 = (1.0 / scale) * unit(p.dq.front());
        ends.d1 = (1.0 / scale) * unit(p.dq.back());
        double worst = 0.0;
        int at = 0;
        rc = ext::fitPoints(p.q, tau, order, ends, 0.5 * tol, 0, p.curve, &worst, &at, kFitSamplesPerSpan);
        if (rc != 0)
            return rc;
        if (!p.base)
            return worst > tol ? BSNOCONVERGE : BSSUCC;
        // Between the samples too: the fit halfway along each interval against the exact offset.
        // Where it strays, the interval gets the exact sample at its middle and the piece is
        // fitted again.
        std::vector<size_t> stray;
        for (size_t j = 0; j + 1 < p.q.size(); ++j) {
            const V3 x = ext::pointAt(p.curve.get(), 0.5 * (tau[j] + tau[j + 1]));
            if (offMiss(p, j, x) > tol)
                stray.push_back(j);
        }
        if (stray.empty() && !(worst > tol))
            return BSSUCC;
        if (round == kRefits) {
            p.curve.reset();
            return BSNOCONVERGE;
        }
        if (stray.empty())
            stray.push_back(static_cast<size_t>(std::max(0, at - 1)));
        std::vector<V3> q, dq;
        std::vector<double> t;
        size_t next = 0;
        for (size_t j = 0; j < p.q.size(); ++j) {
            q.push_back(p.q[j]);
            dq.push_back(p.dq[j]);
            t.push_back(p.t[j]);
            // The strayed interval and its neighbours, so that a span can split there.
            while (next < stray.size() && stray[next] + 1 < j)
                ++next;
            const bool near = next < stray.size() && stray[next] <= j + 1 && j <= stray[next] + 1;
            if (near && j + 1 < p.q.size()) {
                V3 x, dx;
                const double u = 0.5 * (p.t[j] + p.t[j + 1]);
                if (u > p.t[j] && u < p.t[j + 1] && sampleAt(p, u, x, dx)) {
                    q.push_back(x);
                    dq.push_back(dx);
                    t.push_back(u);
                }
            }
        }
        p.q.swap(q);
        p.dq.swap(dq);
        p.t.swap(t);
    }
}

long mergePieces(const std::vector<Piece>& pieces, size_t from, size_t to, OwnedCurve& out)
{
    if (to - from == 1)
        return ext::copyOf(pieces[from].curve.get(), out);
    std::vector<const ZDLbsp_curve*> list;
    for (size_t i = from; i < to; ++i)
        list.push_back(pieces[i].curve.get());
    ZDLbsp_curve* merged = nullptr;
    long rc = 0;
    BSMergeCurves(static_cast<long>(list.size()), list.data(), &merged, &rc);
    if (rc != 0)
        return rc;
    out = OwnedCurve(merged);
    return BSSUCC;
}

}  // namespace offset
}  // namespace splinecore
