// Datum frames: CDatumFrameAuto, the automation object of one native datum frame (its style,
// its text and its start), and CDatumFramesAuto, the datum frames of an owner group with their
// creator.
#pragma once

#include "automation/auto_wrapper.h"
#include "automation/symbol_collection.h"

struct IDatumFrameAuto : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE get_Text(BSTR* out) = 0;         // 4
    virtual HRESULT STDMETHODCALLTYPE put_Text(BSTR value) = 0;        // 5
    virtual HRESULT STDMETHODCALLTYPE AttachStart(IDispatch* element, DOUBLE x, DOUBLE y, DOUBLE z,
                                                  SHORT keyPoint) = 0;             // 6
    virtual HRESULT STDMETHODCALLTYPE SetStart(DOUBLE x, DOUBLE y, DOUBLE z) = 0;  // 7
};

struct IDatumFramesAuto : ISymbolCollectionAuto {};

// The item: the text is IAnnotationGraphic's text 1 (the shared string read, and a write
// announced under IID_IAnnotationGraphic).  AttachStart refuses a null element (E_POINTER) but
// does not test its kind: the native object decides what it attaches to.
HRESULT MakeDatumFrameFace(CAutoWrapper& wrapper, ClassFace* out);
HRESULT MakeDatumFramesFace(CAutoWrapper& wrapper, ClassFace* out);

// CreateDatumFrame (parent, default style, placement parent, element or null, position, key
//                   point or null, out)
//   CreateSymbolAnnotation with CLSID_DatumFrame, its wrapper class and dispatch id, and the
//   failure report "HDATFRMS" line 280.
HRESULT CreateDatumFrame(IUnknown* parent, IUnknown* style, IUnknown* placementParent, IUnknown* element,
                         const tagGPosition* position, const LONG* keyPoint, IDispatch** out);

// The registry rows of the datum frame and its collection.
AutoClassRows DatumFrameClasses();
