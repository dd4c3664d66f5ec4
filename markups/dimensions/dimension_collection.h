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
