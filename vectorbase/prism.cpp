// Right prisms: builders from a local polygon or from a fence, and the moves of the frame.
#include "vectorbase.h"

#include <algorithm>
#include <cmath>

namespace {
bool Closed(const tagGPosition pts[], unsigned long n)
{
    return GDistance(pts[0], pts[n - 1]) <= GetDistanceTolerance();
}
}  // namespace

void BuildRtPrism(const tagGTransf& T, const tagGPosition pts[], unsigned long n, double height, tagGRtPrism& r,
                  long* status)
{
    long spare = 0;
    if (status == nullptr)
        status = &spare;
    *status = G_OK;
    // An empty polygon has no first or last point to compare.
    if (n == 0 || pts == nullptr || r.points == nullptr || !Closed(pts, n) || height < 0 || std::isnan(height)) {
        *status = G_INVALID;
        return;
    }
    if (pts != r.points)
        std::copy(pts, pts + n, r.points);
    r.transf = T;
    r.pointCount = n;
    r.height = height;
}

void BuildRtPrism(const tagGPosition pts[], unsigned long n, tagGUnitVector dir, double front, double back,
                  tagGRtPrism& r, long* status)
{
    long spare = 0;
    if (status == nullptr)
        status = &spare;
    *status = G_OK;
    // The x axis of the local frame runs from the first point to the second, so it takes
    // two points, and two that do not coincide.  Everything is checked before anything
    // is written, so a refused prism is left as it was.
    if (dir.IsNull() || n < 2 || pts == nullptr || r.points == nullptr || !Closed(pts, n) || back > 0 || front < 0 ||
        BuildVector(pts[0], pts[1]).IsNull()) {
        *status = G_INVALID;
        return;
    }
    // The axis first: the caller may pass the prism's own buffer as the fence points.
    const tagGUnitVector x = BuildUnitVector(pts[0], pts[1]);
    // A first edge along the sweep leaves no y axis (dir x x vanishes): the frame would
    // collapse onto one line and its inverse throw every point to infinity.
    if (dir.IsColinear(BuildVector(x.x, x.y, x.z))) {
        *status = G_INVALID;
        return;
    }
    const tagGVector shift = BuildVector(back * dir.x, back * dir.y, back * dir.z);
    for (unsigned long i = 0; i < n; ++i)
        r.points[i] = pts[i] + shift;
    const tagGVector y = BuildVector(dir.x, dir.y, dir.z) * BuildVector(x.x, x.y, x.z);
    const tagGTransf frame = CoordinateTransf(r.points[0], x, BuildUnitVector(y.x, y.y, y.z));
    const tagGTransf toLocal = frame.Inverse();
    for (unsigned long i = 0; i < n; ++i) {
        r.points[i] = r.points[i] * toLocal;
        r.points[i].z = 0;
    }
    r.transf = frame;
    r.pointCount = n;
    r.height = std::fabs(back) + front;
}

tagGRtPrism& tagGRtPrism::operator*=(const tagGTransf& T)
{
    transf = transf * T;
    return *this;
}

tagGRtPrism& tagGRtPrism::operator*=(const tagG4x4& D)
{
    tagGTransf T;
    T = D;
    return *this *= T;
}
