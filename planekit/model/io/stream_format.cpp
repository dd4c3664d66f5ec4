// The stream format of planar records and value types: little-endian fixed widths, written and
// read field by field so that the bytes are the same on the 32-bit target and on any host.
#include "stream_format.h"

#include "modelsupport/byte_stream.h"

#include <cstdint>
#include <cstring>

using planekit::Status;

namespace {

using planekit::AllocArray;

// The transfers of the support layer over the caller's stream: every call moves exactly the
// bytes asked or records status 4, after which nothing more is moved.
using Writer = modelsupport::StreamWriter<planekit::FlatInterface>;

// The planar reader takes its fields by address.
class Reader : public modelsupport::StreamReader<planekit::FlatInterface> {
public:
    using Base = modelsupport::StreamReader<planekit::FlatInterface>;
    using Base::Base;

    bool U8(unsigned char* v) { return Base::U8(*v); }
    bool U32(std::uint32_t* v) { return Base::U32(*v); }
    bool I32(std::int32_t* v) { return Base::I32(*v); }
    bool F64(double* v) { return Base::F64(*v); }
    bool XY(double* x, double* y) { return Base::XY(*x, *y); }
    // Pos and Vec both go through XY, so a position and a vector have the same form in the stream:
    // x, then y, each as a double.
    bool Pos(tagGPosition2d* p) { return XY(&p->x, &p->y); }
    bool Vec(tagGVector2d* v) { return XY(&v->x, &v->y); }
    // A zero-filled array for `count` elements, stored by the caller at once; 6 when it cannot
    // be had or the count is beyond what any writer produces.
    template <typename T>
    T* Array(std::uint64_t count)
    {
        T* block = static_cast<T*>(AllocArray(count, sizeof(T)));
        if (block == nullptr)
            status().Fail(ZK_NO_MEMORY);
        return block;
    }
};

// ---- writers of the record bodies --------------------------------------------------------

void WriteTyped(Writer& w, Status& st, const GTypedCurve2d& tc, int depth);

// Writes the count, form and scope, then the members. It and WriteTyped call each other: depth is
// the level of this string, and its members are written one level deeper, which lets the limit in
// WriteTyped end the recursion.
void WriteComplexBody(Writer& w, Status& st, const GComplexString2d& cs, int depth)
{
    // Tested before the first write, so a string with a count but no array puts none of its own
    // bytes in the stream.
    if (cs.numCurves != 0 && cs.pCurves == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!w.U32(cs.numCurves) || !w.U8(cs.form) || !w.U8(cs.scope))
        return;
    // WriteTyped returns nothing, so the loop has to look at the status to stop after a member
    // that failed.
    for (std::uint32_t i = 0; i < cs.numCurves && st.ok(); ++i)
        WriteTyped(w, st, cs.pCurves[i], depth + 1);
}

// The field order is the contract with ReadBspBody: poles, rational flag, weights, knots, length,
// base curve, and the four single bytes last. The weights carry no count of their own because
// there is one per pole.
void WriteBspBody(Writer& w, Status& st, const GBspCurve2d& b, int depth)
{
    // All three arrays are checked before anything is written. Weights are required only when the
    // curve is rational and has poles; otherwise pWeights may be null, as it is not read.
    if ((b.numPoles != 0 && b.pPoles == nullptr) || (b.rational != 0 && b.numPoles != 0 && b.pWeights == nullptr) ||
        (b.numKnots != 0 && b.pKnots == nullptr)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!w.U32(b.numPoles))
        return;
    for (std::uint32_t i = 0; i < b.numPoles; ++i)
        if (!w.XY(b.pPoles[i].x, b.pPoles[i].y))
            return;
    if (!w.I32(b.rational))
        return;
    if (b.rational != 0)
        for (std::uint32_t i = 0; i < b.numPoles; ++i)
            if (!w.F64(b.pWeights[i]))
                return;
    if (!w.U32(b.numKnots))
        return;
    for (std::uint32_t i = 0; i < b.numKnots; ++i)
        if (!w.F64(b.pKnots[i]))
            return;
    // A byte of 1 or 0 tells the reader whether a typed curve follows at this point.
    if (!w.F64(b.length) || !w.U8(b.pCurve != nullptr ? 1 : 0))
        return;
    if (b.pCurve != nullptr) {
        WriteTyped(w, st, *b.pCurve, depth + 1);
        if (!st.ok())
            return;
    }
    // The && chain stops at the first byte that cannot be written. Its result is dropped because
    // the writer has already recorded the failure in the status.
    w.U8(b.order) && w.U8(b.form) && w.U8(b.scope) && w.U8(b.properties);
}

// The layout depends on the values written: fitType 0 ends the record, and the tolerance,
// tangents, parameters and knots appear only when an earlier field announces them. ReadFitBody
// takes the same branches in the same order, so a change here must be made there too.
void WriteFitBody(Writer& w, Status& st, const GFitCurve2d& f)
{
    // numKnots is signed and counts only when there is a knot array, so a negative value is
    // refused only then; without knots it is never written.
    if ((f.numPoints != 0 && f.pPoints == nullptr) || (f.pKnots != nullptr && f.numKnots < 0)) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!w.U32(f.numPoints))
        return;
    for (std::uint32_t i = 0; i < f.numPoints; ++i)
        if (!w.XY(f.pPoints[i].x, f.pPoints[i].y))
            return;
    // A curve of fitType 0 stops here. With no points its body is 4 bytes of count and 1 of type;
    // the tag from WriteTyped makes 6, the figure used for kLeastTypedCurveBytes.
    if (!w.U8(f.fitType) || f.fitType == 0)
        return;
    if (!w.U8(f.order))
        return;
    if (f.fitType == 2 && !w.F64(f.fitTol))
        return;
    if (!w.U8(f.closedForm) || !w.I32(f.inpStTan))
        return;
    // The flag goes out whole as 32 bits, and any nonzero value means that two doubles follow.
    if (f.inpStTan != 0 && !w.XY(f.startTan.x, f.startTan.y))
        return;
    if (!w.I32(f.inpEndTan))
        return;
    if (f.inpEndTan != 0 && !w.XY(f.endTan.x, f.endTan.y))
        return;
    if (!w.U8(f.pars != nullptr ? 1 : 0))
        return;
    // One parameter per point, so no separate count is written; the reader reuses the point count.
    if (f.pars != nullptr)
        for (std::uint32_t i = 0; i < f.numPoints; ++i)
            if (!w.F64(f.pars[i]))
                return;
    // Without knots the 0 byte is the end of the record, and numKnots is left out.
    if (!w.U8(f.pKnots != nullptr ? 1 : 0) || f.pKnots == nullptr)
        return;
    if (!w.I32(f.numKnots))
        return;
    for (std::int32_t i = 0; i < f.numKnots; ++i)
        if (!w.F64(f.pKnots[i]))
            return;
}

// Writes a one-byte type tag and then the body which that tag selects. The depth limit is the one
// ReadTyped applies, so nesting that the reader would refuse is refused here as well, and a curve
// that contains itself ends in an error, not in endless recursion.
void WriteTyped(Writer& w, Status& st, const GTypedCurve2d& tc, int depth)
{
    if (depth > planekit::kMaxReadDepth || tc.pRecord == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The tag is written before the type is known to be supported, so an unsupported type fails in
    // the default branch with its tag byte already in the stream.
    if (!w.U8(tc.type))
        return;
    switch (tc.type) {
    case GEOM_LINE2D: {
        // pRecord is untyped, and the tag alone decides the cast, so type must match the record it
        // points to. The same holds for every case below.
        const GLine2d& l = *static_cast<const GLine2d*>(tc.pRecord);
        w.XY(l.rootPoint.x, l.rootPoint.y) && w.XY(l.direction.x, l.direction.y) && w.F64(l.start) && w.F64(l.end);
        break;
    }
    case GEOM_LINESTRING2D: {
        const GLineString2d& ls = *static_cast<const GLineString2d*>(tc.pRecord);
        if (ls.numPoints != 0 && ls.pPoints == nullptr) {
            st.Fail(ZK_INVALID_ARG);
            break;
        }
        if (!w.U32(ls.numPoints) || !w.U8(ls.form) || !w.U8(ls.scope))
            break;
        // The break inside this loop leaves only the loop; the one after it leaves the switch.
        // Nothing is written in between, so a failed point ends the record.
        for (std::uint32_t i = 0; i < ls.numPoints; ++i)
            if (!w.XY(ls.pPoints[i].x, ls.pPoints[i].y))
                break;
        break;
    }
    case GEOM_RECTANGLE2D: {
        const GRectangle2d& r = *static_cast<const GRectangle2d*>(tc.pRecord);
        w.XY(r.anchorPoint.x, r.anchorPoint.y) && w.XY(r.widthVector.x, r.widthVector.y) && w.F64(r.heightWidthRatio);
        break;
    }
    case GEOM_COMPLEXSTRING2D:
        WriteComplexBody(w, st, *static_cast<const GComplexString2d*>(tc.pRecord), depth);
        break;
    case GEOM_ELLIPSE2D: {
        const GEllipse2d& e = *static_cast<const GEllipse2d*>(tc.pRecord);
        w.XY(e.center.x, e.center.y) && w.XY(e.majorAxis.x, e.majorAxis.y) && w.F64(e.minorMajorRatio) &&
            w.U8(e.orientation);
        break;
    }
    case GEOM_ARC2D: {
        const GArc2d& a = *static_cast<const GArc2d*>(tc.pRecord);
        // The fields of the ellipse in the same order, followed by the two angles: 16 + 16 + 8 + 1
        // + 8 + 8 = 57 bytes after the tag.
        w.XY(a.center.x, a.center.y) && w.XY(a.majorAxis.x, a.majorAxis.y) && w.F64(a.minorMajorRatio) &&
            w.U8(a.orientation) && w.F64(a.startAngle) && w.F64(a.endAngle);
        break;
    }
    case GEOM_BSPCURVE2D:
        WriteBspBody(w, st, *static_cast<const GBspCurve2d*>(tc.pRecord), depth);
        break;
    case GEOM_FITCURVE2D:
        WriteFitBody(w, st, *static_cast<const GFitCurve2d*>(tc.pRecord));
        break;
    default:
        st.Fail(ZK_INVALID_ARG);
        break;
    }
}

// The boundaries are bare complex-string bodies without type tags. Each starts again at depth 0,
// since they lie side by side and do not nest in one another.
void WriteBoundariesBody(Writer& w, Status& st, const GBoundaries2d& b)
{
    if (b.numBoundaries != 0 && b.pBoundaries == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!w.U32(b.numBoundaries))
        return;
    for (std::uint32_t i = 0; i < b.numBoundaries && st.ok(); ++i)
        WriteComplexBody(w, st, b.pBoundaries[i], 0);
}

// ---- readers of the record bodies --------------------------------------------------------

void ReadTyped(Reader& r, GTypedCurve2d* tc, int depth);

// The fewest bytes a typed curve takes in the stream (a fitted curve of no points: type, count
// and fit type), and a complex-string body (count, form and scope).
constexpr std::uint64_t kLeastTypedCurveBytes = 6;
constexpr std::uint64_t kLeastComplexBodyBytes = 6;

// A count of records that the rest of the stream cannot hold, each at its least size, is the
// short stream it is (4), found before anything is allocated for it; a stream that cannot tell
// its size is read on, its arrays growing as the records arrive.  Counts that fit the first
// block of an array are not asked about (asking a file stream its size costs a seek, which
// drops its buffer), and a count beyond the read bound is left to the allocation, which refuses
// it as no block can hold it (6).
bool StreamCanHold(Reader& r, std::uint64_t count, std::uint64_t leastBytes)
{
    // The order of the tests matters: the stream is asked only when both cheap tests on the count
    // have passed. The product is taken in 64 bits, so a 32-bit count times 6 cannot overflow. For
    // example, a count of 1,000,000 that reaches the last test needs 6,000,000 bytes left, or the
    // read fails.
    unsigned long long left = 0;
    if (count <= planekit::kReadChunk || count > planekit::kMaxReadCount || !comapi::BytesLeft(r.stream(), &left) ||
        count * leastBytes <= left)
        return true;
    r.status().Fail(ZK_STREAM_ERROR);
    return false;
}

// Counterpart of WriteComplexBody. The array pointer and count are cleared before the first read,
// so that a failure at any later point leaves a record that can be released. An array the record
// held before is not freed here, so the caller must pass a record that owns nothing.
void ReadComplexBody(Reader& r, GComplexString2d* cs, int depth)
{
    Status& st = r.status();
    cs->pCurves = nullptr;
    cs->numCurves = 0;
    std::uint32_t n = 0;
    if (!r.U32(&n) || !r.U8(&cs->form) || !r.U8(&cs->scope))
        return;
    // An empty string keeps its null pointer and zero count, and no block is taken for it.
    if (n == 0 || !StreamCanHold(r, n, kLeastTypedCurveBytes))
        return;
    // While members arrive, numCurves is the room in the block, not the number read. A release
    // after a failure therefore also visits unread members, which are zero and so have a null
    // pRecord. The callback returns the status because ReadTyped returns nothing.
    planekit::FillArray(st, &cs->pCurves, &cs->numCurves, n, [&](GTypedCurve2d& member) {
        ReadTyped(r, &member, depth + 1);
        return st.ok();
    });
}

// Reads the fields in the order of WriteBspBody. All four pointers and both counts are cleared
// first, so that stopping at any field leaves only arrays that were really allocated.
void ReadBspBody(Reader& r, GBspCurve2d* b, int depth)
{
    Status& st = r.status();
    b->pPoles = nullptr;
    b->pWeights = nullptr;
    b->pKnots = nullptr;
    b->pCurve = nullptr;
    b->numPoles = 0;
    b->numKnots = 0;
    std::uint32_t numPoles = 0;
    if (!r.U32(&numPoles))
        return;
    if (!planekit::FillArray(st, &b->pPoles, &b->numPoles, numPoles, [&](tagGPosition2d& p) { return r.Pos(&p); }))
        return;
    if (!r.I32(&b->rational))
        return;
    if (b->rational != 0) {
        // The record has no field for the number of weights, hence the null count argument; the
        // number read is numPoles.
        if (!planekit::FillArray(st, &b->pWeights, static_cast<std::uint32_t*>(nullptr), numPoles,
                                 [&](double& w) { return r.F64(&w); }))
            return;
    }
    std::uint32_t numKnots = 0;
    if (!r.U32(&numKnots))
        return;
    // The order comes last in the stream; it can only be matched against the counts then, but
    // a knot count that no order of one byte can explain is refused before its allocation.
    if (numKnots <= numPoles || numKnots - numPoles > 255) {
        // The test for numKnots <= numPoles comes first so that the unsigned subtraction cannot
        // wrap. With 10 poles, 11 to 265 knots pass, and 10 or 266 are refused.
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!planekit::FillArray(st, &b->pKnots, &b->numKnots, numKnots, [&](double& k) { return r.F64(&k); }))
        return;
    unsigned char flag = 0;
    if (!r.F64(&b->length) || !r.U8(&flag))
        return;
    if (flag == 1) {
        // The block is attached to the record before it is filled, so a base curve that fails half
        // way can still be reached for release.
        b->pCurve = r.Array<GTypedCurve2d>(1);
        if (b->pCurve == nullptr)
            return;
        ReadTyped(r, b->pCurve, depth + 1);
        if (!st.ok())
            return;
    }
    if (!r.U8(&b->order) || !r.U8(&b->form) || !r.U8(&b->scope) || !r.U8(&b->properties))
        return;
    // Now that the order is known, the counts must agree exactly: 4 poles of order 4 need 8 knots,
    // and 9 are refused although they passed the earlier range test. The arrays stay attached
    // after the refusal.
    if (b->order == 0 || numPoles == 0 || numKnots != numPoles + b->order)
        st.Fail(ZK_INVALID_ARG);
}

// Follows the branches of WriteFitBody. Fields that the stream leaves out are not assigned; they
// stay zero because ReadTyped passes a zero-filled block.
void ReadFitBody(Reader& r, GFitCurve2d* f)
{
    Status& st = r.status();
    f->pPoints = nullptr;
    f->pars = nullptr;
    f->pKnots = nullptr;
    f->numKnots = 0;
    f->numPoints = 0;
    std::uint32_t n = 0;
    if (!r.U32(&n))
        return;
    if (!planekit::FillArray(st, &f->pPoints, &f->numPoints, n, [&](tagGPosition2d& p) { return r.Pos(&p); }))
        return;
    if (!r.U8(&f->fitType) || f->fitType == 0)
        return;
    if (!r.U8(&f->order))
        return;
    if (f->fitType == 2 && !r.F64(&f->fitTol))
        return;
    if (!r.U8(&f->closedForm) || !r.I32(&f->inpStTan))
        return;
    if (f->inpStTan != 0 && !r.Vec(&f->startTan))
        return;
    if (!r.I32(&f->inpEndTan))
        return;
    if (f->inpEndTan != 0 && !r.Vec(&f->endTan))
        return;
    unsigned char flag = 0;
    if (!r.U8(&flag))
        return;
    // Only 1 announces parameters. The count n is used again, as the stream holds no second one.
    if (flag == 1) {
        if (!planekit::FillArray(st, &f->pars, static_cast<std::uint32_t*>(nullptr), n,
                                 [&](double& v) { return r.F64(&v); }))
            return;
    }
    if (!r.U8(&flag) || flag != 1)
        return;
    std::int32_t numKnots = 0;
    if (!r.I32(&numKnots))
        return;
    // Refused before the cast to unsigned below, which would turn -1 into 4294967295.
    if (numKnots < 0) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    planekit::FillArray(st, &f->pKnots, &f->numKnots, static_cast<std::uint32_t>(numKnots),
                        [&](double& k) { return r.F64(&k); });
}

// Reads the tag, allocates the record and fills it by type, going back through ReadComplexBody and
// ReadBspBody for nested curves. On failure nothing is freed: whatever was built stays attached to
// tc for the caller to release.
void ReadTyped(Reader& r, GTypedCurve2d* tc, int depth)
{
    Status& st = r.status();
    // Cleared before the depth test, so that even a curve refused for its depth has no stale
    // pointer for a release to follow.
    tc->pRecord = nullptr;
    if (depth > planekit::kMaxReadDepth) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!r.U8(&tc->type))
        return;
    // One block size serves all the types, so the allocation needs no knowledge of the tag. The
    // zero fill gives the cases below null arrays and zero counts to start from.
    tc->pRecord = AllocArray(1, ZK_CURVE2D_BLOCK_SIZE);
    if (tc->pRecord == nullptr) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    switch (tc->type) {
    case GEOM_LINE2D: {
        GLine2d* l = static_cast<GLine2d*>(tc->pRecord);
        r.Pos(&l->rootPoint) && r.XY(&l->direction.x, &l->direction.y) && r.F64(&l->start) && r.F64(&l->end);
        break;
    }
    case GEOM_LINESTRING2D: {
        GLineString2d* ls = static_cast<GLineString2d*>(tc->pRecord);
        std::uint32_t n = 0;
        if (!r.U32(&n) || !r.U8(&ls->form) || !r.U8(&ls->scope))
            break;
        // Goes straight to FillArray without StreamCanHold: the points are read one by one into a
        // growing block, so a false count fails when the stream runs out.
        planekit::FillArray(st, &ls->pPoints, &ls->numPoints, n, [&](tagGPosition2d& p) { return r.Pos(&p); });
        break;
    }
    case GEOM_RECTANGLE2D: {
        GRectangle2d* rc = static_cast<GRectangle2d*>(tc->pRecord);
        r.Pos(&rc->anchorPoint) && r.Vec(&rc->widthVector) && r.F64(&rc->heightWidthRatio);
        break;
    }
    case GEOM_COMPLEXSTRING2D:
        ReadComplexBody(r, static_cast<GComplexString2d*>(tc->pRecord), depth);
        break;
    case GEOM_ELLIPSE2D: {
        GEllipse2d* e = static_cast<GEllipse2d*>(tc->pRecord);
        r.Pos(&e->center) && r.Vec(&e->majorAxis) && r.F64(&e->minorMajorRatio) && r.U8(&e->orientation);
        break;
    }
    case GEOM_ARC2D: {
        GArc2d* a = static_cast<GArc2d*>(tc->pRecord);
        r.Pos(&a->center) && r.Vec(&a->majorAxis) && r.F64(&a->minorMajorRatio) && r.U8(&a->orientation) &&
            r.F64(&a->startAngle) && r.F64(&a->endAngle);
        break;
    }
    case GEOM_BSPCURVE2D:
        ReadBspBody(r, static_cast<GBspCurve2d*>(tc->pRecord), depth);
        break;
    case GEOM_FITCURVE2D:
        ReadFitBody(r, static_cast<GFitCurve2d*>(tc->pRecord));
        break;
    default:
        // An unknown tag is an invalid argument, not a stream error; the empty block remains on
        // pRecord.
        st.Fail(ZK_INVALID_ARG);
        break;
    }
}

void ReadBoundariesBody(Reader& r, GBoundaries2d* b)
{
    Status& st = r.status();
    b->pBoundaries = nullptr;
    b->numBoundaries = 0;
    std::uint32_t n = 0;
    // The tests run in this order so that a failed or zero count returns with the record empty and
    // the size of the stream is not asked.
    if (!r.U32(&n) || n == 0 || !StreamCanHold(r, n, kLeastComplexBodyBytes))
        return;
    // ReadComplexBody clears each string itself, and those not yet reached are zero, so the whole
    // block can be released after a failure.
    planekit::FillArray(st, &b->pBoundaries, &b->numBoundaries, n, [&](GComplexString2d& string) {
        ReadComplexBody(r, &string, 0);
        return st.ok();
    });
}

// The entry check shared by every function: a null stream or record is `code`.
bool Usable(Status& st, const void* stream, const void* record, long code = ZK_INVALID_ARG)
{
    // Runs before any Writer or Reader is made, so a refused call moves no bytes.
    if (stream == nullptr || record == nullptr) {
        st.Fail(code);
        return false;
    }
    return true;
}

void WriteMatrix(Writer& w, const tagGMatrix2d& m)
{
    // Row by row, four doubles, 32 bytes; ReadMatrix must keep the same index order.
    w.F64(m.m[0][0]) && w.F64(m.m[0][1]) && w.F64(m.m[1][0]) && w.F64(m.m[1][1]);
}

void ReadMatrix(Reader& r, tagGMatrix2d* m)
{
    r.F64(&m->m[0][0]) && r.F64(&m->m[0][1]) && r.F64(&m->m[1][0]) && r.F64(&m->m[1][1]);
}

}  // namespace

// ---- value types -------------------------------------------------------------------------

void ZKGPositionWriteToStream2d(IStream* stream, const tagGPosition2d* p, long* status)
{
    // The pattern of all the exported functions: a Status over the caller's status, the entry
    // check, then a Writer or Reader that reports to that same Status. The functions return
    // nothing, so the status is the caller's only sign of failure.
    Status st(status);
    if (!Usable(st, stream, p))
        return;
    Writer w(stream, st);
    w.XY(p->x, p->y);
}

void ZKGPositionReadFromStream2d(IStream* stream, tagGPosition2d* p, long* status)
{
    Status st(status);
    if (!Usable(st, stream, p))
        return;
    Reader r(stream, st);
    r.Pos(p);
}

void ZKGVectorWriteToStream2d(IStream* stream, const tagGVector2d* v, long* status)
{
    Status st(status);
    if (!Usable(st, stream, v))
        return;
    Writer w(stream, st);
    w.XY(v->x, v->y);
}

void ZKGVectorReadFromStream2d(IStream* stream, tagGVector2d* v, long* status)
{
    Status st(status);
    if (!Usable(st, stream, v))
        return;
    Reader r(stream, st);
    r.Vec(v);
}

void ZKGUnitVectorWriteToStream2d(IStream* stream, const tagGUnitVector2d* u, long* status)
{
    Status st(status);
    if (!Usable(st, stream, u))
        return;
    Writer w(stream, st);
    // The components are written as they are; neither this function nor its reader checks or
    // restores unit length.
    w.XY(u->x, u->y);
}

void ZKGUnitVectorReadFromStream2d(IStream* stream, tagGUnitVector2d* u, long* status)
{
    Status st(status);
    if (!Usable(st, stream, u))
        return;
    Reader r(stream, st);
    r.XY(&u->x, &u->y);
}

void ZKGMatrixWriteToStream2d(IStream* stream, const tagGMatrix2d* m, long* status)
{
    Status st(status);
    if (!Usable(st, stream, m))
        return;
    Writer w(stream, st);
    WriteMatrix(w, *m);
}

void ZKGMatrixReadFromStream2d(IStream* stream, tagGMatrix2d* m, long* status)
{
    Status st(status);
    if (!Usable(st, stream, m))
        return;
    Reader r(stream, st);
    ReadMatrix(r, m);
}

void ZKGBoxWriteToStream2d(IStream* stream, const tagGBox2d* box, long* status)
{
    Status st(status);
    if (!Usable(st, stream, box))
        return;
    Writer w(stream, st);
    w.XY(box->low.x, box->low.y) && w.XY(box->high.x, box->high.y);
}

void ZKGBoxReadFromStream2d(IStream* stream, tagGBox2d* box, long* status)
{
    Status st(status);
    // The one function here that passes its own code for a null argument; callers that test for
    // the general code will not see it from this call.
    if (!Usable(st, stream, box, ZK_BOX_READ_REFUSED))
        return;
    Reader r(stream, st);
    // The corners are stored as they come, without a check that low lies below high. If the second
    // fails, low has already been overwritten.
    r.Pos(&box->low) && r.Pos(&box->high);
}

void ZKGTransfWriteToStream2d(IStream* stream, const tagGTransf2d* t, long* status)
{
    Status st(status);
    if (!Usable(st, stream, t))
        return;
    Writer w(stream, st);
    // WriteMatrix returns nothing and needs no test here: once a write has failed, the writer
    // moves nothing more. A full transformation takes 32 + 16 + 8 + 3 = 59 bytes.
    WriteMatrix(w, t->matrix);
    w.XY(t->translation.x, t->translation.y) && w.F64(t->scaling) && w.U8(t->hasRot) && w.U8(t->hasRef) &&
        w.U8(t->hasShe);
}

void ZKGTransfReadFromStream2d(IStream* stream, tagGTransf2d* t, long* status)
{
    Status st(status);
    if (!Usable(st, stream, t))
        return;
    Reader r(stream, st);
    ReadMatrix(r, &t->matrix);
    r.Vec(&t->translation) && r.F64(&t->scaling) && r.U8(&t->hasRot) && r.U8(&t->hasRef) && r.U8(&t->hasShe);
}

// ---- records -----------------------------------------------------------------------------

void ZKGTypedCurveWriteToStream2d(IStream* stream, const GTypedCurve2d* tc, long* status)
{
    Status st(status);
    if (!Usable(st, stream, tc))
        return;
    Writer w(stream, st);
    WriteTyped(w, st, *tc, 0);
}

void ZKGTypedCurveReadFromStream2d(IStream* stream, GTypedCurve2d* tc, long* status)
{
    Status st(status);
    if (!Usable(st, stream, tc))
        return;
    Reader r(stream, st);
    // Depth 0 is the outermost curve, so members of a top-level complex string are read at depth
    // 1. After a failure tc may hold a part-built curve, which the caller has to release.
    ReadTyped(r, tc, 0);
}

void ZKGComplexStringWriteToStream2d(IStream* stream, const GComplexString2d* cs, long* status)
{
    Status st(status);
    if (!Usable(st, stream, cs))
        return;
    Writer w(stream, st);
    WriteComplexBody(w, st, *cs, 0);
}

void ZKGComplexStringReadFromStream2d(IStream* stream, GComplexString2d* cs, long* status)
{
    Status st(status);
    if (!Usable(st, stream, cs))
        return;
    Reader r(stream, st);
    // Expects a body without a type tag, as ZKGComplexStringWriteToStream2d writes it. A complex
    // string written as a typed curve has one tag byte more in front and must be read as a typed
    // curve.
    ReadComplexBody(r, cs, 0);
}

void ZKGBoundariesWriteToStream2d(IStream* stream, const GBoundaries2d* b, long* status)
{
    Status st(status);
    if (!Usable(st, stream, b))
        return;
    Writer w(stream, st);
    WriteBoundariesBody(w, st, *b);
}

void ZKGBoundariesReadFromStream2d(IStream* stream, GBoundaries2d* b, long* status)
{
    Status st(status);
    if (!Usable(st, stream, b))
        return;
    Reader r(stream, st);
    // As with the other records, b must own nothing on entry, and after a failure it keeps the
    // strings read so far until the caller releases them.
    ReadBoundariesBody(r, b);
}
