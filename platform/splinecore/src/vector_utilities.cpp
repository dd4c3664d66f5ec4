// Vector and point arithmetic on 3-double arrays.
#include "splinecore_internal.h"

using namespace splinecore;

namespace {

// Sets rc either way, so callers must test rc itself first. The default for b is a non-null
// address that is only compared, never read, which lets one pointer be checked alone.
bool Bad(long* rc, const void* a, const void* b = reinterpret_cast<const void*>(1))
{
    if (!a || !b) {
        *rc = BSINARG;
        return true;
    }
    *rc = BSSUCC;
    return false;
}

}  // namespace

extern "C" {

void BSNormalizeVector(long* rc, double* v)
{
    if (!rc || Bad(rc, v))
        return;
    V3 a = Load(v);
    double len = Norm(a);
    // An overflowed or NaN length is refused like one that is too short, and v then keeps its old
    // contents.
    if (!std::isfinite(len) || !(len >= BSTolerances[6])) {
        *rc = BSDEGENERATE;
        return;
    }
    Store((1.0 / len) * a, v);
}

void BSCrossProduct(long* rc, const double* a, const double* b, double* result)
{
    if (!rc || Bad(rc, a, b) || Bad(rc, result))
        return;
    Store(Cross(Load(a), Load(b)), result);
}

double BSDotProduct(long* rc, const double* a, const double* b)
{
    // Zero is also a valid product, so only rc tells a null argument from perpendicular vectors.
    if (!rc || Bad(rc, a, b))
        return 0.0;
    return Dot(Load(a), Load(b));
}

double BSVectorLength(long* rc, const double* v)
{
    if (!rc || Bad(rc, v))
        return 0.0;
    return Norm(Load(v));
}

double BSVectorLength2(long* rc, const double* v)
{
    if (!rc || Bad(rc, v))
        return 0.0;
    V3 a = Load(v);
    return Dot(a, a);
}

double BSPointDistance(long* rc, const double* p, const double* q)
{
    if (!rc || Bad(rc, p, q))
        return 0.0;
    return Norm(Load(p) - Load(q));
}

double BSPointDistanceSquared(long* rc, const double* p, const double* q)
{
    if (!rc || Bad(rc, p, q))
        return 0.0;
    // The result is in squared units and must be compared with a squared tolerance.
    V3 d = Load(p) - Load(q);
    return Dot(d, d);
}

}  // extern "C"
