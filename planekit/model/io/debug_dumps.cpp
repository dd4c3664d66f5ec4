// Readable dumps of planar records for debugging: labelled lines, angles in radians and degrees,
// and the spline library's text of the interchange curve after most kinds.  Numbers are printed
// as the C locale prints them, whatever the process's locale.
#include "model_support.h"
#include "numeric/number_text.h"

#include <cstdarg>
#include <cstring>

using namespace planekit;

namespace {

// Degrees in one radian, 180 / π: an angle of π/2 is printed as 90.
constexpr double kToDegrees = 57.29577951308232;

// A double as "%15.15lf" (precision 15) or "%lf" (precision 6) prints it in the C locale; the
// width of 15 is never reached by a number with 15 decimals.  A value that is not a number is
// "nan" whatever its sign.
struct Fixed {
    Fixed(double v, int precision)
        : number(numeric::FormatNumber(std::isnan(v) ? std::fabs(v) : v, numeric::NumberForm::kFixed, precision))
    {
        text = number.text;
    }
    // The text pointer refers to the number held in the same object. A copy would keep pointing
    // into the original, so copying is ruled out.
    Fixed(const Fixed&) = delete;
    Fixed& operator=(const Fixed&) = delete;
    numeric::NumberText number;
    const char* text;
};

// Printing is tied to one shared status. Once it has failed, Print writes nothing more and returns
// false, so the dump functions chain their lines with && and stop at the first failure without
// testing each step themselves.
class Dump {
public:
    Dump(std::FILE* f, Status& st) : f_(f), st_(st) {}
    // printf with %s for every number already formatted; a failed write is status 1.
    bool Print(const char* format, ...)
    {
        // Tested before writing, so a message about an error must be printed before that error is
        // put into the status.
        if (!st_.ok())
            return false;
        va_list args;
        va_start(args, format);
        const int n = std::vfprintf(f_, format, args);
        va_end(args);
        if (n < 0) {
            st_.Fail(ZK_TEXT_ERROR);
            return false;
        }
        return true;
    }
    bool Pair(const char* label, double x, double y, int precision = 15)
    {
        // The Fixed temporaries live until the end of the full expression, so their text is valid
        // for the whole call. Keeping the pointer in a variable for a later statement would leave
        // it dangling.
        return Print("%s%s %s\n", label, Fixed(x, precision).text, Fixed(y, precision).text);
    }
    bool One(const char* label, double v) { return Print("%s%s\n", label, Fixed(v, 15).text); }
    std::FILE* file() const { return f_; }
    Status& status() { return st_; }

private:
    std::FILE* f_;
    Status& st_;
};

// The interchange part with its header: a conversion failure returns its status, a failed print
// is 1, a failed release is 1.
template <typename R>
bool WithHeader(Dump& d, const R* record, void (*convert)(const R*, ZDLbsp_curve**, long*))
{
    Status& st = d.status();
    LibraryCurve lib(st);
    long nested = 0;
    convert(record, lib.address(), &nested);
    if (!st.Take(nested))
        return false;
    if (!d.Print("*** ZDLbsp_curve FORMAT ***\n"))
        return false;
    char scratch = 0;
    // The result is narrowed to 16 bits before the test, so whatever stands in the higher bits is
    // ignored. Zero counts as failure.
    if (static_cast<std::int16_t>(BSprintbspc(d.file(), &scratch, lib.get(), 0)) == 0) {
        st.Fail(ZK_LIBRARY_ERROR);
        return false;
    }
    // Released here, not left to the end of the scope, so that a failed release is already in the
    // status when the result is returned.
    lib.Release();
    return st.ok();
}

// The interchange part with messages: failures are printed, only the converter's status stays.
template <typename R>
void WithMessages(Dump& d, const R* record, void (*convert)(const R*, ZDLbsp_curve**, long*), const char* name)
{
    Status& st = d.status();
    ZDLbsp_curve* curve = nullptr;
    long nested = 0;
    convert(record, &curve, &nested);
    if (nested != ZK_OK) {
        // Printed before the status fails; in the other order Print would suppress the message.
        d.Print("error in %s\n", name);
        st.Fail(nested);
    } else {
        char scratch = 0;
        // A failed library print is reported in the text alone: the status stays as it was, unlike
        // in WithHeader.
        if (static_cast<std::int16_t>(BSprintbspc(d.file(), &scratch, curve, 0)) == 0)
            d.Print("\n error in BSprintbspc");
    }
    // Tested apart from the conversion status, because a converter that fails after allocating
    // still leaves its curve for the caller to release.
    if (curve != nullptr) {
        long rc = 0;
        BSfreecv(&rc, curve);
        if (rc != 0)
            d.Print("error in BSfreecv\n");
    }
}

// The form value is the index into the table, so the names must stay in the order of the values 0
// to 6. Anything higher gives null, and ZKPrintGBspCurve2d then leaves the line out.
const char* FormName(unsigned char form)
{
    static const char* const names[] = {"FORM_UNKNOWN",
                                        "FORM_OPEN",
                                        "FORM_CLOSED",
                                        "FORM_CLOSED_WITH_TANGENT",
                                        "FORM_CLOSED_WITH_CURVATURE",
                                        "FORM_CLOSED_WITH_TORSION",
                                        "FORM_CLOSED_PERIODIC"};
    return form <= 6 ? names[form] : nullptr;
}

const char* ScopeName(unsigned char scope)
{
    static const char* const names[] = {"UNKNOWN", "PLANAR", "COLLINEAR", "DEGENERATE", "NON-PLANAR"};
    return scope <= 4 ? names[scope] : nullptr;
}

// Takes untyped pointers so that one check serves every kind of record. It looks at the addresses
// alone; arrays inside the record are checked by the printing functions.
bool Usable(Status& st, const void* f, const void* record)
{
    if (f == nullptr || record == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return false;
    }
    return true;
}

// Returns no result: a failed line stops the chain and is kept in the shared status, which callers
// read through st.ok() before they go on.
void EllipseLines(Dump& d, const tagGPosition2d& c, const tagGVector2d& a, double ratio, unsigned char orientation)
{
    d.Pair("m_center = ", c.x, c.y) && d.Pair("m_majorAxis = ", a.x, a.y) && d.One("m_minorMajorRatio = ", ratio) &&
        d.Print("m_orientation = %d\n", orientation);
}

// Passes the record to the printer of its kind and takes over that printer's status. The geometry
// flag separates the two callers: with it, points are printed and an unlisted type is an error;
// without it, a point or unlisted type prints nothing further and is no error.
void DumpTyped(Dump& d, unsigned char type, const void* rec, bool geometry)
{
    Status& st = d.status();
    long nested = 0;
    switch (type) {
    case GEOM_LINE2D:
        ZKPrintLine2d(d.file(), static_cast<const GLine2d*>(rec), &nested);
        break;
    case GEOM_LINESTRING2D:
        ZKPrintLineString2d(d.file(), static_cast<const GLineString2d*>(rec), &nested);
        break;
    case GEOM_RECTANGLE2D:
        ZKPrintRectangle2d(d.file(), static_cast<const GRectangle2d*>(rec), &nested);
        break;
    case GEOM_COMPLEXSTRING2D:
        ZKPrintComplexString2d(d.file(), static_cast<const GComplexString2d*>(rec), &nested);
        break;
    case GEOM_ELLIPSE2D:
        ZKPrintEllipse2d(d.file(), static_cast<const GEllipse2d*>(rec), &nested);
        break;
    case GEOM_ARC2D:
        ZKPrintArc2d(d.file(), static_cast<const GArc2d*>(rec), &nested);
        break;
    case GEOM_BSPCURVE2D:
        ZKPrintGBspCurve2d(d.file(), static_cast<const GBspCurve2d*>(rec), &nested);
        break;
    case GEOM_FITCURVE2D:
        ZKPrintFitCurve2d(d.file(), static_cast<const GFitCurve2d*>(rec), &nested);
        break;
    case GEOM_POINT2D:
        if (geometry) {
            const GPoint2d& p = *static_cast<const GPoint2d*>(rec);
            d.Pair("GPoint2d data: ", p.position.x, p.position.y, 6);
        }
        break;
    default:
        if (geometry)
            nested = ZK_INVALID_ARG;
        break;
    }
    st.Take(nested);
}

}  // namespace

void ZKPrintLine2d(std::FILE* f, const GLine2d* l, long* status)
{
    Status st(status);
    if (!Usable(st, f, l))
        return;
    Dump d(f, st);
    d.Print("\n*** GLine2d FORMAT ***\n") && d.Pair("rootPoint = ", l->rootPoint.x, l->rootPoint.y) &&
        d.Pair("direction = ", l->direction.x, l->direction.y) && d.One("start = ", l->start) &&
        d.One("end = ", l->end) && WithHeader(d, l, ZKGLine2dToZDLbsp_curve);
}

void ZKPrintLineString2d(std::FILE* f, const GLineString2d* ls, long* status)
{
    Status st(status);
    if (!Usable(st, f, ls))
        return;
    // An empty string passes this check and its own lines are printed. The conversion that follows
    // refuses fewer than one point, so the dump then ends with ZK_INVALID_ARG.
    if (ls->numPoints != 0 && ls->pPoints == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Dump d(f, st);
    if (!d.Print("*** GLineString2d FORMAT ***\n") || !d.Print("numPoints = %d\n", static_cast<int>(ls->numPoints)))
        return;
    for (std::uint32_t i = 0; i < ls->numPoints; ++i)
        if (!d.Pair("", ls->pPoints[i].x, ls->pPoints[i].y))
            return;
    d.Print("form = %d\n", ls->form) && d.Print("scope = %d\n", ls->scope) &&
        WithHeader(d, ls, ZKGLineString2dToZDLbsp_curve);
}

void ZKPrintRectangle2d(std::FILE* f, const GRectangle2d* r, long* status)
{
    Status st(status);
    if (!Usable(st, f, r))
        return;
    Dump d(f, st);
    d.Pair("m_anchorPoint = ", r->anchorPoint.x, r->anchorPoint.y) &&
        d.Pair("m_widthVector = ", r->widthVector.x, r->widthVector.y) &&
        d.One("m_heightWidthRatio = ", r->heightWidthRatio) && WithHeader(d, r, ZKGRectangle2dToZDLbsp_curve);
}

void ZKPrintEllipse2d(std::FILE* f, const GEllipse2d* e, long* status)
{
    Status st(status);
    if (!Usable(st, f, e))
        return;
    Dump d(f, st);
    if (!d.Print("*** GEllipse2d FORMAT ***\n"))
        return;
    // The lines report through the status alone, hence the test before the interchange part.
    EllipseLines(d, e->center, e->majorAxis, e->minorMajorRatio, e->orientation);
    if (st.ok())
        WithMessages(d, e, ZKGEllipse2dToZDLbsp_curve, "ZKGEllipse2dToZDLbsp_curve");
}

void ZKPrintArc2d(std::FILE* f, const GArc2d* a, long* status)
{
    Status st(status);
    if (!Usable(st, f, a))
        return;
    Dump d(f, st);
    if (!d.Print("*** GArc2d FORMAT ***\n"))
        return;
    EllipseLines(d, a->center, a->majorAxis, a->minorMajorRatio, a->orientation);
    if (!(st.ok() && d.One("m_startAngle in radians = ", a->startAngle) &&
          d.One("m_startAngle in degrees = ", a->startAngle * kToDegrees) &&
          d.One("m_endAngle in radians = ", a->endAngle) &&
          d.Print("m_endAngle in degrees = %s\n\n", Fixed(a->endAngle * kToDegrees, 15).text)))
        return;
    WithMessages(d, a, ZKGArc2dToZDLbsp_curve, "ZKGArc2dToZDLbsp_curve");
}

void ZKPrintGBspCurve2d(std::FILE* f, const GBspCurve2d* b, long* status)
{
    Status st(status);
    if (!Usable(st, f, b))
        return;
    // A missing array is an error only when the record claims to use it: a zero count may come
    // with a null pointer, and weights are required for rational == 1 alone.
    if ((b->numPoles != 0 && b->pPoles == nullptr) || (b->rational == 1 && b->pWeights == nullptr) ||
        (b->numKnots != 0 && b->pKnots == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Dump d(f, st);
    // The library's text comes first here, unlike in the other dumps. If the conversion fails, the
    // record's own fields are not printed at all.
    if (!WithHeader(d, b, ZKGBspCurve2dToZDLbsp_curve))
        return;
    if (!(d.Print("\n*** GBspCurve2d FORMAT ***\n") && d.Print("m_numPoles = %d\n", static_cast<int>(b->numPoles)) &&
          d.Print("m_order = %d\n", b->order) && d.Print("m_numKnots = %d\n", static_cast<int>(b->numKnots))))
        return;
    if (const char* form = FormName(b->form))
        if (!d.Print("form = %s\n", form))
            return;
    if (const char* scope = ScopeName(b->scope))
        if (!d.Print("scope = %s\n", scope))
            return;
    if (!d.One("m_length = ", b->length) || !d.Print("\n"))
        return;
    for (std::uint32_t i = 0; i < b->numPoles; ++i)
        if (!d.Pair("", b->pPoles[i].x, b->pPoles[i].y))
            return;
    if (!d.Print("m_rational = %d\n", static_cast<int>(b->rational)))
        return;
    if (b->rational == 1) {
        if (!d.Print("\n"))
            return;
        for (std::uint32_t i = 0; i < b->numPoles; ++i)
            if (!d.One("", b->pWeights[i]))
                return;
    }
    if (!d.Print("\n"))
        return;
    // numPoles + order knots, never more than the record holds.
    const std::uint64_t want = std::uint64_t{b->numPoles} + b->order;
    // The sum is taken in 64 bits so that a very large pole count cannot wrap round to a small
    // one. With 4 poles of order 4 and 6 stored knots, 8 are wanted and 6 are printed.
    const std::uint64_t n = want < b->numKnots ? want : b->numKnots;
    for (std::uint64_t i = 0; i < n; ++i)
        if (!d.One("", b->pKnots[i]))
            return;
}

void ZKPrintFitCurve2d(std::FILE* f, const GFitCurve2d* fit, long* status)
{
    Status st(status);
    if (!Usable(st, f, fit))
        return;
    if (fit->numPoints != 0 && fit->pPoints == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Dump d(f, st);
    if (!d.Print("numPoints = %d\n", static_cast<int>(fit->numPoints)) || !d.Print("Points = \n"))
        return;
    for (std::uint32_t i = 0; i < fit->numPoints; ++i)
        if (!d.Pair("", fit->pPoints[i].x, fit->pPoints[i].y, 6))
            return;
    static const char* const types[] = {"LinestringFit", "DirectFit", "LeastSquareFit"};
    // The value indexes the table, so anything above 2 is not looked up and its line is left out;
    // the rest of the record is still printed.
    if (fit->fitType <= 2 && !d.Print("fitType = %s\n", types[fit->fitType]))
        return;
    // A line string fit ends here: order, closing form, tangents, parameters and knots are printed
    // for the other fit types only.
    if (fit->fitType == 0)
        return;
    if (!d.Print("order = %d\n", fit->order))
        return;
    if (fit->fitType == 2 && !d.Print("fitTol = %s\n", Fixed(fit->fitTol, 6).text))
        return;
    static const char* const closed[] = {"closedForm : no smoothness requirements\n",
                                         "closedForm : closed with tangent continuity( no tangents input)\n",
                                         "closedForm : closed and periodic\n"};
    if (fit->closedForm <= 2 && !d.Print("%s", closed[fit->closedForm]))
        return;
    if (fit->inpStTan != 0 && !d.Pair("startTan = ", fit->startTan.x, fit->startTan.y, 6))
        return;
    if (fit->inpEndTan != 0 && !d.Pair("endTan = ", fit->endTan.x, fit->endTan.y, 6))
        return;
    // One parameter belongs to each point, so pars must hold numPoints values; the record has no
    // separate count for them.
    if (fit->pars != nullptr) {
        if (!d.Print("pars are :\n"))
            return;
        for (std::uint32_t i = 0; i < fit->numPoints; ++i)
            if (!d.Print("%s  ", Fixed(fit->pars[i], 6).text))
                return;
        if (!d.Print("\n"))
            return;
    }
    // The knot count is signed, and a negative one skips the block. A count of zero still prints
    // the two headings and an empty line.
    if (fit->pKnots != nullptr && fit->numKnots >= 0) {
        if (!d.Print("numKnots = %d\n", static_cast<int>(fit->numKnots)) || !d.Print("knots are: \n"))
            return;
        for (std::int32_t i = 0; i < fit->numKnots; ++i)
            if (!d.Print("%s  ", Fixed(fit->pKnots[i], 6).text))
                return;
        d.Print("\n");
    }
}

void ZKPrintComplexString2d(std::FILE* f, const GComplexString2d* cs, long* status)
{
    Status st(status);
    if (!Usable(st, f, cs))
        return;
    if (cs->numCurves != 0 && cs->pCurves == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Dump d(f, st);
    if (!d.Print("Number of curves = %ld\n", static_cast<long>(cs->numCurves)))
        return;
    for (std::uint32_t i = 0; i < cs->numCurves; ++i) {
        if (!d.Print("\n --------- Curve %d -------\n", static_cast<int>(i)))
            return;
        long nested = 0;
        // The nested call opens its own Dump on the same file with its own status, so a failure
        // inside becomes known here only through Take, which ends the loop. A member may itself be
        // a complex string, in which case this function is entered again one level down.
        ZKPrintTypedCurve2d(f, &cs->pCurves[i], &nested);
        if (!st.Take(nested))
            return;
    }
    d.Print("\n -----------------------------------------\n") && d.Print("form = %hu\n", cs->form) &&
        d.Print("scope = %hu\n", cs->scope);
}

void ZKPrintBoundary2d(std::FILE* f, const GBoundaries2d* b, long* status)
{
    Status st(status);
    if (!Usable(st, f, b))
        return;
    if (b->numBoundaries != 0 && b->pBoundaries == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Dump d(f, st);
    if (!d.Print("Number of boundary = %ld\n", static_cast<long>(b->numBoundaries)))
        return;
    for (std::uint32_t i = 0; i < b->numBoundaries; ++i) {
        // Boundaries are numbered from 1, while the curves inside them are numbered from 0.
        if (!d.Print("\n ********************* Boundary %d ***********************\n\n", static_cast<int>(i + 1)))
            return;
        long nested = 0;
        ZKPrintComplexString2d(f, &b->pBoundaries[i], &nested);
        if (!st.Take(nested))
            return;
    }
}

void ZKPrintTypedCurve2d(std::FILE* f, const GTypedCurve2d* tc, long* status)
{
    Status st(status);
    // The order of the two checks matters: pRecord may be read only after the first has shown that
    // tc is not null.
    if (!Usable(st, f, tc) || !Usable(st, f, tc->pRecord))
        return;
    Dump d(f, st);
    if (d.Print("type = %hu\n", tc->type))
        DumpTyped(d, tc->type, tc->pRecord, false);
}

void ZKPrintTypedGeometry2d(std::FILE* f, const GTypedGeometry2d* tg, long* status)
{
    Status st(status);
    if (!Usable(st, f, tg) || !Usable(st, f, tg->pRecord))
        return;
    Dump d(f, st);
    // The type line is written before the type is examined, so even an unsupported type appears in
    // the output ahead of the error.
    if (d.Print("type = %hu\n\n", tg->type))
        DumpTyped(d, tg->type, tg->pRecord, true);
}
