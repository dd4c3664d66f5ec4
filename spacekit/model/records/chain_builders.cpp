// Builders of complex strings and boundary lists shaped by member type and size.  A failing
// complex-string builder releases the whole string; the boundary builder stops at the first
// failure and leaves its loops for the caller's FreeMem.
#include "model_support.h"

using spacekit::AllocArray;
using spacekit::Run;
using spacekit::Status;

namespace {


// Allocates complex strings and boundary loops whose members have the requested types and sizes.
// Two front ends describe the members, one from parallel arrays and one from existing curves, and
// pass a callback to BuildString, which asks it for one shape at a time and allocates that member.
// The boundary builder repeats the second way for each loop. The first error is kept in the status
// and stops the work.
struct MemberShape {
    unsigned char type;
    unsigned long count;
    unsigned char order;
    long rational;
};

// Allocates numCurves members whose shapes `next(i)` hands out in order; any failure frees the
// string again.
template <typename Next>
void BuildString(unsigned long numCurves, GComplexString* cs, Status& st, Next next)
{
    // Set before anything is allocated, so that the count never covers a member that has not been
    // built.
    cs->numCurves = 0;
    cs->pCurves = AllocArray<GTypedCurve>(numCurves);
    if (cs->pCurves == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    for (unsigned long i = 0; i < numCurves && st.ok(); ++i) {
        // Starts zeroed, so types that need no count, order or rational flag pass zeros on.
        MemberShape shape{};
        if (!next(i, shape))
            break;
        // A complex string may not be a member of another, so nesting is refused before
        // allocation.
        if (shape.type == GEOM_COMPLEXSTRING) {
            st.Fail(ZK_INVALID_ARG);
            break;
        }
        GTypedCurve& member = cs->pCurves[i];
        Run(st,
            [&](long* s) { ZKGTypedCurveAllocMem(shape.type, shape.count, shape.order, shape.rational, &member, s); });
        // Counted once its block exists, so FreeMem reaches whatever it holds.
        if (member.pRecord != nullptr)
            cs->numCurves = static_cast<std::uint32_t>(i + 1);
    }
    if (!st.ok()) {
        // The release reports to a status of its own, which keeps the error that caused it.
        long ignored = ZK_OK;
        ZKGComplexStringFreeMem(cs, &ignored);
    }
}

}  // namespace

void ZKComplexStringAlloc(unsigned long numCurves, const unsigned char types[], const unsigned long counts[],
                          const unsigned char orders[], const std::int32_t rationals[], GComplexString* cs,
                          long* status)
{
    Status st(status);
    if (cs == nullptr || (numCurves != 0 && types == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The arrays are packed, with entries just for the members that use them. For a line string, a
    // B-spline, a line and a line string, counts holds three entries and orders and rationals one
    // each; the last member reads counts[2]. This relies on BuildString asking for members in
    // ascending order.
    unsigned long nextCount = 0;
    unsigned long nextBsp = 0;
    BuildString(numCurves, cs, st, [&](unsigned long i, MemberShape& shape) {
        shape.type = types[i];
        if (shape.type == GEOM_BSPCURVE) {
            // These arrays may be null as long as no member needs them, so they are tested here
            // and not on entry.
            if (counts == nullptr || orders == nullptr || rationals == nullptr)
                return st.Fail(ZK_INVALID_ARG);
            shape.count = counts[nextCount++];
            shape.order = orders[nextBsp];
            shape.rational = rationals[nextBsp++];
        } else if (shape.type == GEOM_LINESTRING) {
            if (counts == nullptr)
                return st.Fail(ZK_INVALID_ARG);
            shape.count = counts[nextCount++];
        }
        return true;
    });
}

// Takes types and sizes from the given curves but copies none of their points or poles; the new
// members still have to be filled.
void ZKComplexStringAllocFrmGTypedCurve(unsigned long numCurves, const GTypedCurve curves[], GComplexString* cs,
                                        long* status)
{
    Status st(status);
    if (cs == nullptr || (numCurves != 0 && curves == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    BuildString(numCurves, cs, st, [&](unsigned long i, MemberShape& shape) {
        const GTypedCurve& model = curves[i];
        shape.type = model.type;
        if (model.pRecord == nullptr)
            return st.Fail(ZK_INVALID_ARG);
        // The type tag decides which record the pointer is cast to, so it must match what the
        // model really holds.
        if (model.type == GEOM_BSPCURVE) {
            const GBspCurve* b = static_cast<const GBspCurve*>(model.pRecord);
            shape.count = b->numPoles;
            shape.order = b->order;
            shape.rational = b->rational;
        } else if (model.type == GEOM_LINESTRING) {
            shape.count = static_cast<const GLineString*>(model.pRecord)->numPoints;
        }
        return true;
    });
}

void ZKBoundariesAllocFrmComplexStrings(unsigned long numLoops, const GComplexString loops[], GBoundaries* b,
                                        long* status)
{
    Status st(status);
    if (b == nullptr || (numLoops != 0 && loops == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Zero-filled: every loop starts empty, so the caller's FreeMem can release any prefix.
    b->pBoundaries = AllocArray<GComplexString>(numLoops);
    if (b->pBoundaries == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    // A loop that fails while being built has released its own members already; the loops finished
    // before it stay allocated.
    for (unsigned long i = 0; i < numLoops; ++i)
        if (!Run(st, [&](long* s) {
                ZKComplexStringAllocFrmGTypedCurve(loops[i].numCurves, loops[i].pCurves, &b->pBoundaries[i], s);
            }))
            return;
}
