// The rectangle record of route planning: an axis-aligned area of the lot in fine units (16 a tile) with a
// travel weight.
//
// Ranges are half-open: a point lies inside when x_min <= x < x_max and y_min <= y < y_max. A value of
// kBlocked marks a base region that no route may cross. Rooms keep their rectangles in this form for the
// route planner, and the region graph's lists hold it. Plain record, 20 bytes.
#pragma once

#include "base/e_types.h"

struct RegionRect {
    static constexpr s32 kBlocked = 0x7FFFFFFF;

    s32 x_min = 0;
    s32 y_min = 0;
    s32 x_max = 0;
    s32 y_max = 0;
    s32 value = 0;
};
