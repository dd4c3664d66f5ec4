// Helpers shared by the intersection and distance families: the arrays the spline library's
// intersectors hand back, the assembly of the caller's result arrays, and the circle data the
// closed-form solvers take.
#pragma once

#include "model_support.h"

namespace planekit {

// The six arrays an intersector of the spline library may allocate, with its counts and
// flags; every array is released through the heap when this goes.
struct LibraryIntersections {
    long numPoints = 0, numOverlaps = 0;
    std::int16_t flagPoints = 0, flagOverlaps = 0;
    double* points = nullptr;
    double* params1 = nullptr;
    double* params2 = nullptr;
    double* overlaps = nullptr;
    double* overlapParams1 = nullptr;
    double* overlapParams2 = nullptr;

    LibraryIntersections() = default;
    LibraryIntersections(const LibraryIntersections&) = delete;
    LibraryIntersections& operator=(const LibraryIntersections&) = delete;
    ~LibraryIntersections()
    {
        for (double* p : {points, params1, params2, overlaps, overlapParams1, overlapParams2})
            if (p != nullptr)
                ZKFree(p);
    }
    // The general intersector with library-allocated results; false (status 1) on failure.
    bool Curves(const ZDLbsp_curve* c1, const ZDLbsp_curve* c2, Status& st)
    {
        long rc = 0;
        BSCurveCurveIntersect(c1, c2, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &numPoints,
                              &numOverlaps, &flagPoints, &flagOverlaps, &points, &params1, &params2, &overlaps,
                              &overlapParams1, &overlapParams2, &rc);
        return st.Library(rc);
    }
    bool Conics(const BSConicDescriptor& d1, const BSConicDescriptor& d2, Status& st)
    {
        long rc = 0;
        BSConicConicIntersect(&d1, &d2, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &numPoints,
                              &numOverlaps, &flagPoints, &flagOverlaps, &points, &params1, &params2, &overlaps,
                              &overlapParams1, &overlapParams2, &rc);
        return st.Library(rc);
    }
    long OverlapCount() const { return flagOverlaps != 0 && overlaps != nullptr ? numOverlaps : 0; }
};

// Start and end directions, points and normal of a circular arc for the circle solvers.
// Angles are measured from the major axis, so a rotated arc keeps its true end points.
struct CircleData {
    Point3 centre, start, end, normal, startDir, endDir;
    double radius = 0.0;
};
bool ArcCircleData(const GArc2d& arc, CircleData& d, Status& st);
// A full circle: start point = end point = (cx + radius, cy).
void FullCircleData(const GEllipse2d& e, CircleData& d);

// The descriptor of a circular arc (kind 6) or a whole circle (kind 2) with its interchange
// curve; false with the status set when the arc data could not be had.
bool ArcDescriptor(const GArc2d& arc, ZDLbsp_curve* curve, BSConicDescriptor& d, Status& st);
void CircleDescriptor(const GEllipse2d& e, ZDLbsp_curve* curve, BSConicDescriptor& d);

// Parameter of a point on a curve for the result assembly: (point, library parameter) ->
// parameter, with its status.
using ParamFunction = long (*)(const void* context, const tagGPosition2d& p, double libraryParam, double* t);

// Builds the caller's arrays from a library result: isolated points first (those at an
// overlap end dropped), then the two ends of every overlap; each entry with its parameter on
// both curves. Nothing is allocated when there is nothing to write. On a failure the arrays
// already allocated stay with the caller.
void AssembleResults(const LibraryIntersections& r, ParamFunction param1, const void* context1, ParamFunction param2,
                     const void* context2, int* numInt, tagGPosition2d** points, double** params1, double** params2,
                     int* numOverlaps, Status& st);

// Parameter functions for the assembly: on a typed curve by its foot, or the library's own.
long TypedParam(const void* typedCurve, const tagGPosition2d& p, double libraryParam, double* t);
long LibraryParam(const void* unused, const tagGPosition2d& p, double libraryParam, double* t);

// Sets the counts to 0 and the result pointers to null.
inline void ClearResults(int* numInt, tagGPosition2d** points, double** params1, double** params2, int* numOverlaps)
{
    if (numInt)
        *numInt = 0;
    if (numOverlaps)
        *numOverlaps = 0;
    if (points)
        *points = nullptr;
    if (params1)
        *params1 = nullptr;
    if (params2)
        *params2 = nullptr;
}

inline bool IsConic(unsigned char type)
{
    return type == GEOM_ARC2D || type == GEOM_ELLIPSE2D;
}
// The conic's ratio is exactly 1 (a circle or circular arc).
inline bool IsCircular(const GTypedCurve2d& c)
{
    if (c.type == GEOM_ARC2D)
        return static_cast<const GArc2d*>(c.pRecord)->minorMajorRatio == 1.0;
    if (c.type == GEOM_ELLIPSE2D)
        return static_cast<const GEllipse2d*>(c.pRecord)->minorMajorRatio == 1.0;
    return false;
}
inline GEllipse2d EllipseOf(const GArc2d& a)
{
    return GEllipse2d{a.center, a.majorAxis, a.minorMajorRatio, a.orientation};
}
inline GArc2d WholeArc(const GEllipse2d& e)
{
    return GArc2d{e.center, e.majorAxis, e.minorMajorRatio, e.orientation, 0.0, kTwoPi};
}

}  // namespace planekit
