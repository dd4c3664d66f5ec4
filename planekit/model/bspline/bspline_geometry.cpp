// Planar B-spline geometry: evaluation, ratios, lengths, boxes, reversal, transforms, the form
// classifier and the conversions to and from lines and line strings.
#include <cfloat>
#include <cstring>

#include "model_support.h"

using namespace planekit;

namespace {

constexpr std::size_t kPos = sizeof(tagGPosition2d);

double FirstKnot(const GBspCurve2d* c)
{
    return c->pKnots[0];
}
double LastKnot(const GBspCurve2d* c)
{
    return c->pKnots[c->numKnots - 1];
}

// The knot count must equal poles plus order, because the functions below index the knots at order
// - 1 and at numPoles to find the ends of the curve. An order 4 curve with 4 poles needs 8 knots
// and uses indices 3 and 4.
bool Usable(const GBspCurve2d* c)
{
    return Readable(c) && c->order >= 1 && c->numKnots == c->numPoles + c->order;
}

// Converts the curve into a temporary library record owned by `lib`; false when that failed.
bool ToLibrary(const GBspCurve2d* c, LibraryCurve& lib, Status& st)
{
    long nested = 0;
    ZKGBspCurve2dToZDLbsp_curve(c, lib.address(), &nested);
    return st.Take(nested) && lib.get() != nullptr;
}

// The buffer needs three doubles for the position and three more for each derivative: 3 for derivs
// 0, 6 for 1 and 9 for 2. The result is returned as a code so that callers can feed it to their
// own Take.
long Evaluate(const GBspCurve2d* c, double u, long derivs, double* out)
{
    long status = 0;
    Status st(&status);
    LibraryCurve lib(st);
    if (!ToLibrary(c, lib, st))
        return status;
    long rc = 0;
    BSCurveEvalDerivs(lib.get(), u, derivs, out, &rc);
    st.Library(rc);
    // The library curve is released by hand because the return value is copied before destructors
    // run. A failure reported by the destructor would come too late to reach the caller.
    lib.Release();
    return status;
}

}  // namespace

void ZKGBspCurveGetParameterRange2d(const GBspCurve2d* bsp, double* start, double* end, long* status)
{
    Status st(status);
    if (!Usable(bsp)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *start = FirstKnot(bsp);
    *end = LastKnot(bsp);
}

void ZKGBspCurveGetPositionFromParameter2d(const GBspCurve2d* bsp, double t, tagGPosition2d* p, long* status)
{
    Status st(status);
    if (!Usable(bsp) || p == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    double out[3] = {0, 0, 0};
    // The z value in out[2] is dropped, and p is written just when the evaluation succeeded.
    if (st.Take(Evaluate(bsp, t, 0, out)))
        *p = Pos(out[0], out[1]);
}

void ZKBspCurvePtDrvs2d(const GBspCurve2d* bsp, double t, tagGPosition2d* p, tagGVector2d* d1, tagGVector2d* d2,
                        long* status)
{
    Status st(status);
    if (!Usable(bsp)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    double out[9] = {0};
    if (!st.Take(Evaluate(bsp, t, 2, out)))
        return;
    // The results lie three apart: position at 0, first derivative at 3, second at 6. A null
    // output pointer means that the caller does not want that value.
    if (p != nullptr)
        *p = Pos(out[0], out[1]);
    if (d1 != nullptr)
        *d1 = Vec(out[3], out[4]);
    if (d2 != nullptr)
        *d2 = Vec(out[6], out[7]);
}

void ZKGBspCurveGetEndPoints2d(const GBspCurve2d* bsp, tagGPosition2d* start, tagGPosition2d* end, long* status)
{
    Status st(status);
    if (!Usable(bsp)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    long nested = 0;
    // The curve proper runs from knot order - 1 to knot numPoles. For end knots repeated order
    // times these equal the first and last knot, but for order 4 with 4 poles and knots 0 to 7 the
    // curve runs from 3 to 4.
    ZKGBspCurveGetPositionFromParameter2d(bsp, bsp->pKnots[bsp->order - 1], start, &nested);
    if (!st.Take(nested))
        return;
    ZKGBspCurveGetPositionFromParameter2d(bsp, bsp->pKnots[bsp->numPoles], end, &nested);
    st.Take(nested);
}

void ZKGBspCurveIsClosed2d(const GBspCurve2d* bsp, long* closed, long* status)
{
    Status st(status);
    if (bsp == nullptr || closed == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // A stored form settles the question without evaluating anything. The end points are compared
    // just when the form is unknown, so a wrong stored form gives a wrong answer here.
    if (bsp->form != FORM_UNKNOWN) {
        *closed = bsp->form != FORM_OPEN ? 1 : 0;
        return;
    }
    tagGPosition2d a{}, b{};
    long nested = 0;
    ZKGBspCurveGetEndPoints2d(bsp, &a, &b, &nested);
    if (!st.Take(nested))
        return;
    *closed = Distance(a, b) < GetDistanceTolerance() ? 1 : 0;
}

void ZKGBspCurveGetParameterFromPosition2d(const GBspCurve2d* bsp, const tagGPosition2d* p, double* t, long* status)
{
    Status st(status);
    if (!Usable(bsp) || p == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve lib(st);
    if (!ToLibrary(bsp, lib, st))
        return;
    const Point3 q = Lift(*p);
    double foot[3], dist = 0.0, u = 0.0;
    long rc = 0;
    // The parameter belongs to the projection of the point onto the curve. The distance is not
    // tested, so a point far off the curve also yields a parameter; callers that need the point to
    // lie on the curve must check that themselves.
    BSProjectPointOnCurve(lib.get(), q.v, &u, foot, &dist, &rc);
    if (st.Library(rc))
        *t = u;
}

// The ratio runs over [first knot, last knot]: knot vectors need not start at 0.
void ZKGBspCurveGetParameterFromRatio2d(const GBspCurve2d* bsp, double ratio, double* t, long* status)
{
    // The ratio is applied linearly and is not clamped. With knots running from 2 to 6, a ratio of
    // 0.25 gives 2 + 0.25 * 4 = 3.
    Status st(status);
    if (!Usable(bsp)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *t = FirstKnot(bsp) + ratio * (LastKnot(bsp) - FirstKnot(bsp));
}

void ZKGBspCurveGetPositionFromRatio2d(const GBspCurve2d* bsp, double ratio, tagGPosition2d* p, long* status)
{
    Status st(status);
    const double t = GetRelativeTolerance();
    // The test is written as a negated range so that a NaN ratio, for which both comparisons are
    // false, is refused as well.
    if (!(ratio >= 0.0 && ratio <= 1.0 + t)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (bsp->numPoles == 0 || bsp->pPoles == nullptr) {
        *p = Pos(kHuge, kHuge);
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (bsp->numPoles == 1) {
        *p = bsp->pPoles[0];
        return;
    }
    // Close to either end the end pole itself is returned. This spares the conversion to a library
    // curve and gives the stored coordinates without rounding.
    if (ratio <= t) {
        *p = bsp->pPoles[0];
        return;
    }
    if (ratio >= 1.0 - t) {
        *p = bsp->pPoles[bsp->numPoles - 1];
        return;
    }
    double u = 0.0;
    long nested = 0;
    ZKGBspCurveGetParameterFromRatio2d(bsp, ratio, &u, &nested);
    if (!st.Take(nested))
        return;
    ZKGBspCurveGetPositionFromParameter2d(bsp, u, p, &nested);
    st.Take(nested);
}

void ZKGBspCurveGetRatioFromParameter2d(const GBspCurve2d* bsp, double u, double* ratio, long* status)
{
    Status st(status);
    if (!Usable(bsp)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double d = GetDistanceTolerance();
    const double s = FirstKnot(bsp), e = LastKnot(bsp);
    // This is the inverse of ZKGBspCurveGetParameterFromRatio2d: with knots from 2 to 6, u = 3
    // gives 0.25. The inner range stops short of both ends by the tolerance, so that values near
    // an end fall to the branches below and give exactly 0 or 1.
    if (u > s + d && u < e - d && e - s > 0.0)
        *ratio = (u - s) / (e - s);
    else if (std::fabs(u - s) <= d)
        *ratio = 0.0;
    else if (std::fabs(u - e) <= d)
        *ratio = 1.0;
    else {
        *ratio = kHuge;
        // A parameter outside the knot range gets the huge marker value as well as the status, so
        // the output is written on this path too.
        st.Fail(ZK_OUTSIDE);
    }
}

void ZKGBspCurveGetRatioFromPosition2d(const GBspCurve2d* bsp, const tagGPosition2d* p, double* ratio, long* status)
{
    Status st(status);
    double u = 0.0;
    long nested = 0;
    // The point is projected first, so the ratio belongs to the nearest place the library finds on
    // the curve.
    ZKGBspCurveGetParameterFromPosition2d(bsp, p, &u, &nested);
    if (!st.Take(nested))
        return;
    ZKGBspCurveGetRatioFromParameter2d(bsp, u, ratio, &nested);
    st.Take(nested);
}

void ZKGBspCurve2dRadCenCrv(const GBspCurve2d* bsp, double t, double* radius, tagGPosition2d* center, long* status)
{
    Status st(status);
    if (!Usable(bsp) || radius == nullptr || center == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve lib(st);
    if (!ToLibrary(bsp, lib, st))
        return;
    double curvature = 0.0, points[6] = {0};
    long rc = 0;
    BSCurvature(lib.get(), 1, &t, DBL_MAX, &curvature, radius, points, &rc);
    // The centre of curvature is read from the second triple in points, and its z is dropped. The
    // radius goes straight from the library into the caller's variable, while the centre is stored
    // just on success.
    if (st.Library(rc))
        *center = Pos(points[3], points[4]);
}

void ZKGBspCurveGetApproxLength2d(const GBspCurve2d* bsp, double* length, long* status)
{
    Status st(status);
    if (bsp == nullptr || bsp->numPoles == 0 || bsp->pPoles == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // A stored length is used when there is one; -1.0 marks a length that is not known, as the
    // conversions from lines and line strings set it.
    if (bsp->length > -1.0) {
        *length = bsp->length;
        return;
    }
    // The estimate is the length of the pole polygon, which for positive weights is never shorter
    // than the curve. Poles (0,0), (3,4) and (3,10) give 5 + 6 = 11. The sum is not stored back
    // into the record.
    double l = 0.0;
    for (std::uint32_t i = 1; i < bsp->numPoles; ++i)
        l += Distance(bsp->pPoles[i - 1], bsp->pPoles[i]);
    *length = l;
}

void ZKArcLenCurve2d(const GBspCurve2d* bsp, const tagGPosition2d* start, const tagGPosition2d* end,
                     const tagGPosition2d* mid, double* length, long* status)
{
    Status st(status);
    if (!Usable(bsp) || start == nullptr || end == nullptr || mid == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double d = GetDistanceTolerance();
    // Coinciding start and end points can mean no distance at all or a full trip round a closed
    // curve. The middle point tells the two apart: away from the start on a curve of known form,
    // the library measures the length; otherwise it is 0.
    if (Distance(*start, *end) < d && (bsp->form == FORM_UNKNOWN || Distance(*mid, *start) < d)) {
        *length = 0.0;
        return;
    }
    LibraryCurve lib(st);
    if (!ToLibrary(bsp, lib, st))
        return;
    double u[3] = {0, 0, 0};
    const tagGPosition2d* pts[3] = {start, end, mid};
    for (int i = 0; i < 3; ++i) {
        const Point3 q = Lift(*pts[i]);
        long rc = 0;
        // The library measures between parameters, so all three points are projected first. The
        // foot point and the distance are not needed and are passed as null.
        BSProjectPointOnCurve(lib.get(), q.v, &u[i], nullptr, nullptr, &rc);
        if (!st.Library(rc))
            return;
    }
    int16_t wrapped = 0;
    long rc = 0;
    double l = 0.0;
    BSArcLength(&rc, &wrapped, lib.get(), &u[0], &u[1], &u[2], &l);
    if (st.Library(rc))
        *length = l;
}

void ZKPtAtDistanceAlongBspCurve2d(const GBspCurve2d* bsp, double start, double distance, double accuracy,
                                   tagGPosition2d* p, double* t, long* status)
{
    Status st(status);
    if (!Usable(bsp) || p == nullptr || t == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double d = GetDistanceTolerance();
    // The start must lie between the ends of the curve proper, with the tolerance allowed on both
    // sides, and not merely within the full knot vector.
    if (start < bsp->pKnots[bsp->order - 1] - d || start > bsp->pKnots[bsp->numPoles] + d) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    {
        LibraryCurve lib(st);
        if (!ToLibrary(bsp, lib, st))
            return;
        long rc = 0;
        BSPointAtDistance(&rc, lib.get(), &start, &distance, &accuracy, t);
        if (!st.Library(rc))
            return;
        // The library curve is released before the position is evaluated, because that call
        // converts the B-spline again for itself. A failed release stops the function here.
        lib.Release();
        if (!st.ok())
            return;
    }
    long nested = 0;
    // The position is evaluated from the parameter just found, so p and t describe the same place.
    // If this step fails, t has already been written.
    ZKGBspCurveGetPositionFromParameter2d(bsp, *t, p, &nested);
    st.Take(nested);
}

// The box is built around the poles. With positive weights a B-spline stays within the hull of its
// poles, so the box contains the curve but can be larger: poles (0,0), (1,2), (2,0) of order 3
// give height 2 although the curve rises just to 1.
void ZKBspCurveRangeBox2d(const GBspCurve2d* bsp, tagGBox2d* box, long* status)
{
    Status st(status);
    if (bsp == nullptr || bsp->numPoles == 0 || bsp->pPoles == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *box = BuildBox2d(static_cast<unsigned long>(bsp->numPoles), bsp->pPoles);
}

void ZKGBspCurveGetBspCurveRange2d(const GBspCurve2d* bsp, tagGBox2d* box, long* status)
{
    Status st(status);
    if (bsp == nullptr || bsp->numPoles == 0 || bsp->pPoles == nullptr) {
        // On bad input this function still writes a box, collapsed at the origin, so a caller that
        // ignores the status sees a point and not stale numbers.
        box->low = Pos(0, 0);
        box->high = Pos(0, 0);
        st.Fail(ZK_LIBRARY_ERROR);
        return;
    }
    // Both corners start from the first pole and not from zero. Otherwise the origin would be
    // drawn into the box of a curve that lies elsewhere.
    tagGPosition2d lo = bsp->pPoles[0], hi = bsp->pPoles[0];
    for (std::uint32_t i = 1; i < bsp->numPoles; ++i) {
        lo.x = std::min(lo.x, bsp->pPoles[i].x);
        lo.y = std::min(lo.y, bsp->pPoles[i].y);
        hi.x = std::max(hi.x, bsp->pPoles[i].x);
        hi.y = std::max(hi.y, bsp->pPoles[i].y);
    }
    box->low = lo;
    box->high = hi;
}

void ZKBspCurveReverse2d(const GBspCurve2d* from, GBspCurve2d* to, long* status)
{
    Status st(status);
    // The target arrays are not allocated here. The caller must supply them with room for all
    // poles, knots and, for a rational curve, weights, because their size cannot be checked.
    if (!Usable(from) || to == nullptr || to->pPoles == nullptr || to->pKnots == nullptr ||
        (from->rational == 1 && to->pWeights == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const std::uint32_t n = from->numPoles, m = from->numKnots;
    // Scratch first so that from and to may be the same record.
    Scratch<tagGPosition2d, 100> poles(n);
    // A curve that is not rational asks for no weights, and so the null test below looks at this
    // buffer just in the rational case.
    Scratch<double, 100> weights(from->rational == 1 ? n : 0);
    Scratch<double, 120> knots(m);
    if (poles.data() == nullptr || knots.data() == nullptr || (from->rational == 1 && weights.data() == nullptr)) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        poles.data()[i] = from->pPoles[n - 1 - i];
        if (from->rational == 1)
            weights.data()[i] = from->pWeights[n - 1 - i];
    }
    // Mirroring the knots about the middle of the curve range keeps the range itself: a point at u
    // moves to sum - u. For order 3 with 4 poles, knots 0 0 0 1 3 3 3 have sum 3 and become 0 0 0
    // 2 3 3 3.
    const double sum = from->pKnots[n] + from->pKnots[from->order - 1];
    for (std::uint32_t j = 0; j < m; ++j)
        knots.data()[j] = sum - from->pKnots[m - 1 - j];
    to->length = from->length;
    to->numPoles = n;
    to->numKnots = m;
    to->order = from->order;
    to->form = from->form;
    to->scope = from->scope;
    to->properties = from->properties;
    to->rational = from->rational;
    // The linked source curve is not reversed here, so the reversed record is left without one.
    to->pCurve = nullptr;
    std::memcpy(to->pPoles, poles.data(), kPos * n);
    std::memcpy(to->pKnots, knots.data(), sizeof(double) * m);
    if (from->rational == 1)
        std::memcpy(to->pWeights, weights.data(), sizeof(double) * n);
}

void ZKBspCurveTransform2d(const GBspCurve2d* from, const tagGTransf2d* transform, GBspCurve2d* to, long* status)
{
    Status st(status);
    if (!Usable(from) || transform == nullptr || to == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const std::uint32_t n = from->numPoles, m = from->numKnots;
    const bool rational = from->rational == 1;
    // These flags record which arrays this call allocated itself. On failure just those are freed,
    // and arrays the caller brought along stay in place.
    bool newPoles = false, newKnots = false, newWeights = false;
    if (to->pPoles == nullptr) {
        to->pPoles = static_cast<tagGPosition2d*>(ZKAlloc(static_cast<long>(kPos * n)));
        newPoles = to->pPoles != nullptr;
    }
    if (to->pKnots == nullptr) {
        to->pKnots = static_cast<double*>(ZKAlloc(static_cast<long>(sizeof(double) * m)));
        newKnots = to->pKnots != nullptr;
    }
    if (rational && to->pWeights == nullptr) {
        to->pWeights = static_cast<double*>(ZKAlloc(static_cast<long>(sizeof(double) * n)));
        newWeights = to->pWeights != nullptr;
    }
    GTypedCurve2d* newHolder = nullptr;
    bool newBlock = false;
    auto undo = [&]() {
        if (newPoles) {
            ZKFree(to->pPoles);
            to->pPoles = nullptr;
        }
        if (newKnots) {
            ZKFree(to->pKnots);
            to->pKnots = nullptr;
        }
        if (newWeights) {
            ZKFree(to->pWeights);
            to->pWeights = nullptr;
        }
        // The contents of the linked curve must go before its holder is freed below, since they
        // are reached through that holder.
        if (newBlock && to->pCurve != nullptr) {
            long ignored = 0;
            ZKGTypedCurveFreeMem2d(to->pCurve, &ignored);
        }
        if (newHolder != nullptr) {
            ZKFree(newHolder);
            to->pCurve = nullptr;
        }
    };
    if (to->pPoles == nullptr || to->pKnots == nullptr || (rational && to->pWeights == nullptr)) {
        undo();
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    // The length is read before any field of the target is written, because from and to may be the
    // same record. A negative value marks an unknown length and must stay as it is and not be
    // scaled.
    const double length = from->length >= 0.0 ? from->length * transform->scaling : from->length;
    GTypedCurve2d* srcCurve = from->pCurve;
    for (std::uint32_t i = 0; i < n; ++i)
        to->pPoles[i] = from->pPoles[i] * *transform;
    // Transforming the poles transforms the whole curve, so knots and weights are carried over
    // unchanged. When both records share an array there is nothing to copy.
    if (to->pKnots != from->pKnots)
        std::memmove(to->pKnots, from->pKnots, sizeof(double) * m);
    if (rational && to->pWeights != from->pWeights)
        std::memmove(to->pWeights, from->pWeights, sizeof(double) * n);
    to->order = from->order;
    to->numPoles = n;
    to->numKnots = m;
    to->form = from->form;
    to->scope = from->scope;
    to->properties = from->properties;
    to->rational = from->rational;
    to->length = length;
    if (srcCurve != nullptr) {
        // The source curve follows the B-spline; its own failure is not the caller's.
        if (to->pCurve == nullptr) {
            newHolder = static_cast<GTypedCurve2d*>(ZKAlloc(static_cast<long>(sizeof(GTypedCurve2d))));
            if (newHolder != nullptr) {
                newHolder->pRecord = nullptr;
                newHolder->type = srcCurve->type;
                to->pCurve = newHolder;
            }
        }
        if (to->pCurve != nullptr && to->pCurve != srcCurve) {
            // If the holder has no record yet, the one created by the next call belongs to this
            // function and undo may free it. A record the caller already had is left alone.
            newBlock = to->pCurve->pRecord == nullptr;
            long ignored = 0;
            ZKTypedCurveTransform2d(srcCurve, transform, to->pCurve, &ignored);
        }
    } else if (to != from) {
        to->pCurve = nullptr;
    }
    long nested = 0;
    // The scope is worked out again from the moved poles, and it must come before the form,
    // because ZKSetForm2d reads it to recognise a degenerate curve.
    ZKSetScope2d(static_cast<long>(n), to->pPoles, rational, to->pWeights, &to->scope, &nested);
    if (st.Take(nested)) {
        // The periodic test is evaluated before the call begins. This matters because ZKSetForm2d
        // first resets the form through the very pointer passed in.
        ZKSetForm2d(to, to->form == FORM_CLOSED_PERIODIC, &to->form, &nested);
        st.Take(nested);
    }
    if (!st.ok())
        undo();
}

// ---- form -----------------------------------------------------------------------------------

void ZKSetForm2d(const GBspCurve2d* bsp, long isPeriodic, unsigned char* form, long* status)
{
    // The form is raised step by step: unknown, closed, closed with tangent, closed with
    // curvature. Each step stores what has been proved so far, so a return from a later test
    // leaves the last proven form in place.
    Status st(status);
    *form = FORM_UNKNOWN;
    const double tol = GetDistanceTolerance();
    if (isPeriodic != 0) {
        *form = FORM_CLOSED_PERIODIC;
        return;
    }
    // A degenerate curve has its ends together without being a loop, so it is called open before
    // the end points are compared.
    if (bsp->scope == DEGENERATE) {
        *form = FORM_OPEN;
        return;
    }
    if (bsp->numPoles == 0 || bsp->pPoles == nullptr)
        return;
    if (!Usable(bsp)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const double t0 = bsp->pKnots[bsp->order - 1], t1 = bsp->pKnots[bsp->numPoles];
    LibraryCurve lib(st);
    if (!ToLibrary(bsp, lib, st))
        return;
    // Each buffer holds a position in its first three values and the first derivative in the next
    // three.
    double a[6] = {0}, b[6] = {0};
    long rc = 0;
    BSCurveEvalDerivs(lib.get(), t0, 1, a, &rc);
    if (!st.Library(rc))
        return;
    BSCurveEvalDerivs(lib.get(), t1, 1, b, &rc);
    if (!st.Library(rc))
        return;
    const tagGPosition2d p0 = Pos(a[0], a[1]), p1 = Pos(b[0], b[1]);
    const tagGVector2d gap = Diff(p1, p0);
    // The squared gap is compared to avoid a root, and the negated test sends a NaN gap to the
    // open form as well.
    if (!(Dot(gap, gap) < tol * tol)) {
        *form = FORM_OPEN;
        return;
    }
    *form = FORM_CLOSED;
    tagGVector2d d0 = Vec(a[3], a[4]), d1 = Vec(b[3], b[4]);
    const double l0 = Length(d0), l1 = Length(d1);
    // A vanishing derivative has no direction to compare and could not be scaled to unit length,
    // so the form stays plainly closed.
    if (l0 < kTiny || l1 < kTiny)
        return;
    d0 = Scale(1.0 / l0, d0);
    d1 = Scale(1.0 / l1, d1);
    // Colinear vectors may still point in opposite directions. End tangents (1,0) and (-1,0) have
    // dot product -1, which means a cusp at the joint, so the form stays FORM_CLOSED.
    if (!(d0.IsColinear(d1) && Dot(d0, d1) > 0.0))
        return;
    *form = FORM_CLOSED_WITH_TANGENT;
    // Below order 3 the pieces are straight at most, so there is no curvature to compare.
    if (bsp->order < 3)
        return;
    // The library curve is given back before the curvature calls, which each convert the B-spline
    // again for themselves.
    lib.Release();
    if (!st.ok())
        return;
    double r0 = 0.0, r1 = 0.0;
    tagGPosition2d c0{}, c1{};
    long nested = 0;
    ZKGBspCurve2dRadCenCrv(bsp, t0, &r0, &c0, &nested);
    if (!st.Take(nested))
        return;
    ZKGBspCurve2dRadCenCrv(bsp, t1, &r1, &c1, &nested);
    if (!st.Take(nested))
        return;
    // A radius of -1.0 is treated as a marker and not as a measurement. Two such values would
    // otherwise look equal and could be taken for matching curvature.
    if (r0 == -1.0 || r1 == -1.0)
        return;
    // Equal radii are not enough: curves that bend to opposite sides can share a radius, but their
    // centres then differ.
    if (std::fabs(r0 - r1) < tol && c0.IsEqual(c1))
        *form = FORM_CLOSED_WITH_CURVATURE;
}

// ---- lines and line strings -----------------------------------------------------------------

void ZKGBspCurve2dToGLine2d(const GBspCurve2d* bsp, GLine2d* line, long* status)
{
    Status st(status);
    // A line needs order 2 with exactly two poles and therefore four knots. Longer order 2 curves
    // belong to ZKGBspCurve2dToGLineString2d.
    if (!Usable(bsp) || bsp->order != 2 || bsp->numPoles != 2 || bsp->numKnots != 4) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGPosition2d a{}, b{};
    long nested = 0;
    ZKGBspCurveGetEndPoints2d(bsp, &a, &b, &nested);
    if (!st.Take(nested))
        return;
    ZKLineByPtPt2d(line, &a, &b, &nested);
    st.Take(nested);
}

void ZKGBspCurve2dToGLineString2d(const GBspCurve2d* bsp, GLineString2d* ls, long* status)
{
    Status st(status);
    // An order 2 curve is the polygon through its poles, so the poles can be taken over as the
    // points of the line string. The knots play no part, and the spacing they carry is lost.
    if (!Readable(bsp) || bsp->order != 2) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ls->pPoints = nullptr;
    auto* pts = static_cast<tagGPosition2d*>(ZKAlloc(static_cast<long>(kPos * bsp->numPoles)));
    if (pts == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    std::memcpy(pts, bsp->pPoles, kPos * bsp->numPoles);
    // The point array is a copy of its own, so the line string does not depend on the B-spline
    // staying alive.
    ls->pPoints = pts;
    ls->numPoints = bsp->numPoles;
    ls->form = bsp->form;
    ls->scope = bsp->scope;
}

void ZKGLine2dToGBspCurve2d(const GLine2d* line, GBspCurve2d* bsp, long* status)
{
    Status st(status);
    bsp->pPoles = static_cast<tagGPosition2d*>(ZKAlloc(static_cast<long>(2 * kPos)));
    // The knot pointer is cleared before the first check, so a failed pole allocation does not
    // leave an old address in the record.
    bsp->pKnots = nullptr;
    if (bsp->pPoles == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    bsp->pKnots = static_cast<double*>(ZKAlloc(static_cast<long>(4 * sizeof(double))));
    if (bsp->pKnots == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    bsp->order = 2;
    bsp->numPoles = 2;
    bsp->numKnots = 4;
    // End knots repeated twice make an order 2 curve start and end exactly on its poles, with the
    // parameter running from 0 to 1.
    const double kn[4] = {0.0, 0.0, 1.0, 1.0};
    std::memcpy(bsp->pKnots, kn, sizeof kn);
    // The line stores its ends as multiples of the direction from the root point. Root (1,0),
    // direction (1,0), start 2 and end 5 give the poles (3,0) and (6,0).
    bsp->pPoles[0] = Add(line->rootPoint, line->start, line->direction);
    bsp->pPoles[1] = Add(line->rootPoint, line->end, line->direction);
    bsp->rational = 0;
    bsp->pWeights = nullptr;
    bsp->form = FORM_OPEN;
    const tagGVector2d d = Diff(bsp->pPoles[1], bsp->pPoles[0]);
    const double tol = GetDistanceTolerance();
    bsp->scope = Dot(d, d) < tol * tol ? DEGENERATE : COLLINEAR;
    bsp->length = -1.0;
    bsp->properties = 0;
    bsp->pCurve = nullptr;
}

void ZKGLineString2dToGBspCurve2d(const GLineString2d* ls, GBspCurve2d* bsp, long* status)
{
    Status st(status);
    const std::uint32_t n = ls->numPoints;
    if (ls->pPoints == nullptr || n < 2) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    bsp->pPoles = static_cast<tagGPosition2d*>(ZKAlloc(static_cast<long>(kPos * n)));
    bsp->pKnots = static_cast<double*>(ZKAlloc(static_cast<long>(sizeof(double) * (n + 2))));
    // Both arrays are released together and their pointers cleared, so each failure below, late
    // ones included, leaves no half-filled arrays behind.
    auto fail = [&](long code) {
        if (bsp->pPoles != nullptr)
            ZKFree(bsp->pPoles);
        if (bsp->pKnots != nullptr)
            ZKFree(bsp->pKnots);
        bsp->pPoles = nullptr;
        bsp->pKnots = nullptr;
        st.Fail(code);
    };
    if (bsp->pPoles == nullptr || bsp->pKnots == nullptr) {
        fail(ZK_NO_MEMORY);
        return;
    }
    bsp->order = 2;
    bsp->numPoles = n;
    bsp->numKnots = n + 2;
    bsp->form = ls->form;
    bsp->scope = ls->scope;
    bsp->length = -1.0;
    bsp->rational = 0;
    bsp->pWeights = nullptr;
    bsp->properties = 0;
    bsp->pCurve = nullptr;
    std::memcpy(bsp->pPoles, ls->pPoints, kPos * n);
    const double tol = GetDistanceTolerance();
    double* k = bsp->pKnots;
    // The knots follow the chord lengths, with the first and last doubled. Points (0,0), (3,0),
    // (3,4) give 0 0 3 7 7 before they are normalised.
    k[0] = k[1] = 0.0;
    for (std::uint32_t i = 1; i < n; ++i) {
        double chord = Distance(ls->pPoints[i], ls->pPoints[i - 1]);
        // A repeated point would give a chord of no length and two equal inner knots, so half of
        // the following chord is used instead. Points (0,0), (0,0), (4,0) give 0 0 2 6 6. Without
        // a following chord, or with one that is also too short, the line string is refused.
        if (chord < tol) {
            if (i + 1 >= n) {
                fail(ZK_INVALID_ARG);
                return;
            }
            chord = 0.5 * Distance(ls->pPoints[i + 1], ls->pPoints[i]);
            if (chord < tol) {
                fail(ZK_INVALID_ARG);
                return;
            }
        }
        k[i + 1] = k[i] + chord;
    }
    k[n + 1] = k[n];
    long rc = 0;
    const int16_t order = 2;
    const int32_t poles = static_cast<int32_t>(n);
    // The knots are normalised in place after the last one has been set, since the routine is
    // handed the whole array.
    BSNormalizeKnots(&rc, &order, &poles, k);
    if (rc != 0)
        fail(ZK_LIBRARY_ERROR);
}
