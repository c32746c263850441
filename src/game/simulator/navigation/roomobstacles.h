// The static obstacles of a room for the route search: a frame around the room, every run of tiles on the
// ground level that does not belong to the room, the walls between two tiles of the room, and three small
// squares along each diagonal wall. Every rectangle is solid (`RegionRect::kBlocked`) and grown by the
// routing margin (3 fine units) on every side.
//
// A tile counts as in the room when it is on the lot (tile flag 0x10 clear) and its room id is the room's or
// 65531 (a tile a diagonal divides), or when a portal (category 8, type flag 15) stands on it whose partner
// part is in the room. The room record keeps the list once built (`Room::GetRegionRects`);
// `InstallRoomObstacles` makes the record build it through `BuildRoomObstaclesOnGround`.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "simulator/navigation/regiongraph.h"

class Room;

constexpr s32 kRouteMargin = 3;   // half the object footprint size constant

// Appends the room's obstacles (fine units) to the list; rectangles already in the list take part in the
// skipping of out-of-room runs and are grown by the margin as well. Nothing without a room manager.
void BuildRoomObstacles(u16 roomId, RegionRectList& out);
// The same, always on the ground level; the level argument is not used.
void BuildRoomObstaclesOnGround(u16 roomId, RegionRectList& out, s32 level = 1);
// Installs the room record's filling of its obstacle list.
void InstallRoomObstacles();
