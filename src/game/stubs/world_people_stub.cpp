// Stand-in calendar (see stubs/world_people_stub.h).
#include "stubs/world_people_stub.h"

s32 DaysInMonth(s32, s32) { return 30; }

s32 DaysBetween(s32 year, s32 month, s32 day, s32 year2, s32 month2, s32 day2)
{
    // Every month has the same length here, so whole months count alike wherever they fall.
    const s64 months = (s64(year2) - year) * 12 + (s64(month2) - month);
    const s64 days = months * DaysInMonth(year, month) + (s64(day2) - day);
    return s32(days);
}
