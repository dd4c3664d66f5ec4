// Sample surface records for the tests of intersections, iso curves and bore locates, and the
// checks that a point lies on them.
#pragma once

#include "spatial_test_support.h"

#include <cmath>
#include <vector>

namespace spacekit_test {

inline GPlane MakePlane(tagGPosition root, tagGUnitVector normal, tagGUnitVector uDir, unsigned char reverseV = 0)
{
    GPlane p{};
    p.rootPoint = root;
    p.normal = normal;
    p.uDirection = uDir;
    p.reverseV = reverseV;
    return p;
}

inline GSphere MakeSphere(tagGPosition c, tagGUnitVector origin, tagGUnitVector pole, double radius,
                          unsigned char reverseV = 0)
{
    GSphere s{};
    s.center = c;
    s.originDir = origin;
    s.poleDir = pole;
    s.radius = radius;
    s.reverseV = reverseV;
    return s;
}

inline GTorus MakeTorus(tagGPosition c, tagGUnitVector normal, tagGUnitVector origin, double R, double r,
                        unsigned char reverseV = 0)
{
    GTorus t{};
    t.center = c;
    t.normal = normal;
    t.originDir = origin;
    t.majorRadius = R;
    t.minorRadius = r;
    t.reverseV = reverseV;
    return t;
}

// A cone over the base ellipse with the half-angle whose sine and cosine are given (sine 0: a
// cylinder).
inline GCone MakeCone(tagGPosition c, tagGUnitVector n, tagGVector major, double ratio, double s, double co,
                      unsigned char reverseU = 0)
{
    GCone k{};
    k.ellipse = MakeEllipse(c, n, major, ratio);
    k.sineAngle = s;
    k.cosineAngle = co;
    k.reverseU = reverseU;
    return k;
}

inline GLine MakeLine(tagGPosition root, tagGUnitVector dir, double start = -1e30, double end = 1e30)
{
    GLine l{};
    l.rootPoint = root;
    l.direction = dir;
    l.start = start;
    l.end = end;
    return l;
}

// The distance from the point to the line's segment (to the carrier for an unbounded line).
inline double DistanceToSegment(const GLine& l, const tagGPosition& p)
{
    const double t = (p.x - l.rootPoint.x) * l.direction.x + (p.y - l.rootPoint.y) * l.direction.y +
                     (p.z - l.rootPoint.z) * l.direction.z;
    const double tc = t < l.start ? l.start : (t > l.end ? l.end : t);
    const tagGPosition f =
        P(l.rootPoint.x + tc * l.direction.x, l.rootPoint.y + tc * l.direction.y, l.rootPoint.z + tc * l.direction.z);
    return std::sqrt((p.x - f.x) * (p.x - f.x) + (p.y - f.y) * (p.y - f.y) + (p.z - f.z) * (p.z - f.z));
}

// A wavy bicubic B-spline surface fitted through a grid over [0, 1.3 (nu - 1)] x [0, 0.9 (nv - 1)].
struct WavySurface {
    GBspSurface b{};
    explicit WavySurface(int nu = 7, int nv = 6)
    {
        std::vector<tagGPosition> g;
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i)
                g.push_back(P(1.3 * i + 0.1 * j * j, 0.9 * j, std::sin(0.7 * i) * std::cos(0.4 * j)));
        long st = -1;
        ZKCreateGBspSurface(g.data(), nullptr, nullptr, nullptr, nu, nv, nullptr, 4, 4, 0, 0, 1, &b, &st);
        EXPECT_EQ(st, ZK_OK);
    }
    ~WavySurface()
    {
        long st = 0;
        ZKGBspSurfaceFreeMem(&b, &st);
    }
    WavySurface(const WavySurface&) = delete;
    WavySurface& operator=(const WavySurface&) = delete;
};

// The distance from the point to a B-spline surface record, through the library's projection.
inline double DistanceToBspSurface(const GBspSurface& b, const tagGPosition& p)
{
    ZDLbsp_surface* s = nullptr;
    long st = 0, rc = 0;
    ZKGBspSurfaceToZDLbsp_surface(&b, &s, &st);
    EXPECT_EQ(st, ZK_OK);
    double u = 0, v = 0, d = 1e30;
    const double q[3] = {p.x, p.y, p.z};
    BSSurfacePointProject(&rc, s, q, &u, &v, &d);
    EXPECT_EQ(rc, 0);
    BSFreeSurface(&rc, s);
    return d;
}

// The point of a B-spline surface record at (u, v).
inline tagGPosition BspPointAt(const GBspSurface& b, double u, double v)
{
    const double uv[2] = {u, v};
    tagGPosition p{};
    long st = -1;
    ZKGBspSurfacePtsEval(&b, 1, uv, &p, &st);
    EXPECT_EQ(st, ZK_OK);
    return p;
}

// How far the point is from a torus (distance to the tube's centre circle against the tube radius).
inline double DistanceToTorus(const GTorus& t, const tagGPosition& p)
{
    const tagGVector w = V(p.x - t.center.x, p.y - t.center.y, p.z - t.center.z);
    const double h = w.x * t.normal.x + w.y * t.normal.y + w.z * t.normal.z;
    const double rho = std::sqrt(std::fmax(0.0, w.x * w.x + w.y * w.y + w.z * w.z - h * h));
    const double R = std::fabs(t.majorRadius), r = std::fabs(t.minorRadius);
    // The second term is the tube of the opposite meridian, which a spindle's tube crosses into.
    return std::fmin(std::fabs(std::sqrt((rho - R) * (rho - R) + h * h) - r),
                     std::fabs(std::sqrt((rho + R) * (rho + R) + h * h) - r));
}

}  // namespace spacekit_test
