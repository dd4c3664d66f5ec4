// Shapes of our GDI layer: polygons, rectangles and lines drawn with the selected pen and
// brush through the raster operation.  Every pixel of one shape is written once, so that the
// inverting operations (R2_NOT, R2_XORPEN) invert a shape and not its border twice.
#include "gdi_objects.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gdiimpl {

namespace {

// The pixels a shape touches, each once: its outline (pen) and its inside (brush).
class ShapeMask {
public:
    explicit ShapeMask(const DeviceContext& dc) : width_(dc.width), height_(dc.height)
    {
        marks_.assign(static_cast<size_t>(width_) * height_, 0);
    }
    bool Mark(int x, int y, unsigned char mark)
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return false;
        unsigned char& slot = marks_[static_cast<size_t>(y) * width_ + x];
        if (slot)
            return false;
        slot = mark;
        return true;
    }
    void Paint(DeviceContext& dc, int rop2, const GdiObject* pen, const GdiObject* brush) const
    {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const unsigned char mark = marks_[static_cast<size_t>(y) * width_ + x];
                if (mark == kOutline)
                    PlotPixel(dc, x, y, pen->colour, rop2);
                if (mark == kInside)
                    PlotPixel(dc, x, y, brush->colour, rop2);
            }
    }
    static constexpr unsigned char kOutline = 1;
    static constexpr unsigned char kInside = 2;

private:
    int width_;
    int height_;
    std::vector<unsigned char> marks_;
};

void MarkDot(ShapeMask& mask, int x, int y, int width)
{
    const int low = -(width - 1) / 2;
    for (int j = low; j < low + width; ++j)
        for (int i = low; i < low + width; ++i)
            mask.Mark(x + i, y + j, ShapeMask::kOutline);
}

// The line from (x0, y0) up to but not including (x1, y1), as GDI draws it.
void MarkLine(ShapeMask& mask, int x0, int y0, int x1, int y1, int width)
{
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    while (x0 != x1 || y0 != y1) {
        MarkDot(mask, x0, y0, width);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

// Pixels whose centres lie inside the polygon by the alternate (even-odd) rule.
template <typename Visit>
void ScanPolygon(int height, const double* xs, const double* ys, int count, Visit visit)
{
    double low = ys[0], high = ys[0];
    for (int i = 1; i < count; ++i) {
        low = std::min(low, ys[i]);
        high = std::max(high, ys[i]);
    }
    const int first = std::max(0, static_cast<int>(std::floor(low)));
    const int last = std::min(height - 1, static_cast<int>(std::ceil(high)));
    std::vector<double> crossings;
    for (int y = first; y <= last; ++y) {
        const double cy = y + 0.5;
        crossings.clear();
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            const double y0 = ys[i], y1 = ys[j];
            if ((y0 <= cy && y1 > cy) || (y1 <= cy && y0 > cy))
                crossings.push_back(xs[i] + (cy - y0) * (xs[j] - xs[i]) / (y1 - y0));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const int from = static_cast<int>(std::ceil(crossings[k] - 0.5));
            const int to = static_cast<int>(std::ceil(crossings[k + 1] - 0.5)) - 1;
            for (int x = from; x <= to; ++x)
                visit(x, y);
        }
    }
}

bool HasPen(const DeviceContext& dc)
{
    return dc.pen->style != PS_NULL;
}
bool HasBrush(const DeviceContext& dc)
{
    return dc.brush->style != BS_NULL;
}

}  // namespace

void FillPolygon(DeviceContext& dc, const double* xs, const double* ys, int count, COLORREF colour, int rop2)
{
    ScanPolygon(dc.height, xs, ys, count, [&](int x, int y) { PlotPixel(dc, x, y, colour, rop2); });
}

}  // namespace gdiimpl

using namespace gdiimpl;

extern "C" {

BOOL WINAPI Polygon(HDC handle, const POINT* points, int count)
{
    DeviceContext* dc = ContextOf(handle);
    if (!dc || !points || count < 2)
        return FALSE;
    ShapeMask mask(*dc);
    if (HasPen(*dc))
        for (int i = 0; i < count; ++i) {
            const POINT& a = points[i];
            const POINT& b = points[(i + 1) % count];
            MarkLine(mask, a.x, a.y, b.x, b.y, dc->pen->width);
        }
    if (HasBrush(*dc)) {
        std::vector<double> xs(count), ys(count);
        for (int i = 0; i < count; ++i) {
            xs[i] = points[i].x;
            ys[i] = points[i].y;
        }
        ScanPolygon(dc->height, xs.data(), ys.data(), count,
                    [&](int x, int y) { mask.Mark(x, y, ShapeMask::kInside); });
    }
    mask.Paint(*dc, dc->rop2, dc->pen, dc->brush);
    return TRUE;
}

BOOL WINAPI Rectangle(HDC handle, int left, int top, int right, int bottom)
{
    DeviceContext* dc = ContextOf(handle);
    if (!dc)
        return FALSE;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    ShapeMask mask(*dc);
    const int border = HasPen(*dc) ? dc->pen->width : 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const bool edge = x < left + border || x >= right - border || y < top + border || y >= bottom - border;
            if (edge)
                mask.Mark(x, y, ShapeMask::kOutline);
            else if (HasBrush(*dc))
                mask.Mark(x, y, ShapeMask::kInside);
        }
    mask.Paint(*dc, dc->rop2, dc->pen, dc->brush);
    return TRUE;
}

BOOL WINAPI MoveToEx(HDC handle, int x, int y, POINT* previous)
{
    DeviceContext* dc = ContextOf(handle);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->position;
    dc->position = POINT{x, y};
    return TRUE;
}

BOOL WINAPI LineTo(HDC handle, int x, int y)
{
    DeviceContext* dc = ContextOf(handle);
    if (!dc)
        return FALSE;
    if (HasPen(*dc)) {
        ShapeMask mask(*dc);
        MarkLine(mask, dc->position.x, dc->position.y, x, y, dc->pen->width);
        mask.Paint(*dc, dc->rop2, dc->pen, dc->brush);
    }
    dc->position = POINT{x, y};
    return TRUE;
}

}  // extern "C"
