/*
 * Finds a least-cost chain of rectangles from the start to a goal, then shortens the line through
 * them. The planner first resets and seeds the search, then expands one open node per step until
 * the goal node itself comes up for expansion or no open node remains. Costs and parents live in
 * the graph's nodes, while the lists here hold only node indices, so clearing the graph makes them
 * meaningless. Smoothing reads the path and crossing points written at the end of the search, and
 * still needs the graph for its windows.
 */
#include "simulator/navigation/regionsearch.h"

#include <initializer_list>

namespace {

bool Holds(const EVector<s32>& list, s32 node)
{
    for (s32 entry : list)
        if (entry == node)
            return true;
    return false;
}

// Removes the node, keeping the order of the others (the open list's order breaks ties).
void Remove(EVector<s32>& list, s32 node)
{
    u32 kept = 0;
    for (u32 i = 0; i < list.Count(); ++i)
        if (list[i] != node)
            list[kept++] = list[i];
    list.Resize(kept, list.Capacity());
}

// Length of the two legs that meet at a point. Moving one point changes no other leg, so comparing
// this sum is enough to judge a move.
f32 PointCost(const RegionPoint& point, const RegionPoint& previous, const RegionPoint& next)
{
    return RegionDistance(point, previous) + RegionDistance(point, next);
}

} // namespace

RegionSearch::RegionSearch(RegionGraph& graph) : mGraph(&graph) {}

void RegionSearch::Begin(const RegionSearchInput& input)
{
    mInput = input;
    const bool built = mGraph->Build(input);
    ClearKeepingStorage(mReversePath);
    ClearKeepingStorage(mPath);
    ClearKeepingStorage(mCrossingPoints);
    mStepCount = 0;
    mReachedGoal = -1;
    mPhase = 0;
    mSmoothingPass = 0;

    ClearKeepingStorage(mOpen);
    ClearKeepingStorage(mClosed);
    mStartNode = RegionGraph::kStartNode;
    mGoalNode = RegionGraph::kGoalNode;
    // Stays -1 on both early returns below, which makes a later step end at once because no such
    // node exists.
    mCurrentNode = -1;
    RegionNode* start = built ? mGraph->GetNode(mStartNode) : nullptr;
    if (!start)
        return;
    start->entryY = input.startY;
    start->entryX = input.startX;
    start->parent = -1;
    start->g = 0.0f;
    start->h = mGraph->Heuristic(mStartNode);
    start->f = start->h;
    if (!mOpen.PushBack(mStartNode))
        return;
    mCurrentNode = mStartNode;
    mPhase = 1;
}

s32 RegionSearch::Step()
{
    // The goal is tested on expansion, not on discovery, so a cheaper route to it can still
    // replace its parent while it waits in the open list.
    if (mCurrentNode == mGoalNode) {
        FinishPath();
        return 1;
    }
    const s32 current = mCurrentNode;
    if (!mGraph->GetNode(current))
        return 1;

    // Discovery may append nodes and move the node array, so nodes are looked up by index after it.
    const s32 count = mGraph->GetNeighbourCount(current);
    for (s32 i = 0; i < count; ++i) {
        const s32 n = mGraph->GetNeighbour(current, i);
        const RegionNode* before = mGraph->GetNode(n);
        if (!before)
            continue;
        RegionPoint entry = {before->entryY, before->entryX};   // kept when the edge makes no entry point
        const f32 cost = mGraph->GetNode(current)->g + mGraph->EdgeCost(current, n, &entry);
        RegionNode* node = mGraph->GetNode(n);
        if (Holds(mClosed, n)) {
            // A closed node is reopened only for a strictly lower cost, and its new cost can then
            // spread to its neighbours.
            if (!(cost < node->g))
                continue;
            Remove(mClosed, n);
        } else if (Holds(mOpen, n) && node->g <= cost) {
            continue;
        }
        // The node's cost and parent are written only once it is in the open list.
        if (!Holds(mOpen, n) && !mOpen.PushBack(n))
            continue;
        node->g = cost;
        node->entryY = entry.y;
        node->entryX = entry.x;
        node->h = mGraph->Heuristic(n);
        node->f = node->g + node->h;
        node->parent = current;
    }
    Remove(mOpen, current);
    mClosed.PushBack(current);
    if (mOpen.IsEmpty())
        return 1;

    s32 best = mOpen[0];
    for (s32 n : mOpen)
        if (mGraph->GetNode(n)->f < mGraph->GetNode(best)->f)
            best = n;
    mCurrentNode = best;
    return 0;
}

void RegionSearch::FinishPath()
{
    ClearKeepingStorage(mReversePath);
    ClearKeepingStorage(mPath);
    ClearKeepingStorage(mCrossingPoints);
    mReachedGoal = -1;

    // Parents lead back to the start; the walk is bounded by the node count in case weights below zero
    // ever let a parent chain close on itself.
    s32 n = mGoalNode;
    for (s32 left = mGraph->GetNodeCount(); left > 0; --left) {
        const RegionNode* node = mGraph->GetNode(n);
        if (!node || !mReversePath.PushBack(n))
            break;
        // The walk begins at the goal node, whose goal is -1, so the first node with a goal names
        // the one reached.
        if (mReachedGoal < 0 && node->goal >= 0)
            mReachedGoal = node->goal;
        n = node->parent;
    }

    for (u32 i = mReversePath.Count(); i-- > 0;) {
        const RegionNode* node = mGraph->GetNode(mReversePath[i]);
        if (node->rect < 0)
            continue;
        // Consecutive nodes on one rectangle collapse into the one nearest the start: rectangles
        // 0, 0, 3, 5 become 0, 3, 5.
        if (!mPath.IsEmpty() && mGraph->GetNode(mPath[mPath.Count() - 1])->rect == node->rect)
            continue;
        const RegionPoint point = {node->entryY, node->entryX};
        if (!mPath.PushBack(mReversePath[i]) || !mCrossingPoints.PushBack(point))
            break;
    }

    if (mInput.noCentre == 0 && mReversePath.Count() >= 2) {
        const RegionNode* last = mGraph->GetNode(mReversePath[1]);
        const RegionRect* goal = last ? mGraph->GetGoal(last->goal) : nullptr;
        // This extra point has no path node, so its window is all zero and smoothing leaves it in
        // place.
        if (goal)
            mCrossingPoints.PushBack(RegionCentre(*goal));
    }
}

bool RegionSearch::Smooth()
{
    if (mPath.Count() < 2)
        return true;
    for (;;) {
        const s64 square = (s64(mSmoothingPass) + 1) * (s64(mSmoothingPass) + 1);
        // From pass 10 the square is 121 and the division would give 0, so the step is held at 1.
        const s32 step = square > kFirstSmoothingStep ? 1 : s32(kFirstSmoothingStep / square);
        bool moved = false;
        const u32 count = mCrossingPoints.Count();
        for (u32 i = 1; i < count; ++i) {
            // The point stays inside the window between its path rectangle and the one before.
            const RegionRect window = mGraph->GetWindow(PathNode(i - 1), PathNode(i));
            const RegionPoint previous = mCrossingPoints[i - 1];
            const RegionPoint present = mCrossingPoints[i];
            // A last point serves as its own next, so moving it cannot shorten the sum, rounding
            // aside.
            const RegionPoint next = i + 1 < count ? mCrossingPoints[i + 1] : present;
            RegionPoint best = present;
            f32 bestCost = PointCost(present, previous, next);
            auto consider = [&](RegionPoint candidate) {
                const f32 cost = PointCost(candidate, previous, next);
                if (cost < bestCost) {
                    best = candidate;
                    bestCost = cost;
                }
            };
            // Candidates lie strictly inside the window: bounds 10 and 14 admit 11 to 13. A span
            // of 2 has a single inner position, so there is no room to slide.
            if (s64(window.yMax) - window.yMin > 2) {
                for (s32 delta : {step, -step}) {
                    const s64 y = s64(present.y) + delta;
                    if (y > window.yMin && y < window.yMax)
                        consider({s32(y), present.x});
                }
            }
            if (s64(window.xMax) - window.xMin > 2) {
                // Starts from the present point, not the best so far, so a point moves along one
                // axis at most per pass.
                for (s32 delta : {step, -step}) {
                    const s64 x = s64(present.x) + delta;
                    if (x > window.xMin && x < window.xMax)
                        consider({present.y, s32(x)});
                }
            }
            if (best.y != present.y || best.x != present.x) {
                // Stored at once, so the next point in this pass is measured against the moved
                // one.
                mCrossingPoints[i] = best;
                moved = true;
            }
        }
        // The pass number is unchanged here, so the next call repeats the same step size until
        // nothing moves.
        if (moved)
            return false;
        if (mSmoothingPass < 0x7FFFFFFF)
            ++mSmoothingPass;
        if (step <= 1)
            return true;
    }
}
