// Extreme points of a curve along a direction: where the height (C(u) . d) stops rising or
// falling inside the domain.
//
// Span by span the derivative of the height is a polynomial in the span's own parameter (for a
// rational curve the numerator of the quotient rule, (A . d)' w - (A . d) w').  Up to order 6
// its roots come from the span's power form; above that the power basis loses digits, so the
// derivative is sampled with de Boor's evaluator and its sign changes bracketed.  Either way
// every root is polished by safeguarded Newton steps on the exact derivative.
#include <algorithm>
#include <cmath>

#include "nurbs_core.h"
#include "splinecore.h"

using namespace splinecore::core;

namespace {

constexpr int kPowerFormOrders = 6;

double Height(const double* p, const double* d)
{
    return p[0] * d[0] + p[1] * d[1] + p[2] * d[2];
}

// The height's derivative and its own derivative at u.
void Slope(const CurveView& c, const double* d, double u, double& g, double& gp)
{
    double out[9];
    evalDerivs(c, u, 2, out);
    g = Height(out + 3, d);
    gp = Height(out + 6, d);
}

// Newton on the slope from u, kept inside [a, b]; falls back to u when it strays.
double Polish(const CurveView& c, const double* d, double u, double a, double b)
{
    double x = u;
    for (int it = 0; it < 8; ++it) {
        double g = 0.0, gp = 0.0;
        Slope(c, d, x, g, gp);
        if (g == 0.0 || gp == 0.0 || !std::isfinite(gp))
            break;
        const double next = x - g / gp;
        if (!(next >= a && next <= b))
            break;
        if (std::fabs(next - x) <= 1e-15 * (std::fabs(x) + (b - a)))
            return next;
        x = next;
    }
    return x;
}

// Roots in [0, 1] of the slope of span s of the power form, in the span's local parameter.
int PowerRoots(const PowerCurve& pc, int s, const double* d, double* roots)
{
    const int order = pc.view().order;
    const int dim = pc.dim();
    const double* cs = pc.coefficients(s);
    double n[kMaxOrder], w[kMaxOrder];
    for (int j = 0; j < order; ++j) {
        n[j] = Height(cs + j * dim, d);
        w[j] = dim == 4 ? cs[j * dim + 3] : (j == 0 ? 1.0 : 0.0);
    }
    double g[2 * kMaxOrder] = {};
    int degree = 0;
    if (dim == 3) {
        degree = order - 2;
        for (int k = 0; k <= degree; ++k)
            g[k] = (k + 1) * n[k + 1];
    } else {
        // n' w - n w'; its top term cancels, so the degree is at most 2 (order - 1) - 1.
        degree = 2 * (order - 1) - 1;
        for (int i = 1; i < order; ++i)
            for (int j = 0; j < order; ++j) {
                g[i - 1 + j] += i * n[i] * w[j];
                g[i - 1 + j] -= i * w[i] * n[j];
            }
    }
    double scale = 0.0;
    for (int k = 0; k <= degree; ++k)
        scale = std::max(scale, std::fabs(g[k]));
    if (!(scale > 0.0))
        return 0;  // the height is constant on the span
    while (degree > 0 && std::fabs(g[degree]) <= 1e-14 * scale)
        --degree;
    if (degree == 0)
        return 0;
    long rc = 0;
    int16_t count = 0;
    const double lo = 0.0, hi = 1.0;
    BSPolynomialRoots(&rc, static_cast<int16_t>(degree), g, &lo, &hi, &count, roots);
    return rc == BSSUCC ? count : 0;
}

// Sign changes of the slope over [a, b], bracketed on a sampling and bisected.
int SampledRoots(const CurveView& c, const double* d, double a, double b, double* roots, int room)
{
    const int samples = 8 * c.order;
    int count = 0;
    double prevU = a, prevG = 0.0, gp = 0.0;
    Slope(c, d, a, prevG, gp);
    for (int i = 1; i <= samples && count < room; ++i) {
        const double u = a + (b - a) * i / samples;
        double g = 0.0;
        Slope(c, d, u, g, gp);
        if ((prevG < 0.0 && g > 0.0) || (prevG > 0.0 && g < 0.0)) {
            double l = prevU, r = u, gl = prevG;
            for (int it = 0; it < 60 && r - l > 1e-15 * (std::fabs(l) + (b - a)); ++it) {
                const double m = 0.5 * (l + r);
                double gm = 0.0;
                Slope(c, d, m, gm, gp);
                if ((gm < 0.0) == (gl < 0.0)) {
                    l = m;
                    gl = gm;
                } else {
                    r = m;
                }
            }
            roots[count++] = 0.5 * (l + r);
        }
        prevU = u;
        prevG = g;
    }
    return count;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// BSCurveExtrema: see splinecore.h.  At most `order` points a span are written (a rational
// span with more stationary points keeps its lowest and highest), so params and points need
// room for (numPoles - order + 1) * order entries.
extern "C" void BSCurveExtrema(const ZDLbsp_curve* curve, const double* direction, long* count, int32_t* work1,
                               double* work2, double* params, double* points, long* rc)
{
    (void)work1;
    (void)work2;
    if (!rc)
        return;
    CurveView c;
    if (!checkedView(curve, c) || !direction || !count || !params || !points) {
        *rc = kRcBadArgument;
        return;
    }
    const double d[3] = {direction[0], direction[1], direction[2]};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(len > 0.0) || !std::isfinite(len)) {
        *rc = kRcBadArgument;
        return;
    }
    PowerCurve pc;
    const bool power = c.order <= kPowerFormOrders;
    if (power && !pc.build(c, false)) {
        *rc = kRcNoScratch;
        *count = 0;
        return;
    }
    long found = 0;
    const int p = c.order - 1;
    int span = 0;
    for (int k = p; k < c.n; ++k) {
        const double a = c.knots[k], b = c.knots[k + 1];
        if (!(a < b))
            continue;
        double local[2 * kMaxOrder];
        int m = 0;
        if (power) {
            m = PowerRoots(pc, span, d, local);
            for (int i = 0; i < m; ++i)
                local[i] = a + local[i] * (b - a);
        } else {
            m = SampledRoots(c, d, a, b, local, 2 * kMaxOrder);
        }
        ++span;
        double us[2 * kMaxOrder], pts[2 * kMaxOrder][3];
        for (int i = 0; i < m; ++i) {
            us[i] = Polish(c, d, local[i], a, b);
            evalDerivs(c, us[i], 0, pts[i]);
        }
        if (m > c.order) {
            // Keep the span's lowest and highest only: the others cannot be the extremes.
            int lo = 0, hi = 0;
            for (int i = 1; i < m; ++i) {
                if (Height(pts[i], d) < Height(pts[lo], d))
                    lo = i;
                if (Height(pts[i], d) > Height(pts[hi], d))
                    hi = i;
            }
            const int keep[2] = {lo, hi};
            const int kept = lo == hi ? 1 : 2;
            double ku[2], kp[2][3];
            for (int i = 0; i < kept; ++i) {
                ku[i] = us[keep[i]];
                std::copy(pts[keep[i]], pts[keep[i]] + 3, kp[i]);
            }
            m = kept;
            for (int i = 0; i < m; ++i) {
                us[i] = ku[i];
                std::copy(kp[i], kp[i] + 3, pts[i]);
            }
        }
        for (int i = 0; i < m; ++i) {
            params[found] = us[i];
            std::copy(pts[i], pts[i] + 3, points + 3 * found);
            ++found;
        }
    }
    *count = found;
    *rc = BSSUCC;
}
