// Planar B-spline operations through the spline library: knot and order editors, clamping,
// Bezier forms, stroking, interpolation, merging, moving through a point, offsets, splitting.
#include <cfloat>
#include <cstring>
#include <vector>

#include "model_support.h"

using namespace planekit;

namespace {

// Readable comes first, so the fields are only read once the pointer has passed it. The knot
// vector must hold exactly poles plus order entries: an order 4 curve with 7 poles needs 11 knots.
bool Usable(const GBspCurve2d* c)
{
    return Readable(c) && c->order >= 2 && c->numPoles >= c->order && c->numKnots == c->numPoles + c->order;
}

// Unusable input is recorded as ZK_INVALID_ARG before the library is reached. On true the caller
// holds a record of its own in lib, which the LibraryCurve owns.
bool ToLibrary(const GBspCurve2d* c, LibraryCurve& lib, Status& st)
{
    if (!Usable(c)) {
        st.Fail(ZK_INVALID_ARG);
        return false;
    }
    return Run(st, [&](long* s) { ZKGBspCurve2dToZDLbsp_curve(c, lib.address(), s); }) && lib.get() != nullptr;
}

// A library record of `room` poles (at least the source's) holding a copy of `src`.
bool RoomyCopy(const ZDLbsp_curve* src, long order, long room, LibraryCurve& out, Status& st)
{
    if (room < src->numPoles)
        room = src->numPoles;
    long rc = 0;
    // Room and pole count are separate things here: the copy keeps the source's poles, and the
    // surplus is what in-place edits such as BSInsertKnot grow into.
    BSAllocCurve(order, room, src->rational, 0, out.address(), &rc);
    if (!st.Library(rc))
        return false;
    BSCopyCurve(&rc, src, out.get());
    return st.Library(rc);
}

// An empty library record with room for `room` poles of the given order.
bool Empty(long order, long room, long rational, LibraryCurve& out, Status& st)
{
    long rc = 0;
    BSAllocCurve(order, room, rational, 0, out.address(), &rc);
    return st.Library(rc);
}

bool FromLibrary(const ZDLbsp_curve* c, GBspCurve2d* out, Status& st)
{
    return Run(st, [&](long* s) { ZKZDLbsp_curveToGBspCurve2d(c, out, s); });
}

// Distinct non-empty spans of the curve.
long Spans(const ZDLbsp_curve* c, long* spans)
{
    // A curve of n poles and order k has at most n - k + 1 non-empty spans, so n + 1 entries are
    // enough for the break values. With 7 poles and order 4 that is at most 4 spans and 5 breaks,
    // against 8 entries. The raw library code is returned, and the caller must pass it to
    // Status::Library.
    std::vector<double> values(static_cast<std::size_t>(c->numPoles) + 1);
    std::vector<int32_t> mults(static_cast<std::size_t>(c->numPoles) + 1);
    long rc = 0;
    BSCountKnotSpans(&rc, &c->order, &c->numPoles, c->knots, spans, values.data(), mults.data());
    return rc;
}

// Keeps the library's chord height for the length of a call, restored on every path.
class ChordHeight {
public:
    // The old value is read in the initializer list, before the body overwrites entry 10 of the
    // library's table; reading it later would save the new value. Callers must test ok() before
    // relying on the height.
    ChordHeight(Status& st, double h) : st_(st), saved_(BSTolerances[10])
    {
        long rc = 0;
        BSChangeTolerance(&rc, 10, h);
        changed_ = st_.Library(rc);
    }
    // A failed restore is reported through the Status reference, so the Status must be declared
    // before this object and outlive it. A call whose own work went well can still end with
    // ZK_LIBRARY_ERROR here.
    ~ChordHeight()
    {
        long rc = 0;
        BSChangeTolerance(&rc, 10, saved_);
        if (rc != 0)
            st_.Fail(ZK_LIBRARY_ERROR);
    }
    bool ok() const { return changed_; }

private:
    Status& st_;
    double saved_;
    bool changed_ = false;
};

}  // namespace

// ---- knots and order ------------------------------------------------------------------------

void ZKBspCurveAddKnot2d(const GBspCurve2d* bsp, long usePosition, double u, tagGPosition2d p, long count,
                         GBspCurve2d* out, long* status)
{
    Status st(status);
    if (out == nullptr || count < 1) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve in(st), work(st);
    if (!ToLibrary(bsp, in, st))
        return;
    // With usePosition set, the caller's u is replaced by the parameter found by projecting p on
    // the curve. Only the local copy changes, so the caller does not learn which parameter was
    // used.
    if (usePosition != 0) {
        const Point3 q = Lift(p);
        long rc = 0;
        BSProjectPointOnCurve(in.get(), q.v, &u, nullptr, nullptr, &rc);
        if (!st.Library(rc))
            return;
    }
    // Each insertion of a knot adds one pole, so count insertions need count poles beyond the
    // source's: 7 poles and a count of 2 need room for 9.
    if (!RoomyCopy(in.get(), bsp->order, static_cast<long>(bsp->numPoles) + count, work, st))
        return;
    long rc = 0;
    const int16_t asTimes = 1;
    BSInsertKnot(&rc, work.get(), &u, &count, &asTimes);
    if (st.Library(rc))
        FromLibrary(work.get(), out, st);
}

void ZKBspCurveIncKnotMultDeg2d(const GBspCurve2d* bsp, GBspCurve2d* out, long* status)
{
    Status st(status);
    LibraryCurve in(st), work(st);
    if (out == nullptr || !ToLibrary(bsp, in, st))
        return;
    const long k = bsp->order, n = static_cast<long>(bsp->numPoles);
    // At most n - k knots lie in the interior, and each can end up k - 1 fold, which gives k + (n
    // - k)(k - 1) poles. For order 4 and 7 poles that is 4 + 3 * 3 = 13, reached when the interior
    // knots are all simple.
    if (!Empty(k, k + (n - k) * (k - 1), in.get()->rational, work, st))
        return;
    long rc = 0;
    BSRaiseKnotMultToDegree(in.get(), work.get(), &rc);
    if (st.Library(rc))
        FromLibrary(work.get(), out, st);
}

void ZKBspCurveIncOrder2d(const GBspCurve2d* bsp, unsigned char newOrder, GBspCurve2d* out, long* status)
{
    Status st(status);
    // An order equal to the present one passes this test; only a lower one is refused. A null bsp
    // is let through to ToLibrary, and the guard keeps its order from being read here.
    if (out == nullptr || (bsp != nullptr && newOrder < bsp->order)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve in(st), work(st);
    if (!ToLibrary(bsp, in, st))
        return;
    long spans = 0;
    if (!st.Library(Spans(in.get(), &spans)))
        return;
    // Raising the degree by one adds one pole per non-empty span. Going from order 4 to order 6
    // with 7 poles and 4 spans needs 2 * 4 + 7 = 15.
    const long room = (newOrder - bsp->order) * spans + static_cast<long>(bsp->numPoles);
    long rc = 0;
    BSAllocCurve(newOrder, room, in.get()->rational, 0, work.address(), &rc);
    if (!st.Library(rc))
        return;
    // The record is made at the new order; the copy brings the old one, the raise the new.
    BSCopyCurve(&rc, in.get(), work.get());
    if (!st.Library(rc))
        return;
    // The library wants the target as a degree, one less than the order, and work serves as both
    // source and result. That is why its room had to be sized for the raised curve beforehand.
    const int16_t degree = static_cast<int16_t>(newOrder - 1), inPlace = 1;
    BSRaiseDegree(&rc, work.get(), &degree, &inPlace);
    if (st.Library(rc))
        FromLibrary(work.get(), out, st);
}

void ZKBspCurveRemKnotsNoChange2d(const GBspCurve2d* bsp, GBspCurve2d* out, long* status)
{
    Status st(status);
    LibraryCurve in(st), work(st);
    if (out == nullptr || !ToLibrary(bsp, in, st))
        return;
    // Removing knots never adds poles, so the source's pole count is room enough.
    if (!Empty(bsp->order, static_cast<long>(bsp->numPoles), in.get()->rational, work, st))
        return;
    long removed = 0, rc = 0;
    BSRemoveKnotsNoChange(in.get(), 0, 0, 0.0, work.get(), &removed, nullptr, &rc);
    if (st.Library(rc))
        FromLibrary(work.get(), out, st);
}

// A curve the library cannot clamp stays as it was, and the refusal is reported (1).
void ZKGBspCurve2dMultEndKnots(GBspCurve2d* bsp, long* status)
{
    Status st(status);
    LibraryCurve in(st);
    if (!ToLibrary(bsp, in, st))
        return;
    long rc = 0;
    BSMakeEndKnotsMultiple(&rc, in.get());
    if (!st.Library(rc))
        return;
    // The clamped curve is built completely in a separate struct, so the caller's curve is
    // untouched if the conversion fails. In that case any arrays already attached to fresh are
    // released before returning.
    GBspCurve2d fresh{};
    fresh.length = -1.0;
    if (!FromLibrary(in.get(), &fresh, st)) {
        long ignored = 0;
        ZKGBspCurveFreeMem2d(&fresh, &ignored);
        return;
    }
    // The old arrays go only now that their replacements exist. The new ones then pass to bsp by
    // pointer, so fresh must not be freed after this point or bsp would be left with dangling
    // arrays.
    long ignored = 0;
    ZKGBspCurveFreeMem2d(bsp, &ignored);
    bsp->pPoles = fresh.pPoles;
    bsp->pWeights = fresh.pWeights;
    bsp->pKnots = fresh.pKnots;
    bsp->numPoles = fresh.numPoles;
    bsp->numKnots = fresh.numKnots;
    bsp->order = fresh.order;
    bsp->rational = fresh.rational;
}

// ---- Bezier forms ---------------------------------------------------------------------------

namespace {

// The Bezier pieces of a curve as library records, released with the object.
class Pieces {
public:
    explicit Pieces(Status& st) : st_(st) {}
    ~Pieces()
    {
        // This walks the whole vector, not just count_ entries, so records the split left unused
        // are released as well.
        for (ZDLbsp_curve* c : all_) {
            long rc = 0;
            BSfreecv(&rc, c);
            if (rc != 0)
                st_.Fail(ZK_LIBRARY_ERROR);
        }
    }
    bool Make(const ZDLbsp_curve* c)
    {
        // This is the largest number of pieces possible, reached when the interior knots are all
        // simple: 7 poles of order 4 give at most 4. Repeated interior knots give fewer.
        long count = c->numPoles - c->order + 1;
        all_.assign(static_cast<std::size_t>(count), nullptr);
        for (auto& r : all_) {
            long rc = 0;
            BSAllocCurve(c->order, c->order, c->rational, 0, &r, &rc);
            if (!st_.Library(rc))
                return false;
        }
        long rc = 0;
        BSCurveToBezierSegments(&rc, c, &count, all_.data());
        if (!st_.Library(rc))
            return false;
        // The library has replaced the upper bound in count with the number of pieces it filled.
        // all_ keeps its full length for the destructor, so readers must index below count(), not
        // below the vector's size.
        count_ = count;
        return true;
    }
    long count() const { return count_; }
    const ZDLbsp_curve* operator[](long i) const { return all_[static_cast<std::size_t>(i)]; }

private:
    Status& st_;
    std::vector<ZDLbsp_curve*> all_;
    long count_ = 0;
};

}  // namespace

void ZKGBspCurveToGBezier2d(const GBspCurve2d* bsp, long* count, GBspCurve2d** segments, long* status)
{
    Status st(status);
    if (count == nullptr || segments == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *segments = nullptr;
    *count = 0;
    LibraryCurve in(st);
    if (!ToLibrary(bsp, in, st))
        return;
    Pieces pieces(st);
    if (!pieces.Make(in.get()))
        return;
    const long n = pieces.count();
    auto* out = static_cast<GBspCurve2d*>(ZKAlloc(static_cast<long>(sizeof(GBspCurve2d) * (n > 0 ? n : 1))));
    if (out == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    // Zeroed entries have null array pointers, so the cleanup loop below can release entry i even
    // when its conversion stopped partway. On success the caller owns both this block and the
    // arrays inside each curve.
    std::memset(out, 0, sizeof(GBspCurve2d) * static_cast<std::size_t>(n > 0 ? n : 1));
    for (long i = 0; i < n; ++i) {
        if (!FromLibrary(pieces[i], &out[i], st)) {
            long ignored = 0;
            for (long j = 0; j <= i; ++j)
                ZKGBspCurveFreeMem2d(&out[j], &ignored);
            ZKFree(out);
            return;
        }
    }
    *segments = out;
    *count = n;
}

void ZKGBspCurveToBezierPoles2d(const GBspCurve2d* bsp, tagGPosition2d** poles, long* count, long* status)
{
    Status st(status);
    if (poles == nullptr || count == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *poles = nullptr;
    *count = 0;
    LibraryCurve in(st);
    if (!ToLibrary(bsp, in, st))
        return;
    Pieces pieces(st);
    if (!pieces.Make(in.get()))
        return;
    // Neighbouring pieces share their end pole, so each piece adds k - 1 poles and the first one
    // adds one more. Four pieces of order 4 give 3 * 4 + 1 = 13.
    const long k = bsp->order, n = (k - 1) * pieces.count() + 1;
    auto* out = static_cast<tagGPosition2d*>(ZKAlloc(static_cast<long>(sizeof(tagGPosition2d) * n)));
    if (out == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    long w = 0;
    // The first piece is written whole; later ones start at j = 1 because their first pole is the
    // last one already written. Library poles are x, y, z triples, hence the stride of 3, and z is
    // dropped.
    for (long s = 0; s < pieces.count(); ++s)
        for (long j = s == 0 ? 0 : 1; j < k; ++j)
            out[w++] = Pos(pieces[s]->poles[3 * j], pieces[s]->poles[3 * j + 1]);
    *poles = out;
    *count = w;
}

void ZKGBspCurveFreeBezierPoles2d(tagGPosition2d** poles, long* status)
{
    Status st(status);
    if (poles == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The caller's own pointer is cleared after the release, so it does not keep pointing at freed
    // memory.
    ZKFree(*poles);
    *poles = nullptr;
}

// ---- stroking and fitting -------------------------------------------------------------------

void ZKGBspCurveChtPts2d(const GBspCurve2d* bsp, double chordHeight, long* count, tagGPosition2d** points, long mode,
                         long* status)
{
    Status st(status);
    if (count == nullptr || points == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *points = nullptr;
    *count = 0;
    LibraryCurve in(st);
    if (!ToLibrary(bsp, in, st))
        return;
    // The stroke takes its accuracy from the library's tolerance table, not from an argument, so
    // the height must be in place before BSStrokeCurve runs. It is put back on whichever return is
    // taken.
    ChordHeight height(st, chordHeight);
    if (!height.ok())
        return;
    long n = 0, rc = 0;
    double* raw = nullptr;
    BSStrokeCurve(in.get(), &n, &raw, mode, &rc);
    if (!st.Library(rc)) {
        // The library may have allocated the array before it failed, so it is released on this
        // path too; raw starts as null for the case where it did not.
        ZKFree(raw);
        return;
    }
    auto* out = static_cast<tagGPosition2d*>(ZKAlloc(static_cast<long>(sizeof(tagGPosition2d) * (n > 0 ? n : 1))));
    if (out == nullptr) {
        ZKFree(raw);
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    for (long i = 0; i < n; ++i)
        out[i] = Pos(raw[3 * i], raw[3 * i + 1]);
    ZKFree(raw);
    *points = out;
    *count = n;
}

void ZKGBspCurveFit2d(const tagGPosition2d* points, long count, unsigned char order, GBspCurve2d* out, long* status)
{
    Status st(status);
    if (points == nullptr || out == nullptr || order < 2 || count < 2) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // A repeated last point is dropped, but only one: five points whose last two coincide are
    // fitted as four. Repeats elsewhere in the list are passed on.
    if (points[count - 1].IsEqual(points[count - 2]))
        --count;
    // The count is tested again because it may just have shrunk. Two equal points leave one and
    // are refused, and order 4 needs at least 3 points.
    if (count < 2 || count < order - 1) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    HeapBlock lifted(sizeof(Point3) * static_cast<std::size_t>(count));
    if (lifted.get() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    // BSInterpolatePoints reads the points as one run of doubles starting at the first coordinate,
    // so Point3 must remain three packed doubles with nothing between consecutive elements.
    auto* pts = static_cast<Point3*>(lifted.get());
    for (long i = 0; i < count; ++i)
        pts[i] = Lift(points[i]);
    LibraryCurve work(st);
    if (!Empty(order, std::max<long>(count + order, order), 0, work, st))
        return;
    long rc = 0;
    BSInterpolatePoints(count, &pts[0].v[0], order, 0, 0, 0, nullptr, nullptr, work.get(), &rc);
    if (st.Library(rc))
        FromLibrary(work.get(), out, st);
}

// ---- merging, moving, offsets ---------------------------------------------------------------

void ZKGBspCurveMerge2d(long count, const GBspCurve2d* curves, GBspCurve2d* out, long* status)
{
    Status st(status);
    if (count <= 1 || curves == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The library takes an array of record pointers, so plain pointers are held here instead of
    // LibraryCurve objects. Nothing frees them automatically: every return after this line has to
    // call release.
    std::vector<ZDLbsp_curve*> recs(static_cast<std::size_t>(count), nullptr);
    auto release = [&]() {
        for (ZDLbsp_curve* c : recs) {
            long rc = 0;
            BSfreecv(&rc, c);
            if (rc != 0)
                st.Fail(ZK_LIBRARY_ERROR);
        }
    };
    for (long i = 0; i < count; ++i) {
        if (!Usable(&curves[i])) {
            st.Fail(ZK_INVALID_ARG);
            release();
            return;
        }
        if (!Run(st,
                 [&](long* s) { ZKGBspCurve2dToZDLbsp_curve(&curves[i], &recs[static_cast<std::size_t>(i)], s); })) {
            release();
            return;
        }
    }
    LibraryCurve merged(st);
    long rc = 0;
    BSMergeCurves(count, recs.data(), merged.address(), &rc);
    if (st.Library(rc) && merged.get() != nullptr)
        FromLibrary(merged.get(), out, st);
    release();
}

void ZKGBspCurveModify2d(const GBspCurve2d* bsp, double u, const tagGPosition2d* p, GBspCurve2d* out, long* status)
{
    Status st(status);
    if (p == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve in(st), result(st);
    if (!ToLibrary(bsp, in, st))
        return;
    const Point3 q = Lift(*p);
    long rc = 0;
    BSModifyCurveThroughPoint(in.get(), u, q.v, 1, 1, result.address(), &rc);
    if (st.Library(rc) && result.get() != nullptr)
        FromLibrary(result.get(), out, st);
}

void ZKGBspCurveOffset2d(const GBspCurve2d* bsp, double distance, const tagGPosition2d* side, long mode,
                         GBspCurve2d* out, long* status)
{
    Status st(status);
    if (side == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve in(st), offset(st);
    if (!ToLibrary(bsp, in, st))
        return;
    const Point3 s = Lift(*side);
    const long dimension = 2;
    long numPieces = 0, rc = 0;
    ZDLbsp_curve** pieces = nullptr;
    BSOffsetCurveAndPieces(&rc, in.get(), &distance, s.v, &mode, &dimension, offset.address(), &numPieces, &pieces);
    // The offset's separate pieces are not used, but they belong to this call. They are released
    // before rc is examined, so a failed offset does not leak what it had already produced.
    if (pieces != nullptr) {
        for (long i = 0; i < numPieces; ++i) {
            long frc = 0;
            BSfreecv(&frc, pieces[i]);
            if (frc != 0)
                st.Fail(ZK_LIBRARY_ERROR);
        }
        ZKFree(pieces);
    }
    if (st.Library(rc) && offset.get() != nullptr)
        FromLibrary(offset.get(), out, st);
}

// ---- splitting ------------------------------------------------------------------------------

void ZKGBspCurveSplitInTwo2d(const GBspCurve2d* bsp, double u, long flag, GBspCurve2d* first, GBspCurve2d* second,
                             long* status)
{
    Status st(status);
    if (first == nullptr || second == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve in(st), a(st), b(st);
    if (!ToLibrary(bsp, in, st))
        return;
    // Neither half needs more poles than the whole curve, and the extra bsp->order leaves slack
    // for the knots inserted at the cut.
    const long n = static_cast<long>(bsp->numPoles) + bsp->order;
    if (!Empty(bsp->order, n, in.get()->rational, a, st) || !Empty(bsp->order, n, in.get()->rational, b, st))
        return;
    long rc = 0;
    // Testing against zero before narrowing keeps every nonzero flag set. A plain cast of 65536 to
    // int16_t would give 0.
    const int16_t f = static_cast<int16_t>(flag != 0);
    BSSplitCurve(&rc, in.get(), &u, a.get(), b.get(), &f);
    if (!st.Library(rc))
        return;
    // A side may come back empty. Then only numPoles is set to 0 and the struct's other fields
    // keep what the caller had in them, so callers must check numPoles before using the arrays.
    if (a.get()->numPoles > 0) {
        if (!FromLibrary(a.get(), first, st))
            return;
    } else {
        first->numPoles = 0;
    }
    // If this conversion fails, first is already filled and stays with the caller, who has to
    // release it.
    if (b.get()->numPoles > 0)
        FromLibrary(b.get(), second, st);
    else
        second->numPoles = 0;
}

void ZKGBspCurveSplitAct2d(const GBspCurve2d* bsp, double u1, double u2, long flag, GBspCurve2d* out, long* status)
{
    Status st(status);
    if (out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve in(st), part(st);
    if (!ToLibrary(bsp, in, st))
        return;
    // The room equals two full copies of the curve sharing one pole, plus the order: 7 poles of
    // order 4 give 13 + 4 = 17.
    if (!Empty(bsp->order, 2 * static_cast<long>(bsp->numPoles) - 1 + bsp->order, in.get()->rational, part, st))
        return;
    long rc = 0;
    const int16_t f = static_cast<int16_t>(flag != 0);
    BSCurvePartBetweenParams(&rc, in.get(), &u1, &u2, part.get(), &f);
    if (st.Library(rc))
        FromLibrary(part.get(), out, st);
}

// ---- two-curve merges, extension, Bezier poles through points, data reduction ---------------

namespace {

void MergeTwo(const GBspCurve2d* a, const GBspCurve2d* b, bool join, GBspCurve2d* out, Status& st)
{
    if (out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve ca(st), cb(st), result(st);
    if (!ToLibrary(a, ca, st) || !ToLibrary(b, cb, st))
        return;
    // The lower and higher orders are sorted out only to size the result. The library still
    // receives the curves in the caller's order, which decides which one comes first.
    const bool aLower = a->order <= b->order;
    const GBspCurve2d* lo = aLower ? a : b;
    const GBspCurve2d* hi = aLower ? b : a;
    const long K = hi->order, k = lo->order, n = static_cast<long>(lo->numPoles), m = static_cast<long>(hi->numPoles);
    // With equal orders the curves share the joint pole: 7 and 5 poles give 11. Otherwise the
    // lower one is raised first, gaining K - k poles for each of at most n - k + 1 spans, with one
    // span's worth to spare. Order 3 with 5 poles against order 5 with 8 gives 5 + 4 * 2 + 8 = 21,
    // while the merged curve needs at most 11 + 8 - 1 = 18.
    const long room = K == k ? n + m - 1 : n + (n - k + 2) * (K - k) + m;
    if (!Empty(K, room, (a->rational == 1 || b->rational == 1) ? 1 : 0, result, st))
        return;
    long rc = 0;
    if (join)
        BSJoinTwoCurves(ca.get(), cb.get(), result.get(), &rc);
    else
        BSMergeTwoCurves(&rc, ca.get(), cb.get(), result.get());
    if (st.Library(rc))
        FromLibrary(result.get(), out, st);
}

}  // namespace

void ZKGBspCurveMerge22d(const GBspCurve2d* first, const GBspCurve2d* second, GBspCurve2d* out, long* status)
{
    Status st(status);
    MergeTwo(first, second, false, out, st);
}

void ZKGBspCurveMergenn2d(const GBspCurve2d* first, const GBspCurve2d* second, GBspCurve2d* out, long* status)
{
    Status st(status);
    MergeTwo(first, second, true, out, st);
}

void ZKGBspCurveExtend2d(const GBspCurve2d* bsp, double distance, long* end, GBspCurve2d* out, long mode, long* status)
{
    Status st(status);
    if (end == nullptr || out == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve in(st), result(st);
    if (!ToLibrary(bsp, in, st))
        return;
    // The library works on a 16-bit selector, so the caller's long goes through this local. It is
    // copied back before rc is checked, so *end is overwritten even when the extension fails.
    int16_t selector = static_cast<int16_t>(*end);
    long rc = 0;
    BSExtendCurve(in.get(), distance, &selector, result.address(), mode, &rc);
    *end = selector;
    if (st.Library(rc) && result.get() != nullptr)
        FromLibrary(result.get(), out, st);
}

void ZKGBspCurveGPosition2dToBezierPnts2d(const tagGPosition2d* points, long count, tagGPosition2d** poles,
                                          long* numPoles, long* status)
{
    Status st(status);
    if (points == nullptr || poles == nullptr || numPoles == nullptr || count <= 1) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    *poles = nullptr;
    *numPoles = 0;
    if (points[count - 1].IsEqual(points[count - 2]))
        --count;
    // Three points must remain after the drop, so three points whose last two coincide are
    // refused.
    if (count < 3) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    HeapBlock lifted(sizeof(Point3) * static_cast<std::size_t>(count));
    if (lifted.get() == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    auto* pts = static_cast<Point3*>(lifted.get());
    for (long i = 0; i < count; ++i)
        pts[i] = Lift(points[i]);
    LibraryCurve work(st);
    if (!Empty(4, count + 4, 0, work, st))
        return;
    long rc = 0;
    BSInterpolatePoints(count, &pts[0].v[0], 4, 0, 0, 0, nullptr, nullptr, work.get(), &rc);
    if (!st.Library(rc))
        return;
    // The interpolated cubic is only an intermediate: it is converted to a public curve so that
    // ZKGBspCurveToBezierPoles2d can cut it up. The pole array it returns goes to the caller, to
    // be released with ZKGBspCurveFreeBezierPoles2d.
    GBspCurve2d cubic{};
    cubic.length = -1.0;
    if (!FromLibrary(work.get(), &cubic, st)) {
        long ignored = 0;
        ZKGBspCurveFreeMem2d(&cubic, &ignored);
        return;
    }
    // The nested call reports into its own variable, which Take then folds into this call's
    // status. The cubic is freed afterwards whether or not the nested call succeeded.
    long nested = 0;
    ZKGBspCurveToBezierPoles2d(&cubic, poles, numPoles, &nested);
    st.Take(nested);
    long ignored = 0;
    ZKGBspCurveFreeMem2d(&cubic, &ignored);
}

void ZKCurveDataReduction2d(const GBspCurve2d* bsp, long order, long maxPoles, const tagGVector2d* startTangent,
                            const tagGVector2d* endTangent, long flag, double chordHeight, long paramKind, long r1,
                            long r2, long r3, tagGPosition2d* first, tagGPosition2d* second, GBspCurve2d* out,
                            long* status)
{
    Status st(status);
    // The two output positions may be null only when flag is zero, since they are written only for
    // a nonzero flag.
    if (startTangent == nullptr || endTangent == nullptr || out == nullptr ||
        (flag != 0 && (first == nullptr || second == nullptr))) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve in(st), result(st);
    if (!ToLibrary(bsp, in, st))
        return;
    ChordHeight height(st, chordHeight);
    if (!height.ok())
        return;
    const Point3 t0 = Lift(*startTangent), t1 = Lift(*endTangent);
    double b[3] = {0, 0, 0}, a[3] = {0, 0, 0};
    long rc = 0;
    BSDataReduction(in.get(), order, maxPoles, t0.v, t1.v, flag, paramKind, r1, r2, b, r3, a, result.address(), &rc);
    if (!st.Library(rc) || result.get() == nullptr)
        return;
    // The curve is converted before the positions are written, so first and second stay untouched
    // if any earlier step fails.
    if (!FromLibrary(result.get(), out, st))
        return;
    if (flag != 0) {
        *first = Pos(b[0], b[1]);
        *second = Pos(a[0], a[1]);
    }
}

// ---- removing the poles at a joint ----------------------------------------------------------

// The room for the order raise is the pole count plus one per non-empty span: the rule of a
// chain of Bezier pieces would be short for a curve whose interior knots are simple.
void ZKBspCurveRemoveOrd1Poles2d(const GBspCurve2d* bsp, tagGPosition2d p, GBspCurve2d* out, long* status)
{
    Status st(status);
    if (out == nullptr || bsp == nullptr || bsp->order == 2) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    LibraryCurve in(st), work(st), reopened(st);
    if (!ToLibrary(bsp, in, st))
        return;
    long rc = 0;
    ZDLbsp_curve* c = nullptr;
    // The removal takes k - 1 poles, the joint and equally many on each side, which only works
    // when k is even. An odd order is therefore raised by one: order 3 would have 2 poles to
    // remove and no symmetric choice, while order 4 has 3. The result then has the raised order.
    if (bsp->order % 2 == 1) {
        long spans = 0;
        if (!st.Library(Spans(in.get(), &spans)))
            return;
        const long newOrder = bsp->order + 1;
        if (!Empty(newOrder, static_cast<long>(bsp->numPoles) + spans, in.get()->rational, work, st))
            return;
        BSCopyCurve(&rc, in.get(), work.get());
        if (!st.Library(rc))
            return;
        const int16_t degree = static_cast<int16_t>(newOrder - 1), inPlace = 1;
        BSRaiseDegree(&rc, work.get(), &degree, &inPlace);
        if (!st.Library(rc))
            return;
        c = work.get();
    } else {
        if (!RoomyCopy(in.get(), bsp->order, static_cast<long>(bsp->numPoles), work, st))
            return;
        c = work.get();
    }
    const long k = c->order;
    long n = c->numPoles;
    // Rational records hold poles already multiplied by their weights, so the division is needed
    // to get the true position for the distance tests.
    auto pole = [&](const ZDLbsp_curve* r, long i) {
        const double w = r->rational ? r->weights[i] : 1.0;
        return Pos(r->poles[3 * i] / w, r->poles[3 * i + 1] / w);
    };
    long o = 0;
    double best = -1.0;
    // In a chain of Bezier pieces every (k - 1)th pole lies on the curve at a joint: 0, 3 and 6
    // for order 4 with 7 poles. The negative start value means nothing found yet, and the strict
    // comparison lets the lowest index win a tie.
    for (long j = 0; j < n; j += k - 1) {
        const double d = Distance(p, pole(c, j));
        if (best < 0.0 || d < best) {
            best = d;
            o = j;
        }
    }
    const bool closed = Distance(pole(c, 0), pole(c, n - 1)) < GetDistanceTolerance();
    // At the seam of a closed curve the end branch below would drop a whole end piece and leave
    // the curve open. The work therefore moves to another record in which the chosen joint is
    // treated as an interior one.
    if (closed && (o == 0 || o == n - 1)) {
        if (!Empty(k, 2 * n - 1, c->rational, reopened, st))
            return;
        const double seam = c->knots[k];
        const int16_t keep = 1;
        BSRemoveKnot(&rc, c, &seam, &keep, reopened.get());
        if (!st.Library(rc))
            return;
        c = reopened.get();
        n = c->numPoles;
        // This is the joint one piece before the end, pole 3 of 7 for order 4. The size test that
        // follows guarantees it is greater than zero, so the interior branch is taken.
        o = n - k;
    }
    const long cnt = k - 1;
    // At least one full piece of k poles must survive. For order 4 that means 7 poles or more,
    // since 6 would leave only 3.
    if (n - cnt < k) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    const long m = c->numKnots;
    const bool rational = c->rational != 0;
    if (o == n - 1 || o == 0) {
        // Dropping the first piece shifts poles, weights and knots down by k - 1. For order 4,
        // knots 0 0 0 0 1 1 1 2 2 2 2 become 0 1 1 1 2 2 2 2, and copying entry 1 into entry 0
        // restores the clamped start 1 1 1 1. The ranges overlap, hence memmove.
        if (o == 0) {
            std::memmove(c->poles, c->poles + 3 * cnt, sizeof(double) * 3 * static_cast<std::size_t>(n - cnt));
            if (rational)
                std::memmove(c->weights, c->weights + cnt, sizeof(double) * static_cast<std::size_t>(n - cnt));
            std::memmove(c->knots, c->knots + cnt, sizeof(double) * static_cast<std::size_t>(m - cnt));
            c->knots[0] = c->knots[1];
        } else {
            // At the far end only the counts shrink. The last knot kept still has the old end
            // value, so it takes its neighbour's: 0 0 0 0 1 1 1 2 becomes 0 0 0 0 1 1 1 1.
            c->knots[m - cnt - 1] = c->knots[m - cnt - 2];
        }
        c->numPoles = static_cast<int32_t>(n - cnt);
        c->numKnots = static_cast<int32_t>(m - cnt);
        // Losing an end piece changes the parameter range, so the knots are normalized again. The
        // counts must be lowered first, because the call reads the new pole count.
        BSNormalizeKnots(&rc, &c->order, &c->numPoles, c->knots);
        if (!st.Library(rc))
            return;
    } else {
        // u poles go on each side of the joint. With order 4, u = 1 and o = 3, poles 2, 3 and 4
        // are removed and 5 and 6 move down to follow 0 and 1, which joins the two neighbouring
        // pieces into one.
        const long u = (k - 2) / 2;
        std::memmove(c->poles + 3 * (o - u), c->poles + 3 * (o + u + 1),
                     sizeof(double) * 3 * static_cast<std::size_t>(n - (o + u + 1)));
        if (rational)
            std::memmove(c->weights + (o - u), c->weights + (o + u + 1),
                         sizeof(double) * static_cast<std::size_t>(n - (o + u + 1)));
        // The k - 1 knots after index o are the joint's own. Removing entries 4 to 6 from 0 0 0 0
        // 1 1 1 2 2 2 2 leaves 0 0 0 0 2 2 2 2, so the range keeps its ends and knots still equal
        // poles plus order.
        std::memmove(c->knots + (o + 1), c->knots + (o + cnt + 1),
                     sizeof(double) * static_cast<std::size_t>(m - (o + cnt + 1)));
        c->numPoles = static_cast<int32_t>(n - cnt);
        c->numKnots = static_cast<int32_t>(m - cnt);
    }
    // c only borrows the record held by work or reopened, so the result has to be converted before
    // those objects go out of scope.
    FromLibrary(c, out, st);
}
