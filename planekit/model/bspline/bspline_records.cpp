// Planar B-spline records: memory, construction, the knot rules, validity and accessors.
#include <cfloat>
#include <cstdarg>
#include <cstring>

#include "model_support.h"

using namespace planekit;

namespace {

// Poles are copied as raw blocks of this size, so the type must stay plain data.
constexpr std::size_t kPos = sizeof(tagGPosition2d);

// A count of 0 still requests one element, so a null return can be read as out of memory and not
// as an empty array.
template <typename T>
T* AllocArray(std::size_t count)
{
    return static_cast<T*>(ZKAlloc(static_cast<long>(sizeof(T) * (count > 0 ? count : 1))));
}

// Takes the pointer by reference and clears it, so cleanup code may call this on arrays that were
// never allocated, or call it twice.
template <typename T>
void FreeArray(T*& p)
{
    if (p != nullptr)
        ZKFree(p);
    p = nullptr;
}

// Adds the n - 1 distances between neighbouring poles and does not close the polygon. Fewer than
// two poles give 0.
double PolygonLength(const GBspCurve2d* c)
{
    double l = 0.0;
    for (std::uint32_t i = 1; i < c->numPoles; ++i)
        l += Distance(c->pPoles[i - 1], c->pPoles[i]);
    return l;
}

// Order zeros, evenly spaced interior knots up to the control-polygon length, order copies of
// it.  2 when the polygon is shorter than the distance tolerance.
long DefaultKnots(GBspCurve2d* c, double** out)
{
    *out = nullptr;
    // A length of -1 means not known. ZKBspCurveGetKnotTolerance2d relies on this too, and uses a
    // stored length only when it is above 0.
    c->length = -1.0;
    double len = 0.0;
    long st = 0;
    ZKGBspCurveGetApproxLength2d(c, &len, &st);
    // Every early return leaves *out null, so a caller has no knot array to release when this
    // fails.
    if (st != ZK_OK)
        return st;
    // A collapsed polygon would put all knots at nearly the same value and leave no parameter
    // range.
    if (len < GetDistanceTolerance())
        return ZK_TOO_SHORT;
    const std::uint32_t n = c->numPoles, k = c->order;
    double* knots = AllocArray<double>(n + k);
    if (knots == nullptr)
        return ZK_NO_MEMORY;
    // The callers guarantee n >= k, so the divisor is at least 1. With n = 6, k = 4 and len = 9
    // the step is 9 / 3 = 3 and the knots become 0 0 0 0 3 6 9 9 9 9.
    const double step = len / static_cast<double>(n - k + 1);
    for (std::uint32_t i = 0; i < k; ++i) {
        knots[i] = 0.0;
        knots[n + i] = len;
    }
    // Does nothing when n equals k: the curve is then a single span with no interior knots.
    for (std::uint32_t i = k; i < n; ++i)
        knots[i] = step * static_cast<double>(i - k + 1);
    *out = knots;
    return 0;
}

}  // namespace

// Sizes the arrays of a record the caller already has. Old array pointers are overwritten, not
// freed, so a record in use must go through ZKGBspCurveFreeMem2d first. The caller fills the
// arrays and also sets length, form, scope and properties, which are not touched here.
void ZKGBspCurve2dAllocMem(long numPoles, long order, long rational, GBspCurve2d* bsp, long* status)
{
    Status st(status);
    // The order is stored in an unsigned char, so 255 is the largest that fits; 256 would be
    // stored as 0.
    if (bsp == nullptr || numPoles < 0 || order < 0 || order > 255) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    bsp->numPoles = static_cast<std::uint32_t>(numPoles);
    bsp->rational = rational != 0 ? 1 : 0;
    bsp->order = static_cast<unsigned char>(order);
    bsp->numKnots = static_cast<std::uint32_t>(numPoles + order);
    // All pointers are cleared before the first allocation, so after a failure each one is either
    // a real block or null, and ZKGBspCurveFreeMem2d can release what was obtained.
    bsp->pCurve = nullptr;
    bsp->pPoles = nullptr;
    bsp->pKnots = nullptr;
    bsp->pWeights = nullptr;
    bsp->pPoles = AllocArray<tagGPosition2d>(static_cast<std::size_t>(numPoles));
    if (bsp->pPoles == nullptr) {
        st.Fail(ZK_LIBRARY_ERROR);
        return;
    }
    bsp->pKnots = AllocArray<double>(bsp->numKnots);
    if (bsp->pKnots == nullptr) {
        st.Fail(ZK_LIBRARY_ERROR);
        return;
    }
    if (rational != 0) {
        bsp->pWeights = AllocArray<double>(static_cast<std::size_t>(numPoles));
        if (bsp->pWeights == nullptr)
            st.Fail(ZK_LIBRARY_ERROR);
    }
}

// Allocates the record and its arrays together; ZKBspCurveFree2d is the matching release. On
// failure *bsp is null and nothing stays allocated. Zero poles give a record without arrays.
void ZKBspCurveAlloc2d(GBspCurve2d** bsp, long numPoles, long order, long rational, long* status)
{
    Status st(status);
    if (bsp == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *bsp = nullptr;
    if (numPoles < 0 || order < 0 || order > 255) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    auto* c = static_cast<GBspCurve2d*>(ZKAlloc(static_cast<long>(sizeof(GBspCurve2d))));
    if (c == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    // Zeroing makes every pointer null, which the cleanup below needs for a weight array that was
    // not asked for. It also starts form, scope and properties at 0.
    std::memset(c, 0, sizeof(GBspCurve2d));
    c->length = -1.0;
    c->numPoles = static_cast<std::uint32_t>(numPoles);
    c->order = static_cast<unsigned char>(order);
    // Without poles the order is kept, but numKnots and rational stay 0 whatever was asked for, so
    // the counts match the missing arrays.
    if (numPoles > 0) {
        c->numKnots = static_cast<std::uint32_t>(numPoles + order);
        c->pPoles = AllocArray<tagGPosition2d>(static_cast<std::size_t>(numPoles));
        c->pKnots = AllocArray<double>(c->numKnots);
        if (rational != 0) {
            c->rational = 1;
            c->pWeights = AllocArray<double>(static_cast<std::size_t>(numPoles));
        }
        // One test covers all three allocations. The arrays must go before the record, since the
        // record holds the only pointers to them.
        if (c->pPoles == nullptr || c->pKnots == nullptr || (rational != 0 && c->pWeights == nullptr)) {
            FreeArray(c->pPoles);
            FreeArray(c->pKnots);
            FreeArray(c->pWeights);
            ZKFree(c);
            st.Fail(ZK_NO_MEMORY);
            return;
        }
    }
    *bsp = c;
}

// Copies into arrays the target already owns; nothing is allocated for them. Only their presence
// can be checked, so the caller must have made them large enough for the source's poles, knots and
// weights.
void ZKBspCurveCopy2d(const GBspCurve2d* from, GBspCurve2d* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || to->pPoles == nullptr || to->pKnots == nullptr ||
        (from->rational == 1 && to->pWeights == nullptr) || !Readable(from)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Copying a curve onto itself succeeds without work; memcpy must not be given overlapping
    // blocks.
    if (from == to)
        return;
    to->length = from->length;
    to->numPoles = from->numPoles;
    to->numKnots = from->numKnots;
    to->order = from->order;
    to->form = from->form;
    to->scope = from->scope;
    to->properties = from->properties;
    to->rational = from->rational;
    std::memcpy(to->pPoles, from->pPoles, kPos * from->numPoles);
    std::memcpy(to->pKnots, from->pKnots, sizeof(double) * from->numKnots);
    if (from->rational == 1)
        std::memcpy(to->pWeights, from->pWeights, sizeof(double) * from->numPoles);
    // The source curve is copied only when both records have one. Otherwise the target's pCurve
    // stays as it was.
    if (from->pCurve != nullptr && to->pCurve != nullptr) {
        long nested = 0;
        ZKTypedCurveCopy2d(from->pCurve, to->pCurve, &nested);
        st.Take(nested);
    }
}

// Releases what the record owns but not the record itself. Pointers and counts are reset, so the
// record can be filled again or passed here a second time.
void ZKGBspCurveFreeMem2d(GBspCurve2d* bsp, long* status)
{
    Status st(status);
    if (bsp == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    FreeArray(bsp->pPoles);
    FreeArray(bsp->pKnots);
    FreeArray(bsp->pWeights);
    bsp->numPoles = 0;
    bsp->numKnots = 0;
    // The source curve belongs to the record: copies fill their own, transforms and readers
    // allocate one.  Leaving it here would lose it with the record.
    if (bsp->pCurve != nullptr) {
        // The contents of the source curve are released before its own block. The block is freed
        // whatever the nested call reports, and the error is passed on afterwards.
        long nested = 0;
        ZKGTypedCurveFreeMem2d(bsp->pCurve, &nested);
        ZKFree(bsp->pCurve);
        bsp->pCurve = nullptr;
        st.Take(nested);
    }
}

// For records that are themselves heap blocks, such as those from ZKBspCurveAlloc2d. The pointer
// is passed by value, so the caller's copy must not be used afterwards.
void ZKBspCurveFree2d(GBspCurve2d* bsp, long* status)
{
    Status st(status);
    if (bsp == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    long nested = 0;
    ZKGBspCurveFreeMem2d(bsp, &nested);
    ZKFree(bsp);
    st.Take(nested);
}

// Drops the array pointers without freeing them. It suits a record that owns nothing yet; one that
// holds arrays needs ZKGBspCurveFreeMem2d. The order, form, scope, properties and pCurve keep
// their values.
void ZKGBspCurveByNull2d(GBspCurve2d* bsp, long* status)
{
    Status st(status);
    if (bsp == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    bsp->numPoles = 0;
    bsp->numKnots = 0;
    bsp->pPoles = nullptr;
    bsp->pKnots = nullptr;
    bsp->pWeights = nullptr;
    bsp->length = -1.0;
    bsp->rational = 0;
}

// Derives scope, form and length from the curve data, so poles, knots and weights must be in place
// first. The steps stop at the first failure, and later fields then keep what they held.
void ZKGBspCurveSetProperties2d(GBspCurve2d* bsp, long periodic, long* status)
{
    Status st(status);
    if (!Readable(bsp)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    bsp->properties = 0;
    long nested = 0;
    ZKSetScope2d(static_cast<long>(bsp->numPoles), bsp->pPoles, bsp->rational == 1, bsp->pWeights, &bsp->scope,
                 &nested);
    if (!st.Take(nested))
        return;
    ZKSetForm2d(bsp, periodic, &bsp->form, &nested);
    if (!st.Take(nested))
        return;
    // The old length is cleared before the query and the new one is stored only after it succeeds.
    bsp->length = -1.0;
    double len = 0.0;
    ZKGBspCurveGetApproxLength2d(bsp, &len, &nested);
    if (!st.Take(nested))
        return;
    bsp->length = len;
}

// With take nonzero the caller's arrays move into the record and the caller's pointers become
// null; with take zero they are copied. Missing knots are generated by DefaultKnots, and missing
// weights make the curve non-rational. Arrays already in the record are not released.
void ZKGBspCurveByOrPoKnWeMem2d(GBspCurve2d* bsp, long order, long numPoles, tagGPosition2d** poles, long periodic,
                                double** knots, double** weights, long take, long* status)
{
    Status st(status);
    // Requiring numPoles >= order also keeps the span count n - k + 1 in DefaultKnots at 1 or
    // more.
    if (bsp == nullptr || order < 2 || order > 255 || numPoles < order || poles == nullptr || *poles == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const std::size_t n = static_cast<std::size_t>(numPoles);
    // A null argument and a pointer to null both mean that the array is not supplied.
    const bool haveKnots = knots != nullptr && *knots != nullptr;
    const bool haveWeights = weights != nullptr && *weights != nullptr;
    bsp->pPoles = nullptr;
    bsp->pKnots = nullptr;
    bsp->pWeights = nullptr;
    bsp->pCurve = nullptr;
    bsp->order = static_cast<unsigned char>(order);
    bsp->numPoles = static_cast<std::uint32_t>(numPoles);
    bsp->numKnots = static_cast<std::uint32_t>(numPoles + order);
    bsp->rational = haveWeights ? 1 : 0;
    bsp->length = -1.0;
    bool owned = false;  // the arrays are ours to free on failure
    // The hand-over is final even if a later step fails: the moved arrays then stay in the record,
    // and the caller releases them from there.
    if (take != 0) {
        bsp->pPoles = *poles;
        *poles = nullptr;
        if (haveKnots) {
            bsp->pKnots = *knots;
            *knots = nullptr;
        }
        if (haveWeights) {
            bsp->pWeights = *weights;
            *weights = nullptr;
        }
    } else {
        owned = true;
        bsp->pPoles = AllocArray<tagGPosition2d>(n);
        if (haveKnots)
            bsp->pKnots = AllocArray<double>(n + static_cast<std::size_t>(order));
        if (haveWeights)
            bsp->pWeights = AllocArray<double>(n);
        // The have flags separate an array that was not wanted from one that could not be
        // allocated.
        if (bsp->pPoles == nullptr || (haveKnots && bsp->pKnots == nullptr) ||
            (haveWeights && bsp->pWeights == nullptr)) {
            FreeArray(bsp->pPoles);
            FreeArray(bsp->pKnots);
            FreeArray(bsp->pWeights);
            st.Fail(ZK_NO_MEMORY);
            return;
        }
        std::memcpy(bsp->pPoles, *poles, kPos * n);
        if (haveKnots)
            std::memcpy(bsp->pKnots, *knots, sizeof(double) * (n + static_cast<std::size_t>(order)));
        if (haveWeights)
            std::memcpy(bsp->pWeights, *weights, sizeof(double) * n);
    }
    bool generated = false;
    if (!haveKnots) {
        double* k = nullptr;
        if (!st.Take(DefaultKnots(bsp, &k))) {
            // pKnots is still null at this point, so only the copied poles and weights need
            // releasing.
            if (owned) {
                FreeArray(bsp->pPoles);
                FreeArray(bsp->pWeights);
            }
            return;
        }
        bsp->pKnots = k;
        // In take mode the generated knots are the only array allocated here, and so the only one
        // to undo if the next step fails.
        generated = true;
    }
    long nested = 0;
    // Must follow the knot step, because the properties are computed from the complete curve.
    ZKGBspCurveSetProperties2d(bsp, periodic, &nested);
    if (!st.Take(nested)) {
        if (owned) {
            FreeArray(bsp->pPoles);
            FreeArray(bsp->pWeights);
            FreeArray(bsp->pKnots);
        } else if (generated) {
            FreeArray(bsp->pKnots);
        }
    }
}

// Each variable argument must be a const tagGPosition2d pointer, numPoles of them. The points are
// copied, the curve is non-rational and non-periodic, and its knots come from DefaultKnots.
void ZKGBspCurveByOrPts2d(long* status, GBspCurve2d* bsp, long order, long numPoles, ...)
{
    Status st(status);
    // The count is checked before a single variable argument is read: a count larger than what
    // the caller passed would read past the argument list.
    if (bsp == nullptr || order < 2 || order > 255 || numPoles < order || numPoles > 65535) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    va_list args;
    // Each path out after this must reach va_end, which is why the allocation failure below calls
    // it separately.
    va_start(args, numPoles);
    bsp->pPoles = nullptr;
    bsp->pKnots = nullptr;
    bsp->pWeights = nullptr;
    bsp->pCurve = nullptr;
    bsp->rational = 0;
    bsp->order = static_cast<unsigned char>(order);
    bsp->numPoles = static_cast<std::uint32_t>(numPoles);
    bsp->numKnots = static_cast<std::uint32_t>(numPoles + order);
    bsp->length = -1.0;
    bsp->pPoles = AllocArray<tagGPosition2d>(static_cast<std::size_t>(numPoles));
    if (bsp->pPoles == nullptr) {
        va_end(args);
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    // Stops at the first bad argument. Each point is compared only with the one before it, so A B
    // B is refused while A B C A, which returns to its start, is accepted.
    for (long i = 0; i < numPoles && st.ok(); ++i) {
        const tagGPosition2d* p = va_arg(args, const tagGPosition2d*);
        if (p == nullptr)
            st.Fail(ZK_INVALID_ARG);
        else if (i > 0 && p->IsEqual(bsp->pPoles[i - 1]))
            st.Fail(ZK_INVALID_ARG);
        else
            bsp->pPoles[i] = *p;
    }
    va_end(args);
    if (st.ok()) {
        double* k = nullptr;
        // The poles must be complete here, because the knot spacing comes from the length of their
        // polygon.
        if (st.Take(DefaultKnots(bsp, &k))) {
            bsp->pKnots = k;
            long nested = 0;
            ZKGBspCurveSetProperties2d(bsp, 0, &nested);
            st.Take(nested);
        }
    }
    // Serves every failure after the pole allocation; pKnots is null if the knots were never made.
    if (!st.ok()) {
        FreeArray(bsp->pPoles);
        FreeArray(bsp->pKnots);
    }
}

// ---- knots and validity ---------------------------------------------------------------------

void ZKCheckKnots(long numKnots, unsigned char order, const double* knots, double tolerance, long* valid, long* status)
{
    Status st(status);
    *valid = 1;
    const long k = order;
    // Both ends need a full group of k knots, so order 4 needs at least 8. Bad knots are reported
    // through *valid, not as an error status.
    if (knots == nullptr || k < 1 || numKnots < 2 * k) {
        *valid = 0;
        return;
    }
    // Checks that the first k and the last k knots do not decrease. Equal values pass, since a
    // clamped curve repeats its end knots k times. With 10 knots and order 4 this compares within
    // indices 0 to 3 and 6 to 9.
    for (long i = 1; i < k; ++i) {
        if (knots[i] < knots[i - 1] || knots[numKnots - k + i] < knots[numKnots - k + i - 1]) {
            *valid = 0;
            return;
        }
    }
    // Walks the knots from k - 1 to numKnots - k and allows a value at most k - 1 times. For order
    // 4, 0 0 0 0 5 5 5 9 9 9 9 passes because the run of 5s reaches 3; a fourth 5 would fail.
    long runStart = k - 1;
    long run = 1;
    for (long i = k; i <= numKnots - k; ++i) {
        // Compares with the first knot of the run, not the previous knot, so small steps cannot
        // add up unnoticed. With tolerance 0.1, the values 0, 0.06, 0.12 start a new run at 0.12.
        if (std::fabs(knots[i] - knots[runStart]) < tolerance) {
            if (++run > k - 1) {
                *valid = 0;
                return;
            }
        } else {
            // Reached only when the gap is at least the tolerance, so a smaller drop counts as a
            // repeat and not as wrong order.
            if (knots[runStart] > knots[i]) {
                *valid = 0;
                return;
            }
            runStart = i;
            run = 1;
        }
    }
}

// Converts the distance tolerance into parameter units by the ratio of parameter range to curve
// length. A tolerance of 0.001 on a curve of length 50 with range 0 to 1 gives 0.00002.
void ZKBspCurveGetKnotTolerance2d(const GBspCurve2d* bsp, double* tolerance, long* status)
{
    Status st(status);
    // These limits keep the reads of knots numPoles and order - 1 below inside the array.
    if (!Readable(bsp) || bsp->numKnots < bsp->numPoles + 1 || bsp->order < 1) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    double len = bsp->length > 0.0 ? bsp->length : PolygonLength(bsp);
    // Treating short curves as length 1 avoids division by zero and keeps a tiny curve from
    // getting a huge tolerance.
    if (len < 1.0)
        len = 1.0;
    const double* kn = bsp->pKnots;
    double k = GetDistanceTolerance() / len * (kn[bsp->numPoles] - kn[bsp->order - 1]);
    // Shrinks the tolerance below the real spans, so that distinct knots are not taken for
    // repeats. Starting at 0.01, a span of 0.004 lowers it to 0.0004. Differences up to
    // DBL_EPSILON are repeated knots and are skipped.
    for (std::uint32_t i = bsp->order; i <= bsp->numPoles; ++i) {
        const double d = kn[i] - kn[i - 1];
        if (d > DBL_EPSILON && d < k)
            k = 0.1 * d;
    }
    *tolerance = k;
}

// Takes no curve, so the distance tolerance is returned without scaling to a parameter range.
void ZKGBspCurveGetKnotTolerance2d(double* tolerance, long* status)
{
    Status st(status);
    *tolerance = GetDistanceTolerance();
}

// The answer starts at 0 and becomes 1 only after the last test, so every early return means
// invalid. The status reports only nested calls that failed.
void ZKBspCurveValid2d(const GBspCurve2d* bsp, long* valid, long* status)
{
    Status st(status);
    *valid = 0;
    if (bsp == nullptr || bsp->pPoles == nullptr || bsp->pKnots == nullptr ||
        (bsp->rational == 1 && bsp->pWeights == nullptr))
        return;
    // The counts must agree before anything below uses them to index the arrays.
    if (bsp->numPoles < 2 || bsp->order < 2 || bsp->numPoles < bsp->order ||
        bsp->order + bsp->numPoles != bsp->numKnots)
        return;
    long nested = 0;
    double tol = 0.0;
    ZKBspCurveGetKnotTolerance2d(bsp, &tol, &nested);
    if (!st.Take(nested))
        return;
    long ok = 0;
    ZKCheckKnots(static_cast<long>(bsp->numKnots), bsp->order, bsp->pKnots, tol, &ok, &nested);
    if (!st.Take(nested) || ok == 0)
        return;
    if (bsp->scope >= 5 || bsp->form >= 7 || bsp->properties >= 4)
        return;
    // A stored scope of 0 is accepted as it stands; any other value must match a fresh computation
    // from the poles and weights. The form below follows the same rule.
    if (bsp->scope != 0) {
        unsigned char scope = 0;
        ZKSetScope2d(static_cast<long>(bsp->numPoles), bsp->pPoles, bsp->rational == 1, bsp->pWeights, &scope, &nested);
        if (!st.Take(nested) || scope != bsp->scope)
            return;
    }
    if (bsp->form != 0) {
        unsigned char form = 0;
        // Whether the curve is periodic is an input to ZKSetForm2d, so it is taken from the stored
        // form.
        ZKSetForm2d(bsp, bsp->form == FORM_CLOSED_PERIODIC, &form, &nested);
        if (!st.Take(nested) || form != bsp->form)
            return;
    }
    if (bsp->pCurve != nullptr) {
        long sub = 0;
        ZKGTypedCurveValid2d(bsp->pCurve, &sub, &nested);
        if (!st.Take(nested) || sub == 0)
            return;
    }
    *valid = 1;
}

// ---- accessors ------------------------------------------------------------------------------
// A null curve or output is status 5: these are asked on every pick, and a bad call must
// report, never crash.

void ZKGBspCurveGetNumPoles2d(const GBspCurve2d* bsp, unsigned long* n, long* status)
{
    Status st(status);
    if (bsp == nullptr || n == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *n = bsp->numPoles;
}

void ZKGBspCurveGetNumKnots2d(const GBspCurve2d* bsp, unsigned long* n, long* status)
{
    Status st(status);
    if (bsp == nullptr || n == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *n = bsp->numKnots;
}

void ZKGBspCurveGetForm2d(const GBspCurve2d* bsp, unsigned char* form, long* status)
{
    Status st(status);
    if (bsp == nullptr || form == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *form = bsp->form;
}

void ZKGBspCurveGetScope2d(const GBspCurve2d* bsp, unsigned char* scope, long* status)
{
    Status st(status);
    if (bsp == nullptr || scope == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *scope = bsp->scope;
}

void ZKGBspCurveGetOrder2d(const GBspCurve2d* bsp, unsigned char* order, long* status)
{
    Status st(status);
    if (bsp == nullptr || order == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *order = bsp->order;
    // The order has already been written at this point, so the caller gets the stored value
    // together with the error.
    if (bsp->order < 2)
        st.Fail(ZK_LIBRARY_ERROR);
}

void ZKGBspCurveGetDegree2d(const GBspCurve2d* bsp, unsigned char* degree, long* status)
{
    Status st(status);
    if (bsp == nullptr || degree == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Refused before anything is written. An order of 0 would otherwise wrap round to a degree of
    // 255.
    if (bsp->order < 2) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *degree = static_cast<unsigned char>(bsp->order - 1);
}

void ZKGBspCurveIsPeriodic2d(const GBspCurve2d* bsp, long* yes, long* status)
{
    Status st(status);
    if (bsp == nullptr || yes == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *yes = bsp->form == FORM_CLOSED_PERIODIC ? 1 : 0;
}

// Decided by the presence of a weight array, not by the rational field.
void ZKGBspCurveIsRational2d(const GBspCurve2d* bsp, long* yes, long* status)
{
    Status st(status);
    if (bsp == nullptr || yes == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *yes = bsp->pWeights != nullptr ? 1 : 0;
}

// Copies into a buffer the caller supplies through *poles, which must have room for numPoles
// entries. Nothing is allocated.
void ZKGBspCurveGetPoles2d(const GBspCurve2d* bsp, tagGPosition2d** poles, long* status)
{
    Status st(status);
    if (bsp == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (poles == nullptr || *poles == nullptr || bsp->pPoles == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    std::memcpy(*poles, bsp->pPoles, kPos * bsp->numPoles);
}

// The caller's buffer needs numKnots entries, which is more than the number of poles: 10 for 6
// poles of order 4.
void ZKGBspCurveGetKnots2d(const GBspCurve2d* bsp, double** knots, long* status)
{
    Status st(status);
    if (bsp == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (knots == nullptr || *knots == nullptr || bsp->pKnots == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    std::memcpy(*knots, bsp->pKnots, sizeof(double) * bsp->numKnots);
}

void ZKGBspCurveGetWeights2d(const GBspCurve2d* bsp, double** weights, long* status)
{
    Status st(status);
    if (bsp == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (weights == nullptr || *weights == nullptr || bsp->pWeights == nullptr) {
        // A status of its own lets callers tell a curve without weights from a null curve. A
        // missing output buffer gives this status too.
        st.Fail(ZK_NO_WEIGHTS);
        return;
    }
    std::memcpy(*weights, bsp->pWeights, sizeof(double) * bsp->numPoles);
}

void ZKGBspCurveGetPole2d(const GBspCurve2d* bsp, unsigned long index, tagGPosition2d* pole, long* status)
{
    Status st(status);
    if (bsp == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The index counts from 0, so with 6 poles index 6 is refused. An empty curve refuses every
    // index.
    if (index >= bsp->numPoles || bsp->pPoles == nullptr || pole == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *pole = bsp->pPoles[index];
}

// Replaces one pole and then refreshes the fields derived from the poles, so they do not go on
// describing the old shape.
void ZKGBspCurveSetPole2d(GBspCurve2d* bsp, unsigned long index, const tagGPosition2d* pole, long* status)
{
    Status st(status);
    if (bsp == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (index >= bsp->numPoles || bsp->pPoles == nullptr || pole == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    bsp->pPoles[index] = *pole;
    long nested = 0;
    ZKSetScope2d(static_cast<long>(bsp->numPoles), bsp->pPoles, bsp->rational == 1, bsp->pWeights, &bsp->scope,
                 &nested);
    if (!st.Take(nested))
        return;
    // The form is worked out again only for a pole near an end: with 10 poles, indices 0, 1, 2, 8
    // and 9. A periodic curve keeps its form.
    if (bsp->form != FORM_CLOSED_PERIODIC && (index < 3 || index + 3 > bsp->numPoles)) {
        ZKSetForm2d(bsp, 0, &bsp->form, &nested);
        if (!st.Take(nested))
            return;
    }
    // The old length no longer fits the moved pole. While it is -1, ZKBspCurveGetKnotTolerance2d
    // measures the polygon instead.
    bsp->length = -1.0;
}
