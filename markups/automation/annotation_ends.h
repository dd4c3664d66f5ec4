// The ends of the annotation kinds that are drawn between points (leaders, center lines, center
// marks): each end is placed freely through the graphic or attached to an element at a key point.
//
// AttachAnnotationEnd (object, which, element, x, y, z, keyPoint)
//   The start (which 0) as AttachAnnotationStart places it, without a kind test; the end (which
//   1) the same way through IAnnotationAttach slot 5: E_POINTER for a null element (the native
//   object judges its kind), then a WriteSlot under IID_IAnnotationAttach with the key point
//   widened with its sign.
// SetAnnotationEnd (object, which, x, y, z)
//   The start as SetAnnotationStart places it; the end through IAnnotationGraphic slot 5, the same
//   way.  No argument is tested.
// GetAnnotationEnd (object, which, x, y, z)
//   E_POINTER for a null out pointer; IAnnotationGraphic slot 4 (start) or 6 (end) into a local
//   position whose coordinates go out on success only.  Nothing is announced.
// PlaceAnnotationEnds (native, ends)
//   The creators' steps after the style: a non-null placement parent to IAnnotationAttach slot 7,
//   a non-null reference element to slot 9, then the start and, when given, the end, each attached
//   (slots 3 and 5) when it has an element and set (IAnnotationGraphic slots 3 and 5) otherwise.
//   A null position gives E_INVALIDARG before any call.
// Every interface taken is released on every path.
#pragma once

#include "automation/automation.h"

HRESULT AttachAnnotationEnd(IUnknown* object, int which, IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z,
                            SHORT keyPoint);
HRESULT SetAnnotationEnd(IUnknown* object, int which, DOUBLE x, DOUBLE y, DOUBLE z);
HRESULT GetAnnotationEnd(IUnknown* object, int which, DOUBLE* x, DOUBLE* y, DOUBLE* z);

// One end of a new annotation: the element it is attached to (or null), the position and the key
// point (both by address, as the native object takes them).
struct AnnotationEndSpec {
    IUnknown* element;
    const tagGPosition* position;
    const LONG* keyPoint;
};
struct AnnotationEnds {
    AnnotationEndSpec start;
    AnnotationEndSpec end;  // position null: the kind has one point only
    IUnknown* referenceElement;
};
HRESULT PlaceAnnotationEnds(IUnknown* native, IUnknown* placementParent, const AnnotationEnds& ends);
// The same as a creator's own steps (context: an AnnotationEnds).
HRESULT PlaceAnnotationEndsStep(IUnknown* native, IUnknown* placementParent, void* context);
