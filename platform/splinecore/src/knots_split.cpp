// Bezier pieces, splitting at a parameter and the part between two parameters.
#include <algorithm>
#include <cmath>

#include "nurbs_core.h"
#include "splinecore.h"

using namespace splinecore::core;

namespace {

bool endsMeet(const CurveView& c)
{
    double a[3], b[3];
    evalDerivs(c, c.first(), 0, a);
    evalDerivs(c, c.last(), 0, b);
    const double t = tolerance(1, 1e-10);
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz <= t * t;
}

void copyFlags(const ZDLbsp_curve* from, ZDLbsp_curve* to, bool closed)
{
    if (from == to)
        return;
    to->periodic = 0;
    to->planar = from->planar;
    to->closed = closed ? 1 : 0;
}

// Loads the curve clamped into ow (room n + order).
bool loadClamped(const CurveView& c, OwnedWork& ow)
{
    if (!ow.ok())
        return false;
    loadWork(c, ow.w);
    clampEnds(ow.w);
    return true;
}

long partInto(const CurveView& c, double a, double b, ZDLbsp_curve* out, int cap)
{
    const int dim = c.weights ? 4 : 3;
    OwnedWork src(c.n + c.order, c.order, dim);
    if (!loadClamped(c, src))
        return kRcNoScratch;
    OwnedWork part(cap, c.order, dim);
    if (!part.ok())
        return kRcNoScratch;
    const long r = extractPart(src.w, a, b, part.w);
    if (r != 0)
        return r;
    return storeWork(part.w, out) ? 0 : kRcNoRoom;
}

}  // namespace

namespace splinecore {
namespace core {

// Parameters of the wrapped part continue past the end by the domain's length.
long wrapPart(const CurveView& c, double u1, double u2, ZDLbsp_curve* out)
{
    if (!endsMeet(c))
        return kRcBadArgument;
    const int dim = c.weights ? 4 : 3;
    const double a = c.first(), b = c.last(), period = b - a;
    OwnedWork src(c.n + c.order, c.order, dim);
    if (!loadClamped(c, src))
        return kRcNoScratch;
    if (u1 <= a && u2 >= b)
        u2 = u1;  // the whole loop
    if ((u1 == u2 && (u1 <= a || u1 >= b))) {
        return storeWork(src.w, out) ? 0 : kRcNoRoom;
    }
    OwnedWork right(src.w.n, c.order, dim), left(src.w.n, c.order, dim);
    if (!right.ok() || !left.ok())
        return kRcNoScratch;
    long r = 0;
    const bool haveRight = u1 < b;
    const bool haveLeft = u2 > a;
    if (haveRight && (r = extractPart(src.w, u1, b, right.w)) != 0)
        return r;
    if (haveLeft && (r = extractPart(src.w, a, u2, left.w)) != 0)
        return r;
    if (!haveRight)
        return storeWork(left.w, out) ? 0 : kRcNoRoom;
    if (!haveLeft)
        return storeWork(right.w, out) ? 0 : kRcNoRoom;
    // Join right then left; a rational left part is rescaled so the joint weights agree.
    const int p = c.order - 1;
    const int n = right.w.n + left.w.n - 1;
    OwnedWork joined(n, c.order, dim);
    if (!joined.ok())
        return kRcNoScratch;
    WorkCurve& j = joined.w;
    j.n = n;
    const double* rl = right.w.P + static_cast<std::size_t>(right.w.n - 1) * dim;
    const double scale = dim == 4 ? rl[3] / left.w.P[3] : 1.0;
    std::copy(right.w.P, right.w.P + static_cast<std::size_t>(right.w.n) * dim, j.P);
    for (int i = 1; i < left.w.n; ++i)
        for (int k = 0; k < dim; ++k)
            j.P[(right.w.n - 1 + i) * dim + k] = left.w.P[i * dim + k] * scale;
    int k = 0;
    for (int i = 0; i < right.w.n + p; ++i)
        j.U[k++] = right.w.U[i];
    for (int i = p + 1; i < left.w.n + left.w.order; ++i)
        j.U[k++] = left.w.U[i] + period;
    return storeWork(j, out) ? 0 : kRcNoRoom;
}

}  // namespace core
}  // namespace splinecore

// ---------------------------------------------------------------------------------------
// BSCurveToBezierSegments: fills segments[0 .. count-1] with the curve's Bezier pieces in
// order, each of order poles, clamped knots over the piece's own parameter interval, and
// the curve's rational flag and weights. *count holds the number of records on entry and the
// number of pieces on return; each record must have room for order poles (BSAllocCurve with
// order poles). Result codes as in splinecore.h.
extern "C" void BSCurveToBezierSegments(long* rc, const ZDLbsp_curve* curve, long* count, ZDLbsp_curve** segments)
{
    if (!rc)
        return;
    CurveView c;
    const bool okc = checkedView(curve, c);
    if (!okc || !count || !segments) {
        *rc = kRcBadArgument;
        return;
    }
    const int dim = c.weights ? 4 : 3;
    OwnedWork src(c.n + c.order, c.order, dim);
    if (!loadClamped(c, src)) {
        *rc = kRcNoScratch;
        return;
    }
    const int spans = spanCount(src.w);
    if (spans > *count) {
        *rc = kRcNoRoom;
        return;
    }
    for (int s = 0; s < spans; ++s) {
        if (!segments[s]) {
            *rc = kRcBadArgument;
            return;
        }
    }
    const int p = c.order - 1;
    OwnedWork bez(spans * p + 1, c.order, dim);
    if (!bez.ok()) {
        *rc = kRcNoScratch;
        return;
    }
    copyWork(src.w, bez.w);
    for (int k = c.order; k < src.w.n; ++k) {
        const double u = src.w.U[k];
        if (u != src.w.U[k - 1])
            insertKnot(bez.w, u, p);
    }
    OwnedWork piece(c.order, c.order, dim);
    if (!piece.ok()) {
        *rc = kRcNoScratch;
        return;
    }
    for (int s = 0; s < spans; ++s) {
        WorkCurve& w = piece.w;
        w.n = c.order;
        std::copy(bez.w.P + static_cast<std::size_t>(s) * p * dim,
                  bez.w.P + static_cast<std::size_t>(s * p + c.order) * dim, w.P);
        const double a = bez.w.U[p + s * p], b = bez.w.U[p + (s + 1) * p];
        for (int i = 0; i < c.order; ++i) {
            w.U[i] = a;
            w.U[c.order + i] = b;
        }
        if (!storeWork(w, segments[s])) {
            *rc = kRcNoRoom;
            return;
        }
        copyFlags(curve, segments[s], false);
    }
    *count = spans;
    *rc = 0;
}

// ---------------------------------------------------------------------------------------
// BSSplitCurve: splits the curve at *u into first (domain start to *u) and second (*u to
// the end), both keeping the curve's parameters. A *u at or before the start leaves first
// with numPoles 0 and second a copy; at or after the end, first a copy and second empty.
// Each record needs room for numPoles poles (and weights) and numPoles + order knots.
// *flag is reserved (pass 0). Result codes as in splinecore.h.
extern "C" void BSSplitCurve(long* rc, const ZDLbsp_curve* curve, const double* u, ZDLbsp_curve* first,
                             ZDLbsp_curve* second, const int16_t* flag)
{
    (void)flag;
    if (!rc)
        return;
    CurveView c;
    const bool okc = checkedView(curve, c);
    if (!okc || !u || !first || !second || !std::isfinite(*u)) {
        *rc = kRcBadArgument;
        return;
    }
    const double a = c.first(), b = c.last();
    long r = 0;
    if (*u <= a) {
        first->numPoles = 0;
        r = partInto(c, a, b, second, c.n);
        if (r == 0)
            copyFlags(curve, second, curve->closed != 0);
    } else if (*u >= b) {
        second->numPoles = 0;
        r = partInto(c, a, b, first, c.n);
        if (r == 0)
            copyFlags(curve, first, curve->closed != 0);
    } else {
        r = partInto(c, a, *u, first, c.n);
        if (r == 0)
            r = partInto(c, *u, b, second, c.n);
        if (r == 0) {
            copyFlags(curve, first, false);
            copyFlags(curve, second, false);
        }
    }
    *rc = r;
}

// ---------------------------------------------------------------------------------------
// BSCurvePartBetweenParams: part receives the piece of the curve between *u1 and *u2 with
// the curve's parameters. *u1 < *u2: the piece between them in the curve's direction.
// *u1 > *u2 on a closed curve (ends within tolerance entry 1): the piece from *u1 over the
// seam to *u2, its parameters running on past the end by the domain's length. *u1 > *u2 on
// an open curve: the piece between them, run from *u1 to *u2 (reversed) when *flag is
// non-zero, in the curve's direction when it is 0. Parameters are taken into the domain.
// part needs room for 2·numPoles - 1 poles over a seam, numPoles otherwise.
// Result codes as in splinecore.h.
extern "C" void BSCurvePartBetweenParams(long* rc, const ZDLbsp_curve* curve, const double* u1, const double* u2,
                                         ZDLbsp_curve* part, const int16_t* flag)
{
    if (!rc)
        return;
    CurveView c;
    const bool okc = checkedView(curve, c);
    if (!okc || !u1 || !u2 || !part || !flag || !std::isfinite(*u1) || !std::isfinite(*u2)) {
        *rc = kRcBadArgument;
        return;
    }
    const double a = std::min(std::max(*u1, c.first()), c.last());
    const double b = std::min(std::max(*u2, c.first()), c.last());
    if (a == b) {
        *rc = kRcOutOfRange;
        return;
    }
    if (a < b) {
        *rc = partInto(c, a, b, part, c.n);
        if (*rc == 0)
            copyFlags(curve, part, false);
        return;
    }
    if (endsMeet(c)) {
        *rc = wrapPart(c, a, b, part);
        if (*rc == 0)
            copyFlags(curve, part, false);
        return;
    }
    *rc = partInto(c, b, a, part, c.n);
    if (*rc != 0)
        return;
    copyFlags(curve, part, false);
    if (*flag) {
        // Reverse in place: poles and weights mirrored, knots reflected onto the same interval.
        const int n = part->numPoles, m = n + part->order;
        for (int i = 0, j = n - 1; i < j; ++i, --j) {
            for (int k = 0; k < 3; ++k)
                std::swap(part->poles[3 * i + k], part->poles[3 * j + k]);
            if (part->rational)
                std::swap(part->weights[i], part->weights[j]);
        }
        const double lo = part->knots[0], hi = part->knots[m - 1];
        for (int i = 0, j = m - 1; i <= j; ++i, --j) {
            const double ki = part->knots[i], kj = part->knots[j];
            part->knots[i] = lo + hi - kj;
            part->knots[j] = lo + hi - ki;
        }
    }
}
