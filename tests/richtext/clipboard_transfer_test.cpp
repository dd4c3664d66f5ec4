/*
 * Copies rich text documents to the system clipboard, pastes them back and compares text and
 * toggles. Most tests fill the clipboard through Put, run a copy or paste on a CTextDocument and
 * check both the returned code and the document. The fixture empties the clipboard around each
 * test; outside Windows it also checks that the clipboard was closed and that no global memory
 * block is left over. The tests that make a clipboard call or an allocation fail are built only
 * there, since they need the user32test hooks.
 */
#include "failing_allocation.h"
#include "text_fixtures.h"

#include "user32api.h"

#include <cstring>
#include <string>

using namespace richtext;
using namespace richtext_test;

namespace {

class ClipboardTransfer : public ::testing::Test {
protected:
    void SetUp() override
    {
#if !defined(_WIN32)
        user32test::ResetClipboard();
        // Counted after the reset, so blocks left on the clipboard by earlier work are not part of
        // the baseline. TearDown resets before counting for the same reason: the clipboard owns
        // whatever was set on it.
        blocks_ = user32test::LiveGlobalBlocks();
#endif
    }
    void TearDown() override
    {
#if !defined(_WIN32)
        EXPECT_FALSE(user32test::ClipboardIsOpen()) << "the clipboard is never left open";
        user32test::ResetClipboard();
        EXPECT_EQ(user32test::LiveGlobalBlocks(), blocks_) << "no block leaked";
#endif
    }

    // Puts blocks on the clipboard in the order given.
    static void Put(const std::vector<std::pair<UINT, std::string>>& entries)
    {
        ASSERT_TRUE(OpenClipboard(GetDesktopWindow()));
        ASSERT_TRUE(EmptyClipboard());
        for (const auto& entry : entries) {
            // The block is requested at exactly the size of the data and no NUL is added, so a
            // test that wants a terminator has to include it. SetClipboardData requires movable
            // memory.
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, entry.second.size());
            std::memcpy(GlobalLock(block), entry.second.data(), entry.second.size());
            GlobalUnlock(block);
            // From here the clipboard owns the block, so it is not freed. The order of these calls
            // is the order in which a paste meets the formats.
            ASSERT_NE(SetClipboardData(entry.first, block), nullptr);
        }
        ASSERT_TRUE(CloseClipboard());
    }

    // The raw bytes of the text with its terminating NUL: "Hi" gives 3 × 2 = 6 bytes.
    static std::string Unicode(const std::u16string& text)
    {
        return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(char16_t));
    }

    long blocks_ = 0;
};

TEST_F(ClipboardTransfer, CopyThenPasteKeepsTextAndToggles)
{
    CTextDocument source;
    // The euro sign lies outside ASCII and the CR ends a paragraph, so the trip covers more than
    // plain letters.
    SetText(source, u"Bold\rand \u20ac plain", {MakeRun(5, kToggleBold, kToggleBold), MakeRun(10)});
    ASSERT_EQ(CopyRichTextToClipboard(source), 1);
    CTextDocument target;
    EXPECT_EQ(PasteRichTextFromClipboard(target), kPasteRtf) << "the RTF comes first";
    EXPECT_EQ(Text(target), Text(source));
    EXPECT_EQ(TogglesOfCharacters(target), TogglesOfCharacters(source));
}

TEST_F(ClipboardTransfer, CopyPutsBothFormatsWithTheirSizes)
{
    CTextDocument source;
    SetText(source, u"Hi");
    ASSERT_EQ(CopyRichTextToClipboard(source), 1);
    UINT rtf = RegisterClipboardFormatA("Rich Text Format");
    ASSERT_TRUE(OpenClipboard(GetDesktopWindow()));
    HANDLE rtfData = GetClipboardData(rtf);
    HANDLE textData = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(rtfData, nullptr);
    ASSERT_NE(textData, nullptr);
    const std::string expected = "{\\rtf1\\ansi Hi}";
    // GlobalSize may report more than was asked for, so only a lower bound can be checked. The
    // extra byte is the NUL that the std::string built on the next line relies on to find the end.
    EXPECT_GE(GlobalSize(rtfData), expected.size() + 1);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(rtfData))), expected);
    GlobalUnlock(rtfData);
    EXPECT_GE(GlobalSize(textData), 3 * sizeof(char16_t));
    EXPECT_EQ(std::memcmp(GlobalLock(textData), u"Hi", 3 * sizeof(char16_t)), 0);
    GlobalUnlock(textData);
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTransfer, PasteTakesTheFirstUsableFormat)
{
    UINT rtf = RegisterClipboardFormatA("Rich Text Format");
    UINT other = RegisterClipboardFormatA("Some Other Format");
    {
        // The unknown format comes first and is passed over. Unicode text then wins over RTF only
        // because it was put there earlier; the next block reverses the two.
        Put({{other, "junk"}, {CF_UNICODETEXT, Unicode(u"line1\r\nline2")}, {rtf, "{\\rtf1 rtf}"}});
        CTextDocument target;
        SetText(target, u"old");
        EXPECT_EQ(PasteRichTextFromClipboard(target), kPasteUnicode);
        EXPECT_EQ(Text(target), u"line1\rline2") << "Unicode text replaces the content; CR LF is one CR";
    }
    {
        Put({{rtf, "{\\rtf1 more}"}, {CF_UNICODETEXT, Unicode(u"ignored")}});
        CTextDocument target;
        SetText(target, u"old ");
        EXPECT_EQ(PasteRichTextFromClipboard(target), kPasteRtf);
        EXPECT_EQ(Text(target), u"old more") << "RTF is appended";
    }
    {
        // In code page 1251 the bytes CF and F0 are U+041F and U+0440. The second closing brace
        // has no group to close and accounts for the one report. The NUL is appended separately
        // because a literal would stop at it.
        Put({{rtf, std::string("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0}}") + std::string(1, '\0')}});
        CTextDocument target;
        int reports = -1;
        EXPECT_EQ(PasteRichTextFromClipboard(target, &reports), kPasteRtf);
        EXPECT_EQ(Text(target), u"\u041f\u0440") << "the document's code page";
        EXPECT_EQ(reports, 1) << "the brace without its group is the caller's to log";
    }
    {
        Put({{other, "junk"}});
        CTextDocument target;
        SetText(target, u"same");
        EXPECT_EQ(PasteRichTextFromClipboard(target), kPasteNothing);
        EXPECT_EQ(Text(target), u"same");
    }
}

TEST_F(ClipboardTransfer, DataIsReadWithinItsSize)
{
    UINT rtf = RegisterClipboardFormatA("Rich Text Format");
    Put({{rtf, "{\\rtf1 abc"}});  // no NUL, no closing brace
    CTextDocument target;
    EXPECT_EQ(PasteRichTextFromClipboard(target), kPasteRtf);
    EXPECT_EQ(Text(target), u"abc");
    // Five bytes hold two whole UTF-16 units, x and y. The single byte of z is half a unit and is
    // dropped.
    Put({{CF_UNICODETEXT, std::string("x\0y\0z", 5)}});  // an odd size, no NUL
    CTextDocument text;
    EXPECT_EQ(PasteRichTextFromClipboard(text), kPasteUnicode);
    EXPECT_EQ(Text(text), u"xy");
}

#if !defined(_WIN32)
// A failing step of the copy gives 0, leaves the clipboard as it was and leaks nothing.
TEST_F(ClipboardTransfer, CopyFailuresAreReported)
{
    struct Case {
        user32test::Call call;
        // The number of calls that succeed before one fails. The first GlobalAlloc is for the RTF
        // and the second for the text, so 0 and 1 pick between them.
        int skip;
        // True for the steps up to emptying the clipboard. Once that has succeeded the old text is
        // gone, so the later rows check only the result.
        bool keepsOldContent;
        const char* why;
    };
    const Case cases[] = {
        {user32test::Call::kGlobalAlloc, 0, true, "no memory for the RTF"},
        {user32test::Call::kGlobalAlloc, 1, true, "no memory for the text"},
        {user32test::Call::kGlobalLock, 0, true, "a block that cannot be locked"},
        {user32test::Call::kOpen, 0, true, "the clipboard held by another"},
        {user32test::Call::kEmpty, 0, true, "the clipboard cannot be emptied"},
        {user32test::Call::kSet, 0, false, "the RTF cannot be set"},
        {user32test::Call::kSet, 1, false, "the text cannot be set"},
        {user32test::Call::kClose, 0, false, "the clipboard does not close"},
    };
    for (const Case& c : cases) {
        user32test::ResetClipboard();
        Put({{CF_UNICODETEXT, Unicode(u"before")}});
        CTextDocument source;
        SetText(source, u"new");
        // Armed after Put, which makes the same calls itself and would otherwise run into the
        // failure.
        user32test::FailCall(c.call, c.skip);
        EXPECT_EQ(CopyRichTextToClipboard(source), 0) << c.why;
        if (user32test::ClipboardIsOpen())
            CloseClipboard();  // the failed close of the last case
        if (c.keepsOldContent) {
            CTextDocument pasted;
            // The failure has been used up by the copy, so this paste can open and read the
            // clipboard normally.
            EXPECT_EQ(PasteRichTextFromClipboard(pasted), kPasteUnicode) << c.why;
            EXPECT_EQ(Text(pasted), u"before") << c.why;
        }
    }
}

// Memory that runs out anywhere in a paste or a copy: the caller gets 0 (never an exception
// through its COM method), the clipboard is closed and no block is leaked.
TEST_F(ClipboardTransfer, AllocationFailuresAreReportedNotThrown)
{
    UINT rtf = RegisterClipboardFormatA("Rich Text Format");
    const std::string data = "{\\rtf1{\\stylesheet{\\s1 A;}}{\\b bold}\\par more {\\i text}}";
    // Each pass lets one more allocation succeed before the failure, so every allocation of the
    // paste is hit in turn. The loop ends with the first pass that finishes before its failure is
    // due, and that pass must give the full result.
    for (long k = 0;; ++k) {
        Put({{rtf, data}});
        CTextDocument target;
        int result = -1;
        FailAllocationAfter(k);
        EXPECT_NO_THROW(result = PasteRichTextFromClipboard(target)) << "paste, allocation " << k;
        bool failed = AllocationFailed();
        // Switched off before the checks, which may allocate memory themselves.
        FailAllocationAfter(-1);
        EXPECT_FALSE(user32test::ClipboardIsOpen()) << "paste, allocation " << k;
        if (!failed) {
            EXPECT_EQ(result, kPasteRtf);
            EXPECT_EQ(Text(target), u"bold\rmore text");
            break;
        }
        EXPECT_EQ(result, kPasteNothing) << "paste, allocation " << k;
    }
    CTextDocument source;
    SetText(source, u"Bold\rplain", {MakeRun(5, kToggleBold, kToggleBold), MakeRun(5)});
    for (long k = 0;; ++k) {
        // Each pass starts with an empty clipboard, so what an earlier copy left there cannot
        // affect it.
        user32test::ResetClipboard();
        int result = -1;
        FailAllocationAfter(k);
        EXPECT_NO_THROW(result = CopyRichTextToClipboard(source)) << "copy, allocation " << k;
        bool failed = AllocationFailed();
        FailAllocationAfter(-1);
        EXPECT_FALSE(user32test::ClipboardIsOpen()) << "copy, allocation " << k;
        if (!failed) {
            EXPECT_EQ(result, 1);
            break;
        }
        EXPECT_EQ(result, 0) << "copy, allocation " << k;
    }
}

TEST_F(ClipboardTransfer, PasteWithoutAClipboard)
{
    Put({{CF_UNICODETEXT, Unicode(u"text")}});
    user32test::FailCall(user32test::Call::kOpen);
    CTextDocument target;
    SetText(target, u"kept");
    EXPECT_EQ(PasteRichTextFromClipboard(target), kPasteNothing);
    EXPECT_EQ(Text(target), u"kept");
    // The clipboard opens this time and the data is found, but its memory cannot be locked.
    // TearDown then checks that it was closed again on this path.
    user32test::FailCall(user32test::Call::kGlobalLock);
    EXPECT_EQ(PasteRichTextFromClipboard(target), kPasteNothing) << "data that cannot be locked";
    EXPECT_EQ(Text(target), u"kept");
}
#endif

}  // namespace
