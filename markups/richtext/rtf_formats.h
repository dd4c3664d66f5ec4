// The paragraph and character formats of the reader's style table, which the writer writes
// back as paragraph properties.
#pragma once

#include <cstdint>

namespace richtext {

enum RtfParaFlag : uint32_t {
    kParaAlignment = 0x1,
    kParaNoLine = 0x2,
    kParaRightIndent = 0x4,
    kParaLeftIndent = 0x8,
    kParaFirstIndent = 0x10,
    kParaLineSpacing = 0x20,
    kParaSpaceBefore = 0x40,
    kParaSpaceAfter = 0x80,
    kParaTabs = 0x100,
};

enum RtfAlignment : uint8_t {
    kAlignLeft = 0,
    kAlignCentre = 1,
    kAlignRight = 2,
    kAlignJustified = 16
};
enum RtfTabKind : uint8_t {
    kTabNone = 0,
    kTabBar = 1,
    kTabRight = 2,
    kTabCentre = 3,
    kTabDecimal = 4
};

constexpr int kRtfMaxTabs = 14;

struct RtfTabStop {
    double position = 0;
    uint8_t kind = kTabNone;
};

// Lengths in twips, as the RTF parameters give them.
struct RtfParaFormat {
    uint32_t flags = 0;
    uint8_t alignment = kAlignLeft;
    uint8_t noLine = 0;
    double rightIndent = 0;
    double leftIndent = 0;
    double firstIndent = 0;
    double lineSpacing = 0;
    double spaceBefore = 0;
    double spaceAfter = 0;
    RtfTabStop tabs[kRtfMaxTabs];
};

enum RtfCharFlag : uint32_t {
    kCharLanguage = 0x1,
    kCharSize = 0x2,
    kCharToggles = 0x8,
    kCharExpansion = 0x20,
    kCharOffset = 0x40,
    kCharUnderline = 0x80,
    kCharColour = 0x100,
};

struct RtfCharFormat {
    uint32_t flags = 0;
    int32_t language = 0;
    uint16_t toggles = 0;        // CharToggle bits
    int32_t underlineStyle = 0;  // 4 when underlined
    uint32_t colour = 0;         // red | green << 8 | blue << 16
    double size = 0;             // \fs, half-points
    double expansion = 0;        // \expnd
    int32_t offset = 0;          // \dn, else \up
};

enum RtfStyleKind : uint8_t {
    kStyleNone = 0,
    kStyleCharacter = 1,
    kStyleParagraph = 2
};

struct RtfStyleRecord {
    uint8_t kind = kStyleNone;
    RtfParaFormat paragraph;  // kind 2
    RtfCharFormat character;  // kind 1
};

}  // namespace richtext
