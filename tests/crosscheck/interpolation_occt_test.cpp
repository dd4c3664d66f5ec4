// splinecore's interpolation against OpenCASCADE's (GeomAPI_Interpolate): the cubic through
// points, its chord-length parameters, with and without end tangents.
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "splinecore.h"

namespace {

struct Point {
    double x, y, z;
};

double Distance(const Point& a, const Point& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Chord-length parameters in [0, 1].
std::vector<double> ChordParameters(const std::vector<Point>& pts)
{
    std::vector<double> t(pts.size(), 0.0);
    for (std::size_t i = 1; i < pts.size(); ++i)
        t[i] = t[i - 1] + Distance(pts[i - 1], pts[i]);
    for (double& v : t)
        v /= t.back();
    return t;
}

// The cubic of splinecore through the points, with the end tangents when given (their
// direction; splinecore gives them the length of the total chord).
class Ours {
public:
    Ours(const std::vector<Point>& pts, const Point* startTangent, const Point* endTangent)
    {
        const long n = static_cast<long>(pts.size());
        long rc = 0;
        BSAllocCurve(4, n + 3, 0, 0, &curve_, &rc);
        EXPECT_EQ(rc, BSSUCC);
        std::vector<double> flat;
        for (const Point& p : pts)
            flat.insert(flat.end(), {p.x, p.y, p.z});
        const double t0[3] = {startTangent ? startTangent->x : 0, startTangent ? startTangent->y : 0,
                              startTangent ? startTangent->z : 0};
        const double t1[3] = {endTangent ? endTangent->x : 0, endTangent ? endTangent->y : 0,
                              endTangent ? endTangent->z : 0};
        BSInterpolatePoints(n, flat.data(), 4, startTangent != nullptr, endTangent != nullptr, 0, t0, t1, curve_, &rc);
        EXPECT_EQ(rc, BSSUCC);
        ok_ = rc == BSSUCC;
    }
    ~Ours()
    {
        long rc = 0;
        BSfreecv(&rc, curve_);
    }
    Ours(const Ours&) = delete;
    Ours& operator=(const Ours&) = delete;

    bool ok() const { return ok_; }
    Point At(double u) const
    {
        double d[3] = {0, 0, 0};
        long rc = 0;
        BSCurveEvalDerivs(curve_, u, 0, d, &rc);
        EXPECT_EQ(rc, BSSUCC);
        return {d[0], d[1], d[2]};
    }
    Point Derivative(double u) const
    {
        double d[6] = {0, 0, 0, 0, 0, 0};
        long rc = 0;
        BSCurveEvalDerivs(curve_, u, 1, d, &rc);
        EXPECT_EQ(rc, BSSUCC);
        return {d[3], d[4], d[5]};
    }
    double Parameter(const Point& p) const
    {
        const double q[3] = {p.x, p.y, p.z};
        double u = 0.0, foot[3] = {0, 0, 0};
        long rc = 0;
        BSProjectPointOnCurve(curve_, q, &u, foot, nullptr, &rc);
        EXPECT_EQ(rc, BSSUCC);
        return u;
    }

private:
    ZDLbsp_curve* curve_ = nullptr;
    bool ok_ = false;
};

Handle(TColgp_HArray1OfPnt) OcctPoints(const std::vector<Point>& pts)
{
    Handle(TColgp_HArray1OfPnt) a = new TColgp_HArray1OfPnt(1, static_cast<int>(pts.size()));
    for (std::size_t i = 0; i < pts.size(); ++i)
        a->SetValue(static_cast<int>(i) + 1, gp_Pnt(pts[i].x, pts[i].y, pts[i].z));
    return a;
}

Point Of(const gp_Pnt& p)
{
    return {p.X(), p.Y(), p.Z()};
}

// Smooth data: points along a helix-like space curve, their spacing even or not.
std::vector<Point> Samples(std::mt19937& rng, int n, bool even)
{
    std::uniform_real_distribution<double> jitter(0.35, 1.0);
    std::vector<double> s(static_cast<std::size_t>(n), 0.0);
    for (int i = 1; i < n; ++i)
        s[static_cast<std::size_t>(i)] = s[static_cast<std::size_t>(i) - 1] + (even ? 1.0 : jitter(rng));
    std::vector<Point> pts;
    const double scale = 3.0 / s.back();
    for (double v : s)
        pts.push_back({std::cos(v * scale) * 2.0, std::sin(v * scale) * 2.0, 0.0});
    return pts;
}

TEST(CrossCheck, InterpolationUsesChordLengthParametersAsOpenCascadeDoes)
{
    // OpenCASCADE parameterises by accumulated chord length; splinecore by the same, scaled to
    // [0, 1].  The parameter of every data point must agree once both are scaled.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 20; ++trial) {
        const int n = 4 + trial % 9;
        const std::vector<Point> pts = Samples(rng, n, trial % 2 == 0);
        SCOPED_TRACE(::testing::Message() << "trial " << trial << ", " << n << " points");
        Ours ours(pts, nullptr, nullptr);
        ASSERT_TRUE(ours.ok());
        GeomAPI_Interpolate occt(OcctPoints(pts), Standard_False, 1e-9);
        occt.Perform();
        ASSERT_TRUE(occt.IsDone());
        const Handle(Geom_BSplineCurve)& c = occt.Curve();
        const double first = c->FirstParameter(), last = c->LastParameter();
        for (std::size_t i = 0; i < pts.size(); ++i) {
            GeomAPI_ProjectPointOnCurve projection(gp_Pnt(pts[i].x, pts[i].y, pts[i].z), c);
            ASSERT_GT(projection.NbPoints(), 0);
            const double theirs = (projection.LowerDistanceParameter() - first) / (last - first);
            EXPECT_NEAR(ours.Parameter(pts[i]), theirs, 1e-9) << "point " << i;
            EXPECT_LT(Distance(ours.At(ChordParameters(pts)[i]), pts[i]), 1e-9) << "point " << i;
        }
    }
}

// Both interpolants of the points at the given parameters (OpenCASCADE's with the same end
// derivatives when asked): the farthest they part, sampled, and the mean spacing of the points.
struct Parting {
    double worst = 0.0;
    double spacing = 0.0;
};

Parting Compare(const std::vector<Point>& pts, bool tangents)
{
    Parting out;
    const int n = static_cast<int>(pts.size());
    double chord = 0.0;
    for (std::size_t i = 1; i < pts.size(); ++i)
        chord += Distance(pts[i - 1], pts[i]);
    out.spacing = chord / (n - 1);
    // Tangent directions of the underlying circle at both ends, tilted a little.
    const Point a = pts.front(), b = pts.back();
    const Point startDir{-a.y / 2.0, a.x / 2.0 + 0.1, 0.0}, endDir{-b.y / 2.0 - 0.1, b.x / 2.0, 0.0};
    // splinecore gives a tangent the length of the total chord over its parameters [0, 1]:
    // OpenCASCADE gets that derivative as it is.
    const auto derivative = [&](const Point& d) {
        const double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        return gp_Vec(d.x / l * chord, d.y / l * chord, d.z / l * chord);
    };
    Ours ours(pts, tangents ? &startDir : nullptr, tangents ? &endDir : nullptr);
    EXPECT_TRUE(ours.ok());
    const std::vector<double> t = ChordParameters(pts);
    Handle(TColStd_HArray1OfReal) params = new TColStd_HArray1OfReal(1, n);
    for (int i = 0; i < n; ++i)
        params->SetValue(i + 1, t[static_cast<std::size_t>(i)]);
    GeomAPI_Interpolate occt(OcctPoints(pts), params, Standard_False, 1e-9);
    if (tangents)
        occt.Load(derivative(startDir), derivative(endDir), Standard_False);
    occt.Perform();
    EXPECT_TRUE(occt.IsDone());
    if (!ours.ok() || !occt.IsDone())
        return out;
    const Handle(Geom_BSplineCurve)& c = occt.Curve();
    for (int i = 0; i < n; ++i) {
        const double u = t[static_cast<std::size_t>(i)];
        EXPECT_LT(Distance(ours.At(u), pts[static_cast<std::size_t>(i)]), 1e-9) << "our point " << i;
        EXPECT_LT(Distance(Of(c->Value(u)), pts[static_cast<std::size_t>(i)]), 1e-9) << "their point " << i;
    }
    if (tangents) {
        for (double u : {0.0, 1.0}) {
            gp_Pnt p;
            gp_Vec d1;
            c->D1(u, p, d1);
            const gp_Vec want = derivative(u == 0.0 ? startDir : endDir);
            const Point mine = ours.Derivative(u);
            EXPECT_LT((d1 - want).Magnitude(), 1e-7 * chord) << "their derivative at " << u;
            EXPECT_LT((gp_Vec(mine.x, mine.y, mine.z) - want).Magnitude(), 1e-7 * chord) << "our derivative at " << u;
        }
    }
    for (int k = 0; k <= 400; ++k) {
        const double u = k / 400.0;
        out.worst = std::max(out.worst, Distance(ours.At(u), Of(c->Value(u))));
    }
    return out;
}

TEST(CrossCheck, WithEndTangentsAndEvenChordsTheInterpolantIsOpenCascades)
{
    // Even chords make the parameters the averaged knots too, which OpenCASCADE takes as its
    // knots when the ends are fixed: one curve, between the points as well.
    std::mt19937 rng(11);
    for (int n : {2, 3, 4, 5, 7, 10, 16, 25}) {
        SCOPED_TRACE(::testing::Message() << n << " points");
        const Parting p = Compare(Samples(rng, n, true), true);
        EXPECT_LT(p.worst, 1e-9);
    }
}

TEST(CrossCheck, InterpolantsOfUnevenOrFreeEndsStayCloseToOpenCascades)
{
    // Where the knot rules differ (uneven chords) or the free ends are closed off differently
    // (OpenCASCADE adds end conditions of its own), both curves still pass through the same
    // points at the same parameters and, on smooth data, part by a small fraction of the
    // spacing of the points only.
    std::mt19937 rng(23);
    for (int trial = 0; trial < 24; ++trial) {
        const int n = 4 + trial % 10;
        const bool tangents = trial % 2 == 0, even = trial % 3 == 0;
        SCOPED_TRACE(::testing::Message()
                     << "trial " << trial << ", " << n << " points" << (tangents ? ", end tangents" : ", free ends")
                     << (even ? ", even chords" : ", uneven chords"));
        const Parting p = Compare(Samples(rng, n, even), tangents);
        EXPECT_LT(p.worst, 0.05 * p.spacing);
    }
}

}  // namespace
