// The per-span power form that every many-point operation builds first, beside OpenCASCADE's
// conversion of a span to its Taylor form (BSplCLib::BuildCache, what its evaluation cache runs
// on entering a span), done for every span. Cubics and rational quadratics of 4 to 2000 spans
// with random knots; items per second are spans. OursPowerForm builds the private form itself
// with its boxes, as the curve/curve solvers do; OursArrayFewPoints is the public array
// evaluation at 8 parameters, whose cost is almost all the build.
#include <BSplCLib.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "nurbs_core.h"
#include "splinecore.h"

namespace {

// One clamped curve with random interior knots, in both libraries' terms.
struct Sample {
    ZDLbsp_curve* ours = nullptr;
    std::unique_ptr<TColgp_Array1OfPnt> poles;
    std::unique_ptr<TColStd_Array1OfReal> weights, flat;
    int degree = 0;
    std::vector<double> params;

    Sample(int order, bool rational, int spans)
    {
        const int n = spans + order - 1;
        degree = order - 1;
        long rc = 0;
        BSAllocCurve(order, n, rational ? 1 : 0, 0, &ours, &rc);
        std::mt19937 rng(static_cast<unsigned>(17 * spans + order));
        std::uniform_real_distribution<double> coord(-10, 10), weight(0.5, 2.0), unit(0.0, 1.0);
        std::vector<double> inner(n - order);
        for (double& u : inner)
            u = 0.001 + 0.998 * unit(rng);
        std::sort(inner.begin(), inner.end());
        poles = std::make_unique<TColgp_Array1OfPnt>(1, n);
        weights = std::make_unique<TColStd_Array1OfReal>(1, n);
        flat = std::make_unique<TColStd_Array1OfReal>(1, n + order);
        for (int i = 0; i < order; ++i) {
            ours->knots[i] = 0.0;
            ours->knots[n + i] = 1.0;
        }
        for (int i = 0; i < n - order; ++i)
            ours->knots[order + i] = inner[i];
        for (int i = 0; i < n + order; ++i)
            flat->SetValue(i + 1, ours->knots[i]);
        for (int i = 0; i < n; ++i) {
            const double x = coord(rng), y = coord(rng), z = coord(rng), w = rational ? weight(rng) : 1.0;
            ours->poles[3 * i] = x * w;
            ours->poles[3 * i + 1] = y * w;
            ours->poles[3 * i + 2] = z * w;
            if (rational)
                ours->weights[i] = w;
            poles->SetValue(i + 1, gp_Pnt(x, y, z));
            weights->SetValue(i + 1, w);
        }
        params.resize(8);
        for (double& u : params)
            u = unit(rng);
    }
    ~Sample()
    {
        long rc;
        BSfreecv(&rc, ours);
    }
};

// Arguments: order, rational (0/1), spans.
Sample& sampleOf(const benchmark::State& st)
{
    static std::map<long, std::unique_ptr<Sample>> all;
    const long key = st.range(0) * 100000 + st.range(1) * 10000 + st.range(2);
    std::unique_ptr<Sample>& s = all[key];
    if (!s)
        s = std::make_unique<Sample>(static_cast<int>(st.range(0)), st.range(1) != 0, static_cast<int>(st.range(2)));
    return *s;
}

void OursPowerForm(benchmark::State& st)
{
    Sample& s = sampleOf(st);
    splinecore::core::CurveView v = splinecore::core::viewOf(s.ours);
    for (auto _ : st) {
        splinecore::core::PowerCurve pc;
        const bool ok = pc.build(v);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(pc.coefficients(0));
    }
    st.SetItemsProcessed(st.iterations() * st.range(2));
}

void OursArrayFewPoints(benchmark::State& st)
{
    Sample& s = sampleOf(st);
    double out[6 * 8];
    long rc;
    for (auto _ : st) {
        BSCurveEvalArray(s.ours, 8, s.params.data(), 1, out, &rc);
        benchmark::DoNotOptimize(out);
    }
    st.SetItemsProcessed(st.iterations() * st.range(2));
}

void OcctSpanCaches(benchmark::State& st)
{
    Sample& s = sampleOf(st);
    const bool rational = st.range(1) != 0;
    const TColStd_Array1OfReal& U = *s.flat;
    const int n = s.poles->Length();
    TColStd_Array2OfReal cache(1, s.degree + 1, 1, rational ? 4 : 3);
    for (auto _ : st) {
        for (int i = s.degree + 1; i <= n; ++i) {
            if (!(U(i) < U(i + 1)))
                continue;
            BSplCLib::BuildCache(U(i), U(i + 1) - U(i), Standard_False, s.degree, i, U, *s.poles,
                                 rational ? s.weights.get() : nullptr, cache);
            benchmark::DoNotOptimize(cache.Value(1, 1));
        }
    }
    st.SetItemsProcessed(st.iterations() * st.range(2));
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->ArgsProduct({{4}, {0}, {4, 37, 500, 2000}});
    b->ArgsProduct({{3}, {1}, {4, 37, 500, 2000}});
    b->ArgNames({"order", "rational", "spans"});
}

}  // namespace

BENCHMARK(OursPowerForm)->Apply(Sizes);
BENCHMARK(OursArrayFewPoints)->Apply(Sizes);
BENCHMARK(OcctSpanCaches)->Apply(Sizes);

BENCHMARK_MAIN();
