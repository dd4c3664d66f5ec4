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

double gauss(const PowerCurve& pc, int s, double a, double b)
{
    const double m = 0.5 * (a + b), h = 0.5 * (b - a);
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        sum += kGaussW[i] * (pc.speed(s, m - h * kGaussX[i]) + pc.speed(s, m + h * kGaussX[i]));
    }
    return sum * h;
}

double adaptive(const PowerCurve& pc, int s, double a, double b, double whole, double absTol, int depth)
{
    const double m = 0.5 * (a + b);
    const double l = gauss(pc, s, a, m), r = gauss(pc, s, m, b);
    if (depth >= 24 || std::fabs(l + r - whole) <= absTol)
        return l + r;
    return adaptive(pc, s, a, m, l, 0.5 * absTol, depth + 1) + adaptive(pc, s, m, b, r, 0.5 * absTol, depth + 1);
}

// Length inside span s between a <= b (both inside the span).
double spanLength(const PowerCurve& pc, int s, double a, double b, double tol)
{
    if (!(b > a))
        return 0.0;
    const double whole = gauss(pc, s, a, b);
    return adaptive(pc, s, a, b, whole, tol * whole + 1e-300, 0);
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
    for (int s = pc.spanOf(lo); s < pc.spans() && pc.spanStart(s) < hi; ++s) {
        sum += spanLength(pc, s, std::max(lo, pc.spanStart(s)), std::min(hi, pc.spanEnd(s)), tol);
    }
    return sum;
}

double paramAtLength(const PowerCurve& pc, double u0, double u1, double target, double tol)
{
    if (!(target > 0.0))
        return u0;
    const bool up = u1 >= u0;
    double acc = 0.0;
    double x = u0;
    int s = pc.spanOf(u0);
    if (!up && s > 0 && u0 == pc.spanStart(s))
        --s;
    while (up ? x < u1 : x > u1) {
        const double end = up ? std::min(u1, pc.spanEnd(s)) : std::max(u1, pc.spanStart(s));
        const double seg = spanLength(pc, s, std::min(x, end), std::max(x, end), tol);
        if (acc + seg >= target) {
            // Newton on w = |u - x|, the walked length growing with w, kept inside [0, |end - x|]
            // by bisection.
            const double r = target - acc;
            const double sg = up ? 1.0 : -1.0;
            double wlo = 0.0, whi = std::fabs(end - x);
            double w = whi * (seg > 0.0 ? r / seg : 0.5);
            for (int it = 0; it < 60; ++it) {
                const double u = x + sg * w;
                const double f = spanLength(pc, s, std::min(x, u), std::max(x, u), tol) - r;
                if (f > 0.0)
                    whi = w;
                else
                    wlo = w;
                if (std::fabs(f) <= tol * r)
                    break;
                const double sp = pc.speed(s, u);
                double next = sp > 0.0 ? w - f / sp : 0.5 * (wlo + whi);
                if (!(next > wlo && next < whi))
                    next = 0.5 * (wlo + whi);
                const bool done = std::fabs(next - w) <= 1e-16 * (std::fabs(x) + whi);
                w = next;
                if (done)
                    break;
            }
            return x + sg * w;
        }
        acc += seg;
        x = end;
        if (up) {
            if (++s >= pc.spans())
                break;
        } else {
            if (--s < 0)
                break;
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
