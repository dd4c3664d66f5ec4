// Pick tests of typed spatial curves against the pick volumes of vectorbase: a right prism
// (the library's curve-in-fence test), a fence swept along a direction, a perspective frustum
// (the curve clipped by each of its planes), a pick ray and a perspective pick cone (reduced to
// the prism and the frustum by a square of the pick radius round the ray), and a planar curve
// against a prism.
#include "model_support.h"

#include <cfloat>
#include <vector>

using namespace spacekit;

namespace {

// The planes of a frustum, each through a point with its normal towards the inside.  Unlike a
// clip volume of vectorbase (at most six planes) it keeps every side of the fence.
struct PlaneSet {
    std::vector<tagGPosition> points;
    std::vector<tagGVector> normals;

    // 0 outside (beyond the distance tolerance of a plane), 1 inside, 2 on a plane: the rule of
    // IsPtInClipVolume over all the planes.
    int Where(const tagGPosition& q) const
    {
        const double tol = GetDistanceTolerance();
        int where = 1;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double s = Dot(Diff(q, points[i]), normals[i]);
            if (s < -tol)
                return 0;
            if (std::fabs(s) <= tol)
                where = 2;
        }
        return where;
    }
};

// Whether two boxes overlap in every axis within the distance tolerance.
bool Overlap(const tagGBox& a, const tagGBox& b)
{
    const double tol = GetDistanceTolerance();
    return a.low.x <= b.high.x + tol && b.low.x <= a.high.x + tol && a.low.y <= b.high.y + tol &&
           b.low.y <= a.high.y + tol && a.low.z <= b.high.z + tol && b.low.z <= a.high.z + tol;
}

// The library's fence: the matrix that takes world points into the prism's frame (the inverse of
// the prism's frame-to-world transform, row by row), the base points and the height.
void FillFence(const tagGRtPrism& prism, double* points, BSFenceRecord& fence)
{
    const tagGTransf inv = prism.transf.Inverse();
    const double s = inv.scaling;
    const double t[3] = {inv.translation.x, inv.translation.y, inv.translation.z};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            fence.matrix[4 * r + c] = s * inv.matrix.m[c][r];
        fence.matrix[4 * r + 3] = t[r];
    }
    fence.matrix[12] = fence.matrix[13] = fence.matrix[14] = 0.0;
    fence.matrix[15] = 1.0;
    for (unsigned long i = 0; i < prism.pointCount; ++i) {
        points[3 * i] = prism.points[i].x;
        points[3 * i + 1] = prism.points[i].y;
        points[3 * i + 2] = 0.0;
    }
    fence.numPoints = static_cast<std::uint32_t>(prism.pointCount);
    fence.points = points;
    fence.height = prism.height;
}

bool FenceLocate(const tagGRtPrism& prism, const GTypedCurve& tc, int& relation, Status& st)
{
    if (prism.points == nullptr || prism.pointCount == 0)
        return st.Fail(ZK_INVALID_ARG);
    LibraryCurve curve(st);
    if (!Run(st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(&tc, curve.address(), s); }))
        return false;
    Scratch<double, 300> points(3 * static_cast<std::size_t>(prism.pointCount));
    if (points.data() == nullptr)
        return st.Fail(ZK_NO_MEMORY);
    BSFenceRecord fence{};
    FillFence(prism, points.data(), fence);
    long answer = 0, rc = BSSUCC;
    BSCurveInFence(&fence, curve.get(), &answer, &rc);
    if (!st.Library(rc))
        return false;
    relation = static_cast<int>(answer);
    return true;
}

bool FrustumLocate(const tagGPtFrustum& frustum, const GTypedCurve& tc, int& relation, Status& st)
{
    static const double kThreshold = DBL_EPSILON;
    const tagGPtFence& f = frustum.fence;
    if (f.points == nullptr || f.pointCount < 3)
        return st.Fail(ZK_INVALID_ARG);
    relation = 0;
    tagGBox curveBox{};
    if (!Run(st, [&](long* s) { ZKTypedCurveRangeBox(&tc, &curveBox, s); }))
        return false;
    if (!Overlap(PtFrustumRange(frustum), curveBox))
        return true;
    const unsigned long n = f.pointCount;
    const tagGVector dir = Vec(f.direction);
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (unsigned long i = 0; i < n; ++i) {
        sx += f.points[i].x;
        sy += f.points[i].y;
        sz += f.points[i].z;
    }
    const tagGPosition c = Pos(sx / n, sy / n, sz / n);
    // The turning sense of the fence seen along the direction.
    const tagGTransf frame = CoordinateTransf(c, f.direction);
    Scratch<tagGPosition, 100> local(n);
    if (local.data() == nullptr)
        return st.Fail(ZK_NO_MEMORY);
    for (unsigned long i = 0; i < n; ++i)
        local.data()[i] = f.points[i] ^ frame;
    std::int16_t orientation = 0;
    long rc = BSSUCC;
    BSPolygonOrientation(0, 1, static_cast<long>(n), Raw(local.data()[0]), &orientation, &rc);
    if (!st.Library(rc))
        return false;
    PlaneSet planes;
    planes.points.push_back(Add(c, f.front, dir));
    planes.normals.push_back(Neg(dir));
    planes.points.push_back(Add(c, f.back, dir));
    planes.normals.push_back(dir);
    // The side planes pass through the eye and an edge.  Their normal points inside for a fence
    // turning counter-clockwise about the direction with the eye ahead of it; a clockwise fence
    // or an eye behind the fence turns it round.
    const double eyeSide = Dot(Diff(frustum.eyePoint, c), dir) >= 0.0 ? 1.0 : -1.0;
    const double sense = (orientation == 0 ? -1.0 : 1.0) * eyeSide;
    for (unsigned long i = 0; i + 1 < n; ++i) {
        const tagGVector edge = Diff(f.points[i + 1], f.points[i]);
        const tagGVector normal = Cross(edge, Diff(f.points[i], frustum.eyePoint));
        const double length = Length(normal);
        if (length < kThreshold)
            return st.Fail(ZK_SHORT_VECTOR);
        planes.points.push_back(Mid(f.points[i], f.points[i + 1]));
        planes.normals.push_back(Scale(sense / length, normal));
    }
    LibraryCurve curve(st);
    if (!Run(st, [&](long* s) { ZKGTypedCurveToZDLbsp_curve(&tc, curve.address(), s); }))
        return false;
    const ZDLbsp_curve* lib = curve.get();
    std::int16_t degenerate = 0;
    BSCurveIsDegenerate(lib, &degenerate, &rc);
    if (!st.Library(rc))
        return false;
    if (degenerate != 0) {
        // A curve that is a point: where that point lies.
        const double* p = lib->poles;
        const double w = lib->rational != 0 && lib->weights != nullptr ? lib->weights[0] : 1.0;
        relation = planes.Where(Pos(p[0] / w, p[1] / w, p[2] / w));
        return true;
    }
    const std::size_t room = static_cast<std::size_t>(lib->numPoles);
    Scratch<double, 300> crossPoints(3 * room);
    Scratch<double, 100> crossParams(room), overlapStart(room), overlapEnd(room);
    if (crossPoints.data() == nullptr || crossParams.data() == nullptr || overlapStart.data() == nullptr ||
        overlapEnd.data() == nullptr)
        return st.Fail(ZK_NO_MEMORY);
    for (std::size_t k = 0; k < planes.points.size(); ++k) {
        long numCross = 0, numOverlaps = 0;
        BSCurveClipByPlanes(&rc, lib, Raw(planes.points[k]), Raw(planes.normals[k]), &numCross, crossPoints.data(),
                            crossParams.data(), &numOverlaps, overlapStart.data(), overlapEnd.data());
        if (!st.Library(rc))
            return false;
        for (long i = 0; i < numCross; ++i) {
            const double* q = crossPoints.data() + 3 * i;
            if (planes.Where(Pos(q[0], q[1], q[2])) != 0) {
                relation = 2;
                return true;
            }
        }
        for (long i = 0; i < numOverlaps; ++i)
            for (double u : {overlapStart.data()[i], overlapEnd.data()[i]}) {
                double q[3];
                BSCurveEvalDerivs(lib, u, 0, q, &rc);
                if (!st.Library(rc))
                    return false;
                if (planes.Where(Pos(q[0], q[1], q[2])) != 0) {
                    relation = 2;
                    return true;
                }
            }
    }
    tagGPosition start{}, end{};
    if (!Run(st, [&](long* s) { ZKGetGTypedCurveEndPts(&tc, &start, &end, s); }))
        return false;
    relation = planes.Where(start);
    return true;
}

}  // namespace

void ZKTypedCurveFenceLocate(const tagGRtPrism* prism, const GTypedCurve* tc, int* relation, long* status)
{
    Status st(status);
    if (prism == nullptr || tc == nullptr || tc->pRecord == nullptr || relation == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    FenceLocate(*prism, *tc, *relation, st);
}

void ZKTypedCurvePointFenceLocate(const tagGPtFence* fence, const GTypedCurve* tc, int* relation, long* status)
{
    Status st(status);
    if (fence == nullptr || fence->points == nullptr || tc == nullptr || tc->pRecord == nullptr ||
        relation == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Scratch<tagGPosition, 50> buffer(fence->pointCount);
    if (buffer.data() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    tagGRtPrism prism{};
    prism.points = buffer.data();
    long built = G_OK;
    BuildRtPrism(fence->points, fence->pointCount, fence->direction, fence->front, fence->back, prism, &built);
    if (built != G_OK) {
        st.Fail(ZK_VOLUME_ERROR);
        return;
    }
    FenceLocate(prism, *tc, *relation, st);
}

void ZKTypedCurvePtFrustumLocate(const tagGPtFrustum* frustum, const GTypedCurve* tc, int* relation, long* status)
{
    Status st(status);
    if (frustum == nullptr || tc == nullptr || tc->pRecord == nullptr || relation == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    int answer = 0;
    if (FrustumLocate(*frustum, *tc, answer, st))
        *relation = answer;
}

void ZKTypedCurveBoreLocate(const tagGBoreLine* bore, const GTypedCurve* tc, int* located, long* status)
{
    Status st(status);
    if (bore == nullptr || tc == nullptr || tc->pRecord == nullptr || located == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGUnitVector x = Unit(GetPerpVector(bore->direction));
    const tagGPosition o = Add(bore->point, bore->back, Vec(bore->direction));
    const tagGVector yv = Cross(Vec(bore->direction), Vec(x));
    if (Length(yv) < DBL_EPSILON) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    const tagGTransf T = CoordinateTransf(o, x, Unit(yv));
    const tagGPosition lo = o ^ T;
    const double r = bore->radius;
    tagGPosition square[5] = {Pos(lo.x + r, lo.y + r, 0), Pos(lo.x - r, lo.y + r, 0), Pos(lo.x - r, lo.y - r, 0),
                              Pos(lo.x + r, lo.y - r, 0), Pos(lo.x + r, lo.y + r, 0)};
    tagGRtPrism prism{};
    prism.transf = T;
    prism.points = square;
    prism.pointCount = 5;
    prism.height = bore->front + std::fabs(bore->back);
    int relation = 0;
    if (FenceLocate(prism, *tc, relation, st))
        *located = relation > 0 ? 1 : 0;
}

void ZKTypedCurveBoreConeLocate(const tagGBoreCone* cone, const GTypedCurve* tc, int* located, long* status)
{
    Status st(status);
    if (cone == nullptr || tc == nullptr || tc->pRecord == nullptr || located == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGBox curveBox{};
    if (!Run(st, [&](long* s) { ZKTypedCurveRangeBox(tc, &curveBox, s); }))
        return;
    if (!Overlap(BoreConeRange(*cone), curveBox)) {
        *located = 0;
        return;
    }
    const tagGBoreLine& b = cone->line;
    const tagGVector d = Vec(b.direction);
    const tagGVector x = Vec(Unit(GetPerpVector(b.direction)));
    const tagGVector yv = Cross(d, x);
    if (Length(yv) < DBL_EPSILON) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    const tagGVector X = Scale(b.radius, x), Y = Scale(b.radius, Vec(Unit(yv)));
    const tagGPosition p = b.point;
    tagGPosition square[5] = {Add(Add(p, X), Y), Add(Add(p, X), Neg(Y)), Add(Add(p, Neg(X)), Neg(Y)),
                              Add(Add(p, Neg(X)), Y), Add(Add(p, X), Y)};
    tagGPtFrustum frustum{};
    frustum.fence.pointCount = 5;
    frustum.fence.points = square;
    frustum.fence.direction = b.direction;
    frustum.fence.front = b.front;
    frustum.fence.back = b.back;
    frustum.eyePoint = cone->eyePoint;
    int relation = 0;
    if (FrustumLocate(frustum, *tc, relation, st))
        *located = relation > 0 ? 1 : 0;
}

void ZKTypedCurve2dFenceLocate(const tagGRtPrism* prism, const GTypedCurve2d* tc, const GPlane* frame, int* relation,
                               long* status)
{
    Status st(status);
    if (prism == nullptr || prism->points == nullptr || tc == nullptr || tc->pRecord == nullptr ||
        relation == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double tol = GetDistanceTolerance();
    const tagGTransf& T = prism->transf;
    // A prism standing on the plane z = 0 of the world, not turned or scaled: the planar test on
    // its base moved by the translation answers.  Its base may lie just below z = 0 as well as
    // just above it.
    if (frame == nullptr && T.matrix.IsIdentity() && std::fabs(T.translation.z) < tol &&
        std::fabs(T.scaling - 1.0) <= GetRelativeTolerance()) {
        Scratch<tagGPosition2d, 100> base(prism->pointCount);
        if (base.data() == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
        for (unsigned long i = 0; i < prism->pointCount; ++i)
            base.data()[i] =
                BuildPosition2d(prism->points[i].x + T.translation.x, prism->points[i].y + T.translation.y);
        GLineString2d fence{};
        fence.pPoints = base.data();
        fence.numPoints = static_cast<std::uint32_t>(prism->pointCount);
        fence.form = FORM_CLOSED;
        fence.scope = PLANAR;
        long answer = 0;
        if (Run(st, [&](long* s) { ZKGTypedCurveInFence2d(tc, &fence, &answer, s); }))
            *relation = static_cast<int>(answer);
        return;
    }
    // Otherwise the curve is placed in space (in the frame's plane, or at z = 0) and located there.
    GTypedCurve spatial{nullptr, 0};
    long nested = ZK_OK;
    if (frame != nullptr) {
        ZKTransform2dTo3d(tc, frame, &spatial, &nested);
    } else {
        unsigned long count = 0;
        unsigned char order = 0;
        long rational = 0;
        if (tc->type == GEOM_LINESTRING2D) {
            count = static_cast<const GLineString2d*>(tc->pRecord)->numPoints;
        } else if (tc->type == GEOM_BSPCURVE2D) {
            const GBspCurve2d& b = *static_cast<const GBspCurve2d*>(tc->pRecord);
            count = b.numPoles;
            order = b.order;
            rational = b.rational;
        }
        ZKGTypedCurveAllocMem(static_cast<unsigned char>(tc->type - 100), count, order, rational, &spatial, &nested);
        if (nested == ZK_OK)
            ZKTypedCurve2dToTypedCurve3d(tc, &spatial, &nested);
    }
    int answer = 0;
    if (st.Take(nested) && FenceLocate(*prism, spatial, answer, st))
        *relation = answer;
    long released = ZK_OK;
    ZKGTypedCurveFreeMem(&spatial, &released);
    st.Take(released);
}
