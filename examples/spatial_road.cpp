// Walks the road of one spatial request: an arc in space becomes a B-spline curve record
// (ZKGArc3dToGBspCurve3d), the record's points are checked on the arc, it is written to a
// stream and read back, and recognised as the same arc again.  Every array is released.
#include "spacekit.h"

#include "comapi.h"

#include <cmath>
#include <cstdio>

namespace {

void PrintArc(const char* title, const GArc& a)
{
    std::printf("%s\n  center (%.12g, %.12g, %.12g), normal (%.6g, %.6g, %.6g)\n"
                "  major axis (%.12g, %.12g, %.12g), ratio %g, angles %.12g to %.12g\n",
                title, a.center.x, a.center.y, a.center.z, a.normal.x, a.normal.y, a.normal.z, a.majorAxis.x,
                a.majorAxis.y, a.majorAxis.z, a.minorMajorRatio, a.startAngle, a.endAngle);
}

}  // namespace

int main()
{
    // A quarter of a circle of radius 2 about (1, 1, 1), in the plane through it normal to (1, 1, 1).
    GArc arc{};
    arc.center = BuildPosition(1.0, 1.0, 1.0);
    arc.normal = BuildUnitVector(1.0, 1.0, 1.0);
    arc.majorAxis = BuildVector(2.0 / std::sqrt(2.0), -2.0 / std::sqrt(2.0), 0.0);
    arc.minorMajorRatio = 1.0;
    arc.startAngle = 0.0;
    arc.endAngle = 2.0 * std::atan(1.0);  // a quarter turn
    PrintArc("the arc:", arc);

    // The request: the arc as a B-spline record whose arrays the caller now owns.
    GBspCurve bsp{};
    long status = 0;
    ZKGArc3dToGBspCurve3d(&arc, &bsp, &status);
    if (status != ZK_OK) {
        std::printf("conversion failed: status %ld\n", status);
        ZKGBspCurveFreeMem(&bsp, &status);
        return 1;
    }
    std::printf("its B-spline curve: order %d, %u poles, %s, length %s\n", bsp.order, bsp.numPoles,
                bsp.rational ? "rational" : "polynomial", bsp.length < 0 ? "not computed" : "known");
    for (std::uint32_t i = 0; i < bsp.numPoles; ++i)
        std::printf("  pole %u (%.12g, %.12g, %.12g) weight %.12g\n", i, bsp.pPoles[i].x, bsp.pPoles[i].y,
                    bsp.pPoles[i].z, bsp.rational ? bsp.pWeights[i] : 1.0);

    // Its points lie on the circle: distance 2 from the centre, in the arc's plane.
    double worst = 0.0;
    for (int i = 0; i <= 8; ++i) {
        const double u = bsp.pKnots[bsp.order - 1] + (bsp.pKnots[bsp.numPoles] - bsp.pKnots[bsp.order - 1]) * i / 8;
        tagGPosition p{};
        tagGUnitVector t{};
        ZKGBspCurvePtTan(&bsp, u, &p, &t, &status);
        worst = std::fmax(worst, std::fabs(GDistance(p, arc.center) - 2.0));
    }
    std::printf("largest distance of a curve point from the circle: %.3g\n", worst);

    // Through a stream and back, as a drawing stores it.
    GTypedCurve tc{};
    tc.type = GEOM_BSPCURVE;
    tc.pRecord = &bsp;
    comapi::MemoryStream stream;
    ZKGTypedCurveWriteToStream(&stream, &tc, &status);
    std::printf("written to a stream: %zu bytes, status %ld\n", stream.bytes().size(), status);
    comapi::MemoryStream in(stream.bytes().data(), stream.bytes().size());
    GTypedCurve back{};
    ZKGTypedCurveReadFromStream(&in, &back, &status);
    std::printf("read back: type %d, status %ld\n", back.type, status);

    GArc again{};
    ZKGBspCurveToGArc(static_cast<const GBspCurve*>(back.pRecord), &again, &status);
    if (status == ZK_OK)
        PrintArc("recognised again as:", again);
    else
        std::printf("not recognised: status %ld\n", status);

    ZKGTypedCurveFreeMem(&back, &status);
    ZKGBspCurveFreeMem(&bsp, &status);
    std::printf("outstanding heap blocks at the end: %ld\n", BSHeapOutstanding());
    return 0;
}
