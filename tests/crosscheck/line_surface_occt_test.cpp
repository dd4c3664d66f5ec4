// Lines against seeded random B-spline surfaces, ours beside OpenCASCADE's GeomAPI_IntCS and,
// on sheets of many poles, beside IntCurveSurface_HInter with its polyhedron built once:
// crossing lines, and grazing lines laid along the tangent plane of a surface point (half a
// tolerance above it, on it, and a little below it).  Every hit of ours lies on both; every
// hit of theirs has one of ours at it or joined to it by a stretch of contact.  Where they
// differ, a dense sampling of the surface decides: each place where the line comes within
// half a tolerance of the surface must be one of our hits.
#include <Adaptor3d_HSurfaceTool.hxx>
#include <Bnd_BoundSortBox.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <IntCurveSurface_HInter.hxx>
#include <IntCurveSurface_ThePolygonOfHInter.hxx>
#include <IntCurveSurface_ThePolyhedronOfHInter.hxx>
#include <IntCurveSurface_ThePolyhedronToolOfHInter.hxx>
#include <Geom_Line.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Dir.hxx>
#include <gp_Lin.hxx>
#include <gp_Pnt.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "splinecore.h"
#include "surface_test_support.h"

using namespace surftest;

namespace {

// Sends seeded lines at random B-spline surfaces and compares the hits with OpenCASCADE's, then
// does the same for nearest points. ToOcct makes the peer's copy of a surface, Intersect gathers
// our hits, and LineDist turns the points of either side into parameters along the same line so
// that they can be matched. Hits at different parameters still match when Joined finds the line in
// contact between them. Disputes go to SurfaceDistance and DenseApproaches, so a peer's hit that
// is off the surface does not fail us. Line directions must be of unit length throughout.
const double kTol = 1e-6;

Handle(Geom_BSplineSurface) ToOcct(const ZDLbsp_surface* s)
{
    const int nu = s->uNumPoles, nv = s->vNumPoles;
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            // Poles are stored with u running fastest: with nu = 6, pole i = 2, j = 1 is k = 8 and
            // starts at double 24.
            const int k = j * nu + i;
            const double w = s->rational ? s->weights[k] : 1.0;
            // A rational surface keeps its poles multiplied by their weights, while OpenCASCADE
            // wants plain points and separate weights, hence the division.
            poles.SetValue(i + 1, j + 1, gp_Pnt(s->poles[3 * k] / w, s->poles[3 * k + 1] / w, s->poles[3 * k + 2] / w));
            weights.SetValue(i + 1, j + 1, w);
        }
    // Folds a flat, non-decreasing knot list into distinct values and their multiplicities: 0, 0,
    // 0, 1, 2, 2, 2 becomes 0, 1, 2 with 3, 1, 3. The comparison is exact, so repeated knots must
    // be equal to the last bit.
    auto distinct = [](const double* K, int m, std::vector<double>& v, std::vector<int>& c) {
        for (int i = 0; i < m; ++i) {
            if (i == 0 || K[i] != K[i - 1]) {
                v.push_back(K[i]);
                c.push_back(1);
            } else {
                ++c.back();
            }
        }
    };
    std::vector<double> uv, vv;
    std::vector<int> uc, vc;
    distinct(s->uKnots, s->uNumKnots, uv, uc);
    distinct(s->vKnots, s->vNumKnots, vv, vc);
    TColStd_Array1OfReal uk(1, static_cast<int>(uv.size())), vk(1, static_cast<int>(vv.size()));
    TColStd_Array1OfInteger um(1, static_cast<int>(uv.size())), vm(1, static_cast<int>(vv.size()));
    for (size_t i = 0; i < uv.size(); ++i) {
        uk.SetValue(static_cast<int>(i) + 1, uv[i]);
        um.SetValue(static_cast<int>(i) + 1, uc[i]);
    }
    for (size_t i = 0; i < vv.size(); ++i) {
        vk.SetValue(static_cast<int>(i) + 1, vv[i]);
        vm.SetValue(static_cast<int>(i) + 1, vc[i]);
    }
    // The peer takes degrees, which are one less than the orders.
    return new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, s->uOrder - 1, s->vOrder - 1);
}

// Holds count hits as flat arrays: three coordinates per hit in points and a (u, v) pair per hit
// in params.
struct Ours {
    long rc = -99, count = 0;
    std::vector<double> points, params;
};

// Offers the library room for 100 hits, takes the results from wherever it put them, and returns
// them as copies, so that callers own nothing that needs freeing.
Ours Intersect(const ZDLbsp_surface* s, const double* P, const double* d)
{
    BSSurfaceDescriptor desc;
    std::memset(&desc, 0, sizeof desc);
    // The descriptor's field is not const, so the cast is needed to pass a const surface.
    desc.surface = const_cast<ZDLbsp_surface*>(s);
    // 300 and 200 doubles hold 100 points and 100 parameter pairs. They must change together with
    // the 100 passed to the call.
    std::vector<double> pts(300), uv(200);
    int16_t allocated = 0;
    double *lp = nullptr, *luv = nullptr;
    Ours o;
    BSLineSurfaceIntersect(&desc, P, d, 1, 100, pts.data(), uv.data(), &allocated, &o.count, &lp, &luv, &o.rc);
    // A set allocated flag means that the hits are in the library's own lists, not in the buffers
    // above.
    const double* sp = allocated ? lp : pts.data();
    const double* suv = allocated ? luv : uv.data();
    o.points.assign(sp, sp + 3 * o.count);
    o.params.assign(suv, suv + 2 * o.count);
    // The lists may go only now, because the two assign calls above read from them.
    BSFreeMemory(lp);
    BSFreeMemory(luv);
    return o;
}

// Distance from x to its projection on the surface. A failed projection is recorded as a test
// failure but does not stop the caller.
double SurfaceDistance(const ZDLbsp_surface* s, const double* x)
{
    double u = 0, v = 0, dist = HUGE_VAL;
    long rc = -1;
    BSSurfacePointProject(&rc, s, x, &u, &v, &dist);
    EXPECT_EQ(rc, BSSUCC);
    return dist;
}

// Projects x on the line and measures what is left over; t, if asked for, receives the signed
// length from P to the foot. This holds only for a unit d. With P at the origin, d = (1, 0, 0) and
// x = (3, 4, 0), t is 3 and the distance is 4.
double LineDist(const double* x, const double* P, const double* d, double* t = nullptr)
{
    const double w[3] = {x[0] - P[0], x[1] - P[1], x[2] - P[2]};
    const double tt = w[0] * d[0] + w[1] * d[1] + w[2] * d[2];
    if (t)
        *t = tt;
    const double f[3] = {w[0] - tt * d[0], w[1] - tt * d[1], w[2] - tt * d[2]};
    return std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
}

// True when the line between the points at t0 and t1 stays within tol of the surface.
bool Joined(const ZDLbsp_surface* s, const double* P, const double* d, double t0, double t1, double tol)
{
    // Tests the 19 inner points that cut the stretch into twenty parts. The ends are left out
    // because callers pass parameters of hits or approaches already found. t0 may be larger than
    // t1.
    for (int k = 1; k < 20; ++k) {
        const double t = t0 + (t1 - t0) * k / 20.0;
        const double x[3] = {P[0] + t * d[0], P[1] + t * d[1], P[2] + t * d[2]};
        if (SurfaceDistance(s, x) > tol)
            return false;
    }
    return true;
}

// Nearest approaches of the line to the surface from a dense grid: alternating feet from the
// grid points that come closest to the line locally.  Returns the line parameters where the
// line comes within the limit.
std::vector<double> DenseApproaches(const ZDLbsp_surface* s, const double* P, const double* d, double limit,
                                    int n = 120)
{
    std::vector<double> dist(n * n), us(n), vs(n);
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 puts the first and last samples on the borders of the surface, so n
        // must be at least 2.
        us[i] = UFirst(s) + (ULast(s) - UFirst(s)) * i / (n - 1);
        vs[i] = VFirst(s) + (VLast(s) - VFirst(s)) * i / (n - 1);
    }
    std::vector<double> grid(3 * n * n);
    long rc = -1;
    BSSurfaceEvalGrid(&rc, s, n, us.data(), n, vs.data(), grid.data());
    EXPECT_EQ(rc, BSSUCC);
    for (int k = 0; k < n * n; ++k)
        dist[k] = LineDist(&grid[3 * k], P, d);
    std::vector<double> found;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double here = dist[j * n + i];
            // Only grid points within 0.05 of the line can start a search, so the grid must be
            // fine enough to place one that near to each approach.
            bool minimum = here < 0.05;
            for (int dj = -1; dj <= 1 && minimum; ++dj)
                for (int di = -1; di <= 1 && minimum; ++di) {
                    const int ii = i + di, jj = j + dj;
                    // Neighbours beyond the border are skipped, so a border point can be a minimum
                    // too. Only a strictly nearer neighbour rules a point out; equal ones both
                    // start a search, and the same approach may then be returned more than once,
                    // which does no harm to callers that just look for a match.
                    if ((di || dj) && ii >= 0 && jj >= 0 && ii < n && jj < n && dist[jj * n + ii] < here)
                        minimum = false;
                }
            if (!minimum)
                continue;
            // Alternate: foot on the line, then foot on the surface.
            double x[3] = {grid[3 * (j * n + i)], grid[3 * (j * n + i) + 1], grid[3 * (j * n + i) + 2]};
            double t = 0, gap = HUGE_VAL;
            for (int it = 0; it < 60; ++it) {
                // Each round drops x to the line, giving t, then projects that line point back on
                // the surface, giving gap and the next x. When the loop ends, t and gap belong to
                // the same point of the line, so the test against limit judges the parameter that
                // is returned.
                LineDist(x, P, d, &t);
                const double y[3] = {P[0] + t * d[0], P[1] + t * d[1], P[2] + t * d[2]};
                double u = 0, v = 0;
                BSSurfacePointProject(&rc, s, y, &u, &v, &gap);
                BSSurfaceEval(s, u, v, 0, x, &rc);
            }
            if (gap <= limit)
                found.push_back(t);
        }
    return found;
}

// A unit direction: random, or (tangent) in the tangent plane of the surface point whose
// position and partials pos holds, n its unit normal.
void LineDirection(bool tangent, const double* pos, const double* n, std::mt19937& rng, double* d)
{
    std::uniform_real_distribution<double> dir(-1.0, 1.0);
    if (!tangent) {
        for (int i = 0; i < 3; ++i)
            d[i] = dir(rng);
    } else {
        const double a = dir(rng), b = dir(rng);
        // Mixes the two partials, read from pos[3..5] and pos[6..8]. The caller must have
        // evaluated the surface with first derivatives before a tangent direction is asked for.
        for (int i = 0; i < 3; ++i)
            d[i] = a * pos[3 + i] + b * pos[6 + i];
        // Only the tangent direction: remove any normal part.
        const double dn = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
        for (int i = 0; i < 3; ++i)
            d[i] -= dn * n[i];
    }
    // LineDist and the parameters compared in the tests rely on this unit length.
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int i = 0; i < 3; ++i)
        d[i] /= len;
}

TEST(LineSurfaceOcct, SameHitsOnRandomSurfaces)
{
    // One generator with a fixed seed feeds every trial, so a run can be repeated, but an added or
    // removed draw changes all the lines after it.
    std::mt19937 rng(2026);
    std::uniform_real_distribution<double> unit(0.0, 1.0), dir(-1.0, 1.0);
    int lines = 0, theirsOnly = 0, oursOnly = 0, grazing = 0;
    for (int surface = 0; surface < 12; ++surface) {
        const bool rational = surface % 3 == 2;
        // The second argument alternates between 3 and 4 and the fourth cycles through 6 to 9, so
        // the twelve surfaces differ in make-up as well as in seed. Surfaces 2, 5, 8 and 11 are
        // rational.
        Surface ours = Random(900 + surface, surface % 2 ? 4 : 3, 4, 6 + surface % 4, 7, rational);
        Handle(Geom_BSplineSurface) theirs = ToOcct(ours.s);
        for (int trial = 0; trial < 12; ++trial) {
            SCOPED_TRACE(::testing::Message() << "surface " << surface << " trial " << trial);
            // Keeps the target point in the middle four fifths of each parameter range, away from
            // the borders.
            const double u = UFirst(ours.s) + (ULast(ours.s) - UFirst(ours.s)) * (0.1 + 0.8 * unit(rng));
            const double v = VFirst(ours.s) + (VLast(ours.s) - VFirst(ours.s)) * (0.1 + 0.8 * unit(rng));
            double pos[9], n[3];
            long rc = -1;
            BSSurfaceNormal(ours.s, u, v, 0, nullptr, pos, n, &rc);
            ASSERT_EQ(rc, BSSUCC);
            // Evaluates again with first derivatives, because LineDirection reads the partials
            // from pos[3] onwards.
            BSSurfaceEval(ours.s, u, v, 1, pos, &rc);
            double d[3], P[3];
            const int kind = trial % 4;  // 0, 1 crossing; 2 grazing above; 3 grazing on the point
            LineDirection(kind >= 2, pos, n, rng, d);
            grazing += kind >= 2;
            const double lift = kind == 2 ? 0.5 * kTol : 0.0;
            for (int i = 0; i < 3; ++i)
                P[i] = pos[i] + lift * n[i] - 2.0 * d[i];
            ++lines;
            const Ours mine = Intersect(ours.s, P, d);
            // Finding nothing is accepted at this stage; the peer's hits and the dense sampling
            // below tell whether something was missed.
            ASSERT_TRUE(mine.rc == BSSUCC || mine.rc == BSNOINTERSECT);
            for (long i = 0; i < mine.count; ++i) {
                double q[3];
                // Evaluating at the reported (u, v) ties the parameters to the reported point, so
                // a right point with wrong parameters fails as well.
                BSSurfaceEval(ours.s, mine.params[2 * i], mine.params[2 * i + 1], 0, q, &rc);
                EXPECT_LE(Dist(q, &mine.points[3 * i]), kTol);
                EXPECT_LE(LineDist(&mine.points[3 * i], P, d), kTol);
            }
            GeomAPI_IntCS occt(new Geom_Line(gp_Lin(gp_Pnt(P[0], P[1], P[2]), gp_Dir(d[0], d[1], d[2]))), theirs);
            ASSERT_TRUE(occt.IsDone());
            std::vector<double> theirT;
            for (int k = 1; k <= occt.NbPoints(); ++k) {
                const gp_Pnt q = occt.Point(k);
                const double x[3] = {q.X(), q.Y(), q.Z()};
                double t = 0;
                // Measured from P along d just as our own hits are, so the two sets of parameters
                // can be compared directly.
                LineDist(x, P, d, &t);
                theirT.push_back(t);
                // Matched by a hit of ours at it or joined to it by contact; else the sampling
                // decides whether theirs is a real hit that we missed.
                bool matched = false;
                for (long i = 0; i < mine.count && !matched; ++i) {
                    double ti = 0;
                    LineDist(&mine.points[3 * i], P, d, &ti);
                    // Within a stretch of contact each side may report a different point, so a
                    // plain comparison of parameters is not enough. Joined accepts such a pair
                    // when the line stays within two tolerances between them.
                    matched = std::fabs(ti - t) <= 1e-5 || Joined(ours.s, P, d, ti, t, 2 * kTol);
                }
                if (!matched) {
                    ++theirsOnly;
                    // An unmatched hit of theirs is excused only if its point lies off the surface
                    // by more than the tolerance.
                    EXPECT_GT(SurfaceDistance(ours.s, x), kTol) << "a hit of theirs on the surface missed by ours";
                }
            }
            for (long i = 0; i < mine.count; ++i) {
                double ti = 0;
                LineDist(&mine.points[3 * i], P, d, &ti);
                bool matched = false;
                for (double t : theirT)
                    matched = matched || std::fabs(ti - t) <= 1e-5 || Joined(ours.s, P, d, ti, t, 2 * kTol);
                // Only counted: each hit of ours has already been checked against both the surface
                // and the line, so one that the peer lacks is no failure.
                oursOnly += !matched;
            }
            // Whatever either found: every close approach seen by the dense sampling is ours.
            for (double t : DenseApproaches(ours.s, P, d, 0.5 * kTol)) {
                bool matched = false;
                for (long i = 0; i < mine.count && !matched; ++i) {
                    double ti = 0;
                    LineDist(&mine.points[3 * i], P, d, &ti);
                    // The parameter margin is wider than the 1e-5 used for the peer's hits, as t
                    // comes from a fixed number of alternating steps and not from a solved
                    // intersection.
                    matched = std::fabs(ti - t) <= 1e-4 || Joined(ours.s, P, d, ti, t, kTol);
                }
                EXPECT_TRUE(matched) << "an approach within half a tolerance at t = " << t << " not reported";
            }
        }
    }
    std::printf("[ lines %d (grazing %d): hits only theirs %d, only ours %d ]\n", lines, grazing, theirsOnly, oursOnly);
}

// OpenCASCADE's line/surface intersection with the polyhedron and its box sorter made once per
// surface; the line clipped to a span that covers the surface's box.
class PeerLines {
public:
    // Does the costly work once for the surface's whole parameter range, so that each call of Hits
    // only has to build its line.
    explicit PeerLines(const Handle(Geom_BSplineSurface) & s)
    {
        surface_ = new GeomAdaptor_Surface(s);
        double u0, u1, v0, v1;
        s->Bounds(u0, u1, v0, v1);
        poly_ = std::make_unique<IntCurveSurface_ThePolyhedronOfHInter>(
            surface_, Adaptor3d_HSurfaceTool::NbSamplesU(surface_, u0, u1),
            Adaptor3d_HSurfaceTool::NbSamplesV(surface_, v0, v1), u0, v0, u1, v1);
        // The sorter is filled from the polyhedron's boxes, so poly_ has to exist first.
        sorter_.Initialize(IntCurveSurface_ThePolyhedronToolOfHInter::Bounding(*poly_),
                           IntCurveSurface_ThePolyhedronToolOfHInter::ComponentsBounding(*poly_));
    }
    // Returns the hits as a flat list of coordinates, three per hit. The line is cut to t from
    // -reach to reach, so a hit beyond that is not seen and the caller must choose reach to cover
    // the surface.
    std::vector<double> Hits(const double* P, const double* d, double reach)
    {
        Handle(GeomAdaptor_Curve) curve = new GeomAdaptor_Curve(
            new Geom_Line(gp_Lin(gp_Pnt(P[0], P[1], P[2]), gp_Dir(d[0], d[1], d[2]))), -reach, reach);
        // Two samples are enough for the polygon, since the curve is straight.
        IntCurveSurface_ThePolygonOfHInter polygon(curve, -reach, reach, 2);
        IntCurveSurface_HInter inter;
        inter.Perform(curve, polygon, surface_, *poly_, sorter_);
        std::vector<double> out;
        EXPECT_TRUE(inter.IsDone());
        // EXPECT_TRUE does not leave the function, so the loop tests IsDone again before it asks
        // for points.
        for (int i = 1; inter.IsDone() && i <= inter.NbPoints(); ++i) {
            const gp_Pnt q = inter.Point(i).Pnt();
            out.insert(out.end(), {q.X(), q.Y(), q.Z()});
        }
        return out;
    }

private:
    Handle(GeomAdaptor_Surface) surface_;
    std::unique_ptr<IntCurveSurface_ThePolyhedronOfHInter> poly_;
    Bnd_BoundSortBox sorter_;
};

// Parameter of our hit i along the line, measured from P.
double LineT(const Ours& mine, long i, const double* P, const double* d)
{
    double t = 0;
    LineDist(&mine.points[3 * i], P, d, &t);
    return t;
}

TEST(LineSurfaceOcct, LargeSheetsMatchHInterAndDenseSampling)
{
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> unit(0.0, 1.0), dir(-1.0, 1.0);
    int lines = 0, theirsOnly = 0;
    struct Sheet {
        int n;
        bool rational, flat;
    };
    for (const Sheet& sheet : {Sheet{20, true, false}, Sheet{48, false, false}, Sheet{48, true, false},
                               Sheet{20, false, true}, Sheet{60, false, true}}) {
        Surface ours = Random(2900 + sheet.n, 4, 4, sheet.n, sheet.n, sheet.rational);
        // Zeroing the third coordinate of every pole lays the sheet in the plane z = 0. This must
        // come before ToOcct, or the peer would get the unflattened surface.
        if (sheet.flat)
            for (int k = 0; k < sheet.n * sheet.n; ++k)
                ours.s->poles[3 * k + 2] = 0.0;
        PeerLines peer(ToOcct(ours.s));
        for (int trial = 0; trial < 8; ++trial) {
            SCOPED_TRACE(::testing::Message()
                         << "sheet " << sheet.n << (sheet.flat ? " flat" : "") << " trial " << trial);
            // These are used as parameters without scaling, which relies on the sheets running
            // from 0 to 1 in both directions.
            const double u = 0.1 + 0.8 * unit(rng), v = 0.1 + 0.8 * unit(rng);
            double pos[9], n[3];
            long rc = -1;
            BSSurfaceNormal(ours.s, u, v, 0, nullptr, pos, n, &rc);
            ASSERT_EQ(rc, BSSUCC);
            BSSurfaceEval(ours.s, u, v, 1, pos, &rc);
            // Crossing, grazing half a tolerance above and on the point, and (on the flat
            // sheets) edge-on: 1e-9 rad out of the sheet's plane.
            const int kind = sheet.flat ? 3 : trial % 3;
            double d[3], P[3];
            LineDirection(kind != 0, pos, n, rng, d);
            if (kind == 3) {
                // Tilts the in-plane direction very slightly. Over the 120 units from P to the
                // target on the sheet of 60 the line moves 1.2e-7 in z, well below kTol, so its
                // whole passage counts as contact.
                d[2] = std::sin(1e-9);
                const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                for (double& c : d)
                    c /= len;
            }
            const double lift = kind == 1 ? 0.5 * kTol : 0.0;
            for (int i = 0; i < 3; ++i)
                P[i] = pos[i] + lift * n[i] - 2.0 * sheet.n * d[i];
            ++lines;
            const Ours mine = Intersect(ours.s, P, d);
            // Unlike the smaller surfaces above, no line may come back empty here: even a lifted
            // one passes within half a tolerance of the surface.
            ASSERT_EQ(mine.rc, BSSUCC) << "the line was laid through a point of the surface";
            for (long i = 0; i < mine.count; ++i) {
                double q[3];
                BSSurfaceEval(ours.s, mine.params[2 * i], mine.params[2 * i + 1], 0, q, &rc);
                EXPECT_LE(Dist(q, &mine.points[3 * i]), kTol);
                EXPECT_LE(LineDist(&mine.points[3 * i], P, d), kTol);
            }
            if (kind == 3) {
                // A stretch of contact has to be reported as one hit, not as a row of points.
                EXPECT_EQ(mine.count, 1) << "an edge-on line touches a flat sheet along one stretch";
            }
            const std::vector<double> theirs = peer.Hits(P, d, 4.0 * sheet.n);
            for (size_t k = 0; k < theirs.size(); k += 3) {
                double t = 0;
                LineDist(&theirs[k], P, d, &t);
                bool matched = false;
                for (long i = 0; i < mine.count && !matched; ++i)
                    matched = std::fabs(LineT(mine, i, P, d) - t) <= 1e-5 ||
                              Joined(ours.s, P, d, LineT(mine, i, P, d), t, 2 * kTol);
                if (!matched) {
                    ++theirsOnly;
                    EXPECT_GT(SurfaceDistance(ours.s, &theirs[k]), kTol)
                        << "a hit of theirs on the surface missed by ours";
                }
            }
            if (kind == 3)
                continue;  // the whole trace is contact: no approach stands out to sample
            // The grid grows with the sheet to keep about six samples per pole in each direction;
            // n = 48 gives 288 by 288 points.
            for (double t : DenseApproaches(ours.s, P, d, 0.5 * kTol, 6 * sheet.n)) {
                bool matched = false;
                for (long i = 0; i < mine.count && !matched; ++i)
                    matched = std::fabs(LineT(mine, i, P, d) - t) <= 1e-4 ||
                              Joined(ours.s, P, d, LineT(mine, i, P, d), t, kTol);
                EXPECT_TRUE(matched) << "an approach within half a tolerance at t = " << t << " not reported";
            }
        }
    }
    std::printf("[ lines %d: hits only theirs %d ]\n", lines, theirsOnly);
}

TEST(LineSurfaceOcct, NearestPointsOfLargeSheetsAreNoFartherThanGeomAPIs)
{
    std::mt19937 rng(290);
    std::uniform_real_distribution<double> unit(0.0, 1.0), lift(-3.0, 3.0);
    for (int n : {20, 48}) {
        Surface ours = Random(2950 + n, 4, 4, n, n, n == 48);
        Handle(Geom_BSplineSurface) theirs = ToOcct(ours.s);
        GeomAPI_ProjectPointOnSurf proj;
        double u0, u1, v0, v1;
        theirs->Bounds(u0, u1, v0, v1);
        // The surface and its bounds are loaded once; each Perform below only brings a new point.
        proj.Init(theirs, u0, u1, v0, v1);
        // A dense sampling as the judge.
        const int m = 6 * n;
        std::vector<double> params(m), grid(3 * m * m);
        for (int i = 0; i < m; ++i)
            params[i] = static_cast<double>(i) / (m - 1);
        long rc = -1;
        BSSurfaceEvalGrid(&rc, ours.s, m, params.data(), m, params.data(), grid.data());
        ASSERT_EQ(rc, BSSUCC);
        for (int k = 0; k < 24; ++k) {
            SCOPED_TRACE(::testing::Message() << "sheet " << n << " point " << k);
            double pos[3], nrm[3];
            BSSurfaceNormal(ours.s, unit(rng), unit(rng), 0, nullptr, pos, nrm, &rc);
            ASSERT_EQ(rc, BSSUCC);
            // Near the sheet, and (every fourth) far above it, where many spans are about as near.
            const double h = k % 4 == 3 ? 5.0 * n : lift(rng);
            const double x[3] = {pos[0] + h * nrm[0], pos[1] + h * nrm[1], pos[2] + h * nrm[2]};
            double u = -1, v = -1, dist = -1;
            BSSurfacePointProject(&rc, ours.s, x, &u, &v, &dist);
            ASSERT_EQ(rc, BSSUCC);
            double foot[3];
            BSSurfaceEval(ours.s, u, v, 0, foot, &rc);
            // Ties dist to a real point of the surface. Without this a distance that is too small
            // would pass the two upper bounds below.
            EXPECT_NEAR(Dist(foot, x), dist, 1e-9) << "the distance is that of the surface's point at (u, v)";
            proj.Perform(gp_Pnt(x[0], x[1], x[2]));
            // The peer may find no foot at all, and then there is no lowest distance to ask for.
            if (proj.NbPoints() > 0) {
                EXPECT_LE(dist, proj.LowerDistance() + 1e-9) << "farther than GeomAPI_ProjectPointOnSurf";
            }
            double sampled = HUGE_VAL;
            for (int i = 0; i < m * m; ++i)
                sampled = std::min(sampled, Dist(&grid[3 * i], x));
            // Every grid point is on the surface, so the least distance cannot be larger than the
            // best of them, apart from rounding.
            EXPECT_LE(dist, sampled + 1e-9) << "farther than a point of the dense sampling";
        }
    }
}

}  // namespace
