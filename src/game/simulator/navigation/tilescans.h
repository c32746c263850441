// Wall scans over the tiles of the current lot, for object placement: whether an object's footprint crosses
// a wall line, and whether an object with wall-placement requirements (it must hang on a wall, stand in a
// corner, avoid a corner, avoid walls on given sides, stand on a diagonal) may stand on a tile with a
// facing. Both read the walls through the room manager (`gRoomManager`); without one there are no walls.
//
// Footprints are four fine values y-end, x-end, y-start, x-start (`FineRect`: first is y, second x), ends
// exclusive; tile x = fine x >> 4. Application thread only.
#pragma once

#include "base/e_types.h"
#include "simulator/objects/objectlocation.h"

// Whether the footprint crosses a wall line on the level. Walls of a kind a footprint may straddle (3, 5, 6,
// 15, 23) are ignored; a footprint that ends exactly on a wall line does not cross it.
bool FootprintCrossesWall(const FineRect& footprint, s32 level);

// The wall rule of a placement: 1 when an object of that facing (0..7) and wall-placement bits may stand at
// the fine point on the level; otherwise 0 with the reason in the placement result's code: 4 a corner is
// required and missing, 5 a corner is present and forbidden, 6 a required wall is missing, 7 a wall or a
// diagonal is in the way, 22 a required wall cannot carry the object, 23 a diagonal is required.
//
// Wall-placement bits: 1, 8, 2, 4 a wall is required on edge 2, 1, 4, 8 of the tile turned to the facing;
// 256, 2048, 512, 1024 a wall is forbidden there; 16 no corner; 32 a corner; 64 a diagonal; 128 a diagonal
// tile is allowed.
s32  CheckWallPlacement(const FinePoint& point, s32 level, s32 facing, s32 wallBits);
