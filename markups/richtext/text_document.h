// The text model of one text box: a document of paragraphs, each a UTF-16 string with one
// paragraph-format reference and the character runs that cover its characters.
//
// Invariants every operation keeps:
// - the run lengths of a paragraph add up to its text length;
// - a paragraph holds the separator CR (U+000D) only as its last character, and every
//   paragraph but the last ends with one unless a deletion took it (paragraphs are never
//   joined: the remains of a deletion across a paragraph end stay two paragraphs).
// Indexes count UTF-16 code units from the start of the document; ranges are inclusive pairs
// (first, last).  Ranges outside the document are clipped to it; an index at or past the end
// means the end.  Growth failures of a text buffer throw CTextMemoryException (text_string.h).
#pragma once

#include "char_run.h"
#include "text_array.h"
#include "text_string.h"

#include <cstdint>

// The full <windows.h> (through <commdlg.h>) turns ReplaceText into ReplaceTextA, which would
// rename the method below in some sources and not in others.
#if defined(_WIN32) && defined(ReplaceText)
#  undef ReplaceText
#endif

namespace richtext {

constexpr TextChar kParagraphSeparator = u'\r';

// Status results of the model (the COM codes of the same values).
enum TextStatus : int32_t {
    TEXT_OK = 0,
    TEXT_FAIL = static_cast<int32_t>(0x80004005u),
};

// Units of UnitExtent.
enum TextUnit : int32_t {
    kUnitWord = 1,
    kUnitParagraph = 2,
    kUnitRun = 3,
    kUnitRunAlt = 4
};

using CharRunArray = GrowableArray<CharRun>;
using FormatArray = GrowableArray<ParagraphFormatRef>;

class CTextParagraph {
public:
    explicit CTextParagraph(uint32_t tag = 0);

    // Destroys the runs and empties the text; the format stays.
    void Clear();
    int32_t Length() const { return text_.Length(); }
    const TextChar* TextBuffer() const { return text_.Buffer(); }
    const CTextString& Text() const { return text_; }
    int32_t RunCount() const { return runs_.Count(); }
    const CharRunArray& Runs() const { return runs_; }
    bool EndsWithSeparator() const { return Length() > 0 && text_[Length() - 1] == kParagraphSeparator; }

    // A copy of the format reference with its length refreshed to this paragraph's length.
    ParagraphFormatRef GetFormat();
    const ParagraphFormatRef& Format() const { return format_; }
    void SetFormat(const ParagraphFormatRef& format) { format_ = format; }

    // Runs given (count > 0) are fitted to the text: the last grows or the list is cut so
    // that they cover it exactly.  Without runs the run at the place grows (a cleared run with
    // the format's tag is made first when the paragraph has none).
    void AppendText(const TextChar* text, int32_t count, const CharRun* runs, int32_t runCount);
    void InsertText(int32_t offset, const TextChar* text, int32_t count, const CharRun* runs, int32_t runCount);
    // Index of the run starting at `offset`, splitting the run around it when needed; for an
    // offset at the end, the run count (so that runs put there follow the last run).
    int32_t SplitRunsAt(int32_t offset);
    void DeleteText(int32_t first, int32_t last);
    // Exactly one copy of `run` covers offset .. offset + run.length - 1 (clipped).
    void ApplyRun(int32_t offset, const CharRun& run);
    // This paragraph keeps the text before `offset`; the rest is returned.
    CTextParagraph SplitAt(int32_t offset);
    CTextParagraph SubParagraph(int32_t first, int32_t last) const;
    // 1 and the extent for units 1 to 4; 0 and the outputs untouched otherwise.
    int UnitExtent(int32_t offset, int32_t unit, int32_t& first, int32_t& last) const;
    uint16_t RunKindAt(int32_t offset) const;
    CharRun RunAt(int32_t offset) const;

private:
    void FitRuns(int32_t from, int32_t count, int32_t textLength);

    CTextString text_;
    ParagraphFormatRef format_;
    CharRunArray runs_;
};

class CTextDocument {
public:
    CTextDocument();

    void Clear();
    uint32_t Tag() const { return tag_; }
    void SetTag(uint32_t tag) { tag_ = tag; }

    int32_t ParagraphCount() const { return paragraphs_.Count(); }
    const CTextParagraph& Paragraph(int32_t i) const { return paragraphs_[i]; }
    // The paragraph count and (when asked) the total length.
    void GetCounts(int32_t* paragraphs, int32_t* characters) const;
    int32_t Length() const;

    // The paragraph holding `index` and the offset in it: 1.  For an index at or past the end,
    // the last paragraph and its length (0 for none), result 0; a negative index gives the
    // first paragraph and offset 0, result 0.
    int Locate(int32_t index, int32_t& paragraph, int32_t& offset) const;

    // Without a buffer: the total length into *length (TEXT_FAIL when length is null too).
    // With a buffer of at least length + 1 characters: the text and a NUL; with both lists,
    // every run in order and one format per paragraph are appended to them.
    int32_t GetText(TextChar* buffer, int32_t* length, CharRunArray* runs, FormatArray* formats);
    // The whole text as one string.
    CTextString Text() const;

    // The text is cut after each CR into pieces; the runs are handed out over the pieces and
    // the formats taken one per piece, in order.  On append, a paragraph that a piece begins
    // empty takes the piece's format; on insert, the paragraph a piece ends takes it and the
    // rest after it keeps its own.  At an index where a deletion took a paragraph end (the
    // paragraph before it has none), text that holds a CR goes on that paragraph, so that
    // undoing the deletion gives back the paragraphs and formats it took.
    int32_t SetText(const TextChar* text, int32_t count, const CharRunArray* runs, const FormatArray* formats);
    int32_t AppendText(const TextChar* text, int32_t count, const CharRunArray* runs, const FormatArray* formats);
    int32_t InsertText(int32_t index, const TextChar* text, int32_t count, const CharRunArray* runs,
                       const FormatArray* formats);
    int32_t ReplaceText(int32_t first, int32_t last, const TextChar* text, int32_t count, const CharRunArray* runs,
                        const FormatArray* formats);
    int32_t DeleteText(int32_t first, int32_t last);
    CTextDocument Extract(int32_t first, int32_t last) const;
    // (first, first) inserts, (first, first - 1) replaces the one character first, any other
    // pair replaces first..last; first at the end appends.
    int32_t ReplaceWithDocument(CTextDocument& source, int32_t first, int32_t last);
    int32_t ApplyCharRun(int32_t index, const CharRun& run);
    CharRun GetCharRunAt(int32_t index) const;
    ParagraphFormatRef GetParagraphFormatAt(int32_t index);
    int GetRunKindAt(int32_t index, uint16_t& kind) const;
    int GetUnitExtent(int32_t index, int32_t unit, int32_t& first, int32_t& last) const;
    int32_t FindChar(TextChar ch, int32_t index) const;
    int GetRangeRuns(int32_t first, int32_t last, CharRunArray& runs) const;

private:
    int32_t StartOf(int32_t paragraph) const;
    void AddEmptyParagraph();

    GrowableArray<CTextParagraph> paragraphs_;
    uint32_t tag_ = 0;
};

}  // namespace richtext
