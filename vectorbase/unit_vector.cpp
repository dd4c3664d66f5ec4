// Unit vectors: the normalising builders, predicates, renormalising compound arithmetic and
// the planar conversions.
#include "spatial_detail.h"

#include <algorithm>

using vectorbase_detail::WithinDistance;

namespace {
// Fills the fields without normalising, so callers must pass components whose length is already 1.
tagGUnitVector Raw(double x, double y, double z)
{
    tagGUnitVector u;
    u.x = x;
    u.y = y;
    u.z = z;
    return u;
}
}  // namespace

tagGUnitVector BuildUnitVector(double x, double y, double z)
{
    double L = std::sqrt(x * x + y * y + z * z);
    // The comparison is negated so that a NaN length, which fails every ordered comparison, also
    // gives (1, 0, 0).
    if (!(L >= DBL_EPSILON))
        return Raw(1.0, 0.0, 0.0);
    if (std::isinf(L)) {
        // Components beyond 1e154 overflow the sum of squares; dividing by infinity would give
        // the zero vector, so scale by the largest component first.
        const double big = std::max(std::fabs(x), std::max(std::fabs(y), std::fabs(z)));
        // Infinity divided by infinity would put NaN in the result, so an infinite component takes
        // the fallback.
        if (std::isinf(big))
            return Raw(1.0, 0.0, 0.0);
        x /= big;
        y /= big;
        z /= big;
        // The largest component is now 1 in magnitude, so this sum cannot overflow: (3e200, 4e200,
        // 0) becomes (0.75, 1, 0), L is 1.25 and the result (0.6, 0.8, 0).
        L = std::sqrt(x * x + y * y + z * z);
    }
    return Raw(x / L, y / L, z / L);
}

tagGUnitVector BuildUnitVector(const tagGPosition& a, const tagGPosition& b)
{
    return BuildUnitVector(b.x - a.x, b.y - a.y, b.z - a.z);
}

tagGUnitVector::operator tagGVector() const
{
    return BuildVector(x, y, z);
}

double tagGUnitVector::operator[](unsigned int i) const
{
    return i == 0 ? x : (i == 1 ? y : z);
}

double& tagGUnitVector::operator[](unsigned int i)
{
    return i == 0 ? x : (i == 1 ? y : z);
}

int tagGUnitVector::IsNull() const
{
    const double tol = GetDistanceTolerance();
    return (std::fabs(x) < tol && std::fabs(y) < tol && std::fabs(z) < tol) ? 1 : 0;
}

int tagGUnitVector::IsColinear(const tagGVector& w) const
{
    const tagGVector b = BuildUnitVector(w.x, w.y, w.z);
    // For unit operands the cross product's length is the sine of the angle, so opposite
    // directions pass too.
    return GetDistanceTolerance() * 0.5 > (BuildVector(x, y, z) * b).GetLength() ? 1 : 0;
}

int tagGUnitVector::IsOrthogonal(const tagGVector& w) const
{
    const tagGVector b = BuildUnitVector(w.x, w.y, w.z);
    return GetDistanceTolerance() * 0.5 > std::fabs(BuildVector(x, y, z) % b) ? 1 : 0;
}

int tagGUnitVector::IsEqual(const tagGVector& w) const
{
    // w is compared as passed, so (2, 0, 0) does not equal (1, 0, 0).
    return WithinDistance(w.x - x, w.y - y, w.z - z) ? 1 : 0;
}

// A w that cancels the stored direction gives the fallback: (0, 1, 0) += (0, -1, 0) is (1, 0, 0).
tagGUnitVector& tagGUnitVector::operator+=(const tagGVector& w)
{
    *this = BuildUnitVector(x + w.x, y + w.y, z + w.z);
    return *this;
}

tagGUnitVector& tagGUnitVector::operator-=(const tagGVector& w)
{
    *this = BuildUnitVector(x - w.x, y - w.y, z - w.z);
    return *this;
}

tagGUnitVector2d tagGUnitVector::Convert2d() const
{
    return BuildUnitVector2d(x, y);
}

void tagGUnitVector::Convert3d(const tagGUnitVector2d& w)
{
    x = w.x;
    y = w.y;
    z = 0.0;
}
