// Attachment records and CAttachmentEnum, the enumerator through which a new dimension learns
// which elements of the drawing it measures.
#pragma once

#include "automation/automation.h"

// One attached element is an AttachmentRecord and the enumerator's interface IEnumAttachment,
// both as the application's dimension class reads them (hostapi.h).
static_assert(sizeof(void*) != 4 || sizeof(AttachmentRecord) == 88, "attachment record is 88 bytes");

inline constexpr ULONG kAttachSingle = 1u;      // the record of a one-element add
inline constexpr ULONG kAttachCallerFlag = 2u;  // bit 0 of the caller's flag for the element

// BuildAttachmentEnum, for one, two or three elements
//   One element: a record with the element's kind and IUnknown, kAttachSingle set, position
//   (0, 0, 0).  Two or three: one record per element with its kind, IUnknown, kAttachCallerFlag
//   from bit 0 of its flag, and its position.  E_POINTER for a null element or out pointer (the
//   out pointer is set to null first); a failing GetElementKind gives its result; E_OUTOFMEMORY.
//   The caller owns the enumerator handed out; on failure nothing is left alive.
HRESULT BuildAttachmentEnum(IUnknown* element, IEnumAttachment** out);
HRESULT BuildAttachmentEnum(IUnknown* element1, IUnknown* element2, const DOUBLE (&position1)[3],
                            const DOUBLE (&position2)[3], SHORT flag1, SHORT flag2, IEnumAttachment** out);
HRESULT BuildAttachmentEnum(IUnknown* element1, IUnknown* element2, IUnknown* element3, const DOUBLE (&position1)[3],
                            const DOUBLE (&position2)[3], const DOUBLE (&position3)[3], SHORT flag1, SHORT flag2,
                            SHORT flag3, IEnumAttachment** out);

// An enumerator over copies of the given records (each element AddRef'd; the count may be 0).
HRESULT NewAttachmentEnum(const AttachmentRecord* records, ULONG count, IEnumAttachment** out);
