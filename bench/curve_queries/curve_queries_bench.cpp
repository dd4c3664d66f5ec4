// Latency of minimum distance and point projection on the hard cases a drafting user meets:
// kinked curves (polylines, line strings), ties (concentric arcs, identical curves, an arc
// against its own centre), high degree, far coordinates, nearly parallel lines and tangent
// circles.  Each case runs ours through the public headers and, where OpenCASCADE answers the
// same question, its best path beside it: the extrema object initialised once with prebuilt
// adaptors and performed again, its trimmed end distances taken into account, and the point
// projector initialised once and reused.  The label `dist` is the distance each found, so
// that speed is read beside the answer (the peer's 1e+150 is a parallel answer without a pair).
#include <Adaptor2d_Curve2d.hxx>
#include <Extrema_ExtCC.hxx>
#include <Extrema_ExtCC2d.hxx>
#include <Extrema_POnCurv.hxx>
#include <Extrema_POnCurv2d.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp_Ax2.hxx>
#include <Standard_Failure.hxx>
#include <gp_Ax22d.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "planekit.h"
#include "spacekit.h"

namespace {

// ---- our records ------------------------------------------------------------------------------

// A clamped curve of the given unweighted poles (x, y, z), uniform interior knots.
ZDLbsp_curve* Spline(const std::vector<gp_Pnt>& poles, int order, const std::vector<double>& weights = {})
{
    // Poles arrive unweighted and are stored multiplied by their weight, three numbers to a pole.
    // A pole (2, 4, 0) of weight 0.5 is written as 1, 2, 0 beside the weight 0.5; KnotsOf divides
    // it out again for the peer.
    const int n = static_cast<int>(poles.size());
    ZDLbsp_curve* c = nullptr;
    long rc = 0;
    BSAllocCurve(order, n, weights.empty() ? 0 : 1, 0, &c, &rc);
    for (int i = 0; i < n; ++i) {
        const double w = weights.empty() ? 1.0 : weights[i];
        c->poles[3 * i] = poles[i].X() * w;
        c->poles[3 * i + 1] = poles[i].Y() * w;
        c->poles[3 * i + 2] = poles[i].Z() * w;
        // The weight array is written only when the record was asked for as rational, the third
        // argument of the allocation above.
        if (!weights.empty())
            c->weights[i] = w;
    }
    // Gives `order` zeros, evenly spaced interior knots and `order` ones. For 3 poles of order 2
    // that is 0, 0, 1/2, 1, 1: the curve starts and ends on its end poles and has its corner at
    // the middle pole.
    for (int i = 0; i < n + order; ++i)
        c->knots[i] = i < order ? 0.0 : (i >= n ? 1.0 : static_cast<double>(i - order + 1) / (n - order + 1));
    return c;
}

// The circular arc about (cx, cy) of radius r from angle a0 sweeping s, in z = 0.
ZDLbsp_curve* CircleArc(double cx, double cy, double r, double a0, double s)
{
    ZDLbsp_curve* c = nullptr;
    long rc = 0;
    // Order 3 with nine weighted poles is the usual form of a full circle in four quarters, so the
    // same allocation also serves the shorter sweeps.
    BSAllocCurve(3, 9, 1, 0, &c, &rc);
    // The axes are given as points on the circle, not as vectors from the centre: for centre (3,
    // 4) and radius 2 they are (5, 4) and (3, 6). Leaving out cx and cy here would go unnoticed
    // for arcs about the origin.
    const double centre[3] = {cx, cy, 0}, major[3] = {cx + r, cy, 0}, minor[3] = {cx, cy + r, 0};
    const double normal[3] = {0, 0, 1};
    int16_t kind = 0;
    BSConicToCurve(centre, major, minor, a0, s, 0, 0, 0, normal, nullptr, nullptr, &kind, c, &rc);
    return c;
}

// The whole ellipse about the origin with semi-axes a along x and b along y.
ZDLbsp_curve* Ellipse(double a, double b)
{
    ZDLbsp_curve* c = nullptr;
    long rc = 0;
    BSAllocCurve(3, 9, 1, 0, &c, &rc);
    // The centre is the origin, so the axis end points have the same coordinates as the axis
    // vectors. A version with another centre would have to add it to both, as CircleArc does.
    const double centre[3] = {0, 0, 0}, major[3] = {a, 0, 0}, minor[3] = {0, b, 0}, normal[3] = {0, 0, 1};
    int16_t kind = 0;
    BSConicToCurve(centre, major, minor, 0.0, 2 * M_PI, 0, 0, 0, normal, nullptr, nullptr, &kind, c, &rc);
    return c;
}

// Sole owner of the records the benchmarks share; the closures hold bare pointers to them. It has
// to outlive the run and must not be copied, since a copy would free the same records a second
// time.
struct Owned {
    std::vector<ZDLbsp_curve*> curves;
    ~Owned()
    {
        long rc = 0;
        for (ZDLbsp_curve* c : curves)
            BSfreecv(&rc, c);
    }
    // Hands the pointer straight back, so a record can be built, registered for release and named
    // in one expression.
    ZDLbsp_curve* Keep(ZDLbsp_curve* c)
    {
        curves.push_back(c);
        return c;
    }
};

// ---- the peer's curves ------------------------------------------------------------------------

template <class Poles, class Point>
void KnotsOf(const ZDLbsp_curve* c, Poles& poles, TColStd_Array1OfReal& weights, std::vector<double>& vals,
             std::vector<int>& mults, Point make)
{
    for (int i = 0; i < c->numPoles; ++i) {
        // Weights are read only from a rational record. Dividing by w turns the stored,
        // premultiplied pole back into the plain point the peer's constructors expect.
        const double w = c->rational ? c->weights[i] : 1.0;
        poles.SetValue(i + 1, make(c->poles[3 * i] / w, c->poles[3 * i + 1] / w, c->poles[3 * i + 2] / w));
        weights.SetValue(i + 1, w);
    }
    // Runs of equal knots become one value with a multiplicity: 0, 0, 0.5, 1, 1 gives the values
    // 0, 0.5, 1 with multiplicities 2, 1, 2. The comparison is exact, so knots that differ only by
    // rounding would count as separate values. The test i == 0 comes first to keep knots[-1] from
    // being read.
    for (int i = 0; i < c->numPoles + c->order; ++i) {
        if (i == 0 || c->knots[i] != c->knots[i - 1]) {
            vals.push_back(c->knots[i]);
            mults.push_back(1);
        } else {
            ++mults.back();
        }
    }
}

// One conversion for both dimensions: Geom and Poles pick the peer's class and pole array, and
// `make` turns three coordinates into its point type. Knots are gathered in vectors first because
// the number of distinct values, which sizes the peer's arrays, is known only after the merge.
template <class Geom, class Poles, class Point>
Handle(Geom) PeerSpline(const ZDLbsp_curve* c, Point make)
{
    Poles poles(1, c->numPoles);
    TColStd_Array1OfReal weights(1, c->numPoles);
    std::vector<double> vals;
    std::vector<int> mults;
    KnotsOf(c, poles, weights, vals, mults, make);
    const int m = static_cast<int>(vals.size());
    TColStd_Array1OfReal k(1, m);
    TColStd_Array1OfInteger mu(1, m);
    for (int i = 0; i < m; ++i) {
        k.SetValue(i + 1, vals[i]);
        mu.SetValue(i + 1, mults[i]);
    }
    // The peer takes the degree, one less than our order. Its multiplicities must add up to poles
    // + degree + 1: for a polyline of 3 poles, 2 + 1 + 2 = 5 = 3 + 1 + 1. The weights are passed
    // for unweighted curves too, as ones.
    return new Geom(poles, weights, k, mu, c->order - 1);
}

// Drops z, so it stands for the record only when the curve lies in z = 0. The adaptor shares
// ownership of the spline through its handle, which lets the local handle go.
Geom2dAdaptor_Curve Peer2d(const ZDLbsp_curve* c)
{
    Handle(Geom2d_BSplineCurve) h = PeerSpline<Geom2d_BSplineCurve, TColgp_Array1OfPnt2d>(
        c, [](double x, double y, double) { return gp_Pnt2d(x, y); });
    return Geom2dAdaptor_Curve(h);
}
Handle(Geom_BSplineCurve) Peer3d(const ZDLbsp_curve* c)
{
    return PeerSpline<Geom_BSplineCurve, TColgp_Array1OfPnt>(
        c, [](double x, double y, double z) { return gp_Pnt(x, y, z); });
}
// The direction is normalised by gp_Dir2d, so the line's parameter is length and the segment runs
// from 0 to l. The two ends must differ, as a zero direction raises.
Geom2dAdaptor_Curve PeerSegment(double x0, double y0, double x1, double y1)
{
    const double l = std::hypot(x1 - x0, y1 - y0);
    return Geom2dAdaptor_Curve(new Geom2d_Line(gp_Pnt2d(x0, y0), gp_Dir2d(x1 - x0, y1 - y0)), 0.0, l);
}
// Takes the end angle a1, whereas CircleArc takes a sweep. The two agree only for arcs that start
// at angle 0.
Geom2dAdaptor_Curve PeerArc(double cx, double cy, double r, double a0, double a1)
{
    return Geom2dAdaptor_Curve(new Geom2d_Circle(gp_Ax22d(gp_Pnt2d(cx, cy), gp_Dir2d(1, 0)), r), a0, a1);
}

// The whole ellipse about the origin with semi-axes a along x and b along y, as the peer's own
// ellipse (its best path, beside the same ellipse given as our record).
Geom2dAdaptor_Curve PeerEllipse(double a, double b)
{
    // a must be at least b, since the peer's ellipse refuses a major radius smaller than the minor
    // one.
    return Geom2dAdaptor_Curve(new Geom2d_Ellipse(gp_Ax22d(gp_Pnt2d(0, 0), gp_Dir2d(1, 0)), a, b), 0.0, 2 * M_PI);
}

// The peer's least distance from a performed extrema object: interior extrema and the
// trimmed ends. (A parallel answer without a distance raises; the ends still count.)
template <class Point, class Extrema>
double Least(const Extrema& ext)
{
    // Everything is compared as squares until the return. An unfinished computation, or a raise
    // before a value has been taken, leaves this start in place, and its root is the 1e150 seen in
    // the label.
    double best = 1e300;
    if (ext.IsDone())
        try {
            // Extrema are numbered from 1. The parallel test stands first in the condition, so a
            // parallel answer skips the loop and is read below as a single constant distance.
            for (int i = 1; !ext.IsParallel() && i <= ext.NbExt(); ++i)
                best = std::min(best, ext.SquareDistance(i));
            if (ext.IsParallel())
                best = std::min(best, ext.SquareDistance(1));
            double d11, d12, d21, d22;
            Point p11, p12, p21, p22;
            // The four values pair each end of one curve with each end of the other. The points
            // are filled because the call asks for them; only the distances are used.
            ext.TrimmedSquareDistances(d11, d12, d21, d22, p11, p12, p21, p22);
            best = std::min({best, d11, d12, d21, d22});
        } catch (const Standard_Failure&) {
        }
    return std::sqrt(best);
}

// `b` is set as the second curve and `a` is performed against it. Initialize runs on each call, so
// in PeerPair it is part of the measured time, whereas PeerLeast3d repeats Perform alone.
double PeerLeast(Extrema_ExtCC2d& ext, const Geom2dAdaptor_Curve& a, const Geom2dAdaptor_Curve& b)
{
    ext.Initialize(b, b.FirstParameter(), b.LastParameter());
    ext.Perform(a, a.FirstParameter(), a.LastParameter());
    return Least<gp_Pnt2d>(ext);
}

// The curves were given to the constructor, so performing again recomputes the same pair.
double PeerLeast3d(Extrema_ExtCC& ext)
{
    ext.Perform();
    return Least<gp_Pnt>(ext);
}

// ---- runners ----------------------------------------------------------------------------------

void Report(benchmark::State& st, double dist, bool ok)
{
    // Nine significant digits with sign and a three-digit exponent take at most 16 characters, so
    // the text with its prefix and terminator fits well within 40.
    char text[40];
    std::snprintf(text, sizeof text, "dist=%.9g", dist);
    st.SetLabel(text);
    if (!ok)
        st.SkipWithError("the call failed");
}

// Ours: BSCurveCurveMinDist on two records.
void OursPair(benchmark::State& st, const ZDLbsp_curve* a, const ZDLbsp_curve* b)
{
    double d = 0.0;
    long rc = 0;
    for (auto _ : st) {
        // The call hands back four arrays, released on each pass, so their allocation and release
        // are part of the time. Declaring the pointers inside the loop starts each pass from null
        // and keeps a pointer of the previous pass from being freed twice.
        long count = 0;
        double *p1 = nullptr, *p2 = nullptr, *x1 = nullptr, *x2 = nullptr;
        BSCurveCurveMinDist(a, b, &count, &p1, &p2, &x1, &x2, &d, &rc);
        for (double* p : {p1, p2, x1, x2})
            BSFreeMemory(p);
        benchmark::DoNotOptimize(d);
    }
    // Both the distance and the status are those of the last pass; each pass poses the same
    // question.
    Report(st, d, rc == 0);
}

// The adaptors are built by the caller as arguments and live until this function returns, so their
// construction stays out of the timed loop.
void PeerPair(benchmark::State& st, const Geom2dAdaptor_Curve& a, const Geom2dAdaptor_Curve& b)
{
    Extrema_ExtCC2d ext;
    double d = 0.0;
    for (auto _ : st) {
        d = PeerLeast(ext, a, b);
        benchmark::DoNotOptimize(d);
    }
    // The peer has no status to pass on here; a computation that found nothing shows as the huge
    // distance from Least.
    Report(st, d, true);
}

// The typed curves are copied, but each is just a pointer with a type tag; the records themselves
// stay in Store. `infinite` goes to the call unchanged, and the results land in locals, so nothing
// has to be released.
void OursTyped(benchmark::State& st, GTypedCurve2d a, GTypedCurve2d b, int infinite)
{
    double d = 0.0;
    long status = 0;
    for (auto _ : st) {
        tagGPosition2d pa{}, pb{};
        double ta = 0, tb = 0;
        ZKMinDistInfTCTC2d(&a, &b, infinite, &pa, &pb, &ta, &tb, &d, &status);
        benchmark::DoNotOptimize(d);
    }
    Report(st, d, status == 0);
}

void OursSpatial(benchmark::State& st, GTypedCurve a, GTypedCurve b)
{
    double d = 0.0;
    long status = 0;
    for (auto _ : st) {
        // As in OursPair, the arrays belong to the pass that received them, though these go back
        // through ZKFree.
        int count = 0;
        double *t1 = nullptr, *t2 = nullptr;
        tagGPosition *p1 = nullptr, *p2 = nullptr;
        ZKMinDistBet2TypedCurves(&a, &b, &count, &t1, &t2, &p1, &p2, &d, &status);
        ZKFree(t1);
        ZKFree(t2);
        ZKFree(p1);
        ZKFree(p2);
        benchmark::DoNotOptimize(d);
    }
    Report(st, d, status == 0);
}

void PeerSpatial(benchmark::State& st, const Handle(Geom_Curve) & a, const Handle(Geom_Curve) & b)
{
    // The adaptors and the extrema object are built once, before the timing starts. The adaptors
    // are declared first so that they outlast the object that works on them.
    GeomAdaptor_Curve ca(a), cb(b);
    Extrema_ExtCC ext(ca, cb);
    double d = 0.0;
    for (auto _ : st) {
        d = PeerLeast3d(ext);
        benchmark::DoNotOptimize(d);
    }
    Report(st, d, true);
}

// Ours: the nearest point of a record to each of the points in turn.
void OursProject(benchmark::State& st, const ZDLbsp_curve* c, const std::vector<gp_Pnt>& points)
{
    double d = 0.0;
    long rc = 0;
    std::size_t i = 0;
    for (auto _ : st) {
        // The points are taken round robin, so the time is an average over them. The list must not
        // be empty, as the index is taken modulo its size.
        const gp_Pnt& q = points[i++ % points.size()];
        const double p[3] = {q.X(), q.Y(), q.Z()};
        double u = 0.0, foot[3];
        BSProjectPointOnCurve(c, p, &u, foot, &d, &rc);
        benchmark::DoNotOptimize(d);
    }
    // The last timed point depends on how many iterations the library chose: 100 passes over 64
    // points end at index 35. This untimed call fixes the label to one point, whatever the count.
    const double p0[3] = {points[0].X(), points[0].Y(), points[0].Z()};
    double u = 0.0, foot[3];
    BSProjectPointOnCurve(c, p0, &u, foot, &d, &rc);
    Report(st, d, rc == 0);  // the answer for the first point
}

// The peer's projector initialised once on the curve and performed for each point; its
// extrema are interior only, so the two ends are measured as well.
void PeerProject(benchmark::State& st, const Handle(Geom_Curve) & c, const std::vector<gp_Pnt>& points)
{
    GeomAPI_ProjectPointOnCurve proj;
    proj.Init(c, c->FirstParameter(), c->LastParameter());
    // The ends do not depend on the query point, so they are evaluated once; only the two
    // distances to them are measured in the loop.
    const gp_Pnt e0 = c->Value(c->FirstParameter()), e1 = c->Value(c->LastParameter());
    double d = 0.0;
    std::size_t i = 0;
    for (auto _ : st) {
        const gp_Pnt& q = points[i++ % points.size()];
        proj.Perform(q);
        // Starting from the ends gives an answer even when the projector reports no point. For an
        // arc of radius 2 seen from its own centre, either end already gives 2.
        d = std::min(q.Distance(e0), q.Distance(e1));
        if (proj.NbPoints() > 0)
            d = std::min(d, proj.LowerDistance());
        benchmark::DoNotOptimize(d);
    }
    // Repeats the steps of the loop for the first point, untimed, so the label answers the same
    // question as the one in OursProject.
    proj.Perform(points[0]);
    d = std::min(points[0].Distance(e0), points[0].Distance(e1));
    if (proj.NbPoints() > 0)
        d = std::min(d, proj.LowerDistance());
    Report(st, d, true);  // the answer for the first point
}

// ---- the cases ----------------------------------------------------------------------------------

struct Store {
    Owned owned;
    // The two strings face each other corner to corner, (2, 2) below (2, 3), so their least
    // distance is 1.
    std::vector<tagGPosition2d> apex{{0, 0}, {2, 2}, {4, 0}}, roof{{0, 5}, {2, 3}, {4, 5}};
    // The spatial pair is nearest at its corners too, (2, 2, 1) and (2, 3, 2), with distance
    // sqrt(2).
    std::vector<tagGPosition> space1{{0, 0, 0}, {2, 2, 1}, {4, 0, 0}}, space2{{0, 5, 3}, {2, 3, 2}, {4, 5, 3}};
    GLineString2d apexLs{nullptr, 3, 0, 0}, roofLs{nullptr, 3, 0, 0};
    GLineString space1Ls{nullptr, 3, 0, 0}, space2Ls{nullptr, 3, 0, 0};
    GLine2d top5{}, top25{};
    // The lowest point (2, 5) lies straight above the corner (2, 2) of `apex`, which makes the
    // distance 3.
    GEllipse2d circle{{2, 6}, {1, 0}, 1.0, 1};
    // Radii 1 and 2 about one centre over the same angles, so the gap is 1 all along the arcs.
    GArc2d inner{{0, 0}, {1, 0}, 1.0, 1, 0.0, 1.5}, outer{{0, 0}, {2, 0}, 1.0, 1, 0.0, 1.5};
    GArc tiltedInner{}, tiltedOuter{};
    Store()
    {
        // These records point into the vectors of this same object. Copying the Store, or growing
        // a vector, would leave them pointing at the wrong storage, so it is passed by reference.
        apexLs.pPoints = apex.data();
        roofLs.pPoints = roof.data();
        space1Ls.pPoints = space1.data();
        space2Ls.pPoints = space2.data();
        // Both lines run from x = 0 to 4 above the corner (2, 2), at distances 3 and 0.5.
        top5 = GLine2d{{0, 5}, {1, 0}, 0.0, 4.0};
        top25 = GLine2d{{0, 2.5}, {1, 0}, 0.0, 4.0};
        // Makes (0, s, s) a unit normal, as 0.5 + 0.5 = 1, and it is perpendicular to the arcs'
        // axis along x.
        const double s = std::sqrt(0.5);
        tiltedInner = GArc{{1, 2, 3}, {0, s, s}, {1, 0, 0}, 1.0, 0.0, 1.5};
        tiltedOuter = GArc{{1, 2, 3}, {0, s, s}, {2, 0, 0}, 1.0, 0.0, 1.5};
    }
};

// Poles run from x = shift to shift + 4, so n must be at least 2 for the division. `shift` moves x
// and y alike: with phase 1, dy 3 and shift 1e6 the first pole is (1000000, 1000003.84).
std::vector<gp_Pnt> Wave(int n, double phase, double dy, double shift = 0.0)
{
    std::vector<gp_Pnt> p;
    for (int i = 0; i < n; ++i)
        p.emplace_back(shift + 4.0 * i / (n - 1), shift + dy + std::sin(1.1 * i + phase), 0.0);
    return p;
}

// Builds the curves and registers closures; nothing is measured yet. The closures run after this
// function has returned, so they capture locals by value and only the Store by reference.
void Register(Store& s)
{
    auto add = [](const std::string& name, std::function<void(benchmark::State&)> f) {
        benchmark::RegisterBenchmark(name.c_str(), [f](benchmark::State& st) { f(st); })->Unit(benchmark::kMicrosecond);
    };
    Owned& o = s.owned;
    // Kinked curves: the nearest point is a corner of a polyline.
    for (GLine2d* top : {&s.top5, &s.top25}) {
        const std::string h = top == &s.top5 ? "5" : "2.5";
        ZDLbsp_curve* poly = o.Keep(Spline({gp_Pnt(0, 0, 0), gp_Pnt(2, 2, 0), gp_Pnt(4, 0, 0)}, 2));
        add("apex/line_polyline_h" + h + "/ours", [top, poly](benchmark::State& st) {
            // The record points at the local vectors below, so it is built inside the closure,
            // ahead of the timed loop. Its poles and knots equal those Spline makes for the peer's
            // `poly`; being value-initialised, it has no weights.
            GBspCurve2d b{};
            std::vector<tagGPosition2d> poles{{0, 0}, {2, 2}, {4, 0}};
            std::vector<double> knots{0, 0, 0.5, 1, 1};
            b.pPoles = poles.data();
            b.pKnots = knots.data();
            b.numPoles = 3;
            b.numKnots = 5;
            b.order = 2;
            b.length = -1.0;
            b.scope = PLANAR;
            long status = 0;
            GLine2d r{};
            for (auto _ : st) {
                ZKMinDistLnLnCv2d(top, &b, &r, &status);
                benchmark::DoNotOptimize(r);
            }
            // The answer read after the timed loop, from a call of its own.
            r = GLine2d{};
            ZKMinDistLnLnCv2d(top, &b, &r, &status);
            (void)poly;
            // The result is itself a line record, and its end parameter is what gets reported as
            // the distance.
            Report(st, r.end, status == 0);
        });
        // Read at registration, so the peer's closure holds a plain number. With the direction
        // along x, PeerSegment(0, y, 4, y) is the same stretch as `top`.
        const double y = top->rootPoint.y;
        add("apex/line_polyline_h" + h + "/occt",
            [poly, y](benchmark::State& st) { PeerPair(st, PeerSegment(0, y, 4, y), Peer2d(poly)); });
    }
    {
        // Order 2 makes the splines plain polylines through their poles. They serve the peer,
        // while our side gets the line strings of the Store with the same points.
        ZDLbsp_curve* poly = o.Keep(Spline({gp_Pnt(0, 0, 0), gp_Pnt(2, 2, 0), gp_Pnt(4, 0, 0)}, 2));
        ZDLbsp_curve* roof = o.Keep(Spline({gp_Pnt(0, 5, 0), gp_Pnt(2, 3, 0), gp_Pnt(4, 5, 0)}, 2));
        add("apex/circle_polyline/ours", [&s](benchmark::State& st) {
            OursTyped(st, GTypedCurve2d{&s.circle, GEOM_ELLIPSE2D}, GTypedCurve2d{&s.apexLs, GEOM_LINESTRING2D}, 0);
        });
        add("apex/circle_polyline/occt",
            [poly](benchmark::State& st) { PeerPair(st, PeerArc(2, 6, 1, 0, 2 * M_PI), Peer2d(poly)); });
        add("apex/polyline_corners/ours", [&s](benchmark::State& st) {
            OursTyped(st, GTypedCurve2d{&s.apexLs, GEOM_LINESTRING2D}, GTypedCurve2d{&s.roofLs, GEOM_LINESTRING2D}, 0);
        });
        add("apex/polyline_corners/occt",
            [poly, roof](benchmark::State& st) { PeerPair(st, Peer2d(poly), Peer2d(roof)); });
        ZDLbsp_curve* l1 = o.Keep(Spline({gp_Pnt(0, 0, 0), gp_Pnt(2, 2, 1), gp_Pnt(4, 0, 0)}, 2));
        ZDLbsp_curve* l2 = o.Keep(Spline({gp_Pnt(0, 5, 3), gp_Pnt(2, 3, 2), gp_Pnt(4, 5, 3)}, 2));
        add("apex/spatial_line_strings/ours", [&s](benchmark::State& st) {
            OursSpatial(st, GTypedCurve{&s.space1Ls, GEOM_LINESTRING}, GTypedCurve{&s.space2Ls, GEOM_LINESTRING});
        });
        add("apex/spatial_line_strings/occt",
            [l1, l2](benchmark::State& st) { PeerSpatial(st, Peer3d(l1), Peer3d(l2)); });
    }
    // Ties: the minimum is held along a whole stretch.
    add("tie/extend_concentric_arcs/ours", [&s](benchmark::State& st) {
        // Concentric circles of different radii do not meet however far the arcs are extended, so
        // there is no intersection to find.
        GTypedCurve2d a{&s.inner, GEOM_ARC2D}, b{&s.outer, GEOM_ARC2D};
        long status = 0;
        for (auto _ : st) {
            GTypedCurve2d oa{nullptr, 0}, ob{nullptr, 0};
            ZKTCTCExtendToInt2d(&a, &b, &oa, &ob, &status);
            // Releasing writes to a status of its own, so that `status` keeps the result of the
            // extension.
            long ignored = 0;
            if (oa.pRecord)
                ZKGTypedCurveFreeMem2d(&oa, &ignored);
            if (ob.pRecord)
                ZKGTypedCurveFreeMem2d(&ob, &ignored);
        }
        // There is no distance to label, so the raw status is shown as a counter and a nonzero
        // value does not mark the run as failed.
        st.counters["status"] = static_cast<double>(status);
    });
    for (int inf : {1, 0}) {
        add("tie/concentric_arcs_inf" + std::to_string(inf) + "/ours", [&s, inf](benchmark::State& st) {
            OursTyped(st, GTypedCurve2d{&s.inner, GEOM_ARC2D}, GTypedCurve2d{&s.outer, GEOM_ARC2D}, inf);
        });
        add("tie/concentric_arcs_inf" + std::to_string(inf) + "/occt", [inf](benchmark::State& st) {
            // For the infinite variant the peer gets full circles in place of the 1.5 radian arcs.
            // The distance is 1 either way.
            const double e = inf ? 2 * M_PI : 1.5;
            PeerPair(st, PeerArc(0, 0, 1, 0, e), PeerArc(0, 0, 2, 0, e));
        });
    }
    {
        ZDLbsp_curve* q1 = o.Keep(CircleArc(0, 0, 1, 0, M_PI / 2));
        ZDLbsp_curve* q2 = o.Keep(CircleArc(0, 0, 2, 0, M_PI / 2));
        add("tie/quarter_circles_rational/ours", [q1, q2](benchmark::State& st) { OursPair(st, q1, q2); });
        add("tie/quarter_circles_rational/occt",
            [q1, q2](benchmark::State& st) { PeerPair(st, Peer2d(q1), Peer2d(q2)); });
        // The outer point (3 cos t, 2 sin t) lies exactly 1 from the inner point (2 cos t, sin t),
        // but square to the inner curve only on the axes. Elsewhere the gap is therefore below 1,
        // and symmetry repeats the minimum in each quadrant: the tie is between separate points,
        // not along a stretch.
        ZDLbsp_curve* e1 = o.Keep(Ellipse(2.0, 1.0));
        ZDLbsp_curve* e2 = o.Keep(Ellipse(3.0, 2.0));
        add("tie/concentric_ellipses/ours", [e1, e2](benchmark::State& st) { OursPair(st, e1, e2); });
        add("tie/concentric_ellipses/occt", [e1, e2](benchmark::State& st) { PeerPair(st, Peer2d(e1), Peer2d(e2)); });
        add("tie/concentric_ellipses/occt_ellipses",
            [](benchmark::State& st) { PeerPair(st, PeerEllipse(2.0, 1.0), PeerEllipse(3.0, 2.0)); });
        // Two separate records with equal contents, so the distance is 0 along the whole curve
        // without the pointers being equal.
        ZDLbsp_curve* w1 = o.Keep(Spline(Wave(10, 0.0, 0.0), 4));
        ZDLbsp_curve* w2 = o.Keep(Spline(Wave(10, 0.0, 0.0), 4));
        add("tie/identical_bsplines/ours", [w1, w2](benchmark::State& st) { OursPair(st, w1, w2); });
        add("tie/identical_bsplines/occt", [w1, w2](benchmark::State& st) { PeerPair(st, Peer2d(w1), Peer2d(w2)); });
        add("tie/spatial_concentric_arcs/ours", [&s](benchmark::State& st) {
            OursSpatial(st, GTypedCurve{&s.tiltedInner, GEOM_ARC}, GTypedCurve{&s.tiltedOuter, GEOM_ARC});
        });
        add("tie/spatial_concentric_arcs/occt", [](benchmark::State& st) {
            const double h = std::sqrt(0.5);
            // Same centre, normal and x axis as the tilted arcs in Store; the two have to be
            // changed together.
            const gp_Ax2 ax(gp_Pnt(1, 2, 3), gp_Dir(0, h, h), gp_Dir(1, 0, 0));
            PeerSpatial(st, new Geom_TrimmedCurve(new Geom_Circle(ax, 1), 0, 1.5),
                        new Geom_TrimmedCurve(new Geom_Circle(ax, 2), 0, 1.5));
        });
        ZDLbsp_curve* arc = o.Keep(CircleArc(3, 4, 2, 0.3, 2.0));
        // A single query point, so the round robin stays on it and each pass meets the tie, every
        // point of the arc being 2 away.
        const std::vector<gp_Pnt> centre{gp_Pnt(3, 4, 0)};
        add("tie/arc_own_centre/ours", [arc, centre](benchmark::State& st) { OursProject(st, arc, centre); });
        add("tie/arc_own_centre/occt", [arc, centre](benchmark::State& st) { PeerProject(st, Peer3d(arc), centre); });
    }
    // Hard but untied.
    {
        // Order 10 is degree 9. The second wave is shifted in phase and raised by 3, so the least
        // distance has no symmetry to lean on.
        ZDLbsp_curve* d1 = o.Keep(Spline(Wave(20, 0.0, 0.0), 10));
        ZDLbsp_curve* d2 = o.Keep(Spline(Wave(20, 1.0, 3.0), 10));
        add("hard/degree9/ours", [d1, d2](benchmark::State& st) { OursPair(st, d1, d2); });
        add("hard/degree9/occt", [d1, d2](benchmark::State& st) { PeerPair(st, Peer2d(d1), Peer2d(d2)); });
        // Near 1e6 neighbouring doubles are about 1.2e-10 apart, and near its square about 1.2e-4,
        // so forming distances from squared coordinates would lose most digits. Both curves get
        // the same shift, which leaves their distance unchanged but for rounding.
        ZDLbsp_curve* f1 = o.Keep(Spline(Wave(10, 0.0, 0.0, 1e6), 4));
        ZDLbsp_curve* f2 = o.Keep(Spline(Wave(10, 1.0, 3.0, 1e6), 4));
        add("hard/near_1e6/ours", [f1, f2](benchmark::State& st) { OursPair(st, f1, f2); });
        add("hard/near_1e6/occt", [f1, f2](benchmark::State& st) { PeerPair(st, Peer2d(f1), Peer2d(f2)); });
        ZDLbsp_curve* n1 = o.Keep(Spline({gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)}, 2));
        // The gap grows from 1 at the left end to 1 + 1e-9 at the right, so the left end is the
        // answer. Nine digits print both as 1, so the label cannot tell the ends apart.
        ZDLbsp_curve* n2 = o.Keep(Spline({gp_Pnt(0, 1, 0), gp_Pnt(10, 1 + 1e-9, 0)}, 2));
        add("hard/nearly_parallel_lines/ours", [n1, n2](benchmark::State& st) { OursPair(st, n1, n2); });
        add("hard/nearly_parallel_lines/occt",
            [](benchmark::State& st) { PeerPair(st, PeerSegment(0, 0, 10, 0), PeerSegment(0, 1, 10, 1 + 1e-9)); });
        // The circles touch at (1, 0), where the distance is 0 and the tangents coincide. On the
        // first circle that point is also where the closed curve starts and ends.
        ZDLbsp_curve* c1 = o.Keep(CircleArc(0, 0, 1, 0, 2 * M_PI));
        ZDLbsp_curve* c2 = o.Keep(CircleArc(2, 0, 1, 0, 2 * M_PI));
        add("hard/tangent_circles/ours", [c1, c2](benchmark::State& st) { OursPair(st, c1, c2); });
        add("hard/tangent_circles/occt",
            [](benchmark::State& st) { PeerPair(st, PeerArc(0, 0, 1, 0, 2 * M_PI), PeerArc(2, 0, 1, 0, 2 * M_PI)); });
        // An ellipse against a segment and against a circle: the peer given its own ellipse.
        ZDLbsp_curve* el = o.Keep(Ellipse(3.0, 1.0));
        ZDLbsp_curve* cut = o.Keep(Spline({gp_Pnt(-4, 2, 0), gp_Pnt(4, 2.5, 0)}, 2));
        ZDLbsp_curve* ring = o.Keep(CircleArc(1, 3, 1, 0, 2 * M_PI));
        add("hard/ellipse_segment/ours", [el, cut](benchmark::State& st) { OursPair(st, el, cut); });
        add("hard/ellipse_segment/occt",
            [](benchmark::State& st) { PeerPair(st, PeerEllipse(3.0, 1.0), PeerSegment(-4, 2, 4, 2.5)); });
        add("hard/ellipse_circle/ours", [el, ring](benchmark::State& st) { OursPair(st, el, ring); });
        add("hard/ellipse_circle/occt",
            [](benchmark::State& st) { PeerPair(st, PeerEllipse(3.0, 1.0), PeerArc(1, 3, 1, 0, 2 * M_PI)); });
        // The points spread over the wave's width, with y between -1.5 and 1.5. The first, (0,
        // 1.5, 0), is the one whose distance appears in the labels.
        std::vector<gp_Pnt> points;
        for (int i = 0; i < 64; ++i)
            points.emplace_back(4.0 * i / 63, 1.5 * std::cos(0.7 * i), 0.0);
        add("hard/project_degree9/ours", [d1, points](benchmark::State& st) { OursProject(st, d1, points); });
        add("hard/project_degree9/occt", [d1, points](benchmark::State& st) { PeerProject(st, Peer3d(d1), points); });
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Declared before anything is registered and destroyed only when main returns, because the
    // closures refer to it throughout the run.
    Store store;
    Register(store);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
