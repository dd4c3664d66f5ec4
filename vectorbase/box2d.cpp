// Planar boxes: builders, corners, union and intersection, containment with its margin,
// scaling, and the products with planar matrices and transforms.
#include "planar_detail.h"

#include <cmath>

using vectorbase_detail::kInfinity;

namespace {
// The bounding box grows by the rule of the spatial box: a coordinate below low becomes
// low, otherwise one above high becomes high.
void Stretch(tagGBox2d& box, const tagGPosition2d& p)
{
    // The else branches rely on low being at or below high on entry. Both callers ensure this by
    // starting from a box made of a single point.
    if (p.x < box.low.x)
        box.low.x = p.x;
    else if (p.x > box.high.x)
        box.high.x = p.x;
    if (p.y < box.low.y)
        box.low.y = p.y;
    else if (p.y > box.high.y)
        box.high.y = p.y;
}

// The first corner seeds the box, so the result is ordered whatever order the corners arrive in,
// which matters after a turn has moved them about.
tagGBox2d BoxOfCorners(const tagGPosition2d corners[4])
{
    tagGBox2d box = BuildBox2d(corners[0], corners[0]);
    for (int i = 1; i < 4; ++i)
        Stretch(box, corners[i]);
    return box;
}

tagGBox2d InfiniteBox()
{
    return BuildBox2d(-kInfinity, -kInfinity, kInfinity, kInfinity);
}
}  // namespace

tagGBox2d BuildBox2d(double x, double y)
{
    return BuildBox2d(x, y, x, y);
}

tagGBox2d BuildBox2d(const tagGPosition2d& p, int)
{
    return BuildBox2d(p, p);
}

tagGBox2d BuildBox2d(double lx, double ly, double hx, double hy)
{
    return BuildBox2d(BuildPosition2d(lx, ly), BuildPosition2d(hx, hy));
}

// Both corners are kept as passed, without sorting, so a caller with swapped corners gets an
// inverted box.
tagGBox2d BuildBox2d(const tagGPosition2d& low, const tagGPosition2d& high)
{
    tagGBox2d box;
    box.low = low;
    box.high = high;
    return box;
}

tagGBox2d BuildBox2d(unsigned long n, tagGPosition2d* points)
{
    // An empty set has no first point to start from; the null box stands for it rather
    // than whatever lies before or after the caller's array.
    if (n == 0 || points == nullptr)
        return BuildBox2d(0.0, 0.0);
    tagGBox2d box = BuildBox2d(points[0], points[0]);
    for (unsigned long i = 1; i < n; ++i)
        Stretch(box, points[i]);
    return box;
}

// Needs room for four positions, written in order round the rectangle from low, so neighbouring
// entries share an edge.
void tagGBox2d::GiveCorners(tagGPosition2d* corners) const
{
    // Nothing to write into: nothing is written (the spatial box does the same).
    if (corners == nullptr)
        return;
    corners[0] = low;
    corners[1] = BuildPosition2d(high.x, low.y);
    corners[2] = high;
    corners[3] = BuildPosition2d(low.x, high.y);
}

// Only index 0 selects low; every other value selects high.
const tagGPosition2d& tagGBox2d::operator[](unsigned int i) const
{
    return i == 0 ? low : high;
}
tagGPosition2d& tagGBox2d::operator[](unsigned int i)
{
    return i == 0 ? low : high;
}

// A box holding only the origin is indistinguishable from the null box that a failed intersection
// or an empty point set returns.
int tagGBox2d::IsNull() const
{
    return IsEqual(BuildBox2d(0.0, 0.0));
}

int tagGBox2d::IsEqual(const tagGBox2d& b) const
{
    return low.IsEqual(b.low) && high.IsEqual(b.high) ? 1 : 0;
}

tagGBox2d operator|(const tagGBox2d& a, const tagGBox2d& b)
{
    // std::fmin and std::fmax return the other operand when one is NaN, so a NaN coordinate in one
    // box does not spread to the union.
    return BuildBox2d(std::fmin(a.low.x, b.low.x), std::fmin(a.low.y, b.low.y), std::fmax(a.high.x, b.high.x),
                      std::fmax(a.high.y, b.high.y));
}

tagGBox2d& tagGBox2d::operator|=(const tagGBox2d& b)
{
    *this = *this | b;
    return *this;
}

tagGBox2d operator&(const tagGBox2d& a, const tagGBox2d& b)
{
    const double tol = GetDistanceTolerance();
    const tagGBox2d r = BuildBox2d(std::fmax(a.low.x, b.low.x), std::fmax(a.low.y, b.low.y),
                                   std::fmin(a.high.x, b.high.x), std::fmin(a.high.y, b.high.y));
    // Both axes must overlap, or miss by less than the tolerance. With a tolerance of 0.001, [0,
    // 1] and [1.0005, 2] pass and leave high below low by 0.0005, so callers must accept a
    // slightly inverted box.
    if (r.high.x + tol > r.low.x && r.high.y + tol > r.low.y)
        return r;
    return BuildBox2d(0.0, 0.0);
}

tagGBox2d& tagGBox2d::operator&=(const tagGBox2d& b)
{
    *this = *this & b;
    return *this;
}

int tagGBox2d::operator>>(const tagGPosition2d& p) const
{
    // The factor is 1 / sqrt(2): stepping m outwards on both axes from a corner covers exactly one
    // distance tolerance. The comparisons are strict, so a point right at the margin is outside.
    const double m = GetDistanceTolerance() * 0.7071067811865475;
    return low.x - m < p.x && p.x < high.x + m && low.y - m < p.y && p.y < high.y + m ? 1 : 0;
}

int tagGBox2d::operator>>(const tagGBox2d& b) const
{
    // For an ordered b the two extreme corners decide, as its remaining points lie between them on
    // both axes.
    return (*this >> b.low) && (*this >> b.high) ? 1 : 0;
}

int operator<<(const tagGPosition2d& p, const tagGBox2d& b)
{
    return b >> p;
}

int tagGBox2d::operator<<(const tagGBox2d& b) const
{
    return b >> *this;
}

tagGBox2d& tagGBox2d::operator+=(const tagGVector2d& v)
{
    low += v;
    high += v;
    return *this;
}

tagGBox2d& tagGBox2d::operator-=(const tagGVector2d& v)
{
    low -= v;
    high -= v;
    return *this;
}

tagGBox2d operator*(const tagGBox2d& b, double s)
{
    if (s > 0)
        return BuildBox2d(b.low.x * s, b.low.y * s, b.high.x * s, b.high.y * s);
    // A negative factor reverses the order on each axis, so the corners change places: [1, 3]
    // times -2 is [-6, -2]. Zero also comes here and yields the origin.
    return BuildBox2d(b.high.x * s, b.high.y * s, b.low.x * s, b.low.y * s);
}

tagGBox2d operator*(double s, const tagGBox2d& b)
{
    return b * s;
}

tagGBox2d& tagGBox2d::operator*=(double s)
{
    *this = *this * s;
    return *this;
}

tagGBox2d operator/(const tagGBox2d& b, double s)
{
    // Written as a negated comparison so that a NaN divisor also ends up here, along with those
    // too close to zero.
    if (!(std::fabs(s) >= DBL_EPSILON))
        return InfiniteBox();
    if (s > 0)
        return BuildBox2d(b.low.x / s, b.low.y / s, b.high.x / s, b.high.y / s);
    // Dividing by a negative number reverses the order too, hence the swapped corners.
    return BuildBox2d(b.high.x / s, b.high.y / s, b.low.x / s, b.low.y / s);
}

tagGBox2d& tagGBox2d::operator/=(double s)
{
    *this = *this / s;
    return *this;
}

tagGBox2d operator*(const tagGBox2d& b, const tagGMatrix2d& M)
{
    // An identity matrix returns b untouched, including an inverted b, which the corner route
    // would put in order.
    if (M.IsIdentity())
        return b;
    tagGPosition2d corners[4];
    b.GiveCorners(corners);
    for (tagGPosition2d& c : corners)
        c = c * M;
    // The result encloses the turned rectangle rather than following it. A square from -1 to 1
    // turned by 45 degrees reaches about 1.414 on each axis, and turning that box back gives 2,
    // not 1.
    return BoxOfCorners(corners);
}

tagGBox2d operator*(const tagGMatrix2d& M, const tagGBox2d& b)
{
    if (M.IsIdentity())
        return b;
    tagGPosition2d corners[4];
    b.GiveCorners(corners);
    for (tagGPosition2d& c : corners)
        c = M * c;
    return BoxOfCorners(corners);
}

tagGBox2d& tagGBox2d::operator*=(const tagGMatrix2d& M)
{
    *this = *this * M;
    return *this;
}

tagGBox2d operator*(const tagGBox2d& b, const tagGTransf2d& T)
{
    // The translation must come last, or it would be scaled as well. With an identity matrix,
    // scaling 2 and a shift of 5, [1, 3] becomes [2, 6] and then [7, 11].
    tagGBox2d r = (b * T.matrix) * T.scaling;
    r += T.translation;
    return r;
}

tagGBox2d& tagGBox2d::operator*=(const tagGTransf2d& T)
{
    *this = *this * T;
    return *this;
}
