// Datum targets: CDatumTargetAuto, the automation object of one native datum target (its
// style, two texts and its start), and CDatumTargetsAuto, the datum targets of an owner group
// with their creator.
#pragma once

#include "automation/auto_wrapper.h"
#include "automation/symbol_collection.h"

struct IDatumTargetAuto : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE get_Text1(BSTR* out) = 0;        // 4
    virtual HRESULT STDMETHODCALLTYPE put_Text1(BSTR value) = 0;       // 5
    virtual HRESULT STDMETHODCALLTYPE get_Text2(BSTR* out) = 0;        // 6
    virtual HRESULT STDMETHODCALLTYPE put_Text2(BSTR value) = 0;       // 7
    virtual HRESULT STDMETHODCALLTYPE AttachStart(IDispatch* element, DOUBLE x, DOUBLE y, DOUBLE z,
                                                  SHORT keyPoint) = 0;             // 8
    virtual HRESULT STDMETHODCALLTYPE SetStart(DOUBLE x, DOUBLE y, DOUBLE z) = 0;  // 9
};

struct IDatumTargetsAuto : ISymbolCollectionAuto {};

// The item: the texts are IAnnotationGraphic's texts 1 and 2.  AttachStart refuses a null
// element (E_POINTER) and one of no geometry kind (GetElementKind's failure) before announcing.
HRESULT MakeDatumTargetFace(CAutoWrapper& wrapper, ClassFace* out);
HRESULT MakeDatumTargetsFace(CAutoWrapper& wrapper, ClassFace* out);

// CreateDatumTarget (parent, default style, placement parent, element or null, position, key
//                    point or null, out)
//   CreateSymbolAnnotation with CLSID_DatumTarget, its wrapper class and dispatch id, and the
//   failure report "HDATTRGS" line 291.
HRESULT CreateDatumTarget(IUnknown* parent, IUnknown* style, IUnknown* placementParent, IUnknown* element,
                          const tagGPosition* position, const LONG* keyPoint, IDispatch** out);

// The registry rows of the datum target and its collection.
AutoClassRows DatumTargetClasses();
