// Shared by the text forms of the spatial records (keyed text, the plain numeric reader, the
// readable dumps): bounded tokens and whole-token numbers read in the C locale, lines written
// with every failed write reported, arrays that grow as their elements arrive, and the release
// of what a failed read left behind.
#pragma once

#include "model_support.h"
#include "numeric/number_text.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace spacekit {
namespace text {

// The longest token kept (a longer run is read whole and matches no key and no number).
constexpr int kMaxToken = 251;
// The largest count an array of a text record may announce (16M elements), and how deep typed
// records may nest (complex strings, source curves and surfaces, swept curves).
constexpr std::uint64_t kMaxCount = 1u << 24;
constexpr int kMaxDepth = 32;
// Arrays start at this many elements and double as their elements arrive, so that a count of a
// few bytes of text costs little more than what the text really holds.
constexpr std::uint64_t kChunk = 256;

// Tokens and numbers of a text stream.  Every failure goes to the caller's Status; after one,
// nothing more is read.
class TokenReader {
public:
    TokenReader(std::FILE* f, Status& st) : f_(f), st_(st) {}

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

    // Skips every token up to `key`; the end of input is status 1.
    bool Await(const char* key)
    {
        if (!st_.ok())
            return false;
        while (Next())
            if (Is(key))
                return true;
        return Fail(ZK_TEXT_ERROR);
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
        return Fail(ZK_TEXT_ERROR);
    }
    bool Open(const char* name) { return Tagged(name, true); }
    bool Close(const char* name) { return Tagged(name, false); }

    // A double: the whole token must parse.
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
            return Fail(ZK_TEXT_ERROR);
        *v = d;
        return true;
    }
    template <typename T>
    bool XYZ(T* p)
    {
        return Double(&p->x) && Double(&p->y) && Double(&p->z);
    }
    // Three values rebuilt as a unit vector.
    bool Unit(tagGUnitVector* u)
    {
        double x = 0.0, y = 0.0, z = 0.0;
        if (!(Double(&x) && Double(&y) && Double(&z)))
            return false;
        *u = BuildUnitVector(x, y, z);
        return true;
    }
    // A whole decimal integer with an optional sign.
    bool Integer(long long* n)
    {
        if (!Value())
            return false;
        const char* p = token_;
        if (*p == '+')
            ++p;
        const auto r = std::from_chars(p, token_ + len_, *n);
        if (r.ec != std::errc() || r.ptr != token_ + len_)
            return Fail(ZK_TEXT_ERROR);
        return true;
    }
    // A one-byte field read through a 16-bit temporary: its low byte kept.
    bool Byte(unsigned char* b)
    {
        long long n = 0;
        if (!Integer(&n))
            return false;
        *b = static_cast<unsigned char>(static_cast<std::uint16_t>(n));
        return true;
    }
    bool Int32(std::int32_t* v)
    {
        long long n = 0;
        if (!Integer(&n))
            return false;
        if (n < INT32_MIN || n > INT32_MAX)
            return Fail(ZK_TEXT_ERROR);
        *v = static_cast<std::int32_t>(n);
        return true;
    }
    // A count: not negative, at most kMaxCount (a larger one is refused as 6 before it sizes a
    // block, as the allocation it would ask for).
    bool Count(std::uint32_t* v)
    {
        long long n = 0;
        if (!Integer(&n))
            return false;
        if (n < 0 || n > 0xFFFFFFFFLL)
            return Fail(ZK_TEXT_ERROR);
        if (static_cast<std::uint64_t>(n) > kMaxCount)
            return Fail(ZK_NO_MEMORY);
        *v = static_cast<std::uint32_t>(n);
        return true;
    }

    bool Fail(long code) { return st_.Fail(code); }
    bool ok() const { return st_.ok(); }
    Status& status() { return st_; }
    std::FILE* file() const { return f_; }

    static bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

private:
    bool Value()
    {
        if (!st_.ok())
            return false;
        if (!Next() || oversize_)
            return Fail(ZK_TEXT_ERROR);
        return true;
    }
    bool Tagged(const char* name, bool open)
    {
        char key[64];
        std::snprintf(key, sizeof key, open ? "%s{" : "}%s", name);
        return Await(key);
    }

    std::FILE* f_;
    Status& st_;
    char token_[kMaxToken + 1] = {};
    int len_ = 0;
    bool oversize_ = false;
};

// Writes onto the caller's stream; a failed write is status 1 and stops the writer, so that a
// full disk is never reported as a written record.
class LineWriter {
public:
    LineWriter(std::FILE* f, Status& st) : f_(f), st_(st) {}
    bool Text(const char* text)
    {
        if (!st_.ok())
            return false;
        if (std::fputs(text, f_) < 0 || std::ferror(f_))
            return st_.Fail(ZK_TEXT_ERROR);
        return true;
    }
    // printf into a line buffer of its own; numbers are formatted by the callers beforehand.
    template <typename... A>
    bool Format(const char* format, A... args)
    {
        char b[1024];
        std::snprintf(b, sizeof b, format, args...);
        return Text(b);
    }
    std::FILE* file() const { return f_; }
    Status& status() { return st_; }

private:
    std::FILE* f_;
    Status& st_;
};

// A double as printf prints it in the C locale ("%20.15le": Exponent(v); "%15.15lf": Fixed(v,
// 15); "%lf": Fixed(v, 6)).  A value that is not a number prints as "nan" whatever its sign.
struct Number {
    Number(double v, numeric::NumberForm form, int precision, int width = 0)
        : n(numeric::FormatNumber(v != v ? std::fabs(v) : v, form, precision, width))
    {}
    const char* c_str() const { return n.text; }
    numeric::NumberText n;
};
inline Number Exponent(double v)
{
    return Number(v, numeric::NumberForm::kExponent, 15, 20);
}
inline Number Fixed(double v, int precision = 6)
{
    return Number(v, numeric::NumberForm::kFixed, precision);
}

// The `total` elements of an array read in order from element `first` (the elements before it
// are left aside, zero) by readOne(T&), into a zero-filled block that grows as they arrive, so a
// count the text does not hold costs no more than what it held.  The block is `array`'s at every
// moment; *room, when given, counts the entries it has room for (for a FreeMem that walks them).
// 6 when a block cannot be had.
template <typename T, typename Room, typename ReadOne>
bool FillGrowing(Status& st, std::uint64_t total, std::uint64_t first, T*& array, Room* room, ReadOne readOne)
{
    std::uint64_t cap = total < kChunk ? total : kChunk;
    if (cap < first + 1 && first < total)
        cap = first + 1;
    array = AllocArray<T>(cap);
    if (array == nullptr)
        return st.Fail(ZK_NO_MEMORY);
    if (room != nullptr)
        *room = static_cast<Room>(cap);
    for (std::uint64_t i = first; i < total; ++i) {
        if (i == cap) {
            const std::uint64_t next = cap * 2 < total ? cap * 2 : total;
            T* grown = AllocArray<T>(next);
            if (grown == nullptr)
                return st.Fail(ZK_NO_MEMORY);
            std::memcpy(static_cast<void*>(grown), static_cast<const void*>(array),
                        static_cast<std::size_t>(cap * sizeof(T)));
            ZKFree(array);
            array = grown;
            cap = next;
            if (room != nullptr)
                *room = static_cast<Room>(cap);
        }
        if (!readOne(array[i]))
            return false;
    }
    return true;
}
template <typename T, typename ReadOne>
bool FillGrowing(Status& st, std::uint64_t total, std::uint64_t first, T*& array, ReadOne readOne)
{
    return FillGrowing(st, total, first, array, static_cast<std::uint32_t*>(nullptr), readOne);
}

// Release everything a record owns, however far a read got, and leave it empty (null pointers,
// zero counts).  Unlike the FreeMem functions these accept swept surfaces without their curves.
void ReleaseTypedCurve(GTypedCurve* tc);
void ReleaseTypedSurface(GTypedSurface* ts);
void ReleaseSurfaceRecord(unsigned char type, void* record);
void ReleaseBspCurve(GBspCurve* b);
void ReleaseBspSurface(GBspSurface* s);
void ReleaseBoundaries(GBoundaries* b);
void ReleaseComplexString(GComplexString* cs);
void ReleasePolyMesh(GPolyMesh* m);
// Frees a typed-curve handle and its record; the pointer null afterwards.
void DropCurveHandle(GTypedCurve*& tc);

}  // namespace text
}  // namespace spacekit
