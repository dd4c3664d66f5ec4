// Planar ellipses, arcs and B-spline curves placed in the plane z = 0, and spatial ones with z
// dropped.  The arcs keep their end points; their angles are taken afresh on the new ellipse.
#include "conic_support.h"

#include <algorithm>

using namespace spacekit;

namespace {

// Takes the ellipse fields of an arc and leaves out its angles, so that arcs can use the ellipse
// conversion for their axes.
GEllipse2d PlanarEllipseOf(const GArc2d& a)
{
    GEllipse2d e{};
    e.center = a.center;
    e.majorAxis = a.majorAxis;
    e.minorMajorRatio = a.minorMajorRatio;
    e.orientation = a.orientation;
    return e;
}

}  // namespace

void ZKEllipse2dToEllipse3d(const GEllipse2d* from, GEllipse* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->center = Pos(from->center.x, from->center.y, 0.0);
    // A planar ellipse states its turning direction by orientation, a spatial one by its normal.
    // Orientation 1 gives +z and any other value -z, so the curve runs counter-clockwise about the
    // normal in both cases.
    to->normal = BuildUnitVector(0.0, 0.0, from->orientation == 1 ? 1.0 : -1.0);
    to->majorAxis = Vec(from->majorAxis.x, from->majorAxis.y, 0.0);
    to->minorMajorRatio = from->minorMajorRatio;
}

void ZKEllipse3dToEllipse2d(const GEllipse* from, GEllipse2d* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    int circle = 0;
    long nested = ZK_OK;
    ZKEllipseIsCircle(from, &circle, &nested);
    if (!st.Take(nested))
        return;
    to->center = BuildPosition2d(from->center.x, from->center.y);
    if (circle != 0) {
        // A circle's major axis may point anywhere, so it is laid along x with the length it has
        // in the plane: (3, 4, 0) becomes (5, 0). Angles measured from the old axis no longer hold
        // after this, which is why ZKArc3dToArc2d sets the arc's ends afresh.
        const double L = std::sqrt(from->majorAxis.x * from->majorAxis.x + from->majorAxis.y * from->majorAxis.y);
        to->majorAxis = BuildVector2d(L, 0.0);
    } else {
        to->majorAxis = BuildVector2d(from->majorAxis.x, from->majorAxis.y);
    }
    to->minorMajorRatio = from->minorMajorRatio;
    // A normal lying in the plane, with z equal to 0, counts as orientation 1.
    to->orientation = from->normal.z >= 0.0 ? 1 : 0;
}

void ZKArc2dToArc3d(const GArc2d* from, GArc* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GEllipse2d planar = PlanarEllipseOf(*from);
    GEllipse e{};
    long nested = ZK_OK;
    ZKEllipse2dToEllipse3d(&planar, &e, &nested);
    if (!st.Take(nested))
        return;
    tagGPosition2d s2{}, e2{};
    // The ends are taken from the planar arc before its angles are dropped. They are what the
    // spatial angles are measured from.
    ZKArcGetEndPoints2d(from, &s2, &e2, &nested);
    if (!st.Take(nested))
        return;
    const tagGPosition S = Pos(s2.x, s2.y, 0.0);
    const tagGPosition E = Pos(e2.x, e2.y, 0.0);
    GArc a{e.center, e.normal, e.majorAxis, e.minorMajorRatio, 0.0, 0.0};
    if (!EllipseAngle(a, S, a.startAngle) || !EllipseAngle(a, E, a.endAngle)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // A whole planar arc stays whole: its two ends are one point.
    const bool whole = std::fabs(std::fabs(from->endAngle - from->startAngle) - kTwoPi) <= GetRelativeTolerance();
    if (whole) {
        a.startAngle = 0.0;
        a.endAngle = kTwoPi;
        *to = a;
        return;
    }
    // The spatial angles must ascend. HalfTurn is tried first, then ExchangeAxes; after the
    // exchange both angles are measured again from S and E, and one more HalfTurn follows if they
    // still descend.
    if (a.endAngle < a.startAngle) {
        HalfTurn(a, kTiny);
        if (a.startAngle > a.endAngle) {
            ExchangeAxes(a);
            if (!EllipseAngle(a, S, a.startAngle) || !EllipseAngle(a, E, a.endAngle)) {
                st.Fail(ZK_INVALID_ARG);
                return;
            }
            if (a.endAngle < a.startAngle)
                HalfTurn(a, kTiny);
        }
    }
    *to = a;
}

void ZKArc3dToArc2d(const GArc* from, GArc2d* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GEllipse e{from->center, from->normal, from->majorAxis, from->minorMajorRatio};
    GEllipse2d planar{};
    long nested = ZK_OK;
    // This conversion may turn the major axis of a circle, so the source's angles are not carried
    // over to the planar arc.
    ZKEllipse3dToEllipse2d(&e, &planar, &nested);
    if (!st.Take(nested))
        return;
    tagGPosition S{}, E{};
    ZKGetGArcEndPts(from, &S, &E, &nested);
    if (!st.Take(nested))
        return;
    GArc2d a{};
    a.center = planar.center;
    a.majorAxis = planar.majorAxis;
    a.minorMajorRatio = planar.minorMajorRatio;
    a.orientation = planar.orientation;
    const double tol = GetDistanceTolerance();
    const tagGVector d = Diff(S, E);
    // Squared lengths are compared, which saves a square root. Ends closer than the distance
    // tolerance, measured in space before z is dropped, make the arc whole.
    if (Dot(d, d) < tol * tol) {
        // A whole arc runs from 0 to 2 pi for orientation 1 and from 2 pi down to 0 otherwise, so
        // the order of the angles agrees with the turning direction.
        a.startAngle = a.orientation == 1 ? 0.0 : kTwoPi;
        a.endAngle = a.orientation == 1 ? kTwoPi : 0.0;
        *to = a;
        return;
    }
    const tagGPosition2d s2 = BuildPosition2d(S.x, S.y);
    const tagGPosition2d e2 = BuildPosition2d(E.x, E.y);
    // The angles are set from the end points on the new ellipse, whose centre, axis and
    // orientation must already be in place. The caller's arc is written only if this succeeds.
    ZKArcSetEndPoints2d(&a, &s2, &e2, &nested);
    if (st.Take(nested))
        *to = a;
}

void ZKBspCurve2dToBspCurve3d(const GBspCurve2d* from, GBspCurve* to, long* status)
{
    Status st(status);
    // Nothing is allocated here: the caller provides the destination arrays, with room for the
    // source's counts. An array may be null when its count is 0, and the weights also when the
    // curve is not rational.
    if (from == nullptr || to == nullptr ||
        (from->numPoles != 0 && (from->pPoles == nullptr || to->pPoles == nullptr)) ||
        (from->numKnots != 0 && (from->pKnots == nullptr || to->pKnots == nullptr)) ||
        (from->rational != 0 && from->numPoles != 0 && (from->pWeights == nullptr || to->pWeights == nullptr))) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->length = from->length;
    to->numPoles = from->numPoles;
    to->numKnots = from->numKnots;
    to->order = from->order;
    to->form = from->form;
    to->scope = from->scope;
    to->properties = from->properties;
    to->rational = from->rational;
    // The poles are unweighted, so z can be set to 0 without regard to the weights, and weights
    // and knots are copied unchanged.
    for (std::uint32_t i = 0; i < from->numPoles; ++i)
        to->pPoles[i] = Pos(from->pPoles[i].x, from->pPoles[i].y, 0.0);
    if (from->rational != 0)
        std::copy(from->pWeights, from->pWeights + from->numPoles, to->pWeights);
    std::copy(from->pKnots, from->pKnots + from->numKnots, to->pKnots);
    // The source's typed curve is planar: it is not carried over.
    to->pCurve = nullptr;
}

void ZKBspCurve3dToBspCurve2d(const GBspCurve* from, GBspCurve2d* to, long* status)
{
    Status st(status);
    // The same contract as in the other direction: the destination arrays belong to the caller and
    // must exist wherever the source has something to copy.
    if (from == nullptr || to == nullptr ||
        (from->numPoles != 0 && (from->pPoles == nullptr || to->pPoles == nullptr)) ||
        (from->numKnots != 0 && (from->pKnots == nullptr || to->pKnots == nullptr)) ||
        (from->rational != 0 && from->numPoles != 0 && (from->pWeights == nullptr || to->pWeights == nullptr))) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->length = from->length;
    to->numPoles = from->numPoles;
    to->numKnots = from->numKnots;
    to->order = from->order;
    to->form = from->form;
    to->scope = from->scope;
    to->properties = from->properties;
    to->rational = from->rational;
    // Dropping z is an affine map, so moving the poles moves the whole curve with them, and the
    // weights and knots stay valid for the planar curve.
    for (std::uint32_t i = 0; i < from->numPoles; ++i)
        to->pPoles[i] = BuildPosition2d(from->pPoles[i].x, from->pPoles[i].y);
    if (from->rational != 0)
        std::copy(from->pWeights, from->pWeights + from->numPoles, to->pWeights);
    std::copy(from->pKnots, from->pKnots + from->numKnots, to->pKnots);
    // The source's typed curve is a spatial record, so the planar curve does not point to it.
    to->pCurve = nullptr;
}
