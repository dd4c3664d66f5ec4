// Reading and writing the numbered properties and the texts of a dimension.
#include "dimensions/dimension_properties.h"

#include "automation/com_holder.h"
#include "automation/property_protocol.h"

#include <new>

using namespace dimensions;
using records::GetFloat;
using records::GetU16;
using records::GetU32;
using records::PutFloat;
using records::PutU16;
using records::PutU32;

namespace dimensions {

// Carries each numbered dimension property between a caller's untyped pointer and either the
// packed record or the dimension's texts. The object-level get and put first ask TextIndexOf
// whether the number is a text; if so the text functions talk to the host directly, otherwise a
// lambda with the number is handed to the shared record protocol, which applies ReadDimensionField
// or ChangeDimensionField to a DimensionRecord. The number alone decides the type behind the
// pointer, so a caller must pass the matching one. Flags kept in two words must be written to
// both, because reading accepts either.
LONG TextIndexOf(LONG number)
{
    // Indexed by number - 23, so 23 gives 8 and 26 gives 10. No entry is 0, which leaves 0 free to
    // mean "not a text".
    static const LONG kTextIndex[11] = {8, 9, 11, 10, 1, 2, 3, 4, 5, 6, 7};
    if (number < 23 || number > 33)
        return 0;
    return kTextIndex[number - 23];
}

}  // namespace dimensions

namespace {

// The float of a property, by number (9, 17, 18, 36), or 0 when it has none.
unsigned FloatOffset(LONG number)
{
    switch (number) {
    case 9:
        return kProperty9;
    case 17:
        return kProperty17;
    case 18:
        return kProperty18;
    case 36:
        return kProperty36;
    default:
        return 0;
    }
}

void PutShort(void* out, unsigned value)
{
    *static_cast<SHORT*>(out) = static_cast<SHORT>(value);
}

// Reads the whole word, changes only the given bits and stores it back, so neighbouring flags
// survive.
void SetBits16(BYTE* b, unsigned at, unsigned bits, bool on)
{
    const unsigned v = GetU16(b, at);
    PutU16(b, at, static_cast<uint16_t>(on ? (v | bits) : (v & ~bits)));
}

void SetBits32(BYTE* b, unsigned at, uint32_t bits, bool on)
{
    const uint32_t v = GetU32(b, at);
    PutU32(b, at, on ? (v | bits) : (v & ~bits));
}

}  // namespace

// Fields are fetched up front, then the number picks one. Some properties come out as 0 or 1,
// others as the raw masked bit, so callers should test for non-zero rather than compare with 1.
HRESULT ReadDimensionField(const DimensionRecord& record, LONG number, void* out)
{
    const BYTE* b = record.bytes;
    const unsigned kind = b[kKind];
    const unsigned a = GetU16(b, kFlagsA);
    const unsigned flagsB = GetU16(b, kFlagsB);
    const uint32_t c = GetU32(b, kFlagsC);
    const uint32_t d = GetU32(b, kFlagsD);
    // Offset 0 can stand for "no float" because byte 0 of the record is the kind. Reading 18 does
    // not look at bit 0 of flags B, although changing it does.
    if (const unsigned at = FloatOffset(number); at != 0) {
        *static_cast<DOUBLE*>(out) = static_cast<DOUBLE>(GetFloat(b, at));
        return S_OK;
    }
    switch (number) {
    case 1:
        *static_cast<LONG*>(out) = static_cast<LONG>(kind);
        return S_OK;
    case 2:
        PutShort(out, ((c | d) & 1u) != 0 ? 1 : 0);
        return S_OK;
    case 3:
        PutShort(out, ((c | d) & 2u) != 0 ? 1 : 0);
        return S_OK;
    case 4:
    case 5:
    case 6:
    case 7:
        // Properties 4 to 7 are bits 0 to 3 of flags B, unshifted: number 6 masks with 1 << 2 and
        // writes 4 when set.
        PutShort(out, flagsB & (1u << (number - 4)));
        return S_OK;
    case 8:
        *static_cast<LONG*>(out) = static_cast<LONG>(b[kProperty8]);
        return S_OK;
    case 10:
        PutShort(out, a & 1u);
        return S_OK;
    case 11:
    case 12:
        if (kind != 1)
            return E_INVALIDARG;
        PutShort(out, a & (number == 11 ? 4u : 8u));
        return S_OK;
    case 13:
        // Same bit as property 10, but answered only for kind 2; ChangeDimensionField has no case
        // for 13.
        if (kind != 2)
            return E_INVALIDARG;
        PutShort(out, a & 1u);
        return S_OK;
    case 14:
    case 15:
    case 16:
        if (kind != 3)
            return E_INVALIDARG;
        PutShort(out, a & (number == 14 ? 16u : number == 15 ? 32u : 8u));
        return S_OK;
    case 21:
        PutShort(out, ((c & 16u) != 0 || (d & 4u) != 0) ? 1 : 0);
        return S_OK;
    case 22:
        *static_cast<LONG*>(out) = static_cast<LONG>(b[kProperty22]);
        return S_OK;
    default:
        return E_INVALIDARG;
    }
}

// Each case makes its checks before its first write, which is what keeps a refused record
// unchanged. Readable numbers without a case here, such as 1, 2, 4, 5, 7 and 13, end in the
// default refusal.
HRESULT ChangeDimensionField(DimensionRecord& record, LONG number, const void* value)
{
    BYTE* b = record.bytes;
    const unsigned kind = b[kKind];
    const auto on = [value] { return *static_cast<const SHORT*>(value) != 0; };
    switch (number) {
    case 3:
        if (on()) {
            // Property 3 and driving exclude each other.
            SetBits32(b, kFlagsC, 2u, true);
            SetBits32(b, kFlagsD, 2u, true);
            SetBits32(b, kFlagsC, 1u, false);
            SetBits32(b, kFlagsD, 1u, false);
        } else {
            // Switching property 3 off leaves bit 0 of both words alone, so it does not turn
            // driving on.
            SetBits32(b, kFlagsC, 2u, false);
            SetBits32(b, kFlagsD, 2u, false);
        }
        return S_OK;
    case 6:
        SetBits16(b, kFlagsB, 4u, on());
        return S_OK;
    case 8: {
        const LONG v = *static_cast<const LONG*>(value);
        // The range is tested on the full LONG, before the cast to a byte; 257 would otherwise be
        // stored as 1.
        if (v < 1 || v > 4)
            return E_INVALIDARG;
        b[kProperty8] = static_cast<BYTE>(v);
        return S_OK;
    }
    case 9:
    case 17:
    case 36:
        PutFloat(b, FloatOffset(number), static_cast<float>(*static_cast<const DOUBLE*>(value)));
        return S_OK;
    case 18:
        // Bit 0 of flags B is the one property 4 reads.
        if ((GetU16(b, kFlagsB) & 1u) == 0)
            return E_INVALIDARG;
        PutFloat(b, kProperty18, static_cast<float>(*static_cast<const DOUBLE*>(value)));
        return S_OK;
    case 10:
        if (kind != 1)
            return E_INVALIDARG;
        // Bit 1 of flags A is cleared whichever value is put, then bit 0 takes the value.
        SetBits16(b, kFlagsA, 2u, false);
        SetBits16(b, kFlagsA, 1u, on());
        return S_OK;
    case 11:
    case 12:
        if (kind != 1)
            return E_INVALIDARG;
        SetBits16(b, kFlagsA, number == 11 ? 4u : 8u, on());
        return S_OK;
    case 14:
    case 15:
    case 16:
        if (kind != 3)
            return E_INVALIDARG;
        SetBits16(b, kFlagsA, number == 14 ? 16u : number == 15 ? 32u : 8u, on());
        return S_OK;
    case 21:
        // The property sits at different bits, 16 in word C and 4 in word D. Clearing only one
        // would still read as set.
        SetBits32(b, kFlagsC, 16u, on());
        SetBits32(b, kFlagsD, 4u, on());
        return S_OK;
    case 22: {
        const LONG v = *static_cast<const LONG*>(value);
        if (v < 1 || v > 7)
            return E_FAIL;
        b[kProperty22] = static_cast<BYTE>(v);
        return S_OK;
    }
    default:
        return E_INVALIDARG;
    }
}

HRESULT GetDimensionProperty(IUnknown* object, LONG number, void* out)
{
    if (object == nullptr || out == nullptr)
        return E_POINTER;
    // For a text number the pointer is taken as a BSTR the caller has already initialised, to null
    // or to a string it owns, since GetDimensionText frees the old value.
    if (const LONG index = TextIndexOf(number); index != 0)
        return GetDimensionText(object, index, static_cast<BSTR*>(out));
    return ReadRecordProperty<IDimensionData, DimensionRecord>(
        object, IID_IDimensionData, out,
        [number](const DimensionRecord& record, void* to) { return ReadDimensionField(record, number, to); });
}

HRESULT PutDimensionProperty(IUnknown* object, LONG number, const void* value)
{
    if (object == nullptr || value == nullptr)
        return E_POINTER;
    if (const LONG index = TextIndexOf(number); index != 0)
        return PutDimensionText(object, index, *static_cast<const BSTR*>(value));
    return WriteRecordProperty<IDimensionData, DimensionRecord>(
        object, IID_IDimensionData, value,
        [number](DimensionRecord& record, const void* v) { return ChangeDimensionField(record, number, v); });
}

HRESULT GetDimensionText(IUnknown* object, LONG index, BSTR* text)
{
    if (object == nullptr || text == nullptr)
        return E_POINTER;
    ComHolder<IDimensionData> data;
    HRESULT hr = object->QueryInterface(IID_IDimensionData, data.put_void());
    if (FAILED(hr))
        return hr;
    ULONG length = 0;
    // The first call passes no buffer and only asks for the length.
    hr = data->GetText(index, nullptr, &length);
    if (FAILED(hr))
        return hr;
    if (length == 0)
        return S_OK;
    // The new text is read into a BSTR of its own: the caller's string goes only once it is made.
    BSTR fresh = SysAllocStringLen(nullptr, length);
    if (fresh == nullptr)
        return E_OUTOFMEMORY;
    // SysAllocStringLen reserves one character beyond the length for the terminator, so the
    // capacity offered is length + 1.
    ULONG capacity = length + 1;
    hr = data->GetText(index, fresh, &capacity);
    if (FAILED(hr)) {
        SysFreeString(fresh);
        return hr;
    }
    // A BSTR carries its own length, so a shorter text needs a new one: with 12 characters
    // announced and 9 written, the first 9 are copied and the 12-character string is freed.
    if (capacity < length) {
        // The text shrank between the two calls: hand out what was written.
        BSTR cut = SysAllocStringLen(fresh, capacity);
        SysFreeString(fresh);
        if (cut == nullptr)
            return E_OUTOFMEMORY;
        fresh = cut;
    }
    // SysFreeString accepts null, so a caller that starts without a string is fine.
    SysFreeString(*text);
    *text = fresh;
    return S_OK;
}

HRESULT PutDimensionText(IUnknown* object, LONG index, BSTR text)
{
    if (object == nullptr)
        return E_POINTER;
    ComHolder<IDimensionData> data;
    HRESULT hr = object->QueryInterface(IID_IDimensionData, data.put_void());
    if (FAILED(hr))
        return hr;
    // The interface is obtained before the announcement, so an object without it fails with
    // nothing announced.
    hr = AnnounceModify(object, &IID_IDimensionData);
    if (FAILED(hr))
        return hr;
    hr = data->SetText(index, text);
    if (FAILED(hr))
        return hr;
    return CommitModifications();
}
