// One paragraph of the text model: its text, format reference and runs.
#include "text_document.h"

namespace richtext {

namespace {

int32_t NonNegative(int32_t n)
{
    return n < 0 ? 0 : n;
}

}  // namespace

// The tag given here is also the one the paragraph's first run receives when text arrives without
// runs of its own.
CTextParagraph::CTextParagraph(uint32_t tag) : runs_(5)
{
    format_.tag = tag;
}

// The format reference stays, so text appended afterwards without runs starts a run with the same
// tag.
void CTextParagraph::Clear()
{
    runs_.SetSize(0);
    text_.Empty();
}

// The stored length is refreshed by this call alone; the edits below change the text without
// touching it.
ParagraphFormatRef CTextParagraph::GetFormat()
{
    format_.length = Length();
    return format_;
}

// Runs from..from + count - 1 are made to cover exactly textLength characters: negative
// lengths count as 0, a short list lets its last run grow, a long one is cut where the text
// ends (the runs after it dropped), so that a caller's bad run list cannot break the model.
void CTextParagraph::FitRuns(int32_t from, int32_t count, int32_t textLength)
{
    int32_t covered = 0;
    int32_t i = from;
    for (; i < from + count; ++i) {
        CharRun& run = runs_[i];
        run.length = NonNegative(run.length);
        // The test is >= so that runs behind an exact fit go too: for 5 characters, lengths 3, 4,
        // 5 become 3 and 2, and the third run is removed below.
        if (covered + run.length >= textLength) {
            run.length = textLength - covered;
            covered = textLength;
            ++i;
            break;
        }
        covered += run.length;
    }
    runs_.RemoveRange(i, from + count - i);
    // Lengths 2 and 1 for 5 characters leave 2 uncovered, so the last run grows from 1 to 3.
    if (covered < textLength) {
        if (i > from)
            runs_[i - 1].length += textLength - covered;
    }
}

// Keeps the run lengths adding up to the text length: the caller's runs are copied and fitted to
// `count`, or, without any, the last run grows over the new text.
void CTextParagraph::AppendText(const TextChar* text, int32_t count, const CharRun* runs, int32_t runCount)
{
    if (count <= 0)
        return;
    text_.Append(text, count);
    if (runCount > 0) {
        // Taken before the copies go in, so that FitRuns changes the new runs and leaves the older
        // ones alone.
        int32_t from = runs_.Count();
        for (int32_t i = 0; i < runCount; ++i)
            runs_.AppendMoved(runs[i].CopyWithTag());
        FitRuns(from, runCount, count);
        return;
    }
    if (runs_.Empty()) {
        CharRun run;
        run.tag = format_.tag;
        runs_.AppendMoved(std::move(run));
    }
    runs_.Last().length += count;
}

// An offset outside the text is moved to its nearer end. Given runs are put in at a run border
// made for them; without runs the new text takes on the formatting of a neighbour.
void CTextParagraph::InsertText(int32_t offset, const TextChar* text, int32_t count, const CharRun* runs,
                                int32_t runCount)
{
    if (count <= 0)
        return;
    if (offset < 0)
        offset = 0;
    if (offset > Length())
        offset = Length();
    if (runCount > 0) {
        int32_t at = SplitRunsAt(offset);
        for (int32_t i = 0; i < runCount; ++i)
            runs_.InsertMoved(at + i, runs[i].CopyWithTag());
        FitRuns(at, runCount, count);
    } else {
        if (runs_.Empty()) {
            CharRun run;
            run.tag = format_.tag;
            runs_.AppendMoved(std::move(run));
        }
        int32_t end = 0;
        int32_t grown = runs_.Count() - 1;
        for (int32_t i = 0; i < runs_.Count(); ++i) {
            end += runs_[i].length;
            // At a border the run on the left grows: with lengths 3 and 4, an insertion at 3 makes
            // the first run longer.
            if (end >= offset) {
                grown = i;
                break;
            }
        }
        runs_[grown].length += count;
    }
    text_.InsertAt(offset, text, count);
}

// Returns the index of the run that starts at `offset`, cutting a run in two only when the offset
// falls inside it. Lengths 3 and 4 cut at 5 become 3, 2, 2, and the result is 2. The total length
// does not change.
int32_t CTextParagraph::SplitRunsAt(int32_t offset)
{
    int32_t start = 0;
    for (int32_t i = 0; i < runs_.Count(); ++i) {
        if (start == offset)
            return i;
        int32_t length = runs_[i].length;
        if (offset < start + length) {
            CharRun rest = runs_[i].CopyWithTag();
            rest.length = start + length - offset;
            runs_[i].length = offset - start;
            runs_.InsertMoved(i + 1, std::move(rest));
            return i + 1;
        }
        start += length;
    }
    // At the end: the place after the last run, so that runs put there follow it.
    return runs_.Count();
}

// Both ends are inclusive and are held within the text; a range that is empty after that changes
// nothing.
void CTextParagraph::DeleteText(int32_t first, int32_t last)
{
    if (first < 0)
        first = 0;
    if (last > Length() - 1)
        last = Length() - 1;
    if (first > last)
        return;
    // The front cut comes first: the second one lies further on and can only add a run behind
    // `from`, so that index stays valid. Deleting 1..2 from one run of 5 gives 1, 2, 2, and the
    // middle run is removed.
    int32_t from = SplitRunsAt(first);
    int32_t to = SplitRunsAt(last + 1);
    runs_.RemoveRange(from, to - from);
    text_.DeleteAt(first, last - first + 1);
}

// Replaces the runs under the range by one copy of `run`, cut at the end of the paragraph. The
// text is untouched, and an offset at or past the end does nothing.
void CTextParagraph::ApplyRun(int32_t offset, const CharRun& run)
{
    if (offset < 0)
        offset = 0;
    int32_t length = run.length;
    if (length > Length() - offset)
        length = Length() - offset;
    if (length <= 0)
        return;
    int32_t from = SplitRunsAt(offset);
    int32_t to = SplitRunsAt(offset + length);
    runs_.RemoveRange(from, to - from);
    CharRun applied = run.CopyWithTag();
    applied.length = length;
    runs_.InsertMoved(from, std::move(applied));
}

// This paragraph keeps the characters before `offset` and the result takes the rest; either may
// end up empty. The tail receives the format's tag only, whereas SubParagraph copies the whole
// reference.
CTextParagraph CTextParagraph::SplitAt(int32_t offset)
{
    if (offset < 0)
        offset = 0;
    if (offset > Length())
        offset = Length();
    CTextParagraph tail(format_.tag);
    int32_t from = SplitRunsAt(offset);
    for (int32_t i = from; i < runs_.Count(); ++i)
        tail.runs_.AppendMoved(std::move(runs_[i]));
    // The runs from here on have been moved from and must not stay in the list.
    runs_.RemoveRange(from, runs_.Count() - from);
    tail.text_ = text_.Mid(offset, Length() - offset);
    text_.DeleteAt(offset, Length() - offset);
    return tail;
}

CTextParagraph CTextParagraph::SubParagraph(int32_t first, int32_t last) const
{
    CTextParagraph part(format_.tag);
    part.format_ = format_;
    if (first < 0)
        first = 0;
    if (last > Length() - 1)
        last = Length() - 1;
    if (first > last)
        return part;
    part.text_ = text_.Mid(first, last - first + 1);
    int32_t start = 0;
    for (const CharRun& run : runs_) {
        int32_t end = start + run.length;
        int32_t from = start > first ? start : first;
        int32_t to = end < last + 1 ? end : last + 1;
        // Each run is cut to its overlap with the range: for 2..4 over lengths 3 and 4, the pieces
        // are 1 and 2 long.
        if (from < to) {
            CharRun piece = run.CopyWithTag();
            piece.length = to - from;
            part.runs_.AppendMoved(std::move(piece));
        }
        start = end;
    }
    return part;
}

int CTextParagraph::UnitExtent(int32_t offset, int32_t unit, int32_t& first, int32_t& last) const
{
    switch (unit) {
    case kUnitWord: {
        // Both searches include `offset` itself, and the spaces found belong to the extent: in "ab
        // cd ef", offset 4 gives 2..5, while an offset on a space gives just that space.
        int32_t after = text_.Find(u' ', offset);
        int32_t before = text_.FindLastUpTo(u' ', offset);
        last = after >= 0 ? after : Length() - 1;
        first = before >= 0 ? before : 0;
        return 1;
    }
    case kUnitParagraph:
        first = 0;
        last = Length() - 1;
        return 1;
    case kUnitRun:
    case kUnitRunAlt: {
        int32_t start = 0;
        for (const CharRun& run : runs_) {
            // A border belongs to the run that starts there: with lengths 3 and 4, offset 3 gives
            // 3..6.
            if (start + run.length > offset) {
                first = start;
                last = start + run.length - 1;
                return 1;
            }
            start += run.length;
        }
        // Past every run: the last one (or the whole, empty, paragraph).
        if (!runs_.Empty()) {
            first = start - runs_.Last().length;
            last = start - 1;
        } else {
            first = 0;
            last = Length() - 1;
        }
        return 1;
    }
    default:
        // An unknown unit leaves `first` and `last` as the caller set them.
        return 0;
    }
}

// Looks up the run that holds the character at `offset`; past the end the last run answers.
uint16_t CTextParagraph::RunKindAt(int32_t offset) const
{
    int32_t end = 0;
    for (const CharRun& run : runs_) {
        end += run.length;
        if (end > offset)
            return run.kind;
    }
    return runs_.Empty() ? 0 : runs_.Last().kind;
}

// Unlike RunKindAt, a border gives the run that ends there, the same one InsertText extends when
// it gets no runs.
CharRun CTextParagraph::RunAt(int32_t offset) const
{
    int32_t end = 0;
    for (const CharRun& run : runs_) {
        end += run.length;
        if (end >= offset)
            return run.CopyWithTag();
    }
    return runs_.Empty() ? CharRun() : runs_.Last().CopyWithTag();
}

}  // namespace richtext
