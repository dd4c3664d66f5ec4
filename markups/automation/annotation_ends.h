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
//
// CreateTwoEndedAnnotation (kind, parent, default style, placement parent, start element, start,
//                           start key point, end element, end, end key point, out)
//   E_INVALIDARG for a null out pointer, start or end.  The creator protocol (RunCreator) with the
//   kind's classes, source name and line, whose own steps are PlaceAnnotationEnds with both ends
//   and no reference element.  On success the caller owns the wrapper's IDispatch; on failure out
//   is left as it was.
// AddAnnotationEnds (wrapper, create, start, end, out)
//   The collections' adds of a two-ended kind.  E_INVALIDARG for a null out pointer or a null
//   element on an attached end; then each attached end's kind test, the start's first, whose
//   failure is returned before anything is created; then the creator with the wrapper's owner,
//   default style and placement parent, each end's element (null when free), position and key
//   point (0 when free) widened with its sign.
#pragma once

#include "automation/auto_wrapper.h"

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

HRESULT CreateTwoEndedAnnotation(const CreatorClasses& kind, IUnknown* parent, IUnknown* defaultStyle,
                                 IUnknown* placementParent, IUnknown* startElement, const tagGPosition* start,
                                 const LONG* startKeyPoint, IUnknown* endElement, const tagGPosition* end,
                                 const LONG* endKeyPoint, IDispatch** out);

// A two-ended kind's creator as its collection calls it.
using TwoEndedCreator = HRESULT (*)(IUnknown* parent, IUnknown* defaultStyle, IUnknown* placementParent,
                                    IUnknown* startElement, const tagGPosition* start, const LONG* startKeyPoint,
                                    IUnknown* endElement, const tagGPosition* end, const LONG* endKeyPoint,
                                    IDispatch** out);

// One end as an add receives it: attached to `element` when `kindTest` (GetElementKind or
// GetTextKind) is given, free otherwise.
struct AddedEnd {
    IUnknown* element;
    HRESULT (*kindTest)(IUnknown* element, CLSID* kind);
    DOUBLE x, y, z;
    SHORT keyPoint;
};
inline AddedEnd FreeEnd(DOUBLE x, DOUBLE y, DOUBLE z)
{
    return {nullptr, nullptr, x, y, z, 0};
}

HRESULT AddAnnotationEnds(CAutoWrapper& wrapper, TwoEndedCreator create, const AddedEnd& start, const AddedEnd& end,
                          IDispatch** out);
