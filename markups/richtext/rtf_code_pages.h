// The code pages of RTF text: the document's (\ansicpg), and each font's (\fcharset, \cpg), which
// the font in force selects.  Bytes beyond ASCII are read through MultiByteToWideChar of the
// platform, the same call on every target; Windows-1252, the page of \ansi, is read from a table
// of its own, and the Symbol font (charset 2) maps its bytes to the characters it draws.
#pragma once

#include "text_string.h"

#include <cstdint>

namespace richtext {

constexpr uint16_t kRtfDefaultCodePage = 1252;
// Not a Windows code page: the bytes of the Symbol font.
constexpr uint16_t kRtfSymbolCodePage = 42;

// Whether text in `page` can be read: 1252, the single-byte pages 874 and 1250 to 1258, the
// double-byte pages 932, 936, 949 and 950, and the Symbol font.
bool IsRtfCodePage(int32_t page);

// The code page of an RTF font charset: ANSI (0) is Windows-1252 whatever the document's page;
// 0 for the default charset (1) and the charsets without a page here, where the document's page
// holds.
uint16_t CodePageOfCharset(int32_t charset);

// Whether `byte` starts a two-byte character in `page`.
bool IsRtfLeadByte(uint16_t page, unsigned char byte);

// The characters of `count` bytes in `page` into `units` (room for `count`); the number of
// units written.  A lead byte at the end is read as U+FFFD: callers keep it for the next text.
int32_t DecodeRtfBytes(uint16_t page, const unsigned char* bytes, int32_t count, TextChar* units);

// Windows-1252 byte to UTF-16.
TextChar RtfAnsiToUnicode(unsigned char byte);

}  // namespace richtext
