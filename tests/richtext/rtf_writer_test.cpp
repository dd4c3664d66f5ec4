/*
 * Checks the RTF writer from two sides: exact output for small documents and style records, and a
 * round trip in which random documents are written, read back and compared. Documents are built
 * through SetText from a string and character runs whose lengths add up to the string's length,
 * CRs included. The round trip compares toggles as they take effect, not masks, since a run that
 * only switches toggles off leaves no trace in the output.
 */
#include "text_fixtures.h"

#include <random>
#include <string>

using namespace richtext;
using namespace richtext_test;

namespace {

std::string Write(const std::u16string& text, const std::vector<CharRun>& runs = {})
{
    CTextDocument document;
    SetText(document, text, runs);
    return WriteRtfDocument(document);
}

// The expected texts follow the examples of the format, but for one blank: the writer no
// longer puts a blank at the start of each paragraph, which a reader takes as text and which
// would add a leading blank to every paragraph of a copy.
TEST(RtfWriter, GoldenOutput)
{
    struct Case {
        std::u16string text;
        std::vector<CharRun> runs;
        std::string rtf;
        const char* why;
    };
    const Case cases[] = {
        {u"Hi\rx",
         {MakeRun(3, kToggleBold, kToggleBold), MakeRun(1)},
         "{\\rtf1\\ansi {\\b Hi}\n\\par x}",
         "a bold run with its CR, then a plain run: the group closes before \\par"},
        {u"a", {MakeRun(1, 0x03, 0x02)}, "{\\rtf1\\ansi {\\i\\b0 a}}", "italic on, bold specified off"},
        {u"a", {MakeRun(1, kToggleBold, 0)}, "{\\rtf1\\ansi a}", "a run with nothing on has no group"},
        {u"a", {MakeRun(1, 0, kToggleBold)}, "{\\rtf1\\ansi a}", "values count only where the mask is set"},
        {u"{}\\~;", {}, "{\\rtf1\\ansi \\{\\}\\\\~;}", "only backslash and braces are escaped"},
        {u"", {}, "{\\rtf1\\ansi }", "an empty document"},
        {u"x",
         {MakeRun(1, 0x3F, 0x3F)},
         "{\\rtf1\\ansi {\\i\\b\\strike\\caps\\scaps\\ul x}}",
         "the keyword order: italic, bold, strike, caps, small caps, underline"},
        {u"\u00e9\u0100\u010d\u20ac\uffff",
         {},
         "{\\rtf1\\ansi \\'e9\\u256?\\u269?\\u8364?\\u-1?}",
         "beyond ASCII: \\'hh up to U+00FF, \\uN? beyond, never only the low byte"},
        {u"a\u010db", {}, "{\\rtf1\\ansi a\\u269?b}", "a unit whose low byte is 0x0D is no paragraph end"},
        {u"a\nb\tc\u0085", {}, "{\\rtf1\\ansi a\\line b\\'09c\\u133?}", "line feed, tab and C1 controls"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Write(c.text, c.runs), c.rtf) << c.why;
}

TEST(RtfWriter, ParagraphPropertiesOfStyles)
{
    RtfStyleRecord style;
    style.kind = kStyleParagraph;
    style.paragraph.alignment = kAlignRight;
    style.paragraph.leftIndent = 720;
    style.paragraph.spaceAfter = 120;
    // A bar tab carries its position in \tb itself, while a centred one states its kind first and
    // then the position: \tqc\tx2880.
    style.paragraph.tabs[0] = {1440, kTabBar};
    style.paragraph.tabs[1] = {2880, kTabCentre};
    style.paragraph.tabs[2] = {0, kTabDecimal};
    RtfStyleRecord character;
    character.kind = kStyleCharacter;
    std::string out;
    WriteRtfStyles(out, {style, character});
    EXPECT_EQ(out, "\\qr\\li720\\sa120\\tb1440\\tqc\\tx2880\\tqdec ");
    out.clear();
    WriteRtfStyles(out, {});
    EXPECT_EQ(out, "") << "after a paste the style table is empty: nothing is written";
}

// What the writer writes, the reader reads back to the same text and toggles.
TEST(RtfWriter, ReaderReadsTheOutputBack)
{
    std::mt19937 random(99);
    const std::u16string alphabet = u"ab ;{}\\~*'\r\n\t\u00e9\u0080\u0100\u20ac\U0001F600?";
    for (int round = 0; round < 200; ++round) {
        std::u16string text;
        std::vector<CharRun> runs;
        int pieces = 1 + static_cast<int>(random() % 6);
        for (int p = 0; p < pieces; ++p) {
            int n = 1 + static_cast<int>(random() % 8);
            for (int i = 0; i < n; ++i)
                text += alphabet[random() % alphabet.size()];
            // 64 values cover the six toggle bits. Mask and values are drawn apart, so value bits
            // outside the mask occur and must count as off.
            runs.push_back(MakeRun(n, static_cast<uint16_t>(random() % 64), static_cast<uint16_t>(random() % 64)));
        }
        CTextDocument document;
        SetText(document, text, runs);
        std::string rtf = WriteRtfDocument(document);
        CTextDocument back;
        ASSERT_EQ(ReadRtfIntoDocument(rtf.data(), rtf.size(), back), kRtfParsedToEnd) << rtf;
        EXPECT_EQ(Text(back), text) << rtf;
        EXPECT_EQ(TogglesOfCharacters(back), TogglesOfCharacters(document)) << rtf;
    }
}

}  // namespace
