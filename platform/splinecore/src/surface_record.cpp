// Surface records: the check every surface family makes before it trusts a record, the room
// of a destination record and the write-back of a work grid.
#include <cmath>

#include "surface_core.h"

namespace splinecore {
namespace surf {

// The pole pointer is the start of the whole grid, whose first nu entries are the row at v index
// 0, because pole (i, j) is stored at j * nu + i. Weights are not passed on.
CurveView SurfaceView::uView() const
{
    CurveView c;
    c.order = uOrder;
    c.n = nu;
    c.knots = uKnots;
    c.poles = poles;
    return c;
}

// Neighbouring poles along v lie nu entries apart in the grid, so the pole pointer here does not
// give a contiguous v column; order, count and knots do describe the v direction.
CurveView SurfaceView::vView() const
{
    CurveView c;
    c.order = vOrder;
    c.n = nv;
    c.knots = vKnots;
    c.poles = poles;
    return c;
}

namespace {

// Repeated knots pass, decreasing or non-finite ones fail, and the domain from k[order - 1] to
// k[n] must have positive length. With order 4, n 4 and knots 0 0 0 0 1 1 1 1 the last test
// compares k[4] = 1 with k[3] = 0.
bool KnotsOk(const double* k, int count, int order, int n)
{
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(k[i]) || (i > 0 && k[i] < k[i - 1]))
            return false;
    }
    return k[n] > k[order - 1];
}

// Capacity in whole elements: a known block of 240 bytes holds 10 poles of 24 bytes.
long Room(const void* array, long elementBytes, long count, bool trust)
{
    const long bytes = BlockBytes(array, BlockKind::Memory);
    if (bytes >= 0)
        return bytes / elementBytes;
    // With no known block size, a trusted array gets a generous fixed bound; otherwise it is taken
    // to hold just its current count, so it can be rewritten but not grown.
    return trust ? BS_MAX_POLES * 3L : count;
}

}  // namespace

long CheckSurface(const ZDLbsp_surface* s)
{
    if (!s)
        return BSINARG;
    if (s->uOrder < 2 || s->uOrder > BS_MAX_ORDER || s->vOrder < 2 || s->vOrder > BS_MAX_ORDER)
        return BSBADRECORD;
    // Dividing the limit bounds the product nu * nv without overflow, and the earlier tests
    // guarantee a non-zero divisor. The scans below rely on these bounds.
    if (s->uNumPoles < s->uOrder || s->vNumPoles < s->vOrder || s->uNumPoles > BS_MAX_POLES ||
        s->vNumPoles > BS_MAX_POLES / s->uNumPoles)
        return BSBADRECORD;
    if (s->uNumKnots != s->uNumPoles + s->uOrder || s->vNumKnots != s->vNumPoles + s->vOrder)
        return BSBADRECORD;
    if (!s->poles || !s->uKnots || !s->vKnots || (s->rational && !s->weights))
        return BSBADRECORD;
    if (!KnotsOk(s->uKnots, s->uNumKnots, s->uOrder, s->uNumPoles) ||
        !KnotsOk(s->vKnots, s->vNumKnots, s->vOrder, s->vNumPoles))
        return BSBADRECORD;
    const long n = static_cast<long>(s->uNumPoles) * s->vNumPoles;
    for (long i = 0; i < 3 * n; ++i) {
        if (!std::isfinite(s->poles[i]))
            return BSBADRECORD;
    }
    if (s->rational) {
        for (long i = 0; i < n; ++i) {
            if (!(s->weights[i] > 0.0) || !std::isfinite(s->weights[i]))
                return BSBADRECORD;
        }
    }
    return BSSUCC;
}

namespace {

void Fill(const ZDLbsp_surface* s, SurfaceView& v)
{
    v.uOrder = s->uOrder;
    v.vOrder = s->vOrder;
    v.nu = s->uNumPoles;
    v.nv = s->vNumPoles;
    v.poles = s->poles;
    v.weights = s->rational ? s->weights : nullptr;
    v.uKnots = s->uKnots;
    v.vKnots = s->vKnots;
}

}  // namespace

// Makes the structural tests of CheckSurface at constant cost, without scanning for knot order,
// finite poles or positive weights.
long QuickViewOf(const ZDLbsp_surface* s, SurfaceView& v)
{
    if (!s)
        return BSINARG;
    if (s->uOrder < 2 || s->uOrder > BS_MAX_ORDER || s->vOrder < 2 || s->vOrder > BS_MAX_ORDER ||
        s->uNumPoles < s->uOrder || s->vNumPoles < s->vOrder || s->uNumPoles > BS_MAX_POLES ||
        s->vNumPoles > BS_MAX_POLES / s->uNumPoles || s->uNumKnots != s->uNumPoles + s->uOrder ||
        s->vNumKnots != s->vNumPoles + s->vOrder || !s->poles || !s->uKnots || !s->vKnots ||
        (s->rational && !s->weights))
        return BSBADRECORD;
    if (!(s->uKnots[s->uNumPoles] > s->uKnots[s->uOrder - 1]) || !(s->vKnots[s->vNumPoles] > s->vKnots[s->vOrder - 1]))
        return BSBADRECORD;  // also refuses NaN
    Fill(s, v);
    return BSSUCC;
}

// The view borrows the record's arrays, so it is valid only while they are; on failure v is left
// untouched.
long ViewOf(const ZDLbsp_surface* s, SurfaceView& v)
{
    const long rc = CheckSurface(s);
    if (rc != BSSUCC)
        return rc;
    v.uOrder = s->uOrder;
    v.vOrder = s->vOrder;
    v.nu = s->uNumPoles;
    v.nv = s->vNumPoles;
    v.poles = s->poles;
    // A null pointer marks the surface as non-rational, even if the record carries a weight array.
    v.weights = s->rational ? s->weights : nullptr;
    v.uKnots = s->uKnots;
    v.vKnots = s->vKnots;
    return BSSUCC;
}

bool SurfaceHasRoom(const ZDLbsp_surface& d, int uOrder, int vOrder, long nu, long nv, bool rational, bool trustArrays)
{
    if (!d.poles || !d.uKnots || !d.vKnots || (rational && !d.weights))
        return false;
    const long n = nu * nv;
    // Capacity may fall back on the record's present counts, so this must run before they are
    // overwritten.
    const long have = static_cast<long>(d.uNumPoles) * d.vNumPoles;
    if (Room(d.poles, 3 * sizeof(double), have, trustArrays) < n)
        return false;
    if (Room(d.uKnots, sizeof(double), d.uNumKnots, trustArrays) < nu + uOrder)
        return false;
    if (Room(d.vKnots, sizeof(double), d.vNumKnots, trustArrays) < nv + vOrder)
        return false;
    if (rational && Room(d.weights, sizeof(double), have, trustArrays) < n)
        return false;
    return true;
}

bool StoreSurface(const WorkSurface& w, ZDLbsp_surface* out, bool trustArrays)
{
    const bool rational = w.dim == 4;
    // Checked before the first write, so a refusal leaves the destination unchanged.
    if (!SurfaceHasRoom(*out, w.uOrder, w.vOrder, w.nu, w.nv, rational, trustArrays))
        return false;
    const std::size_t n = static_cast<std::size_t>(w.nu) * w.nv;
    for (std::size_t i = 0; i < n; ++i) {
        // Points are dim doubles apart: with dim 4, point 2 starts at P + 8 and fills poles[6] to
        // poles[8] and weights[2]. Coordinates are copied without dividing by the weight.
        const double* q = w.P + i * w.dim;
        out->poles[3 * i] = q[0];
        out->poles[3 * i + 1] = q[1];
        out->poles[3 * i + 2] = q[2];
        if (rational)
            out->weights[i] = q[3];
    }
    for (int i = 0; i < w.nu + w.uOrder; ++i)
        out->uKnots[i] = w.U[i];
    for (int i = 0; i < w.nv + w.vOrder; ++i)
        out->vKnots[i] = w.V[i];
    out->uOrder = static_cast<int16_t>(w.uOrder);
    out->vOrder = static_cast<int16_t>(w.vOrder);
    out->uNumPoles = w.nu;
    out->vNumPoles = w.nv;
    out->uNumKnots = w.nu + w.uOrder;
    out->vNumKnots = w.nv + w.vOrder;
    out->rational = rational ? 1 : 0;
    return true;
}

}  // namespace surf
}  // namespace splinecore
