// The region search: the A* search to the cheapest reachable goal with its path of distinct rectangles and
// crossing points, the choice between goals by their values, the one-rectangle path, searches without a
// route, the smoothing schedule and its bounds, and inputs at the edges of the coordinate range.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "region_layouts.h"

using namespace regiontest;

namespace regionsearch_test {

class RegionSearchTest : public RegionFixture {};

TEST_F(RegionSearchTest, FindsTheRouteThroughTheRoomsAndPullsTheCrossingTight)
{
    Layout layout = PlusRooms(20, 20);
    layout.goals = List({Cell(40, 20, 7)});   // in N, above the start room C
    RegionSearch search;
    search.Begin(layout.input);
    ASSERT_EQ(search.GetPhase(), 1);
    EXPECT_EQ(search.GetCurrentNode(), 0);
    EXPECT_EQ(search.GetReachedGoal(), -1);

    // Start, the goal-start node on C, W1 (cheaper, but a dead end), W2, N's goal-entry node, the goal node.
    std::vector<s32> answers;
    std::vector<s32> expanded;
    for (s32 i = 0; i < 10 && (answers.empty() || answers.back() == 0); ++i) {
        expanded.push_back(search.GetCurrentNode());
        answers.push_back(search.Step());
    }
    EXPECT_EQ(expanded, (std::vector<s32>{0, 3, 4, 5, 2, 1}));
    EXPECT_EQ(answers, (std::vector<s32>{0, 0, 0, 0, 0, 1}));

    // W2 was first entered from C, then more cheaply from W1, whose window centre it now keeps.
    const RegionNode* w2 = gRegionGraph.GetNode(5);
    EXPECT_EQ(w2->parent, 4);
    EXPECT_EQ(w2->entryY, 24);
    EXPECT_EQ(w2->entryX, 8);
    EXPECT_NEAR(w2->g, 7.0f + 25.0f + (8.944272f + 1.0f) * 3.0f, 1e-3);

    EXPECT_EQ(search.GetReachedGoal(), 0);
    EXPECT_EQ(std::vector<s32>(search.GetReversePath().begin(), search.GetReversePath().end()),
              (std::vector<s32>{1, 2, 3, 0}));
    EXPECT_EQ(Path(search), (std::vector<s32>{0, 2}));   // the goal-start node shares C with the start
    EXPECT_EQ(CrossingPoints(search), (Points{{20, 20}, {32, 24}, {40, 20}}));

    // The window between C and N is two units tall, so the point slides along x only: by 6, then by 2.
    EXPECT_FALSE(search.Smooth());
    EXPECT_EQ(CrossingPoints(search), (Points{{20, 20}, {32, 18}, {40, 20}}));
    EXPECT_FALSE(search.Smooth());
    EXPECT_EQ(CrossingPoints(search), (Points{{20, 20}, {32, 20}, {40, 20}}));
    EXPECT_TRUE(search.Smooth());
    EXPECT_EQ(CrossingPoints(search), (Points{{20, 20}, {32, 20}, {40, 20}}));
    EXPECT_EQ(search.GetSmoothingPass(), 8);
}

TEST_F(RegionSearchTest, AClosedNodeReachedMoreCheaplyLaterIsOpenedAgain)
{
    // S [0, 32) x [0, 16) below Y [0, 16) and X [16, 32) (y [16, 32), both of value -1), the goal room G
    // [32, 48) x [16, 32) of value 100 beside X, blocked below G. X looks nearer the goal and is expanded
    // first, through its own window with S; then Y reaches it for nothing (weights -1 and -1 give a factor
    // of 0) and X is opened again, so the route runs S, Y, X, G.
    Layout layout(8, 8);
    layout.base1 = List({Rect(0, 0, 32, 16, 5), Rect(0, 16, 16, 32, -1), Rect(16, 16, 32, 32, -1),
                         Rect(32, 16, 48, 32, 100), Rect(32, 0, 48, 16, kBlocked)});
    AddFrame(layout.base1, 48, 32);
    layout.goals = List({Cell(24, 40, 1)});
    RegionSearch search;
    const std::vector<s32> expanded = StepToTheEnd(search, layout.input);
    // 0 start, 3 goal-start on S, 5 X, 4 Y, 5 X again, 2 G's goal-entry node, 1 the goal node.
    EXPECT_EQ(expanded, (std::vector<s32>{0, 3, 5, 4, 5, 2, 1}));
    const RegionNode* x = gRegionGraph.GetNode(5);
    EXPECT_EQ(x->parent, 4);
    EXPECT_FLOAT_EQ(x->g, 10.0f);
    EXPECT_EQ(Path(search), (std::vector<s32>{0, 4, 5, 2}));
    EXPECT_EQ(CrossingPoints(search), (Points{{8, 8}, {16, 8}, {24, 16}, {24, 32}, {24, 40}}));
    EXPECT_EQ(search.GetReachedGoal(), 0);
}

TEST_F(RegionSearchTest, SmoothingStepsAre100_25_11_6_4_2_2_1)
{
    // Two tall rooms P and Q side by side (or, transposed, one above the other). The crossing point starts at
    // the window centre, 132.5 units from the best point (on the segment between its neighbours, which lie
    // 8 units either side of the window), and walks there with the schedule's steps.
    struct Case {
        bool transposed;
    };
    for (const Case& c : {Case{false}, Case{true}}) {
        auto at = [&](s32 along, s32 across) { return c.transposed ? std::make_pair(across, along)
                                                                   : std::make_pair(along, across); };
        auto rect = [&](s32 acrossMin, s32 alongMin, s32 acrossMax, s32 alongMax, s32 value) {
            return c.transposed ? Rect(alongMin, acrossMin, alongMax, acrossMax, value)
                                : Rect(acrossMin, alongMin, acrossMax, alongMax, value);
        };
        const std::pair<s32, s32> start = at(280, 8);
        const std::pair<s32, s32> goal = at(385, 24);
        Layout layout(start.first, start.second);
        layout.base1 = List({rect(0, 0, 16, 400, 1), rect(16, 0, 32, 400, 1)});
        if (c.transposed)
            AddFrame(layout.base1, 400, 32);
        else
            AddFrame(layout.base1, 32, 400);
        layout.goals = List({Cell(goal.first, goal.second)});

        RegionSearch search;
        StepToTheEnd(search, layout.input);
        ASSERT_EQ(Path(search).size(), 2u) << c.transposed;
        ASSERT_EQ(CrossingPoints(search), (Points{start, at(200, 16), goal})) << c.transposed;

        std::vector<s32> moves;
        s32 along = 200;
        bool converged = false;
        for (s32 call = 0; call < 20 && !converged; ++call) {
            converged = search.Smooth();
            const RegionPoint p = search.GetCrossingPoints()[1];
            const s32 now = c.transposed ? p.x : p.y;
            EXPECT_EQ(c.transposed ? p.y : p.x, 16) << "the point stays in the window";
            if (!converged)
                moves.push_back(now - along);
            along = now;
        }
        EXPECT_TRUE(converged);
        EXPECT_EQ(moves, (std::vector<s32>{100, 25, 11, -6, 4, -2})) << c.transposed;
        EXPECT_EQ(along, 332) << c.transposed;
        // Passes at 100, 25, 11, 6, 4, 2, 2 and 1, the last two moving nothing.
        EXPECT_EQ(search.GetSmoothingPass(), 8) << c.transposed;
        EXPECT_EQ(CrossingPoints(search).back(), goal) << "the goal centre stays";
    }
}

TEST_F(RegionSearchTest, SmoothingKeepsEachPointStrictlyInsideItsWindow)
{
    // The crossing point's best place lies beyond its window when the point before it is moved far away: it
    // ends one unit inside the window's bound, never on it.
    struct Case {
        const char* name;
        bool        tall;         // the tall rooms of the schedule test (window y -1 .. 401), else the plus rooms
        RegionPoint previous;
        RegionPoint expected;
    };
    const Case cases[] = {
        {"towards y_max", true, {1000, 8}, {400, 16}},
        {"towards y_min", true, {-1000, 8}, {0, 16}},
        {"towards x_min", false, {20, -200}, {32, 16}},   // window x 15 .. 33
        {"towards x_max", false, {20, 300}, {32, 32}},
    };
    for (const Case& c : cases) {
        Layout layout = c.tall ? Layout(280, 8) : PlusRooms(20, 20);
        if (c.tall) {
            layout.base1 = List({Rect(0, 0, 16, 400, 1), Rect(16, 0, 32, 400, 1)});
            AddFrame(layout.base1, 32, 400);
            layout.goals = List({Cell(385, 24)});
        } else {
            layout.goals = List({Cell(40, 20, 7)});
        }
        RegionSearch search;
        StepToTheEnd(search, layout.input);
        ASSERT_EQ(search.GetPath().Count(), 2u) << c.name;
        search.GetCrossingPoints()[0] = c.previous;
        s32 calls = 0;
        while (!search.Smooth() && calls < 50)
            ++calls;
        const RegionPoint p = search.GetCrossingPoints()[1];
        EXPECT_EQ(p.y, c.expected.y) << c.name;
        EXPECT_EQ(p.x, c.expected.x) << c.name;
    }
}

TEST_F(RegionSearchTest, AStartRectangleOverTheGoalGivesAOneRectanglePath)
{
    struct Case {
        s32    noCentre;
        Points crossing;
    };
    const Case cases[] = {
        {0, {{10, 10}, {50, 40}}},
        {1, {{10, 10}}},
    };
    for (const Case& c : cases) {
        Layout layout(10, 10);
        layout.base1 = List({Rect(0, 0, 64, 64, 1)});
        AddFrame(layout.base1, 64, 64);
        layout.goals = List({Cell(50, 40, 0)});
        layout.input.noCentre = c.noCentre;

        RegionSearch search;
        search.Begin(layout.input);
        ASSERT_EQ(gRegionGraph.GetRectCount(), 1);
        EXPECT_EQ(gRegionGraph.GetNode(gRegionGraph.GetGoalEntryNode(0))->rect, 0);
        // The goal-start node links straight to the goal-entry node (the room's sides are all blocked).
        EXPECT_EQ(Neighbours(gRegionGraph, gRegionGraph.GetGoalStartNode(0)),
                  std::vector<s32>{gRegionGraph.GetGoalEntryNode(0)});

        EXPECT_EQ(RunSearch(search, layout.input, 1000, false), 4);   // start, goal-start, goal-entry, goal
        EXPECT_EQ(search.GetReachedGoal(), 0);
        EXPECT_EQ(Path(search), std::vector<s32>{0});
        EXPECT_EQ(CrossingPoints(search), c.crossing) << c.noCentre;
        EXPECT_TRUE(search.Smooth());
        EXPECT_EQ(search.GetSmoothingPass(), 0);
        EXPECT_EQ(CrossingPoints(search), c.crossing) << c.noCentre;
    }
}

TEST_F(RegionSearchTest, OfTwoGoalsAtEqualDistanceTheSmallerGoalValueWins)
{
    // Start in the middle room M; a goal in L and one in R, 20 units either way.
    struct Case {
        s32    valueL, valueR;
        s32    reached;
        Points crossing;
    };
    const Case cases[] = {
        {5, 3, 1, {{8, 24}, {8, 32}, {8, 44}}},
        {3, 5, 0, {{8, 24}, {8, 16}, {8, 4}}},
        {0, 40, 0, {{8, 24}, {8, 16}, {8, 4}}},
    };
    for (const Case& c : cases) {
        Layout layout = ThreeRooms(8, 24);
        layout.goals = List({Cell(8, 4, c.valueL), Cell(8, 44, c.valueR)});
        RegionSearch search;
        RunSearch(search, layout.input, 1000, false);
        EXPECT_EQ(search.GetReachedGoal(), c.reached) << c.valueL << " " << c.valueR;
        EXPECT_EQ(CrossingPoints(search), c.crossing) << c.valueL << " " << c.valueR;
    }
}

TEST_F(RegionSearchTest, AmongOpenNodesOfEqualFTheFirstInOpenOrderIsExpanded)
{
    // Two goals of value -1 in one room of value -1, 20 units either side of the start: every edge after the
    // start costs nothing (a weight factor of 0), so every open node has f = -1 + 20 until a goal-entry node
    // reaches the goal node. Taking the first of equal nodes expands goal 0's chain first.
    Layout layout(32, 32);
    layout.base1 = List({Rect(0, 0, 64, 64, -1)});
    AddFrame(layout.base1, 64, 64);
    layout.goals = List({Cell(32, 12, -1), Cell(32, 52, -1)});
    RegionSearch search;
    const std::vector<s32> expanded = StepToTheEnd(search, layout.input);
    // Nodes: 2 and 3 goal 0's entry and start, 4 and 5 goal 1's.
    EXPECT_EQ(expanded, (std::vector<s32>{0, 3, 5, 2, 1}));
    EXPECT_EQ(search.GetReachedGoal(), 0);
    EXPECT_EQ(CrossingPoints(search), (Points{{32, 32}, {32, 12}}));
}

TEST_F(RegionSearchTest, ASearchWithoutARouteEndsWithAnEmptyPath)
{
    struct Case {
        const char*                       name;
        s32                               startY, startX;
        std::initializer_list<RegionRect> goals;
        std::initializer_list<RegionRect> base;
        s32                               phase;   // after Begin
        s32                               steps;   // Step calls until it answers 1
    };
    const RegionRect wall = Rect(16, 0, 32, 16, kBlocked);
    const Case cases[] = {
        {"no goals", 8, 8, {}, {Rect(0, 0, 16, 16, 1)}, 1, 1},
        {"the only goal is blocked", 8, 8, {Cell(8, 20)}, {Rect(0, 0, 16, 16, 1), wall}, 1, 1},
        {"the goal lies behind a wall", 8, 8, {Cell(8, 40)}, {Rect(0, 0, 16, 16, 1), wall, Rect(32, 0, 48, 16, 1)},
         1, 2},
        {"the start lies beyond the coordinate range", INT_MAX, 8, {Cell(8, 8)}, {}, 0, 1},
        {"the start lies just beyond the limit", RegionGraph::kCoordinateLimit + 1, 8, {Cell(8, 8)}, {}, 0, 1},
    };
    for (const Case& c : cases) {
        Layout layout(c.startY, c.startX);
        layout.base1 = List(c.base);
        AddFrame(layout.base1, 48, 16);
        layout.goals = List(c.goals);
        RegionSearch search;
        search.Begin(layout.input);
        EXPECT_EQ(search.GetPhase(), c.phase) << c.name;
        s32 calls = 1;
        while (search.Step() == 0 && calls < 100)
            ++calls;
        EXPECT_EQ(calls, c.steps) << c.name;
        EXPECT_TRUE(search.GetPath().IsEmpty()) << c.name;
        EXPECT_TRUE(search.GetCrossingPoints().IsEmpty()) << c.name;
        EXPECT_TRUE(search.GetOpenList().IsEmpty()) << c.name;
        EXPECT_EQ(search.GetReachedGoal(), -1) << c.name;
        EXPECT_TRUE(search.Smooth()) << c.name;
    }
}

TEST_F(RegionSearchTest, TheGraphStaysInsideTheCoordinateLimitWhateverTheInput)
{
    const s32 limit = RegionGraph::kCoordinateLimit;

    // A goal over the whole range overlaps the start rectangle; its centre is computed without overflow.
    {
        Layout layout(0, 0);
        layout.goals = List({Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0)});
        RegionSearch search;
        RunSearch(search, layout.input);
        EXPECT_EQ(search.GetReachedGoal(), 0);
        EXPECT_EQ(CrossingPoints(search), (Points{{0, 0}, {0, 0}}));
    }
    // A goal beyond the limit cannot grow, so it has no nodes; a start on the limit grows only inwards, and
    // a goal near it is still reached with every point inside the range.
    {
        Layout layout(-limit, -limit);
        layout.goals = List({Cell(limit, limit), Cell(-limit + 3000, -limit + 20, 5)});
        RegionSearch search;
        RunSearch(search, layout.input, 1000);
        EXPECT_EQ(gRegionGraph.GetGoalEntryNode(0), -1);
        const RegionRect* start = gRegionGraph.GetRect(0);
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->xMin, -limit);
        EXPECT_EQ(start->yMin, -limit);
        EXPECT_EQ(start->xMax, -limit + 1601);
        EXPECT_EQ(search.GetReachedGoal(), 1);
        ASSERT_GE(search.GetCrossingPoints().Count(), 3u);
        // The centre of a unit cell below zero rounds towards zero: one above the cell's low corner.
        EXPECT_EQ(CrossingPoints(search).back(), std::make_pair(-limit + 3001, -limit + 21));
        for (s32 i = 0; i < gRegionGraph.GetRectCount(); ++i) {
            const RegionRect* r = gRegionGraph.GetRect(i);
            EXPECT_GE(r->xMin, -limit) << i;
            EXPECT_GE(r->yMin, -limit) << i;
            EXPECT_LE(r->xMax, limit) << i;
            EXPECT_LE(r->yMax, limit) << i;
        }
    }
}

TEST_F(RegionSearchTest, ThePlannerStepBudgetStopsASearchThatHasNotEnded)
{
    Layout layout = PlusRooms(20, 20);
    layout.goals = List({Cell(40, 20, 7)});
    RegionSearch search;
    EXPECT_EQ(RunSearch(search, layout.input, 3), 4);
    EXPECT_EQ(search.GetPhase(), 1);
    EXPECT_TRUE(search.GetPath().IsEmpty());
    // The same search with room to finish, then again after the graph was cleared: the same route.
    for (s32 run = 0; run < 2; ++run) {
        RunSearch(search, layout.input);
        EXPECT_EQ(search.GetPhase(), 0);
        EXPECT_EQ(CrossingPoints(search), (Points{{20, 20}, {32, 20}, {40, 20}}));
        gRegionGraph.Clear();
    }
}

} // namespace regionsearch_test
