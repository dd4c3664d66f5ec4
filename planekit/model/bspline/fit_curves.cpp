// Fit-curve definitions: memory, validity, reversal, transforms and range box.
#include <cfloat>
#include <cstring>

#include "model_support.h"

using namespace planekit;

namespace {

constexpr std::size_t kPos = sizeof(tagGPosition2d);

// Clears the pointers after freeing, so a second call does nothing. The definition itself must not
// be null.
void FreeArrays(GFitCurve2d* f)
{
    if (f->pPoints != nullptr)
        ZKFree(f->pPoints);
    if (f->pars != nullptr)
        ZKFree(f->pars);
    if (f->pKnots != nullptr)
        ZKFree(f->pKnots);
    f->pPoints = nullptr;
    f->pars = nullptr;
    f->pKnots = nullptr;
}

// Length of the open line through the fit points; ZKFitCurveValid2d uses it to scale the knot
// tolerance.
double PolylineLength(const GFitCurve2d* f)
{
    double l = 0.0;
    for (std::uint32_t i = 1; i < f->numPoints; ++i)
        l += Distance(f->pPoints[i - 1], f->pPoints[i]);
    return l;
}

}  // namespace

// Prepares the arrays of a definition the caller provides. Earlier pointers are overwritten, not
// freed. Parameters, when wanted, get one entry per point, and knots are allocated only for a
// count above 0. All other fields are left to the caller.
void ZKFitCurveAlloc2d(unsigned long numPoints, long withPars, long numKnots, GFitCurve2d* fit, long* status)
{
    Status st(status);
    if (fit == nullptr || numKnots < 0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    fit->numPoints = static_cast<std::uint32_t>(numPoints);
    fit->numKnots = static_cast<std::int32_t>(numKnots);
    fit->pPoints = nullptr;
    fit->pars = nullptr;
    fit->pKnots = nullptr;
    const std::size_t n = numPoints > 0 ? numPoints : 1;
    fit->pPoints = static_cast<tagGPosition2d*>(ZKAlloc(static_cast<long>(kPos * n)));
    // Each allocation is tried only if the earlier ones succeeded, and the rest stay null, so
    // FreeArrays can clean up from any stage.
    bool ok = fit->pPoints != nullptr;
    if (ok && withPars != 0) {
        fit->pars = static_cast<double*>(ZKAlloc(static_cast<long>(sizeof(double) * n)));
        ok = fit->pars != nullptr;
    }
    if (ok && numKnots > 0) {
        fit->pKnots = static_cast<double*>(ZKAlloc(static_cast<long>(sizeof(double) * numKnots)));
        ok = fit->pKnots != nullptr;
    }
    if (!ok) {
        FreeArrays(fit);
        st.Fail(ZK_NO_MEMORY);
    }
}

// The target must bring its own arrays, large enough for the source's counts; only their presence
// is checked here.
void ZKFitCurveCopy2d(const GFitCurve2d* from, GFitCurve2d* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || from->pPoints == nullptr || to->pPoints == nullptr ||
        (from->pars != nullptr && to->pars == nullptr) || (from->pKnots != nullptr && to->pKnots == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (from == to)
        return;
    // The structure assignment below would replace the target's array pointers with the source's,
    // and both would then free the same blocks. They are saved here and put back after it.
    tagGPosition2d* pts = to->pPoints;
    double* pars = to->pars;
    double* knots = to->pKnots;
    *to = *from;
    to->pPoints = pts;
    to->pars = pars;
    to->pKnots = knots;
    std::memcpy(pts, from->pPoints, kPos * from->numPoints);
    if (from->pars != nullptr)
        std::memcpy(pars, from->pars, sizeof(double) * from->numPoints);
    if (from->pKnots != nullptr && from->numKnots > 0)
        std::memcpy(knots, from->pKnots, sizeof(double) * static_cast<std::size_t>(from->numKnots));
}

// Frees the arrays and zeroes their counts; the definition itself stays with the caller.
void ZKFitCurveFreeMem2d(GFitCurve2d* fit, long* status)
{
    Status st(status);
    if (fit == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    FreeArrays(fit);
    fit->numKnots = 0;
    fit->numPoints = 0;
}

// The box is built from the fit points alone; tangents, parameters and knots play no part.
void ZKFitCurveRangeBox2d(const GFitCurve2d* fit, tagGBox2d* box, long* status)
{
    Status st(status);
    if (fit == nullptr || fit->pPoints == nullptr || fit->numPoints == 0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *box = BuildBox2d(static_cast<unsigned long>(fit->numPoints), fit->pPoints);
}

// Bad data gives *valid = 0 without an error. If memory runs out or a nested call fails, *valid
// still holds its starting 1, so callers must look at the status first.
void ZKFitCurveValid2d(const GFitCurve2d* fit, long* valid, long* status)
{
    Status st(status);
    *valid = 1;
    if (fit == nullptr || fit->pPoints == nullptr) {
        *valid = 0;
        return;
    }
    const std::uint32_t n = fit->numPoints;
    if (n < 2) {
        *valid = 0;
        return;
    }
    {
        // The duplicate search works on a copy, so the caller's points stay as they are. The inner
        // block ends the copy's life before the remaining checks.
        HeapBlock copy(kPos * n);
        if (copy.get() == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
        std::memcpy(copy.get(), fit->pPoints, kPos * n);
        long found = 0, count = 0, nested = 0;
        ZKDuplicatePoints(static_cast<long>(n), static_cast<const double*>(copy.get()), 2, 0, &found, &count, nullptr,
                          &nested);
        if (!st.Take(nested))
            return;
        if (found != 0) {
            *valid = 0;
            return;
        }
    }
    // With fit type 0 only the points matter: order, tangents, parameters and knots are not
    // examined.
    if (fit->fitType == 0)
        return;
    const double tol = GetDistanceTolerance();
    // Once ok turns false, each later test is skipped, so the first failure decides.
    bool ok = fit->order >= 2;
    // A closed fit needs at least 4 points, and the last must come back to the first within the
    // distance tolerance.
    if (ok && fit->closedForm != 0)
        ok = n >= 4 && Distance(fit->pPoints[0], fit->pPoints[n - 1]) <= tol;
    // A tangent is tested only when its flag says it was given; it must then have a direction.
    if (ok && fit->inpStTan != 0 && fit->startTan.IsNull())
        ok = false;
    if (ok && fit->inpEndTan != 0 && fit->endTan.IsNull())
        ok = false;
    // Parameters must rise by at least DBL_EPSILON each step, so 0, 0.5, 0.5 is invalid.
    if (ok && fit->pars != nullptr) {
        for (std::uint32_t i = 1; i < n && ok; ++i)
            ok = fit->pars[i] - fit->pars[i - 1] >= DBL_EPSILON;
    }
    if (ok && fit->pKnots != nullptr) {
        if (fit->numKnots < 2 * static_cast<std::int32_t>(fit->order)) {
            ok = false;
        } else {
            // The distance tolerance is divided by the polyline length, with lengths below 1
            // counted as 1. A tolerance of 0.001 over length 50 becomes 0.00002.
            double len = PolylineLength(fit);
            if (len < 1.0)
                len = 1.0;
            long good = 0, nested = 0;
            ZKCheckKnots(fit->numKnots, fit->order, fit->pKnots, tol / len, &good, &nested);
            if (!st.Take(nested))
                return;
            ok = good != 0;
        }
    }
    if (ok && fit->fitType == 2 && fit->fitTol < 0.0)
        ok = false;
    if (!ok)
        *valid = 0;
}

// Reverses the direction of the fit while keeping its parameter range. Results are built in
// scratch memory first, so from and to may be the same definition. The target's arrays must
// already exist and be large enough.
void ZKFitCurveReverse2d(const GFitCurve2d* from, GFitCurve2d* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || from->pPoints == nullptr || to->pPoints == nullptr ||
        (from->pars != nullptr && to->pars == nullptr) || (from->pKnots != nullptr && to->pKnots == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const std::uint32_t n = from->numPoints;
    const std::size_t m = from->pKnots != nullptr && from->numKnots > 0 ? static_cast<std::size_t>(from->numKnots) : 0;
    Scratch<tagGPosition2d, 100> pts(n);
    Scratch<double, 100> pars(from->pars != nullptr ? n : 0);
    Scratch<double, 100> knots(m);
    if (pts.data() == nullptr || (from->pars != nullptr && pars.data() == nullptr) ||
        (m > 0 && knots.data() == nullptr)) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i)
        pts.data()[i] = from->pPoints[n - 1 - i];
    // Mirrors the parameters within their own range, which keeps them rising: 0, 1, 4 becomes 0,
    // 3, 4.
    if (from->pars != nullptr && n > 0)
        for (std::uint32_t j = 0; j < n; ++j)
            pars.data()[j] = from->pars[0] + from->pars[n - 1] - from->pars[n - 1 - j];
    // The knots are mirrored the same way, so 0 0 1 4 4 becomes 0 0 3 4 4 and repeated knots stay
    // repeated.
    for (std::size_t j = 0; j < m; ++j)
        knots.data()[j] = from->pKnots[0] + from->pKnots[m - 1] - from->pKnots[m - 1 - j];
    // Taken before any write: when both arguments are the same definition, the tangent swap below
    // would otherwise read values already replaced.
    const GFitCurve2d src = *from;
    to->numPoints = n;
    to->fitType = src.fitType;
    to->order = src.order;
    to->fitTol = src.fitTol;
    to->closedForm = src.closedForm;
    to->numKnots = src.numKnots;
    // Start and end trade places, and each tangent is negated because the curve now runs the other
    // way.
    to->inpStTan = src.inpEndTan;
    to->startTan = Neg(src.endTan);
    to->inpEndTan = src.inpStTan;
    to->endTan = Neg(src.startTan);
    std::memcpy(to->pPoints, pts.data(), kPos * n);
    if (src.pars != nullptr)
        std::memcpy(to->pars, pars.data(), sizeof(double) * n);
    if (m > 0)
        std::memcpy(to->pKnots, knots.data(), sizeof(double) * m);
}

// Target arrays that are missing are allocated here and then belong to the target; existing ones
// are reused and must be large enough. The definition may be transformed in place.
void ZKFitCurveTransform2d(const GFitCurve2d* from, const tagGTransf2d* transform, GFitCurve2d* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || transform == nullptr || from->pPoints == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const std::uint32_t n = from->numPoints;
    // For fit type 0 only the type and the points are carried over; the other fields of the target
    // are left alone.
    const bool shaped = from->fitType != 0;
    const bool wantPars = shaped && from->pars != nullptr;
    const bool wantKnots = shaped && from->pKnots != nullptr && from->numKnots > 0;
    // These flags record which arrays were allocated here, so a failure frees just those and
    // leaves the caller's own arrays in place.
    bool newPts = false, newPars = false, newKnots = false;
    if (to->pPoints == nullptr) {
        to->pPoints = static_cast<tagGPosition2d*>(ZKAlloc(static_cast<long>(kPos * (n > 0 ? n : 1))));
        newPts = to->pPoints != nullptr;
    }
    if (wantPars && to->pars == nullptr) {
        to->pars = static_cast<double*>(ZKAlloc(static_cast<long>(sizeof(double) * (n > 0 ? n : 1))));
        newPars = to->pars != nullptr;
    }
    if (wantKnots && to->pKnots == nullptr) {
        to->pKnots = static_cast<double*>(ZKAlloc(static_cast<long>(sizeof(double) * from->numKnots)));
        newKnots = to->pKnots != nullptr;
    }
    if (to->pPoints == nullptr || (wantPars && to->pars == nullptr) || (wantKnots && to->pKnots == nullptr)) {
        if (newPts) {
            ZKFree(to->pPoints);
            to->pPoints = nullptr;
        }
        if (newPars) {
            ZKFree(to->pars);
            to->pars = nullptr;
        }
        if (newKnots) {
            ZKFree(to->pKnots);
            to->pKnots = nullptr;
        }
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    // Keeps the source values readable when from and to are the same definition.
    const GFitCurve2d src = *from;
    to->numPoints = n;
    to->fitType = src.fitType;
    if (shaped) {
        to->order = src.order;
        to->fitTol = src.fitTol;
        to->closedForm = src.closedForm;
        to->numKnots = src.numKnots;
        to->inpStTan = src.inpStTan;
        to->inpEndTan = src.inpEndTan;
        to->startTan = src.startTan;
        to->endTan = src.endTan;
        // Only tangents flagged as given are transformed; the others are copied unchanged.
        if (src.inpStTan != 0)
            to->startTan *= *transform;
        if (src.inpEndTan != 0)
            to->endTan *= *transform;
    }
    // Each point depends only on its own source point, so the loop also works in place.
    for (std::uint32_t i = 0; i < n; ++i)
        to->pPoints[i] = src.pPoints[i] * *transform;
    // Parameters and knots are not positions in the plane, so the transform does not change them.
    // The copy is skipped when both definitions share the array.
    if (wantPars && to->pars != src.pars)
        std::memmove(to->pars, src.pars, sizeof(double) * n);
    if (wantKnots && to->pKnots != src.pKnots)
        std::memmove(to->pKnots, src.pKnots, sizeof(double) * static_cast<std::size_t>(src.numKnots));
}

// ---- rational least-squares fitting ---------------------------------------------------------

void ZKGBspCurveFitRat2d(long count, const tagGPosition2d* points, long order, long maxPoles, long paramKind,
                         long rational, long startTangentFlag, long endTangentFlag, long closed, long r1, long r2,
                         long r3, tagGVector2d startTangent, tagGVector2d endTangent, tagGVector2d v3, tagGVector2d v4,
                         long r4, long r5, long r6, long r7, long r8, long r9, long r10, long r11, long r12, long r13,
                         long r14, GBspCurve2d* out, long r15, long r16, long r17, tagGPosition2d* worst, long* status)
{
    Status st(status);
    if (out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Cleared before the inputs are checked, so a failed call does not leave old pointers in the
    // result. Arrays that out already owned are not freed here.
    out->pPoles = nullptr;
    out->pWeights = nullptr;
    out->pKnots = nullptr;
    if (points == nullptr || count < 2) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The fitting library works on three coordinates, so the planar points are lifted into a
    // temporary array first.
    Scratch<Point3, 100> pts(static_cast<std::size_t>(count));
    if (pts.data() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    for (long i = 0; i < count; ++i)
        pts.data()[i] = Lift(points[i]);
    const Point3 t0 = Lift(startTangent), t1 = Lift(endTangent), t2 = Lift(v3), t3 = Lift(v4);
    // The two-byte flag travels in a 32-bit word: only its low half is the caller's.
    const long flag16 = static_cast<int16_t>(rational & 0xffff);
    LibraryCurve result(st);
    double far[3] = {0, 0, 0};
    long rc = 0;
    // The points are passed as one run of coordinates from the first value on, so Point3 must hold
    // nothing but its coordinates. The flag is sign-extended from its low half: 0x00050001 arrives
    // as 1, and 0xffff as -1.
    BSFitRational(count, &pts.data()[0].v[0], order, maxPoles, paramKind, flag16, startTangentFlag, endTangentFlag,
                  closed, r1, r2, r3, t0.v, t1.v, t2.v, t3.v, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14,
                  result.address(), r15, r16, r17, far, &rc);
    if (!st.Library(rc) || result.get() == nullptr)
        return;
    long nested = 0;
    // Turns the library's curve into a planar record. The point in far is reported only if this
    // succeeds and the caller asked for it, and its third coordinate is dropped.
    ZKZDLbsp_curveToGBspCurve2d(result.get(), out, &nested);
    if (st.Take(nested) && worst != nullptr)
        *worst = Pos(far[0], far[1]);
}
