// Lookups by name, the default units of a type and the counting queries.
#include "quant_test_support.h"

using namespace quanttest;

namespace {

struct Triple {
    unsigned primary, secondary, tertiary;
};

// The result of the query is not passed on. A type that is not listed leaves the three zeros,
// while a listed type without a secondary or tertiary shows NoUnitId there.
Triple DefaultsOf(unsigned type)
{
    Triple t{0, 0, 0};
    GetDefaultUnits(type, &t.primary, &t.secondary, &t.tertiary);
    return t;
}

// Sets a triple of lengths from any state.  A tertiary is only cleared together with a
// stored secondary, so km and m clear it first.
void SetTriple(Triple t)
{
    unsigned km = 63, m = 59, none = NoUnitId;
    SetDefaultUnits(1, &km, &m, &none);
    SetDefaultUnits(1, &t.primary, &t.secondary, &t.tertiary);
}

TEST(UnitNames, LookupsWithAndWithoutCase)
{
    struct Case {
        int caseSensitive;
        unsigned type;
        const char* name;
        unsigned id;
        const char* why;
    };
    // An id of 0 in a row means that the lookup must fail. The ids 64 and 361 are both inches and
    // 65 and 360 both feet, so conversions cannot tell them apart and only the name decides.
    const Case cases[] = {
        {1, 1, "mm", 61, "exact spelling"},
        {0, 1, "MM", 61, "case ignored when not case-sensitive"},
        {1, 1, "MM", 0, "case-sensitive needs the exact spelling"},
        {1, 1, "in", 64, "in and its symbol share a factor"},
        {1, 1, "\"", 361, "only the name tells 361 from 64"},
        {1, 1, "'", 360, "foot symbol"},
        {1, 2, "'", 358, "the same symbol names another unit in another type"},
        {0, 3, "MG", 85, "lower-cased lookups find milligram"},
        {1, 1, "kg", 0, "a unit of another type"},
        {1, 1, "", 0, "the empty name"},
        {0, 5, "DEGc", 105, "degC in any case"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GUserText name = Text(c.name);
        // The marker shows that a failed lookup in a listed type writes 0. The unlisted type after
        // the loop leaves its marker alone instead.
        unsigned id = 12345;
        EXPECT_EQ(GetUnitId(c.caseSensitive, c.type, name, &id), c.id ? 1 : 0);
        EXPECT_EQ(id, c.id);
    }
    GUserText mm = Text("mm");
    unsigned id = 12345;
    EXPECT_EQ(GetUnitId(0, 99, mm, &id), 0) << "an unlisted type";
    EXPECT_EQ(id, 12345u) << "writes nothing";
}

TEST(UnitNames, TypeLookups)
{
    GUserText length = Text("LENGTH");
    unsigned id = 12345;
    EXPECT_EQ(GetUnitTypeId(0, length, &id), 1);
    EXPECT_EQ(id, 1u);
    // The id still holds 1 from the lookup before, so the 0 checked next can only have been
    // written by this failing call.
    EXPECT_EQ(GetUnitTypeId(1, length, &id), 0);
    EXPECT_EQ(id, 0u) << "cleared first";
    GUserText volume = Text("volume flow rate");
    EXPECT_EQ(GetUnitTypeId(1, volume, &id), 1);
    EXPECT_EQ(id, 57u);
    GUserText name;
    EXPECT_EQ(GetUnitName(9999, name), 1) << "a missing string still answers 1";
    EXPECT_EQ(Utf8(name), "");
}

TEST(DefaultUnits, TheSevenSteps)
{
    const unsigned ft = 65, in = 64, m = 59, mm = 61, yd = 66, mil = 70;
    // A null pointer and a pointer to NoUnitId are different inputs, so the rows hold pointers and
    // not plain ids.
    struct Case {
        Triple before;
        const unsigned* primary;
        const unsigned* secondary;
        const unsigned* tertiary;
        int result;
        Triple after;
        const char* why;
    };
    // Every row answers 1, even when part of the request is ignored, so only the triple afterwards
    // tells what was stored. Take yards, feet, inches and a request for inches, feet, mils: the
    // primary becomes inches, but feet are not smaller than inches, so the rest is skipped and
    // feet and inches stay from before.
    const Case cases[] = {
        {{m, NoUnitId, NoUnitId}, nullptr, &in, nullptr, 1, {m, NoUnitId, NoUnitId}, "null primary: nothing"},
        {{yd, ft, in}, &ft, &in, nullptr, 1, {ft, in, NoUnitId}, "null tertiary clears it"},
        {{yd, ft, in}, &m, nullptr, &mil, 1, {m, NoUnitId, in}, "no secondary: cleared, tertiary kept"},
        {{yd, ft, in}, &m, &NoUnitId, &mil, 1, {m, NoUnitId, in}, "NoUnitId secondary likewise"},
        {{yd, ft, in}, &in, &ft, &mil, 1, {in, ft, in}, "a larger secondary: only the primary changes"},
        {{yd, ft, in}, &ft, &ft, &mil, 1, {ft, ft, in}, "an equal secondary is not smaller"},
        {{m, NoUnitId, NoUnitId}, &yd, &ft, &in, 1, {yd, ft, in}, "all three"},
        {{yd, ft, in}, &ft, &in, &mm, 1, {ft, in, mm}, "mm is smaller than in"},
        {{yd, ft, in}, &ft, &in, &m, 1, {ft, in, in}, "a larger tertiary is not stored"},
        {{yd, ft, in}, &ft, &in, &NoUnitId, 1, {ft, in, NoUnitId}, "NoUnitId tertiary clears it"},
    };
    // The defaults are shared by the whole process, so the triple found here is put back after the
    // loop.
    Triple saved = DefaultsOf(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SetTriple(c.before);
        // The rows about a kept tertiary mean something only if the starting one really was
        // stored.
        ASSERT_EQ(DefaultsOf(1).tertiary, c.before.tertiary);
        // The function takes pointers to non-const, while the rows point to constants.
        EXPECT_EQ(SetDefaultUnits(1, const_cast<unsigned*>(c.primary), const_cast<unsigned*>(c.secondary),
                                  const_cast<unsigned*>(c.tertiary)),
                  c.result);
        Triple after = DefaultsOf(1);
        EXPECT_EQ(after.primary, c.after.primary);
        EXPECT_EQ(after.secondary, c.after.secondary);
        EXPECT_EQ(after.tertiary, c.after.tertiary);
    }
    SetTriple(saved);
}

TEST(DefaultUnits, UnitsNotInTheTypeChangeNothing)
{
    Triple saved = DefaultsOf(1);
    SetTriple({66, 65, 64});
    unsigned ft = 65, kg = 83, in = 64;
    // The next calls move the foreign unit kg from the first to the last place, with valid units
    // before it. Had those been stored as they were reached, the primary would now be feet; the
    // unchanged triple shows that all units are checked before any is stored.
    EXPECT_EQ(SetDefaultUnits(1, &kg, nullptr, nullptr), 0);
    EXPECT_EQ(SetDefaultUnits(1, &ft, &kg, nullptr), 0);
    EXPECT_EQ(SetDefaultUnits(1, &ft, &in, &kg), 0);
    Triple after = DefaultsOf(1);
    EXPECT_EQ(after.primary, 66u);
    EXPECT_EQ(after.secondary, 65u);
    EXPECT_EQ(after.tertiary, 64u);
    EXPECT_EQ(SetDefaultUnits(99, &ft, nullptr, nullptr), 0) << "an unlisted type";
    SetTriple(saved);
}

TEST(DefaultUnits, GetWritesOnlyWhatItIsGiven)
{
    unsigned primary = 1, secondary = 2, tertiary = 3;
    EXPECT_EQ(GetDefaultUnits(99, &primary, &secondary, &tertiary), 0);
    EXPECT_EQ(primary, 1u);
    // A null primary stops all writing although the answer is 1, whereas the null secondary two
    // lines on is merely skipped and the tertiary is still written.
    EXPECT_EQ(GetDefaultUnits(1, nullptr, &secondary, &tertiary), 1);
    EXPECT_EQ(secondary, 2u) << "nothing when the primary pointer is null";
    EXPECT_EQ(GetDefaultUnits(1, &primary, nullptr, &tertiary), 1);
    EXPECT_NE(primary, 1u);
    EXPECT_EQ(tertiary, NoUnitId);
}

TEST(CatalogueQueries, UnlistedTypesAnswerZeroAndWriteNothing)
{
    EXPECT_EQ(GetNumUnits(99), 0);
    EXPECT_EQ(GetNumUnits(0), 0);
    // Nonzero fill makes any write visible, even of zeros.
    char dimensions[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(GetUnitDimensions(99, dimensions), 0);
    EXPECT_EQ(dimensions[0], 7);
    unsigned ids[2] = {9, 9};
    EXPECT_EQ(GetAllUnits(99, ids, 2), 0);
    EXPECT_EQ(ids[0], 9u);
    tagQuantFormat format{};
    format.precision = 99;
    EXPECT_EQ(GetDefaultUnitFormat(99, &format), 0);
    EXPECT_EQ(format.precision, 99);
    EXPECT_EQ(SetDefaultUnitFormat(99, format), 0);
}

TEST(CatalogueQueries, ShortCountsWriteCountIds)
{
    unsigned ids[4] = {0, 0, 0, 0};
    // Three is fewer than the units of the type, so the answer is 0, yet the first three ids are
    // filled in. The fourth element guards against writing past the count.
    EXPECT_EQ(GetAllUnits(1, ids, 3), 0);
    EXPECT_EQ(ids[0], 59u);
    EXPECT_EQ(ids[2], 64u);
    EXPECT_EQ(ids[3], 0u);
    unsigned all[25] = {0};
    // A count that is too large is fine: the 20 ids are written, the last at index 19, and the
    // remaining elements stay 0.
    EXPECT_EQ(GetAllUnits(1, all, 25), 1);
    EXPECT_EQ(all[19], 76u);
    EXPECT_EQ(all[20], 0u);
}

}  // namespace
