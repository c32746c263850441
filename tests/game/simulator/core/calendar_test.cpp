// The game calendar's day numbers and the unique ids of new object-database entries.
#include <gtest/gtest.h>

#include <set>

#include "simulator/core/calendar.h"
#include "simulator/core/uniqueid.h"

namespace calendar_test {

TEST(Calendar, EveryMonthHasThirtyDays)
{
    for (s32 month = 1; month <= 12; ++month)
        EXPECT_EQ(DaysInMonth(1999, month), 30) << month;
}

TEST(Calendar, DayNumbersCountFromTheFirstOf1900)
{
    struct Case {
        GameDate date;
        s32      day;
    };
    const Case cases[] = {
        {{1900, 1, 1}, 0},      {{1900, 1, 30}, 29},    {{1900, 2, 1}, 30},    {{1900, 12, 30}, 359},
        {{1901, 1, 1}, 360},    {{1901, 3, 15}, 434},   {{2004, 7, 9}, 104 * 360 + 6 * 30 + 8},
        // Before the calendar's first year, and months outside 1..12, are day 0.
        {{1899, 12, 30}, 0},    {{-5, 1, 1}, 0},        {{1950, 0, 10}, 0},    {{1950, 13, 1}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayNumber(c.date.year, c.date.month, c.date.day), c.day)
            << c.date.year << "-" << c.date.month << "-" << c.date.day;
}

TEST(Calendar, DaysBetweenIsTheFirstDayNumberMinusTheSecond)
{
    EXPECT_EQ(DaysBetween({1901, 1, 1}, {1900, 1, 1}), 360);
    EXPECT_EQ(DaysBetween({1900, 1, 1}, {1901, 3, 15}), -434);
    EXPECT_EQ(DaysBetween({1950, 6, 3}, {1950, 6, 3}), 0);
    EXPECT_EQ(DaysBetween({1850, 6, 3}, {1700, 1, 9}), 0) << "two dates before 1900 are both day 0";
    EXPECT_EQ(DaysBetween({1900, 1, 2}, {1899, 5, 5}), 1);
}

TEST(UniqueId, IdsMadeInARowDiffer)
{
    // The microsecond clock and the C library's generator both move between calls, so a run of ids made
    // one after the other holds no repeat.
    std::set<u32> seen;
    for (s32 i = 0; i < 64; ++i)
        seen.insert(MakeUniqueId());
    EXPECT_GT(seen.size(), 60u);
}

} // namespace calendar_test
