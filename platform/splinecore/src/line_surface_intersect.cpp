// A line against a B-spline surface.  A pyramid of boxes over blocks of poles, descended from
// the top, leaves only the patches whose pole boxes the line reaches (widened by the distance
// tolerance: the surface lies in the convex hull of its poles, for positive weights as well);
// those alone are cut out as Bezier patches, and a piece whose net's box misses the line is
// dropped.  A patch that is not yet close to the bilinear patch of its
// corners is split in four by de Casteljau's rule.  In a last piece Newton's method on
// S(u, v) = P + t d from a few starts finds the crossings; where none converges, a damped
// least-distance search finds a touch.  Hits are merged along the line as the analytic
// intersections merge them, so a hit on a patch joint or a stretch of contact counts once.
#include "splinecore.h"
#include "splinecore_internal.h"
#include "surface_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace splinecore {
namespace {

using surf::Box;
using surf::kMaxOrder;
using surf::PatchBoxes;
using surf::PatchNet;
using surf::SurfaceView;

constexpr int kMaxDepth = 24;

struct Hit {
    double t, u, v, dist;
    V3 point;  // midpoint of the nearest points of line and surface
};

// A growable array of hits in scratch memory.
class HitList {
public:
    ~HitList() { BSFreeTemp(data_); }
    bool push(const Hit& h)
    {
        if (size_ == room_) {
            const long room = room_ ? 2 * room_ : 16;
            Hit* grown = static_cast<Hit*>(BSAllocTemp(room * static_cast<long>(sizeof(Hit))));
            if (!grown)
                return false;
            if (size_)
                std::memcpy(grown, data_, size_ * sizeof(Hit));
            BSFreeTemp(data_);
            data_ = grown;
            room_ = room;
        }
        data_[size_++] = h;
        return true;
    }
    Hit* data() { return data_; }
    long size() const { return size_; }
    void resize(long n) { size_ = n; }

private:
    Hit* data_ = nullptr;
    long size_ = 0, room_ = 0;
};

struct Line {
    V3 P, d;
};

// The patch being searched, in power form: points inside it are evaluated from it, with no
// span search.
struct PatchForm {
    const double* C = nullptr;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
};

struct Job {
    const SurfaceView* s;
    Line line;
    double tol;
    double minSize;             // pieces no larger than this are not split
    double uLo, uHi, vLo, vHi;  // the range in which hits count
    int p, q;                   // degrees
    int netSize;                // doubles of one homogeneous net
    double* work;               // (kMaxDepth + 1) * 4 nets
    HitList* hits;
    PatchForm form;
    bool failed = false;
};

V3 NetPoint(const double* net, int k)
{
    const double w = net[4 * k + 3];
    return V3{net[4 * k] / w, net[4 * k + 1] / w, net[4 * k + 2] / w};
}

// The stretch [t0, t1] of the line inside the box, false when it misses.
bool LineInBox(const double* lo, const double* hi, const Line& L, double& t0, double& t1)
{
    const double P[3] = {L.P.x, L.P.y, L.P.z}, d[3] = {L.d.x, L.d.y, L.d.z};
    double tmin = -HUGE_VAL, tmax = HUGE_VAL;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-300) {
            if (P[i] < lo[i] || P[i] > hi[i])
                return false;
            continue;
        }
        double ta = (lo[i] - P[i]) / d[i], tb = (hi[i] - P[i]) / d[i];
        if (ta > tb)
            std::swap(ta, tb);
        tmin = std::max(tmin, ta);
        tmax = std::min(tmax, tb);
        if (tmin > tmax)
            return false;
    }
    t0 = tmin;
    t1 = tmax;
    return true;
}

bool BoxMeetsLine(const double* lo, const double* hi, const Line& L)
{
    double t0, t1;
    return LineInBox(lo, hi, L, t0, t1);
}

// Splits the net at the middle of u (dir 0) or v (dir 1) into a and b.
void Split(const double* net, int p, int q, int dir, double* a, double* b)
{
    const int n = dir == 0 ? p : q;  // degree along the split
    const int other = dir == 0 ? q : p;
    double tmp[kMaxOrder][4];
    for (int o = 0; o <= other; ++o) {
        auto at = [&](int i) { return dir == 0 ? (i * (q + 1) + o) : (o * (q + 1) + i); };
        for (int i = 0; i <= n; ++i)
            for (int c = 0; c < 4; ++c)
                tmp[i][c] = net[4 * at(i) + c];
        for (int c = 0; c < 4; ++c)
            a[4 * at(0) + c] = tmp[0][c];
        for (int c = 0; c < 4; ++c)
            b[4 * at(n) + c] = tmp[n][c];
        for (int r = 1; r <= n; ++r) {
            for (int i = 0; i <= n - r; ++i)
                for (int c = 0; c < 4; ++c)
                    tmp[i][c] = 0.5 * (tmp[i][c] + tmp[i + 1][c]);
            for (int c = 0; c < 4; ++c) {
                a[4 * at(r) + c] = tmp[0][c];
                b[4 * at(n - r) + c] = tmp[n - r][c];
            }
        }
    }
}

// Distance of the surface point to the line, and the line parameter of its foot.
double LineDistance(const Line& L, const V3& S, double* t)
{
    const double tt = Dot(S - L.P, L.d);
    if (t)
        *t = tt;
    return Norm(S - (L.P + tt * L.d));
}

void Evaluate(const Job& J, double u, double v, int nd, double* out)
{
    const PatchForm& f = J.form;
    if (f.C && u >= f.u0 && u <= f.u1 && v >= f.v0 && v <= f.v1)
        surf::PatchEval(f.C, J.p + 1, J.q + 1, J.s->weights ? 4 : 3, f.u0, f.u1, f.v0, f.v1, u, v, nd, out);
    else
        surf::EvaluateD1(*J.s, u, v, nd, out);
}

bool Eval1(const Job& J, double u, double v, V3& S, V3& Su, V3& Sv)
{
    double out[9];
    Evaluate(J, u, v, 1, out);
    S = Load(out);
    Su = Load(out + 3);
    Sv = Load(out + 6);
    return IsFinite(S) && IsFinite(Su) && IsFinite(Sv);
}

// Newton's method on S(u, v) - P - t d = 0 inside [u0, u1] x [v0, v1] widened by half.
bool NewtonCross(const Job& J, double u0, double u1, double v0, double v1, double u, double v, Hit& hit)
{
    const double du = u1 - u0, dv = v1 - v0;
    const double uMin = std::max(J.uLo, u0 - 0.5 * du), uMax = std::min(J.uHi, u1 + 0.5 * du);
    const double vMin = std::max(J.vLo, v0 - 0.5 * dv), vMax = std::min(J.vHi, v1 + 0.5 * dv);
    V3 S, Su, Sv;
    if (!Eval1(J, u, v, S, Su, Sv))
        return false;
    double t = Dot(S - J.line.P, J.line.d);
    for (int it = 0; it < 30; ++it) {
        const V3 F = S - (J.line.P + t * J.line.d);
        const V3 md = -1.0 * J.line.d;
        const double det = Dot(Su, Cross(Sv, md));
        const double sizes = Norm(Su) * Norm(Sv);
        if (!(std::fabs(det) > 1e-12 * sizes))
            return false;
        // Solve [Su Sv -d] x = -F by Cramer's rule.
        const V3 mF = -1.0 * F;
        const double xu = Dot(mF, Cross(Sv, md)) / det;
        const double xv = Dot(Su, Cross(mF, md)) / det;
        const double xt = Dot(Su, Cross(Sv, mF)) / det;
        u += xu;
        v += xv;
        t += xt;
        if (!(u >= uMin && u <= uMax && v >= vMin && v <= vMax))
            return false;
        if (!Eval1(J, u, v, S, Su, Sv))
            return false;
        const double step = std::fabs(xu) * Norm(Su) + std::fabs(xv) * Norm(Sv) + std::fabs(xt);
        if (step <= 1e-3 * J.tol) {
            double tf = 0.0;
            const double dist = LineDistance(J.line, S, &tf);
            if (dist > J.tol)
                return false;
            hit = Hit{tf, u, v, dist, 0.5 * (S + (J.line.P + tf * J.line.d))};
            return true;
        }
    }
    return false;
}

// The least distance from the line over [u0, u1] x [v0, v1]: Gauss-Newton with damping on the
// component of S - P across the line, kept inside the rectangle.
Hit NearestToLine(const Job& J, double u0, double u1, double v0, double v1)
{
    double u = 0.5 * (u0 + u1), v = 0.5 * (v0 + v1), best = HUGE_VAL;
    for (int j = 0; j <= 4; ++j)
        for (int i = 0; i <= 4; ++i) {
            const double uu = u0 + (u1 - u0) * i / 4.0, vv = v0 + (v1 - v0) * j / 4.0;
            double out[3];
            Evaluate(J, uu, vv, 0, out);
            const double dd = LineDistance(J.line, Load(out), nullptr);
            if (dd < best) {
                best = dd;
                u = uu;
                v = vv;
            }
        }
    const V3& d = J.line.d;
    auto across = [&](const V3& x) { return x - Dot(x, d) * d; };
    double lambda = 1e-3;
    V3 S, Su, Sv;
    Eval1(J, u, v, S, Su, Sv);
    V3 r = across(S - J.line.P);
    double f = Dot(r, r);
    for (int it = 0; it < 40; ++it) {
        const V3 a = across(Su), b = across(Sv);
        const double aa = Dot(a, a), ab = Dot(a, b), bb = Dot(b, b);
        const double ga = Dot(a, r), gb = Dot(b, r);
        bool improved = false;
        for (int tries = 0; tries < 8 && !improved; ++tries) {
            const double m11 = aa * (1.0 + lambda) + 1e-300, m22 = bb * (1.0 + lambda) + 1e-300;
            const double det = m11 * m22 - ab * ab;
            if (!(std::fabs(det) > 0.0))
                break;
            const double xu = std::clamp(u + (-ga * m22 + gb * ab) / det, u0, u1);
            const double xv = std::clamp(v + (-gb * m11 + ga * ab) / det, v0, v1);
            V3 S2, Su2, Sv2;
            if (!Eval1(J, xu, xv, S2, Su2, Sv2))
                break;
            const V3 r2 = across(S2 - J.line.P);
            const double f2 = Dot(r2, r2);
            if (f2 < f) {
                const double moved = std::fabs(xu - u) + std::fabs(xv - v);
                u = xu;
                v = xv;
                S = S2;
                Su = Su2;
                Sv = Sv2;
                r = r2;
                f = f2;
                lambda = std::max(lambda * 0.3, 1e-12);
                improved = true;
                if (moved <= 1e-15 * (1.0 + std::fabs(u) + std::fabs(v)))
                    it = 1000;
            } else {
                lambda *= 10.0;
            }
        }
        if (!improved)
            break;
    }
    double t = 0.0;
    const double dist = LineDistance(J.line, S, &t);
    return Hit{t, u, v, dist, 0.5 * (S + (J.line.P + t * J.line.d))};
}

void Leaf(Job& J, double u0, double u1, double v0, double v1)
{
    const double eu = 1e-12 * (J.uHi - J.uLo), ev = 1e-12 * (J.vHi - J.vLo);
    bool found = false;
    static const double starts[5][2] = {{0.5, 0.5}, {0.2, 0.2}, {0.8, 0.2}, {0.2, 0.8}, {0.8, 0.8}};
    for (const auto& st : starts) {
        Hit h;
        if (!NewtonCross(J, u0, u1, v0, v1, u0 + st[0] * (u1 - u0), v0 + st[1] * (v1 - v0), h))
            continue;
        if (h.u < u0 - eu || h.u > u1 + eu || h.v < v0 - ev || h.v > v1 + ev)
            continue;
        found = true;
        if (!J.hits->push(h)) {
            J.failed = true;
            return;
        }
    }
    if (found)
        return;
    const Hit h = NearestToLine(J, u0, u1, v0, v1);
    if (h.dist <= J.tol && !J.hits->push(h))
        J.failed = true;
}

// True when the line crosses every normal of the piece at a clear angle (checked at its
// corners and middle; the piece is already close to bilinear): then it crosses the piece at
// most once.  Pieces where the line may run along the surface are split on to the smallest
// size, so that two crossings of a grazing line fall into pieces of their own.
bool Transversal(const Job& J, double u0, double u1, double v0, double v1)
{
    static const double at[5][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5, 0.5}};
    int sign = 0;
    for (const auto& a : at) {
        V3 S, Su, Sv;
        if (!Eval1(J, u0 + a[0] * (u1 - u0), v0 + a[1] * (v1 - v0), S, Su, Sv))
            return false;
        const V3 n = Cross(Su, Sv);
        const double len = Norm(n);
        if (!(len > 0.0))
            return false;
        const double c = Dot(n, J.line.d) / len;
        if (std::fabs(c) < 0.2)
            return false;
        const int sg = c > 0 ? 1 : -1;
        if (sign && sg != sign)
            return false;
        sign = sg;
    }
    return true;
}

// True when the piece is plane within half the tolerance and the line runs along that plane
// (its distance from it changes by at most half the tolerance across the piece): the line's
// contact with it, if any, is one stretch, which gives one touch.  o and n (unit) are the
// plane.
bool AlongPlane(const Job& J, const double* net, int count, double size, V3& o, V3& n)
{
    const int p = J.p, q = J.q;
    const V3 c00 = NetPoint(net, 0), c10 = NetPoint(net, p * (q + 1)), c01 = NetPoint(net, q),
             c11 = NetPoint(net, p * (q + 1) + q);
    {
        const V3 a = Cross(c11 - c00, c01 - c10);
        const double len = Norm(a);
        if (!(len > 0.0))
            return false;
        n = (1.0 / len) * a;
    }
    o = 0.25 * (c00 + c10 + c01 + c11);
    if (std::fabs(Dot(J.line.d, n)) * size > 0.5 * J.tol)
        return false;
    for (int k = 0; k < count; ++k)
        if (std::fabs(Dot(NetPoint(net, k) - o, n)) > 0.5 * J.tol)
            return false;
    return true;
}

// Foot of X on the surface by Newton's method from (u, v), kept in [u0, u1] x [v0, v1]; the
// distance, with S the foot.
double Project(const Job& J, const V3& X, double& u, double& v, double u0, double u1, double v0, double v1, V3& S)
{
    V3 Su, Sv;
    for (int it = 0; it < 12; ++it) {
        if (!Eval1(J, u, v, S, Su, Sv))
            return HUGE_VAL;
        const V3 r = X - S;
        const double aa = Dot(Su, Su), ab = Dot(Su, Sv), bb = Dot(Sv, Sv);
        const double det = aa * bb - ab * ab;
        if (!(det > 0.0))
            break;
        const double gu = Dot(Su, r), gv = Dot(Sv, r);
        const double xu = (gu * bb - gv * ab) / det, xv = (gv * aa - gu * ab) / det;
        const double nu = std::clamp(u + xu, u0, u1), nv = std::clamp(v + xv, v0, v1);
        // A step that moves the foot by a thousandth of the tolerance settles it.
        if (Norm((nu - u) * Su + (nv - v) * Sv) <= 1e-3 * J.tol)
            return Norm(X - S);  // the foot at (u, v), a thousandth of the tolerance off the last
        u = nu;
        v = nv;
    }
    double out[3];
    Evaluate(J, u, v, 0, out);
    S = Load(out);
    return Norm(X - S);
}

// A piece along whose plane the line runs: its touch is the line's point where it crosses the plane
// (where it runs inside the piece's box), or failing that one of a few points of its stretch in
// the box, whichever lies on the piece; a piece those miss is left to the leaf search.
void PlanarTouch(Job& J, const double* lo, const double* hi, const V3& o, const V3& n, double u0, double u1, double v0,
                 double v1)
{
    double t0 = 0.0, t1 = 0.0;
    if (!LineInBox(lo, hi, J.line, t0, t1))
        return;
    const double dn = Dot(J.line.d, n);
    double tc = Dot(o - J.line.P, J.line.d);
    if (std::fabs(dn) > 0.0) {
        const double tx = Dot(o - J.line.P, n) / dn;
        if (tx >= t0 && tx <= t1)
            tc = tx;
    }
    const double tries[6] = {std::clamp(tc, t0, t1), 0.5 * (t0 + t1),       t0 + 0.2 * (t1 - t0),
                             t0 + 0.8 * (t1 - t0),   t0 + 0.05 * (t1 - t0), t0 + 0.95 * (t1 - t0)};
    for (double t : tries) {
        const V3 X = J.line.P + t * J.line.d;
        double u = 0.5 * (u0 + u1), v = 0.5 * (v0 + v1);
        V3 S;
        const double dist = Project(J, X, u, v, u0, u1, v0, v1, S);
        if (dist <= J.tol) {
            double tf = 0.0;
            const double across = LineDistance(J.line, S, &tf);
            if (!J.hits->push(Hit{tf, u, v, across, 0.5 * (S + (J.line.P + tf * J.line.d))}))
                J.failed = true;
            return;
        }
    }
    Leaf(J, u0, u1, v0, v1);
}

// The patch at level depth of the work area (slot 0 of the level's four): box test, flatness
// test, then a leaf or four children.
void Patch(Job& J, const double* net, int depth, double u0, double u1, double v0, double v1)
{
    if (J.failed)
        return;
    const int p = J.p, q = J.q, count = (p + 1) * (q + 1);
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int k = 0; k < count; ++k) {
        const V3 x = NetPoint(net, k);
        const double c[3] = {x.x, x.y, x.z};
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], c[i]);
            hi[i] = std::max(hi[i], c[i]);
        }
    }
    for (int i = 0; i < 3; ++i) {
        lo[i] -= J.tol;
        hi[i] += J.tol;
    }
    if (!BoxMeetsLine(lo, hi, J.line))
        return;
    // Deviation of the net from the bilinear patch of its corners, against the patch's size.
    const V3 c00 = NetPoint(net, 0), c10 = NetPoint(net, p * (q + 1)), c01 = NetPoint(net, q),
             c11 = NetPoint(net, p * (q + 1) + q);
    double dev = 0.0, uLen = 0.0, vLen = 0.0;
    for (int i = 0; i <= p; ++i)
        for (int j = 0; j <= q; ++j) {
            const double a = p ? double(i) / p : 0.0, b = q ? double(j) / q : 0.0;
            const V3 bl = (1 - a) * (1 - b) * c00 + a * (1 - b) * c10 + (1 - a) * b * c01 + a * b * c11;
            dev = std::max(dev, Norm(NetPoint(net, i * (q + 1) + j) - bl));
            if (i < p)
                uLen = std::max(uLen, Norm(NetPoint(net, (i + 1) * (q + 1) + j) - NetPoint(net, i * (q + 1) + j)));
            if (j < q)
                vLen = std::max(vLen, Norm(NetPoint(net, i * (q + 1) + j + 1) - NetPoint(net, i * (q + 1) + j)));
        }
    const double size = std::max(uLen * p, vLen * q);
    if (depth >= kMaxDepth || size <= J.minSize || (dev <= 0.02 * size && Transversal(J, u0, u1, v0, v1))) {
        Leaf(J, u0, u1, v0, v1);
        return;
    }
    {
        V3 o, n;
        if (AlongPlane(J, net, count, size, o, n)) {
            // Off the plane by more than twice the tolerance beside the piece, the line is
            // farther than the tolerance from every point of it.
            const V3 X = J.line.P + Dot(o - J.line.P, J.line.d) * J.line.d;
            if (std::fabs(Dot(X - o, n)) <= 2.0 * J.tol)
                PlanarTouch(J, lo, hi, o, n, u0, u1, v0, v1);
            return;
        }
    }
    double* kids = J.work + static_cast<std::size_t>(depth + 1) * 4 * J.netSize;
    double* a = kids;
    double* b = kids + J.netSize;
    double* c = kids + 2 * J.netSize;
    double* d = kids + 3 * J.netSize;
    const double um = 0.5 * (u0 + u1), vm = 0.5 * (v0 + v1);
    // Split across u, then each half across v: a (low u, low v), b (low u, high v),
    // c (high u, low v), d (high u, high v).  The halves of u sit in c and d meanwhile.
    Split(net, p, q, 0, c, d);
    Split(c, p, q, 1, a, b);
    std::memcpy(c, d, sizeof(double) * J.netSize);
    Split(c, p, q, 1, c, d);
    Patch(J, a, depth + 1, u0, um, v0, vm);
    Patch(J, b, depth + 1, u0, um, vm, v1);
    Patch(J, c, depth + 1, um, u1, v0, vm);
    Patch(J, d, depth + 1, um, u1, vm, v1);
}

// True when the line stays within the tolerance of the surface from hit a to hit b: the foot
// of each of a few points between them, each found from the last.
bool Joined(const Job& J, const Hit& a, const Hit& b)
{
    if (b.t - a.t <= J.tol)
        return true;
    // The middle, and up to seven points between where the smallest piece searched (finer
    // than which the search sees nothing) leaves room for them.
    const int m = static_cast<int>(std::clamp(std::ceil((b.t - a.t) / J.minSize), 2.0, 8.0));
    double u = a.u, v = a.v;
    for (int k = 1; k < m; ++k) {
        const double g = static_cast<double>(k) / m;
        // The straight guess between the two, pulled toward the last foot.
        u = 0.5 * (u + a.u + (b.u - a.u) * g);
        v = 0.5 * (v + a.v + (b.v - a.v) * g);
        V3 S;
        if (Project(J, J.line.P + (a.t + (b.t - a.t) * g) * J.line.d, u, v, J.uLo, J.uHi, J.vLo, J.vHi, S) > J.tol)
            return false;
    }
    return true;
}

// Hits in increasing t, each run of hits joined one to the next by contact kept as its
// nearest one.
long Merge(const Job& J, HitList& list)
{
    Hit* h = list.data();
    const long n = list.size();
    std::sort(h, h + n, [](const Hit& a, const Hit& b) { return a.t < b.t; });
    long out = 0;
    Hit last{};
    for (long i = 0; i < n; ++i) {
        if (out > 0 && Joined(J, last, h[i])) {
            Hit& kept = h[out - 1];
            last = h[i];
            if (h[i].dist < kept.dist)
                kept = h[i];
            continue;
        }
        last = h[i];
        h[out++] = h[i];
    }
    list.resize(out);
    return out;
}

}  // namespace
}  // namespace splinecore

using namespace splinecore;

void BSLineSurfaceIntersect(const BSSurfaceDescriptor* descriptor, const double* linePoint, const double* lineDir,
                            long mode, long room, double* points, double* params, int16_t* allocated, long* count,
                            double** libPoints, double** libParams, long* rc)
{
    if (!rc)
        return;
    if (count)
        *count = 0;
    if (allocated)
        *allocated = 0;
    if (libPoints)
        *libPoints = nullptr;
    if (libParams)
        *libParams = nullptr;
    if (!descriptor || !linePoint || !lineDir || !count || !allocated || !libPoints || !libParams || mode != 1 ||
        room < 0 || (room > 0 && (!points || !params))) {
        *rc = BSINARG;
        return;
    }
    if (!descriptor->surface) {
        *rc = BSNOTHANDLED;
        return;
    }
    const V3 P = Load(linePoint), D = Load(lineDir);
    if (!IsFinite(P) || !IsFinite(D)) {
        *rc = BSINARG;
        return;
    }
    const double dl = Norm(D);
    if (!(dl > 0.0)) {
        *rc = BSDEGENERATE;
        return;
    }
    SurfaceView s;
    long code = surf::ViewOf(descriptor->surface, s);
    if (code != BSSUCC) {
        *rc = code;
        return;
    }
    Job J;
    J.s = &s;
    J.line = Line{P, (1.0 / dl) * D};
    J.tol = DistanceTol();
    J.uLo = s.uFirst();
    J.uHi = s.uLast();
    J.vLo = s.vFirst();
    J.vHi = s.vLast();
    if (descriptor->hasRange) {
        const double r[4] = {descriptor->uStart, descriptor->uEnd, descriptor->vStart, descriptor->vEnd};
        for (double x : r)
            if (!std::isfinite(x)) {
                *rc = BSINARG;
                return;
            }
        const double uLo = std::max(J.uLo, std::min(r[0], r[1])), uHi = std::min(J.uHi, std::max(r[0], r[1]));
        const double vLo = std::max(J.vLo, std::min(r[2], r[3])), vHi = std::min(J.vHi, std::max(r[2], r[3]));
        if (!(uLo < uHi) || !(vLo < vHi)) {
            *rc = BSINARG;
            return;
        }
        J.uLo = uLo;
        J.uHi = uHi;
        J.vLo = vLo;
        J.vHi = vHi;
    }
    PatchBoxes boxes;
    if (!boxes.build(s)) {
        *rc = BSNOMEMORY;
        return;
    }
    {
        const Box all = boxes.bounds();
        const double diag = Norm(V3{all.hi[0] - all.lo[0], all.hi[1] - all.lo[1], all.hi[2] - all.lo[2]});
        J.minSize = std::max(100.0 * J.tol, 1e-3 * diag);
    }
    J.p = s.uOrder - 1;
    J.q = s.vOrder - 1;
    J.netSize = 4 * s.uOrder * s.vOrder;
    double* work =
        static_cast<double*>(BSAllocTemp(static_cast<long>(sizeof(double)) * (kMaxDepth + 2) * 4 * J.netSize));
    if (!work) {
        *rc = BSNOMEMORY;
        return;
    }
    J.work = work;
    HitList hits;
    J.hits = &hits;
    // Only the patches whose pole boxes the line reaches are converted.
    const auto reach = [&](const Box& b) {
        const double lo[3] = {b.lo[0] - J.tol, b.lo[1] - J.tol, b.lo[2] - J.tol};
        const double hi[3] = {b.hi[0] + J.tol, b.hi[1] + J.tol, b.hi[2] + J.tol};
        return BoxMeetsLine(lo, hi, J.line);
    };
    double power[kMaxOrder * kMaxOrder * 4];
    boxes.descend(reach, [&](int a, int b) {
        const double u0 = boxes.u0(a), u1 = boxes.u1(a), v0 = boxes.v0(b), v1 = boxes.v1(b);
        if (u1 <= J.uLo || u0 >= J.uHi || v1 <= J.vLo || v0 >= J.vHi)
            return true;
        PatchNet(s, boxes.uKnot(a), boxes.vKnot(b), work, power);
        J.form = PatchForm{power, u0, u1, v0, v1};
        // A range that cuts the span: the whole span is searched and its hits filtered.
        Patch(J, work, 0, u0, u1, v0, v1);
        return !J.failed;
    });
    J.form = PatchForm{};
    BSFreeTemp(work);
    if (J.failed) {
        *rc = BSNOMEMORY;
        return;
    }
    // Hits outside the range (from spans that it cuts) do not count.
    {
        long m = 0;
        Hit* h = hits.data();
        for (long i = 0; i < hits.size(); ++i)
            if (h[i].u >= J.uLo && h[i].u <= J.uHi && h[i].v >= J.vLo && h[i].v <= J.vHi)
                h[m++] = h[i];
        hits.resize(m);
    }
    const long n = Merge(J, hits);
    if (n == 0) {
        *rc = BSNOINTERSECT;
        return;
    }
    double* outPoints = points;
    double* outParams = params;
    if (n > room) {
        outPoints = static_cast<double*>(BSAllocMemory(static_cast<long>(sizeof(double)) * 3 * n));
        outParams = static_cast<double*>(BSAllocMemory(static_cast<long>(sizeof(double)) * 2 * n));
        if (!outPoints || !outParams) {
            BSFreeMemory(outPoints);
            BSFreeMemory(outParams);
            *rc = BSNOMEMORY;
            return;
        }
    }
    const Hit* h = hits.data();
    for (long i = 0; i < n; ++i) {
        Store(h[i].point, outPoints + 3 * i);
        outParams[2 * i] = h[i].u;
        outParams[2 * i + 1] = h[i].v;
    }
    if (n > room) {
        *libPoints = outPoints;
        *libParams = outParams;
        *allocated = 1;
    }
    *count = n;
    *rc = BSSUCC;
}
