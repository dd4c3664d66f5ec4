// Recognition of analytic and swept surfaces in a B-spline surface: planes, spheres,
// cylinders, cones and tori, extrusions and surfaces of revolution. The surface is sampled on
// a grid over its domain (or the caller's range); a kind holds when every sample satisfies
// its equation within the tolerance of that kind. The axis of the surfaces of revolution
// comes from a family of iso curves that are coaxial circles.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "surface_grid.h"

namespace splinecore {
namespace surf {
namespace {

struct Range {
    double u0, u1, v0, v1;
    double u(double f) const { return u0 + (u1 - u0) * f; }
    double v(double f) const { return v0 + (v1 - v0) * f; }
};

V3 At(const SurfaceView& s, double u, double v)
{
    double p[3];
    Evaluate(s, u, v, 0, p);
    return Load(p);
}

// Point of the surface at fractions (f along u, g along v) of the range.
V3 AtF(const SurfaceView& s, const Range& r, double f, double g)
{
    return At(s, r.u(f), r.v(g));
}

V3 Unit(const V3& a)
{
    const double l = Norm(a);
    return l > 0.0 ? (1.0 / l) * a : V3{0, 0, 0};
}

// Solves the n x n system (n <= 4) in place by elimination with partial pivoting.
bool Solve(int n, double A[4][4], double* b)
{
    for (int k = 0; k < n; ++k) {
        int piv = k;
        for (int r = k + 1; r < n; ++r)
            if (std::fabs(A[r][k]) > std::fabs(A[piv][k]))
                piv = r;
        if (!(std::fabs(A[piv][k]) > 1e-300))
            return false;
        for (int c = 0; c < n; ++c)
            std::swap(A[k][c], A[piv][c]);
        std::swap(b[k], b[piv]);
        for (int r = k + 1; r < n; ++r) {
            const double f = A[r][k] / A[k][k];
            for (int c = k; c < n; ++c)
                A[r][c] -= f * A[k][c];
            b[r] -= f * b[k];
        }
    }
    for (int k = n - 1; k >= 0; --k) {
        for (int c = k + 1; c < n; ++c)
            b[k] -= A[k][c] * b[c];
        b[k] /= A[k][k];
    }
    return true;
}

// The samples of the analysis: m x m points over the range.
struct Samples {
    int mu = 0, mv = 0;
    TempBlock pts;
    V3 at(int i, int j) const { return Load(pts.data() + 3 * (static_cast<std::size_t>(j) * mu + i)); }
    std::size_t count() const { return static_cast<std::size_t>(mu) * mv; }
    V3 operator[](std::size_t k) const { return Load(pts.data() + 3 * k); }
};

bool TakeSamples(const SurfaceView& s, const Range& r, Samples& out)
{
    out.mu = std::min(41, std::max(9, 4 * s.nu + 1));
    out.mv = std::min(41, std::max(9, 4 * s.nv + 1));
    out.pts = TempBlock(static_cast<std::size_t>(3) * out.mu * out.mv);
    if (!out.pts.ok())
        return false;
    for (int j = 0; j < out.mv; ++j)
        for (int i = 0; i < out.mu; ++i)
            Store(AtF(s, r, static_cast<double>(i) / (out.mu - 1), static_cast<double>(j) / (out.mv - 1)),
                  out.pts.data() + 3 * (static_cast<std::size_t>(j) * out.mu + i));
    return true;
}

double Extent(const Samples& sm)
{
    V3 lo = sm[0], hi = sm[0];
    for (std::size_t k = 1; k < sm.count(); ++k) {
        const V3 p = sm[k];
        lo = V3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = V3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return Norm(hi - lo);
}

// Unit normal of the surface near the middle of the range (the library's own normal).
bool MidNormal(const ZDLbsp_surface* rec, const Range& r, double f, double g, V3& n, V3& p)
{
    double pos[3], nn[3];
    long rc = 0;
    BSSurfaceNormal(rec, r.u(f), r.v(g), 0, nullptr, pos, nn, &rc);
    if (rc != BSSUCC)
        return false;
    n = Load(nn);
    p = Load(pos);
    return true;
}

// ---- circles and axes ---------------------------------------------------------------------

struct Circle {
    V3 center{0, 0, 0}, normal{0, 0, 0};
    double radius = 0.0;
    bool point = false;
};

// Fits a circle through q[0], q[m/3], q[2m/3] and checks every point within tol.
bool FitCircle(const V3* q, int m, double tol, Circle& c)
{
    bool point = true;
    for (int k = 1; k < m && point; ++k)
        point = Norm(q[k] - q[0]) <= tol;
    if (point) {
        c.point = true;
        c.center = q[0];
        return true;
    }
    const V3 a = q[0], b = q[m / 3], d = q[(2 * m) / 3];
    const V3 ab = b - a, ad = d - a;
    const V3 n = Cross(ab, ad);
    const double nn = Dot(n, n);
    if (!(Norm(n) > 1e-10 * Norm(ab) * Norm(ad)))
        return false;
    const V3 center = a + (1.0 / (2.0 * nn)) * (Dot(ab, ab) * Cross(ad, n) + Dot(ad, ad) * Cross(n, ab));
    const V3 un = Unit(n);
    const double r = Norm(a - center);
    for (int k = 0; k < m; ++k) {
        const V3 e = q[k] - center;
        if (std::fabs(Dot(e, un)) > tol || std::fabs(Norm(e) - r) > tol)
            return false;
    }
    c.center = center;
    c.normal = un;
    c.radius = r;
    c.point = false;
    return true;
}

struct Axis {
    V3 point{0, 0, 0}, dir{0, 0, 0};
    bool circlesAlongU = false;  // the circles run along u (v fixed), the profile along v
};

// A family of iso curves that are circles about one line: the circles along u (at fixed v)
// or along v. The axis runs so that each circle turns counter-clockwise about it.
bool FindAxis(const SurfaceView& s, const Range& r, double tol, Axis& axis)
{
    constexpr int m = 25;
    const double fr[5] = {0.0, 0.25, 0.5, 0.75, 1.0};
    for (int dir = 0; dir < 2; ++dir) {
        const bool alongU = dir == 0;
        bool ok = true;
        int found = 0;
        Circle first;
        for (int k = 0; k < 5 && ok; ++k) {
            V3 q[m];
            for (int i = 0; i < m; ++i) {
                const double t = static_cast<double>(i) / (m - 1);
                q[i] = alongU ? AtF(s, r, t, fr[k]) : AtF(s, r, fr[k], t);
            }
            Circle c;
            if (!FitCircle(q, m, tol, c)) {
                ok = false;
                break;
            }
            if (c.point)
                continue;
            if (found == 0) {
                first = c;
            } else {
                // Parallel planes, centres on the first circle's axis line.
                const double sine = Norm(Cross(c.normal, first.normal));
                const V3 off = c.center - first.center;
                const double miss = Norm(off - Dot(off, first.normal) * first.normal);
                if (Dot(c.normal, first.normal) <= 0.0 || sine * std::max(1.0, c.radius) > tol || miss > tol)
                    ok = false;
            }
            ++found;
        }
        if (ok && found >= 2) {
            axis.point = first.center;
            axis.dir = first.normal;
            axis.circlesAlongU = alongU;
            return true;
        }
    }
    return false;
}

// Axial and radial coordinates of a point about an axis.
inline void Cyl(const Axis& a, const V3& p, double& z, double& rad, V3& radial)
{
    const V3 e = p - a.point;
    z = Dot(e, a.dir);
    radial = e - z * a.dir;
    rad = Norm(radial);
}

// ---- the analytic kinds -----------------------------------------------------------------

struct Fit {
    double dev = INFINITY;
    // cylinder / cone: r = alpha + beta z; torus: centre z0, major R, minor rho; sphere: centre c.
    double alpha = 0, beta = 0, z0 = 0, R = 0, rho = 0;
    V3 c{0, 0, 0};
};

Fit SphereFit(const Samples& sm)
{
    Fit f;
    V3 mean{0, 0, 0};
    for (std::size_t k = 0; k < sm.count(); ++k)
        mean = mean + sm[k];
    mean = (1.0 / sm.count()) * mean;
    double A[4][4] = {}, b[4] = {};
    for (std::size_t k = 0; k < sm.count(); ++k) {
        const V3 p = sm[k] - mean;
        const double row[4] = {2 * p.x, 2 * p.y, 2 * p.z, 1.0};
        const double rhs = Dot(p, p);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j)
                A[i][j] += row[i] * row[j];
            b[i] += row[i] * rhs;
        }
    }
    if (!Solve(4, A, b))
        return f;
    const V3 c{b[0], b[1], b[2]};
    const double rr = b[3] + Dot(c, c);
    if (!(rr > 0.0))
        return f;
    f.c = mean + c;
    f.rho = std::sqrt(rr);
    double dev = 0.0;
    for (std::size_t k = 0; k < sm.count(); ++k)
        dev = std::max(dev, std::fabs(Norm(sm[k] - f.c) - f.rho));
    f.dev = dev;
    return f;
}

Fit CylinderFit(const Samples& sm, const Axis& ax)
{
    Fit f;
    double lo = INFINITY, hi = -INFINITY, sum = 0.0;
    for (std::size_t k = 0; k < sm.count(); ++k) {
        double z, r;
        V3 rad;
        Cyl(ax, sm[k], z, r, rad);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
        sum += r;
    }
    f.alpha = 0.5 * (lo + hi);
    f.dev = 0.5 * (hi - lo);
    (void)sum;
    return f;
}

Fit ConeFit(const Samples& sm, const Axis& ax)
{
    Fit f;
    double A[4][4] = {}, b[4] = {};
    for (std::size_t k = 0; k < sm.count(); ++k) {
        double z, r;
        V3 rad;
        Cyl(ax, sm[k], z, r, rad);
        A[0][0] += 1;
        A[0][1] += z;
        A[1][0] += z;
        A[1][1] += z * z;
        b[0] += r;
        b[1] += r * z;
    }
    if (!Solve(2, A, b))
        return f;
    f.alpha = b[0];
    f.beta = b[1];
    const double c = 1.0 / std::sqrt(1.0 + f.beta * f.beta);
    double dev = 0.0;
    for (std::size_t k = 0; k < sm.count(); ++k) {
        double z, r;
        V3 rad;
        Cyl(ax, sm[k], z, r, rad);
        dev = std::max(dev, std::fabs(r - (f.alpha + f.beta * z)) * c);
    }
    f.dev = dev;
    return f;
}

Fit TorusFit(const Samples& sm, const Axis& ax)
{
    Fit f;
    double A[4][4] = {}, b[4] = {};
    for (std::size_t k = 0; k < sm.count(); ++k) {
        double z, r;
        V3 rad;
        Cyl(ax, sm[k], z, r, rad);
        const double row[3] = {2 * r, 2 * z, 1.0};
        const double rhs = r * r + z * z;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                A[i][j] += row[i] * row[j];
            b[i] += row[i] * rhs;
        }
    }
    if (!Solve(3, A, b))
        return f;
    f.R = b[0];
    f.z0 = b[1];
    const double rr = b[2] + f.R * f.R + f.z0 * f.z0;
    if (!(rr > 0.0))
        return f;
    f.rho = std::sqrt(rr);
    double dev = 0.0;
    for (std::size_t k = 0; k < sm.count(); ++k) {
        double z, r;
        V3 rad;
        Cyl(ax, sm[k], z, r, rad);
        dev = std::max(dev, std::fabs(std::hypot(r - f.R, z - f.z0) - f.rho));
    }
    f.dev = dev;
    return f;
}

// ---- descriptor output ------------------------------------------------------------------

void Put(double* dst, const V3& v)
{
    Store(v, dst);
}

// The seam point: the start of the circle direction at the middle of the profile direction.
V3 SeamPoint(const SurfaceView& s, const Range& r, const Axis& ax)
{
    return ax.circlesAlongU ? AtF(s, r, 0.0, 0.5) : AtF(s, r, 0.5, 0.0);
}

V3 Perp(const V3& v, const V3& axis)
{
    return v - Dot(v, axis) * axis;
}

// A unit vector perpendicular to a.
V3 AnyPerp(const V3& a)
{
    const V3 t = std::fabs(a.x) < 0.9 ? V3{1, 0, 0} : V3{0, 1, 0};
    return Unit(Cross(a, t));
}

int16_t Sense(const ZDLbsp_surface* rec, const Range& r, const V3& outwardFrom, bool radialOnly, const V3& axis,
              double R)
{
    V3 n, p;
    if (!MidNormal(rec, r, 0.5, 0.5, n, p))
        return 1;
    V3 out;
    if (radialOnly) {
        out = Perp(p - outwardFrom, axis);
    } else if (R != 0.0) {
        // Torus: away from the tube centre in the point's meridian half-plane.
        const V3 rad = Unit(Perp(p - outwardFrom, axis));
        out = p - (outwardFrom + R * rad);
    } else {
        out = p - outwardFrom;
    }
    return Dot(n, out) > 0.0 ? 1 : 0;
}

// ---- curves made for the descriptor -------------------------------------------------------

// The iso curve at a fixed parameter, over [lo, hi] of its own direction, as a new record.
long IsoRecord(const ZDLbsp_surface* rec, const SurfaceView& s, bool fixedU, double t, double lo, double hi,
               ZDLbsp_curve** out)
{
    *out = nullptr;
    const int order = fixedU ? s.vOrder : s.uOrder, n = fixedU ? s.nv : s.nu;
    ZDLbsp_curve* c = nullptr;
    long rc = 0;
    BSAllocCurve(order, n, s.rational(), 0, &c, &rc);
    if (rc != BSSUCC)
        return rc;
    BSSurfaceIsoCurve(&rc, rec, fixedU ? 1 : 2, t, 0, c);
    const double a = fixedU ? s.vFirst() : s.uFirst(), b = fixedU ? s.vLast() : s.uLast();
    if (rc == BSSUCC && (lo > a || hi < b)) {
        // Only part of the direction was analysed: keep that part.
        core::OwnedWork w(n + 2 * order, order, s.rational() ? 4 : 3);
        core::OwnedWork part(n + 2 * order, order, s.rational() ? 4 : 3);
        if (!w.ok() || !part.ok()) {
            rc = BSNOMEMORY;
        } else {
            core::loadWork(core::viewOf(c), w.w);
            w.w.cap = n + 2 * order;
            if (!core::clampEnds(w.w))
                rc = BSNOROOM;
            else
                rc = core::extractPart(w.w, lo, hi, part.w);
            if (rc == BSSUCC && !core::storeWork(part.w, c))
                rc = BSNOROOM;
        }
    }
    if (rc != BSSUCC) {
        long ignored = 0;
        BSfreecv(&ignored, c);
        return rc;
    }
    *out = c;
    return BSSUCC;
}

// ---- the swept forms --------------------------------------------------------------------

// Extrusion: rows of unweighted poles that are translates of the first along one line, with
// weights in proportion (S = C(u) + f(v) D), in either direction.
long Extrusion(const ZDLbsp_surface* rec, const SurfaceView& s, const Range& r, BSSurfaceDescriptor* d, bool& found)
{
    found = false;
    const double tol = DistanceTol();
    for (int dir = 0; dir < 2; ++dir) {
        const bool sweepV = dir == 0;  // the curve runs along u, the sweep along v
        const int nc = sweepV ? s.nu : s.nv, nr = sweepV ? s.nv : s.nu;
        auto idx = [&](int i, int j) {
            return sweepV ? static_cast<std::size_t>(j) * s.nu + i : static_cast<std::size_t>(i) * s.nu + j;
        };
        auto pole = [&](int i, int j) {
            const std::size_t k = idx(i, j);
            V3 p = Load(s.poles + 3 * k);
            return s.weights ? (1.0 / s.weights[k]) * p : p;
        };
        bool ok = true;
        V3 D{0, 0, 0};
        for (int j = 1; j < nr && ok; ++j) {
            const V3 dj = pole(0, j) - pole(0, 0);
            const double ratio = s.weights ? s.weights[idx(0, j)] / s.weights[idx(0, 0)] : 1.0;
            for (int i = 1; i < nc && ok; ++i) {
                if (Norm(pole(i, j) - pole(i, 0) - dj) > tol)
                    ok = false;
                if (s.weights && std::fabs(s.weights[idx(i, j)] / s.weights[idx(i, 0)] - ratio) > 1e-12 * ratio)
                    ok = false;
            }
            if (Norm(dj) > tol) {
                if (Norm(D) == 0.0)
                    D = Unit(dj);
                else if (Norm(Cross(Unit(dj), D)) * Norm(dj) > tol)
                    ok = false;
            }
        }
        if (!ok || Norm(D) == 0.0)
            continue;
        const V3 a = sweepV ? AtF(s, r, 0.5, 0.0) : AtF(s, r, 0.0, 0.5);
        const V3 b = sweepV ? AtF(s, r, 0.5, 1.0) : AtF(s, r, 1.0, 0.5);
        double len = Dot(b - a, D);
        if (len < 0.0) {
            len = -len;
            D = -1.0 * D;
        }
        if (!(len > tol))
            continue;
        ZDLbsp_curve* c = nullptr;
        const long rc =
            sweepV ? IsoRecord(rec, s, false, r.v0, r.u0, r.u1, &c) : IsoRecord(rec, s, true, r.u0, r.v0, r.v1, &c);
        if (rc != BSSUCC)
            return rc;
        d->curve = c;
        d->kind = BS_SURF_EXTRUSION;
        Put(d->axis, D);
        d->value1 = len;
        Put(d->origin, AtF(s, r, 0.0, 0.0));
        found = true;
        return BSSUCC;
    }
    return BSSUCC;
}

// Angle of p about the axis from the reference direction, in (-pi, pi].
double AngleAbout(const Axis& ax, const V3& ref, const V3& p)
{
    const V3 e = Perp(p - ax.point, ax.dir);
    const V3 y = Cross(ax.dir, ref);
    return std::atan2(Dot(e, y), Dot(e, ref));
}

// Revolution: a coaxial circle family along which every point keeps its distance and height
// and turns by the same angle.
long Revolution(const ZDLbsp_surface* rec, const SurfaceView& s, const Range& r, BSSurfaceDescriptor* d, bool& found)
{
    found = false;
    const double tol = DistanceTol();
    Axis ax;
    if (!FindAxis(s, r, tol, ax))
        return BSSUCC;
    constexpr int mc = 33, mp = 17;
    // Profile points at the start of the turn, and the turn of each circle sample.
    V3 ref{0, 0, 0};
    for (int l = 0; l < mp && Norm(ref) == 0.0; ++l) {
        const double g = static_cast<double>(l) / (mp - 1);
        const V3 p = ax.circlesAlongU ? AtF(s, r, 0.0, g) : AtF(s, r, g, 0.0);
        const V3 e = Perp(p - ax.point, ax.dir);
        if (Norm(e) > tol)
            ref = Unit(e);
    }
    if (Norm(ref) == 0.0)
        return BSSUCC;  // every profile point on the axis
    // turn[k]: the angle turned at circle sample k, the same on every circle off the axis.
    double turn[mc];
    bool known = false;
    for (int l = 0; l < mp; ++l) {
        const double g = static_cast<double>(l) / (mp - 1);
        double z0 = 0, r0 = 0, prev = 0, acc = 0;
        for (int k = 0; k < mc; ++k) {
            const double f = static_cast<double>(k) / (mc - 1);
            const V3 p = ax.circlesAlongU ? AtF(s, r, f, g) : AtF(s, r, g, f);
            double z, rad;
            V3 e;
            Cyl(ax, p, z, rad, e);
            if (k == 0) {
                z0 = z;
                r0 = rad;
            } else if (std::fabs(z - z0) > tol || std::fabs(rad - r0) > tol) {
                return BSSUCC;
            }
            if (r0 <= tol)
                continue;  // a point on the axis has no angle
            const double ang = AngleAbout(ax, ref, p);
            if (k == 0) {
                // The start of every circle lies on the one meridian.
                if (std::fabs(ang) * r0 > tol)
                    return BSSUCC;
                acc = 0.0;
            } else {
                double step = ang - prev;
                while (step > kPi)
                    step -= kTwoPi;
                while (step < -kPi)
                    step += kTwoPi;
                acc += step;
            }
            prev = ang;
            if (!known)
                turn[k] = acc;
            else if (std::fabs(turn[k] - acc) * r0 > tol)
                return BSSUCC;
        }
        if (r0 > tol)
            known = true;
    }
    if (!known)
        return BSSUCC;
    double sweep = turn[mc - 1];
    if (!(sweep > 0.0) || !std::isfinite(sweep))
        return BSSUCC;
    if (std::fabs(sweep - kTwoPi) < 1e-9)
        sweep = kTwoPi;
    // The profile runs across the circles, at the start of the turn.
    ZDLbsp_curve* c = nullptr;
    const long rc = ax.circlesAlongU ? IsoRecord(rec, s, true, r.u0, r.v0, r.v1, &c)
                                     : IsoRecord(rec, s, false, r.v0, r.u0, r.u1, &c);
    if (rc != BSSUCC)
        return rc;
    d->curve = c;
    d->kind = BS_SURF_REVOLUTION;
    const V3 seam = SeamPoint(s, r, ax);
    Put(d->origin, ax.point + Dot(seam - ax.point, ax.dir) * ax.dir);
    Put(d->axis, ax.dir);
    Put(d->refDir, ref);
    d->value1 = sweep;
    found = true;
    return BSSUCC;
}

// ---- the analysis -----------------------------------------------------------------------

long GetRange(const BSSurfaceDescriptor* d, const SurfaceView& s, Range& r)
{
    r = Range{s.uFirst(), s.uLast(), s.vFirst(), s.vLast()};
    if (!d->hasRange)
        return BSSUCC;
    const double su = 1e-9 * (r.u1 - r.u0), sv = 1e-9 * (r.v1 - r.v0);
    if (!(d->uStart < d->uEnd) || !(d->vStart < d->vEnd) || d->uStart < r.u0 - su || d->uEnd > r.u1 + su ||
        d->vStart < r.v0 - sv || d->vEnd > r.v1 + sv)
        return BSINARG;
    r = Range{std::max(d->uStart, r.u0), std::min(d->uEnd, r.u1), std::max(d->vStart, r.v0), std::min(d->vEnd, r.v1)};
    return BSSUCC;
}

// Clears what the library writes, keeping the caller's fields.
void Reset(BSSurfaceDescriptor* d)
{
    d->kind = BS_SURF_GENERAL;
    d->sameSense = 0;
    for (int k = 0; k < 3; ++k) {
        d->origin[k] = d->origin2[k] = d->axis[k] = d->refDir[k] = d->auxDir[k] = d->refDir2[k] = 0.0;
    }
    d->value1 = d->value2 = d->angle = 0.0;
    d->count = 0;
}

long Begin(BSSurfaceDescriptor* d, SurfaceView& s, Range& r)
{
    if (!d || !d->surface || d->curve)
        return BSINARG;
    long rc = ViewOf(d->surface, s);
    if (rc != BSSUCC)
        return rc;
    if ((rc = GetRange(d, s, r)) != BSSUCC)
        return rc;
    Reset(d);
    return BSSUCC;
}

// The analytic kinds; true when one was written into the descriptor.
bool Analytic(const ZDLbsp_surface* rec, const SurfaceView& s, const Range& r, const Samples& sm,
              BSSurfaceDescriptor* d)
{
    const double tolE = DistanceTol(), tolN = std::max(Tol(15, 1e-3), tolE);
    const double size = Extent(sm);
    if (!(size > tolE))
        return false;
    // Plane: every sample on the tangent plane at the middle.
    V3 n, p;
    if (MidNormal(rec, r, 0.5, 0.5, n, p)) {
        double dev = 0.0;
        for (std::size_t k = 0; k < sm.count(); ++k)
            dev = std::max(dev, std::fabs(Dot(sm[k] - p, n)));
        if (dev <= tolE) {
            d->kind = BS_SURF_PLANE;
            Put(d->origin, p);
            Put(d->axis, n);
            return true;
        }
    }
    Axis ax;
    const bool haveAxis = FindAxis(s, r, tolN, ax);
    const Fit sphere = SphereFit(sm);
    Fit cyl, cone, torus;
    if (haveAxis) {
        cyl = CylinderFit(sm, ax);
        cone = ConeFit(sm, ax);
        torus = TorusFit(sm, ax);
    }
    const bool sphereOk = sphere.rho < 100.0 * size;
    const bool coneOk = std::fabs(cone.beta) > 1e-9;
    const bool torusOk = haveAxis && std::fabs(torus.R) > tolE && torus.rho < 100.0 * size;
    for (int pass = 0; pass < 2; ++pass) {
        const double tol = pass == 0 ? tolE : tolN;
        if (sphereOk && sphere.dev <= tol) {
            d->kind = pass == 0 ? BS_SURF_SPHERE : BS_SURF_NEAR_SPHERE;
            Put(d->origin, sphere.c);
            d->value1 = sphere.rho;
            V3 a = haveAxis ? ax.dir : V3{0, 0, 1};
            const V3 seam = haveAxis ? SeamPoint(s, r, ax) : AtF(s, r, 0.0, 0.5);
            V3 ref = Unit(Perp(seam - sphere.c, a));
            if (Norm(ref) == 0.0)
                ref = AnyPerp(a);
            Put(d->axis, a);
            Put(d->refDir, ref);
            Put(d->refDir2, ref);
            d->sameSense = Sense(rec, r, sphere.c, false, a, 0.0);
            return true;
        }
        if (!haveAxis)
            continue;
        const V3 seam = SeamPoint(s, r, ax);
        double zs, rs;
        V3 radial;
        Cyl(ax, seam, zs, rs, radial);
        V3 ref = Unit(radial);
        if (Norm(ref) == 0.0)
            ref = AnyPerp(ax.dir);
        const bool isCyl = cyl.dev <= tol, isCone = coneOk && cone.dev <= tol;
        if (isCyl || isCone) {
            double zlo = INFINITY, zhi = -INFINITY;
            for (std::size_t k = 0; k < sm.count(); ++k) {
                double z, rr;
                V3 e;
                Cyl(ax, sm[k], z, rr, e);
                zlo = std::min(zlo, z);
                zhi = std::max(zhi, z);
            }
            if (isCyl) {
                d->kind = pass == 0 ? BS_SURF_CYLINDER : BS_SURF_NEAR_CYLINDER;
                d->value1 = d->value2 = cyl.alpha;
                d->angle = 0.0;
            } else {
                d->kind = pass == 0 ? BS_SURF_CONE : BS_SURF_NEAR_CONE;
                d->value1 = std::max(0.0, cone.alpha + cone.beta * zlo);
                d->value2 = std::max(0.0, cone.alpha + cone.beta * zhi);
                d->angle = std::atan(std::fabs(cone.beta));
            }
            Put(d->origin, ax.point + zlo * ax.dir);
            Put(d->origin2, ax.point + zhi * ax.dir);
            Put(d->axis, ax.dir);
            Put(d->refDir, ref);
            d->count = 2;
            d->sameSense = Sense(rec, r, ax.point, true, ax.dir, 0.0);
            return true;
        }
        if (torusOk && torus.dev <= tol) {
            d->kind = pass == 0 ? BS_SURF_TORUS : BS_SURF_NEAR_TORUS;
            const V3 c = ax.point + torus.z0 * ax.dir;
            const V3 rd = torus.R >= 0.0 ? ref : -1.0 * ref;
            Put(d->origin, c);
            Put(d->axis, ax.dir);
            Put(d->refDir, rd);
            Put(d->auxDir, Unit(Cross(rd, ax.dir)));
            d->value1 = torus.rho;
            d->value2 = torus.R;
            d->sameSense = Sense(rec, r, c, false, ax.dir, torus.R);
            return true;
        }
    }
    return false;
}

}  // namespace
}  // namespace surf
}  // namespace splinecore

using namespace splinecore;
using namespace splinecore::surf;

extern "C" {

void BSSurfaceRecognize(BSSurfaceDescriptor* descriptor, long reserved, long mode, long* rc)
{
    (void)reserved;
    if (!rc)
        return;
    SurfaceView s;
    Range r;
    if ((*rc = Begin(descriptor, s, r)) != BSSUCC)
        return;
    const ZDLbsp_surface* rec = descriptor->surface;
    Samples sm;
    if (!TakeSamples(s, r, sm)) {
        *rc = BSNOMEMORY;
        return;
    }
    if (mode == 99) {
        Analytic(rec, s, r, sm, descriptor);
        return;
    }
    // The analytic kinds come first, but a flat surface that is an extrusion or a revolution
    // is given in its swept form (its plane is the plain answer of mode 99).
    BSSurfaceDescriptor probe = *descriptor;
    if (Analytic(rec, s, r, sm, &probe) && probe.kind != BS_SURF_PLANE) {
        *descriptor = probe;
        return;
    }
    bool found = false;
    if ((*rc = Extrusion(rec, s, r, descriptor, found)) != BSSUCC || found)
        return;
    if ((*rc = Revolution(rec, s, r, descriptor, found)) != BSSUCC || found)
        return;
    if (probe.kind == BS_SURF_PLANE)
        *descriptor = probe;
}

void BSSurfaceRecognizeProjected(BSSurfaceDescriptor* descriptor, long* rc)
{
    if (!rc)
        return;
    SurfaceView s;
    Range r;
    if ((*rc = Begin(descriptor, s, r)) != BSSUCC)
        return;
    bool found = false;
    *rc = Extrusion(descriptor->surface, s, r, descriptor, found);
}

void BSSurfaceRecognizeRevolved(BSSurfaceDescriptor* descriptor, long* rc)
{
    if (!rc)
        return;
    SurfaceView s;
    Range r;
    if ((*rc = Begin(descriptor, s, r)) != BSSUCC)
        return;
    bool found = false;
    *rc = Revolution(descriptor->surface, s, r, descriptor, found);
}

}  // extern "C"
