// Surface-finish symbols: CSurfaceFinishAuto, the automation object of one native surface-finish
// symbol (two enumerated codes, six texts, its style and the attachment of its start), and
// CSurfaceFinishesAuto, the symbols of an owner group, created always attached to an element.
#pragma once

#include "automation/auto_wrapper.h"
#include "automation/symbol_collection.h"

struct ISurfaceFinishAuto : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE put_CodeA(LONG value) = 0;       // 4
    virtual HRESULT STDMETHODCALLTYPE get_CodeA(LONG* out) = 0;        // 5
    virtual HRESULT STDMETHODCALLTYPE put_Text1(BSTR value) = 0;       // 6
    virtual HRESULT STDMETHODCALLTYPE get_Text1(BSTR* out) = 0;        // 7
    virtual HRESULT STDMETHODCALLTYPE put_Text2(BSTR value) = 0;       // 8
    virtual HRESULT STDMETHODCALLTYPE get_Text2(BSTR* out) = 0;        // 9
    virtual HRESULT STDMETHODCALLTYPE put_Text3(BSTR value) = 0;       // 10
    virtual HRESULT STDMETHODCALLTYPE get_Text3(BSTR* out) = 0;        // 11
    virtual HRESULT STDMETHODCALLTYPE put_Text4(BSTR value) = 0;       // 12
    virtual HRESULT STDMETHODCALLTYPE get_Text4(BSTR* out) = 0;        // 13
    virtual HRESULT STDMETHODCALLTYPE put_Text5(BSTR value) = 0;       // 14
    virtual HRESULT STDMETHODCALLTYPE get_Text5(BSTR* out) = 0;        // 15
    virtual HRESULT STDMETHODCALLTYPE put_Text6(BSTR value) = 0;       // 16
    virtual HRESULT STDMETHODCALLTYPE get_Text6(BSTR* out) = 0;        // 17
    virtual HRESULT STDMETHODCALLTYPE put_CodeB(LONG value) = 0;       // 18
    virtual HRESULT STDMETHODCALLTYPE get_CodeB(LONG* out) = 0;        // 19
    virtual HRESULT STDMETHODCALLTYPE AttachStart(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z,
                                                  SHORT keyPoint) = 0;  // 20
};

// The collection surface without an Add by position alone.
struct ISurfaceFinishesAuto : ICollectionAuto {
    virtual HRESULT STDMETHODCALLTYPE put_PlacementParent(IUnknown* object) = 0;  // 8
    virtual HRESULT STDMETHODCALLTYPE get_PlacementParent(IDispatch** out) = 0;   // 9
    virtual HRESULT STDMETHODCALLTYPE put_Style(IUnknown* object) = 0;            // 10
    virtual HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) = 0;             // 11
    virtual HRESULT STDMETHODCALLTYPE AddAttached(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z, SHORT keyPoint,
                                                  IDispatch** out) = 0;  // 12
    virtual HRESULT STDMETHODCALLTYPE ClearPlacementParent() = 0;        // 13
    virtual HRESULT STDMETHODCALLTYPE ClearStyle() = 0;                  // 14
};

// The value maps.  Code A: automation and native 1..6, equal.  Code B: automation 1, 3..9 is
// native 0, 7..13.  S_OK with the mapped value; E_INVALIDARG (mapped untouched) for every other
// value, automation 2 and native 1 to 6 of code B included.
HRESULT SurfaceEnumAToNative(LONG value, LONG* native);
HRESULT SurfaceEnumAFromNative(LONG native, LONG* value);
HRESULT SurfaceEnumBToNative(LONG value, LONG* native);
HRESULT SurfaceEnumBFromNative(LONG native, LONG* value);

// The item: every put the shared per-slot write on ISurfaceFinishData (codes refused before
// anything is announced), every get the per-slot read or the string read, E_FAIL for a null out
// pointer.  AttachStart tests its element's kind.
HRESULT MakeSurfaceFinishFace(CAutoWrapper& wrapper, ClassFace* out);
HRESULT MakeSurfaceFinishesFace(CAutoWrapper& wrapper, ClassFace* out);

// CreateSurfaceFinish (parent, default style, placement parent, element, position, key point,
//                      out)
//   CreateSymbolAnnotation with CLSID_SurfaceFinish, its wrapper class and dispatch id, and the
//   failure report "HSURFINS" line 264.
HRESULT CreateSurfaceFinish(IUnknown* parent, IUnknown* style, IUnknown* placementParent, IUnknown* element,
                            const tagGPosition* position, const LONG* keyPoint, IDispatch** out);

// The registry rows of the surface-finish symbol and its collection.
AutoClassRows SurfaceFinishClasses();
