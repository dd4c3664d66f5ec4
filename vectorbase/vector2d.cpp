// Planar vectors and unit vectors: builders, predicates, arithmetic and the signed angle.
#include "planar_detail.h"

#include <cmath>

using vectorbase_detail::kInfinity;
using vectorbase_detail::PlanarClose;

namespace {
// The tiny-divisor rule: the sign of the divisor plays no part, and a NaN divisor takes
// the sentinel branch as well.
double DivideComponent(double c, double s)
{
    if (std::fabs(s) >= DBL_EPSILON)
        return c / s;
    // A zero or NaN component fails c > 0 and takes the negative sentinel, so 0 / 0 gives -1e30.
    return c > 0 ? kInfinity : -kInfinity;
}
}  // namespace

tagGVector2d BuildVector2d(double x, double y)
{
    tagGVector2d v;
    v.x = x;
    v.y = y;
    return v;
}

tagGVector2d BuildVector2d(const tagGPosition2d& a, const tagGPosition2d& b)
{
    return BuildVector2d(b.x - a.x, b.y - a.y);
}

tagGVector2d GetPerpVector2d(const tagGUnitVector2d& u)
{
    return BuildVector2d(-u.y, u.x);
}

double tagGVector2d::operator[](unsigned int i) const
{
    return i == 0 ? x : y;
}
double& tagGVector2d::operator[](unsigned int i)
{
    return i == 0 ? x : y;
}

int tagGVector2d::IsNull() const
{
    // With both components at 0.9 tol the squares add up to 1.62 tol^2, so the vector is not null
    // although each component is below the tolerance.
    return IsEqual(BuildVector2d(0, 0));
}

int tagGVector2d::IsColinear(const tagGVector2d& w) const
{
    const tagGUnitVector2d a = BuildUnitVector2d(x, y);
    const tagGUnitVector2d b = BuildUnitVector2d(w.x, w.y);
    // The cross product of two unit vectors is the sine of their angle; taking its magnitude lets
    // opposite directions count as colinear.
    return GetDistanceTolerance() * 0.5 > std::fabs(a.x * b.y - a.y * b.x) ? 1 : 0;
}

int tagGVector2d::IsOrthogonal(const tagGVector2d& w) const
{
    const tagGUnitVector2d a = BuildUnitVector2d(x, y);
    const tagGUnitVector2d b = BuildUnitVector2d(w.x, w.y);
    // Here the dot product is the cosine. A zero vector is normalised to (1, 0), so it tests
    // orthogonal to (0, 5) but not to (5, 0).
    return GetDistanceTolerance() * 0.5 > std::fabs(a.x * b.x + a.y * b.y) ? 1 : 0;
}

int tagGVector2d::IsEqual(const tagGVector2d& w) const
{
    return PlanarClose(w.x - x, w.y - y, GetDistanceTolerance()) ? 1 : 0;
}

tagGVector2d& tagGVector2d::operator+=(const tagGVector2d& w)
{
    x += w.x;
    y += w.y;
    return *this;
}

tagGVector2d& tagGVector2d::operator-=(const tagGVector2d& w)
{
    x -= w.x;
    y -= w.y;
    return *this;
}

double operator%(const tagGVector2d& a, const tagGVector2d& b)
{
    return a.x * b.x + a.y * b.y;
}
double operator*(const tagGVector2d& a, const tagGVector2d& b)
{
    return a.x * b.y - a.y * b.x;
}

// s is passed by value, so v *= v.x scales y by the old x.
tagGVector2d& tagGVector2d::operator*=(double s)
{
    x *= s;
    y *= s;
    return *this;
}

tagGVector2d operator/(const tagGVector2d& v, double s)
{
    return BuildVector2d(DivideComponent(v.x, s), DivideComponent(v.y, s));
}

tagGVector2d& tagGVector2d::operator/=(double s)
{
    *this = *this / s;
    return *this;
}

double tagGVector2d::GetLength() const
{
    return std::sqrt(x * x + y * y);
}

double GiveAngle(const tagGVector2d& a, const tagGVector2d& b)
{
    // This test uses the distance tolerance, much coarser than the builder's DBL_EPSILON: at the
    // initial 1e-6, (1e-7, 0) gives angle 0 although it could be normalised.
    if (a.IsNull() || b.IsNull())
        return 0.0;
    const tagGUnitVector2d ua = BuildUnitVector2d(a.x, a.y);
    const tagGUnitVector2d ub = BuildUnitVector2d(b.x, b.y);
    // With unit operands c and s are the cosine and sine of the turn from a to b; atan2 needs both
    // signs to find the quadrant.
    const double c = ua.x * ub.x + ua.y * ub.y;
    const double s = ua.x * ub.y - ua.y * ub.x;
    if (std::fabs(c) >= GetRelativeTolerance())
        return std::atan2(s, c);
    const double quarter = 1.5707963267948966;
    // With c this close to 0, s is close to 1 or -1, so its sign settles the direction: from (1,
    // 0) to (0, -1) s is -1 and the result -pi/2.
    return s < 0 ? -quarter : quarter;
}

tagGUnitVector2d BuildUnitVector2d(double x, double y)
{
    tagGUnitVector2d u;
    // The fallback is stored first, so both early returns below hand back (1, 0).
    u.x = 1.0;
    u.y = 0.0;
    double length = std::sqrt(x * x + y * y);
    if (!(length >= DBL_EPSILON))
        return u;
    if (std::isinf(length)) {
        // Components beyond 1e154 overflow the sum of squares, and dividing by infinity
        // would give the zero vector: scale by the larger component first, as in space.
        const double big = std::fmax(std::fabs(x), std::fabs(y));
        if (std::isinf(big))
            return u;
        x /= big;
        y /= big;
        // The larger component is now 1 in magnitude: (3e200, -4e200) becomes (0.75, -1), length
        // 1.25, and the result is (0.6, -0.8).
        length = std::sqrt(x * x + y * y);
    }
    u.x = x / length;
    u.y = y / length;
    return u;
}

// Coincident positions give a zero difference and so (1, 0).
tagGUnitVector2d BuildUnitVector2d(const tagGPosition2d& a, const tagGPosition2d& b)
{
    return BuildUnitVector2d(b.x - a.x, b.y - a.y);
}

tagGUnitVector2d::operator tagGVector2d() const
{
    return BuildVector2d(x, y);
}

double tagGUnitVector2d::operator[](unsigned int i) const
{
    return i == 0 ? x : y;
}
double& tagGUnitVector2d::operator[](unsigned int i)
{
    return i == 0 ? x : y;
}

tagGUnitVector2d& tagGUnitVector2d::operator+=(const tagGVector2d& w)
{
    *this = BuildUnitVector2d(x + w.x, y + w.y);
    return *this;
}

// Subtracting the stored direction from itself leaves no length, so (0, 1) -= (0, 1) gives (1, 0)
// rather than a zero vector.
tagGUnitVector2d& tagGUnitVector2d::operator-=(const tagGVector2d& w)
{
    *this = BuildUnitVector2d(x - w.x, y - w.y);
    return *this;
}
