// The plain numeric reader of the spatial records: bare numbers in a fixed order, or, where the
// caller asks, the spline library's text of the interchange curve or surface.  The numbers are
// outside input: each must convert whole (one that does not, or the end of input, is status 1),
// counts are checked against what they size, nesting is bounded, and a failed read leaves
// nothing allocated in the record.
#include "text_io.h"

#include <initializer_list>

using namespace spacekit;
using In = text::TokenReader;

namespace {

// Radians in one degree, pi / 180: a text angle of 90 becomes about 1.5708.
constexpr double kDegree = 0.017453292519943295;

// This and the short wrappers below hand back the reader's own success flag, so record readers can
// chain them with &&. The chain runs left to right and stops at the first failure, which makes the
// order of the operands the order of the numbers in the text.
bool D(In& in, double* v)
{
    return in.Double(v);
}
template <typename T>
bool P(In& in, T* p)
{
    return in.XYZ(p);
}
bool U(In& in, tagGUnitVector* u)
{
    return in.Unit(u);
}
bool Byte(In& in, unsigned char* b)
{
    return in.Byte(b);
}
bool Flag(In& in, std::int32_t* v)
{
    return in.Int32(v);
}
template <typename R>
bool Range(In& in, R* r)
{
    // The limits are in the text only when uvRange is above 1; for 0 or 1 nothing is consumed and
    // the four fields keep their values. Callers must therefore have read uvRange before calling
    // this. The order is both minima, then both maxima, not u and then v.
    if (r->uvRange <= 1)
        return true;
    return D(in, &r->uMin) && D(in, &r->vMin) && D(in, &r->uMax) && D(in, &r->vMax);
}
// Accepts depths 0 to kMaxDepth - 1. Callers check before they allocate or descend with depth + 1,
// so nested text cannot exhaust the stack.
bool Deeper(In& in, int depth)
{
    return depth < text::kMaxDepth || in.Fail(ZK_TEXT_ERROR);
}

// The library's curve text, converted into the record by `convert`; the library record is
// released on every path (a failed release is 1 when nothing failed before).
template <typename R, typename Convert>
bool CurveFromLibrary(In& in, R* r, Convert convert)
{
    Status& st = in.status();
    // Owns the library curve, so the early returns below need no cleanup of their own.
    LibraryCurve lib(st);
    long rc = 0;
    // The library reads from the same FILE as the token reader, starting at its current position.
    // This works only while the token reader holds no text read ahead.
    BSReadCurve(in.file(), lib.address(), &rc);
    if (rc != BSSUCC || lib.get() == nullptr)
        return st.Fail(ZK_LIBRARY_ERROR);
    if (!Run(st, [&](long* s) { convert(lib.get(), r, s); }))
        return false;
    // Released by hand rather than left to the destructor, because the return value is computed
    // before destructors run and would miss a failed release.
    lib.Release();
    return st.ok();
}

// The same for a surface.
template <typename R, typename Convert>
bool SurfaceFromLibrary(In& in, R* r, Convert convert)
{
    Status& st = in.status();
    // Here the library surface is a bare pointer freed by hand, so results are gathered in `ok`
    // and nothing may return before the free below.
    ZDLbsp_surface* lib = nullptr;
    long rc = 0;
    BSReadSurface(in.file(), &lib, &rc);
    bool ok = rc == BSSUCC && lib != nullptr ? true : st.Fail(ZK_LIBRARY_ERROR);
    if (ok)
        ok = Run(st, [&](long* s) { convert(lib, r, s); });
    // Depends on the pointer and not on `ok`, so the surface is freed after a failed conversion
    // too.
    if (lib != nullptr) {
        rc = 0;
        BSFreeSurface(&rc, lib);
        if (rc != BSSUCC)
            ok = st.Fail(ZK_LIBRARY_ERROR);
    }
    return ok;
}

bool ReadLineBody(In& in, int from, GLine* l)
{
    // For the plain curve readers any non-zero value selects the library's text, whereas the
    // surface readers test for exactly 1.
    if (from != 0)
        return CurveFromLibrary(in, l, ZKZDLbsp_curveToGLine);
    return P(in, &l->rootPoint) && U(in, &l->direction) && D(in, &l->start) && D(in, &l->end);
}

// Shared by the line string reader and the typed curve reader; the text is a count, the points,
// then form and scope.
bool ReadPointsBody(In& in, GLineString* ls)
{
    std::uint32_t n = 0;
    if (!in.Count(&n))
        return false;
    if (!text::FillGrowing(in.status(), n, 0, ls->pPoints, [&](tagGPosition& p) { return P(in, &p); }))
        return false;
    // Set only after the whole list was read, so the count never promises points that were not
    // filled.
    ls->numPoints = n;
    return Byte(in, &ls->form) && Byte(in, &ls->scope);
}

bool ReadLineStringBody(In& in, int from, GLineString* ls)
{
    if (from != 0)
        return CurveFromLibrary(in, ls, ZKZDLbsp_curveToGLineString);
    return ReadPointsBody(in, ls);
}

// The four values that ellipses, arcs and cones have in common, in text order; changing the order
// here changes all three formats.
bool EllipseNumbers(In& in, tagGPosition* c, tagGUnitVector* n, tagGVector* a, double* ratio)
{
    return P(in, c) && U(in, n) && P(in, a) && D(in, ratio);
}

bool ReadEllipseBody(In& in, int from, GEllipse* e)
{
    if (from != 0)
        return CurveFromLibrary(in, e, ZKZDLbsp_curveToGEllipse);
    return EllipseNumbers(in, &e->center, &e->normal, &e->majorAxis, &e->minorMajorRatio);
}

// Angles in radians, or in degrees (scaled on reading) for the typed-curve reader.
bool ReadArcBody(In& in, int from, GArc* a, bool degrees)
{
    if (from != 0)
        return CurveFromLibrary(in, a, ZKZDLbsp_curveToGArc);
    if (!(EllipseNumbers(in, &a->center, &a->normal, &a->majorAxis, &a->minorMajorRatio) && D(in, &a->startAngle) &&
          D(in, &a->endAngle)))
        return false;
    // Only plain numbers get here, since the library path returned above and its angles are not
    // scaled. With `degrees` set, 0 and 180 become 0 and about 3.14159.
    if (degrees) {
        a->startAngle *= kDegree;
        a->endAngle *= kDegree;
    }
    return true;
}

// There is no plain form of a B-spline curve: its text is the library's, whatever interchange flag
// the caller was given.
bool ReadBspCurveBody(In& in, GBspCurve* b)
{
    // Emptied first, so a library read that fails leaves a null pointer in the record.
    b->pCurve = nullptr;
    return CurveFromLibrary(in, b, ZKZDLbsp_curveToGBspCurve);
}

// Declared ahead because the recursion is mutual: a complex string holds typed curves, and a typed
// curve may itself be a complex string.
bool ReadTypedCurveBody(In& in, int from, GTypedCurve* tc, int depth);

bool ReadComplexStringBody(In& in, GComplexString* cs, int depth)
{
    std::uint32_t n = 0;
    // The depth is checked even for an empty list, and before anything is allocated for the
    // members.
    if (!in.Count(&n) || !Deeper(in, depth))
        return false;
    // Every member starts with its own interchange flag, then its type code and numbers, so one
    // string can mix plain and library members. Members are one level deeper than the string that
    // holds them.
    if (!text::FillGrowing(in.status(), n, 0, cs->pCurves, &cs->numCurves, [&](GTypedCurve& m) {
            std::int32_t flag = 0;
            return Flag(in, &flag) && ReadTypedCurveBody(in, flag, &m, depth + 1);
        }))
        return false;
    cs->numCurves = n;
    return Byte(in, &cs->form) && Byte(in, &cs->scope);
}

// A list of complex strings, read at the caller's depth: the list adds no level itself, the
// members of each string do.
bool ReadBoundariesBody(In& in, GBoundaries* b, int depth)
{
    std::uint32_t n = 0;
    if (!in.Count(&n))
        return false;
    // An empty list is valid and leaves the pointer and count as they were, null and 0 in a
    // cleared record.
    if (n == 0)
        return true;
    if (!text::FillGrowing(in.status(), n, 0, b->pBoundaries, &b->numBoundaries,
                           [&](GComplexString& cs) { return ReadComplexStringBody(in, &cs, depth); }))
        return false;
    b->numBoundaries = n;
    return true;
}

// Reads the type code, then picks one of two routes: the library's text converted straight into
// the handle, or a zeroed block that the matching plain reader fills.
bool ReadTypedCurveBody(In& in, int from, GTypedCurve* tc, int depth)
{
    // Nulled before the first read, so a handle whose type code cannot be read still has no record
    // to release.
    tc->pRecord = nullptr;
    unsigned char type = 0;
    if (!Byte(in, &type))
        return false;
    // A complex string is read as a plain list even when the flag is non-zero; its members carry
    // flags of their own.
    if (from != 0 && type != GEOM_COMPLEXSTRING)
        return CurveFromLibrary(in, tc, [type](const ZDLbsp_curve* c, GTypedCurve* t, long* s) {
            ZKZDLbsp_curveToGTypedCurve(c, type, t, s);
        });
    const bool known = type == GEOM_LINE || type == GEOM_LINESTRING || type == GEOM_COMPLEXSTRING ||
                       type == GEOM_ELLIPSE || type == GEOM_ARC || type == GEOM_BSPCURVE;
    // A code that names no curve would leave a handle no function can use.
    if (!known)
        return in.Fail(ZK_INVALID_ARG);
    // One block size serves each curve type. The zeroing matters because a read that stops halfway
    // must leave null pointers, not garbage, for the release.
    tc->pRecord = AllocZeroed(1, ZK_CURVE_BLOCK_SIZE);
    if (tc->pRecord == nullptr)
        return in.Fail(ZK_NO_MEMORY);
    // Set before the body is read, so a failure inside the body leaves a handle that says what
    // kind of record it holds.
    tc->type = type;
    void* r = tc->pRecord;
    switch (type) {
    case GEOM_LINE: {
        // Stored as given: the typed form does not normalise the direction.
        auto* l = static_cast<GLine*>(r);
        return P(in, &l->rootPoint) && D(in, &l->direction.x) && D(in, &l->direction.y) && D(in, &l->direction.z) &&
               D(in, &l->start) && D(in, &l->end);
    }
    case GEOM_LINESTRING:
        return ReadPointsBody(in, static_cast<GLineString*>(r));
    case GEOM_COMPLEXSTRING:
        return ReadComplexStringBody(in, static_cast<GComplexString*>(r), depth);
    case GEOM_ELLIPSE:
        // The flag passed on is 0 because the library's form was already handled above.
        return ReadEllipseBody(in, 0, static_cast<GEllipse*>(r));
    case GEOM_ARC:
        // Angles inside a typed curve are in degrees, unlike those of ZKReadArc: 90 in the text is
        // stored as about 1.5708.
        return ReadArcBody(in, 0, static_cast<GArc*>(r), true);
    default:
        return ReadBspCurveBody(in, static_cast<GBspCurve*>(r));
    }
}

// The interchange form of a bounded surface: the library's text, then a flag: non-zero converts
// it without boundaries and reads them plain (when asked for), 0 lets the converter take them.
template <typename R, typename Convert>
bool BoundedFromLibrary(In& in, int withBoundaries, R* r, Convert convert, int depth)
{
    ZDLbsp_surface* lib = nullptr;
    Status& st = in.status();
    long rc = 0;
    BSReadSurface(in.file(), &lib, &rc);
    bool ok = rc == BSSUCC && lib != nullptr ? true : st.Fail(ZK_LIBRARY_ERROR);
    // With boundaries wanted, a flag of 1 passes 0 to the converter and reads a plain list
    // afterwards, while a flag of 0 passes the request on to the converter. With none wanted, no
    // plain list is read whatever the flag says.
    std::int32_t flag = 0;
    ok = ok && Flag(in, &flag);
    if (ok)
        ok = Run(st, [&](long* s) { convert(lib, flag != 0 ? 0 : withBoundaries, r, s); });
    if (ok && flag != 0 && withBoundaries != 0)
        ok = ReadBoundariesBody(in, &r->boundaries, depth);
    // Reached on every path, including a failed flag or boundary read, so the library surface does
    // not outlive the call.
    if (lib != nullptr) {
        rc = 0;
        BSFreeSurface(&rc, lib);
        if (rc != BSSUCC)
            ok = st.Fail(ZK_LIBRARY_ERROR);
    }
    return ok;
}

// When boundaries are not asked for, nothing is consumed. The text must then hold no list at this
// place, or its numbers would be taken for the fields that follow.
bool Boundaries(In& in, int withBoundaries, GBoundaries* b, int depth)
{
    return withBoundaries == 0 || ReadBoundariesBody(in, b, depth);
}

bool ReadConeBody(In& in, int from, int withBoundaries, GCone* c, int depth)
{
    // Only 1 selects the library's text; other values read the plain form. The lambda drops the
    // boundary argument and passes 0 to the cone's converter, so on this path boundaries come from
    // the plain list after a non-zero flag.
    if (from == 1)
        return BoundedFromLibrary(
            in, withBoundaries, c,
            [](const ZDLbsp_surface* s, int, GCone* r, long* st) { ZKZDLbsp_surfaceToGCone(s, 0, r, st); }, depth);
    // The boundaries sit in the middle of the record, after the angles and before the flags, and
    // uvRange must precede Range, which tests it.
    return EllipseNumbers(in, &c->ellipse.center, &c->ellipse.normal, &c->ellipse.majorAxis,
                          &c->ellipse.minorMajorRatio) &&
           D(in, &c->sineAngle) && D(in, &c->cosineAngle) && Boundaries(in, withBoundaries, &c->boundaries, depth) &&
           Byte(in, &c->reverseU) && Byte(in, &c->uvRange) && Range(in, c) && Byte(in, &c->cappedWPlanes);
}

bool ReadPlaneBody(In& in, int from, int withBoundaries, GPlane* p, int depth)
{
    // The plane's converter is passed directly, so unlike the cone's it does receive the boundary
    // request.
    if (from == 1)
        return BoundedFromLibrary(in, withBoundaries, p, ZKZDLbsp_surfaceToGPlane, depth);
    return P(in, &p->rootPoint) && U(in, &p->normal) && U(in, &p->uDirection) &&
           Boundaries(in, withBoundaries, &p->boundaries, depth) && Byte(in, &p->reverseV) && Byte(in, &p->uvRange) &&
           Range(in, p);
}

bool ReadSphereBody(In& in, int from, int withBoundaries, GSphere* s, int depth)
{
    if (from == 1)
        return BoundedFromLibrary(
            in, withBoundaries, s,
            [](const ZDLbsp_surface* l, int, GSphere* r, long* st) { ZKZDLbsp_surfaceToGSphere(l, 0, r, st); }, depth);
    // Same layout idea as the cone: geometry, optional boundaries, orientation flag, uvRange with
    // its limits, then the cap flag.
    return P(in, &s->center) && U(in, &s->originDir) && U(in, &s->poleDir) && D(in, &s->radius) &&
           Boundaries(in, withBoundaries, &s->boundaries, depth) && Byte(in, &s->reverseV) && Byte(in, &s->uvRange) &&
           Range(in, s) && Byte(in, &s->cappedWPlanes);
}

bool ReadTorusBody(In& in, int from, int withBoundaries, GTorus* t, int depth)
{
    if (from == 1)
        return BoundedFromLibrary(
            in, withBoundaries, t,
            [](const ZDLbsp_surface* l, int, GTorus* r, long* st) { ZKZDLbsp_surfaceToGTorus(l, 0, r, st); }, depth);
    // The major radius comes before the minor one; the tail after the radii matches the sphere's.
    return P(in, &t->center) && U(in, &t->normal) && U(in, &t->originDir) && D(in, &t->majorRadius) &&
           D(in, &t->minorRadius) && Boundaries(in, withBoundaries, &t->boundaries, depth) && Byte(in, &t->reverseV) &&
           Byte(in, &t->uvRange) && Range(in, t) && Byte(in, &t->cappedWPlanes);
}

// A typed curve that a surface requires, in a new handle, after its interchange flag.
bool CurveHandle(In& in, GTypedCurve** tc, int depth)
{
    std::int32_t flag = 0;
    if (!Flag(in, &flag) || !Deeper(in, depth))
        return false;
    // The new handle goes into the surface record before its curve is read, so that a failure
    // further down can still be cleaned up from the record.
    if ((*tc = AllocArray<GTypedCurve>(1)) == nullptr)
        return in.Fail(ZK_NO_MEMORY);
    return ReadTypedCurveBody(in, flag, *tc, depth + 1);
}

bool ReadProjectionBody(In& in, int from, GProjection* p, int depth)
{
    if (from == 1)
        return SurfaceFromLibrary(in, p, ZKZDLbsp_surfaceToGProjection);
    // The curve is mandatory here; its interchange flag follows the projection vector directly.
    return P(in, &p->projVec) && CurveHandle(in, &p->pCurve, depth) && Byte(in, &p->isRevNormal) &&
           Byte(in, &p->isOrtho) && Byte(in, &p->cappedWPlanes);
}

bool ReadRevolutionBody(In& in, int from, GRevolution* r, int depth)
{
    if (from == 1)
        return SurfaceFromLibrary(in, r, ZKZDLbsp_surfaceToGRevolution);
    // This flag stands before the angle and gives its unit: with 1, a sweep of 360 is stored as
    // about 6.28319; with 0 the number is kept as radians.
    std::int32_t degrees = 0;
    if (!(P(in, &r->center) && U(in, &r->axis) && Flag(in, &degrees) && D(in, &r->sweepAngle)))
        return false;
    if (degrees != 0)
        r->sweepAngle *= kDegree;
    return CurveHandle(in, &r->pCurve, depth) && Byte(in, &r->isRevNormal) && Byte(in, &r->isCoplanar) &&
           Byte(in, &r->cappedWPlanes);
}

// Declared ahead because a ruled surface may carry a B-spline surface, whose reader comes later.
bool ReadBspSurfaceBody(In& in, GBspSurface* s, int depth);

bool ReadRuledBody(In& in, int from, GRuled* r, int depth)
{
    if (from == 1)
        return SurfaceFromLibrary(in, r, ZKZDLbsp_surfaceToGRuled);
    if (!Deeper(in, depth))
        return false;
    // Both handles are created before any number is read. If the second allocation fails, the
    // first is already in the record for the release to find.
    if ((r->pBaseCurve = AllocArray<GTypedCurve>(1)) == nullptr ||
        (r->pTopCurve = AllocArray<GTypedCurve>(1)) == nullptr)
        return in.Fail(ZK_NO_MEMORY);
    // All three flags come before the first curve, unlike in CurveHandle, where a flag stands
    // right before its own curve.
    std::int32_t baseFlag = 0, topFlag = 0, hasSurface = 0;
    if (!(Flag(in, &baseFlag) && Flag(in, &topFlag) && Flag(in, &hasSurface) &&
          ReadTypedCurveBody(in, baseFlag, r->pBaseCurve, depth + 1) &&
          ReadTypedCurveBody(in, topFlag, r->pTopCurve, depth + 1)))
        return false;
    // The surface is optional; without it pSurface stays null.
    if (hasSurface != 0) {
        if ((r->pSurface = AllocArray<GBspSurface>(1)) == nullptr)
            return in.Fail(ZK_NO_MEMORY);
        if (!ReadBspSurfaceBody(in, r->pSurface, depth + 1))
            return false;
    }
    return Byte(in, &r->isRevNormal) && Byte(in, &r->properties) && Byte(in, &r->cappedWPlanes);
}

bool ReadBspSurfaceBody(In& in, GBspSurface* s, int depth)
{
    s->pSurface = nullptr;
    if (!SurfaceFromLibrary(in, s, ZKZDLbsp_surfaceToGBspSurface))
        return false;
    // The library's text is followed by two flags, one for boundaries in the parameter plane and
    // one for spatial boundaries. Both flags are read before either list, and the planar list
    // comes first.
    std::int32_t planar = 0, spatial = 0;
    if (!(Flag(in, &planar) && Flag(in, &spatial)))
        return false;
    // This exported reader takes the stream itself, not the token reader, so it too relies on the
    // stream standing right after the last number.
    if (planar != 0 && !Run(in.status(), [&](long* st) { ZKReadBoundary2d(in.file(), &s->boundaries2d, st); }))
        return false;
    if (spatial != 0 && !ReadBoundariesBody(in, &s->boundaries, depth))
        return false;
    return Byte(in, &s->uvRange) && Range(in, s);
}

bool ReadPolyMeshBody(In& in, GPolyMesh* m)
{
    Status& st = in.status();
    std::uint32_t n = 0;
    if (!in.Count(&n))
        return false;
    // Point numbers start at 1 because 0 means no point, so slot 0 is left unread: 3 points need 4
    // slots, filled from 1 to 3. The sum is done in 64 bits, so the largest 32-bit count does not
    // wrap to 0.
    const std::uint64_t total = std::uint64_t{n} + 1;
    if (n != 0 && !text::FillGrowing(st, total, 1, m->pPoints, [&](tagGPosition& p) { return P(in, &p); }))
        return false;
    m->numPoints = n;
    // Each optional array has its own flag, which is in the text even for a mesh without points;
    // only the values are skipped then.
    std::int32_t flag = 0;
    if (!Flag(in, &flag))
        return false;
    if (flag != 0 && n != 0 && !text::FillGrowing(st, total, 1, m->pNormals, [&](tagGVector& v) { return P(in, &v); }))
        return false;
    // All u values come before the v flag and the v values. Both arrays are numbered like the
    // points, so one index serves them all.
    for (double** values : {&m->pU, &m->pV}) {
        if (!Flag(in, &flag))
            return false;
        if (flag != 0 && n != 0 && !text::FillGrowing(st, total, 1, *values, [&](double& v) { return D(in, &v); }))
            return false;
    }
    // Each facet has four corners, so 2 facets are followed by 8 numbers; the product is formed in
    // 64 bits.
    std::uint32_t facets = 0;
    if (!in.Count(&facets))
        return false;
    if (facets == 0)
        return true;
    // Each corner names a point of the mesh or none (0).
    if (!text::FillGrowing(st, std::uint64_t{facets} * 4, 0, m->pFacets, [&](std::int32_t& v) {
            if (!in.Int32(&v))
                return false;
            // Corners may be negative, and only the size is checked. Widening before negating
            // matters, since the lowest 32-bit value has no positive counterpart. With 8 points,
            // -8 and 0 pass and 9 fails.
            const std::int64_t magnitude = v < 0 ? -std::int64_t{v} : std::int64_t{v};
            return magnitude <= n || in.Fail(ZK_TEXT_ERROR);
        }))
        return false;
    // Counts facets, not corners: pFacets holds four times as many entries.
    m->nFacets = static_cast<std::int32_t>(facets);
    return true;
}

// Callers must have checked the code with IsSurfaceCode, because any code without a case here is
// read as a polygon mesh. B-spline surfaces and meshes take neither option, and projections,
// revolutions and ruled surfaces have no boundaries to ask for.
bool ReadSurfaceRecord(In& in, unsigned char type, int from, int withBoundaries, void* r, int depth)
{
    switch (type) {
    case GEOM_PLANE:
        return ReadPlaneBody(in, from, withBoundaries, static_cast<GPlane*>(r), depth);
    case GEOM_CONE:
        return ReadConeBody(in, from, withBoundaries, static_cast<GCone*>(r), depth);
    case GEOM_BSPSURFACE:
        return ReadBspSurfaceBody(in, static_cast<GBspSurface*>(r), depth);
    case GEOM_SPHERE:
        return ReadSphereBody(in, from, withBoundaries, static_cast<GSphere*>(r), depth);
    case GEOM_TORUS:
        return ReadTorusBody(in, from, withBoundaries, static_cast<GTorus*>(r), depth);
    case GEOM_PROJECTION:
        return ReadProjectionBody(in, from, static_cast<GProjection*>(r), depth);
    case GEOM_REVOLUTION:
        return ReadRevolutionBody(in, from, static_cast<GRevolution*>(r), depth);
    case GEOM_RULED:
        return ReadRuledBody(in, from, static_cast<GRuled*>(r), depth);
    default:
        return ReadPolyMeshBody(in, static_cast<GPolyMesh*>(r));
    }
}

// The gate in front of ReadSurfaceRecord and the test that sorts surfaces from curves on release.
// A new surface type has to be added here and in that switch together.
bool IsSurfaceCode(unsigned char t)
{
    return t == GEOM_PLANE || t == GEOM_CONE || t == GEOM_BSPSURFACE || t == GEOM_SPHERE || t == GEOM_TORUS ||
           t == GEOM_PROJECTION || t == GEOM_REVOLUTION || t == GEOM_RULED || t == GEOM_POLYMESH;
}

bool ReadTypedSurfaceBody(In& in, int from, int withBoundaries, GTypedSurface* ts)
{
    unsigned char type = 0;
    if (!Byte(in, &type))
        return false;
    if (!IsSurfaceCode(type))
        return in.Fail(ZK_NOT_AVAILABLE);
    if ((ts->pRecord = AllocZeroed(1, ZK_SURFACE_BLOCK_SIZE)) == nullptr)
        return in.Fail(ZK_NO_MEMORY);
    // Recorded before the body is read, so the release after a failure knows which kind of record
    // to take apart.
    ts->type = type;
    return ReadSurfaceRecord(in, type, from, withBoundaries, ts->pRecord, 0);
}

bool ReadTypedGeometryBody(In& in, int from, int withBoundaries, GTypedGeometry* tg)
{
    std::int32_t code = 0;
    if (!Flag(in, &code))
        return false;
    const auto type = static_cast<unsigned char>(code);
    const bool curve = type == GEOM_LINE || type == GEOM_LINESTRING || type == GEOM_COMPLEXSTRING ||
                       type == GEOM_ELLIPSE || type == GEOM_ARC || type == GEOM_BSPCURVE;
    // Everything outside points, curves and surfaces stops here, which lets the last case of the
    // switch below assume a surface.
    if (type != GEOM_POINT && !curve && !IsSurfaceCode(type))
        return in.Fail(ZK_INVALID_ARG);
    // The surface block size is used for points and curves as well, since the handle can hold any
    // of them.
    if ((tg->pRecord = AllocZeroed(1, ZK_SURFACE_BLOCK_SIZE)) == nullptr)
        return in.Fail(ZK_NO_MEMORY);
    tg->type = type;
    void* r = tg->pRecord;
    switch (type) {
    case GEOM_POINT:
        return P(in, &static_cast<GPoint*>(r)->position);
    case GEOM_LINE:
        return ReadLineBody(in, from, static_cast<GLine*>(r));
    case GEOM_LINESTRING:
        return ReadLineStringBody(in, from, static_cast<GLineString*>(r));
    case GEOM_COMPLEXSTRING:
        // The interchange option does not apply to the string as a whole; each member has its own
        // flag.
        return ReadComplexStringBody(in, static_cast<GComplexString*>(r), 0);
    case GEOM_ELLIPSE:
        return ReadEllipseBody(in, from, static_cast<GEllipse*>(r));
    case GEOM_ARC:
        // Angles are radians here, although the same arc inside a typed curve is read in degrees.
        return ReadArcBody(in, from, static_cast<GArc*>(r), false);
    case GEOM_BSPCURVE:
        return ReadBspCurveBody(in, static_cast<GBspCurve*>(r));
    default:
        return ReadSurfaceRecord(in, type, from, withBoundaries, r, 0);
    }
}

// Runs a plain reader on a usable stream and a cleared record; a failed read releases what it
// allocated (through `release`) so that the record is left empty.
template <typename R, typename F, typename Release>
void Read(std::FILE* f, R* r, long* status, F read, Release release)
{
    Status st(status);
    if (f == nullptr || r == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The old contents are overwritten, not freed, so a caller reusing a record must release it
    // first. The zeroing is also what lets `release` run on a half-read record: pointers not
    // reached yet are null.
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    In in(f, st);
    if (read(in, r) && st.ok())
        return;
    // Gives a status to a read that returned false without setting one; a more specific code set
    // earlier stays.
    st.Fail(ZK_TEXT_ERROR);
    release(r);
}

// For lines, ellipses and arcs, whose fields are plain numbers with no memory behind them.
void ReleaseNothing(void*) {}
void ReleaseLineString(GLineString* ls)
{
    ZKFree(ls->pPoints);
    ls->pPoints = nullptr;
    ls->numPoints = 0;
}
// Fits cones, planes, spheres and tori, where the boundaries are the only part read into allocated
// memory.
template <typename R>
void ReleaseBounded(R* r)
{
    text::ReleaseBoundaries(&r->boundaries);
}
// Read calls its release with the record alone, so the type code that the shared release needs is
// fixed as a template argument.
template <unsigned char Type, typename R>
void ReleaseAs(R* r)
{
    text::ReleaseSurfaceRecord(Type, r);
}
void ReleaseGeometry(GTypedGeometry* tg)
{
    // Null when the read failed before the block was allocated, for example on an unknown type
    // code.
    if (tg->pRecord == nullptr)
        return;
    if (tg->type == GEOM_POINT) {
        ZKFree(tg->pRecord);
    } else if (IsSurfaceCode(tg->type)) {
        // The contents go first and the block second, since the pointers to the contents are
        // stored in the block.
        text::ReleaseSurfaceRecord(tg->type, tg->pRecord);
        ZKFree(tg->pRecord);
    } else {
        // A temporary handle lends the record to the typed curve release, which takes care of the
        // block too; that is why no ZKFree follows.
        GTypedCurve tc{tg->pRecord, tg->type};
        text::ReleaseTypedCurve(&tc);
    }
    tg->pRecord = nullptr;
}

}  // namespace

// Exported readers.  See spacekit.h.

void ZKReadLine(FILE* f, int from, GLine* l, long* status)
{
    Read(
        f, l, status, [from](In& in, GLine* r) { return ReadLineBody(in, from, r); }, ReleaseNothing);
}
void ZKReadLineString(FILE* f, int from, GLineString* ls, long* status)
{
    Read(
        f, ls, status, [from](In& in, GLineString* r) { return ReadLineStringBody(in, from, r); }, ReleaseLineString);
}
void ZKReadEllipse(FILE* f, int from, GEllipse* e, long* status)
{
    Read(
        f, e, status, [from](In& in, GEllipse* r) { return ReadEllipseBody(in, from, r); }, ReleaseNothing);
}
void ZKReadArc(FILE* f, int from, GArc* a, long* status)
{
    // The last argument keeps the angles in radians as they stand in the text.
    Read(
        f, a, status, [from](In& in, GArc* r) { return ReadArcBody(in, from, r, false); }, ReleaseNothing);
}
void ZKReadTypedCurve(FILE* f, int from, GTypedCurve* tc, long* status)
{
    Read(
        f, tc, status, [from](In& in, GTypedCurve* r) { return ReadTypedCurveBody(in, from, r, 0); },
        text::ReleaseTypedCurve);
}
void ZKReadComplexString(FILE* f, GComplexString* cs, long* status)
{
    // There is no interchange option because each member states its own form; nesting is counted
    // from 0 at this string.
    Read(
        f, cs, status, [](In& in, GComplexString* r) { return ReadComplexStringBody(in, r, 0); },
        text::ReleaseComplexString);
}
void ZKReadBoundary(FILE* f, GBoundaries* b, long* status)
{
    Read(
        f, b, status, [](In& in, GBoundaries* r) { return ReadBoundariesBody(in, r, 0); }, text::ReleaseBoundaries);
}
void ZKReadGBspCurve(FILE* f, GBspCurve* b, long* status)
{
    // Always expects the library's curve text, so there is no option to choose a form.
    Read(
        f, b, status, [](In& in, GBspCurve* r) { return ReadBspCurveBody(in, r); }, text::ReleaseBspCurve);
}
void ZKReadCone(FILE* f, int from, int withBoundaries, GCone* c, long* status)
{
    Read(
        f, c, status, [=](In& in, GCone* r) { return ReadConeBody(in, from, withBoundaries, r, 0); },
        ReleaseBounded<GCone>);
}
void ZKReadPlane(FILE* f, int from, int withBoundaries, GPlane* p, long* status)
{
    Read(
        f, p, status, [=](In& in, GPlane* r) { return ReadPlaneBody(in, from, withBoundaries, r, 0); },
        ReleaseBounded<GPlane>);
}
void ZKReadSphere(FILE* f, int from, int withBoundaries, GSphere* s, long* status)
{
    Read(
        f, s, status, [=](In& in, GSphere* r) { return ReadSphereBody(in, from, withBoundaries, r, 0); },
        ReleaseBounded<GSphere>);
}
void ZKReadTorus(FILE* f, int from, int withBoundaries, GTorus* t, long* status)
{
    Read(
        f, t, status, [=](In& in, GTorus* r) { return ReadTorusBody(in, from, withBoundaries, r, 0); },
        ReleaseBounded<GTorus>);
}
void ZKReadProjection(FILE* f, int from, GProjection* p, long* status)
{
    Read(
        f, p, status, [from](In& in, GProjection* r) { return ReadProjectionBody(in, from, r, 0); },
        ReleaseAs<GEOM_PROJECTION, GProjection>);
}
void ZKReadRevolution(FILE* f, int from, GRevolution* v, long* status)
{
    // The generating curve hangs off the record, so a failed read needs the full release by type
    // and not just the boundary release.
    Read(
        f, v, status, [from](In& in, GRevolution* r) { return ReadRevolutionBody(in, from, r, 0); },
        ReleaseAs<GEOM_REVOLUTION, GRevolution>);
}
void ZKReadRuled(FILE* f, int from, GRuled* v, long* status)
{
    Read(
        f, v, status, [from](In& in, GRuled* r) { return ReadRuledBody(in, from, r, 0); },
        ReleaseAs<GEOM_RULED, GRuled>);
}
void ZKReadGBspSurface(FILE* f, GBspSurface* s, long* status)
{
    // Expects the library's surface text first, then the two boundary flags, any lists, and the uv
    // range.
    Read(
        f, s, status, [](In& in, GBspSurface* r) { return ReadBspSurfaceBody(in, r, 0); }, text::ReleaseBspSurface);
}
void ZKReadPolyMesh(FILE* f, GPolyMesh* m, long* status)
{
    Read(
        f, m, status, [](In& in, GPolyMesh* r) { return ReadPolyMeshBody(in, r); }, text::ReleasePolyMesh);
}
void ZKReadTypedSurface(FILE* f, int from, int withBoundaries, GTypedSurface* ts, long* status)
{
    // The handle is released as a whole, block included, as the type code in it tells which
    // contents to free.
    Read(
        f, ts, status, [=](In& in, GTypedSurface* r) { return ReadTypedSurfaceBody(in, from, withBoundaries, r); },
        text::ReleaseTypedSurface);
}
void ZKReadTypedGeometry(FILE* f, int from, int withBoundaries, GTypedGeometry* tg, long* status)
{
    // The widest of the readers: points, curves and surfaces by one code. It needs its own release
    // because the three kinds are freed differently.
    Read(
        f, tg, status, [=](In& in, GTypedGeometry* r) { return ReadTypedGeometryBody(in, from, withBoundaries, r); },
        ReleaseGeometry);
}
