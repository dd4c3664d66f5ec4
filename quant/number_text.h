// Number texts written and read without the C runtime's locale: the digits are always
// written with '.', and the user's decimal separator is put in, or taken out, explicitly.
#pragma once

#include <string>

namespace quant {

// x with p decimals ("%.*f"), and in exponent form with p decimals ("%.*e", the exponent with
// a sign and at least two digits).  x must be finite.
std::string FixedText(double x, int p);
std::string ExponentText(double x, int p);

// The value that a number text written by FixedText or ExponentText shows.
double ValueOfText(const std::string& text);

}  // namespace quant
