// FormatUnit character for character: one to three units, the decimal, fraction and
// scientific styles, every flag, the two-blank separator, the trim rules, the negative forms,
// carries of a remainder that rounds up, and the bounds of the text.
#include "quant_test_support.h"

#include <cmath>
#include <ostream>

using namespace quanttest;

namespace {

// Ids of units of type 1, whose database unit is the metre. The tests below also use 60, the
// nanometre, as a plain number.
const unsigned kM = 59, kMm = 61, kIn = 64, kFt = 65, kYd = 66;
// Turns a remainder given in feet into metres, for the rows that split metres into metres and
// feet.
const double kFtInM = 0.3048;

// The defaults are sixteenths, not reduced, with leading zero, trailing zeros and names, so a
// table row spells out only what it changes. Style 0 is decimal, 1 fraction and 2 scientific.
// Precision is stored in 8 bits, so 255 is the largest that survives the cast.
tagQuantFormat Fmt(int style, int precision, int denominator = 16, int reduce = 0, int leadingZero = 1,
                   int trailingZeros = 1, int names = 1)
{
    tagQuantFormat f{};
    f.style = static_cast<uint8_t>(style);
    f.precision = static_cast<uint8_t>(precision);
    f.denominator = static_cast<uint16_t>(denominator);
    f.reduceFraction = reduce;
    f.leadingZero = leadingZero;
    f.trailingZeros = trailingZeros;
    f.showUnitName = names;
    return f;
}

struct FormatCase {
    double value;  // in the unit of the first component
    tagQuantFormat format;
    std::vector<unsigned> units;
    const char* expected;
    const char* why;
};

// GoogleTest finds this through the namespace of FormatCase and prints the reason of the row
// instead of its raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.why;
}

// Database value of `value` in the first unit.
double InMetres(double value, unsigned unit)
{
    double base = 0.0;
    // For example 5.25 ft becomes 5.25 * 0.3048 = 1.6002 m, the value FormatUnit takes.
    ConvertUnitToDbu(1, value, &base, &unit);
    return base;
}

// Formats a value of type 1 into a fresh text, so a call that writes nothing gives the empty
// string. The units come by value because the list is padded here.
std::string Format(double dbu, tagQuantFormat format, std::vector<unsigned> units, int* result = nullptr)
{
    GUserText text;
    // Padding to three makes the element addresses below valid for a shorter list. A 0 marks a
    // unit not given: it is left out of the count and passed on as a null pointer, so {kFt, kIn}
    // gives two units and a null third.
    units.resize(3, 0);
    size_t given = 0;
    for (unsigned u : units)
        given += u != 0;
    int r = FormatUnit(1, dbu, text, &format, given > 0 ? &units[0] : nullptr, given > 1 ? &units[1] : nullptr,
                       given > 2 ? &units[2] : nullptr);
    if (result)
        *result = r;
    return Utf8(text);
}

// Takes the point locale from PointLocaleTest and the row from the parameter, so each row runs
// with '.' as separator or is skipped.
class FormatTable : public PointLocaleTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTable, WritesTheText)
{
    const FormatCase& c = GetParam();
    int result = -1;
    // The row's value is in its first unit, so it goes to metres first and FormatUnit has to split
    // it again.
    EXPECT_EQ(Format(InMetres(c.value, c.units[0]), c.format, c.units, &result), c.expected);
    EXPECT_EQ(result, 1);
}

// The carry rows turn on the remainder as shown, not as stored. For 2 ft and 11.999 in, two
// decimals show 12.00 in, a full foot, so the text is 3 ft  0.00 in; 11.99 in shows as 11.99 and
// stays. With metres and feet the limit is 3.28084 ft: 3.2751 shows as 3.28 and stays, while
// 3.2806 at three decimals shows as 3.281 and carries. The fixed style counts whole digits and
// decimals together: 12 + 3 = 15 is still fixed, 12 + 4 turns to the exponent form.
const FormatCase kFormatCases[] = {
    // One unit, decimal.
    {1500.0, Fmt(0, 3), {kMm}, "1500.000 mm", "fixed decimals with the name after one blank"},
    {1500.0, Fmt(0, 3, 16, 0, 1, 0), {kMm}, "1500. mm", "trailing zeros go, the point stays"},
    {1500.0, Fmt(0, 0, 16, 0, 1, 0), {kMm}, "1500 mm", "no point: every digit stays"},
    {1500.0, Fmt(0, 3, 16, 0, 1, 1, 0), {kMm}, "1500.000", "no name"},
    {0.25, Fmt(0, 2, 16, 0, 0), {kM}, " .25 m", "no leading zero: a blank takes its place"},
    {0.25, Fmt(0, 2, 16, 0, 1), {kM}, "0.25 m", "leading zero kept"},
    {-0.25, Fmt(0, 2, 16, 0, 0), {kM}, "-0.25 m", "a negative keeps its zero after the sign"},
    {0.0, Fmt(0, 2, 16, 0, 0, 0), {kM}, "0  m", "0 and a bare point become 0 and a blank"},
    {0.0, Fmt(0, 0, 16, 0, 0), {kM}, "  m", "a lone 0 becomes a blank"},
    {2.5, Fmt(0, 3, 16, 0, 1, 0), {kM}, "2.5 m", "2.500 trims to 2.5"},
    {1e20, Fmt(0, 2), {kM}, "1.00e+20 m", "past 15 digits the exponent template"},
    {1.5e20, Fmt(0, 2, 16, 0, 1, 0), {kM}, "1.50e+20 m", "an exponent text keeps its zeros"},
    {123456789012.5, Fmt(0, 3), {kM}, "123456789012.500 m", "12 digits and 3 decimals still fixed"},
    {123456789012.5, Fmt(0, 4), {kM}, "1.2346e+11 m", "12 digits and 4 decimals pass 15"},
    {0.000123, Fmt(0, 8), {kM}, "0.00012300 m", "small values stay fixed"},
    // One unit, scientific.
    {1234.56, Fmt(2, 3), {kMm}, "1.235e+03 mm", "scientific, three decimals"},
    {-0.5, Fmt(2, 1, 16, 0, 1, 0, 0), {kM}, "-5.0e-01", "scientific ignores the trim flags; no name"},
    {1.5, Fmt(2, 2), {kFt, kIn}, "1.50e+00 ft", "scientific writes the first unit only"},
    // One unit, fraction.
    {2.5, Fmt(1, 0), {kM}, "2 8/16 m", "whole and sixteenths"},
    {2.5, Fmt(1, 0, 16, 1), {kM}, "2 1/2 m", "reduced by halving"},
    {0.5, Fmt(1, 0, 16, 0, 0), {kM}, "8/16 m", "no zero whole part without leading zero"},
    {0.5, Fmt(1, 0, 16, 0, 1), {kM}, "0 8/16 m", "zero whole part with leading zero"},
    {2.99, Fmt(1, 0), {kM}, "3 m", "15.84 sixteenths round up and carry into the whole part"},
    {3.0, Fmt(1, 0), {kM}, "3 m", "no fraction part"},
    {2.75, Fmt(1, 0, 8, 1), {kM}, "2 3/4 m", "6/8 reduces to 3/4"},
    {-2.5, Fmt(1, 0), {kM}, "-2 8/16 m", "a negative fraction: the sign before the magnitude"},
    {-0.01, Fmt(1, 0), {kM}, "0 m", "a negative that rounds to nothing has no sign"},
    // Two units.
    {5.25, Fmt(0, 2), {kFt, kIn}, "5 ft  3.00 in", "whole feet, inches, two blanks between"},
    {5.25, Fmt(0, 2, 16, 0, 1, 1, 0), {kFt, kIn}, "5  3.00", "no names"},
    {-5.25, Fmt(0, 2), {kFt, kIn}, "-5 ft  3.00 in", "negative: the sign once, on the whole part"},
    {-0.5, Fmt(0, 2), {kFt, kIn}, "-0 ft  6.00 in", "between -1 and 0 the sign is kept"},
    {-0.5, Fmt(0, 2, 16, 0, 1, 1, 0), {kFt, kIn}, "-0  6.00", "and without names"},
    {5.25, Fmt(1, 0), {kFt, kIn}, "5 ft  3 in", "fraction of the remainder"},
    {5.28125, Fmt(1, 0, 16, 1), {kFt, kIn}, "5 ft  3 3/8 in", "reduced remainder"},
    {2.0 + 11.999 / 12.0, Fmt(0, 2), {kFt, kIn}, "3 ft  0.00 in", "11.999 in shows as 12.00: carried"},
    {2.0 + 11.99 / 12.0, Fmt(1, 0), {kFt, kIn}, "3 ft  0 in", "11.99 in in sixteenths is 12: carried"},
    {-(2.0 + 11.999 / 12.0), Fmt(0, 2), {kFt, kIn}, "-3 ft  0.00 in", "negative carry"},
    {-(11.999 / 12.0), Fmt(0, 2), {kFt, kIn}, "-1 ft  0.00 in", "carry out of the -1..0 form"},
    {2.0 + 11.99 / 12.0, Fmt(0, 2), {kFt, kIn}, "2 ft  11.99 in", "no carry below the limit"},
    {1.0 + 3.2751 * kFtInM,
     Fmt(0, 2),
     {kM, kFt},
     "1 m  3.28 ft",
     "3.28 ft shown is still short of a metre (3.28084 ft): no carry, no unsigned deficit"},
    {1.0 + 3.2806 * kFtInM,
     Fmt(0, 3),
     {kM, kFt},
     "2 m  0.000 ft",
     "3.281 ft shown passes a metre: carried, the deficit under half a step shows as 0"},
    {3e9, Fmt(0, 2), {kFt, kIn}, "3000000000 ft  0.00 in", "whole parts past 2^31"},
    {-3e9 - 0.5, Fmt(0, 2), {kFt, kIn}, "-3000000000 ft  6.00 in", "negative whole parts past 2^31"},
    // Three units.
    {1.0 + 2.0 / 3.0 + 3.5 / 36.0, Fmt(0, 2), {kYd, kFt, kIn}, "1 yd  2 ft  3.50 in", "three components"},
    {1.0 + 2.0 / 3.0 + 3.5 / 36.0, Fmt(0, 2, 16, 0, 1, 1, 0), {kYd, kFt, kIn}, "1  2  3.50", "no names"},
    {-0.5, Fmt(0, 2), {kYd, kFt, kIn}, "-0 yd  1 ft  6.00 in", "the minus form with names"},
    {-0.5, Fmt(0, 2, 16, 0, 1, 1, 0), {kYd, kFt, kIn}, "-0  1  6.00", "and without names, sign kept"},
    {1.0 + 2.0 / 3.0 + 11.999 / 36.0,
     Fmt(0, 2),
     {kYd, kFt, kIn},
     "2 yd  0 ft  0.00 in",
     "a carry into feet that makes a yard carries on"},
    {1.0 + 1.0 / 3.0 + 11.999 / 36.0, Fmt(0, 2), {kYd, kFt, kIn}, "1 yd  2 ft  0.00 in", "carry into feet only"},
};

// Makes one test of each row, so a failing row does not stop the others.
INSTANTIATE_TEST_SUITE_P(Rules, FormatTable, ::testing::ValuesIn(kFormatCases));

class FormatUnitTest : public PointLocaleTest {};

TEST_F(FormatUnitTest, NonFiniteValuesGiveZeroAndTheEmptyText)
{
    for (double value : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
        int result = -1;
        EXPECT_EQ(Format(value, Fmt(0, 2), {kMm}, &result), "");
        EXPECT_EQ(result, 0);
    }
    int result = -1;
    // 1e300 m is 1e309 nm, beyond the largest double of about 1.8e308, so finiteness has to hold
    // after the conversion too.
    EXPECT_EQ(Format(1e300, Fmt(0, 2), {60}, &result), "") << "finite in metres, infinite in nanometres";
    EXPECT_EQ(result, 0);
}

TEST_F(FormatUnitTest, AZeroDenominatorIsRefused)
{
    int result = -1;
    // Fraction style counts the part after the whole number in steps of one over the denominator,
    // and zero gives no such step.
    EXPECT_EQ(Format(2.5, Fmt(1, 0, 0), {kM}, &result), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Format(2.5, Fmt(0, 1, 0), {kM}, &result), "2.5 m") << "the denominator means nothing to decimals";
    EXPECT_EQ(result, 1);
}

TEST_F(FormatUnitTest, UnitsOutsideTheTypeLeaveTheTextAlone)
{
    struct Case {
        std::vector<unsigned> units;
        const char* why;
    };
    const Case cases[] = {
        {{83}, "a first unit of another type"},
        {{kFt, 83}, "a second unit of another type"},
        {{kYd, kFt, 232}, "a third unit in no list"},
        {{NoUnitId}, "NoUnitId as first unit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A padded copy, so that the addresses passed below exist. The count is taken from the row
        // itself, so an unknown id is handed over as it stands.
        std::vector<unsigned> units = c.units;
        units.resize(3, 0);
        // Starts from a text that is not empty, to tell a text left alone from one that was
        // cleared. The Format helper cannot show this, as it begins with an empty one.
        GUserText text = Text("untouched");
        tagQuantFormat format = Fmt(0, 2);
        size_t given = c.units.size();
        EXPECT_EQ(FormatUnit(1, 1.0, text, &format, &units[0], given > 1 ? &units[1] : nullptr,
                             given > 2 ? &units[2] : nullptr),
                  0);
        EXPECT_EQ(Utf8(text), "untouched");
    }
    GUserText text = Text("untouched");
    // With everything null the call needs the defaults of the type, and type 99 is not in the
    // catalogue.
    EXPECT_EQ(FormatUnit(99, 1.0, text, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Utf8(text), "untouched");
}

TEST_F(FormatUnitTest, TheTextNeverPassesFiveHundredElevenCharacters)
{
    // A whole part of 309 digits and a last component of 255 decimals: cut at 511.
    int result = -1;
    // The whole metres take 309 characters and the text between them and the nanometres 10, so the
    // last component starts at 319. Its 255 decimals would run past 511 and are cut, yet the call
    // still answers 1.
    std::string text = Format(1.7e308, Fmt(0, 255), {kM, kMm, 60}, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(text.size(), 511u);
    // The double nearest to 1.7e308 lies slightly below it, so its digits written in full begin
    // 1699999.
    EXPECT_EQ(text.substr(0, 7), "1699999");
    EXPECT_EQ(text.substr(309, 10), " m  0 mm  ");
    text = Format(1.7e308, Fmt(2, 255), {kM}, &result);
    EXPECT_EQ(result, 1);
    // One digit, the point, 255 decimals, the five characters of e+308 and the blank with m make
    // 264, well under the limit.
    EXPECT_EQ(text.size(), 1 + 1 + 255 + 5 + 2u) << "the longest scientific text fits";
}

TEST_F(FormatUnitTest, NullFormatAndUnitsTakeTheTypesDefaults)
{
    // The defaults belong to the library and outlive the test, so the format and the units are
    // read before anything is changed.
    tagQuantFormat saved{};
    GetDefaultUnitFormat(1, &saved);
    unsigned p = 0, s = 0, t = 0;
    GetDefaultUnits(1, &p, &s, &t);

    tagQuantFormat mine = Fmt(0, 1);
    SetDefaultUnitFormat(1, mine);
    unsigned ft = kFt, in = kIn;
    SetDefaultUnits(1, &ft, &in, nullptr);
    GUserText text;
    // Format and units are both null, so the feet, inches and single decimal set above apply: 5.25
    // ft is 5 ft and 0.25 * 12 = 3.0 in.
    EXPECT_EQ(FormatUnit(1, InMetres(5.25, kFt), text, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(Utf8(text), "5 ft  3.0 in");
    unsigned mm = kMm;
    // The null format still takes the default of one decimal, but the default inches are not added
    // behind a first unit given by the caller.
    EXPECT_EQ(FormatUnit(1, 0.5, text, nullptr, &mm, nullptr, nullptr), 1);
    EXPECT_EQ(Utf8(text), "500.0 mm") << "a first unit alone means one unit";

    // Later tests read the same defaults, so these go back at the end; the EXPECT checks above do
    // not return early and cannot skip this.
    SetDefaultUnitFormat(1, saved);
    unsigned none = NoUnitId;
    SetDefaultUnits(1, &p, &none, &none);
}

TEST(FormatUnitLocale, WritesTheUsersDecimalSeparator)
{
    // A plain TEST, because the PointLocaleTest fixture would choose the C locale or skip where
    // the separator is a comma.
    UserLocale locale("de_DE.UTF-8", "de_DE.UTF-8");
    QUANT_REQUIRE_LOCALE(locale);
    // The comma has to replace the point in each form: fixed, without its leading zero, with an
    // exponent, and in the last of two components.
    EXPECT_EQ(Format(1.5, Fmt(0, 2), {kM}), "1,50 m");
    EXPECT_EQ(Format(0.25, Fmt(0, 2, 16, 0, 0), {kM}), " ,25 m");
    EXPECT_EQ(Format(1.5e20, Fmt(0, 2), {kM}), "1,50e+20 m");
    EXPECT_EQ(Format(InMetres(5.25, kFt), Fmt(0, 2), {kFt, kIn}), "5 ft  3,00 in");
}

}  // namespace
