// Minimum distances where the nearest point is often a corner: seeded random line strings
// against circles and against other line strings, ours beside OpenCASCADE's extrema of the
// same curves (its interior extrema and its trimmed ends). Where the two disagree a sampling
// that holds every vertex decides, and a case where we are farther fails.
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp_Ax22d.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "peer_distance.h"
#include "planekit.h"

namespace {

// Pits ZKMinDistInfTCTC2d against OpenCASCADE on seeded pairs of plane curves. Zigzag or Circle
// fills a Shape once with the typed curve, the peer's twin of it and a point list, and the test
// hands the typed curves to our call and the twins to PeerLeastDistance2d. The returned points
// must lie on their curves and be as far apart as the reported distance. That distance may exceed
// neither the peer's nor, by brute force, that of any sampled pair, while a peer that is farther
// is only counted.
constexpr double kPi = 3.14159265358979323846;

// A random zigzag of n vertices, or a circle, as our typed curve and the peer's curve.
struct Shape {
    std::vector<tagGPosition2d> points;
    // A line string's ls points into points, and tc points at ls or circle inside the same object.
    // A filled Shape must therefore stay where it is, and points must not grow after Zigzag.
    GLineString2d ls{};
    GEllipse2d circle{};
    GTypedCurve2d tc{nullptr, 0};
    Handle(Geom2d_Curve) occt;

    static void Zigzag(Shape& s, std::mt19937& gen, double y0)
    {
        std::uniform_real_distribution<double> dy(-1.5, 1.5), dx(0.3, 1.2);
        // The remainder is 0 to 5, so a zigzag has 3 to 8 vertices.
        const int n = 3 + static_cast<int>(gen() % 6);
        double x = -3.0;
        for (int i = 0; i < n; ++i, x += dx(gen))
            s.points.push_back({x, y0 + dy(gen)});
        s.ls = GLineString2d{s.points.data(), static_cast<std::uint32_t>(n), 0, PLANAR};
        s.tc = GTypedCurve2d{&s.ls, GEOM_LINESTRING2D};
        TColgp_Array1OfPnt2d poles(1, n);
        TColStd_Array1OfReal knots(1, n);
        TColStd_Array1OfInteger mults(1, n);
        for (int i = 0; i < n; ++i) {
            poles.SetValue(i + 1, gp_Pnt2d(s.points[i].x, s.points[i].y));
            knots.SetValue(i + 1, i);
            // Doubled end knots clamp the degree 1 curve to its end vertices. With n = 4 the
            // multiplicities 2, 1, 1, 2 sum to 6, which is poles + degree + 1 as OpenCASCADE
            // requires.
            mults.SetValue(i + 1, i == 0 || i == n - 1 ? 2 : 1);
        }
        s.occt = new Geom2d_BSplineCurve(poles, knots, mults, 1);
    }
    static void Circle(Shape& s, std::mt19937& gen, double y0)
    {
        std::uniform_real_distribution<double> x(-2.0, 2.0), r(0.3, 1.5);
        const tagGPosition2d c{x(gen), y0 + x(gen) * 0.5};
        const double radius = r(gen);
        s.circle = GEllipse2d{c, {radius, 0.0}, 1.0, 1};
        s.tc = GTypedCurve2d{&s.circle, GEOM_ELLIPSE2D};
        s.occt = new Geom2d_Circle(gp_Ax22d(gp_Pnt2d(c.x, c.y), gp_Dir2d(1, 0)), radius);
        // Half-degree steps over the full turn; point 720 falls back on point 0 and closes the
        // ring.
        for (int i = 0; i <= 720; ++i)
            s.points.push_back({c.x + radius * std::cos(kPi * i / 360), c.y + radius * std::sin(kPi * i / 360)});
    }
    // Samples along the polygon of points, every vertex among them (a circle: its points).
    std::vector<tagGPosition2d> Samples() const
    {
        // Circle points are used as they are, since points between them would lie on chords inside
        // the circle and could seem nearer than the curve itself.
        const int per = tc.type == GEOM_ELLIPSE2D ? 1 : 40;
        std::vector<tagGPosition2d> out;
        for (std::size_t i = 1; i < points.size(); ++i)
            for (int j = 0; j < per; ++j) {
                const double f = static_cast<double>(j) / per;
                out.push_back({points[i - 1].x + f * (points[i].x - points[i - 1].x),
                               points[i - 1].y + f * (points[i].y - points[i - 1].y)});
            }
        out.push_back(points.back());
        return out;
    }
};

}  // namespace

TEST(KinkedDistancesAgainstOcct, LineStringsAgainstCirclesAndEachOther)
{
    const double tol = GetDistanceTolerance();
    int pairs = 0, peerFarther = 0;
    for (int kind = 0; kind < 2; ++kind)
        for (unsigned seed = 1; seed <= 40; ++seed) {
            std::mt19937 gen(seed * 7919u + static_cast<unsigned>(kind));
            Shape a, b;
            Shape::Zigzag(a, gen, 0.0);
            if (kind == 0)
                Shape::Circle(b, gen, 3.5);
            else
                Shape::Zigzag(b, gen, 4.0);
            SCOPED_TRACE(::testing::Message() << (kind == 0 ? "circle" : "line string") << " seed " << seed);
            tagGPosition2d pa{}, pb{};
            double ta = 0, tb = 0, dist = -1;
            long status = 0;
            ZKMinDistInfTCTC2d(&a.tc, &b.tc, 0, &pa, &pb, &ta, &tb, &dist, &status);
            ASSERT_EQ(status, ZK_OK);
            ++pairs;
            EXPECT_NEAR(std::hypot(pa.x - pb.x, pa.y - pb.y), dist, tol);
            double off = -1.0;
            ZKMinDistPtTCv2d(&a.tc, &pa, &off, &status);
            EXPECT_LT(off, tol);
            ZKMinDistPtTCv2d(&b.tc, &pb, &off, &status);
            EXPECT_LT(off, tol);
            const double peer = PeerLeastDistance2d(a.occt, b.occt);
            EXPECT_LE(dist, peer + 10 * tol) << "OpenCASCADE found a nearer pair";
            if (peer > dist + 10 * tol)
                ++peerFarther;
            double least = 1e300;
            for (const auto& p : a.Samples())
                for (const auto& q : b.Samples())
                    least = std::min(least, std::hypot(p.x - q.x, p.y - q.y));
            // A sampled pair lies on both curves, so its distance can only be at or above the true
            // minimum.
            EXPECT_LE(dist, least + tol) << "a sampled pair is nearer";
        }
    EXPECT_EQ(pairs, 80);
    RecordProperty("pairs_where_occt_was_farther", peerFarther);
}
