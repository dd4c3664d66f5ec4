// Numbers as text in the C locale's spelling whatever the process's locale and whatever the
// runtime: '.' as the decimal mark, an exponent of at least two digits, "inf", "-inf", "nan" and
// "-nan" for the values that are not finite.  Every text format of the libraries writes its
// numbers through here, so that a file reads the same wherever it was written.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstring>

namespace numeric {

enum class NumberForm {
    kFixed,     // printf's %f
    kExponent,  // printf's %e
    kGeneral,   // printf's %g
};

// Room for any double in fixed form with up to 255 decimals, and its padding.
constexpr int kNumberTextSize = 640;

struct NumberText {
    char text[kNumberTextSize];
    int length;  // of text; 0, with text empty, when the number does not fit
};

// `v` as printf prints it with the form, `precision` and a field of `width` columns (the number
// right-aligned in spaces; a longer number overflows the field): FormatNumber(v, kExponent, 15,
// 20) is "%20.15e" in the C locale.
inline NumberText FormatNumber(double v, NumberForm form, int precision, int width = 0)
{
    NumberText n;
    const std::chars_format f = form == NumberForm::kFixed      ? std::chars_format::fixed
                                : form == NumberForm::kExponent ? std::chars_format::scientific
                                                                : std::chars_format::general;
    char digits[kNumberTextSize];
    const std::to_chars_result r = std::to_chars(digits, digits + kNumberTextSize - 1, v, f, precision);
    if (r.ec != std::errc()) {
        n.text[0] = '\0';
        n.length = 0;
        return n;
    }
    const std::size_t length = static_cast<std::size_t>(r.ptr - digits);
    const std::size_t field = width > 0 ? static_cast<std::size_t>(width) : 0;
    const std::size_t pad = field > length && field < sizeof n.text ? field - length : 0;
    std::memset(n.text, ' ', pad);
    std::memcpy(n.text + pad, digits, length);
    n.text[pad + length] = '\0';
    n.length = static_cast<int>(pad + length);
    return n;
}

}  // namespace numeric
