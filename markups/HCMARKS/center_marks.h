// Center marks: CCenterMarkAuto, the style and the position of one native center mark, and
// CCenterMarksAuto, the center marks of an owner group, made free or attached, with an optional
// reference line that every new mark is drawn against.
#pragma once

#include "automation/auto_wrapper.h"

struct ICenterMarkAuto : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE AttachStart(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z,
                                                  SHORT keyPoint) = 0;                // 4
    virtual HRESULT STDMETHODCALLTYPE SetStart(DOUBLE x, DOUBLE y, DOUBLE z) = 0;     // 5
    virtual HRESULT STDMETHODCALLTYPE GetStart(DOUBLE* x, DOUBLE* y, DOUBLE* z) = 0;  // 6
};

struct ICenterMarksAuto : ICollectionAuto {
    virtual HRESULT STDMETHODCALLTYPE put_PlacementParent(IUnknown* object) = 0;               // 8
    virtual HRESULT STDMETHODCALLTYPE get_PlacementParent(IDispatch** out) = 0;                // 9
    virtual HRESULT STDMETHODCALLTYPE put_Style(IUnknown* object) = 0;                         // 10
    virtual HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) = 0;                          // 11
    virtual HRESULT STDMETHODCALLTYPE put_Reference(IUnknown* line) = 0;                       // 12
    virtual HRESULT STDMETHODCALLTYPE get_Reference(IDispatch** out) = 0;                      // 13
    virtual HRESULT STDMETHODCALLTYPE Add(DOUBLE x, DOUBLE y, DOUBLE z, IDispatch** out) = 0;  // 14
    virtual HRESULT STDMETHODCALLTYPE AddAttached(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z, SHORT keyPoint,
                                                  IDispatch** out) = 0;  // 15
    virtual HRESULT STDMETHODCALLTYPE ClearPlacementParent() = 0;        // 16
    virtual HRESULT STDMETHODCALLTYPE ClearStyle() = 0;                  // 17
    virtual HRESULT STDMETHODCALLTYPE ClearReference() = 0;              // 18
};

// The main faces of the two classes, made with their wrappers (E_OUTOFMEMORY).
HRESULT MakeCenterMarkFace(CAutoWrapper& wrapper, ClassFace* out);
HRESULT MakeCenterMarksFace(CAutoWrapper& wrapper, ClassFace* out);

// CreateCenterMark (parent, default style, placement parent, reference element, element,
//                   position, key point, out)
//   E_INVALIDARG for a null out pointer or position.  The creator protocol with the native class
//   CLSID_CenterMark (a failed creation reported as "HCMARKS", line 287) and the wrapper
//   CLSID_CenterMarkAuto; its own steps hand over the placement parent, then a non-null reference
//   element (IAnnotationAttach slot 9), then attach the mark to the element at the position or,
//   without an element, set it there.  On success the caller owns the wrapper's IDispatch; on
//   failure out is left as it was.
HRESULT CreateCenterMark(IUnknown* parent, IUnknown* defaultStyle, IUnknown* placementParent,
                         IUnknown* referenceElement, IUnknown* element, const tagGPosition* position,
                         const LONG* keyPoint, IDispatch** out);

// The registry rows of the center mark and its collection.
AutoClassRows CenterMarkClasses();
