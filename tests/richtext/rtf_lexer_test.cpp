/*
 * Feeds short byte strings to the lexer and checks the tokens that come out: their codes, their
 * parameters, where text tokens begin and end, and which bytes are skipped. Most tests collect the
 * tokens of a whole input first and compare them afterwards; those about NUL bytes and the input's
 * size call the lexer token by token. Because the tokens are examined after the lexer, and often
 * the input string, is gone, a token has to carry its own text.
 */
#include "richtext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace richtext;

namespace {

// Collects the tokens up to the end token, which is left out, so an input's token count is the
// size of the result.
std::vector<RtfToken> Tokens(const std::string& input)
{
    RtfLexer lexer(input.data(), input.size());
    std::vector<RtfToken> tokens;
    for (;;) {
        RtfToken token;
        lexer.ReadToken(token);
        if (token.id == kRtfEnd)
            break;
        tokens.push_back(token);
        // Keeps a lexer that never reports the end from looping for ever: the list then grows past
        // what the input could give and the size check of the test fails.
        if (tokens.size() > input.size() + 2)
            break;
    }
    return tokens;
}

// Goes by the counted length, not by a terminator.
std::string TextOf(const RtfToken& token)
{
    return std::string(token.text, static_cast<std::size_t>(token.textLength));
}

// The codes are compared as bare numbers, so that renumbering the constants shows here.
TEST(RtfLexer, TokenCodes)
{
    auto tokens = Tokens("{}\r\n;x");
    ASSERT_EQ(tokens.size(), 4u) << "line ends between tokens are skipped";
    EXPECT_EQ(tokens[0].id, 700) << "opening brace";
    EXPECT_EQ(tokens[1].id, 701) << "closing brace";
    EXPECT_EQ(tokens[2].id, 702) << "semicolon";
    EXPECT_EQ(tokens[3].id, 703) << "text";
    RtfLexer empty("", 0);
    RtfToken token;
    empty.ReadToken(token);
    EXPECT_EQ(token.id, -1) << "the end of the input";
}

TEST(RtfLexer, ControlWordsAndParameters)
{
    struct Case {
        const char* input;
        int32_t id;
        int32_t klass;
        int32_t kind;
        int32_t hasParameter;
        int32_t parameter;
        const char* why;
    };
    // A word without a number takes its default from the keyword table and has hasParameter 0,
    // which tells \b from \b1 although both have parameter 1. The smallest int is written as a
    // subtraction because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {"\\b0", 19, 0, kRtfToggle, 1, 0, "a given parameter"},
        {"\\b", 19, 0, kRtfToggle, 0, 1, "the default"},
        {"\\fs", 30, 0, kRtfValue, 0, 24, "a default other than 1"},
        {"\\li-720", 6, 1, kRtfValue, 1, -720, "a negative parameter"},
        {"\\fs99999999999999999999", 30, 0, kRtfValue, 1, 2147483647, "a long parameter is clamped"},
        {"\\fs-99999999999999999999", 30, 0, kRtfValue, 1, -2147483647 - 1, "and so is a long negative one"},
    };
    for (const Case& c : cases) {
        auto tokens = Tokens(c.input);
        ASSERT_EQ(tokens.size(), 1u) << c.why;
        EXPECT_EQ(tokens[0].id, c.id) << c.why;
        EXPECT_EQ(tokens[0].klass, c.klass) << c.why;
        EXPECT_EQ(tokens[0].kind, c.kind) << c.why;
        EXPECT_EQ(tokens[0].hasParameter, c.hasParameter) << c.why;
        EXPECT_EQ(tokens[0].parameter, c.parameter) << c.why;
    }
}

TEST(RtfLexer, Delimiters)
{
    auto tokens = Tokens("\\par x");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(TextOf(tokens[1]), "x") << "the blank after a word is dropped";
    tokens = Tokens("\\par\\b");
    ASSERT_EQ(tokens.size(), 2u) << "a backslash starts the next token";
    EXPECT_EQ(tokens[1].id, 19);
    // An escaped brace is an ordinary text byte and joins the letter after it, giving "{a". The
    // other two escapes stand for characters beyond the byte range, so they cut the text: five
    // tokens in all.
    tokens = Tokens("\\{a\\~b\\_c");
    ASSERT_EQ(tokens.size(), 5u) << "\\~ and \\_ are characters of their own, not escaped bytes";
    EXPECT_EQ(TextOf(tokens[0]), "{a");
    EXPECT_EQ(tokens[1].id, kRtfCharacter);
    EXPECT_EQ(tokens[1].parameter, 0x00A0) << "no-break space";
    EXPECT_EQ(TextOf(tokens[2]), "b");
    EXPECT_EQ(tokens[3].parameter, 0x2011) << "no-break hyphen";
    EXPECT_EQ(TextOf(tokens[4]), "c");
    // The star is kept as a flag on the word after it, which leaves it to the reader whether the
    // group is dropped.
    tokens = Tokens("\\*\\stylesheet");
    ASSERT_EQ(tokens.size(), 1u) << "\\* gives no token of its own";
    EXPECT_EQ(tokens[0].id, 65);
    EXPECT_TRUE(tokens[0].ignorable);
    tokens = Tokens("ab;cd");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[1].id, kRtfSemicolon);
    // A text token holds at most 255 bytes, so 300 letters come as 255 and 45.
    tokens = Tokens(std::string(300, 'x'));
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].textLength, 255);
    EXPECT_EQ(tokens[1].textLength, 45);
}

TEST(RtfLexer, BytesAreUnsignedAndEscapesGiveBytes)
{
    // The literal is split after \xff because the letter b would be read as a further hex digit.
    // Raw bytes, \'hh escapes with small or capital digits and plain letters all gather in one
    // token.
    auto tokens = Tokens("a\xff"
                         "b\\'e9\\'FFc");
    ASSERT_EQ(tokens.size(), 1u) << "0xFF is a byte like any other, not the end";
    EXPECT_EQ(TextOf(tokens[0]), "a\xff"
                                 "b\xe9\xff"
                                 "c");
    // sizeof counts the literal's own terminating NUL too, so the lexer must step over one more
    // NUL after the brace before it reports the end.
    const char withNul[] = "ab\0cd\0\0{";
    RtfLexer lexer(withNul, sizeof(withNul));
    RtfToken token;
    lexer.ReadToken(token);
    EXPECT_EQ(TextOf(token), "abcd") << "a NUL is stepped over, inside text too";
    lexer.ReadToken(token);
    EXPECT_EQ(token.id, kRtfOpenGroup) << "and so are NULs between tokens";
    lexer.ReadToken(token);
    EXPECT_EQ(token.id, kRtfEnd);
    // Only the size ends the input; the bytes after the third are there and must not be read.
    RtfLexer bounded("abcdef", 3);
    bounded.ReadToken(token);
    EXPECT_EQ(TextOf(token), "abc") << "the input is read within its size";
}

TEST(RtfLexer, UnknownAndOverlongWords)
{
    struct Case {
        std::string input;
        int32_t id;
        int32_t parameter;
        const char* why;
    };
    const Case cases[] = {
        {"\\zzz", kRtfUnknownWord, 0, "a word after the last entry"},
        {"\\mmathPr", kRtfUnknownWord, 0, "capitals belong to the word (Word's math properties)"},
        {"\\trftsWidth3", kRtfUnknownWord, 3, "and its parameter follows them (Word's table widths)"},
        {"\\Bx", kRtfUnknownWord, 0, "a word may start with a capital"},
        {"\\" + std::string(500, 'b'), kRtfUnknownWord, 0, "a word longer than any buffer"},
        {"\\u8364", kRtfUnicodeChar, 8364, "a Unicode character"},
        {"\\uc2", kRtfUnicodeSkip, 2, "its fallback count"},
        {"\\ansicpg1251", kRtfAnsiCodePage, 1251, "the document's code page"},
        {"\\nestcell", kRtfNestCell, 1, "the cell end of a nested table"},
        {"\\nestrow", kRtfNestRow, 1, "its row end"},
    };
    for (const Case& c : cases) {
        auto tokens = Tokens(c.input);
        ASSERT_EQ(tokens.size(), 1u) << c.why;
        EXPECT_EQ(tokens[0].id, c.id) << c.why;
        if (tokens[0].hasParameter != 0) {
            EXPECT_EQ(tokens[0].parameter, c.parameter) << c.why;
        }
    }
    // Were the blank kept, the text would be " x": a word that is not known must still end like
    // any other.
    auto tokens = Tokens("\\B x");
    ASSERT_EQ(tokens.size(), 2u) << "the blank after a word of capitals is dropped too";
    EXPECT_EQ(tokens[0].id, kRtfUnknownWord);
    EXPECT_EQ(TextOf(tokens[1]), "x");
}

}  // namespace
