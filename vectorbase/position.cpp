// Positions: builder, coordinate access, the distance test and the free operators with vectors.
// Products with matrices, transforms and 4x4 matrices live with those types.
#include "spatial_detail.h"

using vectorbase_detail::WithinDistance;

// Creates spatial positions, compares them, and moves or combines them with vectors. Equality uses
// a distance tolerance, and the null test reuses it against a far sentinel. The free operators
// return new positions, while += and -= change the object in place. With a vector, % is the dot
// product and * the cross product, the position being treated as a vector from the origin.
tagGPosition BuildPosition(double x, double y, double z)
{
    tagGPosition p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

double tagGPosition::operator[](unsigned int i) const
{
    // Any index above 1 means z, so there is no out-of-range result.
    return i == 0 ? x : (i == 1 ? y : z);
}

double& tagGPosition::operator[](unsigned int i)
{
    return i == 0 ? x : (i == 1 ? y : z);
}

int tagGPosition::IsNull() const
{
    // Null means all three coordinates at the 1e30 sentinel; the origin is an ordinary position.
    return IsEqual(BuildPosition(1e30, 1e30, 1e30));
}

int tagGPosition::IsEqual(const tagGPosition& q) const
{
    return WithinDistance(q.x - x, q.y - y, q.z - z) ? 1 : 0;
}

tagGPosition& tagGPosition::operator+=(const tagGVector& v)
{
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

tagGPosition& tagGPosition::operator-=(const tagGVector& v)
{
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
}

tagGPosition2d tagGPosition::Convert2d() const
{
    tagGPosition2d q;
    q.x = x;
    q.y = y;
    return q;
}

void tagGPosition::Convert3d(const tagGPosition2d& q)
{
    x = q.x;
    y = q.y;
    // The height is reset, so going to the plane and back loses the old z.
    z = 0.0;
}

tagGPosition Interpolate(double t, const tagGPosition& a, const tagGPosition& b)
{
    // The factor t is not clamped: from 2 to 6, t = 0.25 gives 3 and t = 1.5 runs past the end to
    // 8.
    return BuildPosition(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
}

tagGPosition operator+(const tagGPosition& p, const tagGVector& v)
{
    return BuildPosition(p.x + v.x, p.y + v.y, p.z + v.z);
}

tagGPosition operator+(const tagGVector& v, const tagGPosition& p)
{
    return BuildPosition(p.x + v.x, p.y + v.y, p.z + v.z);
}

tagGPosition operator-(const tagGPosition& p, const tagGVector& v)
{
    return BuildPosition(p.x - v.x, p.y - v.y, p.z - v.z);
}

double operator%(const tagGPosition& p, const tagGVector& v)
{
    return p.x * v.x + p.y * v.y + p.z * v.z;
}

double operator%(const tagGVector& v, const tagGPosition& p)
{
    return v.x * p.x + v.y * p.y + v.z * p.z;
}

tagGPosition operator*(const tagGPosition& p, const tagGVector& v)
{
    // This is p x v. The overload with the vector first gives v x p, the opposite sign, so the
    // operands can't be exchanged.
    return BuildPosition(p.y * v.z - v.y * p.z, p.z * v.x - v.z * p.x, p.x * v.y - p.y * v.x);
}

tagGPosition operator*(const tagGVector& v, const tagGPosition& p)
{
    return BuildPosition(v.y * p.z - p.y * v.z, v.z * p.x - p.z * v.x, v.x * p.y - v.y * p.x);
}

double GDistance(const tagGPosition& a, const tagGPosition& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double dz = b.z - a.z;
    // A NaN coordinate gives a NaN distance, which fails every ordered comparison; callers that
    // must refuse it negate the test.
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
