// B-spline surface records as the typed-surface layer sees them: collapsed edges, closure
// form, knot tolerance, the fit through rows of points, parameters of a position, point and
// outward normal, range box, transform and validity.  Evaluation works on a temporary
// interchange surface released on every path.
#include "library_surface.h"
#include "surface_support.h"

#include <algorithm>

using namespace spacekit;

namespace {

bool ToLibrary(Status& st, const GBspSurface* srf, TemporarySurface& into)
{
    return Run(st, [&](long* s) { ZKGBspSurfaceToZDLbsp_surface(srf, into.address(), s); });
}

// Must hold before a pole is indexed. Weights and knots are not looked at here: KnotsPresent
// covers the knots, and a caller that reads weights tests them separately.
bool Readable(const GBspSurface* srf)
{
    return srf != nullptr && srf->pPoles != nullptr && srf->uNumPoles != 0 && srf->vNumPoles != 0;
}

// All consecutive poles of the run starting at `first`, `stride` apart, are one point.
bool Collapsed(const tagGPosition* poles, std::uint64_t first, std::uint64_t stride, std::uint32_t count)
{
    // Each pole is compared with its predecessor, not with the first one. With a count of 1 the
    // loop does not run and the result is true, so a surface with a single pole along u has its
    // low v row reported as collapsed.
    for (std::uint32_t k = 1; k < count; ++k)
        if (!poles[first + (k - 1) * stride].IsEqual(poles[first + k * stride]))
            return false;
    return true;
}

unsigned char EdgeCode(bool low, bool high)
{
    if (low && high)
        return DEGENERATE_BOTH;
    if (low)
        return DEGENERATE_LOW;
    if (high)
        return DEGENERATE_HIGH;
    return DEGENERATE_NONE;
}


std::uint64_t PoleCount(const GBspSurface& s)
{
    // Widened before the multiplication: 70000 by 70000 poles are 4,900,000,000, which does not
    // fit in 32 bits.
    return static_cast<std::uint64_t>(s.uNumPoles) * s.vNumPoles;
}

// `to` holds an array of at least `needed` entries: the one it has when its own count says it
// is large enough, else a new one (the old released).  False (status 6) when none can be had.
template <typename T>
bool Room(Status& st, T*& to, std::uint64_t had, std::uint64_t needed)
{
    // A kept array still holds its old values and a replaced one loses them, so the caller has to
    // fill all `needed` entries afterwards. `had` must describe the array as it is now, so a
    // record's counts may change only after its arrays have been through here.
    if (to != nullptr && had >= needed)
        return true;
    ZKFree(to);
    to = AllocArray<T>(needed);
    return to != nullptr || st.Fail(ZK_NO_MEMORY);
}

// The transformed analytic surface of `from` for `to`.  In place it is mapped where it is;
// otherwise into a fresh record that replaces the destination's only once it is complete, so
// that a failure leaves the destination's own as it was and nothing allocated behind.
bool TransformSource(Status& st, const GBspSurface& from, const tagGTransf& T, GBspSurface& to)
{
    if (&from == &to) {
        if (from.pSurface == nullptr)
            return true;
        return Run(st, [&](long* s) { ZKTypedSurfaceTransform(from.pSurface, &T, to.pSurface, s); });
    }
    GTypedSurface* fresh = nullptr;
    if (from.pSurface != nullptr) {
        fresh = AllocArray<GTypedSurface>(1);
        if (fresh == nullptr)
            return st.Fail(ZK_NO_MEMORY);
        // A separate status keeps the transform's error in hand while `fresh` is released. The
        // outcome of that release is dropped, so the caller sees the first failure.
        long nested = ZK_OK;
        ZKTypedSurfaceTransform(from.pSurface, &T, fresh, &nested);
        if (nested != ZK_OK) {
            long ignored = ZK_OK;
            ZKGTypedSurfaceFreeAll(fresh, &ignored);
            return st.Fail(nested);
        }
    }
    if (to.pSurface != nullptr && !Run(st, [&](long* s) { ZKGTypedSurfaceFreeAll(to.pSurface, s); })) {
        long ignored = ZK_OK;
        if (fresh != nullptr)
            ZKGTypedSurfaceFreeAll(fresh, &ignored);
        return false;
    }
    to.pSurface = fresh;
    return true;
}

// Everything but the poles, boundaries and source surface, from `from` into another record.
bool CopyParameterisation(Status& st, const GBspSurface& from, GBspSurface& to)
{
    const std::uint64_t poles = PoleCount(from);
    if (from.rational != 0) {
        if (from.pWeights == nullptr)
            return st.Fail(ZK_INVALID_ARG);
        // Without the rational flag nothing tells how long an existing weight array is, so 0 is
        // passed and a new one is made. PoleCount(to) still gives the destination's old size at
        // this point.
        if (!Room(st, to.pWeights, to.rational != 0 ? PoleCount(to) : 0, poles))
            return false;
        std::copy(from.pWeights, from.pWeights + poles, to.pWeights);
    } else {
        ZKFree(to.pWeights);
        to.pWeights = nullptr;
    }
    if (!Room(st, to.pUKnots, to.uNumKnots, from.uNumKnots) || !Room(st, to.pVKnots, to.vNumKnots, from.vNumKnots))
        return false;
    std::copy(from.pUKnots, from.pUKnots + from.uNumKnots, to.pUKnots);
    std::copy(from.pVKnots, from.pVKnots + from.vNumKnots, to.pVKnots);
    // From here on the counts describe the new arrays. Set any earlier, they would make Room keep
    // an array that is too short: with 10 knots held and 14 needed, it would be told 14 and see no
    // reason to allocate.
    to.uNumPoles = from.uNumPoles;
    to.vNumPoles = from.vNumPoles;
    to.uNumKnots = from.uNumKnots;
    to.vNumKnots = from.vNumKnots;
    to.rational = from.rational;
    to.length = from.length;
    // Loops another record held are of a shape not known here: released, then copied anew.
    if (to.boundaries2d.pBoundaries != nullptr &&
        !Run(st, [&](long* s) { ZKGBoundariesFreeMem2d(&to.boundaries2d, s); }))
        return false;
    to.boundaries2d.pBoundaries = nullptr;
    to.boundaries2d.numBoundaries = 0;
    if (from.boundaries2d.numBoundaries != 0 &&
        !Run(st, [&](long* s) { ZKGBoundariesCopy2d(&from.boundaries2d, &to.boundaries2d, s); }))
        return false;
    to.uOrder = from.uOrder;
    to.vOrder = from.vOrder;
    to.posOrient = from.posOrient;
    to.uParamEdge = from.uParamEdge;
    to.vParamEdge = from.vParamEdge;
    to.properties = from.properties;
    to.uForm = from.uForm;
    to.vForm = from.vForm;
    to.uvRange = from.uvRange;
    if (from.uvRange == UV_RANGE_PARAMETERS || from.uvRange == UV_RANGE_BOTH) {
        to.uMin = from.uMin;
        to.vMin = from.vMin;
        to.uMax = from.uMax;
        to.vMax = from.vMax;
    }
    return true;
}

bool KnotsPresent(const GBspSurface& s)
{
    // These are the bounds the knot tolerance needs: it reads knots from index order - 1 up to
    // index uNumPoles, hence at least one knot more than poles. ZKBspSurfaceValid asks for the
    // full count of poles plus order.
    return s.pUKnots != nullptr && s.pVKnots != nullptr && s.uOrder >= 1 && s.vOrder >= 1 &&
           s.uNumKnots >= s.uNumPoles + 1 && s.vNumKnots >= s.vNumPoles + 1 && s.uNumPoles >= s.uOrder &&
           s.vNumPoles >= s.vOrder;
}

}  // namespace

void ZKBspSurfaceCheckEdges(const GBspSurface* srf, unsigned char* uEdge, unsigned char* vEdge, long* status)
{
    Status st(status);
    if (!Readable(srf) || uEdge == nullptr || vEdge == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Poles are stored with u running fastest. With 4 poles along u and 3 along v, the high v row
    // is indices 8 to 11 and the high u column is 3, 7 and 11.
    const std::uint32_t nu = srf->uNumPoles, nv = srf->vNumPoles;
    const tagGPosition* p = srf->pPoles;
    // Rows (v = low, v = high) run along u; columns (u = low, u = high) along v.
    const bool vLow = Collapsed(p, 0, 1, nu);
    // In a closed direction the high edge is the low edge again, so the answer for the low one is
    // reused.
    const bool vHigh = srf->vForm < FORM_CLOSED ? Collapsed(p, static_cast<std::uint64_t>(nv - 1) * nu, 1, nu) : vLow;
    const bool uLow = Collapsed(p, 0, nu, nv);
    const bool uHigh = srf->uForm < FORM_CLOSED ? Collapsed(p, nu - 1, nu, nv) : uLow;
    *uEdge = EdgeCode(uLow, uHigh);
    *vEdge = EdgeCode(vLow, vHigh);
}

void ZKBspSurfaceCheckForm(const GBspSurface* srf, unsigned char* uForm, unsigned char* vForm, long* status)
{
    Status st(status);
    if (srf == nullptr || uForm == nullptr || vForm == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    TemporarySurface lib(st);
    if (!ToLibrary(st, srf, lib))
        return;
    long rc = BSSUCC;
    BSSurfaceSetClosure(lib.get(), &rc);
    if (!st.Library(rc))
        return;
    unsigned char u = FORM_UNKNOWN, v = FORM_UNKNOWN;
    if (!SurfaceDirectionForm(st, *lib.get(), 0, u) || !SurfaceDirectionForm(st, *lib.get(), 1, v))
        return;
    *uForm = u;
    *vForm = v;
}

void ZKBspSurfaceDirectFit(int numRows, const int* rowCounts, const tagGPosition* points, unsigned char uOrder,
                           unsigned char vOrder, unsigned char uForm, unsigned char vForm, GBspSurface* srf,
                           long* status)
{
    Status st(status);
    if (srf == nullptr || rowCounts == nullptr || points == nullptr || numRows <= 0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The record is treated as raw storage: these pointers are overwritten without being released,
    // so arrays it still owned would be lost. A used record has to be emptied by the caller first.
    srf->pPoles = nullptr;
    srf->pWeights = nullptr;
    srf->pUKnots = nullptr;
    srf->pVKnots = nullptr;
    srf->boundaries.pBoundaries = nullptr;
    srf->boundaries.numBoundaries = 0;
    std::uint64_t total = 0;
    for (int r = 0; r < numRows; ++r) {
        if (rowCounts[r] < 0) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
        total += static_cast<std::uint64_t>(rowCounts[r]);
    }
    // Keeps the byte size of the copied points within a signed 32-bit integer. At 24 bytes a
    // position the limit is 89,478,485 points.
    if (total > 0x7fffffffu / sizeof(tagGPosition)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Scratch<tagGPosition, 100> buffer(static_cast<std::size_t>(total));
    if (!buffer.ok()) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    std::copy(points, points + total, buffer.data());
    std::vector<std::int32_t> counts(rowCounts, rowCounts + numRows);
    TemporarySurface lib(st);
    long rc = BSSUCC;
    BSSurfaceDirectFit(numRows, counts.data(), Raw(buffer.data()[0]), uOrder, vOrder, uForm == FORM_CLOSED ? 1 : 0,
                       vForm == FORM_CLOSED ? 1 : 0, lib.address(), &rc);
    if (!st.Library(rc))
        return;
    srf->pSurface = nullptr;
    Run(st, [&](long* s) { ZKZDLbsp_surfaceToGBspSurface(lib.get(), srf, s); });
}

// Carries the distance tolerance over into parameter space: divided by the size of the surface,
// multiplied by the mean parameter span, then lowered where knots lie close together. With a
// distance tolerance of 1e-6, a size of 10 and spans of 1 and 3, it is 1e-6 / 10 * 2 = 2e-7.
void ZKBspSurfaceGetKnotTolerance(const GBspSurface* srf, double* knotTolerance, long* status)
{
    Status st(status);
    if (!Readable(srf) || knotTolerance == nullptr || !KnotsPresent(*srf) ||
        (srf->rational != 0 && srf->pWeights == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // A positive length is used as the size and spares the measuring. Zero, NaN and negative
    // values, such as the -1.0 that ZKCreateGBspSurface stores, lead to the poles being measured
    // instead.
    double size = srf->length;
    if (!(size > 0.0)) {
        const std::uint64_t n = PoleCount(*srf);
        tagGPosition* weighted = AllocArray<tagGPosition>(n);
        if (weighted == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
        for (std::uint64_t k = 0; k < n; ++k) {
            const double w = srf->rational != 0 ? srf->pWeights[k] : 1.0;
            weighted[k] = Pos(srf->pPoles[k].x * w, srf->pPoles[k].y * w, srf->pPoles[k].z * w);
        }
        double sizeU = 0.0, sizeV = 0.0;
        long rc = BSSUCC;
        BSSurfaceKnotTolerance(srf->uNumPoles, srf->vNumPoles, Raw(weighted[0]),
                               srf->rational != 0 ? srf->pWeights : nullptr, &sizeU, &sizeV, &rc);
        ZKFree(weighted);
        if (!st.Library(rc))
            return;
        size = std::max(sizeU, sizeV);
    }
    // Small surfaces count as size 1. Otherwise a size of 0.01 would raise the quotient below to a
    // hundred times the distance tolerance.
    if (size < 1.0)
        size = 1.0;
    double tol = GetDistanceTolerance() / size;
    const double* uk = srf->pUKnots;
    const double* vk = srf->pVKnots;
    // The usable range of a direction runs from knot order - 1 to the knot whose index is the pole
    // count: with order 4 and 6 poles, knots 3 to 6. The factor is the mean length of the two
    // ranges.
    tol *= 0.5 * ((uk[srf->uNumPoles] - uk[srf->uOrder - 1]) + (vk[srf->vNumPoles] - vk[srf->vOrder - 1]));
    // A span shorter than the tolerance would be taken for a repeated knot: a tenth of it.
    const auto lower = [&](const double* k, std::uint32_t from, std::uint32_t to) {
        // Gaps up to kEpsilon count as repeated knots and are passed over. The tolerance falls
        // while the loop runs, so later gaps are held against the lowered value: from 2e-7, a gap
        // of 1e-7 that exceeds kEpsilon brings it to 1e-8.
        for (std::uint32_t i = from; i < to; ++i) {
            const double gap = k[i + 1] - k[i];
            if (gap > kEpsilon && gap < tol)
                tol = 0.1 * gap;
        }
    };
    lower(uk, srf->uOrder - 1u, srf->uNumPoles);
    lower(vk, srf->vOrder - 1u, srf->vNumPoles);
    *knotTolerance = tol;
}

void ZKBspSurfaceParFromPosition(const GBspSurface* srf, const tagGPosition* p, double* u, double* v, long* status)
{
    Status st(status);
    if (srf == nullptr || p == nullptr || u == nullptr || v == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    TemporarySurface lib(st);
    if (!ToLibrary(st, srf, lib))
        return;
    double pu = 0.0, pv = 0.0;
    long rc = BSSUCC;
    // The answer is the parameters of the projected point. How far `p` lies from the surface is
    // neither tested nor reported here.
    BSSurfacePointProject(&rc, lib.get(), Raw(*p), &pu, &pv, nullptr);
    if (!st.Library(rc))
        return;
    *u = pu;
    *v = pv;
}

void ZKBspSurfacePointOutwardNorm(const GBspSurface* srf, double u, double v, int wantNormal, tagGPosition* point,
                                  tagGUnitVector* normal, long* status)
{
    Status st(status);
    if (srf == nullptr || point == nullptr || (wantNormal != 0 && normal == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    TemporarySurface lib(st);
    if (!ToLibrary(st, srf, lib))
        return;
    tagGPosition at{};
    long rc = BSSUCC;
    if (wantNormal == 0) {
        BSSurfaceEval(lib.get(), u, v, 0, Raw(at), &rc);
        if (st.Library(rc))
            *point = at;
        return;
    }
    double n[3] = {0.0, 0.0, 0.0};
    BSSurfaceNormal(lib.get(), u, v, 0, nullptr, Raw(at), n, &rc);
    if (!st.Library(rc))
        return;
    // With posOrient 0 the outward side is opposite to the library's normal, so (0, 0, 1) is
    // handed back as (0, 0, -1).
    const double sign = lib.get()->posOrient == 0 ? -1.0 : 1.0;
    *point = at;
    *normal = BuildUnitVector(sign * n[0], sign * n[1], sign * n[2]);
}

// The box encloses the poles and takes no account of trims. With positive weights the surface lies
// within the hull of its poles, so the box may be larger than the surface: a quadratic arch with
// pole heights 0, 1 and 0 rises only to 0.5, yet its box has height 1.
void ZKBspSurfaceRangeBox(const GBspSurface* srf, tagGBox* box, long* status)
{
    Status st(status);
    if (!Readable(srf) || box == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const std::uint64_t n = PoleCount(*srf);
    tagGBox b = BuildBox(srf->pPoles[0]);
    for (std::uint64_t k = 1; k < n; ++k)
        b |= BuildBox(srf->pPoles[k]);
    *box = b;
}

// `result` may be `srf` itself. Otherwise it has to be an initialised record, because its pointers
// and counts are read to decide which arrays are reused and which are released.
void ZKBspSurfaceTransform(const GBspSurface* srf, const tagGTransf* T, GBspSurface* result, long* status)
{
    Status st(status);
    if (!Readable(srf) || T == nullptr || result == nullptr || !KnotsPresent(*srf)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (IsSingular(*T)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const bool inPlace = srf == result;
    const std::uint64_t poles = PoleCount(*srf);
    if (!inPlace && !Room(st, result->pPoles, PoleCount(*result), poles))
        return;
    if (!Run(st, [&](long* s) { ZKGTransArrGPos(T, static_cast<int>(poles), srf->pPoles, result->pPoles, s); }))
        return;
    if (!TransformSource(st, *srf, *T, *result))
        return;
    if (!TransformBoundaries(srf->boundaries, *T, result->boundaries, st))
        return;
    // The map acts on unweighted poles and leaves weights and knots as they are, so in place
    // nothing remains to be copied.
    if (!inPlace && !CopyParameterisation(st, *srf, *result))
        return;
    unsigned char uForm = FORM_UNKNOWN, vForm = FORM_UNKNOWN;
    // The check converts the whole of `result`, so poles, knots and counts must all be in place by
    // now. Its answer replaces the form values copied before.
    if (!Run(st, [&](long* s) { ZKBspSurfaceCheckForm(result, &uForm, &vForm, s); }))
        return;
    result->uForm = uForm;
    result->vForm = vForm;
}

// The answer starts as 0 and each failed test simply returns. A defect found in the record gives 0
// without an error raised for it, while a check that could not be carried out also leaves its
// status. Pointers and counts are tested first because the later checks index the arrays.
void ZKBspSurfaceValid(const GBspSurface* srf, int reserved, int* valid, long* status)
{
    Status st(status);
    if (srf == nullptr || valid == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *valid = 0;
    const GBspSurface& s = *srf;
    if (s.pPoles == nullptr || s.pUKnots == nullptr || s.pVKnots == nullptr ||
        (s.rational != 0 && s.pWeights == nullptr))
        return;
    if (s.uOrder < 2 || s.vOrder < 2 || s.uNumPoles < s.uOrder || s.vNumPoles < s.vOrder ||
        s.uNumKnots != s.uNumPoles + s.uOrder || s.vNumKnots != s.vNumPoles + s.vOrder)
        return;
    double knotTol = 0.0;
    if (!Run(st, [&](long* x) { ZKBspSurfaceGetKnotTolerance(srf, &knotTol, x); }))
        return;
    long knotsOk = 0;
    if (!Run(st, [&](long* x) { ZKCheckKnots(s.uNumKnots, s.uOrder, s.pUKnots, knotTol, &knotsOk, x); }) ||
        knotsOk == 0)
        return;
    if (!Run(st, [&](long* x) { ZKCheckKnots(s.vNumKnots, s.vOrder, s.pVKnots, knotTol, &knotsOk, x); }) ||
        knotsOk == 0)
        return;
    if (s.uForm > FORM_CLOSED_PERIODIC || s.vForm > FORM_CLOSED_PERIODIC)
        return;
    // An unknown form claims nothing and is not compared. With both unknown, the conversion to an
    // interchange surface is spared.
    if (s.uForm != FORM_UNKNOWN || s.vForm != FORM_UNKNOWN) {
        unsigned char uForm = 0, vForm = 0;
        if (!Run(st, [&](long* x) { ZKBspSurfaceCheckForm(srf, &uForm, &vForm, x); }))
            return;
        if ((s.uForm != FORM_UNKNOWN && s.uForm != uForm) || (s.vForm != FORM_UNKNOWN && s.vForm != vForm))
            return;
    }
    if (s.uParamEdge > DEGENERATE_BOTH || s.vParamEdge > DEGENERATE_BOTH)
        return;
    // ZKBspSurfaceCheckEdges relies on the stored forms when it skips a high edge, so those have
    // to be confirmed before this step.
    if (s.uParamEdge != DEGENERATE_UNKNOWN || s.vParamEdge != DEGENERATE_UNKNOWN) {
        unsigned char uEdge = 0, vEdge = 0;
        if (!Run(st, [&](long* x) { ZKBspSurfaceCheckEdges(srf, &uEdge, &vEdge, x); }))
            return;
        if ((s.uParamEdge != DEGENERATE_UNKNOWN && s.uParamEdge != uEdge) ||
            (s.vParamEdge != DEGENERATE_UNKNOWN && s.vParamEdge != vEdge))
            return;
    }
    if (s.pSurface != nullptr) {
        int sourceValid = 0;
        if (!Run(st, [&](long* x) { ZKTypedSurfaceValid(s.pSurface, reserved, &sourceValid, x); }) || sourceValid == 0)
            return;
    }
    if (s.properties > 3 || s.uvRange > UV_RANGE_BOTH ||
        (s.uvRange == UV_RANGE_BOTH && (s.boundaries.numBoundaries == 0 || s.boundaries.pBoundaries == nullptr)))
        return;
    if (s.uvRange > UV_RANGE_BOUNDARIES) {
        // The limits must lie within the whole knot vector and be at least the knot tolerance
        // apart. Reversed limits fail as well: from 2 to 1 the width is -1.
        if (s.pUKnots[0] > s.uMin || s.pUKnots[s.uNumKnots - 1] < s.uMax || s.uMax - s.uMin < knotTol)
            return;
        if (s.pVKnots[0] > s.vMin || s.pVKnots[s.vNumKnots - 1] < s.vMax || s.vMax - s.vMin < knotTol)
            return;
    }
    if (s.boundaries.numBoundaries != 0) {
        int loopsValid = 1;
        if (!BoundariesValid(s.boundaries, loopsValid, st) || loopsValid == 0)
            return;
    }
    if (s.boundaries2d.numBoundaries != 0) {
        long loopsValid = 0;
        if (!Run(st, [&](long* x) { ZKGBoundariesValid2d(&s.boundaries2d, &loopsValid, x); }) || loopsValid == 0)
            return;
    }
    *valid = 1;
}
