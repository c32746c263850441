// The scene's room and wall queries answered by the lot (see sceneroomqueries.h).
#include "simulator/navigation/sceneroomqueries.h"

#include "scene/e_roomqueries.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/navigation/tilewalls.h"

namespace {

Room* FindRoom(s32 room)
{
    RoomScorer* scorer = RoomScorer::GetActive();
    return scorer ? scorer->FindRoom(room) : nullptr;
}

// Tiles are stored in a byte a coordinate: a coordinate beyond the largest grid is off the lot, never a
// wrapped-round tile.
bool OnGrid(s32 x, s32 y)
{
    return gRoomManager && x >= 0 && y >= 0 && x < RoomManager::kMaxDimension && y < RoomManager::kMaxDimension;
}

} // namespace

namespace SceneRoomQueries {

s32 AreaInTiles(s32 room)
{
    const Room* r = FindRoom(room);
    return r ? r->GetAreaInTiles() : 0;
}

s32 MergedRoom(s32 room)
{
    const Room* r = FindRoom(room);
    return r ? s32(r->GetGroup()) : room;
}

u16 RoomAtTile(s32 x, s32 y) { return OnGrid(x, y) ? gRoomManager->GetRoomId(TileLocation(x, y, 1)) : 0; }

u32 TileWallEdges(s32 x, s32 y) { return OnGrid(x, y) ? gRoomManager->GetTileWalls(TileLocation(x, y, 1)).edges : 0; }

f32 Brightness(s32 room)
{
    const Room* r = FindRoom(room);
    return r ? r->GetPortalFactor() : 1.0f;
}

} // namespace SceneRoomQueries

void InstallSceneRoomQueries(bool install)
{
    ESceneRoomQueries queries;
    if (install) {
        queries.areaInTiles = &SceneRoomQueries::AreaInTiles;
        queries.mergedRoom = &SceneRoomQueries::MergedRoom;
        queries.roomAtTile = &SceneRoomQueries::RoomAtTile;
        queries.tileWallEdges = &SceneRoomQueries::TileWallEdges;
        queries.brightness = &SceneRoomQueries::Brightness;
    }
    ESetSceneRoomQueries(queries);
}
