// Locates by aperture, disc, fence and region; chains of unordered curves; enclosed areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "planar_test_support.h"
#include "planekit.h"
#include "sample_records.h"
#include "splinecore.h"

using namespace planekit_test;

namespace {

// Exercises the typed-curve locates, the linking of unordered curves into chains, and the centroid
// and area routine. The fixture reads the library's heap count before the test body and compares
// it afterwards, so a block that is not given back fails the test that took it. Square and Links
// build the records the library takes and own the storage those records point into, so they must
// outlive the calls. The linking tests run Links first and only then let it check the arrays that
// were filled.
class TypedLocates : public ::testing::Test {
protected:
    void SetUp() override { heap_ = BSHeapOutstanding(); }
    void TearDown() override { EXPECT_EQ(BSHeapOutstanding(), heap_) << "blocks left behind"; }
    long heap_ = 0;
};

// The line comes back by value, while a typed curve stores only its address. Callers therefore
// keep the result in a named variable or a vector before wrapping it.
GLine2d Segment(tagGPosition2d a, tagGPosition2d b)
{
    GLine2d l{};
    long st = 0;
    ZKLineByPtPt2d(&l, &a, &b, &st);
    return l;
}

// A closed square line string (0,0)-(s,0)-(s,s)-(0,s)-(0,0), clockwise when asked.
struct Square {
    // tc points at ls and ls points into the buffer of pts, so a Square is used where it was
    // built. A copy would still refer to the members of the original.
    explicit Square(double s, bool clockwise = false)
    {
        // The first point is repeated as the last, which makes five points for four corners.
        // Reversing the list therefore still starts and ends at (0,0) and changes only the sense
        // of rotation.
        pts = {P(0, 0), P(s, 0), P(s, s), P(0, s), P(0, 0)};
        if (clockwise)
            std::reverse(pts.begin(), pts.end());
        ls = GLineString2d{pts.data(), 5, FORM_CLOSED, PLANAR};
        tc = GTypedCurve2d{&ls, GEOM_LINESTRING2D};
    }
    std::vector<tagGPosition2d> pts;
    GLineString2d ls;
    GTypedCurve2d tc;
};

TEST_F(TypedLocates, BoreLocateAnswersOnWithinAndOutside)
{
    GLine2d line = Segment(P(0, 0), P(4, 0));
    GTypedCurve2d tc{&line, GEOM_LINE2D};
    // The expected answers are 2 on the curve, 1 within the radius and 0 outside. The radius
    // itself counts as within: (2,0.5) is 0.5 from the line, so radius 0.5 gives 1 and 0.49 gives
    // 0. The distance is taken to the bounded segment: (5,0) lies on the carrier line but 1 past
    // the end (4,0), so radius 1.5 gives 1 and not 2.
    struct Case {
        tagGPosition2d p;
        double radius;
        long want;
        const char* why;
    } cases[] = {
        {P(2, 0), 0.0, 2, "on the curve with radius 0"},
        {P(2, 0.5), 0.5, 1, "exactly at the radius"},
        {P(2, 0.5), 0.49, 0, "just outside the radius"},
        {P(5, 0), 1.5, 1, "beyond the end, within the radius of the end"},
    };
    for (const Case& c : cases) {
        // Both outputs are set afresh for each case, so an answer left by an earlier case cannot
        // pass for this one. -1 is none of the three expected results.
        long result = -1, st = kDirty;
        ZKTypedCurveBoreLocate2d(&c.p, c.radius, &tc, &result, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        EXPECT_EQ(result, c.want) << c.why;
    }
}

TEST_F(TypedLocates, BorelineLocateServesClosedCurvesOnly)
{
    Square sq(4.0);
    // The sides lie at 0 and 4. The disc about (2,2) keeps 1.5 clear of them, while the one about
    // (4,2) reaches from x = 3.5 to 4.5 and so crosses the side x = 4.
    struct Case {
        tagGPosition2d p;
        double radius;
        long want;
        const char* why;
    } cases[] = {
        {P(2, 2), 0.5, BS_RELATION_INSIDE, "disc inside the square"},
        {P(9, 9), 0.5, BS_RELATION_OUTSIDE, "disc far outside"},
        {P(4, 2), 0.5, BS_RELATION_OVERLAP, "disc across a side"},
    };
    for (const Case& c : cases) {
        long result = -1, st = kDirty;
        ZKGTypedCurveBorelineLocate2d(&c.p, c.radius, &sq.tc, &result, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        EXPECT_EQ(result, c.want) << c.why;
    }
    // A disc can only be inside or outside a curve that encloses something, so a line and an open
    // line string must be refused by status. The result is not looked at after a refusal.
    GLine2d line = Segment(P(0, 0), P(4, 0));
    GTypedCurve2d lineTc{&line, GEOM_LINE2D};
    tagGPosition2d pts[3] = {P(0, 0), P(1, 0), P(1, 1)};
    GLineString2d open{pts, 3, FORM_OPEN, PLANAR};
    GTypedCurve2d openTc{&open, GEOM_LINESTRING2D};
    const tagGPosition2d p = P(0.5, 0.2);
    long result = -1, st = kDirty;
    ZKGTypedCurveBorelineLocate2d(&p, 0.1, &lineTc, &result, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "a line";
    ZKGTypedCurveBorelineLocate2d(&p, 0.1, &openTc, &result, &st);
    EXPECT_EQ(st, ZK_INVALID_ARG) << "an open line string";
}

TEST_F(TypedLocates, FenceAndRegionLocates)
{
    Square sq(4.0);
    // The second line starts inside at (1,1) and leaves through the side x = 4 on its way to
    // (6,1). The third keeps to x and y of 5 and more, clear of the square.
    GLine2d inside = Segment(P(1, 1), P(3, 2)), across = Segment(P(1, 1), P(6, 1)), out = Segment(P(5, 5), P(6, 7));
    struct Case {
        GLine2d* line;
        long want;
        const char* why;
    } cases[] = {{&inside, BS_RELATION_INSIDE, "inside"},
                 {&across, BS_RELATION_OVERLAP, "across a side"},
                 {&out, BS_RELATION_OUTSIDE, "outside"}};
    for (const Case& c : cases) {
        GTypedCurve2d tc{c.line, GEOM_LINE2D};
        long result = -1, st = kDirty;
        ZKGTypedCurveInFence2d(&tc, &sq.ls, &result, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        EXPECT_EQ(result, c.want) << "fence: " << c.why;
        // The same question put the other way round: the region comes first, as a typed curve, and
        // the line second. Both entry points must give the same relation.
        ZKTypedCurveFenceLocate2d(&sq.tc, &tc, &result, &st);
        EXPECT_EQ(st, ZK_OK) << c.why;
        EXPECT_EQ(result, c.want) << "region: " << c.why;
    }
    // A fence of more than 100 points takes a heap block and gives it back.
    std::vector<tagGPosition2d> ring;
    // The 150 points lie on a circle of radius 3 about (2,2), and the last does not repeat the
    // first. The tested line stays within 1.42 of that centre, its end (1,1) being the farthest
    // point, so it is well inside the ring although the string is marked open.
    for (int i = 0; i < 150; ++i)
        ring.push_back(P(2 + 3 * std::cos(kTwoPi * i / 150), 2 + 3 * std::sin(kTwoPi * i / 150)));
    GLineString2d big{ring.data(), 150, FORM_OPEN, PLANAR};
    GTypedCurve2d tc{&inside, GEOM_LINE2D};
    long result = -1, st = kDirty;
    ZKGTypedCurveInFence2d(&tc, &big, &result, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(result, BS_RELATION_INSIDE);
}

// ---- linking ----------------------------------------------------------------------------

struct Links {
    // Holds the input curves and the four output arrays of one linking call. The typed curves
    // point at elements of the lines member, so that vector must not grow or be replaced after
    // construction.
    explicit Links(std::vector<GLine2d> lines) : lines(std::move(lines))
    {
        // The parameter hides the member of the same name and has already been moved from, so
        // this-> is needed to reach the lines that were kept.
        for (auto& l : this->lines)
            curves.push_back(GTypedCurve2d{&l, GEOM_LINE2D});
        // Chains can be as many as curves, when no two of them meet, so sizes and closed need n
        // entries just as the two arrays with one entry per curve do. The filler -7 can be neither
        // a size, an index nor a flag.
        const std::size_t n = curves.size();
        // One spare entry past each array shows any write beyond count.
        sizes.assign(n + 1, -7);
        indexes.assign(n + 1, -7);
        reversed.assign(n + 1, -7);
        closed.assign(n + 1, -7);
    }
    long Run()
    {
        long st = kDirty;
        ZKGTypedCurvesLink2d(static_cast<long>(curves.size()), curves.data(), &numChains, sizes.data(), indexes.data(),
                             reversed.data(), closed.data(), &st);
        return st;
    }
    tagGPosition2d End(long i, bool last) const
    {
        // The line is stored as a root point, a direction and two parameters, so an end is root +
        // t * direction. With root (1,0), direction (0,1) and end 2, the last point is (1,2).
        const GLine2d& l = lines[static_cast<std::size_t>(i)];
        const double t = last ? l.end : l.start;
        return P(l.rootPoint.x + t * l.direction.x, l.rootPoint.y + t * l.direction.y);
    }
    // Every curve once, neighbours meeting end to start as the reversal flags say, nothing past
    // count written.
    ::testing::AssertionResult Consistent() const
    {
        const std::size_t n = curves.size();
        // Checked before anything else, since the walk below relies on the arrays having been
        // filled as agreed.
        if (sizes[n] != -7 || indexes[n] != -7 || reversed[n] != -7 || closed[n] != -7)
            return ::testing::AssertionFailure() << "written past count";
        std::vector<int> seen(n, 0);
        // indexes and reversed are flat, one chain after another, so this position runs on while k
        // restarts with each chain. With sizes 2, 3, 1 the second chain occupies entries 2 to 4.
        std::size_t at = 0;
        for (long j = 0; j < numChains; ++j) {
            for (long k = 0; k < sizes[static_cast<std::size_t>(j)]; ++k, ++at) {
                // The index is used as it stands, so this check is for arrays filled by a Run that
                // returned ZK_OK.
                seen[static_cast<std::size_t>(indexes[at])] += 1;
                if (k == 0)
                    continue;
                // A curve taken forwards is left at its last point, a reversed one at its first.
                // The next curve is the mirror case: it is entered at its last point when
                // reversed. The gap between last and first curve of a closed chain is not measured
                // here; the tests read the closed flag for that.
                const tagGPosition2d prevEnd = End(indexes[at - 1], reversed[at - 1] == 0);
                const tagGPosition2d start = End(indexes[at], reversed[at] != 0);
                if (Dist(prevEnd, start) > 1e-9)
                    return ::testing::AssertionFailure() << "chain " << j << " breaks at " << k;
            }
        }
        // Both conditions are needed. For three curves and indexes 0, 0, 2 the position does reach
        // 3, but the counts are 2, 0, 1, so only one curve was seen exactly once.
        if (at != n || std::count(seen.begin(), seen.end(), 1) != static_cast<long>(n))
            return ::testing::AssertionFailure() << "not every curve exactly once";
        return ::testing::AssertionSuccess();
    }
    std::vector<GLine2d> lines;
    std::vector<GTypedCurve2d> curves;
    // If the call never wrote this, the walk in Consistent would visit no chain and report that
    // curves are missing.
    long numChains = -1;
    std::vector<long> sizes, indexes, reversed, closed;
};

TEST_F(TypedLocates, ATriangleLinksWhateverTheOrderAndDirectionOfItsSides)
{
    const tagGPosition2d a = P(0, 0), b = P(4, 0), c = P(1, 3);
    // Each row is one side in both directions, and a bit of flip picks the column. Flip 5 is
    // binary 101, so the first and third curves handed over run backwards. Six orders times eight
    // flips make 48 inputs.
    const GLine2d sides[3][2] = {
        {Segment(a, b), Segment(b, a)}, {Segment(b, c), Segment(c, b)}, {Segment(c, a), Segment(a, c)}};
    // next_permutation stops after the last order in sorted sequence, so the array must start
    // sorted for all six to be visited.
    int perm[3] = {0, 1, 2};
    do {
        for (int flip = 0; flip < 8; ++flip) {
            Links links({sides[perm[0]][flip & 1], sides[perm[1]][(flip >> 1) & 1], sides[perm[2]][(flip >> 2) & 1]});
            ASSERT_EQ(links.Run(), ZK_OK);
            EXPECT_EQ(links.numChains, 1);
            EXPECT_EQ(links.sizes[0], 3);
            EXPECT_EQ(links.closed[0], 1);
            EXPECT_TRUE(links.Consistent()) << "order " << perm[0] << perm[1] << perm[2] << " flips " << flip;
        }
    } while (std::next_permutation(perm, perm + 3));
}

TEST_F(TypedLocates, ChainsOfUnequalSizeStayInsideTheCallersArrays)
{
    // An open chain of two segments meeting at one end, a triangle far away, a lone segment.
    Links links({Segment(P(0, 0), P(1, 0)), Segment(P(10, 10), P(14, 10)), Segment(P(1, 0), P(1, 1)),
                 Segment(P(14, 10), P(11, 13)), Segment(P(-5, -5), P(-6, -5)), Segment(P(11, 13), P(10, 10))});
    ASSERT_EQ(links.Run(), ZK_OK);
    EXPECT_EQ(links.numChains, 3);
    EXPECT_TRUE(links.Consistent());
    // The order in which chains are reported is not part of the check, so pairs of size and closed
    // flag are sorted before comparing. The three sizes add up to the six curves.
    std::vector<std::pair<long, long>> sizeClosed;
    for (long j = 0; j < links.numChains; ++j)
        sizeClosed.emplace_back(links.sizes[static_cast<std::size_t>(j)], links.closed[static_cast<std::size_t>(j)]);
    std::sort(sizeClosed.begin(), sizeClosed.end());
    EXPECT_EQ(sizeClosed, (std::vector<std::pair<long, long>>{{1, 0}, {2, 0}, {3, 1}}));
}

TEST_F(TypedLocates, MoreThanFiftyCurvesUseHeapScratchAndGiveItBack)
{
    std::vector<GLine2d> polygon;
    const int n = 60;
    for (int i = 0; i < n; ++i) {
        // The end of the last side is computed at a full turn and not at 0, so it may miss the
        // first point by rounding. The closed flag expected below needs the ends matched within a
        // tolerance.
        const double t0 = kTwoPi * i / n, t1 = kTwoPi * (i + 1) / n;
        polygon.push_back(Segment(P(std::cos(t0), std::sin(t0)), P(std::cos(t1), std::sin(t1))));
    }
    // Listed backwards, each side is followed by the one that comes before it on the polygon, so
    // the given order cannot be used as the chain.
    std::reverse(polygon.begin(), polygon.end());
    Links links(polygon);
    ASSERT_EQ(links.Run(), ZK_OK);
    EXPECT_EQ(links.numChains, 1);
    EXPECT_EQ(links.sizes[0], n);
    EXPECT_EQ(links.closed[0], 1);
    EXPECT_TRUE(links.Consistent());
}

// ---- centroid and area ------------------------------------------------------------------

TEST_F(TypedLocates, CentroidAndAreaOfClosedChainsInBothOrientations)
{
    // Read before the first call, so the comparison further down shows whether the chord height
    // passed as an argument stayed behind in the shared tolerance table.
    const double chord = BSTolerances[10];
    for (bool clockwise : {false, true}) {
        Square sq(1.0, clockwise);
        tagGPosition2d c{};
        double area = 0.0;
        long st = kDirty;
        // The area is expected as +1 for both orientations, so the sense of rotation must not show
        // in its sign, nor move the centroid.
        ZKTypedCurvesCenterArea2d(1, &sq.tc, 1e-4, &c, &area, &st);
        EXPECT_EQ(st, ZK_OK);
        EXPECT_TRUE(Near(c, P(0.5, 0.5), 1e-12)) << (clockwise ? "clockwise" : "counter-clockwise");
        EXPECT_NEAR(area, 1.0, 1e-12);
    }
    // A half disc of radius 2: the arc stroked within the chord height, the diameter a line.
    GArc2d arc{P(0, 0), V(2, 0), 1.0, 1, 0.0, kPi};
    // The arc runs from (2,0) over the top to (-2,0), and the line leads back from there to (2,0),
    // which closes the chain.
    GLine2d diameter = Segment(P(-2, 0), P(2, 0));
    const GTypedCurve2d chain[2] = {{&arc, GEOM_ARC2D}, {&diameter, GEOM_LINE2D}};
    tagGPosition2d c{};
    double area = 0.0;
    long st = kDirty;
    ZKTypedCurvesCenterArea2d(2, chain, 1e-6, &c, &area, &st);
    EXPECT_EQ(st, ZK_OK);
    // Half of pi * 2 * 2 is 2 pi, about 6.283. The stroked arc is a polygon just inside the true
    // one, hence a wider tolerance than for the square.
    EXPECT_NEAR(area, 2.0 * kPi, 1e-4);
    EXPECT_NEAR(c.x, 0.0, 1e-6);
    // The centroid of a half disc lies 4r / (3 pi) from the diameter, here about 0.849.
    EXPECT_NEAR(c.y, 4.0 * 2.0 / (3.0 * kPi), 1e-4);
    EXPECT_EQ(BSTolerances[10], chord) << "the chord height is restored";

    // The width vector (0,2) goes up from (1,1), and the ratio 0.5 makes the other side 1 long, to
    // the left. The rectangle spans x 0 to 1 and y 1 to 3, which gives centre (0.5,2) and area 2.
    GRectangle2d rect{P(1, 1), V(0, 2), 0.5};
    GTypedCurve2d r{&rect, GEOM_RECTANGLE2D};
    ZKTypedCurvesCenterArea2d(1, &r, 1e-4, &c, &area, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_TRUE(Near(c, P(0.5, 2.0)));
    EXPECT_NEAR(area, 2.0, 1e-12);
}

TEST_F(TypedLocates, NoAreaGivesANonFiniteCentroidAndComplexStringsAreRefused)
{
    // Nothing enclosed is no failure: the area is 0 and the centroid is 0/0, which the caller
    // tells with isfinite.
    GLine2d there = Segment(P(0, 0), P(2, 0)), back = Segment(P(2, 0), P(0, 0));
    const GTypedCurve2d flat[2] = {{&there, GEOM_LINE2D}, {&back, GEOM_LINE2D}};
    struct Case {
        long count;
        const GTypedCurve2d* curves;
        const char* why;
    } cases[] = {
        {0, nullptr, "no curves"},
        {2, flat, "a chain that encloses nothing"},
    };
    for (const Case& k : cases) {
        // The outputs start finite and non-zero, so a call that returned ZK_OK without writing
        // them would fail the checks below.
        tagGPosition2d c = P(9, 9);
        double area = 9.0;
        long st = kDirty;
        ZKTypedCurvesCenterArea2d(k.count, k.curves, 1e-4, &c, &area, &st);
        EXPECT_EQ(st, ZK_OK) << k.why;
        EXPECT_EQ(area, 0.0) << k.why;
        EXPECT_FALSE(std::isfinite(c.x) && std::isfinite(c.y)) << k.why;
    }

    // A real region far below the square of the distance tolerance still has its area.
    Square tiny(1e-6);
    tagGPosition2d c{};
    double area = 0.0;
    long st = kDirty;
    ZKTypedCurvesCenterArea2d(1, &tiny.tc, 1e-4, &c, &area, &st);
    EXPECT_EQ(st, ZK_OK);
    // The tolerances shrink with the figure: 1e-24 on an area of 1e-12 still asks for about twelve
    // digits. A fixed tolerance such as 1e-12 would let an area of 0 through.
    EXPECT_NEAR(area, 1e-12, 1e-24);
    EXPECT_NEAR(c.x, 0.5e-6, 1e-18);
    EXPECT_NEAR(c.y, 0.5e-6, 1e-18);

    GTypedCurve2d cs = SampleComplex();
    ZKTypedCurvesCenterArea2d(1, &cs, 1e-4, &c, &area, &st);
    EXPECT_EQ(st, ZK_NOT_AVAILABLE);
    // The refused string still belongs to the test, and the heap count in TearDown needs it
    // released.
    FreeTyped(&cs);
}

}  // namespace
