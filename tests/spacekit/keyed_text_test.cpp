// The keyed text form of the spatial records: blocks as the format lays them out, round trips of
// every record kind with and without interchange sections, and hostile text (junk, truncation,
// counts that disagree or overflow, deep nesting, starved heaps, failed writes).
#include "heap_fixture.h"
#include "text_samples.h"

#include <functional>

using namespace spacekit_text_test;

namespace {

// Records are printed by the ZKPrint_ functions and rebuilt by the ZKRead_ ones, and both report
// through a status that starts here as kDirty, so one left unset cannot pass for ZK_OK. Some tests
// compare the text letter by letter; ExpectRoundTrip prints, reads and prints again. Bad input and
// refused allocations are judged by status, by a null pRecord and by BSHeapOutstanding being back
// at its earlier value. What a reader filled belongs to the test, which releases it with the call
// for that record kind.
constexpr long kDirty = -77;

class KeyedText : public HeapCheckedTest {};

std::string Lines(std::initializer_list<const char*> lines)
{
    // Every line gets its newline, the last one too, since a printed block also ends with one.
    std::string s;
    for (const char* l : lines) {
        s += l;
        s += '\n';
    }
    return s;
}

// ---- golden blocks ---------------------------------------------------------------------------

TEST_F(KeyedText, ArcBlockHoldsItsEllipseBlockAndAnglesInRadians)
{
    const GArc arc = MakeArc(P(1, 2, 3), U(0, 0, 1), V(4, 0, 0), 0.5, 0.25, 1.5);
    long st = kDirty;
    // The 0 asks for no interchange section. The comparison is exact, so key order, the fifteen
    // decimals and the two-digit exponent are all part of the format.
    EXPECT_EQ(Keyed(ZKPrint_GArc, arc, 0, &st), Lines({"GArc{",
                                                       "GEllipse{",
                                                       "center",
                                                       "1.000000000000000e+00",
                                                       "2.000000000000000e+00",
                                                       "3.000000000000000e+00",
                                                       "normal",
                                                       "0.000000000000000e+00",
                                                       "0.000000000000000e+00",
                                                       "1.000000000000000e+00",
                                                       "majorAxis",
                                                       "4.000000000000000e+00",
                                                       "0.000000000000000e+00",
                                                       "0.000000000000000e+00",
                                                       "minorMajorRatio",
                                                       "5.000000000000000e-01",
                                                       "}GEllipse",
                                                       "startAngle",
                                                       "2.500000000000000e-01",
                                                       "endAngle",
                                                       "1.500000000000000e+00",
                                                       "}GArc"}));
    EXPECT_EQ(st, ZK_OK);
}

TEST_F(KeyedText, InterchangeSectionStandsLastAndIsPassedOverOnReading)
{
    // The normal has length 2 on purpose here: it comes back from the reader as (0, 0, 1).
    const GArc arc = MakeArc(P(1, 2, 3), U(0, 0, 2), V(4, 0, 0), 0.5, 0.25, 1.5);
    long st = kDirty;
    const std::string with = Keyed(ZKPrint_GArc, arc, 1, &st);
    ASSERT_EQ(st, ZK_OK);
    // 1.5 is the end angle, the arc's last own value. Finding the section's opening token straight
    // after it shows that no key stands between them.
    const auto section = with.find("1.500000000000000e+00\nZDLbsp_curve{\n");
    ASSERT_NE(section, std::string::npos) << with;
    EXPECT_NE(with.find("}ZDLbsp_curve\n}GArc\n", section), std::string::npos);
    // The arc's own ellipse never carries a section.
    EXPECT_EQ(with.find("ZDLbsp_curve{"), with.rfind("ZDLbsp_curve{"));

    TextFile in(with);
    GArc back{};
    ZKRead_GArc(in.f, &back, &st);
    ASSERT_EQ(st, ZK_OK);
    // Tolerance 0: these values must come back exactly.
    EXPECT_TRUE(Near(back.center, arc.center, 0));
    EXPECT_TRUE(Near(back.normal, U(0, 0, 1), 0)) << "normals are rebuilt as unit vectors";
    EXPECT_EQ(back.startAngle, 0.25);
    EXPECT_EQ(back.endAngle, 1.5);
    // The text ends with a newline after }GArc, so end of file here means the reader took that
    // newline and nothing was left behind.
    EXPECT_EQ(std::getc(in.f), EOF) << "the reader stops after the closing token";
}

TEST_F(KeyedText, BsplineCurveWithoutWeightsOrSource)
{
    // The arrays live on the stack and b only borrows them, so b is never passed to the free call;
    // only the copy made by the reader is.
    tagGPosition poles[2] = {P(0, 0, 0), P(1, 2, 0)};
    double knots[4] = {0, 0, 1, 1};
    GBspCurve b{};
    b.pPoles = poles;
    b.pKnots = knots;
    b.numPoles = 2;
    // The knot count must be poles plus order, 2 + 2 = 4; the reader refuses other sums.
    b.numKnots = 4;
    b.order = 2;
    b.length = -1;
    b.form = FORM_OPEN;
    b.scope = COLLINEAR;
    b.properties = 3;
    long st = kDirty;
    const std::string text = Keyed(ZKPrint_GBspCurve, b, 0, &st);
    // With null pWeights and pCurve the writer puts down rational 0 and leaves out both keys. An
    // empty line separates two poles but does not follow the last, and the named codes appear as
    // plain numbers.
    EXPECT_EQ(text, Lines({"GBspCurve{",
                           "order 2",
                           "numPoles 2",
                           "numKnots 4",
                           "rational 0",
                           "pPoles",
                           "0.000000000000000e+00",
                           "0.000000000000000e+00",
                           "0.000000000000000e+00",
                           "",
                           "1.000000000000000e+00",
                           "2.000000000000000e+00",
                           "0.000000000000000e+00",
                           "pKnots",
                           "0.000000000000000e+00",
                           "0.000000000000000e+00",
                           "1.000000000000000e+00",
                           "1.000000000000000e+00",
                           "length",
                           "-1.000000000000000e+00",
                           "form 1",
                           "scope 2",
                           "properties 3",
                           "curve_flag 0",
                           "}GBspCurve"}));
    EXPECT_EQ(st, ZK_OK);

    TextFile in(text);
    GBspCurve back{};
    ZKRead_GBspCurve(in.f, &back, &st);
    ASSERT_EQ(st, ZK_OK);
    // Absent keys must leave null pointers and not empty arrays.
    EXPECT_EQ(back.pWeights, nullptr);
    EXPECT_EQ(back.pCurve, nullptr);
    EXPECT_EQ(back.numKnots, 4u);
    EXPECT_TRUE(Near(back.pPoles[1], P(1, 2, 0), 0));
    EXPECT_EQ(back.properties, 3);
    ZKGBspCurveFreeMem(&back, &st);
}

TEST_F(KeyedText, PlaneWritesItsRangeOnlyWhenInForce)
{
    GPlane p{};
    p.rootPoint = P(0, 0, 0);
    p.normal = U(0, 0, 1);
    p.uDirection = U(1, 0, 0);
    p.uvRange = UV_RANGE_BOUNDARIES;
    // Set although the range is not in force yet: the first text must leave it out, and the loop
    // below must show it.
    p.uMax = 9;
    long st = kDirty;
    EXPECT_EQ(Keyed(ZKPrint_GPlane, p, 0, &st),
              Lines({"GPlane{", "rootPoint", "0.000000000000000e+00", "0.000000000000000e+00", "0.000000000000000e+00",
                     "normal", "0.000000000000000e+00", "0.000000000000000e+00", "1.000000000000000e+00", "uDirection",
                     "1.000000000000000e+00", "0.000000000000000e+00", "0.000000000000000e+00", "GBoundaries{",
                     "numBoundaries 0", "}GBoundaries", "reverseV 0", "uvRange 1", "}GPlane"}));
    for (unsigned char range : {UV_RANGE_PARAMETERS, UV_RANGE_BOTH}) {
        p.uvRange = range;
        const std::string text = Keyed(ZKPrint_GPlane, p, 0, &st);
        // All four limits appear together, in the order uMin, vMin, uMax, vMax, even where they
        // are zero.
        EXPECT_NE(text.find("uvRange " + std::to_string(range) +
                            "\nuMin\n0.000000000000000e+00\nvMin\n0.000000000000000e+00\nuMax\n"
                            "9.000000000000000e+00\nvMax\n0.000000000000000e+00\n}GPlane\n"),
                  std::string::npos)
            << text;
    }
}

TEST_F(KeyedText, PolyMeshWritesPointsFromElementOneAndOnlyTheArraysItHas)
{
    GPolyMesh m{};
    long st = kDirty;
    // Four points with u values but neither normals nor v values, and two facets.
    ZKPolyMeshAllocMem(4, 0, 1, 0, 2, &m, &st);
    ASSERT_EQ(st, ZK_OK);
    m.pPoints[0] = P(99, 99, 99);  // never written
    // Point data counts from 1, so u sits at the same index as its point and index 4 is valid for
    // a mesh of four.
    for (int i = 1; i <= 4; ++i) {
        m.pPoints[i] = P(i, 0, 0);
        m.pU[i] = 0.5 * i;
    }
    // Each facet takes four corners. The 0 fills the unused fourth corner of the first, and the
    // minus sign in the second has to survive both ways.
    const std::int32_t f[8] = {1, 2, 3, 0, -4, 3, 2, 1};
    std::copy(f, f + 8, m.pFacets);
    std::string points;
    for (int i = 1; i <= 4; ++i) {
        points += std::to_string(i) + ".000000000000000e+00\n0.000000000000000e+00\n0.000000000000000e+00\n";
        if (i < 4)
            points += "\n";
    }
    // The flag asks for interchange data, yet the expected text has no such section for a mesh.
    const std::string text = Keyed(ZKPrint_GPolyMesh, m, 1, &st);
    EXPECT_EQ(text, "GPolyMesh{\nnumPoints 4\npPoints\n" + points +
                        "pU\n5.000000000000000e-01\n1.000000000000000e+00\n1.500000000000000e+00\n"
                        "2.000000000000000e+00\nnFacets 2\npFacets\n1 2 3 0\n-4 3 2 1\n}GPolyMesh\n");
    EXPECT_EQ(st, ZK_OK);

    TextFile in(text);
    GPolyMesh back{};
    ZKRead_GPolyMesh(in.f, &back, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(back.pNormals, nullptr);
    EXPECT_EQ(back.pV, nullptr);
    ASSERT_NE(back.pU, nullptr);
    EXPECT_EQ(back.pU[4], 2.0);
    EXPECT_TRUE(Near(back.pPoints[4], P(4, 0, 0), 0));
    ASSERT_EQ(back.nFacets, 2);
    // Unlike the points, the facet array counts from 0, so index 4 is the first corner of the
    // second facet.
    EXPECT_EQ(back.pFacets[4], -4);
    EXPECT_EQ(back.pFacets[7], 1);
    ZKPolyMeshFreeMem(&back, &st);
    ZKPolyMeshFreeMem(&m, &st);
}

TEST_F(KeyedText, ListsSeparateTheirBlocksWithOneEmptyLine)
{
    GTypedCurve tc = SampleString();
    long st = kDirty;
    const std::string text = Keyed(ZKPrint_GTypedCurve, tc, 0, &st);
    ASSERT_EQ(st, ZK_OK);
    std::size_t separators = 0;
    // The search moves on by one character after each hit, so it cannot find the same separator
    // twice.
    for (std::size_t at = text.find("\n\nGTypedCurve{"); at != std::string::npos;
         at = text.find("\n\nGTypedCurve{", at + 1))
        ++separators;
    EXPECT_EQ(separators, 2u) << "three members, two empty lines between them";
    EXPECT_EQ(text.find("\n\n\n"), std::string::npos);
    Release(tc);
}

TEST_F(KeyedText, TypedCodeOutsideTheFamilyIsStatusOneBothWays)
{
    GCone cone{};
    GTypedCurve tc{&cone, GEOM_CONE};
    long st = kDirty;
    const std::string text = Keyed(ZKPrint_GTypedCurve, tc, 0, &st);
    EXPECT_EQ(st, ZK_TEXT_ERROR);
    // The writer puts down the opening token and the code before it refuses, so this partial text
    // stays in the output, without a closing token.
    EXPECT_EQ(text, "GTypedCurve{\ntype 23\n");

    TextFile in("GTypedCurve{\ntype 23\n}GTypedCurve\n");
    // Starts non-null, so the check below shows that the reader clears it even when it fails.
    GTypedCurve back{reinterpret_cast<void*>(&cone), 0};
    ZKRead_GTypedCurve(in.f, &back, &st);
    EXPECT_EQ(st, ZK_TEXT_ERROR);
    EXPECT_EQ(back.pRecord, nullptr);

    // The same cone under a curve's code: the surface writer judges by the code, not by the
    // record.
    GTypedSurface ts{&cone, GEOM_LINE};
    Keyed(ZKPrint_GTypedSurface, ts, 0, &st);
    EXPECT_EQ(st, ZK_TEXT_ERROR);
}

// ---- round trips -----------------------------------------------------------------------------

// The record read back writes the same text: every field survived (the text keeps 16
// significant digits, so a value read is printed again as it was).
template <typename R, typename W, typename Rd, typename F>
void ExpectRoundTrip(const R& record, W write, Rd read, F release, int with)
{
    long st = kDirty;
    const std::string text = Keyed(write, record, with, &st);
    ASSERT_EQ(st, ZK_OK);
    // The reader has to pass over words and loose braces to reach its block, and must not be upset
    // by what follows it.
    TextFile in("junk before the block { }\n" + text + "trailing words\n");
    R back{};
    read(in.f, &back, &st);
    ASSERT_EQ(st, ZK_OK) << text;
    // Interchange sections hold the library's own digits: the record's keys are compared.
    EXPECT_EQ(Keyed(write, back, 0, &st), Keyed(write, record, 0, &st));
    EXPECT_EQ(st, ZK_OK);
    // The caller supplies the release because nested records need different free calls and flat
    // ones need none.
    release(back);
}

TEST_F(KeyedText, EverySurfaceKindRoundTripsWithAndWithoutInterchange)
{
    for (int with : {0, 1})
        for (unsigned char type : kSurfaceTypes) {
            // The cast to int makes the trace show the code as a number; an unsigned char would be
            // streamed as a character.
            SCOPED_TRACE(::testing::Message() << "type " << int(type) << " with " << with);
            GTypedSurface ts = SampleSurface(type);
            ExpectRoundTrip(
                ts, ZKPrint_GTypedSurface, ZKRead_GTypedSurface, [](GTypedSurface& r) { Release(r); }, with);
            // The same record as typed geometry: its block directly after the code.
            GTypedGeometry tg{ts.pRecord, ts.type};
            ExpectRoundTrip(
                tg, ZKPrint_GTypedGeometry, ZKRead_GTypedGeometry,
                [](GTypedGeometry& r) {
                    long s = kDirty;
                    // Frees the copy by its type code, so one release serves every surface kind in
                    // the loop.
                    ZKGTypedGeometryFreeMem(&r, &s);
                    EXPECT_EQ(s, ZK_OK);
                },
                with);
            Release(ts);
        }
}

TEST_F(KeyedText, EveryCurveKindAndThePointRoundTrip)
{
    GTypedCurve cs = SampleString();
    for (int with : {0, 1}) {
        ExpectRoundTrip(
            cs, ZKPrint_GTypedCurve, ZKRead_GTypedCurve, [](GTypedCurve& r) { Release(r); }, with);
        // The members are borrowed from the string, which is released once, after both passes.
        const GComplexString& c = *static_cast<const GComplexString*>(cs.pRecord);
        for (std::uint32_t i = 0; i < c.numCurves; ++i)
            ExpectRoundTrip(
                c.pCurves[i], ZKPrint_GTypedCurve, ZKRead_GTypedCurve, [](GTypedCurve& r) { Release(r); }, with);
        GLine line{P(1, 2, 3), U(0, 1, 0), -1.0, 2.0};
        ExpectRoundTrip(
            line, ZKPrint_GLine, ZKRead_GLine, [](GLine&) {}, with);
        const GEllipse e = MakeEllipse(P(1, 0, 0), U(0, 0, 1), V(0, 3, 0), 0.25);
        ExpectRoundTrip(
            e, ZKPrint_GEllipse, ZKRead_GEllipse, [](GEllipse&) {}, with);
        GPoint point{P(-1, 0.125, 7)};
        GTypedGeometry tg{&point, GEOM_POINT};
        // A point record holds no arrays or nested records, so freeing the one block is enough.
        ExpectRoundTrip(
            tg, ZKPrint_GTypedGeometry, ZKRead_GTypedGeometry, [](GTypedGeometry& r) { ZKFree(r.pRecord); }, with);
        ExpectRoundTrip(
            point, ZKPrint_GPoint, ZKRead_GPoint, [](GPoint&) {}, with);
    }
    Release(cs);
}

TEST_F(KeyedText, UnknownKeysAndJunkInsideABlockArePassedOver)
{
    // The block stands on one line: tokens are separated by white space of any kind, and line
    // breaks carry no meaning. Unknown keys are skipped together with their numbers, and the
    // section is skipped up to its own closing token.
    TextFile in("% a comment line\nGLine{ colour 7 rootPoint 1 2 3 weight 0.5 direction 0 0 2 start 0 end 4.5 "
                "ZDLbsp_curve{ splinecore-curve 1 whatever }ZDLbsp_curve }GLine");
    GLine l{};
    long st = kDirty;
    ZKRead_GLine(in.f, &l, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(l.rootPoint, P(1, 2, 3), 0));
    // The text gives (0, 0, 2), which is brought to unit length on reading.
    EXPECT_TRUE(Near(l.direction, U(0, 0, 1), 0));
    EXPECT_EQ(l.end, 4.5);
}

TEST_F(KeyedText, ByteFieldsKeepTheLowByteOfTheNumberRead)
{
    TextFile in("GLineString{ numPoints 1 pPoints 0 0 0 form 300 scope 6 }GLineString");
    GLineString ls{};
    // A preset value, so the 6 found below can only have come from the text.
    ls.scope = 99;
    long st = kDirty;
    ZKRead_GLineString(in.f, &ls, &st);
    ASSERT_EQ(st, ZK_OK);
    // 300 - 256 = 44: the number is cut down to its low byte and not refused.
    EXPECT_EQ(ls.form, 44);
    EXPECT_EQ(ls.scope, 6);
    ZKGLineStringFreeMem(&ls, &st);
}

// ---- hostile text ----------------------------------------------------------------------------

TEST_F(KeyedText, TextCutAnywhereIsStatusOneWithNothingLeftAllocated)
{
    GTypedSurface ts = SampleSurface(GEOM_RULED);
    long st = kDirty;
    // Printed with interchange sections, so cuts also fall inside text that the reader merely
    // skips.
    const std::string text = Keyed(ZKPrint_GTypedSurface, ts, 1, &st);
    ASSERT_EQ(st, ZK_OK);
    Release(ts);
    // Taken after the sample is released, so every later difference comes from a reader.
    const long start = BSHeapOutstanding();
    // The longest cut drops at least two characters. Dropping only the final newline would leave a
    // complete block, which is not an error.
    for (std::size_t cut = 0; cut + 1 < text.size(); cut += 7) {
        TextFile in(text.substr(0, cut));
        GTypedSurface back{};
        ZKRead_GTypedSurface(in.f, &back, &st);
        ASSERT_EQ(st, ZK_TEXT_ERROR) << "cut at " << cut;
        EXPECT_EQ(back.pRecord, nullptr);
        ASSERT_EQ(BSHeapOutstanding(), start) << "cut at " << cut;
    }
}

TEST_F(KeyedText, CountsThatDisagreeOrOverflowAreRefusedBeforeTheySizeAnything)
{
    // Each block read as the body of a typed geometry of its code.
    struct Case {
        // Type code written into the surrounding GTypedGeometry block, which selects the reader
        // for the text.
        int code;
        const char* text;
        // Two codes are told apart: ZK_TEXT_ERROR for text that breaks the format, ZK_NO_MEMORY
        // for well-formed counts that ask for too much.
        long status;
        const char* why;
    };
    // Order 3 with 4 poles needs 7 knots, not 6. The 4000000000 poles fit in 32 bits and agree
    // with their knot count, so size alone refuses them, while 99999999999 does not fit at all. A
    // grid of 65536 by 65536 is 2 to the 32nd, which would wrap to 0 in 32-bit arithmetic. For
    // facets the size of a corner counts, not its sign: -3 is out of range with two points.
    const Case cases[] = {
        {27, "GBspCurve{ order 3 numPoles 4 numKnots 6 rational 0 pPoles }GBspCurve", ZK_TEXT_ERROR,
         "knots that are not poles + order"},
        {27, "GBspCurve{ order 0 numPoles 4 numKnots 4 }GBspCurve", ZK_TEXT_ERROR, "an order of 0"},
        {27,
         "GBspCurve{ order 4 numPoles 2 numKnots 6 rational 0 pPoles 0 0 0 1 1 1 pKnots 0 0 0 0 1 1 length 0 "
         "form 0 scope 0 properties 0 curve_flag 0 }GBspCurve",
         ZK_TEXT_ERROR, "fewer poles than the order"},
        {24,
         "GBspSurface{ uOrder 2 vOrder 3 uNumPoles 2 vNumPoles 2 uNumKnots 4 vNumKnots 5 rational 0 "
         "pPoles 0 0 0 1 0 0 0 1 0 1 1 0 pUKnots 0 0 1 1 pVKnots 0 0 0 1 1 length 0 "
         "GBoundaries2d{ numBoundaries 0 }GBoundaries2d GBoundaries{ numBoundaries 0 }GBoundaries posOrient 0 "
         "uForm 0 vForm 0 uParamEdge 0 vParamEdge 0 properties 0 uvRange 0 surface_flag 0 }GBspSurface",
         ZK_TEXT_ERROR, "fewer poles than the order along v"},
        {27, "GBspCurve{ order 2 numPoles 4000000000 numKnots 4000000002 }GBspCurve", ZK_NO_MEMORY,
         "a count beyond any drawing"},
        {27, "GBspCurve{ order 2 numPoles 99999999999 }GBspCurve", ZK_TEXT_ERROR, "a count beyond 32 bits"},
        {27, "GBspCurve{ order 2 numPoles -2 }GBspCurve", ZK_TEXT_ERROR, "a negative count"},
        {27, "GBspCurve{ order 2 numPoles 2 numKnots 4 rational 0 pPoles 0 0 0 1 1 x }GBspCurve", ZK_TEXT_ERROR,
         "a number that does not parse"},
        {24, "GBspSurface{ uOrder 2 vOrder 2 uNumPoles 65536 vNumPoles 65536 }GBspSurface", ZK_NO_MEMORY,
         "a pole grid beyond any drawing"},
        {4, "GLineString{ numPoints 3000000 pPoints 1 2 3 }GLineString", ZK_TEXT_ERROR,
         "a count the text does not hold"},
        {50, "GPolyMesh{ numPoints 2 pPoints 0 0 0 1 1 1 nFacets 1 pFacets 1 2 3 0 }GPolyMesh", ZK_TEXT_ERROR,
         "a corner naming a point beyond the mesh"},
        {50, "GPolyMesh{ numPoints 2 pPoints 0 0 0 1 1 1 nFacets 1 pFacets 1 -3 0 0 }GPolyMesh", ZK_TEXT_ERROR,
         "a negative corner beyond the mesh"},
        {12, "GComplexString{ numCurves 1 GTypedCurve{ type 99 }GTypedCurve }GComplexString", ZK_TEXT_ERROR,
         "a member that names no curve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Measured anew for each case, so one leak is reported once and not again for the cases
        // after it.
        const long start = BSHeapOutstanding();
        TextFile in("GTypedGeometry{ type " + std::to_string(c.code) + " " + c.text + " }GTypedGeometry");
        GTypedGeometry tg{};
        long st = kDirty;
        ZKRead_GTypedGeometry(in.f, &tg, &st);
        EXPECT_EQ(st, c.status);
        EXPECT_EQ(tg.pRecord, nullptr);
        EXPECT_EQ(BSHeapOutstanding(), start);
    }
}

TEST_F(KeyedText, OversizeTokensMatchNoKeyAndNoNumber)
{
    // Glued to rootPoint, this must not match as the key by its first letters. The real rootPoint
    // follows, so the line fails only at its end value.
    const std::string longKey(400, 'x');
    TextFile in("GLine{ rootPoint" + longKey + " rootPoint 1 2 3 direction 1 0 0 start 0 end 1" + longKey + " }GLine");
    GLine l{};
    long st = kDirty;
    ZKRead_GLine(in.f, &l, &st);
    EXPECT_EQ(st, ZK_TEXT_ERROR) << "the end value is an oversize token";
    // 300 ones make about 1.1e299, still within the range of a double, so the length of the token
    // is what refuses it.
    TextFile digits("GPoint{ position 1 2 " + std::string(300, '1') + " }GPoint");
    GPoint p{};
    ZKRead_GPoint(digits.f, &p, &st);
    EXPECT_EQ(st, ZK_TEXT_ERROR);
}

TEST_F(KeyedText, NestingIsBoundedAndALegalDepthReads)
{
    // Complex strings hold no complex strings, but outside text may: bounded all the same.
    std::string deep;
    for (int i = 0; i < 60; ++i)
        deep += "GTypedCurve{ type 12 GComplexString{ numCurves 1 ";
    long st = kDirty;
    {
        TextFile in(deep);
        GTypedCurve tc{};
        ZKRead_GTypedCurve(in.f, &tc, &st);
        EXPECT_EQ(st, ZK_TEXT_ERROR);
        EXPECT_EQ(tc.pRecord, nullptr);
    }
    std::string shallow;
    // Five levels, each a typed curve holding a string of one member, with a plain line at the
    // centre.
    for (int i = 0; i < 5; ++i)
        shallow += "GTypedCurve{ type 12 GComplexString{ numCurves 1 ";
    shallow += "GTypedCurve{ type 3 GLine{ rootPoint 0 0 0 direction 1 0 0 start 0 end 1 }GLine }GTypedCurve ";
    for (int i = 0; i < 5; ++i)
        shallow += "form 0 scope 0 }GComplexString }GTypedCurve ";
    TextFile in(shallow);
    GTypedCurve tc{};
    ZKRead_GTypedCurve(in.f, &tc, &st);
    EXPECT_EQ(st, ZK_OK);
    // One call on the outermost curve releases all the levels beneath it.
    ZKGTypedCurveFreeMem(&tc, &st);
}

TEST_F(KeyedText, StarvedHeapIsStatusSixWithNothingLeftBehind)
{
    GTypedSurface ts = SampleSurface(GEOM_BSPSURFACE);
    long st = kDirty;
    const std::string text = Keyed(ZKPrint_GTypedSurface, ts, 0, &st);
    ASSERT_EQ(st, ZK_OK);
    Release(ts);
    // The text is printed and the sample released beforehand, so the refused allocations strike
    // the reader alone.
    const long made = ForEachAllocationFailure(
        [&] {
            // Opened inside the run, so every attempt reads the text from its beginning.
            TextFile in(text);
            GTypedSurface back{};
            ZKRead_GTypedSurface(in.f, &back, &st);
            if (st == ZK_OK)
                Release(back);
            else
                EXPECT_EQ(back.pRecord, nullptr);
        },
        [&](long, long before) {
            // The text is sound, so a shortage must not be reported as a text error.
            EXPECT_EQ(st, ZK_NO_MEMORY);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    // The count shows that the reader did allocate several times; without it the test could pass
    // with no failure tried.
    EXPECT_GT(made, 5);
}

TEST_F(KeyedText, StarvedInterchangeSectionsAreReportedAndReleased)
{
    // The interchange records of the writer and of the dumps come from the heap too.
    GTypedSurface ts = SampleSurface(GEOM_BSPSURFACE);
    long st = kDirty;
    const long made = ForEachAllocationFailure(
        [&] {
            TextFile t;
            // The 1 asks for the interchange section, which is what makes the writer allocate.
            ZKPrint_GTypedSurface(t.f, &ts, 1, &st);
        },
        [&](long, long before) {
            // Any failure code is accepted here, where the reader's test insists on ZK_NO_MEMORY.
            EXPECT_NE(st, ZK_OK);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    EXPECT_GT(made, 3);
    ForEachAllocationFailure(
        [&] {
            TextFile t;
            // The dump is a separate function that takes no section flag. The cast holds because
            // the sample was made with GEOM_BSPSURFACE.
            ZKPrintGBspSurface(t.f, static_cast<const GBspSurface*>(ts.pRecord), &st);
        },
        [&](long, long before) {
            EXPECT_NE(st, ZK_OK);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    Release(ts);
}

TEST_F(KeyedText, FailedWritesAreReportedNeverStatusZero)
{
    const char* name = "keyed_text_test_read_only.txt";
    // Opening with "rb" needs an existing file, so an empty one is made first; every write to that
    // stream then fails.
    std::FILE* make = std::fopen(name, "wb");
    ASSERT_NE(make, nullptr);
    std::fclose(make);
    std::FILE* readOnly = std::fopen(name, "rb");
    ASSERT_NE(readOnly, nullptr);
    GTypedSurface ts = SampleSurface(GEOM_CONE);
    long st = kDirty;
    ZKPrint_GTypedSurface(readOnly, &ts, 0, &st);
    EXPECT_EQ(st, ZK_TEXT_ERROR);
    const GArc arc = MakeArc(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 1, 0, 1);
    // The same check for a writer that also adds an interchange section.
    ZKPrint_GArc(readOnly, &arc, 1, &st);
    EXPECT_EQ(st, ZK_TEXT_ERROR);
    std::fclose(readOnly);
    // Removed only after the stream is closed, since some platforms refuse to delete an open file.
    std::remove(name);
    Release(ts);
}

TEST_F(KeyedText, NullArgumentsAndMissingArraysAreStatusFive)
{
    long st = kDirty;
    GLine l{};
    ZKRead_GLine(nullptr, &l, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    TextFile t;
    ZKRead_GLine(t.f, nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKPrint_GLine(t.f, nullptr, 0, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    // Three points are promised but the array is null; the writer must notice this before it reads
    // the first.
    GLineString ls{nullptr, 3, 0, 0};
    ZKPrint_GLineString(t.f, &ls, 0, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    // A zeroed projection has no curve to sweep, and a missing nested record counts as a bad
    // argument too.
    GProjection pr{};
    ZKPrint_GProjection(t.f, &pr, 0, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

}  // namespace
