// Conic builders and checks shared by the conic and merge tests.
#pragma once

#include "numeric/constants.h"
#include "splinecore.h"

#include <cmath>

namespace conictest {

constexpr double kPi = numeric::kPi;

// A library record freed on destruction.
class Owned {
public:
    Owned(long order, long numPoles, long rational)
    {
        long rc = 0;
        BSAllocCurve(order, numPoles, rational, 0, &c_, &rc);
    }
    explicit Owned(ZDLbsp_curve* c) : c_(c) {}
    ~Owned()
    {
        long rc = 0;
        BSfreecv(&rc, c_);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ZDLbsp_curve* get() const { return c_; }
    ZDLbsp_curve* operator->() const { return c_; }

private:
    ZDLbsp_curve* c_ = nullptr;
};

struct Frame {
    double c[3], a[3], b[3];  // centre and the two conjugate semi-axes
};

inline void PointAt(const Frame& f, double t, double p[3])
{
    for (int d = 0; d < 3; ++d)
        p[d] = f.c[d] + f.a[d] * std::cos(t) + f.b[d] * std::sin(t);
}

// Distance of p from the ellipse of a frame with perpendicular semi-axes.
inline double OffEllipse(const Frame& f, const double p[3])
{
    double la = std::sqrt(f.a[0] * f.a[0] + f.a[1] * f.a[1] + f.a[2] * f.a[2]);
    double lb = std::sqrt(f.b[0] * f.b[0] + f.b[1] * f.b[1] + f.b[2] * f.b[2]);
    double x = 0, y = 0, z2 = 0, d[3];
    for (int k = 0; k < 3; ++k)
        d[k] = p[k] - f.c[k];
    for (int k = 0; k < 3; ++k) {
        x += d[k] * f.a[k] / la;
        y += d[k] * f.b[k] / lb;
    }
    double t = std::atan2(y / lb, x / la);
    double q[3];
    PointAt(f, t, q);
    for (int k = 0; k < 3; ++k)
        z2 += (p[k] - q[k]) * (p[k] - q[k]);
    // One Newton-free refinement is enough at the tolerances the tests use: the parametric
    // foot overestimates the distance, never underestimates it.
    return std::sqrt(z2);
}

inline void Eval(const ZDLbsp_curve* c, double u, double out[6], long derivs = 1)
{
    long rc = 0;
    BSCurveEvalDerivs(c, u, derivs, out, &rc);
}

}  // namespace conictest
