/*
 * Keeps the edits of a document as a list of records and a position in it: records before the
 * position can be undone, those from it on redone. Undo and Redo share ApplyRecord, which
 * exchanges a record's content with the document's and so turns the record into its own inverse.
 * Records hold document indexes, so they fit only when applied in list order. A new record
 * discards the redo part. Typed characters are gathered from NoteTypedCharacter to CloseTypingRun
 * and become one record.
 */
#include "undo_history.h"

#include <new>

namespace richtext {

void UndoHistory::DropRedo()
{
    records_.erase(records_.begin() + position_, records_.end());
    records_.shrink_to_fit();
}

int32_t UndoHistory::Push(uint8_t kind, int32_t first, int32_t last, const CTextDocument& text)
{
    DropRedo();
    UndoRecord record;
    record.kind = kind;
    record.first = first;
    record.last = last;
    record.text = text;
    records_.push_back(std::move(record));
    position_ = Top();
    return UNDO_OK;
}

int32_t UndoHistory::PushFormat(int32_t first, int32_t last, CharRunArray& runs)
{
    std::vector<CharRun> saved;
    try {
        // All the memory first (the saved array and the record's slot), so that once the
        // caller's runs move and the redo records go, nothing can fail any more.
        saved.reserve(static_cast<std::size_t>(runs.Count()));
        // One slot past the position is enough, because the redo records are erased before the new
        // one is added.
        records_.reserve(static_cast<std::size_t>(position_) + 1);
    } catch (const std::bad_alloc&) {
        return UNDO_OUT_OF_MEMORY;
    }
    UndoRecord record;
    record.kind = kUndoFormat;
    record.first = first;
    record.last = last;
    for (CharRun& run : runs)
        saved.push_back(std::move(run));
    record.savedRuns = std::move(saved);
    records_.erase(records_.begin() + position_, records_.end());
    records_.push_back(std::move(record));
    runs.SetSize(0);
    position_ = Top();
    return UNDO_OK;
}

int UndoHistory::ApplyRecord(CTextDocument& document, TextSelection& selection)
{
    if (position_ <= 0 || position_ > Top())
        return 0;
    // The record worked on lies just below the position, so Undo steps down after the call and
    // Redo steps up before it.
    UndoRecord& record = records_[static_cast<std::size_t>(position_ - 1)];
    switch (record.kind) {
    case kUndoInsert: {
        // The text must be saved before it is deleted; it is what a redo puts back.
        record.text = document.Extract(record.first, record.last);
        document.DeleteText(record.first, record.last);
        record.kind = kUndoDelete;
        record.last = record.first;
        selection.anchorIndex = selection.caretIndex = record.first;
        return 1;
    }
    case kUndoDelete: {
        // Read before the text is cleared: 4 characters put back at 10 make an insert record for
        // 10..13, with the caret at 14.
        int32_t n = record.text.Length();
        document.ReplaceWithDocument(record.text, record.first, record.first);
        record.kind = kUndoInsert;
        record.last = record.first + n - 1;
        record.text.Clear();
        selection.anchorIndex = record.first;
        selection.caretIndex = record.first + n;
        return 1;
    }
    case kUndoReplace: {
        CTextDocument current = document.Extract(record.first, record.last);
        int32_t n = record.text.Length();
        int32_t last2 = record.first == record.last ? record.first - 1 : record.last;
        document.ReplaceWithDocument(record.text, record.first, last2);
        // The range now covers the text put in, and the record keeps the text taken out, so the
        // kind need not change. Five characters replacing 5..7 give 5..9.
        record.last = record.first + n - 1;
        record.text = std::move(current);
        selection.anchorIndex = record.first;
        selection.caretIndex = record.first + n;
        return 1;
    }
    case kUndoFormat: {
        CharRunArray current;
        // The present runs are read before the saved ones overwrite them; they become the record's
        // content for the opposite step.
        document.GetRangeRuns(record.first, record.last, current);
        int32_t at = record.first;
        for (const CharRun& run : record.savedRuns) {
            document.ApplyCharRun(at, run);
            at += run.length;
        }
        std::vector<CharRun> saved;
        saved.reserve(static_cast<std::size_t>(current.Count()));
        for (CharRun& run : current)
            saved.push_back(std::move(run));
        record.savedRuns = std::move(saved);
        return 1;
    }
    default:
        return 0;
    }
}

int UndoHistory::Undo(CTextDocument& document, TextSelection& selection)
{
    if (position_ <= 0)
        return 0;
    int done = ApplyRecord(document, selection);
    if (done != 0)
        --position_;
    return done;
}

int UndoHistory::Redo(CTextDocument& document, TextSelection& selection)
{
    if (position_ >= Top())
        return 0;
    ++position_;
    int done = ApplyRecord(document, selection);
    // A record that could not be applied leaves the position where it was.
    if (done == 0)
        --position_;
    return done;
}

void UndoHistory::ClearUndo()
{
    // Swapping with an empty vector also frees the storage, which clear() would keep.
    std::vector<UndoRecord>().swap(records_);
    position_ = 0;
}

// The first ready call fixes the start of the run; later calls change nothing until the run is
// closed or reset.
void UndoHistory::NoteTypedCharacter(bool ready, int32_t selectionStart)
{
    if (typingPending_)
        return;
    typingPending_ = ready;
    typingStart_ = selectionStart;
}

// The range ends just before the caret: typing from 5 with the caret at 8 records 5..7. If typing
// took the place of other text, that text goes into a replace record.
void UndoHistory::CloseTypingRun(int32_t caretIndex)
{
    if (!typingPending_)
        return;
    if (replacedText_.Length() > 0) {
        PushReplace(typingStart_, caretIndex - 1, replacedText_);
        replacedText_.Clear();
    } else {
        PushInsert(typingStart_, caretIndex - 1);
    }
    typingPending_ = false;
}

// Forgets the pending run without recording it.
void UndoHistory::ResetTypingRun()
{
    typingPending_ = false;
    typingStart_ = 0;
    replacedText_.Clear();
}

}  // namespace richtext
