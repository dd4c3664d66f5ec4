// vectorbase: the geometry value types of the system.
//
// Positions, vectors, unit vectors, boxes, matrices, similarity transforms and homogeneous
// 4x4 matrices, their planar twins, the pick and clip volumes, the three process-wide
// tolerances, the text dump and read of the value types and the assertion report.
//
// The value types are plain aggregates of doubles: no constructor, nothing virtual, nothing
// throws, nothing allocates.  Degenerate input gives sentinels instead of errors: 1e30 stands
// for infinity, (1e30, 1e30, 1e30) is the null position and (1, 0, 0) the unit vector of a
// vector shorter than DBL_EPSILON.  Every function is exported under a fixed ordinal (the
// table vectorbase.ord beside this header).
#pragma once

#include <cfloat>
#include <cstdio>

#if defined(_WIN32)
#  define VECTORBASE_API
#else
#  define VECTORBASE_API __attribute__((visibility("default")))
#endif

struct tagGPosition;
struct tagGVector;
struct tagGUnitVector;
struct tagGBox;
struct tagGMatrix;
struct tagGTransf;
struct tagG4x4;
struct tagGPosition2d;
struct tagGVector2d;
struct tagGUnitVector2d;
struct tagGBox2d;
struct tagGMatrix2d;
struct tagGTransf2d;
struct tagGBoreLine;
struct tagGBoreCone;
struct tagGClipVolume;
struct tagGPtFence;
struct tagGPtFrustum;
struct tagGRtPrism;

typedef tagGPosition GPosition;
typedef tagGVector GVector;
typedef tagGUnitVector GUnitVector;
typedef tagGBox GBox;
typedef tagGMatrix GMatrix;
typedef tagGTransf GTransf;
typedef tagG4x4 G4x4;
typedef tagGPosition2d GPosition2d;
typedef tagGVector2d GVector2d;
typedef tagGUnitVector2d GUnitVector2d;
typedef tagGBox2d GBox2d;
typedef tagGMatrix2d GMatrix2d;
typedef tagGTransf2d GTransf2d;
typedef tagGBoreLine GBoreLine;
typedef tagGBoreCone GBoreCone;
typedef tagGClipVolume GClipVolume;
typedef tagGPtFence GPtFence;
typedef tagGPtFrustum GPtFrustum;
typedef tagGRtPrism GRtPrism;

// ---------------------------------------------------------------------------------------------
// Tolerances
//
// Three process-wide doubles, initially distance 1e-6, relative 1e-10 and fit 1e-3.  The
// setters write *status = 0 and store the value, or write 2 and keep the old one when the new
// value would break the order of the three:
//   distance d:  1000 * relative <= d < 0.1 * fit
//   relative r:  r < 0.001 * distance (no lower bound)
//   fit f:       f > 10 * distance
// Each setter checks against the current values of the others, so a caller moving all three
// coarsens fit, distance, relative in that order and refines relative, distance, fit.
// No lock guards the values.
// ---------------------------------------------------------------------------------------------
VECTORBASE_API double GetDistanceTolerance();
VECTORBASE_API double GetRelativeTolerance();
VECTORBASE_API double GetFitTolerance();
VECTORBASE_API void SetDistanceTolerance(double d, long* status);
VECTORBASE_API void SetRelativeTolerance(double r, long* status);
VECTORBASE_API void SetFitTolerance(double f, long* status);

// =============================================================================================
// Spatial value types: positions, vectors, unit vectors, boxes, matrices, transforms, 4x4
// =============================================================================================

struct VECTORBASE_API tagGPosition {
    double x;
    double y;
    double z;
};

struct VECTORBASE_API tagGVector {
    double x;
    double y;
    double z;
};

struct VECTORBASE_API tagGUnitVector {
    double x;
    double y;
    double z;
};

// Nine doubles row by row: m[r][c] is element 3r + c; applied to row vectors (p * M).
struct VECTORBASE_API tagGMatrix {
    double m[3][3];
};

// A point maps to scaling * (p * matrix) + translation.
struct VECTORBASE_API tagGTransf {
    tagGMatrix matrix;
    tagGVector translation;
    double scaling;
    unsigned char hasRot;
    unsigned char hasRef;
    unsigned char hasShe;
};

struct VECTORBASE_API tagGBox {
    tagGPosition low;
    tagGPosition high;
};

// Sixteen doubles column by column: d[4c + r] is row r, column c; positions are columns.
struct VECTORBASE_API tagG4x4 {
    double d[16];
};

// ==== end of spatial value types ====


// =============================================================================================
// Planar value types: positions, vectors, unit vectors, boxes, matrices and transforms
// =============================================================================================

struct VECTORBASE_API tagGPosition2d {
    double x;
    double y;
};

struct VECTORBASE_API tagGVector2d {
    double x;
    double y;
};

struct VECTORBASE_API tagGUnitVector2d {
    double x;
    double y;
};

struct VECTORBASE_API tagGBox2d {
    tagGPosition2d low;
    tagGPosition2d high;
};

// Four doubles row by row (m00, m01, m10, m11); applied to row vectors.
struct VECTORBASE_API tagGMatrix2d {
    double m[2][2];
};

struct VECTORBASE_API tagGTransf2d {
    tagGMatrix2d matrix;
    tagGVector2d translation;
    double scaling;
    unsigned char hasRot;
    unsigned char hasRef;
    unsigned char hasShe;
};

// ==== end of planar value types ====


// =============================================================================================
// Pick and clip volumes: bore line, bore cone, clip volume, fence, frustum, prism
// =============================================================================================

struct VECTORBASE_API tagGBoreLine {
    tagGPosition point;
    tagGUnitVector direction;
    double front;
    double back;
    double radius;
};

struct VECTORBASE_API tagGBoreCone {
    tagGBoreLine line;
    tagGPosition eyePoint;
};

struct VECTORBASE_API tagGClipVolume {
    double planes[6][4];
    unsigned char numPlanes;
};

// The point buffers of fences and prisms belong to the caller.
struct VECTORBASE_API tagGPtFence {
    unsigned long pointCount;
    tagGPosition* points;
    tagGUnitVector direction;
    double front;
    double back;
};

struct VECTORBASE_API tagGPtFrustum {
    tagGPtFence fence;
    tagGPosition eyePoint;
};

struct VECTORBASE_API tagGRtPrism {
    tagGTransf transf;
    tagGPosition* points;
    unsigned long pointCount;
    double height;
};

// ==== end of volumes ====


// =============================================================================================
// Text dump and read of value types
// =============================================================================================

// GPrint_to_File writes a labelled, human-readable dump of the value to the stream: one item
// per line, every double as "%20.15le" (the bore line's radius as "%15.15lf"), flag bytes as
// unsigned numbers, and the exponent in two digits at least on every runtime.  Composite types
// insert the dumps of their parts (a transform its matrix, a cone its bore line, a frustum its
// fence, a prism its transform).  The dump is for reading, not for reading back.
// Status (written 0 first):
//   2  the stream is null; or a fence, frustum or prism has a null point buffer.  Nothing of
//      the record is written, but for the "GPtFrustum:" line that precedes its fence.
// Errors of the stream itself are not reported.
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGRtPrism& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGPtFence& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGPtFrustum& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGBoreCone& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGBoreLine& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGTransf& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGMatrix& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagG4x4& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGBox& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGBox2d& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGTransf2d& v, long* status);
VECTORBASE_API void GPrint_to_File(FILE* stream, const tagGMatrix2d& v, long* status);

// GRead_from_File reads the value from bare numbers separated by any white space (no labels):
//   matrix      rows 0, 1, 2 (2d: rows 0, 1)
//   transform   matrix, translation, scaling, hasRot, hasRef, hasShe (flags 0..255)
//   4x4         d0 d1 d2, d4 d5 d6, d8 d9 d10, d12 d13 d14, then d3 d7 d11 d15 (not the
//               order of the dump)
//   box         low, high
//   bore line   point, direction (taken as it is, not renormalised), front, back, radius;
//               a cone then its eye point
//   fence       point count, the points, direction, front, back; a frustum then its eye point
//   prism       transform, point count, the points, height
// The record changes only when the whole value was read: a short stream or a malformed
// number leaves it as it was.  Points go into the caller's buffer that the fence or prism
// already points to; the pointCount on entry is taken as the number of positions that buffer
// holds (at most 100 are ever read), and the readers never allocate.
// Status (written 0 first):
//   1  the count read is above 100, or above the pointCount on entry; nothing is changed
//   2  the stream is null, a fence, frustum or prism has a null point buffer, or the stream
//      ended or held something other than the next number; nothing is changed
VECTORBASE_API void GRead_from_File(FILE* stream, tagGRtPrism& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagGPtFence& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagGPtFrustum& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagGBoreCone& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagGBoreLine& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagGTransf& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagGMatrix& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagG4x4& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagGBox& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagGBox2d& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagGTransf2d& v, long* status);
VECTORBASE_API void GRead_from_File(FILE* stream, tagGMatrix2d& v, long* status);

// ==== end of text dump ====


// =============================================================================================
// Assertion report
// =============================================================================================

// Gassert_debug writes "Gassert - <message>" and a newline to the standard output (flushed),
// sends the message and a newline to the debugger output, then stops in an attached debugger
// unless the current user's DWORD value LOG_NOMSGBOX under HKEY_CURRENT_USER
// "Software\Zandrel\DEBUG" is non-zero.  Without a debugger it always returns.  A null message
// is reported as "(null)".
// The setting: the key is opened or created; a new key, a missing value or any registry
// failure counts as 0, and a new key or a missing value gets 0 written.  The first four bytes
// of the stored value are taken (little-endian) whatever its type, fewer bytes padded with
// zeros; a longer value, such as a string, is read whole for its first four bytes.
VECTORBASE_API void Gassert_debug(const char* message);

// Validity hooks for callers' assertions: they read and write nothing.  Composite types pass
// their parts to the hooks of the parts.
VECTORBASE_API void Gassert_valid(const tagGPosition& v);
VECTORBASE_API void Gassert_valid(const tagGVector& v);
VECTORBASE_API void Gassert_valid(const tagGUnitVector& v);
VECTORBASE_API void Gassert_valid(const tagGBox& v);
VECTORBASE_API void Gassert_valid(const tagGMatrix& v);
VECTORBASE_API void Gassert_valid(const tagGTransf& v);
VECTORBASE_API void Gassert_valid(const tagGBoreLine& v);
VECTORBASE_API void Gassert_valid(const tagGClipVolume& v);
VECTORBASE_API void Gassert_valid(const tagGPosition2d& v);
VECTORBASE_API void Gassert_valid(const tagGVector2d& v);
VECTORBASE_API void Gassert_valid(const tagGUnitVector2d& v);
VECTORBASE_API void Gassert_valid(const tagGBox2d& v);
VECTORBASE_API void Gassert_valid(const tagGMatrix2d& v);
VECTORBASE_API void Gassert_valid(const tagGTransf2d& v);
VECTORBASE_API void Gassert_valid(const tagGRtPrism& v);
VECTORBASE_API void Gassert_valid(const tagGPtFence& v);
VECTORBASE_API void Gassert_valid(const tagGBoreCone& v);
VECTORBASE_API void Gassert_valid(const tagGPtFrustum& v);
VECTORBASE_API void Gassert_valid(const tagG4x4& v);

// ==== end of assertion report ====
