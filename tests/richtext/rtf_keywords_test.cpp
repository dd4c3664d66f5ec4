/*
 * Pins down the RTF keyword table and the two lookups that go with it. The table is checked as a
 * whole, by its order, its end entry and its counts per kind and class, and in part by chosen
 * entries given field by field. The word lookup is then held against the table, so that each word
 * leads back to its own index. The expected numbers are literals on purpose: adding, moving or
 * reclassifying a word means changing the counts here in several tests.
 */
#include "richtext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace richtext;

namespace {

// Each word must be strictly less than the next, which rules out duplicates as well as disorder.
// The loop stops one short of the last word, because the entry after it has a null word that
// strcmp cannot take.
TEST(RtfKeywords, SixHundredSixtyWordsInByteOrder)
{
    const RtfKeyword* table = RtfKeywordTable();
    for (int i = 0; i + 1 < kRtfKeywordCount; ++i)
        ASSERT_LT(std::strcmp(table[i].word, table[i + 1].word), 0) << table[i].word << " before " << table[i + 1].word;
    // The table has one entry more than kRtfKeywordCount: an end mark with a null word and -1 in
    // every other field.
    const RtfKeyword& end = table[kRtfKeywordCount];
    EXPECT_EQ(end.word, nullptr);
    EXPECT_EQ(end.id, -1);
    EXPECT_EQ(end.klass, -1);
    EXPECT_EQ(end.kind, -1);
    EXPECT_EQ(end.defaultParameter, -1);
    std::map<int, int> kinds;
    int defaults = 0;
    for (int i = 0; i < kRtfKeywordCount; ++i) {
        ++kinds[table[i].kind];
        // Counts the words whose default differs from 1; ClassSizesAndDefaultsAsListed names these
        // 37.
        defaults += table[i].defaultParameter != 1 ? 1 : 0;
    }
    // The six kinds add up to the 660 of the test's name: 72 + 321 + 202 + 32 + 31 + 2.
    EXPECT_EQ(kinds[kRtfDestination], 72);
    EXPECT_EQ(kinds[kRtfFlag], 321);
    EXPECT_EQ(kinds[kRtfValue], 202);
    EXPECT_EQ(kinds[kRtfToggle], 32);
    EXPECT_EQ(kinds[kRtfSymbol], 31);
    EXPECT_EQ(kinds[kRtfFieldPart], 2);
    EXPECT_EQ(defaults, 37);
}

// Distinct ids within 0 to 71, together with the 72 destinations counted in the test above, mean
// that every id is used and none is missing.
TEST(RtfKeywords, DestinationIdsAreZeroToSeventyOne)
{
    const RtfKeyword* table = RtfKeywordTable();
    bool seen[72] = {};
    for (int i = 0; i < kRtfKeywordCount; ++i) {
        if (table[i].kind != kRtfDestination)
            continue;
        // The range is asserted before the id is used as an index; an id outside it would write
        // past the end of seen.
        ASSERT_GE(table[i].id, 0);
        ASSERT_LT(table[i].id, 72);
        EXPECT_FALSE(seen[table[i].id]) << table[i].word;
        seen[table[i].id] = true;
    }
}

TEST(RtfKeywords, EntriesAsListed)
{
    struct Case {
        const char* word;
        int32_t id;
        int32_t klass;
        int32_t kind;
        int32_t parameter;
    };
    // An id means something only together with its class and kind: paperw and rtf both have id 63,
    // ab and tcf both have 0. The rows cover all six kinds and defaults other than 1.
    const Case cases[] = {
        {"ab", 0, 0, kRtfToggle, 1},
        {"b", 19, 0, kRtfToggle, 1},
        {"fs", 30, 0, kRtfValue, 24},
        {"plain", 38, 0, kRtfFlag, 1},
        {"ltrmark", 35, 0, kRtfSymbol, 1},
        {"pard", 11, 1, kRtfFlag, 1},
        {"sl", 22, 1, kRtfValue, 1000},
        {"margl", 54, 2, kRtfValue, 1800},
        {"paperw", 63, 2, kRtfValue, 12240},
        {"colsx", 5, 3, kRtfValue, 720},
        {"ansi", 836, 5, kRtfFlag, 1},
        {"deff", 815, 17, kRtfValue, 1},
        {"fldinst", 840, 21, kRtfFieldPart, 1},
        {"fldrslt", 841, 21, kRtfFieldPart, 1},
        {"fnil", 830, 20, kRtfFlag, 830},
        {"tx", 9, 23, kRtfValue, 1},
        {"par", 20, 25, kRtfSymbol, 1},
        {"rtf", 63, 63, kRtfDestination, 1},
        {"stylesheet", 65, 65, kRtfDestination, 1},
        {"sbasedon", 804, 65, kRtfValue, 222},
        {"xe", 71, 11, kRtfDestination, 1},
        {"zwnj", 32, 25, kRtfSymbol, 1},
        {"dpcodescent", 81, 18, kRtfFlag, 1},
        {"revtbl", 61, 30, kRtfDestination, 1},
        {"tcf", 0, 26, kRtfValue, 67},
        {"picscalex", 12, 16, kRtfValue, 100},
    };
    for (const Case& c : cases) {
        int index = LookupRtfKeyword(c.word);
        // ASSERT, because a miss returns -1 and would index before the table.
        ASSERT_GE(index, 0) << c.word;
        const RtfKeyword& entry = RtfKeywordTable()[index];
        EXPECT_STREQ(entry.word, c.word);
        EXPECT_EQ(entry.id, c.id) << c.word;
        EXPECT_EQ(entry.klass, c.klass) << c.word;
        EXPECT_EQ(entry.kind, c.kind) << c.word;
        EXPECT_EQ(entry.defaultParameter, c.parameter) << c.word;
    }
    EXPECT_EQ(LookupRtfKeyword("ab"), 0);
    EXPECT_EQ(LookupRtfKeyword("zwnj"), kRtfKeywordCount - 1);
    // Words that must miss: the empty one, one after the last entry, a mere prefix of ab, \ansicpg
    // (which the lexer handles apart from the table), a capital, since case counts, and a known
    // word with a high byte behind it.
    for (const char* word : {"", "zz", "a", "ansicpg", "B", "par\xff"})
        EXPECT_EQ(LookupRtfKeyword(word), -1) << word;
    for (int i = 0; i < kRtfKeywordCount; ++i)
        ASSERT_EQ(LookupRtfKeyword(RtfKeywordTable()[i].word), i) << "every word is found where it stands";
}

TEST(RtfKeywords, EscapeSet)
{
    const char escapes[] = "'*:\\_{|}~";
    // The result is 100 plus the position in this string, which is in byte order: the apostrophe
    // gives 100, the backslash 103, the tilde 108.
    for (int i = 0; escapes[i] != '\0'; ++i)
        EXPECT_EQ(IsRtfSpecialChar(static_cast<unsigned char>(escapes[i])), 100 + i);
    // A semicolon is a token of its own to the lexer but no escape. 0xFF and -1 are separate rows
    // so that a byte and an end value are both refused. The braces make each element an int, as
    // the list needs one type.
    for (int c : {int{'a'}, int{';'}, int{' '}, 0xFF, -1})
        EXPECT_EQ(IsRtfSpecialChar(c), 0);
}

// Every class with its number of words, and every word whose default parameter is not 1.
TEST(RtfKeywords, ClassSizesAndDefaultsAsListed)
{
    struct ClassSize {
        int32_t klass;
        int count;
    };
    const ClassSize sizes[] = {{0, 56},  {1, 25},  {2, 88},  {3, 56},  {4, 8},   {5, 4},   {6, 27},  {9, 4},
                               {10, 17}, {11, 6},  {12, 4},  {13, 35}, {14, 15}, {15, 39}, {16, 23}, {17, 6},
                               {18, 84}, {19, 10}, {20, 12}, {21, 8},  {22, 8},  {23, 10}, {24, 41}, {25, 33},
                               {26, 4},  {30, 1},  {33, 1},  {41, 25}, {63, 1},  {65, 9}};
    std::map<int32_t, int> counted;
    const RtfKeyword* table = RtfKeywordTable();
    for (int i = 0; i < kRtfKeywordCount; ++i)
        ++counted[table[i].klass];
    int total = 0;
    for (const ClassSize& size : sizes) {
        // The map gives 0 for a class no word has, so a missing class fails the comparison like a
        // wrong count.
        EXPECT_EQ(counted[size.klass], size.count) << "class " << size.klass;
        total += size.count;
    }
    // Once every listed class has its size, an equal total leaves no word for an unlisted class.
    EXPECT_EQ(total, kRtfKeywordCount) << "no class beyond these";
    struct Default {
        const char* word;
        int32_t parameter;
    };
    // All 37 words counted in the first test, so every word not listed here has the default 1.
    const Default defaults[] = {
        {"adn", 6},        {"afs", 24},       {"aup", 6},         {"colsx", 720},   {"deftab", 720}, {"dn", 6},
        {"fbidi", 826},    {"fdecor", 828},   {"fi", 0},          {"fmodern", 829}, {"fnil", 830},   {"footery", 720},
        {"froman", 832},   {"fs", 24},        {"fscript", 833},   {"fswiss", 834},  {"ftech", 835},  {"headery", 720},
        {"li", 0},         {"linex", 360},    {"margb", 1440},    {"margl", 1800},  {"margr", 1800}, {"margt", 1440},
        {"paperh", 15840}, {"paperw", 12240}, {"picscalex", 100}, {"revbar", 3},    {"revprop", 3},  {"ri", 0},
        {"sa", 0},         {"sb", 0},         {"sbasedon", 222},  {"shift", 0},     {"sl", 1000},    {"tcf", 67},
        {"up", 6}};
    for (const Default& d : defaults) {
        int index = LookupRtfKeyword(d.word);
        ASSERT_GE(index, 0) << d.word;
        EXPECT_EQ(table[index].defaultParameter, d.parameter) << d.word;
    }
}

}  // namespace
