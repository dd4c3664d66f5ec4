// CRichText: the editing commands of IRichText: formatting toggles on the selection, text
// access, selection by unit, clipboard commands, undo and redo, keys and characters.
//
// What changes the text marks the object modified (a cut included, whichever way it comes);
// a command that changes nothing (a character that could not be typed, a deletion at an end)
// beeps and leaves the flag alone.  A selection given by the caller is clamped to the text.  A
// text buffer that cannot grow ends the command with E_OUTOFMEMORY.
#include "HTXTBOXS/rich_text_face.h"

#include <new>
#include <vector>

namespace textbox {
namespace {

constexpr UINT kBeep = 0xFFFFFFFFu;

// Runs a command, turning a text buffer that cannot grow into E_OUTOFMEMORY.
template <typename Body>
HRESULT Guarded(Body body)
{
    try {
        return body();
    } catch (const richtext::CTextMemoryException&) {
        return E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

int32_t WideLength(LPCOLESTR text)
{
    int32_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

// Appends a document's text, runs and formats to another's end.
void AppendDocument(richtext::CTextDocument& target, richtext::CTextDocument& source)
{
    target.ReplaceWithDocument(source, target.Length(), target.Length());
}

}  // namespace

// ---- toggles (slots 9 to 14) ----

// put: the toggle goes into the current format; a non-empty selection takes it at once (one run
// over the selection, the old runs recorded for undo); the next typed character takes it too.
HRESULT RichTextFace::PutToggle(uint16_t bit, SHORT on)
{
    return Guarded([&]() -> HRESULT {
        const int32_t start = Start();
        const int32_t end = End();
        currentFormat_.mask = static_cast<uint16_t>(currentFormat_.mask | bit);
        if (on != 0)
            currentFormat_.values = static_cast<uint16_t>(currentFormat_.values | bit);
        else
            currentFormat_.values = static_cast<uint16_t>(currentFormat_.values & ~bit);
        currentFormat_.length = end - start;
        if (start < end) {
            richtext::CharRunArray runs;
            document_.GetRangeRuns(start, end - 1, runs);
            history_.PushFormat(start, end - 1, runs);
            document_.ApplyCharRun(start, currentFormat_);
        }
        formatPending_ = true;
        return S_OK;
    });
}

// get: 1 when the current format sets the toggle on, else 0; E_INVALIDARG for a null out.
HRESULT RichTextFace::GetToggle(uint16_t bit, SHORT* out)
{
    if (out == nullptr)
        return E_INVALIDARG;
    *out = (currentFormat_.mask & currentFormat_.values & bit) != 0 ? static_cast<SHORT>(bit) : 0;
    return S_OK;
}

// ---- text (slots 45 to 49) ----

HRESULT STDMETHODCALLTYPE RichTextFace::get_IsEmpty(SHORT* out)
{
    if (!Aggregated())
        return E_FAIL;
    if (out == nullptr)
        return E_INVALIDARG;
    *out = Length() == 0 ? 1 : 0;
    return S_OK;
}

// Text put: the text is appended (empty selection at the end), inserted at the caret (other
// empty selection) or replaces the selection; the caret then stands after it.  Records nothing
// for undo.  E_FAIL not aggregated, E_INVALIDARG for a null text.
HRESULT STDMETHODCALLTYPE RichTextFace::put_Text(LPCOLESTR text)
{
    if (!Aggregated())
        return E_FAIL;
    if (text == nullptr)
        return E_INVALIDARG;
    return Guarded([&]() -> HRESULT {
        const auto* chars = reinterpret_cast<const richtext::TextChar*>(text);
        const int32_t n = WideLength(text);
        const int32_t start = Start();
        const int32_t end = End();
        HRESULT hr = S_OK;
        if (start == end && start == Length())
            hr = document_.AppendText(chars, n, nullptr, nullptr);
        else if (start == end)
            hr = document_.InsertText(start, chars, n, nullptr, nullptr);
        else
            hr = document_.ReplaceText(start, end - 1, chars, n, nullptr, nullptr);
        if (FAILED(hr))
            return hr;
        if (ready_)
            ShowCaretOrSelection(false);
        Collapse(start + n);
        Redraw();
        if (ready_)
            ShowCaretOrSelection(true);
        modified_ = 1;
        return S_OK;
    });
}

// Text get: an empty text leaves the caller's string as it was; otherwise the caller's string
// is freed and replaced by a new one (null when it cannot be made: E_OUTOFMEMORY).
HRESULT STDMETHODCALLTYPE RichTextFace::get_Text(BSTR* inOut)
{
    if (!Aggregated())
        return E_FAIL;
    if (inOut == nullptr)
        return E_INVALIDARG;
    if (Length() == 0)
        return S_OK;
    SysFreeString(*inOut);
    *inOut = nullptr;
    return Guarded([&]() -> HRESULT {
        int32_t length = Length();
        std::vector<richtext::TextChar> buffer(static_cast<std::size_t>(length) + 1);
        document_.GetText(buffer.data(), &length, nullptr, nullptr);
        *inOut = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(buffer.data()), static_cast<UINT>(length));
        return *inOut == nullptr ? E_OUTOFMEMORY : S_OK;
    });
}

// CaretIndex put: the selection collapses at the index, clamped to the text; a caret that moved
// takes the text's format there.
HRESULT STDMETHODCALLTYPE RichTextFace::put_CaretIndex(LONG index)
{
    if (!Aggregated())
        return E_FAIL;
    return Guarded([&]() -> HRESULT {
        CloseTypingRun();
        if (ready_)
            ShowCaretOrSelection(false);
        const int32_t at = Clamp(static_cast<int32_t>(index), 0, Length());
        const bool moved = at != anchorIndex_ || at != caretIndex_;
        Collapse(at);
        UpdateCaretLine();
        // A caret that stays keeps a pending toggle (GetCaretPosition comes here too).
        if (moved)
            ReloadFormat();
        if (ready_)
            ShowCaretOrSelection(true);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE RichTextFace::get_CaretIndex(LONG* out)
{
    if (!Aggregated())
        return E_FAIL;
    if (out == nullptr)
        return E_INVALIDARG;
    *out = caretIndex_;
    return S_OK;
}

// ---- selection (slots 52, 53) ----

// SetSelection: unit 0 the range first..second as given (clamped to the text), 5 everything, 1
// the word (with its blanks), 2 the paragraph, 3 and 4 the run around `first`; an empty text or
// another unit selects nothing at 0.  Always S_OK.
HRESULT STDMETHODCALLTYPE RichTextFace::SetSelection(LONG first, LONG second, LONG unit)
{
    if (!Aggregated())
        return E_FAIL;
    return Guarded([&]() -> HRESULT {
        const int32_t length = Length();
        int32_t start = 0;
        int32_t end = 0;
        if (length > 0 && unit >= 0 && unit <= 5) {
            if (unit == 0) {
                start = Clamp(static_cast<int32_t>(first), 0, length);
                end = Clamp(static_cast<int32_t>(second), 0, length);
            } else if (unit == 5) {
                end = length;
            } else {
                int32_t at = Clamp(static_cast<int32_t>(first), 0, length);
                if (at == length)
                    at = length - 1;
                int32_t f = 0;
                int32_t l = -1;
                if (document_.GetUnitExtent(at, static_cast<int32_t>(unit), f, l) != 0) {
                    start = f;
                    end = l + 1;
                }
            }
        }
        if (start == anchorIndex_ && end == caretIndex_)
            return S_OK;
        CloseTypingRun();
        if (ready_)
            ShowCaretOrSelection(false);
        anchorIndex_ = start;
        caretIndex_ = end;
        UpdateCaretLine();
        // A selection set anew is formatted from its own text, not from the last one's toggles.
        ReloadFormat();
        if (ready_)
            ShowCaretOrSelection(true);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE RichTextFace::GetSelection(LONG* start, LONG* end)
{
    if (!Aggregated())
        return E_FAIL;
    if (start == nullptr || end == nullptr)
        return E_INVALIDARG;
    *start = Start();
    *end = End();
    return S_OK;
}

// ---- clipboard (slots 54 to 56) ----

bool RichTextFace::CopyOrCut(bool cut)
{
    const int32_t start = Start();
    const int32_t end = End();
    if (start == end)
        return false;
    richtext::CTextDocument part = document_.Extract(start, end - 1);
    richtext::CopyRichTextToClipboard(part);
    if (!cut)
        return true;
    if (ready_) {
        CloseTypingRun();
        history_.PushDelete(start, part);
    }
    document_.DeleteText(start, end - 1);
    Collapse(start);
    return true;
}

HRESULT STDMETHODCALLTYPE RichTextFace::Cut()
{
    HRESULT hr = Check(true);
    if (FAILED(hr))
        return hr;
    return Guarded([&]() -> HRESULT {
        ShowCaretOrSelection(false);
        if (CopyOrCut(true)) {
            modified_ = 1;
            Redraw();
        }
        ShowCaretOrSelection(true);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE RichTextFace::Copy()
{
    HRESULT hr = Check(true);
    if (FAILED(hr))
        return hr;
    return Guarded([&]() -> HRESULT {
        CopyOrCut(false);
        return S_OK;
    });
}

// Paste: the clipboard's text (RTF first, else Unicode text) replaces the selection or goes in
// at the caret, recorded as one undo step; the caret stands after it.  Nothing usable on the
// clipboard changes nothing.
HRESULT STDMETHODCALLTYPE RichTextFace::Paste()
{
    HRESULT hr = Check(true);
    if (FAILED(hr))
        return hr;
    return Guarded([&]() -> HRESULT {
        ShowCaretOrSelection(false);
        PasteHere();
        Redraw();
        ShowCaretOrSelection(true);
        return S_OK;
    });
}

void RichTextFace::PasteHere()
{
    CloseTypingRun();
    richtext::CTextDocument pasted;
    int reports = 0;
    int pastedFormat = richtext::PasteRichTextFromClipboard(pasted, &reports);
    if (reports > 0) {
        // What the reader found wrong in the clipboard's RTF goes to the host's error log.
        HRSetLogErrFlags(4);
        HRSetLogErrFlags(0);
    }
    if (pastedFormat == richtext::kPasteNothing || pasted.Length() == 0)
        return;
    int32_t n = pasted.Length();
    std::vector<richtext::TextChar> buffer(static_cast<std::size_t>(n) + 1);
    richtext::CharRunArray runs(5);
    richtext::FormatArray formats(5);
    pasted.GetText(buffer.data(), &n, &runs, &formats);
    const int32_t start = Start();
    const int32_t end = End();
    if (ready_) {
        if (start == end) {
            history_.PushInsert(start, start + n - 1);
        } else {
            richtext::CTextDocument& replaced = history_.ReplacedText();
            replaced.Clear();
            richtext::CTextDocument old = document_.Extract(start, end - 1);
            AppendDocument(replaced, old);
            history_.PushReplace(start, start + n - 1, replaced);
            replaced.Clear();
        }
    }
    if (start == end && start == Length())
        document_.AppendText(buffer.data(), n, &runs, &formats);
    else if (start == end)
        document_.InsertText(start, buffer.data(), n, &runs, &formats);
    else
        document_.ReplaceText(start, end - 1, buffer.data(), n, &runs, &formats);
    Collapse(start + n);
    modified_ = 1;
}

// ---- modified flag (slots 64, 65) ----

HRESULT STDMETHODCALLTYPE RichTextFace::put_Modified(SHORT value)
{
    if (!Aggregated())
        return E_FAIL;
    modified_ = value;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE RichTextFace::get_Modified(SHORT* out)
{
    if (!Aggregated())
        return E_FAIL;
    if (out == nullptr)
        return E_INVALIDARG;
    *out = static_cast<SHORT>(modified_);
    return S_OK;
}

// ---- undo and redo (slots 66, 67) ----

// Takes one change back (Undo) or forth (Redo); with nothing to take, a beep.  S_OK.
bool RichTextFace::UndoOrRedo(bool redo)
{
    CloseTypingRun();
    richtext::TextSelection selection{anchorIndex_, caretIndex_};
    const int done = redo ? history_.Redo(document_, selection) : history_.Undo(document_, selection);
    if (done == 0) {
        MessageBeep(kBeep);
        return false;
    }
    anchorIndex_ = selection.anchorIndex;
    caretIndex_ = selection.caretIndex;
    if (redo)
        Collapse(End());
    return true;
}

HRESULT STDMETHODCALLTYPE RichTextFace::Undo()
{
    HRESULT hr = Check(true);
    if (FAILED(hr))
        return hr;
    return Guarded([&]() -> HRESULT {
        ShowCaretOrSelection(false);
        if (UndoOrRedo(false))
            Redraw();
        ShowCaretOrSelection(true);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE RichTextFace::Redo()
{
    HRESULT hr = Check(true);
    if (FAILED(hr))
        return hr;
    return Guarded([&]() -> HRESULT {
        ShowCaretOrSelection(false);
        if (UndoOrRedo(true))
            Redraw();
        ShowCaretOrSelection(true);
        return S_OK;
    });
}

// ---- keys and characters (slots 70, 71) ----

bool RichTextFace::DeleteRange(bool backspace)
{
    const int32_t start = Start();
    const int32_t end = End();
    int32_t first = start;
    int32_t last = end - 1;
    if (start == end) {
        if (backspace) {
            if (caretIndex_ <= 0)
                return false;
            first = last = caretIndex_ - 1;
        } else {
            if (caretIndex_ >= Length())
                return false;
            first = last = caretIndex_;
        }
    }
    if (ready_) {
        CloseTypingRun();
        history_.PushDelete(first, document_.Extract(first, last));
    }
    document_.DeleteText(first, last);
    Collapse(first);
    return true;
}

// KeyDown: the arrows, Home and End move the caret (with Shift the anchor stays); Insert
// toggles overwrite; Delete deletes; F2 copies (with Shift cuts), F3 pastes, F4 undoes, F5
// redoes; other keys are ignored.  What cannot happen beeps.  S_OK.
HRESULT STDMETHODCALLTYPE RichTextFace::KeyDown(LONG key, LONG)
{
    HRESULT hr = Check(true);
    if (FAILED(hr))
        return hr;
    return Guarded([&]() -> HRESULT {
        const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        ShowCaretOrSelection(false);
        switch (key) {
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            CloseTypingRun();
            if (!MoveCaret(key, shift))
                MessageBeep(kBeep);
            break;
        case VK_INSERT:
            insertMode_ = !insertMode_;
            break;
        case VK_DELETE:
            if (!DeleteRange(false)) {
                MessageBeep(kBeep);
                break;
            }
            modified_ = 1;
            Redraw();
            break;
        case 0x71:  // F2
            if (CopyOrCut(shift) && shift) {
                modified_ = 1;
                Redraw();
            }
            break;
        case 0x72:  // F3
            PasteHere();
            Redraw();
            break;
        case 0x73:  // F4
        case 0x74:  // F5
            if (UndoOrRedo(key == 0x74))
                Redraw();
            break;
        default:
            break;
        }
        ShowCaretOrSelection(true);
        return S_OK;
    });
}

// Char: backspace deletes; any other character replaces the selection or goes in at the caret
// (over the character there in overwrite mode), taking a pending toggle; characters typed one
// after another make one undo step (each its own in overwrite mode).  S_OK.
HRESULT STDMETHODCALLTYPE RichTextFace::Char(WCHAR ch, LONG)
{
    HRESULT hr = Check(true);
    if (FAILED(hr))
        return hr;
    return Guarded([&]() -> HRESULT {
        const int32_t start = Start();
        const int32_t end = End();
        ShowCaretOrSelection(false);
        if (!insertMode_ || ch == VK_BACK)
            CloseTypingRun();
        bool done = false;
        if (ch == VK_BACK) {
            done = DeleteRange(true);
        } else {
            history_.NoteTypedCharacter(ready_, start);
            const richtext::TextChar typed[2] = {static_cast<richtext::TextChar>(ch), 0};
            richtext::CTextDocument& replaced = history_.ReplacedText();
            if (start == end && start == Length()) {
                document_.AppendText(typed, 1, nullptr, nullptr);
            } else if (start == end && insertMode_) {
                document_.InsertText(start, typed, 1, nullptr, nullptr);
            } else {
                const int32_t last = start == end ? start : end - 1;
                richtext::CTextDocument old = document_.Extract(start, last);
                AppendDocument(replaced, old);
                document_.ReplaceText(start, last, typed, 1, nullptr, nullptr);
            }
            if (formatPending_) {
                richtext::CharRun run = currentFormat_;
                run.length = 1;
                document_.ApplyCharRun(start, run);
                formatPending_ = false;
            }
            Collapse(start + 1);
            UpdateCaretLine();
            done = true;
        }
        if (done) {
            modified_ = 1;
            Redraw();
        } else {
            MessageBeep(kBeep);
        }
        ShowCaretOrSelection(true);
        return S_OK;
    });
}

}  // namespace textbox
