// The game calendar (see calendar.h).
#include "simulator/core/calendar.h"

s32 DaysInMonth(s32 /*year*/, s32 /*month*/) { return kDaysPerMonth; }

s32 DayNumber(s32 year, s32 month, s32 day)
{
    if (year < kFirstCalendarYear || month < 1 || month > kMonthsPerYear)
        return 0;
    // In 64 bits: a stored year far in the future must not overflow on the way; the day number of any
    // date a clock reaches fits 32 bits.
    s64 days = s64(year - kFirstCalendarYear) * kDaysPerYear;
    for (s32 m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    days += s64(day) - 1;
    return s32(days);
}

s32 DaysBetween(const GameDate& a, const GameDate& b)
{
    return s32(s64(DayNumber(a.year, a.month, a.day)) - DayNumber(b.year, b.month, b.day));
}
