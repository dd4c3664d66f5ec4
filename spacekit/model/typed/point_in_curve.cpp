// Points against typed curves, planes and lines: whether a point lies inside a closed planar
// curve in space, the point at a distance along a B-spline, points projected onto a plane
// along a direction, points ordered along a line, and the degenerate line of a point.
//
// The inside test works in the plane of the curve: the curve becomes a B-spline, is taken into
// a frame whose origin is the point, and the planar region locate of a disc of the test's
// tolerance about the origin answers.  A tolerance finer than the distance tolerance lowers the
// process-wide tolerances for the locate and restores them on every path.
#include "model_support.h"

#include <algorithm>

using namespace spacekit;

namespace {

// Lowers the distance and relative tolerances for one test; restores exactly what was lowered
// (distance first, then relative) when it goes out of scope, whatever happened in between.  A
// failed restore is reported only when nothing failed before.
class LoweredTolerances {
public:
    explicit LoweredTolerances(Status& st)
        : st_(st), distance_(GetDistanceTolerance()), relative_(GetRelativeTolerance())
    {}
    LoweredTolerances(const LoweredTolerances&) = delete;
    LoweredTolerances& operator=(const LoweredTolerances&) = delete;
    ~LoweredTolerances()
    {
        if (distanceLowered_) {
            long nested = ZK_OK;
            ZKSetDistanceTolerance(distance_, &nested);
            st_.Take(nested);
        }
        if (relativeLowered_) {
            long nested = ZK_OK;
            ZKSetRelativeTolerance(relative_, &nested);
            st_.Take(nested);
        }
    }
    // Relative first: in this order every intermediate pair passes the validating setters.
    bool Lower(double tolerance)
    {
        if (!Run(st_, [&](long* s) { ZKSetRelativeTolerance(tolerance * 0.1 * 0.0001, s); }))
            return false;
        relativeLowered_ = true;
        // A refused distance may still have been handed on half-way: restore it too.
        distanceLowered_ = true;
        return Run(st_, [&](long* s) { ZKSetDistanceTolerance(tolerance * 0.1, s); });
    }

private:
    Status& st_;
    double distance_;
    double relative_;
    bool distanceLowered_ = false;
    bool relativeLowered_ = false;
};

// The B-spline arrays of a converted curve, released on every path.
class OwnedBsp {
public:
    explicit OwnedBsp(Status& st) : st_(st) {}
    OwnedBsp(const OwnedBsp&) = delete;
    OwnedBsp& operator=(const OwnedBsp&) = delete;
    ~OwnedBsp()
    {
        long nested = ZK_OK;
        ZKGBspCurveFreeMem(&bsp, &nested);
        st_.Take(nested);
    }
    GBspCurve bsp{};

private:
    Status& st_;
};

class OwnedPlanar {
public:
    explicit OwnedPlanar(Status& st) : st_(st) {}
    OwnedPlanar(const OwnedPlanar&) = delete;
    OwnedPlanar& operator=(const OwnedPlanar&) = delete;
    ~OwnedPlanar()
    {
        if (curve.pRecord == nullptr)
            return;
        long nested = ZK_OK;
        ZKGTypedCurveFreeMem2d(&curve, &nested);
        st_.Take(nested);
    }
    GTypedCurve2d curve{nullptr, 0};

private:
    Status& st_;
};

}  // namespace

void ZKPointInTypedCurve(const GTypedCurve* curve, tagGPosition planePoint, tagGVector planeNormal, tagGPosition point,
                         double tolerance, int* answer, long* status)
{
    Status st(status);
    if (curve == nullptr || curve->pRecord == nullptr || answer == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The closure test may fill the record's unknown form in place, a cache of the record's
    // own value.
    int closed = 0;
    if (!Run(st, [&](long* s) { ZKTypedCurveIsClosed(const_cast<GTypedCurve*>(curve), &closed, s); }))
        return;
    if (closed == 0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    double off = 0.0;
    long rc = BSSUCC;
    BSPointPlaneDistance(&rc, Raw(point), Raw(planePoint), Raw(planeNormal), &off);
    if (!st.Library(rc))
        return;
    if (off > GetDistanceTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Released in the reverse order of their making: planar curve, B-spline arrays, interchange.
    LibraryCurve library(st);
    if (!Run(st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(curve, library.address(), s); }))
        return;
    if (library.get()->planar != 1) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    OwnedBsp spline(st);
    if (!Run(st, [&](long* s) { ZKZDLbsp_curveToGBspCurve(library.get(), &spline.bsp, s); }))
        return;
    GPlane frame{};
    frame.rootPoint = point;
    frame.normal.x = planeNormal.x;
    frame.normal.y = planeNormal.y;
    frame.normal.z = planeNormal.z;
    tagGPosition start{};
    if (!Run(st, [&](long* s) {
            ZKGBspCurvePtTan(&spline.bsp, spline.bsp.pKnots[spline.bsp.order - 1], &start, &frame.uDirection, s);
        }))
        return;
    OwnedPlanar planar(st);
    GTypedCurve wrapped{&spline.bsp, GEOM_BSPCURVE};
    if (!Run(st, [&](long* s) { ZKTransform3dTo2d(&wrapped, &frame, &planar.curve, s); }))
        return;
    const double D = GetDistanceTolerance();
    const double R = GetRelativeTolerance();
    LoweredTolerances lowered(st);
    if (!(tolerance > D)) {
        if (tolerance < R) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        if (!lowered.Lower(tolerance))
            return;
    }
    const tagGPosition2d origin = BuildPosition2d(0.0, 0.0);
    long relation = 0;
    if (!Run(st, [&](long* s) { ZKGTypedCurveBorelineLocate2d(&origin, tolerance, &planar.curve, &relation, s); }))
        return;
    *answer = static_cast<int>(relation);
}

void ZKPtAtDistanceAlongBspCurve(const GBspCurve* curve, double startParameter, double distance, double third,
                                 tagGPosition* point, double* parameter, long* status)
{
    Status st(status);
    if (curve == nullptr || point == nullptr || parameter == nullptr || curve->pKnots == nullptr || curve->order < 1 ||
        curve->numKnots != curve->numPoles + curve->order) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double tol = GetDistanceTolerance();
    const double u0 = curve->pKnots[curve->order - 1];
    const double u1 = curve->pKnots[curve->numPoles];
    if (!(startParameter >= u0 - tol && startParameter <= u1 + tol)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve library(st);
    if (!Run(st, [&](long* s) { ZKGBspCurveToZDLbsp_curve(curve, library.address(), s); }))
        return;
    double u = 0.0;
    long rc = BSSUCC;
    BSPointAtDistance(&rc, library.get(), &startParameter, &distance, &third, &u);
    if (!st.Library(rc))
        return;
    tagGPosition p{};
    if (!Run(st, [&](long* s) { ZKBspCurveGetPositionFromParameter(curve, u, &p, s); }))
        return;
    *point = p;
    *parameter = u;
}

void ZKPointsProjectToPlane(int numPoints, const tagGPosition* points, const GPlane* plane,
                            const tagGUnitVector* direction, tagGPosition* out, long* status)
{
    Status st(status);
    if (plane == nullptr || direction == nullptr || (numPoints > 0 && (points == nullptr || out == nullptr))) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGVector n = Vec(plane->normal);
    const tagGVector d = Vec(*direction);
    const double g = Dot(d, n);
    if (std::fabs(g) < BSTolerances[3]) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    for (int i = 0; i < numPoints; ++i) {
        const tagGPosition p = points[i];
        out[i] = Add(p, Dot(Diff(plane->rootPoint, p), n) / g, d);
    }
}

void ZKPointsSortOnLine(const tagGPosition* origin, const tagGUnitVector* direction, int numPoints,
                        const tagGPosition* points, double* parameters, int* order, int* firstAhead, long* status)
{
    Status st(status);
    if (origin == nullptr || direction == nullptr || numPoints < 0 || firstAhead == nullptr ||
        (numPoints > 0 && (points == nullptr || parameters == nullptr || order == nullptr))) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    for (int i = 0; i < numPoints; ++i)
        parameters[i] = Dot(Diff(points[i], *origin), Vec(*direction));
    Scratch<long, 64> indexes(static_cast<std::size_t>(numPoints));
    if (indexes.data() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    const long count = numPoints;
    long rc = BSSUCC;
    BSSortDoubles(&rc, &count, parameters, indexes.data());
    if (!st.Library(rc))
        return;
    *firstAhead = -1;
    for (int k = 0; k < numPoints; ++k) {
        order[k] = static_cast<int>(indexes.data()[k]);
        if (*firstAhead < 0 && parameters[order[k]] >= 0.0)
            *firstAhead = k;
    }
}

void ZKGPointToGLine(const GPoint* point, GLine* out, long* status)
{
    Status st(status);
    if (point == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Run(st, [&](long* s) { ZKGLineBy2Pts(&point->position, &point->position, out, s); });
}
