// Points projected onto B-spline and ruled surfaces against OpenCASCADE's
// GeomAPI_ProjectPointOnSurf on seeded random surfaces and points: the foot spacekit finds is
// never farther than OpenCASCADE's nearest one, agrees with it for most points, and is no farther
// than any point of a dense sampling of the surface (so the nearest of several near-equal feet is
// the one taken).
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomFill.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "heap_fixture.h"
#include "spacekit.h"

namespace {

class SurfaceProjectionCrosscheck : public HeapCheckedTest {};

double Distance(const tagGPosition& a, const tagGPosition& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Knots as OpenCASCADE takes them: distinct values and their multiplicities.
void Distinct(const double* k, unsigned n, std::vector<double>& values, std::vector<int>& mults)
{
    for (unsigned i = 0; i < n; ++i) {
        if (!values.empty() && k[i] == values.back()) {
            ++mults.back();
        } else {
            values.push_back(k[i]);
            mults.push_back(1);
        }
    }
}

TColStd_Array1OfReal RealArray(const std::vector<double>& v)
{
    TColStd_Array1OfReal a(1, static_cast<int>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i)
        a.SetValue(static_cast<int>(i) + 1, v[i]);
    return a;
}

TColStd_Array1OfInteger IntArray(const std::vector<int>& v)
{
    TColStd_Array1OfInteger a(1, static_cast<int>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i)
        a.SetValue(static_cast<int>(i) + 1, v[i]);
    return a;
}

// Clamped knots with seeded interior knots kept apart, on [0, 1].
void RandomKnots(std::mt19937& rng, double* k, unsigned n, unsigned order)
{
    std::uniform_real_distribution<double> gap(0.6, 1.4);
    std::vector<double> at{0.0};
    for (unsigned i = order; i <= n; ++i)
        at.push_back(at.back() + gap(rng));
    for (unsigned i = 0; i < n + order; ++i) {
        const unsigned idx = i < order ? 0 : (i > n ? n - order + 1 : i - order + 1);
        k[i] = at[idx] / at.back();
    }
}

// A wavy net over [0, 10] x [0, 10] with seeded heights and weights.
void RandomSurface(std::mt19937& rng, unsigned nu, unsigned nv, unsigned char ou, unsigned char ov, bool rational,
                   GBspSurface& s)
{
    long st = ZK_OK;
    ZKGBspSurfaceAllocMem(nu, nv, ou, ov, rational ? 1 : 0, &s, &st);
    ASSERT_EQ(st, ZK_OK);
    std::uniform_real_distribution<double> jitter(-0.4, 0.4), height(-3, 3), weight(0.6, 1.8);
    for (unsigned j = 0; j < nv; ++j)
        for (unsigned i = 0; i < nu; ++i) {
            s.pPoles[j * nu + i] =
                BuildPosition(10.0 * i / (nu - 1) + jitter(rng), 10.0 * j / (nv - 1) + jitter(rng), height(rng));
            if (rational)
                s.pWeights[j * nu + i] = weight(rng);
        }
    RandomKnots(rng, s.pUKnots, nu, ou);
    RandomKnots(rng, s.pVKnots, nv, ov);
    s.length = -1.0;
    s.posOrient = 1;
}

Handle(Geom_BSplineSurface) ToOcct(const GBspSurface& b)
{
    const int nu = static_cast<int>(b.uNumPoles), nv = static_cast<int>(b.vNumPoles);
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const tagGPosition& p = b.pPoles[j * nu + i];
            poles.SetValue(i + 1, j + 1, gp_Pnt(p.x, p.y, p.z));
            weights.SetValue(i + 1, j + 1, b.rational != 0 ? b.pWeights[j * nu + i] : 1.0);
        }
    std::vector<double> uk, vk;
    std::vector<int> um, vm;
    Distinct(b.pUKnots, b.uNumKnots, uk, um);
    Distinct(b.pVKnots, b.vNumKnots, vk, vm);
    return new Geom_BSplineSurface(poles, weights, RealArray(uk), RealArray(vk), IntArray(um), IntArray(vm),
                                   b.uOrder - 1, b.vOrder - 1);
}

Handle(Geom_BSplineCurve) ToOcct(const GBspCurve& b)
{
    const int n = static_cast<int>(b.numPoles);
    TColgp_Array1OfPnt poles(1, n);
    for (int i = 0; i < n; ++i)
        poles.SetValue(i + 1, gp_Pnt(b.pPoles[i].x, b.pPoles[i].y, b.pPoles[i].z));
    std::vector<double> k;
    std::vector<int> m;
    Distinct(b.pKnots, b.numKnots, k, m);
    return new Geom_BSplineCurve(poles, RealArray(k), IntArray(m), b.order - 1);
}

// The least distance from the point to a dense grid of the surface's points.
double SampledDistance(const std::function<tagGPosition(double, double)>& at, const tagGPosition& p)
{
    double best = 1e300;
    const int n = 120;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            best = std::min(best, Distance(at(static_cast<double>(i) / n, static_cast<double>(j) / n), p));
    return best;
}

struct Verdict {
    int points = 0;
    int occt = 0;    // OpenCASCADE found an orthogonal foot
    int agreed = 0;  // and it was as near as ours
};

// Our foot against OpenCASCADE's nearest and the dense sampling: never farther than either (where
// OpenCASCADE's lies farther, it stopped at a local foot, or its only orthogonal foot is inside
// while the nearest point lies on an edge).
void Judge(const tagGPosition& p, const tagGPosition& ours, const Handle(Geom_Surface) & occt,
           const std::function<tagGPosition(double, double)>& at, Verdict& verdict)
{
    const double d = Distance(ours, p);
    const double sampled = SampledDistance(at, p);
    EXPECT_LE(d, sampled + 1e-7) << "a sampled point is nearer to (" << p.x << ", " << p.y << ", " << p.z << ")";
    ++verdict.points;
    GeomAPI_ProjectPointOnSurf proj(gp_Pnt(p.x, p.y, p.z), occt);
    if (proj.NbPoints() == 0)
        return;
    const double theirs = proj.LowerDistance();
    EXPECT_LE(d, theirs + 1e-7) << "OpenCASCADE found a nearer foot for (" << p.x << ", " << p.y << ", " << p.z << ")";
    ++verdict.occt;
    if (std::fabs(d - theirs) < 1e-6)
        ++verdict.agreed;
}

TEST_F(SurfaceProjectionCrosscheck, BsplineSurfacesProjectAsGeomAPIDoes)
{
    std::mt19937 rng(2207);
    Verdict verdict;
    for (int rep = 0; rep < 6; ++rep) {
        SCOPED_TRACE(rep);
        const unsigned char ou = static_cast<unsigned char>(3 + rep % 2), ov = static_cast<unsigned char>(3 + rep / 3);
        GBspSurface s{};
        RandomSurface(rng, ou + 2 + rep % 3, ov + 3, ou, ov, rep % 2 == 1, s);
        Handle(Geom_BSplineSurface) o = ToOcct(s);
        const auto at = [&](double u, double v) {
            tagGPosition q{};
            tagGUnitVector n{};
            long st = ZK_OK;
            ZKBspSurfacePointOutwardNorm(&s, u, v, 0, &q, &n, &st);
            return q;
        };
        std::uniform_real_distribution<double> xy(-1, 11), z(-5, 5), uv(0, 1), off(-0.5, 0.5);
        for (int k = 0; k < 25; ++k) {
            // Points anywhere about the surface, and points just off it along its normal.
            tagGPosition p{};
            if (k % 2 == 0) {
                p = BuildPosition(xy(rng), xy(rng), z(rng));
            } else {
                tagGPosition q{};
                tagGUnitVector n{};
                long st = ZK_OK;
                ZKBspSurfacePointOutwardNorm(&s, uv(rng), uv(rng), 1, &q, &n, &st);
                ASSERT_EQ(st, ZK_OK);
                const double h = off(rng);
                p = BuildPosition(q.x + h * n.x, q.y + h * n.y, q.z + h * n.z);
            }
            double u = -1, v = -1;
            long st = -1;
            ZKBspSurfaceParFromPosition(&s, &p, &u, &v, &st);
            ASSERT_EQ(st, ZK_OK);
            EXPECT_GE(u, 0.0);
            EXPECT_LE(u, 1.0);
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, 1.0);
            Judge(p, at(u, v), o, at, verdict);
        }
        long st = ZK_OK;
        ZKGBspSurfaceFreeMem(&s, &st);
    }
    std::printf("B-spline surfaces: %d points, OpenCASCADE feet %d, as near as ours %d\n", verdict.points, verdict.occt,
                verdict.agreed);
    EXPECT_GT(verdict.agreed, verdict.occt / 2);
}

TEST_F(SurfaceProjectionCrosscheck, RuledSurfacesProjectAsGeomAPIDoesOnGeomFillsRuledSurface)
{
    std::mt19937 rng(2206);
    std::uniform_real_distribution<double> c(-4, 4);
    Verdict verdict;
    for (int rep = 0; rep < 5; ++rep) {
        SCOPED_TRACE(rep);
        // Two cubic B-spline curves over the same knots: the rulings join equal parameters in
        // both libraries.
        GTypedCurve* curves[2] = {nullptr, nullptr};
        for (int which = 0; which < 2; ++which) {
            curves[which] = static_cast<GTypedCurve*>(ZKAlloc(sizeof(GTypedCurve)));
            long st = ZK_OK;
            ZKGTypedCurveAllocMem(GEOM_BSPCURVE, 6, 4, 0, curves[which], &st);
            ASSERT_EQ(st, ZK_OK);
            GBspCurve& b = *static_cast<GBspCurve*>(curves[which]->pRecord);
            for (unsigned i = 0; i < 6; ++i)
                b.pPoles[i] = BuildPosition(2.0 * i + 0.3 * c(rng), c(rng) + 6.0 * which, c(rng) + 3.0 * which);
            const double knots[] = {0, 0, 0, 0, 0.35, 0.6, 1, 1, 1, 1};
            std::copy(knots, knots + 10, b.pKnots);
            b.length = -1;
            b.form = FORM_OPEN;
        }
        GRuled r{curves[0], curves[1], nullptr, 0, 0, 0};
        Handle(Geom_Surface) o = GeomFill::Surface(ToOcct(*static_cast<GBspCurve*>(curves[0]->pRecord)),
                                                   ToOcct(*static_cast<GBspCurve*>(curves[1]->pRecord)));
        ASSERT_FALSE(o.IsNull());
        // The ruled surface's own spline takes the projection; its parameters are the ruled
        // surface's over the base curve's range [0, 1].
        ZDLbsp_surface* lib = nullptr;
        GBspSurface spline{};
        long st = ZK_OK, rc = ZK_OK;
        ZKGRuledToZDLbsp_surface(&r, &lib, &st);
        ASSERT_EQ(st, ZK_OK);
        ZKZDLbsp_surfaceToGBspSurface(lib, &spline, &st);
        ASSERT_EQ(st, ZK_OK);
        BSFreeSurface(&rc, lib);
        const auto at = [&](double u, double v) {
            tagGPosition q{};
            tagGUnitVector n{};
            long s2 = ZK_OK;
            ZKRuledPointOutwardNorm(&r, u, v, 1, &q, &n, &s2);
            return q;
        };
        // OpenCASCADE's surface is ours: its points lie on it.
        std::uniform_real_distribution<double> uv(0, 1), off(-0.3, 0.3);
        for (int k = 0; k < 10; ++k) {
            const gp_Pnt q = o->Value(uv(rng), uv(rng));
            const tagGPosition p = BuildPosition(q.X(), q.Y(), q.Z());
            double u = -1, v = -1;
            ZKBspSurfaceParFromPosition(&spline, &p, &u, &v, &st);
            ASSERT_EQ(st, ZK_OK);
            EXPECT_LT(Distance(at(u, v), p), 1e-7);
        }
        std::uniform_real_distribution<double> x(-1, 11), y(-5, 11), z(-5, 8);
        for (int k = 0; k < 25; ++k) {
            tagGPosition p = BuildPosition(x(rng), y(rng), z(rng));
            if (k % 2 == 1) {
                // Just off the surface along its normal.
                tagGPosition q{};
                tagGUnitVector n{};
                ZKRuledPointOutwardNorm(&r, uv(rng), uv(rng), 1, &q, &n, &st);
                ASSERT_EQ(st, ZK_OK);
                const double h = off(rng);
                p = BuildPosition(q.x + h * n.x, q.y + h * n.y, q.z + h * n.z);
            }
            double u = -1, v = -1;
            ZKBspSurfaceParFromPosition(&spline, &p, &u, &v, &st);
            ASSERT_EQ(st, ZK_OK);
            const tagGPosition foot = at(u, v);
            // The foot is a point of the ruled surface itself at those parameters.
            tagGPosition onSpline{};
            tagGUnitVector n{};
            ZKBspSurfacePointOutwardNorm(&spline, u, v, 0, &onSpline, &n, &st);
            EXPECT_LT(Distance(foot, onSpline), 1e-9);
            Judge(p, foot, o, at, verdict);
        }
        ZKGBspSurfaceFreeMem(&spline, &st);
        ZKGRuledFreeMem(&r, &st);
    }
    std::printf("ruled surfaces: %d points, OpenCASCADE feet %d, as near as ours %d\n", verdict.points, verdict.occt,
                verdict.agreed);
    EXPECT_GT(verdict.agreed, verdict.occt / 2);
}

}  // namespace
