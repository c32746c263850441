// Traces of a moving disc across the lot's tiles: a person steered with the controller or the direct-control
// cursor moving from a start point to an end point, and the footprint lists asking whether an object reaches
// a tile's centre without crossing a wall.
//
// World points are (x, y) on the ground, x along tile y and y along tile x: a wall on tile edge 2 lies on
// world x = tile y, edge 8 on x = tile y + 1, edge 1 on world y = tile x, edge 4 on y = tile x + 1. Walls,
// tile flags and the lot's outer ring come from the room manager (`gRoomManager`; without one nothing
// blocks), objects from the object module's tiles. A trace answers 1 when it touched something and writes
// where the disc stops (or, sliding, where it ends up after sliding along the obstacle); it answers 0 and
// leaves the result alone otherwise. Application thread only.
#pragma once

#include "base/e_types.h"
#include "footprints/sweptdisc.h"

namespace TileGrid {

// Whether an edge of a tile stops movement: every edge of the outer ring (and off the grid); every edge of
// a tile flagged as not part of the lot, unless `passWalls`; otherwise, without `passWalls`, a wall on the
// edge that is not a door or window opening (fences and two-tile openings block).
s32 IsBlockingEdge(s32 tileX, s32 tileY, bool passWalls, u32 edge);

s32 TraceSegmentAgainstWalls(Vec2 start, Vec2 end, bool slide, bool passWalls, Vec2* result, f32 radius);
// Against the footprints of the objects standing on the tiles swept (not persons, objects off the lot or
// portals whose type has flag 15).
s32 TraceSegmentAgainstObjects(Vec2 start, Vec2 end, bool slide, Vec2* result, f32 radius);

} // namespace TileGrid
