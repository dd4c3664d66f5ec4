// BSCurveOffset and BSOffsetCurveAndPieces: the offset of one planar curve.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "offset_core.h"

namespace splinecore {
namespace offset {
namespace {

using ext::OwnedCurve;

// The result goes to offsetMember as `closed`, so a curve whose ends merely coincide within
// tolerance still gets its last offset piece joined to its first.
bool endsMeet(const ZDLbsp_curve* c)
{
    return c->closed || Norm(ext::pointAt(c, ext::firstParam(c)) - ext::pointAt(c, ext::lastParam(c))) <= DistanceTol();
}

// The side of the offset from a side point in the curve's plane or from the plane normal.
long resolveSide(const ZDLbsp_curve* c, const double* sideOrNormal, double distance, Side& s)
{
    const double tol = DistanceTol();
    // The negated comparison turns away zero and anything within tolerance. Afterwards s.dist
    // holds the magnitude, and only the sign of distance can still matter.
    if (!std::isfinite(distance) || !(std::fabs(distance) > tol))
        return BSINARG;
    s.dist = std::fabs(distance);
    const V3 v = Load(sideOrNormal);
    if (!IsFinite(v))
        return BSINARG;
    V3 n{0, 0, 1};
    bool straight = false;
    const bool planar = curvePlane(c, n, straight);
    if (!planar && !straight)
        return BSINARG;
    // One argument has two readings. It is a plane normal only if it has unit length and is
    // parallel to the curve's own normal, either way round; the sign of distance then picks the
    // side. Otherwise it is a side point and the sign is ignored. For a curve in the xy plane, (0,
    // 0, 1) is a normal and (0, 5, 0) a point.
    if (planar && std::fabs(Norm(v) - 1.0) < 1e-9 && std::fabs(Dot(v, n)) > 1.0 - 1e-9) {
        s.normal = v;
        s.sense = distance > 0 ? 1.0 : -1.0;
        return BSSUCC;
    }
    double u = 0.0, foot[3], miss = 0.0;
    long rc = 0;
    BSProjectPointOnCurve(c, sideOrNormal, &u, foot, &miss, &rc);
    if (rc != 0)
        return rc;
    // A point on the curve itself favours neither side.
    if (miss <= tol)
        return BSINARG;
    // A straight curve has no plane of its own, so it takes the one it spans with the side point.
    // A zero cross product means the point lies on the line's extension, where no such plane
    // exists.
    if (straight) {
        const V3 a = ext::pointAt(c, ext::firstParam(c)), b = ext::pointAt(c, ext::lastParam(c));
        const V3 cr = Cross(b - a, v - a);
        if (!(Norm(cr) > 0.0))
            return BSINARG;
        n = (1.0 / Norm(cr)) * cr;
    }
    double d[6];
    ext::evalAt(c, u, 1, d);
    // N is the direction that sense 1 stands for. With tangent (1, 0, 0), normal (0, 0, 1) and
    // side point (0, 5, 0) over foot (0, 0, 0), N is (0, -1, 0), the dot product is -5 and sense
    // becomes -1.
    const V3 N = Cross(Load(d + 3), n);
    s.normal = n;
    s.sense = Dot(v - Load(foot), N) >= 0.0 ? 1.0 : -1.0;
    return BSSUCC;
}

int fitOrder(const ZDLbsp_curve* c)
{
    // Low orders are raised to 4, so a curve of order 2 is fitted with order 4; higher ones are
    // kept up to BS_MAX_ORDER.
    return std::min(BS_MAX_ORDER, std::max<int>(4, c->order));
}

// The fitted pieces of the curve's offset.
long offsetPieces(const ZDLbsp_curve* c, const double* sideOrNormal, double distance, long mode,
                  std::vector<Piece>& pieces, long* loops)
{
    if (CheckCurve(c) != BSSUCC || !sideOrNormal)
        return BSINARG;
    Side s;
    long rc = resolveSide(c, sideOrNormal, distance, s);
    if (rc != 0)
        return rc;
    rc = offsetMember(c, 0, s, mode == 1, endsMeet(c), pieces, loops);
    if (rc != 0)
        return rc;
    // Fitting has to follow offsetMember, because trimming and joining work on the samples.
    for (Piece& p : pieces) {
        rc = fitPiece(p, fitOrder(c));
        if (rc != 0)
            return rc;
    }
    return BSSUCC;
}

}  // namespace
}  // namespace offset
}  // namespace splinecore

using namespace splinecore;
using namespace splinecore::offset;

extern "C" void BSCurveOffset(const ZDLbsp_curve* curve, double distance, const double* sideOrNormal, long reserved,
                              long mode, long dimension, const int16_t* flag, const void* reservedBlock,
                              ZDLbsp_curve** offset, long* numPieces, long* numLoops, long* rc)
{
    (void)reserved;
    (void)flag;
    (void)reservedBlock;
    if (!rc)
        return;
    // Outputs are cleared before the arguments are checked, so a call that fails leaves no stale
    // pointer or count behind.
    if (offset)
        *offset = nullptr;
    if (numPieces)
        *numPieces = 0;
    if (numLoops)
        *numLoops = 0;
    if (!offset || dimension != 2) {
        *rc = BSINARG;
        return;
    }
    try {
        std::vector<Piece> pieces;
        long loops = 0;
        long r = offsetPieces(curve, sideOrNormal, distance, mode, pieces, &loops);
        ext::OwnedCurve merged;
        if (r == 0)
            r = mergePieces(pieces, 0, pieces.size(), merged);
        if (r == 0) {
            *offset = merged.release();
            if (numPieces)
                *numPieces = static_cast<long>(pieces.size());
            if (numLoops)
                *numLoops = loops;
        }
        *rc = r;
    } catch (const std::bad_alloc&) {
        *rc = BSNOMEMORY;
    }
}

extern "C" void BSOffsetCurveAndPieces(long* rc, const ZDLbsp_curve* curve, const double* distance, const double* side,
                                       const long* mode, const long* dimension, ZDLbsp_curve** offset, long* numPieces,
                                       ZDLbsp_curve*** pieces)
{
    if (!rc)
        return;
    if (offset)
        *offset = nullptr;
    if (numPieces)
        *numPieces = 0;
    if (pieces)
        *pieces = nullptr;
    if (!distance || !mode || !dimension || !offset || !numPieces || !pieces || *dimension != 2) {
        *rc = BSINARG;
        return;
    }
    try {
        std::vector<Piece> list;
        long loops = 0;
        long r = offsetPieces(curve, side, *distance, *mode, list, &loops);
        ext::OwnedCurve merged;
        // The merge reads the fitted pieces, so it must come before the loop below releases their
        // curves.
        if (r == 0)
            r = mergePieces(list, 0, list.size(), merged);
        ZDLbsp_curve** array = nullptr;
        if (r == 0) {
            // The array is obtained while the curves are still owned here. If it fails, their
            // owners free them and the caller receives nothing.
            array = static_cast<ZDLbsp_curve**>(BSAllocMemory(static_cast<long>(sizeof(ZDLbsp_curve*) * list.size())));
            if (!array)
                r = BSNOMEMORY;
        }
        if (r == 0) {
            for (size_t i = 0; i < list.size(); ++i)
                array[i] = list[i].curve.release();
            *offset = merged.release();
            *pieces = array;
            *numPieces = static_cast<long>(list.size());
        }
        *rc = r;
    } catch (const std::bad_alloc&) {
        *rc = BSNOMEMORY;
    }
}
