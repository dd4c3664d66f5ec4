/*
 * Exercises the distance, relative and fit tolerances, which are shared state behind free getters
 * and setters, and pins down the order the setters keep: distance is at least 1000 * relative and
 * below 0.1 * fit. A new value is judged against the current values of its neighbours, so the
 * sequence of calls decides what is accepted. Tests that change a value hold a ToleranceGuard,
 * after whose scope the fresh values are back.
 */
#include "vectorbase.h"
#include "tolerance_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

TEST(Tolerances, FreshValues)
{
    EXPECT_EQ(GetDistanceTolerance(), 1e-6);
    EXPECT_EQ(GetRelativeTolerance(), 1e-10);
    EXPECT_EQ(GetFitTolerance(), 1e-3);
}

enum class Which {
    Distance,
    Relative,
    Fit
};

struct SetterCase {
    Which which;
    double value;
    long status;
    const char* why;
};

void PrintTo(const SetterCase& c, std::ostream* os)
{
    *os << c.why;
}

class ToleranceSetter : public ::testing::TestWithParam<SetterCase> {
protected:
    // A new fixture is built for each table row, so the guard brackets one row and a stored value
    // does not shift the bounds of the next.
    ToleranceGuard guard;
};

TEST_P(ToleranceSetter, AcceptsOrRefusesAgainstTheFreshOthers)
{
    const SetterCase& c = GetParam();
    // 99 is neither G_OK nor G_INVALID, so a setter that leaves the status unwritten fails the
    // row.
    long status = 99;
    double before = 0;
    double after = 0;
    switch (c.which) {
    case Which::Distance:
        before = GetDistanceTolerance();
        SetDistanceTolerance(c.value, &status);
        after = GetDistanceTolerance();
        break;
    case Which::Relative:
        before = GetRelativeTolerance();
        SetRelativeTolerance(c.value, &status);
        after = GetRelativeTolerance();
        break;
    case Which::Fit:
        before = GetFitTolerance();
        SetFitTolerance(c.value, &status);
        after = GetFitTolerance();
        break;
    }
    EXPECT_EQ(status, c.status) << c.why;
    // NaN compares unequal to itself, so a NaN row can pass only as a refusal.
    if (c.status == G_OK)
        EXPECT_EQ(after, c.value) << c.why;
    else
        EXPECT_EQ(after, before) << c.why;
}

// With relative 1e-10 and fit 1e-3, distance may run from 1e-7 up to but not including 1e-4. With
// distance 1e-6, relative must stay below 1e-9 and fit above 1e-5.
const SetterCase kSetterCases[] = {
    {Which::Distance, 1e-4, G_INVALID, "equal to 0.1 * fit is refused"},
    {Which::Distance, 9.9e-5, G_OK, "just below 0.1 * fit is stored"},
    {Which::Distance, 1e-7, G_OK, "equal to 1000 * relative is stored"},
    {Which::Distance, 9e-8, G_INVALID, "below 1000 * relative is refused"},
    {Which::Distance, NAN, G_INVALID, "NaN is refused"},
    {Which::Relative, 1e-9, G_INVALID, "equal to 0.001 * distance is refused"},
    {Which::Relative, 9.9e-10, G_OK, "just below 0.001 * distance is stored"},
    {Which::Relative, 0.0, G_OK, "zero is stored: no lower bound"},
    {Which::Relative, -1.0, G_OK, "negative is stored: no lower bound"},
    {Which::Fit, 1e-5, G_INVALID, "equal to 10 * distance is refused"},
    {Which::Fit, 1.1e-5, G_OK, "just above 10 * distance is stored"},
    {Which::Fit, NAN, G_INVALID, "NaN is refused"},
};

INSTANTIATE_TEST_SUITE_P(Table, ToleranceSetter, ::testing::ValuesIn(kSetterCases));

TEST(Tolerances, CoarseningNeedsTheFitFirst)
{
    ToleranceGuard guard;
    long status = G_OK;
    SetDistanceTolerance(1e-3, &status);
    EXPECT_EQ(status, G_INVALID);
    EXPECT_EQ(GetDistanceTolerance(), 1e-6);
    // Fit 1e-2 raises the distance limit to 1e-3, which the next request equals and so misses; fit
    // 2e-2 moves the limit to 2e-3.
    SetFitTolerance(1e-2, &status);
    EXPECT_EQ(status, G_OK);
    SetDistanceTolerance(1e-3, &status);
    EXPECT_EQ(status, G_INVALID) << "fit 1e-2 is not above 1e-2";
    SetFitTolerance(2e-2, &status);
    SetDistanceTolerance(1e-3, &status);
    EXPECT_EQ(status, G_OK);
    EXPECT_EQ(GetDistanceTolerance(), 1e-3);
}

TEST(Tolerances, AcceptanceClearsAStaleStatus)
{
    ToleranceGuard guard;
    long status = G_INVALID;
    SetFitTolerance(5e-3, &status);
    EXPECT_EQ(status, G_OK);
}

TEST(Tolerances, NoStatusStillChecksTheValue)
{
    ToleranceGuard guard;
    SetDistanceTolerance(1e-4, nullptr);
    EXPECT_EQ(GetDistanceTolerance(), 1e-6) << "refused without a status to report to";
    SetDistanceTolerance(2e-6, nullptr);
    EXPECT_EQ(GetDistanceTolerance(), 2e-6);
    // Distance is 2e-6 by now, so relative must be below 2e-9 here and fit above 2e-5 further
    // down.
    SetRelativeTolerance(1e-8, nullptr);
    EXPECT_EQ(GetRelativeTolerance(), 1e-10);
    SetRelativeTolerance(1e-11, nullptr);
    EXPECT_EQ(GetRelativeTolerance(), 1e-11);
    SetFitTolerance(1e-5, nullptr);
    EXPECT_EQ(GetFitTolerance(), 1e-3);
    SetFitTolerance(2e-3, nullptr);
    EXPECT_EQ(GetFitTolerance(), 2e-3);
}

TEST(Tolerances, GuardRestoresFromAnyState)
{
    {
        ToleranceGuard guard;
        // From this state the setters could return to the fresh values only in the order relative,
        // distance, fit: distance 1e-6 is below 1000 * 1e-5, and fit 1e-3 is below 10 * 0.5.
        ToleranceGuard::Restore(0.5, 1e-5, 10.0);
        EXPECT_EQ(GetDistanceTolerance(), 0.5);
        EXPECT_EQ(GetRelativeTolerance(), 1e-5);
        EXPECT_EQ(GetFitTolerance(), 10.0);
    }
    EXPECT_EQ(GetDistanceTolerance(), 1e-6);
    EXPECT_EQ(GetRelativeTolerance(), 1e-10);
    EXPECT_EQ(GetFitTolerance(), 1e-3);
}

}  // namespace
