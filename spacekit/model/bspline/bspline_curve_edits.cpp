// Spatial B-spline curves changed or checked as a whole: transformation, validity, chord-height
// points and clamping of the end knots.
#include "conic_support.h"

#include <algorithm>

using namespace spacekit;

namespace {

// Counts that agree and at least `order` poles: the arrays can be read to their counts, and the
// span count numPoles - order + 1 that sizes work arrays is positive.
bool Readable(const GBspCurve* b)
{
    return b != nullptr && b->pPoles != nullptr && b->pKnots != nullptr && b->order >= 2 && b->numPoles >= b->order &&
           b->numKnots == b->numPoles + b->order && (b->rational == 0 || b->pWeights != nullptr);
}

// The poles weighted, as the library and the classifiers take them.
bool Weighted(const GBspCurve& b, Scratch<tagGPosition, 100>& out, Status& st)
{
    // A failed scratch allocation shows as null data, which is tested here so that callers need
    // not. They must size the scratch for numPoles elements.
    if (out.data() == nullptr)
        return st.Fail(ZK_NO_MEMORY);
    for (std::uint32_t i = 0; i < b.numPoles; ++i) {
        const double w = b.rational != 0 ? b.pWeights[i] : 1.0;
        out.data()[i] = Pos(b.pPoles[i].x * w, b.pPoles[i].y * w, b.pPoles[i].z * w);
    }
    return true;
}

// Null tells the library the curve is not rational, even when the record still carries a weight
// array.
const double* WeightsOf(const GBspCurve& b)
{
    return b.rational != 0 ? b.pWeights : nullptr;
}

// The contents go before the wrapper that points to them. Clearing the caller's pointer through
// the reference makes a second call harmless.
void FreeTypedCurve(GTypedCurve*& tc)
{
    if (tc == nullptr)
        return;
    long ignored = ZK_OK;
    ZKGTypedCurveFreeMem(tc, &ignored);
    ZKFree(tc);
    tc = nullptr;
}

// Restores the process-wide chord height of the library when the call ends.
class ChordHeight {
public:
    // The old value is read before the change, and the destructor puts it back even when the
    // change was refused.
    ChordHeight(Status& st, double height) : saved_(BSTolerances[10])
    {
        long rc = BSSUCC;
        BSChangeTolerance(&rc, 10, height);
        ok_ = st.Library(rc);
    }
    ~ChordHeight()
    {
        long ignored = BSSUCC;
        BSChangeTolerance(&ignored, 10, saved_);
    }
    // A copy would restore the tolerance a second time, at the wrong moment.
    ChordHeight(const ChordHeight&) = delete;
    ChordHeight& operator=(const ChordHeight&) = delete;
    bool ok() const { return ok_; }

private:
    double saved_;
    bool ok_ = false;
};

}  // namespace

// The destination may be the source, an empty record or one with arrays of its own. Arrays it
// already has are reused and must hold the source's counts; missing ones are allocated. The typed
// curve goes first, then poles, weights and knots, then the plain fields, and last the scope and
// form are classified again from the moved poles.
void ZKBspCurveTransform(const GBspCurve* from, const tagGTransf* T, GBspCurve* to, long* status)
{
    Status st(status);
    if (!Readable(from) || T == nullptr || to == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    if (std::fabs(GetDeterminant(T->matrix)) < GetRelativeTolerance())
        return (void)st.Fail(ZK_INVALID_ARG);
    const GBspCurve in = *from;  // the fields, before a destination that is the source changes
    const bool rational = in.rational != 0;
    // These flags are taken before any allocation, since afterwards a new array looks the same as
    // one the destination brought along.
    const bool newPoles = to->pPoles == nullptr;
    const bool newKnots = to->pKnots == nullptr;
    const bool newWeights = rational && to->pWeights == nullptr;
    const bool newCurve = in.pCurve != nullptr && to->pCurve == nullptr;
    // Frees just what this call allocated. Arrays that came with the destination stay attached,
    // with whatever values have been written to them by then.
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
        if (newCurve)
            FreeTypedCurve(to->pCurve);
    };
    // The chain stops at the first failed allocation. Pointers not reached are still null, so undo
    // serves every case.
    if ((newPoles && (to->pPoles = AllocArray<tagGPosition>(in.numPoles)) == nullptr) ||
        (newKnots && (to->pKnots = AllocArray<double>(in.numKnots)) == nullptr) ||
        (newWeights && (to->pWeights = AllocArray<double>(in.numPoles)) == nullptr)) {
        st.Fail(ZK_NO_MEMORY);
        return undo();
    }
    if (newCurve) {
        const GTypedCurve& src = *in.pCurve;
        // The typed curve's own record needs room before it can be transformed. B-splines and line
        // strings vary in size and pass their counts; for other types the counts stay 0.
        unsigned long count = 0;
        unsigned char order = 0;
        long rat = 0;
        if (src.pRecord != nullptr && src.type == GEOM_BSPCURVE) {
            const GBspCurve& b = *static_cast<const GBspCurve*>(src.pRecord);
            count = b.numPoles;
            order = b.order;
            rat = b.rational;
        } else if (src.pRecord != nullptr && src.type == GEOM_LINESTRING) {
            count = static_cast<const GLineString*>(src.pRecord)->numPoints;
        }
        to->pCurve = AllocArray<GTypedCurve>(1);
        if (to->pCurve == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return undo();
        }
        if (!Run(st, [&](long* s) { ZKGTypedCurveAllocMem(src.type, count, order, rat, to->pCurve, s); }))
            return undo();
    }
    if (in.pCurve != nullptr && !Run(st, [&](long* s) { ZKTypedCurveTransform(in.pCurve, T, to->pCurve, s); }))
        return undo();
    // Going through a local copy lets source and destination share the array. The stored poles are
    // unweighted, so the transformation applies to them directly and the weights stay as they are.
    for (std::uint32_t i = 0; i < in.numPoles; ++i) {
        tagGPosition p = in.pPoles[i];
        p *= *T;
        to->pPoles[i] = p;
    }
    // Weights are read only from a rational source, which has them.
    if (rational && to->pWeights != in.pWeights)
        std::copy(in.pWeights, in.pWeights + in.numPoles, to->pWeights);
    // When both records share the array it already holds the right values.
    if (to->pKnots != in.pKnots)
        std::copy(in.pKnots, in.pKnots + in.numKnots, to->pKnots);
    // Lengths scale with a similarity; any other map leaves the length to be computed again.
    const double rowLength = Length(Vec(T->matrix.m[0][0], T->matrix.m[0][1], T->matrix.m[0][2]));
    // Under a conformal map the matrix rows have equal length, so the first gives the scale. A
    // length of 10 with scaling 0.5 and a row (0,4,0) becomes 10 * 0.5 * 4 = 20. A negative length
    // is kept as the mark for not computed.
    to->length = in.length < 0.0          ? in.length
                 : IsConformal(T->matrix) ? in.length * std::fabs(T->scaling) * rowLength
                                          : -1.0;
    to->numPoles = in.numPoles;
    to->numKnots = in.numKnots;
    to->rational = in.rational;
    to->order = in.order;
    to->form = in.form;
    to->scope = in.scope;
    to->properties = in.properties;
    // A source without a typed curve must not leave the destination standing for its old one.
    if (in.pCurve == nullptr && to != from)
        FreeTypedCurve(to->pCurve);
    // Old weights would contradict the non-rational flag just copied.
    if (!rational && to->pWeights != nullptr && to != from) {
        ZKFree(to->pWeights);
        to->pWeights = nullptr;
    }
    // Weighted reads the destination's counts, rational flag and weights, so this has to follow
    // the assignments above.
    Scratch<tagGPosition, 100> weighted(in.numPoles);
    if (!Weighted(*to, weighted, st))
        return undo();
    const double* wp = Raw(weighted.data()[0]);
    if (!Run(st, [&](long* s) { ZKSetScope(in.numPoles, wp, rational ? 1 : 0, WeightsOf(*to), &to->scope, s); }))
        return undo();
    // Read from the copied form before ZKSetForm overwrites that field; periodicity is an input to
    // the classification.
    const long periodic = to->form == FORM_CLOSED_PERIODIC ? 1 : 0;
    if (!Run(st, [&](long* s) {
            ZKSetForm(in.numPoles, in.order, weighted.data(), WeightsOf(*to), to->pKnots, to->scope, periodic,
                      &to->form, s);
        }))
        return undo();
}

// The answer starts at 1 and each failed test lowers it. Tests that would make later reads
// impossible return at once; the others run on. An invalid curve is an answer in valid, while the
// status reports a check that could not be carried out.
void ZKBspCurveValid(const GBspCurve* bsp, long* valid, long* status)
{
    Status st(status);
    if (bsp == nullptr || valid == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    *valid = 1;
    const GBspCurve& b = *bsp;
    if (b.pPoles == nullptr || b.pKnots == nullptr || (b.rational != 0 && b.pWeights == nullptr)) {
        *valid = 0;
        return;
    }
    // Counts that disagree leave the arrays' sizes unknown: nothing more is read.
    if (b.order < 2 || b.numPoles < b.order || b.numKnots != b.numPoles + b.order) {
        *valid = 0;
        return;
    }
    // A weight of 0 or less (or NaN) has no pole to divide back to: the classifiers below would
    // fail on it, and the answer is already known.
    if (b.rational != 0)
        for (std::uint32_t i = 0; i < b.numPoles; ++i)
            if (!(b.pWeights[i] > 0.0)) {
                *valid = 0;
                return;
            }
    // The tolerance call rejects records with missing arrays or disagreeing counts, which the
    // tests above have already ruled out.
    double knotTol = 0.0;
    if (!Run(st, [&](long* s) { ZKBspCurveGetKnotTolerance(bsp, &knotTol, s); }))
        return;
    long knotsOk = 1;
    if (!Run(st, [&](long* s) { ZKCheckKnots(b.numKnots, b.order, b.pKnots, knotTol, &knotsOk, s); }))
        return;
    if (knotsOk == 0)
        *valid = 0;
    if (b.scope > NON_PLANAR)
        *valid = 0;
    if (b.form > FORM_CLOSED_PERIODIC)
        *valid = 0;
    // An unknown scope or form claims nothing and is not compared. A value out of range has
    // already made the curve invalid, and classifying again would add nothing.
    const bool checkScope = b.scope != UNKNOWN && b.scope <= NON_PLANAR;
    const bool checkForm = b.form != FORM_UNKNOWN && b.form <= FORM_CLOSED_PERIODIC;
    if (checkScope || checkForm) {
        Scratch<tagGPosition, 100> weighted(b.numPoles);
        if (!Weighted(b, weighted, st))
            return;
        const double* wp = Raw(weighted.data()[0]);
        if (checkScope) {
            unsigned char scope = UNKNOWN;
            // The stored scope has to match what the poles themselves give.
            if (!Run(st, [&](long* s) { ZKSetScope(b.numPoles, wp, b.rational != 0, WeightsOf(b), &scope, s); }))
                return;
            if (scope != b.scope)
                *valid = 0;
        }
        if (checkForm) {
            unsigned char form = FORM_UNKNOWN;
            // The classifier is told of periodicity from the stored form, so a curve recorded as
            // periodic is judged as one.
            const long periodic = b.form == FORM_CLOSED_PERIODIC ? 1 : 0;
            if (!Run(st, [&](long* s) {
                    ZKSetForm(b.numPoles, b.order, weighted.data(), WeightsOf(b), b.pKnots, b.scope, periodic, &form,
                              s);
                }))
                return;
            if (form != b.form)
                *valid = 0;
        }
    }
    if (b.properties > 3)
        *valid = 0;
    // An attached typed curve counts as part of the record: if it is invalid, so is the whole.
    if (b.pCurve != nullptr) {
        int curveOk = 1;
        if (!Run(st, [&](long* s) { ZKTypedCurveValid(b.pCurve, &curveOk, s); }))
            return;
        if (curveOk == 0)
            *valid = 0;
    }
}

// On success the caller owns the array in points and must free it. On failure points is null and
// count is 0, once the arguments have passed.
void ZKGBspCurveChtPts(const GBspCurve* bsp, double chordHeight, long* count, tagGPosition** points, long mode,
                       long* status)
{
    Status st(status);
    if (!Readable(bsp) || count == nullptr || points == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    *points = nullptr;
    *count = 0;
    LibraryCurve curve(st);
    if (!Run(st, [&](long* s) { ZKGBspCurveToZDLbsp_curve(bsp, curve.address(), s); }))
        return;
    // The tolerance has to be in force during BSStrokeCurve, so this object must live past that
    // call.
    ChordHeight height(st, chordHeight);
    if (!height.ok())
        return;
    long n = 0, rc = BSSUCC;
    double* raw = nullptr;
    BSStrokeCurve(curve.get(), &n, &raw, mode, &rc);
    if (!st.Library(rc)) {
        // The buffer comes from the library and is released on each path once the call has been
        // made, including this one.
        ZKFree(raw);
        return;
    }
    // At least one element is requested, so a stroke with no points still returns an array rather
    // than null.
    tagGPosition* out = AllocArray<tagGPosition>(static_cast<std::uint64_t>(n > 0 ? n : 1));
    if (out == nullptr) {
        ZKFree(raw);
        return (void)st.Fail(ZK_NO_MEMORY);
    }
    // The raw buffer holds x, y, z in turn: point 2 is read from entries 6, 7 and 8.
    for (long i = 0; i < n; ++i)
        out[i] = Pos(raw[3 * i], raw[3 * i + 1], raw[3 * i + 2]);
    ZKFree(raw);
    *points = out;
    *count = n;
}

// The clamped curve is built beside the record and only then replaces its arrays, so a failure
// at any step leaves the record as it was.  The clamped curve is the same curve, so the typed
// curve it stands for (pCurve) stays with it, as do its length and properties.
void ZKGBspCurveMultEndKnots(GBspCurve* bsp, long* status)
{
    Status st(status);
    if (!Readable(bsp))
        return (void)st.Fail(ZK_INVALID_ARG);
    LibraryCurve curve(st);
    if (!Run(st, [&](long* s) { ZKGBspCurveToZDLbsp_curve(bsp, curve.address(), s); }))
        return;
    long rc = BSSUCC;
    BSMakeEndKnotsMultiple(&rc, curve.get());
    if (!st.Library(rc))
        return;
    // Zeroed first, so that freeing it after a failed conversion meets null pointers or arrays the
    // conversion made.
    GBspCurve fresh{};
    if (!Run(st, [&](long* s) { ZKZDLbsp_curveToGBspCurve(curve.get(), &fresh, s); })) {
        long ignored = ZK_OK;
        ZKGBspCurveFreeMem(&fresh, &ignored);
        return;
    }
    // The typed curve is detached before the record's memory is freed, otherwise it would be freed
    // along with the old arrays. It is put back at the end.
    GTypedCurve* kept = bsp->pCurve;
    bsp->pCurve = nullptr;
    long ignored = ZK_OK;
    ZKGBspCurveFreeMem(bsp, &ignored);
    // Ownership of the new arrays passes to the record here, so fresh must not be freed
    // afterwards.
    bsp->pPoles = fresh.pPoles;
    bsp->pWeights = fresh.pWeights;
    bsp->pKnots = fresh.pKnots;
    bsp->numPoles = fresh.numPoles;
    bsp->numKnots = fresh.numKnots;
    bsp->order = fresh.order;
    bsp->rational = fresh.rational;
    bsp->scope = fresh.scope;
    bsp->form = fresh.form;
    bsp->pCurve = kept;
}
