// Scope classification and point-set services: the library's scope answers, the 50-point
// scratch bound, duplicate removal against the input predecessor, angles between vectors,
// sorting and period adjustment.
#include "planar_test_support.h"

#include <vector>

using namespace planekit_test;

// Checks the point services against small inputs whose answers can be worked out by hand. A table
// of point sets feeds the scope classification, and plain tests cover duplicate removal, angles,
// line fitting, sorting and period adjustment. Results come back through output pointers with the
// status last, and several tests reuse the same outputs for a second call, so each group of checks
// belongs to the call just above it.
struct ScopeCase {
    std::vector<tagGPosition2d> pts;
    unsigned char scope;
    const char* why;
};
void PrintTo(const ScopeCase& c, std::ostream* os)
{
    *os << c.why;
}

class Scope2d : public ::testing::TestWithParam<ScopeCase> {};

TEST_P(Scope2d, OfThePoints)
{
    const ScopeCase& c = GetParam();
    unsigned char scope = 99;
    long status = kDirty;
    ZKSetScope2d(static_cast<long>(c.pts.size()), c.pts.data(), 0, nullptr, &scope, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(scope, c.scope);
}

// The collinear points are unevenly spaced, and the degenerate row repeats one point exactly, so
// neither depends on a tolerance.
INSTANTIATE_TEST_SUITE_P(Table, Scope2d,
                         ::testing::Values(ScopeCase{{P(0, 0), P(1, 0), P(0, 1)}, PLANAR, "a triangle"},
                                           ScopeCase{{P(0, 0), P(1, 1), P(3, 3)}, COLLINEAR, "on one line"},
                                           ScopeCase{{P(2, 2), P(2, 2)}, DEGENERATE, "one place"}),
                         Why<ScopeCase>);

TEST(Scope, BothSidesOfTheLocalBuffer)
{
    // 50 points just fit the scratch bound and 51 are the first to exceed it. The last angle is
    // 5.0 radians, short of a full turn, so no point repeats and the scope is the same for both
    // sizes.
    for (int n : {50, 51}) {
        std::vector<tagGPosition2d> pts;
        for (int i = 0; i < n; ++i)
            pts.push_back(P(std::cos(i * 0.1), std::sin(i * 0.1)));
        unsigned char scope = 0;
        long status = kDirty;
        ZKSetScope2d(n, pts.data(), 0, nullptr, &scope, &status);
        EXPECT_EQ(status, ZK_OK) << n;
        EXPECT_EQ(scope, PLANAR) << n;
    }
}

TEST(Scope, RationalPointsAreWeighted)
{
    // Multiplying the middle point by its weight would give (0.5, 0.5), on the line through the
    // other two, and so a collinear answer. Dividing gives (2, 2), which is off that line.
    const tagGPosition2d pts[3] = {P(1, 0), P(1, 1), P(0, 1)};
    const double w[3] = {1.0, 0.5, 1.0};
    unsigned char scope = 0;
    long status = kDirty;
    ZKSetScope2d(3, pts, 1, w, &scope, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(scope, PLANAR);
}

TEST(DuplicatePoints, ComparedWithTheInputPredecessor)
{
    const double tol = GetDistanceTolerance();
    // B within tolerance of A, C within tolerance of B but not of A: only A is kept.
    const double pts[9] = {0, 0, 0, 0.6 * tol, 0, 0, 1.2 * tol, 0, 0};
    double out[9] = {};
    long found = 0, numOut = -1, status = kDirty;
    ZKDuplicatePoints(3, pts, 3, 1, &found, &numOut, out, &status);
    EXPECT_EQ(status, ZK_OK);
    // Two points were dropped, yet found is 1, so it is a flag and not a count. Comparing C with
    // the last kept point A, 1.2 tolerances away, would have kept it and made numOut 2.
    EXPECT_EQ(found, 1);
    EXPECT_EQ(numOut, 1);

    const double distinct[6] = {0, 0, 1, 1, 2, 2};
    ZKDuplicatePoints(3, distinct, 2, 1, &found, &numOut, out, &status);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(numOut, 3);
    // With two coordinates per point, index 4 is the x of the third point, so the output is packed
    // by the given dimension.
    EXPECT_EQ(out[4], 2.0);

    // A dimension of 4 is refused, and so is a null output array in the call after it.
    ZKDuplicatePoints(3, distinct, 4, 1, &found, &numOut, out, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
    ZKDuplicatePoints(3, distinct, 2, 1, &found, &numOut, nullptr, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
}

TEST(DuplicatePoints, ASinglePointIsCounted)
{
    const double one[3] = {4, 5, 0};
    double out[3] = {};
    // found starts at 7 so that the expected 0 has to be written by the call.
    long found = 7, numOut = -1, status = kDirty;
    ZKDuplicatePoints(1, one, 3, 1, &found, &numOut, out, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(numOut, 1) << "a one-point string is read through the count";
    EXPECT_EQ(out[1], 5.0);
}

TEST(PointSets, AngleBetweenVectors)
{
    // The angle runs counter-clockwise from a to b and is not folded to the smaller one, so
    // swapping the vectors turns a quarter into three quarters. The lengths 2 and 3 in the third
    // case show that size has no effect.
    struct Case {
        tagGVector2d a, b;
        double angle;
        const char* why;
    } cases[] = {{V(1, 0), V(0, 1), kPi / 2, "quarter counter-clockwise"},
                 {V(1, 0), V(0, -1), 1.5 * kPi, "quarter clockwise is three quarters"},
                 {V(0, 2), V(-3, 0), kPi / 2, "from y to -x"},
                 {V(1, 1), V(-1, -1), kPi, "opposite"}};
    for (const Case& c : cases) {
        double angle = -1;
        long status = kDirty;
        ZKAng2Vec2d(&c.a, &c.b, &angle, &status);
        EXPECT_EQ(status, ZK_OK) << c.why;
        EXPECT_NEAR(angle, c.angle, 1e-9) << c.why;
    }
}

TEST(PointSets, LeastSquaresLine)
{
    for (int n : {100, 101}) {
        std::vector<tagGPosition2d> pts;
        for (int i = 0; i < n; ++i)
            pts.push_back(P(i, 2.0 * i + 1.0));
        long kind = 0, status = kDirty;
        tagGPosition2d point{};
        tagGUnitVector2d dir{};
        ZKLeastSqPointLinePlane2d(n, pts.data(), &kind, &point, &dir, &status);
        EXPECT_EQ(status, ZK_OK) << n;
        EXPECT_EQ(kind, 2) << n;
        // This is zero for (1, 2) and for (-1, -2) alike, so either sense of the line is accepted.
        EXPECT_NEAR(std::fabs(dir.x * 2.0 - dir.y), 0.0, 1e-9) << "along (1, 2)";
        EXPECT_NEAR(point.y, 2.0 * point.x + 1.0, 1e-6) << "the point lies on the line";
    }
}

TEST(PointSets, PolarSort)
{
    const tagGPosition2d pts[4] = {P(0, 1), P(-1, 0), P(1, 0), P(0, -1)};
    tagGPosition2d out[4];
    long numOut = 0, status = kDirty;
    ZKPolarSortPoints2d(4, pts, P(0, 0), &numOut, out, &status);
    ASSERT_EQ(status, ZK_OK);
    ASSERT_EQ(numOut, 4);
    // Starts below the smallest possible angle, so that a first point at angle 0 passes the strict
    // comparison. Being strict, it also fails if a point comes back twice.
    double prev = -1;
    for (int i = 0; i < 4; ++i) {
        double a = std::atan2(out[i].y, out[i].x);
        // atan2 gives negative angles below the x axis. Adding a full turn moves (0, -1) from
        // -pi/2 to 3 pi/2, so it is expected last.
        if (a < 0)
            a += kTwoPi;
        EXPECT_GT(a, prev) << i;
        prev = a;
    }
    // A single point is refused as an argument, while a null output array is reported as
    // ZK_NO_MEMORY.
    ZKPolarSortPoints2d(1, pts, P(0, 0), &numOut, out, &status);
    EXPECT_EQ(status, ZK_INVALID_ARG);
    ZKPolarSortPoints2d(4, pts, P(0, 0), &numOut, nullptr, &status);
    EXPECT_EQ(status, ZK_NO_MEMORY);
}

TEST(PointSets, SortOnLine)
{
    const tagGPosition2d origin = P(0, 0);
    const tagGUnitVector2d dir = U(1, 0);
    // Along the x direction the parameters are 3, -2 and 1, and the y values play no part. order
    // lists input indices by rising parameter, giving 1, 2, 0.
    const tagGPosition2d pts[3] = {P(3, 1), P(-2, 0), P(1, 5)};
    double params[3];
    long order[3];
    long ahead = 99, status = kDirty;
    ZKPointsSortOnLine2d(&origin, &dir, 3, pts, params, order, &ahead, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_EQ(params[0], 3.0) << "params stay in input order";
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 2);
    EXPECT_EQ(order[2], 0);
    // The first parameter that is not negative stands at order[1], although its input index is 2.
    // When every point lies behind the origin, as in the next call, the answer is -1.
    EXPECT_EQ(ahead, 1);
    const tagGPosition2d behind[2] = {P(-1, 0), P(-5, 0)};
    ZKPointsSortOnLine2d(&origin, &dir, 2, behind, params, order, &ahead, &status);
    EXPECT_EQ(ahead, -1);
}

TEST(PointSets, ParameterByPeriod)
{
    double out = 0;
    long status = kDirty;
    // One period is added to bring -0.5 into the range from 0 to a full turn.
    ZKParAdjustByPeriod(0, kTwoPi, kTwoPi, -0.5, &out, &status);
    EXPECT_EQ(status, ZK_OK);
    EXPECT_NEAR(out, kTwoPi - 0.5, 1e-12);
    ZKParAdjustByPeriod(0, kTwoPi, kTwoPi, kTwoPi, &out, &status);
    EXPECT_EQ(out, kTwoPi) << "exactly high stays";
    // Fifty steps of 1 take 1000.25 down to 950.25, still far above the upper limit of 1, so a
    // result can lie outside the range.
    ZKParAdjustByPeriod(0, 1, 1, 1000.25, &out, &status);
    EXPECT_NEAR(out, 950.25, 1e-9) << "at most 50 periods each way";
}
