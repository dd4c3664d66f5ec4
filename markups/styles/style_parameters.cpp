// Conversion of one style parameter between a StyleRecord and an automation value.
#include "styles/style_parameters.h"

#include <cstring>

namespace styles {
namespace {

using T = ParameterType;

// Moves one numbered style parameter between a style record and a caller's typed value, driven by
// a table that gives each number a type, a byte offset and its limits. Get and put both look the
// number up first and then switch on the type found there, so moving a field means changing its
// row. A get reads the record from the style itself, while a put changes a record the caller owns
// and leaves handing it back to the caller. The void pointers carry no type, so the caller must
// pass storage of the type that the row implies.
constexpr ParameterInfo L(unsigned at, LONG low, LONG high)
{
    return {T::Long, at, low, high, 0};
}
constexpr ParameterInfo B(unsigned at)
{
    return {T::Boolean, at, 0, 0, 0};
}
// The capacity counts 16-bit units, not bytes: S(14, 9) covers bytes 14 to 31, and the next text
// starts at 32.
constexpr ParameterInfo S(unsigned at, unsigned capacity)
{
    return {T::Text, at, 0, 0, capacity};
}
constexpr ParameterInfo D(unsigned at)
{
    return {T::Double, at, 0, 0, 0};
}
constexpr ParameterInfo I(unsigned at)
{
    return {T::Integer, at, 0, 0, 0};
}
// Kept apart from the Long rows because a put reads a single BYTE from the caller while a get
// writes a full LONG. The zero limits are not a range; no put compares against them.
constexpr ParameterInfo kByte = {T::Byte, 4, 0, 0, 0};
// Holds the place of an unused number so that indexing by number - 1 stays right for the rows
// after it. Describe refuses it before its offset is used.
constexpr ParameterInfo kNone = {T::None, 0, 0, 0, 0};

// Indexed by parameter number - 1.
constexpr ParameterInfo kParameters[kParameterCount] = {
    L(8, 1, 5),   L(2, 1, 2),   L(3, 1, 3),   L(10, 1, 9),  L(11, 1, 7),   // 1-5
    L(92, 1, 4),  L(93, 1, 6),  L(94, 1, 9),  L(95, 1, 7),  B(12),         // 6-10
    B(13),        S(14, 9),     S(32, 9),     kByte,        B(5),          // 11-15
    L(50, 1, 5),  L(51, 1, 3),  L(52, 1, 9),  L(53, 1, 7),  B(54),         // 16-20
    B(55),        S(56, 9),     S(74, 9),     D(96),        D(104),        // 21-25
    D(112),       S(136, 128),  L(392, 1, 4), L(393, 1, 4), L(394, 1, 2),  // 26-30
    L(505, 1, 2), L(395, 1, 2), D(120),       D(128),       D(568),        // 31-35
    D(592),       D(544),       D(552),       D(560),       D(584),        // 36-40
    D(576),       D(608),       D(632),       D(624),       D(600),        // 41-45
    D(616),       L(6, 1, 3),   L(397, 1, 8), L(398, 0, 3), L(399, 1, 8),  // 46-50
    L(400, 1, 8), L(401, 1, 2), D(416),       D(424),       D(440),        // 51-55
    D(456),       D(448),       B(488),       D(464),       B(489),        // 56-60
    D(472),       D(480),       L(493, 0, 3), B(491),       B(492),        // 61-65
    B(504),       D(496),       L(506, 0, 8), L(513, 1, 3), B(512),        // 66-70
    L(528, 0, 1), D(520),       I(536),       I(540),       I(532),        // 71-75
    D(640),       L(649, 1, 2), B(648),       D(656),       D(664),        // 76-80
    D(672),       kNone,        L(681, 1, 2), L(682, 1, 2), B(7),          // 81-85
    L(396, 1, 2), kNone,                                                   // 86-87
};

}  // namespace

// Each number from 1 to 87 appears once, but the order leaves the numbering after 30: index 30
// holds parameter 32, so its put is slot 65 and its get slot 66.
const LONG kSlotOrder[kParameterCount] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
    30, 32, 33, 34, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 66, 67, 68, 31, 69, 70, 71, 72, 75,
    73, 74, 64, 65, 63, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 76, 77, 78, 79, 80, 81, 82, 83, 84, 86, 85, 87,
};

const ParameterInfo* FindParameter(LONG number)
{
    // Numbers start at 1, so 0 has to be refused here or it would index before the table.
    if (number < 1 || number > kParameterCount)
        return nullptr;
    return &kParameters[number - 1];
}

// The row of 68 spans 0 to 8 and would let 1 to 6 through, so that number is decided before the
// range test.
bool Accepts(LONG number, const ParameterInfo& info, LONG value)
{
    // Parameter 68 takes 0, 7 and 8 only.
    if (number == 68)
        return value == 0 || value == 7 || value == 8;
    return value >= info.low && value <= info.high;
}

}  // namespace styles

using styles::ParameterInfo;
using styles::ParameterType;

namespace {

HRESULT Describe(LONG number, const ParameterInfo** info)
{
    *info = styles::FindParameter(number);
    // Tells an unknown number from a known one that has no field; callers may use the row only
    // after S_OK.
    if (*info == nullptr)
        return E_INVALIDARG;
    if ((*info)->type == ParameterType::None)
        return E_NOTIMPL;
    return S_OK;
}

// The field's text up to its first NUL, or to the field's end when the application left none.
UINT BoundedLength(const BYTE* field, unsigned capacity)
{
    UINT n = 0;
    // The bound is tested first, so the unit after a full field is not read: nine units without a
    // NUL give 9.
    while (n < capacity && records::GetU16(field, 2 * n) != 0)
        ++n;
    return n;
}

}  // namespace

HRESULT GetStyleParameter(LONG number, IStyleData* style, void* out)
{
    if (style == nullptr || out == nullptr)
        return E_POINTER;
    StyleRecord record;
    // The read comes before the number check, so when both would fail the caller sees the read's
    // failure.
    HRESULT hr = style->GetData(&record);
    if (FAILED(hr))
        return hr;
    const ParameterInfo* info = nullptr;
    const HRESULT known = Describe(number, &info);
    if (FAILED(known))
        return known;
    const BYTE* b = record.bytes;
    switch (info->type) {
    case ParameterType::Long:
    case ParameterType::Byte:
        *static_cast<LONG*>(out) = static_cast<LONG>(b[info->offset]);
        break;
    case ParameterType::Boolean:
        // Whatever the application stored, a boolean reads as 0 or 1.
        *static_cast<SHORT*>(out) = b[info->offset] != 0 ? 1 : 0;
        break;
    case ParameterType::Double:
        *static_cast<DOUBLE*>(out) = records::GetDouble(b, info->offset);
        break;
    case ParameterType::Integer:
        *static_cast<LONG*>(out) = static_cast<LONG>(records::GetU32(b, info->offset));
        break;
    case ParameterType::Text: {
        const BYTE* field = b + info->offset;
        const UINT length = BoundedLength(field, info->capacity);
        if (length == 0)
            break;
        // The length leaves out the NUL, which SysAllocStringLen adds itself; the null source
        // leaves the characters to the loop below.
        BSTR text = SysAllocStringLen(nullptr, length);
        if (text == nullptr)
            return E_OUTOFMEMORY;
        for (UINT i = 0; i < length; ++i)
            text[i] = static_cast<OLECHAR>(records::GetU16(field, 2 * i));
        BSTR* target = static_cast<BSTR*>(out);
        // The caller's variable must hold null or a valid BSTR on entry, since it is freed here.
        SysFreeString(*target);
        *target = text;
        break;
    }
    case ParameterType::None:
        break;
    }
    // Hands back the read's own success code, which need not be S_OK.
    return hr;
}

HRESULT PutStyleParameter(LONG number, const void* value, StyleRecord* record)
{
    if (value == nullptr || record == nullptr)
        return E_POINTER;
    const ParameterInfo* info = nullptr;
    const HRESULT known = Describe(number, &info);
    if (FAILED(known))
        return known;
    BYTE* b = record->bytes;
    switch (info->type) {
    case ParameterType::Long: {
        const LONG v = *static_cast<const LONG*>(value);
        if (!styles::Accepts(number, *info, v))
            return E_FAIL;
        // The accepted limits all lie between 0 and 9, so narrowing to one byte loses nothing.
        b[info->offset] = static_cast<BYTE>(v);
        break;
    }
    case ParameterType::Boolean:
        b[info->offset] = *static_cast<const SHORT*>(value) != 0 ? 1 : 0;
        break;
    case ParameterType::Byte:
        b[info->offset] = *static_cast<const BYTE*>(value);
        break;
    case ParameterType::Double:
        records::PutDouble(b, info->offset, *static_cast<const DOUBLE*>(value));
        break;
    case ParameterType::Integer:
        // The cast keeps the bit pattern: -1 is stored as 0xFFFFFFFF and the get's cast back to
        // LONG gives -1 again.
        records::PutU32(b, info->offset, static_cast<uint32_t>(*static_cast<const LONG*>(value)));
        break;
    case ParameterType::Text: {
        const BSTR text = *static_cast<const BSTR*>(value);
        const UINT length = SysStringLen(text);
        // One unit is kept for the NUL, so a field of 9 takes at most 8 characters. The test comes
        // before the first write, which keeps a refused record whole.
        if (length > info->capacity - 1)
            return E_FAIL;
        // The text and its terminating NUL; the rest of the field stays as it was.
        for (UINT i = 0; i < length; ++i)
            records::PutU16(b, info->offset + 2 * i, static_cast<uint16_t>(text[i]));
        records::PutU16(b, info->offset + 2 * length, 0);
        break;
    }
    case ParameterType::None:
        return E_NOTIMPL;
    }
    return S_OK;
}
