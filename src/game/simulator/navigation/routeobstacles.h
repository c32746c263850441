// Helpers of the route search over a room's rectangles: merging neighbouring obstacle rectangles before the
// region graph is built, and keeping a walker on its route by moving a point to the nearest point of a part
// of the route.
//
// Rectangles are `RegionRect`s in fine units; route points are fine positions (first y, second x).
// Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "simulator/navigation/regiongraph.h"
#include "simulator/objects/objectlocation.h"

constexpr s32 kDoorStripWeight = 10000;   // a door's side strip; never merged

// Merges neighbouring obstacles in place: twice over every pair i < j (neither a door strip) of the same y
// extent whose x ranges touch or overlap, widening i to cover j and moving the last rectangle into j's place
// (which is examined again); then twice the same with x and y exchanged. The kept rectangle keeps its
// weight.
void MergeRouteObstacles(RegionRectList& rects);

// Whether the first rectangle of the list that holds the fine point (first y, second x) is solid.
bool PointInRects(const RegionRectList& rects, const FinePoint& point);

// Moves the point to the nearest point of a part of the route: segment k - 1 for k > 0, segment 0 for k = 0,
// and segments 0 .. n - 3 for k < 0 (the last segment is never used then). A range outside the route leaves
// the point unchanged; so does a route of fewer than three points.
void ClosestPointOnRoute(FinePoint& point, s32 k, const std::vector<FinePoint>& route);
