// Lines against the analytic surfaces: plane, sphere, cylinder, cone and torus.  Each reduces
// to a polynomial in the line parameter t (unit direction, so t measures length); a touch is
// found from the geometry (the distance of the line's nearest point to the surface against
// the distance tolerance), never from the sign of a discriminant alone, so tangent and
// grazing lines are hits even where rounding makes the discriminant slightly negative.
#include "splinecore.h"
#include "splinecore_internal.h"

#include <algorithm>
#include <cmath>

namespace splinecore {
namespace {

constexpr double kParallel = 1e-12;  // |sin| of the angle below which a line runs parallel

bool Finite3(const double* p)
{
    return p && std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Unit vector, or false for a zero or non-finite one.
bool Unit(const V3& a, V3& out)
{
    const double n = Norm(a);
    if (!(n > 0.0) || !std::isfinite(n))
        return false;
    out = (1.0 / n) * a;
    return true;
}

// The angle of the direction r about the axis, counter-clockwise from ref, in [0, 2 pi).
double AngleAbout(const V3& axis, const V3& ref, const V3& r)
{
    const V3 x = ref - Dot(ref, axis) * axis;
    const V3 y = Cross(axis, x);
    double a = std::atan2(Dot(r, y), Dot(r, x));
    if (a < 0.0)
        a += kTwoPi;
    return a;
}

// True when the angle lies in the sweep [start, start + sweep], with slack for the distance
// tolerance at that radius.
bool InSweep(double angle, double start, double sweep, double slack)
{
    if (sweep >= kTwoPi - 1e-12)
        return true;
    double rel = std::fmod(angle - start, kTwoPi);
    if (rel < 0.0)
        rel += kTwoPi;
    return rel <= sweep + slack || rel >= kTwoPi - slack;
}

// Candidate hits along a line: t and the distance of that line point to the surface.
struct Candidate {
    double t, dist;
};

// Sorts the candidates, drops those farther than tol from the surface, and merges neighbours
// that are one contact: closer than tol, or joined by a stretch of the line that stays within
// tol of the surface (sampled between them).  The nearest candidate of a group stays.
template <class Dist>
int MergeCandidates(Candidate* c, int n, double tol, Dist dist)
{
    int m = 0;
    for (int i = 0; i < n; ++i)
        if (c[i].dist <= tol)
            c[m++] = c[i];
    for (int i = 1; i < m; ++i)  // a handful at most: insertion
        for (int j = i; j > 0 && c[j].t < c[j - 1].t; --j)
            std::swap(c[j], c[j - 1]);
    int out = 0;
    for (int i = 0; i < m; ++i) {
        if (out > 0) {
            Candidate& prev = c[out - 1];
            bool joined = c[i].t - prev.t <= tol;
            if (!joined) {
                joined = true;
                for (int k = 1; k <= 3 && joined; ++k)
                    joined = dist(prev.t + (c[i].t - prev.t) * k / 4.0) <= tol;
            }
            if (joined) {
                if (c[i].dist < prev.dist)
                    prev = c[i];
                continue;
            }
        }
        c[out++] = c[i];
    }
    return out;
}

}  // namespace
}  // namespace splinecore

using namespace splinecore;

void BSLinePlaneIntersect(long* rc, const double* normal, const double* planePoint, const double* p1, const double* p2,
                          double* point)
{
    if (!rc)
        return;
    if (!Finite3(normal) || !Finite3(planePoint) || !Finite3(p1) || !Finite3(p2) || !point) {
        *rc = BSINARG;
        return;
    }
    V3 n, d;
    if (!Unit(Load(normal), n) || !Unit(Load(p2) - Load(p1), d)) {
        *rc = BSDEGENERATE;
        return;
    }
    const V3 P = Load(p1);
    const double off = Dot(n, P - Load(planePoint));
    const double along = Dot(n, d);
    if (std::fabs(along) <= kParallel) {
        *rc = std::fabs(off) <= DistanceTol() ? BSNOSOLUTION : BSNOINTERSECT;
        return;
    }
    Store(P + (-off / along) * d, point);
    *rc = BSSUCC;
}

void BSLineSphereIntersect(const double* p1, const double* p2, const double* center, double radius, int16_t* count,
                           double* points, long* rc)
{
    if (!rc)
        return;
    if (count)
        *count = 0;
    if (!Finite3(p1) || !Finite3(p2) || !Finite3(center) || !count || !points || !std::isfinite(radius) ||
        !(radius > 0.0)) {
        *rc = BSINARG;
        return;
    }
    V3 d;
    if (!Unit(Load(p2) - Load(p1), d)) {
        *rc = BSDEGENERATE;
        return;
    }
    const double tol = DistanceTol();
    const V3 P = Load(p1), w = P - Load(center);
    const double t0 = -Dot(w, d);
    const double h = Norm(w + t0 * d);  // distance of the centre from the line
    *rc = BSSUCC;
    if (h > radius + tol)
        return;
    // A chord whose middle lies within the tolerance of the sphere is one touch.
    if (radius - h <= tol) {
        Store(P + t0 * d, points);
        *count = 1;
        return;
    }
    const double s = std::sqrt((radius - h) * (radius + h));
    Store(P + (t0 - s) * d, points);
    Store(P + (t0 + s) * d, points + 3);
    *count = 2;
}

void BSLineCylinderIntersect(const double* center, const double* axis, double radius, const double* refDir,
                             double startAngle, const double* axisPoint, double reserved, double sweep,
                             const double* linePoint, const double* lineDir, int16_t* kind, int16_t* count,
                             double* points, long* rc)
{
    (void)reserved;
    if (!rc)
        return;
    if (count)
        *count = 0;
    if (kind)
        *kind = 0;
    if (!Finite3(center) || !Finite3(axis) || !Finite3(refDir) || !Finite3(axisPoint) || !Finite3(linePoint) ||
        !Finite3(lineDir) || !kind || !count || !points || !std::isfinite(radius) || !(radius > 0.0) ||
        !std::isfinite(startAngle) || !std::isfinite(sweep) || !(sweep > 0.0)) {
        *rc = BSINARG;
        return;
    }
    V3 a, d;
    if (!Unit(Load(axis), a) || !Unit(Load(lineDir), d) ||
        Norm(Load(refDir) - Dot(Load(refDir), a) * a) <= kParallel * Norm(Load(refDir))) {
        *rc = BSDEGENERATE;
        return;
    }
    const double tol = DistanceTol();
    const V3 C = Load(center), P = Load(linePoint), ref = Load(refDir);
    const V3 w = P - C;
    const V3 wp = w - Dot(w, a) * a, dp = d - Dot(d, a) * a;
    const double dpl = Norm(dp);
    double ts[2];
    int n = 0;
    int16_t k = 0;
    if (dpl <= kParallel) {
        if (std::fabs(Norm(wp) - radius) <= tol) {
            ts[n++] = -Dot(w, a) / Dot(d, a);
            k = 3;
        }
    } else {
        const double t0 = -Dot(wp, dp) / (dpl * dpl);
        const double h = Norm(wp + t0 * dp);
        if (h <= radius + tol) {
            if (radius - h <= tol) {
                ts[n++] = t0;
                k = 2;
            } else {
                const double s = std::sqrt((radius - h) * (radius + h)) / dpl;
                ts[n++] = t0 - s;
                ts[n++] = t0 + s;
                k = 1;
            }
        }
    }
    *kind = k;
    int16_t kept = 0;
    for (int i = 0; i < n; ++i) {
        const V3 p = P + ts[i] * d;
        const V3 r = (p - C) - Dot(p - C, a) * a;
        if (!InSweep(AngleAbout(a, ref, r), startAngle, sweep, tol / radius))
            continue;
        Store(p, points + 3 * kept);
        ++kept;
    }
    *count = kept;
    *rc = BSSUCC;
}

void BSLineConeIntersect(const double* baseCenter, const double* midPoint, const double* apex, const double* refDir,
                         const double* refDir2, double startAngle, double baseRadius, double midRadius,
                         double halfAngle, double sweep, int16_t option, double ratio, double reserved,
                         const double* linePoint, const double* lineDir, int16_t* count, double* points, long* rc)
{
    (void)midRadius;
    (void)halfAngle;
    (void)reserved;
    if (!rc)
        return;
    if (count)
        *count = 0;
    if (!Finite3(baseCenter) || !Finite3(midPoint) || !Finite3(apex) || !Finite3(refDir) || !Finite3(refDir2) ||
        !Finite3(linePoint) || !Finite3(lineDir) || !count || !points || !std::isfinite(baseRadius) ||
        !(baseRadius > 0.0) || !std::isfinite(startAngle) || !std::isfinite(sweep) || !(sweep > 0.0) ||
        !std::isfinite(ratio) || ratio < 0.0) {
        *rc = BSINARG;
        return;
    }
    const double tol = DistanceTol();
    const V3 A = Load(apex), C = Load(baseCenter);
    const double height = Norm(C - A);
    if (option == 0 || height <= tol) {
        *rc = BSNOSOLUTION;
        return;
    }
    V3 d;
    if (!Unit(Load(lineDir), d)) {
        *rc = BSDEGENERATE;
        return;
    }
    const V3 z = (1.0 / height) * (C - A);
    V3 x;
    if (!Unit(Load(refDir) - Dot(Load(refDir), z) * z, x)) {
        *rc = BSDEGENERATE;
        return;
    }
    const V3 y = Cross(z, x);
    const double e = (ratio == 0.0 || ratio == 1.0) ? 1.0 : ratio;
    const double k = baseRadius / height;  // tangent of the half angle
    // The line in the cone's frame (apex at the origin, z toward the base), sections made
    // circular by dividing y by the ratio; t keeps its meaning.
    const V3 P = Load(linePoint), w = P - A;
    const V3 q{Dot(w, x), Dot(w, y) / e, Dot(w, z)}, dd{Dot(d, x), Dot(d, y) / e, Dot(d, z)};
    const double cosA = 1.0 / std::sqrt(1.0 + k * k), sinA = k * cosA;
    // Distance of the line point at t to the (circular, working-frame) cone, scaled back by the
    // larger of the stretch factors so that it never understates.
    auto dist = [&](double t) {
        const V3 p = q + t * dd;
        const double rho = std::hypot(p.x, p.y);
        // Nearest point on the generator line rho = k z (z >= 0), else the apex.
        const double along = rho * sinA + p.z * cosA;
        double dist;
        if (along <= 0.0)
            dist = std::sqrt(rho * rho + p.z * p.z);
        else
            dist = std::fabs(rho * cosA - p.z * sinA);
        return dist * std::max(1.0, e);
    };
    Candidate cand[8];
    int n = 0;
    const double dAp = Norm(Cross(w, d));  // distance of the apex from the line
    const double a2 = dd.x * dd.x + dd.y * dd.y - k * k * dd.z * dd.z;
    const double b2 = 2.0 * (q.x * dd.x + q.y * dd.y - k * k * q.z * dd.z);
    const double c2 = q.x * q.x + q.y * q.y - k * k * q.z * q.z;
    const double scale = Dot(dd, dd) * (1.0 + k * k);
    if (dAp <= tol) {
        const double tApex = -Dot(w, d);
        // Through the apex: the apex is the one hit, also for a line along a ruling (one
        // stretch of contact, given by its end at the apex).
        cand[n++] = Candidate{tApex, 0.0};
    } else {
        if (std::fabs(a2) <= 1e-14 * scale) {
            if (b2 != 0.0)
                cand[n++] = Candidate{-c2 / b2, 0.0};
        } else {
            const double disc = b2 * b2 - 4.0 * a2 * c2;
            if (disc >= 0.0) {
                const double sq = std::sqrt(disc);
                const double qq = -0.5 * (b2 + (b2 < 0.0 ? -sq : sq));
                if (qq != 0.0) {
                    cand[n++] = Candidate{qq / a2, 0.0};
                    cand[n++] = Candidate{c2 / qq, 0.0};
                } else {
                    cand[n++] = Candidate{0.0, 0.0};
                }
            }
            // The critical point: a touch when the line passes within the tolerance.
            cand[n++] = Candidate{-b2 / (2.0 * a2), 0.0};
        }
    }
    for (int i = 0; i < n; ++i)
        cand[i].dist = (dAp <= tol) ? 0.0 : dist(cand[i].t);
    // The apex-side nappe only: points with z below the apex are on the other half.
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const V3 p = q + cand[i].t * dd;
        if (p.z >= -tol && std::isfinite(cand[i].t))
            cand[m++] = cand[i];
    }
    m = MergeCandidates(cand, m, tol, dist);
    int16_t kept = 0;
    for (int i = 0; i < m && kept < 2; ++i) {
        const V3 p = P + cand[i].t * d;
        const V3 r = (p - A) - Dot(p - A, z) * z;
        const double rho = Norm(r);
        double angle = std::atan2(Dot(r, y) / e, Dot(r, x));
        if (angle < 0.0)
            angle += kTwoPi;
        if (rho > tol && !InSweep(angle, startAngle, sweep, tol / rho))
            continue;
        Store(p, points + 3 * kept);
        ++kept;
    }
    *count = kept;
    *rc = BSSUCC;
}

void BSLineTorusIntersect(const double* p1, const double* p2, const double* center, const double* axis,
                          double majorRadius, const double* majorRef, const double* tubeCenter,
                          const double* tubeNormal, double minorRadius, const double* minorRef, double startAngle,
                          const double* startRef, double majorSweep, double minorSweep, int16_t* count, double* points,
                          long* rc)
{
    if (!rc)
        return;
    if (count)
        *count = 0;
    if (!Finite3(p1) || !Finite3(p2) || !Finite3(center) || !Finite3(axis) || !Finite3(majorRef) ||
        !Finite3(tubeCenter) || !Finite3(tubeNormal) || !Finite3(minorRef) || !Finite3(startRef) || !count || !points ||
        !std::isfinite(majorRadius) || !(majorRadius > 0.0) || !std::isfinite(minorRadius) || !(minorRadius > 0.0) ||
        !std::isfinite(startAngle) || !std::isfinite(majorSweep) || !std::isfinite(minorSweep)) {
        *rc = BSINARG;
        return;
    }
    V3 a, d;
    if (!Unit(Load(axis), a) || !Unit(Load(p2) - Load(p1), d)) {
        *rc = BSDEGENERATE;
        return;
    }
    if (majorSweep < kTwoPi - 1e-9 || minorSweep < kTwoPi - 1e-9) {
        *rc = BSNOTHANDLED;
        return;
    }
    const double tol = DistanceTol();
    const double R = majorRadius, r = minorRadius, L = R + r;
    const V3 P = Load(p1), w = P - Load(center);
    const double t0 = -Dot(w, d);
    const V3 w0 = w + t0 * d;  // the line's point nearest the centre
    const double m = Dot(w0, w0);
    *rc = BSSUCC;
    if (std::sqrt(m) > L + tol)
        return;
    auto dist = [&](double t) {
        const V3 p = w + t * d;
        const double h = Dot(p, a);
        const double rho = Norm(p - h * a);
        return std::min(std::fabs(std::hypot(rho - R, h) - r), std::fabs(std::hypot(rho + R, h) - r));
    };
    // f(s) with t = t0 + s and s = L x: (|p|^2 + R^2 - r^2)^2 - 4 R^2 (|p|^2 - (p.a)^2).
    const double K = m + R * R - r * r, al = Dot(w0, a), be = Dot(d, a);
    const double c4 = 1.0;
    const double c2 = (2.0 * K - 4.0 * R * R + 4.0 * R * R * be * be) / (L * L);
    const double c1 = 8.0 * R * R * al * be / (L * L * L);
    const double c0 = (K * K - 4.0 * R * R * m + 4.0 * R * R * al * al) / (L * L * L * L);
    // The simple roots, then the critical points (roots of the derivative): a double root, a
    // touch, shows no sign change and is among the critical points.
    const double coef[5] = {c0, c1, c2, 0.0, c4};
    const double deriv[4] = {c1, 2.0 * c2, 0.0, 4.0 * c4};
    const double lo = -(1.0 + 2.0 * tol / L), hi = -lo;
    double roots[4], crit[3];
    int16_t nr = 0, numCrit = 0;
    long code = BSSUCC;
    BSPolynomialRoots(&code, 4, coef, &lo, &hi, &nr, roots);
    if (code == BSSUCC)
        BSPolynomialRoots(&code, 3, deriv, &lo, &hi, &numCrit, crit);
    if (code != BSSUCC) {
        *rc = code;
        return;
    }
    Candidate cand[16];
    int n = 0;
    for (int i = 0; i < nr; ++i)
        cand[n++] = Candidate{t0 + L * roots[i], 0.0};
    for (int i = 0; i < numCrit; ++i)
        cand[n++] = Candidate{t0 + L * crit[i], 0.0};
    for (int i = 0; i < n; ++i)
        cand[i].dist = dist(cand[i].t);
    n = MergeCandidates(cand, n, tol, dist);
    int16_t kept = 0;
    for (int i = 0; i < n && kept < 4; ++i)
        Store(P + cand[i].t * d, points + 3 * kept++);
    *count = kept;
}
