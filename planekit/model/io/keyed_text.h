// Shared by the keyed text writer and reader: the section names and the number format, written
// and parsed without the C locale's help so that a file reads the same wherever it was written.
#pragma once

#include "stream_format.h"

#include "modelsupport/token_reader.h"

#include <cstdint>

namespace planekit {
namespace keyed {

using modelsupport::kMaxToken;

// The keyed sections of the planar records over the support layer's tokens: a key, then its
// values.  Every failure goes to the caller's Status; after one, nothing more is read.
class TokenReader : public modelsupport::TokenReader<FlatInterface> {
public:
    using Base = modelsupport::TokenReader<FlatInterface>;
    using Base::Base;
    using Base::Byte;

    // Awaits the first of two keys; which = 0 for the first, 1 for the second.
    bool AwaitEither(const char* a, const char* b, int* which)
    {
        const char* const keys[2] = {a, b};
        return AwaitAny(keys, 2, which);
    }

    bool XY(double* x, double* y) { return Double(x) && Double(y); }
    bool Key2(const char* key, double* x, double* y) { return Await(key) && XY(x, y); }
    bool Key1(const char* key, double* v) { return Await(key) && Double(v); }

    // A count of "%u" / "%lu": a whole non-negative decimal of 32 bits.
    bool Count(const char* key, std::uint32_t* v) { return Await(key) && Unsigned32(v); }
    // A byte of "%hu": read through 16 bits, its low byte kept.
    bool Byte(const char* key, unsigned char* v) { return Await(key) && Byte(v); }
    // A 32-bit flag or count of "%d".
    bool Flag(const char* key, std::int32_t* v) { return Await(key) && FlagValue(v); }
    // The value of a key that has just been read.
    bool FlagValue(std::int32_t* v) { return Int32(v); }
    // Awaits the key, then its n points (or numbers) into a block of their own that grows as they
    // arrive (FillArray): *recordCount, when given, counts the room of the block.
    template <typename Count>
    bool Points(const char* key, tagGPosition2d** p, Count* recordCount, std::uint64_t n)
    {
        return Await(key) && FillArray(status(), p, recordCount, n, [&](tagGPosition2d& q) { return XY(&q.x, &q.y); });
    }
    template <typename Count>
    bool Values(const char* key, double** v, Count* recordCount, std::uint64_t n)
    {
        return Await(key) && FillArray(status(), v, recordCount, n, [&](double& d) { return Double(&d); });
    }
    // A count that an array will have: one beyond the read bound is refused at once with 6, as
    // the block it would size.
    bool Bounded(std::uint64_t count) { return count <= kMaxReadCount || Fail(ZK_NO_MEMORY); }
    // A zero-filled block for `count` elements; 6 when refused (also beyond the read bound).
    template <typename T>
    T* Array(std::uint64_t count)
    {
        T* block = static_cast<T*>(AllocArray(count, sizeof(T)));
        if (block == nullptr)
            Fail(ZK_NO_MEMORY);
        return block;
    }
};

}  // namespace keyed
}  // namespace planekit
