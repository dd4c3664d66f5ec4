// The pieces the text forms of curves and surfaces share: numbers written "%.17g" with a '.'
// whatever the locale, and a reader of bounded tokens and growing scratch for outside input.
#pragma once

#include "numeric/number_text.h"
#include "splinecore_internal.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace splinecore {
namespace textform {
constexpr int kTokenMax = 63;

// The reader parses through strtod, which follows the locale's decimal mark.
inline const char* LocaleDecimalPoint()
{
    const std::lconv* lc = std::localeconv();
    return (lc && lc->decimal_point && *lc->decimal_point) ? lc->decimal_point : ".";
}

// "%.17g" in the C locale's spelling.
inline bool FormatDouble(double v, char* out, std::size_t size)
{
    const numeric::NumberText n = numeric::FormatNumber(v, numeric::NumberForm::kGeneral, 17);
    if (n.length == 0 || static_cast<std::size_t>(n.length) >= size)
        return false;
    std::memcpy(out, n.text, static_cast<std::size_t>(n.length) + 1);
    return true;
}

inline bool WriteDoubles(std::FILE* f, const double* v, int count)
{
    char text[3][64];
    for (int i = 0; i < count; ++i)
        if (!FormatDouble(v[i], text[i], sizeof text[i]))
            return false;
    int r = count == 3 ? std::fprintf(f, "%s %s %s\n", text[0], text[1], text[2]) : std::fprintf(f, "%s\n", text[0]);
    return r > 0;
}

inline bool Flag(int16_t v)
{
    return v == 0 || v == 1;
}

class Reader {
public:
    explicit Reader(std::FILE* f) : f_(f) {}

    // The next run of non-blank characters; false at end of input or for an over-long token.
    bool Token(char* out)
    {
        int ch;
        do {
            ch = std::fgetc(f_);
        } while (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v');
        if (ch == EOF)
            return false;
        int n = 0;
        while (ch != EOF && !(ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v')) {
            if (n == kTokenMax)
                return false;
            out[n++] = static_cast<char>(ch);
            ch = std::fgetc(f_);
        }
        out[n] = '\0';
        if (ch != EOF)
            std::ungetc(ch, f_);
        return true;
    }

    bool Word(const char* expected)
    {
        char t[kTokenMax + 1];
        return Token(t) && std::strcmp(t, expected) == 0;
    }

    bool Integer(long lo, long hi, long& value)
    {
        char t[kTokenMax + 1];
        if (!Token(t))
            return false;
        char* end = nullptr;
        errno = 0;
        long v = std::strtol(t, &end, 10);
        if (errno != 0 || end == t || *end != '\0' || v < lo || v > hi)
            return false;
        value = v;
        return true;
    }

    bool Double(double& value)
    {
        char t[kTokenMax + 1];
        if (!Token(t))
            return false;
        // Only the characters "%.17g" writes for a finite value.
        for (const char* p = t; *p; ++p)
            if (!std::strchr("0123456789+-.eE", *p))
                return false;
        char local[2 * kTokenMax + 8];
        const char* dp = LocaleDecimalPoint();
        std::size_t o = 0, dpLen = std::strlen(dp);
        for (const char* p = t; *p; ++p) {
            if (*p == '.') {
                std::memcpy(local + o, dp, dpLen);
                o += dpLen;
            } else {
                local[o++] = *p;
            }
        }
        local[o] = '\0';
        char* end = nullptr;
        double v = std::strtod(local, &end);
        if (end == local || *end != '\0' || !std::isfinite(v))
            return false;
        value = v;
        return true;
    }

private:
    std::FILE* f_;
};

// The numbers of a record as they arrive, in library scratch that doubles as it fills (up to the
// count the header gives), so that a header promising millions of poles over a few bytes of
// input costs no more than the numbers the input really holds.
class Numbers {
public:
    explicit Numbers(long total) : total_(total) {}
    ~Numbers()
    {
        if (data_ != nullptr)
            BSFreeTemp(data_);
    }
    Numbers(const Numbers&) = delete;
    Numbers& operator=(const Numbers&) = delete;

    // False when the scratch allocator refuses more room.
    bool Push(double v)
    {
        if (size_ == room_) {
            const long grown = std::min(total_, room_ == 0 ? kFirstRoom : 2 * room_);
            auto* d = static_cast<double*>(BSAllocTemp(grown * static_cast<long>(sizeof(double))));
            if (d == nullptr)
                return false;
            if (size_ != 0)
                std::memcpy(d, data_, static_cast<std::size_t>(size_) * sizeof(double));
            if (data_ != nullptr)
                BSFreeTemp(data_);
            data_ = d;
            room_ = grown;
        }
        data_[size_++] = v;
        return true;
    }
    const double* data() const { return data_; }

private:
    static constexpr long kFirstRoom = 4096;
    long total_;
    long size_ = 0;
    long room_ = 0;
    double* data_ = nullptr;
};

}  // namespace textform
}  // namespace splinecore
