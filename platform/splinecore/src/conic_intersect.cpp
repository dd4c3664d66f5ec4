// Closed-form intersections: segments, a line against a circle or circular arc, two circles,
// two circular arcs (with their common stretches), the self-intersections of a polygon, and
// the real roots of a polynomial.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "curve_pair.h"
#include "splinecore.h"
#include "splinecore_internal.h"

using splinecore::kPi;
using splinecore::kTwoPi;

namespace {

double Tol()
{
    return splinecore::core::tolerance(1, 1e-6);
}

bool Finite(const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// The angle of v from dir turned about +z (sense 1) or -z (sense -1), in [0, 2pi).
double AngleFrom(double dx, double dy, double vx, double vy, double sense)
{
    double a = std::atan2(sense * (dx * vy - dy * vx), dx * vx + dy * vy);
    if (a < 0.0)
        a += kTwoPi;
    if (a >= kTwoPi)
        a = 0.0;
    return a;
}

// A circle or circular arc in the plane: centre, radius, start direction (unit), sense (+1
// counter-clockwise, -1 clockwise) and sweep (2pi for a whole circle).
struct Circle {
    double cx, cy, r;
    double dx, dy;
    double sense;
    double sweep;
    bool whole;
    // True when the point at angle `a` from the start (in the arc's sense) lies on the arc,
    // with the tolerance as an arc length.
    bool Holds(double px, double py) const
    {
        if (whole)
            return true;
        const double a = AngleFrom(dx, dy, px - cx, py - cy, sense);
        const double slack = Tol() / std::max(r, 1e-300);
        return a <= sweep + slack || a >= kTwoPi - slack;
    }
    double Angle(double px, double py) const { return AngleFrom(dx, dy, px - cx, py - cy, sense); }
    // Absolute angle (from +x, counter-clockwise) of the start and the end.
    double StartAbs() const { return std::atan2(dy, dx); }
};

void PushPoint(std::vector<double>& pts, double x, double y)
{
    pts.insert(pts.end(), {x, y, 0.0});
}

// Meeting points of two full circles: count 0, 1 (touching within the tolerance) or 2;
// coincident when they are one circle.
void CirclePoints(double x1, double y1, double r1, double x2, double y2, double r2, long* count, double* pts,
                  int16_t* coincident)
{
    const double tol = Tol();
    *count = 0;
    if (coincident)
        *coincident = 0;
    const double dx = x2 - x1, dy = y2 - y1, d = std::hypot(dx, dy);
    if (d <= tol && std::fabs(r1 - r2) <= tol) {
        if (coincident)
            *coincident = 1;
        return;
    }
    if (d > r1 + r2 + tol || d < std::fabs(r1 - r2) - tol || d <= tol)
        return;
    const double ux = dx / d, uy = dy / d;
    // Distance from centre 1 along the centre line to the chord, and the half chord.
    double a = (d * d + r1 * r1 - r2 * r2) / (2.0 * d);
    double h2 = r1 * r1 - a * a;
    const bool outer = std::fabs(d - (r1 + r2)) <= tol, inner = std::fabs(d - std::fabs(r1 - r2)) <= tol;
    if (outer || inner || h2 <= 0.0) {
        // Touching: the point on the centre line between the two circles' nearest points.
        const double s1 = (outer || r1 >= r2) ? r1 : -r1;
        const double s2 = outer ? d - r2 : (r1 >= r2 ? d + r2 : d - r2);
        const double m = 0.5 * (s1 + s2);
        pts[0] = x1 + m * ux;
        pts[1] = y1 + m * uy;
        pts[2] = 0.0;
        *count = 1;
        return;
    }
    const double h = std::sqrt(h2);
    pts[0] = x1 + a * ux - h * uy;
    pts[1] = y1 + a * uy + h * ux;
    pts[2] = 0.0;
    pts[3] = x1 + a * ux + h * uy;
    pts[4] = y1 + a * uy - h * ux;
    pts[5] = 0.0;
    *count = 2;
}

}  // namespace

extern "C" void BSSegmentIntersect(const double* seg1, const double* seg2, long* count, double points[][2],
                                   double* aux1, double* aux2, long* rc)
{
    (void)aux1;
    (void)aux2;
    if (!rc)
        return;
    if (!seg1 || !seg2 || !count || !points || !Finite(seg1, 4) || !Finite(seg2, 4)) {
        *rc = BSINARG;
        return;
    }
    const double tol = Tol();
    *count = 0;
    *rc = BSSUCC;
    const double px = seg1[0], py = seg1[1], rx = seg1[2] - px, ry = seg1[3] - py;
    const double qx = seg2[0], qy = seg2[1], sx = seg2[2] - qx, sy = seg2[3] - qy;
    const double lr = std::hypot(rx, ry), ls = std::hypot(sx, sy);
    auto put = [&](double x, double y) {
        points[*count][0] = x;
        points[*count][1] = y;
        ++*count;
    };
    // Distance of a point from a segment and its foot parameter (0..1).
    auto onSeg = [](double x, double y, double ax, double ay, double dx, double dy, double len, double& u) {
        if (len == 0.0) {
            u = 0.0;
            return std::hypot(x - ax, y - ay);
        }
        u = ((x - ax) * dx + (y - ay) * dy) / (len * len);
        const double c = std::max(0.0, std::min(1.0, u));
        return std::hypot(x - (ax + c * dx), y - (ay + c * dy));
    };
    // Collinear within the tolerance: both ends of each segment lie on the other's carrier.
    const double cross = rx * sy - ry * sx;
    const double offQ0 = lr > 0.0 ? std::fabs(rx * (qy - py) - ry * (qx - px)) / lr : 0.0;
    const double offQ1 = lr > 0.0 ? std::fabs(rx * (qy + sy - py) - ry * (qx + sx - px)) / lr : 0.0;
    if (lr > tol && ls > tol && offQ0 < tol && offQ1 < tol) {
        // The common stretch along the first segment, in its parameter.
        double u0 = ((qx - px) * rx + (qy - py) * ry) / (lr * lr);
        double u1 = ((qx + sx - px) * rx + (qy + sy - py) * ry) / (lr * lr);
        if (u0 > u1)
            std::swap(u0, u1);
        const double lo = std::max(0.0, u0), hi = std::min(1.0, u1);
        const double slack = tol / lr;
        if (hi < lo - slack)
            return;
        if ((hi - lo) * lr < tol) {
            const double m = std::max(0.0, std::min(1.0, 0.5 * (lo + hi)));
            put(px + m * rx, py + m * ry);
            return;
        }
        // The ends of the stretch, exactly the given end points where they are ends.
        auto endAt = [&](double u, double qe0, double qe1) {
            if (u == 0.0)
                return put(px, py);
            if (u == 1.0)
                return put(seg1[2], seg1[3]);
            (void)qe0;
            (void)qe1;
            put(px + u * rx, py + u * ry);
        };
        endAt(lo, 0, 0);
        endAt(hi, 0, 0);
        // A stretch end that is an end of the second segment is given as that point.
        for (int k = 0; k < 2; ++k) {
            const double ex = k == 0 ? qx : seg2[2], ey = k == 0 ? qy : seg2[3];
            for (long i = 0; i < 2; ++i)
                if (std::hypot(points[i][0] - ex, points[i][1] - ey) < tol && (lo != 0.0 || i != 0) &&
                    (hi != 1.0 || i != 1)) {
                    points[i][0] = ex;
                    points[i][1] = ey;
                }
        }
        return;
    }
    if (lr > 0.0 && ls > 0.0 && std::fabs(cross) > 0.0) {
        const double u = ((qx - px) * sy - (qy - py) * sx) / cross;
        const double v = ((qx - px) * ry - (qy - py) * rx) / cross;
        const double su = tol / lr, sv = tol / ls;
        if (u >= -su && u <= 1.0 + su && v >= -sv && v <= 1.0 + sv) {
            const double cu = std::max(0.0, std::min(1.0, u));
            const double x = px + cu * rx, y = py + cu * ry;
            double w;
            if (onSeg(x, y, qx, qy, sx, sy, ls, w) < tol) {
                put(x, y);
                return;
            }
        }
    }
    // Touching at an end within the tolerance (also for point-like and near-parallel segments).
    const double ends[4][2] = {{px, py}, {seg1[2], seg1[3]}, {qx, qy}, {seg2[2], seg2[3]}};
    double best = tol, bx = 0.0, by = 0.0;
    bool any = false;
    for (int k = 0; k < 4; ++k) {
        double u;
        const double d = k < 2 ? onSeg(ends[k][0], ends[k][1], qx, qy, sx, sy, ls, u)
                               : onSeg(ends[k][0], ends[k][1], px, py, rx, ry, lr, u);
        if (d < best) {
            best = d, bx = ends[k][0], by = ends[k][1], any = true;
        }
    }
    if (any)
        put(bx, by);
}

extern "C" void BSLineConicIntersect(const double* lineStart, const double* lineEnd, long infinite,
                                     const double* centre, const double* arcStart, const double* arcEnd,
                                     const double* normal, double radius, int16_t isArc, const double* startDir,
                                     const double* endDir, long* numInt, double* points, long* rc)
{
    if (!rc)
        return;
    if (!lineStart || !lineEnd || !centre || !normal || !numInt || !points || !Finite(lineStart, 3) ||
        !Finite(lineEnd, 3) || !Finite(centre, 3) || !(radius > 0.0) || !std::isfinite(radius) ||
        (isArc && (!startDir || !endDir || !arcStart || !arcEnd))) {
        *rc = BSINARG;
        return;
    }
    (void)arcStart;
    const double tol = Tol();
    *numInt = 0;
    *rc = BSSUCC;
    const double ax = lineStart[0], ay = lineStart[1];
    const double dx = lineEnd[0] - ax, dy = lineEnd[1] - ay;
    const double len = std::hypot(dx, dy);
    if (!(len > 0.0)) {
        // A point: on the circle or not.
        if (std::fabs(std::hypot(ax - centre[0], ay - centre[1]) - radius) < tol) {
            points[0] = ax, points[1] = ay, points[2] = 0.0;
            *numInt = 1;
        }
    } else {
        const double ux = dx / len, uy = dy / len;
        // Foot of the centre on the carrier, and the centre's distance from it.
        const double f = (centre[0] - ax) * ux + (centre[1] - ay) * uy;
        const double fx = ax + f * ux, fy = ay + f * uy;
        const double h = std::hypot(centre[0] - fx, centre[1] - fy);
        double us[2];
        int n = 0;
        if (h > radius + tol) {
            n = 0;
        } else if (std::fabs(h - radius) <= tol) {
            us[n++] = f;
        } else {
            const double half = std::sqrt((radius - h) * (radius + h));
            us[n++] = f - half;
            us[n++] = f + half;
        }
        for (int i = 0; i < n; ++i) {
            if (!infinite && (us[i] < -tol || us[i] > len + tol))
                continue;
            const double u = infinite ? us[i] : std::max(0.0, std::min(len, us[i]));
            points[3 * *numInt] = ax + u * ux;
            points[3 * *numInt + 1] = ay + u * uy;
            points[3 * *numInt + 2] = 0.0;
            ++*numInt;
        }
    }
    if (isArc && *numInt > 0) {
        Circle c{centre[0], centre[1], radius, startDir[0], startDir[1], normal[2] < 0.0 ? -1.0 : 1.0, 0.0, false};
        const double dl = std::hypot(c.dx, c.dy);
        if (!(dl > 0.0)) {
            *rc = BSINARG;
            *numInt = 0;
            return;
        }
        c.dx /= dl, c.dy /= dl;
        c.sweep = AngleFrom(c.dx, c.dy, endDir[0], endDir[1], c.sense);
        if (c.sweep == 0.0)
            c.sweep = kTwoPi;
        long kept = 0;
        for (long i = 0; i < *numInt; ++i) {
            const double x = points[3 * i], y = points[3 * i + 1];
            const bool atEnd = std::hypot(x - arcEnd[0], y - arcEnd[1]) < tol;
            if (c.Holds(x, y) || atEnd) {
                points[3 * kept] = x, points[3 * kept + 1] = y, points[3 * kept + 2] = 0.0;
                ++kept;
            }
        }
        *numInt = kept;
    }
}

extern "C" void BSCircleCircleIntersect(const double* centre1, double radius1, const double* normal1,
                                        const double* centre2, double radius2, const double* normal2, int16_t* count,
                                        double points[][3], long* rc)
{
    if (!rc)
        return;
    if (!centre1 || !centre2 || !normal1 || !normal2 || !count || !points || !Finite(centre1, 3) ||
        !Finite(centre2, 3) || !Finite(normal1, 3) || !Finite(normal2, 3) || !(radius1 > 0.0) || !(radius2 > 0.0) ||
        !std::isfinite(radius1) || !std::isfinite(radius2)) {
        *rc = BSINARG;
        return;
    }
    *count = 0;
    // A frame of the first circle's plane: u, v across it, n along the normal.
    using splinecore::V3;
    V3 n = splinecore::Load(normal1);
    const double ln = splinecore::Norm(n);
    const V3 n2 = splinecore::Load(normal2);
    const double ln2 = splinecore::Norm(n2);
    if (!(ln > 0.0) || !(ln2 > 0.0)) {
        *rc = BSDEGENERATE;
        return;
    }
    n = (1.0 / ln) * n;
    // Circles in planes that are not parallel meet in no curve of this solver's kind.
    if (splinecore::Norm(splinecore::Cross(n, (1.0 / ln2) * n2)) > splinecore::core::tolerance(5, 1e-10)) {
        *rc = BSDEGENERATE;
        return;
    }
    V3 u = std::fabs(n.x) < 0.9 ? splinecore::Cross(n, V3{1, 0, 0}) : splinecore::Cross(n, V3{0, 1, 0});
    u = (1.0 / splinecore::Norm(u)) * u;
    const V3 v = splinecore::Cross(n, u);
    const V3 c1 = splinecore::Load(centre1), d = splinecore::Load(centre2) - c1;
    *rc = BSSUCC;
    if (std::fabs(splinecore::Dot(d, n)) >= Tol())
        return;  // the second circle lies in another parallel plane
    long found = 0;
    double pts[6];
    CirclePoints(0.0, 0.0, radius1, splinecore::Dot(d, u), splinecore::Dot(d, v), radius2, &found, pts, nullptr);
    for (long i = 0; i < found; ++i) {
        const V3 p = c1 + pts[3 * i] * u + pts[3 * i + 1] * v;
        points[i][0] = p.x;
        points[i][1] = p.y;
        points[i][2] = p.z;
    }
    *count = static_cast<int16_t>(found);
}

namespace {

bool ReadCircle(const BSConicDescriptor* d, Circle& c)
{
    if (!d || (d->kind != BS_CONIC_KIND_ARC && d->kind != BS_CONIC_KIND_CIRCLE) || !Finite(d->centre, 3) ||
        !(d->radius > 0.0) || !std::isfinite(d->radius))
        return false;
    c.cx = d->centre[0];
    c.cy = d->centre[1];
    c.r = d->radius;
    c.sense = d->normal[2] < 0.0 ? -1.0 : 1.0;
    c.whole = d->kind == BS_CONIC_KIND_CIRCLE;
    c.dx = d->startDir[0];
    c.dy = d->startDir[1];
    if (c.whole) {
        c.dx = d->start[0] - c.cx;
        c.dy = d->start[1] - c.cy;
    }
    const double l = std::hypot(c.dx, c.dy);
    if (!(l > 0.0) || !std::isfinite(l))
        return false;
    c.dx /= l, c.dy /= l;
    c.sweep = c.whole ? kTwoPi : d->sweep;
    if (!c.whole && !(c.sweep > 0.0 && c.sweep <= kTwoPi + 1e-9))
        return false;
    return true;
}

// The parameter of a point on a descriptor's conic: on its interchange curve when it has one,
// else the angle swept from the start.
double ConicParam(const BSConicDescriptor* d, const Circle& c, double x, double y)
{
    if (d->curve) {
        const double p[3] = {x, y, 0.0};
        double u = 0.0;
        long r = 0;
        BSProjectPointOnCurve(d->curve, p, &u, nullptr, nullptr, &r);
        if (r == BSSUCC)
            return u;
    }
    return c.Angle(x, y);
}

}  // namespace

extern "C" void BSConicConicIntersect(const BSConicDescriptor* d1, const BSConicDescriptor* d2, long capPoints,
                                      long capOverlaps, double* pointsBuf, double* params1Buf, double* params2Buf,
                                      double* overlapsBuf, double* overlapParams1Buf, double* overlapParams2Buf,
                                      long* numPoints, long* numOverlaps, int16_t* flagPoints, int16_t* flagOverlaps,
                                      double** points, double** params1, double** params2, double** overlaps,
                                      double** overlapParams1, double** overlapParams2, long* rc)
{
    if (!rc)
        return;
    if (!numPoints || !numOverlaps || capPoints < 0 || capOverlaps < 0) {
        *rc = BSINARG;
        return;
    }
    splinecore::pair::Outputs out{
        capPoints,         capOverlaps, pointsBuf,      params1Buf,    params2Buf,   overlapsBuf, overlapParams1Buf,
        overlapParams2Buf, numPoints,   numOverlaps,    flagPoints,    flagOverlaps, points,      params1,
        params2,           overlaps,    overlapParams1, overlapParams2};
    out.Clear();
    Circle a{}, b{};
    if (!ReadCircle(d1, a) || !ReadCircle(d2, b)) {
        *rc = BSINARG;
        return;
    }
    try {
        const double tol = Tol();
        std::vector<double> pts, p1, p2, ov, o1, o2;
        long count = 0;
        double cand[6];
        int16_t same = 0;
        CirclePoints(a.cx, a.cy, a.r, b.cx, b.cy, b.r, &count, cand, &same);
        if (!same) {
            for (long i = 0; i < count; ++i)
                if (a.Holds(cand[3 * i], cand[3 * i + 1]) && b.Holds(cand[3 * i], cand[3 * i + 1]))
                    PushPoint(pts, cand[3 * i], cand[3 * i + 1]);
        } else {
            // One circle: the common stretches of the two arcs, in counter-clockwise angles.
            auto interval = [](const Circle& c, double& lo, double& len) {
                const double s = c.StartAbs();
                len = c.sweep;
                lo = c.sense > 0.0 ? s : s - c.sweep;
                lo = std::fmod(lo, kTwoPi);
                if (lo < 0.0)
                    lo += kTwoPi;
            };
            double lo1, len1, lo2, len2;
            interval(a, lo1, len1);
            interval(b, lo2, len2);
            const double slack = tol / a.r;
            double shift = std::fmod(lo2 - lo1, kTwoPi);
            if (shift < 0.0)
                shift += kTwoPi;
            struct Span {
                double x, y;
            };
            std::vector<Span> spans;
            for (double base : {shift - kTwoPi, shift, shift + kTwoPi}) {
                const double x = std::max(0.0, base), y = std::min(len1, base + len2);
                if (y >= x - slack)
                    spans.push_back({x, std::max(x, y)});
            }
            // A whole circle against a whole circle (or arcs covering each other's seam) can
            // give the same stretch twice or two touching stretches: join them.
            std::sort(spans.begin(), spans.end(), [](const Span& l, const Span& r) { return l.x < r.x; });
            std::vector<Span> joined;
            for (const Span& s : spans) {
                if (!joined.empty() && s.x <= joined.back().y + slack)
                    joined.back().y = std::max(joined.back().y, s.y);
                else
                    joined.push_back(s);
            }
            // The seam of a whole first circle: a stretch at 0 and one at 2pi are one.
            if (joined.size() >= 2 && len1 >= kTwoPi - 1e-12 && joined.front().x <= slack &&
                joined.back().y >= kTwoPi - slack) {
                joined.front().x = joined.back().x - kTwoPi;
                joined.pop_back();
            }
            for (const Span& s : joined) {
                const double t0 = lo1 + s.x, t1 = lo1 + s.y;
                const double x0 = a.cx + a.r * std::cos(t0), y0 = a.cy + a.r * std::sin(t0);
                const double x1 = a.cx + a.r * std::cos(t1), y1 = a.cy + a.r * std::sin(t1);
                if ((s.y - s.x) * a.r < tol) {
                    PushPoint(pts, x0, y0);
                    continue;
                }
                PushPoint(ov, x0, y0);
                PushPoint(ov, x1, y1);
            }
        }
        for (std::size_t i = 0; i < pts.size(); i += 3) {
            p1.push_back(ConicParam(d1, a, pts[i], pts[i + 1]));
            p2.push_back(ConicParam(d2, b, pts[i], pts[i + 1]));
        }
        for (std::size_t i = 0; i < ov.size(); i += 3) {
            o1.push_back(ConicParam(d1, a, ov[i], ov[i + 1]));
            o2.push_back(ConicParam(d2, b, ov[i], ov[i + 1]));
        }
        *rc = out.Write(pts, p1, p2, ov, o1, o2);
    } catch (const std::bad_alloc&) {
        out.Release();
        *rc = BSNOMEMORY;
    }
}

namespace splinecore {
namespace pair {

void PolygonSelfIntersect(long* rc, long count, const double* points, const double* params, long* numPoints,
                          double** params1, double** params2, long* numOverlaps, double** ovA, double** ovB,
                          double** ovC, double** ovD)
{
    if (!rc)
        return;
    if (!points || count < 2 || !numPoints || !params1 || !params2 || !numOverlaps || !ovA || !ovB || !ovC || !ovD) {
        *rc = BSINARG;
        return;
    }
    *numPoints = *numOverlaps = 0;
    *params1 = *params2 = *ovA = *ovB = *ovC = *ovD = nullptr;
    const double tol = Tol();
    try {
        auto par = [&](long i, double f) {
            const double a = params ? params[i] : static_cast<double>(i);
            const double b = params ? params[i + 1] : static_cast<double>(i + 1);
            return a + f * (b - a);
        };
        // Fraction of side i at which point (x, y) lies.
        auto frac = [&](long i, double x, double y) {
            const double* p = points + 3 * i;
            const double dx = p[3] - p[0], dy = p[4] - p[1], l2 = dx * dx + dy * dy;
            return l2 > 0.0 ? std::max(0.0, std::min(1.0, ((x - p[0]) * dx + (y - p[1]) * dy) / l2)) : 0.0;
        };
        const double* first = points;
        const double* last = points + 3 * (count - 1);
        const bool closed = std::hypot(first[0] - last[0], first[1] - last[1]) < tol;
        std::vector<double> a, b, oa, ob, oc, od;
        std::vector<double> seen;  // positions already reported
        auto known = [&](double x, double y) {
            for (std::size_t k = 0; k < seen.size(); k += 2)
                if (std::hypot(seen[k] - x, seen[k + 1] - y) < tol)
                    return true;
            return false;
        };
        // The pairs of sides whose boxes (grown by the tolerance) meet, found by a sweep along
        // x, then taken in the order of their indices.
        std::vector<long> order(static_cast<std::size_t>(count - 1));
        for (long i = 0; i + 1 < count; ++i)
            order[static_cast<std::size_t>(i)] = i;
        auto lowX = [&](long i) { return std::min(points[3 * i], points[3 * i + 3]) - tol; };
        auto highX = [&](long i) { return std::max(points[3 * i], points[3 * i + 3]) + tol; };
        std::sort(order.begin(), order.end(), [&](long p, long q) { return lowX(p) < lowX(q); });
        std::vector<std::pair<long, long>> pairs;
        for (std::size_t k = 0; k < order.size(); ++k) {
            const long i = order[k];
            const double yi0 = std::min(points[3 * i + 1], points[3 * i + 4]) - tol;
            const double yi1 = std::max(points[3 * i + 1], points[3 * i + 4]) + tol;
            for (std::size_t m = k + 1; m < order.size() && lowX(order[m]) <= highX(i); ++m) {
                const long j = order[m];
                if (std::max(points[3 * j + 1], points[3 * j + 4]) < yi0 ||
                    std::min(points[3 * j + 1], points[3 * j + 4]) > yi1)
                    continue;
                pairs.emplace_back(std::min(i, j), std::max(i, j));
            }
        }
        std::sort(pairs.begin(), pairs.end());
        for (const auto& pr : pairs) {
            {
                const long i = pr.first, j = pr.second;
                const double s1[4] = {points[3 * i], points[3 * i + 1], points[3 * i + 3], points[3 * i + 4]};
                const double s2[4] = {points[3 * j], points[3 * j + 1], points[3 * j + 3], points[3 * j + 4]};
                long n = 0, r = 0;
                double hit[2][2];
                BSSegmentIntersect(s1, s2, &n, hit, nullptr, nullptr, &r);
                if (r != BSSUCC || n == 0)
                    continue;
                if (n == 2) {
                    oa.push_back(par(i, frac(i, hit[0][0], hit[0][1])));
                    ob.push_back(par(i, frac(i, hit[1][0], hit[1][1])));
                    oc.push_back(par(j, frac(j, hit[0][0], hit[0][1])));
                    od.push_back(par(j, frac(j, hit[1][0], hit[1][1])));
                    continue;
                }
                const double x = hit[0][0], y = hit[0][1];
                const double fi = frac(i, x, y), fj = frac(j, x, y);
                // Neighbours meet at their shared vertex; a closed polygon at its seam.
                if (j == i + 1 && fi >= 1.0 - 1e-12 && fj <= 1e-12)
                    continue;
                if (j == i + 1 && std::hypot(x - points[3 * j], y - points[3 * j + 1]) < tol)
                    continue;
                if (closed && i == 0 && j == count - 2 && std::hypot(x - first[0], y - first[1]) < tol)
                    continue;
                if (known(x, y))
                    continue;
                seen.insert(seen.end(), {x, y});
                a.push_back(par(i, fi));
                b.push_back(par(j, fj));
            }
        }
        using splinecore::pair::HandOver;
        if (!HandOver(a, params1) || !HandOver(b, params2) || !HandOver(oa, ovA) || !HandOver(ob, ovB) ||
            !HandOver(oc, ovC) || !HandOver(od, ovD)) {
            for (double** p : {params1, params2, ovA, ovB, ovC, ovD}) {
                BSFreeMemory(*p);
                *p = nullptr;
            }
            *rc = BSNOMEMORY;
            return;
        }
        *numPoints = static_cast<long>(a.size());
        *numOverlaps = static_cast<long>(oa.size());
        *rc = BSSUCC;
    } catch (const std::bad_alloc&) {
        *rc = BSNOMEMORY;
    }
}

}  // namespace pair
}  // namespace splinecore

namespace {

// Horner's rule at x with its running rounding-error bound (the value lies within err of the
// polynomial's value at x): sharp where the terms cancel exactly, unlike the a-priori bound of
// the sum of |c_j||x|^j, which would take the low vertex of a root-free polynomial for a root.
struct Value {
    double v, err;
};

Value Horner(const double* c, long degree, double x)
{
    double v = c[degree];
    double mu = 0.5 * std::fabs(v);
    const double ax = std::fabs(x);
    for (long j = degree - 1; j >= 0; --j) {
        v = v * x + c[j];
        mu = mu * ax + std::fabs(v);
    }
    // Twice the unit roundoff of the textbook bound, for the terms of second order.
    return Value{v, DBL_EPSILON * (2.0 * mu - std::fabs(v)) + DBL_MIN};
}

int Sign(const Value& f)
{
    return std::fabs(f.v) <= f.err ? 0 : (f.v < 0.0 ? -1 : 1);
}

// A root bracketed by a sign change on a monotone piece [a, b]: Newton steps while they stay
// inside the shrinking bracket (every fourth step a halving, so that a slow Newton cannot stall
// it), until the value reads as zero or no double is left between the ends; then Newton steps
// kept only while they stay in the bracket and shrink the value.
double Bracketed(const double* c, const double* d, long degree, double a, double b, int signA)
{
    double x = 0.5 * (a + b);
    for (int it = 0; it < 4096; ++it) {
        const Value f = Horner(c, degree, x);
        const int s = Sign(f);
        if (s == 0)
            break;
        if (s == signA)
            a = x;
        else
            b = x;
        const double m = 0.5 * (a + b);
        if (!(m > a && m < b))
            break;
        const double slope = Horner(d, degree - 1, x).v;
        double y = slope != 0.0 ? x - f.v / slope : m;
        if (!(y > a && y < b) || (it & 3) == 3)
            y = m;
        x = y;
    }
    double fx = std::fabs(Horner(c, degree, x).v);
    for (int it = 0; it < 3 && fx > 0.0; ++it) {
        const double slope = Horner(d, degree - 1, x).v;
        if (slope == 0.0)
            break;
        const double y = x - Horner(c, degree, x).v / slope;
        const double fy = std::fabs(Horner(c, degree, y).v);
        if (!(y >= a && y <= b) || !(fy < fx))
            break;
        x = y;
        fx = fy;
    }
    return x;
}

// Roots of the polynomial in [lo, hi] from the roots of its derivative: between consecutive
// critical points it is monotone, so each strict sign change holds one simple root.  A knot
// whose value reads as zero is a root when it is an end of the interval, or a critical point
// where the slopes on either side show the curve touching zero there (falling to it and rising
// again on the side of its sign) or passing through it flat (a root of odd multiplicity).
// Roots and knots of one level, kept on the stack: a solve allocates nothing. A degree-n
// polynomial has at most n roots and n + 1 knots; the room is twice that, and what rounding
// might add beyond it is dropped.
struct Found {
    static constexpr std::size_t kRoom = 2 * (BS_MAX_ORDER + 2);
    double v[kRoom];
    std::size_t n = 0;
    bool empty() const { return n == 0; }
    double back() const { return v[n - 1]; }
    void push_back(double x)
    {
        if (n < kRoom)
            v[n++] = x;
    }
    std::size_t size() const { return n; }
    double operator[](std::size_t i) const { return v[i]; }
};

void Roots(const double* c, long degree, double lo, double hi, Found& out)
{
    while (degree > 0 && c[degree] == 0.0)
        --degree;
    if (degree <= 0)
        return;
    // Every real root lies within the Cauchy bound: infinite intervals shrink to it.
    double bound = 0.0;
    for (long j = 0; j < degree; ++j)
        bound = std::max(bound, std::fabs(c[j] / c[degree]));
    bound += 1.0;
    lo = std::max(lo, -bound);
    hi = std::min(hi, bound);
    if (!(lo <= hi))
        return;
    if (degree == 1) {
        const double x = -c[0] / c[1];
        if (x >= lo && x <= hi)
            out.push_back(x);
        return;
    }
    double d[BS_MAX_ORDER + 1];
    for (long j = 1; j <= degree; ++j)
        d[j - 1] = j * c[j];
    Found crit;
    Roots(d, degree - 1, lo, hi, crit);
    Found knots;
    knots.push_back(lo);
    for (std::size_t i = 0; i < crit.size(); ++i)
        if (crit[i] > knots.back() && crit[i] < hi)
            knots.push_back(crit[i]);
    if (hi > knots.back())
        knots.push_back(hi);
    const std::size_t n = knots.size();
    int sign[Found::kRoom];
    for (std::size_t k = 0; k < n; ++k)
        sign[k] = Sign(Horner(c, degree, knots[k]));
    auto add = [&](double x) {
        if (out.empty() ||
            std::fabs(out.back() - x) > 16.0 * DBL_EPSILON * std::max(std::fabs(x), std::fabs(out.back())))
            out.push_back(x);
    };
    // The sign of the slope halfway between two knots (monotone there).
    auto slope = [&](double a, double b) { return Sign(Horner(d, degree - 1, 0.5 * (a + b))); };
    for (std::size_t k = 0; k < n; ++k) {
        if (sign[k] == 0) {
            bool root = k == 0 || k + 1 == n;
            if (!root) {
                const int left = sign[k - 1], right = sign[k + 1];
                const int dl = slope(knots[k - 1], knots[k]), dr = slope(knots[k], knots[k + 1]);
                const bool touch = left != 0 && left == right && dl == -left && dr == left;
                const bool flat = left != 0 && right == -left && dl == dr && dl == right;
                root = touch || flat;
            }
            if (root)
                add(knots[k]);
        }
        if (k + 1 < n && sign[k] != 0 && sign[k + 1] == -sign[k])
            add(Bracketed(c, d, degree, knots[k], knots[k + 1], sign[k]));
    }
}

}  // namespace

extern "C" void BSPolynomialRoots(long* rc, int16_t degree, const double* coefs, const double* lo, const double* hi,
                                  int16_t* count, double* roots)
{
    if (!rc)
        return;
    if (!coefs || !lo || !hi || !count || !roots || degree < 0 || degree > BS_MAX_ORDER || !(*lo <= *hi) ||
        std::isnan(*lo) || std::isnan(*hi) || !Finite(coefs, degree + 1)) {
        *rc = BSINARG;
        return;
    }
    *count = 0;
    Found found;
    Roots(coefs, degree, *lo, *hi, found);
    std::sort(found.v, found.v + found.n);
    for (std::size_t i = 0; i < found.n && *count < degree; ++i)
        roots[(*count)++] = found[i];
    *rc = BSSUCC;
}
