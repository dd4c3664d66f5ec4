// The spline library's interchange surface back into spatial records: the B-spline surface
// directly, the analytic kinds through the library's recognisers.  Each recogniser hands the
// library a descriptor of its own and releases it, with the curve the library may have made,
// on every path.
#include "surface_support.h"

#include <algorithm>

using namespace spacekit;

namespace spacekit {

// Folds the two end flags of one parameter direction into a single code. Any nonzero flag counts
// as collapsed, so library values other than 1 work too.
unsigned char DegenerateEdgeCode(std::int16_t low, std::int16_t high)
{
    // The test for both ends has to come first: with low = 1 and high = 1 the next test would
    // already answer DEGENERATE_LOW and lose the high end.
    if (low != 0 && high != 0)
        return DEGENERATE_BOTH;
    if (low != 0)
        return DEGENERATE_LOW;
    if (high != 0)
        return DEGENERATE_HIGH;
    return DEGENERATE_NONE;
}

// Direction 0 reads the u flags and any other value the v flags. The cheap flags decide first, and
// the library is asked only about a direction that is closed but not periodic. On false the status
// holds the library's failure and form has not been written.
bool SurfaceDirectionForm(Status& st, const ZDLbsp_surface& s, long direction, unsigned char& form)
{
    const bool closed = direction == 0 ? s.uClosed != 0 : s.vClosed != 0;
    const bool periodic = direction == 0 ? s.uPeriodic != 0 : s.vPeriodic != 0;
    // Closedness is tested before periodicity, so a direction flagged periodic but not closed
    // still comes out as FORM_OPEN.
    if (!closed) {
        form = FORM_OPEN;
        return true;
    }
    if (periodic) {
        form = FORM_CLOSED_PERIODIC;
        return true;
    }
    std::int16_t flag = 1;
    long rc = BSSUCC;
    BSSurfaceSeamTest(&rc, &s, direction, 0, &flag);
    if (!st.Library(rc))
        return false;
    // Here a zero flag is the stronger result: 0 gives FORM_CLOSED_WITH_TANGENT, anything else
    // plain FORM_CLOSED.
    form = flag == 0 ? FORM_CLOSED_WITH_TANGENT : FORM_CLOSED;
    return true;
}

}  // namespace spacekit

namespace {

// A surface whose counts agree and whose arrays are there: safe to read to its counts.
bool Readable(const ZDLbsp_surface* s)
{
    // The null tests stand first because the rest dereference the pointer. The knot count must be
    // poles plus order, for example 6 poles of order 4 need 10 knots; together with the lower
    // limits of 1 this keeps the domain helpers below inside the knot arrays. Weights are required
    // only when the rational flag is set.
    return s != nullptr && s->poles != nullptr && s->uKnots != nullptr && s->vKnots != nullptr && s->uOrder >= 1 &&
           s->vOrder >= 1 && s->uNumPoles >= 1 && s->vNumPoles >= 1 && s->uNumKnots == s->uNumPoles + s->uOrder &&
           s->vNumKnots == s->vNumPoles + s->vOrder && (s->rational == 0 || s->weights != nullptr);
}

// The parameter domain is narrower than the knot array. With order 4, 6 poles and 10 knots it runs
// from uKnots[3] to uKnots[6], not from the first knot to the last. The surface must have passed
// Readable.
double ULow(const ZDLbsp_surface& s)
{
    return s.uKnots[s.uOrder - 1];
}
double UHigh(const ZDLbsp_surface& s)
{
    // The index is the pole count, not the last knot; it stays below the knot count because the
    // order is at least 1.
    return s.uKnots[s.uNumPoles];
}
double VLow(const ZDLbsp_surface& s)
{
    return s.vKnots[s.vOrder - 1];
}
double VHigh(const ZDLbsp_surface& s)
{
    return s.vKnots[s.vNumPoles];
}

tagGVector V(const double* d)
{
    return Vec(d[0], d[1], d[2]);
}
tagGPosition P(const double* d)
{
    return Pos(d[0], d[1], d[2]);
}

// The analysis record of one recognition: zeroed, its surface set, released with the curve
// the library made for it on every path.
class Descriptor {
public:
    // A failed allocation is recorded in the status and leaves d_ null, so callers must check ok()
    // before they use the arrow operator, Recognize or FreeCurve, all of which rely on d_.
    Descriptor(Status& st, const ZDLbsp_surface* surface) : st_(st)
    {
        d_ = static_cast<BSSurfaceDescriptor*>(AllocZeroed(1, sizeof(BSSurfaceDescriptor)));
        if (d_ == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
        // The cast only fits the library's non-const field. The surface stays the caller's: the
        // destructor frees the curve and the record, never the surface.
        d_->surface = const_cast<ZDLbsp_surface*>(surface);
    }
    // A copy would hold the same record, and both destructors would free it.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (d_ == nullptr)
            return;
        // The curve goes first, since the only pointer to it lies in the record freed next.
        FreeCurve();
        ZKFree(d_);
    }
    // Clearing the pointer makes a second call harmless, and resetting the kind keeps the record
    // from naming a swept kind whose curve is gone.
    void FreeCurve()
    {
        if (d_->curve != nullptr) {
            long rc = BSSUCC;
            BSfreecv(&rc, d_->curve);
            d_->curve = nullptr;
            d_->kind = BS_SURF_GENERAL;
        }
    }
    bool ok() const { return d_ != nullptr; }
    BSSurfaceDescriptor* operator->() const { return d_; }
    BSSurfaceDescriptor* get() const { return d_; }
    bool Recognize(long mode)
    {
        long rc = BSSUCC;
        BSSurfaceRecognize(d_, 1, mode, &rc);
        return st_.Library(rc);
    }

private:
    Status& st_;
    BSSurfaceDescriptor* d_ = nullptr;
};

// The length is tested before the division that normalising needs. A vector shorter than kEpsilon
// fails with ZK_SHORT_VECTOR and leaves u as it was.
bool UnitOf(Status& st, const tagGVector& v, tagGUnitVector& u)
{
    if (Length(v) < kEpsilon)
        return st.Fail(ZK_SHORT_VECTOR);
    u = Unit(v);
    return true;
}

// Puts the boundary fields into the empty state before anything can fail. Nothing is freed, so a
// caller reusing a record must release its old boundaries beforehand.
void ClearBounds(GBoundaries& b, unsigned char& uvRange)
{
    b.pBoundaries = nullptr;
    b.numBoundaries = 0;
    uvRange = UV_RANGE_NONE;
}

// A typed curve wrapper of its own block, holding the library curve as a B-spline (27).
bool TypedFromCurve(Status& st, const ZDLbsp_curve* c, GTypedCurve*& tc)
{
    // The block is attached to the caller's pointer before the conversion runs, so after a failure
    // the record still leads to it and it can be released from there.
    tc = AllocArray<GTypedCurve>(1);
    if (tc == nullptr)
        return st.Fail(ZK_NO_MEMORY);
    return Run(st, [&](long* s) { ZKZDLbsp_curveToGTypedCurve(c, 27, tc, s); });
}

// A destination whose typed curve pointer would be overwritten gets its previous owner's
// curve released only by the caller; here a failed build leaves what it made attached.
bool RecognizeSwept(Status& st, const ZDLbsp_surface* surface, std::int16_t directKind, bool projected,
                    Descriptor& first, Descriptor& second, BSSurfaceDescriptor*& used)
{
    // Works in two steps: a general recognition into first, and, if that names a simpler kind
    // which can also be described as a sweep, a targeted recognition into second. On success used
    // points into one of the two, so both must outlive every use of it.
    if (!first.ok() || !first.Recognize(0))
        return false;
    used = first.get();
    const std::int16_t kind = first->kind;
    if (kind == directKind)
        return true;
    // A plane or cylinder can also be described as a curve moved along a line, so these kinds get
    // a second try as a projection. For a revolution every kind from 1 to 8 gets one. Anything
    // else is refused without a further library call.
    const bool again = projected ? (kind == BS_SURF_PLANE || kind == BS_SURF_CYLINDER || kind == BS_SURF_NEAR_CYLINDER)
                                 : (kind >= 1 && kind <= 8);
    if (!again)
        return st.Fail(ZK_INVALID_ARG);
    if (!second.ok())
        return false;
    long rc = BSSUCC;
    if (projected) {
        BSSurfaceRecognizeProjected(second.get(), &rc);
    } else {
        // The wanted kind is written into the record before the revolved call; the projected call
        // is made without it.
        second->kind = BS_SURF_REVOLUTION;
        BSSurfaceRecognizeRevolved(second.get(), &rc);
    }
    if (!st.Library(rc))
        return false;
    // A successful return code is not enough: the result must have the wanted kind and carry a
    // curve, since the callers build their record from that curve.
    if (second->kind != directKind || second->curve == nullptr)
        return st.Fail(ZK_INVALID_ARG);
    used = second.get();
    (void)surface;
    return true;
}

}  // namespace

void ZKZDLbsp_surfaceToGBspSurface(const ZDLbsp_surface* surface, GBspSurface* srf, long* status)
{
    Status st(status);
    if (srf == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // All owned pointers are nulled before the surface is even checked, so after a failure at any
    // later point each one is either null or a block made here. Arrays the record held earlier
    // must have been released by the caller.
    srf->pPoles = nullptr;
    srf->pWeights = nullptr;
    srf->pUKnots = nullptr;
    srf->pVKnots = nullptr;
    srf->pSurface = nullptr;
    srf->boundaries.pBoundaries = nullptr;
    srf->boundaries.numBoundaries = 0;
    srf->boundaries2d = GBoundaries2d{};
    srf->uvRange = UV_RANGE_NONE;
    if (!Readable(surface)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const ZDLbsp_surface& s = *surface;
    srf->uNumPoles = static_cast<std::uint32_t>(s.uNumPoles);
    srf->vNumPoles = static_cast<std::uint32_t>(s.vNumPoles);
    srf->uNumKnots = static_cast<std::uint32_t>(s.uNumKnots);
    srf->vNumKnots = static_cast<std::uint32_t>(s.vNumKnots);
    srf->uOrder = static_cast<unsigned char>(s.uOrder & 0xff);
    srf->vOrder = static_cast<unsigned char>(s.vOrder & 0xff);
    // Brought to exactly 0 or 1, because ZKGBspSurfaceToZDLbsp_surface takes only 1 as rational.
    srf->rational = s.rational != 0 ? 1 : 0;
    srf->properties = 0;
    if (!SurfaceDirectionForm(st, s, 0, srf->uForm) || !SurfaceDirectionForm(st, s, 1, srf->vForm))
        return;
    std::int16_t uLow = 0, uHigh = 0, vLow = 0, vHigh = 0;
    long rc = BSSUCC;
    BSSurfaceDegenerateEdges(&s, &uLow, &uHigh, &vLow, &vHigh, &rc);
    if (!st.Library(rc))
        return;
    srf->uParamEdge = DegenerateEdgeCode(uLow, uHigh);
    srf->vParamEdge = DegenerateEdgeCode(vLow, vHigh);
    srf->length = -1.0;
    srf->posOrient = static_cast<unsigned char>(s.posOrient != 0 ? 1 : 0);
    // Both factors are widened before they are multiplied, so the product is formed in 64 bits.
    const std::uint64_t count = static_cast<std::uint64_t>(s.uNumPoles) * static_cast<std::uint64_t>(s.vNumPoles);
    srf->pPoles = AllocArray<tagGPosition>(count);
    if (srf->pPoles == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        // The library keeps rational poles multiplied by their weight, while the record wants
        // plain positions. A stored pole (6, 4, 2) with weight 2 becomes (3, 2, 1). A zero weight
        // would divide by zero, so that pole is taken over undivided. The conversion in the other
        // direction multiplies again.
        const double w = (s.rational != 0 && s.weights[i] != 0.0) ? s.weights[i] : 1.0;
        srf->pPoles[i] = Pos(s.poles[3 * i] / w, s.poles[3 * i + 1] / w, s.poles[3 * i + 2] / w);
    }
    if (s.rational != 0) {
        srf->pWeights = AllocArray<double>(count);
        if (srf->pWeights == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
        std::copy(s.weights, s.weights + count, srf->pWeights);
    }
    srf->pUKnots = AllocArray<double>(static_cast<std::uint64_t>(s.uNumKnots));
    if (srf->pUKnots == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    std::copy(s.uKnots, s.uKnots + s.uNumKnots, srf->pUKnots);
    srf->pVKnots = AllocArray<double>(static_cast<std::uint64_t>(s.vNumKnots));
    if (srf->pVKnots == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    std::copy(s.vKnots, s.vKnots + s.vNumKnots, srf->pVKnots);
}

void ZKZDLbsp_surfaceToGCone(const ZDLbsp_surface* surface, int exactOnly, GCone* cone, long* status)
{
    Status st(status);
    if (cone == nullptr || !Readable(surface)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ClearBounds(cone->boundaries, cone->uvRange);
    cone->cappedWPlanes = 0;
    Descriptor d(st, surface);
    if (!d.ok() || !d.Recognize(99))
        return;
    const std::int16_t kind = d->kind;
    // One record serves both shapes, a cylinder being a cone whose sine is 0. The near kinds are
    // let in here and sorted out by exactOnly below.
    const bool cylinder = kind == BS_SURF_CYLINDER || kind == BS_SURF_NEAR_CYLINDER;
    const bool conical = kind == BS_SURF_CONE || kind == BS_SURF_NEAR_CONE;
    if (!cylinder && !conical) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // An approximate match has a status of its own, so a caller who asked for exact results can
    // tell "close, but not exact" from "not this shape at all", which gives ZK_INVALID_ARG.
    if ((kind == BS_SURF_NEAR_CYLINDER || kind == BS_SURF_NEAR_CONE) && exactOnly != 0) {
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    tagGUnitVector axis{}, ref{};
    // Both directions are checked before the ellipse is built, so a degenerate one leaves the
    // record's ellipse untouched.
    if (!UnitOf(st, V(d->axis), axis) || !UnitOf(st, V(d->refDir), ref))
        return;
    // The library's sameSense says the u x v cross product points away from the axis; the
    // surface's normal runs along that product when posOrient is set.  The record faces
    // outward (a positive cosine) exactly when the two agree.
    const bool same = d->sameSense != 0;
    const bool X = same == (surface->posOrient != 0);
    GEllipse e{};
    e.minorMajorRatio = 1.0;
    e.normal = same ? axis : Unit(Neg(Vec(axis)));
    // Turning the base normal against the axis also turns the sense of rotation about it; reverseU
    // records that.
    cone->reverseU = same ? 0 : 1;
    if (cylinder) {
        e.center = P(d->origin);
        e.majorAxis = Scale(d->value1, Vec(ref));
        cone->sineAngle = 0.0;
        cone->cosineAngle = X ? 1.0 : -1.0;
    } else {
        // With two sections reported, the second becomes the base. Centre and radius must switch
        // together, or the ellipse would take the radius of one section at the place of the other.
        const bool atTop = d->count >= 2;
        e.center = P(atTop ? d->origin2 : d->origin);
        e.majorAxis = Scale(atTop ? d->value2 : d->value1, Vec(ref));
        // The sign of the cosine follows the orientation; the sign of the tangent s/c says
        // whether the cone narrows along the base normal, which here runs along the axis from
        // origin toward origin2 (sameSense) or against it.
        const double c = std::cos(d->angle), s = std::sin(d->angle);
        const bool narrowsAlongAxis = d->value2 < d->value1;
        // Comparing with same translates "narrows along the axis" into "narrows along the normal",
        // because the normal was turned round when same is false.
        const bool narrowsAlongNormal = narrowsAlongAxis == same;
        cone->cosineAngle = X ? c : -c;
        const double t = narrowsAlongNormal ? -s : s;  // s / |c| with its sign
        // Both values change sign together with X, so their quotient keeps the sign of t. For
        // value1 = 5, value2 = 2, sameSense and posOrient set and an angle of 30 degrees, the cone
        // narrows along its normal: the cosine is 0.866 and the sine -0.5. With posOrient clear
        // they become -0.866 and 0.5.
        cone->sineAngle = X ? t : -t;
    }
    cone->ellipse = e;
}

void ZKZDLbsp_surfaceToGSphere(const ZDLbsp_surface* surface, int exactOnly, GSphere* sphere, long* status)
{
    Status st(status);
    if (sphere == nullptr || !Readable(surface)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ClearBounds(sphere->boundaries, sphere->uvRange);
    sphere->cappedWPlanes = 0;
    const ZDLbsp_surface& s = *surface;
    // The sample for the facing test is taken mid-domain, away from the ends where a sphere's
    // patch may collapse to a pole.
    const double uMid = 0.5 * (ULow(s) + UHigh(s)), vMid = 0.5 * (VLow(s) + VHigh(s));
    double position[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
    long rc = BSSUCC;
    BSSurfaceNormal(&s, uMid, vMid, 0, nullptr, position, normal, &rc);
    if (!st.Library(rc))
        return;
    Descriptor d(st, surface);
    if (!d.ok())
        return;
    // The range has to be in the record before Recognize reads it; it is the true domain, not the
    // ends of the knot arrays.
    d->hasRange = 1;
    d->uStart = ULow(s);
    d->uEnd = UHigh(s);
    d->vStart = VLow(s);
    d->vEnd = VHigh(s);
    if (!d.Recognize(99))
        return;
    if (d->kind != BS_SURF_SPHERE && d->kind != BS_SURF_NEAR_SPHERE) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (d->kind == BS_SURF_NEAR_SPHERE && exactOnly != 0) {
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    tagGUnitVector origin{}, pole{};
    // A near sphere takes its origin direction from refDir2, an exact one from refDir.
    if (!UnitOf(st, V(d->kind == BS_SURF_SPHERE ? d->refDir : d->refDir2), origin) || !UnitOf(st, V(d->axis), pole))
        return;
    double derivs[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    BSSurfaceEval(&s, uMid, VLow(s), 1, derivs, &rc);
    if (!st.Library(rc))
        return;
    // The evaluation fills point, u derivative and v derivative as three triples, so the u
    // derivative starts at index 3. The pole is turned to the side toward which u increases at the
    // low end of v. Where that derivative vanishes there is no direction to compare, and the
    // library's axis stands.
    const tagGVector su = V(derivs + 3);
    if (Length(su) >= kEpsilon && Dot(Vec(Unit(su)), Vec(pole)) < 0)
        pole = Unit(Neg(Vec(pole)));
    const tagGPosition center = P(d->origin);
    const tagGVector out = Diff(P(position), center);
    // The sign of w tells whether the sampled normal points away from the centre; only the sign is
    // used.
    const double w = Length(out) < kEpsilon ? 0.0 : Dot(Vec(Unit(out)), V(normal));
    // A positive radius is an outward normal: the u x v cross product points outward (w > 0)
    // and the surface's normal runs along it (posOrient), or both the other way.  w is 0 only
    // for a degenerate sample; then the library's own orientation of the sphere decides.
    const bool outward = w != 0.0 ? (w > 0) : (d->sameSense != 0);
    // For value1 = 5, an outward cross product and posOrient clear, the two disagree and the
    // radius becomes -5; if both are reversed they agree again and it stays 5.
    sphere->radius = (outward == (s.posOrient != 0)) ? d->value1 : -d->value1;
    sphere->center = center;
    sphere->originDir = origin;
    sphere->poleDir = pole;
    sphere->reverseV = 0;
}

void ZKZDLbsp_surfaceToGTorus(const ZDLbsp_surface* surface, int exactOnly, GTorus* torus, long* status)
{
    Status st(status);
    if (torus == nullptr || !Readable(surface)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ClearBounds(torus->boundaries, torus->uvRange);
    torus->cappedWPlanes = 0;
    Descriptor d(st, surface);
    if (!d.ok() || !d.Recognize(99))
        return;
    if (d->kind != BS_SURF_TORUS && d->kind != BS_SURF_NEAR_TORUS) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (d->kind == BS_SURF_NEAR_TORUS && exactOnly != 0) {
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    tagGUnitVector origin{}, aux{}, axis{};
    if (!UnitOf(st, V(d->refDir), origin) || !UnitOf(st, V(d->auxDir), aux) || !UnitOf(st, V(d->axis), axis))
        return;
    // The cross product is left unnormalised since only its direction matters, but refDir and
    // auxDir must not be parallel, or the normal's side could not be decided.
    const tagGVector n = Cross(Vec(origin), Vec(aux));
    if (Length(n) < kEpsilon) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    torus->center = P(d->origin);
    torus->originDir = origin;
    // The axis is given the sign that sets it against refDir x auxDir; a dot product of exactly 0
    // takes the negated axis.
    torus->normal = Dot(n, Vec(axis)) < 0 ? axis : Unit(Neg(Vec(axis)));
    torus->majorRadius = d->value2;
    // Only a disagreement between the two flags makes the minor radius negative: with value1 = 2,
    // sameSense set and posOrient clear it becomes -2, and with both clear it stays 2. The major
    // radius keeps the library's sign.
    const bool flip = (d->sameSense != 0) != (surface->posOrient != 0);
    torus->minorRadius = flip ? -d->value1 : d->value1;
    torus->reverseV = d->sameSense == 0 ? 1 : 0;
}

void ZKZDLbsp_surfaceToGProjection(const ZDLbsp_surface* surface, GProjection* proj, long* status)
{
    Status st(status);
    if (proj == nullptr || !Readable(surface)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    proj->pCurve = nullptr;
    proj->cappedWPlanes = 0;
    Descriptor first(st, surface);
    if (!first.ok())
        return;
    // Both descriptors live until the function returns, because d may point into either and the
    // curve is read down to the last line.
    Descriptor second(st, surface);
    BSSurfaceDescriptor* d = nullptr;
    if (!RecognizeSwept(st, surface, BS_SURF_EXTRUSION, true, first, second, d))
        return;
    if (d->curve == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGUnitVector axis{};
    if (!UnitOf(st, V(d->axis), axis))
        return;
    // The axis is normalised first, so value1 alone sets the length: an axis (0, 0, 2) with value1
    // = 10 gives (0, 0, 10).
    proj->projVec = Scale(d->value1, Vec(axis));
    proj->isRevNormal = surface->posOrient == 0 ? 1 : 0;
    // Given a definite value before the library call, so a failure there does not leave the flag
    // unset.
    proj->isOrtho = 0;
    const ZDLbsp_curve* c = d->curve;
    // Orthogonal: the curve's poles span a plane whose normal runs along the sweep.  The scope
    // is asked of the poles themselves, since the descriptor's curve need not carry a planar flag.
    long scope = 0, rc = BSSUCC;
    double normal[3] = {0, 0, 0};
    BSScopeOfPoints(c->numPoles, c->poles, c->rational != 0 ? c->weights : nullptr, &scope, normal, &rc);
    if (!st.Library(rc))
        return;
    // A scope of 3 means the poles span a plane. A straight curve spans none and has no single
    // normal, so it is never reported as orthogonal.
    proj->isOrtho = (scope == 3 && V(normal).IsColinear(Vec(axis))) ? 1 : 0;
    TypedFromCurve(st, c, proj->pCurve);
}

void ZKZDLbsp_surfaceToGRevolution(const ZDLbsp_surface* surface, GRevolution* rev, long* status)
{
    Status st(status);
    if (rev == nullptr || !Readable(surface)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    rev->pCurve = nullptr;
    rev->cappedWPlanes = 0;
    Descriptor first(st, surface);
    if (!first.ok())
        return;
    Descriptor second(st, surface);
    BSSurfaceDescriptor* d = nullptr;
    if (!RecognizeSwept(st, surface, BS_SURF_REVOLUTION, false, first, second, d))
        return;
    if (d->curve == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGUnitVector axis{};
    if (!UnitOf(st, V(d->axis), axis))
        return;
    rev->center = P(d->origin);
    rev->axis = axis;
    rev->sweepAngle = d->value1;
    rev->isRevNormal = surface->posOrient == 0 ? 1 : 0;
    // Coplanar: the profile lies in one plane with the axis.
    const ZDLbsp_curve* c = d->curve;
    // Two points of the axis, the centre and the centre plus the unit axis, join the profile's
    // poles, so one plane fit answers for both. A profile of 4 poles gives 6 points, or 18
    // doubles; up to 64 points are asked for within the scratch buffers' stated size.
    const long n = c->numPoles + 2;
    Scratch<double, 3 * 64> points(static_cast<std::size_t>(3 * n));
    Scratch<double, 64> weights(static_cast<std::size_t>(n));
    if (points.data() == nullptr || weights.data() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    std::copy(c->poles, c->poles + 3 * c->numPoles, points.data());
    const tagGPosition tip = Add(rev->center, Vec(axis));
    std::copy(Raw(rev->center), Raw(rev->center) + 3, points.data() + 3 * c->numPoles);
    std::copy(Raw(tip), Raw(tip) + 3, points.data() + 3 * (c->numPoles + 1));
    // The two axis points are plain positions, so they get weight 1 beside the weighted poles. For
    // a profile that is not rational the fit receives no weights at all.
    for (long i = 0; i < n; ++i)
        weights.data()[i] = (c->rational != 0 && i < c->numPoles) ? c->weights[i] : 1.0;
    long kind = 0, rc = BSSUCC;
    double point[3], dir[3], deviation = 0;
    BSLeastSquaresPointLinePlane(n, points.data(), c->rational != 0 ? weights.data() : nullptr, 3, &kind, point, dir,
                                 &deviation, &rc);
    if (!st.Library(rc))
        return;
    // Kind 3 is a plane, the same value ZKZDLbsp_surfaceToGPlane insists on.
    rev->isCoplanar = kind == 3 ? 1 : 0;
    TypedFromCurve(st, c, rev->pCurve);
}

void ZKZDLbsp_surfaceToGRuled(const ZDLbsp_surface* surface, GRuled* ruled, long* status)
{
    Status st(status);
    if (ruled == nullptr || !Readable(surface)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ruled->pBaseCurve = nullptr;
    ruled->pTopCurve = nullptr;
    ruled->pSurface = nullptr;
    ruled->properties = 0;
    ruled->cappedWPlanes = 0;
    ruled->isRevNormal = surface->posOrient == 0 ? 1 : 0;
    const ZDLbsp_surface& s = *surface;
    // Order 2 is linear in v, so only then are the two edge curves joined by straight lines. A
    // surface ruled along u instead is refused, not transposed.
    if (s.vOrder != 2) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The rulings' ends: the iso curves along u at the two ends of v, read as surface
    // parameters so that any v domain gives its edges.
    auto edge = [&](double v, GTypedCurve*& into) {
        LibraryCurve c(st);
        long rc = BSSUCC;
        // An iso curve at fixed v has the order and pole count of the u direction.
        BSAllocCurve(s.uOrder, s.uNumPoles, s.rational, 0, c.address(), &rc);
        if (!st.Library(rc))
            return false;
        BSSurfaceIsoCurve(&rc, &s, 2, v, 0, c.get());
        if (!st.Library(rc))
            return false;
        return TypedFromCurve(st, c.get(), into);
    };
    // The top edge is tried only after the base succeeded. If the top fails, the base curve stays
    // attached to the record for the caller to release.
    if (edge(VLow(s), ruled->pBaseCurve))
        edge(VHigh(s), ruled->pTopCurve);
}

void ZKZDLbsp_surfaceToGPlane(const ZDLbsp_surface* surface, int withBoundaries, GPlane* plane, long* status)
{
    Status st(status);
    if (plane == nullptr || !Readable(surface)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ClearBounds(plane->boundaries, plane->uvRange);
    const ZDLbsp_surface& s = *surface;
    const long count = static_cast<long>(s.uNumPoles) * s.vNumPoles;
    long kind = 0, rc = BSSUCC;
    double fitPoint[3], fitNormal[3], deviation = 0;
    BSLeastSquaresPointLinePlane(count, s.poles, s.rational != 0 ? s.weights : nullptr, 3, &kind, fitPoint, fitNormal,
                                 &deviation, &rc);
    if (!st.Library(rc))
        return;
    // Poles that fit only a line or a point leave the plane undetermined, and that ends here too.
    if (kind != 3) {
        st.Fail(ZK_LIBRARY_ERROR);
        return;
    }
    tagGUnitVector n{};
    if (!UnitOf(st, V(fitNormal), n))
        return;
    double corner[3] = {0, 0, 0}, root[3] = {0, 0, 0};
    BSSurfaceEval(&s, ULow(s), VLow(s), 0, corner, &rc);
    if (!st.Library(rc))
        return;
    BSSurfaceNormalFromDerivatives(&rc, corner, fitNormal, fitPoint, root);
    if (!st.Library(rc))
        return;
    double derivs[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Facing and u direction are taken from the middle of the domain, since at a corner a
    // collapsed edge can make a derivative vanish.
    BSSurfaceEval(&s, 0.5 * (ULow(s) + UHigh(s)), 0.5 * (VLow(s) + VHigh(s)), 1, derivs, &rc);
    if (!st.Library(rc))
        return;
    tagGUnitVector su{}, sv{}, m{};
    if (!UnitOf(st, V(derivs + 3), su) || !UnitOf(st, V(derivs + 6), sv) || !UnitOf(st, Cross(Vec(su), Vec(sv)), m))
        return;
    const double d = Dot(Vec(n), Vec(m));
    // The fitted normal has an arbitrary sign. It is kept when it points along the surface's own
    // facing: with posOrient clear and d = -1 it already does, and with posOrient clear and d = 1
    // it is negated below.
    const bool along = (s.posOrient != 0 && d > 0) || (s.posOrient == 0 && d < 0);
    tagGUnitVector t{}, w{};
    // Crossing twice removes from su whatever part lies along n, leaving a unit u direction in the
    // plane. With n = (0, 0, 1) and su = (1, 0, 0), t is (0, 1, 0) and w is (1, 0, 0). As n enters
    // twice, its sign does not affect w.
    if (!UnitOf(st, Cross(Vec(n), Vec(su)), t) || !UnitOf(st, Cross(Vec(t), Vec(n)), w))
        return;
    plane->rootPoint = P(root);
    plane->normal = along ? n : Unit(Neg(Vec(n)));
    plane->uDirection = w;
    plane->reverseV = 0;
    // Only the value 1 asks for boundaries; any other nonzero value gives the bare plane.
    if (withBoundaries != 1)
        return;

    // The four parameter edges in loop order; those that collapse to a point are dropped.
    struct Edge {
        std::int16_t direction;
        double parameter;
        bool reversed;
    };
    // Direction 2 runs along u at a fixed v, direction 1 along v at a fixed u. The corners are
    // visited as (0,0), (1,0), (1,1), (0,1) and back; the last two edges run against their
    // parameter and must be reversed for each end to meet the next start.
    const Edge edges[4] = {{2, 0.0, false}, {1, 1.0, false}, {2, 1.0, true}, {1, 0.0, true}};
    // All four curves are held until the end, because the number kept must be known before the
    // members are allocated. Each owner releases its curve on every return.
    LibraryCurve curves[4] = {LibraryCurve(st), LibraryCurve(st), LibraryCurve(st), LibraryCurve(st)};
    long kinds[4] = {0, 0, 0, 0};
    std::uint32_t kept = 0;
    for (int i = 0; i < 4; ++i) {
        const bool alongU = edges[i].direction == 2;
        BSAllocCurve(alongU ? s.uOrder : s.vOrder, alongU ? s.uNumPoles : s.vNumPoles, s.rational, s.numBoundaries,
                     curves[i].address(), &rc);
        if (!st.Library(rc))
            return;
        ZDLbsp_curve* c = curves[i].get();
        BSSurfaceIsoCurve(&rc, &s, edges[i].direction, edges[i].parameter, 1, c);
        if (!st.Library(rc))
            return;
        if (edges[i].reversed) {
            // Reversed in place: poles and weights mirrored, knots reflected onto the domain.
            const long np = c->numPoles, nk = c->numKnots;
            // The swap stops at the middle, so an odd pole count leaves the centre pole in place.
            // Weights move with their poles, or the edge would change shape.
            for (long a = 0, b = np - 1; a < b; ++a, --b) {
                for (int k = 0; k < 3; ++k)
                    std::swap(c->poles[3 * a + k], c->poles[3 * b + k]);
                if (c->rational != 0)
                    std::swap(c->weights[a], c->weights[b]);
            }
            const double lo = c->knots[0], hi = c->knots[nk - 1];
            std::reverse(c->knots, c->knots + nk);
            // Reversing alone would leave the knots falling; reflecting makes them rise again over
            // the same range. Knots 0, 0, 0.3, 1, 1 become 0, 0, 0.7, 1, 1.
            for (long k = 0; k < nk; ++k)
                c->knots[k] = lo + hi - c->knots[k];
        }
        double point[3], dir[3];
        BSLeastSquaresPointLinePlane(c->numPoles, c->poles, c->rational != 0 ? c->weights : nullptr, 2, &kinds[i],
                                     point, dir, nullptr, &rc);
        if (!st.Library(rc))
            return;
        // Kind 1 is a point. A patch with one collapsed side therefore keeps 3 edges, and the loop
        // still closes because the dropped edge starts and ends at the same place.
        if (kinds[i] != 1)
            ++kept;
    }
    if (kept == 0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    plane->boundaries.pBoundaries = AllocArray<GComplexString>(1);
    if (plane->boundaries.pBoundaries == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    // Set as soon as the block exists, so that after a later failure the record still owns up to
    // it.
    plane->boundaries.numBoundaries = 1;
    GComplexString& loop = plane->boundaries.pBoundaries[0];
    loop.form = 0;
    loop.scope = 0;
    loop.pCurves = AllocArray<GTypedCurve>(kept);
    if (loop.pCurves == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (kinds[i] == 1)
            continue;
        // numCurves is both the next free slot and the count. It is expected to start at 0 from
        // AllocArray, as nothing here sets it, and rises only after a conversion succeeds, so it
        // never counts an unfinished member.
        GTypedCurve& member = loop.pCurves[loop.numCurves];
        // An edge whose poles fit a line is written as type 3, every other one as a B-spline.
        const unsigned char type = kinds[i] == 2 ? 3 : 27;
        if (!Run(st, [&](long* s2) { ZKZDLbsp_curveToGTypedCurve(curves[i].get(), type, &member, s2); }))
            return;
        ++loop.numCurves;
    }
}
