// Builders of heap B-spline and ruled surface records for the spacekit surface tests, and the
// checks of a surface evaluator every kind must pass.
#pragma once

#include "spatial_test_support.h"

#include <functional>

namespace spacekit_test {

// Clamped knots, uniform over [0, 1], for n poles of the order.
inline void UniformKnots(double* k, unsigned n, unsigned char order)
{
    const unsigned spans = n - order + 1;
    for (unsigned i = 0; i < n + order; ++i)
        k[i] = i < order ? 0.0 : (i >= n ? 1.0 : static_cast<double>(i - order + 1) / spans);
}

// A surface whose pole (i, j) is pole(i, j), over uniform clamped knots; forms and edges left
// unclassified, posOrient 1.  Released with ZKGBspSurfaceFreeMem.
inline void FillSurface(GBspSurface& s, unsigned nu, unsigned nv, unsigned char ou, unsigned char ov,
                        const std::function<tagGPosition(unsigned, unsigned)>& pole, bool rational = false)
{
    s = GBspSurface{};
    long st = ZK_OK;
    ZKGBspSurfaceAllocMem(nu, nv, ou, ov, rational ? 1 : 0, &s, &st);
    ASSERT_EQ(st, ZK_OK);
    for (unsigned j = 0; j < nv; ++j)
        for (unsigned i = 0; i < nu; ++i) {
            s.pPoles[j * nu + i] = pole(i, j);
            if (rational)
                s.pWeights[j * nu + i] = 1.0 + 0.5 * ((i + j) % 2);
        }
    UniformKnots(s.pUKnots, nu, ou);
    UniformKnots(s.pVKnots, nv, ov);
    s.length = -1.0;
    s.posOrient = 1;
}

// A gently curved bicubic patch over [0, 3] x [0, 3].
inline void FillDome(GBspSurface& s, bool rational = false)
{
    FillSurface(
        s, 4, 4, 4, 4,
        [](unsigned i, unsigned j) {
            const double x = i, y = j;
            return P(x, y, 0.3 * (x - 1.5) * (x - 1.5) - 0.2 * (y - 1.5) * (y - 1.5) + 0.1 * x * y);
        },
        rational);
}

// A ZKAlloc wrapper holding a new block of the type (arrays for line strings and B-splines).
inline GTypedCurve* NewCurve(unsigned char type, unsigned long count = 0, unsigned char order = 0)
{
    GTypedCurve* tc = static_cast<GTypedCurve*>(ZKAlloc(sizeof(GTypedCurve)));
    long st = ZK_OK;
    ZKGTypedCurveAllocMem(type, count, order, 0, tc, &st);
    EXPECT_EQ(st, ZK_OK);
    return tc;
}

inline GTypedCurve* NewLine(tagGPosition root, tagGUnitVector dir, double start, double end)
{
    GTypedCurve* tc = NewCurve(GEOM_LINE);
    *static_cast<GLine*>(tc->pRecord) = GLine{root, dir, start, end};
    return tc;
}

inline GTypedCurve* NewCircle(tagGPosition c, double r, tagGUnitVector n = U(0, 0, 1), tagGVector major = V(1, 0, 0))
{
    GTypedCurve* tc = NewCurve(GEOM_ELLIPSE);
    major = V(major.x * r, major.y * r, major.z * r);
    *static_cast<GEllipse*>(tc->pRecord) = MakeEllipse(c, n, major, 1.0);
    return tc;
}

// A cubic B-spline curve through pole(k), k = 0..n-1, over uniform clamped knots.
inline GTypedCurve* NewSpline(unsigned n, const std::function<tagGPosition(unsigned)>& pole)
{
    GTypedCurve* tc = NewCurve(GEOM_BSPCURVE, n, 4);
    GBspCurve& b = *static_cast<GBspCurve*>(tc->pRecord);
    for (unsigned k = 0; k < n; ++k)
        b.pPoles[k] = pole(k);
    UniformKnots(b.pKnots, n, 4);
    b.length = -1.0;
    b.form = FORM_OPEN;
    b.scope = UNKNOWN;
    return tc;
}

// A complex string wrapper of the given member lines (each from..to).
inline GTypedCurve* NewChain(const std::vector<std::pair<tagGPosition, tagGPosition>>& segments)
{
    GTypedCurve* tc = NewCurve(GEOM_COMPLEXSTRING);
    GComplexString& cs = *static_cast<GComplexString*>(tc->pRecord);
    cs.pCurves = static_cast<GTypedCurve*>(ZKAlloc(static_cast<long>(sizeof(GTypedCurve) * segments.size())));
    cs.numCurves = static_cast<std::uint32_t>(segments.size());
    for (std::size_t k = 0; k < segments.size(); ++k) {
        long st = ZK_OK;
        ZKGTypedCurveAllocMem(GEOM_LINE, 0, 0, 0, &cs.pCurves[k], &st);
        ZKGLineBy2Pts(&segments[k].first, &segments[k].second, static_cast<GLine*>(cs.pCurves[k].pRecord), &st);
    }
    cs.form = FORM_OPEN;
    cs.scope = UNKNOWN;
    return tc;
}

inline GRuled MakeRuled(GTypedCurve* base, GTypedCurve* top)
{
    GRuled r{};
    r.pBaseCurve = base;
    r.pTopCurve = top;
    return r;
}

}  // namespace spacekit_test
