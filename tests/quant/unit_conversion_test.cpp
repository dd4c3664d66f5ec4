// Conversions between database units and units, and what they do with ids that are not in
// the catalogue.
#include "quant_test_support.h"

#include <cmath>

using namespace quanttest;

namespace {

// Restores the default units of a type after a test that changes them.
class DefaultUnitsGuard {
public:
    // For tests that change only the primary, over no secondary.
    explicit DefaultUnitsGuard(unsigned type) : type_(type) { GetDefaultUnits(type, &p_, &s_, &t_); }
    // Runs on every way out of the test, also when a failed ASSERT returns early, so that the
    // changed defaults do not reach the tests that follow.
    ~DefaultUnitsGuard() { SetDefaultUnits(type_, &p_, &s_, &t_); }

private:
    unsigned type_;
    unsigned p_ = 0, s_ = 0, t_ = 0;
};

TEST(UnitConversion, NullUnitMeansTheCurrentPrimaryDefault)
{
    // Has to come before the first SetDefaultUnits, since the constructor saves whatever defaults
    // it finds at that moment.
    DefaultUnitsGuard guard(1);
    unsigned mm = 61, ft = 65;
    ASSERT_EQ(SetDefaultUnits(1, &mm, nullptr, nullptr), 1);
    double out = 0.0;
    EXPECT_EQ(ConvertDbuToUnit(1, 1.5, &out, nullptr), 1);
    // The database unit of type 1 is the metre, so 1.5 with millimetres as primary gives 1.5 *
    // 1000 = 1500.
    EXPECT_DOUBLE_EQ(out, 1500.0);
    ASSERT_EQ(SetDefaultUnits(1, &ft, nullptr, nullptr), 1);
    EXPECT_EQ(ConvertDbuToUnit(1, 0.3048, &out, nullptr), 1);
    EXPECT_DOUBLE_EQ(out, 1.0) << "follows a later SetDefaultUnits";
    EXPECT_EQ(ConvertUnitToDbu(1, 2.0, &out, nullptr), 1);
    EXPECT_DOUBLE_EQ(out, 0.6096);
}

TEST(UnitConversion, OffsetsApplyOnce)
{
    // Kelvin is the database unit of type 5. Celsius and Fahrenheit have an offset beside their
    // factor, while rankine has a factor only.
    unsigned kelvin = 103, degF = 104, degC = 105, rankine = 106;
    double out = -1.0;
    EXPECT_EQ(ConvertDbuToUnit(5, 273.15, &out, &degC), 1);
    EXPECT_EQ(out, 0.0);
    EXPECT_EQ(ConvertUnitToDbu(5, 32.0, &out, &degF), 1);
    EXPECT_NEAR(out, 273.15, 1e-12);
    // The exact comparison pins the arithmetic: value times factor, then plus offset. The factor
    // is 5/9 and the offset 459.67 * 5/9, the kelvins of 0 °F. The check above it only asks for
    // the right temperature within a tolerance.
    EXPECT_EQ(out, 32.0 * 0.5555555555555556 + 255.37222222222223);
    // Goes from one offset unit to another: 100 °C is 373.15 K, which is 212 °F. One offset is
    // added and the other taken off.
    EXPECT_EQ(ConvertUnitToUnit(5, 100.0, &out, degC, degF), 1);
    EXPECT_NEAR(out, 212.0, 1e-9);
    EXPECT_EQ(ConvertUnitToUnit(5, -40.0, &out, degF, degC), 1);
    EXPECT_NEAR(out, -40.0, 1e-9);
    // Neither unit has an offset, so only the factor acts: 491.67 * 5/9 = 273.15.
    EXPECT_EQ(ConvertUnitToUnit(5, 491.67, &out, rankine, kelvin), 1);
    EXPECT_NEAR(out, 273.15, 1e-9);
    // Between an offset unit and the database unit the offset goes in or out once.
    EXPECT_EQ(ConvertUnitToUnit(5, 0.0, &out, degC, kelvin), 1);
    EXPECT_EQ(out, 273.15);
    EXPECT_EQ(ConvertUnitToUnit(5, 273.15, &out, kelvin, degC), 1);
    EXPECT_EQ(out, 0.0);
    EXPECT_EQ(ConvertUnitToUnit(5, 32.0, &out, degF, kelvin), 1);
    EXPECT_EQ(out, 32.0 * 0.5555555555555556 + 255.37222222222223);
}

TEST(UnitConversion, EqualFactorsGiveTheValueBack)
{
    double out = 0.0;
    // The comparison is exact because units of equal factor must return the input itself;
    // multiplying by a factor and dividing by it again could change the last bit.
    EXPECT_EQ(ConvertUnitToUnit(1, 12.345, &out, 64, 361), 1);
    EXPECT_EQ(out, 12.345);
    EXPECT_EQ(ConvertUnitToUnit(1, 7.0, &out, 65, 360), 1);
    EXPECT_EQ(out, 7.0);
}

TEST(UnitConversion, IdsOutsideTheCatalogue)
{
    struct Case {
        unsigned type;
        unsigned unit;
        int result;
        // What the output must hold afterwards. It starts at -7.0, so -7.0 here means the call
        // wrote nothing, and 0.0 means it did write.
        double written;
        const char* why;
    };
    const Case cases[] = {
        {1, 83, 0, -7.0, "a unit of another type is refused and nothing is written"},
        {1, NoUnitId, 0, -7.0, "NoUnitId is never a unit"},
        {1, 232, 0, -7.0, "232 is in no list"},
        {99, 61, 1, 0.0, "an unlisted type with a unit given writes 0.0 and answers 1"},
        {0, 61, 1, 0.0, "type 0 is unlisted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        unsigned unit = c.unit;
        double out = -7.0;
        EXPECT_EQ(ConvertDbuToUnit(c.type, 1.0, &out, &unit), c.result);
        EXPECT_EQ(out, c.written);
        // Set again before each call, because the one before may have written 0.0 and would hide a
        // call that writes nothing.
        out = -7.0;
        EXPECT_EQ(ConvertUnitToDbu(c.type, 1.0, &out, &unit), c.result);
        EXPECT_EQ(out, c.written);
        out = -7.0;
        // The unit under test is the source here and 61 is the target.
        EXPECT_EQ(ConvertUnitToUnit(c.type, 1.0, &out, c.unit, 61), c.result);
        EXPECT_EQ(out, c.written);
    }
    double out = -7.0;
    // The answer differs from the table rows for type 99: with a null unit the primary default has
    // to be looked up, and the call fails there without writing.
    EXPECT_EQ(ConvertDbuToUnit(99, 1.0, &out, nullptr), 0) << "an unlisted type has no primary";
    EXPECT_EQ(out, -7.0);
    EXPECT_EQ(ConvertDbuToUnit(1, 1.0, nullptr, nullptr), 0) << "a null out is refused";
}

TEST(UnitConversion, RoundTripsEveryUnitOfEveryType)
{
    std::vector<unsigned> types(58);
    // An ASSERT, since after a failed call the loop would run over the zeros the vector starts
    // with.
    ASSERT_EQ(GetAllUnitTypes(types.data(), 58), 1);
    for (unsigned type : types) {
        std::vector<unsigned> units(GetNumUnits(type));
        GetAllUnits(type, units.data(), static_cast<int>(units.size()));
        for (unsigned unit : units) {
            for (double value : {-1234.5, -1.0, 0.0, 0.001, 3.0, 98765.4321}) {
                double base = 0.0, back = 0.0;
                ConvertUnitToDbu(type, value, &base, &unit);
                ConvertDbuToUnit(type, base, &back, &unit);
                // The tolerance grows with the value but never falls below that for 1.0, which is
                // 3e-7; for 98765.4321 it is about 0.03. Without that floor a value of 0.0 would
                // have to come back exactly, even through a unit with an offset.
                EXPECT_NEAR(back, value, 1e-9 * std::max(1.0, std::fabs(value)) * 300)
                    << "type " << type << " unit " << unit;
            }
        }
    }
}

}  // namespace
