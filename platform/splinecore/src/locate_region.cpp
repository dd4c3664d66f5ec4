// Where a curve lies with respect to a prism fence or a closed region curve.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "splinecore.h"
#include "splinecore_internal.h"

namespace splinecore {
namespace {

// Points of a curve stroked within the chord height, handed back through the library heap.
class Stroke {
public:
    // Frees the stroked points on each way out of locatedPoints, including a std::bad_alloc thrown
    // while its vector grows.
    ~Stroke() { BSFreeMemory(points_); }
    // Call once per object and before at(): a second stroke would overwrite points_ without
    // freeing the first buffer.
    long run(const ZDLbsp_curve* c)
    {
        long rc = 0;
        BSStrokeCurve(c, &count_, &points_, 0, &rc);
        return rc;
    }
    long count() const { return count_; }
    V3 at(long i) const { return Load(points_ + 3 * i); }

private:
    long count_ = 0;
    double* points_ = nullptr;
};

// Row-major 4x4 matrix with the translation in m[3], m[7] and m[11]. Dividing by w admits
// projective matrices; a last row of 0 0 0 1 gives w = 1 and changes nothing.
V3 transformed(const double* m, const V3& p)
{
    const double x = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
    const double y = m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7];
    const double z = m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11];
    const double w = m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15];
    return V3{x / w, y / w, z / w};
}

struct P2 {
    double x, y;
};

// Distance in x and y only. Clamping t keeps the foot on the segment: for a = (0,0), b = (4,0), p
// = (6,3), t is 24/16 = 1.5, clamped to 1, so the result is hypot(2,3), about 3.61. A zero-length
// edge takes t = 0 and measures to a.
double segDistance(const V3& p, const P2& a, const P2& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::fmin(1.0, std::fmax(0.0, t));
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Even-odd count of the edges crossed by a ray toward +x. The paired > tests count a vertex level
// with y consistently for its two edges, and reject horizontal edges before the division by b.y -
// a.y.
bool insidePolygon(const std::vector<P2>& poly, double x, double y)
{
    bool in = false;
    const size_t n = poly.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const P2& a = poly[i];
        const P2& b = poly[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

double cross2(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

// True when each segment's ends lie strictly on opposite sides of the other's line. For
// (0,0)-(2,2) against (0,2)-(2,0) the products are -4, 4, 4, -4, hence a crossing; a zero product,
// as when touching or collinear, gives false.
bool segmentsCross(const V3& p, const V3& q, const P2& a, const P2& b)
{
    const double d1 = cross2(b.x - a.x, b.y - a.y, p.x - a.x, p.y - a.y);
    const double d2 = cross2(b.x - a.x, b.y - a.y, q.x - a.x, q.y - a.y);
    const double d3 = cross2(q.x - p.x, q.y - p.y, a.x - p.x, a.y - p.y);
    const double d4 = cross2(q.x - p.x, q.y - p.y, b.x - p.x, b.y - p.y);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

// The relation of the located points (already in the frame) to the polygon, and to the slab
// zLow..zHigh when bounded.
long classify(const std::vector<V3>& pts, const std::vector<P2>& poly, bool slab, double zLow, double zHigh)
{
    const double tol = DistanceTol();
    bool anyIn = false, anyOut = false;
    const size_t n = poly.size();
    for (size_t i = 0; i < pts.size(); ++i) {
        const V3& p = pts[i];
        // Beyond the slab a point is out whatever its x and y, so the polygon tests are skipped.
        if (slab && (p.z < zLow - tol || p.z > zHigh + tol)) {
            anyOut = true;
            continue;
        }
        // Tested before the parity count, whose answer right at an edge hangs on rounding.
        for (size_t e = 0; e < n; ++e)
            if (segDistance(p, poly[e], poly[(e + 1) % n]) < tol)
                return BS_RELATION_OVERLAP;
        (insidePolygon(poly, p.x, p.y) ? anyIn : anyOut) = true;
        if (anyIn && anyOut)
            return BS_RELATION_OVERLAP;
        // Catches a chord that passes through the polygon although both its ends are outside.
        if (i + 1 < pts.size())
            for (size_t e = 0; e < n; ++e)
                if (segmentsCross(p, pts[i + 1], poly[e], poly[(e + 1) % n]))
                    return BS_RELATION_OVERLAP;
    }
    // Still needed after the loop, because a point beyond the slab skips the check inside it: a
    // last point above the slab may follow inside ones.
    if (anyIn && anyOut)
        return BS_RELATION_OVERLAP;
    return anyIn ? BS_RELATION_INSIDE : BS_RELATION_OUTSIDE;
}

// On a stroking failure the code is passed on and pts keeps its old contents.
long locatedPoints(const ZDLbsp_curve* curve, const double* m, std::vector<V3>& pts)
{
    Stroke s;
    long rc = s.run(curve);
    if (rc != 0)
        return rc;
    pts.clear();
    for (long i = 0; i < s.count(); ++i)
        pts.push_back(transformed(m, s.at(i)));
    return BSSUCC;
}

// A NaN coordinate would fail the comparisons in classify and could pass for outside.
bool finiteMatrix(const double* m)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i]))
            return false;
    return true;
}

// The matrix carries only the curve into the fence's frame; the fence points are used as given, as
// x, y, z triples with z skipped. The slab runs between 0 and height whatever its sign, so -5
// gives -5..0. *relation is written only on success.
long inFence(const BSFenceRecord* fence, const ZDLbsp_curve* curve, long* relation)
{
    if (!fence || !relation || !fence->points || fence->numPoints < 3 || fence->numPoints > BS_MAX_POLES ||
        !finiteMatrix(fence->matrix) || !std::isfinite(fence->height))
        return BSINARG;
    if (CheckCurve(curve) != BSSUCC)
        return BSINARG;
    std::vector<P2> poly;
    for (uint32_t i = 0; i < fence->numPoints; ++i)
        poly.push_back(P2{fence->points[3 * i], fence->points[3 * i + 1]});
    std::vector<V3> pts;
    long rc = locatedPoints(curve, fence->matrix, pts);
    if (rc != 0)
        return rc;
    *relation = classify(pts, poly, true, std::fmin(0.0, fence->height), std::fmax(0.0, fence->height));
    return BSSUCC;
}

// Region and curve go through the same matrix and are then compared in x and y alone, without a
// slab.
long regionLocate(const BSLocateRecord* region, const ZDLbsp_curve* curve, long* relation)
{
    if (!region || !relation || !finiteMatrix(region->matrix))
        return BSINARG;
    if (CheckCurve(&region->region) != BSSUCC || CheckCurve(curve) != BSSUCC)
        return BSINARG;
    std::vector<V3> edge, pts;
    long rc = locatedPoints(&region->region, region->matrix, edge);
    if (rc != 0)
        return rc;
    rc = locatedPoints(curve, region->matrix, pts);
    if (rc != 0)
        return rc;
    std::vector<P2> poly;
    for (const V3& e : edge)
        poly.push_back(P2{e.x, e.y});
    // The polygon closes itself by index wrap, so a repeated end point must not count as a vertex:
    // a stroke A, B, A leaves two and is refused below.
    if (poly.size() > 1 && std::hypot(poly.front().x - poly.back().x, poly.front().y - poly.back().y) == 0.0)
        poly.pop_back();
    if (poly.size() < 3)
        return BSINARG;
    long rel = classify(pts, poly, false, 0, 0);
    // A closed located curve bounds an area: when that area holds the region, they overlap.
    const bool closed = curve->closed || Norm(pts.front() - pts.back()) <= DistanceTol();
    // A curve running right round the region has all its points outside and crosses no edge, so
    // classify calls it outside. With no crossing found, one region vertex is enough to tell
    // whether the curve encloses it.
    if (rel == BS_RELATION_OUTSIDE && closed && pts.size() > 2) {
        std::vector<P2> around;
        for (const V3& p : pts)
            around.push_back(P2{p.x, p.y});
        if (insidePolygon(around, poly.front().x, poly.front().y))
            rel = BS_RELATION_OVERLAP;
    }
    *relation = rel;
    return BSSUCC;
}

}  // namespace
}  // namespace splinecore

using namespace splinecore;

// Allocation failure becomes a result code here, so that std::bad_alloc does not cross the C
// interface. With a null rc nothing is computed.
extern "C" void BSCurveInFence(const BSFenceRecord* fence, const ZDLbsp_curve* curve, long* relation, long* rc)
{
    if (!rc)
        return;
    try {
        *rc = inFence(fence, curve, relation);
    } catch (const std::bad_alloc&) {
        *rc = BSNOMEMORY;
    }
}

extern "C" void BSCurveRegionLocate(const BSLocateRecord* region, const ZDLbsp_curve* curve, long* relation, long* rc)
{
    if (!rc)
        return;
    try {
        *rc = regionLocate(region, curve, relation);
    } catch (const std::bad_alloc&) {
        *rc = BSNOMEMORY;
    }
}
