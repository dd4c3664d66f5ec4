// A line against a bicubic rational surface of 20 x 20 poles with random interior knots,
// ours beside OpenCASCADE's GeomAPI_IntCS, on the same 64 lines: crossing lines through
// random points of the surface in random directions, and grazing lines laid in the tangent
// plane of a surface point.  Items per second are lines, so the ratio of two rows is the
// speed-up; each run also prints how many hits each side found (theirs also as distinct
// places along the line, since a grazing contact comes back from it as many points).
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
#include <cstring>
#include <random>
#include <vector>

#include "splinecore.h"

namespace {

constexpr int kLines = 64;

struct Pair {
    ZDLbsp_surface* ours = nullptr;
    Handle(Geom_BSplineSurface) occt;
    std::vector<double> lines;  // kLines of (point, unit direction)
    BSSurfaceDescriptor desc;

    Pair()
    {
        const int order = 4, n = 20;
        long rc = 0;
        BSAllocSurface(order, order, n, n, 1, 0, &ours, &rc);
        std::mt19937 rng(20);
        std::uniform_real_distribution<double> coord(-10, 10), weight(0.5, 2.0), unit(0.0, 1.0);
        TColgp_Array2OfPnt poles(1, n, 1, n);
        TColStd_Array2OfReal weights(1, n, 1, n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const double x = i + 0.3 * coord(rng) / 10, y = j + 0.3 * coord(rng) / 10, z = 0.2 * coord(rng);
                const double w = weight(rng);
                const int k = j * n + i;
                ours->poles[3 * k] = w * x;
                ours->poles[3 * k + 1] = w * y;
                ours->poles[3 * k + 2] = w * z;
                ours->weights[k] = w;
                poles.SetValue(i + 1, j + 1, gp_Pnt(x, y, z));
                weights.SetValue(i + 1, j + 1, w);
            }
        TColStd_Array1OfReal knots(1, n - order + 2);
        TColStd_Array1OfInteger mults(1, n - order + 2);
        std::vector<double> inner(n - order);
        for (double& u : inner)
            u = 0.02 + 0.96 * unit(rng);
        std::sort(inner.begin(), inner.end());
        for (int i = 0; i < order; ++i) {
            ours->uKnots[i] = ours->vKnots[i] = 0.0;
            ours->uKnots[n + i] = ours->vKnots[n + i] = 1.0;
        }
        for (int i = 0; i < n - order; ++i)
            ours->uKnots[order + i] = ours->vKnots[order + i] = inner[i];
        knots.SetValue(1, 0.0);
        mults.SetValue(1, order);
        for (int i = 0; i < n - order; ++i) {
            knots.SetValue(i + 2, inner[i]);
            mults.SetValue(i + 2, 1);
        }
        knots.SetValue(n - order + 2, 1.0);
        mults.SetValue(n - order + 2, order);
        occt = new Geom_BSplineSurface(poles, weights, knots, knots, mults, mults, order - 1, order - 1);
        std::uniform_real_distribution<double> dir(-1.0, 1.0);
        for (int k = 0; k < kLines; ++k) {
            const double u = 0.05 + 0.9 * unit(rng), v = 0.05 + 0.9 * unit(rng);
            double out[9], nrm[3], pos[3];
            BSSurfaceEval(ours, u, v, 1, out, &rc);
            BSSurfaceNormal(ours, u, v, 0, nullptr, pos, nrm, &rc);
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
            for (int i = 0; i < 3; ++i)
                lines.push_back(out[i] - 3.0 * d[i] / len);
            for (int i = 0; i < 3; ++i)
                lines.push_back(d[i] / len);
        }
        std::memset(&desc, 0, sizeof desc);
        desc.kind = 98;
        desc.surface = ours;
    }
    ~Pair()
    {
        long rc = 0;
        BSFreeSurface(&rc, ours);
    }
};

Pair& Shared()
{
    static Pair p;
    return p;
}

void OursLineSurface(benchmark::State& state)
{
    Pair& p = Shared();
    double pts[300], uv[200];
    long hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (int k = 0; k < kLines; ++k) {
            int16_t allocated = 0;
            long count = 0, rc = 0;
            double *lp = nullptr, *luv = nullptr;
            BSLineSurfaceIntersect(&p.desc, &p.lines[6 * k], &p.lines[6 * k + 3], 1, 100, pts, uv, &allocated, &count,
                                   &lp, &luv, &rc);
            hits += count;
            BSFreeMemory(lp);
            BSFreeMemory(luv);
            benchmark::DoNotOptimize(pts);
        }
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.SetItemsProcessed(state.iterations() * kLines);
}

void OcctLineSurface(benchmark::State& state)
{
    Pair& p = Shared();
    long hits = 0, distinct = 0;
    for (auto _ : state) {
        hits = 0;
        distinct = 0;
        for (int k = 0; k < kLines; ++k) {
            const double* l = &p.lines[6 * k];
            Handle(Geom_Line) line = new Geom_Line(gp_Lin(gp_Pnt(l[0], l[1], l[2]), gp_Dir(l[3], l[4], l[5])));
            GeomAPI_IntCS inter(line, p.occt);
            hits += inter.IsDone() ? inter.NbPoints() : 0;
            if (!inter.IsDone())
                continue;
            // Points of one contact come back many times: count them apart 1e-4 along the line.
            std::vector<double> t;
            for (int i = 1; i <= inter.NbPoints(); ++i) {
                const gp_Pnt q = inter.Point(i);
                t.push_back((q.X() - l[0]) * l[3] + (q.Y() - l[1]) * l[4] + (q.Z() - l[2]) * l[5]);
            }
            std::sort(t.begin(), t.end());
            for (size_t i = 0; i < t.size(); ++i)
                distinct += i == 0 || t[i] - t[i - 1] > 1e-4;
        }
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["distinct"] = static_cast<double>(distinct);
    state.SetItemsProcessed(state.iterations() * kLines);
}

}  // namespace

BENCHMARK(OursLineSurface)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctLineSurface)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
