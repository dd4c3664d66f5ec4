// Shaping a surface record like another one, shared by the typed-surface and typed-geometry
// layers: the arrays, nested curves and loops sized as the model's, no values copied.
#pragma once

#include "model_support.h"

namespace spacekit {

// `out` is a zero-filled block of ZK_SURFACE_BLOCK_SIZE that receives the storage of a record
// of `type` shaped like `model`.  A code without owned storage gets nothing.  False at the
// first failure (status set); what was allocated before stays in `out` for its FreeMem.
bool ShapeSurfaceLike(unsigned char type, const void* model, void* out, Status& st);

// A new typed-curve wrapper in `slot` with a block shaped like `model`; false (status 6, or the
// shaping's) at the first failure, what was had staying in `slot`.
bool ShapeCurveWrapperLike(const GTypedCurve* model, GTypedCurve*& slot, Status& st);

inline bool IsSurfaceCode(unsigned char type)
{
    switch (type) {
    case GEOM_PLANE:
    case GEOM_CONE:
    case GEOM_BSPSURFACE:
    case GEOM_SPHERE:
    case GEOM_TORUS:
    case GEOM_PROJECTION:
    case GEOM_REVOLUTION:
    case GEOM_RULED:
    case GEOM_POLYMESH:
        return true;
    default:
        return false;
    }
}

inline bool IsCurveCode(unsigned char type)
{
    switch (type) {
    case GEOM_LINE:
    case GEOM_LINESTRING:
    case GEOM_COMPLEXSTRING:
    case GEOM_ELLIPSE:
    case GEOM_ARC:
    case GEOM_BSPCURVE:
        return true;
    default:
        return false;
    }
}

}  // namespace spacekit
