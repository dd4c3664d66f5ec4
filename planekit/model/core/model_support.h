// Helpers shared by the model families of planekit: the status rule and the guards of the
// support layer bound to planekit's flat interface, and the small planar arithmetic the records
// need.
#pragma once

#include "numeric/constants.h"
#include "modelsupport/status.h"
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

// The status rule and the guards of modelsupport/status.h, bound to planekit's interface.
using Status = modelsupport::Status<FlatInterface>;
using LibraryCurve = modelsupport::LibraryCurve<FlatInterface>;
using HeapBlock = modelsupport::HeapBlock<FlatInterface>;
using modelsupport::Run;

// The copy of a record that owns no arrays (modelsupport/status.h): ZK_INVALID_ARG for a null
// record on either side.
template <typename R>
void CopyPlainRecord(const R* from, R* to, long* status)
{
    modelsupport::CopyValueRecord<FlatInterface>(from, to, status);
}

// A scratch array of `count` elements: a fixed local buffer of N entries, ZKAlloc beyond it.
// data() is null when the heap block could not be had.
template <typename T, std::size_t N>
using Scratch = numeric::Scratch<T, N, FlatInterface>;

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
