// The life of the library: starts and stops nest, the last stop frees the catalogue, a start
// whose base answers 0 does nothing, and every function stays safe without a catalogue.
#include "quant_test_support.h"

using namespace quanttest;

namespace {

class UnitsModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        module_ = AfxFindModule("quant");
        ASSERT_NE(module_, nullptr);
    }
    // Whatever a test did, the library leaves it as loaded: started once.
    void TearDown() override
    {
        // A test may end with any number of starts open, so this stops until the catalogue is gone
        // and then starts once. The fixed count of 58 types confirms that it was loaded again.
        while (GetNumUnitTypes() != 0)
            module_->ExitInstance();
        module_->InitInstance();
        ASSERT_EQ(GetNumUnitTypes(), 58);
    }
    COleControlModule* module_ = nullptr;
};

TEST_F(UnitsModule, OnlyTheStopOfTheFirstStartFreesTheCatalogue)
{
    // The library is already started once, so the count goes to 2 here, to 1 at the next stop and
    // to 0 at the one after. The extra stop must leave it at 0: at -1, the following start would
    // only bring it back to 0.
    EXPECT_EQ(module_->InitInstance(), TRUE);
    EXPECT_EQ(module_->ExitInstance(), 0);
    EXPECT_EQ(GetNumUnitTypes(), 58) << "one start is still open";
    module_->ExitInstance();
    EXPECT_EQ(GetNumUnitTypes(), 0);
    module_->ExitInstance();  // one stop too many
    module_->InitInstance();
    EXPECT_EQ(GetNumUnitTypes(), 58) << "an extra stop does not swallow the next start";
    module_->ExitInstance();
    EXPECT_EQ(GetNumUnitTypes(), 0) << "and that start's stop frees again";
}

TEST_F(UnitsModule, AStartWhoseBaseFailsDoesNothing)
{
    module_->ExitInstance();
    ASSERT_EQ(GetNumUnitTypes(), 0);
    // The failure applies to the next start only, so the second one succeeds.
    AfxFailNextInitInstance();
    EXPECT_EQ(module_->InitInstance(), FALSE);
    EXPECT_EQ(GetNumUnitTypes(), 0);
    EXPECT_EQ(module_->InitInstance(), TRUE);
    EXPECT_EQ(GetNumUnitTypes(), 58);
    // A single stop has to be enough. If the failed start had been counted, the catalogue would
    // still be loaded.
    module_->ExitInstance();
    EXPECT_EQ(GetNumUnitTypes(), 0) << "the failed start was not counted";
}

TEST_F(UnitsModule, ARestartBeginsFromTheCatalogueValues)
{
    unsigned yd = 66, ft = 65;
    // Changed defaults live with the catalogue, so stopping and starting again discards them.
    ASSERT_EQ(SetDefaultUnits(1, &yd, &ft, nullptr), 1);
    module_->ExitInstance();
    module_->InitInstance();
    unsigned primary = 0, secondary = 0;
    GetDefaultUnits(1, &primary, &secondary, nullptr);
    EXPECT_NE(primary, yd);
    EXPECT_EQ(secondary, NoUnitId);
}

TEST_F(UnitsModule, EveryFunctionIsSafeWithoutACatalogue)
{
    module_->ExitInstance();
    ASSERT_EQ(GetNumUnitTypes(), 0);
    // The ids and texts are ones a loaded catalogue accepts, so each 0 below comes from the
    // missing catalogue and not from a bad argument.
    unsigned unit = 61, ids[4] = {0};
    double out = -1.0;
    char dimensions[9] = {0};
    tagQuantFormat format{};
    GUserText text = Text("12 mm"), name = Text("mm");
    unsigned status = 0;
    EXPECT_EQ(ConvertDbuToUnit(1, 1.0, &out, &unit), 0);
    EXPECT_EQ(ConvertUnitToDbu(1, 1.0, &out, &unit), 0);
    EXPECT_EQ(ConvertUnitToUnit(1, 1.0, &out, 61, 59), 0);
    // The three conversions share this variable, and none of them may write to it.
    EXPECT_EQ(out, -1.0);
    EXPECT_EQ(FormatUnit(1, 1.0, text, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ParseUnit(1, 0, text, &out, &status), 0);
    EXPECT_EQ(GetAllUnitTypes(ids, 4), 0);
    EXPECT_EQ(GetNumUnits(1), 0);
    EXPECT_EQ(GetAllUnits(1, ids, 4), 0);
    EXPECT_EQ(GetUnitDimensions(1, dimensions), 0);
    EXPECT_EQ(GetUnitId(0, 1, name, &unit), 0);
    EXPECT_EQ(GetUnitTypeId(0, name, &unit), 0);
    EXPECT_EQ(GetDefaultUnits(1, &unit, nullptr, nullptr), 0);
    EXPECT_EQ(SetDefaultUnits(1, &unit, nullptr, nullptr), 0);
    EXPECT_EQ(GetDefaultUnitFormat(1, &format), 0);
    EXPECT_EQ(SetDefaultUnitFormat(1, format), 0);
}

}  // namespace
