// The document of the text model: paragraphs cut at CR, runs handed out over them.
#include "text_document.h"

#include <vector>

namespace richtext {

namespace {

struct Piece {
    int32_t start;
    int32_t length;
    bool endsWithSeparator;
};

// The text cut after each CR (the CR stays with its piece), one piece at a time: no empty piece
// after a final CR, none for an empty text.
class PieceCutter {
public:
    PieceCutter(const TextChar* text, int32_t count) : text_(text), count_(count) {}

    bool Next(Piece& piece)
    {
        if (start_ >= count_)
            return false;
        int32_t end = start_;
        while (end < count_ && text_[end] != kParagraphSeparator)
            ++end;
        bool separator = end < count_;
        piece = {start_, end - start_ + (separator ? 1 : 0), separator};
        start_ += piece.length;
        return true;
    }

private:
    const TextChar* text_;
    int32_t count_;
    int32_t start_ = 0;
};

// Hands a caller's run list out over the pieces, in order: a run that straddles a piece end is
// cut in two, the second part (tag included) going on to the next piece.  Negative lengths
// count as 0.
class RunDistributor {
public:
    explicit RunDistributor(const CharRunArray* runs) : runs_(runs) {}
    RunDistributor(const RunDistributor&) = delete;
    RunDistributor& operator=(const RunDistributor&) = delete;
    ~RunDistributor()
    {
        // The scratch list is kept for the next call unless a long one made it large.
        if (out_.capacity() > 1024)
            std::vector<CharRun>().swap(out_);
        else
            out_.clear();
    }

    // The runs of the piece that ends at cumulative count `end`.
    const std::vector<CharRun>& Take(int32_t end)
    {
        out_.clear();
        int32_t count = runs_ != nullptr ? runs_->Count() : 0;
        while (next_ < count && covered_ < end) {
            const CharRun& run = (*runs_)[next_];
            int32_t left = (run.length > 0 ? run.length : 0) - used_;
            CharRun piece = run.CopyWithTag();
            if (covered_ + left <= end) {
                piece.length = left;
                covered_ += left;
                ++next_;
                used_ = 0;
            } else {
                piece.length = end - covered_;
                used_ += piece.length;
                covered_ = end;
            }
            out_.push_back(std::move(piece));
        }
        return out_;
    }

private:
    // One list for every call: the model is used on one thread and never re-enters itself.
    static std::vector<CharRun> out_;
    const CharRunArray* runs_;
    int32_t next_ = 0;
    int32_t used_ = 0;
    int32_t covered_ = 0;
};

std::vector<CharRun> RunDistributor::out_;

}  // namespace

CTextDocument::CTextDocument() : paragraphs_(5) {}

void CTextDocument::Clear()
{
    paragraphs_.SetSize(0);
}

void CTextDocument::AddEmptyParagraph()
{
    paragraphs_.AppendMoved(CTextParagraph(tag_));
}

void CTextDocument::GetCounts(int32_t* paragraphs, int32_t* characters) const
{
    if (paragraphs != nullptr)
        *paragraphs = paragraphs_.Count();
    if (characters != nullptr)
        *characters = Length();
}

int32_t CTextDocument::Length() const
{
    int32_t total = 0;
    for (const CTextParagraph& paragraph : paragraphs_)
        total += paragraph.Length();
    return total;
}

int32_t CTextDocument::StartOf(int32_t paragraph) const
{
    int32_t start = 0;
    for (int32_t i = 0; i < paragraph && i < paragraphs_.Count(); ++i)
        start += paragraphs_[i].Length();
    return start;
}

int CTextDocument::Locate(int32_t index, int32_t& paragraph, int32_t& offset) const
{
    paragraph = 0;
    offset = 0;
    if (paragraphs_.Empty() || index < 0)
        return 0;
    int32_t start = 0;
    for (int32_t i = 0; i < paragraphs_.Count(); ++i) {
        int32_t end = start + paragraphs_[i].Length();
        if (end > index) {
            paragraph = i;
            offset = index - start;
            return 1;
        }
        start = end;
    }
    // At or past the end: the end of the last paragraph.
    paragraph = paragraphs_.Count() - 1;
    offset = paragraphs_.Last().Length();
    return 0;
}

int32_t CTextDocument::GetText(TextChar* buffer, int32_t* length, CharRunArray* runs, FormatArray* formats)
{
    int32_t total = Length();
    if (buffer == nullptr) {
        if (length == nullptr)
            return TEXT_FAIL;
        *length = total;
        return TEXT_OK;
    }
    // A caller that says how long its buffer is gets no more than that.
    int32_t room = length != nullptr && *length >= 0 && *length < total ? *length : total;
    int32_t written = 0;
    for (CTextParagraph& paragraph : paragraphs_) {
        int32_t n = paragraph.Length();
        if (n > room - written)
            n = room - written;
        for (int32_t i = 0; i < n; ++i)
            buffer[written + i] = paragraph.TextBuffer()[i];
        written += n;
        if (runs != nullptr && formats != nullptr) {
            for (const CharRun& run : paragraph.Runs())
                runs->AppendMoved(run.CopyWithTag());
            formats->AppendMoved(paragraph.GetFormat());
        }
    }
    buffer[written] = 0;
    if (length != nullptr)
        *length = written;
    return TEXT_OK;
}

CTextString CTextDocument::Text() const
{
    CTextString text;
    for (const CTextParagraph& paragraph : paragraphs_)
        text.Append(paragraph.Text());
    return text;
}

int32_t CTextDocument::SetText(const TextChar* text, int32_t count, const CharRunArray* runs,
                               const FormatArray* formats)
{
    Clear();
    return AppendText(text, count, runs, formats);
}

int32_t CTextDocument::AppendText(const TextChar* text, int32_t count, const CharRunArray* runs,
                                  const FormatArray* formats)
{
    if (text == nullptr || count < 0)
        count = 0;
    // Text never follows a CR inside its paragraph.
    if (paragraphs_.Empty() || paragraphs_.Last().EndsWithSeparator())
        AddEmptyParagraph();
    int32_t current = paragraphs_.Count() - 1;
    int32_t nextFormat = 0;
    int32_t formatCount = formats != nullptr ? formats->Count() : 0;
    RunDistributor distributor(runs);
    PieceCutter cutter(text, count);
    int32_t covered = 0;
    for (Piece piece; cutter.Next(piece);) {
        covered += piece.length;
        const std::vector<CharRun>& pieceRuns = distributor.Take(covered);
        CTextParagraph& paragraph = paragraphs_[current];
        // One format per piece, in order: a piece that goes on a paragraph holding text
        // already passes its format by, so that the formats after it land on their own
        // paragraphs (the undo of a deletion to the end appends what it took this way).
        if (paragraph.Length() == 0 && nextFormat < formatCount)
            paragraph.SetFormat((*formats)[nextFormat]);
        ++nextFormat;
        paragraph.AppendText(text + piece.start, piece.length, pieceRuns.data(),
                             static_cast<int32_t>(pieceRuns.size()));
        if (piece.endsWithSeparator) {
            paragraphs_.InsertMoved(current + 1, CTextParagraph(tag_));
            ++current;
        }
    }
    // The empty paragraph after a final CR keeps its format too.
    CTextParagraph& last = paragraphs_[current];
    if (last.Length() == 0 && nextFormat < formatCount)
        last.SetFormat((*formats)[nextFormat++]);
    return TEXT_OK;
}

int32_t CTextDocument::InsertText(int32_t index, const TextChar* text, int32_t count, const CharRunArray* runs,
                                  const FormatArray* formats)
{
    if (index >= Length() || paragraphs_.Empty())
        return AppendText(text, count, runs, formats);
    if (text == nullptr || count <= 0)
        return TEXT_OK;
    int32_t p = 0;
    int32_t o = 0;
    Locate(index, p, o);
    PieceCutter cutter(text, count);
    Piece piece;
    cutter.Next(piece);
    // Where a deletion took a paragraph end, the paragraph before the index has none: text that
    // brings paragraph ends goes on that paragraph, so that undoing the deletion gives back the
    // paragraphs as they were rather than cutting one more.
    if (o == 0 && p > 0 && !paragraphs_[p - 1].EndsWithSeparator() && piece.endsWithSeparator) {
        --p;
        o = paragraphs_[p].Length();
    }
    int32_t formatCount = formats != nullptr ? formats->Count() : 0;
    RunDistributor distributor(runs);
    int32_t covered = 0;
    int32_t k = 0;
    for (bool more = true; more; more = cutter.Next(piece), ++k) {
        covered += piece.length;
        const std::vector<CharRun>& pieceRuns = distributor.Take(covered);
        paragraphs_[p].InsertText(o, text + piece.start, piece.length, pieceRuns.data(),
                                  static_cast<int32_t>(pieceRuns.size()));
        o += piece.length;
        if (!piece.endsWithSeparator)
            continue;
        CTextParagraph tail = paragraphs_[p].SplitAt(o);
        if (k < formatCount) {
            // A format goes with its paragraph end: the paragraph the piece ends takes the
            // piece's format, the rest after it keeps the one it had.
            tail.SetFormat(paragraphs_[p].Format());
            paragraphs_[p].SetFormat((*formats)[k]);
        }
        if (tail.Length() != 0 || p + 1 == paragraphs_.Count())
            paragraphs_.InsertMoved(p + 1, std::move(tail));
        // (Nothing after the place: the next paragraph already is the rest.)
        ++p;
        o = 0;
    }
    return TEXT_OK;
}

int32_t CTextDocument::ReplaceText(int32_t first, int32_t last, const TextChar* text, int32_t count,
                                   const CharRunArray* runs, const FormatArray* formats)
{
    DeleteText(first, last);
    if (first < Length())
        return InsertText(first < 0 ? 0 : first, text, count, runs, formats);
    return AppendText(text, count, runs, formats);
}

int32_t CTextDocument::DeleteText(int32_t first, int32_t last)
{
    int32_t total = Length();
    if (first < 0)
        first = 0;
    if (last > total - 1)
        last = total - 1;
    if (first > last)
        return TEXT_OK;
    int32_t p1 = 0, o1 = 0, p2 = 0, o2 = 0;
    Locate(first, p1, o1);
    Locate(last, p2, o2);
    if (p1 == p2) {
        paragraphs_[p1].DeleteText(o1, o2);
    } else {
        paragraphs_[p1].DeleteText(o1, paragraphs_[p1].Length() - 1);
        paragraphs_[p2].DeleteText(0, o2);
        for (int32_t i = p1 + 1; i < p2; ++i)
            paragraphs_[i].Clear();
    }
    for (int32_t i = p2; i >= p1; --i)
        if (paragraphs_[i].Length() == 0)
            paragraphs_.RemoveAt(i);
    return TEXT_OK;
}

CTextDocument CTextDocument::Extract(int32_t first, int32_t last) const
{
    CTextDocument part;
    part.tag_ = tag_;
    int32_t total = Length();
    if (first < 0)
        first = 0;
    if (last > total - 1)
        last = total - 1;
    if (first > last)
        return part;
    int32_t p1 = 0, o1 = 0, p2 = 0, o2 = 0;
    Locate(first, p1, o1);
    Locate(last, p2, o2);
    for (int32_t p = p1; p <= p2; ++p) {
        int32_t from = p == p1 ? o1 : 0;
        int32_t to = p == p2 ? o2 : paragraphs_[p].Length() - 1;
        part.paragraphs_.AppendMoved(paragraphs_[p].SubParagraph(from, to));
    }
    return part;
}

int32_t CTextDocument::ReplaceWithDocument(CTextDocument& source, int32_t first, int32_t last)
{
    int32_t n = source.Length();
    std::vector<TextChar> text(static_cast<std::size_t>(n) + 1);
    CharRunArray runs;
    FormatArray formats;
    source.GetText(text.data(), &n, &runs, &formats);
    if (first >= Length())
        return AppendText(text.data(), n, &runs, &formats);
    if (first == last)
        return InsertText(first, text.data(), n, &runs, &formats);
    int32_t last2 = first - last == 1 ? first : last;
    return ReplaceText(first, last2, text.data(), n, &runs, &formats);
}

int32_t CTextDocument::ApplyCharRun(int32_t index, const CharRun& run)
{
    int32_t total = Length();
    if (index < 0)
        index = 0;
    int32_t remaining = run.length;
    if (remaining > total - index)
        remaining = total - index;
    if (remaining <= 0)
        return TEXT_OK;
    int32_t p = 0, o = 0;
    Locate(index, p, o);
    for (; remaining > 0 && p < paragraphs_.Count(); ++p, o = 0) {
        int32_t part = paragraphs_[p].Length() - o;
        if (part > remaining)
            part = remaining;
        if (part <= 0)
            continue;
        CharRun piece = run.CopyWithTag();
        piece.length = part;
        paragraphs_[p].ApplyRun(o, piece);
        remaining -= part;
    }
    return TEXT_OK;
}

CharRun CTextDocument::GetCharRunAt(int32_t index) const
{
    int32_t p = 0, o = 0;
    Locate(index, p, o);
    return paragraphs_.Empty() ? CharRun() : paragraphs_[p].RunAt(o);
}

ParagraphFormatRef CTextDocument::GetParagraphFormatAt(int32_t index)
{
    int32_t p = 0, o = 0;
    Locate(index, p, o);
    return paragraphs_.Empty() ? ParagraphFormatRef() : paragraphs_[p].GetFormat();
}

int CTextDocument::GetRunKindAt(int32_t index, uint16_t& kind) const
{
    int32_t p = 0, o = 0;
    Locate(index, p, o);
    kind = paragraphs_.Empty() ? 0 : paragraphs_[p].RunKindAt(o);
    return 1;
}

int CTextDocument::GetUnitExtent(int32_t index, int32_t unit, int32_t& first, int32_t& last) const
{
    if (unit < kUnitWord || unit > kUnitRunAlt || paragraphs_.Empty())
        return 0;
    int32_t p = 0, o = 0;
    Locate(index, p, o);
    int32_t f = 0, l = 0;
    int result = paragraphs_[p].UnitExtent(o, unit, f, l);
    if (result != 0) {
        int32_t start = StartOf(p);
        first = f + start;
        last = l + start;
    }
    return result;
}

int32_t CTextDocument::FindChar(TextChar ch, int32_t index) const
{
    int32_t p = 0, o = 0;
    if (Locate(index, p, o) == 0)
        return -1;
    int32_t found = paragraphs_[p].Text().Find(ch, o);
    return found < 0 ? -1 : StartOf(p) + found;
}

int CTextDocument::GetRangeRuns(int32_t first, int32_t last, CharRunArray& runs) const
{
    int32_t total = Length();
    if (first < 0)
        first = 0;
    if (last > total - 1)
        last = total - 1;
    int32_t start = 0;
    for (const CTextParagraph& paragraph : paragraphs_) {
        for (const CharRun& run : paragraph.Runs()) {
            int32_t end = start + run.length;
            int32_t from = start > first ? start : first;
            int32_t to = end < last + 1 ? end : last + 1;
            if (from < to) {
                CharRun piece = run.CopyWithTag();
                piece.length = to - from;
                runs.AppendMoved(std::move(piece));
            }
            start = end;
        }
        if (start > last)
            break;
    }
    return 1;
}

}  // namespace richtext
