// The debug dumps: labels, number formats, angle units and the numbering of list members.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "planar_test_support.h"
#include "planekit.h"
#include "sample_records.h"
#include "splinecore.h"
#include "temp_stream.h"

using namespace planekit_test;

namespace {

// Returns all that the writer put into a temporary stream. The status goes straight to the caller,
// since some tests expect a failure together with partial text.
template <typename R, typename W>
std::string Dump(W writer, const R& record, long* status)
{
    std::FILE* f = draftcore_test::OpenTempStream();
    writer(f, &record, status);
    // Output has to be flushed or the stream repositioned before the same stream may be read.
    std::fflush(f);
    std::rewind(f);
    std::string s;
    int c = 0;
    while ((c = std::getc(f)) != EOF)
        s += static_cast<char>(c);
    std::fclose(f);
    return s;
}

bool StartsWith(const std::string& s, const std::string& head)
{
    // Comparing from position 0 is well defined for short texts too: if s is shorter than head the
    // two differ and the answer is false.
    return s.compare(0, head.size(), head) == 0;
}

TEST(DebugDumps, ArcPrintsItsAnglesInRadiansAndDegrees)
{
    // Half a circle, so the end angle appears as 3.141592653589793 in radians and as 180 in
    // degrees.
    const GArc2d arc{P(0.0, 0.0), V(1.0, 0.0), 1.0, 1, 0.0, kPi};
    long st = kDirty;
    const std::string s = Dump(ZKPrintArc2d, arc, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(StartsWith(s, "*** GArc2d FORMAT ***\n"
                              "m_center = 0.000000000000000 0.000000000000000\n"
                              "m_majorAxis = 1.000000000000000 0.000000000000000\n"
                              "m_minorMajorRatio = 1.000000000000000\n"
                              "m_orientation = 1\n"
                              "m_startAngle in radians = 0.000000000000000\n"
                              "m_startAngle in degrees = 0.000000000000000\n"
                              "m_endAngle in radians = 3.141592653589793\n"
                              "m_endAngle in degrees = 180.000000000000000\n\n"))
        << s;
    EXPECT_GT(s.size(), 300u) << "the library's text of the arc follows";
}

TEST(DebugDumps, LinePrintsTheInterchangePartUnderItsHeader)
{
    const GLine2d line{P(1.0, 2.0), U(1.0, 0.0), 0.0, 0.5};
    long st = kDirty;
    // A line prints its own fields first and the interchange part after them, the reverse of a
    // B-spline. Only the beginning is compared, up to the header of that second part.
    const std::string s = Dump(ZKPrintLine2d, line, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(StartsWith(s, "\n*** GLine2d FORMAT ***\n"
                              "rootPoint = 1.000000000000000 2.000000000000000\n"
                              "direction = 1.000000000000000 0.000000000000000\n"
                              "start = 0.000000000000000\n"
                              "end = 0.500000000000000\n"
                              "*** ZDLbsp_curve FORMAT ***\n"))
        << s;
}

TEST(DebugDumps, BsplinePrintsFormAndScopeByName)
{
    GTypedCurve2d tc = SampleBsp(true, false);
    long st = kDirty;
    const std::string s = Dump(ZKPrintGBspCurve2d, Rec<GBspCurve2d>(tc), &st);
    EXPECT_EQ(st, ZK_OK);
    const auto own = s.find("\n*** GBspCurve2d FORMAT ***\n");
    // The test must stop here if the header is not found, because substr would throw on npos.
    ASSERT_NE(own, std::string::npos);
    EXPECT_TRUE(StartsWith(s, "*** ZDLbsp_curve FORMAT ***\n")) << "the interchange part comes first";
    // From its own header to the end the text is compared in full, so anything extra at the end
    // fails too. The counts fit together: 3 poles plus order 3 give 6 knots. The middle weight is
    // the square root of one half, rounded to fifteen decimals.
    EXPECT_EQ(s.substr(own), "\n*** GBspCurve2d FORMAT ***\nm_numPoles = 3\nm_order = 3\nm_numKnots = 6\n"
                             "form = FORM_OPEN\nscope = PLANAR\nm_length = -1.000000000000000\n\n"
                             "0.000000000000000 0.000000000000000\n1.000000000000000 1.000000000000000\n"
                             "2.000000000000000 0.000000000000000\nm_rational = 1\n\n"
                             "1.000000000000000\n0.707106781186548\n1.000000000000000\n\n"
                             "0.000000000000000\n0.000000000000000\n0.000000000000000\n"
                             "1.000000000000000\n1.000000000000000\n1.000000000000000\n");
    FreeTyped(&tc);
}

TEST(DebugDumps, FittedCurveHasNoInterchangePart)
{
    // With both flags set the parameters and knots are listed. Fitted curves print six decimals
    // where the other records here print fifteen.
    GTypedCurve2d tc = SampleFit(2, true, true);
    long st = kDirty;
    EXPECT_EQ(Dump(ZKPrintFitCurve2d, Rec<GFitCurve2d>(tc), &st),
              "numPoints = 2\nPoints = \n0.000000 1.000000\n5.000000 -1.500000\n"
              "fitType = LeastSquareFit\norder = 4\nfitTol = 0.010000\n"
              "closedForm : closed with tangent continuity( no tangents input)\n"
              "startTan = 1.000000 0.000000\n"
              "pars are :\n0.000000  1.000000  \n"
              "numKnots = 3\nknots are: \n0.000000  0.500000  1.000000  \n");
    EXPECT_EQ(st, ZK_OK);
    FreeTyped(&tc);

    // Fit type 0 without the optional arrays ends after the fitType line: no order, tolerance,
    // closed form, tangent, parameters or knots.
    GTypedCurve2d plain = SampleFit(0, false, false);
    EXPECT_EQ(Dump(ZKPrintFitCurve2d, Rec<GFitCurve2d>(plain), &st),
              "numPoints = 2\nPoints = \n0.000000 1.000000\n5.000000 -1.500000\nfitType = LinestringFit\n");
    FreeTyped(&plain);
}

TEST(DebugDumps, ListsNumberComplexMembersFrom0AndBoundariesFrom1)
{
    GBoundaries2d b = SampleBoundaries();
    long st = kDirty;
    const std::string s = Dump(ZKPrintBoundary2d, b, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(StartsWith(s, "Number of boundary = 2\n\n ********************* Boundary 1 "
                              "***********************\n\nNumber of curves = 2\n\n --------- Curve 0 -------\n"
                              "type = 103\n"))
        << s.substr(0, 200);
    // The second member must follow its separator at once, with its type code on the line before
    // its own dump. Together with the missing "Boundary 0" below, this pins the two different
    // starting numbers.
    EXPECT_NE(s.find("\n --------- Curve 1 -------\ntype = 116\n*** GArc2d FORMAT ***\n"), std::string::npos);
    EXPECT_NE(s.find(" Boundary 2 "), std::string::npos);
    EXPECT_EQ(s.find(" Boundary 0 "), std::string::npos);
    EXPECT_NE(s.find("\n -----------------------------------------\nform = 2\nscope = 0\n"), std::string::npos);
    FreeBoundaries(&b);
}

TEST(DebugDumps, TypedGeometryPointAndUnknownCode)
{
    GPoint2d p{P(0.25, -4.0)};
    GTypedGeometry2d g{&p, GEOM_POINT2D};
    long st = kDirty;
    EXPECT_EQ(Dump(ZKPrintTypedGeometry2d, g, &st), "type = 140\n\nGPoint2d data: 0.250000 -4.000000\n");
    EXPECT_EQ(st, ZK_OK);
    // Only the code changes; the record stays the same. The code is printed before it is judged,
    // so the text holds the type line even though the status reports an error.
    g.type = 99;
    EXPECT_EQ(Dump(ZKPrintTypedGeometry2d, g, &st), "type = 99\n\n");
    EXPECT_EQ(st, ZK_INVALID_ARG);
    // Here the unknown code is not an error, unlike for typed geometry above. The pointer leads to
    // a point, which does no harm because the record is not read as a curve.
    GTypedCurve2d tc{&p, 99};
    Dump(ZKPrintTypedCurve2d, tc, &st);
    EXPECT_EQ(st, ZK_OK) << "a typed curve of another code prints nothing more";
}

TEST(DebugDumps, NumbersDoNotFollowTheProcessLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because the text returned by setlocale may be overwritten by the next
    // call to it.
    const std::string saved = previous != nullptr ? previous : "C";
    // German number format has a decimal comma, which would turn 0.5 into 0,5. Two spellings of
    // the name are tried. A failed setlocale leaves the locale as it was, so the skip has nothing
    // to restore.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "de_DE") == nullptr)
        GTEST_SKIP() << "no German locale installed";
    const GRectangle2d r{P(0.5, 0.0), V(1.0, 0.0), 0.25};
    long st = kDirty;
    const std::string s = Dump(ZKPrintRectangle2d, r, &st);
    // Restored before the check, so that neither a failure message nor a later test runs under the
    // German locale.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_TRUE(StartsWith(s, "m_anchorPoint = 0.500000000000000 0.000000000000000\n")) << s;
}

}  // namespace
