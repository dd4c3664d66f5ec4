// The constant-parameter curves of typed surfaces.  The analytic surfaces give analytic curves
// built from their own frames (a line, a full ellipse or an arc); a projection or a revolution
// gives its ruling or its profile moved into place; B-spline and ruled surfaces ask the library
// for the iso curve of their interchange surface.
#include "model_support.h"

#include <cmath>

using namespace spacekit;

namespace {

constexpr unsigned char kLineCode = GEOM_LINE;
constexpr unsigned char kEllipseCode = GEOM_ELLIPSE;
constexpr unsigned char kArcCode = GEOM_ARC;
constexpr unsigned char kBspCode = GEOM_BSPCURVE;

// The unit vector of v, or false (the status set to code) when it is too short to be one.
bool UnitOr(const tagGVector& v, long code, tagGUnitVector& out, Status& st)
{
    if (Length(v) < kEpsilon)
        return st.Fail(code);
    out = Unit(v);
    return true;
}

GLine Carrier(const tagGPosition& root, const tagGUnitVector& dir, double start = -kHuge, double end = kHuge)
{
    GLine l{};
    l.rootPoint = root;
    l.direction = dir;
    l.start = start;
    l.end = end;
    return l;
}

// The foot of p on the unbounded line through a point along a direction.
bool Foot(const tagGPosition& p, const tagGPosition& on, const tagGUnitVector& dir, tagGPosition& foot, Status& st)
{
    const GLine axis = Carrier(on, dir);
    double t = 0.0;
    return Run(st, [&](long* s) { ZKProjGPosGLine(&p, &axis, &foot, &t, s); });
}

// A circle (or the ellipse with the given ratio) about the foot of p on an axis, as an ellipse
// record in the block.
GEllipse CircleAbout(const tagGPosition& p, const tagGPosition& foot, const tagGUnitVector& normal, double ratio)
{
    GEllipse e{};
    e.center = foot;
    e.normal = normal;
    e.majorAxis = Diff(p, foot);
    e.minorMajorRatio = ratio;
    return e;
}

tagGUnitVector Flip(const tagGUnitVector& u, bool flip)
{
    return flip ? tagGUnitVector{-u.x, -u.y, -u.z} : u;
}

// ---- the analytic kinds: each writes the record into the block and returns its code, 0 after
// ---- a failure (the status set).

unsigned char PlaneIso(const GPlane& pl, double param, bool uFixed, void* block, Status& st)
{
    tagGUnitVector vDir{};
    if (!UnitOr(Cross(Vec(pl.normal), Vec(pl.uDirection)), ZK_INVALID_ARG, vDir, st))
        return 0;
    vDir = Flip(vDir, pl.reverseV == 1);
    GLine* line = static_cast<GLine*>(block);
    if (uFixed)
        *line = Carrier(Add(pl.rootPoint, param, Vec(pl.uDirection)), vDir);
    else
        *line = Carrier(Add(pl.rootPoint, param, Vec(vDir)), pl.uDirection);
    return kLineCode;
}

unsigned char SphereIso(const GSphere& sp, double param, bool uFixed, void* block, Status& st)
{
    tagGPosition p{};
    tagGUnitVector unused{};
    if (uFixed) {
        // A parallel: the circle of latitude param about the pole axis.
        if (!Run(st, [&](long* s) { ZKSpherePointOutwardNorm(&sp, param, 0.0, 0, &p, &unused, s); }))
            return 0;
        tagGPosition f{};
        if (!Foot(p, sp.center, sp.poleDir, f, st))
            return 0;
        *static_cast<GEllipse*>(block) = CircleAbout(p, f, Flip(sp.poleDir, sp.reverseV == 1), 1.0);
        return kEllipseCode;
    }
    // A meridian from pole to pole through the equator's point at angle param.
    if (!Run(st, [&](long* s) { ZKSpherePointOutwardNorm(&sp, 0.5 * kPi, param, 0, &p, &unused, s); }))
        return 0;
    tagGUnitVector e{}, n{};
    if (!UnitOr(Diff(p, sp.center), ZK_INVALID_ARG, e, st) ||
        !UnitOr(Cross(Vec(e), Vec(sp.poleDir)), ZK_INVALID_ARG, n, st))
        return 0;
    GArc* arc = static_cast<GArc*>(block);
    arc->center = sp.center;
    arc->normal = n;
    arc->majorAxis = Scale(-std::fabs(sp.radius), Vec(sp.poleDir));
    arc->minorMajorRatio = 1.0;
    arc->startAngle = 0.0;
    arc->endAngle = kPi;
    return kArcCode;
}

unsigned char TorusIso(const GTorus& to, double param, bool uFixed, void* block, Status& st)
{
    if (uFixed) {
        tagGPosition p{};
        tagGUnitVector unused{};
        if (!Run(st, [&](long* s) { ZKTorusPointOutwardNorm(&to, param, 0.0, 0, &p, &unused, s); }))
            return 0;
        tagGPosition f{};
        if (!Foot(p, to.center, to.normal, f, st))
            return 0;
        *static_cast<GEllipse*>(block) = CircleAbout(p, f, Flip(to.normal, to.reverseV == 1), 1.0);
        return kEllipseCode;
    }
    // The tube circle of the meridian at angle param about the axis.  Its direction from the
    // centre is taken from the frame itself, so that the inner sheet of a spindle, on which the
    // outer equator does not lie, has its circle too.
    tagGUnitVector w{};
    if (!UnitOr(Cross(Vec(to.normal), Vec(to.originDir)), ZK_SHORT_VECTOR, w, st))
        return 0;
    w = Flip(w, to.reverseV == 1);
    tagGUnitVector e{}, n{};
    if (!UnitOr(Sum(Scale(std::cos(param), Vec(to.originDir)), Scale(std::sin(param), Vec(w))), ZK_SHORT_VECTOR, e,
                st) ||
        !UnitOr(Cross(Vec(e), Vec(to.normal)), ZK_SHORT_VECTOR, n, st))
        return 0;
    const double R = std::fabs(to.majorRadius), r = std::fabs(to.minorRadius);
    GArc* arc = static_cast<GArc*>(block);
    arc->center = Add(to.center, R, Vec(e));
    arc->normal = n;
    arc->majorAxis = Scale(r, Vec(e));
    arc->minorMajorRatio = 1.0;
    if (r > R) {
        const double a = std::acos(R / r);
        arc->startAngle = to.majorRadius > 0.0 ? kPi + a : kPi - a;
        arc->endAngle = to.majorRadius > 0.0 ? kPi - a : kPi + a;
        return kArcCode;
    }
    return kEllipseCode;
}

unsigned char ConeIso(const GCone& co, double param, bool uFixed, void* block, Status& st)
{
    const GEllipse& base = co.ellipse;
    const bool reversed = co.reverseU == 1;
    const tagGUnitVector axis = Flip(base.normal, reversed);
    if (co.sineAngle == 0.0) {
        if (uFixed) {
            GEllipse e = base;
            e.center = Add(base.center, param, Vec(axis));
            *static_cast<GEllipse*>(block) = e;
            return kEllipseCode;
        }
        *static_cast<GLine*>(block) = Carrier(EllipsePoint(base, param), axis);
        return kLineCode;
    }
    if (uFixed) {
        tagGPosition p{};
        tagGUnitVector unused{};
        if (!Run(st, [&](long* s) { ZKConePointOutwardNorm(&co, param, 0.0, 0, &p, &unused, s); }))
            return 0;
        tagGPosition f{};
        if (!Foot(p, base.center, base.normal, f, st))
            return 0;
        if (GDistance(p, f) < GetDistanceTolerance())
            return st.Fail(ZK_NO_TANGENT), 0;
        *static_cast<GEllipse*>(block) = CircleAbout(p, f, base.normal, base.minorMajorRatio);
        return kEllipseCode;
    }
    // A ruling from the base point at angle param, bounded at the apex: the apex side of the line
    // ends there, the other runs on without end.
    if (co.cosineAngle == 0.0)
        return st.Fail(ZK_INVALID_ARG), 0;
    const tagGPosition p = EllipsePoint(base, param);
    const double r = Length(base.majorAxis);
    const double h = r * std::fabs(co.cosineAngle) / std::fabs(co.sineAngle);
    const bool narrowing = co.sineAngle * co.cosineAngle > 0.0;
    const tagGPosition apex = Add(base.center, narrowing ? -h : h, Vec(base.normal));
    tagGUnitVector dir{};
    if (!UnitOr(narrowing ? Diff(p, apex) : Diff(apex, p), ZK_SHORT_VECTOR, dir, st))
        return 0;
    dir = Flip(dir, reversed);
    const double reach = GDistance(p, apex);
    const bool apexBehind = narrowing != reversed;
    *static_cast<GLine*>(block) = apexBehind ? Carrier(p, dir, -reach, kHuge) : Carrier(p, dir, -kHuge, reach);
    return kLineCode;
}

// A curve transformed into the typed curve, which then owns a block of the transform's making.
bool MoveCurve(const GTypedCurve& from, const tagGTransf& T, GTypedCurve* curve, Status& st)
{
    ZKFree(curve->pRecord);
    curve->pRecord = nullptr;
    return Run(st, [&](long* s) { ZKTypedCurveTransform(&from, &T, curve, s); });
}

unsigned char ProjectionIso(const GProjection& pr, double param, bool uFixed, GTypedCurve* curve, Status& st)
{
    if (pr.pCurve == nullptr || pr.pCurve->pRecord == nullptr)
        return st.Fail(ZK_INVALID_ARG), 0;
    tagGUnitVector d{};
    if (!UnitOr(pr.projVec, ZK_INVALID_ARG, d, st))
        return 0;
    const double length = Length(pr.projVec);
    if (uFixed) {
        tagGPosition p{};
        tagGUnitVector unused{};
        if (!Run(st, [&](long* s) { ZKGTypedCurvePtTan(pr.pCurve, param, &p, &unused, s); }))
            return 0;
        *static_cast<GLine*>(curve->pRecord) = Carrier(p, d, 0.0, length);
        return kLineCode;
    }
    if (param < 0.0 || param > length)
        return st.Fail(ZK_INVALID_ARG), 0;
    if (!MoveCurve(*pr.pCurve, TranslateTransf(Scale(param, Vec(d))), curve, st))
        return 0;
    return curve->type;
}

unsigned char RevolutionIso(const GRevolution& rv, double param, bool uFixed, GTypedCurve* curve, Status& st)
{
    if (rv.pCurve == nullptr || rv.pCurve->pRecord == nullptr)
        return st.Fail(ZK_INVALID_ARG), 0;
    if (uFixed) {
        tagGPosition p{};
        tagGUnitVector unused{};
        if (!Run(st, [&](long* s) { ZKGTypedCurvePtTan(rv.pCurve, param, &p, &unused, s); }))
            return 0;
        tagGPosition f{};
        if (!Foot(p, rv.center, rv.axis, f, st))
            return 0;
        GArc* arc = static_cast<GArc*>(curve->pRecord);
        arc->center = f;
        arc->normal = rv.axis;
        arc->majorAxis = GDistance(p, f) < GetDistanceTolerance() ? Vec(0, 0, 0) : Diff(p, f);
        arc->minorMajorRatio = 1.0;
        if (rv.sweepAngle >= kTwoPi)
            return kEllipseCode;
        arc->startAngle = 0.0;
        arc->endAngle = rv.sweepAngle;
        return kArcCode;
    }
    if (param < 0.0 || param > rv.sweepAngle)
        return st.Fail(ZK_INVALID_ARG), 0;
    if (!MoveCurve(*rv.pCurve, RotateTransf(param, rv.axis, rv.center), curve, st))
        return 0;
    return curve->type;
}

// Owns a temporary interchange surface.
class LibrarySurface {
public:
    LibrarySurface() = default;
    LibrarySurface(const LibrarySurface&) = delete;
    LibrarySurface& operator=(const LibrarySurface&) = delete;
    ~LibrarySurface()
    {
        long rc = 0;
        if (surface_ != nullptr)
            BSFreeSurface(&rc, surface_);
    }
    ZDLbsp_surface** address() { return &surface_; }
    ZDLbsp_surface* get() const { return surface_; }

private:
    ZDLbsp_surface* surface_ = nullptr;
};

// The library's iso curve of the interchange surface into the block as a B-spline record.
unsigned char LibraryIso(const ZDLbsp_surface& s, double param, bool uFixed, void* block, Status& st)
{
    const int16_t code = uFixed ? 1 : 2;
    ZDLbsp_curve* raw = nullptr;
    long rc = 0;
    BSAllocCurve(uFixed ? s.vOrder : s.uOrder, uFixed ? s.vNumPoles : s.uNumPoles, s.rational, s.numBoundaries, &raw,
                 &rc);
    // The curve is released on every path; its release code is not looked at.
    struct Release {
        ZDLbsp_curve* c;
        ~Release()
        {
            long r = 0;
            if (c != nullptr)
                BSfreecv(&r, c);
        }
    } release{raw};
    if (rc != BSSUCC || raw == nullptr)
        return st.Fail(ZK_LIBRARY_ERROR), 0;
    BSSurfaceIsoCurve(&rc, &s, code, param, 0, raw);
    if (!st.Library(rc))
        return 0;
    if (!Run(st, [&](long* x) { ZKZDLbsp_curveToGBspCurve(raw, static_cast<GBspCurve*>(block), x); }))
        return 0;
    return kBspCode;
}

unsigned char BspSurfaceIso(const GBspSurface& b, double param, bool uFixed, void* block, Status& st)
{
    LibrarySurface s;
    if (!Run(st, [&](long* x) { ZKGBspSurfaceToZDLbsp_surface(&b, s.address(), x); }))
        return 0;
    if (s.get() == nullptr)
        return st.Fail(ZK_LIBRARY_ERROR), 0;
    return LibraryIso(*s.get(), param, uFixed, block, st);
}

unsigned char RuledIso(const GRuled& ru, double param, int direction, void* block, Status& st)
{
    if (ru.pBaseCurve == nullptr || ru.pBaseCurve->pRecord == nullptr)
        return st.Fail(ZK_INVALID_ARG), 0;
    const bool uFixed = direction == 0;
    // The base curve's own range, which the ruled surface runs over [0, 1].
    double lo = 0.0, hi = 0.0;
    if (!Run(st, [&](long* x) { ZKTypedCurveGetParameterRange(ru.pBaseCurve, &lo, &hi, x); }))
        return 0;
    const double tol = GetDistanceTolerance();
    double libParam = param;
    if (uFixed) {
        if (param < lo - tol || param > hi + tol)
            return st.Fail(ZK_INVALID_ARG), 0;
        // A base of no extent has one ruling: every u in its range is that one.
        const double span = hi - lo;
        libParam = span > kTiny * std::fmax(1.0, std::fmax(std::fabs(lo), std::fabs(hi))) ? (param - lo) / span : 0.0;
        libParam = std::fmin(1.0, std::fmax(0.0, libParam));
    } else if (param < -tol || param > 1.0 + tol) {
        return st.Fail(ZK_INVALID_ARG), 0;
    }
    LibrarySurface s;
    if (!Run(st, [&](long* x) { ZKGRuledToZDLbsp_surface(&ru, s.address(), x); }))
        return 0;
    if (s.get() == nullptr)
        return st.Fail(ZK_LIBRARY_ERROR), 0;
    const unsigned char code = LibraryIso(*s.get(), libParam, uFixed, block, st);
    if (code == 0)
        return 0;
    if (direction == 1 && ru.pBaseCurve->type == GEOM_COMPLEXSTRING && hi > lo) {
        GBspCurve* bsp = static_cast<GBspCurve*>(block);
        long rc = 0;
        BSMapKnotsToRange(static_cast<long>(bsp->numKnots), bsp->pKnots, lo, hi, &rc);
        if (!st.Library(rc))
            return 0;
    }
    return code;
}

}  // namespace

void ZKTypedSurfaceIsoCv(const GTypedSurface* surface, double param, int direction, GTypedCurve* curve, long* status)
{
    Status st(status);
    if (curve != nullptr)
        curve->pRecord = nullptr;
    if (surface == nullptr || surface->pRecord == nullptr || curve == nullptr || !std::isfinite(param)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    switch (surface->type) {
    case GEOM_PLANE:
    case GEOM_SPHERE:
    case GEOM_TORUS:
    case GEOM_CONE:
    case GEOM_PROJECTION:
    case GEOM_REVOLUTION:
    case GEOM_BSPSURFACE:
    case GEOM_RULED:
        break;
    default:
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    curve->pRecord = AllocZeroed(1, ZK_CURVE_BLOCK_SIZE);
    if (curve->pRecord == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    const bool uFixed = direction == 0;
    const void* record = surface->pRecord;
    void* block = curve->pRecord;
    unsigned char code = 0;
    switch (surface->type) {
    case GEOM_PLANE:
        code = PlaneIso(*static_cast<const GPlane*>(record), param, uFixed, block, st);
        break;
    case GEOM_SPHERE:
        code = SphereIso(*static_cast<const GSphere*>(record), param, uFixed, block, st);
        break;
    case GEOM_TORUS:
        code = TorusIso(*static_cast<const GTorus*>(record), param, uFixed, block, st);
        break;
    case GEOM_CONE:
        code = ConeIso(*static_cast<const GCone*>(record), param, uFixed, block, st);
        break;
    case GEOM_PROJECTION:
        code = ProjectionIso(*static_cast<const GProjection*>(record), param, uFixed, curve, st);
        break;
    case GEOM_REVOLUTION:
        code = RevolutionIso(*static_cast<const GRevolution*>(record), param, uFixed, curve, st);
        break;
    case GEOM_BSPSURFACE:
        curve->type = kBspCode;
        code = BspSurfaceIso(*static_cast<const GBspSurface*>(record), param, uFixed, block, st);
        break;
    case GEOM_RULED:
        curve->type = kBspCode;
        code = RuledIso(*static_cast<const GRuled*>(record), param, direction, block, st);
        break;
    default:
        break;
    }
    if (st.ok() && code != 0) {
        curve->type = code;
        return;
    }
    // A failed curve is given back empty: the block and whatever arrays it came to hold are
    // released (it is zero-filled, so only what was made is freed), and the pointer is null.
    if (curve->pRecord != nullptr) {
        if (surface->type == GEOM_BSPSURFACE || surface->type == GEOM_RULED) {
            curve->type = kBspCode;
            long ignored = 0;
            ZKGTypedCurveFreeMem(curve, &ignored);
        }
        ZKFree(curve->pRecord);
        curve->pRecord = nullptr;
    }
    if (st.ok())
        st.Fail(ZK_LIBRARY_ERROR);
}
