// Linking of unordered curve ends into chains.
#include "numeric/constants.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "heap_fixture.h"

namespace {

constexpr double kPi = numeric::kPi;

class Link : public HeapCheckedTest {};

struct Segment {
    double a[2], b[2];
};

// The starting values are ones a successful call does not leave behind, so an output that was not
// written shows up in the checks.
struct Result {
    long rc = -7;
    std::vector<int32_t> sizes, indexes;
    std::vector<int16_t> reversed;
    int32_t numChains = -1;
};

// Lays the segments out as the library wants them, six numbers for each curve with z = 0, and
// returns its answer. Leaving out the flags lets every end link.
Result link(const std::vector<Segment>& segs, std::vector<int16_t> flags = {})
{
    const size_t n = segs.size();
    std::vector<double> ends;
    for (const Segment& s : segs)
        ends.insert(ends.end(), {s.a[0], s.a[1], 0, s.b[0], s.b[1], 0});
    if (flags.empty())
        flags.assign(2 * n, 1);
    BSLinkInput in{};
    in.numCurves = static_cast<int32_t>(n);
    in.endPoints = ends.data();
    in.endFlags = flags.data();
    in.tolerance = 1e-6;
    Result r;
    // There can be as many chains as curves, when nothing links, so each array has n entries. The
    // -1 in indexes makes an unfilled slot fail the check in expectChained.
    r.sizes.assign(n, 0);
    r.indexes.assign(n, -1);
    r.reversed.assign(n, -1);
    BSCurveChains out{};
    out.sizes = r.sizes.data();
    out.indexes = r.indexes.data();
    out.reversed = r.reversed.data();
    BSLinkCurveEnds(&in, &out, &r.rc);
    r.numChains = out.numChains;
    return r;
}

// Each chain runs end to start: the leading end of each curve is where the next one starts.
void expectChained(const std::vector<Segment>& segs, const Result& r)
{
    // The position runs on across the chains, because indexes and reversed hold one chain after
    // another and sizes tells where each ends.
    int at = 0;
    std::vector<int> seen(segs.size(), 0);
    for (int j = 0; j < r.numChains; ++j) {
        for (int k = 0; k < r.sizes[j]; ++k, ++at) {
            const int i = r.indexes[at];
            ASSERT_GE(i, 0);
            ++seen[i];
            // The first curve of a chain has no predecessor. Whether the last curve of a loop
            // returns to the first is not compared here.
            if (k == 0)
                continue;
            const Segment& prev = segs[r.indexes[at - 1]];
            // A reversed curve is run from b to a, so it leads with a. For (0,0)-(1,0) followed by
            // a reversed (2,0)-(1,0), the lead is b = (1,0) and the tail is the second curve's b,
            // also (1,0).
            const double* lead = r.reversed[at - 1] ? prev.a : prev.b;
            const double* tail = r.reversed[at] ? segs[i].b : segs[i].a;
            EXPECT_NEAR(lead[0], tail[0], 1e-6);
            EXPECT_NEAR(lead[1], tail[1], 1e-6);
        }
    }
    for (int s : seen)
        EXPECT_EQ(s, 1) << "every curve in exactly one chain";
}

TEST_F(Link, TriangleLinksWhateverTheOrderAndDirectionOfItsSides)
{
    const Segment sides[3] = {{{0, 0}, {4, 0}}, {{4, 0}, {0, 3}}, {{0, 3}, {0, 0}}};
    // The order must start sorted, since next_permutation stops after the last arrangement: 6
    // orders times 8 flips give 48 runs.
    std::array<int, 3> order{0, 1, 2};
    do {
        // Each bit of flips turns one side round; 5, for instance, swaps the ends of the first and
        // third segments.
        for (int flips = 0; flips < 8; ++flips) {
            std::vector<Segment> segs;
            for (int k = 0; k < 3; ++k) {
                Segment s = sides[order[k]];
                if (flips & (1 << k))
                    std::swap(s.a, s.b);
                segs.push_back(s);
            }
            SCOPED_TRACE(::testing::Message() << "order " << order[0] << order[1] << order[2] << " flips " << flips);
            const Result r = link(segs);
            ASSERT_EQ(r.rc, 0);
            ASSERT_EQ(r.numChains, 1);
            EXPECT_EQ(r.sizes[0], 3);
            expectChained(segs, r);
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(Link, OpenChainsStartAtAFreeEnd)
{
    struct Case {
        std::vector<Segment> segs;
        int chains;
        std::vector<int32_t> sizes;
        const char* why;
    };
    // In the third row the curve listed first, from (1,0) to (2,0), is joined at both ends, so the
    // chain has to begin elsewhere. The last row holds two closed loops, one of three curves and
    // one of two, which have no free end to start from.
    const Case cases[] = {
        {{{{1, 0}, {2, 0}}, {{0, 0}, {1, 0}}}, 1, {2}, "two segments meeting at one end"},
        {{{{2, 0}, {1, 0}}, {{5, 5}, {6, 6}}, {{0, 0}, {1, 0}}}, 2, {2, 1}, "a chain and a lone curve"},
        {{{{1, 0}, {2, 0}}, {{3, 0}, {2, 0}}, {{0, 0}, {1, 0}}, {{3, 0}, {4, 0}}},
         1,
         {4},
         "the middle curve listed first is not a chain start"},
        {{{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {0, 0}}, {{5, 0}, {6, 0}}, {{6, 0}, {5, 0}}},
         2,
         {2, 3},
         "an open pair first, then the loops; a two-curve loop"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        const Result r = link(k.segs);
        ASSERT_EQ(r.rc, 0);
        ASSERT_EQ(r.numChains, k.chains);
        // Only the first numChains sizes count. Both lists are sorted because the order in which
        // the chains come is left open.
        std::vector<int32_t> sizes(r.sizes.begin(), r.sizes.begin() + r.numChains);
        std::sort(sizes.begin(), sizes.end());
        std::vector<int32_t> want = k.sizes;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(sizes, want);
        expectChained(k.segs, r);
    }
}

TEST_F(Link, EndFlagsAndBadInput)
{
    const std::vector<Segment> segs{{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}};
    // The flags come in pairs, one for each end. The 0 belongs to the first curve's end at (1,0),
    // the only point the two curves share.
    const Result r = link(segs, {1, 0, 1, 1});
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.numChains, 2) << "an end flagged 0 links to nothing";
    long rc = 0;
    BSCurveChains out{};
    BSLinkCurveEnds(nullptr, &out, &rc);
    EXPECT_EQ(rc, BSINARG);
    BSLinkInput in{};
    BSLinkCurveEnds(&in, &out, &rc);
    EXPECT_EQ(rc, BSINARG) << "no curves";
}

TEST_F(Link, ManyCurvesLinkIntoOneLoop)
{
    std::vector<Segment> segs;
    const int n = 120;
    for (int i = 0; i < n; ++i) {
        // Neighbouring corners are about 0.05 apart, far beyond the tolerance of 1e-6, so only
        // true neighbours link. The last end differs from the first start by rounding alone, and
        // the tolerance closes the loop over it.
        const double a = 2 * kPi * i / n, b = 2 * kPi * (i + 1) / n;
        Segment s{{std::cos(a), std::sin(a)}, {std::cos(b), std::sin(b)}};
        if (i % 3 == 0)
            std::swap(s.a, s.b);
        segs.push_back(s);
    }
    // Reversing the list and swapping two entries, on top of every third segment being turned
    // round, means that neither list order nor direction can be relied on.
    std::reverse(segs.begin(), segs.end());
    std::swap(segs[5], segs[77]);
    const Result r = link(segs);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.numChains, 1);
    EXPECT_EQ(r.sizes[0], n);
    expectChained(segs, r);
}

}  // namespace
