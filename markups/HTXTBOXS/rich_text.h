// CRichText: the rich-text object of a text box.  Aggregated into the native text box, it holds
// the box's text while it is edited in place in an edit view and offers IRichText: formatting
// toggles on the selection, text access, selection by unit, clipboard commands, undo and redo,
// and the keys and characters the view forwards.  The editing session (BeginEdit .. EndEdit)
// takes the device context and the view matrices of the view; there is one editing context per
// process, so one text box is edited at a time.
//
// Every IRichText slot answers an HRESULT.  Slots that need the object aggregated answer E_FAIL
// when it is not (its controlling unknown is itself); the editing commands also answer E_FAIL
// while the object is not ready (a new object, or one whose BeginEdit failed).  The slots with no
// behaviour answer E_NOTIMPL and change nothing.  A text buffer that cannot grow ends a slot
// with E_OUTOFMEMORY.
#pragma once

#include "automation/auto_wrapper.h"
#include "user32api.h"

// The edit view a text box is edited in: slot 3 hands out the view device object (the argument
// is always 1), which answers IID_IViewDevice.
struct IEditView : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetViewDevice(LONG which, IUnknown** out) = 0;  // 3
};

// The window of an edit view, for focus and caret.
struct IViewWindow : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) = 0;  // 3
};

#define RICHTEXT_NOTIMPL1(n) virtual HRESULT STDMETHODCALLTYPE Unused##n(LONG) = 0;
#define RICHTEXT_NOTIMPL2(n) virtual HRESULT STDMETHODCALLTYPE Unused##n(LONG, LONG) = 0;

struct IRichText : IUnknown {
    RICHTEXT_NOTIMPL1(3)
    RICHTEXT_NOTIMPL1(4)
    RICHTEXT_NOTIMPL2(5)
    RICHTEXT_NOTIMPL1(6)
    RICHTEXT_NOTIMPL2(7)
    RICHTEXT_NOTIMPL1(8)
    virtual HRESULT STDMETHODCALLTYPE put_Bold(SHORT on) = 0;         // 9
    virtual HRESULT STDMETHODCALLTYPE get_Bold(SHORT* out) = 0;       // 10
    virtual HRESULT STDMETHODCALLTYPE put_Italic(SHORT on) = 0;       // 11
    virtual HRESULT STDMETHODCALLTYPE get_Italic(SHORT* out) = 0;     // 12
    virtual HRESULT STDMETHODCALLTYPE put_Underline(SHORT on) = 0;    // 13
    virtual HRESULT STDMETHODCALLTYPE get_Underline(SHORT* out) = 0;  // 14
    RICHTEXT_NOTIMPL1(15)
    RICHTEXT_NOTIMPL1(16)
    RICHTEXT_NOTIMPL1(17)
    RICHTEXT_NOTIMPL1(18)
    RICHTEXT_NOTIMPL1(19)
    RICHTEXT_NOTIMPL1(20)
    RICHTEXT_NOTIMPL1(21)
    RICHTEXT_NOTIMPL1(22)
    RICHTEXT_NOTIMPL1(23)
    RICHTEXT_NOTIMPL1(24)
    RICHTEXT_NOTIMPL1(25)
    RICHTEXT_NOTIMPL1(26)
    RICHTEXT_NOTIMPL1(27)
    RICHTEXT_NOTIMPL1(28)
    RICHTEXT_NOTIMPL1(29)
    RICHTEXT_NOTIMPL1(30)
    RICHTEXT_NOTIMPL1(31)
    RICHTEXT_NOTIMPL1(32)
    RICHTEXT_NOTIMPL2(33)
    RICHTEXT_NOTIMPL1(34)
    RICHTEXT_NOTIMPL2(35)
    RICHTEXT_NOTIMPL1(36)
    RICHTEXT_NOTIMPL2(37)
    RICHTEXT_NOTIMPL1(38)
    RICHTEXT_NOTIMPL2(39)
    RICHTEXT_NOTIMPL1(40)
    RICHTEXT_NOTIMPL2(41)
    RICHTEXT_NOTIMPL1(42)
    RICHTEXT_NOTIMPL2(43)
    RICHTEXT_NOTIMPL1(44)
    virtual HRESULT STDMETHODCALLTYPE get_IsEmpty(SHORT* out) = 0;                                        // 45
    virtual HRESULT STDMETHODCALLTYPE put_Text(LPCOLESTR text) = 0;                                       // 46
    virtual HRESULT STDMETHODCALLTYPE get_Text(BSTR* inOut) = 0;                                          // 47
    virtual HRESULT STDMETHODCALLTYPE put_CaretIndex(LONG index) = 0;                                     // 48
    virtual HRESULT STDMETHODCALLTYPE get_CaretIndex(LONG* out) = 0;                                      // 49
    virtual HRESULT STDMETHODCALLTYPE Unused50(LONG, LONG, LONG) = 0;                                     // 50
    virtual HRESULT STDMETHODCALLTYPE Unused51() = 0;                                                     // 51
    virtual HRESULT STDMETHODCALLTYPE SetSelection(LONG first, LONG second, LONG unit) = 0;               // 52
    virtual HRESULT STDMETHODCALLTYPE GetSelection(LONG* start, LONG* end) = 0;                           // 53
    virtual HRESULT STDMETHODCALLTYPE Cut() = 0;                                                          // 54
    virtual HRESULT STDMETHODCALLTYPE Paste() = 0;                                                        // 55
    virtual HRESULT STDMETHODCALLTYPE Copy() = 0;                                                         // 56
    virtual HRESULT STDMETHODCALLTYPE Clear() = 0;                                                        // 57
    virtual HRESULT STDMETHODCALLTYPE Unused58() = 0;                                                     // 58
    virtual HRESULT STDMETHODCALLTYPE IndexAtPoint(DOUBLE x, DOUBLE y, DOUBLE z, LONG* index) = 0;        // 59
    virtual HRESULT STDMETHODCALLTYPE GetCaretPosition(LONG index, DOUBLE* x, DOUBLE* y, DOUBLE* z) = 0;  // 60
    virtual HRESULT STDMETHODCALLTYPE PointInText(DOUBLE x, DOUBLE y, DOUBLE z, SHORT* inside) = 0;       // 61
    RICHTEXT_NOTIMPL1(62)
    RICHTEXT_NOTIMPL1(63)
    virtual HRESULT STDMETHODCALLTYPE put_Modified(SHORT value) = 0;      // 64
    virtual HRESULT STDMETHODCALLTYPE get_Modified(SHORT* out) = 0;       // 65
    virtual HRESULT STDMETHODCALLTYPE Undo() = 0;                         // 66
    virtual HRESULT STDMETHODCALLTYPE Redo() = 0;                         // 67
    virtual HRESULT STDMETHODCALLTYPE EndEdit() = 0;                      // 68
    virtual HRESULT STDMETHODCALLTYPE Refresh() = 0;                      // 69
    virtual HRESULT STDMETHODCALLTYPE KeyDown(LONG key, LONG flags) = 0;  // 70
    virtual HRESULT STDMETHODCALLTYPE Char(WCHAR ch, LONG flags) = 0;     // 71
    virtual HRESULT STDMETHODCALLTYPE BeginEdit(IUnknown* view) = 0;      // 72
};

#undef RICHTEXT_NOTIMPL1
#undef RICHTEXT_NOTIMPL2

// The class face of CLSID_RichText (see MakeClassFace).
HRESULT MakeRichTextFace(CAutoWrapper& wrapper, ClassFace* out);
