// splinecore surfaces against OpenCASCADE, side by side in one run: point and first partial
// derivatives of one bicubic rational surface of 20 x 20 poles with random interior knots, at
// random single points and on a 100 x 100 grid. Items per second are points, so the ratio of
// two rows is the speed-up.  The grid rows per size (sheets of 20, 100 and 200 poles a side)
// set the public calls against GeomAdaptor_Surface made once per grid.
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "splinecore.h"
#include "surface_core.h"
#include "surface_sheets.h"

namespace {

// Each iteration of the single-point rows walks all 1024 pairs in order, so their item count is
// iterations times kPoints and params must hold 2 * kPoints values.
constexpr int kPoints = 1024;
// Grid parameters are k / 99 for k from 0 to 99, so both ends, 0 and 1, are evaluated; that
// division needs kGrid above 1.
constexpr int kGrid = 100;

// One surface as both libraries' records, filled from the same random draws so that both sides
// evaluate the same geometry. The struct owns ours and frees it in the destructor, which is why
// the rows take a Pair by reference and never copy it.
struct Pair {
    ZDLbsp_surface* ours = nullptr;
    Handle(Geom_BSplineSurface) occt;
    std::vector<double> params;  // kPoints (u, v) pairs
    std::vector<double> grid;    // kGrid parameters, in both directions

    Pair()
    {
        const int order = 4, n = 20;
        long rc = 0;
        BSAllocSurface(order, order, n, n, 1, 0, &ours, &rc);
        // The fixed seed gives the same surface and parameters in every run. All values come from
        // this one generator, so adding or moving a draw changes everything drawn after it.
        std::mt19937 rng(20);
        std::uniform_real_distribution<double> coord(-10, 10), weight(0.5, 2.0), unit(0.0, 1.0);
        TColgp_Array2OfPnt poles(1, n, 1, n);
        TColStd_Array2OfReal weights(1, n, 1, n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // The in-plane jitter stays within 0.3 of the pole's index, so neighbours in a row
                // remain at least 0.4 apart in x and the sheet does not fold over in plan, while
                // heights range over 10 either way.
                const double x = i + 0.3 * coord(rng) / 10, y = j + 0.3 * coord(rng) / 10, z = coord(rng);
                const double w = weight(rng);
                // The u index runs fastest: pole i = 3, j = 2 is number 43, with its coordinates
                // at 129 to 131.
                const int k = j * n + i;
                // Our record stores poles already multiplied by their weight; OpenCASCADE takes
                // the plain point and the weight apart.
                ours->poles[3 * k] = w * x;
                ours->poles[3 * k + 1] = w * y;
                ours->poles[3 * k + 2] = w * z;
                ours->weights[k] = w;
                poles.SetValue(i + 1, j + 1, gp_Pnt(x, y, z));
                weights.SetValue(i + 1, j + 1, w);
            }
        // OpenCASCADE wants distinct knots with multiplicities. Here that is 18 knots, 16 interior
        // and two ends, whose multiplicities 4 + 16 + 4 add up to the 24 entries of our flat
        // vector.
        TColStd_Array1OfReal knots(1, n - order + 2);
        TColStd_Array1OfInteger mults(1, n - order + 2);
        std::vector<double> inner(n - order);
        // Interior knots keep to 0.02 to 0.98, away from the ends, so the end multiplicity remains
        // exactly the order. They must be sorted before either record receives them.
        for (double& u : inner)
            u = 0.02 + 0.96 * unit(rng);
        std::sort(inner.begin(), inner.end());
        // Clamped ends: entries 0 to 3 are 0 and entries 20 to 23 are 1, leaving 4 to 19 for the
        // interior knots.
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
        // Values are stored as u, v, u, v, so point k reads entries 2k and 2k + 1.
        for (int k = 0; k < 2 * kPoints; ++k)
            params.push_back(unit(rng));
        for (int k = 0; k < kGrid; ++k)
            grid.push_back(static_cast<double>(k) / (kGrid - 1));
    }
    ~Pair()
    {
        long rc = 0;
        BSFreeSurface(&rc, ours);
    }
};

// Built on the first call and kept until the program ends. The rows call it ahead of their timed
// loop, so construction is not measured.
Pair& Shared()
{
    static Pair p;
    return p;
}

// The view carries the record's own pole, weight and knot pointers, so the record must outlive it.
splinecore::surf::SurfaceView ViewOf(const ZDLbsp_surface* s)
{
    splinecore::surf::SurfaceView v;
    v.uOrder = s->uOrder;
    v.vOrder = s->vOrder;
    v.nu = s->uNumPoles;
    v.nv = s->vNumPoles;
    v.poles = s->poles;
    v.weights = s->weights;
    v.uKnots = s->uKnots;
    v.vKnots = s->vKnots;
    return v;
}

void OursPointD1(benchmark::State& state)
{
    Pair& p = Shared();
    // Position and the two first partials, three doubles each.
    double out[9];
    long rc = 0;
    for (auto _ : state) {
        for (int k = 0; k < kPoints; ++k) {
            BSSurfaceEval(p.ours, p.params[2 * k], p.params[2 * k + 1], 1, out, &rc);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void OcctPointD1(benchmark::State& state)
{
    Pair& p = Shared();
    gp_Pnt q;
    gp_Vec du, dv;
    for (auto _ : state) {
        for (int k = 0; k < kPoints; ++k) {
            p.occt->D1(p.params[2 * k], p.params[2 * k + 1], q, du, dv);
            benchmark::DoNotOptimize(q);
            benchmark::DoNotOptimize(du);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void OursGridD1(benchmark::State& state)
{
    Pair& p = Shared();
    const splinecore::surf::SurfaceView v = ViewOf(p.ours);
    double out[9];
    for (auto _ : state) {
        splinecore::surf::PowerSurface ps;  // built once per grid, as the library's grid calls do
        ps.build(v);
        // v is the outer direction and u the inner one, as in the other grid loops, so both sides
        // meet the spans in the same order.
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                ps.eval(p.grid[i], p.grid[j], 1, out);
                benchmark::DoNotOptimize(out);
            }
    }
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}

// Calls the surface itself for each point, with no adaptor in between.
void OcctGridD1(benchmark::State& state)
{
    Pair& p = Shared();
    gp_Pnt q;
    gp_Vec du, dv;
    for (auto _ : state) {
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                p.occt->D1(p.grid[i], p.grid[j], q, du, dv);
                benchmark::DoNotOptimize(q);
                benchmark::DoNotOptimize(du);
            }
    }
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}

// A sheet of n x n poles as both sides' records, and the grid parameters.
struct SizedPair {
    ZDLbsp_surface* ours = nullptr;
    Handle(Geom_BSplineSurface) occt;
    std::vector<double> grid;

    explicit SizedPair(int n)
    {
        // The sheet must be the wavy kind: a flat one has empty weights, which the loop below
        // indexes. The seed differs by size, 60 for 20 poles and 240 for 200.
        const sheets::Sheet sheet = sheets::Make(n, false, 40 + n);
        long rc = 0;
        BSAllocSurface(sheet.order, sheet.order, n, n, 1, 0, &ours, &rc);
        for (int k = 0; k < n * n; ++k) {
            for (int i = 0; i < 3; ++i)
                ours->poles[3 * k + i] = sheet.weights[k] * sheet.xyz[3 * k + i];
            ours->weights[k] = sheet.weights[k];
        }
        std::copy(sheet.knots.begin(), sheet.knots.end(), ours->uKnots);
        std::copy(sheet.knots.begin(), sheet.knots.end(), ours->vKnots);
        occt = sheets::ToOcct(sheet);
        for (int k = 0; k < kGrid; ++k)
            grid.push_back(static_cast<double>(k) / (kGrid - 1));
    }
    ~SizedPair()
    {
        long rc = 0;
        BSFreeSurface(&rc, ours);
    }
};

SizedPair& Sized(int n)
{
    static std::map<int, std::unique_ptr<SizedPair>> pairs;
    // The lookup creates an empty slot for a new size, which is then filled once; rows of the same
    // size share the sheet.
    auto& p = pairs[n];
    if (!p)
        p = std::make_unique<SizedPair>(n);
    return *p;
}

void OursPublicGrid(benchmark::State& state)
{
    SizedPair& p = Sized(static_cast<int>(state.range(0)));
    // Allocated outside the timed loop, 30000 doubles for 10000 positions.
    std::vector<double> out(3 * kGrid * kGrid);
    long rc = 0;
    for (auto _ : state) {
        BSSurfaceEvalGrid(&rc, p.ours, kGrid, p.grid.data(), kGrid, p.grid.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}

void PeerAdaptorGrid(benchmark::State& state)
{
    SizedPair& p = Sized(static_cast<int>(state.range(0)));
    std::vector<double> out(3 * kGrid * kGrid);
    for (auto _ : state) {
        GeomAdaptor_Surface adaptor(p.occt);  // made once per grid
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                gp_Pnt q;
                adaptor.D0(p.grid[i], p.grid[j], q);
                // Point i = 5, j = 2 is number 205 and starts at entry 615. Storing the points
                // makes this row fill a buffer as large as the one our grid call fills.
                double* o = &out[3 * (j * kGrid + i)];
                o[0] = q.X();
                o[1] = q.Y();
                o[2] = q.Z();
            }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}

// Derivatives go through the single-point call, once per grid point, unlike the position row,
// which makes one call for the whole grid.
void OursPublicGridD1(benchmark::State& state)
{
    SizedPair& p = Sized(static_cast<int>(state.range(0)));
    double out[9];
    long rc = 0;
    for (auto _ : state) {
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                BSSurfaceEval(p.ours, p.grid[i], p.grid[j], 1, out, &rc);
                benchmark::DoNotOptimize(out);
            }
    }
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}

void PeerAdaptorGridD1(benchmark::State& state)
{
    SizedPair& p = Sized(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Made inside the timed loop, so its construction is spread over the 10000 points of each
        // grid.
        GeomAdaptor_Surface adaptor(p.occt);
        gp_Pnt q;
        gp_Vec du, dv;
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                adaptor.D1(p.grid[i], p.grid[j], q, du, dv);
                benchmark::DoNotOptimize(q);
                benchmark::DoNotOptimize(du);
            }
    }
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}

// The argument is the number of poles a side; the grid stays at 100 x 100, so rows of different
// sizes differ in the surface and not in the point count.
void Sizes(benchmark::internal::Benchmark* b)
{
    for (int n : {20, 100, 200})
        b->Arg(n);
}

}  // namespace

BENCHMARK(OursPublicGrid)->Apply(Sizes);
BENCHMARK(PeerAdaptorGrid)->Apply(Sizes);
BENCHMARK(OursPublicGridD1)->Apply(Sizes);
BENCHMARK(PeerAdaptorGridD1)->Apply(Sizes);
BENCHMARK(OursPointD1);
BENCHMARK(OcctPointD1);
BENCHMARK(OursGridD1);
BENCHMARK(OcctGridD1);

BENCHMARK_MAIN();
