/*
 * Turns RTF bytes into one token per ReadToken call, all through a single cursor, position_.
 * ReadToken resets the token, then Scan chooses by the next byte: braces and semicolons are tokens
 * at once, a backslash leads to ReadControlWord, ReadText or a character token, and other bytes
 * except line ends and NULs go to ReadText. The helpers look one byte ahead and step back over a
 * byte that belongs to the next token. No group state is kept here; the caller matches braces and
 * calls SkipBytes for binary data.
 */
#include "rtf_lexer.h"

#include <cstring>

namespace richtext {

namespace {

bool IsLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The escapes that stand for a character of their own rather than for the escaped byte.
int32_t TextUnitOfEscape(int c)
{
    return c == '~' ? 0x00A0 : (c == '_' ? 0x2011 : 0);
}

// The words beside the vocabulary that the lexer gives token ids of their own, in byte order.
const struct {
    const char* word;
    int32_t id;
} kExtraWords[] = {{"ansicpg", kRtfAnsiCodePage},
                   {"nestcell", kRtfNestCell},
                   {"nestrow", kRtfNestRow},
                   {"u", kRtfUnicodeChar},
                   {"uc", kRtfUnicodeSkip}};
bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

int HexValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

RtfLexer::RtfLexer(const char* data, std::size_t size)
    : data_(reinterpret_cast<const unsigned char*>(data)), size_(data != nullptr ? size : 0)
{}

int RtfLexer::NextChar()
{
    if (position_ >= size_)
        return -1;
    return data_[position_++];
}

int RtfLexer::PeekChar() const
{
    return position_ < size_ ? data_[position_] : -1;
}

// Must not follow a NextChar that gave -1: the cursor did not move then, and stepping back would
// read the last byte again.
void RtfLexer::UngetChar()
{
    if (position_ > 0)
        --position_;
}

void RtfLexer::SkipBytes(std::size_t n)
{
    // Compares with the bytes left instead of adding first, so a huge n cannot wrap. With size 10
    // and position 7, n = 100 adds 3.
    position_ += n < size_ - position_ ? n : size_ - position_;
}

void RtfLexer::ReadToken(RtfToken& token)
{
    // Every field but the text, which only its first textLength bytes and the NUL after them
    // carry (clearing all of it for each token would cost more than reading most tokens).
    token.id = kRtfEnd;
    token.kind = 0;
    token.klass = 0;
    token.hasParameter = 0;
    token.parameter = 0;
    token.keyword = -1;
    token.ignorable = false;
    token.textLength = 0;
    token.text[0] = '\0';
    token.id = Scan(token);
}

int32_t RtfLexer::Scan(RtfToken& token)
{
    for (;;) {
        int c = NextChar();
        switch (c) {
        case -1:
            return kRtfEnd;
        case '\n':
        case '\r':
        case '\0':
            continue;
        case ';':
            return kRtfSemicolon;
        case '{':
            return kRtfOpenGroup;
        case '}':
            return kRtfCloseGroup;
        case '\\': {
            int d = PeekChar();
            if (d == '*') {
                NextChar();
                // The mark stays set while the loop goes on, so it reaches the token returned
                // next.
                token.ignorable = true;
                continue;
            }
            // Tested before the special characters, which include these two: ReadText stops at
            // them without taking a byte, so the same empty text would come back for ever.
            if (TextUnitOfEscape(d) != 0) {
                NextChar();
                token.parameter = TextUnitOfEscape(d);
                return kRtfCharacter;
            }
            if (IsRtfSpecialChar(d) != 0) {
                // Back to the backslash, since ReadText decodes the whole escape itself.
                UngetChar();
                ReadText(token);
                return kRtfText;
            }
            return ReadControlWord(token);
        }
        default:
            UngetChar();
            ReadText(token);
            return kRtfText;
        }
    }
}

void RtfLexer::ReadText(RtfToken& token)
{
    int n = 0;
    // Leaves room for the NUL. A run of 300 bytes comes out as tokens of 255 and 45.
    while (n < kRtfMaxText) {
        int c = NextChar();
        if (c == -1)
            break;
        if (c == ';' || c == '{' || c == '}') {
            UngetChar();
            break;
        }
        if (c == '\n' || c == '\r' || c == '\0')
            continue;
        if (c == '\\') {
            int d = PeekChar();
            if (d == '\'') {
                // \'hh: the byte of two hex digits (one, when only one follows).
                NextChar();
                int value = 0;
                int digits = 0;
                while (digits < 2 && HexValue(PeekChar()) >= 0) {
                    // \'e9 gives 14 * 16 + 9 = 233. \'00 stores a zero byte, so textLength, not
                    // the first NUL, tells the length.
                    value = value * 16 + HexValue(NextChar());
                    ++digits;
                }
                token.text[n++] = static_cast<char>(digits > 0 ? value : '\'');
                continue;
            }
            if (d == '*' || IsRtfSpecialChar(d) == 0 || TextUnitOfEscape(d) != 0) {
                // A control word (or \*) ends the text and starts the next token.
                UngetChar();
                break;
            }
            NextChar();
            token.text[n++] = static_cast<char>(d);
            continue;
        }
        token.text[n++] = static_cast<char>(c);
    }
    token.text[n] = '\0';
    token.textLength = n;
}

int32_t RtfLexer::ReadControlWord(RtfToken& token)
{
    char word[kRtfMaxWordLength + 1];
    int length = 0;
    bool tooLong = false;
    int first = PeekChar();
    if (first == '\n' || first == '\r') {
        // A backslash ending a line is a paragraph end.
        NextChar();
        std::strcpy(word, "par");
        length = 3;
    } else {
        // Letters past the limit are still consumed, or the rest of the word would come out as
        // text.
        while (IsLetter(PeekChar())) {
            int c = NextChar();
            if (length < kRtfMaxWordLength)
                word[length++] = static_cast<char>(c);
            else
                tooLong = true;
        }
        word[length] = '\0';
        int c = PeekChar();
        if (IsDigit(c) || c == '-') {
            NextChar();
            bool negative = c == '-';
            int64_t value = negative ? 0 : c - '0';
            bool digits = !negative;
            while (IsDigit(PeekChar())) {
                value = value * 10 + (NextChar() - '0');
                // Clamped at each digit so that the 64-bit value cannot overflow. The limit is
                // 2^31, one above INT32_MAX, so that -2147483648 stays reachable; positive values
                // are cut below.
                if (value > 2147483648LL)
                    value = 2147483648LL;
                digits = true;
            }
            if (negative)
                value = -value;
            if (value > INT32_MAX)
                value = INT32_MAX;
            token.hasParameter = digits ? 1 : 0;
            token.parameter = static_cast<int32_t>(value);
        }
        // One space after the word belongs to it and is dropped; a second space is text.
        c = NextChar();
        if (c != ' ' && c != -1)
            UngetChar();
    }
    if (tooLong) {
        token.kind = 0;
        return kRtfUnknownWord;
    }
    int index = LookupRtfKeyword(word);
    if (index < 0) {
        // These tokens keep keyword -1 and class 0, and a parameter of 0 when none was given.
        for (const auto& extra : kExtraWords)
            if (std::strcmp(word, extra.word) == 0)
                return extra.id;
        return kRtfUnknownWord;
    }
    const RtfKeyword& entry = RtfKeywordTable()[index];
    token.keyword = index;
    token.kind = entry.kind;
    token.klass = entry.klass;
    if (token.hasParameter == 0)
        token.parameter = entry.defaultParameter;
    // Ids repeat between classes, so callers compare klass as well.
    return entry.id;
}

}  // namespace richtext
