// Curve/curve intersection of the spline library beside OpenCASCADE's Geom2dAPI_InterCurveCurve
// on the same curves, in one run: two zigzagging cubic B-splines of 40, 1000 and 2000 poles that
// cross hundreds of times, two waves of a fixed shape (16 crossings) drawn with 1000 and 2000
// poles, and a circular or elliptic arc or a segment against a B-spline.  OpenCASCADE is given each curve in
// its best form: the B-splines as B-splines, the arcs as trimmed circles and ellipses and the
// segment as a trimmed line (its analytic paths); ours takes every curve as the interchange record through the public header.
// The counters give the crossings each found, so that speed is read beside accuracy.
#include <GCE2d_MakeArcOfCircle.hxx>
#include <GCE2d_MakeArcOfEllipse.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <gp_Circ2d.hxx>
#include <gp_Elips2d.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "planekit.h"

namespace {

// A curve both libraries read: our interchange curve and the same as an OpenCASCADE B-spline.
struct Shared {
    ZDLbsp_curve* ours = nullptr;
    Handle(Geom2d_Curve) theirs;
    Shared(ZDLbsp_curve* c, Handle(Geom2d_Curve) analytic) : ours(c), theirs(analytic) {}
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

// A cubic of n poles at (x(i), y(i)), uniform knots.
template <typename X, typename Y>
ZDLbsp_curve* Cubic(int n, X x, Y y)
{
    const int order = 4;
    ZDLbsp_curve* c = nullptr;
    long rc = 0;
    BSAllocCurve(order, n, 0, 0, &c, &rc);
    if (rc != 0)
        std::abort();
    for (int i = 0; i < n; ++i) {
        c->poles[3 * i] = x(i);
        c->poles[3 * i + 1] = y(i);
        c->poles[3 * i + 2] = 0.0;
    }
    for (int i = 0; i < n + order; ++i)
        c->knots[i] = i < order ? 0.0 : (i >= n ? 1.0 : static_cast<double>(i - order + 1) / (n - order + 1));
    return c;
}

// A cubic of n poles zigzagging along x (phase shifts the zigzag): its crossings grow with n.
ZDLbsp_curve* Zigzag(double phase, double amplitude, int n = 40)
{
    return Cubic(
        n, [](int i) { return i * 0.5; }, [&](int i) { return amplitude * std::sin(1.3 * i + phase); });
}

// Eight periods of a wave over [0, 16 pi] drawn with n poles: the shape, and so the crossings
// of two of them, stay as n grows.
ZDLbsp_curve* Wave(double phase, double amplitude, int n)
{
    const double step = 16.0 * std::acos(-1.0) / (n - 1);
    return Cubic(
        n, [&](int i) { return i * step; }, [&](int i) { return amplitude * std::sin(i * step + phase); });
}

const GArc2d kArc{{10.0, -6.0}, {9.0, 0.0}, 1.0, 1, 0.2, 2.9};
const GArc2d kEllipticArc{{10.0, -6.0}, {9.0, 0.0}, 0.7, 1, 0.2, 2.9};

// The arc as our interchange record and as OpenCASCADE's trimmed circle or ellipse.
Shared ArcOf(const GArc2d& arc)
{
    ZDLbsp_curve* c = nullptr;
    long status = 0;
    ZKGArc2dToZDLbsp_curve(&arc, &c, &status);
    if (status != ZK_OK)
        std::abort();
    const double r = std::hypot(arc.majorAxis.x, arc.majorAxis.y);
    const gp_Ax2d axis(gp_Pnt2d(arc.center.x, arc.center.y), gp_Dir2d(arc.majorAxis.x, arc.majorAxis.y));
    const bool ccw = arc.orientation != 0;
    Handle(Geom2d_Curve) theirs;
    if (arc.minorMajorRatio == 1.0)
        theirs = GCE2d_MakeArcOfCircle(gp_Circ2d(axis, r, ccw), arc.startAngle, arc.endAngle, true).Value();
    else
        theirs = GCE2d_MakeArcOfEllipse(gp_Elips2d(axis, r, r * arc.minorMajorRatio, ccw), arc.startAngle, arc.endAngle,
                                        true)
                     .Value();
    return Shared(c, theirs);
}

// A segment across the zigzag, as our two-pole record and as OpenCASCADE's trimmed line.
Shared SegmentAcross()
{
    const double x0 = -1.0, y0 = 0.5, x1 = 21.0, y1 = -0.7;
    ZDLbsp_curve* c = nullptr;
    long rc = 0;
    BSAllocCurve(2, 2, 0, 0, &c, &rc);
    if (rc != 0)
        std::abort();
    const double poles[6] = {x0, y0, 0.0, x1, y1, 0.0}, knots[4] = {0.0, 0.0, 1.0, 1.0};
    std::copy(poles, poles + 6, c->poles);
    std::copy(knots, knots + 4, c->knots);
    Handle(Geom2d_Curve) line;
    line = GCE2d_MakeSegment(gp_Pnt2d(x0, y0), gp_Pnt2d(x1, y1)).Value();
    return Shared(c, line);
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

template <typename Solver>
void Run(benchmark::State& state, const Shared& a, const Shared& b, Solver solve)
{
    long n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = solve(a, b));
    state.counters["crossings"] = static_cast<double>(n);
}

// Argument: the pole count of each curve.
void SplineSplineOurs(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Run(state, Shared(Zigzag(0.0, 2.0, n)), Shared(Zigzag(1.7, 2.5, n)), Ours);
}
void SplineSplineOcct(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Run(state, Shared(Zigzag(0.0, 2.0, n)), Shared(Zigzag(1.7, 2.5, n)), Theirs);
}
void WaveWaveOurs(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Run(state, Shared(Wave(0.0, 1.0, n)), Shared(Wave(1.1, 0.6, n)), Ours);
}
void WaveWaveOcct(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Run(state, Shared(Wave(0.0, 1.0, n)), Shared(Wave(1.1, 0.6, n)), Theirs);
}
// Argument 0: a circular arc, 1: an elliptic arc, against a zigzag of 40 poles.
void ArcSplineOurs(benchmark::State& state)
{
    Run(state, ArcOf(state.range(0) ? kEllipticArc : kArc), Shared(Zigzag(0.4, 3.0)), Ours);
}
void ArcSplineOcct(benchmark::State& state)
{
    Run(state, ArcOf(state.range(0) ? kEllipticArc : kArc), Shared(Zigzag(0.4, 3.0)), Theirs);
}
void SegmentSplineOurs(benchmark::State& state)
{
    Run(state, SegmentAcross(), Shared(Zigzag(0.4, 3.0)), Ours);
}
void SegmentSplineOcct(benchmark::State& state)
{
    Run(state, SegmentAcross(), Shared(Zigzag(0.4, 3.0)), Theirs);
}

}  // namespace

BENCHMARK(SplineSplineOurs)->Arg(40)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SplineSplineOcct)->Arg(40)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(WaveWaveOurs)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(WaveWaveOcct)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ArcSplineOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(ArcSplineOcct)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SegmentSplineOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(SegmentSplineOcct)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
