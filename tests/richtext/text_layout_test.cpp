// The layout of a text box: line breaks, word wrap, heights, range widths, anchors, and the
// drawing into an image checked by where the ink lands.  The view is an image of 480 x 320
// pixels showing the model from (0, 160) at 2 pixels per model unit.
#include "text_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using richtext::ImageViewDevice;
using richtext::TextBoxFrame;
using richtext::TextLine;
using richtext::TextLineArray;
using richtext_test::SetText;

constexpr int kWidth = 480;
constexpr int kHeight = 320;
// At 2 pixels per unit the image covers x from 0 to 240 and y from 160 down to 0, since model y
// grows upwards and pixel rows grow downwards.
constexpr double kLeft = 0.0;
constexpr double kTop = 160.0;
constexpr double kPixelsPerUnit = 2.0;
constexpr double kPi = 3.14159265358979323846;

// The character indices of a line, both ends included. An empty line cannot be told from a line of
// one character: for the text "a\rb\r" the last line is {4, 4}, although index 4 is already past
// the end of the text.
struct Span {
    int32_t first;
    int32_t last;
};

// A view object that refuses the view device, or a device whose matrices fail.
class RefusingView final : public richtext::IViewDevice {
public:
    explicit RefusingView(bool answerQuery) : answerQuery_(answerQuery) {}
    RICHTEXT_COM_METHOD(richtext::ComResult) QueryInterface(const richtext::InterfaceId&, void** object) override
    {
        *object = nullptr;
        if (!answerQuery_)
            return richtext::ENUM_NO_INTERFACE;
        *object = static_cast<richtext::IViewDevice*>(this);
        return richtext::ENUM_OK;
    }
    // The counts are fixed because the object lives on the test's stack and must not delete itself
    // when a caller releases it.
    RICHTEXT_COM_METHOD(richtext::ComCount) AddRef() override { return 1; }
    RICHTEXT_COM_METHOD(richtext::ComCount) Release() override { return 1; }
    RICHTEXT_COM_METHOD(richtext::ComResult) GetDeviceContext(HDC*) override { return richtext::ENUM_FAIL; }
    RICHTEXT_COM_METHOD(richtext::ComResult) ReleaseDeviceContext() override { return richtext::ENUM_OK; }
    RICHTEXT_COM_METHOD(richtext::ComResult) GetModelScale(double*) override { return richtext::ENUM_FAIL; }
    RICHTEXT_COM_METHOD(richtext::ComResult) GetViewMatrices(tagG4x4*, tagG4x4*) override { return kMatricesFailed; }
    // A code of its own, different from LAYOUT_FAIL and from the ENUM_FAIL of the other methods,
    // so a test can tell that exactly the result of GetViewMatrices was passed on.
    static constexpr richtext::ComResult kMatricesFailed = static_cast<richtext::ComResult>(0x80040201u);

private:
    bool answerQuery_;
};

// Gives each test a fresh view and two measures taken from it, the width of "x" and the height of
// one line. Expectations are stated in these measures, so they hold for whatever font the device
// supplies. Lay is the common path: text to document, document to lines, lines to spans.
class TextLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        view_ = ImageViewDevice::Create(kWidth, kHeight, kLeft, kTop, kPixelsPerUnit);
        ASSERT_NE(view_, nullptr);
        double width = 0.0;
        ASSERT_EQ(richtext::TextWidth(view_, u"x", 1, &width), richtext::LAYOUT_OK);
        charWidth_ = width;
        ASSERT_GT(charWidth_, 0.0);
        richtext::CTextDocument probe;
        SetText(probe, u"x");
        TextLineArray lines;
        // With one unwrapped line, the height of the whole text is the height of a line. Nothing
        // is drawn, so the image stays blank for the test.
        ASSERT_EQ(richtext::LayoutAndDraw(probe, view_, Frame(0.0), false, &lineHeight_, lines), richtext::LAYOUT_OK);
        ASSERT_GT(lineHeight_, 0.0);
    }
    void TearDown() override
    {
        EXPECT_EQ(view_->LentContexts(), 0) << "every device context is given back";
        view_->Release();
    }
    TextBoxFrame Frame(double width, double height = 0.0, double angle = 0.0, uint8_t anchor = 0) const
    {
        TextBoxFrame frame;
        // The origin is the frame's top-left corner and the text hangs down from it. In pixels it
        // is (20 - 0) * 2 = 40 across and (160 - 140) * 2 = 40 down. A width of 0 turns wrapping
        // off.
        frame.origin = tagGPosition2d{20.0, 140.0};
        frame.width = width;
        frame.height = height;
        frame.angle = angle;
        frame.anchor = anchor;
        return frame;
    }
    std::vector<Span> Lay(const std::u16string& text, const TextBoxFrame& frame, bool draw, double* height = nullptr)
    {
        richtext::CTextDocument document;
        SetText(document, text);
        TextLineArray lines;
        EXPECT_EQ(richtext::LayoutAndDraw(document, view_, frame, draw, height, lines), richtext::LAYOUT_OK);
        std::vector<Span> spans;
        for (int32_t i = 0; i < lines.Count(); ++i) {
            // All lines have to share the height found in SetUp, which lets the tests compute
            // positions as line number times lineHeight_.
            EXPECT_DOUBLE_EQ(lines[i].lineHeight, lineHeight_);
            spans.push_back(Span{lines[i].first, lines[i].last});
        }
        return spans;
    }
    static bool IsInk(COLORREF pixel) { return GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 3 * 160; }
    // The model position of a pixel's centre.
    static tagGPosition2d ModelOf(int x, int y)
    {
        return tagGPosition2d{kLeft + (x + 0.5) / kPixelsPerUnit, kTop - (y + 0.5) / kPixelsPerUnit};
    }

    ImageViewDevice* view_ = nullptr;
    double charWidth_ = 0.0;
    double lineHeight_ = 0.0;
};

// Turns spans into text, {{0, 7}, {8, 10}} into "{0,7}{8,10}", so that one comparison covers the
// number of lines and their bounds, and a failure prints both lists.
std::string Describe(const std::vector<Span>& spans)
{
    std::string out;
    for (const Span& s : spans)
        out += "{" + std::to_string(s.first) + "," + std::to_string(s.last) + "}";
    return out;
}

TEST_F(TextLayout, BreaksAndWrapsLines)
{
    // The box width is the width of `fits` plus `extra` times the width of `x`, so that the
    // breaks do not depend on the face the device picks.
    struct Case {
        std::u16string text;
        std::u16string fits;  // empty and extra 0: not wrapped
        double extra;
        std::vector<Span> lines;
        const char* why;
    };
    // The lines of a case join without gaps, since blanks, LF and CR belong to the line they end.
    // For "hello world" in the width of "hello wo", the break goes back to the blank at index 5,
    // giving {0, 5} and {6, 10}. Text exactly as wide as the box counts as not fitting: in the
    // width of "ab " the blank at index 2 moves down. That is why the wide box gets one extra
    // character. Ten letters in a box of 4.5 split 4, 4 and 2.
    const Case cases[] = {
        {u"abc def\rxyz", u"", 0, {{0, 7}, {8, 10}}, "unwrapped: one line per paragraph, the CR on it"},
        {u"ab\ncd", u"", 0, {{0, 2}, {3, 4}}, "an LF breaks an unwrapped line and stays on the first"},
        {u"hello world", u"hello wo", 0, {{0, 5}, {6, 10}}, "a word that does not fit moves down"},
        {u"hello world", u"hello world", 1, {{0, 10}}, "a wide box keeps one line"},
        {u"aaaaaaaaaa", u"aaaa", 0.5, {{0, 3}, {4, 7}, {8, 9}}, "a word wider than the box breaks before reaching it"},
        {u"ab ab ab", u"ab ", 0.5, {{0, 2}, {3, 5}, {6, 7}}, "the blanks stay on the line they end"},
        {u"ab a", u"ab ", 0, {{0, 1}, {2, 3}}, "a blank that reaches the width starts the next line"},
        {u"a\rb\r", u"", 0, {{0, 1}, {2, 3}, {4, 4}}, "an empty last paragraph still has its line"},
        {u"ab", u"", 0.5, {{0, 0}, {1, 1}}, "a box narrower than a character: one on each line, no empty line"},
        {u"a  b", u"", 0.5, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, "blanks wider than the box take a line each"},
        {u"", u"", 0, {{0, 0}}, "an empty text has one line"},
        {u"ab cd\ref", u"ab c", 0, {{0, 2}, {3, 5}, {6, 7}}, "wrapped paragraphs number on from each other"},
    };
    for (const Case& c : cases) {
        double width = 0.0;
        ASSERT_EQ(richtext::TextWidth(view_, c.fits.data(), static_cast<int32_t>(c.fits.size()), &width),
                  richtext::LAYOUT_OK);
        const std::vector<Span> spans = Lay(c.text, Frame(width + c.extra * charWidth_), false);
        EXPECT_EQ(Describe(spans), Describe(c.lines)) << c.why;
    }
}

TEST_F(TextLayout, HeightIsLinesTimesLineHeight)
{
    struct Case {
        std::u16string text;
        std::u16string fits;  // the box width; empty: not wrapped
        int lines;
        const char* why;
    };
    // In the second case the box is exactly as wide as "ab a", so the second "a" no longer fits
    // and the line breaks after the blank. The same happens again, which leaves "ab ", "ab " and
    // "ab".
    const Case cases[] = {
        {u"one\rtwo\r", u"", 3, "three paragraphs, the last empty"},
        {u"ab ab ab", u"ab a", 3, "three wrapped lines"},
        {u"x", u"", 1, "one line"},
    };
    for (const Case& c : cases) {
        double width = 0.0;
        richtext::TextWidth(view_, c.fits.data(), static_cast<int32_t>(c.fits.size()), &width);
        double height = 0.0;
        Lay(c.text, Frame(width), false, &height);
        EXPECT_NEAR(height, c.lines * lineHeight_, 1e-9) << c.why;
    }
}

TEST_F(TextLayout, RangeWidthsAddUp)
{
    richtext::CTextDocument document;
    // The CRs are at 4 and 9 and the last index is 11. The range 2 to 6 therefore takes in c, d,
    // the CR, e and f.
    SetText(document, u"abcd\refgh\rij");
    struct Case {
        int32_t first, last;
        double chars;
        const char* why;
    };
    const Case cases[] = {
        {0, 3, 4, "within one paragraph"},
        {1, 1, 1, "one character"},
        {2, 6, 5, "across a paragraph end, the CR measured in"},
        {0, 11, 12, "the whole text"},
        {3, 2, 0, "an empty range"},
    };
    for (const Case& c : cases) {
        // Starts at a value no measurement gives, so the empty range passes only if its width is
        // really written as 0.
        double width = -1.0;
        ASSERT_EQ(richtext::MeasureRange(document, c.first, c.last, view_, &width), richtext::LAYOUT_OK) << c.why;
        double sum = 0.0;
        if (c.chars > 0) {
            // The CR has a width of its own in some fonts: compare with the pieces measured apart.
            richtext::CTextString text = document.Text();
            for (int32_t i = c.first; i <= c.last; ++i) {
                double w = 0.0;
                richtext::TextWidth(view_, text.Buffer() + i, 1, &w);
                sum += w;
            }
        }
        // A range is as wide as its characters measured one by one, so no kerning between
        // neighbours may enter the result.
        EXPECT_NEAR(width, sum, 1e-9) << c.why;
    }
}

TEST_F(TextLayout, FailuresReachTheCaller)
{
    richtext::CTextDocument document;
    SetText(document, u"text");
    RefusingView refusing(false);
    RefusingView failingMatrices(true);
    struct Case {
        richtext::IRunObject* view;
        int32_t expected;
        const char* why;
    };
    // The cases fail at successive stages: no object, an object without the interface, and a
    // device that answers but has no matrices. Each stage has its own code, so a caller that
    // replaced them all by one general failure would be caught.
    const Case cases[] = {
        {nullptr, richtext::LAYOUT_FAIL, "no view device object"},
        {&refusing, richtext::ENUM_NO_INTERFACE, "the object is no view device"},
        {&failingMatrices, RefusingView::kMatricesFailed, "the matrices cannot be had"},
    };
    for (const Case& c : cases) {
        TextLineArray lines;
        // The -1.0 has to survive: on failure the output is left as the caller set it, not zeroed.
        double height = -1.0;
        EXPECT_EQ(richtext::LayoutAndDraw(document, c.view, Frame(0.0), true, &height, lines), c.expected) << c.why;
        EXPECT_EQ(lines.Count(), 0) << c.why;
        EXPECT_EQ(height, -1.0) << c.why << ": no height for a failed layout";
        double width = -1.0;
        EXPECT_EQ(richtext::MeasureRange(document, 0, 3, c.view, &width), c.expected) << c.why;
        EXPECT_EQ(width, -1.0) << c.why;
    }
}

#if !defined(_WIN32)
TEST_F(TextLayout, LeavesNoObjectsBehind)
{
    // Taken after SetUp, so the objects the view itself holds are part of the base count. The
    // layout below wraps and draws, then a plain width is measured, and both have to return to
    // this count.
    const long live = gdiimage::LiveObjects();
    Lay(u"some text\rto draw", Frame(6 * charWidth_), true);
    double width = 0.0;
    richtext::TextWidth(view_, u"abc", 3, &width);
    EXPECT_EQ(gdiimage::LiveObjects(), live) << "fonts are deleted after each pass";
}
#endif

// Every ink pixel of a drawn box, in the frame's own coordinates: along the text (u) and down
// from its top (v).
struct FrameInk {
    std::vector<double> u, v;
};

// Projects each dark pixel on the frame's axes. Both are unit vectors at right angles, so two dot
// products give the distances along and across the text, and the sign of v is turned because up
// points against the line order. Upright with the origin at (20, 140), pixel (50, 60) has its
// centre at (25.25, 129.75), which gives u = 5.25 and v = 10.25.
FrameInk InkInFrame(HDC dc, const TextBoxFrame& frame, double shiftDown)
{
    tagGUnitVector2d direction{1.0, 0.0}, up{0.0, 1.0};
    richtext::RotateUnitVector(frame.angle, direction, up);
    FrameInk ink;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const COLORREF pixel = GetPixel(dc, x, y);
            // White sums to 765 and counts as paper, as does any pixel whose channels average 160
            // or more. The faint outer edge of anti-aliased letters is thus left out of the ink.
            if (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) >= 3 * 160)
                continue;
            const tagGPosition2d m{kLeft + (x + 0.5) / kPixelsPerUnit, kTop - (y + 0.5) / kPixelsPerUnit};
            const double dx = m.x - frame.origin.x, dy = m.y - frame.origin.y;
            ink.u.push_back(dx * direction.x + dy * direction.y);
            ink.v.push_back(-(dx * up.x + dy * up.y) - shiftDown);
        }
    return ink;
}

// A box far outside the view draws nothing and measures as anywhere else: device points are
// held within the range of device coordinates.
TEST_F(TextLayout, BoxFarOutsideTheViewDrawsNothing)
{
    richtext::CTextDocument document;
    SetText(document, u"far away");
    TextBoxFrame frame = Frame(0.0);
    TextLineArray nearby;
    double nearHeight = 0.0;
    // The same text inside the view is the reference. Its line count and height must come back
    // unchanged from each far position, because neither depends on the origin.
    ASSERT_EQ(richtext::LayoutAndDraw(document, view_, frame, false, &nearHeight, nearby), richtext::LAYOUT_OK);
    struct Case {
        double x, y;
        const char* why;
    };
    const Case cases[] = {
        {1e15, 1e15, "far right and above"},
        {-1e15, -1e15, "far left and below"},
        {std::nan(""), 0.0, "no position at all"},
    };
    for (const Case& c : cases) {
        frame.origin = tagGPosition2d{c.x, c.y};
        TextLineArray lines;
        double height = 0.0;
        EXPECT_EQ(richtext::LayoutAndDraw(document, view_, frame, true, &height, lines), richtext::LAYOUT_OK) << c.why;
        EXPECT_EQ(lines.Count(), nearby.Count()) << c.why;
        EXPECT_EQ(height, nearHeight) << c.why;
        // At 2 pixels per unit, 1e15 becomes 2e15, far beyond a 32-bit coordinate, and converting
        // such a value or a NaN to an integer is undefined in C++. The point must therefore be
        // limited before the conversion. The matrix only scales, as a shift would not matter at
        // this size.
        const POINT at = richtext::ModelToDevicePoint(
            tagG4x4{{kPixelsPerUnit, 0, 0, 0, 0, -kPixelsPerUnit, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}, c.x, c.y);
        // Converted to double before taking the absolute value, because the most negative integer
        // has no positive counterpart.
        EXPECT_LE(std::abs(static_cast<double>(at.x)), 1 << 30) << c.why;
        EXPECT_LE(std::abs(static_cast<double>(at.y)), 1 << 30) << c.why;
    }
    // All three cases drew into the same image, so one scan at the end covers them. Every fourth
    // pixel in each direction is read, 120 x 80 in all, and the mask drops the unused top byte of
    // the colour.
    for (int y = 0; y < kHeight; y += 4)
        for (int x = 0; x < kWidth; x += 4)
            ASSERT_EQ(GetPixel(view_->Image(), x, y) & 0xFFFFFF, RGB(255, 255, 255)) << x << ", " << y;
}

TEST_F(TextLayout, DrawsEachMeasuredLineInItsPlace)
{
    // Upright and turned boxes: every ink pixel lies on one of the measured lines, within the
    // measured width of that line, and every line with letters gets ink.
    const std::u16string text = u"The quick brown fox\rjumps over the lazy dog";
    struct Case {
        double degrees;
        const char* why;
    };
    const Case cases[] = {
        {0.0, "upright"},
        {30.0, "turned 30 degrees"},
        {-45.0, "turned back 45 degrees"},
    };
    richtext::CTextDocument document;
    SetText(document, text);
    const double margin = 2.0 / kPixelsPerUnit;  // pixel truncation and anti-aliasing
    // Filled by the first case, so the upright box has to stay first in the list: the turned ones
    // are compared with it.
    std::vector<Span> upright;
    for (const Case& c : cases) {
        // A new image for each angle, since ink left from the previous box would count as stray.
        ImageViewDevice* view = ImageViewDevice::Create(kWidth, kHeight, kLeft, kTop, kPixelsPerUnit);
        TextBoxFrame frame = Frame(11 * charWidth_, 0.0, c.degrees * kPi / 180.0);
        // Moved away from the view's top-left corner to give the turned boxes room. At 30 degrees
        // the lines rise above the origin, and at -45 degrees the later lines run to the left of
        // it.
        frame.origin = tagGPosition2d{80.0, 110.0};
        TextLineArray lines;
        double height = 0.0;
        ASSERT_EQ(richtext::LayoutAndDraw(document, view, frame, true, &height, lines), richtext::LAYOUT_OK);
        std::vector<Span> spans;
        std::vector<double> widths;
        for (int32_t i = 0; i < lines.Count(); ++i) {
            spans.push_back(Span{lines[i].first, lines[i].last});
            double w = 0.0;
            richtext::MeasureRange(document, lines[i].first, lines[i].last, view, &w);
            widths.push_back(w);
        }
        if (upright.empty())
            upright = spans;
        else
            EXPECT_EQ(Describe(spans), Describe(upright)) << c.why << ": turning does not change the lines";
        ASSERT_GE(lines.Count(), 4) << c.why << ": the box wraps";
        const FrameInk ink = InkInFrame(view->Image(), frame, 0.0);
        // Without enough ink the stray count below would be 0 for a blank image as well.
        ASSERT_GT(ink.u.size(), 100u) << c.why;
        std::vector<int> perLine(static_cast<size_t>(lines.Count()), 0);
        int stray = 0;
        for (size_t k = 0; k < ink.u.size(); ++k) {
            // lineHeight_ was measured on the fixture's view, which has the same scale as this
            // one, so it divides these distances correctly.
            const int line = static_cast<int>(std::floor(ink.v[k] / lineHeight_));
            // Ink within the margin above the first line or below the last gives an index of -1 or
            // Count(). It is credited to the nearest line, which also keeps the array accesses in
            // range.
            const int clamped = std::max(0, std::min(line, lines.Count() - 1));
            const bool onLine = ink.v[k] > -margin && ink.v[k] < height + margin;
            const bool withinWidth = ink.u[k] > -margin && ink.u[k] < widths[static_cast<size_t>(clamped)] + margin;
            if (!onLine || !withinWidth)
                ++stray;
            ++perLine[static_cast<size_t>(clamped)];
        }
        EXPECT_EQ(stray, 0) << c.why << ": ink outside the measured lines";
        for (int32_t i = 0; i < lines.Count(); ++i)
            EXPECT_GT(perLine[static_cast<size_t>(i)], 0) << c.why << " line " << i;
        view->Release();
    }
}

TEST_F(TextLayout, AnchorsPlaceTheTextInTheFrame)
{
    struct Case {
        uint8_t anchor;
        double expectedTop;  // of the first line, down from the frame's top, in lines
        const char* why;
    };
    const double frameLines = 5.0;
    // Two lines of text in a frame of five leave a slack of three. Top puts the first line at 0,
    // bottom at 3 and centre at 1.5. The anchor is a set of bits, so the last case sets both and
    // expects 3 again.
    const Case cases[] = {
        {0, 0.0, "top: the text starts at the frame's top"},
        {richtext::kAnchorBottom, frameLines - 2.0, "bottom: the last line ends on the bottom edge"},
        {richtext::kAnchorCentre, (frameLines - 2.0) / 2.0, "centre: the slack is shared"},
        {richtext::kAnchorBottom | richtext::kAnchorCentre, frameLines - 2.0, "bottom wins over centre"},
    };
    for (const Case& c : cases) {
        ImageViewDevice* view = ImageViewDevice::Create(kWidth, kHeight, kLeft, kTop, kPixelsPerUnit);
        richtext::CTextDocument document;
        SetText(document, u"Top line\rBottom line");
        const TextBoxFrame frame = Frame(0.0, frameLines * lineHeight_, 0.0, c.anchor);
        TextLineArray lines;
        ASSERT_EQ(richtext::LayoutAndDraw(document, view, frame, true, nullptr, lines), richtext::LAYOUT_OK);
        const FrameInk ink = InkInFrame(view->Image(), frame, 0.0);
        ASSERT_FALSE(ink.v.empty()) << c.why;
        const double top = *std::min_element(ink.v.begin(), ink.v.end());
        const double bottom = *std::max_element(ink.v.begin(), ink.v.end());
        // Letters do not fill the line height, so the ink may start up to half a line below the
        // expected top and may end up to half a line above the expected bottom. The other 0.5 is
        // in model units, one pixel. The windows for 0, 1.5 and 3 lines do not overlap, so one
        // anchor cannot pass for another.
        EXPECT_GE(top, c.expectedTop * lineHeight_ - 0.5) << c.why;
        EXPECT_LE(top, (c.expectedTop + 0.5) * lineHeight_) << c.why;
        EXPECT_LE(bottom, (c.expectedTop + 2.0) * lineHeight_ + 0.5) << c.why;
        EXPECT_GE(bottom, (c.expectedTop + 1.5) * lineHeight_) << c.why;
        view->Release();
    }
}

TEST(RotateUnitVector, UpIsAQuarterTurnAhead)
{
    struct Case {
        double angle;
        const char* why;
    };
    const Case cases[] = {{0.0, "upright"}, {kPi / 6, "30 degrees"}, {-2.0, "negative"}, {7.0, "beyond a turn"}};
    for (const Case& c : cases) {
        // Both vectors start at zero to show that they are pure outputs, set from the angle alone
        // and not turned from what they held. For 30 degrees the direction is about (0.866, 0.5)
        // and up is (-0.5, 0.866).
        tagGUnitVector2d direction{0, 0}, up{0, 0};
        EXPECT_EQ(richtext::RotateUnitVector(c.angle, direction, up), 0);
        EXPECT_NEAR(direction.x, std::cos(c.angle), 1e-12) << c.why;
        EXPECT_NEAR(direction.y, std::sin(c.angle), 1e-12) << c.why;
        EXPECT_NEAR(up.x, -std::sin(c.angle), 1e-12) << c.why;
        EXPECT_NEAR(up.y, std::cos(c.angle), 1e-12) << c.why;
    }
}

}  // namespace

namespace {

// A formatted text box rendered to an image (and, where our layer draws, to text_box.png in
// the test's folder for a person to look at).
TEST(TextBoxImage, InkStaysInTheBoxAndLinesStack)
{
    ImageViewDevice* view = ImageViewDevice::Create(kWidth, kHeight, kLeft, kTop, kPixelsPerUnit);
    ASSERT_NE(view, nullptr);
    richtext::CTextDocument document;
    // The bold run of 13 covers the 12 characters of the heading and its CR, and the plain run
    // covers the 44 of the second paragraph.
    SetText(document, u"Bold heading\rA longer paragraph that wraps inside the box",
            {richtext_test::MakeRun(13, richtext::kToggleBold, richtext::kToggleBold), richtext_test::MakeRun(44)});
    double charWidth = 0.0;
    ASSERT_EQ(richtext::TextWidth(view, u"x", 1, &charWidth), richtext::LAYOUT_OK);
    TextBoxFrame frame;
    frame.origin = tagGPosition2d{30.0, 130.0};
    frame.width = 18 * charWidth;
    frame.height = 100.0;
    TextLineArray lines;
    double height = 0.0;
    ASSERT_EQ(richtext::LayoutAndDraw(document, view, frame, true, &height, lines), richtext::LAYOUT_OK);
    ASSERT_GE(lines.Count(), 3) << "the second paragraph wraps";
    // The text must fit the frame's height, or ink below the frame would be correct and the check
    // for outside ink would mean nothing.
    ASSERT_LE(height, frame.height);

    HDC image = view->Image();
    const double margin = 1.0 / kPixelsPerUnit;
    int inside = 0, outside = 0;
    std::vector<double> lineTop(static_cast<size_t>(lines.Count()), 1e30);
    std::vector<double> lineBottom(static_cast<size_t>(lines.Count()), -1e30);
    const double lineHeight = lines[0].lineHeight;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const COLORREF pixel = GetPixel(image, x, y);
            if (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) >= 3 * 160)
                continue;
            const double mx = kLeft + (x + 0.5) / kPixelsPerUnit, my = kTop - (y + 0.5) / kPixelsPerUnit;
            const double down = frame.origin.y - my;
            const bool in = mx > frame.origin.x - margin && mx < frame.origin.x + frame.width + margin &&
                            down > -margin && down < frame.height + margin;
            (in ? inside : outside)++;
            // The index comes from the distance below the frame's top and is held to the existing
            // lines, because ink may lie a pixel above the first or below the last.
            const int line = std::max(0, std::min(static_cast<int>(down / lineHeight), lines.Count() - 1));
            lineTop[static_cast<size_t>(line)] = std::min(lineTop[static_cast<size_t>(line)], down);
            lineBottom[static_cast<size_t>(line)] = std::max(lineBottom[static_cast<size_t>(line)], down);
        }
    // Guards the next check, which a blank image would also pass.
    EXPECT_GT(inside, 200) << "the text is drawn";
    EXPECT_EQ(outside, 0) << "no ink outside the box";
    for (int32_t i = 1; i < lines.Count(); ++i) {
        ASSERT_LT(lineBottom[static_cast<size_t>(i - 1)], 1e29) << "line " << i - 1 << " has ink";
        EXPECT_GT(lineTop[static_cast<size_t>(i)], lineTop[static_cast<size_t>(i - 1)])
            << "line " << i << " lies below";
    }
#if !defined(_WIN32)
    EXPECT_TRUE(gdiimage::WriteImagePng(image, "text_box.png"));
#endif
    view->Release();
}

}  // namespace

namespace {

// An id the view does not know. The unnamed namespace keeps it apart from the constant of the same
// name in the enumerator tests.
const richtext::InterfaceId kOtherId = {0x99999999, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(ImageViewDevice, MatricesMapModelToPixelsAndBack)
{
    ImageViewDevice* view = ImageViewDevice::Create(100, 50, 10.0, 40.0, 4.0);
    ASSERT_NE(view, nullptr);
    tagG4x4 toDevice{}, toModel{};
    ASSERT_EQ(view->GetViewMatrices(&toDevice, &toModel), richtext::ENUM_OK);
    struct Case {
        double x, y;
        double px, py;
        const char* why;
    };
    // 100 x 50 pixels at 4 per unit show 25 x 12.5 units, so the far corner is (10 + 25, 40 -
    // 12.5). For (12, 39) the pixel is (12 - 10) * 4 = 8 across and (40 - 39) * 4 = 4 down.
    const Case cases[] = {
        {10.0, 40.0, 0.0, 0.0, "the view's top-left corner"},
        {35.0, 27.5, 100.0, 50.0, "its bottom-right corner"},
        {12.0, 39.0, 8.0, 4.0, "y grows downwards on the device"},
    };
    for (const Case& c : cases) {
        const tagGPosition device = toDevice * BuildPosition(c.x, c.y, 0.0);
        EXPECT_NEAR(device.x, c.px, 1e-12) << c.why;
        EXPECT_NEAR(device.y, c.py, 1e-12) << c.why;
        const tagGPosition back = toModel * device;
        EXPECT_NEAR(back.x, c.x, 1e-12) << c.why;
        EXPECT_NEAR(back.y, c.y, 1e-12) << c.why;
    }
    double scale = 0.0;
    EXPECT_EQ(view->GetModelScale(&scale), richtext::ENUM_OK);
    // The scale is the size of a pixel in model units, 1 / 4, not pixels per unit.
    EXPECT_DOUBLE_EQ(scale, 0.25);

    void* answer = nullptr;
    EXPECT_EQ(view->QueryInterface(richtext::ViewDeviceInterfaceId(), &answer), richtext::ENUM_OK);
    // The answer is a bare void pointer that callers cast to IViewDevice, so it has to hold the
    // address of that base, which in C++ may differ from the address of the whole object.
    EXPECT_EQ(answer, static_cast<richtext::IViewDevice*>(view));
    EXPECT_EQ(view->Release(), 1u) << "the query took a reference";
    // A refused query clears the pointer and takes no reference, which the final Release confirms
    // by reaching 0.
    EXPECT_EQ(view->QueryInterface(kOtherId, &answer), richtext::ENUM_NO_INTERFACE);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(view->ReleaseDeviceContext(), richtext::ENUM_FAIL) << "nothing was lent";
    HDC dc = nullptr;
    EXPECT_EQ(view->GetDeviceContext(&dc), richtext::ENUM_OK);
    EXPECT_EQ(dc, view->Image());
    EXPECT_EQ(view->LentContexts(), 1);
    EXPECT_EQ(view->ReleaseDeviceContext(), richtext::ENUM_OK);
    EXPECT_EQ(view->Release(), 0u);
    // Create answers bad sizes with null instead of an object. At scale 0 the matrix to the device
    // could not be inverted, so there would be no way back to the model.
    EXPECT_EQ(ImageViewDevice::Create(0, 10, 0.0, 0.0, 1.0), nullptr) << "no image of width 0";
    EXPECT_EQ(ImageViewDevice::Create(10, 10, 0.0, 0.0, 0.0), nullptr) << "no view at zero scale";
}

}  // namespace
