// The cost of formatting and parsing a length in one and in three units, beside the
// practical floor: writing and reading one double with std::to_chars and std::from_chars.
#include "quant.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstring>

namespace {

// Both formatting rows take their settings from here, so their times differ only by the number of
// units. The empty braces zero every field that is not set below.
tagQuantFormat LengthFormat()
{
    tagQuantFormat format{};
    format.style = QUANT_STYLE_DECIMAL;
    format.precision = 3;
    format.denominator = 16;
    format.leadingZero = 1;
    format.trailingZeros = 1;
    format.showUnitName = 1;
    return format;
}

const double kLength = 1.7893;  // metres: 1 yd 2 ft 10.446 in

void BM_ToChars(benchmark::State& state)
{
    char buffer[64];
    // Scaled to millimetres, so the floor writes 1789.300 with three decimals, the same precision
    // LengthFormat asks for.
    double value = kLength * 1000.0;
    for (auto _ : state) {
        auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
        benchmark::DoNotOptimize(written.ptr);
        // The write into buffer counts as observed here; without this the compiler could drop the
        // digits and time nothing.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ToChars);

void BM_FromChars(benchmark::State& state)
{
    const char text[] = "1789.300";
    for (auto _ : state) {
        // Reset on each pass, because from_chars leaves value untouched when it fails and an old
        // result would then pass for a new one.
        double value = 0.0;
        std::from_chars(text, text + std::strlen(text), value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_FromChars);

void BM_FormatOneUnit(benchmark::State& state)
{
    tagQuantFormat format = LengthFormat();
    unsigned mm = 61;
    // Built once before the loop, so constructing the text is not timed; each pass hands the same
    // object to FormatUnit.
    GUserText text;
    for (auto _ : state) {
        // One unit fills the first slot and the other two stay null; BM_FormatThreeUnits fills all
        // three.
        int result = FormatUnit(1, kLength, text, &format, &mm, nullptr, nullptr);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_FormatOneUnit);

void BM_FormatThreeUnits(benchmark::State& state)
{
    tagQuantFormat format = LengthFormat();
    unsigned yd = 66, ft = 65, in = 64;
    GUserText text;
    for (auto _ : state) {
        int result = FormatUnit(1, kLength, text, &format, &yd, &ft, &in);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_FormatThreeUnits);

void BM_ParseOneUnit(benchmark::State& state)
{
    GUserText text("1789.300 mm", 0, 0);
    for (auto _ : state) {
        double value = 0.0;
        unsigned status = 0;
        int result = ParseUnit(1, 0, text, &value, &status);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ParseOneUnit);

void BM_ParseThreeUnits(benchmark::State& state)
{
    // The units are spelled in the text and not passed as codes, so one call has to read three
    // number and unit pairs into one value.
    GUserText text("1 yd  2 ft  10.446 in", 0, 0);
    for (auto _ : state) {
        double value = 0.0;
        unsigned status = 0;
        int result = ParseUnit(1, 0, text, &value, &status);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ParseThreeUnits);

}  // namespace
