// The stream form of the value types of vectorbase.  The position, vector and unit-vector
// readers answer 2 for a null argument and 1 for a failed read, and the composites that read
// through them pass those codes on; every other failed transfer is 4, a null argument 5.
#include "stream_io.h"

using namespace spacekit;

namespace {

// The position, vector and unit-vector readers' own codes.
constexpr long kPointNullArg = ZK_OUTSIDE;           // 2
// ReadTriple gives this to its StreamReader in place of the reader's default code, which is how a
// short read of a point differs from one of a matrix.
constexpr long kPointReadFailed = ZK_LIBRARY_ERROR;  // 1

// Shared by the three readers of x, y, z values. The components are stored as they arrive: a unit
// vector is not normalised again, so its length is whatever the stream held.
template <typename T>
void ReadTriple(IStream* stream, T* v, long* status)
{
    Status st(status);
    if (stream == nullptr || v == nullptr) {
        st.Fail(kPointNullArg);
        return;
    }
    StreamReader r(stream, st, kPointReadFailed);
    // Read into a local first, so a stream that ends after x or y leaves the caller's value
    // untouched.
    T got{};
    if (r.XYZ(got))
        *v = got;
}

// Unlike ReadTriple it keeps the general codes, so a null argument is 5 here but 2 on the reading
// side.
template <typename T>
void WriteTriple(IStream* stream, const T* v, long* status)
{
    Status st(status);
    if (stream == nullptr || v == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    StreamWriter w(stream, st);
    w.XYZ(*v);
}

// A nested flat call with its own status.

}  // namespace

void ZKGPositionReadFromStream(IStream* stream, tagGPosition* p, long* status)
{
    ReadTriple(stream, p, status);
}
void ZKGPositionWriteToStream(IStream* stream, const tagGPosition* p, long* status)
{
    WriteTriple(stream, p, status);
}
void ZKGVectorReadFromStream(IStream* stream, tagGVector* v, long* status)
{
    ReadTriple(stream, v, status);
}
void ZKGVectorWriteToStream(IStream* stream, const tagGVector* v, long* status)
{
    WriteTriple(stream, v, status);
}
void ZKGUnitVectorReadFromStream(IStream* stream, tagGUnitVector* u, long* status)
{
    ReadTriple(stream, u, status);
}
void ZKGUnitVectorWriteToStream(IStream* stream, const tagGUnitVector* u, long* status)
{
    WriteTriple(stream, u, status);
}

// A null argument answers 2, as for a single position, and not the 5 of the other composites.
void ZKGBoxReadFromStream(IStream* stream, tagGBox* box, long* status)
{
    Status st(status);
    if (stream == nullptr || box == nullptr) {
        st.Fail(kPointNullArg);
        return;
    }
    // The low corner comes before the high one in the stream. The && stops after a failed low
    // corner; if only the high one fails, box->low has already been replaced.
    Run(st, [&](long* s) { ZKGPositionReadFromStream(stream, &box->low, s); }) &&
        Run(st, [&](long* s) { ZKGPositionReadFromStream(stream, &box->high, s); });
}

void ZKGBoxWriteToStream(IStream* stream, const tagGBox* box, long* status)
{
    Status st(status);
    if (stream == nullptr || box == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // Must keep the order of ZKGBoxReadFromStream, low then high, since nothing in the stream
    // tells the corners apart.
    Run(st, [&](long* s) { ZKGPositionWriteToStream(stream, &box->low, s); }) &&
        Run(st, [&](long* s) { ZKGPositionWriteToStream(stream, &box->high, s); });
}

void ZKGMatrixReadFromStream(IStream* stream, tagGMatrix* m, long* status)
{
    Status st(status);
    if (stream == nullptr || m == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    StreamReader r(stream, st);
    // All nine values must arrive before the matrix is touched, so a failed read never leaves a
    // mixture of old and new entries.
    double v[9];
    if (r.Doubles(v, 9))
        std::memcpy(m->m, v, sizeof v);
}

void ZKGMatrixWriteToStream(IStream* stream, const tagGMatrix* m, long* status)
{
    Status st(status);
    if (stream == nullptr || m == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    StreamWriter w(stream, st);
    // Passes the 3 by 3 array as nine consecutive doubles, row after row, which is the layout the
    // reader copies back with memcpy.
    w.Doubles(&m->m[0][0], 9);
}

void ZKG4x4ReadFromStream(IStream* stream, tagG4x4* d, long* status)
{
    Status st(status);
    if (stream == nullptr || d == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    StreamReader r(stream, st);
    // As with the matrix, a local buffer keeps the target unchanged unless all sixteen values were
    // read.
    double v[16];
    if (r.Doubles(v, 16))
        std::memcpy(d->d, v, sizeof v);
}

void ZKG4x4WriteToStream(IStream* stream, const tagG4x4* d, long* status)
{
    Status st(status);
    if (stream == nullptr || d == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    StreamWriter w(stream, st);
    w.Doubles(d->d, 16);
}

// The stream holds nine matrix doubles, three translation doubles, the scaling and three
// single-byte flags. The parts are read straight into t, so a failure midway leaves the earlier
// ones replaced. The code depends on the part: 4 for the matrix or the tail, 1 for the
// translation.
void ZKGTransfReadFromStream(IStream* stream, tagGTransf* t, long* status)
{
    Status st(status);
    if (stream == nullptr || t == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!Run(st, [&](long* s) { ZKGMatrixReadFromStream(stream, &t->matrix, s); }) ||
        !Run(st, [&](long* s) { ZKGVectorReadFromStream(stream, &t->translation, s); }))
        return;
    // The nested calls have moved the stream on, so this reader continues right after the
    // translation.
    StreamReader r(stream, st);
    // The flags are taken as stored and not checked against the matrix just read.
    r.F64(t->scaling) && r.U8(t->hasRot) && r.U8(t->hasRef) && r.U8(t->hasShe);
}

void ZKGTransfWriteToStream(IStream* stream, const tagGTransf* t, long* status)
{
    Status st(status);
    if (stream == nullptr || t == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!Run(st, [&](long* s) { ZKGMatrixWriteToStream(stream, &t->matrix, s); }) ||
        !Run(st, [&](long* s) { ZKGVectorWriteToStream(stream, &t->translation, s); }))
        return;
    StreamWriter w(stream, st);
    // The chain stops at the first failed write; the order of the fields is the format and must
    // change together with the reader.
    w.F64(t->scaling) && w.U8(t->hasRot) && w.U8(t->hasRef) && w.U8(t->hasShe);
}

// A failed read of the point or the direction gives 1, and one of the three trailing doubles gives
// 4. Fields read before the failure stay replaced.
void ZKGBoreLineReadFromStream(IStream* stream, tagGBoreLine* b, long* status)
{
    Status st(status);
    if (stream == nullptr || b == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!Run(st, [&](long* s) { ZKGPositionReadFromStream(stream, &b->point, s); }) ||
        !Run(st, [&](long* s) { ZKGUnitVectorReadFromStream(stream, &b->direction, s); }))
        return;
    StreamReader r(stream, st);
    r.F64(b->front) && r.F64(b->back) && r.F64(b->radius);
}

void ZKGBoreLineWriteToStream(IStream* stream, const tagGBoreLine* b, long* status)
{
    Status st(status);
    if (stream == nullptr || b == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!Run(st, [&](long* s) { ZKGPositionWriteToStream(stream, &b->point, s); }) ||
        !Run(st, [&](long* s) { ZKGUnitVectorWriteToStream(stream, &b->direction, s); }))
        return;
    StreamWriter w(stream, st);
    // The same order as in the reader: front, back, radius.
    w.F64(b->front) && w.F64(b->back) && w.F64(b->radius);
}

// A bore line followed by the eye point. A null argument is 5 here, although the nested position
// reader has 2 for its own.
void ZKGBoreConeReadFromStream(IStream* stream, tagGBoreCone* c, long* status)
{
    Status st(status);
    if (stream == nullptr || c == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Run(st, [&](long* s) { ZKGBoreLineReadFromStream(stream, &c->line, s); }) &&
        Run(st, [&](long* s) { ZKGPositionReadFromStream(stream, &c->eyePoint, s); });
}

void ZKGBoreConeWriteToStream(IStream* stream, const tagGBoreCone* c, long* status)
{
    Status st(status);
    if (stream == nullptr || c == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Run(st, [&](long* s) { ZKGBoreLineWriteToStream(stream, &c->line, s); }) &&
        Run(st, [&](long* s) { ZKGPositionWriteToStream(stream, &c->eyePoint, s); });
}

namespace {

// count (4) then the points: the buffer goes to `points` at once and grows as points arrive.
bool ReadPointBuffer(IStream* stream, Status& st, std::uint32_t count, tagGPosition*& points)
{
    // ReadGrowing needs this reader just for its status; the points themselves come through
    // ZKGPositionReadFromStream, so a failed one answers 1. On failure the buffer stays with
    // `points` and the caller has to free it.
    StreamReader r(stream, st);
    return ReadGrowing(r, count, 0, points, [&](tagGPosition& p) {
        return Run(st, [&](long* s) { ZKGPositionReadFromStream(stream, &p, s); });
    });
}

// Writes the count and the points, the form that ReadPointBuffer's callers read back. A count of 0
// is valid with a null array and writes the count alone.
bool WritePoints(IStream* stream, Status& st, std::uint64_t count, const tagGPosition* points)
{
    // The stream's count field has 32 bits, so a larger count is refused before anything is
    // written instead of being cut to its low bits.
    if (count > 0xffffffffu || (count != 0 && points == nullptr))
        return st.Fail(ZK_INVALID_ARG);
    StreamWriter w(stream, st);
    if (!w.U32(static_cast<std::uint32_t>(count)))
        return false;
    for (std::uint64_t i = 0; i < count; ++i)
        if (!Run(st, [&](long* s) { ZKGPositionWriteToStream(stream, &points[i], s); }))
            return false;
    return true;
}

}  // namespace

// Reads the count, the points, the direction, then front and back. If the count cannot be read the
// record is untouched; after that, fields are replaced as they arrive, and a buffer already read
// stays in f->points even when a later field fails.
void ZKGPtFenceReadFromStream(IStream* stream, tagGPtFence* f, long* status)
{
    Status st(status);
    if (stream == nullptr || f == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    StreamReader r(stream, st);
    std::uint32_t count = 0;
    if (!r.Count(count))
        return;
    f->pointCount = count;
    // The buffer the record held before is the caller's business: it is replaced, not released.
    f->points = nullptr;
    if (!ReadPointBuffer(stream, st, count, f->points))
        return;
    if (!Run(st, [&](long* s) { ZKGUnitVectorReadFromStream(stream, &f->direction, s); }))
        return;
    r.F64(f->front) && r.F64(f->back);
}

void ZKGPtFenceWriteToStream(IStream* stream, const tagGPtFence* f, long* status)
{
    Status st(status);
    if (stream == nullptr || f == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // An invalid count or a null array is refused inside WritePoints before the first byte, so
    // that error leaves the stream as it was.
    if (!WritePoints(stream, st, f->pointCount, f->points) ||
        !Run(st, [&](long* s) { ZKGUnitVectorWriteToStream(stream, &f->direction, s); }))
        return;
    StreamWriter w(stream, st);
    w.F64(f->front) && w.F64(f->back);
}

void ZKGPtFrustumReadFromStream(IStream* stream, tagGPtFrustum* f, long* status)
{
    Status st(status);
    if (stream == nullptr || f == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // The fence brings its point buffer with it: if the eye point then fails, f->fence.points is
    // still allocated and belongs to the caller.
    Run(st, [&](long* s) { ZKGPtFenceReadFromStream(stream, &f->fence, s); }) &&
        Run(st, [&](long* s) { ZKGPositionReadFromStream(stream, &f->eyePoint, s); });
}

void ZKGPtFrustumWriteToStream(IStream* stream, const tagGPtFrustum* f, long* status)
{
    Status st(status);
    if (stream == nullptr || f == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    Run(st, [&](long* s) { ZKGPtFenceWriteToStream(stream, &f->fence, s); }) &&
        Run(st, [&](long* s) { ZKGPositionWriteToStream(stream, &f->eyePoint, s); });
}

// The transform comes before the count and the points, and the height is last. As with the fence,
// the points pointer held before is replaced without being released.
void ZKGRtPrismReadFromStream(IStream* stream, tagGRtPrism* p, long* status)
{
    Status st(status);
    if (stream == nullptr || p == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    if (!Run(st, [&](long* s) { ZKGTransfReadFromStream(stream, &p->transf, s); }))
        return;
    StreamReader r(stream, st);
    std::uint32_t count = 0;
    if (!r.Count(count))
        return;
    p->pointCount = count;
    p->points = nullptr;
    if (!ReadPointBuffer(stream, st, count, p->points))
        return;
    r.F64(p->height);
}

void ZKGRtPrismWriteToStream(IStream* stream, const tagGRtPrism* p, long* status)
{
    Status st(status);
    if (stream == nullptr || p == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    // WritePoints runs after the transform, so a bad point count is reported when the transform is
    // already in the stream.
    if (!Run(st, [&](long* s) { ZKGTransfWriteToStream(stream, &p->transf, s); }) ||
        !WritePoints(stream, st, p->pointCount, p->points))
        return;
    StreamWriter w(stream, st);
    w.F64(p->height);
}

void ZKGClipVolumeReadFromStream(IStream* stream, tagGClipVolume* c, long* status)
{
    Status st(status);
    if (stream == nullptr || c == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    StreamReader r(stream, st);
    // The count is one byte, so it can announce up to 255 planes and has to be checked before it
    // bounds the loop over planes.
    unsigned char count = 0;
    if (!r.U8(count))
        return;
    // The record holds six planes: a larger count is no clip volume of this system.
    if (count > 6) {
        // Leaves an empty volume, so a caller that looks at the record after the error finds no
        // planes to use.
        c->numPlanes = 0;
        st.Fail(ZK_STREAM_ERROR);
        return;
    }
    c->numPlanes = count;
    // Each plane is four doubles read in place: with a count of 5, planes 0 to 4 are replaced and
    // the sixth keeps its old values.
    for (unsigned i = 0; i < count; ++i)
        if (!r.Doubles(c->planes[i], 4))
            return;
}

void ZKGClipVolumeWriteToStream(IStream* stream, const tagGClipVolume* c, long* status)
{
    Status st(status);
    // The same limit of six as in the reader, checked before writing, so a volume that could not
    // be read back is never started.
    if (stream == nullptr || c == nullptr || c->numPlanes > 6) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    StreamWriter w(stream, st);
    if (!w.U8(c->numPlanes))
        return;
    for (unsigned i = 0; i < c->numPlanes; ++i)
        if (!w.Doubles(c->planes[i], 4))
            return;
}
