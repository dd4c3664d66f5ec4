// Sample records of every spatial kind on the heap, every field set to something a format must
// carry, and their release: shared by the tests of the stream format and of the text forms.
#pragma once

#include "spatial_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace spacekit_test {

// Builds typed curves and surfaces in heap records obtained from the library's allocators, then
// fills them with fixed, easily told values. SampleString is the common building block:
// SampleLoops turns its record into a boundary loop, and SampleSurface uses both, the loops on
// bounded kinds and the string as the curve that is revolved. Nested curves and surfaces are
// separate ZKAlloc blocks, reached only through the outer record. A caller passes that outer
// record to Release once it is done, which makes a single library call and checks its status.
inline GTypedCurve* NewCurve(unsigned char type, unsigned long count = 0, unsigned char order = 0, long rational = 0)
{
    GTypedCurve* tc = static_cast<GTypedCurve*>(ZKAlloc(sizeof(GTypedCurve)));
    long st = 0;
    ZKGTypedCurveAllocMem(type, count, order, rational, tc, &st);
    return tc;
}

// A complex string of a line string, an arc and a rational B-spline whose source curve is an
// ellipse.
inline GTypedCurve SampleString()
{
    GTypedCurve tc{};
    long st = 0;
    ZKGTypedCurveAllocMem(GEOM_COMPLEXSTRING, 0, 0, 0, &tc, &st);
    GComplexString& cs = *static_cast<GComplexString*>(tc.pRecord);
    const unsigned char types[] = {GEOM_LINESTRING, GEOM_ARC, GEOM_BSPCURVE};
    // These arrays are shorter than types because they have entries only for the curves that need
    // them: 3 points for the line string and 4 poles for the B-spline, with nothing for the arc.
    // Order and rational flag apply to the B-spline alone.
    const unsigned long counts[] = {3, 4};
    const unsigned char orders[] = {3};
    const std::int32_t rationals[] = {1};
    ZKComplexStringAlloc(3, types, counts, orders, rationals, &cs, &st);
    cs.form = FORM_OPEN;
    cs.scope = NON_PLANAR;
    GLineString& ls = *static_cast<GLineString*>(cs.pCurves[0].pRecord);
    for (int i = 0; i < 3; ++i)
        ls.pPoints[i] = P(i, i * i, 1);
    ls.form = FORM_OPEN;
    *static_cast<GArc*>(cs.pCurves[1].pRecord) = MakeArc(P(2, 4, 0), U(0, 1, 0), V(1, 0, 0), 1.0, 0.0, 1.0);
    GBspCurve& b = *static_cast<GBspCurve*>(cs.pCurves[2].pRecord);
    // The allocation must be rational for pWeights to be there; the weights run 1, 1.5, 2, 2.5.
    for (int i = 0; i < 4; ++i) {
        b.pPoles[i] = P(i, 0, 2 * i);
        b.pWeights[i] = 1.0 + 0.5 * i;
    }
    // A B-spline needs poles + order knots, here 4 + 3 = 7. The triple knots at both ends clamp
    // the curve, leaving 0.5 as the one interior knot.
    const double k[7] = {0, 0, 0, 0.5, 1, 1, 1};
    std::copy(k, k + 7, b.pKnots);
    // An assigned value, not a measured one: the poles run straight from (0,0,0) to (3,0,6), about
    // 6.7 apart.
    b.length = 3.5;
    b.form = FORM_OPEN;
    b.pCurve = NewCurve(GEOM_ELLIPSE);
    *static_cast<GEllipse*>(b.pCurve->pRecord) = MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 0.5);
    return tc;
}

// One loop: the sample string, moved out of its typed block.
inline GBoundaries SampleLoops()
{
    GBoundaries b{};
    GTypedCurve model = SampleString();
    b.pBoundaries = static_cast<GComplexString*>(ZKAlloc(sizeof(GComplexString)));
    // A shallow copy: the loop now points at the same curve array as the model's record.
    b.pBoundaries[0] = *static_cast<const GComplexString*>(model.pRecord);
    b.numBoundaries = 1;
    // Frees just the emptied outer block. Releasing the model as a typed curve instead would also
    // give up the curves that the loop still uses.
    ZKFree(model.pRecord);
    return b;
}

// A surface of the kind, every field set to something the text must carry.
inline GTypedSurface SampleSurface(unsigned char type)
{
    GTypedSurface ts{};
    long st = 0;
    // The sizes are passed for every kind but matter to the B-spline surface: 3 by 2 poles, order
    // 2 both ways, rational.
    ZKGTypedSurfaceAllocMem(type, 3, 2, 2, 2, 1, &ts, &st);
    void* r = ts.pRecord;
    switch (type) {
    case GEOM_PLANE: {
        GPlane& p = *static_cast<GPlane*>(r);
        p.rootPoint = P(1, 2, 3);
        p.normal = U(0, 0, 1);
        p.uDirection = U(1, 0, 0);
        p.boundaries = SampleLoops();
        p.reverseV = 1;
        p.uvRange = UV_RANGE_BOTH;
        p.uMin = -1;
        p.vMin = -2;
        p.uMax = 3;
        p.vMax = 4;
        break;
    }
    case GEOM_CONE: {
        GCone& c = *static_cast<GCone*>(r);
        c.ellipse = MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(2, 0, 0), 1.0);
        // Sine and cosine must describe one angle: 0.36 + 0.64 = 1.
        c.sineAngle = 0.6;
        c.cosineAngle = 0.8;
        c.boundaries = SampleLoops();
        c.reverseU = 1;
        c.uvRange = UV_RANGE_BOTH;
        c.uMin = 0.1;
        c.vMax = 0.9;
        c.cappedWPlanes = 1;
        break;
    }
    case GEOM_SPHERE: {
        GSphere& s = *static_cast<GSphere*>(r);
        s.center = P(1, 1, 1);
        s.originDir = U(1, 0, 0);
        s.poleDir = U(0, 0, 1);
        s.radius = 3;
        s.uvRange = UV_RANGE_PARAMETERS;
        s.uMax = 2;
        s.cappedWPlanes = 1;
        break;
    }
    case GEOM_TORUS: {
        GTorus& t = *static_cast<GTorus*>(r);
        t.center = P(0, 0, -1);
        t.majorRadius = 5;
        t.minorRadius = 1;
        t.normal = U(0, 0, 1);
        t.originDir = U(0, 1, 0);
        t.reverseV = 1;
        break;
    }
    case GEOM_BSPSURFACE: {
        GBspSurface& s = *static_cast<GBspSurface*>(r);
        // The u index runs fastest: i = 4 gives pole (1, 1, 0.4) with weight 1.4.
        for (int i = 0; i < 6; ++i) {
            s.pPoles[i] = P(i % 3, i / 3, 0.1 * i);
            s.pWeights[i] = 1 + 0.1 * i;
        }
        // Knot counts are again poles + order: 3 + 2 = 5 in u and 2 + 2 = 4 in v.
        const double uk[5] = {0, 0, 0.5, 1, 1};
        const double vk[4] = {0, 0, 1, 1};
        std::copy(uk, uk + 5, s.pUKnots);
        std::copy(vk, vk + 4, s.pVKnots);
        s.length = -1;
        s.posOrient = 1;
        s.uForm = FORM_OPEN;
        s.vForm = FORM_OPEN;
        s.uParamEdge = DEGENERATE_NONE;
        s.vParamEdge = DEGENERATE_LOW;
        s.pSurface = static_cast<GTypedSurface*>(ZKAlloc(sizeof(GTypedSurface)));
        ZKGTypedSurfaceAllocMem(GEOM_PLANE, 0, 0, 0, 0, 0, s.pSurface, &st);
        static_cast<GPlane*>(s.pSurface->pRecord)->normal = U(0, 0, 1);
        static_cast<GPlane*>(s.pSurface->pRecord)->uDirection = U(1, 0, 0);
        const tagGPosition2d corners[] = {BuildPosition2d(0, 0), BuildPosition2d(1, 0), BuildPosition2d(1, 1)};
        ZKGBoundaries2dFromNGPosition2ds(3, corners, &s.boundaries2d, &st);
        s.boundaries = SampleLoops();
        s.uvRange = UV_RANGE_BOTH;
        s.uMax = 1;
        s.vMax = 1;
        break;
    }
    case GEOM_PROJECTION: {
        GProjection& p = *static_cast<GProjection*>(r);
        p.projVec = V(0, 0, 5);
        p.pCurve = NewCurve(GEOM_LINE);
        *static_cast<GLine*>(p.pCurve->pRecord) = GLine{P(0, 0, 0), U(1, 0, 0), 0.0, 2.0};
        p.isOrtho = 1;
        p.cappedWPlanes = 1;
        break;
    }
    case GEOM_REVOLUTION: {
        GRevolution& v = *static_cast<GRevolution*>(r);
        v.center = P(0, 0, 1);
        v.axis = U(0, 0, 1);
        v.sweepAngle = 1.5;
        // Only the typed block is allocated here, since SampleString returns one whose record is
        // already made. NewCurve would add a second record, lost on the assignment.
        v.pCurve = static_cast<GTypedCurve*>(ZKAlloc(sizeof(GTypedCurve)));
        *v.pCurve = SampleString();
        v.isCoplanar = 1;
        break;
    }
    case GEOM_RULED: {
        GRuled& g = *static_cast<GRuled*>(r);
        g.pBaseCurve = NewCurve(GEOM_ELLIPSE);
        *static_cast<GEllipse*>(g.pBaseCurve->pRecord) = MakeEllipse(P(0, 0, 0), U(0, 0, 1), V(1, 0, 0), 0.5);
        g.pTopCurve = NewCurve(GEOM_LINESTRING, 2);
        static_cast<GLineString*>(g.pTopCurve->pRecord)->pPoints[1] = P(1, 1, 1);
        // This is a bare B-spline surface with no typed block around it, so it is cleared before
        // its own allocator fills in the arrays.
        g.pSurface = static_cast<GBspSurface*>(ZKAlloc(sizeof(GBspSurface)));
        *g.pSurface = GBspSurface{};
        ZKGBspSurfaceAllocMem(2, 2, 2, 2, 0, g.pSurface, &st);
        // One knot array serves both directions, as each has 2 poles and order 2.
        const double k[4] = {0, 0, 1, 1};
        std::copy(k, k + 4, g.pSurface->pUKnots);
        std::copy(k, k + 4, g.pSurface->pVKnots);
        g.pSurface->pPoles[1] = P(1, 0, 0);
        g.pSurface->pPoles[2] = P(0, 1, 0);
        g.pSurface->pPoles[3] = P(1, 1, 0);
        g.properties = 2;
        break;
    }
    case GEOM_POLYMESH: {
        GPolyMesh& m = *static_cast<GPolyMesh*>(r);
        ZKPolyMeshAllocMem(4, 1, 0, 1, 1, &m, &st);
        // The mesh arrays are filled from index 1 to 4, not from 0; i = 2 gives point (2, -2, 0)
        // and pV 0.5.
        for (int i = 1; i <= 4; ++i) {
            m.pPoints[i] = P(i, -i, 0);
            m.pNormals[i] = V(0, 0, 1);
            m.pV[i] = 0.25 * i;
        }
        // The entries include a negative and a zero, so a format must keep the sign and the zero
        // to reproduce the list.
        const std::int32_t f[4] = {1, -2, 3, 0};
        std::copy(f, f + 4, m.pFacets);
        break;
    }
    default:
        break;
    }
    return ts;
}

// Holds the kinds that have a case in SampleSurface; a kind added there needs an entry here to be
// covered by loops over this array.
constexpr unsigned char kSurfaceTypes[] = {GEOM_PLANE,      GEOM_CONE,       GEOM_SPHERE, GEOM_TORUS,   GEOM_BSPSURFACE,
                                           GEOM_PROJECTION, GEOM_REVOLUTION, GEOM_RULED,  GEOM_POLYMESH};

// The status starts at -1, so the check rests on what the call writes. EXPECT_EQ records a failure
// without ending the test.
inline void Release(GTypedCurve& tc)
{
    long st = -1;
    ZKGTypedCurveFreeMem(&tc, &st);
    EXPECT_EQ(st, ZK_OK);
}
// The same for a surface, including its loops, source curves and nested surfaces, which have no
// other release here.
inline void Release(GTypedSurface& ts)
{
    long st = -1;
    ZKGTypedSurfaceFreeMem(&ts, &st);
    EXPECT_EQ(st, ZK_OK);
}

}  // namespace spacekit_test
