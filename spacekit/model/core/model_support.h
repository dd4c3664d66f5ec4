// Helpers shared by the model families of spacekit: the status rule, guards for temporary
// library records and scratch blocks, and the small spatial arithmetic the records need.
#pragma once

#include "spacekit.h"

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

// The trailing status of a flat function: 0 on entry, then the first failure's code.
class Status {
public:
    explicit Status(long* where) : where_(where) { *where_ = ZK_OK; }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    bool ok() const { return *where_ == ZK_OK; }
    long code() const { return *where_; }
    // Records a failure; the first one stays.  Returns false so that `return s.Fail(..)` reads.
    bool Fail(long code)
    {
        if (*where_ == ZK_OK)
            *where_ = code;
        return false;
    }
    // Takes the status of a nested call; true when it succeeded.
    bool Take(long nested)
    {
        if (nested != ZK_OK)
            Fail(nested);
        return nested == ZK_OK;
    }
    // A library result code: anything but 0 is status 1.
    bool Library(long rc)
    {
        if (rc != BSSUCC)
            Fail(ZK_LIBRARY_ERROR);
        return rc == BSSUCC;
    }

private:
    long* where_;
};

// Owns a temporary interchange curve: released through the library on every path, a failed
// release giving status 1 only when nothing failed before.
class LibraryCurve {
public:
    explicit LibraryCurve(Status& status) : status_(status) {}
    LibraryCurve(const LibraryCurve&) = delete;
    LibraryCurve& operator=(const LibraryCurve&) = delete;
    ~LibraryCurve() { Release(); }

    ZDLbsp_curve** address() { return &curve_; }
    ZDLbsp_curve* get() const { return curve_; }
    ZDLbsp_curve* release()
    {
        ZDLbsp_curve* c = curve_;
        curve_ = nullptr;
        return c;
    }
    void Release()
    {
        if (curve_ == nullptr)
            return;
        long rc = 0;
        BSfreecv(&rc, curve_);
        curve_ = nullptr;
        if (rc != BSSUCC)
            status_.Fail(ZK_LIBRARY_ERROR);
    }

private:
    Status& status_;
    ZDLbsp_curve* curve_ = nullptr;
};

// A ZKAlloc block released on every path unless handed on with release().
class HeapBlock {
public:
    HeapBlock() = default;
    explicit HeapBlock(std::size_t bytes) : block_(ZKAlloc(static_cast<long>(bytes))) {}
    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;
    ~HeapBlock() { ZKFree(block_); }
    void* get() const { return block_; }
    void Reset(std::size_t bytes)
    {
        ZKFree(block_);
        block_ = ZKAlloc(static_cast<long>(bytes));
    }

private:
    void* block_ = nullptr;
};

// The flat interface's heap, for the scratch arrays of the model.
struct ZKHeap {
    static void* Allocate(std::size_t bytes) { return ZKAlloc(static_cast<long>(bytes)); }
    static void Release(void* block) { ZKFree(block); }
};

// A scratch array of `count` elements: a fixed local buffer of N entries, ZKAlloc beyond it.
// data() is null when the heap block could not be had.
template <typename T, std::size_t N>
using Scratch = numeric::Scratch<T, N, ZKHeap>;

// Runs a nested flat call with a status of its own and takes its code; true when the nested
// call succeeded.  Lets an edge function read as its steps: if (!Run(st, [&](long* s) {...}))
template <typename F>
bool Run(Status& st, F call)
{
    long nested = ZK_OK;
    call(&nested);
    return st.Take(nested);
}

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
