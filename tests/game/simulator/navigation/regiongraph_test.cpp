// The region graph: half-open rectangles and their overlap, the base region that governs a rectangle, growing
// rectangles (step sizes, the budget, size and aspect limits, what stops a side), building the start, goal and
// per-goal nodes, discovering neighbours along a rectangle's sides, and the edge costs, heuristic and windows.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "region_layouts.h"

using namespace regiontest;

namespace regiongraph_test {

class RegionRectTest : public RegionFixture {};

TEST_F(RegionRectTest, HighBoundsLieOutsideAndTouchingRectanglesDoNotOverlap)
{
    const RegionRect r = Rect(0, 0, 10, 20);
    struct PointCase {
        s32  y, x;
        bool inside;
    };
    const PointCase points[] = {
        {0, 0, true}, {19, 9, true}, {5, 10, false},   // x on x_max
        {20, 5, false},                               // y on y_max
        {-1, 5, false}, {5, -1, false}, {20, 10, false},
    };
    for (const PointCase& c : points)
        EXPECT_EQ(r.Contains(c.y, c.x), c.inside) << "(" << c.y << ", " << c.x << ")";

    struct OverlapCase {
        RegionRect other;
        bool       overlaps;
    };
    const OverlapCase rects[] = {
        {Rect(10, 0, 20, 20), false},   // touches the x_max side
        {Rect(-5, 0, 0, 20), false},    // touches the x_min side
        {Rect(0, 20, 10, 30), false},   // touches the y_max side
        {Rect(0, -7, 10, 0), false},    // touches the y_min side
        {Rect(10, 20, 11, 21), false},  // touches a corner
        {Rect(9, 19, 11, 21), true},    // one unit over the corner
        {Rect(2, 2, 3, 3), true},       // inside
        {Rect(-5, -5, 50, 50), true},   // around it
    };
    for (const OverlapCase& c : rects) {
        EXPECT_EQ(r.Overlaps(c.other), c.overlaps) << c.other.xMin << "," << c.other.yMin;
        EXPECT_EQ(c.other.Overlaps(r), c.overlaps) << c.other.xMin << "," << c.other.yMin;
    }

    // The list search answers the first overlapping rectangle; touching ones never count.
    const RegionRectList list = List({Rect(10, 0, 20, 20), Rect(0, 20, 10, 30), Rect(5, 5, 6, 6), Rect(0, 0, 1, 1)});
    ASSERT_EQ(list.Count(), 4u);
    EXPECT_EQ(RegionGraph::FindOverlappingRect(r, &list), 2);
    EXPECT_EQ(RegionGraph::FindOverlappingRect(Rect(20, 0, 30, 20), &list), -1);
    EXPECT_EQ(RegionGraph::FindOverlappingRect(r, nullptr), -1);

    RegionRect set;
    set.Set(1, 2, 3, 4, 5);   // y first
    EXPECT_EQ(set.xMin, 2);
    EXPECT_EQ(set.yMin, 1);
    EXPECT_EQ(set.xMax, 4);
    EXPECT_EQ(set.yMax, 3);
    EXPECT_EQ(set.value, 5);
    set.Set(Rect(7, 8, 9, 10, 11), 12);
    ExpectRect(&set, Rect(7, 8, 9, 10, 12));
}

class RegionGraphTest : public RegionFixture {};

TEST_F(RegionGraphTest, BaseRegionIsTheLastOverlappingOneListTwoWinsAndABlockedOneAnswersAtOnce)
{
    Layout layout(5000, 5000);
    layout.base1 = List({
        Rect(0, 0, 10, 10, 5),          // 0: A
        Rect(20, 0, 30, 10, kBlocked),  // 1: blocked
        Rect(0, 0, 10, 10, 6),          // 2: C, the same area as A, later in the list
        Rect(40, 0, 50, 10, 7),         // 3
    });
    layout.base2 = List({
        Rect(5, 0, 15, 10, 9),          // 0: over A, C and the gap
        Rect(25, 0, 45, 10, 8),         // 1: over the blocked region and region 3
        Rect(60, 0, 70, 10, kBlocked),  // 2
    });
    struct Case {
        const char* name;
        RegionRect  rect;
        bool        withList2;
        s32         list;   // 1 or 2: the list of the answer; 0: none
        s32         index;
    };
    const Case cases[] = {
        {"list 1 alone: the later of two overlapping", Rect(1, 1, 2, 2), false, 1, 2},
        {"list 1 alone: A and C overlap, list 2 does not", Rect(1, 1, 2, 2), true, 1, 2},
        {"list 2 overrides list 1", Rect(6, 1, 7, 2), true, 2, 0},
        {"list 2 alone", Rect(12, 1, 13, 2), true, 2, 0},
        {"a blocked list-1 region wins over list 2", Rect(26, 1, 27, 2), true, 1, 1},
        {"list 2 overrides a weighted list-1 region", Rect(41, 1, 42, 2), true, 2, 1},
        {"a blocked list-2 region", Rect(61, 1, 62, 2), true, 2, 2},
        {"touching A, C and list 2's first region only", Rect(15, 0, 20, 10), true, 0, 0},
        {"nothing there", Rect(100, 100, 101, 101), true, 0, 0},
    };
    for (const Case& c : cases) {
        gRegionGraph.Build(layout.Link(c.withList2));
        const RegionRect* found = gRegionGraph.FindBaseRegion(c.rect);
        const RegionRect* expected = c.list == 1 ? &layout.base1[u32(c.index)]
                                   : c.list == 2 ? &layout.base2[u32(c.index)] : nullptr;
        EXPECT_EQ(found, expected) << c.name;
    }
}

TEST_F(RegionGraphTest, GrowingMovesEachSideByHalvingStepsWithinItsBaseRegionTheLimitsAndTheBudget)
{
    struct Case {
        const char*                       name;
        s32                               sizeLimit, maxSize, aspectLimit, maxAspectRatio;
        std::initializer_list<RegionRect> base;
        RegionRect                        initial;
        bool                              grows;
        RegionRect                        expected;
    };
    const Case cases[] = {
        // Steps of 32, 50 kept moves a side in the budget of 200.
        {"no limits", 0, 0, 0, 0, {}, Cell(0, 0), true, Rect(-1600, -1600, 1601, 1601)},
        // Steps of 3: 0 -> -3 -> -6 on the low sides, 1 -> 4 -> 7 (too wide) -> 5 on the high ones, ...
        {"size limit 12", 1, 12, 0, 0, {}, Cell(0, 0), true, Rect(-7, -7, 5, 5)},
        {"size limit 40", 1, 40, 0, 0, {}, Cell(0, 0), true, Rect(-22, -22, 18, 18)},
        {"a rectangle wider than the size limit", 1, 12, 0, 0, {}, Rect(0, 0, 13, 1), false, Rect(0, 0, 13, 1)},
        {"a rectangle as wide as the size limit", 1, 12, 0, 0, {}, Rect(0, 0, 12, 1), true, Rect(0, -7, 12, 5)},
        {"fills its base region", 0, 0, 0, 0, {Rect(0, 0, 10, 40, 7)}, Cell(2, 5, 7), true, Rect(0, 0, 10, 40, 7)},
        {"stops where another region begins", 0, 0, 0, 0, {Rect(0, 0, 10, 40, 7), Rect(10, 0, 20, 40, 8)},
         Cell(2, 5, 7), true, Rect(0, 0, 10, 40, 7)},
        {"a blocked region is not grown", 0, 0, 0, 0, {Rect(0, 0, 10, 40, kBlocked)}, Cell(2, 5), false,
         Cell(2, 5)},
        {"a free cell stops at a blocked region", 0, 0, 0, 0, {Rect(-100, -100, 0, 100, kBlocked)}, Cell(0, 3),
         true, Rect(0, -1600, 1604, 1601)},
        // Aspect limit 2 on a 10 x 40 region: 20 in y around the initial y centre, shifted back inside.
        {"aspect, centre near the low end", 0, 0, 1, 2, {Rect(0, 0, 10, 40, 7)}, Cell(2, 5, 7), true,
         Rect(0, 0, 10, 20, 7)},
        {"aspect, centre in the middle", 0, 0, 1, 2, {Rect(0, 0, 10, 40, 7)}, Cell(20, 5, 7), true,
         Rect(0, 10, 10, 30, 7)},
        {"aspect, centre near the high end", 0, 0, 1, 2, {Rect(0, 0, 10, 40, 7)}, Cell(38, 5, 7), true,
         Rect(0, 20, 10, 40, 7)},
        {"aspect, long in x", 0, 0, 1, 2, {Rect(0, 0, 40, 10, 7)}, Cell(5, 37, 7), true, Rect(20, 0, 40, 10, 7)},
        {"aspect within the ratio", 0, 0, 1, 4, {Rect(0, 0, 10, 40, 7)}, Cell(20, 5, 7), true,
         Rect(0, 0, 10, 40, 7)},
    };
    for (const Case& c : cases) {
        Layout layout(5000, 5000);   // the start rectangle lies far away
        layout.base1 = List(c.base);
        layout.input.sizeLimit = c.sizeLimit;
        layout.input.maxSize = c.maxSize;
        layout.input.aspectLimit = c.aspectLimit;
        layout.input.maxAspectRatio = c.maxAspectRatio;
        ASSERT_TRUE(gRegionGraph.Build(layout.input)) << c.name;
        RegionRect rect = c.initial;
        EXPECT_EQ(gRegionGraph.GrowRect(rect), c.grows) << c.name;
        ExpectRect(&rect, c.expected);
        if (testing::Test::HasFailure())
            FAIL() << c.name;
    }
}

TEST_F(RegionGraphTest, GrowingStopsAtGraphRectanglesAndNeverStartsInsideOne)
{
    Layout layout(5000, 5000);
    ASSERT_TRUE(gRegionGraph.Build(layout.input));
    // The start cell grew freely: 1600 units every way.
    ExpectRect(gRegionGraph.GetRect(0), Rect(3400, 3400, 6601, 6601));

    RegionRect inside = Cell(5000, 5000);
    EXPECT_FALSE(gRegionGraph.GrowRect(inside));
    ExpectRect(&inside, Cell(5000, 5000));

    // Beside the start rectangle the x_max side stops on its x_min; the other sides use the whole budget.
    RegionRect beside = Cell(5000, 3390);
    EXPECT_TRUE(gRegionGraph.GrowRect(beside));
    ExpectRect(&beside, Rect(1790, 3400, 3400, 6601));
}

TEST_F(RegionGraphTest, BuildMakesTheStartAndGoalNodesAndTwoNodesPerUsableGoal)
{
    Layout layout = ThreeRooms(8, 24);
    layout.goals = List({
        Cell(8, 4, 5),      // 0: in L, grown into L
        Cell(8, 20, 9),     // 1: over the start rectangle
        Cell(8, 60, 2),     // 2: in the blocked frame
        Cell(8, 5, 3),      // 3: in L again: found, not grown
        Cell(500, 500, 4),  // 4: in no base region: grown with value 0
    });
    ASSERT_TRUE(gRegionGraph.Build(layout.input));

    ExpectRect(gRegionGraph.GetRect(0), Rect(16, 0, 32, 16, 1));   // M
    ExpectRect(gRegionGraph.GetRect(1), Rect(0, 0, 16, 16, 1));    // L
    ASSERT_EQ(gRegionGraph.GetRectCount(), 3);
    EXPECT_EQ(gRegionGraph.GetRect(2)->value, 0);
    EXPECT_TRUE(gRegionGraph.GetRect(2)->Contains(500, 500));
    EXPECT_EQ(gRegionGraph.GetRect(3), nullptr);
    EXPECT_EQ(gRegionGraph.GetRect(-1), nullptr);

    struct NodeCase {
        s32 goal, rect, weight;
    };
    const NodeCase nodes[] = {
        {-1, 0, 0}, {-1, -1, 0},   // start, goal
        {0, 1, 1}, {0, 0, 5},      // goal 0: entry on L (its value), start on rect 0 (the goal's value)
        {1, 0, 1}, {1, 0, 9},      // goal 1: entry on the start rectangle
        {3, 1, 1}, {3, 0, 3},
        {4, 2, 0}, {4, 0, 4},
    };
    ASSERT_EQ(gRegionGraph.GetNodeCount(), s32(std::size(nodes)));
    for (s32 i = 0; i < gRegionGraph.GetNodeCount(); ++i) {
        const RegionNode* node = gRegionGraph.GetNode(i);
        EXPECT_EQ(node->goal, nodes[i].goal) << "node " << i;
        EXPECT_EQ(node->rect, nodes[i].rect) << "node " << i;
        EXPECT_EQ(node->weight, nodes[i].weight) << "node " << i;
        EXPECT_EQ(node->neighbourCount, -1) << "node " << i;
        EXPECT_EQ(node->parent, -1) << "node " << i;
    }
    EXPECT_EQ(gRegionGraph.GetNode(-1), nullptr);
    EXPECT_EQ(gRegionGraph.GetNode(gRegionGraph.GetNodeCount()), nullptr);

    const s32 entries[] = {2, 4, -1, 6, 8};
    const s32 starts[] = {3, 5, -1, 7, 9};
    for (s32 g = 0; g < 5; ++g) {
        EXPECT_EQ(gRegionGraph.GetGoalEntryNode(g), entries[g]) << "goal " << g;
        EXPECT_EQ(gRegionGraph.GetGoalStartNode(g), starts[g]) << "goal " << g;
    }
    EXPECT_EQ(gRegionGraph.GetGoalEntryNode(5), -1);
    EXPECT_EQ(gRegionGraph.GetGoalStartNode(-1), -1);

    // The start node leads to the goal-start nodes in goal order; the goal node leads nowhere.
    EXPECT_EQ(Neighbours(gRegionGraph, 0), (std::vector<s32>{3, 5, 7, 9}));
    EXPECT_EQ(Neighbours(gRegionGraph, 1), std::vector<s32>{});

    // Clearing empties the graph; a later build starts afresh.
    gRegionGraph.Clear();
    EXPECT_EQ(gRegionGraph.GetRectCount(), 0);
    EXPECT_EQ(gRegionGraph.GetNodeCount(), 0);
    EXPECT_EQ(gRegionGraph.GetGoalEntryNode(0), -1);
    EXPECT_EQ(gRegionGraph.GetNeighbourCount(0), 0);
    ASSERT_TRUE(gRegionGraph.Build(layout.input));
    EXPECT_EQ(gRegionGraph.GetNodeCount(), s32(std::size(nodes)));
    gRegionGraph.ReleaseMemory();
    EXPECT_EQ(gRegionGraph.GetNodeCount(), 0);
    EXPECT_EQ(gRegionGraph.GetNode(0), nullptr);
}

TEST_F(RegionGraphTest, AStartCellInABlockedRegionStaysAUnitCell)
{
    Layout layout(8, 60);
    layout.base1 = List({Rect(48, 0, 148, 16, kBlocked)});
    layout.goals = List({Cell(8, 20)});
    ASSERT_TRUE(gRegionGraph.Build(layout.input));
    const RegionRect* start = gRegionGraph.GetRect(0);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->xMin, 60);
    EXPECT_EQ(start->yMin, 8);
    EXPECT_EQ(start->xMax, 61);
    EXPECT_EQ(start->yMax, 9);
    // The goal beside it still grows and gets its nodes.
    EXPECT_EQ(gRegionGraph.GetRectCount(), 2);
    EXPECT_EQ(gRegionGraph.GetGoalEntryNode(0), 2);
}

TEST_F(RegionGraphTest, NeighboursAreFoundAlongTheFourSidesInWalkOrder)
{
    Layout layout = PlusRooms(20, 20);
    layout.goals = List({Cell(40, 20, 7)});   // in N
    ASSERT_TRUE(gRegionGraph.Build(layout.input));
    ExpectRect(gRegionGraph.GetRect(0), Rect(16, 16, 32, 32, 1));   // C
    ExpectRect(gRegionGraph.GetRect(1), Rect(16, 32, 32, 48, 4));   // N
    ASSERT_EQ(gRegionGraph.GetGoalEntryNode(0), 2);
    ASSERT_EQ(gRegionGraph.GetGoalStartNode(0), 3);

    // The goal-start node on C: side 1 (x_min, y rising) W1 then W2; side 2 (y_max) N, already the
    // goal-entry node; side 3 (x_max, y falling) E2 then E1; side 4 is blocked.
    EXPECT_EQ(Neighbours(gRegionGraph, 3), (std::vector<s32>{4, 5, 2, 6, 7}));
    const RegionRect grown[] = {Rect(0, 16, 16, 24, 2), Rect(0, 24, 16, 32, 3), Rect(32, 24, 48, 32, 6),
                                Rect(32, 16, 48, 24, 5)};
    for (s32 i = 0; i < 4; ++i) {
        const RegionNode* node = gRegionGraph.GetNode(4 + i);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->goal, 0);
        EXPECT_EQ(node->rect, 2 + i);
        EXPECT_EQ(node->weight, grown[i].value);
        ExpectRect(gRegionGraph.GetRect(2 + i), grown[i]);
    }
    EXPECT_EQ(gRegionGraph.GetNeighbour(3, 5), -1);
    EXPECT_EQ(gRegionGraph.GetNeighbour(3, -1), -1);
    EXPECT_EQ(gRegionGraph.GetNeighbour(99, 0), -1);
    EXPECT_EQ(gRegionGraph.GetNeighbourCount(99), 0);

    // The goal-entry node on N: C through its y_min side (the first node for goal 0 on C is the goal-start
    // node), then the goal node.
    EXPECT_EQ(Neighbours(gRegionGraph, 2), (std::vector<s32>{3, 1}));
    // W1: W2 on its y_max side, C on its x_max side; found rectangles are not grown again.
    EXPECT_EQ(Neighbours(gRegionGraph, 4), (std::vector<s32>{5, 3}));
    EXPECT_EQ(gRegionGraph.GetRectCount(), 6);
    EXPECT_EQ(gRegionGraph.GetNodeCount(), 8);
    // Discovery happens once: the runs stay where they were.
    EXPECT_EQ(gRegionGraph.GetNode(3)->neighbourCount, 5);
    EXPECT_EQ(Neighbours(gRegionGraph, 3), (std::vector<s32>{4, 5, 2, 6, 7}));
}

TEST_F(RegionGraphTest, ProbeCellsThatCannotGrowAreSkipped)
{
    // With a maximum size below one unit, or an aspect ratio of 0 that cuts every rectangle empty, no cell
    // grows: the start stays a unit cell, the probes around it find nothing and add no neighbour, and only
    // the goal over the start is reached.
    struct Case {
        const char* name;
        s32         sizeLimit, maxSize, aspectLimit, maxAspectRatio;
    };
    const Case cases[] = {
        {"maximum size 0", 1, 0, 0, 0},
        {"aspect ratio 0", 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        Layout layout(8, 8);
        layout.goals = List({Cell(8, 8, 1), Cell(8, 20, 1)});
        layout.input.sizeLimit = c.sizeLimit;
        layout.input.maxSize = c.maxSize;
        layout.input.aspectLimit = c.aspectLimit;
        layout.input.maxAspectRatio = c.maxAspectRatio;
        RegionSearch search;
        RunSearch(search, layout.input);
        ExpectRect(gRegionGraph.GetRect(0), Cell(8, 8));
        EXPECT_EQ(gRegionGraph.GetRectCount(), 1) << c.name;
        EXPECT_EQ(gRegionGraph.GetGoalEntryNode(1), -1) << c.name;
        EXPECT_EQ(Neighbours(gRegionGraph, gRegionGraph.GetGoalStartNode(0)),
                  std::vector<s32>{gRegionGraph.GetGoalEntryNode(0)}) << c.name;
        EXPECT_EQ(search.GetReachedGoal(), 0) << c.name;
        EXPECT_EQ(Path(search), std::vector<s32>{0}) << c.name;
    }
}

TEST_F(RegionGraphTest, EdgeCostsChargeTheGoalValueFromTheStartAndDistanceTimesMeanWeightElsewhere)
{
    Layout layout = PlusRooms(20, 20);
    layout.goals = List({Cell(40, 20, 7)});
    RegionSearch search;
    search.Begin(layout.input);
    ASSERT_EQ(search.Step(), 0);   // the goal-start node 3 is entered at the start point
    ASSERT_EQ(Neighbours(gRegionGraph, 3), (std::vector<s32>{4, 5, 2, 6, 7}));

    struct Case {
        const char* name;
        s32         from, to;
        f32         cost;
        bool        makesEntry;
        s32         entryY, entryX;
    };
    const Case cases[] = {
        {"start to goal-start: the goal's value", 0, 3, 7.0f, true, 20, 20},
        // C and N grown by one meet in x [15, 33), y [31, 33): centre (32, 24); (sqrt(160) + 1) x (7+4+2)>>1.
        {"to the window centre", 3, 2, (12.649111f + 1.0f) * 6.0f, true, 32, 24},
        {"to W1's window", 3, 4, (4.0f + 1.0f) * 5.0f, true, 20, 16},
        {"a shared rectangle keeps the entry point", 3, 3, 1.0f * 8.0f, true, 20, 20},
        {"to the goal node", 2, 1, 0.0f, false, 0, 0},
        {"from a missing node", -1, 3, 0.0f, false, 0, 0},
        {"to a missing node", 3, 100, 0.0f, false, 0, 0},
    };
    for (const Case& c : cases) {
        RegionPoint entry = {-77, -77};
        EXPECT_NEAR(gRegionGraph.EdgeCost(c.from, c.to, &entry), c.cost, 1e-3) << c.name;
        if (c.makesEntry) {
            EXPECT_EQ(entry.y, c.entryY) << c.name;
            EXPECT_EQ(entry.x, c.entryX) << c.name;
        } else {
            EXPECT_EQ(entry.y, -77) << c.name;
            EXPECT_EQ(entry.x, -77) << c.name;
        }
    }

    // Straight-line distance from the entry point to the goal's centre (40, 20).
    EXPECT_FLOAT_EQ(gRegionGraph.Heuristic(3), 20.0f);
    gRegionGraph.GetNode(2)->entryY = 32;
    gRegionGraph.GetNode(2)->entryX = 24;
    EXPECT_NEAR(gRegionGraph.Heuristic(2), 8.944272f, 1e-4);
    EXPECT_EQ(gRegionGraph.Heuristic(0), 0.0f);
    EXPECT_EQ(gRegionGraph.Heuristic(1), 0.0f);
    EXPECT_EQ(gRegionGraph.Heuristic(100), 0.0f);

    const RegionRect window = gRegionGraph.GetWindow(3, 2);
    ExpectRect(&window, Rect(15, 31, 33, 33));
    const RegionPoint centre = gRegionGraph.GetWindowCentre(3, 2);
    EXPECT_EQ(centre.y, 32);
    EXPECT_EQ(centre.x, 24);
    const RegionRect none = gRegionGraph.GetWindow(4, 6);   // W1 and E2 lie apart
    ExpectRect(&none, Rect(0, 0, 0, 0));
    const RegionRect noRect = gRegionGraph.GetWindow(3, 1);   // the goal node has no rectangle
    ExpectRect(&noRect, Rect(0, 0, 0, 0));
}

} // namespace regiongraph_test
