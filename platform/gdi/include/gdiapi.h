// The GDI value types and the GDI32 calls the libraries draw and measure with.  On Windows
// they come from <windows.h>; elsewhere they are our own, with the Windows names, field order
// and widths (32-bit floats and 32-bit signed integers), and a device context that really
// draws into a 32-bit image:
// - fonts are TrueType faces rendered by FreeType with real metrics and anti-aliased glyphs;
//   the face names map onto the DejaVu family (monospaced names such as "Courier New" onto
//   DejaVu Sans Mono, serif names onto DejaVu Serif, any other onto DejaVu Sans), weights of
//   600 and more take the bold face and lfItalic the oblique one; the font files are looked
//   for in the folder the environment variable DRAFTCORE_FONT_DIR names, then in the fixed
//   folders /usr/share/fonts/truetype/dejavu, /usr/share/fonts/dejavu and
//   /usr/share/fonts/TTF.  A font whose file cannot be found still measures (a fixed cell of
//   half its height by its height) and draws nothing, so that layout never fails for a font;
// - lfHeight above 0 asks for that cell height (ascent + descent), below 0 for that em size,
//   0 for the device's default cell height of 16 pixels; lfEscapement (tenths of a degree,
//   counter-clockwise on the screen) turns the whole line about its reference point;
// - text is placed by its top-left cell corner (TA_TOP | TA_LEFT), the advance widths are
//   whole pixels, and GetTextExtentPointA is the sum of the widths GetCharWidthA reports, so
//   measuring and drawing agree to the pixel;
// - pens and brushes are solid (PS_SOLID, PS_NULL; BS_SOLID, BS_NULL); Polygon fills by the
//   alternate rule; Rectangle covers left .. right - 1 and top .. bottom - 1 with its border
//   inside; the raster operations apply to pens and brushes, not to text;
// - handles are checked: a call given a handle that this layer did not hand out, or one
//   already deleted, fails as the real one does (0, null or CLR_INVALID) and touches nothing.
//   Stock objects are never deleted; an object selected into a device context is not deleted
//   (DeleteObject answers FALSE).
// CreateImageDC / DeleteImageDC (namespace gdiimage) are helpers of this layer on both
// targets: a memory device context holding a white 32-bit image, the real GDI's memory DC and
// DIB section on Windows.  WriteImagePng exists only in our layer.
#pragma once

#include "win32api.h"

#if !defined(_WIN32)
#  include <stdint.h>

typedef struct tagXFORM {
    FLOAT eM11;
    FLOAT eM12;
    FLOAT eM21;
    FLOAT eM22;
    FLOAT eDx;
    FLOAT eDy;
} XFORM;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE;

typedef uint32_t UINT;
typedef int32_t INT;
typedef uint32_t COLORREF;

typedef struct HDC__* HDC;
typedef struct HGDIOBJ__* HGDIOBJ;
typedef HGDIOBJ HFONT;
typedef HGDIOBJ HPEN;
typedef HGDIOBJ HBRUSH;
typedef HGDIOBJ HBITMAP;

#  define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#  define GetRValue(c) ((BYTE)(c))
#  define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#  define GetBValue(c) ((BYTE)((c) >> 16))
#  define CLR_INVALID 0xFFFFFFFF

#  define LF_FACESIZE 32
#  define FW_DONTCARE 0
#  define FW_NORMAL 400
#  define FW_BOLD 700
#  define ANSI_CHARSET 0
#  define DEFAULT_CHARSET 1

typedef struct tagLOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA;

typedef struct tagTEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICA;

// Background modes.
#  define TRANSPARENT 1
#  define OPAQUE 2

// Pen and brush styles.
#  define PS_SOLID 0
#  define PS_NULL 5
#  define BS_SOLID 0
#  define BS_NULL 1

// Stock objects.
#  define WHITE_BRUSH 0
#  define BLACK_BRUSH 4
#  define NULL_BRUSH 5
#  define WHITE_PEN 6
#  define BLACK_PEN 7
#  define NULL_PEN 8
#  define SYSTEM_FONT 13

// Binary raster operations (SetROP2).
#  define R2_BLACK 1
#  define R2_NOTMERGEPEN 2
#  define R2_MASKNOTPEN 3
#  define R2_NOTCOPYPEN 4
#  define R2_MASKPENNOT 5
#  define R2_NOT 6
#  define R2_XORPEN 7
#  define R2_NOTMASKPEN 8
#  define R2_MASKPEN 9
#  define R2_NOTXORPEN 10
#  define R2_NOP 11
#  define R2_MERGENOTPEN 12
#  define R2_COPYPEN 13
#  define R2_MERGEPENNOT 14
#  define R2_MERGEPEN 15
#  define R2_WHITE 16

#  if defined(PLATFORM_GDI_BUILDING)
#    define GDIAPI_EXPORT __attribute__((visibility("default")))
#  else
#    define GDIAPI_EXPORT
#  endif

extern "C" {
// Objects.  SelectObject returns the object of the same kind it replaces (null on failure);
// DeleteObject frees an object that is neither stock nor selected.
GDIAPI_EXPORT HFONT WINAPI CreateFontIndirectA(const LOGFONTA* font);
GDIAPI_EXPORT HPEN WINAPI CreatePen(int style, int width, COLORREF colour);
GDIAPI_EXPORT HBRUSH WINAPI CreateSolidBrush(COLORREF colour);
GDIAPI_EXPORT HGDIOBJ WINAPI GetStockObject(int which);
GDIAPI_EXPORT HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
GDIAPI_EXPORT BOOL WINAPI DeleteObject(HGDIOBJ object);
GDIAPI_EXPORT BOOL WINAPI DeleteDC(HDC dc);

// Text: metrics of the selected font, advance widths, extents and output.
GDIAPI_EXPORT BOOL WINAPI GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
GDIAPI_EXPORT BOOL WINAPI GetCharWidthA(HDC dc, UINT first, UINT last, INT* widths);
GDIAPI_EXPORT BOOL WINAPI GetTextExtentPointA(HDC dc, LPCSTR text, int count, SIZE* size);
GDIAPI_EXPORT BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size);
GDIAPI_EXPORT BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
GDIAPI_EXPORT int WINAPI SetBkMode(HDC dc, int mode);
GDIAPI_EXPORT int WINAPI GetBkMode(HDC dc);
GDIAPI_EXPORT COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour);
GDIAPI_EXPORT COLORREF WINAPI GetBkColor(HDC dc);
GDIAPI_EXPORT COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour);

// Shapes and pixels.
GDIAPI_EXPORT int WINAPI SetROP2(HDC dc, int mode);
GDIAPI_EXPORT int WINAPI GetROP2(HDC dc);
GDIAPI_EXPORT BOOL WINAPI Polygon(HDC dc, const POINT* points, int count);
GDIAPI_EXPORT BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
GDIAPI_EXPORT BOOL WINAPI MoveToEx(HDC dc, int x, int y, POINT* previous);
GDIAPI_EXPORT BOOL WINAPI LineTo(HDC dc, int x, int y);
GDIAPI_EXPORT COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF colour);
GDIAPI_EXPORT COLORREF WINAPI GetPixel(HDC dc, int x, int y);
}

namespace gdiimage {

// A memory device context drawing into a white image of width x height pixels (null when the
// size is not positive or the image cannot be allocated).  DeleteImageDC frees both.
GDIAPI_EXPORT HDC CreateImageDC(int width, int height);
GDIAPI_EXPORT void DeleteImageDC(HDC dc);

// Writes the image of an image device context as an 8-bit RGB PNG file; false when the
// handle is not an image context or the file cannot be written (no file is left then).
GDIAPI_EXPORT bool WriteImagePng(HDC dc, const char* path);

// The GDI objects (fonts, pens, brushes, device contexts) created and not yet deleted.
GDIAPI_EXPORT long LiveObjects();

}  // namespace gdiimage

#else

namespace gdiimage {

// A memory device context with a 32-bit DIB section selected, filled white.
inline HDC CreateImageDC(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) {
        DeleteDC(dc);
        return nullptr;
    }
    SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    return dc;
}

inline void DeleteImageDC(HDC dc)
{
    if (!dc)
        return;
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

}  // namespace gdiimage

#endif
