// Copies and release of every spatial record kind, over one table: each allocating copy with
// its k-th allocation failed at every k (the caller's status, the half-built copy released by
// its FreeMem, nothing left on the heap), each copy equal field by field to its source and
// sharing no array with it, copies into existing storage allocating nothing, and FreeAll
// releasing a heap copy completely and refusing a null record.
#include "heap_fixture.h"
#include "text_samples.h"

#include <cstring>
#include <string>
#include <vector>

using namespace spacekit_text_test;

namespace {

class RecordCopies : public HeapCheckedTest {};

// ---- deep comparison ----------------------------------------------------------------------
// Values compare bitwise (a copy moves bytes, it computes nothing); every array of the source
// must have its own counterpart in the copy.

template <class T>
void SameValue(const T& a, const T& b, const std::string& what)
{
    // Bytes are compared, not values: 0.0 and -0.0 count as different, and a NaN equals its own
    // copy. Whole positions and vectors can go through the same helper without needing an operator
    // of their own.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(T)), 0) << what << " differs";
}

// The count is in elements and comes from the source. A fatal check in here ends only this helper,
// so the caller carries on with its next field and one run can report several differences.
template <class T>
void SameArray(const T* a, const T* b, std::size_t n, const std::string& what)
{
    // A source without the array, or with a count of zero, asks nothing of the copy, which may
    // hold a null pointer or storage it does not use.
    if (a == nullptr || n == 0)
        return;
    // Fatal, because memcmp must not be handed a null pointer.
    ASSERT_NE(b, nullptr) << what << " missing in the copy";
    // A shared array would pass the byte comparison below, so only the pointers can tell a deep
    // copy from a shallow one.
    EXPECT_NE(a, b) << what << " shared with the source";
    EXPECT_EQ(std::memcmp(a, b, n * sizeof(T)), 0) << what << " differs";
}

// Both macros expect parameters named a, b and path in the function around them, and both are
// undefined once the last field-wise overload is done. The stringised field extends the path: for
// a cone, SAME(center) inside the ellipse reports "cone.ellipse.center differs".
#define SAME(field) SameValue(a.field, b.field, path + "." #field)
#define SAME_ARRAY(field, n) SameArray(a.field, b.field, n, path + "." #field)

// Declared ahead because the comparison is recursive: a B-spline or a complex string holds typed
// curves, whose dispatcher calls back into the Same overloads, and a B-spline surface can hold a
// typed surface in the same way.
void SameCurve(const GTypedCurve& a, const GTypedCurve& b, const std::string& path);
void SameSurface(const GTypedSurface& a, const GTypedSurface& b, const std::string& path);

void Same(const GLine& a, const GLine& b, const std::string& path)
{
    SAME(rootPoint);
    SAME(direction);
    SAME(start);
    SAME(end);
}

void Same(const GEllipse& a, const GEllipse& b, const std::string& path)
{
    SAME(center);
    SAME(normal);
    SAME(majorAxis);
    SAME(minorMajorRatio);
}

void Same(const GArc& a, const GArc& b, const std::string& path)
{
    SAME(center);
    SAME(normal);
    SAME(majorAxis);
    SAME(minorMajorRatio);
    SAME(startAngle);
    SAME(endAngle);
}

void Same(const GLineString& a, const GLineString& b, const std::string& path)
{
    SAME(numPoints);
    SAME(form);
    SAME(scope);
    SAME_ARRAY(pPoints, a.numPoints);
}

void Same(const GBspCurve& a, const GBspCurve& b, const std::string& path)
{
    SAME(length);
    SAME(numPoles);
    SAME(numKnots);
    SAME(rational);
    SAME(order);
    SAME(form);
    SAME(scope);
    SAME(properties);
    SAME_ARRAY(pPoles, a.numPoles);
    SAME_ARRAY(pKnots, a.numKnots);
    // Weights run parallel to the poles, so numPoles is their length too. For a non-rational
    // source the pointer is not looked at in either record.
    if (a.rational != 0)
        SAME_ARRAY(pWeights, a.numPoles);
    // The source curve is optional, and a null one ends the recursion. When present, both the
    // wrapper here and the block behind it, checked in SameCurve, must be separate.
    if (a.pCurve != nullptr) {
        ASSERT_NE(b.pCurve, nullptr) << path << ".pCurve missing";
        EXPECT_NE(a.pCurve, b.pCurve) << path << ".pCurve shared";
        SameCurve(*a.pCurve, *b.pCurve, path + ".pCurve");
    }
}

void Same(const GComplexString& a, const GComplexString& b, const std::string& path)
{
    SAME(numCurves);
    SAME(form);
    SAME(scope);
    // With no members the array pointer means nothing, and a destination that keeps spare storage
    // under a zero count is still an equal copy.
    if (a.numCurves == 0)
        return;
    ASSERT_NE(b.pCurves, nullptr) << path << ".pCurves missing";
    EXPECT_NE(a.pCurves, b.pCurves) << path << ".pCurves shared";
    // The index goes into the path, so a difference deep inside is located exactly, for example
    // "complex string.pCurves[2].pKnots".
    for (std::uint32_t i = 0; i < a.numCurves; ++i)
        SameCurve(a.pCurves[i], b.pCurves[i], path + ".pCurves[" + std::to_string(i) + "]");
}

void Same(const GBoundaries& a, const GBoundaries& b, const std::string& path)
{
    SAME(numBoundaries);
    if (a.numBoundaries == 0)
        return;
    ASSERT_NE(b.pBoundaries, nullptr) << path << ".pBoundaries missing";
    EXPECT_NE(a.pBoundaries, b.pBoundaries) << path << ".pBoundaries shared";
    // Each loop is a complex string, so this picks the overload above. Paths read like
    // "boundaries[1].pCurves[0]".
    for (std::uint32_t i = 0; i < a.numBoundaries; ++i)
        Same(a.pBoundaries[i], b.pBoundaries[i], path + "[" + std::to_string(i) + "]");
}

// The planar loops of a B-spline surface: their shape and that nothing is shared (their
// contents are the planar library's copy, tested with it).
void Same(const GBoundaries2d& a, const GBoundaries2d& b, const std::string& path)
{
    SAME(numBoundaries);
    if (a.numBoundaries == 0)
        return;
    ASSERT_NE(b.pBoundaries, nullptr) << path << ".pBoundaries missing";
    EXPECT_NE(a.pBoundaries, b.pBoundaries) << path << ".pBoundaries shared";
    for (std::uint32_t i = 0; i < a.numBoundaries; ++i) {
        const GComplexString2d& la = a.pBoundaries[i];
        const GComplexString2d& lb = b.pBoundaries[i];
        EXPECT_EQ(la.numCurves, lb.numCurves) << path;
        // Bounded by both counts: a mismatch has just been reported without stopping, and the loop
        // must not index past the shorter member array.
        for (std::uint32_t j = 0; j < la.numCurves && j < lb.numCurves; ++j) {
            EXPECT_EQ(la.pCurves[j].type, lb.pCurves[j].type) << path;
            EXPECT_NE(la.pCurves[j].pRecord, lb.pCurves[j].pRecord) << path << " member shared";
        }
    }
}

template <class S>
void SameRange(const S& a, const S& b, const std::string& path)
{
    // The mode itself must match in each case. The four limits are compared only where the mode
    // says they bound the surface; otherwise a copy may leave the destination's old limits in
    // place, and a difference there is no failure.
    SAME(uvRange);
    if (a.uvRange == UV_RANGE_PARAMETERS || a.uvRange == UV_RANGE_BOTH) {
        SAME(uMin);
        SAME(vMin);
        SAME(uMax);
        SAME(vMax);
    }
}

void Same(const GPlane& a, const GPlane& b, const std::string& path)
{
    SAME(rootPoint);
    SAME(normal);
    SAME(uDirection);
    SAME(reverseV);
    SameRange(a, b, path);
    Same(a.boundaries, b.boundaries, path + ".boundaries");
}

void Same(const GCone& a, const GCone& b, const std::string& path)
{
    // The ellipse is embedded by value, so it is compared directly, with no pointer to test for
    // sharing.
    Same(a.ellipse, b.ellipse, path + ".ellipse");
    SAME(sineAngle);
    SAME(cosineAngle);
    SAME(reverseU);
    SAME(cappedWPlanes);
    SameRange(a, b, path);
    Same(a.boundaries, b.boundaries, path + ".boundaries");
}

void Same(const GSphere& a, const GSphere& b, const std::string& path)
{
    SAME(center);
    SAME(originDir);
    SAME(poleDir);
    SAME(radius);
    SAME(reverseV);
    SAME(cappedWPlanes);
    SameRange(a, b, path);
    Same(a.boundaries, b.boundaries, path + ".boundaries");
}

void Same(const GTorus& a, const GTorus& b, const std::string& path)
{
    SAME(center);
    SAME(normal);
    SAME(originDir);
    SAME(majorRadius);
    SAME(minorRadius);
    SAME(reverseV);
    SAME(cappedWPlanes);
    SameRange(a, b, path);
    Same(a.boundaries, b.boundaries, path + ".boundaries");
}

void SameWrapped(const GTypedCurve* a, const GTypedCurve* b, const std::string& path)
{
    // Takes pointers because the swept and ruled surfaces own their curves through a separately
    // allocated wrapper. Two levels are tested for sharing: the wrapper here, and its payload
    // block inside SameCurve.
    if (a == nullptr)
        return;
    ASSERT_NE(b, nullptr) << path << " missing";
    EXPECT_NE(a, b) << path << " shared";
    SameCurve(*a, *b, path);
}

void Same(const GProjection& a, const GProjection& b, const std::string& path)
{
    SAME(projVec);
    SAME(isRevNormal);
    SAME(isOrtho);
    SAME(cappedWPlanes);
    SameWrapped(a.pCurve, b.pCurve, path + ".pCurve");
}

void Same(const GRevolution& a, const GRevolution& b, const std::string& path)
{
    SAME(center);
    SAME(axis);
    SAME(sweepAngle);
    SAME(isRevNormal);
    SAME(isCoplanar);
    SAME(cappedWPlanes);
    SameWrapped(a.pCurve, b.pCurve, path + ".pCurve");
}

void Same(const GBspSurface& a, const GBspSurface& b, const std::string& path)
{
    SAME(length);
    SAME(uNumPoles);
    SAME(vNumPoles);
    SAME(uNumKnots);
    SAME(vNumKnots);
    SAME(rational);
    SAME(uOrder);
    SAME(vOrder);
    SAME(posOrient);
    SAME(uForm);
    SAME(vForm);
    SAME(uParamEdge);
    SAME(vParamEdge);
    SAME(properties);
    SameRange(a, b, path);
    // Widened before the multiplication, so the product is formed in size_t. A grid of 3 by 4
    // poles gives 12 entries, and the weights have the same length.
    const std::size_t poles = std::size_t(a.uNumPoles) * a.vNumPoles;
    SAME_ARRAY(pPoles, poles);
    SAME_ARRAY(pUKnots, a.uNumKnots);
    SAME_ARRAY(pVKnots, a.vNumKnots);
    if (a.rational != 0)
        SAME_ARRAY(pWeights, poles);
    // This attached surface is a typed wrapper, so it goes through the dispatcher and may be of a
    // different kind from its holder.
    if (a.pSurface != nullptr) {
        ASSERT_NE(b.pSurface, nullptr) << path << ".pSurface missing";
        EXPECT_NE(a.pSurface, b.pSurface) << path << ".pSurface shared";
        SameSurface(*a.pSurface, *b.pSurface, path + ".pSurface");
    }
    Same(a.boundaries2d, b.boundaries2d, path + ".boundaries2d");
    Same(a.boundaries, b.boundaries, path + ".boundaries");
}

void Same(const GRuled& a, const GRuled& b, const std::string& path)
{
    SAME(isRevNormal);
    SAME(properties);
    SAME(cappedWPlanes);
    SameWrapped(a.pBaseCurve, b.pBaseCurve, path + ".pBaseCurve");
    SameWrapped(a.pTopCurve, b.pTopCurve, path + ".pTopCurve");
    // Unlike the surface attached to a B-spline surface, this one is a plain GBspSurface pointer
    // without a type tag, so it is compared directly.
    if (a.pSurface != nullptr) {
        ASSERT_NE(b.pSurface, nullptr) << path << ".pSurface missing";
        EXPECT_NE(a.pSurface, b.pSurface) << path << ".pSurface shared";
        Same(*a.pSurface, *b.pSurface, path + ".pSurface");
    }
}

// Entry 0 of the per-point arrays is never copied.
void Same(const GPolyMesh& a, const GPolyMesh& b, const std::string& path)
{
    SAME(numPoints);
    SAME(nFacets);
    // Shifts both arrays by one entry, so numPoints = 3 compares entries 1, 2 and 3. A null copy
    // stays null instead of becoming null plus one, which lets SameArray report it as missing. The
    // sharing test uses the unshifted pointers and also runs when the count is zero, where
    // SameArray returns early.
    auto from1 = [&](const auto* x, const auto* y, const char* what) {
        if (x != nullptr)
            SameArray(x + 1, y == nullptr ? nullptr : y + 1, a.numPoints, path + "." + what);
        EXPECT_TRUE(x == nullptr || x != y) << path << "." << what << " shared";
    };
    from1(a.pPoints, b.pPoints, "pPoints");
    from1(a.pNormals, b.pNormals, "pNormals");
    from1(a.pU, b.pU, "pU");
    from1(a.pV, b.pV, "pV");
    // Facets take four entries each and, unlike the per-point arrays, start at entry 0.
    SAME_ARRAY(pFacets, 4 * std::size_t(a.nFacets));
}

#undef SAME
#undef SAME_ARRAY

template <class R>
void SameBlock(const void* a, const void* b, const std::string& path)
{
    // The casts are valid only after the caller has matched the type tags. Overloads of Same are
    // looked up from this point, so a new one belongs above this template.
    Same(*static_cast<const R*>(a), *static_cast<const R*>(b), path);
}

// The order matters: both blocks are read as the kind named by a.type, so differing tags or a
// missing block in the copy must stop the function before any cast. The source is expected to have
// its block.
void SameCurve(const GTypedCurve& a, const GTypedCurve& b, const std::string& path)
{
    ASSERT_EQ(a.type, b.type) << path << ".type";
    ASSERT_NE(b.pRecord, nullptr) << path << " block missing";
    EXPECT_NE(a.pRecord, b.pRecord) << path << " block shared";
    switch (a.type) {
    case GEOM_LINE:
        return SameBlock<GLine>(a.pRecord, b.pRecord, path);
    case GEOM_LINESTRING:
        return SameBlock<GLineString>(a.pRecord, b.pRecord, path);
    case GEOM_COMPLEXSTRING:
        return SameBlock<GComplexString>(a.pRecord, b.pRecord, path);
    case GEOM_ELLIPSE:
        return SameBlock<GEllipse>(a.pRecord, b.pRecord, path);
    case GEOM_ARC:
        return SameBlock<GArc>(a.pRecord, b.pRecord, path);
    case GEOM_BSPCURVE:
        return SameBlock<GBspCurve>(a.pRecord, b.pRecord, path);
    default:
        // An unlisted kind fails instead of passing unexamined, so a new curve kind needs its own
        // case here.
        ADD_FAILURE() << path << ": no comparison for curve type " << int(a.type);
    }
}

void SameSurface(const GTypedSurface& a, const GTypedSurface& b, const std::string& path)
{
    ASSERT_EQ(a.type, b.type) << path << ".type";
    ASSERT_NE(b.pRecord, nullptr) << path << " block missing";
    EXPECT_NE(a.pRecord, b.pRecord) << path << " block shared";
    switch (a.type) {
    case GEOM_PLANE:
        return SameBlock<GPlane>(a.pRecord, b.pRecord, path);
    case GEOM_CONE:
        return SameBlock<GCone>(a.pRecord, b.pRecord, path);
    case GEOM_SPHERE:
        return SameBlock<GSphere>(a.pRecord, b.pRecord, path);
    case GEOM_TORUS:
        return SameBlock<GTorus>(a.pRecord, b.pRecord, path);
    case GEOM_BSPSURFACE:
        return SameBlock<GBspSurface>(a.pRecord, b.pRecord, path);
    case GEOM_PROJECTION:
        return SameBlock<GProjection>(a.pRecord, b.pRecord, path);
    case GEOM_REVOLUTION:
        return SameBlock<GRevolution>(a.pRecord, b.pRecord, path);
    case GEOM_RULED:
        return SameBlock<GRuled>(a.pRecord, b.pRecord, path);
    case GEOM_POLYMESH:
        return SameBlock<GPolyMesh>(a.pRecord, b.pRecord, path);
    default:
        // As with curves, a surface kind without a case is a failure, not a silent match.
        ADD_FAILURE() << path << ": no comparison for surface type " << int(a.type);
    }
}

// These wrappers give the typed records the same name as the plain ones, which lets CheckKind call
// Same for whatever record it is instantiated with.
void Same(const GTypedCurve& a, const GTypedCurve& b, const std::string& path)
{
    SameCurve(a, b, path);
}
void Same(const GTypedSurface& a, const GTypedSurface& b, const std::string& path)
{
    SameSurface(a, b, path);
}
void Same(const GTypedGeometry& a, const GTypedGeometry& b, const std::string& path)
{
    // The list repeats the cases of SameCurve. A curve kind added there but not here would go to
    // SameSurface and be reported as an unknown surface type. The temporaries only borrow the
    // blocks; nothing is allocated or released.
    if (a.type == GEOM_LINE || a.type == GEOM_LINESTRING || a.type == GEOM_COMPLEXSTRING || a.type == GEOM_ELLIPSE ||
        a.type == GEOM_ARC || a.type == GEOM_BSPCURVE)
        SameCurve(GTypedCurve{a.pRecord, a.type}, GTypedCurve{b.pRecord, b.type}, path);
    else
        SameSurface(GTypedSurface{a.pRecord, a.type}, GTypedSurface{b.pRecord, b.type}, path);
}

// ---- samples --------------------------------------------------------------------------------
// Each kind's sample is taken out of the shared typed samples (its block released, the record
// moved into the caller's storage), then changed so that no field keeps the value a fresh
// record of that shape would have.

template <class R>
R Unwrap(void* block)
{
    // A shallow copy: the arrays and nested records now belong to r, so only the block itself is
    // given back. Calling the kind's FreeMem here would release the arrays that r still points to.
    R r = *static_cast<R*>(block);
    ZKFree(block);
    return r;
}

// Takes one member out of the sample string and hands its block to the caller, who must release
// it; the rest of the string is freed here.
GTypedCurve SampleMember(std::uint32_t i)
{
    GTypedCurve whole = SampleString();
    GComplexString& cs = *static_cast<GComplexString*>(whole.pRecord);
    GTypedCurve member = cs.pCurves[i];
    // The slot is emptied before the string is released, otherwise FreeMem would also free the
    // block being returned. The type stays, and the release is expected to accept a member without
    // a payload.
    cs.pCurves[i] = GTypedCurve{nullptr, member.type};
    long st = -1;
    ZKGTypedCurveFreeMem(&whole, &st);
    EXPECT_EQ(st, ZK_OK);
    return member;
}

// Only declared: a kind put in the table without a specialisation below fails to link instead of
// being tested with an empty record.
template <class R>
R Sample();

template <>
GLine Sample<GLine>()
{
    // The direction has unit length, 0.36 + 0.64 = 1, and start and end differ, so swapping them
    // would show.
    return GLine{P(1, -2, 3), U(0, 0.6, 0.8), -1.5, 4.25};
}
template <>
GEllipse Sample<GEllipse>()
{
    return MakeEllipse(P(1, 2, 3), U(0, 1, 0), V(0, 0, 2), 0.375);
}
template <>
GArc Sample<GArc>()
{
    return MakeArc(P(-1, 2, 0.5), U(0, 0, 1), V(3, 0, 0), 0.625, 0.25, 4.5);
}
template <>
GLineString Sample<GLineString>()
{
    return Unwrap<GLineString>(SampleMember(0).pRecord);
}
template <>
GBspCurve Sample<GBspCurve>()
{
    GTypedCurve m = SampleMember(2);
    // Only the block is released; the poles, knots and weights live on in b.
    GBspCurve b = Unwrap<GBspCurve>(m.pRecord);
    b.properties = 3;
    b.scope = PLANAR;
    return b;
}
template <>
GComplexString Sample<GComplexString>()
{
    return Unwrap<GComplexString>(SampleString().pRecord);
}
template <>
GBoundaries Sample<GBoundaries>()
{
    GBoundaries a = SampleLoops();
    GBoundaries b = SampleLoops();
    // Two loops.
    GBoundaries two{};
    // Two loops are needed because Tweak changes the entry with index 1. The array comes from
    // ZKAlloc so that the record's FreeMem can give it back like one the library built.
    two.pBoundaries = static_cast<GComplexString*>(ZKAlloc(2 * sizeof(GComplexString)));
    two.pBoundaries[0] = a.pBoundaries[0];
    two.pBoundaries[1] = b.pBoundaries[0];
    two.numBoundaries = 2;
    // Only the two outer arrays are freed. The loops they held were moved by value into the new
    // array, and releasing them here would leave it pointing to freed curves.
    ZKFree(a.pBoundaries);
    ZKFree(b.pBoundaries);
    return two;
}
template <>
GTypedCurve Sample<GTypedCurve>()
{
    return SampleString();
}

template <class R>
R SurfaceSample(unsigned char type)
{
    // The tag must be the one belonging to R, since the block is read as R without a look at its
    // type.
    return Unwrap<R>(SampleSurface(type).pRecord);
}
template <>
GPlane Sample<GPlane>()
{
    return SurfaceSample<GPlane>(GEOM_PLANE);
}
template <>
GCone Sample<GCone>()
{
    return SurfaceSample<GCone>(GEOM_CONE);
}
template <>
GSphere Sample<GSphere>()
{
    GSphere s = SurfaceSample<GSphere>(GEOM_SPHERE);
    // Overwrites the boundaries without releasing them, so the typed sample must own no loops at
    // this point; otherwise the final balance in CheckKind would not come out. Tweak needs the
    // loop added here.
    s.boundaries = SampleLoops();
    return s;
}
template <>
GTorus Sample<GTorus>()
{
    GTorus t = SurfaceSample<GTorus>(GEOM_TORUS);
    t.boundaries = SampleLoops();
    // Without a mode that bounds by parameters, SameRange would skip the limits. Tweak later moves
    // vMax from 2.5 to 3.5, which the copy into existing storage must carry over.
    t.uvRange = UV_RANGE_PARAMETERS;
    t.uMin = 0.5;
    t.vMax = 2.5;
    return t;
}
template <>
GProjection Sample<GProjection>()
{
    return SurfaceSample<GProjection>(GEOM_PROJECTION);
}
template <>
GRevolution Sample<GRevolution>()
{
    return SurfaceSample<GRevolution>(GEOM_REVOLUTION);
}
template <>
GRuled Sample<GRuled>()
{
    return SurfaceSample<GRuled>(GEOM_RULED);
}
template <>
GBspSurface Sample<GBspSurface>()
{
    return SurfaceSample<GBspSurface>(GEOM_BSPSURFACE);
}
template <>
GPolyMesh Sample<GPolyMesh>()
{
    return SurfaceSample<GPolyMesh>(GEOM_POLYMESH);
}
template <>
GTypedSurface Sample<GTypedSurface>()
{
    return SampleSurface(GEOM_BSPSURFACE);
}
template <>
GTypedGeometry Sample<GTypedGeometry>()
{
    // Only the wrapper changes type: the ruled block passes to the returned geometry, and s is
    // dropped without a release.
    GTypedSurface s = SampleSurface(GEOM_RULED);
    return GTypedGeometry{s.pRecord, s.type};
}

// Moves the source away from a copy taken earlier: scalars and a first array entry.
template <class R>
void Tweak(R&)
{}
// These overloads win over the empty template, which is left for lines, ellipses, arcs and the
// three typed wrappers. Order matters: a nested call made above the overload it needs would
// quietly pick the empty template and change nothing.
void Tweak(GLineString& r)
{
    r.pPoints[0].x += 1;
    r.form ^= 1;
}
void Tweak(GBspCurve& r)
{
    r.pPoles[0].x += 1;
    // Follows pWeights without a test, so the sampled curve must be rational.
    r.pWeights[0] *= 2;
    r.length += 1;
}
void Tweak(GComplexString& r)
{
    r.form ^= 1;
    // The cast relies on the first member being a line string of at least two points. That holds
    // for all strings passed here, including the surfaces' loops and the revolution's profile.
    static_cast<GLineString*>(r.pCurves[0].pRecord)->pPoints[1].y += 1;
}
void Tweak(GBoundaries& r)
{
    Tweak(r.pBoundaries[1]);
}
void Tweak(GCone& r)
{
    // The two still belong to one angle: 0.0784 + 0.9216 = 1.
    r.sineAngle = 0.28;
    r.cosineAngle = 0.96;
    r.uMin += 1;
    Tweak(r.boundaries.pBoundaries[0]);
}
void Tweak(GPlane& r)
{
    r.rootPoint.x += 1;
    r.vMax += 1;
    Tweak(r.boundaries.pBoundaries[0]);
}
void Tweak(GSphere& r)
{
    r.radius += 1;
    r.uMax += 1;
    Tweak(r.boundaries.pBoundaries[0]);
}
void Tweak(GTorus& r)
{
    r.majorRadius += 1;
    r.vMax += 1;
    Tweak(r.boundaries.pBoundaries[0]);
}
void Tweak(GProjection& r)
{
    r.projVec.x += 1;
    r.isRevNormal ^= 1;
    // Relies on the sampled projection sweeping a line; another curve kind there would need
    // another cast.
    static_cast<GLine*>(r.pCurve->pRecord)->end += 1;
}
void Tweak(GRevolution& r)
{
    r.sweepAngle += 0.5;
    Tweak(*static_cast<GComplexString*>(r.pCurve->pRecord));
}
void Tweak(GRuled& r)
{
    r.properties ^= 1;
    static_cast<GEllipse*>(r.pBaseCurve->pRecord)->minorMajorRatio = 0.75;
    // Reaches into the attached surface, so the ruled sample must have one with at least four
    // poles. A copy that refreshed only the two curves would be caught here.
    r.pSurface->pPoles[3].z += 1;
}
void Tweak(GBspSurface& r)
{
    r.pPoles[0].z += 1;
    r.pWeights[1] *= 2;
    r.length = 7;
    Tweak(r.boundaries.pBoundaries[0]);
}
void Tweak(GPolyMesh& r)
{
    // Entries from 1 upwards are changed because entry 0 is neither copied nor compared.
    // pFacets[3] is the last entry of the first facet.
    r.pPoints[1].x += 1;
    r.pV[2] += 1;
    r.pFacets[3] = 4;
}

// ---- the table ------------------------------------------------------------------------------

template <class R>
using CopyFn = void (*)(const R*, R*, long*);
template <class R>
using FreeFn = void (*)(R*, long*);

// One row of the table. A null function makes CheckKind skip the part that needs it, but a row
// with freeAll must have at least one of the two copies, since a record has to be filled before it
// can be given back.
template <class R>
struct Kind {
    const char* why;
    CopyFn<R> copyWithAlloc;  // null: the kind has no allocating copy
    CopyFn<R> copyExisting;   // null: the kind has no copy into existing storage
    FreeFn<R> freeMem;        // null: the record owns nothing
    FreeFn<R> freeAll;        // null: the kind has no FreeAll
    bool garbageDestination;  // the allocating copy must not read its destination
};

template <class R>
void ReleaseWith(R& r, FreeFn<R> freeMem)
{
    if (freeMem == nullptr)
        return;
    // Preset to a value other than the expected one, so a call that leaves the status unwritten
    // fails the check.
    long st = -1;
    freeMem(&r, &st);
    EXPECT_EQ(st, ZK_OK);
}

// The steps share src and build on each other: the allocating copy sees the sample as built, then
// Tweak changes it, and the later steps work with the changed record until it is released at the
// end.
template <class R>
void CheckKind(const Kind<R>& k)
{
    SCOPED_TRACE(k.why);
    // Taken before the sample is built, so the last check covers the source as well as all copies
    // of it.
    const long start = BSHeapOutstanding();
    R src = Sample<R>();

    if (k.copyWithAlloc != nullptr) {
        const long calls = ForEachAllocationFailure(
            [&] {
                R dst;
                // With 0xCD in each pointer, a copy that reads or frees what it finds will go
                // wrong. It must also have cleared its pointers before the first allocation can
                // fail, because FreeMem follows them afterwards.
                std::memset(static_cast<void*>(&dst), k.garbageDestination ? 0xCD : 0, sizeof dst);
                long st = -1;
                k.copyWithAlloc(&src, &dst, &st);
                if (st == ZK_OK) {
                    Same(src, dst, k.why);
                } else {
                    // Which of the two appears depends on the allocation that failed: the B-spline
                    // allocators, for instance, report ZK_LIBRARY_ERROR where a line string
                    // reports ZK_NO_MEMORY.
                    EXPECT_TRUE(st == ZK_NO_MEMORY || st == ZK_LIBRARY_ERROR) << "status " << st;
                }
                // A copy that stopped part-way still belongs to its caller: its FreeMem takes it
                // all back (the swept surfaces report a curve they never got, freeing the rest).
                if (k.freeMem != nullptr) {
                    long f = -1;
                    k.freeMem(&dst, &f);
                    // Only a complete copy must be released with ZK_OK. After a failed one the
                    // status is left open, and the heap balance checked after the run decides.
                    if (st == ZK_OK) {
                        EXPECT_EQ(f, ZK_OK);
                    }
                }
            },
            [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
        // Guards the loop itself: with no allocations to fail, the checks above would prove
        // nothing about failure.
        EXPECT_GT(calls, 0) << "an allocating copy that allocates nothing";
    }

    if (k.copyExisting != nullptr) {
        // The destination: storage of the source's shape holding other values.
        R dst{};
        // An allocating copy is the simplest way to get arrays of exactly the source's shape.
        // Kinds without one hold no arrays, so a second sample will do.
        if (k.copyWithAlloc != nullptr) {
            long st = -1;
            k.copyWithAlloc(&src, &dst, &st);
            ASSERT_EQ(st, ZK_OK);
        } else {
            dst = Sample<R>();
        }
        // The copy must overwrite the values it finds: a plain destination is scrambled whole,
        // an owning one keeps its arrays while the source moves away from it.
        if (k.freeMem == nullptr)
            std::memset(static_cast<void*>(&dst), 0x5A, sizeof dst);
        // Must come after dst was built. Changing the source first would make both records equal
        // already, and a copy that did nothing would pass.
        Tweak(src);
        // Counted once both records exist, so an array freed and replaced, or simply leaked,
        // during the copy would show up.
        const long before = BSHeapOutstanding();
        const long calls = ForEachAllocationFailure(
            [&] {
                long st = -1;
                k.copyExisting(&src, &dst, &st);
                EXPECT_EQ(st, ZK_OK);
            },
            [&](long, long) {});
        EXPECT_EQ(calls, 0) << "a copy into existing storage allocated";
        EXPECT_EQ(BSHeapOutstanding(), before);
        Same(src, dst, std::string(k.why) + " (existing storage)");
        ReleaseWith(dst, k.freeMem);
    }

    if (k.freeAll != nullptr) {
        // A heap copy given back whole, and a null record refused.
        R* heap = static_cast<R*>(ZKAlloc(sizeof(R)));
        ASSERT_NE(heap, nullptr);
        // Zeroed, not filled with garbage, because the typed geometry's copy requires a null
        // pointer or a payload of its own in the destination.
        std::memset(static_cast<void*>(heap), 0, sizeof(R));
        long st = -1;
        if (k.copyWithAlloc != nullptr)
            k.copyWithAlloc(&src, heap, &st);
        else
            k.copyExisting(&src, heap, &st);
        ASSERT_EQ(st, ZK_OK);
        // Releases the contents and the record itself, so heap must not be touched afterwards.
        // That the block really went is seen in the balance at the end.
        k.freeAll(heap, &st);
        EXPECT_EQ(st, ZK_OK);
        st = -1;
        k.freeAll(nullptr, &st);
        EXPECT_EQ(st, ZK_INVALID_ARG);
    }

    // A null record on either side of a copy is refused, not followed.
    for (CopyFn<R> copy : {k.copyWithAlloc, k.copyExisting}) {
        if (copy == nullptr)
            continue;
        // Never released: a refused copy is expected to allocate nothing, and anything it did
        // allocate would upset the final balance.
        R dst{};
        long st = -1;
        copy(nullptr, &dst, &st);
        EXPECT_EQ(st, ZK_INVALID_ARG) << "a null source";
        st = -1;
        copy(&src, nullptr, &st);
        EXPECT_EQ(st, ZK_INVALID_ARG) << "a null destination";
    }

    if (k.freeMem != nullptr) {
        long st = -1;
        k.freeMem(nullptr, &st);
        EXPECT_EQ(st, ZK_INVALID_ARG) << "FreeMem of a null record";
    }
    ReleaseWith(src, k.freeMem);
    EXPECT_EQ(BSHeapOutstanding(), start) << "blocks left by the kind's copies";
}

TEST_F(RecordCopies, EveryKindCopiesWholeAndReleasesWhole)
{
    // Lines, ellipses and arcs hold plain values only, hence no allocating copy and no FreeMem.
    // The record type is spelled out because a braced list gives the compiler nothing to deduce it
    // from.
    CheckKind<GArc>({"arc", nullptr, ZKGArcCopy, nullptr, ZKGArcFreeAll, false});
    CheckKind<GEllipse>({"ellipse", nullptr, ZKGEllipseCopy, nullptr, ZKGEllipseFreeAll, false});
    CheckKind<GLine>({"line", nullptr, ZKGLineCopy, nullptr, ZKGLineFreeAll, false});
    CheckKind<GLineString>({"line string", ZKGLineStringCopyWithAlloc, ZKGLineStringCopy, ZKGLineStringFreeMem,
                            ZKGLineStringFreeAll, true});
    CheckKind<GBspCurve>(
        {"B-spline curve", ZKGBspCurveCopyWithAlloc, ZKGBspCurveCopy, ZKGBspCurveFreeMem, ZKGBspCurveFreeAll, true});
    // The names are the other way round for complex strings and boundaries: here plain Copy
    // allocates and CopyNoAlloc fills existing storage, while the other kinds use CopyWithAlloc
    // and Copy. Rows go by behaviour, not by name.
    CheckKind<GComplexString>({"complex string", ZKGComplexStringCopy, ZKGComplexStringCopyNoAlloc,
                               ZKGComplexStringFreeMem, ZKGComplexStringFreeAll, true});
    CheckKind<GBoundaries>(
        {"boundaries", ZKGBoundariesCopy, ZKGBoundariesCopyNoAlloc, ZKGBoundariesFreeMem, nullptr, true});
    CheckKind<GCone>({"cone", ZKGConeCopyWithAlloc, ZKGConeCopy, ZKGConeFreeMem, ZKGConeFreeAll, true});
    CheckKind<GPlane>({"plane", ZKGPlaneCopyWithAlloc, ZKGPlaneCopy, ZKGPlaneFreeMem, ZKGPlaneFreeAll, true});
    CheckKind<GSphere>({"sphere", ZKGSphereCopyWithAlloc, ZKGSphereCopy, ZKGSphereFreeMem, ZKGSphereFreeAll, true});
    CheckKind<GTorus>({"torus", ZKGTorusCopyWithAlloc, ZKGTorusCopy, ZKGTorusFreeMem, ZKGTorusFreeAll, true});
    CheckKind<GProjection>({"projection", ZKGProjectionCopyWithAlloc, ZKGProjectionCopy, ZKGProjectionFreeMem,
                            ZKGProjectionFreeAll, true});
    CheckKind<GRevolution>({"revolution", ZKGRevolutionCopyWithAlloc, ZKGRevolutionCopy, ZKGRevolutionFreeMem,
                            ZKGRevolutionFreeAll, true});
    CheckKind<GRuled>({"ruled", ZKGRuledCopyWithAlloc, ZKGRuledCopy, ZKGRuledFreeMem, ZKGRuledFreeAll, true});
    CheckKind<GBspSurface>({"B-spline surface", ZKGBspSurfaceCopyWithAlloc, ZKGBspSurfaceCopy, ZKGBspSurfaceFreeMem,
                            ZKGBspSurfaceFreeAll, true});
    CheckKind<GPolyMesh>(
        {"poly mesh", ZKGPolyMeshCopyWithAlloc, ZKGPolyMeshCopy, ZKPolyMeshFreeMem, ZKGPolyMeshFreeAll, true});
    CheckKind<GTypedCurve>({"typed curve", ZKGTypedCurveCopyWithAlloc, ZKGTypedCurveCopy, ZKGTypedCurveFreeMem,
                            ZKGTypedCurveFreeAll, true});
    CheckKind<GTypedSurface>({"typed surface", ZKGTypedSurfaceCopyWithAlloc, ZKGTypedSurfaceCopy,
                              ZKGTypedSurfaceFreeMem, ZKGTypedSurfaceFreeAll, true});
    // A destination for new storage must hold a null pointer or a payload of its own.
    CheckKind<GTypedGeometry>({"typed geometry", ZKGTypedGeometryCopyWithAlloc, ZKGTypedGeometryCopy,
                               ZKGTypedGeometryFreeMem, ZKGTypedGeometryFreeAll, false});
}

// Every surface kind through the typed wrapper, so that each kind's dispatch is run as well.
TEST_F(RecordCopies, EverySurfaceKindThroughTheTypedWrapper)
{
    for (unsigned char type : kSurfaceTypes) {
        SCOPED_TRACE(int(type));
        GTypedSurface src = SampleSurface(type);
        ForEachAllocationFailure(
            [&] {
                // Starts empty, so when the copy fails early FreeMem finds a null record instead
                // of garbage.
                GTypedSurface dst{};
                long st = -1;
                ZKGTypedSurfaceCopyWithAlloc(&src, &dst, &st);
                if (st == ZK_OK) {
                    SameSurface(src, dst, "typed");
                }
                // Stricter than CheckKind: the wrapper's release must report ZK_OK even for a
                // half-built copy, including a swept surface that never got its curve.
                long f = -1;
                ZKGTypedSurfaceFreeMem(&dst, &f);
                EXPECT_EQ(f, ZK_OK);
            },
            [&](long, long before) { EXPECT_EQ(BSHeapOutstanding(), before); });
        Release(src);
    }
}

// FreeAll of a record its FreeMem refuses keeps the record: nothing is freed twice and the
// caller still holds it.
TEST_F(RecordCopies, FreeAllOfARefusedRecordKeepsIt)
{
    struct Case {
        unsigned char type;
        const char* why;
    } cases[] = {
        {GEOM_PROJECTION, "a projection without its curve"},
        {GEOM_REVOLUTION, "a revolution without its curve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GTypedSurface ts{};
        long st = -1;
        // No sizes are needed, as a swept surface has no arrays of its own. The allocated block
        // comes without a curve, which is the state under test.
        ZKGTypedSurfaceAllocMem(c.type, 0, 0, 0, 0, 0, &ts, &st);
        ASSERT_EQ(st, ZK_OK);
        if (c.type == GEOM_PROJECTION)
            ZKGProjectionFreeAll(static_cast<GProjection*>(ts.pRecord), &st);
        else
            ZKGRevolutionFreeAll(static_cast<GRevolution*>(ts.pRecord), &st);
        // FreeAll got the inner record, not the wrapper, so ts still points to the block. Had the
        // refusal freed it anyway, the release below would free it a second time.
        EXPECT_EQ(st, ZK_INVALID_ARG);
        // Still the caller's: released through the wrapper, which tolerates the missing curve.
        ZKGTypedSurfaceFreeMem(&ts, &st);
        EXPECT_EQ(st, ZK_OK);
    }
}

}  // namespace
