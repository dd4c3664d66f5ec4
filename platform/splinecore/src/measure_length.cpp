// Arc length and the parameters reached by walking along a curve: adaptive Gauss-Legendre
// quadrature of the speed, piece by piece, on the per-span power-basis form.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "nurbs_core.h"
#include "splinecore.h"

namespace splinecore {
namespace core {
namespace {

constexpr double kGaussX[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
constexpr double kGaussW[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
constexpr double kDefaultAccuracy = 1e-11;
// Gauss rules a measure may spend on one span (8 speed evaluations each): a backstop that
// keeps a span's share of a call well under a millisecond whatever the curve; ordinary
// spans take a few dozen, the hardest ones seen a few hundred.
constexpr long kRuleBudget = 1500;
constexpr int kMaxDepth = 48;
// Coefficients of the squared speed numerator of a rational span: 4p - 1 at most.
constexpr int kMaxSpeedCoef = 4 * kMaxOrder;
constexpr int kMaxSplits = kMaxSpeedCoef;

// A place inside a span: its local parameter from the start (t) and from the end (1 - t),
// each kept to full precision, so that a place next to the span's end is not rounded away.
struct Local {
    double t, tau;
};

// One span as an integrand. Each half of the span is integrated in its own variable x from
// its nearer end (side 0: x = t, side 1: x = 1 - t, x in [0, 1/2]) with the span expanded in
// powers of x about that end, computed from the B-spline there: near an end where the curve
// crowds (wide weights) neither the parameter nor the weight loses its digits. The pieces
// are cut where the speed has a minimum (a cusp is a minimum at zero, a kink that no Gauss
// rule sees across) or a maximum (a sharp one hides between the nodes of a rule unless it
// sits at a piece end).
class SpanIntegrand {
public:
    SpanIntegrand(const PowerCurve& pc, int s)
    {
        const CurveView& c = pc.view();
        order_ = c.order;
        dim_ = pc.dim();
        const int p = order_ - 1;
        std::copy(pc.coefficients(s), pc.coefficients(s) + order_ * dim_, coef_[0]);
        const double a = pc.spanStart(s), b = pc.spanEnd(s), h = b - a;
        const int k = findSpan(c, a);
        double ders[kMaxOrder * kMaxOrder];
        basisDerivs(c.knots, k, p, b, p, ders);
        double scale = 1.0;  // (-h)^j / j!
        for (int j = 0; j <= p; ++j) {
            const double* N = ders + j * (p + 1);
            for (int d = 0; d < dim_; ++d) {
                double v = 0.0;
                for (int i = 0; i <= p; ++i) {
                    const int idx = k - p + i;
                    v += N[i] * (d < 3 ? c.poles[3 * idx + d] : c.weights[idx]);
                }
                coef_[1][j * dim_ + d] = v * scale;
            }
            scale *= -h / (j + 1);
        }
        const double* lo = pc.boxLow(s);
        const double* hi = pc.boxHigh(s);
        double d2 = 0.0;
        for (int d = 0; d < 3; ++d)
            d2 += (hi[d] - lo[d]) * (hi[d] - lo[d]);
        size_ = std::sqrt(d2);
        findSplits(0);
        findSplits(1);
    }
    // |dC/dx| on the side.
    double speed(int side, double x) const
    {
        const double* cs = coef_[side];
        const int p = order_ - 1;
        double v[4], dv[4];
        for (int d = 0; d < dim_; ++d) {
            v[d] = cs[p * dim_ + d];
            dv[d] = 0.0;
        }
        for (int j = p - 1; j >= 0; --j)
            for (int d = 0; d < dim_; ++d) {
                dv[d] = dv[d] * x + v[d];
                v[d] = v[d] * x + cs[j * dim_ + d];
            }
        if (dim_ == 3)
            return std::sqrt(dv[0] * dv[0] + dv[1] * dv[1] + dv[2] * dv[2]);
        double q[3];
        for (int d = 0; d < 3; ++d)
            q[d] = dv[d] * v[3] - v[d] * dv[3];
        return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]) / (v[3] * v[3]);
    }
    int splits(int side) const { return splits_[side]; }
    double split(int side, int i) const { return at_[side][i]; }
    double size() const { return size_; }

private:
    // g(x) = |A' w - A w'|^2 (rational) or |C'|^2: the squared speed times w^4, whose
    // critical points are the speed's. Its slope's sign changes on a grid fine for its
    // degree, each refined by bisection, in (0, 1/2).
    void findSplits(int side)
    {
        const int p = order_ - 1;
        const double* cs = coef_[side];
        double num[3][2 * kMaxOrder] = {};
        int nn = 0;
        if (dim_ == 3) {
            nn = p;  // C' has p coefficients
            for (int j = 1; j <= p; ++j)
                for (int d = 0; d < 3; ++d)
                    num[d][j - 1] = j * cs[j * 3 + d];
        } else {
            nn = 2 * p;  // A' w - A w': sum over i, j of (i - j) A_i w_j x^(i+j-1)
            for (int i = 0; i <= p; ++i)
                for (int j = 0; j <= p; ++j) {
                    if (i == j)
                        continue;
                    for (int d = 0; d < 3; ++d)
                        num[d][i + j - 1] += (i - j) * cs[i * 4 + d] * cs[j * 4 + 3];
                }
        }
        double g[kMaxSpeedCoef] = {};
        const int ng = 2 * nn - 1;
        for (int d = 0; d < 3; ++d)
            for (int i = 0; i < nn; ++i)
                for (int j = 0; j < nn; ++j)
                    g[i + j] += num[d][i] * num[d][j];
        double dg[kMaxSpeedCoef] = {};
        const int nd = ng - 1;
        for (int j = 1; j < ng; ++j)
            dg[j - 1] = j * g[j];
        splits_[side] = 0;
        if (nd < 1)
            return;
        auto slope = [&](double x) {
            double v = dg[nd - 1];
            for (int j = nd - 2; j >= 0; --j)
                v = v * x + dg[j];
            return v;
        };
        const int grid = 2 * nd + 8;
        double x0 = 0.0, f0 = slope(0.0);
        for (int k = 1; k <= grid && splits_[side] < kMaxSplits; ++k) {
            const double x1 = 0.5 * k / grid, f1 = slope(x1);
            if ((f0 < 0.0 && f1 > 0.0) || (f0 > 0.0 && f1 < 0.0)) {
                double lo = x0, hi = x1;
                const bool negLo = f0 < 0.0;
                for (int it = 0; it < 80 && lo < hi; ++it) {
                    const double m = 0.5 * (lo + hi);
                    if (!(m > lo && m < hi))
                        break;
                    if ((slope(m) < 0.0) == negLo)
                        lo = m;
                    else
                        hi = m;
                }
                const double r = 0.5 * (lo + hi);
                int& n = splits_[side];
                if (r > 0.0 && r < 0.5 && (n == 0 || r > at_[side][n - 1]))
                    at_[side][n++] = r;
            }
            x0 = x1;
            f0 = f1;
        }
    }

    int order_ = 0, dim_ = 3;
    double coef_[2][kMaxOrder * 4];
    double size_ = 0.0;
    int splits_[2] = {0, 0};
    double at_[2][kMaxSplits];
};

double gauss(const SpanIntegrand& f, int side, double a, double b)
{
    const double m = 0.5 * (a + b), h = 0.5 * (b - a);
    double sum = 0.0;
    for (int i = 0; i < 4; ++i)
        sum += kGaussW[i] * (f.speed(side, m - h * kGaussX[i]) + f.speed(side, m + h * kGaussX[i]));
    return sum * h;
}

// A rule is accepted when its halves agree with it and the speed at the piece's ends is not
// far above its mean: a speed crowded against an end is otherwise missed by every rule
// alike, the nodes stopping short of the end.
bool resolved(double fa, double fb, double a, double b, double sum)
{
    return std::fmax(fa, fb) * (b - a) <= 16.0 * sum;
}

// Each piece is accepted on its own: the halves' sum within tol of the whole rule relative to
// the piece's length, or within the floor (tol times the span's size, per unit of local
// parameter) for a stretch where the curve nearly stands still, or within round-off. The
// halves' sum is far better than the rule it is checked against, so the pieces' errors add
// up to less than tol of the length.
double adaptive(const SpanIntegrand& f, int side, double a, double b, double fa, double fb, double whole, double tol,
                double floorRate, int depth, long& budget)
{
    const double m = 0.5 * (a + b);
    const double l = gauss(f, side, a, m), r = gauss(f, side, m, b);
    budget -= 2;
    if (depth >= kMaxDepth || budget <= 0 || !(m > a && m < b))
        return l + r;
    const double err = std::fabs(l + r - whole);
    const double allowed = std::fmax(tol * (l + r), floorRate * (b - a));
    if ((err <= allowed || err <= 64.0 * DBL_EPSILON * (l + r)) && resolved(fa, fb, a, b, l + r + allowed))
        return l + r;
    const double fm = f.speed(side, m);
    return adaptive(f, side, a, m, fa, fm, l, tol, floorRate, depth + 1, budget) +
           adaptive(f, side, m, b, fm, fb, r, tol, floorRate, depth + 1, budget);
}

// Length of one smooth piece [a, b] (a <= b) of a side.
double pieceLength(const SpanIntegrand& f, int side, double a, double b, double tol, long& budget)
{
    if (!(b > a))
        return 0.0;
    const double whole = gauss(f, side, a, b);
    --budget;
    if (budget <= 0)
        return whole;
    return adaptive(f, side, a, b, f.speed(side, a), f.speed(side, b), whole, tol, tol * f.size(), 0, budget);
}

// The smooth pieces of a span between two places, in the order of a walk from `from` to
// `to`: each a side and an interval of that side's variable, run from x0 to x1.
struct Piece {
    int side;
    double x0, x1;
};
constexpr int kMaxPieces = 2 * kMaxSplits + 2;

int piecesBetween(const SpanIntegrand& f, Local from, Local to, Piece* out)
{
    const bool up = from.t <= to.t;
    const Local lo = up ? from : to, hi = up ? to : from;
    int n = 0;
    // Side 0 covers t in [0, 1/2], side 1 covers 1 - t in [0, 1/2].
    if (lo.t < 0.5) {
        double x = lo.t;
        const double end = std::fmin(0.5, hi.t);
        for (int i = 0; i < f.splits(0) && f.split(0, i) < end; ++i) {
            if (f.split(0, i) <= x)
                continue;
            out[n++] = {0, x, f.split(0, i)};
            x = f.split(0, i);
        }
        out[n++] = {0, x, end};
    }
    if (hi.tau < 0.5) {
        // Pieces of side 1 in increasing t: x runs down from min(1/2, lo.tau) to hi.tau.
        const int first = n;
        double x = hi.tau;
        const double end = std::fmin(0.5, lo.tau);
        for (int i = 0; i < f.splits(1) && f.split(1, i) < end; ++i) {
            if (f.split(1, i) <= x)
                continue;
            out[n++] = {1, f.split(1, i), x};
            x = f.split(1, i);
        }
        out[n++] = {1, end, x};
        std::reverse(out + first, out + n);
    }
    if (!up) {
        std::reverse(out, out + n);
        for (int i = 0; i < n; ++i)
            std::swap(out[i].x0, out[i].x1);
    }
    return n;
}

double length(const SpanIntegrand& f, const Piece& q, double tol, long& budget)
{
    return pieceLength(f, q.side, std::fmin(q.x0, q.x1), std::fmax(q.x0, q.x1), tol, budget);
}

Local localOf(const PowerCurve& pc, int s, double u)
{
    const double a = pc.spanStart(s), b = pc.spanEnd(s), h = b - a;
    if (u <= a)
        return {0.0, 1.0};
    if (u >= b)
        return {1.0, 0.0};
    return {std::fmin(1.0, (u - a) / h), std::fmin(1.0, (b - u) / h)};
}

double paramOf(const PowerCurve& pc, int s, int side, double x)
{
    const double a = pc.spanStart(s), b = pc.spanEnd(s), h = b - a;
    const double u = side == 0 ? a + x * h : b - x * h;
    return std::fmin(b, std::fmax(a, u));
}

// The place reached on piece q after walking r (0 <= r <= its length len) from its start:
// Newton on the walked length, kept inside the bracket by bisection, the length carried from
// one iterate to the next so that each step integrates only between them.
double walkPiece(const SpanIntegrand& f, const Piece& q, double r, double len, double tol, long& budget)
{
    const double sg = q.x1 >= q.x0 ? 1.0 : -1.0;
    const double span = std::fabs(q.x1 - q.x0);
    double wlo = 0.0, whi = span, llo = 0.0, lhi = len;
    double w = len > 0.0 ? span * (r / len) : 0.5 * span;
    auto lengthBetween = [&](double w0, double w1) {
        const double a = q.x0 + sg * w0, b = q.x0 + sg * w1;
        return pieceLength(f, q.side, std::fmin(a, b), std::fmax(a, b), tol, budget);
    };
    double lw = lengthBetween(0.0, w);
    for (int it = 0; it < 60; ++it) {
        const double fw = lw - r;
        if (fw > 0.0) {
            whi = w;
            lhi = lw;
        } else {
            wlo = w;
            llo = lw;
        }
        if (std::fabs(fw) <= tol * r)
            break;
        const double sp = f.speed(q.side, q.x0 + sg * w);
        double next = sp > 0.0 ? w - fw / sp : 0.5 * (wlo + whi);
        if (!(next > wlo && next < whi))
            next = 0.5 * (wlo + whi);
        if (!(std::fabs(next - w) > 1e-17 * span))
            break;
        double from = w, lfrom = lw;  // the nearest place whose length is known
        if (std::fabs(next - wlo) < std::fabs(next - from)) {
            from = wlo;
            lfrom = llo;
        }
        if (std::fabs(next - whi) < std::fabs(next - from)) {
            from = whi;
            lfrom = lhi;
        }
        const double step = lengthBetween(std::fmin(from, next), std::fmax(from, next));
        lw = lfrom + (next > from ? step : -step);
        w = next;
    }
    return q.x0 + sg * w;
}

}  // namespace

double arcLength(const PowerCurve& pc, double u0, double u1, double tol)
{
    double lo = std::min(u0, u1), hi = std::max(u0, u1);
    lo = std::max(lo, pc.first());
    hi = std::min(hi, pc.last());
    if (!(hi > lo))
        return 0.0;
    double sum = 0.0;
    Piece pieces[kMaxPieces];
    for (int s = pc.spanOf(lo); s < pc.spans() && pc.spanStart(s) < hi; ++s) {
        long budget = kRuleBudget;
        const SpanIntegrand f(pc, s);
        const int n = piecesBetween(f, localOf(pc, s, lo), localOf(pc, s, hi), pieces);
        for (int i = 0; i < n; ++i)
            sum += length(f, pieces[i], tol, budget);
    }
    return sum;
}

double paramAtLength(const PowerCurve& pc, double u0, double u1, double target, double tol)
{
    if (!(target > 0.0))
        return u0;
    const bool up = u1 >= u0;
    double acc = 0.0;
    int s = pc.spanOf(u0);
    if (!up && s > 0 && u0 == pc.spanStart(s))
        --s;
    Piece pieces[kMaxPieces];
    double u = u0;  // where the walk enters span s
    for (;;) {
        long budget = kRuleBudget;
        const SpanIntegrand f(pc, s);
        const int n = piecesBetween(f, localOf(pc, s, u), localOf(pc, s, u1), pieces);
        for (int i = 0; i < n; ++i) {
            const double len = length(f, pieces[i], tol, budget);
            if (acc + len >= target)
                return paramOf(pc, s, pieces[i].side, walkPiece(f, pieces[i], target - acc, len, tol, budget));
            acc += len;
        }
        if (up) {
            if (pc.spanEnd(s) >= u1 || ++s >= pc.spans())
                break;
            u = pc.spanStart(s);
        } else {
            if (pc.spanStart(s) <= u1 || --s < 0)
                break;
            u = pc.spanEnd(s);
        }
    }
    return u1;
}

}  // namespace core
}  // namespace splinecore

using namespace splinecore::core;

namespace {

bool curveClosed(const ZDLbsp_curve* curve, const CurveView& c)
{
    if (curve->closed)
        return true;
    double a[3], b[3];
    evalDerivs(c, c.first(), 0, a);
    evalDerivs(c, c.last(), 0, b);
    const double t = tolerance(1, 1e-10);
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz <= t * t;
}

double clampToDomain(const CurveView& c, double u)
{
    return std::min(std::max(u, c.first()), c.last());
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Lengths along a curve. Parameters outside the domain are taken at its nearest end. The
// relative accuracy of every length is about 1e-11 unless the call says otherwise.
//
// BSArcLength: the length of the arc between *u0 and *u1 that contains *uMid. On a closed
// curve (closed flag, or ends within tolerance entry 1) a middle parameter outside the two
// gives the complementary arc over the seam and *wrapped = 1; otherwise the arc between them
// (the middle parameter is then only a witness) and *wrapped = 0. uMid and wrapped may be
// null. Result codes as in splinecore.h.
extern "C" void BSArcLength(long* rc, int16_t* wrapped, const ZDLbsp_curve* curve, const double* u0, const double* u1,
                            const double* uMid, double* length)
{
    if (!rc)
        return;
    CurveView c;
    const bool okc = checkedView(curve, c);
    if (!okc || !u0 || !u1 || !length) {
        *rc = kRcBadArgument;
        return;
    }
    PowerCurve pc;
    if (!pc.build(c)) {
        *rc = kRcNoScratch;
        return;
    }
    const double a = clampToDomain(c, std::min(*u0, *u1)), b = clampToDomain(c, std::max(*u0, *u1));
    double len = arcLength(pc, a, b, kDefaultAccuracy);
    int16_t wrap = 0;
    if (uMid && (*uMid < a || *uMid > b) && curveClosed(curve, c)) {
        len = arcLength(pc, c.first(), c.last(), kDefaultAccuracy) - len;
        wrap = 1;
    }
    if (wrapped)
        *wrapped = wrap;
    *length = len;
    *rc = 0;
}

// BSCurveMidPoint: the point halfway along the whole curve (domain start to end) and its
// parameter; param may be null. Result codes as in splinecore.h.
extern "C" void BSCurveMidPoint(const ZDLbsp_curve* curve, double* param, double* point, long* rc)
{
    if (!rc)
        return;
    CurveView c;
    const bool okc = checkedView(curve, c);
    if (!okc || !point) {
        *rc = kRcBadArgument;
        return;
    }
    PowerCurve pc;
    if (!pc.build(c)) {
        *rc = kRcNoScratch;
        return;
    }
    const double total = arcLength(pc, c.first(), c.last(), kDefaultAccuracy);
    const double u = paramAtLength(pc, c.first(), c.last(), 0.5 * total, kDefaultAccuracy);
    evalDerivs(c, u, 0, point);
    if (param)
        *param = u;
    *rc = 0;
}

// BSParamAtArcLength: the parameter reached after walking length from u0 toward u1.
// totalLength is the caller's knowledge of the length between them; it is not trusted (the
// length is measured again). A length below 0, or beyond the arc between u0 and u1 by more
// than 1e-9 of it plus tolerance entry 1, gives rc 5 with the nearer of u0 and u1 written.
// Result codes as in splinecore.h.
extern "C" void BSParamAtArcLength(long* rc, const ZDLbsp_curve* curve, double totalLength, double u0, double length,
                                   double u1, double* param)
{
    (void)totalLength;
    if (!rc)
        return;
    CurveView c;
    const bool okc = checkedView(curve, c);
    if (!okc || !param || !std::isfinite(length)) {
        *rc = kRcBadArgument;
        return;
    }
    PowerCurve pc;
    if (!pc.build(c)) {
        *rc = kRcNoScratch;
        return;
    }
    const double a = clampToDomain(c, u0), b = clampToDomain(c, u1);
    const double avail = arcLength(pc, a, b, kDefaultAccuracy);
    const double slack = 1e-9 * avail + tolerance(1, 1e-10);
    if (length < -slack) {
        *param = a;
        *rc = kRcPastEnd;
        return;
    }
    if (length > avail + slack) {
        *param = b;
        *rc = kRcPastEnd;
        return;
    }
    *param = length >= avail ? b : paramAtLength(pc, a, b, length, kDefaultAccuracy);
    *rc = 0;
}

// BSPointAtDistance: the parameter reached by walking |*distance| along the curve from
// *startParam, forward (toward the domain end) for a positive distance, backward for a
// negative one. *accuracy is the relative accuracy wanted of the walked length (0 or less:
// the default). When the curve ends first, *param is that end and rc is 5.
// Result codes as in splinecore.h.
extern "C" void BSPointAtDistance(long* rc, const ZDLbsp_curve* curve, const double* startParam, const double* distance,
                                  const double* accuracy, double* param)
{
    if (!rc)
        return;
    CurveView c;
    const bool okc = checkedView(curve, c);
    if (!okc || !startParam || !distance || !param || !std::isfinite(*distance) || !std::isfinite(*startParam)) {
        *rc = kRcBadArgument;
        return;
    }
    PowerCurve pc;
    if (!pc.build(c)) {
        *rc = kRcNoScratch;
        return;
    }
    const double tol = accuracy && *accuracy > 0.0 ? std::max(*accuracy, 1e-14) : kDefaultAccuracy;
    const double u0 = clampToDomain(c, *startParam);
    const double end = *distance >= 0.0 ? c.last() : c.first();
    const double want = std::fabs(*distance);
    const double avail = arcLength(pc, u0, end, tol);
    if (want > avail * (1.0 + 1e-9) + tolerance(1, 1e-10)) {
        *param = end;
        *rc = kRcPastEnd;
        return;
    }
    *param = want >= avail ? end : paramAtLength(pc, u0, end, want, tol);
    *rc = 0;
}
