// The RTF lexer: narrow RTF text in, tokens out (group braces, semicolons, text runs and
// control words).  The input is read within its size as unsigned bytes; NUL bytes, like line
// ends, are stepped over (binary data may hold them, and some writers end their RTF with
// several).  A control word is a run of ASCII letters of either case (Word's math and table
// words have capitals); words outside the vocabulary come out as unknown words, as do words
// longer than kRtfMaxWordLength letters.  Parameters are clamped to the 32-bit range, however
// many digits they have.
#pragma once

#include "rtf_keywords.h"

#include <cstddef>
#include <cstdint>

namespace richtext {

enum RtfTokenId : int32_t {
    kRtfEnd = -1,
    kRtfOpenGroup = 700,
    kRtfCloseGroup = 701,
    kRtfSemicolon = 702,
    kRtfText = 703,
    // Words outside the vocabulary: skipped by the reader (a group they open after \* with it).
    kRtfUnknownWord = 704,
    // \uN: the UTF-16 unit N (a negative N counts from 65536); \ucN: the fallback count.
    kRtfUnicodeChar = 705,
    kRtfUnicodeSkip = 706,
    // \~ (no-break space) and \_ (no-break hyphen): the UTF-16 unit in `parameter`.
    kRtfCharacter = 707,
    // \ansicpgN: the document's code page.
    kRtfAnsiCodePage = 708,
    // \nestcell, \nestrow: the cell and row ends of a table inside a table.
    kRtfNestCell = 709,
    kRtfNestRow = 710,
};

constexpr int kRtfMaxText = 255;
constexpr int kRtfMaxWordLength = 32;

struct RtfToken {
    int32_t id = kRtfEnd;
    // Control words: the entry's kind and class (0 for the words outside the vocabulary), the
    // parameter (the default when none followed) and whether one followed.
    int32_t kind = 0;
    int32_t klass = 0;
    int32_t hasParameter = 0;
    int32_t parameter = 0;
    int32_t keyword = -1;    // index in the table, -1 for none
    bool ignorable = false;  // the word followed \*
    // Text tokens: at most kRtfMaxText bytes (\'hh already turned into its byte), NUL-ended;
    // the bytes past the NUL are left from earlier tokens.
    int32_t textLength = 0;
    char text[kRtfMaxText + 1] = {};
};

class RtfLexer {
public:
    RtfLexer(const char* data, std::size_t size);

    // The next token; kRtfEnd at the end of the input, for ever after.
    void ReadToken(RtfToken& token);

    // The next byte (0..255) or -1 at the end, advancing; without advancing; one step back.
    int NextChar();
    int PeekChar() const;
    void UngetChar();
    // Steps over n bytes of data (the binary data that follows \binN), never past the end.
    void SkipBytes(std::size_t n);
    std::size_t Position() const { return position_; }

private:
    int32_t Scan(RtfToken& token);
    void ReadText(RtfToken& token);
    int32_t ReadControlWord(RtfToken& token);

    const unsigned char* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace richtext
