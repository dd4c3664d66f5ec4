// Construction of swept surfaces: extrusions, ruled surfaces between two curves and exact
// rational surfaces of revolution.
#include <algorithm>
#include <cmath>

#include "surface_core.h"

namespace splinecore {
namespace surf {
namespace {

using core::OwnedWork;
using core::WorkCurve;

// Header fields every construction leaves the same way.
void Finish(ZDLbsp_surface* s)
{
    // The closure call comes last because it reads the orders, counts, knots and poles already
    // stored. When its record check succeeds it also replaces the periodic flags cleared here.
    s->uPeriodic = 0;
    s->vPeriodic = 0;
    s->uNonUniform = 1;
    s->vNonUniform = 1;
    s->planar = 0;
    s->posOrient = 1;
    long rc = 0;
    BSSurfaceSetClosure(s, &rc);
}

// Poles of one row of a work curve (homogeneous, stride dim) into row j of a work surface.
void PutRow(WorkSurface& w, int j, const WorkCurve& c)
{
    // A component the curve lacks is filled with 1, which is the weight when a 3-D curve goes into
    // a 4-D grid.
    for (int i = 0; i < c.n; ++i)
        for (int d = 0; d < w.dim; ++d)
            w.P[(static_cast<std::size_t>(j) * w.nu + i) * w.dim + d] = d < c.dim ? c.P[i * c.dim + d] : 1.0;
}

// Homogeneous work curve of a record as 4-D when forced (weights 1 for a plain curve).
void Load4(const core::CurveView& v, WorkCurve& w, int dim)
{
    // Record poles are already multiplied by their weights, so the coordinates are copied as they
    // are. The work curve needs room for n poles and n + order knots.
    w.order = v.order;
    w.n = v.n;
    w.dim = dim;
    for (int i = 0; i < v.n; ++i) {
        double* q = w.P + static_cast<std::size_t>(i) * dim;
        q[0] = v.poles[3 * i];
        q[1] = v.poles[3 * i + 1];
        q[2] = v.poles[3 * i + 2];
        if (dim == 4)
            q[3] = v.weights ? v.weights[i] : 1.0;
    }
    std::copy(v.knots, v.knots + v.n + v.order, w.U);
}

// Maps the curve's domain to [0, 1]. The curve must be clamped already, since the first and last
// order knots are overwritten: order 2 with knots 2, 2, 3, 4, 4 becomes 0, 0, 0.5, 1, 1.
void MapKnots(WorkCurve& w)
{
    const int m = w.n + w.order;
    const double a = w.U[w.order - 1], b = w.U[w.n];
    for (int i = 0; i < m; ++i)
        w.U[i] = (w.U[i] - a) / (b - a);
    // Writing the ends outright gives both curves of a ruled surface exactly equal end knots, free
    // of rounding.
    for (int i = 0; i < w.order; ++i) {
        w.U[i] = 0.0;
        w.U[m - 1 - i] = 1.0;
    }
}

// Inserts into a the interior knots of b it lacks, with b's multiplicity; knot values closer
// than 1e-12 are taken as one (b's copy is snapped to a's first).
bool MergeKnots(WorkCurve& a, WorkCurve& b)
{
    // Works on interior knots only, so both curves must be clamped to the same domain first. Knots
    // that a has and b lacks are not handled here; a second call with the arguments swapped adds
    // them.
    const int mb = b.n + b.order;
    const int ma = a.n + a.order;
    for (int i = b.order; i < b.n; ++i) {
        for (int k = a.order; k < ma - a.order; ++k)
            if (std::fabs(a.U[k] - b.U[i]) <= 1e-12)
                b.U[i] = a.U[k];
    }
    // Goes through b by runs of equal knots, which is why the snapping had to come first. If b
    // holds 0.5 twice and a once, one copy is inserted into a.
    for (int i = b.order; i < mb - b.order;) {
        const double x = b.U[i];
        int j = i;
        while (j < mb - b.order && b.U[j] == x)
            ++j;
        const int want = j - i, have = core::multiplicity(a.U, a.n + a.order, x);
        if (have < want && !core::insertKnot(a, x, want - have))
            return false;
        i = j;
    }
    return true;
}

}  // namespace
}  // namespace surf
}  // namespace splinecore

using namespace splinecore;
using namespace splinecore::surf;

extern "C" {

// Row 0 along v is the curve and row 1 is the curve moved by p1 - p0, joined linearly. The
// arguments and the room are checked before the first write, so a refused call leaves the surface
// as it was.
void BSProjectedSurface(long* rc, const ZDLbsp_curve* curve, const double* p0, const double* p1,
                        ZDLbsp_surface* surface)
{
    if (!rc)
        return;
    core::CurveView c;
    if (!p0 || !p1 || !surface || !core::checkedView(curve, c)) {
        *rc = BSINARG;
        return;
    }
    const V3 d = Load(p1) - Load(p0);
    if (!IsFinite(d)) {
        *rc = BSINARG;
        return;
    }
    // Coinciding points give no direction to sweep in.
    if (!(Norm(d) > 0.0)) {
        *rc = BSDEGENERATE;
        return;
    }
    const bool rational = c.rational();
    if (!SurfaceHasRoom(*surface, c.order, 2, c.n, 2, rational)) {
        *rc = BSNOROOM;
        return;
    }
    for (int i = 0; i < c.n; ++i) {
        // The poles are weighted, so the shift must be weighted too. A stored 4 with weight 2 is
        // the point 2; moved by 3 it is stored as 4 + 2 * 3 = 10, which is the point 5.
        const double w = rational ? c.weights[i] : 1.0;
        const V3 p = Load(c.poles + 3 * i);
        Store(p, surface->poles + 3 * i);
        Store(p + w * d, surface->poles + 3 * (c.n + i));
        if (rational)
            surface->weights[i] = surface->weights[c.n + i] = w;
    }
    std::copy(c.knots, c.knots + c.n + c.order, surface->uKnots);
    const double vk[4] = {0.0, 0.0, 1.0, 1.0};
    std::copy(vk, vk + 4, surface->vKnots);
    surface->uOrder = static_cast<int16_t>(c.order);
    surface->vOrder = 2;
    surface->uNumPoles = c.n;
    surface->vNumPoles = 2;
    surface->uNumKnots = c.n + c.order;
    surface->vNumKnots = 4;
    surface->rational = rational ? 1 : 0;
    Finish(surface);
    *rc = BSSUCC;
}

// The two curves become the two rows of one grid, so they must first share dimension, domain,
// degree and knots. The steps below establish these in that order, working on copies and leaving
// the input curves alone.
void BSRuledSurface(long* rc, const ZDLbsp_curve* curve0, const ZDLbsp_curve* curve1, ZDLbsp_surface* surface)
{
    if (!rc)
        return;
    core::CurveView c0, c1;
    if (!surface || !core::checkedView(curve0, c0) || !core::checkedView(curve1, c1)) {
        *rc = BSINARG;
        return;
    }
    // One rational curve is enough to make both homogeneous; the plain one gets weights of 1.
    const int dim = c0.rational() || c1.rational() ? 4 : 3;
    const int order = std::max(c0.order, c1.order);
    const int t0 = order - c0.order, t1 = order - c1.order;
    // Counts the poles of both curves, since each takes in the other's interior knots after
    // elevation. A cubic with 4 poles and a line with 2 give 6 * 3 + 16 = 34.
    const int cap = (c0.n + c1.n) * (1 + std::max(t0, t1)) + 4 * order;
    OwnedWork a(cap, c0.order, dim), b(cap, c1.order, dim);
    if (!a.ok() || !b.ok()) {
        *rc = BSNOMEMORY;
        return;
    }
    Load4(c0, a.w, dim);
    Load4(c1, b.w, dim);
    long r = 0;
    // Clamping must precede MapKnots, which writes full end multiplicity without moving any pole.
    if (!core::clampEnds(a.w) || !core::clampEnds(b.w)) {
        *rc = BSNOROOM;
        return;
    }
    MapKnots(a.w);
    MapKnots(b.w);
    // Raising the degree also raises the multiplicity of the knots, so it has to come before the
    // merge compares multiplicities.
    if ((r = core::elevateDegree(a.w, t0)) != 0 || (r = core::elevateDegree(b.w, t1)) != 0) {
        *rc = r;
        return;
    }
    // One call in each direction leaves both curves with the union of the interior knots.
    if (!MergeKnots(a.w, b.w) || !MergeKnots(b.w, a.w)) {
        *rc = BSNOROOM;
        return;
    }
    if (a.w.n != b.w.n) {
        *rc = BSBADRECORD;  // cannot happen for two clamped curves of one knot vector
        return;
    }
    const int n = a.w.n;
    if (!SurfaceHasRoom(*surface, order, 2, n, 2, dim == 4)) {
        *rc = BSNOROOM;
        return;
    }
    core::Scratch grid(static_cast<std::size_t>(2) * n * dim);
    if (!grid.ok()) {
        *rc = BSNOMEMORY;
        return;
    }
    const double vk[4] = {0.0, 0.0, 1.0, 1.0};
    WorkSurface w;
    w.uOrder = order;
    w.vOrder = 2;
    w.nu = n;
    w.nv = 2;
    w.dim = dim;
    w.P = grid.data();
    // Borrows the first curve's knots, which after the merge serve both rows; a must stay alive
    // until the surface is stored.
    w.U = a.w.U;
    w.V = const_cast<double*>(vk);
    PutRow(w, 0, a.w);
    PutRow(w, 1, b.w);
    StoreSurface(w, surface);
    Finish(surface);
    *rc = BSSUCC;
}

// Turns the curve about the axis from axisPoint0 to axisPoint1: u follows the curve and v the
// rotation. A nonzero full means a whole turn from angle 0, and the two angles are then not read.
void BSRevolvedSurface(long* rc, const double* axisPoint0, const double* axisPoint1, const ZDLbsp_curve* curve,
                       long full, double startDegrees, double sweepDegrees, ZDLbsp_surface* surface)
{
    if (!rc)
        return;
    core::CurveView c;
    if (!axisPoint0 || !axisPoint1 || !surface || !core::checkedView(curve, c)) {
        *rc = BSINARG;
        return;
    }
    double start = 0.0, sweep = kTwoPi;
    if (!full) {
        if (!std::isfinite(startDegrees) || !std::isfinite(sweepDegrees)) {
            *rc = BSINARG;
            return;
        }
        start = startDegrees * (kPi / 180.0);
        sweep = sweepDegrees * (kPi / 180.0);
        // A sweep of (nearly) nothing is no surface, and never a whole turn in disguise.
        if (!(std::fabs(sweep) > 1e-12) || std::fabs(sweep) > kTwoPi * (1.0 + 1e-12)) {
            *rc = BSINARG;
            return;
        }
        // Cuts off the small excess the test above tolerates, so the sweep is at most one turn.
        // The sign is kept, so a negative sweep turns the other way.
        sweep = std::max(-kTwoPi, std::min(kTwoPi, sweep));
    }
    const V3 a0 = Load(axisPoint0), a1 = Load(axisPoint1);
    const V3 ad = a1 - a0;
    const double alen = Norm(ad);
    if (!IsFinite(ad)) {
        *rc = BSINARG;
        return;
    }
    if (!(alen > 0.0)) {
        *rc = BSDEGENERATE;
        return;
    }
    const V3 axis = (1.0 / alen) * ad;
    // Three quadratic arcs that share their end poles need 3 * 2 + 1 = 7 rows, and circular arcs
    // need weights even for a plain curve.
    if (!SurfaceHasRoom(*surface, c.order, 3, c.n, 7, true)) {
        *rc = BSNOROOM;
        return;
    }
    // Three arcs of a third of the sweep each: every arc is at most 120 degrees, so the middle
    // weights cos(delta / 2) stay at or above 1/2.
    const double delta = sweep / 3.0;
    const double wm = std::cos(0.5 * delta);
    const double cs = std::cos(start), sn = std::sin(start);
    for (int i = 0; i < c.n; ++i) {
        const double wi = c.weights ? c.weights[i] : 1.0;
        const V3 p = (1.0 / wi) * Load(c.poles + 3 * i);
        // o is the pole's foot on the axis and x its radius vector. As axis has length 1, y is as
        // long as x and perpendicular to it, so x0 and y0 span the pole's circle, turned by the
        // start angle. A pole on the axis has x = 0 and all seven copies coincide.
        const V3 o = a0 + Dot(p - a0, axis) * axis;
        const V3 x = p - o;
        const V3 y = Cross(axis, x);
        const V3 x0 = cs * x + sn * y, y0 = cs * y - sn * x;
        // Even j lie on the circle; odd j are the corners where the tangents of neighbouring arc
        // ends meet, at radius / wm. For a full turn delta is 120 degrees and wm is 0.5, so the
        // corner at 60 degrees lies at twice the radius.
        for (int j = 0; j < 7; ++j) {
            const double phi = 0.5 * j * delta;
            const bool mid = (j & 1) != 0;
            const double scale = mid ? 1.0 / wm : 1.0;
            const V3 q = o + scale * (std::cos(phi) * x0 + std::sin(phi) * y0);
            const double w = wi * (mid ? wm : 1.0);
            const std::size_t idx = static_cast<std::size_t>(j) * c.n + i;
            // The weight is the product of the curve's and the arc's weights, and the pole is
            // stored multiplied by it.
            Store(w * q, surface->poles + 3 * idx);
            surface->weights[idx] = w;
        }
    }
    std::copy(c.knots, c.knots + c.n + c.order, surface->uKnots);
    const double third = 1.0 / 3.0, twoThirds = 2.0 / 3.0;
    // Double interior knots separate the three arcs: 7 poles of order 3 need 10 knots.
    const double vk[10] = {0.0, 0.0, 0.0, third, third, twoThirds, twoThirds, 1.0, 1.0, 1.0};
    std::copy(vk, vk + 10, surface->vKnots);
    surface->uOrder = static_cast<int16_t>(c.order);
    surface->vOrder = 3;
    surface->uNumPoles = c.n;
    surface->vNumPoles = 7;
    surface->uNumKnots = c.n + c.order;
    surface->vNumKnots = 10;
    surface->rational = 1;
    Finish(surface);
    *rc = BSSUCC;
}

}  // extern "C"
