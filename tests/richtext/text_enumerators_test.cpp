/*
 * Drives the COM-style enumerators over character runs and paragraph formats: fetching single
 * records, skipping, resetting, cloning and interface queries. An enumerator starts without a
 * reference, so the caller takes the first one with AddRef after Create, and the last Release has
 * to report 0. A clone arrives with its one reference already taken.
 */
#include "text_fixtures.h"

using namespace richtext;
using namespace richtext_test;

namespace {

// Interface ids as the host's headers would give them.
const InterfaceId kEnumRunsId = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
// Differs from kEnumRunsId in the first field alone, so a comparison that left that field out
// would accept it.
const InterfaceId kOtherId = {0x99999999, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};

CCharRunEnum* MakeEnum(const CharRunArray& runs)
{
    CCharRunEnum* enumerator = CCharRunEnum::Create(kEnumRunsId);
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and does not
    // compile in a function that returns one.
    EXPECT_NE(enumerator, nullptr);
    EXPECT_EQ(enumerator->Init(&runs), ENUM_OK);
    enumerator->AddRef();
    return enumerator;
}

TEST(TextEnumerators, HandsOutEachRunOnceThenFalse)
{
    CharRunArray runs = Runs({MakeRun(1), MakeRun(2, kToggleBold, kToggleBold), MakeRun(3)});
    CCharRunEnum* enumerator = MakeEnum(runs);
    CharRun run;
    ComCount fetched = 0;
    // The refused call must not move the position: the loop below still gets the run of length 1
    // first.
    EXPECT_EQ(enumerator->Next(2, &run, &fetched), ENUM_NOT_IMPLEMENTED) << "one record at a time";
    for (int32_t i = 0; i < 3; ++i) {
        fetched = 0;
        ASSERT_EQ(enumerator->Next(1, &run, &fetched), ENUM_OK);
        EXPECT_EQ(fetched, 1u);
        EXPECT_EQ(run.length, i + 1);
    }
    EXPECT_EQ(enumerator->Next(1, &run, &fetched), ENUM_FALSE);
    EXPECT_EQ(enumerator->Reset(), ENUM_OK);
    EXPECT_EQ(enumerator->Skip(2), ENUM_OK);
    ASSERT_EQ(enumerator->Next(1, &run, nullptr), ENUM_OK);
    EXPECT_EQ(run.length, 3);
    EXPECT_EQ(enumerator->Skip(100), ENUM_OK) << "skipping past the end is no error";
    EXPECT_EQ(enumerator->Next(1, &run, nullptr), ENUM_FALSE);
    EXPECT_EQ(enumerator->Release(), 0u);
}

TEST(TextEnumerators, InterfacesAndClones)
{
    CharRunArray runs = Runs({MakeRun(4), MakeRun(5)});
    CCharRunEnum* enumerator = MakeEnum(runs);
    void* object = nullptr;
    EXPECT_EQ(enumerator->QueryInterface(kOtherId, &object), ENUM_NO_INTERFACE);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(enumerator->QueryInterface(UnknownInterfaceId(), &object), ENUM_OK);
    EXPECT_EQ(object, enumerator);
    // The successful query added a reference to the one from MakeEnum, so one is left.
    EXPECT_EQ(enumerator->Release(), 1u);

    CharRun run;
    ASSERT_EQ(enumerator->Next(1, &run, nullptr), ENUM_OK);
    CCharRunEnum* clone = nullptr;
    EXPECT_EQ(enumerator->Clone(nullptr), ENUM_POINTER);
    ASSERT_EQ(enumerator->Clone(&clone), ENUM_OK);
    EXPECT_EQ(enumerator->Release(), 0u) << "the clone owns its own records";
    ASSERT_EQ(clone->Next(1, &run, nullptr), ENUM_OK) << "the clone starts at the same position";
    EXPECT_EQ(run.length, 5);
    EXPECT_EQ(clone->Release(), 0u);

    CParaFormatEnum* formats = CParaFormatEnum::Create(kEnumRunsId);
    EXPECT_EQ(formats->Init(nullptr), ENUM_FAIL);
    ParagraphFormatRef format;
    EXPECT_EQ(formats->Next(1, &format, nullptr), ENUM_FALSE) << "an empty enumerator";
    formats->AddRef();
    EXPECT_EQ(formats->Release(), 0u);
}

}  // namespace
