// The numbered properties of a dimension and where they live in its 68-byte DimensionRecord.
//
// ReadDimensionField (record, number, out)
//   Writes property `number` of the record to `out`: LONG for 1, 8 and 22; SHORT for 2 to 7, 10
//   to 16 and 21; DOUBLE (a stored float widened) for 9, 17, 18 and 36.  The driving state,
//   property 3 and property 21 are kept in two flag words: either word's bit reads as set.
//   E_INVALIDARG for a number the record does not have (0, 19, 20, 34, 35, 23 to 33, above 36)
//   and for 11 to 16 on a kind that lacks them.
// ChangeDimensionField (record, number, value)
//   Checks and stores a put of property `number` (SHORT for 3, 6, 10 to 12, 14 to 16 and 21, where
//   non-zero is on; LONG for 8 and 22; DOUBLE for 9, 17, 18 and 36, stored as a float).  A refusal
//   leaves the record untouched: E_INVALIDARG for an unknown number, property 8 outside 1 to 4,
//   10 to 12 on a kind other than 1, 14 to 16 on a kind other than 3, 18 while bit 0 of flags B
//   is clear; E_FAIL for property 22 outside 1 to 7.
// GetDimensionProperty (object, number, out) / PutDimensionProperty (object, number, value)
//   The same through the dimension's IDimensionData (read protocol; write protocol: a refusal
//   comes before anything is announced, then AnnounceModify, SetData, CommitModifications).
//   Numbers 23 to 33 are the dimension's texts 8, 9, 11, 10, 1, 2, 3, 4, 5, 6 and 7.  E_POINTER for a
//   null object, out or value.
// GetDimensionText (object, index, text) / PutDimensionText (object, index, text)
//   The text is in-out: an empty text leaves the caller's string as it was; otherwise the
//   caller's string is replaced only once the new one has been read and allocated, so a failure
//   leaves the caller holding its own string.  The put announces, sets the text and commits.
//   E_POINTER for a null object or out pointer; E_OUTOFMEMORY; host failures unchanged.
#pragma once

#include "automation/automation.h"

#include <cstddef>
#include <cstdint>

static_assert(sizeof(DimensionRecord) == 68, "the dimension record is handed over as 68 bytes");

namespace dimensions {

// The record as the application lays it out: little-endian fields of fixed widths and no
// pointers, so that the 32-bit layout and this one are the same.  The record is never copied
// into it; it gives the offsets below, each pinned to its place in the record.
struct DimensionLayout {
    uint8_t kind;
    uint8_t property22;
    uint8_t property8;
    uint8_t unused3;
    uint16_t flagsA;
    uint16_t flagsB;
    uint32_t flagsC;
    float property9;
    float property17;  // also the initial value of a new dimension
    float property36;
    float property18;
    uint8_t unused28[4];
    float arcScale;
    float arcOffset;
    float pair1[2];
    uint8_t unused48[8];
    float pair2[2];
    uint32_t flagsD;
};
static_assert(sizeof(DimensionLayout) == sizeof(DimensionRecord), "the layout covers the record");

// Offsets of the record's fields.
enum : unsigned {
    kKind = offsetof(DimensionLayout, kind),
    kProperty22 = offsetof(DimensionLayout, property22),
    kProperty8 = offsetof(DimensionLayout, property8),
    kFlagsA = offsetof(DimensionLayout, flagsA),
    kFlagsB = offsetof(DimensionLayout, flagsB),
    kFlagsC = offsetof(DimensionLayout, flagsC),
    kProperty9 = offsetof(DimensionLayout, property9),
    kProperty17 = offsetof(DimensionLayout, property17),
    kProperty36 = offsetof(DimensionLayout, property36),
    kProperty18 = offsetof(DimensionLayout, property18),
    kArcScale = offsetof(DimensionLayout, arcScale),
    kArcOffset = offsetof(DimensionLayout, arcOffset),
    kPair1 = offsetof(DimensionLayout, pair1),
    kPair2 = offsetof(DimensionLayout, pair2),
    kFlagsD = offsetof(DimensionLayout, flagsD),
};
static_assert(kKind == 0 && kProperty22 == 1 && kProperty8 == 2, "the record's leading bytes");
static_assert(kFlagsA == 4 && kFlagsB == 6 && kFlagsC == 8, "the flag words A to C");
static_assert(kProperty9 == 12 && kProperty17 == 16 && kProperty36 == 20 && kProperty18 == 24, "the four floats");
static_assert(kArcScale == 32 && kArcOffset == 36, "the arc defaults");
static_assert(kPair1 == 40 && kPair2 == 56 && kFlagsD == 64, "the pairs and flag word D");

// The style parameters a new dimension starts from, where the style record keeps them.
enum : unsigned {
    kStyleParameter24 = 96,  // the parameter of the record's initialisation
    kStyleParameter61 = 472  // the initial value
};

// The text index of a text property (23 to 33), or 0 for another number.
LONG TextIndexOf(LONG number);

}  // namespace dimensions

HRESULT ReadDimensionField(const DimensionRecord& record, LONG number, void* out);
HRESULT ChangeDimensionField(DimensionRecord& record, LONG number, const void* value);
HRESULT GetDimensionProperty(IUnknown* object, LONG number, void* out);
HRESULT PutDimensionProperty(IUnknown* object, LONG number, const void* value);
HRESULT GetDimensionText(IUnknown* object, LONG index, BSTR* text);
HRESULT PutDimensionText(IUnknown* object, LONG index, BSTR text);
