// Stand-in for the calendar of the people and autonomy services, as far as the simulation clock uses it.
//
// The game calendar has 30 days in every month. (The auxiliary object the simulation globals create and
// tick is the passive-influence source set, simulator/navigation/influencesources.h.)
#pragma once

#include "base/e_types.h"

s32 DaysInMonth(s32 year, s32 month);     // 30 for every month of every year
// The days from the first date to the second (negative when the second is earlier), by the calendar above.
s32 DaysBetween(s32 year, s32 month, s32 day, s32 year2, s32 month2, s32 day2);
