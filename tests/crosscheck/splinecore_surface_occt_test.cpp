// splinecore surfaces against OpenCASCADE: points and first derivatives of seeded random
// rational surfaces, iso curves, and OpenCASCADE's own B-spline forms of a sphere, a cone and
// a torus, which our recogniser must take for those shapes with their sizes.
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "numeric/constants.h"
#include "splinecore.h"

namespace {

// Converts surfaces both ways between the ZDLbsp_surface record and Geom_BSplineSurface, then puts
// the same question to both libraries and compares the answers. Three of the tests build a record
// with Random and pass its ToOcct copy to OpenCASCADE; the last starts from OpenCASCADE's analytic
// shapes and comes back through FromOcct. The conversions rest on one rule: the record holds poles
// already multiplied by their weights, u index running fastest, while OpenCASCADE takes plain
// poles with indices from 1.
constexpr double kPi = numeric::kPi;

// Frees the surface at scope exit, so an ASSERT that returns early from a test still releases it.
// Pass it by reference: a copy would free the same surface twice.
struct Owned {
    ZDLbsp_surface* s = nullptr;
    ~Owned()
    {
        long rc = 0;
        BSFreeSurface(&rc, s);
    }
};

// Distinct values of a knot vector with their multiplicities.
void Distinct(const double* K, int m, TColStd_Array1OfReal*& vals, TColStd_Array1OfInteger*& mults)
{
    std::vector<double> v;
    std::vector<int> c;
    for (int i = 0; i < m; ++i) {
        // The comparison is exact, so only bit-equal knots merge. Knots 0 0 0 0 0.4 1 1 1 1 give
        // the values 0, 0.4, 1 with multiplicities 4, 1, 4.
        if (i == 0 || K[i] != K[i - 1]) {
            v.push_back(K[i]);
            c.push_back(1);
        } else {
            ++c.back();
        }
    }
    // The array sizes are known only after the count, so both arrays are made on the heap, and the
    // caller must delete them.
    vals = new TColStd_Array1OfReal(1, static_cast<int>(v.size()));
    mults = new TColStd_Array1OfInteger(1, static_cast<int>(v.size()));
    for (size_t i = 0; i < v.size(); ++i) {
        vals->SetValue(static_cast<int>(i) + 1, v[i]);
        mults->SetValue(static_cast<int>(i) + 1, c[i]);
    }
}

Handle(Geom_BSplineSurface) ToOcct(const ZDLbsp_surface* s)
{
    const int nu = s->uNumPoles, nv = s->vNumPoles;
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const int k = j * nu + i;
            const double w = s->rational ? s->weights[k] : 1.0;
            // Dividing by the weight undoes the stored product: a pole kept as (6, 2, 4) with
            // weight 2 goes to OpenCASCADE as (3, 1, 2).
            poles.SetValue(i + 1, j + 1, gp_Pnt(s->poles[3 * k] / w, s->poles[3 * k + 1] / w, s->poles[3 * k + 2] / w));
            weights.SetValue(i + 1, j + 1, w);
        }
    TColStd_Array1OfReal *uk = nullptr, *vk = nullptr;
    TColStd_Array1OfInteger *um = nullptr, *vm = nullptr;
    Distinct(s->uKnots, s->uNumKnots, uk, um);
    Distinct(s->vKnots, s->vNumKnots, vk, vm);
    Handle(Geom_BSplineSurface) r =
        s->rational ? new Geom_BSplineSurface(poles, weights, *uk, *vk, *um, *vm, s->uOrder - 1, s->vOrder - 1)
                    : new Geom_BSplineSurface(poles, *uk, *vk, *um, *vm, s->uOrder - 1, s->vOrder - 1);
    // The constructor has copied the knots and multiplicities into the surface, so the arrays can
    // go before the handle is returned.
    delete uk;
    delete vk;
    delete um;
    delete vm;
    return r;
}

// Seeded random surface, interior knots kept apart (OpenCASCADE merges close knots).
void Random(unsigned seed, int uOrder, int vOrder, int nu, int nv, bool rational, Owned& out)
{
    // One generator feeds the poles, weights and knots in turn, so adding or reordering a draw
    // changes every surface that a seed stands for.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jit(-0.4, 0.4), wd(0.5, 2.0), gap(0.5, 1.5);
    long rc = 0;
    BSAllocSurface(uOrder, vOrder, nu, nv, rational, 0, &out.s, &rc);
    ASSERT_EQ(rc, BSSUCC);
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const int k = j * nu + i;
            const double w = rational ? wd(rng) : 1.0;
            // The jitter stays below half the unit spacing, so neighbouring poles keep their order
            // in x and y, at least 0.2 apart. The weight multiplies the whole coordinate, jitter
            // included.
            out.s->poles[3 * k] = w * (i + jit(rng));
            out.s->poles[3 * k + 1] = w * (j + jit(rng));
            out.s->poles[3 * k + 2] = w * 2.0 * jit(rng);
            if (rational)
                out.s->weights[k] = w;
        }
    // Makes clamped knots. With order 4 and 7 poles, the first four stay at 0, gaps are added at
    // indices 4 to 7, and the last four share the final sum. The pole count must be at least the
    // order, or no gap is added and the division below is by zero.
    auto knots = [&](double* K, int order, int n) {
        double t = 0.0;
        for (int i = 0; i < n + order; ++i) {
            if (i >= order && i <= n)
                t += gap(rng);
            K[i] = t;
        }
        // Scales the range to [0, 1], which the tests rely on when they choose parameters. The
        // last knots are set to 1.0 outright, so Distinct counts them as one value of full
        // multiplicity.
        for (int i = 0; i < n + order; ++i)
            K[i] = i >= n ? 1.0 : K[i] / t;
    };
    knots(out.s->uKnots, uOrder, nu);
    knots(out.s->vKnots, vOrder, nv);
}

struct Case {
    const char* why;
    unsigned seed;
    int uOrder, vOrder, nu, nv;
    bool rational;
};

const Case kCases[] = {
    {"bicubic rational 20 x 20", 101, 4, 4, 20, 20, true},
    {"biquadratic rational", 102, 3, 3, 6, 9, true},
    {"quintic by linear rational", 103, 6, 2, 9, 4, true},
    {"bicubic plain", 104, 4, 4, 7, 5, false},
};

TEST(SurfaceCrosscheck, PointsAndFirstDerivativesAgree)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        Owned s;
        Random(c.seed, c.uOrder, c.vOrder, c.nu, c.nv, c.rational, s);
        Handle(Geom_BSplineSurface) o = ToOcct(s.s);
        // The sample points have their own generator, so changing their number leaves the surface
        // as it was.
        std::mt19937 rng(c.seed + 7);
        std::uniform_real_distribution<double> t(0.0, 1.0);
        for (int k = 0; k < 200; ++k) {
            const double u = t(rng), v = t(rng);
            // With first derivatives asked for, the result is the point, then the u derivative,
            // then the v derivative, three doubles each.
            double d[9];
            long rc = -1;
            BSSurfaceEval(s.s, u, v, 1, d, &rc);
            ASSERT_EQ(rc, BSSUCC);
            gp_Pnt p;
            gp_Vec du, dv;
            o->D1(u, v, p, du, dv);
            const double want[9] = {p.X(), p.Y(), p.Z(), du.X(), du.Y(), du.Z(), dv.X(), dv.Y(), dv.Z()};
            // The tolerance grows with the value: a derivative component of 50 may differ by
            // 5.1e-9, while one near zero is held to about 1e-10.
            for (int e = 0; e < 9; ++e)
                EXPECT_NEAR(d[e], want[e], 1e-10 * (1.0 + std::fabs(want[e])));
        }
    }
}

TEST(SurfaceCrosscheck, IsoCurvesAgree)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        Owned s;
        Random(c.seed, c.uOrder, c.vOrder, c.nu, c.nv, c.rational, s);
        Handle(Geom_BSplineSurface) o = ToOcct(s.s);
        for (double fixed : {0.0, 0.37, 0.81, 1.0}) {
            for (int16_t dir : {int16_t(1), int16_t(2)}) {
                ZDLbsp_curve* k = nullptr;
                long rc = 0;
                // Direction 1 fixes u, so the curve runs along v and needs the v order and pole
                // count; direction 2 is the reverse. The curve is allocated to that shape before
                // the call fills it.
                BSAllocCurve(dir == 1 ? c.vOrder : c.uOrder, dir == 1 ? c.nv : c.nu, c.rational, 0, &k, &rc);
                BSSurfaceIsoCurve(&rc, s.s, dir, fixed, 0, k);
                ASSERT_EQ(rc, BSSUCC);
                Handle(Geom_Curve) iso = dir == 1 ? o->UIso(fixed) : o->VIso(fixed);
                // Both iso curves keep the surface's own parameter, so points at equal t can be
                // compared directly, with no projection.
                for (double t : {0.0, 0.2, 0.55, 0.9, 1.0}) {
                    double p[3];
                    BSCurveEvalDerivs(k, t, 0, p, &rc);
                    const gp_Pnt q = iso->Value(t);
                    EXPECT_NEAR(p[0], q.X(), 1e-11);
                    EXPECT_NEAR(p[1], q.Y(), 1e-11);
                    EXPECT_NEAR(p[2], q.Z(), 1e-11);
                }
                BSfreecv(&rc, k);
            }
        }
    }
}

TEST(SurfaceCrosscheck, ProjectionsAgreeWithOcct)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        Owned s;
        Random(c.seed, c.uOrder, c.vOrder, c.nu, c.nv, c.rational, s);
        Handle(Geom_BSplineSurface) o = ToOcct(s.s);
        std::mt19937 rng(c.seed + 11);
        // The box reaches past the net on every side, so some points have their nearest surface
        // point on an edge.
        std::uniform_real_distribution<double> x(-1.0, c.nu), y(-1.0, c.nv), z(-1.5, 1.5);
        for (int k = 0; k < 30; ++k) {
            const double p[3] = {x(rng), y(rng), z(rng)};
            double u = 0, v = 0, d = -1;
            long rc = -1;
            BSSurfacePointProject(&rc, s.s, p, &u, &v, &d);
            ASSERT_EQ(rc, BSSUCC);
            GeomAPI_ProjectPointOnSurf proj(gp_Pnt(p[0], p[1], p[2]), o);
            if (proj.NbPoints() == 0)
                continue;  // OpenCASCADE finds no interior foot: the nearest point is on an edge
            // Ours is never farther than OpenCASCADE's nearest foot, and where both found the same
            // foot they name it by the same parameters.
            EXPECT_LE(d, proj.LowerDistance() + 1e-9);
            // Feet are compared only when the distances match, and as points in space, by
            // evaluating the surface at the returned u and v. The position tolerance is looser
            // because distance barely changes near a foot: on a flat surface at distance 1, a
            // sideways slip of 1e-6 alters it by about 5e-13.
            if (std::fabs(d - proj.LowerDistance()) < 1e-9) {
                double q[3];
                BSSurfaceEval(s.s, u, v, 0, q, &rc);
                const gp_Pnt f = proj.NearestPoint();
                EXPECT_NEAR(q[0], f.X(), 1e-6);
                EXPECT_NEAR(q[1], f.Y(), 1e-6);
                EXPECT_NEAR(q[2], f.Z(), 1e-6);
            }
        }
    }
}

// OpenCASCADE's B-spline form of an analytic surface, in our record.
void FromOcct(const Handle(Geom_Surface) & analytic, double u0, double u1, double v0, double v1, Owned& out)
{
    // A cone has no end along v, so the surface is cut to a finite patch before it is converted.
    Handle(Geom_RectangularTrimmedSurface) trimmed = new Geom_RectangularTrimmedSurface(analytic, u0, u1, v0, v1);
    Handle(Geom_BSplineSurface) b = GeomConvert::SurfaceToBSplineSurface(trimmed);
    // Dropping periodicity changes the poles and knots, so it must come before the pole counts are
    // read and the record is allocated.
    if (b->IsUPeriodic())
        b->SetUNotPeriodic();
    if (b->IsVPeriodic())
        b->SetVNotPeriodic();
    const int nu = b->NbUPoles(), nv = b->NbVPoles();
    long rc = 0;
    // The record is always rational; for a surface without weights OpenCASCADE reports each weight
    // as 1.
    BSAllocSurface(b->UDegree() + 1, b->VDegree() + 1, nu, nv, 1, 0, &out.s, &rc);
    ASSERT_EQ(rc, BSSUCC);
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const gp_Pnt p = b->Pole(i + 1, j + 1);
            const double w = b->Weight(i + 1, j + 1);
            const int k = j * nu + i;
            out.s->poles[3 * k] = w * p.X();
            out.s->poles[3 * k + 1] = w * p.Y();
            out.s->poles[3 * k + 2] = w * p.Z();
            out.s->weights[k] = w;
        }
    // The knot sequences repeat each knot by its multiplicity, and their length must be exactly
    // poles + degree + 1, which is also the record's knot count.
    TColStd_Array1OfReal uk(1, nu + b->UDegree() + 1), vk(1, nv + b->VDegree() + 1);
    b->UKnotSequence(uk);
    b->VKnotSequence(vk);
    for (int i = 0; i < uk.Length(); ++i)
        out.s->uKnots[i] = uk.Value(i + 1);
    for (int i = 0; i < vk.Length(); ++i)
        out.s->vKnots[i] = vk.Value(i + 1);
}

TEST(SurfaceCrosscheck, OcctFormsOfAnalyticSurfacesAreRecognised)
{
    const gp_Dir up(0.3, 0.4, 0.866);
    // The frame is tilted and moved off the origin, so a recogniser that assumed coordinate axes
    // or a centre at zero would fail.
    const gp_Ax3 frame(gp_Pnt(1, -2, 0.5), up, gp_Dir(1, 0, 0).Crossed(up));
    struct Analytic {
        const char* why;
        Handle(Geom_Surface) surface;
        double u0, u1, v0, v1;
        int16_t kind;
        // The meaning depends on the kind: the sphere has its radius in value1, the cone its
        // smaller and larger end radii, the torus its minor and then major radius.
        double value1, value2;
        // Implicit equation in the frame's coordinates (x, y, z): 0 on the surface.
        double (*residual)(double, double, double);
    };
    // OpenCASCADE measures a cone's v along the slant, so the radius at v = 4 is 2 + 4 sin 0.3,
    // about 3.182. The residual works from the height along the axis instead, hence its tangent.
    const Analytic cases[] = {
        {"sphere of radius 3", new Geom_SphericalSurface(frame, 3.0), 0, 2 * kPi, -kPi / 2, kPi / 2, BS_SURF_SPHERE,
         3.0, 0.0, [](double x, double y, double z) { return std::sqrt(x * x + y * y + z * z) - 3.0; }},
        {"cone of half-angle 0.3 from radius 2", new Geom_ConicalSurface(frame, 0.3, 2.0), 0, 2 * kPi, 0, 4,
         BS_SURF_CONE, 2.0, 2.0 + 4 * std::sin(0.3),
         [](double x, double y, double z) { return std::hypot(x, y) - (2.0 + z * std::tan(0.3)); }},
        {"torus 4, 1.5", new Geom_ToroidalSurface(frame, 4.0, 1.5), 0, 2 * kPi, 0, 2 * kPi, BS_SURF_TORUS, 1.5, 4.0,
         [](double x, double y, double z) { return std::hypot(std::hypot(x, y) - 4.0, z) - 1.5; }},
    };
    for (const Analytic& c : cases) {
        SCOPED_TRACE(c.why);
        Owned s;
        FromOcct(c.surface, c.u0, c.u1, c.v0, c.v1, s);
        // OpenCASCADE's surface and ours satisfy the same equation.
        const gp_Pnt o = frame.Location();
        const gp_Dir X = frame.XDirection(), Y = frame.YDirection(), Z = frame.Direction();
        for (int j = 0; j <= 12; ++j)
            for (int i = 0; i <= 12; ++i) {
                // The converted knots need not span [0, 1], so the grid is spread over the valid
                // range, from knot order - 1 to knot numPoles, both ends included.
                const double u = s.s->uKnots[s.s->uOrder - 1] +
                                 (s.s->uKnots[s.s->uNumPoles] - s.s->uKnots[s.s->uOrder - 1]) * i / 12.0;
                const double v = s.s->vKnots[s.s->vOrder - 1] +
                                 (s.s->vKnots[s.s->vNumPoles] - s.s->vKnots[s.s->vOrder - 1]) * j / 12.0;
                double p[3];
                long rc = 0;
                BSSurfaceEval(s.s, u, v, 0, p, &rc);
                // Dot products with the frame's axes turn the offset from its origin into the
                // local coordinates that the residual expects.
                const gp_Vec e(o, gp_Pnt(p[0], p[1], p[2]));
                EXPECT_NEAR(c.residual(e.Dot(gp_Vec(X)), e.Dot(gp_Vec(Y)), e.Dot(gp_Vec(Z))), 0.0, 1e-9);
            }
        BSSurfaceDescriptor d;
        std::memset(&d, 0, sizeof d);
        // The descriptor only borrows the surface; s still frees it.
        d.surface = s.s;
        long rc = -1;
        BSSurfaceRecognize(&d, 1, 99, &rc);
        ASSERT_EQ(rc, BSSUCC);
        ASSERT_EQ(d.kind, c.kind);
        const double axis[3] = {Z.X(), Z.Y(), Z.Z()};
        const double dot = d.axis[0] * axis[0] + d.axis[1] * axis[1] + d.axis[2] * axis[2];
        // An axis may point either way, hence the absolute value. A sphere is symmetric about any
        // axis, yet here it must report the one through its poles.
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-9);
        // Either end of the cone may come first, so the radii are sorted before comparison. The
        // origin is compared only for the sphere and torus, where it is the centre.
        if (c.kind == BS_SURF_CONE) {
            const double lo = std::min(d.value1, d.value2), hi = std::max(d.value1, d.value2);
            EXPECT_NEAR(lo, c.value1, 1e-9);
            EXPECT_NEAR(hi, c.value2, 1e-9);
            EXPECT_NEAR(d.angle, 0.3, 1e-9);
        } else {
            EXPECT_NEAR(d.value1, c.value1, 1e-9);
            if (c.kind == BS_SURF_TORUS) {
                EXPECT_NEAR(d.value2, c.value2, 1e-9);
            }
            EXPECT_NEAR(d.origin[0], o.X(), 1e-9);
            EXPECT_NEAR(d.origin[1], o.Y(), 1e-9);
            EXPECT_NEAR(d.origin[2], o.Z(), 1e-9);
        }
    }
}

}  // namespace
