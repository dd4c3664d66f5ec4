// Global nearest point of a curve to a point: spans are pruned by the box of their poles,
// the survivors are sampled and every local minimum is polished by safeguarded Newton steps
// on f(u) = C'(u) . (C(u) - P).
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "nurbs_core.h"
#include "splinecore.h"

using namespace splinecore::core;

namespace {

struct Best {
    double d2 = INFINITY;
    double u = 0.0;
    double foot[3] = {0, 0, 0};
};

inline double dist2(const double* a, const double* p)
{
    const double dx = a[0] - p[0], dy = a[1] - p[1], dz = a[2] - p[2];
    return dx * dx + dy * dy + dz * dz;
}

double boxDist2(const PowerCurve& pc, int s, const double* p)
{
    const double* lo = pc.boxLow(s);
    const double* hi = pc.boxHigh(s);
    double sum = 0.0;
    for (int d = 0; d < 3; ++d) {
        const double e = p[d] < lo[d] ? lo[d] - p[d] : (p[d] > hi[d] ? p[d] - hi[d] : 0.0);
        sum += e * e;
    }
    return sum;
}

// A polished point wins ties within round-off: near a minimum the squared distance is flat,
// so a cruder iterate may compare equal to it.
void offer(Best& b, double u, const double* c, const double* p, bool polished = false)
{
    const double d = dist2(c, p);
    if (d < b.d2 || (polished && d <= b.d2 * (1.0 + 8.0 * DBL_EPSILON))) {
        b.d2 = d;
        b.u = u;
        b.foot[0] = c[0];
        b.foot[1] = c[1];
        b.foot[2] = c[2];
    }
}

// Polishes a local minimum bracketed by [lo, hi] in span s, starting from u.
void polish(const PowerCurve& pc, int s, double lo, double hi, double u, const double* p, Best& best)
{
    double r[9];
    for (int it = 0; it < 40; ++it) {
        pc.eval(s, u, 2, r);
        const double e[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
        const double f = r[3] * e[0] + r[4] * e[1] + r[5] * e[2];
        const double fp = r[6] * e[0] + r[7] * e[1] + r[8] * e[2] + r[3] * r[3] + r[4] * r[4] + r[5] * r[5];
        if (f == 0.0)
            break;
        if (f < 0.0)
            lo = u;
        else
            hi = u;
        double next = fp > 0.0 ? u - f / fp : 0.5 * (lo + hi);
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        const bool done = std::fabs(next - u) <= 4.0 * DBL_EPSILON * (std::fabs(u) + (pc.spanEnd(s) - pc.spanStart(s)));
        u = next;
        if (done)
            break;
    }
    pc.eval(s, u, 0, r);
    offer(best, u, r, p, true);
}

// Subdivision of one piece: a Bezier piece (homogeneous points hb over [t0, t1] of span s)
// whose hull box is farther than the best distance so far is dropped; a nearly straight one
// is polished by Newton; any other is halved by de Casteljau, nearer half first.
struct Subdivider {
    const PowerCurve& pc;
    const double* p;
    Best& best;
    int s;
    int order;
    int dim;

    void unweigh(const double* hb, double* q) const
    {
        for (int i = 0; i < order; ++i) {
            const double w = dim == 4 ? hb[i * dim + 3] : 1.0;
            for (int d = 0; d < 3; ++d)
                q[3 * i + d] = hb[i * dim + d] / w;
        }
    }
    double hullDist2(const double* q) const
    {
        double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (int i = 0; i < order; ++i)
            for (int d = 0; d < 3; ++d) {
                lo[d] = std::fmin(lo[d], q[3 * i + d]);
                hi[d] = std::fmax(hi[d], q[3 * i + d]);
            }
        double sum = 0.0;
        for (int d = 0; d < 3; ++d) {
            const double e = p[d] < lo[d] ? lo[d] - p[d] : (p[d] > hi[d] ? p[d] - hi[d] : 0.0);
            sum += e * e;
        }
        return sum;
    }
    // Largest distance of an inner point from the chord, against the chord's length.
    bool flat(const double* q) const
    {
        const double* a = q;
        const double* b = q + 3 * (order - 1);
        const double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double l2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
        double worst = 0.0;
        for (int i = 1; i + 1 < order; ++i) {
            const double aq[3] = {q[3 * i] - a[0], q[3 * i + 1] - a[1], q[3 * i + 2] - a[2]};
            const double t = l2 > 0.0 ? (aq[0] * ab[0] + aq[1] * ab[1] + aq[2] * ab[2]) / l2 : 0.0;
            if (t < -1e-9 || t > 1.0 + 1e-9)
                return false;  // folds back: not a simple arc
            const double e[3] = {aq[0] - t * ab[0], aq[1] - t * ab[1], aq[2] - t * ab[2]};
            worst = std::fmax(worst, e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        }
        return worst <= 1e-6 * l2;
    }
    double tie;  // the distance tolerance: a piece that cannot beat the best by more is a tie

    void run(const double* hb, double t0, double t1, int depth)
    {
        double q[3 * kMaxOrder];
        unweigh(hb, q);
        const double h2 = hullDist2(q);
        if (h2 > best.d2 || std::sqrt(h2) >= std::sqrt(best.d2) - tie)
            return;
        if (depth >= 24 || flat(q)) {  // 2^-24 of a piece: Newton finishes the job
            // Start from the chord's foot, Newton kept to [t0, t1].
            const double* a = q;
            const double* b = q + 3 * (order - 1);
            const double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const double l2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
            double f = l2 > 0.0 ? ((p[0] - a[0]) * ab[0] + (p[1] - a[1]) * ab[1] + (p[2] - a[2]) * ab[2]) / l2 : 0.5;
            f = std::fmin(1.0, std::fmax(0.0, f));
            double r[3];
            pc.eval(s, t0, 0, r);
            offer(best, t0, r, p);
            pc.eval(s, t1, 0, r);
            offer(best, t1, r, p);
            polish(pc, s, t0, t1, t0 + (t1 - t0) * f, p, best);
            return;
        }
        // de Casteljau halves.
        double left[kMaxOrder * 4], right[kMaxOrder * 4], work[kMaxOrder * 4];
        const int n = order * dim;
        std::copy(hb, hb + n, work);
        for (int d = 0; d < dim; ++d) {
            left[d] = work[d];
            right[(order - 1) * dim + d] = work[(order - 1) * dim + d];
        }
        for (int k = 1; k < order; ++k) {
            for (int i = 0; i < order - k; ++i)
                for (int d = 0; d < dim; ++d)
                    work[i * dim + d] = 0.5 * (work[i * dim + d] + work[(i + 1) * dim + d]);
            for (int d = 0; d < dim; ++d) {
                left[k * dim + d] = work[d];
                right[(order - 1 - k) * dim + d] = work[(order - 1 - k) * dim + d];
            }
        }
        const double tm = 0.5 * (t0 + t1);
        double ql[3 * kMaxOrder], qr[3 * kMaxOrder];
        unweigh(left, ql);
        unweigh(right, qr);
        if (hullDist2(ql) <= hullDist2(qr)) {
            run(left, t0, tm, depth + 1);
            run(right, tm, t1, depth + 1);
        } else {
            run(right, tm, t1, depth + 1);
            run(left, t0, tm, depth + 1);
        }
    }
};

// The answer polished on the curve itself: the search ran on the per-span power form, whose
// points stray from the exact ones by round-off that grows with wide weights and high
// degrees. Newton on the exact evaluator, each step kept only when it brings the point
// nearer, then a walk over neighbouring doubles while one is nearer still (on a hair-thin
// span one ulp of the parameter moves the point a long way). The foot and distance reported
// are those of the exact point at the parameter reported.
void polishExact(const CurveView& c, const double* p, Best& best)
{
    const double lo = c.first(), hi = c.last();
    double u = best.u, r[9];
    evalDerivs(c, u, 0, r);
    double d2 = dist2(r, p);
    for (int it = 0; it < 8; ++it) {
        evalDerivs(c, u, 2, r);
        const double e[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
        const double f = r[3] * e[0] + r[4] * e[1] + r[5] * e[2];
        const double fp = r[6] * e[0] + r[7] * e[1] + r[8] * e[2] + r[3] * r[3] + r[4] * r[4] + r[5] * r[5];
        if (!(fp > 0.0) || f == 0.0)
            break;
        const double next = std::fmin(hi, std::fmax(lo, u - f / fp));
        if (next == u)
            break;
        double q[3];
        evalDerivs(c, next, 0, q);
        const double dn = dist2(q, p);
        if (!(dn < d2))
            break;
        u = next;
        d2 = dn;
    }
    for (double toward : {hi, lo}) {
        for (int step = 0; step < 64 && u != toward; ++step) {
            const double next = std::nextafter(u, toward);
            double q[3];
            evalDerivs(c, next, 0, q);
            const double dn = dist2(q, p);
            if (!(dn < d2))
                break;
            u = next;
            d2 = dn;
        }
    }
    evalDerivs(c, u, 0, r);
    best.u = u;
    best.d2 = dist2(r, p);
    best.foot[0] = r[0];
    best.foot[1] = r[1];
    best.foot[2] = r[2];
}

void searchSpan(const PowerCurve& pc, int s, const double* p, Best& best)
{
    double hb[kMaxOrder * 4];
    pc.bezier(s, hb);
    Subdivider sub{pc, p, best, s, pc.view().order, pc.dim(), tolerance(1, 1e-6)};
    sub.run(hb, pc.spanStart(s), pc.spanEnd(s), 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// BSProjectPointOnCurve: the global nearest point of the curve to point (3 doubles): its
// parameter, the foot point (3 doubles) and the distance. Every piece whose pole box could
// hold a nearer point is searched, so the answer may lie inside a piece, on a knot between
// pieces or at an end of the domain; among equally near points the first found is given.
// The foot is the exact curve point at the parameter given, polished on the exact evaluator
// to the nearest double of the parameter.
// foot and distance may be null. Result codes as in splinecore.h.
extern "C" void BSProjectPointOnCurve(const ZDLbsp_curve* curve, const double* point, double* param, double* foot,
                                      double* distance, long* rc)
{
    if (!rc)
        return;
    CurveView c;
    const bool okc = checkedView(curve, c);
    if (!okc || !point || !param || !std::isfinite(point[0]) || !std::isfinite(point[1]) || !std::isfinite(point[2])) {
        *rc = kRcBadArgument;
        return;
    }
    // A point on the axis of a circular arc is equally near every point of it: the start
    // answers at once, where a search could prune nothing.
    if (c.order == 3 && c.rational()) {
        int16_t kind = 0;
        long conic = BSSUCC;
        double centre[3], normal[3], radius = 0.0;
        BSCurveIsConic(curve, &kind, centre, &radius, nullptr, normal, nullptr, nullptr, nullptr, nullptr, nullptr,
                       &conic);
        const double v[3] = {point[0] - centre[0], point[1] - centre[1], point[2] - centre[2]};
        const double along = v[0] * normal[0] + v[1] * normal[1] + v[2] * normal[2];
        const double off[3] = {v[0] - along * normal[0], v[1] - along * normal[1], v[2] - along * normal[2]};
        if (conic == BSSUCC && kind == BS_CONIC_CIRCLE &&
            std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]) <= 1e-12 * radius) {
            double r[3];
            evalDerivs(c, c.first(), 0, r);
            *param = c.first();
            if (foot)
                std::copy(r, r + 3, foot);
            if (distance)
                *distance = std::sqrt(dist2(r, point));
            *rc = BSSUCC;
            return;
        }
    }
    PowerCurve pc;
    if (!pc.build(c)) {
        *rc = kRcNoScratch;
        return;
    }
    Best best;
    // A cheap first answer from the piece ends and middles makes the box test prune early.
    double r[3];
    for (int s = 0; s < pc.spans(); ++s) {
        const double a = pc.spanStart(s), b = pc.spanEnd(s);
        pc.eval(s, a, 0, r);
        offer(best, a, r, point);
        pc.eval(s, 0.5 * (a + b), 0, r);
        offer(best, 0.5 * (a + b), r, point);
    }
    pc.eval(pc.spans() - 1, pc.last(), 0, r);
    offer(best, pc.last(), r, point);
    for (int s = 0; s < pc.spans(); ++s) {
        if (boxDist2(pc, s, point) <= best.d2)
            searchSpan(pc, s, point, best);
    }
    polishExact(c, point, best);
    *param = best.u;
    if (foot) {
        foot[0] = best.foot[0];
        foot[1] = best.foot[1];
        foot[2] = best.foot[2];
    }
    if (distance)
        *distance = std::sqrt(best.d2);
    *rc = 0;
}
