// The plain numeric reader of the spatial records: bare numbers in the fields' order, the
// library's text where the caller asks for it, degrees where the reader says so, and hostile
// numbers (cut text, words, counts that disagree, starved heaps).
#include "heap_fixture.h"
#include "text_samples.h"

using namespace spacekit_text_test;

namespace {

// Status variables start at this value, which equals no status asserted in these tests, so a
// reader that returns without setting its status fails the first comparison.
constexpr long kDirty = -77;

class PlainText : public HeapCheckedTest {};

// The library's text of a record's interchange curve.
template <typename R>
std::string LibraryText(const R& r, void (*convert)(const R*, ZDLbsp_curve**, long*))
{
    // The record is converted to a library curve, printed into a temporary file and read back as a
    // string. The curve is freed before the return, so the caller owns nothing but the text. The
    // converter is a parameter, which lets one helper serve records of different types.
    ZDLbsp_curve* c = nullptr;
    long st = kDirty;
    convert(&r, &c, &st);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so does not
    // compile in a function that returns a string.
    EXPECT_EQ(st, ZK_OK);
    TextFile t;
    char scratch = 0;
    EXPECT_EQ(BSprintbspc(t.f, &scratch, c, 0), 1);
    BSfreecv(&st, c);
    return t.All();
}

TEST_F(PlainText, TypedCurveArcsAreInDegreesAndPlainArcsInRadians)
{
    // Both halves read these same numbers. The typed reader gets the code 16 in front, which
    // selects an arc; the plain arc reader starts directly at the first coordinate.
    const char* numbers = " 0 0 0\n0 0 1\n2 0 0\n1\n0\n90\n";
    TextFile typed(std::string("16") + numbers);
    GTypedCurve tc{};
    long st = kDirty;
    ZKReadTypedCurve(typed.f, 0, &tc, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(tc.type, GEOM_ARC);
    const GArc& a = *static_cast<const GArc*>(tc.pRecord);
    EXPECT_TRUE(Near(a.majorAxis, V(2, 0, 0), 0));
    EXPECT_EQ(a.startAngle, 0.0);
    // The typed read turns 90 into 90 * pi / 180 = pi / 2, with room for the last bit of rounding.
    // The plain read below stores 90 untouched, so it is compared exactly.
    EXPECT_NEAR(a.endAngle, kPi / 2, 1e-15);
    // The reference a points into the block that tc holds, so the checks on it have to come before
    // this release.
    Release(tc);

    TextFile plain(numbers);
    GArc b{};
    ZKReadArc(plain.f, 0, &b, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(b.endAngle, 90.0);
}

TEST_F(PlainText, RevolutionSweepIsInDegreesOnlyWhenFlagged)
{
    struct Case {
        const char* flagAndSweep;
        double sweep;
        const char* why;
    };
    // The two sweeps are close but distinguishable: 3.14159 is about 2.7e-6 below pi, far outside
    // the 1e-15 tolerance. Ignoring the flag would also show, since 3.14159 taken as degrees gives
    // about 0.055.
    const Case cases[] = {{"1 180", kPi, "degrees"}, {"0 3.14159", 3.14159, "radians"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TextFile in(std::string("0 0 0  0 0 3  ") + c.flagAndSweep + "  0 3  1 0 0  0 0 1  0 4   1 0 1");
        GRevolution r{};
        long st = kDirty;
        ZKReadRevolution(in.f, 0, &r, &st);
        ASSERT_EQ(st, ZK_OK);
        EXPECT_NEAR(r.sweepAngle, c.sweep, 1e-15);
        // The text holds the axis as 0 0 3, so a length of 1 here shows that the reader normalised
        // it.
        EXPECT_TRUE(Near(r.axis, U(0, 0, 1), 0));
        // A fatal check, because the next lines dereference the curve. In the text the curve opens
        // with 0 3, where 3 is the code that comes back as a line, and its last number, 4, is the
        // end parameter.
        ASSERT_NE(r.pCurve, nullptr);
        EXPECT_EQ(r.pCurve->type, GEOM_LINE);
        EXPECT_EQ(static_cast<const GLine*>(r.pCurve->pRecord)->end, 4.0);
        EXPECT_EQ(r.isRevNormal, 1);
        EXPECT_EQ(r.cappedWPlanes, 1);
        ZKGRevolutionFreeMem(&r, &st);
    }
}

TEST_F(PlainText, UnitVectorsAreNormalisedButNotATypedLineDirection)
{
    long st = kDirty;
    TextFile e("1 2 3  0 0 2  4 0 0  0.5");
    GEllipse el{};
    ZKReadEllipse(e.f, 0, &el, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(el.normal, U(0, 0, 1), 0));
    // The major axis carries a size in its length, so scaling it to 1 would turn this ellipse of
    // half-axis 4 into a smaller one. The normal carries a direction alone and comes back from 0 0
    // 2 as 0 0 1.
    EXPECT_TRUE(Near(el.majorAxis, V(4, 0, 0), 0)) << "vectors stay as read";

    TextFile t("3  1 1 1  0 0 2  0 5");
    GTypedCurve tc{};
    ZKReadTypedCurve(t.f, 0, &tc, &st);
    ASSERT_EQ(st, ZK_OK);
    const GLine& l = *static_cast<const GLine*>(tc.pRecord);
    // The length of the direction matters because a point on the line is root + t * direction.
    // With end parameter 5 the typed line reaches z = 1 + 5 * 2 = 11, while the same numbers
    // through the plain line reader below give z = 1 + 5 * 1 = 6.
    EXPECT_EQ(l.direction.z, 2.0);
    Release(tc);

    TextFile l2("1 1 1  0 0 2  0 5");
    GLine line{};
    ZKReadLine(l2.f, 0, &line, &st);
    ASSERT_EQ(st, ZK_OK);
    EXPECT_EQ(line.direction.z, 1.0);
}

TEST_F(PlainText, InterchangeChoiceAsEachReaderReadsIt)
{
    // Curves take any non-zero value for the library's text; bounded surfaces only 1.
    const GLine line{P(1, 2, 3), U(1, 0, 0), 0.0, 4.0};
    TextFile lib(LibraryText(line, ZKGLineToZDLbsp_curve));
    GLine back{};
    long st = kDirty;
    ZKReadLine(lib.f, 2, &back, &st);
    ASSERT_EQ(st, ZK_OK);
    // The line is compared through its end points and not field by field, since the library's text
    // may bring back another root, direction and parameter range for the same segment. Here start
    // and end must land on x = 1 and x = 1 + 4 = 5.
    const auto at = [&](double t) {
        return P(back.rootPoint.x + t * back.direction.x, back.rootPoint.y + t * back.direction.y,
                 back.rootPoint.z + t * back.direction.z);
    };
    EXPECT_TRUE(Near(at(back.start), P(1, 2, 3), 1e-12));
    EXPECT_TRUE(Near(at(back.end), P(5, 2, 3), 1e-12));

    // After the range code 2 come four numbers in the order u min, v min, u max, v max, so the
    // minima are read before the maxima. The final 1 is the cap flag, which would be wrong if the
    // range had been skipped or misread.
    TextFile cone("0 0 0  0 0 1  2 0 0  1  0  1  0 2 0.5 0.25 1.5 0.75 1");
    GCone c{};
    ZKReadCone(cone.f, 2, 0, &c, &st);
    ASSERT_EQ(st, ZK_OK) << "2 reads the plain form";
    EXPECT_EQ(c.uvRange, 2);
    EXPECT_EQ(c.uMin, 0.5);
    EXPECT_EQ(c.vMin, 0.25);
    EXPECT_EQ(c.uMax, 1.5);
    EXPECT_EQ(c.vMax, 0.75);
    EXPECT_EQ(c.cappedWPlanes, 1);
    // The third argument of the call was 0, so no boundaries were asked for and the list stays
    // empty.
    EXPECT_EQ(c.boundaries.pBoundaries, nullptr);
    EXPECT_EQ(c.boundaries.numBoundaries, 0u);
}

TEST_F(PlainText, BsplineSurfaceFromTheLibraryTextWithBoundariesAndRange)
{
    GTypedSurface ts = SampleSurface(GEOM_BSPSURFACE);
    const GBspSurface& s = *static_cast<const GBspSurface*>(ts.pRecord);
    ZDLbsp_surface* lib = nullptr;
    long st = kDirty;
    ZKGBspSurfaceToZDLbsp_surface(&s, &lib, &st);
    ASSERT_EQ(st, ZK_OK);
    TextFile text;
    char scratch = 0;
    ASSERT_EQ(BSPrintSurface(text.f, &scratch, lib, 0), 1);
    // The printed text is all that the read needs, so the library surface goes back before the
    // reader runs.
    BSFreeSurface(&st, lib);
    // No planar boundaries; one spatial loop of one line; the range.
    TextFile in(text.All() + " 0 1  1  1  0 3  0 0 0  1 0 0  0 1  2 1  "
                             "2 0.25 0.5 0.75 1");
    GBspSurface back{};
    ZKReadGBspSurface(in.f, &back, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(back.uNumPoles, 3u);
    ASSERT_EQ(back.vNumPoles, 2u);
    // Three by two poles make six entries. The fatal checks on both counts come first so that this
    // loop cannot index past a shorter array.
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(Near(back.pPoles[i], s.pPoles[i], 1e-14));
        EXPECT_NEAR(back.pWeights[i], s.pWeights[i], 1e-15);
    }
    ASSERT_EQ(back.boundaries.numBoundaries, 1u);
    EXPECT_EQ(back.boundaries.pBoundaries[0].pCurves[0].type, GEOM_LINE);
    EXPECT_EQ(back.boundaries2d.pBoundaries, nullptr);
    EXPECT_EQ(back.uvRange, 2);
    // This is the last number in the text. Getting 1 here means that the library's surface, both
    // boundary lists and the range each consumed exactly their own numbers.
    EXPECT_EQ(back.vMax, 1.0);
    EXPECT_EQ(back.pSurface, nullptr);
    ZKGBspSurfaceFreeMem(&back, &st);
    Release(ts);
}

TEST_F(PlainText, BoundedSurfaceFromTheLibraryTextTakesItsBoundariesEitherWay)
{
    // The four poles are the corners of a flat square of side 2 in the plane z = 0, which is why
    // the plane read from it must pass through z = 0 with a normal along z.
    const std::string bilinear = "splinecore-surface 1\n2 2 0 0 0 0 0 1 0 0 1\n2 2 4 4\n0 0 0\n2 0 0\n0 2 0\n2 2 0\n"
                                 "0\n0\n1\n1\n0\n0\n1\n1\nsplinecore-end\n";
    long st = kDirty;
    {
        // 0: the converter makes the boundary of the patch.
        TextFile in(bilinear + "0\n");
        GPlane p{};
        ZKReadPlane(in.f, 1, 1, &p, &st);
        ASSERT_EQ(st, ZK_OK);
        // The absolute value accepts either sense of the normal.
        EXPECT_NEAR(std::fabs(p.normal.z), 1.0, 1e-12);
        EXPECT_NEAR(p.rootPoint.z, 0.0, 1e-12);
        ASSERT_EQ(p.boundaries.numBoundaries, 1u);
        // The four curves are the sides of the square. The next block reads the same surface but
        // expects one curve, so the two sources of the boundary cannot be confused.
        EXPECT_EQ(p.boundaries.pBoundaries[0].numCurves, 4u);
        ZKGPlaneFreeMem(&p, &st);
    }
    {
        // Non-zero: the surface alone, then the boundaries in plain form.
        TextFile in(bilinear + "1  1  1  0 3  0 0 0  1 0 0  0 1  2 1\n");
        GPlane p{};
        ZKReadPlane(in.f, 1, 1, &p, &st);
        ASSERT_EQ(st, ZK_OK);
        ASSERT_EQ(p.boundaries.numBoundaries, 1u);
        ASSERT_EQ(p.boundaries.pBoundaries[0].numCurves, 1u);
        EXPECT_EQ(p.boundaries.pBoundaries[0].pCurves[0].type, GEOM_LINE);
        ZKGPlaneFreeMem(&p, &st);
    }
    {
        // Text that is no surface: status 1, nothing kept.
        TextFile in("splinecore-surface 1\n2 2 0 0\n");
        GPlane p{};
        ZKReadPlane(in.f, 1, 1, &p, &st);
        EXPECT_EQ(st, ZK_LIBRARY_ERROR);
        // No release follows this read: on failure the reader itself has to leave the record
        // empty.
        EXPECT_EQ(p.boundaries.pBoundaries, nullptr);
    }
}

TEST_F(PlainText, TypedCodesOutsideTheirListsAreRefused)
{
    long st = kDirty;
    TextFile s("27 1 2 3");
    GTypedSurface ts{};
    ZKReadTypedSurface(s.f, 0, 0, &ts, &st);
    EXPECT_EQ(st, ZK_NOT_AVAILABLE);
    EXPECT_EQ(ts.pRecord, nullptr);
    TextFile g("45 1 2 3");
    GTypedGeometry tg{};
    ZKReadTypedGeometry(g.f, 0, 0, &tg, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    EXPECT_EQ(tg.pRecord, nullptr);
    // 296 is 256 + 40, so its low byte is 40, the code of a point. The record tg can be reused
    // here because the refused read above left it empty.
    TextFile low("296  1 2 3");
    ZKReadTypedGeometry(low.f, 0, 0, &tg, &st);
    ASSERT_EQ(st, ZK_OK) << "the code keeps its low byte: 296 is a point";
    EXPECT_EQ(tg.type, GEOM_POINT);
    ZKGTypedGeometryFreeMem(&tg, &st);
    // The typed surface reader accepts 23, as the hostile cases below use it, but the curve reader
    // has its own list and must refuse it.
    TextFile c("23 1 2 3");
    GTypedCurve tc{};
    ZKReadTypedCurve(c.f, 0, &tc, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "a curve code that names no curve leaves no block";
    EXPECT_EQ(tc.pRecord, nullptr);
}

TEST_F(PlainText, PolyMeshFillsElementsOneToN)
{
    // Read in order: 3 points; 1 and three normals; 0 for no u values; 1 and three v values; 1
    // facet with its four corner numbers. Each flag decides whether its array exists, so a misread
    // flag shifts everything after it.
    TextFile in("3  1 0 0  0 1 0  0 0 1   1  0 0 1 0 0 1 0 0 1   0  1 0.1 0.2 0.3   1  -1 2 3 0");
    GPolyMesh m{};
    long st = kDirty;
    ZKReadPolyMesh(in.f, &m, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(m.numPoints, 3u);
    EXPECT_TRUE(Near(m.pPoints[1], P(1, 0, 0), 0));
    EXPECT_TRUE(Near(m.pPoints[3], P(0, 0, 1), 0));
    ASSERT_NE(m.pNormals, nullptr);
    EXPECT_EQ(m.pU, nullptr);
    ASSERT_NE(m.pV, nullptr);
    // The per-point arrays are filled from index 1, so the third v value, 0.3, sits at index 3.
    // Facet numbers start at index 0 and keep their sign, with 0 for an empty corner.
    EXPECT_EQ(m.pV[3], 0.3);
    ASSERT_EQ(m.nFacets, 1);
    EXPECT_EQ(m.pFacets[0], -1);
    EXPECT_EQ(m.pFacets[3], 0);
    ZKPolyMeshFreeMem(&m, &st);
}

TEST_F(PlainText, ByteFieldsKeepTheirLowByte)
{
    TextFile in("0 0 0  0 0 1  1 0 0  300 2  0 0 1 1");
    GPlane p{};
    long st = kDirty;
    ZKReadPlane(in.f, 0, 0, &p, &st);
    ASSERT_EQ(st, ZK_OK);
    // 300 is 256 + 44, and the byte field keeps 44.
    EXPECT_EQ(p.reverseV, 44);
    EXPECT_EQ(p.uvRange, 2);
}

TEST_F(PlainText, ComplexStringsAndBoundariesReadTheirMembersInOrder)
{
    // One string of two curves: a line under code 3, then a line string under code 4 with three
    // points. The pair 1 1 belongs to the line string, and the closing 2 1 is the form and scope
    // of the whole string.
    TextFile in("1  2  0 3  0 0 0 1 0 0 0 1   0 4 3  0 0 0  1 1 0  2 0 0  1 1  2 1");
    GBoundaries b{};
    long st = kDirty;
    ZKReadBoundary(in.f, &b, &st);
    ASSERT_EQ(st, ZK_OK);
    ASSERT_EQ(b.numBoundaries, 1u);
    const GComplexString& cs = b.pBoundaries[0];
    ASSERT_EQ(cs.numCurves, 2u);
    EXPECT_EQ(cs.pCurves[0].type, GEOM_LINE);
    EXPECT_EQ(cs.pCurves[1].type, GEOM_LINESTRING);
    EXPECT_TRUE(Near(static_cast<const GLineString*>(cs.pCurves[1].pRecord)->pPoints[2], P(2, 0, 0), 0));
    EXPECT_EQ(cs.form, 2);
    EXPECT_EQ(cs.scope, 1);
    ZKGBoundariesFreeMem(&b, &st);

    // A count of zero is valid input: the status is OK and no array is allocated.
    TextFile none("0");
    ZKReadBoundary(none.f, &b, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(b.pBoundaries, nullptr);
}

TEST_F(PlainText, HostileNumbersAreRefusedWithNothingLeftAllocated)
{
    struct Case {
        const char* text;
        long status;
        const char* why;
    };
    // The third row has two points and a facet that names corner 3. The fourth and fifth differ in
    // where they fail: 4000000000 points are refused as memory, while 3000000 are accepted as a
    // count and the text then runs out.
    const Case cases[] = {
        {"33  0 0 0  3  0 0 0 1 0 0 0 1", ZK_TEXT_ERROR, "the input ends in the ruled surface"},
        {"31  0 0 5  0  3  0 0 0 one 0 0 0 1  0 0 0", ZK_TEXT_ERROR, "a word for a number"},
        {"50  2  0 0 0 1 1 1  0 0 0  1  1 2 3 0", ZK_TEXT_ERROR, "a corner beyond the mesh"},
        {"50  4000000000", ZK_NO_MEMORY, "a point count beyond any drawing"},
        {"50  3000000  1 2 3", ZK_TEXT_ERROR, "a count the text does not hold"},
        {"23  0 0 0  0 0 1  1 0 0  1  0 1  2", ZK_TEXT_ERROR, "boundaries asked for and cut off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const long start = BSHeapOutstanding();
        TextFile in(c.text);
        GTypedSurface ts{};
        long st = kDirty;
        ZKReadTypedSurface(in.f, 0, 1, &ts, &st);
        EXPECT_EQ(st, c.status);
        EXPECT_EQ(ts.pRecord, nullptr);
        // The count is back at its starting value although the test releases nothing, so the
        // reader has to give back whatever it had built before the error.
        EXPECT_EQ(BSHeapOutstanding(), start);
    }
    // Typed curves nested without end through complex strings.
    std::string deep;
    // Each repetition opens another typed curve, code 12, that holds one further curve. The reader
    // therefore goes down level by level without reaching a finished record, and has to unwind the
    // arrays of the outer levels.
    for (int i = 0; i < 100; ++i)
        deep += "0 12 1 ";
    TextFile in("1 " + deep);
    GComplexString cs{};
    long st = kDirty;
    ZKReadComplexString(in.f, &cs, &st);
    EXPECT_EQ(st, ZK_TEXT_ERROR);
    EXPECT_EQ(cs.pCurves, nullptr);
}

TEST_F(PlainText, CutAnywhereOrStarvedTheReadLeavesNothingBehind)
{
    const std::string text =
        "32  0 0 0  0 0 1  0 90  0 12  2  0 3  0 0 0 1 0 0 0 1  0 16 1 0 0 0 0 1 1 0 0 1 0 90  1 1  0 1 0";
    long st = kDirty;
    {
        // The whole text is read first, to show that it is well formed. Otherwise the failures
        // below could come from a mistake in the text and not from the cut.
        TextFile in(text);
        GTypedGeometry tg{};
        ZKReadTypedGeometry(in.f, 0, 0, &tg, &st);
        ASSERT_EQ(st, ZK_OK);
        ZKGTypedGeometryFreeMem(&tg, &st);
        ASSERT_EQ(st, ZK_OK);
    }
    const long start = BSHeapOutstanding();
    // A cut inside a number can leave a readable one, such as 9 from 90, but the fields after it
    // are then missing. The longest prefix tried still lacks the last two numbers, so success is
    // wrong at each cut.
    for (std::size_t cut = 0; cut + 2 < text.size(); ++cut) {
        TextFile in(text.substr(0, cut));
        GTypedGeometry tg{};
        ZKReadTypedGeometry(in.f, 0, 0, &tg, &st);
        ASSERT_NE(st, ZK_OK) << "cut at " << cut;
        EXPECT_EQ(tg.pRecord, nullptr);
        ASSERT_EQ(BSHeapOutstanding(), start) << "cut at " << cut;
    }
    // The variable st is declared outside both lambdas because the first one sets it and the
    // second one checks it.
    ForEachAllocationFailure(
        [&] {
            TextFile in(text);
            GTypedGeometry tg{};
            ZKReadTypedGeometry(in.f, 0, 0, &tg, &st);
            if (st == ZK_OK)
                ZKGTypedGeometryFreeMem(&tg, &st);
            else
                EXPECT_EQ(tg.pRecord, nullptr);
        },
        [&](long, long before) {
            EXPECT_EQ(st, ZK_NO_MEMORY);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
}

}  // namespace
