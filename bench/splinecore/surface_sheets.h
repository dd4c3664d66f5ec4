// Sheets of n x n poles shared by the surface benchmarks: a wavy bicubic rational sheet with
// random interior knots and a flat one, each as the library's record and as OpenCASCADE's
// surface; and OpenCASCADE's line/surface intersection with its polyhedron and box sorter made
// once per surface, as a caller that picks the same surface many times keeps them, and its
// nearest point likewise.
#pragma once

#include <Adaptor3d_HSurfaceTool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Bnd_BoundSortBox.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Line.hxx>
#include <IntCurveSurface_HInter.hxx>
#include <IntCurveSurface_ThePolygonOfHInter.hxx>
#include <IntCurveSurface_ThePolyhedronOfHInter.hxx>
#include <IntCurveSurface_ThePolyhedronToolOfHInter.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace sheets {

// Poles (i, j) at j * n + i, unweighted; weights empty for a polynomial sheet; one knot vector
// for both directions.
struct Sheet {
    int order = 4, n = 0;
    std::vector<double> xyz, weights, knots;

    double Lo() const { return knots[order - 1]; }
    double Hi() const { return knots[n]; }
};

// Poles near (i, j) with heights up to 2 (0 for a flat sheet), random weights in [0.5, 2] on a
// wavy sheet, random interior knots.
inline Sheet Make(int n, bool flat, unsigned seed)
{
    Sheet s;
    s.n = n;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3), height(-2.0, 2.0), weight(0.5, 2.0), unit(0.0, 1.0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            s.xyz.push_back(i + jitter(rng));
            s.xyz.push_back(j + jitter(rng));
            s.xyz.push_back(flat ? 0.0 : height(rng));
            if (!flat)
                s.weights.push_back(weight(rng));
        }
    std::vector<double> inner(n - s.order);
    for (double& u : inner)
        u = 0.01 + 0.98 * unit(rng);
    std::sort(inner.begin(), inner.end());
    s.knots.assign(s.order, 0.0);
    s.knots.insert(s.knots.end(), inner.begin(), inner.end());
    s.knots.insert(s.knots.end(), s.order, 1.0);
    return s;
}

inline Handle(Geom_BSplineSurface) ToOcct(const Sheet& s)
{
    TColgp_Array2OfPnt poles(1, s.n, 1, s.n);
    TColStd_Array2OfReal weights(1, s.n, 1, s.n);
    for (int j = 0; j < s.n; ++j)
        for (int i = 0; i < s.n; ++i) {
            const int k = j * s.n + i;
            poles.SetValue(i + 1, j + 1, gp_Pnt(s.xyz[3 * k], s.xyz[3 * k + 1], s.xyz[3 * k + 2]));
            weights.SetValue(i + 1, j + 1, s.weights.empty() ? 1.0 : s.weights[k]);
        }
    const int distinct = s.n - s.order + 2;
    TColStd_Array1OfReal knots(1, distinct);
    TColStd_Array1OfInteger mults(1, distinct);
    for (int i = 0; i < distinct; ++i) {
        knots.SetValue(i + 1, s.knots[s.order - 1 + i]);
        mults.SetValue(i + 1, i == 0 || i == distinct - 1 ? s.order : 1);
    }
    if (s.weights.empty())
        return new Geom_BSplineSurface(poles, knots, knots, mults, mults, s.order - 1, s.order - 1);
    return new Geom_BSplineSurface(poles, weights, knots, knots, mults, mults, s.order - 1, s.order - 1);
}

// A line as a point and a unit direction.
struct Line {
    double P[3], d[3];
};

// The peer's line/surface intersection with everything that depends on the surface alone made
// once: the adaptor, the polyhedron sampled as OpenCASCADE samples it itself, its box sorter.
class PeerLines {
public:
    explicit PeerLines(const Handle(Geom_BSplineSurface) & s)
    {
        surface_ = new GeomAdaptor_Surface(s);
        s->Bounds(u0_, u1_, v0_, v1_);
        const int nu = Adaptor3d_HSurfaceTool::NbSamplesU(surface_, u0_, u1_);
        const int nv = Adaptor3d_HSurfaceTool::NbSamplesV(surface_, v0_, v1_);
        poly_ = std::make_unique<IntCurveSurface_ThePolyhedronOfHInter>(surface_, nu, nv, u0_, v0_, u1_, v1_);
        sorter_.Initialize(IntCurveSurface_ThePolyhedronToolOfHInter::Bounding(*poly_),
                           IntCurveSurface_ThePolyhedronToolOfHInter::ComponentsBounding(*poly_));
        const Bnd_Box& box = IntCurveSurface_ThePolyhedronToolOfHInter::Bounding(*poly_);
        double x0, y0, z0, x1, y1, z1;
        box.Get(x0, y0, z0, x1, y1, z1);
        reach_ = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0) + (z1 - z0) * (z1 - z0));
        centre_[0] = 0.5 * (x0 + x1);
        centre_[1] = 0.5 * (y0 + y1);
        centre_[2] = 0.5 * (z0 + z1);
    }

    // The points of the line on the surface (the line clipped to a span that covers the
    // surface's box, as its polygon must be finite).
    std::vector<gp_Pnt> Intersect(const Line& l) const
    {
        const double tc =
            (centre_[0] - l.P[0]) * l.d[0] + (centre_[1] - l.P[1]) * l.d[1] + (centre_[2] - l.P[2]) * l.d[2];
        const double t0 = tc - reach_, t1 = tc + reach_;
        Handle(GeomAdaptor_Curve) curve = new GeomAdaptor_Curve(
            new Geom_Line(gp_Lin(gp_Pnt(l.P[0], l.P[1], l.P[2]), gp_Dir(l.d[0], l.d[1], l.d[2]))), t0, t1);
        IntCurveSurface_ThePolygonOfHInter polygon(curve, t0, t1, 2);
        IntCurveSurface_HInter inter;
        inter.Perform(curve, polygon, surface_, *poly_, sorter_);
        std::vector<gp_Pnt> out;
        if (inter.IsDone())
            for (int i = 1; i <= inter.NbPoints(); ++i)
                out.push_back(inter.Point(i).Pnt());
        return out;
    }

private:
    Handle(GeomAdaptor_Surface) surface_;
    std::unique_ptr<IntCurveSurface_ThePolyhedronOfHInter> poly_;
    mutable Bnd_BoundSortBox sorter_;
    double u0_ = 0, u1_ = 1, v0_ = 0, v1_ = 1, reach_ = 1, centre_[3] = {0, 0, 0};
};

// The peer's nearest point, initialised once per surface.
class PeerFeet {
public:
    explicit PeerFeet(const Handle(Geom_BSplineSurface) & s)
    {
        double u0, u1, v0, v1;
        s->Bounds(u0, u1, v0, v1);
        proj_.Init(s, u0, u1, v0, v1);
    }
    // False when it finds no foot.
    bool Foot(double x, double y, double z, double& u, double& v, double& dist)
    {
        proj_.Perform(gp_Pnt(x, y, z));
        if (proj_.NbPoints() == 0)
            return false;
        proj_.LowerDistanceParameters(u, v);
        dist = proj_.LowerDistance();
        return true;
    }

private:
    GeomAPI_ProjectPointOnSurf proj_;
};

// Lines through random points of the middle of the sheet: even ones in random directions,
// odd ones grazing (in the tangent plane there).  point(u, v, out9) gives position and partials.
template <typename Point>
std::vector<Line> CrossingAndGrazing(int count, unsigned seed, Point point)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0), dir(-1.0, 1.0);
    std::vector<Line> lines;
    for (int k = 0; k < count; ++k) {
        double out[9];
        point(0.05 + 0.9 * unit(rng), 0.05 + 0.9 * unit(rng), out);
        double d[3];
        if (k % 2 == 0) {
            for (double& c : d)
                c = dir(rng);
        } else {
            const double a = dir(rng), b = dir(rng);
            for (int i = 0; i < 3; ++i)
                d[i] = a * out[3 + i] + b * out[6 + i];
        }
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        Line l;
        for (int i = 0; i < 3; ++i) {
            l.d[i] = d[i] / len;
            l.P[i] = out[i] - 3.0 * l.d[i];
        }
        lines.push_back(l);
    }
    return lines;
}

// Lines across a flat sheet in its plane z = 0, tilted 1e-9 rad out of it: edge-on picks.
inline std::vector<Line> EdgeOn(int count, int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Line> lines;
    const double tilt = 1e-9;
    for (int k = 0; k < count; ++k) {
        const double a = 6.283185307179586 * unit(rng);
        const double x = (n - 1) * (0.2 + 0.6 * unit(rng)), y = (n - 1) * (0.2 + 0.6 * unit(rng));
        Line l;
        l.d[0] = std::cos(a) * std::cos(tilt);
        l.d[1] = std::sin(a) * std::cos(tilt);
        l.d[2] = std::sin(tilt);
        for (int i = 0; i < 3; ++i)
            l.P[i] = (i == 0 ? x : i == 1 ? y : 0.0) - 2.0 * n * l.d[i];
        lines.push_back(l);
    }
    return lines;
}

}  // namespace sheets
