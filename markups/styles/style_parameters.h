// The 87 style parameters: where each lives in a StyleRecord, what a put accepts and what a get
// returns, and the order in which the style interfaces lay out their put/get slot pairs.
//
// GetStyleParameter (number, style, out)
//   Reads the style's whole record (IStyleData::GetData) and writes the parameter to `out` as its
//   get type: LONG for the byte fields (zero-extended) and the 32-bit integers, SHORT for the
//   booleans (0 or 1), DOUBLE for the doubles, BSTR for the texts.  A text is in-out: an empty
//   field leaves the caller's string as it was; otherwise the caller's string is freed only once
//   the new one (the field's text up to its first NUL, never past the field) has been allocated.
//   E_POINTER for a null style or out pointer; the read's failure unchanged; E_INVALIDARG for a
//   number outside 1 to 87; E_NOTIMPL for 82 and 87; E_OUTOFMEMORY when the text can not be made.
// PutStyleParameter (number, value, record)
//   Checks `value` (a pointer to the parameter's put type: LONG, SHORT, BSTR, DOUBLE, or BYTE for
//   parameter 14) and changes the one field in place; every other byte stays as it was.  E_POINTER
//   for a null value or record; E_INVALIDARG, E_NOTIMPL as above; E_FAIL for a value outside the
//   parameter's accepted set or a text longer than its field holds (the record is untouched).
//   Booleans store 1 for any non-zero value; a null BSTR stores an empty text.
#pragma once

#include "automation/automation.h"

static_assert(sizeof(StyleRecord) == 776, "the style record is handed over as 776 bytes");

namespace styles {

enum class ParameterType {
    Long,
    Boolean,
    Text,
    Byte,
    Double,
    Integer,
    None
};

struct ParameterInfo {
    ParameterType type;
    unsigned offset;    // byte offset in the record
    LONG low, high;     // Long: the accepted range
    unsigned capacity;  // Text: wide characters of the field, its NUL included
};

// The description of a parameter number, or null outside 1 to 87.
const ParameterInfo* FindParameter(LONG number);
// Whether a Long parameter accepts the value.
bool Accepts(LONG number, const ParameterInfo& info, LONG value);

constexpr LONG kParameterCount = 87;
// The parameter numbers in slot order: the k-th (from 0) has its put in slot 5 + 2k, its get in
// slot 6 + 2k of both style interfaces.
extern const LONG kSlotOrder[kParameterCount];

}  // namespace styles

HRESULT GetStyleParameter(LONG number, IStyleData* style, void* out);
HRESULT PutStyleParameter(LONG number, const void* value, StyleRecord* record);
