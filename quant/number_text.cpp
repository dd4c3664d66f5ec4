// Locale-independent number texts, and the user's decimal separator.
#include "number_text.h"
#include "numeric/number_text.h"
#include "unit_model.h"

#include <charconv>

namespace quant {

// The numeric layer's text holds any finite double with up to 255 decimals in either form: the
// fixed form is only asked for values below 1e16 with decimals, or for whole values (no
// decimals).  A text that does not fit comes back empty.
std::string FixedText(double x, int p)
{
    const numeric::NumberText n = numeric::FormatNumber(x, numeric::NumberForm::kFixed, p);
    return std::string(n.text, static_cast<std::size_t>(n.length));
}

std::string ExponentText(double x, int p)
{
    const numeric::NumberText n = numeric::FormatNumber(x, numeric::NumberForm::kExponent, p);
    return std::string(n.text, static_cast<std::size_t>(n.length));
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
