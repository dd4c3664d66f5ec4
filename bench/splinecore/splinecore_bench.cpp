// splinecore against OpenCASCADE, side by side in one run. Every pair evaluates the same curve
// at the same parameters; items per second are points, so the ratio of two rows is the
// speed-up. The curves are cubics of 40 poles with random interior knots, rational or not.
#include <GC_MakeEllipse.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Ellipse.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Elips.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "nurbs_core.h"
#include "splinecore.h"

namespace {

constexpr int kParams = 1024;
constexpr double kPi = numeric::kPi;

// One random cubic of 40 poles, in both libraries.
struct Pair {
    ZDLbsp_curve* ours = nullptr;
    Handle(Geom_BSplineCurve) occt;
    std::vector<double> params;
    std::vector<double> points;

    explicit Pair(bool rational)
    {
        const int order = 4, n = 40;
        long rc = 0;
        BSAllocCurve(order, n, rational ? 1 : 0, 0, &ours, &rc);
        std::mt19937 rng(rational ? 7 : 8);
        std::uniform_real_distribution<double> coord(-10, 10), weight(0.5, 2.0), unit(0.0, 1.0);
        std::vector<double> inner(n - order);
        for (double& u : inner)
            u = 0.02 + 0.96 * unit(rng);
        std::sort(inner.begin(), inner.end());
        for (int i = 0; i < order; ++i) {
            ours->knots[i] = 0.0;
            ours->knots[n + i] = 1.0;
        }
        for (int i = 0; i < n - order; ++i)
            ours->knots[order + i] = inner[i];
        TColgp_Array1OfPnt poles(1, n);
        TColStd_Array1OfReal weights(1, n);
        for (int i = 0; i < n; ++i) {
            const double x = coord(rng), y = coord(rng), z = coord(rng), w = rational ? weight(rng) : 1.0;
            ours->poles[3 * i] = x * w;
            ours->poles[3 * i + 1] = y * w;
            ours->poles[3 * i + 2] = z * w;
            if (rational)
                ours->weights[i] = w;
            poles.SetValue(i + 1, gp_Pnt(x, y, z));
            weights.SetValue(i + 1, w);
        }
        TColStd_Array1OfReal knots(1, n - order + 2);
        TColStd_Array1OfInteger mults(1, n - order + 2);
        knots.SetValue(1, 0.0);
        mults.SetValue(1, order);
        for (int i = 0; i < n - order; ++i) {
            knots.SetValue(i + 2, inner[i]);
            mults.SetValue(i + 2, 1);
        }
        knots.SetValue(n - order + 2, 1.0);
        mults.SetValue(n - order + 2, order);
        occt = rational ? new Geom_BSplineCurve(poles, weights, knots, mults, order - 1)
                        : new Geom_BSplineCurve(poles, knots, mults, order - 1);
        params.resize(kParams);
        for (double& u : params)
            u = unit(rng);
        points.resize(3 * 64);
        for (double& v : points)
            v = coord(rng);
    }
    ~Pair()
    {
        long rc;
        BSfreecv(&rc, ours);
    }
};

Pair& plain()
{
    static Pair p(false);
    return p;
}
Pair& rational()
{
    static Pair p(true);
    return p;
}
Pair& pick(int r)
{
    return r ? rational() : plain();
}

// ---- single-point position and first derivative ----------------------------------------
void OursPointD1(benchmark::State& st)
{
    Pair& p = pick(static_cast<int>(st.range(0)));
    double out[6];
    long rc;
    size_t i = 0;
    for (auto _ : st) {
        BSCurveEvalDerivs(p.ours, p.params[i++ & (kParams - 1)], 1, out, &rc);
        benchmark::DoNotOptimize(out);
    }
    st.SetItemsProcessed(st.iterations());
}
void OcctPointD1(benchmark::State& st)
{
    Pair& p = pick(static_cast<int>(st.range(0)));
    gp_Pnt pt;
    gp_Vec v;
    size_t i = 0;
    for (auto _ : st) {
        p.occt->D1(p.params[i++ & (kParams - 1)], pt, v);
        benchmark::DoNotOptimize(pt);
        benchmark::DoNotOptimize(v);
    }
    st.SetItemsProcessed(st.iterations());
}

// ---- the many-evaluation path: one conversion per call, then Horner per point ----------
void OursManyD1(benchmark::State& st)
{
    Pair& p = pick(static_cast<int>(st.range(0)));
    splinecore::core::CurveView v = splinecore::core::viewOf(p.ours);
    double out[6];
    for (auto _ : st) {
        splinecore::core::PowerCurve pc;
        pc.build(v);
        for (int i = 0; i < kParams; ++i) {
            pc.eval(p.params[i], 1, out);
            benchmark::DoNotOptimize(out);
        }
    }
    st.SetItemsProcessed(st.iterations() * kParams);
}
void OcctManyD1(benchmark::State& st)
{
    Pair& p = pick(static_cast<int>(st.range(0)));
    gp_Pnt pt;
    gp_Vec v;
    for (auto _ : st) {
        for (int i = 0; i < kParams; ++i) {
            p.occt->D1(p.params[i], pt, v);
            benchmark::DoNotOptimize(pt);
            benchmark::DoNotOptimize(v);
        }
    }
    st.SetItemsProcessed(st.iterations() * kParams);
}

// ---- a full ellipse as an exact rational B-spline --------------------------------------
void OursConicToCurve(benchmark::State& st)
{
    ZDLbsp_curve* c = nullptr;
    long rc;
    BSAllocCurve(3, 9, 1, 0, &c, &rc);
    const double centre[3] = {1, 2, 0}, major[3] = {4, 2, 0}, minor[3] = {1, 3.5, 0};
    int16_t kind;
    for (auto _ : st) {
        c->numPoles = 9;
        c->numKnots = 12;
        BSConicToCurve(centre, major, minor, 0.0, 2 * kPi, 0, 0, 0, nullptr, nullptr, nullptr, &kind, c, &rc);
        benchmark::DoNotOptimize(c->poles);
    }
    BSfreecv(&rc, c);
    st.SetItemsProcessed(st.iterations());
}
void OcctConicToCurve(benchmark::State& st)
{
    const gp_Elips e(gp_Ax2(gp_Pnt(1, 2, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), 3.0, 1.5);
    for (auto _ : st) {
        Handle(Geom_Ellipse) g = new Geom_Ellipse(e);
        Handle(Geom_BSplineCurve) b = GeomConvert::CurveToBSplineCurve(g);
        benchmark::DoNotOptimize(b.get());
    }
    st.SetItemsProcessed(st.iterations());
}

// ---- nearest point of the 40-pole curve ------------------------------------------------
void OursProject(benchmark::State& st)
{
    Pair& p = pick(static_cast<int>(st.range(0)));
    double u, foot[3], d;
    long rc;
    size_t i = 0;
    for (auto _ : st) {
        BSProjectPointOnCurve(p.ours, &p.points[3 * (i++ & 63)], &u, foot, &d, &rc);
        benchmark::DoNotOptimize(d);
    }
    st.SetItemsProcessed(st.iterations());
}
void OcctProject(benchmark::State& st)
{
    Pair& p = pick(static_cast<int>(st.range(0)));
    size_t i = 0;
    for (auto _ : st) {
        const double* q = &p.points[3 * (i++ & 63)];
        GeomAPI_ProjectPointOnCurve proj(gp_Pnt(q[0], q[1], q[2]), p.occt);
        double d = proj.NbPoints() > 0 ? proj.LowerDistance() : 0.0;
        benchmark::DoNotOptimize(d);
    }
    st.SetItemsProcessed(st.iterations());
}

}  // namespace

// Argument 0: plain cubic; 1: rational cubic.
BENCHMARK(OursPointD1)->Arg(0)->Arg(1);
BENCHMARK(OcctPointD1)->Arg(0)->Arg(1);
BENCHMARK(OursManyD1)->Arg(0)->Arg(1);
BENCHMARK(OcctManyD1)->Arg(0)->Arg(1);
BENCHMARK(OursConicToCurve);
BENCHMARK(OcctConicToCurve);
BENCHMARK(OursProject)->Arg(0)->Arg(1);
BENCHMARK(OcctProject)->Arg(0)->Arg(1);

BENCHMARK_MAIN();
