/*
 * Runs whole RTF inputs through the reader and checks the document, the style records and the
 * return code. Tests that need just the text or runs use Read; those about styles, reported faults
 * or the depth limit keep an RtfReader of their own, since these live in the reader and not in the
 * document. The later tests bound memory by input size, in two ways: through glibc's heap figures
 * where they are available, and through the text model's own peak counter everywhere.
 */
#include "text_fixtures.h"

#include <string>

// The heap is counted through glibc, and not under a sanitizer, which keeps its own.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#  if defined(__has_feature)
#    if !__has_feature(address_sanitizer)
#      define RICHTEXT_COUNT_HEAP 1
#    endif
#  else
// Compilers without __has_feature come here; for them the __SANITIZE_ADDRESS__ test above is
// enough. __GLIBC__ is defined by the library's own headers, so the includes have to stay above
// this block.
#    define RICHTEXT_COUNT_HEAP 1
#  endif
#endif
#if defined(RICHTEXT_COUNT_HEAP)
#  include <malloc.h>
#endif

using namespace richtext;
using namespace richtext_test;

namespace {

// Reads into a new document and returns it, whatever the reader reported; pass result to see the
// code.
CTextDocument Read(const std::string& rtf, int* result = nullptr)
{
    CTextDocument document;
    int r = ReadRtfIntoDocument(rtf.data(), rtf.size(), document);
    if (result != nullptr)
        *result = r;
    return document;
}

TEST(RtfReader, ParagraphsAndRuns)
{
    CTextDocument document = Read("{\\rtf1\\ansi hello\\par world}");
    ASSERT_EQ(document.ParagraphCount(), 2);
    EXPECT_EQ(Text(document), u"hello\rworld");
    ASSERT_EQ(document.Paragraph(0).RunCount(), 1);
    EXPECT_EQ(document.Paragraph(0).Runs()[0].length, 6) << "the CR joins the run before it";
    EXPECT_EQ(document.Paragraph(0).Runs()[0].mask, 0);
    EXPECT_EQ(document.Paragraph(1).Runs()[0].length, 5);
}

TEST(RtfReader, TogglesFollowGroups)
{
    struct Case {
        const char* rtf;
        // The mask tells which toggles the text sets, the values whether they are on. Bold is bit
        // 1 and underline bit 4, so {1, 0} is bold switched off explicitly and {0, 0} is text that
        // says nothing about any toggle.
        std::vector<std::pair<uint16_t, uint16_t>> runs;  // mask, values
        const char* why;
    };
    const Case cases[] = {
        {"{\\rtf1 {\\b bold} after}", {{1, 1}, {0, 0}}, "a nested group's bold ends with it"},
        {"{\\rtf1 {\\b0 x}}", {{1, 0}}, "\\b0 sets the mask bit and clears the value"},
        {"{\\rtf1 \\b\\i\\ul\\strike\\caps\\scaps\\plain x}", {{0, 0}}, "\\plain clears all six"},
        {"{\\rtf1 \\ul x\\ulnone y}", {{4, 4}, {4, 0}}, "\\ulnone ends underlining"},
    };
    for (const Case& c : cases) {
        CTextDocument document = Read(c.rtf);
        const auto& runs = document.Paragraph(0).Runs();
        // ASSERT, because the loop below uses the index of the document's runs on the expected
        // ones.
        ASSERT_EQ(runs.Count(), static_cast<int32_t>(c.runs.size())) << c.why;
        for (int32_t i = 0; i < runs.Count(); ++i) {
            EXPECT_EQ(runs[i].mask, c.runs[static_cast<std::size_t>(i)].first) << c.why;
            EXPECT_EQ(runs[i].values, c.runs[static_cast<std::size_t>(i)].second) << c.why;
        }
    }
}

TEST(RtfReader, SpecialCharacters)
{
    struct Case {
        const char* rtf;
        std::u16string text;
        const char* why;
    };
    // The blank that ends a control word is not text, so "\tab c" gives a tab and a c with nothing
    // between them.
    const Case cases[] = {
        {"{\\rtf1 \\lquote a\\rquote}", u"\u2018a\u2019", "single quotes"},
        {"{\\rtf1 \\ldblquote a\\rdblquote}", u"\u201Ca\u201D", "double quotes"},
        {"{\\rtf1 a\\line b\\tab c}", u"a\nb\tc", "line and tab"},
        {"{\\rtf1 a\\emdash b\\endash c\\bullet}", u"a\u2014b\u2013c\u2022", "dashes and bullets"},
        {"{\\rtf1 a;b}", u"a;b", "a semicolon in the body is text"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(Read(c.rtf)), c.text) << c.why;
}

TEST(RtfReader, ForeignRtfReadsItsText)
{
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 caf\\'e9 \\u8364? {\\*\\unknowndest skip {me}} "
        "\\b bold\\b0  \\'80\\par\r\n"
        "{\\uc2 \\u-3999??x}\\u26085\\'3f\\par\r\n}";
    int result = -1;
    CTextDocument document = Read(rtf, &result);
    EXPECT_EQ(result, kRtfParsedToEnd);
    EXPECT_EQ(Text(document), u"caf\u00e9 \u20ac  bold \u20ac\r\uf061x\u65e5\r");
    EXPECT_TRUE(HoldsInvariants(document));
}

TEST(RtfReader, BinaryDataIsSteppedOver)
{
    struct Case {
        std::string rtf;
        std::u16string text;
        const char* why;
    };
    // Only the blank after the count is not data. In the first case the five bytes are a closing
    // brace, an opening brace, two backslashes and a closing brace; the next brace ends the
    // picture and b is text again. Without a number \bin skips nothing.
    const Case cases[] = {
        {"{\\rtf1 a{\\pict\\bin5 }{\\\\}}b}", u"ab", "braces and backslashes among the data are data"},
        {std::string("{\\rtf1 a{\\pict\\bin3 \xff\x80\x01}b}"), u"ab", "any byte"},
        {"{\\rtf1 a\\bin2 zzb}", u"ab", "in the body too"},
        {"{\\rtf1 a{\\pict\\bin999 xy}", u"a", "a count past the end stops at the end"},
        {"{\\rtf1 a\\bin b}", u"ab", "without a count there is no data"},
    };
    for (const Case& c : cases) {
        int result = -1;
        CTextDocument document = Read(c.rtf, &result);
        EXPECT_EQ(result, kRtfParsedToEnd) << c.why;
        EXPECT_EQ(Text(document), c.text) << c.why;
    }
}

TEST(RtfReader, TextBeforeAnyGroupIsRefused)
{
    int result = -1;
    CTextDocument document = Read("text {\\rtf1 x}", &result);
    // Reading stops at the first token, so even the proper group after it gives no text.
    EXPECT_EQ(result, kRtfTokenOutsideGroup);
    EXPECT_EQ(Text(document), u"");
}

// The reader writes nothing to the standard error stream: an unbalanced brace and groups past
// the depth limit are reported to the caller, and reading goes on.
TEST(RtfReader, StackFaultsAreReportedNotPrinted)
{
    testing::internal::CaptureStderr();
    CTextDocument document;
    RtfReader underflow(document);
    // The second closing brace has no group to end.
    std::string rtf = "{\\rtf1 a}}";
    underflow.Parse(rtf.data(), rtf.size());
    // Fetching the captured text also ends the capture, so each capture has to be fetched before
    // the next one starts.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_GT(underflow.Reported(), 0) << "a brace without its group";
    EXPECT_EQ(Text(document), u"a");

    std::string deep = "{\\rtf1 ";
    for (int i = 0; i < 10000; ++i)
        deep += "{\\b ";
    deep += "x";
    for (int i = 0; i < 10000; ++i)
        deep += "}";
    // The blank before y follows a brace, not a control word, so it is text. That "x y" comes out
    // whole shows that the groups past the limit are still matched with their braces.
    deep += " y}";
    testing::internal::CaptureStderr();
    // The document is used a second time and has to be emptied, or the "a" of the first input
    // would be in the text.
    document.Clear();
    RtfReader reader(document);
    EXPECT_EQ(reader.Parse(deep.data(), deep.size()), kRtfParsedToEnd);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(reader.Overflowed());
    EXPECT_EQ(reader.Reported(), 1) << "once, and reading goes on";
    EXPECT_EQ(Text(document), u"x y");
}

// Past the depth the stack keeps, a group still ends what it started: a dropped \\* group or
// another destination inside it must not swallow the text after it.
TEST(RtfReader, GroupsPastTheDepthLimitStillEndTheirDestinations)
{
    struct Case {
        std::string inner;
        std::u16string text;
        const char* why;
    };
    const Case cases[] = {
        {"{\\*\\generator junk}x", u"x y", "an ignored group ends with its brace"},
        {"{\\fonttbl{\\f0 Arial;}}x", u"x y", "a font table ends with its brace"},
        {"{\\*\\unknown {\\b nested} more}x", u"x y", "nested groups inside a dropped one"},
    };
    for (const Case& c : cases) {
        std::string rtf = "{\\rtf1 ";
        // Fifty groups more than the stack keeps, so the inner groups open and close entirely past
        // the limit. The same number of braces closes them, which brings the final " y" back to
        // the outermost group.
        for (int i = 0; i < kRtfMaxGroupDepth + 50; ++i)
            rtf += "{";
        rtf += c.inner;
        for (int i = 0; i < kRtfMaxGroupDepth + 50; ++i)
            rtf += "}";
        rtf += " y}";
        CTextDocument document;
        RtfReader reader(document);
        reader.Parse(rtf.data(), rtf.size());
        EXPECT_TRUE(reader.Overflowed()) << c.why;
        EXPECT_EQ(Text(document), c.text) << c.why;
    }
}

TEST(RtfReader, EveryReaderStartsWithAnEmptyStack)
{
    // Leaves four groups open at the end of the input. The second read would show it if the group
    // stack were shared between readers.
    CTextDocument first = Read("{\\rtf1 {{{ unbalanced");
    CTextDocument second = Read("{\\rtf1 fresh}");
    EXPECT_EQ(Text(second), u"fresh") << "an earlier unbalanced input leaves nothing behind";
    // One value for each of the five letters of "fresh", none with a toggle set.
    EXPECT_EQ(TogglesPerCharacter(second), std::vector<uint16_t>(5, 0));
}

TEST(RtfReader, StyleSheetEntries)
{
    // A semicolon ends each entry. \s makes a paragraph style, \cs a character style, and an entry
    // with neither stays without a kind. \tqr sets the kind of the tab that the following \tx
    // places, while \tb places a bar tab by itself.
    const std::string rtf = "{\\rtf1{\\stylesheet{\\s0\\qc\\li720\\tqr\\tx1440\\tb2880 Normal;}"
                            "{\\cs1\\b\\ul\\fs20 Strong;}{\\f0\\subdocument7\\dpcodescent Plain;}}x}";
    CTextDocument document;
    RtfReader reader(document);
    reader.Parse(rtf.data(), rtf.size());
    // ASSERT, as the records below are taken by index.
    ASSERT_EQ(reader.Styles().size(), 3u);
    const RtfStyleRecord& normal = reader.Styles()[0];
    EXPECT_EQ(normal.kind, kStyleParagraph);
    EXPECT_EQ(normal.paragraph.alignment, kAlignCentre);
    EXPECT_EQ(normal.paragraph.leftIndent, 720);
    EXPECT_EQ(normal.paragraph.tabs[0].kind, kTabRight);
    EXPECT_EQ(normal.paragraph.tabs[0].position, 1440);
    EXPECT_EQ(normal.paragraph.tabs[1].kind, kTabBar);
    EXPECT_EQ(normal.paragraph.tabs[1].position, 2880);
    // The tab list ends at the first entry of kind kTabNone, so two stops leave the third entry
    // empty.
    EXPECT_EQ(normal.paragraph.tabs[2].kind, kTabNone);
    const RtfStyleRecord& strong = reader.Styles()[1];
    EXPECT_EQ(strong.kind, kStyleCharacter);
    EXPECT_EQ(strong.character.toggles, kToggleBold | kToggleUnderline);
    EXPECT_EQ(strong.character.underlineStyle, 4);
    EXPECT_EQ(strong.character.size, 20);
    // Ids repeat from class to class, and \dpcodescent has the rather high id 81 in a class of its
    // own. Such words must not reach into the record's tabs.
    const RtfStyleRecord& plain = reader.Styles()[2];
    EXPECT_EQ(plain.kind, kStyleNone);
    EXPECT_EQ(plain.paragraph.tabs[0].kind, kTabNone) << "a high id stays in its own area";
    EXPECT_EQ(Text(document), u"x");
}

TEST(RtfReader, TabStopKinds)
{
    struct Case {
        const char* words;
        uint8_t kind;
        const char* why;
    };
    // When several kinds stand before one \tx, right wins over centre and centre over decimal,
    // whatever their order; a leader word changes none of this. \tb makes a bar even after \tqr.
    const Case cases[] = {
        {"\\tqc\\tx100", kTabCentre, "one kind"},
        {"\\tqdec\\tqc\\tqr\\tx100", kTabRight, "right before centre and decimal, in any order"},
        {"\\tqdec\\tqc\\tx100", kTabCentre, "centre before decimal"},
        {"\\tldot\\tqdec\\tx100", kTabDecimal, "a leader is no kind"},
        {"\\tqr\\tb100", kTabBar, "a bar tab is a bar"},
    };
    for (const Case& c : cases) {
        // Puts the words into a sheet with a single paragraph style, so the tab they describe is
        // the first tab of the first record.
        const std::string rtf = std::string("{\\rtf1{\\stylesheet{\\s1") + c.words + " A;}}}";
        CTextDocument document;
        RtfReader reader(document);
        reader.Parse(rtf.data(), rtf.size());
        ASSERT_EQ(reader.Styles().size(), 1u) << c.why;
        EXPECT_EQ(reader.Styles()[0].paragraph.tabs[0].kind, c.kind) << c.why;
        EXPECT_EQ(reader.Styles()[0].paragraph.tabs[0].position, 100) << c.why;
    }
}

// Other programs mark their character styles with \\* ({\\*\\cs10 ...;}): a word the reader
// knows is read, whatever mark stands before it; only words it does not know drop their group.
TEST(RtfReader, StarredWordsTheReaderKnowsAreRead)
{
    const std::string rtf = "{\\rtf1{\\stylesheet{\\s0 Normal;}{\\*\\cs10\\additive\\b Strong;}"
                            "{\\*\\ts11 Table;}{\\s2\\qr Right;}}{\\*\\unknown gone}x}";
    CTextDocument document;
    RtfReader reader(document);
    EXPECT_EQ(reader.Parse(rtf.data(), rtf.size()), kRtfParsedToEnd);
    ASSERT_EQ(reader.Styles().size(), 3u) << "the unknown table style is dropped, the others kept";
    EXPECT_EQ(reader.Styles()[0].kind, kStyleParagraph);
    EXPECT_EQ(reader.Styles()[1].kind, kStyleCharacter);
    EXPECT_EQ(reader.Styles()[1].character.toggles, kToggleBold);
    EXPECT_EQ(reader.Styles()[2].kind, kStyleParagraph);
    EXPECT_EQ(reader.Styles()[2].paragraph.alignment, kAlignRight);
    EXPECT_EQ(Text(document), u"x");
}

TEST(RtfReader, TheStyleTableKeepsTheFirstEntries)
{
    std::string rtf = "{\\rtf1{\\stylesheet{\\s0\\qc Normal;}";
    // A bare semicolon is an entry too. With Normal this makes kRtfMaxStyles + 100 entries, 100
    // more than the table keeps.
    for (int i = 1; i < kRtfMaxStyles + 100; ++i)
        rtf += ";";
    rtf += "}after}";
    CTextDocument document;
    RtfReader reader(document);
    EXPECT_EQ(reader.Parse(rtf.data(), rtf.size()), kRtfParsedToEnd);
    ASSERT_EQ(reader.Styles().size(), static_cast<std::size_t>(kRtfMaxStyles));
    EXPECT_EQ(reader.Styles()[0].kind, kStyleParagraph);
    EXPECT_EQ(reader.Styles()[0].paragraph.alignment, kAlignCentre);
    // The entries past the limit must still be read up to the closing brace, or their semicolons
    // would turn up in the body.
    EXPECT_EQ(Text(document), u"after") << "the body after the style sheet is read";
}

#if defined(RICHTEXT_COUNT_HEAP)
// Adds the bytes in mapped blocks to those in ordinary ones: glibc serves large requests by mmap
// and counts them apart, so uordblks alone would miss the biggest buffers. The figure is for the
// whole process, so only the difference of two readings means something.
long HeapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
}

// What the text of n input bytes may hold, in bytes per input byte, the heap's own overhead
// included.  The costliest input is one paragraph per few bytes: a paragraph that holds only
// its end costs its slot in the paragraph list (with the list's spare room) and one run, its
// end kept in place of a text buffer, about 130 bytes in all: some 33 bytes per input byte for
// \par and 62 for a backslash and newline.
TEST(RtfReader, AllocationStaysProportionalToTheInput)
{
    struct Case {
        std::string unit;
        long bytesPerInputByte;
        const char* why;
    };
    const Case cases[] = {
        {"\\par", 40, "a paragraph per four bytes"},
        {"\\\n", 72, "a paragraph per backslash and newline"},
        {"{\\b a}", 64, "a run per group"},
        {"{", 64, "open groups"},
        {"a;", 64, "a run per token"},
        {"\\u8364?", 64, "Unicode escapes"},
    };
    for (const Case& c : cases) {
        // The unit repeats up to about 200,000 bytes and the groups stay open, so the "{" row
        // leaves nearly as many groups unclosed as it has bytes.
        std::string rtf = "{\\rtf1 ";
        while (rtf.size() < 200000)
            rtf += c.unit;
        // Taken after the input is built and before the document exists, so that the difference
        // holds what reading allocated but not the input string.
        long before = HeapInUse();
        CTextDocument document;
        ReadRtfIntoDocument(rtf.data(), rtf.size(), document);
        // The document must still be alive here, since its memory is what is measured. The \par
        // row, for example, may hold 40 times 200,000 bytes, about 8 MB.
        long used = HeapInUse() - before;
        EXPECT_LT(used, c.bytesPerInputByte * static_cast<long>(rtf.size())) << c.why;
    }
}

// A style sheet of n bytes holds no more than the body would.
TEST(RtfReader, AllocationOfAStyleSheetStaysProportionalToTheInput)
{
    struct Case {
        std::string unit;
        const char* why;
    };
    const Case cases[] = {
        {";", "an entry per byte"},
        {"\\s1;", "a paragraph style per four bytes"},
        {"{\\cs2\\b;}", "a character style per group"},
    };
    for (const Case& c : cases) {
        std::string rtf = "{\\rtf1{\\stylesheet ";
        while (rtf.size() < 200000)
            rtf += c.unit;
        rtf += "}}";
        long before = HeapInUse();
        CTextDocument document;
        // The style records belong to the reader, so it has to outlive the second heap reading;
        // after its end the figure would no longer contain them.
        RtfReader reader(document);
        reader.Parse(rtf.data(), rtf.size());
        long used = HeapInUse() - before;
        // The bound is the same for all three units, about 51 MB for an input of 200,000 bytes.
        EXPECT_LT(used, 256L * static_cast<long>(rtf.size())) << c.why;
    }
}
#endif

}  // namespace

namespace {

// RTF made of nothing but paragraph ends is the costliest per byte: the model's heap at its
// peak (paragraph list, texts and runs, with the list's spare room) stays within 32 times the
// input, four bytes a paragraph.
TEST(RtfReader, ParagraphEndsPeakWithin32TimesTheirSize)
{
    // The three sizes, a thousand to a million paragraphs, show whether the ratio holds as the
    // list grows and is not just true of one size. This test does not need glibc, so it stands
    // outside the conditional block.
    for (std::size_t size : {std::size_t{4000}, std::size_t{400000}, std::size_t{4000000}}) {
        std::string rtf = "{\\rtf1 ";
        while (rtf.size() < size)
            rtf += "\\par";
        rtf += "}";
        // The order matters: the reset drops the peak left by earlier rounds and tests, and the
        // reading after it is the base. Without the reset the larger peak of an earlier test could
        // hide the growth of this one.
        ResetTextHeapPeak();
        std::size_t before = TextHeapPeak();
        CTextDocument document;
        ReadRtfIntoDocument(rtf.data(), rtf.size(), document);
        // Uses the highest point, not what is left at the end, so memory held only while reading
        // counts too. With four bytes to a \par, 32 times the input is 128 bytes a paragraph.
        double ratio = static_cast<double>(TextHeapPeak() - before) / static_cast<double>(rtf.size());
        EXPECT_LE(ratio, 32.0) << rtf.size() << " bytes";
    }
}

}  // namespace
