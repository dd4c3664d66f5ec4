// Bore lines and bore cones: builders, parameters, the thick-segment and box-overlap tests,
// clipping to a box and the moves through matrices, transforms and 4x4 matrices.
#include "vectorbase.h"

#include <algorithm>
#include <cmath>

namespace {
const double kInfinity = 1e30;

tagGVector AsVector(const tagGUnitVector& u)
{
    return BuildVector(u.x, u.y, u.z);
}

tagGVector Scaled(const tagGUnitVector& u, double t)
{
    return BuildVector(u.x * t, u.y * t, u.z * t);
}

// A divisor this small would blow the interval up to infinity; the smallest admitted one
// is used instead, whatever the sign.
double ClampDivisor(double s)
{
    return std::fabs(s) < DBL_EPSILON ? DBL_EPSILON : s;
}

// Narrows [t0, t1] to the parameters at which the line lies in one slab [A, A + E] of the
// grown box.  Returns false when nothing is left.
bool ClipSlab(double point, double dir, double A, double E, double& t0, double& t1)
{
    // A negative extent (an intersection of two touching boxes is inverted by less than the
    // distance tolerance) scales the same way: the slab between the two corners is met.
    if (E != 0) {
        // The grown box scaled to the unit cube on this axis.
        const double P = (point - A) / E;
        const double D = dir / E;
        if (std::fabs(D) > DBL_EPSILON) {
            const double ta = (1.0 - P) / D;
            const double tb = -P / D;
            t0 = std::max(t0, std::min(ta, tb));
            t1 = std::min(t1, std::max(ta, tb));
            return !(t1 < t0);
        }
        return 0.0 <= P && P <= 1.0;
    }
    // A box flat on this axis (zero radius with a zero relative tolerance): its plane.
    if (std::fabs(dir) > DBL_EPSILON) {
        const double t = (A - point) / dir;
        t0 = std::max(t0, t);
        t1 = std::min(t1, t);
        return !(t1 < t0);
    }
    return point == A;
}

// The five-point mapping of a bore line through a 4x4 matrix; map is p * D or D * p.
template <class Map>
tagGBoreLine MapThroughFourPoints(const tagGBoreLine& b, Map map)
{
    const tagGVector dx = BuildVector(b.radius, 0, 0);
    const tagGPosition frontEnd = b.point + Scaled(b.direction, b.front);
    const tagGPosition backEnd = b.point + Scaled(b.direction, b.back);
    const tagGPosition q0 = map(b.point);
    const tagGPosition q1 = map(frontEnd);
    const tagGPosition q2 = map(backEnd);
    const tagGPosition q3 = map(frontEnd + dx);
    const tagGPosition q4 = map(backEnd + dx);
    const tagGUnitVector direction = BuildUnitVector(q2, q1);
    double front = GDistance(q1, q0);
    double back = -GDistance(q2, q0);
    if (back > front)
        std::swap(front, back);
    front = std::min(front, kInfinity);
    back = std::max(back, -kInfinity);
    const double radius = std::max(GDistance(q3, q1), GDistance(q4, q2));
    return BuildBoreLine(q0, direction, front, back, radius);
}
}  // namespace

tagGBoreLine BuildBoreLine(const tagGPosition& p, const tagGUnitVector& d)
{
    return BuildBoreLine(p, d, kInfinity, -kInfinity, GetRelativeTolerance());
}

tagGBoreLine BuildBoreLine(const tagGPosition& p, const tagGUnitVector& d, double front, double back, double radius)
{
    tagGBoreLine b;
    b.point = p;
    b.direction = d;
    b.front = front;
    b.back = back;
    b.radius = radius;
    return b;
}

double tagGBoreLine::Evaluate(const tagGPosition& q) const
{
    return BuildVector(point, q) % AsVector(direction);
}

tagGPosition tagGBoreLine::Evaluate(double t) const
{
    return point + Scaled(direction, t);
}

void tagGBoreLine::MakeInfinite()
{
    front = kInfinity;
    back = -kInfinity;
}

int tagGBoreLine::IsNull() const
{
    return IsEqual(BuildBoreLine(BuildPosition(0, 0, 0), BuildUnitVector(1, 0, 0)));
}

int tagGBoreLine::IsInfinite() const
{
    return front >= kInfinity || back <= -kInfinity ? 1 : 0;
}

int tagGBoreLine::IsEqual(const tagGBoreLine& b) const
{
    const double tol = GetDistanceTolerance();
    return point.IsEqual(b.point) && direction.IsEqual(AsVector(b.direction)) && std::fabs(front - b.front) < tol &&
                   std::fabs(back - b.back) < tol && std::fabs(radius - b.radius) < tol
               ? 1
               : 0;
}

int tagGBoreLine::operator&&(const tagGBox& box) const
{
    // A zero radius would test an infinitely thin line against a flat box; the relative
    // tolerance keeps a line through a face of the box overlapping it.
    const double r = radius == 0.0 ? GetRelativeTolerance() : radius;
    const double A[3] = {box.low.x - r, box.low.y - r, box.low.z - r};
    const double B[3] = {box.high.x + r, box.high.y + r, box.high.z + r};
    const double P[3] = {point.x, point.y, point.z};
    const double D[3] = {direction.x, direction.y, direction.z};
    double t0 = std::min(back, front);
    double t1 = std::max(back, front);
    for (int k = 0; k < 3; ++k) {
        if (!ClipSlab(P[k], D[k], A[k], B[k] - A[k], t0, t1))
            return 0;
    }
    return 1;
}

int tagGBoreLine::operator>>(const tagGPosition& q) const
{
    const tagGVector v = BuildVector(point, q);
    const double s = v % AsVector(direction);
    const double d2 = v % v - s * s;
    return back <= s && s <= front && d2 <= radius * radius ? 1 : 0;
}

int tagGBoreLine::operator>>(double t) const
{
    return back <= t && t <= front ? 1 : 0;
}

tagGBoreLine& tagGBoreLine::operator+=(const tagGVector& v)
{
    point = point + v;
    return *this;
}

tagGBoreLine& tagGBoreLine::operator-=(const tagGVector& v)
{
    point = point - v;
    return *this;
}

tagGBoreLine& tagGBoreLine::operator*=(const tagGMatrix& M)
{
    point = point * M;
    direction = direction * M;
    return *this;
}

tagGBoreLine& tagGBoreLine::operator*=(const tagGTransf& T)
{
    point = point * T;
    direction = direction * T;
    front *= T.scaling;
    back *= T.scaling;
    radius *= T.scaling;
    return *this;
}

tagGBoreLine& tagGBoreLine::operator*=(const tagG4x4& D)
{
    *this = D * *this;
    return *this;
}

tagGBoreLine& tagGBoreLine::operator*=(double s)
{
    front *= s;
    back *= s;
    radius *= s;
    return *this;
}

tagGBoreLine& tagGBoreLine::operator/=(double s)
{
    const double d = ClampDivisor(s);
    front /= d;
    back /= d;
    radius /= d;
    return *this;
}

tagGBoreLine operator+(const tagGBoreLine& b, const tagGVector& v)
{
    tagGBoreLine r = b;
    r += v;
    return r;
}

tagGBoreLine operator-(const tagGBoreLine& b, const tagGVector& v)
{
    tagGBoreLine r = b;
    r -= v;
    return r;
}

tagGBoreLine operator*(const tagGBoreLine& b, const tagGMatrix& M)
{
    tagGBoreLine r = b;
    r *= M;
    return r;
}

tagGBoreLine operator*(const tagGMatrix& M, const tagGBoreLine& b)
{
    tagGBoreLine r = b;
    r.point = M * b.point;
    r.direction = M * b.direction;
    return r;
}

tagGBoreLine operator*(const tagGBoreLine& b, const tagGTransf& T)
{
    tagGBoreLine r = b;
    r *= T;
    return r;
}

tagGBoreLine operator*(const tagGBoreLine& b, const tagG4x4& D)
{
    return MapThroughFourPoints(b, [&D](const tagGPosition& p) { return p * D; });
}

tagGBoreLine operator*(const tagG4x4& D, const tagGBoreLine& b)
{
    return MapThroughFourPoints(b, [&D](const tagGPosition& p) { return D * p; });
}

tagGBoreLine operator*(const tagGBoreLine& b, double s)
{
    tagGBoreLine r = b;
    r *= s;
    return r;
}

tagGBoreLine operator/(const tagGBoreLine& b, double s)
{
    tagGBoreLine r = b;
    r /= s;
    return r;
}

tagGBoreLine operator&(const tagGBoreLine& b, const tagGBox& box)
{
    if (!(b && box))
        return BuildBoreLine(BuildPosition(0, 0, 0), BuildUnitVector(1, 0, 0));
    const tagGVector g = BuildVector(b.radius, b.radius, b.radius);
    const tagGVector d = AsVector(b.direction);
    const double th = BuildVector(b.point, box.high + g) % d;
    const double tl = BuildVector(b.point, box.low - g) % d;
    const double lo = std::min(th, tl);
    const double hi = std::max(th, tl);
    return BuildBoreLine(b.Evaluate(lo), b.direction, hi - lo, 0.0, b.radius);
}

void BuildBoreCone(const tagGBoreLine& b, const tagGPosition& eye, tagGBoreCone& c, long* status)
{
    if (status != nullptr)
        *status = G_OK;
    c.line = b;
    c.eyePoint = eye;
}

tagGBoreCone& tagGBoreCone::operator*=(const tagGTransf& T)
{
    line *= T;
    eyePoint = eyePoint * T;
    return *this;
}

tagGBoreCone& tagGBoreCone::operator*=(const tagG4x4& D)
{
    tagGTransf T;
    T = D;
    return *this *= T;
}
