// Center lines: CCenterLineAuto, the style and the two ends of one native center line, and
// CCenterLinesAuto, the center lines of an owner group with the four ways of making one (both
// ends free, the start attached, the end attached, both attached).
#pragma once

#include "automation/auto_wrapper.h"

struct ICenterLineAuto : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE AttachStart(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z,
                                                  SHORT keyPoint) = 0;                // 4
    virtual HRESULT STDMETHODCALLTYPE SetStart(DOUBLE x, DOUBLE y, DOUBLE z) = 0;     // 5
    virtual HRESULT STDMETHODCALLTYPE GetStart(DOUBLE* x, DOUBLE* y, DOUBLE* z) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE AttachEnd(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z,
                                                SHORT keyPoint) = 0;                // 7
    virtual HRESULT STDMETHODCALLTYPE SetEnd(DOUBLE x, DOUBLE y, DOUBLE z) = 0;     // 8
    virtual HRESULT STDMETHODCALLTYPE GetEnd(DOUBLE* x, DOUBLE* y, DOUBLE* z) = 0;  // 9
};

struct ICenterLinesAuto : ICollectionAuto {
    virtual HRESULT STDMETHODCALLTYPE put_PlacementParent(IUnknown* object) = 0;  // 8
    virtual HRESULT STDMETHODCALLTYPE get_PlacementParent(IDispatch** out) = 0;   // 9
    virtual HRESULT STDMETHODCALLTYPE put_Style(IUnknown* object) = 0;            // 10
    virtual HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) = 0;             // 11
    virtual HRESULT STDMETHODCALLTYPE Add(DOUBLE x1, DOUBLE y1, DOUBLE z1, DOUBLE x2, DOUBLE y2, DOUBLE z2,
                                          IDispatch** out) = 0;  // 12
    virtual HRESULT STDMETHODCALLTYPE AddAttachedStart(IUnknown* element, DOUBLE x1, DOUBLE y1, DOUBLE z1,
                                                       SHORT keyPoint, DOUBLE x2, DOUBLE y2, DOUBLE z2,
                                                       IDispatch** out) = 0;  // 13
    virtual HRESULT STDMETHODCALLTYPE AddAttachedEnd(IUnknown* element, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT keyPoint,
                                                     DOUBLE x2, DOUBLE y2, DOUBLE z2, IDispatch** out) = 0;  // 14
    virtual HRESULT STDMETHODCALLTYPE AddAttachedBoth(IUnknown* element1, DOUBLE x1, DOUBLE y1, DOUBLE z1,
                                                      SHORT keyPoint1, IUnknown* element2, DOUBLE x2, DOUBLE y2,
                                                      DOUBLE z2, SHORT keyPoint2, IDispatch** out) = 0;  // 15
    virtual HRESULT STDMETHODCALLTYPE ClearPlacementParent() = 0;                                        // 16
    virtual HRESULT STDMETHODCALLTYPE ClearStyle() = 0;                                                  // 17
};

// The main faces of the two classes, made with their wrappers (E_OUTOFMEMORY).
HRESULT MakeCenterLineFace(CAutoWrapper& wrapper, ClassFace* out);
HRESULT MakeCenterLinesFace(CAutoWrapper& wrapper, ClassFace* out);

// CreateCenterLine (parent, default style, placement parent, start element, start, start key
//                   point, end element, end, end key point, out)
//   E_INVALIDARG for a null out pointer, start or end, in that order.  The creator protocol with
//   the native class CLSID_CenterLine (a failed creation reported as "HCLINES", line 393) and the
//   wrapper CLSID_CenterLineAuto; its own steps hand over the placement parent, then place the
//   start and the end, each attached to its element when one is given and set freely otherwise.
//   On success the caller owns the wrapper's IDispatch; on failure out is left as it was.
HRESULT CreateCenterLine(IUnknown* parent, IUnknown* defaultStyle, IUnknown* placementParent, IUnknown* startElement,
                         const tagGPosition* start, const LONG* startKeyPoint, IUnknown* endElement,
                         const tagGPosition* end, const LONG* endKeyPoint, IDispatch** out);

// The registry rows of the center line and its collection.
AutoClassRows CenterLineClasses();
