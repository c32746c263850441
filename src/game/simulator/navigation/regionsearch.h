// The region search: an A* search over the region graph from the start point to the nearest reachable goal,
// then the smoothing that pulls the crossing points between consecutive rectangles tight.
//
// The route planner owns the search state and drives it: `Begin` builds the graph and starts (phase 1 when it
// started, 0 when it could not); the planner calls `Step` while the phase is 1, sets phase 2 and calls
// `Smooth` until it converges, sets phase 0 when done, counts the steps against its budget, and clears the
// graph afterwards. `Step` answers 1 when the search has ended: the goal node was reached (the path, the
// crossing points and the reached goal are filled) or the open list ran dry (no route: the path stays
// empty and the reached goal -1). Each `Smooth` call runs passes with the step sizes 100 / (pass + 1)^2
// (at least 1: 100, 25, 11, 6, 4, 2, 2, 1) and returns as soon as a pass moves a crossing point, so the
// planner can spread smoothing over its budget; it answers true once a pass at step 1 moves nothing.
//
// Points list y first. The open and closed lists are plain arrays searched linearly; among open nodes of
// equal f the first in open-list order is expanded. Application thread only.
#pragma once

#include "base/e_types.h"
#include "containers/e_growvector.h"
#include "simulator/navigation/regiongraph.h"

class RegionSearch {
public:
    static constexpr s32 kFirstSmoothingStep = 100;

    explicit RegionSearch(RegionGraph& graph = gRegionGraph);
    RegionSearch(const RegionSearch&) = delete;
    RegionSearch& operator=(const RegionSearch&) = delete;

    void Begin(const RegionSearchInput& input);
    s32  Step();     // 1: ended; 0: go on
    bool Smooth();   // true: converged

    s32  GetPhase() const { return mPhase; }
    void SetPhase(s32 phase) { mPhase = phase; }
    s32  GetStepCount() const { return mStepCount; }
    void CountStep() { ++mStepCount; }
    s32  GetReachedGoal() const { return mReachedGoal; }   // -1 none
    s32  GetCurrentNode() const { return mCurrentNode; }
    s32  GetSmoothingPass() const { return mSmoothingPass; }

    const EVector<s32>&         GetReversePath() const { return mReversePath; }   // goal node back to start
    const EVector<s32>&         GetPath() const { return mPath; }                 // one node per rectangle
    const EVector<RegionPoint>& GetCrossingPoints() const { return mCrossingPoints; }
    EVector<RegionPoint>&       GetCrossingPoints() { return mCrossingPoints; }
    const EVector<s32>&         GetOpenList() const { return mOpen; }
    const EVector<s32>&         GetClosedList() const { return mClosed; }
    RegionGraph&                GetGraph() { return *mGraph; }

private:
    void FinishPath();
    s32  PathNode(u32 i) const { return i < mPath.Count() ? mPath[i] : -1; }

    RegionGraph*         mGraph;
    RegionSearchInput    mInput;
    EVector<s32>         mReversePath;
    EVector<s32>         mPath;
    EVector<RegionPoint> mCrossingPoints;
    s32                  mPhase = 0;
    s32                  mStepCount = 0;
    EVector<s32>         mOpen;
    EVector<s32>         mClosed;
    s32                  mStartNode = RegionGraph::kStartNode;
    s32                  mGoalNode = RegionGraph::kGoalNode;
    s32                  mCurrentNode = -1;
    s32                  mReachedGoal = -1;
    s32                  mSmoothingPass = 0;
};
