// ParseUnit on any text a user might type.
//
// Input: byte 0 the unit type id (any value, so unlisted ids too); byte 1 flags (bit 0 case
// sensitive, bit 1 a null status, bit 2 a null out, bit 3 German numbers, with a decimal comma,
// instead of the C locale); the rest the text as UTF-8, a byte that starts no valid sequence
// taken as the Latin-1 character of that value.
//
// Checked on every input: the answer and status are among those the contract lists, nothing is
// written on a failure (but the sum of status 8), an accepted value is finite, a text longer
// than 1023 characters is refused with 6, the caller's text is not changed, and a case-blind
// parse does not depend on the case of the text.
#include "fuzz_support.h"

#include "classlib.h"
#include "localekit.h"
#include "quant.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

const double kUntouched = -12345.678;

std::u16string Decode(const uint8_t* p, const uint8_t* end)
{
    std::u16string wide;
    while (p < end) {
        const unsigned b = *p;
        auto continuation = [&](std::ptrdiff_t i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
        if (b >= 0xC2 && b <= 0xDF && continuation(1)) {
            wide += static_cast<char16_t>(((b & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if ((b & 0xF0) == 0xE0 && continuation(1) && continuation(2)) {
            const unsigned c = ((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            if (c < 0x800) {
                wide += static_cast<char16_t>(b);
                ++p;
                continue;
            }
            wide += static_cast<char16_t>(c);  // lone surrogates too: the text is UTF-16 units
            p += 3;
        } else {
            wide += static_cast<char16_t>(b);
            ++p;
        }
    }
    return wide;
}

std::size_t Length(const GUserText& text)
{
    std::size_t n = 0;
    for (const char16_t* p = text; *p; ++p)
        ++n;
    return n;
}

// The catalogue is built once, from the C locale (metric defaults).  The decimal separator is
// read at every parse, so an input picks it by the numeric locale alone: rebuilding the
// catalogue per input would be slow, and under AddressSanitizer every reload of the resource
// library keeps a little memory, which a long run would pile up.
void UseLocale(bool german)
{
    static int current = -1;
    if (current == -1) {
        FUZZ_CHECK(LocaleKitOverrideUserLocale("C", "C") != FALSE);
        COleControlModule* module = AfxFindModule("quant");
        FUZZ_CHECK(module != nullptr);
        module->ExitInstance();
        FUZZ_CHECK(module->InitInstance() != FALSE);
        FUZZ_CHECK(GetNumUnitTypes() == 58);
        current = 0;
    }
    if (current == static_cast<int>(german))
        return;
    FUZZ_CHECK(LocaleKitOverrideUserLocale(german ? "de_DE" : "C", "C") != FALSE);
    current = german;
}

struct Parsed {
    int result;
    unsigned status;
    double out;
};

Parsed Parse(unsigned type, int caseSensitive, GUserText& text, bool nullStatus, bool nullOut)
{
    Parsed p{-1, 99, kUntouched};
    GUserText before = text;
    p.result = ParseUnit(type, caseSensitive, text, nullOut ? nullptr : &p.out, nullStatus ? nullptr : &p.status);
    FUZZ_CHECK(text == before);
    fuzz::Trace("ParseUnit", p.result ? 0 : static_cast<long>(p.status));
    FUZZ_CHECK(p.result == 0 || p.result == 1);
    if (nullStatus) {
        FUZZ_CHECK(p.status == 99);
    } else if (p.result == 1) {
        FUZZ_CHECK(p.status == QUANT_PARSED);
    } else {
        FUZZ_CHECK(p.status == QUANT_PARSE_REJECTED || p.status == QUANT_PARSE_NO_DEFAULT ||
                   p.status == QUANT_PARSE_BAD_ORDER || p.status == QUANT_PARSE_NOT_FINITE);
    }
    if (p.result == 1 && !nullOut)
        FUZZ_CHECK(std::isfinite(p.out));
    if (p.result == 0 && !nullStatus && p.status != QUANT_PARSE_NOT_FINITE)
        FUZZ_CHECK(std::memcmp(&p.out, &kUntouched, sizeof p.out) == 0);
    if (nullOut)
        FUZZ_CHECK(std::memcmp(&p.out, &kUntouched, sizeof p.out) == 0);
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const unsigned type = data[0];
    const int caseSensitive = data[1] & 1;
    const bool nullStatus = (data[1] & 2) != 0;
    const bool nullOut = (data[1] & 4) != 0;
    UseLocale((data[1] & 8) != 0);

    GUserText text;
    const std::u16string wide = Decode(data + 2, data + size);
    text = wide.c_str();  // up to the first NUL, as a caller's text ends there
    const std::size_t length = Length(text);

    const Parsed p = Parse(type, caseSensitive, text, nullStatus, nullOut);
    if (length > 1023 && !nullStatus)
        FUZZ_CHECK(p.result == 0 && p.status == 6);
    if (length == 0 && !nullStatus)
        FUZZ_CHECK(p.result == 0 && p.status == 6);

    // The same text read twice reads the same.
    const Parsed again = Parse(type, caseSensitive, text, nullStatus, nullOut);
    FUZZ_CHECK(again.result == p.result && again.status == p.status);
    FUZZ_CHECK(std::memcmp(&again.out, &p.out, sizeof p.out) == 0);

    if (!caseSensitive) {
        GUserText lower = text;
        lower.ToLower(-1);
        const Parsed blind = Parse(type, 0, lower, nullStatus, nullOut);
        FUZZ_CHECK(blind.result == p.result && blind.status == p.status);
        FUZZ_CHECK(std::memcmp(&blind.out, &p.out, sizeof p.out) == 0);
    }
    return 0;
}
