// Reading the value types from bare numbers.
//
// Each reader fills a copy of the record and hands it over only when every number was read,
// so a short or malformed stream never leaves a half-read record behind.  Point counts are
// checked before any point is read: the buffer that a fence or prism points to belongs to the
// caller, and its own pointCount is the only measure of it that the record carries.  A count
// that is refused (above 100 or above that buffer) is still stored in pointCount, with status
// 1 and no point read, so that the caller sees which count the stream asked for.
#include "vectorbase.h"

#include <cstdio>

namespace {

const unsigned long kMaxPoints = 100;

bool Scan(std::FILE* f, double& a)
{
    return std::fscanf(f, "%lf", &a) == 1;
}
bool Scan(std::FILE* f, double& a, double& b)
{
    return std::fscanf(f, "%lf %lf", &a, &b) == 2;
}
bool Scan(std::FILE* f, double& a, double& b, double& c)
{
    return std::fscanf(f, "%lf %lf %lf", &a, &b, &c) == 3;
}
bool Scan(std::FILE* f, tagGPosition& p)
{
    return Scan(f, p.x, p.y, p.z);
}
bool Scan(std::FILE* f, tagGUnitVector& u)
{
    return Scan(f, u.x, u.y, u.z);
}

// A flag is read as an unsigned short and must fit its byte.
bool ScanFlag(std::FILE* f, unsigned char& flag)
{
    unsigned short v = 0;
    if (std::fscanf(f, "%hu", &v) != 1 || v > 0xFF)
        return false;
    flag = static_cast<unsigned char>(v);
    return true;
}

bool ScanCount(std::FILE* f, unsigned long& count)
{
    return std::fscanf(f, "%lu", &count) == 1;
}

bool Begin(std::FILE* stream, long*& status, long& spare)
{
    if (status == nullptr)
        status = &spare;
    *status = G_OK;
    if (stream == nullptr) {
        *status = G_INVALID;
        return false;
    }
    return true;
}

// Reads a record whose numbers all go into a copy of it, handed over only when `read` took
// every one; otherwise the status is G_INVALID and the record is left as it was.
template <typename T>
void ReadWhole(std::FILE* stream, T& v, long* status, bool (*read)(std::FILE*, T&))
{
    long spare = 0;
    if (!Begin(stream, status, spare))
        return;
    T copy = v;
    if (!read(stream, copy)) {
        *status = G_INVALID;
        return;
    }
    v = copy;
}

bool ReadMatrix(std::FILE* f, tagGMatrix& m)
{
    for (auto& row : m.m)
        if (!Scan(f, row[0], row[1], row[2]))
            return false;
    return true;
}

bool ReadMatrix2d(std::FILE* f, tagGMatrix2d& m)
{
    for (auto& row : m.m)
        if (!Scan(f, row[0], row[1]))
            return false;
    return true;
}

bool ReadTransf(std::FILE* f, tagGTransf& t)
{
    return ReadMatrix(f, t.matrix) && Scan(f, t.translation.x, t.translation.y, t.translation.z) &&
           Scan(f, t.scaling) && ScanFlag(f, t.hasRot) && ScanFlag(f, t.hasRef) && ScanFlag(f, t.hasShe);
}

bool ReadBoreLine(std::FILE* f, tagGBoreLine& b)
{
    return Scan(f, b.point) && Scan(f, b.direction) && Scan(f, b.front) && Scan(f, b.back) && Scan(f, b.radius);
}

bool ReadTransf2d(std::FILE* f, tagGTransf2d& t)
{
    return ReadMatrix2d(f, t.matrix) && Scan(f, t.translation.x, t.translation.y) && Scan(f, t.scaling) &&
           ScanFlag(f, t.hasRot) && ScanFlag(f, t.hasRef) && ScanFlag(f, t.hasShe);
}

// Three numbers of each column, then the bottom row: the order in which the values are stored,
// which is not the order of the dump.
bool Read4x4(std::FILE* f, tagG4x4& d)
{
    for (int c = 0; c < 4; ++c)
        if (!Scan(f, d.d[4 * c], d.d[4 * c + 1], d.d[4 * c + 2]))
            return false;
    return std::fscanf(f, "%lf %lf %lf %lf", &d.d[3], &d.d[7], &d.d[11], &d.d[15]) == 4;
}

bool ReadBox(std::FILE* f, tagGBox& b)
{
    return Scan(f, b.low) && Scan(f, b.high);
}

bool ReadBox2d(std::FILE* f, tagGBox2d& b)
{
    return Scan(f, b.low.x, b.low.y) && Scan(f, b.high.x, b.high.y);
}

bool ReadBoreCone(std::FILE* f, tagGBoreCone& c)
{
    return ReadBoreLine(f, c.line) && Scan(f, c.eyePoint);
}

// The count, then up to kMaxPoints points into the local buffer.  0 when they were read, else
// the status: 1 for a count above 100 or above the caller's buffer, 2 for a bad stream.
long ReadPoints(std::FILE* f, unsigned long capacity, unsigned long& count, tagGPosition (&points)[kMaxPoints])
{
    if (!ScanCount(f, count))
        return G_INVALID;
    if (count > kMaxPoints || count > capacity)
        return G_COUNT_TOO_LARGE;
    for (unsigned long i = 0; i < count; ++i)
        if (!Scan(f, points[i]))
            return G_INVALID;
    return G_OK;
}

void StorePoints(unsigned long count, const tagGPosition* from, tagGPosition* to)
{
    for (unsigned long i = 0; i < count; ++i)
        to[i] = from[i];
}

// A fence into a copy: its points into `points`, the rest into `fence`.
long ReadFence(std::FILE* f, const tagGPtFence& original, tagGPtFence& fence, tagGPosition (&points)[kMaxPoints])
{
    fence = original;
    const long rc = ReadPoints(f, original.pointCount, fence.pointCount, points);
    if (rc != G_OK)
        return rc;
    return Scan(f, fence.direction) && Scan(f, fence.front, fence.back) ? G_OK : G_INVALID;
}

// Hands a fence read by ReadFence over to the caller's record and buffer.
void StoreFence(const tagGPtFence& read, const tagGPosition* points, tagGPtFence& v)
{
    tagGPosition* buffer = v.points;
    StorePoints(read.pointCount, points, buffer);
    v = read;
    v.points = buffer;
}

}  // namespace

void GRead_from_File(FILE* stream, tagGMatrix& v, long* status)
{
    ReadWhole(stream, v, status, ReadMatrix);
}

void GRead_from_File(FILE* stream, tagGMatrix2d& v, long* status)
{
    ReadWhole(stream, v, status, ReadMatrix2d);
}

void GRead_from_File(FILE* stream, tagGTransf& v, long* status)
{
    ReadWhole(stream, v, status, ReadTransf);
}

void GRead_from_File(FILE* stream, tagGTransf2d& v, long* status)
{
    ReadWhole(stream, v, status, ReadTransf2d);
}

void GRead_from_File(FILE* stream, tagG4x4& v, long* status)
{
    ReadWhole(stream, v, status, Read4x4);
}

void GRead_from_File(FILE* stream, tagGBox& v, long* status)
{
    ReadWhole(stream, v, status, ReadBox);
}

void GRead_from_File(FILE* stream, tagGBox2d& v, long* status)
{
    ReadWhole(stream, v, status, ReadBox2d);
}

void GRead_from_File(FILE* stream, tagGBoreLine& v, long* status)
{
    ReadWhole(stream, v, status, ReadBoreLine);
}

void GRead_from_File(FILE* stream, tagGBoreCone& v, long* status)
{
    ReadWhole(stream, v, status, ReadBoreCone);
}

void GRead_from_File(FILE* stream, tagGPtFence& v, long* status)
{
    long spare = 0;
    if (!Begin(stream, status, spare))
        return;
    if (v.points == nullptr) {
        *status = G_INVALID;
        return;
    }
    tagGPtFence fence;
    tagGPosition points[kMaxPoints];
    *status = ReadFence(stream, v, fence, points);
    if (*status == G_OK)
        StoreFence(fence, points, v);
    else if (*status == G_COUNT_TOO_LARGE)
        v.pointCount = fence.pointCount;  // a refused count is kept, no point read
}

void GRead_from_File(FILE* stream, tagGPtFrustum& v, long* status)
{
    long spare = 0;
    if (!Begin(stream, status, spare))
        return;
    if (v.fence.points == nullptr) {
        *status = G_INVALID;
        return;
    }
    tagGPtFence fence;
    tagGPosition points[kMaxPoints];
    *status = ReadFence(stream, v.fence, fence, points);
    if (*status == G_COUNT_TOO_LARGE)
        v.fence.pointCount = fence.pointCount;
    if (*status != G_OK)
        return;
    tagGPosition eye = v.eyePoint;
    if (!Scan(stream, eye)) {
        *status = G_INVALID;
        return;
    }
    StoreFence(fence, points, v.fence);
    v.eyePoint = eye;
}

void GRead_from_File(FILE* stream, tagGRtPrism& v, long* status)
{
    long spare = 0;
    if (!Begin(stream, status, spare))
        return;
    if (v.points == nullptr) {
        *status = G_INVALID;
        return;
    }
    tagGRtPrism prism = v;
    tagGPosition points[kMaxPoints];
    if (!ReadTransf(stream, prism.transf)) {
        *status = G_INVALID;
        return;
    }
    *status = ReadPoints(stream, v.pointCount, prism.pointCount, points);
    if (*status == G_COUNT_TOO_LARGE)
        v.pointCount = prism.pointCount;
    if (*status != G_OK)
        return;
    if (!Scan(stream, prism.height)) {
        *status = G_INVALID;
        return;
    }
    StorePoints(prism.pointCount, points, v.points);
    v = prism;
}
