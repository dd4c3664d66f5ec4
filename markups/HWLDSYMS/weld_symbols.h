// Weld symbols: CWeldSymbolAuto, the automation object of one native weld symbol (three flags,
// two values, nine texts, its style and its start), and CWeldSymbolsAuto, the weld symbols of an
// owner group, created attached to an element.
#pragma once

#include "automation/auto_wrapper.h"
#include "automation/symbol_collection.h"

// The members named Reserved and the gets of Value2, Flag2 and Flag3 are not implemented: they
// answer E_NOTIMPL whatever their argument and touch nothing.
struct IWeldSymbolAuto : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE put_Flag1(SHORT value) = 0;      // 4
    virtual HRESULT STDMETHODCALLTYPE get_Flag1(SHORT* out) = 0;       // 5
    virtual HRESULT STDMETHODCALLTYPE put_Value1(LONG value) = 0;      // 6
    virtual HRESULT STDMETHODCALLTYPE get_Value1(LONG* out) = 0;       // 7
    virtual HRESULT STDMETHODCALLTYPE put_Value2(LONG value) = 0;      // 8
    virtual HRESULT STDMETHODCALLTYPE get_Value2(LONG* out) = 0;       // 9
    virtual HRESULT STDMETHODCALLTYPE put_Flag2(SHORT value) = 0;      // 10
    virtual HRESULT STDMETHODCALLTYPE get_Flag2(SHORT* out) = 0;       // 11
    virtual HRESULT STDMETHODCALLTYPE Reserved12(LONG value) = 0;      // 12
    virtual HRESULT STDMETHODCALLTYPE Reserved13(LONG value) = 0;      // 13
    virtual HRESULT STDMETHODCALLTYPE put_Flag3(SHORT value) = 0;      // 14
    virtual HRESULT STDMETHODCALLTYPE get_Flag3(SHORT* out) = 0;       // 15
    virtual HRESULT STDMETHODCALLTYPE put_Text1(BSTR value) = 0;       // 16
    virtual HRESULT STDMETHODCALLTYPE get_Text1(BSTR* out) = 0;        // 17
    virtual HRESULT STDMETHODCALLTYPE put_Text2(BSTR value) = 0;       // 18
    virtual HRESULT STDMETHODCALLTYPE get_Text2(BSTR* out) = 0;        // 19
    virtual HRESULT STDMETHODCALLTYPE Reserved20(LONG value) = 0;      // 20
    virtual HRESULT STDMETHODCALLTYPE Reserved21(LONG value) = 0;      // 21
    virtual HRESULT STDMETHODCALLTYPE Reserved22(LONG value) = 0;      // 22
    virtual HRESULT STDMETHODCALLTYPE Reserved23(LONG value) = 0;      // 23
    virtual HRESULT STDMETHODCALLTYPE put_Text3(BSTR value) = 0;       // 24
    virtual HRESULT STDMETHODCALLTYPE get_Text3(BSTR* out) = 0;        // 25
    virtual HRESULT STDMETHODCALLTYPE put_Text4(BSTR value) = 0;       // 26
    virtual HRESULT STDMETHODCALLTYPE get_Text4(BSTR* out) = 0;        // 27
    virtual HRESULT STDMETHODCALLTYPE put_Text5(BSTR value) = 0;       // 28
    virtual HRESULT STDMETHODCALLTYPE get_Text5(BSTR* out) = 0;        // 29
    virtual HRESULT STDMETHODCALLTYPE put_Text6(BSTR value) = 0;       // 30
    virtual HRESULT STDMETHODCALLTYPE get_Text6(BSTR* out) = 0;        // 31
    virtual HRESULT STDMETHODCALLTYPE put_Text7(BSTR value) = 0;       // 32
    virtual HRESULT STDMETHODCALLTYPE get_Text7(BSTR* out) = 0;        // 33
    virtual HRESULT STDMETHODCALLTYPE Reserved34(LONG value) = 0;      // 34
    virtual HRESULT STDMETHODCALLTYPE Reserved35(LONG value) = 0;      // 35
    virtual HRESULT STDMETHODCALLTYPE Reserved36(LONG value) = 0;      // 36
    virtual HRESULT STDMETHODCALLTYPE Reserved37(LONG value) = 0;      // 37
    virtual HRESULT STDMETHODCALLTYPE put_Text8(BSTR value) = 0;       // 38
    virtual HRESULT STDMETHODCALLTYPE get_Text8(BSTR* out) = 0;        // 39
    virtual HRESULT STDMETHODCALLTYPE put_Text9(BSTR value) = 0;       // 40
    virtual HRESULT STDMETHODCALLTYPE get_Text9(BSTR* out) = 0;        // 41
    virtual HRESULT STDMETHODCALLTYPE AttachStart(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z,
                                                  SHORT keyPoint) = 0;             // 42
    virtual HRESULT STDMETHODCALLTYPE SetStart(DOUBLE x, DOUBLE y, DOUBLE z) = 0;  // 43
};

// The collection: its Add by position alone answers E_NOTIMPL and creates nothing.
struct IWeldSymbolsAuto : ISymbolCollectionAuto {};

// The item: every put, those of Flag2 and Flag3 included, is the shared per-slot write on
// IWeldSymbolData (announced, written, committed; flags widened with their sign, values and
// texts unchanged); every implemented get the per-slot read or the string read, E_FAIL for a
// null out pointer.  AttachStart tests its element's kind.
HRESULT MakeWeldSymbolFace(CAutoWrapper& wrapper, ClassFace* out);
HRESULT MakeWeldSymbolsFace(CAutoWrapper& wrapper, ClassFace* out);

// CreateWeldSymbol (parent, default style, placement parent, element, position, key point, out)
//   CreateSymbolAnnotation with CLSID_WeldSymbol, its wrapper class and dispatch id, and the
//   failure report "HWLDSYMS" line 264.
HRESULT CreateWeldSymbol(IUnknown* parent, IUnknown* style, IUnknown* placementParent, IUnknown* element,
                         const tagGPosition* position, const LONG* keyPoint, IDispatch** out);

// The registry rows of the weld symbol and its collection.
AutoClassRows WeldSymbolClasses();
