/*
 * Runs splinecore's vector calls on arrays of three doubles, with the status returned through rc.
 * Normalising works in place and is tried on a table of lengths from zero to near overflow.
 * Products, lengths and distances use small integers whose results can be worked out by hand, then
 * a large vector, an overwritten input and null pointers.
 */
#include "heap_fixture.h"

#include <cfloat>
#include <cmath>

namespace {

TEST(VectorUtilities, NormaliseGivesUnitLengthOrRefusesWithoutTouching)
{
    struct Case {
        double v[3];
        long rc;
        const char* why;
    } cases[] = {
        {{3, 4, 0}, BSSUCC, "plain vector"},
        {{1e-300, 0, 1e-300}, BSDEGENERATE, "shorter than the zero tolerance"},
        {{1e-12, -1e-12, 0}, BSSUCC, "tiny but far above DBL_EPSILON"},
        {{1e300, 1e300, 1e300}, BSSUCC, "would overflow a naive square sum"},
        {{0, 0, 0}, BSDEGENERATE, "zero"},
        {{NAN, 1, 0}, BSDEGENERATE, "not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The call overwrites its argument, so it gets a copy and the table keeps the original for
        // comparison.
        double v[3] = {c.v[0], c.v[1], c.v[2]};
        long rc = -1;
        BSNormalizeVector(&rc, v);
        EXPECT_EQ(rc, c.rc);
        if (c.rc == BSSUCC) {
            EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1.0, 1e-15);
            // A positive dot product with the original rules out a flipped vector, which unit
            // length alone would let through.
            EXPECT_GT(v[0] * c.v[0] + v[1] * c.v[1] + v[2] * c.v[2], 0.0) << "same direction";
        } else if (!std::isnan(c.v[0])) {
            EXPECT_EQ(v[0], c.v[0]);
            EXPECT_EQ(v[2], c.v[2]);
        }
    }
}

TEST(VectorUtilities, ProductsLengthsAndDistances)
{
    long rc = -1;
    double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3];
    BSCrossProduct(&rc, x, y, z);
    EXPECT_EQ(rc, BSSUCC);
    EXPECT_EQ(z[2], 1.0);
    // The inputs must be read before the result is stored: with x[0] already set to 0, the last
    // component x[0] * y[1] - x[1] * y[0] would come out 0 instead of 1.
    BSCrossProduct(&rc, x, y, x);  // the result may overwrite an input
    EXPECT_EQ(x[0], 0.0);
    EXPECT_EQ(x[2], 1.0);
    double a[3] = {1, 2, 3}, b[3] = {4, -5, 6};
    EXPECT_EQ(BSDotProduct(&rc, a, b), 12.0);
    EXPECT_EQ(BSVectorLength2(&rc, a), 14.0);
    EXPECT_DOUBLE_EQ(BSVectorLength(&rc, a), std::sqrt(14.0));
    EXPECT_DOUBLE_EQ(BSPointDistanceSquared(&rc, a, b), 9.0 + 49.0 + 9.0);
    EXPECT_DOUBLE_EQ(BSPointDistance(&rc, a, b), std::sqrt(67.0));
    // Squaring 3e200 gives 9e400, beyond the range of double, though the length 5e200 is well
    // within it.
    double big[3] = {3e200, 4e200, 0};
    EXPECT_DOUBLE_EQ(BSVectorLength(&rc, big), 5e200);
    EXPECT_EQ(BSVectorLength(&rc, nullptr), 0.0);
    EXPECT_EQ(rc, BSINARG);
    BSCrossProduct(&rc, a, nullptr, z);
    EXPECT_EQ(rc, BSINARG);
}

}  // namespace
