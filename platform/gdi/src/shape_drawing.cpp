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
    int Width() const { return width_; }
    int Height() const { return height_; }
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

// The part of the segment (x0, y0)-(x1, y1) inside the box [low, high] in both coordinates, as
// parameters 0 <= t0 <= t1 <= 1 along it; false when it misses the box.
bool ClipSegment(double x0, double y0, double x1, double y1, double low, double highX, double highY, double& t0,
                 double& t1)
{
    t0 = 0.0;
    t1 = 1.0;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - low, highX - x0, y0 - low, highY - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    return t0 <= t1;
}

// The line from (x0, y0) up to but not including (x1, y1), as GDI draws it.  A line reaching
// far beyond the image is first cut to the image (with a margin for the pen), so that the
// steps stay within the image's size whatever the coordinates.
void MarkLine(ShapeMask& mask, int x0, int y0, int x1, int y1, int width)
{
    const int margin = width + 2;
    const int limitX = mask.Width() + margin, limitY = mask.Height() + margin;
    const auto outside = [&](int x, int y) { return x < -margin || y < -margin || x > limitX || y > limitY; };
    if (outside(x0, y0) || outside(x1, y1)) {
        double t0 = 0.0, t1 = 1.0;
        if (!ClipSegment(x0, y0, x1, y1, -margin, limitX, limitY, t0, t1))
            return;
        const double dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
        const int cx0 = static_cast<int>(std::lround(x0 + t0 * dx)), cy0 = static_cast<int>(std::lround(y0 + t0 * dy));
        const int cx1 = static_cast<int>(std::lround(x0 + t1 * dx)), cy1 = static_cast<int>(std::lround(y0 + t1 * dy));
        x0 = cx0;
        y0 = cy0;
        x1 = cx1;
        y1 = cy1;
    }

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
// Only the pixels of the image (width by height) are visited.
template <typename Visit>
void ScanPolygon(int width, int height, const double* xs, const double* ys, int count, Visit visit)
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
            const int from = static_cast<int>(std::max(0.0, std::ceil(crossings[k] - 0.5)));
            const int to = static_cast<int>(std::min(width - 1.0, std::ceil(crossings[k + 1] - 0.5) - 1.0));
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
    ScanPolygon(dc.width, dc.height, xs, ys, count, [&](int x, int y) { PlotPixel(dc, x, y, colour, rop2); });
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
        ScanPolygon(dc->width, dc->height, xs.data(), ys.data(), count,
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
    // Only the pixels of the image are visited, however far the rectangle reaches beyond it.
    const int fromY = std::max(top, 0), toY = std::min(bottom, dc->height);
    const int fromX = std::max(left, 0), toX = std::min(right, dc->width);
    const long long b = border;
    for (int y = fromY; y < toY; ++y)
        for (int x = fromX; x < toX; ++x) {
            const bool edge = x < left + b || x >= right - b || y < top + b || y >= bottom - b;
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
