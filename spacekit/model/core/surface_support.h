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
    long scope;
    tagGUnitVector direction;
};
bool ShapeOfCurve(const GTypedCurve& curve, CurveShape& shape, Status& st);

}  // namespace spacekit

namespace spacekit {

// The parameter range of a typed curve as the swept surfaces use it: line start..end, line
// string 0..its length, complex string 0..numCurves, ellipse unbounded, arc between its angles,
// B-spline curve first..last knot.
bool CurveRange(const GTypedCurve& c, double& lo, double& hi, Status& st);

}  // namespace spacekit

namespace spacekit {

// The local minima of `measure` (a distance-like function of a point, smooth near its minima)
// along an interchange curve: dense samples over every span, each sampled minimum (ends
// included) narrowed by golden sections within its neighbours.  Fills `points` with the minima
// whose value is at most `limit`, nearest first, points closer than the distance tolerance
// counted once.  False (status 1) when the library fails to evaluate.
template <typename Measure>
bool CurveMinima(const ZDLbsp_curve& c, Measure measure, double limit, std::vector<tagGPosition>& points, Status& st)
{
    points.clear();
    const double lo = c.knots[c.order - 1];
    const double hi = c.knots[c.numPoles];
    const auto at = [&](double t, tagGPosition& p) {
        long rc = BSSUCC;
        BSCurveEvalDerivs(&c, t, 0, Raw(p), &rc);
        return st.Library(rc);
    };
    const long count = 32 * (c.numPoles - c.order + 1);
    std::vector<double> values(static_cast<std::size_t>(count) + 1);
    const auto param = [&](long i) { return lo + (hi - lo) * static_cast<double>(i) / static_cast<double>(count); };
    for (long i = 0; i <= count; ++i) {
        tagGPosition p{};
        if (!at(param(i), p))
            return false;
        values[static_cast<std::size_t>(i)] = measure(p);
    }
    std::vector<std::pair<double, tagGPosition>> found;
    const double g = 0.3819660112501051;
    for (long i = 0; i <= count; ++i) {
        const double here = values[static_cast<std::size_t>(i)];
        if ((i > 0 && values[static_cast<std::size_t>(i - 1)] < here) ||
            (i < count && values[static_cast<std::size_t>(i + 1)] < here))
            continue;
        double a = param(i > 0 ? i - 1 : 0);
        double b = param(i < count ? i + 1 : count);
        for (int k = 0; k < 200 && b - a > 1e-16 * (hi - lo + 1.0); ++k) {
            const double x1 = a + g * (b - a);
            const double x2 = b - g * (b - a);
            tagGPosition p1{}, p2{};
            if (!at(x1, p1) || !at(x2, p2))
                return false;
            if (measure(p1) < measure(p2))
                b = x2;
            else
                a = x1;
        }
        // The narrowed bracket, or the sample itself when that was better (an end minimum).
        tagGPosition best{};
        if (!at(0.5 * (a + b), best))
            return false;
        double value = measure(best);
        tagGPosition sample{};
        if (!at(param(i), sample))
            return false;
        if (here < value) {
            best = sample;
            value = here;
        }
        if (value > limit)
            continue;
        bool seen = false;
        for (auto& f : found)
            if (f.second.IsEqual(best)) {
                seen = true;
                if (value < f.first)
                    f = {value, best};
            }
        if (!seen)
            found.push_back({value, best});
    }
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& f : found)
        points.push_back(f.second);
    return true;
}

// The point of the curve where `measure` is least.
template <typename Measure>
bool NearestCurvePoint(const ZDLbsp_curve& c, Measure measure, tagGPosition& best, Status& st)
{
    std::vector<tagGPosition> points;
    if (!CurveMinima(c, measure, kHuge, points, st))
        return false;
    if (points.empty())
        return st.Fail(ZK_NO_SOLUTION);
    best = points.front();
    return true;
}

}  // namespace spacekit

namespace spacekit {

// What the B-spline surface record says of one direction of an interchange surface: the code of
// its collapsed edges from the library's low and high flags, and its form (FORM_OPEN, periodic,
// or closed, with a tangent when the library finds the seam smooth; false, status 1, when that
// test fails).  Direction 0 is u, 1 is v.
unsigned char DegenerateEdgeCode(std::int16_t low, std::int16_t high);
bool SurfaceDirectionForm(Status& st, const ZDLbsp_surface& s, long direction, unsigned char& form);

}  // namespace spacekit
