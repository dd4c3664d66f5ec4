// The linear undo history of a rich-text object: records of text changes in document indexes,
// each holding just what it needs to invert itself.  Applying a record performs the inverse
// change and turns the record into the description of that inverse, so one routine serves
// Undo and Redo.  Characters typed one after another are collected into one record (the
// typing run).
#pragma once

#include "text_document.h"

#include <cstdint>
#include <vector>

namespace richtext {

enum UndoKind : uint8_t {
    kUndoInsert = 1,   // first..last were inserted
    kUndoDelete = 2,   // `text` was deleted at first (last = first)
    kUndoReplace = 4,  // first..last (the one character first when equal) replaced `text`
    kUndoFormat = 32,  // first..last had `savedRuns` before a format change
};

struct UndoRecord {
    uint8_t kind = 0;
    int32_t first = 0;
    int32_t last = 0;
    CTextDocument text;
    std::vector<CharRun> savedRuns;
};

// The selection the records move: the anchor and the caret.
struct TextSelection {
    int32_t anchorIndex = 0;
    int32_t caretIndex = 0;
};

enum UndoStatus : int32_t {
    UNDO_OK = 0,
    UNDO_OUT_OF_MEMORY = static_cast<int32_t>(0x8007000Eu),
};

class UndoHistory {
public:
    int32_t Position() const { return position_; }
    int32_t Top() const { return static_cast<int32_t>(records_.size()); }
    const UndoRecord& Record(int32_t i) const { return records_[static_cast<std::size_t>(i)]; }

    // Each push drops the records above the position (nothing can be redone after a new
    // change), records the change at the position and advances it.  0.
    int32_t Push(uint8_t kind, int32_t first, int32_t last, const CTextDocument& text);
    int32_t PushInsert(int32_t first, int32_t last) { return Push(kUndoInsert, first, last, CTextDocument()); }
    int32_t PushDelete(int32_t first, const CTextDocument& text) { return Push(kUndoDelete, first, first, text); }
    int32_t PushReplace(int32_t first, int32_t last, const CTextDocument& text)
    {
        return Push(kUndoReplace, first, last, text);
    }
    // The runs (those of first..last before a format change) are moved into the record.
    // UNDO_OUT_OF_MEMORY and nothing changed (the redo records and the caller's runs kept) when
    // the saved array or the record's slot cannot be allocated.
    int32_t PushFormat(int32_t first, int32_t last, CharRunArray& runs);

    // Applies record Position() - 1 to the document and the selection: 1 done, 0 when there is
    // none or its kind is unknown.  Undo and Redo move the position around it; both answer 0
    // when there is nothing to take back or forth.
    int ApplyRecord(CTextDocument& document, TextSelection& selection);
    int Undo(CTextDocument& document, TextSelection& selection);
    int Redo(CTextDocument& document, TextSelection& selection);
    void ClearUndo();

    // The typing run.  A typed character starts one when none is pending (`ready` says
    // whether the object records at all); in overwrite mode the character it replaces is added
    // to ReplacedText() first.  CloseTypingRun records the run as one insert (or, when it
    // replaced text, one replace) ending before the caret.
    void NoteTypedCharacter(bool ready, int32_t selectionStart);
    CTextDocument& ReplacedText() { return replacedText_; }
    bool TypingPending() const { return typingPending_; }
    int32_t TypingStart() const { return typingStart_; }
    void CloseTypingRun(int32_t caretIndex);
    void ResetTypingRun();

private:
    void DropRedo();

    std::vector<UndoRecord> records_;
    int32_t position_ = 0;
    bool typingPending_ = false;
    int32_t typingStart_ = 0;
    CTextDocument replacedText_;
};

}  // namespace richtext
