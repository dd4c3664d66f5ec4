// The private numeric layer: number text as printf prints it in the C locale, and the scratch
// buffer's two homes.
#include "numeric/constants.h"
#include "numeric/number_text.h"
#include "numeric/scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

using numeric::FormatNumber;
using numeric::NumberForm;

// Runs tables of inputs through FormatNumber and Scratch and compares text, length and ownership
// with values written out by hand; a row's why is printed when it fails. The number tests keep no
// state between calls. The scratch test plugs in a heap with static counters, so it sets the
// refusal flag before each case and reads the block count while the buffer lives and again after
// it is gone. The constants are checked through properties of sine, cosine and doubling.
struct TextCase {
    double v;
    NumberForm form;
    // Decimals after the point for the fixed and exponent forms, but significant digits for the
    // general form: 0.1 at 17 gives 0.10000000000000001, which has 17 digits from the first 1 on.
    int precision;
    // A minimum, never a cut: 1.0 with 15 decimals takes 21 characters and is printed whole in a
    // field of 20, while -5.000e-01 takes 10 and gets two leading spaces in a field of 12.
    int width;
    const char* text;
    const char* why;
};

TEST(NumberText, SpellsNumbersAsTheCLocalePrintfDoes)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TextCase cases[] = {
        {1.0, NumberForm::kExponent, 15, 20, "1.000000000000000e+00", "%20.15e: the field is narrower than the number"},
        {-0.5, NumberForm::kExponent, 3, 12, "  -5.000e-01", "%12.3e: right-aligned in spaces"},
        {1e-300, NumberForm::kExponent, 2, 0, "1.00e-300", "a three-digit exponent stays whole"},
        {1e5, NumberForm::kExponent, 1, 0, "1.0e+05", "at least two exponent digits"},
        {2.5, NumberForm::kFixed, 15, 15, "2.500000000000000", "%15.15f"},
        {0.125, NumberForm::kFixed, 2, 8, "    0.12", "%8.2f rounds half to even as printf does"},
        {-3.0, NumberForm::kFixed, 0, 0, "-3", "no decimals, no point"},
        {0.1, NumberForm::kGeneral, 17, 0, "0.10000000000000001", "%.17g: every bit of the double"},
        {1e300, NumberForm::kGeneral, 17, 0, "1.0000000000000001e+300", "%.17g switches to the exponent form"},
        {100.0, NumberForm::kGeneral, 17, 0, "100", "%.17g drops trailing zeros"},
        {inf, NumberForm::kExponent, 15, 20, "                 inf", "infinity, padded like a number"},
        {-inf, NumberForm::kFixed, 6, 0, "-inf", "negative infinity"},
        {nan, NumberForm::kGeneral, 17, 0, "nan", "not a number"},
        {-nan, NumberForm::kFixed, 6, 0, "-nan", "not a number with its sign bit set"},
    };
    for (const TextCase& c : cases) {
        const numeric::NumberText n = FormatNumber(c.v, c.form, c.precision, c.width);
        EXPECT_STREQ(n.text, c.text) << c.why;
        EXPECT_EQ(n.length, static_cast<int>(std::strlen(c.text))) << c.why;
    }
}

TEST(NumberText, LongestFixedTextFitsAndReadsBack)
{
    const double big = std::numeric_limits<double>::max();
    const numeric::NumberText n = FormatNumber(-big, NumberForm::kFixed, 255);
    // The sign, 309 integer digits, the point and 255 decimals make 566 characters, so the text
    // must be longer than 564.
    ASSERT_GT(n.length, 309 + 255) << "every integer digit and every decimal";
    EXPECT_EQ(std::strtod(n.text, nullptr), -big);
}

TEST(NumberText, TooLongForTheBufferIsEmpty)
{
    // 301 integer digits, the point and 400 decimals would need 702 characters. The expected
    // answer is an empty text, not a shortened number that would read as a different value.
    const numeric::NumberText n = FormatNumber(1e300, NumberForm::kFixed, 400);
    EXPECT_EQ(n.length, 0);
    EXPECT_STREQ(n.text, "");
}

// A heap that counts its blocks and can refuse.
struct CountingHeap {
    // Static because Scratch takes the heap as a type and has no object to ask.
    static inline int live = 0;
    static inline bool refuse = false;
    static void* Allocate(std::size_t bytes)
    {
        if (refuse)
            return nullptr;
        ++live;
        return std::malloc(bytes);
    }
    static void Release(void* block)
    {
        // Counts down on every call, null included, so releasing a block that was refused would
        // leave -1 and fail the check after the scope.
        --live;
        std::free(block);
    }
};

TEST(Scratch, LocalBufferUpToItsSizeHeapBeyondAndBack)
{
    struct Case {
        std::size_t count;
        bool refuse;
        bool ok;
        bool onHeap;
        const char* why;
    } cases[] = {
        {0, false, true, false, "nothing asked: the local buffer"},
        {8, false, true, false, "exactly the local size"},
        {9, false, true, true, "one more: a heap block"},
        {9, true, false, false, "the heap refuses: no data"},
        {4, true, true, false, "a refusing heap is never asked for what fits"},
        {static_cast<std::size_t>(-1) / sizeof(double) + 2, false, false, false,
         "a count whose byte size wraps is refused, not a small block"},
    };
    // The wrapping row asks for 2^61 + 1 doubles where size_t has 64 bits: times 8 that is 2^64 +
    // 8, which wraps to 8 bytes. The heap would grant those, so the refusal has to come from
    // Scratch itself.
    for (const Case& c : cases) {
        CountingHeap::refuse = c.refuse;
        {
            // The inner scope ends the buffer's life before the count is read again below.
            numeric::Scratch<double, 8, CountingHeap> s(c.count);
            EXPECT_EQ(s.ok(), c.ok) << c.why;
            EXPECT_EQ(s.data() != nullptr, c.ok) << c.why;
            EXPECT_EQ(s.onHeap(), c.onHeap) << c.why;
            if (s.ok())
                for (std::size_t i = 0; i < c.count; ++i)
                    s.data()[i] = static_cast<double>(i);
            EXPECT_EQ(CountingHeap::live, c.onHeap ? 1 : 0) << c.why;
        }
        EXPECT_EQ(CountingHeap::live, 0) << c.why << ": the block goes back";
    }
    // The flag outlives the test, so it is cleared whatever the last row left in it.
    CountingHeap::refuse = false;
}

TEST(Constants, PiAndItsMultiples)
{
    EXPECT_NEAR(std::sin(numeric::kPi), 0.0, 1e-15) << "pi is a root of the sine";
    EXPECT_NEAR(std::cos(numeric::kHalfPi), 0.0, 1e-15) << "half pi is a root of the cosine";
    // Doubling changes only the exponent of a binary double, so exact equality is right here.
    EXPECT_EQ(numeric::kTwoPi, numeric::kPi + numeric::kPi) << "doubling is exact";
    EXPECT_GT(numeric::kPi, 3.1415926535897) << "the rounded value, not a truncated one";
    EXPECT_LT(numeric::kPi, 3.1415926535898);
}

}  // namespace
