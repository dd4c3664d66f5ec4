// Spatial surface records against OpenCASCADE on seeded random inputs: B-spline surface records
// evaluate as Geom_BSplineSurface does (points and first derivatives), and the analytic surfaces
// that spacekit builds satisfy the implicit equations that OpenCASCADE's own B-spline forms of
// the same surfaces satisfy; those forms, read as records, are recognised as the analytic kind.
#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax3.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "heap_fixture.h"
#include "numeric/constants.h"
#include "spacekit.h"

namespace {

using numeric::kPi;

// Carries surfaces between spacekit records and OpenCASCADE in both directions and compares the
// results. Random rational records go out through ToOcct, and points and first derivatives are
// compared at shared parameters. For the torus, sphere and cone, FromOcct brings OpenCASCADE's
// B-spline form in as a record, which must satisfy the implicit equation measured by Worst and be
// recognised as its analytic kind. Spacekit's own construction of the same surface has to satisfy
// that equation too. The records and library surfaces are released at the end of each round.
class SpacekitSurfaceCrosscheck : public HeapCheckedTest {};

// A GBspSurface with seeded random poles and weights over clamped knots with random interior
// knots kept apart.
void RandomRecord(std::mt19937& rng, unsigned nu, unsigned nv, unsigned char ou, unsigned char ov, GBspSurface& b)
{
    long st = 0;
    ZKGBspSurfaceAllocMem(nu, nv, ou, ov, 1, &b, &st);
    // A fatal assertion returns from this helper only and needs a void function, so the record is
    // handed back through b.
    ASSERT_EQ(st, ZK_OK);
    std::uniform_real_distribution<double> coord(-10, 10), weight(0.5, 2.0), gap(0.5, 1.5);
    for (unsigned i = 0; i < nu * nv; ++i) {
        b.pPoles[i] = BuildPosition(coord(rng), coord(rng), coord(rng));
        b.pWeights[i] = weight(rng);
    }
    auto knots = [&](double* k, unsigned n, unsigned order) {
        double at = 0;
        for (unsigned i = 0; i < n + order; ++i) {
            // The knot rises at indices order to n inclusive, which gives clamped ends. With n = 5
            // and order 3 the values are three zeros, two interior knots and three equal end
            // knots, 8 in all. Steps of at least 0.5 keep the interior knots single.
            if (i >= order && i <= n)
                at += gap(rng);
            k[i] = at;
        }
    };
    knots(b.pUKnots, nu, ou);
    knots(b.pVKnots, nv, ov);
    b.uForm = b.vForm = FORM_OPEN;
    b.posOrient = 1;
}

void Distinct(const double* k, unsigned n, TColStd_Array1OfReal*& vals, TColStd_Array1OfInteger*& mults)
{
    std::vector<double> v;
    std::vector<int> m;
    for (unsigned i = 0; i < n; ++i) {
        // Needs ascending knots, since a value is compared only with the last one kept. The knots
        // 0, 0, 0, 1.2, 2.1, 2.1, 2.1 become 0, 1.2, 2.1 with multiplicities 3, 1, 3.
        if (!v.empty() && k[i] == v.back())
            ++m.back();
        else {
            v.push_back(k[i]);
            m.push_back(1);
        }
    }
    // The arrays can be sized only once the distinct values are counted, so they are allocated
    // here and the caller must delete them.
    vals = new TColStd_Array1OfReal(1, static_cast<int>(v.size()));
    mults = new TColStd_Array1OfInteger(1, static_cast<int>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) {
        vals->SetValue(static_cast<int>(i) + 1, v[i]);
        mults->SetValue(static_cast<int>(i) + 1, m[i]);
    }
}

// Reads a weight for each pole, so the record must be rational. Orders become degrees by
// subtracting one.
Handle(Geom_BSplineSurface) ToOcct(const GBspSurface& b)
{
    const int nu = static_cast<int>(b.uNumPoles), nv = static_cast<int>(b.vNumPoles);
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const tagGPosition& p = b.pPoles[j * nu + i];
            poles.SetValue(i + 1, j + 1, gp_Pnt(p.x, p.y, p.z));
            weights.SetValue(i + 1, j + 1, b.pWeights[j * nu + i]);
        }
    TColStd_Array1OfReal *uk = nullptr, *vk = nullptr;
    TColStd_Array1OfInteger *um = nullptr, *vm = nullptr;
    Distinct(b.pUKnots, b.uNumKnots, uk, um);
    Distinct(b.pVKnots, b.vNumKnots, vk, vm);
    Handle(Geom_BSplineSurface) r =
        new Geom_BSplineSurface(poles, weights, *uk, *vk, *um, *vm, b.uOrder - 1, b.vOrder - 1);
    // The surface keeps its own copies of the knots and multiplicities, so these arrays can go.
    delete uk;
    delete vk;
    delete um;
    delete vm;
    return r;
}

TEST_F(SpacekitSurfaceCrosscheck, RationalRecordsEvaluateAsGeomBSplineSurface)
{
    std::mt19937 rng(1616);
    for (int rep = 0; rep < 12; ++rep) {
        GBspSurface b{};
        // The cycles of 3 and 4 meet every pairing of these orders once in 12 rounds. Round 5, for
        // example, has orders 4 and 3 with 8 by 7 poles.
        const unsigned char ou = static_cast<unsigned char>(2 + rep % 3), ov = static_cast<unsigned char>(2 + rep % 4);
        RandomRecord(rng, ou + 3 + rep % 4, ov + 2 + rep % 3, ou, ov, b);
        Handle(Geom_BSplineSurface) o = ToOcct(b);
        ZDLbsp_surface* s = nullptr;
        long st = 0, rc = 0;
        ZKGBspSurfaceToZDLbsp_surface(&b, &s, &st);
        ASSERT_EQ(st, ZK_OK);
        const double u0 = b.pUKnots[ou - 1], u1 = b.pUKnots[b.uNumPoles];
        const double v0 = b.pVKnots[ov - 1], v1 = b.pVKnots[b.vNumPoles];
        std::uniform_real_distribution<double> uu(u0, u1), vv(v0, v1);
        std::vector<double> pairs;
        for (int k = 0; k < 40; ++k) {
            // The first two pairs are the domain's corners. The upper one is set explicitly
            // because the random distribution excludes its upper bound, and evaluation there has
            // to use the last span from its closed end.
            pairs.push_back(k == 0 ? u0 : (k == 1 ? u1 : uu(rng)));
            pairs.push_back(k == 0 ? v0 : (k == 1 ? v1 : vv(rng)));
        }
        std::vector<tagGPosition> ours(40);
        ZKGBspSurfacePtsEval(&b, 40, pairs.data(), ours.data(), &st);
        ASSERT_EQ(st, ZK_OK);
        for (int k = 0; k < 40; ++k) {
            gp_Pnt p;
            gp_Vec du, dv;
            o->D1(pairs[2 * k], pairs[2 * k + 1], p, du, dv);
            EXPECT_NEAR(ours[k].x, p.X(), 1e-9);
            EXPECT_NEAR(ours[k].y, p.Y(), 1e-9);
            EXPECT_NEAR(ours[k].z, p.Z(), 1e-9);
            double d[9];
            // Fills d with the point, then the u derivative, then the v derivative, three numbers
            // each.
            BSSurfaceEval(s, pairs[2 * k], pairs[2 * k + 1], 1, d, &rc);
            ASSERT_EQ(rc, 0);
            // Derivatives grow with the pole differences over the knot gaps, so their tolerance
            // follows their size, with 1 added to keep it from vanishing.
            const double scale = 1.0 + du.Magnitude() + dv.Magnitude();
            EXPECT_NEAR(d[3], du.X(), 1e-9 * scale);
            EXPECT_NEAR(d[4], du.Y(), 1e-9 * scale);
            EXPECT_NEAR(d[5], du.Z(), 1e-9 * scale);
            EXPECT_NEAR(d[6], dv.X(), 1e-9 * scale);
            EXPECT_NEAR(d[7], dv.Y(), 1e-9 * scale);
            EXPECT_NEAR(d[8], dv.Z(), 1e-9 * scale);
        }
        BSFreeSurface(&rc, s);
        ZKGBspSurfaceFreeMem(&b, &st);
    }
}

// OpenCASCADE's B-spline form of an analytic surface as a record.
void FromOcct(const Handle(Geom_Surface) & analytic, double u0, double u1, double v0, double v1, GBspSurface& out)
{
    // Trimming comes first because the conversion needs a bounded surface, and a cone extends
    // without end.
    Handle(Geom_RectangularTrimmedSurface) trimmed = new Geom_RectangularTrimmedSurface(analytic, u0, u1, v0, v1);
    Handle(Geom_BSplineSurface) b = GeomConvert::SurfaceToBSplineSurface(trimmed);
    // A full turn may come back periodic, with fewer poles and knots than a clamped form. Making
    // it non-periodic changes those counts, so it must happen before they are read.
    if (b->IsUPeriodic())
        b->SetUNotPeriodic();
    if (b->IsVPeriodic())
        b->SetVNotPeriodic();
    const int nu = b->NbUPoles(), nv = b->NbVPoles();
    long st = 0;
    ZKGBspSurfaceAllocMem(nu, nv, static_cast<unsigned char>(b->UDegree() + 1),
                          static_cast<unsigned char>(b->VDegree() + 1), 1, &out, &st);
    ASSERT_EQ(st, ZK_OK);
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const gp_Pnt p = b->Pole(i + 1, j + 1);
            out.pPoles[j * nu + i] = BuildPosition(p.X(), p.Y(), p.Z());
            out.pWeights[j * nu + i] = b->Weight(i + 1, j + 1);
        }
    // For a non-periodic surface the flat sequence has poles + degree + 1 knots, the same length
    // as the record's array.
    TColStd_Array1OfReal uk(1, nu + b->UDegree() + 1), vk(1, nv + b->VDegree() + 1);
    b->UKnotSequence(uk);
    b->VKnotSequence(vk);
    for (int i = 0; i < uk.Length(); ++i)
        out.pUKnots[i] = uk.Value(i + 1);
    for (int i = 0; i < vk.Length(); ++i)
        out.pVKnots[i] = vk.Value(i + 1);
    out.uForm = out.vForm = FORM_OPEN;
    out.posOrient = 1;
}

double Worst(const ZDLbsp_surface* s, const std::function<double(double, double, double)>& f)
{
    double worst = 0;
    const double u0 = s->uKnots[s->uOrder - 1], u1 = s->uKnots[s->uNumPoles];
    const double v0 = s->vKnots[s->vOrder - 1], v1 = s->vKnots[s->vNumPoles];
    // Samples 17 by 17 points including the borders, so seams and the poles of a sphere are
    // covered as well as the interior.
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 16; ++j) {
            double p[3];
            long rc = 0;
            BSSurfaceEval(s, u0 + (u1 - u0) * i / 16, v0 + (v1 - v0) * j / 16, 0, p, &rc);
            worst = std::fmax(worst, std::fabs(f(p[0], p[1], p[2])));
        }
    return worst;
}

TEST_F(SpacekitSurfaceCrosscheck, OursAndOpenCascadesFormsSatisfyTheSameEquations)
{
    const gp_Ax3 frame(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    // This and the sphere's equation give signed distances, so the residual is a length. At (5.5,
    // 0, 0) the torus gives hypot(1.5, 0) - 1.5 = 0.
    auto torusEq = [](double x, double y, double z) { return std::hypot(std::hypot(x, y) - 4.0, z) - 1.5; };
    auto sphereEq = [](double x, double y, double z) { return std::sqrt(x * x + y * y + z * z) - 3.0; };
    // The cone of OpenCASCADE: radius 2 at z = 0, half-angle 0.3, widening along +z.
    auto coneEq = [](double x, double y, double z) { return std::hypot(x, y) - (2.0 + z * std::tan(0.3)); };
    struct Case {
        Handle(Geom_Surface) occt;
        double u0, u1, v0, v1;
        std::function<double(double, double, double)> eq;
        int kind;  // 1 sphere, 2 cone, 3 torus
        const char* why;
    };
    // The cone's v range is measured along its slanted side, so 4 reaches z = 4 cos 0.3, about
    // 3.82, while the cone built below reaches z = 4. The patches differ in extent but satisfy the
    // same equation.
    const Case cases[] = {
        {new Geom_ToroidalSurface(frame, 4.0, 1.5), 0, 2 * kPi, 0, 2 * kPi, torusEq, 3, "torus 4, 1.5"},
        {new Geom_SphericalSurface(frame, 3.0), 0, 2 * kPi, -kPi / 2, kPi / 2, sphereEq, 1, "sphere of radius 3"},
        {new Geom_ConicalSurface(frame, 0.3, 2.0), 0, 2 * kPi, 0, 4, coneEq, 2, "cone of half-angle 0.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GBspSurface theirs{};
        FromOcct(c.occt, c.u0, c.u1, c.v0, c.v1, theirs);
        ZDLbsp_surface* s = nullptr;
        long st = 0, rc = 0;
        ZKGBspSurfaceToZDLbsp_surface(&theirs, &s, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_LT(Worst(s, c.eq), 1e-9) << "OpenCASCADE's form";
        // Ours of the same surface.
        ZDLbsp_surface* mine = nullptr;
        // These live outside the branches because rev points at tc, and tc at the arc or line;
        // they must still exist when the revolution is converted.
        GLine line{};
        GArc arc{};
        GTypedCurve tc{};
        GRevolution rev{};
        rev.axis = BuildUnitVector(0, 0, 1);
        rev.sweepAngle = 2 * kPi;
        rev.pCurve = &tc;
        if (c.kind == 3) {
            GTorus t{};
            t.normal = BuildUnitVector(0, 0, 1);
            t.originDir = BuildUnitVector(1, 0, 0);
            t.majorRadius = 4.0;
            t.minorRadius = 1.5;
            ZKGTorusToZDLbsp_surface(&t, &mine, &st);
        } else if (c.kind == 1) {
            arc.center = BuildPosition(0, 0, 0);
            // With this normal the half circle starts at (0, 0, -3), passes (3, 0, 0) at a quarter
            // turn and ends at (0, 0, 3). Turned about the z axis it sweeps the whole sphere.
            arc.normal = BuildUnitVector(0, -1, 0);
            arc.majorAxis = BuildVector(0, 0, -3);
            arc.minorMajorRatio = 1.0;
            arc.startAngle = 0;
            arc.endAngle = kPi;
            // Filling tc here is enough, as rev already holds its address.
            tc = GTypedCurve{&arc, 16};
            ZKGRevolutionToZDLbsp_surface(&rev, &mine, &st);
        } else {
            // The generator runs from radius 2 at z = 0 to about 3.237 at z = 4, so both ends
            // satisfy the cone equation.
            const tagGPosition a = BuildPosition(2, 0, 0), b = BuildPosition(2 + 4 * std::tan(0.3), 0, 4);
            ZKGLineBy2Pts(&a, &b, &line, &st);
            tc = GTypedCurve{&line, 3};
            ZKGRevolutionToZDLbsp_surface(&rev, &mine, &st);
        }
        ASSERT_EQ(st, ZK_OK);
        EXPECT_LT(Worst(mine, c.eq), 1e-9) << "ours";
        // OpenCASCADE's form recognised through the record.
        if (c.kind == 3) {
            GTorus t{};
            ZKZDLbsp_surfaceToGTorus(s, 1, &t, &st);
            ASSERT_EQ(st, ZK_OK);
            // Either sign of a radius is accepted; the size is what must agree.
            EXPECT_NEAR(std::fabs(t.majorRadius), 4.0, 1e-7);
            EXPECT_NEAR(std::fabs(t.minorRadius), 1.5, 1e-7);
        } else if (c.kind == 1) {
            GSphere sp{};
            ZKZDLbsp_surfaceToGSphere(s, 1, &sp, &st);
            ASSERT_EQ(st, ZK_OK);
            EXPECT_NEAR(std::fabs(sp.radius), 3.0, 1e-7);
        } else {
            GCone cone{};
            ZKZDLbsp_surfaceToGCone(s, 1, &cone, &st);
            ASSERT_EQ(st, ZK_OK);
            // The recognised cone may have another origin or reference direction, so its fields
            // are not compared. Instead 25 of its points are put into the equation.
            for (double u = 0; u <= 4; u += 1)
                for (double v = 0; v < 6; v += 1.3) {
                    tagGPosition p{};
                    ZKConePointOutwardNorm(&cone, u, v, 0, &p, nullptr, &st);
                    ASSERT_EQ(st, ZK_OK);
                    EXPECT_NEAR(coneEq(p.x, p.y, p.z), 0.0, 1e-7);
                }
        }
        BSFreeSurface(&rc, s);
        BSFreeSurface(&rc, mine);
        ZKGBspSurfaceFreeMem(&theirs, &st);
    }
}

}  // namespace
