// Which pixels of the EFB hold one colour: how many, and their bounding box (tests of the pixel pipeline).
#pragma once

#include <algorithm>

#include "sdk_test.h"
#include "sdk_types.h"

struct EfbCoverage {
    u32 count = 0;
    s32 left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;   // inclusive; right < left when none
};

// Looks at the EFB's pixels x 0..width-1, y 0..height-1.
inline EfbCoverage CoverageOf(u32 argb, u32 width, u32 height)
{
    EfbCoverage c;
    for (s32 y = 0; y < s32(height); ++y)
        for (s32 x = 0; x < s32(width); ++x)
            if (SubGxEfbColour(u32(x), u32(y)) == argb) {
                ++c.count;
                c.left = std::min(c.left, x), c.top = std::min(c.top, y);
                c.right = std::max(c.right, x), c.bottom = std::max(c.bottom, y);
            }
    return c;
}
