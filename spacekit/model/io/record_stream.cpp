// The stream form of the spatial records: fields in a fixed order, nested records inline, a
// typed record as its type byte and its body.  Readers allocate as they go; every block they
// make starts zero-filled and every pointer not yet reached is null, so a record a failed read
// leaves part-built is released completely by its family's FreeMem.
#include "stream_io.h"

using namespace spacekit;

namespace {


// Decides whether four doubles follow a uvRange byte in the stream. Both the writer's and the
// reader's Range ask it, so the two sides must keep sharing this one test, or every field after
// the range would be read from the wrong place.
bool HasRange(unsigned char uvRange)
{
    return uvRange == UV_RANGE_PARAMETERS || uvRange == UV_RANGE_BOTH;
}

// ---- writers ---------------------------------------------------------------------------------

class RecordWriter {
public:
    // The writer borrows both the stream and the status, so they must outlive it. w_ works on the
    // same two objects, which is why a failed field write and a refused record end up in the same
    // status.
    RecordWriter(IStream* stream, Status& st) : stream_(stream), st_(st), w_(stream, st) {}

    // Writes the type byte and then the body its value selects. pRecord is untyped, so tc.type
    // alone decides the cast and must match what the pointer really addresses. Nothing is rolled
    // back on failure: the type byte is already in the stream when a null pRecord or an unknown
    // type is refused.
    bool TypedCurve(const GTypedCurve& tc)
    {
        if (!w_.U8(tc.type))
            return false;
        if (tc.pRecord == nullptr)
            return st_.Fail(ZK_INVALID_ARG);
        const void* r = tc.pRecord;
        switch (tc.type) {
        case GEOM_LINE:
            return Line(*static_cast<const GLine*>(r));
        case GEOM_LINESTRING:
            return LineString(*static_cast<const GLineString*>(r));
        case GEOM_COMPLEXSTRING:
            return ComplexString(*static_cast<const GComplexString*>(r));
        case GEOM_ELLIPSE:
            return Ellipse(*static_cast<const GEllipse*>(r));
        case GEOM_ARC: {
            const GArc& a = *static_cast<const GArc*>(r);
            // An arc is stored as an ellipse body followed by its two angles, so the leading
            // fields are sent through Ellipse. The brace list depends on the member order of
            // GEllipse: center, normal, majorAxis, minorMajorRatio.
            return Ellipse(GEllipse{a.center, a.normal, a.majorAxis, a.minorMajorRatio}) && w_.F64(a.startAngle) &&
                   w_.F64(a.endAngle);
        }
        case GEOM_BSPCURVE:
            return BspCurve(*static_cast<const GBspCurve*>(r));
        default:
            return st_.Fail(ZK_INVALID_ARG);
        }
    }

    bool Line(const GLine& l) { return w_.XYZ(l.rootPoint) && w_.XYZ(l.direction) && w_.F64(l.start) && w_.F64(l.end); }
    bool LineString(const GLineString& ls)
    {
        // A null array is accepted only with a count of zero. The test comes before the count is
        // written, so a refused line string adds nothing of its own body to the stream.
        if (ls.numPoints != 0 && ls.pPoints == nullptr)
            return st_.Fail(ZK_INVALID_ARG);
        if (!w_.U32(ls.numPoints) || !w_.U8(ls.form) || !w_.U8(ls.scope))
            return false;
        for (std::uint32_t i = 0; i < ls.numPoints; ++i)
            if (!w_.XYZ(ls.pPoints[i]))
                return false;
        return true;
    }
    bool ComplexString(const GComplexString& cs)
    {
        if (cs.numCurves != 0 && cs.pCurves == nullptr)
            return st_.Fail(ZK_INVALID_ARG);
        if (!w_.U32(cs.numCurves) || !w_.U8(cs.form) || !w_.U8(cs.scope))
            return false;
        // Each member carries its own type byte and may itself be a complex string, so this
        // recurses through TypedCurve. The first failing member ends the loop, leaving the earlier
        // ones written.
        for (std::uint32_t i = 0; i < cs.numCurves; ++i)
            if (!TypedCurve(cs.pCurves[i]))
                return false;
        return true;
    }
    bool Ellipse(const GEllipse& e)
    {
        return w_.XYZ(e.center) && w_.XYZ(e.normal) && w_.XYZ(e.majorAxis) && w_.F64(e.minorMajorRatio);
    }
    bool BspCurve(const GBspCurve& b)
    {
        // The arrays are checked together before any byte of the body goes out. Weights are
        // demanded only when rational is nonzero and there are poles; a stray pWeights on a
        // non-rational curve is ignored.
        if ((b.numPoles != 0 && b.pPoles == nullptr) || (b.rational != 0 && b.numPoles != 0 && b.pWeights == nullptr) ||
            (b.numKnots != 0 && b.pKnots == nullptr))
            return st_.Fail(ZK_INVALID_ARG);
        if (!w_.U32(b.numPoles))
            return false;
        for (std::uint32_t i = 0; i < b.numPoles; ++i)
            if (!w_.XYZ(b.pPoles[i]))
                return false;
        if (!w_.I32(b.rational))
            return false;
        // Weights have no count of their own, since there is one per pole. The reader learns from
        // the rational value just written whether they follow at all.
        if (b.rational != 0)
            for (std::uint32_t i = 0; i < b.numPoles; ++i)
                if (!w_.F64(b.pWeights[i]))
                    return false;
        if (!w_.U32(b.numKnots))
            return false;
        for (std::uint32_t i = 0; i < b.numKnots; ++i)
            if (!w_.F64(b.pKnots[i]))
                return false;
        // The optional nested curve is announced by a byte, 1 or 0, because the reader has no
        // other way to tell it from the order byte that comes next.
        if (!w_.F64(b.length) || !w_.U8(b.pCurve != nullptr ? 1 : 0))
            return false;
        if (b.pCurve != nullptr && !TypedCurve(*b.pCurve))
            return false;
        return w_.U8(b.order) && w_.U8(b.form) && w_.U8(b.scope) && w_.U8(b.properties);
    }
    bool Boundaries(const GBoundaries& b)
    {
        if (b.numBoundaries != 0 && b.pBoundaries == nullptr)
            return st_.Fail(ZK_INVALID_ARG);
        if (!w_.U32(b.numBoundaries))
            return false;
        // Loops are written as bare complex strings without a type byte, as a boundary can hold no
        // other kind. The reader must therefore call ComplexString here, not TypedCurve.
        for (std::uint32_t i = 0; i < b.numBoundaries; ++i)
            if (!ComplexString(b.pBoundaries[i]))
                return false;
        return true;
    }
    // Works for any record with uvRange and the four limit fields. Without a range just the byte
    // is written, so the record takes 32 bytes less; with one, the order is both minimums and then
    // both maximums.
    template <typename R>
    bool Range(const R& r)
    {
        if (!w_.U8(r.uvRange))
            return false;
        if (!HasRange(r.uvRange))
            return true;
        return w_.F64(r.uMin) && w_.F64(r.vMin) && w_.F64(r.uMax) && w_.F64(r.vMax);
    }

    // The surface counterpart of TypedCurve, under the same rule that ts.type must match the
    // block. The && chains in the cases are the stream layout itself: they run left to right and
    // stop at the first failure, so reordering an operand changes the format.
    bool TypedSurface(const GTypedSurface& ts)
    {
        if (!w_.U8(ts.type))
            return false;
        if (ts.pRecord == nullptr)
            return st_.Fail(ZK_INVALID_ARG);
        const void* r = ts.pRecord;
        switch (ts.type) {
        case GEOM_PLANE: {
            const GPlane& p = *static_cast<const GPlane*>(r);
            return w_.XYZ(p.rootPoint) && w_.XYZ(p.normal) && w_.XYZ(p.uDirection) && Boundaries(p.boundaries) &&
                   w_.U8(p.reverseV) && Range(p);
        }
        case GEOM_CONE: {
            const GCone& c = *static_cast<const GCone*>(r);
            return Ellipse(c.ellipse) && w_.F64(c.sineAngle) && w_.F64(c.cosineAngle) && Boundaries(c.boundaries) &&
                   w_.U8(c.reverseU) && Range(c) && w_.U8(c.cappedWPlanes);
        }
        case GEOM_BSPSURFACE:
            return BspSurface(*static_cast<const GBspSurface*>(r));
        case GEOM_SPHERE: {
            const GSphere& s = *static_cast<const GSphere*>(r);
            return w_.XYZ(s.center) && w_.XYZ(s.originDir) && w_.XYZ(s.poleDir) && w_.F64(s.radius) &&
                   Boundaries(s.boundaries) && w_.U8(s.reverseV) && Range(s) && w_.U8(s.cappedWPlanes);
        }
        case GEOM_TORUS: {
            const GTorus& t = *static_cast<const GTorus*>(r);
            return w_.XYZ(t.center) && w_.XYZ(t.normal) && w_.XYZ(t.originDir) && w_.F64(t.majorRadius) &&
                   w_.F64(t.minorRadius) && Boundaries(t.boundaries) && w_.U8(t.reverseV) && Range(t) &&
                   w_.U8(t.cappedWPlanes);
        }
        case GEOM_PROJECTION: {
            const GProjection& p = *static_cast<const GProjection*>(r);
            // The curve is mandatory and has no presence byte in the stream, so a null one cannot
            // be expressed and is refused before the body is begun.
            if (p.pCurve == nullptr)
                return st_.Fail(ZK_INVALID_ARG);
            return w_.XYZ(p.projVec) && TypedCurve(*p.pCurve) && w_.U8(p.isRevNormal) && w_.U8(p.isOrtho) &&
                   w_.U8(p.cappedWPlanes);
        }
        case GEOM_REVOLUTION: {
            const GRevolution& v = *static_cast<const GRevolution*>(r);
            if (v.pCurve == nullptr)
                return st_.Fail(ZK_INVALID_ARG);
            return w_.XYZ(v.center) && w_.XYZ(v.axis) && w_.F64(v.sweepAngle) && TypedCurve(*v.pCurve) &&
                   w_.U8(v.isRevNormal) && w_.U8(v.isCoplanar) && w_.U8(v.cappedWPlanes);
        }
        case GEOM_RULED: {
            const GRuled& g = *static_cast<const GRuled*>(r);
            if (g.pBaseCurve == nullptr || g.pTopCurve == nullptr)
                return st_.Fail(ZK_INVALID_ARG);
            // The two curves are required, but the surface is optional and gets a presence byte.
            // It is written as a bare BspSurface with no type byte, unlike the pSurface inside a
            // BspSurface, which is a typed surface.
            if (!TypedCurve(*g.pBaseCurve) || !TypedCurve(*g.pTopCurve) || !w_.U8(g.pSurface != nullptr ? 1 : 0))
                return false;
            if (g.pSurface != nullptr && !BspSurface(*g.pSurface))
                return false;
            return w_.U8(g.isRevNormal) && w_.U8(g.properties) && w_.U8(g.cappedWPlanes);
        }
        case GEOM_POLYMESH:
            return PolyMesh(*static_cast<const GPolyMesh*>(r));
        default:
            return st_.Fail(ZK_INVALID_ARG);
        }
    }

    bool BspSurface(const GBspSurface& s)
    {
        // The product is taken in 64 bits: 65536 by 65536 poles would wrap to 0 in 32 bits, and
        // the null checks and loops below would then treat the surface as having no poles.
        const std::uint64_t poles = static_cast<std::uint64_t>(s.uNumPoles) * s.vNumPoles;
        if ((poles != 0 && s.pPoles == nullptr) || (s.rational != 0 && poles != 0 && s.pWeights == nullptr) ||
            (s.uNumKnots != 0 && s.pUKnots == nullptr) || (s.vNumKnots != 0 && s.pVKnots == nullptr))
            return st_.Fail(ZK_INVALID_ARG);
        if (!w_.U32(s.uNumPoles) || !w_.U32(s.vNumPoles))
            return false;
        for (std::uint64_t i = 0; i < poles; ++i)
            if (!w_.XYZ(s.pPoles[i]))
                return false;
        if (!w_.I32(s.rational))
            return false;
        if (s.rational != 0)
            for (std::uint64_t i = 0; i < poles; ++i)
                if (!w_.F64(s.pWeights[i]))
                    return false;
        if (!w_.U32(s.uNumKnots))
            return false;
        for (std::uint32_t i = 0; i < s.uNumKnots; ++i)
            if (!w_.F64(s.pUKnots[i]))
                return false;
        if (!w_.U32(s.vNumKnots))
            return false;
        for (std::uint32_t i = 0; i < s.vNumKnots; ++i)
            if (!w_.F64(s.pVKnots[i]))
                return false;
        if (!w_.F64(s.length) || !w_.U8(s.pSurface != nullptr ? 1 : 0))
            return false;
        if (s.pSurface != nullptr && !TypedSurface(*s.pSurface))
            return false;
        // The 2D boundaries have their own stream function, which takes the raw stream and a long
        // status; Run ties that status to st_. Their place is fixed between the optional surface
        // and the 3D boundaries.
        if (!Run(st_, [&](long* st) { ZKGBoundariesWriteToStream2d(stream_, &s.boundaries2d, st); }))
            return false;
        return Boundaries(s.boundaries) && w_.U8(s.uOrder) && w_.U8(s.vOrder) && w_.U8(s.posOrient) && w_.U8(s.uForm) &&
               w_.U8(s.vForm) && w_.U8(s.uParamEdge) && w_.U8(s.vParamEdge) && w_.U8(s.properties) && Range(s);
    }

    bool PolyMesh(const GPolyMesh& m)
    {
        // A negative facet count has to be refused here, because the facet loop casts it to an
        // unsigned 64-bit value, where -1 would become an enormous count.
        if ((m.numPoints != 0 && m.pPoints == nullptr) || m.nFacets < 0 || (m.nFacets > 0 && m.pFacets == nullptr))
            return st_.Fail(ZK_INVALID_ARG);
        if (!w_.U32(m.numPoints))
            return false;
        // Entries 1..numPoints: entry 0 of the per-point arrays is never part of the record.
        for (std::uint32_t i = 1; i <= m.numPoints; ++i)
            if (!w_.XYZ(m.pPoints[i]))
                return false;
        if (!w_.U8(m.pNormals != nullptr ? 1 : 0))
            return false;
        if (m.pNormals != nullptr)
            for (std::uint32_t i = 1; i <= m.numPoints; ++i)
                if (!w_.XYZ(m.pNormals[i]))
                    return false;
        // U and V values each get their own presence byte, so a mesh may carry either without the
        // other. As with the points, a mesh of 3 points writes entries 1, 2 and 3.
        for (const double* a : {m.pU, m.pV}) {
            if (!w_.U8(a != nullptr ? 1 : 0))
                return false;
            if (a != nullptr)
                for (std::uint32_t i = 1; i <= m.numPoints; ++i)
                    if (!w_.F64(a[i]))
                        return false;
        }
        if (!w_.I32(m.nFacets))
            return false;
        // Each facet takes four indexes, so 5 facets write 20 integers. The count is widened
        // before multiplying so that a large nFacets cannot overflow.
        for (std::uint64_t i = 0; i < 4 * static_cast<std::uint64_t>(m.nFacets); ++i)
            if (!w_.I32(m.pFacets[i]))
                return false;
        return true;
    }

private:
    // Kept beside w_ for the 2D boundaries function, which needs the stream itself.
    IStream* stream_;
    Status& st_;
    StreamWriter w_;
};

// ---- readers ---------------------------------------------------------------------------------

class RecordReader {
public:
    RecordReader(IStream* stream, Status& st) : stream_(stream), st_(st), r_(stream, st) {}

    // The type byte, a block, then the body; an unknown type is 5 with the block kept.
    bool TypedCurve(GTypedCurve& tc, int depth)
    {
        // Cleared before the depth test and the first read, so that whichever step fails, the
        // caller never holds an uninitialized pointer to release. A block the record already owned
        // is not freed here.
        tc.pRecord = nullptr;
        // Bounds the recursion, since the nesting is dictated by the stream and could otherwise
        // exhaust the stack. A depth equal to kMaxReadDepth is still read.
        if (depth > kMaxReadDepth)
            return st_.Fail(ZK_STREAM_ERROR);
        if (!r_.U8(tc.type))
            return false;
        // The block has one size for every curve type, so ZK_CURVE_BLOCK_SIZE must be at least as
        // large as the largest record in the switch. A new type with a bigger record needs that
        // constant raised.
        tc.pRecord = AllocZeroed(1, ZK_CURVE_BLOCK_SIZE);
        if (tc.pRecord == nullptr)
            return st_.Fail(ZK_NO_MEMORY);
        void* r = tc.pRecord;
        switch (tc.type) {
        case GEOM_LINE:
            return Line(*static_cast<GLine*>(r));
        case GEOM_LINESTRING:
            return LineString(*static_cast<GLineString*>(r));
        case GEOM_COMPLEXSTRING:
            return ComplexString(*static_cast<GComplexString*>(r), depth);
        case GEOM_ELLIPSE:
            return Ellipse(*static_cast<GEllipse*>(r));
        case GEOM_ARC: {
            GArc& a = *static_cast<GArc*>(r);
            // The shared ellipse fields are read into a local and copied over, so the arc's own
            // fields stay zero unless all of them arrived.
            GEllipse e{};
            if (!Ellipse(e))
                return false;
            a.center = e.center;
            a.normal = e.normal;
            a.majorAxis = e.majorAxis;
            a.minorMajorRatio = e.minorMajorRatio;
            return r_.F64(a.startAngle) && r_.F64(a.endAngle);
        }
        case GEOM_BSPCURVE:
            return BspCurve(*static_cast<GBspCurve*>(r), depth);
        default:
            return st_.Fail(ZK_INVALID_ARG);
        }
    }

    bool Line(GLine& l) { return r_.XYZ(l.rootPoint) && r_.XYZ(l.direction) && r_.F64(l.start) && r_.F64(l.end); }

    bool LineString(GLineString& ls)
    {
        ls.pPoints = nullptr;
        std::uint32_t n = 0;
        if (!r_.Count(n))
            return false;
        // The count is stored before the points are read, so after a short stream numPoints can
        // exceed the points that arrived. A failed record is fit for release, not for use.
        ls.numPoints = n;
        if (!r_.U8(ls.form) || !r_.U8(ls.scope))
            return false;
        return ReadGrowing(r_, n, 0, ls.pPoints, [&](tagGPosition& p) { return r_.XYZ(p); });
    }

    bool ComplexString(GComplexString& cs, int depth)
    {
        cs.pCurves = nullptr;
        // Kept at zero while the wanted count sits in n. ReadNested is handed both, because each
        // member may own memory and the release has to know how many members are really there.
        cs.numCurves = 0;
        std::uint32_t n = 0;
        // Form and scope are read before StreamCanHold is asked, so the bytes it measures belong
        // to the members and what follows them.
        if (!r_.Count(n) || !r_.U8(cs.form) || !r_.U8(cs.scope) || !StreamCanHold(n, kLeastTypedCurveBytes))
            return false;
        // Members are read one level deeper. This method does not test the depth itself; the
        // TypedCurve call for each member does.
        return ReadNested(r_, n, cs.pCurves, cs.numCurves,
                          [&](GTypedCurve& member) { return TypedCurve(member, depth + 1); });
    }

    bool Ellipse(GEllipse& e)
    {
        return r_.XYZ(e.center) && r_.XYZ(e.normal) && r_.XYZ(e.majorAxis) && r_.F64(e.minorMajorRatio);
    }

    bool BspCurve(GBspCurve& b, int depth)
    {
        // All pointers are cleared before the first read, because the fields arrive one by one and
        // a failure at any of them must leave the later ones null.
        b.pPoles = nullptr;
        b.pWeights = nullptr;
        b.pKnots = nullptr;
        b.pCurve = nullptr;
        b.numPoles = 0;
        b.numKnots = 0;
        std::uint32_t n = 0;
        if (!r_.Count(n))
            return false;
        b.numPoles = n;
        if (!ReadGrowing(r_, n, 0, b.pPoles, [&](tagGPosition& p) { return r_.XYZ(p); }) || !r_.I32(b.rational))
            return false;
        if (b.rational != 0 && !ReadGrowing(r_, n, 0, b.pWeights, [&](double& w) { return r_.F64(w); }))
            return false;
        std::uint32_t k = 0;
        if (!r_.Count(k))
            return false;
        // A curve has numPoles + order knots, order 1..16: any other count is no curve.
        if (k <= n || k > static_cast<std::uint64_t>(n) + BS_MAX_ORDER)
            return st_.Fail(ZK_STREAM_ERROR);
        b.numKnots = k;
        if (!ReadGrowing(r_, k, 0, b.pKnots, [&](double& v) { return r_.F64(v); }))
            return false;
        unsigned char flag = 0;
        if (!r_.F64(b.length) || !r_.U8(flag))
            return false;
        if (flag != 0) {
            // The wrapper is hung on the record before it is filled, so a failure inside the
            // nested curve leaves it reachable for release. Any nonzero flag counts as present,
            // though the writer stores 1.
            b.pCurve = AllocArray<GTypedCurve>(1);
            if (b.pCurve == nullptr)
                return st_.Fail(ZK_NO_MEMORY);
            if (!TypedCurve(*b.pCurve, depth + 1))
                return false;
        }
        return r_.U8(b.order) && r_.U8(b.form) && r_.U8(b.scope) && r_.U8(b.properties);
    }

    bool Boundaries(GBoundaries& b, int depth)
    {
        b.pBoundaries = nullptr;
        b.numBoundaries = 0;
        std::uint32_t n = 0;
        if (!r_.Count(n) || !StreamCanHold(n, kLeastComplexStringBytes))
            return false;
        // Each loop counts as a level and so does each of its curves: boundaries read at depth 0
        // give loops at depth 1 and curves at depth 2.
        return ReadNested(r_, n, b.pBoundaries, b.numBoundaries,
                          [&](GComplexString& loop) { return ComplexString(loop, depth + 1); });
    }

    template <typename R>
    bool Range(R& rec)
    {
        if (!r_.U8(rec.uvRange))
            return false;
        // With no range the four limits are left untouched, which in a freshly allocated block
        // means zero.
        if (!HasRange(rec.uvRange))
            return true;
        return r_.F64(rec.uMin) && r_.F64(rec.vMin) && r_.F64(rec.uMax) && r_.F64(rec.vMax);
    }

    bool TypedSurface(GTypedSurface& ts, int depth)
    {
        ts.pRecord = nullptr;
        if (depth > kMaxReadDepth)
            return st_.Fail(ZK_STREAM_ERROR);
        if (!r_.U8(ts.type))
            return false;
        // As for curves, a single block size serves all surface types and must cover the largest.
        // The block is made before the type is judged, so an unknown type still leaves one to
        // release.
        ts.pRecord = AllocZeroed(1, ZK_SURFACE_BLOCK_SIZE);
        if (ts.pRecord == nullptr)
            return st_.Fail(ZK_NO_MEMORY);
        void* r = ts.pRecord;
        switch (ts.type) {
        case GEOM_PLANE: {
            GPlane& p = *static_cast<GPlane*>(r);
            // Boundaries are part of this record and get the same depth; the levels are added
            // inside Boundaries. The order of the operands must mirror the writer's case exactly.
            return r_.XYZ(p.rootPoint) && r_.XYZ(p.normal) && r_.XYZ(p.uDirection) && Boundaries(p.boundaries, depth) &&
                   r_.U8(p.reverseV) && Range(p);
        }
        case GEOM_CONE: {
            GCone& c = *static_cast<GCone*>(r);
            return Ellipse(c.ellipse) && r_.F64(c.sineAngle) && r_.F64(c.cosineAngle) &&
                   Boundaries(c.boundaries, depth) && r_.U8(c.reverseU) && Range(c) && r_.U8(c.cappedWPlanes);
        }
        case GEOM_BSPSURFACE:
            return BspSurface(*static_cast<GBspSurface*>(r), depth);
        case GEOM_SPHERE: {
            GSphere& s = *static_cast<GSphere*>(r);
            return r_.XYZ(s.center) && r_.XYZ(s.originDir) && r_.XYZ(s.poleDir) && r_.F64(s.radius) &&
                   Boundaries(s.boundaries, depth) && r_.U8(s.reverseV) && Range(s) && r_.U8(s.cappedWPlanes);
        }
        case GEOM_TORUS: {
            GTorus& t = *static_cast<GTorus*>(r);
            return r_.XYZ(t.center) && r_.XYZ(t.normal) && r_.XYZ(t.originDir) && r_.F64(t.majorRadius) &&
                   r_.F64(t.minorRadius) && Boundaries(t.boundaries, depth) && r_.U8(t.reverseV) && Range(t) &&
                   r_.U8(t.cappedWPlanes);
        }
        case GEOM_PROJECTION: {
            GProjection& p = *static_cast<GProjection*>(r);
            return r_.XYZ(p.projVec) && NestedCurve(p.pCurve, depth) && r_.U8(p.isRevNormal) && r_.U8(p.isOrtho) &&
                   r_.U8(p.cappedWPlanes);
        }
        case GEOM_REVOLUTION: {
            GRevolution& v = *static_cast<GRevolution*>(r);
            return r_.XYZ(v.center) && r_.XYZ(v.axis) && r_.F64(v.sweepAngle) && NestedCurve(v.pCurve, depth) &&
                   r_.U8(v.isRevNormal) && r_.U8(v.isCoplanar) && r_.U8(v.cappedWPlanes);
        }
        case GEOM_RULED: {
            GRuled& g = *static_cast<GRuled*>(r);
            if (!NestedCurve(g.pBaseCurve, depth) || !NestedCurve(g.pTopCurve, depth))
                return false;
            unsigned char flag = 0;
            if (!r_.U8(flag))
                return false;
            if (flag != 0) {
                g.pSurface = AllocArray<GBspSurface>(1);
                if (g.pSurface == nullptr)
                    return st_.Fail(ZK_NO_MEMORY);
                // BspSurface does not test the depth, but the level passed on here reaches the
                // typed curves and surfaces nested in it, which do.
                if (!BspSurface(*g.pSurface, depth + 1))
                    return false;
            }
            return r_.U8(g.isRevNormal) && r_.U8(g.properties) && r_.U8(g.cappedWPlanes);
        }
        case GEOM_POLYMESH:
            return PolyMesh(*static_cast<GPolyMesh*>(r));
        default:
            return st_.Fail(ZK_INVALID_ARG);
        }
    }

    // A wrapper for a nested curve, allocated before the curve is read into it.
    bool NestedCurve(GTypedCurve*& tc, int depth)
    {
        // The pointer is taken by reference so that the wrapper is stored in the owning record at
        // once. If TypedCurve then fails, the record still leads to everything allocated so far.
        tc = AllocArray<GTypedCurve>(1);
        if (tc == nullptr)
            return st_.Fail(ZK_NO_MEMORY);
        return TypedCurve(*tc, depth + 1);
    }

    bool BspSurface(GBspSurface& s, int depth)
    {
        s.pPoles = nullptr;
        s.pWeights = nullptr;
        s.pUKnots = nullptr;
        s.pVKnots = nullptr;
        s.pSurface = nullptr;
        // Both boundary sets are cleared here although their readers come last, since a failure in
        // the poles or knots would otherwise leave them undefined for the release.
        s.boundaries2d.pBoundaries = nullptr;
        s.boundaries2d.numBoundaries = 0;
        s.boundaries.pBoundaries = nullptr;
        s.boundaries.numBoundaries = 0;
        s.uNumPoles = s.vNumPoles = s.uNumKnots = s.vNumKnots = 0;
        std::uint32_t u = 0, v = 0;
        if (!r_.Count(u) || !r_.Count(v))
            return false;
        // Two counts that are each acceptable can still multiply to far too many poles, so the
        // product is checked as well, in 64 bits. The dimensions are stored in the record only
        // once it has passed.
        const std::uint64_t poles = static_cast<std::uint64_t>(u) * v;
        if (poles > kMaxReadCount)
            return st_.Fail(ZK_STREAM_ERROR);
        s.uNumPoles = u;
        s.vNumPoles = v;
        if (!ReadGrowing(r_, poles, 0, s.pPoles, [&](tagGPosition& p) { return r_.XYZ(p); }) || !r_.I32(s.rational))
            return false;
        if (s.rational != 0 && !ReadGrowing(r_, poles, 0, s.pWeights, [&](double& w) { return r_.F64(w); }))
            return false;
        std::uint32_t uk = 0, vk = 0;
        if (!r_.Count(uk))
            return false;
        // The same rule as for a curve, applied per direction: with u of 4, from 5 to 20 knots
        // pass. The V count can only be read after all the U knots, because it follows them in the
        // stream.
        if (uk <= u || uk > static_cast<std::uint64_t>(u) + BS_MAX_ORDER)
            return st_.Fail(ZK_STREAM_ERROR);
        s.uNumKnots = uk;
        if (!ReadGrowing(r_, uk, 0, s.pUKnots, [&](double& x) { return r_.F64(x); }) || !r_.Count(vk))
            return false;
        if (vk <= v || vk > static_cast<std::uint64_t>(v) + BS_MAX_ORDER)
            return st_.Fail(ZK_STREAM_ERROR);
        s.vNumKnots = vk;
        if (!ReadGrowing(r_, vk, 0, s.pVKnots, [&](double& x) { return r_.F64(x); }))
            return false;
        unsigned char flag = 0;
        if (!r_.F64(s.length) || !r_.U8(flag))
            return false;
        if (flag != 0) {
            s.pSurface = AllocArray<GTypedSurface>(1);
            if (s.pSurface == nullptr)
                return st_.Fail(ZK_NO_MEMORY);
            if (!TypedSurface(*s.pSurface, depth + 1))
                return false;
        }
        // This reads from the raw stream at the point where r_ stopped, and the 3D boundaries
        // continue where it ends. On failure the record keeps whatever was read before.
        if (!Run(st_, [&](long* st) { ZKGBoundariesReadFromStream2d(stream_, &s.boundaries2d, st); }))
            return false;
        return Boundaries(s.boundaries, depth) && r_.U8(s.uOrder) && r_.U8(s.vOrder) && r_.U8(s.posOrient) &&
               r_.U8(s.uForm) && r_.U8(s.vForm) && r_.U8(s.uParamEdge) && r_.U8(s.vParamEdge) && r_.U8(s.properties) &&
               Range(s);
    }

    bool PolyMesh(GPolyMesh& m)
    {
        m.pPoints = nullptr;
        m.pNormals = nullptr;
        m.pU = nullptr;
        m.pV = nullptr;
        m.pFacets = nullptr;
        m.nFacets = 0;
        std::uint32_t n = 0;
        if (!r_.Count(n))
            return false;
        m.numPoints = n;
        // Widened before adding one, so the largest 32-bit count cannot wrap to zero entries. A
        // mesh of 3 points gets arrays of 4 entries.
        const std::uint64_t entries = static_cast<std::uint64_t>(n) + 1;
        // Entry 0 is allocated but never read: indexes run 1..numPoints.
        if (!ReadGrowing(r_, entries, 1, m.pPoints, [&](tagGPosition& p) { return r_.XYZ(p); }))
            return false;
        unsigned char flag = 0;
        if (!r_.U8(flag))
            return false;
        if (flag != 0 && !ReadGrowing(r_, entries, 1, m.pNormals, [&](tagGVector& p) { return r_.XYZ(p); }))
            return false;
        // The loop runs over the addresses of the two members so that each new array is stored in
        // the mesh itself, where a later failure can still find it.
        for (double** a : {&m.pU, &m.pV}) {
            if (!r_.U8(flag))
                return false;
            if (flag != 0 && !ReadGrowing(r_, entries, 1, *a, [&](double& x) { return r_.F64(x); }))
                return false;
        }
        std::uint32_t facets = 0;
        if (!r_.Count(facets))
            return false;
        // The limit applies to the indexes rather than the facets, and dividing it avoids
        // multiplying the unchecked count.
        if (facets > kMaxReadCount / 4)
            return st_.Fail(ZK_STREAM_ERROR);
        m.nFacets = static_cast<std::int32_t>(facets);
        // A facet corner names point |index| (1..numPoints; 0 an empty corner, the sign kept as
        // stored); a larger magnitude would send a reader of the mesh outside its arrays.
        return ReadGrowing(r_, 4ull * facets, 0, m.pFacets, [&](std::int32_t& index) {
            if (!r_.I32(index))
                return false;
            // Widened before negating, because the lowest 32-bit value has no positive
            // counterpart. With 8 points, -8, 0 and 8 pass, while 9 and -9 fail.
            const std::int64_t magnitude = index < 0 ? -static_cast<std::int64_t>(index) : index;
            if (magnitude > static_cast<std::int64_t>(n))
                return st_.Fail(ZK_STREAM_ERROR);
            return true;
        });
    }

private:
    // The fewest bytes a member takes in the stream: a typed curve (a line string or complex
    // string of nothing: type, count, form and scope), a complex string of a loop (no type).
    static constexpr std::uint64_t kLeastTypedCurveBytes = 7;
    // Count 4, form 1 and scope 1 make 6 bytes; a type byte in front makes the 7 above. If a
    // smaller body ever becomes possible, these must shrink too, or StreamCanHold would refuse
    // streams that are complete.
    static constexpr std::uint64_t kLeastComplexStringBytes = 6;

    // A count of records that the rest of the stream cannot hold, each at its least size, is
    // the short stream it is (4), found before anything is allocated for it; a stream that
    // cannot tell its size is read on, its arrays growing as the records arrive.  Counts that
    // fit the first block of an array are not asked about: asking a file stream its size costs
    // a seek, which drops its buffer.
    bool StreamCanHold(std::uint64_t count, std::uint64_t leastBytes)
    {
        unsigned long long left = 0;
        // The order of the tests matters: the count is compared first so that small arrays never
        // reach BytesLeft, and left is used only if that call succeeded. For a count above
        // kReadChunk, say 1000000 typed curves, at least 7000000 bytes must remain. A 32-bit count
        // times 7 cannot overflow here.
        if (count <= kReadChunk || !comapi::BytesLeft(stream_, &left) || count * leastBytes <= left)
            return true;
        return st_.Fail(ZK_STREAM_ERROR);
    }

    IStream* stream_;
    Status& st_;
    StreamReader r_;
};

}  // namespace

// Writes from the stream's current position. The writer's bool result is dropped because the same
// failure is already recorded in st, which is built on the caller's status.
void ZKGTypedCurveWriteToStream(IStream* stream, const GTypedCurve* tc, long* status)
{
    Status st(status);
    if (stream == nullptr || tc == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    RecordWriter(stream, st).TypedCurve(*tc);
}

// Starts at depth 0 and overwrites *tc without releasing what it held, so pass an empty record.
// With a null argument *tc is left untouched; after any later failure it may be part-built and
// must be released by the caller.
void ZKGTypedCurveReadFromStream(IStream* stream, GTypedCurve* tc, long* status)
{
    Status st(status);
    if (stream == nullptr || tc == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    RecordReader(stream, st).TypedCurve(*tc, 0);
}

// Writes the body without a type byte, so the result can be read back only as a complex string,
// not as a typed curve.
void ZKGComplexStringWriteToStream(IStream* stream, const GComplexString* cs, long* status)
{
    Status st(status);
    if (stream == nullptr || cs == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    RecordWriter(stream, st).ComplexString(*cs);
}

// The string itself is level 0 and its members level 1. The old pCurves is overwritten, not freed,
// so *cs should own nothing on entry.
void ZKGComplexStringReadFromStream(IStream* stream, GComplexString* cs, long* status)
{
    Status st(status);
    if (stream == nullptr || cs == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    RecordReader(stream, st).ComplexString(*cs, 0);
}

// Writes the loop count and then the loops. An empty set is valid and takes just the 4 bytes of
// the count.
void ZKGBoundariesWriteToStream(IStream* stream, const GBoundaries* b, long* status)
{
    Status st(status);
    if (stream == nullptr || b == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    RecordWriter(stream, st).Boundaries(*b);
}

// A count of zero succeeds. If a loop fails partway, the loops read before it stay in *b for the
// caller to release.
void ZKGBoundariesReadFromStream(IStream* stream, GBoundaries* b, long* status)
{
    Status st(status);
    if (stream == nullptr || b == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    RecordReader(stream, st).Boundaries(*b, 0);
}

// Everything the surface owns, including nested curves, surfaces and boundaries, goes out inline
// in this one call.
void ZKGTypedSurfaceWriteToStream(IStream* stream, const GTypedSurface* ts, long* status)
{
    Status st(status);
    if (stream == nullptr || ts == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    RecordWriter(stream, st).TypedSurface(*ts);
}

// The same contract as for curves: *ts must own nothing on entry, and after a failure its type and
// part-filled block are kept so that the release can tell what to free.
void ZKGTypedSurfaceReadFromStream(IStream* stream, GTypedSurface* ts, long* status)
{
    Status st(status);
    if (stream == nullptr || ts == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    RecordReader(stream, st).TypedSurface(*ts, 0);
}
