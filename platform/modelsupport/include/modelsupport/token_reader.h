// The tokens and numbers of the keyed text and plain text formats, read without the C locale's
// help so that a file reads the same wherever it was written.
#pragma once

#include "modelsupport/status.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace modelsupport {

// The longest token a reader keeps (the rest of a longer run is read and refused).
constexpr int kMaxToken = 251;

// Tokens and numbers of a text stream.  Tokens are runs of non-blank characters, kept up to
// kMaxToken characters; a longer run is consumed whole and matches no key and no number.
// Numbers are parsed as a whole token, in the C locale whatever the process's locale.  Every
// failure goes to the caller's Status (kTextError unless said otherwise); after one, nothing
// more is read.  The libraries derive their readers of records from it.
template <typename Flat>
class TokenReader {
public:
    TokenReader(std::FILE* f, Status<Flat>& st) : f_(f), st_(st) {}

    // The next run of non-blank characters; false at the end of input.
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
            if (len_ < kMaxToken)
                token_[len_++] = static_cast<char>(c);
            else
                oversize_ = true;
            c = std::getc(f_);
        }
        token_[len_] = '\0';
        return true;
    }
    bool Is(const char* key) const { return !oversize_ && std::strcmp(token_, key) == 0; }

    // Skips every token up to `key`; the end of input is a text error.
    bool Await(const char* key)
    {
        if (!st_.ok())
            return false;
        while (Next())
            if (Is(key))
                return true;
        return Malformed();
    }
    // The first of the keys that comes; *which its index.
    bool AwaitAny(const char* const* keys, int count, int* which)
    {
        if (!st_.ok())
            return false;
        while (Next())
            for (int i = 0; i < count; ++i)
                if (Is(keys[i])) {
                    *which = i;
                    return true;
                }
        return Malformed();
    }
    // The opening ("name{") or closing ("}name") key of a section.
    bool AwaitSection(const char* name, bool open)
    {
        char key[64];
        std::snprintf(key, sizeof key, open ? "%s{" : "}%s", name);
        return Await(key);
    }
    bool Open(const char* name) { return AwaitSection(name, true); }
    bool Close(const char* name) { return AwaitSection(name, false); }

    // The next token, to be read as a number; the end of input is a text error, an oversize
    // token too.
    bool Value()
    {
        if (!st_.ok())
            return false;
        if (!Next() || oversize_)
            return Malformed();
        return true;
    }
    // A double: the whole token must parse (an optional leading '+').
    bool Double(double* v)
    {
        if (!Value())
            return false;
        const char* p = Unsigned();
        double d = 0.0;
        const auto r = std::from_chars(p, token_ + len_, d, std::chars_format::general);
        if (r.ec != std::errc() || r.ptr != token_ + len_)
            return Malformed();
        *v = d;
        return true;
    }
    // A whole decimal integer with an optional sign.
    bool Integer(long long* n)
    {
        if (!Value())
            return false;
        const char* p = Unsigned();
        const auto r = std::from_chars(p, token_ + len_, *n);
        if (r.ec != std::errc() || r.ptr != token_ + len_)
            return Malformed();
        return true;
    }
    // A one-byte field of "%hu": read through 16 bits, its low byte kept.
    bool Byte(unsigned char* b)
    {
        long long n = 0;
        if (!Integer(&n))
            return false;
        *b = static_cast<unsigned char>(static_cast<std::uint16_t>(n));
        return true;
    }
    // A 32-bit flag or count of "%d".
    bool Int32(std::int32_t* v)
    {
        long long n = 0;
        if (!Integer(&n))
            return false;
        if (n < INT32_MIN || n > INT32_MAX)
            return Malformed();
        *v = static_cast<std::int32_t>(n);
        return true;
    }
    // A count of "%u" / "%lu": a whole non-negative decimal of 32 bits.
    bool Unsigned32(std::uint32_t* v)
    {
        long long n = 0;
        if (!Integer(&n))
            return false;
        if (n < 0 || n > 0xFFFFFFFFLL)
            return Malformed();
        *v = static_cast<std::uint32_t>(n);
        return true;
    }

    bool Fail(long code) { return st_.Fail(code); }
    // A value that no writer produces: the section is refused as unreadable.
    bool Malformed() { return Fail(Flat::kTextError); }
    bool ok() const { return st_.ok(); }
    Status<Flat>& status() { return st_; }
    std::FILE* file() const { return f_; }

    static bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

private:
    // The token past a leading '+', which from_chars does not take.
    const char* Unsigned() const { return token_[0] == '+' ? token_ + 1 : token_; }

    std::FILE* f_;
    Status<Flat>& st_;
    char token_[kMaxToken + 1] = {};
    int len_ = 0;
    bool oversize_ = false;
};

}  // namespace modelsupport
