// Helpers shared by the fillet families: the radius check, the two ways of building the
// fillet arc from its tangent points and the spline library's curve fillet.
#pragma once

#include "intersection_support.h"

namespace planekit {

// The arrays of a typed-curve intersection, freed on every path.
struct IntersectionArrays {
    int numInt = 0, numOverlaps = 0;
    tagGPosition2d* points = nullptr;
    double* params1 = nullptr;
    double* params2 = nullptr;
    IntersectionArrays() = default;
    IntersectionArrays(const IntersectionArrays&) = delete;
    IntersectionArrays& operator=(const IntersectionArrays&) = delete;
    ~IntersectionArrays()
    {
        if (points != nullptr)
            ZKFree(points);
        if (params1 != nullptr)
            ZKFree(params1);
        if (params2 != nullptr)
            ZKFree(params2);
    }
};


// 5 for a radius that is not above the distance tolerance (or not finite).
bool ValidFilletRadius(double radius, Status& st);
// The shorter arc about c between the tangent points, counter-clockwise.
bool ArcByCentre(const tagGPosition2d& c, tagGPosition2d t1, tagGPosition2d t2, GArc2d* fillet, Status& st);
// The shorter arc of the radius from t1 to t2 bulging away from c's side of the chord.
bool ArcByDirection(const tagGPosition2d& c, double radius, const tagGPosition2d& t1, const tagGPosition2d& t2,
                    GArc2d* fillet, Status& st);
// The library's fillet of two interchange curves from the guesses g1, g2 on the side point's
// side, turned into the arc; 1 when the library finds none.
bool SplineFillet(const ZDLbsp_curve* c1, const ZDLbsp_curve* c2, const tagGPosition2d& g1, const tagGPosition2d& g2,
                  const tagGPosition2d& side, double radius, GArc2d* fillet, Status& st);

}  // namespace planekit
