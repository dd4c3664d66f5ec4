// quant: physical quantities between the unit in which the application stores them (the
// database unit of a unit type) and the units a user reads and types.
//
// 58 unit types (ids 1 to 58) with 305 units (ids 59 to 365 but 232 and 345), each id also
// the string id of its name in the resource library quant.rsx.  NoUnitId (345) stands for no
// unit.  The catalogue is built when the library is loaded, from the user's locale (metric or
// US default units, digits and leading zero of the default number format), and freed when it
// is unloaded; between the two only the default units and formats of the types change.
//
// Every function answers an int: 1 success, 0 failure (the two counting functions answer a
// count).  An unlisted type id, a unit id not in the type's list and a call while no catalogue
// is built fail without writing anything, except where a contract below says otherwise.
// Nothing throws, logs or keeps a lock; the library is used from one thread at a time.
#pragma once

#include "strobj.h"

#include <stdint.h>

#if defined(_WIN32)
#  if defined(QUANT_BUILDING)
#    define QUANT_API __declspec(dllexport)
#  else
#    define QUANT_API __declspec(dllimport)
#  endif
#else
#  define QUANT_API __attribute__((visibility("default")))
#endif

// The number format of a unit type.
//   style           0 decimal, 1 fraction, 2 scientific
//   precision       digits after the decimal separator (decimal and scientific)
//   denominator     denominator of fractions (0 is refused by FormatUnit)
//   reduceFraction  halve numerator and denominator while both are even
//   leadingZero     keep the zero before the separator; write a zero whole part before a fraction
//   trailingZeros   keep the trailing zeros of a decimal
//   showUnitName    write each unit's name after its number
struct tagQuantFormat {
    uint8_t style;
    uint8_t precision;
    uint16_t denominator;
    int32_t reduceFraction;
    int32_t leadingZero;
    int32_t trailingZeros;
    int32_t showUnitName;
};
typedef tagQuantFormat QuantFormat;
static_assert(sizeof(tagQuantFormat) == 20, "the format record is exchanged with callers as 20 bytes");

#define QUANT_STYLE_DECIMAL 0
#define QUANT_STYLE_FRACTION 1
#define QUANT_STYLE_SCIENTIFIC 2

// No unit: an absent secondary or tertiary unit.
const unsigned NoUnitId = 345;

extern "C" {

// ---------------------------------------------------------------------------------------------
// Conversions
//
// ToBase of v in a unit is v * factor + offset (only degF and degC have an offset); FromBase
// of a database value v is (v - offset) / factor.
//   ConvertDbuToUnit   *out = FromBase of value into *unit (null: the type's primary default)
//   ConvertUnitToDbu   *out = ToBase of value in *unit (null: as above)
//   ConvertUnitToUnit  *out = FromBase into `to` of ToBase from `from`
// Answer 1.  An unlisted type with a unit given by the caller writes 0.0 and answers 1; a unit
// not in a listed type's list, an unlisted type without a unit, or a null out answer 0 and
// write nothing.
// ---------------------------------------------------------------------------------------------
QUANT_API int ConvertDbuToUnit(unsigned type, double value, double* out, unsigned* unit);
QUANT_API int ConvertUnitToDbu(unsigned type, double value, double* out, unsigned* unit);
QUANT_API int ConvertUnitToUnit(unsigned type, double value, double* out, unsigned from, unsigned to);

// ---------------------------------------------------------------------------------------------
// FormatUnit: the text of a database value in one to three units, at most 511 characters.
//
// `format` null takes the type's default format; `unit1` null takes the type's primary,
// secondary and tertiary default units, else *unit1 and, with `unit2`, *unit2 and (with
// `unit3`) *unit3.  With two or three units the larger units get whole numbers and the last
// the remainder, components separated by two blanks and a number from its name by one; a
// remainder that rounds up to a whole larger unit is carried into it.  Decimals use the
// decimal separator of the user's locale.  Answers 1, or 0 with the empty text when the value
// in the first unit is not finite or a fraction's denominator is 0; 0 with the text untouched
// for a unit not in the type's list or an unlisted type.
// ---------------------------------------------------------------------------------------------
QUANT_API int FormatUnit(unsigned type, double value, GUserText& text, tagQuantFormat* format, unsigned* unit1,
                         unsigned* unit2, unsigned* unit3);

// ---------------------------------------------------------------------------------------------
// ParseUnit: the database value of a typed quantity of one to three components, each a number
// (whole, fraction, mixed "1 3/4", real with the user's decimal separator or an exponent)
// optionally followed by a unit name; bare numbers take the type's default units in order.
// A leading sign applies to every component.  Answers 1 with *out and status 1, or 0 with
// *status:
//   1  a text the scanner rejects, or a word that names no unit of the type (case-insensitive
//      when caseSensitive is 0)
//   2  a bare number whose default unit is NoUnitId
//   6  tokens in an order the grammar does not allow, an empty text, more than three
//      components, or a text longer than 1023 characters
//   8  a whole number or the sum is not finite (*out then holds the sum)
// `status` may be null; *out is written only when the whole text was read.
// ---------------------------------------------------------------------------------------------
// The status codes of ParseUnit.
enum QuantParseStatus : unsigned {
    QUANT_PARSED = 1,            // the whole text was read (the answer is 1)
    QUANT_PARSE_REJECTED = 1,    // the scanner rejected the text, or a word names no unit of the type
    QUANT_PARSE_NO_DEFAULT = 2,  // a bare number whose default unit is NoUnitId
    QUANT_PARSE_BAD_ORDER = 6,   // tokens out of the grammar's order, empty, too many components or too long
    QUANT_PARSE_NOT_FINITE = 8,  // a whole number or the sum is not finite
};
QUANT_API int ParseUnit(unsigned type, int caseSensitive, GUserText& text, double* out, unsigned* status);

// ---------------------------------------------------------------------------------------------
// Catalogue queries
//   GetNumUnitTypes    the number of types (58; 0 while no catalogue is built)
//   GetAllUnitTypes    the type ids in catalogue order (1 2 3 4 6 5 7 ...), at most count;
//                      1 when count covers them all, else 0
//   GetNumUnits        the number of units of the type (0 for an unlisted type)
//   GetAllUnits        the unit ids of the type in list order, at most count; 1 when count
//                      covers them all, else 0 (0 and nothing written for an unlisted type)
//   GetUnitDimensions  the nine exponents (length, plane angle, mass, time, current,
//                      temperature, luminous intensity, amount of substance, solid angle) into
//                      out[0..8]
//   GetUnitName        the name of a type or unit id from quant.rsx (the empty text when it
//                      has none); answers 1 all the same
//   GetUnitId          the unit of the type with that name, first in list order; 0 in *out
//                      and answer 0 when none
//   GetUnitTypeId      the type with that name, first in catalogue order; 0 in *out and
//                      answer 0 when none
// Names compare lower-cased unless caseSensitive is set.
// ---------------------------------------------------------------------------------------------
QUANT_API int GetNumUnitTypes();
QUANT_API int GetAllUnitTypes(unsigned* ids, int count);
QUANT_API int GetNumUnits(unsigned type);
QUANT_API int GetAllUnits(unsigned type, unsigned* ids, int count);
QUANT_API int GetUnitDimensions(unsigned type, char* out);
QUANT_API int GetUnitName(unsigned id, GUserText& out);
QUANT_API int GetUnitId(int caseSensitive, unsigned type, GUserText& name, unsigned* out);
QUANT_API int GetUnitTypeId(int caseSensitive, GUserText& name, unsigned* out);

// ---------------------------------------------------------------------------------------------
// Default units and format of a type
//   GetDefaultUnits      writes the primary and, where the pointers are not null, the secondary
//                        and tertiary ids (nothing when primary is null); answers 1
//   SetDefaultUnits      null primary: nothing changes.  Else the primary is stored; a null or
//                        NoUnitId secondary becomes NoUnitId (the tertiary stays); a secondary
//                        not smaller than the primary changes nothing more; else it is stored,
//                        and the tertiary likewise (NoUnitId when null, stored only when
//                        smaller than the secondary).  Answers 1 whatever was stored; 0 and
//                        nothing changed when a unit it would look at is not in the type's list
//   GetDefaultUnitFormat copies the type's format to *out
//   SetDefaultUnitFormat copies `format` into the type's format
// All four answer 0 for an unlisted type, writing nothing.
// ---------------------------------------------------------------------------------------------
QUANT_API int GetDefaultUnits(unsigned type, unsigned* primary, unsigned* secondary, unsigned* tertiary);
QUANT_API int SetDefaultUnits(unsigned type, unsigned* primary, unsigned* secondary, unsigned* tertiary);
QUANT_API int GetDefaultUnitFormat(unsigned type, tagQuantFormat* out);
QUANT_API int SetDefaultUnitFormat(unsigned type, tagQuantFormat& format);

}  // extern "C"
