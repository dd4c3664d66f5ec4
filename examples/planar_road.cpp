// Walks the planar road: an arc through three points becomes the spline library's curve, then
// a planar B-spline record, and is recognised back as the same arc.
#include "planekit.h"

#include <cstdio>

namespace {

void PrintArc(const char* title, const GArc2d& arc)
{
    std::printf("%s\n  center (%g, %g), major axis (%g, %g), ratio %g, %s\n  angles %.12g to %.12g\n", title,
                arc.center.x, arc.center.y, arc.majorAxis.x, arc.majorAxis.y, arc.minorMajorRatio,
                arc.orientation != 0 ? "counter-clockwise" : "clockwise", arc.startAngle, arc.endAngle);
}

void PrintSpline(const GBspCurve2d& bsp)
{
    std::printf("B-spline: order %u, %u poles, %u knots, %s, form %u, scope %u\n", unsigned(bsp.order),
                unsigned(bsp.numPoles), unsigned(bsp.numKnots), bsp.rational != 0 ? "rational" : "polynomial",
                unsigned(bsp.form), unsigned(bsp.scope));
    for (std::uint32_t i = 0; i < bsp.numPoles; ++i)
        std::printf("  pole %u (%.12g, %.12g) weight %.12g\n", unsigned(i), bsp.pPoles[i].x, bsp.pPoles[i].y,
                    bsp.rational != 0 ? bsp.pWeights[i] : 1.0);
    std::printf("  knots");
    for (std::uint32_t i = 0; i < bsp.numKnots; ++i)
        std::printf(" %g", bsp.pKnots[i]);
    std::printf("\n");
}

}  // namespace

int main()
{
    const tagGPosition2d start{3.0, 0.0};
    const tagGPosition2d through{0.0, 3.0};
    const tagGPosition2d end{-3.0, 0.0};
    GArc2d arc{};
    long status = 0;
    ZKArcByStEndPtOn2d(&start, &end, &through, &arc, &status);
    if (status != 0) {
        std::printf("arc construction failed: status %ld\n", status);
        return 1;
    }
    PrintArc("arc through (3, 0), (0, 3), (-3, 0):", arc);

    GBspCurve2d bsp{};
    ZKGArc2dToGBspCurve2d(&arc, &bsp, &status);
    if (status != 0) {
        std::printf("conversion to a B-spline failed: status %ld\n", status);
        return 1;
    }
    PrintSpline(bsp);

    GArc2d back{};
    ZKGBspCurve2dToGArc2d(&bsp, &back, &status);
    ZKFree(bsp.pPoles);
    ZKFree(bsp.pWeights);
    ZKFree(bsp.pKnots);
    if (status != 0) {
        std::printf("recognition failed: status %ld\n", status);
        return 1;
    }
    PrintArc("recognised back:", back);
    return 0;
}
