// ParseUnit: the scanner's tokens, the grammar of the components and its status codes, the
// user's decimal separator, and format-then-parse round trips over every type.
#include "quant_test_support.h"

#include <cmath>
#include <ostream>
#include <random>

using namespace quanttest;

namespace {

// Factors from each unit to the database units the parser answers in: metres for the lengths of
// type 1 and radians for the angles of type 2. With them 5 ft 3 in is 5 × 0.3048 + 3 × 0.0254 =
// 1.6002.
const double kIn = 0.0254, kFt = 0.3048, kYd = 0.9144, kDeg = 0.017453292519943295;

// One text and the full answer expected for it. The status is checked on every row, but the value
// only when the result is 1, so the 0 in the failing rows is never compared.
struct ParseCase {
    unsigned type;
    const char* text;
    int result;
    unsigned status;
    double value;  // database units, when the result is 1
    const char* why;
};

// GoogleTest finds this printer through argument-dependent lookup, so it has to stay in the
// namespace of ParseCase. A failing row is then reported by its reason and text.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.why << " [" << c.text << "]";
}

// Lengths default to inches with no secondary, as a US user starts.
class ParseTest : public PointLocaleTest {
protected:
    // The base class sets the point locale first. The defaults are library state that outlives a
    // test, so they must be read before the next line overwrites them; TearDown puts them back.
    void SetUp() override
    {
        PointLocaleTest::SetUp();
        GetDefaultUnits(1, &primary_, &secondary_, &tertiary_);
        // The table's bare numbers rely on exactly this state: "12" becomes 12 inches, and "12 3"
        // has no unit for its second number.
        SetLengthDefaults(64, NoUnitId, NoUnitId);
    }
    void TearDown() override { SetLengthDefaults(primary_, secondary_, tertiary_); }

    // Stores any triple whatever was set before. Going straight from yards, feet and inches to
    // inches alone would leave the old tertiary in place, because a call without a secondary does
    // not touch it.
    static void SetLengthDefaults(unsigned p, unsigned s, unsigned t)
    {
        unsigned km = 63, m = 59, none = NoUnitId;
        // Metres are smaller than kilometres, so this pair is accepted and the NoUnitId tertiary
        // is stored with it.
        SetDefaultUnits(1, &km, &m, &none);  // clears the tertiary
        SetDefaultUnits(1, &p, &s, &t);
    }

    // Case is ignored unless the caller passes 1. Both output pointers go through unchanged, which
    // lets a test hand over null for either.
    static int Parse(unsigned type, const std::u16string& text, double* out, unsigned* status, int caseSensitive = 0)
    {
        GUserText typed = Text(text);
        return ParseUnit(type, caseSensitive, typed, out, status);
    }

private:
    unsigned primary_ = 0, secondary_ = 0, tertiary_ = 0;
};

// Joins the fixture to the rows, so SetUp sets the inch default again before each text is read.
class ParseTable : public ParseTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParseTable, ReadsTheText)
{
    const ParseCase& c = GetParam();
    GUserText text = FromUtf8(c.text);
    // No row expects this number, so a parse that answers 1 without writing its output fails the
    // comparison, and a failing parse that does write is noticed too.
    double out = -12345.0;
    unsigned status = 99;
    EXPECT_EQ(ParseUnit(c.type, 0, text, &out, &status), c.result);
    EXPECT_EQ(status, c.status);
    if (c.result == 1) {
        // The tolerance is 1e-12 up to a magnitude of 1 and relative above it: 293.15 may be off
        // by about 2.9e-10.
        EXPECT_NEAR(out, c.value, 1e-12 * std::max(1.0, std::fabs(c.value)));
    } else if (c.status != QUANT_PARSE_NOT_FINITE) {
        // Rows with a not-finite number are exempt, so nothing may be concluded here about what
        // the output holds after that status.
        EXPECT_EQ(out, -12345.0) << "nothing written on failure";
    }
}

// Rows of type 1 assume inches as the only default. That explains two statuses that look alike:
// "12 3" is well formed but lacks a secondary unit, giving NO_DEFAULT, while "5 ft 3" mixes a word
// with a bare number, giving BAD_ORDER. The same symbol depends on the type: ' is a foot in type 1
// and a minute in type 2, so 10° 30' is 10.5 degrees. For -40 degF the sign is applied before the
// offset: -22.222 + 255.372 = 233.15.
const ParseCase kParseCases[] = {
    // Components.
    {1, "12", 1, QUANT_PARSED, 12 * kIn, "a bare number takes the primary default"},
    {1, "  12  ", 1, QUANT_PARSED, 12 * kIn, "blanks around"},
    {1, "12 3", 0, QUANT_PARSE_NO_DEFAULT, 0, "a second bare number needs a secondary default"},
    {1, "5 ft 3 in", 1, QUANT_PARSED, 5 * kFt + 3 * kIn, "two components with unit words are added"},
    {1, "-5 ft 3 in", 1, QUANT_PARSED, -(5 * kFt + 3 * kIn), "a leading minus makes both negative"},
    {1, "+2 in", 1, QUANT_PARSED, 2 * kIn, "a leading plus"},
    {1, "1 m 2 m 3 m", 1, QUANT_PARSED, 6.0, "three word components"},
    {1, "1 m 2 m 3 m 4 m", 0, QUANT_PARSE_BAD_ORDER, 0, "four components"},
    {1, "1 3/4 in", 1, QUANT_PARSED, 1.75 * kIn, "a whole number and a fraction form one mixed number"},
    {1, "3/4 in", 1, QUANT_PARSED, 0.75 * kIn, "a fraction alone"},
    {1, "3/4", 1, QUANT_PARSED, 0.75 * kIn, "a bare fraction"},
    {1, "2in", 1, QUANT_PARSED, 2 * kIn, "a word may follow the digits directly"},
    {1, "5' 3\"", 1, QUANT_PARSED, 5 * kFt + 3 * kIn, "the foot and inch symbols"},
    {1, "1.5 m", 1, QUANT_PARSED, 1.5, "a real number"},
    {1, ".5 m", 1, QUANT_PARSED, 0.5, "a leading separator"},
    {1, "1.5e3 mm", 1, QUANT_PARSED, 1.5, "an exponent"},
    {1, "2E-3 m", 1, QUANT_PARSED, 0.002, "a signed exponent"},
    {1, "1e+3mm", 1, QUANT_PARSED, 1.0, "an exponent then a word"},
    {1, "12em", 1, QUANT_PARSED, 12.0, "a lone e is skipped: neither number nor word"},
    {1, "1.5", 1, QUANT_PARSED, 1.5 * kIn, "a bare real takes the default"},
    {1, "5 FT", 1, QUANT_PARSED, 5 * kFt, "case ignored"},
    {2, "90\u00b0", 1, QUANT_PARSED, 90 * kDeg, "the degree sign after the digits"},
    {2, "10\u00b0 30'", 1, QUANT_PARSED, 10.5 * kDeg, "degrees and minutes by their symbols"},
    {5, "-40 degF", 1, QUANT_PARSED, -40 * 0.5555555555555556 + 255.37222222222223, "the sign goes through the offset"},
    {5, "20 degC", 1, QUANT_PARSED, 293.15, "an offset unit"},
    // The grammar.
    {1, "", 0, QUANT_PARSE_BAD_ORDER, 0, "an empty text"},
    {1, "   ", 0, QUANT_PARSE_BAD_ORDER, 0, "an all-blank text"},
    {1, "5 ft 3", 0, QUANT_PARSE_BAD_ORDER, 0, "a bare number after a unit word"},
    {1, "5 6 ft", 0, QUANT_PARSE_BAD_ORDER, 0, "a unit word after two bare numbers"},
    {1, "m", 0, QUANT_PARSE_BAD_ORDER, 0, "a word first"},
    {1, "-", 0, QUANT_PARSE_BAD_ORDER, 0, "a sign alone"},
    {1, "- -5", 0, QUANT_PARSE_BAD_ORDER, 0, "two signs"},
    {1, "5 -3", 0, QUANT_PARSE_BAD_ORDER, 0, "a sign after a number"},
    {1, "1 1/2 3/4", 0, QUANT_PARSE_BAD_ORDER, 0, "a fraction ends the quantity"},
    {1, "1.5 2", 0, QUANT_PARSE_BAD_ORDER, 0, "a real ends the quantity"},
    {1, "1.5 m 2", 0, QUANT_PARSE_BAD_ORDER, 0, "nothing after a real and its unit"},
    {1, "5 ft in", 0, QUANT_PARSE_BAD_ORDER, 0, "two words"},
    // The scanner and the words.
    {1, "3 / 4 in", 0, QUANT_PARSE_REJECTED, 0, "blanks around '/': the '/' starts a word"},
    {1, "3/0 in", 0, QUANT_PARSE_REJECTED, 0, "a zero denominator"},
    {1, "3/ in", 0, QUANT_PARSE_REJECTED, 0, "a bar without a denominator"},
    {1, "1.2.3", 0, QUANT_PARSE_REJECTED, 0, "two separators"},
    {1, "12-3", 0, QUANT_PARSE_REJECTED, 0, "a sign inside digits"},
    {1, "1e m", 1, QUANT_PARSED, 1.0, "a lone e before a blank is skipped too"},
    {1, "3/4in", 1, QUANT_PARSED, 0.75 * kIn, "a letter ends a fraction and starts its word"},
    {1, "3/4\"", 1, QUANT_PARSED, 0.75 * kIn, "punctuation ends a fraction and starts its word"},
    {1, "1.5'", 1, QUANT_PARSED, 1.5 * kFt, "punctuation ends a real number"},
    {1, "1e1'", 1, QUANT_PARSED, 10 * kFt, "punctuation ends exponent digits"},
    {1, ". m", 0, QUANT_PARSE_REJECTED, 0, "a separator without digits is rejected, not read as a word"},
    {1, "5 furlongs", 0, QUANT_PARSE_REJECTED, 0, "a word that names no unit"},
    {1, "5 kg", 0, QUANT_PARSE_REJECTED, 0, "a unit of another type"},
    {1, "5ft3in", 0, QUANT_PARSE_REJECTED, 0, "letters and digits run on in one word"},
    {1, "1,5 m", 0, QUANT_PARSE_REJECTED, 0, "a comma is not the separator of a '.' locale"},
    {1, "5 m+", 0, QUANT_PARSE_REJECTED, 0, "'+' inside a word"},
    {1, "5 \x01", 0, QUANT_PARSE_REJECTED, 0, "a control character"},
    // Non-finite.
    {1, "1e400 m", 0, QUANT_PARSE_NOT_FINITE, 0, "a real beyond the double range"},
    {1, "1e400", 0, QUANT_PARSE_NOT_FINITE, 0, "and bare"},
    {1, "1e-400 m", 1, QUANT_PARSED, 0.0, "a real below the range is 0"},
    // Unlisted type.
    {99, "5", 0, QUANT_PARSE_NO_DEFAULT, 0, "an unlisted type has no default units"},
    {99, "5 m", 0, QUANT_PARSE_REJECTED, 0, "nor units"},
};

// Every row becomes a test of its own, so one text that fails does not stop the others from
// running.
INSTANTIATE_TEST_SUITE_P(Grammar, ParseTable, ::testing::ValuesIn(kParseCases));

TEST_F(ParseTest, BareNumbersFillTheDefaultsInOrder)
{
    // Yards, feet and inches, from the largest down. Position alone decides the unit of a bare
    // number: "1 2 3" is 0.9144 + 0.6096 + 0.0762 = 1.6002.
    SetLengthDefaults(66, 65, 64);
    double out = 0.0;
    unsigned status = 0;
    EXPECT_EQ(Parse(1, u"1 2 3", &out, &status), 1);
    EXPECT_NEAR(out, kYd + 2 * kFt + 3 * kIn, 1e-12);
    // A real number is accepted in the last place. It would end the quantity anywhere earlier, as
    // the "1.5 2" row of the table shows.
    EXPECT_EQ(Parse(1, u"1 2 3.5", &out, &status), 1);
    EXPECT_NEAR(out, kYd + 2 * kFt + 3.5 * kIn, 1e-12);
    // There are four numbers here but only three components, since 3 and 1/2 join into 3.5 inches.
    // The sign covers the whole sum: -(0.9144 + 0.6096 + 0.0889) = -1.6129.
    EXPECT_EQ(Parse(1, u"-1 2 3 1/2", &out, &status), 1);
    EXPECT_NEAR(out, -(kYd + 2 * kFt + 3.5 * kIn), 1e-12);
    EXPECT_EQ(Parse(1, u"1 2 3 4", &out, &status), 0);
    EXPECT_EQ(status, QUANT_PARSE_BAD_ORDER) << "no default at a fourth position";
    // With only two defaults left, a third bare number still fits the grammar, so the status
    // differs from the one for a fourth number above.
    SetLengthDefaults(65, 64, NoUnitId);
    EXPECT_EQ(Parse(1, u"5 3", &out, &status), 1);
    EXPECT_NEAR(out, 5 * kFt + 3 * kIn, 1e-12);
    EXPECT_EQ(Parse(1, u"5 3 1", &out, &status), 0);
    EXPECT_EQ(status, QUANT_PARSE_NO_DEFAULT) << "no tertiary";
}

TEST_F(ParseTest, CaseSensitivity)
{
    double out = 0.0;
    unsigned status = 0;
    // The last argument asks for the exact spelling, so the FT that the table accepts is refused
    // here, and the ft two lines on is found.
    EXPECT_EQ(Parse(1, u"5 FT", &out, &status, 1), 0);
    EXPECT_EQ(status, QUANT_PARSE_REJECTED);
    EXPECT_EQ(Parse(1, u"5 ft", &out, &status, 1), 1);
    // Without case, MG is read as milligrams, and 5 mg is 5e-6 in database units. The tolerance is
    // far tighter than elsewhere because the value itself is so small.
    EXPECT_EQ(Parse(3, u"5 MG", &out, &status, 0), 1);
    EXPECT_NEAR(out, 5e-6, 1e-20);
}

TEST_F(ParseTest, BoundsOfWordsAndTexts)
{
    double out = 0.0;
    unsigned status = 0;
    std::u16string longWord = u"5 " + std::u16string(200, u'm');
    EXPECT_EQ(Parse(1, longWord, &out, &status), 0);
    EXPECT_EQ(status, QUANT_PARSE_REJECTED) << "a word past 128 characters names no unit";
    // 400 nines are close to 1e400, while a double ends near 1.8e308. The table covers the same
    // status for a real number with an exponent; this is the path of a plain whole number.
    std::u16string longNumber(400, u'9');
    EXPECT_EQ(Parse(1, longNumber + u" m", &out, &status), 0);
    EXPECT_EQ(status, QUANT_PARSE_NOT_FINITE) << "a whole number beyond the double range";
    // The 4 characters of "5 ft" and 1019 blanks make 1023, the longest text that is still read.
    std::u16string padded = u"5 ft" + std::u16string(1019, u' ');
    ASSERT_EQ(padded.size(), 1023u);
    EXPECT_EQ(Parse(1, padded, &out, &status), 1) << "1023 characters are read";
    // The extra digit is the 1024th character. A parser that cut the text at 1023 would see only
    // "5 ft" and answer 1, so the 0 shows that nothing was dropped silently.
    EXPECT_EQ(Parse(1, padded + u"3", &out, &status), 0);
    EXPECT_EQ(status, QUANT_PARSE_BAD_ORDER) << "a longer text is refused, not read in part";
    EXPECT_EQ(Parse(1, u"12 in", &out, nullptr), 1) << "a null status is allowed";
    // The result still tells whether the text is valid, so a caller can check an entry without
    // wanting its value.
    EXPECT_EQ(Parse(1, u"12 in", nullptr, &status), 1) << "a null out is allowed";
}

// This test does not use ParseTest and so has no inch default to rely on. That is why every text
// names its unit.
TEST(ParseLocale, TheUsersCommaIsTheSeparator)
{
    UserLocale locale("de_DE.UTF-8", "de_DE.UTF-8");
    QUANT_REQUIRE_LOCALE(locale);
    struct Case {
        const char* text;
        int result;
        double value;
        const char* why;
    };
    const Case cases[] = {
        {"1,5 m", 1, 1.5, "one real number token"},
        {",5 m", 1, 0.5, "a leading comma"},
        {"1,5e3 mm", 1, 1.5, "with an exponent"},
        {"1.5 m", 0, 0, "the point is not the separator here"},
        {"1 1/2 m", 1, 1.5, "fractions are the same everywhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GUserText text = Text(c.text);
        double out = 0.0;
        unsigned status = 0;
        EXPECT_EQ(ParseUnit(1, 0, text, &out, &status), c.result);
        if (c.result) {
            EXPECT_NEAR(out, c.value, 1e-12);
        }
    }
}

// Format then parse gives the value back within the format's precision, for every type, in
// its primary unit, and for lengths in two and three units.
class RoundTrip : public PointLocaleTest {
protected:
    // Reads a formatted text back in database units. Case-sensitive parsing demands that the
    // formatter spells each unit exactly as the lookup knows it. The NaN start value makes every
    // later EXPECT_NEAR fail if the parser writes nothing, because no comparison with NaN holds.
    static double Back(unsigned type, const GUserText& text)
    {
        GUserText copy(text);
        double out = std::nan("");
        unsigned status = 0;
        EXPECT_EQ(ParseUnit(type, 1, copy, &out, &status), 1) << Utf8(text);
        return out;
    }
};

TEST_F(RoundTrip, EveryTypeInDecimalsAndFractions)
{
    // The fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937 random(20261221);
    // The exponent is drawn evenly instead of the value, which spreads the magnitudes from 0.001
    // to 1e12 rather than crowding them at the top.
    std::uniform_real_distribution<double> exponent(-3.0, 12.0);
    std::vector<unsigned> types(58);
    ASSERT_EQ(GetAllUnitTypes(types.data(), 58), 1);
    for (unsigned type : types) {
        std::vector<unsigned> units(GetNumUnits(type));
        GetAllUnits(type, units.data(), static_cast<int>(units.size()));
        for (int i = 0; i < 40; ++i) {
            // Walks through the units in turn, so a type with up to 40 of them has each one tried.
            unsigned unit = units[static_cast<size_t>(i) % units.size()];
            // Every third value, starting with the first, is negative.
            double inUnit = std::pow(10.0, exponent(random)) * (i % 3 == 0 ? -1.0 : 1.0);
            double dbu = 0.0;
            // FormatUnit takes database units, so the value is converted first. The comparison at
            // the end is made in the unit itself, where the printed precision applies.
            ConvertUnitToDbu(type, inUnit, &dbu, &unit);
            for (int style : {0, 1}) {
                tagQuantFormat format{};
                format.style = static_cast<uint8_t>(style);
                format.precision = 6;
                format.denominator = 64;
                // Together with the next line this runs through all four combinations of the two
                // flags as i goes from 0 to 3: off and on, both on, both off, on and off.
                format.leadingZero = i % 2;
                format.trailingZeros = i % 4 < 2;
                format.showUnitName = 1;
                GUserText text;
                ASSERT_EQ(FormatUnit(type, dbu, text, &format, &unit, nullptr, nullptr), 1);
                double back = 0.0, backInUnit = 0.0;
                back = Back(type, text);
                ConvertDbuToUnit(type, back, &backInUnit, &unit);
                // Half a step of the last digit or sixteenth, or of the 16 digits of a double.
                double step = style == 0 ? 0.5e-6 : 0.5 / 64;
                // In decimals the allowance grows with the value: 0.5e-6 × 2000 = 0.001 for 2000.
                // In fractions it stays at half of 1/64, which is 0.0078125. The last term covers
                // the limits of a double and matters for large values, reaching 0.004 at 1e12.
                double tolerance =
                    step * std::max(1.0, style == 0 ? std::fabs(inUnit) : 1.0) + 4e-15 * std::fabs(inUnit);
                EXPECT_NEAR(backInUnit, inUnit, tolerance) << "type " << type << " unit " << unit << ": " << Utf8(text);
            }
        }
    }
}

TEST_F(RoundTrip, LengthsInSeveralUnits)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> metres(-2000.0, 2000.0);
    unsigned yd = 66, ft = 65, in = 64;
    tagQuantFormat format{};
    format.precision = 3;
    format.trailingZeros = 1;
    format.leadingZero = 1;
    format.showUnitName = 1;
    format.denominator = 16;
    for (int i = 0; i < 500; ++i) {
        double value = metres(random);
        // Even passes print decimals and odd passes print fractions, 250 of each.
        format.style = static_cast<uint8_t>(i % 2);
        // The inch is the last unit in both texts, so only its rounding counts: 0.0005 in is
        // 0.0000127 m for decimals, and 1/32 in is about 0.00079 m for fractions. The 1e-9 leaves
        // room for the arithmetic.
        double step = (i % 2 == 0 ? 0.5e-3 : 0.5 / 16) * kIn + 1e-9;
        GUserText two, three;
        ASSERT_EQ(FormatUnit(1, value, two, &format, &ft, &in, nullptr), 1);
        ASSERT_EQ(FormatUnit(1, value, three, &format, &yd, &ft, &in), 1);
        EXPECT_NEAR(Back(1, two), value, step) << Utf8(two);
        EXPECT_NEAR(Back(1, three), value, step) << Utf8(three);
        std::string twoText = Utf8(two);
        // Inches just under 12, such as 11.9999, round to 12.000 at three decimals and have to
        // carry into the feet. The value alone would not show a missing carry, since 5 ft 12 in
        // equals 6 ft, so the text itself is searched. The two searches cover a whole number and a
        // decimal.
        EXPECT_EQ(twoText.find("ft  12 "), std::string::npos) << "never 12 inches: " << twoText;
        EXPECT_EQ(twoText.find("ft  12."), std::string::npos) << "never 12 inches: " << twoText;
    }
}

}  // namespace
