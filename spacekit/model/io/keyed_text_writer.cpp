// The keyed text writers of the spatial records: one block per record, one value per line,
// nested records as whole blocks of their own, and the spline library's text of the interchange
// curve or surface where the caller asks for it.
#include "text_io.h"

using namespace spacekit;
using text::Exponent;

namespace {

// Line-level output for the record writers. A block opens with its name and a brace and closes
// with a brace and the name, as in GPoint{ and }GPoint. Each method returns false on failure, so
// the writers chain them with && and stop at the first line that could not be written.
class Out {
public:
    Out(std::FILE* f, Status& st) : w_(f, st) {}
    bool Line(const char* s) { return w_.Text(s) && w_.Text("\n"); }
    bool Open(const char* name) { return w_.Text(name) && w_.Text("{\n"); }
    bool Close(const char* name) { return w_.Text("}") && w_.Text(name) && w_.Text("\n"); }
    // The text made by Exponent is a temporary that lives until the end of this full expression,
    // so its c_str() is still valid while Line writes it.
    bool Value(double v) { return Line(Exponent(v).c_str()); }
    template <typename T>
    bool XYZ(const T& p)
    {
        return Value(p.x) && Value(p.y) && Value(p.z);
    }
    // Also used for unit vectors: writing needs only x, y and z, so directions have no method of
    // their own, unlike in the reader.
    template <typename T>
    bool KeyP(const char* key, const T& p)
    {
        return Line(key) && XYZ(p);
    }
    // A double goes on the line below its key, whereas KeyU and KeyL put an integer on the key's
    // own line, as in numPoints 3.
    bool KeyD(const char* key, double v) { return Line(key) && Value(v); }
    // The parameter type widens bytes and 32-bit counts to unsigned long, which is what %lu
    // requires; passing them straight to the format would not match it.
    bool KeyU(const char* key, unsigned long v) { return w_.Format("%s %lu\n", key, v); }
    bool KeyL(const char* key, long v) { return w_.Format("%s %ld\n", key, v); }
    // A point array: one empty line between points, none after the last.
    template <typename T>
    bool Points(const char* key, const T* p, std::uint64_t n)
    {
        if (!Line(key))
            return false;
        // For 3 points the empty line follows points 0 and 1 but not 2. With n at 0 only the key
        // is written and p is not touched, so it may be null.
        for (std::uint64_t i = 0; i < n; ++i)
            if (!XYZ(p[i]) || (i + 1 < n && !Line("")))
                return false;
        return true;
    }
    // One value per line with no empty lines between them, unlike Points; used for weights, knots
    // and mesh parameters.
    bool Values(const char* key, const double* v, std::uint64_t n)
    {
        if (!Line(key))
            return false;
        for (std::uint64_t i = 0; i < n; ++i)
            if (!Value(v[i]))
                return false;
        return true;
    }
    // uMin, vMin, uMax, vMax when the range is in force (uvRange above 1).
    template <typename R>
    bool Range(const R& r)
    {
        // The same test as the reader's ReadRange. The two must agree, or the reader would wait
        // for bounds that were not written.
        if (r.uvRange <= 1)
            return true;
        return KeyD("uMin", r.uMin) && KeyD("vMin", r.vMin) && KeyD("uMax", r.uMax) && KeyD("vMax", r.vMax);
    }
    // Sets the status and returns false, so a writer can return it directly.
    bool Invalid() { return w_.status().Fail(ZK_INVALID_ARG); }
    bool ok() const { return const_cast<Out*>(this)->w_.status().ok(); }
    Status& status() { return w_.status(); }
    std::FILE* file() const { return w_.file(); }

private:
    // Holds the stream and the status, so it is the one path by which the methods above write and
    // report.
    text::LineWriter w_;
};

// The interchange section and the closing line: the record's converter, the library's text
// between the markers, the temporary record released on every path.  Without the section only
// the closing line.
template <typename R>
bool CurveSectionAndClose(Out& o, int with, const R& r, void (*convert)(const R*, ZDLbsp_curve**, long*),
                          const char* name)
{
    // A failure noted earlier in the status ends the work before any conversion is started.
    if (!o.ok())
        return false;
    if (with == 0)
        return o.Close(name);
    Status& st = o.status();
    LibraryCurve lib(st);
    // The converter reports into a status supplied by Run, and nothing of the section is written
    // unless it succeeded, so a curve that cannot be converted leaves no opening marker behind.
    if (!Run(st, [&](long* s) { convert(&r, lib.address(), s); }))
        return false;
    if (!o.Line("ZDLbsp_curve{"))
        return false;
    char scratch = 0;
    // The library writes its text to the same stream, between the two marker lines. Only the low
    // 16 bits of its result are tested, and 0 there means failure.
    if (static_cast<std::uint16_t>(BSprintbspc(o.file(), &scratch, lib.get(), 0)) == 0)
        return st.Fail(ZK_LIBRARY_ERROR);
    if (!o.Line("}ZDLbsp_curve") || !o.Close(name))
        return false;
    // Released before st is read for the result, so a failure noted during the release also makes
    // the writer fail.
    lib.Release();
    return st.ok();
}

// The surface counterpart of CurveSectionAndClose. It has no holder object for the library record,
// so each step is chained through ok and the function runs on to the release at the end.
bool SurfaceSectionAndClose(Out& o, int with, const GBspSurface& s)
{
    if (!o.ok())
        return false;
    if (with == 0)
        return o.Close("GBspSurface");
    Status& st = o.status();
    ZDLbsp_surface* lib = nullptr;
    long nested = 0;
    ZKGBspSurfaceToZDLbsp_surface(&s, &lib, &nested);
    // Take carries the converter's status over to ours; the opening marker is written only if the
    // conversion succeeded.
    bool ok = st.Take(nested) && o.Line("ZDLbsp_surface{");
    if (ok) {
        char scratch = 0;
        if (static_cast<std::uint16_t>(BSPrintSurface(o.file(), &scratch, lib, 0)) == 0)
            ok = st.Fail(ZK_LIBRARY_ERROR);
    }
    ok = ok && o.Line("}ZDLbsp_surface") && o.Close("GBspSurface");
    // Depends on the pointer, not on ok, so the library surface is freed after a failed conversion
    // or write as well. A failed release turns an otherwise complete write into a failure.
    if (lib != nullptr) {
        long rc = 0;
        BSFreeSurface(&rc, lib);
        if (rc != BSSUCC)
            ok = st.Fail(ZK_LIBRARY_ERROR);
    }
    return ok;
}

// Declared ahead because typed records and the records inside them print each other recursively.
bool PrintTypedCurve(Out& o, const GTypedCurve& tc, int with, int depth);
bool PrintTypedSurface(Out& o, const GTypedSurface& ts, int with, int depth);

// The pattern of the simple curve writers: open, the items in the order in which the reader awaits
// them, then the optional section and the closing line, which CurveSectionAndClose writes.
bool PrintPoint(Out& o, const GPoint& p, int with)
{
    return o.Open("GPoint") && o.KeyP("position", p.position) &&
           CurveSectionAndClose(o, with, p, ZKGPointToZDLbsp_curve, "GPoint");
}

bool PrintLine(Out& o, const GLine& l, int with)
{
    return o.Open("GLine") && o.KeyP("rootPoint", l.rootPoint) && o.KeyP("direction", l.direction) &&
           o.KeyD("start", l.start) && o.KeyD("end", l.end) &&
           CurveSectionAndClose(o, with, l, ZKGLineToZDLbsp_curve, "GLine");
}

bool PrintLineString(Out& o, const GLineString& ls, int with)
{
    // Checked before the first line, so a count without an array is refused with no output from
    // this record. A null array with a count of 0 is accepted.
    if (ls.numPoints != 0 && ls.pPoints == nullptr)
        return o.Invalid();
    return o.Open("GLineString") && o.KeyU("numPoints", ls.numPoints) &&
           o.Points("pPoints", ls.pPoints, ls.numPoints) && o.KeyU("form", ls.form) && o.KeyU("scope", ls.scope) &&
           CurveSectionAndClose(o, with, ls, ZKGLineStringToZDLbsp_curve, "GLineString");
}

// Writes the items without opening or closing a block, so that the ellipse can add its section
// before the closing line and the arc can close its inner block without one.
bool EllipseItems(Out& o, const tagGPosition& c, const tagGUnitVector& n, const tagGVector& a, double ratio)
{
    return o.KeyP("center", c) && o.KeyP("normal", n) && o.KeyP("majorAxis", a) && o.KeyD("minorMajorRatio", ratio);
}

bool PrintEllipse(Out& o, const GEllipse& e, int with)
{
    return o.Open("GEllipse") && EllipseItems(o, e.center, e.normal, e.majorAxis, e.minorMajorRatio) &&
           CurveSectionAndClose(o, with, e, ZKGEllipseToZDLbsp_curve, "GEllipse");
}

bool PrintArc(Out& o, const GArc& a, int with)
{
    // The arc's own ellipse never carries a section of its own.
    return o.Open("GArc") && o.Open("GEllipse") &&
           EllipseItems(o, a.center, a.normal, a.majorAxis, a.minorMajorRatio) && o.Close("GEllipse") &&
           o.KeyD("startAngle", a.startAngle) && o.KeyD("endAngle", a.endAngle) &&
           CurveSectionAndClose(o, with, a, ZKGArcToZDLbsp_curve, "GArc");
}

// The text order is fixed by the reader: order and counts come before the arrays, since it checks
// them before it allocates. A nested curve, with any section of its own, stands complete inside
// this block, ahead of this curve's section.
bool PrintBspCurve(Out& o, const GBspCurve& b, int with, int depth)
{
    // Each array is required only when its count is nonzero, and the weights only when the curve
    // is also rational; a null pWeights on a non-rational curve is normal.
    if ((b.numPoles != 0 && b.pPoles == nullptr) || (b.rational != 0 && b.numPoles != 0 && b.pWeights == nullptr) ||
        (b.numKnots != 0 && b.pKnots == nullptr))
        return o.Invalid();
    if (!(o.Open("GBspCurve") && o.KeyU("order", b.order) && o.KeyU("numPoles", b.numPoles) &&
          o.KeyU("numKnots", b.numKnots) && o.KeyL("rational", b.rational) && o.Points("pPoles", b.pPoles, b.numPoles)))
        return false;
    // The key is left out entirely for a non-rational curve, just as the reader looks for it only
    // when rational is nonzero.
    if (b.rational != 0 && !o.Values("pWeights", b.pWeights, b.numPoles))
        return false;
    if (!(o.Values("pKnots", b.pKnots, b.numKnots) && o.KeyD("length", b.length) && o.KeyU("form", b.form) &&
          o.KeyU("scope", b.scope) && o.KeyU("properties", b.properties)))
        return false;
    // The flag stands in for the pointer: 0 when there is no nested curve, otherwise 1 with the
    // curve's block after it.
    if (b.pCurve == nullptr) {
        if (!o.KeyL("curve_flag", 0))
            return false;
    } else if (!o.KeyL("curve_flag", 1) || !PrintTypedCurve(o, *b.pCurve, with, depth + 1)) {
        return false;
    }
    return CurveSectionAndClose(o, with, b, ZKGBspCurveToZDLbsp_curve, "GBspCurve");
}

// Has no section of its own; with is only handed down, so each member that supports a section
// writes one.
bool PrintComplexString(Out& o, const GComplexString& cs, int with, int depth)
{
    if (cs.numCurves != 0 && cs.pCurves == nullptr)
        return o.Invalid();
    if (!o.Open("GComplexString") || !o.KeyU("numCurves", cs.numCurves))
        return false;
    // The empty line goes before every member but the first, so 3 members have 2 empty lines
    // between them. Members are one level deeper, as in the reader.
    for (std::uint32_t i = 0; i < cs.numCurves; ++i)
        if ((i != 0 && !o.Line("")) || !PrintTypedCurve(o, cs.pCurves[i], with, depth + 1))
            return false;
    return o.KeyU("form", cs.form) && o.KeyU("scope", cs.scope) && o.Close("GComplexString");
}

// Hands depth on unchanged because the complex strings raise it for their members, which keeps the
// levels equal to those the reader counts.
bool PrintBoundaries(Out& o, const GBoundaries& b, int with, int depth)
{
    if (b.numBoundaries != 0 && b.pBoundaries == nullptr)
        return o.Invalid();
    if (!o.Open("GBoundaries") || !o.KeyU("numBoundaries", b.numBoundaries))
        return false;
    for (std::uint32_t i = 0; i < b.numBoundaries; ++i)
        if ((i != 0 && !o.Line("")) || !PrintComplexString(o, b.pBoundaries[i], with, depth))
            return false;
    return o.Close("GBoundaries");
}

bool PrintTypedCurve(Out& o, const GTypedCurve& tc, int with, int depth)
{
    // Bounds the recursion for records built in memory too: a curve that leads back to itself ends
    // here with an invalid argument instead of running out of stack. Depth kMaxDepth itself is
    // still written.
    if (depth > text::kMaxDepth)
        return o.Invalid();
    if (!o.Open("GTypedCurve") || !o.KeyU("type", tc.type))
        return false;
    const void* r = tc.pRecord;
    const bool known = tc.type == GEOM_LINE || tc.type == GEOM_LINESTRING || tc.type == GEOM_COMPLEXSTRING ||
                       tc.type == GEOM_ELLIPSE || tc.type == GEOM_ARC || tc.type == GEOM_BSPCURVE;
    // Comes after the type line, so an unknown code fails with that line already in the output. It
    // is a text error, while a null record is an invalid argument.
    if (!known)
        return o.status().Fail(ZK_TEXT_ERROR);
    if (r == nullptr)
        return o.Invalid();
    bool ok = false;
    switch (tc.type) {
    case GEOM_LINE:
        ok = PrintLine(o, *static_cast<const GLine*>(r), with);
        break;
    case GEOM_LINESTRING:
        ok = PrintLineString(o, *static_cast<const GLineString*>(r), with);
        break;
    case GEOM_COMPLEXSTRING:
        ok = PrintComplexString(o, *static_cast<const GComplexString*>(r), with, depth);
        break;
    case GEOM_ELLIPSE:
        ok = PrintEllipse(o, *static_cast<const GEllipse*>(r), with);
        break;
    case GEOM_ARC:
        ok = PrintArc(o, *static_cast<const GArc*>(r), with);
        break;
    // Only GEOM_BSPCURVE can arrive here, because known has let through just the six codes. A code
    // added to known without a case of its own would be cast to the wrong record.
    default:
        ok = PrintBspCurve(o, *static_cast<const GBspCurve*>(r), with, depth);
        break;
    }
    return ok && o.Close("GTypedCurve");
}

// A curve that a surface requires (projected, swept, base and top curves).
bool PrintRequiredCurve(Out& o, const GTypedCurve* tc, int with, int depth)
{
    // The text has no flag for a missing curve at this place and the reader requires one, so a
    // null pointer cannot be written and is refused.
    if (tc == nullptr)
        return o.Invalid();
    return PrintTypedCurve(o, *tc, with, depth + 1);
}

// The cone's ellipse is printed as a full GEllipse record and, unlike the arc's, carries its own
// section when with is set. The cone itself adds none.
bool PrintCone(Out& o, const GCone& c, int with, int depth)
{
    return o.Open("GCone") && PrintEllipse(o, c.ellipse, with) && o.KeyD("sineAngle", c.sineAngle) &&
           o.KeyD("cosineAngle", c.cosineAngle) && PrintBoundaries(o, c.boundaries, with, depth) &&
           o.KeyU("reverseU", c.reverseU) && o.KeyU("uvRange", c.uvRange) && o.Range(c) &&
           o.KeyU("cappedWPlanes", c.cappedWPlanes) && o.Close("GCone");
}

// with affects only the curves inside the boundaries; the plane's own fields are followed straight
// by the closing line.
bool PrintPlane(Out& o, const GPlane& p, int with, int depth)
{
    return o.Open("GPlane") && o.KeyP("rootPoint", p.rootPoint) && o.KeyP("normal", p.normal) &&
           o.KeyP("uDirection", p.uDirection) && PrintBoundaries(o, p.boundaries, with, depth) &&
           o.KeyU("reverseV", p.reverseV) && o.KeyU("uvRange", p.uvRange) && o.Range(p) && o.Close("GPlane");
}

// uvRange is written before Range because the reader decides from it whether to look for the four
// bounds.
bool PrintSphere(Out& o, const GSphere& s, int with, int depth)
{
    return o.Open("GSphere") && o.KeyP("center", s.center) && o.KeyP("originDir", s.originDir) &&
           o.KeyP("poleDir", s.poleDir) && o.KeyD("radius", s.radius) &&
           PrintBoundaries(o, s.boundaries, with, depth) && o.KeyU("reverseV", s.reverseV) &&
           o.KeyU("uvRange", s.uvRange) && o.Range(s) && o.KeyU("cappedWPlanes", s.cappedWPlanes) && o.Close("GSphere");
}

// Key order matches ReadTorusBody item by item; a key moved here has to be moved there too.
bool PrintTorus(Out& o, const GTorus& t, int with, int depth)
{
    return o.Open("GTorus") && o.KeyP("center", t.center) && o.KeyP("normal", t.normal) &&
           o.KeyP("originDir", t.originDir) && o.KeyD("majorRadius", t.majorRadius) &&
           o.KeyD("minorRadius", t.minorRadius) && PrintBoundaries(o, t.boundaries, with, depth) &&
           o.KeyU("reverseV", t.reverseV) && o.KeyU("uvRange", t.uvRange) && o.Range(t) &&
           o.KeyU("cappedWPlanes", t.cappedWPlanes) && o.Close("GTorus");
}

// The curve stands between the vector and the flags. If it is missing, the write fails after the
// opening line and the vector have gone out.
bool PrintProjection(Out& o, const GProjection& p, int with, int depth)
{
    return o.Open("GProjection") && o.KeyP("projVec", p.projVec) && PrintRequiredCurve(o, p.pCurve, with, depth) &&
           o.KeyU("isRevNormal", p.isRevNormal) && o.KeyU("isOrtho", p.isOrtho) &&
           o.KeyU("cappedWPlanes", p.cappedWPlanes) && o.Close("GProjection");
}

// Same shape as the projection; only the swept curve can carry a section.
bool PrintRevolution(Out& o, const GRevolution& r, int with, int depth)
{
    return o.Open("GRevolution") && o.KeyP("center", r.center) && o.KeyP("axis", r.axis) &&
           o.KeyD("sweepAngle", r.sweepAngle) && PrintRequiredCurve(o, r.pCurve, with, depth) &&
           o.KeyU("isRevNormal", r.isRevNormal) && o.KeyU("isCoplanar", r.isCoplanar) &&
           o.KeyU("cappedWPlanes", r.cappedWPlanes) && o.Close("GRevolution");
}

// Declared ahead because a ruled surface prints its optional spline surface directly, not through
// PrintTypedSurface.
bool PrintBspSurface(Out& o, const GBspSurface& s, int with, int depth);

// Base curve first, then top curve. Both blocks carry the same name, GTypedCurve, so their order
// is all that tells them apart.
bool PrintRuled(Out& o, const GRuled& r, int with, int depth)
{
    if (!(o.Open("GRuled") && PrintRequiredCurve(o, r.pBaseCurve, with, depth) &&
          PrintRequiredCurve(o, r.pTopCurve, with, depth) && o.KeyU("isRevNormal", r.isRevNormal) &&
          o.KeyU("properties", r.properties) && o.KeyU("cappedWPlanes", r.cappedWPlanes)))
        return false;
    // As with curve_flag, the number records whether a block follows; both curves are required and
    // have no such flag.
    if (r.pSurface == nullptr) {
        if (!o.KeyL("surface_flag", 0))
            return false;
    } else if (!o.KeyL("surface_flag", 1) || !PrintBspSurface(o, *r.pSurface, with, depth + 1)) {
        return false;
    }
    return o.Close("GRuled");
}

bool PrintBspSurface(Out& o, const GBspSurface& s, int with, int depth)
{
    // Checked here as well as in PrintTypedSurface, because a ruled surface calls this function
    // directly and would otherwise add a level that nobody tests.
    if (depth > text::kMaxDepth)
        return o.Invalid();
    // The grid size is multiplied in 64 bits, as in the reader; a wrapped product could drop poles
    // or even come out as 0 and skip the null checks below.
    const std::uint64_t poles = std::uint64_t{s.uNumPoles} * s.vNumPoles;
    if ((poles != 0 && s.pPoles == nullptr) || (s.rational != 0 && poles != 0 && s.pWeights == nullptr) ||
        (s.uNumKnots != 0 && s.pUKnots == nullptr) || (s.vNumKnots != 0 && s.pVKnots == nullptr))
        return o.Invalid();
    // Both pole counts come before both knot counts, the order in which the reader can check the
    // grid size first and then each direction's knots.
    if (!(o.Open("GBspSurface") && o.KeyU("uOrder", s.uOrder) && o.KeyU("vOrder", s.vOrder) &&
          o.KeyU("uNumPoles", s.uNumPoles) && o.KeyU("vNumPoles", s.vNumPoles) && o.KeyU("uNumKnots", s.uNumKnots) &&
          o.KeyU("vNumKnots", s.vNumKnots) && o.KeyL("rational", s.rational) && o.Points("pPoles", s.pPoles, poles)))
        return false;
    if (s.rational != 0 && !o.Values("pWeights", s.pWeights, poles))
        return false;
    if (!(o.Values("pUKnots", s.pUKnots, s.uNumKnots) && o.Values("pVKnots", s.pVKnots, s.vNumKnots) &&
          o.KeyD("length", s.length)))
        return false;
    Status& st = o.status();
    // The planar boundaries are written by their own function to the same stream, before the
    // spatial ones, because the reader takes them in that order. Run turns its status into ours.
    if (!Run(st, [&](long* nested) { ZKPrint_GBoundaries2d(o.file(), &s.boundaries2d, with, nested); }))
        return false;
    if (!(PrintBoundaries(o, s.boundaries, with, depth) && o.KeyU("posOrient", s.posOrient) &&
          o.KeyU("uForm", s.uForm) && o.KeyU("vForm", s.vForm) && o.KeyU("uParamEdge", s.uParamEdge) &&
          o.KeyU("vParamEdge", s.vParamEdge) && o.KeyU("properties", s.properties) && o.KeyU("uvRange", s.uvRange) &&
          o.Range(s)))
        return false;
    // A nested surface may be of any type and so goes out as a typed block one level deeper.
    if (s.pSurface == nullptr) {
        if (!o.KeyL("surface_flag", 0))
            return false;
    } else if (!o.KeyL("surface_flag", 1) || !PrintTypedSurface(o, *s.pSurface, with, depth + 1)) {
        return false;
    }
    // The library's text for this surface comes last, after any nested surface has written its own
    // block and section.
    return SurfaceSectionAndClose(o, with, s);
}

// The arrays hold numPoints + 1 elements and the text only numPoints, since element 0 stands for
// no point. For 3 points, elements 1, 2 and 3 are written.
bool PrintPolyMesh(Out& o, const GPolyMesh& m)
{
    const std::uint64_t n = m.numPoints;
    // nFacets is signed, so a negative count is refused here before it is printed or used as a
    // loop bound.
    if ((n != 0 && m.pPoints == nullptr) || m.nFacets < 0 || (m.nFacets != 0 && m.pFacets == nullptr))
        return o.Invalid();
    // Elements 1 to n of the per-point arrays; element 0 is left aside.
    if (!o.Open("GPolyMesh") || !o.KeyU("numPoints", m.numPoints) ||
        !o.Points("pPoints", n != 0 ? m.pPoints + 1 : m.pPoints, n))
        return false;
    // An optional array that is null is left out along with its key. The pointer moves to element
    // 1 only when there are points, because stepping on from a null or empty array would be
    // undefined.
    if (m.pNormals != nullptr && !o.Points("pNormals", n != 0 ? m.pNormals + 1 : m.pNormals, n))
        return false;
    // The optional arrays must go out as pNormals, pU, pV: the reader drops the keys it has passed
    // and would not look for pNormals after pU.
    if (m.pU != nullptr && !o.Values("pU", n != 0 ? m.pU + 1 : m.pU, n))
        return false;
    if (m.pV != nullptr && !o.Values("pV", n != 0 ? m.pV + 1 : m.pV, n))
        return false;
    // Always written, even as 0, because this key also tells the reader that no optional array
    // follows.
    if (!o.KeyL("nFacets", m.nFacets))
        return false;
    if (m.nFacets != 0) {
        if (!o.Line("pFacets"))
            return false;
        // A second line writer on the same stream and status, because Out has no method for four
        // numbers on one line. Its failures therefore reach the same status.
        text::LineWriter w(o.file(), o.status());
        for (std::int32_t i = 0; i < m.nFacets; ++i) {
            // Each facet takes 4 consecutive elements, so facet 2 starts at element 8. The index
            // is widened first, since 4 times a large 32-bit index would overflow.
            const std::int32_t* f = m.pFacets + 4 * static_cast<std::size_t>(i);
            // The casts to long match %ld, whose size differs from that of a 32-bit integer on
            // some platforms. Corner signs are written as they are.
            if (!w.Format("%ld %ld %ld %ld\n", static_cast<long>(f[0]), static_cast<long>(f[1]),
                          static_cast<long>(f[2]), static_cast<long>(f[3])))
                return false;
        }
    }
    return o.Close("GPolyMesh");
}

bool IsSurfaceCode(unsigned char t)
{
    return t == GEOM_PLANE || t == GEOM_CONE || t == GEOM_BSPSURFACE || t == GEOM_SPHERE || t == GEOM_TORUS ||
           t == GEOM_PROJECTION || t == GEOM_REVOLUTION || t == GEOM_RULED || t == GEOM_POLYMESH;
}
// PrintTypedGeometry relies on this list for its switch, whose default case is the spline curve,
// so a new code needs a case there as well as an entry here.
bool IsCurveCode(unsigned char t)
{
    return t == GEOM_LINE || t == GEOM_LINESTRING || t == GEOM_COMPLEXSTRING || t == GEOM_ELLIPSE || t == GEOM_ARC ||
           t == GEOM_BSPCURVE;
}

// The record of a surface code (IsSurfaceCode).
bool PrintSurfaceRecord(Out& o, unsigned char type, const void* r, int with, int depth)
{
    // One null check for all surface types, made before the record is dereferenced in the calls
    // below.
    if (r == nullptr)
        return o.Invalid();
    switch (type) {
    case GEOM_PLANE:
        return PrintPlane(o, *static_cast<const GPlane*>(r), with, depth);
    case GEOM_CONE:
        return PrintCone(o, *static_cast<const GCone*>(r), with, depth);
    case GEOM_BSPSURFACE:
        return PrintBspSurface(o, *static_cast<const GBspSurface*>(r), with, depth);
    case GEOM_SPHERE:
        return PrintSphere(o, *static_cast<const GSphere*>(r), with, depth);
    case GEOM_TORUS:
        return PrintTorus(o, *static_cast<const GTorus*>(r), with, depth);
    case GEOM_PROJECTION:
        return PrintProjection(o, *static_cast<const GProjection*>(r), with, depth);
    case GEOM_REVOLUTION:
        return PrintRevolution(o, *static_cast<const GRevolution*>(r), with, depth);
    case GEOM_RULED:
        return PrintRuled(o, *static_cast<const GRuled*>(r), with, depth);
    // With the callers' IsSurfaceCode check done, only GEOM_POLYMESH is left here. The mesh takes
    // neither with nor depth, as it has no section and no nested records.
    default:
        return PrintPolyMesh(o, *static_cast<const GPolyMesh*>(r));
    }
}

bool PrintTypedSurface(Out& o, const GTypedSurface& ts, int with, int depth)
{
    if (depth > text::kMaxDepth)
        return o.Invalid();
    if (!o.Open("GTypedSurface") || !o.KeyU("type", ts.type))
        return false;
    // As for typed curves, the type line is already written when an unknown code is refused.
    if (!IsSurfaceCode(ts.type))
        return o.status().Fail(ZK_TEXT_ERROR);
    return PrintSurfaceRecord(o, ts.type, ts.pRecord, with, depth) && o.Close("GTypedSurface");
}

// Mirrors ReadTypedGeometryBody: type line, the record's own block, closing line, with no typed
// wrapper between them. Nested levels therefore start from 0.
bool PrintTypedGeometry(Out& o, const GTypedGeometry& tg, int with)
{
    if (!o.Open("GTypedGeometry") || !o.KeyU("type", tg.type))
        return false;
    const void* r = tg.pRecord;
    bool ok = false;
    if (tg.type == GEOM_POINT) {
        // The point and curve branches check for a null record themselves; for surfaces
        // PrintSurfaceRecord does it.
        ok = r != nullptr ? PrintPoint(o, *static_cast<const GPoint*>(r), with) : o.Invalid();
    } else if (IsCurveCode(tg.type)) {
        // The curve's block, written as that record's own block (no typed-curve wrapper).
        if (r == nullptr)
            return o.Invalid();
        switch (tg.type) {
        case GEOM_LINE:
            ok = PrintLine(o, *static_cast<const GLine*>(r), with);
            break;
        case GEOM_LINESTRING:
            ok = PrintLineString(o, *static_cast<const GLineString*>(r), with);
            break;
        case GEOM_COMPLEXSTRING:
            ok = PrintComplexString(o, *static_cast<const GComplexString*>(r), with, 0);
            break;
        case GEOM_ELLIPSE:
            ok = PrintEllipse(o, *static_cast<const GEllipse*>(r), with);
            break;
        case GEOM_ARC:
            ok = PrintArc(o, *static_cast<const GArc*>(r), with);
            break;
        // Left for GEOM_BSPCURVE, the one code of IsCurveCode without a case above.
        default:
            ok = PrintBspCurve(o, *static_cast<const GBspCurve*>(r), with, 0);
            break;
        }
    } else if (IsSurfaceCode(tg.type)) {
        ok = PrintSurfaceRecord(o, tg.type, r, with, 0);
    } else {
        // Neither a point, a curve nor a surface: the block stays unclosed and the status is a
        // text error.
        return o.status().Fail(ZK_TEXT_ERROR);
    }
    return ok && o.Close("GTypedGeometry");
}

// Runs a writer on a usable stream and record: a null one is status 5.
template <typename R, typename F>
void Write(std::FILE* f, const R* r, long* status, F write)
{
    Status st(status);
    if (f == nullptr || r == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Out o(f, st);
    // The returned bool is dropped, as the caller learns the outcome from the status alone. Lines
    // written before a failure stay in the stream.
    write(o, *r);
}

}  // namespace

// Exported writers.  See spacekit.h.

void ZKPrint_GPoint(FILE* f, const GPoint* p, int with, long* status)
{
    // The lambda carries with into the writer, since Write itself passes only the stream and the
    // record. A nonzero with asks for the interchange section.
    Write(f, p, status, [&](Out& o, const GPoint& r) { PrintPoint(o, r, with); });
}
void ZKPrint_GLine(FILE* f, const GLine* l, int with, long* status)
{
    Write(f, l, status, [&](Out& o, const GLine& r) { PrintLine(o, r, with); });
}
void ZKPrint_GLineString(FILE* f, const GLineString* ls, int with, long* status)
{
    Write(f, ls, status, [&](Out& o, const GLineString& r) { PrintLineString(o, r, with); });
}
void ZKPrint_GEllipse(FILE* f, const GEllipse* e, int with, long* status)
{
    Write(f, e, status, [&](Out& o, const GEllipse& r) { PrintEllipse(o, r, with); });
}
void ZKPrint_GArc(FILE* f, const GArc* a, int with, long* status)
{
    Write(f, a, status, [&](Out& o, const GArc& r) { PrintArc(o, r, with); });
}
void ZKPrint_GBspCurve(FILE* f, const GBspCurve* b, int with, long* status)
{
    // Records that can nest start at depth 0, the same starting point as in the exported readers,
    // so both sides allow equally deep records.
    Write(f, b, status, [&](Out& o, const GBspCurve& r) { PrintBspCurve(o, r, with, 0); });
}
void ZKPrint_GComplexString(FILE* f, const GComplexString* cs, int with, long* status)
{
    Write(f, cs, status, [&](Out& o, const GComplexString& r) { PrintComplexString(o, r, with, 0); });
}
void ZKPrint_GBoundaries(FILE* f, const GBoundaries* b, int with, long* status)
{
    // Boundaries have no section themselves; with reaches the curves inside them.
    Write(f, b, status, [&](Out& o, const GBoundaries& r) { PrintBoundaries(o, r, with, 0); });
}
void ZKPrint_GTypedCurve(FILE* f, const GTypedCurve* tc, int with, long* status)
{
    Write(f, tc, status, [&](Out& o, const GTypedCurve& r) { PrintTypedCurve(o, r, with, 0); });
}
void ZKPrint_GCone(FILE* f, const GCone* c, int with, long* status)
{
    Write(f, c, status, [&](Out& o, const GCone& r) { PrintCone(o, r, with, 0); });
}
void ZKPrint_GPlane(FILE* f, const GPlane* p, int with, long* status)
{
    Write(f, p, status, [&](Out& o, const GPlane& r) { PrintPlane(o, r, with, 0); });
}
void ZKPrint_GSphere(FILE* f, const GSphere* s, int with, long* status)
{
    Write(f, s, status, [&](Out& o, const GSphere& r) { PrintSphere(o, r, with, 0); });
}
void ZKPrint_GTorus(FILE* f, const GTorus* t, int with, long* status)
{
    Write(f, t, status, [&](Out& o, const GTorus& r) { PrintTorus(o, r, with, 0); });
}
void ZKPrint_GProjection(FILE* f, const GProjection* p, int with, long* status)
{
    Write(f, p, status, [&](Out& o, const GProjection& r) { PrintProjection(o, r, with, 0); });
}
void ZKPrint_GRevolution(FILE* f, const GRevolution* r, int with, long* status)
{
    Write(f, r, status, [&](Out& o, const GRevolution& v) { PrintRevolution(o, v, with, 0); });
}
void ZKPrint_GRuled(FILE* f, const GRuled* r, int with, long* status)
{
    Write(f, r, status, [&](Out& o, const GRuled& v) { PrintRuled(o, v, with, 0); });
}
void ZKPrint_GBspSurface(FILE* f, const GBspSurface* s, int with, long* status)
{
    Write(f, s, status, [&](Out& o, const GBspSurface& r) { PrintBspSurface(o, r, with, 0); });
}
// The unnamed int keeps the parameter list the same as in the other writers; its value has no
// effect, because a mesh has no interchange form here.
void ZKPrint_GPolyMesh(FILE* f, const GPolyMesh* m, int, long* status)
{
    Write(f, m, status, [&](Out& o, const GPolyMesh& r) { PrintPolyMesh(o, r); });
}
void ZKPrint_GTypedSurface(FILE* f, const GTypedSurface* ts, int with, long* status)
{
    Write(f, ts, status, [&](Out& o, const GTypedSurface& r) { PrintTypedSurface(o, r, with, 0); });
}
void ZKPrint_GTypedGeometry(FILE* f, const GTypedGeometry* tg, int with, long* status)
{
    // No depth argument: the function starts its nested records at 0 itself.
    Write(f, tg, status, [&](Out& o, const GTypedGeometry& r) { PrintTypedGeometry(o, r, with); });
}
