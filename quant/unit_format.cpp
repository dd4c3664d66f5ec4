// FormatUnit: a database value as the text a user reads, in one to three units.
#include "number_text.h"
#include "unit_model.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace quant {
namespace {

// The longest text FormatUnit hands back, in characters.
constexpr size_t kMaxText = 511;

// A number text and the value it shows once rounded to the format.
struct Number {
    std::string text;
    double shown;
};

// Chooses the exponent template for values whose digits and decimals would pass the 15
// digits a double holds, else the fixed template.
bool UsesExponent(double x, int precision)
{
    if (x == 0.0)
        return false;
    int digits = static_cast<int>(std::floor(std::log10(std::fabs(x)))) + 1;
    return digits > 0 && digits + precision > 15;
}

// Tidies a decimal text written with '.'.
void TrimNumberText(bool keepTrailingZeros, bool leadingZero, std::string& text)
{
    bool exponent = text.find_first_of("eE") != std::string::npos;
    if (!keepTrailingZeros && !exponent && text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
    }
    if (!leadingZero && !text.empty() && text[0] == '0') {
        bool thirdIsDigit = text.size() > 2 && text[2] >= '0' && text[2] <= '9';
        if (text.size() > 1 && text[1] == '.' && !thirdIsDigit)
            text[1] = ' ';
        else
            text[0] = ' ';
    }
}

struct Fraction {
    double whole;
    long numerator;
    long denominator;
};

// x >= 0 in parts of `denominator` (> 0), the numerator rounded half up.
Fraction ToFraction(bool reduce, double x, unsigned denominator)
{
    Fraction f{std::trunc(x), 0, static_cast<long>(denominator)};
    double scaled = static_cast<double>(denominator) * (x - f.whole);
    f.numerator = static_cast<long>(std::trunc(scaled));
    if (scaled - static_cast<double>(f.numerator) >= 0.5)
        ++f.numerator;
    if (reduce && f.numerator != 0) {
        while (f.numerator % 2 == 0 && f.denominator % 2 == 0) {
            f.numerator /= 2;
            f.denominator /= 2;
        }
    }
    if (f.numerator == f.denominator) {
        f.whole += 1.0;
        f.numerator = 0;
    }
    return f;
}

std::string WholeText(double whole)
{
    return FixedText(whole, 0);
}

// The number text of x for the decimal and fraction styles.  A negative x in fraction style
// is written as the fraction of |x| after a minus sign.
Number FormatNumber(const tagQuantFormat& format, double x)
{
    if (format.style == QUANT_STYLE_FRACTION) {
        bool negative = x < 0.0;
        Fraction f = ToFraction(format.reduceFraction != 0, std::fabs(x), format.denominator);
        std::string text;
        if (f.numerator == 0)
            text = WholeText(f.whole);
        else if (f.whole != 0.0 || format.leadingZero)
            text = WholeText(f.whole) + " " + std::to_string(f.numerator) + "/" + std::to_string(f.denominator);
        else
            text = std::to_string(f.numerator) + "/" + std::to_string(f.denominator);
        double shown = f.whole + static_cast<double>(f.numerator) / static_cast<double>(f.denominator);
        if (negative && shown != 0.0)
            text = "-" + text;
        return Number{text, negative ? -shown : shown};
    }
    int precision = format.precision;
    std::string text = UsesExponent(x, precision) ? ExponentText(x, precision) : FixedText(x, precision);
    double shown = ValueOfText(text);
    TrimNumberText(format.trailingZeros != 0, format.leadingZero != 0, text);
    return Number{text, shown};
}

// The size of one `larger` unit in `smaller` units.
double UnitsPer(const CUnitList& units, unsigned larger, unsigned smaller)
{
    double one = 0.0, zero = 0.0;
    units.ConvertBetweenUnits(1.0, larger, smaller, one);
    units.ConvertBetweenUnits(0.0, larger, smaller, zero);
    return one - zero;
}

// Carries a remainder of magnitude *rest, shown as `number`, into the next larger unit when
// it shows as a whole one of it (11.996 in at two decimals is 1 ft, not 12.00 in): answers
// whether it carried, leaving *rest and `number` on what is left.
//
// The shown remainder is held against the true size of the larger unit, a few ulps below it
// for a size computed through the database unit.  Held against the size as the format shows
// it instead, a remainder short of a size that is no whole number (3.2751 ft, one metre being
// 3.28084 ft) would carry although it is below a whole metre, and what is left would be
// written without its sign (2 m  0.01 ft for 1.99825 m).  When the remainder reaches the size
// only by its rounding, the little it lacks is under half a step of the format and shows as 0.
bool CarryRemainder(const tagQuantFormat& format, double perLarger, double& rest, Number& number)
{
    if (!(perLarger > 0.0) || !std::isfinite(perLarger))
        return false;
    if (number.shown < perLarger * (1.0 - 8.0 * DBL_EPSILON))
        return false;
    rest = std::max(0.0, rest - perLarger);
    number = FormatNumber(format, rest);
    return true;
}

// The text being written, cut at the longest text FormatUnit hands back.
class BoundedText {
public:
    BoundedText& operator+=(char16_t c)
    {
        if (length_ < kMaxText)
            text_[length_++] = c;
        return *this;
    }
    BoundedText& operator+=(const char16_t* text)
    {
        while (*text)
            *this += *text++;
        return *this;
    }
    const char16_t* c_str()
    {
        text_[length_] = 0;
        return text_;
    }

private:
    char16_t text_[kMaxText + 1];
    size_t length_ = 0;
};

void Append(BoundedText& out, const std::string& ascii, char16_t separator)
{
    for (char c : ascii)
        out += c == '.' ? separator : static_cast<char16_t>(static_cast<unsigned char>(c));
}

void Append(BoundedText& out, const GUserText& name)
{
    out += static_cast<const char16_t*>(name);
}

bool Listed(const CUnitList& units, unsigned id)
{
    return units.IndexOfUnit(id) >= 0;
}

}  // namespace
}  // namespace quant

using namespace quant;

int FormatUnit(unsigned type, double value, GUserText& text, tagQuantFormat* format, unsigned* unit1, unsigned* unit2,
               unsigned* unit3)
{
    const CUnitType* found = FindType(type);
    if (!found)
        return 0;
    const CUnitList& units = found->Units();
    const tagQuantFormat& fmt = format ? *format : found->Format();

    unsigned u1 = NoUnitId, u2 = NoUnitId, u3 = NoUnitId;
    if (unit1) {
        u1 = *unit1;
        if (unit2) {
            u2 = *unit2;
            u3 = unit3 ? *unit3 : NoUnitId;
        }
    } else {
        u1 = found->Primary();
        u2 = found->Secondary();
        u3 = found->Tertiary();
    }
    if (u2 == NoUnitId)
        u3 = NoUnitId;
    if (!Listed(units, u1) || (u2 != NoUnitId && !Listed(units, u2)) || (u3 != NoUnitId && !Listed(units, u3)))
        return 0;
    int count = u2 == NoUnitId ? 1 : u3 == NoUnitId ? 2 : 3;

    double x1 = 0.0, x2 = 0.0, x3 = 0.0, whole1 = 0.0, whole2 = 0.0;
    units.FromBase(value, u1, x1);
    GUserText name1, name2, name3;
    GetUnitName(u1, name1);
    if (count >= 2) {
        GetUnitName(u2, name2);
        whole1 = std::trunc(x1);
        units.ConvertBetweenUnits(x1 - whole1, u1, u2, x2);
        if (count == 3) {
            GetUnitName(u3, name3);
            whole2 = std::trunc(x2);
            units.ConvertBetweenUnits(x2 - whole2, u2, u3, x3);
        }
    }
    if (!std::isfinite(x1) || (fmt.style == QUANT_STYLE_FRACTION && fmt.denominator == 0) || !std::isfinite(x2) ||
        !std::isfinite(x3)) {
        text = u"";
        return 0;
    }

    char16_t separator = UserDecimalSeparator();
    BoundedText out;
    const bool names = fmt.showUnitName != 0;
    if (fmt.style == QUANT_STYLE_SCIENTIFIC) {
        Append(out, ExponentText(x1, fmt.precision), separator);
        if (names) {
            out += u' ';
            Append(out, name1);
        }
    } else if (count == 1) {
        Append(out, FormatNumber(fmt, x1).text, separator);
        if (names) {
            out += u' ';
            Append(out, name1);
        }
    } else {
        // Whole numbers of the larger units by magnitude; the sign goes in front once, also
        // when the first whole part is 0.
        double magnitude1 = std::fabs(whole1);
        double magnitude2 = std::fabs(whole2);
        double rest = count == 2 ? std::fabs(x2) : std::fabs(x3);
        Number last = FormatNumber(fmt, rest);
        if (count == 2) {
            if (CarryRemainder(fmt, UnitsPer(units, u1, u2), rest, last))
                magnitude1 += 1.0;
        } else {
            if (CarryRemainder(fmt, UnitsPer(units, u2, u3), rest, last)) {
                magnitude2 += 1.0;
                // A whole count of second units that reaches one first unit carries on, when a
                // first unit is a whole number of second units (3 ft to the yard).
                double perFirst = UnitsPer(units, u1, u2);
                double wholePerFirst = std::round(perFirst);
                if (wholePerFirst >= 1.0 && std::fabs(perFirst - wholePerFirst) <= 1e-9 * wholePerFirst &&
                    magnitude2 >= wholePerFirst) {
                    magnitude2 -= wholePerFirst;
                    magnitude1 += 1.0;
                }
            }
        }
        if (x1 < 0.0)
            out += u'-';
        Append(out, WholeText(magnitude1), separator);
        if (names) {
            out += u' ';
            Append(out, name1);
        }
        out += u"  ";
        if (count == 3) {
            Append(out, WholeText(magnitude2), separator);
            if (names) {
                out += u' ';
                Append(out, name2);
            }
            out += u"  ";
        }
        Append(out, last.text, separator);
        if (names) {
            out += u' ';
            Append(out, count == 2 ? name2 : name3);
        }
    }
    text = out.c_str();
    return 1;
}
