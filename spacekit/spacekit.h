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
SPACEKIT_API void ZKGBspCurveAllocMem(unsigned long numPoles, unsigned char order, int rational, GBspCurve* bsp,
                                      long* status);
SPACEKIT_API void ZKGBspSurfaceAllocMem(unsigned long uNumPoles, unsigned long vNumPoles, unsigned char uOrder,
                                        unsigned char vOrder, int rational, GBspSurface* srf, long* status);
SPACEKIT_API void ZKGTypedCurveAllocMem(unsigned char type, unsigned long count, unsigned char order, int rational,
                                        GTypedCurve* tc, long* status);
SPACEKIT_API void ZKGTypedSurfaceAllocMem(unsigned char type, unsigned long uNumPoles, unsigned long vNumPoles,
                                          unsigned char uOrder, unsigned char vOrder, int rational, GTypedSurface* ts,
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
// ZKGTypedSurfaceCopy / ZKGTypedSurfaceCopyWithAlloc: the same for the surface kinds; the
//   existing-storage copy refuses (5, nothing written) a destination of another kind.
// ZKGComplexStringCopy: a new member array, each member by ZKGTypedCurveCopyWithAlloc (nested
//   source curves and strings included); numCurves counts the members that got a block.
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
// Conversion to and from the spline library's interchange surface
// =============================================================================================
// To the interchange surface (source, out, status): *out is set null first, then receives a new
// record of the library that the caller frees with BSFreeSurface, also after a failure that left
// a part-filled record there.  u runs along the generating curve; a reversed normal
// (isRevNormal) becomes posOrient 0.
// - ZKGProjectionToZDLbsp_surface: the swept curve (pCurve, required) extruded by projVec from
//   its start.  ZKGRuledToZDLbsp_surface: the rulings from the base (v = 0) to the top curve,
//   made compatible by the library.  ZKGRevolutionToZDLbsp_surface: the profile turned by
//   sweepAngle about the axis through center, exactly (a rational v of 7 poles).
// - ZKGTorusToZDLbsp_surface: the tube circle turned a whole turn about the axis; a tube that
//   crosses the axis (|minorRadius| > |majorRadius|) turns only its arc between the two axis
//   points, the outer one for majorRadius > 0, the inner one (the spindle) otherwise.  posOrient
//   makes the surface face as the record does (its minor radius's sign and reverseV).  13 when
//   originDir runs along normal.
// - ZKGBspSurfaceToZDLbsp_surface: poles weighted, knots and weights copied; uPeriodic from
//   FORM_CLOSED_PERIODIC, uClosed from any form but FORM_UNKNOWN and FORM_OPEN (v alike); planar
//   when the poles span one plane.  5 for arrays missing or counts that do not agree.
// Status 1 when a library step fails, 5 for a null or malformed source; the curve conversions'
// codes pass on.
SPACEKIT_API void ZKGProjectionToZDLbsp_surface(const GProjection* proj, ZDLbsp_surface** out, long* status);
SPACEKIT_API void ZKGRuledToZDLbsp_surface(const GRuled* ruled, ZDLbsp_surface** out, long* status);
SPACEKIT_API void ZKGRevolutionToZDLbsp_surface(const GRevolution* rev, ZDLbsp_surface** out, long* status);
SPACEKIT_API void ZKGTorusToZDLbsp_surface(const GTorus* torus, ZDLbsp_surface** out, long* status);
SPACEKIT_API void ZKGBspSurfaceToZDLbsp_surface(const GBspSurface* srf, ZDLbsp_surface** out, long* status);
// From the interchange surface (surface, [flag,] destination, status).  A malformed surface
// (counts that do not agree, a missing array) is 5.  After a failure the destination keeps what
// was written or allocated, for its FreeMem.
// - ZKZDLbsp_surfaceToGBspSurface: new poles (unweighted), weights and knots from ZKAlloc (6);
//   forms FORM_OPEN, FORM_CLOSED_PERIODIC, or FORM_CLOSED turned FORM_CLOSED_WITH_TANGENT when
//   the seam is smooth; uParamEdge and vParamEdge from the collapsed edges; length -1.0, no
//   boundaries, uvRange 0, pSurface null.
// - ZKZDLbsp_surfaceToGCone, ZKZDLbsp_surfaceToGSphere, ZKZDLbsp_surfaceToGTorus (exactOnly):
//   the recognised analytic surface; the fits within the fit tolerance only (near kinds) are
//   accepted when exactOnly is 0 and are 8 when it is 1; any other kind 5.  The cone's base
//   lies at the end the library reports second; its sine has the sign that makes the cone
//   narrow the way the surface does along the base normal; a positive cosine for an outward
//   normal.  Every record faces the way the surface does (its normal along the u x v
//   derivative cross product when posOrient is set, against it otherwise).  Sphere: a positive
//   radius for an outward normal.  Torus: a negative minor radius for an inward normal.  13 for a direction
//   that cannot be normalised.
// - ZKZDLbsp_surfaceToGProjection, ZKZDLbsp_surfaceToGRevolution: the extrusion or revolution
//   form (planes and cylinders are asked again for their swept form; spheres, cones and tori
//   for their profile); pCurve a new B-spline typed curve (27).  Other kinds 5.
// - ZKZDLbsp_surfaceToGRuled: only vOrder 2 (else 5): the iso curves at both ends of v as new
//   B-spline typed curves.
// - ZKZDLbsp_surfaceToGPlane (withBoundaries): 1 when the poles do not fit a plane; with
//   withBoundaries 1 one loop of the four parameter edges (u low, u high reversed...: in loop
//   order), edges that collapse to a point dropped (5 when all do), straight ones as lines.
SPACEKIT_API void ZKZDLbsp_surfaceToGBspSurface(const ZDLbsp_surface* surface, GBspSurface* srf, long* status);
SPACEKIT_API void ZKZDLbsp_surfaceToGProjection(const ZDLbsp_surface* surface, GProjection* proj, long* status);
SPACEKIT_API void ZKZDLbsp_surfaceToGRuled(const ZDLbsp_surface* surface, GRuled* ruled, long* status);
SPACEKIT_API void ZKZDLbsp_surfaceToGRevolution(const ZDLbsp_surface* surface, GRevolution* rev, long* status);
SPACEKIT_API void ZKZDLbsp_surfaceToGCone(const ZDLbsp_surface* surface, int exactOnly, GCone* cone, long* status);
SPACEKIT_API void ZKZDLbsp_surfaceToGSphere(const ZDLbsp_surface* surface, int exactOnly, GSphere* sphere,
                                            long* status);
SPACEKIT_API void ZKZDLbsp_surfaceToGTorus(const ZDLbsp_surface* surface, int exactOnly, GTorus* torus, long* status);
SPACEKIT_API void ZKZDLbsp_surfaceToGPlane(const ZDLbsp_surface* surface, int withBoundaries, GPlane* plane,
                                           long* status);

// =============================================================================================
// B-spline surfaces through the spline library
// =============================================================================================
// Each converts the surface to a temporary interchange surface, released on every path (a failed
// release is 1 when nothing failed before).  Status 1 for a failed library step, 5 for a bad
// argument, 6 when ZKAlloc fails; the interchange conversions' codes pass on.  Arrays handed to
// the caller come from ZKAlloc and are freed with ZKFree.
// - ZKCreateGBspSurface: the surface through the uCount x vCount points (the library's grid order,
//   u fastest), weighted by weights when given (then rational, poles returned unweighted), over
//   the caller's knots (both or neither: one alone is 5) or knots from the points; orders uOrder,
//   vOrder.  Forms, collapsed edges and closure as the library finds them; posOrient as given;
//   no boundaries, uvRange 0, length -1.0.  source (may be null) is copied into a new pSurface of
//   the record's own.  Arrays allocated before a failure stay in the record (ZKGBspSurfaceFreeMem).
//   ZKCreateGBspSurfaceOpt: sameFit non-zero is the same fit, 0 the library's alternative fit
//   (points reached at the Greville parameters of the knots).
// - ZKSubDivideBspSurface: the patches cut at uPieces (vPieces) equal intervals, or at every knot
//   for 0 or less: *uCount x *vCount new records (ZKGBspSurfaceFreeAll each, ZKFree the array),
//   patch (i, j) at j * uCount + i, and the uCount + 1 and vCount + 1 cuts.  A failure hands
//   nothing over: outputs null and 0, and the first failure's status.
// - ZKGBspSurfaceArrEv: positions[j * uCount + i] = the point at (uParams[i], vParams[j]).
//   ZKGBspSurfacePtsEval: positions[k] = the point at (params[2k], params[2k+1]).
// - ZKGBspSurfaceChtPts: a new grid of *uCount x *vCount points (at least uMin x vMin) whose
//   facets keep within chordHeight of the surface; the library's chord-height tolerance (entry
//   10) is set for the call and restored on every path.  A chord height that is not positive is 1.
// - ZKGBspSurfaceMultEndKnots: both ends of both directions clamped in place, the point set kept;
//   the record's boundaries, range and pSurface stay.  A clamp the library refuses is 1 and leaves
//   the record as it was.
// - ZKGBspSurfaceTstPln: planar = 1 when the poles span one plane, else 0.
SPACEKIT_API void ZKCreateGBspSurface(const tagGPosition* points, const double* weights, const double* uKnots,
                                      const double* vKnots, long uCount, long vCount, const GTypedSurface* source,
                                      unsigned char uOrder, unsigned char vOrder, int uWrap, int vWrap,
                                      unsigned char posOrient, GBspSurface* out, long* status);
SPACEKIT_API void ZKCreateGBspSurfaceOpt(const tagGPosition* points, const double* weights, const double* uKnots,
                                         const double* vKnots, long uCount, long vCount, const GTypedSurface* source,
                                         unsigned char uOrder, unsigned char vOrder, int uWrap, int vWrap,
                                         unsigned char posOrient, std::int32_t sameFit, GBspSurface* out, long* status);
SPACEKIT_API void ZKSubDivideBspSurface(const GBspSurface* srf, std::int32_t uPieces, std::int32_t vPieces,
                                        long* uCount, long* vCount, GBspSurface*** patches, double** uParams,
                                        double** vParams, long* status);
SPACEKIT_API void ZKGBspSurfaceArrEv(const GBspSurface* srf, long uCount, const double* uParams, long vCount,
                                     const double* vParams, tagGPosition* positions, long* status);
SPACEKIT_API void ZKGBspSurfacePtsEval(const GBspSurface* srf, long count, const double* params,
                                       tagGPosition* positions, long* status);
SPACEKIT_API void ZKGBspSurfaceChtPts(const GBspSurface* srf, double chordHeight, long* uCount, long* vCount,
                                      tagGPosition** positions, std::int32_t uMin, std::int32_t vMin, long* status);
SPACEKIT_API void ZKGBspSurfaceMultEndKnots(GBspSurface* srf, long* status);
SPACEKIT_API void ZKGBspSurfaceTstPln(const GBspSurface* srf, int* planar, long* status);

// =============================================================================================
// Cones and bounded surfaces
// =============================================================================================
// Geometry of a cone: R = |majorAxis|, t = sineAngle / cosineAngle (0: a cylinder); with sigma -1
// when reverseU is 1, else +1, S(u, v) = C + (E(v) - C)(1 + sigma u t / R) + N sigma u, where E(v)
// is the base ellipse's point at angle v: sigma u is the signed distance from the base plane
// along N.  The apex is C - N R c / s (asked only of cones, s != 0; a cylinder is 5).
// ZKConeParFromPosition: u = (P - C) . N (negated for reverseU), v the base angle of P's
//   projection along the generator (along N for a cylinder); the apex itself gives v = 0.
// ZKConePointOutwardNorm: S(u, v) and, when flag is not 0, the unit outward normal.  5 for u past
//   the apex by more than the distance tolerance, 13 for a vanishing generator or normal, 14 from
//   the ellipse for a vanishing tangent.
// ZKConeTransform: the base ellipse by the transform (5 for a singular one), reverseU inverted by
//   a reflection, a parameter range's u scaled; source and destination may be one record.
// ZKConeValid: valid 1, or 0 when the base ellipse, the angle (|c| >= DBL_EPSILON, c^2 + s^2 = 1
//   within the distance tolerance), the range (uvRange <= 3, u from 0 not past the apex of a
//   narrowing cone, v over at most a turn) or the caps disagree with the record.
// ZKConeTransform moves the loops with ZKBoundariesTransform; ZKConeValid asks ZKBoundariesValid.
// ZKConeRangeBox: the box of a trimmed cone (5 without loops or for c = 0): the loops' extent
//   along the axis, widened to the apex when exactly one loop surrounds the axis, and the widest
//   cross-section over it.
// Builders (the output is written in place; its earlier loops are not released).  The loops are
// closed complex strings of lines (3), ellipses (15) and arcs (16), each member in a block of
// ZK_CURVE_BLOCK_SIZE; 6 when ZKAlloc fails, the blocks had staying counted in the record.
// - ZKBoundedConeByArcVec, ZKBoundedConeByEllipseVec: the cylinder over the curve with height vec,
//   which must run along the curve's normal (5 otherwise, or when shorter than DBL_EPSILON);
//   reverseU 1 when vec runs against the normal.  An arc gives one loop of four members (arc,
//   line, top arc, line), an ellipse two loops of one ellipse each, running in opposite senses.
// - ZKBoundedPlaneByLineVec: the parallelogram swept by the segment along vec (5 for vec along
//   the line); one loop of four lines.
// - ZKBoundedGConeByAxisGLine / ZKBoundedGPlaneByAxisGLine: the segment turned by sweep (radians,
//   either sense) about the axis.  The cone builder takes a segment not perpendicular to the axis
//   that does not cross it inside (an end may touch it) nor lie on it; the plane builder only a
//   perpendicular one.  A sweep that brings the segment back to its place is a whole turn (circles
//   at the ends off the axis; the hole of an annulus as wide as the segment comes near the axis);
//   a sweep that moves nothing (near 0) is 5; otherwise one loop of the segment, the arc the
//   sweep names at the end, the turned segment and the arc back.  The cone's base is the circle
//   at the end farther from the axis, normal along the axis; its sine is negative when the cone
//   narrows along that normal.
SPACEKIT_API void ZKConeFindApex(const GCone* cone, tagGPosition* apex, long* status);
SPACEKIT_API void ZKConeParFromPosition(const GCone* cone, const tagGPosition* p, double* u, double* v, long* status);
SPACEKIT_API void ZKConePointOutwardNorm(const GCone* cone, double u, double v, long flag, tagGPosition* point,
                                         tagGUnitVector* normal, long* status);
SPACEKIT_API void ZKConeRangeBox(const GCone* cone, tagGBox* box, long* status);
SPACEKIT_API void ZKConeTransform(const GCone* from, const tagGTransf* T, GCone* to, long* status);
SPACEKIT_API void ZKConeValid(const GCone* cone, const void* notRead, long* valid, long* status);
SPACEKIT_API void ZKBoundedConeByArcVec(const GArc* arc, const tagGVector* vec, GCone* out, long* status);
SPACEKIT_API void ZKBoundedConeByEllipseVec(const GEllipse* ellipse, const tagGVector* vec, GCone* out, long* status);
SPACEKIT_API void ZKBoundedPlaneByLineVec(const GLine* line, const tagGVector* vec, GPlane* out, long* status);
SPACEKIT_API void ZKBoundedGConeByAxisGLine(const GLine* line, tagGPosition axisPoint, tagGUnitVector axisDir,
                                            double sweep, GCone* out, long* status);
SPACEKIT_API void ZKBoundedGPlaneByAxisGLine(const GLine* line, tagGPosition axisPoint, tagGUnitVector axisDir,
                                             double sweep, GPlane* out, long* status);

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

// Spatial B-spline curves: making, evaluating, measuring and changing them.  The valid range of
// a curve runs from knot order - 1 to knot numPoles.  A curve whose arrays do not match its
// counts is 5, a library failure 1, a failed ZKAlloc 6 (what was allocated staying in the
// record for ZKGBspCurveFreeMem).
// ZKCreateGBspCurve: a complete record from numPoles poles (order <= numPoles, else 5), weights
//   (null: non-rational) and knots (null: from the chord lengths of the poles, uniform when
//   periodic); scope and form classified, length -1, properties 0.  source (may be null) is
//   copied into a typed curve of the record's own (pCurve), never taken over.
// ZKFitGBspCurve: the non-rational curve of the order through count >= 2 points; the tangents
//   (3 doubles) count only when their flag is 1; flag is the library's parameter spacing (0
//   chord length, 1 centripetal, 2 uniform).
// ZKBspCurveGetPositionFromParameter: the point at u (no range check).  ZKBspCurveArrev0: the
//   points at count parameters.  ZKBspCurvePtDrvs: point, first and second derivative; 5 for
//   u outside the valid range.  ZKGBspCurveRadCenCrv: radius and centre of curvature at u (-1 and
//   the curve point where the curve is straight there).
// ZKBspCurveExtrema: least and greatest (P - origin) . dir over the curve; kind 1 when they are
//   equal, else 2.
// ZKBspCurveGetKnotTolerance: the distance tolerance in knot units (over the length, or the pole
//   polygon's, at least 1), lowered to a tenth of every shorter non-empty span.
// ZKBspCurveOrientNorm: the unit normal about which a closed planar curve runs counter-clockwise.
// ZKBspCurveTstPlan: the least-squares fit of the poles: kind 1 point, 2 line (its direction),
//   3 plane (its normal), 4 none of them; written also when the library fails (1).
// ZKBspCurveTransform: the curve moved by T, its source curve too (5 for a singular matrix);
//   missing destination arrays and source curve are allocated and, on a later failure, released
//   again.  rational is copied; scope and form are classified anew; a length scales with a
//   similarity and becomes -1 otherwise.
// ZKBspCurveValid: valid 1, or 0 for missing arrays, order < 2, counts that disagree, a weight
//   not above 0, knots refused by ZKCheckKnots, code bytes out of their tables or not what the
//   poles give, properties above 3, an invalid source curve.  A nested status passes on.
// ZKGBspCurveChtPts: points along the curve within the chord height, a new ZKAlloc array of count
//   positions for the caller; the library's chord height is restored on every path.
// ZKGBspCurveMultEndKnots: the ends clamped in place (new arrays; pCurve, length and properties
//   kept); a refusal of the library is 1 with the record unchanged.
SPACEKIT_API void ZKCreateGBspCurve(const tagGPosition* poles, const double* weights, const double* knots,
                                    unsigned long numPoles, const GTypedCurve* source, unsigned char order,
                                    long periodic, GBspCurve* out, long* status);
SPACEKIT_API void ZKFitGBspCurve(const tagGPosition* points, long count, unsigned char order, unsigned char startFlag,
                                 unsigned char endFlag, long flag, const double* startTangent, const double* endTangent,
                                 GBspCurve* out, long* status);
SPACEKIT_API void ZKBspCurveGetPositionFromParameter(const GBspCurve* bsp, double u, tagGPosition* point, long* status);
SPACEKIT_API void ZKBspCurveArrev0(const GBspCurve* bsp, long count, const double* params, tagGPosition* points,
                                   long* status);
SPACEKIT_API void ZKBspCurvePtDrvs(const GBspCurve* bsp, double u, tagGPosition* point, tagGVector* first,
                                   tagGVector* second, long* status);
SPACEKIT_API void ZKGBspCurveRadCenCrv(const GBspCurve* bsp, double u, double* radius, tagGPosition* center,
                                       long* status);
SPACEKIT_API void ZKBspCurveExtrema(const GBspCurve* bsp, tagGPosition origin, tagGUnitVector dir, unsigned char* kind,
                                    double* min, double* max, long* status);
SPACEKIT_API void ZKBspCurveGetKnotTolerance(const GBspCurve* bsp, double* tolerance, long* status);
SPACEKIT_API void ZKBspCurveOrientNorm(const GBspCurve* bsp, tagGUnitVector* normal, long* status);
SPACEKIT_API void ZKBspCurveTstPlan(const GBspCurve* bsp, long* kind, tagGUnitVector* direction, long* status);
SPACEKIT_API void ZKBspCurveTransform(const GBspCurve* from, const tagGTransf* T, GBspCurve* to, long* status);
SPACEKIT_API void ZKBspCurveValid(const GBspCurve* bsp, long* valid, long* status);
SPACEKIT_API void ZKGBspCurveChtPts(const GBspCurve* bsp, double chordHeight, long* count, tagGPosition** points,
                                    long mode, long* status);
SPACEKIT_API void ZKGBspCurveMultEndKnots(GBspCurve* bsp, long* status);

// Complex strings: member j covers the string parameters [j, j + 1) (a value on a joint belongs
// to the member ending there), mapped linearly onto the member's own range (an ellipse [0, 2pi], a B-spline its valid range).
// A string without members is 5.
// ZKGetGComplexStringEndPts: the start of the first member and the end of the last.
// ZKGComplexStringPtTan: 5 for t outside [0, numCurves] beyond the distance tolerance.
// ZKGetGComplexStringParFromGPosition: the string parameter of the nearest point, through the
//   parameter of the member nearest to the position (the inverse of ZKGComplexStringPtTan).
SPACEKIT_API void ZKGetGComplexStringEndPts(const GComplexString* cs, tagGPosition* start, tagGPosition* end,
                                            long* status);
SPACEKIT_API void ZKGComplexStringPtTan(const GComplexString* cs, double t, tagGPosition* point,
                                        tagGUnitVector* tangent, long* status);
SPACEKIT_API void ZKGetGComplexStringParFromGPosition(const GComplexString* cs, const tagGPosition* p, double* t,
                                                      long* status);

// Complex strings and boundaries as a whole.  A string without members, or a member of a type
// an operation does not handle, is 5; a library failure 1; a failed ZKAlloc 6 (what was
// allocated staying in the destination for its FreeMem).
// ZKComplexStringCheckScope: the scope of points spanning the members (a line its ends, a line
//   string its points, a B-spline its poles, an ellipse or arc three points of its ellipse; a
//   shared end taken once) and, for PLANAR and NON_PLANAR, the least-squares normal.  A string
//   whose members give no point is 5.  ZKGComplexStringSetScope stores the scope.
// ZKGComplexStringSetForm: FORM_OPEN when the ends differ, else FORM_CLOSED, raised to
//   FORM_CLOSED_WITH_TANGENT when the end tangent continues the start tangent; an undefined
//   tangent leaves FORM_CLOSED with status 0.
// ZKComplexStringOrientNorm: the unit normal about which a closed string runs counter-clockwise
//   (5 for an open string, or several members one of which is an ellipse); 4 when the polygon
//   of more than 100 points cannot be had.
// ZKComplexStringOrient: a copy (reversed 0) when the string runs counter-clockwise about dir,
//   that is its orientation normal has a dot product >= 0 with dir, else the reversed string
//   (reversed 1).
// ZKComplexStringExtrema: least and greatest (P - origin) . dir over the members; kind 1 when
//   equal, else 2.  ZKComplexStringRangeBox: the union of the members' boxes.
// ZKComplexStringTransform: noAlloc 0: new members shaped like the source's (the destination must
//   be another record), otherwise ZKComplexStringTransformNoAlloc: into the destination's
//   existing members.  Form and scope are classified anew; 5 for a singular matrix.
// ZKComplexStringFlatten: the leaf members of every level of nesting in order (at most 32
//   levels), form and scope of the source; a source without nesting is copied.
// ZKGComplexStringReverse: the members reversed in reverse order (the source may be the
//   destination, which must hold a record: its old members are released once the new ones are
//   made; on a failure it is left as it was).  ZKGComplexStringChkPar: a copy whose members are turned to run end to start;
//   5 where two members do not meet.
// ZKComplexStringValid / ZKBoundariesValid: 1 valid, 0 not (members that are invalid, nested or
//   do not run on from one another; code bytes out of their tables or not what the string gives;
//   counts and arrays that disagree; loops not closed).  A nested status passes on.
// ZKGBoundariesFromNGPositions: one loop of one line string through the n >= 1 points and back
//   to the first, classified.  ZKBoundariesTransform: every loop moved into the destination's
//   loops (shaped like the source's when it has none); a source without loops empties it.
SPACEKIT_API void ZKComplexStringCheckScope(const GComplexString* cs, unsigned char* scope, tagGUnitVector* normal,
                                            long* status);
SPACEKIT_API void ZKGComplexStringSetScope(GComplexString* cs, long* status);
SPACEKIT_API void ZKGComplexStringSetForm(GComplexString* cs, long* status);
SPACEKIT_API void ZKComplexStringOrientNorm(const GComplexString* cs, tagGUnitVector* normal, long* status);
SPACEKIT_API void ZKComplexStringOrient(const GComplexString* cs, const tagGUnitVector* dir, GComplexString* out,
                                        long* reversed, long* status);
SPACEKIT_API void ZKComplexStringExtrema(const GComplexString* cs, const double* origin, const double* dir,
                                         unsigned char* kind, double* min, double* max, long* status);
SPACEKIT_API void ZKComplexStringRangeBox(const GComplexString* cs, tagGBox* box, long* status);
SPACEKIT_API void ZKComplexStringTransform(const GComplexString* from, const tagGTransf* T, long noAlloc,
                                           GComplexString* to, long* status);
SPACEKIT_API void ZKComplexStringTransformNoAlloc(const GComplexString* from, const tagGTransf* T, GComplexString* to,
                                                  long* status);
SPACEKIT_API void ZKComplexStringFlatten(const GComplexString* from, GComplexString* to, long* status);
SPACEKIT_API void ZKGComplexStringReverse(const GComplexString* from, GComplexString* to, long* status);
SPACEKIT_API void ZKGComplexStringChkPar(const GComplexString* from, GComplexString* to, long* status);
SPACEKIT_API void ZKComplexStringValid(const GComplexString* cs, long* valid, long* status);
SPACEKIT_API void ZKGBoundariesFromNGPositions(long n, const tagGPosition points[], GBoundaries* b, long* status);
SPACEKIT_API void ZKBoundariesTransform(const GBoundaries* from, const tagGTransf* T, GBoundaries* to, long* status);
SPACEKIT_API void ZKBoundariesValid(const GBoundaries* b, long* valid, long* status);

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

// Services of the typed layer, passed to the function of each kind (3 ZKLine..., 4 ZKLineString...,
// 12 ZKComplexString..., 15 ZKEllipse..., 16 ZKArc..., 27 ZKBspCurve...), whose results and
// statuses are returned unchanged; 5 for a code without an entry:
// ZKGTypedCurveReverse: into the destination's existing block (it may be the source's); the
//   destination takes the code.  A destination holding the arrays of another kind is 5.
// ZKTypedCurveLength: a line's end - start; a line string's sides; an ellipse or arc of ratio
//   exactly 1 analytically, else (and a B-spline curve) by the library between the ends of its
//   domain (1 when it fails); a complex string the sum of its members (members of no curve kind
//   add nothing).  8 and nothing written for another code.
// ZKTypedCurveRangeBox, ZKTypedCurveExtrema: the kind's box; the least and greatest
//   (P - origin) . dir, kind 1 when they are equal, else 2.
// ZKTypedCurveTransform: 5 for a singular matrix; line, line string, ellipse, arc, B-spline curve
//   (with its source curve) and complex string (members in place); the destination takes the
//   source's code.  A destination without a block gets one (6), missing arrays are allocated (6);
//   a destination block holding another kind is released with its arrays first and made anew
//   (never written through as the wrong kind); existing arrays too small for the source are 5.
//   On a failure a block this call made is released again, arrays first.
// ZKTypedCurveValid: valid 1, then 0 for a null block or a type outside the six curve codes;
//   otherwise the flag of the kind's own check (ZKLineValid, ZKLineStringValid,
//   ZKComplexStringValid, ZKEllipseValid, ZKArcValid, ZKBspCurveValid).  A check that fails with
//   a status passes it on and leaves valid at 1: read valid only with status 0.
SPACEKIT_API void ZKGTypedCurveReverse(const GTypedCurve* from, GTypedCurve* to, long* status);
SPACEKIT_API void ZKTypedCurveLength(const GTypedCurve* tc, double* length, long* status);
SPACEKIT_API void ZKTypedCurveRangeBox(const GTypedCurve* tc, tagGBox* box, long* status);
SPACEKIT_API void ZKTypedCurveExtrema(const GTypedCurve* tc, tagGPosition origin, tagGUnitVector dir,
                                      unsigned char* kind, double* min, double* max, long* status);
SPACEKIT_API void ZKTypedCurveTransform(const GTypedCurve* from, const tagGTransf* T, GTypedCurve* to, long* status);
SPACEKIT_API void ZKTypedCurveValid(const GTypedCurve* tc, int* valid, long* status);

// =============================================================================================
// Line operations
// =============================================================================================

// Every function sets its status 0 first; 5 for a null argument.
// ZKLine2dToLine3d / ZKLine3dToLine2d: rootPoint and direction with z = 0, or with z dropped (the
//   planar direction is not normalised again: (0.6, 0, 0.8) becomes (0.6, 0)); start, end copied.
// ZKGLineCopy: the record.  ZKGLineReverse: the same points the other way (direction negated,
//   start' = -end, end' = -start); the destination may be the source.
// ZKLineExtrema: the least and greatest (P - origin) . dir over the two end points; count 1 when
//   they are equal, else 2.  ZKLineRangeBox: the box of the end points.
// ZKLineTransform: 5 when |det| of the matrix is below the relative tolerance; the root point and
//   the direction (as a unit vector) mapped, start and end multiplied by the scaling.
// ZKLineValid: 0 when |direction| is farther than the distance tolerance from 1 or end < start
//   (NaN or infinite bounds included).
// ZKLineThroughRangeBox: the part of the line through point along direction that spans the box:
//   rootPoint the first of the corners' feet along the direction, start 0, end the spread; a box
//   that projects to one point gives the segment of length 2 centred on it.  1 when the library's
//   sort fails.
// ZKGLineToGBspCurve: the order-2 curve of the segment into the caller's record (poles and knots
//   from ZKAlloc, owned by the record; 6 with nothing kept when one fails): knots 0, 0, 1, 1, form
//   open, length -1, scope degenerate for a segment shorter than the distance tolerance, else
//   collinear.
// ZKLine2dInLineStringFence: relation 3 first, then the library's relation (BS_RELATION_*) of the
//   planar line to the polygon of the fence's x and y; 6 when the copy of more than 100 fence
//   points cannot be had, 1 on a library failure.
SPACEKIT_API void ZKLine2dToLine3d(const GLine2d* from, GLine* to, long* status);
SPACEKIT_API void ZKLine3dToLine2d(const GLine* from, GLine2d* to, long* status);
SPACEKIT_API void ZKGLineCopy(const GLine* from, GLine* to, long* status);
SPACEKIT_API void ZKGLineReverse(const GLine* from, GLine* to, long* status);
SPACEKIT_API void ZKLineExtrema(const GLine* line, tagGPosition origin, tagGUnitVector dir, unsigned char* count,
                                double* minValue, double* maxValue, long* status);
SPACEKIT_API void ZKLineRangeBox(const GLine* line, tagGBox* box, long* status);
SPACEKIT_API void ZKLineTransform(const GLine* from, const tagGTransf* T, GLine* to, long* status);
SPACEKIT_API void ZKLineValid(const GLine* line, int* valid, long* status);
SPACEKIT_API void ZKLineThroughRangeBox(const tagGPosition* point, const tagGUnitVector* direction, const tagGBox* box,
                                        GLine* out, long* status);
SPACEKIT_API void ZKGLineToGBspCurve(const GLine* line, GBspCurve* bsp, long* status);
SPACEKIT_API void ZKLine2dInLineStringFence(const GLine2d* line, const GLineString* fence, int* relation, long* status);

// =============================================================================================
// Line string operations, least-squares fit and eigenvectors
// =============================================================================================

// Every function sets its status 0 first; 5 for a null argument or a missing point array.
// ZKLineString2dToLineString3d / ZKLineString3dToLineString2d / ZKGLineStringCopy: the points into
//   the destination's existing array (z = 0, or dropped), numPoints, form and scope copied.
// ZKGLineStringReverse: the points in reverse order through a buffer (the destination may be the
//   source; 6 when the buffer of more than 100 points cannot be had).
// ZKGLineStringToGBspCurve: the order-2 curve through the points with chord-length knots (a
//   segment shorter than the distance tolerance takes half the next one's length; 5 when there is
//   none or it is short too), normalised to [0, 1]; form and scope copied, length -1.  The arrays
//   belong to the record; on a failure nothing is kept and both pointers are null (6, 1).
// ZKLineStringIsClosed: writes the record's form: two points or first != last FORM_OPEN (closed
//   0); else FORM_CLOSED, or FORM_CLOSED_WITH_TANGENT for five points or more whose last leg runs
//   on into the first.
// ZKLineStringExtrema: as ZKLineExtrema over the points.  ZKLineStringGetLength: the sum of the
//   segments.  ZKLineStringRangeBox: the box of the points.
// ZKLineStringOrientNorm: the unit normal about which a closed line string turns counter-
//   clockwise; 5 when it is open, 4 when the copy of more than 100 points cannot be had, 1 when
//   the library fails (a polygon without area).
// ZKLineStringTstPlan: the library's kind of the points (1 degenerate, 2 collinear, 3 planar,
//   4 non-planar) with its normal (the line's direction for kind 2).
// ZKLineStringTransform: 5 for |det| below the relative tolerance; a missing destination array
//   is allocated (6); the points mapped, then form and scope computed again.
// ZKLineStringValid: 0 for fewer than two points, a code byte above its table, or a stored scope
//   or form (0 accepts anything) that the points do not give.
// ZKLsqPtLnPl: the least-squares point (kind 1), line (2: point, unit direction) or plane (3:
//   point, unit normal) of the points; kind 4 when not even a plane fits (the plane's fit given).
// ZKMatrixEigValVec: count = 3 eigenvalues of the symmetric matrix, ascending, with their unit
//   eigenvectors; 1 for a matrix the library refuses (not symmetric, not finite).
SPACEKIT_API void ZKLineString2dToLineString3d(const GLineString2d* from, GLineString* to, long* status);
SPACEKIT_API void ZKLineString3dToLineString2d(const GLineString* from, GLineString2d* to, long* status);
SPACEKIT_API void ZKGLineStringCopy(const GLineString* from, GLineString* to, long* status);
SPACEKIT_API void ZKGLineStringReverse(const GLineString* from, GLineString* to, long* status);
SPACEKIT_API void ZKGLineStringToGBspCurve(const GLineString* ls, GBspCurve* bsp, long* status);
SPACEKIT_API void ZKLineStringIsClosed(GLineString* ls, int* closed, long* status);
SPACEKIT_API void ZKLineStringExtrema(const GLineString* ls, tagGPosition origin, tagGUnitVector dir,
                                      unsigned char* count, double* minValue, double* maxValue, long* status);
SPACEKIT_API void ZKLineStringGetLength(const GLineString* ls, double* length, long* status);
SPACEKIT_API void ZKLineStringOrientNorm(const GLineString* ls, tagGUnitVector* normal, long* status);
SPACEKIT_API void ZKLineStringTstPlan(const GLineString* ls, int* kind, tagGUnitVector* normal, long* status);
SPACEKIT_API void ZKLineStringRangeBox(const GLineString* ls, tagGBox* box, long* status);
SPACEKIT_API void ZKLineStringTransform(const GLineString* from, const tagGTransf* T, GLineString* to, long* status);
SPACEKIT_API void ZKLineStringValid(const GLineString* ls, int* valid, long* status);
SPACEKIT_API void ZKLsqPtLnPl(int numPoints, const tagGPosition* points, int* kind, tagGPosition* point,
                              tagGVector* direction, long* status);
SPACEKIT_API void ZKMatrixEigValVec(const double matrix[3][3], int* count, double* values, tagGVector* vectors,
                                    long* status);

// =============================================================================================
// Minimum distance and projection onto curves
// =============================================================================================

// ZKMinDistBet2TypedCurves: every closest pair of the two curves (two lines exactly, any other
//   pair through the library) with their parameters on the records (a B-spline's own, any other
//   kind's recomputed from its point) and the distance.  count and the four array pointers are
//   set (0, null) before anything can fail; when count > 0 the arrays are new ZKAlloc blocks of
//   count entries the caller frees with ZKFree.  1 on a library failure, 6 when an array cannot
//   be had (nothing then kept).
// ZKMinDistLineLine: the closest pair of two bounded lines: the closest points of the carriers
//   when both lie on their segments, else the nearest of up to eight pairs of an end point with
//   its foot on the other segment (or, when the foot falls outside, with that segment's ends), the
//   first in the order start 1, end 1, start 2, end 2 on a tie; par1, par2 on the carriers.
// ZKMinDistPtTCv: the distance from the position to the curve.
// ZKProjGPosGCurve: the nearest curve point and its parameter: a line the foot, or outside the
//   segment the nearer end (the end on a tie); a line string its nearest point; an ellipse its
//   nearest point; an arc the nearest point of its ellipse when that lies within the arc (also
//   across angle 0), else the nearer end; a B-spline through the library.  5 for a complex string.
SPACEKIT_API void ZKMinDistBet2TypedCurves(const GTypedCurve* curve1, const GTypedCurve* curve2, int* count,
                                           double** pars1, double** pars2, tagGPosition** points1,
                                           tagGPosition** points2, double* minDist, long* status);
SPACEKIT_API void ZKMinDistLineLine(const GLine* line1, const GLine* line2, double* minDist, tagGPosition* point1,
                                    tagGPosition* point2, double* par1, double* par2, long* status);
SPACEKIT_API void ZKMinDistPtTCv(const GTypedCurve* curve, const tagGPosition* position, double* minDist, long* status);
SPACEKIT_API void ZKProjGPosGCurve(const tagGPosition* position, const GTypedCurve* curve, tagGPosition* nearest,
                                   double* par, long* status);

// =============================================================================================
// Form, closure and degeneracy of spatial curves
// =============================================================================================

// ZKSetForm: the form of a B-spline given by parts (poles weighted when weights are given, n + k
//   knots): periodic FORM_CLOSED_PERIODIC; scope degenerate, distinct end points or (scope
//   unknown) poles on one point FORM_OPEN; else FORM_CLOSED, raised to FORM_CLOSED_WITH_TANGENT
//   when the end derivatives (both longer than 2.22e-15) point the same way, and for order 3 and
//   up to FORM_CLOSED_WITH_CURVATURE when the end radii of curvature agree within the distance
//   tolerance with their centres on one normal line.  1 when a library step fails (the form
//   holds what was decided).
// ZKTypedCurveIsClosed: line and arc 0, ellipse 1; a line string, complex string or B-spline by
//   its form (form > FORM_OPEN), an unknown form computed first and stored in the record;
//   other codes set nothing.  6 when the
//   pole copy of more than 16 poles cannot be had.
// ZKTypedCurveCheckDegen: degenerate 1 when the curve has no extent, with a representative point
//   (the midpoint of a line or of a complex string's ends, the mean of a line string's points or
//   of a B-spline's poles, an ellipse's or arc's centre); an unknown scope of a line string or
//   B-spline or complex string is computed and stored.  5 for a code that is no curve.
SPACEKIT_API void ZKSetForm(unsigned long numPoles, unsigned char order, const tagGPosition* poles,
                            const double* weights, const double* knots, unsigned char scope, int periodic,
                            unsigned char* form, long* status);
SPACEKIT_API void ZKTypedCurveIsClosed(GTypedCurve* curve, int* closed, long* status);
SPACEKIT_API void ZKTypedCurveCheckDegen(GTypedCurve* curve, int* degenerate, tagGPosition* point, long* status);

// =============================================================================================
// Typed curves shaped like a model
// =============================================================================================

// ZKTypedCurveAllocWithCurve: a new block of ZK_CURVE_BLOCK_SIZE (6) with the model's code and
//   the arrays of a line string, complex string (members shaped like the model's) or B-spline of
//   the model's sizes; nothing is copied.  What a failure left allocated stays in out for
//   ZKGTypedCurveFreeMem.
SPACEKIT_API void ZKTypedCurveAllocWithCurve(const GTypedCurve* model, GTypedCurve* out, long* status);

// =============================================================================================
// Points against typed curves, planes and lines
// =============================================================================================

// ZKPointInTypedCurve: the library's relation (BS_RELATION_*) of the disc of radius tolerance
//   about the point to the area the closed planar curve encloses, seen in the plane through
//   planePoint with that normal.  5 for an open curve, a point off the plane by more than the
//   distance tolerance, a curve that is not planar, no frame, or a tolerance below the relative
//   tolerance; 3 when a tolerance setter refuses.  A tolerance not above the distance tolerance
//   lowers the distance and relative tolerances to 0.1 x and 1e-5 x it for the locate; they are
//   restored on every path (not thread-safe).  Everything made for the test is released.
// ZKPtAtDistanceAlongBspCurve: the point and parameter reached by walking distance from
//   startParameter (5 when it lies outside the knot range by more than the distance tolerance);
//   third is the library's accuracy of the walk; 1 when the library fails (a curve that ends
//   first).
// ZKPointsProjectToPlane: each point moved along direction into the plane (out may be points);
//   5 with nothing written when the direction runs in the plane (|direction . normal| below the
//   library's projection tolerance).
// ZKPointsSortOnLine: parameters[i] = (points[i] - origin) . direction, order the ascending
//   permutation, firstAhead the first position in that order of a point not behind the origin
//   (-1 when none); 1 when the sort fails.
// ZKGPointToGLine: the line of no length at the point (direction (0, 0, 1), start = end = 0).
SPACEKIT_API void ZKPointInTypedCurve(const GTypedCurve* curve, tagGPosition planePoint, tagGVector planeNormal,
                                      tagGPosition point, double tolerance, int* answer, long* status);
SPACEKIT_API void ZKPtAtDistanceAlongBspCurve(const GBspCurve* curve, double startParameter, double distance,
                                              double third, tagGPosition* point, double* parameter, long* status);
SPACEKIT_API void ZKPointsProjectToPlane(int numPoints, const tagGPosition* points, const GPlane* plane,
                                         const tagGUnitVector* direction, tagGPosition* out, long* status);
SPACEKIT_API void ZKPointsSortOnLine(const tagGPosition* origin, const tagGUnitVector* direction, int numPoints,
                                     const tagGPosition* points, double* parameters, int* order, int* firstAhead,
                                     long* status);
SPACEKIT_API void ZKGPointToGLine(const GPoint* point, GLine* out, long* status);

// =============================================================================================
// Planar curves in the frame of a plane
// =============================================================================================

// Frame of a plane: origin rootPoint, x uDirection, y the unit vector of normal x uDirection; 5
//   when that is shorter than DBL_EPSILON (parallel or zero axes).  Codes pair as planar = spatial
//   + 100 for lines, line strings, ellipses, arcs and B-splines; others are 5, complex strings 8.
// ZKTypedCurve2dToTypedCurve3d / ZKTypedCurve3dToTypedCurve2d: into dst's existing block of the
//   right shape; dst's code set to the partner (untouched for a code without one).
// ZKTransformPlaneXy: the transform taking world coordinates into the plane's frame.
// ZKTransform2dTo3d: the planar curve placed in the plane; out's block is allocated when null
//   (ZKTypedCurveTransform), else must be of the right shape.
// ZKTransform3dTo2d: the spatial curve in the plane's x-y coordinates (z dropped) in new storage:
//   on success out holds it and any storage out held before is released; on a failure out is
//   left as it was and nothing stays allocated.
SPACEKIT_API void ZKTypedCurve2dToTypedCurve3d(const GTypedCurve2d* src, GTypedCurve* dst, long* status);
SPACEKIT_API void ZKTypedCurve3dToTypedCurve2d(const GTypedCurve* src, GTypedCurve2d* dst, long* status);
SPACEKIT_API void ZKTransformPlaneXy(const GPlane* plane, tagGTransf* out, long* status);
SPACEKIT_API void ZKTransform2dTo3d(const GTypedCurve2d* curve, const GPlane* plane, GTypedCurve* out, long* status);
SPACEKIT_API void ZKTransform3dTo2d(const GTypedCurve* curve, const GPlane* plane, GTypedCurve2d* out, long* status);

// =============================================================================================
// Typed spatial curves: parameter space
// =============================================================================================

// The parameter of each kind: a line its t from start to end; a line string the arc length from
// its first point (0 to its length); a complex string the member index plus the fraction along
// that member (0 to numCurves); an ellipse the angle from majorAxis (0 to 2pi); an arc its angle
// from startAngle to endAngle, an arc through angle 0 running on to endAngle + 2pi; a B-spline
// curve its knot value from knots[order - 1] to knots[numPoles].
// ZKTypedCurveGetParameterRange: lo and hi of that range; 8 and nothing written for another code.
// ZKTypedCurveGetPositionFromParameter: the kind's point at t (a complex string's through its
//   member); 5 for another code.
// ZKTypedCurveGetKnotTolerance: the parameter step of the distance tolerance d: d / max(1, L), L
//   a length of the curve (a line's end - start, and d itself for an unbounded line; a line
//   string's length; 2pi a for a circle and 4 (ratio a + a) for an ellipse, a = |majorAxis|;
//   sweep a, or min(ratio, 1) sweep a, for an arc; 0 for other kinds); a B-spline curve answers
//   its own (ZKBspCurveGetKnotTolerance).
// ZKTypedCurveParameterInRange: inRange 1 when lo - kt < t < hi + kt (strict), kt the knot
//   tolerance.
// ZKTypedCurveTstPlan: the library's numbering (1 degenerate, 2 collinear, 3 planar, 4 not):
//   a line 2, or 1 when shorter than the relative tolerance, with a zero normal; an ellipse or arc
//   3 with its normal; a line string or B-spline curve its kind's answer; a complex string its
//   scope (1 planar, 2 collinear, 3 degenerate, 4 non-planar become 3, 2, 1, 4; another scope
//   is 1).
// ZKTypedCurveExtremaPtsPars: the curve points of least and greatest extent seen from the axis
//   through origin, measured along a direction m across the axis towards a sample point of the
//   curve off the axis (5 when three samples find none): a line string's vertices, or the ends,
//   the library's extremes along m and the curve's turning points, each within the distance
//   tolerance of the least (greatest) value.  The four arrays are new ZKAlloc blocks the caller
//   frees with ZKFree (null and counts 0 on any failure); 1 a library failure, 6 out of memory.
// ZKTypedCurveArcLengthMidPtPar: the point halfway along the curve and its parameter.  A circular
//   arc halfway round its sweep, an ellipse at angle pi; elliptic arcs and B-spline curves by the
//   library.  A complex string of one member answers as that member (its own parameter); of more,
//   the member holding half the length and the fraction into it (exactly the member index when
//   half falls on a junction, where a tie moves to the next member).  1 a library failure, 6 out
//   of memory, 5 another code.
SPACEKIT_API void ZKTypedCurveGetParameterRange(const GTypedCurve* tc, double* lo, double* hi, long* status);
SPACEKIT_API void ZKTypedCurveGetPositionFromParameter(const GTypedCurve* tc, double t, tagGPosition* position,
                                                       long* status);
SPACEKIT_API void ZKTypedCurveGetKnotTolerance(const GTypedCurve* tc, double* knotTol, long* status);
SPACEKIT_API void ZKTypedCurveParameterInRange(const GTypedCurve* tc, double t, int* inRange, long* status);
SPACEKIT_API void ZKTypedCurveTstPlan(const GTypedCurve* tc, int* scope, tagGVector* normal, long* status);
SPACEKIT_API void ZKTypedCurveExtremaPtsPars(const GTypedCurve* tc, const tagGPosition* origin,
                                             const tagGUnitVector* axis, int* numMin, double** minParams,
                                             tagGPosition** minPoints, int* numMax, double** maxParams,
                                             tagGPosition** maxPoints, long* status);
SPACEKIT_API void ZKTypedCurveArcLengthMidPtPar(const GTypedCurve* tc, tagGPosition* midPoint, double* midParam,
                                                long* status);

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
SPACEKIT_API void ZKTypedCurveSelfIntersect(const GTypedCurve* tc, int* numPoints, double** params1, double** params2,
                                            int* numOverlaps, double** overlapStart1, double** overlapEnd1,
                                            double** overlapStart2, double** overlapEnd2, long* status);
SPACEKIT_API void ZKTypedCurveTransform4x4(const tagG4x4* matrix, const GTypedCurve* tc, int* reduced, int* isPoint,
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
//   the planar fence test answers on the base moved by the translation; otherwise the curve is
//   placed in the frame's plane (or at z = 0 without a frame) and located there.
// All: 5 for a null argument or an unhandled code; 1 for a library failure; 6 out of memory.
SPACEKIT_API void ZKTypedCurveFenceLocate(const tagGRtPrism* prism, const GTypedCurve* tc, int* relation, long* status);
SPACEKIT_API void ZKTypedCurvePointFenceLocate(const tagGPtFence* fence, const GTypedCurve* tc, int* relation,
                                               long* status);
SPACEKIT_API void ZKTypedCurvePtFrustumLocate(const tagGPtFrustum* frustum, const GTypedCurve* tc, int* relation,
                                              long* status);
SPACEKIT_API void ZKTypedCurveBoreLocate(const tagGBoreLine* bore, const GTypedCurve* tc, int* located, long* status);
SPACEKIT_API void ZKTypedCurveBoreConeLocate(const tagGBoreCone* cone, const GTypedCurve* tc, int* located,
                                             long* status);
SPACEKIT_API void ZKTypedCurve2dFenceLocate(const tagGRtPrism* prism, const GTypedCurve2d* tc, const GPlane* frame,
                                            int* relation, long* status);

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
SPACEKIT_API void ZKTypedCurveActivSplt(const GTypedCurve* tc, double t1, double t2, int direction, GTypedCurve* result,
                                        long* status);
SPACEKIT_API void ZKTypedCurveOffset(const GTypedCurve* tc, const tagGUnitVector* normal, const double* distance,
                                     const int* cornerMode, GTypedCurve* result, long* status);
SPACEKIT_API void ZKTypedCurveOffSetPoint(const GTypedCurve* tc, const tagGUnitVector* normal, double t,
                                          double distance, tagGPosition* point, long* status);
SPACEKIT_API void ZKTypedCurveProjectToPlane(const GTypedCurve* tc, int mode, const GPlane* plane,
                                             const tagGUnitVector* vector, int* isPoint, GTypedCurve* result,
                                             tagGPosition* point, long* status);
SPACEKIT_API void ZKTypedCurvePtGivenTangent(const GTypedCurve* tc, const tagGPosition* position,
                                             const tagGVector* tangent, const tagGVector* third, int* found,
                                             tagGPosition* point, long* status);

// =============================================================================================
// Analytic surfaces: planes, projections, spheres, tori, surfaces of revolution; poly meshes
// =============================================================================================

// Record-level operations that the typed-surface layer dispatches to.  Every one writes its
// status 0 first; a null argument is 5.  u and v are those of each record's parameterisation
// (spacekit's record comments and below); ParFromPosition, PointOutwardNorm and RangeBox do
// not consult uvRange.  Validity answers in its flag (1 valid, 0 not), the status only carrying
// a failure of a nested call.  Transforms take a result that may be the source itself; 5 for a
// matrix whose |det| is below the relative tolerance, nothing written then.  Boundaries of a
// result that is another record are replaced: the old loops are released and the result gets
// loops of its own, so nothing is ever written into storage of unknown size.
//
// Planes: P(u, v) = rootPoint + u uDirection + v vDir, vDir = unit(normal x uDirection),
//   negated by reverseV; the outward normal is the record's normal.
// ZKPlaneParFromPosition: the foot's (u, v); the root point answers (0, 0).
// ZKPlanePointOutwardNorm: 13 when normal x uDirection is shorter than DBL_EPSILON.
// ZKPlaneRangeBox: the union of the boundaries' boxes; without any the infinite box, flat at
//   the root point on the axis that the normal is exactly +1 along.
// ZKPlaneRotateByAngles: turned about uDirection, then vDir, then the normal, through the root
//   point (13 for a degenerate frame).  The result's boundaries are the source's turned.
// ZKPlaneTransform: reverseV flips under a reflection; the range is scaled with the transform.
// ZKPlaneValid: unit, orthogonal frame; uvRange 0..3 (3 needs a boundary); a parameter range
//   longer than the distance tolerance both ways; valid closed boundaries.
SPACEKIT_API void ZKPlaneParFromPosition(const GPlane* plane, const tagGPosition* p, double* u, double* v,
                                         long* status);
SPACEKIT_API void ZKPlanePointOutwardNorm(const GPlane* plane, double u, double v, int wantNormal, tagGPosition* point,
                                          tagGUnitVector* normal, long* status);
SPACEKIT_API void ZKPlaneRangeBox(const GPlane* plane, tagGBox* box, long* status);
SPACEKIT_API void ZKPlaneRotateByAngles(const GPlane* plane, double angleU, double angleV, double angleN,
                                        GPlane* result, long* status);
SPACEKIT_API void ZKPlaneTransform(const GPlane* plane, const tagGTransf* T, GPlane* result, long* status);
SPACEKIT_API void ZKPlaneValid(const GPlane* plane, int reserved, int* valid, long* status);

// Projections: P(u, v) = C(u) + v d, d = unit(projVec), 0 <= v <= |projVec|; u the curve's own
//   parameter (line start..end, line string arc length, complex string 0..numCurves, ellipse
//   unbounded, arc startAngle..endAngle, B-spline first..last knot).  The outward normal is
//   unit(T(u) x d), negated by isRevNormal.
// ZKProjectionParFromPosition: u of the curve point nearest the line through p along d; v the
//   signed offset along d from that curve point (negative below the swept curve).  5 for a
//   projVec shorter than DBL_EPSILON.
// ZKProjectionPointOutwardNorm: 5 for u or v outside the surface, 13 when no normal exists.
// ZKProjectionRangeBox: the curve's box united with the same box moved by projVec.
// ZKProjectionTransform: the result's curve record must exist (the curve is mapped into it).
// ZKProjectionValid: invalid for a missing curve, a short projVec, an invalid curve, a closed
//   planar curve swept in its own plane, a straight curve swept along itself; isOrtho and
//   cappedWPlanes need the shapes they name.
SPACEKIT_API void ZKProjectionParFromPosition(const GProjection* proj, const tagGPosition* p, double* u, double* v,
                                              long* status);
SPACEKIT_API void ZKProjectionPointOutwardNorm(const GProjection* proj, double u, double v, int wantNormal,
                                               tagGPosition* point, tagGUnitVector* normal, long* status);
SPACEKIT_API void ZKProjectionRangeBox(const GProjection* proj, tagGBox* box, long* status);
SPACEKIT_API void ZKProjectionTransform(const GProjection* proj, const tagGTransf* T, GProjection* result,
                                        long* status);
SPACEKIT_API void ZKProjectionValid(const GProjection* proj, int* valid, long* status);

// Spheres: P(u, v) = center - R cos u poleDir + R sin u (cos v originDir + sin v w), w =
//   unit(poleDir x originDir) negated by reverseV, R = |radius|, u in [0, pi] from the pole
//   center - R poleDir; outward normal unit(P - center), inward for a negative radius.
// ZKSphereParFromPosition: 5 for a degenerate frame or a point off the sphere (distance
//   tolerance); the poles answer v = 0.  1 when the library's plane angle fails.
// ZKSpherePointOutwardNorm: 5 for u outside [0, pi] or a degenerate frame, 13 at no normal.
// ZKSphereRangeBox: center -R .. +R on every axis.
// ZKSphereValid: unit orthogonal frame, |radius| above the distance tolerance, uvRange rules,
//   a parameter range inside [0, pi] x (at most) one turn, caps only on a full-turn band.
SPACEKIT_API void ZKSphereParFromPosition(const GSphere* sphere, const tagGPosition* p, double* u, double* v,
                                          long* status);
SPACEKIT_API void ZKSpherePointOutwardNorm(const GSphere* sphere, double u, double v, int wantNormal,
                                           tagGPosition* point, tagGUnitVector* normal, long* status);
SPACEKIT_API void ZKSphereRangeBox(const GSphere* sphere, tagGBox* box, long* status);
SPACEKIT_API void ZKSphereTransform(const GSphere* sphere, const tagGTransf* T, GSphere* result, long* status);
SPACEKIT_API void ZKSphereValid(const GSphere* sphere, int reserved, int* valid, long* status);

// Tori: P(u, v) = center + (R + r cos u) D(v) + r sin u normal, D(v) = cos v originDir + sin v w,
//   w = unit(normal x originDir) negated by reverseV, R = |majorRadius|, r = |minorRadius|; v
//   about the axis, u around the tube from the outer equator towards +normal.  For r > R the
//   tube crosses the axis at u = pi -+ theta, theta = acos(R / r): majorRadius >= 0 is the outer
//   spindle (u in [0, pi - theta] and [pi + theta, 2pi]), majorRadius < 0 the inner one (u in
//   [pi - theta, pi + theta]).  The normal points away from the tube's centre circle (towards it
//   for a negative minorRadius), on either spindle and whatever reverseV says.
// ZKTorusParFromPosition: 5 for a degenerate frame; a point on the axis answers v = 0 and u = pi
//   (ring) or the crossing of its side; otherwise (u, v) of the nearest point on the tube's
//   circle of its meridian, the inner spindle's u taken in its window.  1 when the plane angle
//   fails.  The distance from the surface is not checked.
// ZKTorusPointOutwardNorm: 5 for u outside the spindle's window (both of its ends accepted) or
//   a degenerate frame; 13 where no normal exists (a point on the axis).
// ZKTorusRangeBox: the box of the whole surface.
// ZKTorusTransform: the radii scaled, the frame renormalised; 5 for a zero frame vector.
// ZKTorusValid: unit orthogonal frame, both radii above the distance tolerance, a negative
//   majorRadius only for r > R, uvRange rules, a range inside the kind's window, caps only on a
//   partial sweep of a whole ring tube.
SPACEKIT_API void ZKTorusParFromPosition(const GTorus* torus, const tagGPosition* p, double* u, double* v,
                                         long* status);
SPACEKIT_API void ZKTorusPointOutwardNorm(const GTorus* torus, double u, double v, int wantNormal, tagGPosition* point,
                                          tagGUnitVector* normal, long* status);
SPACEKIT_API void ZKTorusRangeBox(const GTorus* torus, tagGBox* box, long* status);
SPACEKIT_API void ZKTorusTransform(const GTorus* torus, const tagGTransf* T, GTorus* result, long* status);
SPACEKIT_API void ZKTorusValid(const GTorus* torus, int reserved, int* valid, long* status);

// Surfaces of revolution: P(u, v) = F + r (cos v e1 + sin v e2) for the profile point C(u) at
//   distance r from its foot F on the axis, e1 towards it, e2 = unit(axis x e1); u the profile's
//   own parameter (as for projections), v the turn 0..sweepAngle.  The normal is unit(T' x W),
//   T' the profile tangent turned by v, W the direction of growing v; negated by isRevNormal.
// ZKRevolutionParFromPosition: u of the profile point on the position's circle about the axis
//   (the nearest one), v the turn from that point to the position; a point on the axis answers
//   its profile parameter and v = 0.
// ZKRevolutionPointOutwardNorm: the normal is always written (wantNormal is not read); 5 for u
//   outside the profile (by more than the distance tolerance) or v outside [0, sweepAngle];
//   where the profile touches the axis the point is the pole and the frame that of a profile
//   point a tenth of the way along (12 when that one is on the axis too); 13 for no normal.
// ZKRevolutionRangeBox: the arcs of the turn at the profile's lowest and highest heights along
//   the axis, at its least and greatest distances from it; 5 for a profile whose middle lies on
//   the axis.
// ZKRevolutionTransform: the result's curve record must exist (the profile is mapped into it).
// ZKRevolutionValid: the profile valid, meeting the axis at most at its ends, reaching off the
//   axis, a turn of at most 2pi, not a closed planar profile across the axis; isCoplanar and
//   cappedWPlanes need the shapes they name.
SPACEKIT_API void ZKRevolutionParFromPosition(const GRevolution* rev, const tagGPosition* p, double* u, double* v,
                                              long* status);
SPACEKIT_API void ZKRevolutionPointOutwardNorm(const GRevolution* rev, double u, double v, int wantNormal,
                                               tagGPosition* point, tagGUnitVector* normal, long* status);
SPACEKIT_API void ZKRevolutionRangeBox(const GRevolution* rev, tagGBox* box, long* status);
SPACEKIT_API void ZKRevolutionTransform(const GRevolution* rev, const tagGTransf* T, GRevolution* result, long* status);
SPACEKIT_API void ZKRevolutionValid(const GRevolution* rev, int* valid, long* status);

// Breaks of the swept surfaces: *pieces a new array of *numPieces typed surfaces, each a block
//   of its own (release each with ZKGTypedSurfaceFreeMem, the array with ZKFree).  Any failure
//   releases everything made and answers numPieces 0 and pieces null.
// ZKProjectionBreak: bounded planes (14) for lines and line-string segments, bounded cylinders
//   (23) for ellipses and arcs swept along their normal, projections (31, the curve copied,
//   cappedWPlanes 0) for any other curve, in the order of the curves and segments.  A line
//   string of fewer than two points gives no piece (no piece at all is 5); a line swept along
//   itself is 5; 6 when memory runs out.
// ZKRevolutionBreak: segments meeting the axis give bounded planes (14, across the axis) or
//   cones (23), segments parallel to it cylinders (23), segments skew to it and any other curve
//   revolutions (32, the curve copied, cappedWPlanes 0).  Segments crossing the axis inside
//   themselves or lying on it are dropped: then 10 with the pieces made (pieces null when none
//   was made).
SPACEKIT_API void ZKProjectionBreak(const GProjection* proj, int* numPieces, GTypedSurface** pieces, long* status);
SPACEKIT_API void ZKRevolutionBreak(const GRevolution* rev, int* numPieces, GTypedSurface** pieces, long* status);

// Poly meshes (points numbered from 1, entry 0 of every per-point array never touched).
// ZKPolyMeshValid: 0 for missing arrays, no point or facet, an all-empty facet or a corner
//   naming a point beyond numPoints (by magnitude); status always 0 but for null arguments.
// ZKPolyMeshRangeBox: the box of points 1..numPoints (5 without points).
// ZKPolyMeshTransform: points and normals mapped (normals not renormalised), missing target
//   arrays allocated (6, what was had staying in the target); onto another record the u, v
//   values and facets are copied too.
// ZKPolyMeshBoreLocate: hit 1 for the first facet whose box of named points (by magnitude,
//   empty corners and numbers beyond numPoints skipped) meets the bore line, else 0.
SPACEKIT_API void ZKPolyMeshValid(const GPolyMesh* mesh, int* valid, long* status);
SPACEKIT_API void ZKPolyMeshRangeBox(const GPolyMesh* mesh, tagGBox* box, long* status);
SPACEKIT_API void ZKPolyMeshTransform(const GPolyMesh* from, const tagGTransf* T, GPolyMesh* to, long* status);
SPACEKIT_API void ZKPolyMeshBoreLocate(const tagGBoreLine* bore, const GPolyMesh* mesh, int* hit, long* status);


// =============================================================================================
// Text forms of the spatial records: keyed text, the plain numeric reader and readable dumps
// =============================================================================================
// The stream is a stdio FILE the caller opened (text mode) and closes.  A null stream or record
// is status 5 everywhere below.
//
// Keyed text writers (file, record, withInterchange, status): one block per record, "Name{" ...
// "}Name", the record's keys in a fixed order, doubles "%20.15le" one to a line (positions and
// vectors as three lines, one empty line between the points of an array and between the nested
// blocks of a list), counts and codes on their key's line.  withInterchange non-zero adds, last
// before the closing line of a point, line, line string, ellipse, arc or B-spline curve, the
// spline library's text of its interchange curve between "ZDLbsp_curve{" and "}ZDLbsp_curve"
// (of a B-spline surface, its surface between "ZDLbsp_surface{" and "}ZDLbsp_surface"); nested
// blocks get the flag as given, but an arc's own ellipse never carries a section and
// ZKPrint_GPolyMesh ignores it.  Poly-mesh arrays are written from element 1 to numPoints.
// Status 1 for a failed write of the stream (also one reported by the stream's error flag), a
// failed library print or release, or a typed record whose code names no record of its family
// (the type line is then the last one written); 5 for arrays missing for their counts, a swept
// or ruled surface without its curve, or records nested deeper than 32; a converter's status as
// it gives it.  After a failure what was written stays written and the closing lines miss.
SPACEKIT_API void ZKPrint_GPoint(FILE* f, const GPoint* p, int withInterchange, long* status);
SPACEKIT_API void ZKPrint_GLine(FILE* f, const GLine* l, int withInterchange, long* status);
SPACEKIT_API void ZKPrint_GLineString(FILE* f, const GLineString* ls, int withInterchange, long* status);
SPACEKIT_API void ZKPrint_GEllipse(FILE* f, const GEllipse* e, int withInterchange, long* status);
SPACEKIT_API void ZKPrint_GArc(FILE* f, const GArc* a, int withInterchange, long* status);
SPACEKIT_API void ZKPrint_GBspCurve(FILE* f, const GBspCurve* b, int withInterchange, long* status);
SPACEKIT_API void ZKPrint_GComplexString(FILE* f, const GComplexString* cs, int withInterchange, long* status);
SPACEKIT_API void ZKPrint_GBoundaries(FILE* f, const GBoundaries* b, int withInterchange, long* status);
SPACEKIT_API void ZKPrint_GTypedCurve(FILE* f, const GTypedCurve* tc, int withInterchange, long* status);
SPACEKIT_API void ZKPrint_GCone(FILE* f, const GCone* c, int withInterchange, long* status);
SPACEKIT_API void ZKPrint_GPlane(FILE* f, const GPlane* p, int withInterchange, long* status);
SPACEKIT_API void ZKPrint_GSphere(FILE* f, const GSphere* s, int withInterchange, long* status);
SPACEKIT_API void ZKPrint_GTorus(FILE* f, const GTorus* t, int withInterchange, long* status);
SPACEKIT_API void ZKPrint_GProjection(FILE* f, const GProjection* p, int withInterchange, long* status);
SPACEKIT_API void ZKPrint_GRevolution(FILE* f, const GRevolution* r, int withInterchange, long* status);
SPACEKIT_API void ZKPrint_GRuled(FILE* f, const GRuled* r, int withInterchange, long* status);
SPACEKIT_API void ZKPrint_GBspSurface(FILE* f, const GBspSurface* s, int withInterchange, long* status);
SPACEKIT_API void ZKPrint_GPolyMesh(FILE* f, const GPolyMesh* m, int withInterchange, long* status);
SPACEKIT_API void ZKPrint_GTypedSurface(FILE* f, const GTypedSurface* ts, int withInterchange, long* status);
SPACEKIT_API void ZKPrint_GTypedGeometry(FILE* f, const GTypedGeometry* tg, int withInterchange, long* status);

// Keyed text readers (file, record, status): read exactly one block, skipping every token before
// its opening line and every token that is not the next key awaited (interchange sections,
// unknown keys and their values), and leave the file after the closing token.  Tokens are kept
// up to 251 characters (a longer one matches no key and is no number); numbers must parse whole
// in the C locale; a one-byte field keeps the low byte of the number read (300 reads as 44);
// unit vectors (line directions, normals, plane and sphere and torus frames, revolution axes)
// are normalised.  Arrays grow as their numbers arrive and belong to the record afterwards
// (ZKAlloc; free them with the family's FreeMem).  Status 0 once the closing token is read; 1
// the input ended first, a number that does not parse, knots that are not poles + order (or an
// order or pole count of 0), a facet corner beyond numPoints, a typed code outside its family,
// nesting deeper than 32; 6 an allocation failed, also for a count above 16M elements (a pole
// grid counts as a whole); the planar boundaries reader's status as it gives it.  A failed read
// releases everything it allocated: the record's pointers are null and its counts 0.
SPACEKIT_API void ZKRead_GPoint(FILE* f, GPoint* p, long* status);
SPACEKIT_API void ZKRead_GLine(FILE* f, GLine* l, long* status);
SPACEKIT_API void ZKRead_GLineString(FILE* f, GLineString* ls, long* status);
SPACEKIT_API void ZKRead_GEllipse(FILE* f, GEllipse* e, long* status);
SPACEKIT_API void ZKRead_GArc(FILE* f, GArc* a, long* status);
SPACEKIT_API void ZKRead_GBspCurve(FILE* f, GBspCurve* b, long* status);
SPACEKIT_API void ZKRead_GComplexString(FILE* f, GComplexString* cs, long* status);
SPACEKIT_API void ZKRead_GBoundaries(FILE* f, GBoundaries* b, long* status);
SPACEKIT_API void ZKRead_GTypedCurve(FILE* f, GTypedCurve* tc, long* status);
SPACEKIT_API void ZKRead_GCone(FILE* f, GCone* c, long* status);
SPACEKIT_API void ZKRead_GPlane(FILE* f, GPlane* p, long* status);
SPACEKIT_API void ZKRead_GSphere(FILE* f, GSphere* s, long* status);
SPACEKIT_API void ZKRead_GTorus(FILE* f, GTorus* t, long* status);
SPACEKIT_API void ZKRead_GProjection(FILE* f, GProjection* p, long* status);
SPACEKIT_API void ZKRead_GRevolution(FILE* f, GRevolution* r, long* status);
SPACEKIT_API void ZKRead_GRuled(FILE* f, GRuled* r, long* status);
SPACEKIT_API void ZKRead_GBspSurface(FILE* f, GBspSurface* s, long* status);
SPACEKIT_API void ZKRead_GPolyMesh(FILE* f, GPolyMesh* m, long* status);
SPACEKIT_API void ZKRead_GTypedSurface(FILE* f, GTypedSurface* ts, long* status);
SPACEKIT_API void ZKRead_GTypedGeometry(FILE* f, GTypedGeometry* tg, long* status);

// Plain numeric readers: bare numbers separated by white space in the record's field order, no
// keys (there is no plain writer).  The record is cleared first.  Unit vectors are normalised,
// except the direction of a line read by ZKReadTypedCurve; arc angles are radians in ZKReadArc
// and ZKReadTypedGeometry and degrees in ZKReadTypedCurve; ZKReadRevolution reads a degrees flag
// before its sweep.  Boundaries (ZKReadBoundary's count and complex strings) come where a
// bounded surface has them only when withBoundaries is set.  ZKReadComplexString reads before
// each member its interchange flag; swept surfaces read one before each curve; ZKReadRuled its
// base, top and has-surface flags first.  ZKReadGBspSurface: the library's surface text, the
// planar and spatial boundaries flags, the boundaries so flagged, uvRange and the range.
// ZKReadPolyMesh: numPoints, the points (elements 1 to n), then a flag before each of normals, u
// and v values, nFacets and its rows of four corners.
// fromInterchange: curves read the library's curve text instead for any non-zero value
// (ZKReadGBspCurve always; a complex string never); bounded and swept surfaces only for 1.  A
// bounded surface then reads a flag after the surface text: non-zero converts the surface alone
// and reads its boundaries plain (when asked for), 0 lets the converter make them (planes; the
// recognisers of cones, spheres and tori accept near fits and make none).
// Status 1 the input ended, a number did not parse, a corner beyond numPoints, nesting deeper
// than 32, or the library's read or release failed; 5 a curve code that names no curve
// (ZKReadTypedCurve) or a geometry code outside its list (ZKReadTypedGeometry); 8 a surface
// code outside its list (ZKReadTypedSurface); 6 an allocation, also a count above 16M; the
// converters' codes as they give them.  A failed read releases what it allocated and leaves the
// record's pointers null.
SPACEKIT_API void ZKReadLine(FILE* f, int fromInterchange, GLine* l, long* status);
SPACEKIT_API void ZKReadLineString(FILE* f, int fromInterchange, GLineString* ls, long* status);
SPACEKIT_API void ZKReadEllipse(FILE* f, int fromInterchange, GEllipse* e, long* status);
SPACEKIT_API void ZKReadArc(FILE* f, int fromInterchange, GArc* a, long* status);
SPACEKIT_API void ZKReadTypedCurve(FILE* f, int fromInterchange, GTypedCurve* tc, long* status);
SPACEKIT_API void ZKReadComplexString(FILE* f, GComplexString* cs, long* status);
SPACEKIT_API void ZKReadBoundary(FILE* f, GBoundaries* b, long* status);
SPACEKIT_API void ZKReadGBspCurve(FILE* f, GBspCurve* b, long* status);
SPACEKIT_API void ZKReadCone(FILE* f, int fromInterchange, int withBoundaries, GCone* c, long* status);
SPACEKIT_API void ZKReadPlane(FILE* f, int fromInterchange, int withBoundaries, GPlane* p, long* status);
SPACEKIT_API void ZKReadSphere(FILE* f, int fromInterchange, int withBoundaries, GSphere* s, long* status);
SPACEKIT_API void ZKReadTorus(FILE* f, int fromInterchange, int withBoundaries, GTorus* t, long* status);
SPACEKIT_API void ZKReadProjection(FILE* f, int fromInterchange, GProjection* p, long* status);
SPACEKIT_API void ZKReadRevolution(FILE* f, int fromInterchange, GRevolution* r, long* status);
SPACEKIT_API void ZKReadRuled(FILE* f, int fromInterchange, GRuled* r, long* status);
SPACEKIT_API void ZKReadGBspSurface(FILE* f, GBspSurface* s, long* status);
SPACEKIT_API void ZKReadPolyMesh(FILE* f, GPolyMesh* m, long* status);
SPACEKIT_API void ZKReadTypedSurface(FILE* f, int fromInterchange, int withBoundaries, GTypedSurface* ts, long* status);
SPACEKIT_API void ZKReadTypedGeometry(FILE* f, int fromInterchange, int withBoundaries, GTypedGeometry* tg,
                                      long* status);

// Readable dumps (file, record, status), never read back: labelled lines with doubles "%15.15lf"
// or "%lf", angles in radians and degrees, form, scope and edge codes by name (no line for a
// code outside its table).  Lines, line strings and B-spline curves and surfaces print their
// interchange record too (a failed conversion ends the dump with its status, a failed library
// print or release is 1); arcs and ellipses print a library failure as a line and keep only a
// failed conversion's status.  ZKPrintTypedCurve prints only the type line for a code naming no
// curve; ZKPrintTypedSurface writes nothing and gives 8 for a poly mesh or a code outside its
// list; ZKPrintTypedGeometry gives 5 for a code outside its list.  Status 1 for a failed write;
// 5 for arrays missing for their counts.  The dumps stop at the first failure, leaving the
// lines written so far; they never change the record.
SPACEKIT_API void ZKPrintArc(FILE* f, const GArc* a, long* status);
SPACEKIT_API void ZKPrintEllipse(FILE* f, const GEllipse* e, long* status);
SPACEKIT_API void ZKPrintLine(FILE* f, const GLine* l, long* status);
SPACEKIT_API void ZKPrintLineString(FILE* f, const GLineString* ls, long* status);
SPACEKIT_API void ZKPrintGBspCurve(FILE* f, const GBspCurve* b, long* status);
SPACEKIT_API void ZKPrintComplexString(FILE* f, const GComplexString* cs, long* status);
SPACEKIT_API void ZKPrintBoundary(FILE* f, const GBoundaries* b, long* status);
SPACEKIT_API void ZKPrintTypedCurve(FILE* f, const GTypedCurve* tc, long* status);
SPACEKIT_API void ZKPrintCone(FILE* f, const GCone* c, long* status);
SPACEKIT_API void ZKPrintPlane(FILE* f, const GPlane* p, long* status);
SPACEKIT_API void ZKPrintSphere(FILE* f, const GSphere* s, long* status);
SPACEKIT_API void ZKPrintTorus(FILE* f, const GTorus* t, long* status);
SPACEKIT_API void ZKPrintProjection(FILE* f, const GProjection* p, long* status);
SPACEKIT_API void ZKPrintRevolution(FILE* f, const GRevolution* r, long* status);
SPACEKIT_API void ZKPrintRuled(FILE* f, const GRuled* r, long* status);
SPACEKIT_API void ZKPrintGBspSurface(FILE* f, const GBspSurface* s, long* status);
SPACEKIT_API void ZKPrintPolyMesh(FILE* f, const GPolyMesh* m, long* status);
SPACEKIT_API void ZKPrintTypedSurface(FILE* f, const GTypedSurface* ts, long* status);
SPACEKIT_API void ZKPrintTypedGeometry(FILE* f, const GTypedGeometry* tg, long* status);

// Intersections of lines with surfaces and of two planes
// =============================================================================================

// Every function writes its status 0 and clears its outputs (found, count, *points) first; a null
// argument is 5.  The surfaces are met as whole carriers (a plane, sphere, torus, cone or
// cylinder without its trims, a swept or B-spline surface over its whole parameter domain); the
// line is then honoured: a candidate is kept only where ZKIsGPositionOnGLine accepts it, so a
// bounded line keeps the points on its segment, packed at the front in the library's order.
// ZKXGLineGPlane: found 1 and the point where the line crosses the plane within its segment; a
//   point off the segment is written with found 0.  A line parallel to the plane off it is found
//   0 with status 0; one lying in the plane is 9.
// ZKXGLineGSphere, ZKXGLineGCone: into the caller's array of room 2 (a negative sphere radius is
//   its size).  The cone (an elliptic one met in its own frame, where it is circular) is the half
//   cone from its apex through its base and beyond; a cylinder runs infinitely along its axis.  5
//   for a base shorter than DBL_EPSILON (or a flat ratio), 9 for a line along a cylinder's ruling
//   or a cone collapsed onto its base.
// ZKXGLineGTorus, ZKXGLineGProjection, ZKXGLineGRuled, ZKXGLineGRevolution, ZKXGLineGBspSurface:
//   *points a new ZKAlloc array holding count points (the caller's, free with ZKFree), null when
//   count is 0 or after a failure.  A torus the analytic answer does not treat, and the swept and
//   B-spline surfaces, are met through the library's surface record: 8 when the library does not
//   treat it, 9 no solution; a line that misses is count 0, status 0.
// ZKXGLineTypedSurface: the same over a typed surface (14, 23, 24, 29, 30, 31, 32, 33; 8 for any
//   other code); the array always comes from ZKAlloc.
// All: 1 for any other library failure (also a failed release of what the route made), 6 out of
//   memory; a called record function's status passes on.
// ZKXGPlaneGPlane: the line in which two planes meet: direction unit(N1 x N2), the root point
//   fixed at 1 on the axis along which the line runs most steeply.  Unbounded planes give the
//   whole line (start -1e30, end 1e30); each plane with boundaries narrows it to the stretch its
//   first boundary spans along the line, so the segment is the overlap of the two extents.  11
//   for parallel planes (nothing written); 9 when the extents do not overlap (the line is written
//   with start beyond end); a failure of the extents passes on (nothing written).
SPACEKIT_API void ZKXGLineGPlane(const GLine* line, const GPlane* plane, int* found, tagGPosition* point, long* status);
SPACEKIT_API void ZKXGLineGSphere(const GLine* line, const GSphere* sphere, int* count, tagGPosition* points,
                                  long* status);
SPACEKIT_API void ZKXGLineGCone(const GLine* line, const GCone* cone, int* count, tagGPosition* points, long* status);
SPACEKIT_API void ZKXGLineGTorus(const GLine* line, const GTorus* torus, int* count, tagGPosition** points,
                                 long* status);
SPACEKIT_API void ZKXGLineGProjection(const GLine* line, const GProjection* proj, int* count, tagGPosition** points,
                                      long* status);
SPACEKIT_API void ZKXGLineGRuled(const GLine* line, const GRuled* ruled, int* count, tagGPosition** points,
                                 long* status);
SPACEKIT_API void ZKXGLineGRevolution(const GLine* line, const GRevolution* rev, int* count, tagGPosition** points,
                                      long* status);
SPACEKIT_API void ZKXGLineGBspSurface(const GLine* line, const GBspSurface* srf, int* count, tagGPosition** points,
                                      long* status);
SPACEKIT_API void ZKXGLineTypedSurface(const GLine* line, const GTypedSurface* surface, int* count,
                                       tagGPosition** points, long* status);
SPACEKIT_API void ZKXGPlaneGPlane(const GPlane* plane1, const GPlane* plane2, GLine* line, long* status);

// =============================================================================================
// Iso curves of surfaces
// =============================================================================================

// ZKTypedSurfaceIsoCv: the curve of the typed surface on which u is fixed at param (direction 0;
//   the curve runs in v) or v is fixed (any other direction; it runs in u), in curve->pRecord, a
//   new block of ZK_CURVE_BLOCK_SIZE the caller frees with ZKGTypedCurveFreeMem:
//   - plane: a line along vDir (u fixed) or uDirection, unbounded both ways;
//   - sphere: a parallel (full ellipse about the pole axis, its normal poleDir, negated by
//     reverseV) or a meridian (arc of pi from -poleDir to +poleDir about the centre);
//   - torus: the circle about the axis (u fixed) or the tube circle of the meridian at angle v,
//     an arc between the crossings of the axis for a spindle (the outer or inner sheet by the
//     sign of majorRadius);
//   - cylinder: the base ellipse moved u along the axis, or the ruling through the base point at
//     angle v, unbounded; cone: the section at u (14 at the apex), or the ruling from the base
//     point at angle v, bounded at the apex and unbounded on the other side;
//   - projection: the ruling from the curve's point at u (0 to |projVec|), or the curve moved v
//     along projVec (the curve's own type; 5 unless 0 <= v <= |projVec|);
//   - revolution: the circle of the profile point at u about the axis (a full ellipse for a whole
//     turn, else an arc from 0 to sweepAngle), or the profile turned by v (5 unless 0 <= v <=
//     sweepAngle);
//   - B-spline surface: the library's iso curve at the surface parameter, as a B-spline curve;
//   - ruled surface: the same; u is the base curve's own parameter (5 outside its range by more
//     than the distance tolerance), mapped onto the surface's [0, 1] (a base of no extent has its
//     one ruling at 0), v lies in [0, 1] (5 otherwise).  With direction 1 on a complex-string
//     base the curve's knots are mapped onto the base's range.
//   On every failure nothing stays allocated: pRecord is null.  8 for a surface code not above
//   (the poly mesh included), nothing allocated; 5 for a null argument, a non-finite param or a
//   vector too short to be a unit; 13 a degenerate torus frame or cone ruling; 6 out of memory;
//   1 a library failure; the statuses of the point, projection, transform and conversion
//   functions called pass on.
SPACEKIT_API void ZKTypedSurfaceIsoCv(const GTypedSurface* surface, double param, int direction, GTypedCurve* curve,
                                      long* status);

// =============================================================================================
// Bore locates on surfaces
// =============================================================================================

// ZKTypedSurfaceBoreLocate (a ray) and ZKTypedSurfaceBoreConeLocate (a perspective pick cone):
//   located 1 when the pick hits the typed surface, through its face or its edges.  The face:
//   the pick's axis (from back to front) meets the surface (ZKXGLineTypedSurface) inside its
//   extent: a plane inside its rectangle (uvRange 2, 3) and inside its outer loop but in no hole
//   (loops in force: uvRange 0, 1, 3), tested as wide as the pick (at least the distance
//   tolerance); a sphere, torus or cone inside its rectangle and inside the box of its loops (the
//   cone's range box); a swept or B-spline surface anywhere.  The edges, tried with the typed-
//   curve locates while nothing is hit: a plane's loops (before its face), the loops of a cone,
//   sphere or torus, the four parameter edges and then the loops of a B-spline surface, a
//   projection's curve and that curve moved by projVec, the circles of a revolution's profile
//   ends, a ruled surface's base and top curves.  A plane without loops or rectangle, and a cone
//   without either, are never located.  The ray locate also takes a poly mesh (its facets'
//   boxes); the cone locate gives 8 for one.  8 for any other code; 5 for a null argument; a
//   called function's status passes on (a face that is not met, status 9 there, is no failure).
//   The loops are the surface's own and are never freed here; every curve made for the test is.
SPACEKIT_API void ZKTypedSurfaceBoreLocate(const GTypedSurface* surface, tagGBoreLine line, int* located, long* status);
SPACEKIT_API void ZKTypedSurfaceBoreConeLocate(const GTypedSurface* surface, const tagGBoreCone* cone, int* located,
                                               long* status);
// B-spline surface records
// =============================================================================================
// Every function sets its status 0 first; 5 for a null argument or a record whose arrays are
// missing.  Evaluation converts the record to a temporary interchange surface (released on every
// path; a failed release is 1 when nothing failed before); a library failure is 1.
// ZKBspSurfaceCheckEdges: the ParamEdgeDegeneracy of each direction from the poles (all the
//   consecutive poles of an edge IsEqual): the low edge always, the high edge only for a form
//   below FORM_CLOSED (a closed direction's high edge takes the low edge's answer); a single row
//   of poles counts as collapsed.
// ZKBspSurfaceCheckForm: FORM_OPEN, FORM_CLOSED, FORM_CLOSED_WITH_TANGENT (a seam the library
//   finds smooth) or FORM_CLOSED_PERIODIC, u first: a failed u seam test is 1 before v is seen.
// ZKBspSurfaceDirectFit: the surface through numRows rows of rowCounts[r] points (rows along u),
//   closed in a direction whose form is FORM_CLOSED; the result's arrays are new (its earlier
//   pointers and spatial loops are cleared, not released: an output record), pSurface null.
//   Up to 100 points are staged on the stack, more in a ZKAlloc block (6).
// ZKBspSurfaceGetKnotTolerance: the distance tolerance over the surface's size (length when
//   positive, else the larger pole-net size of the library, at least 1), times the mean active
//   parameter length, lowered to a tenth of every active knot gap above DBL_EPSILON below it.
// ZKBspSurfaceParFromPosition: (u, v) of the surface point nearest the position.
// ZKBspSurfacePointOutwardNorm: the point and, for wantNormal, the unit normal, reversed where
//   posOrient is 0.
// ZKBspSurfaceRangeBox: the box of the (unweighted) poles, which holds the surface.
// ZKBspSurfaceTransform: 5 for a singular matrix.  The source may be the result (mapped in
//   place, its source surface too).  Into another record: arrays too small for the source by the
//   result's own counts are replaced (6), the source surface is mapped into a new record that
//   replaces the result's own only when complete, loops the result held are released and copied
//   anew; counts, knots, weights, flags and range copied.  The forms are recomputed.
// ZKBspSurfaceValid: valid 1, or 0 for missing arrays, orders, counts or knots that disagree,
//   forms or collapsed edges stored other than the poles give, an invalid source surface,
//   properties or range out of their tables, a range outside the knots, invalid loops.  The flag
//   is 0 whenever a nested check failed (its status returned).
SPACEKIT_API void ZKBspSurfaceCheckEdges(const GBspSurface* srf, unsigned char* uEdge, unsigned char* vEdge,
                                         long* status);
SPACEKIT_API void ZKBspSurfaceCheckForm(const GBspSurface* srf, unsigned char* uForm, unsigned char* vForm,
                                        long* status);
SPACEKIT_API void ZKBspSurfaceDirectFit(int numRows, const int* rowCounts, const tagGPosition* points,
                                        unsigned char uOrder, unsigned char vOrder, unsigned char uForm,
                                        unsigned char vForm, GBspSurface* srf, long* status);
SPACEKIT_API void ZKBspSurfaceGetKnotTolerance(const GBspSurface* srf, double* knotTolerance, long* status);
SPACEKIT_API void ZKBspSurfaceParFromPosition(const GBspSurface* srf, const tagGPosition* p, double* u, double* v,
                                              long* status);
SPACEKIT_API void ZKBspSurfacePointOutwardNorm(const GBspSurface* srf, double u, double v, int wantNormal,
                                               tagGPosition* point, tagGUnitVector* normal, long* status);
SPACEKIT_API void ZKBspSurfaceRangeBox(const GBspSurface* srf, tagGBox* box, long* status);
SPACEKIT_API void ZKBspSurfaceTransform(const GBspSurface* srf, const tagGTransf* T, GBspSurface* result, long* status);
SPACEKIT_API void ZKBspSurfaceValid(const GBspSurface* srf, int reserved, int* valid, long* status);

// =============================================================================================
// Ruled surfaces
// =============================================================================================
// u runs over the base curve's parameter range [lo, hi] (ZKTypedCurveGetParameterRange: an
// ellipse 0..2pi, an arc through angle 0 on past 2pi), v from 0 at the base to 1 at the top.
// ZKRuledPointOutwardNorm: the point and unit outward normal (always computed; wantNormal not
//   read; negated by isRevNormal).  5 for u or v outside the range by more than the distance
//   tolerance, an unbounded base (a line out to +-1e30) or a library evaluation failure.  A base
//   of no parameter length evaluates its one ruling.
// ZKRuledRangeBox: the union of the two curves' boxes.
// ZKRuledTransform: 5 for a singular matrix; the result may be the source.  Missing curve
//   wrappers and spline of another result are allocated (6); a spline the result held when the
//   source has none is released.
// ZKRuledValid: valid 0 for a missing or invalid curve, curves of unequal pieces, a collapsed
//   end that is not a B-spline (or both ends collapsed), curves that touch other than end to
//   end, caps on curves that are not closed and planar (a point end must stand off the plane of
//   the other end by more than the distance tolerance), an invalid spline.
SPACEKIT_API void ZKRuledPointOutwardNorm(const GRuled* ruled, double u, double v, int wantNormal, tagGPosition* point,
                                          tagGUnitVector* normal, long* status);
SPACEKIT_API void ZKRuledRangeBox(const GRuled* ruled, tagGBox* box, long* status);
SPACEKIT_API void ZKRuledTransform(const GRuled* ruled, const tagGTransf* T, GRuled* result, long* status);
SPACEKIT_API void ZKRuledValid(const GRuled* ruled, int* valid, long* status);

// =============================================================================================
// Typed surfaces: shaping, evaluation, range, transform and validity
// =============================================================================================
// Dispatch by the type code to the record's operation, whose status is the result.  A null
// record is 5 for all but ZKTypedSurfaceValid.
// ZKTypedSurfaceAllocWithSurface: dst gets a zero-filled block of ZK_SURFACE_BLOCK_SIZE (6) with
//   the source's code and storage shaped like the source's (loops, B-spline arrays and planar
//   loops, nested curves, a ruled surface's spline, mesh arrays); nothing is copied.  dst must
//   hold a null pointer or a block of its own: that storage is released first.  On a failure
//   what was allocated stays in dst for ZKGTypedSurfaceFreeMem.
// ZKTypedSurfaceParFromPosition: plane, cone, B-spline, sphere, torus, projection, revolution;
//   any other code (a ruled surface, a poly mesh) 5.
// ZKTypedSurfacePointOutwardNorm: the same kinds; any other code 8.
// ZKTypedSurfaceRangeBox: every surface kind; any other code 5.
// ZKTypedSurfaceTransform: 5 for a singular matrix or a code that is no surface, nothing
//   changed.  dst takes the source's code; a dst without a block is first shaped like the
//   source, and one holding another kind is released and shaped anew (never written through as
//   the wrong kind); dst may be the source.  On a failure a block this call made is released
//   again (dst's pointer null).
// ZKTypedSurfaceValid: 0 for a null block or an unknown code; else the record check's flag
//   (option passed to the plane, B-spline, sphere and torus checks), 0 whenever that check
//   failed with a status (returned).
SPACEKIT_API void ZKTypedSurfaceAllocWithSurface(const GTypedSurface* src, GTypedSurface* dst, long* status);
SPACEKIT_API void ZKTypedSurfaceParFromPosition(const GTypedSurface* ts, const tagGPosition* p, double* u, double* v,
                                                long* status);
SPACEKIT_API void ZKTypedSurfacePointOutwardNorm(const GTypedSurface* ts, double u, double v, int wantNormal,
                                                 tagGPosition* point, tagGUnitVector* normal, long* status);
SPACEKIT_API void ZKTypedSurfaceRangeBox(const GTypedSurface* ts, tagGBox* box, long* status);
SPACEKIT_API void ZKTypedSurfaceTransform(const GTypedSurface* src, const tagGTransf* T, GTypedSurface* dst,
                                          long* status);
SPACEKIT_API void ZKTypedSurfaceValid(const GTypedSurface* ts, int option, int* valid, long* status);

// =============================================================================================
// Typed geometry: shaping, copies, views and transform
// =============================================================================================
// A payload is one block of ZK_SURFACE_BLOCK_SIZE; codes are the curve and surface codes and 40
// (GPoint).  5 for a null argument or a code an operation does not serve; 6 when a payload or
// nested record cannot be had.  A destination given for new storage must hold a null pointer or
// a payload of its own: that payload is released first.
// ZKTypedGeometryAllocWithGeom: a zero-filled payload with the model's code and storage shaped
//   like the model's (as ZKTypedCurveAllocWithCurve and ZKTypedSurfaceAllocWithSurface); a line,
//   ellipse, arc, point or other code gets the payload only.  After a failure what was allocated
//   stays in out for ZKGTypedGeometryFreeMem.
// ZKGTypedGeometryCopy: into dst's existing payload and arrays (ZKGTypedCurveCopy and
//   ZKGTypedSurfaceCopy by kind; a point's position); dst takes the code once the copy is made.
//   A dst holding another kind is 5 (its storage is not of the source's shape), unless both
//   kinds keep everything in the payload (line, ellipse, arc, point).
// ZKGTypedGeometryCopyWithAlloc: a new payload (6), then the kind's CopyWithAlloc.
// ZKTypedGeomToPos: the position of a point (40); else 5.
// ZKTypedGeomToTypedCurve / ZKTypedGeomToTypedSurface: out's pointer null first; a curve
//   (surface) code gives out the same code and the very same payload pointer (a view: the
//   payload stays the geometry's, never free it through the view); else 5 with out null.
// ZKTypedGeometryTransform: dst with a null pointer is first shaped like src; one holding
//   another kind is released and shaped anew; dst may be src.  A point is mapped as
//   scaling * (p * M) + translation; every other kind by its record's transform.  On a failure a
//   payload this call made is released again.
SPACEKIT_API void ZKTypedGeometryAllocWithGeom(const GTypedGeometry* model, GTypedGeometry* out, long* status);
SPACEKIT_API void ZKGTypedGeometryCopy(const GTypedGeometry* src, GTypedGeometry* dst, long* status);
SPACEKIT_API void ZKGTypedGeometryCopyWithAlloc(const GTypedGeometry* src, GTypedGeometry* dst, long* status);
SPACEKIT_API void ZKTypedGeomToPos(const GTypedGeometry* geom, tagGPosition* out, long* status);
SPACEKIT_API void ZKTypedGeomToTypedCurve(const GTypedGeometry* geom, GTypedCurve* out, long* status);
SPACEKIT_API void ZKTypedGeomToTypedSurface(const GTypedGeometry* geom, GTypedSurface* out, long* status);
SPACEKIT_API void ZKTypedGeometryTransform(const GTypedGeometry* src, const tagGTransf* t, GTypedGeometry* dst,
                                           long* status);

}  // extern "C"
