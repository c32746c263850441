// The game's room and wall queries as the scene sees them (see scene/e_roomqueries.h).
#include "scene/e_roomqueries.h"

namespace {

// Each query tests its own pointer and falls back to its default when that one is null, so a
// partly filled set works.
ESceneRoomQueries gQueries;

} // namespace

// Copies the whole set, so the caller's may be a temporary; a default-constructed set clears every
// query.
void ESetSceneRoomQueries(const ESceneRoomQueries& queries) { gQueries = queries; }

const ESceneRoomQueries& EGetSceneRoomQueries() { return gQueries; }

s32 ESceneRoomArea(s32 room) { return gQueries.areaInTiles ? gQueries.areaInTiles(room) : 0; }

s32 ESceneMergedRoom(s32 room) { return gQueries.mergedRoom ? gQueries.mergedRoom(room) : room; }

u16 ESceneRoomAtTile(s32 x, s32 y) { return gQueries.roomAtTile ? gQueries.roomAtTile(x, y) : 0; }

u32 ESceneTileWallEdges(s32 x, s32 y) { return gQueries.tileWallEdges ? gQueries.tileWallEdges(x, y) : 0; }

f32 ESceneRoomBrightness(s32 room) { return gQueries.brightness ? gQueries.brightness(room) : 1.0f; }
