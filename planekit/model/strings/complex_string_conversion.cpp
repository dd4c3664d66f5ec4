// A complex string as one interchange curve: members converted one by one, degenerate pieces
// dropped, the rest merged by the library.  Every temporary piece is released on every path.
#include "model_support.h"

using namespace planekit;

namespace {

bool AllocateCurve(long order, long numPoles, long rational, ZDLbsp_curve** curve, Status& st)
{
    long rc = 0;
    BSAllocCurve(order, numPoles, rational, 0, curve, &rc);
    return st.Library(rc) && *curve != nullptr;
}

}  // namespace

namespace {

bool NormalizeKnots(ZDLbsp_curve* c, Status& st)
{
    long rc = 0;
    const std::int16_t order = c->order;
    const std::int32_t numPoles = c->numPoles;
    BSNormalizeKnots(&rc, &order, &numPoles, c->knots);
    return st.Library(rc);
}

}  // namespace

// On success the caller owns the new curve. Members are converted in order into separate pieces,
// which are merged at the end.
void ZKGComplexString2dToZDLbsp_curve(const GComplexString2d* cs, ZDLbsp_curve** curve, long* status)
{
    Status st(status);
    *curve = nullptr;
    // A string without members has nothing to convert, not even a first member.
    if (cs == nullptr || cs->numCurves == 0 || cs->pCurves == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    long nested = 0;
    // A single member goes straight to the result, without the degenerate test.
    if (cs->numCurves == 1) {
        ZKGTypedCurve2dToZDLbsp_curve(&cs->pCurves[0], curve, &nested);
        if (!st.Take(nested))
            return;
        NormalizeKnots(*curve, st);
        return;
    }
    const std::size_t n = cs->numCurves;
    Scratch<ZDLbsp_curve*, 100> slots(n);
    if (slots.data() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    ZDLbsp_curve** pieces = slots.data();
    // The guard below frees each slot that is not null, so the slots must be cleared before it
    // exists.
    for (std::size_t i = 0; i < n; ++i)
        pieces[i] = nullptr;
    struct SlotsGuard {
        ZDLbsp_curve** pieces;
        std::size_t n;
        Status& st;
        // Runs on each return from here on. The guard is declared after slots, so it is destroyed
        // first and the array is still there to read.
        ~SlotsGuard()
        {
            for (std::size_t i = 0; i < n; ++i) {
                if (pieces[i] == nullptr)
                    continue;
                long rc = 0;
                BSfreecv(&rc, pieces[i]);
                pieces[i] = nullptr;
                if (rc != 0)
                    st.Fail(ZK_LIBRARY_ERROR);
            }
        }
    } guard{pieces, n, st};
    std::size_t used = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Writing at used rather than i keeps the pieces contiguous for the merge: if the second
        // of three members is dropped, the third takes slot 1.
        ZKGTypedCurve2dToZDLbsp_curve(&cs->pCurves[i], &pieces[used], &nested);
        if (!st.Take(nested))
            return;
        std::int16_t degenerate = 0;
        long rc = 0;
        BSCurveIsDegenerate(pieces[used], &degenerate, &rc);
        if (!st.Library(rc))
            return;
        if (degenerate != 0) {
            BSfreecv(&rc, pieces[used]);
            // Cleared before the status check, so the guard cannot free the piece a second time.
            pieces[used] = nullptr;
            if (!st.Library(rc))
                return;
            continue;
        }
        if (!NormalizeKnots(pieces[used], st))
            return;
        ++used;
    }
    long rc = 0;
    if (used >= 2) {
        BSMergeCurves(static_cast<long>(used), pieces, curve, &rc);
        st.Library(rc);
    } else if (used == 1) {
        // The guard frees the piece on return, so the caller gets a copy of it.
        const ZDLbsp_curve* piece = pieces[0];
        if (!AllocateCurve(piece->order, piece->numPoles, piece->rational, curve, st))
            return;
        BSCopyCurve(&rc, piece, *curve);
        st.Library(rc);
    } else {
        // Each member was degenerate, so the first is converted again to give the caller a curve
        // rather than none.
        ZKGTypedCurve2dToZDLbsp_curve(&cs->pCurves[0], curve, &nested);
        if (!st.Take(nested))
            return;
        NormalizeKnots(*curve, st);
    }
}
