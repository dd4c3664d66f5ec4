// The state of CRichText and the operations its slots share (private to the text-box classes).
#pragma once

#include "HTXTBOXS/rich_text.h"
#include "richtext.h"

namespace textbox {

// Holds the text, selection, layout and undo state of a text box under edit and serves them to the
// host as COM slots. BeginEdit loads text and frame from the native object and takes the view's
// device context; Redraw then lays the text out into lines_, which caret drawing, caret moves and
// hit tests all read. EndEdit writes the text back and releases the view.
class RichTextFace final : public IRichText {
public:
    explicit RichTextFace(CAutoWrapper* wrapper);
    ~RichTextFace();

    // IUnknown: the rules of the wrapper's faces.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        return wrapper_->FaceQueryInterface(riid, out);
    }
    // The face keeps no count of its own; its lifetime is the wrapper's.
    ULONG STDMETHODCALLTYPE AddRef() override { return wrapper_->FaceAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return wrapper_->FaceRelease(); }

// The override makes the compiler reject a stub whose parameters differ from the interface's slot.
#define RICHTEXT_UNUSED1(n)                                                                                            \
  HRESULT STDMETHODCALLTYPE Unused##n(LONG) override                                                                   \
  {                                                                                                                    \
    return E_NOTIMPL;                                                                                                  \
  }
#define RICHTEXT_UNUSED2(n)                                                                                            \
  HRESULT STDMETHODCALLTYPE Unused##n(LONG, LONG) override                                                             \
  {                                                                                                                    \
    return E_NOTIMPL;                                                                                                  \
  }
    RICHTEXT_UNUSED1(3)
    RICHTEXT_UNUSED1(4)
    RICHTEXT_UNUSED2(5)
    RICHTEXT_UNUSED1(6)
    RICHTEXT_UNUSED2(7)
    RICHTEXT_UNUSED1(8)
    RICHTEXT_UNUSED1(15)
    RICHTEXT_UNUSED1(16)
    RICHTEXT_UNUSED1(17)
    RICHTEXT_UNUSED1(18)
    RICHTEXT_UNUSED1(19)
    RICHTEXT_UNUSED1(20)
    RICHTEXT_UNUSED1(21)
    RICHTEXT_UNUSED1(22)
    RICHTEXT_UNUSED1(23)
    RICHTEXT_UNUSED1(24)
    RICHTEXT_UNUSED1(25)
    RICHTEXT_UNUSED1(26)
    RICHTEXT_UNUSED1(27)
    RICHTEXT_UNUSED1(28)
    RICHTEXT_UNUSED1(29)
    RICHTEXT_UNUSED1(30)
    RICHTEXT_UNUSED1(31)
    RICHTEXT_UNUSED1(32)
    RICHTEXT_UNUSED2(33)
    RICHTEXT_UNUSED1(34)
    RICHTEXT_UNUSED2(35)
    RICHTEXT_UNUSED1(36)
    RICHTEXT_UNUSED2(37)
    RICHTEXT_UNUSED1(38)
    RICHTEXT_UNUSED2(39)
    RICHTEXT_UNUSED1(40)
    RICHTEXT_UNUSED2(41)
    RICHTEXT_UNUSED1(42)
    RICHTEXT_UNUSED2(43)
    RICHTEXT_UNUSED1(44)
    RICHTEXT_UNUSED1(62)
    RICHTEXT_UNUSED1(63)
#undef RICHTEXT_UNUSED1
#undef RICHTEXT_UNUSED2
    HRESULT STDMETHODCALLTYPE Unused50(LONG, LONG, LONG) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Unused51() override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Unused58() override
    {
        return E_NOTIMPL;
    }

    // Editing commands (rich_text_commands.cpp).
    HRESULT STDMETHODCALLTYPE put_Bold(SHORT on) override
    {
        return PutToggle(richtext::kToggleBold, on);
    }
    HRESULT STDMETHODCALLTYPE get_Bold(SHORT* out) override
    {
        return GetToggle(richtext::kToggleBold, out);
    }
    HRESULT STDMETHODCALLTYPE put_Italic(SHORT on) override
    {
        return PutToggle(richtext::kToggleItalic, on);
    }
    HRESULT STDMETHODCALLTYPE get_Italic(SHORT* out) override
    {
        return GetToggle(richtext::kToggleItalic, out);
    }
    HRESULT STDMETHODCALLTYPE put_Underline(SHORT on) override
    {
        return PutToggle(richtext::kToggleUnderline, on);
    }
    HRESULT STDMETHODCALLTYPE get_Underline(SHORT* out) override
    {
        return GetToggle(richtext::kToggleUnderline, out);
    }
    HRESULT STDMETHODCALLTYPE get_IsEmpty(SHORT* out) override;
    HRESULT STDMETHODCALLTYPE put_Text(LPCOLESTR text) override;
    HRESULT STDMETHODCALLTYPE get_Text(BSTR* inOut) override;
    HRESULT STDMETHODCALLTYPE put_CaretIndex(LONG index) override;
    HRESULT STDMETHODCALLTYPE get_CaretIndex(LONG* out) override;
    HRESULT STDMETHODCALLTYPE SetSelection(LONG first, LONG second, LONG unit) override;
    HRESULT STDMETHODCALLTYPE GetSelection(LONG* start, LONG* end) override;
    HRESULT STDMETHODCALLTYPE Cut() override;
    HRESULT STDMETHODCALLTYPE Paste() override;
    HRESULT STDMETHODCALLTYPE Copy() override;
    HRESULT STDMETHODCALLTYPE Clear() override;
    HRESULT STDMETHODCALLTYPE put_Modified(SHORT value) override;
    HRESULT STDMETHODCALLTYPE get_Modified(SHORT* out) override;
    HRESULT STDMETHODCALLTYPE Undo() override;
    HRESULT STDMETHODCALLTYPE Redo() override;
    HRESULT STDMETHODCALLTYPE KeyDown(LONG key, LONG flags) override;
    HRESULT STDMETHODCALLTYPE Char(WCHAR ch, LONG flags) override;

    // The editing session, caret and hit tests (rich_text_session.cpp).
    HRESULT STDMETHODCALLTYPE IndexAtPoint(DOUBLE x, DOUBLE y, DOUBLE z, LONG* index) override;
    HRESULT STDMETHODCALLTYPE GetCaretPosition(LONG index, DOUBLE* x, DOUBLE* y, DOUBLE* z) override;
    HRESULT STDMETHODCALLTYPE PointInText(DOUBLE x, DOUBLE y, DOUBLE z, SHORT* inside) override;
    // Once the checks pass, the view is released even on failure, but only success clears
    // document_, so text that could not be written back stays here.
    HRESULT STDMETHODCALLTYPE EndEdit() override;
    // Hides first, while lines_ still matches the screen, because Redraw empties and rebuilds it.
    HRESULT STDMETHODCALLTYPE Refresh() override;
    // A session still open on this object is dropped and its text cleared without being written
    // back.
    HRESULT STDMETHODCALLTYPE BeginEdit(IUnknown* view) override;

private:
    // The common checks.
    bool Aggregated() const
    {
        // The session queries the controlling object for the box's text and frame, so it needs an
        // outer object.
        return wrapper_->Controlling() != wrapper_->NonDelegating();
    }
    HRESULT Check(bool needReady) const
    {
        if (!Aggregated())
            return E_FAIL;
        return needReady && !ready_ ? E_FAIL : S_OK;
    }
    // The anchor may lie on either side of the caret: anchor 7 and caret 3 give Start 3 and End 7.
    // End is exclusive, and equal values mean no selection.
    int32_t Start() const
    {
        return anchorIndex_ < caretIndex_ ? anchorIndex_ : caretIndex_;
    }
    int32_t End() const
    {
        return anchorIndex_ < caretIndex_ ? caretIndex_ : anchorIndex_;
    }
    int32_t Length() const
    {
        return document_.Length();
    }
    void Collapse(int32_t index)
    {
        anchorIndex_ = caretIndex_ = index;
    }
    void CloseTypingRun()
    {
        history_.CloseTypingRun(caretIndex_);
    }

    HRESULT PutToggle(uint16_t bit, SHORT on);
    HRESULT GetToggle(uint16_t bit, SHORT* out);
    // Deletes the selection, or the character before (backspace) or at the caret; whether
    // anything was deleted.
    bool DeleteRange(bool backspace);
    // Copies the selection to the clipboard and, for a cut, deletes it; whether there was one.
    bool CopyOrCut(bool cut);
    // Leaves document_ alone, so callers clear the text themselves. It also sets ready_, which
    // BeginEdit takes back if it fails.
    void ResetState(int modified);
    // Paste and undo or redo without the caret drawing around them (the slots and the keys
    // draw it).
    void PasteHere();
    bool UndoOrRedo(bool redo);

    // Session operations.
    bool Editing() const
    {
        // Both tests matter: the device context is shared by all faces, while the view object
        // shows that the session is this one's.
        return viewObject_ != nullptr && editDC() != nullptr;
    }
    static HDC editDC();
    richtext::IRunObject* ViewObject() const;
    // Keeps the anchored edge fixed as the height changes. With the top at 100 and height 10
    // growing to 14, slack is -4: a bottom anchor moves the top to 104 and the bottom stays at 90.
    void Redraw();
    // A selection is inverted, so hide it before the indexes or lines_ change; otherwise the
    // second inversion misses the first.
    void ShowCaretOrSelection(bool show);
    // Relies on currentLine_, so UpdateCaretLine must follow a change of caretIndex_ or layout.
    void CaretPoint(double& x, double& y) const;
    void UpdateCaretLine();
    // Up and Down keep the horizontal offset. With shift, Up on the first line goes to its start
    // and Down on the last to its end.
    bool MoveCaret(LONG key, bool shift);
    // Mode 1 picks the unit's last index, 2 its first, others the nearer, ties going to last: for
    // 4 to 10, caret 6 gives 4 and 7 gives 10.
    void AdjustCaretForUnit(int mode);
    void ReloadFormat();
    // Both ends are inclusive, so callers pass index - 1 and skip the call for an empty range. A
    // layout failure measures as 0.
    double Measure(int32_t first, int32_t last) const;
    void EraseRotatedBox(const tagGPosition2d& origin, double angle, double width, double height);
    // Sorts the corners after conversion, since the matrix may flip an axis.
    void DrawRectangle(double x1, double y1, double x2, double y2);
    int32_t LineOf(int32_t index) const;
    int32_t LineEnd(const richtext::TextLine& line) const;
    double HeightAbove(int32_t line) const;
    void ReleaseView();

    // Stored without AddRef, so the wrapper must outlive the face.
    CAutoWrapper* wrapper_;
    richtext::CharRun currentFormat_;
    bool formatPending_ = false;
    richtext::CTextDocument document_;
    richtext::TextBoxFrame frame_;
    // The frame as read, before BeginEdit turns it upright or shrinks it to one line. EndEdit
    // takes the angle from it and writes a height only if the box grew beyond it.
    richtext::TextBoxFrame savedFrame_;
    int32_t anchorIndex_ = 0;
    int32_t caretIndex_ = 0;
    double laidOutHeight_ = 0;
    richtext::TextLineArray lines_{5};
    IUnknown* viewObject_ = nullptr;  // held during a session
    HWND window_ = nullptr;
    // Does not imply an open session: Clear and a successful EndEdit also leave it true. Drawing
    // tests Editing() instead.
    bool ready_ = false;
    bool insertMode_ = true;
    int modified_ = 0;
    int32_t currentLine_ = 0;
    richtext::UndoHistory history_;
};

}  // namespace textbox
