// CDimensionsAuto: the native dimensions of an owner group, listed as a collection, with the
// defaults new dimensions are made with, and the check of what a new dimension may attach to.
#pragma once

#include "automation/auto_wrapper.h"

struct IDimensionsAuto : ICollectionAuto {
    virtual HRESULT STDMETHODCALLTYPE put_DrivingDefault(SHORT value) = 0;           // 8
    virtual HRESULT STDMETHODCALLTYPE get_DrivingDefault(SHORT* out) = 0;            // 9
    virtual HRESULT STDMETHODCALLTYPE put_Mode(LONG value) = 0;                      // 10
    virtual HRESULT STDMETHODCALLTYPE get_Mode(LONG* out) = 0;                       // 11
    virtual HRESULT STDMETHODCALLTYPE put_Flag(SHORT value) = 0;                     // 12
    virtual HRESULT STDMETHODCALLTYPE get_Flag(SHORT* out) = 0;                      // 13
    virtual HRESULT STDMETHODCALLTYPE Reserved14(LONG value) = 0;                    // 14
    virtual HRESULT STDMETHODCALLTYPE Reserved15(LONG* out) = 0;                     // 15
    virtual HRESULT STDMETHODCALLTYPE put_PlacementParent(IUnknown* object) = 0;     // 16
    virtual HRESULT STDMETHODCALLTYPE get_PlacementParent(IDispatch** out) = 0;      // 17
    virtual HRESULT STDMETHODCALLTYPE put_Style(IUnknown* object) = 0;               // 18
    virtual HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) = 0;                // 19
    virtual HRESULT STDMETHODCALLTYPE put_ReferenceLine(IUnknown* object) = 0;       // 20
    virtual HRESULT STDMETHODCALLTYPE get_ReferenceLine(IDispatch** out) = 0;        // 21
    virtual HRESULT STDMETHODCALLTYPE Add1(IUnknown* element, IDispatch** out) = 0;  // 22
    virtual HRESULT STDMETHODCALLTYPE Add3(IUnknown* element, IDispatch** out) = 0;  // 23
    virtual HRESULT STDMETHODCALLTYPE Add2(IUnknown* element, IDispatch** out) = 0;  // 24
    virtual HRESULT STDMETHODCALLTYPE Add4(IUnknown* element, IDispatch** out) = 0;  // 25
    virtual HRESULT STDMETHODCALLTYPE Add5(IUnknown* element, IDispatch** out) = 0;  // 26
    virtual HRESULT STDMETHODCALLTYPE AddBetween1(IUnknown* element1, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT flag1,
                                                  IUnknown* element2, DOUBLE x2, DOUBLE y2, DOUBLE z2, SHORT flag2,
                                                  IDispatch** out) = 0;  // 27
    virtual HRESULT STDMETHODCALLTYPE AddBetween3(IUnknown* element1, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT flag1,
                                                  IUnknown* element2, DOUBLE x2, DOUBLE y2, DOUBLE z2, SHORT flag2,
                                                  IDispatch** out) = 0;  // 28
    virtual HRESULT STDMETHODCALLTYPE AddByThree(IUnknown* element1, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT flag1,
                                                 IUnknown* element2, DOUBLE x2, DOUBLE y2, DOUBLE z2, SHORT flag2,
                                                 IUnknown* element3, DOUBLE x3, DOUBLE y3, DOUBLE z3, SHORT flag3,
                                                 IDispatch** out) = 0;                                       // 29
    virtual HRESULT STDMETHODCALLTYPE Reserved30(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG) = 0;  // 30
    virtual HRESULT STDMETHODCALLTYPE Reserved31(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG,
                                                 LONG, LONG, LONG, LONG, LONG) = 0;  // 31
    virtual HRESULT STDMETHODCALLTYPE ClearPlacementParent() = 0;                    // 32
    virtual HRESULT STDMETHODCALLTYPE ClearStyle() = 0;                              // 33
    virtual HRESULT STDMETHODCALLTYPE ClearReferenceLine() = 0;                      // 34
};

// The collection's own face (made with its wrapper); E_OUTOFMEMORY.
HRESULT MakeDimensionsFace(CAutoWrapper& wrapper, ClassFace* out);

// ValidateAttachKind (element, type, mapped type out, element kind out)
//   Whether a one-element dimension of type 1 to 7 may attach to the element, and the record type
//   it is made with.  The kind is the element's first kind (GetElementKind, whose failure is the
//   result).  E_POINTER for a null argument; E_INVALIDARG for a type outside 1 to 7 or a kind the
//   type does not take.  The mapped type starts as the type and changes only for types 1 and 3.
HRESULT ValidateAttachKind(IUnknown* element, LONG type, LONG* mappedType, CLSID* kind);

// ---- The adds: new dimensions attached to one, two or three elements ----

// What a collection gives the dimensions it makes: its owner (their parent), default style and
// placement parent (null when none), default driving flag, mode and reference line.
struct DimensionDefaults {
    IUnknown* owner;
    IUnknown* style;
    IUnknown* placementParent;
    SHORT driving;
    LONG mode;
    IUnknown* referenceLine;
};

// AddDimensionByElement (collection, type, element, out)
//   A dimension of type 1 to 5 attached to one element (ValidateAttachKind: E_INVALIDARG for a
//   kind the type does not take), made with the collection's defaults: created and linked to the
//   owner, its record initialised from the style, the attachment handed over, the style applied,
//   the placement parent given, made driving when the default asks it, key point 1 put at the
//   middle of a line for type 3, announced and committed.  E_POINTER for a null element or out
//   pointer, before anything is made.
// AddDimensionBetween (collection, mode, element 1, position 1, flag 1, element 2, position 2,
//   flag 2, out)
//   A dimension between two elements, made with the record type `mode` (1 or 3).  An element
//   answering IID_IDimensionReference makes it referenced (then no placement parent or reference
//   line is given).  With the collection in mode 3 an unreferenced mode-1 dimension measures
//   along the reference line: E_FAIL, before anything is made, when none is set.  Mode 1 puts
//   key point 1 halfway between the positions.  E_POINTER for a missing owner, element or out
//   pointer.
// AddDimensionByThree (collection, elements, positions, flags, out)
//   A dimension of record type 3 between three elements; E_INVALIDARG when one of them answers
//   IID_IDimensionReference; E_POINTER as above.
// SetDefaultKeyPoint (mapped type, element, kind, dimension)
//   For type 3 of a planar or spatial line: key point 1 (IDimensionData slot 6 (1, 0, 0)) at the
//   middle of the line; S_OK and nothing otherwise.  E_FAIL when the planar library reports a
//   status.  Nothing is announced: the add announces the new dimension.
// Every add follows the creator protocol: the first failing step is the result, the interfaces
// taken are released, and a dimension already in the document is taken out of it again; the out
// pointer is written on success only.
HRESULT AddDimensionByElement(const DimensionDefaults& collection, LONG type, IUnknown* element, IDispatch** out);
HRESULT AddDimensionBetween(const DimensionDefaults& collection, LONG mode, IUnknown* element1,
                            const DOUBLE (&position1)[3], SHORT flag1, IUnknown* element2, const DOUBLE (&position2)[3],
                            SHORT flag2, IDispatch** out);
HRESULT AddDimensionByThree(const DimensionDefaults& collection, IUnknown* const (&elements)[3],
                            const DOUBLE (&positions)[3][3], const SHORT (&flags)[3], IDispatch** out);
HRESULT SetDefaultKeyPoint(LONG mappedType, IUnknown* element, const CLSID* kind, IUnknown* dimension);

// The registry rows of the dimension and the dimension collection.
AutoClassRows DimensionClasses();
