// RTF as word processors write it: the plain text read is the text every other reader gets,
// whatever the producer puts around it (math and table properties, pictures, fields, tables,
// lists, code pages and the Symbol font).
#include "text_fixtures.h"

#include "win32api.h"

#include <string>

using namespace richtext;
using namespace richtext_test;

namespace {

// Reads rtf into a fresh document and returns its plain text. The invariants are checked on each
// call, so every input of this file also tests the document's structure; a failure prints the RTF.
// Pass result where the reader's return code matters.
std::u16string ReadText(const std::string& rtf, int* result = nullptr)
{
    CTextDocument document;
    int r = ReadRtfIntoDocument(rtf.data(), rtf.size(), document);
    if (result != nullptr)
        *result = r;
    EXPECT_TRUE(HoldsInvariants(document)) << rtf;
    return Text(document);
}

TEST(RtfForeignText, ReadsWhatOtherReadersRead)
{
    struct Case {
        std::string rtf;
        std::u16string text;
        const char* why;
    };
    // Inputs with a NUL are joined from std::string pieces of explicit length, since a plain
    // literal would be cut at its first NUL: \bin4 must count all four bytes ff d8 00 10. In the
    // second Shift-JIS case the escaped backslash is byte 5c, so 95 5c is one character and b1 the
    // next. In the last case 254 letters and the lead byte 93 fill a text token of 255 bytes, so
    // the trail byte fa arrives in the next token and the lead byte has to be kept between them.
    const Case cases[] = {
        {"{\\rtf1\\ansi{\\mmathPr\\mmathFont34\\mbrkBin0}Hello\\par}", u"Hello\r",
         "control words with capitals are words, not text"},
        {"{\\rtf1\\ansi\\trowd\\trftsWidth3\\trwWidth5000\\cellx5000\\pard\\intbl A\\cell\\row}", u"A\r",
         "Word's table properties are words too"},
        {"{\\rtf1\\ansi before{\\pict\\jpegblip\\bin4 " + std::string("\xff\xd8\x00\x10", 4) + "}after\\par}",
         u"beforeafter\r", "binary data with a NUL in it is stepped over"},
        {"{\\rtf1\\ansi a" + std::string(1, '\0') + "b}" + std::string(2, '\0'), u"ab", "NUL bytes are stepped over"},
        {"{\\rtf1\\ansi see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}} here}", u"see link here",
         "a field's result is text, its instruction is not"},
        {"{\\rtf1\\ansi {\\field{\\*\\fldinst PAGE}{\\fldrslt {\\field{\\*\\fldinst X}{\\fldrslt 1}}2}}}", u"12",
         "a field inside a field's result"},
        {"{\\rtf1\\ansi {\\header {\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}}body}", u"body",
         "a field of a dropped destination is dropped with it"},
        {"{\\rtf1\\ansi A\\cell B\\cell\\row C\\cell D\\cell\\row}", u"A\tB\rC\tD\r",
         "cells end with a tab, rows with a paragraph end"},
        {"{\\rtf1\\ansi A\\cell \\cell\\row}", u"A\t\r", "an empty last cell"},
        {"{\\rtf1\\ansi A\\nestcell B\\nestcell\\nestrow x\\cell\\row}", u"A\tB\rx\r", "a table inside a table"},
        {"{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}", u"\u041f\u0440\u0438\u0432\u0435\u0442",
         "\\ansicpg gives the code page of \\'hh"},
        {"{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b}", u"\u65e5\u672c", "Shift-JIS: lead and trail bytes"},
        {"{\\rtf1\\ansi\\ansicpg932 \\'95\\\\\\'b1}", u"\u8868\uff71",
         "a trail byte that is a backslash, and a one-byte katakana"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}\\f1 \\'cf{\\f0 \\'e9}\\'cf}",
         u"\u041f\u00e9\u041f", "the font in force picks the code page"},
        {"{\\rtf1\\ansi\\deff1{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;\\f1\\fcharset161 Greek;}\\'e1\\f0\\'e1}",
         u"\u03b1\u00e1", "a font table without groups, and the default font"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128\\cpg1251 X;}}\\f0\\'cf}", u"\u041f", "\\cpg beats the charset"},
        {"{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 Times;}{\\f1\\fcharset1 A;}{\\f2 B;}}"
         "\\f0\\'e9\\f1\\'e9\\f2\\'e9}",
         u"\u00e9\u0439\u0439", "an ANSI font is Western whatever the document's page; a default one is not"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}{\\f1\\fcharset2 Symbol;}}{\\f1 \\'b7}\\tab {\\f1 a\\'b3}}",
         u"\u2022\t\u03b1\u2265", "the Symbol font's bytes are the characters it draws"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f1\\fcharset2 Symbol;}}{\\pntext\\f1\\'b7\\tab}List}", u"\u2022\tList",
         "a list paragraph's number is text"},
        {"{\\rtf1\\ansi{\\*\\pn\\pnlvlblt{\\pntxtb x}}y}", u"y", "the numbering definition is not"},
        {"{\\rtf1\\ansi a\\~b\\_c}", u"a\u00a0b\u2011c", "no-break space and hyphen"},
        {"{\\rtf1\\ansi \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}",
         u"\u2014\u2013\u2022\u2018\u2019\u201c\u201d", "dashes, bullet and typographic quotes"},
        {"{\\rtf1\\ansi\\ansicpg932 " + std::string(254, 'x') + "\\'93\\'fa}", std::u16string(254, u'x') + u"\u65e5",
         "a two-byte character across the end of a text token"},
    };
    for (const Case& c : cases) {
        // The code is checked beside the text, because a reader that stopped early could still
        // have the expected text.
        int result = -1;
        EXPECT_EQ(ReadText(c.rtf, &result), c.text) << c.why;
        EXPECT_EQ(result, kRtfParsedToEnd) << c.why;
    }
}

// The code pages RTF names, through MultiByteToWideChar: the real one on Windows, the platform
// layer's elsewhere; both must give these characters, and so must the reader.
TEST(RtfForeignText, CodePagesGiveTheirCharacters)
{
    struct Case {
        int32_t page;
        std::string bytes;
        std::u16string text;
        const char* why;
    };
    // The Vietnamese bytes are two literals because a hex escape takes every hex digit that
    // follows: written as one, the letter a would become part of the escape. The multi-byte rows
    // have two bytes per character, except the last Japanese byte b1, which is a character by
    // itself.
    const Case cases[] = {
        {874, "\xa1", u"\u0e01", "Thai"},
        {1250, "\xb9\x8a", u"\u0105\u0160", "Central European"},
        {1251, "\xcf\xf0\xe8", u"\u041f\u0440\u0438", "Cyrillic"},
        {1252, "\x80\xe9", u"\u20ac\u00e9", "Western"},
        {1253, "\xe1\xc1", u"\u03b1\u0391", "Greek"},
        {1254, "\xfe\xd0", u"\u015f\u011e", "Turkish"},
        {1255, "\xe0\xf9", u"\u05d0\u05e9", "Hebrew"},
        {1256, "\xc7\xe1", u"\u0627\u0644", "Arabic"},
        {1257, "\xe8\xf0", u"\u010d\u0161", "Baltic"},
        {1258,
         "\xc3"
         "a",
         u"\u0102a", "Vietnamese"},
        {932, "\x93\xfa\x96\x7b\xb1", u"\u65e5\u672c\uff71", "Japanese"},
        {936, "\xd6\xd0\xce\xc4", u"\u4e2d\u6587", "Simplified Chinese"},
        {949, "\xc7\xd1\xb1\xdb", u"\ud55c\uae00", "Korean"},
        {950, "\xa4\xa4\xa4\xe5", u"\u4e2d\u6587", "Traditional Chinese"},
    };
    for (const Case& c : cases) {
        WCHAR units[16] = {};
        // The byte count is passed instead of -1, so n counts the characters alone, without a
        // terminating null. The longest row has five bytes, well within the 16 units.
        int n = MultiByteToWideChar(static_cast<UINT>(c.page), 0, c.bytes.data(), static_cast<int>(c.bytes.size()),
                                    units, 16);
        // A failed conversion returns 0 and gives an empty string, so an unsupported page shows up
        // as a plain mismatch.
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(n > 0 ? n : 0)),
                  c.text)
            << c.why << ": MultiByteToWideChar";
        // The blank ends the \ansicpg word and is dropped by the lexer, so it does not show up in
        // the text.
        std::string rtf = "{\\rtf1\\ansi\\ansicpg" + std::to_string(c.page) + " ";
        // Every byte is written as a \'hh escape, e9 as \'e9, so that none can be taken for RTF
        // syntax: the Japanese row contains 7b, which as a raw byte would open a group. The loop
        // variable is unsigned because a negative char would give kHex a negative index.
        for (unsigned char byte : c.bytes) {
            static const char kHex[] = "0123456789abcdef";
            rtf += "\\'";
            rtf += kHex[byte >> 4];
            rtf += kHex[byte & 15];
        }
        rtf += "}";
        EXPECT_EQ(ReadText(rtf), c.text) << c.why << ": the reader";
    }
}

// Adjacent text of one format is one run, however many tokens gave it, so that writing a document
// read from RTF gives that RTF again.
TEST(RtfForeignText, RewritingAReadDocumentGivesTheSameRtf)
{
    const std::string sources[] = {
        "{\\rtf1\\ansi caf\\u233?\\u233? na\\u239?ve {\\b bo\\u8364?ld}; \\'e9t\\'e9\\par {\\i x}y\\par z}",
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 A;}}\\f0 \\'cf\\'f0{\\b \\'e8}\\par\\par {\\ul u}\\~{\\ul v}}",
    };
    for (const std::string& source : sources) {
        CTextDocument first;
        ReadRtfIntoDocument(source.data(), source.size(), first);
        for (int32_t p = 0; p < first.ParagraphCount(); ++p) {
            const CharRunArray& runs = first.Paragraph(p).Runs();
            for (int32_t r = 1; r < runs.Count(); ++r)
                EXPECT_FALSE(runs[r].mask == runs[r - 1].mask && runs[r].values == runs[r - 1].values)
                    << "paragraph " << p << " run " << r << " has the format of the run before it: " << source;
        }
        // The source itself is not compared, since the writer has its own way to put things. What
        // must hold is that writing, reading and writing again gives the same bytes.
        std::string written = WriteRtfDocument(first);
        CTextDocument second;
        ReadRtfIntoDocument(written.data(), written.size(), second);
        EXPECT_EQ(WriteRtfDocument(second), written) << source;
        // Equal RTF alone is not enough: a writer that dropped bold would drop it from the first
        // writing, and the second would then match it. Comparing text and toggles with the first
        // document catches such a loss.
        EXPECT_EQ(Text(second), Text(first)) << source;
        EXPECT_EQ(TogglesOfCharacters(second), TogglesOfCharacters(first)) << source;
    }
}

}  // namespace
