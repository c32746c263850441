// What the scene asks the game about the lot's rooms and walls. The engine knows nothing of the game's room
// records: the game installs these queries at start-up (and clears them at shutdown), and every query
// answers its "unknown" value while none is installed. Application thread only.
#pragma once

#include "base/e_types.h"

struct ESceneRoomQueries {
    s32 (*areaInTiles)(s32 room) = nullptr;         // the room's floor area in whole tiles
    s32 (*mergedRoom)(s32 room) = nullptr;          // the room whose lights it shares
    u16 (*roomAtTile)(s32 x, s32 y) = nullptr;      // 0 outside the lot
    u32 (*tileWallEdges)(s32 x, s32 y) = nullptr;   // the tile's wall edge mask
    f32 (*brightness)(s32 room) = nullptr;          // the room's brightness factor, 1.0 to 1.25
};

void                     ESetSceneRoomQueries(const ESceneRoomQueries& queries);
const ESceneRoomQueries& EGetSceneRoomQueries();

s32 ESceneRoomArea(s32 room);                       // 0 without a query
s32 ESceneMergedRoom(s32 room);                     // the room itself without a query
u16 ESceneRoomAtTile(s32 x, s32 y);                 // 0 without a query
u32 ESceneTileWallEdges(s32 x, s32 y);              // 0 without a query
f32 ESceneRoomBrightness(s32 room);                 // 1.0 without a query
