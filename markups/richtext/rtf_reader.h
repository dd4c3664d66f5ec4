// The RTF reader: the tokens of the lexer through a group stack and the destinations into a
// text document.  Only the document body gives text, and the parts of other destinations that
// are body text to every other reader: a field's result (its instruction is dropped) and the
// number of a list paragraph (\pntext).  Text comes in runs of the toggles in force (bold,
// italic, underline, strike-through, capitals, small capitals), adjacent text of one format in
// one run; paragraph and line ends, tabs, dashes, bullets, typographic quotes, no-break spaces
// and hyphens become their characters; a table cell ends with a tab and a row with a paragraph
// end (in place of its last cell's tab).  \uN gives its UTF-16 unit (its \uc fallback bytes
// skipped); other bytes beyond ASCII are read in the code page of the font in force (its
// \fcharset or \cpg in the font table), else in the document's (\ansicpg, else 1252); the
// Symbol font's bytes give the characters it draws.  The N bytes of data after \binN are
// stepped over.  The style sheet is collected into the reader's style table; every other
// destination, every control word outside the vocabulary and every group that \* marks with a
// word outside it are read and dropped.
//
// Each reader starts with an empty group stack.  Groups nested deeper than kRtfMaxGroupDepth
// are read as part of the group around them (reported once): their toggles last until the
// outermost of them ends, but a destination or a dropped \* group among them still ends with
// its own brace; a closing brace without its group is reported too.  The reader writes
// nothing anywhere but into its target: what it reports is counted (Reported()), for the caller
// to pass on.  Memory stays proportional to the input: the text and runs it yields, and a few
// bytes per open group, font and style.
#pragma once

#include "rtf_code_pages.h"
#include "rtf_formats.h"
#include "rtf_lexer.h"
#include "text_document.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace richtext {

constexpr int kRtfMaxGroupDepth = 4096;
// The style table keeps the first kRtfMaxStyles entries of a style sheet: a record is some 300
// bytes, and an entry can be one ';' of the input.
constexpr int kRtfMaxStyles = 4096;
// The font table keeps the code pages of its first kRtfMaxFonts fonts.
constexpr int kRtfMaxFonts = 4096;

// ParseRtf's answers.
enum RtfParseResult : int {
    kRtfParsedToEnd = 0,
    kRtfTokenOutsideGroup = 1
};

class RtfReader {
public:
    // The text read is appended to `target`.
    explicit RtfReader(CTextDocument& target);

    // Reads `size` bytes of RTF (less when a NUL comes first).  kRtfParsedToEnd at the end of
    // the input; kRtfTokenOutsideGroup when a token came while no group was open (the text
    // read so far stays in the target).
    int Parse(const char* data, std::size_t size);

    const std::vector<RtfStyleRecord>& Styles() const { return styles_; }
    // Control words in a destination that does not take them, tokens outside any group, groups
    // past the depth limit (once) and closing braces without a group.
    int Reported() const { return reported_; }
    bool Overflowed() const { return overflowReported_; }

private:
    struct GroupState {
        int32_t destination = 0;
        bool hasBlock = false;
        bool skip = false;
        bool bodyField = false;  // a field of the body, whose result is body text
        int32_t fallback = 1;    // \uc
        int32_t font = -1;       // \f, -1 for the default font (\deff)
        int32_t toggles[6] = {-1, -1, -1, -1, -1, -1};
    };
    struct FontEntry {
        int32_t number = -1;
        int32_t charset = -1;
        int32_t codePage = -1;
    };
    struct Frame {
        bool hasState;
        GroupState state;
    };
    struct TabRecord {
        int32_t kind = -1;
        int32_t position = -1;
        bool bar = false;
    };
    struct StyleEntry {
        int32_t character[57];
        int32_t paragraph[81];
        int32_t styleNumber = -1;
        int32_t charStyleNumber = -1;
        TabRecord tabs[kRtfMaxTabs];
        int32_t tabCount = 0;
        TabRecord pendingTab;
        StyleEntry();
    };

    void OpenGroup();
    void CloseGroup();
    void Dispatch(const RtfToken& token);
    void Body(const RtfToken& token);
    void StyleSheet(const RtfToken& token);
    void FontTable(const RtfToken& token);
    void EndFontEntry();
    uint16_t CodePageInForce() const;
    void EmitText(const char* bytes, int32_t count);
    void EmitUnits(const TextChar* units, int32_t count);
    void EmitParagraphEnd();
    void EmitCellEnd();
    void FlushCellEnd();
    void FlushPending();
    void Report();
    void AppendStyle();

    CTextDocument& target_;
    bool hasCurrent_ = false;
    GroupState current_;
    std::vector<Frame> stack_;
    int32_t overflowDepth_ = 0;
    GroupState overflowState_;  // the state the outermost group past the stack began in
    int32_t restoreDepth_ = 0;  // the depth past the stack of a group that changed destination
    GroupState restoreState_;   // and the state from before the change
    bool overflowReported_ = false;
    int32_t pendingFallback_ = 0;
    int reported_ = 0;
    std::vector<RtfStyleRecord> styles_;
    StyleEntry entry_;
    // Code pages: the document's, the font table's (by font number) and the default font.
    uint16_t documentPage_ = 0;
    std::unordered_map<int32_t, uint16_t> fontPages_;
    FontEntry fontEntry_;
    int32_t defaultFont_ = -1;
    // The first byte of a two-byte character that the text before ended with.
    int32_t leadByte_ = -1;
    // Text not yet handed to the target, all of one format, and a cell end not yet written.
    std::vector<TextChar> pending_;
    uint16_t pendingMask_ = 0;
    uint16_t pendingValues_ = 0;
    bool pendingWithoutRun_ = false;  // paragraph ends only, appended without runs
    // The target's last run came from this reader in this format and may grow.
    bool extendable_ = false;
    uint16_t extendMask_ = 0;
    uint16_t extendValues_ = 0;
    CharRunArray flushRuns_;
    bool cellEnded_ = false;
};

// Reads RTF text into `target` with a fresh reader (the styles it collected are dropped).
int ReadRtfIntoDocument(const char* data, std::size_t size, CTextDocument& target);

}  // namespace richtext
