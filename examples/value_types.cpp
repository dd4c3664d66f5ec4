// Walks the value types of vectorbase: builds positions, vectors and a transform, moves a few
// points with it, ranges them into a box, dumps box and transform as text, and converts a
// view's GDI world transform through gdibridge.
#include "gdibridge.h"
#include "vectorbase.h"

#include <cstdio>

int main()
{
    std::printf("tolerances: distance %g, relative %g, fit %g\n", GetDistanceTolerance(), GetRelativeTolerance(),
                GetFitTolerance());

    // A quarter turn (cosine 0, sine 1) about the vertical axis through (1, 1, 0), then a move
    // up and along x.
    const tagGUnitVector up = BuildUnitVector(0, 0, 5);  // normalised: (0, 0, 1)
    const tagGPosition pivot = BuildPosition(1, 1, 0);
    const tagGTransf move = RotateTransf(0.0, 1.0, up, pivot) * TranslateTransf(BuildVector(10, 0, 2));

    // The corners of a unit square, moved.
    tagGPosition corners[4] = {BuildPosition(0, 0, 0), BuildPosition(1, 0, 0), BuildPosition(1, 1, 0),
                               BuildPosition(0, 1, 0)};
    for (tagGPosition& p : corners) {
        const tagGPosition before = p;
        p *= move;
        std::printf("(%g, %g, %g) -> (%.6f, %.6f, %.6f)\n", before.x, before.y, before.z, p.x, p.y, p.z);
    }
    const tagGBox range = BuildBox(4, corners);
    std::printf("the moved square spans %.6f by %.6f\n", range.high.x - range.low.x, range.high.y - range.low.y);

    long status = 0;
    GPrint_to_File(stdout, range, &status);
    GPrint_to_File(stdout, move, &status);

    // A view's world transform: a quarter turn scaled by 2 and shifted by (5, 7).
    const XFORM view = {0, 2, -2, 0, 5, 7};
    tagGTransf viewTransf;
    if (ConvertXFORMToGTransf(&view, &viewTransf) != 0) {
        std::printf("the view transform is not a similarity\n");
        return 1;
    }
    const tagGPosition mapped = BuildPosition(1, 0, 0) * viewTransf;
    std::printf("view: scaling %g, rotation %u, reflection %u; (1, 0) goes to (%g, %g)\n", viewTransf.scaling,
                static_cast<unsigned>(viewTransf.hasRot), static_cast<unsigned>(viewTransf.hasRef), mapped.x, mapped.y);
    XFORM back;
    ConvertGTransfToXFORM(&viewTransf, &back);
    std::printf("and back: (%g, %g, %g, %g, %g, %g)\n", back.eM11, back.eM12, back.eM21, back.eM22, back.eDx, back.eDy);

    RECT pixels;
    ConvertGBoxToRECT(&range, &pixels);
    std::printf("the box in pixels: left %ld, top %ld, right %ld, bottom %ld\n", static_cast<long>(pixels.left),
                static_cast<long>(pixels.top), static_cast<long>(pixels.right), static_cast<long>(pixels.bottom));
    return 0;
}
