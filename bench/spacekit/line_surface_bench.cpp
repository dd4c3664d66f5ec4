// Picks on B-spline surface records of n x n poles, ours beside OpenCASCADE in one run, a row
// per size so the growth is on record: ZKXGLineGBspSurface, ZKTypedSurfaceBoreLocate and
// ZKBspSurfaceParFromPosition (the record turned into the library's surface on every call)
// beside IntCurveSurface_HInter with its polyhedron and box sorter made once per surface and
// GeomAPI_ProjectPointOnSurf initialised once per surface.  Crossing and grazing lines meet a
// wavy bicubic rational sheet; edge-on lines run 1e-9 rad out of the plane of a flat sheet (a
// pick in a side view).  Items per second are lines or points, so the ratio of two rows of one
// size is the speed-up.  Each row also reports how many hits (or located surfaces) it found.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "../splinecore/surface_sheets.h"
#include "spacekit.h"

namespace {

constexpr int kLines = 16;
constexpr int kEdgeOn = 8;
constexpr int kPoints = 16;

// One sheet in the forms both libraries read, with the lines and points to try on it. The
// unique_ptr member rules out copying and the declared destructor rules out an implicit move, so
// the arrays in ours have one owner and are released once.
struct Case {
    sheets::Sheet sheet;
    GBspSurface ours{};
    Handle(Geom_BSplineSurface) occt;
    std::unique_ptr<sheets::PeerLines> peer;
    std::vector<sheets::Line> lines;
    std::vector<tagGPosition> points;

    // The order matters: the point lambda reads both ours and occt, so poles, weights and knots
    // must be in place and occt built before any line or point is made.
    Case(int n, bool flat)
    {
        sheet = sheets::Make(n, flat, 20 + n);
        // An empty weight list means a non-rational sheet; pWeights is then neither requested nor
        // written.
        const bool rational = !sheet.weights.empty();
        long st = 0;
        ZKGBspSurfaceAllocMem(n, n, static_cast<unsigned char>(sheet.order), static_cast<unsigned char>(sheet.order),
                              rational ? 1 : 0, &ours, &st);
        // xyz holds three doubles a pole: for n = 20, k runs to 399 and the last pole reads
        // xyz[1197] to xyz[1199]. Poles are stored as plain positions with the weight beside them,
        // not multiplied by it.
        for (int k = 0; k < n * n; ++k) {
            ours.pPoles[k] = BuildPosition(sheet.xyz[3 * k], sheet.xyz[3 * k + 1], sheet.xyz[3 * k + 2]);
            if (rational)
                ours.pWeights[k] = sheet.weights[k];
        }
        // The sheet has one order and one knot vector for both directions, so the same knots serve
        // u and v. This holds only while the surface is n by n.
        std::copy(sheet.knots.begin(), sheet.knots.end(), ours.pUKnots);
        std::copy(sheet.knots.begin(), sheet.knots.end(), ours.pVKnots);
        ours.length = -1.0;
        occt = sheets::ToOcct(sheet);
        peer = std::make_unique<sheets::PeerLines>(occt);
        // Fills nine doubles: the position, then the u and v derivatives. Ours supplies the
        // position and a normal but no derivatives here, so those come from D1 of the OpenCASCADE
        // twin, whose own point q is dropped.
        auto point = [&](double u, double v, double* out) {
            tagGPosition p{};
            tagGUnitVector nrm{};
            ZKBspSurfacePointOutwardNorm(&ours, u, v, 0, &p, &nrm, &st);
            gp_Pnt q;
            gp_Vec du, dv;
            occt->D1(u, v, q, du, dv);
            const double o[9] = {p.x, p.y, p.z, du.X(), du.Y(), du.Z(), dv.X(), dv.Y(), dv.Z()};
            std::copy(o, o + 9, out);
        };
        // Only the wavy sheet's lines are placed with the evaluator; the edge-on ones are made
        // from n alone, without asking either surface.
        lines = flat ? sheets::EdgeOn(kEdgeOn, n, 7) : sheets::CrossingAndGrazing(kLines, 7, point);
        // The fixed seed gives the same points on every run, so timings of two runs can be
        // compared.
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> unit(0.0, 1.0), lift(-1.0, 1.0);
        for (int k = 0; k < kPoints; ++k) {
            tagGPosition p{};
            tagGUnitVector nrm{};
            ZKBspSurfacePointOutwardNorm(&ours, unit(rng), unit(rng), 1, &p, &nrm, &st);
            const double h = lift(rng);
            // Moves a surface point along its unit normal by h between -1 and 1. With h = 0.5 the
            // point starts 0.5 away, and its nearest foot can be no farther than that, though it
            // may lie elsewhere on a wavy sheet.
            points.push_back(BuildPosition(p.x + h * nrm.x, p.y + h * nrm.y, p.z + h * nrm.z));
        }
    }
    ~Case()
    {
        long st = 0;
        ZKGBspSurfaceFreeMem(&ours, &st);
    }
};

// Builds a Case on first request and keeps it until the program ends. The benchmark library may
// call a row's function several times while it settles the iteration count, and this spares
// rebuilding the sheet each time. Every row of one size and shape thus works on identical data.
// The lookup takes no lock, so rows must stay single-threaded.
Case& Shared(int n, bool flat)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<Case>> cases;
    auto& c = cases[{n, flat}];
    if (!c)
        c = std::make_unique<Case>(n, flat);
    return *c;
}

GLine LineOf(const sheets::Line& l)
{
    GLine g{};
    g.rootPoint = BuildPosition(l.P[0], l.P[1], l.P[2]);
    g.direction = BuildUnitVector(l.d[0], l.d[1], l.d[2]);
    // Bounds this wide leave the line practically endless, so its ends do not cut off hits on the
    // sheet.
    g.start = -1e30;
    g.end = 1e30;
    return g;
}

void Intersections(benchmark::State& state, bool flat)
{
    Case& c = Shared(static_cast<int>(state.range(0)), flat);
    long hits = 0;
    for (auto _ : state) {
        // Cleared on each pass, so the counter gives the hits of one pass and does not grow with
        // the iteration count.
        hits = 0;
        for (const sheets::Line& l : c.lines) {
            const GLine g = LineOf(l);
            int count = 0;
            tagGPosition* pts = nullptr;
            long st = 0;
            ZKXGLineGBspSurface(&g, &c.ours, &count, &pts, &st);
            hits += count;
            benchmark::DoNotOptimize(pts);
            // The call hands back a new array for each line; it is released inside the loop, so
            // the row's time includes that memory work.
            ZKFree(pts);
        }
    }
    state.counters["hits"] = static_cast<double>(hits);
    // An item is one line: with 16 lines, 100 passes count as 1600 items.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(c.lines.size()));
}

void BoreLocates(benchmark::State& state, bool flat)
{
    Case& c = Shared(static_cast<int>(state.range(0)), flat);
    // Points at the shared surface without copying it, so the Case must outlive ts; Shared keeps
    // it alive.
    GTypedSurface ts{&c.ours, GEOM_BSPSURFACE};
    long located = 0;
    for (auto _ : state) {
        located = 0;
        for (const sheets::Line& l : c.lines) {
            // Made inside the timed loop, as LineOf is in Intersections, so both rows carry the
            // cost of turning a line into the library's record.
            const tagGBoreLine ray = BuildBoreLine(BuildPosition(l.P[0], l.P[1], l.P[2]),
                                                   BuildUnitVector(l.d[0], l.d[1], l.d[2]), 1e6, -1e6, 0.01);
            int hit = 0;
            long st = 0;
            ZKTypedSurfaceBoreLocate(&ts, ray, &hit, &st);
            located += hit;
        }
    }
    state.counters["located"] = static_cast<double>(located);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(c.lines.size()));
}

// Uses the same Case as Intersections, hence the same lines, so the hits counters of the two rows
// can be set side by side to see whether the libraries agree.
void PeerIntersections(benchmark::State& state, bool flat)
{
    Case& c = Shared(static_cast<int>(state.range(0)), flat);
    long hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const sheets::Line& l : c.lines)
            hits += static_cast<long>(c.peer->Intersect(l).size());
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(c.lines.size()));
}

// A registered function receives only the state, so these thin wrappers fix the sheet, and their
// names become the row names.
void OursXGLine(benchmark::State& state)
{
    Intersections(state, false);
}
void OursBoreLocate(benchmark::State& state)
{
    BoreLocates(state, false);
}
void PeerHInter(benchmark::State& state)
{
    PeerIntersections(state, false);
}
void OursEdgeOnXGLine(benchmark::State& state)
{
    Intersections(state, true);
}
void OursEdgeOnBoreLocate(benchmark::State& state)
{
    BoreLocates(state, true);
}
void PeerEdgeOnHInter(benchmark::State& state)
{
    PeerIntersections(state, true);
}

void OursParFromPosition(benchmark::State& state)
{
    Case& c = Shared(static_cast<int>(state.range(0)), false);
    double sum = 0.0;
    for (auto _ : state) {
        sum = 0.0;
        for (const tagGPosition& p : c.points) {
            double u = 0, v = 0;
            long st = 0;
            ZKBspSurfaceParFromPosition(&c.ours, &p, &u, &v, &st);
            // Summing the parameters makes every result count towards a value the compiler must
            // keep. The sum is not reported.
            sum += u + v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void PeerProjectPoint(benchmark::State& state)
{
    Case& c = Shared(static_cast<int>(state.range(0)), false);
    // Made before the loop, so its set-up is not timed; each pass pays for the projections alone.
    sheets::PeerFeet feet(c.occt);
    double sum = 0.0;
    for (auto _ : state) {
        sum = 0.0;
        for (const tagGPosition& p : c.points) {
            double u = 0, v = 0, d = 0;
            // A point without a foot adds nothing to the sum but still counts as an item.
            if (feet.Foot(p.x, p.y, p.z, u, v, d))
                sum += u + v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// Applied to all rows, so each size has its counterpart in the other library. n is the poles along
// one side: 200 means 40000 poles.
void Sizes(benchmark::internal::Benchmark* b)
{
    for (int n : {20, 100, 200})
        b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

// Eight rows at three sizes share six Cases, one for each size and sheet; whichever row first
// needs a Case builds it before its timed loop.
BENCHMARK(OursXGLine)->Apply(Sizes);
BENCHMARK(OursBoreLocate)->Apply(Sizes);
BENCHMARK(PeerHInter)->Apply(Sizes);
BENCHMARK(OursEdgeOnXGLine)->Apply(Sizes);
BENCHMARK(OursEdgeOnBoreLocate)->Apply(Sizes);
BENCHMARK(PeerEdgeOnHInter)->Apply(Sizes);
BENCHMARK(OursParFromPosition)->Apply(Sizes);
BENCHMARK(PeerProjectPoint)->Apply(Sizes);

BENCHMARK_MAIN();
