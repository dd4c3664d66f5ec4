// The objects behind the handles of our GDI layer and the checks that turn a handle back into
// one.  Every object is registered while it lives, so a stale or foreign handle is refused.
#pragma once

#include "gdiapi.h"

#include <memory>
#include <string>
#include <vector>

namespace gdiimpl {

enum class Kind {
    kFont,
    kPen,
    kBrush
};

struct FontFace;  // the FreeType face of a font (font_engine.cpp)

struct GdiObject {
    Kind kind;
    bool stock = false;
    int selections = 0;  // device contexts that hold it selected
    // pens and brushes
    int style = 0;
    int width = 0;
    COLORREF colour = 0;
    // fonts
    LOGFONTA logfont{};
    std::shared_ptr<FontFace> face;
};

struct DeviceContext {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00BBGGRR, as COLORREF
    GdiObject* font = nullptr;
    GdiObject* pen = nullptr;
    GdiObject* brush = nullptr;
    int bkMode = OPAQUE;
    COLORREF bkColour = RGB(255, 255, 255);
    COLORREF textColour = RGB(0, 0, 0);
    int rop2 = R2_COPYPEN;
    POINT position{0, 0};
};

// The object or context behind a handle, or null for one this layer does not hold.
GdiObject* ObjectOf(HGDIOBJ handle);
DeviceContext* ContextOf(HDC handle);
HGDIOBJ HandleOf(GdiObject* object);
HDC HandleOf(DeviceContext* context);
HGDIOBJ NewObject(std::unique_ptr<GdiObject> object);
HDC NewContext(std::unique_ptr<DeviceContext> context);

// Pixel access with the raster operation applied; writes outside the image are dropped.
void PlotPixel(DeviceContext& dc, int x, int y, COLORREF colour, int rop2);
// Coverage-weighted blend (0..255) of a text colour over a pixel.
void BlendPixel(DeviceContext& dc, int x, int y, COLORREF colour, int coverage);

// Font metrics and glyphs (font_engine.cpp).
struct FontMetrics {
    LONG height;
    LONG ascent;
    LONG descent;
    LONG averageWidth;
    LONG maximumWidth;
};
FontMetrics MetricsOf(const GdiObject& font);
LONG AdvanceOf(const GdiObject& font, unsigned char ch);
std::shared_ptr<FontFace> OpenFace(const LOGFONTA& logfont);
void DrawText(DeviceContext& dc, const GdiObject& font, int x, int y, const char* text, int count);

// The polygon fill shared by Polygon and the opaque text background (shape_drawing.cpp).
void FillPolygon(DeviceContext& dc, const double* xs, const double* ys, int count, COLORREF colour, int rop2);

}  // namespace gdiimpl
