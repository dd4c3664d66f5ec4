// The measure and draw passes of the layout, the width of index ranges, and the leases of the
// view device, its device context and the layout font that every pass takes and gives back.
#include "text_layout.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace richtext {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr char kFaceName[] = "Courier New";

// The view device asked of the view object, and its device context while lent; both are
// given back on every path.
class DeviceLease {
public:
    // The context goes back before the device is released, since giving it back is a call on that
    // device.
    ~DeviceLease()
    {
        if (dc_)
            device_->ReleaseDeviceContext();
        if (device_)
            device_->Release();
    }
    // Call once and before the other methods, which use device_ without a null check. The
    // reference that QueryInterface hands over is the one the destructor releases.
    ComResult Open(IRunObject* viewObject)
    {
        if (!viewObject)
            return LAYOUT_FAIL;
        void* answer = nullptr;
        const ComResult result = viewObject->QueryInterface(ViewDeviceInterfaceId(), &answer);
        if (result < 0)
            return result;
        // An answer without an interface is no device, whatever the result said.
        if (!answer)
            return LAYOUT_FAIL;
        device_ = static_cast<IViewDevice*>(answer);
        return LAYOUT_OK;
    }
    ComResult Matrices(tagG4x4& modelToDevice, double& scale)
    {
        tagG4x4 deviceToModel{};
        const ComResult result = device_->GetViewMatrices(&modelToDevice, &deviceToModel);
        if (result < 0)
            return result;
        scale = ModelUnitsPerDeviceUnit(deviceToModel);
        return LAYOUT_OK;
    }
    ComResult LendContext()
    {
        HDC dc = nullptr;
        const ComResult result = device_->GetDeviceContext(&dc);
        if (result < 0)
            return result;
        // Stored only after success, so that the destructor does not give back a context that was
        // never lent.
        dc_ = dc;
        return dc_ ? LAYOUT_OK : LAYOUT_FAIL;
    }
    HDC Context() const { return dc_; }

private:
    IViewDevice* device_ = nullptr;
    HDC dc_ = nullptr;
};

// The layout font selected into a device context, with the background mode made transparent
// when asked; the old font and mode come back and the font is deleted at the end.
class FontSelection {
public:
    FontSelection(HDC dc, LONG escapement, bool transparent) : dc_(dc)
    {
        LOGFONTA logfont;
        // Zeroed fields leave the choice to GDI: lfHeight 0 asks for a default height, so line
        // heights come from the metrics of the selected font, not from the frame.
        std::memset(&logfont, 0, sizeof logfont);
        logfont.lfEscapement = escapement;
        logfont.lfWeight = FW_NORMAL;
        // sizeof counts the closing NUL, so 12 bytes go into the 32 of lfFaceName.
        std::memcpy(logfont.lfFaceName, kFaceName, sizeof kFaceName);
        font_ = CreateFontIndirectA(&logfont);
        if (font_)
            old_ = SelectObject(dc_, font_);
        if (transparent)
            oldMode_ = SetBkMode(dc_, TRANSPARENT);
    }
    ~FontSelection()
    {
        // SetBkMode answers 0 on failure, so 0 means there is no mode to bring back.
        if (oldMode_)
            SetBkMode(dc_, oldMode_);
        // The old font has to go back in first, because a font still selected into a context must
        // not be deleted.
        if (old_)
            SelectObject(dc_, old_);
        if (font_)
            DeleteObject(font_);
    }
    bool Selected() const { return old_ != nullptr; }

private:
    HDC dc_;
    HFONT font_ = nullptr;
    HGDIOBJ old_ = nullptr;
    int oldMode_ = 0;
};

// One byte per character in the ANSI code page, so that byte offsets are character offsets; a
// character the code page has no single byte for becomes '?'.
std::string ToAnsi(const TextChar* text, int32_t count)
{
    // Filled with '?' beforehand, so a character without a match keeps it and the result has
    // exactly `count` bytes.
    std::string out(static_cast<size_t>(count), '?');
    for (int32_t i = 0; i < count; ++i) {
        const TextChar ch = text[i];
#if defined(_WIN32)
        const WCHAR wide = static_cast<WCHAR>(ch);
        char byte = '?';
        // With room for one byte only, a character that needs two in the code page makes the call
        // fail and stays '?'.
        if (WideCharToMultiByte(CP_ACP, 0, &wide, 1, &byte, 1, nullptr, nullptr) == 1)
            out[i] = byte;
#else
        // Entry k is the character for byte 0x80 + k: 0x20AC at k = 0 becomes 0x80, and 0x201C at
        // k = 19 becomes 0x93.
        static const uint16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
        // Values 0x80 to 0x9F are left to the table: 0x0081 is found there at k = 1, but 0x0080 is
        // not and stays '?'.
        if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
            out[i] = static_cast<char>(ch);
        } else {
            for (int k = 0; k < 32; ++k)
                if (kHigh[k] == ch)
                    out[i] = static_cast<char>(0x80 + k);
        }
#endif
    }
    return out;
}

tagGVector2d Scaled(const tagGUnitVector2d& u, double s)
{
    return tagGVector2d{u.x * s, u.y * s};
}

void DrawPiece(HDC dc, const tagG4x4& modelToDevice, const tagGPosition2d& pen, const char* text, int count)
{
    // The pen stays in model units and is converted anew for each piece, so rounding to device
    // units does not add up along a line.
    const POINT at = ModelToDevicePoint(modelToDevice, pen.x, pen.y);
    TextOutA(dc, at.x, at.y, text, count);
}

// The paragraph pass: the lines of one paragraph in frame `frame`, measured (appended to
// `lines`) or drawn.  `height` gets the paragraph's height.
ComResult LayOutParagraph(const CTextParagraph& paragraph, IRunObject* viewObject, const TextBoxFrame& frame, bool draw,
                          TextLineArray& lines, double& height)
{
    tagGUnitVector2d direction{1.0, 0.0}, up{0.0, 1.0};
    RotateUnitVector(frame.angle, direction, up);
    // A frame narrower than the distance tolerance means no wrapping: only a line feed then starts
    // a new line.
    const bool wrapped = frame.width >= GetDistanceTolerance();
    const double boxWidth = frame.width;
    const tagGVector2d lineVector = wrapped ? Scaled(direction, boxWidth) : tagGVector2d{direction.x, direction.y};

    DeviceLease lease;
    ComResult result = lease.Open(viewObject);
    if (result < 0)
        return result;
    const int32_t length = paragraph.Length();
    const std::string text = ToAnsi(paragraph.TextBuffer(), length);
    tagG4x4 modelToDevice{};
    double s = 1.0;
    if ((result = lease.Matrices(modelToDevice, s)) < 0)
        return result;
    // lfEscapement counts tenths of a degree, so radians are multiplied by 1800 / pi; a quarter
    // turn gives 900. Only the direction of lineVector matters here, not its length.
    const LONG escapement = static_cast<LONG>(GiveAngle(tagGVector2d{1.0, 0.0}, lineVector) * 1800.0 / kPi);
    if ((result = lease.LendContext()) < 0)
        return result;
    HDC dc = lease.Context();
    // Declared after the lease, so it is destroyed first and restores the old font and mode while
    // the context is still lent.
    FontSelection font(dc, escapement, true);
    if (!font.Selected())
        return LAYOUT_FAIL;
    TEXTMETRICA metrics;
    if (!GetTextMetricsA(dc, &metrics))
        return LAYOUT_FAIL;

    const double t = metrics.tmHeight * s;
    const char breakChar = static_cast<char>(metrics.tmBreakChar);
    // Index in the document of the open line's first character. It carries on from the last line
    // of the paragraph before, so the caller's list must start empty for indexes to count from 0.
    int32_t b = lines.Count() > 0 ? lines.Last().last + 1 : 0;
    tagGPosition2d pen = frame.origin;
    double x = 0.0;
    int32_t n = 0;
    int32_t c = 0;

    // Closes the open line and moves the pen to the start of the next. A forced break counts the
    // line feed in the line it ends: for "ab", LF, "cd", CR from b = 0, c is 2 at the LF, giving
    // 0..2 and b = 3, and the rest becomes 3..5. The pen is worked out from the origin with n, not
    // stepped from its last place.
    auto newLine = [&](bool forced) {
        if (!draw) {
            if (forced) {
                lines.Append(TextLine{t, b, b + c});
                b += c + 1;
            } else {
                lines.Append(TextLine{t, b, b + c - 1});
                b += c;
            }
        }
        ++n;
        pen = frame.origin;
        pen -= Scaled(up, n * t);
        x = 0.0;
        c = 0;
    };
    auto charWidth = [&](char ch) {
        INT width = 0;
        // The casts keep bytes from 0x80 up from turning into negative character codes where char
        // is signed.
        GetCharWidthA(dc, static_cast<unsigned char>(ch), static_cast<unsigned char>(ch), &width);
        return width * s;
    };
    // Draws `count` characters at the pen and moves past them.
    auto place = [&](const char* piece, int32_t count, double width) {
        if (draw)
            DrawPiece(dc, modelToDevice, pen, piece, count);
        pen += Scaled(direction, width);
        x += width;
        c += count;
    };

    for (int32_t i = 0; i < length; ++i) {
        const char ch = text[static_cast<size_t>(i)];
        const TextChar wide = paragraph.TextBuffer()[i];
        // The separator is counted in its line, so that line indexes match document indexes, but
        // it has no width and is not drawn.
        if (wide == u'\r') {
            ++c;
            continue;
        }
        if (wide == u'\n') {
            newLine(true);
            continue;
        }
        if (!wrapped) {
            place(&text[static_cast<size_t>(i)], 1, charWidth(ch));
            continue;
        }
        if (ch == breakChar) {
            const double w = charWidth(ch);
            // A line that holds nothing yet takes the character whatever its width.
            if (x + w >= boxWidth && c > 0)
                newLine(false);
            place(&text[static_cast<size_t>(i)], 1, w);
            continue;
        }
        // A word runs up to the next CR, LF or break character and is measured as a whole.
        int32_t end = i + 1;
        while (end < length) {
            const TextChar next = paragraph.TextBuffer()[end];
            if (next == u'\r' || next == u'\n' || text[static_cast<size_t>(end)] == breakChar)
                break;
            ++end;
        }
        const char* word = &text[static_cast<size_t>(i)];
        const int32_t wordLength = end - i;
        SIZE extent{0, 0};
        GetTextExtentPointA(dc, word, wordLength, &extent);
        const double v = extent.cx * s;
        // With a box width of 10 and x at 6, a word of width 3 fits (9 < 10) and one of width 5
        // moves to a new line. A word of width 12 fits no line, so it is broken by characters,
        // starting in the space left on this one. Reaching the box width exactly counts as too
        // wide.
        if (x + v < boxWidth) {
            place(word, wordLength, v);
        } else if (v >= boxWidth) {
            for (int32_t k = 0; k < wordLength; ++k) {
                const double w = charWidth(word[k]);
                if (x + w >= boxWidth && c > 0)
                    newLine(false);
                place(word + k, 1, w);
            }
        } else {
            // No empty line can arise here: a word narrower than the box overruns it only when x
            // is already above 0.
            newLine(false);
            place(word, wordLength, v);
        }
        // The loop's own increment then lands on `end`, the character that stopped the word.
        i = end - 1;
    }
    // The last line is still open when the text ends. One that holds nothing, as in an empty
    // paragraph, is recorded with b as both its first and last index.
    if (!draw)
        lines.Append(c > 0 ? TextLine{t, b, b + c - 1} : TextLine{t, b, b});
    // n counts the closed lines and the open one adds 1, so two breaks give a height of three
    // lines, and an empty paragraph is one line high.
    height = (n + 1) * t;
    return LAYOUT_OK;
}

}  // namespace

POINT ModelToDevicePoint(const tagG4x4& modelToDevice, double x, double y)
{
    // Far enough for any view, near enough that a device adding a glyph's size stays in range.
    constexpr double kLimit = 1 << 30;
    // The text lies in the plane z = 0 of the model. The result is clamped before the cast, since
    // converting a double outside the range of LONG is undefined; the cast drops the fraction.
    const tagGPosition device = modelToDevice * BuildPosition(x, y, 0.0);
    // A position that is none (NaN) goes off the view with the far ones.
    const auto held = [&](double v) { return static_cast<LONG>(!(v > -kLimit) ? -kLimit : (v > kLimit ? kLimit : v)); };
    return POINT{held(device.x), held(device.y)};
}

// The length of the vector in elements 0, 4 and 8: 0.3, 0.4 and 0 give 0.5 model units per device
// unit. Callers apply this one factor to widths and heights alike.
double ModelUnitsPerDeviceUnit(const tagG4x4& deviceToModel)
{
    const double* d = deviceToModel.d;
    return std::sqrt(d[0] * d[0] + d[4] * d[4] + d[8] * d[8]);
}

// Sets both vectors from the angle in radians without reading what they held. `up` is `direction`
// turned a quarter counterclockwise: angle 0 gives (1, 0) and (0, 1), pi / 2 gives (0, 1) and (-1,
// 0).
int32_t RotateUnitVector(double angle, tagGUnitVector2d& direction, tagGUnitVector2d& up)
{
    direction = BuildUnitVector2d(std::cos(angle), std::sin(angle));
    up = tagGUnitVector2d{-direction.y, direction.x};
    return 0;
}

// Measures all paragraphs first, even when drawing, because the anchor shift needs the total
// height. `lines` is filled by that pass alone and may hold some lines when a later paragraph
// fails; `height` is written only once all are measured.
int32_t LayoutAndDraw(const CTextDocument& document, IRunObject* viewObject, const TextBoxFrame& frame, bool draw,
                      double* height, TextLineArray& lines)
{
    try {
        double total = 0.0;
        ComResult result = LAYOUT_OK;
        for (int32_t p = 0; p < document.ParagraphCount(); ++p) {
            double paragraphHeight = 0.0;
            result = LayOutParagraph(document.Paragraph(p), viewObject, frame, false, lines, paragraphHeight);
            if (result < 0)
                return result;
            total += paragraphHeight;
        }
        if (height)
            *height = total;
        if (!draw)
            return result;
        TextBoxFrame shifted = frame;
        tagGUnitVector2d direction{1.0, 0.0}, up{0.0, 1.0};
        RotateUnitVector(frame.angle, direction, up);
        // With a frame height of 10 and text of 4, the bottom anchor moves the origin 6 down and
        // the centre anchor 3. Text taller than the frame makes the slack negative and moves it
        // up. Bottom wins when both flags are set.
        const double slack = frame.height - total;
        if (frame.anchor & kAnchorBottom)
            shifted.origin -= Scaled(up, slack);
        else if (frame.anchor & kAnchorCentre)
            shifted.origin -= Scaled(up, slack / 2.0);
        for (int32_t p = 0; p < document.ParagraphCount(); ++p) {
            double paragraphHeight = 0.0;
            result = LayOutParagraph(document.Paragraph(p), viewObject, shifted, true, lines, paragraphHeight);
            if (result < 0)
                return result;
            // Each paragraph starts where the one before ended, so its height is taken off along
            // `up` before the next is drawn.
            shifted.origin -= Scaled(up, paragraphHeight);
        }
        return result;
    } catch (const std::bad_alloc&) {
        // Stops the exception at this boundary and turns it into a status; unwinding has already
        // given back the font, context and device.
        return LAYOUT_OUT_OF_MEMORY;
    }
}

// Measures the text as one unwrapped run, in model units. Escapement 0 and an unchanged background
// mode will do, since nothing is drawn. `width` is written only on success.
int32_t TextWidth(IRunObject* viewObject, const TextChar* text, int32_t count, double* width)
{
    try {
        DeviceLease lease;
        ComResult result = lease.Open(viewObject);
        if (result < 0)
            return result;
        if (count < 0 || (count > 0 && !text))
            return LAYOUT_FAIL;
        const std::string ansi = ToAnsi(text, count);
        tagG4x4 modelToDevice{};
        double s = 1.0;
        if ((result = lease.Matrices(modelToDevice, s)) < 0)
            return result;
        if ((result = lease.LendContext()) < 0)
            return result;
        FontSelection font(lease.Context(), 0, false);
        if (!font.Selected())
            return LAYOUT_FAIL;
        SIZE extent{0, 0};
        if (!GetTextExtentPointA(lease.Context(), ansi.data(), count, &extent))
            return LAYOUT_FAIL;
        if (width)
            *width = extent.cx * s;
        return LAYOUT_OK;
    } catch (const std::bad_alloc&) {
        return LAYOUT_OUT_OF_MEMORY;
    }
}

namespace {

// The width of `first`..`last` (offsets, clipped) of one paragraph.
ComResult ParagraphRangeWidth(const CTextParagraph& paragraph, int32_t first, int32_t last, IRunObject* viewObject,
                              double& width)
{
    if (first < 0)
        first = 0;
    if (last >= paragraph.Length())
        last = paragraph.Length() - 1;
    width = 0.0;
    // An empty range, such as any range in an empty paragraph, has width 0 and needs no device.
    if (last < first)
        return viewObject ? LAYOUT_OK : LAYOUT_FAIL;
    return TextWidth(viewObject, paragraph.TextBuffer() + first, last - first + 1, &width);
}

}  // namespace

int32_t MeasureRange(const CTextDocument& document, int32_t first, int32_t last, IRunObject* viewObject, double* width)
{
    if (!viewObject)
        return LAYOUT_FAIL;
    if (document.ParagraphCount() == 0 || last < first) {
        if (width)
            *width = 0.0;
        return LAYOUT_OK;
    }
    int32_t p1 = 0, o1 = 0, p2 = 0, o2 = 0;
    // The results can be ignored: an index out of range still yields a usable place, and an offset
    // equal to the paragraph's length is clipped later.
    document.Locate(first, p1, o1);
    document.Locate(last, p2, o2);
    double total = 0.0;
    // Widths are summed over the paragraphs, not compared. With paragraphs of 6 and 4 characters,
    // the range 4..7 measures offsets 4..5 of the first and 0..1 of the second.
    for (int32_t p = p1; p <= p2; ++p) {
        const CTextParagraph& paragraph = document.Paragraph(p);
        const int32_t from = p == p1 ? o1 : 0;
        const int32_t to = p == p2 ? o2 : paragraph.Length() - 1;
        double piece = 0.0;
        const ComResult result = ParagraphRangeWidth(paragraph, from, to, viewObject, piece);
        if (result < 0)
            return result;
        total += piece;
    }
    if (width)
        *width = total;
    return LAYOUT_OK;
}

}  // namespace richtext
