// The per-span power form against OpenCASCADE's span cache (BSplCLib::BuildCache), which holds
// the same thing: the Taylor coefficients of each span in its own parameter 0..1, homogeneous
// for a rational curve. Kinked, unclamped and uneven knots, weights of 1e-3 to 1e3, orders 2..8.
#include <BSplCLib.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "eval_curves.h"
#include "nurbs_core.h"

using namespace evaltest;

namespace {

TEST(CrossCheck, PowerFormIsOpenCascadesSpanCache)
{
    struct Case {
        KnotShape shape;
        const char* why;
    };
    const Case cases[] = {
        {{Knots::Kinked, 1, 1, false, 12}, "every multiplicity up to a break"},
        {{Knots::Unclamped, 0.5, 2, false, 7}, "ends not clamped"},
        {{Knots::Uneven, 1e-3, 1e3, false, 12}, "weights over six decades"},
        {{Knots::Kinked, 1e-3, 1e3, true, 12}, "weights alternating 1e-3 and 1e3 over kinks"},
    };
    std::mt19937 rng(1618);
    for (const Case& k : cases) {
        for (int order = 2; order <= 8; ++order) {
            SCOPED_TRACE(::testing::Message() << k.why << ", order " << order);
            Curve c = shapedCurve(rng, order, k.shape);
            const int n = c->numPoles, p = order - 1;
            const bool rational = c->rational != 0;
            TColgp_Array1OfPnt poles(1, n);
            TColStd_Array1OfReal weights(1, n), flat(1, n + order);
            for (int i = 0; i < n; ++i) {
                const double w = rational ? c->weights[i] : 1.0;
                poles.SetValue(i + 1, gp_Pnt(c->poles[3 * i] / w, c->poles[3 * i + 1] / w, c->poles[3 * i + 2] / w));
                weights.SetValue(i + 1, w);
            }
            for (int i = 0; i < n + order; ++i)
                flat.SetValue(i + 1, c->knots[i]);
            splinecore::core::PowerCurve pc;
            ASSERT_TRUE(pc.build(splinecore::core::viewOf(c.get())));
            const int dim = pc.dim();
            TColStd_Array2OfReal cache(1, order, 1, dim);
            for (int s = 0; s < pc.spans(); ++s) {
                const double a = pc.spanStart(s), h = pc.spanEnd(s) - a;
                const int k = static_cast<int>(std::upper_bound(c->knots, c->knots + n, a) - c->knots) - 1;
                BSplCLib::BuildCache(a, h, Standard_False, p, k + 1, flat, poles, rational ? &weights : nullptr, cache);
                // The round-off of either side grows with the homogeneous poles of the span and
                // with the binomials of the power basis.
                double big = 0.0;
                for (int i = k - p; i <= k; ++i) {
                    for (int d = 0; d < 3; ++d)
                        big = std::max(big, std::fabs(c->poles[3 * i + d]));
                    big = std::max(big, rational ? c->weights[i] : 1.0);
                }
                const double* ours = pc.coefficients(s);
                for (int j = 0; j < order; ++j)
                    for (int d = 0; d < dim; ++d)
                        EXPECT_NEAR(ours[j * dim + d], cache(j + 1, d + 1), 1e-13 * std::ldexp(big, p))
                            << "span " << s << ", power " << j << ", coordinate " << d;
            }
        }
    }
}

}  // namespace
