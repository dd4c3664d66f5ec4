// The layers under quant: the user's locale settings and the text object.
#include "quant_test_support.h"

#include <cstring>

using namespace quanttest;

namespace {

TEST(LocaleSettings, BufferRules)
{
    // The two categories get different countries on purpose: the German comma and the US
    // measurement digit cannot both come from one setting, so the checks below show which category
    // each call reads.
    UserLocale locale("de_DE.UTF-8", "en_US.UTF-8");
    QUANT_REQUIRE_LOCALE(locale);
    char buffer[8];
    // The fill makes an untouched buffer visible: after the size query and the refused call, the
    // first byte must still be 'x'.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_SDECIMAL, buffer, 0), 2) << "the size with the NUL";
    EXPECT_EQ(buffer[0], 'x') << "a size query writes nothing";
    EXPECT_EQ(GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_SDECIMAL, buffer, 1), 0) << "too small";
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_SDECIMAL, buffer, 8), 2);
    EXPECT_STREQ(buffer, ",");
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, buffer, 2), 2);
    EXPECT_STREQ(buffer, "1") << "measurement follows its own category";
    EXPECT_EQ(GetLocaleInfoA(GetUserDefaultLCID(), 0x7777, buffer, 8), 0) << "an unknown setting";
    // 0x0407 is the LCID of de-DE, so the id follows the numeric name and not the measurement name
    // en_US.
    EXPECT_EQ(GetUserDefaultLCID(), 0x0407u);
}

TEST(LocaleSettings, NamesOfTheUsersLocale)
{
    struct Case {
        const char* name;
        const char* decimal;
        const char* measure;
        const char* why;
    };
    const Case cases[] = {
        {"C", ".", "0", "the C locale: point, metric"},
        {"POSIX", ".", "0", "likewise"},
        {"en_US.UTF-8", ".", "1", "US"},
        {"en_GB.UTF-8", ".", "0", "British"},
        {"fr_FR.UTF-8@euro", ",", "0", "French with a modifier"},
        {"de_CH.UTF-8", ".", "0", "Swiss German writes a point"},
        {"es_MX", ".", "0", "Mexican Spanish writes a point"},
        {"pt_BR.UTF-8", ",", "0", "Brazilian"},
        {"xx_YY", ".", "0", "a locale this layer does not know"},
        {"my_MM.UTF-8", ".", "1", "Myanmar measures in US units"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Sets the override directly and not through UserLocale, because only GetLocaleInfoA is
        // asked here and the catalogue need not be rebuilt for each row.
        if (!LocaleKitOverrideUserLocale(c.name, c.name))
            GTEST_SKIP() << "the user's locale cannot be chosen on this target";
        // Two bytes hold the measurement digit and its NUL. Zeroing both buffers in each round
        // keeps an earlier row's answer from passing for this one.
        char decimal[8] = {0}, measure[2] = {0};
        GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_SDECIMAL, decimal, 8);
        GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_IMEASURE, measure, 2);
        EXPECT_STREQ(decimal, c.decimal);
        EXPECT_STREQ(measure, c.measure);
    }
    // Null names drop the override, as in the destructor of UserLocale. The EXPECT checks above do
    // not return, so a mismatch still gets here.
    LocaleKitOverrideUserLocale(nullptr, nullptr);
}

TEST(UserText, Members)
{
    GUserText empty;
    EXPECT_EQ(Utf8(empty), "");
    // The 'x' serves as a marker: a read outside the text answers 0 and must leave it in place.
    char16_t c = u'x';
    EXPECT_EQ(empty.GetUnicodeCharAt(0, &c), 0);
    EXPECT_EQ(c, u'x');

    // The indices below count UTF-16 units and not UTF-8 bytes: À is 0, B is 1, the blank 2, Ω 3
    // and m 4, so 5 is the first index past the end.
    GUserText text = FromUtf8("ÀB Ωm");
    GUserText copy(text);
    EXPECT_TRUE(copy == text);
    copy.ToLower(2);
    EXPECT_EQ(Utf8(copy), "àb Ωm") << "only the first two";
    copy.ToLower(-1);
    EXPECT_EQ(Utf8(copy), "àb ωm");
    // Lowering the copy must leave the original as it was, and the comparison must tell upper from
    // lower case.
    EXPECT_FALSE(copy == text);
    EXPECT_EQ(text.GetUnicodeCharAt(3, &c), 1);
    EXPECT_EQ(c, u'Ω');
    EXPECT_EQ(text.GetUnicodeCharAt(5, &c), 0);
    EXPECT_EQ(text.GetUnicodeCharAt(-1, &c), 0);

    copy = text;
    EXPECT_TRUE(copy == text);
    // The cast gives the null a type, so that the assignment from a UTF-16 pointer is the one
    // chosen; a null pointer empties the text.
    copy = static_cast<const char16_t*>(nullptr);
    EXPECT_EQ(Utf8(copy), "");
    copy = copy;  // self-assignment keeps the text
    EXPECT_EQ(copy.LoadStringResource(nullptr, 1), 0) << "no module";
    EXPECT_EQ(Utf8(copy), "");
    // Byte 0xE9 becomes the character U+00E9, which Utf8 writes as the two bytes C3 A9.
    GUserText latin("caf\xe9", 0, 0);
    EXPECT_EQ(Utf8(latin), "café") << "narrow text widens byte for byte";
}

}  // namespace
