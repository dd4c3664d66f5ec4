// Planar positions: builder, coordinates, equality and the moves by a vector.
#include "planar_detail.h"

#include <cmath>

using vectorbase_detail::PlanarClose;

// Creates planar positions, compares them and moves them by vectors. Equality and the null test
// share PlanarClose, so both use the distance tolerance with strict bounds. The free operators
// return new positions, and += and -= work in place.
tagGPosition2d BuildPosition2d(double x, double y)
{
    tagGPosition2d p;
    p.x = x;
    p.y = y;
    return p;
}

double tagGPosition2d::operator[](unsigned int i) const
{
    // Every index other than 0 means y.
    return i == 0 ? x : y;
}
double& tagGPosition2d::operator[](unsigned int i)
{
    return i == 0 ? x : y;
}

int tagGPosition2d::IsNull() const
{
    // Both coordinates must match the sentinel; (0, 0) is an ordinary position.
    return IsEqual(BuildPosition2d(vectorbase_detail::kInfinity, vectorbase_detail::kInfinity));
}

int tagGPosition2d::IsEqual(const tagGPosition2d& q) const
{
    // A gap of exactly the tolerance already counts as different, and so does a NaN coordinate.
    // Equality does not chain: a may equal b and b equal c while a and c differ.
    return PlanarClose(q.x - x, q.y - y, GetDistanceTolerance()) ? 1 : 0;
}

tagGPosition2d Interpolate(double t, const tagGPosition2d& a, const tagGPosition2d& b)
{
    // Values of t outside 0 to 1 extrapolate along the line: from 0 to 10, t = -0.5 gives -5.
    return BuildPosition2d(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
}

tagGPosition2d operator+(const tagGPosition2d& p, const tagGVector2d& v)
{
    return BuildPosition2d(p.x + v.x, p.y + v.y);
}
tagGPosition2d operator+(const tagGVector2d& v, const tagGPosition2d& p)
{
    return BuildPosition2d(p.x + v.x, p.y + v.y);
}
tagGPosition2d operator-(const tagGPosition2d& p, const tagGVector2d& v)
{
    return BuildPosition2d(p.x - v.x, p.y - v.y);
}

tagGPosition2d& tagGPosition2d::operator+=(const tagGVector2d& v)
{
    x += v.x;
    y += v.y;
    return *this;
}

tagGPosition2d& tagGPosition2d::operator-=(const tagGVector2d& v)
{
    x -= v.x;
    y -= v.y;
    return *this;
}

double operator%(const tagGPosition2d& p, const tagGVector2d& v)
{
    // The position counts as a vector from the origin, so the result depends on where the origin
    // lies.
    return p.x * v.x + p.y * v.y;
}
double operator%(const tagGVector2d& v, const tagGPosition2d& p)
{
    return p.x * v.x + p.y * v.y;
}

double GDistance(const tagGPosition2d& a, const tagGPosition2d& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}
