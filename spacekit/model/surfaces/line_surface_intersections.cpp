// Where a line meets a surface, one function per surface record and a dispatcher over typed
// surfaces, and the line in which two planes meet.  Planes, spheres, tori, cylinders and cones
// are met analytically; swept and B-spline surfaces (and a torus the analytic answer declines)
// become the library's surface record and are met as B-spline surfaces.  Every candidate is
// then held against the line's own segment, so a bounded line keeps only the points on it.
#include "line_surface_codes.h"
#include "model_support.h"

#include <cmath>
#include <cstring>

using namespace spacekit;

namespace {

// Writes the candidate to the next free slot and takes the slot when the point lies on the
// line's segment.  False (the status set) when the on-line test itself fails.
bool Keep(const tagGPosition& candidate, const GLine& line, tagGPosition* out, int& count, Status& st)
{
    int on = 0;
    if (!Run(st, [&](long* s) { ZKIsGPositionOnGLine(&candidate, &line, &on, s); }))
        return false;
    // The slot is written before the verdict is used, and a rejected point is overwritten by the
    // next candidate. The array must therefore have room for every candidate, not just for those
    // expected to be kept.
    out[count] = candidate;
    if (on != 0)
        ++count;
    return true;
}

// Runs the keeping loop over n library points of three doubles each.
void KeepAll(const double* raw, long n, const GLine& line, tagGPosition* out, int& count, Status& st)
{
    // A failed on-line test stops the loop, with count still holding the points kept before it.
    for (long i = 0; i < n; ++i) {
        const tagGPosition p = Pos(raw[3 * i], raw[3 * i + 1], raw[3 * i + 2]);
        if (!Keep(p, line, out, count, st))
            return;
    }
}

// The second point of the line as the two-point library calls take it.
tagGPosition SecondPoint(const GLine& line)
{
    // The step is one direction vector from the root; it only fixes the carrier line, and the
    // segment limits are applied later by Keep.
    return Add(line.rootPoint, Vec(line.direction));
}

// Owns what the B-spline route made: the interchange surface, the descriptor and the curve the
// library may hang on it, the library's own result arrays.  Releases all of it on every path; a
// failed release is a library failure when nothing failed before.
class SurfaceRoute {
public:
    // The Status is held by reference and the destructor may still write to it, so it must be
    // declared before the route and outlive it.
    explicit SurfaceRoute(Status& st) : st_(st) {}
    // A copy would release the same surface, descriptor and arrays twice.
    SurfaceRoute(const SurfaceRoute&) = delete;
    SurfaceRoute& operator=(const SurfaceRoute&) = delete;
    ~SurfaceRoute()
    {
        BSFreeMemory(libPoints_);
        BSFreeMemory(libParams_);
        long rc = BSSUCC;
        if (surface_ != nullptr) {
            BSFreeSurface(&rc, surface_);
            if (rc != BSSUCC)
                st_.Fail(ZK_LIBRARY_ERROR);
        }
        // The descriptor's surface pointer is the one released just above, so only its curve and
        // its own block remain to be freed here.
        if (descriptor_ != nullptr) {
            if (descriptor_->curve != nullptr) {
                // Reset so that an earlier release code is not mistaken for this one.
                rc = BSSUCC;
                BSfreecv(&rc, descriptor_->curve);
                if (rc != BSSUCC)
                    st_.Fail(ZK_LIBRARY_ERROR);
            }
            ZKFree(descriptor_);
        }
    }

    // The converter writes its result through this address, which makes the route the owner even
    // if the converter then reports a failure.
    ZDLbsp_surface** address() { return &surface_; }

    // Intersects the line with the surface held; the accepted points go to a new array.
    void Run(int16_t kind, const GLine& line, int* count, tagGPosition** points)
    {
        // The caller must have checked that a surface is held, since it is dereferenced below.
        // Call this once per route: a second call would overwrite descriptor_ and lose the first
        // block.
        descriptor_ = static_cast<BSSurfaceDescriptor*>(AllocZeroed(1, sizeof(BSSurfaceDescriptor)));
        if (descriptor_ == nullptr) {
            st_.Fail(ZK_NO_MEMORY);
            return;
        }
        const ZDLbsp_surface& s = *surface_;
        descriptor_->status = 0;
        descriptor_->kind = kind;
        descriptor_->hasRange = 1;
        // A B-spline is defined from knot order - 1 to knot numPoles. With order 4, 5 poles and
        // knots 0 0 0 0 0.5 1 1 1 1, these are knots 3 and 5, giving the range 0 to 1.
        descriptor_->uStart = s.uKnots[s.uOrder - 1];
        descriptor_->uEnd = s.uKnots[s.uNumPoles];
        descriptor_->vStart = s.vKnots[s.vOrder - 1];
        descriptor_->vEnd = s.vKnots[s.vNumPoles];
        descriptor_->surface = surface_;
        descriptor_->curve = nullptr;

        double buffer[3 * kRoom];
        double params[2 * kRoom];
        int16_t allocated = 0;
        long n = 0, rc = BSSUCC;
        BSLineSurfaceIntersect(descriptor_, Raw(line.rootPoint), Raw(line.direction), 1, kRoom, buffer, params,
                               &allocated, &n, &libPoints_, &libParams_, &rc);
        // A miss leaves here with the count at 0 and no array, which is a valid answer and not a
        // failure of its own.
        if (!st_.Take(LineSurfaceStatus(rc)) || rc == BSNOINTERSECT || n <= 0)
            return;
        // Sized by the raw number of hits, because Keep writes each candidate before it decides on
        // it.
        tagGPosition* kept = AllocArray<tagGPosition>(static_cast<std::uint64_t>(n));
        if (kept == nullptr) {
            st_.Fail(ZK_NO_MEMORY);
            return;
        }
        // When the library has set allocated, the points are in its own array and not in the local
        // buffer. That array stays with the route, so the kept points are copied out of it.
        KeepAll(allocated != 0 ? libPoints_ : buffer, n, line, kept, *count, st_);
        // An empty result is given back as a null pointer, not as an array without points.
        if (!st_.ok() || *count == 0) {
            *count = st_.ok() ? 0 : *count;
            ZKFree(kept);
            return;
        }
        *points = kept;
    }

private:
    // Sizes both local buffers and is also the capacity told to the library, so the three have to
    // change together.
    static constexpr long kRoom = 100;
    Status& st_;
    ZDLbsp_surface* surface_ = nullptr;
    BSSurfaceDescriptor* descriptor_ = nullptr;
    double* libPoints_ = nullptr;
    double* libParams_ = nullptr;
};

// Entry of the allocating functions: outputs cleared, arguments checked.
bool BeginArray(const GLine* line, const void* surface, int* count, tagGPosition** points, Status& st)
{
    // Outputs are cleared before the arguments are judged, so a refused call still leaves a zero
    // count and a null array wherever the caller supplied them.
    if (count != nullptr)
        *count = 0;
    if (points != nullptr)
        *points = nullptr;
    if (line == nullptr || surface == nullptr || count == nullptr || points == nullptr)
        return st.Fail(ZK_INVALID_ARG);
    return true;
}

// The B-spline route for a record the converter turns into an interchange surface.
template <typename Record, typename Convert>
void ThroughSurface(const GLine* line, const Record* record, int16_t kind, Convert convert, int* count,
                    tagGPosition** points, long* status)
{
    Status st(status);
    if (!BeginArray(line, record, count, points, st))
        return;
    // Declared after st, so it is destroyed first and can still report a failed release.
    SurfaceRoute route(st);
    if (!Run(st, [&](long* s) { convert(record, route.address(), s); }))
        return;
    // A converter can report success and yet hand back nothing; route.Run would dereference that
    // null surface.
    if (*route.address() == nullptr) {
        st.Fail(ZK_LIBRARY_ERROR);
        return;
    }
    route.Run(kind, *line, count, points);
    if (!st.ok() && *points != nullptr) {
        ZKFree(*points);
        *points = nullptr;
    }
}

constexpr int16_t kKindProjection = 97;
constexpr int16_t kKindBspSurface = 98;
// Used for ruled surfaces, revolutions, and a torus that the analytic call declines.
constexpr int16_t kKindGeneral = 99;

// A limit of magnitude kHuge or more stands for no limit. A line open at one end only counts as
// bounded.
bool IsUnbounded(double start, double end)
{
    return start <= -kHuge && end >= kHuge;
}

}  // namespace

// The plane is met as an unbounded one; its boundaries are not consulted.
void ZKXGLineGPlane(const GLine* line, const GPlane* plane, int* found, tagGPosition* point, long* status)
{
    Status st(status);
    if (found != nullptr)
        *found = 0;
    if (line == nullptr || plane == nullptr || found == nullptr || point == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGPosition p2 = SecondPoint(*line);
    tagGPosition hit{};
    long rc = BSSUCC;
    BSLinePlaneIntersect(&rc, Raw(plane->normal), Raw(plane->rootPoint), Raw(line->rootPoint), Raw(p2), Raw(hit));
    // A return code other than BSSUCC that does not map to a failure ends here with *found at 0
    // and *point unwritten.
    if (!st.Take(LinePlaneStatus(rc)) || rc != BSSUCC)
        return;
    *point = hit;
    // The point has already been stored, so when the hit lies outside the segment the caller
    // receives it with *found at 0.
    int on = 0;
    if (!Run(st, [&](long* s) { ZKIsGPositionOnGLine(&hit, line, &on, s); }))
        return;
    *found = on != 0 ? 1 : 0;
}

// The caller supplies room for two points, even if only one can lie on the segment, because
// rejected candidates are written there as well.
void ZKXGLineGSphere(const GLine* line, const GSphere* sphere, int* count, tagGPosition* points, long* status)
{
    Status st(status);
    if (count != nullptr)
        *count = 0;
    if (line == nullptr || sphere == nullptr || count == nullptr || points == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGPosition p2 = SecondPoint(*line);
    double buffer[6];
    int16_t n = 0;
    long rc = BSSUCC;
    BSLineSphereIntersect(Raw(line->rootPoint), Raw(p2), Raw(sphere->center), std::fabs(sphere->radius), &n, buffer,
                          &rc);
    if (!st.Library(rc))
        return;
    // With a radius 2 sphere at the origin and a line from (-5, 0, 0) along +x limited to 0 to 5,
    // the hits lie at distances 3 and 7. Only (-2, 0, 0) is kept, and it ends in points[0]
    // whichever order the hits come in.
    KeepAll(buffer, n < 2 ? n : 2, *line, points, *count, st);
}

// The caller supplies room for two points. The cone is met without regard to its parameter range
// or boundaries.
void ZKXGLineGCone(const GLine* line, const GCone* cone, int* count, tagGPosition* points, long* status)
{
    Status st(status);
    if (count != nullptr)
        *count = 0;
    if (line == nullptr || cone == nullptr || count == nullptr || points == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double tol = GetDistanceTolerance();
    const double ratio = cone->ellipse.minorMajorRatio;
    const bool elliptic = ratio != 1.0;

    // An elliptic cone is met in its own frame with y shrunk by the ratio, where it is circular.
    // The line is stretched with it; its segment limits grow with its direction's length so that
    // they still name the same end points.
    GEllipse base = cone->ellipse;
    GLine work = *line;
    tagGTransf frame{};
    if (elliptic) {
        // Written as a negated comparison so that a NaN ratio is refused too. The ratio is a
        // divisor below.
        if (!(std::fabs(ratio) >= kEpsilon) || Length(base.majorAxis) < kEpsilon) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        const tagGUnitVector x = Unit(base.majorAxis);
        // The normal crossed with the major axis gives the direction of the minor axis, so in the
        // local frame the ratio acts on y alone.
        const tagGUnitVector y = Unit(Cross(Vec(base.normal), base.majorAxis));
        frame = CoordinateTransf(base.center, x, y);
        const tagGTransf toLocal = frame.Inverse();
        base.center = base.center * toLocal;
        base.normal = base.normal * toLocal;
        base.majorAxis = base.majorAxis * toLocal;
        work.rootPoint = line->rootPoint * toLocal;
        const tagGVector d = Vec(line->direction) * toLocal;
        // With major radius 2 and ratio 0.5 the base passes through local (0, 1), which this moves
        // to (0, 2), on the circle of radius 2.
        work.rootPoint.y /= ratio;
        const tagGVector stretched = Vec(d.x, d.y / ratio, d.z);
        const double k = Length(stretched);
        if (k < kEpsilon) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        work.direction = Unit(stretched);
        // For a direction along y and a ratio of 0.5, k is 2 and a limit of 3 becomes 6. Limits
        // that stand for an open end are left alone.
        if (work.start > -kHuge)
            work.start *= k;
        if (work.end < kHuge)
            work.end *= k;
    }

    const double radius = Length(base.majorAxis);
    if (radius < kEpsilon) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGVector x = Scale(1.0 / radius, base.majorAxis);
    const tagGVector normal = Vec(base.normal);
    // Only the cylinder call uses this turned axis; the cone below is placed from the plain
    // normal.
    const tagGVector axis = cone->reverseU == 1 ? Neg(normal) : normal;
    const tagGPosition c = base.center;
    double buffer[6];
    int16_t n = 0;
    long rc = BSSUCC;

    if (cone->sineAngle == 0.0) {
        const tagGPosition axisPoint = Add(c, 10.0, axis);
        int16_t kind = 0;
        BSLineCylinderIntersect(Raw(c), Raw(axis), radius, Raw(x), 0.0, Raw(axisPoint), 0.0, kTwoPi,
                                Raw(work.rootPoint), Raw(work.direction), &kind, &n, buffer, &rc);
        if (!st.Library(rc))
            return;
        // This kind of result is reported as ZK_NO_INTERSECTION and its points are not kept.
        if (n >= 1 && kind == 3) {
            st.Fail(ZK_NO_INTERSECTION);
            return;
        }
    } else {
        if (cone->cosineAngle == 0.0) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        const double t = cone->sineAngle / cone->cosineAngle;
        const double h = std::fabs(radius / t);
        // The apex lies where the record's own point function puts it, along the base normal
        // whatever reverseU says: reverseU turns the parameter, not the surface.
        const double side = cone->sineAngle * cone->cosineAngle >= 0.0 ? -1.0 : 1.0;
        const tagGPosition apex = Add(c, side * h, normal);
        // The library takes a second cross-section besides the base, chosen halfway to the apex.
        const tagGPosition mid = Add(c, side * 0.5 * h, normal);
        // When even half the height is below the distance tolerance, the second section cannot be
        // told from the apex; its radius then stays 0 and the option passed to the library is 0.
        const bool degenerate = GDistance(mid, apex) < tol;
        double midRadius = 0.0;
        if (!degenerate) {
            long drc = BSSUCC;
            const double dist = BSPointDistance(&drc, Raw(mid), Raw(apex));
            if (!st.Library(drc))
                return;
            // The radius falls in proportion to the distance from the apex. With radius 2 and
            // slope 1 the apex is 2 away, the section 1 away, and its radius is 1.
            midRadius = std::fabs(t) * dist;
        }
        // The sign of the sine is dropped because side has already used it to place the apex.
        const double halfAngle = std::fabs(std::asin(cone->sineAngle));
        const int16_t option = degenerate ? 0 : 1;
        BSLineConeIntersect(Raw(c), Raw(mid), Raw(apex), Raw(x), Raw(x), 0.0, radius, midRadius, halfAngle, kTwoPi,
                            option, 0.0, 0.0, Raw(work.rootPoint), Raw(work.direction), &n, buffer, &rc);
        // Tested before the general library check so that a miss gets its own status code. The
        // caller sees it as a failure status, not as an empty success.
        if (rc == BSNOSOLUTION) {
            st.Fail(ZK_NO_INTERSECTION);
            return;
        }
        if (!st.Library(rc))
            return;
    }
    // The raw hits are in the stretched frame, so they must be held against work and not against
    // the caller's line. They are mapped back only afterwards.
    KeepAll(buffer, n < 2 ? n : 2, work, points, *count, st);
    if (elliptic) {
        for (int i = 0; i < *count; ++i) {
            // Undoes the steps in reverse order: first the stretch in local y, then the move back
            // to the model frame.
            points[i].y *= ratio;
            points[i] = points[i] * frame;
        }
    }
}

void ZKXGLineGTorus(const GLine* line, const GTorus* torus, int* count, tagGPosition** points, long* status)
{
    Status st(status);
    if (!BeginArray(line, torus, count, points, st))
        return;
    const tagGPosition p2 = SecondPoint(*line);
    const tagGVector normal = Vec(torus->normal);
    const tagGVector axis = torus->reverseV == 1 ? Neg(normal) : normal;
    const double major = std::fabs(torus->majorRadius);
    const double minor = std::fabs(torus->minorRadius);
    const tagGVector origin = Vec(torus->originDir);
    // The centre of the tube circle in the direction of originDir.
    const tagGPosition seam = Add(torus->center, major, origin);
    // That tube circle lies in the plane of originDir and the torus normal, so their cross product
    // is its normal. The unflipped normal is used here, whatever reverseV says.
    const tagGVector tubeNormal = Cross(origin, normal);
    double buffer[3 * 100];
    int16_t n = 0;
    long rc = BSSUCC;
    BSLineTorusIntersect(Raw(line->rootPoint), Raw(p2), Raw(torus->center), Raw(axis), major, Raw(origin), Raw(seam),
                         Raw(tubeNormal), minor, Raw(origin), 0.0, Raw(origin), kTwoPi, kTwoPi, &n, buffer, &rc);
    // The analytic call has declined this torus, so it is converted and met as a B-spline surface.
    // The route lives only in this block and releases its surface on the way out.
    if (rc == BSNOTHANDLED) {
        SurfaceRoute route(st);
        if (!Run(st, [&](long* s) { ZKGTorusToZDLbsp_surface(torus, route.address(), s); }))
            return;
        if (*route.address() == nullptr) {
            st.Fail(ZK_LIBRARY_ERROR);
            return;
        }
        route.Run(kKindGeneral, *line, count, points);
        if (!st.ok() && *points != nullptr) {
            ZKFree(*points);
            *points = nullptr;
        }
        return;
    }
    if (!st.Library(rc) || n <= 0)
        return;
    // The buffer holds 100 points, so a larger count is cut to that.
    const long found = n < 100 ? n : 100;
    tagGPosition* kept = AllocArray<tagGPosition>(static_cast<std::uint64_t>(found));
    if (kept == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    KeepAll(buffer, found, *line, kept, *count, st);
    // *points was cleared on entry and stays null when nothing is kept.
    if (!st.ok() || *count == 0) {
        ZKFree(kept);
        return;
    }
    *points = kept;
}

// Like the other allocating functions, this passes a new array to the caller when points are
// found; it is released with ZKFree, as the dispatcher below does.
void ZKXGLineGProjection(const GLine* line, const GProjection* proj, int* count, tagGPosition** points, long* status)
{
    ThroughSurface(line, proj, kKindProjection, ZKGProjectionToZDLbsp_surface, count, points, status);
}

void ZKXGLineGRuled(const GLine* line, const GRuled* ruled, int* count, tagGPosition** points, long* status)
{
    ThroughSurface(line, ruled, kKindGeneral, ZKGRuledToZDLbsp_surface, count, points, status);
}

void ZKXGLineGRevolution(const GLine* line, const GRevolution* rev, int* count, tagGPosition** points, long* status)
{
    ThroughSurface(line, rev, kKindGeneral, ZKGRevolutionToZDLbsp_surface, count, points, status);
}

void ZKXGLineGBspSurface(const GLine* line, const GBspSurface* srf, int* count, tagGPosition** points, long* status)
{
    ThroughSurface(line, srf, kKindBspSurface, ZKGBspSurfaceToZDLbsp_surface, count, points, status);
}

// Runs the function for the record type with its own status and output variables, then copies the
// result into one new array. Callers thus receive the same kind of allocation whether the points
// came from the stack or from an allocating function.
void ZKXGLineTypedSurface(const GLine* line, const GTypedSurface* surface, int* count, tagGPosition** points,
                          long* status)
{
    Status st(status);
    if (count != nullptr)
        *count = 0;
    if (points != nullptr)
        *points = nullptr;
    if (line == nullptr || surface == nullptr || surface->pRecord == nullptr || count == nullptr || points == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Enough for the plane's one point and the two that a cone or a sphere may write.
    tagGPosition local[4];
    tagGPosition* theirs = nullptr;
    int n = 0;
    long nested = ZK_OK;
    const void* record = surface->pRecord;
    switch (surface->type) {
    case GEOM_PLANE: {
        int found = 0;
        ZKXGLineGPlane(line, static_cast<const GPlane*>(record), &found, &local[0], &nested);
        // The plane function can store a point that is off the segment, so found decides and not
        // the point itself.
        n = nested == ZK_OK && found != 0 ? 1 : 0;
        break;
    }
    case GEOM_CONE:
        ZKXGLineGCone(line, static_cast<const GCone*>(record), &n, local, &nested);
        break;
    case GEOM_SPHERE:
        ZKXGLineGSphere(line, static_cast<const GSphere*>(record), &n, local, &nested);
        break;
    case GEOM_TORUS:
        ZKXGLineGTorus(line, static_cast<const GTorus*>(record), &n, &theirs, &nested);
        break;
    case GEOM_PROJECTION:
        ZKXGLineGProjection(line, static_cast<const GProjection*>(record), &n, &theirs, &nested);
        break;
    case GEOM_REVOLUTION:
        ZKXGLineGRevolution(line, static_cast<const GRevolution*>(record), &n, &theirs, &nested);
        break;
    case GEOM_RULED:
        ZKXGLineGRuled(line, static_cast<const GRuled*>(record), &n, &theirs, &nested);
        break;
    case GEOM_BSPSURFACE:
        ZKXGLineGBspSurface(line, static_cast<const GBspSurface*>(record), &n, &theirs, &nested);
        break;
    default:
        // Nothing has been allocated yet, so returning past the ZKFree at the end loses nothing.
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    // After a nested failure n may count points kept before it; they are ignored and the caller's
    // outputs stay cleared.
    if (st.Take(nested) && n > 0) {
        tagGPosition* copy = AllocArray<tagGPosition>(static_cast<std::uint64_t>(n));
        if (copy == nullptr) {
            st.Fail(ZK_NO_MEMORY);
        } else {
            std::memcpy(copy, theirs != nullptr ? theirs : local, static_cast<std::size_t>(n) * sizeof(tagGPosition));
            *points = copy;
            *count = n;
        }
    }
    // Reached after success, failure or an empty result alike, so an array from a nested function
    // is released each time.
    ZKFree(theirs);
}

void ZKXGPlaneGPlane(const GPlane* plane1, const GPlane* plane2, GLine* line, long* status)
{
    Status st(status);
    if (plane1 == nullptr || plane2 == nullptr || line == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGVector n1 = Vec(plane1->normal), n2 = Vec(plane2->normal);
    // Tested first because the cross product of parallel normals vanishes, and it is both the
    // divisor and the direction below. Coincident planes end here too.
    if (plane1->normal.IsColinear(n2)) {
        st.Fail(ZK_PARALLEL);
        return;
    }
    const tagGVector d = Cross(n1, n2);
    // Each plane is written as n . x = c, with c taken from its root point.
    const double c1 = Dot(n1, Vec(plane1->rootPoint.x, plane1->rootPoint.y, plane1->rootPoint.z));
    const double c2 = Dot(n2, Vec(plane2->rootPoint.x, plane2->rootPoint.y, plane2->rootPoint.z));
    // The coordinate along which the line runs most steeply is fixed at 1 and the plane
    // equations solved for the other two; that component of d is their determinant.
    tagGPosition root{};
    const double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    // The largest component is at least |d| / sqrt(3), which keeps the divisor away from zero. For
    // the planes z = 0 and y = 3, d is (-1, 0, 0), a1 is 0 and a2 is 3, and the root comes out as
    // (1, 3, 0).
    if (ax >= ay && ax >= az) {
        const double a1 = c1 - n1.x, a2 = c2 - n2.x;
        root = Pos(1.0, (n2.z * a1 - n1.z * a2) / d.x, (n1.y * a2 - n2.y * a1) / d.x);
    } else if (az > ay) {
        const double a1 = c1 - n1.z, a2 = c2 - n2.z;
        root = Pos((a1 * n2.y - n1.y * a2) / d.z, (n1.x * a2 - n2.x * a1) / d.z, 1.0);
    } else {
        const double a1 = c1 - n1.y, a2 = c2 - n2.y;
        // Solving for x and z with y held gives the determinant n1.x n2.z - n1.z n2.x, which is
        // the negative of d.y.
        const double det = -d.y;
        root = Pos((a1 * n2.z - n1.z * a2) / det, 1.0, (n1.x * a2 - n2.x * a1) / det);
    }
    GLine out{};
    out.rootPoint = root;
    // With a unit direction, start and end are distances from the root point.
    out.direction = Unit(d);
    out.start = -kHuge;
    out.end = kHuge;
    // Each bounded plane narrows the line to the stretch its first boundary spans along it; the
    // planes meet only where both stretches overlap.
    const GPlane* planes[2] = {plane1, plane2};
    for (const GPlane* p : planes) {
        // An untrimmed plane sets no limit and leaves the stretch as it is.
        if (p->boundaries.numBoundaries == 0 || p->boundaries.pBoundaries == nullptr)
            continue;
        unsigned char kind = 0;
        double lo = 0.0, hi = 0.0;
        if (!Run(st, [&](long* s) {
                ZKComplexStringExtrema(&p->boundaries.pBoundaries[0], Raw(out.rootPoint), Raw(out.direction), &kind,
                                       &lo, &hi, s);
            }))
            return;
        // Keeps the overlap of the stretches: -1 to 4 and 2 to 9 leave 2 to 4.
        if (lo > out.start)
            out.start = lo;
        if (hi < out.end)
            out.end = hi;
    }
    *line = out;
    // Stretches of -1 to 4 and 5 to 9 leave start 5 and end 4, so the planes do not meet within
    // their boundaries; a gap within the distance tolerance still counts as touching. The line is
    // already written at this point, so after this failure it holds the crossed limits.
    if (!IsUnbounded(out.start, out.end) && out.start > out.end + GetDistanceTolerance())
        st.Fail(ZK_NO_INTERSECTION);
}
