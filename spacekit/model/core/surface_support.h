// Helpers shared by the analytic surface families: the trimming boundaries of a surface
// (range box, transform into a result, validity) and the small frame arithmetic.
#pragma once

#include "model_support.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace spacekit {

// The union of the range boxes of every loop; false (status set) at the first failure.
bool BoundariesRangeBox(const GBoundaries& b, tagGBox& box, Status& st);

// The loops of `from` mapped by T into `to`.  The same record is mapped in place; another one
// first releases the loops it held and gets a copy of the source's, so that nothing is written
// into storage whose size is not known.  A source without loops leaves `to` without loops.
bool TransformBoundaries(const GBoundaries& from, const tagGTransf& T, GBoundaries& to, Status& st);

// valid 0 unless every loop is a valid complex string whose ends meet.
bool BoundariesValid(const GBoundaries& b, int& valid, Status& st);

// |det| of the matrix below the relative tolerance: the transform cannot be applied.
inline bool IsSingular(const tagGTransf& T)
{
    return std::fabs(GetDeterminant(T.matrix)) < GetRelativeTolerance();
}

// BSPlaneAngle about the frame's z axis from x towards y, in [0, 2pi); false (status 1) when the
// library refuses (the point on the z axis, a degenerate frame).
bool PlaneAngle(const tagGPosition& origin, const tagGVector& x, const tagGVector& y, const tagGVector& z,
                const tagGPosition& p, double& angle, Status& st);

}  // namespace spacekit

namespace spacekit {

// The spline library's numbering of a curve's scope.
constexpr long kScopeDegenerate = 1;
constexpr long kScopeCollinear = 2;
constexpr long kScopePlanar = 3;

// What the swept-surface checks ask of a profile: closed (its ends meet), its scope in the spline
// library's numbering, and for a planar curve its plane normal, for a collinear one its unit
// tangent at the start.
struct CurveShape {
    bool closed;
    int scope;
    tagGUnitVector direction;
};
bool ShapeOfCurve(const GTypedCurve& curve, CurveShape& shape, Status& st);

}  // namespace spacekit

namespace spacekit {

// The parameter range of a typed curve as the swept surfaces use it: line start..end, line
// string 0..its length, complex string 0..numCurves, ellipse unbounded, arc between its angles,
// B-spline curve first..last knot.
bool CurveRange(const GTypedCurve& c, double& lo, double& hi, Status& st);

// A parameter found from a position, moved into that range: the angle of a point on an arc
// through angle 0 may come back below startAngle, where the arc's own numbering has it 2pi on.
double IntoCurveRange(const GTypedCurve& c, double t);

}  // namespace spacekit

namespace spacekit {

// The closest pairs of two typed curves (ZKMinDistBet2TypedCurves), their arrays released with
// the holder on every path.
struct ClosestCurvePairs {
    int count = 0;
    double* pars1 = nullptr;
    double* pars2 = nullptr;
    tagGPosition* points1 = nullptr;
    tagGPosition* points2 = nullptr;
    double distance = 0.0;
    ClosestCurvePairs() = default;
    ClosestCurvePairs(const ClosestCurvePairs&) = delete;
    ClosestCurvePairs& operator=(const ClosestCurvePairs&) = delete;
    ~ClosestCurvePairs()
    {
        ZKFree(pars1);
        ZKFree(pars2);
        ZKFree(points1);
        ZKFree(points2);
    }
};
// False (status set) when the search fails or finds no pair.
bool ClosestPairsOf(const GTypedCurve& a, const GTypedCurve& b, ClosestCurvePairs& pairs, Status& st);

}  // namespace spacekit

namespace spacekit {

// What the B-spline surface record says of one direction of an interchange surface: the code of
// its collapsed edges from the library's low and high flags, and its form (FORM_OPEN, periodic,
// or closed, with a tangent when the library finds the seam smooth; false, status 1, when that
// test fails).  Direction 0 is u, 1 is v.
unsigned char DegenerateEdgeCode(std::int16_t low, std::int16_t high);
bool SurfaceDirectionForm(Status& st, const ZDLbsp_surface& s, long direction, unsigned char& form);

}  // namespace spacekit
