// Distances between two curves: the global minimum (every nearest pair), the stationary pair
// reached from two start points, sample points, and the tangent and curvature vectors.
//
// The global minimum is a branch and bound over pairs of Bezier pieces, nearest boxes first:
// a pair whose boxes lie farther apart than the best distance found cannot hold a nearer pair;
// the others are halved until flat and then polished by Newton on the stationary pairs. The
// ends of each curve projected onto the other are candidates from the start, so that a
// minimum at an end (where the pair is not stationary) is not missed.
#include <algorithm>
#include <cfloat>
#include <new>
#include <queue>
#include <vector>

#include "curve_pair.h"
#include "splinecore.h"

namespace splinecore {
namespace pair {
namespace {

struct Candidate {
    double s, t, d;
};

struct PiecePair {
    Piece a, b;
    double gap;
    int depth;
    bool operator<(const PiecePair& o) const { return gap > o.gap; }  // nearest on top
};

// Distance from (x, y) to the segment a-b.
double SegmentGap(double x, double y, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    double f = l2 > 0.0 ? ((x - ax) * dx + (y - ay) * dy) / l2 : 0.0;
    f = std::min(1.0, std::max(0.0, f));
    return std::hypot(x - ax - f * dx, y - ay - f * dy);
}

// Distance between two segments.
double SegmentsGap(const double* p, const double* q)
{
    const double d1x = p[2] - p[0], d1y = p[3] - p[1], d2x = q[2] - q[0], d2y = q[3] - q[1];
    const double den = d1x * d2y - d1y * d2x;
    if (den != 0.0) {
        const double ex = q[0] - p[0], ey = q[1] - p[1];
        const double u = (ex * d2y - ey * d2x) / den, v = (ex * d1y - ey * d1x) / den;
        if (u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0)
            return 0.0;
    }
    return std::min({SegmentGap(p[0], p[1], q[0], q[1], q[2], q[3]), SegmentGap(p[2], p[3], q[0], q[1], q[2], q[3]),
                     SegmentGap(q[0], q[1], p[0], p[1], p[2], p[3]), SegmentGap(q[2], q[3], p[0], p[1], p[2], p[3])});
}

// The chord of a piece and the largest distance of its control points from it: the piece lies
// within that distance of the chord segment (its hull does).
double Chord(const Piece& p, double* seg)
{
    const int n = p.order - 1;
    seg[0] = p.Px(0), seg[1] = p.Py(0), seg[2] = p.Px(n), seg[3] = p.Py(n);
    double dev = 0.0;
    for (int i = 1; i < n; ++i)
        dev = std::max(dev, SegmentGap(p.Px(i), p.Py(i), seg[0], seg[1], seg[2], seg[3]));
    return dev;
}

// A lower bound of the distance between two pieces: the gap of their boxes, or of their
// chords less both deviations, whichever is larger. The chord bound closes in on the truth
// as the square of the pieces' size, so nearly parallel stretches are settled in few levels.
double LowerBound(const Piece& a, const Piece& b)
{
    double sa[4], sb[4];
    const double da = Chord(a, sa), db = Chord(b, sb);
    return std::max(BoxGap(BoxOf(a), BoxOf(b)), SegmentsGap(sa, sb) - da - db);
}

// Keeps the candidates within tol of the best, nearest first, each place once, and one for
// every stretch along which the distance stays within tol of the best.
void Representatives(const Curve& c1, const Curve& c2, std::vector<Candidate>& cand, double best, double tol,
                     std::vector<Candidate>& out)
{
    std::sort(cand.begin(), cand.end(), [](const Candidate& x, const Candidate& y) { return x.d < y.d; });
    auto samePlace = [&](const Candidate& x, const Candidate& y) {
        double a[2], b[2], p[2], q[2];
        c1.Eval(x.s, 0, a);
        c2.Eval(x.t, 0, b);
        c1.Eval(y.s, 0, p);
        c2.Eval(y.t, 0, q);
        return std::hypot(p[0] - a[0], p[1] - a[1]) < tol && std::hypot(q[0] - b[0], q[1] - b[1]) < tol;
    };
    // The two pairs are ends of one stretch when the pairs between them stay as near.
    auto sameStretch = [&](const Candidate& x, const Candidate& y) {
        for (double f : {0.25, 0.5, 0.75}) {
            const double s = x.s + f * (y.s - x.s);
            double t = x.t + f * (y.t - x.t), e[2];
            c1.Eval(s, 0, e);
            ProjectNewton(c2, e[0], e[1], t);
            if (!(Dist(c1, s, c2, t) <= best + tol))
                return false;
        }
        return true;
    };
    for (const Candidate& c : cand) {
        if (c.d > best + tol || out.size() >= 64)
            break;
        bool dup = false;
        for (const Candidate& o : out)
            if (samePlace(o, c) || sameStretch(o, c)) {
                dup = true;
                break;
            }
        if (!dup)
            out.push_back(c);
    }
}

// rc style: BSWORKLIMIT when the work bound was reached.
long MinDist(const Curve& c1, const Curve& c2, std::vector<Candidate>& out)
{
    const double tol = core::tolerance(1, 1e-6);
    std::vector<Piece> p1, p2;
    Pieces(c1, p1);
    Pieces(c2, p2);
    std::vector<Candidate> cand;
    double best = DBL_MAX;
    auto offer = [&](double s, double t) {
        const double d = Dist(c1, s, c2, t);
        if (d > best + tol)
            return;
        cand.push_back({s, t, d});
        if (d < best) {
            best = d;
            // Keep the list short: only what is still within the tolerance of the best.
            if (cand.size() > 1024)
                cand.erase(
                    std::remove_if(cand.begin(), cand.end(), [&](const Candidate& c) { return c.d > best + tol; }),
                    cand.end());
        }
    };
    bool exhausted = false;
    // The ends and C0 joints of each curve with their feet on the other: a minimum at a corner
    // is no stationary pair, so Newton would never reach it.
    std::vector<double> joints;
    double e[2];
    Joints(c1, joints);
    for (double s : joints) {
        c1.Eval(s, 0, e);
        double t = c2.lo;
        ProjectGlobal(c2, p2, e[0], e[1], t, 1e300, &exhausted);
        offer(s, t);
    }
    Joints(c2, joints);
    for (double t : joints) {
        c2.Eval(t, 0, e);
        double s = c1.lo;
        ProjectGlobal(c1, p1, e[0], e[1], s, 1e300, &exhausted);
        offer(s, t);
    }
    // Pairs by value in a heap: a pair popped is gone, so memory follows the open front only.
    std::priority_queue<PiecePair> queue;
    for (const Piece& a : p1)
        for (const Piece& b : p2) {
            const double gap = LowerBound(a, b);
            if (gap <= best + tol)
                queue.push({a, b, gap, 0});
        }
    long budget = 1L << 20;
    while (!queue.empty() && !exhausted) {
        if (budget-- == 0) {
            exhausted = true;
            break;
        }
        const PiecePair pp = queue.top();
        queue.pop();
        if (pp.gap > best + tol)
            break;  // nearest bounds first: nothing nearer is left
        const Piece& a = pp.a;
        const Piece& b = pp.b;
        const double sm = 0.5 * (a.a + a.b), tm = 0.5 * (b.a + b.b);
        const double da = Diagonal(BoxOf(a)), db = Diagonal(BoxOf(b));
        const bool flatA = Deviation(a) <= std::max(1e-3 * da, 0.05 * tol) || da < tol;
        const bool flatB = Deviation(b) <= std::max(1e-3 * db, 0.05 * tol) || db < tol;
        const bool leaf = (flatA && flatB) || pp.depth > 60;
        // A pair that cannot hold anything nearer than the best by more than the tolerance is
        // a tie: one pair found inside it stands for it, and it is not refined further.
        const bool tie = pp.gap >= best - tol;
        if (leaf || tie) {
            const size_t before = cand.size();
            double s = sm, t = tm;
            if (StationaryNewton(c1, c2, s, t))
                offer(s, t);
            s = sm, t = tm;
            if (CrossNewton(c1, c2, s, t))
                offer(s, t);
            s = sm, t = tm;
            c1.Eval(sm, 0, e);
            if (ProjectNewton(c2, e[0], e[1], t))
                offer(sm, t);
            offer(sm, tm);
            if (leaf)
                continue;
            bool inside = false;
            for (size_t i = before; i < cand.size() && !inside; ++i)
                inside = cand[i].d <= best + tol && cand[i].s >= a.a && cand[i].s <= a.b && cand[i].t >= b.a &&
                         cand[i].t <= b.b;
            if (inside)
                continue;
        }
        Piece l, r;
        const bool splitA = !flatA && (flatB || da >= db);
        if (splitA)
            Split(a, l, r);
        else
            Split(b, l, r);
        for (const Piece* half : {&l, &r}) {
            PiecePair child{splitA ? *half : a, splitA ? b : *half, 0.0, pp.depth + 1};
            child.gap = LowerBound(child.a, child.b);
            if (child.gap <= best + tol)
                queue.push(child);
        }
        offer(sm, tm);
    }
    if (exhausted)
        return BSWORKLIMIT;
    Representatives(c1, c2, cand, best, tol, out);
    return BSSUCC;
}

}  // namespace
}  // namespace pair
}  // namespace splinecore

using splinecore::pair::Curve;

namespace splinecore {
long SpatialMinDist(const ZDLbsp_curve* c1, const ZDLbsp_curve* c2, std::vector<double>& s, std::vector<double>& t,
                    std::vector<double>& p, std::vector<double>& q, double& distance);
bool ConicMinDist(const ZDLbsp_curve* c1, const ZDLbsp_curve* c2, std::vector<double>& s, std::vector<double>& t,
                  std::vector<double>& p, std::vector<double>& q, double& distance, long& rc);
}

namespace {

// True when every pole of both curves (unweighted) lies at one height z.  A record that cannot
// be read answers true, so that the planar path reports it.
bool OnOnePlaneZ(const ZDLbsp_curve* c1, const ZDLbsp_curve* c2, double& z)
{
    bool first = true;
    for (const ZDLbsp_curve* c : {c1, c2}) {
        if (!c || !c->poles || c->numPoles < 1 || !c->knots || c->order < 1 || (c->rational && !c->weights))
            return true;
        for (int32_t i = 0; i < c->numPoles; ++i) {
            const double w = c->rational ? c->weights[i] : 1.0;
            const double zi = c->poles[3 * i + 2] / w;
            if (first) {
                z = zi;
                first = false;
            } else if (zi != z) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" void BSCurveCurveMinDist(const ZDLbsp_curve* c1, const ZDLbsp_curve* c2, long* count, double** params1,
                                    double** params2, double** points1, double** points2, double* distance, long* rc)
{
    if (!rc)
        return;
    if (!count || !params1 || !params2 || !points1 || !points2 || !distance) {
        *rc = BSINARG;
        return;
    }
    *count = 0;
    *params1 = *params2 = *points1 = *points2 = nullptr;
    try {
        // Curves off one x-y plane take the spatial search; the planar solver compares x, y only.
        double z = 0.0;
        std::vector<double> s, t, p, q;
        double d = 0.0;
        long r = BSSUCC;
        const bool closedForm = splinecore::ConicMinDist(c1, c2, s, t, p, q, d, r);
        if (closedForm || !OnOnePlaneZ(c1, c2, z)) {
            if (!closedForm)
                r = splinecore::SpatialMinDist(c1, c2, s, t, p, q, d);
            if (r != BSSUCC) {
                *rc = r;
                return;
            }
            using splinecore::pair::HandOver;
            if (!HandOver(s, params1) || !HandOver(t, params2) || !HandOver(p, points1) || !HandOver(q, points2)) {
                for (double** x : {params1, params2, points1, points2}) {
                    BSFreeMemory(*x);
                    *x = nullptr;
                }
                *rc = BSNOMEMORY;
                return;
            }
            *count = static_cast<long>(s.size());
            *distance = d;
            *rc = BSSUCC;
            return;
        }
        Curve a, b;
        r = a.Load(c1);
        if (r == BSSUCC)
            r = b.Load(c2);
        if (r != BSSUCC) {
            *rc = r;
            return;
        }
        std::vector<splinecore::pair::Candidate> found;
        r = splinecore::pair::MinDist(a, b, found);
        if (r != BSSUCC) {
            *rc = r;
            return;
        }
        double e[2];
        for (const auto& c : found) {
            s.push_back(c.s);
            t.push_back(c.t);
            a.Eval(c.s, 0, e);
            p.insert(p.end(), {e[0], e[1], z});
            b.Eval(c.t, 0, e);
            q.insert(q.end(), {e[0], e[1], z});
        }
        using splinecore::pair::HandOver;
        if (!HandOver(s, params1) || !HandOver(t, params2) || !HandOver(p, points1) || !HandOver(q, points2)) {
            for (double** x : {params1, params2, points1, points2}) {
                BSFreeMemory(*x);
                *x = nullptr;
            }
            *rc = BSNOMEMORY;
            return;
        }
        *count = static_cast<long>(found.size());
        *distance = found.empty() ? 0.0 : found.front().d;
        *rc = BSSUCC;
    } catch (const std::bad_alloc&) {
        for (double** x : {params1, params2, points1, points2}) {
            BSFreeMemory(*x);
            *x = nullptr;
        }
        *count = 0;
        *rc = BSNOMEMORY;
    }
}

extern "C" void BSCurveCurveLocalMinDist(long* rc, const ZDLbsp_curve* c1, const ZDLbsp_curve* c2, const double* start1,
                                         const double* start2, double* result, double* t1, double* t2)
{
    if (!rc)
        return;
    if (!start1 || !start2 || !result || !t1 || !t2 || !std::isfinite(start1[0]) || !std::isfinite(start1[1]) ||
        !std::isfinite(start2[0]) || !std::isfinite(start2[1])) {
        *rc = BSINARG;
        return;
    }
    try {
        Curve a, b;
        long r = a.Load(c1);
        if (r == BSSUCC)
            r = b.Load(c2);
        if (r != BSSUCC) {
            *rc = r;
            return;
        }
        std::vector<splinecore::pair::Piece> pa, pb;
        splinecore::pair::Pieces(a, pa);
        splinecore::pair::Pieces(b, pb);
        double s = a.lo, t = b.lo;
        splinecore::pair::ProjectGlobal(a, pa, start1[0], start1[1], s);
        splinecore::pair::ProjectGlobal(b, pb, start2[0], start2[1], t);
        if (!splinecore::pair::StationaryNewton(a, b, s, t)) {
            *rc = BSNOTFOUND;
            return;
        }
        // The pair must be normal to both curves (an end of an open curve where the iteration
        // was held is no such pair), unless the points coincide.
        double x[4], y[4];
        a.Eval(s, 1, x);
        b.Eval(t, 1, y);
        const double dx = y[0] - x[0], dy = y[1] - x[1], d = std::hypot(dx, dy);
        const double la = std::hypot(x[2], x[3]), lb = std::hypot(y[2], y[3]);
        const double tol = splinecore::core::tolerance(1, 1e-6);
        if (d >= tol && (!(la > 0.0) || !(lb > 0.0) || std::fabs(dx * x[2] + dy * x[3]) > 1e-7 * d * la ||
                         std::fabs(dx * y[2] + dy * y[3]) > 1e-7 * d * lb)) {
            *rc = BSNOTFOUND;
            return;
        }
        result[0] = x[0], result[1] = x[1], result[2] = 0.0;
        result[3] = y[0], result[4] = y[1], result[5] = 0.0;
        *t1 = s;
        *t2 = t;
        *rc = BSSUCC;
    } catch (const std::bad_alloc&) {
        *rc = BSNOMEMORY;
    }
}

extern "C" void BSCurveSamplePoints(const ZDLbsp_curve* curve, long mode, long* count, double* params, double* points,
                                    long* rc)
{
    (void)mode;
    if (!rc)
        return;
    splinecore::core::CurveView v;
    if (!count || !params || !points || !splinecore::core::checkedView(curve, v)) {
        *rc = BSINARG;
        return;
    }
    const int p = v.order - 1;
    const double lo = v.first(), hi = v.last();
    // The Greville abscissae of the poles, and the middles between them.
    std::vector<double> g;
    long n = 0;
    double prev = 0.0;
    for (int i = 0; i < v.n; ++i) {
        double x = 0.0;
        for (int j = 1; j <= std::max(1, p); ++j)
            x += v.knots[i + j];
        x /= std::max(1, p);
        x = std::min(hi, std::max(lo, x));
        if (i > 0)
            params[n++] = 0.5 * (prev + x);
        params[n++] = x;
        prev = x;
    }
    for (long i = 0; i < n; ++i) {
        double r[3];
        splinecore::core::evalDerivs(v, params[i], 0, r);
        points[3 * i] = r[0];
        points[3 * i + 1] = r[1];
        points[3 * i + 2] = r[2];
    }
    *count = n;
    *rc = BSSUCC;
}

extern "C" void BSCurveVectorsAtParam(long* rc, const ZDLbsp_curve* curve, const double* t, double* A, double* B,
                                      int16_t* flag)
{
    if (!rc)
        return;
    splinecore::core::CurveView v;
    if (!t || !A || !B || !flag || !std::isfinite(*t) || !splinecore::core::checkedView(curve, v)) {
        *rc = BSINARG;
        return;
    }
    double r[9];
    splinecore::core::evalDerivs(v, *t, 2, r);
    const double d1[3] = {r[3], r[4], r[5]}, d2[3] = {r[6], r[7], r[8]};
    const double l2 = d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2];
    *flag = 0;
    if (!(l2 > 0.0) || std::sqrt(l2) < DBL_EPSILON) {
        for (int k = 0; k < 3; ++k)
            A[k] = B[k] = 0.0;
        *flag = 1;
        *rc = BSSUCC;
        return;
    }
    const double l = std::sqrt(l2);
    const double along = (d2[0] * d1[0] + d2[1] * d1[1] + d2[2] * d1[2]) / l2;
    for (int k = 0; k < 3; ++k) {
        // The second derivative by arc length: the part of C'' normal to C', over |C'|^2.
        A[k] = (d2[k] - along * d1[k]) / l2;
        B[k] = d1[k] / l;
    }
    *rc = BSSUCC;
}
