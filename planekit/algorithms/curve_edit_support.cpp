// Typed curves in fresh blocks for the editing families, and the part of a complex string.
#include <cstring>

#include "curve_edit_support.h"

namespace planekit {

// Builds typed curves in blocks of their own and uses them to cut a part out of a complex string.
// A FreshCurve owns at most one curve: its allocating methods first release what it holds, and
// MoveInto hands the curve over and empties the holder, so the destructor frees only what was not
// handed over. ComplexStringPart fills such a holder member by member and moves it out as its last
// step, so a failure on the way leaves the caller's record as it was.
void FreshCurve::Release(GTypedCurve2d& c, Status& st)
{
    if (c.pRecord == nullptr)
        return;
    if (c.type == 0) {
        ZKFree(c.pRecord);
    } else {
        // Release also runs from the destructor after a failure, so the library call gets a status
        // of its own that starts at ZK_OK.
        long nested = ZK_OK;
        ZKGTypedCurveFreeMem2d(&c, &nested);
        st.Fail(nested);
    }
    c.pRecord = nullptr;
    c.type = 0;
}

bool FreshCurve::Allocate(unsigned char type, long count, long order, long rational, Status& st)
{
    Release(curve, st);
    return Run(st, [&](long* z) { ZKGTypedCurve2dAllocMem(type, count, order, rational, &curve, z); });
}

bool FreshCurve::AllocateLike(const GTypedCurve2d* model, Status& st)
{
    Release(curve, st);
    return Run(st, [&](long* z) { ZKTypedCurve2dAllocWithCurve(model, &curve, z); });
}

bool FreshCurve::FromLibrary(const ZDLbsp_curve* c, Status& st)
{
    Release(curve, st);
    return Run(st, [&](long* z) { ZKZDLbsp_curveToGTypedCurve2d(c, GEOM_BSPCURVE2D, &curve, z); });
}

void FreshCurve::MoveInto(GTypedCurve2d* out, Status& st)
{
    // The target must hold a null record or a curve it owns, because whatever it points to is
    // freed here.
    Release(*out, st);
    *out = curve;
    // Without this the destructor would free the curve that out now owns.
    curve = GTypedCurve2d{nullptr, 0};
}

void ComplexStringPart(const GTypedCurve2d* curve, double first, double second, GTypedCurve2d* part, Status& st)
{
    const auto* cs = static_cast<const GComplexString2d*>(curve->pRecord);
    const long n = static_cast<long>(cs->numCurves);
    // Positions run from 0 to n, where n is the end of the last member. Testing for finite values
    // first keeps the later casts to long defined.
    if (cs->pCurves == nullptr || n < 1 || !std::isfinite(first) || !std::isfinite(second) || first < 0.0 ||
        second < 0.0 || first > static_cast<double>(n) || second > static_cast<double>(n)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    double kt = 0.0;
    if (!Run(st, [&](long* z) { ZKTypedCurveGetKnotTolerance2d(curve, &kt, z); }))
        return;
    const double P = std::min(first, second), Q = std::max(first, second);
    if (Q - P < kt) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Start member and share; a share at 1 starts the next member.
    long i1 = static_cast<long>(P);
    // With 3 members and positions 0.25 and 2.0, the start is member 0 at share 0.25. The end
    // falls on a joint and becomes member 1 at share 1, so members 0 and 1 are taken and only the
    // first is cut.
    double f1 = P - static_cast<double>(i1);
    if (f1 < kt) {
        f1 = 0.0;
    } else if (1.0 - f1 < kt) {
        ++i1;
        f1 = 0.0;
    }
    // End member and share; a share at 0 ends the member before.
    long i2 = static_cast<long>(Q);
    double f2 = Q - static_cast<double>(i2);
    if (f2 < kt) {
        // The index can not fall below 0: Q is at least kt here, so within member 0 the share is
        // not below kt.
        --i2;
        f2 = 1.0;
    } else if (1.0 - f2 < kt) {
        f2 = 1.0;
    }
    i2 = std::min(i2, n - 1);
    // A short stretch around a joint can vanish in the snapping: with kt 0.01, positions 0.995 and
    // 1.009 give i1 = 1 and i2 = 0.
    if (i1 > i2 || i1 >= n) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const long count = i2 - i1 + 1;
    FreshCurve out(st);
    if (!out.Allocate(GEOM_COMPLEXSTRING2D, 0, 0, 0, st))
        return;
    auto* result = static_cast<GComplexString2d*>(out.curve.pRecord);
    // Cleared at once so that a release after a failed step finds no members and no stray
    // pointers.
    std::memset(result, 0, sizeof(GComplexString2d));
    result->pCurves = static_cast<GTypedCurve2d*>(ZKAlloc(static_cast<long>(count * sizeof(GTypedCurve2d))));
    if (result->pCurves == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    std::memset(result->pCurves, 0, static_cast<std::size_t>(count) * sizeof(GTypedCurve2d));
    for (long k = 0; k < count; ++k) {
        const GTypedCurve2d& member = cs->pCurves[i1 + k];
        GTypedCurve2d& dest = result->pCurves[k];
        // When a single member is left, both cuts can fall on it.
        const bool cutStart = k == 0 && f1 > 0.0, cutEnd = k == count - 1 && f2 < 1.0;
        if (!cutStart && !cutEnd) {
            if (!Run(st, [&](long* z) { ZKTypedCurve2dAllocWithCurve(&member, &dest, z); })) {
                dest = GTypedCurve2d{nullptr, 0};
                return;
            }
            // Counted as a member from here on, so that a failed copy is released with it.
            result->numCurves = static_cast<std::uint32_t>(k + 1);
            if (!Run(st, [&](long* z) { ZKTypedCurveCopy2d(&member, &dest, z); }))
                return;
            continue;
        }
        double lo = 0.0, hi = 0.0, a = 0.0, b = 0.0;
        if (!Run(st, [&](long* z) { ZKTypedCurveGetParameterRange2d(&member, &lo, &hi, z); }))
            return;
        // An end that is not cut keeps the member's own limit.
        a = lo;
        b = hi;
        if (cutStart && !Run(st, [&](long* z) { ZKTypedCurveGetParameterFromRatio2d(&member, lo, hi, f1, &a, z); }))
            return;
        if (cutEnd && !Run(st, [&](long* z) { ZKTypedCurveGetParameterFromRatio2d(&member, lo, hi, f2, &b, z); }))
            return;
        const double mid = 0.5 * (a + b);
        if (!Run(st, [&](long* z) { ZKTypedCurvePartOfCurve2d(&member, a, mid, b, &dest, z); }))
            return;
        result->numCurves = static_cast<std::uint32_t>(k + 1);
    }
    // Scope and form are worked out from the finished members, so these calls come after the loop.
    if (!Run(st, [&](long* z) { ZKGComplexString2dSetScope(result, z); }) ||
        !Run(st, [&](long* z) { ZKGComplexString2dSetForm(result, z); }))
        return;
    // Nothing is read from the source after this point, so releasing what part held can not
    // disturb the copy.
    out.MoveInto(part, st);
}

}  // namespace planekit
