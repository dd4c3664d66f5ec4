// Fonts of our GDI layer: the DejaVu face a LOGFONT maps onto, its metrics at the asked
// size, whole-pixel advance widths of the ANSI characters, and glyph output (turned by the
// escapement) into a device context.
#include "gdi_objects.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>

namespace gdiimpl {

namespace {

// Turns a LOGFONT into an opened FreeType face with cell metrics and a table of 256 whole-pixel
// advances, then measures and draws text from them. CreateFontIndirectA does the costly part once
// through OpenFace, which finds a file, sizes the face and fills the table; the measuring calls
// only read those results. DrawText steps by the same table, so drawn text takes up the width
// measured for it. Its glyphs load through the FT_Face kept in the font, whose glyph slot and
// transform are shared between calls.
constexpr LONG kDefaultCellHeight = 16;

struct Library {
    FT_Library library = nullptr;
    Library() { FT_Init_FreeType(&library); }
    ~Library()
    {
        if (library)
            FT_Done_FreeType(library);
    }
};

std::shared_ptr<Library> TheLibrary()
{
    static std::shared_ptr<Library> library = std::make_shared<Library>();
    return library;
}

// The ANSI code page (1252) above 0x7F where it differs from Latin-1.
const uint16_t kAnsiHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only 0x80 to 0x9F go through the table: 0x80 takes entry 0 (0x20AC) and 0x9F entry 31 (0x0178).
// Other bytes are already their own code point.
FT_ULong CodePointOf(unsigned char ch)
{
    return ch >= 0x80 && ch < 0xA0 ? kAnsiHigh[ch - 0x80] : ch;
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string Lower(const char* text, size_t capacity)
{
    std::string out;
    for (size_t i = 0; i < capacity && text[i]; ++i)
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    return out;
}

// The file name of the DejaVu face for a LOGFONT, best match first.
std::vector<std::string> CandidateFiles(const LOGFONTA& logfont)
{
    const std::string face = Lower(logfont.lfFaceName, LF_FACESIZE);
    std::string family = "DejaVuSans";
    // The first match wins: "DejaVu Sans Mono" is caught by mono, while "MS Sans Serif" matches
    // serif and the inner test for sans sends it back to DejaVuSans.
    if (face.find("courier") != std::string::npos || face.find("mono") != std::string::npos ||
        face.find("consol") != std::string::npos || face.find("fixed") != std::string::npos)
        family = "DejaVuSansMono";
    else if (face.find("times") != std::string::npos || face.find("serif") != std::string::npos ||
             face.find("roman") != std::string::npos || face.find("georgia") != std::string::npos)
        family = face.find("sans") != std::string::npos ? "DejaVuSans" : "DejaVuSerif";
    const bool bold = logfont.lfWeight >= 600;
    const bool italic = logfont.lfItalic != 0;
    const std::string slant = family == "DejaVuSerif" ? "Italic" : "Oblique";
    // Bold italic Times gives DejaVuSerif-BoldItalic, -Bold, -Italic, the plain serif and last
    // DejaVuSans, so a missing style falls back step by step.
    std::vector<std::string> names;
    if (bold && italic)
        names.push_back(family + "-Bold" + slant + ".ttf");
    if (bold)
        names.push_back(family + "-Bold.ttf");
    if (italic)
        names.push_back(family + "-" + slant + ".ttf");
    names.push_back(family + ".ttf");
    names.push_back("DejaVuSans.ttf");
    return names;
}

std::string FindFontFile(const LOGFONTA& logfont)
{
    std::vector<std::string> folders;
    if (const char* setting = std::getenv("DRAFTCORE_FONT_DIR"); setting && *setting)
        folders.push_back(setting);
    folders.push_back("/usr/share/fonts/truetype/dejavu");
    folders.push_back("/usr/share/fonts/dejavu");
    folders.push_back("/usr/share/fonts/TTF");
    // Names are the outer loop, so a closer style in a later folder beats a poorer one in an
    // earlier folder.
    for (const std::string& name : CandidateFiles(logfont))
        for (const std::string& folder : folders) {
            const std::string path = folder + "/" + name;
            if (FileExists(path))
                return path;
        }
    return std::string();
}

}  // namespace

struct FontFace {
    std::shared_ptr<Library> library;
    FT_Face face = nullptr;
    FontMetrics metrics{};
    LONG advances[256] = {};

    ~FontFace()
    {
        // Runs before the library member drops its share, because a face must be closed while its
        // library is still there.
        if (face)
            FT_Done_Face(face);
    }
};

std::shared_ptr<FontFace> OpenFace(const LOGFONTA& logfont)
{
    auto font = std::make_shared<FontFace>();
    font->library = TheLibrary();
    const std::string path = FindFontFile(logfont);
    if (font->library->library && !path.empty() && FT_New_Face(font->library->library, path.c_str(), 0, &font->face))
        font->face = nullptr;
    FT_Face face = font->face;
    const LONG asked = logfont.lfHeight == 0 ? kDefaultCellHeight : logfont.lfHeight;
    if (!face) {
        // No face: a plain cell so that measuring still works.
        const LONG cell = asked > 0 ? asked : -asked * 6 / 5;
        // An asked height of -10 gives a cell of 12, ascent 9, descent 3 and widths of 6; the
        // descent is the remainder, so the two parts add up to the cell.
        font->metrics = {cell, cell * 4 / 5, cell - cell * 4 / 5, cell / 2, cell / 2};
        for (LONG& advance : font->advances)
            advance = cell / 2;
        return font;
    }
    const double units = face->units_per_EM;
    const double cellUnits = static_cast<double>(face->ascender) - face->descender;
    // A positive height is the whole cell, a negative one the em itself. With 1000 units per em,
    // ascender 900 and descender -300, asking 24 gives 24 * 1000 / 1200 = 20, and asking -20 also
    // gives 20.
    const double em = asked > 0 ? asked * units / cellUnits : -asked;
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64.0)), 72, 72);
    // A cell height asked for is the cell height given.
    const LONG ascent = static_cast<LONG>(std::lround(face->ascender * em / units));
    // For a cell height the descent is what the rounded ascent leaves over. Otherwise it is
    // rounded up, less 1e-6 so that floating-point noise on a whole 6 does not make it 7.
    const LONG descent =
        asked > 0 ? asked - ascent : static_cast<LONG>(std::ceil(-face->descender * em / units - 1e-6));
    LONG widest = 0;
    for (int ch = 0; ch < 256; ++ch) {
        LONG advance = 0;
        // Codes below 0x20 and glyphs that fail to load keep a width of 0. Adding 32 rounds 1/64
        // pixels to the nearest: 672 (10.5) becomes 11.
        if (ch >= 0x20 && FT_Load_Char(face, CodePointOf(static_cast<unsigned char>(ch)), FT_LOAD_DEFAULT) == 0)
            advance = static_cast<LONG>((face->glyph->advance.x + 32) >> 6);
        font->advances[ch] = advance;
        if (advance > widest)
            widest = advance;
    }
    LONG average = font->advances[static_cast<unsigned char>('x')];
    font->metrics = {ascent + descent, ascent, descent, average, widest};
    return font;
}

FontMetrics MetricsOf(const GdiObject& font)
{
    return font.face->metrics;
}

LONG AdvanceOf(const GdiObject& font, unsigned char ch)
{
    return font.face->advances[ch];
}

void DrawText(DeviceContext& dc, const GdiObject& font, int x, int y, const char* text, int count)
{
    const FontFace& ff = *font.face;
    // The escapement is in tenths of a degree, counter-clockwise: 900 gives c = 0 and s = 1, so
    // the line runs up the screen (dy = -1) and the descent points right (nx = 1).
    const double angle = font.logfont.lfEscapement / 10.0 * 3.14159265358979323846 / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Screen axes (y down): along the line and towards the descent.
    const double dx = c, dy = -s;
    const double nx = s, ny = c;
    LONG total = 0;
    for (int i = 0; i < count; ++i)
        total += ff.advances[static_cast<unsigned char>(text[i])];
    if (dc.bkMode == OPAQUE) {
        const double h = ff.metrics.height;
        const double xs[4] = {double(x), x + total * dx, x + total * dx + h * nx, x + h * nx};
        const double ys[4] = {double(y), y + total * dy, y + total * dy + h * ny, y + h * ny};
        // Filled as a plain copy whatever dc.rop2 says, and before the face is checked, so the
        // background appears even without glyphs.
        FillPolygon(dc, xs, ys, 4, dc.bkColour, R2_COPYPEN);
    }
    FT_Face face = ff.face;
    if (!face)
        return;
    FT_Matrix turn;
    turn.xx = static_cast<FT_Fixed>(std::lround(c * 65536.0));
    // FreeType's y axis points up and its fixed values count 65536 as 1, so this is the
    // counter-clockwise turn that matches dx and dy on the screen.
    turn.xy = static_cast<FT_Fixed>(std::lround(-s * 65536.0));
    turn.yx = static_cast<FT_Fixed>(std::lround(s * 65536.0));
    turn.yy = static_cast<FT_Fixed>(std::lround(c * 65536.0));
    // A full turn of 3600 counts as upright and keeps hinting; turned glyphs are loaded without
    // it, since hints fit outlines to the upright pixel grid.
    const bool turned = font.logfont.lfEscapement % 3600 != 0;
    FT_Set_Transform(face, turned ? &turn : nullptr, nullptr);
    // x and y name the top of the cell, so the pen starts one ascent further towards the descent.
    const double baseX = x + ff.metrics.ascent * nx;
    const double baseY = y + ff.metrics.ascent * ny;
    LONG advanced = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        const double penX = baseX + advanced * dx;
        const double penY = baseY + advanced * dy;
        // Counted before the skips below, so spaces and glyphs that fail to load still move the
        // pen.
        advanced += ff.advances[ch];
        if (ch < 0x21)
            continue;
        const int loadFlags = turned ? FT_LOAD_RENDER | FT_LOAD_NO_HINTING : FT_LOAD_RENDER;
        if (FT_Load_Char(face, CodePointOf(ch), loadFlags) != 0)
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
            continue;
        const int left = static_cast<int>(std::lround(penX)) + face->glyph->bitmap_left;
        const int top = static_cast<int>(std::lround(penY)) - face->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const unsigned char* line = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
            for (unsigned col = 0; col < bitmap.width; ++col)
                BlendPixel(dc, left + static_cast<int>(col), top + static_cast<int>(row), dc.textColour, line[col]);
        }
    }
    // The transform stays on the FT_Face after the call, so it is cleared to leave the face as
    // OpenFace set it up.
    FT_Set_Transform(face, nullptr, nullptr);
}

}  // namespace gdiimpl

using namespace gdiimpl;

namespace {

GdiObject* SelectedFont(HDC handle)
{
    DeviceContext* dc = ContextOf(handle);
    return dc ? dc->font : nullptr;
}

}  // namespace

extern "C" {

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* logfont)
{
    if (!logfont)
        return nullptr;
    auto font = std::make_unique<GdiObject>();
    font->kind = Kind::kFont;
    font->logfont = *logfont;
    font->face = OpenFace(*logfont);
    return NewObject(std::move(font));
}

BOOL WINAPI GetTextMetricsA(HDC dc, TEXTMETRICA* metrics)
{
    GdiObject* font = SelectedFont(dc);
    if (!font || !metrics)
        return FALSE;
    const FontMetrics m = MetricsOf(*font);
    std::memset(metrics, 0, sizeof *metrics);
    metrics->tmHeight = m.height;
    metrics->tmAscent = m.ascent;
    metrics->tmDescent = m.descent;
    metrics->tmAveCharWidth = m.averageWidth;
    metrics->tmMaxCharWidth = m.maximumWidth;
    // Weight and slant echo the LOGFONT, not the file found, so a bold request that fell back to a
    // regular face still reports bold.
    metrics->tmWeight = font->logfont.lfWeight == 0 ? FW_NORMAL : font->logfont.lfWeight;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFF;
    metrics->tmDefaultChar = 0x1F;
    metrics->tmBreakChar = 0x20;
    metrics->tmItalic = font->logfont.lfItalic;
    metrics->tmUnderlined = font->logfont.lfUnderline;
    metrics->tmStruckOut = font->logfont.lfStrikeOut;
    metrics->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

BOOL WINAPI GetCharWidthA(HDC dc, UINT first, UINT last, INT* widths)
{
    GdiObject* font = SelectedFont(dc);
    if (!font || !widths || first > last || last > 0xFF)
        return FALSE;
    for (UINT ch = first; ch <= last; ++ch)
        widths[ch - first] = AdvanceOf(*font, static_cast<unsigned char>(ch));
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size)
{
    GdiObject* font = SelectedFont(dc);
    if (!font || !size || count < 0 || (count > 0 && !text))
        return FALSE;
    // The escapement is ignored: the size is that of the upright line. A count of 0 gives width 0
    // with the full height.
    LONG width = 0;
    for (int i = 0; i < count; ++i)
        width += AdvanceOf(*font, static_cast<unsigned char>(text[i]));
    size->cx = width;
    size->cy = MetricsOf(*font).height;
    return TRUE;
}

BOOL WINAPI GetTextExtentPointA(HDC dc, LPCSTR text, int count, SIZE* size)
{
    return GetTextExtentPoint32A(dc, text, count, size);
}

BOOL WINAPI TextOutA(HDC handle, int x, int y, LPCSTR text, int count)
{
    DeviceContext* dc = ContextOf(handle);
    if (!dc || count < 0 || (count > 0 && !text))
        return FALSE;
    DrawText(*dc, *dc->font, x, y, text, count);
    return TRUE;
}

}  // extern "C"
