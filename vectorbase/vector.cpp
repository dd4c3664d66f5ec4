// Vectors: builders, the perpendicular, predicates, compound arithmetic, dot and cross
// products, the tiny-divisor rule and the unsigned angle.
#include "numeric/constants.h"
#include "spatial_detail.h"

#include <algorithm>
#include <utility>

using vectorbase_detail::kInfinity;
using vectorbase_detail::WithinDistance;

tagGVector BuildVector(double x, double y, double z)
{
    tagGVector v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

tagGVector BuildVector(const tagGPosition& a, const tagGPosition& b)
{
    return BuildVector(b.x - a.x, b.y - a.y, b.z - a.z);
}

tagGVector GetPerpVector(const tagGUnitVector& u)
{
    // F indexes the largest component, m the smallest and o the middle one; the result is
    // zero along m and turns the (o, F) pair a quarter turn.
    unsigned int m = 0;
    unsigned int o = 1;
    if (std::fabs(u[0]) > std::fabs(u[1]))
        std::swap(m, o);
    unsigned int F = 2;
    if (std::fabs(u[o]) > std::fabs(u[2])) {
        F = o;
        o = 2;
    }
    if (std::fabs(u[m]) > std::fabs(u[o]))
        std::swap(m, o);

    tagGVector r = BuildVector(1.0, 0.0, 0.0);
    if (std::fabs(u[F]) > DBL_EPSILON) {
        const double Y = std::sqrt(u[o] * u[o] + u[F] * u[F]);
        r[m] = 0.0;
        r[o] = u[F] / Y;
        r[F] = -u[o] / Y;
    }
    return r;
}

double tagGVector::operator[](unsigned int i) const
{
    return i == 0 ? x : (i == 1 ? y : z);
}

double& tagGVector::operator[](unsigned int i)
{
    return i == 0 ? x : (i == 1 ? y : z);
}

int tagGVector::IsNull() const
{
    const double tol = GetDistanceTolerance();
    return (std::fabs(x) < tol && std::fabs(y) < tol && std::fabs(z) < tol) ? 1 : 0;
}

int tagGVector::IsColinear(const tagGVector& w) const
{
    const tagGVector a = BuildUnitVector(x, y, z);
    const tagGVector b = BuildUnitVector(w.x, w.y, w.z);
    return GetDistanceTolerance() * 0.5 > (a * b).GetLength() ? 1 : 0;
}

int tagGVector::IsOrthogonal(const tagGVector& w) const
{
    const tagGVector a = BuildUnitVector(x, y, z);
    const tagGVector b = BuildUnitVector(w.x, w.y, w.z);
    return GetDistanceTolerance() * 0.5 > std::fabs(a % b) ? 1 : 0;
}

int tagGVector::IsEqual(const tagGVector& w) const
{
    return WithinDistance(w.x - x, w.y - y, w.z - z) ? 1 : 0;
}

tagGVector& tagGVector::operator+=(const tagGVector& w)
{
    x += w.x;
    y += w.y;
    z += w.z;
    return *this;
}

tagGVector& tagGVector::operator-=(const tagGVector& w)
{
    x -= w.x;
    y -= w.y;
    z -= w.z;
    return *this;
}

tagGVector& tagGVector::operator*=(double s)
{
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

namespace {
// Zero and negative components both go to -1e30; the sign of the divisor plays no part.
double TinyQuotient(double c)
{
    return c > 0.0 ? kInfinity : -kInfinity;
}
}  // namespace

tagGVector& tagGVector::operator/=(double s)
{
    if (std::fabs(s) >= DBL_EPSILON) {
        x /= s;
        y /= s;
        z /= s;
    } else {
        x = TinyQuotient(x);
        y = TinyQuotient(y);
        z = TinyQuotient(z);
    }
    return *this;
}

tagGVector operator/(const tagGVector& v, double s)
{
    tagGVector r = v;
    r /= s;
    return r;
}

double tagGVector::GetLength() const
{
    return std::sqrt(x * x + y * y + z * z);
}

tagGVector2d tagGVector::Convert2d() const
{
    tagGVector2d w;
    w.x = x;
    w.y = y;
    return w;
}

void tagGVector::Convert3d(const tagGVector2d& w)
{
    x = w.x;
    y = w.y;
    z = 0.0;
}

double operator%(const tagGVector& a, const tagGVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

tagGVector operator*(const tagGVector& a, const tagGVector& b)
{
    return BuildVector(a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - a.y * b.x);
}

double GiveAngle(const tagGVector& a, const tagGVector& b)
{
    if (a.IsNull() || b.IsNull())
        return 0.0;
    const tagGVector ua = BuildUnitVector(a.x, a.y, a.z);
    const tagGVector ub = BuildUnitVector(b.x, b.y, b.z);
    const double k = (ua % ub) / (ua.GetLength() * ub.GetLength());
    const double tol = GetRelativeTolerance();
    if (std::fabs(k + 1.0) < tol)
        return numeric::kPi;
    if (std::fabs(k - 1.0) < tol)
        return 0.0;
    // With a relative tolerance of 0 (which the setter accepts) rounding can push k an ulp
    // past +-1, where acos has no value; the angle is then 0 or pi, never NaN.
    return std::acos(std::min(1.0, std::max(-1.0, k)));
}
