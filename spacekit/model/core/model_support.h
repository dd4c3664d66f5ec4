// Helpers shared by the model families of spacekit: the status rule and the guards of the
// support layer bound to the flat interface, and the small spatial arithmetic the records need.
#pragma once

#include "spacekit.h"

#include "modelsupport/status.h"
#include "numeric/constants.h"
#include "numeric/scratch.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace spacekit {

using numeric::kPi;
using numeric::kTwoPi;
constexpr double kEpsilon = 2.220446049250313e-16;
// Below this a length or an angle counts as zero (10 * DBL_EPSILON).
constexpr double kTiny = 2.220446049250313e-15;
// The system's stand-in for infinity.
constexpr double kHuge = 1e30;

// What the support layer needs of the flat interface: its status codes and its heap.
struct FlatInterface {
    static constexpr long kOk = ZK_OK;
    static constexpr long kLibraryError = ZK_LIBRARY_ERROR;
    static constexpr long kStreamError = ZK_STREAM_ERROR;
    static constexpr long kTextError = ZK_TEXT_ERROR;
    static constexpr long kNoMemory = ZK_NO_MEMORY;
    static constexpr long kInvalidArg = ZK_INVALID_ARG;
    static void* Allocate(std::size_t bytes) { return ZKAlloc(static_cast<long>(bytes)); }
    static void Release(void* block) { ZKFree(block); }
};

// The status rule and the guards of modelsupport/status.h, bound to spacekit's interface.
using Status = modelsupport::Status<FlatInterface>;
using LibraryCurve = modelsupport::LibraryCurve<FlatInterface>;
using HeapBlock = modelsupport::HeapBlock<FlatInterface>;
using modelsupport::Run;

// A scratch array of `count` elements: a fixed local buffer of N entries, ZKAlloc beyond it.
// data() is null when the heap block could not be had.
template <typename T, std::size_t N>
using Scratch = numeric::Scratch<T, N, FlatInterface>;

// A zero-filled ZKAlloc block of count elements, or null when the byte count would not fit the
// allocator's argument or the heap refuses.  Zero-filled so that a record holding it (a wrapper,
// a member array) can always be released by its FreeMem.
inline void* AllocZeroed(std::uint64_t count, std::size_t size)
{
    const std::uint64_t limit = 0x7fffffffu;
    if (size != 0 && count > limit / size)
        return nullptr;
    const std::size_t bytes = static_cast<std::size_t>(count * size);
    void* block = ZKAlloc(static_cast<long>(bytes));
    if (block != nullptr && bytes != 0)
        std::memset(block, 0, bytes);
    return block;
}
template <typename T>
inline T* AllocArray(std::uint64_t count)
{
    return static_cast<T*>(AllocZeroed(count, sizeof(T)));
}

// ---- spatial arithmetic on the value types (plain, no tolerance) ---------------------------

inline tagGPosition Pos(double x, double y, double z)
{
    return tagGPosition{x, y, z};
}
inline tagGVector Vec(double x, double y, double z)
{
    return tagGVector{x, y, z};
}
inline tagGVector Vec(const tagGUnitVector& u)
{
    return tagGVector{u.x, u.y, u.z};
}
inline tagGVector Diff(const tagGPosition& b, const tagGPosition& a)
{
    return Vec(b.x - a.x, b.y - a.y, b.z - a.z);
}
inline tagGPosition Add(const tagGPosition& p, const tagGVector& v)
{
    return Pos(p.x + v.x, p.y + v.y, p.z + v.z);
}
inline tagGPosition Add(const tagGPosition& p, double s, const tagGVector& v)
{
    return Pos(p.x + s * v.x, p.y + s * v.y, p.z + s * v.z);
}
inline tagGVector Scale(double s, const tagGVector& v)
{
    return Vec(s * v.x, s * v.y, s * v.z);
}
inline tagGVector Sum(const tagGVector& a, const tagGVector& b)
{
    return Vec(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline tagGVector Neg(const tagGVector& v)
{
    return Vec(-v.x, -v.y, -v.z);
}
inline double Dot(const tagGVector& a, const tagGVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline tagGVector Cross(const tagGVector& a, const tagGVector& b)
{
    return Vec(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline double Length(const tagGVector& v)
{
    return std::sqrt(Dot(v, v));
}
inline tagGUnitVector Unit(const tagGVector& v)
{
    return BuildUnitVector(v.x, v.y, v.z);
}
inline tagGPosition Mid(const tagGPosition& a, const tagGPosition& b)
{
    return Pos(0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.z + b.z));
}
// Three adjacent doubles as the spline library takes them.
inline const double* Raw(const tagGPosition& p)
{
    return &p.x;
}
inline double* Raw(tagGPosition& p)
{
    return &p.x;
}
inline const double* Raw(const tagGVector& v)
{
    return &v.x;
}
inline const double* Raw(const tagGUnitVector& v)
{
    return &v.x;
}
static_assert(sizeof(tagGPosition) == 3 * sizeof(double), "positions are three adjacent doubles");

// The minor semi-axis of an ellipse or arc: (normal x majorAxis) * ratio.
template <typename E>
inline tagGVector MinorAxis(const E& e)
{
    return Scale(e.minorMajorRatio, Cross(Vec(e.normal), e.majorAxis));
}
template <typename E>
inline tagGPosition EllipsePoint(const E& e, double t)
{
    const tagGVector b = MinorAxis(e);
    return Add(Add(e.center, std::cos(t), e.majorAxis), std::sin(t), b);
}

}  // namespace spacekit
