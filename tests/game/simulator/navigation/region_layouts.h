// Layouts for the region graph and search tests: rooms of weighted base regions inside a blocked frame, and
// the search input over them. Rectangles are written x first, like the record; points y first.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "heap_test_support.h"
#include "simulator/navigation/regiongraph.h"
#include "simulator/navigation/regionsearch.h"

namespace regiontest {

constexpr s32 kBlocked = RegionRect::kBlocked;

inline RegionRect Rect(s32 xMin, s32 yMin, s32 xMax, s32 yMax, s32 value = 0)
{
    return {xMin, yMin, xMax, yMax, value};
}

// The unit cell at (y, x), as the planner writes a goal.
inline RegionRect Cell(s32 y, s32 x, s32 value = 0)
{
    RegionRect cell;
    cell.Set(y, x, y + 1, x + 1, value);
    return cell;
}

inline RegionRectList List(std::initializer_list<RegionRect> rects)
{
    RegionRectList list;
    for (const RegionRect& rect : rects)
        list.PushBack(rect);
    return list;
}

// Appends the four blocked regions that enclose [0, width) x [0, height).
inline void AddFrame(RegionRectList& list, s32 width, s32 height)
{
    list.PushBack(Rect(-100, -100, 0, height + 100, kBlocked));
    list.PushBack(Rect(width, -100, width + 100, height + 100, kBlocked));
    list.PushBack(Rect(0, -100, width, 0, kBlocked));
    list.PushBack(Rect(0, height, width, height + 100, kBlocked));
}

// A search input and the lists it points at.
struct Layout {
    RegionRectList    goals;
    RegionRectList    base1;
    RegionRectList    base2;
    RegionSearchInput input;

    Layout(s32 startY, s32 startX)
    {
        input.startY = startY;
        input.startX = startX;
        Link(false);
    }
    Layout(const Layout& other) : goals(other.goals), base1(other.base1), base2(other.base2), input(other.input)
    {
        Link(other.input.baseList2 != nullptr);
    }
    Layout& operator=(const Layout&) = delete;
    // Points the input at the lists (after they were filled or moved).
    RegionSearchInput& Link(bool withList2)
    {
        input.goals = &goals;
        input.baseList1 = &base1;
        input.baseList2 = withList2 ? &base2 : nullptr;
        return input;
    }
};

// Three rooms side by side along x, each 16 units square, all of value 1, inside a blocked frame:
// L [0, 16), M [16, 32), R [32, 48), y [0, 16).
inline Layout ThreeRooms(s32 startY, s32 startX)
{
    Layout layout(startY, startX);
    layout.base1 = List({Rect(0, 0, 16, 16, 1), Rect(16, 0, 32, 16, 1), Rect(32, 0, 48, 16, 1)});
    AddFrame(layout.base1, 48, 16);
    return layout;
}

// A centre room C [16, 32) x [16, 32) of value 1 with, around it: two rooms W1 (y [16, 24), value 2) and W2
// (y [24, 32), value 3) on its x_min side, N ([16, 32) x [32, 48), value 4) on its y_max side, E1
// (y [16, 24), value 5) and E2 (y [24, 32), value 6) on its x_max side, a blocked S below it, blocked
// corners, and the frame around [0, 48) x [0, 48).
inline Layout PlusRooms(s32 startY, s32 startX)
{
    Layout layout(startY, startX);
    layout.base1 = List({
        Rect(16, 16, 32, 32, 1),
        Rect(0, 16, 16, 24, 2), Rect(0, 24, 16, 32, 3),
        Rect(16, 32, 32, 48, 4),
        Rect(32, 16, 48, 24, 5), Rect(32, 24, 48, 32, 6),
        Rect(16, 0, 32, 16, kBlocked),
        Rect(0, 0, 16, 16, kBlocked), Rect(32, 0, 48, 16, kBlocked),
        Rect(0, 32, 16, 48, kBlocked), Rect(32, 32, 48, 48, kBlocked),
    });
    AddFrame(layout.base1, 48, 48);
    return layout;
}

inline void ExpectRect(const RegionRect* rect, const RegionRect& expected)
{
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->xMin, expected.xMin);
    EXPECT_EQ(rect->yMin, expected.yMin);
    EXPECT_EQ(rect->xMax, expected.xMax);
    EXPECT_EQ(rect->yMax, expected.yMax);
    EXPECT_EQ(rect->value, expected.value);
}

inline std::vector<s32> Neighbours(RegionGraph& graph, s32 node)
{
    std::vector<s32> out;
    for (s32 i = 0; i < graph.GetNeighbourCount(node); ++i)
        out.push_back(graph.GetNeighbour(node, i));
    return out;
}

typedef std::vector<std::pair<s32, s32>> Points;   // (y, x)

inline Points CrossingPoints(const RegionSearch& search)
{
    Points out;
    for (const RegionPoint& p : search.GetCrossingPoints())
        out.push_back({p.y, p.x});
    return out;
}

inline std::vector<s32> Path(const RegionSearch& search)
{
    return std::vector<s32>(search.GetPath().begin(), search.GetPath().end());
}

// Begins the search and steps it until a step answers 1; answers the current node of every step, in order.
inline std::vector<s32> StepToTheEnd(RegionSearch& search, const RegionSearchInput& input, s32 limit = 100)
{
    search.Begin(input);
    std::vector<s32> expanded;
    for (s32 i = 0; i < limit; ++i) {
        expanded.push_back(search.GetCurrentNode());
        if (search.Step() == 1)
            break;
    }
    return expanded;
}

// Runs the search as the route planner does: steps while the phase is 1, then smoothing while it is 2, within
// a step budget. Answers the number of steps taken.
inline s32 RunSearch(RegionSearch& search, const RegionSearchInput& input, s32 budget = 1000, bool smooth = true)
{
    search.Begin(input);
    while (search.GetPhase() != 0 && search.GetStepCount() <= budget) {
        search.CountStep();
        if (search.GetPhase() == 1) {
            if (search.Step() == 1)
                search.SetPhase(smooth && !search.GetPath().IsEmpty() ? 2 : 0);
        } else if (search.Smooth()) {
            search.SetPhase(0);
        }
    }
    return search.GetStepCount();
}

class RegionFixture : public testing::Test {
protected:
    void SetUp() override { heaptest::GiveMainHeap(); }
    void TearDown() override { gRegionGraph.ReleaseMemory(); }
};

} // namespace regiontest
