// Curve/curve intersection of the spline library beside OpenCASCADE's Geom2dAPI_InterCurveCurve
// on the same curves, in one run: two cubic B-splines of 40 poles that cross many times, and a
// circular arc (as its exact rational curve) against a B-spline.  The counters give the
// crossings each found, so that speed is read beside accuracy.
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "planekit.h"

namespace {

// A curve both libraries read: our interchange curve and the same as an OpenCASCADE B-spline.
struct Shared {
    ZDLbsp_curve* ours = nullptr;
    Handle(Geom2d_BSplineCurve) theirs;
    explicit Shared(ZDLbsp_curve* c) : ours(c)
    {
        const int n = c->numPoles, m = n + c->order;
        TColgp_Array1OfPnt2d poles(1, n);
        TColStd_Array1OfReal weights(1, n);
        for (int i = 0; i < n; ++i) {
            const double w = c->rational ? c->weights[i] : 1.0;
            poles.SetValue(i + 1, gp_Pnt2d(c->poles[3 * i] / w, c->poles[3 * i + 1] / w));
            weights.SetValue(i + 1, w);
        }
        std::vector<double> vals;
        std::vector<int> mults;
        for (int i = 0; i < m; ++i) {
            if (i == 0 || c->knots[i] != c->knots[i - 1]) {
                vals.push_back(c->knots[i]);
                mults.push_back(1);
            } else {
                ++mults.back();
            }
        }
        TColStd_Array1OfReal k(1, static_cast<int>(vals.size()));
        TColStd_Array1OfInteger mu(1, static_cast<int>(vals.size()));
        for (std::size_t i = 0; i < vals.size(); ++i) {
            k.SetValue(static_cast<int>(i) + 1, vals[i]);
            mu.SetValue(static_cast<int>(i) + 1, mults[i]);
        }
        theirs = c->rational ? new Geom2d_BSplineCurve(poles, weights, k, mu, c->order - 1)
                             : new Geom2d_BSplineCurve(poles, k, mu, c->order - 1);
    }
    ~Shared()
    {
        long rc = 0;
        BSfreecv(&rc, ours);
    }
};

// A cubic of 40 poles zigzagging along x (phase shifts the zigzag), uniform knots.
ZDLbsp_curve* Zigzag(double phase, double amplitude)
{
    const int n = 40, order = 4;
    ZDLbsp_curve* c = nullptr;
    long rc = 0;
    BSAllocCurve(order, n, 0, 0, &c, &rc);
    for (int i = 0; i < n; ++i) {
        c->poles[3 * i] = i * 0.5;
        c->poles[3 * i + 1] = amplitude * std::sin(1.3 * i + phase);
        c->poles[3 * i + 2] = 0.0;
    }
    for (int i = 0; i < n + order; ++i)
        c->knots[i] = i < order ? 0.0 : (i >= n ? 1.0 : static_cast<double>(i - order + 1) / (n - order + 1));
    return c;
}

ZDLbsp_curve* Arc()
{
    const GArc2d arc{{10.0, -6.0}, {9.0, 0.0}, 1.0, 1, 0.2, 2.9};
    ZDLbsp_curve* c = nullptr;
    long status = 0;
    ZKGArc2dToZDLbsp_curve(&arc, &c, &status);
    if (status != ZK_OK)
        std::abort();
    return c;
}

long Ours(const Shared& a, const Shared& b)
{
    long np = 0, no = 0, rc = 0;
    int16_t fp = 0, fo = 0;
    double *p = nullptr, *p1 = nullptr, *p2 = nullptr, *o = nullptr, *o1 = nullptr, *o2 = nullptr;
    BSCurveCurveIntersect(a.ours, b.ours, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &np, &no, &fp,
                          &fo, &p, &p1, &p2, &o, &o1, &o2, &rc);
    for (double* x : {p, p1, p2, o, o1, o2})
        BSFreeMemory(x);
    return np;
}

long Theirs(const Shared& a, const Shared& b)
{
    Geom2dAPI_InterCurveCurve inter(a.theirs, b.theirs, 1e-6);
    return inter.NbPoints();
}

void SplineSplineOurs(benchmark::State& state)
{
    Shared a(Zigzag(0.0, 2.0)), b(Zigzag(1.7, 2.5));
    long n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = Ours(a, b));
    state.counters["crossings"] = static_cast<double>(n);
}
void SplineSplineOcct(benchmark::State& state)
{
    Shared a(Zigzag(0.0, 2.0)), b(Zigzag(1.7, 2.5));
    long n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = Theirs(a, b));
    state.counters["crossings"] = static_cast<double>(n);
}
void ArcSplineOurs(benchmark::State& state)
{
    Shared a(Arc()), b(Zigzag(0.4, 3.0));
    long n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = Ours(a, b));
    state.counters["crossings"] = static_cast<double>(n);
}
void ArcSplineOcct(benchmark::State& state)
{
    Shared a(Arc()), b(Zigzag(0.4, 3.0));
    long n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = Theirs(a, b));
    state.counters["crossings"] = static_cast<double>(n);
}

}  // namespace

BENCHMARK(SplineSplineOurs);
BENCHMARK(SplineSplineOcct);
BENCHMARK(ArcSplineOurs);
BENCHMARK(ArcSplineOcct);

BENCHMARK_MAIN();
