// The per-span power form that the many-point operations and the curve/curve solvers evaluate
// instead of the curve: its points and first two derivatives are de Boor's (the single-point
// evaluator) on every span, over kinked knots (every multiplicity up to a break), knots spread
// unevenly over three decades, ends not clamped, weights from 1e-3 to 1e3 and orders 2 to 8;
// its Bezier points start and end on the curve and its boxes hold the span.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "eval_curves.h"
#include "heap_fixture.h"
#include "nurbs_core.h"

using namespace evaltest;
using splinecore::core::PowerCurve;

namespace {

class PowerForm : public HeapCheckedTest {};

struct Case {
    KnotShape shape;
    const char* why;
};

double norm(const double* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

TEST_F(PowerForm, AgreesWithDeBoorOnEverySpan)
{
    const Case cases[] = {
        {{Knots::Even, 1, 1, false, 6}, "uniform knots"},
        {{Knots::Uneven, 1, 1, false, 12}, "spans from 1e-3 to 1 side by side"},
        {{Knots::Kinked, 1, 1, false, 12}, "interior knots of every multiplicity up to a break"},
        {{Knots::Unclamped, 1, 1, false, 7}, "ends not clamped"},
        {{Knots::Kinked, 0.5, 2, false, 12}, "rational, kinked"},
        {{Knots::Uneven, 1e-3, 1e3, false, 12}, "weights over six decades"},
        {{Knots::Kinked, 1e-3, 1e3, true, 12}, "weights alternating 1e-3 and 1e3 over kinks"},
        {{Knots::Unclamped, 1e-3, 1e3, true, 7}, "unclamped, weights alternating"},
        {{Knots::Uneven, 0.5, 2, false, 400}, "a rational form in library scratch"},
    };
    std::mt19937 rng(2718);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const Case& k : cases) {
        for (int order = 2; order <= 8; ++order) {
            SCOPED_TRACE(::testing::Message() << k.why << ", order " << order);
            Curve c = shapedCurve(rng, order, k.shape);
            long rc = -1;
            BSCurveEvalArray(c.get(), 0, nullptr, 0, nullptr, &rc);  // the record check alone
            ASSERT_EQ(rc, BSSUCC) << "the test curve is not a valid record";
            PowerCurve pc;
            ASSERT_TRUE(pc.build(splinecore::core::viewOf(c.get())));
            ASSERT_EQ(pc.spans(), k.shape.spans);
            const int p = order - 1;
            for (int s = 0; s < pc.spans(); ++s) {
                const double a = pc.spanStart(s), b = pc.spanEnd(s), h = b - a;
                // Points of the span's own poles, weighted, set the scale of round-off.
                const int first =
                    static_cast<int>(std::upper_bound(c->knots, c->knots + c->numKnots, a) - c->knots) - 1 - p;
                double big = 0.0, wMax = 1.0, wMin = 1.0;
                if (c->rational)
                    wMax = 0.0, wMin = INFINITY;
                for (int i = first; i <= first + p; ++i) {
                    const double w = c->rational ? c->weights[i] : 1.0;
                    big = std::max(big, norm(c->poles + 3 * i) / w);
                    wMax = std::max(wMax, w);
                    wMin = std::min(wMin, w);
                }
                const double ts[] = {0.0, 0.1, 0.5, 0.9, unit(rng), s + 1 == pc.spans() ? 1.0 : 0.99};
                for (double t : ts) {
                    const double u = a + t * h;
                    double ours[9], deBoor[9];
                    pc.eval(s, u, 2, ours);
                    BSCurveEvalDerivs(c.get(), u, 2, deBoor, &rc);
                    ASSERT_EQ(rc, 0);
                    // Each derivative of the span grows by about p / h, and a weight ratio
                    // amplifies the rational quotient by up to that ratio.
                    double tol = 1e-12 * big * wMax / wMin;
                    for (int j = 0; j <= 2; ++j) {
                        for (int d = 0; d < 3; ++d)
                            EXPECT_NEAR(ours[3 * j + d], deBoor[3 * j + d], tol + 1e-12 * norm(deBoor + 3 * j))
                                << "span " << s << " of " << pc.spans() << " at t = " << t << ", derivative " << j;
                        tol *= p / h * wMax / wMin;
                    }
                }
            }
        }
    }
}

TEST_F(PowerForm, BezierPointsAndBoxesHoldTheSpan)
{
    const Case cases[] = {
        {{Knots::Kinked, 1, 1, false, 12}, "kinked"},
        {{Knots::Unclamped, 1e-3, 1e3, true, 7}, "unclamped, weights alternating"},
        {{Knots::Uneven, 0.5, 2, false, 12}, "rational, uneven"},
    };
    std::mt19937 rng(314);
    for (const Case& k : cases) {
        for (int order = 2; order <= 8; ++order) {
            SCOPED_TRACE(::testing::Message() << k.why << ", order " << order);
            Curve c = shapedCurve(rng, order, k.shape);
            PowerCurve pc;
            ASSERT_TRUE(pc.build(splinecore::core::viewOf(c.get())));
            const int dim = pc.dim();
            for (int s = 0; s < pc.spans(); ++s) {
                double bez[splinecore::core::kMaxOrder * 4];
                pc.bezier(s, bez);
                const double ends[2] = {pc.spanStart(s), pc.spanEnd(s)};
                for (int e = 0; e < 2; ++e) {
                    double left[9];
                    pc.eval(s, ends[e], 0, left);
                    const double* q = bez + (e ? order - 1 : 0) * dim;
                    const double w = dim == 4 ? q[3] : 1.0;
                    for (int d = 0; d < 3; ++d)
                        EXPECT_NEAR(q[d] / w, left[d], 1e-9 * (1.0 + std::fabs(left[d])))
                            << "span " << s << " end " << e;
                }
                // Samples of the span lie inside the box of the poles that control it.
                for (int i = 0; i <= 16; ++i) {
                    double pt[3];
                    pc.eval(s, ends[0] + (ends[1] - ends[0]) * i / 16.0, 0, pt);
                    for (int d = 0; d < 3; ++d) {
                        EXPECT_GE(pt[d], pc.boxLow(s)[d] - 1e-9) << "span " << s;
                        EXPECT_LE(pt[d], pc.boxHigh(s)[d] + 1e-9) << "span " << s;
                    }
                }
            }
        }
    }
}

}  // namespace
