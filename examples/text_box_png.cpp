// Renders a formatted text box to a PNG file: a paragraph with a bold heading run and a
// wrapped body, drawn upright, then the same box turned by 30 degrees and anchored at the
// bottom of a taller frame, each with its frame outlined.  The lines the layout reports are
// printed.  Usage: text_box_png [output.png]  (default text_box.png)
#include "richtext.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double kPixelsPerUnit = 2.0;

// The frame's outline in the view, a thin grey line.
void OutlineFrame(richtext::ImageViewDevice& view, const richtext::TextBoxFrame& frame)
{
    tagGUnitVector2d direction{1.0, 0.0}, up{0.0, 1.0};
    richtext::RotateUnitVector(frame.angle, direction, up);
    tagG4x4 modelToDevice{};
    view.GetViewMatrices(&modelToDevice, nullptr);
    const double along[4] = {0.0, frame.width, frame.width, 0.0};
    const double down[4] = {0.0, 0.0, frame.height, frame.height};
    POINT corners[4];
    for (int i = 0; i < 4; ++i) {
        const double x = frame.origin.x + along[i] * direction.x - down[i] * up.x;
        const double y = frame.origin.y + along[i] * direction.y - down[i] * up.y;
        const tagGPosition device = modelToDevice * BuildPosition(x, y, 0.0);
        corners[i] = POINT{static_cast<LONG>(device.x), static_cast<LONG>(device.y)};
    }
    HDC dc = view.Image();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(190, 190, 190));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Polygon(dc, corners, 4);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void Render(richtext::ImageViewDevice& view, const richtext::CTextDocument& document,
            const richtext::TextBoxFrame& frame, const char* name)
{
    OutlineFrame(view, frame);
    richtext::TextLineArray lines;
    double height = 0.0;
    const int32_t status = richtext::LayoutAndDraw(document, &view, frame, true, &height, lines);
    std::printf("%s: status %s, %d lines, height %.2f model units\n", name,
                status == richtext::LAYOUT_OK ? "LAYOUT_OK" : "failed", lines.Count(), height);
    for (int32_t i = 0; i < lines.Count(); ++i)
        std::printf("  line %d: characters %d..%d\n", i, lines[i].first, lines[i].last);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "text_box.png";
    richtext::ImageViewDevice* view = richtext::ImageViewDevice::Create(640, 400, 0.0, 200.0, kPixelsPerUnit);
    if (!view) {
        std::fprintf(stderr, "no image\n");
        return 1;
    }
    const std::u16string text = u"Drafting note\rAll edges break 0.5 x 45 degrees unless stated otherwise.";
    richtext::CharRunArray runs;
    richtext::CharRun heading;
    heading.length = 14;
    heading.mask = heading.values = richtext::kToggleBold;
    richtext::CharRun body;
    body.length = static_cast<int32_t>(text.size()) - 14;
    runs.Append(heading);
    runs.Append(body);
    richtext::CTextDocument document;
    document.SetText(text.data(), static_cast<int32_t>(text.size()), &runs, nullptr);

    double charWidth = 0.0;
    richtext::TextWidth(view, u"x", 1, &charWidth);
    richtext::TextBoxFrame upright;
    upright.origin = tagGPosition2d{15.0, 190.0};
    upright.width = 22 * charWidth;
    upright.height = 50.0;
    Render(*view, document, upright, "upright");

    richtext::TextBoxFrame turned = upright;
    turned.origin = tagGPosition2d{150.0, 110.0};
    turned.height = 70.0;
    turned.angle = 30.0 * 3.14159265358979323846 / 180.0;
    turned.anchor = richtext::kAnchorBottom;
    Render(*view, document, turned, "turned 30 degrees, bottom anchor");

    int status = 0;
#if !defined(_WIN32)
    if (gdiimage::WriteImagePng(view->Image(), path))
        std::printf("wrote %s\n", path);
    else {
        std::fprintf(stderr, "cannot write %s\n", path);
        status = 1;
    }
#else
    (void)path;
#endif
    view->Release();
    return status;
}
