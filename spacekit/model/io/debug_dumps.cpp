// Readable dumps of the spatial records for debugging: labelled lines, angles in radians and
// degrees, and the spline library's text of the interchange curve or surface beside the curves
// and the B-spline surface.  The labels are the ones developers grep their logs for, spelling
// included, so they stay as they are.  Numbers are printed as the C locale prints them.
#include "text_io.h"

#include <cstdarg>
#include <string>

using namespace spacekit;
using text::Fixed;

namespace {

// Degrees in one radian, 180 divided by pi. The arc and revolution dumps multiply by it, so an
// angle of 1.5707963 radians is followed by a line reading about 90.
constexpr double kToDegrees = 57.29577951308232;

// Pairs the output stream with the status of one exported call and owns neither. The printing
// methods return false once that status holds a failure, so callers chain them with && and the
// dump stops at the first line that could not be written. Text already written before the failure
// stays in the stream.
class Dump {
public:
    Dump(std::FILE* f, Status& st) : f_(f), st_(st) {}
    // printf; numbers go in already formatted (%s).  A failed write is status 1.
    bool Print(const char* format, ...)
    {
        // After a failure nothing more is written, even by a caller that ignores the return value.
        // Any message about a failure must therefore be printed before that failure is put into
        // the status.
        if (!st_.ok())
            return false;
        va_list args;
        va_start(args, format);
        const int n = std::vfprintf(f_, format, args);
        va_end(args);
        // The stream's error flag stays set until it is cleared, so this test also catches a
        // failed write made directly on the stream by the spline library since the last Print. A
        // stream that arrives with the flag already set fails on its first line.
        if (n < 0 || std::ferror(f_))
            return st_.Fail(ZK_TEXT_ERROR);
        return true;
    }
    // "label = x y z\n" with "%15.15lf".
    template <typename T>
    bool Triple(const char* label, const T& p)
    {
        // The three Fixed results are temporaries that live until the end of this full expression,
        // so their c_str() pointers are still valid while Print runs. Keeping such a pointer in a
        // variable for a later statement would leave it dangling.
        return Print("%s%s %s %s\n", label, Fixed(p.x, 15).c_str(), Fixed(p.y, 15).c_str(), Fixed(p.z, 15).c_str());
    }
    // "label = (x, y, z) \n" with "%lf".
    template <typename T>
    bool Paren(const char* label, const T& p)
    {
        return Print("%s(%s, %s, %s) \n", label, Fixed(p.x).c_str(), Fixed(p.y).c_str(), Fixed(p.z).c_str());
    }
    bool One(const char* label, double v, int precision = 15)
    {
        return Print("%s%s\n", label, Fixed(v, precision).c_str());
    }
    // Works on any record with uvRange, uMin, vMin, uMax and vMax. The order of the lines is both
    // minimums first, then both maximums, with six decimals.
    template <typename R>
    bool Range(const R& r)
    {
        // A uvRange of 0 or 1 prints no limits and counts as success, so the caller's && chain
        // goes on; from 2 upwards the four lines appear.
        if (r.uvRange <= 1)
            return true;
        return One("u minimum = ", r.uMin, 6) && One("v minimum = ", r.vMin, 6) && One("u maximum = ", r.uMax, 6) &&
               One("v maximum = ", r.vMax, 6);
    }
    // Records a bad argument and returns false, so a dump can leave with "return d.Invalid()" in
    // one step.
    bool Invalid() { return st_.Fail(ZK_INVALID_ARG); }
    bool ok() const { return st_.ok(); }
    std::FILE* file() const { return f_; }
    Status& status() { return st_; }

private:
    std::FILE* f_;
    Status& st_;
};

// The table is indexed by the code itself, so its order must not change. Code 6 gives
// FORM_CLOSED_PERIODIC and code 7 gives null, which NameLine turns into a missing line. A new
// entry needs the limit in the return raised with it.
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
// Same scheme as FormName with five entries: 4 gives NON-PLANAR, 5 and above give null.
const char* ScopeName(unsigned char scope)
{
    static const char* const names[] = {"UNKNOWN", "PLANAR", "COLLINEAR", "DEGENERATE", "NON-PLANAR"};
    return scope <= 4 ? names[scope] : nullptr;
}
// Used for the two parameter edges of a B-spline surface. Codes 0 to 4 have a name, higher ones
// give null and so no line.
const char* EdgeName(unsigned char edge)
{
    static const char* const names[] = {"DEGENERATE_UNKNOWN", "DEGENERATE_NONE", "DEGENERATE_LOW", "DEGENERATE_HIGH",
                                        "DEGENERATE_BOTH"};
    return edge <= 4 ? names[edge] : nullptr;
}
// A name line, or none for a value outside its table.
bool NameLine(Dump& d, const char* label, const char* name)
{
    // Skipping the line returns the current state rather than false, since an unnamed code is not
    // an error and must not break the chain it is called from.
    return name == nullptr ? d.ok() : d.Print("%s%s\n", label, name);
}

// The interchange part with messages (arc, ellipse): failures are printed as lines; only the
// converter's status stays.
template <typename R>
bool WithMessages(Dump& d, const R& r, void (*convert)(const R*, ZDLbsp_curve**, long*), const char* failedConversion)
{
    Status& st = d.status();
    ZDLbsp_curve* curve = nullptr;
    long nested = 0;
    convert(&r, &curve, &nested);
    if (nested != ZK_OK) {
        // The message goes out before the status is failed, because Print refuses to write
        // afterwards. A null message, as the arc passes, means the failure shows only in the
        // status.
        if (failedConversion != nullptr)
            d.Print("%s", failedConversion);
        st.Fail(nested);
    } else {
        char scratch = 0;
        // Only the low 16 bits of the result are compared, so 65536 would count as zero, the
        // failure value. A failed print here adds a line to the dump but leaves the status alone,
        // unlike in WithHeader.
        if (static_cast<std::uint16_t>(BSprintbspc(d.file(), &scratch, curve, 0)) == 0)
            d.Print("\n error in BSprintbspc");
    }
    // Tested outside the branches above, so a curve handed back along with a failed conversion is
    // released too. A failed release is reported only as a line, and after a failed conversion
    // Print suppresses even that.
    if (curve != nullptr) {
        long rc = 0;
        BSfreecv(&rc, curve);
        if (rc != BSSUCC)
            d.Print("error in BSfreecv\n");
    }
    return st.ok();
}

// The interchange part with a header (line, line string, B-spline curve): a failed conversion
// ends the dump with its status before the header, a failed print or release is 1.
template <typename R>
bool WithHeader(Dump& d, const R& r, void (*convert)(const R*, ZDLbsp_curve**, long*), const char* header)
{
    Status& st = d.status();
    LibraryCurve lib(st);
    // The converter writes its own status through s and Run decides on it. Because this comes
    // before the header, a record that cannot be converted leaves no header without a body.
    if (!Run(st, [&](long* s) { convert(&r, lib.address(), s); }))
        return false;
    if (!d.Print("%s", header))
        return false;
    char scratch = 0;
    if (static_cast<std::uint16_t>(BSprintbspc(d.file(), &scratch, lib.get(), 0)) == 0)
        return st.Fail(ZK_LIBRARY_ERROR);
    // Releasing explicitly before the status is read lets a failed release show in the return
    // value. Left to the end of the scope, it would come after the result had been computed.
    lib.Release();
    return st.ok();
}

// Declared ahead because the calls are mutually recursive: a complex string dumps its members
// through DumpTypedCurve, which may lead back to DumpComplexString.
bool DumpTypedCurve(Dump& d, const GTypedCurve& tc, int depth);

// Prints the fields first and the converted library curve last, so the record's own values are in
// the output even when the conversion fails. Each angle appears twice, in radians and then in
// degrees, and the fields use 15 decimals.
bool DumpArc(Dump& d, const GArc& a)
{
    return d.Print("*** GArc Format ***\n") && d.Triple("center = ", a.center) && d.Triple("normal = ", a.normal) &&
           d.Triple("majorAxis = ", a.majorAxis) && d.One("minorMajorRatio = ", a.minorMajorRatio) &&
           d.One("start angle in radians = ", a.startAngle) &&
           d.One("start angle in degrees = ", a.startAngle * kToDegrees) &&
           d.One("end angle in radians = ", a.endAngle) &&
           d.Print("end angle in degrees = %s\n\n", Fixed(a.endAngle * kToDegrees, 15).c_str()) &&
           d.Print("\n*** ZDLbsp_curve Format ***\n") && WithMessages(d, a, ZKGArcToZDLbsp_curve, nullptr);
}

// Follows the arc's layout without the angles. Unlike the arc it passes a message, so a failed
// conversion leaves a visible line as well as the status.
bool DumpEllipse(Dump& d, const GEllipse& e)
{
    return d.Print("*** GEllipse Format ***\n") && d.Triple("m_center = ", e.center) &&
           d.Triple("m_normal = ", e.normal) && d.Triple("m_majorAxis = ", e.majorAxis) &&
           d.One("m_minorMajorRatio = ", e.minorMajorRatio) && d.Print("\n*** ZDLbsp_curve Format ***\n") &&
           WithMessages(d, e, ZKGEllipseToZDLbsp_curve, "error in ZKGEllipseToZDLbsp_curve\n");
}

// The fields come before WithHeader, so a failed conversion still leaves the root point, direction
// and both parameters in the output.
bool DumpLine(Dump& d, const GLine& l)
{
    return d.Print("*** GLine FORMAT ***\n") && d.Triple("rootPoint = ", l.rootPoint) &&
           d.Triple("direction = ", l.direction) && d.One("start = ", l.start) && d.One("end = ", l.end) &&
           WithHeader(d, l, ZKGLineToZDLbsp_curve, "\n*** ZDLbsp_curve FORMAT ***\n");
}

bool DumpLineString(Dump& d, const GLineString& ls)
{
    // A count without an array is refused before anything is written. An empty line string may
    // have a null array: the loop does not run and the dump goes on to form and scope.
    if (ls.numPoints != 0 && ls.pPoints == nullptr)
        return d.Invalid();
    if (!d.Print("*** GLineString FORMAT ***\n") || !d.Print("numPoints = %d\n", static_cast<int>(ls.numPoints)))
        return false;
    for (std::uint32_t i = 0; i < ls.numPoints; ++i)
        if (!d.Triple("", ls.pPoints[i]))
            return false;
    // Form and scope are printed as numbers here, while DumpBspCurve prints the names of its
    // codes, so the two dumps cannot be searched for the same text.
    return d.Print("form = %d\n", ls.form) && d.Print("scope = %d\n", ls.scope) &&
           WithHeader(d, ls, ZKGLineStringToZDLbsp_curve, "\n*** ZDLbsp_curve FORMAT ***\n");
}

// Prints the library's text first and the record's fields second, the reverse of the line and line
// string dumps. A failed conversion therefore means that none of the record's fields are shown.
bool DumpBspCurve(Dump& d, const GBspCurve& b)
{
    // All arrays are checked up front, before the converter and the loops below get the record.
    // Weights are demanded only when rational is exactly 1, the same test that later decides
    // whether they are printed; with any other value pWeights may be null.
    if ((b.numPoles != 0 && b.pPoles == nullptr) || (b.rational == 1 && b.numPoles != 0 && b.pWeights == nullptr) ||
        (b.numKnots != 0 && b.pKnots == nullptr))
        return d.Invalid();
    if (!WithHeader(d, b, ZKGBspCurveToZDLbsp_curve, "*** ZDLbsp_curve FORMAT ***\n"))
        return false;
    if (!(d.Print("\n*** GBspCurve FORMAT ***\n") && d.Print("m_numPoles = %d\n", static_cast<int>(b.numPoles)) &&
          d.Print("m_numKnots = %d\n", static_cast<int>(b.numKnots)) && d.Print("m_order = %d\n", b.order) &&
          NameLine(d, "form = ", FormName(b.form)) && NameLine(d, "scope = ", ScopeName(b.scope)) &&
          d.One("m_length = ", b.length) && d.Print("\n")))
        return false;
    for (std::uint32_t i = 0; i < b.numPoles; ++i)
        if (!d.Triple("", b.pPoles[i]))
            return false;
    // The flag is printed as its number in every case, so a reader can tell from the dump whether
    // a list of weights follows: 1 brings one weight per pole, other values go straight on to the
    // knots.
    if (!d.Print("m_rational = %d\n", static_cast<int>(b.rational)))
        return false;
    if (b.rational == 1) {
        if (!d.Print("\n"))
            return false;
        for (std::uint32_t i = 0; i < b.numPoles; ++i)
            if (!d.One("", b.pWeights[i]))
                return false;
    }
    if (!d.Print("\n"))
        return false;
    for (std::uint32_t i = 0; i < b.numKnots; ++i)
        if (!d.One("", b.pKnots[i]))
            return false;
    return true;
}

// Dumps the member curves in order, numbered from 0, then form and scope as numbers. The members
// are typed curves, so each starts with its type line.
bool DumpComplexString(Dump& d, const GComplexString& cs, int depth)
{
    if (cs.numCurves != 0 && cs.pCurves == nullptr)
        return d.Invalid();
    if (!d.Print("Number of curves = %ld\n", static_cast<long>(cs.numCurves)))
        return false;
    // Each member is one level deeper than its string. For strings nested in strings the members
    // are at depth 1, then 2, and so on until DumpTypedCurve refuses. This also ends the recursion
    // if a string contains itself.
    for (std::uint32_t i = 0; i < cs.numCurves; ++i)
        if (!d.Print("\n --------- Curve %d -------\n", static_cast<int>(i)) ||
            !DumpTypedCurve(d, cs.pCurves[i], depth + 1))
            return false;
    return d.Print("\n -----------------------------------------\n") && d.Print("form = %hu\n", cs.form) &&
           d.Print("scope = %hu\n", cs.scope);
}

// Each boundary is a complex string. They are numbered from 1, while the curves inside them count
// from 0. The depth is passed on unchanged because DumpComplexString adds the level for its
// members.
bool DumpBoundaries(Dump& d, const GBoundaries& b, int depth)
{
    if (b.numBoundaries != 0 && b.pBoundaries == nullptr)
        return d.Invalid();
    if (!d.Print("Number of boundary = %ld\n", static_cast<long>(b.numBoundaries)))
        return false;
    for (std::uint32_t i = 0; i < b.numBoundaries; ++i)
        if (!d.Print("\n ********************* Boundary %d ***********************\n\n", static_cast<int>(i + 1)) ||
            !DumpComplexString(d, b.pBoundaries[i], depth))
            return false;
    return true;
}

// Callers inside a surface dump treat a count with a null array like no boundaries at all and
// print a "No boundary" line, whereas DumpBoundaries called directly rejects such a record as
// invalid.
bool HasBoundaries(const GBoundaries& b)
{
    return b.numBoundaries != 0 && b.pBoundaries != nullptr;
}

// The boundary block of the cone, sphere and torus (plus signs) and of the plane (stars).
bool PlusBoundaries(Dump& d, const GBoundaries& b, int depth)
{
    if (!HasBoundaries(b))
        return d.Print("\nNo boundary\n");
    // The closing rule is a row of 66 plus signs, written only after all boundaries succeeded. A
    // block without it was cut short by a failure.
    return d.Print("\n++++++++++++++++++++  Boudary information  +++++++++++++++++++++++:\n") &&
           DumpBoundaries(d, b, depth) && d.Print("\n%s\n", std::string(66, '+').c_str());
}
bool StarBoundaries(Dump& d, const GBoundaries& b, int depth)
{
    if (!HasBoundaries(b))
        return d.Print("\nNo boundary\n");
    // Same layout as PlusBoundaries, closed by 50 stars.
    return d.Print("\n*************  Boudary information  ************:\n") && DumpBoundaries(d, b, depth) &&
           d.Print("\n%s\n", std::string(50, '*').c_str());
}

bool DumpTypedCurve(Dump& d, const GTypedCurve& tc, int depth)
{
    // The limit is inclusive: a curve at exactly kMaxDepth is still dumped, one level further is
    // refused before its type line is printed.
    if (depth > text::kMaxDepth)
        return d.Invalid();
    if (!d.Print("type = %hu\n", tc.type))
        return false;
    const void* r = tc.pRecord;
    // Separates known curve codes, which must have a record, from all others, which need none. The
    // null test sits here so that an unknown code with a null pointer still succeeds. For a known
    // code the type line is already out when the record is refused.
    switch (tc.type) {
    case GEOM_LINE:
    case GEOM_LINESTRING:
    case GEOM_COMPLEXSTRING:
    case GEOM_ELLIPSE:
    case GEOM_ARC:
    case GEOM_BSPCURVE:
        if (r == nullptr)
            return d.Invalid();
        break;
    default:
        // A code that names no curve: the type line alone.
        return true;
    }
    switch (tc.type) {
    case GEOM_LINE:
        return DumpLine(d, *static_cast<const GLine*>(r));
    case GEOM_LINESTRING:
        return DumpLineString(d, *static_cast<const GLineString*>(r));
    case GEOM_COMPLEXSTRING:
        return DumpComplexString(d, *static_cast<const GComplexString*>(r), depth);
    case GEOM_ELLIPSE:
        return DumpEllipse(d, *static_cast<const GEllipse*>(r));
    case GEOM_ARC:
        return DumpArc(d, *static_cast<const GArc*>(r));
    // Only GEOM_BSPCURVE can arrive here, since the first switch has returned for all codes
    // outside its list. A new curve type needs a case in both switches; added only to the first,
    // its record would be read as a GBspCurve.
    default:
        return DumpBspCurve(d, *static_cast<const GBspCurve*>(r));
    }
}

// For surfaces that make no sense without their curve: null is an invalid argument, not an empty
// section. The curve counts as one level below its surface.
bool RequiredCurve(Dump& d, const GTypedCurve* tc, int depth)
{
    return tc != nullptr ? DumpTypedCurve(d, *tc, depth + 1) : d.Invalid();
}

// The base ellipse is written out field by field with comma-separated values instead of through
// DumpEllipse, so the cone's dump needs no conversion by the spline library unless its boundary
// curves call for one. The flags are cast to short to match %hd.
bool DumpCone(Dump& d, const GCone& c, int depth)
{
    const GEllipse& e = c.ellipse;
    return d.Print("Cone in G format\n\n") && d.Print("*** GEllipse information ***\n") &&
           d.Print("ellipse.m_center = %s, %s, %s\n", Fixed(e.center.x, 15).c_str(), Fixed(e.center.y, 15).c_str(),
                   Fixed(e.center.z, 15).c_str()) &&
           d.Print("ellipse.m_normal = %s, %s, %s\n", Fixed(e.normal.x, 15).c_str(), Fixed(e.normal.y, 15).c_str(),
                   Fixed(e.normal.z, 15).c_str()) &&
           d.Print("ellipse.m_majorAxis = %s, %s, %s\n", Fixed(e.majorAxis.x, 15).c_str(),
                   Fixed(e.majorAxis.y, 15).c_str(), Fixed(e.majorAxis.z, 15).c_str()) &&
           d.One("ellipse.m_minorMajorRatio = ", e.minorMajorRatio, 6) && d.One("\nsine angle = ", c.sineAngle, 6) &&
           d.One("\ncosine angle = ", c.cosineAngle, 6) && PlusBoundaries(d, c.boundaries, depth) &&
           d.Print("reverseU = %hd\n", static_cast<short>(c.reverseU)) &&
           d.Print("uv range = %hd \n", static_cast<short>(c.uvRange)) && d.Range(c) &&
           d.Print("capped with planes = %hd\n", static_cast<short>(c.cappedWPlanes));
}

// Uses six decimals through Paren, unlike the 15 of the curve records, and the star form of the
// boundary block. The parameter limits come last and only when uvRange is above 1.
bool DumpPlane(Dump& d, const GPlane& p, int depth)
{
    return d.Print("Plane in G format\n\n") && d.Paren("plane rootPoint = ", p.rootPoint) &&
           d.Paren("plane normal = ", p.normal) && d.Paren("plane uDirection = ", p.uDirection) &&
           StarBoundaries(d, p.boundaries, depth) &&
           d.Print("Is U cross Normal eq to V : %hd\n", static_cast<short>(p.reverseV)) &&
           d.Print("uv range = %hd\n", static_cast<short>(p.uvRange)) && d.Range(p);
}

// The boundary block stands between the geometry and the flags, so a failure in a boundary curve
// also drops the flags and the parameter limits.
bool DumpSphere(Dump& d, const GSphere& s, int depth)
{
    return d.Print("Sphere in G format\n\n") && d.Paren("Sphere center = ", s.center) &&
           d.Paren("Sphere originDir = ", s.originDir) && d.Paren("Sphere poleDir = ", s.poleDir) &&
           d.One("Sphere radius = ", s.radius, 6) && PlusBoundaries(d, s.boundaries, depth) &&
           d.Print("reverseV = %hd\n", static_cast<short>(s.reverseV)) &&
           d.Print("uv range = %hd \n", static_cast<short>(s.uvRange)) && d.Range(s) &&
           d.Print("capped with planes = %hd\n", static_cast<short>(s.cappedWPlanes));
}

// Same sequence as the sphere, with two radii. Directions are printed as stored, without being
// normalized.
bool DumpTorus(Dump& d, const GTorus& t, int depth)
{
    return d.Print("Torus in G format\n\n") && d.Paren("Torus center = ", t.center) &&
           d.Paren("Torus normal = ", t.normal) && d.Paren("Torus originDir = ", t.originDir) &&
           d.One("Torus major radius = ", t.majorRadius, 6) && d.One("Torus minor radius = ", t.minorRadius, 6) &&
           PlusBoundaries(d, t.boundaries, depth) && d.Print("reverseV = %hd\n", static_cast<short>(t.reverseV)) &&
           d.Print("uv range = %hd \n", static_cast<short>(t.uvRange)) && d.Range(t) &&
           d.Print("capped with planes = %hd\n", static_cast<short>(t.cappedWPlanes));
}

// The swept curve is printed in full, type line first, between the direction and the flags. A
// missing curve ends the dump after its heading with an invalid-argument status.
bool DumpProjection(Dump& d, const GProjection& p, int depth)
{
    return d.Print("Projection in G format\n\n") && d.Paren("Projection vecton = ", p.projVec) &&
           d.Print("swept curve information -------\n\n") && RequiredCurve(d, p.pCurve, depth) &&
           d.Print("\n\nisRevNormal = %hd\n", static_cast<short>(p.isRevNormal)) &&
           d.Print("isOrtho = %hd\n", static_cast<short>(p.isOrtho)) &&
           d.Print("capped With Plane = %hd\n", static_cast<short>(p.cappedWPlanes));
}

// The sweep angle is given in radians and in degrees with six decimals, so half a turn reads
// 3.141593 and then 180.000000.
bool DumpRevolution(Dump& d, const GRevolution& r, int depth)
{
    return d.Print("Revolution in G format\n\n") && d.Paren("point on axis = ", r.center) &&
           d.Paren("axis = ", r.axis) && d.One("sweep angle = ", r.sweepAngle, 6) &&
           d.One("sweep angle in degree = ", r.sweepAngle * kToDegrees, 6) &&
           d.Print("\nswept curve information -------\n") && RequiredCurve(d, r.pCurve, depth) &&
           d.Print("\n\nisRevNormal = %hd\n", static_cast<short>(r.isRevNormal)) &&
           d.Print("isCoplane = %hd\n", static_cast<short>(r.isCoplanar)) &&
           d.Print("capped With Plane = %hd\n", static_cast<short>(r.cappedWPlanes));
}

// Declared ahead for DumpRuled, which may hold a B-spline surface of its own.
bool DumpBspSurface(Dump& d, const GBspSurface& s, int depth);

bool DumpRuled(Dump& d, const GRuled& r, int depth)
{
    if (!(d.Print("GRuled in G format\n\n") && d.Print("Base curve information -------\n\n") &&
          RequiredCurve(d, r.pBaseCurve, depth) && d.Print("\nTop curve information -------\n\n") &&
          RequiredCurve(d, r.pTopCurve, depth)))
        return false;
    // The surface is optional, unlike the two curves: null prints a line saying so and the dump
    // continues. The conditional picks which of the two prints to run, and either one failing ends
    // the dump.
    if (r.pSurface != nullptr ? !DumpBspSurface(d, *r.pSurface, depth + 1) : !d.Print("\nm_pSurface = NULL\n"))
        return false;
    return d.Print("isRevNormal = %hd\n", static_cast<short>(r.isRevNormal)) &&
           d.Print("properties = %hd\n", static_cast<short>(r.properties)) &&
           d.Print("capped With Plane = %hd\n", static_cast<short>(r.cappedWPlanes));
}

bool DumpBspSurface(Dump& d, const GBspSurface& s, int depth)
{
    if (depth > text::kMaxDepth)
        return d.Invalid();
    // Widened before multiplying, because 65536 by 65536 poles is 4294967296, which wraps to 0 in
    // 32 bits. A wrapped zero would pass the null checks below and leave out every pole.
    const std::uint64_t poles = std::uint64_t{s.uNumPoles} * s.vNumPoles;
    if ((poles != 0 && s.pPoles == nullptr) || (s.rational == 1 && poles != 0 && s.pWeights == nullptr) ||
        (s.uNumKnots != 0 && s.pUKnots == nullptr) || (s.vNumKnots != 0 && s.pVKnots == nullptr))
        return d.Invalid();
    Status& st = d.status();
    ZDLbsp_surface* lib = nullptr;
    if (!Run(st, [&](long* nested) { ZKGBspSurfaceToZDLbsp_surface(&s, &lib, nested); })) {
        // The converter may hand back a surface even when it fails, so it is freed here. The
        // result of that release is not looked at, since the status already carries the
        // conversion's failure.
        if (lib != nullptr) {
            long rc = 0;
            BSFreeSurface(&rc, lib);
        }
        return false;
    }
    // From here to the release a failure is kept in ok instead of being returned, because an early
    // return would leak the library surface.
    bool ok = d.Print("*** ZDLbsp_surface FORMAT ***\n");
    if (ok) {
        char scratch = 0;
        if (static_cast<std::uint16_t>(BSPrintSurface(d.file(), &scratch, lib, 0)) == 0)
            ok = st.Fail(ZK_LIBRARY_ERROR);
    }
    long rc = 0;
    BSFreeSurface(&rc, lib);
    if (rc != BSSUCC)
        ok = st.Fail(ZK_LIBRARY_ERROR);
    // The record's own fields follow only after the library text was printed and its surface
    // released, both without error.
    if (!ok)
        return false;
    if (!(d.Print("\n*** GBspSurface FORMAT ***\n") && d.Print("m_uNumPoles = %d\n", static_cast<int>(s.uNumPoles)) &&
          d.Print("m_vNumPoles = %d\n", static_cast<int>(s.vNumPoles)) &&
          d.Print("m_uNumKnots = %d\n", static_cast<int>(s.uNumKnots)) &&
          d.Print("m_vNumKnots = %d\n", static_cast<int>(s.vNumKnots)) && d.Print("m_uOrder = %d\n", s.uOrder) &&
          d.Print("m_vOrder = %d\n", s.vOrder) &&
          d.Print(s.posOrient ? "m_posOrient = TRUE\n" : "m_posOrient = FALSE\n") &&
          NameLine(d, "m_uForm = ", FormName(s.uForm)) && NameLine(d, "m_vForm = ", FormName(s.vForm)) &&
          NameLine(d, "uParamEdge = ", EdgeName(s.uParamEdge)) &&
          NameLine(d, "vParamEdge = ", EdgeName(s.vParamEdge)) && d.One("m_length = ", s.length, 6) &&
          d.Print("\nPoles:\n")))
        return false;
    // The poles are listed as one flat run in storage order, with no mark between rows: a 4 by 3
    // net gives 12 lines. The weights below run over the same index, so weight line i belongs to
    // pole line i.
    for (std::uint64_t i = 0; i < poles; ++i) {
        const tagGPosition& p = s.pPoles[i];
        if (!d.Print("%s %s %s\n", Fixed(p.x).c_str(), Fixed(p.y).c_str(), Fixed(p.z).c_str()))
            return false;
    }
    if (!d.Print("\nm_rational = %d\n", static_cast<int>(s.rational)))
        return false;
    if (s.rational == 1) {
        if (!d.Print("Weights:\n"))
            return false;
        for (std::uint64_t i = 0; i < poles; ++i)
            if (!d.One("", s.pWeights[i], 6))
                return false;
    }
    if (!d.Print("\nKnots in u:\n"))
        return false;
    for (std::uint32_t i = 0; i < s.uNumKnots; ++i)
        if (!d.One("", s.pUKnots[i], 6))
            return false;
    if (!d.Print("\nKnots in v:\n"))
        return false;
    for (std::uint32_t i = 0; i < s.vNumKnots; ++i)
        if (!d.One("", s.pVKnots[i], 6))
            return false;
    if (!d.Print("uv range = %hd\n", static_cast<short>(s.uvRange)) || !d.Range(s))
        return false;
    // The two boundary sets are handled separately and each prints its own "No ..." line when
    // absent. The 2d set is written straight to the stream by ZKPrintBoundary2d, with Run turning
    // its status into the result; the closing Print then sees any write error it left on the
    // stream.
    if (s.boundaries2d.numBoundaries != 0 && s.boundaries2d.pBoundaries != nullptr) {
        if (!d.Print("\n************* 2dd Boudary information  ************:\n") ||
            !Run(st, [&](long* nested) { ZKPrintBoundary2d(d.file(), &s.boundaries2d, nested); }) ||
            !d.Print("\n%s\n", std::string(50, '*').c_str()))
            return false;
    } else if (!d.Print("\nNo 2d boundaries\n")) {
        return false;
    }
    if (!HasBoundaries(s.boundaries))
        return d.Print("\nNo 3d boundaries\n");
    return d.Print("\n************* 3d Boudary information  ************:\n") &&
           DumpBoundaries(d, s.boundaries, depth) && d.Print("\n%s\n", std::string(50, '*').c_str());
}

bool DumpPolyMesh(Dump& d, const GPolyMesh& m)
{
    const std::uint32_t n = m.numPoints;
    // nFacets is signed, so a negative count is refused explicitly. Normals, pU and pV are left
    // out of the check because null is a legal way to omit them.
    if ((n != 0 && m.pPoints == nullptr) || m.nFacets < 0 || (m.nFacets != 0 && m.pFacets == nullptr))
        return d.Invalid();
    if (!d.Print("num of points = %ld\n", static_cast<long>(n)) || !d.Print("Points :\n"))
        return false;
    const auto tabbed = [&](const auto& p) {
        return d.Print("\t%s %s %s\n", Fixed(p.x).c_str(), Fixed(p.y).c_str(), Fixed(p.z).c_str());
    };
    // The per-point arrays are read from index 1 to n, so each needs room for n + 1 elements and
    // element 0 is never printed. With 3 points, entries 1, 2 and 3 are listed. The normals, pU
    // and pV below follow the same rule.
    for (std::uint32_t k = 1; k <= n; ++k)
        if (!tabbed(m.pPoints[k]))
            return false;
    if (m.pNormals != nullptr) {
        if (!d.Print("Normals :\n"))
            return false;
        for (std::uint32_t k = 1; k <= n; ++k)
            if (!tabbed(m.pNormals[k]))
                return false;
    } else if (!d.Print("Normals = NULL\n")) {
        return false;
    }
    if (m.pU != nullptr) {
        if (!d.Print("pU :\n"))
            return false;
        for (std::uint32_t k = 1; k <= n; ++k)
            if (!d.Print("\t%s\n", Fixed(m.pU[k]).c_str()))
                return false;
    } else if (!d.Print("pU = NULL\n")) {
        return false;
    }
    if (m.pV != nullptr) {
        if (!d.Print("pV :\n"))
            return false;
        for (std::uint32_t k = 1; k <= n; ++k)
            if (!d.Print("\t%s\n", Fixed(m.pV[k]).c_str()))
                return false;
    }
    if (!d.Print("num of facets = %ld\n", static_cast<long>(m.nFacets)) || !d.Print("Facets index info :\n"))
        return false;
    for (std::int32_t i = 0; i < m.nFacets; ++i) {
        // Facets take four consecutive entries and, unlike the points, start at index 0: facet 2
        // begins at entry 8. The index is widened before the multiplication so that large meshes
        // do not overflow 32 bits. The four numbers are printed as stored, without being checked
        // against the point count.
        const std::int32_t* f = m.pFacets + 4 * static_cast<std::size_t>(i);
        if (!d.Print("\t%ld %ld %ld %ld\n", static_cast<long>(f[0]), static_cast<long>(f[1]), static_cast<long>(f[2]),
                     static_cast<long>(f[3])))
            return false;
    }
    return true;
}

// The dump of a surface record by its code; false with no line for a code outside the list.
bool DumpSurfaceRecord(Dump& d, unsigned char type, const void* r, int depth)
{
    // Comes before the code is examined, so a null record is an invalid argument even when the
    // code is unknown; ZK_NOT_AVAILABLE is kept for a real record with a code outside the list.
    if (r == nullptr)
        return d.Invalid();
    switch (type) {
    case GEOM_PLANE:
        return DumpPlane(d, *static_cast<const GPlane*>(r), depth);
    case GEOM_CONE:
        return DumpCone(d, *static_cast<const GCone*>(r), depth);
    case GEOM_BSPSURFACE:
        return DumpBspSurface(d, *static_cast<const GBspSurface*>(r), depth);
    case GEOM_SPHERE:
        return DumpSphere(d, *static_cast<const GSphere*>(r), depth);
    case GEOM_TORUS:
        return DumpTorus(d, *static_cast<const GTorus*>(r), depth);
    case GEOM_PROJECTION:
        return DumpProjection(d, *static_cast<const GProjection*>(r), depth);
    case GEOM_REVOLUTION:
        return DumpRevolution(d, *static_cast<const GRevolution*>(r), depth);
    case GEOM_RULED:
        return DumpRuled(d, *static_cast<const GRuled*>(r), depth);
    case GEOM_POLYMESH:
        return DumpPolyMesh(d, *static_cast<const GPolyMesh*>(r));
    default:
        return d.status().Fail(ZK_NOT_AVAILABLE);
    }
}

bool DumpTypedSurface(Dump& d, const GTypedSurface& ts)
{
    // Poly meshes have a dump of their own but are not served here.
    if (ts.type == GEOM_POLYMESH)
        return d.status().Fail(ZK_NOT_AVAILABLE);
    // The type line comes after the record and only if its dump succeeded, the opposite of
    // DumpTypedCurve, which opens with it.
    return DumpSurfaceRecord(d, ts.type, ts.pRecord, 0) && d.Print("\nm_type = %hd\n", static_cast<short>(ts.type));
}

// Covers points, curves and surfaces in one switch and starts curves and surfaces at depth 0. No
// type line is written for them, so the output equals that of the matching single-record dump.
// Poly meshes are served here, although DumpTypedSurface turns them away.
bool DumpTypedGeometry(Dump& d, const GTypedGeometry& tg)
{
    const void* r = tg.pRecord;
    switch (tg.type) {
    case GEOM_POINT: {
        if (r == nullptr)
            return d.Invalid();
        const tagGPosition& p = static_cast<const GPoint*>(r)->position;
        return d.Print("GPoint data: %s %s %s\n", Fixed(p.x).c_str(), Fixed(p.y).c_str(), Fixed(p.z).c_str());
    }
    case GEOM_LINE:
    case GEOM_LINESTRING:
    case GEOM_COMPLEXSTRING:
    case GEOM_ELLIPSE:
    case GEOM_ARC:
    case GEOM_BSPCURVE: {
        if (r == nullptr)
            return d.Invalid();
        switch (tg.type) {
        case GEOM_LINE:
            return DumpLine(d, *static_cast<const GLine*>(r));
        case GEOM_LINESTRING:
            return DumpLineString(d, *static_cast<const GLineString*>(r));
        case GEOM_COMPLEXSTRING:
            return DumpComplexString(d, *static_cast<const GComplexString*>(r), 0);
        case GEOM_ELLIPSE:
            return DumpEllipse(d, *static_cast<const GEllipse*>(r));
        case GEOM_ARC:
            return DumpArc(d, *static_cast<const GArc*>(r));
        // The outer case list leaves only GEOM_BSPCURVE for this branch, so a curve code added
        // there needs its own case here too.
        default:
            return DumpBspCurve(d, *static_cast<const GBspCurve*>(r));
        }
    }
    case GEOM_PLANE:
    case GEOM_CONE:
    case GEOM_BSPSURFACE:
    case GEOM_SPHERE:
    case GEOM_TORUS:
    case GEOM_PROJECTION:
    case GEOM_REVOLUTION:
    case GEOM_RULED:
    case GEOM_POLYMESH:
        return DumpSurfaceRecord(d, tg.type, r, 0);
    default:
        // A code of no known kind is an invalid argument here. The ZK_NOT_AVAILABLE of
        // DumpSurfaceRecord cannot arise on this path, because only codes it handles are passed to
        // it.
        return d.status().Fail(ZK_INVALID_ARG);
    }
}

// Common frame of the exported dumps: ties the caller's status to a Status, refuses a null stream
// or record before any output, then runs the given dump. The dump's bool result is dropped by the
// callbacks, since failures are already recorded in the status. The stream is neither flushed nor
// closed here and remains the caller's.
template <typename R, typename F>
void Dumping(std::FILE* f, const R* r, long* status, F dump)
{
    Status st(status);
    if (f == nullptr || r == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Dump d(f, st);
    dump(d, *r);
}

}  // namespace

// Exported dumps.  See spacekit.h.

void ZKPrintArc(FILE* f, const GArc* a, long* status)
{
    Dumping(f, a, status, [](Dump& d, const GArc& r) { DumpArc(d, r); });
}
void ZKPrintEllipse(FILE* f, const GEllipse* e, long* status)
{
    Dumping(f, e, status, [](Dump& d, const GEllipse& r) { DumpEllipse(d, r); });
}
void ZKPrintLine(FILE* f, const GLine* l, long* status)
{
    Dumping(f, l, status, [](Dump& d, const GLine& r) { DumpLine(d, r); });
}
void ZKPrintLineString(FILE* f, const GLineString* ls, long* status)
{
    Dumping(f, ls, status, [](Dump& d, const GLineString& r) { DumpLineString(d, r); });
}
void ZKPrintGBspCurve(FILE* f, const GBspCurve* b, long* status)
{
    Dumping(f, b, status, [](Dump& d, const GBspCurve& r) { DumpBspCurve(d, r); });
}
void ZKPrintComplexString(FILE* f, const GComplexString* cs, long* status)
{
    // Nesting starts at 0 here, so the string's direct members are checked at depth 1.
    Dumping(f, cs, status, [](Dump& d, const GComplexString& r) { DumpComplexString(d, r, 0); });
}
void ZKPrintBoundary(FILE* f, const GBoundaries* b, long* status)
{
    // Goes straight to DumpBoundaries, so a count without an array fails here, while zero
    // boundaries print just the count line.
    Dumping(f, b, status, [](Dump& d, const GBoundaries& r) { DumpBoundaries(d, r, 0); });
}
void ZKPrintTypedCurve(FILE* f, const GTypedCurve* tc, long* status)
{
    // An unknown curve code is not an error on this route: the output is the single type line.
    Dumping(f, tc, status, [](Dump& d, const GTypedCurve& r) { DumpTypedCurve(d, r, 0); });
}
void ZKPrintCone(FILE* f, const GCone* c, long* status)
{
    Dumping(f, c, status, [](Dump& d, const GCone& r) { DumpCone(d, r, 0); });
}
void ZKPrintPlane(FILE* f, const GPlane* p, long* status)
{
    Dumping(f, p, status, [](Dump& d, const GPlane& r) { DumpPlane(d, r, 0); });
}
void ZKPrintSphere(FILE* f, const GSphere* s, long* status)
{
    Dumping(f, s, status, [](Dump& d, const GSphere& r) { DumpSphere(d, r, 0); });
}
void ZKPrintTorus(FILE* f, const GTorus* t, long* status)
{
    Dumping(f, t, status, [](Dump& d, const GTorus& r) { DumpTorus(d, r, 0); });
}
void ZKPrintProjection(FILE* f, const GProjection* p, long* status)
{
    Dumping(f, p, status, [](Dump& d, const GProjection& r) { DumpProjection(d, r, 0); });
}
void ZKPrintRevolution(FILE* f, const GRevolution* v, long* status)
{
    Dumping(f, v, status, [](Dump& d, const GRevolution& r) { DumpRevolution(d, r, 0); });
}
void ZKPrintRuled(FILE* f, const GRuled* v, long* status)
{
    Dumping(f, v, status, [](Dump& d, const GRuled& r) { DumpRuled(d, r, 0); });
}
void ZKPrintGBspSurface(FILE* f, const GBspSurface* s, long* status)
{
    Dumping(f, s, status, [](Dump& d, const GBspSurface& r) { DumpBspSurface(d, r, 0); });
}
void ZKPrintPolyMesh(FILE* f, const GPolyMesh* m, long* status)
{
    // Needs neither a depth nor the spline library, because a mesh consists of plain arrays.
    Dumping(f, m, status, [](Dump& d, const GPolyMesh& r) { DumpPolyMesh(d, r); });
}
void ZKPrintTypedSurface(FILE* f, const GTypedSurface* ts, long* status)
{
    // Surface codes only. A mesh has to go through ZKPrintPolyMesh or ZKPrintTypedGeometry
    // instead.
    Dumping(f, ts, status, [](Dump& d, const GTypedSurface& r) { DumpTypedSurface(d, r); });
}
void ZKPrintTypedGeometry(FILE* f, const GTypedGeometry* tg, long* status)
{
    Dumping(f, tg, status, [](Dump& d, const GTypedGeometry& r) { DumpTypedGeometry(d, r); });
}
