// The readable dumps of the spatial records: their lines as developers grep for them (labels,
// spellings and blanks included), the library's text beside the curves, and the codes the typed
// dumps do not serve.
#include "heap_fixture.h"
#include "text_samples.h"

using namespace spacekit_text_test;

namespace {

// Start value for status variables: a call that does not write its status leaves -77 behind, which
// the checks that follow do not take for success.
constexpr long kDirty = -77;

class Dumps : public HeapCheckedTest {};

std::string LibraryCurveText(ZDLbsp_curve* c)
{
    // Takes over the curve: it is printed through the library's own routine into a TextFile and
    // then freed, so the caller must not touch c afterwards. The tests put the returned text into
    // their expected strings instead of spelling the library's format out.
    TextFile t;
    char scratch = 0;
    EXPECT_EQ(BSprintbspc(t.f, &scratch, c, 0), 1);
    long st = kDirty;
    BSfreecv(&st, c);
    return t.All();
}
std::string LineText(const GLine& l)
{
    // Converts the line afresh, so the expected text comes from the record and not from the dump
    // under test. The curve made here is freed inside LibraryCurveText.
    ZDLbsp_curve* c = nullptr;
    long st = kDirty;
    ZKGLineToZDLbsp_curve(&l, &c, &st);
    return LibraryCurveText(c);
}

TEST_F(Dumps, ArcPrintsItsAnglesInRadiansAndDegrees)
{
    const GArc arc = MakeArc(P(1, 0, 0), U(0, 0, 1), V(2, 0, 0), 0.5, 0.0, kPi);
    ZDLbsp_curve* c = nullptr;
    long st = kDirty;
    ZKGArcToZDLbsp_curve(&arc, &c, &st);
    // The dump below is given only the arc record, so matching this text shows that its own
    // conversion leads to the same library curve.
    const std::string library = LibraryCurveText(c);
    // The comparison covers the whole text, so an extra, missing or reordered line fails. Each
    // angle appears twice, the end angle pi as 3.141592653589793 and as pi * 180 / pi = 180, and a
    // blank line parts them from the library's section.
    EXPECT_EQ(Dumped(ZKPrintArc, arc, &st), "*** GArc Format ***\n"
                                            "center = 1.000000000000000 0.000000000000000 0.000000000000000\n"
                                            "normal = 0.000000000000000 0.000000000000000 1.000000000000000\n"
                                            "majorAxis = 2.000000000000000 0.000000000000000 0.000000000000000\n"
                                            "minorMajorRatio = 0.500000000000000\n"
                                            "start angle in radians = 0.000000000000000\n"
                                            "start angle in degrees = 0.000000000000000\n"
                                            "end angle in radians = 3.141592653589793\n"
                                            "end angle in degrees = 180.000000000000000\n"
                                            "\n"
                                            "\n*** ZDLbsp_curve Format ***\n" +
                                                library);
    EXPECT_EQ(st, ZK_OK);
}

TEST_F(Dumps, LineAndLineStringPrintTheirInterchangeCurveUnderAHeader)
{
    const GLine l{P(0, 0, 0), U(1, 0, 0), 0.0, 2.0};
    long st = kDirty;
    EXPECT_EQ(Dumped(ZKPrintLine, l, &st), "*** GLine FORMAT ***\n"
                                           "rootPoint = 0.000000000000000 0.000000000000000 0.000000000000000\n"
                                           "direction = 1.000000000000000 0.000000000000000 0.000000000000000\n"
                                           "start = 0.000000000000000\n"
                                           "end = 2.000000000000000\n"
                                           "\n*** ZDLbsp_curve FORMAT ***\n" +
                                               LineText(l));
    EXPECT_EQ(st, ZK_OK);

    LocalLineString ls({P(0, 0, 0), P(1, 0.5, 0)});
    const std::string text = Dumped(ZKPrintLineString, ls.record, &st);
    // Cuts the dump at the library's header, so only the record's own lines are compared: count,
    // one line per point, then form and scope as plain numbers, where the B-spline dump prints the
    // scope by name.
    EXPECT_EQ(text.substr(0, text.find("\n*** ZDLbsp_curve FORMAT ***\n")),
              "*** GLineString FORMAT ***\n"
              "numPoints = 2\n"
              "0.000000000000000 0.000000000000000 0.000000000000000\n"
              "1.000000000000000 0.500000000000000 0.000000000000000\n"
              "form = 1\n"
              "scope = 0\n");
    EXPECT_EQ(st, ZK_OK);
}

TEST_F(Dumps, BsplineCurvePrintsNamesAndNoLineForACodeOutsideTheTable)
{
    tagGPosition poles[2] = {P(0, 0, 0), P(1, 0, 0)};
    // Two poles of order 2 go with 2 + 2 = 4 knots. The counts have to fit, since the record is
    // really converted to a library curve below.
    double knots[4] = {0, 0, 1, 1};
    double weights[2] = {1, 2};
    GBspCurve b{};
    b.pPoles = poles;
    b.pKnots = knots;
    b.pWeights = weights;
    b.rational = 1;
    b.numPoles = 2;
    b.numKnots = 4;
    b.order = 2;
    b.length = -1;
    // 9 has no name in the dump, so no form line is printed at all: scope follows m_order directly
    // in the expected text. The scope does have a name and comes out as COLLINEAR instead of a
    // number.
    b.form = 9;
    b.scope = COLLINEAR;
    ZDLbsp_curve* c = nullptr;
    long st = kDirty;
    ZKGBspCurveToZDLbsp_curve(&b, &c, &st);
    const std::string library = LibraryCurveText(c);
    // Here the library's text comes first and the record second, the reverse of the arc and line
    // dumps. The poles are printed as stored, not multiplied by their weights: the second stays
    // (1, 0, 0) with weight 2.
    EXPECT_EQ(Dumped(ZKPrintGBspCurve, b, &st), "*** ZDLbsp_curve FORMAT ***\n" + library +
                                                    "\n*** GBspCurve FORMAT ***\n"
                                                    "m_numPoles = 2\n"
                                                    "m_numKnots = 4\n"
                                                    "m_order = 2\n"
                                                    "scope = COLLINEAR\n"
                                                    "m_length = -1.000000000000000\n"
                                                    "\n"
                                                    "0.000000000000000 0.000000000000000 0.000000000000000\n"
                                                    "1.000000000000000 0.000000000000000 0.000000000000000\n"
                                                    "m_rational = 1\n"
                                                    "\n"
                                                    "1.000000000000000\n"
                                                    "2.000000000000000\n"
                                                    "\n"
                                                    "0.000000000000000\n"
                                                    "0.000000000000000\n"
                                                    "1.000000000000000\n"
                                                    "1.000000000000000\n");
    EXPECT_EQ(st, ZK_OK);
}

TEST_F(Dumps, PlaneWithoutBoundariesAndItsRange)
{
    // Zeroed first, so uMin, vMin and the boundary list need no assignment: the list prints as No
    // boundary and the two minima as 0. With UV_RANGE_PARAMETERS, printed as 2, the four limits
    // follow; the next test's range of 1 prints none.
    GPlane p{};
    p.rootPoint = P(1, 2, 3);
    p.normal = U(0, 0, 1);
    p.uDirection = U(1, 0, 0);
    p.reverseV = 1;
    p.uvRange = UV_RANGE_PARAMETERS;
    p.uMax = 2;
    p.vMax = 3;
    long st = kDirty;
    EXPECT_EQ(Dumped(ZKPrintPlane, p, &st), "Plane in G format\n\n"
                                            "plane rootPoint = (1.000000, 2.000000, 3.000000) \n"
                                            "plane normal = (0.000000, 0.000000, 1.000000) \n"
                                            "plane uDirection = (1.000000, 0.000000, 0.000000) \n"
                                            "\nNo boundary\n"
                                            "Is U cross Normal eq to V : 1\n"
                                            "uv range = 2\n"
                                            "u minimum = 0.000000\n"
                                            "v minimum = 0.000000\n"
                                            "u maximum = 2.000000\n"
                                            "v maximum = 3.000000\n");
    EXPECT_EQ(st, ZK_OK);
}

TEST_F(Dumps, PlaneBoundariesAndTheEllipseLabels)
{
    const GLine edge{P(0, 0, 0), U(0, 1, 0), 0.0, 1.0};
    // The typed record holds a non-const pointer, hence the cast. edge itself is const, so
    // whatever is handed this member may only read it.
    GTypedCurve member{const_cast<GLine*>(&edge), GEOM_LINE};
    GComplexString loop{&member, 1, FORM_CLOSED, PLANAR};
    GPlane p{};
    p.normal = U(0, 0, 1);
    p.uDirection = U(1, 0, 0);
    p.boundaries = GBoundaries{&loop, 1};
    p.uvRange = UV_RANGE_BOUNDARIES;
    long st = kDirty;
    const std::string text = Dumped(ZKPrintPlane, p, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_NE(text.find("plane uDirection = (1.000000, 0.000000, 0.000000) \n"
                        "\n*************  Boudary information  ************:\nNumber of boundary = 1\n"),
              std::string::npos);
    EXPECT_NE(text.find("scope = 1\n\n**************************************************\n"
                        "Is U cross Normal eq to V : 0\nuv range = 1\n"),
              std::string::npos);
    // The last 13 characters are exactly the uv range line with its newline. This shows both that
    // no limits follow a range taken from the boundaries and that the line has no trailing blank,
    // which the cone's has.
    EXPECT_EQ(text.substr(text.size() - 13), "uv range = 1\n") << "no blank before the plane's newline";

    const GEllipse e = MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 0.5);
    ZDLbsp_curve* c = nullptr;
    ZKGEllipseToZDLbsp_curve(&e, &c, &st);
    // The ellipse labels carry an m_ prefix that the matching arc labels do not, so a search for
    // one spelling can miss the other dump.
    const std::string library = LibraryCurveText(c);
    EXPECT_EQ(Dumped(ZKPrintEllipse, e, &st), "*** GEllipse Format ***\n"
                                              "m_center = 0.000000000000000 0.000000000000000 0.000000000000000\n"
                                              "m_normal = 0.000000000000000 0.000000000000000 1.000000000000000\n"
                                              "m_majorAxis = 1.000000000000000 0.000000000000000 0.000000000000000\n"
                                              "m_minorMajorRatio = 0.500000000000000\n"
                                              "\n*** ZDLbsp_curve Format ***\n" +
                                                  library);
    EXPECT_EQ(st, ZK_OK);
}

TEST_F(Dumps, ConeWithOneBoundaryPrintsThePlusBlock)
{
    const GLine edge{P(0, 0, 0), U(0, 1, 0), 0.0, 1.0};
    GTypedCurve member{const_cast<GLine*>(&edge), GEOM_LINE};
    // One open line marked FORM_CLOSED is enough here: the dump writes the stored form, 2, and
    // does not work it out from the geometry.
    GComplexString loop{&member, 1, FORM_CLOSED, PLANAR};
    // Zeroed first, so reverseU prints as 0. The cone's lines mix precisions: the ellipse vectors
    // come with 15 decimals, the ratio and the sine and cosine with 6, and the line inside the
    // loop with 15 again.
    GCone c{};
    c.ellipse = MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0);
    c.sineAngle = 0;
    c.cosineAngle = 1;
    c.boundaries = GBoundaries{&loop, 1};
    c.uvRange = UV_RANGE_BOUNDARIES;
    c.cappedWPlanes = 1;
    long st = kDirty;
    // The text nests as the data does: boundary header, curve count, curve header, type and line
    // record, then the library's text for the edge, and after it the loop's form and scope. A
    // change to the line or loop dump therefore shows up in this string too.
    EXPECT_EQ(Dumped(ZKPrintCone, c, &st),
              "Cone in G format\n\n"
              "*** GEllipse information ***\n"
              "ellipse.m_center = 0.000000000000000, 0.000000000000000, 0.000000000000000\n"
              "ellipse.m_normal = 0.000000000000000, 0.000000000000000, 1.000000000000000\n"
              "ellipse.m_majorAxis = 2.000000000000000, 0.000000000000000, 0.000000000000000\n"
              "ellipse.m_minorMajorRatio = 1.000000\n"
              "\nsine angle = 0.000000\n"
              "\ncosine angle = 1.000000\n"
              "\n++++++++++++++++++++  Boudary information  +++++++++++++++++++++++:\n"
              "Number of boundary = 1\n"
              "\n ********************* Boundary 1 ***********************\n\n"
              "Number of curves = 1\n"
              "\n --------- Curve 0 -------\n"
              "type = 3\n"
              "*** GLine FORMAT ***\n"
              "rootPoint = 0.000000000000000 0.000000000000000 0.000000000000000\n"
              "direction = 0.000000000000000 1.000000000000000 0.000000000000000\n"
              "start = 0.000000000000000\n"
              "end = 1.000000000000000\n"
              "\n*** ZDLbsp_curve FORMAT ***\n" +
                  LineText(edge) +
                  "\n -----------------------------------------\n"
                  "form = 2\n"
                  "scope = 1\n"
                  "\n++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++\n"
                  "reverseU = 0\n"
                  "uv range = 1 \n"
                  "capped with planes = 1\n");
    EXPECT_EQ(st, ZK_OK);
}

TEST_F(Dumps, SweptSurfacesKeepTheirLabelsAsTheyStand)
{
    long st = kDirty;
    // For the projection and the revolution, a find result of 0 pins the opening lines to the
    // start of the dump, while the closing lines may match anywhere. What lies between, the
    // library's curve text included, is not compared here.
    GTypedSurface proj = SampleSurface(GEOM_PROJECTION);
    const std::string p = Dumped(ZKPrintProjection, *static_cast<const GProjection*>(proj.pRecord), &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(p.find("Projection in G format\n\nProjection vecton = (0.000000, 0.000000, 5.000000) \n"
                     "swept curve information -------\n\ntype = 3\n*** GLine FORMAT ***\n"),
              0u);
    EXPECT_NE(p.find("\n\nisRevNormal = 0\nisOrtho = 1\ncapped With Plane = 1\n"), std::string::npos);
    Release(proj);

    GTypedSurface rev = SampleSurface(GEOM_REVOLUTION);
    // The sweep angle appears in both units: 1.5 * 180 / pi = 85.943669. The swept curve is a
    // chain, type 12, so its member count and member headers follow, where the projection's single
    // line printed its own record.
    const std::string r = Dumped(ZKPrintRevolution, *static_cast<const GRevolution*>(rev.pRecord), &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(r.find("Revolution in G format\n\npoint on axis = (0.000000, 0.000000, 1.000000) \n"
                     "axis = (0.000000, 0.000000, 1.000000) \nsweep angle = 1.500000\n"
                     "sweep angle in degree = 85.943669\n\nswept curve information -------\ntype = 12\n"
                     "Number of curves = 3\n"),
              0u);
    EXPECT_NE(r.find("\n --------- Curve 2 -------\n"), std::string::npos);
    EXPECT_NE(r.find("\n\nisRevNormal = 0\nisCoplane = 1\ncapped With Plane = 0\n"), std::string::npos);
    Release(rev);

    GTypedSurface sphere = SampleSurface(GEOM_SPHERE);
    // With no boundary there is no library text mixed in, so the whole dump can be spelled out.
    // The sphere's uv range of 2 brings four limit lines; the torus below, with uv range 0, goes
    // straight on to its capped line.
    const std::string s = Dumped(ZKPrintSphere, *static_cast<const GSphere*>(sphere.pRecord), &st);
    EXPECT_EQ(s, "Sphere in G format\n\n"
                 "Sphere center = (1.000000, 1.000000, 1.000000) \n"
                 "Sphere originDir = (1.000000, 0.000000, 0.000000) \n"
                 "Sphere poleDir = (0.000000, 0.000000, 1.000000) \n"
                 "Sphere radius = 3.000000\n"
                 "\nNo boundary\n"
                 "reverseV = 0\n"
                 "uv range = 2 \n"
                 "u minimum = 0.000000\n"
                 "v minimum = 0.000000\n"
                 "u maximum = 2.000000\n"
                 "v maximum = 0.000000\n"
                 "capped with planes = 1\n");
    Release(sphere);

    GTypedSurface torus = SampleSurface(GEOM_TORUS);
    EXPECT_EQ(Dumped(ZKPrintTorus, *static_cast<const GTorus*>(torus.pRecord), &st),
              "Torus in G format\n\n"
              "Torus center = (0.000000, 0.000000, -1.000000) \n"
              "Torus normal = (0.000000, 0.000000, 1.000000) \n"
              "Torus originDir = (0.000000, 1.000000, 0.000000) \n"
              "Torus major radius = 5.000000\n"
              "Torus minor radius = 1.000000\n"
              "\nNo boundary\n"
              "reverseV = 1\n"
              "uv range = 0 \n"
              "capped with planes = 0\n");
    Release(torus);
}

TEST_F(Dumps, BsplineSurfaceAndRuledSurface)
{
    long st = kDirty;
    GTypedSurface ts = SampleSurface(GEOM_BSPSURFACE);
    GBspSurface& s = *static_cast<GBspSurface*>(ts.pRecord);
    // Four different values, so limits printed in the wrong order or under the wrong label cannot
    // pass.
    s.uMin = 0;
    s.vMin = 1;
    s.uMax = 2;
    s.vMax = 3;
    const std::string text = Dumped(ZKPrintGBspSurface, s, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(text.find("*** ZDLbsp_surface FORMAT ***\nsplinecore-surface 1\n"), 0u);
    // Skips the library's section and keeps the record's own part from its header on. The knot
    // counts in it fit the poles and orders: 3 + 2 = 5 in u and 2 + 2 = 4 in v.
    const std::string own = text.substr(text.find("\n*** GBspSurface FORMAT ***\n"));
    EXPECT_EQ(own.find("\n*** GBspSurface FORMAT ***\nm_uNumPoles = 3\nm_vNumPoles = 2\nm_uNumKnots = 5\n"
                       "m_vNumKnots = 4\nm_uOrder = 2\nm_vOrder = 2\nm_posOrient = TRUE\nm_uForm = FORM_OPEN\n"
                       "m_vForm = FORM_OPEN\nuParamEdge = DEGENERATE_NONE\nvParamEdge = DEGENERATE_LOW\n"
                       "m_length = -1.000000\n\nPoles:\n0.000000 0.000000 0.000000\n1.000000 0.000000 0.100000\n"),
              0u)
        << own;
    EXPECT_NE(own.find("\nm_rational = 1\nWeights:\n1.000000\n1.100000\n"), std::string::npos);
    EXPECT_NE(own.find("\nKnots in u:\n0.000000\n0.000000\n0.500000\n1.000000\n1.000000\n\nKnots in v:\n"),
              std::string::npos);
    EXPECT_NE(own.find("uv range = 3\nu minimum = 0.000000\nv minimum = 1.000000\nu maximum = 2.000000\n"
                       "v maximum = 3.000000\n\n************* 2dd Boudary information  ************:\n"
                       "Number of boundary = 1\n"),
              std::string::npos);
    EXPECT_NE(own.find("\n**************************************************\n"
                       "\n************* 3d Boudary information  ************:\nNumber of boundary = 1\n"),
              std::string::npos);
    // The closing row is 52 characters long, a newline, 50 stars and a newline, so finding its
    // last occurrence at size - 52 means that the dump ends with it.
    EXPECT_EQ(own.rfind("\n**************************************************\n"), own.size() - 52);

    // As a typed geometry: the same dump, the source surface left where it was.
    GTypedSurface* source = s.pSurface;
    GTypedGeometry tg{ts.pRecord, ts.type};
    EXPECT_EQ(Dumped(ZKPrintTypedGeometry, tg, &st), text);
    EXPECT_EQ(s.pSurface, source);
    GTypedSurface* asSurface = &ts;
    EXPECT_EQ(Dumped(ZKPrintTypedSurface, *asSurface, &st), text + "\nm_type = 24\n");
    Release(ts);

    GTypedSurface ruled = SampleSurface(GEOM_RULED);
    GRuled& g = *static_cast<GRuled*>(ruled.pRecord);
    const std::string withSurface = Dumped(ZKPrintRuled, g, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(withSurface.find("GRuled in G format\n\nBase curve information -------\n\ntype = 15\n"), 0u);
    EXPECT_NE(withSurface.find("\nTop curve information -------\n\ntype = 4\n"), std::string::npos);
    EXPECT_NE(withSurface.find("\nNo 2d boundaries\n\nNo 3d boundaries\nisRevNormal = 0\nproperties = 2\n"
                               "capped With Plane = 0\n"),
              std::string::npos);
    // The surface pointer is taken out to reach the NULL case and must be put back before Release,
    // which would otherwise have no way to find that surface. Without it, isRevNormal follows the
    // NULL line directly, with no boundary lines in between.
    GBspSurface* kept = g.pSurface;
    g.pSurface = nullptr;
    const std::string without = Dumped(ZKPrintRuled, g, &st);
    EXPECT_NE(without.find("\nm_pSurface = NULL\nisRevNormal = 0\n"), std::string::npos);
    g.pSurface = kept;
    Release(ruled);
}

TEST_F(Dumps, PolyMeshPrintsOnlyTheArraysItHas)
{
    GPolyMesh m{};
    long st = kDirty;
    ZKPolyMeshAllocMem(2, 0, 0, 0, 1, &m, &st);
    // Points are counted from 1: two are allocated, they go into slots 1 and 2, and the dump
    // starts with slot 1. The facet array starts at 0 and takes four entries for the one facet.
    m.pPoints[1] = P(1, 2, 3);
    m.pPoints[2] = P(4, 5, 6);
    const std::int32_t f[4] = {1, -2, 0, 0};
    std::copy(f, f + 4, m.pFacets);
    EXPECT_EQ(Dumped(ZKPrintPolyMesh, m, &st), "num of points = 2\n"
                                               "Points :\n"
                                               "\t1.000000 2.000000 3.000000\n"
                                               "\t4.000000 5.000000 6.000000\n"
                                               "Normals = NULL\n"
                                               "pU = NULL\n"
                                               "num of facets = 1\n"
                                               "Facets index info :\n"
                                               "\t1 -2 0 0\n");
    EXPECT_EQ(st, ZK_OK);

    // Poly meshes are no typed surface for the dump: nothing written, 8.
    GTypedSurface ts{&m, GEOM_POLYMESH};
    EXPECT_EQ(Dumped(ZKPrintTypedSurface, ts, &st), "");
    EXPECT_EQ(st, ZK_NOT_AVAILABLE);
    // The geometry dump serves the mesh record that the surface dump has just refused, so the two
    // cannot be swapped for a mesh.
    GTypedGeometry tg{&m, GEOM_POLYMESH};
    EXPECT_EQ(Dumped(ZKPrintTypedGeometry, tg, &st).find("num of points = 2\n"), 0u);
    EXPECT_EQ(st, ZK_OK);
    ZKPolyMeshFreeMem(&m, &st);
}

TEST_F(Dumps, TypedDumpsAndTheCodesTheyDoNotServe)
{
    long st = kDirty;
    GCone cone{};
    // A cone is no curve, yet the curve dump writes its type line and reports ZK_OK. The other two
    // refuse a code they do not serve, the geometry dump with ZK_INVALID_ARG and the surface dump
    // with ZK_NOT_AVAILABLE, so callers cannot test for one status across the three.
    GTypedCurve tc{&cone, GEOM_CONE};
    EXPECT_EQ(Dumped(ZKPrintTypedCurve, tc, &st), "type = 23\n");
    EXPECT_EQ(st, ZK_OK);
    GTypedGeometry tg{&cone, 45};
    EXPECT_EQ(Dumped(ZKPrintTypedGeometry, tg, &st), "");
    EXPECT_EQ(st, ZK_INVALID_ARG);
    GTypedSurface ts{&cone, GEOM_LINE};
    Dumped(ZKPrintTypedSurface, ts, &st);
    EXPECT_EQ(st, ZK_NOT_AVAILABLE);
    GPoint point{P(1, 2, 3)};
    GTypedGeometry pg{&point, GEOM_POINT};
    EXPECT_EQ(Dumped(ZKPrintTypedGeometry, pg, &st), "GPoint data: 1.000000 2.000000 3.000000\n");

    GTypedCurve cs = SampleString();
    const std::string text = Dumped(ZKPrintTypedCurve, cs, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(text.find("type = 12\nNumber of curves = 3\n\n --------- Curve 0 -------\ntype = 4\n"), 0u);
    EXPECT_NE(text.find("\n --------- Curve 1 -------\ntype = 16\n*** GArc Format ***\n"), std::string::npos);
    EXPECT_NE(text.find("\n -----------------------------------------\nform = 1\nscope = 4\n"), std::string::npos);
    Release(cs);
}

TEST_F(Dumps, FailedWritesAndMissingArraysAreReported)
{
    const char* name = "debug_dumps_test_read_only.txt";
    // The file has to exist before it can be opened with rb, so it is created empty first. Writing
    // to a stream opened only for reading fails, and the dump has to pass that on as
    // ZK_TEXT_ERROR.
    std::FILE* make = std::fopen(name, "wb");
    ASSERT_NE(make, nullptr);
    std::fclose(make);
    std::FILE* readOnly = std::fopen(name, "rb");
    ASSERT_NE(readOnly, nullptr);
    GTypedSurface ts = SampleSurface(GEOM_CONE);
    long st = kDirty;
    ZKPrintCone(readOnly, static_cast<const GCone*>(ts.pRecord), &st);
    EXPECT_EQ(st, ZK_TEXT_ERROR);
    std::fclose(readOnly);
    std::remove(name);
    Release(ts);

    TextFile t;
    // The count says 2 but there is no array; the dump has to refuse the record instead of reading
    // a first point.
    GLineString ls{nullptr, 2, 0, 0};
    ZKPrintLineString(t.f, &ls, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
    ZKPrintArc(t.f, nullptr, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG);
}

}  // namespace
