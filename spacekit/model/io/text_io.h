// Shared by the text forms of the spatial records (keyed text, the plain numeric reader, the
// readable dumps): bounded tokens and whole-token numbers read in the C locale, lines written
// with every failed write reported, arrays that grow as their elements arrive, and the release
// of what a failed read left behind.
#pragma once

#include "model_support.h"
#include "modelsupport/read_bounds.h"
#include "modelsupport/token_reader.h"
#include "numeric/number_text.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace spacekit {
namespace text {

using modelsupport::kMaxToken;
// The largest count an array of a text record may announce (16M elements), and how deep typed
// records may nest (complex strings, source curves and surfaces, swept curves).
constexpr std::uint64_t kMaxCount = modelsupport::kMaxReadCount;
constexpr int kMaxDepth = modelsupport::kMaxReadDepth;
// Arrays start at this many elements and double as their elements arrive, so that a count of a
// few bytes of text costs little more than what the text really holds.
constexpr std::uint64_t kChunk = 256;

// The spatial values over the support layer's tokens.  Every failure goes to the caller's
// Status; after one, nothing more is read.
class TokenReader : public modelsupport::TokenReader<FlatInterface> {
public:
    using modelsupport::TokenReader<FlatInterface>::TokenReader;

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
    // A count: not negative, at most kMaxCount (a larger one is refused as 6 before it sizes a
    // block, as the allocation it would ask for).
    bool Count(std::uint32_t* v)
    {
        std::uint32_t n = 0;
        if (!Unsigned32(&n))
            return false;
        if (n > kMaxCount)
            return Fail(ZK_NO_MEMORY);
        *v = n;
        return true;
    }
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
