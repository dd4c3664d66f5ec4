// Curve and surface records: allocation, release, copies, and the checks the other families
// make before they trust a record's counts.
#include "splinecore_internal.h"

#include <cstring>

namespace splinecore {
namespace {

// Frees on scope exit unless released: a half-built record never leaks.
struct ArrayGuard {
    void* p = nullptr;
    // The destructor frees as BlockKind::Memory, which suits the arrays only. A guard holding a
    // curve or surface record must therefore be emptied with Release and the record freed under
    // its own kind, as the failure paths of BSAllocCurve and BSAllocSurface do.
    ~ArrayGuard() { FreeBlock(p, BlockKind::Memory); }
    void* Release()
    {
        void* q = p;
        p = nullptr;
        return q;
    }
};

// The guard owns the block; the pointer returned is only a view for filling and for testing
// against null. Ownership passes to a record later, through the guard's Release.
double* AllocDoubles(long count, double fill, ArrayGuard& guard)
{
    guard.p = AllocBlock(count * static_cast<long>(sizeof(double)), BlockKind::Memory);
    double* d = static_cast<double*>(guard.p);
    if (d) {
        for (long i = 0; i < count; ++i)
            d[i] = fill;
    }
    return d;
}

// Capacity in whole elements, rounded down: a block of 100 bytes has room for 4 poles of 24 bytes.
// When BlockBytes gives a negative size, the count stated by the record is taken at its word.
long ArrayRoom(const void* array, long elementBytes, long count)
{
    long bytes = BlockBytes(array, BlockKind::Memory);
    return bytes >= 0 ? bytes / elementBytes : count;
}

}  // namespace

long PoleRoom(const ZDLbsp_curve& c)
{
    return c.poles ? ArrayRoom(c.poles, 3 * sizeof(double), c.numPoles) : 0;
}
long KnotRoom(const ZDLbsp_curve& c)
{
    return c.knots ? ArrayRoom(c.knots, sizeof(double), c.numKnots) : 0;
}
// There is one weight per pole, so numPoles is the fallback count here too.
long WeightRoom(const ZDLbsp_curve& c)
{
    return c.weights ? ArrayRoom(c.weights, sizeof(double), c.numPoles) : 0;
}

// Measures what the arrays can hold, not what they hold now, so a small curve may be replaced by a
// larger one. With order 2 and 5 poles it asks for 5 poles, 7 knots and, if rational, 5 weights.
// Call it before changing the counts in dest, since ArrayRoom may fall back on them.
long CheckRoom(const ZDLbsp_curve& dest, long order, long numPoles, bool rational)
{
    if (PoleRoom(dest) < numPoles || KnotRoom(dest) < numPoles + order)
        return BSNOROOM;
    if (rational && WeightRoom(dest) < numPoles)
        return BSNOROOM;
    return BSSUCC;
}

// The counts and pointers are settled first, because the loops below index the arrays by them.
long CheckCurve(const ZDLbsp_curve* c)
{
    if (!c)
        return BSINARG;
    if (c->order < 2 || c->order > BS_MAX_ORDER || c->numPoles < c->order || c->numPoles > BS_MAX_POLES)
        return BSBADRECORD;
    if (c->numKnots != c->numPoles + c->order || !c->poles || !c->knots)
        return BSBADRECORD;
    if (c->rational && !c->weights)
        return BSBADRECORD;
    // Knots may repeat but never fall. How often one repeats is not limited here.
    for (long i = 0; i < c->numKnots; ++i) {
        if (!std::isfinite(c->knots[i]))
            return BSBADRECORD;
        if (i > 0 && c->knots[i] < c->knots[i - 1])
            return BSBADRECORD;
    }
    // The curve's domain runs from knots[order - 1] to knots[numPoles] and must have length. For
    // order 4 with 6 poles that compares knots[3] with knots[6].
    if (!(c->knots[c->order - 1] < c->knots[c->numPoles]))
        return BSBADRECORD;
    for (long i = 0; i < c->numPoles; ++i) {
        if (!IsFinite(Load(c->poles + 3 * i)))
            return BSBADRECORD;
        // Written as a negated comparison so that a NaN weight fails along with zero and negative
        // ones.
        if (c->rational && !(c->weights[i] > 0.0 && std::isfinite(c->weights[i])))
            return BSBADRECORD;
    }
    return BSSUCC;
}

}  // namespace splinecore

using namespace splinecore;

extern "C" {

// Overlapping ranges are allowed, hence memmove. A count of zero or less, or a null pointer,
// copies nothing.
void BSCopyBytes(long count, const void* source, void* destination)
{
    if (count <= 0 || !source || !destination)
        return;
    std::memmove(destination, source, static_cast<std::size_t>(count));
}

// On success the caller owns a record with zero poles, zero knots and unit weights. Since all
// knots are equal, CheckCurve rejects it until they are filled in. On failure *curve is null,
// provided curve itself was given.
void BSAllocCurve(long order, long numPoles, long rational, long numBoundaries, ZDLbsp_curve** curve, long* rc)
{
    if (!rc)
        return;
    if (!curve) {
        *rc = BSINARG;
        return;
    }
    *curve = nullptr;
    if (order < 2 || order > BS_MAX_ORDER || numPoles < order || numPoles > BS_MAX_POLES || numBoundaries < 0) {
        *rc = BSINARG;
        return;
    }
    ArrayGuard record, poles, knots, weights;
    record.p = AllocBlock(sizeof(ZDLbsp_curve), BlockKind::CurveRecord);
    if (!record.p) {
        *rc = BSNOMEMORY;
        return;
    }
    double* p = AllocDoubles(3 * numPoles, 0.0, poles);
    // Each allocation is tried only if the one before it succeeded.
    double* k = p ? AllocDoubles(numPoles + order, 0.0, knots) : nullptr;
    double* w = (k && rational) ? AllocDoubles(numPoles, 1.0, weights) : nullptr;
    if (!p || !k || (rational && !w)) {
        // The record needs its own block kind; the guards free whichever arrays were obtained.
        FreeBlock(record.Release(), BlockKind::CurveRecord);
        *rc = BSNOMEMORY;
        return;
    }
    ZDLbsp_curve* c = static_cast<ZDLbsp_curve*>(record.Release());
    // Clears the fields that are not assigned below.
    std::memset(c, 0, sizeof *c);
    c->order = static_cast<int16_t>(order);
    c->nonUniform = 1;
    c->numPoles = static_cast<int32_t>(numPoles);
    c->poles = static_cast<double*>(poles.Release());
    c->numKnots = static_cast<int32_t>(numPoles + order);
    c->knots = static_cast<double*>(knots.Release());
    c->rational = rational ? 1 : 0;
    // For a non-rational curve the guard is still empty, so weights becomes null.
    c->weights = static_cast<double*>(weights.Release());
    *curve = c;
    *rc = BSSUCC;
}

// Freeing null succeeds and does nothing.
void BSfreecv(long* rc, ZDLbsp_curve* curve)
{
    if (!rc)
        return;
    *rc = BSSUCC;
    if (!curve)
        return;
    // Asked before any field is read: a pointer that is not a curve record block is refused with
    // its contents untouched.
    if (BlockBytes(curve, BlockKind::CurveRecord) < 0) {
        *rc = BSINARG;
        return;
    }
    // The arrays go before the record, because their addresses are stored in it.
    FreeBlock(curve->poles, BlockKind::Memory);
    FreeBlock(curve->knots, BlockKind::Memory);
    FreeBlock(curve->weights, BlockKind::Memory);
    FreeBlock(curve, BlockKind::CurveRecord);
}

void BSAllocSurface(long uOrder, long vOrder, long uNumPoles, long vNumPoles, long rational, long numBoundaries,
                    ZDLbsp_surface** surface, long* rc)
{
    if (!rc)
        return;
    if (!surface) {
        *rc = BSINARG;
        return;
    }
    *surface = nullptr;
    bool orders = uOrder >= 2 && uOrder <= BS_MAX_ORDER && vOrder >= 2 && vOrder <= BS_MAX_ORDER;
    // The order of the tests matters: uNumPoles is known to be at least 2 before it divides.
    // Dividing the limit, rather than multiplying the counts, keeps the product from overflowing.
    // If the limit were 1000, 300 poles in u would allow at most 3 in v.
    bool counts = orders && uNumPoles >= uOrder && vNumPoles >= vOrder && uNumPoles <= BS_MAX_POLES &&
                  vNumPoles <= BS_MAX_POLES / uNumPoles;
    if (!counts || numBoundaries < 0) {
        *rc = BSINARG;
        return;
    }
    long n = uNumPoles * vNumPoles;
    ArrayGuard record, poles, uKnots, vKnots, weights;
    record.p = AllocBlock(sizeof(ZDLbsp_surface), BlockKind::SurfaceRecord);
    if (!record.p) {
        *rc = BSNOMEMORY;
        return;
    }
    double* p = AllocDoubles(3 * n, 0.0, poles);
    double* u = p ? AllocDoubles(uNumPoles + uOrder, 0.0, uKnots) : nullptr;
    double* v = u ? AllocDoubles(vNumPoles + vOrder, 0.0, vKnots) : nullptr;
    double* w = (v && rational) ? AllocDoubles(n, 1.0, weights) : nullptr;
    // A null v also covers failed poles or u knots, since each allocation depends on the previous
    // one.
    if (!v || (rational && !w)) {
        FreeBlock(record.Release(), BlockKind::SurfaceRecord);
        *rc = BSNOMEMORY;
        return;
    }
    ZDLbsp_surface* s = static_cast<ZDLbsp_surface*>(record.Release());
    std::memset(s, 0, sizeof *s);
    s->uOrder = static_cast<int16_t>(uOrder);
    s->vOrder = static_cast<int16_t>(vOrder);
    s->uNonUniform = 1;
    s->vNonUniform = 1;
    s->uNumPoles = static_cast<int32_t>(uNumPoles);
    s->vNumPoles = static_cast<int32_t>(vNumPoles);
    s->poles = static_cast<double*>(poles.Release());
    s->uNumKnots = static_cast<int32_t>(uNumPoles + uOrder);
    s->uKnots = static_cast<double*>(uKnots.Release());
    s->vNumKnots = static_cast<int32_t>(vNumPoles + vOrder);
    s->vKnots = static_cast<double*>(vKnots.Release());
    s->rational = rational ? 1 : 0;
    s->weights = static_cast<double*>(weights.Release());
    s->posOrient = 1;
    *surface = s;
    *rc = BSSUCC;
}

void BSFreeSurface(long* rc, ZDLbsp_surface* surface)
{
    if (!rc)
        return;
    *rc = BSSUCC;
    if (!surface)
        return;
    if (BlockBytes(surface, BlockKind::SurfaceRecord) < 0) {
        *rc = BSINARG;
        return;
    }
    FreeBlock(surface->poles, BlockKind::Memory);
    FreeBlock(surface->uKnots, BlockKind::Memory);
    FreeBlock(surface->vKnots, BlockKind::Memory);
    FreeBlock(surface->weights, BlockKind::Memory);
    FreeBlock(surface, BlockKind::SurfaceRecord);
}

// Copies into arrays the destination already has; it never allocates or replaces them. Knot order
// and finite values are not checked, so a record that CheckCurve would reject can still be copied.
void BSCopyCurve(long* rc, const ZDLbsp_curve* source, ZDLbsp_curve* destination)
{
    if (!rc)
        return;
    if (!source || !destination || !source->poles || !source->knots || source->numPoles < 0 || source->numKnots < 0 ||
        (source->rational && !source->weights)) {
        *rc = BSINARG;
        return;
    }
    if (source == destination) {
        *rc = BSSUCC;
        return;
    }
    bool rational = source->rational != 0;
    // Tested before anything is written, so BSNOROOM leaves the destination as it was.
    if (PoleRoom(*destination) < source->numPoles || KnotRoom(*destination) < source->numKnots ||
        (rational && WeightRoom(*destination) < source->numPoles)) {
        *rc = BSNOROOM;
        return;
    }
    std::memmove(destination->poles, source->poles, 3 * sizeof(double) * source->numPoles);
    std::memmove(destination->knots, source->knots, sizeof(double) * source->numKnots);
    if (rational)
        std::memmove(destination->weights, source->weights, sizeof(double) * source->numPoles);
    // Only plain values are taken over; the array pointers stay the destination's own. After a
    // non-rational copy an existing weights array keeps its old values, and the rational flag
    // tells readers to ignore them.
    destination->order = source->order;
    destination->periodic = source->periodic;
    destination->nonUniform = source->nonUniform;
    destination->numPoles = source->numPoles;
    destination->numKnots = source->numKnots;
    destination->rational = source->rational;
    destination->planar = source->planar;
    destination->closed = source->closed;
    *rc = BSSUCC;
}

}  // extern "C"
