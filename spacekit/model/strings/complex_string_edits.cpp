// Spatial complex strings and boundaries made anew from others: transformation, flattening of
// nested strings, reversal, chaining of members end to start, and the boundary of one closed
// polygon.
#include "model_support.h"

#include <algorithm>

using namespace spacekit;

namespace {

// Accepts an empty string, with or without an array, and refuses a member count that has no array
// behind it. Functions that go on to classify a string must therefore handle zero members
// themselves.
bool Usable(const GComplexString* cs)
{
    return cs != nullptr && (cs->numCurves == 0 || cs->pCurves != nullptr);
}

bool Singular(const tagGTransf& T)
{
    return std::fabs(GetDeterminant(T.matrix)) < GetRelativeTolerance();
}

// The allocation shape of a member: a line string's point count, a B-spline's pole count,
// order and rational flag.
void ShapeOf(const GTypedCurve& m, unsigned long& count, unsigned char& order, long& rational)
{
    // Zeros are the answer for a null record and for types whose storage has no variable size, so
    // callers may pass the three values on without looking at the type.
    count = 0;
    order = 0;
    rational = 0;
    if (m.pRecord == nullptr)
        return;
    if (m.type == GEOM_BSPCURVE) {
        const GBspCurve& b = *static_cast<const GBspCurve*>(m.pRecord);
        count = b.numPoles;
        order = b.order;
        rational = b.rational;
    } else if (m.type == GEOM_LINESTRING) {
        count = static_cast<const GLineString*>(m.pRecord)->numPoints;
    }
}

// Gives `out` storage of the model's type and size but none of its geometry; callers fill it
// afterwards with a copy or a reversal.
bool AllocLike(const GTypedCurve& model, GTypedCurve& out, Status& st)
{
    unsigned long count = 0;
    unsigned char order = 0;
    long rational = 0;
    ShapeOf(model, count, order, rational);
    return Run(st, [&](long* s) { ZKGTypedCurveAllocMem(model.type, count, order, rational, &out, s); });
}

// Nested strings deeper than this are refused rather than followed without end.
constexpr int kMaxNesting = 32;

bool CountLeaves(const GComplexString& cs, int depth, std::uint64_t& leaves, Status& st)
{
    // The outermost string has depth 0, so a string at depth 32 is still walked and one at depth
    // 33 fails. The limit also ends the walk when a string contains itself.
    if (depth > kMaxNesting || !Usable(&cs))
        return st.Fail(ZK_INVALID_ARG);
    for (std::uint32_t i = 0; i < cs.numCurves; ++i) {
        const GTypedCurve& m = cs.pCurves[i];
        if (m.type == GEOM_COMPLEXSTRING) {
            // A nested member without a record is refused here because AppendLeaves follows the
            // same pointers with no check of its own.
            if (m.pRecord == nullptr ||
                !CountLeaves(*static_cast<const GComplexString*>(m.pRecord), depth + 1, leaves, st))
                return st.Fail(ZK_INVALID_ARG);
        } else {
            ++leaves;
        }
    }
    return true;
}

// Walks depth first, so members keep their running order: A, [B, C], D becomes A, B, C, D.
// CountLeaves must have succeeded on the same string first, since it proves the nesting sound and
// gives the size of `out.pCurves`.
bool AppendLeaves(const GComplexString& cs, GComplexString& out, Status& st)
{
    for (std::uint32_t i = 0; i < cs.numCurves; ++i) {
        const GTypedCurve& m = cs.pCurves[i];
        if (m.type == GEOM_COMPLEXSTRING) {
            if (!AppendLeaves(*static_cast<const GComplexString*>(m.pRecord), out, st))
                return false;
            continue;
        }
        // The member count doubles as the index of the next free slot, and recursive calls share
        // it through `out`.
        GTypedCurve& dest = out.pCurves[out.numCurves];
        const bool made = AllocLike(m, dest, st);
        if (dest.pRecord != nullptr)
            ++out.numCurves;  // counted once it has storage, for FreeMem
        if (!made || !Run(st, [&](long* s) { ZKGTypedCurveCopy(&m, &dest, s); }))
            return false;
    }
    return true;
}

// Looking at the top level is enough, because a deeper string can only be reached through a nested
// member found here.
bool HasNested(const GComplexString& cs)
{
    for (std::uint32_t i = 0; i < cs.numCurves; ++i)
        if (cs.pCurves[i].type == GEOM_COMPLEXSTRING)
            return true;
    return false;
}

// Uses a status of its own so that cleaning up after a failure does not overwrite the error
// already reported to the caller.
void Release(GComplexString& cs)
{
    long ignored = ZK_OK;
    ZKGComplexStringFreeMem(&cs, &ignored);
}

bool Ends(const GTypedCurve& m, tagGPosition& a, tagGPosition& b, Status& st)
{
    return Run(st, [&](long* s) { ZKGetGTypedCurveEndPts(&m, &a, &b, s); });
}

}  // namespace

// Writes into members that `to` already owns, so they must have been allocated to match the
// source's types and sizes. Passing the same record twice transforms it in place.
void ZKComplexStringTransformNoAlloc(const GComplexString* from, const tagGTransf* T, GComplexString* to, long* status)
{
    Status st(status);
    if (!Usable(from) || T == nullptr || to == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    if (Singular(*T))
        return (void)st.Fail(ZK_INVALID_ARG);
    // The destination's count serves as its capacity and must cover the source. An empty source
    // needs no destination array.
    if (from->numCurves != 0 && (to->pCurves == nullptr || (to != from && to->numCurves < from->numCurves)))
        return (void)st.Fail(ZK_INVALID_ARG);
    if (to != from) {
        to->numCurves = from->numCurves;
        to->form = from->form;
        to->scope = from->scope;
    }
    // Stops at the first failure and undoes nothing, so earlier members stay transformed, which
    // for an in-place call means the source is partly changed.
    for (std::uint32_t i = 0; i < from->numCurves; ++i)
        if (!Run(st, [&](long* s) { ZKTypedCurveTransform(&from->pCurves[i], T, &to->pCurves[i], s); }))
            return;
    // The classifiers below refuse a string without members, so an empty result returns with
    // success before reaching them.
    if (to->numCurves == 0)
        return;
    // The copied form and scope are worked out again from the new members, because scaling can
    // bring points inside a tolerance or move them out of it.
    if (Run(st, [&](long* s) { ZKGComplexStringSetForm(to, s); }))
        Run(st, [&](long* s) { ZKGComplexStringSetScope(to, s); });
}

void ZKComplexStringTransform(const GComplexString* from, const tagGTransf* T, long noAlloc, GComplexString* to,
                              long* status)
{
    Status st(status);
    if (!Usable(from) || T == nullptr || to == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    if (Singular(*T))
        return (void)st.Fail(ZK_INVALID_ARG);
    // In this mode the caller supplies the members, and it is the only mode of this function in
    // which source and destination may be one record.
    if (noAlloc != 0) {
        Run(st, [&](long* s) { ZKComplexStringTransformNoAlloc(from, T, to, s); });
        return;
    }
    if (to == from)
        return (void)st.Fail(ZK_INVALID_ARG);  // a new member array would orphan the old one
    // Members shaped like the source's, counted as they get storage (a failure frees them all).
    if (!Run(st, [&](long* s) { ZKComplexStringAllocFrmGTypedCurve(from->numCurves, from->pCurves, to, s); }))
        return;
    // The count has to be in place before the call below, which rejects a destination that holds
    // fewer members than the source.
    to->numCurves = from->numCurves;
    to->form = from->form;
    to->scope = from->scope;
    Run(st, [&](long* s) { ZKComplexStringTransformNoAlloc(from, T, to, s); });
}

// Nested strings are first counted, then room is made for exactly that many leaves, then they are
// copied in order. The destination's old array pointer is overwritten without being freed, so `to`
// should own nothing on entry.
void ZKComplexStringFlatten(const GComplexString* from, GComplexString* to, long* status)
{
    Status st(status);
    if (!Usable(from) || to == nullptr || to == from)
        return (void)st.Fail(ZK_INVALID_ARG);
    if (!HasNested(*from)) {
        Run(st, [&](long* s) { ZKGComplexStringCopy(from, to, s); });
        return;
    }
    std::uint64_t leaves = 0;
    if (!CountLeaves(*from, 0, leaves, st))
        return;
    // Starting from zero keeps the record consistent if the allocation fails, and gives
    // AppendLeaves its first slot. Form and scope are carried over from the outer string, not
    // computed again.
    to->numCurves = 0;
    to->form = from->form;
    to->scope = from->scope;
    to->pCurves = AllocArray<GTypedCurve>(leaves);
    if (to->pCurves == nullptr)
        return (void)st.Fail(ZK_NO_MEMORY);
    // After a failure `to` keeps the leaves made so far, all counted, and the caller has to free
    // them.
    AppendLeaves(*from, *to, st);
}

// Built beside the destination and moved in, so that the source may be the destination; the
// destination's old members are released (it must hold a record, members or none).
void ZKGComplexStringReverse(const GComplexString* from, GComplexString* to, long* status)
{
    Status st(status);
    if (!Usable(from) || to == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    const std::uint32_t n = from->numCurves;
    GComplexString built{};
    // Form and scope carry over unchanged, since running the same path backwards alters neither
    // its closure nor its planarity.
    built.form = from->form;
    built.scope = from->scope;
    built.pCurves = AllocArray<GTypedCurve>(n);
    if (built.pCurves == nullptr)
        return (void)st.Fail(ZK_NO_MEMORY);
    built.numCurves = n;  // zero-filled: members without a block are skipped by FreeMem
    bool ok = true;
    for (std::uint32_t i = 0; i < n && ok; ++i) {
        const GTypedCurve& m = from->pCurves[i];
        // Both the order and each member's direction must flip for the chain to stay joined. With
        // three members, number 0 goes to slot 2, 1 stays in slot 1 and 2 goes to slot 0.
        GTypedCurve& dest = built.pCurves[n - 1 - i];
        ok = AllocLike(m, dest, st) && Run(st, [&](long* s) { ZKGTypedCurveReverse(&m, &dest, s); });
    }
    // A failure leaves the destination as it was; a success releases what it held (the source
    // itself when they are one record) before the new members move in.
    if (!ok)
        return Release(built);
    Release(*to);
    *to = built;
}

// Produces a copy in which each member ends where the next one starts, by reversing members as
// needed. Members are never reordered, so a string whose neighbours do not touch fails.
void ZKGComplexStringChkPar(const GComplexString* from, GComplexString* to, long* status)
{
    Status st(status);
    if (!Usable(from) || to == nullptr || to == from)
        return (void)st.Fail(ZK_INVALID_ARG);
    // The full copy gives each slot storage of the right shape, so the steps below only overwrite
    // the members that have to be turned round.
    if (!Run(st, [&](long* s) { ZKGComplexStringCopy(from, to, s); }))
        return;
    if (from->numCurves < 2)
        return;
    const double tol = GetDistanceTolerance();
    auto touches = [&](const tagGPosition& p, const tagGPosition& a, const tagGPosition& b) {
        return GDistance(p, a) <= tol || GDistance(p, b) <= tol;
    };
    tagGPosition s0{}, e0{}, s1{}, e1{};
    if (!Ends(from->pCurves[0], s0, e0, st) || !Ends(from->pCurves[1], s1, e1, st))
        return;
    // The first member has no predecessor, so the second decides its direction. If member 0 runs
    // from (0,0) to (1,0) and member 1 from (0,0) to (0,1), only the start of member 0 touches,
    // and it is reversed.
    if (!touches(e0, s1, e1)) {
        if (!touches(s0, s1, e1))
            return (void)st.Fail(ZK_INVALID_ARG);
        if (!Run(st, [&](long* s) { ZKGTypedCurveReverse(&from->pCurves[0], &to->pCurves[0], s); }))
            return;
    }
    for (std::uint32_t i = 1; i < from->numCurves; ++i) {
        tagGPosition ps{}, pe{}, a{}, b{};
        // The previous end is read from `to`, because that member may just have been reversed,
        // while the current member is still as the source has it.
        if (!Ends(to->pCurves[i - 1], ps, pe, st) || !Ends(from->pCurves[i], a, b, st))
            return;
        // The start is tried first, so a member that fits both ways keeps its direction.
        if (GDistance(pe, a) <= tol)
            continue;
        if (GDistance(pe, b) > tol)
            return (void)st.Fail(ZK_INVALID_ARG);
        if (!Run(st, [&](long* s) { ZKGTypedCurveReverse(&from->pCurves[i], &to->pCurves[i], s); }))
            return;
    }
}

// Builds one boundary holding a single line string of n + 1 points, the last repeating the first.
// Four corners give five points. After a failure part-way, `b` holds what was built and the caller
// frees it.
void ZKGBoundariesFromNGPositions(long n, const tagGPosition points[], GBoundaries* b, long* status)
{
    Status st(status);
    // An empty polygon has no point 0 to close the loop on.
    if (b == nullptr || n < 1 || points == nullptr)
        return (void)st.Fail(ZK_INVALID_ARG);
    b->pBoundaries = AllocArray<GComplexString>(1);
    if (b->pBoundaries == nullptr) {
        b->numBoundaries = 0;
        return (void)st.Fail(ZK_NO_MEMORY);
    }
    b->numBoundaries = 1;
    GComplexString& loop = b->pBoundaries[0];
    loop.pCurves = AllocArray<GTypedCurve>(1);
    if (loop.pCurves == nullptr)
        return (void)st.Fail(ZK_NO_MEMORY);
    const bool made = Run(st, [&](long* s) {
        ZKGTypedCurveAllocMem(GEOM_LINESTRING, static_cast<unsigned long>(n) + 1, 0, 0, &loop.pCurves[0], s);
    });
    // The member is counted whenever it has a record, even if the allocation reported an error, so
    // that freeing the boundary reaches it.
    if (loop.pCurves[0].pRecord != nullptr)
        loop.numCurves = 1;
    if (!made)
        return;
    GLineString& ls = *static_cast<GLineString*>(loop.pCurves[0].pRecord);
    std::copy(points, points + n, ls.pPoints);
    ls.pPoints[n] = points[0];
    ls.form = FORM_UNKNOWN;
    ls.scope = UNKNOWN;
    if (!Run(st, [&](long* s) { ZKGComplexStringSetScope(&loop, s); }) ||
        !Run(st, [&](long* s) { ZKGComplexStringSetForm(&loop, s); }))
        return;
    // The line string is the loop's only member, so the loop's scope and form hold for it too.
    ls.scope = loop.scope;
    ls.form = loop.form;
}

// Whether storage is made depends on the destination alone: a null `pBoundaries` has it allocated,
// otherwise the existing loops are filled, so the field must be initialised before the call.
void ZKBoundariesTransform(const GBoundaries* from, const tagGTransf* T, GBoundaries* to, long* status)
{
    Status st(status);
    if (from == nullptr || T == nullptr || to == nullptr || (from->numBoundaries != 0 && from->pBoundaries == nullptr))
        return (void)st.Fail(ZK_INVALID_ARG);
    if (Singular(*T))
        return (void)st.Fail(ZK_INVALID_ARG);
    if (from->numBoundaries == 0) {
        // An empty source empties the destination, releasing what it held. When both are one
        // record there are no loops to release, and only the fields are reset.
        if (to != from) {
            long ignored = ZK_OK;
            ZKGBoundariesFreeMem(to, &ignored);
        }
        to->pBoundaries = nullptr;
        to->numBoundaries = 0;
        return;
    }
    if (to->pBoundaries == nullptr) {
        const bool made = Run(
            st, [&](long* s) { ZKBoundariesAllocFrmComplexStrings(from->numBoundaries, from->pBoundaries, to, s); });
        // The loops are zero-filled, so every one of them can be released, built or not.
        to->numBoundaries = to->pBoundaries != nullptr ? from->numBoundaries : 0;
        if (!made)
            return;
    } else if (to != from && to->numBoundaries < from->numBoundaries) {
        return (void)st.Fail(ZK_INVALID_ARG);
    }
    to->numBoundaries = from->numBoundaries;
    // Each loop's member capacity is checked inside the call. The first failure ends the work and
    // leaves earlier loops transformed.
    for (std::uint32_t i = 0; i < from->numBoundaries; ++i)
        if (!Run(st,
                 [&](long* s) { ZKComplexStringTransformNoAlloc(&from->pBoundaries[i], T, &to->pBoundaries[i], s); }))
            return;
}
