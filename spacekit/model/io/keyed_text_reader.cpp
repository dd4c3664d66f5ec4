// The keyed text readers of the spatial records.  Input is outside text: tokens are bounded,
// numbers parsed whole in the C locale, every count checked against what it sizes before a
// block is had, nesting bounded, and a failed read leaves nothing allocated behind.
#include "text_io.h"

using namespace spacekit;
using In = text::TokenReader;

namespace {

// The && order matters in this and the other Key helpers: the value is read only once its key has
// been met, and a failure of either ends the caller's chain, so no later field is read from the
// wrong place.
bool Key(In& in, const char* key, double* v)
{
    return in.Await(key) && in.Double(v);
}
// A template because positions and plain vectors are separate types that both go through the same
// XYZ read; directions go through KeyU and Unit instead.
template <typename T>
bool KeyP(In& in, const char* key, T* p)
{
    return in.Await(key) && in.XYZ(p);
}
bool KeyU(In& in, const char* key, tagGUnitVector* u)
{
    return in.Await(key) && in.Unit(u);
}
bool KeyByte(In& in, const char* key, unsigned char* b)
{
    return in.Await(key) && in.Byte(b);
}
bool KeyCount(In& in, const char* key, std::uint32_t* n)
{
    return in.Await(key) && in.Count(n);
}
bool KeyInt(In& in, const char* key, std::int32_t* v)
{
    return in.Await(key) && in.Int32(v);
}
// The array is taken by reference so that a block only partly filled when a point fails is still
// in the caller's pointer, and the caller releases it. The key is required even when n is 0.
template <typename T>
bool ReadPoints(In& in, const char* key, T*& array, std::uint64_t n)
{
    return in.Await(key) && text::FillGrowing(in.status(), n, 0, array, [&](T& p) { return in.XYZ(&p); });
}
bool ReadValues(In& in, const char* key, double*& array, std::uint64_t n)
{
    return in.Await(key) && text::FillGrowing(in.status(), n, 0, array, [&](double& v) { return in.Double(&v); });
}
// uvRange must have been read into r before this call. At 0 or 1 the text holds no range keys and
// the four bounds of r are left as they were; from 2 on all four keys are required, in the order
// uMin, vMin, uMax, vMax.
template <typename R>
bool ReadRange(In& in, R* r)
{
    if (r->uvRange <= 1)
        return true;
    return Key(in, "uMin", &r->uMin) && Key(in, "vMin", &r->vMin) && Key(in, "uMax", &r->uMax) &&
           Key(in, "vMax", &r->vMax);
}
// Asked by a record at this depth before it reads a nested one at depth + 1. A nested record
// therefore sits at kMaxDepth at the deepest, which keeps hostile or runaway nesting from using up
// the call stack. The writers stop at the same level.
bool Deeper(In& in, int depth)
{
    return depth < text::kMaxDepth || in.Fail(ZK_TEXT_ERROR);
}

// Declared ahead because the readers call each other in a ring: a typed curve holds a spline or
// complex string, and either of these can hold typed curves again.
bool ReadTypedCurveBody(In& in, GTypedCurve* tc, int depth);
bool ReadTypedSurfaceBody(In& in, GTypedSurface* ts, int depth);

// Nothing is allocated here, so a failure needs no release, but the fields read before it keep
// their new values. The same goes for the line, ellipse and arc readers.
bool ReadPointBody(In& in, GPoint* p)
{
    return in.Open("GPoint") && KeyP(in, "position", &p->position) && in.Close("GPoint");
}

bool ReadLineBody(In& in, GLine* l)
{
    return in.Open("GLine") && KeyP(in, "rootPoint", &l->rootPoint) && KeyU(in, "direction", &l->direction) &&
           Key(in, "start", &l->start) && Key(in, "end", &l->end) && in.Close("GLine");
}

// The count is kept in a local and stored only after the closing key, so a failed read leaves the
// record with a null array and a count of 0, never a count without its points.
bool ReadLineStringBody(In& in, GLineString* ls)
{
    ls->pPoints = nullptr;
    ls->numPoints = 0;
    std::uint32_t n = 0;
    // Nothing has been allocated at this point, so a plain return is enough.
    if (!in.Open("GLineString") || !KeyCount(in, "numPoints", &n))
        return false;
    if (ReadPoints(in, "pPoints", ls->pPoints, n) && KeyByte(in, "form", &ls->form) &&
        KeyByte(in, "scope", &ls->scope) && in.Close("GLineString")) {
        ls->numPoints = n;
        return true;
    }
    // Reached when the points, a later key or the closing key failed; pPoints may hold a whole
    // block, a part-filled one or null.
    ZKFree(ls->pPoints);
    ls->pPoints = nullptr;
    return false;
}

// Shared by the ellipse and the arc. It takes four separate addresses because the arc keeps these
// values as fields of its own and has no GEllipse to pass.
bool EllipseItems(In& in, tagGPosition* c, tagGUnitVector* n, tagGVector* a, double* ratio)
{
    return KeyP(in, "center", c) && KeyU(in, "normal", n) && KeyP(in, "majorAxis", a) &&
           Key(in, "minorMajorRatio", ratio);
}

bool ReadEllipseBody(In& in, GEllipse* e)
{
    return in.Open("GEllipse") && EllipseItems(in, &e->center, &e->normal, &e->majorAxis, &e->minorMajorRatio) &&
           in.Close("GEllipse");
}

// The text nests a complete GEllipse block inside GArc, so both names are opened and closed here,
// with the angles following the inner close.
bool ReadArcBody(In& in, GArc* a)
{
    return in.Open("GArc") && in.Open("GEllipse") &&
           EllipseItems(in, &a->center, &a->normal, &a->majorAxis, &a->minorMajorRatio) && in.Close("GEllipse") &&
           Key(in, "startAngle", &a->startAngle) && Key(in, "endAngle", &a->endAngle) && in.Close("GArc");
}

// The knots of a spline must number its poles plus its order, and an order of 0 or fewer poles
// than the order is no curve (each span reads order poles): counts that disagree would send
// every later use past the arrays.
bool KnotsAgree(In& in, unsigned char order, std::uint32_t poles, std::uint32_t knots)
{
    // With order 4 and 6 poles exactly 10 knots pass; 3 poles fail whatever the knots. The sum is
    // made in 64 bits because poles + order could wrap in 32 bits and match a small knot count.
    if (order == 0 || poles < order || std::uint64_t{knots} != std::uint64_t{poles} + order)
        return in.Fail(ZK_TEXT_ERROR);
    return true;
}

// Reads in two layers: its own arrays first, then an optional curve nested behind curve_flag. All
// failures after the start run to one release at the end, so no step in between returns directly.
bool ReadBspCurveBody(In& in, GBspCurve* b, int depth)
{
    // Every pointer is cleared before the first read, since ReleaseBspCurve on the failure path
    // looks at them and the caller's record may hold leftovers.
    b->pPoles = nullptr;
    b->pWeights = nullptr;
    b->pKnots = nullptr;
    b->pCurve = nullptr;
    b->numPoles = 0;
    b->numKnots = 0;
    std::uint32_t poles = 0, knots = 0;
    std::int32_t flag = 0;
    // Order and both counts are read and checked against each other before the pole array is
    // allocated, so text with counts that disagree costs no memory.
    bool ok = in.Open("GBspCurve") && KeyByte(in, "order", &b->order) && KeyCount(in, "numPoles", &poles) &&
              KeyCount(in, "numKnots", &knots) && KnotsAgree(in, b->order, poles, knots) &&
              KeyInt(in, "rational", &b->rational) && ReadPoints(in, "pPoles", b->pPoles, poles);
    // The weights key exists in the text only for a rational curve. Otherwise pWeights stays null,
    // and the number of weights is always the number of poles.
    if (ok && b->rational != 0)
        ok = ReadValues(in, "pWeights", b->pWeights, poles);
    ok = ok && ReadValues(in, "pKnots", b->pKnots, knots) && Key(in, "length", &b->length) &&
         KeyByte(in, "form", &b->form) && KeyByte(in, "scope", &b->scope) &&
         KeyByte(in, "properties", &b->properties) && KeyInt(in, "curve_flag", &flag);
    // Any nonzero flag means that a typed curve block follows; the depth is checked before the
    // handle is allocated.
    if (ok && flag != 0) {
        ok = Deeper(in, depth);
        if (ok && (b->pCurve = AllocArray<GTypedCurve>(1)) == nullptr)
            ok = in.Fail(ZK_NO_MEMORY);
        if (ok && !ReadTypedCurveBody(in, b->pCurve, depth + 1)) {
            // The failed reader has already released what it read into the nested curve, so only
            // the handle is freed. Clearing the pointer keeps the release below from going into
            // freed memory.
            ZKFree(b->pCurve);
            b->pCurve = nullptr;
            ok = false;
        }
    }
    ok = ok && in.Close("GBspCurve");
    // The counts become visible only now, when both arrays are full and the closing key has been
    // read; until then they are 0.
    if (ok) {
        b->numPoles = poles;
        b->numKnots = knots;
        return true;
    }
    text::ReleaseBspCurve(b);
    return false;
}

// Members are read at depth + 1, so a complex string inside a complex string uses up one level
// each time and the recursion ends at the limit.
bool ReadComplexStringBody(In& in, GComplexString* cs, int depth)
{
    cs->pCurves = nullptr;
    cs->numCurves = 0;
    std::uint32_t n = 0;
    if (!in.Open("GComplexString") || !KeyCount(in, "numCurves", &n) || !Deeper(in, depth))
        return false;
    // The member array counts the zero-filled members it has room for, so that a release walks
    // exactly what exists.
    if (text::FillGrowing(in.status(), n, 0, cs->pCurves, &cs->numCurves,
                          [&](GTypedCurve& m) { return ReadTypedCurveBody(in, &m, depth + 1); }) &&
        KeyByte(in, "form", &cs->form) && KeyByte(in, "scope", &cs->scope) && in.Close("GComplexString")) {
        // During the fill numCurves followed the room in the block; from here on it is the number
        // of curves read from the text.
        cs->numCurves = n;
        return true;
    }
    // A member that failed has released its own record and holds a null pRecord, and the members
    // after it are zero-filled, so the release can walk the whole block.
    text::ReleaseComplexString(cs);
    return false;
}

// The depth is passed on unchanged: a boundary list adds no level, and each complex string in it
// makes the depth check for its own members.
bool ReadBoundariesBody(In& in, GBoundaries* b, int depth)
{
    b->pBoundaries = nullptr;
    b->numBoundaries = 0;
    std::uint32_t n = 0;
    if (!in.Open("GBoundaries") || !KeyCount(in, "numBoundaries", &n))
        return false;
    bool ok = true;
    // An empty list makes no allocation and keeps the null pointer, with the closing key expected
    // straight after the count.
    if (n != 0)
        ok = text::FillGrowing(in.status(), n, 0, b->pBoundaries, &b->numBoundaries,
                               [&](GComplexString& cs) { return ReadComplexStringBody(in, &cs, depth); });
    if (ok && in.Close("GBoundaries")) {
        b->numBoundaries = n;
        return true;
    }
    text::ReleaseBoundaries(b);
    return false;
}

// Fills a block that the caller has allocated and still owns. On failure the body readers have
// released whatever they hung on the record, but the block itself is left for the caller to free.
bool ReadCurveRecord(In& in, unsigned char type, void* r, int depth)
{
    switch (type) {
    case GEOM_LINE:
        return ReadLineBody(in, static_cast<GLine*>(r));
    case GEOM_LINESTRING:
        return ReadLineStringBody(in, static_cast<GLineString*>(r));
    case GEOM_COMPLEXSTRING:
        return ReadComplexStringBody(in, static_cast<GComplexString*>(r), depth);
    case GEOM_ELLIPSE:
        return ReadEllipseBody(in, static_cast<GEllipse*>(r));
    case GEOM_ARC:
        return ReadArcBody(in, static_cast<GArc*>(r));
    case GEOM_BSPCURVE:
        return ReadBspCurveBody(in, static_cast<GBspCurve*>(r), depth);
    default:
        return in.Fail(ZK_TEXT_ERROR);
    }
}

// Must list the same codes as the switch in ReadCurveRecord. It is asked before a block is
// allocated, so a code missing here is refused even if the switch has a case for it.
bool IsCurveCode(unsigned char t)
{
    return t == GEOM_LINE || t == GEOM_LINESTRING || t == GEOM_COMPLEXSTRING || t == GEOM_ELLIPSE || t == GEOM_ARC ||
           t == GEOM_BSPCURVE;
}
bool IsSurfaceCode(unsigned char t)
{
    return t == GEOM_PLANE || t == GEOM_CONE || t == GEOM_BSPSURFACE || t == GEOM_SPHERE || t == GEOM_TORUS ||
           t == GEOM_PROJECTION || t == GEOM_REVOLUTION || t == GEOM_RULED || t == GEOM_POLYMESH;
}

// The type is read first because it decides how the block is filled. The same block size serves
// every curve type, so ZK_CURVE_BLOCK_SIZE has to hold the largest curve record.
bool ReadTypedCurveBody(In& in, GTypedCurve* tc, int depth)
{
    tc->pRecord = nullptr;
    unsigned char type = 0;
    if (!in.Open("GTypedCurve") || !KeyByte(in, "type", &type))
        return false;
    if (!IsCurveCode(type))
        return in.Fail(ZK_TEXT_ERROR);
    // Zero-filled, so fields that the text leaves out, such as the bounds of an unused range or
    // the weights of a non-rational spline, have a defined value.
    void* block = AllocZeroed(1, ZK_CURVE_BLOCK_SIZE);
    if (block == nullptr)
        return in.Fail(ZK_NO_MEMORY);
    if (!ReadCurveRecord(in, type, block, depth)) {
        // The record reader has cleaned up its nested arrays, which leaves the bare block. tc
        // still has a null pRecord.
        ZKFree(block);
        return false;
    }
    // The block is attached before the closing key is awaited, because from here a failure has to
    // release the record's nested arrays too, and ReleaseTypedCurve finds them through pRecord and
    // type.
    tc->pRecord = block;
    tc->type = type;
    if (in.Close("GTypedCurve"))
        return true;
    text::ReleaseTypedCurve(tc);
    return false;
}

// A typed curve that a surface requires, as a new handle in *tc.
bool ReadCurveHandle(In& in, GTypedCurve** tc, int depth)
{
    *tc = nullptr;
    // The handle is one level above its curve, so the limit is checked here and the curve read at
    // depth + 1.
    if (!Deeper(in, depth))
        return false;
    GTypedCurve* h = AllocArray<GTypedCurve>(1);
    if (h == nullptr)
        return in.Fail(ZK_NO_MEMORY);
    // A failed curve has released its own record, so only the handle is left to free, and *tc
    // stays null for the owner's release.
    if (!ReadTypedCurveBody(in, h, depth + 1)) {
        ZKFree(h);
        return false;
    }
    *tc = h;
    return true;
}

// Works in two stages, as the plane, sphere and torus do. Up to and including the boundaries a
// failure leaves nothing to release, since ReadBoundariesBody cleans up after itself; after them,
// this reader owns the boundaries and must release them.
bool ReadConeBody(In& in, GCone* c, int depth)
{
    c->boundaries.pBoundaries = nullptr;
    c->boundaries.numBoundaries = 0;
    if (!(in.Open("GCone") && ReadEllipseBody(in, &c->ellipse) && Key(in, "sineAngle", &c->sineAngle) &&
          Key(in, "cosineAngle", &c->cosineAngle) && ReadBoundariesBody(in, &c->boundaries, depth)))
        return false;
    // uvRange comes before ReadRange, which decides from it whether the bounds are in the text.
    if (KeyByte(in, "reverseU", &c->reverseU) && KeyByte(in, "uvRange", &c->uvRange) && ReadRange(in, c) &&
        KeyByte(in, "cappedWPlanes", &c->cappedWPlanes) && in.Close("GCone"))
        return true;
    text::ReleaseBoundaries(&c->boundaries);
    return false;
}

// Same two stages as the cone. A plane has no cappedWPlanes key, so the closing key follows the
// range directly.
bool ReadPlaneBody(In& in, GPlane* p, int depth)
{
    p->boundaries.pBoundaries = nullptr;
    p->boundaries.numBoundaries = 0;
    if (!(in.Open("GPlane") && KeyP(in, "rootPoint", &p->rootPoint) && KeyU(in, "normal", &p->normal) &&
          KeyU(in, "uDirection", &p->uDirection) && ReadBoundariesBody(in, &p->boundaries, depth)))
        return false;
    if (KeyByte(in, "reverseV", &p->reverseV) && KeyByte(in, "uvRange", &p->uvRange) && ReadRange(in, p) &&
        in.Close("GPlane"))
        return true;
    text::ReleaseBoundaries(&p->boundaries);
    return false;
}

// The boundaries are the last item of the first stage, so they exist only if everything before
// them was read, and the second stage alone has to release them.
bool ReadSphereBody(In& in, GSphere* s, int depth)
{
    s->boundaries.pBoundaries = nullptr;
    s->boundaries.numBoundaries = 0;
    if (!(in.Open("GSphere") && KeyP(in, "center", &s->center) && KeyU(in, "originDir", &s->originDir) &&
          KeyU(in, "poleDir", &s->poleDir) && Key(in, "radius", &s->radius) &&
          ReadBoundariesBody(in, &s->boundaries, depth)))
        return false;
    if (KeyByte(in, "reverseV", &s->reverseV) && KeyByte(in, "uvRange", &s->uvRange) && ReadRange(in, s) &&
        KeyByte(in, "cappedWPlanes", &s->cappedWPlanes) && in.Close("GSphere"))
        return true;
    text::ReleaseBoundaries(&s->boundaries);
    return false;
}

// Follows the sphere's pattern with two radii; their values are stored as read, with no comparison
// of one with the other.
bool ReadTorusBody(In& in, GTorus* t, int depth)
{
    t->boundaries.pBoundaries = nullptr;
    t->boundaries.numBoundaries = 0;
    if (!(in.Open("GTorus") && KeyP(in, "center", &t->center) && KeyU(in, "normal", &t->normal) &&
          KeyU(in, "originDir", &t->originDir) && Key(in, "majorRadius", &t->majorRadius) &&
          Key(in, "minorRadius", &t->minorRadius) && ReadBoundariesBody(in, &t->boundaries, depth)))
        return false;
    if (KeyByte(in, "reverseV", &t->reverseV) && KeyByte(in, "uvRange", &t->uvRange) && ReadRange(in, t) &&
        KeyByte(in, "cappedWPlanes", &t->cappedWPlanes) && in.Close("GTorus"))
        return true;
    text::ReleaseBoundaries(&t->boundaries);
    return false;
}

// The curve is the one owned item. It is read last in the first condition, so a failure there
// leaves pCurve null and a later one has to drop the finished handle.
bool ReadProjectionBody(In& in, GProjection* p, int depth)
{
    p->pCurve = nullptr;
    if (!(in.Open("GProjection") && KeyP(in, "projVec", &p->projVec) && ReadCurveHandle(in, &p->pCurve, depth)))
        return false;
    if (KeyByte(in, "isRevNormal", &p->isRevNormal) && KeyByte(in, "isOrtho", &p->isOrtho) &&
        KeyByte(in, "cappedWPlanes", &p->cappedWPlanes) && in.Close("GProjection"))
        return true;
    text::DropCurveHandle(p->pCurve);
    return false;
}

// Same ownership as the projection: after the first condition the swept curve belongs to this
// reader until the closing key has been read.
bool ReadRevolutionBody(In& in, GRevolution* r, int depth)
{
    r->pCurve = nullptr;
    if (!(in.Open("GRevolution") && KeyP(in, "center", &r->center) && KeyU(in, "axis", &r->axis) &&
          Key(in, "sweepAngle", &r->sweepAngle) && ReadCurveHandle(in, &r->pCurve, depth)))
        return false;
    if (KeyByte(in, "isRevNormal", &r->isRevNormal) && KeyByte(in, "isCoplanar", &r->isCoplanar) &&
        KeyByte(in, "cappedWPlanes", &r->cappedWPlanes) && in.Close("GRevolution"))
        return true;
    text::DropCurveHandle(r->pCurve);
    return false;
}

// Declared ahead for the ruled surface, which can hold a spline surface directly, without a typed
// surface around it.
bool ReadBspSurfaceBody(In& in, GBspSurface* s, int depth);

// Up to three owned items may exist when a read fails: both curves and the optional surface. They
// are all cleared first and released in one place, so it does not matter which of them had been
// read.
bool ReadRuledBody(In& in, GRuled* r, int depth)
{
    r->pBaseCurve = nullptr;
    r->pTopCurve = nullptr;
    r->pSurface = nullptr;
    std::int32_t flag = 0;
    bool ok = in.Open("GRuled") && ReadCurveHandle(in, &r->pBaseCurve, depth) &&
              ReadCurveHandle(in, &r->pTopCurve, depth) && KeyByte(in, "isRevNormal", &r->isRevNormal) &&
              KeyByte(in, "properties", &r->properties) && KeyByte(in, "cappedWPlanes", &r->cappedWPlanes) &&
              KeyInt(in, "surface_flag", &flag);
    if (ok && flag != 0) {
        ok = Deeper(in, depth);
        if (ok && (r->pSurface = AllocArray<GBspSurface>(1)) == nullptr)
            ok = in.Fail(ZK_NO_MEMORY);
        if (ok && !ReadBspSurfaceBody(in, r->pSurface, depth + 1)) {
            // The surface reader has released its own arrays, so the bare record is freed and the
            // pointer cleared before the common release below sees it.
            ZKFree(r->pSurface);
            r->pSurface = nullptr;
            ok = false;
        }
    }
    if (ok && in.Close("GRuled"))
        return true;
    // Releases what hangs on the record, not the record, which belongs to the caller.
    text::ReleaseSurfaceRecord(GEOM_RULED, r);
    return false;
}

// Order of the text: orders, pole counts, knot counts, poles, weights, knots, planar boundaries,
// boundaries, flags, then an optional nested surface. Everything owned is cleared first so that
// the single release at the end works from any of these points.
bool ReadBspSurfaceBody(In& in, GBspSurface* s, int depth)
{
    s->pPoles = nullptr;
    s->pWeights = nullptr;
    s->pUKnots = nullptr;
    s->pVKnots = nullptr;
    s->pSurface = nullptr;
    s->uNumPoles = s->vNumPoles = s->uNumKnots = s->vNumKnots = 0;
    s->boundaries.pBoundaries = nullptr;
    s->boundaries.numBoundaries = 0;
    s->boundaries2d.pBoundaries = nullptr;
    s->boundaries2d.numBoundaries = 0;
    std::uint32_t um = 0, vm = 0, uk = 0, vk = 0;
    bool ok = in.Open("GBspSurface") && KeyByte(in, "uOrder", &s->uOrder) && KeyByte(in, "vOrder", &s->vOrder) &&
              KeyCount(in, "uNumPoles", &um) && KeyCount(in, "vNumPoles", &vm);
    // Widened before multiplying: 70000 by 70000 poles are 4900000000, which 32 bits would cut to
    // 605032704 and so allocate far too few. The product of two 32-bit counts always fits in 64
    // bits.
    const std::uint64_t poles = std::uint64_t{um} * vm;
    // The pole grid is bounded as a whole, not only along each direction.
    if (ok && poles > text::kMaxCount)
        ok = in.Fail(ZK_NO_MEMORY);
    // Each direction has its own order, pole count and knot count, and both must agree before the
    // pole grid is allocated.
    ok = ok && KeyCount(in, "uNumKnots", &uk) && KnotsAgree(in, s->uOrder, um, uk) && KeyCount(in, "vNumKnots", &vk) &&
         KnotsAgree(in, s->vOrder, vm, vk) && KeyInt(in, "rational", &s->rational) &&
         ReadPoints(in, "pPoles", s->pPoles, poles);
    if (ok && s->rational != 0)
        ok = ReadValues(in, "pWeights", s->pWeights, poles);
    ok = ok && ReadValues(in, "pUKnots", s->pUKnots, uk) && ReadValues(in, "pVKnots", s->pVKnots, vk) &&
         Key(in, "length", &s->length);
    // Skipped after a failure, because the planar reader would then start at an arbitrary place in
    // the stream. It reports into a status of its own, which Take carries over to ours.
    if (ok) {
        // The planar boundaries are the planar library's block, read by its own reader; the
        // stream stands right after our last token, so it takes up where we stopped.
        long nested = 0;
        ZKRead_GBoundaries2d(in.file(), &s->boundaries2d, &nested);
        ok = in.status().Take(nested);
    }
    std::int32_t flag = 0;
    ok = ok && ReadBoundariesBody(in, &s->boundaries, depth) && KeyByte(in, "posOrient", &s->posOrient) &&
         KeyByte(in, "uForm", &s->uForm) && KeyByte(in, "vForm", &s->vForm) &&
         KeyByte(in, "uParamEdge", &s->uParamEdge) && KeyByte(in, "vParamEdge", &s->vParamEdge) &&
         KeyByte(in, "properties", &s->properties) && KeyByte(in, "uvRange", &s->uvRange) && ReadRange(in, s) &&
         KeyInt(in, "surface_flag", &flag);
    // The nested surface may be of any type, a spline surface again included, so it goes through
    // the typed reader one level deeper.
    if (ok && flag != 0) {
        ok = Deeper(in, depth);
        if (ok && (s->pSurface = AllocArray<GTypedSurface>(1)) == nullptr)
            ok = in.Fail(ZK_NO_MEMORY);
        if (ok && !ReadTypedSurfaceBody(in, s->pSurface, depth + 1)) {
            ZKFree(s->pSurface);
            s->pSurface = nullptr;
            ok = false;
        }
    }
    ok = ok && in.Close("GBspSurface");
    // All four counts are stored together at the end; a record whose read failed never shows
    // counts for arrays that were released.
    if (ok) {
        s->uNumPoles = um;
        s->vNumPoles = vm;
        s->uNumKnots = uk;
        s->vNumKnots = vk;
        return true;
    }
    text::ReleaseBspSurface(s);
    return false;
}

// The per-point arrays are filled from element 1, because facet corners number the points from 1
// and use 0 for none. Each array therefore has numPoints + 1 elements.
bool ReadPolyMeshBody(In& in, GPolyMesh* m)
{
    // Clears all pointers at once, so the release in fail can run however many of the optional
    // arrays were read.
    std::memset(static_cast<void*>(m), 0, sizeof *m);
    std::uint32_t n = 0;
    if (!in.Open("GPolyMesh") || !KeyCount(in, "numPoints", &n))
        return false;
    const auto fail = [&] {
        text::ReleasePolyMesh(m);
        return false;
    };
    Status& st = in.status();
    // In 64 bits, since the largest 32-bit count plus 1 would wrap to 0.
    const std::uint64_t total = std::uint64_t{n} + 1;
    if (n != 0) {
        if (!in.Await("pPoints") ||
            !text::FillGrowing(st, total, 1, m->pPoints, [&](tagGPosition& p) { return in.XYZ(&p); }))
            return fail();
        // The optional arrays come in this order, each only when its key comes before nFacets.
        const char* keys[] = {"pNormals", "pU", "pV", "nFacets"};
        // next is the first key still allowed. After pU (index 1) it is 2, so only pV and nFacets
        // are looked for, and an array cannot be read twice and lose its first block.
        int next = 0;
        int which = 0;
        for (;;) {
            if (!in.AwaitAny(keys + next, 4 - next, &which))
                return fail();
            // AwaitAny counts from the shortened list. With next at 2, a result of 1 means
            // keys[3], which is nFacets.
            which += next;
            // The key nFacets has now been consumed, as it has in the branch for a mesh without
            // points, so the count is read next on both paths.
            if (which == 3)
                break;
            bool ok = false;
            if (which == 0)
                ok = text::FillGrowing(st, total, 1, m->pNormals, [&](tagGVector& v) { return in.XYZ(&v); });
            else
                ok = text::FillGrowing(st, total, 1, which == 1 ? m->pU : m->pV,
                                       [&](double& v) { return in.Double(&v); });
            if (!ok)
                return fail();
            next = which + 1;
        }
    } else if (!in.Await("nFacets")) {
        return fail();
    }
    std::uint32_t facets = 0;
    if (!in.Count(&facets))
        return fail();
    if (facets != 0) {
        if (!in.Await("pFacets"))
            return fail();
        // Each corner names a point of the mesh or none (0): an index beyond the points would
        // send every later use of the mesh past its arrays.
        std::int32_t* block = nullptr;
        // Four corners per facet, multiplied in 64 bits so that a large facet count cannot wrap to
        // a small block.
        const bool read = text::FillGrowing(st, std::uint64_t{facets} * 4, 0, block, [&](std::int32_t& v) {
            if (!in.Int32(&v))
                return false;
            // Negated in 64 bits because the lowest 32-bit value has no positive counterpart in 32
            // bits. In a mesh of 8 points, 8, -8 and 0 pass and 9 or -9 fail.
            const std::int64_t magnitude = v < 0 ? -std::int64_t{v} : std::int64_t{v};
            return magnitude <= n || in.Fail(ZK_TEXT_ERROR);
        });
        // Stored before the result is checked, so that fail also releases a block that was only
        // partly filled.
        m->pFacets = block;
        if (!read)
            return fail();
    }
    if (!in.Close("GPolyMesh"))
        return fail();
    m->numPoints = n;
    m->nFacets = static_cast<std::int32_t>(facets);
    return true;
}

// The counterpart of ReadCurveRecord under the same rule: the block stays the caller's. The mesh
// takes no depth because it holds no nested records.
bool ReadSurfaceRecord(In& in, unsigned char type, void* r, int depth)
{
    switch (type) {
    case GEOM_PLANE:
        return ReadPlaneBody(in, static_cast<GPlane*>(r), depth);
    case GEOM_CONE:
        return ReadConeBody(in, static_cast<GCone*>(r), depth);
    case GEOM_BSPSURFACE:
        return ReadBspSurfaceBody(in, static_cast<GBspSurface*>(r), depth);
    case GEOM_SPHERE:
        return ReadSphereBody(in, static_cast<GSphere*>(r), depth);
    case GEOM_TORUS:
        return ReadTorusBody(in, static_cast<GTorus*>(r), depth);
    case GEOM_PROJECTION:
        return ReadProjectionBody(in, static_cast<GProjection*>(r), depth);
    case GEOM_REVOLUTION:
        return ReadRevolutionBody(in, static_cast<GRevolution*>(r), depth);
    case GEOM_RULED:
        return ReadRuledBody(in, static_cast<GRuled*>(r), depth);
    case GEOM_POLYMESH:
        return ReadPolyMeshBody(in, static_cast<GPolyMesh*>(r));
    default:
        return in.Fail(ZK_TEXT_ERROR);
    }
}

// Takes the same steps as ReadTypedCurveBody: check the code, allocate one zero-filled block, fill
// it, attach it, then await the closing key.
bool ReadTypedSurfaceBody(In& in, GTypedSurface* ts, int depth)
{
    ts->pRecord = nullptr;
    ts->type = 0;
    unsigned char type = 0;
    if (!in.Open("GTypedSurface") || !KeyByte(in, "type", &type))
        return false;
    if (!IsSurfaceCode(type))
        return in.Fail(ZK_TEXT_ERROR);
    void* block = AllocZeroed(1, ZK_SURFACE_BLOCK_SIZE);
    if (block == nullptr)
        return in.Fail(ZK_NO_MEMORY);
    if (!ReadSurfaceRecord(in, type, block, depth)) {
        // What the record owned is already released; ts keeps its null pRecord and type 0.
        ZKFree(block);
        return false;
    }
    // Attached before the closing key so that ReleaseTypedSurface can reach the nested arrays if
    // that key is missing.
    ts->pRecord = block;
    ts->type = type;
    if (in.Close("GTypedSurface"))
        return true;
    text::ReleaseTypedSurface(ts);
    return false;
}

// The record's own block follows the type line directly, with no GTypedCurve or GTypedSurface
// around it, so the record readers are called at depth 0.
bool ReadTypedGeometryBody(In& in, GTypedGeometry* tg)
{
    tg->pRecord = nullptr;
    tg->type = 0;
    unsigned char type = 0;
    if (!in.Open("GTypedGeometry") || !KeyByte(in, "type", &type))
        return false;
    if (type != GEOM_POINT && !IsCurveCode(type) && !IsSurfaceCode(type))
        return in.Fail(ZK_TEXT_ERROR);
    // One size for points, curves and surfaces, so ZK_SURFACE_BLOCK_SIZE must also be large enough
    // for every point and curve record.
    void* block = AllocZeroed(1, ZK_SURFACE_BLOCK_SIZE);
    if (block == nullptr)
        return in.Fail(ZK_NO_MEMORY);
    bool ok = false;
    if (type == GEOM_POINT)
        ok = ReadPointBody(in, static_cast<GPoint*>(block));
    else if (IsCurveCode(type))
        ok = ReadCurveRecord(in, type, block, 0);
    else
        ok = ReadSurfaceRecord(in, type, block, 0);
    if (!ok) {
        ZKFree(block);
        return false;
    }
    // tg is set only on full success. If the closing key is missing it keeps null and 0, and the
    // finished record is released below according to its kind.
    if (in.Close("GTypedGeometry")) {
        tg->pRecord = block;
        tg->type = type;
        return true;
    }
    if (IsCurveCode(type)) {
        // A temporary typed curve lends the block the form that the release needs; it frees the
        // record's arrays and the block together.
        GTypedCurve tc{block, type};
        text::ReleaseTypedCurve(&tc);
    } else if (type != GEOM_POINT) {
        // Here the contents and the block go in two steps, contents first, since they are found
        // through the block.
        text::ReleaseSurfaceRecord(type, block);
        ZKFree(block);
    } else {
        ZKFree(block);
    }
    return false;
}

// Runs a reader on a usable stream and record: a null one is status 5.  Status 1 until the
// closing key has been read.
template <typename R, typename F>
void Read(std::FILE* f, R* r, long* status, F read)
{
    Status st(status);
    if (f == nullptr || r == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The token reader lives for this one call and reports into st, so every failure inside a body
    // reader ends in the caller's status.
    In in(f, st);
    // Only a failure that left no status of its own becomes a text error; a more exact one, such
    // as lack of memory, is kept.
    if (!read(in, r) && st.ok())
        st.Fail(ZK_TEXT_ERROR);
}

}  // namespace

// Exported readers.  See spacekit.h.

void ZKRead_GPoint(FILE* f, GPoint* p, long* status)
{
    Read(f, p, status, [](In& in, GPoint* r) { return ReadPointBody(in, r); });
}
void ZKRead_GLine(FILE* f, GLine* l, long* status)
{
    Read(f, l, status, [](In& in, GLine* r) { return ReadLineBody(in, r); });
}
void ZKRead_GLineString(FILE* f, GLineString* ls, long* status)
{
    Read(f, ls, status, [](In& in, GLineString* r) { return ReadLineStringBody(in, r); });
}
void ZKRead_GEllipse(FILE* f, GEllipse* e, long* status)
{
    Read(f, e, status, [](In& in, GEllipse* r) { return ReadEllipseBody(in, r); });
}
void ZKRead_GArc(FILE* f, GArc* a, long* status)
{
    Read(f, a, status, [](In& in, GArc* r) { return ReadArcBody(in, r); });
}
void ZKRead_GBspCurve(FILE* f, GBspCurve* b, long* status)
{
    // A record read on its own starts at depth 0 and so has the full nesting limit below it.
    Read(f, b, status, [](In& in, GBspCurve* r) { return ReadBspCurveBody(in, r, 0); });
}
void ZKRead_GComplexString(FILE* f, GComplexString* cs, long* status)
{
    Read(f, cs, status, [](In& in, GComplexString* r) { return ReadComplexStringBody(in, r, 0); });
}
void ZKRead_GBoundaries(FILE* f, GBoundaries* b, long* status)
{
    Read(f, b, status, [](In& in, GBoundaries* r) { return ReadBoundariesBody(in, r, 0); });
}
void ZKRead_GTypedCurve(FILE* f, GTypedCurve* tc, long* status)
{
    Read(f, tc, status, [](In& in, GTypedCurve* r) { return ReadTypedCurveBody(in, r, 0); });
}
void ZKRead_GCone(FILE* f, GCone* c, long* status)
{
    Read(f, c, status, [](In& in, GCone* r) { return ReadConeBody(in, r, 0); });
}
void ZKRead_GPlane(FILE* f, GPlane* p, long* status)
{
    Read(f, p, status, [](In& in, GPlane* r) { return ReadPlaneBody(in, r, 0); });
}
void ZKRead_GSphere(FILE* f, GSphere* s, long* status)
{
    Read(f, s, status, [](In& in, GSphere* r) { return ReadSphereBody(in, r, 0); });
}
void ZKRead_GTorus(FILE* f, GTorus* t, long* status)
{
    Read(f, t, status, [](In& in, GTorus* r) { return ReadTorusBody(in, r, 0); });
}
void ZKRead_GProjection(FILE* f, GProjection* p, long* status)
{
    Read(f, p, status, [](In& in, GProjection* r) { return ReadProjectionBody(in, r, 0); });
}
void ZKRead_GRevolution(FILE* f, GRevolution* v, long* status)
{
    Read(f, v, status, [](In& in, GRevolution* r) { return ReadRevolutionBody(in, r, 0); });
}
void ZKRead_GRuled(FILE* f, GRuled* v, long* status)
{
    Read(f, v, status, [](In& in, GRuled* r) { return ReadRuledBody(in, r, 0); });
}
void ZKRead_GBspSurface(FILE* f, GBspSurface* s, long* status)
{
    Read(f, s, status, [](In& in, GBspSurface* r) { return ReadBspSurfaceBody(in, r, 0); });
}
void ZKRead_GPolyMesh(FILE* f, GPolyMesh* m, long* status)
{
    // No depth is passed, as a mesh cannot nest.
    Read(f, m, status, [](In& in, GPolyMesh* r) { return ReadPolyMeshBody(in, r); });
}
void ZKRead_GTypedSurface(FILE* f, GTypedSurface* ts, long* status)
{
    Read(f, ts, status, [](In& in, GTypedSurface* r) { return ReadTypedSurfaceBody(in, r, 0); });
}
void ZKRead_GTypedGeometry(FILE* f, GTypedGeometry* tg, long* status)
{
    Read(f, tg, status, [](In& in, GTypedGeometry* r) { return ReadTypedGeometryBody(in, r); });
}
