// Locale-independent number texts, and the user's decimal separator.
#include "number_text.h"
#include "unit_model.h"

#include <charconv>

namespace quant {

namespace {

// Large enough for any finite double with up to 255 decimals in either form: the fixed form
// is only asked for values below 1e16 with decimals, or for whole values (no decimals).
constexpr int kNumberBuffer = 640;

std::string write(double x, std::chars_format form, int p)
{
    char buffer[kNumberBuffer];
    std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, x, form, p);
    if (written.ec != std::errc())
        return std::string();
    return std::string(buffer, written.ptr);
}

}  // namespace

std::string FixedText(double x, int p)
{
    return write(x, std::chars_format::fixed, p);
}

std::string ExponentText(double x, int p)
{
    return write(x, std::chars_format::scientific, p);
}

double ValueOfText(const std::string& text)
{
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

char16_t UserDecimalSeparator()
{
    char buffer[8] = {0};
    if (GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_SDECIMAL, buffer, sizeof buffer) == 0)
        return u'.';
    buffer[sizeof buffer - 1] = '\0';
    GUserText wide(buffer, 0, 0);
    char16_t separator = 0;
    if (!wide.GetUnicodeCharAt(0, &separator))
        return u'.';
    // The separator must not be taken for a digit, sign, fraction bar, letter or blank.
    bool punctuation = (separator >= u'!' && separator <= u'/') || (separator >= u':' && separator <= u'@') ||
                       (separator >= u'[' && separator <= u'`') || (separator >= u'{' && separator <= u'~');
    if (!punctuation || separator == u'+' || separator == u'-' || separator == u'/')
        return u'.';
    return separator;
}

}  // namespace quant
