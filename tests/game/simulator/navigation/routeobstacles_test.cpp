// The route search's obstacle merging, the solid-point check and the closest point on a route.
#include "simulator/navigation/routeobstacles.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "../../../support/heap_test_support.h"

namespace routeobstacles_test {

// Minimums are inclusive and maximums exclusive, so a rectangle ending at x 20 touches one that
// starts at 20. Without a weight it is solid.
RegionRect Rect(s32 y0, s32 x0, s32 y1, s32 x1, s32 weight = RegionRect::kBlocked)
{
    RegionRect rect;
    rect.Set(y0, x0, y1, x1, weight);
    return rect;
}

// The weight is compared too, so a merge that gets the extent right but the cost wrong still
// fails.
bool Same(const RegionRect& a, const RegionRect& b)
{
    return a.yMin == b.yMin && a.xMin == b.xMin && a.yMax == b.yMax && a.xMax == b.xMax && a.value == b.value;
}

struct MergeCase {
    const char*             name;
    std::vector<RegionRect> in;
    // Given in the order the merged list must have, since entries are compared index by index.
    std::vector<RegionRect> out;
};
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class ObstacleMerging : public testing::TestWithParam<MergeCase> {
protected:
    // The heap has to be in place before the test body starts filling its list.
    void SetUp() override { heaptest::GiveMainHeap(); }
};

TEST_P(ObstacleMerging, MergesOnlyNeighboursOfTheSameExtent)
{
    const MergeCase& c = GetParam();
    RegionRectList list;
    for (const RegionRect& rect : c.in)
        ASSERT_TRUE(list.PushBack(rect));
    MergeRouteObstacles(list);
    // Stops the test on a wrong count, so the loop below cannot index past the expected
    // rectangles.
    ASSERT_EQ(list.Count(), c.out.size());
    for (u32 i = 0; i < list.Count(); ++i)
        EXPECT_TRUE(Same(list[i], c.out[i])) << "rectangle " << i << ": " << list[i].yMin << ", " << list[i].xMin
                                             << ", " << list[i].yMax << ", " << list[i].xMax << " w " << list[i].value;
}

// Two rectangles join when they agree on one axis and touch on the other: x 0 to 20 and 20 to 30
// become 0 to 30, while a start at 21 leaves a gap. Different weights do not prevent it, and 10
// followed by solid gives 10, but a door strip stays separate. In the last case the fourth
// rectangle starts at x 20 and touches the first only once that has grown from 10 to 20, so
// merging must go on with the grown one.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ObstacleMerging,
    testing::Values(
        MergeCase{"SameYTouchingX", {Rect(0, 0, 10, 20), Rect(0, 20, 10, 30)}, {Rect(0, 0, 10, 30)}},
        MergeCase{"SameYTouchingFromTheRight", {Rect(0, 20, 10, 30, 10), Rect(0, 0, 10, 20)}, {Rect(0, 0, 10, 30, 10)}},
        MergeCase{"SameYApart", {Rect(0, 0, 10, 20), Rect(0, 21, 10, 30)}, {Rect(0, 0, 10, 20), Rect(0, 21, 10, 30)}},
        MergeCase{"PartialOverlapAcrossDifferentY",
                  {Rect(0, 0, 10, 20), Rect(5, 10, 15, 30)},
                  {Rect(0, 0, 10, 20), Rect(5, 10, 15, 30)}},
        MergeCase{"SameXTouchingY", {Rect(0, 0, 10, 20), Rect(10, 0, 25, 20)}, {Rect(0, 0, 25, 20)}},
        MergeCase{"DoorStripsNever",
                  {Rect(0, 0, 10, 20, kDoorStripWeight), Rect(0, 20, 10, 30)},
                  {Rect(0, 0, 10, 20, kDoorStripWeight), Rect(0, 20, 10, 30)}},
        MergeCase{"ThreeInARowAndTheLastMovedIn",
                  {Rect(0, 0, 10, 10), Rect(0, 10, 10, 20), Rect(50, 50, 60, 60), Rect(0, 20, 10, 30)},
                  {Rect(0, 0, 10, 30), Rect(50, 50, 60, 60)}}),
    [](const testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

// ---- Whether a point lies in a solid rectangle ----

TEST(PointInRects, AnswersForTheFirstRectangleHoldingThePoint)
{
    heaptest::GiveMainHeap();
    RegionRectList rects;
    // The order of these pushes matters. Point (5, 5) lies in this rectangle and in the next; with
    // the solid one first the answer would be true.
    ASSERT_TRUE(rects.PushBack(Rect(0, 0, 10, 10, 10)));          // soft
    ASSERT_TRUE(rects.PushBack(Rect(0, 0, 20, 20)));              // solid, under the soft one
    // A high weight is still only a cost, so the point at (35, 35) does not count as solid.
    ASSERT_TRUE(rects.PushBack(Rect(30, 30, 40, 40, 10000)));     // a door strip
    const struct {
        FinePoint point;   // (y, x)
        bool      solid;
        const char* what;
    } cases[] = {
        {{5, 5}, false, "the soft rectangle holds it first"},
        {{15, 5}, true, "only the solid one holds it"},
        {{5, 19}, true, "the solid one's last column"},
        {{5, 20}, false, "ends are exclusive"},
        {{35, 35}, false, "a door strip is not solid"},
        {{100, 100}, false, "in none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointInRects(rects, c.point), c.solid) << c.what;
}

// ---- Closest point on the route ----

std::pair<s32, s32> Pair(const FinePoint& point) { return {point.first, point.second}; }

TEST(ClosestPointOnRoute, ANegativeSegmentOnAThreePointRouteUsesOnlyTheFirstSegment)
{
    // Route (y, x): (0, 0) -> (0, 100) -> (100, 100).
    const std::vector<FinePoint> route = {{0, 0}, {0, 100}, {100, 100}};
    // The point is both input and result, so it is set anew before a call that needs a different
    // start.
    FinePoint point = {10, 50};
    ClosestPointOnRoute(point, -1, route);
    EXPECT_EQ(Pair(point), Pair({0, 50}));
    // The second segment would give (60, 100). On the first, x 110 is cut back to the segment's
    // end at 100, which gives (0, 100).
    point = {60, 110};   // nearest to the second segment, which is not used
    ClosestPointOnRoute(point, -1, route);
    EXPECT_EQ(Pair(point), Pair({0, 100}));
}

TEST(ClosestPointOnRoute, ChoosesTheSegmentByK)
{
    const std::vector<FinePoint> route = {{0, 0}, {0, 100}, {100, 100}, {100, 200}};
    FinePoint point = {60, 110};
    // A k of 2 means the segment from point 1 to point 2, one less than k, while 0 still means the
    // first segment.
    ClosestPointOnRoute(point, 2, route);   // segment 1
    EXPECT_EQ(Pair(point), Pair({60, 100}));
    point = {60, 110};
    ClosestPointOnRoute(point, 0, route);   // segment 0
    EXPECT_EQ(Pair(point), Pair({0, 100}));
    point = {60, 110};
    // With four points n - 3 is 1, so segment 3 is out of range and the point is left as it was.
    ClosestPointOnRoute(point, 4, route);   // segment 3: beyond n - 3
    EXPECT_EQ(Pair(point), Pair({60, 110}));
    const std::vector<FinePoint> two = {{0, 0}, {0, 100}};
    // For two points n - 3 is -1, so not even segment 0 is used. The point still holds (60, 110)
    // from the call before.
    ClosestPointOnRoute(point, -1, two);
    EXPECT_EQ(Pair(point), Pair({60, 110})) << "too short a route";
}

} // namespace routeobstacles_test
