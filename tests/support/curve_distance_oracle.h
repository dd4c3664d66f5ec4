// An independent distance from a point to a planar curve, for checking offsets and fillets by
// meaning on curves whose parameter speed varies wildly (wide weights): the curve is cut into a
// polyline fine in position and in turning, and the foot near the nearest vertex is found by a
// golden-section search over the neighbouring stretch.  It trusts only the curve's evaluation.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "splinecore.h"

namespace testsupport {

class CurveDistanceOracle {
public:
    // at(t, p, d): the point p[2] and first derivative d[2] at t in [a, b].
    using Eval = std::function<void(double t, double* p, double* d)>;

    CurveDistanceOracle(Eval at, double a, double b, double chord = 2e-3) : at_(std::move(at)), chord_(chord)
    {
        for (int i = 0; i < 64; ++i)
            refine(a + (b - a) * i / 64, a + (b - a) * (i + 1) / 64, 0);
        push(b);
    }

    double distance(double x, double y) const
    {
        std::size_t best = 0;
        for (std::size_t i = 1; i < px_.size(); ++i)
            if (sq(i, x, y) < sq(best, x, y))
                best = i;
        double lo = t_[best == 0 ? 0 : best - 1], hi = t_[std::min(best + 1, t_.size() - 1)];
        const double g = 0.5 * (std::sqrt(5.0) - 1.0);
        double c = hi - g * (hi - lo), d = lo + g * (hi - lo), fc = at(c, x, y), fd = at(d, x, y);
        for (int it = 0; it < 80 && hi - lo > 1e-16 * (1.0 + std::fabs(hi)); ++it) {
            if (fc < fd) {
                hi = d;
                d = c;
                fd = fc;
                c = hi - g * (hi - lo);
                fc = at(c, x, y);
            } else {
                lo = c;
                c = d;
                fc = fd;
                d = lo + g * (hi - lo);
                fd = at(d, x, y);
            }
        }
        return std::sqrt(std::min({fc, fd, sq(best, x, y)}));
    }

private:
    double at(double t, double x, double y) const
    {
        double p[2], d[2];
        at_(t, p, d);
        return (p[0] - x) * (p[0] - x) + (p[1] - y) * (p[1] - y);
    }
    double sq(std::size_t i, double x, double y) const
    {
        return (px_[i] - x) * (px_[i] - x) + (py_[i] - y) * (py_[i] - y);
    }
    void push(double t)
    {
        double p[2], d[2];
        at_(t, p, d);
        t_.push_back(t);
        px_.push_back(p[0]);
        py_.push_back(p[1]);
    }
    void refine(double a, double b, int depth)
    {
        double pa[2], da[2], pb[2], db[2];
        at_(a, pa, da);
        at_(b, pb, db);
        const double la = std::hypot(da[0], da[1]), lb = std::hypot(db[0], db[1]);
        const double cosTurn = la > 0 && lb > 0 ? (da[0] * db[0] + da[1] * db[1]) / (la * lb) : 1.0;
        if (depth < 48 && (std::hypot(pb[0] - pa[0], pb[1] - pa[1]) > chord_ || cosTurn < std::cos(0.02))) {
            refine(a, 0.5 * (a + b), depth + 1);
            refine(0.5 * (a + b), b, depth + 1);
            return;
        }
        push(a);
    }

    Eval at_;
    double chord_;
    std::vector<double> t_, px_, py_;
};

// The oracle of a spline-library curve (the record must outlive it).
inline CurveDistanceOracle OracleOf(const ZDLbsp_curve* c)
{
    return CurveDistanceOracle(
        [c](double t, double* p, double* d) {
            double v[6];
            long rc = 0;
            BSCurveEvalDerivs(c, t, 1, v, &rc);
            p[0] = v[0];
            p[1] = v[1];
            d[0] = v[3];
            d[1] = v[4];
        },
        c->knots[c->order - 1], c->knots[c->numPoles]);
}

}  // namespace testsupport
