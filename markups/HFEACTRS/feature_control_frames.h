// Feature control frames: CFeatureControlFrameAuto, the automation object of one native feature
// control frame (its flags, characteristic, two rows of texts and modifiers, three more texts and
// modifiers, its style and its start), and CFeatureControlFramesAuto, the frames of an owner
// group with their creator.
#pragma once

#include "automation/auto_wrapper.h"
#include "automation/symbol_collection.h"

struct IFeatureControlFrameAuto : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) = 0;      // 3
    virtual HRESULT STDMETHODCALLTYPE put_Flag1(SHORT value) = 0;          // 4
    virtual HRESULT STDMETHODCALLTYPE get_Flag1(SHORT* out) = 0;           // 5
    virtual HRESULT STDMETHODCALLTYPE put_Characteristic(LONG value) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE get_Characteristic(LONG* out) = 0;   // 7
    virtual HRESULT STDMETHODCALLTYPE put_Row1Flag(SHORT value) = 0;       // 8
    virtual HRESULT STDMETHODCALLTYPE get_Row1Flag(SHORT* out) = 0;        // 9
    virtual HRESULT STDMETHODCALLTYPE put_Row1Text1(BSTR value) = 0;       // 10
    virtual HRESULT STDMETHODCALLTYPE get_Row1Text1(BSTR* out) = 0;        // 11
    virtual HRESULT STDMETHODCALLTYPE put_Row1Modifier1(LONG value) = 0;   // 12
    virtual HRESULT STDMETHODCALLTYPE get_Row1Modifier1(LONG* out) = 0;    // 13
    virtual HRESULT STDMETHODCALLTYPE put_Row1Text2(BSTR value) = 0;       // 14
    virtual HRESULT STDMETHODCALLTYPE get_Row1Text2(BSTR* out) = 0;        // 15
    virtual HRESULT STDMETHODCALLTYPE put_Row1Modifier2(LONG value) = 0;   // 16
    virtual HRESULT STDMETHODCALLTYPE get_Row1Modifier2(LONG* out) = 0;    // 17
    virtual HRESULT STDMETHODCALLTYPE put_Text3(BSTR value) = 0;           // 18
    virtual HRESULT STDMETHODCALLTYPE get_Text3(BSTR* out) = 0;            // 19
    virtual HRESULT STDMETHODCALLTYPE put_Modifier3(LONG value) = 0;       // 20
    virtual HRESULT STDMETHODCALLTYPE get_Modifier3(LONG* out) = 0;        // 21
    virtual HRESULT STDMETHODCALLTYPE put_Text4(BSTR value) = 0;           // 22
    virtual HRESULT STDMETHODCALLTYPE get_Text4(BSTR* out) = 0;            // 23
    virtual HRESULT STDMETHODCALLTYPE put_Modifier4(LONG value) = 0;       // 24
    virtual HRESULT STDMETHODCALLTYPE get_Modifier4(LONG* out) = 0;        // 25
    virtual HRESULT STDMETHODCALLTYPE put_Text5(BSTR value) = 0;           // 26
    virtual HRESULT STDMETHODCALLTYPE get_Text5(BSTR* out) = 0;            // 27
    virtual HRESULT STDMETHODCALLTYPE put_Flag2(SHORT value) = 0;          // 28
    virtual HRESULT STDMETHODCALLTYPE get_Flag2(SHORT* out) = 0;           // 29
    virtual HRESULT STDMETHODCALLTYPE put_Row2Flag(SHORT value) = 0;       // 30
    virtual HRESULT STDMETHODCALLTYPE get_Row2Flag(SHORT* out) = 0;        // 31
    virtual HRESULT STDMETHODCALLTYPE put_Row2Text1(BSTR value) = 0;       // 32
    virtual HRESULT STDMETHODCALLTYPE get_Row2Text1(BSTR* out) = 0;        // 33
    virtual HRESULT STDMETHODCALLTYPE put_Row2Modifier1(LONG value) = 0;   // 34
    virtual HRESULT STDMETHODCALLTYPE get_Row2Modifier1(LONG* out) = 0;    // 35
    virtual HRESULT STDMETHODCALLTYPE put_Row2Text2(BSTR value) = 0;       // 36
    virtual HRESULT STDMETHODCALLTYPE get_Row2Text2(BSTR* out) = 0;        // 37
    virtual HRESULT STDMETHODCALLTYPE put_Row2Modifier2(LONG value) = 0;   // 38
    virtual HRESULT STDMETHODCALLTYPE get_Row2Modifier2(LONG* out) = 0;    // 39
    virtual HRESULT STDMETHODCALLTYPE AttachStart(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z,
                                                  SHORT keyPoint) = 0;             // 40
    virtual HRESULT STDMETHODCALLTYPE SetStart(DOUBLE x, DOUBLE y, DOUBLE z) = 0;  // 41
};

// The collection: the shared symbol collection surface.
struct IFeatureControlFramesAuto : ISymbolCollectionAuto {};

// The value maps.  Characteristic: automation 1..14 is native 14..27.  Modifier: automation
// 0, 2, 3, 4 is native 0, 3, 4, 5.  S_OK with the mapped value, E_INVALIDARG (mapped
// untouched) for every other value, automation modifier 1 and native modifiers 1 and 2 included.
HRESULT CharacteristicToNative(LONG value, LONG* native);
HRESULT CharacteristicFromNative(LONG native, LONG* value);
HRESULT ModifierToNative(LONG value, LONG* native);
HRESULT ModifierFromNative(LONG native, LONG* value);

// Every put of the item is the shared per-slot write on IFeatureControlFrameData (an enumerated
// value refused before anything is announced), every get the per-slot read (E_POINTER for the
// two flags' null out pointer, E_FAIL for the others') or the string read; the rows pass 0 and 1
// to the native row slots.  AttachStart tests its element's kind; SetStart tests nothing.
HRESULT MakeFeatureControlFrameFace(CAutoWrapper& wrapper, ClassFace* out);
HRESULT MakeFeatureControlFramesFace(CAutoWrapper& wrapper, ClassFace* out);

// CreateFeatureControlFrame (parent, default style, placement parent, element or null,
//                            position, key point or null, out)
//   The creator of the kind, CreateSymbolAnnotation with CLSID_FeatureControlFrame, its wrapper
//   class and dispatch id, and the failure report "HFEACTRS" line 291.
HRESULT CreateFeatureControlFrame(IUnknown* parent, IUnknown* style, IUnknown* placementParent, IUnknown* element,
                                  const tagGPosition* position, const LONG* keyPoint, IDispatch** out);

// The registry rows of the feature control frame and its collection.
AutoClassRows FeatureControlFrameClasses();
