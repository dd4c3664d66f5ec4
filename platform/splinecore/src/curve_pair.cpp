// Support of the curve/curve solvers: pieces, boxes, fat lines and the pair Newton iterations.
#include "curve_pair.h"

#include <algorithm>
#include <cfloat>

namespace splinecore {
namespace pair {

// The evaluator is built first because every later step reads its domain or evaluates through it.
// Whether the curve is closed is judged by comparing its two end points in x and y, without
// consulting any flag of the record. On a failing return lo, hi, size and closed keep their old
// values.
long Curve::Load(const ZDLbsp_curve* record)
{
    core::CurveView v;
    if (!core::checkedView(record, v))
        return BSINARG;
    if (!pc.build(v))
        return BSNOMEMORY;
    lo = pc.first();
    hi = pc.last();
    double x0 = DBL_MAX, y0 = DBL_MAX, x1 = -DBL_MAX, y1 = -DBL_MAX;
    auto take = [&](double x, double y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    };
    // Poles of a rational curve come multiplied by their weight, so they are divided before
    // entering the box: a pole (6, 4) with weight 2 stands for the point (3, 2).
    if (v.weights) {
        for (int i = 0; i < v.n; ++i)
            take(v.poles[3 * i] / v.weights[i], v.poles[3 * i + 1] / v.weights[i]);
    } else {
        for (int i = 0; i < v.n; ++i)
            take(v.poles[3 * i], v.poles[3 * i + 1]);
    }
    size = std::max(1.0, std::hypot(x1 - x0, y1 - y0));
    double a[2], b[2];
    Eval(lo, 0, a);
    Eval(hi, 0, b);
    closed = std::hypot(a[0] - b[0], a[1] - b[1]) < core::tolerance(1, 1e-6);
    return BSSUCC;
}

double Curve::Fold(double u) const
{
    // A parameter exactly at hi stays hi and is not turned into lo, so the seam of a closed curve
    // can come back as either end.
    if (closed) {
        const double p = hi - lo;
        if (u < lo || u > hi) {
            // fmod keeps the sign of its first argument, so a parameter below lo needs one more
            // period: on the domain [0, 4], u = -1 gives -1 and then 3, while u = 9 gives 1 at
            // once.
            u = lo + std::fmod(u - lo, p);
            if (u < lo)
                u += p;
        }
        return u;
    }
    return std::min(hi, std::max(lo, u));
}

void Curve::Eval(double u, int nd, double* out) const
{
    // Room for the position and two derivatives of three doubles each, which is why nd must not
    // exceed 2.
    double r[9];
    pc.eval(pc.spanOf(u), u, nd, r);
    for (int j = 0; j <= nd; ++j) {
        out[2 * j] = r[3 * j];
        out[2 * j + 1] = r[3 * j + 1];
    }
}

// Packs each Bezier point of the span into three doubles whose last slot is the weight, or 1 for a
// polynomial curve, and never z. Px and Py can then divide by it without asking which kind of
// curve it was. The joint flags are not written, so a fresh Piece keeps its true defaults.
void PieceOf(const Curve& c, int s, Piece& p)
{
    const int order = c.pc.view().order, dim = c.pc.dim();
    double b[kMaxOrder * 4];
    p.order = order;
    p.a = c.pc.spanStart(s);
    p.b = c.pc.spanEnd(s);
    c.pc.bezier(s, b);
    for (int i = 0; i < order; ++i) {
        p.P[3 * i] = b[dim * i];
        p.P[3 * i + 1] = b[dim * i + 1];
        p.P[3 * i + 2] = dim == 4 ? b[dim * i + 3] : 1.0;
    }
}

void Pieces(const Curve& c, std::vector<Piece>& out)
{
    out.resize(c.pc.spans());
    for (int s = 0; s < c.pc.spans(); ++s)
        PieceOf(c, s, out[s]);
}

// Averages the homogeneous points rather than the projected ones; only so do the halves of a
// rational piece trace the same curve. An end taken over from p inherits its joint flag, while the
// new middle is marked as no joint.
void Split(const Piece& p, Piece& left, Piece& right)
{
    const int n = p.order;
    double w[kMaxOrder * 3];
    std::copy(p.P, p.P + 3 * n, w);
    left.order = right.order = n;
    left.a = p.a;
    right.b = p.b;
    left.b = right.a = 0.5 * (p.a + p.b);
    left.jointA = p.jointA;
    right.jointB = p.jointB;
    left.jointB = right.jointA = false;
    for (int d = 0; d < 3; ++d)
        left.P[d] = w[d], right.P[3 * (n - 1) + d] = w[3 * (n - 1) + d];
    for (int k = 1; k < n; ++k) {
        // Each pass shortens the row by one in place, and ascending i reads entry i + 1 before it
        // is overwritten. After pass k, w[0] is point k of the left half and w[n - 1 - k] is that
        // same point of the right half. For x values 0, 2, 0 with unit weights the rows are 1, 1
        // and then 1, so left gets 0, 1, 1 and right gets 1, 1, 0.
        for (int i = 0; i < n - k; ++i)
            for (int d = 0; d < 3; ++d)
                w[3 * i + d] = 0.5 * (w[3 * i + d] + w[3 * (i + 1) + d]);
        for (int d = 0; d < 3; ++d) {
            left.P[3 * k + d] = w[d];
            right.P[3 * (n - 1 - k) + d] = w[3 * (n - 1 - k) + d];
        }
    }
}

// The box of the projected control points encloses the piece by the convex hull property, which
// needs weights of one sign. The pruning in ProjectGlobal rests on this.
Box BoxOf(const Piece& p)
{
    Box b{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (int i = 0; i < p.order; ++i) {
        const double x = p.Px(i), y = p.Py(i);
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
    }
    return b;
}

double BoxGap(const Box& a, const Box& b)
{
    // Overlapping ranges give 0 on their axis. Gaps of 3 in x and 4 in y give 5, the distance
    // between the facing corners.
    const double dx = std::max(0.0, std::max(a.x0 - b.x1, b.x0 - a.x1));
    const double dy = std::max(0.0, std::max(a.y0 - b.y1, b.y0 - a.y1));
    return std::hypot(dx, dy);
}

namespace {

// Unit normal of p's chord and its offset; false when the chord is too short.
bool ChordLine(const Piece& p, double& nx, double& ny, double& c)
{
    const int n = p.order - 1;
    const double dx = p.Px(n) - p.Px(0), dy = p.Py(n) - p.Py(0);
    const double len = std::hypot(dx, dy);
    // The negated comparison refuses a NaN length as well.
    if (!(len > 1e-300))
        return false;
    nx = -dy / len;
    ny = dx / len;
    c = -(nx * p.Px(0) + ny * p.Py(0));
    return true;
}

}  // namespace

double Deviation(const Piece& p)
{
    double nx, ny, c, dev = 0.0;
    if (!ChordLine(p, nx, ny, c)) {
        for (int i = 1; i < p.order; ++i)
            dev = std::max(dev, std::hypot(p.Px(i) - p.Px(0), p.Py(i) - p.Py(0)));
        return dev;
    }
    // The first and last points lie on the chord's line and are skipped. Distances are taken to
    // that infinite line, not to the segment between the ends.
    for (int i = 1; i < p.order - 1; ++i)
        dev = std::max(dev, std::fabs(nx * p.Px(i) + ny * p.Py(i) + c));
    return dev;
}

bool FatLinesMeet(const Piece& p, const Piece& q, double tol)
{
    double nx, ny, c;
    // Without a usable chord there is no band to test against, so the pair is kept rather than
    // ruled out.
    if (!ChordLine(p, nx, ny, c))
        return true;
    // The band starts at 0 because both chord ends lie on the line. Inner distances of 0.5 and
    // -0.2 with tol 0.1 give [-0.3, 0.6]: a q at distances 0.7 and 0.9 is ruled out, one at 0.7
    // and 0.5 is not.
    double dmin = 0.0, dmax = 0.0;
    for (int i = 1; i < p.order - 1; ++i) {
        const double d = nx * p.Px(i) + ny * p.Py(i) + c;
        dmin = std::min(dmin, d);
        dmax = std::max(dmax, d);
    }
    dmin -= tol;
    dmax += tol;
    bool below = true, above = true;
    for (int i = 0; i < q.order; ++i) {
        const double d = nx * q.Px(i) + ny * q.Py(i) + c;
        // The two sides are tracked apart because a q with points beyond both edges passes through
        // the band and must be kept.
        below = below && d < dmin;
        above = above && d > dmax;
    }
    return !(below || above);
}

namespace {

// Solves [a b; c d] x = (e, f); false when singular relative to the entries.
bool Solve2(double a, double b, double c, double d, double e, double f, double& x, double& y, double rel = 1e-14)
{
    const double det = a * d - b * c;
    const double scale = std::max(std::fabs(a * d), std::fabs(b * c));
    // The determinant is measured against the larger of its two products, so the verdict does not
    // depend on how the parameters are scaled.
    if (!(std::fabs(det) > rel * scale) || det == 0.0)
        return false;
    x = (e * d - b * f) / det;
    y = (a * f - e * c) / det;
    return std::isfinite(x) && std::isfinite(y);
}

// Steps held to a fraction of the domain so that Newton cannot fly off in one jump.
double Limit(double step, double period)
{
    // On a domain of length 4 a step of 3 is cut to 1.
    const double m = 0.25 * period;
    return std::max(-m, std::min(m, step));
}

// A Newton step that moves the point (x, y) by less than the round-off of its coordinates:
// far from the origin the parameters keep jittering by more than their own round-off, so the
// step alone never settles there.
bool WithinRoundOff(double step, const double* d, double x, double y)
{
    // With |x| + |y| = 1e6 the bound is about 1.4e-8.
    return std::fabs(step) * std::hypot(d[0], d[1]) <= 64.0 * DBL_EPSILON * (std::fabs(x) + std::fabs(y));
}

}  // namespace

// s and t are updated in place at each step, so they have usually moved even when the result is
// false; a caller that still needs its seed must keep a copy.
bool CrossNewton(const Curve& c1, const Curve& c2, double& s, double& t)
{
    const double tol = core::tolerance(1, 1e-6);
    double a[4], b[4];
    for (int it = 0; it < 40; ++it) {
        c1.Eval(s, 1, a);
        c2.Eval(t, 1, b);
        const double fx = a[0] - b[0], fy = a[1] - b[1];
        // [a' -b'] (ds, dt) = -(f)
        const double la = std::hypot(a[2], a[3]), lb = std::hypot(b[2], b[3]);
        if (!(la > 0.0) || !(lb > 0.0))
            return false;
        const double sine = std::fabs(a[2] * b[3] - a[3] * b[2]) / (la * lb);
        if (sine < 1e-6)
            return false;
        double ds, dt;
        if (!Solve2(a[2], -b[2], a[3], -b[3], -fx, -fy, ds, dt))
            return false;
        ds = Limit(ds, c1.Period());
        dt = Limit(dt, c2.Period());
        const double ns = c1.Fold(s + ds), nt = c2.Fold(t + dt);
        // The folded parameters are compared, so a step pushing against the end of an open curve
        // counts as settled. The distance check then decides whether the curves meet there.
        const bool small = std::fabs(ns - s) <= 1e-15 * (1.0 + std::fabs(s)) * 4 &&
                           std::fabs(nt - t) <= 1e-15 * (1.0 + std::fabs(t)) * 4;
        s = ns;
        t = nt;
        // The second way out looks at ds and dt instead of ns - s, so that wrapping over the seam
        // of a closed curve does not pass for a large move. fx and fy belong to the point before
        // the step, hence the fresh distance.
        if (small ||
            (std::hypot(fx, fy) < 1e-3 * tol && std::fabs(ds) * la < 1e-3 * tol && std::fabs(dt) * lb < 1e-3 * tol))
            return Dist(c1, s, c2, t) < 1e-2 * tol;
    }
    // Not settled: only a pair that truly meets counts (a walk through a near miss does not).
    return Dist(c1, s, c2, t) < 1e-2 * tol;
}

// Convergence says nothing about the gap: curves that run past each other with parallel tangents
// satisfy both equations too, so a caller looking for a contact has to check the distance itself.
bool TouchNewton(const Curve& c1, const Curve& c2, double& s, double& t)
{
    double a[6], b[6];
    for (int it = 0; it < 50; ++it) {
        c1.Eval(s, 2, a);
        c2.Eval(t, 2, b);
        const double dx = a[0] - b[0], dy = a[1] - b[1];
        const double la2 = a[2] * a[2] + a[3] * a[3], lb2 = b[2] * b[2] + b[3] * b[3];
        if (!(la2 > 0.0) || !(lb2 > 0.0))
            return false;
        // F1 = D . C1' (the connecting vector normal to curve 1), F2 = C1' x C2' (parallel).
        const double f1 = dx * a[2] + dy * a[3];
        const double f2 = a[2] * b[3] - a[3] * b[2];
        // The first row holds the derivatives of F1 by s and t, the second those of F2. Nothing
        // beyond second derivatives appears in them, so evaluating with nd = 2 is enough.
        const double j11 = la2 + dx * a[4] + dy * a[5];
        const double j12 = -(b[2] * a[2] + b[3] * a[3]);
        const double j21 = a[4] * b[3] - a[5] * b[2];
        const double j22 = a[2] * b[5] - a[3] * b[4];
        double ds, dt;
        if (!Solve2(j11, j12, j21, j22, -f1, -f2, ds, dt, 1e-15))
            return false;
        ds = Limit(ds, c1.Period());
        dt = Limit(dt, c2.Period());
        const double ns = c1.Fold(s + ds), nt = c2.Fold(t + dt);
        const bool small =
            (std::fabs(ns - s) <= 4e-15 * (1.0 + std::fabs(s)) || WithinRoundOff(ns - s, a + 2, a[0], a[1])) &&
            (std::fabs(nt - t) <= 4e-15 * (1.0 + std::fabs(t)) || WithinRoundOff(nt - t, b + 2, b[0], b[1]));
        s = ns;
        t = nt;
        if (small)
            return true;
    }
    return false;
}

bool StationaryNewton(const Curve& c1, const Curve& c2, double& s, double& t)
{
    double a[6], b[6];
    for (int it = 0; it < 60; ++it) {
        c1.Eval(s, 2, a);
        c2.Eval(t, 2, b);
        const double dx = a[0] - b[0], dy = a[1] - b[1];
        // Gradient of |D|^2 / 2 and its Hessian.
        const double g1 = dx * a[2] + dy * a[3];
        const double g2 = -(dx * b[2] + dy * b[3]);
        const double h11 = a[2] * a[2] + a[3] * a[3] + dx * a[4] + dy * a[5];
        const double h12 = -(a[2] * b[2] + a[3] * b[3]);
        const double h22 = b[2] * b[2] + b[3] * b[3] - (dx * b[4] + dy * b[5]);
        double ds, dt;
        if (!Solve2(h11, h12, h12, h22, -g1, -g2, ds, dt, 1e-15)) {
            // Singular (parallel stretches): a gradient step keeps the search moving.
            const double h = std::max(std::fabs(h11), std::fabs(h22));
            if (!(h > 0.0))
                return false;
            // Steps against the gradient, divided by the larger diagonal entry to bring it to the
            // size of a parameter step.
            ds = -g1 / h;
            dt = -g2 / h;
        }
        ds = Limit(ds, c1.Period());
        dt = Limit(dt, c2.Period());
        double ns = c1.Fold(s + ds), nt = c2.Fold(t + dt);
        // At an end of an open curve only the other parameter may still move.
        if (!c1.closed && (ns == c1.lo || ns == c1.hi) && ns == s) {
            double u = nt;
            if (h22 != 0.0)
                u = c2.Fold(t - g2 / h22);
            nt = u;
        }
        if (!c2.closed && (nt == c2.lo || nt == c2.hi) && nt == t) {
            double u = ns;
            if (h11 != 0.0)
                u = c1.Fold(s - g1 / h11);
            ns = u;
        }
        // Parameters held at the ends of open curves also count as settled, so true does not
        // promise a zero gradient there.
        const bool small =
            (std::fabs(ns - s) <= 4e-15 * (1.0 + std::fabs(s)) || WithinRoundOff(ns - s, a + 2, a[0], a[1])) &&
            (std::fabs(nt - t) <= 4e-15 * (1.0 + std::fabs(t)) || WithinRoundOff(nt - t, b + 2, b[0], b[1]));
        s = ns;
        t = nt;
        if (small)
            return true;
    }
    return false;
}

bool ProjectNewton(const Curve& c, double x, double y, double& u)
{
    double a[6];
    for (int it = 0; it < 40; ++it) {
        c.Eval(u, 2, a);
        const double dx = a[0] - x, dy = a[1] - y;
        const double g = dx * a[2] + dy * a[3];
        const double h = a[2] * a[2] + a[3] * a[3] + dx * a[4] + dy * a[5];
        if (!(std::fabs(h) > 0.0))
            return false;
        // A negative h would lead uphill to a farthest point, so the squared speed replaces it.
        // With squared speed 1 and a curvature term of -3, h is -2: dividing by it would give g /
        // 2, while the replacement gives -g, which goes downhill.
        double du = Limit(-g / (h > 0.0 ? h : a[2] * a[2] + a[3] * a[3]), c.Period());
        const double nu = c.Fold(u + du);
        const bool small =
            std::fabs(nu - u) <= 4e-15 * (1.0 + std::fabs(u)) || WithinRoundOff(nu - u, a + 2, a[0], a[1]);
        u = nu;
        if (small)
            return true;
    }
    return false;
}

double ProjectGlobal(const Curve& c, const std::vector<Piece>& pieces, double x, double y, double& u, double limit,
                     bool* exhausted)
{
    const double tie = core::tolerance(1, 1e-6);
    const Box pt{x, y, x, y};
    double best = DBL_MAX;
    double r[2];
    auto offer = [&](double v) {
        c.Eval(v, 0, r);
        const double dx = r[0] - x, dy = r[1] - y;
        const double d = std::sqrt(dx * dx + dy * dy);
        // The strict comparison keeps the first of equally near points, and u is written together
        // with best so that the two stay matched.
        if (d < best) {
            best = d;
            u = v;
        }
    };
    // Only the pieces whose boxes come within the limit can hold the answer the caller wants.
    std::vector<Piece> stack;
    for (const Piece& p : pieces) {
        // The limit only selects pieces. The ends of a selected piece are offered whatever their
        // distance, so the result can be larger than limit.
        if (BoxGap(BoxOf(p), pt) > limit)
            continue;
        offer(p.a);
        offer(p.b);
        stack.push_back(p);
    }
    // Subdivide the pieces whose boxes could hold a nearer point; polish flat ones by Newton.
    long budget = 1L << 20;
    while (!stack.empty()) {
        // Up to 1048576 pieces are taken off the stack. Running out keeps the best point so far,
        // and the flag is only ever raised here, so the caller must clear it beforehand.
        if (budget-- == 0) {
            if (exhausted)
                *exhausted = true;
            break;
        }
        Piece p = stack.back();
        stack.pop_back();
        const Box b = BoxOf(p);
        if (BoxGap(b, pt) >= best - tie)
            continue;
        const double diag = Diagonal(b);
        // The width test ends the splitting of a piece that never becomes flat relative to its own
        // box.
        if (Deviation(p) <= 1e-3 * diag || p.b - p.a < 1e-12 * (c.hi - c.lo)) {
            // Seed at the foot on the chord.
            const int n = p.order - 1;
            const double dx = p.Px(n) - p.Px(0), dy = p.Py(n) - p.Py(0), l2 = dx * dx + dy * dy;
            // For a chord from (0, 0) to (4, 0) and the point (1, 3), f is 4 / 16 = 0.25, so the
            // seed lies a quarter of the way through [a, b]. A chord of no length starts from the
            // middle.
            double f = l2 > 0.0 ? ((x - p.Px(0)) * dx + (y - p.Py(0)) * dy) / l2 : 0.5;
            f = std::max(0.0, std::min(1.0, f));
            double v = p.a + f * (p.b - p.a);
            if (ProjectNewton(c, x, y, v))
                offer(v);
            // The seed itself is offered too, since Newton may fail or settle at a farther
            // stationary point.
            offer(p.a + f * (p.b - p.a));
            continue;
        }
        Piece l, rr;
        Split(p, l, rr);
        stack.push_back(l);
        stack.push_back(rr);
    }
    // A piece left unrefined for being within the tolerance may still hold the exact foot
    // beside the best point: Newton from there finds it.
    if (best < DBL_MAX) {
        double v = u;
        if (ProjectNewton(c, x, y, v))
            offer(v);
    }
    return best;
}

void Joints(const Curve& c, std::vector<double>& out)
{
    const core::CurveView& v = c.pc.view();
    out.assign(1, c.lo);
    const int need = std::max(1, v.order - 1);
    // Runs of exactly equal knots are counted as one multiplicity. For order 4 and knots 0 0 0 0 1
    // 1 1 2 2 2 2 the run of three 1s reaches need = 3, giving 0, 1, 2. At order 2 each interior
    // knot qualifies.
    for (int i = v.order; i < v.n;) {
        int j = i;
        while (j < v.n && v.knots[j] == v.knots[i])
            ++j;
        if (j - i >= need && v.knots[i] > c.lo && v.knots[i] < c.hi)
            out.push_back(v.knots[i]);
        i = j;
    }
    out.push_back(c.hi);
}

bool HandOver(const std::vector<double>& values, double** out)
{
    *out = nullptr;
    if (values.empty())
        return true;
    // The caller owns the block and returns it through BSFreeMemory, as Outputs::Release does.
    double* block = static_cast<double*>(BSAllocMemory(static_cast<long>(values.size() * sizeof(double))));
    if (!block)
        return false;
    std::copy(values.begin(), values.end(), block);
    *out = block;
    return true;
}

}  // namespace pair
}  // namespace splinecore
