// The widths of the typed-curve layer's flags and counts: a caller declares them as plain int,
// the status as long.  On the 32-bit target the two agree, on 64-bit Linux they do not, so a
// function that took a long* for one of them would refuse such a caller's pointer; these checks
// fail to compile when a signature drifts from what callers write.
#include "spacekit.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

template <typename Expected, typename Actual>
constexpr bool Same(Actual)
{
    return std::is_same_v<Expected, Actual>;
}

// Flags and counts written through int*.
static_assert(Same<void (*)(const GTypedCurve*, double, int*, long*)>(&ZKTypedCurveParameterInRange), "inRange");
static_assert(Same<void (*)(const GTypedCurve*, int*, tagGVector*, long*)>(&ZKTypedCurveTstPlan), "scope");
static_assert(Same<void (*)(const GTypedCurve*, int*, long*)>(&ZKTypedCurveValid), "valid");
static_assert(Same<void (*)(const GTypedCurve*, const tagGPosition*, const tagGUnitVector*, int*, double**,
                            tagGPosition**, int*, double**, tagGPosition**, long*)>(&ZKTypedCurveExtremaPtsPars),
              "numMin, numMax");
static_assert(Same<void (*)(const tagGRtPrism*, const GTypedCurve*, int*, long*)>(&ZKTypedCurveFenceLocate),
              "relation");
static_assert(Same<void (*)(const tagGPtFence*, const GTypedCurve*, int*, long*)>(&ZKTypedCurvePointFenceLocate),
              "relation");
static_assert(Same<void (*)(const tagGPtFrustum*, const GTypedCurve*, int*, long*)>(&ZKTypedCurvePtFrustumLocate),
              "relation");
static_assert(Same<void (*)(const tagGBoreLine*, const GTypedCurve*, int*, long*)>(&ZKTypedCurveBoreLocate), "located");
static_assert(Same<void (*)(const tagGBoreCone*, const GTypedCurve*, int*, long*)>(&ZKTypedCurveBoreConeLocate),
              "located");
static_assert(
    Same<void (*)(const tagGRtPrism*, const GTypedCurve2d*, const GPlane*, int*, long*)>(&ZKTypedCurve2dFenceLocate),
    "relation");
static_assert(Same<void (*)(const GTypedCurve*, int*, double**, double**, int*, double**, double**, double**, double**,
                            long*)>(&ZKTypedCurveSelfIntersect),
              "numPoints, numOverlaps");
static_assert(Same<void (*)(const tagG4x4*, const GTypedCurve*, int*, int*, GTypedCurve*, tagGPosition*, long*)>(
                  &ZKTypedCurveTransform4x4),
              "reduced, isPoint");
// Flags passed by value or through const int*.
static_assert(Same<void (*)(const GTypedCurve*, double, double, int, GTypedCurve*, long*)>(&ZKTypedCurveActivSplt),
              "direction");
static_assert(Same<void (*)(const GTypedCurve*, const tagGUnitVector*, const double*, const int*, GTypedCurve*, long*)>(
                  &ZKTypedCurveOffset),
              "corner mode");
static_assert(Same<void (*)(const GTypedCurve*, int, const GPlane*, const tagGUnitVector*, int*, GTypedCurve*,
                            tagGPosition*, long*)>(&ZKTypedCurveProjectToPlane),
              "mode, isPoint");
static_assert(Same<void (*)(const GTypedCurve*, const tagGPosition*, const tagGVector*, const tagGVector*, int*,
                            tagGPosition*, long*)>(&ZKTypedCurvePtGivenTangent),
              "found");
// The rational flag of the allocators is an int.
static_assert(Same<void (*)(unsigned long, unsigned char, int, GBspCurve*, long*)>(&ZKGBspCurveAllocMem), "rational");
static_assert(Same<void (*)(unsigned long, unsigned long, unsigned char, unsigned char, int, GBspSurface*, long*)>(
                  &ZKGBspSurfaceAllocMem),
              "rational");
static_assert(
    Same<void (*)(unsigned char, unsigned long, unsigned char, int, GTypedCurve*, long*)>(&ZKGTypedCurveAllocMem),
    "rational");
static_assert(Same<void (*)(unsigned char, unsigned long, unsigned long, unsigned char, unsigned char, int,
                            GTypedSurface*, long*)>(&ZKGTypedSurfaceAllocMem),
              "rational");
static_assert(Same<void (*)(unsigned char, long, long, int, GTypedCurve2d*, long*)>(&ZKGTypedCurve2dAllocMem),
              "rational");

// A caller that declares its flags as int, as the interface describes them, gets them written.
TEST(Signatures, IntFlagsAreWrittenWhole)
{
    GLine line = {};
    line.rootPoint = tagGPosition{0.0, 0.0, 0.0};
    line.direction = tagGUnitVector{1.0, 0.0, 0.0};
    line.start = 0.0;
    line.end = 10.0;
    GTypedCurve tc = {&line, 3};
    int inRange = -1;
    int valid = -1;
    long st = -1;
    ZKTypedCurveParameterInRange(&tc, 5.0, &inRange, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(inRange, 1);
    ZKTypedCurveParameterInRange(&tc, 20.0, &inRange, &st);
    EXPECT_EQ(inRange, 0);
    ZKTypedCurveValid(&tc, &valid, &st);
    EXPECT_EQ(st, ZK_OK);
    EXPECT_EQ(valid, 1);
}

}  // namespace
