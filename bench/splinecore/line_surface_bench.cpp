// Lines against sheets of n x n poles and points projected onto them, ours beside OpenCASCADE
// in one run, a row per size so the growth is on record: crossing and grazing lines against a
// wavy bicubic rational sheet (IntCurveSurface_HInter with its polyhedron and box sorter made
// once per surface), edge-on lines 1e-9 rad out of the plane of a flat sheet, and the nearest
// point of a surface (GeomAPI_ProjectPointOnSurf initialised once per surface).  Items per
// second are lines or points, so the ratio of two rows of one size is the speed-up; each row
// also reports how many hits it found.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "splinecore.h"
#include "surface_sheets.h"

namespace {

constexpr int kLines = 16;
constexpr int kEdgeOn = 8;
constexpr int kPoints = 16;

struct Case {
    sheets::Sheet sheet;
    ZDLbsp_surface* ours = nullptr;
    Handle(Geom_BSplineSurface) occt;
    std::unique_ptr<sheets::PeerLines> peer;
    std::vector<sheets::Line> lines;
    std::vector<double> points;  // kPoints near the surface

    Case(int n, bool flat)
    {
        sheet = sheets::Make(n, flat, 20 + n);
        long rc = 0;
        const bool rational = !sheet.weights.empty();
        BSAllocSurface(sheet.order, sheet.order, n, n, rational, 0, &ours, &rc);
        for (int k = 0; k < n * n; ++k) {
            const double w = rational ? sheet.weights[k] : 1.0;
            for (int i = 0; i < 3; ++i)
                ours->poles[3 * k + i] = w * sheet.xyz[3 * k + i];
            if (rational)
                ours->weights[k] = w;
        }
        std::copy(sheet.knots.begin(), sheet.knots.end(), ours->uKnots);
        std::copy(sheet.knots.begin(), sheet.knots.end(), ours->vKnots);
        occt = sheets::ToOcct(sheet);
        peer = std::make_unique<sheets::PeerLines>(occt);
        auto point = [&](double u, double v, double* out) { BSSurfaceEval(ours, u, v, 1, out, &rc); };
        lines = flat ? sheets::EdgeOn(kEdgeOn, n, 7) : sheets::CrossingAndGrazing(kLines, 7, point);
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> unit(0.0, 1.0), lift(-1.0, 1.0);
        for (int k = 0; k < kPoints; ++k) {
            double pos[3], nrm[3];
            BSSurfaceNormal(ours, unit(rng), unit(rng), 0, nullptr, pos, nrm, &rc);
            const double h = lift(rng);
            for (int i = 0; i < 3; ++i)
                points.push_back(pos[i] + h * nrm[i]);
        }
    }
    ~Case()
    {
        long rc = 0;
        BSFreeSurface(&rc, ours);
    }
};

Case& Shared(int n, bool flat)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<Case>> cases;
    auto& c = cases[{n, flat}];
    if (!c)
        c = std::make_unique<Case>(n, flat);
    return *c;
}

long OursHits(const Case& c)
{
    BSSurfaceDescriptor desc{};
    desc.kind = 98;
    desc.surface = c.ours;
    double pts[300], uv[200];
    long hits = 0;
    for (const sheets::Line& l : c.lines) {
        int16_t allocated = 0;
        long count = 0, rc = 0;
        double *lp = nullptr, *luv = nullptr;
        BSLineSurfaceIntersect(&desc, l.P, l.d, 1, 100, pts, uv, &allocated, &count, &lp, &luv, &rc);
        hits += count;
        BSFreeMemory(lp);
        BSFreeMemory(luv);
        benchmark::DoNotOptimize(pts);
    }
    return hits;
}

long PeerHits(const Case& c)
{
    long hits = 0;
    for (const sheets::Line& l : c.lines)
        hits += static_cast<long>(c.peer->Intersect(l).size());
    return hits;
}

void Lines(benchmark::State& state, bool flat, bool ours)
{
    Case& c = Shared(static_cast<int>(state.range(0)), flat);
    long hits = 0;
    for (auto _ : state)
        hits = ours ? OursHits(c) : PeerHits(c);
    state.counters["hits"] = static_cast<double>(hits);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(c.lines.size()));
}

void OursLineSurface(benchmark::State& state)
{
    Lines(state, false, true);
}
void PeerLineSurface(benchmark::State& state)
{
    Lines(state, false, false);
}
void OursEdgeOnLine(benchmark::State& state)
{
    Lines(state, true, true);
}
void PeerEdgeOnLine(benchmark::State& state)
{
    Lines(state, true, false);
}

void OursPointProject(benchmark::State& state)
{
    Case& c = Shared(static_cast<int>(state.range(0)), false);
    double sum = 0.0;
    for (auto _ : state) {
        sum = 0.0;
        for (int k = 0; k < kPoints; ++k) {
            double u = 0, v = 0, d = 0;
            long rc = 0;
            BSSurfacePointProject(&rc, c.ours, &c.points[3 * k], &u, &v, &d);
            sum += d;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["distances"] = sum;
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void PeerPointProject(benchmark::State& state)
{
    Case& c = Shared(static_cast<int>(state.range(0)), false);
    sheets::PeerFeet feet(c.occt);
    double sum = 0.0;
    for (auto _ : state) {
        sum = 0.0;
        for (int k = 0; k < kPoints; ++k) {
            double u = 0, v = 0, d = 0;
            if (feet.Foot(c.points[3 * k], c.points[3 * k + 1], c.points[3 * k + 2], u, v, d))
                sum += d;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["distances"] = sum;
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int n : {20, 100, 200, 400})
        b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(OursLineSurface)->Apply(Sizes);
BENCHMARK(PeerLineSurface)->Apply(Sizes);
BENCHMARK(OursEdgeOnLine)->Apply(Sizes);
BENCHMARK(PeerEdgeOnLine)->Apply(Sizes);
BENCHMARK(OursPointProject)->Apply(Sizes);
BENCHMARK(PeerPointProject)->Apply(Sizes);

BENCHMARK_MAIN();
