// Walks the planar road: an arc through three points becomes the spline library's interchange
// curve, printed in the library's text form, and is recognised back as the same arc.
#include "planekit.h"

#include <cstdio>

namespace {

void PrintArc(const char* title, const GArc2d& arc)
{
    std::printf("%s\n  center (%.12g, %.12g), major axis (%.12g, %.12g), ratio %g, %s\n  angles %.12g to %.12g\n",
                title, arc.center.x, arc.center.y, arc.majorAxis.x, arc.majorAxis.y, arc.minorMajorRatio,
                arc.orientation != 0 ? "counter-clockwise" : "clockwise", arc.startAngle, arc.endAngle);
}

}  // namespace

int main()
{
    const tagGPosition2d start{3.0, 0.0};
    const tagGPosition2d through{0.0, 3.0};
    const tagGPosition2d end{-3.0, 0.0};
    GArc2d arc{};
    long status = 0;
    // The end point goes in before the point passed on the way, so swapping the last two points
    // would give a different arc. These three lie on the circle of radius 3 about the origin, and
    // the arc runs over its upper half.
    ZKArcByStEndPtOn2d(&start, &end, &through, &arc, &status);
    if (status != 0) {
        std::printf("arc construction failed: status %ld\n", status);
        return 1;
    }
    PrintArc("arc through (3, 0), (0, 3), (-3, 0):", arc);

    ZDLbsp_curve* curve = nullptr;
    ZKGArc2dToZDLbsp_curve(&arc, &curve, &status);
    if (status != 0) {
        std::printf("conversion to the interchange curve failed: status %ld\n", status);
        // A failed conversion still hands the curve pointer, null from the start, to the free
        // call. The separate rc keeps that call from overwriting status.
        long rc = 0;
        BSfreecv(&rc, curve);
        return 1;
    }
    std::printf("the spline library's curve (poles weighted):\n");
    std::fflush(stdout);
    BSprintbspc(stdout, nullptr, curve, 0);
    std::fflush(stdout);

    GArc2d back{};
    ZKZDLbsp_curveToGArc2d(curve, &back, &status);
    // Freed before status is tested, so the success and failure paths both release the curve
    // exactly once.
    long rc = 0;
    BSfreecv(&rc, curve);
    if (status != 0) {
        std::printf("recognition failed: status %ld\n", status);
        return 1;
    }
    PrintArc("recognised back:", back);
    return 0;
}
