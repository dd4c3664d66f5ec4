// Cones: the apex, parameters of a position, points with their outward normals, the transform
// and the validity test.  The geometry of a record: R = |majorAxis|, t = s / c; sigma u is the
// signed distance of a cross-section from the base plane along the normal (sigma -1 when
// reverseU), and S(u, v) = C + (E(v) - C)(1 + sigma u t / R) + N sigma u.
#include "model_support.h"

using namespace spacekit;

namespace {

// For an elliptic base this is the larger or reference semi-axis along majorAxis, so apex height
// and the slope s / c are both measured in the plane of that axis.
double BaseRadius(const GCone& c)
{
    return Length(c.ellipse.majorAxis);
}

// Needs a nonzero sine, which callers test first. The sign of c / s picks the side: R = 2 with s =
// c puts the apex 2 below the base along the normal, and opposite signs put it 2 above. reverseU
// plays no part, since it turns the parameter and not the surface.
tagGPosition Apex(const GCone& c)
{
    const double h = BaseRadius(c) * c.cosineAngle / c.sineAngle;
    return Add(c.ellipse.center, -h, Vec(c.ellipse.normal));
}

}  // namespace

void ZKConeFindApex(const GCone* cone, tagGPosition* apex, long* status)
{
    Status st(status);
    // A zero sine means a cylinder, whose rulings never meet, so there is no apex to give.
    if (cone == nullptr || apex == nullptr || cone->sineAngle == 0.0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *apex = Apex(*cone);
}

void ZKConeParFromPosition(const GCone* cone, const tagGPosition* p, double* u, double* v, long* status)
{
    Status st(status);
    if (cone == nullptr || p == nullptr || u == nullptr || v == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GEllipse& e = cone->ellipse;
    // The parameter u is this signed height, negated for a reversed cone; it is not the length
    // along the slanted ruling.
    double along = Dot(Diff(*p, e.center), Vec(e.normal));
    if (cone->reverseU == 1)
        along = -along;
    // The position is slid to the base plane along its own ruling, because v is the angle of the
    // ruling's foot on the base ellipse. On a cylinder the rulings run along the normal; on a cone
    // they run through the apex.
    tagGUnitVector dir = e.normal;
    if (cone->sineAngle != 0.0) {
        const tagGPosition apex = Apex(*cone);
        // All rulings pass through the apex, so no single angle belongs to it and v is given as 0.
        // Leaving here also keeps Unit below from a zero vector.
        if (p->IsEqual(apex)) {
            *u = along;
            *v = 0.0;
            return;
        }
        dir = Unit(Diff(*p, apex));
    }
    tagGPosition onBase{};
    GPlane base{};
    base.rootPoint = e.center;
    base.normal = e.normal;
    // Both outputs are written only after the projection and the angle lookup succeed, so a
    // failure in either leaves *u and *v as the caller had them.
    if (!Run(st, [&](long* s) { ZKPointsProjectToPlane(1, p, &base, &dir, &onBase, s); }))
        return;
    double angle = 0.0;
    if (!Run(st, [&](long* s) { ZKGetGEllipseParFromGPosition(&e, &onBase, &angle, s); }))
        return;
    *u = along;
    *v = angle;
}

// The normal is written only when flag is nonzero, and may be null otherwise.
void ZKConePointOutwardNorm(const GCone* cone, double u, double v, long flag, tagGPosition* point,
                            tagGUnitVector* normal, long* status)
{
    Status st(status);
    if (cone == nullptr || point == nullptr || (flag != 0 && normal == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GEllipse& e = cone->ellipse;
    const double R = BaseRadius(*cone);
    const double s = cone->sineAngle, c = cone->cosineAngle;
    const bool reversed = cone->reverseU == 1;
    // Both values are divisors of q below.
    if (R < kEpsilon || c == 0.0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (s != 0.0) {
        // u may reach the apex, not pass it by more than the tolerance.
        const double h = std::fabs(R * c / s) + GetDistanceTolerance();
        // On an unreversed cone with s * c > 0 the apex lies at negative u, and reverseU moves it
        // to positive u. With R = 2 and s = c, u = -2 is accepted, u = -3 is refused, and positive
        // u has no limit.
        const bool apexBehind = (s * c > 0) != reversed;
        if (apexBehind ? u < -h : u > h) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
    }
    // Moving the sign of c onto s keeps the slope sp / cp equal to s / c while the divisor stays
    // positive.
    double cp = c, sp = s;
    if (c < 0) {
        cp = -c;
        sp = -s;
    }
    double f = 1.0;
    if (reversed) {
        sp = -sp;
        f = -1.0;
    }
    // This is the relative growth of the cross-section per unit of u. With R = 2 and slope 1 it is
    // 0.5, so u = 2 doubles the base radius to 4; reversed it is -0.5 and u = 2 lands on the apex.
    const double q = sp / (R * cp);
    tagGPosition E{};
    tagGUnitVector T{};
    if (!Run(st, [&](long* x) { ZKGEllipsePtTan(&e, v, &E, &T, x); }))
        return;
    const tagGVector radial = Diff(E, e.center);
    *point = Add(Add(e.center, 1.0 + u * q, radial), u * f, Vec(e.normal));
    // Callers that want only the point leave before the short-vector tests.
    if (flag == 0)
        return;
    // The derivative of the point with respect to u, that is, the direction of the ruling.
    const tagGVector G = Sum(Scale(f, Vec(e.normal)), Scale(q, radial));
    if (Length(G) < kEpsilon) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    // T is the tangent of the base ellipse, not of the shrunken cross-section, so it does not
    // vanish at the apex and a normal can be formed there too.
    const tagGVector n = Cross(Vec(T), Vec(Unit(G)));
    if (Length(n) < kEpsilon) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    // With radial +x, normal +z and T = +y on a cylinder, the cross product is +x, away from the
    // axis. A reversed cone negates the ruling and hence the product, so it is turned back. The
    // outcome is a normal away from the axis for c > 0 and towards it for c < 0, whatever reverseU
    // is.
    const bool flip = (c > 0 && reversed) || (c < 0 && !reversed);
    *normal = flip ? Unit(Neg(n)) : Unit(n);
}

void ZKConeTransform(const GCone* from, const tagGTransf* T, GCone* to, long* status)
{
    Status st(status);
    if (from == nullptr || T == nullptr || to == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (std::fabs(GetDeterminant(T->matrix)) < GetRelativeTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // A local ellipse keeps the target untouched if the transform fails, and lets from and to be
    // the same record.
    GEllipse e{};
    if (!Run(st, [&](long* s) { ZKEllipseTransform(&from->ellipse, T, &e, s); }))
        return;
    // When hasRef is set, reverseU is toggled: 1 becomes 0 and anything else becomes 1.
    const unsigned char reverseU = T->hasRef != 0 ? (from->reverseU == 1 ? 0 : 1) : from->reverseU;
    const unsigned char uvRange = from->uvRange;
    const double uMin = from->uMin, uMax = from->uMax, vMin = from->vMin, vMax = from->vMax;
    if (from != to) {
        to->cappedWPlanes = from->cappedWPlanes;
        to->sineAngle = from->sineAngle;
        to->cosineAngle = from->cosineAngle;
    }
    to->ellipse = e;
    to->reverseU = reverseU;
    to->uvRange = uvRange;
    // Under other uvRange values the target's limits are left as they were. Here u is a length and
    // scales, while v is an angle and does not: with scaling 2, u from 1 to 3 becomes 2 to 6.
    if (uvRange == UV_RANGE_PARAMETERS || uvRange == UV_RANGE_BOTH) {
        to->uMin = uMin * T->scaling;
        to->uMax = uMax * T->scaling;
        to->vMin = vMin;
        to->vMax = vMax;
    }
    // The rest of the target has already been rewritten by now, so a failure here leaves it partly
    // transformed.
    Run(st, [&](long* s) { ZKBoundariesTransform(&from->boundaries, T, &to->boundaries, s); });
}

// The verdict starts at 1 and tests can only clear it. A null cone is a verdict of 0, not an
// error. If a nested call fails, *valid holds whatever the earlier tests left, so read it only
// when the status is good.
void ZKConeValid(const GCone* cone, const void* notRead, long* valid, long* status)
{
    (void)notRead;
    Status st(status);
    if (valid == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *valid = 1;
    if (cone == nullptr) {
        *valid = 0;
        return;
    }
    const double tol = GetDistanceTolerance();
    const double s = cone->sineAngle, c = cone->cosineAngle;
    int ellipseValid = 0;
    if (!Run(st, [&](long* x) { ZKEllipseValid(&cone->ellipse, &ellipseValid, x); }))
        return;
    if (ellipseValid == 0)
        *valid = 0;
    if (std::fabs(c) < kEpsilon || std::fabs(c * c + s * s - 1.0) > tol)
        *valid = 0;
    const std::uint32_t loops = cone->boundaries.numBoundaries;
    if (cone->uvRange > UV_RANGE_BOTH || (cone->uvRange == UV_RANGE_BOTH && loops == 0))
        *valid = 0;
    // With opposite signs the cross-section shrinks along the base normal, so there is an apex
    // ahead at height |R c / s|.
    const bool narrowing = s != 0.0 && s * c < 0;
    if (cone->uvRange > UV_RANGE_BOUNDARIES && cone->uvRange <= UV_RANGE_BOTH) {
        tagGPosition p0{}, p1{};
        if (!Run(st, [&](long* x) { ZKGetGEllipseGPositionFromPar(&cone->ellipse, cone->vMin, &p0, x); }) ||
            !Run(st, [&](long* x) { ZKGetGEllipseGPositionFromPar(&cone->ellipse, cone->vMax, &p1, x); }))
            return;
        if (cone->uMin < 0 || cone->uMax - cone->uMin < tol)
            *valid = 0;
        // The range may not run past the apex: with R = 2 and |s / c| = 1, uMax = 2 passes and 2.1
        // does not. The sine is tested first so that the division is never made with a tiny one.
        if (narrowing && (std::fabs(s) < kEpsilon || cone->uMax > std::fabs(c / s * BaseRadius(*cone))))
            *valid = 0;
        // The negated comparison also rejects NaN limits. A full turn may exceed two pi only by
        // the relative tolerance.
        if (!(cone->vMax > cone->vMin) || cone->vMax - cone->vMin - kTwoPi > GetRelativeTolerance())
            *valid = 0;
        // Coinciding end points mean either a full turn or almost no sweep; the comparison with pi
        // tells them apart.
        if ((narrowing || s == 0.0) && p0.IsEqual(p1) && cone->vMax - cone->vMin < kPi)
            *valid = 0;
        // Caps need a closed section, so the sweep must come back to its starting point after a
        // full turn.
        if (cone->cappedWPlanes == 1 && cone->uvRange == UV_RANGE_PARAMETERS &&
            (!p0.IsEqual(p1) || cone->vMax - cone->vMin < kPi))
            *valid = 0;
    }
    if (cone->cappedWPlanes == 1 && (cone->uvRange == UV_RANGE_BOTH || loops != 0))
        *valid = 0;
    if (loops != 0 && *valid == 1) {
        long loopsValid = 0;
        if (Run(st, [&](long* x) { ZKBoundariesValid(&cone->boundaries, &loopsValid, x); }) && loopsValid == 0)
            *valid = 0;
    }
}

// The box encloses two ellipses, one at each end of the height range covered by the loops, both
// drawn at the largest radius met in that range. It can therefore be larger than the trimmed
// surface. A cone without loops is refused.
void ZKConeRangeBox(const GCone* cone, tagGBox* box, long* status)
{
    Status st(status);
    if (cone == nullptr || box == nullptr || cone->boundaries.numBoundaries == 0 ||
        cone->boundaries.pBoundaries == nullptr || cone->cosineAngle == 0.0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GEllipse& e = cone->ellipse;
    const double R = BaseRadius(*cone);
    const double t = cone->sineAngle / cone->cosineAngle;
    const double tol = GetDistanceTolerance();
    const std::uint32_t loops = cone->boundaries.numBoundaries;
    // A trimmed cone holds its apex when exactly one loop surrounds the axis: each loop is
    // seen along the axis, flattened onto the base plane, and asked whether it holds the
    // base centre.
    int surrounding = 0;
    // Counting stops at two, because two loops around the axis bound a band that leaves the apex
    // out, and further loops cannot change the answer.
    if (cone->sineAngle != 0.0) {
        for (std::uint32_t i = 0; i < loops && surrounding < 2; ++i) {
            LibraryCurve curve(st), flat(st);
            if (!Run(st, [&](long* x) {
                    ZKGComplexStringToZDLbsp_curve(&cone->boundaries.pBoundaries[i], curve.address(), x);
                }))
                return;
            const ZDLbsp_curve* c = curve.get();
            long rc = BSSUCC;
            BSAllocCurve(c->order, c->numPoles, c->rational, 0, flat.address(), &rc);
            if (!st.Library(rc))
                return;
            BSCurveProjectToPlane(&rc, c, Raw(e.center), Raw(e.normal), Raw(e.normal), flat.get());
            if (!st.Library(rc))
                return;
            GTypedCurve shadow{};
            shadow.type = 27;
            shadow.pRecord = AllocZeroed(1, ZK_CURVE_BLOCK_SIZE);
            if (shadow.pRecord == nullptr) {
                st.Fail(ZK_NO_MEMORY);
                return;
            }
            int relation = BS_RELATION_OUTSIDE;
            const bool ok = Run(st,
                                [&](long* x) {
                                    ZKZDLbsp_curveToGBspCurve(flat.get(), static_cast<GBspCurve*>(shadow.pRecord), x);
                                }) &&
                            Run(st, [&](long* x) {
                                ZKPointInTypedCurve(&shadow, e.center, Vec(e.normal), e.center, 10 * tol, &relation, x);
                            });
            long freed = ZK_OK;
            // The shadow's record is released before the outcome is looked at, so neither a failed
            // conversion nor a failed point test leaks it. The release status is kept apart from
            // st.
            ZKGTypedCurveFreeMem(&shadow, &freed);
            if (!ok)
                return;
            if (relation == BS_RELATION_INSIDE)
                ++surrounding;
        }
    }
    double umin = kHuge, umax = -kHuge;
    for (std::uint32_t i = 0; i < loops; ++i) {
        unsigned char kind = 0;
        double lo = 0, hi = 0;
        if (!Run(st, [&](long* x) {
                ZKComplexStringExtrema(&cone->boundaries.pBoundaries[i], Raw(e.center), Raw(e.normal), &kind, &lo, &hi,
                                       x);
            }))
            return;
        umin = std::fmin(umin, lo);
        umax = std::fmax(umax, hi);
    }
    // This is reached only with a nonzero slope, so the division holds. With R = 2 and t = 1 the
    // apex is at -2, and a loop at height 1 gives the range -2 to 1.
    if (surrounding == 1) {
        const double apex = -R / t;
        umin = std::fmin(umin, apex);
        umax = std::fmax(umax, apex);
    }
    // The radius at height h is |R + t h|, which is largest at one end of a range. For R = 2, t =
    // 1 and heights -2 to 1 the ends give 0 and 3, so the major axis is scaled by 1.5.
    const double rMax = std::fmax(std::fabs(t * umin + R), std::fabs(t * umax + R));
    const tagGVector major = Scale(rMax / R, e.majorAxis);
    const GEllipse low{Add(e.center, umin, Vec(e.normal)), e.normal, major, e.minorMajorRatio};
    const GEllipse high{Add(e.center, umax, Vec(e.normal)), e.normal, major, e.minorMajorRatio};
    tagGBox a{}, b{};
    if (!Run(st, [&](long* x) { ZKEllipseRangeBox(&low, &a, x); }) ||
        !Run(st, [&](long* x) { ZKEllipseRangeBox(&high, &b, x); }))
        return;
    a |= b;
    *box = a;
}
