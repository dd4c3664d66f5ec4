// Spheres: parameters of a position, point and outward normal, range box, transform and
// validity.  u runs from the pole center - R poleDir (u = 0) to center + R poleDir (u = pi), v
// about poleDir from originDir; R = |radius|, a negative radius turning the normals inward.
#include "surface_support.h"

using namespace spacekit;

namespace {

// Recasts a direction as a point so that the position comparison IsEqual can be applied to two
// directions.
tagGPosition AsPosition(const tagGUnitVector& u)
{
    return Pos(u.x, u.y, u.z);
}

// The direction of growing v at u = pi/2 (v = pi/2), negated by reverseV.
bool SphereW(const GSphere& s, tagGVector& w)
{
    // With poleDir along z and originDir along x the product is y, which reverseV turns into -y.
    // Parallel directions give a product of almost no length, so the caller gets false before the
    // division.
    const tagGVector c = Cross(Vec(s.poleDir), Vec(s.originDir));
    const double len = Length(c);
    if (len < kEpsilon)
        return false;
    w = Scale((s.reverseV != 0 ? -1.0 : 1.0) / len, c);
    return true;
}

}  // namespace

// Inverts ZKSpherePointOutwardNorm: the azimuth comes from the point's projection on the equator
// plane, the polar angle from the half-circle through the point. u and v are written only on
// success.
void ZKSphereParFromPosition(const GSphere* sphere, const tagGPosition* p, double* u, double* v, long* status)
{
    Status st(status);
    if (sphere == nullptr || p == nullptr || u == nullptr || v == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GSphere& s = *sphere;
    const double R = std::fabs(s.radius);
    if (AsPosition(s.originDir).IsEqual(AsPosition(s.poleDir))) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGVector d = Diff(*p, s.center);
    // A point off the surface by more than the distance tolerance is refused, not pulled onto the
    // sphere.
    if (std::fabs(Length(d) - R) > GetDistanceTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGVector pole = Vec(s.poleDir);
    // Every v meets at a pole, so v is fixed at 0 there and the sign of the dot product tells the
    // two poles apart.
    if (p->IsEqual(Add(s.center, R, pole)) || p->IsEqual(Add(s.center, -R, pole))) {
        *u = Dot(d, pole) > 0.0 ? kPi : 0.0;
        *v = 0.0;
        return;
    }
    tagGPosition foot{};
    GPlane equator{};
    equator.rootPoint = s.center;
    equator.normal = s.poleDir;
    if (!Run(st, [&](long* ss) { ZKPointsProjectToPlane(1, p, &equator, &s.poleDir, &foot, ss); }))
        return;
    const tagGVector radial = Diff(foot, s.center);
    const double radialLength = Length(radial);
    // Off the pole by more than the tolerance but still on the axis to round-off: a pole.
    if (radialLength < kTiny * (R > 1.0 ? R : 1.0)) {
        *u = Dot(d, pole) > 0.0 ? kPi : 0.0;
        *v = 0.0;
        return;
    }
    const tagGVector y = Scale(1.0 / Length(Cross(pole, Vec(s.originDir))), Cross(pole, Vec(s.originDir)));
    double azimuth = 0.0;
    if (!PlaneAngle(s.center, Vec(s.originDir), y, pole, foot, azimuth, st))
        return;
    // The angle was measured with the unreversed y axis. With reverseV, v = pi/2 lies on -y and
    // measures 3pi/2, which this turns back into pi/2; an azimuth of 0 stays 0 instead of becoming
    // a full turn.
    if (s.reverseV != 0 && azimuth > 0.0)
        azimuth = kTwoPi - azimuth;
    // Measuring from the negated pole makes u = 0 there and pi/2 on the equator. The radial length
    // is not zero here, since short radials returned above.
    const tagGVector meridianX = Neg(pole);
    const tagGVector meridianY = Scale(1.0 / radialLength, radial);
    double polar = 0.0;
    if (!PlaneAngle(s.center, meridianX, meridianY, Cross(meridianX, meridianY), *p, polar, st))
        return;
    *u = polar;
    *v = azimuth;
}

// u must lie within 0 to pi with no tolerance, while v may be any angle because only its sine and
// cosine are used. normal may be null when wantNormal is 0.
void ZKSpherePointOutwardNorm(const GSphere* sphere, double u, double v, int wantNormal, tagGPosition* point,
                              tagGUnitVector* normal, long* status)
{
    Status st(status);
    if (sphere == nullptr || point == nullptr || (wantNormal != 0 && normal == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GSphere& s = *sphere;
    tagGVector w{};
    if (u < 0.0 || u > kPi || !SphereW(s, w)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double R = std::fabs(s.radius);
    const tagGVector around = Sum(Scale(std::cos(v), Vec(s.originDir)), Scale(std::sin(v), w));
    const tagGVector offset = Sum(Scale(-R * std::cos(u), Vec(s.poleDir)), Scale(R * std::sin(u), around));
    const tagGPosition at = Add(s.center, offset);
    if (wantNormal != 0) {
        const double len = Length(offset);
        // A radius near zero leaves no direction to normalise. The point is stored after this
        // test, so a failure here writes neither output.
        if (len < kEpsilon) {
            st.Fail(ZK_SHORT_VECTOR);
            return;
        }
        *normal = Unit(Scale((s.radius < 0.0 ? -1.0 : 1.0) / len, offset));
    }
    *point = at;
}

// Boxes the full sphere, ignoring its parameter range and loops. The absolute radius keeps the low
// corner below the high one when the radius is negative.
void ZKSphereRangeBox(const GSphere* sphere, tagGBox* box, long* status)
{
    Status st(status);
    if (sphere == nullptr || box == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double R = std::fabs(sphere->radius);
    const tagGPosition& c = sphere->center;
    *box = BuildBox(c.x - R, c.y - R, c.z - R, c.x + R, c.y + R, c.z + R);
}

void ZKSphereTransform(const GSphere* sphere, const tagGTransf* T, GSphere* result, long* status)
{
    Status st(status);
    if (sphere == nullptr || T == nullptr || result == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (IsSingular(*T)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GSphere& s = *sphere;
    GSphere& r = *result;
    r.center = s.center * *T;
    r.originDir = s.originDir * *T;
    r.poleDir = s.poleDir * *T;
    // A reflection reverses the cross product of the two directions, so the flag is toggled to
    // keep each v on the image of its old point.
    r.reverseV = static_cast<unsigned char>(T->hasRef != 0 ? (s.reverseV == 0 ? 1 : 0) : s.reverseV);
    // The signed radius is scaled, not its absolute value, because the sign carries the side of
    // the normals.
    r.radius = s.radius * T->scaling;
    r.uvRange = s.uvRange;
    // The bounds are angles, so scaling leaves them alone. When no rectangle is in force, the
    // result's previous bounds stay as they were.
    if (s.uvRange == UV_RANGE_PARAMETERS || s.uvRange == UV_RANGE_BOTH) {
        r.uMin = s.uMin;
        r.vMin = s.vMin;
        r.uMax = s.uMax;
        r.vMax = s.vMax;
    }
    r.cappedWPlanes = s.cappedWPlanes;
    TransformBoundaries(s.boundaries, *T, r.boundaries, st);
}

void ZKSphereValid(const GSphere* sphere, int /*reserved*/, int* valid, long* status)
{
    Status st(status);
    if (sphere == nullptr || valid == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GSphere& s = *sphere;
    const double tol = GetDistanceTolerance();
    const double rel = GetRelativeTolerance();
    const double R = std::fabs(s.radius);
    int ok = 1;
    // Failures accumulate in ok without ending the checks, so later tests still run on values
    // already refused.
    const auto refuse = [&](bool bad) {
        if (bad)
            ok = 0;
    };
    refuse(std::fabs(Length(Vec(s.originDir)) - 1.0) > tol);
    refuse(std::fabs(Length(Vec(s.poleDir)) - 1.0) > tol);
    refuse(!s.poleDir.IsOrthogonal(Vec(s.originDir)));
    refuse(R < tol);
    refuse(s.uvRange > UV_RANGE_BOTH);
    refuse(s.uvRange == UV_RANGE_BOTH && s.boundaries.numBoundaries == 0);
    // The widest parallel of the u range, pi/2 itself when the range holds it.
    const double uStar = s.uMax < kPi / 2 ? s.uMax : (s.uMin > kPi / 2 ? s.uMin : kPi / 2);
    // For u from 0 to pi/6 the widest parallel is at pi/6, giving R / 2; a range across the
    // equator gives R.
    const double rMax = R * std::sin(uStar);
    // Relies on the numeric order of the range codes, so renumbering them would change which
    // spheres have their bounds tested.
    if (s.uvRange > UV_RANGE_BOUNDARIES) {
        refuse(s.uMax <= s.uMin || s.uMin < 0.0 || s.uMin > kPi + rel);
        refuse((s.uMax - s.uMin) * R < tol);
        refuse(s.vMin >= s.vMax || s.vMax - s.vMin - kTwoPi > rel);
        // Angular spans are turned into arc lengths, so a patch narrower than the distance
        // tolerance is refused whatever its angle.
        refuse((s.vMax - s.vMin) * rMax < tol);
    }
    if (s.cappedWPlanes != 0) {
        refuse(s.uvRange == UV_RANGE_BOTH || s.boundaries.numBoundaries > 0);
        refuse(s.uvRange != UV_RANGE_PARAMETERS);
        // Caps need a full turn in v: the gap to 2 pi is measured as arc length on the widest
        // parallel.
        refuse(std::fabs((s.vMax - s.vMin) * rMax - kTwoPi * rMax) > tol);
    }
    if (s.boundaries.numBoundaries > 0 && !BoundariesValid(s.boundaries, ok, st)) {
        *valid = ok;
        return;
    }
    *valid = ok;
}
