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

static_assert(sizeof(DimensionRecord) == 68, "the dimension record is handed over as 68 bytes");

namespace dimensions {

// Offsets of the record's fields.
enum : unsigned {
    kKind = 0,
    kProperty22 = 1,
    kProperty8 = 2,
    kFlagsA = 4,
    kFlagsB = 6,
    kFlagsC = 8,
    kProperty9 = 12,
    kProperty17 = 16,
    kProperty36 = 20,
    kProperty18 = 24,
    kArcScale = 32,
    kArcOffset = 36,
    kPair1 = 40,
    kPair2 = 56,
    kFlagsD = 64,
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
