// One-step conversions between spatial curve kinds.  Those through the interchange curve hold
// it in a guard that releases it on every path; a failed release is status 1 only when nothing
// failed before.
#include "model_support.h"

#include <algorithm>

using namespace spacekit;

namespace {

// toLibrary(source, &curve, status), then fromLibrary(curve, destination, status).
template <typename Src, typename Dst, typename To, typename From>
void Through(const Src* source, Dst* dest, long* status, To toLibrary, From fromLibrary)
{
    Status st(status);
    if (source == nullptr || dest == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The guard hands out its address before the first step runs, because that step can fail after
    // the library has allocated the curve, and such a half-made curve must be released too.
    LibraryCurve curve(st);
    long nested = ZK_OK;
    toLibrary(source, curve.address(), &nested);
    // The second step runs only when the first succeeded, so fromLibrary does not read a half-made
    // curve.
    if (st.Take(nested)) {
        fromLibrary(curve.get(), dest, &nested);
        st.Take(nested);
    }
    curve.Release();
}

// Nulls the three array pointers before any conversion starts. The last step clears them as well,
// but it is not reached when the first step fails, and the caller would then find its old pointers
// still in the record.
void ClearArrays(GBspCurve* bsp)
{
    if (bsp == nullptr)
        return;
    bsp->pPoles = nullptr;
    bsp->pWeights = nullptr;
    bsp->pKnots = nullptr;
}

}  // namespace

void ZKGArc3dToGBspCurve3d(const GArc* arc, GBspCurve* bsp, long* status)
{
    ClearArrays(bsp);
    Through(arc, bsp, status, ZKGArcToZDLbsp_curve, ZKZDLbsp_curveToGBspCurve);
}

void ZKGEllipse3dToGBspCurve3d(const GEllipse* ellipse, GBspCurve* bsp, long* status)
{
    ClearArrays(bsp);
    Through(ellipse, bsp, status, ZKGEllipseToZDLbsp_curve, ZKZDLbsp_curveToGBspCurve);
}

void ZKGComplexStringToGBspCurve(const GComplexString* cs, GBspCurve* bsp, long* status)
{
    Through(cs, bsp, status, ZKGComplexStringToZDLbsp_curve, ZKZDLbsp_curveToGBspCurve);
}

void ZKGBspCurveToGArc(const GBspCurve* bsp, GArc* arc, long* status)
{
    Through(bsp, arc, status, ZKGBspCurveToZDLbsp_curve, ZKZDLbsp_curveToGArc);
}

void ZKGBspCurve3dToGEllipse3d(const GBspCurve* bsp, GEllipse* ellipse, long* status)
{
    Through(bsp, ellipse, status, ZKGBspCurveToZDLbsp_curve, ZKZDLbsp_curveToGEllipse);
}

void ZKGBspCurveToGLine(const GBspCurve* bsp, GLine* line, long* status)
{
    Status st(status);
    // A straight segment has order 2 and two poles, hence 2 + 2 = 4 knots. The poles of this
    // record are already unweighted, so they are the end points as they stand and no library curve
    // is needed.
    if (bsp == nullptr || line == nullptr || bsp->pPoles == nullptr || bsp->order != 2 || bsp->numPoles != 2 ||
        bsp->numKnots != 4) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    long nested = ZK_OK;
    ZKGLineBy2Pts(&bsp->pPoles[0], &bsp->pPoles[1], line, &nested);
    st.Take(nested);
}

void ZKGBspCurveToGLineString(const GBspCurve* bsp, GLineString* ls, long* status)
{
    Status st(status);
    if (ls == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ls->pPoints = nullptr;
    // At order 2 the poles are the vertices of the polyline, which is why they can be copied
    // without evaluating the curve. Higher orders are refused.
    if (bsp == nullptr || bsp->order != 2 || (bsp->numPoles != 0 && bsp->pPoles == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ls->numPoints = bsp->numPoles;
    ls->pPoints = AllocArray<tagGPosition>(bsp->numPoles);
    if (ls->pPoints == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    std::copy(bsp->pPoles, bsp->pPoles + bsp->numPoles, ls->pPoints);
    ls->form = bsp->form;
    ls->scope = bsp->scope;
}
