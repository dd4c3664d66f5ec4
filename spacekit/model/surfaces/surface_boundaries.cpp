// Services the analytic surface families share: their trimming boundaries (through the
// complex-string and boundary functions), the plane angle of the spline library, the shape of a
// swept profile and the parameter range of a typed curve.
#include "surface_support.h"

#include <utility>

namespace spacekit {


bool BoundariesRangeBox(const GBoundaries& b, tagGBox& box, Status& st)
{
    if (b.numBoundaries != 0 && b.pBoundaries == nullptr)
        return st.Fail(ZK_INVALID_ARG);
    for (std::uint32_t i = 0; i < b.numBoundaries; ++i) {
        tagGBox one{};
        if (!Run(st, [&](long* s) { ZKComplexStringRangeBox(&b.pBoundaries[i], &one, s); }))
            return false;
        if (i == 0)
            box = one;
        else
            box |= one;
    }
    return true;
}

bool TransformBoundaries(const GBoundaries& from, const tagGTransf& T, GBoundaries& to, Status& st)
{
    if (from.numBoundaries != 0 && from.pBoundaries == nullptr)
        return st.Fail(ZK_INVALID_ARG);
    // Loops that another record held are of a shape nobody knows here: released, so that the
    // mapped loops get storage of their own.
    // A result copied from the source shares its loops: those stay the source's.
    if (&from != &to && to.pBoundaries != nullptr && to.pBoundaries == from.pBoundaries) {
        to.pBoundaries = nullptr;
        to.numBoundaries = 0;
    }
    if (&from != &to && !Run(st, [&](long* s) { ZKGBoundariesFreeMem(&to, s); }))
        return false;
    return Run(st, [&](long* s) { ZKBoundariesTransform(&from, &T, &to, s); });
}

bool BoundariesValid(const GBoundaries& b, int& valid, Status& st)
{
    long loopsValid = 0;
    if (!Run(st, [&](long* s) { ZKBoundariesValid(&b, &loopsValid, s); }))
        return false;
    if (loopsValid == 0)
        valid = 0;
    return true;
}

bool PlaneAngle(const tagGPosition& origin, const tagGVector& x, const tagGVector& y, const tagGVector& z,
                const tagGPosition& p, double& angle, Status& st)
{
    long rc = BSSUCC;
    std::int16_t offPlane = 0;
    BSPlaneAngle(0, Raw(origin), Raw(x), Raw(y), Raw(z), Raw(p), &offPlane, &angle, &rc);
    return st.Library(rc);
}

}  // namespace spacekit

namespace spacekit {

bool ShapeOfCurve(const GTypedCurve& curve, CurveShape& shape, Status& st)
{
    int closed = 0;
    if (!Run(st, [&](long* s) { ZKTypedCurveIsClosed(const_cast<GTypedCurve*>(&curve), &closed, s); }))
        return false;
    shape.closed = closed != 0;
    tagGVector normal{};
    if (!Run(st, [&](long* s) { ZKTypedCurveTstPlan(&curve, &shape.scope, &normal, s); }))
        return false;
    shape.direction = BuildUnitVector(normal.x, normal.y, normal.z);
    if (shape.scope == kScopeCollinear) {
        double t = 0.0;
        tagGPosition first{}, last{}, at{};
        if (!Run(st, [&](long* s) { ZKGetGTypedCurveEndPts(&curve, &first, &last, s); }) ||
            !Run(st, [&](long* s) { ZKGetGTypedCurveParFromGPosition(&curve, &first, &t, s); }) ||
            !Run(st, [&](long* s) { ZKGTypedCurvePtTan(&curve, t, &at, &shape.direction, s); }))
            return false;
    }
    return true;
}

}  // namespace spacekit

namespace spacekit {

// The curve's own parameter range; a line string's is its arc length.
bool CurveRange(const GTypedCurve& c, double& lo, double& hi, Status& st)
{
    switch (c.type) {
    case GEOM_LINE: {
        const GLine& l = *static_cast<const GLine*>(c.pRecord);
        lo = l.start;
        hi = l.end;
        return true;
    }
    case GEOM_LINESTRING:
        lo = 0.0;
        return Run(st, [&](long* s) { ZKTypedCurveLength(&c, &hi, s); });
    case GEOM_COMPLEXSTRING:
        lo = 0.0;
        hi = static_cast<const GComplexString*>(c.pRecord)->numCurves;
        return true;
    case GEOM_ELLIPSE:
        lo = -kHuge;
        hi = kHuge;
        return true;
    case GEOM_ARC: {
        const GArc& a = *static_cast<const GArc*>(c.pRecord);
        // An arc through angle 0 (end below start) runs on past 2pi, as its points are numbered.
        lo = a.startAngle;
        hi = a.endAngle < a.startAngle ? a.endAngle + kTwoPi : a.endAngle;
        return true;
    }
    case GEOM_BSPCURVE: {
        const GBspCurve& b = *static_cast<const GBspCurve*>(c.pRecord);
        if (b.pKnots == nullptr || b.order == 0 || b.numPoles < b.order)
            return st.Fail(ZK_INVALID_ARG);
        lo = b.pKnots[b.order - 1];
        hi = b.pKnots[b.numPoles];
        return true;
    }
    default:
        return st.Fail(ZK_INVALID_ARG);
    }
}

double IntoCurveRange(const GTypedCurve& c, double t)
{
    if (c.type != GEOM_ARC || c.pRecord == nullptr)
        return t;
    const GArc& a = *static_cast<const GArc*>(c.pRecord);
    if (!(a.endAngle < a.startAngle) || t >= a.startAngle)
        return t;
    // Whichever of t and t + 2pi lies nearer the range: round-off just below the start stays.
    const double up = t + kTwoPi;
    const double hi = a.endAngle + kTwoPi;
    return (up > hi ? up - hi : 0.0) < a.startAngle - t ? up : t;
}

}  // namespace spacekit

namespace spacekit {

bool ClosestPairsOf(const GTypedCurve& a, const GTypedCurve& b, ClosestCurvePairs& pairs, Status& st)
{
    if (!Run(st, [&](long* s) {
            ZKMinDistBet2TypedCurves(&a, &b, &pairs.count, &pairs.pars1, &pairs.pars2, &pairs.points1, &pairs.points2,
                                     &pairs.distance, s);
        }))
        return false;
    if (pairs.count < 1)
        return st.Fail(ZK_NO_SOLUTION);
    return true;
}

}  // namespace spacekit
