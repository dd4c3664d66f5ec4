// Arc length, midpoint, walking a distance along a curve and stroking within a chord height.
#include <cmath>
#include <random>

#include "eval_curves.h"
#include "heap_fixture.h"

using namespace evaltest;

namespace {

class MeasureLength : public HeapCheckedTest {};

// Puts the chord height (entry 10) back whatever the test did with it.
class ChordHeightGuard {
public:
    ChordHeightGuard() : saved_(BSTolerances[10]) {}
    ~ChordHeightGuard()
    {
        long rc = 0;
        BSChangeTolerance(&rc, 10, saved_);
    }

private:
    double saved_;
};

double length(const ZDLbsp_curve* c, double u0, double u1, const double* mid, int16_t* wrapped = nullptr)
{
    long rc = -7;
    double len = -1;
    BSArcLength(&rc, wrapped, c, &u0, &u1, mid, &len);
    EXPECT_EQ(rc, 0);
    return len;
}

TEST_F(MeasureLength, CircleAndLineLengthsAreExact)
{
    Curve c = circle(3.0);
    const double mid = 0.5;
    EXPECT_NEAR(length(c.get(), 0.0, 1.0, &mid), 6 * kPi, 1e-9);
    EXPECT_NEAR(length(c.get(), 0.0, 0.25, nullptr), 1.5 * kPi, 1e-10) << "a quarter";
    EXPECT_NEAR(length(c.get(), 0.25, 0.0, nullptr), 1.5 * kPi, 1e-10) << "ends in either order";
    Curve line = polygon({0, 0, 0, 3, 4, 0, 3, 4, 12});
    EXPECT_NEAR(length(line.get(), 0.0, 2.0, nullptr), 17.0, 1e-12);
    EXPECT_NEAR(length(line.get(), 0.5, 1.5, nullptr), 8.5, 1e-12);
}

TEST_F(MeasureLength, MiddleParameterPicksTheArcOfAClosedCurve)
{
    Curve c = circle(1.0);
    struct Case {
        double u0, u1, mid;
        double len;
        int16_t wrapped;
        const char* why;
    };
    const Case cases[] = {
        {0.25, 0.5, 0.3, 0.5 * kPi, 0, "middle between the two: the short arc"},
        {0.25, 0.5, 0.9, 1.5 * kPi, 1, "middle outside: the arc over the seam"},
        {0.5, 0.25, 0.1, 1.5 * kPi, 1, "ends given backwards, middle outside"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        int16_t wrapped = 9;
        EXPECT_NEAR(length(c.get(), k.u0, k.u1, &k.mid, &wrapped), k.len, 1e-10);
        EXPECT_EQ(wrapped, k.wrapped);
    }
    // On an open curve the middle parameter cannot pick another arc.
    Curve line = polygon({0, 0, 0, 1, 0, 0, 2, 0, 0});
    const double mid = 1.9;
    int16_t wrapped = 9;
    EXPECT_NEAR(length(line.get(), 0.2, 1.0, &mid, &wrapped), 0.8, 1e-12);
    EXPECT_EQ(wrapped, 0);
}

TEST_F(MeasureLength, ParametersReachedByWalkingHaveTheWalkedLength)
{
    std::mt19937 rng(3);
    for (int rep = 0; rep < 20; ++rep) {
        Curve c = randomCurve(rng, 3 + rep % 3, 8 + rep, rep % 2 == 1);
        const double total = length(c.get(), 0.0, 1.0, nullptr);
        for (double f : {0.1, 0.37, 0.5, 0.93}) {
            long rc = -7;
            double u = -1;
            BSParamAtArcLength(&rc, c.get(), total, 0.0, f * total, 1.0, &u);
            ASSERT_EQ(rc, 0);
            EXPECT_NEAR(length(c.get(), 0.0, u, nullptr), f * total, 1e-8 * total);
            // Walking back from the end by the rest arrives at the same point.
            const double start = 1.0, back = -(1.0 - f) * total;
            double v = -1;
            BSPointAtDistance(&rc, c.get(), &start, &back, nullptr, &v);
            ASSERT_EQ(rc, 0);
            EXPECT_NEAR(length(c.get(), u, v, nullptr), 0.0, 1e-7 * total);
        }
        double mu = -1, mp[3], at[3];
        long rc = -7;
        BSCurveMidPoint(c.get(), &mu, mp, &rc);
        ASSERT_EQ(rc, 0);
        point(c.get(), mu, at);
        EXPECT_NEAR(dist(at, mp), 0.0, 1e-12);
        EXPECT_NEAR(length(c.get(), 0.0, mu, nullptr), 0.5 * total, 1e-8 * total);
    }
}

TEST_F(MeasureLength, WalkingPastTheEndSaysSoAndGivesTheEnd)
{
    Curve line = polygon({0, 0, 0, 2, 0, 0});
    const double start = 0.5, far = 1.5, acc = 0.0;
    double u = -1;
    long rc = -7;
    BSPointAtDistance(&rc, line.get(), &start, &far, &acc, &u);
    EXPECT_EQ(rc, BSNOTEXTENDABLE);
    EXPECT_EQ(u, 1.0);
    const double exact = 0.5;
    BSPointAtDistance(&rc, line.get(), &start, &exact, &acc, &u);
    EXPECT_EQ(rc, 0);
    EXPECT_NEAR(u, 0.75, 1e-12);
    BSParamAtArcLength(&rc, line.get(), 2.0, 0.0, 2.5, 1.0, &u);
    EXPECT_EQ(rc, BSNOTEXTENDABLE);
    BSParamAtArcLength(&rc, line.get(), 2.0, 0.0, -0.5, 1.0, &u);
    EXPECT_EQ(rc, BSNOTEXTENDABLE);
}

TEST_F(MeasureLength, StrokedChordsStayWithinTheChordHeight)
{
    ChordHeightGuard guard;
    std::mt19937 rng(21);
    struct Case {
        double height;
        const char* why;
    };
    const Case cases[] = {{1e-1, "coarse"}, {1e-3, "the default fit tolerance"}, {1e-6, "fine"}};
    Curve curves[3] = {circle(5.0), randomCurve(rng, 4, 14, true), randomCurve(rng, 3, 9, false)};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        long rc = -7;
        BSChangeTolerance(&rc, 10, k.height);
        ASSERT_EQ(rc, 0);
        for (Curve& c : curves) {
            long count = 0;
            double* pts = nullptr;
            BSStrokeCurve(c.get(), &count, &pts, 0, &rc);
            ASSERT_EQ(rc, 0);
            ASSERT_GE(count, 2);
            double a[3], b[3];
            point(c.get(), c.first(), a);
            point(c.get(), c.last(), b);
            EXPECT_NEAR(dist(pts, a), 0.0, 1e-12) << "starts at the start";
            EXPECT_NEAR(dist(pts + 3 * (count - 1), b), 0.0, 1e-12) << "ends at the end";
            // Every stroked point is on the curve, and the curve near each chord stays near it.
            double worst = 0.0;
            const long stride = count / 300 + 1;  // enough chords to see any straying, in little time
            for (long i = 0; i + 1 < count; i += stride) {
                double u, foot[3], d;
                BSProjectPointOnCurve(c.get(), pts + 3 * i, &u, foot, &d, &rc);
                EXPECT_LT(d, 1e-9);
                const double* p = pts + 3 * i;
                const double* q = pts + 3 * (i + 1);
                for (int s = 1; s < 8; ++s) {
                    const double m[3] = {p[0] + (q[0] - p[0]) * s / 8, p[1] + (q[1] - p[1]) * s / 8,
                                         p[2] + (q[2] - p[2]) * s / 8};
                    BSProjectPointOnCurve(c.get(), m, &u, foot, &d, &rc);
                    worst = std::fmax(worst, d);
                }
            }
            EXPECT_LE(worst, k.height * 1.0001);
            BSFreeMemory(pts);
        }
    }
}

TEST_F(MeasureLength, StrokingFailsCleanlyAtEveryAllocation)
{
    std::mt19937 rng(4);
    Curve c = randomCurve(rng, 4, 700, false, false);
    long rc = 0, count = 0;
    double* pts = nullptr;
    ForEachAllocationFailure(
        [&] {
            BSStrokeCurve(c.get(), &count, &pts, 0, &rc);
            if (rc == 0)
                BSFreeMemory(pts);
        },
        [&](long, long before) {
            EXPECT_EQ(rc, BSNOMEMORY);
            EXPECT_EQ(pts, nullptr);
            EXPECT_EQ(count, 0);
            EXPECT_EQ(BSHeapOutstanding(), before);
        });
}

}  // namespace
