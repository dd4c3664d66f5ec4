// The transfers of the curve libraries' stream formats: one Read or Write per field of its
// width in the 32-bit layout, little-endian whatever the host, a transfer failing unless the
// stream answers S_OK with the whole count.  Readers hold outside input to the bounds below and
// grow their arrays as the elements actually arrive, so a stored count never sizes memory the
// stream cannot fill.
#pragma once

#include "modelsupport/read_bounds.h"
#include "modelsupport/status.h"

#include "comapi.h"

#include <cstdint>
#include <cstring>

namespace modelsupport {

// The low n bytes of v, least significant first, and back.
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

// Writes onto the caller's stream; the first failed transfer records `failure` (the stream
// error unless said otherwise), after which nothing more is written.
template <typename Flat>
class StreamWriter {
public:
    StreamWriter(IStream* stream, Status<Flat>& status, long failure = Flat::kStreamError)
        : stream_(stream), status_(status), failure_(failure)
    {}
    Status<Flat>& status() { return status_; }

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
    // n doubles (at most 16) in one transfer: a position, a vector, a matrix.
    bool Doubles(const double* v, int n)
    {
        unsigned char b[16 * 8];
        for (int i = 0; i < n; ++i)
            PutLE(b + 8 * i, Bits(v[i]), 8);
        return Bytes(b, static_cast<ULONG>(8 * n));
    }
    bool XY(double x, double y)
    {
        const double v[2] = {x, y};
        return Doubles(v, 2);
    }
    template <typename T>
    bool XYZ(const T& p)
    {
        const double v[3] = {p.x, p.y, p.z};
        return Doubles(v, 3);
    }

private:
    IStream* stream_;
    Status<Flat>& status_;
    long failure_;
};

// Reads from the caller's stream; the first short or failed transfer records `failure`, after
// which nothing more is read and the fields asked for are left as they were.
template <typename Flat>
class StreamReader {
public:
    StreamReader(IStream* stream, Status<Flat>& status, long failure = Flat::kStreamError)
        : stream_(stream), status_(status), failure_(failure)
    {}
    Status<Flat>& status() { return status_; }
    // The stream read from, for the readers that ask how much of it is left.
    IStream* stream() const { return stream_; }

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
    // n doubles (at most 16) in one transfer.
    bool Doubles(double* v, int n)
    {
        unsigned char b[16 * 8];
        if (!Bytes(b, static_cast<ULONG>(8 * n)))
            return false;
        for (int i = 0; i < n; ++i)
            v[i] = Double(GetLE(b + 8 * i, 8));
        return true;
    }
    bool XY(double& x, double& y)
    {
        double v[2];
        if (!Doubles(v, 2))
            return false;
        x = v[0];
        y = v[1];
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
    // A stored count: 4 bytes, refused as `failure` above kMaxReadCount.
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
    Status<Flat>& status_;
    long failure_;
};

}  // namespace modelsupport
