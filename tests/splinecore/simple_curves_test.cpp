/*
 * Checks the calls that turn a line, a point or a polyline into a curve, and the test for a curve
 * that has shrunk to a point. Each call fills a record that already exists, so the order and pole
 * count given to Owned decide what fits. Results are read back through Eval, which yields the
 * position followed by the first derivative, and refusals are told apart by their status codes.
 */
#include "conic_test_support.h"
#include "heap_fixture.h"

#include <vector>

namespace {

using namespace conictest;
using SimpleCurves = HeapCheckedTest;

TEST_F(SimpleCurves, LineRunsFromFirstToSecondPoint)
{
    Owned line(2, 2, 0);
    const double p[3] = {1, 2, 3}, q[3] = {4, 6, 3};
    int16_t degenerate = -1;
    long rc = -1;
    BSLineToCurve(&rc, p, q, line.get(), &degenerate);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(degenerate, 0);
    double m[6];
    Eval(line.get(), 0.5, m);
    // Halfway between (1, 2, 3) and (4, 6, 3) lies (2.5, 4, 3).
    EXPECT_NEAR(m[0], 2.5, 1e-15);
    EXPECT_NEAR(m[1], 4.0, 1e-15);
    EXPECT_NEAR(m[3], 3.0, 1e-15) << "the derivative is the chord over the unit knot range";
    // Equal end points still give a curve and a success status; only the flag reports the
    // collapse.
    BSLineToCurve(&rc, p, p, line.get(), &degenerate);
    EXPECT_EQ(rc, BSSUCC);
    EXPECT_EQ(degenerate, 1);
}

TEST_F(SimpleCurves, PointCurveIsDegenerateAndEvaluatesToThePoint)
{
    Owned pc(2, 2, 0);
    const double p[3] = {7, -1, 2};
    long rc = -1;
    BSPointToCurve(p, 2, 0, pc.get(), &rc);
    ASSERT_EQ(rc, BSSUCC);
    int16_t degenerate = 0;
    BSCurveIsDegenerate(pc.get(), &degenerate, &rc);
    EXPECT_EQ(rc, BSSUCC);
    EXPECT_EQ(degenerate, 1);
    double v[6];
    Eval(pc.get(), 0.3, v);
    EXPECT_EQ(v[0], 7.0);
    EXPECT_EQ(v[2], 2.0);
    // The record was made with two poles, so a higher order cannot be stored in it.
    BSPointToCurve(p, 4, 0, pc.get(), &rc);
    EXPECT_EQ(rc, BSNOROOM) << "order 4 needs four poles";
}

TEST_F(SimpleCurves, PolylinePassesThroughItsPointsAtChordLengthKnots)
{
    // The chords are 3, 4, 3 and 4 long, 14 in total, and the last point repeats the first, which
    // makes the polyline closed.
    const double pts[] = {0, 0, 0, 3, 0, 0, 3, 4, 0, 0, 4, 0, 0, 0, 0};
    Owned poly(2, 5, 0);
    long count = 5, rc = -1;
    int16_t closed = -1;
    BSPolylineToCurve(&rc, &count, pts, poly.get(), &closed);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(poly->closed, 1);
    EXPECT_EQ(poly->planar, 1);
    // Each corner is expected at its running chord length over the total: 3, 7 and 10 of 14.
    const double share[] = {0.0, 3.0 / 14, 7.0 / 14, 10.0 / 14, 1.0};
    for (int i = 0; i < 5; ++i) {
        double v[6];
        Eval(poly.get(), share[i], v);
        EXPECT_NEAR(v[0], pts[3 * i], 1e-14) << i;
        EXPECT_NEAR(v[1], pts[3 * i + 1], 1e-14) << i;
    }
    // The second and third points coincide. The pole count staying at 5 shows that the refusal
    // comes before the record is changed.
    const double repeated[] = {0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0};
    count = 4;
    BSPolylineToCurve(&rc, &count, repeated, poly.get(), &closed);
    EXPECT_EQ(rc, BSDEGENERATE) << "a repeated point leaves a span without length";
    EXPECT_EQ(poly->numPoles, 5) << "nothing written";
    count = 1;
    BSPolylineToCurve(&rc, &count, pts, poly.get(), &closed);
    EXPECT_EQ(rc, BSINARG);
    // Six distinct points, one more than the record has poles for, so room is the only thing
    // wrong.
    count = 6;
    std::vector<double> six(18, 0.0);
    for (int i = 0; i < 6; ++i)
        six[3 * i] = i;
    BSPolylineToCurve(&rc, &count, six.data(), poly.get(), nullptr);
    EXPECT_EQ(rc, BSNOROOM);
}

TEST_F(SimpleCurves, DegenerateMeansEveryPoleWithinTheTolerance)
{
    Owned c(3, 4, 1);
    for (int i = 0; i < 4; ++i) {
        double w = 1.0 + i;
        c->weights[i] = w;
        // Poles are stored multiplied by their weight. The stored x values run from 5 to about 20,
        // yet divided by the weights they differ by at most 3e-7.
        c->poles[3 * i] = w * (5.0 + 1e-7 * i);
        c->poles[3 * i + 1] = w * 1.0;
    }
    const double knots[] = {0, 0, 0, 0.5, 1, 1, 1};
    for (int i = 0; i < 7; ++i)
        c->knots[i] = knots[i];
    int16_t degenerate = -1;
    long rc = -1;
    BSCurveIsDegenerate(c.get(), &degenerate, &rc);
    ASSERT_EQ(rc, BSSUCC);
    EXPECT_EQ(degenerate, 1) << "weighted poles are compared unweighted";
    // Divided by its weight of 3, this y becomes 1.001 while the others stay at 1, a gap well
    // beyond the tolerance.
    c->poles[3 * 2 + 1] = 3.0 * 1.001;
    BSCurveIsDegenerate(c.get(), &degenerate, &rc);
    EXPECT_EQ(degenerate, 0);
    // A count of 5 contradicts 4 poles of order 3, which need 7 knots, and the record is refused
    // before its shape is judged.
    c->numKnots = 5;
    BSCurveIsDegenerate(c.get(), &degenerate, &rc);
    EXPECT_EQ(rc, BSBADRECORD);
}

}  // namespace
