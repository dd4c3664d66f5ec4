// Offsets and numeric fillet centres of planar B-splines, ours through the public planar
// interface beside OpenCASCADE's on the same curves in one run.  The curve is a cubic of 10
// poles (x = 4i/9, y = sin 1.1i), its weights alternating w and 1/w: w = 1 is an ordinary
// wave, w = 1e-3 pulls it into near-corners at the heavy poles, where the offset turns round a
// small arc or loops.  The peer's offset is Geom2d_OffsetCurve approximated by
// Geom2dConvert_ApproxCurve to the same tolerance; its fillet centres come from
// Geom2dGcc_Circ2d2TanRad.  The counters give each result's largest departure from the offset
// distance (dense samples of the result against a fine polyline of the base curve, refined by
// Newton), so speed is read beside accuracy.
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dConvert_ApproxCurve.hxx>
#include <Geom2dGcc_Circ2d2TanRad.hxx>
#include <Geom2dGcc_QualifiedCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_OffsetCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GccEnt_Position.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "planekit.h"

namespace {

constexpr int kPoles = 10, kOrder = 4;
constexpr double kDist = 0.1, kTol = 1e-3;

// The wave in both libraries' forms.
struct Wave {
    std::vector<tagGPosition2d> poles;
    std::vector<double> knots, weights;
    GBspCurve2d rec{};
    GTypedCurve2d typed{};
    Handle(Geom2d_BSplineCurve) theirs;

    explicit Wave(double w)
    {
        for (int i = 0; i < kPoles; ++i) {
            poles.push_back(tagGPosition2d{4.0 * i / 9.0, std::sin(1.1 * i)});
            weights.push_back(i % 2 == 0 ? w : 1.0 / w);
        }
        const int spans = kPoles - kOrder + 1;
        for (int i = 0; i < kPoles + kOrder; ++i)
            knots.push_back(i < kOrder ? 0.0 : (i >= kPoles ? 1.0 : static_cast<double>(i - kOrder + 1) / spans));
        rec.pPoles = poles.data();
        rec.pKnots = knots.data();
        rec.pWeights = weights.data();
        rec.rational = w == 1.0 ? 0 : 1;
        if (w == 1.0)
            rec.pWeights = nullptr;
        rec.numPoles = kPoles;
        rec.numKnots = static_cast<std::uint32_t>(knots.size());
        rec.order = kOrder;
        rec.length = -1.0;
        rec.form = FORM_UNKNOWN;
        rec.scope = PLANAR;
        typed = GTypedCurve2d{&rec, GEOM_BSPCURVE2D};
        TColgp_Array1OfPnt2d p(1, kPoles);
        TColStd_Array1OfReal wt(1, kPoles);
        for (int i = 0; i < kPoles; ++i) {
            p.SetValue(i + 1, gp_Pnt2d(poles[i].x, poles[i].y));
            wt.SetValue(i + 1, weights[i]);
        }
        TColStd_Array1OfReal k(1, spans + 1);
        TColStd_Array1OfInteger m(1, spans + 1);
        for (int i = 0; i <= spans; ++i) {
            k.SetValue(i + 1, static_cast<double>(i) / spans);
            m.SetValue(i + 1, i == 0 || i == spans ? kOrder : 1);
        }
        theirs = rec.rational ? new Geom2d_BSplineCurve(p, wt, k, m, kOrder - 1)
                              : new Geom2d_BSplineCurve(p, k, m, kOrder - 1);
    }
};

// Distance from x to the base curve: a polyline fine enough in position and turning, then
// Newton on the foot parameter from the nearest vertex.
class Base {
public:
    explicit Base(const Handle(Geom2d_BSplineCurve) & c) : c_(c)
    {
        const double a = c->FirstParameter(), b = c->LastParameter();
        for (int i = 0; i < 64; ++i)
            refine(a + (b - a) * i / 64, a + (b - a) * (i + 1) / 64, 0);
        t_.push_back(b);
        p_.push_back(c->Value(b));
    }
    double distance(const gp_Pnt2d& x) const
    {
        std::size_t best = 0;
        for (std::size_t i = 1; i < p_.size(); ++i)
            if (p_[i].SquareDistance(x) < p_[best].SquareDistance(x))
                best = i;
        const double lo = t_[best == 0 ? 0 : best - 1], hi = t_[std::min(best + 1, t_.size() - 1)];
        double t = t_[best];
        for (int it = 0; it < 30; ++it) {
            gp_Pnt2d p;
            gp_Vec2d d1, d2;
            c_->D2(t, p, d1, d2);
            const gp_Vec2d r(x, p);
            const double f = r.Dot(d1), df = d1.Dot(d1) + r.Dot(d2);
            if (!(df > 0.0))
                break;
            t = std::clamp(t - f / df, lo, hi);
        }
        return std::min(x.Distance(c_->Value(t)), std::sqrt(p_[best].SquareDistance(x)));
    }

private:
    void refine(double a, double b, int depth)
    {
        const gp_Pnt2d pa = c_->Value(a), pb = c_->Value(b);
        gp_Vec2d da, db;
        gp_Pnt2d q;
        c_->D1(a, q, da);
        c_->D1(b, q, db);
        const bool turns = da.Magnitude() > 0 && db.Magnitude() > 0 && da.Angle(db) > 0.02;
        if (depth < 40 && (pa.Distance(pb) > 2e-3 || turns)) {
            const double m = 0.5 * (a + b);
            refine(a, m, depth + 1);
            refine(m, b, depth + 1);
            return;
        }
        t_.push_back(a);
        p_.push_back(pa);
    }
    Handle(Geom2d_BSplineCurve) c_;
    std::vector<double> t_;
    std::vector<gp_Pnt2d> p_;
};

// Largest |distance - kDist| over dense samples of a curve given by its evaluator.
template <typename At>
double Departure(const Base& base, double a, double b, At at)
{
    double worst = 0.0;
    for (int i = 0; i <= 4000; ++i)
        worst = std::max(worst, std::fabs(base.distance(at(a + (b - a) * i / 4000)) - kDist));
    return worst;
}

tagGPosition2d SidePoint()
{
    return tagGPosition2d{2.0, 5.0};
}

void OursOffset(benchmark::State& state, double w)
{
    Wave wave(w);
    const tagGPosition2d side = SidePoint();
    const long mode = 0;
    long status = 0;
    GTypedCurve2d out{};
    for (auto _ : state) {
        ZKTypedCurveOffset2d(&wave.typed, &side, &kDist, &mode, &out, nullptr, &status);
        benchmark::DoNotOptimize(out.pRecord);
        if (status == ZK_OK)
            ZKGTypedCurveFreeMem2d(&out, &status);
    }
    ZKTypedCurveOffset2d(&wave.typed, &side, &kDist, &mode, &out, nullptr, &status);
    state.counters["status"] = static_cast<double>(status);
    if (status != ZK_OK)
        return;
    const Base base(wave.theirs);
    double lo = 0.0, hi = 0.0;
    ZKTypedCurveGetParameterRange2d(&out, &lo, &hi, &status);
    state.counters["departure"] = Departure(base, lo, hi, [&](double t) {
        tagGPosition2d p{};
        long st = 0;
        ZKGTypedCurveGetPositionFromParameter2d(&out, t, &p, &st);
        return gp_Pnt2d(p.x, p.y);
    });
    state.counters["poles"] = static_cast<double>(static_cast<GBspCurve2d*>(out.pRecord)->numPoles);
    ZKGTypedCurveFreeMem2d(&out, &status);
}

void PeerOffset(benchmark::State& state, double w)
{
    Wave wave(w);
    // Geom2d_OffsetCurve lies to the right of the curve for a positive offset: negative puts it
    // on the side point's side (above).
    Handle(Geom2d_OffsetCurve) off = new Geom2d_OffsetCurve(wave.theirs, -kDist);
    Handle(Geom2d_BSplineCurve) result;
    bool done = false;
    for (auto _ : state) {
        Geom2dConvert_ApproxCurve approx(off, kTol, GeomAbs_C2, 200, 9);
        done = approx.IsDone() && approx.HasResult();
        if (done)
            result = approx.Curve();
        benchmark::DoNotOptimize(result);
    }
    state.counters["status"] = done ? 0.0 : 1.0;
    if (!done)
        return;
    const Base base(wave.theirs);
    state.counters["departure"] =
        Departure(base, result->FirstParameter(), result->LastParameter(), [&](double t) { return result->Value(t); });
    state.counters["poles"] = result->NbPoles();
}

// The line the fillets are taken against: y = 0.3 across the wave.
GLine2d Across()
{
    return GLine2d{tagGPosition2d{-0.5, 0.3}, tagGUnitVector2d{1.0, 0.0}, 0.0, 5.0};
}

void OursFillet(benchmark::State& state, double w)
{
    Wave wave(w);
    GLine2d line = Across();
    const GTypedCurve2d second{&line, GEOM_LINE2D};
    long count = 0, status = 0;
    tagGPosition2d* centres = nullptr;
    for (auto _ : state) {
        ZKNumFilletTCTC2d(&wave.typed, &second, kDist, &count, &centres, &status);
        benchmark::DoNotOptimize(centres);
        ZKFree(centres);
    }
    ZKNumFilletTCTC2d(&wave.typed, &second, kDist, &count, &centres, &status);
    state.counters["status"] = static_cast<double>(status);
    state.counters["centres"] = static_cast<double>(count);
    const Base base(wave.theirs);
    double worst = 0.0;
    for (long i = 0; i < count; ++i)
        worst = std::max({worst, std::fabs(base.distance(gp_Pnt2d(centres[i].x, centres[i].y)) - kDist),
                          std::fabs(std::fabs(centres[i].y - 0.3) - kDist)});
    state.counters["departure"] = worst;
    ZKFree(centres);
}

void PeerFillet(benchmark::State& state, double w)
{
    Wave wave(w);
    Handle(Geom2d_TrimmedCurve) line =
        new Geom2d_TrimmedCurve(new Geom2d_Line(gp_Pnt2d(-0.5, 0.3), gp_Dir2d(1.0, 0.0)), 0.0, 5.0);
    const Geom2dAdaptor_Curve a(wave.theirs), b(line);
    int found = 0;
    std::vector<gp_Pnt2d> centres;
    for (auto _ : state) {
        Geom2dGcc_Circ2d2TanRad solve(Geom2dGcc_QualifiedCurve(a, GccEnt_unqualified),
                                      Geom2dGcc_QualifiedCurve(b, GccEnt_unqualified), kDist, 1e-6);
        found = solve.IsDone() ? solve.NbSolutions() : -1;
        centres.clear();
        for (int i = 1; i <= found; ++i)
            centres.push_back(solve.ThisSolution(i).Location());
        benchmark::DoNotOptimize(found);
    }
    state.counters["status"] = found < 0 ? 1.0 : 0.0;
    state.counters["centres"] = found;
    const Base base(wave.theirs);
    double worst = 0.0;
    for (const gp_Pnt2d& c : centres)
        worst = std::max({worst, std::fabs(base.distance(c) - kDist), std::fabs(std::fabs(c.Y() - 0.3) - kDist)});
    state.counters["departure"] = worst;
}

}  // namespace

BENCHMARK_CAPTURE(OursOffset, ordinary_wave, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PeerOffset, ordinary_wave, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursOffset, weights_1e2, 1e-2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PeerOffset, weights_1e2, 1e-2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursOffset, weights_1e3, 1e-3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PeerOffset, weights_1e3, 1e-3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursFillet, ordinary_wave, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PeerFillet, ordinary_wave, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursFillet, weights_1e3, 1e-3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PeerFillet, weights_1e3, 1e-3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
