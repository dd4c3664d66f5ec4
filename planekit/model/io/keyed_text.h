// Shared by the keyed text writer and reader: the section names and the number format, written
// and parsed without the C locale's help so that a file reads the same wherever it was written.
#pragma once

#include "stream_format.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace planekit {
namespace keyed {

// The longest token the reader keeps (the rest of a longer run is read and refused).
constexpr int kMaxToken = 251;

// Tokens and numbers of a text stream.  Tokens are runs of non-blank characters, kept up to
// kMaxToken characters; a longer run is consumed whole and matches no key and no number.  Numbers
// are parsed as a whole token, in the C locale whatever the process's locale.  Every failure goes
// to the caller's Status; after one, nothing more is read.
class TokenReader {
public:
    TokenReader(std::FILE* f, Status& st) : f_(f), st_(st) {}

    // The next run of non-blank characters; false at the end of input.  A run longer than the
    // token buffer is consumed whole and comes back as a token that matches no key and parses
    // as no number.
    bool Next()
    {
        int c = 0;
        do {
            c = std::getc(f_);
        } while (c != EOF && IsBlank(c));
        if (c == EOF)
            return false;
        len_ = 0;
        oversize_ = false;
        while (c != EOF && !IsBlank(c)) {
            if (len_ < keyed::kMaxToken)
                token_[len_++] = static_cast<char>(c);
            else
                oversize_ = true;
            c = std::getc(f_);
        }
        token_[len_] = '\0';
        return true;
    }
    bool Is(const char* key) const { return !oversize_ && std::strcmp(token_, key) == 0; }

    // Skips every token until `key`; the end of input is status 1.
    bool Await(const char* key)
    {
        if (!st_.ok())
            return false;
        while (Next())
            if (Is(key))
                return true;
        st_.Fail(ZK_TEXT_ERROR);
        return false;
    }
    // Awaits the first of two keys; which = 0 for the first, 1 for the second.
    bool AwaitEither(const char* a, const char* b, int* which)
    {
        if (!st_.ok())
            return false;
        while (Next()) {
            if (Is(a)) {
                *which = 0;
                return true;
            }
            if (Is(b)) {
                *which = 1;
                return true;
            }
        }
        st_.Fail(ZK_TEXT_ERROR);
        return false;
    }
    bool AwaitSection(const char* name, bool open)
    {
        char key[64];
        std::snprintf(key, sizeof key, open ? "%s{" : "}%s", name);
        return Await(key);
    }

    bool Double(double* v)
    {
        if (!Value())
            return false;
        const char* p = token_;
        if (*p == '+')
            ++p;
        double d = 0.0;
        const auto r = std::from_chars(p, token_ + len_, d, std::chars_format::general);
        if (r.ec != std::errc() || r.ptr != token_ + len_)
            return Malformed();
        *v = d;
        return true;
    }
    bool XY(double* x, double* y) { return Double(x) && Double(y); }
    bool Key2(const char* key, double* x, double* y) { return Await(key) && XY(x, y); }
    bool Key1(const char* key, double* v) { return Await(key) && Double(v); }

    // A count of "%u" / "%lu": a whole non-negative decimal of 32 bits.
    bool Count(const char* key, std::uint32_t* v)
    {
        long long n = 0;
        if (!Await(key) || !Integer(&n))
            return false;
        if (n < 0 || n > 0xFFFFFFFFLL)
            return Malformed();
        *v = static_cast<std::uint32_t>(n);
        return true;
    }
    // A byte of "%hu": read through 16 bits, its low byte kept.
    bool Byte(const char* key, unsigned char* v)
    {
        long long n = 0;
        if (!Await(key) || !Integer(&n))
            return false;
        *v = static_cast<unsigned char>(static_cast<std::uint16_t>(n));
        return true;
    }
    // A 32-bit flag or count of "%d".
    bool Flag(const char* key, std::int32_t* v) { return Await(key) && FlagValue(v); }
    // The value of a key that has just been read.
    bool FlagValue(std::int32_t* v)
    {
        long long n = 0;
        if (!Integer(&n))
            return false;
        if (n < INT32_MIN || n > INT32_MAX)
            return Malformed();
        *v = static_cast<std::int32_t>(n);
        return true;
    }
    // Awaits the key, then its n points (or numbers) into a block of their own that grows as they
    // arrive (FillArray): *recordCount, when given, counts the room of the block.
    template <typename Count>
    bool Points(const char* key, tagGPosition2d** p, Count* recordCount, std::uint64_t n)
    {
        return Await(key) && FillArray(st_, p, recordCount, n, [&](tagGPosition2d& q) { return XY(&q.x, &q.y); });
    }
    template <typename Count>
    bool Values(const char* key, double** v, Count* recordCount, std::uint64_t n)
    {
        return Await(key) && FillArray(st_, v, recordCount, n, [&](double& d) { return Double(&d); });
    }
    // A count that an array will have: one beyond the read bound is refused at once with 6, as
    // the block it would size.
    bool Bounded(std::uint64_t count)
    {
        if (count <= kMaxReadCount)
            return true;
        st_.Fail(ZK_NO_MEMORY);
        return false;
    }
    // A zero-filled block for `count` elements; 6 when refused (also beyond the read bound).
    template <typename T>
    T* Array(std::uint64_t count)
    {
        T* block = static_cast<T*>(AllocArray(count, sizeof(T)));
        if (block == nullptr)
            st_.Fail(ZK_NO_MEMORY);
        return block;
    }
    bool Fail(long code)
    {
        st_.Fail(code);
        return false;
    }
    bool ok() const { return st_.ok(); }
    Status& status() { return st_; }

    static bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    // The next token, to be read as a number; the end of input is status 1, an oversize token too.
    bool Value()
    {
        if (!st_.ok())
            return false;
        if (!Next())
            return Fail(ZK_TEXT_ERROR);
        if (oversize_)
            return Malformed();
        return true;
    }
    // The next token as a whole decimal integer (an optional sign); 1 otherwise.
    bool Integer(long long* n)
    {
        if (!Value())
            return false;
        const char* p = token_;
        if (*p == '+')
            ++p;
        const auto r = std::from_chars(p, token_ + len_, *n);
        if (r.ec != std::errc() || r.ptr != token_ + len_)
            return Malformed();
        return true;
    }
    // A value that no writer produces: the section is refused as unreadable.
    bool Malformed() { return Fail(ZK_TEXT_ERROR); }

private:
    std::FILE* f_;
    Status& st_;
    char token_[keyed::kMaxToken + 1] = {};
    int len_ = 0;
    bool oversize_ = false;
};

}  // namespace keyed
}  // namespace planekit
