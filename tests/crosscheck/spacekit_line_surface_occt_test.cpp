// Lines against seeded random B-spline surface records through spacekit (ZKXGLineGBspSurface),
// beside OpenCASCADE's GeomAPI_IntCS: crossing lines, bounded segments, and grazing lines laid
// in the tangent plane of a surface point (on it and half a tolerance above it).  Every point of
// ours lies on the surface and on the segment; every hit of theirs on the segment has one of
// ours at it or joined to it by a stretch of contact.  Where they differ a dense sampling of the
// surface decides: each place where the segment comes within half a tolerance of the surface
// must be one of our hits.
#include <GeomAPI_IntCS.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Line.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Dir.hxx>
#include <gp_Lin.hxx>
#include <gp_Pnt.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "spacekit.h"

namespace {

// Cuts random B-spline surfaces with random lines and judges the hits against OpenCASCADE and a
// dense sampling. RandomSurface holds one surface in three matching forms: the record given to the
// intersector, the library surface used for measuring, and OpenCASCADE's. Line turns hits into
// parameters along the line, so that hits from different sources can be compared as numbers.
// Joined accepts two hits as one contact, and DenseApproaches finds near places without using
// either intersector. This tolerance is shared by the segment test, the distance checks and the
// lift of the grazing lines.
const double kTol = 1e-6;

// A random clamped surface record: poles on a wavy sheet over [0, nu) x [0, nv), random
// interior knots, random weights when rational.
struct RandomSurface {
    GBspSurface b{};
    // Owned by this struct, as are the arrays in b; both are released in the destructor.
    ZDLbsp_surface* lib = nullptr;
    Handle(Geom_BSplineSurface) occt;

    RandomSurface(unsigned seed, int uOrder, int vOrder, int nu, int nv, bool rational)
    {
        long st = -1;
        ZKGBspSurfaceAllocMem(nu, nv, static_cast<unsigned char>(uOrder), static_cast<unsigned char>(vOrder),
                              rational ? 1 : 0, &b, &st);
        // A fatal assertion returns from its function, which a constructor does not permit, so
        // this check is non-fatal.
        EXPECT_EQ(st, ZK_OK);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> jitter(-0.3, 0.3), height(-1.5, 1.5), weight(0.5, 2.0), unit(0, 1);
        TColgp_Array2OfPnt poles(1, nu, 1, nv);
        TColStd_Array2OfReal weights(1, nu, 1, nv);
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i) {
                // The u index runs fastest in the record, while OpenCASCADE takes (u, v) pairs
                // counted from 1.
                const int k = j * nu + i;
                // A jitter of at most 0.3 on unit spacing leaves neighbouring poles at least about
                // 0.4 apart along their grid direction, so the sheet does not fold over in plan.
                b.pPoles[k] = BuildPosition(i + jitter(rng), j + jitter(rng), height(rng));
                const double w = rational ? weight(rng) : 1.0;
                if (rational)
                    b.pWeights[k] = w;
                // The record's poles are plain points, not multiplied by their weights, so they
                // pass to OpenCASCADE unchanged.
                poles.SetValue(i + 1, j + 1, gp_Pnt(b.pPoles[k].x, b.pPoles[k].y, b.pPoles[k].z));
                weights.SetValue(i + 1, j + 1, w);
            }
        // Fills the flat knot array K, n + order long, and collects the same knots as distinct
        // values with multiplicities, the form OpenCASCADE takes. It needs n >= order, since n -
        // order is the number of interior knots.
        auto knots = [&](double* K, int n, int order, std::vector<double>& values, std::vector<int>& mults) {
            std::vector<double> inner(n - order);
            // Interior knots stay between 0.05 and 0.95, so none can merge with an end knot and
            // raise its multiplicity above the order.
            for (double& x : inner)
                x = 0.05 + 0.9 * unit(rng);
            std::sort(inner.begin(), inner.end());
            for (int i = 0; i < order; ++i) {
                K[i] = 0.0;
                K[n + i] = 1.0;
            }
            for (int i = 0; i < n - order; ++i)
                K[order + i] = inner[i];
            for (int i = 0; i < n + order; ++i) {
                // Exact comparison is enough because the end knots are the same literals. With n =
                // 7 and order 4 and distinct interior knots, the multiplicities are 4, 1, 1, 1, 4,
                // which add up to the 11 flat knots.
                if (i == 0 || K[i] != K[i - 1]) {
                    values.push_back(K[i]);
                    mults.push_back(1);
                } else {
                    ++mults.back();
                }
            }
        };
        std::vector<double> uv, vv;
        std::vector<int> um, vm;
        knots(b.pUKnots, nu, uOrder, uv, um);
        knots(b.pVKnots, nv, vOrder, vv, vm);
        b.length = -1.0;
        TColStd_Array1OfReal uk(1, static_cast<int>(uv.size())), vk(1, static_cast<int>(vv.size()));
        TColStd_Array1OfInteger umul(1, static_cast<int>(uv.size())), vmul(1, static_cast<int>(vv.size()));
        for (size_t i = 0; i < uv.size(); ++i) {
            uk.SetValue(static_cast<int>(i) + 1, uv[i]);
            umul.SetValue(static_cast<int>(i) + 1, um[i]);
        }
        for (size_t i = 0; i < vv.size(); ++i) {
            vk.SetValue(static_cast<int>(i) + 1, vv[i]);
            vmul.SetValue(static_cast<int>(i) + 1, vm[i]);
        }
        occt = new Geom_BSplineSurface(poles, weights, uk, vk, umul, vmul, uOrder - 1, vOrder - 1);
        // Poles, weights and knots must all be in the record before this conversion reads it.
        ZKGBspSurfaceToZDLbsp_surface(&b, &lib, &st);
        EXPECT_EQ(st, ZK_OK);
    }
    ~RandomSurface()
    {
        long st = 0, rc = 0;
        BSFreeSurface(&rc, lib);
        ZKGBspSurfaceFreeMem(&b, &st);
    }
    // A copy would hold the same pointers and free them a second time.
    RandomSurface(const RandomSurface&) = delete;
    RandomSurface& operator=(const RandomSurface&) = delete;
};

double SurfaceDistance(const ZDLbsp_surface* s, const double* x)
{
    // Starting at infinity makes a projection that fails without writing a distance count as far
    // off the surface.
    double u = 0, v = 0, dist = HUGE_VAL;
    long rc = -1;
    BSSurfacePointProject(&rc, s, x, &u, &v, &dist);
    EXPECT_EQ(rc, BSSUCC);
    return dist;
}

struct Line {
    // The direction d must have unit length: Param takes a bare dot product without dividing by
    // the squared length, and parameters are then distances along the line.
    double P[3], d[3];
    double start, end;
    void At(double t, double* x) const
    {
        for (int i = 0; i < 3; ++i)
            x[i] = P[i] + t * d[i];
    }
    double Param(const double* x) const { return (x[0] - P[0]) * d[0] + (x[1] - P[1]) * d[1] + (x[2] - P[2]) * d[2]; }
    double Distance(const double* x) const
    {
        // Measures to the unbounded line, ignoring start and end; OnSegment covers the bounds
        // separately.
        double f[3];
        At(Param(x), f);
        return std::sqrt((x[0] - f[0]) * (x[0] - f[0]) + (x[1] - f[1]) * (x[1] - f[1]) + (x[2] - f[2]) * (x[2] - f[2]));
    }
    bool OnSegment(double t) const { return t >= start - kTol && t <= end + kTol; }
};

// True when the line between t0 and t1 stays within tol of the surface.
bool Joined(const ZDLbsp_surface* s, const Line& l, double t0, double t1, double tol)
{
    // Tests 19 inner points and leaves out the two ends, which the callers have found as hits
    // already. Between t = 1 and t = 3 the samples lie at 1.1, 1.2 and so on to 2.9.
    for (int k = 1; k < 20; ++k) {
        double x[3];
        l.At(t0 + (t1 - t0) * k / 20.0, x);
        if (SurfaceDistance(s, x) > tol)
            return false;
    }
    return true;
}

// The line parameters where the line comes within the limit of the surface, from a dense grid
// of the surface: local minima of the distance to the line, refined by alternating feet.
std::vector<double> DenseApproaches(const ZDLbsp_surface* s, const Line& l, double limit)
{
    const int n = 100;
    const double u0 = s->uKnots[s->uOrder - 1], u1 = s->uKnots[s->uNumPoles];
    const double v0 = s->vKnots[s->vOrder - 1], v1 = s->vKnots[s->vNumPoles];
    std::vector<double> us(n), vs(n), grid(3 * n * n), dist(n * n);
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 puts samples on both borders of the domain, so approaches at the
        // surface's edge are seen too.
        us[i] = u0 + (u1 - u0) * i / (n - 1);
        vs[i] = v0 + (v1 - v0) * i / (n - 1);
    }
    long rc = -1;
    BSSurfaceEvalGrid(&rc, s, n, us.data(), n, vs.data(), grid.data());
    EXPECT_EQ(rc, BSSUCC);
    for (int k = 0; k < n * n; ++k)
        dist[k] = l.Distance(&grid[3 * k]);
    std::vector<double> found;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double here = dist[j * n + i];
            // Samples 0.05 or more from the line are dropped before the costly refinement.
            bool minimum = here < 0.05;
            for (int dj = -1; dj <= 1 && minimum; ++dj)
                for (int di = -1; di <= 1 && minimum; ++di) {
                    const int ii = i + di, jj = j + dj;
                    // The comparison is strict, so equal neighbours along a stretch of contact all
                    // survive. Repeated results do no harm, since the caller checks them one by
                    // one.
                    if ((di || dj) && ii >= 0 && jj >= 0 && ii < n && jj < n && dist[jj * n + ii] < here)
                        minimum = false;
                }
            if (!minimum)
                continue;
            double x[3] = {grid[3 * (j * n + i)], grid[3 * (j * n + i) + 1], grid[3 * (j * n + i) + 2]};
            double t = 0, gap = HUGE_VAL;
            // Each round drops a foot from the surface point to the line and another back to the
            // surface. On a flat surface crossed at 45 degrees this halves the distance to the
            // crossing each time. At the end t and gap describe the same line point, because x is
            // replaced after both are set.
            for (int it = 0; it < 60; ++it) {
                t = l.Param(x);
                double y[3];
                l.At(t, y);
                double u = 0, v = 0;
                BSSurfacePointProject(&rc, s, y, &u, &v, &gap);
                BSSurfaceEval(s, u, v, 0, x, &rc);
            }
            // Refinement can slide a seed past the end of the segment or settle at a gap above the
            // limit, so both are tested afterwards.
            if (gap <= limit && l.OnSegment(t))
                found.push_back(t);
        }
    return found;
}

TEST(SpacekitLineSurfaceOcct, SameHitsOnRandomSurfaceRecords)
{
    std::mt19937 rng(1919);
    std::uniform_real_distribution<double> unit(0.0, 1.0), dir(-1.0, 1.0);
    int lines = 0, grazing = 0, theirsOnly = 0, oursOnly = 0;
    for (int surface = 0; surface < 10; ++surface) {
        // Orders, pole counts and weights vary with the index: surface 4 has orders 3 and 4, 7 by
        // 7 poles and is rational.
        RandomSurface rs(4100 + surface, surface % 2 ? 4 : 3, 4, 6 + surface % 3, 7, surface % 3 == 1);
        const ZDLbsp_surface* s = rs.lib;
        for (int trial = 0; trial < 12; ++trial) {
            SCOPED_TRACE(::testing::Message() << "surface " << surface << " trial " << trial);
            const double u = 0.1 + 0.8 * unit(rng), v = 0.1 + 0.8 * unit(rng);
            double pos[9], n[3];
            long rc = -1;
            BSSurfaceNormal(s, u, v, 0, nullptr, pos, n, &rc);
            ASSERT_EQ(rc, BSSUCC);
            // Overwrites pos with the point in 0..2, the u derivative in 3..5 and the v derivative
            // in 6..8; the grazing directions below are built from these.
            BSSurfaceEval(s, u, v, 1, pos, &rc);
            Line l{};
            const int kind = trial % 4;  // 0 crossing, 1 crossing on a segment, 2 grazing above, 3 grazing on
            double d[3];
            if (kind < 2) {
                for (double& c : d)
                    c = dir(rng);
            } else {
                const double a = dir(rng), b = dir(rng);
                for (int i = 0; i < 3; ++i)
                    d[i] = a * pos[3 + i] + b * pos[6 + i];
                // Removes what round-off left along the normal, so that the line lies in the
                // tangent plane.
                const double dn = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
                for (int i = 0; i < 3; ++i)
                    d[i] -= dn * n[i];
                ++grazing;
            }
            const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            const double lift = kind == 2 ? 0.5 * kTol : 0.0;
            for (int i = 0; i < 3; ++i) {
                l.d[i] = d[i] / len;
                // Stepping back 2 along the unit direction puts the chosen surface point, or the
                // point lifted above it, at t = 2. The segment bounds and the final grazing check
                // rely on this value.
                l.P[i] = pos[i] + lift * n[i] - 2.0 * l.d[i];
            }
            // The start falls in 1..2 and the end 1.5 further on, so t = 2 is always inside: a
            // draw of 0.4 gives the segment 1.4 to 2.9.
            l.start = kind == 1 ? 1.0 + unit(rng) : -1e30;
            l.end = kind == 1 ? l.start + 1.5 : 1e30;
            ++lines;

            GLine line{};
            line.rootPoint = BuildPosition(l.P[0], l.P[1], l.P[2]);
            line.direction = BuildUnitVector(l.d[0], l.d[1], l.d[2]);
            line.start = l.start;
            line.end = l.end;
            int count = 0;
            tagGPosition* pts = nullptr;
            long st = -1;
            ZKXGLineGBspSurface(&line, &rs.b, &count, &pts, &st);
            ASSERT_EQ(st, ZK_OK);
            std::vector<double> ours;
            for (int i = 0; i < count; ++i) {
                const double x[3] = {pts[i].x, pts[i].y, pts[i].z};
                EXPECT_LE(SurfaceDistance(s, x), kTol) << "a point of ours off the surface";
                EXPECT_LE(l.Distance(x), kTol) << "a point of ours off the line";
                EXPECT_TRUE(l.OnSegment(l.Param(x))) << "a point of ours off the segment";
                ours.push_back(l.Param(x));
            }
            // The parameters have been copied into ours, so the returned array is no longer
            // needed.
            ZKFree(pts);

            // OpenCASCADE gets the unbounded line, so its hits outside the segment are filtered
            // out below.
            GeomAPI_IntCS occt(new Geom_Line(gp_Lin(gp_Pnt(l.P[0], l.P[1], l.P[2]), gp_Dir(l.d[0], l.d[1], l.d[2]))),
                               rs.occt);
            ASSERT_TRUE(occt.IsDone());
            std::vector<double> theirs;
            for (int k = 1; k <= occt.NbPoints(); ++k) {
                const gp_Pnt q = occt.Point(k);
                const double x[3] = {q.X(), q.Y(), q.Z()};
                const double t = l.Param(x);
                if (!l.OnSegment(t))
                    continue;
                theirs.push_back(t);
                bool matched = false;
                // Cheap parameter comparison comes first; Joined, with its 19 projections, runs
                // only when that fails. Hits at 1.4 and 1.9 on one stretch of contact therefore
                // count as the same.
                for (double ti : ours)
                    matched = matched || std::fabs(ti - t) <= 1e-5 || Joined(s, l, ti, t, 2 * kTol);
                if (!matched) {
                    ++theirsOnly;
                    EXPECT_GT(SurfaceDistance(s, x), kTol) << "a hit of theirs on the surface missed by ours";
                }
            }
            for (double ti : ours) {
                bool matched = false;
                for (double t : theirs)
                    matched = matched || std::fabs(ti - t) <= 1e-5 || Joined(s, l, ti, t, 2 * kTol);
                // Extra hits of ours are counted without failing, since they have already been
                // checked against the surface, line and segment.
                oursOnly += !matched;
            }
            for (double t : DenseApproaches(s, l, 0.5 * kTol)) {
                bool matched = false;
                for (double ti : ours)
                    matched = matched || std::fabs(ti - t) <= 1e-4 || Joined(s, l, ti, t, kTol);
                EXPECT_TRUE(matched) << "an approach within half a tolerance at t = " << t << " not reported";
            }
            if (kind >= 2) {
                // The grazing point itself is always found.
                bool touched = false;
                // A touch fixes its parameter only loosely: where the radius of curvature is 1,
                // moving 1e-3 along the tangent changes the gap by just 5e-7, half the tolerance.
                // Hence the wider 1e-3 here.
                for (double ti : ours)
                    touched = touched || std::fabs(ti - 2.0) <= 1e-3 || Joined(s, l, ti, 2.0, kTol);
                EXPECT_TRUE(touched) << "the grazing touch was missed";
            }
        }
    }
    std::printf("[ lines %d (grazing %d): hits only theirs %d, only ours %d ]\n", lines, grazing, theirsOnly, oursOnly);
}

}  // namespace
