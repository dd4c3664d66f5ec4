// A line against a bicubic rational B-spline surface record of 20 x 20 poles with random
// interior knots, ours (ZKXGLineGBspSurface, the record turned into the library's surface on
// every call) beside OpenCASCADE's GeomAPI_IntCS, on the same 64 lines: crossing lines through
// random points of the surface in random directions, and grazing lines laid in the tangent plane
// of a surface point.  Items per second are lines, so the ratio of the two rows is the speed-up.
// Each run also counts the grazing touches each side missed (no hit within 1e-5 of the point the
// line was laid on).
#include <GeomAPI_IntCS.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Line.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Dir.hxx>
#include <gp_Lin.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "spacekit.h"

namespace {

constexpr int kLines = 64;

struct Pair {
    GBspSurface ours{};
    Handle(Geom_BSplineSurface) occt;
    std::vector<GLine> lines;
    std::vector<tagGPosition> aims;  // the surface point each line was laid through

    Pair()
    {
        const int order = 4, n = 20;
        long st = 0;
        ZKGBspSurfaceAllocMem(n, n, order, order, 1, &ours, &st);
        std::mt19937 rng(20);
        std::uniform_real_distribution<double> coord(-10, 10), weight(0.5, 2.0), unit(0.0, 1.0);
        TColgp_Array2OfPnt poles(1, n, 1, n);
        TColStd_Array2OfReal weights(1, n, 1, n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const double x = i + 0.3 * coord(rng) / 10, y = j + 0.3 * coord(rng) / 10, z = 0.2 * coord(rng);
                const double w = weight(rng);
                const int k = j * n + i;
                ours.pPoles[k] = BuildPosition(x, y, z);
                ours.pWeights[k] = w;
                poles.SetValue(i + 1, j + 1, gp_Pnt(x, y, z));
                weights.SetValue(i + 1, j + 1, w);
            }
        std::vector<double> inner(n - order);
        for (double& u : inner)
            u = 0.02 + 0.96 * unit(rng);
        std::sort(inner.begin(), inner.end());
        TColStd_Array1OfReal knots(1, n - order + 2);
        TColStd_Array1OfInteger mults(1, n - order + 2);
        for (int i = 0; i < order; ++i) {
            ours.pUKnots[i] = ours.pVKnots[i] = 0.0;
            ours.pUKnots[n + i] = ours.pVKnots[n + i] = 1.0;
        }
        for (int i = 0; i < n - order; ++i)
            ours.pUKnots[order + i] = ours.pVKnots[order + i] = inner[i];
        knots.SetValue(1, 0.0);
        mults.SetValue(1, order);
        for (int i = 0; i < n - order; ++i) {
            knots.SetValue(i + 2, inner[i]);
            mults.SetValue(i + 2, 1);
        }
        knots.SetValue(n - order + 2, 1.0);
        mults.SetValue(n - order + 2, order);
        ours.length = -1.0;
        occt = new Geom_BSplineSurface(poles, weights, knots, knots, mults, mults, order - 1, order - 1);

        ZDLbsp_surface* lib = nullptr;
        ZKGBspSurfaceToZDLbsp_surface(&ours, &lib, &st);
        std::uniform_real_distribution<double> dir(-1.0, 1.0);
        for (int k = 0; k < kLines; ++k) {
            const double u = 0.05 + 0.9 * unit(rng), v = 0.05 + 0.9 * unit(rng);
            double out[9], nrm[3], pos[3];
            long rc = 0;
            BSSurfaceEval(lib, u, v, 1, out, &rc);
            BSSurfaceNormal(lib, u, v, 0, nullptr, pos, nrm, &rc);
            double d[3];
            if (k % 2 == 0) {
                for (double& c : d)
                    c = dir(rng);
            } else {
                const double a = dir(rng), b = dir(rng);
                for (int i = 0; i < 3; ++i)
                    d[i] = a * out[3 + i] + b * out[6 + i];
            }
            const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            GLine l{};
            l.rootPoint =
                BuildPosition(out[0] - 3.0 * d[0] / len, out[1] - 3.0 * d[1] / len, out[2] - 3.0 * d[2] / len);
            l.direction = BuildUnitVector(d[0], d[1], d[2]);
            l.start = -1e30;
            l.end = 1e30;
            lines.push_back(l);
            aims.push_back(BuildPosition(out[0], out[1], out[2]));
        }
        long rc = 0;
        BSFreeSurface(&rc, lib);
    }
    ~Pair()
    {
        long st = 0;
        ZKGBspSurfaceFreeMem(&ours, &st);
    }
};

Pair& Shared()
{
    static Pair p;
    return p;
}

bool Near(double x, double y, double z, const tagGPosition& q)
{
    return std::sqrt((x - q.x) * (x - q.x) + (y - q.y) * (y - q.y) + (z - q.z) * (z - q.z)) <= 1e-5;
}

void OursLineSurfaceRecord(benchmark::State& state)
{
    Pair& p = Shared();
    long hits = 0, missed = 0;
    for (auto _ : state) {
        hits = 0;
        missed = 0;
        for (int k = 0; k < kLines; ++k) {
            int count = 0;
            tagGPosition* pts = nullptr;
            long st = 0;
            ZKXGLineGBspSurface(&p.lines[k], &p.ours, &count, &pts, &st);
            hits += count;
            if (k % 2 == 1) {
                bool touched = false;
                for (int i = 0; i < count; ++i)
                    touched = touched || Near(pts[i].x, pts[i].y, pts[i].z, p.aims[k]);
                missed += !touched;
            }
            benchmark::DoNotOptimize(pts);
            ZKFree(pts);
        }
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["missedGrazing"] = static_cast<double>(missed);
    state.SetItemsProcessed(state.iterations() * kLines);
}

void OcctLineSurface(benchmark::State& state)
{
    Pair& p = Shared();
    long hits = 0, missed = 0;
    for (auto _ : state) {
        hits = 0;
        missed = 0;
        for (int k = 0; k < kLines; ++k) {
            const GLine& l = p.lines[k];
            Handle(Geom_Line) line = new Geom_Line(gp_Lin(gp_Pnt(l.rootPoint.x, l.rootPoint.y, l.rootPoint.z),
                                                          gp_Dir(l.direction.x, l.direction.y, l.direction.z)));
            GeomAPI_IntCS inter(line, p.occt);
            const int n = inter.IsDone() ? inter.NbPoints() : 0;
            hits += n;
            if (k % 2 == 1) {
                bool touched = false;
                for (int i = 1; i <= n; ++i) {
                    const gp_Pnt q = inter.Point(i);
                    touched = touched || Near(q.X(), q.Y(), q.Z(), p.aims[k]);
                }
                missed += !touched;
            }
        }
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["missedGrazing"] = static_cast<double>(missed);
    state.SetItemsProcessed(state.iterations() * kLines);
}

}  // namespace

BENCHMARK(OursLineSurfaceRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctLineSurface)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
