// Helpers shared by the analytic surface families: the trimming boundaries of a surface
// (range box, transform into a result, validity) and the small frame arithmetic.
#pragma once

#include "model_support.h"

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
    long scope;
    tagGUnitVector direction;
};
bool ShapeOfCurve(const GTypedCurve& curve, CurveShape& shape, Status& st);

}  // namespace spacekit
