// The keyed text readers.  Input is outside text: tokens are read bounded, numbers parsed
// whole and independent of the locale, every count is checked before it sizes a block, nesting
// is bounded, and a failed read leaves no block behind.
#include "keyed_text.h"

#include <cstring>

using namespace planekit;

namespace {

using In = keyed::TokenReader;

// Each step of the chain runs only if the one before it succeeded, so the keys must come in this
// order. The record owns no block, so a failure has nothing to release, but a coordinate may
// already have been overwritten.
bool ReadPointBody(In& in, GPoint2d* p)
{
    return in.AwaitSection("GPoint2d", true) && in.Key2("position", &p->position.x, &p->position.y) &&
           in.AwaitSection("GPoint2d", false);
}

bool ReadLineBody(In& in, GLine2d* l)
{
    // The direction is read into locals because it is not stored as read: it goes through
    // BuildUnitVector2d first, and only once both components have arrived.
    double dx = 0.0, dy = 0.0;
    if (!(in.AwaitSection("GLine2d", true) && in.Key2("rootPoint", &l->rootPoint.x, &l->rootPoint.y) &&
          in.Key2("direction", &dx, &dy)))
        return false;
    l->direction = BuildUnitVector2d(dx, dy);
    return in.Key1("start", &l->start) && in.Key1("end", &l->end) && in.AwaitSection("GLine2d", false);
}

// Reads the count into a local first, then the points, and lets Points set the record's own count
// along with the block. The record's count therefore never runs ahead of the points while a read
// is under way.
bool ReadLineStringBody(In& in, GLineString2d* ls)
{
    // Cleared before the first token, so the release below can meet only a block made by this
    // read. A block the record held on entry is overwritten here, not released; that is the
    // caller's business.
    ls->pPoints = nullptr;
    ls->numPoints = 0;
    std::uint32_t n = 0;
    if (!in.AwaitSection("GLineString2d", true) || !in.Count("numPoints", &n))
        return false;
    // Nothing has been allocated up to here, so these early exits return without a release.
    if (!in.Bounded(n))
        return false;
    if (in.Points("pPoints", &ls->pPoints, &ls->numPoints, n) && in.Byte("form", &ls->form) &&
        in.Byte("scope", &ls->scope) && in.AwaitSection("GLineString2d", false))
        return true;
    // Reached when the points, a byte after them or the closing marker failed; the points may be
    // there in part or in full, and they go with the failed record.
    ReleaseLineString(ls);
    return false;
}

bool ReadRectangleBody(In& in, GRectangle2d* r)
{
    return in.AwaitSection("GRectangle2d", true) && in.Key2("anchorPoint", &r->anchorPoint.x, &r->anchorPoint.y) &&
           in.Key2("widthVector", &r->widthVector.x, &r->widthVector.y) &&
           in.Key1("heightWidthRatio", &r->heightWidthRatio) && in.AwaitSection("GRectangle2d", false);
}

bool ReadEllipseBody(In& in, GEllipse2d* e)
{
    return in.AwaitSection("GEllipse2d", true) && in.Key2("center", &e->center.x, &e->center.y) &&
           in.Key2("majorAxis", &e->majorAxis.x, &e->majorAxis.y) && in.Key1("minorMajorRatio", &e->minorMajorRatio) &&
           in.Byte("orientation", &e->orientation) && in.AwaitSection("GEllipse2d", false);
}

// An arc holds a whole GEllipse2d section inside its own, followed by the two angles. The ellipse
// is read into a temporary and its four fields are copied over only once that inner section has
// closed.
bool ReadArcBody(In& in, GArc2d* a)
{
    GEllipse2d e{};
    if (!in.AwaitSection("GArc2d", true) || !ReadEllipseBody(in, &e))
        return false;
    a->center = e.center;
    a->majorAxis = e.majorAxis;
    a->minorMajorRatio = e.minorMajorRatio;
    a->orientation = e.orientation;
    return in.Key1("startAngle", &a->startAngle) && in.Key1("endAngle", &a->endAngle) &&
           in.AwaitSection("GArc2d", false);
}

// Declared ahead because the readers call each other: a typed curve may hold a spline or a complex
// string, and both of those hold typed curves.
bool ReadTypedBody(In& in, GTypedCurve2d* tc, const char* name, int depth);

// Reads the scalars and counts first, checks them against each other, then fills the arrays. depth
// is the level of this curve; a curve nested in it is read one level deeper.
bool ReadBspBody(In& in, GBspCurve2d* b, int depth)
{
    // All four pointers are nulled before anything can fail, since the fail helper passes the
    // whole record to ReleaseBspCurve whichever of them have been filled by then.
    b->pPoles = nullptr;
    b->pWeights = nullptr;
    b->pKnots = nullptr;
    b->pCurve = nullptr;
    b->numPoles = 0;
    b->numKnots = 0;
    const auto fail = [&] {
        ReleaseBspCurve(b);
        return false;
    };
    std::uint32_t numPoles = 0, numKnots = 0;
    if (!in.AwaitSection("GBspCurve2d", true) || !in.Byte("order", &b->order) || !in.Count("numPoles", &numPoles))
        return false;
    if (!in.Bounded(numPoles))
        return false;
    if (!in.Count("numKnots", &numKnots))
        return fail();
    // Knots that disagree with the poles and the order would send every later use of the curve
    // past its arrays: refused before they size a block.
    if (b->order == 0 || numPoles == 0 || static_cast<std::uint64_t>(numKnots) != numPoles + std::uint64_t{b->order}) {
        in.Fail(ZK_TEXT_ERROR);
        return fail();
    }
    if (!in.Bounded(numKnots) || !in.Flag("rational", &b->rational))
        return fail();
    if (!in.Points("pPoles", &b->pPoles, &b->numPoles, numPoles))
        return fail();
    // Weights are present only for a rational curve, one per pole. They have no count of their own
    // in the record, hence the null pointer; the cast is needed because the template cannot deduce
    // its Count type from a bare nullptr.
    if (b->rational != 0 && !in.Values("pWeights", &b->pWeights, static_cast<std::uint32_t*>(nullptr), numPoles))
        return fail();
    std::int32_t flag = 0;
    if (!(in.Values("pKnots", &b->pKnots, &b->numKnots, numKnots) && in.Key1("length", &b->length) &&
          in.Byte("form", &b->form) && in.Byte("scope", &b->scope) && in.Byte("properties", &b->properties) &&
          in.Flag("curve_flag", &flag)))
        return fail();
    // The flag says whether a nested typed curve follows. Its block is hung on the record before
    // it is read, so a failure inside it is cleaned up with the rest of the spline.
    if (flag != 0) {
        if ((b->pCurve = in.Array<GTypedCurve2d>(1)) == nullptr)
            return fail();
        if (!ReadTypedBody(in, b->pCurve, "GTypedCurve2d", depth + 1))
            return fail();
    }
    if (!in.AwaitSection("GBspCurve2d", false))
        return fail();
    return true;
}

// Which keys are expected depends on values read earlier: the fit type, the two tangent flags and
// the knot count. The writer makes the same choices, so a change of order or condition has to be
// made on both sides.
bool ReadFitBody(In& in, GFitCurve2d* f)
{
    f->pPoints = nullptr;
    f->pars = nullptr;
    f->pKnots = nullptr;
    f->numKnots = 0;
    f->numPoints = 0;
    const auto fail = [&] {
        ReleaseFitCurve(f);
        return false;
    };
    std::uint32_t n = 0;
    if (!in.AwaitSection("GFitCurve2d", true) || !in.Count("numPoints", &n))
        return false;
    if (!in.Bounded(n))
        return false;
    if (!in.Points("pPoints", &f->pPoints, &f->numPoints, n) || !in.Byte("fitType", &f->fitType))
        return fail();
    // Type 0 ends after the points and the type itself. Type 1 goes on with the order but has no
    // tolerance; types from 2 up have fitTol as well.
    if (f->fitType != 0) {
        if (!in.Byte("order", &f->order))
            return fail();
        if (f->fitType > 1 && !in.Key1("fitTol", &f->fitTol))
            return fail();
        if (!in.Byte("closedForm", &f->closedForm) || !in.Flag("inpStTan", &f->inpStTan))
            return fail();
        if (f->inpStTan != 0 && !in.Key2("startTan", &f->startTan.x, &f->startTan.y))
            return fail();
        if (!in.Flag("inpEndTan", &f->inpEndTan))
            return fail();
        if (f->inpEndTan != 0 && !in.Key2("endTan", &f->endTan.x, &f->endTan.y))
            return fail();
        int which = 0;
        // The parameters are optional and no flag announces them, so the next key decides: "pars"
        // means they follow, "numKnots" means they were left out.
        if (!in.AwaitEither("pars", "numKnots", &which))
            return fail();
        if (which == 0) {
            // The key "pars" has already been consumed, so the array is filled directly; Values
            // would wait for the key a second time. There is one parameter for each point, so n
            // serves as the count.
            if (!FillArray(in.status(), &f->pars, static_cast<std::uint32_t*>(nullptr), n,
                           [&](double& v) { return in.Double(&v); }))
                return fail();
            if (!in.Await("numKnots"))
                return fail();
        }
        std::int32_t numKnots = 0;
        // On both paths the key "numKnots" has been read by now and only its value is left.
        if (!in.FlagValue(&numKnots))
            return fail();
        // Refused before the casts below, where -1 would turn into 4294967295.
        if (numKnots < 0) {
            in.Fail(ZK_TEXT_ERROR);
            return fail();
        }
        // A count of 0 has no pKnots section at all, and the pointer stays null.
        if (numKnots != 0) {
            if (!in.Bounded(static_cast<std::uint32_t>(numKnots)) ||
                !in.Values("pKnots", &f->pKnots, &f->numKnots, static_cast<std::uint32_t>(numKnots)))
                return fail();
        }
    }
    if (!in.AwaitSection("GFitCurve2d", false))
        return fail();
    return true;
}

// Members are typed curves read one level below this string, which is what makes the nesting limit
// in ReadTypedBody take effect for strings within strings.
bool ReadComplexBody(In& in, GComplexString2d* cs, int depth)
{
    cs->pCurves = nullptr;
    cs->numCurves = 0;
    std::uint32_t n = 0;
    if (!in.AwaitSection("GComplexString2d", true) || !in.Count("numCurves", &n))
        return false;
    // The count is set by the fill together with the block, so after a member fails the release
    // works from what the record holds, not from the number the text announced.
    if (!FillArray(in.status(), &cs->pCurves, &cs->numCurves, n,
                   [&](GTypedCurve2d& member) { return ReadTypedBody(in, &member, "GTypedCurve2d", depth + 1); })) {
        ReleaseComplexString(cs);
        return false;
    }
    if (in.Byte("form", &cs->form) && in.Byte("scope", &cs->scope) && in.AwaitSection("GComplexString2d", false))
        return true;
    ReleaseComplexString(cs);
    return false;
}

bool ReadBoundariesBody(In& in, GBoundaries2d* b)
{
    b->pBoundaries = nullptr;
    b->numBoundaries = 0;
    std::uint32_t n = 0;
    if (!in.AwaitSection("GBoundaries2d", true) || !in.Count("numBoundaries", &n))
        return false;
    // An empty set skips the fill and keeps the null pointer and zero count set above.
    if (n != 0) {
        // Every boundary starts again at depth 0, since boundaries lie side by side and do not
        // nest in one another.
        if (!FillArray(in.status(), &b->pBoundaries, &b->numBoundaries, n,
                       [&](GComplexString2d& string) { return ReadComplexBody(in, &string, 0); })) {
            ReleaseBoundaries(b);
            return false;
        }
    }
    if (in.AwaitSection("GBoundaries2d", false))
        return true;
    ReleaseBoundaries(b);
    return false;
}

// Reads the type, allocates the record block and hands it to the reader for that type. name is the
// section to expect, and it also decides whether a point is allowed.
bool ReadTypedBody(In& in, GTypedCurve2d* tc, const char* name, int depth)
{
    tc->pRecord = nullptr;
    // Checked before any token is read or block made, so deeply nested text stops here instead of
    // using up the call stack.
    if (depth > kMaxReadDepth)
        return in.Fail(ZK_TEXT_ERROR);
    unsigned char type = 0;
    if (!in.AwaitSection(name, true) || !in.Byte("type", &type))
        return false;
    tc->type = type;
    // The block has the same size whatever the type and comes zero-filled, so fields the body
    // reader has not reached are zero if the read stops early.
    tc->pRecord = in.Array<unsigned char>(ZK_CURVE2D_BLOCK_SIZE);
    if (tc->pRecord == nullptr)
        return false;
    void* rec = tc->pRecord;
    bool ok = false;
    switch (type) {
    case GEOM_LINE2D:
        ok = ReadLineBody(in, static_cast<GLine2d*>(rec));
        break;
    case GEOM_LINESTRING2D:
        ok = ReadLineStringBody(in, static_cast<GLineString2d*>(rec));
        break;
    case GEOM_RECTANGLE2D:
        ok = ReadRectangleBody(in, static_cast<GRectangle2d*>(rec));
        break;
    case GEOM_COMPLEXSTRING2D:
        // The string keeps the depth of the typed curve around it; only its members count as a
        // level deeper.
        ok = ReadComplexBody(in, static_cast<GComplexString2d*>(rec), depth);
        break;
    case GEOM_ELLIPSE2D:
        ok = ReadEllipseBody(in, static_cast<GEllipse2d*>(rec));
        break;
    case GEOM_ARC2D:
        ok = ReadArcBody(in, static_cast<GArc2d*>(rec));
        break;
    case GEOM_BSPCURVE2D:
        ok = ReadBspBody(in, static_cast<GBspCurve2d*>(rec), depth);
        break;
    case GEOM_FITCURVE2D:
        ok = ReadFitBody(in, static_cast<GFitCurve2d*>(rec));
        break;
    case GEOM_POINT2D:
        // A point is accepted only in a GTypedGeometry2d section. Nested curves are read under the
        // name GTypedCurve2d, so a point cannot be a member of a complex string or hang on a
        // spline.
        ok = std::strcmp(name, "GTypedGeometry2d") == 0 ? ReadPointBody(in, static_cast<GPoint2d*>(rec))
                                                        : in.Fail(ZK_TEXT_ERROR);
        break;
    default:
        ok = in.Fail(ZK_TEXT_ERROR);
        break;
    }
    if (ok && in.AwaitSection(name, false))
        return true;
    // Covers a failed body, an unknown type and a missing closing marker alike: the record block
    // must not outlive any of them.
    ReleaseTypedCurve(tc);
    return false;
}

// The frame of every exported reader: 5 for a null argument, else 1 until the section closes.
template <typename R, typename F>
void Run(std::FILE* f, R* record, long* status, F body)
{
    // The outcome is gathered in a local and copied to the caller after the inner block has ended
    // the Status. The copy is unconditional, so status must not be null.
    long code = 0;
    {
        Status st(&code);
        if (f == nullptr || record == nullptr) {
            st.Fail(ZK_INVALID_ARG);
        } else {
            In in(f, st);
            // A body that returns false is reported as a failure here, whether or not it recorded
            // one itself.
            if (!body(in, record))
                st.Fail(ZK_TEXT_ERROR);
        }
    }
    *status = code;
}

}  // namespace

void ZKRead_GPoint2d(std::FILE* f, GPoint2d* p, long* status)
{
    Run(f, p, status, ReadPointBody);
}
void ZKRead_GLine2d(std::FILE* f, GLine2d* l, long* status)
{
    Run(f, l, status, ReadLineBody);
}
void ZKRead_GLineString2d(std::FILE* f, GLineString2d* ls, long* status)
{
    // Done before Run as well, because Run does not call the body when f is null; the caller then
    // still gets an empty line string and not stale pointers.
    if (ls != nullptr) {
        ls->pPoints = nullptr;
        ls->numPoints = 0;
    }
    Run(f, ls, status, ReadLineStringBody);
}
void ZKRead_GRectangle2d(std::FILE* f, GRectangle2d* r, long* status)
{
    Run(f, r, status, ReadRectangleBody);
}
void ZKRead_GEllipse2d(std::FILE* f, GEllipse2d* e, long* status)
{
    Run(f, e, status, ReadEllipseBody);
}
void ZKRead_GArc2d(std::FILE* f, GArc2d* a, long* status)
{
    Run(f, a, status, ReadArcBody);
}
void ZKRead_GBspCurve2d(std::FILE* f, GBspCurve2d* b, long* status)
{
    // The lambda supplies the starting depth of 0, as Run calls its body with only the reader and
    // the record.
    Run(f, b, status, [](In& in, GBspCurve2d* r) { return ReadBspBody(in, r, 0); });
}
void ZKRead_GFitCurve2d(std::FILE* f, GFitCurve2d* fit, long* status)
{
    Run(f, fit, status, ReadFitBody);
}
void ZKRead_GComplexString2d(std::FILE* f, GComplexString2d* cs, long* status)
{
    Run(f, cs, status, [](In& in, GComplexString2d* r) { return ReadComplexBody(in, r, 0); });
}
void ZKRead_GBoundaries2d(std::FILE* f, GBoundaries2d* b, long* status)
{
    Run(f, b, status, ReadBoundariesBody);
}
void ZKRead_GTypedCurve2d(std::FILE* f, GTypedCurve2d* tc, long* status)
{
    Run(f, tc, status, [](In& in, GTypedCurve2d* r) { return ReadTypedBody(in, r, "GTypedCurve2d", 0); });
}
void ZKRead_GTypedGeometry2d(std::FILE* f, GTypedGeometry2d* tg, long* status)
{
    // Geometry shares the typed curve reader through a temporary. Pointer and type are copied back
    // after a failure too, so the caller's record does not keep its old values; ownership of the
    // block passes to it.
    Run(f, tg, status, [](In& in, GTypedGeometry2d* r) {
        GTypedCurve2d as{nullptr, 0};
        const bool ok = ReadTypedBody(in, &as, "GTypedGeometry2d", 0);
        r->pRecord = as.pRecord;
        r->type = as.type;
        return ok;
    });
}
