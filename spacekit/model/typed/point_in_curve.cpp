// Whether a point lies inside a closed spatial curve as seen along the normal of the curve's
// plane: the curve is stroked within the test's tolerance and the point's winding number about
// the stroked polygon, both projected into the plane, decides.
#include "model_support.h"

#include <vector>

using namespace spacekit;

namespace {

// Lowers the process-wide distance and relative tolerances for one test and restores them on
// every path, whatever the test left.
class LoweredTolerances {
public:
    LoweredTolerances() : distance_(GetDistanceTolerance()), relative_(GetRelativeTolerance()) {}
    LoweredTolerances(const LoweredTolerances&) = delete;
    LoweredTolerances& operator=(const LoweredTolerances&) = delete;
    ~LoweredTolerances()
    {
        if (!lowered_)
            return;
        long ignored = ZK_OK;
        // Relative first: the distance setter checks the pair the other way round.
        ZKSetRelativeTolerance(relative_, &ignored);
        ZKSetDistanceTolerance(distance_, &ignored);
        ZKSetRelativeTolerance(relative_, &ignored);
    }
    bool Lower(double tolerance, Status& st)
    {
        lowered_ = true;
        return Run(st, [&](long* s) { ZKSetRelativeTolerance(0.1 * tolerance * 1e-4, s); }) &&
               Run(st, [&](long* s) { ZKSetDistanceTolerance(0.1 * tolerance, s); });
    }

private:
    double distance_;
    double relative_;
    bool lowered_ = false;
};

// The library's chord height (entry 10) for the length of one stroke, restored on every path.
class ChordHeight {
public:
    explicit ChordHeight(double h) : saved_(BSTolerances[10])
    {
        long rc = BSSUCC;
        BSChangeTolerance(&rc, 10, h);
    }
    ChordHeight(const ChordHeight&) = delete;
    ChordHeight& operator=(const ChordHeight&) = delete;
    ~ChordHeight()
    {
        long rc = BSSUCC;
        BSChangeTolerance(&rc, 10, saved_);
    }

private:
    double saved_;
};

// Distance from q to the segment a-b in the plane.
double SegmentDistance(double qx, double qy, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((qx - ax) * dx + (qy - ay) * dy) / l2 : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const double ex = ax + t * dx - qx, ey = ay + t * dy - qy;
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

void ZKPointInTypedCurve(const GTypedCurve* tc, const tagGPosition* point, const tagGUnitVector* normal,
                         const tagGPosition* planePoint, double tolerance, long* inside, long* status)
{
    Status st(status);
    if (tc == nullptr || tc->pRecord == nullptr || point == nullptr || normal == nullptr || planePoint == nullptr ||
        inside == nullptr || !(tolerance >= GetRelativeTolerance())) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *inside = 0;
    LoweredTolerances lowered;
    if (tolerance < GetDistanceTolerance() && !lowered.Lower(tolerance, st))
        return;
    tagGPosition first{}, last{};
    if (!Run(st, [&](long* s) { ZKGetGTypedCurveEndPts(tc, &first, &last, s); }))
        return;
    if (!first.IsEqual(last)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve curve(st);
    if (!Run(st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(tc, curve.address(), s); }))
        return;
    long count = 0;
    double* pts = nullptr;
    long rc = BSSUCC;
    {
        ChordHeight height(tolerance);
        BSStrokeCurve(curve.get(), &count, &pts, 0, &rc);
    }
    if (!st.Library(rc))
        return;
    // A frame of the plane: u any direction in it, v = normal x u.
    const tagGVector n = Vec(*normal);
    const tagGVector seed = std::fabs(n.x) < 0.9 ? Vec(1, 0, 0) : Vec(0, 1, 0);
    const tagGVector u = Vec(Unit(Cross(n, seed)));
    const tagGVector v = Cross(n, u);
    auto planar = [&](const double* p, double& x, double& y) {
        const tagGVector d = Vec(p[0] - planePoint->x, p[1] - planePoint->y, p[2] - planePoint->z);
        x = Dot(d, u);
        y = Dot(d, v);
    };
    double qx = 0.0, qy = 0.0;
    planar(Raw(*point), qx, qy);
    int winding = 0;
    bool onBoundary = false;
    for (long i = 0; i + 1 < count; ++i) {
        double ax, ay, bx, by;
        planar(pts + 3 * i, ax, ay);
        planar(pts + 3 * (i + 1), bx, by);
        if (SegmentDistance(qx, qy, ax, ay, bx, by) <= tolerance) {
            onBoundary = true;
            break;
        }
        const double side = (bx - ax) * (qy - ay) - (qx - ax) * (by - ay);
        if (ay <= qy) {
            if (by > qy && side > 0.0)
                ++winding;
        } else if (by <= qy && side < 0.0) {
            --winding;
        }
    }
    BSFreeMemory(pts);
    *inside = (onBoundary || winding != 0) ? 1 : 0;
}
