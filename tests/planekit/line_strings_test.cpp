// Planar line strings: memory family rules, form and scope of closed and open strings, walks by
// arc length, minimum distance and in-place edits.
#include "planar_test_support.h"

#include <vector>

using namespace planekit_test;

namespace {

// Owns a line string built from points; freed at the end of the test.
struct OwnedString {
    // Starts zeroed, so a constructor call that fails leaves an empty record and not stray
    // pointers for the destructor to pass on.
    GLineString2d ls{};
    explicit OwnedString(std::vector<tagGPosition2d> pts)
    {
        // Preset to kDirty so that ZK_OK afterwards has to come from the call itself.
        long status = kDirty;
        // The vector is a by-value parameter that dies with the constructor, so ls must own its
        // own point array for the tests to read pPoints later.
        ZKLineStringByNumPtsPts2d(&ls, pts.size(), pts.data(), &status);
        // A non-fatal check, because GoogleTest's ASSERT macros contain a return statement and
        // can't be used in a constructor.
        EXPECT_EQ(status, ZK_OK);
    }
    ~OwnedString()
    {
        // The status is only there to satisfy the signature; a test has made its checks by the
        // time this runs.
        long status = 0;
        ZKLineStringFreePoints2d(&ls, &status);
    }
};

// Vertices of a regular polygon on the unit circle, counterclockwise from (1, 0): four sides give
// (1, 0), (0, 1), (-1, 0), (0, -1). With closeIt the result has sides + 1 points, and sides must
// then be at least 1 because front() needs an element.
std::vector<tagGPosition2d> Polygon(int sides, bool closeIt)
{
    std::vector<tagGPosition2d> pts;
    for (int i = 0; i < sides; ++i)
        pts.push_back(P(std::cos(kTwoPi * i / sides), std::sin(kTwoPi * i / sides)));
    // The first point is copied, not computed again at the full turn, so both ends are equal to
    // the last bit and rounding in cos and sin can't open the string.
    if (closeIt)
        pts.push_back(pts.front());
    return pts;
}

}  // namespace

// One row: the points, with the form and scope that building a string from them must give. The
// text in why labels the row in the output.
struct FormCase {
    std::vector<tagGPosition2d> pts;
    unsigned char form;
    unsigned char scope;
    const char* why;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// FormCase; otherwise a failure would print the row in some generic form.
void PrintTo(const FormCase& c, std::ostream* os)
{
    *os << c.why;
}

class LineStringForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(LineStringForm, FollowsThePoints)
{
    const FormCase& c = GetParam();
    OwnedString s(c.pts);
    EXPECT_EQ(s.ls.form, c.form);
    EXPECT_EQ(s.ls.scope, c.scope);
    long valid = 0, status = kDirty;
    // Feeds the record back unchanged: the form and scope stored at construction must pass the
    // validity check made from the same points.
    ZKLineStringValid2d(&s.ls, &valid, &status);
    EXPECT_EQ(status, ZK_OK);
    // Each row of the table has at least three points, so 1 is expected throughout; the 0 is for a
    // single-point row, should one be added.
    EXPECT_EQ(valid, c.pts.size() >= 2 ? 1 : 0) << "its own classification is valid";
}

// In the tangent row the string arrives at (-1, 0) from (-2, 0) and leaves towards (0, 0), both
// along +x, so the seam is smooth. The square arrives along -y and leaves along +x. Three
// coinciding points count as open although first and last are equal: the degenerate scope goes
// with the open form.
INSTANTIATE_TEST_SUITE_P(
    Table, LineStringForm,
    ::testing::Values(
        FormCase{{P(0, 0), P(1, 0), P(1, 1), P(0, 1), P(0, 0)},
                 FORM_CLOSED,
                 PLANAR,
                 "closed square: perpendicular ends, no tangent"},
        FormCase{{P(0, 0), P(1, 0), P(0, 1), P(0, 0)}, FORM_CLOSED, PLANAR, "closed triangle of 4 points never tested"},
        FormCase{{P(-1, 0), P(0, 0), P(2, 1), P(0, 1), P(-2, 0), P(-1, 0)},
                 FORM_CLOSED_WITH_TANGENT,
                 PLANAR,
                 "closed with the seam in a straight run"},
        FormCase{{P(0, 0), P(1, 0), P(2, 3)}, FORM_OPEN, PLANAR, "open polyline"},
        FormCase{{P(0, 0), P(1, 1), P(2, 2)}, FORM_OPEN, COLLINEAR, "collinear points"},
        FormCase{{P(3, 3), P(3, 3), P(3, 3)}, FORM_OPEN, DEGENERATE, "all points coincide"}),
    Why<FormCase>);

TEST(LineStrings, MemoryFamily)
{
    GLineString2d* ls = nullptr;
    long status = kDirty;
    // This call creates the record as well as its point array, so it pairs with
    // ZKLineStringFree2d. Records on the stack, as in OwnedString, pair with
    // ZKLineStringFreePoints2d instead.
    ZKLineStringAlloc2d(&ls, 3, &status);
    ASSERT_EQ(status, ZK_OK);
    // Fatal, because the next lines dereference the pointer.
    ASSERT_NE(ls, nullptr);
    EXPECT_EQ(ls->numPoints, 3u);
    EXPECT_NE(ls->pPoints, nullptr);
    ZKLineStringFree2d(ls, &status);
    EXPECT_EQ(status, ZK_OK);
    // Freeing null is reported as a bad argument, unlike free() or delete, which accept it
    // silently.
    ZKLineStringFree2d(nullptr, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);

    GLineString2d empty{};
    const tagGPosition2d pts[2] = {P(0, 0), P(1, 0)};
    // The two refusals are tried one at a time, a zero count with good points and then a good
    // count with null points, so each check is seen to work by itself.
    ZKLineStringByNumPtsPts2d(&empty, 0, pts, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
    ZKLineStringByNumPtsPts2d(&empty, 2, nullptr, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
    GLineString2d a{}, b{};
    // Both records are empty, so there are no points to copy and the call is refused.
    ZKLineStringCopy2d(&a, &b, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
}

TEST(LineStrings, ParameterToleranceScalesWithLength)
{
    // Lengths on either side of 1. At 0.5 the distance tolerance is expected unchanged, not
    // doubled; at 100 it is divided by 100. A short string therefore never gets a looser parameter
    // tolerance than the distance tolerance in these two cases.
    OwnedString shortOne({P(0, 0), P(0.5, 0)});
    OwnedString longOne({P(0, 0), P(100, 0)});
    double h = 0;
    long status = kDirty;
    ZKLineStringGetParameterTolerance2d(&shortOne.ls, &h, &status);
    EXPECT_DOUBLE_EQ(h, GetDistanceTolerance());
    ZKLineStringGetParameterTolerance2d(&longOne.ls, &h, &status);
    EXPECT_DOUBLE_EQ(h, GetDistanceTolerance() / 100.0);
}

// One parameter, measured as length along the string, with the position it must give. For refused
// parameters p is only a filler and is not compared.
struct StringWalkCase {
    double t;
    tagGPosition2d p;
    long status;
    const char* why;
};
void PrintTo(const StringWalkCase& c, std::ostream* os)
{
    *os << c.why;
}

class LineStringWalk : public ::testing::TestWithParam<StringWalkCase> {};

// Goes from parameter to position and back. For t = 5 the first segment uses up 3 and the
// remaining 2 run up the second, giving (3, 2), and the inverse must return 5.
TEST_P(LineStringWalk, PositionAndBack)
{
    // An L of length 7: 3 along x, then 4 up.
    OwnedString s({P(0, 0), P(3, 0), P(3, 4)});
    const StringWalkCase& c = GetParam();
    // A start value far from every expected position, so an output that was not written fails the
    // comparison.
    tagGPosition2d p = P(-99, -99);
    long status = kDirty;
    ZKLineStringGetPositionFromParameter2d(&s.ls, c.t, &p, &status);
    EXPECT_EQ(status, c.status);
    // A refused parameter has no position to compare or to send back.
    if (c.status != ZK_OK)
        return;
    EXPECT_TRUE(Near(p, c.p));
    double back = -1;
    // Uses the computed position, not the table's, so the round trip tests the two services
    // against each other.
    ZKLineStringGetParameterFromPosition2d(&s.ls, &p, &back, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_NEAR(back, c.t, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Table, LineStringWalk,
                         ::testing::Values(StringWalkCase{0.0, P(0, 0), ZK_OK, "start"},
                                           StringWalkCase{1.5, P(1.5, 0), ZK_OK, "inside the first segment"},
                                           StringWalkCase{3.0, P(3, 0), ZK_OK, "at the vertex"},
                                           StringWalkCase{5.0, P(3, 2), ZK_OK, "inside the second"},
                                           StringWalkCase{7.0, P(3, 4), ZK_OK, "end"},
                                           StringWalkCase{7.1, P(0, 0), ZK_INVALID_ARG, "beyond the end"},
                                           StringWalkCase{-0.1, P(0, 0), ZK_INVALID_ARG, "before the start"}),
                         Why<StringWalkCase>);

TEST(LineStrings, RatiosAndFootNearAVertex)
{
    OwnedString s({P(0, 0), P(3, 0), P(3, 4)});
    tagGPosition2d p{};
    long status = kDirty;
    // A ratio outside 0 to 1 is refused here, whereas ZKLineGetPositionFromRatio2d on a single
    // line clamps it and reports ZK_OK.
    ZKLineStringGetPositionFromRatio2d(&s.ls, -0.1, &p, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
    // Half of the length 7 is 3.5: 3 along x and then 0.5 up.
    ZKLineStringGetPositionFromRatio2d(&s.ls, 0.5, &p, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_TRUE(Near(p, P(3, 0.5)));
    // The foot on the first segment is at 2.9999995, only 5e-7 short of the vertex.
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so the check passes only if the
    // parameter is snapped to 3.
    const tagGPosition2d nearVertex = P(3 - 5e-7, -1);
    double t = 0;
    ZKLineStringGetParameterFromPosition2d(&s.ls, &nearVertex, &t, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_DOUBLE_EQ(t, 3.0) << "a foot within tolerance of a vertex is that vertex";
    double ratio = 0;
    const tagGPosition2d end = P(3, 4);
    ZKLineStringGetRatioFromPosition2d(&s.ls, &end, &ratio, &status);
    // Compared exactly: at the end point the ratio must be 1 with no rounding left over.
    EXPECT_EQ(ratio, 1.0);
}

TEST(LineStrings, MinDistanceFirstOfEqualWins)
{
    // Segments 0 and 2 are both at distance 1 from the point.
    OwnedString s({P(0, 0), P(2, 0), P(2, 2), P(0, 2)});
    // The segment between them, on x = 2, is at distance 1 as well, so this is a three-way tie
    // that the lowest index must win.
    const tagGPosition2d p = P(1, 1);
    // 99 is no index of this string, so a 0 afterwards shows that the call wrote it.
    unsigned long segment = 99;
    double d = 0;
    long status = kDirty;
    ZKLineStringMinDist2Pt2d(&s.ls, &p, &segment, &d, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(segment, 0u);
    EXPECT_NEAR(d, 1.0, kEps);

    // One point makes no segment. The distance then comes back as 1e30 and the segment index is
    // left as it was, so a caller has to look at the distance before using the index.
    OwnedString single({P(5, 5)});
    segment = 99;
    ZKLineStringMinDist2Pt2d(&single.ls, &p, &segment, &d, &status);
    EXPECT_EQ(d, 1e30);
    EXPECT_EQ(segment, 99u);
}

TEST(LineStrings, ReverseInPlaceOnBothSidesOfTheScratchBound)
{
    // One count on each side of the bound. The odd count also has a middle point that must stay
    // where it is.
    for (unsigned n : {100u, 101u}) {
        std::vector<tagGPosition2d> pts;
        // The y values cycle through 0, 2, 4, 1, 3 while x counts up, so every point is distinct
        // and a misplaced one shows.
        for (unsigned i = 0; i < n; ++i)
            pts.push_back(P(i, (i * 7) % 5));
        OwnedString s(pts);
        long status = kDirty;
        // Source and result are the same record, so points must not be overwritten before they
        // have been read. The local vector keeps the original order for the comparison.
        ZKLineStringReverse2d(&s.ls, &s.ls, &status);
        EXPECT_EQ(status, ZK_OK) << n;
        for (unsigned i = 0; i < n; ++i)
            EXPECT_TRUE(Near(s.ls.pPoints[i], pts[n - 1 - i])) << n << " point " << i;
    }
}

TEST(LineStrings, TransformAllocatesAndReclassifies)
{
    OwnedString s(Polygon(4, true));
    // Starts empty; the transform gives it a point array, which this test must free itself because
    // no OwnedString holds it.
    GLineString2d moved{};
    const tagGTransf2d t = ScaleTransf2d(3.0);
    long status = kDirty;
    ZKLineStringTransform2d(&s.ls, &t, &moved, &status);
    ASSERT_EQ(status, ZK_OK);
    EXPECT_EQ(moved.numPoints, 5u);
    // Vertex 1 of the unit square polygon is (0, 1), which scaling by 3 takes to (0, 3).
    EXPECT_TRUE(Near(moved.pPoints[1], P(0, 3)));
    EXPECT_EQ(moved.form, FORM_CLOSED);
    ZKLineStringFreePoints2d(&moved, &status);
}

TEST(LineStrings, AccessorsRefuseOutOfRange)
{
    OwnedString s({P(0, 0), P(1, 0)});
    tagGPosition2d p{};
    long status = kDirty;
    // Two points have indices 0 and 1, so 2 is the first one out of range.
    ZKLineStringGetPoint2d(&s.ls, 2, &p, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
    GLine2d line{};
    // Segment indices stop one earlier than point indices: two points make only segment 0. The
    // record is passed by value here, not by address.
    ZKLineStringGetLine2d(s.ls, 1, &line, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
    ZKLineStringGetLine2d(s.ls, 0, &line, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_NEAR(line.end, 1.0, kEps);
    GLineString2d empty{};
    tagGPosition2d a{}, b{};
    // An empty string gives ZK_LIBRARY_ERROR, not the ZK_INVALID_ARG of an index out of range.
    ZKLineStringGetEndPoints2d(&empty, &a, &b, &status);
    EXPECT_EQ(status, ZK_LIBRARY_ERROR);
    // Preset to the opposite of the expected answer, so the 0 must have been written.
    long closed = 1;
    ZKLineStringIsClosed2d(&s.ls, &closed, &status);
    EXPECT_EQ(closed, 0);
}
