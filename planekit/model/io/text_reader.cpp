// The plain numeric reader: records as bare numbers in a fixed order, or, where the caller asks,
// the spline library's own text of the interchange curve.  The numbers are outside input: each
// must convert whole (a number that does not, or the end of input, is status 1), counts are
// checked before they size a block, and a failed read leaves nothing allocated.
#include "keyed_text.h"

#include <cstring>

using namespace planekit;
using In = keyed::TokenReader;

namespace {

// ArcNumbers multiplies both angles by this on behalf of ZKReadGTypedCurve2d, whose text gives
// arcs in degrees: 90 is stored as about 1.5708. The other arc readers pass 1.0 and keep the
// angles as written.
constexpr double kDegree = 0.017453292519943295;

bool D(In& in, double* v)
{
    return in.Double(v);
}
bool XY(In& in, double* x, double* y)
{
    return in.Double(x) && in.Double(y);
}
bool Pos(In& in, tagGPosition2d* p)
{
    return XY(in, &p->x, &p->y);
}
bool Vec(In& in, tagGVector2d* v)
{
    return XY(in, &v->x, &v->y);
}
// A byte read through a 16- or 32-bit temporary ("%hu", "%hd", "%d"): its low byte is kept.
bool Byte(In& in, unsigned char* b)
{
    // A value outside the byte range wraps instead of failing: 258 is stored as 2 and -1 as 255.
    // Only a token that is not a whole number stops the read.
    long long n = 0;
    if (!in.Integer(&n))
        return false;
    *b = static_cast<unsigned char>(n);
    return true;
}
// Unlike Byte, this refuses what the target cannot hold: 2147483648 fails with ZK_TEXT_ERROR,
// while -2147483648 is accepted. The target is written only on success.
bool Int32(In& in, std::int32_t* v)
{
    long long n = 0;
    if (!in.Integer(&n))
        return false;
    if (n < INT32_MIN || n > INT32_MAX)
        return in.Fail(ZK_TEXT_ERROR);
    *v = static_cast<std::int32_t>(n);
    return true;
}
// A count of "%d" or "%lu": a negative count is refused (1); one beyond the read bound is 6.
bool Count(In& in, std::uint32_t* v)
{
    long long n = 0;
    if (!in.Integer(&n))
        return false;
    // The range is tested on the 64-bit value before the cast, because -1 would otherwise become
    // 4294967295 and pass for a huge count.
    if (n < 0 || n > 0xFFFFFFFFLL)
        return in.Fail(ZK_TEXT_ERROR);
    *v = static_cast<std::uint32_t>(n);
    return true;
}

// The record from the library's text: BSReadCurve, the kind's converter, and the library record
// freed on every path (a failed free is `freeCode` when nothing failed before).
template <typename R>
void FromInterchange(std::FILE* f, R* record, void (*convert)(const ZDLbsp_curve*, R*, long*), long freeCode,
                     Status& st)
{
    // Starts null so that the cleanup at the end can tell whether there is a library record to
    // free, whatever the read code was.
    ZDLbsp_curve* curve = nullptr;
    long rc = 0;
    BSReadCurve(f, &curve, &rc);
    // A read can fail through its code or by yielding no curve. Either way the converter is
    // skipped, so it is never given a null curve.
    if (rc != 0 || curve == nullptr) {
        st.Fail(ZK_LIBRARY_ERROR);
    } else {
        // The converter reports into its own variable, and its code is taken before the free
        // below, so a conversion failure outranks a failed free.
        long nested = 0;
        convert(curve, record, &nested);
        st.Take(nested);
    }
    if (curve != nullptr) {
        // The read may have left an error here; clearing it keeps that error from being mistaken
        // for a failed free.
        rc = 0;
        BSfreecv(&rc, curve);
        if (rc != 0)
            st.Fail(freeCode);
    }
}

// The text holds the root point, a direction of any length, then the start and end parameters. The
// direction is normalised, so 3 4 is stored as 0.6 0.8, but the parameters are not rescaled to
// match.
bool LineNumbers(In& in, GLine2d* l)
{
    double dx = 0.0, dy = 0.0;
    if (!Pos(in, &l->rootPoint) || !XY(in, &dx, &dy))
        return false;
    l->direction = BuildUnitVector2d(dx, dy);
    return D(in, &l->start) && D(in, &l->end);
}

// Reads the count, that many points, then form and scope. Form and scope are taken from the text
// as they are and not derived from the points. On failure the record is left empty.
bool LineStringNumbers(In& in, GLineString2d* ls)
{
    // Cleared before the first read that can fail, so that an early return or a release never
    // meets a stale pointer from the caller's record.
    ls->pPoints = nullptr;
    ls->numPoints = 0;
    std::uint32_t n = 0;
    if (!Count(in, &n))
        return false;
    if (!FillArray(in.status(), &ls->pPoints, &ls->numPoints, n, [&](tagGPosition2d& p) { return Pos(in, &p); })) {
        ReleaseLineString(ls);
        return false;
    }
    if (Byte(in, &ls->form) && Byte(in, &ls->scope))
        return true;
    ReleaseLineString(ls);
    return false;
}

bool EllipseNumbers(In& in, GEllipse2d* e)
{
    return Pos(in, &e->center) && Vec(in, &e->majorAxis) && D(in, &e->minorMajorRatio) && Byte(in, &e->orientation);
}

// An arc is an ellipse's numbers followed by two angles, so the ellipse reader does the first part
// into a local. Nothing is stored in the arc until all of the ellipse's numbers have been read.
bool ArcNumbers(In& in, GArc2d* a, double unit)
{
    GEllipse2d e{};
    if (!EllipseNumbers(in, &e))
        return false;
    a->center = e.center;
    a->majorAxis = e.majorAxis;
    a->minorMajorRatio = e.minorMajorRatio;
    a->orientation = e.orientation;
    if (!D(in, &a->startAngle) || !D(in, &a->endAngle))
        return false;
    // Scaling waits until both angles are in; a failure on the second leaves the first unscaled in
    // a record the caller must discard.
    a->startAngle *= unit;
    a->endAngle *= unit;
    return true;
}

// The layout depends on its own values: the fit type, the two tangent flags and the two array
// flags decide which numbers follow. Skipping or adding one read puts every later number out of
// step, so the order here is the format.
bool FitNumbers(In& in, GFitCurve2d* f)
{
    f->pPoints = nullptr;
    f->pars = nullptr;
    f->pKnots = nullptr;
    f->numKnots = 0;
    f->numPoints = 0;
    // From the first array onwards each failure leaves through here, so the points, parameters and
    // knots read so far are freed together. The failed count before it needs no release, since
    // nothing is allocated yet.
    const auto fail = [&] {
        ReleaseFitCurve(f);
        return false;
    };
    std::uint32_t n = 0;
    if (!Count(in, &n))
        return false;
    if (!FillArray(in.status(), &f->pPoints, &f->numPoints, n, [&](tagGPosition2d& p) { return Pos(in, &p); }))
        return fail();
    if (!Byte(in, &f->fitType))
        return fail();
    // Type 0 ends after the points. Order, tolerance, closed form and tangents are not in the text
    // and are not written here, and the parameter and knot arrays stay null.
    if (f->fitType == 0)
        return true;
    if (!Byte(in, &f->order))
        return fail();
    // Only type 2 carries a tolerance in the text; for other types the field keeps what it held.
    if (f->fitType == 2 && !D(in, &f->fitTol))
        return fail();
    if (!Byte(in, &f->closedForm) || !Int32(in, &f->inpStTan))
        return fail();
    // A zero flag means no vector follows, and the tangent field is then left as it was.
    if (f->inpStTan != 0 && !Vec(in, &f->startTan))
        return fail();
    if (!Int32(in, &f->inpEndTan))
        return fail();
    if (f->inpEndTan != 0 && !Vec(in, &f->endTan))
        return fail();
    std::int32_t flag = 0;
    if (!Int32(in, &flag))
        return fail();
    if (flag != 0) {
        // Parameters come one per point, so the point count n is reused and there is no count to
        // store, hence the null count pointer. Knots below have their own count in the text.
        if (!FillArray(in.status(), &f->pars, static_cast<std::uint32_t*>(nullptr), n,
                       [&](double& v) { return D(in, &v); }))
            return fail();
    }
    if (!Int32(in, &flag))
        return fail();
    if (flag != 0) {
        std::uint32_t k = 0;
        if (!Count(in, &k))
            return fail();
        if (!FillArray(in.status(), &f->pKnots, &f->numKnots, k, [&](double& v) { return D(in, &v); }))
            return fail();
    }
    return true;
}

bool TypedOpt(std::FILE* file, In& in, long fromInterchange, GTypedCurve2d* tc, bool geometry, int depth);

// Each member is written as its own interchange flag followed by a typed curve, so one string can
// mix both forms. This and TypedOpt call each other, and depth grows by one for each level of
// nesting.
bool ComplexNumbers(std::FILE* file, In& in, GComplexString2d* cs, int depth)
{
    cs->pCurves = nullptr;
    cs->numCurves = 0;
    std::uint32_t n = 0;
    if (!Count(in, &n))
        return false;
    if (!FillArray(in.status(), &cs->pCurves, &cs->numCurves, n, [&](GTypedCurve2d& member) {
            // Points are refused as members (geometry is false). A member that fails has already
            // released its own block in TypedOpt; the release after FillArray deals with the
            // string itself.
            std::int32_t flag = 0;
            return Int32(in, &flag) && TypedOpt(file, in, flag, &member, false, depth + 1);
        })) {
        ReleaseComplexString(cs);
        return false;
    }
    if (Byte(in, &cs->form) && Byte(in, &cs->scope))
        return true;
    ReleaseComplexString(cs);
    return false;
}

// The kind's reader that takes the interchange text when asked, else its numbers.
template <typename R>
bool Either(std::FILE* file, In& in, long fromInterchange, R* rec, bool (*numbers)(In&, R*),
            void (*convert)(const ZDLbsp_curve*, R*, long*), long freeCode)
{
    if (fromInterchange == 0)
        return numbers(in, rec);
    // The library reads from the file itself, not through the token reader, but reports into the
    // same status, so in.ok() covers both routes.
    FromInterchange(file, rec, convert, freeCode, in.status());
    return in.ok();
}

bool RectangleNumbers(In& in, GRectangle2d* r)
{
    return Pos(in, &r->anchorPoint) && Vec(in, &r->widthVector) && D(in, &r->heightWidthRatio);
}
// Gives ArcNumbers the two-argument shape that Either takes as a function pointer, with the angles
// stored unscaled.
bool ArcRadians(In& in, GArc2d* a)
{
    return ArcNumbers(in, a, 1.0);
}

// Allocates one block of a fixed size for whatever kind follows, reads the type code, then lets
// that kind's reader fill the block. On failure the block and what it owns are released before
// returning. The geometry flag admits a bare point, which is not a curve.
bool TypedOpt(std::FILE* file, In& in, long fromInterchange, GTypedCurve2d* tc, bool geometry, int depth)
{
    tc->pRecord = nullptr;
    // Nesting is set by the text, so this bound keeps the recursion from exhausting the stack. It
    // comes after the pointer is nulled, so the caller still gets an empty record.
    if (depth > kMaxReadDepth)
        return in.Fail(ZK_TEXT_ERROR);
    if ((tc->pRecord = in.Array<unsigned char>(ZK_CURVE2D_BLOCK_SIZE)) == nullptr)
        return false;
    void* rec = tc->pRecord;
    long long type = 0;
    bool ok = in.Integer(&type);
    if (ok) {
        // Stored before the kind's reader runs, so that the release at the end knows which kind of
        // record the block holds.
        tc->type = static_cast<unsigned char>(type);
        switch (tc->type) {
        case GEOM_LINE2D:
            ok = Either(file, in, fromInterchange, static_cast<GLine2d*>(rec), LineNumbers, ZKZDLbsp_curveToGLine2d,
                        ZK_LIBRARY_ERROR);
            break;
        case GEOM_LINESTRING2D:
            ok = Either(file, in, fromInterchange, static_cast<GLineString2d*>(rec), LineStringNumbers,
                        ZKZDLbsp_curveToGLineString2d, ZK_LIBRARY_ERROR);
            break;
        case GEOM_RECTANGLE2D:
            ok = Either(file, in, fromInterchange, static_cast<GRectangle2d*>(rec), RectangleNumbers,
                        ZKZDLbsp_curveToGRectangle2d, ZK_LIBRARY_ERROR);
            break;
        case GEOM_COMPLEXSTRING2D:
            // The interchange flag is not passed on: a complex string is always read as numbers
            // here, and each member brings its own flag.
            ok = ComplexNumbers(file, in, static_cast<GComplexString2d*>(rec), depth);
            break;
        case GEOM_ELLIPSE2D:
            ok = Either(file, in, fromInterchange, static_cast<GEllipse2d*>(rec), EllipseNumbers,
                        ZKZDLbsp_curveToGEllipse2d, ZK_RELEASE_ERROR);
            break;
        case GEOM_ARC2D:
            ok = Either(file, in, fromInterchange, static_cast<GArc2d*>(rec), ArcRadians, ZKZDLbsp_curveToGArc2d,
                        ZK_RELEASE_ERROR);
            break;
        case GEOM_BSPCURVE2D:
            // This kind has no numeric form, so the library's text is read whatever the flag says.
            FromInterchange(file, static_cast<GBspCurve2d*>(rec), ZKZDLbsp_curveToGBspCurve2d, ZK_LIBRARY_ERROR,
                            in.status());
            ok = in.ok();
            break;
        case GEOM_FITCURVE2D:
            // Fit curves are the reverse case: they exist only as numbers, and a request for
            // interchange text is refused.
            ok = fromInterchange != 0 ? in.Fail(ZK_INVALID_ARG) : FitNumbers(in, static_cast<GFitCurve2d*>(rec));
            break;
        case GEOM_POINT2D:
            ok = geometry ? Pos(in, &static_cast<GPoint2d*>(rec)->position) : in.Fail(ZK_INVALID_ARG);
            break;
        default:
            // A code this reader does not know: nothing more can be read in step with the text.
            ok = in.Fail(ZK_INVALID_ARG);
            break;
        }
    }
    if (ok)
        return true;
    ReleaseTypedCurve(tc);
    return false;
}

// The frame of every exported reader: 5 for a null argument; status 0 first, then the first
// failure.
template <typename R, typename F>
void Run(std::FILE* f, R* record, long* status, F body)
{
    // Built before the null checks so that they too have a status to report through.
    Status st(status);
    if (f == nullptr || record == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    In in(f, st);
    body(in, record);
}

}  // namespace

void ZKReadLine2d(std::FILE* f, long fromInterchange, GLine2d* l, long* status)
{
    Run(f, l, status, [&](In& in, GLine2d* r) {
        Either(f, in, fromInterchange, r, LineNumbers, ZKZDLbsp_curveToGLine2d, ZK_LIBRARY_ERROR);
    });
}

void ZKReadLineString2d(std::FILE* f, long fromInterchange, GLineString2d* ls, long* status)
{
    Run(f, ls, status, [&](In& in, GLineString2d* r) {
        Either(f, in, fromInterchange, r, LineStringNumbers, ZKZDLbsp_curveToGLineString2d, ZK_LIBRARY_ERROR);
    });
}

void ZKReadRectangle2d(std::FILE* f, long fromInterchange, GRectangle2d* rect, long* status)
{
    Run(f, rect, status, [&](In& in, GRectangle2d* r) {
        Either(f, in, fromInterchange, r, RectangleNumbers, ZKZDLbsp_curveToGRectangle2d, ZK_LIBRARY_ERROR);
    });
}

void ZKReadEllipse2d(std::FILE* f, long fromInterchange, GEllipse2d* e, long* status)
{
    Run(f, e, status, [&](In& in, GEllipse2d* r) {
        Either(f, in, fromInterchange, r, EllipseNumbers, ZKZDLbsp_curveToGEllipse2d, ZK_RELEASE_ERROR);
    });
}

void ZKReadArcOpt2d(std::FILE* f, long fromInterchange, GArc2d* a, long* status)
{
    Run(f, a, status, [&](In& in, GArc2d* r) {
        Either(f, in, fromInterchange, r, ArcRadians, ZKZDLbsp_curveToGArc2d, ZK_RELEASE_ERROR);
    });
}

void ZKReadArc2d(std::FILE* f, GArc2d* a, long* status)
{
    Run(f, a, status, [](In& in, GArc2d* r) { ArcRadians(in, r); });
}

void ZKReadGBspCurve2d(std::FILE* f, GBspCurve2d* b, long* status)
{
    Run(f, b, status, [&](In& in, GBspCurve2d* r) {
        FromInterchange(f, r, ZKZDLbsp_curveToGBspCurve2d, ZK_LIBRARY_ERROR, in.status());
    });
}

void ZKReadFitCurve2d(std::FILE* f, GFitCurve2d* fit, long* status)
{
    Run(f, fit, status, [](In& in, GFitCurve2d* r) { FitNumbers(in, r); });
}

void ZKReadComplexString2d(std::FILE* f, GComplexString2d* cs, long* status)
{
    Run(f, cs, status, [&](In& in, GComplexString2d* r) { ComplexNumbers(f, in, r, 0); });
}

void ZKReadBoundary2d(std::FILE* f, GBoundaries2d* b, long* status)
{
    Run(f, b, status, [&](In& in, GBoundaries2d* r) {
        r->pBoundaries = nullptr;
        r->numBoundaries = 0;
        std::uint32_t n = 0;
        // A count of zero is a valid empty set: the record stays null and empty, and the status
        // stays 0.
        if (!Count(in, &n) || n == 0)
            return;
        if (!FillArray(in.status(), &r->pBoundaries, &r->numBoundaries, n,
                       [&](GComplexString2d& string) { return ComplexNumbers(f, in, &string, 0); }))
            ReleaseBoundaries(r);
    });
}

void ZKReadTypedCurveOpt2d(std::FILE* f, long fromInterchange, GTypedCurve2d* tc, long* status)
{
    Run(f, tc, status, [&](In& in, GTypedCurve2d* r) { TypedOpt(f, in, fromInterchange, r, false, 0); });
}

void ZKReadTypedGeometry2d(std::FILE* f, long fromInterchange, GTypedGeometry2d* tg, long* status)
{
    Run(f, tg, status, [&](In& in, GTypedGeometry2d* r) {
        // The record is read as a typed curve and its two fields handed over afterwards, because
        // TypedOpt works on that type. They are copied on failure as well, which gives the caller
        // the emptied pointer instead of its old one.
        GTypedCurve2d as{nullptr, 0};
        TypedOpt(f, in, fromInterchange, &as, true, 0);
        r->pRecord = as.pRecord;
        r->type = as.type;
    });
}

// A separate format from TypedOpt: no interchange flag, arc angles in degrees, and no rectangles,
// complex strings, fit curves or points.
void ZKReadGTypedCurve2d(std::FILE* f, GTypedCurve2d* tc, long* status)
{
    Run(f, tc, status, [&](In& in, GTypedCurve2d* r) {
        r->pRecord = nullptr;
        if ((r->pRecord = in.Array<unsigned char>(ZK_CURVE2D_BLOCK_SIZE)) == nullptr)
            return;
        void* rec = r->pRecord;
        long long type = 0;
        bool ok = in.Integer(&type);
        if (ok) {
            // The type byte is stored once the kind's numbers are in.
            const unsigned char code = static_cast<unsigned char>(type);
            bool known = true;
            switch (code) {
            case GEOM_LINE2D:
                ok = LineNumbers(in, static_cast<GLine2d*>(rec));
                break;
            case GEOM_LINESTRING2D:
                ok = LineStringNumbers(in, static_cast<GLineString2d*>(rec));
                break;
            case GEOM_ELLIPSE2D:
                ok = EllipseNumbers(in, static_cast<GEllipse2d*>(rec));
                break;
            case GEOM_ARC2D:
                ok = ArcNumbers(in, static_cast<GArc2d*>(rec), kDegree);
                break;
            case GEOM_BSPCURVE2D:
                FromInterchange(f, static_cast<GBspCurve2d*>(rec), ZKZDLbsp_curveToGBspCurve2d, ZK_LIBRARY_ERROR,
                                in.status());
                ok = in.ok();
                break;
            default:
                // A code this reader has no numbers for leaves the caller's type byte as it was.
                known = false;
                ok = in.Fail(ZK_INVALID_ARG);
                break;
            }
            if (known) {
                // Set even when the numbers failed, so that the release below goes by the kind
                // that was being read.
                r->type = code;
            } else {
                // Nothing was read into the block, so it goes back whole whatever the old type said.
                ZKFree(r->pRecord);
                r->pRecord = nullptr;
            }
        }
        if (!ok)
            ReleaseTypedCurve(r);
    });
}
