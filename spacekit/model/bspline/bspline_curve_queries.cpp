// Queries of spatial B-spline curves through the spline library's interchange curve:
// evaluation, end points, point and tangent, curvature, the parameter of a position, extreme
// values along a direction, knot tolerance, orientation normal, planarity, the box of the poles
// and reversal.
#include "model_support.h"

#include <algorithm>
#include <cfloat>

using namespace spacekit;

namespace {

// Counts that agree and at least `order` poles: the arrays can be read to their counts, and the
// span count numPoles - order + 1 that sizes work arrays is positive.
bool Readable(const GBspCurve* b)
{
    return b != nullptr && b->pPoles != nullptr && b->pKnots != nullptr && b->order >= 2 && b->numPoles >= b->order &&
           b->numKnots == b->numPoles + b->order && (b->rational != 1 || b->pWeights != nullptr);
}

// The curve is defined between these two knots, not between the first and last. With order 3, 4
// poles and knots 0,1,2,3,4,5,6 the range is 2 to 4. With end knots repeated order times, both
// readings agree.
double RangeStart(const GBspCurve& b)
{
    return b.pKnots[b.order - 1];
}
double RangeEnd(const GBspCurve& b)
{
    return b.pKnots[b.numPoles];
}

// The curve as a temporary interchange curve held by `curve`.
bool ToLibrary(const GBspCurve& b, LibraryCurve& curve, Status& st)
{
    long nested = ZK_OK;
    ZKGBspCurveToZDLbsp_curve(&b, curve.address(), &nested);
    return st.Take(nested);
}

// The buffer must hold 3 * (derivs + 1) numbers: the position first, then each derivative as a
// triple. That makes 3, 6 or 9 for the calls below.
bool Evaluate(const ZDLbsp_curve* c, double u, long derivs, double* out, Status& st)
{
    long rc = BSSUCC;
    BSCurveEvalDerivs(c, u, derivs, out, &rc);
    return st.Library(rc);
}

}  // namespace

// The ends are evaluated and not taken from the first and last pole, because a curve whose end
// knots are not repeated need not pass through those. Both evaluations must succeed before either
// output is written.
void ZKGetGBspCurveEndPts(const GBspCurve* bsp, tagGPosition* start, tagGPosition* end, long* status)
{
    Status st(status);
    if (!Readable(bsp) || start == nullptr || end == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve curve(st);
    if (!ToLibrary(*bsp, curve, st))
        return;
    double a[3], b[3];
    if (Evaluate(curve.get(), bsp->pKnots[bsp->order - 1], 0, a, st) &&
        Evaluate(curve.get(), bsp->pKnots[bsp->numPoles], 0, b, st)) {
        *start = Pos(a[0], a[1], a[2]);
        *end = Pos(b[0], b[1], b[2]);
    }
}

// As the point is stored before the derivative is tested, a caller still gets it with
// ZK_NO_TANGENT. A vanishing derivative occurs, for example, where poles coincide at an end.
void ZKGBspCurvePtTan(const GBspCurve* bsp, double u, tagGPosition* point, tagGUnitVector* tangent, long* status)
{
    Status st(status);
    if (!Readable(bsp) || point == nullptr || tangent == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve curve(st);
    double out[6];
    if (!ToLibrary(*bsp, curve, st) || !Evaluate(curve.get(), u, 1, out, st))
        return;
    *point = Pos(out[0], out[1], out[2]);
    const tagGVector d = Vec(out[3], out[4], out[5]);
    const double len = Length(d);
    if (len < kTiny) {
        st.Fail(ZK_NO_TANGENT);
        return;
    }
    *tangent = Unit(d);
}

void ZKGetGBspCurveParFromGPosition(const GBspCurve* bsp, const tagGPosition* p, double* u, long* status)
{
    Status st(status);
    if (!Readable(bsp) || p == nullptr || u == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve curve(st);
    if (!ToLibrary(*bsp, curve, st))
        return;
    // The library writes to a local, so the caller's value survives a failed projection.
    double param = 0.0;
    long rc = BSSUCC;
    BSProjectPointOnCurve(curve.get(), Raw(*p), &param, nullptr, nullptr, &rc);
    if (st.Library(rc))
        *u = param;
}

// With positive weights the curve stays inside the hull of its poles, so this box encloses it but
// can be larger. Poles (0,0), (1,2), (2,0) of order 3 with end knots repeated give a box up to y =
// 2, while the curve reaches y = 1.
void ZKBspCurveRangeBox(const GBspCurve* bsp, tagGBox* box, long* status)
{
    Status st(status);
    if (!Readable(bsp) || box == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    tagGBox b = BuildBox(bsp->pPoles[0]);
    for (std::uint32_t i = 1; i < bsp->numPoles; ++i)
        b |= BuildBox(bsp->pPoles[i]);
    *box = b;
}

// Unlike ZKBspCurveTransform this allocates nothing in the destination: its arrays must be there
// already and hold the source's counts. The position at u on the new curve is the old one at a + b
// - u, so the parameter range is unchanged.
void ZKGBspCurveReverse(const GBspCurve* from, GBspCurve* to, long* status)
{
    Status st(status);
    if (!Readable(from) || to == nullptr || to->pPoles == nullptr || to->pKnots == nullptr ||
        (from->rational != 0 && to->pWeights == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const std::uint32_t n = from->numPoles;
    const std::uint32_t k = from->numKnots;
    // Copies first: the source may be the destination.
    Scratch<tagGPosition, 100> poles(n);
    Scratch<double, 100> knots(k);
    // A non-rational curve asks for no elements, and the test below then ignores a null result.
    Scratch<double, 100> weights(from->rational != 0 ? n : 0);
    if (poles.data() == nullptr || knots.data() == nullptr || (from->rational != 0 && weights.data() == nullptr)) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    std::copy(from->pPoles, from->pPoles + n, poles.data());
    std::copy(from->pKnots, from->pKnots + k, knots.data());
    if (from->rational != 0)
        std::copy(from->pWeights, from->pWeights + n, weights.data());
    // Both ends of the range come from the copied knots, since the loop below may overwrite the
    // originals.
    const double a = knots.data()[from->order - 1];
    const double b = knots.data()[n];
    to->length = from->length;
    to->numPoles = n;
    to->numKnots = k;
    to->order = from->order;
    to->form = from->form;
    to->scope = from->scope;
    to->properties = from->properties;
    to->rational = from->rational;
    // The reversed curve no longer stands for a typed curve.  The one the destination owned is
    // released (the source's own, when it is the destination); a wrapper it only shares with a
    // different source stays that source's.
    if (to->pCurve != nullptr && (to == from || to->pCurve != from->pCurve)) {
        long ignored = ZK_OK;
        ZKGTypedCurveFreeMem(to->pCurve, &ignored);
        ZKFree(to->pCurve);
    }
    to->pCurve = nullptr;
    for (std::uint32_t i = 0; i < n; ++i) {
        to->pPoles[i] = poles.data()[n - 1 - i];
        if (from->rational != 0)
            to->pWeights[i] = weights.data()[n - 1 - i];
    }
    // Mirroring about the middle of the range keeps the knots ascending. With order 3 and 4 poles,
    // knots 0,0,0,0.3,1,1,1 become 0,0,0,0.7,1,1,1.
    for (std::uint32_t i = 0; i < k; ++i)
        to->pKnots[i] = a + b - knots.data()[k - 1 - i];
}

void ZKBspCurveGetPositionFromParameter(const GBspCurve* bsp, double u, tagGPosition* point, long* status)
{
    Status st(status);
    if (!Readable(bsp) || point == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    LibraryCurve curve(st);
    double out[3];
    if (ToLibrary(*bsp, curve, st) && Evaluate(curve.get(), u, 0, out, st))
        *point = Pos(out[0], out[1], out[2]);
}

// Zero parameters is a success that touches nothing, and null arrays are accepted for it. The
// early return also keeps points[0] from being formed on a null array.
void ZKBspCurveArrev0(const GBspCurve* bsp, long count, const double* params, tagGPosition* points, long* status)
{
    Status st(status);
    if (!Readable(bsp) || count < 0 || (count > 0 && (params == nullptr || points == nullptr)))
        return (void)st.Fail(ZK_INVALID_ARG);
    if (count == 0)
        return;
    LibraryCurve curve(st);
    if (!ToLibrary(*bsp, curve, st))
        return;
    // The library writes nothing when it fails, so the caller's array takes the positions
    // directly.
    long rc = BSSUCC;
    BSCurveEvalArray(curve.get(), count, params, 0, Raw(points[0]), &rc);
    st.Library(rc);
}

void ZKBspCurvePtDrvs(const GBspCurve* bsp, double u, tagGPosition* point, tagGVector* first, tagGVector* second,
                      long* status)
{
    Status st(status);
    if (!Readable(bsp) || point == nullptr || first == nullptr || second == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    // Written as a negated range test so that a NaN parameter is refused along with values outside
    // the range.
    if (!(u >= RangeStart(*bsp) && u <= RangeEnd(*bsp)))
        return (void)st.Fail(ZK_INVALID_ARG);
    LibraryCurve curve(st);
    double out[9];
    if (!ToLibrary(*bsp, curve, st) || !Evaluate(curve.get(), u, 2, out, st))
        return;
    *point = Pos(out[0], out[1], out[2]);
    *first = Vec(out[3], out[4], out[5]);
    *second = Vec(out[6], out[7], out[8]);
}

void ZKGBspCurveRadCenCrv(const GBspCurve* bsp, double u, double* radius, tagGPosition* center, long* status)
{
    Status st(status);
    if (!Readable(bsp) || radius == nullptr || center == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    LibraryCurve curve(st);
    if (!ToLibrary(*bsp, curve, st))
        return;
    // The library fills two triples and the center is taken from the second, entries 3 to 5.
    double r = 0.0, points[6];
    long rc = BSSUCC;
    BSCurvature(curve.get(), 1, &u, DBL_MAX, nullptr, &r, points, &rc);
    if (!st.Library(rc))
        return;
    *radius = r;
    *center = Pos(points[3], points[4], points[5]);
}

// An extreme lies either at an end of the curve or where its height along dir is stationary, so
// both kinds are gathered in one array and compared. The end points matter for a monotone curve,
// which has no stationary point at all.
void ZKBspCurveExtrema(const GBspCurve* bsp, tagGPosition origin, tagGUnitVector dir, unsigned char* kind, double* min,
                       double* max, long* status)
{
    Status st(status);
    if (!Readable(bsp) || kind == nullptr || min == nullptr || max == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    // Room for every stationary point the library may report, behind the two end points.
    const std::size_t d = static_cast<std::size_t>(bsp->numPoles - bsp->order + 1) * bsp->order;
    // The room is the number of spans times the order: 6 poles of order 4 give 3 * 4 = 12
    // parameters and, with the two ends, 14 points.
    Scratch<double, 100> params(d);
    Scratch<tagGPosition, 102> points(d + 2);
    if (params.data() == nullptr || points.data() == nullptr)
        return (void)st.Fail(ZK_NO_MEMORY);
    tagGPosition* candidates = points.data();
    if (!Run(st, [&](long* s) { ZKGetGBspCurveEndPts(bsp, &candidates[0], &candidates[1], s); }))
        return;
    LibraryCurve curve(st);
    if (!ToLibrary(*bsp, curve, st))
        return;
    long found = 0, rc = BSSUCC;
    // Stationary points are written from slot 2 on, behind the end points already stored.
    BSCurveExtrema(curve.get(), Raw(dir), &found, nullptr, nullptr, params.data(), Raw(candidates[2]), &rc);
    if (!st.Library(rc))
        return;
    const tagGVector v = Vec(dir);
    // The first end point seeds both bounds. With found = 0 the loop still compares the other end.
    double lo = Dot(Diff(candidates[0], origin), v);
    double hi = lo;
    for (long i = 1; i < found + 2; ++i) {
        const double h = Dot(Diff(candidates[i], origin), v);
        if (h < lo)
            lo = h;
        else if (h > hi)
            hi = h;
    }
    *min = lo;
    *max = hi;
    *kind = hi == lo ? 1 : 2;
}

// Converts the distance tolerance into parameter units: tolerance / length * range. With a
// distance tolerance of 1e-6, length 10 and a range of 5 it is 5e-7.
void ZKBspCurveGetKnotTolerance(const GBspCurve* bsp, double* tolerance, long* status)
{
    Status st(status);
    if (!Readable(bsp) || tolerance == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    double L = bsp->length;
    // The negated test catches a length marked as not computed, a zero and a NaN. The summed
    // distances between neighboring poles then stand in for it.
    if (!(L > 0.0)) {
        L = 0.0;
        for (std::uint32_t i = 1; i < bsp->numPoles; ++i)
            L += GDistance(bsp->pPoles[i - 1], bsp->pPoles[i]);
    }
    // Keeps a very short curve from inflating the tolerance, and a curve of coincident poles from
    // dividing by zero.
    if (L < 1.0)
        L = 1.0;
    double tol = GetDistanceTolerance() / L * (RangeEnd(*bsp) - RangeStart(*bsp));
    // Covers the spans inside the curve's range. The tolerance must not swallow a genuine span, so
    // a span of 2e-7 lowers 5e-7 to 2e-8. Spans up to kEpsilon count as repeated knots and are
    // passed over.
    for (std::uint32_t i = bsp->order; i <= bsp->numPoles; ++i) {
        const double span = std::fabs(bsp->pKnots[i] - bsp->pKnots[i - 1]);
        if (span > kEpsilon && span < tol)
            tol = 0.1 * span;
    }
    *tolerance = tol;
}

void ZKBspCurveOrientNorm(const GBspCurve* bsp, tagGUnitVector* normal, long* status)
{
    Status st(status);
    if (!Readable(bsp) || normal == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    LibraryCurve curve(st);
    if (!ToLibrary(*bsp, curve, st))
        return;
    double n[3] = {0.0, 0.0, 0.0};
    long rc = BSSUCC;
    BSCurveNormal(curve.get(), n, &rc);
    if (st.Library(rc))
        *normal = BuildUnitVector(n[0], n[1], n[2]);
}

// Tests the poles rather than points on the curve: if they lie on one line or in one plane, so
// does the curve. Weights cannot alter that, so the poles go in unweighted.
void ZKBspCurveTstPlan(const GBspCurve* bsp, long* kind, tagGUnitVector* direction, long* status)
{
    Status st(status);
    if (!Readable(bsp) || kind == nullptr || direction == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    Scratch<tagGPosition, 100> poles(bsp->numPoles);
    if (poles.data() == nullptr)
        return (void)st.Fail(ZK_NO_MEMORY);
    // The fit receives a copy, so the record's poles stay unchanged.
    std::copy(bsp->pPoles, bsp->pPoles + bsp->numPoles, poles.data());
    long found = 0, rc = BSSUCC;
    double point[3] = {0.0, 0.0, 0.0}, dir[3] = {0.0, 0.0, 0.0};
    BSLeastSquaresPointLinePlane(bsp->numPoles, Raw(poles.data()[0]), nullptr, 3, &found, point, dir, nullptr, &rc);
    st.Library(rc);
    *kind = found;
    *direction = BuildUnitVector(dir[0], dir[1], dir[2]);
}
