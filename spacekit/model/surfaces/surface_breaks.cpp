// Breaks of the swept surfaces into simpler bounded pieces: a projection into bounded planes
// (lines and line-string segments), bounded cylinders (conics swept along their normal) and
// projections of single curves; a revolution into bounded planes and cones (segments meeting
// the axis or parallel to it) and revolutions of single curves.  Every piece is a new surface
// block of its own; on failure everything made is released.
#include "surface_support.h"

using namespace spacekit;

namespace {

// Pieces a curve gives: one per segment of a line string (none for fewer than two points), one
// per member of a complex string counted the same way, one for anything else.
std::uint64_t PiecesOf(const GTypedCurve& c)
{
    if (c.pRecord == nullptr)
        return 0;
    if (c.type == GEOM_LINESTRING) {
        const std::uint32_t n = static_cast<const GLineString*>(c.pRecord)->numPoints;
        return n >= 2 ? n - 1 : 0;
    }
    if (c.type == GEOM_COMPLEXSTRING) {
        const GComplexString& cs = *static_cast<const GComplexString*>(c.pRecord);
        std::uint64_t total = 0;
        for (std::uint32_t i = 0; cs.pCurves != nullptr && i < cs.numCurves; ++i)
            total += cs.pCurves[i].type == GEOM_COMPLEXSTRING ? 0 : PiecesOf(cs.pCurves[i]);
        return total;
    }
    return 1;
}

// The pieces made so far, released together unless handed over.
class PieceArray {
public:
    explicit PieceArray(std::uint64_t count) : count_(count), pieces_(AllocArray<GTypedSurface>(count)) {}
    PieceArray(const PieceArray&) = delete;
    PieceArray& operator=(const PieceArray&) = delete;
    ~PieceArray()
    {
        if (pieces_ == nullptr)
            return;
        for (std::uint64_t i = 0; i < made_; ++i) {
            long ignored = ZK_OK;
            ZKGTypedSurfaceFreeMem(&pieces_[i], &ignored);
        }
        ZKFree(pieces_);
    }
    bool ok() const { return pieces_ != nullptr; }
    std::uint64_t made() const { return made_; }
    // A new zero-filled block for the next piece, or null (status 6).
    void* Next(unsigned char type, Status& st)
    {
        if (made_ >= count_) {
            st.Fail(ZK_INVALID_ARG);
            return nullptr;
        }
        void* block = AllocZeroed(1, ZK_SURFACE_BLOCK_SIZE);
        if (block == nullptr) {
            st.Fail(ZK_NO_MEMORY);
            return nullptr;
        }
        pieces_[made_].pRecord = block;
        pieces_[made_].type = type;
        ++made_;
        return block;
    }
    // The block of the last piece could not be filled: its contents and the block are released
    // by the piece's kind, as a half-built record of that kind can be.
    void DropLast()
    {
        --made_;
        long ignored = ZK_OK;
        ZKGTypedSurfaceFreeMem(&pieces_[made_], &ignored);
        if (pieces_[made_].pRecord != nullptr)
            ZKFree(pieces_[made_].pRecord);
        pieces_[made_] = GTypedSurface{};
    }
    GTypedSurface* release()
    {
        GTypedSurface* p = pieces_;
        pieces_ = nullptr;
        return p;
    }

private:
    std::uint64_t count_;
    GTypedSurface* pieces_;
    std::uint64_t made_ = 0;
};

// A copy of the curve for a swept piece (a typed-curve handle and its payload of its own).
GTypedCurve* CopyOfCurve(const GTypedCurve& c, Status& st)
{
    auto* copy = static_cast<GTypedCurve*>(AllocZeroed(1, sizeof(GTypedCurve)));
    if (copy == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return nullptr;
    }
    if (!Run(st, [&](long* s) { ZKGTypedCurveCopyWithAlloc(&c, copy, s); })) {
        long ignored = ZK_OK;
        ZKGTypedCurveFreeMem(copy, &ignored);
        ZKFree(copy);
        return nullptr;
    }
    return copy;
}

// a and b parallel: |a x unit(b)| below half the distance tolerance; 5 for a b shorter than
// DBL_EPSILON.
bool Parallel(const tagGVector& a, const tagGVector& b, bool& parallel, Status& st)
{
    const double len = Length(b);
    if (len < kEpsilon)
        return st.Fail(ZK_INVALID_ARG);
    parallel = Length(Cross(a, Scale(1.0 / len, b))) < 0.5 * GetDistanceTolerance();
    return true;
}

struct ProjectionBreaker {
    const GProjection& proj;
    PieceArray& out;
    Status& st;
    std::uint64_t dropped = 0;  // a projection drops nothing

    bool Line(const GLine& line)
    {
        bool parallel = false;
        if (!Parallel(Vec(line.direction), proj.projVec, parallel, st))
            return false;
        if (parallel)
            return st.Fail(ZK_INVALID_ARG);
        auto* plane = static_cast<GPlane*>(out.Next(GEOM_PLANE, st));
        if (plane == nullptr)
            return false;
        if (!Run(st, [&](long* s) { ZKBoundedPlaneByLineVec(&line, &proj.projVec, plane, s); })) {
            out.DropLast();
            return false;
        }
        return true;
    }
    bool Swept(const GTypedCurve& c)
    {
        auto* piece = static_cast<GProjection*>(out.Next(GEOM_PROJECTION, st));
        if (piece == nullptr)
            return false;
        piece->projVec = proj.projVec;
        piece->isRevNormal = proj.isRevNormal;
        piece->isOrtho = proj.isOrtho;
        piece->cappedWPlanes = 0;
        piece->pCurve = CopyOfCurve(c, st);
        if (piece->pCurve == nullptr) {
            out.DropLast();
            return false;
        }
        return true;
    }
    template <typename Conic>
    bool Conic_(const GTypedCurve& c, const Conic& conic)
    {
        bool parallel = false;
        if (!Parallel(Vec(conic.normal), proj.projVec, parallel, st))
            return false;
        if (!parallel)
            return Swept(c);
        auto* cone = static_cast<GCone*>(out.Next(GEOM_CONE, st));
        if (cone == nullptr)
            return false;
        const bool made =
            c.type == GEOM_ARC
                ? Run(st,
                      [&](long* s) {
                          ZKBoundedConeByArcVec(static_cast<const GArc*>(c.pRecord), &proj.projVec, cone, s);
                      })
                : Run(st, [&](long* s) {
                      ZKBoundedConeByEllipseVec(static_cast<const GEllipse*>(c.pRecord), &proj.projVec, cone, s);
                  });
        if (!made)
            out.DropLast();
        return made;
    }
    bool Curve(const GTypedCurve& c)
    {
        switch (c.type) {
        case GEOM_LINE:
            return Line(*static_cast<const GLine*>(c.pRecord));
        case GEOM_LINESTRING: {
            const GLineString& ls = *static_cast<const GLineString*>(c.pRecord);
            if (ls.pPoints == nullptr && ls.numPoints > 0)
                return st.Fail(ZK_INVALID_ARG);
            for (std::uint32_t i = 0; ls.numPoints >= 2 && i + 1 < ls.numPoints; ++i) {
                GLine segment{};
                if (!Run(st, [&](long* s) { ZKGLineBy2Pts(&ls.pPoints[i], &ls.pPoints[i + 1], &segment, s); }) ||
                    !Line(segment))
                    return false;
            }
            return true;
        }
        case GEOM_ELLIPSE:
            return Conic_(c, *static_cast<const GEllipse*>(c.pRecord));
        case GEOM_ARC:
            return Conic_(c, *static_cast<const GArc*>(c.pRecord));
        default:
            return Swept(c);
        }
    }
};


struct RevolutionBreaker {
    const GRevolution& rev;
    PieceArray& out;
    Status& st;
    std::uint64_t dropped = 0;

    // A segment that meets the axis inside itself, or lies along it, turns into nothing that a
    // bounded plane or cone can hold: it is dropped.  A segment that passes the axis at a
    // distance (skew to it) sweeps a hyperboloid and is kept as a revolution of its own.
    bool Line(const GLine& line, const GTypedCurve* asCurve)
    {
        const double tol = GetDistanceTolerance();
        std::int16_t parallel = 0;
        double distance = 0.0;
        tagGPosition onAxis{}, onLine{};
        long rc = BSSUCC;
        BSLineLineClosestPoints(&rc, Raw(rev.center), Raw(line.rootPoint), Raw(rev.axis), Raw(line.direction),
                                &parallel, &distance, Raw(onAxis), Raw(onLine));
        if (!st.Library(rc))
            return false;
        if (parallel != 0) {
            if (distance < tol) {
                ++dropped;
                return true;
            }
        } else if (distance < tol) {
            double s = 0.0;
            if (!Run(st, [&](long* ss) { ZKGetGLineParFromGPosition(&line, &onLine, &s, ss); }))
                return false;
            const double e = tol / std::max(line.end - line.start, 1.0);
            if (line.start + e < s && s < line.end - e) {
                ++dropped;
                return true;
            }
        } else {
            if (asCurve != nullptr)
                return Swept(*asCurve);
            GTypedCurve view{const_cast<GLine*>(&line), GEOM_LINE};
            return Swept(view);
        }
        const bool flat = rev.axis.IsOrthogonal(Vec(line.direction)) != 0;
        void* block = out.Next(flat ? GEOM_PLANE : GEOM_CONE, st);
        if (block == nullptr)
            return false;
        const bool made = flat ? Run(st,
                                     [&](long* ss) {
                                         ZKBoundedGPlaneByAxisGLine(&line, rev.center, rev.axis, rev.sweepAngle,
                                                                    static_cast<GPlane*>(block), ss);
                                     })
                               : Run(st, [&](long* ss) {
                                     ZKBoundedGConeByAxisGLine(&line, rev.center, rev.axis, rev.sweepAngle,
                                                               static_cast<GCone*>(block), ss);
                                 });
        if (!made)
            out.DropLast();
        return made;
    }
    bool Swept(const GTypedCurve& c)
    {
        auto* piece = static_cast<GRevolution*>(out.Next(GEOM_REVOLUTION, st));
        if (piece == nullptr)
            return false;
        piece->center = rev.center;
        piece->axis = rev.axis;
        piece->sweepAngle = rev.sweepAngle;
        piece->isRevNormal = rev.isRevNormal;
        piece->isCoplanar = rev.isCoplanar;
        piece->cappedWPlanes = 0;
        piece->pCurve = CopyOfCurve(c, st);
        if (piece->pCurve == nullptr) {
            out.DropLast();
            return false;
        }
        return true;
    }
    bool Curve(const GTypedCurve& c)
    {
        switch (c.type) {
        case GEOM_LINE:
            return Line(*static_cast<const GLine*>(c.pRecord), &c);
        case GEOM_LINESTRING: {
            const GLineString& ls = *static_cast<const GLineString*>(c.pRecord);
            if (ls.pPoints == nullptr && ls.numPoints > 0)
                return st.Fail(ZK_INVALID_ARG);
            for (std::uint32_t i = 0; ls.numPoints >= 2 && i + 1 < ls.numPoints; ++i) {
                GLine segment{};
                if (!Run(st, [&](long* s) { ZKGLineBy2Pts(&ls.pPoints[i], &ls.pPoints[i + 1], &segment, s); }) ||
                    !Line(segment, nullptr))
                    return false;
            }
            return true;
        }
        default:
            return Swept(c);
        }
    }
};

}  // namespace

namespace {

// The pieces of a swept curve: counted, then made curve by curve (a complex string's members in
// order) into one array.  Pieces the breaker drops are reported as status 10 with the pieces
// made; on any other failure everything made is released with the array.
template <typename Breaker, typename Record>
void BreakSwept(const Record* record, int* numPieces, GTypedSurface** pieces, Status& st)
{
    if (numPieces != nullptr)
        *numPieces = 0;
    if (pieces != nullptr)
        *pieces = nullptr;
    if (record == nullptr || numPieces == nullptr || pieces == nullptr || record->pCurve == nullptr ||
        record->pCurve->pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const GTypedCurve& curve = *record->pCurve;
    if (curve.type == GEOM_LINESTRING && static_cast<const GLineString*>(curve.pRecord)->pPoints == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const std::uint64_t count = PiecesOf(curve);
    if (count == 0 || count > 0x7fffffff) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    PieceArray out(count);
    if (!out.ok()) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    Breaker breaker{*record, out, st};
    if (curve.type == GEOM_COMPLEXSTRING) {
        const GComplexString& cs = *static_cast<const GComplexString*>(curve.pRecord);
        for (std::uint32_t i = 0; i < cs.numCurves; ++i)
            if (!breaker.Curve(cs.pCurves[i]))
                return;
    } else if (!breaker.Curve(curve)) {
        return;
    }
    if (breaker.dropped > 0)
        st.Fail(ZK_PIECES_DROPPED);
    *numPieces = static_cast<int>(out.made());
    if (out.made() > 0)
        *pieces = out.release();
}

}  // namespace

void ZKProjectionBreak(const GProjection* proj, int* numPieces, GTypedSurface** pieces, long* status)
{
    Status st(status);
    BreakSwept<ProjectionBreaker>(proj, numPieces, pieces, st);
}

void ZKRevolutionBreak(const GRevolution* rev, int* numPieces, GTypedSurface** pieces, long* status)
{
    Status st(status);
    BreakSwept<RevolutionBreaker>(rev, numPieces, pieces, st);
}
