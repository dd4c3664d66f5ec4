#include "richtext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace richtext;

namespace {

TEST(RtfKeywords, SixHundredSixtyWordsInByteOrder)
{
    const RtfKeyword* table = RtfKeywordTable();
    for (int i = 0; i + 1 < kRtfKeywordCount; ++i)
        ASSERT_LT(std::strcmp(table[i].word, table[i + 1].word), 0) << table[i].word << " before " << table[i + 1].word;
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
        defaults += table[i].defaultParameter != 1 ? 1 : 0;
    }
    EXPECT_EQ(kinds[kRtfDestination], 72);
    EXPECT_EQ(kinds[kRtfFlag], 321);
    EXPECT_EQ(kinds[kRtfValue], 202);
    EXPECT_EQ(kinds[kRtfToggle], 32);
    EXPECT_EQ(kinds[kRtfSymbol], 31);
    EXPECT_EQ(kinds[kRtfFieldPart], 2);
    EXPECT_EQ(defaults, 37);
}

TEST(RtfKeywords, DestinationIdsAreZeroToSeventyOne)
{
    const RtfKeyword* table = RtfKeywordTable();
    bool seen[72] = {};
    for (int i = 0; i < kRtfKeywordCount; ++i) {
        if (table[i].kind != kRtfDestination)
            continue;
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
    for (const char* word : {"", "zz", "a", "ansicpg", "B", "par\xff"})
        EXPECT_EQ(LookupRtfKeyword(word), -1) << word;
    for (int i = 0; i < kRtfKeywordCount; ++i)
        ASSERT_EQ(LookupRtfKeyword(RtfKeywordTable()[i].word), i) << "every word is found where it stands";
}

TEST(RtfKeywords, EscapeSet)
{
    const char escapes[] = "'*:\\_{|}~";
    for (int i = 0; escapes[i] != '\0'; ++i)
        EXPECT_EQ(IsRtfSpecialChar(static_cast<unsigned char>(escapes[i])), 100 + i);
    for (int c : {int{'a'}, int{';'}, int{' '}, 0xFF, -1})
        EXPECT_EQ(IsRtfSpecialChar(c), 0);
}

}  // namespace
