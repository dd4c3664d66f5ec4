// Division of a curve by a plane: the cut lies on the plane, the two parts join there and keep
// the curve's points, and a curve that meets the plane only at an end is not cut.
#include "eval_curves.h"

#include "heap_fixture.h"

#include <gtest/gtest.h>

namespace {

// Splits one cubic by planes of constant z and checks the outcome on the records themselves. Cubic
// builds the source, BSCurveSplitByPlane hands over two new records or none, and Eval samples them
// so that each part can be compared with the source at the same parameters. The parts handed over
// belong to the test, which frees them along with the source.
class CurvePlaneSplit : public HeapCheckedTest {};

// The cubic through (0,0,0) .. (3,0,0) bulging in y and rising in z: it crosses z = 1 once.
ZDLbsp_curve* Cubic()
{
    ZDLbsp_curve* c = nullptr;
    long rc = 0;
    BSAllocCurve(4, 4, 0, 0, &c, &rc);
    // The z poles 0, 1, 1, 2 give z(u) = 3u - 3u^2 + 2u^3, whose slope stays positive. At u = 0.5
    // that is 1.5 - 0.75 + 0.25 = 1, so the plane z = 1 cuts there, at (1.5, 1.5, 1).
    const double poles[12] = {0, 0, 0, 1, 2, 1, 2, 2, 1, 3, 0, 2};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    for (int i = 0; i < 12; ++i)
        c->poles[i] = poles[i];
    for (int i = 0; i < 8; ++i)
        c->knots[i] = knots[i];
    return c;
}

void Eval(const ZDLbsp_curve* c, double u, double* p)
{
    long rc = 0;
    BSCurveEvalDerivs(c, u, 0, p, &rc);
}

}  // namespace

TEST_F(CurvePlaneSplit, CutsOnThePlaneAndKeepsThePoints)
{
    ZDLbsp_curve* c = Cubic();
    const double point[3] = {0, 0, 1};
    const double normal[3] = {0, 0, 2};
    ZDLbsp_curve *a = nullptr, *b = nullptr;
    long rc = -5;
    BSCurveSplitByPlane(c, point, normal, &a, &b, &rc);
    ASSERT_EQ(rc, BSSUCC);
    // The domain of a part ends at knots[numPoles] and starts at knots[order - 1], so both reads
    // must give the parameter of the cut.
    const double cut = a->knots[a->numPoles];
    EXPECT_DOUBLE_EQ(b->knots[b->order - 1], cut);
    double pa[3], pb[3], pc[3];
    Eval(a, cut, pa);
    Eval(b, cut, pb);
    EXPECT_NEAR(pa[2], 1.0, 1e-12) << "the cut lies on the plane";
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(pa[k], pb[k], 1e-12);
    // The parts keep the parameters of the source: with the cut at 0.5, a is sampled at 0.125 and
    // 0.375, b at 0.625 and 0.875.
    for (double f : {0.25, 0.75}) {
        Eval(a, f * cut, pa);
        Eval(c, f * cut, pc);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(pa[k], pc[k], 1e-12);
        const double u = cut + f * (1 - cut);
        Eval(b, u, pb);
        Eval(c, u, pc);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(pb[k], pc[k], 1e-12);
    }
    long frc = 0;
    BSfreecv(&frc, a);
    BSfreecv(&frc, b);
    BSfreecv(&frc, c);
}

TEST_F(CurvePlaneSplit, RefusesPlanesMetOnlyAtAnEndAndBadInput)
{
    ZDLbsp_curve* c = Cubic();
    ZDLbsp_curve *a = nullptr, *b = nullptr;
    struct Case {
        double point[3];
        double normal[3];
        long rc;
        const char* why;
    } cases[] = {{{0, 0, 0}, {0, 0, 1}, BSNOTFOUND, "plane through the start only"},
                 {{0, 0, 5}, {0, 0, 1}, BSNOTFOUND, "plane beyond the curve"},
                 {{0, 0, 1}, {0, 0, 0}, BSDEGENERATE, "zero normal"}};
    for (const Case& k : cases) {
        long rc = 0;
        BSCurveSplitByPlane(c, k.point, k.normal, &a, &b, &rc);
        EXPECT_EQ(rc, k.rc) << k.why;
        EXPECT_EQ(a, nullptr) << k.why;
        EXPECT_EQ(b, nullptr) << k.why;
    }
    const double point[3] = {0, 0, 1}, normal[3] = {0, 0, 1};
    // This plane is known to cut the curve, so a result other than success can only come from the
    // allocation made to fail.
    ForEachAllocationFailure(
        [&] {
            long rc = 0;
            BSCurveSplitByPlane(c, point, normal, &a, &b, &rc);
            if (rc == BSSUCC) {
                long f = 0;
                BSfreecv(&f, a);
                BSfreecv(&f, b);
                return;
            }
            EXPECT_EQ(rc, BSNOMEMORY);
            EXPECT_EQ(a, nullptr);
        },
        [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
    long frc = 0;
    BSfreecv(&frc, c);
}
