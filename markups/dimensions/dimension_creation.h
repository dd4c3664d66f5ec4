// The creation of a dimension: its kind in the creator protocol, the protocol's first steps for
// it alone, and the first record of a new dimension.
//
// CreateDimension (parent or null, native out, wrapper out)
//   The creator protocol's first steps (BeginCreation) for the dimension kind: E_INVALIDARG for a
//   null out pointer; a failed creation of the native is reported with RCfatalerr, "HUTILS" line
//   67.  On success both out pointers hold one reference; on failure both are left as they were
//   and a native already added is deleted again.
// InitDimensionData (record type, driving, with value, type, style record, dimension)
//   E_POINTER for a null dimension or style.  Initialises the native through slot 5, then sets
//   the driving, initial-value and type flags of its record and writes it back (nothing is
//   announced: the creator's announcement covers the new object).
#pragma once

#include "automation/automation.h"

HRESULT CreateDimension(IUnknown* parent, IUnknown** nativeOut, IDispatch** wrapperOut);
HRESULT InitDimensionData(SHORT recordType, LONG driving, LONG withValue, LONG type, const StyleRecord* style,
                          IUnknown* dimension);

// The dimension kind of the creator protocol, without steps of its own.
CreatorKind DimensionKind();
