// The RTF reader: the tokens of the lexer through a group stack and the destinations into a
// text document.  Only the document body gives text: every text token becomes one character
// run with the toggles in force (bold, italic, underline, strike-through, capitals, small
// capitals); paragraph and line ends, tabs, dashes, bullets and typographic quotes become their
// characters; \uN gives its UTF-16 unit (its \uc fallback characters skipped) and \'hh its
// byte in the Windows-1252 code page; the N bytes of data after \binN are stepped over.  The style sheet is collected into the reader's style
// table; every other destination, every control word outside the vocabulary and every group
// that \* marks with a word outside it are read and dropped.
//
// Each reader starts with an empty group stack.  Groups nested deeper than kRtfMaxGroupDepth
// are read as part of the group around them ("Error: stack overflow" on standard error, once):
// their toggles last until the outermost of them ends, but a destination or a dropped \* group
// among them still ends with its own brace;
// a closing brace without its group writes "Error: stack underflow".  Memory stays
// proportional to the input: the text and runs it yields, and a few bytes per open group.
#pragma once

#include "rtf_formats.h"
#include "rtf_lexer.h"
#include "text_document.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace richtext {

constexpr int kRtfMaxGroupDepth = 4096;
// The style table keeps the first kRtfMaxStyles entries of a style sheet: a record is some 300
// bytes, and an entry can be one ';' of the input.
constexpr int kRtfMaxStyles = 4096;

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
    // Control words in a destination that does not take them, and tokens outside any group.
    int Reported() const { return reported_; }
    bool Overflowed() const { return overflowReported_; }

private:
    struct GroupState {
        int32_t destination = 0;
        bool hasBlock = false;
        bool skip = false;
        int32_t fallback = 1;  // \uc
        int32_t toggles[6] = {-1, -1, -1, -1, -1, -1};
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
    void EmitText(const char* bytes, int32_t count);
    void EmitUnits(const TextChar* units, int32_t count);
    void AppendSpecial(TextChar ch);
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
};

// Reads RTF text into `target` with a fresh reader (the styles it collected are dropped).
int ReadRtfIntoDocument(const char* data, std::size_t size, CTextDocument& target);

// Windows-1252 byte to UTF-16.
TextChar RtfAnsiToUnicode(unsigned char byte);

}  // namespace richtext
