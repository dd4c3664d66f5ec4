// splinecore against OpenCASCADE, side by side in one run. Every pair evaluates the same curve
// at the same parameters; items per second are points, so the ratio of two rows is the
// speed-up. The curves are cubics of 40 poles with random interior knots, rational or not.
// Each pair compares public operations with OpenCASCADE's path for the same question: bulk
// evaluation against its plain D1 per point (at random parameters) and against GeomAdaptor_Curve
// (which caches the span it is in: the better path for sorted parameters), the ellipse conversion
// to the same 9-pole form with both records built in the loop.
#include <Convert_EllipseToBSplineCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp_Ax2.hxx>
#include <gp_Elips.hxx>
#include <gp_Elips2d.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "numeric/constants.h"
#include "splinecore.h"

namespace {

constexpr int kParams = 1024;
constexpr double kPi = numeric::kPi;

// One random cubic of 40 poles, in both libraries.
struct Pair {
    ZDLbsp_curve* ours = nullptr;
    Handle(Geom_BSplineCurve) occt;
    std::vector<double> params;
    std::vector<double> sorted;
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
        sorted = params;
        std::sort(sorted.begin(), sorted.end());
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

// ---- bulk evaluation: position and first derivative at 1024 parameters -----------------
// Argument 1 of these rows: 0 random parameters, 1 sorted ones.
const std::vector<double>& paramsOf(Pair& p, int sorted)
{
    return sorted ? p.sorted : p.params;
}

// The public array evaluation: one power-form conversion per call, then Horner per point.
void OursArrayD1(benchmark::State& st)
{
    Pair& p = pick(static_cast<int>(st.range(0)));
    const std::vector<double>& u = paramsOf(p, static_cast<int>(st.range(1)));
    std::vector<double> out(6 * kParams);
    long rc;
    for (auto _ : st) {
        BSCurveEvalArray(p.ours, kParams, u.data(), 1, out.data(), &rc);
        benchmark::DoNotOptimize(out.data());
    }
    st.SetItemsProcessed(st.iterations() * kParams);
}
// OpenCASCADE's cached path: the adaptor keeps the polynomial of the span it is in, built
// again when a parameter falls in another span. Made once per 1024 points, as our call
// converts once.
void OcctAdaptorD1(benchmark::State& st)
{
    Pair& p = pick(static_cast<int>(st.range(0)));
    const std::vector<double>& u = paramsOf(p, static_cast<int>(st.range(1)));
    gp_Pnt pt;
    gp_Vec v;
    for (auto _ : st) {
        GeomAdaptor_Curve a(p.occt);
        for (int i = 0; i < kParams; ++i) {
            a.D1(u[i], pt, v);
            benchmark::DoNotOptimize(pt);
            benchmark::DoNotOptimize(v);
        }
    }
    st.SetItemsProcessed(st.iterations() * kParams);
}
// OpenCASCADE's plain evaluation, point by point: no cache to rebuild when consecutive
// parameters fall in different spans.
void OcctPlainD1(benchmark::State& st)
{
    Pair& p = pick(static_cast<int>(st.range(0)));
    const std::vector<double>& u = paramsOf(p, static_cast<int>(st.range(1)));
    gp_Pnt pt;
    gp_Vec v;
    for (auto _ : st) {
        for (int i = 0; i < kParams; ++i) {
            p.occt->D1(u[i], pt, v);
            benchmark::DoNotOptimize(pt);
            benchmark::DoNotOptimize(v);
        }
    }
    st.SetItemsProcessed(st.iterations() * kParams);
}

// ---- a full ellipse as an exact rational B-spline --------------------------------------
// Ours with the record allocated and freed in the loop, as a caller without a record does.
void OursConicToCurve(benchmark::State& st)
{
    const double centre[3] = {1, 2, 0}, major[3] = {4, 2, 0}, minor[3] = {1, 3.5, 0};
    int16_t kind;
    long rc;
    for (auto _ : st) {
        ZDLbsp_curve* c = nullptr;
        BSAllocCurve(3, 9, 1, 0, &c, &rc);
        BSConicToCurve(centre, major, minor, 0.0, 2 * kPi, 0, 0, 0, nullptr, nullptr, nullptr, &kind, c, &rc);
        benchmark::DoNotOptimize(c->poles);
        BSfreecv(&rc, c);
    }
    st.SetItemsProcessed(st.iterations());
}
// OpenCASCADE's conversion to the same form as ours (four quadratic quarters, 9 poles) and the
// curve record built from it.
void OcctConicToCurve(benchmark::State& st)
{
    const gp_Elips2d e(gp_Ax2d(gp_Pnt2d(1, 2), gp_Dir2d(1, 0)), 3.0, 1.5);
    for (auto _ : st) {
        Convert_EllipseToBSplineCurve conv(e, Convert_TgtThetaOver2_4);
        const int n = conv.NbPoles(), k = conv.NbKnots();
        TColgp_Array1OfPnt2d poles(1, n);
        TColStd_Array1OfReal weights(1, n), knots(1, k);
        TColStd_Array1OfInteger mults(1, k);
        for (int i = 1; i <= n; ++i) {
            poles.SetValue(i, conv.Pole(i));
            weights.SetValue(i, conv.Weight(i));
        }
        for (int i = 1; i <= k; ++i) {
            knots.SetValue(i, conv.Knot(i));
            mults.SetValue(i, conv.Multiplicity(i));
        }
        Handle(Geom2d_BSplineCurve) c =
            new Geom2d_BSplineCurve(poles, weights, knots, mults, conv.Degree(), conv.IsPeriodic());
        benchmark::DoNotOptimize(c->Pole(1));
    }
    st.SetItemsProcessed(st.iterations());
}

// ---- arc-length midpoint on a curve that nearly stands still ---------------------------
// Two straight spans whose middle pole is the joint, weights crowding the parameter there.
void OursMidPointNearlyStill(benchmark::State& st)
{
    ZDLbsp_curve* c = nullptr;
    long rc;
    BSAllocCurve(3, 4, 1, 0, &c, &rc);
    const double xyzw[4][4] = {{0, 0, 0, 1}, {1, 1, 0, 10}, {1, 1, 0, 0.1}, {2, 0, 0, 1}};
    const double knots[7] = {0, 0, 0, 0.5, 1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        for (int d = 0; d < 3; ++d)
            c->poles[3 * i + d] = xyzw[i][d] * xyzw[i][3];
        c->weights[i] = xyzw[i][3];
    }
    std::copy(knots, knots + 7, c->knots);
    double u, p[3];
    for (auto _ : st) {
        BSCurveMidPoint(c, &u, p, &rc);
        benchmark::DoNotOptimize(p);
    }
    BSfreecv(&rc, c);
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
// The peer's projector set up once on the curve and performed for each point, its two ends
// measured as well (its extrema are interior only, ours take the ends).
void OcctProject(benchmark::State& st)
{
    Pair& p = pick(static_cast<int>(st.range(0)));
    GeomAPI_ProjectPointOnCurve proj;
    proj.Init(p.occt, p.occt->FirstParameter(), p.occt->LastParameter());
    const gp_Pnt e0 = p.occt->Value(p.occt->FirstParameter()), e1 = p.occt->Value(p.occt->LastParameter());
    size_t i = 0;
    for (auto _ : st) {
        const double* q = &p.points[3 * (i++ & 63)];
        const gp_Pnt x(q[0], q[1], q[2]);
        proj.Perform(x);
        double d = std::min(x.Distance(e0), x.Distance(e1));
        if (proj.NbPoints() > 0)
            d = std::min(d, proj.LowerDistance());
        benchmark::DoNotOptimize(d);
    }
    st.SetItemsProcessed(st.iterations());
}

}  // namespace

// Argument 0: plain cubic; 1: rational cubic.
BENCHMARK(OursPointD1)->Arg(0)->Arg(1);
BENCHMARK(OcctPointD1)->Arg(0)->Arg(1);
// Bulk rows: {plain or rational, random or sorted parameters}.
BENCHMARK(OursArrayD1)->ArgsProduct({{0, 1}, {0, 1}});
BENCHMARK(OcctAdaptorD1)->ArgsProduct({{0, 1}, {0, 1}});
BENCHMARK(OcctPlainD1)->ArgsProduct({{0, 1}, {0, 1}});
BENCHMARK(OursConicToCurve);
BENCHMARK(OcctConicToCurve);
BENCHMARK(OursMidPointNearlyStill);
BENCHMARK(OursProject)->Arg(0)->Arg(1);
BENCHMARK(OcctProject)->Arg(0)->Arg(1);

BENCHMARK_MAIN();
