// Handles, object lifetimes and the state of our device contexts: creation and deletion of
// fonts, pens, brushes and image contexts, selection, the stock objects, background, text
// colour, raster operation and single pixels.
#include "gdi_objects.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace gdiimpl {
namespace {

// Owns the drawing objects and device contexts of this layer and checks each handle against its
// tables before use. A handle is the object's own address, which ObjectOf and ContextOf look up
// rather than follow, so an unknown or deleted one yields null. Each context holds one font, one
// pen and one brush, and every object counts how many contexts have it selected; SelectObject,
// NewContext and DeleteDC must keep those counts matched, because DeleteObject relies on them.
// Pixel calls clip to the image and store colours as 24-bit values.
struct Registry {
    std::map<GdiObject*, std::unique_ptr<GdiObject>> objects;
    std::map<DeviceContext*, std::unique_ptr<DeviceContext>> contexts;
    std::map<int, GdiObject*> stock;
};

// Built on first use and shared by everything here, so it does not depend on the order in which
// static objects are initialised.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// Builds one stock object and hands its ownership to the objects table, marked so that
// DeleteObject and LiveObjects treat it apart. An unknown number gives null and registers nothing.
GdiObject* MakeStock(int which)
{
    auto object = std::make_unique<GdiObject>();
    object->stock = true;
    switch (which) {
    case WHITE_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH:
        object->kind = Kind::kBrush;
        object->style = which == NULL_BRUSH ? BS_NULL : BS_SOLID;
        object->colour = which == BLACK_BRUSH ? RGB(0, 0, 0) : RGB(255, 255, 255);
        break;
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN:
        object->kind = Kind::kPen;
        object->style = which == NULL_PEN ? PS_NULL : PS_SOLID;
        object->width = 1;
        object->colour = which == WHITE_PEN ? RGB(255, 255, 255) : RGB(0, 0, 0);
        break;
    case SYSTEM_FONT:
        object->kind = Kind::kFont;
        object->logfont.lfWeight = FW_NORMAL;
        object->face = OpenFace(object->logfont);
        break;
    default:
        return nullptr;
    }
    // The raw pointer is taken before the move, since the same call uses it as key and empties the
    // unique_ptr.
    GdiObject* raw = object.get();
    TheRegistry().objects.emplace(raw, std::move(object));
    return raw;
}

// Makes each stock object on first request and returns the same one afterwards, so repeated
// GetStockObject calls give equal handles. The stock table only points at objects that the objects
// table owns.
GdiObject* Stock(int which)
{
    auto& stock = TheRegistry().stock;
    auto found = stock.find(which);
    if (found != stock.end())
        return found->second;
    GdiObject* made = MakeStock(which);
    if (made)
        stock.emplace(which, made);
    return made;
}

}  // namespace

// The cast pointer is used only as a search key and is not dereferenced, so a stale or foreign
// handle can be tested.
GdiObject* ObjectOf(HGDIOBJ handle)
{
    auto& objects = TheRegistry().objects;
    auto found = objects.find(reinterpret_cast<GdiObject*>(handle));
    return found == objects.end() ? nullptr : found->second.get();
}

DeviceContext* ContextOf(HDC handle)
{
    auto& contexts = TheRegistry().contexts;
    auto found = contexts.find(reinterpret_cast<DeviceContext*>(handle));
    return found == contexts.end() ? nullptr : found->second.get();
}

HGDIOBJ HandleOf(GdiObject* object)
{
    return reinterpret_cast<HGDIOBJ>(object);
}
HDC HandleOf(DeviceContext* context)
{
    return reinterpret_cast<HDC>(context);
}

HGDIOBJ NewObject(std::unique_ptr<GdiObject> object)
{
    GdiObject* raw = object.get();
    TheRegistry().objects.emplace(raw, std::move(object));
    return HandleOf(raw);
}

// Fills all three slots with stock objects before the context is registered. SelectObject and
// DeleteDC use the slots without a null check, so no slot may ever be empty.
HDC NewContext(std::unique_ptr<DeviceContext> context)
{
    DeviceContext* raw = context.get();
    raw->font = Stock(SYSTEM_FONT);
    raw->pen = Stock(BLACK_PEN);
    raw->brush = Stock(WHITE_BRUSH);
    // Each default counts as a selection, to balance the decrement when it is replaced or the
    // context is deleted.
    for (GdiObject* held : {raw->font, raw->pen, raw->brush})
        ++held->selections;
    TheRegistry().contexts.emplace(raw, std::move(context));
    return HandleOf(raw);
}

namespace {

// Combines the pixel and the pen bit by bit. With R2_XORPEN a white pixel 0xFFFFFF and pen
// 0x0000FF give 0xFFFF00, and the same pen again restores white, which makes it useful for
// temporary outlines.
uint32_t ApplyRop(int rop2, uint32_t dest, uint32_t pen)
{
    // Inverting sets the unused high byte too; the mask clears it so that results remain plain
    // 24-bit colours.
    const uint32_t mask = 0x00FFFFFF;
    switch (rop2) {
    case R2_BLACK:
        return 0;
    case R2_NOTMERGEPEN:
        return ~(dest | pen) & mask;
    case R2_MASKNOTPEN:
        return dest & ~pen & mask;
    case R2_NOTCOPYPEN:
        return ~pen & mask;
    case R2_MASKPENNOT:
        return pen & ~dest & mask;
    case R2_NOT:
        return ~dest & mask;
    case R2_XORPEN:
        return (dest ^ pen) & mask;
    case R2_NOTMASKPEN:
        return ~(dest & pen) & mask;
    case R2_MASKPEN:
        return dest & pen & mask;
    case R2_NOTXORPEN:
        return ~(dest ^ pen) & mask;
    case R2_NOP:
        return dest;
    case R2_MERGENOTPEN:
        return (dest | ~pen) & mask;
    case R2_MERGEPENNOT:
        return (pen | ~dest) & mask;
    case R2_MERGEPEN:
        return (dest | pen) & mask;
    case R2_WHITE:
        return mask;
    // R2_COPYPEN arrives here, as would any value outside the named modes: the pen simply replaces
    // the pixel.
    default:
        return pen & mask;
    }
}

}  // namespace

void PlotPixel(DeviceContext& dc, int x, int y, COLORREF colour, int rop2)
{
    // Callers may pass points outside the image; they are dropped here, so shapes can run over the
    // edge.
    if (x < 0 || y < 0 || x >= dc.width || y >= dc.height)
        return;
    // Rows lie one after another from the top: in an image 100 wide, x 3 and y 2 is index 203. The
    // cast makes the multiplication run in size_t.
    uint32_t& pixel = dc.pixels[static_cast<size_t>(y) * dc.width + x];
    pixel = ApplyRop(rop2, pixel, colour);
}

// Mixes a colour into the pixel by coverage, from 0 for untouched to 255 for fully replaced. It
// uses no raster operation.
void BlendPixel(DeviceContext& dc, int x, int y, COLORREF colour, int coverage)
{
    if (x < 0 || y < 0 || x >= dc.width || y >= dc.height || coverage <= 0)
        return;
    if (coverage > 255)
        coverage = 255;
    uint32_t& pixel = dc.pixels[static_cast<size_t>(y) * dc.width + x];
    uint32_t mixed = 0;
    // Red, green and blue sit in the three low bytes and are mixed one at a time, so that no
    // channel carries into the next.
    for (int shift = 0; shift < 24; shift += 8) {
        const int under = (pixel >> shift) & 0xFF;
        const int over = (colour >> shift) & 0xFF;
        // Adding 127 rounds to the nearest value: 0 over 200 at coverage 128 gives (25400 + 127) /
        // 255 = 100, where plain division would give 99. Coverage 255 yields exactly the new
        // colour.
        const int value = (over * coverage + under * (255 - coverage) + 127) / 255;
        mixed |= static_cast<uint32_t>(value) << shift;
    }
    pixel = mixed;
}

}  // namespace gdiimpl

using namespace gdiimpl;

extern "C" {

HPEN WINAPI CreatePen(int style, int width, COLORREF colour)
{
    if (style != PS_SOLID && style != PS_NULL)
        return nullptr;
    auto pen = std::make_unique<GdiObject>();
    pen->kind = Kind::kPen;
    pen->style = style;
    // Zero and negative widths become 1, so later code can count on a width of at least one pixel.
    pen->width = width < 1 ? 1 : width;
    // Dropping the high byte keeps pen colours in the same 24-bit form as the pixels.
    pen->colour = colour & 0x00FFFFFF;
    return NewObject(std::move(pen));
}

HBRUSH WINAPI CreateSolidBrush(COLORREF colour)
{
    auto brush = std::make_unique<GdiObject>();
    brush->kind = Kind::kBrush;
    brush->style = BS_SOLID;
    brush->colour = colour & 0x00FFFFFF;
    return NewObject(std::move(brush));
}

// An unknown number gives a null handle, because Stock returns null for it.
HGDIOBJ WINAPI GetStockObject(int which)
{
    return HandleOf(Stock(which));
}

HGDIOBJ WINAPI SelectObject(HDC handle, HGDIOBJ objectHandle)
{
    DeviceContext* dc = ContextOf(handle);
    GdiObject* object = ObjectOf(objectHandle);
    if (!dc || !object)
        return nullptr;
    // The object's kind decides which slot it replaces, so a font can never end up where a pen is
    // expected. Whatever is neither font nor pen goes to the brush slot.
    GdiObject** slot = object->kind == Kind::kFont ? &dc->font : object->kind == Kind::kPen ? &dc->pen : &dc->brush;
    GdiObject* previous = *slot;
    // Selecting the object that is already selected takes one off and adds one to the same count,
    // leaving it unchanged.
    --previous->selections;
    ++object->selections;
    *slot = object;
    // The caller needs this handle to put the old object back, which must happen before its own
    // object can be deleted.
    return HandleOf(previous);
}

BOOL WINAPI DeleteObject(HGDIOBJ handle)
{
    GdiObject* object = ObjectOf(handle);
    if (!object)
        return FALSE;
    // Reports success but removes nothing, so the pointers in the stock table remain valid.
    if (object->stock)
        return TRUE;
    // A context still points at this object; erasing it would leave a dangling slot. The caller
    // must select another object or delete the context first.
    if (object->selections > 0)
        return FALSE;
    gdiimpl::TheRegistry().objects.erase(object);
    return TRUE;
}

BOOL WINAPI DeleteDC(HDC handle)
{
    DeviceContext* dc = ContextOf(handle);
    if (!dc)
        return FALSE;
    // Only gives up the selections: the objects themselves live on, and the caller's own can now
    // be deleted. This must come before the erase, which destroys the slots.
    for (GdiObject* held : {dc->font, dc->pen, dc->brush})
        --held->selections;
    gdiimpl::TheRegistry().contexts.erase(dc);
    return TRUE;
}

int WINAPI SetBkMode(HDC handle, int mode)
{
    DeviceContext* dc = ContextOf(handle);
    // Zero is neither of the two modes, so it can serve as the failure result.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    const int previous = dc->bkMode;
    dc->bkMode = mode;
    return previous;
}

int WINAPI GetBkMode(HDC handle)
{
    DeviceContext* dc = ContextOf(handle);
    return dc ? dc->bkMode : 0;
}

COLORREF WINAPI SetBkColor(HDC handle, COLORREF colour)
{
    DeviceContext* dc = ContextOf(handle);
    if (!dc)
        return CLR_INVALID;
    const COLORREF previous = dc->bkColour;
    // With the high byte removed, a colour stored here can never be mistaken for CLR_INVALID when
    // it is returned later.
    dc->bkColour = colour & 0x00FFFFFF;
    return previous;
}

COLORREF WINAPI GetBkColor(HDC handle)
{
    DeviceContext* dc = ContextOf(handle);
    return dc ? dc->bkColour : CLR_INVALID;
}

COLORREF WINAPI SetTextColor(HDC handle, COLORREF colour)
{
    DeviceContext* dc = ContextOf(handle);
    if (!dc)
        return CLR_INVALID;
    const COLORREF previous = dc->textColour;
    dc->textColour = colour & 0x00FFFFFF;
    return previous;
}

int WINAPI SetROP2(HDC handle, int mode)
{
    DeviceContext* dc = ContextOf(handle);
    // The valid modes run without gaps from 1 to 16, so a range check is enough and 0 is free to
    // signal failure.
    if (!dc || mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    const int previous = dc->rop2;
    dc->rop2 = mode;
    return previous;
}

int WINAPI GetROP2(HDC handle)
{
    DeviceContext* dc = ContextOf(handle);
    return dc ? dc->rop2 : 0;
}

COLORREF WINAPI SetPixel(HDC handle, int x, int y, COLORREF colour)
{
    DeviceContext* dc = ContextOf(handle);
    // PlotPixel would clip silently; the check is made here so that the caller learns the point
    // lies outside.
    if (!dc || x < 0 || y < 0 || x >= dc->width || y >= dc->height)
        return CLR_INVALID;
    // Passes R2_COPYPEN rather than the context's own mode, so SetROP2 has no effect on single
    // pixels.
    PlotPixel(*dc, x, y, colour & 0x00FFFFFF, R2_COPYPEN);
    return colour & 0x00FFFFFF;
}

COLORREF WINAPI GetPixel(HDC handle, int x, int y)
{
    DeviceContext* dc = ContextOf(handle);
    // The bounds must be checked before indexing, since this reads the pixel array directly and
    // not through PlotPixel.
    if (!dc || x < 0 || y < 0 || x >= dc->width || y >= dc->height)
        return CLR_INVALID;
    return dc->pixels[static_cast<size_t>(y) * dc->width + x];
}

}  // extern "C"

namespace gdiimage {

HDC CreateImageDC(int width, int height)
{
    // The upper limit keeps an image at no more than 32768 x 32768, or 2^30 pixels.
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768)
        return nullptr;
    auto dc = std::make_unique<DeviceContext>();
    dc->width = width;
    dc->height = height;
    // The cast widens the product to size_t, and every pixel starts out white.
    dc->pixels.assign(static_cast<size_t>(width) * height, RGB(255, 255, 255));
    return NewContext(std::move(dc));
}

// The pixels belong to the context, so deleting it frees the image too. A null or unknown handle
// does nothing.
void DeleteImageDC(HDC dc)
{
    DeleteDC(dc);
}

// Stock objects are left out because they appear as a side effect of the first context and stay.
// One context and one created pen count as 2, and a caller that deletes everything it made gets
// back to 0.
long LiveObjects()
{
    const Registry& registry = gdiimpl::TheRegistry();
    long live = static_cast<long>(registry.contexts.size());
    for (const auto& entry : registry.objects)
        if (!entry.second->stock)
            ++live;
    return live;
}

}  // namespace gdiimage
