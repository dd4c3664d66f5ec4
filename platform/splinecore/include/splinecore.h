// splinecore: the application's B-spline library.
//
// NURBS curves and surfaces on plain arrays, with the one heap of the geometry libraries, a
// scratch allocator and the process-wide tolerance array.  The library speaks only its own
// records (`ZDLbsp_curve`, `ZDLbsp_surface`, `ZDLellipse`, `ZDLarc`), arrays of doubles and
// result codes; it knows nothing of the records of the libraries above it.
//
// Conventions shared by every function:
// - Points and vectors are 3 adjacent doubles (x, y, z).  Poles are stored weighted: a rational
//   pole is (w*x, w*y, w*z) beside its weight w.
// - The result code is a `long` out-parameter (`rc`), first or last as each function states;
//   0 (`BSSUCC`) is success.  A function writes its rc on every path, and on failure writes
//   no other output unless its contract says so.
// - Records and arrays come from `BSAllocMemory` and are released through `BSFreeMemory`
//   (records with `BSfreecv` / `BSFreeSurface`, which free their arrays as well).
// - A caller-allocated destination record gives its room by its counts on entry: its arrays
//   hold at least numPoles poles (and weights when rational) and numKnots knots.  A record from
//   `BSAllocCurve` keeps the room it was allocated with even after a result shrank its counts.
// - Nothing allocates on the evaluation path; nothing is thread-safe beyond what plain
//   reentrant code gives (the tolerance array and the heap test hooks are process-wide).
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#if defined(_WIN32)
#  if defined(SPLINECORE_BUILDING)
#    define SPLINECORE_API __declspec(dllexport)
#  else
#    define SPLINECORE_API __declspec(dllimport)
#  endif
#else
#  define SPLINECORE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------------------------------------
// Result codes.  Callers read -1, 46, 48, -12 and 5 by value; every other non-zero code is a
// failure that callers report as their status 1.
// ---------------------------------------------------------------------------------------------
#define BSSUCC 0
#define BSNOTFOUND (-1)      // nothing found (polar sort of fewer than 3 points, no local minimum)
#define BSNOINTERSECT (-12)  // no intersection
#define BSINARG 2            // invalid argument: null record or array, count or index out of range
#define BSNOMEMORY 3         // the heap or the scratch allocator returned null
#define BSDEGENERATE 4       // coincident points, zero-length vector, collinear where a plane is needed
#define BSNOTEXTENDABLE 5    // the curve cannot be extended
#define BSBADFORMAT 6        // text that is not a record printed by this library, or truncated text
#define BSNOTCHAINED 7       // curves to merge do not meet end to start within the distance tolerance
#define BSNOCONVERGE 8       // an iteration did not converge
#define BSSINGULAR 9         // a linear system is singular
#define BSIOERROR 10         // a stream write failed
#define BSNOROOM 11          // a caller-allocated record is too small for the result
#define BSBADRECORD 12       // a record whose fields contradict each other (knots, orders, weights)
#define BSWORKLIMIT 13       // a search reached its bound on work before it was complete: no answer given
#define BSNOSOLUTION 46      // parallel lines, or no solution
#define BSNOTHANDLED 48      // a surface kind that the operation does not handle

// Bounds of every record this library builds or accepts.
#define BS_MAX_ORDER 16
#define BS_MAX_POLES 4194304L  // poles of a curve, and uNumPoles * vNumPoles of a surface

// Kinds answered by `BSCurveIsConic` and written by `BSConicToCurve`.
#define BS_CONIC_NONE 0
#define BS_CONIC_ELLIPSE 8
#define BS_CONIC_CIRCLE 9

// ---------------------------------------------------------------------------------------------
// Records.  Field order and widths are the interchange layout of the 32-bit target: with 4-byte
// pointers `ZDLbsp_curve` is 44 bytes and `ZDLbsp_surface` 64; with wider pointers the fields
// keep their order and the pointers their natural alignment.
// ---------------------------------------------------------------------------------------------
typedef struct ZDLbsp_curve {
    int16_t order;       // degree + 1
    int16_t periodic;    // 1 for a periodic curve
    int16_t nonUniform;  // 1 when the knots are not uniformly spaced (always 1 from the system)
    int32_t numPoles;
    double* poles;     // numPoles points of 3 doubles, weighted when rational
    int32_t numKnots;  // numPoles + order
    double* knots;
    int16_t rational;       // 1 when weights are present
    double* weights;        // numPoles doubles; null when not rational
    int16_t planar;         // 1 when the poles lie in one plane (and not on one line)
    int16_t closed;         // 1 when the curve ends where it starts
    int16_t numBoundaries;  // 0 in every record this library builds
    void* boundaries;       // null in every record this library builds
} ZDLbsp_curve;

typedef struct ZDLbsp_surface {
    int16_t uOrder;
    int16_t vOrder;
    int16_t uPeriodic;
    int16_t vPeriodic;
    int16_t uNonUniform;
    int16_t vNonUniform;
    int32_t uNumPoles;
    int32_t vNumPoles;
    double* poles;      // uNumPoles * vNumPoles points of 3 doubles, weighted when rational
    int32_t uNumKnots;  // uNumPoles + uOrder
    double* uKnots;
    int32_t vNumKnots;  // vNumPoles + vOrder
    double* vKnots;
    int16_t rational;
    double* weights;  // uNumPoles * vNumPoles doubles; null when not rational
    int16_t planar;
    int16_t uClosed;
    int16_t vClosed;
    int16_t posOrient;  // the normal runs along (1) or against (0) the u x v derivative cross product
    int16_t reserved;   // not read or written by the libraries above
    int16_t numBoundaries;
    void* boundaries;
} ZDLbsp_surface;

typedef struct ZDLellipse {
    double primaryAxis;    // major radius
    double secondaryAxis;  // minor radius
    double origin[3];
    double rotation[16];  // 4x4 row by row: elements 0, 4 the primary direction, 1, 5 the secondary
} ZDLellipse;

typedef struct ZDLarc {
    double primaryAxis;
    double secondaryAxis;
    double origin[3];
    double rotation[16];
    double startAngle;  // radians
    double sweepAngle;  // radians
} ZDLarc;

#ifdef __cplusplus
static_assert(sizeof(void*) != 4 || sizeof(ZDLbsp_curve) == 44, "interchange curve layout");
static_assert(sizeof(void*) != 4 || sizeof(ZDLbsp_surface) == 64, "interchange surface layout");
static_assert(sizeof(ZDLellipse) == 168 && sizeof(ZDLarc) == 184, "conic record layout");
#endif

// ---------------------------------------------------------------------------------------------
// Heap and scratch.
// BSAllocMemory(bytes): a block of at least `bytes` bytes, aligned for doubles, or null when
//   bytes is negative or memory is exhausted.  0 bytes gives a valid, distinct block.
// BSFreeMemory(block): releases a block of BSAllocMemory; null is ignored, and so is a pointer
//   that this heap did not hand out (it is left alone rather than corrupting the heap).
// BSAllocTemp / BSFreeTemp: the scratch allocator, same contract; a scratch block must go back
//   through BSFreeTemp and a heap block through BSFreeMemory (the other one ignores it).
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void* BSAllocMemory(long bytes);
SPLINECORE_API void BSFreeMemory(void* block);
SPLINECORE_API void* BSAllocTemp(long bytes);
SPLINECORE_API void BSFreeTemp(void* block);

// Test hooks (cost one untaken branch per allocation when unused).
// BSHeapOutstanding(): heap and scratch blocks currently allocated.
// BSHeapFailAt(k): the k-th allocation from now (heap or scratch, counting from 1) returns
//   null, once; 0 or a negative k disarms.
// BSHeapFailPending(): 1 while an armed failure has not yet happened, else 0.
SPLINECORE_API long BSHeapOutstanding(void);
SPLINECORE_API void BSHeapFailAt(long k);
SPLINECORE_API long BSHeapFailPending(void);

// ---------------------------------------------------------------------------------------------
// Records.
// BSAllocCurve(order, numPoles, rational, numBoundaries, &curve, rc): a new curve with zeroed
//   poles (3 doubles each) and knots (numPoles + order), and, when rational is non-zero,
//   weights set to 1.  order 2..BS_MAX_ORDER, numPoles order..BS_MAX_POLES, numBoundaries >= 0
//   (boundary records are not kept: the record gets none and numBoundaries 0), else BSINARG;
//   BSNOMEMORY when the heap fails.  *curve is null after any failure and nothing leaks.
// BSfreecv(rc, curve): frees a record of BSAllocCurve with its arrays.  null: rc 0, nothing
//   done.  A pointer that is not a live record of this library: BSINARG, nothing touched.
// BSAllocSurface / BSFreeSurface: the same for surfaces (both orders and pole counts checked,
//   uNumPoles * vNumPoles at most BS_MAX_POLES).
// BSCopyCurve(rc, source, destination): copies every field and array of source into the
//   destination's arrays; BSNOROOM when they are smaller than source's counts (or source is
//   rational and destination has no weights), BSINARG for a null record.  The destination
//   keeps its own array pointers.
// BSCopyBytes(count, source, destination): copies count bytes (overlap allowed); a negative
//   count or a null pointer copies nothing.
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSAllocCurve(long order, long numPoles, long rational, long numBoundaries, ZDLbsp_curve** curve,
                                 long* rc);
SPLINECORE_API void BSfreecv(long* rc, ZDLbsp_curve* curve);
SPLINECORE_API void BSAllocSurface(long uOrder, long vOrder, long uNumPoles, long vNumPoles, long rational,
                                   long numBoundaries, ZDLbsp_surface** surface, long* rc);
SPLINECORE_API void BSFreeSurface(long* rc, ZDLbsp_surface* surface);
SPLINECORE_API void BSCopyCurve(long* rc, const ZDLbsp_curve* source, ZDLbsp_curve* destination);
SPLINECORE_API void BSCopyBytes(long count, const void* source, void* destination);

// ---------------------------------------------------------------------------------------------
// Tolerances: BSTolerances[n] is entry n.  Initial values follow the geometry tolerances
// (distance 1e-6, fit 1e-3):
//   1 distance: a length below it is zero (1e-6)      2 squared distance bound (1e-12)
//   3 projection: point on curve (1e-6)              4 parametric: knots closer are equal (1e-12)
//   5 angle in radians (1e-10)                        6 zero for normalising and pivots (DBL_EPSILON)
//   9 fit tolerance of data reduction (1e-3)         10 chord height of stroking (1e-3)
//  15 fit tolerance of fitting (1e-3)                 other entries 0, unused.
// BSChangeTolerance(rc, id, value): sets entry id (1..BS_TOLERANCE_COUNT-1) to a finite value
//   above 0; anything else is BSINARG and leaves the array unchanged.
// BSChangeDistanceTolerance(value, rc): sets entries 1 and 3 to value and 2 to value squared,
//   under the same rule.
// ---------------------------------------------------------------------------------------------
#define BS_TOLERANCE_COUNT 32
SPLINECORE_API extern double BSTolerances[BS_TOLERANCE_COUNT];
SPLINECORE_API void BSChangeTolerance(long* rc, long id, double value);
SPLINECORE_API void BSChangeDistanceTolerance(double value, long* rc);

// ---------------------------------------------------------------------------------------------
// Vectors and points (3 doubles each; results may alias inputs).  A null argument is BSINARG
// and a returned value of 0.
// BSNormalizeVector(rc, v): v scaled to unit length in place; a vector shorter than entry 6 or
//   not finite is BSDEGENERATE and stays as it was.
// BSCrossProduct(rc, a, b, result): result = a x b.
// BSDotProduct, BSVectorLength, BSVectorLength2 (squared), BSPointDistance,
//   BSPointDistanceSquared: the value as the function result (lengths free of overflow for
//   coordinates up to 1e300).
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSNormalizeVector(long* rc, double* v);
SPLINECORE_API void BSCrossProduct(long* rc, const double* a, const double* b, double* result);
SPLINECORE_API double BSDotProduct(long* rc, const double* a, const double* b);
SPLINECORE_API double BSVectorLength(long* rc, const double* v);
SPLINECORE_API double BSVectorLength2(long* rc, const double* v);
SPLINECORE_API double BSPointDistance(long* rc, const double* p, const double* q);
SPLINECORE_API double BSPointDistanceSquared(long* rc, const double* p, const double* q);

// ---------------------------------------------------------------------------------------------
// Lines, frames and point sets.  Distances are compared with entry 1 (distance tolerance).
// BSPointsCollinear(rc, p1, p2, p3, &where, &flag): flag 0 when the three points are not on one
//   line; 1 when they are and p3 lies on the closed segment p1-p2; 2 when they are and p3 lies
//   outside it.  where = the parameter of p3's foot along p1->p2 (0 at p1, 1 at p2; 0 when p1
//   and p2 coincide).  Any two coinciding points make the three collinear.
// BSProjectPointOnLine(rc, point, a, b, foot): the foot of the perpendicular on the infinite
//   line through a and b; BSDEGENERATE (foot not written) when a and b coincide.
// BSLineLineClosestPoints(rc, p1, p2, d1, d2, &parallel, &distance, c1, c2): the infinite lines
//   p1 + s d1 and p2 + t d2; c1, c2 their closest points, distance between them.  parallel = 1
//   when the directions are parallel within entry 5 (then c1 = p1, c2 = the foot of p1 on line 2,
//   rc 0); BSDEGENERATE for a zero direction.
// BSIntersectTwoLines(rc, a, b, c, d, point): the meeting point of the lines through a, b and
//   c, d; BSNOSOLUTION (46) when they are parallel or pass farther apart than the distance
//   tolerance (point not written); BSDEGENERATE when a = b or c = d.
// BSPlaneAngle(mode, origin, xAxis, yAxis, zAxis, point, &offPlane, &angle, rc): the angle in
//   [0, 2pi) of the point's projection about the frame's z axis, from xAxis towards yAxis (the
//   axes need not be unit).  offPlane (may be null) = 1 when the point lies farther than the
//   distance tolerance off the x-y plane of the frame.  A point on the z axis is BSDEGENERATE
//   with angle 0.  mode is reserved (pass 0).
// BSRotatePoint(rc, axis1, axis2, &sense, &angle, point, result): point turned by angle about
//   the axis through axis1 towards axis2, counter-clockwise seen from axis2 when sense is
//   non-zero, clockwise when it is 0.  BSDEGENERATE when the axis points coincide.
// BSThreePointOrientation(rc, a, b, c, &i, &j, &sense): the turning sense of a -> b -> c in the
//   coordinate plane (i, j) (0 x, 1 y, 2 z): 1 counter-clockwise, 0 clockwise, -1 collinear.
// BSPolygonOrientation(i, j, count, points, &orientation, rc): 1 when the closed polygon of
//   count points turns counter-clockwise in the coordinate plane (i, j), 0 clockwise; a polygon
//   without area is BSDEGENERATE (orientation 0); count below 3 is BSINARG.
// BSScopeOfPoints(count, points, weights, &scope, normal, rc): 1 all points coincide, 2 they lie
//   on one line, 3 in one plane, 4 not; normal = the unit normal of the (best) plane for 3 and
//   4, the unit direction of the line for 2, zero for 1.  With weights the points are weighted
//   poles and are divided by them (a weight of 0 is BSINARG).
// BSLeastSquaresPointLinePlane(count, points, weights, highestKind, &kind, point, direction,
//   &deviation, rc): the least-squares point, line or plane of the points, tried in that order
//   up to highestKind (1..3).  kind 1: point = centroid; 2: point and unit direction of the
//   line; 3: point and unit normal of the plane; highestKind + 1 when not even the highest kind
//   fits within the distance tolerance (then point and direction are that kind's fit).
//   deviation (may be null) = the largest distance of a point from the fit.  Weights as above.
// BSPolarSortPoints(i, j, count, points, center, &outCount, outPoints, rc): the points in
//   increasing polar angle about center in the plane (i, j), from the +i axis counter-clockwise
//   (equal angles by distance); points at the centre and repeated points are dropped.
//   outPoints has room for count points.  BSNOTFOUND (-1) when fewer than 3 points are left
//   (the ones left are still written); BSNOMEMORY when the scratch allocator fails.
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSPointsCollinear(long* rc, const double* p1, const double* p2, const double* p3, double* where,
                                      long* flag);
SPLINECORE_API void BSProjectPointOnLine(long* rc, const double* point, const double* a, const double* b, double* foot);
SPLINECORE_API void BSLineLineClosestPoints(long* rc, const double* p1, const double* p2, const double* d1,
                                            const double* d2, int16_t* parallel, double* distance, double* c1,
                                            double* c2);
SPLINECORE_API void BSIntersectTwoLines(long* rc, const double* a, const double* b, const double* c, const double* d,
                                        double* point);
SPLINECORE_API void BSPlaneAngle(long mode, const double* origin, const double* xAxis, const double* yAxis,
                                 const double* zAxis, const double* point, int16_t* offPlane, double* angle, long* rc);
SPLINECORE_API void BSRotatePoint(long* rc, const double* axis1, const double* axis2, const int16_t* sense,
                                  const double* angle, const double* point, double* result);
SPLINECORE_API void BSThreePointOrientation(long* rc, const double* a, const double* b, const double* c, const long* i,
                                            const long* j, int16_t* sense);
SPLINECORE_API void BSPolygonOrientation(long i, long j, long count, const double* points, int16_t* orientation,
                                         long* rc);
SPLINECORE_API void BSScopeOfPoints(long count, const double* points, const double* weights, long* scope,
                                    double* normal, long* rc);
SPLINECORE_API void BSLeastSquaresPointLinePlane(long count, const double* points, const double* weights,
                                                 long highestKind, long* kind, double* point, double* direction,
                                                 double* deviation, long* rc);
SPLINECORE_API void BSPolarSortPoints(long i, long j, long count, const double* points, const double* center,
                                      long* outCount, double* outPoints, long* rc);

// ---------------------------------------------------------------------------------------------
// Numeric services.
// BSSortDoubles(rc, &count, values, order): order = the 0-based permutation that lists values
//   ascending (stable: equal values keep their input order; NaNs last); values stay in place.
// BSAdjustToBounds(rc, &n, lower, upper, periodic, solution, x): x = solution held within
//   [lower, upper]: a periodic variable (16-bit flag non-zero) is moved by whole periods
//   (upper - lower), any other is clamped.  BSINARG when n < 1 or a lower bound exceeds its upper.
// BSLinearSystemFactor(rc, &n, matrix, &withVector, vector): Gaussian elimination with partial
//   pivoting of the n x n matrix (row by row) in place, applied to vector as well; withVector
//   must be non-zero (BSINARG otherwise).  BSSINGULAR when a pivot is below entry 6 times the
//   largest matrix entry (matrix and vector then undefined).
// BSLinearSystemSolve(rc, &n, matrix, vector): back substitution on a matrix factored above;
//   vector becomes the solution s of the original system A s = vector.
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSSortDoubles(long* rc, const long* count, const double* values, long* order);
SPLINECORE_API void BSAdjustToBounds(long* rc, const long* n, const double* lower, const double* upper,
                                     const int16_t* periodic, const double* solution, double* x);
SPLINECORE_API void BSLinearSystemFactor(long* rc, const long* n, double* matrix, const int16_t* withVector,
                                         double* vector);
SPLINECORE_API void BSLinearSystemSolve(long* rc, const long* n, const double* matrix, double* vector);

// ---------------------------------------------------------------------------------------------
// Eigen decomposition and plane distance.
// BSEigen(matrix, &count, values, vectors, rc): the symmetric 3x3 matrix (9 doubles, row by
//   row) as count = 3 eigenpairs: values ascending, vectors (count rows of 3 doubles) the unit
//   eigenvectors in the same order, mutually orthogonal.  A matrix that is not symmetric within
//   1e-12 of its largest entry, or not finite, is BSINARG; BSNOCONVERGE when the rotations fail
//   to settle.  Allocates nothing.
// BSPointPlaneDistance(rc, point, planePoint, planeNormal, &distance): the distance (0 or more)
//   of the point from the plane through planePoint with that normal (any length);
//   BSDEGENERATE for a normal shorter than entry 6.
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSEigen(const double* matrix, long* count, double* values, double* vectors, long* rc);
SPLINECORE_API void BSPointPlaneDistance(long* rc, const double* point, const double* planePoint,
                                         const double* planeNormal, double* distance);

// ---------------------------------------------------------------------------------------------
// Conics and simple curves.  Every builder writes into a caller-allocated record (room as in the
// conventions above; BSNOROOM when it is too small) and sets its counts to what it wrote.  Knots
// run from 0 to 1.
// BSConicToCurve(center, majorEnd, minorEnd, startAngle, sweep, 0, 0, 0, normal, startPoint,
//   endPoint, &kind, curve, rc): the elliptic arc c + a cos t + b sin t, t from startAngle to
//   startAngle + sweep, with a = majorEnd - center and b = minorEnd - center (conjugate
//   semi-axes, normally perpendicular), as an exact rational quadratic curve of four pieces of
//   equal sweep whatever the sweep (9 poles, 12 knots, double interior knots), record rational
//   with weights; the record needs room for nine poles.  sweep in
//   (0, 2pi] (a sweep within 1e-12 above 2pi is a full turn); a full turn gives a closed curve
//   whose last pole is its first.  normal (may be null) must not point against a x b
//   (BSINARG); startPoint and endPoint (may be null) are the caller's exact end points: the end
//   poles are set to them when they lie within the distance tolerance of the computed ends, and
//   BSINARG otherwise.  kind = BS_CONIC_CIRCLE when |a| = |b| and a.b = 0, else BS_CONIC_ELLIPSE.
//   BSDEGENERATE when a or b has no length or they are parallel; BSINARG for a sweep outside
//   its range or a non-finite input.  The three reserved longs are not read.  Allocates nothing.
// BSCircleCenterRadius(rc, radius, center, circle): the full circle of that radius about center
//   in the plane z = center z, counter-clockwise about +z from (cx + r, cy): 7 poles, 10 knots.
//   radius at most the distance tolerance is BSINARG.
// BSCurveIsConic(curve, &kind, center, &majorRadius, &minorRadius, normal, &sweep, majorEnd,
//   otherMajorEnd, minorEnd, &startAngle, rc): recognises an elliptic arc or a whole ellipse in
//   a rational quadratic curve made of conic pieces joined at double knots (what BSConicToCurve
//   and BSCircleCenterRadius build, and their copies, splits and transforms).  kind 8 ellipse,
//   9 circle, 0 anything else (rc 0, other outputs unwritten).  For 8 and 9: center, both radii,
//   normal = the unit normal about which the curve runs counter-clockwise, sweep = the swept
//   angle (2pi for a whole, closed curve, less for an open arc), majorEnd = the end of the major
//   axis nearest the curve's start (for a circle the start itself), otherMajorEnd = the opposite
//   end, minorEnd = the end of the minor axis a quarter turn ahead in the curve's sense (so that
//   majorEnd, minorEnd, otherMajorEnd turn with the curve), startAngle = the parameter angle of
//   the start from majorEnd.  Every pole of the curve must lie on that one ellipse within the
//   distance tolerance: near-misses are kind 0.  A short arc is read as far as its record
//   holds it: its size is known to about 1e-16 / (1 - w) of itself (w the middle weight, the
//   cosine of half a piece's sweep), so a short arc of an ellipse whose radii differ by less
//   comes back as a circle, and an arc whose weights all round to 1 (a sweep below about
//   2e-8) is a straight segment, kind 0.  Any output pointer but kind may be null.
//   A malformed record is BSBADRECORD, a null one BSINARG.  Allocates nothing.
// BSLineToCurve(rc, p1, p2, curve, &degenerate): the segment p1-p2 as an order-2 curve of two
//   poles; degenerate (may be null) = 1 when the points coincide (the curve is still written).
// BSPointToCurve(point, order, rational, curve, rc): a curve of `order` poles all at the point
//   (order 2..BS_MAX_ORDER); rational non-zero writes weights 1.
// BSPolylineToCurve(rc, &count, points, curve, &closed): the order-2 curve through count >= 2
//   points with chord-length knots; BSDEGENERATE when two consecutive points are equal (the
//   knots would not increase).  closed (may be null) = 1 when the last point is the first within
//   the distance tolerance; the record's closed and planar flags are set to match.
// BSCurveIsDegenerate(curve, &degenerate, rc): 1 when every pole lies within the distance
//   tolerance of the first (the curve collapses to a point) or the knot range is empty;
//   BSBADRECORD when the counts contradict each other.
// BSMergeCurves(count, curves, &merged, rc): a new curve (BSfreecv) joining count >= 2 curves
//   that run end to start in the given order, each within the distance tolerance of the next
//   (BSNOTCHAINED otherwise).  Orders are raised to the highest, rational when any member is,
//   ends clamped; member j runs over the knot share [j/count, (j+1)/count] of [0, 1], joined C0
//   at a knot of multiplicity order - 1 whose pole is the midpoint of the two ends.  Closed when
//   the last member ends at the first one's start.  A malformed member is BSBADRECORD; a failed
//   allocation BSNOMEMORY.  *merged is null after any failure and nothing leaks.
// BSMergeTwoCurves(rc, first, second, result): the merge of two such curves into a caller-
//   allocated result (first over [0, 1/2], second over [1/2, 1]).  Room for the sum of both pole
//   counts less one at the higher order, plus what raising the lower order adds
//   ((spans + 1) * (order difference) poles), is enough.
// BSJoinTwoCurves(first, second, result, rc): as BSMergeTwoCurves, but the curves may meet at any
//   pair of ends: the nearest pair is joined, reversing either curve as needed, and the result
//   runs from the free end of first to the free end of second.
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSConicToCurve(const double* center, const double* majorEnd, const double* minorEnd,
                                   double startAngle, double sweep, long reserved1, long reserved2, long reserved3,
                                   const double* normal, const double* startPoint, const double* endPoint,
                                   int16_t* kind, ZDLbsp_curve* curve, long* rc);
SPLINECORE_API void BSCircleCenterRadius(long* rc, double radius, const double* center, ZDLbsp_curve* circle);
SPLINECORE_API void BSCurveIsConic(const ZDLbsp_curve* curve, int16_t* kind, double* center, double* majorRadius,
                                   double* minorRadius, double* normal, double* sweep, double* majorEnd,
                                   double* otherMajorEnd, double* minorEnd, double* startAngle, long* rc);
SPLINECORE_API void BSLineToCurve(long* rc, const double* p1, const double* p2, ZDLbsp_curve* curve,
                                  int16_t* degenerate);
SPLINECORE_API void BSPointToCurve(const double* point, long order, long rational, ZDLbsp_curve* curve, long* rc);
SPLINECORE_API void BSPolylineToCurve(long* rc, const long* count, const double* points, ZDLbsp_curve* curve,
                                      int16_t* closed);
SPLINECORE_API void BSCurveIsDegenerate(const ZDLbsp_curve* curve, int16_t* degenerate, long* rc);
SPLINECORE_API void BSMergeCurves(long count, const ZDLbsp_curve* const* curves, ZDLbsp_curve** merged, long* rc);
SPLINECORE_API void BSMergeTwoCurves(long* rc, const ZDLbsp_curve* first, const ZDLbsp_curve* second,
                                     ZDLbsp_curve* result);
SPLINECORE_API void BSJoinTwoCurves(const ZDLbsp_curve* first, const ZDLbsp_curve* second, ZDLbsp_curve* result,
                                    long* rc);

// ---------------------------------------------------------------------------------------------
// Text form of a curve.
// BSprintbspc(stream, scratch, curve, 0): writes the curve at the stream's position as
//   "splinecore-curve 1", a line of order, periodic, nonUniform, rational, planar and closed,
//   a line of numPoles and numKnots, one pole (x y z) per line, one knot per line, and (when
//   rational) one weight per line, then "splinecore-end".  Doubles are written "%.17g" with a
//   '.' whatever the locale, so they read back exactly.  No token is a key of the keyed text
//   formats and none holds a brace.  Returns 1 on success; 0 (and nothing written) for a null
//   stream or curve, a record that is not well formed (counts, knots, non-finite values), or
//   0 after a failed write.  scratch is not read; the last argument is reserved (pass 0).
// BSReadCurve(stream, &curve, rc): reads one curve written by BSprintbspc (leading white space
//   skipped) into a new record (BSfreecv).  BSBADFORMAT for anything else: a wrong or over-long
//   token, end of input, counts out of range or not numPoles + order, a flag not 0 or 1,
//   decreasing knots or an empty knot range, a weight not above 0, a non-finite value.
//   BSNOMEMORY when the heap fails; BSINARG for a null argument.  *curve is null after any
//   failure and nothing leaks.  The numbers are read into scratch that grows as they arrive and
//   the record is allocated once all are read, so counts the stream does not hold cost nothing.
// ---------------------------------------------------------------------------------------------
SPLINECORE_API long BSprintbspc(FILE* stream, char* scratch, const ZDLbsp_curve* curve, long reserved);
SPLINECORE_API void BSReadCurve(FILE* stream, ZDLbsp_curve** curve, long* rc);

// ---------------------------------------------------------------------------------------------
// Text form of a surface, the twin of the curve's.
// BSPrintSurface(stream, scratch, surface, 0): writes the surface as "splinecore-surface 1", a
//   line of uOrder, vOrder, uPeriodic, vPeriodic, uNonUniform, vNonUniform, rational, planar,
//   uClosed, vClosed and posOrient, a line of uNumPoles, vNumPoles, uNumKnots and vNumKnots,
//   one pole (x y z) per line (u fastest), the u knots then the v knots one per line, and (when
//   rational) one weight per line, then "splinecore-end".  Doubles as the curve's.  Returns 1 on
//   success; 0 (and nothing written) for a null stream or surface, a record that is not well
//   formed or a flag not 0 or 1; 0 after a failed write.  scratch is not read; the last
//   argument is reserved (pass 0).  reserved and the boundaries are not written.
// BSReadSurface(stream, &surface, rc): reads one surface written by BSPrintSurface into a new
//   record (BSFreeSurface), with the reading rules and codes of BSReadCurve; the pole counts are
//   bounded as BSAllocSurface bounds them (their product at most BS_MAX_POLES) before anything
//   is sized.  *surface is null after any failure and nothing leaks.
// ---------------------------------------------------------------------------------------------
SPLINECORE_API long BSPrintSurface(FILE* stream, char* scratch, const ZDLbsp_surface* surface, long reserved);
SPLINECORE_API void BSReadSurface(FILE* stream, ZDLbsp_surface** surface, long* rc);

// ---- evaluation, measures, knots and fitting ----
// Common rules of this section.  Curves are read as the library keeps them (poles weighted)
// and every answer is about the real curve.  The domain is [knots[order-1], knots[numPoles]].
// Every operation but BSCurveEvalDerivs and BSCurvature first passes the record check
// (counts, finite poles, non-decreasing knots, non-empty domain, positive weights): a record
// that fails it, or a null argument, is BSINARG with nothing written.  A destination record's
// room is its counts on entry, or the allocated size of arrays from this library's heap; too
// small is BSNOROOM.  An edit "in place" grows the caller's own record: heap arrays are
// checked, arrays carved from the caller's buffer are trusted to have the room it states.
// BSNOMEMORY when the scratch or the heap ran out: nothing is handed over and nothing leaks.
// Single-point evaluation allocates nothing; the operations that evaluate one curve many
// times (projection, lengths, stroking) convert it once per call into per-span power-basis
// coefficients (stack for up to about 100 cubic spans, library scratch beyond).
//
// Evaluation.
// BSCurveEvalDerivs(curve, u, n, out, rc): position and derivatives 1..n (0 <= n <= 15) as
//   n + 1 triples in out.  Outside the domain the end pieces continue; no range check.  Only
//   a cheap check (counts, arrays, domain) is made, so a record with decreasing knots gives
//   garbage but never reads outside its arrays.
// BSCurveEvalArray(curve, count, params, n, out, rc): position and derivatives 1..n (0 <= n
//   <= 2) at count parameters, n + 1 triples each, one parameter after the other in out; the
//   many-evaluation path (one power-form conversion per call), agreeing with
//   BSCurveEvalDerivs to round-off.  Outside the domain the end pieces continue.
// BSCurvature(curve, count, params, limit, curvatures, radii, points, rc): per parameter the
//   curvature, the radius of curvature and 6 doubles of points: the curve point, then the
//   centre of curvature.  Where there is no finite centre (zero derivative, straight, or a
//   radius above limit / DBL_EPSILON) the curvature and radius are exactly -1.0 and both
//   points are the curve point.  limit > 0 (DBL_MAX: every finite radius).  curvatures and
//   points may be null.
// BSCurveNormal(curve, normal, rc): the unit orientation normal of a closed planar curve (its
//   area vector; the closing chord closes an open one): the curve runs counter-clockwise
//   seen from its tip.  BSDEGENERATE when the curve encloses no area.
// BSCurvePointsWithTangent(curve, near, direction, planeNormal, &found, &u, point, rc): the
//   point nearest to near where the tangent runs along direction (either sense), tangency
//   taken in the plane of planeNormal (null or zero: the curve's own normal).  found (16 bits)
//   1 with u and point written, else 0 and nothing else written (rc 0).  BSINARG for a zero
//   direction; BSDEGENERATE when no plane can be had.
// BSProjectPointOnCurve(curve, point, &u, foot, &distance, rc): the global nearest point:
//   pieces are pruned by their pole boxes, subdivided as Bezier pieces and polished by Newton,
//   so the answer may lie inside a piece, on a knot or at an end; among equally near points
//   the first found (a point on the axis of a circular arc: its start).  foot and distance
//   may be null.
//
// Measures (relative accuracy of lengths about 1e-11; parameters are taken into the domain).
// BSArcLength(rc, &wrapped, curve, &u0, &u1, &uMid, &length): the arc between u0 and u1 (in
//   either order) that holds uMid; on a closed curve (closed flag, or ends within entry 1)
//   a uMid outside them gives the arc over the seam and wrapped = 1, else wrapped = 0.  uMid
//   and wrapped may be null.
// BSCurveMidPoint(curve, &u, point, rc): the point at half the curve's length and its
//   parameter (u may be null).
// BSParamAtArcLength(rc, curve, totalLength, u0, length, u1, &u): the parameter reached after
//   walking length from u0 toward u1; totalLength is not trusted (measured again).  A length
//   below 0 or beyond the arc by more than 1e-9 of it plus entry 1 is BSNOTEXTENDABLE with the
//   nearer of u0, u1 written.
// BSPointAtDistance(rc, curve, &start, &distance, &accuracy, &u): the parameter reached by
//   walking |distance| from start, toward the end when positive, toward the start when
//   negative; accuracy is the relative accuracy of the walk (0 or less, or null: default).
//   When the curve ends first, u is that end and rc BSNOTEXTENDABLE.
// BSStrokeCurve(curve, &count, &points, mode, rc): points from start to end, every knot among
//   them, no chord straying from the curve by more than the chord height (entry 10, above 0,
//   else BSINARG).  points is a new array of count triples from BSAllocMemory that the caller
//   frees with BSFreeMemory; on failure null and count 0.  mode is reserved (pass 0).
//
// Knots.  Shapes never change: every result traces the same points at the same parameters.
// BSInsertKnot(rc, curve, &u, &count, &asTimes): in place; asTimes non-zero: insert u count
//   times, 0: up to multiplicity count; never beyond order - 1.  Room: numPoles + count poles.
//   u outside the open domain is BSINARG.
// BSRaiseKnotMultToDegree(in, out, rc): every interior knot raised to order - 1 (a chain of
//   Bezier pieces); out needs order + (numPoles - order)(order - 1) poles.
// BSCountKnotSpans(rc, &order, &numPoles, knots, &spans, values, mults): the non-empty spans
//   of a clamped knot vector with the distinct values and their multiplicities.  Reads knots
//   0..numPoles only, so the order passed may be the curve's or the one it is raised to;
//   values and mults need numPoles + 1 entries.
// BSRaiseDegree(rc, curve, &newDegree, &reserved): in place to degree newDegree (at most 15;
//   below the current one is BSINARG), ends clamped first; room numPoles + (newDegree -
//   degree) * spans.  Exact up to round-off whatever the knots (no tolerance is involved).
// BSRemoveKnotsNoChange(in, first, last, tol, out, &removed, workKnots, rc): out gets the
//   curve with every interior knot removed that moves it by at most tol (0: entry 1; rational
//   curves the textbook bound on weighted poles).  first, last: knot indexes tried (0, 0:
//   all).  workKnots is not needed (may be null); removed may be null.  out: the input's size.
// BSRemoveKnot(rc, curve, &u, &reserved, out): moves the seam of a closed curve to u: out runs
//   from u to the end and on from the start to u, the old ends an interior knot of
//   multiplicity order - 1; room 2 numPoles - 1.  An open curve is BSINARG.
// BSNormalizeKnots(rc, &order, &numPoles, knots): the domain becomes [0, 1] in place.  A
//   caller holding a record passes &record->order and &record->numPoles.
// BSMapKnotsToRange(numKnots, knots, lo, hi, rc): the whole knot vector mapped linearly in place
//   so that its first knot becomes lo and its last hi (exactly; equal knots stay equal).  BSINARG
//   for fewer than 2 knots, decreasing or non-finite knots, a vector of no length, or hi not
//   above lo (nothing written then).
// BSMakeEndKnotsMultiple(rc, curve): clamps both ends in place (the pole count stays or
//   drops); a clamped curve is left alone.
// BSCurveToBezierSegments(rc, curve, &count, segments): segments[i] (records with room for
//   order poles) receive the Bezier pieces over their own parameter intervals; count is the
//   number of records on entry and of pieces on return (too few records: BSNOROOM).
// BSSplitCurve(rc, curve, &u, first, second, &reserved): first = [start, u], second = [u,
//   end], both with room for numPoles poles.  u at or before the start leaves first with
//   numPoles 0 and second a copy; at or after the end, the reverse.
// BSCurvePartBetweenParams(rc, curve, &u1, &u2, part, &flag): the piece between u1 and u2
//   with the curve's parameters.  u1 > u2 on a closed curve: from u1 over the seam to u2,
//   parameters running on past the end (room 2 numPoles - 1); on an open curve the piece
//   between them, run from u1 to u2 (reversed) when flag is non-zero.  u1 = u2 is BSINARG.
//
// Fitting.
// BSInterpolatePoints(count, points, order, startFlag, endFlag, paramKind, startTangent,
//   endTangent, curve, rc): the caller's record receives the non-rational curve through the
//   count points in order, parameters 0..1 by chord length (paramKind 0), centripetal (1) or
//   uniform (2) spacing, knots by averaging.  A flag non-zero adds that end's tangent (its
//   direction; its length becomes the total chord); order 2 ignores tangents.  Fewer points
//   than the order: built at the degree they allow and raised, so the order holds.  Room:
//   max(count + tangents, order) poles (count + order - 1 always does for order 3 and up).
//   Coincident neighbours or a zero tangent are BSINARG; BSSINGULAR if the system is.
// BSModifyCurveThroughPoint(curve, u, point, spread, allocate, &result, rc): a copy moved to
//   pass through point at u; only the poles of u's span move: all of them by the least change
//   (spread non-zero) or the one of largest influence (0).  allocate non-zero: result gets a
//   new record (BSfreecv; null on failure); 0: result is the caller's record of the curve's
//   size.  u outside the domain is BSINARG.
SPLINECORE_API void BSCurveEvalDerivs(const ZDLbsp_curve* curve, double u, long numDerivs, double* out, long* rc);
SPLINECORE_API void BSCurveEvalArray(const ZDLbsp_curve* curve, long count, const double* params, long numDerivs,
                                     double* out, long* rc);
SPLINECORE_API void BSCurvature(const ZDLbsp_curve* curve, long count, const double* params, double limit,
                                double* curvatures, double* radii, double* points, long* rc);
SPLINECORE_API void BSCurveNormal(const ZDLbsp_curve* curve, double* normal, long* rc);
SPLINECORE_API void BSCurvePointsWithTangent(const ZDLbsp_curve* curve, const double* nearPoint,
                                             const double* direction, const double* planeNormal, int16_t* found,
                                             double* param, double* point, long* rc);
SPLINECORE_API void BSProjectPointOnCurve(const ZDLbsp_curve* curve, const double* point, double* param, double* foot,
                                          double* distance, long* rc);
SPLINECORE_API void BSArcLength(long* rc, int16_t* wrapped, const ZDLbsp_curve* curve, const double* u0,
                                const double* u1, const double* uMid, double* length);
SPLINECORE_API void BSCurveMidPoint(const ZDLbsp_curve* curve, double* param, double* point, long* rc);
SPLINECORE_API void BSParamAtArcLength(long* rc, const ZDLbsp_curve* curve, double totalLength, double u0,
                                       double length, double u1, double* param);
SPLINECORE_API void BSPointAtDistance(long* rc, const ZDLbsp_curve* curve, const double* startParam,
                                      const double* distance, const double* accuracy, double* param);
SPLINECORE_API void BSStrokeCurve(const ZDLbsp_curve* curve, long* count, double** points, long mode, long* rc);
SPLINECORE_API void BSInsertKnot(long* rc, ZDLbsp_curve* curve, const double* u, const long* count,
                                 const int16_t* asTimes);
SPLINECORE_API void BSRaiseKnotMultToDegree(const ZDLbsp_curve* in, ZDLbsp_curve* out, long* rc);
SPLINECORE_API void BSCountKnotSpans(long* rc, const int16_t* order, const int32_t* numPoles, const double* knots,
                                     long* spans, double* values, int32_t* mults);
SPLINECORE_API void BSRaiseDegree(long* rc, ZDLbsp_curve* curve, const int16_t* newDegree, const int16_t* inPlace);
SPLINECORE_API void BSRemoveKnotsNoChange(const ZDLbsp_curve* in, long first, long last, double tol, ZDLbsp_curve* out,
                                          long* removed, double* workKnots, long* rc);
SPLINECORE_API void BSRemoveKnot(long* rc, const ZDLbsp_curve* curve, const double* u, const int16_t* keep,
                                 ZDLbsp_curve* out);
SPLINECORE_API void BSNormalizeKnots(long* rc, const int16_t* order, const int32_t* numPoles, double* knots);
SPLINECORE_API void BSMapKnotsToRange(long numKnots, double* knots, double lo, double hi, long* rc);
SPLINECORE_API void BSMakeEndKnotsMultiple(long* rc, ZDLbsp_curve* curve);
SPLINECORE_API void BSCurveToBezierSegments(long* rc, const ZDLbsp_curve* curve, long* count, ZDLbsp_curve** segments);
SPLINECORE_API void BSSplitCurve(long* rc, const ZDLbsp_curve* curve, const double* u, ZDLbsp_curve* first,
                                 ZDLbsp_curve* second, const int16_t* flag);
SPLINECORE_API void BSCurvePartBetweenParams(long* rc, const ZDLbsp_curve* curve, const double* u1, const double* u2,
                                             ZDLbsp_curve* part, const int16_t* flag);
SPLINECORE_API void BSInterpolatePoints(long count, const double* points, long order, long startFlag, long endFlag,
                                        long paramKind, const double* startTangent, const double* endTangent,
                                        ZDLbsp_curve* curve, long* rc);
SPLINECORE_API void BSModifyCurveThroughPoint(const ZDLbsp_curve* curve, double u, const double* point, long spread,
                                              long allocate, ZDLbsp_curve** result, long* rc);

// Projection onto a plane.
// BSCurveProjectToPlane(rc, curve, planePoint, planeNormal, direction, result): result = the
//   curve moved along direction (null: along the plane normal; either sense of it) onto the
//   plane through planePoint with normal planeNormal (any length).  The projection is exact:
//   the same order, knots, weights and flags, each pole carried to the plane; planar is set
//   when the projected poles do not lie on one line.  result may be the curve itself, or a
//   record with room for the curve's shape (BSNOROOM otherwise).  BSDEGENERATE for a zero or
//   non-finite normal or direction, BSNOSOLUTION for a direction within the projection
//   tolerance (entry 3, on the cosine) of the plane; a failed call leaves result unchanged.
SPLINECORE_API void BSCurveProjectToPlane(long* rc, const ZDLbsp_curve* curve, const double* planePoint,
                                          const double* planeNormal, const double* direction, ZDLbsp_curve* result);
// ---- end of evaluation, measures, knots and fitting ----

// ---- knots from poles and extreme points of spatial curves ----
// BSCurveKnotsFromPoints(rc, numPoles, poles, order, periodic, knots): knots receives
//   numPoles + order values for the poles (3 doubles each, taken as given: weighted poles of a
//   rational curve are measured weighted).  Not periodic: clamped on [0, 1], the interior knots
//   de Boor's averages of order - 1 chord-length parameters of the poles, so spans follow the
//   pole polygon; a polygon without length, or whose coinciding poles would empty a span, gets
//   uniform interior knots.  periodic non-zero: uniform unclamped knots with the domain [0, 1].
//   BSINARG for a null array, order outside 2..BS_MAX_ORDER, numPoles below order or above
//   BS_MAX_POLES, a pole not finite; BSNOMEMORY when the scratch fails.
// BSCurveExtrema(curve, direction, &count, work1, work2, params, points, rc): the points of the
//   domain where the height C(u) . direction is stationary (its derivative vanishes), span by
//   span in increasing parameter, count of them, with their parameters; the ends of the domain
//   are not added (a caller folding extremes takes them itself).  A span on which the height is
//   constant gives none.  params and points (3 doubles each) need room for (numPoles - order +
//   1) * order entries, which is never exceeded.  work1 and work2 are reserved workspace that
//   this library does not read (may be null).  BSINARG for a record that fails the check, a
//   null argument or a zero or non-finite direction; BSNOMEMORY when the scratch fails (count
//   0).
SPLINECORE_API void BSCurveKnotsFromPoints(long* rc, long numPoles, const double* poles, long order, long periodic,
                                           double* knots);
SPLINECORE_API void BSCurveExtrema(const ZDLbsp_curve* curve, const double* direction, long* count, int32_t* work1,
                                   double* work2, double* params, double* points, long* rc);

// ---- offsets, fitting, extension, locates and linking ----
// Shared rules of this section: every curve handed back is a new record (free it with
// BSfreecv) and every array of records a BSAllocMemory block (free it with BSFreeMemory after
// freeing its records).  After a failure nothing is handed back (pointers null, counts 0) and
// nothing leaks.  Distances compare with tolerance entry 1; fitted curves stay within the fit
// tolerance, entry 15, of what they approximate (data reduction: entry 10, the chord height).

// Relation codes of BSCurveInFence and BSCurveRegionLocate.
#define BS_RELATION_OUTSIDE 0
#define BS_RELATION_INSIDE 1
#define BS_RELATION_OVERLAP 2

// Origin codes of the chain-offset pieces that fill a corner between two members.
#define BS_ORIGIN_CORNER_LINE (-61)
#define BS_ORIGIN_CORNER_LINESTRING (-62)
#define BS_ORIGIN_CORNER_ARC (-63)
// The offset code of a member that is offset by the chain's side and distance.
#define BS_OFFSET_CODE_SIDE 51

// A prism fence: a polygon in the x-y plane of its own frame, swept along z from 0 to height.
// matrix (row by row, homogeneous) takes a world point (x, y, z, 1) into that frame (divided by
// its last coordinate); the identity for a fence drawn in the world's x-y plane.
typedef struct BSFenceRecord {
    double matrix[16];
    uint32_t numPoints;
    double* points;  // numPoints points of 3 doubles (z not read)
    double height;   // the planar callers pass 1.0
} BSFenceRecord;

// A closed region curve (the header of its record, its arrays still the owner's) and the
// matrix that takes world points into the region's frame.
typedef struct BSLocateRecord {
    double matrix[16];
    ZDLbsp_curve region;
    double scale;  // reserved (pass 1.0)
} BSLocateRecord;

// Input of BSLinkCurveEnds.  With 4-byte pointers: reserved0 at 0, numCurves 4, endPoints 8,
// reserved1 12, reserved2 16, reserved3 20, endFlags 24, reserved 28..47, tolerance 48.
typedef struct BSLinkInput {
    int16_t reserved0;
    int32_t numCurves;
    double* endPoints;  // per curve its start then its end point: 6 doubles a curve
    int16_t reserved1;
    int32_t reserved2;
    int32_t reserved3;
    int16_t* endFlags;  // per curve two flags (start, end): 0 keeps that end out of every link
    int32_t reserved4[5];
    double tolerance;  // ends nearer than this meet
} BSLinkInput;

// Result of BSLinkCurveEnds: the library writes numChains and fills the caller's arrays, each
// with room for numCurves entries, chains packed one after the other.
typedef struct BSCurveChains {
    int32_t numChains;
    int32_t* sizes;     // curves in chain j
    int32_t* indexes;   // the input index of each curve, in chain order
    int16_t* reversed;  // 1 when that curve runs from its end to its start in the chain
} BSCurveChains;

#ifdef __cplusplus
static_assert(sizeof(void*) != 4 || sizeof(BSLinkInput) == 56, "link input layout");
#endif

// Offsets of a planar curve, in its own plane, at a distance, on one side.
// BSCurveOffset(curve, distance, sideOrNormal, reserved, mode, 2, &flag, reservedBlock, &offset,
//   &numPieces, &numLoops, rc): *offset = the offset curve as one new record.  sideOrNormal is
//   either a side point in the curve's plane (the offset lies on the side where it is) or, when
//   it is a unit vector along the curve's plane normal (a point can never be one for a curve in
//   the plane z = 0), that normal: the offset then runs to the right of the curve seen from its
//   tip, to the left for a negative distance.  A straight curve takes it always as a side point.
//   mode 1 rounds the corners that the offset opens (circular arcs about the corner, so a
//   polygon comes back as a rational quadratic curve); any other mode extends the neighbouring
//   offsets to meet (a polygon comes back as a polygon of the same pole count).  Where the
//   distance exceeds the radius of curvature on the inner side the offset would loop: the loop
//   is cut out at its crossing, so the result has a corner there, and where the offset
//   overlaps itself at an inner corner both sides are trimmed to their meeting point.
//   numPieces (may be null) = the smooth pieces the result is made of, numLoops (may be null)
//   the loops cut out.  The 4th argument, *flag (pass 1) and reservedBlock are not read;
//   dimension must be 2.  rc: 0; 2 a bad record, null argument, distance not finite or its
//   size at most entry 1, dimension not 2, a side point on the curve, a curve with no plane
//   or no length; 3 no memory; 4 nothing is left of the offset (a circle or every segment
//   swallowed by the distance); 8 the offset could not be held within the fit tolerance
//   (entry 15) in bounded work: a span needing more than 2^14 exact samples, or a piece
//   still straying after four refits, or a cusp inside the curve whose loop does not close
//   (never a result off the distance).  A cusp by an open end whose loop cannot close
//   swallows that end: the offset starts (or ends) on the circle of the distance about it.
//   The samples follow the turning of the curve, not its parameter, so wide weights (1e-3 ..
//   1e3) cost no more than a few thousand of them.  Loops are cut where the offset of one
//   stretch crosses the offset of its neighbourhood; where far-apart parts of the curve come
//   nearer than twice the distance their offsets are not trimmed.
// BSOffsetCurveAndPieces(rc, curve, &distance, side, &mode, &dimension, &offset, &numPieces,
//   &pieces): the same offset (side is a side point or the normal as above), and also
//   *pieces = a new array of *numPieces records, the smooth pieces of the offset in order
//   (at least one).
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSCurveOffset(const ZDLbsp_curve* curve, double distance, const double* sideOrNormal, long reserved,
                                  long mode, long dimension, const int16_t* flag, const void* reservedBlock,
                                  ZDLbsp_curve** offset, long* numPieces, long* numLoops, long* rc);
SPLINECORE_API void BSOffsetCurveAndPieces(long* rc, const ZDLbsp_curve* curve, const double* distance,
                                           const double* side, const long* mode, const long* dimension,
                                           ZDLbsp_curve** offset, long* numPieces, ZDLbsp_curve*** pieces);

// BSChainOffset(count, members, side, normal, distances, numDistances, codes, mode, dimension,
//   closed, &numPieces, pieces, origins, &numLoops, startParams, endParams, pieceFlags, rc):
//   the offset of a chain of count curves that run end to start (within entry 1), lying in the
//   plane of normal.  side 1 puts the offset to the right of the chain seen from the normal's
//   tip (T x normal), 0 to the left.  distances[0 .. numDistances-1] (numDistances 1..count)
//   are the distances of the first members; later members take the last one given.  codes[0]
//   must be BS_OFFSET_CODE_SIDE (the only code; the others are not read).  mode non-zero
//   rounds the corners that open between members and inside them (arcs), 0 extends the
//   neighbours to meet.  closed non-zero: the last member joins the first (the corner there
//   is treated as well).  The caller gives 2*count + 1 slots in pieces, origins, startParams,
//   endParams and pieceFlags; the library fills numPieces of them in chain order: pieces[i] a
//   new record (BSfreecv), origins[i] the member it is the offset of, or a negative corner
//   code (BS_ORIGIN_CORNER_*), startParams / endParams the range of that member's parameters
//   it comes from (corners: 0, 0), pieceFlags[i] 1 when the piece was trimmed at a loop or an
//   inner corner.  numLoops = the loops cut out.  dimension must be 2.  numLoops,
//   startParams, endParams and pieceFlags may be null.  rc as BSCurveOffset (a member whose
//   offset vanishes is left out; 4 when all do); after a failure no slot is written and
//   numPieces is 0.
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSChainOffset(long count, const ZDLbsp_curve* const* members, long side, const double* normal,
                                  const double* distances, long numDistances, const long* codes, int16_t mode,
                                  long dimension, int16_t closed, long* numPieces, ZDLbsp_curve** pieces, long* origins,
                                  long* numLoops, double* startParams, double* endParams, long* pieceFlags, long* rc);

// Least-squares fitting.
// BSFitRational(count, points, order, maxPoles, paramKind, rational, startTangentFlag,
//   endTangentFlag, closed, r1, r2, r3, startTangent, endTangent, v3, v4, r4 .. r14, &curve,
//   r15, r16, r17, worstPoint, rc): *curve = a new clamped curve of the order (2..16) whose
//   distance from every one of the count points (3 doubles each, count >= 2) is within the fit
//   tolerance (entry 15), ending exactly at the first and last points, parameters by chord
//   length (paramKind 0), centripetal (1) or uniform (2) spacing over [0, 1].  Knots are added
//   where the fit strays until it holds, with at most maxPoles poles (0: no bound but count);
//   when that bound is reached before the tolerance the curve through every point is given.
//   Flags non-zero fix the end tangents to the directions startTangent / endTangent (their
//   length is taken as the total chord, as BSInterpolatePoints does).  closed non-zero: the
//   last point is taken as the first (the curve closes on it).  rational non-zero gives a
//   rational record (weights 1).  worstPoint (may be null) = the point farthest from the fit.
//   r1 .. r17, v3 and v4 are reserved (not read).  rc: 0; 2 a null argument, count, order,
//   paramKind or maxPoles out of range, coincident consecutive points, a zero fixed tangent;
//   3 no memory; 46 the interpolation fallback met a singular system.
// BSDataReduction(curve, order, maxPoles, startTangent, endTangent, freeEnds, paramKind, r1,
//   r2, &startPoint, r3, &endPoint, &result, rc): *result = a curve with as few poles as the
//   knot refinement needs to stay within the chord height (entry 10) of the given one, of the
//   given order (0: the curve's own) and at most maxPoles poles (0: no bound).  The ends are
//   kept, unless freeEnds is non-zero: then they may move within the chord height.
//   startTangent / endTangent (may be null or zero: free) fix the end tangent directions.
//   startPoint and endPoint (may be null) = the result's ends.  The result keeps the curve's
//   own parameters, so paramKind is not read; r1 .. r3 reserved.  rc: 0; 2 a
//   bad record or argument; 3 no memory; 8 no fit within maxPoles.
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSFitRational(long count, const double* points, long order, long maxPoles, long paramKind,
                                  long rational, long startTangentFlag, long endTangentFlag, long closed, long r1,
                                  long r2, long r3, const double* startTangent, const double* endTangent,
                                  const double* v3, const double* v4, long r4, long r5, long r6, long r7, long r8,
                                  long r9, long r10, long r11, long r12, long r13, long r14, ZDLbsp_curve** curve,
                                  long r15, long r16, long r17, double* worstPoint, long* rc);
SPLINECORE_API void BSDataReduction(const ZDLbsp_curve* curve, long order, long maxPoles, const double* startTangent,
                                    const double* endTangent, long freeEnds, long paramKind, long r1, long r2,
                                    double* startPoint, long r3, double* endPoint, ZDLbsp_curve** result, long* rc);

// Extension of an open curve beyond its ends.
// BSExtendCurveByDistance(curve, endPoint, distance, result, &reached, rc): the curve with the
//   end at endPoint (within entry 1 of the start or the end) continued by arc length distance:
//   the end piece's own polynomial (rational: the same conic) carries on, so tangent and
//   curvature at the old end are kept and the old part is unchanged.  result (caller's record,
//   room for numPoles + 6*order - 3 poles, knots and weights) receives it, parameters running
//   on beyond the old end.  reached = the length added.  rc 5 (BSNOTEXTENDABLE) when the end
//   cannot go that far: a closed curve, an end with no tangent, a distance that is 0 or less
//   (no infinite extension), a conic that would close on itself, a continuation that runs
//   off to infinity: result then holds the curve extended as far as it could go (at worst a
//   copy) and reached says how far.  rc: 0; 2 a bad record, null argument, endPoint at
//   neither end; 3 no memory; 11 no room in result.
// BSExtendCurveToPoint(rc, curve, endPoint, point, result): the end at endPoint carried on to
//   end exactly at point: by the natural continuation when point lies on it (within entry 1),
//   otherwise by a piece of the curve's order appended with the end tangent kept (a polygon
//   gets one more side).  result: room for numPoles + 6*order - 3 poles.  rc: 0; 2 as above;
//   5 a closed curve or a point at the end itself; 3; 11.
// BSExtendCurve(curve, distance, &end, &result, mode, rc): BSExtendCurveByDistance at the
//   start (end 0), the end (1) or both (2) into a new record *result.  *end is written back
//   with the ends that reached the distance (0, 1, 2, or -1 for none).  mode is reserved
//   (pass 0).  rc: as BSExtendCurveByDistance, except that a 5 hands nothing back.
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSExtendCurveByDistance(const ZDLbsp_curve* curve, const double* endPoint, double distance,
                                            ZDLbsp_curve* result, double* reached, long* rc);
SPLINECORE_API void BSExtendCurveToPoint(long* rc, const ZDLbsp_curve* curve, const double* endPoint,
                                         const double* point, ZDLbsp_curve* result);
SPLINECORE_API void BSExtendCurve(const ZDLbsp_curve* curve, double distance, int16_t* end, ZDLbsp_curve** result,
                                  long mode, long* rc);

// Locates.  The curve is followed within the chord height (entry 10) and its points are taken
// into the fence's or region's frame by its matrix.  relation: BS_RELATION_INSIDE when every
// point is inside, BS_RELATION_OUTSIDE when every point is outside and the curve crosses no
// side, BS_RELATION_OVERLAP when it crosses or touches a side (within entry 1).
// BSCurveInFence(fence, curve, &relation, rc): inside the polygon (closed by its last side)
//   and between z = 0 and z = height.  rc: 0; 2 a bad record, null argument, fewer than 3
//   fence points; 3 no memory.
// BSCurveRegionLocate(region, curve, &relation, rc): against the area the region curve
//   encloses (closed by the chord between its ends, in the plane z = 0 of its frame).  A closed
//   located curve whose area holds the whole region (a pick disc round a small region)
//   overlaps it.  rc as above; 2 also for a bad region record.
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSCurveInFence(const BSFenceRecord* fence, const ZDLbsp_curve* curve, long* relation, long* rc);
SPLINECORE_API void BSCurveRegionLocate(const BSLocateRecord* region, const ZDLbsp_curve* curve, long* relation,
                                        long* rc);

// BSLinkCurveEnds(input, chains, rc): links numCurves curves, given by their end points in
//   any order and direction, into chains whose neighbours meet end to start within the
//   tolerance (0 or less: entry 1).  Each curve is in exactly one chain; an open chain starts
//   at a free end (an end that meets no other), a closed chain at its lowest curve index.
//   The first curve of a chain runs forward unless it must turn to start at a free end.
//   rc: 0; 2 a null argument, numCurves below 1 or null arrays; 3 no memory.
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSLinkCurveEnds(const BSLinkInput* input, BSCurveChains* chains, long* rc);
// ---- end of offsets, fitting, extension, locates and linking ----


// ---- intersections and distances of curves ----
// Shared rules of this section.  The solvers work in the x-y plane (z is not compared; points
// come back with z 0).  Points are on both curves within entry 1 (distance tolerance).  Every
// array handed back is a BSAllocMemory block the caller frees with BSFreeMemory; after a
// failure nothing is handed back (pointers null, counts 0).  A bad record or null argument is
// BSINARG, a failed heap BSNOMEMORY.
//
// BSSegmentIntersect(seg1, seg2, &count, points, aux1, aux2, rc): segments as x1, y1, x2, y2.
//   count 0, 1 (they cross or touch, also at an end within the tolerance) or 2 (they overlap:
//   the two ends of the common stretch, in the direction of seg1).  aux1, aux2 are not used.
// BSLineConicIntersect(lineStart, lineEnd, infinite, centre, arcStart, arcEnd, normal, radius,
//   isArc, startDir, endDir, &numInt, points, rc): the segment (the whole line with infinite
//   non-zero) against a circle (isArc 0) or the circular arc from startDir to endDir turning
//   about normal (its z sign: +1 counter-clockwise; isArc 1; equal directions: a whole turn).
//   numInt 0, 1 (tangent within the tolerance) or 2; points: room for 2 points of 3 doubles.
//   A point within the tolerance of an end of the segment or the arc counts as on it.
// BSCircleCircleIntersect(centre1, radius1, normal1, centre2, radius2, normal2, &count, points,
//   rc): the meeting points of two circles lying in the plane through centre1 normal to normal1
//   (normal2 must be parallel to it: BSDEGENERATE otherwise): count 0, 1 (touching from outside
//   or inside, within the tolerance) or 2, points[2][3].  Coincident circles have no meeting
//   point of their own: count 0.  A second centre off the first plane: count 0.  Radii above 0.
// BSConicConicIntersect(&d1, &d2, capPoints, capOverlaps, buffers..., &numPoints, &numOverlaps,
//   &flagPoints, &flagOverlaps, &points, &params1, &params2, &overlaps, &overlapParams1,
//   &overlapParams2, rc): two circles or circular arcs (descriptors below), outputs as
//   BSCurveCurveIntersect.  Arcs of one circle give their common stretches as overlaps, their
//   ends in counter-clockwise order; a stretch shorter than the tolerance is a point.
//   Parameters are those of each descriptor's interchange curve (the angle swept from its start
//   when it has none).
// BSCurveCurveIntersect(c1, c2, flag, capPoints, capOverlaps, pointsBuf, params1Buf, params2Buf,
//   overlapsBuf, overlapParams1Buf, overlapParams2Buf, &numPoints, &numOverlaps, &flagPoints,
//   &flagOverlaps, &points, &params1, &params2, &overlaps, &overlapParams1, &overlapParams2, rc):
//   the isolated intersection points (3 doubles each) with the parameter of each on c1 and on
//   c2, and the overlaps: stretches where the curves coincide within the distance tolerance,
//   each given once by its two end points (6 doubles), its start and end parameter on c1
//   (running with c1; a start above the end on a closed c1 runs over its seam) and the matching
//   two on c2.  A stretch runs to where the curves part (an end of either curve, a corner, or,
//   where they come apart smoothly, the last place within half the tolerance), wherever it
//   lies on either curve; curves within the tolerance of each other along a stretch far longer
//   than one contact of their curvatures explains coincide there.  Tangencies are points; a
//   crossing at a knot, a joint of pieces or the seam of a closed curve is given once, and a
//   point at an overlap end only as that end.  Results go to the caller's buffers when their
//   capacity holds them (flag 0); otherwise (capacity 0, or more results than it) to new
//   arrays, flag 1, the buffers untouched.  The allocated-array pointers may be null when the
//   capacity is always enough; when it is not, the call fails with BSNOROOM (11), both counts 0
//   and nothing allocated.  flag (the 3rd argument) is reserved (pass 1).  The search is bounded
//   (2,000,000 subdivision steps and projections and 2,000 per span of the two curves, far
//   above what crossing or coinciding curves of any size need); a pair that would take more
//   (two curves that touch once and stay within the tolerance of each other over dozens of
//   strongly bent pieces about the contact) fails with BSWORKLIMIT (13), nothing handed back
//   (counts 0, the array pointers null, the caller's buffers untouched), never with part of the
//   answer.
// BSCurveSelfIntersect(rc, curve, &numPoints, &params1, &params2, &numOverlaps, &ovA, &ovB,
//   &ovC, &ovD): the points where the curve crosses or touches itself, each as its two
//   parameters (params1 < params2); the joints of pieces and the seam of a closed curve are no
//   such points.  Overlaps (a polygon retracing a side): ovA..ovB the first stretch and ovC..ovD
//   the second, in parameters.  An order-2 curve is answered side by side, exactly.  The search
//   has the bound of BSCurveCurveIntersect (the curve's spans counted once for each side), with
//   the same BSWORKLIMIT when it is reached (a curve that runs back within the tolerance of
//   itself over many strongly bent pieces): counts 0 and every array pointer null.
// BSPolylineSelfIntersect(rc, &n, points, &selfIntersecting): 1 when the polygon of n points (3
//   doubles each) crosses, touches or retraces itself in space (two sides within the distance
//   tolerance of one another), else 0; neighbouring sides meeting at their vertex and a closed
//   polygon's seam do not count.  Allocates nothing.
// BSPolynomialRoots(rc, degree, coefs, &lo, &hi, &count, roots): the real roots in [lo, hi] of
//   sum coefs[j] x^j (degree 0..BS_MAX_ORDER), ascending, a multiple root once; the bounds may be
//   as wide as +-1e30 (every root lies within the coefficients' Cauchy bound); roots needs room
//   for degree values.
// BSCurveCurveMinDist(c1, c2, &count, &params1, &params2, &points1, &points2, &distance, rc):
//   distance = the least distance between the curves (0 when they meet) and every pair that
//   attains it within the tolerance (at most 64, nearest first, each once), interior pairs
//   and ends alike; four new arrays (points 3 doubles each).  Curves whose poles all lie at one
//   height z are solved in that plane (the points get that z); any others in space, from the
//   global projection of one curve onto the other narrowed at each of its local minima.
//   Every C0 joint (a knot of multiplicity order - 1 or more, so every vertex of an order-2
//   curve) and every end is a candidate with its foot on the other curve.  Where the minimum
//   is held along a whole stretch (concentric arcs, coincident curves) one pair stands for
//   the stretch.  Circular and elliptic arcs against each other or against segments in one
//   plane, and two segments anywhere, are answered in closed form (two segments: one pair, the
//   middle of the shared stretch where they run parallel).  BSWORKLIMIT when the search
//   reached its work bound (count 0, nothing allocated).
// BSCurveCurveLocalMinDist(rc, c1, c2, start1, start2, result, &t1, &t2): from the feet of the
//   two start points, Newton on the pairs where the connecting segment is normal to both curves
//   (it converges to minima, maxima and saddles alike); result = the two points (6 doubles),
//   t1, t2 their parameters.  BSNOTFOUND (-1) when it does not converge or ends at a pair that
//   is not normal to both (held at the end of an open curve).  Coincident points count as normal.
// BSCurveSamplePoints(curve, mode, &count, params, points, rc): the points at the Greville
//   abscissae of the poles and halfway between consecutive ones: 2 numPoles - 1 parameters and
//   points (3 doubles each) in caller buffers.  mode is reserved (pass 1).
// BSCurveVectorsAtParam(rc, curve, &t, A, B, &flag): A = the curvature vector at t (the second
//   derivative by arc length: pointing to the centre of curvature, of length the curvature; 0
//   on a straight stretch), B = the unit tangent; flag = 1 (A and B zero) where the first
//   derivative vanishes.
// ---------------------------------------------------------------------------------------------

// Input of BSConicConicIntersect: a circle or circular arc.  Offsets: kind 4, centre 8, start
// 32, end 56, normal 128, startDir 152, endDir 176, radius 248, sweep 256, curve 288; 296 bytes.
#define BS_CONIC_KIND_CIRCLE 2
#define BS_CONIC_KIND_ARC 6
typedef struct BSConicDescriptor {
    int16_t reserved0;  // 1
    int16_t reserved1;  // 1
    int16_t kind;       // BS_CONIC_KIND_ARC or BS_CONIC_KIND_CIRCLE
    int16_t reserved2;
    double centre[3];
    double start[3];  // start point (a circle: any point on it, the angles' origin)
    double end[3];    // end point (arcs)
    double reserved3[6];
    double normal[3];    // (0, 0, 1) counter-clockwise, (0, 0, -1) clockwise
    double startDir[3];  // unit vector from the centre to the start (arcs)
    double endDir[3];    // unit vector from the centre to the end (arcs)
    double reserved4[6];
    double radius;
    double sweep;  // arcs: the swept angle in (0, 2pi]
    double reserved5[3];
    union {
        ZDLbsp_curve* curve;  // the conic's interchange curve (may be null)
        uint64_t curveSlot;
    };
} BSConicDescriptor;

#ifdef __cplusplus
static_assert(sizeof(BSConicDescriptor) == 296, "conic descriptor layout");
#endif

SPLINECORE_API void BSSegmentIntersect(const double* seg1, const double* seg2, long* count, double points[][2],
                                       double* aux1, double* aux2, long* rc);
SPLINECORE_API void BSLineConicIntersect(const double* lineStart, const double* lineEnd, long infinite,
                                         const double* centre, const double* arcStart, const double* arcEnd,
                                         const double* normal, double radius, int16_t isArc, const double* startDir,
                                         const double* endDir, long* numInt, double* points, long* rc);
SPLINECORE_API void BSCircleCircleIntersect(const double* centre1, double radius1, const double* normal1,
                                            const double* centre2, double radius2, const double* normal2,
                                            int16_t* count, double points[][3], long* rc);
SPLINECORE_API void BSConicConicIntersect(const BSConicDescriptor* d1, const BSConicDescriptor* d2, long capPoints,
                                          long capOverlaps, double* pointsBuf, double* params1Buf, double* params2Buf,
                                          double* overlapsBuf, double* overlapParams1Buf, double* overlapParams2Buf,
                                          long* numPoints, long* numOverlaps, int16_t* flagPoints,
                                          int16_t* flagOverlaps, double** points, double** params1, double** params2,
                                          double** overlaps, double** overlapParams1, double** overlapParams2,
                                          long* rc);
SPLINECORE_API void BSCurveCurveIntersect(const ZDLbsp_curve* c1, const ZDLbsp_curve* c2, long flag, long capPoints,
                                          long capOverlaps, double* pointsBuf, double* params1Buf, double* params2Buf,
                                          double* overlapsBuf, double* overlapParams1Buf, double* overlapParams2Buf,
                                          long* numPoints, long* numOverlaps, int16_t* flagPoints,
                                          int16_t* flagOverlaps, double** points, double** params1, double** params2,
                                          double** overlaps, double** overlapParams1, double** overlapParams2,
                                          long* rc);
SPLINECORE_API void BSCurveSelfIntersect(long* rc, const ZDLbsp_curve* curve, long* numPoints, double** params1,
                                         double** params2, long* numOverlaps, double** ovA, double** ovB, double** ovC,
                                         double** ovD);
SPLINECORE_API void BSPolylineSelfIntersect(long* rc, const long* n, const double* points, int* selfIntersecting);
SPLINECORE_API void BSPolynomialRoots(long* rc, int16_t degree, const double* coefs, const double* lo, const double* hi,
                                      int16_t* count, double* roots);
SPLINECORE_API void BSCurveCurveMinDist(const ZDLbsp_curve* c1, const ZDLbsp_curve* c2, long* count, double** params1,
                                        double** params2, double** points1, double** points2, double* distance,
                                        long* rc);
SPLINECORE_API void BSCurveCurveLocalMinDist(long* rc, const ZDLbsp_curve* c1, const ZDLbsp_curve* c2,
                                             const double* start1, const double* start2, double* result, double* t1,
                                             double* t2);
SPLINECORE_API void BSCurveSamplePoints(const ZDLbsp_curve* curve, long mode, long* count, double* params,
                                        double* points, long* rc);
SPLINECORE_API void BSCurveVectorsAtParam(long* rc, const ZDLbsp_curve* curve, const double* t, double* A, double* B,
                                          int16_t* flag);
// ---- end of intersections and distances of curves ----

// ---- fillets and parts of curves ----
// BSFilletCurveCurve(rc, c1, c2, g1, g2, side, &radius, fillet, centre, params): the circle of
//   the radius touching both planar curves (z ignored), its centre on the side of each curve
//   where the side point lies (the side told at the feet of g1 and g2), the touching points
//   within both domains and, among several, the pair nearest to the feet of g1, g2.  fillet
//   (the caller's arrays: room for 7 poles, 10 knots and 7 weights is always enough) receives
//   the shorter arc between the touching points, counter-clockwise, as a rational quadratic of
//   one or two spans.  centre (3 doubles) and params (the parameters of the touching points on
//   c1 and c2) are written on success and may be null.  rc 0 exactly when such a fillet was
//   found; BSNOSOLUTION when none was (or the side point lies on a curve), BSINARG for a null
//   argument or a radius not above the distance tolerance, BSNOROOM when fillet is too small.
// BSPartOfCurve(rc, curve, first, middle, second, part): the part between the two parameters;
//   on a closed curve (closed flag or ends within entry 1) the one holding middle: between them
//   when min < middle < max, else the one over the seam.  part needs room for numPoles +
//   2 order - 1 poles (numPoles on an open curve) with their knots and weights.  Equal
//   parameters are BSINARG.
// BSPartialDelete(curve, first, middle, second, &count, piece1, piece2, rc): what is left when
//   the part between the parameters is removed (the one holding middle on a closed curve):
//   count 1 (an end removed, or a closed curve: piece1, room numPoles + order - 1) or 2 (piece1
//   from the start, piece2 to the end, room numPoles each; piece2 may be null only for a closed
//   curve).  The whole curve or two parameters within the knot tolerance are BSINARG.
SPLINECORE_API void BSFilletCurveCurve(long* rc, const ZDLbsp_curve* c1, const ZDLbsp_curve* c2, const double* g1,
                                       const double* g2, const double* side, const double* radius, ZDLbsp_curve* fillet,
                                       double* centre, double* params);
SPLINECORE_API void BSPartOfCurve(long* rc, const ZDLbsp_curve* curve, double first, double middle, double second,
                                  ZDLbsp_curve* part);
SPLINECORE_API void BSPartialDelete(const ZDLbsp_curve* curve, double first, double middle, double second, long* count,
                                    ZDLbsp_curve* piece1, ZDLbsp_curve* piece2, long* rc);
// ---- end of fillets and parts of curves ----

// =============================================================================================
// Surfaces.  Pole (i, j), i along u and j along v, is pole j * uNumPoles + i (u runs fastest:
// each v index holds one row of poles along u), weighted like the poles of a curve.  Every
// function checks its surface as the records are checked (orders 2..16, counts, knots finite
// and non-decreasing over a non-empty domain in both directions, weights above 0): a null
// record is BSINARG, a contradictory one BSBADRECORD.  A destination surface gives its room as
// a destination curve does (heap arrays by their allocated size, caller arrays by its counts).
// =============================================================================================

// Kinds of BSSurfaceDescriptor.kind.  The exact kinds hold where every point of the surface
// lies on the analytic surface within the distance tolerance (entry 1): the rational surfaces
// that this library builds for them.  The near kinds (4, 5, 7, 8) hold within the fit
// tolerance (entry 15) only: a polynomial approximation, a fit.
#define BS_SURF_PLANE 0
#define BS_SURF_SPHERE 1
#define BS_SURF_CYLINDER 2
#define BS_SURF_CONE 3
#define BS_SURF_NEAR_CYLINDER 4
#define BS_SURF_NEAR_CONE 5
#define BS_SURF_TORUS 6
#define BS_SURF_NEAR_TORUS 7
#define BS_SURF_NEAR_SPHERE 8
#define BS_SURF_EXTRUSION 97
#define BS_SURF_REVOLUTION 98
#define BS_SURF_GENERAL 99  // none of the above

// The analysis record of the recognisers.  The caller zeroes status, sets surface, curve null,
// and hasRange with the four range values when the analysis is to look at that part of the
// domain only; the library writes the rest.  With 4-byte pointers the fields sit at these
// byte offsets: status 0, kind 2, hasRange 4, uStart 8, uEnd 16, vStart 24, vEnd 32,
// sameSense 40, origin 48, origin2 72, axis 216, refDir 240, auxDir 264, refDir2 312,
// value1 336, value2 344, angle 360, count 384, surface 388, curve 392 (400 bytes).
// What each kind fills (directions are unit vectors, angles radians):
// - plane: origin a point of it, axis its unit normal.
// - sphere, near sphere: origin the centre, value1 the radius, axis the pole direction,
//   refDir (and refDir2) the direction from the centre to the start of the equator's seam.
// - cylinder, cone (and near): origin and origin2 the feet on the axis of the two ends of the
//   surface's extent along it, axis from origin toward origin2, value1 and value2 the radii
//   there, count 2, refDir from the axis toward the seam, angle the half-angle of a cone (0
//   for a cylinder, in (0, pi/2) otherwise).
// - torus (and near): origin the centre, axis the axis, refDir from the centre toward the
//   centre of the tube circle of the seam meridian, auxDir = refDir x axis (the normal of that
//   meridian's plane), value1 the tube radius (> 0), value2 the signed major radius: negative
//   for the inner part of a spindle torus, whose meridian arcs lie beyond the axis from their
//   circle's centre.
// - extrusion: curve a new curve (the surface's first iso curve across the sweep), axis the
//   sweep direction, value1 the sweep length, origin the curve's start.
// - revolution: curve a new curve (the profile at the start of the turn), origin a point of
//   the axis, axis its direction (the turn runs counter-clockwise about it), value1 the sweep
//   in radians (2 pi for a whole turn).
// sameSense = 1 when the u x v derivative cross product points away from the centre (sphere),
// the axis (cylinder, cone) or the tube's centre circle (torus), else 0.
typedef struct BSSurfaceDescriptor {
    int16_t status;
    int16_t kind;
    int16_t hasRange;
    int16_t reserved0;
    double uStart, uEnd, vStart, vEnd;
    int16_t sameSense;
    int16_t reserved1[3];
    double origin[3];
    double origin2[3];
    double reserved2[15];
    double axis[3];
    double refDir[3];
    double auxDir[3];
    double reserved3[3];
    double refDir2[3];
    double value1;
    double value2;
    double reserved4;
    double angle;
    double reserved5[2];
    int16_t count;
    int16_t reserved6;
    ZDLbsp_surface* surface;
    ZDLbsp_curve* curve;
    int32_t reserved7;
} BSSurfaceDescriptor;

#ifdef __cplusplus
static_assert(sizeof(void*) != 4 || sizeof(BSSurfaceDescriptor) == 400, "surface descriptor layout");
static_assert(offsetof(BSSurfaceDescriptor, sameSense) == 40 && offsetof(BSSurfaceDescriptor, origin) == 48 &&
                  offsetof(BSSurfaceDescriptor, origin2) == 72 && offsetof(BSSurfaceDescriptor, axis) == 216 &&
                  offsetof(BSSurfaceDescriptor, refDir) == 240 && offsetof(BSSurfaceDescriptor, auxDir) == 264 &&
                  offsetof(BSSurfaceDescriptor, refDir2) == 312 && offsetof(BSSurfaceDescriptor, value1) == 336 &&
                  offsetof(BSSurfaceDescriptor, value2) == 344 && offsetof(BSSurfaceDescriptor, angle) == 360 &&
                  offsetof(BSSurfaceDescriptor, count) == 384,
              "surface descriptor field offsets");
static_assert(sizeof(void*) != 4 ||
                  (offsetof(BSSurfaceDescriptor, surface) == 388 && offsetof(BSSurfaceDescriptor, curve) == 392),
              "surface descriptor pointer offsets");
#endif

// Construction into a caller's surface (from BSAllocSurface, or with room as stated).  u runs
// along the given curve in each; the surface gets posOrient 1, planar 0, closure flags as
// BSSurfaceSetClosure finds them.
// BSProjectedSurface(rc, curve, p0, p1, surface): the extrusion of the curve by p1 - p0:
//   order (curve's, 2), poles (numPoles, 2), u knots the curve's, v knots 0 0 1 1.  rc 0; 2 a
//   null argument or bad curve; 4 p0 = p1; 11 no room.
// BSRuledSurface(rc, curve0, curve1, surface): the rulings between curve0 (v = 0) and curve1
//   (v = 1) at equal parameters, both curves taken over [0, 1] (their knots mapped linearly
//   there).  Curves of unequal order or knots are first made compatible (degree raised, knots
//   merged, ends clamped), so the surface's pole count may exceed either curve's; a rational
//   curve makes the surface rational.  rc 0; 2; 3 no memory; 11 no room (the room it needs:
//   uOrder the higher order, uNumPoles as BSCurvesMakeCompatible would give).
// BSRevolvedSurface(rc, axisPoint0, axisPoint1, curve, full, startDegrees, sweepDegrees,
//   surface): the curve turned about the line through the axis points, counter-clockwise seen
//   from axisPoint1, from startDegrees by sweepDegrees (full non-zero: a whole turn from the
//   curve's own place; the angles are not read).  Exact: v is the rational quadratic circle
//   of 3 arcs, 7 poles, knots 0 0 0 1/3 1/3 2/3 2/3 1 1 1, so the surface is always rational
//   with (curve's order, 3) and (numPoles, 7) poles.  A negative sweep turns clockwise; a
//   sweep is at most 360 degrees in size.  rc 0; 2 a null or bad argument, a sweep of 0 or
//   beyond a turn; 4 coincident axis points; 11 no room.
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSProjectedSurface(long* rc, const ZDLbsp_curve* curve, const double* p0, const double* p1,
                                       ZDLbsp_surface* surface);
SPLINECORE_API void BSRuledSurface(long* rc, const ZDLbsp_curve* curve0, const ZDLbsp_curve* curve1,
                                   ZDLbsp_surface* surface);
SPLINECORE_API void BSRevolvedSurface(long* rc, const double* axisPoint0, const double* axisPoint1,
                                      const ZDLbsp_curve* curve, long full, double startDegrees, double sweepDegrees,
                                      ZDLbsp_surface* surface);

// Point questions.  Parameters outside the domain evaluate the continuation of the edge
// patches; non-finite parameters are BSINARG.  BSSurfaceEval and BSSurfaceNormal check the
// record's shape only (orders, counts, arrays, a non-empty domain), so a point costs no pass
// over the poles: a record with decreasing knots or weights of 0 evaluates to garbage but is
// never read outside its arrays (the grid and list forms check it fully).
// BSSurfaceEval(surface, u, v, numDerivs, out, rc): numDerivs 0: out = the point (3 doubles);
//   1: the point, Su, Sv (9); 2: also Suu, Suv, Svv (18).
// BSSurfaceNormal(surface, u, v, reserved, extra, position, normal, rc): normal = the unit
//   vector along Su x Sv (whatever posOrient says: callers apply it); at a collapsed edge the
//   limit of the normals of the points beside it.  position (may be null) = the point; extra
//   (may be null) = |Su x Sv| at (u, v), 0 at a collapsed edge.  rc 4 when no normal exists.
// BSSurfaceNormalFromDerivatives(rc, position, normal, planePoint, result): result = the foot
//   of position on the plane through planePoint with that normal (any length).  rc 4 for a
//   zero normal.
// BSSurfaceEvalGrid(rc, surface, uCount, uParams, vCount, vParams, points): the points at
//   every (uParams[i], vParams[j]), point (i, j) at points[3 * (j * uCount + i)] (u fastest,
//   as the poles); counts at least 1.
// BSSurfaceEvalPoints(surface, count, params, points, rc): count points at the pairs
//   (params[2k], params[2k+1]).
// Neither allocates beyond scratch, and neither fails for want of it (it evaluates point by
// point then).
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSSurfaceEval(const ZDLbsp_surface* surface, double u, double v, long numDerivs, double* out,
                                  long* rc);
SPLINECORE_API void BSSurfaceNormal(const ZDLbsp_surface* surface, double u, double v, long reserved, double* extra,
                                    double* position, double* normal, long* rc);
SPLINECORE_API void BSSurfaceNormalFromDerivatives(long* rc, const double* position, const double* normal,
                                                   const double* planePoint, double* result);
SPLINECORE_API void BSSurfaceEvalGrid(long* rc, const ZDLbsp_surface* surface, long uCount, const double* uParams,
                                      long vCount, const double* vParams, double* points);
SPLINECORE_API void BSSurfaceEvalPoints(const ZDLbsp_surface* surface, long count, const double* params, double* points,
                                        long* rc);

// Edges, iso curves and closure.
// BSSurfaceIsoCurve(rc, surface, direction, parameter, relative, curve): the exact curve of
//   constant parameter into the caller's curve: direction 1 fixes u = parameter (the curve runs
//   along v: vOrder, vNumPoles, the v knots), 2 fixes v (runs along u).  relative non-zero
//   reads the parameter on [0, 1] across the domain (0 the low edge, 1 the high edge); 0 reads
//   it as a surface parameter.  (Callers differ here: the edge curves of a plane patch are
//   asked for at 0 and 1 with relative 1, the rulings' ends of a ruled surface at its end
//   knots, which are 0 and 1 on every ruled surface this library builds, and the iso curves
//   of typed surfaces at surface parameters with relative 0.)  The curve is rational with the
//   surface.  A parameter outside the domain by at most the distance tolerance (entry 1)
//   times the domain's length is taken at the edge.  rc 0; 2 a bad argument, a direction
//   other than 1 or 2, a parameter farther outside; 3 no scratch; 11 no room in the curve.
// BSSurfaceSeamTest(rc, surface, direction, reserved, flag): direction 0 u, 1 v.  flag 0 when
//   the direction is closed and the surface crosses the seam with a continuous tangent plane
//   (the derivatives across the seam agree in direction within 1e-7 radians at sample
//   points where they do not vanish; a periodic direction always does), 1 otherwise (an open
//   direction, a crease).
// BSSurfaceDegenerateEdges(surface, uLow, uHigh, vLow, vHigh, rc): each flag (16 bits) 1 when
//   that edge collapses to a point within the distance tolerance (uLow: the edge u = the low
//   end of u), else 0.
// BSSurfaceSetClosure(surface, rc): sets uClosed (the edges at both ends of u coincide within
//   the distance tolerance), vClosed likewise, uPeriodic (closed with unclamped u knots whose
//   first and last poles wrap: poles i and nu - p + i agree for i < p) and vPeriodic.
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSSurfaceIsoCurve(long* rc, const ZDLbsp_surface* surface, int16_t direction, double parameter,
                                      int16_t relative, ZDLbsp_curve* curve);
SPLINECORE_API void BSSurfaceSeamTest(long* rc, const ZDLbsp_surface* surface, long direction, long reserved,
                                      int16_t* flag);
SPLINECORE_API void BSSurfaceDegenerateEdges(const ZDLbsp_surface* surface, int16_t* uLow, int16_t* uHigh,
                                             int16_t* vLow, int16_t* vHigh, long* rc);
SPLINECORE_API void BSSurfaceSetClosure(ZDLbsp_surface* surface, long* rc);

// Recognisers: fill the descriptor for its surface (see BSSurfaceDescriptor).
// BSSurfaceRecognize(descriptor, reserved, mode, rc): mode 99 looks for the analytic kinds
//   (0 to 8; 99 when none holds); any other mode also for an extrusion (97) and a surface of
//   revolution (98), after the analytic kinds: a cylinder is 2 or 4 and a sphere 1 or 8 even
//   though they are revolutions too (the two forms below give those shapes' swept form),
//   while a plane that is an extrusion or a revolution (a flat ring) is given as 97 or 98,
//   and as 0 only when it is neither.  The second argument is reserved.
// BSSurfaceRecognizeProjected(descriptor, rc): the extrusion form only: kind 97 with its
//   curve, or 99.
// BSSurfaceRecognizeRevolved(descriptor, rc): the revolution form only: kind 98 with its
//   profile, or 99.
// The surface is sampled over the domain (or the given range) and every sample checked.  The
// descriptor's curve, when one is made, is the caller's (BSfreecv).  rc 0 (also when nothing
// was recognised); 2 a null descriptor or surface, a curve already set (it would be lost), a
// range outside the domain; 3 no memory (the descriptor's curve then stays null); 12 a bad
// surface record.
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSSurfaceRecognize(BSSurfaceDescriptor* descriptor, long reserved, long mode, long* rc);
SPLINECORE_API void BSSurfaceRecognizeProjected(BSSurfaceDescriptor* descriptor, long* rc);
SPLINECORE_API void BSSurfaceRecognizeRevolved(BSSurfaceDescriptor* descriptor, long* rc);

// Fitting through a grid of points.
// BSSurfaceKnotsFromPoints(uOrder, vOrder, uCount, vCount, uWrap, vWrap, grid, uKnots, vKnots,
//   rc): clamped knot vectors (uCount + uOrder, vCount + vOrder values on [0, 1]) for a grid of
//   uCount x vCount points (u fastest): parameters by chord length averaged over the rows
//   (columns), knots by averaging them.  uWrap and vWrap are accepted and not read (a closed
//   grid repeats its first row as its last and is fitted closed by these knots).  rc 0; 2 bad
//   counts or orders, a null array, a direction whose rows all collapse to points.
// BSSurfaceFitGrid(data, reserved, result, notRead, rc): the surface through every data point:
//   data is a header with uOrder, vOrder, uNumPoles = uCount, vNumPoles = vCount, poles = the
//   grid (weighted points when rational, with weights), uKnots and vKnots (clamped, as from
//   BSSurfaceKnotsFromPoints); result a header whose poles, weights (when rational), uKnots
//   and vKnots name arrays of that size, which receive the surface, its counts and orders
//   filled in.  The point (i, j) is reached at the averaged chord-length parameters of the
//   grid (as BSSurfaceKnotsFromPoints takes them) mapped onto the knots' domain, or, in a
//   direction where those do not fall inside the supports of their basis functions, at the
//   Greville parameters of the knots (the averages of the order - 1 knots after the i-th).
//   rc 0; 2; 3; 9 a singular system; 12 a fit whose weights are not all positive.
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSSurfaceKnotsFromPoints(long uOrder, long vOrder, long uCount, long vCount, long uWrap, long vWrap,
                                             const double* grid, double* uKnots, double* vKnots, long* rc);
SPLINECORE_API void BSSurfaceFitGrid(const ZDLbsp_surface* data, long reserved, ZDLbsp_surface* result,
                                     const int16_t* notRead, long* rc);
// BSSurfaceFitGridOpt(rc, data, result): the alternative fit: the same surface through the
//   grid, reached at the Greville parameters of the knots whatever the data's spacing (the
//   knots alone fix the parameters).  Arguments and rc as BSSurfaceFitGrid.
// BSSurfaceDirectFit(numRows, rowCounts, points, uOrder, vOrder, uClosed, vClosed, &surface,
//   rc): *surface = a new surface (BSFreeSurface) through numRows rows of points given one
//   after the other (rows run along u and follow each other along v); every row must hold as
//   many points (rowCounts[r] the same for all r, at least 2; numRows at least 2).  Knots and
//   parameters as BSSurfaceKnotsFromPoints; an order above its point count is lowered to it.
//   uClosed (vClosed) non-zero closes the rows (the columns): where the data do not already
//   end on their first point, that point is added at the end.  Closure flags as
//   BSSurfaceSetClosure finds them, posOrient 1.  rc 0; 2 a null argument, rows of unequal
//   length, counts or orders out of range; 3 no memory (surface null); 9 a singular system.
SPLINECORE_API void BSSurfaceFitGridOpt(long* rc, const ZDLbsp_surface* data, ZDLbsp_surface* result);
SPLINECORE_API void BSSurfaceDirectFit(long numRows, const int32_t* rowCounts, const double* points, int16_t uOrder,
                                       int16_t vOrder, long uClosed, long vClosed, ZDLbsp_surface** surface, long* rc);

// Patches, clamping and chord-height points.
// BSSurfaceSubdivide(surface, uPieces, vPieces, &uCount, &vCount, &patches, &uParams,
//   &vParams, rc): the surface cut into patches: uPieces > 0 cuts u into that many equal
//   parameter intervals, 0 or less at every interior u knot (one patch per non-empty span);
//   vPieces the same for v.  uParams (uCount + 1 values) and vParams (vCount + 1) are the cuts
//   from the low end to the high end; patches an array of uCount * vCount new surfaces, patch
//   (i, j) at j * uCount + i, each clamped over its own parameter interval and equal there to
//   the surface.  All four arrays and records are new (BSFreeSurface for each patch,
//   BSFreeMemory for the arrays).  On failure the outputs are null and 0.  rc 0; 2; 3; 12.
// BSSurfaceMultEndKnots(rc, surface): clamps both ends of both directions in place (end knots
//   of full multiplicity), keeping the surface over its domain; the pole counts stay or drop.
//   A surface already clamped is left as it was.  rc 0; 2; 3 no scratch (surface unchanged);
//   12 a bad record.
// BSSurfaceChordHeightPoints(surface, &uCount, uMin, &vCount, vMin, &points, rc): a grid of
//   points of the surface (u fastest) at parameters chosen per knot span so that the bilinear
//   facets between neighbouring points stay within the chord height (entry 10) of the
//   surface; at least uMin by vMin points (each at least 2).  *points is a new array of
//   uCount * vCount points (BSFreeMemory).  Entry 10 is read, never written.  Each span is cut
//   into at most 4096 intervals.  rc 0; 2 (also a chord height that is not positive, a
//   minimum above 100000); 3 no memory, or a grid that would exceed BS_MAX_POLES points
//   (outputs null and 0 on every failure).
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSSurfaceSubdivide(const ZDLbsp_surface* surface, long uPieces, long vPieces, long* uCount,
                                       long* vCount, ZDLbsp_surface*** patches, double** uParams, double** vParams,
                                       long* rc);
SPLINECORE_API void BSSurfaceMultEndKnots(long* rc, ZDLbsp_surface* surface);
SPLINECORE_API void BSSurfaceChordHeightPoints(const ZDLbsp_surface* surface, long* uCount, long uMin, long* vCount,
                                               long vMin, double** points, long* rc);

// BSSurfacePointProject(rc, surface, point, &u, &v, &distance): the parameters of the surface
//   point nearest the point, within the domain (an edge or corner point when the nearest
//   point lies there); distance (may be null) = how far it is.  The spans are taken nearest
//   first by the boxes of their poles until none is nearer than the best foot found, each
//   sampled and its nearest sample refined by Newton's method.  rc 0;
//   2 a null or non-finite argument; 12 a bad record.
// BSSurfaceKnotTolerance(uNumPoles, vNumPoles, poles, weights, &sizeU, &sizeV, rc): two sizes
//   of the pole net (weighted poles, u fastest; weights null when not rational): sizeU the
//   longest polygon of a row of poles along u, sizeV the longest along v.  rc 0; 2 a null
//   array, counts out of range, a weight not above 0.
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSSurfacePointProject(long* rc, const ZDLbsp_surface* surface, const double* point, double* u,
                                          double* v, double* distance);
SPLINECORE_API void BSSurfaceKnotTolerance(long uNumPoles, long vNumPoles, const double* poles, const double* weights,
                                           double* sizeU, double* sizeV, long* rc);
// ---- end of surfaces ----

// =============================================================================================
// Lines against surfaces.  A line is infinite; t runs along its unit direction (from p1
// toward p2 where the line is given by two points, along lineDir otherwise) and hits are
// written in increasing t.  Every hit lies on the line and within the distance tolerance
// (entry 1) of the surface; a line that passes within that tolerance of a surface without
// crossing it (a tangent or grazing line) touches it, and the touch is one hit.  Hits closer
// together than the tolerance, or joined by a stretch of the line that stays within it (a
// line along a ruling, a flat tangency), are one hit.  Nothing here allocates except
// BSLineSurfaceIntersect.  A null pointer or a non-finite value is BSINARG; a zero line
// direction (p1 = p2) or normal BSDEGENERATE.
// BSLinePlaneIntersect(rc, normal, planePoint, p1, p2, point): the point where the line meets
//   the plane.  rc 0 with the point; BSNOINTERSECT (-12) when the line runs parallel to the
//   plane off it, BSNOSOLUTION (46) when it lies in the plane (no single point); point is not
//   written then.
// BSLineSphereIntersect(p1, p2, center, radius, &count, points, rc): count 0, 1 or 2 points
//   (room for 2).  radius above 0.  A miss is rc 0 with count 0.
// BSLineTorusIntersect(p1, p2, center, axis, majorRadius, majorRef, tubeCenter, tubeNormal,
//   minorRadius, minorRef, startAngle, startRef, majorSweep, minorSweep, &count, points, rc):
//   the torus about the axis through center (both radii above 0; minorRadius above
//   majorRadius makes the self-intersecting spindle, both of its sheets), the roots of its
//   quartic along the line: up to 4 points, tangent points kept (a line touching the top
//   circle is one hit).  The tube circle of the seam (tubeCenter, tubeNormal, minorRef) and
//   the reference directions describe the parametrisation and are checked, not used for the
//   geometry.  Only whole tori are treated: a sweep short of 2 pi in either direction is
//   BSNOTHANDLED (48), for the caller to intersect the surface record instead.  The roots come
//   from BSPolynomialRoots, whose codes are passed on.
// BSLineCylinderIntersect(center, axis, radius, refDir, startAngle, axisPoint, reserved,
//   sweep, linePoint, lineDir, &kind, &count, points, rc): the cylinder of the radius about
//   the line through center along axis (infinite along it; axisPoint, a second point of the
//   axis, is checked, not used), kept only where the angle about the axis, counter-clockwise
//   from refDir, lies in [startAngle, startAngle + sweep] (a sweep of 2 pi or more keeps
//   all).  kind: 0 no hit, 1 the line crosses (count 2 before the angle test), 2 it touches
//   (count 1), 3 it lies on the cylinder along a ruling: count 1, the point of the line in the
//   plane of center across the axis.  Room for 2 points.
// BSLineConeIntersect(baseCenter, midPoint, apex, refDir, refDir2, startAngle, baseRadius,
//   midRadius, halfAngle, sweep, option, ratio, reserved, linePoint, lineDir, &count, points,
//   rc): the half cone from the apex through the base circle (center baseCenter, radius
//   baseRadius > 0, in the plane across the apex-to-centre axis) and on beyond it; its
//   geometry comes from the apex and the base circle (midPoint, midRadius, halfAngle and
//   refDir2 describe the same cone and are not used).  ratio 0 or 1: circular sections;
//   otherwise elliptic ones whose semi-axis along axis x refDir is ratio times the one along
//   refDir.  The angle test about the axis as for the cylinder.  option 1: a proper cone;
//   option 0 marks a collapsed cone (the apex on its base within the tolerance), which has no
//   single answer: BSNOSOLUTION, as is an apex within the tolerance of the base centre.  A
//   line through the apex is one hit there, a line along a ruling too (its stretch of contact
//   is given by its end at the apex).  Room for 2 points; a miss is rc 0 with count 0.
// BSLineSurfaceIntersect(descriptor, linePoint, lineDir, mode, room, points, params,
//   &allocated, &count, &libPoints, &libParams, rc): the line against descriptor->surface, any
//   B-spline surface (the descriptor's kind is not read).  With hasRange set, only hits whose
//   (u, v) lie in [uStart, uEnd] x [vStart, vEnd] (clipped to the domain) count.  mode 1 (the
//   only one): every hit along the line.  room: the capacity of points (room points) and
//   params (room (u, v) pairs).  When count <= room the hits go there, allocated 0 and the
//   library pointers null; beyond it they go to new arrays (BSFreeMemory) in *libPoints and
//   *libParams, allocated 1, the buffers untouched.  A hit is the midpoint of the nearest
//   points of line and surface.  A pyramid of boxes over blocks of poles picks the patches
//   whose pole boxes the line reaches (the others are never converted); each of those is cut
//   out as a Bezier patch and split while its net's box meets the line and the net is not yet close to bilinear or the
//   line may run along it (down to a thousandth of the surface's size); in the last pieces
//   Newton's method on (u, v, t) finds the crossings and, where it finds none, a
//   least-distance search finds the touches; a piece along whose plane the line runs gives its
//   touch from the line's own points (an edge-on pick costs the patches along its trace, a
//   crossing line a few blocks per level of the pyramid).  No count of pieces or hits bounds
//   the search: every piece the line reaches is searched, and no hit is dropped.  count is a long whatever the caller counts in
//   (a 16-bit count could not hold the library arrays' sizes).  rc 0 with count > 0; BSNOINTERSECT with count 0;
//   BSNOTHANDLED (48) for a descriptor without a surface record; 2 a bad argument (also a
//   mode other than 1, a range outside the domain); 3 no memory (count 0, nothing
//   allocated); 12 a bad surface record.
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSLinePlaneIntersect(long* rc, const double* normal, const double* planePoint, const double* p1,
                                         const double* p2, double* point);
SPLINECORE_API void BSLineSphereIntersect(const double* p1, const double* p2, const double* center, double radius,
                                          int16_t* count, double* points, long* rc);
SPLINECORE_API void BSLineTorusIntersect(const double* p1, const double* p2, const double* center, const double* axis,
                                         double majorRadius, const double* majorRef, const double* tubeCenter,
                                         const double* tubeNormal, double minorRadius, const double* minorRef,
                                         double startAngle, const double* startRef, double majorSweep,
                                         double minorSweep, int16_t* count, double* points, long* rc);
SPLINECORE_API void BSLineCylinderIntersect(const double* center, const double* axis, double radius,
                                            const double* refDir, double startAngle, const double* axisPoint,
                                            double reserved, double sweep, const double* linePoint,
                                            const double* lineDir, int16_t* kind, int16_t* count, double* points,
                                            long* rc);
SPLINECORE_API void BSLineConeIntersect(const double* baseCenter, const double* midPoint, const double* apex,
                                        const double* refDir, const double* refDir2, double startAngle,
                                        double baseRadius, double midRadius, double halfAngle, double sweep,
                                        int16_t option, double ratio, double reserved, const double* linePoint,
                                        const double* lineDir, int16_t* count, double* points, long* rc);
SPLINECORE_API void BSLineSurfaceIntersect(const BSSurfaceDescriptor* descriptor, const double* linePoint,
                                           const double* lineDir, long mode, long room, double* points, double* params,
                                           int16_t* allocated, long* count, double** libPoints, double** libParams,
                                           long* rc);
// ---- end of lines against surfaces ----

// ---- shape queries of one curve ----
// BSCurvePointParam(rc, curve, point, &u, &found): u = the parameter of the curve point nearest
//   to point (BSProjectPointOnCurve); found (16 bits) 1 when that point lies within entry 1 of
//   point, else 0 (u still written).  A closed curve answers its first knot for its start.
// BSCurveIsLine(curve, &isLine, point1, point2, rc): isLine 1 when every pole (unweighted)
//   lies within entry 1 of one line; point1 and point2 are then the ends of the stretch of that
//   line the curve covers (its least and greatest extent, ordered along the direction from the
//   first pole to the farthest one), equal when all poles coincide.  isLine 0 writes no point.
// BSCurveExtremaParams(curve, &count, params, rc): the parameters inside the domain where
//   the curve's x, y or z turns (its derivative along that axis changes sign), ascending, each
//   once: the points that, with the ends, bound the curve's tight box.  count: on entry the
//   room of params, on return the number written; more turning points than room is BSNOROOM
//   with count 0.
// BSCurveAfterProjection(curve, rc): the flags a projection or a general map can change, set
//   again from the record: planar (the poles in one plane and not on one line) and closed (the
//   ends within entry 1); an open result is no longer periodic.
// BSCurveClipByPlanes(rc, curve, planePoint, planeNormal, &numCrossings, crossPoints,
//   crossParams, &numOverlaps, overlapStart, overlapEnd): where the curve meets the plane
//   through planePoint normal to planeNormal (any length above entry 6, else BSDEGENERATE):
//   the isolated crossing and touching points (3 doubles each, with their parameters,
//   ascending) and the stretches lying in the plane within entry 1 (start and end parameter
//   each).  A point at the end of a stretch is given only as that end.  Every array needs room
//   for numPoles entries (points: 3 doubles each); more is BSNOROOM with both counts 0.
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSCurvePointParam(long* rc, const ZDLbsp_curve* curve, const double* point, double* param,
                                      int16_t* found);
SPLINECORE_API void BSCurveIsLine(const ZDLbsp_curve* curve, int16_t* isLine, double* point1, double* point2, long* rc);
SPLINECORE_API void BSCurveExtremaParams(const ZDLbsp_curve* curve, long* count, double* params, long* rc);
SPLINECORE_API void BSCurveAfterProjection(ZDLbsp_curve* curve, long* rc);
SPLINECORE_API void BSCurveClipByPlanes(long* rc, const ZDLbsp_curve* curve, const double* planePoint,
                                        const double* planeNormal, long* numCrossings, double* crossPoints,
                                        double* crossParams, long* numOverlaps, double* overlapStart,
                                        double* overlapEnd);
// ---- end of shape queries of one curve ----
// ---------------------------------------------------------------------------------------------
// Division of a curve by a plane.
// BSCurveSplitByPlane(curve, planePoint, planeNormal, &first, &second, rc): the curve cut where
//   it crosses (or touches, within entry 1) the plane, at the interior crossing nearest the
//   middle of its domain: first = [start, cut] and second = [cut, end], both new records
//   (BSfreecv) keeping the curve's parameters.  BSNOTFOUND (-1) when the curve meets the plane
//   only at its ends or not at all; BSDEGENERATE for a zero normal; BSINARG for a bad record.
//   Both outputs are null after any failure, and nothing leaks.
// ---------------------------------------------------------------------------------------------
SPLINECORE_API void BSCurveSplitByPlane(const ZDLbsp_curve* curve, const double* planePoint, const double* planeNormal,
                                        ZDLbsp_curve** first, ZDLbsp_curve** second, long* rc);
// ---- end of division by a plane ----

#ifdef __cplusplus
}
#endif
