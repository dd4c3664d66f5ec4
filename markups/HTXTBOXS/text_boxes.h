// The text-box automation classes: CTextBoxAuto (one native text box: its size, angle, anchor,
// option and origin, and its rich-text object), CTextBoxesAuto (the text boxes of a group, which
// also makes new ones) and CTextBoxesProviderAuto (aggregated by the application into its
// objects to hand out their text-box collection).  CRichText is in rich_text.h.
#pragma once

#include "automation/auto_wrapper.h"

#define TEXTBOX_UNUSED(n, ...) virtual HRESULT STDMETHODCALLTYPE Unused##n(__VA_ARGS__) = 0;

struct ITextBoxAuto : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_RichText(IDispatch** out) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE put_Height(DOUBLE value) = 0;       // 4
    virtual HRESULT STDMETHODCALLTYPE get_Height(DOUBLE* out) = 0;        // 5
    virtual HRESULT STDMETHODCALLTYPE put_Width(DOUBLE value) = 0;        // 6
    virtual HRESULT STDMETHODCALLTYPE get_Width(DOUBLE* out) = 0;         // 7
    virtual HRESULT STDMETHODCALLTYPE put_Angle(DOUBLE value) = 0;        // 8
    virtual HRESULT STDMETHODCALLTYPE get_Angle(DOUBLE* out) = 0;         // 9
    TEXTBOX_UNUSED(10, LONG)
    TEXTBOX_UNUSED(11, LONG)
    TEXTBOX_UNUSED(12, LONG)
    TEXTBOX_UNUSED(13, LONG, LONG)
    TEXTBOX_UNUSED(14, LONG, LONG)
    TEXTBOX_UNUSED(15, LONG)
    TEXTBOX_UNUSED(16, LONG)
    TEXTBOX_UNUSED(17, LONG, LONG)
    TEXTBOX_UNUSED(18, LONG, LONG)
    TEXTBOX_UNUSED(19, LONG)
    virtual HRESULT STDMETHODCALLTYPE put_Anchor(BYTE value) = 0;  // 20
    TEXTBOX_UNUSED(21, LONG)
    virtual HRESULT STDMETHODCALLTYPE put_Option(BYTE value) = 0;  // 22
    TEXTBOX_UNUSED(23, LONG)
    virtual HRESULT STDMETHODCALLTYPE put_Origin(DOUBLE x, DOUBLE y, DOUBLE z) = 0;     // 24
    virtual HRESULT STDMETHODCALLTYPE get_Origin(DOUBLE* x, DOUBLE* y, DOUBLE* z) = 0;  // 25
    TEXTBOX_UNUSED(26, LONG)
    TEXTBOX_UNUSED(27, LONG)
    TEXTBOX_UNUSED(28, LONG)
    TEXTBOX_UNUSED(29, LONG)
    TEXTBOX_UNUSED(30, LONG)
    TEXTBOX_UNUSED(31, LONG)
    TEXTBOX_UNUSED(32, LONG)
    TEXTBOX_UNUSED(33, LONG)
    TEXTBOX_UNUSED(34, LONG, LONG)
    TEXTBOX_UNUSED(35, LONG)
    TEXTBOX_UNUSED(36, LONG)
    TEXTBOX_UNUSED(37, LONG)
    TEXTBOX_UNUSED(38, LONG)
    TEXTBOX_UNUSED(39, LONG)
    TEXTBOX_UNUSED(40, LONG)
    TEXTBOX_UNUSED(41, LONG)
};

#undef TEXTBOX_UNUSED

struct ITextBoxesAuto : ICollectionAuto {
    virtual HRESULT STDMETHODCALLTYPE AddByCorners(DOUBLE x1, DOUBLE y1, DOUBLE z1, DOUBLE x2, DOUBLE y2, DOUBLE z2,
                                                   IDispatch** out) = 0;                               // 8
    virtual HRESULT STDMETHODCALLTYPE AddAtOrigin(DOUBLE x, DOUBLE y, DOUBLE z, IDispatch** out) = 0;  // 9
    virtual HRESULT STDMETHODCALLTYPE AddBySize(DOUBLE x, DOUBLE y, DOUBLE z, DOUBLE height, DOUBLE width,
                                                DOUBLE unused, IDispatch** out) = 0;  // 10
};

struct ITextBoxesProviderAuto : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_TextBoxes(IDispatch** out) = 0;  // 3
};

// The classes' own faces (see MakeClassFace); E_OUTOFMEMORY.
HRESULT MakeTextBoxFace(CAutoWrapper& wrapper, ClassFace* out);
HRESULT MakeTextBoxesFace(CAutoWrapper& wrapper, ClassFace* out);
HRESULT MakeTextBoxesProviderFace(CAutoWrapper& wrapper, ClassFace* out);

// The registry rows of the text boxes, their collection, the rich text and the provider.
AutoClassRows TextBoxClasses();
