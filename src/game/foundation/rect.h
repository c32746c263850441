// Rectangles of signed 32-bit edges and the two tests the game makes on them.
//
// A rectangle is empty when left >= right or top >= bottom. Edges that only touch do not overlap.
#pragma once

#include "base/e_types.h"

struct Rect {
    s32 left;
    s32 top;
    s32 right;
    s32 bottom;

    bool IsEmpty() const { return left >= right || top >= bottom; }
};

bool RectInside(const Rect& a, const Rect& b);             // a lies inside b (edges may coincide)
s32  RectIntersect(Rect& out, const Rect& a, const Rect& b);   // 1 and the overlap, or 0 and all zeros
