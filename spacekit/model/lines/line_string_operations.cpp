// Operations on the spatial polyline: planar conversion, copy, reversal, the order-2 B-spline
// with chord-length knots, closure and form, extremes, length, orientation normal, planarity,
// range box, transform and validity.
#include "model_support.h"

#include <algorithm>

using namespace spacekit;

namespace {

// Converts, copies, measures, tests and transforms polylines held as a point array with a count, a
// form and a scope. A call opens a status and rejects unusable arguments, then either works on the
// points directly or, for fits and normals, hands a copy of them to the geometry library and turns
// its return code into the status. One closure rule, ClosureForm, serves the closure query, the
// validity check and, through the closure query, the transform, so stored and checked forms agree.
// Conversions, copy and reversal write into arrays the caller has sized; the B-spline builder
// allocates its own. An empty string is accepted where no point is needed, as for the length.
bool HasPoints(const GLineString* ls)
{
    return ls != nullptr && (ls->numPoints == 0 || ls->pPoints != nullptr);
}

// The form that the closure test gives the points (first and last point, the tangent across the
// closing for five points or more).
unsigned char ClosureForm(const tagGPosition* p, std::uint32_t n)
{
    // Two points or fewer count as open even when they coincide. Testing n first also keeps p[n -
    // 1] from being read for an empty string.
    if (n <= 2 || !p[0].IsEqual(p[n - 1]))
        return FORM_OPEN;
    if (n < 5)
        return FORM_CLOSED;
    // For the square (0,0), (1,0), (1,1), (0,1), (0,0), a is (0,1) and b is (-1,0): their dot
    // product is 0, a corner, so plain closed. Started in mid-edge as (1,0), (2,0), (2,2), (0,2),
    // (0,0), (1,0), both are (-1,0) and the closing is tangent.
    tagGVector a = Diff(p[n - 2], p[n - 1]);
    tagGVector b = Diff(p[0], p[1]);
    const double la = Length(a), lb = Length(b);
    // A leg this short has no usable direction, and the scaling below would divide by almost zero.
    if (la < kTiny || lb < kTiny)
        return FORM_CLOSED;
    a = Scale(1.0 / la, a);
    b = Scale(1.0 / lb, b);
    // Both run backwards along their leg: the closing is smooth when the last leg goes on in the
    // first leg's direction.
    if (a.IsColinear(b) && Dot(a, b) > 0.0)
        return FORM_CLOSED_WITH_TANGENT;
    return FORM_CLOSED;
}

}  // namespace

// Lifts the points into the plane z = 0. The destination array must already hold room for
// from->numPoints points; form and scope are carried over without being tested again.
void ZKLineString2dToLineString3d(const GLineString2d* from, GLineString* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr ||
        (from->numPoints != 0 && (from->pPoints == nullptr || to->pPoints == nullptr))) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    for (std::uint32_t i = 0; i < from->numPoints; ++i)
        to->pPoints[i] = Pos(from->pPoints[i].x, from->pPoints[i].y, 0.0);
    to->numPoints = from->numPoints;
    to->form = from->form;
    to->scope = from->scope;
}

// Drops z from each point, so points that differ in z alone become equal; form and scope are still
// taken over as stored.
void ZKLineString3dToLineString2d(const GLineString* from, GLineString2d* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr ||
        (from->numPoints != 0 && (from->pPoints == nullptr || to->pPoints == nullptr))) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    for (std::uint32_t i = 0; i < from->numPoints; ++i) {
        to->pPoints[i].x = from->pPoints[i].x;
        to->pPoints[i].y = from->pPoints[i].y;
    }
    to->numPoints = from->numPoints;
    to->form = from->form;
    to->scope = from->scope;
}

void ZKGLineStringCopy(const GLineString* from, GLineString* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr ||
        (from->numPoints != 0 && (from->pPoints == nullptr || to->pPoints == nullptr))) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // std::copy must not be given a destination inside its source range, so a shared array is left
    // as it is and just the three fields below are set.
    if (from->numPoints != 0 && from->pPoints != to->pPoints)
        std::copy(from->pPoints, from->pPoints + from->numPoints, to->pPoints);
    to->numPoints = from->numPoints;
    to->form = from->form;
    to->scope = from->scope;
}

void ZKGLineStringReverse(const GLineString* from, GLineString* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr ||
        (from->numPoints != 0 && (from->pPoints == nullptr || to->pPoints == nullptr))) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const std::uint32_t n = from->numPoints;
    // Through a buffer, so that the source may be the destination.
    Scratch<tagGPosition, 100> buffer(n);
    if (buffer.data() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    // The index n - 1 - i cannot wrap, since the body runs only for i below n. Points A, B, C
    // reach the buffer as C, B, A.
    for (std::uint32_t i = 0; i < n; ++i)
        buffer.data()[i] = from->pPoints[n - 1 - i];
    const unsigned char form = from->form, scope = from->scope;
    std::copy(buffer.data(), buffer.data() + n, to->pPoints);
    to->numPoints = n;
    to->form = form;
    to->scope = scope;
}

// Builds a curve whose poles are the points themselves, n poles needing n + 2 knots at order 2. On
// success bsp takes over both new arrays; once allocation has begun, a failure releases them and
// leaves bsp with null pole and knot pointers.
void ZKGLineStringToGBspCurve(const GLineString* ls, GBspCurve* bsp, long* status)
{
    Status st(status);
    if (ls == nullptr || bsp == nullptr || ls->numPoints < 2 || ls->pPoints == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const std::uint32_t n = ls->numPoints;
    tagGPosition* poles = AllocArray<tagGPosition>(n);
    // The knots are requested only once the poles exist, so the single null test on knots below
    // covers both allocations.
    double* knots = poles != nullptr ? AllocArray<double>(n + 2) : nullptr;
    auto fail = [&](long code) {
        ZKFree(poles);
        ZKFree(knots);
        bsp->pPoles = nullptr;
        bsp->pKnots = nullptr;
        st.Fail(code);
    };
    if (knots == nullptr) {
        fail(ZK_NO_MEMORY);
        return;
    }
    std::copy(ls->pPoints, ls->pPoints + n, poles);
    // Chord-length knots; a repeated point borrows half the next segment's length so that the
    // knot vector keeps increasing.
    const double tol = GetDistanceTolerance();
    // The first knot is doubled here and the last one after the loop, which makes the curve start
    // and end on the end points. Points at x = 0, 3, 7 give 0, 0, 3, 7, 7 before normalizing.
    knots[0] = knots[1] = 0.0;
    for (std::uint32_t i = 1; i < n; ++i) {
        double d = GDistance(poles[i - 1], poles[i]);
        if (d < tol) {
            const double next = i + 1 < n ? GDistance(poles[i], poles[i + 1]) : 0.0;
            // There is no length to borrow when the repeat is the last point or when the next
            // segment is degenerate too, so such strings are refused. For x = 0, 0, 4 the borrowed
            // step is 2 and the knots become 0, 0, 2, 6, 6: the following segment keeps its full
            // length.
            if (i + 1 >= n || next < tol) {
                fail(ZK_INVALID_ARG);
                return;
            }
            d = 0.5 * next;
        }
        knots[i + 1] = knots[i] + d;
    }
    knots[n + 1] = knots[n];
    const std::int16_t order = 2;
    const std::int32_t numPoles = static_cast<std::int32_t>(n);
    long rc = BSSUCC;
    // Rescales the finished vector in place, so it has to come after the last knot is set.
    BSNormalizeKnots(&rc, &order, &numPoles, knots);
    if (rc != BSSUCC) {
        fail(ZK_LIBRARY_ERROR);
        return;
    }
    // The curve's fields are filled only from here on, when nothing can fail any more. The missing
    // weights go with rational being 0.
    bsp->pPoles = poles;
    bsp->pKnots = knots;
    bsp->pWeights = nullptr;
    bsp->pCurve = nullptr;
    bsp->numPoles = n;
    bsp->numKnots = n + 2;
    bsp->order = 2;
    bsp->rational = 0;
    bsp->length = -1.0;
    bsp->properties = 0;
    bsp->form = ls->form;
    bsp->scope = ls->scope;
}

// Besides answering, this stores the computed form in ls, which is why the string is not const;
// whatever form it held before is lost.
void ZKLineStringIsClosed(GLineString* ls, int* closed, long* status)
{
    Status st(status);
    if (ls == nullptr || closed == nullptr || ls->numPoints < 1 || ls->pPoints == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    ls->form = ClosureForm(ls->pPoints, ls->numPoints);
    *closed = ls->form == FORM_OPEN ? 0 : 1;
}

// Measures signed distances from origin along dir. Looking at the vertices is enough, because the
// distance varies linearly along a segment and so peaks at one of its ends.
void ZKLineStringExtrema(const GLineString* ls, tagGPosition origin, tagGUnitVector dir, unsigned char* count,
                         double* minValue, double* maxValue, long* status)
{
    Status st(status);
    if (ls == nullptr || ls->numPoints < 1 || ls->pPoints == nullptr || count == nullptr || minValue == nullptr ||
        maxValue == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const tagGVector d = Vec(dir);
    double lo = Dot(Diff(ls->pPoints[0], origin), d);
    double hi = lo;
    for (std::uint32_t i = 1; i < ls->numPoints; ++i) {
        const double v = Dot(Diff(ls->pPoints[i], origin), d);
        // Since lo never exceeds hi, a value above hi cannot also be below lo, and one comparison
        // can exclude the other. The count becomes 1 only if lo and hi are exactly equal, with no
        // tolerance.
        if (v > hi)
            hi = v;
        else if (v < lo)
            lo = v;
    }
    *minValue = lo;
    *maxValue = hi;
    *count = lo == hi ? 1 : 2;
}

void ZKLineStringGetLength(const GLineString* ls, double* length, long* status)
{
    Status st(status);
    if (!HasPoints(ls) || length == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    double sum = 0.0;
    // Starting at 1 makes an empty string or a single point give a length of 0 without reading a
    // point.
    for (std::uint32_t i = 1; i < ls->numPoints; ++i)
        sum += GDistance(ls->pPoints[i - 1], ls->pPoints[i]);
    *length = sum;
}

void ZKLineStringOrientNorm(const GLineString* ls, tagGUnitVector* normal, long* status)
{
    Status st(status);
    if (ls == nullptr || ls->numPoints < 1 || ls->pPoints == nullptr || normal == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The normal is asked for a closed string only: the first and last points must be equal within
    // IsEqual, and an open string is an invalid argument.
    if (!ls->pPoints[0].IsEqual(ls->pPoints[ls->numPoints - 1])) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Scratch<tagGPosition, 100> copy(ls->numPoints);
    if (copy.data() == nullptr) {
        st.Fail(ZK_STREAM_ERROR);
        return;
    }
    std::copy(ls->pPoints, ls->pPoints + ls->numPoints, copy.data());
    LibraryCurve curve(st);
    long rc = BSSUCC;
    const long count = ls->numPoints;
    // The three library calls depend on each other: the curve is allocated, then filled from the
    // points, then asked for its normal. A failing step returns before normal is written.
    BSAllocCurve(2, count, 0, 0, curve.address(), &rc);
    if (!st.Library(rc))
        return;
    std::int16_t closed = 0;
    BSPolylineToCurve(&rc, &count, Raw(copy.data()[0]), curve.get(), &closed);
    if (!st.Library(rc))
        return;
    double n[3] = {0, 0, 0};
    BSCurveNormal(curve.get(), n, &rc);
    if (!st.Library(rc))
        return;
    *normal = BuildUnitVector(n[0], n[1], n[2]);
}

// Fits a point, line or plane to the vertices and hands on the library's own kind code. The
// direction is stored as the library returns it, without being scaled again, so its meaning has to
// be read together with kind.
void ZKLineStringTstPlan(const GLineString* ls, int* kind, tagGUnitVector* normal, long* status)
{
    Status st(status);
    if (ls == nullptr || ls->numPoints < 1 || ls->pPoints == nullptr || kind == nullptr || normal == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Scratch<tagGPosition, 100> copy(ls->numPoints);
    if (copy.data() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    std::copy(ls->pPoints, ls->pPoints + ls->numPoints, copy.data());
    long k = 0, rc = BSSUCC;
    double point[3] = {0, 0, 0}, dir[3] = {0, 0, 0};
    BSLeastSquaresPointLinePlane(ls->numPoints, Raw(copy.data()[0]), nullptr, 3, &k, point, dir, nullptr, &rc);
    if (!st.Library(rc))
        return;
    *kind = static_cast<int>(k);
    normal->x = dir[0];
    normal->y = dir[1];
    normal->z = dir[2];
}

void ZKLineStringRangeBox(const GLineString* ls, tagGBox* box, long* status)
{
    Status st(status);
    if (ls == nullptr || ls->numPoints < 1 || ls->pPoints == nullptr || box == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *box = BuildBox(ls->numPoints, ls->pPoints);
}

void ZKLineStringTransform(const GLineString* from, const tagGTransf* T, GLineString* to, long* status)
{
    Status st(status);
    if (from == nullptr || T == nullptr || to == nullptr || (from->numPoints != 0 && from->pPoints == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // A matrix with a determinant near zero would flatten the string, so it is refused before the
    // destination is touched.
    if (std::fabs(GetDeterminant(T->matrix)) < GetRelativeTolerance()) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // With a null array the destination receives a new block that it then owns; otherwise the
    // caller's array must have room for from->numPoints points.
    if (to->pPoints == nullptr) {
        to->pPoints = AllocArray<tagGPosition>(from->numPoints);
        if (to->pPoints == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
    }
    const std::uint32_t n = from->numPoints;
    // Each point is read and written at the same index, so the string can be transformed in place.
    for (std::uint32_t i = 0; i < n; ++i)
        to->pPoints[i] = from->pPoints[i] * *T;
    to->numPoints = n;
    to->form = from->form;
    to->scope = from->scope;
    // An empty string keeps the copied form and scope, as the closure query below refuses one
    // without points.
    if (n == 0)
        return;
    // Form and scope are worked out again from the moved points, replacing the copied values. If
    // either step fails, the transformed points are already in place.
    int closed = 0;
    if (!Run(st, [&](long* s) { ZKLineStringIsClosed(to, &closed, s); }))
        return;
    Run(st, [&](long* s) { ZKSetScope(n, Raw(to->pPoints[0]), 0, nullptr, &to->scope, s); });
}

// An unfit string is an answer, not an error: the status fails for null arguments or a failing
// scope computation, while valid stays 0 on every early return.
void ZKLineStringValid(const GLineString* ls, int* valid, long* status)
{
    Status st(status);
    if (ls == nullptr || valid == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *valid = 0;
    if (ls->pPoints == nullptr || ls->numPoints < 2)
        return;
    if (ls->scope > NON_PLANAR || ls->form > FORM_CLOSED_PERIODIC)
        return;
    unsigned char scope = ls->scope;
    // A string with both fields unknown makes no claim to check. The scope is computed even when
    // only the form is known, because the form test below depends on it.
    if (ls->scope != UNKNOWN || ls->form != FORM_UNKNOWN) {
        if (!Run(st, [&](long* s) { ZKSetScope(ls->numPoints, Raw(ls->pPoints[0]), 0, nullptr, &scope, s); }))
            return;
        if (ls->scope != UNKNOWN && scope != ls->scope)
            return;
    }
    // A degenerate string is expected to be marked open even if its ends coincide, so the closure
    // rule is asked only for the other scopes.
    if (ls->form != FORM_UNKNOWN) {
        const unsigned char form =
            scope == DEGENERATE ? static_cast<unsigned char>(FORM_OPEN) : ClosureForm(ls->pPoints, ls->numPoints);
        if (form != ls->form)
            return;
    }
    *valid = 1;
}

// The same fit as the planarity test, for a bare array, and returning the fitted point as well.
// The count is checked to be positive before it is converted to an unsigned size, where a negative
// one would turn huge.
void ZKLsqPtLnPl(int numPoints, const tagGPosition* points, int* kind, tagGPosition* point, tagGVector* direction,
                 long* status)
{
    Status st(status);
    if (numPoints < 1 || points == nullptr || kind == nullptr || point == nullptr || direction == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Scratch<tagGPosition, 100> copy(static_cast<std::size_t>(numPoints));
    if (copy.data() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    std::copy(points, points + numPoints, copy.data());
    long k = 0, rc = BSSUCC;
    double p[3] = {0, 0, 0}, d[3] = {0, 0, 0};
    BSLeastSquaresPointLinePlane(numPoints, Raw(copy.data()[0]), nullptr, 3, &k, p, d, nullptr, &rc);
    if (!st.Library(rc))
        return;
    *kind = static_cast<int>(k);
    *point = Pos(p[0], p[1], p[2]);
    *direction = Vec(d[0], d[1], d[2]);
}

// Flattens the matrix row by row for the library, so matrix[1][2] goes to rows[5]. The caller's
// values and vectors need room for up to three entries.
void ZKMatrixEigValVec(const double matrix[3][3], int* count, double* values, tagGVector* vectors, long* status)
{
    Status st(status);
    if (matrix == nullptr || count == nullptr || values == nullptr || vectors == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    double rows[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rows[3 * i + j] = matrix[i][j];
    long n = 0, rc = BSSUCC;
    double lambda[3] = {0, 0, 0};
    double v[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    BSEigen(rows, &n, lambda, v, &rc);
    if (!st.Library(rc))
        return;
    *count = static_cast<int>(n);
    // Vector k occupies elements 3k to 3k + 2 of v and belongs to value k; entries past count are
    // left unwritten.
    for (long k = 0; k < n; ++k) {
        values[k] = lambda[k];
        vectors[k] = Vec(v[3 * k], v[3 * k + 1], v[3 * k + 2]);
    }
}
