// Range boxes of pick and clip volumes: the bounding box of a set of corner points of
// each volume.
#include "volume_detail.h"

#include <cmath>
#include <new>

namespace {
const double kInfinity = 1e30;

tagGBox InfiniteBox()
{
    return BuildBox(-kInfinity, -kInfinity, -kInfinity, kInfinity, kInfinity, kInfinity);
}
tagGBox NullBox()
{
    return BuildBox(0.0, 0.0, 0.0);
}

// Room for the 2n corner points of a polygon volume: a local buffer for up to 100 polygon
// points, one heap block beyond that, released when the range is taken.
class CornerBuffer {
public:
    explicit CornerBuffer(unsigned long polygonPoints)
    {
        if (polygonPoints <= kLocalPolygon) {
            data_ = local_;
        } else if (polygonPoints <= kMaxPolygon) {
            heap_ = new (std::nothrow) tagGPosition[2 * polygonPoints];
            data_ = heap_;
        }
    }
    ~CornerBuffer() { delete[] heap_; }
    CornerBuffer(const CornerBuffer&) = delete;
    CornerBuffer& operator=(const CornerBuffer&) = delete;

    tagGPosition* data() const { return data_; }

private:
    static constexpr unsigned long kLocalPolygon = 100;
    // Twice the count must still be an unsigned long of the 32-bit target.
    static constexpr unsigned long kMaxPolygon = 0x7fffffffUL / sizeof(tagGPosition);
    tagGPosition local_[2 * kLocalPolygon];
    tagGPosition* heap_ = nullptr;
    tagGPosition* data_ = nullptr;
};

// Fills the buffer through corner(i, front, back) for every polygon point and boxes the
// result; the failures of the volume contract are told by the caller's checks.
template <class Corners>
tagGBox PolygonRange(unsigned long n, Corners corners)
{
    CornerBuffer buffer(n);
    tagGPosition* out = buffer.data();
    if (out == nullptr)
        return InfiniteBox();
    for (unsigned long i = 0; i < n; ++i) {
        if (!corners(i, out[2 * i], out[2 * i + 1]))
            return InfiniteBox();
    }
    return BuildBox(2 * n, out);
}

tagGVector Scaled(const tagGUnitVector& u, double t)
{
    return BuildVector(u.x * t, u.y * t, u.z * t);
}

struct Plane {
    tagGUnitVector normal;
    tagGPosition foot;
};

// The one common point of three planes, or false when they have none (two of them
// parallel, or all three through a common line).
bool IntersectThreePlanes(const Plane& j, const Plane& k, const Plane& l, tagGPosition& point)
{
    const double tol = GetDistanceTolerance() * 0.5;
    const tagGVector nj = BuildVector(j.normal.x, j.normal.y, j.normal.z);
    const tagGVector nk = BuildVector(k.normal.x, k.normal.y, k.normal.z);
    const tagGVector nl = BuildVector(l.normal.x, l.normal.y, l.normal.z);
    const tagGVector c = nj * nk;
    const double det = c % nl;
    if (std::fabs(det) <= c.GetLength() * tol)
        return false;
    const double dj = j.foot % nj;
    const double dk = k.foot % nk;
    const double dl = l.foot % nl;
    const tagGVector a = nk * nl;
    const tagGVector b = nl * nj;
    point = BuildPosition((dj * a.x + dk * b.x + dl * c.x) / det, (dj * a.y + dk * b.y + dl * c.y) / det,
                          (dj * a.z + dk * b.z + dl * c.z) / det);
    return true;
}

// Every index triple j < k < l of the planes in use, j slowest: at most 20 for six planes.
unsigned int ListPlaneTriples(unsigned int planes, unsigned int triples[20][3])
{
    unsigned int count = 0;
    for (unsigned int j = 0; j < planes; ++j)
        for (unsigned int k = j + 1; k < planes; ++k)
            for (unsigned int l = k + 1; l < planes; ++l) {
                triples[count][0] = j;
                triples[count][1] = k;
                triples[count][2] = l;
                ++count;
            }
    return count;
}
}  // namespace

tagGBox RtPrismRange(const tagGRtPrism& r)
{
    if (r.pointCount == 0 || r.points == nullptr)
        return NullBox();
    const tagGVector up = BuildVector(0, 0, r.height);
    return PolygonRange(r.pointCount, [&r, &up](unsigned long i, tagGPosition& base, tagGPosition& top) {
        base = r.points[i] * r.transf;
        top = (r.points[i] + up) * r.transf;
        return true;
    });
}

tagGBox PtFenceRange(const tagGPtFence& f)
{
    if (f.pointCount == 0 || f.points == nullptr)
        return NullBox();
    const tagGVector ahead = Scaled(f.direction, f.front);
    const tagGVector behind = Scaled(f.direction, f.back);
    return PolygonRange(f.pointCount, [&f, &ahead, &behind](unsigned long i, tagGPosition& front, tagGPosition& back) {
        front = f.points[i] + ahead;
        back = f.points[i] + behind;
        return true;
    });
}

tagGBox PtFrustumRange(const tagGPtFrustum& f)
{
    const tagGPtFence& fence = f.fence;
    if (fence.pointCount == 0 || fence.points == nullptr)
        return NullBox();
    const tagGPosition& eye = f.eyePoint;
    const tagGVector D = BuildVector(fence.direction.x, fence.direction.y, fence.direction.z);
    // The first polygon point alone places the front and back planes.
    const tagGPosition F0 = fence.points[0] + Scaled(fence.direction, fence.front);
    const tagGPosition B0 = fence.points[0] + Scaled(fence.direction, fence.back);
    const double toFront = D % BuildVector(eye, F0);
    const double toBack = D % BuildVector(eye, B0);
    return PolygonRange(fence.pointCount, [&](unsigned long i, tagGPosition& front, tagGPosition& back) {
        const tagGUnitVector u = BuildUnitVector(eye, fence.points[i]);
        const double c = BuildVector(u.x, u.y, u.z) % D;
        // A ray from the eye that runs along the planes never meets them: no finite box.
        if (std::fabs(c) < DBL_EPSILON)
            return false;
        front = eye + Scaled(u, toFront / c);
        back = eye + Scaled(u, toBack / c);
        return true;
    });
}

tagGBox BoreConeRange(const tagGBoreCone& c)
{
    const tagGBoreLine& line = c.line;
    const tagGVector perp = GetPerpVector(line.direction);
    const tagGUnitVector u = BuildUnitVector(perp.x, perp.y, perp.z);
    const tagGVector w = BuildVector(line.direction.x, line.direction.y, line.direction.z) * BuildVector(u.x, u.y, u.z);
    const tagGUnitVector wu = BuildUnitVector(w.x, w.y, w.z);
    const tagGVector a = Scaled(u, line.radius);
    const tagGVector b = Scaled(wu, line.radius);
    const tagGVector minusA = Scaled(u, -line.radius);
    const tagGVector minusB = Scaled(wu, -line.radius);
    tagGPosition square[5] = {line.point + a + b, line.point + a + minusB, line.point + minusA + b,
                              line.point + minusA + minusB, line.point + a + b};
    tagGPtFrustum frustum;
    frustum.fence.pointCount = 5;
    frustum.fence.points = square;
    frustum.fence.direction = line.direction;
    frustum.fence.front = line.front;
    frustum.fence.back = line.back;
    frustum.eyePoint = c.eyePoint;
    return PtFrustumRange(frustum);
}

tagGBox ClipVolumeRange(const tagGClipVolume& v)
{
    const unsigned int count = vectorbase_detail::PlanesInUse(v);
    Plane planes[6];
    for (unsigned int i = 0; i < count; ++i) {
        const double* p = v.planes[i];
        planes[i].normal = BuildUnitVector(p[0], p[1], p[2]);
        planes[i].foot =
            BuildPosition(-p[3] * planes[i].normal.x, -p[3] * planes[i].normal.y, -p[3] * planes[i].normal.z);
    }
    unsigned int triples[20][3];
    const unsigned int tripleCount = ListPlaneTriples(count, triples);
    tagGPosition kept[20];
    unsigned long keptCount = 0;
    for (unsigned int t = 0; t < tripleCount; ++t) {
        tagGPosition vertex;
        if (!IntersectThreePlanes(planes[triples[t][0]], planes[triples[t][1]], planes[triples[t][2]], vertex))
            continue;
        int where = 0;
        long status = G_OK;
        IsPtInClipVolume(v, vertex, &where, &status);
        if (where != 0)
            kept[keptCount++] = vertex;
    }
    // No vertex: fewer than three planes or an unbounded volume, which no finite box holds.
    if (keptCount == 0)
        return InfiniteBox();
    return BuildBox(keptCount, kept);
}
