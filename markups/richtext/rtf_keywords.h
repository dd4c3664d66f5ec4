// The control words of RTF that the reader knows, and the characters a backslash escapes.
#pragma once

#include <cstdint>

namespace richtext {

enum RtfKind : int32_t {
    kRtfDestination = 1,
    kRtfFlag = 2,
    kRtfValue = 3,
    kRtfToggle = 4,
    kRtfSymbol = 5,
    kRtfFieldPart = 6,
};

// Property classes the reader dispatches on.
enum RtfClass : int32_t {
    kRtfClassCharacter = 0,
    kRtfClassParagraph = 1,
    kRtfClassDocument = 2,
    kRtfClassSection = 3,
    kRtfClassCharset = 5,
    kRtfClassFrame = 6,
    kRtfClassBorder = 10,
    kRtfClassShading = 14,
    kRtfClassTable = 15,
    kRtfClassPicture = 16,
    kRtfClassFontEmbedding = 17,
    kRtfClassFontTable = 20,
    kRtfClassField = 21,
    kRtfClassTab = 23,
    kRtfClassNumbering = 24,
    kRtfClassSpecial = 25,
    kRtfClassRtf = 63,
    kRtfClassStyleSheet = 65,
};

struct RtfKeyword {
    const char* word;  // lower case, NUL-terminated; null in the end entry
    int32_t id;
    int32_t klass;
    int32_t kind;
    int32_t defaultParameter;
};

constexpr int kRtfKeywordCount = 660;

// The 660 entries in ascending byte order, then an end entry {null, -1, -1, -1, -1}.
const RtfKeyword* RtfKeywordTable();

// The index (0..659) of `word`, by binary search in byte order; -1 for a word not in the table.
int LookupRtfKeyword(const char* word);

// 100 plus the position of c in "'*:\_{|}~", 0 for any other character.
int IsRtfSpecialChar(int c);

}  // namespace richtext
