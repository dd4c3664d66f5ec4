// Our clipboard layer (on Windows the real USER32 stands in its place and is not tested here).
#include "user32api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#if !defined(_WIN32)
namespace {

// Drives the clipboard calls and the global memory blocks behind them: format names, the order of
// formats, who may open, and failures set on purpose. Clipboard state is shared by the whole
// process, so the fixture resets it before and after each test. It also compares the number of
// live blocks, which shows that blocks handed to the clipboard are freed by it. Data goes in
// through a fixed sequence of open, empty, set and close.
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        user32test::ResetClipboard();
        blocks_ = user32test::LiveGlobalBlocks();
    }
    void TearDown() override
    {
        user32test::ResetClipboard();
        EXPECT_EQ(user32test::LiveGlobalBlocks(), blocks_) << "the clipboard frees what it holds";
    }
    // Copies the bytes into a new moveable block, which is locked only while it is written. Once
    // SetClipboardData accepts the block the clipboard owns it, so the tests do not free it.
    static HGLOBAL Block(const std::string& bytes)
    {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes.size());
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        return block;
    }
    long blocks_ = 0;
};

TEST_F(Clipboard, RegisteredNamesIgnoreCase)
{
    UINT rtf = RegisterClipboardFormatA("Rich Text Format");
    // Registered formats are numbered from 0xC000 upwards, apart from the predefined ones.
    EXPECT_GE(rtf, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatA("rich text format"), rtf);
    UINT other = RegisterClipboardFormatA("Another");
    EXPECT_NE(other, rtf);
    char name[256];
    EXPECT_EQ(GetClipboardFormatNameA(rtf, name, sizeof(name)), 16);
    EXPECT_STREQ(name, "Rich Text Format");
    // A buffer of 5 holds four characters and the NUL, and the count returned leaves out the NUL.
    EXPECT_EQ(GetClipboardFormatNameA(rtf, name, 5), 4) << "cut to the buffer";
    EXPECT_STREQ(name, "Rich");
    EXPECT_EQ(GetClipboardFormatNameA(CF_UNICODETEXT, name, sizeof(name)), 0) << "predefined formats have no name";
    EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
}

TEST_F(Clipboard, FormatsKeepTheOrderTheyWereSet)
{
    UINT rtf = RegisterClipboardFormatA("Rich Text Format");
    // A null handle is passed, so the refusal leaves no block for the test to free.
    EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr) << "the clipboard must be open";
    ASSERT_TRUE(OpenClipboard(GetDesktopWindow()));
    EXPECT_FALSE(OpenClipboard(GetDesktopWindow())) << "one opener at a time";
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, Block("a")), nullptr);
    ASSERT_NE(SetClipboardData(rtf, Block("bb")), nullptr);
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, Block("ccc")), nullptr) << "a format set again keeps its place";
    std::vector<UINT> order;
    // Each format is the key to the next one: 0 asks for the first, and a returned 0 ends the
    // list.
    for (UINT f = EnumClipboardFormats(0); f != 0; f = EnumClipboardFormats(f))
        order.push_back(f);
    EXPECT_EQ(order, (std::vector<UINT>{CF_UNICODETEXT, rtf}));
    EXPECT_EQ(CountClipboardFormats(), 2);
    EXPECT_EQ(GlobalSize(GetClipboardData(CF_UNICODETEXT)), 3u) << "the newer block replaced the older";
    EXPECT_EQ(GlobalSize(GetClipboardData(rtf)), 2u);
    EXPECT_TRUE(IsClipboardFormatAvailable(rtf));
    ASSERT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(GetClipboardData(rtf), nullptr) << "data only while open";
    EXPECT_EQ(EnumClipboardFormats(0), 0u);
}

TEST_F(Clipboard, GlobalBlocksAndInjectedFailures)
{
    HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, 5);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 5u);
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    EXPECT_EQ(std::string(bytes, 5), std::string(5, '\0'));
    // FALSE is no failure here: GlobalUnlock returns it when the last lock is gone.
    EXPECT_FALSE(GlobalUnlock(block)) << "no lock left";
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u) << "a freed handle has no size";
    EXPECT_EQ(GlobalLock(block), nullptr);

    // The number is how many calls are let through before one fails, so the second allocation
    // fails and the third works again. Without a number, as for kOpen below, the very next call
    // fails.
    user32test::FailCall(user32test::Call::kGlobalAlloc, 1);
    HGLOBAL first = GlobalAlloc(GMEM_MOVEABLE, 1);
    EXPECT_NE(first, nullptr) << "the skipped call succeeds";
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 1), nullptr) << "the next one fails";
    HGLOBAL third = GlobalAlloc(GMEM_MOVEABLE, 1);
    EXPECT_NE(third, nullptr) << "then they succeed again";
    user32test::FailCall(user32test::Call::kOpen);
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_NE(SetClipboardData(CF_TEXT, first), nullptr);
    EXPECT_TRUE(CloseClipboard());
    user32test::ResetClipboard();
    // first went to the clipboard and was freed by the reset; third was never handed over, so one
    // block more than at the start is alive. It has to be freed before TearDown counts.
    EXPECT_EQ(user32test::LiveGlobalBlocks(), blocks_ + 1) << "the clipboard freed its block, not ours";
    EXPECT_EQ(GlobalFree(third), nullptr);
}

}  // namespace
#endif
