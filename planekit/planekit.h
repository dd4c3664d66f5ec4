// planekit: the planar curve library.
//
// Records for points, lines, line strings, rectangles, arcs, ellipses, B-spline curves, fitted
// curves, complex strings and boundaries, and the flat interface that builds, queries, edits
// and converts them.  Every function is exported under its plain name.
//
// Conventions shared by every function declared here:
// - Inputs first, then outputs, then a `long*` status.  The status is written ZK_OK (0) before
//   anything else and then holds the code of the first failure (ZKStatusCode below):
//     ZK_LIBRARY_ERROR a spline-library step failed (also a failed release of a temporary library
//     curve); ZK_OUTSIDE the position lies outside the element (the result is still written);
//     ZK_BAD_TOLERANCE a tolerance was refused; ZK_NO_SOLUTION no solution; ZK_INVALID_ARG an
//     invalid argument; ZK_NO_MEMORY ZKAlloc returned null; ZK_NO_SCRATCH spline scratch
//     exhausted; ZK_NOT_AVAILABLE not available for this record type; ZK_SHORT_VECTOR a vector
//     too short to normalise; ZK_NO_TANGENT tangent undefined.  The functions below name their
//     codes; where a value carries a local meaning of its family (1, 2, 4, 10) that has no name
//     of its own, the value is given with its meaning.
//   A failing function returns at once; what it wrote before the failure stays written, and the
//   memory it allocated on that call is released.
// - Validity tests answer in a separate `long*` flag (1 valid, 0 not); the status is only for
//   failures.
// - Every array a record points to, and every array a function returns, comes from ZKAlloc and
//   is the caller's from then on; free it with ZKFree or with the record family's FreeMem.
// - Tolerances are read from vectorbase at the start of every call, never cached.
#pragma once

#include <cstdint>

#include "splinecore.h"
#include "vectorbase.h"

#if defined(_WIN32)
#  if defined(PLANEKIT_BUILDING)
#    define PLANEKIT_API __declspec(dllexport)
#  else
#    define PLANEKIT_API
#  endif
#else
#  define PLANEKIT_API __attribute__((visibility("default")))
#endif

// =============================================================================================
// Status codes
// =============================================================================================

// The trailing `long*` status of every function below but ZKAlloc and ZKFree.  Some codes carry
// two meanings, one per family of functions; both names are given.
enum ZKStatusCode : long {
    ZK_OK = 0,
    ZK_LIBRARY_ERROR = 1,     // a spline-library step failed
    ZK_TEXT_ERROR = 1,        // reading or writing keyed text failed
    ZK_OUTSIDE = 2,           // the position lies outside the element; the result is still written
    ZK_BOX_READ_REFUSED = 2,  // ZKGBoxReadFromStream2d's answer to a null stream or box
    ZK_TOO_SHORT = 2,         // a control polygon shorter than the distance tolerance (default knots)
    ZK_BAD_TOLERANCE = 3,     // a tolerance was refused
    ZK_NO_SOLUTION = 4,       // no solution
    ZK_RELEASE_ERROR = 4,     // the plain-text ellipse and arc readers: a temporary curve was not released
    ZK_STREAM_ERROR = 4,      // a stream transfer failed or came short
    ZK_INVALID_ARG = 5,       // an argument is invalid
    ZK_NO_MEMORY = 6,         // ZKAlloc returned null
    ZK_NO_SCRATCH = 7,        // the spline library's scratch memory is exhausted
    ZK_NOT_AVAILABLE = 8,     // not available for this record type
    ZK_NO_INTERSECTION = 9,   // the spline library's intersection found no solution
    ZK_NO_FILLET = 10,        // no fillet through the point
    ZK_PIECES_DROPPED = 10,   // degenerate pieces were dropped
    ZK_SHORT_EXTENSION = 10,  // an end could not reach the extension's distance
    ZK_PARALLEL = 11,         // the elements are parallel
    ZK_ON_AXIS = 12,          // the point lies on the axis
    ZK_SHORT_VECTOR = 13,     // a vector too short to normalise
    ZK_NO_TANGENT = 14,       // the tangent is undefined
    ZK_NO_WEIGHTS = -2,       // the curve has no weights, or no array was given for them
    ZK_VOLUME_ERROR = 4,      // a pick volume could not be built, or a containment test failed
};

// =============================================================================================
// Code tables: type, form and scope bytes
// =============================================================================================

// One-byte type codes of typed wrappers; a planar code is its spatial twin's plus 100.
enum GeomTypeCode : unsigned char {
    GEOM_LINE = 3,
    GEOM_LINESTRING = 4,
    GEOM_COMPLEXSTRING = 12,
    GEOM_PLANE = 14,
    GEOM_ELLIPSE = 15,
    GEOM_ARC = 16,
    GEOM_CONE = 23,
    GEOM_BSPSURFACE = 24,
    GEOM_BSPCURVE = 27,
    GEOM_SPHERE = 29,
    GEOM_TORUS = 30,
    GEOM_PROJECTION = 31,
    GEOM_REVOLUTION = 32,
    GEOM_RULED = 33,
    GEOM_POINT = 40,
    GEOM_POLYMESH = 50,
    GEOM_LINE2D = 103,
    GEOM_LINESTRING2D = 104,
    GEOM_RECTANGLE2D = 105,
    GEOM_COMPLEXSTRING2D = 112,
    GEOM_ELLIPSE2D = 115,
    GEOM_ARC2D = 116,
    GEOM_BSPCURVE2D = 127,
    GEOM_POINT2D = 140,
    GEOM_FITCURVE2D = 145,
};

// How the ends of a curve meet.  FORM_CLOSED_WITH_TORSION is accepted as valid but produced by
// no classifier.
enum GeomForm : unsigned char {
    FORM_UNKNOWN = 0,
    FORM_OPEN = 1,
    FORM_CLOSED = 2,
    FORM_CLOSED_WITH_TANGENT = 3,
    FORM_CLOSED_WITH_CURVATURE = 4,
    FORM_CLOSED_WITH_TORSION = 5,
    FORM_CLOSED_PERIODIC = 6,
};

// What the points of a record span (printed as UNKNOWN, PLANAR, COLLINEAR, DEGENERATE,
// NON-PLANAR).
enum GeomScope : unsigned char {
    UNKNOWN = 0,
    PLANAR = 1,
    COLLINEAR = 2,
    DEGENERATE = 3,
    NON_PLANAR = 4,
};

// =============================================================================================
// Planar records.  Plain storage of the caller; the arrays they point to belong to the record.
// Counts are 32-bit and the form, scope, orientation and type codes single bytes on every build.
// =============================================================================================

struct GTypedCurve2d;

struct GPoint2d {
    tagGPosition2d position;
};

// A bounded line: rootPoint + t * direction for start <= t <= end.
struct GLine2d {
    tagGPosition2d rootPoint;
    tagGUnitVector2d direction;
    double start;
    double end;
};

struct GLineString2d {
    tagGPosition2d* pPoints;
    std::uint32_t numPoints;
    unsigned char form;
    unsigned char scope;
};

// Corners anchor, anchor + w, anchor + w + h, anchor + h with h the width vector turned a
// quarter counter-clockwise and scaled by |w| * heightWidthRatio.
struct GRectangle2d {
    tagGPosition2d anchorPoint;
    tagGVector2d widthVector;
    double heightWidthRatio;
};

// Position at parameter angle t: center + cos t * majorAxis + sin t * minorAxis, with
// minorAxis = minorMajorRatio * (-majorAxis.y, majorAxis.x) whatever the orientation.
// orientation 1 runs counter-clockwise (growing t), 0 clockwise.
struct GEllipse2d {
    tagGPosition2d center;
    tagGVector2d majorAxis;
    double minorMajorRatio;
    unsigned char orientation;
};

// An elliptic arc; both angles lie in [0, 2pi], the seam written by the orientation: a
// counter-clockwise arc starts at 0 and ends at 2pi, a clockwise one starts at 2pi and ends at 0.
struct GArc2d {
    tagGPosition2d center;
    tagGVector2d majorAxis;
    double minorMajorRatio;
    unsigned char orientation;
    double startAngle;
    double endAngle;
};

// Poles unweighted; length -1.0 when not computed.  The parameter range runs from knot
// order - 1 to knot numPoles.
struct GBspCurve2d {
    tagGPosition2d* pPoles;
    double* pWeights;
    double* pKnots;
    double length;
    std::uint32_t numPoles;
    std::uint32_t numKnots;
    std::int32_t rational;
    GTypedCurve2d* pCurve;
    unsigned char order;
    unsigned char form;
    unsigned char scope;
    unsigned char properties;
};

// fitType: 0 LinestringFit, 1 DirectFit, 2 LeastSquareFit.  closedForm: 0 none, 1 closed with
// tangent continuity, 2 closed and periodic.
struct GFitCurve2d {
    std::uint32_t numPoints;
    tagGPosition2d* pPoints;
    unsigned char fitType;
    unsigned char order;
    double fitTol;
    unsigned char closedForm;
    std::int32_t inpStTan;
    tagGVector2d startTan;
    std::int32_t inpEndTan;
    tagGVector2d endTan;
    double* pars;
    std::int32_t numKnots;
    double* pKnots;
};

struct GComplexString2d {
    GTypedCurve2d* pCurves;
    std::uint32_t numCurves;
    unsigned char form;
    unsigned char scope;
};

struct GBoundaries2d {
    GComplexString2d* pBoundaries;
    std::uint32_t numBoundaries;
};

// pRecord is one ZKAlloc block of ZK_CURVE2D_BLOCK_SIZE bytes, whatever the type, so that a
// typed curve can change its type in place.  type: 103, 104, 105, 112, 115, 116, 127 or 145.
struct GTypedCurve2d {
    void* pRecord;
    unsigned char type;
};

// As GTypedCurve2d; the type may also be 140 (GPoint2d).
struct GTypedGeometry2d {
    void* pRecord;
    unsigned char type;
};

// The size of a typed record block: the largest planar record.  88 bytes on the 32-bit target.
#define ZK_CURVE2D_BLOCK_SIZE (sizeof(GFitCurve2d))

// The record the damped Newton solver reads and updates (ZKqnwt2).
struct QnwtParams {
    double* lower;
    double* upper;
    double funcTol;
    double stepTol;
    std::int32_t numVars;
    std::int32_t maxIter;
    std::int32_t reserved;
    std::int16_t* periodic;
    double* start;
    void* userData;
    std::int32_t numIter;
    double* solution;
    double residual;
};

extern "C" {

// The equations of ZKqnwt2: writes the n values at x into f; a status other than 0 ends the
// solve with that status.
typedef void QnwtFunction(const double* x, double* f, QnwtParams* params, long* status);

// =============================================================================================
// Allocator and tolerances
// =============================================================================================

// ZKAlloc: a block of at least `bytes` bytes from the spline library's heap, or null (no status:
// callers turn null into status ZK_NO_MEMORY).  ZKFree: releases a block of ZKAlloc or an array that the
// spline library allocated for a result; null is allowed.
PLANEKIT_API void* ZKAlloc(long bytes);
PLANEKIT_API void ZKFree(void* block);

// Tolerance setters feeding vectorbase and the spline library together.
// ZKSetDistanceTolerance: vectorbase first; its refusal gives ZK_BAD_TOLERANCE and the library is not told;
//   otherwise the library's distance tolerance, ZK_LIBRARY_ERROR when it fails (vectorbase keeps the value).
// ZKSetFitTolerance: vectorbase first (ZK_BAD_TOLERANCE on refusal), then library entry 10 (chord height),
//   ZK_LIBRARY_ERROR on its failure.
// ZKSetRelativeTolerance: vectorbase only, ZK_BAD_TOLERANCE on refusal.
// ZKSetBspTol: copies the current vectorbase values into the library: distance, then entries
//   10, 15 and 9 from the fit tolerance; ZK_LIBRARY_ERROR at the first library failure.
PLANEKIT_API void ZKSetDistanceTolerance(double tol, long* status);
PLANEKIT_API void ZKSetFitTolerance(double tol, long* status);
PLANEKIT_API void ZKSetRelativeTolerance(double tol, long* status);
PLANEKIT_API void ZKSetBspTol(long* status);

// =============================================================================================
// Scope classification and point-set services
// =============================================================================================

// ZKSetScope: scope of numPoints triples (already weighted when rational) through the library:
//   its answer 1 degenerate, 2 collinear, 3 planar, 4 non-planar; anything else UNKNOWN.
//   Library failure: status 1, scope UNKNOWN.
// ZKSetScope2d: the same for unweighted planar points, lifted to (x*w, y*w, 0); up to 50 points
//   on the stack, more from ZKAlloc (ZK_NO_MEMORY when that fails, scope UNKNOWN).
PLANEKIT_API void ZKSetScope(long numPoints, const double* points, long isRational, const double* weights,
                             unsigned char* scope, long* status);
PLANEKIT_API void ZKSetScope2d(long numPoints, const tagGPosition2d* points, long isRational, const double* weights,
                               unsigned char* scope, long* status);

// Drops consecutive points closer than the distance tolerance (strict) to their input
// predecessor.  points: numPoints points of `dimension` doubles.  found = 1 when a duplicate
// exists; without `compact` the function stops at the first one and writes no output.  With
// `compact`, outPoints (caller storage for numPoints points) receives the kept points and numOut
// their count, also for fewer than 2 points.  5: dimension above 3, or compact with no outPoints.
PLANEKIT_API void ZKDuplicatePoints(long numPoints, const double* points, long dimension, long compact, long* found,
                                    long* numOut, double* outPoints, long* status);

// The counter-clockwise angle from `from` to `to`, in [0, 2pi].  ZK_LIBRARY_ERROR on a library failure.
PLANEKIT_API void ZKAng2Vec2d(const tagGVector2d* from, const tagGVector2d* to, double* angle, long* status);

// Least-squares point or line of the points: kind is the library's answer (1 a point, 2 a line);
// point and direction are the fit.  Up to 100 points on the stack, beyond from ZKAlloc (ZK_NO_MEMORY).  1 on
// a library failure.
PLANEKIT_API void ZKLeastSqPointLinePlane2d(long numPoints, const tagGPosition2d* points, long* kind,
                                            tagGPosition2d* point, tagGUnitVector2d* direction, long* status);

// Sorts the points by polar angle about the centre into outPoints (caller storage for numPoints
// points); numOut the count written.  ZK_INVALID_ARG for fewer than 2 points, ZK_NO_MEMORY for a null outPoints or a
// failed scratch block (beyond 100 points), ZK_LIBRARY_ERROR on a library failure.
PLANEKIT_API void ZKPolarSortPoints2d(long numPoints, const tagGPosition2d* points, tagGPosition2d centre, long* numOut,
                                      tagGPosition2d* outPoints, long* status);

// params[i] = (points[i] - origin) . direction in input order; order[] the ascending permutation;
// firstAhead the first position k of that order with params[order[k]] >= 0, else -1.  ZK_LIBRARY_ERROR on a
// library failure.
PLANEKIT_API void ZKPointsSortOnLine2d(const tagGPosition2d* origin, const tagGUnitVector2d* direction, long numPoints,
                                       const tagGPosition2d* points, double* params, long* order, long* firstAhead,
                                       long* status);

// Shifts param by whole periods into [low, high]: up to 50 additions while below low, then up to
// 50 subtractions while above high.  Never fails.
PLANEKIT_API void ZKParAdjustByPeriod(double low, double high, double period, double param, double* adjusted,
                                      long* status);

// =============================================================================================
// Damped Newton solver
// =============================================================================================

// Solves params->numVars equations through `function`, within the bounds and periods of the
// record; writes solution, residual and numIter.  funcTol and stepTol are multiplied by
// sqrt(n) in place.  ZK_INVALID_ARG for an invalid record or a start outside the bounds (no callback made);
// ZK_NO_MEMORY when the scratch of more than 5 variables cannot be allocated; ZK_NO_SOLUTION when a periodic variable
// overshoots by more than ten periods; the callback's status ends the solve with that code; a
// failure of the library's bound adjustment or factorisation ends the solve with the values of
// the moment and status ZK_LIBRARY_ERROR.  Non-convergence shows as numIter >= maxIter with status 0.
PLANEKIT_API void ZKqnwt2(QnwtParams* params, QnwtFunction* function, long* status);

// =============================================================================================
// Planar lines
// =============================================================================================

// Construction.  Lines from two points have rootPoint at the first, start 0 and end the distance;
// points closer than the distance tolerance give direction (1, 0) and end 0.
// ZKLineByPtDirStEnd2d: ZK_INVALID_ARG when end < start (the line untouched); the direction is not renormalised.
// ZKLineByPtPtLen2d: a length of 0 (either sign) builds p1 to p2; otherwise from p1 towards p2
//   (away when negative).
PLANEKIT_API void ZKLineSetEndPoints2d(GLine2d* line, const tagGPosition2d* p1, const tagGPosition2d* p2, long* status);
PLANEKIT_API void ZKLineByPtPt2d(GLine2d* line, const tagGPosition2d* p1, const tagGPosition2d* p2, long* status);
PLANEKIT_API void ZKLineByPtDirStEnd2d(GLine2d* line, const tagGPosition2d* root, const tagGUnitVector2d* direction,
                                       double start, double end, long* status);
PLANEKIT_API void ZKLineByPtAngLen2d(GLine2d* line, const tagGPosition2d* p, double angle, double length, long* status);
PLANEKIT_API void ZKLineByPtPtAng2d(GLine2d* line, const tagGPosition2d* p1, const tagGPosition2d* p2, double angle,
                                    long* status);
PLANEKIT_API void ZKLineByPtPtLen2d(GLine2d* line, const tagGPosition2d* p1, const tagGPosition2d* p2, double length,
                                    long* status);

// Accessors; never fail except the parameter setters, ZK_INVALID_ARG when start would pass end.
PLANEKIT_API void ZKLineGetRootPoint2d(const GLine2d* line, tagGPosition2d* root, long* status);
PLANEKIT_API void ZKLineSetRootPoint2d(GLine2d* line, const tagGPosition2d* root, long* status);
PLANEKIT_API void ZKLineGetDirectionVector2d(const GLine2d* line, tagGUnitVector2d* direction, long* status);
PLANEKIT_API void ZKLineSetDirectionVector2d(GLine2d* line, const tagGUnitVector2d* direction, long* status);
PLANEKIT_API void ZKLineGetStartParameter2d(const GLine2d* line, double* start, long* status);
PLANEKIT_API void ZKLineGetEndParameter2d(const GLine2d* line, double* end, long* status);
PLANEKIT_API void ZKLineGetParameterRange2d(const GLine2d* line, double* start, double* end, long* status);
PLANEKIT_API void ZKLineSetStartParameter2d(GLine2d* line, double start, long* status);
PLANEKIT_API void ZKLineSetEndParameter2d(GLine2d* line, double end, long* status);
PLANEKIT_API void ZKLineCopy2d(const GLine2d* from, GLine2d* to, long* status);

// Queries.  Parameters and positions are on the infinite carrier unless said.
// ZKLineGetEndPoint2d: which 0 the first end, anything else the second.
// ZKLineGetPositionFromRatio2d: the ratio clamped to [0, 1].
// ZKLineGetRatioFromPosition2d: 2 (ratio still written, 0) for a position beyond an end by more
//   than the distance tolerance; ratio 0 for a line of zero length.
PLANEKIT_API void ZKLineGetEndPoints2d(const GLine2d* line, tagGPosition2d* first, tagGPosition2d* second,
                                       long* status);
PLANEKIT_API void ZKLineGetEndPoint2d(const GLine2d* line, long which, tagGPosition2d* point, long* status);
PLANEKIT_API void ZKLineGetLength2d(const GLine2d* line, double* length, long* status);
PLANEKIT_API void ZKLineGetAngle2d(const GLine2d* line, double* angle, long* status);
PLANEKIT_API void ZKLineGetParameterFromPosition2d(const GLine2d* line, const tagGPosition2d* p, double* t,
                                                   long* status);
PLANEKIT_API void ZKLineGetPositionFromParameter2d(const GLine2d* line, double t, tagGPosition2d* p, long* status);
PLANEKIT_API void ZKLineGetPositionFromRatio2d(const GLine2d* line, double ratio, tagGPosition2d* p, long* status);
PLANEKIT_API void ZKLineGetApproxMidPoint2d(const GLine2d* line, tagGPosition2d* p, long* status);
PLANEKIT_API void ZKLineGetRatioFromPosition2d(const GLine2d* line, const tagGPosition2d* p, double* ratio,
                                               long* status);
PLANEKIT_API void ZKLineRangeBox2d(const GLine2d* line, tagGBox2d* box, long* status);
PLANEKIT_API void ZKLineHorizontal2d(const GLine2d* line, long* yes, long* status);
PLANEKIT_API void ZKLineVertical2d(const GLine2d* line, long* yes, long* status);
PLANEKIT_API void ZKLnTwoPtsHorizontal2d(const tagGPosition2d* p1, const tagGPosition2d* p2, long* yes, long* status);
PLANEKIT_API void ZKLnTwoPtsVertical2d(const tagGPosition2d* p1, const tagGPosition2d* p2, long* yes, long* status);
PLANEKIT_API void ZKLineIsPointOn2d(const GLine2d* line, const tagGPosition2d* p, long* on, long* status);
// code: 1 on the line within the range, 2 on the carrier beyond an end, -1 off the carrier
// within the range, -2 neither.  t and foot are always written.
PLANEKIT_API void ZKLineIsPositionOnLine2d(const GLine2d* line, const tagGPosition2d* p, double* t,
                                           tagGPosition2d* foot, long* code, long* status);
PLANEKIT_API void ZKLnPtColinear2d(const GLine2d* line, const tagGPosition2d* p, long* yes, long* status);
PLANEKIT_API void ZKLineGetDistancePtToLine2d(const GLine2d* line, const tagGPosition2d* p, tagGPosition2d* foot,
                                              double* distance, long* status);
PLANEKIT_API void ZKLineValid2d(const GLine2d* line, long* valid, long* status);

// Edits.  Extension never inverts a line; reversal keeps the points and the root; the offset
// moves the root towards the side point (1 when the side point lies on the line).
PLANEKIT_API void ZKLineExtendDistance2d(GLine2d* line, long atStart, double distance, long* status);
PLANEKIT_API void ZKLineExtendToPoint2d(GLine2d* line, long atStart, const tagGPosition2d* p, long* status);
PLANEKIT_API void ZKGLineReverse2d(const GLine2d* from, GLine2d* to, long* status);
PLANEKIT_API void ZKLineTransform2d(const GLine2d* from, const tagGTransf2d* transform, GLine2d* to, long* status);
PLANEKIT_API void ZKLineGetOffset2d(const GLine2d* line, const tagGPosition2d* side, double distance, GLine2d* result,
                                    long* status);
PLANEKIT_API void ZKLineGetPerp2d(const GLine2d* line, const tagGPosition2d* p, GLine2d* result, long* status);

// Point services.  ZKProjectPointOnLine2d: foot on the carrier of the two end points; onSegment
// 1 when the foot lies between them (not tested with noSegmentTest); ZK_LIBRARY_ERROR on a library failure.
// ZKMinDistInfLnPt2d: the nearest point of the carrier (infinite not 0) or of the segment.
PLANEKIT_API void ZKProjectPointOnLine2d(const tagGPosition2d* p, const GLine2d* line, long noSegmentTest,
                                         long* onSegment, tagGPosition2d* foot, long* status);
PLANEKIT_API void ZKPointAlongLine2d(const GLine2d* line, const tagGPosition2d* from, const tagGPosition2d* toward,
                                     double distance, tagGPosition2d* result, long* status);
PLANEKIT_API void ZKMinDistInfLnPt2d(const GLine2d* line, const tagGPosition2d* p, long infinite, double* t,
                                     tagGPosition2d* nearest, double* distance, long* status);

// =============================================================================================
// Planar line strings
// =============================================================================================

// Memory.  ZKLineString2dAllocMem: sets the count and allocates (ZK_NO_MEMORY, the count stays set).
// ZKLineStringAlloc2d: record and array; on failure both are freed and *ls is null (ZK_NO_MEMORY).
// ZKLineStringFree2d: ZK_INVALID_ARG for a null record.  ZKLineStringCopy2d: ZK_INVALID_ARG when either array is null.
// ZKLineStringByNumPtsPts2d: ZK_INVALID_ARG for null points or no count (record untouched);
//   ZK_NO_MEMORY leaves the record with a null array and count 0.
PLANEKIT_API void ZKLineString2dAllocMem(unsigned long numPoints, GLineString2d* ls, long* status);
PLANEKIT_API void ZKLineStringAlloc2d(GLineString2d** ls, unsigned long numPoints, long* status);
PLANEKIT_API void ZKLineStringFreePoints2d(GLineString2d* ls, long* status);
PLANEKIT_API void ZKLineStringFree2d(GLineString2d* ls, long* status);
PLANEKIT_API void ZKLineStringCopy2d(const GLineString2d* from, GLineString2d* to, long* status);
PLANEKIT_API void ZKLineStringByNumPtsPts2d(GLineString2d* ls, unsigned long numPoints, const tagGPosition2d* points,
                                            long* status);

// Accessors.  Index out of range: ZK_INVALID_ARG.  End points of an empty string: 1.  GetLine2d: segment index
// at most numPoints - 2, else ZK_INVALID_ARG.
PLANEKIT_API void ZKLineStringGetNumPoints2d(const GLineString2d* ls, unsigned long* n, long* status);
PLANEKIT_API void ZKLineStringGetPoints2d(const GLineString2d* ls, tagGPosition2d** points, long* status);
PLANEKIT_API void ZKLineStringGetScope2d(const GLineString2d* ls, unsigned char* scope, long* status);
PLANEKIT_API void ZKLineStringGetPoint2d(const GLineString2d* ls, unsigned long index, tagGPosition2d* p, long* status);
PLANEKIT_API void ZKLineStringSetPoint2d(GLineString2d* ls, unsigned long index, const tagGPosition2d* p, long* status);
PLANEKIT_API void ZKLineStringGetEndPoints2d(const GLineString2d* ls, tagGPosition2d* first, tagGPosition2d* last,
                                             long* status);
PLANEKIT_API void ZKLineStringRangeBox2d(const GLineString2d* ls, tagGBox2d* box, long* status);
PLANEKIT_API void ZKLineStringGetLine2d(GLineString2d ls, unsigned long index, GLine2d* line, long* status);

// Properties: scope from the points, form FORM_OPEN, FORM_CLOSED or (ZK_INVALID_ARG points or more, end
// directions collinear and agreeing) FORM_CLOSED_WITH_TANGENT.  ZK_INVALID_ARG when there are no points.
PLANEKIT_API void ZKLineStringSetProperties2d(GLineString2d* ls, long* status);
PLANEKIT_API void ZKLineStringIsClosed2d(const GLineString2d* ls, long* closed, long* status);
PLANEKIT_API void ZKLineStringValid2d(const GLineString2d* ls, long* valid, long* status);

// Measures and parameters: the parameter is the arc length from the first point, with the
// tolerance h = distance tolerance / max(L, 1).  ZK_INVALID_ARG for a parameter or ratio out of range;
// 1 for an empty string, a nearest segment of zero length or a position off the ends.
PLANEKIT_API void ZKLineStringGetLength2d(const GLineString2d* ls, double* length, long* status);
PLANEKIT_API void ZKLineStringGetParameterRange2d(const GLineString2d* ls, double* start, double* end, long* status);
PLANEKIT_API void ZKLineStringGetParameterTolerance2d(const GLineString2d* ls, double* h, long* status);
PLANEKIT_API void ZKLineStringGetPositionFromParameter2d(const GLineString2d* ls, double t, tagGPosition2d* p,
                                                         long* status);
PLANEKIT_API void ZKLineStringGetParameterFromPosition2d(const GLineString2d* ls, const tagGPosition2d* p, double* t,
                                                         long* status);
PLANEKIT_API void ZKLineStringGetPositionFromRatio2d(const GLineString2d* ls, double ratio, tagGPosition2d* p,
                                                     long* status);
PLANEKIT_API void ZKLineStringGetRatioFromPosition2d(const GLineString2d* ls, const tagGPosition2d* p, double* ratio,
                                                     long* status);
// distance 1e30 and segment unwritten for a single point; ZK_INVALID_ARG for no points.
PLANEKIT_API void ZKLineStringMinDist2Pt2d(const GLineString2d* ls, const tagGPosition2d* p, unsigned long* segment,
                                           double* distance, long* status);

// Edits.  Reverse works in place when from == to (ZK_NO_MEMORY beyond 100 points when scratch fails).
// Transform allocates the destination's array when it has none (ZK_NO_MEMORY).
PLANEKIT_API void ZKLineStringReverse2d(const GLineString2d* from, GLineString2d* to, long* status);
PLANEKIT_API void ZKLineStringTransform2d(const GLineString2d* from, const tagGTransf2d* transform, GLineString2d* to,
                                          long* status);

// =============================================================================================
// Arc construction and angle conventions
// =============================================================================================

// ZKCalcSweepFromAngle2d: the sweep from start to end in the orientation's sense, never
//   negative; a full turn gives 2pi.  Never fails.
// ZKCalcAngleFromSweep2d: ZK_INVALID_ARG unless relative tolerance <= sweep <= 2pi - relative tolerance.
// ZKStAngEndAngMaj2d: given[] = {majorAxis given, startAngle given, endAngle given}; computes the
//   rest for a circle about centre.  ZK_INVALID_ARG when start and end coincide or start lies on the centre;
//   ZK_LIBRARY_ERROR on a library failure.
// ZKArcCheckParameter2d: writes the seam by the orientation (threshold 1e-10).
PLANEKIT_API void ZKCalcSweepFromAngle2d(unsigned char orientation, double startAngle, double endAngle, double* sweep,
                                         long* status);
PLANEKIT_API void ZKCalcAngleFromSweep2d(unsigned char orientation, double startAngle, double sweep, double* endAngle,
                                         long* status);
PLANEKIT_API void ZKStAngEndAngMaj2d(const tagGPosition2d* start, const tagGPosition2d* end,
                                     const tagGPosition2d* centre, unsigned char orientation, const long given[3],
                                     tagGVector2d* majorAxis, double* startAngle, double* endAngle, long* status);
PLANEKIT_API void ZKArcCheckParameter2d(GArc2d* arc, long* status);

// Circle services.  ZKCircleCenter2d: ZK_INVALID_ARG for collinear points; orientation 1 when p1, p2, p3 run
// counter-clockwise.  ZKCentersCircleBy2PtsRad2d: both centres (sideIndex the one on side's
// side); a radius below half the chord gives ZK_INVALID_ARG.  ZKCenterArcBy2PtsRad2d: the centre whose arc
// passes on near's side; ZK_INVALID_ARG for a short chord or radius; ZK_SHORT_VECTOR for a short normal.
PLANEKIT_API void ZKCircleCenter2d(const tagGPosition2d* p1, const tagGPosition2d* p2, const tagGPosition2d* p3,
                                   tagGPosition2d* centre, unsigned char* orientation, long* status);
PLANEKIT_API void ZKCentersCircleBy2PtsRad2d(const tagGPosition2d* p1, const tagGPosition2d* p2, double radius,
                                             const tagGPosition2d* side, tagGPosition2d centres[2], long* sideIndex,
                                             long* status);
PLANEKIT_API void ZKCenterArcBy2PtsRad2d(const tagGPosition2d* p1, const tagGPosition2d* p2, double radius,
                                         const tagGPosition2d* nearPoint, tagGPosition2d* centre, long* status);

// Constructors of circular arcs (ratio 1, majorAxis along +x unless said); each writes the
// whole arc.  ZK_INVALID_ARG for coincident defining points, radii or chords out of range, a full-turn sweep;
// ZK_NO_SOLUTION when circles of the computed radius do not meet; ZK_LIBRARY_ERROR on a library failure.
PLANEKIT_API void ZKArcByCtrStEnd2d(const tagGPosition2d* centre, const tagGPosition2d* start,
                                    const tagGPosition2d* end, GArc2d* arc, long* status);
PLANEKIT_API void ZKArcByStEndPtOn2d(const tagGPosition2d* start, const tagGPosition2d* end, const tagGPosition2d* on,
                                     GArc2d* arc, long* status);
PLANEKIT_API void ZKArcByStEndRadDir2d(const tagGPosition2d* start, double radius, const tagGPosition2d* end,
                                       const tagGPosition2d* direction, GArc2d* arc, long* status);
PLANEKIT_API void ZKArcByStEndRadStAng2d(const tagGPosition2d* start, const tagGPosition2d* end, double radius,
                                         double startAngle, GArc2d* arc, long* status);
PLANEKIT_API void ZKArcByStEndStAng2d(const tagGPosition2d* start, const tagGPosition2d* end, double startAngle,
                                      GArc2d* arc, long* status);
PLANEKIT_API void ZKArcByStEndStAngSwAng2d(const tagGPosition2d* start, const tagGPosition2d* end, double startAngle,
                                           double sweep, GArc2d* arc, long* status);
PLANEKIT_API void ZKArcByStEndSwAngDir2d(const tagGPosition2d* start, const tagGPosition2d* end, double sweep,
                                         const tagGPosition2d* direction, GArc2d* arc, long* status);
PLANEKIT_API void ZKArcByTanLnTanPtEnd2d(const GLine2d* tangent, const tagGPosition2d* touch, const tagGPosition2d* end,
                                         GArc2d* arc, long* status);
// A cubic from touch (leaving along the line) to end, written into the caller's arrays of 4 poles
// and 8 knots.
PLANEKIT_API void ZKCurveByTanLnTanPtEnd2d(const GLine2d* tangent, const tagGPosition2d* touch,
                                           const tagGPosition2d* end, GBspCurve2d* curve, long* status);

// =============================================================================================
// Planar ellipses
// =============================================================================================

// Constructors.  ZK_INVALID_ARG for axis lengths below the distance tolerance; ZK_LIBRARY_ERROR on a library failure.
PLANEKIT_API void ZKArcByEllStEnd2d(const GEllipse2d* ellipse, const tagGPosition2d* start, const tagGPosition2d* end,
                                    GArc2d* arc, long* status);
PLANEKIT_API void ZKEllipseBy3Pt2d(const tagGPosition2d* p1, const tagGPosition2d* p2, const tagGPosition2d* p3,
                                   GEllipse2d* e, long* status);
PLANEKIT_API void ZKEllipseByCtrMajMin2d(const tagGPosition2d* centre, const tagGPosition2d* majorEnd,
                                         const tagGPosition2d* minorPoint, GEllipse2d* e, long* status);
PLANEKIT_API void ZKEllipseByMajMin2d(const tagGPosition2d* a1, const tagGPosition2d* a2, const tagGPosition2d* m,
                                      GEllipse2d* e, long* status);
PLANEKIT_API void ZKEllipseByCtrMajMinRot2d(const tagGPosition2d* centre, double major, double minor, double rotation,
                                            GEllipse2d* e, long* status);
PLANEKIT_API void ZKEllipseByCtrMajRatOr2d(GEllipse2d* e, tagGPosition2d centre, const tagGVector2d* majorAxis,
                                           double ratio, unsigned char orientation, long* status);
PLANEKIT_API void ZKEllipseCopy2d(const GEllipse2d* from, GEllipse2d* to, long* status);

// Accessors (never fail).
PLANEKIT_API void ZKEllipseGetCenter2d(const GEllipse2d* e, tagGPosition2d* center, long* status);
PLANEKIT_API void ZKEllipseGetMajorAxis2d(const GEllipse2d* e, tagGVector2d* axis, long* status);
PLANEKIT_API void ZKEllipseGetMinorAxis2d(const GEllipse2d* e, tagGVector2d* axis, long* status);
PLANEKIT_API void ZKEllipseGetMajorRadius2d(const GEllipse2d* e, double* radius, long* status);
PLANEKIT_API void ZKEllipseGetMinorRadius2d(const GEllipse2d* e, double* radius, long* status);
PLANEKIT_API void ZKEllipseGetMinorMajorRatio2d(const GEllipse2d* e, double* ratio, long* status);
PLANEKIT_API void ZKEllipseGetOrientation2d(const GEllipse2d* e, unsigned char* orientation, long* status);
PLANEKIT_API void ZKEllipseIsCircle2d(const GEllipse2d* e, long* yes, long* status);

// Setters.  The minor radius never goes below the distance tolerance.  SetMajorAxis: ZK_INVALID_ARG for a short
// axis, ZK_NO_SOLUTION when the current minor radius is below the tolerance.  SetMajorRadius: ZK_SHORT_VECTOR for
// a null axis.
PLANEKIT_API void ZKEllipseSetCenter2d(GEllipse2d* e, const tagGPosition2d* c, long* status);
PLANEKIT_API void ZKEllipseSetOrientation2d(GEllipse2d* e, unsigned char orientation, long* status);
PLANEKIT_API void ZKEllipseSetMajorAxis2d(GEllipse2d* e, const tagGVector2d* axis, long* status);
PLANEKIT_API void ZKEllipseSetMajorRadius2d(GEllipse2d* e, double a, long* status);
PLANEKIT_API void ZKEllipseSetMinorRadius2d(GEllipse2d* e, double b, long* status);
PLANEKIT_API void ZKEllipseSetMinorMajorRatio2d(GEllipse2d* e, double ratio, long* status);

// Parameters and positions.  The parameter of a position is its scaled polar angle in [0, 2pi)
// (ZK_SHORT_VECTOR for an axis shorter than DBL_EPSILON); ratios are t / 2pi, clamped to [0, 1].
PLANEKIT_API void ZKEllipseGetPositionFromParameter2d(const GEllipse2d* e, double t, tagGPosition2d* p, long* status);
PLANEKIT_API void ZKEllipseGetParameterFromPosition2d(const GEllipse2d* e, const tagGPosition2d* p, double* t,
                                                      long* status);
PLANEKIT_API void ZKEllipseGetParameterFromRatio2d(const GEllipse2d* e, double ratio, double* t, long* status);
PLANEKIT_API void ZKEllipseGetPositionFromRatio2d(const GEllipse2d* e, double ratio, tagGPosition2d* p, long* status);
PLANEKIT_API void ZKEllipseGetRatioFromParameter2d(const GEllipse2d* e, double t, double* ratio, long* status);
PLANEKIT_API void ZKEllipseGetRatioFromPosition2d(const GEllipse2d* e, const tagGPosition2d* p, double* ratio,
                                                  long* status);

// Extremes along d (params[2], params[3]) and across it (params[0], params[1]); ZK_INVALID_ARG for a zero d.
PLANEKIT_API void ZKEllipseVecPtPar2d(const GEllipse2d* e, const tagGVector2d* d, tagGPosition2d points[4],
                                      double params[4], long* status);
PLANEKIT_API void ZKEllipseRangeBox2d(const GEllipse2d* e, tagGBox2d* box, long* status);

// Edits and tests.
PLANEKIT_API void ZKEllipseReverse2d(const GEllipse2d* from, GEllipse2d* to, long* status);
PLANEKIT_API void ZKEllipseTransform2d(const GEllipse2d* from, const tagGTransf2d* t, GEllipse2d* to, long* status);
PLANEKIT_API void ZKEllipseValid2d(const GEllipse2d* e, long* valid, long* status);

// =============================================================================================
// Arc queries, parameters and edits
// =============================================================================================

// Accessors; the setters forward to the ellipse setters with their guards.
PLANEKIT_API void ZKArcCopy2d(const GArc2d* from, GArc2d* to, long* status);
PLANEKIT_API void ZKArcGetCenter2d(const GArc2d* arc, tagGPosition2d* center, long* status);
PLANEKIT_API void ZKArcSetCenter2d(GArc2d* arc, const tagGPosition2d* center, long* status);
PLANEKIT_API void ZKArcGetMajorAxis2d(const GArc2d* arc, tagGVector2d* axis, long* status);
PLANEKIT_API void ZKArcGetMinorAxis2d(const GArc2d* arc, tagGVector2d* axis, long* status);
PLANEKIT_API void ZKArcGetMajorRadius2d(const GArc2d* arc, double* radius, long* status);
PLANEKIT_API void ZKArcGetMinorRadius2d(const GArc2d* arc, double* radius, long* status);
PLANEKIT_API void ZKArcGetOrientation2d(const GArc2d* arc, unsigned char* orientation, long* status);
PLANEKIT_API void ZKArcSetOrientation2d(GArc2d* arc, unsigned char orientation, long* status);
PLANEKIT_API void ZKArcSetMajorAxis2d(GArc2d* arc, const tagGVector2d* axis, long* status);
PLANEKIT_API void ZKArcSetMajorRadius2d(GArc2d* arc, double radius, long* status);
PLANEKIT_API void ZKArcSetMinorRadius2d(GArc2d* arc, double radius, long* status);
PLANEKIT_API void ZKArcGetStartAngle2d(const GArc2d* arc, double* angle, long* status);
PLANEKIT_API void ZKArcGetEndAngle2d(const GArc2d* arc, double* angle, long* status);
PLANEKIT_API void ZKArcGetAngles2d(const GArc2d* arc, double* start, double* end, long* status);
PLANEKIT_API void ZKArcIsCircular2d(const GArc2d* arc, long* yes, long* status);

// Queries.  which not 0 the end point, otherwise the start.  The ratio is the share of the sweep
// from the start in the arc's sense (1 when start and end angles coincide, 5 out of [0, 1]).
PLANEKIT_API void ZKArcGetEndPoints2d(const GArc2d* arc, tagGPosition2d* first, tagGPosition2d* last, long* status);
PLANEKIT_API void ZKArcGetEndPoint2d(const GArc2d* arc, long which, tagGPosition2d* p, long* status);
PLANEKIT_API void ZKArcGetSweepAngle2d(const GArc2d* arc, double* sweep, long* status);
PLANEKIT_API void ZKArcGetLength2d(const GArc2d* arc, double* length, long* status);
PLANEKIT_API void ZKArcGetMidPoint2d(const GArc2d* arc, tagGPosition2d* mid, long* status);
PLANEKIT_API void ZKArcGetPositionFromParameter2d(const GArc2d* arc, double t, tagGPosition2d* p, long* status);
PLANEKIT_API void ZKArcGetParameterFromPosition2d(const GArc2d* arc, const tagGPosition2d* p, double* t, long* status);
PLANEKIT_API void ZKArcGetParameterFromRatio2d(const GArc2d* arc, double ratio, double* t, long* status);
PLANEKIT_API void ZKArcGetRatioFromParameter2d(const GArc2d* arc, double t, double* ratio, long* status);
PLANEKIT_API void ZKArcGetPositionFromRatio2d(const GArc2d* arc, double ratio, tagGPosition2d* p, long* status);
PLANEKIT_API void ZKArcGetRatioFromPosition2d(const GArc2d* arc, const tagGPosition2d* p, double* ratio, long* status);
// angles = (startAngle, endAngle) as stored; the seam at 0/2pi is in range of an arc touching it.
PLANEKIT_API void ZKArcIsParameterInRange2d(const double angles[2], unsigned char orientation, double t,
                                            double tolerance, long* inRange, long* status);
// code: 1 on the arc, -1 off the ellipse within the angular range, 2 on the ellipse outside the
// arc, -2 neither.
PLANEKIT_API void ZKArcIsPositionOnArc2d(const GArc2d* arc, const tagGPosition2d* p, double* t, tagGPosition2d* foot,
                                         long* code, long* status);
PLANEKIT_API void ZKArcRangeBox2d(const GArc2d* arc, tagGBox2d* box, long* status);
PLANEKIT_API void ZKArcValid2d(const GArc2d* arc, long* valid, long* status);

// Edits.  Angles must lie in [-relative tolerance, 2pi + relative tolerance] (ZK_INVALID_ARG otherwise, nothing
// changed).
PLANEKIT_API void ZKArcSetEndPoints2d(GArc2d* arc, const tagGPosition2d* start, const tagGPosition2d* end,
                                      long* status);
PLANEKIT_API void ZKArcSetStartAngle2d(GArc2d* arc, double angle, long* status);
PLANEKIT_API void ZKArcSetEndAngle2d(GArc2d* arc, double angle, long* status);
PLANEKIT_API void ZKArcSetAngles2d(GArc2d* arc, double start, double end, long* status);
PLANEKIT_API void ZKArcSetSweepAngle2d(GArc2d* arc, double sweep, long* status);
PLANEKIT_API void ZKArcExtendToPoint2d(GArc2d* arc, long atStart, const tagGPosition2d* p, long* status);
PLANEKIT_API void ZKArcReverse2d(const GArc2d* from, GArc2d* to, long* status);
PLANEKIT_API void ZKArcTransform2d(const GArc2d* from, const tagGTransf2d* t, GArc2d* to, long* status);

// =============================================================================================
// Interchange records and planar conversion
// =============================================================================================

// Planar record to interchange record.  Each sets *curve null first, then allocates the record
// through the library; on a failure after the allocation the record stays in *curve and the
// caller releases it with BSfreecv.  ZK_LIBRARY_ERROR on a library failure.
// ZKGBspCurve2dToZDLbsp_curveAllocOpt with allocate 0 writes into the record already in *curve,
// whose arrays must be large enough.
// ZKGTypedCurve2dToZDLbsp_curve: codes 103, 104, 105, 112, 115, 116, 127; any other code ZK_INVALID_ARG.
// ZKGComplexString2dToZDLbsp_curve: the members joined; ZK_INVALID_ARG for a string without members.
PLANEKIT_API void ZKGBspCurve2dToZDLbsp_curveAllocOpt(const GBspCurve2d* bsp, long allocate, ZDLbsp_curve** curve,
                                                      long* status);
PLANEKIT_API void ZKGBspCurve2dToZDLbsp_curve(const GBspCurve2d* bsp, ZDLbsp_curve** curve, long* status);
PLANEKIT_API void ZKGArc2dToZDLbsp_curve(const GArc2d* arc, ZDLbsp_curve** curve, long* status);
PLANEKIT_API void ZKGEllipse2dToZDLbsp_curve(const GEllipse2d* ellipse, ZDLbsp_curve** curve, long* status);
PLANEKIT_API void ZKGLine2dToZDLbsp_curve(const GLine2d* line, ZDLbsp_curve** curve, long* status);
PLANEKIT_API void ZKGPoint2dToZDLbsp_curve(const GPoint2d* point, ZDLbsp_curve** curve, long* status);
PLANEKIT_API void ZKGLineString2dToZDLbsp_curve(const GLineString2d* ls, ZDLbsp_curve** curve, long* status);
PLANEKIT_API void ZKGRectangle2dToZDLbsp_curve(const GRectangle2d* rect, ZDLbsp_curve** curve, long* status);
PLANEKIT_API void ZKGComplexString2dToZDLbsp_curve(const GComplexString2d* cs, ZDLbsp_curve** curve, long* status);
PLANEKIT_API void ZKGTypedCurve2dToZDLbsp_curve(const GTypedCurve2d* tc, ZDLbsp_curve** curve, long* status);

// Interchange record to planar record (the interchange record is only read; a missing record or
// array is ZK_INVALID_ARG).  Arrays come from ZKAlloc and are the caller's; when one cannot be had (ZK_NO_MEMORY) the
// arrays allocated by the same call are released and their pointers left null.  The recognisers
// refuse with 5 what is not of their kind (an open arc is no ellipse; a near-miss is no conic).
// ZKZDLbsp_curveToGBspCurveAllocOpt2d: an array is allocated when `allocate` is set or the
//   record's pointer for it is null; otherwise the existing array is overwritten.
PLANEKIT_API void ZKZDLbsp_curveToGBspCurveAllocOpt2d(const ZDLbsp_curve* curve, long allocate, GBspCurve2d* bsp,
                                                      long* status);
PLANEKIT_API void ZKZDLbsp_curveToGBspCurve2d(const ZDLbsp_curve* curve, GBspCurve2d* bsp, long* status);
PLANEKIT_API void ZKZDLbsp_curveToGLine2d(const ZDLbsp_curve* curve, GLine2d* line, long* status);
PLANEKIT_API void ZKZDLbsp_curveToGLineString2d(const ZDLbsp_curve* curve, GLineString2d* ls, long* status);
PLANEKIT_API void ZKZDLbsp_curveToGPoint2d(const ZDLbsp_curve* curve, GPoint2d* point, long* status);
PLANEKIT_API void ZKZDLbsp_curveToGRectangle2d(const ZDLbsp_curve* curve, GRectangle2d* rect, long* status);
PLANEKIT_API void ZKZDLbsp_curveToGEllipse2d(const ZDLbsp_curve* curve, GEllipse2d* ellipse, long* status);
PLANEKIT_API void ZKZDLbsp_curveToGArc2d(const ZDLbsp_curve* curve, GArc2d* arc, long* status);
// Allocates the record block (ZK_NO_MEMORY) into tc before it looks at the wanted code; 112 gives
// ZK_NOT_AVAILABLE and any code other than 103, 104, 105, 115, 116, 127 gives ZK_INVALID_ARG, the
// block staying in tc.  The type byte is written on every path (0 when no record was built).
PLANEKIT_API void ZKZDLbsp_curveToGTypedCurve2d(const ZDLbsp_curve* curve, unsigned char type, GTypedCurve2d* tc,
                                                long* status);
PLANEKIT_API void ZKZDLellipseToGEllipse2d(const ZDLellipse* ellipse, GEllipse2d* out, long* status);
PLANEKIT_API void ZKZDLarcToGArc2d(const ZDLarc* arc, GArc2d* out, long* status);

// Through a temporary interchange record, released on every path.
PLANEKIT_API void ZKGArc2dToGBspCurve2d(const GArc2d* arc, GBspCurve2d* bsp, long* status);
PLANEKIT_API void ZKGEllipse2dToGBspCurve2d(const GEllipse2d* ellipse, GBspCurve2d* bsp, long* status);
PLANEKIT_API void ZKGBspCurve2dToGArc2d(const GBspCurve2d* bsp, GArc2d* arc, long* status);
PLANEKIT_API void ZKGBspCurve2dToGEllipse2d(const GBspCurve2d* bsp, GEllipse2d* ellipse, long* status);

// The GeomForm of an interchange curve for the given scope; ZK_LIBRARY_ERROR on a library failure.
PLANEKIT_API void ZKSetFormCurve(const ZDLbsp_curve* curve, unsigned char scope, unsigned char* form, long* status);

// =============================================================================================
// Rectangles
// =============================================================================================

// Construction.  ZK_INVALID_ARG for a side or width below the distance tolerance.
PLANEKIT_API void ZKRectBy3Pts2d(const tagGPosition2d* p0, const tagGPosition2d* p1, const tagGPosition2d* p2,
                                 GRectangle2d* rect, long* status);
PLANEKIT_API void ZKRectByPtPt2d(GRectangle2d* rect, const tagGPosition2d* p1, const tagGPosition2d* p2, long* status);
PLANEKIT_API void ZKBox2dToRectangle2d(const tagGBox2d* box, GRectangle2d* rect, long* status);
PLANEKIT_API void ZKRectByPtPtAngle2d(GRectangle2d* rect, const tagGPosition2d* p1, const tagGPosition2d* p2,
                                      double angle, long* status);
PLANEKIT_API void ZKRectByPtWidthHeightAngle2d(GRectangle2d* rect, const tagGPosition2d* anchor, double width,
                                               double height, double angle, long* status);
PLANEKIT_API void ZKRectangleCopy2d(const GRectangle2d* from, GRectangle2d* to, long* status);

// Queries.  ZK_SHORT_VECTOR for a width vector shorter than DBL_EPSILON where a direction is needed.
PLANEKIT_API void ZKRectGetOrigin2d(const GRectangle2d* rect, tagGPosition2d* origin, long* status);
PLANEKIT_API void ZKRectGetWidthVector2d(const GRectangle2d* rect, tagGVector2d* w, long* status);
PLANEKIT_API void ZKRectGetWidth2d(const GRectangle2d* rect, double* width, long* status);
PLANEKIT_API void ZKRectGetHeight2d(const GRectangle2d* rect, double* height, long* status);
PLANEKIT_API void ZKRectGetHeightVector2d(const GRectangle2d* rect, tagGVector2d* h, long* status);
PLANEKIT_API void ZKRectGetOrientation2d(const GRectangle2d* rect, tagGUnitVector2d* u, long* status);
PLANEKIT_API void ZKRectGetRotAngle2d(const GRectangle2d* rect, double* angle, long* status);
PLANEKIT_API void ZKRectGetCorners2d(const GRectangle2d* rect, tagGPosition2d corners[4], long* status);
PLANEKIT_API void ZKRectangleGetParameterRange2d(const GRectangle2d* rect, double* start, double* end, long* status);
PLANEKIT_API void ZKRectangleGetKnotTolerance2d(const GRectangle2d* rect, double* tolerance, long* status);
PLANEKIT_API void ZKRectangleGetPositionFromParameter2d(const GRectangle2d* rect, double t, tagGPosition2d* p,
                                                        long* status);
PLANEKIT_API void ZKRectangleGetParameterFromPosition2d(const GRectangle2d* rect, const tagGPosition2d* p, double* t,
                                                        long* status);
PLANEKIT_API void ZKRectangleRangeBox2d(const GRectangle2d* rect, tagGBox2d* box, long* status);
PLANEKIT_API void ZKRectangleValid2d(const GRectangle2d* rect, long* valid, long* status);

// Editing.  ZK_INVALID_ARG for a degenerate rectangle where the edit divides by its width or ratio.
PLANEKIT_API void ZKRectSetOrigin2d(GRectangle2d* rect, const tagGPosition2d* origin, long* status);
PLANEKIT_API void ZKRectSetWidthVector2d(GRectangle2d* rect, const tagGVector2d* w, long* status);
PLANEKIT_API void ZKRectSetWidth2d(GRectangle2d* rect, double width, long* status);
PLANEKIT_API void ZKRectSetHeight2d(GRectangle2d* rect, double height, long* status);
PLANEKIT_API void ZKRectSetOrientation2d(GRectangle2d* rect, const tagGUnitVector2d* u, long* status);
PLANEKIT_API void ZKRectSetRotAngle2d(GRectangle2d* rect, double angle, long* status);
PLANEKIT_API void ZKRectangleReverse2d(const GRectangle2d* from, GRectangle2d* to, long* status);
PLANEKIT_API void ZKRectangleTransform2d(const GRectangle2d* from, const tagGTransf2d* t, GRectangle2d* to,
                                         long* status);

// ==== B-spline curves, fit curves, typed curves, complex strings and boundaries, tangents ====


// =============================================================================================
// Planar B-spline curves
// =============================================================================================

// Memory and construction.
// ZKGBspCurve2dAllocMem: sets numPoles, order, rational, numKnots = numPoles + order, clears
//   pCurve, allocates poles, knots and (rational) weights; a failed allocation is 1 and keeps
//   the arrays already had.  ZK_INVALID_ARG for a null record or counts out of range.
// ZKBspCurveAlloc2d: a new record (length -1.0, order written) with its arrays (none for
//   numPoles 0); any failure is ZK_NO_MEMORY with everything freed and *bsp null.
// ZKBspCurveCopy2d: the destination's arrays must exist (ZK_INVALID_ARG); a source curve is copied into an
//   existing destination pCurve.  ZKBspCurveFree2d: ZK_INVALID_ARG for a null record.
// ZKGBspCurveByOrPoKnWeMem2d: numPoles >= order > 1 and poles (ZK_INVALID_ARG); take != 0 hands the caller's
//   arrays to the record (their pointers cleared), otherwise they are copied (ZK_NO_MEMORY).  Without
//   knots default knots are built over the control-polygon length (2 when shorter than the
//   distance tolerance).  On failure what this call allocated is freed.
// ZKGBspCurveByOrPts2d: the numPoles positions follow as `const tagGPosition2d*` arguments;
//   numPoles >= order > 1 and numPoles <= 65535 are checked before any is read (ZK_INVALID_ARG); a null
//   position or two equal neighbours is ZK_INVALID_ARG; ZK_NO_MEMORY for memory; default knots; nothing kept on
//   failure.
// ZKGBspCurveSetProperties2d: properties 0, scope, form (periodic flag) and the polygon length.
PLANEKIT_API void ZKGBspCurve2dAllocMem(long numPoles, long order, long rational, GBspCurve2d* bsp, long* status);
PLANEKIT_API void ZKBspCurveAlloc2d(GBspCurve2d** bsp, long numPoles, long order, long rational, long* status);
PLANEKIT_API void ZKBspCurveCopy2d(const GBspCurve2d* from, GBspCurve2d* to, long* status);
// ZKGBspCurveFreeMem2d: frees the three arrays and the source curve (its record and holder,
//   which the record owns), clears their pointers and zeroes numPoles and numKnots.
PLANEKIT_API void ZKGBspCurveFreeMem2d(GBspCurve2d* bsp, long* status);
PLANEKIT_API void ZKBspCurveFree2d(GBspCurve2d* bsp, long* status);
PLANEKIT_API void ZKGBspCurveByNull2d(GBspCurve2d* bsp, long* status);
PLANEKIT_API void ZKGBspCurveByOrPoKnWeMem2d(GBspCurve2d* bsp, long order, long numPoles, tagGPosition2d** poles,
                                             long periodic, double** knots, double** weights, long take, long* status);
PLANEKIT_API void ZKGBspCurveByOrPts2d(long* status, GBspCurve2d* bsp, long order, long numPoles, ...);
PLANEKIT_API void ZKGBspCurveSetProperties2d(GBspCurve2d* bsp, long periodic, long* status);

// Knots and validity.  ZKCheckKnots never sets a status: the end runs of `order` knots must
// not decrease and no interior knot (knots closer than the tolerance to the first of their run
// counting as one) may repeat more than order - 1 times.  The knot tolerance is the distance
// tolerance over the curve length (at least 1) in knot units, lowered below every short span.
// ZKGBspCurveGetKnotTolerance2d gives the distance tolerance itself.
PLANEKIT_API void ZKCheckKnots(long numKnots, unsigned char order, const double* knots, double tolerance, long* valid,
                               long* status);
PLANEKIT_API void ZKBspCurveGetKnotTolerance2d(const GBspCurve2d* bsp, double* tolerance, long* status);
PLANEKIT_API void ZKGBspCurveGetKnotTolerance2d(double* tolerance, long* status);
PLANEKIT_API void ZKBspCurveValid2d(const GBspCurve2d* bsp, long* valid, long* status);

// Accessors.  GetOrder: 1 below order 2; GetDegree: 5 below order 2; GetPoles/GetKnots copy into
// the caller's array (ZK_INVALID_ARG when it is null); GetWeights -2 without caller array or weights.
// GetPole/SetPole: ZK_INVALID_ARG for an index >= numPoles (the whole index is compared, never reduced);
// SetPole recomputes scope, the form near the ends, and clears the length.
PLANEKIT_API void ZKGBspCurveGetNumPoles2d(const GBspCurve2d* bsp, unsigned long* n, long* status);
PLANEKIT_API void ZKGBspCurveGetNumKnots2d(const GBspCurve2d* bsp, unsigned long* n, long* status);
PLANEKIT_API void ZKGBspCurveGetForm2d(const GBspCurve2d* bsp, unsigned char* form, long* status);
PLANEKIT_API void ZKGBspCurveGetScope2d(const GBspCurve2d* bsp, unsigned char* scope, long* status);
PLANEKIT_API void ZKGBspCurveGetOrder2d(const GBspCurve2d* bsp, unsigned char* order, long* status);
PLANEKIT_API void ZKGBspCurveGetDegree2d(const GBspCurve2d* bsp, unsigned char* degree, long* status);
PLANEKIT_API void ZKGBspCurveIsPeriodic2d(const GBspCurve2d* bsp, long* yes, long* status);
PLANEKIT_API void ZKGBspCurveIsRational2d(const GBspCurve2d* bsp, long* yes, long* status);
PLANEKIT_API void ZKGBspCurveGetPoles2d(const GBspCurve2d* bsp, tagGPosition2d** poles, long* status);
PLANEKIT_API void ZKGBspCurveGetKnots2d(const GBspCurve2d* bsp, double** knots, long* status);
PLANEKIT_API void ZKGBspCurveGetWeights2d(const GBspCurve2d* bsp, double** weights, long* status);
PLANEKIT_API void ZKGBspCurveGetPole2d(const GBspCurve2d* bsp, unsigned long index, tagGPosition2d* pole, long* status);
PLANEKIT_API void ZKGBspCurveSetPole2d(GBspCurve2d* bsp, unsigned long index, const tagGPosition2d* pole, long* status);

// Geometry.  The parameter range is first .. last knot; end points are at knot order - 1 and
// knot numPoles.  Evaluation and projection go through a temporary library record (ZK_LIBRARY_ERROR on a
// library failure).  Ratios run over [first knot, last knot]: parameter = first + ratio *
// (last - first); a ratio outside [0, 1 + relative tolerance] is ZK_INVALID_ARG; ratio from a parameter
// farther than the distance tolerance outside the range is 2 with 1e30.  The radius is -1.0
// where the curvature vanishes.  ZKGBspCurveGetApproxLength2d: the stored length when above
// -1, else the control-polygon length (ZK_INVALID_ARG without poles).  ZKPtAtDistanceAlongBspCurve2d: 5
// for a start outside the domain.  The range boxes are the boxes of the poles (GetBspCurveRange:
// 1 and a zero box without poles).
PLANEKIT_API void ZKGBspCurveGetParameterRange2d(const GBspCurve2d* bsp, double* start, double* end, long* status);
PLANEKIT_API void ZKGBspCurveGetEndPoints2d(const GBspCurve2d* bsp, tagGPosition2d* start, tagGPosition2d* end,
                                            long* status);
PLANEKIT_API void ZKGBspCurveIsClosed2d(const GBspCurve2d* bsp, long* closed, long* status);
PLANEKIT_API void ZKGBspCurveGetPositionFromParameter2d(const GBspCurve2d* bsp, double t, tagGPosition2d* p,
                                                        long* status);
PLANEKIT_API void ZKBspCurvePtDrvs2d(const GBspCurve2d* bsp, double t, tagGPosition2d* p, tagGVector2d* d1,
                                     tagGVector2d* d2, long* status);
PLANEKIT_API void ZKGBspCurveGetParameterFromPosition2d(const GBspCurve2d* bsp, const tagGPosition2d* p, double* t,
                                                        long* status);
PLANEKIT_API void ZKGBspCurveGetParameterFromRatio2d(const GBspCurve2d* bsp, double ratio, double* t, long* status);
PLANEKIT_API void ZKGBspCurveGetPositionFromRatio2d(const GBspCurve2d* bsp, double ratio, tagGPosition2d* p,
                                                    long* status);
PLANEKIT_API void ZKGBspCurveGetRatioFromParameter2d(const GBspCurve2d* bsp, double t, double* ratio, long* status);
PLANEKIT_API void ZKGBspCurveGetRatioFromPosition2d(const GBspCurve2d* bsp, const tagGPosition2d* p, double* ratio,
                                                    long* status);
PLANEKIT_API void ZKGBspCurve2dRadCenCrv(const GBspCurve2d* bsp, double t, double* radius, tagGPosition2d* center,
                                         long* status);
PLANEKIT_API void ZKGBspCurveGetApproxLength2d(const GBspCurve2d* bsp, double* length, long* status);
PLANEKIT_API void ZKArcLenCurve2d(const GBspCurve2d* bsp, const tagGPosition2d* start, const tagGPosition2d* end,
                                  const tagGPosition2d* mid, double* length, long* status);
PLANEKIT_API void ZKPtAtDistanceAlongBspCurve2d(const GBspCurve2d* bsp, double start, double distance, double accuracy,
                                                tagGPosition2d* p, double* t, long* status);
PLANEKIT_API void ZKBspCurveRangeBox2d(const GBspCurve2d* bsp, tagGBox2d* box, long* status);
PLANEKIT_API void ZKGBspCurveGetBspCurveRange2d(const GBspCurve2d* bsp, tagGBox2d* box, long* status);

// Edits.  Reverse writes into the output's existing arrays (ZK_INVALID_ARG when missing; the output may be
// the input) and maps the domain onto itself.  Transform allocates missing output arrays (ZK_NO_MEMORY),
// scales the length, carries the source curve (a missing output pCurve is allocated, holder
// and block, owned by the output like its arrays), recomputes scope and form; on failure what
// it allocated is freed.
PLANEKIT_API void ZKBspCurveReverse2d(const GBspCurve2d* from, GBspCurve2d* to, long* status);
PLANEKIT_API void ZKBspCurveTransform2d(const GBspCurve2d* from, const tagGTransf2d* transform, GBspCurve2d* to,
                                        long* status);

// Lines and line strings.  ToGLine2d needs order 2 with 2 poles (ZK_INVALID_ARG); ToGLineString2d order 2;
// from a line string the knots follow chord lengths normalised to [0, 1] (ZK_INVALID_ARG for a short chord
// that cannot borrow from the next one; arrays freed on failure).
PLANEKIT_API void ZKGBspCurve2dToGLine2d(const GBspCurve2d* bsp, GLine2d* line, long* status);
PLANEKIT_API void ZKGBspCurve2dToGLineString2d(const GBspCurve2d* bsp, GLineString2d* ls, long* status);
PLANEKIT_API void ZKGLine2dToGBspCurve2d(const GLine2d* line, GBspCurve2d* bsp, long* status);
PLANEKIT_API void ZKGLineString2dToGBspCurve2d(const GLineString2d* ls, GBspCurve2d* bsp, long* status);

// The GeomForm of the curve: periodic, open, closed, closed with tangent, closed with curvature
// (order 3 and up).  A degenerate scope is open; no poles leaves FORM_UNKNOWN.
PLANEKIT_API void ZKSetForm2d(const GBspCurve2d* bsp, long isPeriodic, unsigned char* form, long* status);


// =============================================================================================
// B-spline curve operations
// =============================================================================================

// Each converts the curve (ZK_INVALID_ARG for an unsound record), calls the library (ZK_LIBRARY_ERROR on its
// failure) and
// converts the result into the output, whose arrays the conversion allocates (the caller frees
// them with ZKGBspCurveFreeMem2d).  Working records are sized for any input, not only for
// piecewise Bezier curves.  Every temporary record is released on every path.
// ZKBspCurveAddKnot2d: count insertions at u, or at the parameter nearest to p (usePosition).
// ZKBspCurveIncKnotMultDeg2d: every interior knot raised to order - 1.
// ZKBspCurveIncOrder2d: the curve at newOrder (ZK_INVALID_ARG below the current order).
// ZKBspCurveRemKnotsNoChange2d: the knots whose removal keeps the shape are removed.
// ZKGBspCurve2dMultEndKnots: clamps both ends in place; a refusal leaves the curve unchanged
//   and is reported (ZK_LIBRARY_ERROR).
// ZKGBspCurveToGBezier2d: *segments a new array of *count Bezier records (ZKFree it after
//   freeing each record's arrays).  ZKGBspCurveToBezierPoles2d: the chained Bezier poles,
//   (order - 1) * pieces + 1 of them, in a new array; ZKGBspCurveFreeBezierPoles2d frees it.
// ZKGBspCurveChtPts2d: points within the chord height (library entry 10 restored after).
// ZKGBspCurveFit2d: the curve of the order through the points (ZK_INVALID_ARG for order < 2, fewer than 2
//   points or fewer than order - 1 once a repeated last point is dropped).
// ZKGBspCurveMerge2d: the count (at least 2) curves joined.  ZKGBspCurveModify2d: moved to pass
//   through p at u.  ZKGBspCurveOffset2d: the offset at distance on the side of `side` (mode 1
//   rounds corners).  ZKGBspCurveSplitInTwo2d: the parts before and after u (a part without
//   poles gets numPoles 0 and nothing else).  ZKGBspCurveSplitAct2d: the part between u1 and u2.
PLANEKIT_API void ZKBspCurveAddKnot2d(const GBspCurve2d* bsp, long usePosition, double u, tagGPosition2d p, long count,
                                      GBspCurve2d* out, long* status);
PLANEKIT_API void ZKBspCurveIncKnotMultDeg2d(const GBspCurve2d* bsp, GBspCurve2d* out, long* status);
PLANEKIT_API void ZKBspCurveIncOrder2d(const GBspCurve2d* bsp, unsigned char newOrder, GBspCurve2d* out, long* status);
PLANEKIT_API void ZKBspCurveRemKnotsNoChange2d(const GBspCurve2d* bsp, GBspCurve2d* out, long* status);
PLANEKIT_API void ZKGBspCurve2dMultEndKnots(GBspCurve2d* bsp, long* status);
// ZKBspCurveRemoveOrd1Poles2d: removes the order - 1 poles of the joint (pole 0, order - 1,
//   2 (order - 1), ...) nearest to p, an odd order raised by one first; a closed curve is first
//   reopened at another joint; end removal keeps the knots clamped.  ZK_INVALID_ARG for order 2 or a curve
//   left with fewer poles than its order.
PLANEKIT_API void ZKBspCurveRemoveOrd1Poles2d(const GBspCurve2d* bsp, tagGPosition2d p, GBspCurve2d* out, long* status);
PLANEKIT_API void ZKGBspCurveToGBezier2d(const GBspCurve2d* bsp, long* count, GBspCurve2d** segments, long* status);
PLANEKIT_API void ZKGBspCurveToBezierPoles2d(const GBspCurve2d* bsp, tagGPosition2d** poles, long* count, long* status);
PLANEKIT_API void ZKGBspCurveFreeBezierPoles2d(tagGPosition2d** poles, long* status);
PLANEKIT_API void ZKGBspCurveChtPts2d(const GBspCurve2d* bsp, double chordHeight, long* count, tagGPosition2d** points,
                                      long mode, long* status);
PLANEKIT_API void ZKGBspCurveFit2d(const tagGPosition2d* points, long count, unsigned char order, GBspCurve2d* out,
                                   long* status);
PLANEKIT_API void ZKGBspCurveMerge2d(long count, const GBspCurve2d* curves, GBspCurve2d* out, long* status);
PLANEKIT_API void ZKGBspCurveModify2d(const GBspCurve2d* bsp, double u, const tagGPosition2d* p, GBspCurve2d* out,
                                      long* status);
PLANEKIT_API void ZKGBspCurveOffset2d(const GBspCurve2d* bsp, double distance, const tagGPosition2d* side, long mode,
                                      GBspCurve2d* out, long* status);
PLANEKIT_API void ZKGBspCurveSplitInTwo2d(const GBspCurve2d* bsp, double u, long flag, GBspCurve2d* first,
                                          GBspCurve2d* second, long* status);
PLANEKIT_API void ZKGBspCurveSplitAct2d(const GBspCurve2d* bsp, double u1, double u2, long flag, GBspCurve2d* out,
                                        long* status);
// ZKGBspCurveMerge22d / ZKGBspCurveMergenn2d: two curves joined at the higher order (room
//   for the raised lower-order curve and the other).  ZKGBspCurveExtend2d: extended by distance
//   at the ends *end selects (written back).  ZKGBspCurveGPosition2dToBezierPnts2d: the Bezier
//   poles of the cubic through the points (ZK_INVALID_ARG for fewer than 3 once a repeated last point is
//   dropped).  ZKCurveDataReduction2d: a least-squares curve of the order within the chord
//   height (library entry 10 restored after); with flag the end points it reached go to first
//   and second.
PLANEKIT_API void ZKGBspCurveMerge22d(const GBspCurve2d* first, const GBspCurve2d* second, GBspCurve2d* out,
                                      long* status);
PLANEKIT_API void ZKGBspCurveMergenn2d(const GBspCurve2d* first, const GBspCurve2d* second, GBspCurve2d* out,
                                       long* status);
PLANEKIT_API void ZKGBspCurveExtend2d(const GBspCurve2d* bsp, double distance, long* end, GBspCurve2d* out, long mode,
                                      long* status);
PLANEKIT_API void ZKGBspCurveGPosition2dToBezierPnts2d(const tagGPosition2d* points, long count, tagGPosition2d** poles,
                                                       long* numPoles, long* status);
PLANEKIT_API void ZKCurveDataReduction2d(const GBspCurve2d* bsp, long order, long maxPoles,
                                         const tagGVector2d* startTangent, const tagGVector2d* endTangent, long flag,
                                         double chordHeight, long paramKind, long r1, long r2, long r3,
                                         tagGPosition2d* first, tagGPosition2d* second, GBspCurve2d* out, long* status);

// =============================================================================================
// Fit curves
// =============================================================================================

// ZKFitCurveAlloc2d: points, parameters (withPars) and knots (numKnots > 0); ZK_NO_MEMORY frees all three.
// ZKFitCurveCopy2d: into the destination's own arrays (ZK_INVALID_ARG when one the source needs is missing).
// ZKFitCurveFreeMem2d: frees the arrays, counts 0.  Validity: fitType 0 needs two distinct
// points only; the others also order >= 2, closure (4 points, ends meet), non-null tangents
// where flagged, increasing parameters, a sound knot vector of at least 2 * order knots and
// (least squares) fitTol >= 0.  Reverse writes into existing arrays (ZK_INVALID_ARG), tangents swapped and
// negated; transform allocates missing arrays (ZK_NO_MEMORY), maps points and tangents, keeps fitTol.
PLANEKIT_API void ZKFitCurveAlloc2d(unsigned long numPoints, long withPars, long numKnots, GFitCurve2d* fit,
                                    long* status);
PLANEKIT_API void ZKFitCurveCopy2d(const GFitCurve2d* from, GFitCurve2d* to, long* status);
PLANEKIT_API void ZKFitCurveFreeMem2d(GFitCurve2d* fit, long* status);
PLANEKIT_API void ZKFitCurveRangeBox2d(const GFitCurve2d* fit, tagGBox2d* box, long* status);
PLANEKIT_API void ZKFitCurveValid2d(const GFitCurve2d* fit, long* valid, long* status);
PLANEKIT_API void ZKFitCurveReverse2d(const GFitCurve2d* from, GFitCurve2d* to, long* status);
// ZKGBspCurveFitRat2d: the least-squares curve of the order within the fit tolerance through
//   the count points (the values and vectors go to the library's rational fit unchanged;
//   `rational` is a two-byte flag in a 32-bit word); worst receives the point the fit strays
//   most from.  The output's array pointers are cleared first and allocated by the conversion;
//   ZK_INVALID_ARG for fewer than 2 points, ZK_NO_MEMORY for scratch, ZK_LIBRARY_ERROR on a library failure.
PLANEKIT_API void ZKGBspCurveFitRat2d(long count, const tagGPosition2d* points, long order, long maxPoles,
                                      long paramKind, long rational, long startTangentFlag, long endTangentFlag,
                                      long closed, long r1, long r2, long r3, tagGVector2d startTangent,
                                      tagGVector2d endTangent, tagGVector2d v3, tagGVector2d v4, long r4, long r5,
                                      long r6, long r7, long r8, long r9, long r10, long r11, long r12, long r13,
                                      long r14, GBspCurve2d* out, long r15, long r16, long r17, tagGPosition2d* worst,
                                      long* status);
PLANEKIT_API void ZKFitCurveTransform2d(const GFitCurve2d* from, const tagGTransf2d* transform, GFitCurve2d* to,
                                        long* status);

// =============================================================================================
// Typed curves and typed geometry
// =============================================================================================

// Every typed record owns one ZK_CURVE2D_BLOCK_SIZE block and the arrays of the record in it.
// Shared rules: a null record or block where one is needed is ZK_INVALID_ARG; a code that names no planar
// curve (anything but 103, 104, 105, 112, 115, 116, 127, 145; 140 for geometry) is ZK_NOT_AVAILABLE and no
// output is left unwritten with status 0.
// Memory.  AllocMem: the block (ZK_NO_MEMORY), then for 127 the B-spline arrays (count poles) and for 104
//   the points; on any failure nothing is kept and pRecord is null.  AllocWithCurve/WithGeom:
//   a block with arrays of the model's sizes.  FreeMem: arrays then block (a null block is no
//   error), the block freed even when an array release failed; the geometry FreeMem keeps the
//   block then, and a null block is ZK_INVALID_ARG.  FreeAll: ZK_INVALID_ARG for null; FreeMem then the record itself.
// Copies.  Copy: into the destination's existing block (a fitted curve is ZK_INVALID_ARG).  CopyWithAlloc:
//   a fresh block first (the fitted curve included).  ZKTypedGeomToPos2d: ZK_INVALID_ARG unless a point.
//   ZKTypedGeomToTypedCurve2d: a view sharing the block (fitted curves and points ZK_INVALID_ARG).
PLANEKIT_API void ZKGTypedCurve2dAllocMem(unsigned char type, long count, long order, int rational, GTypedCurve2d* out,
                                          long* status);
PLANEKIT_API void ZKTypedCurve2dAllocWithCurve(const GTypedCurve2d* model, GTypedCurve2d* out, long* status);
PLANEKIT_API void ZKTypedGeometry2dAllocWithGeom(const GTypedGeometry2d* model, GTypedGeometry2d* out, long* status);
PLANEKIT_API void ZKGTypedCurveFreeMem2d(GTypedCurve2d* tc, long* status);
PLANEKIT_API void ZKGTypedCurveFreeAll2d(GTypedCurve2d* tc, long* status);
PLANEKIT_API void ZKGTypedGeometryFreeMem2d(GTypedGeometry2d* tg, long* status);
PLANEKIT_API void ZKGTypedGeometryFreeAll2d(GTypedGeometry2d* tg, long* status);
PLANEKIT_API void ZKTypedCurveCopy2d(const GTypedCurve2d* from, GTypedCurve2d* to, long* status);
PLANEKIT_API void ZKGTypedCurveCopyWithAlloc2d(const GTypedCurve2d* from, GTypedCurve2d* to, long* status);
PLANEKIT_API void ZKTypedGeometryCopy2d(const GTypedGeometry2d* from, GTypedGeometry2d* to, long* status);
PLANEKIT_API void ZKGTypedGeometryCopyWithAlloc2d(const GTypedGeometry2d* from, GTypedGeometry2d* to, long* status);
PLANEKIT_API void ZKTypedGeomToPos2d(const GTypedGeometry2d* tg, tagGPosition2d* out, long* status);
PLANEKIT_API void ZKTypedGeomToTypedCurve2d(const GTypedGeometry2d* tg, GTypedCurve2d* out, long* status);

// Queries.  End points: a rectangle's both are its anchor, an ellipse's both its point at 0; a
//   fitted curve has none (ZK_NOT_AVAILABLE).  Valid: 0 with status 0 for a null block or an unknown code.
//   IsClosed: lines and arcs 0, rectangles and ellipses 1, complex strings by their form byte
//   (computed first when 0), B-splines by their form byte or their ends; fitted curves ZK_NOT_AVAILABLE.
//   RangeBox: complex strings ZK_INVALID_ARG (they have their own).  ZKTCTCRangeBox2d: the union of two.
PLANEKIT_API void ZKGetGTypedCurve2dEndPts(const GTypedCurve2d* tc, tagGPosition2d* start, tagGPosition2d* end,
                                           long* status);
PLANEKIT_API void ZKGTypedCurveValid2d(const GTypedCurve2d* tc, long* valid, long* status);
PLANEKIT_API void ZKTypedCurveIsClosed2d(const GTypedCurve2d* tc, long* closed, long* status);
PLANEKIT_API void ZKTypedCurveRangeBox2d(const GTypedCurve2d* tc, tagGBox2d* box, long* status);
PLANEKIT_API void ZKTCTCRangeBox2d(const GTypedCurve2d* c1, const GTypedCurve2d* c2, tagGPosition2d* low,
                                   tagGPosition2d* high, long* status);

// Parameters.  Range: line start..end, line string and rectangle 0..length, complex string
//   0..numCurves, ellipse 0..2pi (2pi..0 clockwise), arc its angles, B-spline its domain;
//   fitted curves 5.  Parameter from position: ZK_NO_SOLUTION for fitted curves; position from parameter: 4
//   for complex strings and fitted curves.  From ratio: along the given range for lines, line
//   strings and rectangles, ratio * 2pi for ellipses, the kind's own for arcs and B-splines, 5
//   otherwise.  ParInRange: within tol of the range (clockwise ellipses read it reversed; arcs
//   by their seam rule); never fails.  Knot tolerance: distance tolerance / length (at least 1;
//   a line reaching 1e30 gives the distance tolerance itself; an unknown code too, with ZK_NOT_AVAILABLE).
PLANEKIT_API void ZKTypedCurveGetParameterRange2d(const GTypedCurve2d* tc, double* start, double* end, long* status);
PLANEKIT_API void ZKGTypedCurveGetParameterFromPosition2d(const GTypedCurve2d* tc, const tagGPosition2d* p, double* t,
                                                          long* status);
PLANEKIT_API void ZKGTypedCurveGetPositionFromParameter2d(const GTypedCurve2d* tc, double t, tagGPosition2d* p,
                                                          long* status);
PLANEKIT_API void ZKTypedCurveGetParameterFromRatio2d(const GTypedCurve2d* tc, double start, double end, double ratio,
                                                      double* t, long* status);
PLANEKIT_API void ZKTypedCurveParInRange2d(const GTypedCurve2d* tc, double t, double tol, const double range[2],
                                           long* inRange, long* status);
PLANEKIT_API void ZKTypedCurveGetKnotTolerance2d(const GTypedCurve2d* tc, double* tol, long* status);

// Measures.  Length: exact for lines, line strings, rectangles and circles, through the
//   library for ellipses and B-splines (ZK_LIBRARY_ERROR on failure), summed over complex-string members;
//   fitted curves 8.  ApproxLength: cheap estimates (control polygon, point polyline,
//   4 (a + b) for a non-circular ellipse); written 0 first.
PLANEKIT_API void ZKTypedCurveLength2d(const GTypedCurve2d* tc, double* length, long* status);
PLANEKIT_API void ZKTypedCurveApproxLength2d(const GTypedCurve2d* tc, double* length, long* status);

// Edits.  Reverse into the destination's existing block: rectangles ZK_NOT_AVAILABLE, complex strings and
//   fitted curves 5.  Transform: a missing destination block is allocated (ZK_NO_MEMORY) with the arrays
//   the result needs and released again on failure.  The geometry transform maps points too.
PLANEKIT_API void ZKTypedCurveReverse2d(const GTypedCurve2d* from, GTypedCurve2d* to, long* status);
PLANEKIT_API void ZKTypedCurveTransform2d(const GTypedCurve2d* from, const tagGTransf2d* transform, GTypedCurve2d* to,
                                          long* status);
PLANEKIT_API void ZKTypedGeometryTransform2d(const GTypedGeometry2d* from, const tagGTransf2d* transform,
                                             GTypedGeometry2d* to, long* status);

// The nearest point of a B-spline curve to the point (ZK_LIBRARY_ERROR on a library failure).
PLANEKIT_API void ZKProjectPointOnCurve2d(const tagGPosition2d* point, const GBspCurve2d* curve, tagGPosition2d* foot,
                                          long* status);

// =============================================================================================
// Complex strings and boundaries
// =============================================================================================

// Members run on from one another; member j covers the parameters [j, j + 1).  A string
// without members is ZK_INVALID_ARG wherever a member is read.
// Memory.  AllocFrmGTypedCurve2d: members shaped like the models (a nested string or a fitted
//   curve is ZK_INVALID_ARG; ZK_NO_MEMORY for memory; the partial string is freed on failure).  Boundaries
//   AllocFrmComplexStrings2d: an array of strings shaped like the models, stops at the first
//   failure (the caller frees what was made).  FromNGPosition2ds: one loop of one line string
//   through the n points and back to the first, scope and form set.  FreeMem: members, then
//   the array; nothing for a null array.
// Copies.  Copy2d allocates the destination's arrays (ZK_NO_MEMORY), the members' too; CopyNoAlloc2d
//   needs them (ZK_INVALID_ARG).  Flatten2d copies with every nested string's members inlined in order.
// ZKComplexStringAlloc2d: members by type code; counts holds one entry per line string, B-spline
//   and fitted curve in member order, orders and rationals one per B-spline, fitPars and
//   fitKnots one per fitted curve.  A nested string or an unknown code is ZK_INVALID_ARG; the partial string
//   is freed on any failure.
PLANEKIT_API void ZKComplexStringAlloc2d(unsigned long numCurves, const char types[], const long counts[],
                                         const char orders[], const long rationals[], const long fitPars[],
                                         const long fitKnots[], GComplexString2d* out, long* status);
PLANEKIT_API void ZKComplexStringAllocFrmGTypedCurve2d(unsigned long numCurves, const GTypedCurve2d* models,
                                                       GComplexString2d* out, long* status);
PLANEKIT_API void ZKBoundariesAllocFrmComplexStrings2d(unsigned long count, const GComplexString2d* models,
                                                       GComplexString2d** array, long* status);
PLANEKIT_API void ZKGBoundaries2dFromNGPosition2ds(unsigned long n, const tagGPosition2d* points, GBoundaries2d* out,
                                                   long* status);
PLANEKIT_API void ZKGComplexStringFreeMem2d(GComplexString2d* cs, long* status);
PLANEKIT_API void ZKGBoundariesFreeMem2d(GBoundaries2d* b, long* status);
PLANEKIT_API void ZKGComplexStringCopy2d(const GComplexString2d* from, GComplexString2d* to, long* status);
PLANEKIT_API void ZKGComplexStringCopyNoAlloc2d(const GComplexString2d* from, GComplexString2d* to, long* status);
PLANEKIT_API void ZKGBoundariesCopy2d(const GBoundaries2d* from, GBoundaries2d* to, long* status);
PLANEKIT_API void ZKGBoundariesCopyNoAlloc2d(const GBoundaries2d* from, GBoundaries2d* to, long* status);
PLANEKIT_API void ZKComplexStringFlatten2d(const GComplexString2d* from, GComplexString2d* to, long* status);

// Queries.  End points: start of the first member, end of the last.  Parameter range 0 ..
//   numCurves.  Parameter from position: the nearest member j and the fraction of its own
//   domain (degenerate members keep their index).  Range box: the union of the members'.
//   SetForm: open, closed, or closed with tangent when the end tangents agree (an undefined
//   tangent leaves it closed, status 0).  SetScope: PLANAR with any arc or ellipse, else the
//   scope of the members' points (ZK_INVALID_ARG for a member of another kind).  Valid: members valid and
//   joined, stored bytes matching what they would compute (the record is never changed).
PLANEKIT_API void ZKGetGComplexString2dEndPts(const GComplexString2d* cs, tagGPosition2d* start, tagGPosition2d* end,
                                              long* status);
PLANEKIT_API void ZKComplexStringGetParameterRange2d(const GComplexString2d* cs, double* start, double* end,
                                                     long* status);
PLANEKIT_API void ZKComplexStringGetParameterFromPosition2d(const GComplexString2d* cs, const tagGPosition2d* p,
                                                            double* t, long* status);
PLANEKIT_API void ZKComplexStringRangeBox2d(const GComplexString2d* cs, tagGBox2d* box, long* status);
PLANEKIT_API void ZKGComplexString2dSetForm(GComplexString2d* cs, long* status);
PLANEKIT_API void ZKGComplexString2dSetScope(GComplexString2d* cs, long* status);
PLANEKIT_API void ZKGComplexStringValid2d(const GComplexString2d* cs, long* valid, long* status);
PLANEKIT_API void ZKGBoundariesValid2d(const GBoundaries2d* b, long* valid, long* status);

// Edits.  Reverse: a new string with the members in reverse order, each reversed (a rectangle
//   member 8).  ChkPar: a copy whose members are turned to start where the previous one ends.
//   Transform: hasArrays 0 allocates the destination like the source; NoAlloc transforms into
//   the destination's members (it may be the source); both recompute scope and form.
PLANEKIT_API void ZKGComplexString2dReverse(const GComplexString2d* from, GComplexString2d* to, long* status);
PLANEKIT_API void ZKGComplexString2dChkPar(const GComplexString2d* from, GComplexString2d* to, long* status);
PLANEKIT_API void ZKComplexStringTransform2d(const GComplexString2d* from, const tagGTransf2d* transform,
                                             long hasArrays, GComplexString2d* to, long* status);
PLANEKIT_API void ZKComplexStringTransformNoAlloc2d(const GComplexString2d* from, const tagGTransf2d* transform,
                                                    GComplexString2d* to, long* status);
// ZKGComplexStringOffset2d: the members offset by *dist as one chain on the side of `side`
//   (mode non-zero rounds the corners); out receives the non-degenerate pieces, typed by what
//   they are the offset of (corners as lines, line strings, arcs; a piece that is not of its
//   member's kind as a B-spline), and origins (may be null, room 2 numCurves + 1) the member
//   index of each piece or its negative corner code.  ZK_LIBRARY_ERROR on a library failure, ZK_NO_SOLUTION when
//   nothing is left; on any failure out is freed and left empty.
PLANEKIT_API void ZKGComplexStringOffset2d(const GComplexString2d* src, const tagGPosition2d* side, const double* dist,
                                           const long* mode, GComplexString2d* out, long* origins, long* status);

// =============================================================================================
// Tangents and normals of typed curves
// =============================================================================================

// ZKTCvTanVec2d: the unit tangent at t; ZK_INVALID_ARG for t outside the range by more than the knot
// tolerance and for complex strings and fitted curves; ZK_NO_TANGENT when shorter than 10 * DBL_EPSILON
// (a line's stored direction is returned as it is).  ZKTCvNorVec2d: the tangent turned to the
// inside of the curve's turning sense (left for counter-clockwise); rectangles 8.  The Ex forms
// with extend set ask an arc's ellipse or a line's infinite carrier (rectangles ZK_NOT_AVAILABLE).
// ZKTypedCurvePtGivenTangent2d: found 1 and the point where the curve runs along direction
// nearest to `near`, found 0 when there is none; for an arc, 2 when the point lies on its
// ellipse outside the arc; rectangles ZK_NOT_AVAILABLE.
PLANEKIT_API void ZKTCvTanVec2d(const GTypedCurve2d* tc, double t, tagGVector2d* tangent, long* status);
PLANEKIT_API void ZKTCvNorVec2d(const GTypedCurve2d* tc, double t, tagGVector2d* normal, long* status);
PLANEKIT_API void ZKTCTanVecEx2d(const GTypedCurve2d* tc, double t, long extend, tagGVector2d* tangent, long* status);
PLANEKIT_API void ZKTCNorVecEx2d(const GTypedCurve2d* tc, double t, long extend, tagGVector2d* normal, long* status);
PLANEKIT_API void ZKTypedCurvePtGivenTangent2d(const GTypedCurve2d* tc, const tagGPosition2d* nearPoint,
                                               const tagGVector2d* direction, long* found, tagGPosition2d* point,
                                               long* status);

// ==== end of B-spline curves, fit curves, typed curves, complex strings and boundaries, tangents ====


// ==== projections, offsets, text and stream formats, locates, linking, area, extension ====

// ---------------------------------------------------------------------------------------------
// Point projection onto arcs and ellipses, and curve measures
// ---------------------------------------------------------------------------------------------
// ZKProjectPointOntoEllipEllipse2d: the foot of p on the whole ellipse and its parameter t, by
//   the damped Newton solver from the parameter of p (at most 25 iterations, tolerances from the
//   relative tolerance scaled by the ellipse's size); ZK_NO_SOLUTION when it does not converge.  Not
//   reentrant: the solver record and its data live in process storage for the call.
// ZKProjectPointOnEllipse2d: a circle by the radial projection, any other ellipse as above.
// ZKProjectPointOnArc2d: the foot on the arc; ZK_NO_SOLUTION when it falls outside the arc, except that a
//   foot within the distance tolerance of an end point of an elliptic arc is accepted.
// ZKProjectPointOnExtArc2d: extended not 0 projects onto the whole circle or ellipse; extended 0
//   as ZKProjectPointOnArc2d without the end-point acceptance.
// ZKMinDistPtTCv2d: the distance from p to a typed curve through its interchange record; ZK_LIBRARY_ERROR on a
//   library failure; the conversion's status passes through (ZK_INVALID_ARG for a kind it does not serve).
// ZKArcLenEllipse2d: the length of the elliptic arc from `from` to `to` through `through` (all
//   projected onto the ellipse); 0 without a library call when the three points coincide within
//   the distance tolerance; ZK_LIBRARY_ERROR on a library failure.
// ZKPhysicalAngleToParamAngle: with inverse set and ratio the minor/major ratio, the polar angle
//   of an ellipse point (from the major axis) becomes its parameter angle; inverse 0 the reverse.
//   Multiples of pi/2 come back unchanged; angles outside [0, 2pi] (negative ones included) are
//   first brought into one turn.  `first` is not read.  Never fails.
PLANEKIT_API void ZKProjectPointOntoEllipEllipse2d(const tagGPosition2d* p, const GEllipse2d* e, double* t,
                                                   tagGPosition2d* foot, long* status);
PLANEKIT_API void ZKProjectPointOnEllipse2d(const tagGPosition2d* p, const GEllipse2d* e, tagGPosition2d* foot,
                                            long* status);
PLANEKIT_API void ZKProjectPointOnArc2d(const tagGPosition2d* p, const GArc2d* arc, tagGPosition2d* foot, long* status);
PLANEKIT_API void ZKProjectPointOnExtArc2d(const tagGPosition2d* p, const GArc2d* arc, long extended,
                                           tagGPosition2d* foot, long* status);
PLANEKIT_API void ZKMinDistPtTCv2d(const GTypedCurve2d* curve, const tagGPosition2d* p, double* distance, long* status);
PLANEKIT_API void ZKArcLenEllipse2d(const GEllipse2d* e, const tagGPosition2d* from, const tagGPosition2d* to,
                                    const tagGPosition2d* through, double* length, long* status);
PLANEKIT_API void ZKPhysicalAngleToParamAngle(double first, double ratio, double angle, long inverse, double* result,
                                              long* status);

// ---------------------------------------------------------------------------------------------
// Offsets of arcs, ellipses and rectangles
// ---------------------------------------------------------------------------------------------
// The side point chooses the side.  Exact offsets keep the centre, the angles, the orientation
// and the direction of the major axis:
// ZKArcGetOffsetArc2d: radius R + distance when side lies farther than R from the centre, else
//   R - distance.  ZK_INVALID_ARG unless the ratio is exactly 1, for a radius or a new radius below the
//   distance tolerance; ZK_SHORT_VECTOR when the new major axis cannot be normalised.
// ZKEllipseOffset2d: the same for a circle; inward when the ellipse point at side's parameter lies
//   farther from the centre than side.
// ZKArcCEOffset2d, ZKEllipseCEOffset2d: a typed curve in a new ZKAlloc block (ZK_NO_MEMORY when refused),
//   the caller's to free: a circular element as type 116 or 115 through the exact offsets; an
//   ellipse offset by less than the distance tolerance as a copy of itself (115).  ZK_INVALID_ARG for an inward
//   offset past the smaller radius.  A non-circular element is offset by the spline library and
//   comes back as a B-spline (127); ZK_LIBRARY_ERROR when the library fails (nothing left in result, no library
//   record left behind).
// ZKRectangleOffset2d: result->pRecord is cleared first.  Mode 0: a rectangle (105) in a new
//   block; inward when the side point lies inside the rectangle, decided in the rectangle's own
//   frame (right for a turned rectangle too): anchor moved by d along the width and height
//   directions, both sides shortened by 2d; outward the reverse.  ZK_SHORT_VECTOR for a width vector shorter
//   than DBL_EPSILON; ZK_NO_SOLUTION when an inward offset exceeds half the shorter side or leaves no width;
//   ZK_NO_MEMORY for the block.  Another mode (passed to the library: 1 rounds the corners) offsets the
//   rectangle's interchange curve and gives a B-spline (127); ZK_LIBRARY_ERROR when the library fails.  On a
//   failure no block is left in result.
PLANEKIT_API void ZKArcGetOffsetArc2d(const GArc2d* arc, double distance, const tagGPosition2d* side, GArc2d* result,
                                      long* status);
PLANEKIT_API void ZKArcCEOffset2d(const GArc2d* arc, double distance, const tagGPosition2d* side, GTypedCurve2d* result,
                                  long* status);
PLANEKIT_API void ZKEllipseOffset2d(const GEllipse2d* e, double distance, const tagGPosition2d* side,
                                    GEllipse2d* result, long* status);
PLANEKIT_API void ZKEllipseCEOffset2d(const GEllipse2d* e, double distance, const tagGPosition2d* side,
                                      GTypedCurve2d* result, long* status);
PLANEKIT_API void ZKRectangleOffset2d(const GRectangle2d* rect, const tagGPosition2d* side, const double* distance,
                                      const long* mode, GTypedCurve2d* result, long* status);

struct IStream;

// ---------------------------------------------------------------------------------------------
// Stream format of planar records and planar value types
// ---------------------------------------------------------------------------------------------
// Raw little-endian bytes on a COM IStream, field by field with no tags or padding: doubles 8
// bytes, counts and 32-bit flags 4, bytes 1; a position or vector 16.  Value types: position,
// vector, unit vector 16; matrix 32 (m00 m01 m10 m11); box 32 (low, high); transform 59 (matrix,
// translation, scaling, hasRot, hasRef, hasShe).  A typed curve is its type byte and then the
// body of its kind; a complex string body is numCurves 4, form 1, scope 1 and the typed members;
// boundaries are numBoundaries 4 and the string bodies.  The same bytes on every build.
//
// Every function takes (stream, record, status) and writes status 0 first:
//   4 a Read or Write that failed or moved fewer bytes than asked (nothing more is transferred);
//   5 a null stream or record (ZKGBoxReadFromStream2d answers 2), an unknown type code (the
//     writer has written the type byte; the reader keeps the block in pRecord), a record whose
//     arrays do not match its counts (writer), or input that no writer produces: a B-spline whose
//     numKnots is not numPoles + order or whose order or numPoles is 0, a negative knot count of a
//     fitted curve, typed curves nested deeper than 32;
//   6 an allocation failed, also for a count above 16M entries (refused before any allocation).
// Readers: every pointer of the record is set null before it is filled and every block they
// allocate is zero-filled and stored in the record at once, so a read that fails part-way leaves
// a record that the record's FreeMem always releases; the record is the caller's either way.
// Arrays grow as their elements arrive (a few thousand first, then doubling), so a count that
// the stream does not hold costs no more than what it did hold.
PLANEKIT_API void ZKGPositionWriteToStream2d(IStream* stream, const tagGPosition2d* p, long* status);
PLANEKIT_API void ZKGPositionReadFromStream2d(IStream* stream, tagGPosition2d* p, long* status);
PLANEKIT_API void ZKGVectorWriteToStream2d(IStream* stream, const tagGVector2d* v, long* status);
PLANEKIT_API void ZKGVectorReadFromStream2d(IStream* stream, tagGVector2d* v, long* status);
PLANEKIT_API void ZKGUnitVectorWriteToStream2d(IStream* stream, const tagGUnitVector2d* u, long* status);
PLANEKIT_API void ZKGUnitVectorReadFromStream2d(IStream* stream, tagGUnitVector2d* u, long* status);
PLANEKIT_API void ZKGMatrixWriteToStream2d(IStream* stream, const tagGMatrix2d* m, long* status);
PLANEKIT_API void ZKGMatrixReadFromStream2d(IStream* stream, tagGMatrix2d* m, long* status);
PLANEKIT_API void ZKGBoxWriteToStream2d(IStream* stream, const tagGBox2d* box, long* status);
PLANEKIT_API void ZKGBoxReadFromStream2d(IStream* stream, tagGBox2d* box, long* status);
PLANEKIT_API void ZKGTransfWriteToStream2d(IStream* stream, const tagGTransf2d* t, long* status);
PLANEKIT_API void ZKGTransfReadFromStream2d(IStream* stream, tagGTransf2d* t, long* status);
PLANEKIT_API void ZKGTypedCurveWriteToStream2d(IStream* stream, const GTypedCurve2d* tc, long* status);
PLANEKIT_API void ZKGTypedCurveReadFromStream2d(IStream* stream, GTypedCurve2d* tc, long* status);
PLANEKIT_API void ZKGComplexStringWriteToStream2d(IStream* stream, const GComplexString2d* cs, long* status);
PLANEKIT_API void ZKGComplexStringReadFromStream2d(IStream* stream, GComplexString2d* cs, long* status);
PLANEKIT_API void ZKGBoundariesWriteToStream2d(IStream* stream, const GBoundaries2d* b, long* status);
PLANEKIT_API void ZKGBoundariesReadFromStream2d(IStream* stream, GBoundaries2d* b, long* status);

// ---------------------------------------------------------------------------------------------
// Keyed text format of planar records
// ---------------------------------------------------------------------------------------------
// A section per record: "GLine2d{" ... "}GLine2d", one item per line, keys named after the
// fields; doubles as "%20.15le" in the C locale (two lines for a position or vector); counts
// "%u"/"%lu", bytes "%hu", 32-bit flags "%d"; points of a list separated by empty lines, as are
// the members of a complex string or boundary set; nested records as whole sections.
//
// Writers (file, record, withInterchange, status): withInterchange not 0 adds the spline
// library's text of the record's interchange curve between "ZDLbsp_curve{" and "}ZDLbsp_curve"
// just before the closing line (complex strings and boundaries pass it to their members, a fitted
// curve never writes one, the ellipse inside an arc never).  0 success; 1 the library's print or
// the release of the temporary curve failed, a write of the runtime failed, or a typed wrapper
// holds an unknown code; the converter's status; 5 a null file or record or arrays that do not
// match their counts.  What was written stays written; after a failure the closing lines miss.
//
// Readers (file, record, status) read exactly one section, skipping every token before its
// opening line and every token that is not the next awaited key (interchange text, unknown keys
// and their values), and leave the file after the closing token.  0 after the closing token;
// 1 the input ended first, a value is not a number of its kind (the whole token must parse; a
// token longer than 251 characters never matches), a B-spline's numKnots is not numPoles + order
// (or its order or numPoles is 0), a negative knot count of a fitted curve, an unknown type code,
// or typed curves nested deeper than 32; 5 a null file or record; 6 an allocation failed, also
// for a count above 16M entries (refused before any allocation).  The record's array pointers are
// nulled and its counts zeroed first; a failed read releases everything it allocated and leaves
// them null; arrays grow as their numbers arrive, so a count the text does not hold costs no more
// than what it held.  Directions of lines are normalised on reading.  Arrays of a successful read come
// from ZKAlloc and are the record's.
PLANEKIT_API void ZKPrint_GPoint2d(FILE* f, const GPoint2d* p, long withInterchange, long* status);
PLANEKIT_API void ZKPrint_GLine2d(FILE* f, const GLine2d* l, long withInterchange, long* status);
PLANEKIT_API void ZKPrint_GLineString2d(FILE* f, const GLineString2d* ls, long withInterchange, long* status);
PLANEKIT_API void ZKPrint_GRectangle2d(FILE* f, const GRectangle2d* r, long withInterchange, long* status);
PLANEKIT_API void ZKPrint_GEllipse2d(FILE* f, const GEllipse2d* e, long withInterchange, long* status);
PLANEKIT_API void ZKPrint_GArc2d(FILE* f, const GArc2d* a, long withInterchange, long* status);
PLANEKIT_API void ZKPrint_GBspCurve2d(FILE* f, const GBspCurve2d* b, long withInterchange, long* status);
PLANEKIT_API void ZKPrint_GFitCurve2d(FILE* f, const GFitCurve2d* fit, long withInterchange, long* status);
PLANEKIT_API void ZKPrint_GComplexString2d(FILE* f, const GComplexString2d* cs, long withInterchange, long* status);
PLANEKIT_API void ZKPrint_GBoundaries2d(FILE* f, const GBoundaries2d* b, long withInterchange, long* status);
PLANEKIT_API void ZKPrint_GTypedCurve2d(FILE* f, const GTypedCurve2d* tc, long withInterchange, long* status);
PLANEKIT_API void ZKPrint_GTypedGeometry2d(FILE* f, const GTypedGeometry2d* tg, long withInterchange, long* status);
PLANEKIT_API void ZKRead_GPoint2d(FILE* f, GPoint2d* p, long* status);
PLANEKIT_API void ZKRead_GLine2d(FILE* f, GLine2d* l, long* status);
PLANEKIT_API void ZKRead_GLineString2d(FILE* f, GLineString2d* ls, long* status);
PLANEKIT_API void ZKRead_GRectangle2d(FILE* f, GRectangle2d* r, long* status);
PLANEKIT_API void ZKRead_GEllipse2d(FILE* f, GEllipse2d* e, long* status);
PLANEKIT_API void ZKRead_GArc2d(FILE* f, GArc2d* a, long* status);
PLANEKIT_API void ZKRead_GBspCurve2d(FILE* f, GBspCurve2d* b, long* status);
PLANEKIT_API void ZKRead_GFitCurve2d(FILE* f, GFitCurve2d* fit, long* status);
PLANEKIT_API void ZKRead_GComplexString2d(FILE* f, GComplexString2d* cs, long* status);
PLANEKIT_API void ZKRead_GBoundaries2d(FILE* f, GBoundaries2d* b, long* status);
PLANEKIT_API void ZKRead_GTypedCurve2d(FILE* f, GTypedCurve2d* tc, long* status);
PLANEKIT_API void ZKRead_GTypedGeometry2d(FILE* f, GTypedGeometry2d* tg, long* status);

// ---------------------------------------------------------------------------------------------
// Plain text reader and debug dumps of planar records
// ---------------------------------------------------------------------------------------------
// Plain reader: bare numbers separated by white space in the fields' order, no keys (there is no
// plain writer).  Arc angles are radians in ZKReadArc2d and ZKReadArcOpt2d and degrees in
// ZKReadGTypedCurve2d.  fromInterchange not 0 reads instead the spline library's text of an
// interchange curve (BSReadCurve) and converts it; ZKReadGBspCurve2d always does.  For a complex
// string each member is preceded by its own fromInterchange flag.  Typed readers read the type
// first (a byte) and then the kind; ZKReadTypedGeometry2d also takes 140, a position.
// Status 0 first; 1 the input ended, a number does not convert whole (in the C locale), a count
// is negative, or the library's read, conversion or release failed (a failed release is 4 in the
// ellipse and arc readers); ZK_INVALID_ARG a null file or record, a fitted curve asked for from the interchange
// text, or a type code the reader does not know (nothing more is read and the block is released);
// 6 an allocation failed, also for a count above 16M entries; the converters' statuses.  Array
// pointers are nulled first; a failed read releases what it allocated and leaves them null (arrays
// grow as their numbers arrive, never sized by a count alone).  A boundary count of 0 leaves
// pBoundaries null.
PLANEKIT_API void ZKReadLine2d(FILE* f, long fromInterchange, GLine2d* l, long* status);
PLANEKIT_API void ZKReadLineString2d(FILE* f, long fromInterchange, GLineString2d* ls, long* status);
PLANEKIT_API void ZKReadRectangle2d(FILE* f, long fromInterchange, GRectangle2d* r, long* status);
PLANEKIT_API void ZKReadEllipse2d(FILE* f, long fromInterchange, GEllipse2d* e, long* status);
PLANEKIT_API void ZKReadArcOpt2d(FILE* f, long fromInterchange, GArc2d* a, long* status);
PLANEKIT_API void ZKReadArc2d(FILE* f, GArc2d* a, long* status);
PLANEKIT_API void ZKReadGBspCurve2d(FILE* f, GBspCurve2d* b, long* status);
PLANEKIT_API void ZKReadFitCurve2d(FILE* f, GFitCurve2d* fit, long* status);
PLANEKIT_API void ZKReadComplexString2d(FILE* f, GComplexString2d* cs, long* status);
PLANEKIT_API void ZKReadBoundary2d(FILE* f, GBoundaries2d* b, long* status);
PLANEKIT_API void ZKReadTypedCurveOpt2d(FILE* f, long fromInterchange, GTypedCurve2d* tc, long* status);
PLANEKIT_API void ZKReadTypedGeometry2d(FILE* f, long fromInterchange, GTypedGeometry2d* tg, long* status);
PLANEKIT_API void ZKReadGTypedCurve2d(FILE* f, GTypedCurve2d* tc, long* status);

// Debug dumps (file, record, status): labelled lines for a reader of the log, no reader exists.
// Doubles as "%15.15lf" (a fitted curve's as "%lf") in the C locale; arc angles in radians and in
// degrees; a B-spline's form and scope by name.  After a line, line string, rectangle or B-spline
// (before its own lines) the interchange curve follows under "*** ZDLbsp_curve FORMAT ***";
// after an ellipse or arc without header, its failures printed as messages.  Members of complex
// strings are numbered from 0, strings of boundaries from 1; a list stops at the first member
// whose dump fails.  Status 0 first; 1 a print or release failure where the dump has a header (or
// a failed write of the runtime); the converter's status; 5 a null file or record, arrays that do
// not match their counts, an unknown code in ZKPrintTypedGeometry2d.  At most numKnots knots are
// printed.
PLANEKIT_API void ZKPrintLine2d(FILE* f, const GLine2d* l, long* status);
PLANEKIT_API void ZKPrintLineString2d(FILE* f, const GLineString2d* ls, long* status);
PLANEKIT_API void ZKPrintRectangle2d(FILE* f, const GRectangle2d* r, long* status);
PLANEKIT_API void ZKPrintEllipse2d(FILE* f, const GEllipse2d* e, long* status);
PLANEKIT_API void ZKPrintArc2d(FILE* f, const GArc2d* a, long* status);
PLANEKIT_API void ZKPrintGBspCurve2d(FILE* f, const GBspCurve2d* b, long* status);
PLANEKIT_API void ZKPrintFitCurve2d(FILE* f, const GFitCurve2d* fit, long* status);
PLANEKIT_API void ZKPrintComplexString2d(FILE* f, const GComplexString2d* cs, long* status);
PLANEKIT_API void ZKPrintBoundary2d(FILE* f, const GBoundaries2d* b, long* status);
PLANEKIT_API void ZKPrintTypedCurve2d(FILE* f, const GTypedCurve2d* tc, long* status);
PLANEKIT_API void ZKPrintTypedGeometry2d(FILE* f, const GTypedGeometry2d* tg, long* status);

// ---------------------------------------------------------------------------------------------
// Typed-curve locates, linking and enclosed area
// ---------------------------------------------------------------------------------------------
// ZKTypedCurveBoreLocate2d: result 2 when the point lies on the curve (nearer than the distance
//   tolerance, whatever the radius), 1 within the radius (inclusive), else 0.
// ZKGTypedCurveBorelineLocate2d: the relation of the disc of the radius about the point to the
//   area a closed curve encloses (BS_RELATION_OUTSIDE 0, INSIDE 1, OVERLAP 2, the library's
//   codes).  ZK_INVALID_ARG for a line, arc or fitted curve, and for a curve whose interchange form is open.
// ZKTypedCurveFenceLocate2d: the relation of `located` to the area `region` encloses (closed by
//   the chord between its ends; its closure is not tested).
// ZKGTypedCurveInFence2d: the relation of the curve to the polygon of the fence's points.
// All: ZK_LIBRARY_ERROR on a library failure (a radius at most the distance tolerance is one), ZK_INVALID_ARG for null
//   arguments, the statuses of the distance and the conversions; ZK_NO_MEMORY for a fence of more than 100
//   points whose scratch cannot be had.
// ZKGTypedCurvesLink2d: the curves (any order and direction) in chains whose neighbours meet end
//   to start within the distance tolerance.  numChains; chainSizes[j]; indexes and reversed (1 for
//   a curve that runs backwards in its chain) packed chain after chain, so every output array
//   needs room for count entries and is never written past it; closed[j] 1 when the chain's
//   first and last curves close it.  ZK_NO_SOLUTION when the library does not chain them, ZK_NO_MEMORY for scratch
//   beyond 50 curves, 5 null arguments or a negative count; numChains 0 on failure.
// ZKTypedCurvesCenterArea2d: the centroid and area of the closed chain the curves form, each
//   running on from the previous one (either orientation).  One rectangle or ellipse exactly;
//   otherwise lines, line strings and the other kinds stroked within chordTol (the library's
//   chord height is restored on every path; not thread-safe).  ZK_NOT_AVAILABLE for a complex string among the
//   curves; ZK_LIBRARY_ERROR on a library failure.  No curves, or a chain that encloses no area, is no failure:
//   the area is 0 and the centroid is not finite (0/0), so a caller tests the centroid with
//   isfinite before using it.
PLANEKIT_API void ZKTypedCurveBoreLocate2d(const tagGPosition2d* point, double radius, const GTypedCurve2d* curve,
                                           long* result, long* status);
PLANEKIT_API void ZKGTypedCurveBorelineLocate2d(const tagGPosition2d* point, double radius, const GTypedCurve2d* curve,
                                                long* result, long* status);
PLANEKIT_API void ZKTypedCurveFenceLocate2d(const GTypedCurve2d* region, const GTypedCurve2d* located, long* result,
                                            long* status);
PLANEKIT_API void ZKGTypedCurveInFence2d(const GTypedCurve2d* curve, const GLineString2d* fence, long* result,
                                         long* status);
PLANEKIT_API void ZKGTypedCurvesLink2d(long count, const GTypedCurve2d curves[], long* numChains, long chainSizes[],
                                       long indexes[], long reversed[], long closed[], long* status);
PLANEKIT_API void ZKTypedCurvesCenterArea2d(long count, const GTypedCurve2d curves[], double chordTol,
                                            tagGPosition2d* centroid, double* area, long* status);

// ---------------------------------------------------------------------------------------------
// Typed-curve extension, offsets and arc-length midpoint
// ---------------------------------------------------------------------------------------------
// Results own new record blocks (ZKAlloc), freed with ZKGTypedCurveFreeMem2d; on a failure no
// block is left in out.
// ZKTypedCurveExtendByInfOrDist2d: out->pRecord and reached cleared first.  A closed curve comes
//   back as a copy (reached 0).  A line grows by dist at both ends, or becomes infinite (start
//   -1e30, end 1e30) for dist <= 0; an arc becomes its whole ellipse (115).  Other kinds are
//   extended at both ends by the library, result of the input's type; reached = the smaller
//   length added.  10 when an end could not reach the distance: out and reached still valid.
//   ZK_LIBRARY_ERROR on a library failure; ZK_NOT_AVAILABLE for an open complex string (no way back to its type);
//   ZK_INVALID_ARG for a fitted curve or null arguments.
// ZKTypedCurveExtendToPoint2d: the start (atStart not 0) or the end carried on to the point.  5
//   for a closed curve; lines and arcs through their own ExtendToPoint, the others through the
//   library (ZK_LIBRARY_ERROR on its failure).
// ZKTypedCurveArcLengthMidPtPar2d: mid, the point halfway along the length, and t its parameter
//   (for a complex string: j + the share of member j, t = j at a joint).  A complex string of one
//   member is taken as that member.  ZK_NOT_AVAILABLE for kinds without a length (fitted curves, nested complex
//   strings, empty strings); ZK_NO_MEMORY scratch for the member lengths; ZK_LIBRARY_ERROR on a library failure.  A
//   circular arc's middle angle is brought into [0, 2pi] from either side.
PLANEKIT_API void ZKTypedCurveExtendByInfOrDist2d(const GTypedCurve2d* curve, double dist, GTypedCurve2d* out,
                                                  double* reached, long* status);
PLANEKIT_API void ZKTypedCurveExtendToPoint2d(const GTypedCurve2d* curve, long atStart, const tagGPosition2d* point,
                                              GTypedCurve2d* out, long* status);
// ZKTypedCurveOffset2d: the offset at *dist on the side of the side point; *mode goes to the
//   kind's offset (1 keeps a line string's rounded offset as a B-spline, 127; another mode gives
//   a line string back).  Lines, ellipses, arcs and rectangles by their own offsets; line strings
//   and B-splines through the B-spline offset.  A complex string of one member is offset as that
//   member (origins[0] = 0 when origins is given); one of several members as one chain into a new
//   complex string (112) whose pieces' origins fill origins (room 2 numCurves + 1).  ZK_INVALID_ARG for a
//   fitted curve, an empty string or null arguments; the statuses of the kinds' offsets.  A
//   spline offset is within the library's fit tolerance of the distance at every point, or the
//   call answers ZK_LIBRARY_ERROR (the library could not hold it in its bounded work).
PLANEKIT_API void ZKTypedCurveOffset2d(const GTypedCurve2d* curve, const tagGPosition2d* side, const double* dist,
                                       const long* mode, GTypedCurve2d* out, long* origins, long* status);
PLANEKIT_API void ZKTypedCurveArcLengthMidPtPar2d(const GTypedCurve2d* curve, tagGPosition2d* mid, double* t,
                                                  long* status);

// ==== end of projections, offsets, text and stream formats, locates, linking, area, extension ====


// =============================================================================================
// Intersections, self-intersections, minimum and maximum distance
// =============================================================================================
// Shared rules.  Counts are written 0 and result pointers null on entry (before any check), so
// a caller may free every non-null array afterwards.  Allocated results come from ZKAlloc and
// are the caller's (free each with ZKFree); when nothing is found nothing is allocated, except
// where a function says so.  Allocated layout: numInt isolated points first, then the two ends
// of each of numOverlaps overlaps (numInt + 2 numOverlaps entries in points, params1 and
// params2, the parameter of each entry on the first and on the second curve).  Points lie on
// both curves within the distance tolerance; a point at an overlap end is given only as that
// end.  Parameters: a line's t, a typed curve's parameter of the point's foot, a B-spline's own.
// Statuses: 1 a spline-library step failed, also when the general intersector reached its bound
// on work (curves that stay within the tolerance of each other over many pieces without
// coinciding): then counts stay 0 and nothing is handed over, never part of the answer; 4 more
// points or overlaps than fixed buffers hold, or no minimum found; 5 a null argument or a pair
// of types a function does not take; 6 ZKAlloc failed (arrays already handed over stay with the
// caller); the statuses of the conversions and projections called pass through.  Temporary
// library curves and arrays are released on every path.
//
// ZKIntersectLnLn2d: bounded lines: 0, 1 or 2 points; overlap 1 when the two are the ends of a
//   common stretch.  A line shorter than the pair's tolerance (the distance tolerance over
//   max(1, span a + span b / 2)) is its root point.
// ZKIntersectInfLnLn2d: the same with the parameter of each point on both lines; infinite
//   non-zero takes both lines unbounded: lines that are not parallel always give their crossing
//   point, parallel ones within the distance tolerance one point and overlap 1.
// ZKIntersectLnAr2d: the crossing of a segment and an arc nearest to nearPoint; numInt is the
//   number found (0, 1 or 2).
// ZKIntersectInfLnAr2d: a line (103) and an arc (116) or ellipse (115), either order: up to 2
//   points in the caller's buffers; infinite non-zero takes the line unbounded and an arc as its
//   ellipse.  ZK_INVALID_ARG for any other pair; ZK_NO_SOLUTION for an overlap or more than 2 points.
// ZKIntersectArAr2d: the crossing or overlap end of two arcs nearest to nearPoint (numInt 0 or
//   1); ZK_NO_SOLUTION when the general solver gives more than 2 points or overlaps.
// ZKIntersectInfArEl2d: arcs or ellipses (ZK_INVALID_ARG otherwise), allocated results; infinite non-zero
//   takes arcs as their ellipses.  Overlap ends run in the first curve's direction; an overlap
//   start parameter within the relative tolerance of 2pi reads 0 and an end near 0 reads 2pi.
// ZKIntersectCvCv2d: two B-spline curves, allocated results with the library's parameters.
PLANEKIT_API void ZKIntersectLnLn2d(const GLine2d* a, const GLine2d* b, int* numInt, tagGPosition2d points[2],
                                    int* overlap, long* status);
PLANEKIT_API void ZKIntersectInfLnLn2d(const GLine2d* a, const GLine2d* b, int infinite, int* numInt,
                                       tagGPosition2d points[2], double params1[2], double params2[2], int* overlap,
                                       long* status);
PLANEKIT_API void ZKIntersectLnAr2d(const GLine2d* line, const GArc2d* arc, const tagGPosition2d* nearPoint,
                                    int* numInt, tagGPosition2d* point, long* status);
PLANEKIT_API void ZKIntersectInfLnAr2d(const GTypedCurve2d* a, const GTypedCurve2d* b, int infinite, int* numInt,
                                       tagGPosition2d points[2], double params1[2], double params2[2], long* status);
PLANEKIT_API void ZKIntersectArAr2d(const GArc2d* a, const GArc2d* b, const tagGPosition2d* nearPoint, int* numInt,
                                    tagGPosition2d* point, long* status);
PLANEKIT_API void ZKIntersectInfArEl2d(const GTypedCurve2d* a, const GTypedCurve2d* b, int infinite, int* numInt,
                                       tagGPosition2d** points, double** params1, double** params2, int* numOverlaps,
                                       long* status);
PLANEKIT_API void ZKIntersectCvCv2d(const GBspCurve2d* a, const GBspCurve2d* b, int* numInt, tagGPosition2d** points,
                                    double** params1, double** params2, int* numOverlaps, long* status);

// ZKIntersectTCTC2d: any two typed curves, allocated results.  Lines by the exact solution (the
//   points array, room for two, is handed over even when nothing is found; two collinear
//   segments sharing a stretch give numInt 0 and one overlap), a line against a circle or
//   circular arc by the circle solver (a segment ending on the circle without crossing it gives
//   that end point), two circular conics by the circle solver, every other pair by the general
//   intersector.
// ZKIntersectInfTCTC2d: the same with infinite non-zero taking lines unbounded, arcs as their
//   ellipses and other open curves lengthened at both ends past the pair's box.  Lines, and a
//   line against an arc or ellipse, always hand over points (room 2), params1 and params2 (room
//   2) even when nothing is found.  Two lines that coincide give numInt 0 and one overlap whose
//   two entries are the ends of the common stretch (unbounded lines: the outermost ends of both
//   segments).  Points on a line string's extension get parameters below 0 (before its first
//   vertex) or above its length (after its last).
// ZKTypedCurveSelfIntersect2d: the points where a curve crosses or touches itself, as two
//   parameters each (params1 < params2), and the overlaps as four parameter arrays (the first
//   stretch from overlapA to overlapB, the second from overlapC to overlapD).  Parameters: a
//   B-spline curve's own, a line string's in units of length along it, a complex string's in
//   members (j + share); other kinds the parameters of their interchange curve.
PLANEKIT_API void ZKIntersectTCTC2d(const GTypedCurve2d* a, const GTypedCurve2d* b, int* numInt,
                                    tagGPosition2d** points, double** params1, double** params2, int* numOverlaps,
                                    long* status);
PLANEKIT_API void ZKIntersectInfTCTC2d(const GTypedCurve2d* a, const GTypedCurve2d* b, int infinite, int* numInt,
                                       tagGPosition2d** points, double** params1, double** params2, int* numOverlaps,
                                       long* status);
PLANEKIT_API void ZKTypedCurveSelfIntersect2d(const GTypedCurve2d* c, int* numPoints, double** params1,
                                              double** params2, int* numOverlaps, double** overlapA, double** overlapB,
                                              double** overlapC, double** overlapD, long* status);

// Minimum distance.  Result lines: rootPoint the nearest point of the first element (the point
//   variants: the given point), direction the unit vector towards the other element ((1, 0) when
//   they meet), start 0, end the distance.  An ellipse is the whole ellipse, an arc only its arc,
//   a line its segment.  ZK_NO_SOLUTION when no nearest pair was found.  A corner of either element (a line
//   string's vertex, a knot of full multiplicity, the joint of complex-string members) is a
//   candidate like any end.  ZK_LIBRARY_ERROR when the library's search reached its work bound: never a
//   partial answer.
// ZKMinDistLnILn{Ar,El,Pt}2d: a line, unbounded with infinite non-zero, against an arc, an
//   ellipse or a point; the result runs from the line towards the other element.
// ZKMinDistInf...2d: the nearest pair pa (on a), pb (on b), their parameters and the distance
//   (0 when the elements meet: the chosen crossing twice); infinite non-zero takes lines
//   unbounded, arcs as their ellipses and other curves lengthened.  ZKMinDistInfTCTC2d takes
//   any two typed curves; among several crossings it prefers one within both curves' ranges.
//   ZKMinDistInfArPt2d: the foot of a point on an arc (its ellipse with infinite non-zero),
//   else the nearer end point.
PLANEKIT_API void ZKMinDistLnArAr2d(const GArc2d* a, const GArc2d* b, GLine2d* result, long* status);
PLANEKIT_API void ZKMinDistLnArCv2d(const GArc2d* a, const GBspCurve2d* b, GLine2d* result, long* status);
PLANEKIT_API void ZKMinDistLnArEl2d(const GArc2d* a, const GEllipse2d* b, GLine2d* result, long* status);
PLANEKIT_API void ZKMinDistLnArPt2d(const GArc2d* a, const tagGPosition2d* b, GLine2d* result, long* status);
PLANEKIT_API void ZKMinDistLnCvCv2d(const GBspCurve2d* a, const GBspCurve2d* b, GLine2d* result, long* status);
PLANEKIT_API void ZKMinDistLnElCv2d(const GEllipse2d* a, const GBspCurve2d* b, GLine2d* result, long* status);
PLANEKIT_API void ZKMinDistLnElEl2d(const GEllipse2d* a, const GEllipse2d* b, GLine2d* result, long* status);
PLANEKIT_API void ZKMinDistLnElPt2d(const GEllipse2d* a, const tagGPosition2d* b, GLine2d* result, long* status);
PLANEKIT_API void ZKMinDistLnLnAr2d(const GLine2d* a, const GArc2d* b, GLine2d* result, long* status);
PLANEKIT_API void ZKMinDistLnLnCv2d(const GLine2d* a, const GBspCurve2d* b, GLine2d* result, long* status);
PLANEKIT_API void ZKMinDistLnLnEl2d(const GLine2d* a, const GEllipse2d* b, GLine2d* result, long* status);
PLANEKIT_API void ZKMinDistLnLnLn2d(const GLine2d* a, const GLine2d* b, GLine2d* result, long* status);
PLANEKIT_API void ZKMinDistLnLnPt2d(const GLine2d* a, const tagGPosition2d* b, GLine2d* result, long* status);
PLANEKIT_API void ZKMinDistLnPtTCv2d(const GTypedCurve2d* a, const tagGPosition2d* b, GLine2d* result, long* status);
PLANEKIT_API void ZKMinDistLnILnAr2d(const GLine2d* line, const GArc2d* arc, int infinite, GLine2d* result,
                                     long* status);
PLANEKIT_API void ZKMinDistLnILnEl2d(const GLine2d* line, const GEllipse2d* ellipse, int infinite, GLine2d* result,
                                     long* status);
PLANEKIT_API void ZKMinDistLnILnPt2d(const GLine2d* line, const tagGPosition2d* point, int infinite, GLine2d* result,
                                     long* status);
PLANEKIT_API void ZKMinDistInfLnLn2d(const GLine2d* a, const GLine2d* b, int infinite, tagGPosition2d* pa,
                                     tagGPosition2d* pb, double* ta, double* tb, double* dist, long* status);
PLANEKIT_API void ZKMinDistInfArAr2d(const GArc2d* a, const GArc2d* b, int infinite, tagGPosition2d* pa,
                                     tagGPosition2d* pb, double* ta, double* tb, double* dist, long* status);
PLANEKIT_API void ZKMinDistInfArCv2d(const GArc2d* a, const GBspCurve2d* b, int infinite, tagGPosition2d* pa,
                                     tagGPosition2d* pb, double* ta, double* tb, double* dist, long* status);
PLANEKIT_API void ZKMinDistInfLnCv2d(const GLine2d* a, const GBspCurve2d* b, int infinite, tagGPosition2d* pa,
                                     tagGPosition2d* pb, double* ta, double* tb, double* dist, long* status);
PLANEKIT_API void ZKMinDistInfTCTC2d(const GTypedCurve2d* a, const GTypedCurve2d* b, int infinite, tagGPosition2d* pa,
                                     tagGPosition2d* pb, double* ta, double* tb, double* dist, long* status);
PLANEKIT_API void ZKMinDistInfArPt2d(const GArc2d* arc, const tagGPosition2d* point, int infinite, double* t,
                                     tagGPosition2d* foot, double* dist, long* status);

// ZKMinMaxDist2TypedCurvesWithParTangents: for two arcs, ellipses or B-spline curves (ZK_INVALID_ARG
//   otherwise), a pair of least and a pair of greatest distance at which the connecting segment
//   is normal to both curves.  Arcs are searched as their ellipses; inRange[k] = 1 when the
//   point on curve k lies on the arc itself.  foundMin 0 (distMin 0) when the curves meet;
//   foundMax 0 when no pair of greatest distance was confirmed.  Two circles are answered
//   exactly (apart, crossing, nested or concentric); other conics by the library's minimum and
//   a maximum refined and checked as one; B-spline curves by sampling and local searches.  6
//   when a sampling buffer could not be had.
PLANEKIT_API void ZKMinMaxDist2TypedCurvesWithParTangents(const GTypedCurve2d* a, const GTypedCurve2d* b, int* foundMin,
                                                          double* tMinA, double* tMinB, tagGPosition2d* pMinA,
                                                          tagGPosition2d* pMinB, int inRangeMin[2], double* distMin,
                                                          int* foundMax, double* tMaxA, double* tMaxB,
                                                          tagGPosition2d* pMaxA, tagGPosition2d* pMaxB,
                                                          int inRangeMax[2], double* distMax, long* status);

// ==== end of intersections, self-intersections, minimum and maximum distance ====

// =============================================================================================
// Fillets of lines, arcs and ellipses
// =============================================================================================
// The fillet is the arc of the radius touching both elements, its centre on the side of each
// element where the side point lies; among several candidates the one whose centre is nearer
// the side point.  extension 0 keeps lines and arcs bounded (a fillet only where the offset
// elements meet within their bounds); any other value lets them run on (lines unbounded, arcs
// as their whole circle or ellipse).  The fillet record is written whole on success only:
// ZKFilletLnLn2d runs from the tangent point on the first line to the one on the second;
// the others are the shorter arc between the tangent points, counter-clockwise.  Circular
// elements are solved in closed form, elliptic ones by the spline library's curve fillet from
// the side point's feet.  Statuses: 4 no fillet (the offsets do not meet or overlap; in
// ZKFilletLnLn2d also a side point on the first line's root point); ZK_INVALID_ARG a null argument, a
// radius not above the distance tolerance (a crossing point is no fillet), or the statuses of
// the arc constructors and offsets (an inward offset past an arc's radius); ZK_SHORT_VECTOR a direction,
// side vector or tangent-point midpoint offset too short; 1 the spline library found no fillet
// or failed; 6 and the statuses of the intersections pass through.  Temporaries are released
// on every path.
// ZKFilletLineLineThrPt2d: the circle through point touching both (unbounded) lines in the
//   angle holding the point, the larger of the two; its centre, radius, the parameters and
//   feet of the centre on both lines.  ZK_INVALID_ARG for lines that do not cross; 4 no real solution.
// ZKNumFilletLnLn2d: the centres of the fillets of the radius of two bounded lines, 0 to 4 into
//   the caller's array of 4, in the order (left, left), (left, right), (right, right), (right,
//   left) of the sides of the first and second line.  A pair of offsets sharing a stretch gives
//   no centre; the others are still listed.
PLANEKIT_API void ZKFilletLnLn2d(const GLine2d* first, const GLine2d* second, double radius, const tagGPosition2d* side,
                                 int extension, GArc2d* fillet, long* status);
PLANEKIT_API void ZKFilletLnAr2d(const GLine2d* line, const GArc2d* arc, double radius, const tagGPosition2d* side,
                                 int extension, GArc2d* fillet, long* status);
PLANEKIT_API void ZKFilletArAr2d(const GArc2d* first, const GArc2d* second, double radius, const tagGPosition2d* side,
                                 int extension, GArc2d* fillet, long* status);
PLANEKIT_API void ZKFilletElEl2d(const GEllipse2d* first, const GEllipse2d* second, double radius,
                                 const tagGPosition2d* side, GArc2d* fillet, long* status);
PLANEKIT_API void ZKFilletLineLineThrPt2d(const GLine2d* first, const GLine2d* second, tagGPosition2d point,
                                          tagGPosition2d* centre, double* radius, double* param1, double* param2,
                                          tagGPosition2d* tangent1, tagGPosition2d* tangent2, long* status);
PLANEKIT_API void ZKNumFilletLnLn2d(const GLine2d* first, const GLine2d* second, double radius, long* count,
                                    tagGPosition2d* centres, long* status);

// ==== end of fillets of lines, arcs and ellipses ====

// =============================================================================================
// Fillets of typed curves
// =============================================================================================
// Side point, extension flag and result as for the fillets of lines, arcs and ellipses.
// ZKFilletCvCv2d: two B-spline curves, through the spline library's curve fillet from the
//   side point's nearest points.
// ZKFilletTCTC2d: by the pair of kinds: lines, arcs and ellipses to their own fillets (a line
//   and an ellipse, or an arc and an ellipse, against the whole ellipse; with extension 0 the
//   fillet must touch the bounded line or arc, else ZK_NO_SOLUTION); two B-spline curves to ZKFilletCvCv2d;
//   every other pair through the library from the side point's feet.  ZK_INVALID_ARG for a complex string.
// ZKNumFilletTCTC2d: the candidate centres of fillets of the radius: for two lines those of
//   ZKNumFilletLnLn2d (array of 4), otherwise the isolated crossings of the offsets of both
//   curves to either side (ends of overlapping offsets are no centres), in the order (left,
//   left), (left, right), (right, left), (right, right).  *centres is a new ZKAlloc array (the
//   caller frees it with ZKFree; null after a failure); an offset that cannot be made is left
//   out.  ZK_NO_MEMORY when the array could not be had.
PLANEKIT_API void ZKFilletCvCv2d(const GBspCurve2d* first, const GBspCurve2d* second, double radius,
                                 const tagGPosition2d* side, GArc2d* fillet, long* status);
PLANEKIT_API void ZKFilletTCTC2d(const GTypedCurve2d* first, const GTypedCurve2d* second, double radius,
                                 const tagGPosition2d* side, int extension, GArc2d* fillet, long* status);
// ZKFilletTCTCThrPt2d: the fillet of two typed curves that passes through point: two lines by
//   ZKFilletLineLineThrPt2d, other pairs by the damped Newton solver on (t1, t2, r) from the
//   tangent lines at the feet of the point (guessesGiven 0) or from the two guesses on the
//   curves (the centre of the circle through the point and both guesses).  The solver's data
//   live on the caller's stack: calls may run side by side.  ZK_NO_SOLUTION when the solver does not
//   converge, no centre can be had from the guesses or the point is off the fillet's circle;
//   10 when the point lies on the circle beyond the arc (the arc is written); ZK_INVALID_ARG for a complex
//   string.
PLANEKIT_API void ZKFilletTCTCThrPt2d(const GTypedCurve2d* first, const GTypedCurve2d* second, tagGPosition2d point,
                                      int guessesGiven, tagGPosition2d guess1, tagGPosition2d guess2, GArc2d* fillet,
                                      long* status);
PLANEKIT_API void ZKNumFilletTCTC2d(const GTypedCurve2d* first, const GTypedCurve2d* second, double radius, long* count,
                                    tagGPosition2d** centres, long* status);

// ==== end of fillets of typed curves ====

// =============================================================================================
// Partial deletion and part of a curve
// =============================================================================================
// Parameters are each kind's own (line t, arc and ellipse angles, line string and rectangle arc
// length from the first vertex, B-spline knots, complex string member index plus share); each
// must lie in the curve's range (ZK_INVALID_ARG otherwise), and parameters are compared within the curve's
// knot tolerance.  On an open curve the part between first and second is meant (either order);
// on a closed curve the one holding middle (ignored on open curves).
// ZKTypedCurvePartialDelete2d: removes that part; numPieces 1 (piece1) or 2 (piece1 from the
//   start, piece2 to the end); removed gets the part removed.  Lines and arcs stay their kind,
//   an ellipse gives arcs, line strings and rectangles open line strings, B-spline curves
//   B-spline curves through the spline library.  5: a complex string or fitted curve, two
//   parameters within the knot tolerance, the whole curve, a middle parameter on one of the
//   two, two pieces and no piece2.
// ZKTypedCurvePartOfCurve2d: part gets the part (the whole range: a copy); a complex string's
//   part is a new complex string of the members it touches, the end members cut.  5: a fitted
//   curve, parameters as above.
// Outputs: every output is built in a block of its own, sized for it; only when the call
// succeeds is the block an output held before released (ZKGTypedCurveFreeMem2d; a null pRecord
// is none) and the new one put in its place, so the caller frees outputs as usual and a
// failure leaves them as they were.  ZK_NO_MEMORY when a block or array could not be had, ZK_LIBRARY_ERROR when the
// spline library failed; the statuses of the range, conversion and copy functions pass through.
PLANEKIT_API void ZKTypedCurvePartialDelete2d(const GTypedCurve2d* curve, double first, double middle, double second,
                                              long* numPieces, GTypedCurve2d* piece1, GTypedCurve2d* piece2,
                                              GTypedCurve2d* removed, long* status);
PLANEKIT_API void ZKTypedCurvePartOfCurve2d(const GTypedCurve2d* curve, double first, double middle, double second,
                                            GTypedCurve2d* part, long* status);

// ==== end of partial deletion and part of a curve ====

// =============================================================================================
// Relations
// =============================================================================================
// Yes/no tests: flag 1 yes, 0 no (0 on every failure); ZK_INVALID_ARG for a null argument.
// Concentric: the centres closer than the distance tolerance.  ZKTwoLnsParallel2d: the
//   directions colinear (either sense; tagGVector2d::IsColinear).  ZKTwoLnsColinear2d: parallel
//   and the first line's root point on the second line taken as infinite.
// ZKTwoGTypedCurvesPerpendicular2d / ZKTwoGTypedCurvesTangent2d: at point (within the distance
//   tolerance of both curves, else ZK_INVALID_ARG), or with the null position at any intersection (a line
//   lengthened past both range boxes first; ZK_INVALID_ARG when the curves do not meet): the unit tangents
//   orthogonal (IsOrthogonal) or parallel (|T1 x T2| below 1000 times the distance tolerance);
//   tangent also when the curves overlap.  Two lines without a point: their directions alone.
//   The statuses of the distance, parameter, tangent and intersection functions pass through.
PLANEKIT_API void ZKTwoArcsConcentric2d(const GArc2d* a, const GArc2d* b, long* flag, long* status);
PLANEKIT_API void ZKTwoEllipsesConcentric2d(const GEllipse2d* a, const GEllipse2d* b, long* flag, long* status);
PLANEKIT_API void ZKArcEllipseConcentric2d(const GArc2d* a, const GEllipse2d* b, long* flag, long* status);
PLANEKIT_API void ZKTwoLnsParallel2d(const GLine2d* a, const GLine2d* b, long* flag, long* status);
PLANEKIT_API void ZKTwoLnsColinear2d(const GLine2d* a, const GLine2d* b, long* flag, long* status);
PLANEKIT_API void ZKTwoGTypedCurvesPerpendicular2d(const GTypedCurve2d* a, const GTypedCurve2d* b,
                                                   const tagGPosition2d* point, long* flag, long* status);
PLANEKIT_API void ZKTwoGTypedCurvesTangent2d(const GTypedCurve2d* a, const GTypedCurve2d* b,
                                             const tagGPosition2d* point, long* flag, long* status);

// ==== end of relations ====

// =============================================================================================
// Extension to an intersection
// =============================================================================================
// ZKLnLnExtendToInt2d: outA and outB are a and b, each lengthened (never shortened) to the
//   crossing of their carriers; segments on one carrier stay as they are when they meet, else
//   the first is carried over the gap to the second.  ZK_PARALLEL for parallel lines apart.
// ZKTCTCExtendToInt2d: outA and outB get new blocks (ZKAlloc; the caller frees them with
//   ZKGTypedCurveFreeMem2d; nothing is released from them first, and both are empty after a
//   failure).  Two lines as above; a closed curve comes back as a copy; curves that meet
//   already as copies.  Otherwise each open curve is lengthened at its start and at its end to
//   the nearest intersection of the extended curves beyond that end (an arc by sweep; an arc
//   with one crossing off its range becomes its whole ellipse, with none off it stays).  Two
//   arcs of one conic: the first is carried over the second.  When even the extensions do not
//   meet, an open arc becomes its ellipse and other curves reach to their nearest point at
//   the nearer end.  ZK_NO_SOLUTION for extended curves that overlap and are not both arcs; ZK_NO_MEMORY for a block;
//   the statuses of the intersection, distance and extension functions pass through.
PLANEKIT_API void ZKLnLnExtendToInt2d(const GLine2d* a, const GLine2d* b, GLine2d* outA, GLine2d* outB, long* status);
PLANEKIT_API void ZKTCTCExtendToInt2d(const GTypedCurve2d* a, const GTypedCurve2d* b, GTypedCurve2d* outA,
                                      GTypedCurve2d* outB, long* status);

// ==== end of extension to an intersection ====

// =============================================================================================
// Trimming
// =============================================================================================
// ZKTrimTCTCFill2d: the two curves cut back (or lengthened) to the ends of the fillet arc
//   between them.  The four outputs' pRecord are cleared first (nothing is released from them)
//   and get new blocks the caller frees with ZKGTypedCurveFreeMem2d; an output of type 0 and
//   no block is no curve.  The first curve takes the fillet end nearer to it, the second the
//   other.  A curve through its fillet end keeps the part that runs into the fillet (kept) and
//   loses the rest (removed; empty when the curve ends there); a curve short of its end is
//   lengthened to it when it runs on into the fillet, else it is all removed.  A closed curve
//   gets no outputs.  5: no line, arc, line string or B-spline among the two, a complex string
//   first, both closed, a null argument; ZK_NO_SOLUTION when a cut would leave two pieces.
// ZKTrimTypedCurveWithTypedCurves2d: the curve cut at its intersections with one or two
//   cutters (cutter2 null or of type 0: none), the stretch between the cuts around the pick
//   deleted by ZKTypedCurvePartialDelete2d (its outputs and rules).  The pick is taken at its
//   foot on the curve (beyond an end: at that end); cuts at the ends of an open curve do not
//   count; the cuts are ordered along the curve whatever their number.  numPieces 0 and
//   nothing written when there is no cut (a closed curve: fewer than two).  5: a complex
//   string, an overlap with a cutter, the pick on a cut, a null argument.
PLANEKIT_API void ZKTrimTCTCFill2d(const GTypedCurve2d* first, const GTypedCurve2d* second, const GArc2d* fillet,
                                   GTypedCurve2d* kept1, GTypedCurve2d* kept2, GTypedCurve2d* removed1,
                                   GTypedCurve2d* removed2, long* status);
PLANEKIT_API void ZKTrimTypedCurveWithTypedCurves2d(const GTypedCurve2d* curve, const GTypedCurve2d* cutter1,
                                                    const GTypedCurve2d* cutter2, const tagGPosition2d* pick,
                                                    long* numPieces, GTypedCurve2d* piece1, GTypedCurve2d* piece2,
                                                    GTypedCurve2d* removed, long* status);

// ==== end of trimming ====

}  // extern "C"
