// The transfers of the spatial stream format: one Read or Write per field of its native width,
// little-endian whatever the host, a transfer failing unless the stream answers S_OK with the
// whole count.  Readers hold outside input to the bounds below and grow their arrays as the
// elements actually arrive, so a stored count never sizes memory the stream cannot fill.
#pragma once

#include "model_support.h"

#include "comapi.h"

#include <cstdint>
#include <cstring>

namespace spacekit {

// The largest count a reader accepts for one array (16M elements): beyond any drawing's record,
// and count * element size stays inside ZKAlloc's 32-bit byte count.
constexpr std::uint32_t kMaxReadCount = 1u << 24;
// Typed curves and surfaces nest (complex strings, source curves and surfaces, swept curves); a
// reader follows no deeper than this, so hostile input cannot exhaust the stack.
constexpr int kMaxReadDepth = 32;
// Arrays start at this many elements and double as elements arrive.
constexpr std::uint32_t kReadChunk = 4096;

inline void PutLE(unsigned char* b, std::uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline std::uint64_t GetLE(const unsigned char* b, int n)
{
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= static_cast<std::uint64_t>(b[i]) << (8 * i);
    return v;
}
inline std::uint64_t Bits(double d)
{
    std::uint64_t v = 0;
    std::memcpy(&v, &d, 8);
    return v;
}
inline double Double(std::uint64_t v)
{
    double d = 0;
    std::memcpy(&d, &v, 8);
    return d;
}

class StreamWriter {
public:
    StreamWriter(IStream* stream, Status& status, long failure = ZK_STREAM_ERROR)
        : stream_(stream), status_(status), failure_(failure)
    {}
    Status& status() { return status_; }

    bool Bytes(const unsigned char* b, ULONG n)
    {
        if (!status_.ok())
            return false;
        ULONG written = 0;
        const HRESULT hr = stream_->Write(b, n, &written);
        if (hr != S_OK || written != n)
            return status_.Fail(failure_);
        return true;
    }
    bool U8(unsigned char v) { return Bytes(&v, 1); }
    bool U32(std::uint32_t v)
    {
        unsigned char b[4];
        PutLE(b, v, 4);
        return Bytes(b, 4);
    }
    bool I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
    bool F64(double v)
    {
        unsigned char b[8];
        PutLE(b, Bits(v), 8);
        return Bytes(b, 8);
    }
    // n doubles in one transfer (a position, a matrix).
    bool Doubles(const double* v, int n)
    {
        unsigned char b[16 * 8];
        for (int i = 0; i < n; ++i)
            PutLE(b + 8 * i, Bits(v[i]), 8);
        return Bytes(b, static_cast<ULONG>(8 * n));
    }
    template <typename T>
    bool XYZ(const T& p)
    {
        const double v[3] = {p.x, p.y, p.z};
        return Doubles(v, 3);
    }

private:
    IStream* stream_;
    Status& status_;
    long failure_;
};

class StreamReader {
public:
    StreamReader(IStream* stream, Status& status, long failure = ZK_STREAM_ERROR)
        : stream_(stream), status_(status), failure_(failure)
    {}
    Status& status() { return status_; }

    bool Bytes(unsigned char* b, ULONG n)
    {
        if (!status_.ok())
            return false;
        ULONG read = 0;
        const HRESULT hr = stream_->Read(b, n, &read);
        if (hr != S_OK || read != n)
            return status_.Fail(failure_);
        return true;
    }
    bool U8(unsigned char& v) { return Bytes(&v, 1); }
    bool U32(std::uint32_t& v)
    {
        unsigned char b[4];
        if (!Bytes(b, 4))
            return false;
        v = static_cast<std::uint32_t>(GetLE(b, 4));
        return true;
    }
    bool I32(std::int32_t& v)
    {
        std::uint32_t u = 0;
        if (!U32(u))
            return false;
        v = static_cast<std::int32_t>(u);
        return true;
    }
    bool F64(double& v)
    {
        unsigned char b[8];
        if (!Bytes(b, 8))
            return false;
        v = Double(GetLE(b, 8));
        return true;
    }
    bool Doubles(double* v, int n)
    {
        unsigned char b[16 * 8];
        if (!Bytes(b, static_cast<ULONG>(8 * n)))
            return false;
        for (int i = 0; i < n; ++i)
            v[i] = Double(GetLE(b + 8 * i, 8));
        return true;
    }
    template <typename T>
    bool XYZ(T& p)
    {
        double v[3];
        if (!Doubles(v, 3))
            return false;
        p.x = v[0];
        p.y = v[1];
        p.z = v[2];
        return true;
    }
    // A stored count: 4 bytes, refused (stream error) above kMaxReadCount.
    bool Count(std::uint32_t& v)
    {
        if (!U32(v))
            return false;
        if (v > kMaxReadCount)
            return status_.Fail(failure_);
        return true;
    }

private:
    IStream* stream_;
    Status& status_;
    long failure_;
};

// Reads elements [first, total) of an array of `total` elements that grows as they arrive: the
// array always belongs to `array` (zero-filled, so any prefix a failure leaves is releasable).
// readOne(T&) reads one element.  6 when ZKAlloc fails.
template <typename T, typename ReadOne>
bool ReadGrowing(StreamReader& r, std::uint64_t total, std::uint64_t first, T*& array, ReadOne readOne)
{
    array = nullptr;
    if (total == 0)
        return true;
    std::uint64_t cap = total < kReadChunk ? total : kReadChunk;
    array = AllocArray<T>(cap);
    if (array == nullptr)
        return r.status().Fail(ZK_NO_MEMORY);
    for (std::uint64_t i = first; i < total; ++i) {
        if (i == cap) {
            const std::uint64_t next = cap * 2 < total ? cap * 2 : total;
            T* grown = AllocArray<T>(next);
            if (grown == nullptr)
                return r.status().Fail(ZK_NO_MEMORY);
            std::memcpy(static_cast<void*>(grown), array, static_cast<std::size_t>(cap * sizeof(T)));
            ZKFree(array);
            array = grown;
            cap = next;
        }
        if (!readOne(array[i]))
            return false;
    }
    return true;
}

// The same for arrays of nested records (complex-string members, loops), whose count field a
// FreeMem walks: it counts the zero-filled entries that exist at every moment, `total` at the end.
template <typename T, typename ReadOne>
bool ReadNested(StreamReader& r, std::uint32_t total, T*& array, std::uint32_t& countField, ReadOne readOne)
{
    array = nullptr;
    countField = 0;
    if (total == 0)
        return true;
    std::uint32_t cap = total < kReadChunk ? total : kReadChunk;
    array = AllocArray<T>(cap);
    if (array == nullptr)
        return r.status().Fail(ZK_NO_MEMORY);
    countField = cap;
    for (std::uint32_t i = 0; i < total; ++i) {
        if (i == cap) {
            const std::uint32_t next = cap * 2 < total ? cap * 2 : total;
            T* grown = AllocArray<T>(next);
            if (grown == nullptr)
                return r.status().Fail(ZK_NO_MEMORY);
            std::memcpy(static_cast<void*>(grown), array, static_cast<std::size_t>(cap) * sizeof(T));
            ZKFree(array);
            array = grown;
            cap = next;
            countField = cap;
        }
        if (!readOne(array[i]))
            return false;
    }
    return true;
}

}  // namespace spacekit
