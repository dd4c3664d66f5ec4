// Pick tests of typed surfaces by a ray or a perspective pick cone.  A surface is hit through its
// face (the pick's axis meets the surface inside its extent) or through its edges (boundary
// loops, the edges of its parameter rectangle, the curves a swept surface is bounded by), which
// the typed-curve locates test with the pick's own width.
#include "model_support.h"
#include "surface_support.h"

#include <cmath>

using namespace spacekit;

namespace {

// The curve locate of one pick: the ray's or the cone's.
struct Pick {
    const tagGBoreLine& line;
    const tagGBoreCone* cone;  // null for a ray

    bool Locate(const GTypedCurve& curve, int& located, Status& st) const
    {
        int hit = 0;
        const bool ok = Run(st, [&](long* s) {
            if (cone != nullptr)
                ZKTypedCurveBoreConeLocate(cone, &curve, &hit, s);
            else
                ZKTypedCurveBoreLocate(&line, &curve, &hit, s);
        });
        if (ok && hit != 0)
            located = 1;
        return ok;
    }
};

// A loop seen as a curve.  It points at the surface's own record, which stays the surface's: the
// wrapper is never released.
GTypedCurve LoopCurve(const GComplexString& loop)
{
    return GTypedCurve{const_cast<GComplexString*>(&loop), GEOM_COMPLEXSTRING};
}

bool HasLoops(const GBoundaries& b)
{
    return b.numBoundaries > 0 && b.pBoundaries != nullptr;
}

// Locates the loops in order, stopping at the first that is hit or fails.
bool LocateLoops(const GBoundaries& b, const Pick& pick, int& located, Status& st)
{
    if (!HasLoops(b))
        return true;
    for (std::uint32_t i = 0; i < b.numBoundaries && located == 0; ++i) {
        if (!pick.Locate(LoopCurve(b.pBoundaries[i]), located, st))
            return false;
    }
    return true;
}

// Curves this test makes, released on every path; a failed release sets the status when none
// is set yet.
class TempCurve {
public:
    explicit TempCurve(Status& st) : st_(st) {}
    TempCurve(const TempCurve&) = delete;
    TempCurve& operator=(const TempCurve&) = delete;
    ~TempCurve()
    {
        if (curve_.pRecord == nullptr)
            return;
        long s = ZK_OK;
        ZKGTypedCurveFreeMem(&curve_, &s);
        st_.Take(s);
    }
    GTypedCurve* get() { return &curve_; }

private:
    Status& st_;
    GTypedCurve curve_{nullptr, 0};
};

// The iso curve of the surface at param, located.
bool LocateIso(const GTypedSurface& surface, double param, int direction, const Pick& pick, int& located, Status& st)
{
    TempCurve iso(st);
    if (!Run(st, [&](long* s) { ZKTypedSurfaceIsoCv(&surface, param, direction, iso.get(), s); }))
        return false;
    return pick.Locate(*iso.get(), located, st);
}

bool InRange(double x, double lo, double hi, double tol)
{
    return x >= lo - tol && x <= hi + tol;
}

// An angle within the sweep from lo to hi, taken round the turn.
bool InAngleRange(double a, double lo, double hi, double tol)
{
    if (hi - lo >= kTwoPi - tol)
        return true;
    double rel = std::fmod(a - lo, kTwoPi);
    if (rel < 0.0)
        rel += kTwoPi;
    return rel <= hi - lo + tol || rel >= kTwoPi - tol;
}

// The face of a plane: inside its rectangle when that is in force, inside its outer loop and
// outside every hole when it has loops.
bool PlaneFace(const GPlane& plane, const tagGPosition& p, const tagGBoreLine& line, int& located, Status& st)
{
    const double tol = GetDistanceTolerance();
    if (plane.uvRange == UV_RANGE_PARAMETERS || plane.uvRange == UV_RANGE_BOTH) {
        tagGVector vDir = Cross(Vec(plane.normal), Vec(plane.uDirection));
        if (plane.reverseV == 1)
            vDir = Neg(vDir);
        const tagGVector d = Diff(p, plane.rootPoint);
        const double u = Dot(d, Vec(plane.uDirection)), v = Dot(d, vDir);
        if (!InRange(u, plane.uMin, plane.uMax, tol) || !InRange(v, plane.vMin, plane.vMax, tol))
            return true;
    }
    if (plane.uvRange != UV_RANGE_PARAMETERS && HasLoops(plane.boundaries)) {
        // A pick of no width is tested as narrow as the distance tolerance.
        const double width = std::fmax(line.radius, tol);
        const tagGVector normal = Vec(plane.normal);
        for (std::uint32_t i = 0; i < plane.boundaries.numBoundaries; ++i) {
            const GTypedCurve loop = LoopCurve(plane.boundaries.pBoundaries[i]);
            int answer = 0;
            if (!Run(st, [&](long* s) { ZKPointInTypedCurve(&loop, plane.rootPoint, normal, p, width, &answer, s); }))
                return false;
            if (i == 0 ? answer == 0 : answer == 1)
                return true;
        }
    }
    located = 1;
    return true;
}

// A point of a sphere, torus or cone inside the surface's extent: its parameter rectangle when
// that is in force, the box of its loops when it is trimmed by them.
template <typename Record, typename Par>
bool InsideTrims(const Record& r, const tagGPosition& p, double radius, Par par, bool& inside, Status& st)
{
    const double tol = GetDistanceTolerance();
    inside = true;
    if (r.uvRange == UV_RANGE_PARAMETERS || r.uvRange == UV_RANGE_BOTH) {
        double u = 0.0, v = 0.0;
        if (!Run(st, [&](long* s) { par(&r, &p, &u, &v, s); }))
            return false;
        inside = InRange(u, r.uMin, r.uMax, tol) && InAngleRange(v, r.vMin, r.vMax, tol);
    }
    if (inside && r.uvRange != UV_RANGE_PARAMETERS && HasLoops(r.boundaries)) {
        tagGBox box{};
        if (!BoundariesRangeBox(r.boundaries, box, st))
            return false;
        const tagGVector grow = Vec(radius, radius, radius);
        box.low -= grow;
        box.high += grow;
        inside = (box >> p) != 0;
    }
    return true;
}

void Locate(const GTypedSurface* surface, const Pick& pick, int* located, long* status)
{
    Status st(status);
    if (located != nullptr)
        *located = 0;
    if (surface == nullptr || surface->pRecord == nullptr || located == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    int hit = 0;
    const void* record = surface->pRecord;
    switch (surface->type) {
    case GEOM_POLYMESH:
        if (pick.cone != nullptr) {
            st.Fail(ZK_NOT_AVAILABLE);
            return;
        }
        Run(st, [&](long* s) { ZKPolyMeshBoreLocate(&pick.line, static_cast<const GPolyMesh*>(record), &hit, s); });
        *located = hit != 0 ? 1 : 0;
        return;
    case GEOM_PLANE:
    case GEOM_CONE:
    case GEOM_BSPSURFACE:
    case GEOM_SPHERE:
    case GEOM_TORUS:
    case GEOM_PROJECTION:
    case GEOM_REVOLUTION:
    case GEOM_RULED:
        break;
    default:
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }

    const bool rectangle = [&] {
        unsigned char range = 0;
        if (surface->type == GEOM_PLANE)
            range = static_cast<const GPlane*>(record)->uvRange;
        else if (surface->type == GEOM_CONE)
            range = static_cast<const GCone*>(record)->uvRange;
        return range == UV_RANGE_PARAMETERS || range == UV_RANGE_BOTH;
    }();
    if (surface->type == GEOM_PLANE) {
        const GPlane& plane = *static_cast<const GPlane*>(record);
        if (!HasLoops(plane.boundaries) && !rectangle)
            return;  // an unbounded plane is never picked
        if (!LocateLoops(plane.boundaries, pick, hit, st) || hit != 0) {
            *located = hit;
            return;
        }
    }
    if (surface->type == GEOM_CONE && !HasLoops(static_cast<const GCone*>(record)->boundaries) && !rectangle)
        return;  // nor is a cone without end

    // The face: the pick's axis against the surface.
    GLine axis{};
    axis.rootPoint = pick.line.point;
    axis.direction = pick.line.direction;
    axis.start = std::fmin(pick.line.back, pick.line.front);
    axis.end = std::fmax(pick.line.back, pick.line.front);
    int count = 0;
    tagGPosition* points = nullptr;
    long face = ZK_OK;
    ZKXGLineTypedSurface(&axis, surface, &count, &points, &face);
    struct Points {
        tagGPosition* p;
        ~Points() { ZKFree(p); }
    } owned{points};
    if (face != ZK_OK && face != ZK_NO_INTERSECTION) {
        st.Fail(face);
        return;
    }
    if (face == ZK_OK && count > 0) {
        switch (surface->type) {
        case GEOM_PLANE:
            PlaneFace(*static_cast<const GPlane*>(record), points[0], pick.line, hit, st);
            *located = hit;
            return;  // a plane's edges were tested first
        case GEOM_CONE: {
            const GCone& cone = *static_cast<const GCone*>(record);
            for (int i = 0; i < count && hit == 0; ++i) {
                bool inside = false;
                if (HasLoops(cone.boundaries) && cone.uvRange != UV_RANGE_PARAMETERS) {
                    tagGBox box{};
                    if (!Run(st, [&](long* s) { ZKConeRangeBox(&cone, &box, s); }))
                        return;
                    inside = (box >> points[i]) != 0;
                } else {
                    inside = true;
                }
                if (inside && rectangle &&
                    !InsideTrims(cone, points[i], pick.line.radius, ZKConeParFromPosition, inside, st))
                    return;
                hit = inside ? 1 : 0;
            }
            break;
        }
        case GEOM_SPHERE:
            for (int i = 0; i < count && hit == 0; ++i) {
                bool inside = false;
                if (!InsideTrims(*static_cast<const GSphere*>(record), points[i], pick.line.radius,
                                 ZKSphereParFromPosition, inside, st))
                    return;
                hit = inside ? 1 : 0;
            }
            break;
        case GEOM_TORUS:
            for (int i = 0; i < count && hit == 0; ++i) {
                bool inside = false;
                if (!InsideTrims(*static_cast<const GTorus*>(record), points[i], pick.line.radius,
                                 ZKTorusParFromPosition, inside, st))
                    return;
                hit = inside ? 1 : 0;
            }
            break;
        default:
            hit = 1;  // swept and B-spline surfaces: the line met the surface
            break;
        }
    }
    if (hit != 0) {
        *located = 1;
        return;
    }

    // The edges.
    switch (surface->type) {
    case GEOM_CONE:
        LocateLoops(static_cast<const GCone*>(record)->boundaries, pick, hit, st);
        break;
    case GEOM_SPHERE:
        LocateLoops(static_cast<const GSphere*>(record)->boundaries, pick, hit, st);
        break;
    case GEOM_TORUS:
        LocateLoops(static_cast<const GTorus*>(record)->boundaries, pick, hit, st);
        break;
    case GEOM_BSPSURFACE: {
        const GBspSurface& b = *static_cast<const GBspSurface*>(record);
        if (b.pUKnots == nullptr || b.pVKnots == nullptr || b.uOrder < 1 || b.vOrder < 1) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        const double edges[4][2] = {{b.pUKnots[b.uOrder - 1], 0},
                                    {b.pUKnots[b.uNumPoles], 0},
                                    {b.pVKnots[b.vOrder - 1], 1},
                                    {b.pVKnots[b.vNumPoles], 1}};
        for (const auto& e : edges) {
            if (hit != 0 || !LocateIso(*surface, e[0], static_cast<int>(e[1]), pick, hit, st))
                break;
        }
        if (hit == 0 && st.ok())
            LocateLoops(b.boundaries, pick, hit, st);
        break;
    }
    case GEOM_PROJECTION: {
        const GProjection& pr = *static_cast<const GProjection*>(record);
        if (pr.pCurve == nullptr || pr.pCurve->pRecord == nullptr) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        if (!pick.Locate(*pr.pCurve, hit, st) || hit != 0)
            break;
        TempCurve moved(st);
        const tagGTransf T = TranslateTransf(pr.projVec);
        if (!Run(st, [&](long* s) { ZKTypedCurveTransform(pr.pCurve, &T, moved.get(), s); }))
            break;
        pick.Locate(*moved.get(), hit, st);
        break;
    }
    case GEOM_REVOLUTION: {
        const GRevolution& rv = *static_cast<const GRevolution*>(record);
        if (rv.pCurve == nullptr || rv.pCurve->pRecord == nullptr) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        // The circles of the profile's two ends.
        double lo = 0.0, hi = 0.0;
        if (!Run(st, [&](long* s) { ZKTypedCurveGetParameterRange(rv.pCurve, &lo, &hi, s); }))
            break;
        if (LocateIso(*surface, lo, 0, pick, hit, st) && hit == 0)
            LocateIso(*surface, hi, 0, pick, hit, st);
        break;
    }
    case GEOM_RULED: {
        const GRuled& ru = *static_cast<const GRuled*>(record);
        if (ru.pBaseCurve == nullptr || ru.pTopCurve == nullptr) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        if (pick.Locate(*ru.pBaseCurve, hit, st) && hit == 0)
            pick.Locate(*ru.pTopCurve, hit, st);
        break;
    }
    default:
        break;
    }
    *located = hit;
}

}  // namespace

void ZKTypedSurfaceBoreLocate(const GTypedSurface* surface, tagGBoreLine line, int* located, long* status)
{
    Locate(surface, Pick{line, nullptr}, located, status);
}

void ZKTypedSurfaceBoreConeLocate(const GTypedSurface* surface, const tagGBoreCone* cone, int* located, long* status)
{
    if (cone == nullptr) {
        Status st(status);
        if (located != nullptr)
            *located = 0;
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Locate(surface, Pick{cone->line, cone}, located, status);
}
