// Planar curves in the frame of a plane: typed curves converted between the planar and the
// spatial families (the planar curve lying in z = 0), the transform that takes world
// coordinates into a plane's frame, and with them a planar curve placed in a plane or a spatial
// curve taken into a plane's own x-y coordinates.
#include "model_support.h"

using namespace spacekit;

namespace {

// Planar code = spatial code + 100 for the kinds that have both forms.
bool PlanarPartner(unsigned char spatial, unsigned char& planar)
{
    // Complex strings get no partner here; the two plane transforms answer them with
    // ZK_NOT_AVAILABLE before they ask.
    switch (spatial) {
    case GEOM_LINE:
    case GEOM_LINESTRING:
    case GEOM_ELLIPSE:
    case GEOM_ARC:
    case GEOM_BSPCURVE:
        planar = static_cast<unsigned char>(spatial + 100);
        return true;
    default:
        return false;
    }
}

bool SpatialPartner(unsigned char planar, unsigned char& spatial)
{
    // Reuses PlanarPartner as the single list of supported kinds, and its output is discarded. The
    // check against 100 must come first, because a code of 50 would otherwise wrap to 206 in an
    // unsigned char.
    unsigned char back = 0;
    if (planar < 100 || !PlanarPartner(static_cast<unsigned char>(planar - 100), back))
        return false;
    spatial = static_cast<unsigned char>(planar - 100);
    return true;
}

// The frame-to-world transform of a plane: x along uDirection, y = normal x uDirection.
bool PlaneFrame(const GPlane& plane, tagGTransf& frame, Status& st)
{
    const tagGVector y = Cross(Vec(plane.normal), Vec(plane.uDirection));
    const double len = Length(y);
    // The length is zero when the normal and uDirection are parallel or one of them is zero, and
    // then no frame exists. The negated comparison rejects NaN as well.
    if (!(len >= kEpsilon))
        return st.Fail(ZK_INVALID_ARG);
    // Dividing by the length allows a normal that is not of unit length: (0, 0, 2) with uDirection
    // (1, 0, 0) gives (0, 2, 0), scaled to (0, 1, 0). ZKPointInTypedCurve relies on this, as it
    // copies its caller's normal unscaled.
    tagGUnitVector yAxis{};
    yAxis.x = y.x / len;
    yAxis.y = y.y / len;
    yAxis.z = y.z / len;
    frame = CoordinateTransf(plane.rootPoint, plane.uDirection, yAxis);
    return true;
}

// Releases a scratch spatial typed curve on every path; a failed release is reported only when
// nothing failed before.
class ScratchCurve {
public:
    // Keeps a reference to the status, so the Status object must be declared before this one and
    // outlive it.
    explicit ScratchCurve(Status& st) : st_(st) {}
    // A copy would release the same record a second time.
    ScratchCurve(const ScratchCurve&) = delete;
    ScratchCurve& operator=(const ScratchCurve&) = delete;
    ~ScratchCurve()
    {
        if (curve.pRecord == nullptr)
            return;
        // The release reports into its own variable, so that it cannot overwrite an earlier error
        // before Take combines the two.
        long nested = ZK_OK;
        ZKGTypedCurveFreeMem(&curve, &nested);
        st_.Take(nested);
    }
    GTypedCurve curve{nullptr, 0};

private:
    Status& st_;
};

}  // namespace

// The caller must supply a destination record already allocated for the matching kind and size,
// since the void pointers are cast by type code alone. ZKTransform2dTo3d shows the order: read the
// counts, allocate, then convert.
void ZKTypedCurve2dToTypedCurve3d(const GTypedCurve2d* src, GTypedCurve* dst, long* status)
{
    Status st(status);
    if (src == nullptr || dst == nullptr || src->pRecord == nullptr || dst->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    unsigned char code = 0;
    if (!SpatialPartner(src->type, code)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The type is set before the conversion runs, so it has changed even when the conversion
    // fails.
    dst->type = code;
    const void* a = src->pRecord;
    void* b = dst->pRecord;
    Run(st, [&](long* s) {
        switch (code) {
        case GEOM_LINE:
            ZKLine2dToLine3d(static_cast<const GLine2d*>(a), static_cast<GLine*>(b), s);
            break;
        case GEOM_LINESTRING:
            ZKLineString2dToLineString3d(static_cast<const GLineString2d*>(a), static_cast<GLineString*>(b), s);
            break;
        case GEOM_ELLIPSE:
            ZKEllipse2dToEllipse3d(static_cast<const GEllipse2d*>(a), static_cast<GEllipse*>(b), s);
            break;
        case GEOM_ARC:
            ZKArc2dToArc3d(static_cast<const GArc2d*>(a), static_cast<GArc*>(b), s);
            break;
        default:
            ZKBspCurve2dToBspCurve3d(static_cast<const GBspCurve2d*>(a), static_cast<GBspCurve*>(b), s);
            break;
        }
    });
}

// The counterpart of ZKTypedCurve2dToTypedCurve3d, with the same demand for a destination record
// allocated beforehand.
void ZKTypedCurve3dToTypedCurve2d(const GTypedCurve* src, GTypedCurve2d* dst, long* status)
{
    Status st(status);
    if (src == nullptr || dst == nullptr || src->pRecord == nullptr || dst->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    unsigned char code = 0;
    if (!PlanarPartner(src->type, code)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    dst->type = code;
    const void* a = src->pRecord;
    void* b = dst->pRecord;
    Run(st, [&](long* s) {
        // The switch uses the source type because code already holds the planar value, which is
        // 100 higher. The default can only be the B-spline, as PlanarPartner has turned away other
        // kinds.
        switch (src->type) {
        case GEOM_LINE:
            ZKLine3dToLine2d(static_cast<const GLine*>(a), static_cast<GLine2d*>(b), s);
            break;
        case GEOM_LINESTRING:
            ZKLineString3dToLineString2d(static_cast<const GLineString*>(a), static_cast<GLineString2d*>(b), s);
            break;
        case GEOM_ELLIPSE:
            ZKEllipse3dToEllipse2d(static_cast<const GEllipse*>(a), static_cast<GEllipse2d*>(b), s);
            break;
        case GEOM_ARC:
            ZKArc3dToArc2d(static_cast<const GArc*>(a), static_cast<GArc2d*>(b), s);
            break;
        default:
            ZKBspCurve3dToBspCurve2d(static_cast<const GBspCurve*>(a), static_cast<GBspCurve2d*>(b), s);
            break;
        }
    });
}

// Inverts the frame-to-world transform. For a plane rooted at (5, 0, 0) with the world's own axes,
// the point (7, 3, 0) becomes (2, 3, 0). The output is written only when the plane has a valid
// frame.
void ZKTransformPlaneXy(const GPlane* plane, tagGTransf* out, long* status)
{
    Status st(status);
    if (plane == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGTransf frame{};
    if (!PlaneFrame(*plane, frame, st))
        return;
    *out = frame.Inverse();
}

// Lifts the curve into a scratch spatial curve at z = 0, then moves that into the plane. With the
// root at (5, 0, 0) and the world's axes, the planar point (2, 3) becomes (2, 3, 0) and ends at
// (7, 3, 0).
void ZKTransform2dTo3d(const GTypedCurve2d* curve, const GPlane* plane, GTypedCurve* out, long* status)
{
    Status st(status);
    if (curve == nullptr || plane == nullptr || out == nullptr || curve->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Tested before SpatialPartner, which would refuse this kind too, but with ZK_INVALID_ARG.
    if (curve->type == GEOM_COMPLEXSTRING2D) {
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    tagGTransf frame{};
    if (!PlaneFrame(*plane, frame, st))
        return;
    unsigned char code = 0;
    if (!SpatialPartner(curve->type, code)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Lines, ellipses and arcs have no arrays to size, so these stay 0 for them.
    unsigned long count = 0;
    unsigned char order = 0;
    long rational = 0;
    if (code == GEOM_LINESTRING) {
        count = static_cast<const GLineString2d*>(curve->pRecord)->numPoints;
    } else if (code == GEOM_BSPCURVE) {
        const GBspCurve2d* b = static_cast<const GBspCurve2d*>(curve->pRecord);
        count = b->numPoles;
        order = b->order;
        rational = b->rational;
    }
    ScratchCurve scratch(st);
    if (!Run(st, [&](long* s) { ZKGTypedCurveAllocMem(code, count, order, rational, &scratch.curve, s); }) ||
        !Run(st, [&](long* s) { ZKTypedCurve2dToTypedCurve3d(curve, &scratch.curve, s); }))
        return;
    Run(st, [&](long* s) { ZKTypedCurveTransform(&scratch.curve, &frame, out, s); });
}

void ZKTransform3dTo2d(const GTypedCurve* curve, const GPlane* plane, GTypedCurve2d* out, long* status)
{
    Status st(status);
    if (curve == nullptr || plane == nullptr || out == nullptr || curve->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (curve->type == GEOM_COMPLEXSTRING) {
        st.Fail(ZK_NOT_AVAILABLE);
        return;
    }
    // Settled before any transform or allocation, so an unsupported kind fails without work to
    // undo.
    unsigned char code = 0;
    if (!PlanarPartner(curve->type, code)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGTransf toPlane{};
    if (!Run(st, [&](long* s) { ZKTransformPlaneXy(plane, &toPlane, s); }))
        return;
    ScratchCurve scratch(st);
    if (!Run(st, [&](long* s) { ZKTypedCurveTransform(curve, &toPlane, &scratch.curve, s); }))
        return;
    // The sizes are read from the transformed curve, because that is the record copied into the
    // planar result.
    unsigned long count = 0;
    unsigned char order = 0;
    long rational = 0;
    if (scratch.curve.type == GEOM_LINESTRING) {
        count = static_cast<const GLineString*>(scratch.curve.pRecord)->numPoints;
    } else if (scratch.curve.type == GEOM_BSPCURVE) {
        const GBspCurve* b = static_cast<const GBspCurve*>(scratch.curve.pRecord);
        count = b->numPoles;
        order = b->order;
        rational = b->rational;
    }
    // Built aside and handed over only when complete: a failure leaves out as it was and keeps
    // nothing allocated, and a success releases what out held before.
    GTypedCurve2d result{nullptr, 0};
    // The status of this release is dropped, because the error that led here is already in st.
    auto drop = [&]() {
        long ignored = ZK_OK;
        ZKGTypedCurveFreeMem2d(&result, &ignored);
    };
    if (!Run(st,
             [&](long* s) { ZKGTypedCurve2dAllocMem(code, static_cast<long>(count), order, rational, &result, s); })) {
        drop();
        return;
    }
    if (!Run(st, [&](long* s) { ZKTypedCurve3dToTypedCurve2d(&scratch.curve, &result, s); })) {
        drop();
        return;
    }
    // A record already in out is released here, so out must start with a null pRecord or one that
    // ZKGTypedCurveFreeMem2d can free. This waits until the new curve is complete. The final
    // assignment then hands the record over, and result has no destructor that would free it.
    if (out->pRecord != nullptr) {
        long nested = ZK_OK;
        ZKGTypedCurveFreeMem2d(out, &nested);
        if (!st.Take(nested)) {
            drop();
            return;
        }
    }
    *out = result;
}
