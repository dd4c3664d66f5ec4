// Shared by the arc, ellipse and conversion families: the angle of a point on an ellipse, the
// re-expressions of an arc that keep its points (half turn, exchanged axes), and the test that a
// transform maps ellipses onto ellipses of the transformed axes.
#pragma once

#include "model_support.h"

namespace spacekit {

// The angle of p on the ellipse in [0, 2pi); false for a degenerate axis.
template <typename E>
inline bool EllipseAngle(const E& e, const tagGPosition& p, double& t)
{
    const tagGVector A = e.majorAxis;
    const tagGVector B = MinorAxis(e);
    const double a2 = Dot(A, A);
    const double b2 = Dot(B, B);
    if (std::sqrt(a2) < kEpsilon || std::sqrt(b2) < kEpsilon)
        return false;
    const tagGVector d = Diff(p, e.center);
    double angle = std::atan2(Dot(d, B) / b2, Dot(d, A) / a2);
    if (angle < 0.0)
        angle += kTwoPi;
    if (angle >= kTwoPi)
        angle = 0.0;
    t = angle;
    return true;
}

// An angle brought into [0, 2pi) by whole turns.
inline double WrapAngle(double t)
{
    if (!std::isfinite(t))
        return t;
    double r = std::fmod(t, kTwoPi);
    if (r < 0.0)
        r += kTwoPi;
    if (r >= kTwoPi)
        r = 0.0;
    return r;
}

// The same arc with the major axis reversed: every angle moves by pi.  Both angles come back in
// [0, 2pi], an end at the seam written as 2pi.
inline void HalfTurn(GArc& a, double zeroLimit)
{
    a.majorAxis = Neg(a.majorAxis);
    a.startAngle = WrapAngle(a.startAngle - kPi);
    a.endAngle = WrapAngle(a.endAngle - kPi);
    if (std::fabs(a.endAngle) < zeroLimit)
        a.endAngle = kTwoPi;
}

// The same ellipse described from its minor axis: the former minor semi-axis becomes the major
// axis and the ratio its reciprocal.
template <typename E>
inline void ExchangeAxes(E& e)
{
    const tagGVector b = MinorAxis(e);
    e.majorAxis = b;
    e.minorMajorRatio = 1.0 / e.minorMajorRatio;
}

// Rows of a similarity matrix are orthogonal and of one length: such a matrix maps the ellipse
// of axes A, B onto the ellipse of axes A*M, B*M.  Anything else (shear, uneven scaling) would
// make the transformed axes skew.
inline bool IsConformal(const tagGMatrix& m)
{
    double g[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            g[i][j] = m.m[i][0] * m.m[j][0] + m.m[i][1] * m.m[j][1] + m.m[i][2] * m.m[j][2];
    const double k2 = (g[0][0] + g[1][1] + g[2][2]) / 3.0;
    if (!(k2 > 0.0))
        return false;
    // Relative to the squared scale, well above rounding of any matrix built from angles.
    const double tol = 1e-9 * k2;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(g[i][j] - (i == j ? k2 : 0.0)) > tol)
                return false;
    return true;
}

// The ellipse fields moved by T (ellipses.cpp): 5 for a singular or non-conformal matrix, 13
// for a vanishing normal; out is written only on success.
bool TransformEllipseFields(const GEllipse& in, const tagGTransf& T, GEllipse& out, Status& st);

}  // namespace spacekit
