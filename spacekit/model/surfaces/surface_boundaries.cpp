// Trimming boundaries of the analytic surfaces, seen through the typed-curve layer: each loop
// is a complex string, queried and mapped as a typed curve of code 12 over the loop itself.
#include "surface_support.h"

#include <utility>

namespace spacekit {

namespace {

GTypedCurve View(const GComplexString& loop)
{
    GTypedCurve view{};
    view.pRecord = const_cast<GComplexString*>(&loop);
    view.type = GEOM_COMPLEXSTRING;
    return view;
}

}  // namespace

bool BoundariesRangeBox(const GBoundaries& b, tagGBox& box, Status& st)
{
    if (b.numBoundaries != 0 && b.pBoundaries == nullptr)
        return st.Fail(ZK_INVALID_ARG);
    for (std::uint32_t i = 0; i < b.numBoundaries; ++i) {
        const GTypedCurve view = View(b.pBoundaries[i]);
        tagGBox one{};
        if (!Run(st, [&](long* s) { ZKTypedCurveRangeBox(&view, &one, s); }))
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
    if (&from != &to) {
        if (!Run(st, [&](long* s) { ZKGBoundariesFreeMem(&to, s); }))
            return false;
        if (from.numBoundaries == 0)
            return true;
        if (!Run(st, [&](long* s) { ZKGBoundariesCopy(&from, &to, s); }))
            return false;
    }
    for (std::uint32_t i = 0; i < to.numBoundaries; ++i) {
        const GTypedCurve view = View(to.pBoundaries[i]);
        GTypedCurve target = view;
        if (!Run(st, [&](long* s) { ZKTypedCurveTransform(&view, &T, &target, s); }))
            return false;
    }
    return true;
}

bool BoundariesValid(const GBoundaries& b, int& valid, Status& st)
{
    if (b.numBoundaries != 0 && b.pBoundaries == nullptr) {
        valid = 0;
        return true;
    }
    for (std::uint32_t i = 0; i < b.numBoundaries; ++i) {
        const GTypedCurve view = View(b.pBoundaries[i]);
        long loopValid = 0;
        if (!Run(st, [&](long* s) { ZKTypedCurveValid(&view, &loopValid, s); }))
            return false;
        if (loopValid == 0) {
            valid = 0;
            return true;
        }
        tagGPosition first{}, last{};
        if (!Run(st, [&](long* s) { ZKGetGTypedCurveEndPts(&view, &first, &last, s); }))
            return false;
        if (!first.IsEqual(last)) {
            valid = 0;
            return true;
        }
    }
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
    tagGPosition first{}, last{};
    if (!Run(st, [&](long* s) { ZKGetGTypedCurveEndPts(&curve, &first, &last, s); }))
        return false;
    shape.closed = first.IsEqual(last) != 0;
    LibraryCurve library(st);
    if (!Run(st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(&curve, library.address(), s); }))
        return false;
    const ZDLbsp_curve& c = *library.get();
    double normal[3] = {0.0, 0.0, 0.0};
    long rc = BSSUCC;
    BSScopeOfPoints(c.numPoles, c.poles, c.rational != 0 ? c.weights : nullptr, &shape.scope, normal, &rc);
    if (!st.Library(rc))
        return false;
    shape.direction = BuildUnitVector(normal[0], normal[1], normal[2]);
    if (shape.scope == kScopeCollinear) {
        double t = 0.0;
        tagGPosition at{};
        if (!Run(st, [&](long* s) { ZKGetGTypedCurveParFromGPosition(&curve, &first, &t, s); }) ||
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
        lo = a.startAngle;
        hi = a.endAngle;
        if (hi < lo)
            std::swap(lo, hi);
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

}  // namespace spacekit
