// Minimum distances of trimmed ellipses against ellipses, circles and segments (our closed form)
// beside OpenCASCADE's extrema of the same curves given as its own trimmed conics (interior
// extrema and trimmed ends). Our pair must lie on both curves at the distance; where the two
// disagree a dense sampling of both curves decides, and a case where we are farther fails.
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <gp_Ax22d.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "peer_distance.h"
#include "splinecore.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A conic arc c + a cos(t) X + b sin(t) Y, t from t0 sweeping s (b = 0: the segment from
// c to c + a X), as our record and as the peer's curve.
struct Curve {
    ZDLbsp_curve* rec = nullptr;
    Handle(Geom2d_Curve) occt;
    double lo = 0.0, hi = 0.0;
    Curve() = default;
    Curve(const Curve&) = delete;
    Curve& operator=(const Curve&) = delete;
    ~Curve()
    {
        long rc = 0;
        if (rec)
            BSfreecv(&rc, rec);
    }

    void Conic(double cx, double cy, double a, double b, double rot, double t0, double s)
    {
        long rc = 0;
        BSAllocCurve(3, 9, 1, 0, &rec, &rc);
        const double X[2] = {std::cos(rot), std::sin(rot)}, Y[2] = {-X[1], X[0]};
        const double centre[3] = {cx, cy, 0}, major[3] = {cx + a * X[0], cy + a * X[1], 0};
        const double minor[3] = {cx + b * Y[0], cy + b * Y[1], 0}, normal[3] = {0, 0, 1};
        int16_t kind = 0;
        BSConicToCurve(centre, major, minor, t0, s, 0, 0, 0, normal, nullptr, nullptr, &kind, rec, &rc);
        EXPECT_EQ(rc, BSSUCC);
        const gp_Ax22d ax(gp_Pnt2d(cx, cy), gp_Dir2d(X[0], X[1]), gp_Dir2d(Y[0], Y[1]));
        Handle(Geom2d_Curve) whole;
        if (a == b)
            whole = new Geom2d_Circle(ax, a);
        else
            whole = new Geom2d_Ellipse(ax, a, b);
        occt = s >= 2 * kPi ? whole : Handle(Geom2d_Curve)(new Geom2d_TrimmedCurve(whole, t0, t0 + s));
        Range();
    }
    void Segment(double x0, double y0, double x1, double y1)
    {
        long rc = 0;
        BSAllocCurve(2, 2, 0, 0, &rec, &rc);
        const double p[6] = {x0, y0, 0, x1, y1, 0}, k[4] = {0, 0, 1, 1};
        std::copy(p, p + 6, rec->poles);
        std::copy(k, k + 4, rec->knots);
        rec->numKnots = 4;
        occt = new Geom2d_TrimmedCurve(new Geom2d_Line(gp_Pnt2d(x0, y0), gp_Dir2d(x1 - x0, y1 - y0)), 0.0,
                                       std::hypot(x1 - x0, y1 - y0));
        Range();
    }
    void Range()
    {
        lo = rec->knots[rec->order - 1];
        hi = rec->knots[rec->numPoles];
    }
    std::vector<gp_Pnt2d> Samples(int n) const
    {
        std::vector<gp_Pnt2d> out;
        for (int i = 0; i <= n; ++i) {
            double e[3];
            long rc = 0;
            BSCurveEvalDerivs(rec, lo + (hi - lo) * i / n, 0, e, &rc);
            out.emplace_back(e[0], e[1]);
        }
        return out;
    }
};

}  // namespace

TEST(EllipseDistancesAgainstOcct, TrimmedEllipsesAgainstEllipsesCirclesAndSegments)
{
    int pairs = 0, peerFarther = 0;
    for (int kind = 0; kind < 3; ++kind)
        for (unsigned seed = 1; seed <= 60; ++seed) {
            std::mt19937 gen(seed * 104729u + static_cast<unsigned>(kind));
            std::uniform_real_distribution<double> pos(-3.0, 3.0), len(0.3, 3.0), unit(0.0, 1.0);
            auto ratio = [&] { return std::pow(0.01, unit(gen)); };  // 0.01 to 1, even in the logarithm
            auto sweep = [&] { return unit(gen) < 0.3 ? 2 * kPi : 0.05 + 6.0 * unit(gen); };
            Curve a, b;
            const double aa = len(gen);
            a.Conic(pos(gen), pos(gen), aa, aa * ratio(), kPi * unit(gen), 2 * kPi * unit(gen), sweep());
            if (kind == 0) {
                const double ab = len(gen);
                b.Conic(pos(gen), pos(gen), ab, ab * ratio(), kPi * unit(gen), 2 * kPi * unit(gen), sweep());
            } else if (kind == 1) {
                const double r = len(gen);
                b.Conic(pos(gen), pos(gen), r, r, 0.0, 2 * kPi * unit(gen), sweep());
            } else {
                b.Segment(pos(gen), pos(gen), pos(gen), pos(gen));
            }
            SCOPED_TRACE(::testing::Message() << (kind == 0   ? "ellipse"
                                                  : kind == 1 ? "circle"
                                                              : "segment")
                                              << " seed " << seed);
            long count = 0, rc = -1;
            double *s = nullptr, *t = nullptr, *p = nullptr, *q = nullptr, dist = -1.0;
            BSCurveCurveMinDist(a.rec, b.rec, &count, &s, &t, &p, &q, &dist, &rc);
            ASSERT_EQ(rc, BSSUCC);
            ASSERT_GE(count, 1);
            ++pairs;
            for (long i = 0; i < count; ++i) {
                double u = 0.0, foot[3], off = -1.0;
                BSProjectPointOnCurve(b.rec, p + 3 * i, &u, foot, &off, &rc);
                EXPECT_NEAR(off, dist, 1e-9) << "the first point is as far from the second curve as the distance";
                BSProjectPointOnCurve(a.rec, q + 3 * i, &u, foot, &off, &rc);
                EXPECT_NEAR(off, dist, 1e-9) << "the second point is as far from the first curve as the distance";
                EXPECT_NEAR(std::hypot(p[3 * i] - q[3 * i], p[3 * i + 1] - q[3 * i + 1]), dist, 1e-9);
            }
            for (double* x : {s, t, p, q})
                BSFreeMemory(x);
            const double peer = PeerLeastDistance2d(a.occt, b.occt);
            if (peer > dist + 1e-6)
                ++peerFarther;  // the peer missed the nearest pair (not merely fewer digits)
            if (std::fabs(peer - dist) > 1e-9) {
                // The sampled pairs are an upper bound of the least distance: ours may not exceed them.
                double least = 1e300;
                const auto sb = b.Samples(1500);
                for (const auto& x : a.Samples(1500))
                    for (const auto& y : sb)
                        least = std::min(least, x.SquareDistance(y));
                EXPECT_LE(dist, std::sqrt(least) + 1e-9) << "a sampled pair is nearer";
                EXPECT_LE(dist, peer + 1e-9) << "OpenCASCADE found a nearer pair";
            }
        }
    EXPECT_EQ(pairs, 180);
    RecordProperty("pairs_where_occt_was_farther", peerFarther);
}
