// Helpers shared by the editing families (partial deletion, part of a curve, trimming,
// extension): typed curves built in blocks of their own and handed to the caller's records only
// when a call succeeded.
#pragma once

#include "model_support.h"

namespace planekit {

// A typed curve in a fresh block, released on every path unless moved into a caller's record.
class FreshCurve {
public:
    explicit FreshCurve(Status& st) : st_(st) {}
    FreshCurve(const FreshCurve&) = delete;
    FreshCurve& operator=(const FreshCurve&) = delete;
    ~FreshCurve() { Release(curve, st_); }

    // A block for the type (ZKGTypedCurve2dAllocMem: count points or poles).
    bool Allocate(unsigned char type, long count, long order, long rational, Status& st);
    // A block with arrays shaped like the model's.
    bool AllocateLike(const GTypedCurve2d* model, Status& st);
    // A B-spline curve (127) from an interchange curve.
    bool FromLibrary(const ZDLbsp_curve* c, Status& st);
    // Releases what out held and gives it this curve.
    void MoveInto(GTypedCurve2d* out, Status& st);
    // Releases a typed curve's block and arrays (a block of no type: the block alone).
    static void Release(GTypedCurve2d& c, Status& st);

    GTypedCurve2d curve{nullptr, 0};

private:
    Status& st_;
};

// Part of a complex string between two member parameters (member index plus the share within
// it), into a new complex string.
void ComplexStringPart(const GTypedCurve2d* curve, double first, double second, GTypedCurve2d* part, Status& st);

}  // namespace planekit
