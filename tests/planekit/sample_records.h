// One record of every planar kind, built in ZKAlloc blocks as the library's own records are,
// and a deep comparison for round trips (exact, or within a relative tolerance for text).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "planekit.h"
#include "planar_release.h"

namespace planekit_test {

using namespace planar_release;

// Builds planar records whose blocks all come from ZKAlloc, and compares two such records field by
// field. The allocation helpers return zeroed memory, so a maker sets what its kind needs and
// pointers it leaves alone stay null. Makers of nested kinds call the simpler makers and take over
// their blocks, and whoever calls a maker owns the whole tree and has to release it. Compare walks
// two trees in step, checks types, counts and null pointers before following them, and keeps the
// first difference as its message.
template <typename T>
T* NewArray(std::size_t n)
{
    T* p = static_cast<T*>(ZKAlloc(static_cast<long>(n * sizeof(T))));
    // memset needs a valid pointer even for zero bytes, so an empty array skips it whatever
    // ZKAlloc returned for size 0.
    if (n != 0)
        std::memset(static_cast<void*>(p), 0, n * sizeof(T));
    return p;
}

// Every kind gets a block of the same size, ZK_CURVE2D_BLOCK_SIZE, whatever its own record needs.
// Zeroing the whole block also makes the bytes a maker does not set predictable.
inline GTypedCurve2d NewTyped(unsigned char type)
{
    GTypedCurve2d tc{ZKAlloc(static_cast<long>(ZK_CURVE2D_BLOCK_SIZE)), type};
    std::memset(tc.pRecord, 0, ZK_CURVE2D_BLOCK_SIZE);
    return tc;
}

// The cast is unchecked, so R has to be the record that matches tc.type. The reference can be
// written through even though tc is const, because only the pointer is const and not the block it
// points to.
template <typename R>
R& Rec(const GTypedCurve2d& tc)
{
    return *static_cast<R*>(tc.pRecord);
}

inline GTypedCurve2d SampleLine()
{
    GTypedCurve2d tc = NewTyped(GEOM_LINE2D);
    // The direction has unit length, as 0.36 + 0.64 = 1, so the range from -1 to 3 is 4 units
    // long.
    Rec<GLine2d>(tc) = GLine2d{{1.25, -2.5}, {0.6, 0.8}, -1.0, 3.0};
    return tc;
}

inline GTypedCurve2d SampleLineString()
{
    GTypedCurve2d tc = NewTyped(GEOM_LINESTRING2D);
    GLineString2d& ls = Rec<GLineString2d>(tc);
    ls.numPoints = 3;
    ls.pPoints = NewArray<tagGPosition2d>(3);
    ls.pPoints[0] = {0.0, 0.0};
    // One third has no finite decimal or binary form, which makes it a good probe for rounding in
    // a text round trip, as does the small 1e-7 in the next point.
    ls.pPoints[1] = {1.0 / 3.0, 2.0};
    ls.pPoints[2] = {-4.0, 1e-7};
    ls.form = FORM_OPEN;
    ls.scope = PLANAR;
    return tc;
}

// Records larger than the first block a reader takes for an array, so that the arrays grow as
// their elements arrive: a line string of n points, and a rational B-spline of n poles of order
// 4, both with values that differ at every index.
inline GTypedCurve2d LargeLineString(std::uint32_t n)
{
    GTypedCurve2d tc = NewTyped(GEOM_LINESTRING2D);
    GLineString2d& ls = Rec<GLineString2d>(tc);
    ls.numPoints = n;
    ls.pPoints = NewArray<tagGPosition2d>(n);
    for (std::uint32_t i = 0; i < n; ++i)
        ls.pPoints[i] = {i * 0.25, std::sin(i * 0.01)};
    ls.form = FORM_OPEN;
    ls.scope = PLANAR;
    return tc;
}

// Needs n of at least 4, the order. Below that there are too few poles, and the unsigned n - 3
// used for the last knots is zero or wraps round.
inline GTypedCurve2d LargeBsp(std::uint32_t n)
{
    GTypedCurve2d tc = NewTyped(GEOM_BSPCURVE2D);
    GBspCurve2d& b = Rec<GBspCurve2d>(tc);
    b.order = 4;
    b.numPoles = n;
    // The knot count is poles plus order.
    b.numKnots = n + 4;
    b.pPoles = NewArray<tagGPosition2d>(n);
    b.pWeights = NewArray<double>(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        b.pPoles[i] = {i * 1.0, std::cos(i * 0.02)};
        // The weights cycle through 1.0 to 1.75 in eighths, so they stay positive and are exact in
        // binary.
        b.pWeights[i] = 1.0 + (i % 7) * 0.125;
    }
    b.pKnots = NewArray<double>(n + 4);
    // Four equal knots at each end clamp the curve to its first and last pole, with steps of 1
    // between them. For n = 6 the ten knots are 0, 0, 0, 0, 1, 2, 3, 3, 3, 3. The subtraction i -
    // 3 cannot wrap, because it is reached only from i = 4 on.
    for (std::uint32_t i = 0; i < n + 4; ++i)
        b.pKnots[i] = i < 4 ? 0.0 : (i >= n ? static_cast<double>(n - 3) : static_cast<double>(i - 3));
    b.rational = 1;
    b.length = -1.0;
    b.form = FORM_OPEN;
    b.scope = PLANAR;
    return tc;
}

inline GTypedCurve2d SampleRectangle()
{
    GTypedCurve2d tc = NewTyped(GEOM_RECTANGLE2D);
    // The ratio is negative so that a round trip has to keep its sign as well as its size.
    Rec<GRectangle2d>(tc) = GRectangle2d{{3.0, 4.0}, {2.0, 0.5}, -0.75};
    return tc;
}

// The major axis (3, 4) is 5 long, so the ratio 0.4 gives a minor axis of 2. Orientation 0 is the
// clockwise sense.
inline GTypedCurve2d SampleEllipse()
{
    GTypedCurve2d tc = NewTyped(GEOM_ELLIPSE2D);
    GEllipse2d& e = Rec<GEllipse2d>(tc);
    e.center = {-1.0, 2.0};
    e.majorAxis = {3.0, 4.0};
    e.minorMajorRatio = 0.4;
    e.orientation = 0;
    return tc;
}

// Ratio 1 makes the arc circular with radius 2. It also serves as the source curve of the B-spline
// and as a member of the complex string, so a change here alters those samples too.
inline GTypedCurve2d SampleArc()
{
    GTypedCurve2d tc = NewTyped(GEOM_ARC2D);
    GArc2d& a = Rec<GArc2d>(tc);
    a.center = {0.5, 0.25};
    a.majorAxis = {2.0, 0.0};
    a.minorMajorRatio = 1.0;
    a.orientation = 1;
    a.startAngle = 0.1;
    a.endAngle = 3.0;
    return tc;
}

// A quadratic with three poles; rational with weights, and optionally carrying a source curve.
inline GTypedCurve2d SampleBsp(bool rational, bool withSource)
{
    GTypedCurve2d tc = NewTyped(GEOM_BSPCURVE2D);
    GBspCurve2d& b = Rec<GBspCurve2d>(tc);
    b.order = 3;
    b.numPoles = 3;
    b.numKnots = 6;
    b.pPoles = NewArray<tagGPosition2d>(3);
    b.pPoles[0] = {0.0, 0.0};
    b.pPoles[1] = {1.0, 1.0};
    b.pPoles[2] = {2.0, 0.0};
    b.pKnots = NewArray<double>(6);
    // Three poles plus order 3 give six knots, and a single span from 0 to 1 with each end
    // repeated three times.
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    std::memcpy(b.pKnots, knots, sizeof knots);
    b.rational = rational ? 1 : 0;
    // With the middle weight at the cosine of 45 degrees these poles describe an exact quarter
    // circle of radius sqrt(2) about (1, -1). In the non-rational case pWeights stays null, and
    // Compare checks that null state.
    if (rational) {
        b.pWeights = NewArray<double>(3);
        b.pWeights[0] = 1.0;
        b.pWeights[1] = std::sqrt(0.5);
        b.pWeights[2] = 1.0;
    }
    b.length = -1.0;
    b.form = FORM_OPEN;
    b.scope = PLANAR;
    b.properties = 2;
    if (withSource) {
        // The source is a one-element array whose arc has a record block of its own, so releasing
        // the B-spline means releasing two further blocks here.
        b.pCurve = NewArray<GTypedCurve2d>(1);
        *b.pCurve = SampleArc();
    }
    return tc;
}

// The fitType decides which fields carry meaning: 0 uses the points alone, 1 and 2 add the order
// and end conditions, and 2 also has a tolerance. The two switches for pars and knots have no
// effect when fitType is 0.
inline GTypedCurve2d SampleFit(unsigned char fitType, bool withPars, bool withKnots)
{
    GTypedCurve2d tc = NewTyped(GEOM_FITCURVE2D);
    GFitCurve2d& f = Rec<GFitCurve2d>(tc);
    f.numPoints = 2;
    f.pPoints = NewArray<tagGPosition2d>(2);
    f.pPoints[0] = {0.0, 1.0};
    f.pPoints[1] = {5.0, -1.5};
    f.fitType = fitType;
    if (fitType != 0) {
        f.order = 4;
        f.fitTol = fitType == 2 ? 0.01 : 0.0;
        f.closedForm = 1;
        f.inpStTan = 1;
        f.startTan = {1.0, 0.0};
        // With no end tangent given, endTan stays zero, and Compare does not look at it.
        f.inpEndTan = 0;
        if (withPars) {
            // There is one parameter per point, and the first keeps the 0 it got from NewArray.
            // The knots below rely on the same zero.
            f.pars = NewArray<double>(2);
            f.pars[1] = 1.0;
        }
        if (withKnots) {
            f.numKnots = 3;
            f.pKnots = NewArray<double>(3);
            f.pKnots[1] = 0.5;
            f.pKnots[2] = 1.0;
        }
    }
    return tc;
}

// Each member is a complete record in its own block, so the string owns the member array and both
// records.
inline GTypedCurve2d SampleComplex()
{
    GTypedCurve2d tc = NewTyped(GEOM_COMPLEXSTRING2D);
    GComplexString2d& cs = Rec<GComplexString2d>(tc);
    cs.numCurves = 2;
    cs.pCurves = NewArray<GTypedCurve2d>(2);
    cs.pCurves[0] = SampleLine();
    cs.pCurves[1] = SampleArc();
    cs.form = FORM_OPEN;
    cs.scope = PLANAR;
    return tc;
}

// Two strings: the first holds the sample complex string's members, the second one line string.
inline GBoundaries2d SampleBoundaries()
{
    GBoundaries2d b{NewArray<GComplexString2d>(2), 2};
    GTypedCurve2d cs = SampleComplex();
    b.pBoundaries[0] = Rec<GComplexString2d>(cs);
    // The assignment above was shallow, so boundary 0 now owns the member array. Only the outer
    // block is freed, as releasing the members here would leave the boundary pointing at freed
    // memory.
    ZKFree(cs.pRecord);
    b.pBoundaries[1].numCurves = 1;
    b.pBoundaries[1].pCurves = NewArray<GTypedCurve2d>(1);
    b.pBoundaries[1].pCurves[0] = SampleLineString();
    b.pBoundaries[1].form = FORM_CLOSED;
    return b;
}

// Holds a maker rather than a finished record, so each call of make yields a fresh tree for the
// caller to own.
struct Sample {
    const char* why;
    GTypedCurve2d (*make)();
};

inline void PrintTo(const Sample& s, std::ostream* os)
{
    *os << s.why;
}

// The lambdas fix the arguments of makers that take some, and having no captures they convert to
// the plain function pointer in Sample. The large records and the boundaries are not in this list
// and have to be requested by name.
inline std::vector<Sample> AllSamples()
{
    return {
        {"line", SampleLine},
        {"line string", SampleLineString},
        {"rectangle with a negative ratio", SampleRectangle},
        {"clockwise ellipse", SampleEllipse},
        {"circular arc", SampleArc},
        {"non-rational B-spline", [] { return SampleBsp(false, false); }},
        {"rational B-spline with a source arc", [] { return SampleBsp(true, true); }},
        {"linestring fit", [] { return SampleFit(0, false, false); }},
        {"direct fit without pars or knots", [] { return SampleFit(1, false, false); }},
        {"least-squares fit with pars and knots", [] { return SampleFit(2, true, true); }},
        {"complex string of a line and an arc", SampleComplex},
    };
}

// ---- deep comparison: exact when tol is 0, else |a - b| <= tol * max(1, |a|) -----------------

class Compare {
public:
    // Nothing clears diff_ between calls, so once a comparison has failed, a new object is needed
    // for the next one.
    explicit Compare(double tol) : tol_(tol) {}

    ::testing::AssertionResult Typed(const GTypedCurve2d& a, const GTypedCurve2d& b)
    {
        TypedInto(a, b, "");
        if (diff_.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << diff_;
    }
    ::testing::AssertionResult Boundaries(const GBoundaries2d& a, const GBoundaries2d& b)
    {
        Count(a.numBoundaries, b.numBoundaries, "numBoundaries");
        // Testing diff_ first ends the loop before it starts when the counts differ, so the
        // shorter array is not read past its end. The other loops over arrays rely on the same
        // guard or on an early return.
        for (std::uint32_t i = 0; diff_.empty() && i < a.numBoundaries; ++i)
            ComplexInto(a.pBoundaries[i], b.pBoundaries[i], "boundary " + std::to_string(i) + ".");
        if (diff_.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << diff_;
    }

private:
    // In exact mode the bytes are compared, so 0.0 and -0.0 differ while a NaN equals its own bit
    // pattern. Otherwise the limit is absolute up to size 1 and relative above it: with tol 1e-9,
    // a value of 1000 may be off by 1e-6 and one of 0.001 by 1e-9. The scale comes from a, so the
    // expected record belongs on the left.
    void D(double a, double b, const std::string& what)
    {
        const bool same =
            tol_ == 0.0 ? std::memcmp(&a, &b, sizeof a) == 0 : std::fabs(a - b) <= tol_ * std::fmax(1.0, std::fabs(a));
        if (!same && diff_.empty())
            diff_ = what + ": " + std::to_string(a) + " vs " + std::to_string(b);
    }
    void P(const tagGPosition2d& a, const tagGPosition2d& b, const std::string& what)
    {
        D(a.x, b.x, what + ".x");
        D(a.y, b.y, what + ".y");
    }
    void V(const tagGVector2d& a, const tagGVector2d& b, const std::string& what)
    {
        D(a.x, b.x, what + ".x");
        D(a.y, b.y, what + ".y");
    }
    // Both sides widen to long long, so counts, flags and enumerators of different widths and
    // signs compare by value.
    void Count(long long a, long long b, const std::string& what)
    {
        if (a != b && diff_.empty())
            diff_ = what + ": " + std::to_string(a) + " vs " + std::to_string(b);
    }
    // Only the null state is compared, since two deep copies have different addresses.
    void Ptr(const void* a, const void* b, const std::string& what)
    {
        if ((a == nullptr) != (b == nullptr) && diff_.empty())
            diff_ = what + ": null on one side only";
    }
    // The prefix at grows with each level, so a message names the full path, such as boundary
    // 0.member 1.center.x.
    void ComplexInto(const GComplexString2d& a, const GComplexString2d& b, const std::string& at)
    {
        Count(a.numCurves, b.numCurves, at + "numCurves");
        Count(a.form, b.form, at + "form");
        Count(a.scope, b.scope, at + "scope");
        for (std::uint32_t i = 0; diff_.empty() && i < a.numCurves; ++i)
            TypedInto(a.pCurves[i], b.pCurves[i], at + "member " + std::to_string(i) + ".");
    }
    void TypedInto(const GTypedCurve2d& ta, const GTypedCurve2d& tb, const std::string& at)
    {
        Count(ta.type, tb.type, at + "type");
        Ptr(ta.pRecord, tb.pRecord, at + "pRecord");
        // Past this point both types agree and both records exist, which the casts below depend
        // on. Two null records of the same type count as equal.
        if (!diff_.empty() || ta.pRecord == nullptr)
            return;
        switch (ta.type) {
        case GEOM_LINE2D: {
            const GLine2d &a = Rec<GLine2d>(ta), &b = Rec<GLine2d>(tb);
            P(a.rootPoint, b.rootPoint, at + "rootPoint");
            D(a.direction.x, b.direction.x, at + "direction.x");
            D(a.direction.y, b.direction.y, at + "direction.y");
            D(a.start, b.start, at + "start");
            D(a.end, b.end, at + "end");
            break;
        }
        case GEOM_LINESTRING2D: {
            const GLineString2d &a = Rec<GLineString2d>(ta), &b = Rec<GLineString2d>(tb);
            Count(a.numPoints, b.numPoints, at + "numPoints");
            for (std::uint32_t i = 0; diff_.empty() && i < a.numPoints; ++i)
                P(a.pPoints[i], b.pPoints[i], at + "pPoints[" + std::to_string(i) + "]");
            Count(a.form, b.form, at + "form");
            Count(a.scope, b.scope, at + "scope");
            break;
        }
        case GEOM_RECTANGLE2D: {
            const GRectangle2d &a = Rec<GRectangle2d>(ta), &b = Rec<GRectangle2d>(tb);
            P(a.anchorPoint, b.anchorPoint, at + "anchorPoint");
            V(a.widthVector, b.widthVector, at + "widthVector");
            D(a.heightWidthRatio, b.heightWidthRatio, at + "heightWidthRatio");
            break;
        }
        case GEOM_ELLIPSE2D:
        case GEOM_ARC2D: {
            // An ellipse is read through the arc record too, which relies on both structs starting
            // with the same four fields in the same order.
            const GArc2d& a = Rec<GArc2d>(ta);
            const GArc2d& b = Rec<GArc2d>(tb);
            P(a.center, b.center, at + "center");
            V(a.majorAxis, b.majorAxis, at + "majorAxis");
            D(a.minorMajorRatio, b.minorMajorRatio, at + "minorMajorRatio");
            Count(a.orientation, b.orientation, at + "orientation");
            // The angles belong to arcs alone, so they are not read from an ellipse.
            if (ta.type == GEOM_ARC2D) {
                D(a.startAngle, b.startAngle, at + "startAngle");
                D(a.endAngle, b.endAngle, at + "endAngle");
            }
            break;
        }
        case GEOM_BSPCURVE2D: {
            const GBspCurve2d &a = Rec<GBspCurve2d>(ta), &b = Rec<GBspCurve2d>(tb);
            Count(a.order, b.order, at + "order");
            Count(a.numPoles, b.numPoles, at + "numPoles");
            Count(a.numKnots, b.numKnots, at + "numKnots");
            Count(a.rational, b.rational, at + "rational");
            Ptr(a.pWeights, b.pWeights, at + "pWeights");
            Ptr(a.pCurve, b.pCurve, at + "pCurve");
            // Poles, weights, knots and source curve are read from both sides without further
            // checks, so any mismatch in counts or null state has to stop here.
            if (!diff_.empty())
                return;
            for (std::uint32_t i = 0; i < a.numPoles; ++i) {
                P(a.pPoles[i], b.pPoles[i], at + "pPoles");
                if (a.pWeights != nullptr)
                    D(a.pWeights[i], b.pWeights[i], at + "pWeights");
            }
            for (std::uint32_t i = 0; i < a.numKnots; ++i)
                D(a.pKnots[i], b.pKnots[i], at + "pKnots");
            D(a.length, b.length, at + "length");
            Count(a.form, b.form, at + "form");
            Count(a.scope, b.scope, at + "scope");
            Count(a.properties, b.properties, at + "properties");
            if (a.pCurve != nullptr)
                TypedInto(*a.pCurve, *b.pCurve, at + "pCurve->");
            break;
        }
        case GEOM_FITCURVE2D: {
            const GFitCurve2d &a = Rec<GFitCurve2d>(ta), &b = Rec<GFitCurve2d>(tb);
            Count(a.numPoints, b.numPoints, at + "numPoints");
            for (std::uint32_t i = 0; diff_.empty() && i < a.numPoints; ++i)
                P(a.pPoints[i], b.pPoints[i], at + "pPoints");
            Count(a.fitType, b.fitType, at + "fitType");
            // A fit of type 0 uses nothing beyond its points, so the remaining fields are not
            // compared.
            if (a.fitType == 0)
                return;
            Count(a.order, b.order, at + "order");
            // The tolerance and the two tangents count only when the type or their flag says they
            // are in use, so leftover values in them cause no difference.
            if (a.fitType == 2)
                D(a.fitTol, b.fitTol, at + "fitTol");
            Count(a.closedForm, b.closedForm, at + "closedForm");
            Count(a.inpStTan, b.inpStTan, at + "inpStTan");
            if (a.inpStTan != 0)
                V(a.startTan, b.startTan, at + "startTan");
            Count(a.inpEndTan, b.inpEndTan, at + "inpEndTan");
            if (a.inpEndTan != 0)
                V(a.endTan, b.endTan, at + "endTan");
            Ptr(a.pars, b.pars, at + "pars");
            Ptr(a.pKnots, b.pKnots, at + "pKnots");
            Count(a.numKnots, b.numKnots, at + "numKnots");
            if (!diff_.empty())
                return;
            // pars has no count of its own and runs with the points, while the knots have
            // numKnots, which is signed and so takes a signed index.
            for (std::uint32_t i = 0; a.pars != nullptr && i < a.numPoints; ++i)
                D(a.pars[i], b.pars[i], at + "pars");
            for (std::int32_t i = 0; a.pKnots != nullptr && i < a.numKnots; ++i)
                D(a.pKnots[i], b.pKnots[i], at + "pKnots");
            break;
        }
        case GEOM_COMPLEXSTRING2D:
            ComplexInto(Rec<GComplexString2d>(ta), Rec<GComplexString2d>(tb), at);
            break;
        // A type without a case compares equal once type and null state match, so a new kind needs
        // a case here to have its fields checked.
        default:
            break;
        }
    }

    double tol_;
    // Empty means no difference so far. Once it is set, later checks leave it alone, so the
    // message names the first mismatch.
    std::string diff_;
};

}  // namespace planekit_test
