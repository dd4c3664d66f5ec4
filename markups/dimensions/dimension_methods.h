// The methods of a dimension that go beyond one record field: the driving state with its
// constraint solve, the arc defaults, the key points with the snap to the reference axes, the
// hit test and the reference record.  `object` is the dimension's controlling unknown.  Every
// interface taken is released on every path.
//
// ReadDimensionRecord (object, data out, record out)
//   The dimension's data interface (held by `data`, for the write that follows) and its record.
//   E_POINTER for a null object; the failing QueryInterface or GetData unchanged.
// FirstAttachedElement (object, element out, kind out)
//   The element of the dimension's first attachment (held by `element`) and its kind as
//   GetElementKind finds it.  S_OK with `element` empty when the dimension has no attachment; a
//   failing host call or GetElementKind gives its HRESULT.
// ConicMeasures (element, kind, centre out or null, major radius out or null)
//   Reads the planar arc or ellipse (`kind` IID_PlanarArc or IID_PlanarEllipse) through the
//   element's geometry face and gives what is asked; E_FAIL when the planar library reports a
//   status or the kind is neither.
// IsDrivingRefused (object, refused out)
//   Refused when the dimension has no attachment or its first element is a curve of kind
//   IID_PlanarCurveB or IID_SpatialCurveB.  E_POINTER for null arguments.
// PutDimensionDriving (object, flag)
//   Non-zero makes the dimension driving, 0 driven; asking for the state it has is S_OK with
//   nothing done.  Becoming driving: E_NOTIMPL when refused; the constraint interface is taken
//   before anything is announced; then AnnounceModify (IID_IDimensionData), IDimensionData slot
//   10 and the solve.  Any solver failure (HOST_E_CONSTRAINT_UNSOLVABLE included) makes the
//   dimension driven again, commits nothing and is the result; a successful solve is committed.
//   Becoming driven: announce, slot 10 (0, 0), commit.  Failures are logged.
// DefaultsFromArc (object, record)
//   Fills the record from an attached planar arc or ellipse and the dimension's style (byte 2,
//   the floats at 12, 32, 36, 40, 44, flags B); the record is unchanged (S_OK) when the first
//   element is no planar arc or ellipse.  E_POINTER; E_UNEXPECTED when the dimension has no style.
// PutDimensionProperty5 (object, flag)
//   S_OK with nothing done when property 5 already has the asked state (any non-zero is on).
//   E_INVALIDARG, before anything is announced, on a kind other than 2.  On: DefaultsFromArc; off:
//   byte 2 := 2, the float at 12 := 0.5, bit 1 of B cleared.  Then announce, SetData, commit.
// SnapPointToAxes (position in and out, flag, object, snapped record out, write out)
//   For kinds 4 and 5 attached to a planar arc or ellipse: a position within 5 degrees of an
//   axis through the centre (the reference axis or its normal) moves onto it (z becomes 0) and
//   the kind becomes 5; otherwise the kind is 5 for flag 1 and 4 for any other flag.  A change of
//   kind clears flags A.  The record to write goes to `snapped` with `write` true; nothing is
//   written here.  E_FAIL when bit 1 of flags B is set; other kinds, or no arc or ellipse: S_OK,
//   position unchanged, `write` false.
// SetDimensionKeyPoint (object, which, flag, value, x, y, z)
//   Key point 1 is snapped first (a failure ends the method before anything is announced).  Then
//   AnnounceModify, the snapped record (when there is one), IDimensionData slot 6 (which, flag,
//   value, position) and CommitModifications.  Failures are logged.
// DimensionHitTest (object, x, y, z, out)
//   IDimensionData slot 7 with a pick line through (x, y, 0) along +z (front 0.5, back -0.5,
//   radius 5); z is not used.  E_POINTER for a null out pointer, before any call.  Logged.
// GetDimensionReference (object, record)
//   IDimensionReference slot 5 into the caller's record.  E_POINTER for a null record.  Logged.
#pragma once

#include "automation/automation.h"
#include "automation/com_holder.h"

struct tagGPosition2d;

HRESULT ReadDimensionRecord(IUnknown* object, ComHolder<IDimensionData>& data, DimensionRecord* record);
HRESULT FirstAttachedElement(IUnknown* object, ComHolder<IUnknown>& element, CLSID* kind);
HRESULT ConicMeasures(IUnknown* element, const CLSID& kind, tagGPosition2d* centre, double* majorRadius);
HRESULT IsDrivingRefused(IUnknown* object, bool* refused);
HRESULT PutDimensionDriving(IUnknown* object, SHORT flag);
HRESULT DefaultsFromArc(IUnknown* object, DimensionRecord* record);
HRESULT PutDimensionProperty5(IUnknown* object, SHORT flag);
HRESULT SnapPointToAxes(tagGPosition* position, SHORT flag, IUnknown* object, DimensionRecord* snapped, bool* write);
HRESULT SetDimensionKeyPoint(IUnknown* object, LONG which, SHORT flag, LONG value, DOUBLE x, DOUBLE y, DOUBLE z);
HRESULT DimensionHitTest(IUnknown* object, DOUBLE x, DOUBLE y, DOUBLE z, LONG* out);
HRESULT GetDimensionReference(IUnknown* object, void* record);
