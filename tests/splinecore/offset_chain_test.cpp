// Offsets of chains of members: one piece per member and the corner pieces between them.
#include "numeric/constants.h"
#include <cmath>
#include <vector>

#include "eval_curves.h"
#include "heap_fixture.h"

using namespace evaltest;

namespace {

// Side 1 offsets to the right of the chain's direction and side 0 to the left; mode 1 rounds
// opened corners and mode 0 carries the sides on until they meet.
class ChainOffset : public HeapCheckedTest {};

Curve quarterArc()
{  // centre (4, 2), radius 2, from (4, 0) to (6, 2) counter-clockwise
    Curve c(3, 9, true);
    // major and minor are points on the arc's axes, not directions: both lie 2 from the centre,
    // and the sweep of a quarter turn goes from one to the other.
    const double center[3] = {4, 2, 0}, major[3] = {4, 0, 0}, minor[3] = {6, 2, 0};
    int16_t kind = 0;
    long rc = 0;
    BSConicToCurve(center, major, minor, 0.0, numeric::kHalfPi, 0, 0, 0, nullptr, nullptr, nullptr, &kind, c.get(),
                   &rc);
    return c;
}

// A closed counter-clockwise chain: line, arc, line, line, line.
std::vector<Curve> loop()
{
    // The lines at (4, 0) and (6, 2) touch the arc tangentially, so real corners are left at (6,
    // 5), (0, 5) and (0, 0), the three that round offsets fill.
    std::vector<Curve> m;
    m.push_back(polygon({0, 0, 0, 4, 0, 0}));
    m.push_back(quarterArc());
    m.push_back(polygon({6, 2, 0, 6, 5, 0}));
    m.push_back(polygon({6, 5, 0, 0, 5, 0}));
    m.push_back(polygon({0, 5, 0, 0, 0, 0}));
    return m;
}

// Distance from a point to the nearest member.
double chainDistance(const std::vector<Curve>& m, const double* p)
{
    double best = INFINITY;
    for (const Curve& c : m) {
        double u, foot[3], d;
        long rc = 0;
        BSProjectPointOnCurve(c.get(), p, &u, foot, &d, &rc);
        best = std::fmin(best, d);
    }
    return best;
}

// Holds the output arrays of one offset and owns the curves in pieces, which its destructor frees.
// Pass it by reference: a copy would hold the same pointers and free them again.
struct Result {
    long rc = -7, count = 0, loops = 0;
    std::vector<ZDLbsp_curve*> pieces;
    std::vector<long> origins, flags;
    std::vector<double> t0, t1;
    ~Result()
    {
        long rc2 = 0;
        for (ZDLbsp_curve* p : pieces)
            BSfreecv(&rc2, p);
    }
};

void run(const std::vector<Curve>& m, long side, double dist, int16_t mode, int16_t closed, Result& r)
{
    const long n = static_cast<long>(m.size());
    std::vector<const ZDLbsp_curve*> members;
    for (const Curve& c : m)
        members.push_back(c.get());
    const double up[3] = {0, 0, 1};
    std::vector<double> dists(n, 0.0);
    // One distance is given for the whole chain, matching the 1 passed after dists in the call;
    // the other entries stay 0.
    dists[0] = dist;
    std::vector<long> codes(n, 0);
    codes[0] = BS_OFFSET_CODE_SIDE;
    // n members can have at most n corners between them when the chain is closed, so five members
    // fill at most 10 of the 11 slots.
    const size_t slots = 2 * n + 1;
    r.pieces.assign(slots, nullptr);
    // 99 is no member index in these chains, so a member's slot left unwritten is noticed.
    r.origins.assign(slots, 99);
    r.flags.assign(slots, 0);
    r.t0.assign(slots, 0);
    r.t1.assign(slots, 0);
    BSChainOffset(n, members.data(), side, up, dists.data(), 1, codes.data(), mode, 2, closed, &r.count,
                  r.pieces.data(), r.origins.data(), &r.loops, r.t0.data(), r.t1.data(), r.flags.data(), &r.rc);
}

TEST_F(ChainOffset, MixedClosedChainOutwardsAndInwards)
{
    const std::vector<Curve> m = loop();
    struct Case {
        long side;
        int16_t mode;
        long pieces;
        long arcCorners;
        const char* why;
    };
    const Case cases[] = {
        {1, 0, 5, 0, "outwards (right of a counter-clockwise loop), corners carried on to meet"},
        {1, 1, 8, 3, "outwards with three round corners"},
        {0, 0, 5, 0, "inwards, the sides trimmed at the inner corners"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        Result r;
        run(m, k.side, 1.0, k.mode, 1, r);
        ASSERT_EQ(r.rc, 0);
        ASSERT_EQ(r.count, k.pieces);
        long arcs = 0, next = 0;
        for (long i = 0; i < r.count; ++i) {
            if (r.origins[i] >= 0) {
                EXPECT_EQ(r.origins[i], next++) << "members in chain order";
            } else {
                EXPECT_EQ(r.origins[i], BS_ORIGIN_CORNER_ARC);
                ++arcs;
            }
            const ZDLbsp_curve* p = r.pieces[i];
            // Samples 41 points over the piece's own range, which runs from knots[order - 1] to
            // knots[numPoles].
            for (int s = 0; s <= 40; ++s) {
                double q[3];
                point(p, p->knots[p->order - 1] + (p->knots[p->numPoles] - p->knots[p->order - 1]) * s / 40, q);
                // Carried-on corners reach out to sqrt(2) at the square's corners; nothing is nearer.
                const double d = chainDistance(m, q);
                EXPECT_GT(d, 1.0 - 1e-9) << "piece " << i;
                EXPECT_LT(d, (k.side && !k.mode ? std::sqrt(2.0) : 1.0) + 1e-9) << "piece " << i;
            }
            // Each piece runs on from the one before it.
            const ZDLbsp_curve* prev = r.pieces[(i + r.count - 1) % r.count];
            // For i = 0 the piece before is the last one, so the joint that closes the chain is
            // checked too.
            double a[3], b[3];
            point(prev, prev->knots[prev->numPoles], a);
            point(p, p->knots[p->order - 1], b);
            EXPECT_LT(dist(a, b), 1e-9) << "piece " << i << " starts where the one before ends";
        }
        EXPECT_EQ(arcs, k.arcCorners);
        // The arc member's piece is still a circle (radius 3 outwards, 1 inwards).
        int16_t kind = 0;
        long rc = 0;
        double c[3], R = 0;
        // Piece 1 is the arc member in all three cases, because its tangent joint with member 0
        // gets no corner piece. Its radius 2 grows or shrinks by the distance 1.
        BSCurveIsConic(r.pieces[1], &kind, c, &R, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &rc);
        EXPECT_EQ(kind, BS_CONIC_CIRCLE);
        EXPECT_NEAR(R, k.side ? 3.0 : 1.0, 1e-9);
        if (k.side == 0) {
            EXPECT_EQ(r.flags[0], 1) << "trimmed at an inner corner";
        }
    }
}

TEST_F(ChainOffset, OpenChainWithACurvedMemberGetsALineStringCorner)
{
    std::vector<Curve> m;
    m.push_back(polygon({0, 0, 0, 4, 0, 0}));
    Curve cub(4, 4, false);
    // The cubic leaves (4, 0) in the direction (1, 2), a left turn from the line along x, so a gap
    // opens on the right.
    const double px[4][2] = {{4, 0}, {5, 2}, {6, 3}, {8, 3}};
    for (int i = 0; i < 4; ++i)
        setPole(cub.get(), i, px[i][0], px[i][1], 0);
    for (int i = 0; i < 4; ++i) {
        cub->knots[i] = 0;
        cub->knots[4 + i] = 1;
    }
    m.push_back(std::move(cub));
    Result r;
    run(m, 1, 0.5, 0, 0, r);  // right of a left turn: the corner opens
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.origins[0], 0);
    EXPECT_EQ(r.origins[1], BS_ORIGIN_CORNER_LINESTRING);
    EXPECT_EQ(r.origins[2], 1);
    // Three poles: the end of one side, the meeting point and the start of the next.
    EXPECT_EQ(r.pieces[1]->numPoles, 3);
    const ZDLbsp_curve* p = r.pieces[2];
    for (int s = 0; s <= 50; ++s) {
        double q[3];
        point(p, p->knots[p->order - 1] + (p->knots[p->numPoles] - p->knots[p->order - 1]) * s / 50, q);
        EXPECT_NEAR(chainDistance(m, q), 0.5, 1e-3) << "within the fit tolerance";
    }
}

TEST_F(ChainOffset, BadInputAndAllocationFailures)
{
    const std::vector<Curve> m = loop();
    std::vector<const ZDLbsp_curve*> members;
    for (const Curve& c : m)
        members.push_back(c.get());
    const double up[3] = {0, 0, 1};
    double dists[5] = {1, 0, 0, 0, 0};
    long codes[5] = {7, 0, 0, 0, 0};
    ZDLbsp_curve* pieces[11] = {};
    // count goes in as 5 to show that a refused call sets it to 0.
    long origins[11], count = 5, rc = 0;
    BSChainOffset(5, members.data(), 1, up, dists, 1, codes, 0, 2, 1, &count, pieces, origins, nullptr, nullptr,
                  nullptr, nullptr, &rc);
    EXPECT_EQ(rc, BSINARG) << "an offset code this library does not know";
    EXPECT_EQ(count, 0);
    codes[0] = BS_OFFSET_CODE_SIDE;
    // dists holds five values, so the count of 6 must be refused before a sixth is read.
    BSChainOffset(5, members.data(), 1, up, dists, 6, codes, 0, 2, 1, &count, pieces, origins, nullptr, nullptr,
                  nullptr, nullptr, &rc);
    EXPECT_EQ(rc, BSINARG) << "more distances than members";
    Result ok;
    const long calls = ForEachAllocationFailure(
        [&] {
            Result r;
            run(m, 1, 1.0, 1, 1, r);
            // r frees its pieces when the lambda ends, ahead of the heap check, so the results
            // that the second lambda needs are copied into ok.
            ok.rc = r.rc;
            ok.count = r.count;
            // A failed call must leave no half-made curves: each slot is null unless rc is 0.
            for (ZDLbsp_curve* p : r.pieces)
                EXPECT_TRUE(r.rc == 0 || p == nullptr);
        },
        [&](long, long before) {
            EXPECT_EQ(ok.rc, BSNOMEMORY);
            EXPECT_EQ(ok.count, 0);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
    EXPECT_GT(calls, 10);
}

}  // namespace
