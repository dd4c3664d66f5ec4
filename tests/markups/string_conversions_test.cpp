// ANSI text and BSTR: round trips in the ANSI code page, sized for it.
#include "markups_fixture.h"

#include <cstring>

namespace {

// Runs text through BstrToAnsi and back through AnsiToBstr and expects the source bytes again. The
// other cases pin how both conversions answer null text and a failed allocation, and the BSTR
// memory layout they build on. The ANSI result is itself released with SysFreeString, so one
// allocation switch can make either direction fail.
class Strings : public MarkupsTest {};

TEST_F(Strings, RoundTripsKeepEveryCharacter)
{
    struct Case {
        const OLECHAR* text;
        const char* why;
    };
    // Degree, plus-minus and diameter signs: single bytes in a Western page, two in UTF-8.
    static const OLECHAR kTolerance[] = {0x00D8, '1', '2', ' ', 0x00B1, '0', '.', '1', 0x00B0, 0};
    static const OLECHAR kPlain[] = {'L', 'e', 'a', 'd', 'e', 'r', ' ', '7', 0};
    static const OLECHAR kEmpty[] = {0};
    const Case cases[] = {
        {kPlain, "ASCII text"},
        {kTolerance, "drafting signs that need more than one byte in a multi-byte page"},
        {kEmpty, "the empty string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        BSTR wide = SysAllocString(c.text);
        char* narrow = nullptr;
        ASSERT_EQ(BstrToAnsi(wide, &narrow), S_OK);
        ASSERT_NE(narrow, nullptr);
        // WideCharToMultiByte fails for a source length of 0, so the empty case is answered by
        // hand. With an explicit length the count leaves out the terminator and compares directly
        // with strlen: "Leader 7" needs 8.
        const int needed = SysStringLen(wide) == 0
                               ? 0
                               : WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(SysStringLen(wide)), nullptr, 0,
                                                     nullptr, nullptr);
        EXPECT_EQ(static_cast<int>(std::strlen(narrow)), needed) << "sized for the code page";
        BSTR back = nullptr;
        ASSERT_EQ(AnsiToBstr(narrow, &back), S_OK);
        ASSERT_EQ(SysStringLen(back), SysStringLen(wide));
        // The lengths were matched first, so this compares the characters and stays inside both
        // strings.
        EXPECT_EQ(std::memcmp(back, wide, SysStringByteLen(wide)), 0);
        SysFreeString(back);
        // The narrow text lives in a BSTR allocation, hence the cast; free or delete would not
        // match it.
        SysFreeString(reinterpret_cast<BSTR>(narrow));
        SysFreeString(wide);
    }
}

TEST_F(Strings, NullTextGivesNullAndSuccess)
{
    // A non-null start value proves that the call itself stores the null.
    BSTR wide = reinterpret_cast<BSTR>(static_cast<ULONG_PTR>(1));
    EXPECT_EQ(AnsiToBstr(nullptr, &wide), S_OK);
    EXPECT_EQ(wide, nullptr);
    char* narrow = reinterpret_cast<char*>(static_cast<ULONG_PTR>(1));
    EXPECT_EQ(BstrToAnsi(nullptr, &narrow), S_OK);
    EXPECT_EQ(narrow, nullptr);
}

TEST_F(Strings, NoMemoryForTheStringIsReported)
{
    if (!comapi::CountsLiveObjects())
        GTEST_SKIP() << "the real oleaut32 can not be made to fail";
    static const OLECHAR kText[] = {'a', 0x00B1, 0};
    // Allocated before the failure is armed, so that the conversion's own allocation is the one to
    // fail.
    BSTR wide = SysAllocString(kText);
    comapi::FailBstrAllocation(1);
    char* narrow = reinterpret_cast<char*>(static_cast<ULONG_PTR>(1));
    EXPECT_EQ(BstrToAnsi(wide, &narrow), E_OUTOFMEMORY);
    EXPECT_EQ(narrow, nullptr);
    comapi::FailBstrAllocation(1);
    BSTR back = reinterpret_cast<BSTR>(static_cast<ULONG_PTR>(1));
    EXPECT_EQ(AnsiToBstr("abc", &back), E_OUTOFMEMORY);
    EXPECT_EQ(back, nullptr);
    comapi::FailBstrAllocation(0);
    SysFreeString(wide);
}

TEST_F(Strings, BstrKeepsItsByteLengthBeforeTheCharacters)
{
    static const OLECHAR kText[] = {'a', 'b', 'c', 0};
    BSTR text = SysAllocString(kText);
    DWORD stored = 0;
    std::memcpy(&stored, reinterpret_cast<const BYTE*>(text) - 4, 4);
    // Three characters of two bytes each; the terminator is not counted.
    EXPECT_EQ(stored, 6u);
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(text[3], 0);
    EXPECT_EQ(sizeof(OLECHAR), 2u);
    SysFreeString(text);
}

}  // namespace
