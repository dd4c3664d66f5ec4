// Planes: parameters of a position, point and normal, range box, rotation about the plane's own
// axes, transform and validity.  P(u, v) = rootPoint + u uDirection + v vDir with vDir =
// unit(normal x uDirection), negated by reverseV; u and v are lengths.
#include "surface_support.h"

using namespace spacekit;

namespace {

// The four limits are copied only when the range kind says they are in use; under any other kind
// `to` keeps what it held. Copying a record onto itself changes nothing, so in-place calls work.
void CopyRange(const GPlane& from, GPlane& to)
{
    to.uvRange = from.uvRange;
    if (from.uvRange == UV_RANGE_PARAMETERS || from.uvRange == UV_RANGE_BOTH) {
        to.uMin = from.uMin;
        to.vMin = from.vMin;
        to.uMax = from.uMax;
        to.vMax = from.vMax;
    }
}

}  // namespace

void ZKPlaneParFromPosition(const GPlane* plane, const tagGPosition* p, double* u, double* v, long* status)
{
    Status st(status);
    if (plane == nullptr || p == nullptr || u == nullptr || v == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GPlane& pl = *plane;
    // The root is answered before any axis is computed, so it gives 0, 0 even where normal and
    // uDirection span no plane.
    if (p->IsEqual(pl.rootPoint)) {
        *u = 0.0;
        *v = 0.0;
        return;
    }
    // The sign must match ZKPlanePointOutwardNorm, or v would not lead back to the position. With
    // normal (0,0,1), uDirection (1,0,0) and reverseV set, vDir is (0,-1,0), and a position at
    // root + (3,4,7) gives u = 3, v = -4; the 7 along the normal drops out.
    tagGVector vDir = Vec(Unit(Cross(Vec(pl.normal), Vec(pl.uDirection))));
    if (pl.reverseV != 0)
        vDir = Neg(vDir);
    const tagGVector d = Diff(*p, pl.rootPoint);
    *u = Dot(d, Vec(pl.uDirection));
    *v = Dot(d, vDir);
}

void ZKPlanePointOutwardNorm(const GPlane* plane, double u, double v, int wantNormal, tagGPosition* point,
                             tagGUnitVector* normal, long* status)
{
    Status st(status);
    if (plane == nullptr || point == nullptr || (wantNormal != 0 && normal == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GPlane& pl = *plane;
    const tagGVector n = Cross(Vec(pl.normal), Vec(pl.uDirection));
    const double len = Length(n);
    // The cross product vanishes when normal and uDirection are parallel. Leaving here avoids
    // dividing by that length and keeps both outputs unwritten.
    if (len < kEpsilon) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    const tagGVector vDir = Scale((pl.reverseV != 0 ? -1.0 : 1.0) / len, n);
    *point = Add(Add(pl.rootPoint, u, Vec(pl.uDirection)), v, vDir);
    if (wantNormal != 0)
        *normal = pl.normal;
}

void ZKPlaneRangeBox(const GPlane* plane, tagGBox* box, long* status)
{
    Status st(status);
    if (plane == nullptr || box == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GPlane& pl = *plane;
    // Boundaries decide the box when there are some. It is built in b first, so a failure leaves
    // the caller's box as it was.
    if (pl.boundaries.numBoundaries > 0) {
        tagGBox b{};
        if (BoundariesRangeBox(pl.boundaries, b, st))
            *box = b;
        return;
    }
    // An unbounded plane fills space except across a coordinate axis its normal equals: normal
    // (0,0,1) and root (2,3,5) give z from 5 to 5, with x and y from -kHuge to kHuge.
    tagGBox b = BuildBox(-kHuge, -kHuge, -kHuge, kHuge, kHuge, kHuge);
    if (pl.normal.x == 1.0)
        b.low.x = b.high.x = pl.rootPoint.x;
    else if (pl.normal.y == 1.0)
        b.low.y = b.high.y = pl.rootPoint.y;
    else if (pl.normal.z == 1.0)
        b.low.z = b.high.z = pl.rootPoint.z;
    *box = b;
}

void ZKPlaneRotateByAngles(const GPlane* plane, double angleU, double angleV, double angleN, GPlane* result,
                           long* status)
{
    Status st(status);
    if (plane == nullptr || result == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GPlane& pl = *plane;
    tagGVector vDir = Cross(Vec(pl.normal), Vec(pl.uDirection));
    if (pl.reverseV != 0)
        vDir = Scale(-1.0, vDir);
    const double len = Length(vDir);
    if (len < kEpsilon) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    vDir = Scale(1.0 / len, vDir);
    const tagGUnitVector vUnit = Unit(vDir);
    // All three turns use the axes of the plane before any turn, and all pass through rootPoint,
    // which therefore stays fixed and is copied. Rotations do not commute, so the order of the
    // product matters.
    const tagGTransf R1 = RotateTransf(angleU, pl.uDirection, pl.rootPoint);
    const tagGTransf R2 = RotateTransf(angleV, vUnit, pl.rootPoint);
    const tagGTransf R3 = RotateTransf(angleN, pl.normal, pl.rootPoint);
    const tagGTransf T = (R3 * R2) * R1;
    GPlane& r = *result;
    r.rootPoint = pl.rootPoint;
    r.uDirection = pl.uDirection * T;
    r.normal = pl.normal * T;
    // A rotation keeps handedness: the turned normal x uDirection is the turned vDir, so the flag
    // carries over.
    r.reverseV = pl.reverseV;
    CopyRange(pl, r);
    TransformBoundaries(pl.boundaries, T, r.boundaries, st);
}

void ZKPlaneTransform(const GPlane* plane, const tagGTransf* T, GPlane* result, long* status)
{
    Status st(status);
    if (plane == nullptr || T == nullptr || result == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (IsSingular(*T)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GPlane& pl = *plane;
    GPlane& r = *result;
    r.rootPoint = pl.rootPoint * *T;
    r.uDirection = pl.uDirection * *T;
    r.normal = pl.normal * *T;
    // A reflection reverses the cross product. Mirroring x turns uDirection (1,0,0) into (-1,0,0);
    // with normal (0,0,1) the product is now (0,-1,0), while the mirrored vDir is still (0,1,0),
    // so the flag must toggle.
    r.reverseV = static_cast<unsigned char>(T->hasRef != 0 ? (pl.reverseV == 0 ? 1 : 0) : pl.reverseV);
    CopyRange(pl, r);
    // The limits are lengths and grow with the transform: 0 to 10 under a scaling of 2 becomes 0
    // to 20.
    if (pl.uvRange == UV_RANGE_PARAMETERS || pl.uvRange == UV_RANGE_BOTH) {
        r.uMin *= T->scaling;
        r.vMin *= T->scaling;
        r.uMax *= T->scaling;
        r.vMax *= T->scaling;
    }
    TransformBoundaries(pl.boundaries, *T, r.boundaries, st);
}

void ZKPlaneValid(const GPlane* plane, int /*reserved*/, int* valid, long* status)
{
    Status st(status);
    if (plane == nullptr || valid == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GPlane& pl = *plane;
    const double tol = GetDistanceTolerance();
    int ok = 1;
    // A failed test only clears ok, so a later test that passes cannot undo an earlier refusal.
    const auto refuse = [&](bool bad) {
        if (bad)
            ok = 0;
    };
    refuse(std::fabs(Length(Vec(pl.normal)) - 1.0) > tol);
    refuse(std::fabs(Length(Vec(pl.uDirection)) - 1.0) > tol);
    refuse(!pl.uDirection.IsOrthogonal(Vec(pl.normal)));
    refuse(pl.uvRange > UV_RANGE_BOTH);
    refuse(pl.uvRange == UV_RANGE_BOTH && pl.boundaries.numBoundaries == 0);
    // A reversed range is refused as well as a thin one, since its difference is negative and so
    // below tol.
    if (pl.uvRange > UV_RANGE_BOUNDARIES)
        refuse(pl.uMax - pl.uMin < tol || pl.vMax - pl.vMin < tol);
    if (pl.boundaries.numBoundaries > 0 && !BoundariesValid(pl.boundaries, ok, st)) {
        *valid = ok;
        return;
    }
    *valid = ok;
}
