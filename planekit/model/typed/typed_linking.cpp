// Ordering an unordered set of typed curves into chains by their coincident end points.
#include "model_support.h"

using namespace planekit;

namespace {

bool EndPoints(const GTypedCurve2d& tc, Point3* start, Point3* end, Status& st)
{
    tagGPosition2d s{}, e{};
    long nested = 0;
    ZKGetGTypedCurve2dEndPts(&tc, &s, &e, &nested);
    if (!st.Take(nested))
        return false;
    *start = Lift(s);
    *end = Lift(e);
    return true;
}

double Gap(const Point3& a, const Point3& b)
{
    long rc = 0;
    return BSPointDistance(&rc, a.v, b.v);
}

}  // namespace

void ZKGTypedCurvesLink2d(long count, const GTypedCurve2d curves[], long* numChains, long chainSizes[], long indexes[],
                          long reversed[], long closed[], long* status)
{
    Status st(status);
    if (numChains == nullptr || count < 0 ||
        (count > 0 && (curves == nullptr || chainSizes == nullptr || indexes == nullptr || reversed == nullptr ||
                       closed == nullptr))) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *numChains = 0;
    for (long i = 0; i < count; ++i)
        chainSizes[i] = 0;
    if (count == 0)
        return;
    const double tol = GetDistanceTolerance();
    const std::size_t n = static_cast<std::size_t>(count);
    Scratch<Point3, 100> ends(2 * n);  // 50 curves, two ends each
    Scratch<std::int16_t, 100> flags(2 * n);
    Scratch<std::int32_t, 100> sizes(n), order(n);
    Scratch<std::int16_t, 100> turned(n);
    if (ends.data() == nullptr || flags.data() == nullptr || sizes.data() == nullptr || order.data() == nullptr ||
        turned.data() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!EndPoints(curves[i], &ends.data()[2 * i], &ends.data()[2 * i + 1], st))
            return;
        flags.data()[2 * i] = 1;
        flags.data()[2 * i + 1] = 1;
    }
    BSLinkInput input{};
    input.numCurves = static_cast<std::int32_t>(count);
    input.endPoints = ends.data()->v;
    input.endFlags = flags.data();
    input.tolerance = tol;
    BSCurveChains chains{};
    chains.sizes = sizes.data();
    chains.indexes = order.data();
    chains.reversed = turned.data();
    long rc = 0;
    BSLinkCurveEnds(&input, &chains, &rc);
    if (rc != 0 || chains.numChains < 0 || chains.numChains > count) {
        st.Fail(ZK_NO_SOLUTION);
        return;
    }
    // Chains are packed one after the other in the library's arrays and in the caller's: entry k
    // of chain j sits after the entries of every chain before j, so chains of unequal size never
    // overlap and never pass the count entries the caller has room for.
    std::size_t at = 0;
    for (std::int32_t j = 0; j < chains.numChains; ++j) {
        const std::int32_t size = sizes.data()[j];
        if (size < 1 || at + static_cast<std::size_t>(size) > n) {
            st.Fail(ZK_NO_SOLUTION);
            *numChains = 0;
            return;
        }
        chainSizes[j] = size;
        for (std::int32_t k = 0; k < size; ++k) {
            const std::int32_t index = order.data()[at + k];
            if (index < 0 || index >= count) {
                st.Fail(ZK_NO_SOLUTION);
                *numChains = 0;
                return;
            }
            indexes[at + k] = index;
            reversed[at + k] = static_cast<long>(turned.data()[at + k]);
        }
        // Closure from the first and the last curve of the chain, by their own ends.
        const std::int32_t f = order.data()[at], l = order.data()[at + size - 1];
        const Point3 &sF = ends.data()[2 * f], &eF = ends.data()[2 * f + 1];
        const Point3 &sL = ends.data()[2 * l], &eL = ends.data()[2 * l + 1];
        bool isClosed = false;
        if (size == 1)
            isClosed = Gap(sF, eF) < tol;
        else if (size == 2)
            isClosed = (Gap(sF, sL) < tol && Gap(eF, eL) < tol) || (Gap(sF, eL) < tol && Gap(eF, sL) < tol);
        else
            isClosed = Gap(sF, sL) < tol || Gap(sF, eL) < tol || Gap(eF, sL) < tol || Gap(eF, eL) < tol;
        closed[j] = isClosed ? 1 : 0;
        at += static_cast<std::size_t>(size);
    }
    *numChains = chains.numChains;
}
