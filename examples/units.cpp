// Walks the units library: converts a few quantities, formats a length in feet and inches and
// in millimetres, and parses what a user might type back into database units.
//
//   units                  the walk below
//   units TYPE TEXT...     parses TEXT as a quantity of the type named TYPE ("length",
//                          "angle", ...) and writes it back in the type's default units
#include "quant.h"

#include <cstdio>
#include <string>

namespace {

std::string Narrow(const GUserText& text)
{
    std::string out;
    // Reads up to the terminating zero, one UTF-16 unit at a time. Anything beyond ASCII becomes
    // '?', so a degree sign prints as one '?' and a surrogate pair as two.
    for (const char16_t* p = text; *p; ++p)
        out += *p < 0x80 ? static_cast<char>(*p) : '?';
    return out;
}

unsigned TypeNamed(const char* name)
{
    GUserText text(name, 0, 0);
    // Zero stands for "no such type": the lookup's own result is ignored, and main tests the
    // returned id against 0.
    unsigned type = 0;
    GetUnitTypeId(0, text, &type);
    return type;
}

void ShowParse(unsigned type, const char* typed)
{
    GUserText text(typed, 0, 0);
    double value = 0.0;
    unsigned status = 0;
    if (ParseUnit(type, 0, text, &value, &status)) {
        GUserText shown;
        // With no format and no units given, the type's default units apply, so an earlier
        // SetDefaultUnits call changes what is shown here.
        FormatUnit(type, value, shown, nullptr, nullptr, nullptr, nullptr);
        std::printf("  %-22s -> %.10g database units, shown as \"%s\"\n", typed, value, Narrow(shown).c_str());
    } else {
        std::printf("  %-22s -> refused, status %u\n", typed, status);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (GetNumUnitTypes() == 0) {
        std::fprintf(stderr, "units: the unit catalogue is not built\n");
        return 1;
    }
    if (argc >= 3) {
        unsigned type = TypeNamed(argv[1]);
        if (!type) {
            std::fprintf(stderr, "units: no unit type named \"%s\"\n", argv[1]);
            return 1;
        }
        std::string typed;
        // Rejoins the words the shell split, with single spaces: the arguments 5 ft 3 in become "5
        // ft 3 in" again.
        for (int i = 2; i < argc; ++i)
            typed += (i > 2 ? " " : "") + std::string(argv[i]);
        ShowParse(type, typed.c_str());
        return 0;
    }

    const unsigned length = 1, angle = 2, temperature = 5;
    std::printf("%d unit types\n", GetNumUnitTypes());

    std::printf("conversions:\n");
    // Unit ids as the catalogue numbers them; each must belong to the type id passed along with it
    // in the calls below.
    unsigned degC = 105, degF = 104, mi = 67, km = 63, rad = 77, deg = 78;
    double out = 0.0;
    ConvertUnitToUnit(temperature, 100.0, &out, degC, degF);
    std::printf("  100 degC = %g degF\n", out);
    ConvertUnitToUnit(length, 26.2, &out, mi, km);
    std::printf("  26.2 mi = %g km\n", out);
    ConvertUnitToUnit(angle, 1.0, &out, rad, deg);
    std::printf("  1 rad = %.6f deg\n", out);

    std::printf("formatting 1.7893 m:\n");
    tagQuantFormat format{};
    GetDefaultUnitFormat(length, &format);
    unsigned yd = 66, ft = 65, in = 64, mm = 61;
    GUserText text;
    // The value goes in as database units, which for lengths are metres. The unit pointers run
    // from largest to smallest, with null for those not wanted: 1.7893 m is about 70.445 in, hence
    // 5 ft 10.445 in, or 1 yd 2 ft 10.445 in.
    FormatUnit(length, 1.7893, text, &format, &mm, nullptr, nullptr);
    std::printf("  in millimetres:        \"%s\"\n", Narrow(text).c_str());
    FormatUnit(length, 1.7893, text, &format, &ft, &in, nullptr);
    std::printf("  in feet and inches:    \"%s\"\n", Narrow(text).c_str());
    FormatUnit(length, 1.7893, text, &format, &yd, &ft, &in);
    std::printf("  in yards, feet, inches: \"%s\"\n", Narrow(text).c_str());
    // Works on a copy, so format keeps its default style.
    tagQuantFormat fraction = format;
    fraction.style = QUANT_STYLE_FRACTION;
    fraction.reduceFraction = 1;
    FormatUnit(length, 1.7893, text, &fraction, &ft, &in, nullptr);
    std::printf("  in sixteenths:         \"%s\"\n", Narrow(text).c_str());

    std::printf("parsing lengths (default units feet and inches):\n");
    // Must come before the loop: "5 3" names no units and takes them from these defaults, as 5 ft
    // 3 in, or 1.6002 m. The results are also shown in feet and inches, even for "1.5 m".
    SetDefaultUnits(length, &ft, &in, nullptr);
    for (const char* typed : {"5 ft 3 in", "5' 10 1/2\"", "5 3", "-2 ft 6 in", "1.5 m", "3 / 4 in", "12 furlongs"})
        ShowParse(length, typed);
    std::printf("parsing angles:\n");
    ShowParse(angle, "45 deg");
    ShowParse(angle, "0.5 rev");
    return 0;
}
