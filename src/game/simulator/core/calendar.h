// The simulation's calendar and its day numbers.
//
// Every month of the game calendar has 30 days, a year 360. A day number counts the days since 1 January
// 1900 (day 0); dates before 1900, and months outside 1..12, count as day 0, so the distance between two
// such dates is 0. Pure functions of their arguments.
#pragma once

#include "base/e_types.h"

struct GameDate {
    s32 year = 1900;
    s32 month = 1;   // 1..12
    s32 day = 1;     // 1..30
};

constexpr s32 kDaysPerMonth = 30;
constexpr s32 kMonthsPerYear = 12;
constexpr s32 kDaysPerYear = kDaysPerMonth * kMonthsPerYear;
constexpr s32 kFirstCalendarYear = 1900;

s32 DaysInMonth(s32 year, s32 month);                   // 30 for every month of every year
s32 DayNumber(s32 year, s32 month, s32 day);            // 0 before 1900 or for a month outside 1..12
s32 DaysBetween(const GameDate& a, const GameDate& b);  // DayNumber of a minus DayNumber of b
