#include "foundation/rect.h"

#include <algorithm>

bool RectInside(const Rect& a, const Rect& b)
{
    return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
}

s32 RectIntersect(Rect& out, const Rect& a, const Rect& b)
{
    // The result is written last: out may be a or b.
    Rect result = {0, 0, 0, 0};
    s32 overlaps = 0;
    // An empty rectangle inside the other overlaps nothing, although the edge test below could pass it.
    if (!(a.IsEmpty() && RectInside(a, b)) && !(b.IsEmpty() && RectInside(b, a))) {
        // On equal edges the rectangle that ends first decides, so the overlap found is never inverted.
        const bool aFirstAcross = a.left < b.left || (a.left == b.left && a.right <= b.right);
        const bool aFirstDown = a.top < b.top || (a.top == b.top && a.bottom <= b.bottom);
        const s32 left = std::max(a.left, b.left);
        const s32 top = std::max(a.top, b.top);
        if ((aFirstAcross ? a : b).right > left && (aFirstDown ? a : b).bottom > top) {
            result = {left, top, std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
            overlaps = 1;
        }
    }
    out = result;
    return overlaps;
}
