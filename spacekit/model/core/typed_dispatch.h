// The spatial kinds as one table: a row per kind gives what the typed layers do with a record of
// it (copies, transform, release of its arrays), so that a kind is added as one row instead of a
// case in every switch.  The twin of planekit's typed_dispatch.h.
#pragma once

#include "model_support.h"

#include <cstddef>

namespace spacekit {

enum class KindFamily {
    kCurve,
    kSurface,
    kPoint
};

// Calls on a record in its block, flat-style: the trailing status is the call's.  A null call is
// one the kind has nothing to do for.
struct KindTraits {
    unsigned char type;
    KindFamily family;
    std::size_t recordSize;  // at most the block of its family (ZK_CURVE_BLOCK_SIZE, ZK_SURFACE_BLOCK_SIZE)
    // Arrays or nested records the record owns; a kind that owns none is all in its block, so any
    // block holds it.
    bool ownsArrays;
    // Into the storage the destination record already has.
    void (*copy)(const void* from, void* to, long* status);
    // Into storage the copy allocates, which stays in the destination for its FreeMem when a
    // later step fails.
    void (*copyWithAlloc)(const void* from, void* to, long* status);
    void (*transform)(const void* from, const tagGTransf* t, void* to, long* status);
    // The arrays of a curve record (its FreeMem); null: it owns none, or a surface, whose
    // half-built records the typed release follows kind by kind.
    void (*release)(void* record, long* status);
};

// The row of a type code; null for a code of no spatial kind.
const KindTraits* FindKind(unsigned char type);
// The row of a curve (surface) kind; null for any other code.
const KindTraits* CurveKind(unsigned char type);
const KindTraits* SurfaceKind(unsigned char type);

}  // namespace spacekit
