// spacekit: the spatial geometry library.
//
// Records for points, lines, line strings, arcs, ellipses, B-spline curves, complex strings and
// boundaries, and for cones, planes, projections, ruled surfaces, revolutions, spheres, tori,
// B-spline surfaces and poly meshes, with the flat interface that allocates, copies, frees,
// builds, queries, converts and streams them.  Every function is exported under its plain name.
//
// Conventions shared by every function declared here (those of planekit.h):
// - Inputs first, then outputs, then a `long*` status written 0 before anything else and then
//   holding the code of the first failure, by the ZKStatusCode names of planekit.h.
// - Ownership: a record is the caller's storage; the arrays and nested records it points to come
//   from ZKAlloc and belong to the record.  Unlike the planar families, a spatial function that
//   fails part-way leaves what it allocated attached to the record: the record's FreeMem always
//   releases it (unallocated pointers are null, member counts count only what exists).
// - Tolerances are read from vectorbase at the start of every call, never cached.
#pragma once

#include <cstdint>

#include "planekit.h"
#include "splinecore.h"
#include "vectorbase.h"

#if defined(_WIN32)
#  if defined(SPACEKIT_BUILDING)
#    define SPACEKIT_API __declspec(dllexport)
#  else
#    define SPACEKIT_API
#  endif
#else
#  define SPACEKIT_API __attribute__((visibility("default")))
#endif

// =============================================================================================
// Spatial records.  Plain storage of the caller; counts are 32-bit, flags 32-bit signed, and
// the type, form, scope and code fields single bytes on every build.
// =============================================================================================

struct GTypedCurve;
struct GTypedSurface;
struct GBspSurface;

// Occurs only inside a GTypedGeometry (type 40).
struct GPoint {
    tagGPosition position;
};

// rootPoint + t * direction for start <= t <= end; start -1e30 with end 1e30 is unbounded.
struct GLine {
    tagGPosition rootPoint;
    tagGUnitVector direction;
    double start;
    double end;
};

// Parameter: arc length from pPoints[0].
struct GLineString {
    tagGPosition* pPoints;
    std::uint32_t numPoints;
    unsigned char form;
    unsigned char scope;
};

// Point at parameter angle t: center + cos t * majorAxis + sin t * minorMajorRatio *
// (normal x majorAxis); t runs counter-clockwise about the normal from the major axis.
struct GEllipse {
    tagGPosition center;
    tagGUnitVector normal;
    tagGVector majorAxis;
    double minorMajorRatio;
};

// The ellipse fields, then the angles: the sweep is endAngle - startAngle, plus 2pi when that is
// negative (the arc then passes through angle 0).
struct GArc {
    tagGPosition center;
    tagGUnitVector normal;
    tagGVector majorAxis;
    double minorMajorRatio;
    double startAngle;
    double endAngle;
};

// Poles unweighted (the interchange curve holds them weighted); pWeights null exactly when
// rational is 0; numKnots = numPoles + order; length -1.0 when not computed.  pCurve: an owned
// typed curve the spline stands for, or null.
struct GBspCurve {
    tagGPosition* pPoles;
    double* pWeights;
    double* pKnots;
    double length;
    std::uint32_t numPoles;
    std::uint32_t numKnots;
    std::int32_t rational;
    GTypedCurve* pCurve;
    unsigned char order;
    unsigned char form;
    unsigned char scope;
    unsigned char properties;
};

// A chain of numCurves typed curves; no member is itself a complex string.
struct GComplexString {
    GTypedCurve* pCurves;
    std::uint32_t numCurves;
    unsigned char form;
    unsigned char scope;
};

// The closed trimming loops of a surface; numBoundaries 0 means untrimmed.
struct GBoundaries {
    GComplexString* pBoundaries;
    std::uint32_t numBoundaries;
};

// uvRange of the bounded surfaces: 0 unbounded, 1 by the boundaries, 2 by the range
// (uMin, vMin, uMax, vMax), 3 by both.  The range doubles mean something only for 2 and 3.
enum UVRangeCode : unsigned char {
    UV_RANGE_NONE = 0,
    UV_RANGE_BOUNDARIES = 1,
    UV_RANGE_PARAMETERS = 2,
    UV_RANGE_BOTH = 3,
};

// Degeneracy of the parameter edges of a B-spline surface.
enum ParamEdgeDegeneracy : unsigned char {
    DEGENERATE_UNKNOWN = 0,
    DEGENERATE_NONE = 1,
    DEGENERATE_LOW = 2,
    DEGENERATE_HIGH = 3,
    DEGENERATE_BOTH = 4,
};

struct GCone {
    GEllipse ellipse;
    double sineAngle;
    double cosineAngle;
    GBoundaries boundaries;
    unsigned char reverseU;
    unsigned char uvRange;
    double uMin;
    double vMin;
    double uMax;
    double vMax;
    unsigned char cappedWPlanes;
};

struct GPlane {
    tagGPosition rootPoint;
    tagGUnitVector normal;
    tagGUnitVector uDirection;
    GBoundaries boundaries;
    unsigned char reverseV;
    unsigned char uvRange;
    double uMin;
    double vMin;
    double uMax;
    double vMax;
};

struct GSphere {
    tagGPosition center;
    tagGUnitVector originDir;
    tagGUnitVector poleDir;
    double radius;
    GBoundaries boundaries;
    unsigned char reverseV;
    unsigned char uvRange;
    double uMin;
    double vMin;
    double uMax;
    double vMax;
    unsigned char cappedWPlanes;
};

struct GTorus {
    tagGPosition center;
    tagGUnitVector normal;
    tagGUnitVector originDir;
    double majorRadius;
    double minorRadius;
    GBoundaries boundaries;
    unsigned char reverseV;
    unsigned char uvRange;
    double uMin;
    double vMin;
    double uMax;
    double vMax;
    unsigned char cappedWPlanes;
};

// A curve swept along projVec; pCurve is required.
struct GProjection {
    tagGVector projVec;
    GTypedCurve* pCurve;
    unsigned char isRevNormal;
    unsigned char isOrtho;
    unsigned char cappedWPlanes;
};

// pCurve revolved by sweepAngle about the axis through center; pCurve is required.
struct GRevolution {
    tagGPosition center;
    tagGUnitVector axis;
    double sweepAngle;
    GTypedCurve* pCurve;
    unsigned char isRevNormal;
    unsigned char isCoplanar;
    unsigned char cappedWPlanes;
};

// Both curves are required; pSurface is optional.
struct GRuled {
    GTypedCurve* pBaseCurve;
    GTypedCurve* pTopCurve;
    GBspSurface* pSurface;
    unsigned char isRevNormal;
    unsigned char properties;
    unsigned char cappedWPlanes;
};

// uNumPoles x vNumPoles poles, unweighted, in the interchange surface's order.
struct GBspSurface {
    tagGPosition* pPoles;
    double* pWeights;
    double* pUKnots;
    double* pVKnots;
    double length;
    std::uint32_t uNumPoles;
    std::uint32_t vNumPoles;
    std::uint32_t uNumKnots;
    std::uint32_t vNumKnots;
    std::int32_t rational;
    GTypedSurface* pSurface;
    GBoundaries2d boundaries2d;
    GBoundaries boundaries;
    unsigned char uOrder;
    unsigned char vOrder;
    unsigned char posOrient;
    unsigned char uForm;
    unsigned char vForm;
    unsigned char uParamEdge;
    unsigned char vParamEdge;
    unsigned char properties;
    unsigned char uvRange;
    double uMin;
    double vMin;
    double uMax;
    double vMax;
};

// Per-point arrays hold numPoints + 1 entries and are indexed from 1: entry 0 is never read or
// written.  Facets: four signed point numbers each, the magnitude naming a point 1..numPoints, 0
// an empty corner (a triangle); the sign is carried unchanged.
struct GPolyMesh {
    std::uint32_t numPoints;
    tagGPosition* pPoints;
    tagGVector* pNormals;
    double* pU;
    double* pV;
    std::int32_t nFacets;
    std::int32_t* pFacets;
};

// A typed wrapper owns one ZKAlloc block of the size of its family's largest record
// (ZK_CURVE_BLOCK_SIZE or ZK_SURFACE_BLOCK_SIZE), so any kind fits any block.
// Curve types: 3, 4, 12, 15, 16, 27.
struct GTypedCurve {
    void* pRecord;
    unsigned char type;
};

// Surface types: 14, 23, 24, 29, 30, 31, 32, 33, 50.
struct GTypedSurface {
    void* pRecord;
    unsigned char type;
};

// Every curve and surface type and 40 (GPoint); the block is of ZK_SURFACE_BLOCK_SIZE.
struct GTypedGeometry {
    void* pRecord;
    unsigned char type;
};

#define ZK_CURVE_BLOCK_SIZE (sizeof(GArc))
#define ZK_SURFACE_BLOCK_SIZE (sizeof(GCone))

static_assert(sizeof(GArc) >= sizeof(GEllipse) && sizeof(GArc) >= sizeof(GLine) &&
                  sizeof(GArc) >= sizeof(GLineString) && sizeof(GArc) >= sizeof(GBspCurve) &&
                  sizeof(GArc) >= sizeof(GComplexString),
              "a curve block holds every curve record");
static_assert(sizeof(GCone) >= sizeof(GPlane) && sizeof(GCone) >= sizeof(GSphere) && sizeof(GCone) >= sizeof(GTorus) &&
                  sizeof(GCone) >= sizeof(GProjection) && sizeof(GCone) >= sizeof(GRevolution) &&
                  sizeof(GCone) >= sizeof(GRuled) && sizeof(GCone) >= sizeof(GBspSurface) &&
                  sizeof(GCone) >= sizeof(GPolyMesh) && sizeof(GCone) >= ZK_CURVE_BLOCK_SIZE &&
                  sizeof(GCone) >= sizeof(GPoint),
              "a surface block holds every surface, curve and point record");

extern "C" {

// =============================================================================================
// Record memory: allocation
// =============================================================================================

// ZKGLineStringAllocMem: sets numPoints, then pPoints for numPoints points (6 when ZKAlloc
//   fails; numPoints stays set and pPoints null).
// ZKGBspCurveAllocMem: sets numPoles, order, numKnots = numPoles + order and rational; pPoles,
//   pKnots and (rational != 0) pWeights, otherwise pWeights null; pCurve null on success.  A failed
//   allocation is 1 (not 6): the arrays already had stay in the record, the others are null.
// ZKGBspSurfaceAllocMem: the same for a surface (u x v poles and weights, both knot arrays); on
//   success pSurface null, boundaries empty, boundaries2d counted 0 and uvRange 0.  Failure: 1.
// ZKGTypedCurveAllocMem: a block of ZK_CURVE_BLOCK_SIZE into pRecord (6), the type stored; type 27
//   then takes ZKGBspCurveAllocMem(count, order, rational), type 4 ZKGLineStringAllocMem(count).
//   The block is zero-filled, so any other kind starts as an empty record.
// ZKGTypedSurfaceAllocMem: a block of ZK_SURFACE_BLOCK_SIZE (6), the type stored; types 14, 23, 29
//   and 30 start with no loops, 24 takes ZKGBspSurfaceAllocMem; 31, 32, 33 and 50 start with null
//   nested pointers for the caller to fill.
// ZKPolyMeshAllocMem: sets numPoints and nFacets, then numPoints + 1 points, normals (withNormals),
//   u and v (withU, withV) and 4 * nFacets facet indexes; 6 at the first null, the arrays had
//   staying in the record and the others null.  A negative nFacets is 5 before anything is set.
SPACEKIT_API void ZKGLineStringAllocMem(unsigned long numPoints, GLineString* ls, long* status);
SPACEKIT_API void ZKGBspCurveAllocMem(unsigned long numPoles, unsigned char order, long rational, GBspCurve* bsp,
                                      long* status);
SPACEKIT_API void ZKGBspSurfaceAllocMem(unsigned long uNumPoles, unsigned long vNumPoles, unsigned char uOrder,
                                        unsigned char vOrder, long rational, GBspSurface* srf, long* status);
SPACEKIT_API void ZKGTypedCurveAllocMem(unsigned char type, unsigned long count, unsigned char order, long rational,
                                        GTypedCurve* tc, long* status);
SPACEKIT_API void ZKGTypedSurfaceAllocMem(unsigned char type, unsigned long uNumPoles, unsigned long vNumPoles,
                                          unsigned char uOrder, unsigned char vOrder, long rational, GTypedSurface* ts,
                                          long* status);
SPACEKIT_API void ZKPolyMeshAllocMem(unsigned long numPoints, int withNormals, int withU, int withV, long nFacets,
                                     GPolyMesh* mesh, long* status);

// Builders of chains and loops.
// ZKComplexStringAlloc: pCurves for numCurves members, then each member in order: a block (6),
//   counted, its type stored; type 27 takes the next counts[], orders[] and rationals[] entry, type
//   4 the next counts[] entry, other kinds none; a member of type 12 is 5.  Any failure frees the
//   whole string (ZKGComplexStringFreeMem).  form and scope are left to the caller.
// ZKComplexStringAllocFrmGTypedCurve: the same shapes taken from the given curves (a B-spline's
//   numPoles, order and rational, a line string's numPoints); nothing is copied.
// ZKBoundariesAllocFrmComplexStrings: pBoundaries for numLoops strings (6), each shaped like
//   loops[i]; stops at the first failure.  numBoundaries is left to the caller.
SPACEKIT_API void ZKComplexStringAlloc(unsigned long numCurves, const unsigned char types[],
                                       const unsigned long counts[], const unsigned char orders[],
                                       const std::int32_t rationals[], GComplexString* cs, long* status);
SPACEKIT_API void ZKComplexStringAllocFrmGTypedCurve(unsigned long numCurves, const GTypedCurve curves[],
                                                     GComplexString* cs, long* status);
SPACEKIT_API void ZKBoundariesAllocFrmComplexStrings(unsigned long numLoops, const GComplexString loops[],
                                                     GBoundaries* b, long* status);

// =============================================================================================
// Record memory: copies (source, destination, status)
// =============================================================================================

// Copies into existing storage need every destination array and block the source has, at least
// as large.  The checking ones (B-spline curve and surface, the NoAlloc chains) answer 5 for a
// missing one and copy nothing; the others trust the caller.  The WithAlloc copies allocate what
// they fill: 6 when ZKAlloc fails (1 from the B-spline AllocMem), what was allocated staying in
// the destination for its FreeMem.  A range (uMin..vMax) is copied only for uvRange 2 or 3.
//
// ZKGTypedCurveCopy: the type byte, then by type into the destination's existing block: 3 the
//   line, 4 the count, points (into the existing array), form and scope, 12 ZKGComplexStringCopy-
//   NoAlloc, 15 and 16 the ellipse or arc, 27 ZKGBspCurveCopy; any other type 5.
// ZKGTypedCurveCopyWithAlloc: a new block (6), then 3 the line, 4 ZKGLineStringCopyWithAlloc, 12
//   ZKGComplexStringCopy, 15, 16 the record, 27 ZKGBspCurveCopyWithAlloc; any other type 5 with the
//   block left in pRecord.
// ZKGTypedSurfaceCopy / ZKGTypedSurfaceCopyWithAlloc: the same for the surface kinds.
SPACEKIT_API void ZKGEllipseCopy(const GEllipse* from, GEllipse* to, long* status);
SPACEKIT_API void ZKGArcCopy(const GArc* from, GArc* to, long* status);
SPACEKIT_API void ZKGLineStringCopyWithAlloc(const GLineString* from, GLineString* to, long* status);
SPACEKIT_API void ZKGBspCurveCopy(const GBspCurve* from, GBspCurve* to, long* status);
SPACEKIT_API void ZKGBspCurveCopyWithAlloc(const GBspCurve* from, GBspCurve* to, long* status);
SPACEKIT_API void ZKGComplexStringCopy(const GComplexString* from, GComplexString* to, long* status);
SPACEKIT_API void ZKGComplexStringCopyNoAlloc(const GComplexString* from, GComplexString* to, long* status);
SPACEKIT_API void ZKGBoundariesCopy(const GBoundaries* from, GBoundaries* to, long* status);
SPACEKIT_API void ZKGBoundariesCopyNoAlloc(const GBoundaries* from, GBoundaries* to, long* status);
SPACEKIT_API void ZKGConeCopy(const GCone* from, GCone* to, long* status);
SPACEKIT_API void ZKGPlaneCopy(const GPlane* from, GPlane* to, long* status);
SPACEKIT_API void ZKGSphereCopy(const GSphere* from, GSphere* to, long* status);
SPACEKIT_API void ZKGTorusCopy(const GTorus* from, GTorus* to, long* status);
SPACEKIT_API void ZKGConeCopyWithAlloc(const GCone* from, GCone* to, long* status);
SPACEKIT_API void ZKGPlaneCopyWithAlloc(const GPlane* from, GPlane* to, long* status);
SPACEKIT_API void ZKGSphereCopyWithAlloc(const GSphere* from, GSphere* to, long* status);
SPACEKIT_API void ZKGTorusCopyWithAlloc(const GTorus* from, GTorus* to, long* status);
SPACEKIT_API void ZKGProjectionCopy(const GProjection* from, GProjection* to, long* status);
SPACEKIT_API void ZKGRevolutionCopy(const GRevolution* from, GRevolution* to, long* status);
SPACEKIT_API void ZKGProjectionCopyWithAlloc(const GProjection* from, GProjection* to, long* status);
SPACEKIT_API void ZKGRevolutionCopyWithAlloc(const GRevolution* from, GRevolution* to, long* status);
SPACEKIT_API void ZKGRuledCopy(const GRuled* from, GRuled* to, long* status);
SPACEKIT_API void ZKGRuledCopyWithAlloc(const GRuled* from, GRuled* to, long* status);
SPACEKIT_API void ZKGBspSurfaceCopy(const GBspSurface* from, GBspSurface* to, long* status);
SPACEKIT_API void ZKGBspSurfaceCopyWithAlloc(const GBspSurface* from, GBspSurface* to, long* status);
SPACEKIT_API void ZKGPolyMeshCopy(const GPolyMesh* from, GPolyMesh* to, long* status);
SPACEKIT_API void ZKGPolyMeshCopyWithAlloc(const GPolyMesh* from, GPolyMesh* to, long* status);
SPACEKIT_API void ZKGTypedCurveCopy(const GTypedCurve* from, GTypedCurve* to, long* status);
SPACEKIT_API void ZKGTypedCurveCopyWithAlloc(const GTypedCurve* from, GTypedCurve* to, long* status);
SPACEKIT_API void ZKGTypedSurfaceCopy(const GTypedSurface* from, GTypedSurface* to, long* status);
SPACEKIT_API void ZKGTypedSurfaceCopyWithAlloc(const GTypedSurface* from, GTypedSurface* to, long* status);

// =============================================================================================
// Record memory: release
// =============================================================================================

// FreeMem releases what a record owns and leaves it empty (null pointers, zero counts); the
// record itself stays the caller's.  A null pointer field is skipped, so a record that a failed
// allocation, copy or read left part-built is always released completely.
// - ZKGLineStringFreeMem: with pPoints null nothing changes (numPoints kept).  Never fails.
// - ZKGProjectionFreeMem, ZKGRevolutionFreeMem: 5 when pCurve is null.
// - ZKGRuledFreeMem: both curves present: both released; either missing: 5 and neither touched.
//   pSurface is released in both cases.
// - ZKGTypedCurveFreeMem / ZKGTypedSurfaceFreeMem: pRecord null is nothing; otherwise the kind's
//   arrays, then the block (pRecord null; the type byte stays).  A nested failure keeps the block.
// - ZKGTypedGeometryFreeMem: pRecord null is 5.
// - ZKPolyMeshFreeMem: every array, then nFacets and numPoints 0.  Never fails.
// FreeAll (record pointer, status): a null record is 5; otherwise the FreeMem and, only when it
// left status 0, the record itself with ZKFree (a failed FreeMem leaves the record allocated).
SPACEKIT_API void ZKGLineStringFreeMem(GLineString* ls, long* status);
SPACEKIT_API void ZKGBspCurveFreeMem(GBspCurve* bsp, long* status);
SPACEKIT_API void ZKGComplexStringFreeMem(GComplexString* cs, long* status);
SPACEKIT_API void ZKGBoundariesFreeMem(GBoundaries* b, long* status);
SPACEKIT_API void ZKGConeFreeMem(GCone* cone, long* status);
SPACEKIT_API void ZKGPlaneFreeMem(GPlane* plane, long* status);
SPACEKIT_API void ZKGSphereFreeMem(GSphere* sphere, long* status);
SPACEKIT_API void ZKGTorusFreeMem(GTorus* torus, long* status);
SPACEKIT_API void ZKGProjectionFreeMem(GProjection* proj, long* status);
SPACEKIT_API void ZKGRevolutionFreeMem(GRevolution* rev, long* status);
SPACEKIT_API void ZKGRuledFreeMem(GRuled* ruled, long* status);
SPACEKIT_API void ZKGBspSurfaceFreeMem(GBspSurface* srf, long* status);
SPACEKIT_API void ZKPolyMeshFreeMem(GPolyMesh* mesh, long* status);
SPACEKIT_API void ZKGTypedCurveFreeMem(GTypedCurve* tc, long* status);
SPACEKIT_API void ZKGTypedSurfaceFreeMem(GTypedSurface* ts, long* status);
SPACEKIT_API void ZKGTypedGeometryFreeMem(GTypedGeometry* tg, long* status);

SPACEKIT_API void ZKGArcFreeAll(GArc* arc, long* status);
SPACEKIT_API void ZKGEllipseFreeAll(GEllipse* ellipse, long* status);
SPACEKIT_API void ZKGLineFreeAll(GLine* line, long* status);
SPACEKIT_API void ZKGLineStringFreeAll(GLineString* ls, long* status);
SPACEKIT_API void ZKGBspCurveFreeAll(GBspCurve* bsp, long* status);
SPACEKIT_API void ZKGComplexStringFreeAll(GComplexString* cs, long* status);
SPACEKIT_API void ZKGConeFreeAll(GCone* cone, long* status);
SPACEKIT_API void ZKGPlaneFreeAll(GPlane* plane, long* status);
SPACEKIT_API void ZKGSphereFreeAll(GSphere* sphere, long* status);
SPACEKIT_API void ZKGTorusFreeAll(GTorus* torus, long* status);
SPACEKIT_API void ZKGProjectionFreeAll(GProjection* proj, long* status);
SPACEKIT_API void ZKGRevolutionFreeAll(GRevolution* rev, long* status);
SPACEKIT_API void ZKGRuledFreeAll(GRuled* ruled, long* status);
SPACEKIT_API void ZKGBspSurfaceFreeAll(GBspSurface* srf, long* status);
SPACEKIT_API void ZKGPolyMeshFreeAll(GPolyMesh* mesh, long* status);
SPACEKIT_API void ZKGTypedCurveFreeAll(GTypedCurve* tc, long* status);
SPACEKIT_API void ZKGTypedSurfaceFreeAll(GTypedSurface* ts, long* status);
SPACEKIT_API void ZKGTypedGeometryFreeAll(GTypedGeometry* tg, long* status);

// =============================================================================================
// Lines
// =============================================================================================

// ZKGLineBy2Pts: from p1 towards p2 (start 0, end |p2 - p1|); equal points give direction
//   (0, 0, 1) and start = end = 0.
// ZKGPositionOnGLine: rootPoint + t * direction, no range check.  ZKGLinePtTan adds the direction.
// ZKGetGLineEndPts: the points at start and end; ZKGetGLineLength their distance.
// ZKGetGLineParFromGPosition: (p - rootPoint) . direction.
// ZKIsGPositionOnGLine: bounded line: 1 for an end point or a point between the ends along the
//   direction (direction cosines within the distance tolerance of 1); unbounded (start -1e30, end
//   1e30): 1 for the root point or a point on the carrier.
// ZKProjGPosGLine: the foot of the perpendicular on the infinite carrier through rootPoint along
//   direction, and t = (foot - rootPoint) . direction; 1 when the library's projection fails
//   (foot and t then unwritten).
// None of these fails but ZKProjGPosGLine.
SPACEKIT_API void ZKGLineBy2Pts(const tagGPosition* p1, const tagGPosition* p2, GLine* out, long* status);
SPACEKIT_API void ZKGPositionOnGLine(const GLine* line, double t, tagGPosition* out, long* status);
SPACEKIT_API void ZKGLinePtTan(const GLine* line, double t, tagGPosition* point, tagGUnitVector* tangent, long* status);
SPACEKIT_API void ZKGetGLineEndPts(const GLine* line, tagGPosition* start, tagGPosition* end, long* status);
SPACEKIT_API void ZKGetGLineLength(const GLine* line, double* length, long* status);
SPACEKIT_API void ZKGetGLineParFromGPosition(const GLine* line, const tagGPosition* p, double* t, long* status);
SPACEKIT_API void ZKIsGPositionOnGLine(const tagGPosition* p, const GLine* line, int* on, long* status);
SPACEKIT_API void ZKProjGPosGLine(const tagGPosition* p, const GLine* line, tagGPosition* foot, double* t,
                                  long* status);

// =============================================================================================
// Line strings and point arrays
// =============================================================================================

// Parameter: arc length from pPoints[0]; positions within the distance tolerance of a vertex's
// running length snap to the vertex.  Every query takes a string of at least one point:
// numPoints 0 (or a null pPoints) is 5 and writes nothing.
// ZKGetGLineStringEndPts: the first and last points.
// ZKGetGLineStringGPositionFromPar: the point at arc length t; t < 0 or beyond the length plus the
//   tolerance is 5; a string of one point answers its point with status 5.
// ZKGLineStringPtTan: also the unit direction of the segment (at a vertex, of the segment ending
//   there; at t = 0, of the first).  Fewer than 2 points or a bad t is 5; a segment shorter than
//   2.22e-15 where its direction is needed is 14 (the point is written).
// ZKGLineStringMinDistToGPos: the nearest vertex or perpendicular foot; segment is the index of the
//   segment holding it (a vertex i > 0 counts as the end of segment i - 1).  1 from a failed
//   projection.
// ZKGetGLineStringParFromGPosition: the arc length of the nearest point; a repeated vertex is
//   credited to a segment around it that has a length, so only a string whose points all coincide
//   is 5.  One point: t = 0.
// ZKGTransArrGPos: out[i] = in[i] * T for n > 0 (in and out may be the same array).
// ZKArrGPosIsSelfInt: 1 when two segments of the polyline cross or touch (neighbours only at a
//   fold back); up to 100 points in local storage, ZKAlloc beyond (6).  The library's result code
//   is the status.
SPACEKIT_API void ZKGetGLineStringEndPts(const GLineString* ls, tagGPosition* first, tagGPosition* last, long* status);
SPACEKIT_API void ZKGetGLineStringGPositionFromPar(const GLineString* ls, double t, tagGPosition* out, long* status);
SPACEKIT_API void ZKGLineStringPtTan(const GLineString* ls, double t, tagGPosition* point, tagGUnitVector* tangent,
                                     long* status);
SPACEKIT_API void ZKGetGLineStringParFromGPosition(const GLineString* ls, const tagGPosition* p, double* t,
                                                   long* status);
SPACEKIT_API void ZKGLineStringMinDistToGPos(const GLineString* ls, const tagGPosition* p, int* segment,
                                             tagGPosition* nearest, double* dist, long* status);
SPACEKIT_API void ZKGTransArrGPos(const tagGTransf* T, int n, const tagGPosition* in, tagGPosition* out, long* status);
SPACEKIT_API void ZKArrGPosIsSelfInt(int n, const tagGPosition* points, int* selfIntersecting, long* status);

// =============================================================================================
// Ellipses and arcs
// =============================================================================================

// Closed form on center, normal, majorAxis A and ratio: minor axis B = (normal x A) * ratio,
// P(t) = center + cos t A + sin t B, tangent direction cos t B - sin t A.  An arc runs counter-
// clockwise about its normal from startAngle to endAngle; endAngle <= startAngle means it passes
// through angle 0.
// ZKGEllipseByCtrNorMajRat: the fields copied, no checks.
// ZKGArcByStEndRadNorACen: the circular arc of the radius from start to end, counter-clockwise
//   about the normal; of the two possible centres the one nearer centreHint.  5 for a radius below
//   the distance tolerance, a chord longer than the diameter, or no centre; 1 when the library's
//   circle intersection fails.
// ZKGetGEllipseParFromGPosition: the angle in [0, 2pi) of p projected into the plane; 5 for a
//   degenerate axis.  ZKGetGArcParFromGPosition snaps to the end angles within the distance
//   tolerance.
// ZKGEllipsePtTan / ZKGArcPtTan: P(t) and the unit tangent; 14 for a vanishing tangent (the point
//   is written).  The arc's queries answer 5 for an angle outside its range (ZKArcIsParValid).
// ZKEllipseVecPtPar: the points across v (0, 1) and along v (2, 3) with their angles; 13 for a v
//   shorter than DBL_EPSILON or along the normal.
// ZKEllipseExtrema / ZKArcExtrema: least and greatest (P - origin) . dir; kind 1 when they are
//   equal, else 2.  ZKEllipseRangeBox / ZKArcRangeBox: the exact box.
// ZKEllipseTransform / ZKArcTransform: the element moved by T; 5 for a singular matrix and for a
//   matrix that shears or scales unevenly (the image would not be an ellipse of these axes), 13
//   when the normal vanishes.  A reflection reverses the normal and keeps the points; an arc's
//   angles come back in [0, 2pi].
// ZKGEllipseReverse / ZKGArcReverse: the normal reversed (an arc then runs from the old end to
//   the old start), angles in [0, 2pi].
// ZKEllipseValid / ZKArcValid answer in their flag and never fail.
SPACEKIT_API void ZKGEllipseByCtrNorMajRat(const tagGPosition* center, const tagGUnitVector* normal,
                                           const tagGVector* majorAxis, double ratio, GEllipse* out, long* status);
SPACEKIT_API void ZKGArcByStEndRadNorACen(const tagGPosition* start, const tagGPosition* end, double radius,
                                          tagGUnitVector normal, const tagGPosition* centreHint, GArc* out,
                                          long* status);
SPACEKIT_API void ZKGetGEllipseMinorAxis(const GEllipse* e, tagGVector* out, long* status);
SPACEKIT_API void ZKEllipseGetMajorRadius(const GEllipse* e, double* out, long* status);
SPACEKIT_API void ZKEllipseIsCircle(const GEllipse* e, int* out, long* status);
SPACEKIT_API void ZKGetGEllipseGPositionFromPar(const GEllipse* e, double t, tagGPosition* out, long* status);
SPACEKIT_API void ZKGetGEllipseParFromGPosition(const GEllipse* e, const tagGPosition* p, double* t, long* status);
SPACEKIT_API void ZKGEllipsePtTan(const GEllipse* e, double t, tagGPosition* point, tagGUnitVector* tangent,
                                  long* status);
SPACEKIT_API void ZKEllipseVecPtPar(const GEllipse* e, const tagGVector* v, tagGPosition points[4], double params[4],
                                    long* status);
SPACEKIT_API void ZKEllipseExtrema(const GEllipse* e, tagGPosition origin, tagGUnitVector dir, unsigned char* kind,
                                   double* min, double* max, long* status);
SPACEKIT_API void ZKEllipseRangeBox(const GEllipse* e, tagGBox* out, long* status);
SPACEKIT_API void ZKEllipseTransform(const GEllipse* in, const tagGTransf* T, GEllipse* out, long* status);
SPACEKIT_API void ZKEllipseValid(const GEllipse* e, int* valid, long* status);
SPACEKIT_API void ZKGEllipseReverse(const GEllipse* in, GEllipse* out, long* status);

SPACEKIT_API void ZKGetGArcEndPts(const GArc* arc, tagGPosition* start, tagGPosition* end, long* status);
SPACEKIT_API void ZKArcIsParValid(const GArc* arc, double t, int* valid, long* status);
SPACEKIT_API void ZKArcGetPositionFromParameter(const GArc* arc, double t, tagGPosition* out, long* status);
SPACEKIT_API void ZKGArcPtTan(const GArc* arc, double t, tagGPosition* point, tagGUnitVector* tangent, long* status);
SPACEKIT_API void ZKGetGArcParFromGPosition(const GArc* arc, const tagGPosition* p, double* t, long* status);
SPACEKIT_API void ZKArcExtrema(const GArc* arc, tagGPosition origin, tagGUnitVector dir, unsigned char* kind,
                               double* min, double* max, long* status);
SPACEKIT_API void ZKArcRangeBox(const GArc* arc, tagGBox* out, long* status);
SPACEKIT_API void ZKArcTransform(const GArc* in, const tagGTransf* T, GArc* out, long* status);
SPACEKIT_API void ZKArcValid(const GArc* arc, int* valid, long* status);
SPACEKIT_API void ZKGArcReverse(const GArc* in, GArc* out, long* status);

// =============================================================================================
// Conversion to and from the spline library's interchange curve
// =============================================================================================

// To the interchange curve (source, out, status): *out is set null first, then receives a new
// record of the library that the caller frees with BSfreecv, also after a failure that left a
// part-filled record there.  Poles are weighted in the interchange curve, unweighted in GBspCurve.
// - Arcs and ellipses: an exact rational quadratic of nine poles (order 3); an arc of equal
//   angles has no sweep and is refused by the library (1).
// - Lines, points: two poles of order 2; line strings: order 2 through the points with
//   consecutive duplicates dropped (one distinct point gives a point curve).  Beyond 100 points the
//   copies take one scratch block of the library (6 when it fails).
// - Complex strings: one member converted alone; several converted, the degenerate ones dropped,
//   the rest re-parameterised and merged in order (all degenerate: the first member alone).  A
//   string without members is 5.
// - Typed curves by type: 3, 4, 12, 15, 16, 27; any other type 5.
// Status 1 whenever a step of the library fails, 6 when ZKAlloc or the scratch fails.
SPACEKIT_API void ZKGPointToZDLbsp_curve(const GPoint* point, ZDLbsp_curve** out, long* status);
SPACEKIT_API void ZKGLineToZDLbsp_curve(const GLine* line, ZDLbsp_curve** out, long* status);
SPACEKIT_API void ZKGLineStringToZDLbsp_curve(const GLineString* ls, ZDLbsp_curve** out, long* status);
SPACEKIT_API void ZKGArcToZDLbsp_curve(const GArc* arc, ZDLbsp_curve** out, long* status);
SPACEKIT_API void ZKGEllipseToZDLbsp_curve(const GEllipse* ellipse, ZDLbsp_curve** out, long* status);
SPACEKIT_API void ZKGBspCurveToZDLbsp_curve(const GBspCurve* bsp, ZDLbsp_curve** out, long* status);
SPACEKIT_API void ZKGComplexStringToZDLbsp_curve(const GComplexString* cs, ZDLbsp_curve** out, long* status);
SPACEKIT_API void ZKGTypedCurveToZDLbsp_curve(const GTypedCurve* tc, ZDLbsp_curve** out, long* status);

// From the interchange curve (curve, destination, status).  A malformed curve (counts that do not
// agree, a missing array) is 5.
// - ZKZDLbsp_curveToGBspCurve: new pPoles, pKnots and (rational) pWeights from ZKAlloc, owned by
//   the caller (6 when one fails; those already had stay in the record for ZKGBspCurveFreeMem);
//   scope and form computed, length -1, pCurve null, properties 0.
// - ZKZDLbsp_curveToGArc / ZKZDLbsp_curveToGEllipse: only a curve the library recognises as a
//   circle or an ellipse (5 otherwise); the normal is the one about which the curve runs
//   counter-clockwise, the angles lie in [0, 2pi] (a closed curve 0 and 2pi).  5 also for an arc
//   whose normal cannot be found.
// - ZKZDLbsp_curveToGLine: through the first and last poles (the curve is not tested for being
//   straight).  ZKZDLbsp_curveToGLineString: one point per pole (6).  ZKZDLbsp_curveToGPoint: the
//   first pole.
// - ZKZDLbsp_curveToGTypedCurve: a new block in tc->pRecord holding a line (3), line string (4),
//   ellipse (15), arc (16) or, for any other type, a B-spline curve (27).  A failed conversion
//   releases the block and what it held: pRecord null.
SPACEKIT_API void ZKZDLbsp_curveToGPoint(const ZDLbsp_curve* curve, tagGPosition* point, long* status);
SPACEKIT_API void ZKZDLbsp_curveToGLine(const ZDLbsp_curve* curve, GLine* line, long* status);
SPACEKIT_API void ZKZDLbsp_curveToGLineString(const ZDLbsp_curve* curve, GLineString* ls, long* status);
SPACEKIT_API void ZKZDLbsp_curveToGArc(const ZDLbsp_curve* curve, GArc* arc, long* status);
SPACEKIT_API void ZKZDLbsp_curveToGEllipse(const ZDLbsp_curve* curve, GEllipse* ellipse, long* status);
SPACEKIT_API void ZKZDLbsp_curveToGBspCurve(const ZDLbsp_curve* curve, GBspCurve* bsp, long* status);
SPACEKIT_API void ZKZDLbsp_curveToGTypedCurve(const ZDLbsp_curve* curve, unsigned char type, GTypedCurve* tc,
                                              long* status);

// Between record kinds (source, destination, status).  Through a temporary interchange curve,
// released on every path (a failed release is 1 when nothing failed before):
// - ZKGArc3dToGBspCurve3d, ZKGEllipse3dToGBspCurve3d: the destination's pPoles, pWeights and
//   pKnots are cleared first; the new arrays belong to the caller (ZKGBspCurveFreeMem).
// - ZKGComplexStringToGBspCurve, ZKGBspCurveToGArc, ZKGBspCurve3dToGEllipse3d.
// Directly: ZKGBspCurveToGLine accepts only order 2 with 2 poles and 4 knots, ZKGBspCurveToGLine-
// String only order 2 (new pPoints, 6); anything else is 5.
SPACEKIT_API void ZKGArc3dToGBspCurve3d(const GArc* arc, GBspCurve* bsp, long* status);
SPACEKIT_API void ZKGEllipse3dToGBspCurve3d(const GEllipse* ellipse, GBspCurve* bsp, long* status);
SPACEKIT_API void ZKGComplexStringToGBspCurve(const GComplexString* cs, GBspCurve* bsp, long* status);
SPACEKIT_API void ZKGBspCurveToGArc(const GBspCurve* bsp, GArc* arc, long* status);
SPACEKIT_API void ZKGBspCurve3dToGEllipse3d(const GBspCurve* bsp, GEllipse* ellipse, long* status);
SPACEKIT_API void ZKGBspCurveToGLine(const GBspCurve* bsp, GLine* line, long* status);
SPACEKIT_API void ZKGBspCurveToGLineString(const GBspCurve* bsp, GLineString* ls, long* status);

// =============================================================================================
// Stream format of spatial records and value types
// =============================================================================================

// Raw little-endian fields on a COM IStream, one Read or Write per field (or run of fields) of
// its native width of the 32-bit layout: doubles 8 bytes, counts 4, code and flag bytes 1; no
// header, tag, length or padding; nested records inline; a typed record as its type byte and
// its body; optional parts behind a flag byte.  Every function takes (stream, record, status).
// Writers never change the record and stop at the first failed transfer (4); a null argument or
// a type without a stream form is 5 (the type byte already written).
// Readers allocate as they go, every block zero-filled and attached to the record at once: a
// failed read leaves a record that its FreeMem releases completely (fences and prisms: ZKFree
// their point buffer).  4 for a failed or short transfer and for malformed input: a count above
// 16M elements, knot counts that are not numPoles + 1 .. numPoles + 16, a facet corner naming a
// point beyond numPoints, a clip volume of more than six planes, nesting deeper than 32 records; 5 for a
// null argument or an unknown type (the block stays in pRecord); 6 when ZKAlloc fails.  Arrays
// grow as their elements arrive, so a stored count never sizes memory the stream cannot fill.
// The position, vector and unit-vector readers answer 2 for a null argument and 1 for a failed
// read, ZKGBoxReadFromStream 2 for a null argument; composites reading through them pass those
// codes on.  Mesh arrays are written and read from entry 1; entry 0 is left alone.
SPACEKIT_API void ZKGPositionReadFromStream(IStream* stream, tagGPosition* p, long* status);
SPACEKIT_API void ZKGPositionWriteToStream(IStream* stream, const tagGPosition* p, long* status);
SPACEKIT_API void ZKGVectorReadFromStream(IStream* stream, tagGVector* v, long* status);
SPACEKIT_API void ZKGVectorWriteToStream(IStream* stream, const tagGVector* v, long* status);
SPACEKIT_API void ZKGUnitVectorReadFromStream(IStream* stream, tagGUnitVector* u, long* status);
SPACEKIT_API void ZKGUnitVectorWriteToStream(IStream* stream, const tagGUnitVector* u, long* status);
SPACEKIT_API void ZKGBoxReadFromStream(IStream* stream, tagGBox* box, long* status);
SPACEKIT_API void ZKGBoxWriteToStream(IStream* stream, const tagGBox* box, long* status);
SPACEKIT_API void ZKGMatrixReadFromStream(IStream* stream, tagGMatrix* m, long* status);
SPACEKIT_API void ZKGMatrixWriteToStream(IStream* stream, const tagGMatrix* m, long* status);
SPACEKIT_API void ZKG4x4ReadFromStream(IStream* stream, tagG4x4* d, long* status);
SPACEKIT_API void ZKG4x4WriteToStream(IStream* stream, const tagG4x4* d, long* status);
SPACEKIT_API void ZKGTransfReadFromStream(IStream* stream, tagGTransf* t, long* status);
SPACEKIT_API void ZKGTransfWriteToStream(IStream* stream, const tagGTransf* t, long* status);
SPACEKIT_API void ZKGBoreLineReadFromStream(IStream* stream, tagGBoreLine* b, long* status);
SPACEKIT_API void ZKGBoreLineWriteToStream(IStream* stream, const tagGBoreLine* b, long* status);
SPACEKIT_API void ZKGBoreConeReadFromStream(IStream* stream, tagGBoreCone* c, long* status);
SPACEKIT_API void ZKGBoreConeWriteToStream(IStream* stream, const tagGBoreCone* c, long* status);
SPACEKIT_API void ZKGPtFenceReadFromStream(IStream* stream, tagGPtFence* f, long* status);
SPACEKIT_API void ZKGPtFenceWriteToStream(IStream* stream, const tagGPtFence* f, long* status);
SPACEKIT_API void ZKGPtFrustumReadFromStream(IStream* stream, tagGPtFrustum* f, long* status);
SPACEKIT_API void ZKGPtFrustumWriteToStream(IStream* stream, const tagGPtFrustum* f, long* status);
SPACEKIT_API void ZKGRtPrismReadFromStream(IStream* stream, tagGRtPrism* p, long* status);
SPACEKIT_API void ZKGRtPrismWriteToStream(IStream* stream, const tagGRtPrism* p, long* status);
SPACEKIT_API void ZKGClipVolumeReadFromStream(IStream* stream, tagGClipVolume* c, long* status);
SPACEKIT_API void ZKGClipVolumeWriteToStream(IStream* stream, const tagGClipVolume* c, long* status);

SPACEKIT_API void ZKGTypedCurveReadFromStream(IStream* stream, GTypedCurve* tc, long* status);
SPACEKIT_API void ZKGTypedCurveWriteToStream(IStream* stream, const GTypedCurve* tc, long* status);
SPACEKIT_API void ZKGComplexStringReadFromStream(IStream* stream, GComplexString* cs, long* status);
SPACEKIT_API void ZKGComplexStringWriteToStream(IStream* stream, const GComplexString* cs, long* status);
SPACEKIT_API void ZKGBoundariesReadFromStream(IStream* stream, GBoundaries* b, long* status);
SPACEKIT_API void ZKGBoundariesWriteToStream(IStream* stream, const GBoundaries* b, long* status);
SPACEKIT_API void ZKGTypedSurfaceReadFromStream(IStream* stream, GTypedSurface* ts, long* status);
SPACEKIT_API void ZKGTypedSurfaceWriteToStream(IStream* stream, const GTypedSurface* ts, long* status);

// =============================================================================================
// Planar and spatial conversion
// =============================================================================================

// Planar records placed in the plane z = 0 and spatial ones with z dropped (source, destination,
// status).  Ellipses: a counter-clockwise planar ellipse gets the normal (0, 0, 1), a clockwise
// one (0, 0, -1), and back by the sign of normal.z; a spatial circle gets the planar major axis
// (|majorAxis.xy|, 0).  Arcs keep their end points, the parameterisation chosen so that the
// angles obey the record's rules, in [0, 2pi]; a spatial arc whose ends meet becomes the full
// planar arc (0 to 2pi counter-clockwise, 2pi to 0 clockwise).  B-spline curves copy into the
// destination's existing arrays (they must hold the source's counts); its pCurve becomes null.
// The status is that of the first planar or spatial query that fails.
SPACEKIT_API void ZKEllipse2dToEllipse3d(const GEllipse2d* from, GEllipse* to, long* status);
SPACEKIT_API void ZKEllipse3dToEllipse2d(const GEllipse* from, GEllipse2d* to, long* status);
SPACEKIT_API void ZKArc2dToArc3d(const GArc2d* from, GArc* to, long* status);
SPACEKIT_API void ZKArc3dToArc2d(const GArc* from, GArc2d* to, long* status);
SPACEKIT_API void ZKBspCurve2dToBspCurve3d(const GBspCurve2d* from, GBspCurve* to, long* status);
SPACEKIT_API void ZKBspCurve3dToBspCurve2d(const GBspCurve* from, GBspCurve2d* to, long* status);

// =============================================================================================
// B-spline curve and complex string queries
// =============================================================================================

// B-spline curves through the library: a curve whose arrays do not match its counts is 5, a
// library failure 1.
// ZKGetGBspCurveEndPts: the points at the start and end of the valid range.
// ZKGBspCurvePtTan: the point and unit tangent at u; 14 when the derivative vanishes (no tangent).
// ZKGetGBspCurveParFromGPosition: the parameter of the nearest point.
// ZKBspCurveRangeBox: the box of the poles.
// ZKGBspCurveReverse: the same curve run the other way into the destination's arrays (the source
//   may be the destination); pCurve becomes null.
SPACEKIT_API void ZKGetGBspCurveEndPts(const GBspCurve* bsp, tagGPosition* start, tagGPosition* end, long* status);
SPACEKIT_API void ZKGBspCurvePtTan(const GBspCurve* bsp, double u, tagGPosition* point, tagGUnitVector* tangent,
                                   long* status);
SPACEKIT_API void ZKGetGBspCurveParFromGPosition(const GBspCurve* bsp, const tagGPosition* p, double* u, long* status);
SPACEKIT_API void ZKBspCurveRangeBox(const GBspCurve* bsp, tagGBox* box, long* status);
SPACEKIT_API void ZKGBspCurveReverse(const GBspCurve* from, GBspCurve* to, long* status);

// Complex strings: member j covers the string parameters [j, j + 1) (a value on a joint belongs
// to the member ending there), mapped linearly onto the member's own range (an ellipse [0, 2pi]).
// A string without members is 5.
// ZKGetGComplexStringEndPts: the start of the first member and the end of the last.
// ZKGComplexStringPtTan: 5 for t outside [0, numCurves] beyond the distance tolerance.
// ZKGetGComplexStringParFromGPosition: numCurves times the parameter of the nearest point on the
//   string as one re-parameterised interchange curve.
SPACEKIT_API void ZKGetGComplexStringEndPts(const GComplexString* cs, tagGPosition* start, tagGPosition* end,
                                            long* status);
SPACEKIT_API void ZKGComplexStringPtTan(const GComplexString* cs, double t, tagGPosition* point,
                                        tagGUnitVector* tangent, long* status);
SPACEKIT_API void ZKGetGComplexStringParFromGPosition(const GComplexString* cs, const tagGPosition* p, double* t,
                                                      long* status);

// =============================================================================================
// Typed spatial curves
// =============================================================================================

// Queries by the type byte, passed to the function of the curve's kind (3 line, 4 line string,
// 12 complex string, 15 ellipse, 16 arc, 27 B-spline curve), whose status is the result.
// ZKGetGTypedCurveEndPts: an ellipse answers its point at angle 0 twice; any other type is 5.
// ZKGetGTypedCurveParFromGPosition: any other type is 4 (no solution).
// ZKGTypedCurvePtTan: any other type is 8 (not available), outputs unwritten.
SPACEKIT_API void ZKGetGTypedCurveEndPts(const GTypedCurve* tc, tagGPosition* start, tagGPosition* end, long* status);
SPACEKIT_API void ZKGetGTypedCurveParFromGPosition(const GTypedCurve* tc, const tagGPosition* p, double* t,
                                                   long* status);
SPACEKIT_API void ZKGTypedCurvePtTan(const GTypedCurve* tc, double t, tagGPosition* point, tagGUnitVector* tangent,
                                     long* status);

// Services of the typed layer (type byte dispatch; 5 for a type the operation has no entry for):
// ZKGTypedCurveReverse: into a destination shaped like the source (arrays present): line, line
//   string, ellipse, arc, B-spline curve.
// ZKTypedCurveLength: line, line string, complex string (sum of its members), ellipse, arc and
//   B-spline curve (through the library, 1 when it fails); any other type writes nothing.
// ZKTypedCurveRangeBox: line, line string, complex string (union of its members), ellipse, arc,
//   B-spline curve (box of the poles).
// ZKTypedCurveExtrema: least and greatest (P - origin) . dir of a line, line string, ellipse, arc
//   or B-spline curve (its stationary points found span by span); kind 1 when they are equal,
//   else 2.
// ZKTypedCurveTransform: 5 for a singular matrix; line, line string, ellipse, arc, B-spline curve
//   (with its source curve) and complex string (members in place); the destination takes the
//   source's code.  A destination without a block gets one (6), missing arrays are allocated (6);
//   a destination block holding another kind is released with its arrays first and made anew
//   (never written through as the wrong kind); existing arrays too small for the source are 5.
//   On a failure a block this call made is released again, arrays first.
// ZKLineStringOrientNorm: the unit normal of a closed line string's plane by the library (5 for
//   an open string, 1 on a library failure, 4 when the copy of more than 100 points fails).
// ZKPointsProjectToPlane: each point moved along dir into the plane (planePoint, normal); 5 when
//   dir runs in the plane (|dir . normal| below the library's projection tolerance).
// ZKTypedCurveValid: valid 1, then 0 for a null block, a type outside the six curve codes, or a
//   record its kind's rules refuse: a line with a direction not of unit length or start > end; a
//   line string of fewer than 2 points; an ellipse or arc refused by its validity function; a
//   B-spline curve whose arrays, order, counts, knots (clamped, no interior knot repeated more than
//   order - 1 times), weights (above 0), code bytes or source curve are not right; a complex
//   string without members, with a nested string or an invalid member, or whose members do not
//   run on from one another.  Code bytes above their tables (form 6, scope 4) are invalid for
//   every kind.  A nested status passes on, the flag then as far as it got.
// ZKPointInTypedCurve: inside 1 when the point lies inside the closed curve, or on it within the
//   tolerance, as seen along the normal of the plane through planePoint; 5 for an open curve or a
//   tolerance below the relative tolerance.  A tolerance below the distance tolerance lowers the
//   distance and relative tolerances to 0.1 x and 1e-5 x it for the test and restores them.
// ZKSetForm: the form of weighted poles: periodic FORM_CLOSED_PERIODIC, degenerate or open ends
//   FORM_OPEN, else FORM_CLOSED raised to FORM_CLOSED_WITH_TANGENT when the end tangents agree.
SPACEKIT_API void ZKGTypedCurveReverse(const GTypedCurve* from, GTypedCurve* to, long* status);
SPACEKIT_API void ZKTypedCurveLength(const GTypedCurve* tc, double* length, long* status);
SPACEKIT_API void ZKTypedCurveRangeBox(const GTypedCurve* tc, tagGBox* box, long* status);
SPACEKIT_API void ZKTypedCurveExtrema(const GTypedCurve* tc, tagGPosition origin, tagGUnitVector dir,
                                      unsigned char* kind, double* min, double* max, long* status);
SPACEKIT_API void ZKTypedCurveTransform(const GTypedCurve* from, const tagGTransf* T, GTypedCurve* to, long* status);
SPACEKIT_API void ZKLineStringOrientNorm(const GLineString* ls, tagGUnitVector* normal, long* status);
SPACEKIT_API void ZKPointsProjectToPlane(long count, const tagGPosition* points, const tagGPosition* planePoint,
                                         const tagGUnitVector* planeNormal, const tagGUnitVector* dir,
                                         tagGPosition* out, long* status);
SPACEKIT_API void ZKTypedCurveValid(const GTypedCurve* tc, long* valid, long* status);
SPACEKIT_API void ZKPointInTypedCurve(const GTypedCurve* tc, const tagGPosition* point, const tagGUnitVector* normal,
                                      const tagGPosition* planePoint, double tolerance, long* inside, long* status);
SPACEKIT_API void ZKSetForm(long numPoles, unsigned char order, const double* poles, const double* weights,
                            const double* knots, unsigned char scope, long periodic, unsigned char* form, long* status);

// =============================================================================================
// Typed spatial curves: parameter space
// =============================================================================================

// The parameter of each kind: a line its t from start to end; a line string the arc length from
// its first point (0 to its length); a complex string the member index plus the fraction along
// that member (0 to numCurves); an ellipse the angle from majorAxis (0 to 2pi); an arc its angle
// from startAngle to endAngle, an arc through angle 0 running on to endAngle + 2pi; a B-spline
// curve its knot value from knots[order - 1] to knots[numPoles].
// ZKTypedCurveGetParameterRange: lo and hi of that range; 5 and nothing written for another code.
SPACEKIT_API void ZKTypedCurveGetParameterRange(const GTypedCurve* tc, double* lo, double* hi, long* status);

// =============================================================================================
// Typed spatial curves: self intersection and transforms
// =============================================================================================

// ZKTypedCurveSelfIntersect: the points where the curve crosses or touches itself, each as its
//   parameter on the first and on the second passage (params1 < params2 along the curve), and
//   the stretches it retraces (start and end on the first passage, then on the second), all in
//   the typed curve's own parameters: a B-spline curve's knots, a line string's arc length, a
//   complex string's member index plus fraction (found from the point on its member).  The
//   arrays are new ZKAlloc blocks the caller frees with ZKFree, null when the count is 0; every
//   output is set (0, null) before anything can fail.  1 a library failure; 5 a null argument or
//   a curve the library cannot take; 6 out of memory (nothing handed back).
// ZKTypedCurveTransform4x4: the image of the curve under the homogeneous matrix (columns, D * p,
//   divided by w).  A kind is kept where its image is still of that kind: a line stays a line, a
//   line string a line string, a circle or ellipse whose half axes map to equal halves an ellipse
//   (an arc an arc, its angles increasing from start to end also under a mirror), a B-spline
//   curve a B-spline curve.  Otherwise the image is reduced: to a B-spline curve (a conic under
//   a perspective), a line (an image that is flat) or a point.  A point result sets reduced and
//   isPoint and writes point, and makes no curve; any other result is a new block in result (a
//   block result already held is released first), reduced 1 when its code differs from the
//   curve's.  The image of a B-spline curve under a perspective is the exact rational image:
//   the homogeneous factor of each pole's image joins its weight.  5 a null argument, result
//   the curve itself, an unhandled code, or an image through infinity (a pole, end or axis
//   point on the vanishing plane); 8 a complex string; 1 a library failure; 6 out of memory.
//   On failure nothing is made and result is untouched.
SPACEKIT_API void ZKTypedCurveSelfIntersect(const GTypedCurve* tc, long* numPoints, double** params1, double** params2,
                                            long* numOverlaps, double** overlapStart1, double** overlapEnd1,
                                            double** overlapStart2, double** overlapEnd2, long* status);
SPACEKIT_API void ZKTypedCurveTransform4x4(const tagG4x4* matrix, const GTypedCurve* tc, long* reduced, long* isPoint,
                                           GTypedCurve* result, tagGPosition* point, long* status);

// =============================================================================================
// Typed spatial curves: locates in pick volumes
// =============================================================================================

// Answers: the fence locates write the library's relation (BS_RELATION_OUTSIDE 0, _INSIDE 1,
// _OVERLAP 2: greater than 0 is inside or touching); the frustum locate writes 2 for a curve that
// meets the frustum's boundary inside the frustum and otherwise where its start point lies (0
// outside, 1 inside, 2 on a plane); the ray and cone locates write located 1 when that code is
// greater than 0, else 0.  Answers are meaningful only with status 0.
// ZKTypedCurveFenceLocate: the curve against the right prism (its frame-to-world transform, base
//   polygon in the local x-y plane, height along local z).
// ZKTypedCurvePointFenceLocate: the fence swept from back to front along its direction, as a
//   prism (4 when vectorbase cannot build it; 6 when its buffer of more than 50 points fails).
// ZKTypedCurvePtFrustumLocate: the frustum of the fence seen from the eye point, bounded by the
//   planes at front and back and one plane through the eye per fence side (all sides are kept,
//   whatever their number).  A curve whose box misses the frustum's is 0 at once; a curve that is
//   a point answers where it lies.  13 for a side plane that cannot be had (an eye on a side).
// ZKTypedCurveBoreLocate: the ray's prism: a square of half-side radius round it, from back to
//   front along the direction (13 for a direction that gives no frame).
// ZKTypedCurveBoreConeLocate: the cone's frustum: a square of half-side radius round its point,
//   seen from its eye point; 0 at once when the boxes miss.
// ZKTypedCurve2dFenceLocate: the planar curve against the prism.  Without a frame and with a prism
//   standing on z = 0 (identity matrix and scale, |translation z| below the distance tolerance)
//   the planar fence test answers on the base moved by the translation.
// All: 5 for a null argument or an unhandled code; 1 for a library failure; 6 out of memory.
SPACEKIT_API void ZKTypedCurveFenceLocate(const tagGRtPrism* prism, const GTypedCurve* tc, long* relation,
                                          long* status);
SPACEKIT_API void ZKTypedCurvePointFenceLocate(const tagGPtFence* fence, const GTypedCurve* tc, long* relation,
                                               long* status);
SPACEKIT_API void ZKTypedCurvePtFrustumLocate(const tagGPtFrustum* frustum, const GTypedCurve* tc, long* relation,
                                              long* status);
SPACEKIT_API void ZKTypedCurveBoreLocate(const tagGBoreLine* bore, const GTypedCurve* tc, long* located, long* status);
SPACEKIT_API void ZKTypedCurveBoreConeLocate(const tagGBoreCone* cone, const GTypedCurve* tc, long* located,
                                             long* status);
SPACEKIT_API void ZKTypedCurve2dFenceLocate(const tagGRtPrism* prism, const GTypedCurve2d* tc, const GPlane* frame,
                                            long* relation, long* status);

// =============================================================================================
// Typed spatial curves: split, offset, projection to a plane, point with a given tangent
// =============================================================================================

// Results are new typed curves whose block (and arrays) the caller frees with
// ZKGTypedCurveFreeMem; result is written only on success.
// ZKTypedCurveActivSplt: the part from t1 to t2.  A line: the same line from min(t1, t2) to
//   max(t1, t2) (a line runs from start to end).  An ellipse: the arc (16) from t1 to t2 brought
//   into [0, 2pi] (t1 > t2 wraps through angle 0).  An arc: t1 and t2 brought into its own span,
//   angles kept in [0, 2pi].  A line string, complex string or B-spline curve: the library's part
//   between the points at t1 and t2 (direction non-zero runs it from t1 to t2 on an open curve
//   when t1 > t2; on a closed one t1 > t2 crosses the seam, and a part ending at the start point
//   runs to the end), of the curve's own type (a complex string comes back as a B-spline curve).
//   1 when a point is not found or a library step fails; 7 no room for the part.
// ZKTypedCurveOffset: the offset in the plane of normal by *distance of a line string or
//   B-spline curve (8 for other kinds); corner mode 1 rounds the corners (a line string then
//   comes back as a B-spline curve), others extend the neighbours to meet.  1 a library failure.
// ZKTypedCurveOffSetPoint: the curve point at t moved by distance along unit(T x normal), T its
//   tangent; 13 when the tangent runs along the normal.
// ZKTypedCurveProjectToPlane: the curve moved onto the plane along *vector (mode 1) or the
//   plane's normal (any other mode).  isPoint 1 and point written when it collapses to a point
//   (no curve made); otherwise result holds the image: a line for a line or a curve whose image
//   is straight, a line string for a line string, an arc already in the plane itself, an ellipse
//   or arc for a conic not seen edge on, else a B-spline curve.  5 a null argument, an unhandled
//   code or a direction in the plane; 8 a complex string; 1 a library failure; 6 out of memory.
// ZKTypedCurvePtGivenTangent: the curve point nearest to position where the tangent runs along
//   tangent (either sense), tangency taken in the plane of third (zero: the curve's own plane).
//   found 0 none (point unwritten), 1 found, 2 found on an arc's ellipse beyond the arc's span.
SPACEKIT_API void ZKTypedCurveActivSplt(const GTypedCurve* tc, double t1, double t2, long direction,
                                        GTypedCurve* result, long* status);
SPACEKIT_API void ZKTypedCurveOffset(const GTypedCurve* tc, const tagGUnitVector* normal, const double* distance,
                                     const long* cornerMode, GTypedCurve* result, long* status);
SPACEKIT_API void ZKTypedCurveOffSetPoint(const GTypedCurve* tc, const tagGUnitVector* normal, double t,
                                          double distance, tagGPosition* point, long* status);
SPACEKIT_API void ZKTypedCurveProjectToPlane(const GTypedCurve* tc, long mode, const GPlane* plane,
                                             const tagGUnitVector* vector, long* isPoint, GTypedCurve* result,
                                             tagGPosition* point, long* status);
SPACEKIT_API void ZKTypedCurvePtGivenTangent(const GTypedCurve* tc, const tagGPosition* position,
                                             const tagGVector* tangent, const tagGVector* third, long* found,
                                             tagGPosition* point, long* status);

}  // extern "C"
