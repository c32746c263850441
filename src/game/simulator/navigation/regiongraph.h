// The region graph: the coarse layer of route planning.
//
// From a start point, a list of goal rectangles and two lists of base regions (rectangles that carry a travel
// weight, or that are blocked), the graph covers the free space a search needs with axis-aligned rectangles
// grown on demand, never overlapping each other, and links neighbouring rectangles into a graph of nodes. A
// node stands for the pair (goal, rectangle): the same rectangle occurs once for every goal the search pursues
// through it. Node 0 is the start node, node 1 the goal node; every goal gets a goal-entry node (on the
// rectangle that holds it) and a goal-start node (on the start rectangle, weighted with the goal's value), so
// that the goal-start edge charges the cost of choosing that goal. Neighbours are discovered lazily, the first
// time a node is asked for them, so the graph grows only where the search looks. `RegionSearch` runs the A*
// search over it.
//
// Coordinates are signed 32-bit fine units (16 to a tile); x is a position's first and y its second fine
// coordinate. Rectangles list their x bounds first and are half-open (xMin <= x < xMax); points handed to
// the graph or produced by it list y first. The graph works inside +-kCoordinateLimit: an initial rectangle
// with a bound beyond it does not grow and growth never moves a side beyond it, so no coordinate sum can
// overflow; a start point beyond it starts nothing. Base-region and goal rectangles may hold any values.
//
// There is one graph for the program (`gRegionGraph`). The route planner owns the search input and its lists
// and keeps them alive while the graph holds data; the graph is cleared after every search and its memory is
// released with the lot's memory (`ReleaseMemory`). Node and rectangle indices are valid for one search only.
// When storage runs out the graph stays sound: a rectangle or node that cannot be stored is left out, as if it
// could not be grown. Application thread only.
#pragma once

#include "base/e_types.h"
#include "containers/e_growvector.h"

struct RegionRect {
    static constexpr s32 kBlocked = 0x7FFFFFFF;   // the value of a blocked base region

    s32 xMin;   // lowest x inside
    s32 yMin;   // lowest y inside
    s32 xMax;   // lowest x above the rectangle
    s32 yMax;   // lowest y above the rectangle
    s32 value;   // travel weight of the area

    void Set(const RegionRect& rect, s32 newValue);
    void Set(s32 lowY, s32 lowX, s32 highY, s32 highX, s32 newValue);   // y first

    bool Contains(s32 y, s32 x) const { return xMin <= x && x < xMax && yMin <= y && y < yMax; }
    bool Overlaps(const RegionRect& other) const;
    bool IsBlocked() const { return value == kBlocked; }
    bool IsEmpty() const { return xMin >= xMax || yMin >= yMax; }
};

typedef EVector<RegionRect> RegionRectList;

struct RegionPoint {
    s32 y;
    s32 x;
};

// The route planner's input to a region search, in the planner's order. Null lists count as empty.
struct RegionSearchInput {
    const RegionRectList* goals = nullptr;      // a goal's value is the cost of choosing it
    const RegionRectList* baseList1 = nullptr;
    const RegionRectList* baseList2 = nullptr;  // overrides list 1 where both have a region; may be null
    s32 startY = 0;
    s32 startX = 0;
    s32 noCentre = 0;          // 0: the reached goal's centre ends the crossing points
    s32 plannerWords[2] = {0, 0};   // the planner's own; the graph does not read them
    s32 aspectLimit = 0;       // nonzero: grown rectangles are cut to maxAspectRatio
    s32 maxAspectRatio = 0;
    s32 sizeLimit = 0;         // nonzero: no rectangle grows wider or taller than maxSize
    s32 maxSize = 0;           // fine units
    s32 defaultWeight = 0;     // value of a grown rectangle that lies in no base region
};

struct RegionNode {
    s32 goal;             // the goal this node searches for; -1 for the start and goal nodes
    s32 rect;             // index into the graph's rectangles; -1 for the goal node
    s32 neighbourCount;   // -1 until discovered
    s32 firstNeighbour;   // start of the node's run in the adjacency array
    s32 weight;
    s32 entryY;           // where the search enters the node
    s32 entryX;
    s32 parent;           // -1 none
    f32 f;                // g + h
    f32 g;                // cost from the start
    f32 h;                // heuristic
};

// Empties a vector and keeps its storage for the next search.
template <typename T> void ClearKeepingStorage(EVector<T>& vector) { vector.Resize(0, vector.Capacity()); }

class RegionGraph {
public:
    static constexpr s32 kStartNode = 0;
    static constexpr s32 kGoalNode = 1;
    static constexpr s32 kGrowthBudget = 200;
    static constexpr s32 kCoordinateLimit = 1 << 20;

    RegionGraph() = default;
    RegionGraph(const RegionGraph&) = delete;
    RegionGraph& operator=(const RegionGraph&) = delete;

    // Clears the graph and creates the start, goal and per-goal nodes. False when the start point lies beyond
    // the coordinate limit or the start and goal nodes cannot be stored (the graph is then left empty).
    bool Build(const RegionSearchInput& input);
    void Clear();           // empties every array, keeping its memory
    void ReleaseMemory();   // empties every array and frees its memory

    const RegionRect* FindBaseRegion(const RegionRect& rect) const;   // null: none governs it
    s32               FindRect(const RegionRect& rect) const;         // first overlapping graph rectangle, -1
    static s32        FindOverlappingRect(const RegionRect& rect, const RegionRectList* list);   // -1 none
    bool              GrowRect(RegionRect& rect) const;               // true when the grown result is usable

    RegionNode*       GetNode(s32 index);         // null outside 0 .. node count - 1
    const RegionNode* GetNode(s32 index) const;
    s32               GetNeighbourCount(s32 node);           // discovers them on first use; 0 for no node
    s32               GetNeighbour(s32 node, s32 i);         // -1 outside 0 .. count - 1
    f32               EdgeCost(s32 from, s32 to, RegionPoint* entry);   // entry untouched when none is made
    f32               Heuristic(s32 node) const;
    RegionRect        GetWindow(s32 nodeA, s32 nodeB) const;      // all zero when empty or a node lacks a rect
    RegionPoint       GetWindowCentre(s32 nodeA, s32 nodeB) const;

    const RegionSearchInput& GetInput() const { return mInput; }
    s32               GetGoalCount() const;
    const RegionRect* GetGoal(s32 goal) const;          // null outside the goal list
    s32               GetRectCount() const { return s32(mRects.Count()); }
    const RegionRect* GetRect(s32 index) const;         // null outside 0 .. count - 1
    s32               GetNodeCount() const { return s32(mNodes.Count()); }
    s32               GetGoalEntryNode(s32 goal) const; // -1 when the goal has none
    s32               GetGoalStartNode(s32 goal) const; // -1 when the goal has none

private:
    s32  AppendRect(const RegionRect& rect);      // -1 when it cannot be stored
    s32  AppendNode(s32 goal, s32 rect, s32 weight);
    s32  FindOrAddNode(s32 goal, s32 rect);
    void DiscoverNeighbours(s32 node);
    void WalkSides(s32 node);
    bool AddNeighbour(s32 neighbour);

    RegionSearchInput     mInput;
    const RegionRectList* mBaseList1 = nullptr;
    const RegionRectList* mBaseList2 = nullptr;
    RegionRectList        mRects;
    EVector<s32>          mGoalEntryNodes;
    EVector<s32>          mGoalStartNodes;
    EVector<s32>          mAdjacency;
    EVector<RegionNode>   mNodes;
};

extern RegionGraph gRegionGraph;

// The centre of a rectangle or window, y first, with integer division; exact for any bounds.
RegionPoint RegionCentre(const RegionRect& rect);
// The straight-line distance between two points.
f32 RegionDistance(const RegionPoint& a, const RegionPoint& b);
