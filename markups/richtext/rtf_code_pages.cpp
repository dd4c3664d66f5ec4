/*
 * Turns the bytes of RTF text into UTF-16 units, with tables of its own for the Symbol font and
 * the default page and with the platform's conversion for other pages. A charset number gives a
 * page through CodePageOfCharset, IsRtfLeadByte tells whether a byte starts a pair, and
 * DecodeRtfBytes converts a stretch of bytes. Nothing is kept between calls, so both bytes of a
 * pair must arrive in the same one.
 */
#include "rtf_code_pages.h"

#include "win32api.h"

namespace richtext {

namespace {

// The characters the Symbol font draws for its bytes 0x20 to 0xFF; 0 where it draws none, read
// then as the private-use character U+F000 + byte that Windows gives the font's glyphs.
const char16_t kSymbol[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212,
    0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399,
    0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F, 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5,
    0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0,
    // 0x80 to 0x9F: nothing.
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20AC, 0x03D2,
    0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0,
    0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284,
    0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227,
    0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E,
    0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0};

// Bytes below 0x20 pass unchanged, which also keeps the index within 0 to 223. 0x61 reads entry
// 0x41 and gives 0x03B1; 0x7F finds 0 and gives 0xF07F.
TextChar SymbolToUnicode(unsigned char byte)
{
    if (byte < 0x20)
        return byte;
    char16_t unit = kSymbol[byte - 0x20];
    return unit != 0 ? unit : static_cast<TextChar>(0xF000 + byte);
}

}  // namespace

// Only 0x80 to 0x9F need the table, since the other bytes equal their Unicode values: 0x80 gives
// 0x20AC, 0xE9 stays 0x00E9. Bytes without a character of their own map to themselves, as 0x81 to
// 0x0081.
TextChar RtfAnsiToUnicode(unsigned char byte)
{
    static const char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    if (byte >= 0x80 && byte < 0xA0)
        return kHigh[byte - 0x80];
    return static_cast<TextChar>(byte);
}

// The pages decoded as themselves; DecodeRtfBytes reads a page refused here, such as 65001, like
// the default one.
bool IsRtfCodePage(int32_t page)
{
    switch (page) {
    case kRtfSymbolCodePage:
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
        return true;
    default:
        return page >= 1250 && page <= 1258;
    }
}

uint16_t CodePageOfCharset(int32_t charset)
{
    static const struct {
        int32_t charset;
        uint16_t page;
    } kCharsets[] = {{0, kRtfDefaultCodePage},
                     {2, kRtfSymbolCodePage},
                     {128, 932},
                     {129, 949},
                     {134, 936},
                     {136, 950},
                     {161, 1253},
                     {162, 1254},
                     {163, 1258},
                     {177, 1255},
                     {178, 1256},
                     {186, 1257},
                     {204, 1251},
                     {222, 874},
                     {238, 1250}};
    for (const auto& entry : kCharsets)
        if (entry.charset == charset)
            return entry.page;
    // A charset outside the table, such as 1, has no page of its own; 0 tells the caller so.
    return 0;
}

// In page 932 the bytes 0xA0 to 0xDF between the two ranges stand alone. For a page not listed
// here each byte is a character by itself.
bool IsRtfLeadByte(uint16_t page, unsigned char byte)
{
    switch (page) {
    case 932:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
        return byte >= 0x81 && byte <= 0xFE;
    default:
        return false;
    }
}

// units must have room for count units. The result is the number written, which is less than count
// when pairs were joined: in page 932 the bytes 0x83 0x41 give one unit. A count of 0 or less
// writes nothing.
int32_t DecodeRtfBytes(uint16_t page, const unsigned char* bytes, int32_t count, TextChar* units)
{
    if (count <= 0)
        return 0;
    // Tested before the ASCII shortcut, because in this font bytes below 0x80 also stand for other
    // characters.
    if (page == kRtfSymbolCodePage) {
        for (int32_t i = 0; i < count; ++i)
            units[i] = SymbolToUnicode(bytes[i]);
        return count;
    }
    bool ascii = true;
    for (int32_t i = 0; i < count && ascii; ++i)
        ascii = bytes[i] < 0x80;
    // Bytes below 0x80 read the same in the remaining pages, so plain ASCII skips the platform
    // call.
    if (ascii || page == kRtfDefaultCodePage || !IsRtfCodePage(page)) {
        for (int32_t i = 0; i < count; ++i)
            units[i] = RtfAnsiToUnicode(bytes[i]);
        return count;
    }
    static_assert(sizeof(WCHAR) == sizeof(TextChar), "UTF-16 units");
    // count serves as the capacity too, as these pages yield no more than one unit per byte. With
    // flags 0 an invalid byte does not make the call fail.
    int n = MultiByteToWideChar(page, 0, reinterpret_cast<const char*>(bytes), count, reinterpret_cast<WCHAR*>(units),
                                count);
    if (n > 0)
        return n;
    // A page the platform cannot read: its bytes as Windows-1252 rather than nothing.
    for (int32_t i = 0; i < count; ++i)
        units[i] = RtfAnsiToUnicode(bytes[i]);
    return count;
}

}  // namespace richtext
