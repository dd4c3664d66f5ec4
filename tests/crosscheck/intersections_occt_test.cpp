// Intersections and minimum distances of typed curves against OpenCASCADE's
// Geom2dAPI_InterCurveCurve and Geom2dAPI_ExtremaCurveCurve on seeded random lines, circular
// and elliptic arcs and B-spline curves. Both libraries see the same curves (our interchange
// curves, as OpenCASCADE B-splines). Where the two disagree a dense sampling of the curves
// decides, and a case where we are wrong fails.
#include <Geom2dAPI_ExtremaCurveCurve.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp_Pnt2d.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "planekit.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A random typed curve of one of four kinds, in storage of its own.
struct RandomCurve {
    int kind = 0;  // 0 line, 1 circular arc, 2 elliptic arc, 3 B-spline
    GLine2d line{};
    GArc2d arc{};
    std::vector<tagGPosition2d> poles;
    std::vector<double> knots;
    GBspCurve2d bsp{};
    GTypedCurve2d tc{nullptr, 0};

    RandomCurve(int k, std::mt19937& gen) : kind(k)
    {
        std::uniform_real_distribution<double> coord(-4.0, 4.0), angle(0.0, 2.0 * kPi), radius(0.5, 3.0),
            ratio(0.3, 0.9), sweep(0.5, 2.0 * kPi);
        if (kind == 0) {
            const tagGPosition2d a{coord(gen), coord(gen)}, b{coord(gen), coord(gen)};
            const double l = std::hypot(b.x - a.x, b.y - a.y);
            line = GLine2d{a, tagGUnitVector2d{(b.x - a.x) / l, (b.y - a.y) / l}, 0.0, l};
            tc = GTypedCurve2d{&line, GEOM_LINE2D};
        } else if (kind <= 2) {
            const double r = radius(gen), turn = angle(gen), start = angle(gen);
            const unsigned char ccw = gen() % 2 ? 1 : 0;
            // Angles within [0, 2pi]: the sweep is cut short at the seam.
            const double s = sweep(gen);
            const double st = start;
            const double end = ccw ? std::min(st + s, 2.0 * kPi) : std::max(st - s, 0.0);
            arc = GArc2d{{coord(gen), coord(gen)},
                         {r * std::cos(turn), r * std::sin(turn)},
                         kind == 1 ? 1.0 : ratio(gen),
                         ccw,
                         st,
                         end};
            tc = GTypedCurve2d{&arc, GEOM_ARC2D};
        } else {
            const int order = 3 + static_cast<int>(gen() % 2);
            const int n = order + 1 + static_cast<int>(gen() % 5);
            for (int i = 0; i < n; ++i)
                poles.push_back({coord(gen), coord(gen)});
            for (int i = 0; i < order; ++i)
                knots.push_back(0.0);
            for (int i = 1; i <= n - order; ++i)
                knots.push_back(static_cast<double>(i) / (n - order + 1));
            for (int i = 0; i < order; ++i)
                knots.push_back(1.0);
            bsp.pPoles = poles.data();
            bsp.pKnots = knots.data();
            bsp.numPoles = static_cast<std::uint32_t>(n);
            bsp.numKnots = static_cast<std::uint32_t>(knots.size());
            bsp.order = static_cast<unsigned char>(order);
            bsp.length = -1.0;
            bsp.scope = PLANAR;
            tc = GTypedCurve2d{&bsp, GEOM_BSPCURVE2D};
        }
    }
    RandomCurve(const RandomCurve&) = delete;
};

// The typed curve as an OpenCASCADE curve, through our interchange curve.
Handle(Geom2d_BSplineCurve) ToOcct(const GTypedCurve2d& tc)
{
    ZDLbsp_curve* c = nullptr;
    long status = 0;
    ZKGTypedCurve2dToZDLbsp_curve(&tc, &c, &status);
    EXPECT_EQ(status, ZK_OK);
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
    Handle(Geom2d_BSplineCurve) out = c->rational ? new Geom2d_BSplineCurve(poles, weights, k, mu, c->order - 1)
                                                  : new Geom2d_BSplineCurve(poles, k, mu, c->order - 1);
    long rc = 0;
    BSfreecv(&rc, c);
    return out;
}

// The distance from p to a curve by dense sampling, polished by a golden search about the best
// sample: independent of both libraries' solvers.
double SampledDistance(const Handle(Geom2d_BSplineCurve) & c, const gp_Pnt2d& p, int n = 4000)
{
    const double lo = c->FirstParameter(), hi = c->LastParameter();
    double best = 1e300, bu = lo;
    for (int i = 0; i <= n; ++i) {
        const double u = lo + (hi - lo) * i / n;
        const double d = c->Value(u).Distance(p);
        if (d < best)
            best = d, bu = u;
    }
    double a = std::max(lo, bu - (hi - lo) / n), b = std::min(hi, bu + (hi - lo) / n);
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    for (int it = 0; it < 100; ++it) {
        const double x1 = b - g * (b - a), x2 = a + g * (b - a);
        if (c->Value(x1).Distance(p) < c->Value(x2).Distance(p))
            b = x2;
        else
            a = x1;
    }
    return std::min(best, c->Value(0.5 * (a + b)).Distance(p));
}

// The least distance between two curves by dense sampling of the first against the second.
double SampledLeast(const Handle(Geom2d_BSplineCurve) & a, const Handle(Geom2d_BSplineCurve) & b)
{
    const double lo = a->FirstParameter(), hi = a->LastParameter();
    const int n = 400;
    double best = 1e300, bu = lo;
    for (int i = 0; i <= n; ++i) {
        const double u = lo + (hi - lo) * i / n;
        const double d = SampledDistance(b, a->Value(u), 1000);
        if (d < best)
            best = d, bu = u;
    }
    double x = std::max(lo, bu - (hi - lo) / n), y = std::min(hi, bu + (hi - lo) / n);
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    for (int it = 0; it < 60; ++it) {
        const double x1 = y - g * (y - x), x2 = x + g * (y - x);
        if (SampledDistance(b, a->Value(x1), 1000) < SampledDistance(b, a->Value(x2), 1000))
            y = x2;
        else
            x = x1;
    }
    return std::min(best, SampledDistance(b, a->Value(0.5 * (x + y))));
}

const char* kKinds[] = {"line", "circular arc", "elliptic arc", "B-spline"};

// What ZKIntersectTCTC2d gives for two typed curves, released when this goes.
struct TypedCrossings {
    int numInt = 0, numOverlaps = 0;
    tagGPosition2d* points = nullptr;
    double *p1 = nullptr, *p2 = nullptr;
    long status = 0;
    TypedCrossings(const GTypedCurve2d& a, const GTypedCurve2d& b)
    {
        ZKIntersectTCTC2d(&a, &b, &numInt, &points, &p1, &p2, &numOverlaps, &status);
    }
    TypedCrossings(const TypedCrossings&) = delete;
    ~TypedCrossings()
    {
        ZKFree(points);
        ZKFree(p1);
        ZKFree(p2);
    }
};

}  // namespace

TEST(IntersectionsAgainstOcct, RandomPairsGiveTheSameCrossings)
{
    const double tol = GetDistanceTolerance();
    int pairs = 0, ourExtra = 0, occtExtra = 0;
    for (int ka = 0; ka < 4; ++ka) {
        for (int kb = ka; kb < 4; ++kb) {
            for (unsigned seed = 1; seed <= 30; ++seed) {
                std::mt19937 gen(seed * 7919u + static_cast<unsigned>(ka * 4 + kb));
                RandomCurve a(ka, gen), b(kb, gen);
                SCOPED_TRACE(::testing::Message() << kKinds[ka] << " x " << kKinds[kb] << " seed " << seed);
                int numInt = 0, numOverlaps = 0;
                tagGPosition2d* points = nullptr;
                double *p1 = nullptr, *p2 = nullptr;
                long status = 0;
                ZKIntersectTCTC2d(&a.tc, &b.tc, &numInt, &points, &p1, &p2, &numOverlaps, &status);
                ASSERT_EQ(status, ZK_OK);
                ++pairs;
                const Handle(Geom2d_BSplineCurve) ca = ToOcct(a.tc), cb = ToOcct(b.tc);
                Geom2dAPI_InterCurveCurve occt(ca, cb, 1e-7);
                std::vector<gp_Pnt2d> theirs;
                for (int i = 1; i <= occt.NbPoints(); ++i)
                    theirs.push_back(occt.Point(i));
                // Every point we give is on both curves.
                for (int i = 0; i < numInt; ++i) {
                    const gp_Pnt2d p(points[i].x, points[i].y);
                    EXPECT_LT(SampledDistance(ca, p), 10 * tol);
                    EXPECT_LT(SampledDistance(cb, p), 10 * tol);
                    bool matched = false;
                    for (const gp_Pnt2d& q : theirs)
                        matched = matched || q.Distance(p) < 1e-4;
                    if (!matched)
                        ++ourExtra;  // verified above: OpenCASCADE missed it
                }
                // Every point OpenCASCADE gives that is truly on both curves is one of ours.
                for (const gp_Pnt2d& q : theirs) {
                    bool matched = false;
                    for (int i = 0; i < numInt; ++i)
                        matched = matched || q.Distance(gp_Pnt2d(points[i].x, points[i].y)) < 1e-4;
                    if (matched)
                        continue;
                    const double da = SampledDistance(ca, q), db = SampledDistance(cb, q);
                    if (da < tol && db < tol && numOverlaps == 0) {
                        ADD_FAILURE() << "missed (" << q.X() << ", " << q.Y() << ")";
                    } else {
                        ++occtExtra;
                    }
                }
                ZKFree(points);
                ZKFree(p1);
                ZKFree(p2);
            }
        }
    }
    EXPECT_EQ(pairs, 300);
    RecordProperty("crossings_only_we_found", ourExtra);
    RecordProperty("crossings_only_occt_gave", occtExtra);
}

TEST(DistancesAgainstOcct, RandomPairsGiveTheLeastDistance)
{
    const double tol = GetDistanceTolerance();
    int pairs = 0;
    for (int ka = 0; ka < 4; ++ka) {
        for (int kb = ka; kb < 4; ++kb) {
            for (unsigned seed = 1; seed <= 12; ++seed) {
                std::mt19937 gen(seed * 104729u + static_cast<unsigned>(ka * 4 + kb));
                RandomCurve a(ka, gen), b(kb, gen);
                SCOPED_TRACE(::testing::Message() << kKinds[ka] << " x " << kKinds[kb] << " seed " << seed);
                tagGPosition2d pa{}, pb{};
                double ta = 0, tb = 0, dist = -1;
                long status = 0;
                ZKMinDistInfTCTC2d(&a.tc, &b.tc, 0, &pa, &pb, &ta, &tb, &dist, &status);
                ASSERT_EQ(status, ZK_OK);
                ++pairs;
                const Handle(Geom2d_BSplineCurve) ca = ToOcct(a.tc), cb = ToOcct(b.tc);
                // The pair is on the curves and as far apart as said.
                EXPECT_LT(SampledDistance(ca, gp_Pnt2d(pa.x, pa.y)), 10 * tol);
                EXPECT_LT(SampledDistance(cb, gp_Pnt2d(pb.x, pb.y)), 10 * tol);
                EXPECT_NEAR(std::hypot(pa.x - pb.x, pa.y - pb.y), dist, 10 * tol);
                Geom2dAPI_ExtremaCurveCurve occt(ca, cb, ca->FirstParameter(), ca->LastParameter(),
                                                 cb->FirstParameter(), cb->LastParameter());
                if (occt.NbExtrema() > 0 && occt.LowerDistance() < dist - 10 * tol) {
                    // OpenCASCADE's pair lies on both curves: a nearer pair exists.
                    ADD_FAILURE() << "OpenCASCADE found " << occt.LowerDistance() << " below our " << dist;
                }
                // A dense sampling never finds a nearer pair.
                EXPECT_LE(dist, SampledLeast(ca, cb) + 10 * tol);
            }
        }
    }
    EXPECT_EQ(pairs, 120);
}

TEST(IntersectionsAgainstOcct, TangenciesOfTheHardCases)
{
    // Touching pairs: ours must give exactly one point each; what OpenCASCADE gives is
    // recorded (it is known to miss some of these).
    struct Row {
        GTypedCurve2d a, b;
        const char* why;
    };
    const double up = std::nextafter(1.0, 2.0);
    GEllipse2d c1{{0, 0}, {1, 0}, 1.0, 1}, c2{{2, 0}, {1, 0}, 1.0, 1}, inner{{0.5, 0}, {0.5, 0}, 1.0, 1};
    GEllipse2d e1{{0, 0}, {2, 0}, 0.5, 1}, e2{{4, 0}, {2, 0}, 0.5, 1}, e3{{0, 2}, {2, 0}, 0.5, 1};
    GLine2d tangent{{-2, 1}, {1, 0}, 0, 4}, ulp{{-2, up}, {1, 0}, 0, 4}, flat{{-3, 1}, {1, 0}, 0, 6};
    const Row rows[] = {
        {{&c1, GEOM_ELLIPSE2D}, {&c2, GEOM_ELLIPSE2D}, "tangent circles"},
        {{&c1, GEOM_ELLIPSE2D}, {&inner, GEOM_ELLIPSE2D}, "circle touching inside"},
        {{&tangent, GEOM_LINE2D}, {&c1, GEOM_ELLIPSE2D}, "line tangent to a circle"},
        {{&ulp, GEOM_LINE2D}, {&c1, GEOM_ELLIPSE2D}, "line tangent one ulp off"},
        {{&flat, GEOM_LINE2D}, {&e1, GEOM_ELLIPSE2D}, "line tangent to an ellipse"},
        {{&e1, GEOM_ELLIPSE2D}, {&e2, GEOM_ELLIPSE2D}, "ellipses touching at their major ends"},
        {{&e1, GEOM_ELLIPSE2D}, {&e3, GEOM_ELLIPSE2D}, "ellipses touching at their minor ends"},
    };
    int occtMissed = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        const TypedCrossings ours(r.a, r.b);
        ASSERT_EQ(ours.status, ZK_OK);
        EXPECT_EQ(ours.numInt, 1);
        EXPECT_EQ(ours.numOverlaps, 0);
        Geom2dAPI_InterCurveCurve occt(ToOcct(r.a), ToOcct(r.b), 1e-7);
        if (occt.NbPoints() != 1)
            ++occtMissed;
        std::printf("  %-40s ours 1, OpenCASCADE %d\n", r.why, occt.NbPoints());
    }
    RecordProperty("tangencies_occt_did_not_give_once", occtMissed);
}

namespace {

// A planar cubic B-spline of n poles at (x(i), y(i)) on uniform knots, in storage of its own.
struct LargeSpline {
    std::vector<tagGPosition2d> poles;
    std::vector<double> knots;
    GBspCurve2d bsp{};
    GTypedCurve2d tc{nullptr, 0};
    template <typename X, typename Y>
    LargeSpline(int n, X x, Y y)
    {
        for (int i = 0; i < n; ++i)
            poles.push_back({x(i), y(i)});
        for (int i = 0; i < n + 4; ++i)
            knots.push_back(i < 4 ? 0.0 : (i >= n ? 1.0 : static_cast<double>(i - 3) / (n - 3)));
        bsp.pPoles = poles.data();
        bsp.pKnots = knots.data();
        bsp.numPoles = static_cast<std::uint32_t>(n);
        bsp.numKnots = static_cast<std::uint32_t>(knots.size());
        bsp.order = 4;
        bsp.length = -1.0;
        bsp.scope = PLANAR;
        tc = GTypedCurve2d{&bsp, GEOM_BSPCURVE2D};
    }
    LargeSpline(const LargeSpline&) = delete;
};

}  // namespace

TEST(IntersectionsAgainstOcct, LargeSplinesGiveEveryCrossing)
{
    // Zigzags whose crossings grow with the pole count, and waves of one shape (16 crossings)
    // drawn with more and more poles. Ours must give every crossing OpenCASCADE gives that
    // lies on both curves; the ones only we give must lie on both curves too (OpenCASCADE
    // missed them).
    const double step1000 = 16.0 * kPi / 999, step2000 = 16.0 * kPi / 1999;
    auto zig = [](double phase, double amp) { return [=](int i) { return amp * std::sin(1.3 * i + phase); }; };
    auto half = [](int i) { return 0.5 * i; };
    struct Row {
        LargeSpline a, b;
        const char* why;
    };
    const Row rows[] = {
        {{1000, half, zig(0.0, 2.0)}, {1000, half, zig(1.7, 2.5)}, "zigzags of 1000 poles"},
        {{2000, half, zig(0.0, 2.0)}, {2000, half, zig(1.7, 2.5)}, "zigzags of 2000 poles"},
        {{1000, [=](int i) { return i * step1000; }, [=](int i) { return std::sin(i * step1000); }},
         {1000, [=](int i) { return i * step1000; }, [=](int i) { return 0.6 * std::sin(i * step1000 + 1.1); }},
         "waves of 1000 poles"},
        {{2000, [=](int i) { return i * step2000; }, [=](int i) { return std::sin(i * step2000); }},
         {2000, [=](int i) { return i * step2000; }, [=](int i) { return 0.6 * std::sin(i * step2000 + 1.1); }},
         "waves of 2000 poles"},
    };
    const double tol = GetDistanceTolerance();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        const TypedCrossings ours(r.a.tc, r.b.tc);
        ASSERT_EQ(ours.status, ZK_OK);
        EXPECT_EQ(ours.numOverlaps, 0);
        const int numInt = ours.numInt;
        const tagGPosition2d* points = ours.points;
        const Handle(Geom2d_BSplineCurve) ca = ToOcct(r.a.tc), cb = ToOcct(r.b.tc);
        Geom2dAPI_InterCurveCurve occt(ca, cb, 1e-7);
        const int samples = 20 * static_cast<int>(r.a.poles.size());
        int ourExtra = 0, occtOff = 0;
        for (int i = 0; i < numInt; ++i) {
            const gp_Pnt2d p(points[i].x, points[i].y);
            bool matched = false;
            for (int k = 1; k <= occt.NbPoints() && !matched; ++k)
                matched = occt.Point(k).Distance(p) < 1e-4;
            if (matched)
                continue;
            EXPECT_LT(SampledDistance(ca, p, samples), 10 * tol);
            EXPECT_LT(SampledDistance(cb, p, samples), 10 * tol);
            ++ourExtra;
        }
        for (int k = 1; k <= occt.NbPoints(); ++k) {
            const gp_Pnt2d q = occt.Point(k);
            bool matched = false;
            for (int i = 0; i < numInt && !matched; ++i)
                matched = q.Distance(gp_Pnt2d(points[i].x, points[i].y)) < 1e-4;
            if (matched)
                continue;
            if (SampledDistance(ca, q, samples) < tol && SampledDistance(cb, q, samples) < tol)
                ADD_FAILURE() << "missed (" << q.X() << ", " << q.Y() << ")";
            else
                ++occtOff;
        }
        std::printf("  %-24s ours %d, OpenCASCADE %d (%d only ours, %d of its off the curves)\n", r.why, numInt,
                    occt.NbPoints(), ourExtra, occtOff);
    }
}

TEST(IntersectionsAgainstOcct, StretchesSharedInsideBothCurves)
{
    // The wave (0.5 i, 2 sin(1.3 i)) of 160 poles against copies with poles moved at the ends
    // (spans 4..152 of 157 shared), also in the middle (spans 4..74 and 82..152), or with its
    // first 30 poles on another wave that crosses it: neither curve ends on the other. Ours
    // gives one overlap per shared stretch; OpenCASCADE gives each as many short segments and
    // points, all of which must lie inside ours, and the crossings outside them must agree.
    auto wave = [](int i) { return 2.0 * std::sin(1.3 * i); };
    auto half = [](int i) { return 0.5 * i; };
    auto moved = [=](bool middle) {
        return [=](int i) { return wave(i) + (i < 4 || i > 155 || (middle && i >= 78 && i <= 81) ? 1.5 : 0.0); };
    };
    struct Row {
        LargeSpline b;
        std::vector<std::pair<double, double>> shared;  // on the wave
        const char* why;
    };
    const double span = 1.0 / 157;
    const Row rows[] = {
        {{160, half, moved(false)}, {{4 * span, 153 * span}}, "the middle shared"},
        {{160, half, moved(true)}, {{4 * span, 75 * span}, {82 * span, 153 * span}}, "two shared stretches"},
        {{160, half, [=](int i) { return i < 30 || i > 155 ? 2.5 * std::sin(1.3 * i + 1.7) : wave(i); }},
         {{30 * span, 153 * span}},
         "crossings before the stretch"},
    };
    const LargeSpline a(160, half, wave);
    const double tol = GetDistanceTolerance();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        const TypedCrossings ours(a.tc, r.b.tc);
        ASSERT_EQ(ours.status, ZK_OK);
        ASSERT_EQ(ours.numOverlaps, static_cast<int>(r.shared.size()));
        const Handle(Geom2d_BSplineCurve) ca = ToOcct(a.tc), cb = ToOcct(r.b.tc);
        Geom2dAPI_InterCurveCurve occt(ca, cb, 1e-7);
        std::printf("  %-24s ours %d points %d overlaps, OpenCASCADE %d points %d segments\n", r.why, ours.numInt,
                    ours.numOverlaps, occt.NbPoints(), occt.NbSegments());
        // Our overlaps, as ranges on the wave: each covers its shared stretch and no more than
        // a span beyond it.
        for (int k = 0; k < ours.numOverlaps; ++k) {
            const double u0 = std::min(ours.p1[ours.numInt + 2 * k], ours.p1[ours.numInt + 2 * k + 1]),
                         u1 = std::max(ours.p1[ours.numInt + 2 * k], ours.p1[ours.numInt + 2 * k + 1]);
            EXPECT_LE(u0, r.shared[k].first + 1e-12);
            EXPECT_GT(u0, r.shared[k].first - span);
            EXPECT_GE(u1, r.shared[k].second - 1e-12);
            EXPECT_LT(u1, r.shared[k].second + span);
        }
        // Each segment OpenCASCADE gives lies in one of ours (its middle on the wave).
        for (int k = 1; k <= occt.NbSegments(); ++k) {
            Handle(Geom2d_Curve) s1, s2;
            occt.Segment(k, s1, s2);
            const double m = 0.5 * (s1->FirstParameter() + s1->LastParameter());
            bool inside = false;
            for (int j = 0; j < ours.numOverlaps; ++j)
                inside = inside || (m >= std::min(ours.p1[ours.numInt + 2 * j], ours.p1[ours.numInt + 2 * j + 1]) &&
                                    m <= std::max(ours.p1[ours.numInt + 2 * j], ours.p1[ours.numInt + 2 * j + 1]));
            EXPECT_TRUE(inside) << "segment " << k << " about " << m;
        }
        // The crossings outside the stretches: each of OpenCASCADE's that lies on both curves
        // and outside our overlaps is one of ours, and ours lie on both curves.
        const int samples = 40 * 160;
        for (int i = 0; i < ours.numInt; ++i) {
            const gp_Pnt2d p(ours.points[i].x, ours.points[i].y);
            EXPECT_LT(SampledDistance(ca, p, samples), 10 * tol);
            EXPECT_LT(SampledDistance(cb, p, samples), 10 * tol);
        }
        for (int k = 1; k <= occt.NbPoints(); ++k) {
            const gp_Pnt2d q = occt.Point(k);
            bool matched = false;
            for (int i = 0; i < ours.numInt + 2 * ours.numOverlaps && !matched; ++i)
                matched = q.Distance(gp_Pnt2d(ours.points[i].x, ours.points[i].y)) < 1e-4;
            // Inside one of our overlaps (the wave is a graph over x) is no miss.
            for (int j = 0; j < ours.numOverlaps && !matched; ++j) {
                const double x0 = ours.points[ours.numInt + 2 * j].x, x1 = ours.points[ours.numInt + 2 * j + 1].x;
                matched = q.X() >= std::min(x0, x1) - 1e-6 && q.X() <= std::max(x0, x1) + 1e-6;
            }
            if (!matched && SampledDistance(ca, q, samples) < tol && SampledDistance(cb, q, samples) < tol)
                ADD_FAILURE() << "missed (" << q.X() << ", " << q.Y() << ")";
        }
    }
}
