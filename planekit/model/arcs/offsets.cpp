// Offsets of arcs, ellipses and rectangles: exact for circles and rectangles, through the spline
// library for the other shapes.
#include "model_support.h"

#include <cfloat>
#include <cstring>

using namespace planekit;

namespace {

// A zero-filled typed record block of the given type in `out`; 6 when the heap refuses.
template <typename R>
R* NewBlock(GTypedCurve2d* out, unsigned char type, Status& st)
{
    // The block has the same size whichever record type is asked for, so the type tag alone tells
    // a later reader how to interpret it.
    out->pRecord = ZKAlloc(static_cast<long>(ZK_CURVE2D_BLOCK_SIZE));
    if (out->pRecord == nullptr) {
        // On this path the type tag is not written and pRecord stays null, so there is nothing for
        // the caller to undo.
        st.Fail(ZK_NO_MEMORY);
        return nullptr;
    }
    std::memset(out->pRecord, 0, ZK_CURVE2D_BLOCK_SIZE);
    out->type = type;
    return static_cast<R*>(out->pRecord);
}

// Releases a typed result that could not be completed (its arrays and its block).
void DropTyped(GTypedCurve2d* out)
{
    long ignored = 0;
    ZKGTypedCurveFreeMem2d(out, &ignored);
    // The pointer is cleared after the release so that the caller cannot free or read the block a
    // second time.
    out->pRecord = nullptr;
}

// Undoes NewBlock when the record could not be filled.
void DropBlock(GTypedCurve2d* out)
{
    // Just the block itself is freed here. Results that own further arrays have to go through
    // DropTyped instead.
    ZKFree(out->pRecord);
    out->pRecord = nullptr;
}

// The general offset of a non-circular element through the library: the offset curve becomes
// a B-spline typed curve (127) in `out`; every piece the library handed back, the piece array
// and the offset curve are released on every path.
void LibraryOffset(const ZDLbsp_curve* curve, double distance, const tagGPosition2d& side, GTypedCurve2d* out,
                   Status& st)
{
    // The library expects a point in space even though the offset is asked for in two dimensions.
    const Point3 s = Lift(side);
    const long mode = 0;
    const long dimension = 2;
    ZDLbsp_curve* offset = nullptr;
    ZDLbsp_curve** pieces = nullptr;
    long numPieces = 0;
    long rc = 0;
    BSOffsetCurveAndPieces(&rc, curve, &distance, s.v, &mode, &dimension, &offset, &numPieces, &pieces);
    // A nonzero rc has already been recorded by Library. The second branch covers the remaining
    // case, a call that reports success but hands back no curve, which would otherwise pass
    // unnoticed.
    if (st.Library(rc) && offset != nullptr) {
        long nested = 0;
        ZKZDLbsp_curveToGTypedCurve2d(offset, GEOM_BSPCURVE2D, out, &nested);
        if (!st.Take(nested))
            DropTyped(out);
    } else if (rc == 0) {
        st.Fail(ZK_LIBRARY_ERROR);
    }
    // Two kinds of release are needed: each piece is a library curve and goes to BSfreecv, while
    // the array that holds them goes to ZKFree. Empty slots in the array are skipped.
    if (pieces != nullptr) {
        for (long i = 0; i < numPieces; ++i) {
            if (pieces[i] == nullptr)
                continue;
            long freed = 0;
            BSfreecv(&freed, pieces[i]);
            if (freed != 0)
                st.Fail(ZK_LIBRARY_ERROR);
        }
        ZKFree(pieces);
    }
    if (offset != nullptr) {
        long freed = 0;
        BSfreecv(&freed, offset);
        if (freed != 0)
            st.Fail(ZK_LIBRARY_ERROR);
    }
}

// The concentric circle or arc of radius R + distance (side outside) or R - distance.
template <typename E>
void ConcentricOffset(const E& from, double newRadius, E* result, Status& st)
{
    // An inward offset larger than the radius arrives here as a negative number, such as 5 - 7 =
    // -2, and is refused together with radii too small to keep.
    if (newRadius < GetDistanceTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double r = Length(from.majorAxis);
    // Scaling the old axis keeps its direction, so parameter 0 of the result lies on the same ray
    // from the centre as before. Everything except the axis is copied from the source, so an arc
    // keeps its angles.
    const tagGVector2d axis = Scale(newRadius / r, from.majorAxis);
    if (Length(axis) < DBL_EPSILON) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    *result = from;
    result->majorAxis = axis;
}

}  // namespace

void ZKArcGetOffsetArc2d(const GArc2d* arc, double distance, const tagGPosition2d* side, GArc2d* result, long* status)
{
    Status st(status);
    const double r = Length(arc->majorAxis);
    if (arc->minorMajorRatio != 1.0 || r < GetDistanceTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The side is judged by its distance from the centre against the radius. For radius 5 and
    // distance 2, a side point 8 away gives radius 7 and one 3 away gives 3. A point exactly on
    // the circle counts as inside.
    const bool outside = Distance(*side, arc->center) > r;
    ConcentricOffset(*arc, outside ? r + distance : r - distance, result, st);
}

void ZKEllipseOffset2d(const GEllipse2d* e, double distance, const tagGPosition2d* side, GEllipse2d* result,
                       long* status)
{
    Status st(status);
    const double r = Length(e->majorAxis);
    if (e->minorMajorRatio != 1.0 || r < GetDistanceTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    double t = 0.0;
    long nested = 0;
    ZKEllipseGetParameterFromPosition2d(e, side, &t, &nested);
    if (!st.Take(nested))
        return;
    // The curve point in the direction of the side point is compared with the side point itself.
    // If the curve point is farther from the centre, the offset goes inward; a side point on the
    // curve makes it go outward, and one at the centre inward.
    const tagGPosition2d p = EllipsePoint(*e, t);
    const bool inward = Distance(p, e->center) > Distance(*side, e->center);
    ConcentricOffset(*e, inward ? r - distance : r + distance, result, st);
}

// A circular arc gives an exact arc record. Other arcs are converted to a library curve and come
// back as a B-spline, so the caller must look at the type of the result before reading it.
void ZKArcCEOffset2d(const GArc2d* arc, double distance, const tagGPosition2d* side, GTypedCurve2d* result,
                     long* status)
{
    Status st(status);
    long circular = 0, nested = 0;
    ZKArcIsCircular2d(arc, &circular, &nested);
    if (!st.Take(nested))
        return;
    if (circular != 0) {
        GArc2d* out = NewBlock<GArc2d>(result, GEOM_ARC2D, st);
        if (out == nullptr)
            return;
        ZKArcGetOffsetArc2d(arc, distance, side, out, &nested);
        // The block was allocated before the offset was known to exist, so a refused offset has to
        // give it back.
        if (!st.Take(nested))
            DropBlock(result);
        return;
    }
    const double b = Length(arc->majorAxis) * std::fabs(arc->minorMajorRatio);
    double t = 0.0;
    ZKArcGetParameterFromPosition2d(arc, side, &t, &nested);
    if (!st.Take(nested))
        return;
    const tagGPosition2d p = EllipsePoint(*arc, t);
    // An inward offset may not exceed the minor radius. An axis of 5 with ratio 0.4 has a minor
    // radius of 2, so an inward distance of 3 is refused. Outward offsets are not limited here.
    if (Distance(*side, arc->center) < Distance(p, arc->center) && b < distance) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The holder is declared after st and is therefore destroyed before it, so st still exists
    // while the library curve is given back, on the early return as well.
    LibraryCurve lib(st);
    ZKGArc2dToZDLbsp_curve(arc, lib.address(), &nested);
    if (!st.Take(nested))
        return;
    LibraryOffset(lib.get(), distance, *side, result, st);
}

void ZKEllipseCEOffset2d(const GEllipse2d* e, double distance, const tagGPosition2d* side, GTypedCurve2d* result,
                         long* status)
{
    Status st(status);
    // A distance below the tolerance, zero and negative values included, gives a plain copy of the
    // ellipse, and the side point is not looked at.
    if (distance < GetDistanceTolerance()) {
        GEllipse2d* out = NewBlock<GEllipse2d>(result, GEOM_ELLIPSE2D, st);
        if (out != nullptr)
            *out = *e;
        return;
    }
    long circle = 0, nested = 0;
    ZKEllipseIsCircle2d(e, &circle, &nested);
    if (!st.Take(nested))
        return;
    if (circle != 0) {
        GEllipse2d* out = NewBlock<GEllipse2d>(result, GEOM_ELLIPSE2D, st);
        if (out == nullptr)
            return;
        ZKEllipseOffset2d(e, distance, side, out, &nested);
        if (!st.Take(nested))
            DropBlock(result);
        return;
    }
    const double a = Length(e->majorAxis);
    // The smaller radius is taken from both axes, so a ratio above 1 is handled too. Unlike the
    // arc version, an inward distance equal to this radius is already refused.
    const double m = std::min(a, a * std::fabs(e->minorMajorRatio));
    double t = 0.0;
    ZKEllipseGetParameterFromPosition2d(e, side, &t, &nested);
    if (!st.Take(nested))
        return;
    const tagGPosition2d p = EllipsePoint(*e, t);
    if (Distance(p, e->center) > Distance(*side, e->center) && distance >= m) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve lib(st);
    ZKGEllipse2dToZDLbsp_curve(e, lib.address(), &nested);
    if (!st.Take(nested))
        return;
    LibraryOffset(lib.get(), distance, *side, result, st);
}

void ZKRectangleOffset2d(const GRectangle2d* rect, const tagGPosition2d* side, const double* distance, const long* mode,
                         GTypedCurve2d* result, long* status)
{
    Status st(status);
    // Clearing the pointer first means that the early failure returns leave the caller with a null
    // record and not a stale one.
    result->pRecord = nullptr;
    const double d = *distance;
    // A nonzero mode is handed on to the library and gives a B-spline. Mode 0 is worked out
    // exactly below and gives another rectangle.
    if (*mode != 0) {
        LibraryCurve lib(st);
        long nested = 0;
        ZKGRectangle2dToZDLbsp_curve(rect, lib.address(), &nested);
        if (!st.Take(nested))
            return;
        const Point3 s = Lift(*side);
        const std::int16_t flag = 1;
        const double zero[3] = {0.0, 0.0, 0.0};
        ZDLbsp_curve* offset = nullptr;
        long numPieces = 0, numLoops = 0, rc = 0;
        BSCurveOffset(lib.get(), d, s.v, 0, *mode, 2, &flag, zero, &offset, &numPieces, &numLoops, &rc);
        if (st.Library(rc) && offset != nullptr) {
            ZKZDLbsp_curveToGTypedCurve2d(offset, GEOM_BSPCURVE2D, result, &nested);
            if (!st.Take(nested))
                DropTyped(result);
        } else if (rc == 0) {
            st.Fail(ZK_LIBRARY_ERROR);
        }
        if (offset != nullptr) {
            long freed = 0;
            BSfreecv(&freed, offset);
            if (freed != 0)
                st.Fail(ZK_LIBRARY_ERROR);
        }
        return;
    }
    const tagGVector2d w = rect->widthVector;
    const double width = Length(w);
    // This check comes before the block is allocated, so the return has nothing to release, and it
    // guards the division by the width.
    if (width < DBL_EPSILON) {
        st.Fail(ZK_SHORT_VECTOR);
        return;
    }
    GRectangle2d* out = NewBlock<GRectangle2d>(result, GEOM_RECTANGLE2D, st);
    if (out == nullptr)
        return;
    const tagGVector2d u = Scale(1.0 / width, w);
    const double height = width * std::fabs(rect->heightWidthRatio);
    // The sign of the ratio tells on which side of the width vector the height extends. For width
    // (4,0), ratio 0.5 gives n = (0,1) and ratio -0.5 gives n = (0,-1), both with height 2.
    const tagGVector2d n = rect->heightWidthRatio > 0.0 ? Vec(-u.y, u.x) : Vec(u.y, -u.x);
    // Inward or outward is decided in the rectangle's own frame: a side point within the range
    // box of a turned rectangle may still lie outside it.
    const tagGVector2d rel = Diff(*side, rect->anchorPoint);
    const double along = Dot(rel, u);
    const double across = Dot(rel, n);
    // The comparisons are strict, so a side point lying on an edge counts as outside and makes the
    // rectangle grow.
    const bool inward = along > 0.0 && along < width && across > 0.0 && across < height;
    double newWidth = 0.0, newHeight = 0.0;
    if (inward) {
        // Each pair of opposite edges moves together by twice d, so d may be at most half the
        // shorter side. A 4 by 2 rectangle accepts d = 1 and refuses 1.5.
        if (0.5 * std::min(width, height) < d) {
            st.Fail(ZK_NO_SOLUTION);
            DropBlock(result);
            return;
        }
        // The anchor corner moves by d along both edges while the sides shrink by 2d. A 4 by 2
        // rectangle anchored at (0,0) with d = 0.5 becomes 3 by 1 at (0.5,0.5).
        out->anchorPoint = Add(Add(rect->anchorPoint, d, u), d, n);
        newWidth = width - 2.0 * d;
        newHeight = height - 2.0 * d;
    } else {
        // Outward the same steps run with the opposite sign: the 4 by 2 rectangle becomes 5 by 3
        // at (-0.5,-0.5), with ratio 0.6.
        out->anchorPoint = Add(Add(rect->anchorPoint, -d, u), -d, n);
        newWidth = width + 2.0 * d;
        newHeight = height + 2.0 * d;
    }
    out->widthVector = Scale(newWidth, u);
    if (newWidth < DBL_EPSILON) {
        // A rectangle shrunk to nothing along its width has no ratio to give.
        st.Fail(ZK_NO_SOLUTION);
        DropBlock(result);
        return;
    }
    const double ratio = newHeight / newWidth;
    // The height was computed from the absolute ratio, so the sign is put back here. Without it a
    // rectangle with negative ratio would flip to the other side of its width vector.
    out->heightWidthRatio = rect->heightWidthRatio < 0.0 ? -ratio : ratio;
}
