// The room and wall queries the engine's scene asks of the lot (the rooms' floor area, the merged room whose
// lights a room shares, the room at a tile, a tile's wall edges and a room's brightness factor), answered
// from the active room scorer and the room manager. The registry installs them at start-up and removes them
// at shutdown; while neither the scorer nor the manager exists the answers are the scene's "unknown" ones.
#pragma once

#include "base/e_types.h"

void InstallSceneRoomQueries(bool install);

namespace SceneRoomQueries {
s32 AreaInTiles(s32 room);          // 0 without a room record
s32 MergedRoom(s32 room);           // the room itself without a room record
u16 RoomAtTile(s32 x, s32 y);       // 0 off the grid or without a room manager
u32 TileWallEdges(s32 x, s32 y);    // 0 off the grid or without a room manager
f32 Brightness(s32 room);           // 1.0 without a room record
} // namespace SceneRoomQueries
