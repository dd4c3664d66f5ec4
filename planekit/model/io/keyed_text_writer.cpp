// The keyed text writers: one section per record, one value per line, nested records as whole
// sections, and the spline library's text of the interchange record where asked.
#include "keyed_text.h"
#include "numeric/number_text.h"

#include <cstring>

using planekit::Status;

namespace {

// Lines onto the caller's stream; a failed write of the runtime is status 1 and stops the
// writer, so a full disk is never reported as a written record.
class Out {
public:
    // Keeps the stream and the status by reference to the caller's; the stream is neither opened
    // nor closed here, and the status must outlive this object.
    Out(std::FILE* f, Status& st) : f_(f), st_(st) {}
    // Every line of this class goes through here. Once the status holds a failure nothing more is
    // written, so the callers can chain calls with && and need no cleanup of their own.
    bool Line(const char* text)
    {
        if (!st_.ok())
            return false;
        if (std::fputs(text, f_) < 0 || std::fputc('\n', f_) == EOF) {
            st_.Fail(ZK_TEXT_ERROR);
            return false;
        }
        return true;
    }
    // The name stands before the opening brace and after the closing one, as in "GLine2d{" and
    // "}GLine2d", so a closing marker names the section it ends.
    bool Open(const char* name) { return Tagged(name, "{", true); }
    bool Close(const char* name) { return Tagged(name, "}", false); }
    // Integers share a line with their key, as in "numPoles 6", whereas doubles go on lines of
    // their own below it. Byte fields widen to unsigned long and print as numbers, not characters.
    bool KeyU(const char* key, unsigned long v)
    {
        char b[300];
        std::snprintf(b, sizeof b, "%s %lu", key, v);
        return Line(b);
    }
    bool KeyD(const char* key, long v)
    {
        char b[300];
        std::snprintf(b, sizeof b, "%s %ld", key, v);
        return Line(b);
    }
    // A double as "%20.15le" prints it in the C locale.
    bool Value(double v) { return Line(numeric::FormatNumber(v, numeric::NumberForm::kExponent, 15, 20).text); }
    // A key line, then one line for each number: Key1 takes two lines and Key2 three.
    bool Key1(const char* key, double v) { return Line(key) && Value(v); }
    bool Key2(const char* key, double x, double y) { return Line(key) && Value(x) && Value(y); }
    // Writes x and y on separate lines with an empty line between points but none after the last:
    // two points give the key and five more lines. With n = 0 only the key is written and p is not
    // touched, so it may be null.
    bool Points(const char* key, const tagGPosition2d* p, std::uint32_t n)
    {
        if (!Line(key))
            return false;
        for (std::uint32_t i = 0; i < n; ++i) {
            if (!Value(p[i].x) || !Value(p[i].y))
                return false;
            if (i + 1 < n && !Line(""))
                return false;
        }
        return true;
    }
    // Unlike Points, the numbers follow one another without empty lines. With n = 0 the key still
    // appears and v is not read.
    bool Values(const char* key, const double* v, std::uint64_t n)
    {
        if (!Line(key))
            return false;
        for (std::uint64_t i = 0; i < n; ++i)
            if (!Value(v[i]))
                return false;
        return true;
    }
    // For the printers and the library call that write to the stream themselves. They share the
    // one FILE, so their text falls in order between the lines written here.
    std::FILE* file() const { return f_; }
    Status& status() { return st_; }

private:
    // The buffer has room for the brace and the section names used here, the longest being
    // GTypedGeometry2d; a name that did not fit would be cut short.
    bool Tagged(const char* name, const char* brace, bool open)
    {
        char b[64];
        if (open)
            std::snprintf(b, sizeof b, "%s%s", name, brace);
        else
            std::snprintf(b, sizeof b, "%s%s", brace, name);
        return Line(b);
    }
    std::FILE* f_;
    Status& st_;
};

// The interchange section of a record: its converter, the library's text between the markers,
// and the temporary record released once.
template <typename R>
bool Interchange(Out& out, long with, const R* record, void (*convert)(const R*, ZDLbsp_curve**, long*))
{
    // Returning true when no interchange text is wanted lets the caller's && chain go on to its
    // closing marker.
    if (with == 0)
        return true;
    Status& st = out.status();
    planekit::LibraryCurve lib(st);
    // The converter reports into a status of its own, which Take then carries over to st. The
    // opening marker is written only afterwards, so a failed conversion does not leave an empty
    // section behind.
    long nested = 0;
    convert(record, lib.address(), &nested);
    if (!st.Take(nested))
        return false;
    if (!out.Line("ZDLbsp_curve{"))
        return false;
    char scratch = 0;
    // Only the low 16 bits of the result decide, and zero there means failure: a return of 65536
    // would count as failed.
    if (static_cast<std::int16_t>(BSprintbspc(out.file(), &scratch, lib.get(), 0)) == 0) {
        st.Fail(ZK_LIBRARY_ERROR);
        return false;
    }
    if (!out.Line("}ZDLbsp_curve"))
        return false;
    // Released before the status is looked at, so the result also covers anything the release
    // reports to st.
    lib.Release();
    return st.ok();
}

// Takes void pointers so that one check serves all the exported writers. They call it before
// creating Out, and thus before anything reaches the stream.
bool Usable(Status& st, const void* f, const void* record)
{
    if (f == nullptr || record == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return false;
    }
    return true;
}

// Writes the fields without the section markers. It returns nothing: the && chain merely stops at
// the first failure, and the caller has to ask the status.
void PrintEllipseBody(Out& o, const GEllipse2d& e)
{
    o.Key2("center", e.center.x, e.center.y) && o.Key2("majorAxis", e.majorAxis.x, e.majorAxis.y) &&
        o.Key1("minorMajorRatio", e.minorMajorRatio) && o.KeyU("orientation", e.orientation);
}

// Declared ahead because PrintTyped reaches PrintComplex and PrintBsp through PrintRecord, and
// both call back into it for their nested curves.
void PrintTyped(Out& o, const GTypedCurve2d& tc, long with, const char* name, int depth);

// The string has no interchange section of its own; with is only handed down to the members.
void PrintComplex(Out& o, const GComplexString2d& cs, long with, int depth)
{
    Status& st = o.status();
    // Tested before the section is opened, so this refusal writes nothing. A null pointer with a
    // count of 0 is a valid empty string.
    if (cs.numCurves != 0 && cs.pCurves == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!o.Open("GComplexString2d") || !o.KeyU("numCurves", cs.numCurves))
        return;
    for (std::uint32_t i = 0; i < cs.numCurves; ++i) {
        // Empty lines separate the members, so the first has none before it.
        if (i != 0 && !o.Line(""))
            return;
        PrintTyped(o, cs.pCurves[i], with, "GTypedCurve2d", depth + 1);
        // PrintTyped returns nothing, so the status is the only sign that a member failed; without
        // this test the loop would run on through all the remaining members.
        if (!st.ok())
            return;
    }
    o.KeyU("form", cs.form) && o.KeyU("scope", cs.scope) && o.Close("GComplexString2d");
}

void PrintBsp(Out& o, const GBspCurve2d& b, long with, int depth)
{
    Status& st = o.status();
    // Each array is required only when its count is not zero, and the weights only when the curve
    // is rational as well. All three are tested before the first line is written.
    if ((b.numPoles != 0 && b.pPoles == nullptr) || (b.rational != 0 && b.numPoles != 0 && b.pWeights == nullptr) ||
        (b.numKnots != 0 && b.pKnots == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!(o.Open("GBspCurve2d") && o.KeyU("order", b.order) && o.KeyU("numPoles", b.numPoles) &&
          o.KeyU("numKnots", b.numKnots) && o.KeyD("rational", b.rational) && o.Points("pPoles", b.pPoles, b.numPoles)))
        return;
    // The section is left out for a curve that is not rational, even if it has weights; the reader
    // looks for it under the same condition.
    if (b.rational != 0 && !o.Values("pWeights", b.pWeights, b.numPoles))
        return;
    if (!(o.Values("pKnots", b.pKnots, b.numKnots) && o.Key1("length", b.length) && o.KeyU("form", b.form) &&
          o.KeyU("scope", b.scope) && o.KeyU("properties", b.properties)))
        return;
    // The flag line tells the reader whether a nested section follows. The pointer decides it, and
    // the nested curve is one level deeper for the depth limit.
    if (b.pCurve != nullptr) {
        if (!o.Line("curve_flag 1"))
            return;
        PrintTyped(o, *b.pCurve, with, "GTypedCurve2d", depth + 1);
        if (!st.ok())
            return;
    } else if (!o.Line("curve_flag 0")) {
        return;
    }
    Interchange(o, with, &b, ZKGBspCurve2dToZDLbsp_curve) && o.Close("GBspCurve2d");
}

void PrintFit(Out& o, const GFitCurve2d& f)
{
    Status& st = o.status();
    // A negative knot count matters only when there are knots; without them the stored count is
    // ignored further down.
    if ((f.numPoints != 0 && f.pPoints == nullptr) || (f.pKnots != nullptr && f.numKnots < 0)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!(o.Open("GFitCurve2d") && o.KeyU("numPoints", f.numPoints) && o.Points("pPoints", f.pPoints, f.numPoints) &&
          o.KeyU("fitType", f.fitType)))
        return;
    // Type 0 has nothing after this but the closing marker. Type 1 is written without a tolerance,
    // type 2 and up with one.
    if (f.fitType != 0) {
        if (!o.KeyU("order", f.order))
            return;
        if (f.fitType > 1 && !o.Key1("fitTol", f.fitTol))
            return;
        if (!o.KeyU("closedForm", f.closedForm) || !o.KeyD("inpStTan", f.inpStTan))
            return;
        if (f.inpStTan != 0 && !o.Key2("startTan", f.startTan.x, f.startTan.y))
            return;
        if (!o.KeyD("inpEndTan", f.inpEndTan))
            return;
        if (f.inpEndTan != 0 && !o.Key2("endTan", f.endTan.x, f.endTan.y))
            return;
        // No flag is written for the parameters: the key itself shows that they are there, and the
        // reader tells the cases apart by whether "pars" or "numKnots" comes next. There are as
        // many as points.
        if (f.pars != nullptr && !o.Values("pars", f.pars, f.numPoints))
            return;
        // Without a knot block the count goes out as 0, whatever the record holds, so the text
        // never announces knots that do not follow.
        const std::int32_t numKnots = f.pKnots != nullptr ? f.numKnots : 0;
        if (!o.KeyD("numKnots", numKnots))
            return;
        if (numKnots != 0 && !o.Values("pKnots", f.pKnots, static_cast<std::uint32_t>(numKnots)))
            return;
    }
    o.Close("GFitCurve2d");
}

// Chooses the printer by type; rec must really be of that type, as it is only cast. Simple records
// go through the exported printers, which report into nested. The string, spline and fit printers
// use o and its status directly, and the first two also need the depth, so those cases return
// without the Take at the end.
void PrintRecord(Out& o, unsigned char type, const void* rec, long with, int depth)
{
    Status& st = o.status();
    long nested = 0;
    switch (type) {
    case GEOM_LINE2D:
        ZKPrint_GLine2d(o.file(), static_cast<const GLine2d*>(rec), with, &nested);
        break;
    case GEOM_LINESTRING2D:
        ZKPrint_GLineString2d(o.file(), static_cast<const GLineString2d*>(rec), with, &nested);
        break;
    case GEOM_RECTANGLE2D:
        ZKPrint_GRectangle2d(o.file(), static_cast<const GRectangle2d*>(rec), with, &nested);
        break;
    case GEOM_COMPLEXSTRING2D:
        PrintComplex(o, *static_cast<const GComplexString2d*>(rec), with, depth);
        return;
    case GEOM_ELLIPSE2D:
        ZKPrint_GEllipse2d(o.file(), static_cast<const GEllipse2d*>(rec), with, &nested);
        break;
    case GEOM_ARC2D:
        ZKPrint_GArc2d(o.file(), static_cast<const GArc2d*>(rec), with, &nested);
        break;
    case GEOM_BSPCURVE2D:
        PrintBsp(o, *static_cast<const GBspCurve2d*>(rec), with, depth);
        return;
    case GEOM_FITCURVE2D:
        PrintFit(o, *static_cast<const GFitCurve2d*>(rec));
        return;
    case GEOM_POINT2D:
        ZKPrint_GPoint2d(o.file(), static_cast<const GPoint2d*>(rec), with, &nested);
        break;
    default:
        // PrintTyped, the only caller, has already turned unknown types away; this keeps a type
        // added there but forgotten here from passing as written.
        nested = ZK_LIBRARY_ERROR;
        break;
    }
    st.Take(nested);
}

// Writes the section around a typed record: name and type, the record itself, then the closing
// marker. name is the section's name and also decides whether a point is allowed.
void PrintTyped(Out& o, const GTypedCurve2d& tc, long with, const char* name, int depth)
{
    Status& st = o.status();
    // The reader applies the same limit and counts levels the same way, so nesting accepted here
    // is not too deep to read back. It also ends the recursion for a curve that contains itself.
    if (depth > planekit::kMaxReadDepth || tc.pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!o.Open(name) || !o.KeyU("type", tc.type))
        return;
    // Has to agree with the cases of PrintRecord and of the reader. A point counts as known only
    // under the name GTypedGeometry2d, so it is refused as a nested curve.
    const bool known = tc.type == GEOM_LINE2D || tc.type == GEOM_LINESTRING2D || tc.type == GEOM_RECTANGLE2D ||
                       tc.type == GEOM_COMPLEXSTRING2D || tc.type == GEOM_ELLIPSE2D || tc.type == GEOM_ARC2D ||
                       tc.type == GEOM_BSPCURVE2D || tc.type == GEOM_FITCURVE2D ||
                       (tc.type == GEOM_POINT2D && std::strcmp(name, "GTypedGeometry2d") == 0);
    if (!known) {
        st.Fail(ZK_TEXT_ERROR);
        return;
    }
    PrintRecord(o, tc.type, tc.pRecord, with, depth);
    // The closing marker is written only after a complete record, so a section cut off by an error
    // stays visibly open.
    if (st.ok())
        o.Close(name);
}

}  // namespace

void ZKPrint_GPoint2d(std::FILE* f, const GPoint2d* p, long withInterchange, long* status)
{
    Status st(status);
    if (!Usable(st, f, p))
        return;
    Out o(f, st);
    // The order of the chain is the order of the text, and the first failure stops the rest,
    // closing marker included. The interchange text, when asked for, stands last inside the
    // section.
    o.Open("GPoint2d") && o.Key2("position", p->position.x, p->position.y) &&
        Interchange(o, withInterchange, p, ZKGPoint2dToZDLbsp_curve) && o.Close("GPoint2d");
}

void ZKPrint_GLine2d(std::FILE* f, const GLine2d* l, long withInterchange, long* status)
{
    Status st(status);
    if (!Usable(st, f, l))
        return;
    Out o(f, st);
    o.Open("GLine2d") && o.Key2("rootPoint", l->rootPoint.x, l->rootPoint.y) &&
        o.Key2("direction", l->direction.x, l->direction.y) && o.Key1("start", l->start) && o.Key1("end", l->end) &&
        Interchange(o, withInterchange, l, ZKGLine2dToZDLbsp_curve) && o.Close("GLine2d");
}

void ZKPrint_GLineString2d(std::FILE* f, const GLineString2d* ls, long withInterchange, long* status)
{
    Status st(status);
    if (!Usable(st, f, ls))
        return;
    // Tested ahead of the first line, because Points would read through the null pointer for any
    // count above 0.
    if (ls->numPoints != 0 && ls->pPoints == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Out o(f, st);
    o.Open("GLineString2d") && o.KeyU("numPoints", ls->numPoints) && o.Points("pPoints", ls->pPoints, ls->numPoints) &&
        o.KeyU("form", ls->form) && o.KeyU("scope", ls->scope) &&
        Interchange(o, withInterchange, ls, ZKGLineString2dToZDLbsp_curve) && o.Close("GLineString2d");
}

void ZKPrint_GRectangle2d(std::FILE* f, const GRectangle2d* r, long withInterchange, long* status)
{
    Status st(status);
    if (!Usable(st, f, r))
        return;
    Out o(f, st);
    o.Open("GRectangle2d") && o.Key2("anchorPoint", r->anchorPoint.x, r->anchorPoint.y) &&
        o.Key2("widthVector", r->widthVector.x, r->widthVector.y) && o.Key1("heightWidthRatio", r->heightWidthRatio) &&
        Interchange(o, withInterchange, r, ZKGRectangle2dToZDLbsp_curve) && o.Close("GRectangle2d");
}

void ZKPrint_GEllipse2d(std::FILE* f, const GEllipse2d* e, long withInterchange, long* status)
{
    Status st(status);
    if (!Usable(st, f, e))
        return;
    Out o(f, st);
    if (!o.Open("GEllipse2d"))
        return;
    PrintEllipseBody(o, *e);
    // PrintEllipseBody gives no result to chain on, so the status is asked before going on.
    st.ok() && Interchange(o, withInterchange, e, ZKGEllipse2dToZDLbsp_curve) && o.Close("GEllipse2d");
}

void ZKPrint_GArc2d(std::FILE* f, const GArc2d* a, long withInterchange, long* status)
{
    Status st(status);
    if (!Usable(st, f, a))
        return;
    Out o(f, st);
    if (!o.Open("GArc2d"))
        return;
    // The ellipse part of the arc is copied into a temporary so that the ellipse printer can write
    // it as a complete nested section, which is the layout the arc reader expects.
    GEllipse2d e{};
    e.center = a->center;
    e.majorAxis = a->majorAxis;
    e.minorMajorRatio = a->minorMajorRatio;
    e.orientation = a->orientation;
    long nested = 0;
    // The 0 keeps the interchange text out of the inner ellipse; the arc writes its own after the
    // angles.
    ZKPrint_GEllipse2d(f, &e, 0, &nested);
    if (!st.Take(nested))
        return;
    o.Key1("startAngle", a->startAngle) && o.Key1("endAngle", a->endAngle) &&
        Interchange(o, withInterchange, a, ZKGArc2dToZDLbsp_curve) && o.Close("GArc2d");
}

void ZKPrint_GBspCurve2d(std::FILE* f, const GBspCurve2d* b, long withInterchange, long* status)
{
    Status st(status);
    if (!Usable(st, f, b))
        return;
    Out o(f, st);
    PrintBsp(o, *b, withInterchange, 0);
}

// The interchange argument is accepted but has no effect, as a fit curve is written without such a
// section.
void ZKPrint_GFitCurve2d(std::FILE* f, const GFitCurve2d* fit, long /*withInterchange*/, long* status)
{
    Status st(status);
    if (!Usable(st, f, fit))
        return;
    Out o(f, st);
    PrintFit(o, *fit);
}

void ZKPrint_GComplexString2d(std::FILE* f, const GComplexString2d* cs, long withInterchange, long* status)
{
    Status st(status);
    if (!Usable(st, f, cs))
        return;
    Out o(f, st);
    PrintComplex(o, *cs, withInterchange, 0);
}

void ZKPrint_GBoundaries2d(std::FILE* f, const GBoundaries2d* b, long withInterchange, long* status)
{
    Status st(status);
    if (!Usable(st, f, b))
        return;
    // An empty set may have a null pointer; a count without a block is refused before the section
    // is opened.
    if (b->numBoundaries != 0 && b->pBoundaries == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Out o(f, st);
    if (!o.Open("GBoundaries2d") || !o.KeyU("numBoundaries", b->numBoundaries))
        return;
    for (std::uint32_t i = 0; i < b->numBoundaries; ++i) {
        if (i != 0 && !o.Line(""))
            return;
        // Each boundary starts at depth 0, as in the reader. The interchange choice is passed on
        // and takes effect in the curves within the strings.
        PrintComplex(o, b->pBoundaries[i], withInterchange, 0);
        if (!st.ok())
            return;
    }
    o.Close("GBoundaries2d");
}

void ZKPrint_GTypedCurve2d(std::FILE* f, const GTypedCurve2d* tc, long withInterchange, long* status)
{
    Status st(status);
    if (!Usable(st, f, tc))
        return;
    Out o(f, st);
    PrintTyped(o, *tc, withInterchange, "GTypedCurve2d", 0);
}

void ZKPrint_GTypedGeometry2d(std::FILE* f, const GTypedGeometry2d* tg, long withInterchange, long* status)
{
    Status st(status);
    if (!Usable(st, f, tg))
        return;
    Out o(f, st);
    // A view in the form of a typed curve: the pointer is borrowed and the record is not copied.
    // The section name passed on is what admits a point here.
    const GTypedCurve2d as{tg->pRecord, tg->type};
    PrintTyped(o, as, withInterchange, "GTypedGeometry2d", 0);
}
