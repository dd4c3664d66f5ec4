// General curve/curve intersection and self-intersection.
//
// Both curves are cut into their Bezier pieces. A hierarchy of boxes over each curve's spans
// (a leaf the box of the poles that control its span, which holds the span; a node the union
// of its two halves) is descended on both curves at once, so that only the pairs of pieces whose
// boxes meet are ever looked at: the work grows with n log n and the number of crossings, not
// with the product of the piece counts. Pairs of pieces are rejected by their control boxes and
// by fat lines (the band about a piece's chord that holds all its control points), the
// survivors are halved until both are flat, and each flat pair seeds Newton on the pair of
// parameters: the crossing system C1(s) = C2(t) where the tangents cross, the contact system
// (parallel tangents, connecting vector normal) where they do not, so that a tangency is found
// as one double root instead of being lost to a sign test. Stretches where the curves coincide
// are reported once as an overlap, and the piece pairs inside them are not searched: those
// that run from an end of either curve are found first, from the ends that lie on the other;
// one met inside both curves is seen by the search as a flat pair lying within the tolerance
// of each other all across, and followed from there both ways to where the curves part. Roots
// found twice (at a joint of pieces, at a knot, at the seam of a closed curve) are merged by
// position.
#include <algorithm>
#include <cfloat>
#include <new>
#include <vector>

#include "curve_pair.h"
#include "splinecore.h"

namespace splinecore {
namespace pair {
namespace {

struct Root {
    double s, t;
};
struct Stretch {
    double s0, s1, t0, t1;
};

double Tol()
{
    return core::tolerance(1, 1e-6);
}

// Boxes over ranges of a curve's spans: node 0 holds them all, each inner node two halves.
class SpanTree {
public:
    struct Node {
        Box box;
        int first, count;  // spans [first, first + count)
        int left, right;   // children (inner nodes)
    };
    explicit SpanTree(const Curve& c)
    {
        nodes_.reserve(2 * static_cast<std::size_t>(c.pc.spans()));
        Build(c, 0, c.pc.spans());
    }
    const Node& operator[](int i) const { return nodes_[static_cast<std::size_t>(i)]; }

private:
    int Build(const Curve& c, int first, int count)
    {
        const int at = static_cast<int>(nodes_.size());
        nodes_.push_back(Node{Box{}, first, count, -1, -1});
        if (count == 1) {
            const double *lo = c.pc.boxLow(first), *hi = c.pc.boxHigh(first);
            nodes_.back().box = Box{lo[0], lo[1], hi[0], hi[1]};
            return at;
        }
        const int l = Build(c, first, count / 2);
        const int r = Build(c, first + count / 2, count - count / 2);
        const Box &a = nodes_[static_cast<std::size_t>(l)].box, &b = nodes_[static_cast<std::size_t>(r)].box;
        Node& n = nodes_[static_cast<std::size_t>(at)];
        n.box = Box{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
        n.left = l;
        n.right = r;
        return at;
    }
    std::vector<Node> nodes_;
};

// The pieces of a curve made as they are first asked for: a search looks at the few whose
// boxes meet the other curve's, and a large curve is never converted whole.
class PieceCache {
public:
    explicit PieceCache(const Curve& c) : curve(c), tree(c), slot_(static_cast<std::size_t>(c.pc.spans()), -1) {}
    const Curve& curve;
    const SpanTree tree;

    // The index of span s's piece in the cache (made now if it is not there yet).
    int Index(int s)
    {
        int& k = slot_[static_cast<std::size_t>(s)];
        if (k < 0) {
            k = static_cast<int>(made_.size());
            made_.emplace_back();
            PieceOf(curve, s, made_.back());
            made_.back().jointA = made_.back().jointB = true;
        }
        return k;
    }
    // A piece by its index; valid until the next Index.
    const Piece& At(int k) const { return made_[static_cast<std::size_t>(k)]; }
    // ProjectGlobal on the pieces whose boxes come within limit of (x, y).
    double Project(double x, double y, double& u, double limit)
    {
        near_.clear();
        Gather(0, Box{x, y, x, y}, limit);
        return ProjectGlobal(curve, near_, x, y, u, limit);
    }

private:
    void Gather(int i, const Box& pt, double limit)
    {
        const SpanTree::Node& n = tree[i];
        if (BoxGap(n.box, pt) > limit)
            return;
        if (n.count == 1) {
            near_.push_back(At(Index(n.first)));
            return;
        }
        Gather(n.left, pt, limit);
        Gather(n.right, pt, limit);
    }
    std::vector<int> slot_;
    std::vector<Piece> made_;
    std::vector<Piece> near_;
};

// Walks c1 from s0 to s1 and follows the foot on c2 from t0; true when every sample stays
// within the tolerance. t1 = the foot at s1, unwrapped (it runs on from t0 past the seam of a
// closed c2 rather than jumping back); t0 may be moved to the other end of a
// closed c2's seam so that the stretch runs without wrapping where it can.
bool March(const Curve& c1, PieceCache& p2, double s0, double s1, double& t0, double& t1, double tol)
{
    const Curve& c2 = p2.curve;
    const int spans = std::max(1, c1.pc.spans());
    const double share = std::fabs(s1 - s0) / std::max(1e-300, c1.hi - c1.lo);
    const int steps = std::min(4000, std::max(16, static_cast<int>(16.0 * spans * share) + 16));
    double t = t0, unwrapped = t0;
    double p[4];
    for (int k = 1; k <= steps; ++k) {
        const double s = s0 + (s1 - s0) * k / steps;
        c1.Eval(c1.Fold(s), 0, p);
        double u = t;
        ProjectNewton(c2, p[0], p[1], u);
        double q[2];
        c2.Eval(u, 0, q);
        if (std::hypot(q[0] - p[0], q[1] - p[1]) >= tol) {
            // Held at a corner or an end (the seam of a closed curve with a corner): the
            // nearest foot on the whole curve.
            u = t;
            p2.Project(p[0], p[1], u, tol);
        }
        double d = u - t;
        if (c2.closed) {
            const double per = c2.Period();
            if (d > 0.5 * per)
                d -= per;
            else if (d < -0.5 * per)
                d += per;
        }
        unwrapped += d;
        t = u;
        c2.Eval(u, 0, q);
        if (std::hypot(q[0] - p[0], q[1] - p[1]) >= tol)
            return false;
    }
    if (c2.closed) {
        const double per = c2.Period();
        if (unwrapped > c2.hi + 1e-12 * per && t0 >= c2.hi - 1e-12 * per)
            t0 -= per, unwrapped -= per;
        else if (unwrapped < c2.lo - 1e-12 * per && t0 <= c2.lo + 1e-12 * per)
            t0 += per, unwrapped += per;
    }
    t1 = unwrapped;
    return true;
}

// Stretch ranges run from r0 to r1 in either order, unwrapped: on a closed curve they may
// pass its seam, so a parameter is also tried one period on either side.
bool InRange(const Curve& c, double r0, double r1, double a, double b)
{
    const double m = 1e-9 * (c.hi - c.lo);
    const double lo = std::min(r0, r1) - m, hi = std::max(r0, r1) + m;
    if (a >= lo && b <= hi)
        return true;
    if (!c.closed)
        return false;
    const double p = c.Period();
    return (a + p >= lo && b + p <= hi) || (a - p >= lo && b - p <= hi);
}

// Whether two such ranges share a stretch.
bool Meet(const Curve& c, double r0, double r1, double a, double b)
{
    const double m = 1e-9 * (c.hi - c.lo);
    const double lo = std::min(r0, r1) - m, hi = std::max(r0, r1) + m, x = std::min(a, b), y = std::max(a, b);
    if (x <= hi && y >= lo)
        return true;
    if (!c.closed)
        return false;
    const double p = c.Period();
    return (x + p <= hi && y + p >= lo) || (x - p <= hi && y - p >= lo);
}

bool ParamInside(const Curve& c, double r0, double r1, double u)
{
    return InRange(c, r0, r1, u, u);
}

// The curvature vector (second derivative by arc length) at u; false where the curve stops.
bool CurvatureVector(const Curve& c, double u, double* k)
{
    double d[6];
    c.Eval(u, 2, d);
    const double v2 = d[2] * d[2] + d[3] * d[3];
    if (!(v2 > 0.0))
        return false;
    const double along = (d[4] * d[2] + d[5] * d[3]) / v2;
    k[0] = (d[4] - along * d[2]) / v2;
    k[1] = (d[5] - along * d[3]) / v2;
    return true;
}

// Whether a stretch that stays within the tolerance of the other curve is a common stretch and
// not the window about one contact, where two curves of different curvature stay close for a
// length far above the tolerance. A common stretch has a length of its own, and either both
// curves bend alike along it (curvature vectors that differ by less than what keeps the curves
// within the tolerance over the size of either curve), or it is far longer than any contact of
// the curvatures seen along it explains: a contact whose curvature vectors differ by k leaves
// the tolerance within about sqrt(8 tol / k) of it, whatever the order of the contact.
bool SharesStretch(const Curve& c1, double s0, double s1, const Curve& c2, double t0, double t1)
{
    const double tol = Tol();
    double e0[2], e1[2], m[2];
    c1.Eval(s0, 0, e0);
    c1.Eval(c1.Fold(s1), 0, e1);
    c1.Eval(c1.Fold(0.5 * (s0 + s1)), 0, m);
    if (std::hypot(m[0] - e0[0], m[1] - e0[1]) < tol && std::hypot(m[0] - e1[0], m[1] - e1[1]) < tol)
        return false;  // shorter than the tolerance: a point
    const double size = std::max(c1.size, c2.size);
    const double bend = 2.0 * tol / (size * size);
    // Bending alike at the quarters, a copy moved or edited within the tolerance among them.
    bool alike = true;
    for (double f : {0.25, 0.5, 0.75}) {
        double k1[2], k2[2];
        const double s = c1.Fold(s0 + f * (s1 - s0));
        double u = c2.Fold(t0 + f * (t1 - t0));
        c1.Eval(s, 0, m);
        ProjectNewton(c2, m[0], m[1], u);
        if (CurvatureVector(c1, s, k1) && CurvatureVector(c2, u, k2) && std::hypot(k1[0] - k2[0], k1[1] - k2[1]) > bend)
            alike = false;
    }
    if (alike)
        return true;
    const int samples = 16;
    double worst = 0.0, length = 0.0, last[2] = {e0[0], e0[1]};
    double t = c2.Fold(t0);
    for (int k = 0; k < samples; ++k) {
        double k1[2], k2[2];
        const double f = (k + 0.5) / samples;
        const double s = c1.Fold(s0 + f * (s1 - s0));
        c1.Eval(s, 0, m);
        length += std::hypot(m[0] - last[0], m[1] - last[1]);
        last[0] = m[0], last[1] = m[1];
        t = c2.Fold(t0 + f * (t1 - t0));
        ProjectNewton(c2, m[0], m[1], t);
        if (!CurvatureVector(c1, s, k1) || !CurvatureVector(c2, t, k2))
            continue;
        worst = std::max(worst, std::hypot(k1[0] - k2[0], k1[1] - k2[1]));
    }
    length += std::hypot(e1[0] - last[0], e1[1] - last[1]);
    return worst <= bend || length * length * worst >= 4.0 * 8.0 * tol;
}

// The stretches where the curves coincide, from the ends that lie on the other curve.
void FindStretches(PieceCache& p1, PieceCache& p2, std::vector<Stretch>& out)
{
    const Curve &c1 = p1.curve, &c2 = p2.curve;
    const double tol = Tol();
    std::vector<Root> cand;
    double e[2];
    for (double s : {c1.lo, c1.hi}) {
        c1.Eval(s, 0, e);
        double t = c2.lo;
        if (p2.Project(e[0], e[1], t, tol) < tol)
            cand.push_back({s, t});
    }
    for (double t : {c2.lo, c2.hi}) {
        c2.Eval(t, 0, e);
        double s = c1.lo;
        if (p1.Project(e[0], e[1], s, tol) < tol) {
            // A closed c1 has its seam both ways: keep both ends.
            cand.push_back({s, t});
            if (c1.closed && (s == c1.lo || s == c1.hi))
                cand.push_back({s == c1.lo ? c1.hi : c1.lo, t});
        }
    }
    if (cand.size() < 2)
        return;
    std::sort(cand.begin(), cand.end(), [](const Root& a, const Root& b) { return a.s < b.s; });
    const double ptol = 1e-12 * (c1.hi - c1.lo);
    for (std::size_t i = 0; i + 1 < cand.size(); ++i) {
        const double s0 = cand[i].s, s1 = cand[i + 1].s;
        if (s1 - s0 <= ptol)
            continue;
        // The middle must lie on c2 before the whole walk is worth it.
        double m[2];
        c1.Eval(0.5 * (s0 + s1), 0, m);
        double u = c2.lo;
        if (p2.Project(m[0], m[1], u, tol) >= tol)
            continue;
        double t0 = cand[i].t, t1 = 0.0;
        if (March(c1, p2, s0, s1, t0, t1, tol) && SharesStretch(c1, s0, s1, c2, t0, t1))
            out.push_back({s0, s1, t0, t1});
    }
    // Stretches that meet (one's end the next one's start) are one.
    std::vector<Stretch> merged;
    for (const Stretch& st : out) {
        if (!merged.empty() && std::fabs(merged.back().s1 - st.s0) <= ptol) {
            merged.back().s1 = st.s1;
            merged.back().t1 += st.t1 - st.t0;
        } else {
            merged.push_back(st);
        }
    }
    // Over the seam of a closed c1.
    if (c1.closed && merged.size() >= 2 && merged.front().s0 <= c1.lo + ptol && merged.back().s1 >= c1.hi - ptol) {
        merged.back().s1 = merged.front().s1 + c1.Period();
        merged.back().t1 += merged.front().t1 - merged.front().t0;
        merged.erase(merged.begin());
    }
    out.swap(merged);
}

struct Search {
    const Curve& c1;
    const Curve& c2;
    std::vector<Stretch>& stretches;
    std::vector<Root>& roots;
    double tol;
    // Subdivision steps left: a pathological pair (two curves that stay within the tolerance
    // of each other over many pieces in a way no common stretch and no contact explains) ends
    // the search with BSWORKLIMIT rather than with part of the answer. Ordinary pairs take a
    // few dozen steps each.
    long budget;
    // The other curve's pieces, to follow a common stretch met inside the curves (null: the
    // search does not follow, as in a self-intersection, whose retraced stretches are roots).
    PieceCache* follow;
    // Windows already followed that proved to be one contact, not a common stretch.
    std::vector<Stretch> windows;

    Search(const Curve& a, const Curve& b, std::vector<Stretch>& st, std::vector<Root>& out,
           PieceCache* other = nullptr)
        : c1(a), c2(b), stretches(st), roots(out), tol(core::tolerance(1, 1e-6)),
          budget(2000000 + 2000L * (a.pc.spans() + b.pc.spans())), follow(other)
    {}
    bool Exhausted() const { return budget < 0; }

    // Whether (s, t) lies in one of the stretches or windows.
    static bool Inside(const Curve& c1, const Curve& c2, const std::vector<Stretch>& in, double s, double t)
    {
        for (const Stretch& st : in)
            if (ParamInside(c1, st.s0, st.s1, s) && ParamInside(c2, st.t0, st.t1, t))
                return true;
        return false;
    }

    // c1 at s within the distance near of c2, with u the foot (seeded by its value).
    bool Meets(double s, double& u, double near)
    {
        --budget;  // a projection costs about what a subdivision step does
        double p[2], q[2];
        c1.Eval(c1.Fold(s), 0, p);
        const double seed = u;
        const bool settled = ProjectNewton(c2, p[0], p[1], u);
        c2.Eval(u, 0, q);
        if (std::hypot(q[0] - p[0], q[1] - p[1]) < near)
            return true;
        if (settled && u > c2.lo && u < c2.hi)
            return false;
        // Held at a corner or an end of c2: the nearest foot near the point.
        u = seed;
        return follow->Project(p[0], p[1], u, near) < near;
    }

    // From s (foot u), where the curves meet, along c1 by dir until they part: the last
    // parameter (unwrapped on a closed c1) where c1 is within the tolerance of c2, u its foot.
    double Walk(double s, double& u, double dir)
    {
        const double range = c1.hi - c1.lo;
        const double h = range / (16.0 * std::max(1, c1.pc.spans()));
        const double limit = c1.closed ? s + dir * range : (dir > 0.0 ? c1.hi : c1.lo);
        for (;;) {
            double next = s + dir * h;
            const bool end = dir * (next - limit) >= 0.0;
            if (end)
                next = limit;
            double v = u;
            if (!Meets(next, v, tol)) {
                // They part between s and next: the end is put where they are still well within
                // the tolerance, so that it lies on both curves beyond doubt.
                double bad = next, w = u;
                if (!Meets(s, w, 0.5 * tol))
                    return s;
                for (int k = 0; k < 32 && std::fabs(bad - s) > 1e-15 * range; ++k) {
                    const double m = 0.5 * (s + bad);
                    w = u;
                    if (Meets(m, w, 0.5 * tol))
                        s = m, u = w;
                    else
                        bad = m;
                }
                return s;
            }
            s = next, u = v;
            if (end || budget < 0)
                return s;
        }
    }

    // A walk's end se (foot ue) drawn in (along c1 by dir, at most by room) to a joint of
    // either curve just inside it where the curves still meet: a stretch that ends at a corner
    // ends there, not where the walk stopped a little past it.
    void Snap(double& se, double& ue, double dir, double room)
    {
        double pe[2];
        c1.Eval(c1.Fold(se), 0, pe);
        const double reach = 1000.0 * tol;
        double bestGap = reach, bestS = se, bestU = ue;
        auto offer = [&](double s, double u, const double* q) {
            const double gap = std::hypot(q[0] - pe[0], q[1] - pe[1]);
            if (gap < bestGap && dir * (s - se) > 0.0 && dir * (s - se) < room && Meets(s, u, 0.5 * tol))
                bestGap = gap, bestS = s, bestU = u;
        };
        for (int pass = 0; pass < 2; ++pass) {
            const Curve& c = pass == 0 ? c1 : c2;
            const int n = c.pc.spans();
            // The knots about the end's span: spans are far longer than the reach but where
            // they are tiny, and those are seen through their neighbours' knots.
            const double at = pass == 0 ? c1.Fold(se) : c2.Fold(ue);
            int lo = 0, hi = n;  // the span that holds at: the last one starting at or before it
            while (hi - lo > 1) {
                const int mid = (lo + hi) / 2;
                (c.pc.spanStart(mid) <= at ? lo : hi) = mid;
            }
            for (int k = std::max(0, lo - 1); k <= std::min(n, lo + 2); ++k) {
                const double knot = k < n ? c.pc.spanStart(k) : c.pc.spanEnd(n - 1);
                double q[2];
                c.Eval(knot, 0, q);
                if (std::hypot(q[0] - pe[0], q[1] - pe[1]) >= reach)
                    continue;
                double s = knot, u = ue;
                if (pass == 1) {
                    s = c1.Fold(se);
                    ProjectNewton(c1, q[0], q[1], s);
                }
                if (c1.closed)  // unwrapped as se is
                    s += c1.Period() * std::round((se - s) / c1.Period());
                offer(s, u, q);
            }
        }
        se = bestS, ue = bestU;
    }

    // A flat pair a, b that lies within the tolerance of each other all across: the stretch
    // about it where the curves stay together, followed both ways to where they part. Kept as
    // a common stretch (whose pairs are then pruned) when it is one, else as the window of one
    // contact, which the search goes on to refine. false when the pair is no such pair.
    bool Follow(const Piece& a, const Piece& b)
    {
        const int na = a.order - 1, nb = b.order - 1;
        const double ax = a.Px(0), ay = a.Py(0), adx = a.Px(na) - ax, ady = a.Py(na) - ay;
        const double bx = b.Px(0), by = b.Py(0), bdx = b.Px(nb) - bx, bdy = b.Py(nb) - by;
        const double la = std::hypot(adx, ady), lb = std::hypot(bdx, bdy);
        // Pieces shorter than a few tolerances lie within it of anything that touches them.
        // Past a few dozen windows of contacts the pair is refined as any other: each window
        // is looked through for every pair that may start another.
        if (la < 4.0 * tol || lb < 4.0 * tol || windows.size() >= 64)
            return false;
        auto off = [](double x, double y, double ox, double oy, double dx, double dy, double l) {
            return std::fabs((x - ox) * dy - (y - oy) * dx) / l;
        };
        if (off(ax, ay, bx, by, bdx, bdy, lb) >= tol || off(ax + adx, ay + ady, bx, by, bdx, bdy, lb) >= tol ||
            off(bx, by, ax, ay, adx, ady, la) >= tol || off(bx + bdx, by + bdy, ax, ay, adx, ady, la) >= tol)
            return false;
        const double s = 0.5 * (a.a + a.b);
        double p[2];
        c1.Eval(s, 0, p);
        const double v = ((p[0] - bx) * bdx + (p[1] - by) * bdy) / (lb * lb);
        double u = b.a + std::max(0.0, std::min(1.0, v)) * (b.b - b.a);
        if (!Meets(s, u, tol) || Inside(c1, c2, stretches, s, u) || Inside(c1, c2, windows, s, u))
            return false;
        double u0 = u, u1 = u;
        double s0 = Walk(s, u0, -1.0), s1 = Walk(s, u1, 1.0);
        // A closed c1 that stays within the tolerance of c2 all round coincides with it there,
        // however little their curvatures differ.
        bool around = false;
        if (c1.closed) {
            const double per = c1.Period();
            around = s1 - s0 >= per * (1.0 - 1e-9);
            if (around) {
                double e[2];
                c1.Eval(c1.lo, 0, e);
                s0 = c1.lo, s1 = c1.hi, u0 = u1 = c2.lo;
                follow->Project(e[0], e[1], u0, tol);
            }
            while (s0 < c1.lo) {
                s0 += per, s1 += per;
            }
            u0 = c2.Fold(u0);
        }
        if (!around) {
            Snap(s0, u0, 1.0, s1 - s0);
            Snap(s1, u1, -1.0, s1 - s0);
        }
        double t0 = u0, t1 = u1;
        // The ends are drawn in to where the curves are well within the tolerance: a walk from
        // a pair between such an end and the parting is the stretch found before.
        for (const Stretch& st : stretches)
            if (Meet(c1, st.s0, st.s1, s0, s1) && Meet(c2, st.t0, st.t1, u0, u1)) {
                windows.push_back({s0, s1, u0, u1});
                return false;
            }
        if (March(c1, *follow, s0, s1, t0, t1, tol) && (around || SharesStretch(c1, s0, s1, c2, t0, t1))) {
            stretches.push_back({s0, s1, t0, t1});
            return true;
        }
        windows.push_back({s0, s1, u0, u1});
        return false;
    }

    // Every pair of pieces, one from each tree below the nodes i and j, whose boxes meet.
    void Descend(PieceCache& p1, int i, PieceCache& p2, int j)
    {
        const SpanTree::Node &a = p1.tree[i], &b = p2.tree[j];
        if (budget < 0 || !BoxesMeet(a.box, b.box, tol))
            return;
        if (a.count == 1 && b.count == 1) {
            // Both indices first: with one cache for both (a self-intersection) the second
            // piece made may move the first.
            const int ka = p1.Index(a.first), kb = p2.Index(b.first);
            Pair(p1.At(ka), p2.At(kb), 0);
            return;
        }
        if (b.count == 1 || (a.count > 1 && Diagonal(a.box) >= Diagonal(b.box))) {
            Descend(p1, a.left, p2, j);
            Descend(p1, a.right, p2, j);
        } else {
            Descend(p1, i, p2, b.left);
            Descend(p1, i, p2, b.right);
        }
    }

    bool Pruned(const Piece& a, const Piece& b) const
    {
        for (const Stretch& st : stretches)
            if (InRange(c1, st.s0, st.s1, a.a, a.b) && InRange(c2, st.t0, st.t1, b.a, b.b))
                return true;
        return false;
    }

    void Leaf(const Piece& a, const Piece& b)
    {
        const int na = a.order - 1, nb = b.order - 1;
        const double ax = a.Px(0), ay = a.Py(0), adx = a.Px(na) - ax, ady = a.Py(na) - ay;
        const double bx = b.Px(0), by = b.Py(0), bdx = b.Px(nb) - bx, bdy = b.Py(nb) - by;
        double u = 0.5, v = 0.5;
        const double den = adx * bdy - ady * bdx;
        const double la = std::hypot(adx, ady), lb = std::hypot(bdx, bdy);
        if (std::fabs(den) > 1e-9 * la * lb && la > 0.0 && lb > 0.0) {
            u = ((bx - ax) * bdy - (by - ay) * bdx) / den;
            v = ((bx - ax) * ady - (by - ay) * adx) / den;
            u = std::max(0.0, std::min(1.0, u));
            v = std::max(0.0, std::min(1.0, v));
        } else if (la > 0.0) {
            // Parallel chords: the middle of b onto a's chord.
            const double mx = bx + 0.5 * bdx, my = by + 0.5 * bdy;
            u = std::max(0.0, std::min(1.0, ((mx - ax) * adx + (my - ay) * ady) / (la * la)));
        }
        double s = a.a + u * (a.b - a.a), t = b.a + v * (b.b - b.a);
        const double s0 = s, t0 = t;
        if (CrossNewton(c1, c2, s, t)) {
            roots.push_back({s, t});
            return;
        }
        s = s0, t = t0;
        if (TouchNewton(c1, c2, s, t) && Dist(c1, s, c2, t) < tol) {
            roots.push_back({s, t});
            return;
        }
        // Neither converged: a joint of pieces (a corner, an end of a curve) touching the
        // other curve, where the pair need not be stationary. The joint's foot on the other
        // curve, when within the tolerance; an interior pair that no Newton reached is no root
        // (a near miss of a tangency is found by the contact system from another pair).
        auto tryJoint = [&](const Curve& ce, double u, const Curve& co, double v, bool first) {
            double e[2];
            ce.Eval(u, 0, e);
            if (!ProjectNewton(co, e[0], e[1], v))
                return;
            double f[2];
            co.Eval(v, 0, f);
            if (std::hypot(f[0] - e[0], f[1] - e[1]) < tol)
                roots.push_back(first ? Root{u, v} : Root{v, u});
        };
        if (a.jointA)
            tryJoint(c1, a.a, c2, t0, true);
        if (a.jointB)
            tryJoint(c1, a.b, c2, t0, true);
        if (b.jointA)
            tryJoint(c2, b.a, c1, s0, false);
        if (b.jointB)
            tryJoint(c2, b.b, c1, s0, false);
    }

    void Pair(const Piece& a, const Piece& b, int depth)
    {
        if (--budget < 0)
            return;
        const Box ba = BoxOf(a), bb = BoxOf(b);
        if (!BoxesMeet(ba, bb, tol))
            return;
        if (!stretches.empty() && Pruned(a, b))
            return;
        if (!FatLinesMeet(a, b, tol) || !FatLinesMeet(b, a, tol))
            return;
        const double da = Diagonal(ba), db = Diagonal(bb);
        const bool flatA = Deviation(a) <= std::max(1e-4 * da, 0.05 * tol) || da < 0.5 * tol;
        const bool flatB = Deviation(b) <= std::max(1e-4 * db, 0.05 * tol) || db < 0.5 * tol;
        const bool tinyA = a.b - a.a <= 1e-13 * (c1.hi - c1.lo), tinyB = b.b - b.a <= 1e-13 * (c2.hi - c2.lo);
        if ((flatA && flatB) || depth > 90 || (tinyA && tinyB)) {
            if (!follow || !Follow(a, b))
                Leaf(a, b);
            return;
        }
        Piece l, r;
        if (!flatA && !tinyA && (flatB || tinyB || da >= db)) {
            Split(a, l, r);
            Pair(l, b, depth + 1);
            Pair(r, b, depth + 1);
        } else {
            Split(b, l, r);
            Pair(a, l, depth + 1);
            Pair(a, r, depth + 1);
        }
    }
};

// The conic of a record that is one: a straight segment or a recognised ellipse.
struct Implicit {
    bool line = false;
    double ox = 0.0, oy = 0.0;  // centre, or the segment's start
    double ux = 1.0, uy = 0.0;  // unit direction of the major axis, or of the segment
    double a = 1.0, b = 1.0;    // semi-axes
};

// The conic's equation at (x, y), in its own frame: the distance across a line, or
// u^2 / a^2 + v^2 / b^2 - 1 for an ellipse.
double EquationAt(const Implicit& q, double x, double y)
{
    x -= q.ox, y -= q.oy;
    const double u = x * q.ux + y * q.uy, v = y * q.ux - x * q.uy;
    return q.line ? v : u * u / (q.a * q.a) + v * v / (q.b * q.b) - 1.0;
}

// The values of the equation that the points within d of the conic may take. A point at
// distance d from an ellipse lies between the ellipse scaled by 1 - d / b and by 1 + d / b.
struct Band {
    double lo, hi;
    bool Holds(double v) const { return v >= lo && v <= hi; }
};

Band BandOf(const Implicit& q, double d)
{
    if (q.line)
        return Band{-d, d};
    const double k = d / q.b;
    return Band{(1.0 - k) * (1.0 - k) - 1.0, (1.0 + k) * (1.0 + k) - 1.0};
}

// Where one curve of a pair is a conic, two roots cannot be one contact or one common stretch
// when the other curve, halfway between them, lies clearly off the conic: one evaluation
// instead of a projection and a Newton solve.
struct Separation {
    const Implicit* conic = nullptr;
    const Curve* other = nullptr;  // the curve that is not the conic
    bool otherFirst = false;       // it is c1: its parameters are the roots' s

    bool Apart(const Root& a, const Root& b) const
    {
        if (!conic)
            return false;
        double u0 = otherFirst ? a.s : a.t, u1 = otherFirst ? b.s : b.t;
        double m = 0.5 * (u0 + u1);
        if (other->closed && std::fabs(u1 - u0) > 0.5 * other->Period())
            m = other->Fold(m + 0.5 * other->Period());
        double p[2];
        other->Eval(m, 0, p);
        return !BandOf(*conic, 2.0 * Tol()).Holds(EquationAt(*conic, p[0], p[1]));
    }
};

// Merges roots that name one point (within the tolerance), keeping the closer pair.
void MergeRoots(const Curve& c1, const Curve& c2, std::vector<Root>& roots)
{
    const double tol = Tol();
    std::sort(roots.begin(), roots.end(),
              [](const Root& a, const Root& b) { return a.s < b.s || (a.s == b.s && a.t < b.t); });
    std::vector<Root> out;
    std::vector<double> where;  // positions of the kept roots
    for (const Root& r : roots) {
        double p[2];
        c1.Eval(r.s, 0, p);
        bool dup = false;
        for (std::size_t k = 0; k < out.size(); ++k) {
            if (std::hypot(where[2 * k] - p[0], where[2 * k + 1] - p[1]) < tol) {
                if (Dist(c1, r.s, c2, r.t) < Dist(c1, out[k].s, c2, out[k].t)) {
                    out[k] = r;
                    where[2 * k] = p[0];
                    where[2 * k + 1] = p[1];
                }
                dup = true;
                break;
            }
        }
        if (!dup) {
            out.push_back(r);
            where.push_back(p[0]);
            where.push_back(p[1]);
        }
    }
    roots.swap(out);
}

// Roots that are one contact seen from several pairs (the curves stay within the tolerance
// between them and the contact system settles between them) become that contact: a tangency
// is one point, however wide the stretch where the curves are closer than the tolerance.
void CollapseContacts(const Curve& c1, const Curve& c2, std::vector<Root>& roots, const Separation& sep)
{
    const double tol = Tol();
    std::sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) { return a.s < b.s; });
    std::size_t i = 0;
    while (i + 1 < roots.size()) {
        const Root& a = roots[i];
        const Root& b = roots[i + 1];
        if (sep.Apart(a, b)) {
            ++i;
            continue;
        }
        double s = 0.5 * (a.s + b.s), t = 0.5 * (a.t + b.t);
        double m[2];
        c1.Eval(s, 0, m);
        double u = t;
        ProjectNewton(c2, m[0], m[1], u);
        double q[2];
        c2.Eval(u, 0, q);
        bool merged = false;
        if (std::hypot(q[0] - m[0], q[1] - m[1]) < tol && TouchNewton(c1, c2, s, u) && Dist(c1, s, c2, u) < tol) {
            const double lo = std::min(a.s, b.s), hi = std::max(a.s, b.s), slack = 1e-9 * (c1.hi - c1.lo);
            if (s >= lo - slack && s <= hi + slack) {
                roots[i] = Root{s, u};
                roots.erase(roots.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                merged = true;
            }
        }
        if (!merged)
            ++i;
    }
}

// Drops the roots that lie in or at the ends of a stretch.
void DropCovered(const Curve& c1, const Curve& c2, const std::vector<Stretch>& st, std::vector<Root>& roots)
{
    const double tol = Tol();
    std::vector<Root> kept;
    for (const Root& r : roots) {
        double p[2];
        c1.Eval(r.s, 0, p);
        bool covered = false;
        for (const Stretch& x : st) {
            double e0[2], e1[2];
            c1.Eval(x.s0, 0, e0);
            c1.Eval(c1.Fold(x.s1), 0, e1);
            if (std::hypot(e0[0] - p[0], e0[1] - p[1]) < tol || std::hypot(e1[0] - p[0], e1[1] - p[1]) < tol ||
                (ParamInside(c1, x.s0, x.s1, r.s) && ParamInside(c2, x.t0, x.t1, r.t)))
                covered = true;
        }
        if (!covered)
            kept.push_back(r);
    }
    roots.swap(kept);
}

// Consecutive roots (along c1) joined by a coincident stretch become one stretch.
void JoinRoots(const Curve& c1, PieceCache& p2, std::vector<Root>& roots, std::vector<Stretch>& st,
               const Separation& sep)
{
    const Curve& c2 = p2.curve;
    if (roots.size() < 2)
        return;
    // Coincidence here must hold far inside the tolerance: two roots at the edges of a
    // tangency's window are within the tolerance all along it too, and stay two roots.
    const double tol = 0.1 * Tol();
    std::vector<Root> kept;
    std::size_t i = 0;
    while (i < roots.size()) {
        std::size_t j = i;
        while (j + 1 < roots.size()) {
            if (sep.Apart(roots[j], roots[j + 1]))
                break;
            // The middle of c1 between the two roots must lie on c2, near the middle there.
            double m[2];
            c1.Eval(0.5 * (roots[j].s + roots[j + 1].s), 0, m);
            double u = 0.5 * (roots[j].t + roots[j + 1].t);
            ProjectNewton(c2, m[0], m[1], u);
            double q[2];
            c2.Eval(u, 0, q);
            if (std::hypot(q[0] - m[0], q[1] - m[1]) >= tol)
                break;
            double t0 = roots[j].t, t1 = 0.0;
            if (!March(c1, p2, roots[j].s, roots[j + 1].s, t0, t1, tol))
                break;
            ++j;
        }
        double t0 = roots[i].t, t1 = 0.0;
        if (j == i) {
            kept.push_back(roots[i]);
        } else if (March(c1, p2, roots[i].s, roots[j].s, t0, t1, tol) &&
                   SharesStretch(c1, roots[i].s, roots[j].s, c2, t0, t1)) {
            st.push_back({roots[i].s, roots[j].s, t0, t1});
        } else {
            // The window about one tangency: its contact point, else its closest root.
            Root best = roots[i];
            for (std::size_t k = i + 1; k <= j; ++k)
                if (Dist(c1, roots[k].s, c2, roots[k].t) < Dist(c1, best.s, c2, best.t))
                    best = roots[k];
            double s = 0.5 * (roots[i].s + roots[j].s), t = 0.5 * (roots[i].t + roots[j].t);
            if (TouchNewton(c1, c2, s, t) && s >= roots[i].s && s <= roots[j].s &&
                Dist(c1, s, c2, t) <= Dist(c1, best.s, c2, best.t) + 0.1 * Tol())
                best = Root{s, t};
            kept.push_back(best);
        }
        i = j + 1;
    }
    // On a closed c1 a tangency at its seam is seen from both sides of it: the last root and
    // the first one, when the curves stay close all across the seam between them, are one.
    if (c1.closed && &c1 != &c2 && kept.size() >= 2) {
        const Root a = kept.back(), b = kept.front();
        const double span = b.s + c1.Period() - a.s;
        bool close = span < 0.5 * c1.Period();
        double t = a.t;
        for (int k = 1; close && k < 8; ++k) {
            const double s = c1.Fold(a.s + span * k / 8);
            double m[2], q[2];
            c1.Eval(s, 0, m);
            close = ProjectNewton(c2, m[0], m[1], t);
            c2.Eval(t, 0, q);
            close = close && std::hypot(q[0] - m[0], q[1] - m[1]) < tol;
        }
        if (close) {
            Root best = Dist(c1, a.s, c2, a.t) < Dist(c1, b.s, c2, b.t) ? a : b;
            double s = c1.Fold(a.s + 0.5 * span), u = t;
            if (TouchNewton(c1, c2, s, u) && Dist(c1, s, c2, u) <= Dist(c1, best.s, c2, best.t) + 0.1 * Tol())
                best = Root{s, u};
            kept.pop_back();
            kept.front() = best;
        }
    }
    roots.swap(kept);
}

// ---- a conic against a curve, through the conic's implicit equation ------------------------
//
// A line or an ellipse (a circle among them) is the zero set of a polynomial Q(x, y). Written in
// the conic's own frame (origin at its centre or on the line, x along its axis), Q(X/W, Y/W)
// times the span's weight to the power of Q's degree is a polynomial in the span's local
// parameter: its real roots in [0, 1] are the span's crossings with the whole conic, its
// critical points the places where the span comes closest without crossing (the candidate
// tangencies). Each is polished on both records by the pair Newton iterations and kept when it
// lies on both within the tolerance, as the general search keeps its roots.


bool ImplicitOf(const ZDLbsp_curve* r, Implicit& q)
{
    if (r->order == 2 && r->numPoles == 2 && !r->rational) {
        const double dx = r->poles[3] - r->poles[0], dy = r->poles[4] - r->poles[1], l = std::hypot(dx, dy);
        if (!(l > core::tolerance(1, 1e-6)))
            return false;
        q.line = true;
        q.ox = r->poles[0];
        q.oy = r->poles[1];
        q.ux = dx / l;
        q.uy = dy / l;
        return true;
    }
    if (r->order != 3 || !r->rational)
        return false;
    int16_t kind = BS_CONIC_NONE;
    double centre[3], major = 0.0, minor = 0.0, normal[3], sweep = 0.0, end1[3], end2[3], end3[3], start = 0.0;
    long rc = BSSUCC;
    BSCurveIsConic(r, &kind, centre, &major, &minor, normal, &sweep, end1, end2, end3, &start, &rc);
    if (rc != BSSUCC || (kind != BS_CONIC_ELLIPSE && kind != BS_CONIC_CIRCLE) || !(minor > 0.0))
        return false;
    const double dx = end1[0] - centre[0], dy = end1[1] - centre[1], l = std::hypot(dx, dy);
    if (!(l > 0.0) || std::fabs(normal[2]) < 1.0 - 1e-9)
        return false;
    q.ox = centre[0];
    q.oy = centre[1];
    q.ux = dx / l;
    q.uy = dy / l;
    q.a = major;
    q.b = minor;
    return true;
}

// The roots on the other curve of the conic's equation, as (parameter on the conic, on the
// other curve); false when the other curve runs along the conic somewhere (the general search
// then finds the common stretch).
class ConicSearch {
public:
    ConicSearch(const Implicit& q, PieceCache& conic, PieceCache& other)
        : q_(q), conic_(conic), other_(other), tol_(Tol()), band_(BandOf(q, tol_)),
          deg_(q.line ? other.curve.pc.view().order - 1 : 2 * (other.curve.pc.view().order - 1))
    {
        // Power to Bernstein form on [0, 1]: b_i = sum over j <= i of C(i, j) / C(deg, j) c_j.
        if (deg_ <= BS_MAX_ORDER) {
            double binom[2 * kMaxOrder][2 * kMaxOrder];
            for (int i = 0; i <= deg_; ++i) {
                binom[i][0] = binom[i][i] = 1.0;
                for (int j = 1; j < i; ++j)
                    binom[i][j] = binom[i - 1][j - 1] + binom[i - 1][j];
            }
            for (int i = 0; i <= deg_; ++i)
                for (int j = 0; j <= i; ++j)
                    toBernstein_[i * (deg_ + 1) + j] = binom[i][j] / binom[deg_][j];
        }
    }

    bool Run(std::vector<Root>& roots)
    {
        const Curve& c = other_.curve;
        const core::PowerCurve& pc = c.pc;
        const int order = pc.view().order, dim = pc.dim();
        const int deg = deg_;
        if (deg > BS_MAX_ORDER)
            return false;
        const Box reach = Reach();
        for (int s = 0; s < pc.spans(); ++s) {
            const double *lo = pc.boxLow(s), *hi = pc.boxHigh(s);
            if (!BoxesMeet(Box{lo[0], lo[1], hi[0], hi[1]}, reach, tol_))
                continue;
            // The span in the conic's frame: U along the axis, V across it, W its weight.
            const double* cf = pc.coefficients(s);
            double U[kMaxOrder], V[kMaxOrder], W[kMaxOrder];
            for (int j = 0; j < order; ++j) {
                W[j] = dim == 4 ? cf[dim * j + 3] : (j == 0 ? 1.0 : 0.0);
                const double x = cf[dim * j] - q_.ox * W[j], y = cf[dim * j + 1] - q_.oy * W[j];
                U[j] = x * q_.ux + y * q_.uy;
                V[j] = y * q_.ux - x * q_.uy;
            }
            double g[2 * kMaxOrder], w2[2 * kMaxOrder];
            std::fill(g, g + deg + 1, 0.0);
            std::fill(w2, w2 + deg + 1, 0.0);
            if (q_.line) {
                std::copy(V, V + order, g);
                std::copy(W, W + order, w2);
            } else {
                const double ia2 = 1.0 / (q_.a * q_.a), ib2 = 1.0 / (q_.b * q_.b);
                for (int i = 0; i < order; ++i)
                    for (int j = 0; j < order; ++j) {
                        g[i + j] += U[i] * U[j] * ia2 + V[i] * V[j] * ib2 - W[i] * W[j];
                        w2[i + j] += W[i] * W[j];
                    }
            }
            double gb[2 * kMaxOrder], wb[2 * kMaxOrder];
            ToBernstein(g, gb);
            ToBernstein(w2, wb);
            if (Clear(gb, wb, deg))
                continue;
            if (Along(gb, wb, deg))
                return false;
            double dg[2 * kMaxOrder];
            for (int j = 1; j <= deg; ++j)
                dg[j - 1] = j * g[j];
            Span span{pc.spanStart(s), pc.spanEnd(s) - pc.spanStart(s), g, dg, w2, deg};
            if (!Isolate(span, gb, wb, 0.0, 1.0, 0, roots))
                return false;
            // The span's ends where they touch the conic (corners of the other curve).
            for (double t : {0.0, 1.0})
                if (Within(span, t))
                    Offer(span.At(t), roots);
        }
        Ends(roots);
        return true;
    }

private:
    // One span of the other curve: its parameter interval and its G and weight power in the
    // span's local parameter.
    struct Span {
        double start, length;
        const double* g;
        const double* dg;  // G'
        const double* w2;
        int deg;
        double At(double t) const { return start + t * length; }
    };

    // Bernstein coefficients on [0, 1] of the polynomial sum c[j] t^j of the search's degree.
    void ToBernstein(const double* c, double* out) const
    {
        for (int i = 0; i <= deg_; ++i) {
            const double* row = toBernstein_ + i * (deg_ + 1);
            double v = 0.0;
            for (int j = 0; j <= i; ++j)
                v += row[j] * c[j];
            out[i] = v;
        }
    }

    // A root of sum c[j] t^j bracketed by a sign change on [a, b], to well within what the
    // Newton iterations on both curves then polish: Newton kept inside the shrinking bracket,
    // halving where it would leave it.
    static double Seed(const double* c, int n, double a, double b)
    {
        const bool lowNegative = Horner(c, n, a) < 0.0;
        double x = 0.5 * (a + b);
        for (int it = 0; it < 64; ++it) {
            double v = c[n], d = 0.0;
            for (int j = n - 1; j >= 0; --j) {
                d = d * x + v;
                v = v * x + c[j];
            }
            if (v == 0.0)
                return x;
            ((v < 0.0) == lowNegative ? a : b) = x;
            double y = d != 0.0 ? x - v / d : 0.5 * (a + b);
            if (!(y > a && y < b))
                y = 0.5 * (a + b);
            if (std::fabs(y - x) <= 1e-13)
                return y;
            x = y;
        }
        return x;
    }

    // The conic's pole box: it holds the conic's record.
    Box Reach() const
    {
        const SpanTree::Node& n = conic_.tree[0];
        return n.box;
    }

    // True when a stretch keeps farther than the tolerance from the conic, on one side of it:
    // its Bernstein coefficients bound G from below (above) and the weight power from above,
    // so they bound Q.
    bool Clear(const double* gb, const double* wb, int deg) const
    {
        double gmin = gb[0], gmax = gb[0], wmax = wb[0];
        for (int i = 1; i <= deg; ++i) {
            gmin = std::min(gmin, gb[i]);
            gmax = std::max(gmax, gb[i]);
            wmax = std::max(wmax, wb[i]);
        }
        return (gmin > 0.0 && gmin / wmax > band_.hi) || (gmax < 0.0 && gmax / wmax < band_.lo);
    }
    // True when the whole span lies within the tolerance of the conic (|Q| bounded by the
    // largest |G| over the least weight power): it may run along it.
    bool Along(const double* gb, const double* wb, int deg) const
    {
        double gabs = 0.0, wmin = wb[0];
        for (int i = 0; i <= deg; ++i) {
            gabs = std::max(gabs, std::fabs(gb[i]));
            wmin = std::min(wmin, wb[i]);
        }
        return gabs <= std::min(band_.hi, -band_.lo) * wmin;
    }

    // de Casteljau at the middle of Bernstein coefficients.
    static void Halve(const double* b, int deg, double* left, double* right)
    {
        double w[2 * kMaxOrder];
        std::copy(b, b + deg + 1, w);
        left[0] = w[0];
        right[deg] = w[deg];
        for (int k = 1; k <= deg; ++k) {
            for (int i = 0; i <= deg - k; ++i)
                w[i] = 0.5 * (w[i] + w[i + 1]);
            left[k] = w[0];
            right[deg - k] = w[deg - k];
        }
    }
    // Sign changes along coefficients, zeros skipped: by Descartes' rule in the Bernstein
    // basis, a bound on the roots of the polynomial in the interval, of the same parity.
    static int Variations(const double* b, int n)
    {
        int changes = 0, last = 0;
        for (int i = 0; i < n; ++i) {
            const int sg = b[i] > 0.0 ? 1 : (b[i] < 0.0 ? -1 : 0);
            if (sg != 0) {
                changes += last != 0 && sg != last;
                last = sg;
            }
        }
        return changes;
    }

    // Q at local t of a span.
    static double Horner(const double* c, int n, double t)
    {
        double v = c[n];
        for (int j = n - 1; j >= 0; --j)
            v = v * t + c[j];
        return v;
    }
    // Q read as on the conic within the tolerance at local t.
    bool Within(const Span& sp, double t) const
    {
        const double q = Horner(sp.g, sp.deg, t) / Horner(sp.w2, sp.deg, t);
        return band_.Holds(q);
    }

    // The crossings and near contacts of a span in [t0, t1] (gb, wb: G and the weight power
    // in Bernstein form there). A stretch clear of the conic holds neither; one where G is
    // monotone holds at most one crossing, bracketed by its ends; one without a crossing where
    // G turns once holds one near contact, at the root of G'. Anything else is halved, and what
    // is left after a few halvings (roots packed closer than a 256th of the span) goes to the
    // general polynomial solver. false when a solve failed.
    bool Isolate(const Span& sp, const double* gb, const double* wb, double t0, double t1, int depth,
                 std::vector<Root>& roots)
    {
        const int deg = sp.deg;
        if (Clear(gb, wb, deg))
            return true;
        double db[2 * kMaxOrder];
        for (int i = 0; i < deg; ++i)
            db[i] = gb[i + 1] - gb[i];
        const int v = Variations(gb, deg + 1), vd = Variations(db, deg);
        // A monotone stretch that does not cross comes nearest at an end: the span's own ends
        // are offered by the caller, a halving point here.
        auto nearerEnd = [&]() {
            const double t = std::fabs(gb[0]) / wb[0] <= std::fabs(gb[deg]) / wb[deg] ? t0 : t1;
            if (t > 0.0 && t < 1.0 && Within(sp, t))
                Offer(sp.At(t), roots);
        };
        if (vd == 0) {
            if (gb[0] * gb[deg] < 0.0)
                Offer(sp.At(Seed(sp.g, deg, t0, t1)), roots);
            else
                nearerEnd();
            return true;
        }
        // A turn without a crossing is mostly a loose bound: halve a little before solving.
        if (v == 0 && vd == 1 && deg >= 2 && depth >= 2) {
            const double t = Seed(sp.dg, deg - 1, t0, t1);
            if (Within(sp, t))
                Offer(sp.At(t), roots);
            nearerEnd();
            return true;
        }
        if (depth == 8)
            return Solve(sp, t0, t1, roots);
        double gl[2 * kMaxOrder], gr[2 * kMaxOrder], wl[2 * kMaxOrder], wr[2 * kMaxOrder];
        Halve(gb, deg, gl, gr);
        Halve(wb, deg, wl, wr);
        const double m = 0.5 * (t0 + t1);
        return Isolate(sp, gl, wl, t0, m, depth + 1, roots) && Isolate(sp, gr, wr, m, t1, depth + 1, roots);
    }

    // The roots and critical points of G in [lo, hi] from the polynomial solver: crossings,
    // and near contacts where Q is within the tolerance. false when a solve failed.
    bool Solve(const Span& sp, double lo, double hi, std::vector<Root>& roots)
    {
        const int deg = sp.deg;
        double found[2 * kMaxOrder];
        int16_t count = 0;
        long rc = BSSUCC;
        BSPolynomialRoots(&rc, static_cast<int16_t>(deg), sp.g, &lo, &hi, &count, found);
        if (rc != BSSUCC)
            return false;
        for (int k = 0; k < count; ++k)
            Offer(sp.At(found[k]), roots);
        BSPolynomialRoots(&rc, static_cast<int16_t>(deg - 1), sp.dg, &lo, &hi, &count, found);
        if (rc != BSSUCC)
            return false;
        for (int k = 0; k < count; ++k)
            if (Within(sp, found[k]))
                Offer(sp.At(found[k]), roots);
        return true;
    }

    // The angle of (x, y) about the ellipse's centre, in its own frame and scale.
    double AngleOf(double x, double y) const
    {
        x -= q_.ox, y -= q_.oy;
        return std::atan2((y * q_.ux - x * q_.uy) / q_.b, (x * q_.ux + y * q_.uy) / q_.a);
    }

    // The parameter on the conic's record nearest (x, y), seeded from the point's place along
    // the conic (its angle in the span of the record that holds it) and polished by Newton;
    // false when the point lies farther than the tolerance from the record (beyond the ends of
    // a segment or a trimmed arc).
    bool Foot(double x, double y, double& u)
    {
        const Curve& c = conic_.curve;
        if (q_.line) {
            const double len = std::hypot(c.pc.view().poles[3] - q_.ox, c.pc.view().poles[4] - q_.oy);
            const double f = ((x - q_.ox) * q_.ux + (y - q_.oy) * q_.uy) / len;
            u = c.lo + std::max(0.0, std::min(1.0, f)) * (c.hi - c.lo);
        } else {
            if (angles_.empty())
                for (int s = 0; s < c.pc.spans(); ++s) {
                    double e[2];
                    c.Eval(c.pc.spanStart(s), 0, e);
                    const double a0 = AngleOf(e[0], e[1]);
                    c.Eval(c.pc.spanEnd(s), 0, e);
                    angles_.push_back(a0);
                    angles_.push_back(std::remainder(AngleOf(e[0], e[1]) - a0, 2.0 * kPi));
                }
            // In a piece of sweep 2 alpha in standard form (end weights 1, middle weight
            // cos alpha) the point at angle theta from the piece's middle has the local
            // parameter (1 + tan(theta / 2) / tan(alpha / 2)) / 2: exact for such records, a
            // close seed for others.
            const double at = AngleOf(x, y);
            double best = DBL_MAX;
            u = c.lo;
            for (int s = 0; s < c.pc.spans(); ++s) {
                const double sweep = angles_[2 * s + 1];
                if (sweep == 0.0)
                    continue;
                const double rel = std::remainder(at - angles_[2 * s] - 0.5 * sweep, 2.0 * kPi);
                const double f = rel / std::fabs(sweep) * (sweep > 0.0 ? 1.0 : -1.0);  // -1/2..1/2 inside
                const double miss = std::max(0.0, std::fabs(f) - 0.5);
                if (miss < best) {
                    best = miss;
                    const double alpha = 0.5 * std::fabs(sweep),
                                 th = std::max(-0.5, std::min(0.5, f)) * std::fabs(sweep);
                    const double local = 0.5 * (1.0 + std::tan(0.5 * th) / std::tan(0.5 * alpha));
                    u = c.pc.spanStart(s) + local * (c.pc.spanEnd(s) - c.pc.spanStart(s));
                }
            }
            // The seed is the foot itself on a record in standard form.
            double e[2];
            c.Eval(u, 0, e);
            if (std::hypot(e[0] - x, e[1] - y) < 0.5 * tol_)
                return true;
            ProjectNewton(c, x, y, u);
        }
        double e[2];
        c.Eval(u, 0, e);
        return std::hypot(e[0] - x, e[1] - y) < tol_;
    }

    // A candidate at parameter t of the other curve: a root of Q or a near contact. Polished
    // on both curves; kept when they meet there.
    void Offer(double t, std::vector<Root>& roots)
    {
        const Curve &c1 = conic_.curve, &c2 = other_.curve;
        double p[2];
        c2.Eval(t, 0, p);
        double s = c1.lo;
        if (!Foot(p[0], p[1], s))
            return;
        double ss = s, tt = t;
        if (CrossNewton(c1, c2, ss, tt)) {
            roots.push_back({ss, tt});
            return;
        }
        ss = s, tt = t;
        if (TouchNewton(c1, c2, ss, tt) && Dist(c1, ss, c2, tt) < tol_)
            roots.push_back({ss, tt});
        else if (Dist(c1, s, c2, t) < tol_)
            roots.push_back({s, t});
    }

    // The conic's ends (a segment or an open arc) where they lie on the other curve.
    void Ends(std::vector<Root>& roots)
    {
        const Curve &c1 = conic_.curve, &c2 = other_.curve;
        if (c1.closed)
            return;
        for (double s : {c1.lo, c1.hi}) {
            double e[2];
            c1.Eval(s, 0, e);
            double t = c2.lo;
            if (other_.Project(e[0], e[1], t, tol_) < tol_)
                roots.push_back({s, t});
        }
    }

    const Implicit& q_;
    PieceCache& conic_;
    PieceCache& other_;
    double tol_;
    Band band_;                                          // of Q: the search's tolerance about the conic
    int deg_;                                            // of Q along a span of the other curve
    double toBernstein_[2 * kMaxOrder * 2 * kMaxOrder];  // rows of deg_ + 1, the first deg_ + 1 set
    std::vector<double> angles_;                         // per span of the conic's record: its start angle and sweep
};

}  // namespace

// Intersections of two loaded curves; false when the work bound was reached. q1, q2: the
// curves' conics, when they are one (null otherwise).
bool Intersect(const Curve& c1, const Curve& c2, std::vector<Root>& roots, std::vector<Stretch>& stretches,
               const Implicit* q1 = nullptr, const Implicit* q2 = nullptr)
{
    PieceCache p1(c1), p2(c2);
    bool solved = false;
    Separation sep;
    if (q1 || q2) {
        // The conic's equation on the other curve; the general search where they run together.
        solved = q1 ? ConicSearch(*q1, p1, p2).Run(roots) : ConicSearch(*q2, p2, p1).Run(roots);
        if (solved && !q1)
            for (Root& r : roots)
                std::swap(r.s, r.t);
        if (!solved)
            roots.clear();
        else
            sep = Separation{q1 ? q1 : q2, q1 ? &c2 : &c1, !q1};
    }
    if (!solved) {
        FindStretches(p1, p2, stretches);
        Search search(c1, c2, stretches, roots, &p2);
        search.Descend(p1, 0, p2, 0);
        if (search.Exhausted())
            return false;
        std::sort(stretches.begin(), stretches.end(), [](const Stretch& x, const Stretch& y) { return x.s0 < y.s0; });
    }
    MergeRoots(c1, c2, roots);
    CollapseContacts(c1, c2, roots, sep);
    DropCovered(c1, c2, stretches, roots);
    JoinRoots(c1, p2, roots, stretches, sep);
    return true;
}

namespace {

// Total turning of a piece's control polygon; below pi the piece cannot cross itself.
double Turning(const Piece& p)
{
    double total = 0.0, px = 0.0, py = 0.0;
    bool have = false;
    for (int i = 1; i < p.order; ++i) {
        const double dx = p.Px(i) - p.Px(i - 1), dy = p.Py(i) - p.Py(i - 1);
        if (dx == 0.0 && dy == 0.0)
            continue;
        if (have)
            total += std::fabs(std::atan2(px * dy - py * dx, px * dx + py * dy));
        px = dx, py = dy, have = true;
    }
    return total;
}

void SelfPiece(Search& search, const Piece& p, int depth)
{
    if (Turning(p) < kPi * (1.0 - 1e-9) || depth > 40)
        return;
    Piece l, r;
    Split(p, l, r);
    search.Pair(l, r, 0);
    SelfPiece(search, l, depth + 1);
    SelfPiece(search, r, depth + 1);
}

// Every piece below node i against itself, and every two of them (each pair once) whose boxes
// meet.
void SelfDescend(Search& search, PieceCache& pieces, int i)
{
    const SpanTree::Node& n = pieces.tree[i];
    if (n.count == 1) {
        const Piece p = pieces.At(pieces.Index(n.first));
        SelfPiece(search, p, 0);
        return;
    }
    SelfDescend(search, pieces, n.left);
    SelfDescend(search, pieces, n.right);
    search.Descend(pieces, n.left, pieces, n.right);
}

}  // namespace

// The self-intersections of a loaded curve; false when the work bound was reached.
bool SelfIntersect(const Curve& c, std::vector<Root>& roots)
{
    PieceCache pieces(c);
    std::vector<Stretch> none;
    Search search(c, c, none, roots);
    SelfDescend(search, pieces, 0);
    if (search.Exhausted())
        return false;
    // The trivial roots: a point against itself, and the seam of a closed curve.
    const double tol = Tol();
    const double range = c.hi - c.lo;
    std::vector<Root> kept;
    for (Root r : roots) {
        if (r.s > r.t)
            std::swap(r.s, r.t);
        if (r.t - r.s < 1e-9 * range)
            continue;
        if (c.closed && r.s - c.lo < 1e-9 * range && c.hi - r.t < 1e-9 * range)
            continue;
        // Two parameters of one point with the curve between them shorter than the tolerance.
        double a[2], b[2], m[2];
        c.Eval(r.s, 0, a);
        c.Eval(r.t, 0, b);
        c.Eval(0.5 * (r.s + r.t), 0, m);
        if (std::hypot(m[0] - a[0], m[1] - a[1]) < tol && std::hypot(m[0] - b[0], m[1] - b[1]) < tol)
            continue;
        kept.push_back(r);
    }
    roots.swap(kept);
    MergeRoots(c, c, roots);
    // A place where the curve comes back to touch itself is one contact, as between two curves.
    for (Root& r : roots)
        if (r.s > r.t)
            std::swap(r.s, r.t);
    CollapseContacts(c, c, roots, Separation{});
    std::vector<Stretch> retraced;
    JoinRoots(c, pieces, roots, retraced, Separation{});
    for (const Stretch& st : retraced) {
        roots.push_back({st.s0, c.Fold(st.t0)});
        roots.push_back({c.Fold(st.s1), c.Fold(st.t1)});
    }
    for (Root& r : roots)
        if (r.s > r.t)
            std::swap(r.s, r.t);
    std::sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) { return a.s < b.s; });
    return true;
}

}  // namespace pair
}  // namespace splinecore

using splinecore::pair::Curve;

extern "C" void BSCurveCurveIntersect(const ZDLbsp_curve* c1, const ZDLbsp_curve* c2, long flag, long capPoints,
                                      long capOverlaps, double* pointsBuf, double* params1Buf, double* params2Buf,
                                      double* overlapsBuf, double* overlapParams1Buf, double* overlapParams2Buf,
                                      long* numPoints, long* numOverlaps, int16_t* flagPoints, int16_t* flagOverlaps,
                                      double** points, double** params1, double** params2, double** overlaps,
                                      double** overlapParams1, double** overlapParams2, long* rc)
{
    (void)flag;
    if (!rc)
        return;
    if (!numPoints || !numOverlaps || capPoints < 0 || capOverlaps < 0) {
        *rc = BSINARG;
        return;
    }
    splinecore::pair::Outputs out{
        capPoints,         capOverlaps, pointsBuf,      params1Buf,    params2Buf,   overlapsBuf, overlapParams1Buf,
        overlapParams2Buf, numPoints,   numOverlaps,    flagPoints,    flagOverlaps, points,      params1,
        params2,           overlaps,    overlapParams1, overlapParams2};
    out.Clear();
    try {
        Curve a, b;
        long r = a.Load(c1);
        if (r == BSSUCC)
            r = b.Load(c2);
        if (r != BSSUCC) {
            *rc = r;
            return;
        }
        std::vector<splinecore::pair::Root> roots;
        std::vector<splinecore::pair::Stretch> stretches;
        splinecore::pair::Implicit q1, q2;
        const bool conic1 = splinecore::pair::ImplicitOf(c1, q1),
                   conic2 = !conic1 && splinecore::pair::ImplicitOf(c2, q2);
        if (!splinecore::pair::Intersect(a, b, roots, stretches, conic1 ? &q1 : nullptr, conic2 ? &q2 : nullptr)) {
            *rc = BSWORKLIMIT;
            return;
        }
        std::vector<double> pts, p1, p2, ov, o1, o2;
        double e[2];
        for (const auto& x : roots) {
            a.Eval(x.s, 0, e);
            pts.insert(pts.end(), {e[0], e[1], 0.0});
            p1.push_back(x.s);
            p2.push_back(x.t);
        }
        for (const auto& x : stretches) {
            a.Eval(x.s0, 0, e);
            ov.insert(ov.end(), {e[0], e[1], 0.0});
            const double s1 = a.Fold(x.s1);
            double t0 = b.Fold(x.t0), t1 = b.Fold(x.t1);
            if (b.closed && std::fabs(x.t1 - x.t0) >= b.Period() * (1.0 - 1e-9)) {
                // All round c2: from its seam to its seam the way the stretch runs, where the
                // stretch starts there, rather than an end folded onto the start.
                const double seam = 1e-9 * b.Period();
                const bool forward = x.t1 > x.t0;
                if (forward && t0 >= b.hi - seam)
                    t0 = b.lo;
                else if (!forward && t0 <= b.lo + seam)
                    t0 = b.hi;
                const double end = t0 + (forward ? b.Period() : -b.Period());
                t1 = end >= b.lo - seam && end <= b.hi + seam ? std::max(b.lo, std::min(b.hi, end)) : t0;
            }
            a.Eval(s1, 0, e);
            ov.insert(ov.end(), {e[0], e[1], 0.0});
            o1.insert(o1.end(), {x.s0, s1});
            o2.insert(o2.end(), {t0, t1});
        }
        *rc = out.Write(pts, p1, p2, ov, o1, o2);
    } catch (const std::bad_alloc&) {
        out.Release();
        *rc = BSNOMEMORY;
    }
}

// Self-intersections: each piece against the later pieces and, where its control polygon
// turns by more than a half turn, its halves against each other.
extern "C" void BSCurveSelfIntersect(long* rc, const ZDLbsp_curve* curve, long* numPoints, double** params1,
                                     double** params2, long* numOverlaps, double** ovA, double** ovB, double** ovC,
                                     double** ovD)
{
    if (!rc)
        return;
    if (!numPoints || !params1 || !params2 || !numOverlaps || !ovA || !ovB || !ovC || !ovD) {
        *rc = BSINARG;
        return;
    }
    *numPoints = *numOverlaps = 0;
    *params1 = *params2 = *ovA = *ovB = *ovC = *ovD = nullptr;
    if (curve && curve->order == 2 && curve->rational == 0 && curve->numPoles >= 2 && curve->poles && curve->knots) {
        // A polygon: its sides exactly, with the retraced stretches as overlaps.
        const long n = curve->numPoles;
        splinecore::pair::PolygonSelfIntersect(rc, n, curve->poles, curve->knots + 1, numPoints, params1, params2,
                                               numOverlaps, ovA, ovB, ovC, ovD);
        return;
    }
    try {
        Curve c;
        long r = c.Load(curve);
        if (r != BSSUCC) {
            *rc = r;
            return;
        }
        std::vector<splinecore::pair::Root> roots;
        if (!splinecore::pair::SelfIntersect(c, roots)) {
            *rc = BSWORKLIMIT;
            return;
        }
        std::vector<double> a, b;
        for (const auto& x : roots) {
            a.push_back(x.s);
            b.push_back(x.t);
        }
        if (!splinecore::pair::HandOver(a, params1) || !splinecore::pair::HandOver(b, params2)) {
            BSFreeMemory(*params1);
            *params1 = nullptr;
            *rc = BSNOMEMORY;
            return;
        }
        *numPoints = static_cast<long>(a.size());
        *rc = BSSUCC;
    } catch (const std::bad_alloc&) {
        BSFreeMemory(*params1);
        BSFreeMemory(*params2);
        *params1 = *params2 = nullptr;
        *numPoints = 0;
        *rc = BSNOMEMORY;
    }
}
