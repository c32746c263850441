// Route search helpers (see routeobstacles.h).
#include "simulator/navigation/routeobstacles.h"

#include <cmath>

namespace {

// Both ends count, so rectangles that only touch at a bound still merge.
bool Within(s32 value, s32 low, s32 high) { return low <= value && value <= high; }

// One pass over every pair along one axis: `Same` tells whether two rectangles share their extent across the
// axis; `Low` and `High` reach the axis bounds.
template <typename Same, typename Low, typename High>
void MergePass(RegionRectList& rects, Same same, Low low, High high)
{
    // Each merge grows rectangle i in place and drops rectangle j, so the order of the list is not
    // kept.
    for (u32 i = 0; i < rects.Count(); ++i) {
        for (u32 j = i + 1; j < rects.Count();) {
            RegionRect& a = rects[i];
            const RegionRect& b = rects[j];
            bool merged = false;
            // Door strips never merge, on either side of the pair. For the rest, a spanning 0 to
            // 10 and b spanning 10 to 20 become one a from 0 to 20.
            if (a.value != kDoorStripWeight && b.value != kDoorStripWeight && same(a, b)) {
                if (Within(high(a), low(b), high(b))) {
                    high(a) = high(b);
                    merged = true;
                } else if (Within(low(a), low(b), high(b))) {
                    low(a) = low(b);
                    merged = true;
                }
            }
            // After a merge j stays put, because the last rectangle moves into slot j and has yet
            // to be compared with i.
            if (!merged) {
                ++j;
                continue;
            }
            // Shrinking within the capacity keeps the storage and cannot fail.
            rects[j] = rects[rects.Count() - 1];
            rects.Resize(rects.Count() - 1, rects.Capacity());
        }
    }
}

} // namespace

void MergeRouteObstacles(RegionRectList& rects)
{
    auto sameY = [](const RegionRect& a, const RegionRect& b) { return a.yMin == b.yMin && a.yMax == b.yMax; };
    auto sameX = [](const RegionRect& a, const RegionRect& b) { return a.xMin == b.xMin && a.xMax == b.xMax; };
    auto xLow = [](auto& r) -> auto& { return r.xMin; };
    auto xHigh = [](auto& r) -> auto& { return r.xMax; };
    auto yLow = [](auto& r) -> auto& { return r.yMin; };
    auto yHigh = [](auto& r) -> auto& { return r.yMax; };
    // A rectangle grown late in a pass may now reach one it was already compared with; the second
    // pass gives such pairs another chance.
    for (int pass = 0; pass < 2; ++pass)
        MergePass(rects, sameY, xLow, xHigh);
    for (int pass = 0; pass < 2; ++pass)
        MergePass(rects, sameX, yLow, yHigh);
}

bool PointInRects(const RegionRectList& rects, const FinePoint& point)
{
    // The first rectangle holding the point decides, so list order matters: an unblocked one hides
    // a blocked one behind it.
    for (const RegionRect& rect : rects)
        if (rect.Contains(point.first, point.second))
            return rect.value == RegionRect::kBlocked;
    return false;
}

// A positive k tests only segment k - 1, zero only the first, and a negative k all from 0 to n -
// 3. Segment i joins points i and i + 1, so the route's last point is never used.
void ClosestPointOnRoute(FinePoint& point, s32 k, const std::vector<FinePoint>& route)
{
    const s32 n = s32(route.size());
    s32 first = 0, last = 0;
    if (k > 0)
        first = last = k - 1;
    else if (k < 0)
        last = n - 3;
    // Also catches routes of fewer than three points; the point is then left unchanged.
    if (first < 0 || first > n - 3 || last < 0 || last > n - 3)
        return;
    auto squared = [](f64 dy, f64 dx) { return dy * dy + dx * dx; };
    FinePoint best = route[size_t(first)];
    f64 bestDistance = squared(f64(point.first) - best.first, f64(point.second) - best.second);
    for (s32 i = first; i <= last; ++i) {
        const FinePoint& p = route[size_t(i)];
        const FinePoint& q = route[size_t(i) + 1];
        const f64 sy = f64(p.first) - q.first, sx = f64(p.second) - q.second;
        const f64 length = squared(sy, sx);
        f64 t = 0.0;
        // A segment of zero length keeps t at 0, which selects q and avoids dividing by zero.
        if (length > 0.0)
            t = ((f64(point.first) - q.first) * sy + (f64(point.second) - q.second) * sx) / length;
        // t runs from q (0) to p (1). With p (0, 0), q (10, 0) and point (3, 4), t is 0.7 and the
        // projection (3, 0).
        t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
        const FinePoint projected = {s32(f64(q.first) + t * sy + 0.5), s32(f64(q.second) + t * sx + 0.5)};
        const f64 distance = squared(f64(point.first) - projected.first, f64(point.second) - projected.second);
        // On a tie the earlier candidate stays.
        if (distance < bestDistance) {
            best = projected;
            bestDistance = distance;
        }
    }
    point = best;
}
