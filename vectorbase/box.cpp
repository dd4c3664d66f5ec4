// Axis-aligned boxes: builders, union and intersection, containment with a margin, moves,
// scaling and division, and the boxes of the corners under matrices, transforms and 4x4s.
#include "spatial_detail.h"

#include <algorithm>

using vectorbase_detail::kInfinity;

namespace {
tagGPosition Scaled(const tagGPosition& p, double s)
{
    return BuildPosition(s * p.x, s * p.y, s * p.z);
}

// Precondition: s is not zero. The caller, operator/, handles divisors below DBL_EPSILON in size
// before it gets here.
tagGPosition Divided(const tagGPosition& p, double s)
{
    return BuildPosition(p.x / s, p.y / s, p.z / s);
}

// Grows the box to take in p, axis by axis.
void Take(tagGBox& b, const tagGPosition& p)
{
    for (unsigned int i = 0; i < 3; ++i) {
        if (p[i] < b.low[i])
            b.low[i] = p[i];
        if (p[i] > b.high[i])
            b.high[i] = p[i];
    }
}

// Maps the eight corners and boxes the results, so a turned box comes back as the axis-aligned box
// around it and can grow with repeated turns. Starting from one mapped corner keeps low at or
// below high on each axis, even if b itself was inverted.
template <class Map>
tagGBox BoxOfCorners(const tagGBox& b, Map map)
{
    tagGPosition corners[8];
    b.GiveCorners(corners);
    const tagGPosition first = map(corners[0]);
    tagGBox r = BuildBox(first, first);
    for (const tagGPosition& c : corners)
        Take(r, map(c));
    return r;
}

// A translation keeps the box aligned to the axes, so shifting the two corners is enough and the
// other six need not be visited.
tagGBox Moved(const tagGBox& b, const tagGVector& t)
{
    return BuildBox(b.low + t, b.high + t);
}
}  // namespace

tagGBox BuildBox(double x, double y, double z)
{
    const tagGPosition p = BuildPosition(x, y, z);
    return BuildBox(p, p);
}

tagGBox BuildBox(const tagGPosition& p)
{
    return BuildBox(p, p);
}

tagGBox BuildBox(double lx, double ly, double lz, double hx, double hy, double hz)
{
    return BuildBox(BuildPosition(lx, ly, lz), BuildPosition(hx, hy, hz));
}

// The corners are stored as given, neither sorted nor checked. Keeping low at or below high is up
// to the caller.
tagGBox BuildBox(const tagGPosition& low, const tagGPosition& high)
{
    tagGBox b;
    b.low = low;
    b.high = high;
    return b;
}

tagGBox BuildBox(unsigned long n, tagGPosition* points)
{
    // An empty set or a null array yields the box with both corners at the origin, the same value
    // that IsNull looks for.
    if (n == 0 || points == nullptr)
        return BuildBox(0.0, 0.0, 0.0);
    tagGBox b = BuildBox(points[0], points[0]);
    for (unsigned long k = 1; k < n; ++k) {
        for (unsigned int i = 0; i < 3; ++i) {
            const double c = points[k][i];
            // The else is sound because the box starts with low equal to high and only widens: a
            // coordinate below low cannot also be above high.
            if (c < b.low[i])
                b.low[i] = c;
            else if (c > b.high[i])
                b.high[i] = c;
        }
    }
    return b;
}

// Index 0 is the low corner; any other index gives the high corner, with no range check.
const tagGPosition& tagGBox::operator[](unsigned int i) const
{
    return i == 0 ? low : high;
}

tagGPosition& tagGBox::operator[](unsigned int i)
{
    return i == 0 ? low : high;
}

// A genuine box holding just the origin also counts as null, since no separate flag marks
// emptiness.
int tagGBox::IsNull() const
{
    return IsEqual(BuildBox(0.0, 0.0, 0.0));
}

int tagGBox::IsEqual(const tagGBox& b) const
{
    return (low.IsEqual(b.low) && high.IsEqual(b.high)) ? 1 : 0;
}

tagGBox operator|(const tagGBox& a, const tagGBox& b)
{
    tagGBox r;
    for (unsigned int i = 0; i < 3; ++i) {
        r.low[i] = std::min(a.low[i], b.low[i]);
        r.high[i] = std::max(a.high[i], b.high[i]);
    }
    return r;
}

tagGBox& tagGBox::operator|=(const tagGBox& b)
{
    *this = *this | b;
    return *this;
}

tagGBox operator&(const tagGBox& a, const tagGBox& b)
{
    tagGBox r;
    for (unsigned int i = 0; i < 3; ++i) {
        // The overlap runs from the larger low to the smaller high: [0, 4] and [3, 9] give [3, 4].
        r.low[i] = std::max(a.low[i], b.low[i]);
        r.high[i] = std::min(a.high[i], b.high[i]);
    }
    const double tol = GetDistanceTolerance();
    // Boxes that touch, or miss each other by less than the tolerance, still intersect. With a
    // tolerance of 0.001, [0, 1] and [1.0005, 2] give low 1.0005 and high 1, so an accepted result
    // may be slightly inverted. A wider gap on one axis is enough to return the null box.
    for (unsigned int i = 0; i < 3; ++i)
        if (!(r.high[i] + tol > r.low[i]))
            return BuildBox(0.0, 0.0, 0.0);
    return r;
}

tagGBox& tagGBox::operator&=(const tagGBox& b)
{
    *this = *this & b;
    return *this;
}

int tagGBox::operator>>(const tagGPosition& p) const
{
    // The factor is 1 / sqrt(3): a point off a corner by m on all three axes is then exactly one
    // distance tolerance away from it.
    const double m = GetDistanceTolerance() * 0.5773502691896258;
    for (unsigned int i = 0; i < 3; ++i)
        if (!(low[i] - m < p[i] && p[i] < high[i] + m))
            return 0;
    return 1;
}

// Testing two corners suffices for an ordered b, because its other points lie between them on each
// axis.
int tagGBox::operator>>(const tagGBox& b) const
{
    return (*this >> b.low && *this >> b.high) ? 1 : 0;
}

int operator<<(const tagGPosition& p, const tagGBox& b)
{
    return b >> p;
}

int tagGBox::operator<<(const tagGBox& b) const
{
    return b >> *this;
}

tagGBox& tagGBox::operator+=(const tagGVector& v)
{
    low += v;
    high += v;
    return *this;
}

tagGBox& tagGBox::operator-=(const tagGVector& v)
{
    low -= v;
    high -= v;
    return *this;
}

tagGBox operator*(const tagGBox& b, double s)
{
    // Zero takes the path below, where both corners collapse to the origin. For a factor of -2,
    // [1, 3] becomes [-6, -2].
    if (s > 0.0)
        return BuildBox(Scaled(b.low, s), Scaled(b.high, s));
    // A negative factor swaps the corners so that the box stays ordered.
    return BuildBox(Scaled(b.high, s), Scaled(b.low, s));
}

tagGBox operator*(double s, const tagGBox& b)
{
    return b * s;
}

tagGBox& tagGBox::operator*=(double s)
{
    *this = *this * s;
    return *this;
}

tagGBox operator/(const tagGBox& b, double s)
{
    // A divisor this close to zero gives the all-embracing box, whatever b holds, instead of
    // dividing.
    if (std::fabs(s) < DBL_EPSILON)
        return BuildBox(-kInfinity, -kInfinity, -kInfinity, kInfinity, kInfinity, kInfinity);
    if (s > 0.0)
        return BuildBox(Divided(b.low, s), Divided(b.high, s));
    return BuildBox(Divided(b.high, s), Divided(b.low, s));
}

tagGBox& tagGBox::operator/=(double s)
{
    *this = *this / s;
    return *this;
}

tagGBox operator*(const tagGBox& b, const tagGMatrix& M)
{
    // The shortcut returns b exactly as stored, while the corner route would reorder an inverted
    // box.
    if (M.IsIdentity())
        return b;
    return BoxOfCorners(b, [&M](const tagGPosition& p) { return p * M; });
}

tagGBox operator*(const tagGMatrix& M, const tagGBox& b)
{
    if (M.IsIdentity())
        return b;
    return BoxOfCorners(b, [&M](const tagGPosition& p) { return M * p; });
}

tagGBox& tagGBox::operator*=(const tagGMatrix& M)
{
    *this = *this * M;
    return *this;
}

// Scaling comes first, then the matrix, then the translation, so the translation is not scaled.
// With an identity matrix, scaling 2 and a shift of 5, [1, 3] goes to [2, 6] and then [7, 11].
tagGBox operator*(const tagGBox& b, const tagGTransf& T)
{
    return Moved((b * T.scaling) * T.matrix, T.translation);
}

tagGBox operator*(const tagGTransf& T, const tagGBox& b)
{
    return Moved(T.matrix * (b * T.scaling), T.translation);
}

tagGBox& tagGBox::operator*=(const tagGTransf& T)
{
    *this = *this * T;
    return *this;
}

tagGBox operator*(const tagGBox& b, const tagG4x4& D)
{
    return BoxOfCorners(b, [&D](const tagGPosition& p) { return p * D; });
}

tagGBox operator*(const tagG4x4& D, const tagGBox& b)
{
    return BoxOfCorners(b, [&D](const tagGPosition& p) { return D * p; });
}

// Applies D from the left, so the result equals D * b, unlike the matrix and transform forms
// above, which multiply from the right.
tagGBox& tagGBox::operator*=(const tagG4x4& D)
{
    *this = D * *this;
    return *this;
}

// The array must have room for eight positions. Entries 0 to 3 go round the face at low z, and
// entry k + 4 lies straight above entry k.
void tagGBox::GiveCorners(tagGPosition* corners) const
{
    if (corners == nullptr)
        return;
    corners[0] = low;
    corners[1] = BuildPosition(high.x, low.y, low.z);
    corners[2] = BuildPosition(high.x, high.y, low.z);
    corners[3] = BuildPosition(low.x, high.y, low.z);
    corners[4] = BuildPosition(low.x, low.y, high.z);
    corners[5] = BuildPosition(high.x, low.y, high.z);
    corners[6] = high;
    corners[7] = BuildPosition(low.x, high.y, high.z);
}

tagGBox2d tagGBox::Convert2d() const
{
    tagGBox2d b;
    b.low.x = low.x;
    b.low.y = low.y;
    b.high.x = high.x;
    b.high.y = high.y;
    return b;
}

// The result is flat at z = 0, so a trip through Convert2d and back loses the z range.
void tagGBox::Convert3d(const tagGBox2d& b)
{
    low = BuildPosition(b.low.x, b.low.y, 0.0);
    high = BuildPosition(b.high.x, b.high.y, 0.0);
}
