// Parallel projection of curves onto planes: every curve point lands on the plane, moved along
// the projection direction from the curve point at the same parameter.
#include <cmath>
#include <random>

#include "eval_curves.h"
#include "heap_fixture.h"

using namespace evaltest;

namespace {

class CurvePlaneProjection : public HeapCheckedTest {};

// Serves both for signed distances from the plane and for squared lengths.
double dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

TEST_F(CurvePlaneProjection, PointsLandOnThePlaneAlongTheDirection)
{
    // The direction counts only when useDirection is set; otherwise the call gets a null pointer
    // and projects along the normal.
    struct Case {
        double point[3], normal[3], direction[3];
        bool useDirection;
        const char* why;
    };
    const Case cases[] = {
        {{0, 0, 2}, {0, 0, 3}, {0, 0, 0}, false, "along the normal, normal not of unit length"},
        {{1, -2, 0.5}, {1, 1, 1}, {0, 0, -1}, true, "oblique direction onto a slanted plane"},
        {{0, 0, 0}, {0, 1, 0}, {1, -1, 0.2}, true, "direction against the normal's sense"},
    };
    std::mt19937 rng(31);
    for (const Case& c : cases) {
        for (int rep = 0; rep < 8; ++rep) {
            SCOPED_TRACE(c.why);
            // Odd repetitions are rational. Orders run from 2 to 5 and pole counts from 5 to 12,
            // so there are never fewer poles than the order needs.
            const bool rational = rep % 2 == 1;
            Curve in = randomCurve(rng, 2 + rep % 4, 5 + rep, rational);
            // The result record has the same order, pole count and kind as the input, which is all
            // the room the projection needs.
            Curve out(in->order, in->numPoles, rational);
            long rc = -7;
            BSCurveProjectToPlane(&rc, in.get(), c.point, c.normal, c.useDirection ? c.direction : nullptr, out.get());
            ASSERT_EQ(rc, BSSUCC);
            EXPECT_EQ(out->rational, in->rational);
            // The normals are not of unit length, so the dot product is divided by this to give a
            // true distance. With normal (0, 0, 3), a point 0.1 above the plane gives 0.3 / 3 =
            // 0.1.
            const double nLen = std::sqrt(dot(c.normal, c.normal));
            const double* d = c.useDirection ? c.direction : c.normal;
            for (int k = 0; k <= 40; ++k) {
                // Both curves are evaluated at the same parameter, since the projection must keep
                // the parametrisation as well as the shape.
                const double u = in.first() + (in.last() - in.first()) * k / 40.0;
                double p[3], q[3];
                point(in.get(), u, p);
                point(out.get(), u, q);
                const double rel[3] = {q[0] - c.point[0], q[1] - c.point[1], q[2] - c.point[2]};
                EXPECT_NEAR(dot(rel, c.normal) / nLen, 0.0, 1e-9) << "projected point off the plane";
                // q - p is parallel to the direction.
                const double m[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
                // The cross product vanishes when the move is parallel to d in either sense, and
                // also when the point did not move because it was already on the plane.
                const double cross[3] = {m[1] * d[2] - m[2] * d[1], m[2] * d[0] - m[0] * d[2],
                                         m[0] * d[1] - m[1] * d[0]};
                EXPECT_NEAR(std::sqrt(dot(cross, cross)), 0.0, 1e-8) << "moved off the projection direction";
            }
        }
    }
}

TEST_F(CurvePlaneProjection, InPlaceGivesTheSameCurveAsIntoAnotherRecord)
{
    std::mt19937 rng(4);
    Curve in = randomCurve(rng, 4, 9, true);
    Curve out(4, 9, true);
    const double q[3] = {0, 0, 1}, n[3] = {0.2, 0.1, 1}, d[3] = {0.3, 0, 1};
    long rc = -7;
    // The separate record has to be filled first, because the second call overwrites the input
    // with its own projection.
    BSCurveProjectToPlane(&rc, in.get(), q, n, d, out.get());
    ASSERT_EQ(rc, BSSUCC);
    BSCurveProjectToPlane(&rc, in.get(), q, n, d, in.get());
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_LT(maxGap(in.get(), out.get(), in.first(), in.last()), 1e-12);
    EXPECT_EQ(in->planar, 1) << "a random curve projected onto a plane spans it";
}

TEST_F(CurvePlaneProjection, ALineSeenEdgeOnIsNotPlanar)
{
    // A curve in the plane x = 0 projected along z onto z = 0 collapses onto the line x = 0, z = 0.
    Curve in = polygon({0, 0, 0, 0, 1, 1, 0, 3, -1});
    Curve out(2, 3, false);
    const double q[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    long rc = -7;
    BSCurveProjectToPlane(&rc, in.get(), q, n, nullptr, out.get());
    ASSERT_EQ(rc, BSSUCC);
    // The poles become (0, 0, 0), (0, 1, 0) and (0, 3, 0). They lie on one line, which fixes no
    // single plane, so the flag stays 0.
    EXPECT_EQ(out->planar, 0);
    // Entries 7 and 8 are y and z of the third pole: y keeps its 3, and z goes from -1 to 0.
    EXPECT_DOUBLE_EQ(out->poles[7], 3.0);
    EXPECT_DOUBLE_EQ(out->poles[8], 0.0);
}

TEST_F(CurvePlaneProjection, RefusesBadArgumentsAndLeavesTheResultAlone)
{
    std::mt19937 rng(8);
    Curve in = randomCurve(rng, 3, 6, false);
    Curve small(3, 4, false);
    Curve out(3, 6, false);
    // A marker value: each refused call must leave it in place, which shows that the arguments are
    // checked before the result is written.
    out->poles[0] = 123.0;
    // The vector inPlane is at right angles to n, so moving along it never changes the distance to
    // the plane.
    const double q[3] = {0, 0, 0}, n[3] = {0, 0, 1}, zero[3] = {0, 0, 0}, inPlane[3] = {1, 1, 0};
    struct Case {
        const double* normal;
        const double* direction;
        ZDLbsp_curve* result;
        long rc;
        const char* why;
    };
    const Case cases[] = {
        {n, inPlane, out.get(), BSNOSOLUTION, "a direction in the plane meets it nowhere"},
        {zero, nullptr, out.get(), BSDEGENERATE, "a zero normal names no plane"},
        {n, zero, out.get(), BSDEGENERATE, "a zero direction"},
        {n, nullptr, small.get(), BSNOROOM, "a result too small for the curve"},
        {nullptr, nullptr, out.get(), BSINARG, "no normal"},
        {n, nullptr, nullptr, BSINARG, "no result"},
    };
    for (const Case& c : cases) {
        // The code is reset for each case, so an answer left from the case before cannot pass for
        // this one.
        long rc = -7;
        BSCurveProjectToPlane(&rc, in.get(), q, c.normal, c.direction, c.result);
        EXPECT_EQ(rc, c.rc) << c.why;
        EXPECT_EQ(out->poles[0], 123.0) << c.why;
    }
    long rc = -7;
    // The table has no column for the input curve, so a null one is tried separately.
    BSCurveProjectToPlane(&rc, nullptr, q, n, nullptr, out.get());
    EXPECT_EQ(rc, BSINARG);
}

}  // namespace
