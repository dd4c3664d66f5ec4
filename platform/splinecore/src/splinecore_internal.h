// Helpers shared by the families of splinecore: block kinds of the heap, the room of a
// caller's record, record checks and small vector arithmetic on 3-double arrays.
#pragma once

#include "numeric/constants.h"
#include "splinecore.h"

#include <cmath>
#include <cstddef>

namespace splinecore {

// What a heap block holds; a block freed through the wrong door is left alone.
enum class BlockKind : unsigned {
    Memory = 1,
    Temp = 2,
    CurveRecord = 3,
    SurfaceRecord = 4
};

void* AllocBlock(long bytes, BlockKind kind);
void FreeBlock(void* block, BlockKind kind);
// Usable bytes of a live block of that kind, or -1 when the pointer is not one.
long BlockBytes(const void* block, BlockKind kind);

// Room of a record's arrays: the allocated size when the array is a heap block, otherwise the
// record's own counts (a caller that carves arrays from its own buffer vouches for them).
long PoleRoom(const ZDLbsp_curve& c);
long KnotRoom(const ZDLbsp_curve& c);
long WeightRoom(const ZDLbsp_curve& c);
// BSSUCC when the destination can take a curve of that shape.
long CheckRoom(const ZDLbsp_curve& dest, long order, long numPoles, bool rational);

// BSSUCC when the record is well formed: order and counts in range, arrays present, knots
// finite and non-decreasing with a non-empty range, weights above 0, poles finite.
long CheckCurve(const ZDLbsp_curve* c);

using numeric::kPi;
using numeric::kTwoPi;

inline double DistanceTol()
{
    return BSTolerances[1];
}

struct V3 {
    double x, y, z;
};
inline V3 Load(const double* p)
{
    return V3{p[0], p[1], p[2]};
}
inline void Store(const V3& v, double* p)
{
    p[0] = v.x;
    p[1] = v.y;
    p[2] = v.z;
}
inline V3 operator+(const V3& a, const V3& b)
{
    return V3{a.x + b.x, a.y + b.y, a.z + b.z};
}
inline V3 operator-(const V3& a, const V3& b)
{
    return V3{a.x - b.x, a.y - b.y, a.z - b.z};
}
inline V3 operator*(double s, const V3& a)
{
    return V3{s * a.x, s * a.y, s * a.z};
}
inline double Dot(const V3& a, const V3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline V3 Cross(const V3& a, const V3& b)
{
    return V3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Length without overflow or underflow for any finite vector.
inline double Norm(const V3& a)
{
    double m = std::fmax(std::fabs(a.x), std::fmax(std::fabs(a.y), std::fabs(a.z)));
    if (m == 0.0 || !std::isfinite(m))
        return m;
    double x = a.x / m, y = a.y / m, z = a.z / m;
    return m * std::sqrt(x * x + y * y + z * z);
}
inline bool IsFinite(const V3& a)
{
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

// Unweighted pole i of a curve.
inline V3 Pole(const ZDLbsp_curve& c, long i)
{
    V3 p = Load(c.poles + 3 * i);
    if (c.rational && c.weights)
        p = (1.0 / c.weights[i]) * p;
    return p;
}

}  // namespace splinecore
