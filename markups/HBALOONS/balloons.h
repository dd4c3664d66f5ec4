// Balloons: CBalloonAuto, the automation object of one native balloon (three long values, a
// double value, its text, its style and its start), and CBalloonsAuto, the balloons of an owner
// group with their creator.
#pragma once

#include "automation/auto_wrapper.h"
#include "automation/symbol_collection.h"

struct IBalloonAuto : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE put_Value1(LONG value) = 0;      // 4
    virtual HRESULT STDMETHODCALLTYPE get_Value1(LONG* out) = 0;       // 5
    virtual HRESULT STDMETHODCALLTYPE put_Value2(LONG value) = 0;      // 6
    virtual HRESULT STDMETHODCALLTYPE get_Value2(LONG* out) = 0;       // 7
    virtual HRESULT STDMETHODCALLTYPE put_Value3(LONG value) = 0;      // 8
    virtual HRESULT STDMETHODCALLTYPE get_Value3(LONG* out) = 0;       // 9
    virtual HRESULT STDMETHODCALLTYPE put_Value4(DOUBLE value) = 0;    // 10
    virtual HRESULT STDMETHODCALLTYPE get_Value4(DOUBLE* out) = 0;     // 11
    virtual HRESULT STDMETHODCALLTYPE put_Text(BSTR value) = 0;        // 12
    virtual HRESULT STDMETHODCALLTYPE get_Text(BSTR* out) = 0;         // 13
    virtual HRESULT STDMETHODCALLTYPE AttachStart(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z,
                                                  SHORT keyPoint) = 0;             // 14
    virtual HRESULT STDMETHODCALLTYPE SetStart(DOUBLE x, DOUBLE y, DOUBLE z) = 0;  // 15
};

struct IBalloonsAuto : ISymbolCollectionAuto {};

// The item: the values are the shared per-slot write and read on IBalloonData (E_POINTER for a
// null out pointer, before the native object is asked); the text is IAnnotationGraphic's text 1,
// written under IID_IAnnotationGraphic, read with the shared string read (E_FAIL for a null out
// pointer).  AttachStart tests its element's kind.
HRESULT MakeBalloonFace(CAutoWrapper& wrapper, ClassFace* out);
HRESULT MakeBalloonsFace(CAutoWrapper& wrapper, ClassFace* out);

// CreateBalloon (parent, default style, placement parent, element or null, position, key point
//                or null, out)
//   CreateSymbolAnnotation with CLSID_Balloon, its wrapper class and dispatch id, and the
//   failure report "HBALOONS" line 291.
HRESULT CreateBalloon(IUnknown* parent, IUnknown* style, IUnknown* placementParent, IUnknown* element,
                      const tagGPosition* position, const LONG* keyPoint, IDispatch** out);

// The registry rows of the balloon and its collection.
AutoClassRows BalloonClasses();
