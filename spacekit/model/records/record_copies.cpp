// Copies of the spatial records: into storage the destination already has (the checking ones
// refuse a missing array before anything is written) or into storage they allocate, which stays
// in the destination for its FreeMem when a later step fails.
#include "model_support.h"
#include "typed_dispatch.h"

#include <algorithm>

using spacekit::AllocArray;
using spacekit::AllocZeroed;
using spacekit::CurveKind;
using spacekit::KindTraits;
using spacekit::Run;
using spacekit::Status;
using spacekit::SurfaceKind;

namespace {


// The count is 64-bit because surface callers pass a product of two 32-bit pole counts. The
// destination must have room for n elements and may not start inside the source range, as
// std::copy requires.
template <typename T>
void CopyN(const T* from, std::uint64_t n, T* to)
{
    // With a count of zero neither pointer is looked at, so an empty array may be null on either
    // side.
    if (n != 0)
        std::copy(from, from + n, to);
}

// The range doubles mean something only when the range bounds the surface.
template <typename R>
void CopyRange(const R& from, R& to)
{
    to.uvRange = from.uvRange;
    // For other range codes the destination's four doubles keep whatever they held before, so a
    // reader has to test uvRange before using them.
    if (from.uvRange == UV_RANGE_PARAMETERS || from.uvRange == UV_RANGE_BOTH) {
        to.uMin = from.uMin;
        to.vMin = from.vMin;
        to.uMax = from.uMax;
        to.vMax = from.vMax;
    }
}

// Loops of an analytic surface into existing storage: a source without loops only zeroes the
// destination's count (its array stays for later use or for FreeMem).
template <typename R>
bool CopyLoopsNoAlloc(Status& st, const R& from, R& to)
{
    // ZKGBoundariesCopyNoAlloc refuses a destination without an array, so a surface without loops
    // has to be settled here. Otherwise copying a plain untrimmed plane into another one would
    // fail with ZK_INVALID_ARG.
    if (from.boundaries.numBoundaries == 0) {
        to.boundaries.numBoundaries = 0;
        return true;
    }
    return Run(st, [&](long* s) { ZKGBoundariesCopyNoAlloc(&from.boundaries, &to.boundaries, s); });
}

template <typename R>
bool CopyLoopsWithAlloc(Status& st, const R& from, R& to)
{
    // The pair is emptied before anything can fail, so a later release never follows a stale
    // pointer. With no loops in the source it stays null and no array is requested. An array the
    // destination held before is overwritten here, not released.
    to.boundaries.pBoundaries = nullptr;
    to.boundaries.numBoundaries = 0;
    if (from.boundaries.numBoundaries == 0)
        return true;
    return Run(st, [&](long* s) { ZKGBoundariesCopy(&from.boundaries, &to.boundaries, s); });
}

// A record copied by its kind's row, `how` the row's copy or allocating copy; 5 for a code of no
// kind of the family asked for.
using CopyCall = void (*KindTraits::*)(const void*, void*, long*);
// The pointer to member lets one function serve both families and both ways of copying: callers
// look up the row with CurveKind or SurfaceKind and pass &KindTraits::copy or
// &KindTraits::copyWithAlloc. The outcome is left in st.
void CopyByKind(Status& st, const KindTraits* kind, CopyCall how, const void* from, void* to)
{
    if (kind == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Run(st, [&](long* s) { (kind->*how)(from, to, s); });
}

// A new wrapper for a nested typed curve, filled with an allocating copy.
bool NewCurveCopy(Status& st, const GTypedCurve* from, GTypedCurve*& to)
{
    // The wrapper goes into the parent's own pointer before it is filled. If the copy below fails,
    // the parent's release can therefore still reach the wrapper and whatever the copy had
    // attached to it.
    to = AllocArray<GTypedCurve>(1);
    if (to == nullptr)
        return st.Fail(ZK_NO_MEMORY);
    return Run(st, [&](long* s) { ZKGTypedCurveCopyWithAlloc(from, to, s); });
}

}  // namespace

// ---- curves ----------------------------------------------------------------------------------

namespace {

// A record all of whose fields are values (modelsupport/status.h).
template <typename R>
void ValueCopy(const R* from, R* to, long* status)
{
    modelsupport::CopyValueRecord<spacekit::FlatInterface>(from, to, status);
}

}  // namespace

void ZKGEllipseCopy(const GEllipse* from, GEllipse* to, long* status)
{
    ValueCopy(from, to, status);
}
void ZKGArcCopy(const GArc* from, GArc* to, long* status)
{
    ValueCopy(from, to, status);
}

// The point array is always a new one: a pointer already in the destination is replaced without
// being released, so the caller passes a record that owns nothing.
void ZKGLineStringCopyWithAlloc(const GLineString* from, GLineString* to, long* status)
{
    Status st(status);
    // An empty source may have a null array, but points that are counted and absent are refused
    // before the destination changes.
    if (from == nullptr || to == nullptr || (from->numPoints != 0 && from->pPoints == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->numPoints = from->numPoints;
    // A null result is a failure whatever the count, zero included. The record then has a count
    // without an array, which ZKGLineStringFreeMem accepts because it tests the pointer and not
    // the count.
    to->pPoints = AllocArray<tagGPosition>(from->numPoints);
    if (to->pPoints == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    CopyN(from->pPoints, from->numPoints, to->pPoints);
    to->form = from->form;
    to->scope = from->scope;
}

// Overwrites a spline whose arrays already exist. They must have room for the source's numPoles
// and numKnots, since the destination's own counts are replaced without being compared.
void ZKGBspCurveCopy(const GBspCurve* from, GBspCurve* to, long* status)
{
    Status st(status);
    // Weights and the nested curve are demanded of the destination only when the source has them.
    // A polynomial source can go into a record without weights, while a rational one needs
    // pWeights.
    if (from == nullptr || to == nullptr || to->pPoles == nullptr || to->pKnots == nullptr ||
        (from->rational != 0 && to->pWeights == nullptr) || (from->pCurve != nullptr && to->pCurve == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->length = from->length;
    to->numPoles = from->numPoles;
    to->numKnots = from->numKnots;
    to->order = from->order;
    to->form = from->form;
    to->scope = from->scope;
    to->properties = from->properties;
    to->rational = from->rational;
    CopyN(from->pPoles, from->numPoles, to->pPoles);
    CopyN(from->pKnots, from->numKnots, to->pKnots);
    // There is one weight for each pole, so the pole count bounds this array too. For a polynomial
    // source the destination's weights stay as they were, and rational, now 0, tells readers to
    // ignore them.
    if (from->rational != 0)
        CopyN(from->pWeights, from->numPoles, to->pWeights);
    // The nested curve is copied last and can be a spline itself, in which case this function is
    // entered again one level down. A failure there leaves the outer spline already overwritten.
    if (from->pCurve != nullptr)
        Run(st, [&](long* s) { ZKGTypedCurveCopy(from->pCurve, to->pCurve, s); });
}

// Builds the spline in three steps: plain values, arrays sized by ZKGBspCurveAllocMem, then
// contents and the nested curve. The destination's former pointers are overwritten by the
// allocation, so it must own nothing on entry.
void ZKGBspCurveCopyWithAlloc(const GBspCurve* from, GBspCurve* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->length = from->length;
    to->form = from->form;
    to->scope = from->scope;
    to->properties = from->properties;
    // The values set above survive this call because it writes only the pointers, counts, order
    // and rational flag. It makes room for numPoles + order knots: 6 poles of order 4 give 10. A
    // source that counts 10 knots keeps 10, one that counts 8 keeps 8, and one that counts 12 is
    // cut to 10.
    if (!Run(st, [&](long* s) { ZKGBspCurveAllocMem(from->numPoles, from->order, from->rational, to, s); }))
        return;
    // The source's own knot count is kept, as the existing-storage copy keeps it.
    to->numKnots = std::min(from->numKnots, to->numKnots);
    CopyN(from->pPoles, from->numPoles, to->pPoles);
    CopyN(from->pKnots, to->numKnots, to->pKnots);
    if (from->rational != 0 && from->pWeights != nullptr)
        CopyN(from->pWeights, from->numPoles, to->pWeights);
    // The allocation has already set pCurve to null, so without a nested curve in the source the
    // destination correctly has none.
    if (from->pCurve != nullptr)
        NewCurveCopy(st, from->pCurve, to->pCurve);
}

// Copies the members one at a time into a new wrapper array. The string's own numCurves says how
// many of them a release may visit, so it grows with the loop and is not set in advance.
void ZKGComplexStringCopy(const GComplexString* from, GComplexString* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || (from->numCurves != 0 && from->pCurves == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->form = from->form;
    to->scope = from->scope;
    // Zero until the first member has a record. If the array below cannot be had, the string is a
    // valid empty one.
    to->numCurves = 0;
    to->pCurves = AllocArray<GTypedCurve>(from->numCurves);
    if (to->pCurves == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    // Each member is copied with storage of its own making: a bare shape would lack what a
    // member nests (a spline's source curve, a string's members).  Counted as they get storage,
    // so that FreeMem never meets a member it cannot release.
    for (std::uint32_t i = 0; i < from->numCurves; ++i) {
        GTypedCurve& dest = to->pCurves[i];
        // A member may itself be a complex string, so this call can come back here through the
        // kind table, with nesting followed to its full depth.
        const bool made = Run(st, [&](long* s) { ZKGTypedCurveCopyWithAlloc(&from->pCurves[i], &dest, s); });
        // The test comes before the check of the result because a member that failed halfway still
        // owns its block. With three members, a failure inside the third one's arrays leaves a
        // count of 3, while a failure to get the third block leaves 2.
        if (dest.pRecord != nullptr)
            to->numCurves = i + 1;
        if (!made)
            return;
    }
}

// The destination must already have at least from->numCurves wrappers, each with a record that can
// take the matching member. A null record is found only when its member is reached, after the
// earlier members have been overwritten.
void ZKGComplexStringCopyNoAlloc(const GComplexString* from, GComplexString* to, long* status)
{
    Status st(status);
    // The destination's array is required even when the source has no members, unlike the source's
    // own array, which may then be null.
    if (from == nullptr || to == nullptr || to->pCurves == nullptr ||
        (from->numCurves != 0 && from->pCurves == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->numCurves = from->numCurves;
    to->form = from->form;
    to->scope = from->scope;
    for (std::uint32_t i = 0; i < from->numCurves; ++i)
        if (!Run(st, [&](long* s) { ZKGTypedCurveCopy(&from->pCurves[i], &to->pCurves[i], s); }))
            return;
}

// The same counting scheme as ZKGComplexStringCopy, one level up: a boundary is counted once it
// has a member array, even if filling that array failed, so that ZKGBoundariesFreeMem reaches it.
void ZKGBoundariesCopy(const GBoundaries* from, GBoundaries* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || (from->numBoundaries != 0 && from->pBoundaries == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->numBoundaries = 0;
    to->pBoundaries = AllocArray<GComplexString>(from->numBoundaries);
    if (to->pBoundaries == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    for (std::uint32_t i = 0; i < from->numBoundaries; ++i) {
        const bool ok = Run(st, [&](long* s) { ZKGComplexStringCopy(&from->pBoundaries[i], &to->pBoundaries[i], s); });
        // ZKGComplexStringCopy sets its own numCurves to 0 before it allocates, so a boundary
        // counted here after a failure has a member count that its release can follow.
        if (to->pBoundaries[i].pCurves != nullptr)
            to->numBoundaries = i + 1;
        if (!ok)
            return;
    }
}

// Every level has to be in place beforehand: the boundary array, each boundary's wrapper array and
// each wrapper's record. The loop stops at the first failure, with numBoundaries already set to
// the source's count.
void ZKGBoundariesCopyNoAlloc(const GBoundaries* from, GBoundaries* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || to->pBoundaries == nullptr ||
        (from->numBoundaries != 0 && from->pBoundaries == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->numBoundaries = from->numBoundaries;
    for (std::uint32_t i = 0; i < from->numBoundaries; ++i)
        if (!Run(st, [&](long* s) { ZKGComplexStringCopyNoAlloc(&from->pBoundaries[i], &to->pBoundaries[i], s); }))
            return;
}

// Copies into the record block the wrapper already has. For kinds with arrays, that record must
// hold arrays large enough for the source, since nothing is allocated on this path.
void ZKGTypedCurveCopy(const GTypedCurve* from, GTypedCurve* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || from->pRecord == nullptr || to->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->type = from->type;
    CopyByKind(st, CurveKind(from->type), &KindTraits::copy, from->pRecord, to->pRecord);
}

// Gives the wrapper a new block and lets the kind's allocating copy fill it. A record the wrapper
// held before is replaced without being released.
void ZKGTypedCurveCopyWithAlloc(const GTypedCurve* from, GTypedCurve* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || from->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->type = from->type;
    // One block size serves every curve kind, and record_kinds.cpp checks at compile time that
    // each record fits. The zero fill matters for a failure: a copy that stops early leaves null
    // pointers and zero counts behind, which the release can walk.
    to->pRecord = AllocZeroed(1, ZK_CURVE_BLOCK_SIZE);
    if (to->pRecord == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    // A type code that names no curve fails only here, with the block already attached.
    // ZKGTypedCurveFreeMem still releases it, since its default branch frees the block alone.
    CopyByKind(st, CurveKind(from->type), &KindTraits::copyWithAlloc, from->pRecord, to->pRecord);
}

// ---- analytic surfaces -----------------------------------------------------------------------

namespace {

// One overload for each analytic kind, chosen by the record type in the two templates below. They
// copy plain values only. The loops and the parameter range are left to the templates, so a field
// added to a record has to be added to its overload as well.
void CopySurfaceFields(const GCone& a, GCone& b)
{
    b.ellipse = a.ellipse;
    b.sineAngle = a.sineAngle;
    b.cosineAngle = a.cosineAngle;
    b.reverseU = a.reverseU;
    b.cappedWPlanes = a.cappedWPlanes;
}
void CopySurfaceFields(const GPlane& a, GPlane& b)
{
    b.rootPoint = a.rootPoint;
    b.normal = a.normal;
    b.uDirection = a.uDirection;
    b.reverseV = a.reverseV;
}
void CopySurfaceFields(const GSphere& a, GSphere& b)
{
    b.center = a.center;
    b.originDir = a.originDir;
    b.poleDir = a.poleDir;
    b.radius = a.radius;
    b.reverseV = a.reverseV;
    b.cappedWPlanes = a.cappedWPlanes;
}
void CopySurfaceFields(const GTorus& a, GTorus& b)
{
    b.center = a.center;
    b.normal = a.normal;
    b.originDir = a.originDir;
    b.majorRadius = a.majorRadius;
    b.minorRadius = a.minorRadius;
    b.reverseV = a.reverseV;
    b.cappedWPlanes = a.cappedWPlanes;
}

// Steps shared by the four analytic kinds when the destination already has its storage. R needs a
// CopySurfaceFields overload, a boundaries member and the range fields that CopyRange reads.
template <typename R>
void AnalyticCopy(const R* from, R* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    CopySurfaceFields(*from, *to);
    // On a failure here the shape values are already the source's while the range is still the old
    // one, so the destination is then a mixture and not a usable surface.
    if (!CopyLoopsNoAlloc(st, *from, *to))
        return;
    CopyRange(*from, *to);
}

// Differs from AnalyticCopy only in the loops, which get new arrays. When their copy fails, the
// loops made so far stay counted in the record for its release.
template <typename R>
void AnalyticCopyWithAlloc(const R* from, R* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    CopySurfaceFields(*from, *to);
    if (!CopyLoopsWithAlloc(st, *from, *to))
        return;
    CopyRange(*from, *to);
}

}  // namespace

void ZKGConeCopy(const GCone* from, GCone* to, long* status)
{
    AnalyticCopy(from, to, status);
}
void ZKGPlaneCopy(const GPlane* from, GPlane* to, long* status)
{
    AnalyticCopy(from, to, status);
}
void ZKGSphereCopy(const GSphere* from, GSphere* to, long* status)
{
    AnalyticCopy(from, to, status);
}
void ZKGTorusCopy(const GTorus* from, GTorus* to, long* status)
{
    AnalyticCopy(from, to, status);
}
void ZKGConeCopyWithAlloc(const GCone* from, GCone* to, long* status)
{
    AnalyticCopyWithAlloc(from, to, status);
}
void ZKGPlaneCopyWithAlloc(const GPlane* from, GPlane* to, long* status)
{
    AnalyticCopyWithAlloc(from, to, status);
}
void ZKGSphereCopyWithAlloc(const GSphere* from, GSphere* to, long* status)
{
    AnalyticCopyWithAlloc(from, to, status);
}
void ZKGTorusCopyWithAlloc(const GTorus* from, GTorus* to, long* status)
{
    AnalyticCopyWithAlloc(from, to, status);
}

// ---- swept surfaces --------------------------------------------------------------------------

namespace {

// The overloads leave pCurve out on purpose: assigning it would make two records own one curve,
// and releasing both would free it twice.
void CopySweptFields(const GProjection& a, GProjection& b)
{
    b.projVec = a.projVec;
    b.isRevNormal = a.isRevNormal;
    b.isOrtho = a.isOrtho;
    b.cappedWPlanes = a.cappedWPlanes;
}
void CopySweptFields(const GRevolution& a, GRevolution& b)
{
    b.center = a.center;
    b.axis = a.axis;
    b.sweepAngle = a.sweepAngle;
    b.isRevNormal = a.isRevNormal;
    b.isCoplanar = a.isCoplanar;
    b.cappedWPlanes = a.cappedWPlanes;
}

// A surface swept from one curve: its fields, then the curve into the destination's.
template <typename R>
void SweptCopy(const R* from, R* to, long* status)
{
    Status st(status);
    // Both curves are tested before the fields are written, so a swept surface without its curve
    // is refused with the destination unchanged.
    if (from == nullptr || to == nullptr || from->pCurve == nullptr || to->pCurve == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    CopySweptFields(*from, *to);
    Run(st, [&](long* s) { ZKGTypedCurveCopy(from->pCurve, to->pCurve, s); });
}

// The destination's pCurve may hold anything on entry, because NewCurveCopy assigns it before
// reading it. A curve it already owned would be lost, so it must own none.
template <typename R>
void SweptCopyWithAlloc(const R* from, R* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || from->pCurve == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    CopySweptFields(*from, *to);
    NewCurveCopy(st, from->pCurve, to->pCurve);
}

}  // namespace

void ZKGProjectionCopy(const GProjection* from, GProjection* to, long* status)
{
    SweptCopy(from, to, status);
}
void ZKGRevolutionCopy(const GRevolution* from, GRevolution* to, long* status)
{
    SweptCopy(from, to, status);
}
void ZKGProjectionCopyWithAlloc(const GProjection* from, GProjection* to, long* status)
{
    SweptCopyWithAlloc(from, to, status);
}
void ZKGRevolutionCopyWithAlloc(const GRevolution* from, GRevolution* to, long* status)
{
    SweptCopyWithAlloc(from, to, status);
}

// A ruled surface needs its base and top curve, while the B-spline surface is optional and is
// demanded of the destination only when the source has one.
void ZKGRuledCopy(const GRuled* from, GRuled* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || from->pBaseCurve == nullptr || from->pTopCurve == nullptr ||
        to->pBaseCurve == nullptr || to->pTopCurve == nullptr ||
        (from->pSurface != nullptr && to->pSurface == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->isRevNormal = from->isRevNormal;
    to->properties = from->properties;
    to->cappedWPlanes = from->cappedWPlanes;
    // The curves are copied in order and the second is skipped when the first fails. The status
    // then has the first failure's code, and the top curve is still the destination's old one.
    if (!Run(st, [&](long* s) { ZKGTypedCurveCopy(from->pBaseCurve, to->pBaseCurve, s); }) ||
        !Run(st, [&](long* s) { ZKGTypedCurveCopy(from->pTopCurve, to->pTopCurve, s); }))
        return;
    // When the source has no B-spline surface, a surface in the destination is left as it is and
    // stays owned by it.
    if (from->pSurface != nullptr)
        Run(st, [&](long* s) { ZKGBspSurfaceCopy(from->pSurface, to->pSurface, s); });
}

void ZKGRuledCopyWithAlloc(const GRuled* from, GRuled* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || from->pBaseCurve == nullptr || from->pTopCurve == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->isRevNormal = from->isRevNormal;
    to->properties = from->properties;
    to->cappedWPlanes = from->cappedWPlanes;
    // All three pointers are cleared before the first allocation. If the base curve fails, the
    // release finds the top curve and the surface null and does not follow leftovers of the
    // caller's memory.
    to->pBaseCurve = nullptr;
    to->pTopCurve = nullptr;
    to->pSurface = nullptr;
    if (!NewCurveCopy(st, from->pBaseCurve, to->pBaseCurve) || !NewCurveCopy(st, from->pTopCurve, to->pTopCurve))
        return;
    if (from->pSurface == nullptr)
        return;
    to->pSurface = AllocArray<GBspSurface>(1);
    if (to->pSurface == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    // The empty surface record is attached to the destination first, so arrays that this call gets
    // before it fails are still reachable through pSurface.
    Run(st, [&](long* s) { ZKGBspSurfaceCopyWithAlloc(from->pSurface, to->pSurface, s); });
}

// ---- B-spline surfaces -----------------------------------------------------------------------

namespace {

// Copies the source's counts as they stand. The allocating copy must therefore limit the knot
// counts again afterwards, because its arrays were sized from poles and orders and not from these
// counts.
void CopyBspSurfaceScalars(const GBspSurface& a, GBspSurface& b)
{
    b.length = a.length;
    b.uNumPoles = a.uNumPoles;
    b.vNumPoles = a.vNumPoles;
    b.uNumKnots = a.uNumKnots;
    b.vNumKnots = a.vNumKnots;
    b.uOrder = a.uOrder;
    b.vOrder = a.vOrder;
    b.posOrient = a.posOrient;
    b.uForm = a.uForm;
    b.vForm = a.vForm;
    b.uParamEdge = a.uParamEdge;
    b.vParamEdge = a.vParamEdge;
    b.properties = a.properties;
    b.rational = a.rational;
}

// Takes the lengths from its first argument and never looks at the destination's counts, so the
// caller has to make sure that the destination's arrays are that large.
void CopyBspSurfaceArrays(const GBspSurface& a, GBspSurface& b)
{
    // Widened before the multiplication: 70000 by 70000 poles are 4,900,000,000, which does not
    // fit in 32 bits and would wrap to a much smaller count.
    const std::uint64_t poles = static_cast<std::uint64_t>(a.uNumPoles) * a.vNumPoles;
    CopyN(a.pPoles, poles, b.pPoles);
    CopyN(a.pUKnots, a.uNumKnots, b.pUKnots);
    CopyN(a.pVKnots, a.vNumKnots, b.pVKnots);
    if (a.rational != 0 && a.pWeights != nullptr)
        CopyN(a.pWeights, poles, b.pWeights);
}

}  // namespace

void ZKGBspSurfaceCopy(const GBspSurface* from, GBspSurface* to, long* status)
{
    Status st(status);
    // Each part the source has must have its counterpart here. Only the top level is tested, so
    // storage missing deeper, in a loop or in the nested surface, is found later by the copy that
    // needs it, after the scalars have changed.
    if (from == nullptr || to == nullptr || to->pPoles == nullptr || to->pUKnots == nullptr || to->pVKnots == nullptr ||
        (from->rational != 0 && to->pWeights == nullptr) || (from->pSurface != nullptr && to->pSurface == nullptr) ||
        (from->boundaries.numBoundaries != 0 && to->boundaries.pBoundaries == nullptr) ||
        (from->boundaries2d.numBoundaries != 0 && to->boundaries2d.pBoundaries == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Counts go first and poles, knots and weights last. When a nested copy fails in between, the
    // destination has the new counts with the old arrays and must not be used as a surface.
    CopyBspSurfaceScalars(*from, *to);
    if (from->pSurface != nullptr && !Run(st, [&](long* s) { ZKGTypedSurfaceCopy(from->pSurface, to->pSurface, s); }))
        return;
    if (from->boundaries2d.numBoundaries != 0) {
        if (!Run(st, [&](long* s) { ZKGBoundariesCopyNoAlloc2d(&from->boundaries2d, &to->boundaries2d, s); }))
            return;
    } else {
        to->boundaries2d.pBoundaries = nullptr;
        to->boundaries2d.numBoundaries = 0;
    }
    if (from->boundaries.numBoundaries != 0) {
        if (!Run(st, [&](long* s) { ZKGBoundariesCopyNoAlloc(&from->boundaries, &to->boundaries, s); }))
            return;
    } else {
        to->boundaries.pBoundaries = nullptr;
        to->boundaries.numBoundaries = 0;
    }
    CopyRange(*from, *to);
    CopyBspSurfaceArrays(*from, *to);
}

void ZKGBspSurfaceCopyWithAlloc(const GBspSurface* from, GBspSurface* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // This call must come before every other write to the destination: it clears all owned
    // pointers, empties both sets of loops and sets the range to UV_RANGE_NONE, and would undo
    // anything stored earlier.
    if (!Run(st, [&](long* s) {
            ZKGBspSurfaceAllocMem(from->uNumPoles, from->vNumPoles, from->uOrder, from->vOrder, from->rational, to, s);
        }))
        return;
    CopyBspSurfaceScalars(*from, *to);
    // The knot counts the allocation made room for bound what is copied.
    to->uNumKnots = std::min<std::uint32_t>(from->uNumKnots, from->uNumPoles + from->uOrder);
    // With 5 poles of order 4 in v there is room for 9 knots: a source count of 9 stays 9, and a
    // count of 12 becomes 9.
    to->vNumKnots = std::min<std::uint32_t>(from->vNumKnots, from->vNumPoles + from->vOrder);
    CopyRange(*from, *to);
    {
        // A memberwise copy that shares the source's arrays and owns none of them. It exists to
        // carry the limited knot counts, because CopyBspSurfaceArrays reads its lengths from the
        // source argument and would otherwise write past the new knot arrays.
        GBspSurface bounded = *from;
        bounded.uNumKnots = to->uNumKnots;
        bounded.vNumKnots = to->vNumKnots;
        CopyBspSurfaceArrays(bounded, *to);
    }
    // The nested surface and the loops follow once the arrays are complete. Each is left empty by
    // the allocation above, so a part the source lacks needs no branch of its own.
    if (from->pSurface != nullptr) {
        to->pSurface = AllocArray<GTypedSurface>(1);
        if (to->pSurface == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return;
        }
        if (!Run(st, [&](long* s) { ZKGTypedSurfaceCopyWithAlloc(from->pSurface, to->pSurface, s); }))
            return;
    }
    if (from->boundaries2d.numBoundaries != 0 &&
        !Run(st, [&](long* s) { ZKGBoundariesCopy2d(&from->boundaries2d, &to->boundaries2d, s); }))
        return;
    if (from->boundaries.numBoundaries != 0)
        Run(st, [&](long* s) { ZKGBoundariesCopy(&from->boundaries, &to->boundaries, s); });
}

// ---- poly meshes -----------------------------------------------------------------------------

namespace {

// Entries 1..numPoints of every per-point array the source has; entry 0 is left alone.
void CopyMeshEntries(const GPolyMesh& a, GPolyMesh& b)
{
    b.numPoints = a.numPoints;
    const std::uint32_t n = a.numPoints;
    // Points are numbered from 1, so both sides are moved on by one entry. For 3 points the
    // entries 1, 2 and 3 are copied, and each array must have 4.
    CopyN(a.pPoints + 1, n, b.pPoints + 1);
    // An optional array is copied only when both meshes have it. Normals the destination has no
    // room for are skipped without an error, and normals only the destination has keep their old
    // values.
    if (a.pNormals != nullptr && b.pNormals != nullptr)
        CopyN(a.pNormals + 1, n, b.pNormals + 1);
    if (a.pU != nullptr && b.pU != nullptr)
        CopyN(a.pU + 1, n, b.pU + 1);
    if (a.pV != nullptr && b.pV != nullptr)
        CopyN(a.pV + 1, n, b.pV + 1);
    b.nFacets = a.nFacets;
    // Each facet takes four integers and the facets start at index 0, so 3 facets are 12 integers.
    // The product is formed in 64 bits, since 1,073,741,824 facets would already wrap to 0 in 32.
    if (a.nFacets > 0)
        CopyN(a.pFacets, 4 * static_cast<std::uint64_t>(a.nFacets), b.pFacets);
}

bool MeshReadable(const GPolyMesh* m)
{
    // A negative facet count is refused here because it would become a huge length once converted
    // to unsigned. A mesh of points without facets is accepted, even with a null facet array.
    return m != nullptr && m->pPoints != nullptr && m->nFacets >= 0 && (m->nFacets == 0 || m->pFacets != nullptr);
}

}  // namespace

void ZKGPolyMeshCopy(const GPolyMesh* from, GPolyMesh* to, long* status)
{
    Status st(status);
    if (!MeshReadable(from) || to == nullptr || to->pPoints == nullptr ||
        (from->nFacets > 0 && to->pFacets == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    CopyMeshEntries(*from, *to);
}

void ZKGPolyMeshCopyWithAlloc(const GPolyMesh* from, GPolyMesh* to, long* status)
{
    Status st(status);
    if (!MeshReadable(from) || to == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The flags are taken from the source's pointers, so the new mesh has exactly the optional
    // arrays the source has, and CopyMeshEntries then finds a partner for each one.
    if (!Run(st, [&](long* s) {
            ZKPolyMeshAllocMem(from->numPoints, from->pNormals != nullptr, from->pU != nullptr, from->pV != nullptr,
                               from->nFacets, to, s);
        }))
        return;
    CopyMeshEntries(*from, *to);
}

// ---- typed surfaces --------------------------------------------------------------------------

void ZKGTypedSurfaceCopy(const GTypedSurface* from, GTypedSurface* to, long* status)
{
    Status st(status);
    // The destination's storage is read by its own kind: a block of another kind has other
    // arrays (or none where the source has some), so it is refused untouched.
    if (from == nullptr || to == nullptr || from->pRecord == nullptr || to->pRecord == nullptr ||
        to->type != from->type) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The type needs no assignment, since the check above has found both codes equal.
    CopyByKind(st, SurfaceKind(from->type), &KindTraits::copy, from->pRecord, to->pRecord);
}

// The surface counterpart of ZKGTypedCurveCopyWithAlloc, with the larger family's own block size.
// It accepts any type the wrapper had before, because the old record is replaced and not written
// into.
void ZKGTypedSurfaceCopyWithAlloc(const GTypedSurface* from, GTypedSurface* to, long* status)
{
    Status st(status);
    if (from == nullptr || to == nullptr || from->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    to->type = from->type;
    // The block is attached to the wrapper before it is filled, and its zero fill gives every kind
    // empty loops and null nested pointers. A copy that fails at once can therefore still be
    // released by ZKGTypedSurfaceFreeMem.
    to->pRecord = AllocZeroed(1, ZK_SURFACE_BLOCK_SIZE);
    if (to->pRecord == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    CopyByKind(st, SurfaceKind(from->type), &KindTraits::copyWithAlloc, from->pRecord, to->pRecord);
}
