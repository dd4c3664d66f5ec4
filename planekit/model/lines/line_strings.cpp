// Planar line strings: the memory family, accessors, the arc-length parameterisation, minimum
// distance, reversal, transform and the rule that derives form and scope from the points.
#include "model_support.h"

#include <cstring>

using namespace planekit;

namespace {

// Point arrays are sized as this times a count and moved as raw bytes, which relies on a position
// being plain data with no pointers of its own.
constexpr std::size_t kPointBytes = sizeof(tagGPosition2d);

// Sums the straight distances between neighbours. The points must not be null unless the count is
// below two; the exported callers check for that or fail earlier.
double TotalLength(const GLineString2d& ls)
{
    double sum = 0.0;
    // Written as i + 1 < n because n - 1 would wrap for an empty string; with zero or one point
    // the loop does not run and the length is 0.
    for (std::uint32_t i = 0; i + 1 < ls.numPoints; ++i)
        sum += Distance(ls.pPoints[i], ls.pPoints[i + 1]);
    return sum;
}

// Shrinks the distance tolerance as the string gets longer: a tolerance of 0.001 gives 0.00002 for
// a length of 50. Below length 1 the divisor stays at 1, so a very short or empty string cannot
// inflate it or divide by zero.
double ParameterTolerance(double length)
{
    return GetDistanceTolerance() / std::max(length, 1.0);
}

// The tangent test of a closed string: the reversed last segment and the first segment, both
// normalised, collinear and pointing the same way.  Ends shorter than kTiny are not tested.
bool TangentAtSeam(const tagGPosition2d* pts, std::uint32_t n)
{
    // Both differences run backwards along the string, so a smooth join gives a positive dot
    // product. With a last segment from (-1,0) to (0,0) and a first from (0,0) to (1,0), both are
    // (-1,0) and the product is 1; a string that doubles back gives -1.
    const tagGVector2d a = Diff(pts[n - 2], pts[n - 1]);
    const tagGVector2d b = Diff(pts[0], pts[1]);
    const double la = Length(a);
    const double lb = Length(b);
    if (la < kTiny || lb < kTiny)
        return false;
    const tagGVector2d ua = Scale(1.0 / la, a);
    const tagGVector2d ub = Scale(1.0 / lb, b);
    return ua.IsColinear(ub) && Dot(ua, ub) > 0.0;
}

// Form of the points for a known scope.
unsigned char FormOf(const tagGPosition2d* pts, std::uint32_t n, unsigned char scope)
{
    // When all points fall together the ends match trivially, so the scope is consulted first and
    // such a string counts as open.
    if (scope == DEGENERATE)
        return FORM_OPEN;
    if (!pts[0].IsEqual(pts[n - 1]))
        return FORM_OPEN;
    // The seam is tested only from five points up; a shorter closed string is reported as plainly
    // closed.
    if (n >= 5 && TangentAtSeam(pts, n))
        return FORM_CLOSED_WITH_TANGENT;
    return FORM_CLOSED;
}

// Scope has to come first, because FormOf needs it to recognise the degenerate case. If the
// classifier fails, its scope is still stored but the old form stays. At least one point is
// required, since FormOf reads the first and last.
void SetProperties(GLineString2d& ls, Status& st)
{
    unsigned char scope = UNKNOWN;
    long nested = 0;
    ZKSetScope2d(static_cast<long>(ls.numPoints), ls.pPoints, 0, nullptr, &scope, &nested);
    ls.scope = scope;
    if (!st.Take(nested))
        return;
    ls.form = FormOf(ls.pPoints, ls.numPoints, scope);
}

}  // namespace

// ---- memory ----------------------------------------------------------------------------------

void ZKLineString2dAllocMem(unsigned long numPoints, GLineString2d* ls, long* status)
{
    Status st(status);
    ls->numPoints = static_cast<std::uint32_t>(numPoints);
    ls->pPoints = static_cast<tagGPosition2d*>(ZKAlloc(static_cast<long>(kPointBytes * numPoints)));
    if (ls->pPoints == nullptr)
        st.Fail(ZK_NO_MEMORY);
}

// Builds the record and its array together. The caller's pointer stays null until both exist, so a
// failure never exposes a half-made record. Zero points gives a valid record with a null array.
void ZKLineStringAlloc2d(GLineString2d** ls, unsigned long numPoints, long* status)
{
    Status st(status);
    *ls = nullptr;
    auto* record = static_cast<GLineString2d*>(ZKAlloc(sizeof(GLineString2d)));
    if (record == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    record->pPoints = nullptr;
    record->numPoints = static_cast<std::uint32_t>(numPoints);
    record->form = 0;
    record->scope = 0;
    if (numPoints != 0) {
        record->pPoints = static_cast<tagGPosition2d*>(ZKAlloc(static_cast<long>(kPointBytes * numPoints)));
        if (record->pPoints == nullptr) {
            // The record is not yet known to the caller, so it must be freed here or it would be
            // lost.
            ZKFree(record);
            st.Fail(ZK_NO_MEMORY);
            return;
        }
    }
    *ls = record;
}

// Frees the points but keeps the record, and empties it so that a second call finds nothing to
// free. A null record is accepted quietly, which suits cleanup paths such as ReleaseLineString.
// Form and scope keep their old values.
void ZKLineStringFreePoints2d(GLineString2d* ls, long* status)
{
    Status st(status);
    if (ls == nullptr)
        return;
    ZKFree(ls->pPoints);
    ls->pPoints = nullptr;
    ls->numPoints = 0;
}

// Frees the record as well, so it is only for records from the heap, such as those of
// ZKLineStringAlloc2d. Here a null record is an error.
void ZKLineStringFree2d(GLineString2d* ls, long* status)
{
    Status st(status);
    if (ls == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ZKFree(ls->pPoints);
    ZKFree(ls);
}

// Copies into an array the target must already have, with room for the source's points; it neither
// allocates nor resizes. An empty string with a null array is refused.
void ZKLineStringCopy2d(const GLineString2d* from, GLineString2d* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || from->pPoints == nullptr || to->pPoints == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->numPoints = from->numPoints;
    // Two records may share one array, in which case there is nothing to move; memmove also copes
    // with arrays that partly overlap.
    if (from->pPoints != to->pPoints)
        std::memmove(to->pPoints, from->pPoints, kPointBytes * from->numPoints);
    to->form = from->form;
    to->scope = from->scope;
}

// Makes the record own a fresh copy of the points, then derives scope and form from them. The
// record's earlier array is not freed. If classification fails, the status says so but the record
// keeps its new points.
void ZKLineStringByNumPtsPts2d(GLineString2d* ls, unsigned long numPoints, const tagGPosition2d* points, long* status)
{
    Status st(status);
    if (ls == nullptr || points == nullptr || numPoints == 0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    auto* array = static_cast<tagGPosition2d*>(ZKAlloc(static_cast<long>(kPointBytes * numPoints)));
    if (array == nullptr) {
        ls->pPoints = nullptr;
        ls->numPoints = 0;
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    std::memcpy(array, points, kPointBytes * numPoints);
    ls->pPoints = array;
    ls->numPoints = static_cast<std::uint32_t>(numPoints);
    SetProperties(*ls, st);
}

// ---- accessors -------------------------------------------------------------------------------

void ZKLineStringGetNumPoints2d(const GLineString2d* ls, unsigned long* n, long* status)
{
    Status st(status);
    *n = ls->numPoints;
}

// Hands out the record's own array, not a copy: the caller must not free it, and after writing
// through it should call ZKLineStringSetProperties2d to bring form and scope up to date.
void ZKLineStringGetPoints2d(const GLineString2d* ls, tagGPosition2d** points, long* status)
{
    Status st(status);
    *points = ls->pPoints;
}

void ZKLineStringGetScope2d(const GLineString2d* ls, unsigned char* scope, long* status)
{
    Status st(status);
    *scope = ls->scope;
}

void ZKLineStringGetPoint2d(const GLineString2d* ls, unsigned long index, tagGPosition2d* p, long* status)
{
    Status st(status);
    if (index >= ls->numPoints || ls->pPoints == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *p = ls->pPoints[index];
}

void ZKLineStringSetPoint2d(GLineString2d* ls, unsigned long index, const tagGPosition2d* p, long* status)
{
    Status st(status);
    if (index >= ls->numPoints || ls->pPoints == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ls->pPoints[index] = *p;
    // One moved point can open or close the string or change its scope, so both are derived again
    // from all the points.
    SetProperties(*ls, st);
}

// An empty string is reported as ZK_LIBRARY_ERROR here, not as the ZK_INVALID_ARG of most
// neighbours. A single point is returned as both ends.
void ZKLineStringGetEndPoints2d(const GLineString2d* ls, tagGPosition2d* first, tagGPosition2d* last, long* status)
{
    Status st(status);
    if (ls->numPoints == 0 || ls->pPoints == nullptr) {
        st.Fail(ZK_LIBRARY_ERROR);
        return;
    }
    *first = ls->pPoints[0];
    *last = ls->pPoints[ls->numPoints - 1];
}

void ZKLineStringRangeBox2d(const GLineString2d* ls, tagGBox2d* box, long* status)
{
    Status st(status);
    if (ls->numPoints == 0 || ls->pPoints == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *box = BuildBox2d(static_cast<unsigned long>(ls->numPoints), ls->pPoints);
}

void ZKLineStringGetLine2d(GLineString2d ls, unsigned long index, GLine2d* line, long* status)
{
    Status st(status);
    // The count is tested before the subtraction, since numPoints - 2 would wrap for fewer than
    // two points. Four points give segments 0 to 2.
    if (ls.numPoints < 2 || ls.pPoints == nullptr || index > ls.numPoints - 2) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    long nested = 0;
    ZKLineSetEndPoints2d(line, &ls.pPoints[index], &ls.pPoints[index + 1], &nested);
}

// ---- properties ------------------------------------------------------------------------------

void ZKLineStringSetProperties2d(GLineString2d* ls, long* status)
{
    Status st(status);
    if (ls->numPoints == 0 || ls->pPoints == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    SetProperties(*ls, st);
}

// A stored form is believed without looking at the points; only when it is 0 are the ends
// compared. Two points never count as closed, even if they coincide.
void ZKLineStringIsClosed2d(const GLineString2d* ls, long* closed, long* status)
{
    Status st(status);
    *closed = 0;
    if (ls->numPoints == 0 || ls->pPoints == nullptr || ls->numPoints == 2)
        return;
    if (ls->form != 0) {
        *closed = ls->form > FORM_OPEN ? 1 : 0;
        return;
    }
    *closed = ls->pPoints[0].IsEqual(ls->pPoints[ls->numPoints - 1]) ? 1 : 0;
}

// Classifies the points afresh and compares the result with the stored scope and form. An unknown
// scope or form is not held against the string. A mismatch is reported through the valid flag,
// while the status is kept for failures of the check itself.
void ZKLineStringValid2d(const GLineString2d* ls, long* valid, long* status)
{
    Status st(status);
    *valid = 1;
    if (ls->pPoints == nullptr) {
        *valid = 0;
        return;
    }
    const std::uint32_t n = ls->numPoints;
    if (n < 2)
        *valid = 0;
    // The classifier reads a private copy: the caller's points are never handed on.
    HeapBlock copy(kPointBytes * (n > 0 ? n : 1));
    if (copy.get() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    auto* pts = static_cast<tagGPosition2d*>(copy.get());
    std::memcpy(pts, ls->pPoints, kPointBytes * n);
    unsigned char scope = ls->scope;
    if (ls->scope > NON_PLANAR) {
        *valid = 0;
    } else if (ls->scope != UNKNOWN) {
        long nested = 0;
        ZKSetScope2d(static_cast<long>(n), pts, 0, nullptr, &scope, &nested);
        if (!st.Take(nested))
            return;
        if (scope != ls->scope)
            *valid = 0;
    }
    if (ls->form > FORM_CLOSED_PERIODIC) {
        *valid = 0;
    } else if (ls->form != FORM_UNKNOWN && n > 0) {
        // With no stored scope the degenerate case cannot be told; the points decide alone.
        if (FormOf(pts, n, ls->scope == UNKNOWN ? static_cast<unsigned char>(PLANAR) : scope) != ls->form)
            *valid = 0;
    }
}

// ---- measures and parameters -----------------------------------------------------------------

void ZKLineStringGetLength2d(const GLineString2d* ls, double* length, long* status)
{
    Status st(status);
    *length = ls->pPoints != nullptr ? TotalLength(*ls) : 0.0;
}

void ZKLineStringGetParameterRange2d(const GLineString2d* ls, double* start, double* end, long* status)
{
    Status st(status);
    *start = 0.0;
    *end = ls->pPoints != nullptr ? TotalLength(*ls) : 0.0;
}

// With null points the length is taken as 0, so the result is the plain distance tolerance.
void ZKLineStringGetParameterTolerance2d(const GLineString2d* ls, double* h, long* status)
{
    Status st(status);
    *h = ParameterTolerance(ls->pPoints != nullptr ? TotalLength(*ls) : 0.0);
}

// Walks the segments adding up lengths until t is passed, then steps back from that segment's end.
// For (0,0), (3,0), (3,4) and t = 5, the running length is 3, then 7, so the answer lies 2 back
// from (3,4), at (3,2).
void ZKLineStringGetPositionFromParameter2d(const GLineString2d* ls, double t, tagGPosition2d* p, long* status)
{
    Status st(status);
    if (ls->numPoints == 0 || ls->pPoints == nullptr) {
        *p = Pos(0.0, 0.0);
        st.Fail(ZK_LIBRARY_ERROR);
        return;
    }
    if (ls->numPoints == 1) {
        *p = ls->pPoints[0];
        return;
    }
    const double L = TotalLength(*ls);
    const double h = ParameterTolerance(L);
    // Slack is given only at the far end: t may exceed the length by h, but any negative t is
    // refused.
    if (t < 0.0 || t > L + h) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (t <= h) {
        *p = ls->pPoints[0];
        return;
    }
    double d = 0.0;
    for (std::uint32_t i = 0; i + 1 < ls->numPoints; ++i) {
        const tagGVector2d seg = Diff(ls->pPoints[i + 1], ls->pPoints[i]);
        const double len = Length(seg);
        d += len;
        // On entry to each pass t is more than h beyond the running length. A zero-length segment
        // therefore satisfies neither test and is passed over, and no direction is ever built from
        // it.
        if (t < d - h) {
            *p = Add(ls->pPoints[i + 1], -(d - t), Vec(BuildUnitVector2d(seg.x, seg.y)));
            return;
        }
        // A parameter within h of a vertex returns that vertex exactly, not a computed point
        // beside it.
        if (std::fabs(t - d) <= h) {
            *p = ls->pPoints[i + 1];
            return;
        }
    }
    // Within h beyond the last running length.
    *p = ls->pPoints[ls->numPoints - 1];
}

void ZKLineStringMinDist2Pt2d(const GLineString2d* ls, const tagGPosition2d* p, unsigned long* segment,
                              double* distance, long* status)
{
    Status st(status);
    if (ls->numPoints == 0 || ls->pPoints == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *distance = kHuge;
    // With a single point the loop does not run: the distance stays kHuge and the segment is not
    // written.
    for (std::uint32_t i = 0; i + 1 < ls->numPoints; ++i) {
        GLine2d line{};
        long nested = 0;
        ZKLineSetEndPoints2d(&line, &ls->pPoints[i], &ls->pPoints[i + 1], &nested);
        double t = 0.0;
        tagGPosition2d nearest{};
        double d = 0.0;
        ZKMinDistInfLnPt2d(&line, p, 0, &t, &nearest, &d, &nested);
        // The strict comparison keeps the earlier segment on a tie, as when the nearest point is a
        // shared corner.
        if (d < *distance) {
            *distance = d;
            *segment = i;
        }
    }
}

// Finds the nearest segment, projects the point onto it, and adds the length of the segments
// before it. The point need not lie on the string: for (0,0), (3,0), (3,4) and (4,2), segment 1 is
// nearest, 3 lies before it and the projection is 2, giving 5.
void ZKLineStringGetParameterFromPosition2d(const GLineString2d* ls, const tagGPosition2d* p, double* t, long* status)
{
    Status st(status);
    if (ls->numPoints == 0 || ls->pPoints == nullptr) {
        *t = kHuge;
        st.Fail(ZK_LIBRARY_ERROR);
        return;
    }
    if (ls->numPoints == 1) {
        *t = 0.0;
        return;
    }
    unsigned long k = 0;
    double dist = 0.0;
    long nested = 0;
    ZKLineStringMinDist2Pt2d(ls, p, &k, &dist, &nested);
    if (!st.Take(nested))
        return;
    double before = 0.0;
    for (unsigned long i = 0; i < k; ++i)
        before += Distance(ls->pPoints[i], ls->pPoints[i + 1]);
    const double tol = GetDistanceTolerance();
    const tagGVector2d seg = Diff(ls->pPoints[k + 1], ls->pPoints[k]);
    const double len = Length(seg);
    // A segment this short gives no reliable direction to project on, and the division below needs
    // a non-zero length.
    if (len < tol) {
        st.Fail(ZK_LIBRARY_ERROR);
        return;
    }
    // Signed distance along the segment from its start. The branches below hold it to the segment
    // and snap values within the tolerance of either end to that vertex.
    const double s = Dot(Diff(*p, ls->pPoints[k]), Scale(1.0 / len, seg));
    if (s < 0.0 || std::fabs(s) <= tol)
        *t = before;
    else if (s >= len - tol)
        *t = before + len;
    else
        *t = before + s;
}

void ZKLineStringGetRatioFromPosition2d(const GLineString2d* ls, const tagGPosition2d* p, double* ratio, long* status)
{
    Status st(status);
    double t = 0.0;
    long nested = 0;
    // This call also rejects an empty or null string, so TotalLength below is reached only with
    // points present.
    ZKLineStringGetParameterFromPosition2d(ls, p, &t, &nested);
    if (!st.Take(nested))
        return;
    const double L = TotalLength(*ls);
    const double tol = GetDistanceTolerance();
    // Passing this test means the length exceeds twice the tolerance, so the division cannot be by
    // zero. Near the ends the ratio is set to exactly 0 or 1; a single point gives 0.
    if (tol < t && t < L - tol)
        *ratio = t / L;
    else if (0.0 <= t && t <= tol)
        *ratio = 0.0;
    else if (std::fabs(t - L) <= tol)
        *ratio = 1.0;
    else {
        *ratio = kHuge;
        st.Fail(ZK_LIBRARY_ERROR);
    }
}

void ZKLineStringGetPositionFromRatio2d(const GLineString2d* ls, double ratio, tagGPosition2d* p, long* status)
{
    Status st(status);
    const double rel = GetRelativeTolerance();
    if (ratio < 0.0 || ratio > 1.0 + rel) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (ls->numPoints == 0 || ls->pPoints == nullptr) {
        *p = Pos(0.0, 0.0);
        st.Fail(ZK_LIBRARY_ERROR);
        return;
    }
    if (ls->numPoints == 1) {
        *p = ls->pPoints[0];
        return;
    }
    if (ratio <= rel) {
        *p = ls->pPoints[0];
        return;
    }
    // Both ends are returned straight from the array, so rounding in the summed length cannot
    // shift them. The test also takes in ratios slightly above 1 that the first check let through.
    if (ratio >= 1.0 - rel) {
        *p = ls->pPoints[ls->numPoints - 1];
        return;
    }
    long nested = 0;
    // Between the ends the ratio is turned into an arc length: 0.5 on a string of length 7 asks
    // for parameter 3.5.
    ZKLineStringGetPositionFromParameter2d(ls, ratio * TotalLength(*ls), p, &nested);
    st.Take(nested);
}

// ---- edits -----------------------------------------------------------------------------------

void ZKLineStringReverse2d(const GLineString2d* from, GLineString2d* to, long* status)
{
    Status st(status);
    const std::uint32_t n = from->numPoints;
    if (n > 0 && (from->pPoints == nullptr || to->pPoints == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The reversed order is built aside first, so source and target may share an array; writing
    // directly would overwrite points still to be read. The target must already have room for n
    // points.
    Scratch<tagGPosition2d, 100> reversed(n);
    if (reversed.data() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i)
        reversed.data()[i] = from->pPoints[n - 1 - i];
    const unsigned char form = from->form;
    const unsigned char scope = from->scope;
    if (n > 0)
        std::memcpy(to->pPoints, reversed.data(), kPointBytes * n);
    to->numPoints = n;
    // Reversal keeps the same points and the same seam, so form and scope carry over without being
    // derived again.
    to->form = form;
    to->scope = scope;
}

// Maps each point and then classifies the result. A target without an array is given one, which it
// then owns; an existing array must have room for n points. Source and target may be the same
// record, since each point is read before its own slot is written.
void ZKLineStringTransform2d(const GLineString2d* from, const tagGTransf2d* transform, GLineString2d* to, long* status)
{
    Status st(status);
    const std::uint32_t n = from->numPoints;
    if (n > 0 && from->pPoints == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (to->pPoints == nullptr) {
        to->pPoints = static_cast<tagGPosition2d*>(ZKAlloc(static_cast<long>(kPointBytes * (n > 0 ? n : 1))));
        if (to->pPoints == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
    }
    for (std::uint32_t i = 0; i < n; ++i)
        to->pPoints[i] = from->pPoints[i] * *transform;
    to->numPoints = n;
    // Provisional values: they stand for an empty string, and the form also stands if
    // classification fails.
    to->form = from->form;
    to->scope = from->scope;
    if (n == 0)
        return;
    // The classifier works on a copy, so the transformed points are not handed to it.
    HeapBlock copy(kPointBytes * n);
    if (copy.get() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    auto* pts = static_cast<tagGPosition2d*>(copy.get());
    std::memcpy(pts, to->pPoints, kPointBytes * n);
    // Scope is derived again because a transform can change it, for instance by scaling all the
    // points onto one.
    unsigned char scope = UNKNOWN;
    long nested = 0;
    ZKSetScope2d(static_cast<long>(n), pts, 0, nullptr, &scope, &nested);
    to->scope = scope;
    if (!st.Take(nested))
        return;
    unsigned char form = FORM_OPEN;
    if (scope != DEGENERATE && to->pPoints[0].IsEqual(to->pPoints[n - 1])) {
        form = FORM_CLOSED;
        if (n >= 5) {
            // Both directions are built from the later point and the earlier one in the same
            // order, so a smooth seam gives a positive dot product, as in TangentAtSeam.
            const tagGUnitVector2d a = BuildUnitVector2d(to->pPoints[n - 1], to->pPoints[n - 2]);
            const tagGUnitVector2d b = BuildUnitVector2d(to->pPoints[1], to->pPoints[0]);
            if (Vec(a).IsColinear(Vec(b)) && Dot(Vec(a), Vec(b)) > 0.0)
                form = FORM_CLOSED_WITH_TANGENT;
        }
    }
    to->form = form;
}
