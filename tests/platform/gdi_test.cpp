// The GDI calls as the text layout uses them: fonts and their metrics, text output, shapes,
// raster operations and pixels.  The same tests run against our layer on Linux and against
// the real GDI on Windows; where the two may differ in detail (anti-aliasing, font choice)
// the tests check what every GDI must give.
#include "gdiapi.h"
#include "user32api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// COLORREF comparisons with these constants mask the pixel with 0xFFFFFF first, so only the three
// colour bytes decide and the high byte is ignored.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A pixel counts as ink when it is clearly darker than the white page.
bool IsInk(COLORREF pixel)
{
    // The three channels are summed and compared with 480, an average of 160 per channel. Mid-grey
    // (128, 128, 128) sums to 384 and is ink; a faint anti-aliased edge of (200, 200, 200) sums to
    // 600 and is not. Pure red or blue sums to 255 and would count as ink too.
    return pixel != CLR_INVALID && GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 3 * 160;
}

// With no ink found the box stays inside out: left and top at 1 << 30, right and bottom at -1. A
// lower-bound check on left or an upper-bound check on right then passes by itself, so a test must
// check count as well.
struct InkBox {
    int count = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive bounds
};

// Scans x from 0 to width - 1 and y from 0 to height - 1 with one GetPixel per pixel, 28800 calls
// for the fixture's image. It sees everything drawn on the page so far, so a test that measures
// text needs a page holding nothing else.
InkBox InkOf(HDC dc, int width, int height)
{
    InkBox box;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (IsInk(GetPixel(dc, x, y))) {
                ++box.count;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// A positive height asks for a cell height, a negative one for an em height, and 0 for the default
// size. Escapement is in tenths of a degree. The caller owns the returned font, and has to select
// it out of the device context before deleting it.
HFONT MakeFont(const char* face, LONG height, LONG weight, LONG escapement = 0)
{
    LOGFONTA logfont;
    // Zeroing leaves the fields not set below at their defaults. It also terminates the face name,
    // since strncpy writes at most LF_FACESIZE - 1 characters and adds no terminator to a name
    // that fills that space.
    std::memset(&logfont, 0, sizeof logfont);
    logfont.lfHeight = height;
    logfont.lfWeight = weight;
    logfont.lfEscapement = escapement;
    std::strncpy(logfont.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&logfont);
}

// Each test gets a new white image with its own device context, so selected objects, modes and
// pixels don't carry over from one test to the next. Fonts, pens and brushes are not tracked here:
// each test deletes those it creates.
class Gdi : public ::testing::Test {
protected:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 120;
    void SetUp() override
    {
        dc_ = gdiimage::CreateImageDC(kWidth, kHeight);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests use dc_
        // without checking it again.
        ASSERT_NE(dc_, nullptr);
    }
    void TearDown() override { gdiimage::DeleteImageDC(dc_); }
    HDC dc_ = nullptr;
};

TEST_F(Gdi, ImageStartsWhite)
{
    EXPECT_EQ(InkOf(dc_, kWidth, kHeight).count, 0);
    EXPECT_EQ(GetPixel(dc_, 0, 0) & 0xFFFFFF, kWhite);
    // Valid columns run from 0 to kWidth - 1, so x = 240 is the first one outside.
    EXPECT_EQ(GetPixel(dc_, kWidth, 0), CLR_INVALID) << "outside the image";
}

TEST_F(Gdi, MetricsAndExtentsAgree)
{
    struct Case {
        const char* face;
        LONG height;
        const char* why;
    };
    const Case cases[] = {
        {"Courier New", 0, "the device's default size"},
        {"Courier New", 24, "a cell height"},
        {"Arial", -20, "an em size"},
    };
    for (const Case& c : cases) {
        HFONT font = MakeFont(c.face, c.height, FW_NORMAL);
        ASSERT_NE(font, nullptr) << c.why;
        HGDIOBJ old = SelectObject(dc_, font);
        ASSERT_NE(old, nullptr) << c.why;
        TEXTMETRICA tm;
        ASSERT_TRUE(GetTextMetricsA(dc_, &tm)) << c.why;
        EXPECT_GT(tm.tmHeight, 0) << c.why;
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight) << c.why;
        // Only a positive request names the cell height that tmHeight reports, so the zero and
        // negative cases skip this check. For 24, a result of 23, 24 or 25 passes.
        if (c.height > 0) {
            EXPECT_NEAR(tm.tmHeight, c.height, 1) << c.why;
        }
        EXPECT_EQ(tm.tmBreakChar, ' ') << c.why;
        const char text[] = "Wrap me";
        INT widths[sizeof text - 1] = {};
        LONG sum = 0;
        // The array has 8 bytes with its terminator, so the condition stops the loop after the 7
        // visible characters.
        for (size_t i = 0; i + 1 < sizeof text; ++i) {
            // First and last character are the same, so exactly one width is written. The cast to
            // unsigned char keeps a character code above 127 from turning negative where char is
            // signed.
            ASSERT_TRUE(GetCharWidthA(dc_, (unsigned char)text[i], (unsigned char)text[i], &widths[i])) << c.why;
            EXPECT_GT(widths[i], 0) << c.why;
            sum += widths[i];
        }
        SIZE extent{0, 0};
        ASSERT_TRUE(GetTextExtentPointA(dc_, text, (int)sizeof text - 1, &extent)) << c.why;
        // This equality lets a caller find where a line breaks by adding up character widths,
        // without measuring each candidate piece again. Kerning or rounding applied to the whole
        // string would break it.
        EXPECT_EQ(extent.cx, sum) << c.why << ": a piece measures as the sum of its characters";
        EXPECT_EQ(extent.cy, tm.tmHeight) << c.why;
        // The old font goes back first, because an object still selected into a device context
        // can't be deleted and the check below would fail.
        SelectObject(dc_, old);
        EXPECT_TRUE(DeleteObject(font)) << c.why;
    }
}

TEST_F(Gdi, TextInkLiesInsideItsCell)
{
    HFONT font = MakeFont("Courier New", 20, FW_NORMAL);
    HGDIOBJ old = SelectObject(dc_, font);
    // In transparent mode only the glyph strokes change pixels, so the ink box measures the
    // letters and not a painted cell.
    SetBkMode(dc_, TRANSPARENT);
    const char text[] = "Hello";
    SIZE extent{0, 0};
    GetTextExtentPointA(dc_, text, 5, &extent);
    ASSERT_TRUE(TextOutA(dc_, 30, 40, text, 5));
    const InkBox ink = InkOf(dc_, kWidth, kHeight);
    EXPECT_GT(ink.count, 20) << "the text is drawn";
    // One pixel of slack on each side allows for strokes or smoothing that spill slightly over the
    // advance width. The top gets none: with the default alignment y = 40 is the top of the cell,
    // above the letters.
    EXPECT_GE(ink.left, 30 - 1);
    EXPECT_LE(ink.right, 30 + extent.cx + 1);
    EXPECT_GE(ink.top, 40);
    EXPECT_LE(ink.bottom, 40 + extent.cy);
    SelectObject(dc_, old);
    DeleteObject(font);
}

TEST_F(Gdi, BoldInksMoreThanPlain)
{
    int counts[2] = {0, 0};
    LONG extents[2] = {0, 0};
    const LONG weights[2] = {FW_NORMAL, FW_BOLD};
    for (int k = 0; k < 2; ++k) {
        // Each weight is drawn on an image of its own. On a shared page the second count would
        // include the ink of the first.
        HDC dc = gdiimage::CreateImageDC(kWidth, kHeight);
        HFONT font = MakeFont("Arial", 24, weights[k]);
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        TextOutA(dc, 5, 5, "Bold text", 9);
        SIZE extent{0, 0};
        GetTextExtentPointA(dc, "Bold text", 9, &extent);
        extents[k] = extent.cx;
        counts[k] = InkOf(dc, kWidth, kHeight).count;
        SelectObject(dc, old);
        DeleteObject(font);
        gdiimage::DeleteImageDC(dc);
    }
    EXPECT_GT(counts[1], counts[0]) << "bold strokes are heavier";
    EXPECT_GE(extents[1], extents[0]) << "bold text is at least as wide";
#if !defined(_WIN32)
    // Stricter than the check above, which accepts equal widths; it is compiled only for the layer
    // used off Windows.
    EXPECT_GT(extents[1], extents[0]) << "the bold face has wider advances";
#endif
}

TEST_F(Gdi, EscapementTurnsTheLine)
{
    // 90 degrees: the line runs up the page from the reference point, the cell to its right.
    HFONT font = MakeFont("Arial", 20, FW_NORMAL, 900);
    HGDIOBJ old = SelectObject(dc_, font);
    SetBkMode(dc_, TRANSPARENT);
    SIZE extent{0, 0};
    // The extent is measured along the text, whatever its rotation. For this upright line cx
    // therefore limits the vertical reach and cy the horizontal one, which is why the two swap
    // places in the bounds below.
    GetTextExtentPointA(dc_, "Upwards", 7, &extent);
    TextOutA(dc_, 60, 110, "Upwards", 7);
    const InkBox ink = InkOf(dc_, kWidth, kHeight);
    EXPECT_GT(ink.count, 20);
    EXPECT_GE(ink.left, 60 - 2);
    EXPECT_LE(ink.right, 60 + extent.cy + 2);
    EXPECT_LE(ink.bottom, 110 + 2);
    EXPECT_GE(ink.top, 110 - extent.cx - 2);
    EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left) << "taller than wide";
    SelectObject(dc_, old);
    DeleteObject(font);
}

TEST_F(Gdi, RectangleFillsInsideItsBorder)
{
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ oldPen = SelectObject(dc_, pen);
    HGDIOBJ oldBrush = SelectObject(dc_, brush);
    // Right and bottom are exclusive, so the box covers x 10 to 49 and y 20 to 39, and the
    // one-pixel border lies on the outermost of those pixels. The cases probe both sides of these
    // limits.
    ASSERT_TRUE(Rectangle(dc_, 10, 20, 50, 40));
    struct Case {
        int x, y;
        COLORREF colour;
        const char* why;
    };
    const Case cases[] = {
        {10, 20, RGB(255, 0, 0), "top-left corner is border"},
        {49, 39, RGB(255, 0, 0), "bottom-right corner inside is border"},
        {30, 30, RGB(0, 0, 255), "inside is brush"},
        {50, 30, kWhite, "the right edge is excluded"},
        {30, 40, kWhite, "the bottom edge is excluded"},
        {9, 30, kWhite, "left of the box"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPixel(dc_, c.x, c.y) & 0xFFFFFF, c.colour) << c.why;
    SelectObject(dc_, oldPen);
    SelectObject(dc_, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// Shapes reaching far beyond the image draw only what falls on it, as quickly as shapes inside
// it: a view zoomed onto a box can hand the device any coordinates.
TEST_F(Gdi, ShapesFarBeyondTheImageAreCutToIt)
{
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ oldPen = SelectObject(dc_, pen);
    HGDIOBJ oldBrush = SelectObject(dc_, brush);
    // Close to the 32-bit limit of 2147483647. The rectangle's width, 4000000000, no longer fits
    // in a signed 32-bit integer, so code that subtracts the edges in that type would overflow.
    constexpr int kFar = 2000000000;
    ASSERT_TRUE(Rectangle(dc_, -kFar, -kFar, kFar, kFar));
    EXPECT_EQ(GetPixel(dc_, 0, 0) & 0xFFFFFF, RGB(0, 0, 255)) << "the border lies outside";
    EXPECT_EQ(GetPixel(dc_, kWidth - 1, kHeight - 1) & 0xFFFFFF, RGB(0, 0, 255));
    // Wipes the blue page with a white fill before the next shape. The red pen is still selected,
    // so the outermost pixels of the image turn red; the points probed later lie inside them.
    SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    ASSERT_TRUE(Rectangle(dc_, 0, 0, kWidth, kHeight));
    SelectObject(dc_, brush);
    const POINT corners[4] = {{-kFar, 10}, {kFar, 10}, {kFar, 30}, {-kFar, 30}};
    ASSERT_TRUE(Polygon(dc_, corners, 4));
    EXPECT_EQ(GetPixel(dc_, kWidth / 2, 20) & 0xFFFFFF, RGB(0, 0, 255)) << "inside the band";
    EXPECT_EQ(GetPixel(dc_, kWidth / 2, 10) & 0xFFFFFF, RGB(255, 0, 0)) << "on its upper side";
    EXPECT_EQ(GetPixel(dc_, kWidth / 2, 40) & 0xFFFFFF, kWhite) << "below the band";
    // A line across the whole image from far outside it, on the image's diagonal.
    ASSERT_TRUE(MoveToEx(dc_, -kFar / 2, -kFar / 2, nullptr));
    // Halving kFar keeps the difference between the end points at 2000000000 on each axis, which
    // fits in 32 bits. Both ends have x equal to y, so the line passes through (60, 60), well
    // below the band that ends at y = 30.
    ASSERT_TRUE(LineTo(dc_, kFar / 2, kFar / 2));
    EXPECT_EQ(GetPixel(dc_, 60, 60) & 0xFFFFFF, RGB(255, 0, 0)) << "on the diagonal";
    EXPECT_EQ(GetPixel(dc_, 62, 60) & 0xFFFFFF, kWhite) << "beside it";
    SelectObject(dc_, oldPen);
    SelectObject(dc_, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST_F(Gdi, PolygonFillsATriangle)
{
    // A pen of width 0 draws a line one pixel wide.
    HPEN pen = CreatePen(PS_SOLID, 0, kBlack);
    HBRUSH brush = CreateSolidBrush(RGB(0, 128, 0));
    HGDIOBJ oldPen = SelectObject(dc_, pen);
    HGDIOBJ oldBrush = SelectObject(dc_, brush);
    // Polygon closes the figure from the last point back to the first, which makes the upright
    // side at x = 20. The slanted side has y = 10 + 0.9 * (x - 20): at x = 40 that is 28, so (40,
    // 80) is inside; at x = 110 it is 91, so (110, 20) is outside.
    const POINT points[3] = {{20, 100}, {120, 100}, {20, 10}};
    ASSERT_TRUE(Polygon(dc_, points, 3));
    EXPECT_EQ(GetPixel(dc_, 40, 80) & 0xFFFFFF, RGB(0, 128, 0)) << "inside";
    EXPECT_EQ(GetPixel(dc_, 110, 20) & 0xFFFFFF, kWhite) << "beyond the slanted side";
    EXPECT_EQ(GetPixel(dc_, 20, 50) & 0xFFFFFF, kBlack) << "on the upright side";
    SelectObject(dc_, oldPen);
    SelectObject(dc_, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST_F(Gdi, InvertingTwiceRestores)
{
    SetPixel(dc_, 15, 15, RGB(10, 20, 30));
    // R2_NOT inverts the destination and ignores the pen and brush colours, so the default objects
    // will do. Each channel becomes 255 minus itself: (10, 20, 30) gives (245, 235, 225).
    const int previous = SetROP2(dc_, R2_NOT);
    EXPECT_EQ(previous, R2_COPYPEN);
    Rectangle(dc_, 5, 5, 30, 30);
    EXPECT_EQ(GetPixel(dc_, 15, 15) & 0xFFFFFF, RGB(245, 235, 225)) << "inverted once";
    // Border and interior must not overlap. A pixel touched by both would be inverted twice in one
    // call and still be white here.
    EXPECT_EQ(GetPixel(dc_, 5, 5) & 0xFFFFFF, kBlack) << "the border is inverted once too";
    Rectangle(dc_, 5, 5, 30, 30);
    EXPECT_EQ(GetPixel(dc_, 15, 15) & 0xFFFFFF, RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(dc_, 5, 5) & 0xFFFFFF, kWhite);
    EXPECT_EQ(SetROP2(dc_, previous), R2_NOT);
}

TEST_F(Gdi, StatesReturnTheirPreviousValues)
{
    EXPECT_EQ(SetBkMode(dc_, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(dc_, OPAQUE), TRANSPARENT);
    // The first call only plants a known colour; the second one's return value shows that it was
    // stored.
    SetBkColor(dc_, RGB(1, 2, 3));
    EXPECT_EQ(SetBkColor(dc_, kWhite) & 0xFFFFFF, RGB(1, 2, 3));
    SetTextColor(dc_, RGB(4, 5, 6));
    EXPECT_EQ(SetTextColor(dc_, kBlack) & 0xFFFFFF, RGB(4, 5, 6));
}

TEST_F(Gdi, OpaqueTextPaintsItsBackground)
{
    HFONT font = MakeFont("Courier New", 20, FW_NORMAL);
    HGDIOBJ old = SelectObject(dc_, font);
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, RGB(255, 255, 0));
    // Blanks have no strokes, so a yellow pixel can only come from the background fill. The cell
    // starts at (10, 10), which puts (12, 15) inside it.
    TextOutA(dc_, 10, 10, "  ", 2);
    EXPECT_EQ(GetPixel(dc_, 12, 15) & 0xFFFFFF, RGB(255, 255, 0)) << "the cell of blanks";
    EXPECT_EQ(GetPixel(dc_, 5, 5) & 0xFFFFFF, kWhite) << "outside the cell";
    SelectObject(dc_, old);
    DeleteObject(font);
}

TEST(SystemColours, WindowIsLightAndTextDark)
{
    const DWORD window = GetSysColor(COLOR_WINDOW);
    const DWORD text = GetSysColor(COLOR_WINDOWTEXT);
    // Only the brightness sums are compared, because the actual colours depend on the user's
    // colour scheme.
    EXPECT_GT(GetRValue(window) + GetGValue(window) + GetBValue(window),
              GetRValue(text) + GetGValue(text) + GetBValue(text));
}

TEST(KeysAndBeep, ReleasedKeyAndBeep)
{
    // GetKeyState sets the high bit of a signed 16-bit value while a key is down, so a pressed key
    // reads as negative.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "no one holds Shift in a test";
    EXPECT_TRUE(MessageBeep(MB_OK));
}

#if !defined(_WIN32)
TEST_F(Gdi, HandlesAreChecked)
{
    // Counts are compared with this starting value, since other objects may already be alive.
    const long live = gdiimage::LiveObjects();
    HPEN pen = CreatePen(PS_SOLID, 1, kBlack);
    EXPECT_EQ(gdiimage::LiveObjects(), live + 1);
    HGDIOBJ old = SelectObject(dc_, pen);
    EXPECT_FALSE(DeleteObject(pen)) << "an object in use is kept";
    SelectObject(dc_, old);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(gdiimage::LiveObjects(), live);
    EXPECT_FALSE(DeleteObject(pen)) << "a deleted handle is refused";
    EXPECT_EQ(SelectObject(dc_, pen), nullptr);
    // A real handle of the wrong kind, which shows that the kind is checked and not just whether
    // the handle is null.
    EXPECT_FALSE(TextOutA(reinterpret_cast<HDC>(pen), 0, 0, "x", 1)) << "not a device context";
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects survive deletion";
    EXPECT_NE(SelectObject(dc_, GetStockObject(BLACK_PEN)), nullptr);
}

TEST_F(Gdi, PngHoldsTheImage)
{
    Rectangle(dc_, 0, 0, 10, 10);
    const std::string path = "gdi_test_image.png";
    ASSERT_TRUE(gdiimage::WriteImagePng(dc_, path.c_str()));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char signature[8] = {};
    EXPECT_EQ(std::fread(signature, 1, 8, file), 8u);
    std::fclose(file);
    // Eight bytes are compared by explicit length, as the signature every PNG file starts with.
    EXPECT_EQ(std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8), 0);
    std::remove(path.c_str());
    EXPECT_FALSE(gdiimage::WriteImagePng(dc_, "no/such/folder/image.png")) << "an unwritable path";
    EXPECT_FALSE(gdiimage::WriteImagePng(nullptr, path.c_str()));
}

TEST(Caret, ShowsNestAndFollowsItsWindow)
{
    user32test::ResetInput();
    // Just a handle value; no window is created for it.
    HWND window = reinterpret_cast<HWND>(0x1234);
    EXPECT_FALSE(ShowCaret(window)) << "no caret yet";
    ASSERT_TRUE(CreateCaret(window, nullptr, 2, 16));
    EXPECT_FALSE(user32test::Caret().visible) << "a new caret is hidden";
    EXPECT_TRUE(ShowCaret(window));
    EXPECT_TRUE(user32test::Caret().visible);
    EXPECT_TRUE(HideCaret(window));
    // Hides add up: the caret was shown once and is now hidden twice, so the single show that
    // follows leaves it hidden.
    EXPECT_TRUE(HideCaret(window));
    EXPECT_TRUE(ShowCaret(window));
    EXPECT_FALSE(user32test::Caret().visible) << "two hides need two shows";
    EXPECT_FALSE(ShowCaret(reinterpret_cast<HWND>(0x99))) << "another window's caret";
    EXPECT_TRUE(SetCaretPos(7, 9));
    POINT where{0, 0};
    EXPECT_TRUE(GetCaretPos(&where));
    EXPECT_EQ(where.x, 7);
    EXPECT_EQ(where.y, 9);
    EXPECT_EQ(user32test::Caret().height, 16);
    EXPECT_TRUE(DestroyCaret());
    EXPECT_FALSE(user32test::Caret().exists);
    EXPECT_EQ(SetFocus(window), nullptr);
    EXPECT_EQ(GetFocus(), window);
    // Caret, focus and key states outlive a test, so they are reset for whichever test runs next.
    user32test::ResetInput();
}

TEST(KeysAndBeep, KeyStatesAndBeepsAreSeen)
{
    user32test::ResetInput();
    user32test::SetKeyState(VK_SHIFT, true);
    // The key is up but toggled on, so only the low bit is set and the state reads as exactly 1.
    user32test::SetKeyState(VK_CAPITAL, false, true);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0) << "pressed: high bit";
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 1) << "toggled: low bit";
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
    const long beeps = user32test::BeepCount();
    MessageBeep(MB_ICONEXCLAMATION);
    EXPECT_EQ(user32test::BeepCount(), beeps + 1);
    EXPECT_EQ(user32test::LastBeep(), (UINT)MB_ICONEXCLAMATION);
    user32test::ResetInput();
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
}
#endif

}  // namespace
