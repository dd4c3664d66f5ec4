// Helpers shared by the model families of planekit: the status rule, guards for temporary
// library records and scratch blocks, and the small planar arithmetic the records need.
#pragma once

#include "numeric/constants.h"
#include "numeric/scratch.h"
#include "planekit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <utility>

namespace planekit {

using numeric::kPi;
using numeric::kTwoPi;
// Below this a length or an angle difference counts as zero (10 * DBL_EPSILON).
constexpr double kTiny = 2.220446049250313e-15;
// The system's stand-in for infinity and for "not set".
constexpr double kHuge = 1e30;

// The trailing status of a flat function: 0 on entry, then the first failure's code.
class Status {
public:
    explicit Status(long* where) : where_(where) { *where_ = ZK_OK; }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    bool ok() const { return *where_ == ZK_OK; }
    long code() const { return *where_; }
    // Records a failure; the first one stays.
    void Fail(long code)
    {
        if (*where_ == ZK_OK)
            *where_ = code;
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
        if (rc != 0)
            Fail(ZK_LIBRARY_ERROR);
        return rc == 0;
    }

private:
    long* where_;
};

// Runs a nested flat call, `call(long* status)`, and takes its status into `st`: true when the
// call succeeded.  Lets an edge function read as its steps: if (!Run(st, [&](long* s) {...}))
template <typename F>
bool Run(Status& st, F call)
{
    long nested = ZK_OK;
    call(&nested);
    return st.Take(nested);
}

// The copy of a record that owns no arrays: field for field; a null record on either side is 5.
template <typename R>
void CopyPlainRecord(const R* from, R* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *to = *from;
}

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
    void Release()
    {
        if (curve_ == nullptr)
            return;
        long rc = 0;
        BSfreecv(&rc, curve_);
        curve_ = nullptr;
        if (rc != 0)
            status_.Fail(ZK_LIBRARY_ERROR);
    }

private:
    Status& status_;
    ZDLbsp_curve* curve_ = nullptr;
};

// A block from ZKAlloc, released on every path.
class HeapBlock {
public:
    HeapBlock() = default;
    explicit HeapBlock(std::size_t bytes) : block_(ZKAlloc(static_cast<long>(bytes))) {}
    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;
    ~HeapBlock()
    {
        if (block_ != nullptr)
            ZKFree(block_);
    }
    void* get() const { return block_; }
    void Reset(std::size_t bytes)
    {
        if (block_ != nullptr)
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

// An interchange curve that can be read without looking past its arrays: the counts agree and
// every array the counts promise is there.
inline bool Readable(const ZDLbsp_curve* c)
{
    return c != nullptr && c->poles != nullptr && c->knots != nullptr && c->order >= 1 && c->numPoles >= 1 &&
           c->numKnots == c->numPoles + c->order && (c->rational == 0 || c->weights != nullptr);
}

// A planar B-spline record whose arrays match its counts.
inline bool Readable(const GBspCurve2d* b)
{
    return b != nullptr && b->pPoles != nullptr && b->pKnots != nullptr && b->order >= 1 && b->numPoles >= 1 &&
           (b->rational != 1 || b->pWeights != nullptr);
}

// A point of the spline library: three doubles.
struct Point3 {
    double v[3];
};

inline Point3 Lift(const tagGPosition2d& p)
{
    return Point3{{p.x, p.y, 0.0}};
}
inline Point3 Lift(const tagGVector2d& v)
{
    return Point3{{v.x, v.y, 0.0}};
}

// ---- planar arithmetic on the value types -------------------------------------------------

inline tagGPosition2d Pos(double x, double y)
{
    return tagGPosition2d{x, y};
}
inline tagGVector2d Vec(double x, double y)
{
    return tagGVector2d{x, y};
}
inline tagGVector2d Vec(const tagGUnitVector2d& u)
{
    return tagGVector2d{u.x, u.y};
}
// b - a
inline tagGVector2d Diff(const tagGPosition2d& b, const tagGPosition2d& a)
{
    return Vec(b.x - a.x, b.y - a.y);
}
inline tagGPosition2d Add(const tagGPosition2d& p, const tagGVector2d& v)
{
    return Pos(p.x + v.x, p.y + v.y);
}
inline tagGPosition2d Add(const tagGPosition2d& p, double s, const tagGVector2d& v)
{
    return Pos(p.x + s * v.x, p.y + s * v.y);
}
inline tagGPosition2d Add(const tagGPosition2d& p, double s, const tagGUnitVector2d& u)
{
    return Pos(p.x + s * u.x, p.y + s * u.y);
}
inline tagGVector2d Scale(double s, const tagGVector2d& v)
{
    return Vec(s * v.x, s * v.y);
}
inline tagGVector2d Sum(const tagGVector2d& a, const tagGVector2d& b)
{
    return Vec(a.x + b.x, a.y + b.y);
}
inline tagGVector2d Neg(const tagGVector2d& v)
{
    return Vec(-v.x, -v.y);
}
inline double Dot(const tagGVector2d& a, const tagGVector2d& b)
{
    return a.x * b.x + a.y * b.y;
}
// Scalar cross product: positive when b lies counter-clockwise of a.
inline double Cross(const tagGVector2d& a, const tagGVector2d& b)
{
    return a.x * b.y - a.y * b.x;
}
inline double Length(const tagGVector2d& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}
inline double Distance(const tagGPosition2d& a, const tagGPosition2d& b)
{
    return Length(Diff(b, a));
}
inline tagGPosition2d Mid(const tagGPosition2d& a, const tagGPosition2d& b)
{
    return Pos(0.5 * (a.x + b.x), 0.5 * (a.y + b.y));
}
// The vector turned a quarter turn counter-clockwise.
inline tagGVector2d Perp(const tagGVector2d& v)
{
    return Vec(-v.y, v.x);
}

// The minor-axis vector of an ellipse or arc, whatever its orientation.
template <typename E>
inline tagGVector2d MinorAxis(const E& e)
{
    return Scale(e.minorMajorRatio, Perp(e.majorAxis));
}
template <typename E>
inline tagGPosition2d EllipsePoint(const E& e, double t)
{
    const tagGVector2d b = MinorAxis(e);
    return Pos(e.center.x + std::cos(t) * e.majorAxis.x + std::sin(t) * b.x,
               e.center.y + std::cos(t) * e.majorAxis.y + std::sin(t) * b.y);
}

// Reduces an angle into [0, 2pi) whatever its size; non-finite values come back unchanged.
inline double ReduceAngle(double t)
{
    if (!std::isfinite(t))
        return t;
    if (t >= 0.0 && t < kTwoPi)
        return t;
    double r = std::fmod(t, kTwoPi);
    if (r < 0.0)
        r += kTwoPi;
    if (r >= kTwoPi)
        r = 0.0;
    return r;
}

}  // namespace planekit
