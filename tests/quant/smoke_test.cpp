/*
 * Checks that the library reports 58 unit types, with no set-up by the test itself.
 */
#include "quant.h"
#include <gtest/gtest.h>
TEST(Smoke, Types) { EXPECT_EQ(GetNumUnitTypes(), 58); }
